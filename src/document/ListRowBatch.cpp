#include "ListRowBatch.h"

#include "filters_views/DefectColumnTable.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace quil {
namespace {

// The fields a row keeps, slot by slot; Members below names the same fields in the same order.
constexpr DefectField kNumberFields[] = {DefectField::StatusID,   DefectField::ToID,
                                         DefectField::FromID,     DefectField::PriorityID,
                                         DefectField::SeverityID, DefectField::ComponentID,
                                         DefectField::FoundBuild, DefectField::FixedBuild};
constexpr DefectField kDateFields[] = {DefectField::Opened, DefectField::Modified,
                                       DefectField::Closed, DefectField::lastread};
constexpr DefectField kTextFields[] = {DefectField::Subject, DefectField::Description,
                                       DefectField::Comments, DefectField::foundversion,
                                       DefectField::fixedversion};
constexpr std::size_t kTextCount = std::size(kTextFields);

// A long text is kept only as far as the list shows it.
constexpr bool IsLongText(DefectField field) {
    return field == DefectField::Description || field == DefectField::Comments;
}

// The record's members behind the slots (const or not, as the record is).
template <typename Record> auto Members(Record& r) {
    struct {
        std::array<decltype(&r.StatusID), std::size(kNumberFields)> numbers;
        std::array<decltype(&r.Opened), std::size(kDateFields)> dates;
        std::array<decltype(&r.Subject), kTextCount> texts;
    } members{{&r.StatusID, &r.ToID, &r.FromID, &r.PriorityID, &r.SeverityID, &r.ComponentID,
               &r.FoundBuild, &r.FixedBuild},
              {&r.Opened, &r.Modified, &r.Closed, &r.lastread},
              {&r.Subject, &r.Description, &r.Comments, &r.foundversion, &r.fixedversion}};
    return members;
}

// The first `limit` characters of a UTF-8 text, counted as QString counts them (a character
// outside the basic plane counts two); never cuts a character in half.
QByteArrayView LeftCharacters(QByteArrayView utf8, qsizetype limit) {
    if (utf8.size() <= limit) // every character takes at least one byte
        return utf8;
    qsizetype bytes = 0;
    qsizetype units = 0;
    while (bytes < utf8.size()) {
        const auto lead = uchar(utf8[bytes]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        if (units > limit)
            break;
        bytes += length;
    }
    return utf8.first(std::min(bytes, utf8.size()));
}

QByteArrayView Shown(DefectField field, QByteArrayView utf8) {
    return IsLongText(field) ? LeftCharacters(utf8, kListTextLimit) : utf8;
}

// A text's length is written in 7-bit groups, the low ones first, each but the last with its
// high bit set: one byte for a version or a short subject.
const char* ReadLength(const char* at, qsizetype& length) {
    length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = uchar(*at++);
        length |= qsizetype(byte & 0x7F) << shift;
        if (byte < 0x80)
            return at;
    }
}

} // namespace

ListRow& ListRowBatch::Begin(qint32 id) {
    ListRow& row = rows_.emplace_back();
    row.id = id;
    row.texts.offset = quint32(texts_.size());
    return row;
}

void ListRowBatch::AppendText(QByteArrayView utf8) {
    auto length = quint64(utf8.size());
    while (length >= 0x80) {
        texts_ += char((length & 0x7F) | 0x80);
        length >>= 7;
    }
    texts_ += char(length);
    texts_.append(utf8.data(), std::size_t(utf8.size()));
}

void ListRowBatch::Read(const db::Query& query) {
    const auto column = [this](DefectField field) { return fields_.IndexOf(field); };
    ListRow& row = Begin(qint32(query.Integer(column(DefectField::Defect_ID))));
    for (std::size_t i = 0; i < std::size(kNumberFields); ++i)
        if (const int at = column(kNumberFields[i]); at >= 0)
            row.numbers[i] = qint32(query.Integer(at));
    for (std::size_t i = 0; i < std::size(kDateFields); ++i)
        if (const int at = column(kDateFields[i]); at >= 0)
            row.dates[i] = query.Real(at);
    for (DefectField field : kTextFields) {
        const int at = column(field);
        AppendText(at < 0 ? QByteArrayView() : Shown(field, query.Utf8(at)));
    }
}

void ListRowBatch::Add(const DefectRecord& record) {
    const auto members = Members(record);
    ListRow& row = Begin(record.Defect_ID);
    for (std::size_t i = 0; i < members.numbers.size(); ++i)
        row.numbers[i] = *members.numbers[i];
    for (std::size_t i = 0; i < members.dates.size(); ++i)
        row.dates[i] = *members.dates[i];
    for (std::size_t i = 0; i < kTextCount; ++i) {
        const DefectField field = kTextFields[i];
        AppendText(fields_.Selects(field) ? Shown(field, members.texts[i]->toUtf8())
                                          : QByteArrayView());
    }
}

DefectRecord ListRowBatch::RecordOf(const ListRow& row, const char* texts, DefectField text) {
    DefectRecord record;
    const auto members = Members(record);
    record.Defect_ID = row.id;
    for (std::size_t i = 0; i < members.numbers.size(); ++i)
        *members.numbers[i] = row.numbers[i];
    for (std::size_t i = 0; i < members.dates.size(); ++i)
        *members.dates[i] = row.dates[i];
    const auto slot = std::find(std::begin(kTextFields), std::end(kTextFields), text);
    const char* at = texts;
    for (auto field = std::begin(kTextFields); field != std::end(kTextFields); ++field) {
        qsizetype length = 0;
        at = ReadLength(at, length);
        if (field == slot) {
            *members.texts[std::size_t(field - std::begin(kTextFields))] =
                QString::fromUtf8(at, length);
            break;
        }
        at += length;
    }
    return record;
}

} // namespace quil
