#pragma once

#include <QIdentityProxyModel>

namespace quil {

// What the list view shows: the rows as the model holds them, through Qt's item interface only,
// so that the view cannot reach the model's own changes. Column captions pass straight to the
// model: Qt's proxy finds a column through its first row, and the view names its columns
// before any row is read.
class ListViewModel : public QIdentityProxyModel {
public:
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override {
        return sourceModel() && sourceModel()->setHeaderData(section, orientation, value, role);
    }
};

} // namespace quil
