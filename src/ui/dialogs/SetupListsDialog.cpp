/*
 * Shows a LookupTableEditor as a tabbed editor of lookup lists and keeps no list state of its own:
 * the editor holds the entries, the current entry, the field texts and what may be done. Each user
 * action goes through Run to an On handler, which calls the editor and then re-reads everything
 * with SyncAll. BuildPage rebuilds the columns and the field edits whenever the editor opens
 * another page. The Sync methods change the list and the tabs themselves, so they set syncing_,
 * and the handlers of those signals return early while it is set.
 */
#include "SetupListsDialog.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "ui/common/DialogParts.h"
#include "ui/common/MultilineCanvas.h"
#include "ui/common/QuilApplication.h"
#include "ui/dialogs/HelpWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quil {
namespace {

// The tabs' captions are consecutive texts, one per lookup table.
static_assert(msg::StatusTab - msg::UsersTab + 1 == LookupTableEditor::kPageCount);

// A message that cannot be loaded shows its place, counted from 1.
QString TextOr(MessageId messageId, int ordinal) {
    const QString text = MessageText(messageId);
    // For example, the third tab's caption, at page 2, falls back to "[3]" when its text is empty.
    return text.isEmpty() ? FormatText("[%d]", ordinal) : text;
}

// The text without the '&' that marks its mnemonic; a doubled "&&" stays.
QString WithoutMnemonic(const QString& text) {
    QString plain = text;
    // Walks the '&' signs from left to right, skipping each doubled one whole and removing the
    // first single one, so "Save && &Close" becomes "Save && Close"; a '&' at the very end is
    // kept.
    for (int at = plain.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < plain.size();
         at = plain.indexOf(QLatin1Char('&'), at + 1)) {
        if (plain.at(at + 1) != QLatin1Char('&')) {
            plain.remove(at, 1);
            break;
        }
        ++at;
    }
    return plain;
}

} // namespace

