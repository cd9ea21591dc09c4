// The fence gate with real board fences in a scene: where it attaches and
// slides, how its leaves swing, what its panel edits do, its design-file
// keys and what a loaded gate attaches to, how it follows its fence through
// deletion, undo and mirroring, and its materials-list line. Models are
// tokens that remember what the gate did to them.

#include "objects/buildings/fencegate.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "core/objectcmds.h"
#include "core/proprecord.h"
#include "core/setpropcmd.h"
#include "geometry/curve.h"
#include "objects/buildings/fence.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

const QString kSingle = QStringLiteral("data\\deck_fence\\gate\\gate10.qvm");
const QString kDouble = QStringLiteral("data\\deck_fence\\gate\\double.qvm");
const QString kWide = QStringLiteral("data\\deck_fence\\gate\\wide.qvm");

// What the gate did to one model instance.
struct Token {
  QString path;
  Matrix4 root;
  std::map<QString, Matrix4> parts;
  QString texture;
  int wraps = 0;
};

Token& TokenOf(Model& model) { return *reinterpret_cast<Token*>(&model); }

// Gate models by file: "double" has two leaves 30 wide each (60 in all),
// "wide" one leaf 48 wide, any other one leaf 36 wide; all 72 high.
class GateModels : public StubAccessoryModels, public FenceGateParts {
 public:
  GateModels() : previousParts_(SetFenceGateParts(this)) {}
  ~GateModels() override { SetFenceGateParts(previousParts_); }

