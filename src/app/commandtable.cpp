#include "app/commandtable.h"

#include <QString>

#include "app/kindtable.h"
#include "core/classes.h"
#include "util/appservices.h"

namespace {

// A row as written below: the tool and object classes by name. The add
// commands of the object kinds are not written here: they come from the
// kind table.
struct NamedRow {
  int commandId;
  const char* tool;    // null: none
  const char* object;  // null: none
  int image;
};

constexpr NamedRow Tool(int command, const char* tool, int image) {
  return {command, tool, nullptr, image};
}
constexpr NamedRow Plain(int command, int image) { return {command, nullptr, nullptr, image}; }

constexpr NamedRow kRows[] = {
    // Editing and view tools.
    Tool(1701, "MoveTool", 3), Tool(1705, "ScaleTool", 13), Tool(1704, "RotateTool", 4),
    Tool(1710, "FilletTool", -1), Tool(1711, "ChamferTool", -1), Tool(1714, "OffsetTool", 108),
    Tool(1715, "MirrorTool", 111), Tool(1703, "PanTool", 12), Tool(1712, "ZoomTool", 10),
    Tool(1713, "ZoomRectTool", 96), Tool(1702, "OrbitTool", 2),
    // Commands without classes.
    Plain(1999, 93), Plain(1911, 95), Plain(1913, -1), Plain(1907, -1), Plain(1066, -1),
    Plain(1053, -1), Plain(1909, -1), Plain(1912, -1), Plain(1910, 95), Plain(1906, -1),
    Plain(1905, -1), Plain(1914, -1), Plain(57635, 5), Plain(57634, 6), Plain(57637, 7),
    Plain(1072, -1), Plain(1004, -1), Plain(57643, 0), Plain(57644, 1), Plain(1005, -1),
    Plain(1012, -1), Plain(1003, 8), Plain(1008, 9), Plain(1060, -1), Plain(1061, -1),
    Plain(1010, 8), Plain(1011, 9), Plain(1239, 71), Plain(1240, 72), Plain(1241, 73),
    Plain(1040, -1), Plain(1041, -1), Plain(1062, -1), Plain(1073, -1), Plain(57857, -1),
    Plain(1074, -1), Plain(1075, -1), Plain(1076, -1), Plain(1077, -1), Plain(1078, -1),
    Plain(1079, -1), Plain(1080, -1), Plain(1081, -1), Plain(1082, -1), Plain(1083, -1),
    Plain(1085, -1), Plain(1087, -1), Plain(1088, -1), Plain(57600, -1), Plain(57601, 68),
    Plain(57603, 69), Plain(57604, -1), Plain(950, -1), Plain(57607, 70), Plain(1042, 53),
    Plain(1016, 94), Plain(1000, -1), Plain(1037, -1),
    // The terrain's settings command edits the terrain object.
    {1038, nullptr, "Terrain", 34}, Plain(1029, 34),
};

// A name of the rows above that the class table does not know is a slip of
// this file: it is logged and the row keeps 0 for that class.
int ResolveClass(const QString& name) {
  const int id = FindClassIdByName(name);
  if (id == 0) AppLog("Command table: unknown class %s", name.toUtf8().constData());
  return id;
}

CommandRow ResolveRow(int command, const char* tool, const char* object, int image) {
  CommandRow row;
  row.commandId = command;
  row.imageIndex = image;
  if (object) row.objectClassId = ResolveClass(QString::fromLatin1(object));
  if (tool) {
    const QString name = tool[0] != '\0' ? QString::fromLatin1(tool)
                                          : QStringLiteral("Add%1Tool").arg(QLatin1String(object));
    row.toolClassId = ResolveClass(name);
  }
  return row;
}

// The kinds' add commands first, then the rows above.
std::vector<CommandRow> ResolveRows() {
  std::vector<CommandRow> rows;
  rows.reserve(Kinds().size() + std::size(kRows));
  for (const KindRow& kind : Kinds()) {
    if (kind.addCommand != 0)
      rows.push_back(ResolveRow(kind.addCommand, kind.tool, kind.object, kind.image));
  }
  for (const NamedRow& named : kRows)
    rows.push_back(ResolveRow(named.commandId, named.tool, named.object, named.image));
  return rows;
}

std::vector<SelectByTypeRow> ResolveSelectByType() {
  std::vector<SelectByTypeRow> rows;
  for (const KindRow& kind : Kinds()) {
    if (kind.selectCommand != 0)
      rows.push_back({kind.selectCommand, ResolveClass(QString::fromLatin1(kind.object))});
  }
  return rows;
}

}  // namespace

int FindClassIdByName(QStringView name) {
  if (name.isEmpty()) return 0;
  for (const ClassInfo& info : ClassTable()) {
    if (ClassNamesEqual(name, info.name)) return info.id;
  }
  return 0;
}

