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

// ---- the pick lists of the Organize Filters dialog (menu 151) -------------------------------
// "keywords"
constexpr int PickLoggedIn = 152;
constexpr int PickSameUser = 153;
constexpr int PickSameComponent = 154;
constexpr int PickSamePriority = 155;
constexpr int PickSameSeverity = 156;
constexpr int PickToday = 157;
// "columns"
constexpr int PickStatusId = 158;
constexpr int PickPriorityId = 159;
constexpr int PickSeverityId = 160;
constexpr int PickToDisplayName = 166;
constexpr int PickToEmail = 167;
constexpr int PickToId = 168;
constexpr int PickFromDisplayName = 170;
constexpr int PickFromEmail = 171;
constexpr int PickFromId = 172;
constexpr int PickStatus = 173;
constexpr int PickPriority = 174;
constexpr int PickSeverity = 175;
// "operators"
constexpr int PickEqual = 176;
constexpr int PickGreater = 177;
constexpr int PickLess = 178;
constexpr int PickGreaterOrEqual = 179;
constexpr int PickLessOrEqual = 180;
constexpr int PickNotEqual = 181;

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
