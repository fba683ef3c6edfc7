#pragma once

#include <QKeyCombination>
#include <QObject>
#include <map>
#include <vector>

class QAction;
class QWidget;

namespace quil {

// Command numbers the frame routes; the texts and the shortcut table stay keyed by them.
namespace cmd {
constexpr int NewDefect = 133;
constexpr int UndoAllChanges = 134;
constexpr int DeleteRecord = 138;
constexpr int FilterDialog = 139;
constexpr int OrganizeFilters = 140;
constexpr int SetupLists = 185;
constexpr int Homepage = 199;
constexpr int Options = 203;
constexpr int OpenQuillon = 224;
constexpr int MarkRead = 242;
constexpr int MarkUnread = 243;
constexpr int Export = 247;
constexpr int SaveRecord = 32776;
constexpr int SendMail = 32795;
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int SelectAll = 57642;
constexpr int EditUndo = 57643;
constexpr int EditRedo = 57644;
constexpr int Split = 57653;
constexpr int HelpTopics = 57667;
constexpr int ContextHelp = 57669;
constexpr int Help = 57670;
constexpr int NextPane = 57680;
constexpr int PreviousPane = 57681;
constexpr int OrganizeViews = 57696;
constexpr int FirstRecord = 59648;
constexpr int LastRecord = 59649;
constexpr int NextRecord = 59650;
constexpr int PreviousRecord = 59651;
} // namespace cmd

// The frame's commands as actions: text from the command table, tooltip and status text,
// icon, and every shortcut of the main accelerator table. Shortcuts work wherever the focus
// is inside the main window, pages included: a field there that would keep one of the table's
// keys for itself (Shift+Enter in a multi-line field) leaves it to the command. The edit
// commands' keys stay with the field, which carries those commands out itself.
class FrameCommands : public QObject {
    Q_OBJECT
public:
    explicit FrameCommands(QWidget* window);
    QAction* Action(int commandId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* Create(int commandId, const char* objectName);
    std::map<int, QAction*> actions_;
    QWidget* window_;
    // The table's keys that belong to the window's commands in every control.
    std::vector<QKeyCombination> commandKeys_;
};

// A command's menu text without the shortcut that follows a tab.
QString CommandMenuText(int commandId);

} // namespace quil
