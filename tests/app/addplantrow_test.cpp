// Plant rows and plant fills in Hortane Pro, run whole. "Plant Row" starts
// its add tool with the row's options; two clicks and a right click draw an
// open row planted at even spacing; the row's panel changes the count and
// closes the row, Undo and Redo take the changes back and forth, and the
// design saved and opened again holds the same row with the same plants.
// "Plant Fill" draws a closed outline covered with plants; its panel
// changes the maximum and the seed; "Explode" replaces the fill by its
// plants as one step that Undo takes back, and "Explode" over no fill
// leaves the history and the design as they were.

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "ui/plantsetpropdlgs.h"
#include "ui/uicontrol.h"

namespace {

constexpr int kCmdPlantFill = 1564;
constexpr int kCmdPlantRow = 1565;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The plan positions and headings of the plants, for comparisons across a
// save.
std::vector<Point3> PlantPlaces(const std::vector<Plant*>& plants) {
  std::vector<Point3> out;
  for (const Plant* plant : plants) {
    out.emplace_back(plant->GetPos().x, plant->GetAngles().y, plant->GetPos().z);
  }
  return out;
}

void ExpectSamePlaces(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 0.01f) << i;
    EXPECT_NEAR(a[i].y, b[i].y, 0.01f) << i;
    EXPECT_NEAR(a[i].z, b[i].z, 0.01f) << i;
  }
}

