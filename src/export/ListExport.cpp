#include "ListExport.h"

#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/AutomationDate.h"
#include "storage/DbQuery.h"

#include <QFileDevice>
#include <QSaveFile>
#include <vector>

namespace quil {
namespace {

const char* const kWriteFailed = "Writing output file failed!";

struct ExportColumn {
    int index = 0;
    QString name;
    bool date = false;
};

// The lookup tables' sort-order and read-only columns say nothing about a defect; the engine
// names them "alias.column" because several joined tables share them.
bool IsLeftOut(const QString& name) {
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const QStringView tail = QStringView(name).mid(point);
    return tail == u".sys_sortorder" || tail == u".sys_readonly";
}

std::vector<ExportColumn> ExportColumns(const db::Query& query) {
    std::vector<ExportColumn> columns;
    for (int i = 0; i < query.ColumnCount(); ++i) {
        const QString name = query.ColumnName(i);
        if (IsLeftOut(name))
            continue;
        const bool date = query.ColumnDeclaredType(i).compare(QLatin1String("datetime"),
                                                              Qt::CaseInsensitive) == 0;
        columns.push_back({i, name, date});
    }
    return columns;
}

// A date of 0 is EmptyDate, no date at all.
QString ValueText(const db::Query& query, const ExportColumn& column,
                  AutomationDateFormatter& dates) {
    const QVariant value = query.Value(column.index);
    if (value.isNull())
        return QString();
    if (column.date) {
        bool isNumber = false;
        const double date = value.toDouble(&isNumber);
        if (isNumber)
            return date == 0.0 ? QString() : dates.Text(date);
    }
    return value.toString();
}

// Writes UTF-8 lines ending in CR LF and remembers whether any write failed.
class LineWriter {
public:
    explicit LineWriter(QIODevice& device) : device_(device) {}

    void Line(const QString& text) {
        QByteArray bytes = text.toUtf8();
        bytes += "\r\n";
        if (device_.write(bytes) != bytes.size())
            failed_ = true;
    }
    void Flush() {
        if (auto* file = qobject_cast<QFileDevice*>(&device_); file && !file->flush())
            failed_ = true;
    }
    // A buffered file reports a failed write only through its error state.
    bool Failed() const {
        const auto* file = qobject_cast<const QFileDevice*>(&device_);
        return failed_ || (file && file->error() != QFileDevice::NoError);
    }

private:
    QIODevice& device_;
    bool failed_ = false;
};

void WriteHeader(LineWriter& writer, const std::vector<ExportColumn>& columns,
                 ExportFormat format) {
    if (format == ExportFormat::Xml) {
        writer.Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        writer.Line(QStringLiteral("<defectlistquery>"));
        return;
    }
    QStringList names;
    for (const ExportColumn& column : columns)
        names << (format == ExportFormat::Csv ? u'"' + column.name + u'"' : column.name);
    writer.Line(names.join(format == ExportFormat::Csv ? u',' : u'\t'));
}

void WriteRecord(LineWriter& writer, const db::Query& query,
                 const std::vector<ExportColumn>& columns, ExportFormat format,
                 AutomationDateFormatter& dates) {
    QStringList values;
    for (const ExportColumn& column : columns)
        values << EscapeExportValue(ValueText(query, column, dates), format);
    switch (format) {
    case ExportFormat::Text:
        writer.Line(values.join(u'\t'));
        break;
    case ExportFormat::Csv:
        writer.Line(u'"' + values.join(QStringLiteral("\",\"")) + u'"');
        break;
    case ExportFormat::Xml:
        writer.Line(QStringLiteral("<record id=\"") + values.value(0) + QStringLiteral("\">"));
        for (std::size_t i = 1; i < columns.size(); ++i) {
            const QString& name = columns[i].name;
            writer.Line(u'<' + name + u'>' + values[qsizetype(i)] + QStringLiteral("</") + name +
                        u'>');
        }
        writer.Line(QStringLiteral("</record>"));
        break;
    }
}

void WriteRows(db::Session& session, const QString& queryText, const db::UserCondition& condition,
               const db::Params& params, QIODevice& device, ExportFormat format,
               const ExportProgress& progress) {
    // The text carries the user's own filter condition: it may read, nothing else.
    db::Query query;
    CHResult result = query.Open(session, queryText, params, {true, condition});
    result.Check();
    HRESULT moved = query.MoveNext();
    result = moved;
    result.Check();

    const std::vector<ExportColumn> columns = ExportColumns(query);
    LineWriter writer(device);
    WriteHeader(writer, columns, format);
    AutomationDateFormatter dates;
    qint64 rows = 0;
    while (moved == hr::Ok) {
        check::abort_if(writer.Failed(), kWriteFailed);
        WriteRecord(writer, query, columns, format, dates);
        if (++rows % kExportProgressInterval == 0 && progress)
            progress(rows);
        // A failed move before the end must not pass for a complete list.
        moved = query.MoveNext();
        result = moved;
        result.Check();
    }
    if (format == ExportFormat::Xml)
        writer.Line(QStringLiteral("</defectlistquery>"));
    writer.Flush();
    check::abort_if(writer.Failed(), kWriteFailed);
    if (progress)
        progress(rows);
}

} // namespace

void WriteListExport(db::Session& session, const QString& queryText,
                     const db::UserCondition& condition, const QString& path,
                     const ExportProgress& progress, const db::Params& params) {
    ContextGuard context("Exporting database table");
    // Written beside the target and moved over it at the end, so that a failed export never
    // leaves a half-written or emptied file behind.
    QSaveFile file(path);
    check::assertion(file.open(QIODevice::WriteOnly), "Could not open output file!");
    WriteRows(session, queryText, condition, params, file, FormatForPath(path), progress);
    check::abort_if(!file.commit(), kWriteFailed);
}

void WriteListExport(db::Session& session, const QString& queryText,
                     const db::UserCondition& condition, QIODevice& device, ExportFormat format,
                     const ExportProgress& progress) {
    ContextGuard context("Exporting database table");
    check::precondition(device.isWritable(), "export device is not open for writing");
    WriteRows(session, queryText, condition, {}, device, format, progress);
}

} // namespace quil
