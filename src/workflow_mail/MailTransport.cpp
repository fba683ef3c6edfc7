/*
 * Sends a notification by piping its MIME text into a sendmail-style program. The result is
 * Unavailable when the program cannot be resolved or started, Sent on exit code 0, and Failed with
 * the exit code otherwise. The wait runs in slices, so the user can cancel a mail program that
 * hangs.
 */
#include "MailTransport.h"

#include "ProcessRunner.h"
#include "ToolCommand.h"

#include <QSysInfo>

namespace quil {

SendmailTransport::SendmailTransport(QString program, ProcessRunner& runner, int sliceMilliseconds)
    : program_(std::move(program)), runner_(runner), sliceMilliseconds_(sliceMilliseconds) {}

TransportResult SendmailTransport::Send(const MailMessage& message) {
    using Status = TransportResult::Status;
    // The program is checked before the MIME text is built, so a missing program costs no encoding
    // work.
    if (std::holds_alternative<int>(ResolveProgram(program_)))
        return {Status::Unavailable, 0};
    const QByteArray mime =
        BuildMimeMessage(message, QDateTime::currentDateTime(), QSysInfo::machineHostName());
    auto started = runner_.Start({program_, {QStringLiteral("-t"), QStringLiteral("-i")}, mime});
    if (std::holds_alternative<int>(started))
        return {Status::Unavailable, 0};
    RunningProcess& process = *std::get<std::unique_ptr<RunningProcess>>(started);
    // A cancel by the user returns kCancelledToolCode, which is non-zero and so ends up as Failed
    // with that code.
    const int code = WaitWithPatience(process, sliceMilliseconds_);
    if (code == 0)
        return {Status::Sent, 0};
    return {Status::Failed, code};
}

} // namespace quil
