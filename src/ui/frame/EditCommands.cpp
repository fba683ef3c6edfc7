/*
 * Drives the Edit commands of one window from whichever of its controls has the focus. FollowFocus
 * runs on every focus change and moves the changed signal over to the selection and undo signals
 * of the newly focused text field. Clipboard changes emit changed too, so menus can ask IsEnabled
 * again. IsEnabled and Run test the control's type in the same order: line edit or editable combo
 * first, then the two multi-line editors, then the defect list, and last any control inside an
 * attachments page.
 */
#include "EditCommands.h"

#include "FrameCommands.h"
#include "ui/defect/AttachmentsPage.h"
#include "ui/defect/DefectListView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quil {
namespace {

// What a text field allows at the moment.
struct TextState {
    // writable is the negation of read-only; redo and multiLine are false for single-line fields.
    bool writable;
    bool selection;
    bool undo;
    bool redo;
    bool multiLine;
};

bool ClipboardHoldsText() {
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    // An empty text on the clipboard counts as nothing to paste.
    return content && content->hasText() && !content->text().isEmpty();
}

bool Allows(const TextState& field, CommandId commandId) {
    switch (commandId) {
    case cmd::EditCut:
        return field.writable && field.selection;
    case cmd::EditCopy:
        return field.selection;
    case cmd::EditPaste:
        return field.writable && ClipboardHoldsText();
    case cmd::SelectAll:
        // Select All is offered even in read-only fields.
        return true;
    case cmd::EditUndo:
        return field.writable && field.undo;
    case cmd::EditRedo:
        // Only the multi-line fields offer Redo.
        return field.multiLine && field.writable && field.redo;
    default:
        return false;
    }
}

TextState StateOf(const QLineEdit& field) {
    // Redo is reported as false, so Allows never offers Redo for a line edit or a combo box.
    return {!field.isReadOnly(), field.hasSelectedText(), field.isUndoAvailable(), false, false};
}

// Serves both QTextEdit and QPlainTextEdit, which share these member names.
template <typename MultiLine> TextState StateOf(const MultiLine& field) {
    return {!field.isReadOnly(), field.textCursor().hasSelection(),
            field.document()->isUndoAvailable(), field.document()->isRedoAvailable(), true};
}

// Works for all three field types, which share these slot names; a command not listed does
// nothing.
template <typename Field> void Apply(Field& field, CommandId commandId) {
    switch (commandId) {
    case cmd::EditCut:
        field.cut();
        break;
    case cmd::EditCopy:
        field.copy();
        break;
    case cmd::EditPaste:
        field.paste();
        break;
    case cmd::SelectAll:
        field.selectAll();
        break;
    case cmd::EditUndo:
        field.undo();
        break;
    case cmd::EditRedo:
        field.redo();
        break;
    default:
        break;
    }
}

// The line a focused control edits; an editable drop-down list edits through its own.
QLineEdit* LineOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit*>(control);
}

CAttachmentsPage* AttachmentsPageOf(QWidget* control) {
    // The walk starts at the control itself, so the page and any control inside it count.
    for (QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* page = qobject_cast<CAttachmentsPage*>(widget))
            return page;
    }
    return nullptr;
}

} // namespace

EditCommands::EditCommands(QWidget* window) : QObject(window), window_(window) {
    // focusChanged is application-wide, and FollowFocus then reads this window's own focus widget.
    connect(qApp, &QApplication::focusChanged, this, &EditCommands::FollowFocus);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &EditCommands::changed);
}

QWidget* EditCommands::Focused() const {
    // The window's own focus, also while a menu of it is open.
    return window_->focusWidget();
}

void EditCommands::FollowFocus() {
    // The previous control's connections are dropped first, so that control no longer triggers
    // changed.
    for (const QMetaObject::Connection& connection : followed_)
        disconnect(connection);
    followed_.clear();
    QWidget* focus = Focused();
    const auto follow = [this](auto* sender, auto signal) {
        followed_.push_back(connect(sender, signal, this, &EditCommands::changed));
    };
    if (QLineEdit* line = LineOf(focus)) {
        follow(line, &QLineEdit::selectionChanged);
        follow(line, &QLineEdit::textChanged);
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        follow(text, &QTextEdit::selectionChanged);
        follow(text, &QTextEdit::undoAvailable);
        follow(text, &QTextEdit::redoAvailable);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        follow(plain, &QPlainTextEdit::selectionChanged);
        follow(plain, &QPlainTextEdit::undoAvailable);
        follow(plain, &QPlainTextEdit::redoAvailable);
    }
    // Emitted on every focus change, even when the new control is not a text field.
    emit changed();
}

bool EditCommands::IsEnabled(CommandId commandId) const {
    QWidget* focus = Focused();
    if (!focus)
        return false;
    if (const QLineEdit* line = LineOf(focus))
        return Allows(StateOf(*line), commandId);
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return Allows(StateOf(*text), commandId);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return Allows(StateOf(*plain), commandId);
    // This applies only when the list itself has the focus.
    if (qobject_cast<const CDefectListView*>(focus))
        return commandId == cmd::SelectAll;
    if (const CAttachmentsPage* page = AttachmentsPageOf(focus))
        return commandId == cmd::EditPaste && page->CanPaste();
    return false;
}

void EditCommands::Run(CommandId commandId) {
    // A shortcut may come before the enabling caught up with the control.
    if (!IsEnabled(commandId))
        return;
    QWidget* focus = Focused();
    // The branches come in the same order as in IsEnabled, so the command runs through the branch
    // that enabled it.
    if (QLineEdit* line = LineOf(focus))
        Apply(*line, commandId);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        Apply(*text, commandId);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        Apply(*plain, commandId);
    else if (auto* list = qobject_cast<CDefectListView*>(focus))
        list->selectAll();
    else if (CAttachmentsPage* page = AttachmentsPageOf(focus))
        page->PasteFromClipboard();
}

} // namespace quil
