#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

namespace quil::bench {

// Invents the texts of a defect database from a fixed seed: the same seed gives the same
// sequence of numbers and texts on every machine (no standard distribution is used, since
// their results differ between libraries).
class TextMaker {
public:
    explicit TextMaker(quint64 seed) : state_(seed) {}

    quint64 Next();
    // 0 ... count-1.
    int Below(int count);
    // low ... high, both included.
    int Between(int low, int high);
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T> const T& Pick(std::span<const T> items) {
        return items[std::size_t(Below(int(items.size())))];
    }

    // A one-line summary of a defect, about 60 characters.
    QString Subject();
    // Report prose of roughly that many characters; lines break with CR LF, as a form's
    // multi-line field stores them.
    QString Prose(int targetLength);
    // A short remark, as typed into a status change.
    QString Remark();

private:
    quint64 state_;
};

} // namespace quil::bench
