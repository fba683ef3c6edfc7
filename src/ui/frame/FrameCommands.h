#pragma once

#include "base/CommandIds.h"

#include <QKeyCombination>
#include <QObject>
#include <map>
#include <vector>

class QAction;
class QWidget;

namespace quil {

// The frame's commands as actions: text from the command table, tooltip and status text,
// icon, and every shortcut of the main accelerator table. Shortcuts work wherever the focus
// is inside the main window, pages included: a field there that would keep one of the table's
// keys for itself (Shift+Enter in a multi-line field) leaves it to the command. The edit
// commands' keys stay with the field, which carries those commands out itself.
class FrameCommands : public QObject {
    Q_OBJECT
public:
    explicit FrameCommands(QWidget* window);
    QAction* Action(CommandId commandId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* Create(CommandId commandId, const char* objectName);
    std::map<CommandId, QAction*> actions_;
    QWidget* window_;
    // The table's keys that belong to the window's commands in every control.
    std::vector<QKeyCombination> commandKeys_;
};

// A command's menu text without the shortcut that follows a tab.
QString CommandMenuText(CommandId commandId);

} // namespace quil
