#include "app/commandtable.h"

#include <QString>

#include "core/classes.h"
#include "util/appservices.h"

namespace {

// A row as written below: the tool and object classes by name. An add row
// names only its object class: its tool is "Add" + the class + "Tool".
struct NamedRow {
  int commandId;
  const char* tool;    // null: none; kDefaultTool: the add tool of the object class
  const char* object;  // null: none
  int image;
};

constexpr const char* kDefaultTool = "";

constexpr NamedRow Add(int command, const char* object, int image) {
  return {command, kDefaultTool, object, image};
}
constexpr NamedRow Tool(int command, const char* tool, int image) {
  return {command, tool, nullptr, image};
}
constexpr NamedRow Plain(int command, int image) { return {command, nullptr, nullptr, image}; }

// The image of the photo-design row is not fixed by anything the program
// sets: it shows none.
constexpr int kPhotoDesignImage = -1;

constexpr NamedRow kRows[] = {
    // Building, fences, decks and patios.
    Add(1502, "Building", 16), Add(1508, "Door", 17), Add(1540, "Window", 18),
    Add(1503, "BuildingLight", 44), Add(1504, "Column", 49), Add(1510, "Fence", 20),
    Add(1511, "FenceGate", 48), Add(1598, "PanelFence", 121), Add(1599, "PanelFenceGate", 122),
    Add(1505, "Deck", 27), Add(1506, "DeckStairs", 19), Add(1522, "Patio", 54),
    Add(1523, "PatioStairs", 55), Add(1529, "RetWall", 26),
    // Terrain.
    Add(1533, "Slope", 35), Add(1514, "HeightGrid", 32), Add(1515, "HeightMap", 31),
    Add(1501, "AreaGrader", 46), Add(1521, "PathGrader", 47), Add(1566, "Contour", 98),
    // Landscape.
    Add(1528, "Region", 28), Add(1520, "Path", 24), Add(1509, "Edging", 23),
    Add(1578, "AccentShape", 127), Add(1577, "AccentStrip", 126), Add(1513, "Hedge", 50),
    Add(1500, "Accessory", 21), Add(1517, "Light", 30), Add(1530, "Rock", 22),
    Add(1531, "RockBorder", 37), Add(1524, "Picture", 14), Add(1525, "Plant", 38),
    Add(1564, "PlantFill", 106), Add(1565, "PlantRow", 107),
    // The tree and shrub designers: no button or menu item of their own.
    Add(1538, "TreeEditor", -1), Add(1532, "ShrubEditor", -1),
    // Water features.
    Add(1526, "Pond", 29), Add(1536, "Stream", 39), Add(1539, "Waterfall", 40),
    Add(1512, "Fountain", 41), Add(1516, "JumpingJet", 42), Add(1535, "SprinklerLine", 51),
    Add(1534, "SprinklerHead", 52),
    // Swimming pool.
    Add(1542, "Pool", 75), Add(1543, "PoolDecking", 77), Add(1545, "PoolStairs", 78),
    Add(1546, "PoolSeat", 79), Add(1544, "PoolWall", 80), Add(1547, "PoolLight", 83),
    Add(1548, "PoolAccessory", 84),
    // Roads.
    Add(1569, "Road", 113), Add(1571, "StreetLight", 117), Add(1572, "RoadAccessory", 118),
    Add(1573, "RoadDecal", 115), Add(1570, "RoadStripe", 114), Add(1567, "Sidewalk", 101),
    Add(1574, "Curb", 116), Add(1568, "CurbRamp", 112), Add(1576, "Guardrail", 120),
    // Utilities.
    Add(1527, "LivewalkCamera", 15), Add(1537, "Text", 43), Add(1518, "LotBoundary", 33),
    Add(1519, "Overlay", 45), Add(1507, "Dimension", 36),
    // Modeling.
    {1558, "AddBoxTool", "BoxObj", 100}, Add(1559, "Ramp", 104), Add(1560, "Cylinder", 102),
    Add(1561, "Extrusion", 103), Add(1562, "Lathe", 109), {1563, "AddPartTool", "PartObj", 105},
    {1056, nullptr, "CustomModel", 110},
    // Plan detail.
    Add(1579, "CadLine", 56), Add(1580, "CadCurve", 57), Add(1581, "CadArc", 58),
    Add(1597, "CadCircle", 86), Add(1582, "CadEllipse", 59), Add(1583, "CadRect", 60),
    Add(1584, "CadRoundRect", 61), Add(1585, "CadPie", 62), Add(1586, "CadShape", 63),
    Add(1587, "CadSymbol", 64), Add(1588, "CadDim", 65), Add(1589, "CadRadialDim", 85),
    Add(1590, "CadText", 66), Add(1591, "CadLabel", 67), Add(1595, "Cad3DLabel", 82),
    Add(1596, "CadPlantLabel", 99), Add(1593, "CadPlantLegend", 76), Add(1592, "CadOle", 81),
    Plain(1999, 93),
    // Photo objects.
    Add(1549, "PhotoRegion", 88), Add(1550, "PhotoAccessory", 89), Add(1551, "PhotoPlant", 87),
    Add(1552, "PhotoLight", 90), Add(1553, "PhotoMask", 91), Add(1554, "PhotoText", 92),
    Add(1555, "PhotoEdging", 23), Add(1557, "PhotoRetWall", 26), Add(1556, "PhotoPicture", 14),
    // Editing and view tools.
    Tool(1701, "MoveTool", 3), Tool(1705, "ScaleTool", 13), Tool(1704, "RotateTool", 4),
    Tool(1710, "FilletTool", -1), Tool(1711, "ChamferTool", -1), Tool(1714, "OffsetTool", 108),
    Tool(1715, "MirrorTool", 111), Tool(1703, "PanTool", 12), Tool(1712, "ZoomTool", 10),
    Tool(1713, "ZoomRectTool", 96), Tool(1702, "OrbitTool", 2),
    // Commands without classes.
    Plain(1911, 95), Plain(1913, -1), Plain(1907, -1), Plain(1066, -1), Plain(1053, -1),
    Plain(1909, -1), Plain(1912, -1), Plain(1910, 95), Plain(1906, -1), Plain(1905, -1),
    Plain(1914, -1), {8606, nullptr, "PhotoDesign", kPhotoDesignImage}, Plain(57635, 5),
    Plain(57634, 6), Plain(57637, 7), Plain(1072, -1), Plain(1004, -1), Plain(57643, 0),
    Plain(57644, 1), Plain(1005, -1), Plain(1012, -1), Plain(1003, 8), Plain(1008, 9),
    Plain(1060, -1), Plain(1061, -1), Plain(1010, 8), Plain(1011, 9), Plain(1239, 71),
    Plain(1240, 72), Plain(1241, 73), Plain(1040, -1), Plain(1041, -1), Plain(1062, -1),
    Plain(1073, -1), Plain(57857, -1), Plain(1074, -1), Plain(1075, -1), Plain(1076, -1),
    Plain(1077, -1), Plain(1078, -1), Plain(1079, -1), Plain(1080, -1), Plain(1081, -1),
    Plain(1082, -1), Plain(1083, -1), Plain(1085, -1), Plain(1087, -1), Plain(1088, -1),
    Plain(57600, -1), Plain(57601, 68), Plain(57603, 69), Plain(57604, -1), Plain(950, -1),
    Plain(57607, 70), Plain(1042, 53), Plain(1016, 94), Plain(1000, -1), Plain(1037, -1),
    {1038, nullptr, "Terrain", 34}, Plain(1029, 34),
};

struct NamedSelectRow {
  int commandId;
  const char* object;
};

constexpr NamedSelectRow kSelectByType[] = {
    {7500, "Building"},       {7501, "Door"},           {7502, "Window"},
    {7503, "BuildingLight"},  {7504, "Column"},         {7505, "Fence"},
    {7506, "FenceGate"},      {7587, "PanelFence"},     {7588, "PanelFenceGate"},
    {7507, "Deck"},           {7508, "DeckStairs"},     {7509, "Patio"},
    {7510, "PatioStairs"},    {7511, "RetWall"},        {7512, "Picture"},
    {7513, "Slope"},          {7514, "HeightGrid"},     {7515, "HeightMap"},
    {7564, "Contour"},        {7516, "LotBoundary"},    {7517, "AreaGrader"},
    {7518, "PathGrader"},     {7519, "Region"},         {7591, "AccentShape"},
    {7590, "AccentStrip"},    {7520, "Path"},           {7521, "Edging"},
    {7522, "Hedge"},          {7523, "Accessory"},      {7524, "Light"},
    {7525, "Rock"},           {7526, "RockBorder"},     {7554, "Plant"},
    {7555, "PlantFill"},      {7556, "PlantRow"},       {7527, "Pond"},
    {7528, "Stream"},         {7529, "Waterfall"},      {7530, "Fountain"},
    {7531, "JumpingJet"},     {7532, "SprinklerLine"},  {7533, "SprinklerHead"},
    {7534, "LivewalkCamera"}, {7535, "Text"},           {7536, "Dimension"},
    {7537, "Overlay"},        {7538, "Pool"},           {7539, "PoolDecking"},
    {7540, "PoolWall"},       {7541, "PoolStairs"},     {7542, "PoolSeat"},
    {7543, "PoolLight"},      {7544, "PoolAccessory"},  {7567, "Road"},
    {7569, "StreetLight"},    {7570, "RoadAccessory"},  {7571, "RoadDecal"},
    {7568, "RoadStripe"},     {7565, "Sidewalk"},       {7572, "Curb"},
    {7566, "CurbRamp"},       {7574, "Guardrail"},      {7576, "CadShape"},
    {7577, "CadSymbol"},      {7585, "Cad3DLabel"},     {7586, "CadPlantLabel"},
    {7578, "CadText"},        {7580, "CadLabel"},       {7582, "CadOle"},
    {7583, "CadPlantLegend"}, {7579, "CadDim"},         {7584, "CadRadialDim"},
    {7545, "PhotoPlant"},     {7589, "PhotoDesign"},    {7546, "PhotoRegion"},
    {7547, "PhotoPicture"},   {7548, "PhotoAccessory"}, {7549, "PhotoEdging"},
    {7550, "PhotoRetWall"},   {7551, "PhotoLight"},     {7552, "PhotoMask"},
    {7553, "PhotoText"},      {7557, "BoxObj"},         {7558, "Ramp"},
    {7559, "Cylinder"},       {7560, "Extrusion"},      {7561, "Lathe"},
    {7562, "PartObj"},        {7563, "CustomModel"},
};

constexpr ToolbarButton kBuildingButtons[] = {
    {57643, 0, false}, {57644, 1, true},  {1502, 16, false},  {1508, 17, false},
    {1540, 18, false}, {1503, 44, false}, {1504, 49, true},   {1510, 20, false},
    {1511, 48, false}, {1598, 121, false}, {1599, 122, true}, {1505, 27, false},
    {1506, 19, true},  {1522, 54, false}, {1523, 55, false},  {1529, 26, true},
    {1577, 126, false}, {1578, 127, false},
};

constexpr ToolbarButton kSwimmingPoolButtons[] = {
    {57643, 0, false}, {57644, 1, false}, {1542, 75, false}, {1543, 77, false},
    {1545, 78, false}, {1546, 79, false}, {1544, 80, false}, {1547, 83, false},
    {1548, 84, false},
};

// A name of the rows above that the class table does not know is a slip of
// this file: it is logged and the row keeps 0 for that class.
int ResolveClass(const QString& name) {
  const int id = FindClassIdByName(name);
  if (id == 0) AppLog("Command table: unknown class %s", name.toUtf8().constData());
  return id;
}

std::vector<CommandRow> ResolveRows() {
  std::vector<CommandRow> rows;
  rows.reserve(std::size(kRows));
  for (const NamedRow& named : kRows) {
    CommandRow row;
    row.commandId = named.commandId;
    row.imageIndex = named.image;
    if (named.object) row.objectClassId = ResolveClass(QString::fromLatin1(named.object));
    if (named.tool) {
      const QString tool = named.tool[0] != '\0'
                               ? QString::fromLatin1(named.tool)
                               : QStringLiteral("Add%1Tool").arg(QLatin1String(named.object));
      row.toolClassId = ResolveClass(tool);
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<SelectByTypeRow> ResolveSelectByType() {
  std::vector<SelectByTypeRow> rows;
  rows.reserve(std::size(kSelectByType));
  for (const NamedSelectRow& named : kSelectByType) {
    rows.push_back({named.commandId, ResolveClass(QString::fromLatin1(named.object))});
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

std::span<const ToolbarButton> CommandTable::BuildingToolbar() { return kBuildingButtons; }

std::span<const ToolbarButton> CommandTable::SwimmingPoolToolbar() {
  return kSwimmingPoolButtons;
}

std::unique_ptr<CommandTable> MakeCommandTable() { return std::make_unique<CommandTable>(); }
