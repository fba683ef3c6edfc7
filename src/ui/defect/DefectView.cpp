/*
 * Shows one defect as a form: a header of lookup combos, subject, status button and id above a tab
 * widget of four pages, kept in step with a CDefectDoc through the DefectForm interface.
 * ShowRecord fills the header and only the shown page while loading_ is set, so the change signals
 * those fills fire are not counted as edits. Later edits go through OnUserChange to SetModified
 * and the document. TransferToRecord and OnPageChanged save only the shown page, and a build field
 * without a whole number stops the save and keeps the user on that page. After an idle close,
 * SetEnabled greys the fields but leaves the view able to take the click or key that reopens it.
 * InitialUpdate must run after construction to register the form; the destructor unregisters it
 * while the document still exists.
 */
#include "DefectView.h"

#include "AttachmentsPage.h"
#include "DescriptionPage.h"
#include "HistoryPage.h"
#include "SolutionPage.h"
#include "StatusTransitionDialog.h"
#include "base/ContextTrace.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/QuilApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quil {
namespace {

// All three header combos share a minimum width of twelve characters, so a short list does not
// shrink its combo.
QComboBox* DropDownList(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

// The first control of a page that takes the focus by Tab, or the page itself.
QWidget* FirstTabStop(QWidget* page) {
    // Walks the focus chain from the page. It stops on wrapping back to the page, or on the first
    // widget outside the page's subtree, since the chain goes on through the rest of the window.
    for (QWidget* next = page->nextInFocusChain(); next && next != page;
         next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next))
            break;
        // isVisibleTo(page) is used rather than isVisible, so a control counts even while the page
        // itself is not yet shown. Disabled controls, such as the found fields on the details
        // page, are skipped.
        if (next->isEnabled() && next->isVisibleTo(page) && (next->focusPolicy() & Qt::TabFocus))
            return next;
    }
    // A page with no such control takes the focus itself.
    return page;
}

} // namespace

// Every child gets this view as parent, so Qt deletes them with it. Only the attachments page is
// given the document and the prompt.
CDefectView::CDefectView(CDefectDoc& doc, UserPrompt& prompt, QWidget* parent)
    : QWidget(parent), doc_(doc), prompt_(prompt), from_(DropDownList(this, "from")),
      to_(DropDownList(this, "to")), subject_(new QLineEdit(this)), status_(new QPushButton(this)),
      defectId_(new QLabel(this)), priority_(DropDownList(this, "priority")),
      pages_(new QTabWidget(this)), summary_(new CDescriptionPage(this)),
      details_(new CSolutionPage(this)), history_(new CHistoryPage(this)),
      attachments_(new CAttachmentsPage(doc, prompt, this)), closedNotice_(new QLabel(this)) {
    setObjectName(QStringLiteral("defectView"));
    subject_->setObjectName(QStringLiteral("subject"));
    subject_->setMaxLength(limits::kSubject);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAutoDefault(false);
    defectId_->setObjectName(QStringLiteral("defectId"));
    defectId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pages_->setObjectName(QStringLiteral("pages"));
    attachments_->setObjectName(QStringLiteral("attachmentsPage"));
    closedNotice_->setObjectName(QStringLiteral("closedNotice"));
    closedNotice_->setWordWrap(true);
    closedNotice_->setFrameShape(QFrame::StyledPanel);
    closedNotice_->setMargin(6);
    // StrongFocus lets the notice hold the keyboard focus while every other child is disabled, so
    // key presses still arrive and reach keyPressEvent.
    closedNotice_->setFocusPolicy(Qt::StrongFocus);
    closedNotice_->setCursor(Qt::PointingHandCursor);
    closedNotice_->setAutoFillBackground(true);
    // The tooltip colours set the notice apart from the greyed fields.
    QPalette noticeColours = closedNotice_->palette();
    noticeColours.setColor(QPalette::Window, noticeColours.color(QPalette::ToolTipBase));
    noticeColours.setColor(QPalette::WindowText, noticeColours.color(QPalette::ToolTipText));
    closedNotice_->setPalette(noticeColours);
    closedNotice_->hide();
    // OnPageChanged casts the tab index straight to FormPage, so these tabs must stay in that
    // enum's order.
    pages_->addTab(summary_, QStringLiteral("&Summary"));
    pages_->addTab(details_, QStringLiteral("&Details"));
    pages_->addTab(history_, QStringLiteral("&History"));
    pages_->addTab(attachments_, QStringLiteral("&Attachments"));
    BuildLayout();

    // Every control the user can edit feeds OnUserChange, which ignores the signals fired while
    // loading_ is set.
    connect(from_, &QComboBox::currentIndexChanged, this, &CDefectView::OnUserChange);
    connect(to_, &QComboBox::currentIndexChanged, this, &CDefectView::OnUserChange);
    connect(priority_, &QComboBox::currentIndexChanged, this, &CDefectView::OnUserChange);
    connect(subject_, &QLineEdit::textChanged, this, &CDefectView::OnUserChange);
    connect(summary_, &CDescriptionPage::changed, this, &CDefectView::OnUserChange);
    connect(details_, &CSolutionPage::changed, this, &CDefectView::OnUserChange);
    connect(pages_, &QTabWidget::currentChanged, this, &CDefectView::OnPageChanged);
    connect(status_, &QPushButton::clicked, this, &CDefectView::ChangeStatus);
    // The document's idle close only sets the notice text here; the notice becomes visible through
    // SetEnabled.
    connect(&doc_, &CDefectDoc::closedForIdleness, this, &CDefectView::ShowClosedNotice);
    // Nothing to edit until the document shows a defect.
    SetEnabled(false);
}

