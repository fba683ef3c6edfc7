#pragma once

#include "admin/AdministrationCommands.h"

#include <QDialog>

class QLineEdit;

namespace quil {

// The database administration dialog: create, repair or open a database file, or one on a
// database server by its address. Ends with 1059 and the chosen path or address (a database
// just created included, so that it opens at once), or 2 when closed.
class CDatabaseAdministration : public QDialog {
    Q_OBJECT
public:
    CDatabaseAdministration(LocalSettings& settings, UserPrompt& prompt, QWidget* parent = nullptr);

    const QString& ChosenPath() const { return commands_.ChosenPath(); }

private:
    void reject() override;
    // Enter in the address opens it instead of pressing Close.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RunCommand(void (CDatabaseAdministration::*command)());
    // A database made or chosen ends the dialog: it is the one to open.
    void OpenWhen(bool chosen);
    void CreateNew() { OpenWhen(commands_.CreateNew()); }
    void Repair() { commands_.Repair(); }
    void OpenDatabase() { OpenWhen(commands_.Open()); }
    void CreateOnServer() { OpenWhen(commands_.CreateOnServer(ServerAddress())); }
    void RepairOnServer() { commands_.RepairOnServer(ServerAddress()); }
    void OpenOnServer() { OpenWhen(commands_.OpenOnServer(ServerAddress())); }
    QString ServerAddress() const;

    AdministrationCommands commands_;
    QLineEdit* address_ = nullptr;
};

} // namespace quil
