// The panel fence as a scene object: its keys and their defaults, its
// property records and edits, when it rebuilds, its vertical move, its list
// of gates and the openings they cut, where a gate sits on it, what it
// hands on with itself when deleted, and its materials-list line. The
// rendering layer is not registered: the fence lays its panels out without
// models.

#include "objects/buildings/panelfence.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"

namespace {

// A gate as the panel fence sees it: attached at a point id and fraction,
// counting how often the fence places it again.
class TestGate : public Object, public PanelFenceGateLink {
 public:
  // Carries the real gate's class id, so a scene that registers CreatorTestGate gets this fake
  // from CreateControl(kClassPanelFenceGate).
  static constexpr int kClassId = kClassPanelFenceGate;
  TestGate(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(at, at); }
  Matrix4 GetMatrix() const override { return Matrix4::Translation(at.x, at.y, at.z); }
  void SetMatrix(const Matrix4& matrix) override {
    // Only the translation is kept: GetMatrix rebuilds a pure translation from it, so a rotation
    // passed in is lost. The tests check positions and the number of calls, not the turn.
    at = matrix.GetTranslation();
    ++moved;
  }
  Object& AsObject() override { return *this; }
  // With attached false the call fails and leaves out untouched. Tests clear the flag to get a
  // gate that is still on the fence's list but no longer stands on it.
  bool GetFenceAttachment(OutlineAttachment& out) const override {
    if (!attached) return false;
    out = attachment;
    return true;
  }
  float GetGateWidth() const override { return width; }
  void RefreshOnFence() override { ++refreshed; }

  // The bounds and the matrix both come from this one point, so they cannot disagree.
  Point3 at;
  OutlineAttachment attachment;
  bool attached = true;
  // The opening tests count on this number: 36 plus the post width is what a gate takes out of the
  // plan length.
  float width = 36.0f;
  int moved = 0;
  int refreshed = 0;
};

// Registered in place of the real gate's creator, so that the scene makes TestGate objects.
class CreatorTestGate final : public ClassCreator<TestGate> {};

// Installs itself as the global height source while it lives and puts the former one back when
// destroyed. Nested instances must therefore end in reverse order. Height 0 everywhere keeps the
// ground out of the expected numbers.
class FlatGround : public SurfaceHeightSource {
 public:
  FlatGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~FlatGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3&, int) const override { return 0.0f; }

 private:
  // Not owned; it has to outlive this object, because the destructor installs it again.
  const SurfaceHeightSource* previous_;
};

class PanelFenceTest : public testing::Test {
 protected:
  // Each call takes a new id, the first being 101, so a fence and the copy loaded from its lines
  // never share one.
  std::unique_ptr<PanelFence> MakeFence() { return std::make_unique<PanelFence>(++nextId_, 1); }
  // Builds the fence with the add tool's default properties. It is in no scene, so a test calls
  // Update itself when it needs a pending rebuild done.
  std::unique_ptr<PanelFence> MakeLine(const std::vector<Point3>& points) {
    auto fence = MakeFence();
    fence->InitFromPoints(points, PanelFence::ClassPropList());
    return fence;
  }

  FakeApp app;
  FlatGround ground;
  int nextId_ = 100;
};

TEST_F(PanelFenceTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  const QStringList lines = SavedLines(*fence);
  const int model = lines.indexOf(QStringLiteral("Model=data\\panelfence\\Fence01.qvm"));
  // indexOf answers -1 for a missing line. Stopping here keeps the model + 1 to model + 4 lookups
  // from reading the wrong lines.
  ASSERT_GE(model, 0) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(lines[model + 1], QStringLiteral("Elevation=0.000000"));
  EXPECT_TRUE(lines[model + 2].startsWith(QLatin1String("Width=")));
  EXPECT_TRUE(lines[model + 3].startsWith(QLatin1String("Height=")));
  EXPECT_TRUE(lines[model + 4].startsWith(QLatin1String("ShapeVersion=")) ||
              lines[model + 4].startsWith(QLatin1String("Xform=")))
      << lines[model + 4].toStdString();
  // No part materials were set: no "CustMats".
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QLatin1String("CustMats")));
}

