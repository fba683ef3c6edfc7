/*
 * Shows FilterOrganizer's rows and the selected filter's fields, and turns the user's actions into
 * calls on the organizer. Edits in the fields go straight to the organizer's setters. Button
 * clicks run organizer actions through Run, which guards the call and then calls Sync. Sync copies
 * the organizer's rows, current row, fields and enabled states back into the widgets. While Sync
 * writes, syncing_ is true and the list's signals are blocked, so no write is reported back as a
 * user edit. The pick menus are built once, from the defect known at construction, and insert
 * FilterPickText at the filter field's cursor.
 */
#include "ui/dialogs/OrganizeFilterDialog.h"

#include "base/CommandIds.h"
#include "base/FailureGuards.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "ui/common/DialogParts.h"
#include "ui/dialogs/HelpKey.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quil {
namespace {

// The dialog's buttons never take Enter for themselves when they have the focus.
QPushButton* PlainButton(const QString& text, const char* name, QWidget* parent) {
    QPushButton* button = NamedButton(text, name, parent);
    // Enter in the name field therefore reaches exit_, the only default button, rather than a
    // button that merely had the focus before.
    button->setAutoDefault(false);
    return button;
}

// Pairs a pick command with its menu label; the label is never inserted, since the inserted text
// comes from FilterPickText.
struct PickItem {
    CommandId command;
    const char* text;
};

// Menu 151: the popups "columns", "operators" and "keywords"; the column popup holds the two
// submenus "To" and "From".
const PickItem kToColumns[] = {
    {cmd::PickToDisplayName, "DisplayName"}, {cmd::PickToEmail, "eMail"}, {cmd::PickToId, "Id"}};
const PickItem kFromColumns[] = {{cmd::PickFromDisplayName, "DisplayName"},
                                 {cmd::PickFromEmail, "eMail"},
                                 {cmd::PickFromId, "Id"}};
const PickItem kOperators[] = {{cmd::PickEqual, "="},        {cmd::PickGreater, ">"},
                               {cmd::PickLess, "<"},         {cmd::PickGreaterOrEqual, ">="},
                               {cmd::PickLessOrEqual, "<="}, {cmd::PickNotEqual, "<>"}};
const PickItem kKeywords[] = {
    {cmd::PickLoggedIn, "logged in"},           {cmd::PickSameUser, "same user"},
    {cmd::PickSameComponent, "same component"}, {cmd::PickSamePriority, "same priority"},
    {cmd::PickSameSeverity, "same severity"},   {cmd::PickToday, "today"}};

// Pixel widths: the private column only holds the "*" mark, and kNameMargin is what showEvent
// leaves beside the name column.
constexpr int kPrivateWidth = 30;
constexpr int kFilterWidth = 250;
constexpr int kNameMargin = 35;

} // namespace