CommandTable::CommandTable() : CommandTable(ResolveRows(), ResolveSelectByType()) {}

CommandTable::CommandTable(std::vector<CommandRow> rows, std::vector<SelectByTypeRow> selectByType)
    : rows_(std::move(rows)), selectByType_(std::move(selectByType)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].commandId != 0) byCommand_[rows_[i].commandId] = i;
    if (rows_[i].objectClassId != 0) byObjectClass_[rows_[i].objectClassId] = i;
  }
}

const CommandRow* CommandTable::FindCommand(int commandId) const {
  const auto found = byCommand_.find(commandId);
  return found == byCommand_.end() ? nullptr : &rows_[found->second];
}

const CommandRow* CommandTable::FindObjectClass(int objectClassId) const {
  const auto found = byObjectClass_.find(objectClassId);
  return found == byObjectClass_.end() ? nullptr : &rows_[found->second];
}

int CommandTable::GetToolClass(int commandId) const {
  const CommandRow* row = FindCommand(commandId);
  return row ? row->toolClassId : 0;
}

int CommandTable::GetObjectImage(int objectClassId) const {
  const CommandRow* row = FindObjectClass(objectClassId);
  return row ? row->imageIndex : -1;
}

int CommandTable::GetSelectByTypeClass(int commandId) const {
  for (const SelectByTypeRow& row : selectByType_) {
    if (row.commandId == commandId) return row.objectClassId;
  }
  return 0;
}

std::vector<ToolbarButton> CommandTable::CategoryToolbar(int tabId) {
  // A number is a kind's add command, shown with the kind's picture; a pair
  // is a command and its picture; kSeparator puts a separator after the
  // button before it.
  struct Button {
    constexpr Button(int command) : command(command) {}
    constexpr Button(int command, int image) : command(command), image(image), own(true) {}
    int command;
    int image = -1;
    bool own = false;
  };
  constexpr int kSeparator = -1;
  std::vector<Button> buttons;
  switch (tabId) {
    case 5002:  // Main
      buttons = {kSeparator, {57601, 68}, {57603, 69}, {1045, 70}, kSeparator, {57635, 5},
                 {57634, 6}, {57637, 7}, kSeparator, {1003, 8}, {1008, 9}, kSeparator, {1715, 111},
                 {1239, 71}, {1240, 72}, {1241, 73}};
      break;
    case 5003:  // Building
      buttons = {kSeparator, 1502, 1508, 1540, 1503, 1504, kSeparator, 1510, 1511, 1598, 1599,
                 kSeparator, 1505, 1506, kSeparator, 1522, 1523, 1529, kSeparator, 1577, 1578};
      break;
    case 5009:  // Swimming Pool: no separator after Redo
      buttons = {1542, 1543, 1545, 1546, 1544, 1547, 1548};
      break;
    case 5006:  // Terrain
      // Contour Line has no menu item: the toolbar is where it is found.
      buttons = {kSeparator, 1533, 1514, 1515, 1501, 1521, 1566};
      break;
    case 5005:  // Landscape
      buttons = {kSeparator, 1528, 1520, 1509, 1513, 1500, 1517, 1530, 1531, 1524, 1525, 1564,
                 1565};
      break;
    case 5008:  // Water Features
      buttons = {kSeparator, 1526, 1536, 1539, 1512, 1516, 1535, 1534};
      break;
    case 5007:  // Utilities
      buttons = {kSeparator, 1527, 1537, 1507, 1519, 1518};
      break;
    case 5004:  // Plan Detail: the drawing, symbol, dimension and text tools
      buttons = {kSeparator, 1579, 1580, 1581, 1597, 1582, 1583, 1584, 1585, 1586, kSeparator, 1587,
                 kSeparator, 1588, 1589, kSeparator, 1590, 1591, 1595, 1596, 1593, 1592};
      break;
    case 5010:  // Modeling
      buttons = {kSeparator, 1558, 1559, 1560, 1561, 1562, 1563, 1056};
      break;
    case 7240:  // Road: the road, its sidewalks and curbs, the street furniture
      buttons = {kSeparator, 1569, 1567, 1574, 1568, 1570, 1576, 1571, 1572, 1573};
      break;
    default:
      return {};
  }
  // Undo and Redo open every bar.
  std::vector<ToolbarButton> bar = {{57643, 0, false}, {57644, 1, false}};
  for (const Button& button : buttons) {
    if (button.command == kSeparator) {
      bar.back().separatorAfter = true;
    } else {
      const KindRow* kind = button.own ? nullptr : FindKindByCommand(button.command);
      bar.push_back({button.command, kind ? kind->image : button.image, false});
    }
  }
  return bar;
}

std::unique_ptr<CommandTable> MakeCommandTable() { return std::make_unique<CommandTable>(); }
