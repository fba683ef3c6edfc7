#pragma once

#include "ListTextArena.h"
#include "defects/DefectRecord.h"
#include "defects/ListFields.h"

#include <QByteArrayView>
#include <string>
#include <vector>

namespace quil {

// A defect as the list keeps it: the values of fixed size in place, the texts in bytes shared
// with the other rows.
struct ListRow {
    double dates[4] = {}; // opened, modified, closed, lastread
    qint32 id = 0;
    qint32 numbers[8] = {};     // status, to, from, priority, severity, component, builds
    ListTextArena::Place texts; // where its texts start (in a batch: the chunk is unused)
};

// Rows of the list read together, and their texts in one block of UTF-8 bytes: per row the
// subject, description, details and the two versions, each as its length and its bytes. The
// long texts are cut to what the list shows and a field the list does not read stays empty,
// so a row costs its fixed values and the bytes it shows, and no heap block of its own.
class ListRowBatch {
public:
    explicit ListRowBatch(const ListFields& fields) : fields_(fields) {}

    // Adds the current row of a query that selects the batch's fields (ListFields::Select).
    void Read(const db::Query& query);
    // Adds the record's row, with the texts of the batch's fields only.
    void Add(const DefectRecord& record);
    // Empties the batch for the next rows; its memory stays for them.
    void Clear() {
        rows_.clear();
        texts_.clear();
    }

    const ListFields& Fields() const { return fields_; }
    const std::vector<ListRow>& Rows() const { return rows_; }
    QByteArrayView Texts() const { return {texts_.data(), qsizetype(texts_.size())}; }

    // A record with the row's fixed values and, of its texts (those starting at `texts`), the
    // one of the field named; the other texts stay empty.
    static DefectRecord RecordOf(const ListRow& row, const char* texts, DefectField text);

private:
    ListRow& Begin(qint32 id);
    void AppendText(QByteArrayView utf8);

    ListFields fields_;
    std::vector<ListRow> rows_;
    std::string texts_;
};

} // namespace quil