void DriveRow(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPlantRow)) << "the Plant Row button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPlantRow)) << "no live \"Plant Row\" menu item";
  auto* options = dynamic_cast<PlantRowPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no plant row options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(PlantRow::kPropNumPlants), nullptr);

  const ViewSquare square = MiddleOfView();
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PlantRow*> rows = SceneObjectsOf<PlantRow>();
  ASSERT_EQ(rows.size(), 1u) << "the clicks made no plant row";
  PlantRow* row = rows[0];
  EXPECT_FALSE(row->IsClosed());
  EXPECT_TRUE(row->IsSelected());
  ASSERT_EQ(static_cast<int>(row->GetPlants().size()), PlantRow::kDefaultNumPlants);
  EXPECT_TRUE(row->IsRegistered()) << "the row's plants are not in the plan symbols";
  // The first and last plants stand on the line's ends.
  std::vector<Point3> points;
  row->GetShape()->GetFirstCurvePoints(points);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(row->GetPlants().front()->GetPos().x, points.front().x, 0.5f);
  EXPECT_NEAR(row->GetPlants().back()->GetPos().z, points.back().z, 0.5f);

  // The panel of the selected row: six plants, then closed.
  auto* panel = dynamic_cast<PlantRowPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected row shows no plant row panel";
  EXPECT_FALSE(panel->IsListForm());
  panel->OnControl(PlantRow::kPropNumPlants, QStringLiteral("6"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(row->GetPlants().size(), 6u);
  panel = dynamic_cast<PlantRowPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(PlantRow::kPropClosed, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(row->IsClosed());
  const auto closedPlaces = PlantPlaces(row->GetPlants());

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(row->IsClosed());
  EXPECT_EQ(row->GetPlants().size(), 6u);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(static_cast<int>(row->GetPlants().size()), PlantRow::kDefaultNumPlants);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(row->IsClosed());
  ExpectSamePlaces(PlantPlaces(row->GetPlants()), closedPlaces);

  // Saved and opened again: the same keys and plants.
  const QStringList saved = SavedLines(*row);
  ASSERT_TRUE(SaveAndReopen(app, path));
  rows = SceneObjectsOf<PlantRow>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->GetClassName(), "PlantRow");
  EXPECT_EQ(SavedLines(*rows[0]), saved);
  ExpectSamePlaces(PlantPlaces(rows[0]->GetPlants()), closedPlaces);
  EXPECT_TRUE(rows[0]->IsRegistered());
  done = true;
}

void DriveFill(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPlantFill)) << "the Plant Fill button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPlantFill)) << "no live \"Plant Fill\" menu item";
  auto* options = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no plant fill options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(PlantFill::kPropMaxPlants), nullptr);

  ClickSquareOutline(MiddleOfView());
  ASSERT_TRUE(Frames(2));
  std::vector<PlantFill*> fills = SceneObjectsOf<PlantFill>();
  ASSERT_EQ(fills.size(), 1u) << "the clicks made no plant fill";
  PlantFill* fill = fills[0];
  EXPECT_TRUE(fill->IsSelected());
  const size_t firstCount = fill->GetPlants().size();
  ASSERT_GT(firstCount, 0u) << "the fill holds no plants";
  EXPECT_LE(firstCount, static_cast<size_t>(PlantFill::kDefaultMaxPlants));

  // The panel: at most 12 plants, then another seed.
  auto* panel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected fill shows no plant fill panel";
  panel->OnControl(PlantFill::kPropMaxPlants, QStringLiteral("12"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(fill->GetMaxPlants(), 12);
  EXPECT_LE(fill->GetPlants().size(), 12u);
  const auto seedOnePlaces = PlantPlaces(fill->GetPlants());
  panel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(PlantFill::kPropSeed, QStringLiteral("7"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(fill->GetRandomSeed(), 7);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(fill->GetRandomSeed(), PlantFill::kDefaultSeed);
  ExpectSamePlaces(PlantPlaces(fill->GetPlants()), seedOnePlaces);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(fill->GetPlants().size(), firstCount);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(fill->GetRandomSeed(), 7);
  const auto seedSevenPlaces = PlantPlaces(fill->GetPlants());

  // Clearing "Enabled" of the only kind empties the fill and disables the
  // kind's rows; the information group stays usable.
  panel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(PlantFill::kPropEnabled, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(fill->GetPlants().empty());
  panel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindControl(PlantFillPropDlg::kModelId), nullptr);
  EXPECT_FALSE(panel->FindControl(PlantFillPropDlg::kModelId)->IsEnabled());
  EXPECT_FALSE(panel->FindControl(PlantFill::kPropStartingAge)->IsEnabled());
  ASSERT_NE(panel->FindControl(PlantFillPropDlg::kInfoGroupId), nullptr);
  EXPECT_TRUE(panel->FindControl(PlantFillPropDlg::kInfoGroupId)->IsEnabled());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ExpectSamePlaces(PlantPlaces(fill->GetPlants()), seedSevenPlaces);

  // Saved and opened again: the same keys and plants.
  const QStringList saved = SavedLines(*fill);
  ASSERT_TRUE(SaveAndReopen(app, path));
  fills = SceneObjectsOf<PlantFill>();
  ASSERT_EQ(fills.size(), 1u);
  fill = fills[0];
  EXPECT_EQ(SavedLines(*fill), saved);
  ExpectSamePlaces(PlantPlaces(fill->GetPlants()), seedSevenPlaces);

  // "Explode" over nothing to explode: no step, no change to the design.
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  scene->DeselectAll();
  ASSERT_TRUE(Frames(2));
  CommandHistory* history = GetCommandHistory();
  ASSERT_NE(history, nullptr);
  const int steps = history->Count();
  scene->ClearModified();
  PlantFillPropDlg idle(std::vector<Object*>{fill});
  idle.Explode();
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(history->Count(), steps);
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(SceneObjectsOf<PlantFill>().size(), 1u);

  // Selected and exploded: the plants stand on their own, selected.
  fill->Select(true);
  ASSERT_TRUE(Frames(2));
  panel = dynamic_cast<PlantFillPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  const size_t plantCount = fill->GetPlants().size();
  panel->OnButton(PlantFillPropDlg::kExplodeId);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(SceneObjectsOf<PlantFill>().empty());
  std::vector<Plant*> plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), plantCount);
  for (const Plant* plant : plants) EXPECT_TRUE(plant->IsSelected());
  ExpectSamePlaces(PlantPlaces(plants), seedSevenPlaces);
  EXPECT_TRUE(scene->IsModified());

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(SceneObjectsOf<PlantFill>().size(), 1u);
  EXPECT_TRUE(SceneObjectsOf<Plant>().empty());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(SceneObjectsOf<PlantFill>().empty());
  // Redo puts back the same plants, no new copies.
  EXPECT_EQ(SceneObjectsOf<Plant>(), plants);
  done = true;
}

}  // namespace

TEST(PlantRowInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plantrow.hzp"), &DriveRow, done), 0);
  EXPECT_TRUE(done);
}

TEST(PlantFillInTheProgram, DrawEditUndoSaveReopenAndExplode) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plantfill.hzp"), &DriveFill, done), 0);
  EXPECT_TRUE(done);
}
