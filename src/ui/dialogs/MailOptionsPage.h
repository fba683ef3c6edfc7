#pragma once

#include "document/OptionsValues.h"

#include <QWidget>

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
    void Take(OptionsValues& values) const;

private:
    QRadioButton* systemMail_;
    QRadioButton* tool_;
    QRadioButton* noMail_;
    QLineEdit* sendmailProgram_;
    QCheckBox* includeAttachments_;
};

} // namespace quil
