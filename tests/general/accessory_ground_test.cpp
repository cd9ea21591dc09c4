// Accessories standing on the scene's surfaces: the ground height under
// them, raised and secondary surfaces, objects that are no surfaces, the
// tilt to a slope and the rebuild when a surface under them changes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <map>
#include <memory>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/renderbatch.h"
#include "core/scenehooks.h"
#include "core/transformobj.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"
#include "general/accessoryfakes.h"
#include "support/fakeapp.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

// The ground and the slabs: a plane y = base + rise.x * x + rise.z * z over
// a plan rectangle, hit by vertical picks.
template <int Id>
class Plane : public Object {
 public:
  static constexpr int kClassId = Id;
  Plane(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  float HeightAt(float x, float z) const { return base + riseX * x + riseZ * z; }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (float x : {low.x, high.x}) {
      for (float z : {low.y, high.y}) box.Extend(Point3(x, HeightAt(x, z), z));
    }
    return box;
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    const Point3& o = context.origin;
    if (o.x < low.x || o.x > high.x || o.z < low.y || o.z > high.y) return;
    const float t = (HeightAt(o.x, o.z) - o.y) / context.direction.y;
    if (t < 0.0f) return;
    context.ReportHit(this, Point3(o.x, HeightAt(o.x, o.z), o.z), Point3(0, 1, 0), t, -1, 0);
  }

  float base = 0.0f;
  float riseX = 0.0f;
  float riseZ = 0.0f;
  Point2 low{-5000.0f, -5000.0f};
  Point2 high{5000.0f, 5000.0f};
};

using Ground = Plane<kClassTerrain>;
using Slab = Plane<kClassBoxObj>;

// The pick reads the objects' own flags.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// A box model 40 x 20 x 10 standing on its origin.
struct BoxModel {
  Matrix4 root;
};

class BoxModels : public StubAccessoryModels {
 public:
  static BoxModel& Of(Model& model) { return *reinterpret_cast<BoxModel*>(&model); }
  static BoundingBox Local() { return BoundingBox(Point3(-20, 0, -5), Point3(20, 20, 5)); }

  Model* TakeModel(const QString&, bool) override {
    models_.push_back(std::make_unique<BoxModel>());
    return reinterpret_cast<Model*>(models_.back().get());
  }
  // Picture cards get a model of the same box.
  Model* TakeNamedModel(const QString& name) override { return TakeModel(name, false); }
  QString GetFileName(Model&) override { return QStringLiteral("data\\accessory\\box.qvm"); }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box = Local();
    box.Transform(Of(model).root);
    return box;
  }

 private:
  std::vector<std::unique_ptr<BoxModel>> models_;
};

class AccessoryGroundTest : public testing::Test {
 protected:
  AccessoryGroundTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&groundCreator);
    registry.Register(&slabCreator);
    registry.Register(GetCreatorAccessory());
    previousTable_ = ControlTable::SetCurrent(&table);
    previousServices_ = SetPickServices(&services);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    ground = Add<Ground>(kObjectGroundSurface);
    ground->base = 5.0f;
  }
  ~AccessoryGroundTest() override {
    table.DestroyAll();
    SetPickServices(previousServices_);
    ControlTable::SetCurrent(previousTable_);
  }

  template <class T>
  T* Add(uint32_t surfaceFlags) {
    auto* plane = static_cast<T*>(table.CreateControl(T::kClassId));
    plane->SetFlags(surfaceFlags, true);
    scene->AddObject(*plane, true);
    return plane;
  }

  Accessory* Place(const Point3& at, float elevation = 0.0f, bool align = false) {
    auto* accessory = static_cast<Accessory*>(table.CreateControl(kClassAccessory));
    accessory->Setup(QStringLiteral("data\\accessory\\box.qvm"), at, Point3(), Point3(),
                     elevation, align, true);
    scene->AddObject(*accessory, true);
    return accessory;
  }

  FakeApp app;
  BoxModels models;
  CreatorRegistry registry;
  ClassCreator<Ground> groundCreator;
  ClassCreator<Slab> slabCreator;
  ControlTable table;
  ObjectPickServices services;
  Scene* scene = nullptr;
  Ground* ground = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
  PickServices* previousServices_ = nullptr;
};

