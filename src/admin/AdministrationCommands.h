#pragma once

#include <QString>
#include <optional>

namespace quil {

struct LocalSettings;
class UserPrompt;

// What the database administration dialog's buttons do: create a new database file, repair
// (compact) one, or choose one to open, and the same on a database server named by its
// address. The chosen path or address is the dialog's result.
class AdministrationCommands {
public:
    static constexpr int kOpenResult = 1059;
    static constexpr int kCloseResult = 2;

    // The workstation remembers where databases were created and opened.
    AdministrationCommands(LocalSettings& settings, UserPrompt& prompt);

    // True when the new database was made: the dialog then ends with kOpenResult, so that
    // the new database opens at once.
    bool CreateNew();
    // Compacts the chosen file; when a maintenance that died left it locked, offers to
    // restore it instead.
    void Repair();
    // True when a file was chosen: the dialog then ends with kOpenResult. The choice starts in
    // the folder of the database created or opened last.
    bool Open();

    // The server's commands take the address as typed (postgresql://host/dbname...); any
    // other text is refused with a word on what is expected.
    // True when the new database was made, as for a new file.
    bool CreateOnServer(const QString& address);
    void RepairOnServer(const QString& address);
    // True when the text is a server address: the dialog then ends with kOpenResult.
    bool OpenOnServer(const QString& address);

    const QString& ChosenPath() const { return chosenPath_; }

private:
    // The address without the blanks a paste brings along; nothing when it names no server.
    std::optional<QString> ServerAddress(const QString& typed);
    void RestoreInterrupted(const QString& path);

    LocalSettings& settings_;
    UserPrompt& prompt_;
    QString chosenPath_;
};

} // namespace quil