CSetupListsDialog::CSetupListsDialog(LookupTableEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor), pages_(new QTabBar(this)), rows_(new QTreeWidget(this)),
      fieldArea_(new QVBoxLayout), moveUp_(NamedButton(tr("Move up"), "moveUp", this)),
      moveDown_(NamedButton(tr("Move down"), "moveDown", this)),
      delete_(NamedButton(tr("&Delete"), "delete", this)),
      new_(NamedButton(tr("&New"), "new", this)), save_(NamedButton(tr("&Save"), "save", this)),
      close_(NamedButton(tr("&Close"), "close", this)) {
    setWindowTitle(tr("Setup lists"));
    setSizeGripEnabled(true);

    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setExpanding(false);
    for (int page = 0; page < LookupTableEditor::kPageCount; ++page)
        pages_->addTab(TextOr(msg::UsersTab + page, page + 1));

    rows_->setObjectName(QStringLiteral("rows"));
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setAllColumnsShowFocus(true);
    rows_->setDragEnabled(false);
    // Header clicks do nothing, but columns may be dragged into another order; the last column
    // does not stretch, so the widths set in BuildPage stay.
    rows_->header()->setSectionsClickable(false);
    rows_->header()->setSectionsMovable(true);
    rows_->header()->setStretchLastSection(false);

    save_->setDefault(true);
    // These stay disabled until the first SyncButtons sees a selection and what the editor allows.
    moveUp_->setEnabled(false);
    moveDown_->setEnabled(false);
    delete_->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(rows_, 1);
    fieldArea_->setContentsMargins(0, 0, 0, 0);
    left->addLayout(fieldArea_);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(moveUp_);
    buttons->addWidget(moveDown_);
    buttons->addSpacing(12);
    buttons->addWidget(new_);
    buttons->addWidget(delete_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(body, 1);
    resize(620, 460);

    // Every handler is called through Run, and the handlers of the tab bar and the list check
    // syncing_ first.
    connect(pages_, &QTabBar::currentChanged, this,
            [this](int page) { Run([this, page] { OnPageChanged(page); }); });
    connect(rows_, &QTreeWidget::itemSelectionChanged, this,
            [this] { Run([this] { OnSelectionChanged(); }); });
    connect(moveUp_, &QPushButton::clicked, this, [this] { Run([this] { OnMove(-1); }); });
    connect(moveDown_, &QPushButton::clicked, this, [this] { Run([this] { OnMove(1); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { Run([this] { OnDelete(); }); });
    connect(new_, &QPushButton::clicked, this, [this] { Run([this] { OnNew(); }); });
    connect(save_, &QPushButton::clicked, this, [this] { Run([this] { OnSave(); }); });
    connect(close_, &QPushButton::clicked, this, [this] { Run([this] { OnClose(); }); });
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] { Run([this] { OnRefresh(); }); });
    // F1 opens the guide at the page shown: its sections are named like the pages.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        // The '&' marks are removed so the text matches the guide's section name.
        ShowUserGuide(this, pages_->tabText(pages_->currentIndex()).remove(QLatin1Char('&')));
    });
    // A page whose letter is also a button's ("&Severities" and "&Save", "&Components" and
    // "&Close") gives it up: a shared letter would only move between the two, and Save and
    // Close are what the keyboard needs. Ctrl+Tab and Ctrl+Shift+Tab reach every page.
    for (int page = 0; page < pages_->count(); ++page) {
        // mnemonic gives the Alt+letter of a text with '&', or an empty sequence when there is
        // none. The empty check keeps a tab without a letter from matching a button that also has
        // none.
        const QKeySequence letter = QKeySequence::mnemonic(pages_->tabText(page));
        for (QPushButton* button : {moveUp_, moveDown_, delete_, new_, save_, close_}) {
            if (!letter.isEmpty() && QKeySequence::mnemonic(button->text()) == letter)
                pages_->setTabText(page, WithoutMnemonic(pages_->tabText(page)));
        }
    }
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextPage, &QShortcut::activated, this,
            [this] { pages_->setCurrentIndex((pages_->currentIndex() + 1) % pages_->count()); });
    // Both forms are registered, because Shift+Tab may arrive as Backtab.
    auto* previousPage = new QShortcut(this);
    previousPage->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previousPage, &QShortcut::activated, this, [this] {
        // Adding the count before the modulo keeps the index from going negative: with 5 tabs, tab
        // 0 gives (0 + 5 - 1) % 5 = 4, the last tab.
        pages_->setCurrentIndex((pages_->currentIndex() + pages_->count() - 1) % pages_->count());
    });

    // The editor's first page is opened before BuildPage, which reads that page's columns. The tab
    // bar already shows tab 0, so no currentChanged is needed.
    editor_.OpenPage(0);
    BuildPage();
}

void CSetupListsDialog::Run(const std::function<void()>& handler) {
    QuilApplication::RunCommand(handler);
}

int CSetupListsDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = rows_->selectedItems();
    // With single selection there is at most one item; the result is -1 when there is none.
    return selected.isEmpty() ? -1 : rows_->indexOfTopLevelItem(selected.first());
}

void CSetupListsDialog::BuildPage() {
    // The rollback restores the previous value on return. The nested Sync calls also set the flag,
    // and it stays set until the whole rebuild is done.
    const QScopedValueRollback<bool> syncing(syncing_, true);
    // Painting is held off until the list, the columns and the fields are all rebuilt.
    setUpdatesEnabled(false);
    rows_->clear();
    const std::vector<db::TableColumn>& columns = editor_.Columns();
    QStringList titles;
    for (int i = 0; i < int(columns.size()); ++i)
        titles << editor_.ColumnCaption(i);
    rows_->setColumnCount(int(columns.size()));
    rows_->setHeaderLabels(titles);
    for (int i = 0; i < int(columns.size()); ++i)
        rows_->setColumnHidden(i, !editor_.HasField(i));
    // Rows are filled first so that the resizing below has entries to measure.
    SyncRows();
    // Each column as wide as its caption and its longest entry, so that nothing is cut.
    for (int i = 0; i < int(columns.size()); ++i)
        if (!rows_->isColumnHidden(i))
            rows_->resizeColumnToContents(i);
    BuildFields();
    // Fills the new edits and selects the editor's current entry. SyncRows runs a second time but
    // changes nothing, because it sets only texts that differ.
    SyncAll();
    setUpdatesEnabled(true);
    FocusFirstField();
}

