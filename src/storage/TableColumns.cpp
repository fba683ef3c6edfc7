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

namespace {

// The server reports each column's type in parts: the declared type is put together as a file
// declares it ("character varying(50)", "yesno"), so that one set of rules reads both. The
// counters are identity columns; the extra row number of the tables that have no key of their
// own is the server's alone and no column of the table's.
HRESULT ReadServerTableColumns(Session& session, const QString& table,
                               std::vector<TableColumn>& columns) {
    // The view's columns are of its own domains: they are read as plain texts and numbers.
    Query query;
    HRESULT result = query.Open(
        session,
        QStringLiteral("SELECT column_name::text, data_type::text, "
                       "character_maximum_length::integer, domain_name::text, is_identity::text "
                       "FROM information_schema.columns WHERE table_schema = current_schema() "
                       "AND table_name = lower(?) AND column_name <> 'rowid' "
                       "ORDER BY ordinal_position"),
        {table});
    while (Succeeded(result)) {
        result = query.MoveNext();
        if (result != hr::Ok)
            break;
        TableColumn column;
        column.name = query.Value(0).toString();
        const QString domain = query.Value(3).toString();
        const qint64 width = query.Value(2).toLongLong();
        column.declaredType =
            !domain.isEmpty() ? domain
            : width > 0       ? QStringLiteral("%1(%2)").arg(query.Value(1).toString()).arg(width)
                              : query.Value(1).toString();
        column.kind = KindOfDeclaredType(column.declaredType);
        column.size = SizeOfDeclaredType(column.declaredType, column.kind);
        column.writable = query.Value(4).toString() != QLatin1String("YES");
        columns.push_back(column);
    }
    if (Failed(result))
        return result;
    if (columns.empty())
        return FailWithText(hr::Fail, QStringLiteral("no table ") + table);
    return hr::Ok;
}

} // namespace

HRESULT ReadTableColumns(Session& session, const QString& table,
                         std::vector<TableColumn>& columns) {
    columns.clear();
    if (session.Traits().server)
        return ReadServerTableColumns(session, table, columns);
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
