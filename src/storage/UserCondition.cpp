/*
 * Keeps the list of functions a user's filter may call and answers whether a given name is on it.
 * It also holds the one timeout for queries that hold such a filter and builds the texts that
 * refuse a filter. The list is built and sorted once, on first use, so ConditionMayCall can look
 * names up by binary search, and ForbiddenFunctionReason can print the same list in order.
 * SetConditionTimeout and ConditionTimeout share a single function-local value, which starts at
 * 20000 ms.
 */
#include "UserCondition.h"

#include "DbErrors.h"

#include <algorithm>

namespace quil::db {
namespace {

// A function-local static is created on the first call and then shared by the setter and the
// getter.
std::chrono::milliseconds& ConditionTimeoutValue() {
    // The server's statement timeout for the same conditions.
    static std::chrono::milliseconds timeout{20000};
    return timeout;
}

} // namespace

const QStringList& ConditionFunctions() {
    // The lambda runs only once, on the first call; the sort is what the binary search in
    // ConditionMayCall depends on.
    static const QStringList names = [] {
        QStringList list{
            // comparison and missing values
            QStringLiteral("coalesce"), QStringLiteral("greatest"), QStringLiteral("ifnull"),
            QStringLiteral("iif"), QStringLiteral("least"), QStringLiteral("max"),
            QStringLiteral("min"), QStringLiteral("nullif"),
            // text
            QStringLiteral("glob"), QStringLiteral("instr"), QStringLiteral("length"),
            QStringLiteral("like"), QStringLiteral("lower"), QStringLiteral("ltrim"),
            QStringLiteral("replace"), QStringLiteral("rtrim"), QStringLiteral("substr"),
            QStringLiteral("substring"), QStringLiteral("trim"), QStringLiteral("upper"),
            // numbers
            QStringLiteral("abs"), QStringLiteral("round"),
            // dates
            QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("julianday"),
            QStringLiteral("strftime"), QStringLiteral("time"),
            // what a subquery counts with
            QStringLiteral("avg"), QStringLiteral("count"), QStringLiteral("sum"),
            QStringLiteral("total"),
            // the quick search
            QStringLiteral("quil_search")};
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

bool ConditionMayCall(QStringView name) {
    // Both engines ignore the case of ASCII letters only in a function's name.
    QString lower;
    // A character at or above 0x80 rejects the name at once, since every name on the list is
    // ASCII. Each other character is lowered, so "COUNT" becomes "count" and is found.
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return false;
        lower += c.toLower();
    }
    // The search compares the lowered name with the sorted lower-case list.
    return std::binary_search(ConditionFunctions().begin(), ConditionFunctions().end(), lower);
}

void SetConditionTimeout(std::chrono::milliseconds timeout) {
    ConditionTimeoutValue() = timeout;
}

std::chrono::milliseconds ConditionTimeout() {
    return ConditionTimeoutValue();
}

HRESULT RefuseCondition(const QString& reason) {
    return FailWithText(hr::CommandTextError, reason);
}

// The allowed names appear in sorted order, joined by ", ", and so begin "abs, avg, coalesce,
// count, ...".
QString ForbiddenFunctionReason(const QString& name) {
    return QStringLiteral("a filter may not call the function %1; it may call %2")
        .arg(name, ConditionFunctions().join(QStringLiteral(", ")));
}

QString RecursionReason() {
    return QStringLiteral("a filter may not hold a recursive query (WITH RECURSIVE)");
}

QString UnbalancedReason() {
    return QStringLiteral("the parentheses of the filter do not balance");
}

} // namespace quil::db
