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

namespace {

// XML 1.0 allows no control character but tab, line feed and carriage return, and neither the
// non-characters U+FFFE and U+FFFF nor half a surrogate pair; one of them makes the whole file
// unreadable.
bool ForbiddenInXml(QStringView value, qsizetype i) {
    const char16_t c = value[i].unicode();
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 == value.size() || !value[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !value[i - 1].isHighSurrogate();
    return false;
}

// The character in the backslash form of \n and \r: "\x" and two hex digits below U+0100,
// "\u" and four above.
QString VisibleForm(char16_t c) {
    const bool small = c < 0x100;
    return (small ? QLatin1StringView("\\x") : QLatin1StringView("\\u")) +
           QString::number(uint(c), 16).toUpper().rightJustified(small ? 2 : 4, u'0');
}

} // namespace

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
        const bool visible = replaced.isNull() && xml && ForbiddenInXml(value, i);
        if (replaced.isNull() && !visible)
            continue;
        if (escaped.isNull())
            escaped.reserve(value.size() + 16);
        escaped.append(QStringView(value).sliced(copied, i - copied));
        if (visible)
            escaped.append(VisibleForm(value[i].unicode()));
        else
            escaped.append(replaced);
        copied = i + 1;
    }
    if (copied == 0)
        return value;
    return escaped.append(QStringView(value).sliced(copied));
}

} // namespace quil
