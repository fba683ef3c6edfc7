#pragma once

#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"

#include <QAbstractTableModel>
#include <string>
#include <unordered_map>
#include <vector>

namespace quil {

// The rows of the defect list. Each row keeps the defect's values once, in compact form (the
// long texts already cut to what the list shows, all texts as one UTF-8 block), and the 18
// column texts are produced when a view asks for them. Rows are found by defect id.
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

    // A defect as the list keeps it.
    struct Row {
        qint32 id = 0;
        qint32 numbers[8] = {}; // status, to, from, priority, severity, component, builds
        double dates[4] = {};   // opened, modified, closed, lastread
        std::string texts;      // subject, description, details, versions, each ended by \0
    };
    // The current row of a query over the record select (its columns in field order), read
    // straight into the list's form: the texts are copied as the engine holds them, the long
    // ones only as far as the list shows them, and the history not at all.
    static Row ReadRow(const db::Query& query);

    void Clear();
    // Inserts a row for the record at the index (at the end for -1); returns its index.
    int AddRow(const DefectRecord& record, int index = -1);
    // Appends rows in one notification, as the list refresh does in batches.
    void AppendRows(const std::vector<DefectRecord>& records);
    void AppendRows(std::vector<Row>&& rows);
    // Rewrites the row of the record's defect, or appends one when there is none.
    int UpdateRow(const DefectRecord& record);
    void RemoveRow(int row);

    // The defect id a row carries; -1 outside the list.
    qint32 DefectIdAt(int row) const;
    // The row of a defect, or -1.
    int RowOf(qint32 defectId) const;
    // The column's text in the row, as shown.
    QString Text(int row, int columnId) const;

    // The lists were read again: every text may have changed.
    void LookupsChanged();

private:
    static Row MakeRow(const DefectRecord& record);
    DefectRecord RecordOf(const Row& row) const;
    void ReindexFrom(int row);

    const LookupLists& lists_;
    std::vector<Row> rows_;
    std::unordered_map<qint32, int> rowOfId_;
    std::vector<QString> captions_;
};

} // namespace quil
