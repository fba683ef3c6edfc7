/*
 * Records one unfinished filter run in the workstation settings, keyed by the database's display
 * address and the filter id, and writes the settings through the store opener whenever that record
 * changes.
 */
#include "FilterRunRecord.h"

#include "base/DatabaseAddress.h"
#include "workstation/LocalSettings.h"

#include <QSettings>

namespace quil {

void FilterRunRecord::Begin(const QString& database, qint32 filterId) {
    settings_.unfinishedFilterRun = UnfinishedFilterRun{DisplayAddress(database), filterId};
    Store();
}

void FilterRunRecord::Finished() {
    // With nothing recorded, no store is opened and nothing is written.
    if (!settings_.unfinishedFilterRun)
        return;
    settings_.unfinishedFilterRun.reset();
    Store();
}

bool FilterRunRecord::LeftUnfinished(const QString& database, qint32 filterId) const {
    return settings_.unfinishedFilterRun == UnfinishedFilterRun{DisplayAddress(database), filterId};
}

void FilterRunRecord::Store() {
    if (openStore_)
        SaveUnfinishedFilterRun(settings_, *openStore_());
}

} // namespace quil
