#pragma once
// The kinds of object a user adds and selects. One row per kind says what
// the kind is called in the menus, the command that adds it and that
// command's picture in the shared command-image strip, the tool that
// command starts, its "Select All by Type" command, its tooltip and help
// topic, and its name in the Show/Hide list. The command table, the menus,
// the toolbars, the tooltips and the Show/Hide list take their kind rows
// from here; where a menu, a bar or a list shows kinds in an order of its
// own it only places them (by command or class id).
//
// Pure data: no window is touched here.

#include <span>

#include "app/helpcommands.h"

struct KindRow {
  // The class of the object made, by its class-table name.
  const char* object = nullptr;
  // The kind's name in the Add and Select menus; null: in no menu by name.
  const char* label = nullptr;
  int addCommand = 0;
  int image = -1;         // -1: the command shows no picture
  int selectCommand = 0;  // 0: no "Select All by Type" item
  // The tool the add command starts: "" is "Add" + object + "Tool", null
  // is none (the command acts without a tool).
  const char* tool = "";
  int tipText = 0;  // the tooltip's body string; 0: no tooltip of its own
  int helpTopic = 0;
  // The Show/Hide list's name: a text (Hortane Pro) or a string id (the
  // photo edition, whose list is named from the string table).
  const char* shown = nullptr;
  int shownTextId = 0;
  // The kind belongs to the photo edition (its menus, tooltips and list).
  bool photo = false;

  constexpr KindRow Tool(const char* name) const {
    KindRow row = *this;
    row.tool = name;
    return row;
  }
  constexpr KindRow NoTool() const { return Tool(nullptr); }
  constexpr KindRow Tip(int text, int topic = HelpCommands::kDefaultTopic) const {
    KindRow row = *this;
    row.tipText = text;
    row.helpTopic = topic;
    return row;
  }
  constexpr KindRow Shown(const char* name) const {
    KindRow row = *this;
    row.shown = name;
    return row;
  }
  constexpr KindRow Shown(int textId) const {
    KindRow row = *this;
    row.shownTextId = textId;
    return row;
  }
};

// Every kind, in the order of the "Select All by Type" menus; kinds that
// have no such item follow.
std::span<const KindRow> Kinds();

// The kind an add command makes / a class id names; null when none does.
const KindRow* FindKindByCommand(int addCommand);
const KindRow* FindKindByClass(int classId);
