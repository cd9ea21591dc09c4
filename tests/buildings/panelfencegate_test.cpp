// The panel-fence gate as a scene object: how it finds its leaves and
// swings them, where it sits on a panel fence and the opening the fence
// leaves for it, its refusal without a panel fence, sliding along the line,
// its keys, property edits, leaving and re-entering its fence, and its
// materials-list line. The rendering layer is replaced by small fakes: a
// model maker whose gate model is a box of a chosen width centred on x = 0,
// and a leaf maker that serves chosen leaf parts and records their
// placements.

#include "objects/buildings/panelfencegate.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfence.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

constexpr float kPi = 3.14159265f;

class FlatGround : public SurfaceHeightSource {
 public:
  FlatGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~FlatGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3&, int) const override { return 0.0f; }

 private:
  const SurfaceHeightSource* previous_;
};

// Gate models as boxes: x from -width/2 to width/2, 48 tall. Every model
// handed out is a distinct token that only this maker reads.
class BoxGateModels : public StubAccessoryModels {
 public:
  float width = 40.0f;

  Model* TakeModel(const QString& path, bool) override {
    tokens_.push_back(0);
    Model* model = reinterpret_cast<Model*>(&tokens_.back());
    paths_[model] = path;
    ++taken;
    return model;
  }
  void ReleaseModel(Model* model) override {
    paths_.erase(model);
    ++released;
  }
  QString GetFileName(Model& model) override { return paths_[&model]; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { roots_[&model] = root; }
  Matrix4 GetRootMatrix(Model& model) override { return roots_[&model]; }
  BoundingBox GetBounds(Model&, bool) override {
    return BoundingBox(Point3(-width / 2, 0, -1), Point3(width / 2, 48, 1));
  }

  int taken = 0;
  int released = 0;

 private:
  std::deque<int> tokens_;
  std::map<Model*, QString> paths_;
  std::map<Model*, Matrix4> roots_;
};

class FakeLeaves : public PanelGateLeafMaker {
 public:
  FakeLeaves() : previous_(SetMaker<PanelGateLeafMaker>(this)) {}
  ~FakeLeaves() override { SetMaker<PanelGateLeafMaker>(previous_); }
  std::vector<PanelGatePart> FindGateParts(Model&) override { return parts; }
  void SetPartMatrix(Model&, const QString& name, const Matrix4& matrix) override {
    placed[name] = matrix;
  }

  std::vector<PanelGatePart> parts;
  std::map<QString, Matrix4> placed;

 private:
  PanelGateLeafMaker* previous_;
};

PanelGatePart LeafPart(const char* name, float x0, float x1) {
  return {QString::fromLatin1(name), Matrix4(), BoundingBox(Point3(x0, 0, -1), Point3(x1, 40, 1))};
}

Point3 Apply(const Matrix4& m, Point3 p) {
  m.TransformPoints(&p, 1);
  return p;
}

void ExpectNear(const Point3& a, const Point3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 0.01f) << what;
  EXPECT_NEAR(a.y, b.y, 0.01f) << what;
  EXPECT_NEAR(a.z, b.z, 0.01f) << what;
}

// ---- Leaves and their swing.

TEST(PanelGateLeaves, LeafKindFollowsThePartNames) {
  struct Case {
    const char* what;
    std::vector<PanelGatePart> parts;
    int kind;
    float leafMinX;  // the leaf box's left edge, when there is a leaf
  };
  const std::vector<Case> cases = {
      {"no leaf parts", {}, 0, 0},
      {"an unrelated gate part", {LeafPart("gate_frame", -20, 20)}, 0, 0},
      {"one leaf", {LeafPart("gate", -18, 18)}, 1, -18},
      {"one leaf, other case", {LeafPart("GATE", -17, 18)}, 1, -17},
      {"two leaves", {LeafPart("gate_l", -18, 0), LeafPart("gate_r", 0, 18)}, 2, -18},
      {"the single leaf ends the search",
       {LeafPart("gate", -16, 16), LeafPart("gate_l", -18, 0), LeafPart("gate_r", 0, 18)}, 1, -16},
      {"a left leaf alone", {LeafPart("gate_l", -18, 0)}, 1, -18},
  };
  for (const Case& c : cases) {
    const PanelGateLeaves leaves = FindPanelGateLeaves(c.parts);
    EXPECT_EQ(leaves.kind, c.kind) << c.what;
    EXPECT_EQ(leaves.leafBox.IsValid(), c.kind > 0) << c.what;
    if (c.kind > 0) EXPECT_FLOAT_EQ(leaves.leafBox.min.x, c.leafMinX) << c.what;
  }
}

