#pragma once

#include <QtGlobal>
#include <optional>

namespace quil {

// The stakeholder who logged in: set once by the opening, read by every part that acts for
// him (the list's "My defects", the history's author, the countdowns that wait for a login).
class LoggedInUser {
public:
    bool IsLoggedIn() const { return id_.has_value(); }
    // 0 before the login: no stakeholder has that id.
    qint32 Id() const { return id_.value_or(0); }

    void LogIn(qint32 id) { id_ = id; }
    void LogOut() { id_.reset(); }

private:
    std::optional<qint32> id_;
};

} // namespace quil
