/*
 * Draws every number from one 64-bit state, so the seed and the order of calls fix all the texts.
 * Below turns a draw into an index by remainder, and Between, Chance and Pick build on it.
 * Subject, Prose and Remark compose their texts from the fixed word tables below, each drawing in
 * a set order. Changing a table's length or the order of draws changes every later text for the
 * same seed.
 */
#include "TextMaker.h"

#include <array>

namespace quil::bench {
namespace {

using Words = std::span<const char* const>;

// The size of each table is the count Pick passes to Below, so adding an entry changes which
// entries are picked afterwards.
constexpr std::array kThings = {
    "The export dialog",       "The defect list",
    "The login window",        "Sorting by status",
    "The history page",        "The attachment folder",
    "The notification mail",   "The filter combo box",
    "Printing the report",     "The toolbar",
    "The tray icon",           "Saving a template",
    "The setup lists dialog",  "The column menu",
    "Compacting the database", "The status change",
    "Copying a view",          "The options page",
    "The search field",        "Opening a large file",
    "The details page",        "Closing the window",
    "The version field",       "The keyboard shortcut",
    "Dragging a column",       "The date column",
    "The send-mail dialog",    "The form's subject",
    "The list header",         "Restoring a backup",
};

constexpr std::array kFailures = {
    "crashes",
    "freezes for several seconds",
    "shows the wrong text",
    "loses the last change",
    "ignores the \"Cancel\" button",
    "stays empty",
    "is cut off",
    "reports an error",
    "uses the old value",
    "flickers",
    "does not respond",
    "shows a duplicate entry",
    "writes a garbled file",
    "jumps to the first row",
};

constexpr std::array kSituations = {
    "after a refresh",
    "when the filter is on",
    "with more than 1000 rows",
    "on a second monitor",
    "when another user saves",
    "after switching views",
    "when the name has an umlaut",
    "while the mail is sent",
    "on a network share",
    "after the database was compacted",
    "when the text is very long",
    "in the simple workflow",
    "at the first start",
    "when the date is empty",
};

constexpr std::array kSentences = {
    "Steps to reproduce: open the database, choose the default view and press F5.",
    "It happens every time on my machine, but not on the build server.",
    "The log shows no error, the program simply stops responding.",
    "Expected: the list keeps the selected row.",
    "Actual: the first row is selected and the form shows another defect.",
    "This worked in the previous release.",
    "A colleague sees the same with a copy of the file.",
    "Workaround: close the program and open the file again.",
    "The problem started after the update of the shared folder.",
    "With a smaller database the effect is much shorter.",
    "The text field accepts the input, but the saved value is different.",
    "Please check the conversion of the old dates as well.",
    "The customer reported it twice this week.",
    "I attached a screenshot and the database file.",
    "It is only visible when the window is maximized.",
    "The same happens with the keyboard shortcut instead of the menu.",
    "The status bar shows the right count, the list does not.",
    "Maybe related to the change of the sort order last month.",
    "Severity is high because the data entered is lost.",
    "Tested with two users logged in at the same time.",
};

// One of the ten remarks is empty, so roughly one Remark in ten returns an empty text.
constexpr std::array kRemarks = {
    "",
    "confirmed",
    "cannot reproduce",
    "fixed in the current build",
    "duplicate of an older entry",
    "tested on two machines",
    "needs more information from the reporter",
    "works as designed",
    "released with the service pack",
    "reopened after customer feedback",
};

// Joins with exactly one space; text is taken by value and returned extended.
QString Append(QString text, const char* words) {
    return text + QLatin1Char(' ') + QString::fromUtf8(words);
}

} // namespace

quint64 TextMaker::Next() {
    // splitmix64: small, fast and the same everywhere.
    quint64 z = (state_ += 0x9e3779b97f4a7c15ULL);
    // state_ has already moved by a fixed step; these steps only scramble the copy z, so the n-th
    // result depends only on the seed and n.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int TextMaker::Below(int count) {
    // A count of 0 or 1 returns 0 without a draw and leaves the state unchanged; count 14 gives 0
    // ... 13.
    return count <= 1 ? 0 : int(Next() % quint64(count));
}

int TextMaker::Between(int low, int high) {
    // Between(1, 3) is 1 + Below(3), so 1, 2 or 3; when high is below low the count is at most 0
    // and the result is low.
    return low + Below(high - low + 1);
}

QString TextMaker::Subject() {
    // One draw per statement: the order of a call's arguments is not fixed.
    QString subject = QString::fromUtf8(Pick(Words(kThings)));
    subject = Append(subject, Pick(Words(kFailures)));
    subject = Append(subject, Pick(Words(kSituations)));
    // A subject shorter than 50 characters gets a second situation, which may be the same as the
    // first.
    if (subject.size() < 50)
        subject = Append(subject, Pick(Words(kSituations)));
    return subject;
}

QString TextMaker::Prose(int targetLength) {
    QString text;
    // Chosen once per text: 0 keeps every sentence on one line, otherwise a line breaks after
    // every linesEvery sentences.
    const int linesEvery = Chance(40) ? Between(1, 3) : 0; // most reports are one paragraph
    int sentences = 0;
    // Stops as soon as the length reaches the target, so the text overshoots by up to one
    // sentence; a target of 0 or less gives an empty text.
    while (text.size() < targetLength) {
        // sentences counts those already written: with linesEvery 2, CR LF goes before the third
        // and fifth sentence and a space elsewhere; with linesEvery 1 every separator is CR LF.
        if (!text.isEmpty())
            text += linesEvery > 0 && sentences % linesEvery == 0 ? QStringLiteral("\r\n")
                                                                  : QStringLiteral(" ");
        text += QString::fromUtf8(Pick(Words(kSentences)));
        ++sentences;
    }
    return text;
}

QString TextMaker::Remark() {
    return QString::fromUtf8(Pick(Words(kRemarks)));
}

} // namespace quil::bench
