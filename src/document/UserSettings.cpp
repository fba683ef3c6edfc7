#include "UserSettings.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbQuery.h"
#include "storage/DbReports.h"
#include "storage/DbTableRowset.h"

#include <QStringList>

namespace quil {
namespace {

enum Column {
    LastDefectId,
    LastFilterId,
    LastFilterState,
    LastViewId,
    UserId,
    LastMyDefectsState,
    Hotkey,
    LastTemplateId,
    AutoRefreshList,
    AutoCloseDB,
    NotifyOfChanges,
    dateLastSaved,
};

const QStringList kColumns = {
    QStringLiteral("LastDefectId"),    QStringLiteral("LastFilterId"),
    QStringLiteral("LastFilterState"), QStringLiteral("LastViewId"),
    QStringLiteral("UserId"),          QStringLiteral("LastMyDefectsState"),
    QStringLiteral("Hotkey"),          QStringLiteral("LastTemplateId"),
    QStringLiteral("AutoRefreshList"), QStringLiteral("AutoCloseDB"),
    QStringLiteral("NotifyOfChanges"), QStringLiteral("dateLastSaved")};

// Retry interval of the dialog between attempts to save.
constexpr int kRetrySeconds = 3;

qint64 Integer(const db::Query& query, Column column) {
    return query.Value(int(column)).toLongLong();
}

db::Record SettingsRow(const UserSettings& settings, double now) {
    std::vector<db::FieldSpec> specs;
    for (const QString& column : kColumns)
        specs.push_back({column, db::FieldKind::Integer, 0});
    specs[dateLastSaved].kind = db::FieldKind::Real;
    db::Record row(std::move(specs));
    row.SetInteger(LastDefectId, settings.LastDefectId.value_or(0));
    row.SetInteger(LastFilterId, settings.LastFilterId);
    row.SetInteger(LastFilterState, settings.LastFilterState ? 1 : 0);
    row.SetInteger(LastViewId, settings.LastViewId);
    row.SetInteger(UserId, settings.UserId);
    row.SetInteger(LastMyDefectsState, settings.LastMyDefectsState ? 1 : 0);
    row.SetInteger(Hotkey, settings.Hotkey);
    row.SetInteger(LastTemplateId, settings.LastTemplateId);
    row.SetInteger(AutoRefreshList, settings.AutoRefreshList);
    row.SetInteger(AutoCloseDB, settings.AutoCloseDB);
    row.SetInteger(NotifyOfChanges, settings.NotifyOfChanges);
    row.SetReal(dateLastSaved, now);
    return row;
}

} // namespace

std::optional<UserSettings> ReadUserSettings(db::Session& session, qint32 userId) {
    ContextGuard context("Loading user settings");
    db::Query query;
    CHResult result = query.Open(session,
                                 QStringLiteral(" \tSELECT \t\tLastDefectId, \t\tLastFilterId, "
                                                "\t\tLastFilterState, \t\tLastViewId, "
                                                "\t\tUserId, \t\tLastMyDefectsState, "
                                                "\t\tHotkey, \t\tLastTemplateId, "
                                                "\t\tAutoRefreshList, \t\tAutoCloseDB, "
                                                "\t\tNotifyOfChanges, \t\tdateLastSaved "
                                                "\t\tFROM UserSettings\t\tWHERE ([UserId]=?)"),
                                 {userId});
    result.Check();
    result = query.MoveNext();
    result.Check();
    if (result.Is(hr::EndOfRowset))
        return std::nullopt;

    UserSettings settings;
    settings.LastDefectId = qint32(Integer(query, LastDefectId));
    settings.LastFilterId = qint32(Integer(query, LastFilterId));
    settings.LastFilterState = Integer(query, LastFilterState) != 0;
    settings.LastViewId = qint32(Integer(query, LastViewId));
    settings.UserId = qint32(Integer(query, UserId));
    settings.LastMyDefectsState = Integer(query, LastMyDefectsState) != 0;
    settings.Hotkey = qint32(Integer(query, Hotkey));
    settings.LastTemplateId = qint32(Integer(query, LastTemplateId));
    settings.AutoRefreshList = qint16(Integer(query, AutoRefreshList));
    settings.AutoCloseDB = qint16(Integer(query, AutoCloseDB));
    // Kept as stored: the notification passes the value on, not just whether it is set.
    settings.NotifyOfChanges = qint16(Integer(query, NotifyOfChanges));
    return settings;
}

bool WriteUserSettings(db::Session& session, const UserSettings& settings, double now) {
    ContextGuard context("Saving user settings");
    const db::Record row = SettingsRow(settings, now);
    return RunInTransaction(
        [&](db::Session& attempt) {
            db::TableRowset rows;
            CHResult result = rows.Open(attempt, QStringLiteral("UserSettings"), kColumns,
                                        QStringLiteral("WHERE ([UserId]=?)"), {settings.UserId});
            result.Check();
            result = rows.MoveFirst();
            if (result.Is(hr::EndOfRowset))
                result = rows.Insert(row);
            else
                result = rows.SetData(row);
            result.Check();
            return true;
        },
        session, false, kRetrySeconds);
}

} // namespace quil
