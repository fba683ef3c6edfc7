#include "ListQuery.h"

#include "DefectRecord.h"
#include "filters_views/FilterText.h"

namespace quil {

ListWhere BuildListWhere(const ListConditions& conditions) {
    ListWhere where;
    where.text = SubstituteKeywords(
        QStringLiteral(
            " WHERE ( (statusid<>0 and statusid<>999) or (fromid=0 or fromid=@loggedInId) ) "),
        conditions.loggedInId);
    if (!conditions.searchWords.isEmpty()) {
        where.text +=
            QStringLiteral(" AND quil_search(?1, defectlist.Subject, defectlist.Description, "
                           "defectlist.Comments, defectlist.History, defectlist.foundversion, "
                           "defectlist.fixedversion)");
        where.params = {conditions.searchWords.join(QLatin1Char('\n'))};
        where.searched = true;
    }
    if (conditions.filterApplies) {
        const QString filter = SubstituteKeywords(conditions.filterText, conditions.loggedInId);
        where.valid = FilterTextIsBalanced(filter);
        where.text += QStringLiteral(" AND (") + filter + QStringLiteral(")");
        where.filtered = true;
    }
    if (conditions.myDefects) {
        where.text += QStringLiteral(" AND ToID=%1").arg(conditions.loggedInId);
        where.filtered = true;
    }
    where.text += conditions.orderBy;
    return where;
}

ListWhere BuildListQuery(const ListConditions& conditions, bool withFilters) {
    ListConditions used = conditions;
    if (!withFilters) {
        used.filterApplies = false;
        used.myDefects = false;
    }
    ListWhere where = BuildListWhere(used);
    where.text.prepend(RecordSelect());
    return where;
}

} // namespace quil
