#include "ListExport.h"

#include "BlockWriter.h"
#include "ExportValueWriter.h"
#include "base/Check.h"
#include "base/ContextTrace.h"
#include "base/Result.h"
#include "storage/DbQuery.h"

#include <QSaveFile>
#include <vector>

namespace quil {
namespace {

const char* const kWriteFailed = "Writing output file failed!";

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
        columns.push_back({i, name.toUtf8(), date});
    }
    return columns;
}

void AppendHeader(QByteArray& out, const std::vector<ExportColumn>& columns, ExportFormat format) {
    if (format == ExportFormat::Xml) {
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<defectlistquery>\r\n");
        return;
    }
    const bool csv = format == ExportFormat::Csv;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.append(csv ? ',' : '\t');
        if (csv)
            out.append('"').append(columns[i].name).append('"');
        else
            out.append(columns[i].name);
    }
    out.append("\r\n");
}

void AppendRecord(QByteArray& out, ExportValueWriter& values,
                  const std::vector<ExportColumn>& columns, ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.append('\t');
            values.Append(out, columns[i]);
        }
        break;
    case ExportFormat::Csv:
        out.append('"');
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.append("\",\"");
            values.Append(out, columns[i]);
        }
        out.append('"');
        break;
    case ExportFormat::Xml:
        out.append("<record id=\"");
        if (!columns.empty())
            values.Append(out, columns.front());
        out.append("\">\r\n");
        for (std::size_t i = 1; i < columns.size(); ++i) {
            out.append('<').append(columns[i].name).append('>');
            values.Append(out, columns[i]);
            out.append("</").append(columns[i].name).append(">\r\n");
        }
        out.append("</record>");
        break;
    }
    out.append("\r\n");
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
    BlockWriter writer(device);
    AppendHeader(writer.Bytes(), columns, format);
    ExportValueWriter values(query, format);
    qint64 rows = 0;
    while (moved == hr::Ok) {
        check::abort_if(writer.Failed(), kWriteFailed);
        AppendRecord(writer.Bytes(), values, columns, format);
        writer.WriteFullBlock();
        if (++rows % kExportProgressInterval == 0 && progress)
            progress(rows);
        // A failed move before the end must not pass for a complete list; a stream keeps the
        // rows before it.
        moved = query.MoveNext();
        if (Failed(moved))
            writer.Flush();
        result = moved;
        result.Check();
    }
    if (format == ExportFormat::Xml)
        writer.Bytes().append("</defectlistquery>\r\n");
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
