#pragma once

// Command numbers: they route menu, toolbar and accelerator commands, and select their texts
// and shortcuts in the command table (src/resources/CommandTable.inc). Every command the
// program routes has its name here.
namespace quil::cmd {

// ---- defects ------------------------------------------------------------------------------
constexpr int NewDefect = 133;
constexpr int UndoAllChanges = 134;
constexpr int DeleteRecord = 138;
constexpr int SaveRecord = 32776;
constexpr int SendMail = 32795;
constexpr int MarkRead = 242;
constexpr int MarkUnread = 243;
constexpr int Export = 247;

// ---- moving through the list ----------------------------------------------------------------
constexpr int FirstRecord = 59648;
constexpr int LastRecord = 59649;
constexpr int NextRecord = 59650;
constexpr int PreviousRecord = 59651;
constexpr int Refresh = 32781;

// ---- filters, views and the list's columns --------------------------------------------------
constexpr int FilterDialog = 139;
constexpr int OrganizeFilters = 140;
constexpr int OrganizeViews = 57696;
// The "&Columns" popups: item i of a popup is command FirstColumn + i.
constexpr int FirstColumn = 14599;
constexpr int LastColumn = 14798;

// ---- editing --------------------------------------------------------------------------------
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int SelectAll = 57642;
constexpr int EditUndo = 57643;
constexpr int EditRedo = 57644;

// ---- the window -------------------------------------------------------------------------------
constexpr int Split = 57653;
constexpr int NextPane = 57680;
constexpr int PreviousPane = 57681;
constexpr int Toolbar = 59392;
constexpr int StatusBar = 59393;
constexpr int OpenQuillon = 224; // the tray's "Open Quillon": shows the window

// ---- setup and administration ---------------------------------------------------------------
constexpr int SetupLists = 185;
constexpr int Options = 203;
constexpr int RemoveLocalSettings = 208;
constexpr int DatabaseAdministration = 246;

// ---- the program and its help ---------------------------------------------------------------
constexpr int Homepage = 199;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int HelpTopics = 57667;
constexpr int ContextHelp = 57669;
constexpr int Help = 57670;

} // namespace quil::cmd
