#pragma once

#include "document/OptionsValues.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace quil {

class UserPrompt;

// The page "&Global": the settings every user shares, kept in the database.
class CGlobalOptionsPage : public QWidget {
    Q_OBJECT
public:
    // Asks through the prompt: file choices, and why a value is refused.
    explicit CGlobalOptionsPage(UserPrompt& prompt, QWidget* parent = nullptr);
    void Fill(const OptionsValues& values);
    // Takes the fields when they pass the checks; otherwise the user was told, the offending
    // field has the focus (after show has brought the page up), and false keeps the page open.
    bool Take(OptionsValues& values, const std::function<void()>& show = {});

private:
    UserPrompt& prompt_;
    SharedOptions Fields() const;
    void Browse(Tool tool);
    void BrowseAttachmentRoot();

    QSpinBox* compressEveryNDays_;
    QComboBox* compressGrowthFactor_;
    QSpinBox* backupsToKeep_;
    QPlainTextEdit* emailTemplate_;
    QLineEdit* sendmailTool_;
    QLineEdit* compressionTool_;
    QPushButton* browseMailTool_;
    QPushButton* browseZipTool_;
    QLineEdit* attachmentRoot_;
    QPushButton* browseAttachmentRoot_;
    QLabel* attachmentNote_;
    QLabel* heading_;
    // Only a server database keeps its attachment folder as a setting.
    bool serverDatabase_ = false;
    // A server lets only its administrators change the shared options: the others read them.
    bool editable_ = true;
};

} // namespace quil