TEST(PanelGateLeaves, SwingTurnsEachLeafAboutItsOwnHingeUndistorted) {
  // A 40-inch model with the hinge 2 inches in, stretched to 60 inches.
  const float nw = 40.0f;
  const float w = 60.0f;
  const float hinge = 2.0f;
  const float a = w / nw;
  for (float degrees : {0.0f, 45.0f, 90.0f, -120.0f}) {
    const float angle = degrees * kPi / 180.0f;
    const Matrix4 left = PanelGateLeafSwing(Matrix4(), w, nw, hinge, angle, false);
    const Matrix4 right = PanelGateLeafSwing(Matrix4(), w, nw, hinge, angle, true);
    // After the width scale the placement applies, the hinges stay put.
    const Matrix4 stretch = Matrix4::Scaling(a, 1, 1);
    const Point3 leftHinge(-nw / 2 + hinge, 10, 0);
    const Point3 rightHinge(nw / 2 - hinge, 10, 0);
    ExpectNear(Apply(left * stretch, leftHinge), Apply(stretch, leftHinge), "left hinge");
    ExpectNear(Apply(right * stretch, rightHinge), Apply(stretch, rightHinge), "right hinge");
    // The leaf keeps its length: a point 10 inches (as seen on the fence)
    // from the hinge stays 10 inches away.
    const Point3 out = Apply(left * stretch, Point3(-nw / 2 + hinge + 10 / a, 10, 0));
    const Point3 pivot = Apply(stretch, leftHinge);
    EXPECT_NEAR(out.Distance(pivot), 10.0f, 0.01f) << degrees;
    // The two leaves turn in opposite senses.
    const Point3 l = Apply(left * stretch, Point3(0, 10, 0));
    const Point3 r = Apply(right * stretch, Point3(0, 10, 0));
    EXPECT_NEAR(l.z, r.z, 0.01f) << degrees;
  }
}

// ---- The gate in a scene with panel fences.

class PanelFenceGateTest : public SceneCommandTest {
 protected:
  PanelFenceGateTest() { StartScene({GetCreatorPanelFence(), GetCreatorPanelFenceGate()}); }

  PanelFence* AddFence(const std::vector<Point3>& points) {
    auto* fence = static_cast<PanelFence*>(table.CreateControl(kClassPanelFence));
    fence->InitFromPoints(points, PanelFence::ClassPropList());
    fence->SetProp(PanelFence::kPropWidth, QStringLiteral("48"));
    scene->AddObject(*fence, true);
    fence->Update();
    return fence;
  }
  PanelFenceGate* MakeGate() {
    auto* gate = static_cast<PanelFenceGate*>(table.CreateControl(kClassPanelFenceGate));
    gate->Setup(QString::fromLatin1(PanelFenceGate::kDefaultModel), 0.0f, 0.0f, false);
    return gate;
  }
  // A gate attached at the point and added to the scene, as the add tool
  // leaves it.
  PanelFenceGate* AddGate(const Point3& at, std::vector<Object*>* candidates = nullptr) {
    PanelFenceGate* gate = MakeGate();
    gate->AttachTo(at, 0, kFarValue, candidates);
    scene->AddObject(*gate, true);
    return gate;
  }
  static int Gaps(const PanelFence& fence) {
    int gaps = 0;
    for (const PanelSpan& span : fence.GetLayout().spans) gaps += span.gap ? 1 : 0;
    return gaps;
  }

  FlatGround ground;
  BoxGateModels models;
  FakeLeaves leaves;
};

TEST_F(PanelFenceGateTest, AttachesAtTheNearestLinePointAndTheFenceOpensForIt) {
  struct Case {
    const char* what;
    Point3 at;
    int segment;
    float position;  // negative: not checked
  };
  const std::vector<Case> cases = {
      {"middle of the first segment", {100, 0, 7}, 0, 0.5f},
      {"on the second segment", {200, 0, 60}, 1, 0.6f},
      {"beyond the end: kept clear of the end post", {260, 0, 140}, 1, -1.0f},
  };
  for (const Case& c : cases) {
    PanelFence* fence = AddFence({{0, 0, 0}, {200, 0, 0}, {200, 0, 100}});
    PanelFenceGate* gate = AddGate(c.at);
    ASSERT_TRUE(gate->IsAttached()) << c.what;
    EXPECT_EQ(gate->GetHost(), fence) << c.what;
    EXPECT_EQ(gate->GetAttachment().pointId, fence->GetShape()->curves[0]->points[c.segment].id)
        << c.what;
    if (c.position >= 0.0f)
      EXPECT_NEAR(gate->GetAttachment().position, c.position, 0.001f) << c.what;
    // The gate stands clear of the segment's ends.
    EXPECT_LT(gate->GetAttachment().position, 1.0f) << c.what;
    ASSERT_EQ(fence->GetGates().size(), 1u) << c.what;

    // The model's own width, and the fence leaves an opening of the gate
    // width plus a post.
    EXPECT_FLOAT_EQ(gate->GetWidth(), 40.0f) << c.what;
    fence->Update();
    EXPECT_EQ(Gaps(*fence), 1) << c.what;
    EXPECT_NEAR(fence->GetPlanLength(), 300.0f - 40.0f - fence->GetPostWidth(), 0.01f) << c.what;
    EXPECT_FALSE(fence->IsRebuildRequested()) << c.what;
    scene->DetachObject(*gate, true);
    scene->DetachObject(*fence, true);
  }
}

