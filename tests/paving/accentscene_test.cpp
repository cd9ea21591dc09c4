// Accents in a scene: the surface they rest on, draping on the terrain in
// the frame's late step, leaving the terrain's list when they change and
// coming back after being taken out of the scene, their line of the
// materials list and the render priority of new accents.

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/helpstatus.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "objects/paving/accent.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraintexture.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "util/materialslist.h"

namespace {

// A flat slab at `top` over a plan rectangle, hit by vertical picks.
class Slab : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  Slab(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(low.x, top - 4.0f, low.y), Point3(high.x, top, high.y));
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    const Point3& o = context.origin;
    if (o.x < low.x || o.x > high.x || o.z < low.y || o.z > high.y) return;
    const float t = (top - o.y) / context.direction.y;
    if (t < 0.0f) return;
    context.ReportHit(this, Point3(o.x, top, o.z), Point3(0, 1, 0), t, -1, 0);
  }

  float top = 0.0f;
  Point2 low;
  Point2 high;
};

// The help bar's status line: the text shown and its owner, as the bar
// keeps them (a clear by another owner leaves the text standing).
class StatusLine : public HelpStatusLine {
 public:
  void SetStatusText(const QString& value, int ownerId) override {
    text = value;
    owner = ownerId;
  }
  void ClearStatusText(int ownerId) override {
    if (ownerId != 0 && ownerId == owner) {
      text.clear();
      owner = 0;
    }
  }
  QString text;
  int owner = 0;
};

// The pick reads the objects' own flags.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

std::vector<Point3> Square(float x0, float z0, float side) {
  return {Point3(x0, 0, z0), Point3(x0 + side, 0, z0), Point3(x0 + side, 0, z0 + side),
          Point3(x0, 0, z0 + side)};
}

class AccentSceneTest : public testing::Test {
 protected:
  AccentSceneTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorSizedTerrain());
    registry.Register(GetCreatorRenderTerrain2());
    registry.Register(&slabCreator);
    registry.Register(GetCreatorAccentObject());
    registry.Register(GetCreatorAccentShape());
    registry.Register(GetCreatorAccentStrip());
    Terrain::SetDefaultSizing(TerrainSizing{480.0f, 480.0f, 6.0f, 256, false});
    previousTable_ = ControlTable::SetCurrent(&table);
    previousServices_ = SetPickServices(&services);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    scene->FlushPendingObjects();
  }
  ~AccentSceneTest() override {
    AccentShape::ClassPropList().SetValue(AccentObject::kPropMaxElev,
                                          PropFloatText(AccentObject::kDefaultMaxElev));
    table.DestroyAll();
    SetPickServices(previousServices_);
    ControlTable::SetCurrent(previousTable_);
    Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
  }

  Terrain* TheTerrain() { return static_cast<Terrain*>(scene->GetTerrain()); }

  Slab* AddSlab(float top, uint32_t flags, const Point2& low, const Point2& high) {
    auto* slab = static_cast<Slab*>(table.CreateControl(kClassBoxObj));
    slab->top = top;
    slab->low = low;
    slab->high = high;
    slab->SetFlags(flags, true);
    scene->AddObject(*slab, true);
    return slab;
  }

  AccentShape* AddShape(const std::vector<Point3>& outline, float maxElev = 600.0f) {
    AccentShape::ClassPropList().SetValue(AccentObject::kPropMaxElev, PropFloatText(maxElev));
    auto* shape = static_cast<AccentShape*>(table.CreateControl(kClassAccentShape));
    shape->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    scene->AddObject(*shape, true);
    return shape;
  }

  // A frame's updates and its late step for every object.
  void LateStep() {
    scene->GetObjectList().UpdateAll();
    scene->GetObjectList().ClearTransientFlags();
  }

  bool TerrainLists(const AccentObject* accent) {
    for (const ControlRef& ref : TheTerrain()->AccentObjects().Entries())
      if (ref.GetObject() == accent) return true;
    return false;
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Slab> slabCreator;
  ControlTable table;
  ObjectPickServices services;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
  PickServices* previousServices_ = nullptr;
};

