#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quil {

// The three forms the defect list can be written in.
enum class ExportFormat { Text, Csv, Xml };

// The format a file name asks for: "xml" and "csv" extensions in any case, text for anything
// else, including no extension.
ExportFormat FormatForPath(const QString& path);

// Appends a value, given as the engine's UTF-8 text, as the format writes it: line breaks
// become \n and \r in every format, a tab \t in text, a double quote "" in CSV and &quot; in
// XML, and < > & their entities in XML. What XML cannot hold at all (the other control
// characters, U+FFFE, U+FFFF) is written in XML as \x0C below U+0100 and \uFFFE above, hex
// digits in capitals; text and CSV keep it. A backslash stays as it is. Bytes that are no
// UTF-8 (half a surrogate pair among them) are written as U+FFFD, as Qt's decoder reads them.
// Header names are never escaped.
void AppendExportValue(QByteArray& out, QByteArrayView utf8, ExportFormat format);

} // namespace quil
