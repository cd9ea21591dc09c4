// The main frame's command table: the rows and their classes resolved by
// name, the two indexes with the later-row rule, the select-by-type table
// and the toolbar button lists; the kind table they take their kinds from.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/commandtable.h"
#include "app/kindtable.h"
#include "core/classes.h"

namespace {

TEST(CommandTable, RowsNameTheirToolAndObjectClasses) {
  const CommandTable table;
  struct Case {
    int command;
    int tool;
    int object;
    int image;
  };
  const Case cases[] = {
      {1502, kClassAddBuildingTool, kClassBuilding, 16},     // the first row
      {1505, kClassAddDeckTool, kClassDeck, 27},             // tool named after the class
      {1578, kClassAddAccentShapeTool, kClassAccentShape, 127},
      {1558, kClassAddBoxTool, kClassBoxObj, 100},           // tools named otherwise
      {1563, kClassAddPartTool, kClassPartObj, 105},
      {1056, 0, kClassCustomModel, 110},                     // no tool
      {1527, kClassAddLivewalkCameraTool, kClassLivewalkCamera, 15},
      {1555, kClassAddPhotoEdgingTool, kClassPhotoEdging, 23},
      {1999, 0, 0, 93},
      {1701, kClassMoveTool, 0, 3},                          // editing and view tools
      {1710, kClassFilletTool, 0, -1},
      {1702, kClassOrbitTool, 0, 2},
      {1038, 0, kClassTerrain, 34},                          // plain rows
      {8606, 0, kClassPhotoDesign, -1},
      {57643, 0, 0, 0},
      {1029, 0, 0, 34},                                      // the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandRow* row = table.FindCommand(c.command);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(*row, (CommandRow{c.command, c.tool, c.object, c.image}));
  }
  EXPECT_EQ(table.Rows().front().commandId, 1502);
  EXPECT_EQ(table.Rows().back().commandId, 1029);
  EXPECT_EQ(table.FindCommand(4242), nullptr);
}

TEST(CommandTable, EveryNamedClassResolves) {
  const CommandTable table;
  // Each row that has an object class is an add row whose tool is the
  // class's add tool, apart from the rows that name their tool otherwise or
  // have none; no command is listed twice.
  std::set<int> commands;
  for (const CommandRow& row : table.Rows()) {
    SCOPED_TRACE(row.commandId);
    EXPECT_TRUE(commands.insert(row.commandId).second) << "listed twice";
    const std::set<int> otherwise = {1558, 1563, 1056, 8606, 1038};
    if (row.objectClassId != 0 && !otherwise.contains(row.commandId)) {
      EXPECT_NE(row.toolClassId, 0);
      EXPECT_EQ(ClassNameOf(row.toolClassId),
                QStringLiteral("Add") + ClassNameOf(row.objectClassId) + QStringLiteral("Tool"))
          << "unless the tool is named otherwise";
    }
  }
  for (const SelectByTypeRow& row : table.SelectByType()) {
    SCOPED_TRACE(row.commandId);
    EXPECT_NE(row.objectClassId, 0);
    EXPECT_GE(row.commandId, 7500);
    EXPECT_LE(row.commandId, 7591);
  }
}

TEST(CommandTable, FindClassIdByNameIgnoresCase) {
  EXPECT_EQ(FindClassIdByName(u"Deck"), kClassDeck);
  EXPECT_EQ(FindClassIdByName(u"addDECKtool"), kClassAddDeckTool);
  EXPECT_EQ(FindClassIdByName(u"NoSuchClass"), 0);
  EXPECT_EQ(FindClassIdByName(u""), 0);
}

TEST(CommandTable, LaterRowsReplaceEarlierOnesInBothIndexes) {
  const CommandTable table({{10, 1, 100, 5},
                            {11, 2, 100, 6},   // same object class: replaces row 0
                            {10, 3, 200, 7},   // same command: replaces row 0
                            {12, 0, 0, 8},     // no object class: not in that index
                            {0, 0, 300, 9}});  // no command: only the class index
  EXPECT_EQ(table.Rows().size(), 5u);
  EXPECT_EQ(table.FindCommand(10)->imageIndex, 7);
  EXPECT_EQ(table.GetToolClass(10), 3);
  EXPECT_EQ(table.GetObjectImage(100), 6);
  EXPECT_EQ(table.GetObjectImage(200), 7);
  EXPECT_EQ(table.GetObjectImage(300), 9);
  EXPECT_EQ(table.FindCommand(0), nullptr);
  EXPECT_EQ(table.FindObjectClass(0), nullptr);
  EXPECT_EQ(table.GetToolClass(12), 0);
  EXPECT_EQ(table.GetToolClass(99), 0);
}

TEST(CommandTable, ObjectImages) {
  const CommandTable table;
  struct Case {
    int objectClass;
    int image;
  };
  const Case cases[] = {
      {kClassBuilding, 16}, {kClassEdging, 23},       {kClassPhotoEdging, 23},
      {kClassTerrain, 34},  {kClassCustomModel, 110}, {kClassPhotoDesign, -1},
      {kClassGroup, -1},    // no row
      {kClassScene, -1},    {0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectClass);
    EXPECT_EQ(table.GetObjectImage(c.objectClass), c.image);
  }
}

TEST(CommandTable, SelectByType) {
  const CommandTable table;
  const auto& rows = table.SelectByType();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), (SelectByTypeRow{7500, kClassBuilding}));
  EXPECT_EQ(rows.back(), (SelectByTypeRow{7563, kClassCustomModel}));
  struct Case {
    int command;
    int objectClass;
  };
  const Case cases[] = {
      {7587, kClassPanelFence}, {7591, kClassAccentShape}, {7589, kClassPhotoDesign},
      {7564, kClassContour},    {7573, 0},                  // a gap in the range
      {7592, 0},                {1502, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(table.GetSelectByTypeClass(c.command), c.objectClass);
  }
}

