#pragma once

#include <QMenu>

namespace quil {

// A menu of switches, such as the list's columns: ticking one with a click, Space or Enter
// toggles it and leaves the menu open for the next; Escape or a click outside closes it.
class CheckListMenu : public QMenu {
    Q_OBJECT
public:
    explicit CheckListMenu(const QString& title, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Toggles a checkable item in place; false for anything else, which the menu handles.
    bool Tick(QAction* action);
};

} // namespace quil
