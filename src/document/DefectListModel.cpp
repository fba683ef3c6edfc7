#include "DefectListModel.h"

#include "DefectColumns.h"

#include <algorithm>
#include <iterator>

namespace quil {
namespace {

enum Number { kStatus, kTo, kFrom, kPriority, kSeverity, kComponent, kFoundBuild, kFixedBuild };
enum Date { kOpened, kModified, kClosed, kLastRead };
constexpr int kTextCount = 5; // subject, description, details, found and fixed version

void AppendText(std::string& block, const QString& text) {
    block += text.toStdString();
    block += '\0';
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
    beginResetModel();
    rows_.clear();
    rowOfId_.clear();
    endResetModel();
}

DefectListModel::Row DefectListModel::MakeRow(const DefectRecord& record) {
    Row row;
    row.id = record.Defect_ID;
    row.numbers[kStatus] = record.StatusID;
    row.numbers[kTo] = record.ToID;
    row.numbers[kFrom] = record.FromID;
    row.numbers[kPriority] = record.PriorityID;
    row.numbers[kSeverity] = record.SeverityID;
    row.numbers[kComponent] = record.ComponentID;
    row.numbers[kFoundBuild] = record.FoundBuild;
    row.numbers[kFixedBuild] = record.FixedBuild;
    row.dates[kOpened] = record.Opened;
    row.dates[kModified] = record.Modified;
    row.dates[kClosed] = record.Closed;
    row.dates[kLastRead] = record.lastread;
    AppendText(row.texts, record.Subject);
    AppendText(row.texts, record.Description.left(kListTextLimit));
    AppendText(row.texts, record.Comments.left(kListTextLimit));
    AppendText(row.texts, record.foundversion);
    AppendText(row.texts, record.fixedversion);
    row.texts.shrink_to_fit();
    return row;
}

DefectRecord DefectListModel::RecordOf(const Row& row) const {
    DefectRecord record;
    record.Defect_ID = row.id;
    record.StatusID = row.numbers[kStatus];
    record.ToID = row.numbers[kTo];
    record.FromID = row.numbers[kFrom];
    record.PriorityID = row.numbers[kPriority];
    record.SeverityID = row.numbers[kSeverity];
    record.ComponentID = row.numbers[kComponent];
    record.FoundBuild = row.numbers[kFoundBuild];
    record.FixedBuild = row.numbers[kFixedBuild];
    record.Opened = row.dates[kOpened];
    record.Modified = row.dates[kModified];
    record.Closed = row.dates[kClosed];
    record.lastread = row.dates[kLastRead];
    QString* texts[kTextCount] = {&record.Subject, &record.Description, &record.Comments,
                                  &record.foundversion, &record.fixedversion};
    std::size_t start = 0;
    for (QString* text : texts) {
        const std::size_t end = row.texts.find('\0', start);
        *text = QString::fromUtf8(row.texts.data() + start, qsizetype(end - start));
        start = end + 1;
    }
    return record;
}

DefectListModel::Row DefectListModel::ReadRow(const db::Query& query) {
    const auto column = [](DefectField field) { return static_cast<int>(field); };
    const auto number = [&](DefectField field) { return qint32(query.Integer(column(field))); };
    const auto date = [&](DefectField field) { return query.Real(column(field)); };
    Row row;
    row.id = number(DefectField::Defect_ID);
    row.numbers[kStatus] = number(DefectField::StatusID);
    row.numbers[kTo] = number(DefectField::ToID);
    row.numbers[kFrom] = number(DefectField::FromID);
    row.numbers[kPriority] = number(DefectField::PriorityID);
    row.numbers[kSeverity] = number(DefectField::SeverityID);
    row.numbers[kComponent] = number(DefectField::ComponentID);
    row.numbers[kFoundBuild] = number(DefectField::FoundBuild);
    row.numbers[kFixedBuild] = number(DefectField::FixedBuild);
    row.dates[kOpened] = date(DefectField::Opened);
    row.dates[kModified] = date(DefectField::Modified);
    row.dates[kClosed] = date(DefectField::Closed);
    row.dates[kLastRead] = date(DefectField::lastread);
    const QByteArrayView texts[kTextCount] = {
        query.Utf8(column(DefectField::Subject)),
        LeftCharacters(query.Utf8(column(DefectField::Description)), kListTextLimit),
        LeftCharacters(query.Utf8(column(DefectField::Comments)), kListTextLimit),
        query.Utf8(column(DefectField::foundversion)),
        query.Utf8(column(DefectField::fixedversion))};
    qsizetype size = 0;
    for (QByteArrayView text : texts)
        size += text.size() + 1;
    row.texts.reserve(std::size_t(size));
    for (QByteArrayView text : texts) {
        row.texts.append(text.data(), std::size_t(text.size()));
        row.texts += '\0';
    }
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
