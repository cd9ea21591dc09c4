// The scene object base: fields and flags, stored keys, selection, updating,
// filing in the grid index, visibility and layers, the base drawing, moving
// and the outline operations.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "geometry/shape.h"
#include "geometry/shapedraw.h"
#include "support/fakeapp.h"

namespace {

// ---- Opaque stand-ins: the drawing code only passes these on to the
// renderer, which the fake below records; they are never dereferenced.

int gTags[8];
// Turns the address of one array element into a pointer of the wanted type. Different indexes keep
// the pointers apart: 0 to 2 serve the context, the id buffer and the query, 3 to 5 the model, the
// material and the fill mesh.
template <class T>
T* Tag(int index) {
  return reinterpret_cast<T*>(&gTags[index]);
}
RenderContext& Context() { return *Tag<RenderContext>(0); }
IdBuffer& Ids() { return *Tag<IdBuffer>(1); }
SnapQuery& Query() { return *Tag<SnapQuery>(2); }

// ---- The scene as objects see it.

class FakeScene : public ObjectScene {
 public:
  void MarkChanged() override { ++changed; }
  int GetCurrentLayer() const override { return currentLayer; }
  int GetLayerCount() const override { return layerCount; }
  // A number in the set is the whole answer here. It is not checked against layerCount, so a test
  // must keep the two in step itself.
  bool IsLayerHidden(int layer) const override { return hiddenLayers.count(layer) > 0; }
  bool IsLayerDisabled(int layer) const override { return disabledLayers.count(layer) > 0; }
  bool IsClassHidden(int classId) const override { return hiddenClasses.count(classId) > 0; }
  bool IsClassFrozen(int classId) const override { return frozenClasses.count(classId) > 0; }
  // Grid calls are noted as text with the object's id, in the order they come. One list thus shows
  // which calls were made and which were left out.
  void AddToGrid(Object& object) override { grid.push_back("add " + Id(object)); }
  void RemoveFromGrid(Object& object) override { grid.push_back("remove " + Id(object)); }
  void UpdateInGrid(Object& object, bool propagate) override {
    grid.push_back("update " + Id(object) + (propagate ? " propagate" : ""));
  }
  bool DisableInactiveLayers() const override { return disableInactive; }
  float GetPlanShadowOffset() const override { return planShadowOffset; }
  int GetActiveViewKind() const override { return viewKind; }
  bool IsWalkthroughRunning() const override { return walkthrough; }
  bool IsSubObjectMode() const override { return subObjectMode; }
  bool SnapPoint(Point3& out, const Point3& point, int mode) override {
    // Moves the point by 1 in x, so that a snapped point differs from one passed through: (2, 0,
    // 2) becomes (3, 0, 2).
    out = point + Point3(1.0f, 0.0f, 0.0f);
    snapMode = mode;
    return true;
  }
  // Ignores the query and answers from three fields, so a test picks the cursor, the excluded
  // shape and the options without building a query.
  void ReadSnapQuery(const SnapQuery&, Point3& cursor, const Shape*& excluded,
                     uint32_t& options) const override {
    cursor = snapCursor;
    excluded = snapExcluded;
    options = snapOptions;
  }
  // Notes centre and radius and drops the two floats after them; centres and radii share their
  // indexes.
  void TestSnapRadius(SnapQuery&, const Point3& centre, float radius, float, float) override {
    radiusTests.push_back(centre);
    radii.push_back(radius);
  }

  static std::string Id(const Object& object) { return std::to_string(object.GetId()); }

  int changed = 0;
  int currentLayer = 0;
  int layerCount = 1;
  std::set<int> hiddenLayers, disabledLayers, hiddenClasses, frozenClasses;
  std::vector<std::string> grid;
  bool disableInactive = false;
  // Differs from the 6 that a new object holds as its own offset, so a test can see which of the
  // two was used.
  float planShadowOffset = 12.0f;
  int viewKind = kObjectViewPlan;
  bool walkthrough = false;
  bool subObjectMode = false;
  // Stays at -1 until SnapPoint is called, then holds the mode that was passed on.
  int snapMode = -1;
  Point3 snapCursor;
  const Shape* snapExcluded = nullptr;
  uint32_t snapOptions = 0;
  std::vector<Point3> radiusTests;
  std::vector<float> radii;
};

// ---- The renderer, recording what the base drawing asks of it.

class FakeRenderer : public ObjectRenderer {
 public:
  // Visibility is a switch and is not worked out from the box, so a test can refuse an object
  // whatever its bounds.
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return visible; }
  int GetViewKind(RenderContext&) const override { return viewKind; }
  int GetViewKind(IdBuffer&) const override { return viewKind; }
  float GetCameraHeight(RenderContext&) const override { return cameraHeight; }
  // Notes the depth key and the two choices but not the object. The key is the part that depends
  // on heights, and the draw test works it out.
  void QueueDeferred(RenderContext&, float depthKey, Object&, bool fill, bool outline) override {
    calls.push_back(QStringLiteral("queue %1 fill=%2 outline=%3")
                        .arg(depthKey)
                        .arg(int(fill))
                        .arg(int(outline)));
  }
  // Gives the same appearance for any material, so a test sets fill, transparency and outline
  // directly.
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return appearance; }
  void DrawRectOutline(RenderContext&, const ScreenRect& rect, bool highlight) override {
    // The right edge is enough to recognise the rectangle; the other three edges are not noted.
    calls.push_back(QStringLiteral("rect %1 %2").arg(rect.right).arg(int(highlight)));
  }
  void DrawModel(RenderContext&, Model&) override { calls.push_back(QStringLiteral("model")); }
  void DrawModelIds(IdBuffer&, Model&) override { calls.push_back(QStringLiteral("model ids")); }
  void DrawModelShadow(RenderContext&, Model&) override {
    calls.push_back(QStringLiteral("model shadow"));
  }
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float height,
                bool atOnce) override {
    calls.push_back(QStringLiteral("fill %1 atOnce=%2").arg(height).arg(int(atOnce)));
  }
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float height) override {
    calls.push_back(QStringLiteral("fill outlines %1").arg(height));
  }
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float height) override {
    calls.push_back(QStringLiteral("fill ids %1").arg(height));
  }
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return accepts; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {
    calls.push_back(QStringLiteral("shape outline"));
  }

  bool visible = true;
  bool accepts = true;
  int viewKind = kObjectViewPlan;
  // The camera height enters the depth key of queued drawing: with a drape height of 5 the key is
  // 1000 - 5 = 995.
  float cameraHeight = 1000.0f;
  PlanAppearance appearance;
  QStringList calls;
};

// ---- Objects.

// A concrete object (of the box's class) with bounds, a matrix, and
// optionally a model, a plan appearance, a plan fill and an outline.
class TestObject : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  using Object::Object;
  int GetClassId() const override { return kClassId; }

  BoundingBox GetBounds() const override { return bounds; }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& value) override {
    matrix = value;
    // Counted so that a test can check that a move, a turn and a scaling set the matrix once each.
    ++matrixSets;
  }
  // Null without the switch, so the drawing steps can be tested on an object that has no model.
  Model* GetModel() const override { return hasModel ? Tag<Model>(3) : nullptr; }
  const ViewMaterial* GetViewMaterial() const override {
    return hasAppearance ? Tag<ViewMaterial>(4) : nullptr;
  }
  FillMesh* GetDraper() const override { return hasFill ? Tag<FillMesh>(5) : nullptr; }
  float GetDrapeOffset() const override { return drapeOffset; }
  bool CanDeferDraw() const override { return canDefer; }
  Shape* GetShape() const override { return shape.get(); }
  bool GetScreenRect(ScreenRect& out, int) override {
    // The rectangle is filled in even when the answer is false, so a caller has to go by the
    // return value.
    out = screenRect;
    return hasScreenRect;
  }
  // Stores the state before the change: false for an object that has just been hidden, true for
  // one shown again.
  void OnVisibilityChanged(bool wasHidden) override { visibilityCalls.push_back(wasHidden); }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    // Index -1 asks for the attached objects as a whole; other indexes add nothing here. The
    // targets are appended to, and an entry may be null, as in the baking test.
    if (index == -1) targets.insert(targets.end(), attached.begin(), attached.end());
  }
  void Flip() override { ++flips; }
  // The switch lets a test refuse rounding while an outline is present. Without a shape the answer
  // is false whatever the switch says.
  bool CanFillet() const override { return roundable && shape != nullptr; }

  // 100 by 40 in plan and 10 high. The margins in the snap test are worked out from these numbers.
  BoundingBox bounds{Point3(0, 0, 0), Point3(100, 10, 40)};
  Matrix4 matrix;
  int matrixSets = 0;
  bool hasModel = true;
  bool hasAppearance = false;
  bool hasFill = false;
  float drapeOffset = 0.0f;
  bool canDefer = true;
  std::unique_ptr<Shape> shape;
  ScreenRect screenRect{0, 0, 20, 10};
  bool hasScreenRect = false;
  std::vector<bool> visibilityCalls;
  std::vector<Object*> attached;
  int flips = 0;
  bool roundable = true;
};

