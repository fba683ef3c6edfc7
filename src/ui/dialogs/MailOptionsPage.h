#pragma once

#include "document/OptionsValues.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace quil {

// The page "Mail": how this workstation sends its notifications.
class CMailOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit CMailOptionsPage(QWidget* parent = nullptr);
    void Fill(const OptionsValues& values);
    // Takes the fields when the system mail's program passes its check; otherwise the user was
    // told, the program has the focus (after show has brought the page up), and false keeps
    // the page open.
    bool Take(OptionsValues& values, const std::function<void()>& show = {});

private:
    QRadioButton* systemMail_;
    QRadioButton* tool_;
    QRadioButton* noMail_;
    QLineEdit* sendmailProgram_;
    QCheckBox* includeAttachments_;
    QCheckBox* mailOwnChanges_;
};

} // namespace quil