// attachedTo_ is a QPointer, so it is null if the document was destroyed first or if InitialUpdate
// never ran.
CDefectView::~CDefectView() {
    if (attachedTo_)
        attachedTo_->DetachForm();
}

// Three rows of two label-and-field pairs. Column 1 takes the spare width, and column 3 keeps at
// least 140 pixels for status, id and priority.
void CDefectView::BuildLayout() {
    auto* fields = new QGridLayout;
    const auto addLabel = [&](const QString& text, QWidget* buddy, int row, int column) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        fields->addWidget(label, row, column);
    };
    // From, To and the subject take the width; status, id and priority keep to the right.
    addLabel(QStringLiteral("From:"), from_, 0, 0);
    fields->addWidget(from_, 0, 1);
    addLabel(QStringLiteral("To:"), to_, 1, 0);
    fields->addWidget(to_, 1, 1);
    addLabel(QStringLiteral("Subj.:"), subject_, 2, 0);
    fields->addWidget(subject_, 2, 1);
    addLabel(QStringLiteral("Status:"), status_, 0, 2);
    fields->addWidget(status_, 0, 3);
    addLabel(QStringLiteral("ID:"), defectId_, 1, 2);
    fields->addWidget(defectId_, 1, 3);
    addLabel(QStringLiteral("Prio.:"), priority_, 2, 2);
    fields->addWidget(priority_, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnMinimumWidth(3, 140);
    fields->setHorizontalSpacing(8);

    // Notice on top, then the header fields, then the pages, which take all the remaining height
    // through stretch 1.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(closedNotice_);
    layout->addLayout(fields);
    layout->addWidget(pages_, 1);
}

void CDefectView::InitialUpdate() {
    // The lists are loaded before the form is attached, because ShowRecord fills the combos from
    // doc_.Lookups().
    doc_.LoadLookupLists(false);
    // Set before AttachForm so that the destructor detaches a form that was attached.
    attachedTo_ = &doc_;
    doc_.AttachForm(this);
}

