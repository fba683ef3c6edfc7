#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace quil {

namespace db {
class Session;
}
class ListHeader;

namespace limits {
// A column caption's width in characters; SaveView cuts a longer one, LoadView reads it whole.
constexpr int kColumnCaption = 50;
} // namespace limits

// The retry dialog's countdown between attempts at reading or writing a view's rows.
constexpr int kViewRetrySeconds = 3;

// One column of a view, as stored in ViewColumns.
struct ViewColumn {
    qint32 ColumnId = 0;
    bool Descending = false;
    bool Invisible = false;
    QString Name;
    qint32 ColumnOrder = 0; // the id of the column shown at display position ColumnId
    quint8 SortOrder = 0;   // 0: no sort key; n: sort key number n
    qint32 ViewId = 0;
    qint32 Width = 0;
};

// An entry of the view's sort list; column -1 is an empty slot.
struct SortKey {
    qint32 column = -1;
    bool descending = false;
};

// The document's in-memory view: columns, sort keys, which view they came from.
struct ViewSettings {
    std::vector<ViewColumn> columns;
    std::vector<SortKey> sortKeys;
    qint32 viewId = -1; // -1: nothing loaded, the next refresh loads the current view
    bool modified = false;

    bool IsLoaded() const { return viewId != -1; }
    void Invalidate() {
        viewId = -1;
        modified = false;
    }
};

// ---- the view's rows in the database (ViewSettingsStore.cpp) ----------------------------

// Reads the view's columns; false (and the settings untouched) when it has none. Between
// failed attempts the retry dialog counts down 3 seconds; Cancel there gives false.
bool LoadView(db::Session& session, qint32 viewId, ViewSettings& view);

// Writes the sort keys into the columns and rewrites the view's rows in one transaction,
// retried through RunInTransaction. modified stays true when it fails.
bool SaveView(db::Session& session, ViewSettings& view);

// The two steps for a caller that runs them inside a transaction of its own, where a failure
// must roll back its other writes too: one attempt at reading (false when the view has no
// columns) and the rewriting of SaveView. Failures throw.
bool ReadViewOnce(db::Session& session, qint32 viewId, ViewSettings& view);
void WriteView(db::Session& session, ViewSettings& view);

// Before the view is left: reads the list's layout back and, when the view differs from the
// stored one, asks msg::SaveViewChanges. Yes saves, No keeps the changes in memory only; false
// only for Cancel. A private view is saved without asking: its owner alone sees it, so the
// arrangement is what he wants kept. Without a list (header null) or a loaded view there is
// nothing to ask.
enum class ViewAudience { Public, Private };
bool ConfirmViewChanges(ViewSettings& view, const ListHeader* header, db::Session& session,
                        ViewAudience audience);

// ---- the sort order and header clicks (ViewSettingsOrder.cpp) ---------------------------

// " ORDER BY " and at most three sort expressions; long-text keys are skipped (with the hint
// msg::LongTextsNotSorted) when the engine cannot sort them. Empty when no key is emitted.
QString BuildOrderBy(const ViewSettings& view, bool engineSortsLongTexts);

// The key the list is sorted by first: the first one BuildOrderBy emits, none when it emits
// none. Unlike BuildOrderBy it shows no hint.
std::optional<SortKey> LeadingSortKey(const ViewSettings& view, bool engineSortsLongTexts);

// A click on the header of list column `column`: that column becomes the first sort key,
// ascending unless it already was the ascending first key. Marks the view modified; the
// caller refreshes the list.
void HeaderClickSort(ViewSettings& view, int column);

} // namespace quil
