#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace quil {

struct SendDialogHistory;

// "send mails...": whom to notify of the selected defects (their addressee, their author,
// further addresses), by which method, with or without the attachments, and the comment put
// before each mail's text. Shown with the remembered choices; they are read back only after
// "Send".
class CSendMailDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSendMailDialog(const SendDialogHistory& choices, QWidget* parent = nullptr);
    // The choices as the dialog shows them.
    void ReadChoices(SendDialogHistory& choices) const;

private:
    QCheckBox* to_;
    QCheckBox* from_;
    QCheckBox* extra_;
    QLineEdit* addresses_;
    QCheckBox* attach_;
    QComboBox* method_;
    QPlainTextEdit* comment_;
};

} // namespace quil
