#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace quil {

class ProcessRunner;

struct MailAddress {
    QString name; // may be empty
    QString address;
};

// One notification as a transport takes it: sender, recipients, subject, text, at most one file.
struct MailMessage {
    MailAddress from; // an empty address leaves the sender to the mail system
    std::vector<MailAddress> to;
    QString subject;
    QString body;       // line ends "\n"
    QString attachment; // the ZIP file's path, or empty
};

struct TransportResult {
    enum class Status { Sent, Unavailable, Failed };
    Status status = Status::Sent;
    int code = 0; // the mail program's exit code when it failed
};

// Hands a message to the system's mail; tests put a double in its place.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual TransportResult Send(const MailMessage& message) = 0;
};

// The sendmail interface every Unix mail transfer agent provides: the program runs with
// "-t -i" (recipients from the headers, a lone dot is no end) and the MIME message on its
// standard input, never through a shell.
class SendmailTransport : public MailTransport {
public:
    SendmailTransport(QString program, ProcessRunner& runner, int sliceMilliseconds);
    TransportResult Send(const MailMessage& message) override;

private:
    QString program_;
    ProcessRunner& runner_;
    int sliceMilliseconds_;
};

// The message in MIME: UTF-8 text, encoded subject and names, From, To, Date and Message-ID,
// and the attachment as application/zip when one is given and can be read.
QByteArray BuildMimeMessage(const MailMessage& message, const QDateTime& date,
                            const QString& messageIdDomain);

} // namespace quil
