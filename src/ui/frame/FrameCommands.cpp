/*
 * Makes one QAction per entry of the command table and gives it its name, keys, menu text, status
 * text, tooltip and icon. Each action is added to the window, where Action finds it by id. The
 * keys of every command except the six edit commands are collected in commandKeys_. An
 * application-wide event filter then makes those keys reach the window's commands before any of
 * its controls can use them, while the edit commands' keys stay with the focused control.
 */
#include "FrameCommands.h"

#include "base/CommandIds.h"
#include "base/Messages.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <algorithm>

namespace quil {
namespace {

struct CommandSpec {
    CommandId id;
    const char* objectName;
    const char* icon;      // resource icon; empty for none
    const char* themeIcon; // the desktop theme's name for it
    std::initializer_list<QKeyCombination> keys;
};

// The main accelerator table, with the icons of the toolbar's commands.
const CommandSpec kCommands[] = {
    {cmd::NewDefect, "newDefect", "new", "document-new", {Qt::CTRL | Qt::Key_N}},
    {cmd::SaveRecord,
     "saveRecord",
     "save",
     "document-save",
     {Qt::CTRL | Qt::Key_S, Qt::SHIFT | Qt::Key_Return, Qt::SHIFT | Qt::Key_Enter}},
    {cmd::UndoAllChanges, "undoAllChanges", "", "document-revert", {Qt::CTRL | Qt::Key_R}},
    {cmd::DeleteRecord, "deleteRecord", "delete", "edit-delete", {Qt::CTRL | Qt::Key_D}},
    {cmd::FilterDialog, "filterDialog", "", "", {}},
    {cmd::MarkRead, "markRead", "", "", {Qt::CTRL | Qt::Key_Q}},
    {cmd::MarkUnread, "markUnread", "", "", {Qt::CTRL | Qt::SHIFT | Qt::Key_Q}},
    {cmd::NextRecord, "nextRecord", "next", "go-next", {Qt::Key_F8, Qt::ALT | Qt::Key_Right}},
    {cmd::PreviousRecord,
     "previousRecord",
     "previous",
     "go-previous",
     {Qt::SHIFT | Qt::Key_F8, Qt::ALT | Qt::Key_Left}},
    {cmd::FirstRecord, "firstRecord", "first", "go-first", {}},
    {cmd::LastRecord, "lastRecord", "last", "go-last", {}},
    {cmd::Refresh, "refresh", "", "view-refresh", {Qt::Key_F5}},
    {cmd::SetupLists, "setupLists", "", "", {Qt::Key_F9}},
    {cmd::OrganizeFilters, "organizeFilters", "", "", {Qt::CTRL | Qt::SHIFT | Qt::Key_F}},
    {cmd::OrganizeViews, "organizeViews", "", "", {Qt::CTRL | Qt::SHIFT | Qt::Key_V}},
    {cmd::EditCopy,
     "editCopy",
     "copy",
     "edit-copy",
     {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}},
    {cmd::EditCut,
     "editCut",
     "cut",
     "edit-cut",
     {Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete}},
    {cmd::EditPaste,
     "editPaste",
     "paste",
     "edit-paste",
     {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}},
    {cmd::SelectAll, "selectAll", "", "edit-select-all", {Qt::CTRL | Qt::Key_A}},
    {cmd::EditUndo,
     "editUndo",
     "",
     "edit-undo",
     {Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace}},
    {cmd::EditRedo, "editRedo", "", "edit-redo", {Qt::CTRL | Qt::Key_Y}},
    {cmd::NextPane, "nextPane", "", "", {Qt::Key_F6}},
    {cmd::PreviousPane, "previousPane", "", "", {Qt::SHIFT | Qt::Key_F6}},
    // F1 as a desktop user expects it: the guide at the part of the window he is in.
    {cmd::ContextHelp,
     "contextHelp",
     "help",
     "help-contextual",
     {QKeyCombination(Qt::Key_F1), Qt::SHIFT | Qt::Key_F1}},
    {cmd::Help, "help", "", "help-contents", {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F1}},
    {cmd::HelpTopics, "helpTopics", "", "help-contents", {}},
    {cmd::DatabaseAdministration, "databaseAdministration", "", "", {}},
    {cmd::Export, "export", "", "document-export", {}},
    {cmd::SendMail, "sendMail", "mail", "mail-send", {}},
    {cmd::AppExit, "quit", "", "application-exit", {}},
    {cmd::AppAbout, "about", "about", "help-about", {}},
    {cmd::Homepage, "homepage", "", "", {}},
    {cmd::Options, "options", "", "preferences-system", {}},
    {cmd::RemoveLocalSettings, "removeLocalSettings", "", "", {}},
    {cmd::OpenQuillon, "openQuillon", "", "", {}},
    {cmd::Split, "split", "", "", {}},
};

// Lists the six commands whose keys the focused control may keep; their shortcuts are still set on
// the actions.
bool IsEditCommand(CommandId commandId) {
    for (CommandId edit : {cmd::EditCopy, cmd::EditCut, cmd::EditPaste, cmd::SelectAll,
                           cmd::EditUndo, cmd::EditRedo}) {
        if (commandId == edit)
            return true;
    }
    return false;
}

} // namespace

QString CommandMenuText(CommandId commandId) {
    const CommandText* command = FindCommandText(commandId);
    if (!command)
        return {};
    // Keeps the text before the first tab and trims it: "&Save", a tab and "Ctrl+S" give "&Save".
    // An unknown id gives an empty string.
    return QString::fromUtf8(command->menuText).section(QLatin1Char('\t'), 0, 0).trimmed();
}

FrameCommands::FrameCommands(QWidget* window) : QObject(window), window_(window) {
    // Sees the keys of every control of the window, also of those made later.
    qApp->installEventFilter(this);
    for (const CommandSpec& spec : kCommands) {
        QAction* action = Create(spec.id, spec.objectName);
        QList<QKeySequence> keys;
        for (QKeyCombination key : spec.keys)
            keys << QKeySequence(key);
        action->setShortcuts(keys);
        if (!IsEditCommand(spec.id))
            commandKeys_.insert(commandKeys_.end(), spec.keys.begin(), spec.keys.end());
        // An icon is set only when the entry names a bundled one; a theme name on its own sets
        // nothing.
        if (*spec.icon) {
            const QIcon bundled(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(spec.icon)));
            // The desktop theme's icon is preferred, with the bundled one as the fallback.
            action->setIcon(*spec.themeIcon
                                ? QIcon::fromTheme(QLatin1String(spec.themeIcon), bundled)
                                : bundled);
        }
    }
}

