// The road in Hortane Pro, run whole: the Road tab's bar holds the road
// commands, the street light's button among them and live; the
// "Road" command starts its add tool with the road's options; two clicks
// and a right click in the view draw a road around that centre line with a
// built sidewalk along each side; the road's panel changes the sidewalk
// width and the curb type (which brings the standard curb's width), Undo
// and Redo in the Edit menu take the changes back and forth, the curb
// width coming back with its type; "Edit Sidewalk" runs the sidewalk tool
// and the rows of the sidewalk and the curb rest while they are off; the
// design saved and opened again holds the same road with its sidewalks.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "render/mesh.h"
#include "render/model.h"
#include "ui/regionpanels.h"
#include "ui/toolbar.h"

namespace {

constexpr int kCmdRoad = 1569;
constexpr int kCmdStreetLight = 1571;
constexpr int kRoadTab = 7240;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

size_t MeshCount(const Object& object) {
  std::vector<Mesh*> meshes;
  if (Model* model = object.GetModel()) model->CollectMeshes(meshes);
  return meshes.size();
}

// Each sidewalk's width and curb as the road's rebuild left them.
void ExpectSidewalks(const Road& road, float width, int curbType, float curbWidth) {
  ASSERT_EQ(road.GetSidewalks().size(), 2u);
  for (const Sidewalk* sidewalk : road.GetSidewalks()) {
    EXPECT_FLOAT_EQ(sidewalk->GetWidth(), width);
    EXPECT_EQ(sidewalk->GetCurbType(), curbType);
    EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), curbWidth);
  }
}

// The outline segments without a sidewalk.
int OffSegments(const Road& road) {
  int off = 0;
  for (const CurvePoint& point : road.GetShape()->curves.at(0)->points)
    off += point.params[Road::kParamSidewalkOn] < Road::kOnThreshold ? 1 : 0;
  return off;
}