void CDefectView::SetModified(bool modified) {
    // The signal fires only on a real change, so each further keystroke does not signal again.
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void CDefectView::OnUserChange() {
    // A fill by ShowRecord or LoadPage is not an edit. Every real edit both marks the form and
    // tells the document.
    if (loading_)
        return;
    SetModified(true);
    doc_.OnFormChanged();
}

void CDefectView::ShowStatus(qint32 statusId) {
    const StatusEntry* status = FindStatus(doc_.Lookups(), statusId);
    // A status id missing from the lookups still shows, as MissingLookupText's text.
    status_->setText(status ? status->name : MissingLookupText(statusId));
}

void CDefectView::ShowRecord(const DefectRecord& record) {
    {
        // The rollback restores loading_ to its previous value rather than to false, which keeps
        // nesting with LoadPage's own guard correct.
        const QScopedValueRollback<bool> loading(loading_, true);
        const LookupLists& lists = doc_.Lookups();
        ShowStatus(record.StatusID);
        FillLookupCombo(*priority_, LookupItems(lists.priorities), record.PriorityID);
        FillLookupCombo(*to_, LookupItems(lists.stakeholders), record.ToID);
        FillLookupCombo(*from_, LookupItems(lists.stakeholders), record.FromID);
        defectId_->setText(QString::number(record.Defect_ID));
        subject_->setText(record.Subject);
        // A long subject shows its beginning, not its end.
        subject_->setCursorPosition(0);
        // Only the shown page is filled; the others are filled when OnPageChanged switches to
        // them.
        LoadPage(shownPage_, record);
    }
    // This runs after the guard ends, so the form ends up unmodified whatever the fills emitted.
    SetModified(false);
}

void CDefectView::LoadPage(FormPage page, const DefectRecord& record) {
    // Needs its own guard because OnPageChanged and ChangeStatus call it outside ShowRecord.
    const QScopedValueRollback<bool> loading(loading_, true);
    switch (page) {
    case FormPage::Summary:
        summary_->LoadPage(record, doc_.Lookups());
        break;
    case FormPage::Details:
        details_->LoadPage(record);
        break;
    case FormPage::History:
        history_->LoadPage(record);
        break;
    case FormPage::Attachments:
        attachments_->LoadPage();
        break;
    }
}

QLineEdit* CDefectView::SavePage(FormPage page, DefectRecord& record) {
    // Switching away from the history or attachments page always succeeds, since neither can
    // refuse.
    switch (page) {
    case FormPage::Summary:
        return summary_->SavePage(record);
    case FormPage::Details:
        return details_->SavePage(record);
    default:
        // The history and the attachments write nothing into the record.
        return nullptr;
    }
}

bool CDefectView::TransferToRecord(DefectRecord& record, bool ask) {
    // The page is saved first. A page that refuses writes nothing, and the header fields are then
    // skipped too, so a false result leaves the record unchanged. With ask false the refusal is
    // silent.
    if (QLineEdit* refused = SavePage(shownPage_, record)) {
        if (ask)
            RefuseNonInteger(*refused);
        return false;
    }
    record.Subject = subject_->text().left(limits::kSubject);
    record.ToID = SelectedLookupId(*to_, record.ToID);
    record.FromID = SelectedLookupId(*from_, record.FromID);
    record.PriorityID = SelectedLookupId(*priority_, record.PriorityID);
    return true;
}

void CDefectView::RefuseNonInteger(QLineEdit& field) {
    // The focus goes to the refused field with all its text selected, so the user can type over it
    // at once.
    prompt_.MessageBox(QStringLiteral("Please enter an integer."), mb::Ok | mb::IconWarning);
    field.setFocus(Qt::OtherFocusReason);
    field.selectAll();
}

void CDefectView::OnPageChanged(int index) {
    // setCurrentIndex below emits currentChanged again; this flag makes that re-entry a no-op.
    if (returningToPage_)
        return;
    const FormPage leaving = shownPage_;
    const auto page = static_cast<FormPage>(index);
    // A page whose fields cannot go into the record keeps the user there, edits intact.
    DefectRecord edited = doc_.Current().Record();
    if (QLineEdit* refused = SavePage(leaving, edited)) {
        {
            const QScopedValueRollback<bool> returning(returningToPage_, true);
            pages_->setCurrentIndex(static_cast<int>(leaving));
        }
        RefuseNonInteger(*refused);
        return;
    }
    // Only after a successful save does the copy go back into the document, before the new page is
    // filled from it.
    doc_.Current().TakePageEdits(edited);
    shownPage_ = page;
    LoadPage(page, doc_.Current().Record());
    // A disabled form hides its page, so the focus is moved only while the form is enabled.
    if (isEnabled())
        FirstTabStop(pages_->widget(index))->setFocus(Qt::TabFocusReason);
}

void CDefectView::SetEnabled(bool enabled) {
    // After the automatic close the notice says why the fields are grey, and the form itself
    // stays open to the click or key that opens the connection again.
    const bool notice = !enabled && doc_.IsClosedForIdleness();
    // Read before the notice is hidden below, since hiding a focused widget moves the focus away.
    const bool noticeHadFocus = closedNotice_->hasFocus();
    if (notice) {
        closedNotice_->show();
        QWidget* focused = QApplication::focusWidget();
        // Only a focus inside this view is remembered, so the focus is not pulled from another
        // window.
        if (focused != closedNotice_ && isAncestorOf(focused)) {
            focusBeforeClose_ = focused;
            closedNotice_->setFocus(Qt::OtherFocusReason);
        }
    }
    // With the notice shown, the view stays enabled so it still receives mouse and key events. Its
    // direct children, and through them all their descendants, follow `enabled`.
    setEnabled(enabled || notice);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != closedNotice_)
            child->setEnabled(enabled);
    // The current page is hidden rather than only greyed while disabled.
    if (QWidget* page = pages_->currentWidget())
        page->setVisible(enabled);
    if (!notice) {
        closedNotice_->hide();
        // The user goes on where the connection was closed.
        if (enabled && noticeHadFocus && focusBeforeClose_ && focusBeforeClose_->isVisible())
            focusBeforeClose_->setFocus(Qt::OtherFocusReason);
    }
}

