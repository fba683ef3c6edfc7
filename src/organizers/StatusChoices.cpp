/*
 * Turns the statuses and workflow transitions of one LookupLists into the lines of the status
 * transition dialog. It also gives the description of a line's status and checks a chosen step's
 * comment against the step's required word count.
 */
#include "StatusChoices.h"

#include "base/Check.h"
#include "workflow_mail/CommentWords.h"

namespace quil {

StatusChoices BuildStatusChoices(const LookupLists& lists, qint32 currentStatus, bool showAll) {
    StatusChoices choices;
    if (showAll) {
        for (const StatusEntry& status : lists.statuses) {
            // Only the first status carrying the current id is selected; for example, a current
            // status at the third place gives selected 2.
            if (choices.selected < 0 && status.id == currentStatus)
                choices.selected = int(choices.entries.size());
            choices.entries.push_back({status.name, status.id});
        }
    } else {
        for (const StatusTransition& step : lists.transitions) {
            if (step.fromStatus != currentStatus)
                continue;
            const StatusEntry* target = FindStatus(lists, step.toStatus);
            StatusChoice choice;
            // A target missing from the status list leaves the text empty and the status
            // kNoStatusChoice, so the line shows (perhaps as " *" alone) but cannot be chosen.
            if (target) {
                choice.text = target->name;
                choice.status = target->id;
            }
            if (step.commentWordsRequired > 0)
                choice.text += QStringLiteral(" *");
            choices.entries.push_back(std::move(choice));
        }
    }
    // The transitions branch never sets selected, so its first line is selected here; an empty
    // list keeps -1.
    if (choices.selected < 0 && !choices.entries.empty())
        choices.selected = 0;
    return choices;
}

QString StatusChoiceDescription(const LookupLists& lists, qint32 status) {
    if (status == kNoStatusChoice)
        return QString();
    const StatusEntry* entry = FindStatus(lists, status);
    return entry ? entry->description : QString();
}

int MissingCommentWords(const LookupLists& lists, qint32 currentStatus, qint32 newStatus,
                        const QString& comment) {
    for (const StatusTransition& step : lists.transitions) {
        if (step.fromStatus != currentStatus || step.toStatus != newStatus)
            continue;
        if (step.commentWordsRequired > 0 && CountCommentWords(comment) < step.commentWordsRequired)
            return step.commentWordsRequired;
        return 0;
    }
    check::invariant(false, "cannot find status transition that the user selected");
    return 0;
}

} // namespace quil
