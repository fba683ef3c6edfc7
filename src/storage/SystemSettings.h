#pragma once

#include "base/Result.h"

#include <QString>
#include <cstdint>

namespace quil {

class DataConnection;

// The shared settings row: compaction bookkeeping and the three shared texts.
struct SystemSettings {
    static constexpr int kTemplateBuffer = 8000;
    static constexpr int kToolBuffer = 2000;

    std::int32_t BackupsToKeep = 5;
    std::uint32_t SizeAfterLastCompress = 0;
    double DateOfLastCompress = 0.0;
    std::int32_t CompressEveryNDays = 7;
    std::int32_t CompressGrowthFactor = 2;
    QString email_template;
    QString compressionTool;
    QString sendmailTool;
};

// Both return the engine result of their last step, already marked as checked: callers decide
// whether a failure matters. The record lives in the connection.
CHResult LoadSystemSettings(DataConnection& connection);
CHResult SaveSystemSettings(DataConnection& connection);

// The database file's size in bytes; files above 4 GB are refused.
std::uint32_t GetDatabaseFileSize(const DataConnection& connection);

// Whether the file is due for compaction, by age or by growth. A growth factor above 4 is
// clamped in the record.
bool NeedsCompacting(DataConnection& connection);
bool CompactionDue(SystemSettings& settings, std::uint32_t fileSize, double now);

} // namespace quil
