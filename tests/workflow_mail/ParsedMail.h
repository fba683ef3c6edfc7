#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quil::test {

// A mail as a MIME reader sees it, read back with GMime.
struct ParsedMail {
    QString fromName;
    QString fromAddress;
    QStringList to;
    QStringList toNames;
    QString subject;
    QString textType; // "text/plain; charset=utf-8" as given
    QString replyTo;  // the first Reply-To address; empty without one
    QString body;
    struct Attachment {
        QString type;
        QString name;
        QByteArray content;
    };
    std::vector<Attachment> attachments; // the parts after the text, in order
    bool hasDate = false;
    bool hasMessageId = false;
};

// Nothing when the bytes are no MIME message.
std::optional<ParsedMail> ParseMail(const QByteArray& bytes);

} // namespace quil::test
