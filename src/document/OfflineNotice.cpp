/*
 * Reports losing and regaining the database connection. Going offline sets the status bar text and
 * reports NotConnected. Coming back reports Connected and runs backOnline_, which leaves the
 * status text to the callback.
 */
#include "OfflineNotice.h"

#include "DocumentFrame.h"
#include "base/UserPrompt.h"

namespace quil {

OfflineNotice::OfflineNotice(DocumentFrame& frame, UserPrompt& prompt,
                             std::function<void()> backOnline)
    : frame_(frame), prompt_(prompt), backOnline_(std::move(backOnline)) {}

void OfflineNotice::Show(bool online) {
    if (!online) {
        frame_.SetStatusText(NotConnectedText());
        prompt_.ReportConnection(ConnectionState::NotConnected);
        return;
    }
    prompt_.ReportConnection(ConnectionState::Connected);
    if (backOnline_)
        backOnline_();
}

bool OfflineNotice::CloseWithoutDatabase() {
    // With DefaultSecond, No is the default answer, so a plain Enter keeps the program open.
    return prompt_.MessageBox(CloseWithoutDatabaseText(),
                              mb::YesNo | mb::IconWarning | mb::DefaultSecond) == answer::Yes;
}

QString OfflineNotice::NotConnectedText() {
    return QStringLiteral("Not connected to the database. Your changes are kept; the next "
                          "command that needs the database tries again.");
}

QString OfflineNotice::CloseWithoutDatabaseText() {
    return QStringLiteral("Quillon cannot reach the database, so the changes you have not saved "
                          "yet cannot be stored. Close anyway and lose them?");
}

} // namespace quil
