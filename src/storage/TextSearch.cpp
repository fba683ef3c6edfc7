#include "TextSearch.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>

namespace quil::db {
namespace {

// The words of one search, parsed once per statement and kept with its parameter.
struct SearchWords {
    // Words that fold to ASCII, lower case: found byte by byte in UTF-8 text, and in the
    // folded form of a text with other characters ("ss" also stands in "ß").
    QList<QByteArray> asciiWords;
    // The other words, folded: only a text with other characters than ASCII can hold them.
    QStringList otherWords;
};

bool IsAscii(const char* text, int length) {
    return std::all_of(text, text + length,
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// An ASCII word in UTF-8 text: the bytes of other characters are never ASCII, so comparing
// bytes finds exactly the characters of the word.
bool ContainsAscii(const char* text, int length, const QByteArray& word) {
    const int wordLength = int(word.size());
    for (int start = 0; start + wordLength <= length; ++start) {
        int i = 0;
        while (i < wordLength && LowerAscii(text[start + i]) == word[i])
            ++i;
        if (i == wordLength)
            return true;
    }
    return false;
}

SearchWords ParseWords(sqlite3_value* argument) {
    SearchWords words;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
    const QString all = QString::fromUtf8(text ? text : "");
    for (const QString& word : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString folded = FullCaseFolded(word);
        const QByteArray utf8 = folded.toUtf8();
        if (IsAscii(utf8.constData(), int(utf8.size())))
            words.asciiWords << utf8;
        else
            words.otherWords << folded;
    }
    return words;
}

// One row's texts: the bytes as the engine holds them, and each text with other characters
// than ASCII decoded and folded once, when a word first needs it.
class RowTexts {
public:
    RowTexts(int count, sqlite3_value** values)
        : values_(values, values + count), kinds_(values_.size(), Kind::Unread),
          folded_(values_.size()) {}

    bool Contains(const QByteArray& asciiWord) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const auto [text, length] = Bytes(i);
            if (ContainsAscii(text, length, asciiWord))
                return true;
        }
        return FoldedContains(QString::fromLatin1(asciiWord));
    }

    bool FoldedContains(const QString& foldedWord) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const QString* folded = Folded(i);
            if (folded && folded->contains(foldedWord))
                return true;
        }
        return false;
    }

private:
    std::pair<const char*, int> Bytes(std::size_t i) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[i]));
        return {text ? text : "", sqlite3_value_bytes(values_[i])};
    }

    // None for a text of ASCII alone: its bytes already say all its folded form could.
    const QString* Folded(std::size_t i) {
        if (kinds_[i] == Kind::Unread) {
            const auto [text, length] = Bytes(i);
            kinds_[i] = IsAscii(text, length) ? Kind::Ascii : Kind::Folded;
            if (kinds_[i] == Kind::Folded)
                folded_[i] = FullCaseFolded(QString::fromUtf8(text, length));
        }
        return kinds_[i] == Kind::Folded ? &folded_[i] : nullptr;
    }

    enum class Kind { Unread, Ascii, Folded };
    std::vector<sqlite3_value*> values_;
    std::vector<Kind> kinds_;
    std::vector<QString> folded_;
};

void Search(sqlite3_context* context, int count, sqlite3_value** values) {
    if (count < 1) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The words are the same for every row of a statement: parsed once, kept with it.
    SearchWords parsed;
    const auto* words = static_cast<const SearchWords*>(sqlite3_get_auxdata(context, 0));
    if (!words) {
        parsed = ParseWords(values[0]);
        sqlite3_set_auxdata(context, 0, new SearchWords(parsed),
                            [](void* data) { delete static_cast<SearchWords*>(data); });
        words = &parsed;
    }
    RowTexts texts(count - 1, values + 1);
    const bool found = std::all_of(words->asciiWords.begin(), words->asciiWords.end(),
                                   [&](const QByteArray& word) { return texts.Contains(word); }) &&
                       std::all_of(words->otherWords.begin(), words->otherWords.end(),
                                   [&](const QString& word) { return texts.FoldedContains(word); });
    sqlite3_result_int(context, found ? 1 : 0);
}

} // namespace

QString FullCaseFolded(const QString& text) {
    if (text.isEmpty())
        return text;
    // A character folds to at most three; one pass with room for that never needs a second.
    QString folded(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(folded.size()),
                      reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()),
                      U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(length);
    return folded;
}

void RegisterTextSearch(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "quil_search", -1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               Search, nullptr, nullptr, nullptr);
}

} // namespace quil::db
