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
    const bool xml = format == ExportFormat::Xml;
    const auto replacement = [&](QChar c) -> QLatin1StringView {
        switch (c.unicode()) {
        case u'\n':
            return QLatin1StringView("\\n");
        case u'\r':
            return QLatin1StringView("\\r");
        case u'\t':
            return format == ExportFormat::Text ? QLatin1StringView("\\t") : QLatin1StringView();
        case u'"':
            return format == ExportFormat::Csv ? QLatin1StringView("\"\"")
                   : xml                       ? QLatin1StringView("&quot;")
                                               : QLatin1StringView();
        case u'<':
            return xml ? QLatin1StringView("&lt;") : QLatin1StringView();
        case u'>':
            return xml ? QLatin1StringView("&gt;") : QLatin1StringView();
        case u'&':
            return xml ? QLatin1StringView("&amp;") : QLatin1StringView();
        default:
            return QLatin1StringView();
        }
    };
    // Most values need nothing replaced: they are returned as they are, without a copy, and
    // the others are copied in runs between the replaced characters.
    QString escaped;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QLatin1StringView replaced = replacement(value[i]);
        if (replaced.isNull())
            continue;
        if (escaped.isNull())
            escaped.reserve(value.size() + 16);
        escaped.append(QStringView(value).sliced(copied, i - copied)).append(replaced);
        copied = i + 1;
    }
    if (copied == 0)
        return value;
    return escaped.append(QStringView(value).sliced(copied));
}

} // namespace quil
