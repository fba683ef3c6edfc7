#pragma once

#include "base/CommandIds.h"

#include <QMetaObject>
#include <QObject>
#include <vector>

class QWidget;

namespace quil {

// Undo, Redo, Cut, Copy, Paste and Select All of one window act on the control that has its
// keyboard focus, and are enabled only as far as that control allows: a text field edits its
// text, the defect list selects all its rows, the attachments page pastes a picture. For any
// other control all of them are disabled, so its own keys stay its own.
class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(QWidget* window);

    bool IsEnabled(CommandId commandId) const;
    void Run(CommandId commandId);

signals:
    // The focus, the focused control's selection or undo steps, or the clipboard changed.
    void changed();

private:
    QWidget* Focused() const;
    void FollowFocus();

    QWidget* window_;
    std::vector<QMetaObject::Connection> followed_;
};

} // namespace quil
