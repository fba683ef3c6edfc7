#pragma once

#include "defects/LookupLists.h"

#include <QString>
#include <vector>

namespace quil {

// The entry data of a line that cannot be chosen.
constexpr qint32 kNoStatusChoice = -1;

// One line of the status transition dialog's list.
struct StatusChoice {
    QString text;
    // The status the line stands for; kNoStatusChoice for a separator or a status that the
    // status list does not carry, neither of which can be chosen.
    qint32 status = kNoStatusChoice;
};

struct StatusChoices {
    std::vector<StatusChoice> entries;
    // The line selected when the list is shown; -1 when the list is empty.
    int selected = -1;
};

// The lines offered for a defect in the current status. Normally the workflow's steps from
// that status in their order, a step that needs comment words marked with " *", the first line
// selected. With showAll every status of the status list, the current one selected (or the
// first when the current one is missing).
StatusChoices BuildStatusChoices(const LookupLists& lists, qint32 currentStatus, bool showAll);

// What the dialog shows for a line's status: its description, empty for a line that stands
// for no status.
QString StatusChoiceDescription(const LookupLists& lists, qint32 status);

// The word count the user must be asked about (msg::TooFewCommentWords) before the workflow's
// step from the current to the new status is taken with this comment; 0 when the comment is
// enough or the step needs no words. The first matching step decides. A step that the workflow does
// not have is an invariant failure.
int MissingCommentWords(const LookupLists& lists, qint32 currentStatus, qint32 newStatus,
                        const QString& comment);

} // namespace quil