TEST(CommandTable, ToolbarsOfTheFrame) {
  const auto building = CommandTable::CategoryToolbar(5003);
  ASSERT_EQ(building.size(), 18u);
  EXPECT_EQ(building[0].commandId, 57643);
  EXPECT_EQ(building[1].commandId, 57644);
  std::vector<int> separatorsAfter;
  for (const ToolbarButton& button : building) {
    if (button.separatorAfter) separatorsAfter.push_back(button.commandId);
  }
  EXPECT_EQ(separatorsAfter, (std::vector<int>{57644, 1504, 1599, 1506, 1529}));
  EXPECT_EQ(building.back().commandId, 1578);

  const auto pool = CommandTable::CategoryToolbar(5009);
  ASSERT_EQ(pool.size(), 9u);
  for (const ToolbarButton& button : pool) EXPECT_FALSE(button.separatorAfter);

  // Every button of every bar shows the picture of its command's row (the
  // print button has no row: it starts nothing and makes nothing).
  const CommandTable table;
  for (int tab : {5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 7240}) {
    const auto buttons = CommandTable::CategoryToolbar(tab);
    EXPECT_GT(buttons.size(), 2u) << tab;
    for (const ToolbarButton& button : buttons) {
      SCOPED_TRACE(button.commandId);
      EXPECT_GE(button.imageIndex, 0);
      if (button.commandId == 1045) continue;
      const CommandRow* row = table.FindCommand(button.commandId);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->imageIndex, button.imageIndex);
    }
  }
  EXPECT_TRUE(CommandTable::CategoryToolbar(5101).empty());
}

// Each kind is found again by its add command and by its class, and no two
// kinds share an add command, a select command, a class or a menu name
// within an edition: a row copied for a new kind and not fully changed
// would otherwise hide the kind it was copied from.
TEST(KindTable, EveryKindIsFoundByItsCommandAndItsClass) {
  std::set<int> selects;
  std::set<std::pair<bool, std::string>> labels;
  for (const KindRow& kind : Kinds()) {
    SCOPED_TRACE(kind.object);
    ASSERT_NE(kind.addCommand, 0);
    EXPECT_EQ(FindKindByCommand(kind.addCommand), &kind);
    const int classId = FindClassIdByName(QString::fromLatin1(kind.object));
    ASSERT_NE(classId, 0);
    EXPECT_EQ(FindKindByClass(classId), &kind);
    if (kind.selectCommand != 0) EXPECT_TRUE(selects.insert(kind.selectCommand).second);
    if (kind.label) EXPECT_TRUE(labels.insert({kind.photo, kind.label}).second);
    // A kind in a Select All by Type menu has a name there.
    if (kind.selectCommand != 0) EXPECT_TRUE(kind.photo ? kind.shownTextId != 0 : kind.label != nullptr);
  }
  EXPECT_EQ(FindKindByCommand(0), nullptr);
  EXPECT_EQ(FindKindByCommand(57643), nullptr);
  EXPECT_EQ(FindKindByClass(0), nullptr);
}

}  // namespace