TEST_F(PanelFenceTest, EditedValuesComeBackThroughTheDesignFile) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}, {200, 0, 150}});
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("60"));
  fence->SetProp(PanelFence::kPropHeight, QStringLiteral("40"));
  fence->SetProp(PanelFence::kPropElevation, QStringLiteral("12"));
  // The elevation edit only requests a rebuild, so this carries it out before the fence is saved
  // and its layout compared.
  fence->Update();
  auto copy = MakeFence();
  LoadLines(*copy, SavedLines(*fence));
  // Saving the loaded copy again and comparing all the text also catches a key that is written but
  // not read back.
  EXPECT_EQ(SavedLines(*copy), SavedLines(*fence));
  EXPECT_FLOAT_EQ(copy->GetWidth(), 60.0f);
  EXPECT_FLOAT_EQ(copy->GetHeight(), 40.0f);
  EXPECT_FLOAT_EQ(copy->GetElevation(), 12.0f);
  EXPECT_EQ(copy->GetLayout().panels.size(), fence->GetLayout().panels.size());
  // The two segments measure 200 and 150 in plan, and the elevation of 12 adds nothing to that.
  EXPECT_NEAR(copy->GetPlanLength(), 350.0f, 0.01f);
}

TEST_F(PanelFenceTest, DamagedOrMissingKeysKeepSoundValues) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  QStringList lines = SavedLines(*fence);
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("Elevation="))) line = QStringLiteral("Elevation=nan");
    if (line.startsWith(QLatin1String("Width="))) line = QStringLiteral("Width=-40");
  }
  // The model line is removed outright, to cover a missing key as well as the unusable values
  // above.
  lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Model=")); });
  auto copy = MakeFence();
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetModelPath(), QStringLiteral("data\\panelfence\\Fence01.qvm"));
  EXPECT_TRUE(std::isfinite(copy->GetElevation()));
  EXPECT_GT(copy->GetWidth(), 0.0f);
  EXPECT_FALSE(copy->GetLayout().panels.empty());
}

TEST_F(PanelFenceTest, PropertyRecordsOfThePanelAndTheAddTool) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  PropRecordList list;
  fence->GetProps(list);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  // The vectors are compared element by element, so the order of the records counts as well as
  // their ids.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  const PropRecord& model = list.At(list.Find(PanelFence::kPropModel));
  EXPECT_EQ(model.param, PanelFence::kPartMaterialsOption);
  EXPECT_EQ(model.value, QStringLiteral("data\\panelfence\\Fence01.qvm"));
  EXPECT_EQ(model.extra, QStringLiteral("data\\panelfence\\"));

  // The add tool's list starts every fence at the model's own size: no
  // width or height, and no "Edit Materials...".
  const PropRecordList& defaults = PanelFence::ClassPropList();
  EXPECT_EQ(defaults.Find(PanelFence::kPropWidth), -1);
  EXPECT_EQ(defaults.Find(PanelFence::kPropHeight), -1);
  // Find answers -1 for an absent id, which must not reach At on the next line.
  ASSERT_GE(defaults.Find(PanelFence::kPropModel), 0);
  EXPECT_EQ(defaults.At(defaults.Find(PanelFence::kPropModel)).param, 0);
  EXPECT_GE(defaults.Find(PanelFence::kPropElevation), 0);
}

TEST_F(PanelFenceTest, SizeEditsRefitAtOnceAndElevationWaitsForTheUpdate) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  fence->Update();
  // Taken after an Update, so later counts show only what the edits below cause.
  const int builds = fence->GetBuildCount();
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("48"));
  EXPECT_EQ(fence->GetBuildCount(), builds + 1);
  EXPECT_EQ(fence->GetLayout().panels.size(), 5u);  // 48, 48, 48, 48, 8

  fence->SetProp(PanelFence::kPropElevation, QStringLiteral("24"));
  EXPECT_EQ(fence->GetBuildCount(), builds + 1);
  EXPECT_TRUE(fence->IsRebuildRequested());
  fence->Update();
  EXPECT_EQ(fence->GetBuildCount(), builds + 2);
  EXPECT_FALSE(fence->IsRebuildRequested());
  // The built elevation is the one used by the last rebuild. It follows the property only once
  // Update has run.
  EXPECT_FLOAT_EQ(fence->GetBuiltElevation(), 24.0f);

  // A size that is no positive number changes nothing.
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("-20"));
  EXPECT_FLOAT_EQ(fence->GetWidth(), 48.0f);
  fence->SetProp(PanelFence::kPropHeight, QStringLiteral("nan"));
  EXPECT_TRUE(std::isfinite(fence->GetHeight()));
  // Width 0 goes back to the model's own width.
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("0"));
  EXPECT_FLOAT_EQ(fence->GetWidth(), fence->GetNativeWidth());
}