TEST_F(AccentSceneTest, RestsOnTheHighestSupportItMayReachElseOnTheGround) {
  ASSERT_NE(TheTerrain(), nullptr);
  // A raised slab at 30 under half of the accent's outline, a secondary
  // surface at 12 under the other half, and a plain object at 50 that is
  // no surface.
  AddSlab(30.0f, kObjectRaisedSurface, Point2(0, 0), Point2(150, 300));
  AddSlab(12.0f, kObjectSecondarySurface, Point2(150, 0), Point2(300, 300));
  AddSlab(50.0f, 0, Point2(0, 0), Point2(300, 300));
  struct Case {
    float maxElev;
    float elevation;
  };
  // Allowed up to 40 the accent takes the higher support; up to 20 only the
  // secondary surface; below both the ground.
  for (const Case& c : {Case{600.0f, 30.0f}, Case{40.0f, 30.0f}, Case{20.0f, 12.0f},
                        Case{10.0f, 0.0f}}) {
    AccentShape* shape = AddShape(Square(100, 100, 100), c.maxElev);
    EXPECT_FLOAT_EQ(shape->GetElevation(), c.elevation) << "max " << c.maxElev;
    for (const Polyline& loop : shape->GetLoops())
      for (const Point3& p : loop.points) EXPECT_FLOAT_EQ(p.y, c.elevation);
  }
}

TEST_F(AccentSceneTest, UncarriedAccentDrapesOnTheTerrainInTheLateStep) {
  AccentShape* shape = AddShape(Square(60, 60, 120));
  EXPECT_FALSE(shape->IsDraped());
  LateStep();
  ASSERT_TRUE(shape->IsDraped());
  EXPECT_TRUE(TerrainLists(shape));
  ASSERT_EQ(shape->GetSupports().size(), 1u);
  EXPECT_EQ(shape->GetSupports()[0].GetObject(), TheTerrain());
  // The pieces lie within single grid cells (6 inches at the finest step).
  float area = 0.0f;
  for (const AccentSurface& s : shape->GetSurfaces())
    for (const VertexPolygon& p : s.polygons)
      for (size_t i = 1; i + 1 < p.size(); ++i)
        area += 0.5f * std::fabs((p[i].x - p[0].x) * (p[i + 1].z - p[0].z) -
                                 (p[i + 1].x - p[0].x) * (p[i].z - p[0].z));
  EXPECT_NEAR(area, 120.0f * 120.0f, 2.0f);

  // A change is announced: the terrain drops it until the next late step.
  shape->SetProp(AccentObject::kPropMaxElev, QStringLiteral("500"));
  EXPECT_FALSE(shape->IsDraped());
  EXPECT_FALSE(TerrainLists(shape));
  LateStep();
  EXPECT_TRUE(shape->IsDraped());
  EXPECT_TRUE(TerrainLists(shape));
}

TEST_F(AccentSceneTest, CarriedAccentStaysOffTheTerrainAndOutOfTheMaterialsList) {
  AccentShape* carried = AddShape(Square(0, 0, 60));
  AccentShape* draped = AddShape(Square(200, 200, 60));
  Slab* support = AddSlab(0.0f, kObjectRaisedSurface, Point2(-100, -100), Point2(-50, -50));
  LateStep();
  // A rebuild hands the accent to whatever takes it in the next late step:
  // here the slab takes it, as a support's gathering does before the
  // accent's own late step.
  carried->BuildMesh();
  carried->AddSupport(support);
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_FALSE(carried->IsDraped());
  EXPECT_FALSE(TerrainLists(carried));
  EXPECT_TRUE(draped->IsDraped());

  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  int lines = 0;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      if (item.kindDescription != QLatin1String("Accent")) continue;
      ++lines;
      EXPECT_EQ(item.category, QLatin1String("Landscaping - Other"));
      EXPECT_EQ(item.source, QLatin1String(AccentShape::kDefaultShapeTexture));
      EXPECT_NEAR(item.quantity, 3600.0f, 1.0f);
    }
  }
  EXPECT_EQ(lines, 1);
}

