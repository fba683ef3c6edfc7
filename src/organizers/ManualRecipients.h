#pragma once

#include <QString>

namespace quil {

struct DefectRecord;
struct LookupLists;
struct SendDialogHistory;

// The recipients of a mail sent by hand for one defect, as the send dialog chose them: the
// additional addresses, then the e-mail address of the defect's author, then that of its
// addressee, joined with ",". A stakeholder that cannot be found adds nothing; an empty
// result means nobody to send to.
QString ManualRecipients(const SendDialogHistory& choice, const LookupLists& lookups,
                         const DefectRecord& defect);

} // namespace quil
