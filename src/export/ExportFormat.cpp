#include "ExportFormat.h"

#include <QFileInfo>

namespace quil {

ExportFormat FormatForPath(const QString& path) {
    const QString extension = QFileInfo(path).suffix();
    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Xml;
    if (extension.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Csv;
    return ExportFormat::Text;
}

QString EscapeExportValue(const QString& value, ExportFormat format) {
    QString escaped;
    escaped.reserve(value.size());
    const bool xml = format == ExportFormat::Xml;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += format == ExportFormat::Text ? QStringLiteral("\\t") : QString(c);
            break;
        case u'"':
            if (format == ExportFormat::Csv)
                escaped += QLatin1String("\"\"");
            else if (xml)
                escaped += QLatin1String("&quot;");
            else
                escaped += c;
            break;
        case u'<':
            escaped += xml ? QStringLiteral("&lt;") : QString(c);
            break;
        case u'>':
            escaped += xml ? QStringLiteral("&gt;") : QString(c);
            break;
        case u'&':
            escaped += xml ? QStringLiteral("&amp;") : QString(c);
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace quil