TEST_F(AccessoryGroundTest, StandsOnTheSurfaceUnderItAndNotOnOtherObjects) {
  // A deck at 30 and a secondary surface at 50 over their squares; a plain
  // object at 80 that is no surface.
  Slab* deck = Add<Slab>(kObjectRaisedSurface);
  deck->base = 30.0f;
  deck->low = Point2(0, 0);
  deck->high = Point2(100, 100);
  Slab* landing = Add<Slab>(kObjectSecondarySurface);
  landing->base = 50.0f;
  landing->low = Point2(200, 0);
  landing->high = Point2(300, 100);
  Slab* table_top = Add<Slab>(0);
  table_top->base = 80.0f;
  table_top->low = Point2(400, 0);
  table_top->high = Point2(500, 100);
  struct Case {
    const char* name;
    Point3 at;
    float elevation;
    float ground;
  };
  const Case cases[] = {
      {"ground", Point3(-300, 0, -300), 0.0f, 5.0f},
      {"raised ground", Point3(-300, 0, -300), 12.0f, 5.0f},
      {"deck", Point3(50, 0, 50), 0.0f, 30.0f},
      {"secondary surface", Point3(250, 0, 50), 0.0f, 50.0f},
      {"not on a plain object", Point3(450, 0, 50), 0.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Accessory* box = Place(c.at, c.elevation);
    EXPECT_NEAR(box->GetPos().y, c.ground, 0.001f);
    EXPECT_NEAR(box->GetBounds().min.y, c.ground + c.elevation, 0.001f);
    EXPECT_NEAR(box->GroundHeightAt(c.at), c.ground, 0.001f);
  }
}

TEST_F(AccessoryGroundTest, AccessoriesDoNotStandOnThemselves) {
  // An accessory is no surface: a second one at the same place stands on
  // the ground, not on the first.
  Place(Point3(10, 0, 10), 40.0f);
  Accessory* second = Place(Point3(10, 0, 10));
  EXPECT_NEAR(second->GetPos().y, 5.0f, 0.001f);
}

TEST_F(AccessoryGroundTest, AligningTiltsTheModelUpToTheSlopeNormal) {
  struct Case {
    const char* name;
    float riseX;
    float riseZ;
    float heading;
    float tolerance;
  };
  // The two tilts are taken one by one from the slope under the model's
  // front and side: exact along one axis, close to the normal on a slope
  // that rises along both.
  const Case cases[] = {
      {"rising along x", 0.5f, 0.0f, 0.0f, 0.0001f},
      {"rising along z", 0.0f, 0.3f, 0.0f, 0.0001f},
      {"both, turned", 0.2f, -0.4f, 35.0f, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ground->riseX = c.riseX;
    ground->riseZ = c.riseZ;
    Accessory* box = Place(Point3(100, 0, 100));
    box->SetProp(Accessory::kPropAngleY, QString::number(c.heading));
    box->SetProp(Accessory::kPropAlign, QStringLiteral("1"));
    // The model's up axis, as placed, lies along the slope's normal.
    Point3 up = TransformNormal(Point3(0, 1, 0), box->GetMatrix());
    up.Normalize();
    Point3 normal(-c.riseX, 1.0f, -c.riseZ);
    normal.Normalize();
    EXPECT_NEAR(up.x, normal.x, c.tolerance);
    EXPECT_NEAR(up.y, normal.y, c.tolerance);
    EXPECT_NEAR(up.z, normal.z, c.tolerance);
    EXPECT_NEAR(box->GetAngles().y, c.heading, 0.001f);
    // Switching it off stands the model upright again.
    box->SetProp(Accessory::kPropAlign, QStringLiteral("0"));
    up = TransformNormal(Point3(0, 1, 0), box->GetMatrix());
    up.Normalize();
    EXPECT_NEAR(up.y, 1.0f, 0.0001f);
  }
}

TEST_F(AccessoryGroundTest, FollowsASurfaceThatChangesUnderIt) {
  Slab* deck = Add<Slab>(kObjectRaisedSurface);
  deck->base = 30.0f;
  Accessory* box = Place(Point3(0, 0, 0));
  ASSERT_NEAR(box->GetPos().y, 30.0f, 0.001f);
  // The marks of its filing are spent by the frame that follows.
  box->ClearTransientFlags();
  deck->base = 36.0f;
  // Nothing happens until the surface's change is marked.
  box->Update();
  EXPECT_NEAR(box->GetPos().y, 30.0f, 0.001f);
  box->SetFlags(kObjectSurfaceChanged, true);
  box->Update();
  EXPECT_NEAR(box->GetPos().y, 36.0f, 0.001f);
  // A deck being edited is no surface meanwhile, and the accessory's own
  // stored ground height waits for the end of its edit.
  box->BeginUpdate(0);
  deck->base = 40.0f;
  box->SetProp(Accessory::kPropElevation, QStringLiteral("1"));
  EXPECT_NEAR(box->GetPos().y, 36.0f, 0.001f);
  EXPECT_NEAR(box->GetBounds().min.y, 41.0f, 0.001f);
  box->EndUpdate();
  EXPECT_NEAR(box->GetPos().y, 40.0f, 0.001f);
  deck->BeginUpdate(0);
  box->SetFlags(kObjectSurfaceChanged, true);
  box->Update();
  EXPECT_NEAR(box->GetPos().y, 5.0f, 0.001f);
  deck->EndUpdate();
}

TEST_F(AccessoryGroundTest, EachAccessoryIsOneItemOfTheMaterialsList) {
  Place(Point3(0, 0, 0));
  Place(Point3(100, 0, 0));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // One line under the catch-all category, whatever the library calls
  // the model.
  const MaterialsItem* item = nullptr;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      if (entry.category == platform::LoadString(6066) &&
          entry.kindDescription == platform::LoadString(6071)) {
        EXPECT_EQ(item, nullptr);
        item = &entry;
      }
    }
  }
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->quantity, 2.0f);
  EXPECT_EQ(item->source, "data\\accessory\\box.qvm");
}

