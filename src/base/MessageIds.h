#pragma once

// The numbers of the program's texts (src/resources/MessageTable.inc), named after what each
// text says. Callers of MessageText, FormatMessage, ShowMessage and ShowHint use these names;
// a text that gains a caller gains its name here. The numbers are fixed: the hint list of the
// workstation settings stores them.
namespace quil {

// A text's number: a type of its own, so that a command id or a count is never taken for one.
enum class MessageId : int {};

constexpr int Number(MessageId id) {
    return static_cast<int>(id);
}
// Texts that follow each other in the table (the tabs of the setup lists).
constexpr MessageId operator+(MessageId id, int offset) {
    return MessageId{Number(id) + offset};
}
constexpr int operator-(MessageId last, MessageId first) {
    return Number(last) - Number(first);
}

} // namespace quil

namespace quil::msg {

// ---- captions, entries and fixed texts ---------------------------------------------------
constexpr MessageId ApplicationTitle{57344};    // "Quillon"
constexpr MessageId SummaryPage{101};           // "&Summary"
constexpr MessageId NameColumn{108};            // "Name": the organize dialogs' first column
constexpr MessageId PrivateColumn{109};         // "Private"
constexpr MessageId FilterColumn{113};          // "Filter"
constexpr MessageId UsersTab{116};              // "&Users": the first tab of the setup lists
constexpr MessageId ComponentsTab{117};         // "&Components"
constexpr MessageId PrioritiesTab{118};         // "&Priorities"
constexpr MessageId SeveritiesTab{119};         // "&Severities"
constexpr MessageId StatusTab{120};             // "S&tatus": the last tab of the setup lists
constexpr MessageId YesButton{130};             // "&Yes"
constexpr MessageId NoButton{131};              // "&No"
constexpr MessageId NewDefectSubject{141};      // "<new defect>"
constexpr MessageId OptionsCaption{143};        // "Options": the options sheet
constexpr MessageId AddUserEntry{144};          // "<add user...>" in the login list
constexpr MessageId NeverEntry{148};            // "never": a minute choice of 0
constexpr MessageId MinutesSpan{149};           // "%M minutes": a minute choice below an hour
constexpr MessageId HoursSpan{150};             // "%H hours": a choice of whole hours
constexpr MessageId DatabaseOffline{165};       // the tray's tooltip while the database is away
constexpr MessageId FilteredEntryCount{168};    // "%d of %d entries (filtered)"
constexpr MessageId EntryCount{169};            // "%d entries"
constexpr MessageId DefaultMailTemplate{184};   // the mail template an empty setting stands for
constexpr MessageId MaintenanceRescueText{159}; // the rescue file's text while maintenance runs

// ---- questions ---------------------------------------------------------------------------
constexpr MessageId DeleteSelectedRecords{107};  // delete all the selected defects?
constexpr MessageId MakeFilterPrivate{114};      // hide the filter from all other users?
constexpr MessageId DeleteFilter{115};           // delete the selected filter?
constexpr MessageId MakeViewPrivate{110};        // hide the view from all other users?
constexpr MessageId DeleteView{111};             // delete the selected view?
constexpr MessageId DeleteLookupRecord{121};     // delete a lookup list's entry, for good?
constexpr MessageId ConvertOldDatabase{124};     // convert a database of an older version?
constexpr MessageId ConflictDiscardChanges{126}; // another user saved first: discard and reload?
constexpr MessageId RemoveLocalSettings{132};    // reset this workstation's settings?
constexpr MessageId SaveViewChanges{136};        // save the changed view before leaving it?
constexpr MessageId OverwriteBackup{137};        // a backup "*.bak" exists: overwrite it?
constexpr MessageId TakeOverTemplateOwner{139};  // a template's "From" becomes you before saving?
constexpr MessageId TooFewCommentWords{156};     // the workflow wants %d words: add the comment?
constexpr MessageId SuggestCompacting{163};      // compact and repair the database now?
constexpr MessageId ReadNewEntries{170};         // new unread entries: read them now?
constexpr MessageId SendForSeveralDefects{182};  // mail several defects, which may take long?

// ---- reports -----------------------------------------------------------------------------
constexpr MessageId InvalidFilter{112};        // the filter is invalid and has been disabled
constexpr MessageId DataSourceExists{122};     // the file to create exists already
constexpr MessageId UnspecifiedError{123};     // "An unspecified error occurred."
constexpr MessageId NotAQuillonDatabase{125};  // the file is no Quillon database
constexpr MessageId DatabaseError{127};        // a database error with its code
constexpr MessageId CannotOpenDatabase{129};   // could not open the database at '%ls'
constexpr MessageId BrowserFailed{147};        // the web browser could not be started
constexpr MessageId DatabaseUnreachable{152};  // the database can no longer be reached
constexpr MessageId CannotContinue{153};       // the program must close itself
constexpr MessageId UnknownAutoLoginUser{154}; // the -autologin user is not in this database
constexpr MessageId DatabaseTooNew{155};       // the database needs a newer program
constexpr MessageId CopyFailed{158};           // copying a file failed, with the system's text
constexpr MessageId DatabaseLocked{160};       // "The database is currently locked: %s."
constexpr MessageId LockedSeeRescueFile{161};  // who locked it, and the rescue file to read
constexpr MessageId DatabaseInUse{164};        // in use: it cannot be locked for maintenance
constexpr MessageId SendingNotification{183};  // "Sending notification %d of %d..."
constexpr MessageId ToolTokenMissing{186};     // "The variable %s is missing in the commandline..."
constexpr MessageId PathTooLong{187};          // a browsed program's path is too long to keep
constexpr MessageId ExternalToolFailed{188};   // the mail or ZIP tool failed with a code
constexpr MessageId MailServerUnnamed{189};    // the mail tool still names YOUR_SERVER_HERE
constexpr MessageId ToolRunsLong{190};         // a tool needs more than 15 seconds: cancel it?
constexpr MessageId NoMailTool{192};           // no mail tool is set: mails are not sent
constexpr MessageId MailUserMissing{193};      // the defect names a deleted user: no mail sent
constexpr MessageId ApproveToolLine{194};      // run a shared tool line not approved here yet?
constexpr MessageId ToolLineNotApproved{195};  // the tool line was refused here: no mail sent
constexpr MessageId FilterLeftOff{196};        // the filter's last run did not finish: it is off
constexpr MessageId OneEntryCount{1160};       // "1 entry": the count text of a list of one
constexpr MessageId SearchedEntryCount{1161};  // "%d of %d entries (searched)"
constexpr MessageId NoDefectMatches{1162};     // the quick search found nothing: "No defect..."
constexpr MessageId LoadingEntryCount{1163};   // "Loading… %d entries so far"
constexpr MessageId StoppedEntryCount{1164};   // the user stopped the load: "%d entries (inc..."
constexpr MessageId OneMinute{1170};           // "1 minute": the shortest minute choice
constexpr MessageId OneHour{1171};             // "1 hour"
constexpr MessageId NoMailToolSetUp{1020};     // the database has no mail tool: where to set one
constexpr MessageId NoMailToolStatus{1021};    // the same, said again in the status bar
constexpr MessageId BrowserNotStarted{1022};   // no web browser: open the page by hand

// ---- hints: the user may silence each of them --------------------------------------------
constexpr MessageId MailDisabledHere{135};       // no mail is sent from this computer
constexpr MessageId LongTextsNotSorted{181};     // the engine cannot sort the long texts
constexpr MessageId NoZipToolNoAttachments{191}; // without a ZIP tool no attachments are sent
constexpr MessageId ConfigureMailNow{1000};      // mail is not set up here: set it up now?
constexpr MessageId MailNotConfiguredNote{1001}; // changes are not mailed until mail is set up
constexpr MessageId HidingInTray{1002};          // the window hides, the program runs on
constexpr MessageId TrayIconOffer{1003};         // the program could live in the tray

} // namespace quil::msg