TEST_F(PanelFenceGateTest, RefusesToAttachWithoutAPanelFence) {
  // No panel fence in the scene at all.
  PanelFenceGate* lonely = AddGate({10, 0, 0});
  EXPECT_FALSE(lonely->IsAttached());
  EXPECT_FALSE(lonely->IsValid());
  OutlineAttachment none;
  EXPECT_FALSE(lonely->AttachToFence(none));
  OutlineAttachment notAFence;
  notAFence.host.Set(lonely);
  EXPECT_FALSE(lonely->AttachToFence(notAFence));
  EXPECT_FALSE(lonely->IsAttached());

  // Candidates that hold no panel fence, or one too far away.
  PanelFence* fence = AddFence({{0, 0, 0}, {200, 0, 0}});
  std::vector<Object*> others{lonely};
  PanelFenceGate* gate = MakeGate();
  gate->AttachTo({100, 0, 0}, 0, kFarValue, &others);
  EXPECT_FALSE(gate->IsAttached());
  gate->AttachTo({100, 0, 500}, 0, 100.0f, nullptr);
  EXPECT_FALSE(gate->IsAttached());
  EXPECT_TRUE(fence->GetGates().empty());

  // A point id the line does not have leaves the gate as it was.
  gate->AttachTo({100, 0, 0}, 0, kFarValue, nullptr);
  ASSERT_TRUE(gate->IsAttached());
  OutlineAttachment bad = gate->GetAttachment();
  bad.pointId = 12345;
  const OutlineAttachment kept = gate->GetAttachment();
  EXPECT_FALSE(gate->AttachToFence(bad));
  EXPECT_EQ(gate->GetAttachment().pointId, kept.pointId);
  EXPECT_EQ(gate->GetHost(), fence);
}

TEST_F(PanelFenceGateTest, MovingSlidesAlongTheFenceAndNeverLeavesIt) {
  PanelFence* fence = AddFence({{0, 0, 0}, {200, 0, 0}, {200, 0, 200}});
  PanelFenceGate* gate = AddGate({50, 0, 0});
  const int32_t second = fence->GetShape()->curves[0]->points[1].id;

  gate->SetMatrix(Matrix4::Translation(230, 0, 120));
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_EQ(gate->GetAttachment().pointId, second);
  EXPECT_NEAR(gate->GetAttachment().position, 0.6f, 0.001f);
  const Point3 t = gate->GetMatrix().GetTranslation();
  EXPECT_NEAR(t.x, 200.0f, 0.5f);
  EXPECT_NEAR(t.z, 120.0f, 0.5f);
  EXPECT_TRUE(fence->IsRebuildRequested());

  // Far away: still on the fence, at its nearest point.
  gate->SetMatrix(Matrix4::Translation(5000, 0, 5000));
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_LT(gate->GetAttachment().position, 1.0f);

  // Snapping answers the nearest line point.
  Point3 snapped;
  EXPECT_TRUE(gate->SnapPoint(snapped, {120, 0, 30}, 0));
  ExpectNear(snapped, {120, 0, 0}, "snap");
}