// ---- The walkthrough's batch.

// The batch's groups as the rendering layer would keep them: what was
// handed over, as models and as billboards.
class CountingGroups : public RenderBatchGroups {
 public:
  CountingGroups(int& models, int& billboards) : models_(models), billboards_(billboards) {}
  bool AddModel(Model&) override { return ++models_ > 0; }
  bool AddMesh(Mesh&, const Matrix4&) override { return false; }
  bool AddBillboard(Model&) override { return ++billboards_ > 0; }
  void Finish() override {}
  void Draw(RenderContext&) override {}
  bool IsEmpty() const override { return models_ + billboards_ == 0; }

 private:
  int& models_;
  int& billboards_;
};

class CountingBatchMaker : public RenderBatchMaker {
 public:
  CountingBatchMaker() { previous_ = SetMaker<RenderBatchMaker>(this); }
  ~CountingBatchMaker() override { SetMaker<RenderBatchMaker>(previous_); }
  std::unique_ptr<RenderBatchGroups> MakeGroups() override {
    return std::make_unique<CountingGroups>(models, billboards);
  }
  int models = 0;
  int billboards = 0;

 private:
  RenderBatchMaker* previous_ = nullptr;
};

// A picture shown from one side only, as plants may be.
class OneSidedCard : public Accessory {
 public:
  static constexpr int kClassId = kClassPlant;
  using Accessory::Accessory;
  int GetClassId() const override { return kClassId; }
  bool IsOneSidedPicture() const override { return true; }
};

