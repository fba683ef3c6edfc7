#include "ExportValueWriter.h"

#include "storage/DbQuery.h"

#include <charconv>
#include <iterator>

namespace quil {
namespace {

void AppendInteger(QByteArray& out, qint64 value) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

} // namespace

void ExportValueWriter::Append(QByteArray& out, const ExportColumn& column) {
    const db::ValueType type = query_.Type(column.index);
    switch (type) {
    case db::ValueType::Null:
        return;
    case db::ValueType::Integer:
    case db::ValueType::Real:
        if (column.date)
            return AppendExportValue(out, DateText(query_.Real(column.index)), format_);
        if (type == db::ValueType::Integer)
            return AppendInteger(out, query_.Integer(column.index));
        break;
    case db::ValueType::Text:
        if (!column.date)
            return AppendExportValue(out, query_.Utf8(column.index), format_);
        break;
    }
    AppendExportValue(out, ConvertedText(column), format_);
}

const QByteArray& ExportValueWriter::DateText(double date) {
    dateText_.resize(0);
    if (date != 0.0)
        dates_.AppendUtf8(date, dateText_);
    return dateText_;
}

// The rare values the engine's bytes do not give as they are: a real (in Qt's shortest form),
// a text where a date belongs (a date where it reads as a number).
QByteArray ExportValueWriter::ConvertedText(const ExportColumn& column) {
    const QVariant value = query_.Value(column.index);
    if (column.date) {
        bool isNumber = false;
        const double date = value.toDouble(&isNumber);
        if (isNumber)
            return DateText(date);
    }
    return value.toString().toUtf8();
}

} // namespace quil
