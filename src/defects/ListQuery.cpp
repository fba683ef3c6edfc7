/*
 * Assembles the defect list's SQL from ListConditions and runs the queries built on it.
 * BuildListWhere produces the WHERE and ORDER BY text together with flags and the bound search
 * parameter. BuildListQuery puts the select in front of it. CountUnsearchedRows reuses the same
 * WHERE without the search and the order, and CheckFilterText prepares the full query once to test
 * a filter. WithoutListQuery cuts the query text out of the engine's messages, so an error speaks
 * only of the filter.
 */
#include "ListQuery.h"

#include "DefectRecord.h"
#include "SpecialStatuses.h"
#include "base/ErrorRecord.h"
#include "filters_views/FilterText.h"
#include "storage/DbErrors.h"
#include "storage/DbQuery.h"

namespace quil {

// A template or a draft is listed only when its fromid is 0 or the logged-in user's. Any other
// status is listed for everyone.
ListWhere BuildListWhere(const ListConditions& conditions) {
    ListWhere where;
    where.text = SubstituteKeywords(
        QStringLiteral(
            " WHERE ( (statusid<>%1 and statusid<>%2) or (fromid=0 or fromid=@loggedInId) ) ")
            .arg(status::Template)
            .arg(status::Draft),
        conditions.loggedInId);
    // All words travel as the single parameter ?1, joined with newlines, so none of them becomes
    // SQL text.
    if (!conditions.searchWords.isEmpty()) {
        where.text +=
            QStringLiteral(" AND quil_search(?1, defectlist.Subject, defectlist.Description, "
                           "defectlist.Comments, defectlist.History, defectlist.foundversion, "
                           "defectlist.fixedversion)");
        where.params = {conditions.searchWords.join(QLatin1Char('\n'))};
        where.searched = true;
    }
    if (conditions.filterApplies) {
        // An unbalanced filter is still appended; valid only marks it, and the caller has to check
        // it, as CheckFilterText does.
        const QString filter = SubstituteKeywords(conditions.filterText, conditions.loggedInId);
        where.valid = FilterTextIsBalanced(filter);
        where.text += QStringLiteral(" AND (") + filter + QStringLiteral(")");
        where.filtered = true;
        where.condition = {filter, DefectListSource()};
    }
    // The id is an integer inserted with arg, so only digits reach the text here.
    if (conditions.myDefects) {
        where.text += QStringLiteral(" AND ToID=%1").arg(conditions.loggedInId);
        where.filtered = true;
    }
    where.text += conditions.orderBy;
    return where;
}

namespace {

// Only the filter and "My defects" are dropped; the quick search and the order stay.
ListConditions Used(const ListConditions& conditions, bool withFilters) {
    ListConditions used = conditions;
    if (!withFilters) {
        used.filterApplies = false;
        used.myDefects = false;
    }
    return used;
}

} // namespace

ListWhere BuildListQuery(const ListConditions& conditions, bool withFilters) {
    ListWhere where = BuildListWhere(Used(conditions, withFilters));
    where.text.prepend(conditions.fields.Select());
    where.fields = conditions.fields;
    return where;
}

HRESULT CountUnsearchedRows(db::Session& session, const ListConditions& conditions,
                            bool withFilters, qint64& count) {
    ListConditions unsearched = Used(conditions, withFilters);
    // The count must not depend on the search, and an order adds nothing to a COUNT.
    unsearched.searchWords.clear();
    unsearched.orderBy.clear();
    const ListWhere where = BuildListWhere(unsearched);
    db::Query query;
    HRESULT result = query.Open(
        session, QStringLiteral("SELECT COUNT(*) FROM ") + DefectListSource() + where.text,
        where.params, where.Options());
    if (Succeeded(result))
        result = query.MoveNext();
    if (result == hr::Ok)
        count = query.Value(0).toLongLong();
    // Here no row means the count was never written, so the result is turned into a failure rather
    // than passed on as success.
    return result == hr::EndOfRowset ? hr::Fail : result;
}

HRESULT CountAllDefects(db::Session& session, qint64& total) {
    return db::QueryInteger(
        session, QStringLiteral("SELECT COUNT(*) AS totalNumberOfDefects from defectlist"), total);
}

// The query text is removed in both forms an engine message may carry it in: " [query]" and ":
// query".
QString WithoutListQuery(QString description, const QString& queryText) {
    description.replace(QStringLiteral(" [") + queryText + QLatin1Char(']'), QString());
    description.replace(QStringLiteral(": ") + queryText, QString());
    // The engine may name the query as it sent it, in its own dialect: that text starts as
    // the list's column list does, which holds no name to translate.
    const QString head = QStringLiteral(" [") + ListFields::SelectHead();
    // Everything from " [" plus the select's head onward is cut, but only when the message ends in
    // "]", which a bracketed query would close.
    if (const qsizetype at = description.indexOf(head);
        at >= 0 && description.endsWith(QLatin1Char(']')))
        description.truncate(at);
    return description;
}

HRESULT CheckFilterText(db::Session& session, const QString& filterText, qint32 loggedInId) {
    if (filterText.isEmpty())
        return hr::Ok;
    ListConditions conditions;
    conditions.loggedInId = loggedInId;
    conditions.filterApplies = true;
    conditions.filterText = filterText;
    // The fields are left at their default and there is no order, so the prepared text is the
    // list's query with this filter applied.
    const ListWhere query = BuildListQuery(conditions, true);
    // A filter with unbalanced parentheses is refused before the engine sees it.
    if (!query.valid)
        return db::RefuseCondition(db::UnbalancedReason());
    db::Query prepared;
    const HRESULT result = prepared.Open(session, query.text, {}, query.Options());
    if (Failed(result)) {
        // The record is taken, cleaned of the query text and set again, so the caller still finds
        // an error record with a shorter description.
        if (std::optional<ErrorRecord> record = TakeLastErrorRecord()) {
            record->description = WithoutListQuery(record->description, query.text);
            SetLastErrorRecord(*record);
        }
    }
    if (Succeeded(result) && prepared.ParameterCount() > 0) {
        // The list gives no parameters: a misspelt keyword ("@loggedinid") would compare with
        // NULL and silently list nothing.
        return db::FailWithText(
            hr::CommandTextError,
            QStringLiteral("a name starting with @, : or $, or a ?, is no keyword of a filter; "
                           "the only keyword is @loggedInId"));
    }
    return result;
}

} // namespace quil
