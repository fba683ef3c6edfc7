/*
 * Picks the attachment folder in force from the workstation and database settings. It keeps a
 * process-wide, mutex-guarded map from a server address without its password to that folder.
 */
#include "AttachmentRoots.h"

#include "base/DatabaseAddress.h"

#include <QDir>
#include <QHash>
#include <mutex>

namespace quil {
namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, QString> roots; // by the address without a password
};

Registry& Roots() {
    // A function-local static is built once on first use, thread-safely, and shared by every
    // caller.
    static Registry registry;
    return registry;
}

QString AbsoluteFolder(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    return QDir::cleanPath(folder);
}

} // namespace

QString EffectiveAttachmentRoot(const QString& workstationFolder, const QString& databaseFolder) {
    const QString own = AbsoluteFolder(workstationFolder);
    return own.isEmpty() ? AbsoluteFolder(databaseFolder) : own;
}

void SetServerAttachmentRoot(const QString& address, const QString& root) {
    Registry& registry = Roots();
    const std::lock_guard lock(registry.mutex);
    const QString folder = AbsoluteFolder(root);
    if (folder.isEmpty())
        registry.roots.remove(DisplayAddress(address));
    else
        registry.roots.insert(DisplayAddress(address), folder);
}

QString ServerAttachmentRoot(const QString& address) {
    Registry& registry = Roots();
    const std::lock_guard lock(registry.mutex);
    return registry.roots.value(DisplayAddress(address));
}

} // namespace quil
