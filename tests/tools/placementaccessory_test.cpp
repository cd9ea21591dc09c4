// The accessory add tool: the preview that lives in the scene list and sits
// on the surfaces under the cursor, the snapped point, the options read on
// every move, the click that adds one undo step, Ctrl for a series, and a
// preview deleted from under the tool. (A tool that ends before its click:
// placementtools_test.cpp, with the other previewing tools.)

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <vector>

#include "app/snapping.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadobject.h"
#include "platform/stringtable.h"
#include "tools/placementtools.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::Block;
using transformtest::ExpectNear;

int gRebuildRequests = 0;
void CountRebuildRequest() { ++gRebuildRequests; }

class PlacementAccessoryTest : public transformtest::TransformToolTest {
 public:
  PlacementAccessoryTest() {
    registry.Register(GetCreatorAccessory());
    std::vector<ControlCreator*> creators;
    AppendPlacementToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    defaults_ = Accessory::ClassPropList();
    previousScheduler_ = SetPlanRebuildScheduler(&CountRebuildRequest);
    gRebuildRequests = 0;
  }
  ~PlacementAccessoryTest() override {
    ClearHeldKeys();
    scene->Tools().DestroyTool();
    SetPlanRebuildScheduler(previousScheduler_);
    UninstallToolHooks();
    Accessory::ClassPropList() = defaults_;
  }

  AddAccessoryTool* Start() { return Use<AddAccessoryTool>(kClassAddAccessoryTool); }
  Accessory* PreviewOf(AddAccessoryTool* tool) const {
    return static_cast<Accessory*>(tool->GetPreview());
  }
  void MoveTo(const QPoint& p) { scene->OnMouseMove(p); }
  void Click(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void NextFrame() { table.DeliverPostedEvents(); }
  // Where the ray through the pixel meets the level.
  Point3 AtHeight(const QPoint& p, float height) const {
    Point3 start, end;
    view->ClientToRay(ScreenPoint(p.x(), p.y()), start, end);
    const float t = (start.y - height) / (start.y - end.y);
    return start + (end - start) * t;
  }
  // The design's object lines as a save writes them.
  QString SavedDesign() const {
    DynMemStream memory;
    {
      PersistStream writer(&memory, false, false);
      scene->GetObjectList().Save(writer);
    }
    return QString(reinterpret_cast<const QChar*>(memory.Data()),
                   static_cast<qsizetype>(memory.Content().size() / 2));
  }
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  int ObjectCount() const { return static_cast<int>(scene->GetObjectList().UpdateOrder().size()); }
  // A box from the ground to the height, flagged as the surface kind.
  Block* Surface(float x0, float z0, float x1, float z1, float height, uint32_t flags) {
    Block* block = Add(Point3(x0, 0, z0), Point3(x1, height, z1));
    block->SetFlags(flags, true);
    return block;
  }

 private:
  PropRecordList defaults_;
  PlanRebuildScheduler previousScheduler_ = nullptr;
};

TEST_F(PlacementAccessoryTest, TheToolIsRegisteredWithItsCommandAndOptions) {
  int found = 0;
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddAccessoryTool) ++found;
  }
  EXPECT_EQ(found, 1);
  AddAccessoryTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddAccessoryTool"));
  EXPECT_TRUE(tool->IsKindOf(kClassCreateTool));
  EXPECT_EQ(tool->GetObjectClassId(), kClassAccessory);
  EXPECT_EQ(tool->GetDefaultProps(), &Accessory::ClassPropList());
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Accessory"));
  EXPECT_EQ(fields[2], QStringLiteral("Add Accessory $BAR $LCLICK to add an accessory $BAR hold "
                                      "$CTRL $PLUS $LCLICK to add more than one $BAR $F1"));
  EXPECT_EQ(LastToolCursorIndex(), CreateTool::kCursorAddObject);
  EXPECT_TRUE(tool->IsArmed());
  EXPECT_EQ(tool->GetPreview(), nullptr);
}

