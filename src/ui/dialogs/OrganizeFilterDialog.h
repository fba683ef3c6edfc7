#pragma once

#include "organizers/FilterOrganizer.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace quil {

// "Organize Filters" (cmd::OrganizeFilters): the filters the user may see, sorted by name;
// the fields of the selected one, saved when another row is chosen, with "&Save" and on
// "&Exit"; Escape and the close box leave without saving the fields. The pick lists insert
// their texts at the cursor of the filter field. The editing rules are FilterOrganizer's.
class COrganizeFilterDialog : public QDialog {
    Q_OBJECT
public:
    COrganizeFilterDialog(FilterOrganizer& organizer, std::optional<PickListDefect> currentDefect,
                          QWidget* parent = nullptr);

    const FilterOrganizer& Organizer() const { return organizer_; }
    // What choosing a pick-list item does: its text goes in at the cursor of the filter field.
    void InsertPick(CommandId command);
    // The popup of a pick-list button: "columns", "operators" or "keywords".
    QMenu* PickMenu(int index) const { return pickMenus_[index]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Run(const std::function<void()>& handler);
    void Sync();
    void OnRowChanged();
    void OnExit();
    QMenu* BuildPickMenu(int index);

    FilterOrganizer& organizer_;
    std::optional<PickListDefect> currentDefect_;
    QTreeWidget* rows_;
    QLineEdit* name_;
    QCheckBox* private_;
    QPlainTextEdit* text_;
    QPushButton* copy_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* exit_;
    QPushButton* pickButtons_[3];
    QMenu* pickMenus_[3];
    bool syncing_ = false;
    bool widthsSet_ = false;
};

} // namespace quil
