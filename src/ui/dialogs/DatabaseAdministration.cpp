/*
 * Builds the database administration dialog from two tables of rows, each holding a button, its
 * explanation and a member command. One table serves database files and the other a server address
 * typed into a line edit. Every button, and Enter in the address field, runs its command through
 * RunCommand, which hands it to RunAdministrationGuarded. The dialog ends with
 * AdministrationCommands::kCloseResult from Close, Escape or the close box, or with kOpenResult
 * through OpenWhen. ServerAddress gives the caller the address text as typed.
 */
#include "ui/dialogs/DatabaseAdministration.h"

#include "HelpWindow.h"
#include "base/DatabaseAddress.h"
#include "base/FailureGuards.h"
#include "workstation/LocalSettings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

CDatabaseAdministration::CDatabaseAdministration(LocalSettings& settings, UserPrompt& prompt,
                                                 QWidget* parent)
    : QDialog(parent), commands_(settings, prompt) {
    setObjectName(QStringLiteral("databaseAdministration"));
    setWindowTitle(QStringLiteral("Database administration"));

    auto* group = new QGroupBox(QStringLiteral("Database commands"), this);
    auto* grid = new QGridLayout(group);
    // One row of a command table: the button's object name and text, the explanation beside it and
    // the member the button runs.
    struct Row {
        const char* objectName;
        const char* text;
        const char* explanation;
        void (CDatabaseAdministration::*command)();
    };
    // A generic lambda, so it takes either array by reference. Rows fill the grid from the given
    // line downwards, with the button in column 0 and the explanation in column 1.
    const auto addRows = [this](QGroupBox* box, QGridLayout* into, int line, const auto& table) {
        for (const Row& row : table) {
            auto* button = new QPushButton(QString::fromUtf8(row.text), box);
            button->setObjectName(QString::fromUtf8(row.objectName));
            // Not auto-default, so Enter goes to Close, the default button, even when a command
            // button has the focus.
            button->setAutoDefault(false);
            auto* explanation = new QLabel(QString::fromUtf8(row.explanation), box);
            explanation->setWordWrap(true);
            into->addWidget(button, line, 0);
            into->addWidget(explanation, line, 1);
            ++line;
            connect(button, &QPushButton::clicked, this,
                    [this, command = row.command] { RunCommand(command); });
        }
    };
    const Row rows[] = {
        {"createNew", "&Create new",
         "Create a new database. Optional: fill it with data from an existing database.",
         &CDatabaseAdministration::CreateNew},
        {"repair", "&Repair", "Attempt to compact and repair a database.",
         &CDatabaseAdministration::Repair},
        {"open", "&Open", "Open a database and start using it.",
         &CDatabaseAdministration::OpenDatabase},
    };
    addRows(group, grid, 0, rows);

    // A server database is named by its address; the password never goes into it.
    auto* server = new QGroupBox(QStringLiteral("Database server (PostgreSQL)"), this);
    auto* serverGrid = new QGridLayout(server);
    // Made after the file commands, so that the focus starts where it always did.
    address_ = new QLineEdit(server);
    address_->setObjectName(QStringLiteral("serverAddress"));
    address_->setPlaceholderText(QStringLiteral("postgresql://dbserver/quillon?user=anna"));
    // Room for a usual address with its parameters without scrolling.
    address_->setMinimumWidth(address_->fontMetrics().averageCharWidth() * 45);
    // The server opened last, as remembered: without its password.
    if (const QString& last = settings.lastDatabase; IsServerAddress(last))
        address_->setText(last);
    address_->installEventFilter(this);
    auto* addressLabel = new QLabel(QStringLiteral("A&ddress:"), server);
    addressLabel->setBuddy(address_);
    serverGrid->addWidget(addressLabel, 0, 0);
    serverGrid->addWidget(address_, 0, 1);
    const Row serverRows[] = {
        {"serverCreate", "Create on ser&ver", "Create a new, empty database on the server.",
         &CDatabaseAdministration::CreateOnServer},
        {"serverRepair", "Co&mpact on server",
         "Compact the server's database; its backups are the server's own.",
         &CDatabaseAdministration::RepairOnServer},
        {"serverOpen", "Open &address", "Open the server's database and start using it.",
         &CDatabaseAdministration::OpenOnServer},
    };
    addRows(server, serverGrid, 1, serverRows);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this,
            [this] { done(AdministrationCommands::kCloseResult); });
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    connect(help, &QPushButton::clicked, this,
            [this] { ShowUserGuide(this, QStringLiteral("First start")); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(server);
    layout->addLayout(buttons);
}

void CDatabaseAdministration::reject() {
    // Escape and the close box end the dialog as its Close button does.
    done(AdministrationCommands::kCloseResult);
}

bool CDatabaseAdministration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == address_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(&CDatabaseAdministration::OpenOnServer);
            // The key is consumed, so Enter in the field opens the address instead of pressing
            // Close.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDatabaseAdministration::RunCommand(void (CDatabaseAdministration::*command)()) {
    // A failing button is reported and the dialog goes on.
    RunAdministrationGuarded([this, command] { (this->*command)(); });
}

void CDatabaseAdministration::OpenWhen(bool chosen) {
    // A false argument leaves the dialog open.
    if (chosen)
        done(AdministrationCommands::kOpenResult);
}

QString CDatabaseAdministration::ServerAddress() const {
    return address_->text();
}

} // namespace quil
