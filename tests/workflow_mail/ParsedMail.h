#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace quil::test {

// A mail as a MIME reader sees it, read back with GMime.
struct ParsedMail {
    QString fromName;
    QString fromAddress;
    QStringList to;
    QStringList toNames;
    QString subject;
    QString textType; // "text/plain; charset=utf-8" as given
    QString body;
    QString attachmentType; // empty without an attachment
    QString attachmentName;
    QByteArray attachment;
    bool hasDate = false;
    bool hasMessageId = false;
};

// Nothing when the bytes are no MIME message.
std::optional<ParsedMail> ParseMail(const QByteArray& bytes);

} // namespace quil::test