TEST_F(PanelFenceTest, VerticalDragSetsTheElevationAndSnapsNearZero) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  const Matrix4 start = fence->GetMatrix();
  struct Case {
    float offset;
    bool snap;
    float expected;
  };
  // All cases run on one fence, each starting at the elevation the last one left. The final case
  // starts at 5 and must end at 30, not 35: the drag sets the elevation and does not add to it.
  // With snapping, 5 and -5.5 fall to 0 while 30 is kept.
  for (const Case& c : {Case{5.0f, true, 0.0f}, Case{-5.5f, true, 0.0f}, Case{5.0f, false, 5.0f},
                        Case{30.0f, true, 30.0f}}) {
    Point3 anchor;
    fence->GetAnchor(anchor);
    EXPECT_FLOAT_EQ(anchor.y, fence->GetElevation());
    fence->Move(start, Point3(0, 0, 0), Point3(0, c.offset, 0), true, c.snap);
    EXPECT_FLOAT_EQ(fence->GetElevation(), c.expected);
    // A vertical drag changes the elevation alone; the fence's own matrix stays as it was.
    EXPECT_TRUE(fence->GetMatrix() == start);
  }
  fence->Move(start, Point3(), Point3(10, 0, 20), false, false);
  EXPECT_FLOAT_EQ(fence->GetMatrix().GetTranslation().x, 10.0f);
  EXPECT_FLOAT_EQ(fence->GetMatrix().GetTranslation().z, 20.0f);
}

TEST_F(PanelFenceTest, AClosedShapeBecomesAnOpenLineOfStraightPoints) {
  Shape shape;
  shape.SetFromPoints(Matrix4(), {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}},
                      {kPointSpline, kPointSpline, kPointSpline}, true);
  auto fence = MakeFence();
  fence->InitFromShape(shape, kClassRegion, &PanelFence::ClassPropList());
  ASSERT_FALSE(fence->GetShape()->curves.empty());
  EXPECT_FALSE(fence->GetShape()->curves[0]->closed);
  EXPECT_EQ(fence->GetShape()->GetCommonPointKind(), kPointLine);
  EXPECT_FALSE(fence->GetLayout().panels.empty());
}

TEST_F(PanelFenceTest, GatesAreListedOnceAndAskForARebuild) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  fence->Update();
  TestGate gate(900, 1);
  fence->AddGate(gate);
  fence->AddGate(gate);
  EXPECT_EQ(fence->GetGates().size(), 1u);
  EXPECT_TRUE(fence->IsRebuildRequested());
  // Clears the request left by AddGate, so the checks below speak only of the removal.
  fence->Update();
  EXPECT_FALSE(fence->IsRebuildRequested());

  // While the gate is being dragged the fence waits for the drag's end.
  gate.BeginUpdate(0);
  // The gate leaves the list at once even in mid-drag; only the rebuild request is held back.
  fence->RemoveGate(gate);
  EXPECT_TRUE(fence->GetGates().empty());
  EXPECT_FALSE(fence->IsRebuildRequested());
  gate.EndUpdate();
  fence->RemoveGate(gate);  // not listed: nothing
  EXPECT_FALSE(fence->IsRebuildRequested());
}

TEST_F(PanelFenceTest, GatePlacementKeepsClearOfTheSegmentEnds) {
  auto fence = MakeLine({{0, 0, 0}, {200, 0, 0}, {200, 0, 100}});
  Matrix4 placed;
  OutlineAttachment attachment;
  attachment.pointId = 500;
  // The position is a fraction of the segment, so this asks for a gate centred 1 unit from the
  // start of a 200-unit segment.
  attachment.position = 1.0f / 200.0f;
  ASSERT_TRUE(fence->GetGateMatrix(placed, attachment, 36, 36));
  // The attachment is corrected in place. Half of a 36-wide gate is 18, so a centre at 1 would
  // overhang the start; it is moved to 20, and 20 / 200 = 0.1 is written back.
  EXPECT_NEAR(attachment.position, 20.0f / 200.0f, 0.0001f);
  EXPECT_NEAR(placed.GetTranslation().x, 20.0f, 0.01f);

  attachment.pointId = 501;
  attachment.position = 0.5f;
  ASSERT_TRUE(fence->GetGateMatrix(placed, attachment, 36, 36));
  // Id 501 names the segment that starts at the second point, (200, 0, 0). Half of its 100 units
  // gives z = 50, far enough from both ends to stay unchanged.
  EXPECT_NEAR(placed.GetTranslation().x, 200.0f, 0.01f);
  EXPECT_NEAR(placed.GetTranslation().z, 50.0f, 0.01f);

  // 502 is the last point of an open line, so no segment starts there; 777 is not on the line at
  // all.
  for (int32_t id : {502, 777}) {
    attachment.pointId = id;
    EXPECT_FALSE(fence->GetGateMatrix(placed, attachment, 36, 36)) << id;
  }
}

