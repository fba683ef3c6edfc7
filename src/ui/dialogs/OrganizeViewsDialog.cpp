/*
 * Shows the organizer's views as a two-column list beside a field group for the selected one, and
 * sends every user action to the organizer instead of changing the widgets itself. Each button,
 * and each change of the current row, runs one organizer call through Run, which then redraws the
 * list with SyncRows and the fields with SyncFields from the organizer's state, so the widgets
 * only mirror it. Row changes arrive queued, and syncing_ keeps the dialog's own filling of the
 * check box from reaching the organizer as input. Exit saves the selected row first and closes
 * only when that save completed.
 */
#include "OrganizeViewsDialog.h"

#include "base/FailureGuards.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "organizers/ViewOrganizer.h"
#include "ui/common/DialogParts.h"
#include "ui/dialogs/HelpKey.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quil {
namespace {

// Fixed width of the Private column; FitColumns sets it again on every resize and every resync of
// the rows.
constexpr int kPrivateWidth = 30;
// FitColumns clamps the difference at 0, so a list narrower than this margin gives the name column
// width 0 rather than a negative width.
constexpr int kNameMargin = 35; // the name column leaves this much of the list's width
// Shown in the Private column for a private view; a public view leaves the cell empty.
const QString kPrivateMark = QStringLiteral("*");

} // namespace

