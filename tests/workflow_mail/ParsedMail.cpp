// GLib's headers name a member "signals", which Qt defines as a word of its own: GMime comes
// first, and this file is compiled without the shared precompiled Qt headers.
#include <gmime/gmime.h>

#include "ParsedMail.h"

namespace quil::test {

namespace {

// Converts a GLib-allocated UTF-8 string and frees it with g_free. It is used only for strings the
// caller owns, the MIME type and the decoded text, and not for borrowed ones such as the subject
// or a filename.
QString TakeText(char* text) {
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// The data wrapper writes the part's content with its transfer encoding undone, so the result
// holds the raw attachment bytes. They are copied into a QByteArray before the stream that owns
// the GByteArray is released.
QByteArray Decoded(GMimePart* part) {
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), stream);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    const QByteArray result(reinterpret_cast<const char*>(bytes->data),
                            static_cast<qsizetype>(bytes->len));
    g_object_unref(stream);
    return result;
}

} // namespace

std::optional<ParsedMail> ParseMail(const QByteArray& bytes) {
    // The function-local static runs g_mime_init exactly once per process, on the first parse, and
    // C++ makes that initialization thread-safe.
    static const bool initialized = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialized);
    GMimeStream* stream =
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    // A null message means the parser could not build a message from the bytes, which the caller
    // sees as nullopt.
    if (!message)
        return std::nullopt;

    ParsedMail mail;
    InternetAddressList* from = g_mime_message_get_from(message);
    // Only the first From address is read, as a mailbox. Its display name may be empty.
    if (internet_address_list_length(from) > 0) {
        InternetAddress* sender = internet_address_list_get_address(from, 0);
        mail.fromName = QString::fromUtf8(internet_address_get_name(sender));
        mail.fromAddress =
            QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(sender)));
    }
    InternetAddressList* replyTo = g_mime_message_get_reply_to(message);
    if (internet_address_list_length(replyTo) > 0)
        mail.replyTo = QString::fromUtf8(internet_address_mailbox_get_addr(
            INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(replyTo, 0))));
    InternetAddressList* to = g_mime_message_get_to(message);
    // Each address and its display name are appended in step, so to[i] and toNames[i] describe the
    // same recipient.
    for (int i = 0; i < internet_address_list_length(to); ++i) {
        InternetAddress* recipient = internet_address_list_get_address(to, i);
        mail.to.append(QString::fromUtf8(
            internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(recipient))));
        mail.toNames.append(QString::fromUtf8(internet_address_get_name(recipient)));
    }
    mail.subject = QString::fromUtf8(g_mime_message_get_subject(message));
    // Only the presence of Date and Message-Id is recorded, not their values.
    mail.hasDate = g_mime_message_get_date(message) != nullptr;
    mail.hasMessageId = g_mime_message_get_message_id(message) != nullptr;

    GMimeObject* top = g_mime_message_get_mime_part(message);
    GMimeObject* text = top;
    // For a multipart message, part 0 is taken as the text and each later part becomes an
    // attachment in order. Nested multiparts are not descended into.
    if (GMIME_IS_MULTIPART(top)) {
        GMimeMultipart* parts = GMIME_MULTIPART(top);
        text = g_mime_multipart_get_part(parts, 0);
        for (int i = 1; i < g_mime_multipart_get_count(parts); ++i) {
            GMimeObject* file = g_mime_multipart_get_part(parts, i);
            mail.attachments.push_back(
                {TakeText(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(file))),
                 QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(file))),
                 Decoded(GMIME_PART(file))});
        }
    }
    // If the chosen part is not a text part, textType and body stay empty. textType is the raw
    // Content-Type header value, parameters included.
    if (GMIME_IS_TEXT_PART(text)) {
        mail.textType = QString::fromUtf8(g_mime_object_get_header(text, "Content-Type"));
        mail.body = TakeText(g_mime_text_part_get_text(GMIME_TEXT_PART(text)));
    }
    g_object_unref(message);
    return mail;
}

} // namespace quil::test
