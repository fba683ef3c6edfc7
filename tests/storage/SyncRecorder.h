#pragma once

#include "storage/DiskSync.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

namespace quil::test {

// Records every sync while it lives, in order, as "file NAME: STATE" or "folder: STATE", where
// STATE is what the test asks about the files at that moment. The random part of a name a new
// file is written under before it takes its own reads "XXXXXX".
class SyncRecorder {
public:
    explicit SyncRecorder(std::function<QString()> state) {
        SetSyncObserver([this, state = std::move(state)](SyncTarget target, const QString& path) {
            static const QRegularExpression random(QStringLiteral("\\.new-[A-Za-z0-9]{6}"));
            QString line = (target == SyncTarget::File ? "file " + QFileInfo(path).fileName()
                                                       : QStringLiteral("folder")) +
                           ": " + state();
            seen_ << line.replace(random, QStringLiteral(".new-XXXXXX"));
        });
    }
    ~SyncRecorder() { SetSyncObserver({}); }
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    const QStringList& Seen() const { return seen_; }

private:
    QStringList seen_;
};

// The entries of a folder, its hidden ones included, by name.
inline QString EntriesOf(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(QLatin1Char(' '));
}

} // namespace quil::test
