#pragma once

// The numbers of the program's texts (src/resources/MessageTable.inc), named after what each
// text says. Callers of MessageText, FormatMessage, ShowMessage and ShowHint use these names;
// a text that gains a caller gains its name here. The numbers are fixed: the hint list of the
// workstation settings stores them.
namespace quil::msg {

// ---- captions, entries and fixed texts ---------------------------------------------------
constexpr int ApplicationTitle = 57344;    // "Quillon"
constexpr int SummaryPage = 101;           // "&Summary"
constexpr int NameColumn = 108;            // "Name": the organize dialogs' first column
constexpr int PrivateColumn = 109;         // "Private"
constexpr int FilterColumn = 113;          // "Filter"
constexpr int UsersTab = 116;              // "&Users": the first tab of the setup lists
constexpr int ComponentsTab = 117;         // "&Components"
constexpr int PrioritiesTab = 118;         // "&Priorities"
constexpr int SeveritiesTab = 119;         // "&Severities"
constexpr int StatusTab = 120;             // "S&tatus": the last tab of the setup lists
constexpr int YesButton = 130;             // "&Yes"
constexpr int NoButton = 131;              // "&No"
constexpr int NewDefectSubject = 141;      // "<new defect>"
constexpr int OptionsCaption = 143;        // "Options": the options sheet
constexpr int AddUserEntry = 144;          // "<add user...>" in the login list
constexpr int NeverEntry = 148;            // "never": a minute choice of 0
constexpr int MinutesSpan = 149;           // "%M min": a minute choice below an hour
constexpr int HoursSpan = 150;             // "%H:%M h": a minute choice of an hour or more
constexpr int DatabaseOffline = 165;       // the tray's tooltip while the database is away
constexpr int FilteredEntryCount = 168;    // "%d of %d entries (filtered)"
constexpr int EntryCount = 169;            // "%d entries"
constexpr int DefaultMailTemplate = 184;   // the mail template an empty setting stands for
constexpr int MaintenanceRescueText = 159; // the rescue file's text while maintenance runs

// ---- questions ---------------------------------------------------------------------------
constexpr int DeleteSelectedRecords = 107;  // delete all the selected defects?
constexpr int MakeFilterPrivate = 114;      // hide the filter from all other users?
constexpr int DeleteFilter = 115;           // delete the selected filter?
constexpr int MakeViewPrivate = 110;        // hide the view from all other users?
constexpr int DeleteView = 111;             // delete the selected view?
constexpr int DeleteLookupRecord = 121;     // delete a lookup list's entry, for good?
constexpr int ConvertOldDatabase = 124;     // convert a database of an older version?
constexpr int ConflictDiscardChanges = 126; // another user saved first: discard and reload?
constexpr int RemoveLocalSettings = 132;    // reset this workstation's settings?
constexpr int SaveViewChanges = 136;        // save the changed view before leaving it?
constexpr int OverwriteBackup = 137;        // a backup "*.bak" exists: overwrite it?
constexpr int TakeOverTemplateOwner = 139;  // a template's "From" becomes you before saving?
constexpr int TooFewCommentWords = 156;     // the workflow wants %d words: add the comment?
constexpr int SuggestCompacting = 163;      // compact and repair the database now?
constexpr int ReadNewEntries = 170;         // new unread entries: read them now?
constexpr int SendForSeveralDefects = 182;  // mail several defects, which may take long?

// ---- reports -----------------------------------------------------------------------------
constexpr int InvalidFilter = 112;        // the filter is invalid and has been disabled
constexpr int DataSourceExists = 122;     // the file to create exists already
constexpr int UnspecifiedError = 123;     // "An unspecified error occurred."
constexpr int NotAQuillonDatabase = 125;  // the file is no Quillon database
constexpr int DatabaseError = 127;        // a database error with its code
constexpr int CannotOpenDatabase = 129;   // could not open the database at '%ls'
constexpr int BrowserFailed = 147;        // the web browser could not be started
constexpr int DatabaseUnreachable = 152;  // the database can no longer be reached
constexpr int CannotContinue = 153;       // the program must close itself
constexpr int UnknownAutoLoginUser = 154; // the -autologin user is not in this database
constexpr int DatabaseTooNew = 155;       // the database needs a newer program
constexpr int CopyFailed = 158;           // copying a file failed, with the system's text
constexpr int DatabaseLocked = 160;       // "The database is currently locked: %s."
constexpr int LockedSeeRescueFile = 161;  // who locked it, and the rescue file to read
constexpr int DatabaseInUse = 164;        // in use: it cannot be locked for maintenance
constexpr int SendingNotification = 183;  // "Sending notification %d of %d..."
constexpr int ToolTokenMissing = 186;     // "The variable %s is missing in the commandline..."
constexpr int PathTooLong = 187;          // a browsed program's path is too long to keep
constexpr int ExternalToolFailed = 188;   // the mail or ZIP tool failed with a code
constexpr int MailServerUnnamed = 189;    // the mail tool still names YOUR_SERVER_HERE
constexpr int ToolRunsLong = 190;         // a tool needs more than 15 seconds: cancel it?
constexpr int NoMailTool = 192;           // no mail tool is set: mails are not sent
constexpr int MailUserMissing = 193;      // the defect names a deleted user: no mail sent
constexpr int ApproveToolLine = 194;      // run a shared tool line not approved here yet?
constexpr int ToolLineNotApproved = 195;  // the tool line was refused here: no mail sent
constexpr int FilterLeftOff = 196;        // the filter's last run did not finish: it is off

// ---- hints: the user may silence each of them --------------------------------------------
constexpr int MailDisabledHere = 135;       // no mail is sent from this computer
constexpr int LongTextsNotSorted = 181;     // the engine cannot sort the long texts
constexpr int NoZipToolNoAttachments = 191; // without a ZIP tool no attachments are sent
constexpr int ConfigureMailNow = 1000;      // mail is not set up here: set it up now?
constexpr int MailNotConfiguredNote = 1001; // changes are not mailed until mail is set up
constexpr int HidingInTray = 1002;          // the window hides, the program runs on
constexpr int TrayIconOffer = 1003;         // the program could live in the tray

} // namespace quil::msg