// Differs from its base in the class id alone, so if a link to it has another effect than a link
// to a symbol, the class is the cause.
class TestGroup : public TestObject {
 public:
  static constexpr int kClassId = kClassGroup;
  using TestObject::TestObject;
  // Overridden again because the inherited method is bound to its own class's constant and would
  // still report the box's class.
  int GetClassId() const override { return kClassId; }
};

// An owner that is an object but not a group.
class TestSymbol : public TestObject {
 public:
  static constexpr int kClassId = kClassCadSymbol;
  using TestObject::TestObject;
  int GetClassId() const override { return kClassId; }
};

// An object of any class id, for the class tests.
class KindObject : public TestObject {
 public:
  // Built directly with a fixed id and serial, outside the control table, so it can be a local
  // variable that needs no creator for its class id.
  explicit KindObject(int classId) : TestObject(1000, 1), classId_(classId) {}
  int GetClassId() const override { return classId_; }

 private:
  int classId_;
};

// The lines of a growable stream written through a PersistStream.
QStringList LinesOf(const DynMemStream& stream) {
  // Characters are 16 bits wide, so the byte count is halved to get the length.
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The last line also ends in a line break, which leaves an empty part behind it that is not a
  // line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A stream for reading holding the lines.
class Lines {
 public:
  explicit Lines(const QStringList& lines) {
    for (const QString& line : lines) stream_.WriteLine(line);
    // Writing leaves the stream at its end. It is set back so that a reader starts with the first
    // line.
    stream_.Rewind();
  }
  // Lends out the member, so the Lines object has to outlive the reader that uses it.
  DataStream* stream() { return &stream_; }

 private:
  DynMemStream stream_;
};

// An outline through the points (ids 0..n-1 of curve 0 of shape 0).
std::unique_ptr<Shape> MakeShape(const std::vector<Point3>& points, bool closed) {
  auto shape = std::make_unique<Shape>(0);
  // The list of zeros must be as long as the list of points, since it gives one value to each of
  // them.
  shape->SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(points.size(), 0), closed);
  return shape;
}

std::unique_ptr<Shape> LineShape() {
  // Three sides of a square of 100, left open. Points 0 and 3 are the ends while 1 and 2 lie
  // inside, which the split and join tests depend on.
  return MakeShape({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, false);
}

class ObjectTest : public testing::Test {
 protected:
  // The table is built from the registry, so the registry is declared before it. The creators are
  // registered in the body, ahead of the first object.
  ObjectTest() : table(registry) {
    registry.Register(&objectCreator);
    registry.Register(&groupCreator);
    registry.Register(&symbolCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousScene_ = SetObjectScene(&scene);
    previousRenderer_ = SetObjectRenderer(&renderer);
  }
  ~ObjectTest() override {
    // The globals are put back in reverse order. This runs before the members are destroyed, so by
    // then the globals no longer point at them.
    SetObjectRenderer(previousRenderer_);
    SetObjectScene(previousScene_);
    ControlTable::SetCurrent(previousTable_);
  }

  TestObject* NewObject() {
    // The cast holds because the creator registered for this class id makes a TestObject.
    return static_cast<TestObject*>(table.CreateControl(TestObject::kClassId));
  }
  TestGroup* NewGroup() { return static_cast<TestGroup*>(table.CreateControl(kClassGroup)); }
  TestSymbol* NewSymbol() { return static_cast<TestSymbol*>(table.CreateControl(kClassCadSymbol)); }

  FakeApp app;
  FakeScene scene;
  FakeRenderer renderer;
  CreatorRegistry registry;
  ClassCreator<TestObject> objectCreator;
  ClassCreator<TestGroup> groupCreator;
  ClassCreator<TestSymbol> symbolCreator;
  // Declared after the scene, the renderer, the registry and the creators, and so destroyed before
  // them.
  ControlTable table;

 private:
  ControlTable* previousTable_ = nullptr;
  ObjectScene* previousScene_ = nullptr;
  ObjectRenderer* previousRenderer_ = nullptr;
};

}  // namespace

// ---- Fields and flags.

TEST_F(ObjectTest, NewObjectHasTheInitialFields) {
  // Set before the object is made, because the constructor reads the current layer once.
  scene.currentLayer = 3;
  TestObject* object = NewObject();
  EXPECT_EQ(object->GetFlags(), 0x70016u);
  // As a 32-bit number -65 is 0xFFFFFFBF: each bit is set but 0x40, the one that switches to the
  // object's own plan shadow offset.
  EXPECT_EQ(static_cast<int32_t>(object->GetAdvFlags()), -65);
  EXPECT_FLOAT_EQ(object->GetOwnPlanShadowOffset(), 6.0f);
  EXPECT_TRUE(object->GetLink().IsNone());
  EXPECT_EQ(object->GetLayer(), 3);
  EXPECT_EQ(object->GetUpdateCount(), 0);
  const GridFiling& filing = object->Filing();
  // The lower bounds stand above the upper ones, so the range holds no cell.
  EXPECT_EQ(filing.cells, (GridCellRange{INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1}));
  // The range of previous cells is empty as well but ends in 0 and 0, so the two starting values
  // are not interchangeable.
  EXPECT_EQ(filing.previous, (GridCellRange{INT_MAX, INT_MAX, 0, 0}));
  EXPECT_FALSE(filing.outside);
  EXPECT_EQ(filing.pickStamp, 0);
  EXPECT_TRUE(object->IsObject());
  EXPECT_EQ(object->GetClassName(), QStringLiteral("BoxObj"));

  // Without a scene there is no current layer to take.
  ObjectScene* saved = SetObjectScene(nullptr);
  KindObject loose(kClassObject);
  EXPECT_EQ(loose.GetLayer(), 0);
  SetObjectScene(saved);
}

TEST_F(ObjectTest, LayersTakePartOnlyForUserObjectsThatAreNeitherSystemNorUnique) {
  struct Case {
    uint32_t flags;
    bool layered;
  };
  // The user flag must be set, and the system and unique flags must both be clear. Being selected,
  // hidden or frozen makes no difference.
  const std::vector<Case> cases = {
      {kObjectUser, true},
      {kObjectInitialFlags, true},
      {0, false},
      {kObjectUser | kObjectSystem, false},
      {kObjectUser | kObjectUnique, false},
      {kObjectUser | kObjectSystem | kObjectUnique, false},
      {kObjectSystem, false},
      {kObjectUser | kObjectSelected | kObjectHidden | kObjectFrozen, true},
  };
  for (const Case& c : cases) {
    KindObject object(kClassPlant);
    // The initial flags are cleared first; otherwise the object would have them in addition to
    // those of the case.
    object.SetFlags(0xFFFFFFFFu, false);
    object.SetFlags(c.flags, true);
    EXPECT_EQ(object.TakesPartInLayers(), c.layered) << std::hex << c.flags;
  }
}

TEST_F(ObjectTest, ShownInViewFollowsTheCapabilityAndTheAdvancedFlags) {
  struct Case {
    int view;
    bool perspectiveCapability;
    uint32_t adv;
    bool shown;
  };
  // The perspective view needs the capability and its advanced flag together. The other two views
  // go by the top-down flag alone and ignore the capability.
  const std::vector<Case> cases = {
      {kObjectViewPerspective, true, kAdvPerspective, true},
      {kObjectViewPerspective, true, kAdvTopDown, false},
      {kObjectViewPerspective, false, kAdvPerspective, false},
      {kObjectViewPerspective, false, kAdvInitialFlags, false},
      {kObjectViewPlan, false, kAdvTopDown, true},
      {kObjectViewPlan, true, kAdvPerspective, false},
      {1, true, kAdvTopDown, true},  // the top-down view goes by 0x8 too
      {1, true, kAdvPerspective, false},
  };
  for (const Case& c : cases) {
    KindObject object(kClassPlant);
    object.SetFlags(kObjectCanDrawPerspective, c.perspectiveCapability);
    object.SetAdvFlags(c.adv);
    EXPECT_EQ(object.IsShownInView(c.view), c.shown) << c.view << " " << c.adv;
  }
}

TEST_F(ObjectTest, AdvancedFlagsAreMadeConsistentByTheCapability) {
  struct Case {
    uint32_t flags;
    uint32_t adv;
    uint32_t expected;
  };
  // Without the capability the top-down flag is added to whatever is there. With it the
  // perspective flag is added when neither view flag is present: the material list flag alone gets
  // it, a lone top-down flag does not.
  const std::vector<Case> cases = {
      {0, 0, kAdvTopDown},
      {0, kAdvPerspective, kAdvPerspective | kAdvTopDown},
      {kObjectCanDrawPerspective, 0, kAdvPerspective},
      {kObjectCanDrawPerspective, kAdvMaterialList, kAdvMaterialList | kAdvPerspective},
      {kObjectCanDrawPerspective, kAdvTopDown, kAdvTopDown},
      {kObjectCanDrawPerspective, kAdvPerspective, kAdvPerspective},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAdvFlagsConsistent(c.flags, c.adv), c.expected) << c.flags << " " << c.adv;
  }
}

