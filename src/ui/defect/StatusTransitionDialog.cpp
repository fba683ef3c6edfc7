/*
 * Lets the user move a defect to a new status. The list holds the choices BuildStatusChoices gives
 * for the current status: the workflow's next steps, or every status when "show all" is checked.
 * The panel beside it shows the selected status's description. FillList rebuilds the list, and
 * SelectionChanged keeps OK and the description in step with the selection. OK or a double-click
 * goes through Accept, which runs TryAccept and catches anything it throws so that exec can
 * rethrow it after the event loop has ended. Callers read CurrentStatus and Comment after exec.
 */
#include "StatusTransitionDialog.h"

#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "organizers/StatusChoices.h"
#include "ui/dialogs/HelpKey.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

namespace quil {

CStatusTransitionDialog::CStatusTransitionDialog(const LookupLists& lists, qint32 currentStatus,
                                                 UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), lists_(lists), currentStatus_(currentStatus), prompt_(prompt),
      statusList_(new QListWidget(this)), commentEdit_(new QLineEdit(this)),
      description_(new QLabel(this)), showAll_(new QCheckBox(QStringLiteral("show &all"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("Status transition"));
    AddHelpKey(*this, QStringLiteral("The workflow"));

    statusList_->setObjectName(QStringLiteral("statusList")); // 1083
    statusList_->setSelectionMode(QAbstractItemView::SingleSelection);
    commentEdit_->setObjectName(QStringLiteral("comment"));     // 1051
    description_->setObjectName(QStringLiteral("description")); // 1023
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setMinimumWidth(220);
    description_->setFrameShape(QFrame::StyledPanel);
    description_->setMargin(4);
    showAll_->setObjectName(QStringLiteral("showAll")); // 1086
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* statusLabel = new QLabel(QStringLiteral("new status:"), this);
    statusLabel->setBuddy(statusList_);
    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), this);
    auto* commentLabel = new QLabel(QStringLiteral("Comment:"), this);
    commentLabel->setBuddy(commentEdit_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(statusLabel, 0, 0);
    layout->addWidget(descriptionLabel, 0, 1);
    layout->addWidget(statusList_, 1, 0);
    layout->addWidget(description_, 1, 1);
    layout->addWidget(showAll_, 2, 0);
    layout->addWidget(commentLabel, 3, 0, 1, 2);
    layout->addWidget(commentEdit_, 4, 0, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 2);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setRowStretch(1, 1);
    resize(480, 380);

    connect(showAll_, &QCheckBox::clicked, this, &CStatusTransitionDialog::FillList);
    connect(statusList_, &QListWidget::itemSelectionChanged, this,
            &CStatusTransitionDialog::SelectionChanged);
    // A double-click accepts only when OK could, so it does nothing while no status is selected.
    connect(statusList_, &QListWidget::itemDoubleClicked, this, [this] {
        if (ok_->isEnabled())
            Accept();
    });
    connect(ok_, &QPushButton::clicked, this, &CStatusTransitionDialog::Accept);
    connect(cancel, &QPushButton::clicked, this, &CStatusTransitionDialog::reject);

    setTabOrder(statusList_, showAll_);
    setTabOrder(showAll_, commentEdit_);
    setTabOrder(commentEdit_, ok_);
    setTabOrder(ok_, cancel);

    // Filling the list first gives it its preselected row and gives OK its enabled state from the
    // start; the comment field then takes the focus so the user can type at once.
    FillList();
    commentEdit_->setFocus();
}

qint32 CStatusTransitionDialog::CurrentStatus() const {
    return currentStatus_;
}

QString CStatusTransitionDialog::Comment() const {
    return comment_;
}

int CStatusTransitionDialog::exec() {
    // Cleared first, so a failure left from an earlier run is never rethrown.
    failure_ = nullptr;
    const int result = QDialog::exec();
    // exchange empties failure_ before the rethrow, so the dialog holds no exception once it has
    // been thrown.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return result;
}

void CStatusTransitionDialog::FillList() {
    // Runs again each time "show all" is clicked. It reads currentStatus_, which changes only on
    // accept, so the choices always belong to the status the dialog opened with.
    const StatusChoices choices = BuildStatusChoices(lists_, currentStatus_, showAll_->isChecked());
    // One repaint for the whole list, however long the status list is.
    statusList_->setUpdatesEnabled(false);
    {
        // Without the blocker, clear and each insert could fire itemSelectionChanged;
        // SelectionChanged runs once instead, after the list is complete.
        const QSignalBlocker quiet(statusList_);
        statusList_->clear();
        for (const StatusChoice& choice : choices.entries) {
            auto* item = new QListWidgetItem(choice.text, statusList_);
            // The status number travels with the item, so SelectedStatus never depends on the
            // displayed text.
            item->setData(Qt::UserRole, choice.status);
        }
        statusList_->setCurrentRow(choices.selected);
    }
    statusList_->setUpdatesEnabled(true);
    SelectionChanged();
}

qint32 CStatusTransitionDialog::SelectedStatus() const {
    const QList<QListWidgetItem*> selected = statusList_->selectedItems();
    // Single selection allows at most one item; with none selected the result is kNoStatusChoice,
    // which disables OK.
    return selected.isEmpty() ? kNoStatusChoice
                              : selected.first()->data(Qt::UserRole).value<qint32>();
}

void CStatusTransitionDialog::SelectionChanged() {
    const qint32 status = SelectedStatus();
    ok_->setEnabled(status != kNoStatusChoice);
    description_->setText(StatusChoiceDescription(lists_, status));
}

void CStatusTransitionDialog::Accept() {
    try {
        TryAccept();
    } catch (...) {
        // Kept for exec to throw; the dialog's result is not used.
        failure_ = std::current_exception();
        done(QDialog::Rejected);
    }
}

void CStatusTransitionDialog::TryAccept() {
    // Stored before any check, so Comment reflects the field even when the dialog stays open.
    comment_ = commentEdit_->text();
    const qint32 newStatus = SelectedStatus();
    if (newStatus == kNoStatusChoice)
        return;
    // Showing every status lets the user step outside the workflow, comment or not.
    if (!showAll_->isChecked()) {
        const int wordsRequired = MissingCommentWords(lists_, currentStatus_, newStatus, comment_);
        // A Yes answer sends the user back to the comment with its text selected and keeps the
        // dialog open. Any other answer goes on with the transition as it stands.
        if (wordsRequired > 0 &&
            prompt_.MessageBox(FormatMessage(msg::TooFewCommentWords, wordsRequired), mb::YesNo) ==
                answer::Yes) {
            commentEdit_->setFocus();
            commentEdit_->selectAll();
            return;
        }
    }
    // Set just before accept, so after a cancel CurrentStatus still returns the status given to
    // the constructor.
    currentStatus_ = newStatus;
    accept();
}

} // namespace quil
