/*
 * Builds a benchmark defect database file with the same content for the same options. It creates
 * and initializes the file with a standard workflow, reads the status names, then writes
 * stakeholders, components, defects, templates, drafts and system settings in one transaction.
 * Every random choice comes from maker_, started from a fixed seed, and dates are day numbers
 * computed without a time zone. The order of calls is part of the data: each draw advances maker_,
 * so moving a call changes everything after it. statusNames_ and displayNames_ must be filled
 * before any defect, because History reads both.
 */
#include "DatabaseGenerator.h"

#include "base/Result.h"
#include "storage/DbFiles.h"
#include "storage/DbQuery.h"
#include "storage/DbSession.h"
#include "storage/SchemaSetup.h"
#include "storage/Workflow.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

namespace quil::bench {
namespace {

constexpr quint64 kSeed = 20260630;
// The workflow resource handed to LoadWorkflowResource when the new file is initialized.
constexpr int kStandardWorkflow = 230;
// Status 0 and status 999 mark templates and drafts. These rows get no assignee, history or
// last-read date.
constexpr int kTemplateStatus = 0;
constexpr int kDraftStatus = 999;
constexpr int kNew = 1;
constexpr int kFixed = 4;
constexpr int kClosed = 10;

// Dates are stored as days since 30 December 1899; computed here without the time zone so
// that every machine writes the same file.
double DayNumber(const QDate& date) {
    // Whole days from the epoch: the day after it is 1, and earlier dates are negative.
    return double(QDate(1899, 12, 30).daysTo(date));
}

QDate DateOf(double day) {
    // floor drops the time of day, so a stored value of 1.75 maps to day 1.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(day)));
}

void Require(HRESULT result) {
    // Every database step goes through here, so a failing result reaches CHResult's Check instead
    // of being ignored and stopping nothing.
    CHResult checked = result;
    checked.Check();
}

constexpr std::array kFirstNames = {"Anna",   "Tom",   "Maria", "Jonas", "Lea",    "Felix",
                                    "Sophie", "Lukas", "Clara", "Paul",  "Emma",   "Ben",
                                    "Nina",   "Jan",   "Eva",   "David", "Julia",  "Max",
                                    "Laura",  "Simon", "Mia",   "Noah",  "Hannah", "Leon"};
constexpr std::array kLastNames = {"Berg",  "Kruse", "Weber",  "Hahn",   "Vogel",  "Brandt",
                                   "Lange", "Frank", "Keller", "Roth",   "Busch",  "Winter",
                                   "Haas",  "Kraus", "Jung",   "Schulz", "Lorenz", "Peters"};
constexpr std::array kComponents = {
    "Setup",         "Login",         "Defect list",    "Defect form",   "History",
    "Attachments",   "Filters",       "Views",          "Export",        "Import",
    "Notification",  "Mail delivery", "Tray icon",      "Hotkey",        "Options",
    "Setup lists",   "Templates",     "Drafts",         "Workflow",      "Compaction",
    "Backup",        "Conversion",    "Printing",       "Help",          "Installer",
    "Documentation", "Localization",  "Performance",    "Accessibility", "Database",
    "Network share", "Command line",  "Administration", "Reports",       "Search",
};

} // namespace

DatabaseGenerator::DatabaseGenerator(const GeneratorOptions& options)
    : options_(options), maker_(kSeed) {
    // Opened dates of generated defects are spread between firstDate_ and lastDate_.
    firstDate_ = DayNumber(QDate(2022, 7, 1));
    lastDate_ = DayNumber(QDate(2026, 6, 30));
}

void DatabaseGenerator::Generate(const QString& path) {
    Require(db::CreateDatabaseFile(path));
    InitializeDatabase(path, [](db::Session& session) {
        return LoadWorkflowResource(kStandardWorkflow, session);
    });

    db::Session session;
    Require(session.Open(path));
    db::Query statuses;
    Require(statuses.Open(session, QStringLiteral("SELECT status_id, status FROM status")));
    while (statuses.MoveNext() == hr::Ok) {
        const int id = statuses.Value(0).toInt();
        if (id >= 0 && id < 1000) {
            statusNames_.resize(std::max(statusNames_.size(), std::size_t(id) + 1));
            statusNames_[std::size_t(id)] = statuses.Value(1).toString();
        }
    }
    statuses.Close();

    // One transaction around all generated rows.
    Require(session.BeginTransaction());
    WriteStakeholders(session);
    WriteComponents(session);
    WriteDefects(session);
    WriteTemplatesAndDrafts(session);
    WriteSystemSettings(session);
    Require(session.Commit());
}

void DatabaseGenerator::WriteStakeholders(db::Session& session) {
    // Logins are zero-padded to at least two digits: with 36 users the logins run user01 to
    // user36, and with 150 users user001 to user150.
    const int digits = options_.users < 100 ? 2 : int(QString::number(options_.users).size());
    for (int user = 1; user <= options_.users; ++user) {
        const QString login = QStringLiteral("user%1").arg(user, digits, 10, QLatin1Char('0'));
        // The first name cycles through the 24 entries. The last name index mixes the user number,
        // so user 1 takes last name 7, and user 25 takes (1 + 175) % 18 = 14.
        const int first = (user - 1) % int(kFirstNames.size());
        const int last = ((user - 1) / int(kFirstNames.size()) + user * 7) % int(kLastNames.size());
        const QString display = QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[first]),
                                                            QLatin1String(kLastNames[last]));
        displayNames_ << display;
        Require(session.Execute(
            QStringLiteral("INSERT INTO stakeholder (stakeholder_id, email, displayname, "
                           "loginname, sys_sortorder, sys_readonly) VALUES (?, ?, ?, ?, ?, 0)"),
            {user, login + QStringLiteral("@team.example"), display, login, user}));
    }
}