TEST_F(ObjectTest, TransientMarksAreClearedAlone) {
  TestObject* object = NewObject();
  object->SetFlags(0xFFFFFFFFu, true);
  object->ClearTransientFlags();
  // The difference from 0xFFFFFFFF is 0xE000, so the bits 0x2000, 0x4000 and 0x8000 are cleared
  // and the other 29 stay.
  EXPECT_EQ(object->GetFlags(), 0xFFFF1FFFu);
}

TEST_F(ObjectTest, PriorityGroupsKeepTheTopByte) {
  class Prioritised : public KindObject {
   public:
    Prioritised(uint32_t update, uint32_t render)
        : KindObject(kClassPlant), update_(update), render_(render) {}
    uint32_t GetUpdatePriority() const override { return update_; }
    uint32_t GetRenderPriority() const override { return render_; }

   private:
    uint32_t update_, render_;
  };
  KindObject base(kClassObject);
  EXPECT_EQ(base.GetUpdatePriority(), 0x15000000u);
  EXPECT_EQ(base.GetRenderPriority(), 0x0F000000u);
  for (uint32_t value : {0x15000000u, 0x15000001u, 0x15ABCDEFu, 0x15FFFFFFu}) {
    // The two priorities differ in the top byte alone: 0x15ABCDEF - 0x06000000 = 0x0FABCDEF. The
    // groups drop the lower 24 bits, which leaves 0x15000000 and 0x0F000000.
    Prioritised object(value, value - 0x06000000u);
    EXPECT_EQ(object.GetUpdatePriorityGroup(), 0x15000000u) << std::hex << value;
    EXPECT_EQ(object.GetRenderPriorityGroup(), 0x0F000000u) << std::hex << value;
  }
}

TEST_F(ObjectTest, ClassTestsGoThroughTheClassTable) {
  struct Case {
    int classId;
    int baseId;
    bool kind;
  };
  // The test follows the chain of base classes upward, and a class counts as its own kind. A plant
  // is an accessory and an object, but not a geometry object, as that is another branch.
  const std::vector<Case> cases = {
      {kClassObject, kClassObject, true},    {kClassObject, kClassControl, true},
      {kClassObject, kClassAccessory, false}, {kClassPlant, kClassAccessory, true},
      {kClassPlant, kClassObject, true},     {kClassPlant, kClassGeomObj, false},
      {kClassBoxObj, kClassGeomObj, true},   {kClassDoor, kClassWallObject, true},
      {kClassDoor, kClassAccessory, false},  {kClassCadSymbol, kClassCadObject, true},
      {kClassGroup, kClassObject, true},     {kClassGroup, kClassNone, false},
  };
  for (const Case& c : cases) {
    KindObject object(c.classId);
    EXPECT_EQ(object.IsKindOf(c.baseId), c.kind) << c.classId << " " << c.baseId;
    // The object's name must agree with the class table for the same id, so a class needs no name
    // of its own.
    EXPECT_EQ(object.GetClassName(), ClassNameOf(c.classId));
  }
  KindObject base(kClassObject);
  EXPECT_EQ(base.GetClassName(), QStringLiteral("Object"));
}

// ---- Stored keys.

TEST_F(ObjectTest, SaveWritesTheLinkLayerAndAdvancedFlagsOnly) {
  TestObject* owner = NewGroup();
  TestObject* linked = NewObject();
  linked->SetLink(owner);
  linked->SetLayer(2);
  // The flag for the own offset is set and a value given, so that the expected lines show how the
  // two are treated when saving.
  linked->SetAdvFlags(kAdvTopDown | kAdvOwnPlanShadowOffset);
  linked->SetOwnPlanShadowOffset(9.5f);
  TestObject* plain = NewObject();

  struct Case {
    TestObject* object;
    QStringList lines;
  };
  // No link is written as index -1 and magic 0. 4294967231 is 0xFFFFFFBF, the initial advanced
  // flags as an unsigned number, and 72 is 0x08 + 0x40. The 9.5 does not appear among the lines.
  const std::vector<Case> cases = {
      {plain, {"Index=-1", "Magic=0", "Layer=0", "AdvFlags=4294967231"}},
      {linked,
       {QStringLiteral("Index=%1").arg(owner->GetId()),
        QStringLiteral("Magic=%1").arg(owner->GetSerial()), "Layer=2", "AdvFlags=72"}},
  };
  for (const Case& c : cases) {
    DynMemStream out;
    PersistStream stream(&out, false, false);
    c.object->Save(stream);
    EXPECT_EQ(LinesOf(out), c.lines);
  }
}