TEST_F(PanelFenceGateTest, LeavesSwingAndTheHingeSideMirrors) {
  leaves.parts = {LeafPart("gate", -18, 18)};
  PanelFence* fence = AddFence({{0, 0, 0}, {200, 0, 0}});
  PanelFenceGate* gate = AddGate({100, 0, 0});
  ASSERT_EQ(gate->GetLeafKind(), 1);
  EXPECT_FLOAT_EQ(gate->GetHingeOffset(), 2.0f);

  fence->Update();
  gate->SetProp(PanelFenceGate::kPropOpenAngle, QStringLiteral("90"));
  ASSERT_EQ(leaves.placed.count(QStringLiteral("gate")), 1u);
  const Matrix4 open = leaves.placed[QStringLiteral("gate")];
  const Matrix4 expected = PanelGateLeafSwing(Matrix4(), 40, 40, 2, 90 * kPi / 180, false);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(open.m[i], expected.m[i], 1e-5f) << i;
  // Swinging does not change the opening.
  EXPECT_FALSE(fence->IsRebuildRequested());

  gate->SetProp(PanelFenceGate::kPropSwitchHingeSide, QStringLiteral("1"));
  EXPECT_TRUE(gate->IsHingeSwitched());
  const Matrix4 mirrored = leaves.placed[QStringLiteral("gate")];
  const Matrix4 expectedMirrored = PanelGateLeafSwing(Matrix4::Scaling(-1, 1, 1), 40, 40, 2,
                                                      90 * kPi / 180, false);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(mirrored.m[i], expectedMirrored.m[i], 1e-5f) << i;

  // Flip turns the swing the other way.
  gate->Flip();
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), -90.0f);
}

TEST_F(PanelFenceGateTest, PropertyEditsKeepSoundValues) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  PanelFenceGate* gate = AddGate({150, 0, 0});
  fence->Update();
  struct Case {
    int id;
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {PanelFenceGate::kPropWidth, "60", "60.000000"},
      {PanelFenceGate::kPropWidth, "2", "12.000000"},
      {PanelFenceGate::kPropWidth, "9000", "360.000000"},
      {PanelFenceGate::kPropOpenAngle, "30", "30.000000"},
      {PanelFenceGate::kPropOpenAngle, "-400", "-160.000000"},
      {PanelFenceGate::kPropSwitchHingeSide, "1", "1"},
      {PanelFenceGate::kPropSwitchHingeSide, "0", "0"},
  };
  for (const Case& c : cases) {
    gate->SetProp(c.id, QString::fromLatin1(c.text));
    QString value;
    gate->GetProp(c.id, value);
    EXPECT_EQ(value, QString::fromLatin1(c.expected)) << c.id << " " << c.text;
  }

  // Text that is no number leaves finite values within the limits.
  gate->SetProp(PanelFenceGate::kPropWidth, QStringLiteral("nan"));
  EXPECT_TRUE(std::isfinite(gate->GetWidth()));
  EXPECT_GE(gate->GetWidth(), PanelFenceGate::kMinWidth);
  gate->SetProp(PanelFenceGate::kPropOpenAngle, QStringLiteral("inf"));
  EXPECT_TRUE(std::isfinite(gate->GetOpenAngle()));

  // A new width asks the fence for a new opening.
  gate->SetProp(PanelFenceGate::kPropWidth, QStringLiteral("50"));
  EXPECT_TRUE(fence->IsRebuildRequested());
  fence->Update();
  EXPECT_NEAR(fence->GetPlanLength(), 300.0f - 50.0f - fence->GetPostWidth(), 0.01f);

  // A new model comes at its own width.
  models.width = 30.0f;
  gate->SetProp(PanelFenceGate::kPropModel, QStringLiteral("data\\panelfence\\gate\\Other.qvm"));
  EXPECT_FLOAT_EQ(gate->GetWidth(), 30.0f);
  EXPECT_EQ(gate->GetPath(), QStringLiteral("data\\panelfence\\gate\\Other.qvm"));
}

TEST_F(PanelFenceGateTest, PropertyRecordsOfThePanelAndTheAddTool) {
  AddFence({{0, 0, 0}, {300, 0, 0}});
  PanelFenceGate* gate = AddGate({150, 0, 0});
  PropRecordList list;
  gate->GetProps(list);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(list.At(0).value, QStringLiteral("Edit Panel Gate"));
  const PropRecord& model = list.At(list.Find(PanelFenceGate::kPropModel));
  EXPECT_EQ(model.param, PanelFenceGate::kPartMaterialsOption);
  EXPECT_EQ(model.extra, QStringLiteral("data\\panelfence\\gate\\"));

  // The add tool's list has no width (the model's own) and no "Edit
  // Materials...".
  const PropRecordList& defaults = PanelFenceGate::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Panel Gate"));
  EXPECT_EQ(defaults.Find(PanelFenceGate::kPropWidth), -1);
  ASSERT_GE(defaults.Find(PanelFenceGate::kPropModel), 0);
  EXPECT_EQ(defaults.At(defaults.Find(PanelFenceGate::kPropModel)).param, 0);
  EXPECT_EQ(defaults.At(defaults.Find(PanelFenceGate::kPropModel)).value,
            QStringLiteral("data\\panelfence\\gate\\Fence13 Gate1.qvm"));
}

