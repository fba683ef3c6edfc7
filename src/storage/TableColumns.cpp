#include "TableColumns.h"

#include "DbErrors.h"
#include "DbQuery.h"

#include <QRegularExpression>
#include <algorithm>

namespace quil::db {
namespace {

// The digits of the largest 32-bit number.
constexpr int kIntegerDigits = 10;

} // namespace

ColumnKind KindOfDeclaredType(const QString& declaredType) {
    const QString type = declaredType.trimmed().toUpper();
    const QString base = type.section(QLatin1Char('('), 0, 0).trimmed();
    // Yes/no columns keep their own meaning (true is -1), although the engine stores numbers.
    static const QStringList booleans = {QStringLiteral("BIT"), QStringLiteral("BOOL"),
                                         QStringLiteral("BOOLEAN"), QStringLiteral("YESNO"),
                                         QStringLiteral("LOGICAL")};
    if (booleans.contains(base))
        return ColumnKind::Boolean;
    // The engine's own rules of type affinity: "INT" anywhere is an integer, "CHAR", "CLOB"
    // and "TEXT" are texts; MEMO is the long text of older files.
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    for (const char* text : {"CHAR", "CLOB", "TEXT", "MEMO"})
        if (type.contains(QLatin1String(text)))
            return ColumnKind::Text;
    return ColumnKind::Other;
}

int SizeOfDeclaredType(const QString& declaredType, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Integer:
        return kIntegerDigits;
    case ColumnKind::Text: {
        // The width in parentheses; a text without one (TEXT, MEMO) is not limited.
        static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)"));
        const QRegularExpressionMatch match = width.match(declaredType);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    case ColumnKind::Boolean:
    case ColumnKind::Other:
        break;
    }
    return 0;
}

HRESULT ReadTableColumns(Session& session, const QString& table,
                         std::vector<TableColumn>& columns) {
    columns.clear();
    Query query;
    HRESULT result = query.Open(session,
                                QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) "
                                               "ORDER BY cid"),
                                {table});
    std::vector<int> keyPositions;
    while (Succeeded(result)) {
        result = query.MoveNext();
        if (result != hr::Ok)
            break;
        TableColumn column;
        column.name = query.Value(0).toString();
        column.declaredType = query.Value(1).toString();
        column.kind = KindOfDeclaredType(column.declaredType);
        column.size = SizeOfDeclaredType(column.declaredType, column.kind);
        columns.push_back(column);
        keyPositions.push_back(int(query.Value(2).toLongLong()));
    }
    if (Failed(result))
        return result;
    if (columns.empty())
        return FailWithText(hr::Fail, QStringLiteral("no table ") + table);
    // A single-column key declared exactly INTEGER is the row number itself: the engine
    // counts it, nobody writes it.
    const auto keyCount = std::count_if(keyPositions.begin(), keyPositions.end(),
                                        [](int position) { return position > 0; });
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (keyCount == 1 && keyPositions[i] > 0 &&
            columns[i].declaredType.trimmed().compare(QLatin1String("INTEGER"),
                                                      Qt::CaseInsensitive) == 0)
            columns[i].writable = false;
    }
    return hr::Ok;
}

} // namespace quil::db
