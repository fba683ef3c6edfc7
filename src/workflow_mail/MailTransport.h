#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace quil {

class ProcessRunner;

struct MailAddress {
    QString name; // may be empty
    QString address;
};

// One notification as a transport takes it: sender, recipients, subject, text and files.
struct MailMessage {
    MailAddress from;    // an empty address leaves the sender to the mail system
    MailAddress replyTo; // where replies go when not to the sender; may be empty
    std::vector<MailAddress> to;
    QString subject;
    QString body;            // line ends "\n"
    QStringList attachments; // the files' paths, each attached as it is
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

// The message in MIME: UTF-8 text, encoded subject and names, From, Reply-To, To, Date and
// Message-ID, and each file that can be read as a part of its own, of the type its name and
// content tell, under its own name.
QByteArray BuildMimeMessage(const MailMessage& message, const QDateTime& date,
                            const QString& messageIdDomain);

} // namespace quil