bool FrameCommands::eventFilter(QObject* watched, QEvent* event) {
    // Only ShortcutOverride and KeyPress are examined; every other event passes.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    // Controls of other windows, and objects that are not widgets, are left alone.
    if (!control || control->window() != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad is the same key as Enter beside the letters.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    // Shift with keypad Enter therefore matches the Shift+Enter of saveRecord; keys that are not
    // in the table pass untouched.
    if (std::find(commandKeys_.begin(), commandKeys_.end(), pressed) == commandKeys_.end())
        return false;
    // Ignoring the override tells Qt that the control does not want the key, so the shortcut
    // system fires the action. Returning true keeps the control from seeing the event.
    if (event->type() == QEvent::ShortcutOverride) {
        // Not claimed by the control: the shortcut goes to its command.
        key->ignore();
        return true;
    }
    // The command is disabled just now; the key still is not the control's.
    key->accept();
    // Returning true after accept swallows the press, so a text field does not type or act on it
    // either.
    return true;
}

QAction* FrameCommands::Create(CommandId commandId, const char* objectName) {
    // The window parents the action, and the action's text is the menu text with its '&' mnemonic.
    auto* action = new QAction(CommandMenuText(commandId), window_);
    action->setObjectName(QLatin1String(objectName));
    // The action's data holds the command id as a number.
    action->setData(Number(commandId));
    // The status text carries the fly-by text before a line break and the tooltip after it.
    const CommandText* command = FindCommandText(commandId);
    const QString status = command ? QString::fromUtf8(command->statusText) : QString();
    QString menuText = action->text();
    menuText.remove(QLatin1Char('&'));
    // With a status text of "Saves the record", a line break and "Save", the status tip is the
    // first part and the tooltip the second. Without a line break the whole text is the status tip
    // and the tooltip is the menu text without its '&'. With no status text, both are that menu
    // text.
    action->setStatusTip(status.isEmpty() ? menuText : status.section(QLatin1Char('\n'), 0, 0));
    action->setToolTip(status.contains(QLatin1Char('\n')) ? status.section(QLatin1Char('\n'), 1)
                                                          : menuText);
    window_->addAction(action);
    actions_[commandId] = action;
    return action;
}

QAction* FrameCommands::Action(CommandId commandId) const {
    const auto found = actions_.find(commandId);
    // Null for an id that has no action.
    return found == actions_.end() ? nullptr : found->second;
}

} // namespace quil
