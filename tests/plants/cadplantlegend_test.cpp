// Plant legends: the rows made from plants, merged, counted and sorted; the
// grid of blocks; the layout and the plan objects of the table; the cells of
// the spreadsheet export; when the table is rebuilt; its keys, properties
// and transforms.

#include "objects/plants/cadplantlegend.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/angles.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "objects/plants/plant.h"
#include "plan/plansupport.h"
#include "plants/plantsetfixture.h"
#include "support/legendtexts.h"
#include "support/savedlines.h"
#include "util/framevalues.h"

namespace {

// ---- Rows without a scene.

PlantLegendFacts Facts(const char* common, const char* botanical = "", const char* size = "",
                       const char* key = "", const char* symbol = "") {
  // The symbol comes first in the struct but last in the parameters, so that tests can name a
  // plant by its common name and leave out the rest.
  return {QString::fromUtf8(symbol), QString::fromUtf8(common), QString::fromUtf8(botanical),
          QString::fromUtf8(size), QString::fromUtf8(key)};
}

// Keeps the order of the rows, so comparing the list checks the sorting as well as the content.
QStringList Commons(const std::vector<PlantLegendRow>& rows) {
  QStringList out;
  for (const PlantLegendRow& row : rows) out.append(row.common);
  return out;
}

std::vector<int> Counts(const std::vector<PlantLegendRow>& rows) {
  std::vector<int> out;
  for (const PlantLegendRow& row : rows) out.push_back(row.count);
  return out;
}

TEST(PlantLegendRowTest, CommonNamesLoseTheirTrailingNumbers) {
  // Digits, underscores, hyphens and blanks are taken off the end until another character is met:
  // "Rose-1_" loses "_", "1" and "-". The first character always stays, so "12" becomes "1" and a
  // name is never stripped to nothing. A number inside the name is kept, as in "Box 2 hedge".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Rose2", "Rose"},       {"Rose_5", "Rose"},  {"Rose 3", "Rose"},  {"Rose-1_", "Rose"},
      {"Rose  ", "Rose"},      {"7", "7"},          {"12", "1"},         {"", ""},
      {"Box 2 hedge", "Box 2 hedge"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripTrailingDigits(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

TEST(PlantLegendRowTest, HiddenColumnsAreEmptiedAndTheSymbolPathKept) {
  const PlantLegendFacts facts =
      Facts("Rose_2", "Rosa", "5 gal", "RO", "data\\symbol\\plant\\Rose.tga");
  PlantLegendColumns all;
  all.key = all.common = all.botanical = all.quantity = all.size = all.symbol = true;
  // The row takes the file name out of the symbol path, strips the common name and starts with a
  // count of 1, because the quantity column is on. It also carries the sort order, which is how
  // Precedes can compare two rows without being told the order.
  const PlantLegendRow full = MakePlantLegendRow(facts, all, 3);
  EXPECT_EQ(full.symbolName, "Rose.tga");
  EXPECT_EQ(full.common, "Rose");
  EXPECT_EQ(full.botanical, "Rosa");
  EXPECT_EQ(full.size, "5 gal");
  EXPECT_EQ(full.key, "RO");
  EXPECT_EQ(full.count, 1);
  EXPECT_EQ(full.sortBy, 3);

  PlantLegendColumns none;
  none.key = none.common = none.botanical = none.quantity = none.size = none.symbol = false;
  const PlantLegendRow empty = MakePlantLegendRow(facts, none, 0);
  EXPECT_TRUE(empty.symbolName.isEmpty() && empty.common.isEmpty() && empty.botanical.isEmpty() &&
              empty.size.isEmpty() && empty.key.isEmpty());
  // Without the quantity column a row counts 0, so merging has nothing to add up.
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.symbolPath, "data\\symbol\\plant\\Rose.tga");
}

// Rows that differ in one field each; every sort order puts its own column
// first and breaks ties by the others in their fixed order.
TEST(PlantLegendRowTest, EachSortOrderComparesItsColumnFirst) {
  PlantLegendColumns all;
  all.key = all.common = all.botanical = all.size = all.symbol = true;
  all.quantity = false;
  // Upper and lower case are mixed on purpose: "k1" has to sort before "K2", and "Alpha" and
  // "alpha" have to tie as common names. Sorted by common name, the botanical name decides that
  // tie, so Abies comes before Yucca. The two are not merged, because their other visible columns
  // differ.
  const std::vector<PlantLegendFacts> plants = {
      Facts("Beta", "Zeta", "3", "K2", "c.tga"),
      Facts("alpha", "Yucca", "2", "K3", "b.tga"),
      Facts("Gamma", "Xylo", "1", "k1", "a.tga"),
      Facts("Alpha", "Abies", "9", "K9", "z.tga"),
  };
  const struct {
    int sortBy;
    QStringList commons;
    QStringList botanicals;
  } cases[] = {
      {CadPlantLegend::kSortCommon, {"Alpha", "alpha", "Beta", "Gamma"}, {"Abies", "Yucca", "Zeta", "Xylo"}},
      {CadPlantLegend::kSortBotanical, {"Alpha", "Gamma", "alpha", "Beta"}, {"Abies", "Xylo", "Yucca", "Zeta"}},
      {CadPlantLegend::kSortSymbol, {"Gamma", "alpha", "Beta", "Alpha"}, {"Xylo", "Yucca", "Zeta", "Abies"}},
      {CadPlantLegend::kSortSize, {"Gamma", "alpha", "Beta", "Alpha"}, {"Xylo", "Yucca", "Zeta", "Abies"}},
      {CadPlantLegend::kSortKey, {"Gamma", "Beta", "alpha", "Alpha"}, {"Xylo", "Zeta", "Yucca", "Abies"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sortBy);
    std::vector<PlantLegendRow> rows;
    // The same sort order goes into the rows and into the merge that follows.
    for (const PlantLegendFacts& facts : plants) rows.push_back(MakePlantLegendRow(facts, all, c.sortBy));
    MergePlantLegendRows(rows, false, c.sortBy);
    QStringList botanicals;
    for (const PlantLegendRow& row : rows) botanicals.append(row.botanical);
    EXPECT_EQ(Commons(rows), c.commons);
    EXPECT_EQ(botanicals, c.botanicals);
  }
}

TEST(PlantLegendRowTest, PlantsOfOneVisibleKindMergeAndAreCounted) {
  PlantLegendColumns commonOnly;
  // Key and size are hidden unless switched on, so these two settings leave the common name as the
  // only text that can keep rows apart.
  commonOnly.botanical = commonOnly.symbol = false;
  // Names differing by a trailing number or underscore, and by hidden
  // columns only, are one kind.
  const std::vector<PlantLegendFacts> plants = {Facts("Rose_1", "Rosa a", "1", "R1"),
                                                Facts("Rose_2", "Rosa b", "2", "R2"),
                                                Facts("rose 3"), Facts("Fern")};
  for (bool quantity : {true, false}) {
    SCOPED_TRACE(quantity);
    PlantLegendColumns columns = commonOnly;
    columns.quantity = quantity;
    std::vector<PlantLegendRow> rows;
    for (const PlantLegendFacts& facts : plants) rows.push_back(MakePlantLegendRow(facts, columns, 0));
    // After stripping, the names are "Rose", "Rose", "rose" and "Fern". The three roses merge
    // regardless of case, and the row keeps the capital spelling. With quantities the counts are 1
    // and 3; without them the rows merge just the same but stay at 0.
    MergePlantLegendRows(rows, quantity, 0);
    EXPECT_EQ(Commons(rows), (QStringList{"Fern", "Rose"}));
    EXPECT_EQ(Counts(rows), quantity ? (std::vector<int>{1, 3}) : (std::vector<int>{0, 0}));
  }
}

TEST(PlantLegendRowTest, QuantityOrderPutsSmallerCountsFirstAndTiesByCommonName) {
  PlantLegendColumns columns;
  columns.quantity = true;
  columns.botanical = columns.symbol = false;
  std::vector<PlantLegendRow> rows;
  for (const char* name : {"Rose", "Rose", "Rose", "Fern", "Ivy", "Ivy", "Aster"}) {
    rows.push_back(MakePlantLegendRow(Facts(name), columns, CadPlantLegend::kSortQuantity));
  }
  // The final counts are known only after merging, so this order can't be settled on the rows as
  // they come in, where each one counts 1. Aster and Fern tie at 1 and go by name, then come Ivy
  // with 2 and Rose with 3.
  MergePlantLegendRows(rows, true, CadPlantLegend::kSortQuantity);
  EXPECT_EQ(Commons(rows), (QStringList{"Aster", "Fern", "Ivy", "Rose"}));
  EXPECT_EQ(Counts(rows), (std::vector<int>{1, 1, 2, 3}));
}

TEST(PlantLegendRowTest, AnUnknownSortOrderStillMergesEqualRows) {
  PlantLegendColumns columns;
  columns.quantity = true;
  columns.botanical = columns.symbol = false;
  std::vector<PlantLegendRow> rows;
  for (const char* name : {"Ivy", "Rose", "Ivy", "Rose", "Ivy"}) {
    rows.push_back(MakePlantLegendRow(Facts(name), columns, 7));
  }
  // With a sort order outside the list no row precedes another. Equal rows therefore can't be
  // expected to end up side by side through sorting, and the merge has to find them anyway: three
  // of Ivy and two of Rose arrive mixed.
  EXPECT_FALSE(PlantLegendRow::Precedes(rows[0], rows[1]));
  EXPECT_FALSE(PlantLegendRow::Precedes(rows[1], rows[0]));
  MergePlantLegendRows(rows, true, 7);
  ASSERT_EQ(rows.size(), 2u);
  QStringList names = Commons(rows);
  // The order of the rows is left open here, so the names are sorted before comparing and the
  // counts are checked by their sum.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Ivy", "Rose"}));
  EXPECT_EQ(rows[0].count + rows[1].count, 5);
}

TEST(PlantLegendGridTest, RowsAreSpreadOverTheBlocks) {
  // Rows per block is the row count divided by the blocks, rounded up: 10 rows in 3 blocks give 4.
  // The number of blocks then follows from what those rows fill: 6 rows in 4 blocks give 2 per
  // block, which need just 3 blocks.
  const struct {
    int rows;
    int columnBlocks;
    int rowsPerBlock;
    int blocks;
  } cases[] = {
      {0, 1, 1, 1},   // an empty legend: one empty slot
      {7, 3, 3, 3},   {10, 3, 4, 3}, {6, 4, 2, 3},
      {5, 0, 5, 1},   // blocks below 1 act as 1
      {5, -2, 5, 1},  {3, 6, 1, 3},  // more blocks than rows: one row each
      {12, 1, 12, 1},
  };
  for (const auto& c : cases) {
    const PlantLegendGrid grid = ComputePlantLegendGrid(c.rows, c.columnBlocks);
    EXPECT_EQ(grid.rowsPerBlock, c.rowsPerBlock) << c.rows << " rows in " << c.columnBlocks;
    EXPECT_EQ(grid.blocks, c.blocks) << c.rows << " rows in " << c.columnBlocks;
  }
}

// ---- Legends in a scene.

// The plant registry's record that, as the application does, tells every
// legend of a plant change.
class LegendEnvironment : public plantset::RegistryRecord {
 public:
  // The cast is unchecked, so the registry may hand over plant legends and nothing else. The call
  // schedules a rebuild and doesn't build, which lets a run of plant changes end in one new table.
  void RefreshLegend(Object& legend) override {
    static_cast<CadPlantLegend&>(legend).ScheduleRefresh();
  }
};

// Adds to the plant-set fixture what legends need: the creators of the plan objects that make up
// the table, a plan camera, a record that passes plant changes on to legends, and a frame clock
// the tests set by hand.
class PlantLegendTest : public plantset::PlantSetTest {
 protected:
  PlantLegendTest() {
    for (ControlCreator* creator : PlanObjectCreators()) {
      if (creator->GetClassId() != kClassCadSymbol) registry.Register(creator);
    }
    registry.Register(GetCreatorCadPlantLegend());
    // A fixed clock makes the deadlines exact: a refresh scheduled now is due at 1000 + 2000 =
    // 3000.
    FrameValuesWriter::SetFrameTime(1000);
  }
  // The frame time is shared by the whole program, so it has to be released or later tests would
  // run on a stopped clock.
  ~PlantLegendTest() override { FrameValuesWriter::Reset(); }

  // The legend is placed at the origin but not added to the scene. Tests that depend on the
  // scene's list of legends, or on being told of plant changes, add it themselves.
  CadPlantLegend* MakeLegend() {
    auto* legend = Make<CadPlantLegend>();
    legend->SetupAt(Point3(0.0f, 0.0f, 0.0f));
    return legend;
  }

  Plant* AddPlant(const QString& model, float x) {
    auto* plant = Make<Plant>();
    plant->Setup(model, Point3(x, 0.0f, 0.0f), 0.0f);
    scene->AddObject(*plant, true);
    return plant;
  }

  // Counts the parts directly inside the legend's inner symbol, which holds the drawn table.
  static int CountOf(const CadPlantLegend& legend, int classId) {
    std::vector<Object*> parts;
    legend.GetInnerSymbol()->GetContents(parts);
    return static_cast<int>(std::count_if(parts.begin(), parts.end(), [classId](Object* part) {
      return part->GetClassId() == classId;
    }));
  }

  // Makes one row per name, in the given order and with neither merging nor sorting, so that
  // layout and export can be tested without any plants in the scene.
  static std::vector<PlantLegendRow> Rows(const std::vector<const char*>& names,
                                          const PlantLegendColumns& columns) {
    std::vector<PlantLegendRow> rows;
    for (const char* name : names) rows.push_back(MakePlantLegendRow(Facts(name), columns, 0));
    return rows;
  }

  // Starts in the plan camera; the rebuild test switches the slot to reach the other views.
  PlanMainView view;
  LegendEnvironment legends;
};

// The two roses differ just in their trailing number, so in a legend they count as one kind.
const QString kRose1 = QStringLiteral("data\\shrub\\Rose_1.qvm");
const QString kRose2 = QStringLiteral("data\\shrub\\Rose_2.qvm");
const QString kFern = QStringLiteral("data\\plant\\Fern.qvm");
const QString kIvy = QStringLiteral("data\\plant\\Ivy.qvm");

TEST_F(PlantLegendTest, ListsThePlantsOfTheSceneRowsAndFillsByTheirMaterialListFlags) {
  CadPlantLegend* legend = MakeLegend();
  // With the symbol and botanical columns hidden, the common name alone decides which plants
  // merge.
  legend->SetProp(CadPlantLegend::kPropSymbol, QStringLiteral("0"));
  legend->SetProp(CadPlantLegend::kPropBotanical, QStringLiteral("0"));
  legend->SetProp(CadPlantLegend::kPropQuantity, QStringLiteral("1"));
  AddPlant(kRose1, 0.0f);
  AddPlant(kRose2, 50.0f);
  Plant* left = AddPlant(kIvy, 100.0f);
  // Clears one bit and leaves the other flags as they were. A single plant without this flag is
  // not listed, so Ivy must be missing from the result.
  left->SetAdvFlags(left->GetAdvFlags() & ~kAdvMaterialList);

  // A row of three ferns counts whatever its plants' own flags say; a fill
  // whose flag is cleared counts nothing.
  PlantRow* row = MakeRow({Point3(0, 0, 200), Point3(200, 0, 200)}, false, 3);
  row->SetProp(PlantRow::kPropModel, kFern);
  // Clears the material-list flag along with the others, which must make no difference for plants
  // that belong to a row.
  for (Plant* plant : row->GetPlants()) plant->SetAdvFlags(0);
  scene->AddObject(*row, true);
  PlantFill* fill = MakeFill(plantset::Rectangle(0, 400, 300, 700), 5, 1);
  scene->AddObject(*fill, true);
  fill->SetAdvFlags(fill->GetAdvFlags() & ~kAdvMaterialList);
  // Checked after the row has joined the scene, because the expected count of Fern rests on there
  // being exactly three plants.
  ASSERT_EQ(row->GetPlants().size(), 3u);

  std::vector<PlantLegendRow> rows;
  // Reads the plants straight away, without waiting for a refresh: 3 ferns from the row and 2
  // merged roses, with Ivy and the fill left out.
  legend->GatherRows(rows);
  EXPECT_EQ(Commons(rows), (QStringList{"Fern", "Rose"}));
  EXPECT_EQ(Counts(rows), (std::vector<int>{3, 2}));
}

TEST_F(PlantLegendTest, TheTableHasItsBandsTextsAndLinesCentredOnThePosition) {
  CadPlantLegend* legend = Make<CadPlantLegend>();
  legend->SetupAt(Point3(500.0f, 0.0f, -300.0f));
  legend->SetProp(CadPlantLegend::kPropSymbol, QStringLiteral("0"));
  legend->SetProp(CadPlantLegend::kPropQuantity, QStringLiteral("1"));
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("2"));
  PlantLegendColumns columns = legend->GetColumns();
  // Three rows in two blocks: 2 rows per block, the second block half full.
  std::vector<PlantLegendRow> rows = Rows({"Aster", "Fern", "Ivy"}, columns);
  // The botanical names are filled in by hand, because Rows leaves them empty. They make that
  // column's cells wider than those of the common names.
  for (PlantLegendRow& row : rows) row.botanical = row.common + QStringLiteral("ia");
  // Builds the table from these rows instead of the scene's plants, so the scene can stay empty.
  legend->BuildTableOf(rows);

  const PlantLegendLayout layout = legend->ComputeLayout(rows);
  EXPECT_EQ(layout.grid.rowsPerBlock, 2);
  EXPECT_EQ(layout.grid.blocks, 2);
  EXPECT_EQ(layout.shown, (std::vector<int>{kLegendQuantity, kLegendCommon, kLegendBotanical}));
  // Texts measure 0.6 x height per character without a renderer: the
  // widest body cell "Asteria" (7 characters at 24) is below the header
  // "Botanical" + 19.2, so the column is that + 19.2.
  EXPECT_NEAR(layout.widths[kLegendBotanical], 9 * 14.4f + 19.2f + 19.2f, 1e-3f);
  // A row is as high as its text, 24, plus 9.6. The total below adds two rows, the title band of
  // 49.2 and the header of 33.6, which comes to 150.
  EXPECT_NEAR(layout.rowPitch, 33.6f, 1e-4f);
  EXPECT_NEAR(layout.height, 2 * 33.6f + 49.2f + 33.6f, 1e-3f);

  // The texts run block by block, and within a block column by column, each header followed by its
  // cells. The second block has a single row; its unused slot adds no text.
  EXPECT_EQ(LegendTableTexts(*legend), (QStringList{"Plant Legend", "Qty", "1", "1", "Common", "Aster",
                                         "Fern", "Botanical", "Asteria", "Fernia", "Qty", "1",
                                         "Common", "Ivy", "Botanical", "Ivyia"}));
  // Frame, title band, header band; the top line and one line under the
  // header and each row but the last; per block 3 separators, none at the
  // frame's right edge.
  EXPECT_EQ(CountOf(*legend, kClassCadShape), 3 + 1 + 2 + 3 + 2);
  const BoundingBox box = legend->GetBounds();
  EXPECT_NEAR((box.min.x + box.max.x) / 2.0f, 500.0f, 0.5f);
  EXPECT_NEAR((box.min.z + box.max.z) / 2.0f, -300.0f, 0.5f);
  EXPECT_NEAR(box.max.x - box.min.x, layout.width, 4.5f);
  EXPECT_NEAR(box.max.z - box.min.z, layout.height, 4.5f);
}

TEST_F(PlantLegendTest, SymbolCellsShowThePlantsPicturesAndAPlantWithoutOneStaysEmpty) {
  CadPlantLegend* legend = MakeLegend();
  // The symbol column is shown by default. The paths are set by hand below, and Fern is left
  // without one.
  std::vector<PlantLegendRow> rows = Rows({"Aster", "Fern", "Ivy"}, legend->GetColumns());
  rows[0].symbolPath = QStringLiteral("data\\symbol\\plant\\Aster.tga");
  rows[2].symbolPath = QStringLiteral("data\\symbol\\plant\\Ivy.tga");
  legend->BuildTableOf(rows);
  std::vector<Object*> parts;
  legend->GetInnerSymbol()->GetContents(parts);
  QStringList paths;
  for (Object* part : parts) {
    // The contents mix symbols with the lines and texts of the table, so the cast picks out the
    // pictures.
    if (auto* symbol = dynamic_cast<CadSymbol*>(part)) {
      paths.append(symbol->GetPath());
      // Symbol scale 100: symbols of 60.
      EXPECT_NEAR(symbol->GetSize().x, 60.0f, 1e-3f);
    }
  }
  EXPECT_EQ(paths, (QStringList{"data\\symbol\\plant\\Aster.tga",
                                "data\\symbol\\plant\\Ivy.tga"}));
}

TEST_F(PlantLegendTest, ColumnSwitchesAndBlocksAreCorrectedAndStoredBack) {
  CadPlantLegend* legend = MakeLegend();
  // Switches off the four columns of which at least one has to stay on for the legend to name its
  // plants.
  for (int id : {CadPlantLegend::kPropKey, CadPlantLegend::kPropCommon,
                 CadPlantLegend::kPropBotanical, CadPlantLegend::kPropSymbol}) {
    legend->SetProp(id, QStringLiteral("0"));
  }
  legend->SetProp(CadPlantLegend::kPropQuantity, QStringLiteral("1"));
  legend->SetProp(CadPlantLegend::kPropSize, QStringLiteral("1"));
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("0"));
  // Quantity and size alone make no table: the common column comes on.
  EXPECT_TRUE(legend->GetColumns().common);
  EXPECT_EQ(legend->GetColumnBlocks(), 1);
  QString value;
  // Read back through the property as well, so that a panel shows the corrected switch and not the
  // 0 that was set.
  legend->GetProp(CadPlantLegend::kPropCommon, value);
  EXPECT_EQ(value, "1");
}

TEST_F(PlantLegendTest, RowHeightFollowsTheSymbolScaleAndALongTitleWidensEveryColumn) {
  CadPlantLegend* legend = MakeLegend();
  const std::vector<PlantLegendRow> rows = Rows({"Ivy"}, legend->GetColumns());
  // The higher of symbol and text sets the row, plus 9.6. At 30 per cent the symbol is 18 and the
  // text of 24 wins, giving 33.6; at 400 per cent the symbol is 240, giving 249.6.
  for (const auto& [scale, pitch] : {std::pair{"30", 33.6f}, std::pair{"400", 249.6f}}) {
    legend->SetProp(CadPlantLegend::kPropSymbolScale, QString::fromUtf8(scale));
    EXPECT_NEAR(legend->ComputeLayout(rows).rowPitch, pitch, 1e-3f) << scale;
  }

  // The loop left the scale at 400, so it is set back before the widths are compared. The
  // one-letter title is narrower than the columns, which makes this layout the unwidened one.
  legend->SetProp(CadPlantLegend::kPropSymbolScale, QStringLiteral("100"));
  legend->SetProp(CadPlantLegend::kPropTitleText, QStringLiteral("P"));
  const PlantLegendLayout narrow = legend->ComputeLayout(rows);
  const QString title(60, QLatin1Char('W'));
  legend->SetProp(CadPlantLegend::kPropTitleText, title);
  const PlantLegendLayout wide = legend->ComputeLayout(rows);
  // Measured like the table's own title, at a height of 30: 60 characters of 18 are 1080, and with
  // 38.4 added the table is 1118.4 wide.
  const float titleWidth = MeasurePlanText(title, 0, 30.0f, 0).x + 38.4f;
  EXPECT_NEAR(wide.width, titleWidth, 1e-2f);
  // What the columns lack to reach the title's width is shared equally among the shown columns,
  // whatever their own widths.
  const float extra = (titleWidth - narrow.width) / static_cast<float>(narrow.shown.size());
  for (int column : narrow.shown) {
    EXPECT_NEAR(wide.widths[column] - narrow.widths[column], extra, 1e-2f) << column;
  }

  // No title: no band.
  legend->SetProp(CadPlantLegend::kPropTitleText, QString());
  // The header of 33.6 and one row as high as its symbol, 60 + 9.6, make 103.2; nothing is left of
  // the title band.
  EXPECT_NEAR(legend->ComputeLayout(rows).height, 33.6f + 60.0f + 9.6f, 1e-3f);
}

// ---- The spreadsheet export's cells.

struct CellCase {
  int column;
  int row;
  const char* text;
  int style;
};

// Compares cells by position in the list, so the order in which the export writes them matters as
// well as their content. The size is checked first because the loop indexes both lists.
void ExpectCells(const LegendExport& table, const std::vector<CellCase>& expected) {
  ASSERT_EQ(table.cells.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const LegendExportCell& cell = table.cells[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(cell.column, expected[i].column);
    EXPECT_EQ(cell.row, expected[i].row);
    EXPECT_EQ(cell.text, QString::fromUtf8(expected[i].text));
    EXPECT_EQ(cell.style, expected[i].style);
  }
}

TEST_F(PlantLegendTest, TheExportNumbersCellsAcrossBlocksAndFillsEmptySlots) {
  CadPlantLegend* legend = MakeLegend();
  legend->SetProp(CadPlantLegend::kPropBotanical, QStringLiteral("0"));
  legend->SetProp(CadPlantLegend::kPropQuantity, QStringLiteral("1"));
  legend->SetProp(CadPlantLegend::kPropSymbolScale, QStringLiteral("50"));
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("2"));
  // Three rows in two blocks leave one slot over, in the second block's last row.
  std::vector<PlantLegendRow> rows = Rows({"Aster", "Fern", "Ivy"}, legend->GetColumns());
  for (PlantLegendRow& row : rows) row.symbolPath = "data\\symbol\\" + row.common + ".tga";
  LegendExport table;
  legend->BuildExportOf(rows, table);

  // Three shown columns in each of the two blocks. The second block's cells therefore start at
  // column 3, while its rows begin again at row 2, below the title and the headers.
  EXPECT_EQ(table.columnCount, 6);
  EXPECT_TRUE(table.hasTitle);
  using E = LegendExport;
  ExpectCells(table, {
                         {0, 0, "Plant Legend", E::kTitleStyle},
                         {0, 1, "Symbol", E::kHeaderStyle}, {1, 1, "Qty", E::kHeaderStyle},
                         {2, 1, "Common", E::kHeaderStyle}, {3, 1, "Symbol", E::kHeaderStyle},
                         {4, 1, "Qty", E::kHeaderStyle}, {5, 1, "Common", E::kHeaderStyle},
                         {0, 2, "", E::kSymbolStyle}, {1, 2, "1", E::kQuantityStyle},
                         {2, 2, "Aster", E::kTextStyle},
                         {0, 3, "", E::kSymbolStyle}, {1, 3, "1", E::kQuantityStyle},
                         {2, 3, "Fern", E::kTextStyle},
                         {3, 2, "", E::kSymbolStyle}, {4, 2, "1", E::kQuantityStyle},
                         {5, 2, "Ivy", E::kTextStyle},
                         // The empty slot keeps its borders.
                         {3, 3, "", E::kSymbolStyle}, {4, 3, "", E::kTextStyle},
                         {5, 3, "", E::kTextStyle},
                     });
  EXPECT_TRUE(table.cells[0].span);
  // The title is cell 0 and the six headers are cells 1 to 6, so cell 7 is the first plant's
  // symbol. Three plants of three cells each follow the headers, which makes cell 16 the symbol of
  // the empty slot.
  EXPECT_EQ(table.cells[7].picturePath, "data\\symbol\\Aster.tga");
  // The legend's symbol scale is a percentage, the export's a factor: 50 becomes 0.5.
  EXPECT_FLOAT_EQ(table.cells[7].pictureScale, 0.5f);
  EXPECT_TRUE(table.cells[16].picturePath.isEmpty());
  EXPECT_TRUE(table.styles[E::kQuantityStyle].numeric);
  EXPECT_EQ(table.styles[E::kTitleStyle].size, 12);
  EXPECT_EQ(table.styles[E::kTitleStyle].backColor, 0xFF0064C8u);
  EXPECT_EQ(table.styles[E::kHeaderStyle].backColor, 0xFFD5EAFFu);
  EXPECT_EQ(table.lineType, 1);

  // Without a title the headers take the first row and nothing spans.
  legend->SetProp(CadPlantLegend::kPropTitleText, QString());
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("1"));
  LegendExport plain;
  legend->BuildExportOf(Rows({"Ivy"}, legend->GetColumns()), plain);
  EXPECT_FALSE(plain.hasTitle);
  EXPECT_EQ(plain.cells.front().row, 0);
  EXPECT_EQ(plain.cells.front().text, "Symbol");
  EXPECT_TRUE(std::none_of(plain.cells.begin(), plain.cells.end(),
                           [](const LegendExportCell& cell) { return cell.span; }));
}

// ---- When the table is rebuilt.

TEST_F(PlantLegendTest, APlantChangeRebuildsTheTableTwoSecondsLaterInAPlanCamera) {
  CadPlantLegend* legend = MakeLegend();
  legend->SetProp(CadPlantLegend::kPropSymbol, QStringLiteral("0"));
  // Only a legend in the scene is told of plant changes. Neither the property set above nor this
  // step leaves a refresh pending, so what happens below comes from the plants.
  scene->AddObject(*legend, true);
  EXPECT_FALSE(legend->IsRefreshPending());
  ASSERT_FALSE(LegendTableTexts(*legend).contains("Fern"));

  // Sets the time from which the two seconds run: the plant added at 10000 makes the table due at
  // 12000, and one millisecond earlier it must still be the old one.
  FrameValuesWriter::SetFrameTime(10000);
  AddPlant(kFern, 0.0f);
  EXPECT_EQ(legend->GetRefreshDeadline(), 12000u);
  FrameValuesWriter::SetFrameTime(11999);
  legend->Update();
  EXPECT_FALSE(LegendTableTexts(*legend).contains("Fern"));

  // A drag keeps moving the deadline.
  FrameValuesWriter::SetFrameTime(12500);
  // The query is shared, so the former one is put back right after the single update it is meant
  // for. That update falls at 12500, past the deadline of 12000, but with a drag going on it
  // builds nothing and sets the deadline to 12500 + 2000 = 14500.
  const LegendDragQuery before = SetLegendDragQuery([] { return true; });
  legend->Update();
  SetLegendDragQuery(before);
  EXPECT_EQ(legend->GetRefreshDeadline(), 14500u);

  // In the perspective view the table waits; printing builds it all the same.
  FrameValuesWriter::SetFrameTime(15000);
  view.slot = 2;
  // The deadline of 14500 has passed at 15000, so it is the perspective camera alone that holds
  // the table back. The refresh stays pending and isn't dropped.
  legend->Update();
  EXPECT_TRUE(legend->IsRefreshPending());
  legend->BeginPrint();
  EXPECT_FALSE(legend->IsRefreshPending());
  EXPECT_TRUE(LegendTableTexts(*legend).contains("Fern"));

  // Added at 15000, so the table is due at 17000. The update comes at exactly that time and must
  // build, and it does so in the top-down view, which counts as a plan camera too.
  AddPlant(kIvy, 40.0f);
  view.slot = 1;
  FrameValuesWriter::SetFrameTime(17000);
  legend->Update();
  EXPECT_FALSE(legend->IsRefreshPending());
  EXPECT_TRUE(LegendTableTexts(*legend).contains("Ivy"));
}

TEST_F(PlantLegendTest, InsideAnUpdateChangesWaitAndTheEndBuildsAtOnce) {
  CadPlantLegend* legend = MakeLegend();
  // Between BeginUpdate and EndUpdate a property change schedules a refresh and leaves the table
  // alone. Several changes can then be made for the price of one rebuild.
  legend->BeginUpdate(0);
  legend->SetProp(CadPlantLegend::kPropTitleText, QStringLiteral("Schedule"));
  EXPECT_EQ(legend->GetRefreshDeadline(), 3000u);
  EXPECT_TRUE(LegendTableTexts(*legend).contains("Plant Legend"));
  // The clock still stands at 1000 and Update is never called, so the new title can only come from
  // EndUpdate itself, which doesn't wait for the deadline of 3000.
  legend->EndUpdate();
  EXPECT_FALSE(legend->IsRefreshPending());
  EXPECT_TRUE(LegendTableTexts(*legend).contains("Schedule"));
}

TEST_F(PlantLegendTest, TheSceneListsALegendWhileItIsIndexed) {
  CadPlantLegend* legend = MakeLegend();
  scene->AddObject(*legend, true);
  EXPECT_EQ(scene->Legends().PlantLegends(), std::vector<Object*>{legend});
  // Detaching must take the legend off the list, or a later plant change would still be passed on
  // to it.
  scene->DetachObject(*legend, true);
  EXPECT_TRUE(scene->Legends().PlantLegends().empty());
}

// ---- Keys, properties and transforms.

TEST_F(PlantLegendTest, KeysRoundTripAndOldOrDamagedValuesLoadSafely) {
  CadPlantLegend* legend = MakeLegend();
  // The values set here differ from the defaults, so the copy can't match by keeping what a new
  // legend starts with. The colours are decimal 32-bit values: 4294901760 is 0xFFFF0000.
  legend->SetProp(CadPlantLegend::kPropKey, QStringLiteral("1"));
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("3"));
  legend->SetProp(CadPlantLegend::kPropSortBy, QStringLiteral("4"));
  legend->SetProp(CadPlantLegend::kPropSymbolScale, QStringLiteral("150"));
  legend->SetProp(CadPlantLegend::kPropBodyBackColor, QStringLiteral("4294901760"));
  legend->SetProp(CadPlantLegend::kPropLineStyle, QStringLiteral("3,1.5000,1,4278190335"));
  // Moves the legend from the origin by (120, 0, 40), which is where the copy's centre is expected
  // after loading.
  legend->Move(legend->GetMatrix(), Point3(0, 0, 0), Point3(120, 0, 40), false, false);
  const QStringList lines = SavedLines(*legend);
  // Everything from Xform to the end is compared, so a new, missing or reordered key after it
  // fails here.
  EXPECT_EQ(KeysOf(lines).mid(KeysOf(lines).indexOf("Xform")),
            (QStringList{"Xform", "Key", "Common", "Botanical", "Quantity", "Size", "Symbol",
                         "NumColumns", "SortBy", "SymbolScale", "LineStyle", "Title", "TitleFont",
                         "TitleStyle", "TitleColor", "TitleBackColor", "HeaderFont", "HeaderStyle",
                         "HeaderColor", "HeaderBackColor", "BodyFont", "BodyStyle", "BodyColor",
                         "BodyBackColor"}));

