#pragma once

#include "DefectRecord.h"

#include <QString>
#include <array>
#include <vector>

namespace quil {

// The fields the list query selects: the defect id and its read mark, which the list itself
// needs, and the fields of the columns the list shows. A description, details or history that
// no shown column needs is not read at all; the filter, the quick search and the sort still
// reach every field, since they stand in the WHERE and ORDER BY parts.
class ListFields {
public:
    // The fields of every column.
    ListFields();
    explicit ListFields(const std::vector<int>& shownColumns);

    // The field column 0..17 shows.
    static DefectField OfColumn(int columnId);

    // Where the field stands in the select list; -1 when it is not selected.
    int IndexOf(DefectField field) const { return index_[std::size_t(field)]; }
    bool Selects(DefectField field) const { return IndexOf(field) >= 0; }
    // Whether the fields of all these columns are selected.
    bool Cover(const std::vector<int>& columns) const;
    // The fields both select.
    ListFields Both(const ListFields& other) const;

    // " \tSELECT \t\tDefect_ID, ... \t\tFROM " and the defects' source with a blank: the list
    // query's head, to which the WHERE and ORDER BY parts are appended. It starts with the
    // defect id whatever else it selects (SelectHead).
    QString Select() const;
    static QString SelectHead();

    bool operator==(const ListFields&) const = default;

private:
    explicit ListFields(const std::array<bool, kDefectFieldCount>& selected);

    std::array<qint8, kDefectFieldCount> index_{};
};

} // namespace quil
