// GLib's headers name a member "signals", which Qt defines as a word of its own: GMime comes
// first, and this file is compiled without the shared precompiled Qt headers.
#include <gmime/gmime.h>

#include "MailTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <memory>
#include <vector>

namespace quil {

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GOwned = std::unique_ptr<T, GObjectRelease>;

void EnsureGMime() {
    static const bool initialized = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialized);
}

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

void SetContent(GMimePart* part, const QByteArray& content) {
    GOwned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(
        content.constData(), static_cast<size_t>(content.size())));
    GOwned<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

// The text as UTF-8 bytes under the label "utf-8". GMime's own text setter converts a text
// whose letters all fit Latin-1 into ISO-8859-1, so the label and the bytes come from one
// place here.
GOwned<GMimeTextPart> Utf8TextPart(const QString& body) {
    GOwned<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    SetContent(GMIME_PART(text.get()), Utf8(body));
    g_mime_text_part_set_charset(text.get(), "utf-8");
    return text;
}

// The file as a base64 part; nothing when it cannot be read.
GOwned<GMimePart> FilePart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray content = file.readAll();
    const QStringList type =
        QMimeDatabase().mimeTypeForFileNameAndData(path, content).name().split(QLatin1Char('/'));
    GOwned<GMimePart> part(g_mime_part_new_with_type(Utf8(type.value(0)).constData(),
                                                     Utf8(type.value(1)).constData()));
    g_mime_part_set_filename(part.get(), Utf8(QFileInfo(path).fileName()).constData());
    SetContent(part.get(), content);
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

} // namespace

QByteArray BuildMimeMessage(const MailMessage& message, const QDateTime& date,
                            const QString& messageIdDomain) {
    EnsureGMime();
    GOwned<GMimeMessage> mime(g_mime_message_new(TRUE));
    if (!message.from.address.isEmpty())
        g_mime_message_add_mailbox(mime.get(), GMIME_ADDRESS_TYPE_FROM,
                                   Utf8(message.from.name).constData(),
                                   Utf8(message.from.address).constData());
    if (!message.replyTo.address.isEmpty())
        g_mime_message_add_mailbox(mime.get(), GMIME_ADDRESS_TYPE_REPLY_TO,
                                   Utf8(message.replyTo.name).constData(),
                                   Utf8(message.replyTo.address).constData());
    for (const MailAddress& recipient : message.to)
        g_mime_message_add_mailbox(mime.get(), GMIME_ADDRESS_TYPE_TO,
                                   Utf8(recipient.name).constData(),
                                   Utf8(recipient.address).constData());
    g_mime_message_set_subject(mime.get(), Utf8(message.subject).constData(), "utf-8");

    GDateTime* when = g_date_time_new_from_unix_local(date.toSecsSinceEpoch());
    g_mime_message_set_date(mime.get(), when);
    g_date_time_unref(when);
    char* id = g_mime_utils_generate_message_id(Utf8(messageIdDomain).constData());
    g_mime_message_set_message_id(mime.get(), id);
    g_free(id);

    GOwned<GMimeTextPart> text = Utf8TextPart(message.body);

    std::vector<GOwned<GMimePart>> files;
    for (const QString& path : message.attachments)
        if (GOwned<GMimePart> file = FilePart(path))
            files.push_back(std::move(file));
    if (files.empty()) {
        g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(text.get()));
    } else {
        GOwned<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        for (const GOwned<GMimePart>& file : files)
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(file.get()));
        g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(mixed.get()));
    }
    // Every part in 7-bit form, so that any mail system carries it unchanged.
    g_mime_object_encode(GMIME_OBJECT(mime.get()), GMIME_ENCODING_CONSTRAINT_7BIT);
    char* written = g_mime_object_to_string(GMIME_OBJECT(mime.get()), nullptr);
    const QByteArray result(written);
    g_free(written);
    return result;
}

} // namespace quil