TEST_F(AccentSceneTest, AnAccentPutBackIntoTheSceneShowsAgain) {
  // Deleting takes the accent out of the index and drops its surface;
  // undoing the deletion files it again, and it must be drawn again.
  AccentShape* shape = AddShape(Square(60, 60, 120));
  LateStep();
  ASSERT_TRUE(shape->IsDraped());
  shape->RemoveFromIndex();
  EXPECT_TRUE(shape->GetSurfaces().empty());
  EXPECT_FALSE(TerrainLists(shape));
  shape->AddToIndex();
  LateStep();
  EXPECT_TRUE(shape->IsDraped());
  EXPECT_TRUE(TerrainLists(shape));
  EXPECT_FALSE(shape->GetSurfaces().empty());
}

TEST_F(AccentSceneTest, NewAccentsDrawOverTheOlderOnes) {
  AccentShape* first = AddShape(Square(0, 0, 60));
  AccentShape* second = AddShape(Square(30, 30, 60));
  EXPECT_EQ(first->GetRenderPriority() & 0xFF000000u, AccentObject::kRenderPriorityGroup);
  EXPECT_EQ(second->GetRenderPriority(), first->GetRenderPriority() + 1);
  LateStep();
  const std::vector<Object*> order = TheTerrain()->AccentObjects().CollectForDrawing();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], first);
  EXPECT_EQ(order[1], second);
}

TEST_F(AccentSceneTest, EditingAnOutlineThatCrossesItselfShowsAnErrorOnTheHelpBar) {
  StatusLine line;
  HelpStatusLine* previous = SetHelpStatusLine(&line);
  const QString error = QStringLiteral("Error: Shape cannot cross itself");
  // A bow tie crosses itself; a square does not.
  const std::vector<Point3> bowTie{Point3(0, 0, 0), Point3(100, 0, 100), Point3(100, 0, 0),
                                   Point3(0, 0, 100)};
  AccentShape* crossed = AddShape(bowTie);
  AccentShape* plain = AddShape(Square(200, 200, 60));
  ASSERT_TRUE(crossed->CrossesItself());

  // Not while the outline is only drawn, nor while it is edited outside
  // point editing.
  LateStep();
  EXPECT_TRUE(line.text.isEmpty());
  crossed->BeginUpdate(0);
  crossed->BuildMesh();
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_TRUE(line.text.isEmpty());

  // While its points are edited it shows, whatever the other accents do.
  scene->Flags().SetSubObjectMode(true);
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_EQ(line.text, error);
  EXPECT_EQ(line.owner, kClassAccentObject);
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_EQ(line.text, error);
  EXPECT_FALSE(plain->ShowsCrossingError());

  // The edit ends: the message goes.
  crossed->EndUpdate();
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_TRUE(line.text.isEmpty());

  // Edited into a square, it goes too; an accent taken out of the design
  // takes its message with it.
  crossed->BeginUpdate(0);
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_EQ(line.text, error);
  crossed->GetShape()->SetFromPoints(Matrix4(), Square(0, 0, 100), std::vector<int32_t>(4, kPointLine),
                                     true);
  crossed->BuildMesh();
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_TRUE(line.text.isEmpty());
  crossed->GetShape()->SetFromPoints(Matrix4(), bowTie, std::vector<int32_t>(4, kPointLine), true);
  crossed->BuildMesh();
  scene->GetObjectList().ClearTransientFlags();
  EXPECT_EQ(line.text, error);
  crossed->RemoveFromIndex();
  EXPECT_TRUE(line.text.isEmpty());
  crossed->AddToIndex();
  crossed->EndUpdate();
  scene->Flags().SetSubObjectMode(false);
  SetHelpStatusLine(previous);
}

}  // namespace
