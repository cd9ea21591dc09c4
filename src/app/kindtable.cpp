/*
 * Holds the constant table of object kinds and finds its rows by add command or by class id. Each
 * row starts in Kind or PhotoKind and is refined by chained calls that each return an altered
 * copy, so the whole array is built from constant expressions. The command lookup scans the array,
 * while the class lookup goes through a map that is filled on its first call with ids from the
 * class table. Both return pointers into the same array, so callers may keep them for the whole
 * run and must not free them.
 */
#include "app/kindtable.h"

#include <QString>
#include <map>

#include "app/commandtable.h"

namespace {

// Sets only the five values common to all rows; the rest keep the defaults of KindRow until a
// chained call changes them. The Road row chains nothing, so it has tipText 0, a null shown name,
// and the tool "" that stands for "AddRoadTool". The three int parameters sit side by side with
// the picture between the two commands, so swapped arguments still compile.
constexpr KindRow Kind(const char* object, const char* label, int addCommand, int image,
                       int selectCommand) {
  // Every member of KindRow has an initializer, so this row is fully set before the assignments,
  // as constant evaluation requires.
  KindRow row;
  // This name does double duty: it is the key FindKindByClass resolves to a class id, and the
  // middle part of the default tool name. Changing it therefore affects both, unless the row names
  // its tool with Tool or has none through NoTool.
  row.object = object;
  row.label = label;
  // FindKindByCommand searches by this value, so it has to be nonzero and different in each row to
  // make the row reachable.
  row.addCommand = addCommand;
  row.image = image;
  row.selectCommand = selectCommand;
  return row;
}

// Starts from Kind so that both sorts of row share one set of defaults. The photo flag survives
// the calls chained afterwards, because Tip, Shown and NoTool copy the whole row before changing
// their own fields.
constexpr KindRow PhotoKind(const char* object, const char* label, int addCommand, int image,
                            int selectCommand) {
  KindRow row = Kind(object, label, addCommand, image, selectCommand);
  row.photo = true;
  return row;
}

// Kind(class, menu name, add command, picture, select command).
constexpr KindRow kKinds[] = {
    Kind("Building", "House", 1502, 16, 7500).Tip(9063, 579).Shown("Houses"),
    Kind("Door", "Door", 1508, 17, 7501).Tip(9064).Shown("Doors"),
    Kind("Window", "Window", 1540, 18, 7502).Tip(9065).Shown("Windows"),
    Kind("BuildingLight", "House Light", 1503, 44, 7503).Tip(9066, 585).Shown("House Lights"),
    Kind("Column", "Column", 1504, 49, 7504).Tip(9067).Shown("Columns"),
    Kind("Fence", "Fence", 1510, 20, 7505).Tip(9068).Shown("Fences"),
    Kind("FenceGate", "Fence Gate", 1511, 48, 7506).Tip(9069).Shown("Fence Gates"),
    Kind("PanelFence", "Panel Fence", 1598, 121, 7587).Tip(9070).Shown("Panel Fences"),
    Kind("PanelFenceGate", "Panel Fence Gate", 1599, 122, 7588).Tip(9071).Shown("Panel Gates"),
    Kind("Deck", "Deck", 1505, 27, 7507).Tip(9072).Shown("Decks"),
    Kind("DeckStairs", "Deck Stairs", 1506, 19, 7508).Tip(9073).Shown("Deck Stairs"),
    Kind("Patio", "Patio", 1522, 54, 7509).Tip(9074).Shown("Patios"),
    Kind("PatioStairs", "Patio Stairs", 1523, 55, 7510).Tip(9075).Shown("Patio Stairs"),
    Kind("RetWall", "Retaining Wall", 1529, 26, 7511).Tip(9076).Shown("Retaining Walls"),
    Kind("Picture", "Picture", 1524, 14, 7512).Tip(9091).Shown("Pictures"),
    Kind("Slope", "Slope", 1533, 35, 7513).Tip(9077).Shown("Slopes"),
    Kind("HeightGrid", "Height Grid", 1514, 32, 7514).Tip(9078).Shown("Height Grids"),
    Kind("HeightMap", "Height Map", 1515, 31, 7515).Tip(9079).Shown("Height Maps"),
    Kind("Contour", "Contour Line", 1566, 98, 7564).Tip(9082, 0),
    Kind("LotBoundary", "Lot Boundary", 1518, 33, 7516).Tip(9113).Shown("Lot Boundaries"),
    Kind("AreaGrader", "Area Grader", 1501, 46, 7517).Tip(9080).Shown("Area Graders"),
    Kind("PathGrader", "Path Grader", 1521, 47, 7518).Tip(9081).Shown("Path Graders"),
    Kind("Region", "Region", 1528, 28, 7519).Tip(9083).Shown("Regions"),
    Kind("AccentShape", "Accent Shape", 1578, 127, 7591).Shown("Accent Shapes"),
    Kind("AccentStrip", "Accent Strip", 1577, 126, 7590).Shown("Accent Strips"),
    Kind("Path", "Path", 1520, 24, 7520).Tip(9084).Shown("Paths"),
    Kind("Edging", "Edging", 1509, 23, 7521).Tip(9085).Shown("Edging"),
    Kind("Hedge", "Hedge", 1513, 50, 7522).Tip(9086).Shown("Hedges"),
    Kind("Accessory", "Accessory", 1500, 21, 7523).Tip(9087).Shown("Accessories"),
    Kind("Light", "Light", 1517, 30, 7524).Tip(9088).Shown("Lights"),
    Kind("Rock", "Rock", 1530, 22, 7525).Tip(9089).Shown("Rocks"),
    Kind("RockBorder", "Rock Border", 1531, 37, 7526).Tip(9090).Shown("Rock Borders"),
    Kind("Plant", "Plant", 1525, 38, 7554).Tip(9092).Shown("Plants"),
    Kind("PlantFill", "Plant Fill", 1564, 106, 7555).Tip(9093).Shown("Plant Fills"),
    Kind("PlantRow", "Plant Row", 1565, 107, 7556).Tip(9094).Shown("Plant Rows"),
    Kind("Pond", "Pond", 1526, 29, 7527).Tip(9095).Shown("Ponds"),
    Kind("Stream", "Stream", 1536, 39, 7528).Tip(9096).Shown("Streams"),
    Kind("Waterfall", "Waterfall", 1539, 40, 7529).Tip(9097).Shown("Waterfalls"),
    Kind("Fountain", "Fountain", 1512, 41, 7530).Tip(9098).Shown("Fountains"),
    Kind("JumpingJet", "Jumping Jet", 1516, 42, 7531).Tip(9099).Shown("Jumping Jets"),
    Kind("SprinklerLine", "Sprinkler Line", 1535, 51, 7532).Tip(9100).Shown("Sprinkler Lines"),
    Kind("SprinklerHead", "Sprinkler Head", 1534, 52, 7533).Tip(9101).Shown("Sprinkler Heads"),
    Kind("LivewalkCamera", "Livewalk Camera", 1527, 15, 7534)
        .Tip(9109, 826)
        .Shown("Livewalk Cameras"),
    Kind("Text", "Text", 1537, 43, 7535).Tip(9110).Shown("3D Text"),
    Kind("Dimension", "Dimension", 1507, 36, 7536).Tip(9111).Shown("3D Dimensions"),
    Kind("Overlay", "Overlay", 1519, 45, 7537).Tip(9112).Shown("Overlays"),
    Kind("Pool", "Pool", 1542, 75, 7538).Tip(9102).Shown("Pools"),
    Kind("PoolDecking", "Pool Decking", 1543, 77, 7539).Tip(9103).Shown("Pool Decking"),
    Kind("PoolWall", "Pool Wall", 1544, 80, 7540).Tip(9106).Shown("Pool Walls"),
    Kind("PoolStairs", "Pool Stairs", 1545, 78, 7541).Tip(9104).Shown("Pool Stairs"),
    Kind("PoolSeat", "Pool Seat", 1546, 79, 7542).Tip(9105).Shown("Pool Seats"),
    Kind("PoolLight", "Pool Light", 1547, 83, 7543).Tip(9107).Shown("Pool Lights"),
    Kind("PoolAccessory", "Pool Accessory", 1548, 84, 7544).Tip(9108).Shown("Pool Accessories"),
    Kind("Road", "Road", 1569, 113, 7567),
    Kind("StreetLight", "Street Light", 1571, 117, 7569),
    Kind("RoadAccessory", "Road Accessory", 1572, 118, 7570),
    Kind("RoadDecal", "Road Decal", 1573, 115, 7571),
    Kind("RoadStripe", "Road Stripe", 1570, 114, 7568),
    Kind("Sidewalk", "Sidewalk", 1567, 101, 7565),
    Kind("Curb", "Curb", 1574, 116, 7572),
    Kind("CurbRamp", "Curb Ramp", 1568, 112, 7566),
    Kind("Guardrail", "Guardrail", 1576, 120, 7574),
    Kind("CadShape", "Plan Shape", 1586, 63, 7576),
    Kind("CadSymbol", "Plan Symbol", 1587, 64, 7577),
    Kind("Cad3DLabel", "3D Label", 1595, 82, 7585),
    Kind("CadPlantLabel", "Plant Label", 1596, 99, 7586),
    Kind("CadText", "Plan Text", 1590, 66, 7578),
    Kind("CadLabel", "Plan Label", 1591, 67, 7580),
    Kind("CadOle", "OLE Object", 1592, 81, 7582),
    Kind("CadPlantLegend", "Plant Legend", 1593, 76, 7583),
    Kind("CadDim", "Plan Dimension", 1588, 65, 7579),
    Kind("CadRadialDim", "Radial Dimension", 1589, 85, 7584),
    PhotoKind("PhotoPlant", "Plant", 1551, 87, 7545).Tip(9026, 235).Shown(6607),
    PhotoKind("PhotoRegion", "Region", 1549, 88, 7546).Tip(9022, 237).Shown(6610),
    PhotoKind("PhotoPicture", "Picture", 1556, 14, 7547).Tip(9025, 239).Shown(6667),
    PhotoKind("PhotoAccessory", "Accessory", 1550, 89, 7548).Tip(9023, 241).Shown(6609),
    PhotoKind("PhotoEdging", "Edging", 1555, 23, 7549).Tip(9027, 243).Shown(6668),
    PhotoKind("PhotoRetWall", "Retaining Wall", 1557, 26, 7550).Tip(9021, 245).Shown(6669),
    PhotoKind("PhotoLight", "Light", 1552, 90, 7551).Tip(9024, 247).Shown(6608),
    PhotoKind("PhotoMask", "Mask", 1553, 91, 7552).Tip(9028, 249).Shown(6611),
    PhotoKind("PhotoText", "Text", 1554, 92, 7553).Tip(9020, 251).Shown(6612),
    // The photo design's picture is not fixed by anything the program sets: it
    // shows none.
    PhotoKind("PhotoDesign", nullptr, 8606, -1, 7589).NoTool().Tip(9030, 0).Shown(8591),
    Kind("BoxObj", "Box", 1558, 100, 7557).Tool("AddBoxTool").Tip(9114, 699).Shown("Boxes"),
    Kind("Ramp", "Ramp", 1559, 104, 7558).Tip(9115, 701).Shown("Ramps"),
    Kind("Cylinder", "Cylinder", 1560, 102, 7559).Tip(9116, 703).Shown("Cylinders"),
    Kind("Extrusion", "Extrusion", 1561, 103, 7560).Tip(9117).Shown("Extrusions"),
    Kind("Lathe", "Lathe", 1562, 109, 7561).Tip(9118),
    Kind("PartObj", "Part", 1563, 105, 7562).Tool("AddPartTool").Tip(9119).Shown("Parts"),
    Kind("CustomModel", "Custom Model", 1056, 110, 7563).NoTool().Tip(9120, 712),
    Kind("TreeEditor", nullptr, 1538, -1, 0),
    Kind("ShrubEditor", nullptr, 1532, -1, 0),
    Kind("CadLine", nullptr, 1579, 56, 0),
    Kind("CadCurve", nullptr, 1580, 57, 0),
    Kind("CadArc", nullptr, 1581, 58, 0),
    Kind("CadCircle", nullptr, 1597, 86, 0),
    Kind("CadEllipse", nullptr, 1582, 59, 0),
    Kind("CadRect", nullptr, 1583, 60, 0),
    Kind("CadRoundRect", nullptr, 1584, 61, 0),
    Kind("CadPie", nullptr, 1585, 62, 0),
};

}  // namespace