TEST_F(AccessoryGroundTest, BatchTakesModelsAndPicturesButNotWater) {
  accessoryfakes::FakeEffects effects;
  CountingBatchMaker maker;
  registry.Register(GetCreatorRenderBatch());
  auto* batch = static_cast<RenderBatch*>(table.CreateControl(kClassRenderBatch));

  Accessory* bench = Place(Point3(0, 0, 0));
  // A two-sided card is drawn as the model it is; a one-sided one faces
  // the camera.
  Accessory* twoSided = Place(Point3(100, 0, 0));
  twoSided->BuildMesh(QStringLiteral("data\\pictures\\sign.png"), 0.0f, false, false, false);
  ClassCreator<OneSidedCard> cardCreator;
  registry.Register(&cardCreator);
  auto& oneSided = *static_cast<OneSidedCard*>(table.CreateControl(kClassPlant));
  oneSided.Setup(QString(), Point3(200, 0, 0), Point3(), Point3(), 0.0f, false, true);
  oneSided.BuildMesh(QStringLiteral("data\\pictures\\sign.png"), 0.0f, false, false, true);
  scene->AddObject(oneSided, true);
  // A fountain's pool is drawn on its own.
  Accessory* fountain = Place(Point3(300, 0, 0));
  fountain->CreateEffects();

  batch->OnLivewalkReady();
  EXPECT_EQ(maker.models, 2);
  EXPECT_EQ(maker.billboards, 1);
  EXPECT_TRUE(bench->HasFlags(kObjectNoWalkthroughDraw));
  EXPECT_TRUE(oneSided.HasFlags(kObjectNoWalkthroughDraw));
  EXPECT_FALSE(fountain->HasFlags(kObjectNoWalkthroughDraw));
}

// ---- Snapping onto another accessory.

// What placement snapping reads of the scene's accessories.
class SnapEnvironment : public SceneEnvironment {
 public:
  SnapEnvironment() { previous_ = SetSceneEnvironment(this); }
  ~SnapEnvironment() override { SetSceneEnvironment(previous_); }
  bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                         Matrix4& transform) override {
    return GetAccessorySnapModel(accessory, fileName, bounds, transform);
  }

 private:
  SceneEnvironment* previous_ = nullptr;
};

// Snapping switched on; no point snaps. The query stays opaque: a block of
// storage is its handle.
class EnabledSnapper : public SceneSnapper {
 public:
  EnabledSnapper() { previous_ = SetSceneSnapper(this); }
  ~EnabledSnapper() override { SetSceneSnapper(previous_); }
  bool IsSnapEnabled() const override { return enabled; }
  uint32_t GetEnabledSnapKinds() const override { return 0; }
  int GetSnapTolerance() const override { return 25; }
  SnapQuery& BeginQuery(const Point3&, float, uint32_t, int) override {
    return *reinterpret_cast<SnapQuery*>(handle_);
  }
  void TestGrid(SnapQuery&) override {}
  void TestRadius(SnapQuery&, const Point3&, float, float, float) override {}
  void Read(const SnapQuery&, Point3&, const Shape*&, uint32_t&) const override {}
  bool Result(const SnapQuery&, Point3&) const override { return false; }
  void KeepAsLast(const SnapQuery&) override {}
  void ClearLast() override {}

  bool enabled = true;

 private:
  alignas(16) unsigned char handle_[64] = {};
  SceneSnapper* previous_ = nullptr;
};

