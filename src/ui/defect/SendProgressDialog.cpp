/*
 * Shows how many of a batch's mails are sent, as a bar and a line of text. The sending code calls
 * ShowSent after each mail and checks StopRequested before the next. Cancel, Escape and the close
 * button all reach reject, which only sets the stop flag, so the dialog stays open until its owner
 * closes it.
 */
#include "SendProgressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil {
namespace {

const char* const kProgressLine = "%1 of %2 mails sent.";

} // namespace

CSendProgressDialog::CSendProgressDialog(int total, QWidget* parent)
    : QDialog(parent), total_(total), bar_(new QProgressBar(this)), line_(new QLabel(this)) {
    setObjectName(QStringLiteral("sendProgressDialog"));
    setWindowTitle(QStringLiteral("sending mails..."));
    bar_->setObjectName(QStringLiteral("progress"));
    // With total 0 the range is 0 to 0, which QProgressBar shows as a busy indicator.
    bar_->setRange(0, total);
    line_->setObjectName(QStringLiteral("progressLine"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &CSendProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(line_);
    layout->addWidget(buttons);
    resize(320, 120);
    // The line reads "0 of N mails sent." before the first mail goes out.
    ShowSent(0);
}

void CSendProgressDialog::ShowSent(int sent) {
    bar_->setValue(sent);
    // For example, ShowSent(3) with a total of 10 sets the bar to 3 and the line to "3 of 10 mails
    // sent."
    line_->setText(QString::fromLatin1(kProgressLine).arg(sent).arg(total_));
}

// QDialog::reject is not called here, so the dialog does not close; only the flag is set.
void CSendProgressDialog::reject() {
    // The mail in progress is finished; the loop stops before the next one.
    RequestStop();
}

} // namespace quil
