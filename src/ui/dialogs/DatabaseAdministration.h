#pragma once

#include "admin/AdministrationCommands.h"

#include <QDialog>

namespace quil {

// The database administration dialog: create, repair or open a database file. Ends with
// 1059 and the chosen path, or 2 when closed.
class CDatabaseAdministration : public QDialog {
    Q_OBJECT
public:
    explicit CDatabaseAdministration(QWidget* parent = nullptr);

    const QString& ChosenPath() const { return commands_.ChosenPath(); }

private:
    void reject() override;
    void RunCommand(void (CDatabaseAdministration::*command)());
    void CreateNew() { commands_.CreateNew(); }
    void Repair() { commands_.Repair(); }
    void OpenDatabase();

    AdministrationCommands commands_;
};

} // namespace quil
