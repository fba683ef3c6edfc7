#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace quil {

struct DefectRecord;
struct LookupLists;
struct StakeholderEntry;

// "[Quillon] %d:%s '%s'": the defect id, its status name (empty when unknown) and its subject.
QString ComposeMailSubject(const DefectRecord& record, const LookupLists& lists);

// The comment (when there is one) and its separator, the template with its tokens replaced by
// the defect's column texts, then the footer, which quotes the homepage when there is one. A bad
// token ends the template at an error marker; the mail still goes. The template's own line ends are
// kept.
QString ComposeMailBody(const QString& comment, const QString& mailTemplate,
                        const DefectRecord& record, const LookupLists& lists,
                        const QString& homepage);

// Whom one notification goes to. The shared database names its users by id, and a user may
// have been deleted from the lists since the defect was written: such an addressee is no
// failure of the program but a mail that cannot go.
struct MailRecipients {
    QString addresses;             // empty: nobody to notify
    bool addresseeMissing = false; // the addressee is no stakeholder of the database
};

// The explicit recipient text when it is not empty, else the addressee's e-mail address;
// nobody when the addressee has no address.
MailRecipients ResolveMailRecipients(const DefectRecord& record, const LookupLists& lists,
                                     const QString& explicitRecipients);

enum class RecipientClass { Originator, To };

struct MailRecipient {
    RecipientClass recipientClass = RecipientClass::To;
    QString name;    // the bare address
    QString address; // "SMTP:" and the bare address
};

// The addresses between spaces, commas and semicolons, in order: a set, so an address given
// twice (the author who is the addressee too) is mailed once, and an empty piece is no address.
QStringList MailAddressSet(const QString& addresses);

// One recipient per address of the set.
std::vector<MailRecipient> SplitMailRecipients(const QString& addresses,
                                               RecipientClass recipientClass);

// The form the mail tool receives: the set's addresses joined by ",".
QString JoinToolRecipients(const QString& addresses);

// The text with every line end ("\r\n", a lone "\r" or "\n") written as lineEnd, so that a
// template's "\r\n" and a comment's "\n" end up alike, each converted once.
QString NormalizeLineEnds(const QString& text, const QString& lineEnd);

} // namespace quil