  Model* TakeModel(const QString& path, bool) override {
    tokens.push_back(Token{path, {}, {}, {}, 0});
    return reinterpret_cast<Model*>(&tokens.back());
  }
  void ReleaseModel(Model*) override { ++released; }
  QString GetFileName(Model& model) override { return TokenOf(model).path; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { TokenOf(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return TokenOf(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    const float half = HalfWidth(TokenOf(model).path);
    return BoundingBox(Point3(-half, 0, -1), Point3(half, 72, 1));
  }
  bool IsSourceOf(Model&, Model&) override { return false; }

  bool FindLeaves(Model& model, Matrix4& left, Matrix4& right) override {
    if (TokenOf(model).path != kDouble) return false;
    left = Matrix4();
    right = Matrix4();
    return true;
  }
  void WrapSingleLeaf(Model& model) override { ++TokenOf(model).wraps; }
  void SetPartMatrix(Model& model, const QString& name, const Matrix4& matrix) override {
    TokenOf(model).parts[name] = matrix;
  }
  void SetTexture(Model& model, const QString& texture) override {
    TokenOf(model).texture = texture;
  }

  static float HalfWidth(const QString& path) {
    if (path == kDouble) return 30.0f;
    if (path == kWide) return 24.0f;
    return 18.0f;
  }

  std::deque<Token> tokens;
  int released = 0;

 private:
  FenceGateParts* previousParts_;
};

class FenceGateTest : public SceneCommandTest {
 protected:
  FenceGateTest() { StartScene({GetCreatorFence(), GetCreatorFenceGate()}); }

  Fence* AddFence(const std::vector<Point3>& points,
                  const QString& texture = QStringLiteral("data\\deck_fence\\wood11.jpg")) {
    auto* fence = static_cast<Fence*>(table.CreateControl(kClassFence));
    Shape line;
    line.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), false);
    fence->InitFromShape(line, kClassFence, nullptr);
    fence->SetProp(Fence::kPropTexture, texture);
    scene->AddObject(*fence, true);
    fence->Update();
    return fence;
  }

  FenceGate* NewGate(const QString& path = kSingle, float width = 36.0f) {
    auto* gate = static_cast<FenceGate*>(table.CreateControl(kClassFenceGate));
    gate->Setup(path, Point3(), width, 0.0f, false);
    return gate;
  }

  // A gate dropped at the point, attached to the nearest fence and added
  // to the scene.
  FenceGate* DropGate(const Point3& at, const QString& path = kSingle, float width = 36.0f) {
    FenceGate* gate = NewGate(path, width);
    gate->AttachTo(at, 0, FenceGate::kNothingFound, nullptr);
    scene->AddObject(*gate, true);
    return gate;
  }

  static bool Lists(const Fence& fence, FenceGate& gate) {
    for (const ControlRef& ref : fence.GetGates())
      if (ref == ControlRef(&gate)) return true;
    return false;
  }

  GateModels models;
};

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST_F(FenceGateTest, AttachesToTheNearestFenceWhichCutsItsOpening) {
  Fence* front = AddFence({{0, 0, 0}, {300, 0, 0}});
  Fence* back = AddFence({{0, 0, 200}, {300, 0, 200}}, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  FenceGate* gate = DropGate(Point3(150, 0, 40));
  ASSERT_EQ(gate->GetHost(), front);
  EXPECT_TRUE(gate->IsValid());
  EXPECT_TRUE(Lists(*front, *gate));
  EXPECT_FALSE(Lists(*back, *gate));
  EXPECT_EQ(gate->GetAttachment().pointId, front->GetShape()->curves[0]->points[0].id);
  EXPECT_NEAR(gate->GetAttachment().position, 0.5f, 0.001f);
  ExpectNear(gate->GetMatrix().GetTranslation(), Point3(150, 0, 0));
  Token& model = TokenOf(*gate->GetModel());
  EXPECT_EQ(model.texture, QStringLiteral("data\\deck_fence\\wood11.jpg"));
  // The fence leaves out the gate and half a post on each side.
  EXPECT_TRUE(front->NeedsRebuild());
  front->Update();
  EXPECT_NEAR(front->GetBuiltLength(), 300.0f - 39.5f, 0.01f);

  // Attached anew nearer the other fence: it leaves the first one, whose
  // opening closes, and takes the other one's texture.
  gate->AttachTo(Point3(60, 0, 190), 0, FenceGate::kNothingFound, nullptr);
  EXPECT_EQ(gate->GetHost(), back);
  EXPECT_FALSE(Lists(*front, *gate));
  EXPECT_TRUE(Lists(*back, *gate));
  EXPECT_EQ(TokenOf(*gate->GetModel()).texture, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  front->Update();
  EXPECT_NEAR(front->GetBuiltLength(), 300.0f, 0.01f);

  // Beyond the largest distance nothing is taken, and the gate has no host.
  gate->AttachTo(Point3(60, 0, 5000), 0, 100.0f, nullptr);
  EXPECT_EQ(gate->GetHost(), nullptr);
  EXPECT_FALSE(gate->IsValid());
  EXPECT_FALSE(Lists(*back, *gate));
}

TEST_F(FenceGateTest, MovingSlidesItAlongItsFenceClearOfTheEnds) {
  Fence* fence = AddFence({{0, 0, 0}, {240, 0, 0}, {240, 0, 240}});
  const auto& points = fence->GetShape()->curves[0]->points;
  struct Case {
    const char* name;
    Point3 to;
    float width;
    Point3 centre;
    int segment;
  };
  const Case cases[] = {
      // Half the width plus 8 from the start.
      {"3 inches from the start", {3, 0, 30}, 36, {26, 0, 0}, 0},
      {"a wider gate near the start", {3, 0, -30}, 60, {38, 0, 0}, 0},
      {"before the start", {-80, 0, 0}, 36, {26, 0, 0}, 0},
      {"in the middle of the first side", {120, 0, 50}, 36, {120, 0, 0}, 0},
      // The corner is no end: only the line's own ends keep gates clear.
      {"on the second side", {260, 0, 120}, 36, {240, 0, 120}, 1},
      {"near the end", {250, 0, 236}, 36, {240, 0, 214}, 1},
      {"past the end", {240, 0, 900}, 36, {240, 0, 214}, 1},
  };
  FenceGate* gate = DropGate(Point3(120, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gate->SetProp(FenceGate::kPropWidth, QString::number(c.width));
    gate->SetMatrix(Matrix4::Translation(c.to.x, c.to.y, c.to.z));
    EXPECT_EQ(gate->GetHost(), fence);
    EXPECT_EQ(gate->GetAttachment().pointId, points[static_cast<size_t>(c.segment)].id);
    ExpectNear(gate->GetMatrix().GetTranslation(), c.centre);
    // The model follows the placement.
    ExpectNear(TokenOf(*gate->GetModel()).root.GetTranslation(), c.centre);
  }
  // The snap point of a gate is the nearest point of its fence.
  Point3 snapped;
  ASSERT_TRUE(gate->SnapPoint(snapped, Point3(100, 0, 40), 0));
  ExpectNear(snapped, Point3(100, 0, 0));
}

TEST_F(FenceGateTest, LeavesSwingAboutTheirHinges) {
  // A 36-inch leaf made 48 wide, opened by 90 degrees: the hinge edge
  // stays, the free edge ends a gate width out of the fence line; both
  // hinge sides open towards the same side.
  struct Case {
    const char* name;
    Matrix4 swing;
    float hingeModelX;
    float hingeX;
    float freeModelX;
    float reach;  // the leaf's width as made
  };
  const Case cases[] = {
      {"one leaf", FenceGate::SingleLeafSwing(48, 36, 90, false), -18, -24, 18, 48},
      {"one leaf, other hinge", FenceGate::SingleLeafSwing(48, 36, 90, true), 18, 24, -18, 48},
      {"left of two", FenceGate::LeftLeafSwing(48, 60, 90), -30, -24, 0, 24},
      {"right of two", FenceGate::RightLeafSwing(48, 60, 90), 30, 24, 0, 24},
  };
  float side = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(TransformCoord(Point3(c.hingeModelX, 10, 0), c.swing), Point3(c.hingeX, 10, 0));
    const Point3 free = TransformCoord(Point3(c.freeModelX, 10, 0), c.swing);
    EXPECT_NEAR(free.x, c.hingeX, 0.01f);
    EXPECT_NEAR(std::fabs(free.z), c.reach, 0.01f);
    if (side == 0.0f) side = free.z;
    EXPECT_GT(free.z * side, 0.0f) << "opens to the other side";
  }
  // Closed, a leaf only takes the width.
  ExpectNear(TransformCoord(Point3(18, 0, 0), FenceGate::SingleLeafSwing(48, 36, 0, false)),
             Point3(24, 0, 0));
  ExpectNear(TransformCoord(Point3(-18, 0, 0), FenceGate::SingleLeafSwing(48, 36, 0, true)),
             Point3(-24, 0, 0));
}

TEST_F(FenceGateTest, ThePanelEditsTheModelWidthAngleAndHinge) {
  AddFence({{0, 0, 0}, {300, 0, 0}});
  FenceGate* gate = DropGate(Point3(150, 0, 0));
  Token* model = &TokenOf(*gate->GetModel());
  EXPECT_FALSE(gate->IsDouble());
  EXPECT_EQ(model->wraps, 1);
  EXPECT_FLOAT_EQ(gate->GetNativeWidth(), 36.0f);

  gate->SetProp(FenceGate::kPropOpenAngle, QStringLiteral("40"));
  gate->SetProp(FenceGate::kPropSwitchHingeSide, QStringLiteral("1"));
  EXPECT_EQ(model->parts.at(QStringLiteral("$GateRootPart")),
            FenceGate::SingleLeafSwing(36, 36, 40, true));
  gate->SetProp(FenceGate::kPropWidth, QStringLiteral("50"));
  EXPECT_FLOAT_EQ(gate->GetWidth(), 50.0f);
  EXPECT_EQ(model->parts.at(QStringLiteral("$GateRootPart")),
            FenceGate::SingleLeafSwing(50, 36, 40, true));

  // A new model arrives at its own width; the same model picked again
  // takes its width again too.
  gate->SetProp(FenceGate::kPropModel, kDouble);
  model = &TokenOf(*gate->GetModel());
  EXPECT_TRUE(gate->IsDouble());
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);
  EXPECT_EQ(model->wraps, 0);
  const Matrix4 left = model->parts.at(QStringLiteral("gate_l"));
  const Matrix4 right = model->parts.at(QStringLiteral("gate_r"));
  EXPECT_EQ(left, FenceGate::LeftLeafSwing(60, 60, 40));
  EXPECT_EQ(right, FenceGate::RightLeafSwing(60, 60, 40));
  // Two leaves have no hinge side to switch.
  gate->SetProp(FenceGate::kPropSwitchHingeSide, QStringLiteral("0"));
  EXPECT_EQ(model->parts.at(QStringLiteral("gate_l")), left);
  EXPECT_EQ(model->parts.at(QStringLiteral("gate_r")), right);
  gate->SetProp(FenceGate::kPropWidth, QStringLiteral("44"));
  gate->SetProp(FenceGate::kPropModel, kDouble);
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);

  // Undoing a model pick gives back the width the gate had.
  gate->SetProp(FenceGate::kPropWidth, QStringLiteral("44"));
  history.Execute([&] {
    auto pick = std::make_unique<SetPropCmd>(std::vector<Object*>{gate}, FenceGate::kPropModel);
    pick->SetValue(kWide);
    return pick;
  }());
  EXPECT_EQ(gate->GetPath(), kWide);
  EXPECT_FLOAT_EQ(gate->GetWidth(), 48.0f);
  history.Undo();
  EXPECT_EQ(gate->GetPath(), kDouble);
  EXPECT_TRUE(gate->IsDouble());
  EXPECT_FLOAT_EQ(gate->GetWidth(), 44.0f);
  history.Redo();
  EXPECT_FLOAT_EQ(gate->GetWidth(), 48.0f);
  history.Undo();

  QString text;
  gate->GetProp(FenceGate::kPropModel, text);
  EXPECT_EQ(text, kDouble);
  gate->GetProp(FenceGate::kPropWidth, text);
  EXPECT_EQ(text, QStringLiteral("44.000000"));
  gate->GetProp(FenceGate::kPropSwitchHingeSide, text);
  EXPECT_EQ(text, QStringLiteral("0"));

  // The panel's records, and the add tool's defaults.
  PropRecordList list;
  gate->GetProps(list);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  const PropRecordList& defaults = FenceGate::ClassPropList();
  EXPECT_EQ(defaults.GetString(FenceGate::kPropModel, QString()), kSingle);
  EXPECT_FLOAT_EQ(defaults.GetFloat(FenceGate::kPropWidth, 0), 36.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(FenceGate::kPropOpenAngle, 1), 0.0f);
  EXPECT_FALSE(defaults.GetBool(FenceGate::kPropSwitchHingeSide, true));
}

TEST_F(FenceGateTest, SavesItsKeysInOrderAndReloadsOntoAFence) {
  Fence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  FenceGate* gate = DropGate(Point3(100, 0, 10), kWide, 48);
  gate->SetProp(FenceGate::kPropOpenAngle, QStringLiteral("30"));
  const QStringList lines = SavedLines(*gate);
  const QStringList keys = {"Path",  "Xform", "Width", "OpenAngle", "SwitchHingeSide",
                            "Index", "Magic", "ID",    "Dist"};
  int from = 0;
  for (const QString& key : keys) {
    bool found = false;
    for (int i = from; i < lines.size(); ++i) {
      if (lines[i].startsWith(key + QLatin1Char('='))) {
        from = i + 1;
        found = true;
        break;
      }
    }
    EXPECT_TRUE(found) << key.toStdString() << " missing or out of order";
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("Width=48.000000")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Dist=%1").arg(100.0 / 300.0, 0, 'f', 6)));

  // The stored fence is not part of this load: the gate takes the nearest
  // fence of the design from its stored place, keeping its values.
  auto* copy = static_cast<FenceGate*>(table.CreateControl(kClassFenceGate));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), fence);
  EXPECT_TRUE(Lists(*fence, *copy));
  EXPECT_EQ(copy->GetPath(), kWide);
  EXPECT_FLOAT_EQ(copy->GetWidth(), 48.0f);
  EXPECT_FLOAT_EQ(copy->GetOpenAngle(), 30.0f);
  ExpectNear(copy->GetMatrix().GetTranslation(), Point3(100, 0, 0));
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));
  table.DestroyControl(copy);
  EXPECT_TRUE(Lists(*fence, *gate));

  // With no fence in the design the gate stays without one: invalid, and
  // dropped after loading.
  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{fence}, 6046));
  ASSERT_FALSE(InScene(fence));
  auto* lost = static_cast<FenceGate*>(table.CreateControl(kClassFenceGate));
  LoadLines(*lost, lines);
  EXPECT_EQ(lost->GetHost(), nullptr);
  EXPECT_FALSE(lost->IsValid());
}