COrganizeFilterDialog::COrganizeFilterDialog(FilterOrganizer& organizer,
                                             std::optional<PickListDefect> currentDefect,
                                             QWidget* parent)
    : QDialog(parent), organizer_(organizer), currentDefect_(currentDefect),
      rows_(new QTreeWidget(this)), name_(new QLineEdit(this)),
      private_(new QCheckBox(tr("Private"), this)), text_(new QPlainTextEdit(this)),
      copy_(PlainButton(tr("&Copy"), "copy", this)),
      delete_(PlainButton(tr("&Delete"), "delete", this)),
      save_(PlainButton(tr("&Save"), "save", this)), exit_(PlainButton(tr("&Exit"), "exit", this)),
      pickButtons_{PlainButton(tr("Columns"), "columns", this),
                   PlainButton(tr("Operators"), "operators", this),
                   PlainButton(tr("Keywords"), "keywords", this)},
      pickMenus_{} {
    setObjectName(QStringLiteral("organizeFilters"));
    setWindowTitle(tr("Organize Filters"));
    AddHelpKey(*this, QStringLiteral("Filters and views"));
    setSizeGripEnabled(true);

    rows_->setObjectName(QStringLiteral("filters"));
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setAllColumnsShowFocus(true);
    rows_->header()->setSectionsClickable(false);
    rows_->header()->setStretchLastSection(false);
    rows_->setColumnCount(3);
    rows_->setHeaderLabels({MessageText(msg::NameColumn), MessageText(msg::PrivateColumn),
                            MessageText(msg::FilterColumn)});
    rows_->setColumnWidth(1, kPrivateWidth);
    rows_->setColumnWidth(2, kFilterWidth);

    name_->setObjectName(QStringLiteral("name"));
    private_->setObjectName(QStringLiteral("private"));
    text_->setObjectName(QStringLiteral("filterText"));
    text_->setTabChangesFocus(true);
    // A filter holds at most 255 characters: a few lines show it whole, the list gets the rest.
    text_->setMaximumHeight(text_->fontMetrics().lineSpacing() * 6);
    exit_->setDefault(true);

    pickButtons_[0]->setToolTip(
        tr("Inserts a column at the cursor as a filter names it, for example statusid, "
           "[To].eMail or status."));
    pickButtons_[1]->setToolTip(
        tr("Inserts a comparison operator at the cursor: =, >, <, >=, <= or <>."));
    pickButtons_[2]->setToolTip(
        tr("Inserts at the cursor: for \"logged in\" the keyword @loggedInId (the id of whoever "
           "runs the filter); for \"same ...\" a condition for the current defect's value, for "
           "example componentid=7; for \"today\" a condition for defects changed since "
           "midnight."));
    // Each menu is built once, so its enabled items and tooltips reflect the defect given to the
    // constructor. It pops up below the button's bottom-left corner, mapped to screen coordinates.
    for (int i = 0; i < 3; ++i) {
        pickMenus_[i] = BuildPickMenu(i);
        QPushButton* button = pickButtons_[i];
        QMenu* menu = pickMenus_[i];
        connect(button, &QPushButton::clicked, this,
                [button, menu] { menu->popup(button->mapToGlobal(button->rect().bottomLeft())); });
    }

    auto* group = new QGroupBox(tr("Selected filter"), this);
    auto* fields = new QGridLayout(group);
    auto* nameLabel = new QLabel(tr("Name:"), group);
    nameLabel->setBuddy(name_);
    auto* textLabel = new QLabel(tr("Filter:"), group);
    textLabel->setBuddy(text_);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(private_, 0, 2);
    fields->addWidget(textLabel, 1, 0, Qt::AlignTop);
    fields->addWidget(text_, 1, 1, 1, 2);
    auto* picks = new QHBoxLayout;
    for (QPushButton* button : pickButtons_)
        picks->addWidget(button);
    picks->addStretch(1);
    fields->addLayout(picks, 2, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    LayOutListDialog(*this, rows_, group, {copy_, delete_, save_}, exit_);
    resize(560, 440);
    // The keyboard goes through the fields and their pick lists before the buttons at the side.
    QWidget* order[] = {
        rows_, name_,   private_, text_, pickButtons_[0], pickButtons_[1], pickButtons_[2],
        copy_, delete_, save_,    exit_};
    // Chains each widget to the next, so Tab follows the array from the list to Exit.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Queued: the rows may be rebuilt in answer, which must not happen inside the list's own
    // handling of the click.
    connect(
        rows_, &QTreeWidget::currentItemChanged, this, [this] { OnRowChanged(); },
        Qt::QueuedConnection);
    // textEdited fires only for the user's typing, not for Sync's setText, so no syncing_ check is
    // needed here.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { organizer_.SetName(text); });
    // clicked, unlike toggled, does not fire for Sync's setChecked.
    connect(private_, &QCheckBox::clicked, this, [this](bool on) { organizer_.SetPrivate(on); });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText in Sync; without this guard, Sync would write
        // the organizer's own text back into it.
        if (!syncing_)
            organizer_.SetText(text_->toPlainText());
    });
    connect(copy_, &QPushButton::clicked, this, [this] { Run([this] { organizer_.Copy(); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { Run([this] { organizer_.Delete(); }); });
    connect(save_, &QPushButton::clicked, this, [this] { Run([this] { organizer_.Save(); }); });
    connect(exit_, &QPushButton::clicked, this, [this] { OnExit(); });

    // Loads the filters and fills the widgets through Sync before the dialog is shown.
    Run([this] { organizer_.Fill(); });
}

QMenu* COrganizeFilterDialog::BuildPickMenu(int index) {
    auto* menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    auto add = [this](QMenu* into, const PickItem& item) {
        QAction* action = into->addAction(QString::fromUtf8(item.text));
        // The text depends on currentDefect_. When it is empty the item cannot insert anything, so
        // it is disabled and its tooltip says why.
        const QString inserted = FilterPickText(item.command, currentDefect_);
        // Keeps the command's number as the action's data.
        action->setData(Number(item.command));
        action->setEnabled(!inserted.isEmpty());
        action->setToolTip(inserted.isEmpty() ? tr("No defect is shown") : inserted);
        const CommandId command = item.command;
        // The command is captured by value: the items for the first six columns are temporaries
        // that die when add returns.
        connect(action, &QAction::triggered, this, [this, command] { InsertPick(command); });
    };
    if (index == 0) {
        menu->setObjectName(QStringLiteral("columnsMenu"));
        add(menu, {cmd::PickStatusId, "StatusId"});
        add(menu, {cmd::PickPriorityId, "PriorityId"});
        add(menu, {cmd::PickSeverityId, "SeverityId"});
        QMenu* to = menu->addMenu(tr("To"));
        to->setToolTipsVisible(true);
        for (const PickItem& item : kToColumns)
            add(to, item);
        QMenu* from = menu->addMenu(tr("From"));
        from->setToolTipsVisible(true);
        for (const PickItem& item : kFromColumns)
            add(from, item);
        add(menu, {cmd::PickStatus, "Status"});
        add(menu, {cmd::PickPriority, "Priority"});
        add(menu, {cmd::PickSeverity, "Severity"});
    } else if (index == 1) {
        menu->setObjectName(QStringLiteral("operatorsMenu"));
        for (const PickItem& item : kOperators)
            add(menu, item);
    } else {
        menu->setObjectName(QStringLiteral("keywordsMenu"));
        for (const PickItem& item : kKeywords)
            add(menu, item);
    }
    return menu;
}

void COrganizeFilterDialog::InsertPick(CommandId command) {
    // Checked again at insert time. A read-only field (a row that cannot be edited) or a disabled
    // one (no row loaded) takes nothing, matching the states Sync sets.
    const QString inserted = FilterPickText(command, currentDefect_);
    if (inserted.isEmpty() || text_->isReadOnly() || !text_->isEnabled())
        return;
    text_->insertPlainText(inserted);
    // Gives the focus back to the field after the menu closes, so typing continues at the inserted
    // text.
    text_->setFocus(Qt::OtherFocusReason);
}

void COrganizeFilterDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!widthsSet_) {
        // The name takes the list's width but for the width of the private mark.
        rows_->setColumnWidth(0, std::max(rows_->viewport()->width() - kNameMargin, 60));
        widthsSet_ = true;
    }
}

