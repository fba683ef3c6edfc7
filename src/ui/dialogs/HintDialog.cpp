/*
 * Shows one hint request as a modal message with one or two buttons and a box for silencing it,
 * and hands back what the user chose. The constructor builds every control from the request. Each
 * button ends the dialog through done() with the result code the request names, not with Accepted
 * or Rejected. reject() sends Escape and the close box to the same codes. After the dialog ends,
 * Answer() reads the code that done() stored and the box's state, so it is only meaningful once
 * the dialog has finished.
 */
#include "HintDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {

CHintDialog::CHintDialog(const HintRequest& request, QWidget* parent)
    : QDialog(parent), request_(request), messageLabel_(new QLabel(request.text, this)),
      doNotShowAgain_(new QCheckBox(QStringLiteral("Do not show this message again."), this)),
      firstButton_(new QPushButton(request.firstButton, this)),
      secondButton_(new QPushButton(request.secondButton, this)) {
    setWindowTitle(QStringLiteral("Hint"));
    // The object names let each control be found by name, for example with findChild.
    messageLabel_->setObjectName(QStringLiteral("messageText"));      // 1068
    doNotShowAgain_->setObjectName(QStringLiteral("doNotShowAgain")); // 1067
    firstButton_->setObjectName(QStringLiteral("firstButton"));       // 1069
    secondButton_->setObjectName(QStringLiteral("secondButton"));     // 1070
    // The text may quote a file name or a database's text: never read as markup.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setMinimumWidth(360);
    doNotShowAgain_->setChecked(request.initiallyChecked);
    // Enter presses the first button, wherever the focus is.
    firstButton_->setDefault(true);
    // With no text for the second button it stays hidden, and reject() then falls back to the
    // first button's result.
    secondButton_->setVisible(!request.secondButton.isEmpty());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(firstButton_);
    buttons->addWidget(secondButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageLabel_);
    layout->addSpacing(8);
    layout->addWidget(doNotShowAgain_);
    layout->addLayout(buttons);
    // The dialog keeps the layout's size hint and cannot be resized; with the minimum width of
    // 360, long text wraps into more lines instead of widening the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The result given to done() is what result() returns later, so Answer() reports whichever of
    // the request's two codes ended the dialog.
    connect(firstButton_, &QPushButton::clicked, this, [this] { done(request_.firstResult); });
    connect(secondButton_, &QPushButton::clicked, this, [this] { done(request_.secondResult); });
}

HintAnswer CHintDialog::Answer() const {
    return {result(), doNotShowAgain_->isChecked()};
}

void CHintDialog::reject() {
    // With only a first button, Escape gives firstResult; with two, it gives secondResult, as a
    // click on the right-hand button would.
    done(request_.secondButton.isEmpty() ? request_.firstResult : request_.secondResult);
}

} // namespace quil
