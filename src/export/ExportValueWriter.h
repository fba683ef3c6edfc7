#pragma once

#include "ExportFormat.h"
#include "storage/AutomationDate.h"

#include <QByteArray>

namespace quil {

namespace db {
class Query;
}

// A column of the query that the export writes.
struct ExportColumn {
    int index = 0;
    QByteArray name; // UTF-8
    bool date = false;
};

// Appends the values of the query's current row as the format writes them, from the engine's
// own bytes: a text as it is, an integer in decimal, a date through the cache of day and time
// texts, each escaped for the format. A date of 0 (EmptyDate) and NULL give an empty text.
class ExportValueWriter {
public:
    ExportValueWriter(const db::Query& query, ExportFormat format)
        : query_(query), format_(format) {}

    void Append(QByteArray& out, const ExportColumn& column);

private:
    const QByteArray& DateText(double date);
    QByteArray ConvertedText(const ExportColumn& column);

    const db::Query& query_;
    ExportFormat format_;
    AutomationDateFormatter dates_;
    QByteArray dateText_;
};

} // namespace quil
