#pragma once

#include "ListFields.h"
#include "base/HResult.h"
#include "storage/DbErrors.h"
#include "storage/DbQuery.h"
#include "storage/EngineConnection.h"

#include <QString>
#include <QStringList>

namespace quil {

namespace db {
class Session;
}

// What decides the rows of the defect list and their order.
struct ListConditions {
    qint32 loggedInId = 0;
    bool filterApplies = false; // "On" checked and the loaded filter text not empty
    QString filterText;
    bool myDefects = false;
    QString orderBy; // the view's ORDER BY text, may be empty
    // The quick search: every word must occur in the defect's texts.
    QStringList searchWords;
    // What the list reads of each row.
    ListFields fields;
};

struct ListWhere {
    QString text;          // the WHERE part followed by the ORDER BY part
    bool filtered = false; // the filter or "My defects" contributed
    bool valid = true;     // false when the filter's parentheses do not balance
    bool searched = false; // the quick search narrowed it
    db::Params params;     // the quick search's words, bound as the first parameter
    // The filter as the text holds it, over the list's rows; empty when no filter applies.
    db::UserCondition condition;
    // The columns the list query selects; every field for a text without its select.
    ListFields fields;

    // How the text runs: read-only, within the limits of a user's condition, the filter read
    // with the engine's own lexer first.
    db::Query::Options Options() const { return {true, condition}; }
};

// The base condition, then the quick search, then " AND (" filter ")" when the filter applies,
// then " AND ToID=%d" for "My defects", then the ORDER BY. The search's words are a parameter,
// never SQL text; it comes before the filter so that a "?" in a filter cannot take its place. The
// filter stands in parentheses so that an OR at its top level cannot widen the base condition.
ListWhere BuildListWhere(const ListConditions& conditions);

// The select of the conditions' fields followed by the WHERE and ORDER BY. Without the filters (the
// fallback for an invalid filter) the WHERE is the base condition alone, so that other users'
// private templates and drafts stay hidden even then.
ListWhere BuildListQuery(const ListConditions& conditions, bool withFilters);

// The number of all defects stored, which a filtered list's count text names beside its own.
HRESULT CountAllDefects(db::Session& session, qint64& total);

// The number of rows the list would show without the quick search, with the filters when
// withFilters is true: what a searched list's count text names beside its own.
HRESULT CountUnsearchedRows(db::Session& session, const ListConditions& conditions,
                            bool withFilters, qint64& count);

// The engine's message about the list's query without the query's text: the person wrote
// only the condition, and the message names the problem without the whole query around it.
QString WithoutListQuery(QString description, const QString& queryText);

// Whether the list can run `filterText` as its filter: the filter is read with the engine's
// own lexer and the list's query with the filter applied is prepared, not run, under the
// read-only authorizer, so a second statement, a write, a syntax error, a function a filter
// may not call, a recursive query or a parameter the list would leave empty (a misspelt
// keyword) is refused before anyone stores the text. An empty text filters
// nothing and passes. A refusal is hr::CommandTextError (or the engine's own code) with the
// engine's message as the thread's error record.
HRESULT CheckFilterText(db::Session& session, const QString& filterText, qint32 loggedInId);

} // namespace quil