TEST_F(FenceGateTest, GoesAndComesBackWithItsFence) {
  Fence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  FenceGate* gate = DropGate(Point3(150, 0, 0));
  fence->Update();
  const float built = fence->GetBuiltLength();

  // Deleting the fence takes the gate along; undo brings both back, the
  // gate listed in its fence again at its place.
  fence->Select(true);
  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{fence}, 6046));
  EXPECT_FALSE(InScene(fence));
  EXPECT_FALSE(InScene(gate));
  history.Undo();
  EXPECT_TRUE(InScene(fence));
  EXPECT_TRUE(InScene(gate));
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_TRUE(Lists(*fence, *gate));
  fence->Update();
  EXPECT_NEAR(fence->GetBuiltLength(), built, 0.01f);

  // Deleting the gate alone closes the opening; undo cuts it again.
  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{gate}, 6046));
  EXPECT_FALSE(Lists(*fence, *gate));
  fence->Update();
  EXPECT_NEAR(fence->GetBuiltLength(), 300.0f, 0.01f);
  history.Undo();
  EXPECT_TRUE(Lists(*fence, *gate));
  fence->Update();
  EXPECT_NEAR(fence->GetBuiltLength(), built, 0.01f);
  ExpectNear(gate->GetMatrix().GetTranslation(), Point3(150, 0, 0));

  // A gate destroyed leaves its fence's list.
  table.DestroyControl(gate);
  EXPECT_TRUE(fence->GetGates().empty());
}

