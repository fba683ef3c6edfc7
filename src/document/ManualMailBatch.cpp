/*
 * Sends a hand-written mail for each selected defect. Run first has ChooseRecipients ask about
 * large batches and open the send dialog, which writes the user's choices into
 * settings_.sendHistory. SendEach then reads those same choices back to build one ManualMail and
 * sends it defect by defect through the notifier. A scope guard created between the two steps
 * clears the status text on every return from SendEach.
 */
#include "ManualMailBatch.h"

#include "DefectNotifier.h"
#include "DocumentFrame.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "organizers/ManualRecipients.h"
#include "workstation/LocalSettings.h"

#include <QScopeGuard>

namespace quil {
namespace {

// More selected defects than this are mailed only after a question.
constexpr std::size_t kDefectsWithoutQuestion = 2;

// The workstation's own method is offered first; one that sends no mail leaves the choice of
// the last batch.
MailMethod OfferedMethod(MailMethod configured, MailMethod remembered) {
    // Any other method, such as NoMail or NotConfigured, gives back the remembered one.
    return configured == MailMethod::SystemMail || configured == MailMethod::ExternalTool
               ? configured
               : remembered;
}

bool SomebodyChosen(const SendDialogHistory& choices) {
    // An extra address counts only when it is non-blank after trimming; with nobody chosen, Run
    // sends nothing.
    return choices.to || choices.from || (choices.extra && !choices.address.trimmed().isEmpty());
}

} // namespace

ManualMailBatch::ManualMailBatch(LocalSettings& settings, const LookupLists& lookups,
                                 DefectNotifier* notifier, DocumentFrame& frame, UserPrompt& prompt)
    : settings_(settings), lookups_(lookups), notifier_(notifier), frame_(frame), prompt_(prompt) {}

void ManualMailBatch::Run(const std::vector<qint32>& defectIds, const TurnTo& turnTo,
                          ManualMailWindow& window) {
    // An empty list returns before any dialog, and no status text has been set yet.
    if (defectIds.empty() || !ChooseRecipients(defectIds.size(), window))
        return;
    // The guard is made only after recipients were chosen, so each early return inside SendEach
    // still clears the status text.
    const auto clearStatus = qScopeGuard([this] { frame_.SetStatusText(QString()); });
    SendEach(defectIds, turnTo, window);
}

bool ManualMailBatch::ChooseRecipients(std::size_t defects, ManualMailWindow& window) {
    // With 3 ids the question comes, since 3 > 2; with 2 the dialog opens straight away.
    if (defects > kDefectsWithoutQuestion &&
        prompt_.ShowMessage(msg::SendForSeveralDefects, mb::YesNo) != answer::Yes)
        return false;
    SendDialogHistory& choices = settings_.sendHistory;
    // The addressee is checked before every dialog, whatever the last batch left.
    choices.to = true;
    choices.sendMethod = OfferedMethod(settings_.mail.method, choices.sendMethod);
    // The dialog writes into settings_.sendHistory, so changed choices are kept even when nobody
    // ends up chosen.
    return window.ChooseRecipients(choices) && SomebodyChosen(choices);
}

void ManualMailBatch::SendEach(const std::vector<qint32>& defectIds, const TurnTo& turnTo,
                               ManualMailWindow& window) {
    const SendDialogHistory& choices = settings_.sendHistory;
    ManualMail mail;
    mail.comment = choices.comment;
    mail.includeAttachments = choices.attach;
    mail.method = choices.sendMethod;
    const int total = int(defectIds.size());
    // The status counts from 1: three defects show 1, 2 and 3 of 3.
    for (int i = 0; i < total && !window.StopRequested(); ++i) {
        frame_.SetStatusText(FormatMessage(msg::SendingNotification, i + 1, total));
        window.ShowSending(i, total);
        // ShowSending lets the user's input through, so the stop is checked again before the
        // defect is made current.
        if (window.StopRequested())
            return;
        const DefectRecord* defect = turnTo(defectIds[std::size_t(i)]);
        if (!defect)
            continue;
        // Recipients are worked out again for each defect, because they depend on that defect's
        // own people.
        mail.recipients = ManualRecipients(choices, lookups_, *defect);
        if (mail.recipients.isEmpty())
            continue;
        // A missing notifier or a failed send returns at once; later defects are not mailed.
        if (!notifier_ || !notifier_->SendManualMail(*defect, mail))
            return;
    }
}

} // namespace quil