TEST_F(ObjectTest, LoadReadsTheKeysInOrderWithDefaults) {
  // The layers 0 to 3 exist and 1 is current. A stored 4 or -3 is therefore out of range and
  // becomes the current layer 1, while a missing key gives 0.
  scene.layerCount = 4;
  scene.currentLayer = 1;
  struct Case {
    const char* name;
    QStringList lines;
    int index;
    uint32_t magic;
    int layer;
    uint32_t adv;
    float planShadowOffset;
  };
  // Missing link keys read as 0 and 0, which differs from the -1 and 0 stored for an object
  // without a link. The offset is read if it is there and otherwise stays at its initial 6.
  const std::vector<Case> cases = {
      {"all keys",
       {"Index=7", "Magic=12", "Layer=3", "AdvFlags=72", "PlanShadowOffset=2.500000", "Next=1"},
       7, 12, 3, 72, 2.5f},
      {"no plan shadow offset", {"Index=-1", "Magic=0", "Layer=2", "AdvFlags=8", "Next=1"},
       -1, 0, 2, 8, 6.0f},
      {"nothing stored", {"Next=1"}, 0, 0, 0, kAdvInitialFlags, 6.0f},
      {"layer beyond the design's", {"Index=-1", "Magic=0", "Layer=4", "Next=1"}, -1, 0, 1,
       kAdvInitialFlags, 6.0f},
      {"negative layer", {"Index=-1", "Magic=0", "Layer=-3", "Next=1"}, -1, 0, 1,
       kAdvInitialFlags, 6.0f},
      // Out of order: "Layer" after "AdvFlags" is not read (the default
      // stands) and stays as the next line.
      {"keys out of order", {"Index=5", "Magic=6", "AdvFlags=8", "Layer=2", "Next=1"}, 5, 6, 0,
       8, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, so no value loaded earlier can pass for a default.
    TestObject* object = NewObject();
    Lines lines(c.lines);
    PersistStream stream(lines.stream(), true, false);
    object->Load(stream);
    EXPECT_EQ(object->GetLink().GetIndex(), c.index);
    EXPECT_EQ(object->GetLink().GetSerial(), c.magic);
    EXPECT_EQ(object->GetLayer(), c.layer);
    EXPECT_EQ(object->GetAdvFlags(), c.adv);
    EXPECT_FLOAT_EQ(object->GetOwnPlanShadowOffset(), c.planShadowOffset);
    // In that case the unread layer line is still next, so the check for the following key does
    // not apply. The conversion to std::string makes this compare text and not two addresses.
    if (c.name != std::string("keys out of order")) {
      // The stream stands at the first line after the object's keys.
      QString next;
      EXPECT_TRUE(stream.ReadString("Next", next, QString()));
    }
  }
}

TEST_F(ObjectTest, KeysRoundTripThroughTheStream) {
  scene.layerCount = 3;
  TestObject* owner = NewGroup();
  TestObject* original = NewObject();
  original->SetLink(owner);
  original->SetLayer(2);
  // 0x1D is 0x10 + 0x08 + 0x04 + 0x01. It lacks 0x40, so the copy is expected to keep the initial
  // offset of 6.
  original->SetAdvFlags(0x1Du);

  DynMemStream out;
  {
    PersistStream writer(&out, false, false);
    original->Save(writer);
  }
  // Writer and reader share one stream, which has to go back to its start in between.
  out.Rewind();
  PersistStream reader(&out, true, false);
  TestObject* copy = NewObject();
  copy->Load(reader);
  // The link is kept as an index and a serial. The owner still exists under the same pair, so the
  // two links are equal without any remapping.
  EXPECT_EQ(copy->GetLink(), original->GetLink());
  EXPECT_EQ(copy->GetLayer(), 2);
  EXPECT_EQ(copy->GetAdvFlags(), 0x1Du);
  EXPECT_FLOAT_EQ(copy->GetOwnPlanShadowOffset(), 6.0f);
}

TEST_F(ObjectTest, RemapRefsMapsTheLinkThroughTheLoadedControls) {
  TestObject* group = NewGroup();
  const ControlRef stored(40, 77);
  DynMemStream unused;
  PersistStream stream(&unused, true, false);
  // This stream serves as the map from stored references to created controls. The lines themselves
  // are read from a separate stream for each case.
  stream.RegisterLoadedControl(stored, group);

  struct Case {
    ControlRef link;
    ControlRef expected;
  };
  // Index and serial must both match. For index 40 with serial 78 there is no entry, so the link
  // is emptied and does not fall back to the control known for index 40.
  const std::vector<Case> cases = {
      {ControlRef(40, 77), group->GetRef()},
      {ControlRef(40, 78), ControlRef()},  // nothing was created for it
      {ControlRef(), ControlRef()},
  };
  for (const Case& c : cases) {
    TestObject* object = NewObject();
    Lines lines({QStringLiteral("Index=%1").arg(c.link.GetIndex()),
                 QStringLiteral("Magic=%1").arg(c.link.GetSerial())});
    PersistStream reader(lines.stream(), true, false);
    object->Load(reader);
    // Load takes over the stored numbers as they are, and RemapRefs then turns them into a link to
    // a live control. It has to come second, once the controls of the file are known.
    object->RemapRefs(stream);
    EXPECT_EQ(object->GetLink(), c.expected) << c.link.GetIndex() << " " << c.link.GetSerial();
  }
}

// ---- Selection and updating.

TEST_F(ObjectTest, SelectingChangesTheStateOnceAndSelectsAGroupOwner) {
  struct Case {
    const char* name;
    int owner;  // 0 none, 1 group, 2 symbol, 3 a deleted group
    bool startSelected;
    bool select;
    bool selected;
    bool ownerSelected;
    int changes;
  };
  // The count has one change for each object whose state flips: a group member gives 2, for itself
  // and its group, and selecting a selected object gives 0. A symbol as owner is not selected
  // along.
  const std::vector<Case> cases = {
      {"select", 0, false, true, true, false, 1},
      {"select again", 0, true, true, true, false, 0},
      {"deselect", 0, true, false, false, false, 1},
      {"deselect again", 0, false, false, false, false, 0},
      {"member of a group", 1, false, true, true, true, 2},
      {"part of a symbol", 2, false, true, true, false, 1},
      {"owner gone", 3, false, true, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    TestObject* owner = nullptr;
    if (c.owner == 1 || c.owner == 3) owner = NewGroup();
    if (c.owner == 2) owner = NewSymbol();
    if (owner) object->SetLink(owner);
    if (c.owner == 3) {
      // The link is made before the owner is deleted, so the object is left with a reference that
      // no longer finds anything.
      table.DestroyControl(owner);
      owner = nullptr;
    }
    // Puts the object into its starting state through the flag, past Select, which would also
    // reach the owner.
    object->SetFlags(kObjectSelected, c.startSelected);
    // Drops what the setup may have reported, so the count covers the one Select call below.
    scene.changed = 0;
    object->Select(c.select);
    EXPECT_EQ(object->IsSelected(), c.selected);
    if (owner) {
      EXPECT_EQ(owner->IsSelected(), c.ownerSelected);
    }
    EXPECT_EQ(scene.changed, c.changes);
  }
}

TEST_F(ObjectTest, DeselectingAGroupMemberDeselectsTheGroup) {
  TestObject* group = NewGroup();
  TestObject* member = NewObject();
  member->SetLink(group);
  // Selecting the member selects the group too, so both are selected without touching the group
  // directly.
  member->Select(true);
  ASSERT_TRUE(group->IsSelected());
  member->Select(false);
  EXPECT_FALSE(group->IsSelected());
}

TEST_F(ObjectTest, UpdateCountNestsAndNeverGoesBelowZero) {
  TestObject* object = NewObject();
  // An end without a begin gives 0 and not -1. A count below zero would swallow the next begin.
  EXPECT_EQ(object->EndUpdate(), 0);
  object->BeginUpdate(0);
  object->BeginUpdate(5);
  EXPECT_TRUE(object->IsUpdating());
  // Two begins need two ends: the first end returns the 1 that is left, and the object counts as
  // updating until the second. The number passed to BeginUpdate does not change the nesting.
  EXPECT_EQ(object->EndUpdate(), 1);
  EXPECT_TRUE(object->IsUpdating());
  EXPECT_EQ(object->EndUpdate(), 0);
  EXPECT_FALSE(object->IsUpdating());
  EXPECT_EQ(object->EndUpdate(), 0);
}

TEST_F(ObjectTest, SelectionOutlineAndTopLevelFollowTheOwner) {
  struct Case {
    const char* name;
    bool linked;
    bool ownerDeleted;
    bool updating;
    bool withShape;
    bool outline;
    bool topLevel;
  };
  // An owned object shows its own selection outline just while it is updating and has a shape. A
  // deleted owner counts as no owner, for the outline as well as for the top level.
  const std::vector<Case> cases = {
      {"no owner", false, false, false, false, true, true},
      {"owned", true, false, false, false, false, false},
      {"owned, updating, no shape", true, false, true, false, false, false},
      {"owned, updating with shape", true, false, true, true, true, false},
      {"owner gone", true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    if (c.linked) {
      TestObject* group = NewGroup();
      object->SetLink(group);
      // The link stays in place while its target is deleted, so the object has to look the owner
      // up and cannot go by the stored link.
      if (c.ownerDeleted) table.DestroyControl(group);
    }
    if (c.updating) object->BeginUpdate(0);
    if (c.withShape) object->shape = LineShape();
    EXPECT_EQ(object->ShowsSelectionOutline(), c.outline);
    EXPECT_EQ(object->IsTopLevel(), c.topLevel);
  }
  TestObject* system = NewObject();
  // Having no owner is not enough: without the user flag an object is not top level.
  system->SetFlags(kObjectUser, false);
  EXPECT_FALSE(system->IsTopLevel());
}

// ---- Filing in the grid index.

TEST_F(ObjectTest, FilingInTheGridIndex) {
  TestObject* object = NewObject();
  const std::string id = FakeScene::Id(*object);
  // Values left over on purpose, to show that filing sets them back and does not build on them.
  object->Filing().cells = {1, 2, 3, 4};
  object->Filing().outside = true;
  object->Filing().previous = {5, 6, 7, 8};
  object->Filing().previousOutside = true;

  object->UpdateIndex();  // not filed: nothing
  object->RemoveFromIndex();
  EXPECT_TRUE(scene.grid.empty());

  // Filing empties the cell ranges and clears both outside marks, so the grid starts from an
  // object that is in no cell.
  object->AddToIndex();
  object->AddToIndex();  // once only
  EXPECT_TRUE(object->HasFlags(kObjectIndexed));
  EXPECT_EQ(object->Filing().cells, kEmptyCellRange);
  EXPECT_EQ(object->Filing().previous, kNoPreviousCellRange);
  EXPECT_FALSE(object->Filing().outside);
  EXPECT_FALSE(object->Filing().previousOutside);

  object->UpdateIndex();
  // An object in the middle of an update is not re-filed, which spares the grid the states in
  // between.
  object->BeginUpdate(0);
  object->UpdateIndex();  // not while updating
  object->EndUpdate();
  object->SetAdvFlags(kAdvTopDown);  // re-files
  // Filled again by hand, so that the empty range after the removal must come from
  // RemoveFromIndex.
  object->Filing().cells = {1, 2, 3, 4};
  object->RemoveFromIndex();
  object->RemoveFromIndex();
  EXPECT_FALSE(object->HasFlags(kObjectIndexed));
  EXPECT_EQ(object->Filing().cells, kEmptyCellRange);
  // Two updates remain, the plain call and the one made by SetAdvFlags. Nothing is noted for the
  // calls before filing, the second add, the update inside BeginUpdate and the second removal.
  EXPECT_EQ(scene.grid, (std::vector<std::string>{"add " + id, "update " + id + " propagate",
                                                  "update " + id + " propagate",
                                                  "remove " + id}));
}

TEST_F(ObjectTest, DestroyingAFiledObjectTakesItOutOfTheGrid) {
  struct Case {
    bool filed;
    bool shuttingDown;
    bool removed;
  };
  // Destruction removes an object from the grid if it was filed, but not while the application is
  // shutting down.
  for (const Case& c : std::vector<Case>{{true, false, true}, {false, false, false},
                                         {true, true, false}}) {
    TestObject* object = NewObject();
    // Taken beforehand, since the object cannot be asked for its id after it has been destroyed.
    const std::string id = FakeScene::Id(*object);
    if (c.filed) object->AddToIndex();
    // Drops the entry made by filing, so that what remains comes from the destruction.
    scene.grid.clear();
    app.shuttingDown = c.shuttingDown;
    table.DestroyControl(object);
    // Reset at once, so that the next case files and destroys its object under normal conditions.
    app.shuttingDown = false;
    EXPECT_EQ(scene.grid, c.removed ? std::vector<std::string>{"remove " + id}
                                    : std::vector<std::string>{});
  }
}

TEST_F(ObjectTest, WithoutASceneNothingIsFiled) {
  TestObject* object = NewObject();
  ObjectScene* saved = SetObjectScene(nullptr);
  object->AddToIndex();
  // The flag must stay clear. Otherwise a later removal would go to a grid that was not told of
  // the object.
  EXPECT_FALSE(object->HasFlags(kObjectIndexed));
  SetObjectScene(saved);
}

// ---- Visibility and layers.

TEST_F(ObjectTest, VisibilityFollowsFilterLayerAndView) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool layerHidden;
    bool layerDisabled;
    bool classHidden;
    bool classFrozen;
    int view;
    bool hidden;
    bool frozen;
  };
  const uint32_t user = kObjectInitialFlags;
  const uint32_t system = kObjectInitialFlags | kObjectSystem;
  const uint32_t unique = kObjectInitialFlags | kObjectUnique;
  const uint32_t unlayered = kObjectInitialFlags & ~kObjectUser;
  // The class filter applies to system objects as well, whereas hidden and locked layers count for
  // layered objects alone. In the last case the object lacks the capability for the perspective
  // view, which hides it with no filter or layer involved.
  const std::vector<Case> cases = {
      {"plain", user, false, false, false, false, kObjectViewPlan, false, false},
      {"hidden layer", user, true, false, false, false, kObjectViewPlan, true, false},
      {"locked layer", user, false, true, false, false, kObjectViewPlan, false, true},
      {"system ignores its layer", system, true, true, false, false, kObjectViewPlan, false,
       false},
      {"unique ignores its layer", unique, true, true, false, false, kObjectViewPlan, false,
       false},
      {"not a user object", unlayered, true, true, false, false, kObjectViewPlan, false, false},
      {"class hidden whatever the layer", user, false, false, true, false, kObjectViewPlan, true,
       false},
      {"class hidden for a system object", system, false, false, true, false, kObjectViewPlan,
       true, false},
      {"class frozen", system, false, false, false, true, kObjectViewPlan, false, true},
      {"not shown in the view", user & ~kObjectCanDrawPerspective, false, false, false, false,
       kObjectViewPerspective, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.currentLayer = 0;
    scene.layerCount = 3;
    TestObject* object = NewObject();
    // The starting flags are removed so that the object has those of the case and no others.
    object->SetFlags(0xFFFFFFFFu, false);
    object->SetFlags(c.flags, true);
    // Layer 2 is not the current one, so the result comes from the sets for layer 2 and not from
    // the current layer.
    object->SetLayer(2);
    scene.hiddenLayers = c.layerHidden ? std::set<int>{2} : std::set<int>{};
    scene.disabledLayers = c.layerDisabled ? std::set<int>{2} : std::set<int>{};
    scene.hiddenClasses = c.classHidden ? std::set<int>{kClassBoxObj} : std::set<int>{};
    scene.frozenClasses = c.classFrozen ? std::set<int>{kClassBoxObj} : std::set<int>{};
    scene.viewKind = c.view;
    // The return value tells whether the hidden state has changed. The object starts visible, so
    // here it equals the expected state.
    EXPECT_EQ(object->UpdateVisibility(), c.hidden);
    EXPECT_EQ(object->IsHidden(), c.hidden);
    EXPECT_EQ(object->IsFrozen(), c.frozen);
    // Becoming hidden brings one call with the old state, false. Becoming frozen brings none.
    EXPECT_EQ(object->visibilityCalls,
              c.hidden ? std::vector<bool>{false} : std::vector<bool>{});
  }
  scene.hiddenClasses.clear();
  scene.frozenClasses.clear();
  scene.hiddenLayers.clear();
  scene.disabledLayers.clear();
  scene.viewKind = kObjectViewPlan;
}

TEST_F(ObjectTest, HiddenStateFlipsBackAndReportsThePreviousState) {
  TestObject* object = NewObject();
  scene.hiddenLayers = {0};
  // The result reports a change and not the state: the first update hides the object and gives
  // true, the next finds it hidden already and gives false.
  EXPECT_TRUE(object->UpdateVisibility());
  EXPECT_FALSE(object->UpdateVisibility());  // unchanged
  scene.hiddenLayers.clear();
  EXPECT_TRUE(object->UpdateVisibility());
  EXPECT_FALSE(object->IsHidden());
  // Three updates but two calls, false when the object was hidden and true when it was shown
  // again.
  EXPECT_EQ(object->visibilityCalls, (std::vector<bool>{false, true}));
}

TEST_F(ObjectTest, DisabledLayerDimming) {
  struct Case {
    const char* name;
    bool setting;
    bool walkthrough;
    uint32_t extraFlags;
    int layer;
    bool dimmed;
  };
  // Dimming needs the setting on, no walkthrough running, a layered object and a layer other than
  // the current one. Each later case takes away one of these from the first.
  const std::vector<Case> cases = {
      {"other layer", true, false, 0, 2, true},
      {"current layer", true, false, 0, 1, false},
      {"setting off", false, false, 0, 2, false},
      {"walkthrough", true, true, 0, 2, false},
      {"system object", true, false, kObjectSystem, 2, false},
      {"unique object", true, false, kObjectUnique, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the object is created, but its layer is given explicitly below, so 1 serves here
    // just as the layer to compare with.
    scene.currentLayer = 1;
    scene.disableInactive = c.setting;
    scene.walkthrough = c.walkthrough;
    TestObject* object = NewObject();
    object->SetFlags(c.extraFlags, true);
    object->SetLayer(c.layer);
    EXPECT_EQ(object->IsOnDisabledLayer(), c.dimmed);
  }
  scene.walkthrough = false;
}

TEST_F(ObjectTest, PlanShadowOffsetIsTheOwnOnlyWithAdvancedFlag0x40) {
  TestObject* object = NewObject();
  object->SetOwnPlanShadowOffset(3.0f);
  // The own offset is stored but not in use yet, so the scene's 12 is returned.
  EXPECT_FLOAT_EQ(object->GetPlanShadowOffset(), 12.0f);
  // The initial flags leave out the bit for the own offset, so it has to be added. From then on
  // the 3 set above counts.
  object->SetAdvFlags(kAdvInitialFlags | kAdvOwnPlanShadowOffset);
  EXPECT_FLOAT_EQ(object->GetPlanShadowOffset(), 3.0f);
}

// ---- Drawing.

TEST_F(ObjectTest, DrawDefersPlanFillsAndOutlinesAsTheAppearanceSays) {
  struct Case {
    const char* name;
    int view;
    bool walkthrough;
    bool appearance;
    bool fillOn;
    float transparency;
    bool outline;
    bool canDefer;
    QStringList calls;
  };
  // The plan fill is used in the plan view, outside a walkthrough, with an appearance whose fill
  // is on; otherwise the model is drawn. Queued drawing gets the key 1000 - 5 = 995. Drawn
  // directly, the fill lies at the drape height 5 and its outline 1 above, at 6.
  const std::vector<Case> cases = {
      {"perspective view", kObjectViewPerspective, false, true, true, 50, true, true, {"model"}},
      {"walkthrough", kObjectViewPlan, true, true, true, 50, true, true, {"model"}},
      {"no appearance", kObjectViewPlan, false, false, true, 50, true, true, {"model"}},
      {"fill off", kObjectViewPlan, false, true, false, 50, true, true, {"model"}},
      {"fill not seen", kObjectViewPlan, false, true, true, 100, false, true, {}},
      {"fill not seen with outline", kObjectViewPlan, false, true, true, 100, true, true,
       {"queue 995 fill=0 outline=1"}},
      {"half transparent", kObjectViewPlan, false, true, true, 50, false, true,
       {"queue 995 fill=1 outline=0"}},
      {"half transparent with outline", kObjectViewPlan, false, true, true, 50, true, true,
       {"queue 995 fill=1 outline=1"}},
      {"opaque fill", kObjectViewPlan, false, true, true, 0, false, true,
       {"fill 5 atOnce=1"}},
      {"no deferral", kObjectViewPlan, false, true, true, 50, true, false,
       {"fill 5 atOnce=1", "fill outlines 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    object->hasAppearance = c.appearance;
    // The mesh is there in each case, so when the model is drawn the reason lies in another
    // condition.
    object->hasFill = true;
    object->drapeOffset = 5.0f;
    object->canDefer = c.canDefer;
    renderer.viewKind = c.view;
    // In order: fill on, transparency in percent, outline. At 100 the fill is left out, at 0 it is
    // opaque and drawn at once, and in between it is queued if the object allows that.
    renderer.appearance = {c.fillOn, c.transparency, c.outline};
    scene.walkthrough = c.walkthrough;
    // The renderer is shared by the cases, so the calls of the one before are dropped.
    renderer.calls.clear();
    object->Draw(&Context());
    EXPECT_EQ(renderer.calls, c.calls);
  }
  scene.walkthrough = false;
}

TEST_F(ObjectTest, DrawSkipsObjectsOutsideTheView) {
  TestObject* object = NewObject();
  renderer.visible = false;
  object->Draw(&Context());
  // A null context is accepted too and draws nothing.
  object->Draw(nullptr);
  EXPECT_TRUE(renderer.calls.isEmpty());
}

TEST_F(ObjectTest, DrawingStepsFallBackToWhatTheObjectHas) {
  TestObject* object = NewObject();
  // The two heights follow from this: the fill at 2 and its outlines at 2 + 1 = 3.
  object->drapeOffset = 2.0f;
  renderer.appearance = {true, 50, true};

  // Fill: with appearance and fill mesh the fill (at once unless deferred),
  // otherwise the model.
  object->hasAppearance = true;
  object->hasFill = true;
  object->DrawOnTerrain(Context(), true);
  object->hasFill = false;
  object->DrawOnTerrain(Context(), false);
  // Footprint: fill outlines 1 above the drape height, else the shape's
  // outline, and nothing without appearance.
  object->hasFill = true;
  object->DrawFootprint(Context());
  object->hasFill = false;
  object->DrawFootprint(Context());
  object->shape = LineShape();
  object->DrawFootprint(Context());
  object->hasAppearance = false;
  object->DrawFootprint(Context());
  // The shadow comes from the model and needs no appearance, which was switched off above.
  object->DrawShadow(Context());
  object->hasModel = false;
  object->DrawModel(Context());
  object->DrawShadow(Context());
  // Nine calls give five entries. Silent are the footprint with neither mesh nor shape, the
  // footprint without appearance, and the model and shadow of an object that has no model.
  EXPECT_EQ(renderer.calls, (QStringList{"fill 2 atOnce=0", "model", "fill outlines 3",
                                         "shape outline", "model shadow"}));
}

TEST_F(ObjectTest, DrawIdsUsesThePlanFillOnlyWhenMostlyOpaque) {
  struct Case {
    const char* name;
    int view;
    bool fill;
    float transparency;
    bool accepts;
    QStringList calls;
  };
  // The limit lies at 30 percent: at 29 the fill is drawn into the id buffer, at 30 nothing is.
  // Neither there nor when the buffer refuses the box does the model step in, so the object leaves
  // no ids.
  const std::vector<Case> cases = {
      {"perspective", kObjectViewPerspective, true, 10, true, {"model ids"}},
      {"no fill mesh", kObjectViewPlan, false, 10, true, {"model ids"}},
      {"dense fill", kObjectViewPlan, true, 29, true, {"fill ids 4"}},
      {"dense fill refused", kObjectViewPlan, true, 29, false, {}},
      {"fill 30% transparent", kObjectViewPlan, true, 30, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    object->hasAppearance = true;
    object->hasFill = c.fill;
    object->drapeOffset = 4.0f;
    renderer.viewKind = c.view;
    renderer.accepts = c.accepts;
    // The outline is off and the fill is on, so the transparency alone decides about the fill.
    renderer.appearance = {true, c.transparency, false};
    renderer.calls.clear();
    object->DrawIds(Ids());
    EXPECT_EQ(renderer.calls, c.calls);
  }
}

TEST_F(ObjectTest, PlanOutlineWithoutShapeIsTheScreenRectangle) {
  TestObject* object = NewObject();
  object->DrawPlanOutline(Context());  // no rectangle
  object->hasScreenRect = true;
  object->SetFlags(kObjectHighlighted, true);
  object->DrawPlanOutline(Context());
  object->BeginUpdate(0);
  object->DrawPlanOutline(Context());  // not while updating
  // One entry for three calls: 20 is the right edge of the object's screen rectangle, and the 1
  // stands for the highlighted flag.
  EXPECT_EQ(renderer.calls, (QStringList{"rect 20 1"}));
}

// ---- Moving, turning and scaling.

TEST_F(ObjectTest, MoveRotateAndScaleComposeTheStartMatrix) {
  TestObject* object = NewObject();
  const Matrix4 start = Matrix4::Translation(1, 2, 3);
  // The offset is added to the start matrix: (1, 2, 3) + (4, 5, 6) = (5, 7, 9). The point (50, 50,
  // 50) has no part in the result.
  object->Move(start, Point3(50, 50, 50), Point3(4, 5, 6), false, false);
  EXPECT_EQ(object->matrix.GetTranslation(), Point3(5, 7, 9));

  // A quarter turn in two halves about (10, 0, 0): +x turns towards -z.
  object->Rotate(kIdentityMatrix, Point3(10, 0, 0), Point3(), 0.7853982f, 0.7853982f);
  // The point lies 10 from the centre of the turn along +x and ends 10 from it along -z, at (10,
  // 0, -10). The turn starts from the matrix passed in, so the earlier move does not add to it.
  const Point3 turned = Point3::Transform(Point3(20, 0, 0), object->matrix);
  EXPECT_NEAR(turned.x, 10.0f, 1e-4f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-4f);
  EXPECT_NEAR(turned.z, -10.0f, 1e-4f);

  // The two factors are added: (1, 1, 1) + (1, 0, 1) = (2, 1, 2). Measured from (10, 0, 0) this
  // gives x = 10 + 10 * 2 = 30, y = 5 and z = 4 * 2 = 8.
  object->Scale(kIdentityMatrix, Point3(10, 0, 0), Point3(), Point3(1, 1, 1), Point3(1, 0, 1));
  const Point3 scaled = Point3::Transform(Point3(20, 5, 4), object->matrix);
  EXPECT_NEAR(scaled.x, 30.0f, 1e-4f);
  EXPECT_NEAR(scaled.y, 5.0f, 1e-4f);
  EXPECT_NEAR(scaled.z, 8.0f, 1e-4f);
  EXPECT_EQ(object->matrixSets, 3);
}

TEST_F(ObjectTest, CentreAndAnchorsComeFromTheBounds) {
  TestObject* object = NewObject();
  // Not centred on the origin, so that the middle is a telling value: (-10 + 30) / 2 = 10, (0 + 8)
  // / 2 = 4 and (20 + 40) / 2 = 30.
  object->bounds = BoundingBox(Point3(-10, 0, 20), Point3(30, 8, 40));
  Point3 centre, anchor, anchorPoint, pivot, scale;
  object->GetCenter(centre);
  object->GetAnchor(anchor);
  object->GetAnchorPoint(anchorPoint);
  object->GetPivotPoint(pivot);
  object->GetScale(scale);
  EXPECT_EQ(centre, Point3(10, 4, 30));
  // Without an override, both anchors and the pivot fall back to the centre of the bounds.
  EXPECT_EQ(anchor, centre);
  EXPECT_EQ(anchorPoint, centre);
  EXPECT_EQ(pivot, centre);
  EXPECT_EQ(scale, Point3(1, 1, 1));
}

TEST_F(ObjectTest, PointSnappingGoesThroughTheScene) {
  TestObject* object = NewObject();
  Point3 out;
  EXPECT_TRUE(object->SnapPoint(out, Point3(2, 0, 2), 4));
  EXPECT_EQ(out, Point3(3, 0, 2));
  EXPECT_EQ(scene.snapMode, 4);
  ObjectScene* saved = SetObjectScene(nullptr);
  // Without a scene the answer is false, but the given point is still written to out, so a caller
  // can go on with the unsnapped point.
  EXPECT_FALSE(object->SnapPoint(out, Point3(7, 0, 7), 4));
  EXPECT_EQ(out, Point3(7, 0, 7));
  SetObjectScene(saved);
}

// ---- Snap candidates.

class CountingSnapper : public OutlineSnapper {
 public:
  // Counts the outlines offered and does not look at them, because the test is about whether one
  // is offered at all.
  void OfferPolyline(SnapQuery&, const Polyline&) override { ++offers; }
  int offers = 0;
};

TEST_F(ObjectTest, SnapCandidatesComeFromShapesNearTheCursor) {
  CountingSnapper snapper;
  OutlineSnapper* previous = SetOutlineSnapper(&snapper);
  struct Case {
    const char* name;
    bool shape;
    bool excluded;
    Point3 cursor;
    bool offered;
  };
  // Bounds 0..100 in x and 0..40 in z grow to -25..125 and -10..50.
  const std::vector<Case> cases = {
      {"inside", true, false, Point3(50, 500, 20), true},
      {"in the margin", true, false, Point3(-25, 0, 50), true},
      {"beyond the margin", true, false, Point3(-26, 0, 20), false},
      {"beyond in z", true, false, Point3(50, 0, 51), false},
      {"excluded shape", true, true, Point3(50, 0, 20), false},
      {"no shape", false, false, Point3(50, 0, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    // This outline reaches 100 in z while the object's bounds end at 40. The range test goes by
    // the bounds, so a cursor at z = 51 is too far away.
    if (c.shape) object->shape = LineShape();
    // Height plays no part: the first case has y = 500 and is still offered. The margin is a
    // quarter of the size on each side, 100 / 4 = 25 and 40 / 4 = 10, and a cursor exactly on its
    // edge counts as near.
    scene.snapCursor = c.cursor;
    // The scene names the excluded shape by its address, which keeps an outline from snapping to
    // itself.
    scene.snapExcluded = c.excluded ? object->shape.get() : nullptr;
    snapper.offers = 0;
    object->CollectSnapPoints(Query());
    EXPECT_EQ(snapper.offers, c.offered ? 1 : 0);
  }
  // The snapper is a local variable, so the earlier one must be back before the test ends.
  SetOutlineSnapper(previous);
}

TEST_F(ObjectTest, ArcSnappingTestsTheShapesArcs) {
  TestObject* object = NewObject();
  // A circle of radius 20 about (50, 0, 20) drawn as a closed arc outline.
  auto shape = std::make_unique<Shape>(0);
  Curve circle;
  // The box is 40 by 40 and the corner radius 20, so no straight piece is left between the corners
  // and the arcs close to a circle.
  MakeRoundedRectShape(BoundingBox(Point3(30, 0, 0), Point3(70, 0, 40)), 20.0f, circle);
  CurveList curves;
  // The list owns its curves, so it gets a copy of the local one on the heap.
  curves.push_back(std::make_unique<Curve>(circle));
  shape->SetCurves(curves);
  object->shape = std::move(shape);
  // The centre of the circle lies within the object's bounds, so the range test lets the shape
  // through.
  scene.snapCursor = Point3(50, 0, 20);
  scene.snapOptions = 0;
  object->CollectSnapPoints(Query());
  EXPECT_TRUE(scene.radiusTests.empty());
  // Arcs are tested when option 0x40 is set. The same call with options 0 has left the list empty.
  scene.snapOptions = 0x40;
  object->CollectSnapPoints(Query());
  ASSERT_FALSE(scene.radiusTests.empty());
  EXPECT_NEAR(scene.radii[0], 20.0f, 0.01f);
}

// ---- The outline and its points.

TEST_F(ObjectTest, SplitPointsAreInteriorPointsOfAnOpenOwnOutline) {
  struct Case {
    const char* name;
    bool shape;
    bool closed;
    int32_t id;
    bool canSplit;
  };
  // The outline has the points 0 to 3, and just 1 and 2 can split it. A closed outline refuses
  // even an interior point, and an id with shape number 1 is refused although its point number
  // would fit.
  const std::vector<Case> cases = {
      {"interior point", true, false, MakeSubObjectId(0, 0, 1), true},
      {"other interior point", true, false, MakeSubObjectId(0, 0, 2), true},
      {"first point", true, false, MakeSubObjectId(0, 0, 0), false},
      {"last point", true, false, MakeSubObjectId(0, 0, 3), false},
      {"closed outline", true, true, MakeSubObjectId(0, 0, 1), false},
      {"shape number bits", true, false, MakeSubObjectId(1, 0, 1), false},
      {"missing point", true, false, MakeSubObjectId(0, 0, 9), false},
      {"no shape", false, false, MakeSubObjectId(0, 0, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    if (c.shape) {
      object->shape = MakeShape({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, c.closed);
    }
    EXPECT_EQ(object->CanSplitAt(c.id), c.canSplit);
    // Filled beforehand, so that a refused split has to empty at least one of the lists and cannot
    // pass by leaving them alone.
    std::vector<int32_t> first{99}, second{99};
    object->SplitAt(c.id, first, second);
    EXPECT_EQ(!first.empty() && !second.empty(), c.canSplit);
  }
}

TEST_F(ObjectTest, WithoutShapeTheOutlineOperationsAnswerNothing) {
  TestObject* object = NewObject();
  EXPECT_TRUE(object->HasNoShape());
  // No point is inserted, and -1 stands in the place of a new point's id.
  EXPECT_EQ(object->InsertSubObject(Point3(5, 0, 5), 0, nullptr), -1);
  // Starts away from the origin, so the zero afterwards shows that the position is reset and not
  // left as it was.
  Point3 position(1, 2, 3);
  object->GetSubObjectPosition(position, 0);
  EXPECT_EQ(position, Point3());
  Point3 segmentPoint(1, 2, 3);
  EXPECT_FALSE(object->GetSegmentPoint(0, 1, segmentPoint));
  EXPECT_EQ(segmentPoint, Point3());
  EXPECT_EQ(object->GetSubObjectCount(), 0);
  EXPECT_FALSE(object->IsSubObjectSelected(0));
  EXPECT_EQ(object->GetSubObjectInfo(0), nullptr);
  // With no point to change, the result is 0, a value that differs from the 1 and 2 of a normal
  // cycle.
  EXPECT_EQ(object->CycleEdgeValue(0, 0), 0);
  EXPECT_FALSE(object->CanEditShape());
  EXPECT_FALSE(object->CanEditSubObjects());
  EXPECT_FALSE(object->CanFillet());
  EXPECT_FALSE(object->CanChamfer());
  EXPECT_FALSE(object->CanOffset());
  EXPECT_FALSE(object->CanDeleteSubObjects({}));
}

TEST_F(ObjectTest, SubObjectsAreTheShapesPoints) {
  TestObject* object = NewObject();
  object->shape = LineShape();
  EXPECT_FALSE(object->HasNoShape());
  EXPECT_TRUE(object->CanEditSubObjects());
  EXPECT_TRUE(object->CanFillet());
  EXPECT_EQ(object->GetSubObjectCount(), 4);
  std::vector<int32_t> ids;
  object->ListSubObjects(ids);
  // For curve 0 of shape 0 the ids are simply the point numbers.
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3}));

  object->SelectSubObject(2, true);
  EXPECT_TRUE(object->IsSubObjectSelected(2));
  EXPECT_FALSE(object->IsSubObjectSelected(1));
  // Clears the marks on the points of the outline; the selection of the object itself is a
  // separate state.
  object->ClearSubSelection();
  EXPECT_FALSE(object->IsSubObjectSelected(2));

  Point3 position;
  object->GetSubObjectPosition(position, 2);
  EXPECT_EQ(position, Point3(100, 0, 100));
  std::unique_ptr<SubObjectInfo> info = object->GetSubObjectInfo(1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->id, 1);
  // Points 1 and 2 follow each other on the outline, while 0 and 2 have point 1 between them.
  EXPECT_TRUE(object->TestSubObjectPair(1, 2));
  EXPECT_FALSE(object->TestSubObjectPair(0, 2));
}

TEST_F(ObjectTest, EdgeValuesCycleThroughZeroAndOne) {
  TestObject* object = NewObject();
  object->shape = LineShape();
  const int32_t id = MakeSubObjectId(0, 0, 1);
  // Points into the shape. The loop changes values but adds no points, so the pointer can be kept
  // throughout.
  CurvePoint* point = object->shape->PointOfId(id);
  ASSERT_NE(point, nullptr);
  struct Case {
    float stored;
    int returned;
    float after;
  };
  // The result is the rounded old value plus one: 0.6 counts as 1 and gives 2, -0.4 counts as 0
  // and gives 1, -3 gives -2. A result of 1 is stored as 1, the others here as 0, so the returned
  // number need not be the one stored.
  const std::vector<Case> cases = {{0.0f, 1, 1.0f}, {1.0f, 2, 0.0f}, {0.6f, 2, 0.0f},
                                   {-0.4f, 1, 1.0f}, {-3.0f, -2, 0.0f}};
  for (const Case& c : cases) {
    point->params[3] = c.stored;
    EXPECT_EQ(object->CycleEdgeValue(3, id), c.returned) << c.stored;
    EXPECT_EQ(point->params[3], c.after) << c.stored;
  }
}

TEST_F(ObjectTest, JoiningNeedsTwoDifferentOpenOutlines) {
  TestObject* a = NewObject();
  TestObject* b = NewObject();
  TestObject* closed = NewObject();
  TestObject* bare = NewObject();
  a->shape = LineShape();
  b->shape = MakeShape({{200, 0, 0}, {300, 0, 0}}, false);
  closed->shape = MakeShape({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
  // Point 3 is the last of one outline and 0 the first of the other. The second outline has two
  // points, so 0 and 1 are both ends.
  EXPECT_TRUE(a->CanJoin(3, *b, 0));
  EXPECT_TRUE(b->CanJoin(1, *a, 0));
  EXPECT_FALSE(a->CanJoin(1, *b, 0));  // not an end point
  // 0 and 3 are both end points here, so the refusal comes from the outlines being one and the
  // same.
  EXPECT_FALSE(a->CanJoin(0, *a, 3));  // the same outline
  EXPECT_FALSE(a->CanJoin(3, *closed, 0));
  // An object without an outline is refused like a closed one, so a caller need not check for a
  // shape first.
  EXPECT_FALSE(a->CanJoin(3, *bare, 0));
}

TEST_F(ObjectTest, SetShapeCopiesTheCurvesAndOffsetsUnlessTheOffsetIsTiny) {
  const std::unique_ptr<Shape> source =
      MakeShape({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, true);
  struct Case {
    const char* name;
    float offset;
    bool keepIfTiny;
    bool useOffsetCall;
    bool moved;
  };
  // Whether the outline moves depends on the size of the offset. Both calls leave it in place for
  // a tiny offset or 0 and shift it for 5.
  const std::vector<Case> cases = {
      {"tiny offset kept", 0.000001f, true, false, false},
      {"offset applied", 5.0f, true, false, true},
      {"tiny offset applied without the flag", 0.0f, false, false, false},
      {"offset call with 0", 0.0f, false, true, false},
      {"offset call with 5", 5.0f, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject* object = NewObject();
    // A different outline of two points, so that four points afterwards prove the curves were
    // replaced.
    object->shape = MakeShape({{7, 0, 7}, {8, 0, 8}}, false);
    // Belongs to the shape and not to its curves, so copying the curves must leave it at 2.
    object->shape->heightIndex = 2;
    if (c.useOffsetCall) {
      object->SetShapeOffset(*source, c.offset);
    } else {
      object->SetShape(*source, c.offset, c.keepIfTiny, false);
    }
    ASSERT_EQ(object->GetSubObjectCount(), 4);
    EXPECT_EQ(object->shape->heightIndex, 2);  // the object's own options stay
    std::vector<Point3> points;
    std::vector<Point3> original;
    object->shape->GetFirstCurvePoints(points);
    source->GetFirstCurvePoints(original);
    // The points are compared in pairs below, so both outlines must have the same number of them.
    ASSERT_EQ(points.size(), original.size());
    bool moved = false;
    // One point further than 0.01 from its original is enough to count as moved. The tolerance
    // lies far above the tiny offset of 0.000001 and far below 5.
    for (size_t i = 0; i < points.size(); ++i) moved |= !points[i].IsNear(original[i], 0.01f);
    EXPECT_EQ(moved, c.moved);
  }
}

TEST_F(ObjectTest, BakingATransformMovesTheCurvesAndFlipsAttachedObjects) {
  TestObject* host = NewObject();
  TestObject* door = NewObject();
  TestObject* gate = NewObject();
  // The null entry in the middle must be passed over, and the object behind it still be reached.
  host->attached = {door, nullptr, gate};
  host->BakeTransform(Matrix4::Translation(10, 0, 0));  // no shape: nothing
  EXPECT_EQ(door->flips, 0);

  host->shape = LineShape();
  host->BakeTransform(Matrix4::Translation(10, 0, 0));
  // One flip for each attached object, although the matrix is a plain shift: the flip does not
  // depend on what the transform does.
  EXPECT_EQ(door->flips, 1);
  EXPECT_EQ(gate->flips, 1);
  Point3 position;
  host->GetSubObjectPosition(position, 1);
  // Point 1 of the outline was at x = 100, and the baked shift of 10 is now part of the curve
  // itself.
  EXPECT_EQ(position, Point3(110, 0, 0));
}

TEST_F(ObjectTest, AnObjectAsksForTheGenericPanelOverItsSelection) {
  TestObject* object = NewObject();
  TestObject* other = NewObject();
  // The selection passed in is handed on whole and in order, not reduced to the object that was
  // asked.
  const PanelRequest request = object->GetPanelRequest({object, other});
  EXPECT_EQ(request.form, PanelRequest::Form::kSelection);
  // The general object class, not the box class that this object reports, so the panel is chosen
  // without regard to its type.
  EXPECT_EQ(request.kind, kClassObject);
  EXPECT_EQ(request.panelId, PanelRequest::kOwnPanelId);
  EXPECT_EQ(request.objects, (std::vector<Object*>{object, other}));
  EXPECT_EQ(request.list, nullptr);
}

TEST_F(ObjectTest, CornersThatCannotBeRoundedCanStillBeBevelled) {
  struct Case {
    const char* name;
    bool roundable;
    bool bevel;
    bool changes;
  };
  // Rounding asks whether the outline may be filleted, bevelling does not. So with the switch off
  // the bevel still goes through while the rounding is refused.
  const Case cases[] = {
      {"round a roundable outline", true, false, true},
      {"bevel a roundable outline", true, true, true},
      {"round an outline that refuses rounding", false, false, false},
      {"bevel an outline that refuses rounding", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject object(1, 1);
    // Turns CanFillet off although the object has a shape with corners.
    object.roundable = c.roundable;
    object.shape = std::make_unique<Shape>(0);
    object.shape->SetFromPoints(
        Matrix4(), {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100), Point3(0, 0, 100)},
        {kPointLine, kPointLine, kPointLine, kPointLine}, true);
    // Selects the corner at (100, 0, 0), so there is a corner to work on before the call.
    object.shape->SelectSubObject(MakeSubObjectId(0, 0, 1), true);
    const int before = object.shape->CountPoints();
    object.FilletCorners(10.0f, false, c.bevel, -1);
    // A corner that is rounded or bevelled no longer consists of its single point, so the number
    // of points changes; an equal number means the call was refused.
    EXPECT_EQ(object.shape->CountPoints() != before, c.changes);
  }
}
