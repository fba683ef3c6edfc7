#pragma once

#include "document/OptionsValues.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace quil {

class UserPrompt;

// The page "Mail": how this workstation sends its notifications.
class CMailOptionsPage : public QWidget {
    Q_OBJECT
public:
    // Asks through the prompt: file choices, and why a value is refused.
    explicit CMailOptionsPage(UserPrompt& prompt, QWidget* parent = nullptr);
    void Fill(const OptionsValues& values);
    // Takes the fields when the system mail's program passes its check; otherwise the user was
    // told, the program has the focus (after show has brought the page up), and false keeps
    // the page open.
    bool Take(OptionsValues& values, const std::function<void()>& show = {});

private:
    UserPrompt& prompt_;
    QRadioButton* systemMail_;
    QRadioButton* tool_;
    QRadioButton* noMail_;
    QLineEdit* sendmailProgram_;
    QCheckBox* includeAttachments_;
};

} // namespace quil