// The organizer is held by reference and must outlive the dialog; the widgets are built and wired
// first, and only then are the list and fields filled from the organizer's current state.
COrganizeViewsDialog::COrganizeViewsDialog(ViewOrganizer& organizer, QWidget* parent)
    : QDialog(parent), organizer_(organizer), rows_(new QTreeWidget(this)),
      name_(new QLineEdit(this)), private_(new QCheckBox(tr("Private"), this)),
      copy_(NamedButton(tr("&Copy"), "copy", this)),
      delete_(NamedButton(tr("&Delete"), "delete", this)),
      save_(NamedButton(tr("&Save"), "save", this)), exit_(NamedButton(tr("&Exit"), "exit", this)) {
    setObjectName(QStringLiteral("organizeViews"));
    AddHelpKey(*this, QStringLiteral("Filters and views"));
    setWindowTitle(tr("Organize Views"));
    setSizeGripEnabled(true);

    rows_->setObjectName(QStringLiteral("views"));
    // The views are flat top-level items, so no expand decoration is needed.
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setAllColumnsShowFocus(true);
    rows_->setHeaderLabels({MessageText(msg::NameColumn), MessageText(msg::PrivateColumn)});
    // The header only labels the columns: rows are matched to the organizer by position in
    // SyncRows and OnRowChanged, so the list's order must stay the organizer's.
    rows_->header()->setSectionsClickable(false);
    rows_->header()->setSectionsMovable(false);
    // Without stretching, the widths FitColumns sets stay as set.
    rows_->header()->setStretchLastSection(false);

    name_->setObjectName(QStringLiteral("name"));
    private_->setObjectName(QStringLiteral("private"));
    // Enter then runs Exit, which saves the selected row and closes only if the save completed.
    exit_->setDefault(true);

    auto* nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setBuddy(name_);
    auto* selected = new QGroupBox(tr("Selected view"), this);
    auto* fields = new QVBoxLayout(selected);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    fields->addLayout(nameRow);
    fields->addWidget(private_);

    LayOutListDialog(*this, rows_, selected, {copy_, delete_, save_}, exit_);
    resize(420, 380);

    // Queued: a failed save reads the rows again, which must not happen inside the list's own
    // handling of the click.
    connect(
        rows_, &QTreeWidget::currentItemChanged, this, [this] { OnRowChanged(); },
        Qt::QueuedConnection);
    // textEdited fires only for the user's typing, not for setText in SyncFields, so this
    // connection needs no syncing_ check.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { organizer_.SetNameField(text); });
    // toggled also fires for setChecked in SyncFields; syncing_ keeps that echo from being sent
    // back to the organizer as a change.
    connect(private_, &QCheckBox::toggled, this, [this](bool on) {
        if (!syncing_)
            organizer_.SetPrivateField(on);
    });
    // Going through Run means the list and fields are redrawn after the call, whether it completed
    // or failed.
    connect(copy_, &QPushButton::clicked, this, [this] { Run([this] { organizer_.Copy(); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { Run([this] { organizer_.Delete(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { Run([this] { organizer_.SaveSelected(); }); });
    // Exit saves before closing; Escape and the close box reject without going through here.
    connect(exit_, &QPushButton::clicked, this, &COrganizeViewsDialog::OnExit);

    // SyncRows makes the organizer's selected row current, which queues a currentItemChanged;
    // OnRowChanged then finds that row equal to Selected() and does nothing.
    SyncRows();
    SyncFields();
    rows_->setFocus();
}

// The base class handles the event first, then the name column is refitted so the two columns keep
// filling the list's width.
void COrganizeViewsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

// Returns true only when the handler ran to its end: completed is set after the call, so a handler
// that fails inside RunDialogGuarded leaves it false. OnExit relies on this to stay open after a
// failed save.
bool COrganizeViewsDialog::Run(const std::function<void()>& handler) {
    bool completed = false;
    RunDialogGuarded([&handler, &completed] {
        handler();
        completed = true;
    });
    // Resynced in both cases, since a failed call may have left the organizer on a different or
    // restored row.
    SyncRows();
    SyncFields();
    return completed;
}

// Recreates the items only when the ids stored in the rows differ by position from the organizer's
// rows; otherwise only texts are updated, so the current item is kept. Example: after a rename
// that moves a view, stored ids [3, 7] against the organizer's [7, 3] mismatch at the first row,
// so the list is cleared and rebuilt.
void COrganizeViewsDialog::SyncRows() {
    const std::vector<OrganizedView>& views = organizer_.Rows();
    bool sameViews = rows_->topLevelItemCount() == int(views.size());
    for (int row = 0; sameViews && row < int(views.size()); ++row)
        sameViews = rows_->topLevelItem(row)->data(0, Qt::UserRole).toInt() == views[row].id;
    if (!sameViews) {
        rows_->clear();
        for (const OrganizedView& view : views) {
            auto* item = new QTreeWidgetItem(rows_);
            item->setData(0, Qt::UserRole, view.id);
        }
    }
    // After a rebuild this also fills the new, still empty items, so names and marks are set in
    // one place.
    for (int row = 0; row < int(views.size()); ++row) {
        QTreeWidgetItem* item = rows_->topLevelItem(row);
        item->setText(0, views[row].name);
        item->setText(1, views[row].isPrivate ? kPrivateMark : QString());
    }
    // A negative Selected() means no row is selected, which clears the current item.
    const int selected = organizer_.Selected();
    QTreeWidgetItem* current = selected >= 0 ? rows_->topLevelItem(selected) : nullptr;
    // Setting the same item again is avoided, because each change queues another
    // currentItemChanged.
    if (rows_->currentItem() != current)
        rows_->setCurrentItem(current);
    // Makes sure the current row is also highlighted as the selection.
    if (current && !current->isSelected())
        current->setSelected(true);
    FitColumns();
}

// The rollback keeps syncing_ true for the whole fill and restores its earlier value on any exit
// from the method.
void COrganizeViewsDialog::SyncFields() {
    const QScopedValueRollback<bool> syncing(syncing_, true);
    // setText is skipped when the text is already equal, so the user's cursor position is not
    // reset while the field mirrors what they typed.
    if (name_->text() != organizer_.NameField())
        name_->setText(organizer_.NameField());
    private_->setChecked(organizer_.PrivateField());
    const bool editable = organizer_.FieldsEnabled();
    // Copy and Exit stay enabled whatever FieldsEnabled returns; only these four follow it.
    for (QWidget* widget : std::initializer_list<QWidget*>{name_, private_, delete_, save_})
        widget->setEnabled(editable);
}

// Example: a list 300 pixels wide gives the name column 265 and the Private column 30.
void COrganizeViewsDialog::FitColumns() {
    rows_->setColumnWidth(0, std::max(0, rows_->width() - kNameMargin));
    rows_->setColumnWidth(1, kPrivateWidth);
}

// No current item gives row -1, which equals Selected() when the organizer has no selection.
void COrganizeViewsDialog::OnRowChanged() {
    QTreeWidgetItem* item = rows_->currentItem();
    const int row = item ? rows_->indexOfTopLevelItem(item) : -1;
    // The dialog's own placing of the current row, or a row put back after a failed save.
    if (row == organizer_.Selected())
        return;
    // If the organizer refuses the change, the Run's SyncRows puts the list back on the selected
    // row, and the change this queues returns at the check above.
    Run([this, row] { organizer_.SelectRow(row); });
}

// A failed save leaves the dialog open with the row still selected.
void COrganizeViewsDialog::OnExit() {
    if (Run([this] { organizer_.SaveSelected(); }))
        accept();
}

} // namespace quil
