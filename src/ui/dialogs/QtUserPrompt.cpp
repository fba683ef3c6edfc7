/*
 * Answers the core's UserPrompt questions with Qt dialogs parented to the main window. Each
 * question opens its dialog inside a DialogCursor, which takes the dialog hold and suspends the
 * wait cursor for as long as the dialog runs, and inside a ModalWindow, which notices when the
 * dialog was deleted during exec so that the answer falls back to a cancel or the initial value.
 * The wait cursor is one application override cursor, counted by waitDepth_ for the core's wait
 * scopes and by dialogDepth_ for open dialogs, and applied only while the first is above zero and
 * the second is zero.
 */
#include "QtUserPrompt.h"

#include "DBRetryDialog.h"
#include "DatabaseAdministration.h"
#include "FirstUserDialog.h"
#include "HelpWindow.h"
#include "HintDialog.h"
#include "LoginDialog.h"
#include "PasswordDialog.h"
#include "SelectWorkflowDialog.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "ui/defect/TemplateSelectionDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace quil {
namespace {

// Owns a modal window for one question. The window's parent may delete it while it runs (the
// main window closing under it), so the owner holds it by a guarded pointer.
template <typename Window> class ModalWindow {
public:
    // Takes ownership of a window just created; the guarded pointer turns null if something else
    // deletes it.
    explicit ModalWindow(Window* window) : window_(window) {}
    // Deleting the null pointer left after another owner deleted the window does nothing, so there
    // is no double delete.
    ~ModalWindow() { delete window_.data(); }
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;
    Window* operator->() const { return window_.data(); }
    Window* get() const { return window_.data(); }
    // Checked after exec and before any result is read: false means the window is gone.
    explicit operator bool() const { return !window_.isNull(); }

private:
    QPointer<Window> window_;
};

// first is the default button; second is the alternative made default by mb::DefaultSecond, or
// NoButton when the set has only one answer.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton second = QMessageBox::NoButton;
};

// Any style whose button bits match none of these cases shows a single OK.
ButtonSet ButtonsFor(unsigned style) {
    switch (style & mb::ButtonMask) {
    case mb::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case mb::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::No};
    case mb::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case mb::RetryCancel:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

QMessageBox::Icon IconFor(unsigned style) {
    switch (style & mb::IconMask) {
    case mb::IconError:
        return QMessageBox::Critical;
    case mb::IconQuestion:
        return QMessageBox::Question;
    case mb::IconWarning:
        return QMessageBox::Warning;
    case mb::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Every other button code, Cancel included, is answered as Cancel.
int AnswerFor(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return answer::Ok;
    case QMessageBox::Yes:
        return answer::Yes;
    case QMessageBox::No:
        return answer::No;
    case QMessageBox::Retry:
        return answer::Retry;
    default:
        return answer::Cancel;
    }
}

// The extension a name filter such as "Komma getrennte Liste (*.csv)" stands for: its first
// pattern when that is a plain "*.ext"; empty otherwise.
QString FilterExtension(const QString& nameFilter) {
    // The last parenthesis pair is used, so parentheses earlier in the description do not count;
    // without a pair the whole filter is read as patterns.
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    // Example: "Text (*.txt *.log)" gives "*.txt" and so "txt"; "All files (*)" gives "*", which
    // does not start with "*." and yields empty; "*.c*" yields empty as it still holds a wildcard.
    const QString first = patterns.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString extension = first.mid(2);
    const bool plain = !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
                       !extension.contains(QLatin1Char('?')) &&
                       !extension.contains(QLatin1Char('['));
    return plain ? extension : QString();
}

// A file dialog that, when saving, gives a name typed without an extension the extension of
// the type chosen in the dialog, so that the file is written in the chosen type; an extension
// typed by hand stays. A type without one plain extension falls back to the fixed suffix.
class TypedFileDialog : public QFileDialog {
public:
    // The fallback suffix is the default until accept picks the chosen type's own.
    TypedFileDialog(QWidget* parent, const QString& caption, const QString& fallbackSuffix)
        : QFileDialog(parent, caption), fallbackSuffix_(fallbackSuffix) {
        setDefaultSuffix(fallbackSuffix);
    }

    // The dialog adds its default suffix, and asks about overwriting, only on accepting: the
    // type chosen last is set just before.
    void accept() override {
        // Opening a file takes the name as it is, so only saving changes the suffix.
        if (acceptMode() == AcceptSave) {
            const QString extension = FilterExtension(selectedNameFilter());
            setDefaultSuffix(extension.isEmpty() ? fallbackSuffix_ : extension);
        }
        QFileDialog::accept();
    }

private:
    QString fallbackSuffix_;
};

} // namespace

// Example: "CSV|*.csv;*.txt|All|*.*||" splits into six parts and becomes "CSV (*.csv *.txt);;All
// (*.*)"; a pair is read only when both parts exist, so a lone trailing part is ignored.
QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break; // the "||" that ends the list
        // Skipping empty parts drops the gap in ";;", and trimming turns "*.a; *.b" into "*.a
        // *.b".
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        const QString joined = patterns.join(QLatin1Char(' '));
        const QString shown = QStringLiteral("(%1)").arg(joined);
        // A description that already shows its patterns gets them only once.
        entries.append(description.endsWith(shown)
                           ? description
                           : QStringLiteral("%1 %2").arg(description, shown));
    }
    return entries.join(QStringLiteral(";;"));
}