// A point on the road 24 inches in from the middle of its first side.
Point3 InsideFirstSide(const Road& road) {
  const std::vector<CurvePoint>& points = road.GetShape()->curves.at(0)->points;
  std::vector<Point2> polygon;
  for (const CurvePoint& point : points)
    polygon.push_back(Point2(point.position.x, point.position.z));
  const Point3 a = points[0].position;
  const Point3 b = points[1].position;
  const Point3 middle = (a + b) * 0.5f;
  const float length = Point3::Distance(a, b);
  const Point3 normal((b.z - a.z) / length * 24.0f, 0.0f, -(b.x - a.x) / length * 24.0f);
  const Point3 one = middle + normal;
  return IsPointInPolygon2(polygon, Point2(one.x, one.z)) ? one : middle - normal;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRoad)) << "the Road command is not built";

  // The Road tab's bar: the road first, every button live.
  ToolBar* bar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kRoadTab));
  ASSERT_NE(bar, nullptr) << "no Road bar";
  ASSERT_GE(bar->FindButton(kCmdRoad), 0);
  EXPECT_NE(bar->GetButtonState(kCmdRoad), ToolBar::kStateDisabled);
  ASSERT_GE(bar->FindButton(kCmdStreetLight), 0);
  EXPECT_NE(bar->GetButtonState(kCmdStreetLight), ToolBar::kStateDisabled);

  ASSERT_TRUE(frame.OnCommand(kCmdRoad)) << "\"Road\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<RoadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no road options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 7 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Road*> roads = SceneObjectsOf<Road>();
  ASSERT_EQ(roads.size(), 1u) << "the clicks made no road";
  Road* road = roads[0];
  EXPECT_EQ(road->GetShape()->curves.at(0)->Count(), 6);
  EXPECT_TRUE(road->GetShape()->curves.at(0)->closed);
  EXPECT_TRUE(road->IsSelected());
  // The sidewalks are built from the generated piece library; they are the
  // road's, not the scene's.
  ExpectSidewalks(*road, Sidewalk::kDefaultWidth, Sidewalk::kDefaultCurbType,
                  Sidewalk::kDefaultCurbWidth);
  for (const Sidewalk* sidewalk : road->GetSidewalks()) EXPECT_GT(MeshCount(*sidewalk), 0u);
  EXPECT_TRUE(SceneObjectsOf<Sidewalk>().empty());

  // The selected road's panel takes each value as one undo step.
  auto* panel = dynamic_cast<RoadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected road shows no road panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Road::kPropSidewalkWidth), nullptr);
  ASSERT_NE(panel->FindControl(Road::kPropCurbType), nullptr);
  panel->OnControl(Road::kPropSidewalkWidth, QStringLiteral("72"), true);
  ASSERT_TRUE(Frames(2));
  // "Standard": the standard curb piece is 6 wide.
  panel->OnControl(Road::kPropCurbType, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(road->GetSidewalkWidth(), 72.0f);
  EXPECT_EQ(road->GetCurbType(), 1);
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), 6.0f);
  EXPECT_FALSE(road->IsDirty()) << "the frames did not rebuild the edited road";
  ExpectSidewalks(*road, 72.0f, 1, 6.0f);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(road->GetCurbType(), Sidewalk::kDefaultCurbType);
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), Sidewalk::kDefaultCurbWidth);
  EXPECT_FLOAT_EQ(road->GetSidewalkWidth(), 72.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(road->GetSidewalkWidth(), Sidewalk::kDefaultWidth);
  ExpectSidewalks(*road, Sidewalk::kDefaultWidth, Sidewalk::kDefaultCurbType,
                  Sidewalk::kDefaultCurbWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(road->GetSidewalkWidth(), 72.0f);
  EXPECT_EQ(road->GetCurbType(), 1);
  EXPECT_FLOAT_EQ(road->GetCurbWidth(), 6.0f);
  ExpectSidewalks(*road, 72.0f, 1, 6.0f);

  // "Edit Sidewalk" runs the sidewalk tool on the road; pressed again it
  // ends and the tool that ran before comes back.
  const int toolBefore = GetScene()->Tools().GetCurrentToolClass();
  panel->OnButton(Road::kPropEditSidewalk);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), kClassSidewalkTool);
  EXPECT_EQ(road->GetRoadEditMode(), Road::kRoadEditSidewalk);
  // A click on the road just inside its first side switches that side's
  // sidewalk off; Undo switches it on again.
  const Point3 inside = InsideFirstSide(*road);
  const ScreenPoint pixel = GetView()->ProjectToScreen(inside);
  ClickInView(QPoint(pixel.x, pixel.y), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(OffSegments(*road), 3) << "the click switched no sidewalk";
  ASSERT_EQ(road->GetSidewalks().size(), 2u);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(OffSegments(*road), 2);
  panel = dynamic_cast<RoadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel = dynamic_cast<RoadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(Road::kPropEditSidewalk);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(road->GetRoadEditMode(), Road::kRoadEditNone);
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), toolBefore);

  // Without a curb its width and material rows rest; without sidewalks
  // their rows rest but the box that brings them back.
  panel = dynamic_cast<RoadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(Road::kPropCurbType, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(panel->FindControl(Road::kPropCurbWidth)->IsEnabled());
  EXPECT_TRUE(panel->FindControl(Road::kPropSidewalkWidth)->IsEnabled());
  panel->OnControl(Road::kPropAddSidewalk, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(road->GetSidewalks().empty());
  EXPECT_FALSE(panel->FindControl(Road::kPropSidewalkWidth)->IsEnabled());
  EXPECT_TRUE(panel->FindControl(Road::kPropAddSidewalk)->IsEnabled());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ExpectSidewalks(*road, 72.0f, 1, 6.0f);

  // Saved and opened again: the same keys and the sidewalks built anew.
  const QStringList before = SavedLines(*road);
  ASSERT_TRUE(SaveAndReopen(app, path));
  roads = SceneObjectsOf<Road>();
  ASSERT_EQ(roads.size(), 1u);
  EXPECT_EQ(SavedLines(*roads[0]), before);
  ExpectSidewalks(*roads[0], 72.0f, 1, 6.0f);
  done = true;
}

}  // namespace

TEST(RoadInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/road.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