void CSetupListsDialog::BuildFields() {
    // Deleting the old canvas takes the edits it holds with it, so edits_ is reset to null for
    // every column before the new edits are stored.
    delete fields_;
    fields_ = new MultilineCanvas(this);
    fields_->setObjectName(QStringLiteral("fields"));
    fields_->hide();
    fieldArea_->addWidget(fields_);
    const std::vector<db::TableColumn>& columns = editor_.Columns();
    edits_.assign(columns.size(), nullptr);

    const QFontMetrics metrics(font());
    int fieldCount = 0;
    for (int i = 0; i < int(columns.size()); ++i)
        fieldCount += editor_.HasField(i) ? 1 : 0;
    // Fields sit on odd rows from 1, with a free row between them: with 2 fields the grid has 7
    // rows and the fields are on rows 1 and 3.
    fields_->ResizeGrid(3, 2 * fieldCount + 3);
    int labelWidth = 0;
    int row = 1;
    QWidget* previous = rows_;
    // Digits only, and an empty text is accepted; there is no sign, so negative numbers cannot be
    // typed.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (int i = 0; i < int(columns.size()); ++i) {
        if (!editor_.HasField(i))
            continue;
        const db::TableColumn& column = columns[i];
        const QString caption = editor_.ColumnCaption(i);
        auto* label = new QLabel(caption);
        label->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("field_") + column.name);
        // A size of 0 or less leaves the edit's default length limit.
        if (column.size > 0)
            edit->setMaxLength(column.size);
        if (column.kind == db::ColumnKind::Integer)
            edit->setValidator(new QRegularExpressionValidator(digits, edit));
        // A column that cannot be written still gets an edit, which only displays the value.
        edit->setReadOnly(!column.writable);
        fields_->Add(row, 0, label);
        fields_->Add(row, 2, edit);
        // The edit keeps its own frame: the row is never lower than the control needs.
        fields_->SetRow(row, std::max(metrics.height() + 4, edit->sizeHint().height()), false);
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(caption));
        // i is the column index, the same index that edits_ and the editor's field methods use.
        // textEdited fires only for typing, not for setText in SyncFields, so filling a field does
        // not write it back.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            Run([this, i, text] { editor_.SetFieldText(i, text); });
        });
        // The tab order runs from the list, through the fields in column order, to the buttons.
        setTabOrder(previous, edit);
        previous = edit;
        edits_[i] = edit;
        row += 2;
    }
    // The label column is as wide as the widest caption.
    fields_->SetColumn(0, labelWidth, false);
    fields_->SetColumn(1, -1, false);
    fields_->SetColumn(2, 10, true);
    for (QPushButton* button : {moveUp_, moveDown_, new_, delete_, save_, close_}) {
        setTabOrder(previous, button);
        previous = button;
    }
    fields_->show();
}

void CSetupListsDialog::SyncRows() {
    const QScopedValueRollback<bool> syncing(syncing_, true);
    const int count = editor_.EntryCount();
    // Items are removed from the end, or empty ones are added, until their number matches the
    // entry count; the items already there are reused.
    while (rows_->topLevelItemCount() > count)
        delete rows_->takeTopLevelItem(rows_->topLevelItemCount() - 1);
    while (rows_->topLevelItemCount() < count)
        rows_->addTopLevelItem(new QTreeWidgetItem);
    for (int entry = 0; entry < count; ++entry) {
        QTreeWidgetItem* item = rows_->topLevelItem(entry);
        const QStringList& texts = editor_.EntryTexts(entry);
        // Only the texts that differ are set.
        for (int column = 0; column < texts.size(); ++column)
            if (item->text(column) != texts.at(column))
                item->setText(column, texts.at(column));
    }
}