TEST_F(AccessoryGroundTest, MovedNearAnotherAccessorySnapsOntoItsPlacementPoint) {
  // One box stacks on another: its placement point is 20 above the
  // other's origin.
  ASSERT_TRUE(QDir().mkpath(app.programFolder + "data/default"));
  {
    QFile file(app.programFolder + "data/default/objectsnapinfo.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("box.qvm,box.qvm,1,0,0,0,1,0,0,0,1,0,20,0\r\n");
  }
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  scene->Placements().LoadPlacementTable();
  SetSuperFileMgr(nullptr);
  SnapEnvironment environment;
  EnabledSnapper snapper;

  struct Case {
    const char* name;
    float heading;     // of the box below
    float scale;       // of the box below, evenly
    float tilt;        // about x, of the box below
    float away;        // how far the box below stands off in x
    Point3 offset;     // of the move of the box above
    bool alone;        // the moved box is the only one selected
    bool snaps;
  };
  const Case cases[] = {
      {"onto a plain box", 0.0f, 1.0f, 0.0f, 0.0f, Point3(10, 0, 5), true, true},
      {"onto a turned box", 90.0f, 1.0f, 0.0f, 0.0f, Point3(10, 0, 5), true, true},
      {"onto a tilted box", 0.0f, 1.0f, 20.0f, 0.0f, Point3(10, 0, 5), true, true},
      {"onto a box twice the size", 30.0f, 2.0f, 0.0f, 0.0f, Point3(10, 0, 5), true, true},
      {"too far", 0.0f, 1.0f, 0.0f, 0.0f, Point3(60, 0, 0), true, false},
      // Its own placement point is always near: it is no target.
      {"not onto itself", 0.0f, 1.0f, 0.0f, 300.0f, Point3(5, 0, 0), true, false},
      {"with another selected", 0.0f, 1.0f, 0.0f, 0.0f, Point3(10, 0, 5), false, false},
  };
  // Each case stands apart from the others.
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 1000.0f;
    Accessory* below = Place(Point3(x + c.away, 0, 0));
    below->SetProp(Accessory::kPropAngleY, QString::number(c.heading));
    below->SetProp(Accessory::kPropAngleX, QString::number(c.tilt));
    below->SetProp(Accessory::kPropWidth, QString::number(40.0f * c.scale));
    Accessory* above = Place(Point3(x - 20, 0, -10), 15.0f);
    above->Select(true);
    below->Select(!c.alone);
    std::unique_ptr<TranslateObj> record(above->CreateTranslator());
    record->SetOffset(c.offset);
    record->Apply();
    if (c.snaps) {
      // The model lands where the point says: its root is the point's
      // matrix placed by the box below, and it takes that box's turn and
      // scale.
      const Matrix4 target = Matrix4::Translation(0, 20, 0) * below->GetMatrix();
      EXPECT_TRUE(above->GetMatrix().NearlyEquals(target, 0.01f));
      const Point3 at = above->GetMatrix().GetTranslation();
      const Point3 expected = target.GetTranslation();
      EXPECT_NEAR(at.x, expected.x, 0.01f);
      EXPECT_NEAR(at.y, expected.y, 0.01f);
      EXPECT_NEAR(at.z, expected.z, 0.01f);
      EXPECT_NEAR(above->GetSize().x, 40.0f * c.scale, 0.01f);
      EXPECT_NEAR(above->GetAngles().y, c.heading, 0.01f);
      EXPECT_NEAR(above->GetAngles().x, c.tilt, 0.01f);
    } else {
      EXPECT_NEAR(above->GetPos().x, x - 20.0f + c.offset.x, 0.001f);
      EXPECT_NEAR(above->GetElevation(), 15.0f, 0.001f);
      EXPECT_NEAR(above->GetSize().x, 40.0f, 0.001f);
    }
    // Undo puts it back as it was.
    record->Revert();
    EXPECT_NEAR(above->GetPos().x, x - 20.0f, 0.001f);
    EXPECT_NEAR(above->GetElevation(), 15.0f, 0.001f);
    EXPECT_NEAR(above->GetSize().x, 40.0f, 0.001f);
    EXPECT_NEAR(above->GetAngles().y, 0.0f, 0.001f);
    above->Select(false);
    below->Select(false);
  }
}

}  // namespace