// The span refers to the static array itself, so nothing is copied and it stays valid. Its order
// matters to callers: rows with a select command come first, and those from TreeEditor on have 0
// there.
std::span<const KindRow> Kinds() { return kKinds; }

// Walks the table from the top and stops at the first match. Command 1508 is found at the second
// row, Door; 1541 is in no row, so the scan runs to the end and gives null.
const KindRow* FindKindByCommand(int addCommand) {
  // Zero is the default of addCommand, meaning no command, so it must not match a row that was
  // left without one.
  if (addCommand == 0) return nullptr;
  // The loop variable has to be a reference: the address returned below must point into kKinds,
  // not at a copy that ends with the loop.
  for (const KindRow& kind : kKinds) {
    if (kind.addCommand == addCommand) return &kind;
  }
  return nullptr;
}

// The map is built on the first call and never refreshed. The class table must therefore be able
// to resolve the names by then, since a name that yields 0 at that moment stays unfound for the
// rest of the run.
const KindRow* FindKindByClass(int classId) {
  // Class ids come from the class table by name, once.
  static const std::map<int, const KindRow*> byClass = [] {
    std::map<int, const KindRow*> map;
    // emplace keeps an existing entry, so if two names gave the same id the earlier row would win.
    for (const KindRow& kind : kKinds)
      map.emplace(FindClassIdByName(QString::fromLatin1(kind.object)), &kind);
    // Id 0 counts as no class. All names that resolved to 0 share one map entry, so this single
    // erase removes them together, and a lookup of class 0 gives null.
    map.erase(0);
    return map;
  }();
  // find leaves the shared map unchanged for an unknown id, where operator[] would need a map that
  // can be modified.
  const auto found = byClass.find(classId);
  return found == byClass.end() ? nullptr : found->second;
}
