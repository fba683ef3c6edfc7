#include "DefectListModel.h"

#include "defects/DefectColumns.h"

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
constexpr int kTextCount = int(std::size(kTextFields));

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

// The texts one after the other, each ended by a zero.
template <typename Text> std::string TextBlock(const std::array<Text, kTextCount>& texts) {
    std::size_t size = 0;
    for (const Text& text : texts)
        size += std::size_t(text.size()) + 1;
    std::string block;
    block.reserve(size);
    for (const Text& text : texts) {
        block.append(text.data(), std::size_t(text.size()));
        block += '\0';
    }
    return block;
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

} // namespace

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
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Text(index.row(), index.column());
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
    if (rows_.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(rows_.size()) - 1);
    rows_.clear();
    rowOfId_.clear();
    endRemoveRows();
}

DefectListModel::Row DefectListModel::MakeRow(const DefectRecord& record) {
    const auto members = Members(record);
    Row row;
    row.id = record.Defect_ID;
    for (std::size_t i = 0; i < members.numbers.size(); ++i)
        row.numbers[i] = *members.numbers[i];
    for (std::size_t i = 0; i < members.dates.size(); ++i)
        row.dates[i] = *members.dates[i];
    std::array<QByteArray, kTextCount> texts;
    for (int i = 0; i < kTextCount; ++i) {
        const QString& text = *members.texts[i];
        texts[i] = (IsLongText(kTextFields[i]) ? text.left(kListTextLimit) : text).toUtf8();
    }
    row.texts = TextBlock(texts);
    return row;
}

DefectRecord DefectListModel::RecordOf(const Row& row) const {
    DefectRecord record;
    const auto members = Members(record);
    record.Defect_ID = row.id;
    for (std::size_t i = 0; i < members.numbers.size(); ++i)
        *members.numbers[i] = row.numbers[i];
    for (std::size_t i = 0; i < members.dates.size(); ++i)
        *members.dates[i] = row.dates[i];
    std::size_t start = 0;
    for (QString* text : members.texts) {
        const std::size_t end = row.texts.find('\0', start);
        *text = QString::fromUtf8(row.texts.data() + start, qsizetype(end - start));
        start = end + 1;
    }
    return record;
}

DefectListModel::Row DefectListModel::ReadRow(const db::Query& query) {
    Row row;
    row.id = qint32(query.Integer(int(DefectField::Defect_ID)));
    for (std::size_t i = 0; i < std::size(kNumberFields); ++i)
        row.numbers[i] = qint32(query.Integer(int(kNumberFields[i])));
    for (std::size_t i = 0; i < std::size(kDateFields); ++i)
        row.dates[i] = query.Real(int(kDateFields[i]));
    std::array<QByteArrayView, kTextCount> texts;
    for (int i = 0; i < kTextCount; ++i) {
        const QByteArrayView text = query.Utf8(int(kTextFields[i]));
        texts[i] = IsLongText(kTextFields[i]) ? LeftCharacters(text, kListTextLimit) : text;
    }
    row.texts = TextBlock(texts);
    return row;
}

int DefectListModel::AddRow(const DefectRecord& record, int index) {
    const int at = index < 0 || index > int(rows_.size()) ? int(rows_.size()) : index;
    beginInsertRows(QModelIndex(), at, at);
    rows_.insert(rows_.begin() + at, MakeRow(record));
    ReindexFrom(at);
    endInsertRows();
    return at;
}

void DefectListModel::AppendRows(const std::vector<DefectRecord>& records) {
    std::vector<Row> rows;
    rows.reserve(records.size());
    for (const DefectRecord& record : records)
        rows.push_back(MakeRow(record));
    AppendRows(std::move(rows));
}

void DefectListModel::AppendRows(std::vector<Row>&& rows) {
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    ReindexFrom(first);
    endInsertRows();
}

int DefectListModel::UpdateRow(const DefectRecord& record) {
    const int row = RowOf(record.Defect_ID);
    if (row < 0)
        return AddRow(record);
    rows_[row] = MakeRow(record);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    return row;
}

void DefectListModel::RemoveRow(int row) {
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rowOfId_.erase(rows_[row].id);
    rows_.erase(rows_.begin() + row);
    ReindexFrom(row);
    endRemoveRows();
}

void DefectListModel::ReindexFrom(int row) {
    for (int i = row; i < int(rows_.size()); ++i)
        rowOfId_[rows_[i].id] = i;
}

qint32 DefectListModel::DefectIdAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[row].id : -1;
}

int DefectListModel::RowOf(qint32 defectId) const {
    const auto found = rowOfId_.find(defectId);
    return found == rowOfId_.end() ? -1 : found->second;
}

QString DefectListModel::Text(int row, int columnId) const {
    return ColumnText(RecordOf(rows_.at(row)), columnId, kListTextLimit, lists_);
}

void DefectListModel::LookupsChanged() {
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumnCount - 1));
}

} // namespace quil
