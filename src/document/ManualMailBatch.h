#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

namespace quil {

class DefectNotifier;
class DocumentFrame;
class UserPrompt;
struct DefectRecord;
struct LocalSettings;
struct LookupLists;
struct SendDialogHistory;

// The window's side of a batch of mails sent by hand: the send dialog and the progress.
class ManualMailWindow {
public:
    virtual ~ManualMailWindow() = default;
    // The send dialog over the choices, which it changes; false when the user cancelled it.
    virtual bool ChooseRecipients(SendDialogHistory& choices) = 0;
    // The mail at the index (from 0) of the total is about to go: the window shows it and lets
    // the user's input in, a stop among it.
    virtual void ShowSending(int index, int total) = 0;
    // Whether the user asked to stop: the mail in progress was the last one.
    virtual bool StopRequested() const = 0;
};

// The mails sent by hand for the defects selected in the list. More than two are mailed only
// after a question; the send dialog then chooses whom (the choices are remembered), and the
// dialog opens with the defect's addressee checked and with this workstation's mail method,
// unless it sends no mail, when the method chosen last is offered. Each defect in turn is
// made current and mailed to its own people; one that can no longer be read or has nobody to
// mail to is skipped. A mail that fails ends the batch, as does the user's stop; the status
// text says which mail goes, and is cleared on every way out.
class ManualMailBatch {
public:
    // Makes the defect current; its record, or nullptr when it can no longer be read.
    using TurnTo = std::function<const DefectRecord*(qint32 defectId)>;

    // Without a notifier nothing sends mail: the first mail fails.
    ManualMailBatch(LocalSettings& settings, const LookupLists& lookups, DefectNotifier* notifier,
                    DocumentFrame& frame, UserPrompt& prompt);
    void Run(const std::vector<qint32>& defectIds, const TurnTo& turnTo, ManualMailWindow& window);

private:
    bool ChooseRecipients(std::size_t defects, ManualMailWindow& window);
    void SendEach(const std::vector<qint32>& defectIds, const TurnTo& turnTo,
                  ManualMailWindow& window);

    LocalSettings& settings_;
    const LookupLists& lookups_;
    DefectNotifier* notifier_;
    DocumentFrame& frame_;
    UserPrompt& prompt_;
};

} // namespace quil
