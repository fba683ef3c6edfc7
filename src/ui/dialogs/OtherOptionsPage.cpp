/*
 * Builds the options page for the hotkey, the tray icon, the background timing and this
 * workstation's attachment folder, reads an OptionsValues into the widgets with Fill and writes
 * them back with Take. Take checks the attachment folder before anything else and returns without
 * touching values when the check fails, so a refused page leaves the earlier values whole. The
 * folder field and its browse button are enabled only for a server database, and for any other
 * database Take treats the folder as empty. Folder browsing and the check's refusal go through the
 * UserPrompt given at construction.
 */
#include "OtherOptionsPage.h"

#include "HotkeyEdit.h"
#include "base/UserPrompt.h"
#include "ui/common/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace quil {
namespace {

// Each entry's minutes are stored as the item's data, which Take reads back with currentData; the
// combo is created without a parent and becomes the page's child when its layout is installed.
QComboBox* MinuteCombo(const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    for (const MinuteEntry& entry : MinuteEntries())
        combo->addItem(entry.text, entry.minutes);
    return combo;
}

// The index comes from MinuteEntryIndex, so the combo's items must be in MinuteEntries' order, as
// MinuteCombo adds them.
void ShowMinutes(QComboBox* combo, int minutes) {
    combo->setCurrentIndex(MinuteEntryIndex(minutes));
}

} // namespace

// The widgets are created without parents; the layouts built here make them children of the page.
COtherOptionsPage::COtherOptionsPage(UserPrompt& prompt, QWidget* parent)
    : QWidget(parent), prompt_(prompt) {
    hotkey_ = new HotkeyEdit;
    hotkey_->setObjectName(QStringLiteral("hotkey"));
    systray_ = new QCheckBox(QStringLiteral("use systray icon"));
    systray_->setObjectName(QStringLiteral("systray"));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The setting is kept as it is: another desktop on this workstation may have one.
        systray_->setEnabled(false);
        systray_->setToolTip(QStringLiteral("This desktop has no notification area, so Quillon "
                                            "cannot show its icon there."));
    }
    // Both combos offer the same MinuteEntries list.
    autoCloseDB_ = MinuteCombo("autoCloseDB");
    autoRefreshList_ = MinuteCombo("autoRefreshList");
    notifyOfChanges_ = new QCheckBox(QStringLiteral("Notify me of new or changed entries."));
    notifyOfChanges_->setObjectName(QStringLiteral("notifyOfChanges"));

    auto* hotkeyRow = new QFormLayout;
    hotkeyRow->addRow(QStringLiteral("Defect entry hotkey:"), hotkey_);

    auto* background = new QGroupBox(QStringLiteral("background activity"));
    auto* backgroundLayout = new QFormLayout(background);
    backgroundLayout->addRow(QStringLiteral("auto close database after"), autoCloseDB_);
    backgroundLayout->addRow(QStringLiteral("auto refresh list every"), autoRefreshList_);
    backgroundLayout->addRow(notifyOfChanges_);

    attachmentRoot_ = new QLineEdit;
    attachmentRoot_->setObjectName(QStringLiteral("workstationAttachmentRoot"));
    attachmentRoot_->setMaxLength(SystemSettings::kFolderBuffer - 1);
    browseAttachmentRoot_ = new QPushButton(QStringLiteral("..."));
    browseAttachmentRoot_->setObjectName(QStringLiteral("browseWorkstationAttachmentRoot"));
    // A push button in a dialog is otherwise an auto-default, so Enter typed in the folder field
    // could open the folder browser instead of reaching the dialog's own default.
    browseAttachmentRoot_->setAutoDefault(false);
    // A square-ish button: for a hint height of 24 pixels the width is 36.
    browseAttachmentRoot_->setFixedWidth(browseAttachmentRoot_->sizeHint().height() * 3 / 2);
    connect(browseAttachmentRoot_, &QPushButton::clicked, this,
            &COtherOptionsPage::BrowseAttachmentRoot);
    auto* attachments = new QGroupBox(QStringLiteral("attachments"));
    auto* attachmentsLayout = new QGridLayout(attachments);
    auto* attachmentLabel = new QLabel(QStringLiteral("Attachment folder on this workstation:"));
    attachmentLabel->setBuddy(attachmentRoot_);
    // The label spans both columns, the field and button share the next row, and the note spans
    // the last; stretching column 0 gives all extra width to the field.
    attachmentsLayout->addWidget(attachmentLabel, 0, 0, 1, 2);
    attachmentsLayout->addWidget(attachmentRoot_, 1, 0);
    attachmentsLayout->addWidget(browseAttachmentRoot_, 1, 1);
    auto* note = new QLabel(
        QStringLiteral("For a server database only: where this workstation reaches the folder "
                       "set on the Global page, when its share is mounted elsewhere here. Empty "
                       "takes the Global page's folder."));
    note->setWordWrap(true);
    attachmentsLayout->addWidget(note, 2, 0, 1, 2);
    attachmentsLayout->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(hotkeyRow);
    layout->addWidget(systray_);
    layout->addWidget(background);
    layout->addWidget(attachments);
    // The trailing stretch keeps the groups at the top when the page is taller than they need.
    layout->addStretch();
}

// The folder text is filled even for a local database, where its field is disabled.
void COtherOptionsPage::Fill(const OptionsValues& values) {
    hotkey_->SetValue(values.hotkey);
    systray_->setChecked(values.systray);
    ShowMinutes(autoCloseDB_, values.autoCloseDB);
    ShowMinutes(autoRefreshList_, values.autoRefreshList);
    notifyOfChanges_->setChecked(values.notifyOfChanges);
    attachmentRoot_->setText(values.workstationAttachmentRoot);
    attachmentRoot_->setEnabled(values.serverDatabase);
    browseAttachmentRoot_->setEnabled(values.serverDatabase);
}

// The folder is read only for a server database and trimmed, so "  /mnt/share " is stored as
// "/mnt/share"; otherwise it becomes empty.
bool COtherOptionsPage::Take(OptionsValues& values, const std::function<void()>& show) {
    const QString attachmentRoot =
        values.serverDatabase ? attachmentRoot_->text().trimmed() : QString();
    // The check sees the new folder together with the one stored so far, which is only overwritten
    // below after the check passes; on refusal show brings the page up and the folder field takes
    // the focus.
    if (!CheckAttachmentFolder(attachmentRoot, values.workstationAttachmentRoot, prompt_))
        return RefuseField(attachmentRoot_, show);
    values.hotkey = hotkey_->Value();
    values.systray = systray_->isChecked();
    values.autoCloseDB = autoCloseDB_->currentData().toInt();
    values.autoRefreshList = autoRefreshList_->currentData().toInt();
    values.notifyOfChanges = notifyOfChanges_->isChecked();
    values.workstationAttachmentRoot = attachmentRoot;
    return true;
}

// The browser starts at the folder in the field; when the user cancels, the field keeps its text.
void COtherOptionsPage::BrowseAttachmentRoot() {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Folder;
    choice.initialName = attachmentRoot_->text();
    if (const std::optional<QString> folder = prompt_.ChooseFile(choice))
        attachmentRoot_->setText(*folder);
}

} // namespace quil
