/*
 * Shows the template subjects in a two-column list, with a shortcut digit beside each of the first
 * ten rows, and records which row is current so the caller can read it through Chosen after exec.
 * Key presses on the list pass through eventFilter. A digit selects its row and accepts, and Space
 * accepts the current row. Activating an item accepts through itemActivated.
 */
#include "TemplateSelectionDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quil {

CTemplateSelectionDialog::CTemplateSelectionDialog(const QStringList& subjects, int initialRow,
                                                   QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("templateSelection"));
    setWindowTitle(QStringLiteral("Select a template"));
    list_->setObjectName(QStringLiteral("templates"));
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->resizeSection(0, 40);
    list_->header()->resizeSection(1, 400);
    for (int row = 0; row < subjects.size(); ++row) {
        // Rows 0 to 8 get the digits 1 to 9, and row 9 gets (9 + 1) % 10 = 0; rows from 10 on have
        // no digit.
        const QString shortcut = row < 10 ? QString::number((row + 1) % 10) : QString();
        list_->addTopLevelItem(new QTreeWidgetItem({shortcut, subjects[row]}));
    }
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            chosen_ = list_->indexOfTopLevelItem(item);
    });
    connect(list_, &QTreeWidget::itemActivated, this, [this] { accept(); });
    // An initialRow outside the list selects nothing, and chosen_ keeps its default of 0.
    if (initialRow >= 0 && initialRow < subjects.size())
        list_->setCurrentItem(list_->topLevelItem(initialRow));
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(460, 240);
}

bool CTemplateSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // Key_1 to Key_9 map to rows 0 to 8 and Key_0 maps to row 9, matching the digits
            // shown.
            const int row = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
            if (row < list_->topLevelItemCount()) {
                list_->setCurrentItem(list_->topLevelItem(row));
                accept();
            }
            // A digit is consumed even when no row carries it, so it never reaches the list.
            return true;
        }
        if (key == Qt::Key_Space) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CTemplateSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The hotkey may open it while another program is in front.
    raise();
    activateWindow();
}

} // namespace quil