class PanelFenceSceneTest : public SceneCommandTest {
 protected:
  // Members are constructed before this body runs, so gateCreator_ already exists when its address
  // is passed on.
  PanelFenceSceneTest() { StartScene({GetCreatorPanelFence(), &gateCreator_}); }

  PanelFence* AddFence(const std::vector<Point3>& points) {
    auto* fence = static_cast<PanelFence*>(table.CreateControl(kClassPanelFence));
    fence->InitFromPoints(points, PanelFence::ClassPropList());
    scene->AddObject(*fence, true);
    return fence;
  }
  // The attachment is filled in before the fence hears of the gate. Id 500 with 0.5 means the
  // middle of the first segment. TestGate never lists itself, hence the direct AddGate call.
  TestGate* AddGate(PanelFence* fence, bool inScene) {
    auto* gate = static_cast<TestGate*>(table.CreateControl(kClassPanelFenceGate));
    gate->attachment.host.Set(fence);
    gate->attachment.pointId = 500;
    gate->attachment.position = 0.5f;
    if (inScene) scene->AddObject(*gate, true);
    fence->AddGate(*gate);
    return gate;
  }

  FlatGround ground;
  CreatorTestGate gateCreator_;
};

TEST_F(PanelFenceSceneTest, HandsItsAttachedGatesOnWhenItLeaves) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  TestGate* inScene = AddGate(fence, true);
  TestGate* detached = AddGate(fence, true);
  // Still in the scene and on the fence's list; only its attachment query now fails.
  detached->attached = false;
  AddGate(fence, false);
  std::vector<Object*> targets;
  fence->TransferAttached(targets, 0);
  EXPECT_TRUE(targets.empty());
  fence->TransferAttached(targets, -1);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], inScene);
  fence->TransferAttached(targets, -1);
  EXPECT_EQ(targets.size(), 1u) << "a gate is handed on once";
}

TEST_F(PanelFenceSceneTest, LiveGatesCutOpeningsAndArePlacedAgainAfterEachRebuild) {
  PanelFence* fence = AddFence({{0, 0, 0}, {200, 0, 0}});
  // Set before the gate is listed, because a width edit rebuilds at once and would add to the
  // gate's refreshed count checked below.
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("48"));
  TestGate* gate = AddGate(fence, true);
  fence->Update();
  int gaps = 0;
  for (const PanelSpan& span : fence->GetLayout().spans) gaps += span.gap ? 1 : 0;
  EXPECT_EQ(gaps, 1);
  EXPECT_NEAR(fence->GetPlanLength(), 200.0f - 36.0f - fence->GetPostWidth(), 0.01f);
  EXPECT_EQ(gate->refreshed, 1);

  // A gate that is not attached cuts nothing.
  gate->attached = false;
  // Changing the fake's flag tells the fence nothing, so the rebuild has to be requested by hand.
  fence->RequestRebuild();
  fence->Update();
  EXPECT_NEAR(fence->GetPlanLength(), 200.0f, 0.01f);
  // A listed gate that is gone is passed over.
  TestGate* gone = AddGate(fence, false);
  table.DestroyControl(gone);
  fence->RequestRebuild();
  fence->Update();
  // The first gate is still unattached, so the full 200 shows that neither listed gate cuts an
  // opening.
  EXPECT_NEAR(fence->GetPlanLength(), 200.0f, 0.01f);
}

TEST_F(PanelFenceSceneTest, EditingThePointsPlacesTheGatesAgain) {
  PanelFence* fence = AddFence({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
  TestGate* gate = AddGate(fence, true);
  std::vector<std::vector<uint8_t>> saved;
  fence->DeleteSubObjects({MakeSubObjectId(0, 0, 1)}, &saved);
  EXPECT_EQ(fence->GetShape()->CountPoints(), 2);
  // No Update is called in this test: the point edit itself places the gate again through
  // SetMatrix.
  EXPECT_EQ(gate->moved, 1);
  fence->RestoreCurves(saved);
  EXPECT_EQ(fence->GetShape()->CountPoints(), 3);
  EXPECT_EQ(gate->moved, 2);
}

TEST_F(PanelFenceSceneTest, IsListedUnderBuildingByThePanelsPlanLength) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}, {300, 0, 100}});
  // Both segments are whole multiples of 50, 6 and 2 panels, and the listed quantity is 300 + 100
  // = 400.
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("50"));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  // Without this count the test would pass on an empty list, as the loop body would never run.
  int found = 0;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("Panel Fence"));
      EXPECT_NEAR(item.quantity, 400.0f, 0.01f);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
