#pragma once

#include "HugePageAllocator.h"
#include "ListRowBatch.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"

#include <QAbstractTableModel>
#include <vector>

namespace quil {

// The rows of the defect list. Each row keeps the defect's values once, in compact form (the
// numbers into the lookup lists, only the texts of the columns shown, as UTF-8 in chunks shared
// by all rows, the long ones cut to what the list shows), and the 18 column texts are produced
// when a view asks for them. Rows are found by defect id.
class DefectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DefectListModel(const LookupLists& lists, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    void Clear();
    // Inserts a row for the record at the index (at the end for -1); returns its index.
    int AddRow(const DefectRecord& record, int index = -1);
    // Appends rows in one notification, as the list refresh does in batches. Rows appended to
    // an empty list hold the texts of the batch's fields from now on.
    void AppendRows(const std::vector<DefectRecord>& records);
    void AppendRows(const ListRowBatch& batch);
    // Rewrites the row of the record's defect, or appends one when there is none.
    int UpdateRow(const DefectRecord& record);
    void RemoveRow(int row);

    // The defect id a row carries; -1 outside the list.
    qint32 DefectIdAt(int row) const;
    // The row of a defect, or -1.
    int RowOf(qint32 defectId) const;
    // The column's text in the row, as shown. The rows must hold the column (Holds).
    QString Text(int row, int columnId) const;
    // Whether the rows hold what these columns show; an empty list holds any column. A column
    // shown that the rows do not hold would show blanks: the rows are read anew first.
    bool Holds(const std::vector<int>& columns) const;
    // The bytes the rows take.
    std::size_t ByteSize() const;

    // The lists were read again: every text may have changed.
    void LookupsChanged();

private:
    // The record's row, its texts stored.
    ListRow StoreRow(const DefectRecord& record);
    bool HoldsColumn(int columnId) const;

    const LookupLists& lists_;
    // What the rows were read with: their texts of other fields are empty.
    ListFields held_;
    std::vector<ListRow, HugePageAllocator<ListRow>> rows_;
    // The rows' texts. A saved row's old texts stay until the list is cleared.
    ListTextArena texts_;
    std::vector<QString> captions_;
};

} // namespace quil