TEST_F(FenceGateTest, FollowsItsFenceWhenTheFenceIsEditedOrMirrored) {
  Fence* fence = AddFence({{0, 0, 0}, {300, 0, 0}});
  FenceGate* gate = DropGate(Point3(150, 0, 0));
  gate->SetProp(FenceGate::kPropOpenAngle, QStringLiteral("35"));

  // The fence moved: the gate goes along.
  fence->SetMatrix(Matrix4::Translation(0, 0, 100));
  ExpectNear(gate->GetMatrix().GetTranslation(), Point3(150, 0, 100));

  // Mirroring the fence turns the leaves the other way, the hinge stays.
  Matrix4 mirror = Matrix4::Scaling(1, 1, -1);
  fence->BakeTransform(mirror);
  fence->Update();
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), -35.0f);
  EXPECT_FALSE(gate->GetSwitchHingeSide());
  EXPECT_EQ(gate->GetHost(), fence);

  // Mirroring the gate alone switches its hinge and keeps it on the fence.
  gate->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  EXPECT_TRUE(gate->GetSwitchHingeSide());
  EXPECT_EQ(gate->GetHost(), fence);
  std::vector<Point3> line;
  fence->GetShape()->GetFirstCurvePoints(line);
  EXPECT_NEAR(gate->GetMatrix().GetTranslation().z, line[0].z, 0.01f);
}

TEST_F(FenceGateTest, IsListedAsOneGateInItsFencesTexture) {
  Fence* fence = AddFence({{0, 0, 0}, {300, 0, 0}}, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  DropGate(Point3(150, 0, 0));
  fence->Update();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  int gates = 0;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      if (item.kindDescription != QStringLiteral("Fence Gate")) continue;
      EXPECT_FLOAT_EQ(item.quantity, 1.0f);
      ++gates;
    }
  EXPECT_EQ(gates, 1);
}