TEST_F(PlacementAccessoryTest, ThePreviewSitsOnTheSurfaceUnderTheCursor) {
  // Side by side: a deck, a patio, a bed flagged as a placement surface, a
  // plain block the pick must ignore, and open ground.
  Surface(420, 560, 480, 640, 30, PickContext::kObjectWalkable);
  Surface(520, 560, 580, 640, 6, PickContext::kObjectPaving);
  Surface(620, 560, 680, 640, 12, PickContext::kObjectGroundSurface);
  Add(Point3(720, 0, 560), Point3(780, 40, 640));
  struct Case {
    const char* name;
    Point3 over;
    float height;
  };
  const Case cases[] = {
      {"deck", {450, 30, 600}, 30}, {"patio", {550, 6, 600}, 6},
      {"placement surface", {650, 12, 600}, 12}, {"plain block: the ground below", {750, 40, 600}, 0},
      {"open ground", {600, 0, 700}, 0},
  };
  AddAccessoryTool* tool = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint p = Screen(c.over);
    MoveTo(p);
    Accessory* preview = PreviewOf(tool);
    ASSERT_NE(preview, nullptr);
    ExpectNear(preview->GetPos(), AtHeight(p, c.height), 0.05f);
  }
}

TEST_F(PlacementAccessoryTest, ThePreviewFollowsTheSnappedPoint) {
  // The program's snapping on a grid of 36 inches (its lines run from the
  // terrain's far edge, 1200 deep, so z 624 and 768 lie on lines): 30 and 37 go
  // to the line at 36, which stays; on a deck 30 inches high the point keeps
  // the deck's height. Snapping off leaves the cursor's point.
  InstallSnapping();
  settings.gridSize = 36.0f;
  Surface(-60, 720, 120, 800, 30, PickContext::kObjectWalkable);
  struct Case {
    const char* name;
    bool snapping;
    Point3 cursor;
    Point3 expected;
    float tolerance;
  };
  const Case cases[] = {
      {"30 on the ground", true, {30, 0, 624}, {36, 0, 624}, 0.01f},
      {"36 on the ground", true, {36, 0, 624}, {36, 0, 624}, 0.01f},
      {"37 on the ground", true, {37, 0, 624}, {36, 0, 624}, 0.01f},
      {"37 on the deck", true, {37, 30, 768}, {36, 30, 768}, 0.01f},
      // Halfway between grid lines, within a pixel of the cursor.
      {"54, snapping off", false, {54, 0, 606}, {54, 0, 606}, 2.5f},
  };
  AddAccessoryTool* tool = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.snapEnabled = c.snapping;
    MoveTo(Screen(c.cursor));
    ASSERT_NE(PreviewOf(tool), nullptr);
    ExpectNear(PreviewOf(tool)->GetPos(), c.expected, c.tolerance);
  }
  settings.snapEnabled = false;
  UninstallSnapping();
}

TEST_F(PlacementAccessoryTest, ThePreviewIsInTheSceneListAndOutOfTheHistory) {
  Accessory::ClassPropList().SetValue(Accessory::kPropModel, QStringLiteral("data\\accessory\\bench1.qvm"));
  const int before = ObjectCount();
  AddAccessoryTool* tool = Start();
  const QPoint a(200, 150);
  const QPoint b(420, 330);
  MoveTo(a);
  Accessory* preview = PreviewOf(tool);
  ASSERT_NE(preview, nullptr);
  scene->FlushPendingObjects();
  EXPECT_TRUE(InScene(preview)) << "the scene draws the preview";
  // Yet it is not part of the design: a save or Select All now leaves it
  // out.
  EXPECT_FALSE(SavedDesign().contains(QStringLiteral("Accessory")));
  scene->Selection().SelectAll(true);
  EXPECT_FALSE(preview->IsSelected());
  scene->Selection().SelectAll(false);
  EXPECT_TRUE(preview->IsUpdating()) << "built once, then left open for the moves";
  EXPECT_GT(gRebuildRequests, 0) << "every move puts the deferred rebuild off";
  MoveTo(b);
  EXPECT_EQ(PreviewOf(tool), preview) << "the same object moves";
  ExpectNear(preview->GetPos(), AtHeight(b, 0), 0.05f);
  EXPECT_EQ(history.Count(), 0);

  // No turn, the model's own size, the model of the options.
  EXPECT_EQ(preview->GetAngles(), Point3(0, 0, 0));
  EXPECT_EQ(preview->GetModelName(), QStringLiteral("data\\accessory\\bench1.qvm"));
  // Options changed while previewing reach the preview at the next move.
  Accessory::ClassPropList().SetValue(Accessory::kPropModel, QStringLiteral("data\\accessory\\lamp2.qvm"));
  Accessory::ClassPropList().SetValue(Accessory::kPropElevation, QStringLiteral("18"));
  Accessory::ClassPropList().SetValue(Accessory::kPropAlign, QStringLiteral("1"));
  MoveTo(a);
  EXPECT_EQ(preview->GetModelName(), QStringLiteral("data\\accessory\\lamp2.qvm"));
  EXPECT_FLOAT_EQ(preview->GetElevation(), 18.0f);
  EXPECT_TRUE(preview->GetAlignToTerrain());
  scene->SetTool(kClassMoveTool);
  scene->FlushPendingObjects();
  EXPECT_EQ(ObjectCount(), before);
}

