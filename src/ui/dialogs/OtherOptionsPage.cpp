#include "OtherOptionsPage.h"

#include "HotkeyEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace quil {
namespace {

QComboBox* MinuteCombo(const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    for (const MinuteEntry& entry : MinuteEntries())
        combo->addItem(entry.text, entry.minutes);
    return combo;
}

void ShowMinutes(QComboBox* combo, int minutes) {
    combo->setCurrentIndex(MinuteEntryIndex(minutes));
}

} // namespace

COtherOptionsPage::COtherOptionsPage(QWidget* parent) : QWidget(parent) {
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

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(hotkeyRow);
    layout->addWidget(systray_);
    layout->addWidget(background);
    layout->addStretch();
}

void COtherOptionsPage::Fill(const OptionsValues& values) {
    hotkey_->SetValue(values.hotkey);
    systray_->setChecked(values.systray);
    ShowMinutes(autoCloseDB_, values.autoCloseDB);
    ShowMinutes(autoRefreshList_, values.autoRefreshList);
    notifyOfChanges_->setChecked(values.notifyOfChanges);
}

void COtherOptionsPage::Take(OptionsValues& values) const {
    values.hotkey = hotkey_->Value();
    values.systray = systray_->isChecked();
    values.autoCloseDB = autoCloseDB_->currentData().toInt();
    values.autoRefreshList = autoRefreshList_->currentData().toInt();
    values.notifyOfChanges = notifyOfChanges_->isChecked();
}

} // namespace quil
