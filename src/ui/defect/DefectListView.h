#pragma once

#include "filters_views/ListHeader.h"

#include <QStringList>
#include <QTableView>
#include <vector>

class QLabel;
class QMenu;

namespace quil {

class CDefectDoc;

// The defect list above the form: a view on the document's list model that shares the
// document's selection, so the focused row is the current defect. Its header is the list
// control's column set as the view settings see it.
class CDefectListView : public QTableView, public ListHeader {
    Q_OBJECT
public:
    explicit CDefectListView(CDefectDoc& doc, QWidget* parent = nullptr);
    ~CDefectListView() override;
    CDefectListView(const CDefectListView&) = delete;
    CDefectListView& operator=(const CDefectListView&) = delete;

    // Registers the view with the document (the combo boxes fill) and loads the list.
    void InitialUpdate();
    // The menu of the list (Delete, Filter..., Columns); the frame provides the actions.
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
    // The menu a right click on the header opens (the columns).
    void SetHeaderMenu(QMenu* menu) { headerMenu_ = menu; }

    // ListHeader
    int ColumnCount() const override { return defined_; }
    int Width(int column) const override;
    int ContentWidth(int column) const override;
    std::vector<int> Order() const override;
    void DefineColumn(int column, const QString& caption, int width) override;
    void TruncateColumns(int count) override;
    void SetOrder(const std::vector<int>& order) override;
    void SetSortIndicator(int column, bool descending) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowRow(int row);

    CDefectDoc& doc_;
    QLabel* noMatch_;
    QMenu* contextMenu_ = nullptr;
    QMenu* headerMenu_ = nullptr;
    int defined_ = 0;
    bool attached_ = false;
    // The sort the document last marked.
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};

} // namespace quil
