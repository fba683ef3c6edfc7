#pragma once

#include <QString>

namespace quil {

// What the database administration dialog's buttons do: create a new database file, repair
// (compact) one, or choose one to open. The chosen path is the dialog's result.
class AdministrationCommands {
public:
    static constexpr int kOpenResult = 1059;
    static constexpr int kCloseResult = 2;

    void CreateNew();
    // Compacts the chosen file; when a maintenance that died left it locked, offers to
    // restore it instead.
    void Repair();
    // True when a file was chosen: the dialog then ends with kOpenResult. The choice starts in
    // the folder of the database created or opened last.
    bool Open();

    const QString& ChosenPath() const { return chosenPath_; }

private:
    QString chosenPath_;
};

} // namespace quil
