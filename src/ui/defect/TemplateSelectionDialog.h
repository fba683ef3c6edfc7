#pragma once

#include <QDialog>
#include <QStringList>

class QTreeWidget;

namespace quil {

// "Select a template": one row per template with its shortcut digit (1 to 9, then 0) and its
// subject. A digit, Space, Enter or a double-click chooses; Escape cancels.
class CTemplateSelectionDialog : public QDialog {
    Q_OBJECT
public:
    CTemplateSelectionDialog(const QStringList& subjects, int initialRow,
                             QWidget* parent = nullptr);
    // The row that was last selected.
    int Chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* list_;
    int chosen_ = 0;
};

} // namespace quil
