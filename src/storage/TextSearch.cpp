#include "TextSearch.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace quil::db {
namespace {

// The words of one search, parsed once per statement and kept with its parameter.
struct SearchWords {
    QList<QByteArray> asciiWords; // lower case; found byte by byte in UTF-8 text
    QStringList otherWords;       // case-folded; found in the decoded text
    // For each of the other words its longest run of ASCII characters, lower case: a text
    // without it cannot hold the word, and finding that out needs no decoding.
    QList<QByteArray> otherWordsAscii;
};

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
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
        const QByteArray utf8 = word.toUtf8();
        if (IsAscii(utf8)) {
            words.asciiWords << utf8.toLower();
            continue;
        }
        words.otherWords << word.toCaseFolded();
        QByteArray longest;
        QByteArray run;
        for (const char c : utf8.toLower() + '\x80') {
            if (static_cast<unsigned char>(c) < 0x80) {
                run += c;
                continue;
            }
            if (run.size() > longest.size())
                longest = run;
            run.clear();
        }
        words.otherWordsAscii << longest;
    }
    return words;
}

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
    const auto columnText = [&](int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        return std::make_pair(text ? text : "", sqlite3_value_bytes(values[i]));
    };
    for (const QByteArray& word : words->asciiWords) {
        bool found = false;
        for (int i = 1; i < count && !found; ++i) {
            const auto [text, length] = columnText(i);
            found = ContainsAscii(text, length, word);
        }
        if (!found) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    for (const QByteArray& run : words->otherWordsAscii) {
        bool found = run.isEmpty();
        for (int i = 1; i < count && !found; ++i) {
            const auto [text, length] = columnText(i);
            found = ContainsAscii(text, length, run);
        }
        if (!found) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    if (!words->otherWords.isEmpty()) {
        QStringList texts;
        for (int i = 1; i < count; ++i) {
            const auto [text, length] = columnText(i);
            texts << QString::fromUtf8(text, length);
        }
        for (const QString& word : words->otherWords) {
            const bool found = std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
                return text.contains(word, Qt::CaseInsensitive);
            });
            if (!found) {
                sqlite3_result_int(context, 0);
                return;
            }
        }
    }
    sqlite3_result_int(context, 1);
}

} // namespace

void RegisterTextSearch(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "quil_search", -1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               Search, nullptr, nullptr, nullptr);
}

} // namespace quil::db