TEST_F(PlacementAccessoryTest, AClickAddsTheObjectAsOneUndoStep) {
  const QPoint a(200, 150);
  const QPoint b(420, 330);
  // Without a move before it, the click makes, places and adds the object.
  for (const bool moveFirst : {true, false}) {
    SCOPED_TRACE(moveFirst ? "after a move" : "click only");
    const int before = ObjectCount();
    std::vector<Object*> earlier;
    for (Object* object : scene->GetObjectList().UpdateOrder()) earlier.push_back(object);
    AddAccessoryTool* tool = Start();
    if (moveFirst) MoveTo(a);
    scene->OnLButtonDown(b);
    scene->OnLButtonUp(b);
    EXPECT_EQ(tool->GetPreview(), nullptr) << "the history owns it now";
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.GetUndoName(), platform::LoadString(AddAccessoryTool::kCommandId).section(QLatin1Char('\n'), 0, 0));
    scene->FlushPendingObjects();
    ASSERT_EQ(ObjectCount(), before + 1);
    Accessory* added = nullptr;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (std::find(earlier.begin(), earlier.end(), object) == earlier.end()) {
        added = static_cast<Accessory*>(object);
      }
    }
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetClassId(), kClassAccessory);
    EXPECT_FALSE(added->IsUpdating());
    EXPECT_TRUE(SavedDesign().contains(QStringLiteral("Accessory"))) << "the design saves it";
    ExpectNear(added->GetPos(), AtHeight(b, 0), 0.05f);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_TRUE(added->IsSelected());

    ASSERT_TRUE(history.Undo());
    scene->FlushPendingObjects();
    EXPECT_FALSE(InScene(added));
    ASSERT_TRUE(history.Redo());
    scene->FlushPendingObjects();
    EXPECT_TRUE(InScene(added));
    history.Clear();
  }
}

TEST_F(PlacementAccessoryTest, CtrlClicksAddASeriesAndTheLastPreviewStaysOut) {
  const int before = ObjectCount();
  AddAccessoryTool* tool = Start();
  SetKeyDown(kKeyControl, true);
  const QPoint points[] = {QPoint(200, 150), QPoint(300, 200), QPoint(420, 330)};
  std::vector<Object*> added;
  for (const QPoint& p : points) {
    MoveTo(p);
    added.push_back(tool->GetPreview());
    Click(p);
    NextFrame();
    ASSERT_EQ(scene->Tools().GetTool(), tool);
    EXPECT_TRUE(tool->IsArmed());
  }
  EXPECT_EQ(history.Count(), 3);
  MoveTo(QPoint(100, 100));
  Object* left = tool->GetPreview();
  ASSERT_NE(left, nullptr);
  for (Object* object : added) EXPECT_NE(object, left);
  const ControlRef leftRef = left->GetRef();
  SetKeyDown(kKeyControl, false);
  scene->SetTool(kClassMoveTool);
  scene->FlushPendingObjects();
  EXPECT_EQ(leftRef.Get(), nullptr) << "the preview goes with the tool";
  EXPECT_EQ(ObjectCount(), before + 3);
  for (Object* object : added) EXPECT_TRUE(InScene(object));
}

TEST_F(PlacementAccessoryTest, APreviewDeletedFromUnderTheToolIsMadeAfresh) {
  AddAccessoryTool* tool = Start();
  MoveTo(QPoint(200, 150));
  scene->FlushPendingObjects();
  ASSERT_NE(tool->GetPreview(), nullptr);
  const ControlRef lost = tool->GetPreview()->GetRef();
  scene->DeleteObject(tool->GetPreview(), true);
  table.ProcessControlDeletions();
  ASSERT_EQ(lost.Get(), nullptr);
  EXPECT_EQ(tool->GetPreview(), nullptr);

  MoveTo(QPoint(420, 330));
  ASSERT_NE(tool->GetPreview(), nullptr);
  Click(QPoint(420, 330));
  EXPECT_EQ(history.Count(), 1);
}

}  // namespace
