#include "ExportFormat.h"

#include "base/Check.h"

#include <QFileInfo>
#include <array>
#include <string_view>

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

// What a format writes for each ASCII character it does not copy. XML 1.0 allows no control
// character but tab, line feed and carriage return: one of them makes the whole file
// unreadable, so it is written in the backslash form of \n and \r, "\x" and two hex digits.
class Escapes {
public:
    explicit Escapes(ExportFormat format) {
        Set('\n', "\\n");
        Set('\r', "\\r");
        xml_ = format == ExportFormat::Xml;
        switch (format) {
        case ExportFormat::Text:
            Set('\t', "\\t");
            break;
        case ExportFormat::Csv:
            Set('"', "\"\"");
            break;
        case ExportFormat::Xml:
            Set('"', "&quot;");
            Set('<', "&lt;");
            Set('>', "&gt;");
            Set('&', "&amp;");
            for (char c = 0; c < 0x20; ++c)
                if (c != '\t' && c != '\n' && c != '\r')
                    SetVisible(c);
            break;
        }
        for (std::size_t byte = 0; byte < copied_.size(); ++byte)
            copied_[byte] = byte < 0x80 && replacements_[byte].empty();
    }

    // Plain ASCII that the format writes as it is.
    bool Copied(unsigned char byte) const { return copied_[byte]; }
    std::string_view Replacement(unsigned char byte) const { return replacements_[byte]; }
    bool Xml() const { return xml_; }

private:
    void Set(char c, std::string_view text) { replacements_[std::size_t(c)] = text; }
    void SetVisible(char c) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::array<char, 4>& visible = visible_[std::size_t(c)];
        visible = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
        Set(c, std::string_view(visible.data(), visible.size()));
    }

    std::array<std::string_view, 0x80> replacements_{};
    std::array<std::array<char, 4>, 0x20> visible_{};
    std::array<bool, 0x100> copied_{};
    bool xml_ = false;
};

const Escapes& EscapesOf(ExportFormat format) {
    static const Escapes text(ExportFormat::Text);
    static const Escapes csv(ExportFormat::Csv);
    static const Escapes xml(ExportFormat::Xml);
    return format == ExportFormat::Xml ? xml : format == ExportFormat::Csv ? csv : text;
}

bool InRange(const unsigned char* p, unsigned char low, unsigned char high) {
    return *p >= low && *p <= high;
}

// The length of the character of well-formed UTF-8 that starts at p, or 0 where none does:
// a stray or missing continuation byte, an overlong form, a surrogate or a code beyond
// U+10FFFF.
int CharacterLength(const unsigned char* p, const unsigned char* end) {
    const auto rest = end - p;
    const unsigned char lead = *p;
    if (lead >= 0xC2 && lead <= 0xDF)
        return rest >= 2 && InRange(p + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (rest < 3)
            return 0;
        const bool second = lead == 0xE0   ? InRange(p + 1, 0xA0, 0xBF)
                            : lead == 0xED ? InRange(p + 1, 0x80, 0x9F)
                                           : InRange(p + 1, 0x80, 0xBF);
        return second && InRange(p + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (rest < 4)
            return 0;
        const bool second = lead == 0xF0   ? InRange(p + 1, 0x90, 0xBF)
                            : lead == 0xF4 ? InRange(p + 1, 0x80, 0x8F)
                                           : InRange(p + 1, 0x80, 0xBF);
        return second && InRange(p + 2, 0x80, 0xBF) && InRange(p + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The non-characters U+FFFE (EF BF BE) and U+FFFF (EF BF BF), which XML cannot hold either.
const char* NonCharacter(const unsigned char* p) {
    if (p[0] != 0xEF || p[1] != 0xBF)
        return nullptr;
    return p[2] == 0xBE ? "\\uFFFE" : p[2] == 0xBF ? "\\uFFFF" : nullptr;
}

// Appends the escaped value, copying the runs between the replaced characters in one piece;
// false, with part of the value appended, at the first byte that is no UTF-8.
bool AppendWellFormed(QByteArray& out, QByteArrayView utf8, const Escapes& escapes) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    const auto* run = p;
    const auto flushRun = [&](const unsigned char* upTo) {
        out.append(reinterpret_cast<const char*>(run), upTo - run);
    };
    while (true) {
        while (p != end && escapes.Copied(*p))
            ++p;
        if (p == end)
            break;
        if (*p < 0x80) {
            flushRun(p);
            const std::string_view replacement = escapes.Replacement(*p);
            out.append(replacement.data(), qsizetype(replacement.size()));
            run = ++p;
            continue;
        }
        const int length = CharacterLength(p, end);
        if (length == 0)
            return false;
        if (const char* visible = length == 3 && escapes.Xml() ? NonCharacter(p) : nullptr) {
            flushRun(p);
            out.append(visible);
            run = p + length;
        }
        p += length;
    }
    flushRun(end);
    return true;
}

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

} // namespace

void AppendExportValue(QByteArray& out, QByteArrayView utf8, ExportFormat format) {
    const Escapes& escapes = EscapesOf(format);
    const qsizetype start = out.size();
    if (!utf8.startsWith(kByteOrderMark) && AppendWellFormed(out, utf8, escapes))
        return;
    // The engine keeps whatever bytes it was given. Such a text is written as Qt decodes it
    // everywhere else: a byte order mark at the start dropped, U+FFFD for each byte that is no
    // UTF-8.
    out.truncate(start);
    const QByteArray decoded = QString::fromUtf8(utf8).toUtf8();
    const bool wellFormed = AppendWellFormed(out, decoded, escapes);
    check::invariant(wellFormed, "the decoded text is not well-formed UTF-8");
}

} // namespace quil
