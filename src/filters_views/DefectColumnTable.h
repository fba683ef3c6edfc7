#pragma once

#include <QString>
#include <optional>

namespace quil {

// The column ids by which views, the list, the mail tokens and the export name a defect's
// fields; the list column index equals the id.
namespace column {
constexpr int DefectID = 0;
constexpr int Status = 1;
constexpr int Subject = 2;
constexpr int To = 3;
constexpr int From = 4;
constexpr int Priority = 5;
constexpr int Severity = 6;
constexpr int Component = 7;
constexpr int FoundBuild = 8;
constexpr int FixedBuild = 9;
constexpr int Description = 10;
constexpr int Opened = 11;
constexpr int Modified = 12;
constexpr int Closed = 13;
constexpr int Comments = 14;
constexpr int LastRead = 15;
constexpr int FoundVersion = 16;
constexpr int FixedVersion = 17;
} // namespace column
constexpr int kColumnCount = 18;
// The list shows at most this many characters of a long text.
constexpr int kListTextLimit = 500;

struct SortExpression {
    QString expression;
    bool longText = false;
};

// The name of column 0..17; nothing for any other id.
std::optional<QString> ColumnName(int columnId);
// The ORDER BY expression of column 0..17 and whether it is a long text.
SortExpression ColumnSortExpression(int columnId);

} // namespace quil