// The hold is taken before the cursor is suspended; the destructor restores the cursor first, and
// the hold member is released afterwards. Without a hold function the member is a default
// ScopedCount.
class QtUserPrompt::DialogCursor {
public:
    explicit DialogCursor(QtUserPrompt& prompt)
        : prompt_(prompt), open_(prompt.dialogHold_ ? prompt.dialogHold_() : ScopedCount()) {
        prompt_.SuspendWaitCursor();
    }
    ~DialogCursor() { prompt_.ResumeWaitCursor(); }
    DialogCursor(const DialogCursor&) = delete;
    DialogCursor& operator=(const DialogCursor&) = delete;

private:
    QtUserPrompt& prompt_;
    ScopedCount open_;
};

QtUserPrompt::QtUserPrompt(LocalSettings& settings) : settings_(settings) {}

// An override cursor still applied is removed, so the application is not left showing the wait
// cursor.
QtUserPrompt::~QtUserPrompt() {
    if (cursorApplied_)
        QApplication::restoreOverrideCursor();
}

int QtUserPrompt::MessageBox(const QString& text, unsigned style) {
    return DetailedMessageBox(text, QString(), style);
}

int QtUserPrompt::DetailedMessageBox(const QString& text, const QString& details, unsigned style) {
    const DialogCursor cursor(*this);
    const ButtonSet set = ButtonsFor(style);
    ModalWindow<QMessageBox> box(new QMessageBox(IconFor(style), MessageText(msg::ApplicationTitle),
                                                 text, set.buttons, mainWindow_));
    // Texts carry file names, database texts and engine messages: never read as markup.
    box->setTextFormat(Qt::PlainText);
    // The codes and records are for whoever reports the failure; the text says what happened.
    box->setDetailedText(details);
    // DefaultSecond only applies when the set has a second button: for an OK-only box, OK stays
    // the default.
    box->setDefaultButton((style & mb::DefaultSecond) && set.second != QMessageBox::NoButton
                              ? set.second
                              : set.first);
    // The raise is queued for the event loop that exec starts, so it runs once the box is shown;
    // with the box as the timer's context, the call is dropped if the box is deleted first.
    if (style & mb::SetForeground) {
        QMessageBox* shown = box.get();
        QTimer::singleShot(0, shown, [shown] {
            shown->raise();
            shown->activateWindow();
        });
    }
    const int button = box->exec();
    // A box deleted during exec is answered as Cancel, whatever code exec returned.
    return box ? AnswerFor(button) : answer::Cancel;
}

// If the dialog was deleted, the answer is the second result when a second button was offered,
// else the first, with false in the answer's flag.
HintAnswer QtUserPrompt::Hint(const HintRequest& request) {
    const DialogCursor cursor(*this);
    ModalWindow<CHintDialog> dialog(new CHintDialog(request, mainWindow_));
    dialog->exec();
    if (!dialog)
        return {request.secondButton.isEmpty() ? request.firstResult : request.secondResult, false};
    return dialog->Answer();
}

// The dialog's parent is the main window only when the request asks for it, and null otherwise.
int QtUserPrompt::RetryDialog(const RetryRequest& request) {
    const DialogCursor cursor(*this);
    QWidget* owner = request.ownedByMainWindow ? mainWindow_.data() : nullptr;
    ModalWindow<CDBRetryDialog> dialog(
        new CDBRetryDialog(request.countdownSeconds, owner, request.message));
    dialog->SetIcon(request.icon);
    dialog->SetOwnerFlashCount(request.ownerFlashCount);
    dialog->SetHideWithOwner(request.hideWithOwner);
    const int code = dialog->exec();
    // The Retry button and the expired countdown both mean: try again.
    return code == CDBRetryDialog::kCancel ? answer::Cancel : answer::Retry;
}

