#pragma once

// Command numbers: they route menu, toolbar and accelerator commands, and select their texts
// and shortcuts in the command table (src/resources/CommandTable.inc). Every command the
// program routes has its name here.
namespace quil {

// A command's number: a type of its own, so that a message id or a count is never taken for
// one. It becomes a plain number only where Qt or a table holds it.
enum class CommandId : int {};

constexpr int Number(CommandId id) {
    return static_cast<int>(id);
}

} // namespace quil

namespace quil::cmd {

// ---- defects ------------------------------------------------------------------------------
constexpr CommandId NewDefect{133};
constexpr CommandId UndoAllChanges{134};
constexpr CommandId DeleteRecord{138};
constexpr CommandId SaveRecord{32776};
constexpr CommandId SendMail{32795};
constexpr CommandId MarkRead{242};
constexpr CommandId MarkUnread{243};
constexpr CommandId Export{247};

// ---- moving through the list ----------------------------------------------------------------
constexpr CommandId FirstRecord{59648};
constexpr CommandId LastRecord{59649};
constexpr CommandId NextRecord{59650};
constexpr CommandId PreviousRecord{59651};
constexpr CommandId Refresh{32781};

// ---- filters, views and the list's columns --------------------------------------------------
constexpr CommandId FilterDialog{139};
constexpr CommandId OrganizeFilters{140};
constexpr CommandId OrganizeViews{57696};
// The "&Columns" popups: item i of a popup is command FirstColumn + i.
constexpr CommandId FirstColumn{14599};
constexpr CommandId LastColumn{14798};

// ---- the pick lists of the Organize Filters dialog (menu 151) -------------------------------
// "keywords"
constexpr CommandId PickLoggedIn{152};
constexpr CommandId PickSameUser{153};
constexpr CommandId PickSameComponent{154};
constexpr CommandId PickSamePriority{155};
constexpr CommandId PickSameSeverity{156};
constexpr CommandId PickToday{157};
// "columns"
constexpr CommandId PickStatusId{158};
constexpr CommandId PickPriorityId{159};
constexpr CommandId PickSeverityId{160};
constexpr CommandId PickToDisplayName{166};
constexpr CommandId PickToEmail{167};
constexpr CommandId PickToId{168};
constexpr CommandId PickFromDisplayName{170};
constexpr CommandId PickFromEmail{171};
constexpr CommandId PickFromId{172};
constexpr CommandId PickStatus{173};
constexpr CommandId PickPriority{174};
constexpr CommandId PickSeverity{175};
// "operators"
constexpr CommandId PickEqual{176};
constexpr CommandId PickGreater{177};
constexpr CommandId PickLess{178};
constexpr CommandId PickGreaterOrEqual{179};
constexpr CommandId PickLessOrEqual{180};
constexpr CommandId PickNotEqual{181};

// ---- editing --------------------------------------------------------------------------------
constexpr CommandId EditCopy{57634};
constexpr CommandId EditCut{57635};
constexpr CommandId EditPaste{57637};
constexpr CommandId SelectAll{57642};
constexpr CommandId EditUndo{57643};
constexpr CommandId EditRedo{57644};

// ---- the window -------------------------------------------------------------------------------
constexpr CommandId Split{57653};
constexpr CommandId NextPane{57680};
constexpr CommandId PreviousPane{57681};
constexpr CommandId Toolbar{59392};
constexpr CommandId StatusBar{59393};
constexpr CommandId OpenQuillon{224}; // the tray's "Open Quillon": shows the window

// ---- setup and administration ---------------------------------------------------------------
constexpr CommandId SetupLists{185};
constexpr CommandId Options{203};
constexpr CommandId RemoveLocalSettings{208};
constexpr CommandId DatabaseAdministration{246};

// ---- the program and its help ---------------------------------------------------------------
constexpr CommandId Homepage{199};
constexpr CommandId AppAbout{57664};
constexpr CommandId AppExit{57665};
constexpr CommandId HelpTopics{57667};
constexpr CommandId ContextHelp{57669};
constexpr CommandId Help{57670};

} // namespace quil::cmd
