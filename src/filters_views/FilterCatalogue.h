#pragma once

#include <QString>
#include <vector>

namespace quil {

namespace db {
class Session;
}

// Widths of the stored names and texts in characters. Whoever writes one cuts it to its width;
// a stored one is always read whole, so that a filter runs as it was written.
namespace limits {
constexpr int kFilterName = 50;
constexpr int kFilterText = 255;
constexpr int kViewName = 50;
} // namespace limits

// An entry of the filter or view combo box: "::" + name for a public record, the bare name
// for a private one; the id as its data.
struct ComboEntry {
    QString text;
    qint32 id = 0;
    // Seen by its owner alone.
    bool isPrivate = false;
};

// The filters the user may see (public and own), in the combo box's alphabetical order.
std::vector<ComboEntry> ReadFilterEntries(db::Session& session, qint32 loggedInId);
// The views the user may see, likewise.
std::vector<ComboEntry> ReadViewEntries(db::Session& session, qint32 loggedInId);

struct LoadedFilter {
    QString name;
    QString text;
};

// Name and text of filter `filterId`; both empty when there is no such filter. A query that
// cannot be opened throws CHResult (operation context "Loading a filter").
LoadedFilter LoadFilter(db::Session& session, qint32 filterId);

} // namespace quil
