#pragma once
// The main frame's command table: one record per command that ties a menu,
// accelerator or toolbar command to the tool it starts, the object class it
// makes and the picture it shows in the shared command-image strip; the
// indexes by command and by object class; the select-by-type table of the
// Edit menu; and the button lists of the category toolbars.
//
// Class ids are resolved by class name through the class table, so every
// row names its classes whether their code is part of the build or not.
// Pure data: no window is touched here.

#include <QStringView>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

// One command: {command id, tool class id (0 = none), object class id
// (0 = none), image index (-1 = none)}.
struct CommandRow {
  int32_t commandId = 0;
  int32_t toolClassId = 0;
  int32_t objectClassId = 0;
  int32_t imageIndex = -1;

  bool operator==(const CommandRow&) const = default;
};
static_assert(sizeof(CommandRow) == 16);

// One "Select All by Type" command and the object class it selects.
struct SelectByTypeRow {
  int32_t commandId = 0;
  int32_t objectClassId = 0;

  bool operator==(const SelectByTypeRow&) const = default;
};
static_assert(sizeof(SelectByTypeRow) == 8);

// A button of a toolbar the frame makes: its command, its picture and
// whether a separator follows it.
struct ToolbarButton {
  int commandId = 0;
  int imageIndex = -1;
  bool separatorAfter = false;
};

class CommandTable {
 public:
  // The program's table, in the order the frame's rows are listed.
  CommandTable();
  // A table of the rows given (tests, and the program's table above). The
  // indexes are built in one pass over the rows: a later row with the same
  // key replaces an earlier one; rows whose key is 0 are not indexed.
  explicit CommandTable(std::vector<CommandRow> rows,
                        std::vector<SelectByTypeRow> selectByType = {});

  const std::vector<CommandRow>& Rows() const { return rows_; }
  const std::vector<SelectByTypeRow>& SelectByType() const { return selectByType_; }

  // The row of a command / of an object class, or null.
  const CommandRow* FindCommand(int commandId) const;
  const CommandRow* FindObjectClass(int objectClassId) const;

  // The tool class a command starts; 0 when the command has no row or no
  // tool.
  int GetToolClass(int commandId) const;
  // The image of an object class (object lists); -1 when the class has no
  // row.
  int GetObjectImage(int objectClassId) const;
  // The class a "Select All by Type" command selects; 0 for an id that is
  // not in the table.
  int GetSelectByTypeClass(int commandId) const;

  // The buttons of a category toolbar of the full edition, by its tab
  // (5002 Main, 5003 Building, … 7240 Road), Undo and Redo first; none for
  // a tab without a bar.
  static std::vector<ToolbarButton> CategoryToolbar(int tabId);

 private:
  std::vector<CommandRow> rows_;
  std::vector<SelectByTypeRow> selectByType_;
  std::map<int, std::size_t> byCommand_;
  std::map<int, std::size_t> byObjectClass_;
};

// The program's table, made once by the frame's construction.
std::unique_ptr<CommandTable> MakeCommandTable();

// The class id of a class name of the class table (letters compared
// without regard to case); 0 when no class has the name.
int FindClassIdByName(QStringView name);
