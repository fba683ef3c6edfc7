#pragma once

#include "base/Result.h"

#include <QString>
#include <cstdint>

namespace quil {

class DataConnection;

// The shared settings row: compaction bookkeeping, the three shared texts and, for a server
// database, the folder of its attachment folders.
struct SystemSettings {
    static constexpr int kTemplateBuffer = 8000;
    static constexpr int kToolBuffer = 2000;
    static constexpr int kFolderBuffer = 4096;

    std::int32_t BackupsToKeep = 5;
    std::uint32_t SizeAfterLastCompress = 0;
    double DateOfLastCompress = 0.0;
    std::int32_t CompressEveryNDays = 7;
    std::int32_t CompressGrowthFactor = 2;
    QString email_template;
    QString compressionTool;
    QString sendmailTool;
    // Only a server database keeps it: a file's folder stands beside the file.
    QString attachmentRoot;
    // Not stored: whether this login may change the shared options. A server grants it to the
    // database's administrators only; whoever may write a file may write them.
    bool mayChangeSharedOptions = true;
};

// What the options let every user change: the compaction rules, the mail template, the two
// tools and a server database's attachment folder; not the record of the last compaction.
struct SharedOptions {
    std::int32_t CompressEveryNDays = 7;
    std::int32_t CompressGrowthFactor = 2;
    std::int32_t BackupsToKeep = 5;
    QString email_template;
    QString sendmailTool;
    QString compressionTool;
    QString attachmentRoot; // stored only for a server database

    bool operator==(const SharedOptions&) const = default;
};

SharedOptions SharedOptionsOf(const SystemSettings& settings);

// Both return the engine result of their last step, already marked as checked: callers decide
// whether a failure matters. The record lives in the connection.
CHResult LoadSystemSettings(DataConnection& connection);
CHResult SaveSystemSettings(DataConnection& connection);
// Writes only the shared options, so that what another workstation stored meanwhile in the
// compaction record survives; the record in the connection is read anew with them.
CHResult SaveSharedOptions(DataConnection& connection, const SharedOptions& options);

// The database file's size in bytes; files above 4 GB are refused. On a server, the size
// the server reports, asked through a session of its own.
std::uint32_t GetDatabaseFileSize(const DataConnection& connection);
// The same, asked through the connection's open session on a server instead of a session of
// its own: what the rules at opening and after compaction use.
std::uint32_t GetDatabaseSize(DataConnection& connection);

// Whether the file is due for compaction, by age or by growth. A growth factor above 4 is
// clamped in the record.
bool NeedsCompacting(DataConnection& connection);
bool CompactionDue(SystemSettings& settings, std::uint32_t fileSize, double now);

} // namespace quil
