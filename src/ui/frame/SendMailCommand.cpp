#include "SendMailCommand.h"

#include "MainFrame.h"
#include "base/MessageIds.h"
#include "base/Messages.h"
#include "base/UserPrompt.h"
#include "document/DefectDoc.h"
#include "document/ManualRecipients.h"
#include "ui/defect/SendMailDialog.h"
#include "ui/defect/SendProgressDialog.h"
#include "workstation/LocalSettings.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace quil {
namespace {

// More selected defects than this are sent only after a question.
constexpr std::size_t kDefectsWithoutQuestion = 2;

// The configured method preselects its entry; "no mail" leaves the remembered one.
int MethodIndex(int configuredMethod, int remembered) {
    if (configuredMethod == mail_method::SystemMail)
        return 0;
    if (configuredMethod == mail_method::ExternalTool)
        return 1;
    return remembered;
}

bool SomebodyChosen(const SendDialogHistory& choices) {
    return choices.to || choices.from || (choices.extra && !choices.address.trimmed().isEmpty());
}

} // namespace

void SendMailForSelection(CDefectDoc& doc, CMainFrame& frame, LocalSettings& settings) {
    if (!doc.List().HasView() || !doc.Current().Save(true))
        return;
    const std::vector<qint32> ids = doc.List().SelectedDefectIds();
    if (ids.empty())
        return;
    if (ids.size() > kDefectsWithoutQuestion &&
        ShowMessage(msg::SendForSeveralDefects, mb::YesNo) != answer::Yes)
        return;

    SendDialogHistory& choices = settings.sendHistory;
    choices.to = true;
    choices.sendMethod = MethodIndex(settings.mail.method, choices.sendMethod);
    {
        CSendMailDialog dialog(choices, &frame);
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.ReadChoices(choices);
    }
    if (!SomebodyChosen(choices))
        return;

    ManualMail mail;
    mail.comment = choices.comment;
    mail.includeAttachments = choices.attach;
    mail.method = choices.sendMethod == 1 ? mail_method::ExternalTool : mail_method::SystemMail;
    const int total = int(ids.size());
    CSendProgressDialog progress(total, &frame);
    frame.setEnabled(false);
    // Only the progress dialog answers meanwhile: a window of its own, it may be enabled.
    progress.setEnabled(true);
    frame.BeginMailBatch(&progress);
    const auto restore = qScopeGuard([&frame] {
        frame.setEnabled(true);
        frame.SetStatusText(QString());
        frame.EndMailBatch();
    });
    progress.show();
    for (int i = 0; i < total && !progress.StopRequested(); ++i) {
        progress.ShowSent(i);
        frame.SetStatusText(FormatMessage(msg::SendingNotification, i + 1, total));
        QCoreApplication::processEvents();
        if (progress.StopRequested())
            break;
        doc.GoToDefect(ids[std::size_t(i)]);
        if (doc.Current().Id() != ids[std::size_t(i)] || !doc.Current().IsLoaded())
            continue;
        mail.recipients = ManualRecipients(choices, doc.Lookups(), doc.Current().Record());
        if (mail.recipients.isEmpty())
            continue;
        if (!doc.SendManualMail(mail))
            break;
    }
}

} // namespace quil
