#pragma once

#include <QtGlobal>
#include <optional>

namespace quil {

namespace db {
class Session;
}

// One user's row of UserSettings: where the user left off and the personal options. The
// member defaults are those of a user who has no row yet.
struct UserSettings {
    // The defect shown when the user left; none for a user without a row.
    std::optional<qint32> LastDefectId;
    qint32 LastFilterId = 1;
    bool LastFilterState = false;
    qint32 LastViewId = 1;
    qint32 UserId = 0;
    bool LastMyDefectsState = false;
    qint32 Hotkey = 619; // Ctrl + numeric-keypad plus: low byte key code, high byte modifiers
    qint32 LastTemplateId = 0;
    qint16 AutoRefreshList = 60; // minutes, 0 = never
    qint16 AutoCloseDB = 5;      // minutes, 0 = never
    qint16 NotifyOfChanges = -1; // -1 true, 0 false

    bool operator==(const UserSettings&) const = default;
};

// The user's row, or nothing when the user has none. A query that cannot be run throws.
std::optional<UserSettings> ReadUserSettings(db::Session& session, qint32 userId);

// Stores the settings as the row of settings.UserId, inserting it when the user has none, with
// now as the time of saving. Retries through the retry dialog; false when it gave up.
bool WriteUserSettings(db::Session& session, const UserSettings& settings, double now);

} // namespace quil