TEST_F(PanelFenceGateTest, SavesItsKeysInOrderAndComesBackOnItsFence) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}, {300, 0, 200}});
  PanelFence* other = AddFence({{0, 0, 500}, {300, 0, 500}});
  PanelFenceGate* gate = AddGate({300, 0, 100});
  gate->SetProp(PanelFenceGate::kPropWidth, QStringLiteral("48"));
  gate->SetProp(PanelFenceGate::kPropOpenAngle, QStringLiteral("35"));
  gate->SetProp(PanelFenceGate::kPropSwitchHingeSide, QStringLiteral("1"));
  const QStringList lines = SavedLines(*gate);
  const int path = lines.indexOf(QStringLiteral("Path=data\\panelfence\\gate\\Fence13 Gate1.qvm"));
  ASSERT_GE(path, 0) << lines.join(u'\n').toStdString();
  const char* const order[] = {"Xform=", "Width=48.000000", "OpenAngle=35.000000",
                               "SwitchHingeSide=1", "Index=", "Magic=", "ID=", "Dist="};
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(lines[path + 1 + i].startsWith(QLatin1String(order[i])))
        << lines[path + 1 + i].toStdString();
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QLatin1String("CustMats")));

  // Read back while the stored fence cannot be looked up: the nearest panel
  // fence of the design takes it at the stored place.
  auto* copy = static_cast<PanelFenceGate*>(table.CreateControl(kClassPanelFenceGate));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), fence);
  EXPECT_NE(copy->GetHost(), other);
  EXPECT_EQ(copy->GetAttachment().pointId, gate->GetAttachment().pointId);
  EXPECT_NEAR(copy->GetAttachment().position, gate->GetAttachment().position, 0.001f);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));

  // Damaged values fall back to sound ones.
  QStringList damaged = lines;
  for (QString& line : damaged) {
    if (line.startsWith(QLatin1String("Width="))) line = QStringLiteral("Width=-5");
    if (line.startsWith(QLatin1String("OpenAngle="))) line = QStringLiteral("OpenAngle=nan");
    if (line.startsWith(QLatin1String("Dist="))) line = QStringLiteral("Dist=7");
  }
  auto* repaired = static_cast<PanelFenceGate*>(table.CreateControl(kClassPanelFenceGate));
  LoadLines(*repaired, damaged);
  EXPECT_FLOAT_EQ(repaired->GetWidth(), 40.0f);
  EXPECT_FLOAT_EQ(repaired->GetOpenAngle(), 0.0f);
  EXPECT_TRUE(repaired->IsAttached());
  EXPECT_LE(repaired->GetAttachment().position, 1.0f);
}

TEST_F(PanelFenceGateTest, AGateWithNoPanelFenceToGoToIsDroppedOnLoading) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  PanelFenceGate* gate = AddGate({150, 0, 0});
  const QStringList lines = SavedLines(*gate);
  scene->DetachObject(*gate, true);
  scene->DetachObject(*fence, true);
  auto* copy = static_cast<PanelFenceGate*>(table.CreateControl(kClassPanelFenceGate));
  LoadLines(*copy, lines);
  EXPECT_FALSE(copy->IsValid());
}

TEST_F(PanelFenceGateTest, LeavesTheFenceWhenRemovedAndComesBackWhenRestored) {
  PanelFence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  PanelFenceGate* gate = AddGate({150, 0, 0});
  fence->Update();
  ASSERT_EQ(Gaps(*fence), 1);

  scene->DetachObject(*gate, true);
  EXPECT_TRUE(fence->GetGates().empty());
  fence->Update();
  EXPECT_EQ(Gaps(*fence), 0);
  EXPECT_NEAR(fence->GetPlanLength(), 300.0f, 0.01f);

  scene->AddObject(*gate, true);
  EXPECT_EQ(fence->GetGates().size(), 1u);
  EXPECT_EQ(gate->GetHost(), fence);
  fence->Update();
  EXPECT_EQ(Gaps(*fence), 1);

  // Deleted: the fence lets go of it.
  scene->DeleteObject(*gate, true);
  Collect();
  fence->RequestRebuild();
  fence->Update();
  EXPECT_EQ(Gaps(*fence), 0);
}

TEST_F(PanelFenceGateTest, IsListedOnceUnderBuilding) {
  AddFence({{0, 0, 0}, {300, 0, 0}});
  AddGate({100, 0, 0});
  AddGate({220, 0, 0});
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  float gates = 0.0f;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      if (item.kindDescription != QStringLiteral("Panel Gate")) continue;
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      gates += item.quantity;
    }
  EXPECT_FLOAT_EQ(gates, 2.0f);
}

}  // namespace
