#pragma once

#include "document/OptionsValues.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace quil {

class HotkeyEdit;

// The page "&Other": the user's hotkey, background activity and notification, and this
// workstation's tray icon.
class COtherOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit COtherOptionsPage(QWidget* parent = nullptr);
    void Fill(const OptionsValues& values);
    void Take(OptionsValues& values) const;

private:
    HotkeyEdit* hotkey_;
    QCheckBox* systray_;
    QComboBox* autoCloseDB_;
    QComboBox* autoRefreshList_;
    QCheckBox* notifyOfChanges_;
};

} // namespace quil
