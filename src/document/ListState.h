#pragma once

#include "defects/ListQuery.h"
#include "filters_views/FilterCatalogue.h"
#include "filters_views/ListColumns.h"
#include "filters_views/ViewSettings.h"

#include <vector>

namespace quil {

class ListHeader;
struct UserSettings;

namespace db {
class Session;
}

// What the list shows: the chosen filter and view, the "On" and "My defects" switches, the
// entries of the two combo boxes and the view's columns and sort order.
class ListState {
public:
    qint32 FilterId() const { return filterId_; }
    qint32 ViewId() const { return viewId_; }
    bool FilterOn() const { return filterOn_; }
    bool MyDefects() const { return myDefects_; }
    const LoadedFilter& Filter() const { return filter_; }
    const ViewSettings& View() const { return view_; }
    const std::vector<ComboEntry>& FilterEntries() const { return filterEntries_; }
    const std::vector<ComboEntry>& ViewEntries() const { return viewEntries_; }

    // Where the user left off, and back.
    void Restore(const UserSettings& settings);
    void Remember(UserSettings& settings) const;
    void Reset();

    ListConditions Conditions(qint32 loggedInId, bool engineSortsLongTexts) const;

    void ReadFilterEntries(db::Session& session, qint32 loggedInId);
    void ReadViewEntries(db::Session& session, qint32 loggedInId);
    // Reads the chosen filter's text anew: another workstation may have changed it.
    void LoadChosenFilter(db::Session& session);
    // Loads the chosen view unless it is loaded, falling back to view 1, and lays out the
    // header's columns from it; true when it loaded the view now.
    bool EnsureViewLoaded(db::Session& session, ListHeader& header);
    // Once the rows of a view just loaded are in the list, its cut columns grow to fit them.
    void FitColumns(ListHeader& header) { FitColumnsToContents(view_, header); }

    void ChooseFilter(qint32 filterId) { filterId_ = filterId; }
    // "On" stays off while the loaded filter has no text.
    void SwitchFilter(bool on) { filterOn_ = on && !filter_.text.isEmpty(); }
    void SwitchMyDefects(bool on) { myDefects_ = on; }
    // The quick search's words, split at white space; an empty text ends the search.
    void SetSearch(const QString& text);
    const QStringList& SearchWords() const { return searchWords_; }
    // A view other than the current one is loaded at the next refresh.
    void ChooseView(qint32 viewId);
    void SortByHeader(int column);
    void ToggleColumn(ListHeader& header, int position);
    std::vector<ColumnsMenuItem> ColumnsMenu(const ListHeader& header);
    // Offers to store a changed layout; false when the user cancelled.
    bool ConfirmViewChanges(const ListHeader* header, db::Session& session);

private:
    qint32 filterId_ = 1;
    qint32 viewId_ = 1;
    bool filterOn_ = false;
    bool myDefects_ = false;
    LoadedFilter filter_;
    ViewSettings view_;
    std::vector<ComboEntry> filterEntries_;
    std::vector<ComboEntry> viewEntries_;
    QStringList searchWords_;
};

} // namespace quil