// A folder choice uses a plain QFileDialog starting at the initial name as a directory; every
// other mode goes through TypedFileDialog.
std::optional<QString> QtUserPrompt::ChooseFile(const FileChoice& choice) {
    const DialogCursor cursor(*this);
    if (choice.mode == FileChoice::Mode::Folder) {
        ModalWindow<QFileDialog> dialog(
            new QFileDialog(mainWindow_, QStringLiteral("Choose Folder"), choice.initialName));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        // Short-circuit order matters: the dialog is checked for deletion before its selected
        // files are read.
        if (dialog->exec() != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        return dialog->selectedFiles().first();
    }
    const bool save = choice.mode == FileChoice::Mode::Save;
    // ".csv" becomes "csv", the form TypedFileDialog's fallback is compared in.
    QString suffix = choice.defaultSuffix;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    ModalWindow<QFileDialog> dialog(new TypedFileDialog(
        mainWindow_, save ? QStringLiteral("Save As") : QStringLiteral("Open"), suffix));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is switched off when the caller did not ask for it.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !choice.overwritePrompt);
    const QString filter = QtFileFilter(choice.filter);
    // An empty translated filter leaves the dialog's own filter in place.
    if (!filter.isEmpty())
        dialog->setNameFilters(filter.split(QStringLiteral(";;")));
    // Directories stay listed so the user can still navigate, while "." and ".." are hidden.
    if (choice.executablesOnly)
        dialog->setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    // A name with a slash also sets the folder: "/tmp/out.csv" opens in /tmp with out.csv
    // preselected; a bare name is only preselected in the dialog's starting folder.
    if (!choice.initialName.isEmpty()) {
        const QFileInfo initial(choice.initialName);
        if (choice.initialName.contains(QLatin1Char('/')))
            dialog->setDirectory(initial.absolutePath());
        dialog->selectFile(initial.fileName());
    }
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

// The help request opens the user guide over the dialog; with the dialog as the connection's
// context, the connection ends with it. A deleted dialog returns the initial choice.
int QtUserPrompt::SelectWorkflow(int initialChoice) {
    const DialogCursor cursor(*this);
    ModalWindow<CSelectWorkflowDialog> dialog(
        new CSelectWorkflowDialog(initialChoice, mainWindow_));
    CSelectWorkflowDialog* shown = dialog.get();
    QObject::connect(shown, &CSelectWorkflowDialog::helpRequested, shown,
                     [shown] { ShowUserGuide(shown, QStringLiteral("First start")); });
    dialog->exec();
    return dialog ? dialog->Choice() : initialChoice;
}

// Only the open result yields a path; any other close, or a deleted dialog, yields nullopt.
std::optional<QString> QtUserPrompt::AdministrationDialog() {
    const DialogCursor cursor(*this);
    ModalWindow<CDatabaseAdministration> dialog(
        new CDatabaseAdministration(settings_, *this, mainWindow_));
    const int result = dialog->exec();
    if (!dialog || result != AdministrationCommands::kOpenResult)
        return std::nullopt;
    return dialog->ChosenPath();
}

// Accepted becomes Ok and 0 becomes Cancel; any other code the dialog closed with passes through
// unchanged as the answer. A deleted dialog returns a default LoginAnswer.
LoginAnswer QtUserPrompt::LoginDialog(const LoginRequest& request) {
    const DialogCursor cursor(*this);
    ModalWindow<CLoginDialog> dialog(new CLoginDialog(request, mainWindow_));
    const int result = dialog->exec();
    if (!dialog)
        return {};
    return {result == QDialog::Accepted ? answer::Ok
            : result == 0               ? answer::Cancel
                                        : result,
            dialog->Selected()};
}

std::optional<FirstUser> QtUserPrompt::FirstUserDialog(const FirstUser& suggested) {
    const DialogCursor cursor(*this);
    ModalWindow<CFirstUserDialog> dialog(new CFirstUserDialog(suggested, mainWindow_));
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    return dialog->Entered();
}

std::optional<int> QtUserPrompt::SelectTemplate(const QStringList& subjects, int initialRow) {
    const DialogCursor cursor(*this);
    ModalWindow<CTemplateSelectionDialog> dialog(
        new CTemplateSelectionDialog(subjects, initialRow, mainWindow_));
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    return dialog->Chosen();
}

std::optional<QString> QtUserPrompt::AskPassword(const QString& displayAddress,
                                                 const QString& user) {
    const DialogCursor cursor(*this);
    ModalWindow<CPasswordDialog> dialog(new CPasswordDialog(displayAddress, user, mainWindow_));
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    return dialog->Password();
}

// Example: on, on, off leaves waitDepth_ at 1 and the cursor applied; an off at depth 0 is ignored
// so the count never goes negative. While a dialog is open the cursor stays off and comes back in
// ResumeWaitCursor.
void QtUserPrompt::SetWaitCursor(bool on) {
    // The core pairs every start with an end (a dialog in between suspends and restores).
    if (on) {
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        --waitDepth_;
    }
    const bool wanted = waitDepth_ > 0 && dialogDepth_ == 0;
    if (wanted && !cursorApplied_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!wanted && cursorApplied_)
        QApplication::restoreOverrideCursor();
    cursorApplied_ = wanted;
}

// Nested dialogs each raise the count, but only the first finds the cursor applied and removes it.
void QtUserPrompt::SuspendWaitCursor() {
    ++dialogDepth_;
    if (cursorApplied_) {
        QApplication::restoreOverrideCursor();
        cursorApplied_ = false;
    }
}

// Only the last dialog to close reapplies the cursor, and only if the core is still inside a wait
// scope.
void QtUserPrompt::ResumeWaitCursor() {
    --dialogDepth_;
    if (dialogDepth_ == 0 && waitDepth_ > 0 && !cursorApplied_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorApplied_ = true;
    }
}

// Without a hook the state is not shown anywhere.
void QtUserPrompt::ReportConnection(ConnectionState state) {
    if (connectionHook_)
        connectionHook_(state);
}

// The file opens in the desktop's default application for its type; a failure to open is not
// reported.
void QtUserPrompt::ShowTextFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quil