void DatabaseGenerator::WriteComponents(db::Session& session) {
    // Component 1 is "<none>" from the default rows.
    for (int i = 0; i < options_.components; ++i) {
        // Names cycle through the 35 entries; from the 36th on they get a suffix, so i = 35 gives
        // the first name followed by " 2".
        QString name = QString::fromLatin1(kComponents[std::size_t(i) % kComponents.size()]);
        if (i >= int(kComponents.size()))
            name += QStringLiteral(" %1").arg(i / int(kComponents.size()) + 1);
        Require(session.Execute(
            QStringLiteral("INSERT INTO component (component, sys_sortorder) VALUES (?, ?)"),
            {name, i + 1}));
    }
}

const DatabaseGenerator::Status& DatabaseGenerator::PickStatus() {
    // Most defects of an older file are closed; the rest spread over the workflow.
    static constexpr std::array<Status, 11> kStatuses = {{
        {1, 10, false},
        {2, 12, false},
        {3, 8, false},
        {4, 6, true},
        {5, 5, true},
        {6, 8, true},
        {7, 5, true},
        {8, 3, true},
        {9, 3, true},
        {10, 36, true},
        {11, 4, false},
    }};
    // The weights add up to 100, so roll walks down the table. For example, a roll of 25 passes
    // status 1 (25-10=15) and status 2 (15-12=3) and lands on status 3 since 3 < 8.
    int roll = maker_.Below(100);
    for (const Status& status : kStatuses) {
        if (roll < status.weight)
            return status;
        roll -= status.weight;
    }
    // Reached only if the roll is not below the weight total of 100.
    return kStatuses.back();
}

QString DatabaseGenerator::History(int finalStatus, double opened, double modified) {
    // A fixed English locale makes the history dates format identically on every machine.
    static const QLocale kLocale(QLocale::English, QLocale::UnitedStates);
    const auto line = [&](double day, int status, const QString& remark) {
        const QString name = std::size_t(status) < statusNames_.size()
                                 ? statusNames_[std::size_t(status)]
                                 : QStringLiteral("???");
        return QStringLiteral("%1\t%2 (%3)\t%4\n")
            .arg(kLocale.toString(DateOf(day), QLocale::ShortFormat), name,
                 displayNames_[maker_.Below(int(displayNames_.size()))], remark);
    };
    QString history = line(opened, kNew, QString());
    if (finalStatus == kNew)
        return history;
    // Zero to three intermediate steps sit evenly between opened and modified; for example, 2
    // steps from day 100 to 130 fall on days 110 and 120.
    const int steps = maker_.Between(0, 3);
    for (int step = 1; step <= steps; ++step) {
        const double day = opened + (modified - opened) * step / (steps + 1);
        const int status = maker_.Between(2, 5);
        history += line(day, status, maker_.Remark());
    }
    return history + line(modified, finalStatus, maker_.Remark());
}

QString DatabaseGenerator::Version(int build) {
    // For example, build 1234 gives 1+3 = 4, 1234/40 = 30 % 10 = 0, 1234 % 40 = 34, which makes
    // "4.0.34".
    return QStringLiteral("%1.%2.%3").arg(1 + build / 400).arg(build / 40 % 10).arg(build % 40);
}

