#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSettings;

namespace quil {

struct LocalSettings;

// Remembers in this workstation's settings, before the list runs with a filter, that the run
// has not finished, and forgets it once the run has read its rows. A filter whose last run
// was stopped or failed, or that hung the program or ended with it, is then not applied again
// when the database opens: a runaway filter kept as the user's last one would otherwise stop
// the program at every start.
class FilterRunRecord {
public:
    using StoreOpener = std::function<std::unique_ptr<QSettings>()>;

    // Without a store opener the record lives in the settings in memory only.
    FilterRunRecord(LocalSettings& settings, const StoreOpener& openStore)
        : settings_(settings), openStore_(openStore) {}

    void Begin(const QString& database, qint32 filterId);
    void Finished();
    // Whether the last run of the filter on the database did not finish.
    bool LeftUnfinished(const QString& database, qint32 filterId) const;

private:
    void Store();

    LocalSettings& settings_;
    const StoreOpener& openStore_;
};

} // namespace quil
