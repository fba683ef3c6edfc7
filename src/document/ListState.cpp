/*
 * Keeps what the list shows (the chosen filter and view, the "On" and "My defects" switches, the
 * quick search's words and the combo entries) and turns it into the conditions of a list query.
 * Restore and Remember copy the two ids and two switches from and to the user's settings. The view
 * loads lazily: ChooseView and Reset invalidate it, and EnsureViewLoaded loads it again and lays
 * out the header's columns before the next rows are read.
 */
#include "ListState.h"

#include "UserSettings.h"
#include "filters_views/ListHeader.h"

#include <QRegularExpression>
#include <algorithm>

namespace quil {

void ListState::Restore(const UserSettings& settings) {
    viewId_ = settings.LastViewId;
    filterId_ = settings.LastFilterId;
    filterOn_ = settings.LastFilterState;
    myDefects_ = settings.LastMyDefectsState;
}

void ListState::Remember(UserSettings& settings) const {
    settings.LastViewId = viewId_;
    settings.LastFilterId = filterId_;
    settings.LastFilterState = filterOn_;
    settings.LastMyDefectsState = myDefects_;
}

void ListState::Reset() {
    filterOn_ = false;
    myDefects_ = false;
    viewId_ = 1;
    filterId_ = 1;
    view_.Invalidate();
    searchWords_.clear();
}

ListConditions ListState::Conditions(qint32 loggedInId, bool engineSortsLongTexts) const {
    ListConditions conditions;
    conditions.loggedInId = loggedInId;
    // The filter counts only while "On" is set and the loaded filter has text; its text is passed
    // along either way.
    conditions.filterApplies = filterOn_ && !filter_.text.isEmpty();
    conditions.filterText = filter_.text;
    conditions.myDefects = myDefects_;
    conditions.orderBy = BuildOrderBy(view_, engineSortsLongTexts);
    conditions.searchWords = searchWords_;
    return conditions;
}

void ListState::SetSearch(const QString& text) {
    // Runs of white space split the text and empty parts are dropped: "  crash  login " gives two
    // words, a blank text none.
    searchWords_ = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

void ListState::ReadFilterEntries(db::Session& session, qint32 loggedInId) {
    filterEntries_ = quil::ReadFilterEntries(session, loggedInId);
}

void ListState::ReadViewEntries(db::Session& session, qint32 loggedInId) {
    viewEntries_ = quil::ReadViewEntries(session, loggedInId);
}

void ListState::LoadChosenFilter(db::Session& session) {
    filter_ = LoadFilter(session, filterId_);
}

bool ListState::EnsureViewLoaded(db::Session& session, ListHeader& header) {
    if (view_.IsLoaded())
        return false;
    if (!LoadView(session, viewId_, view_)) {
        // The chosen view did not load, so view 1 takes its place and becomes the chosen id that
        // Remember stores.
        viewId_ = 1;
        LoadView(session, viewId_, view_);
    }
    SetupListColumns(view_, header);
    return true;
}

void ListState::ChooseView(qint32 viewId) {
    viewId_ = viewId;
    view_.Invalidate();
}

void ListState::SortByHeader(int column) {
    HeaderClickSort(view_, column);
}

void ListState::ToggleColumn(ListHeader& header, int position) {
    quil::ToggleColumn(view_, header, position);
}

std::vector<ColumnsMenuItem> ListState::ColumnsMenu(const ListHeader& header) {
    return ColumnsPopupItems(view_, header);
}

bool ListState::ConfirmViewChanges(const ListHeader* header, db::Session& session) {
    const bool isPrivate =
        std::any_of(viewEntries_.begin(), viewEntries_.end(), [this](const ComboEntry& entry) {
            return entry.id == view_.viewId && entry.isPrivate;
        });
    return quil::ConfirmViewChanges(view_, header, session,
                                    isPrivate ? ViewAudience::Private : ViewAudience::Public);
}

} // namespace quil