void CSetupListsDialog::SyncSelection() {
    const QScopedValueRollback<bool> syncing(syncing_, true);
    // In new-row mode no existing entry is current, so the list shows no selection.
    const int current = editor_.InNewRowMode() ? -1 : editor_.Current();
    if (current >= 0) {
        QTreeWidgetItem* item = rows_->topLevelItem(current);
        rows_->setCurrentItem(item);
        item->setSelected(true);
        rows_->scrollToItem(item);
    } else {
        rows_->clearSelection();
        // With nothing selected, the list still scrolls to the last committed entry, if there is
        // one, so a row that was just written stays in view.
        if (editor_.LastCommittedEntry() >= 0)
            rows_->scrollToItem(rows_->topLevelItem(editor_.LastCommittedEntry()));
    }
}

void CSetupListsDialog::SyncFields() {
    for (int i = 0; i < int(edits_.size()); ++i) {
        QLineEdit* edit = edits_[i];
        if (!edit)
            continue;
        // The text is set only when it differs, because setText moves the cursor to the end and
        // clears the edit's undo history.
        if (edit->text() != editor_.FieldText(i))
            edit->setText(editor_.FieldText(i));
        edit->setEnabled(editor_.FieldEnabled(i));
    }
}

void CSetupListsDialog::SyncButtons() {
    // Moving needs a row selected in the list, while Delete depends on the editor alone.
    const bool selected = SelectedRow() >= 0;
    moveUp_->setEnabled(selected && editor_.CanMoveUp());
    moveDown_->setEnabled(selected && editor_.CanMoveDown());
    delete_->setEnabled(editor_.CanDelete());
}

void CSetupListsDialog::SyncAll() {
    SyncRows();
    SyncSelection();
    SyncFields();
    SyncButtons();
}

void CSetupListsDialog::FocusFirstField() {
    for (QLineEdit* edit : edits_) {
        // Disabled edits are skipped; if none is enabled, the focus stays where it is.
        if (edit && edit->isEnabled()) {
            edit->setFocus();
            return;
        }
    }
}

void CSetupListsDialog::OnPageChanged(int page) {
    // A tab change made by the dialog itself is ignored.
    if (syncing_)
        return;
    // When the editor refuses to leave the page, the tab bar is set back to the editor's page
    // under syncing_, so that change is not handled a second time.
    if (editor_.SwitchPage(page)) {
        BuildPage();
        return;
    }
    const QScopedValueRollback<bool> syncing(syncing_, true);
    pages_->setCurrentIndex(editor_.Page());
    SyncAll();
}

void CSetupListsDialog::OnSelectionChanged() {
    if (syncing_)
        return;
    const int selected = SelectedRow();
    if (selected < 0) {
        // The entry lost the selection: what was typed into it is kept.
        if (!editor_.CommitPendingChanges()) {
            // The commit was refused, so SyncAll restores the editor's selection and fields.
            SyncAll();
            return;
        }
        // After a commit only the rows and the buttons are refreshed; the fields keep their texts.
        SyncRows();
        SyncButtons();
        return;
    }
    // A refused write keeps the entry that holds it selected, with what was typed.
    editor_.SelectEntry(selected);
    SyncAll();
}

void CSetupListsDialog::OnMove(int step) {
    // The step is -1 from Move up and 1 from Move down.
    editor_.MoveCurrent(step);
    SyncAll();
}

void CSetupListsDialog::OnDelete() {
    editor_.DeleteCurrent();
    SyncAll();
    // Focus moves to the first field only when the editor is left in new-row mode, ready for
    // typing.
    if (editor_.InNewRowMode())
        FocusFirstField();
}

void CSetupListsDialog::OnNew() {
    editor_.New();
    SyncAll();
    if (editor_.InNewRowMode())
        FocusFirstField();
}

void CSetupListsDialog::OnSave() {
    editor_.Save();
    SyncAll();
    if (editor_.InNewRowMode())
        FocusFirstField();
}

void CSetupListsDialog::OnClose() {
    // Finish decides whether the dialog may close; when it refuses, the dialog stays open and
    // shows the editor's state.
    if (editor_.Finish())
        accept();
    else
        SyncAll();
}

void CSetupListsDialog::OnRefresh() {
    // F5 reopens the current page through SwitchPage and rebuilds the page when that succeeds.
    if (editor_.SwitchPage(editor_.Page()))
        BuildPage();
    else
        SyncAll();
}

} // namespace quil