void DatabaseGenerator::InsertDefect(db::Session& session, const Status& status, int fromId,
                                     double opened) {
    const bool real = status.id != kTemplateStatus && status.id != kDraftStatus;
    const int finalStatus = status.id;
    const bool done = status.done;
    const double daysLeft = std::max(0.0, lastDate_ - opened);
    double modified = opened;
    // A new defect keeps modified equal to opened. Any other gets up to min(days left, 300) days
    // plus up to 480 minutes added, capped at lastDate_.
    if (finalStatus != kNew) {
        modified += maker_.Below(int(std::min(daysLeft, 300.0)) + 1);
        modified = std::min(lastDate_, modified + maker_.Below(480) / 1440.0);
    }
    const double closed = done ? modified : 0.0;
    // Open defects are more often unread than finished ones.
    const bool unread = real && maker_.Chance(done ? 4 : 25);
    // Unread defects, templates and drafts get 0; the others were read up to three days after
    // their last change.
    const double lastread = unread || !real ? 0.0 : modified + maker_.Below(3 * 1440) / 1440.0;
    // The build rises linearly with the opened date, from 100 at firstDate_ to just under 2100 at
    // lastDate_, so a defect opened halfway gets about 1100.
    const int foundBuild = 100 + int((opened - firstDate_) / (lastDate_ - firstDate_ + 1) * 2000);
    // A fix build is given only to done defects that are closed or in statuses 4 to 6.
    const bool fixed =
        done && (finalStatus == kClosed || (finalStatus >= kFixed && finalStatus <= 6));
    const int fixedBuild = fixed ? foundBuild + maker_.Between(1, 40) : 0;
    const QString details = maker_.Chance(65) ? maker_.Prose(maker_.Between(100, 500)) : QString();

    // The values inside the braced list are evaluated left to right, which fixes the order of
    // maker_'s draws and keeps the file reproducible. Templates and drafts get assignee 0 and no
    // history.
    Require(session.Execute(
        QStringLiteral("INSERT INTO defectlist (statusid, priorityid, severityid, subject, "
                       "description, componentid, toid, fromid, foundbuild, fixedbuild, "
                       "comments, history, opened, modified, closed, lastread, foundversion, "
                       "fixedversion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)"),
        {finalStatus, maker_.Between(0, 4), maker_.Between(0, 4), maker_.Subject(),
         maker_.Prose(maker_.Between(150, 700)), 1 + maker_.Between(0, options_.components),
         real ? maker_.Between(1, options_.users) : 0, fromId, foundBuild, fixedBuild, details,
         real ? History(finalStatus, opened, modified) : QString(), opened, modified, closed,
         lastread, Version(foundBuild), fixed ? Version(fixedBuild) : QString()}));
}

void DatabaseGenerator::WriteDefects(db::Session& session) {
    // Defects are numbered in the order they were reported, on working days between 8 and 18.
    const double span = lastDate_ - firstDate_;
    for (int i = 0; i < options_.defects; ++i) {
        // Defect i is opened on day floor(first + span * i / defects), spreading defects evenly
        // over the period. max(1, ...) keeps the division defined for zero defects.
        const double day = std::floor(firstDate_ + span * i / std::max(1, options_.defects));
        // The opening time is 8:00 plus up to 600 minutes, expressed as a fraction of a day.
        const double opened = day + (8 * 60 + maker_.Below(600)) / 1440.0;
        const Status& status = PickStatus();
        InsertDefect(session, status, maker_.Between(1, options_.users), opened);
    }
}

void DatabaseGenerator::WriteTemplatesAndDrafts(db::Session& session) {
    // The weight is unused here, since PickStatus is not called for these rows.
    static constexpr Status kTemplate{kTemplateStatus, 0, false};
    static constexpr Status kDraft{kDraftStatus, 0, false};
    // Public templates belong to nobody (0); the others to whoever made them.
    for (int i = 0; i < 3; ++i)
        InsertDefect(session, kTemplate, 0, firstDate_ + i);
    // Up to eight personal templates, one per user at most, each with a random author.
    for (int i = 0; i < std::min(options_.users, 8); ++i)
        InsertDefect(session, kTemplate, maker_.Between(1, options_.users), firstDate_ + i);
    // At least three drafts, or one per thousand defects: 50,000 defects give 50.
    const int drafts = std::max(3, options_.defects / 1000);
    for (int i = 0; i < drafts; ++i) {
        const int author = maker_.Between(1, options_.users);
        // Drafts are dated within the last 30 days before lastDate_.
        InsertDefect(session, kDraft, author, lastDate_ - maker_.Below(30));
    }
}

void DatabaseGenerator::WriteSystemSettings(db::Session& session) {
    // Neither age nor growth ever asks for compaction, so the file opens the same way on
    // whatever day it is measured.
    Require(session.Execute(QStringLiteral("INSERT INTO SystemSettings (BackupsToKeep, "
                                           "SizeAfterLastCompress, DateOfLastCompress, "
                                           "CompressEveryNDays, CompressGrowthFactor) VALUES "
                                           "(5, 0, ?, 0, 0)"),
                            {lastDate_}));
}

} // namespace quil::bench
