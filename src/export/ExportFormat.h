#pragma once

#include <QString>

namespace quil {

// The three forms the defect list can be written in.
enum class ExportFormat { Text, Csv, Xml };

// The format a file name asks for: "xml" and "csv" extensions in any case, text for anything
// else, including no extension.
ExportFormat FormatForPath(const QString& path);

// A value as the format writes it: line breaks become \n and \r in every format, a tab \t in
// text, a double quote "" in CSV and &quot; in XML, and < > & their entities in XML. What XML
// cannot hold at all (the other control characters, U+FFFE, U+FFFF, half a surrogate pair) is
// written in XML as \x0C below U+0100 and \uFFFE above, hex digits in capitals; text and CSV
// keep it. A backslash stays as it is. Header names are never escaped.
QString EscapeExportValue(const QString& value, ExportFormat format);

} // namespace quil