void CDefectView::ShowClosedNotice(int minutes) {
    // Shown by the SetEnabled(false) that follows.
    closedNotice_->setText(CDefectDoc::IdleCloseText(minutes) +
                           QStringLiteral(" Click here or press a key to open it again."));
}

void CDefectView::Reopen(QWidget* target) {
    // target is checked after the reopen has run, because the form is re-enabled only once the
    // connection is open again.
    QuilApplication::RunCommand([this] { doc_.ReopenAfterIdleClose(); });
    if (target && target->isEnabled() && target->isVisible() &&
        (target->focusPolicy() & Qt::ClickFocus))
        target->setFocus(Qt::MouseFocusReason);
}

void CDefectView::mousePressEvent(QMouseEvent* event) {
    // Without the notice, clicks take the normal QWidget path.
    if (!closedNotice_->isVisible()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted so the click is not passed on to the parent.
    event->accept();
    // The grey field the user clicked gets the focus once the defect shows again.
    Reopen(childAt(event->position().toPoint()));
}

void CDefectView::keyPressEvent(QKeyEvent* event) {
    // Shift, Ctrl, Alt or Meta pressed alone does not reopen; it goes on to the base handler.
    const bool modifierOnly = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                              event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
    if (!closedNotice_->isVisible() || modifierOnly) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A key has no target, so the focus stays on the notice until the form is enabled again.
    Reopen(nullptr);
}

void CDefectView::FocusToField() {
    // The To combo is the field that takes the focus.
    to_->setFocus(Qt::OtherFocusReason);
}

void CDefectView::ChangeStatus() {
    QuilApplication::RunCommand([this] {
        ContextGuard context("changing status");
        // The id is read before the modal dialog and passed to ApplyStatusChange along with the
        // chosen status and comment.
        const qint32 defectId = doc_.Current().Record().Defect_ID;
        CStatusTransitionDialog dialog(doc_.Lookups(), doc_.Current().Record().StatusID, prompt_,
                                       this);
        {
            // The idle connection must not close under the open dialog, nor a refresh change
            // the defect it is about.
            const ScopedCount keepOpen = doc_.KeepOpen();
            const ScopedCount dialogOpen = doc_.DialogOpen();
            // Cancel returns from the lambda. The scoped counts end with this block, before the
            // change is applied.
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
        // A refused status change leaves the form as it was.
        if (!doc_.Current().ApplyStatusChange(defectId, dialog.CurrentStatus(), dialog.Comment()))
            return;
        // The status change counts as an edit, so the form is marked modified and the document
        // told.
        OnUserChange();
        // Only what the status change touched: typed text not yet in the record stays.
        ShowStatus(doc_.Current().Record().StatusID);
        // The history is reloaded only when it is shown; otherwise OnPageChanged loads it when its
        // tab is chosen.
        if (shownPage_ == FormPage::History)
            LoadPage(FormPage::History, doc_.Current().Record());
    });
}

} // namespace quil
