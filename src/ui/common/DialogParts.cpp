/*
 * Builds parts shared by dialogs: push buttons carrying an object name, and a two-column layout of
 * list, fields and command buttons.
 */
#include "DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void LayOutListDialog(QDialog& dialog, QWidget* list, QWidget* fields,
                      std::initializer_list<QPushButton*> commands, QPushButton* closing) {
    auto* left = new QVBoxLayout;
    // Stretch factor 1 gives the list all spare height, while the fields keep their own size.
    left->addWidget(list, 1);
    left->addWidget(fields);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* command : commands)
        buttons->addWidget(command);
    // The stretch pushes the closing button to the bottom of the column, below the commands.
    buttons->addStretch(1);
    buttons->addWidget(closing);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

} // namespace quil
