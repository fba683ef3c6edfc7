#pragma once

#include "organizers/LookupTableEditor.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QVBoxLayout;

namespace quil {

class ConnectionProvider;
class MultilineCanvas;

// The lookup-list editor (cmd::SetupLists): one tab per lookup table, the table's rows in a list
// and one field per editable column. "&Close" keeps what was typed and the new order; Escape
// and the close box leave without writing anything more.
class CSetupListsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSetupListsDialog(LookupTableEditor& editor, QWidget* parent = nullptr);

    const LookupTableEditor& Editor() const { return editor_; }

private:
    void Run(const std::function<void()>& handler);
    void BuildPage();
    void BuildFields();
    void SyncRows();
    void SyncSelection();
    void SyncFields();
    void SyncButtons();
    void SyncAll();
    void FocusFirstField();
    int SelectedRow() const;

    void OnPageChanged(int page);
    void OnSelectionChanged();
    void OnMove(int step);
    void OnDelete();
    void OnNew();
    void OnSave();
    void OnClose();
    void OnRefresh();

    LookupTableEditor& editor_;
    QTabBar* pages_;
    QTreeWidget* rows_;
    QVBoxLayout* fieldArea_;
    MultilineCanvas* fields_ = nullptr;
    std::vector<QLineEdit*> edits_; // by column; none for the hidden columns
    QPushButton* moveUp_;
    QPushButton* moveDown_;
    QPushButton* delete_;
    QPushButton* new_;
    QPushButton* save_;
    QPushButton* close_;
    // Set while the dialog itself changes the list or the tabs, whose signals then carry no
    // user's choice.
    bool syncing_ = false;
};

} // namespace quil
