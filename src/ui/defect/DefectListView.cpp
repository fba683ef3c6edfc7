#include "DefectListView.h"

#include "document/DefectDoc.h"
#include "ui/common/QuilApplication.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>

namespace quil {

CDefectListView::CDefectListView(CDefectDoc& doc, QWidget* parent)
    : QTableView(parent), doc_(doc), noMatch_(new QLabel(viewport())) {
    setObjectName(QStringLiteral("defectList"));
    // Where a search found nothing, the empty list says so rather than look broken.
    noMatch_->setObjectName(QStringLiteral("noMatch"));
    noMatch_->setTextFormat(Qt::PlainText);
    noMatch_->setAlignment(Qt::AlignCenter);
    noMatch_->setWordWrap(true);
    noMatch_->hide();
    connect(&doc_.List(), &ListController::counted, this, [this] {
        noMatch_->setText(doc_.List().NoMatchText());
        noMatch_->setGeometry(viewport()->rect());
        noMatch_->setVisible(!noMatch_->text().isEmpty());
    });
    setModel(&doc.List().ViewModel());
    setSelectionModel(&doc.List().Selection());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    // The selection stays visible while the focus is in the form.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One fixed row height keeps a list of 100,000 defects cheap to lay out.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(8);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& where) {
        if (headerMenu_)
            headerMenu_->popup(horizontalHeader()->mapToGlobal(where));
    });
    for (int column = 0; column < model()->columnCount(); ++column)
        header->hideSection(column);

    // The mark shows the document's sort. The header flips it by its own rule on a click,
    // so it is put back after the click, also when the list was not sorted anew.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        QuilApplication::RunCommand([this, column] { doc_.List().SortByHeader(column); });
        SetSortIndicator(sortColumn_, sortDescending_);
    });
    connect(&doc_.List(), &ListController::scrollToRow, this, &CDefectListView::ShowRow);
    // Only a refresh returns to the left edge; moving to another defect keeps the place.
    connect(&doc_.List(), &ListController::listReloading, this,
            [this] { horizontalScrollBar()->setValue(horizontalScrollBar()->minimum()); });
    // Long lists show their first rows while the rest load. Only a repaint: handling other
    // events here would let a command or a countdown run in the middle of the refresh.
    connect(&doc_.List(), &ListController::listProgress, this, [this] { viewport()->repaint(); });
}

CDefectListView::~CDefectListView() {
    if (attached_)
        doc_.List().DetachView();
}

void CDefectListView::InitialUpdate() {
    attached_ = true;
    doc_.List().AttachView(this);
    doc_.List().Refresh();
}

void CDefectListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    noMatch_->setGeometry(viewport()->rect());
}

void CDefectListView::ShowRow(int row) {
    if (row < 0 || row >= model()->rowCount())
        return;
    // Scrolled into view only up or down: the columns the user scrolled to stay in sight.
    const int across = horizontalScrollBar()->value();
    scrollTo(model()->index(row, 0));
    horizontalScrollBar()->setValue(across);
}

int CDefectListView::Width(int column) const {
    const QHeaderView* header = horizontalHeader();
    return header->isSectionHidden(column) ? 0 : header->sectionSize(column);
}

int CDefectListView::ContentWidth(int column) const {
    return std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
}

std::vector<int> CDefectListView::Order() const {
    std::vector<int> order;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < defined_)
            order.push_back(logical);
    }
    return order;
}

void CDefectListView::DefineColumn(int column, const QString& caption, int width) {
    if (column < 0 || column >= model()->columnCount() || column > defined_)
        return;
    if (column == defined_)
        ++defined_;
    model()->setHeaderData(column, Qt::Horizontal, caption);
    QHeaderView* header = horizontalHeader();
    if (width <= 0) {
        header->hideSection(column);
        return;
    }
    header->showSection(column);
    header->resizeSection(column, width);
}

void CDefectListView::TruncateColumns(int count) {
    QHeaderView* header = horizontalHeader();
    for (int column = count; column < defined_; ++column)
        header->hideSection(column);
    defined_ = std::min(defined_, std::max(count, 0));
}

void CDefectListView::SetOrder(const std::vector<int>& order) {
    QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < int(order.size()); ++visual) {
        const int from = header->visualIndex(order[std::size_t(visual)]);
        if (from >= 0 && from != visual)
            header->moveSection(from, visual);
    }
}

void CDefectListView::SetSortIndicator(int column, bool descending) {
    sortColumn_ = column;
    sortDescending_ = descending;
    horizontalHeader()->setSortIndicator(column,
                                         descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CDefectListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Another defect (F8, Shift+F8, insert, delete) keeps the columns the user scrolled to in
    // sight; the view would scroll to the row's first column.
    const int across = horizontalScrollBar()->value();
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        horizontalScrollBar()->setValue(across);
}

void CDefectListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenu_)
        return;
    // From the keyboard the menu opens at the list's upper-left corner.
    const QPoint where = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0))
                                                                        : event->globalPos();
    contextMenu_->popup(where);
}

} // namespace quil