  auto* copy = Make<CadPlantLegend>();
  LoadLines(*copy, lines);
  EXPECT_EQ(SavedLines(*copy), lines);
  Point3 centre;
  copy->GetCenter(centre);
  ExpectNear(centre, Point3(120, 0, 40));

  // A font that is not installed reads as Arial; blocks of 0 act as 1 and
  // are stored back so; a sort order outside the list is kept.
  QStringList damaged = lines;
  for (QString& line : damaged) {
    if (line.startsWith("TitleFont=")) line = "TitleFont=No Such Font";
    if (line.startsWith("NumColumns=")) line = "NumColumns=0";
    if (line.startsWith("SortBy=")) line = "SortBy=7";
    // A value that is not a number compares false with both limits, so limiting alone wouldn't
    // catch it. It has to be recognised separately and replaced by the default of 100.
    if (line.startsWith("SymbolScale=")) line = "SymbolScale=nan";
  }
  auto* old = Make<CadPlantLegend>();
  LoadLines(*old, damaged);
  QString value;
  old->GetProp(CadPlantLegend::kPropTitleFont, value);
  // The expected name comes from the same font lookup, so the test doesn't depend on how the font
  // list spells it.
  EXPECT_EQ(value, GetPlanFontName(FindPlanFont("Arial", "Arial")));
  EXPECT_EQ(old->GetColumnBlocks(), 1);
  EXPECT_EQ(old->GetSortBy(), 7);
  EXPECT_FLOAT_EQ(old->GetSymbolScale(), 100.0f);
}

