/*
 * Decides which defect fields the list query reads and at which position each one stands in its
 * select list. Every public constructor reduces the shown columns to a per-field mask and hands it
 * to the private constructor. That constructor numbers the selected fields with the id first, then
 * in field order. IndexOf tells a reader which result column holds a field, and Select writes the
 * column names in exactly that numbering.
 */
#include "ListFields.h"

#include "filters_views/DefectColumnTable.h"

#include <QStringList>
#include <algorithm>

namespace quil {
namespace {

// The field each column shows, by column id.
constexpr DefectField kColumnFields[kColumnCount] = {
    DefectField::Defect_ID,  DefectField::StatusID,     DefectField::Subject,
    DefectField::ToID,       DefectField::FromID,       DefectField::PriorityID,
    DefectField::SeverityID, DefectField::ComponentID,  DefectField::FoundBuild,
    DefectField::FixedBuild, DefectField::Description,  DefectField::Opened,
    DefectField::Modified,   DefectField::Closed,       DefectField::Comments,
    DefectField::lastread,   DefectField::foundversion, DefectField::fixedversion,
};

// Column ids outside 0..kColumnCount-1 are ignored instead of indexing past the table. The id and
// the read mark are selected whatever is shown.
std::array<bool, kDefectFieldCount> Needed(const std::vector<int>& columns) {
    std::array<bool, kDefectFieldCount> selected{};
    selected[std::size_t(DefectField::Defect_ID)] = true;
    selected[std::size_t(DefectField::lastread)] = true;
    for (int column : columns)
        if (column >= 0 && column < kColumnCount)
            selected[std::size_t(kColumnFields[column])] = true;
    return selected;
}

std::vector<int> AllColumns() {
    std::vector<int> columns(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column)
        columns[std::size_t(column)] = column;
    return columns;
}

} // namespace

ListFields::ListFields() : ListFields(AllColumns()) {}

ListFields::ListFields(const std::vector<int>& shownColumns) : ListFields(Needed(shownColumns)) {}

ListFields::ListFields(const std::array<bool, kDefectFieldCount>& selected) {
    // -1 marks a field that is not selected; IndexOf and Selects rely on it.
    index_.fill(-1);
    // The id first, so that every list query starts alike; the rest in field order.
    qint8 next = 0;
    index_[std::size_t(DefectField::Defect_ID)] = next++;
    // The id already has slot 0, so the check keeps it from getting a second one. If the id and
    // two other fields are selected, the id gets 0 and the others get 1 and 2, in field order.
    for (std::size_t field = 0; field < selected.size(); ++field)
        if (selected[field] && index_[field] < 0)
            index_[field] = next++;
}

// The column id is not range-checked here; the caller must keep it within 0..kColumnCount-1.
DefectField ListFields::OfColumn(int columnId) {
    return kColumnFields[columnId];
}

bool ListFields::Cover(const std::vector<int>& columns) const {
    return std::all_of(columns.begin(), columns.end(), [this](int column) {
        // Out-of-range ids count as covered, in line with Needed, which ignores them.
        return column < 0 || column >= kColumnCount || Selects(kColumnFields[column]);
    });
}

ListFields ListFields::Both(const ListFields& other) const {
    std::array<bool, kDefectFieldCount> selected{};
    for (std::size_t field = 0; field < selected.size(); ++field)
        selected[field] = index_[field] >= 0 && other.index_[field] >= 0;
    return ListFields(selected);
}

QString ListFields::SelectHead() {
    return QStringLiteral(" \tSELECT \t\tDefect_ID");
}

QString ListFields::Select() const {
    const QStringList names = DefectColumnNames();
    // The indices run densely from 0, so this count gives exactly one slot per selected field, and
    // the loop below fills each slot.
    QStringList selected(
        int(std::count_if(index_.begin(), index_.end(), [](qint8 index) { return index >= 0; })));
    for (std::size_t field = 0; field < index_.size(); ++field)
        if (index_[field] >= 0)
            selected[index_[field]] = names[int(field)];
    return QStringLiteral(" \tSELECT \t\t") + selected.join(QStringLiteral(", \t\t")) +
           QStringLiteral(" \t\tFROM ") + DefectListSource() + QLatin1Char(' ');
}

} // namespace quil
