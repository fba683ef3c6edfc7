/*
 * Serves the defect list to Qt views as a flat table whose rows keep compact values and offsets
 * into a shared text arena, rebuilding a column's text on each request by decoding the row with
 * only that column's fields. held_ tracks which fields the stored rows carry: an empty list takes
 * any, appended batches extend it, and data and Holds refuse columns the rows lack. Row changes go
 * through begin/end insert and remove calls, so views keep their column layout.
 */
#include "DefectListModel.h"

#include "base/Check.h"
#include "defects/DefectColumns.h"

#include <algorithm>

namespace quil {

DefectListModel::DefectListModel(const LookupLists& lists, QObject* parent)
    : QAbstractTableModel(parent), lists_(lists), captions_(kColumnCount) {}

int DefectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int DefectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant DefectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    // A column the rows were read without is never shown (the list is read anew first).
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && HoldsColumn(index.column()))
        return Text(index.row(), index.column());
    // Qt::UserRole yields the row's defect id rather than a text.
    if (role == Qt::UserRole)
        return rows_[index.row()].id;
    return {};
}

QVariant DefectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[section];
}

bool DefectListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 ||
        section >= kColumnCount)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void DefectListModel::Clear() {
    // Rows are removed rather than the model reset: a reset would also reset the list's
    // column widths and order, which belong to the view settings.
    const bool hadRows = !rows_.empty();
    // beginRemoveRows is called only when there are rows, since an empty list has no range 0..-1
    // to report.
    if (hadRows)
        beginRemoveRows(QModelIndex(), 0, int(rows_.size()) - 1);
    rows_.clear();
    texts_.Clear();
    if (hadRows)
        endRemoveRows();
}

ListRow DefectListModel::StoreRow(const DefectRecord& record) {
    // A first row takes every text: whatever view comes, its row shows no blanks.
    if (rows_.empty())
        held_ = ListFields();
    // The row is encoded with only the held fields, so its texts match what the other rows carry;
    // its texts are then copied into the arena and the row points at them.
    ListRowBatch one(held_);
    one.Add(record);
    ListRow row = one.Rows().front();
    row.texts = texts_.Store(one.Texts());
    return row;
}

int DefectListModel::AddRow(const DefectRecord& record, int index) {
    // Out-of-range indexes append: -1 or 7 in a 5-row list both land at 5.
    const int at = index < 0 || index > int(rows_.size()) ? int(rows_.size()) : index;
    beginInsertRows(QModelIndex(), at, at);
    rows_.insert(rows_.begin() + at, StoreRow(record));
    endInsertRows();
    return at;
}

void DefectListModel::AppendRows(const std::vector<DefectRecord>& records) {
    ListRowBatch batch(rows_.empty() ? ListFields() : held_);
    for (const DefectRecord& record : records)
        batch.Add(record);
    AppendRows(batch);
}

void DefectListModel::AppendRows(const ListRowBatch& batch) {
    // The held fields are updated even when the batch has no rows, so an empty first batch still
    // sets what later rows hold.
    held_ = rows_.empty() ? batch.Fields() : held_.Both(batch.Fields());
    const std::vector<ListRow>& rows = batch.Rows();
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row by row, so that a chunk of texts fills up to its last row.
        const auto start = qsizetype(rows[i].texts.offset);
        const qsizetype end =
            i + 1 < rows.size() ? qsizetype(rows[i + 1].texts.offset) : batch.Texts().size();
        ListRow row = rows[i];
        row.texts = texts_.Store(batch.Texts().sliced(start, end - start));
        rows_.push_back(row);
    }
    endInsertRows();
}

int DefectListModel::UpdateRow(const DefectRecord& record) {
    const int row = RowOf(record.Defect_ID);
    if (row < 0)
        return AddRow(record);
    rows_[std::size_t(row)] = StoreRow(record);
    // All columns are reported changed because any of them may show a field of the new record.
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    return row;
}

void DefectListModel::RemoveRow(int row) {
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

qint32 DefectListModel::DefectIdAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[row].id : -1;
}

int DefectListModel::RowOf(qint32 defectId) const {
    // Looked for rarely (a refresh's current defect, a save, a delete): a pass over the rows
    // costs less than an index that every row would pay for.
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [defectId](const ListRow& row) { return row.id == defectId; });
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

QString DefectListModel::Text(int row, int columnId) const {
    check::precondition(HoldsColumn(columnId), "the list was read without the column's field");
    const ListRow& stored = rows_.at(std::size_t(row));
    const char* texts = texts_.At(stored.texts);
    // Only the column's own fields are decoded; ColumnText then formats them, cut at
    // kListTextLimit.
    const DefectRecord record =
        ListRowBatch::RecordOf(stored, texts, ListFields::OfColumn(columnId));
    return ColumnText(record, columnId, kListTextLimit, lists_);
}

bool DefectListModel::HoldsColumn(int columnId) const {
    return columnId >= 0 && columnId < kColumnCount &&
           held_.Selects(ListFields::OfColumn(columnId));
}

bool DefectListModel::Holds(const std::vector<int>& columns) const {
    return rows_.empty() || held_.Cover(columns);
}

std::size_t DefectListModel::ByteSize() const {
    // Capacity, not size, is counted, so slots the vector reserved but does not use are included.
    return rows_.capacity() * sizeof(ListRow) + texts_.ByteSize();
}

void DefectListModel::LookupsChanged() {
    // The whole table is reported changed since the lookup lists feed texts of any row and column;
    // an empty list emits nothing, having no index range.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumnCount - 1));
}

} // namespace quil
