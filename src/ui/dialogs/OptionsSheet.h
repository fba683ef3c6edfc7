#pragma once

#include "document/OptionsValues.h"

#include <QDialog>

class QTabWidget;

namespace quil {

class CGlobalOptionsPage;
class UserPrompt;
class CMailOptionsPage;
class COtherOptionsPage;

// The sheet "Options": edits copies of the values; OK takes them only when every page passes
// its checks, and the caller applies them.
class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    COptionsSheet(const OptionsValues& values, UserPrompt& prompt, QWidget* parent = nullptr);

    // The values as the pages hold them at OK.
    const OptionsValues& Values() const { return values_; }

    void accept() override;

private:
    void PageChanged(int index);

    OptionsValues values_;
    QTabWidget* pages_;
    CMailOptionsPage* mail_;
    COtherOptionsPage* other_;
    CGlobalOptionsPage* global_;
    QWidget* globalTab_; // the global page in its scroll area
    int shownPage_ = 0;
};

} // namespace quil