TEST_F(PlantLegendTest, MissingOrOutOfRangeStoredValuesLoadAsDefaultsOrWithinLimits) {
  // The saved legend has other values than the defaults, so a default found after loading shows
  // that the missing key was handled and not that the old value happened to match.
  CadPlantLegend* legend = MakeLegend();
  legend->SetProp(CadPlantLegend::kPropColumns, QStringLiteral("3"));
  legend->SetProp(CadPlantLegend::kPropSortBy, QStringLiteral("2"));
  legend->SetProp(CadPlantLegend::kPropSymbolScale, QStringLiteral("150"));
  legend->SetProp(CadPlantLegend::kPropTitleText, QStringLiteral("Front beds"));
  const QStringList lines = SavedLines(*legend);
  // Saved from a legend that was neither set up nor loaded; the line style case takes its expected
  // line from here.
  const QStringList fresh = SavedLines(*Make<CadPlantLegend>());
  // A stored line replaced (or left out, without a value), and the line the
  // legend loaded from it saves; null: the line a new legend saves.
  const struct {
    const char* key;
    const char* stored;
    const char* saved;
  } cases[] = {
      {"NumColumns", nullptr, "NumColumns=1"},
      {"SortBy", nullptr, "SortBy=0"},
      {"SymbolScale", nullptr, "SymbolScale=100.000000"},
      {"SymbolScale", "1000", "SymbolScale=400.000000"},
      {"SymbolScale", "5", "SymbolScale=30.000000"},
      {"SymbolScale", "-inf", "SymbolScale=100.000000"},
      {"Title", nullptr, "Title=Plant Legend"},
      {"LineStyle", nullptr, nullptr},
      {"LineStyle", "2,1.2500,0,4286611584", "LineStyle=2,1.2500,0,4286611584"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(none)"));
    // The equals sign keeps "Title" from also matching TitleFont, TitleStyle and the other keys
    // that begin with it.
    const QString key = QString::fromUtf8(c.key) + u'=';
    QStringList stored = lines;
    if (c.stored) {
      for (QString& line : stored) {
        // Replaced in place, so the order of the keys stays as it was saved. Finite scales are
        // brought to the nearer limit, 1000 to 400 and 5 to 30, while an infinite one becomes the
        // default of 100 and not the lower limit.
        if (line.startsWith(key)) line = key + QString::fromUtf8(c.stored);
      }
    } else {
      stored.removeIf([&key](const QString& line) { return line.startsWith(key); });
    }
    QString expected = QString::fromUtf8(c.saved);
    if (!c.saved) {
      for (const QString& line : fresh) {
        if (line.startsWith(key)) expected = line;
      }
    }
    auto* loaded = Make<CadPlantLegend>();
    LoadLines(*loaded, stored);
    // Loading and saving again shows the value the legend really holds, written in the saved
    // format.
    EXPECT_TRUE(SavedLines(*loaded).contains(expected)) << expected.toStdString();
  }
}

TEST_F(PlantLegendTest, MirroringMovesTheTableButKeepsItReadable) {
  CadPlantLegend* legend = Make<CadPlantLegend>();
  legend->SetupAt(Point3(100.0f, 0.0f, 50.0f));
  // This pointer is used again after both transforms, so the legend has to keep the same inner
  // symbol when it is transformed.
  CadSymbol* inner = legend->GetInnerSymbol();
  const Point2 size = inner->GetSize();
  // Mirrored about the plane x = 0.
  legend->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
  Point3 centre;
  legend->GetCenter(centre);
  ExpectNear(centre, Point3(-100.0f, 0.0f, 50.0f));
  // A mirrored symbol would show its texts reversed. The legend therefore takes over the new
  // position and direction but not the reflection, and its size stays the same.
  EXPECT_FALSE(inner->IsMirrored());
  EXPECT_NEAR(inner->GetSize().x, size.x, 1e-3f);
  EXPECT_NEAR(inner->GetSize().y, size.y, 1e-3f);
  // Adding half a degree before wrapping and taking it off again keeps an angle just below 360
  // close to 0: 359.9999 becomes 360.4999, wraps to 0.4999 and ends as -0.0001.
  EXPECT_NEAR(WrapDegrees360(inner->GetAngleDegrees() + 0.5f) - 0.5f, 0.0f, 1e-3f);

  // Mirrored about a line at 30 degrees to the x axis: the table turns by
  // 60 degrees, its x axis following the mirrored one.
  const float c = 0.5f;        // cos 60
  const float s = 0.8660254f;  // sin 60
  // The rows are the images of the axes: x goes to (cos 60, 0, sin 60) and z to (sin 60, 0, -cos
  // 60). The determinant is -1, so this is a reflection and not a turn, and it leaves the line at
  // 30 degrees where it is.
  const Matrix4 mirror(c, 0, s, 0, 0, 1, 0, 0, s, 0, -c, 0, 0, 0, 0, 1);
  legend->BakeTransform(mirror);
  EXPECT_FALSE(inner->IsMirrored());
  Point3 axis = TransformNormal(Point3(1, 0, 0), legend->GetMatrix());
  // The length is taken out, so only the direction of the table's x axis is compared.
  axis.Normalize();
  ExpectNear(axis, Point3(c, 0.0f, s), 1e-3f);
  EXPECT_NEAR(inner->GetSize().x, size.x, 1e-2f);
}

TEST_F(PlantLegendTest, TheAddToolsListHoldsTheDefaultsAndSetupReadsThem) {
  PropRecordList& list = CadPlantLegend::ClassPropList();
  EXPECT_EQ(list.GetString(CadPlantLegend::kPropLineStyle, QString()), "1,2.0000,1,4278190080");
  EXPECT_EQ(list.GetString(CadPlantLegend::kPropTitleText, QString()), "Plant Legend");
  // Read as 64 bits, because a colour with full alpha is larger than a signed 32-bit value can
  // hold.
  EXPECT_EQ(list.GetInt64(CadPlantLegend::kPropTitleBackColor, 0), 0xFF0064C8u);
  CadPlantLegend* legend = MakeLegend();
  // The width is the second part of the line style "1,2.0000,1,4278190080" in the class's list,
  // which shows that SetupAt took its values from there.
  EXPECT_FLOAT_EQ(legend->GetLineStyle().width, 2.0f);
  EXPECT_TRUE(legend->GetColumns().common && legend->GetColumns().botanical &&
              legend->GetColumns().symbol && !legend->GetColumns().key);

  // The panel's records: the title only in an empty list, the export
  // button among the options.
  PropRecordList props;
  // The list is empty at this point, which is the condition for getting the title record.
  legend->GetProps(props);
  EXPECT_EQ(props.GetString(CadPlantLegend::kPropTitle, QString()), "Edit Plant Legend");
  EXPECT_GE(props.Find(CadPlantLegend::kPropExport), 0);
  EXPECT_LT(props.Find(CadPlantLegend::kPropSortBy), props.Find(CadPlantLegend::kPropExport));
}

}  // namespace
