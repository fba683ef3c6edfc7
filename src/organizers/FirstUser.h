#pragma once

#include "base/UserPrompt.h"

namespace quil {

namespace db {
class Session;
}
struct LookupLists;

// A new database has nobody to log in as: its first user gives his name, login name and
// address in one form and is logged in at once.

// Nobody but the "- ? -" entry (or not even that) is listed.
bool HasNoUser(const LookupLists& lists);
// The form as it opens: the workstation's login name, and the person's name where the system
// knows it.
FirstUser SuggestedFirstUser();
// Why what was typed cannot be stored, in words for the form; empty when it can. Blanks
// around an entry do not count.
QString FirstUserProblem(const FirstUser& user);
// Stores the person as a stakeholder, without the blanks around the entries, and returns the
// new id. A refused write is raised.
qint32 StoreFirstUser(db::Session& session, const FirstUser& user);

} // namespace quil
