/*
 * Checks and stores the first stakeholder of a new database. HasNoUser tells that only id-0
 * entries are listed, and SuggestedFirstUser fills the form from the operating-system account.
 * FirstUserProblem reports the first problem found, checking the name, then the login, then the
 * e-mail. StoreFirstUser inserts the person and returns the new id. Both of those functions trim
 * through Trimmed, so the values checked are the values stored.
 */
#include "FirstUser.h"

#include "base/ContextTrace.h"
#include "base/Result.h"
#include "base/SystemInfo.h"
#include "defects/LookupLists.h"
#include "storage/DbSession.h"

#include <QRegularExpression>
#include <algorithm>

namespace quil {
namespace {

// The widths of the stakeholder table's columns.
constexpr int kNameLength = 80;
constexpr int kLoginLength = 50;
constexpr int kEmailLength = 255;

FirstUser Trimmed(const FirstUser& user) {
    return {user.name.trimmed(), user.loginName.trimmed(), user.email.trimmed()};
}

// "a@b" matches. "a@b, c@d" fails on the comma and the blank, and "a@b@c" fails on the second "@".
bool IsMailAddress(const QString& text) {
    // One address: something before and after a single "@", and nothing that separates two.
    static const QRegularExpression address(QStringLiteral("^[^@\\s,;<>\"]+@[^@\\s,;<>\"]+$"));
    return address.match(text).hasMatch();
}

} // namespace

// An empty stakeholder list also counts as having no user, since all_of is true on an empty range.
bool HasNoUser(const LookupLists& lists) {
    return std::all_of(lists.stakeholders.begin(), lists.stakeholders.end(),
                       [](const StakeholderEntry& entry) { return entry.id == 0; });
}

FirstUser SuggestedFirstUser() {
    return {CurrentUserFullName(), CurrentUserName(), QString()};
}

// Each entry is tested for emptiness before its length. Only the first problem found is returned.
QString FirstUserProblem(const FirstUser& typed) {
    const FirstUser user = Trimmed(typed);
    if (user.name.isEmpty())
        return QStringLiteral("Enter your name as your team knows it.");
    if (user.name.size() > kNameLength)
        return QStringLiteral("The name may have at most %1 characters.").arg(kNameLength);
    if (user.loginName.isEmpty())
        return QStringLiteral("Enter the login name you will log in with.");
    // Checked after trimming, so blanks only count inside the name: "j smith" is refused and "
    // jsmith " is not.
    if (user.loginName.contains(QRegularExpression(QStringLiteral("\\s"))))
        return QStringLiteral("A login name has no blanks.");
    if (user.loginName.size() > kLoginLength)
        return QStringLiteral("The login name may have at most %1 characters.").arg(kLoginLength);
    if (user.email.isEmpty())
        return QStringLiteral("Enter your e-mail address: mail about defects reaches you there.");
    if (!IsMailAddress(user.email))
        return QStringLiteral("\"%1\" is not one e-mail address.").arg(user.email);
    if (user.email.size() > kEmailLength)
        return QStringLiteral("The e-mail address may have at most %1 characters.")
            .arg(kEmailLength);
    return {};
}

qint32 StoreFirstUser(db::Session& session, const FirstUser& typed) {
    ContextGuard context("adding the first user");
    const FirstUser user = Trimmed(typed);
    // First in the lists; the "- ? -" entry stays last.
    CHResult inserted = session.Execute(
        QStringLiteral("INSERT INTO stakeholder (email, displayname, loginname, sys_sortorder, "
                       "sys_readonly) VALUES (?, ?, ?, 0, 0)"),
        {user.email, user.name, user.loginName});
    inserted.Check();
    qint32 id = 0;
    // Takes the id generated by this session's insert just above.
    CHResult identified = session.LastInsertId(id);
    identified.Check();
    return id;
}

} // namespace quil
