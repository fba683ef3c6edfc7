#pragma once

#include "document/OptionsValues.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quil {

class UserPrompt;

class HotkeyEdit;

// The page "&Other": the user's hotkey, background activity and notification, and this
// workstation's tray icon and its own attachment folder for a server database.
class COtherOptionsPage : public QWidget {
    Q_OBJECT
public:
    // Asks through the prompt: file choices, and why a value is refused.
    explicit COtherOptionsPage(UserPrompt& prompt, QWidget* parent = nullptr);
    void Fill(const OptionsValues& values);
    // Takes the fields when the attachment folder passes its check; otherwise the user was told,
    // the folder has the focus (after show has brought the page up), and false keeps the page
    // open.
    bool Take(OptionsValues& values, const std::function<void()>& show = {});

private:
    UserPrompt& prompt_;
    void BrowseAttachmentRoot();

    HotkeyEdit* hotkey_;
    QCheckBox* systray_;
    QComboBox* autoCloseDB_;
    QComboBox* autoRefreshList_;
    QCheckBox* notifyOfChanges_;
    QLineEdit* attachmentRoot_;
    QPushButton* browseAttachmentRoot_;
};

} // namespace quil