void COrganizeFilterDialog::Run(const std::function<void()>& handler) {
    // Sync runs whether or not the handler completed, so the widgets show whatever state the
    // organizer is left in.
    RunDialogGuarded(handler);
    Sync();
}

void COrganizeFilterDialog::Sync() {
    syncing_ = true;
    {
        // Blocking stops clear() and setCurrentItem from raising currentItemChanged, which would
        // otherwise reach OnRowChanged as a user choice.
        const QSignalBlocker blockRows(rows_);
        // The items are rebuilt only when the count differs; otherwise the existing items are kept
        // and their texts overwritten.
        if (rows_->topLevelItemCount() != organizer_.RowCount()) {
            rows_->clear();
            for (int i = 0; i < organizer_.RowCount(); ++i)
                new QTreeWidgetItem(rows_);
        }
        for (int i = 0; i < organizer_.RowCount(); ++i) {
            const FilterOrganizer::Row& row = organizer_.RowAt(i);
            QTreeWidgetItem* item = rows_->topLevelItem(i);
            item->setText(0, row.name);
            item->setText(1, row.isPrivate ? QStringLiteral("*") : QString());
            item->setText(2, row.text);
            // The filter's id is kept on the name column under Qt::UserRole.
            item->setData(0, Qt::UserRole, row.id);
        }
        const int current = organizer_.Current();
        // A current index of -1 leaves no row selected.
        if (current >= 0)
            rows_->setCurrentItem(rows_->topLevelItem(current));
        else
            rows_->setCurrentItem(nullptr);
    }
    const bool editable = organizer_.FieldsEnabled();
    const bool loaded = organizer_.Current() >= 0;
    name_->setText(organizer_.Name());
    private_->setChecked(organizer_.Private());
    // Setting equal text would still reset the cursor and undo history, so it is only replaced
    // when it differs.
    if (text_->toPlainText() != organizer_.Text())
        text_->setPlainText(organizer_.Text());
    name_->setEnabled(editable);
    private_->setEnabled(editable);
    delete_->setEnabled(editable);
    save_->setEnabled(editable);
    // The default filter's text can be read and selected, not changed.
    text_->setEnabled(loaded);
    text_->setReadOnly(!editable);
    for (QPushButton* button : pickButtons_)
        button->setEnabled(editable);
    copy_->setEnabled(organizer_.CanCopy());
    syncing_ = false;
}

void COrganizeFilterDialog::OnRowChanged() {
    // Changes that arrive while Sync is writing the widgets are not the user's choice.
    if (syncing_)
        return;
    QTreeWidgetItem* item = rows_->currentItem();
    // With no current item, -1 goes to SelectRow.
    const int row = item ? rows_->indexOfTopLevelItem(item) : -1;
    Run([this, row] { organizer_.SelectRow(row); });
}

void COrganizeFilterDialog::OnExit() {
    bool done = false;
    // Only a true from Exit closes the dialog. If Exit returns false, or is never reached, the
    // dialog stays open with Sync already done.
    Run([this, &done] { done = organizer_.Exit(); });
    if (done)
        accept();
}

} // namespace quil
