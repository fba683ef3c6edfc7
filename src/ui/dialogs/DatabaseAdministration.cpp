#include "ui/dialogs/DatabaseAdministration.h"

#include "HelpWindow.h"
#include "base/FailureGuards.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

CDatabaseAdministration::CDatabaseAdministration(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("databaseAdministration"));
    setWindowTitle(QStringLiteral("Database administration"));

    auto* group = new QGroupBox(QStringLiteral("Database commands"), this);
    auto* grid = new QGridLayout(group);
    struct Row {
        const char* objectName;
        const char* text;
        const char* explanation;
        void (CDatabaseAdministration::*command)();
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
    int line = 0;
    for (const Row& row : rows) {
        auto* button = new QPushButton(QString::fromUtf8(row.text), group);
        button->setObjectName(QString::fromUtf8(row.objectName));
        button->setAutoDefault(false);
        auto* explanation = new QLabel(QString::fromUtf8(row.explanation), group);
        explanation->setWordWrap(true);
        grid->addWidget(button, line, 0);
        grid->addWidget(explanation, line, 1);
        ++line;
        connect(button, &QPushButton::clicked, this,
                [this, command = row.command] { RunCommand(command); });
    }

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
    layout->addLayout(buttons);
}

void CDatabaseAdministration::reject() {
    // Escape and the close box end the dialog as its Close button does.
    done(AdministrationCommands::kCloseResult);
}

void CDatabaseAdministration::RunCommand(void (CDatabaseAdministration::*command)()) {
    // A failing button is reported and the dialog goes on.
    RunAdministrationGuarded([this, command] { (this->*command)(); });
}

void CDatabaseAdministration::OpenDatabase() {
    if (commands_.Open())
        done(AdministrationCommands::kOpenResult);
}

} // namespace quil
