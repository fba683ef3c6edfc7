#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QDialog;
class QLayout;
class QPushButton;
class QWidget;

namespace quil {

// A push button with its object name, as the dialogs' tests find their buttons.
QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent);

// The layout of the organize dialogs: the list above the selected row's fields on the left,
// the command buttons on the right with the closing one at the bottom.
void LayOutListDialog(QDialog& dialog, QWidget* list, QWidget* fields,
                      std::initializer_list<QPushButton*> commands, QPushButton* closing);

// A field whose value a check refused (the user has been told): its page comes up through
// show, when given, and the field takes the focus with its text selected. False, the answer of
// a page that stays open.
template <typename Field> bool RefuseField(Field* field, const std::function<void()>& show) {
    if (show)
        show();
    field->setFocus();
    field->selectAll();
    return false;
}

} // namespace quil
