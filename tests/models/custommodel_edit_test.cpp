// Sub-object editing of custom models on a small fixture: a floor, a wall
// standing on its right edge and a roof on top of the wall (two triangles
// each; floor and wall of texture "a", the roof of "b"), and one loose
// triangle of "a". What each mode lists and picks, the selection helpers,
// that every edit comes back exactly when it is undone as its command
// undoes it, and what the overlay of each mode draws.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/models/custommodel.h"
#include "objects/models/custommodelcmds.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/custommodel_maker.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

constexpr int32_t kTri = CustomModel::kTriangleFlag;

// A plan view over the fixture: the camera looks straight down, 50 inches
// across 200 pixels (4 pixels per inch).
class PlanView : public MainViewSource {
 public:
  PlanView() {
    MakeLookAtMatrix(projection_.view, Point3(0, 1000, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    MakeOrthoMatrix(projection_.projection, 25, 1, 1, 2000);
    projection_.viewport = ScreenRect(0, 0, 200, 200);
    projection_.viewProjection = projection_.view * projection_.projection;
    previous_ = SetMainView(this);
  }
  ~PlanView() override { SetMainView(previous_); }
  PlanView(const PlanView&) = delete;
  PlanView& operator=(const PlanView&) = delete;
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
  MainViewSource* previous_ = nullptr;
};

CustomModelTri Tri(int a, int b, int c, const char* texture) {
  CustomModelTri tri;
  tri.v = {a, b, c};
  tri.texture = QString::fromLatin1(texture);
  for (int k = 0; k < 3; ++k) {
    tri.normal[k] = Point3(0.0f, 1.0f, 0.0f);
    // The undo records keep six decimals: these survive them exactly.
    tri.uv[k] = Point2(0.25f * static_cast<float>(a + k), 0.5f * static_cast<float>(b - k));
  }
  return tri;
}

bool SameTri(const CustomModelTri& a, const CustomModelTri& b) {
  return a.v == b.v && a.uv[0] == b.uv[0] && a.uv[1] == b.uv[1] && a.uv[2] == b.uv[2] &&
         a.normal == b.normal && a.twoSided == b.twoSided && a.enableBump == b.enableBump &&
         a.roughcut == b.roughcut && a.texture == b.texture && a.shader == b.shader &&
         a.setMapping == b.setMapping && a.uvParms == b.uvParms;
}

class CustomModelEditTest : public ::testing::Test {
 protected:
  CustomModelEditTest() : table_(registry_) {
    registry_.Register(GetCreatorCustomModel());
    previousTable_ = ControlTable::SetCurrent(&table_);
    model = static_cast<CustomModel*>(table_.CreateControl(kClassCustomModel));
    model->Vertices() = {
        {0, 0, 0},     {10, 0, 0},    {10, 0, 10},   {0, 0, 10},     // floor
        {10, 10, 0},   {10, 10, 10},                                 // top of the wall
        {20, 10, 0},   {20, 10, 10},                                 // roof
        {-20, 0, -20}, {-20, 0, -10}, {-10, 0, -20},                 // loose triangle
    };
    model->Triangles() = {
        Tri(0, 3, 1, "a"), Tri(1, 3, 2, "a"),  // floor, facing up
        Tri(1, 4, 5, "a"), Tri(1, 5, 2, "a"),  // wall, facing +x
        Tri(4, 5, 6, "b"), Tri(6, 5, 7, "b"),  // roof, facing up
        Tri(8, 9, 10, "a"),                    // loose, facing up
    };
    model->Triangles()[6].shader = 3;
    model->Rebuild();
  }
  ~CustomModelEditTest() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  void SetMode(int mode) {
    model->SetEditMode(mode);
    scene.subObjectMode = mode != CustomModel::kEditNone;
  }

  // Every hit of a downward pick through plan point (x, z), as the
  // sub-object select tool collects them.
  std::vector<int32_t> PickAt(float x, float z, uint32_t flags = 0) {
    std::vector<int32_t> hits;
    PickContext context;
    context.Init(Point3(x, 1000, z), Point3(x, -1000, z), flags | PickContext::kEverything, nullptr,
                 [&hits](PickContext& c) {
                   hits.push_back(c.hitSubObject);
                   c.bestDistance = kFarValue;
                   c.hasHit = false;
                 },
                 nullptr, 1);
    model->PickPoints(context);
    return hits;
  }

  std::vector<int> Selected() const { return model->SelectedTriangles(); }

  void ExpectUnchanged(const std::vector<Point3>& vertices,
                       const std::vector<CustomModelTri>& triangles) {
    EXPECT_EQ(model->Vertices(), vertices);
    ASSERT_EQ(model->Triangles().size(), triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
      EXPECT_TRUE(SameTri(model->Triangles()[i], triangles[i])) << "triangle " << i;
    }
  }

  FakeApp app_;
  StubObjectScene scene;
  PlanView view;
  CreatorRegistry registry_;
  ControlTable table_;
  ControlTable* previousTable_ = nullptr;
  CustomModel* model = nullptr;
};

TEST_F(CustomModelEditTest, ModeDecidesWhatIsListedAndHowMuchMayBeDeleted) {
  std::vector<int32_t> ids;
  SetMode(CustomModel::kEditPoints);
  model->ListSubObjects(ids);
  EXPECT_EQ(ids.size(), 11u);
  EXPECT_EQ(ids.front(), 0);
  EXPECT_TRUE(model->CanTransformSubObjects());
  // Eight of eleven vertices leave three: allowed; nine are too many.
  std::vector<std::pair<Object*, int32_t>> items(8, {model, 0});
  EXPECT_TRUE(model->CanDeleteSubObjects(items));
  items.resize(9, {model, 0});
  EXPECT_FALSE(model->CanDeleteSubObjects(items));

  SetMode(CustomModel::kEditPolygons);
  model->ListSubObjects(ids);
  ASSERT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids[2], 2 | kTri);
  EXPECT_EQ(model->GetSubObjectCount(), 7);
  EXPECT_FALSE(model->CanTransformSubObjects());
  items.assign(6, {model, kTri});
  EXPECT_TRUE(model->CanDeleteSubObjects(items));
  items.resize(7, {model, kTri});
  EXPECT_FALSE(model->CanDeleteSubObjects(items));

  // Selecting keeps one entry per sub-object, in the order selected.
  model->SelectSubObject(5 | kTri, true);
  model->SelectSubObject(1 | kTri, true);
  model->SelectSubObject(5 | kTri, true);
  model->SelectSubObject(3, true);
  EXPECT_EQ(Selected(), (std::vector<int>{5, 1}));
  EXPECT_TRUE(model->IsSubObjectSelected(1 | kTri));
  EXPECT_FALSE(model->IsSubObjectSelected(1));
  EXPECT_TRUE(model->IsSubObjectSelected(3));
  model->ClearSubSelection();
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(model->SelectedVertices(), (std::vector<int>{3}));
}

TEST_F(CustomModelEditTest, PicksFollowTheMode) {
  struct Case {
    const char* name;
    int mode;
    float x;
    float z;
    uint32_t flags;
    std::vector<int32_t> hits;
  };
  const std::vector<Case> cases = {
      // 2 inches (8 pixels) from vertex 3; 6 inches (24 pixels) is too far.
      {"vertex within reach", CustomModel::kEditPoints, 2, 10, 0, {3}},
      {"vertex out of reach", CustomModel::kEditPoints, -6, 15, 0, {}},
      // The floor is one polygon of two triangles.
      {"floor polygon", CustomModel::kEditPolygons, 2, 2, 0, {0 | kTri, 1 | kTri}},
      {"first hit only", CustomModel::kEditPolygons, 2, 2, PickContext::kFirstHit, {0 | kTri}},
      {"roof polygon", CustomModel::kEditPolygons, 15, 5, 0, {4 | kTri, 5 | kTri}},
      {"nothing below", CustomModel::kEditPolygons, -5, 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMode(c.mode);
    std::vector<int32_t> hits = PickAt(c.x, c.z, c.flags);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, c.hits);
  }
}

TEST_F(CustomModelEditTest, ATriangleIsFramedWithItsWholePolygon) {
  SetMode(CustomModel::kEditPolygons);
  ScreenRect first;
  ScreenRect second;
  ScreenRect roof;
  ASSERT_TRUE(model->GetSubObjectScreenRect(0 | kTri, first, nullptr));
  ASSERT_TRUE(model->GetSubObjectScreenRect(1 | kTri, second, nullptr));
  ASSERT_TRUE(model->GetSubObjectScreenRect(4 | kTri, roof, nullptr));
  // The floor's two triangles share the floor's rectangle: 10 inches
  // square at 4 pixels per inch.
  EXPECT_EQ(first, second);
  EXPECT_NEAR(first.Width(), 41, 1);
  EXPECT_NEAR(first.Height(), 41, 1);
  EXPECT_NE(first, roof);
  // A vertex is framed alone.
  ScreenRect point;
  ASSERT_TRUE(model->GetSubObjectScreenRect(3, point, nullptr));
  EXPECT_LE(point.Width(), 2);
}

TEST_F(CustomModelEditTest, OneSidedTrianglesArePickedOnlyFromTheirFront) {
  SetMode(CustomModel::kEditPolygons);
  // The loose triangle turned to face down.
  std::vector<int> loose = {6};
  model->FlipTriangles(loose);
  EXPECT_TRUE(PickAt(-18, -18).empty());
  model->Triangles()[6].twoSided = true;
  EXPECT_EQ(PickAt(-18, -18), (std::vector<int32_t>{6 | kTri}));
}

TEST_F(CustomModelEditTest, EdgePickNamesTheSideInCornerOrder) {
  SetMode(CustomModel::kEditPoints);
  PickContext context;
  context.Init(Point3(0.5f, 1000, 5), Point3(0.5f, -1000, 5), PickContext::kEverything, nullptr,
               nullptr, nullptr, 1);
  model->PickShape(context);
  ASSERT_TRUE(context.hasHit);
  // Triangle 0 runs 0 -> 3 along the floor's left side.
  EXPECT_EQ(context.hitSubObject, 0 * 65536 + 3);

  // Only point mode offers edges.
  SetMode(CustomModel::kEditPolygons);
  context.Init(Point3(0.5f, 1000, 5), Point3(0.5f, -1000, 5), PickContext::kEverything, nullptr,
               nullptr, nullptr, 1);
  model->PickShape(context);
  EXPECT_FALSE(context.hasHit);
}

TEST_F(CustomModelEditTest, PolygonsJoinNeighboursInOnePlaneWithTexturesEqualButForCase) {
  using Polygons = std::vector<std::vector<int>>;
  struct Case {
    const char* name;
    std::function<void(std::vector<CustomModelTri>&)> change;
    Polygons polygons;  // each polygon's triangles in ascending order
  };
  const Case cases[] = {
      {"the fixture", [](std::vector<CustomModelTri>&) {}, {{0, 1}, {2, 3}, {4, 5}, {6}}},
      {"a name in other case",
       [](std::vector<CustomModelTri>& t) { t[1].texture = QStringLiteral("A"); },
       {{0, 1}, {2, 3}, {4, 5}, {6}}},
      {"another texture",
       [](std::vector<CustomModelTri>& t) { t[1].texture = QStringLiteral("b"); },
       {{0}, {1}, {2, 3}, {4, 5}, {6}}},
      // Beside the floor on its edge 0-3, its name met again after the
      // roof's.
      {"a name met again after another",
       [](std::vector<CustomModelTri>& t) { t[6] = Tri(0, 9, 3, "A"); },
       {{0, 1, 6}, {2, 3}, {4, 5}}},
  };
  const std::vector<CustomModelTri> original = model->Triangles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->Triangles() = original;
    c.change(model->Triangles());
    model->Rebuild();
    Polygons polygons = model->Polygons();
    for (std::vector<int>& polygon : polygons) std::sort(polygon.begin(), polygon.end());
    EXPECT_EQ(polygons, c.polygons);
    for (size_t p = 0; p < polygons.size(); ++p) {
      for (int t : polygons[p]) EXPECT_EQ(model->Triangles()[t].polygon, static_cast<int>(p));
    }
  }
}

TEST_F(CustomModelEditTest, SelectConnectedStopsAtATextureChangeAndSameMaterialReachesFar) {
  SetMode(CustomModel::kEditPolygons);
  model->SelectSubObject(0 | kTri, true);
  model->SelectConnected();
  std::vector<int> connected = Selected();
  std::sort(connected.begin(), connected.end());
  // Floor and wall share vertices and texture; the roof has another
  // texture, the loose triangle shares no vertex.
  EXPECT_EQ(connected, (std::vector<int>{0, 1, 2, 3}));

  // The loose triangle has texture "a" but another shader.
  model->ClearSubSelection();
  model->SelectSubObject(0 | kTri, true);
  model->SelectSameMaterial();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
  model->Triangles()[6].shader = 0;
  model->Triangles()[6].texture = QStringLiteral("A");
  model->SelectSameMaterial();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 6}));
}

TEST_F(CustomModelEditTest, EditsUndoneAsTheirCommandsUndoThemRestoreTheModelExactly) {
  struct Case {
    const char* name;
    int mode;
    // Makes the edit and answers how its command undoes it.
    std::function<std::function<void()>(CustomModel&)> edit;
    // What the edit must have changed.
    std::function<void(const CustomModel&)> check;
  };
  const auto deletion = [](std::vector<int32_t> ids) {
    // The command hands the ids in descending order and, on undo, the
    // records in ascending id order.
    return [ids](CustomModel& m) -> std::function<void()> {
      auto records = std::make_shared<std::vector<std::vector<uint8_t>>>();
      m.DeleteSubObjects(ids, records.get());
      return [&m, records] {
        std::vector<std::vector<uint8_t>> reversed(records->rbegin(), records->rend());
        m.RestoreCurves(reversed);
      };
    };
  };
  const std::vector<Case> cases = {
      {"move a vertex", CustomModel::kEditPoints,
       [](CustomModel& m) -> std::function<void()> {
         std::shared_ptr<SubObjectInfo> start = m.GetSubObjectInfo(5);
         std::unique_ptr<SubObjectInfo> result = m.GetSubObjectInfo(5);
         m.TransformSubObject(*start, Matrix4::Translation(3, 0, -2), *result, false);
         return [&m, start] { m.SetSubObjectInfo(*start); };
       },
       [](const CustomModel& m) { EXPECT_EQ(m.Vertices()[5], Point3(13, 10, 8)); }},
      {"delete a shared vertex", CustomModel::kEditPoints, deletion({5}),
       [](const CustomModel& m) {
         // Wall and roof triangles that used it went with it.
         EXPECT_EQ(m.Vertices().size(), 10u);
         EXPECT_EQ(m.Triangles().size(), 3u);
       }},
      {"delete three vertices", CustomModel::kEditPoints, deletion({9, 5, 0}),
       [](const CustomModel& m) { EXPECT_EQ(m.Vertices().size(), 8u); }},
      {"delete a triangle", CustomModel::kEditPolygons, deletion({6 | kTri}),
       [](const CustomModel& m) {
         // Its vertices were used by no other triangle.
         EXPECT_EQ(m.Vertices().size(), 8u);
         EXPECT_EQ(m.Triangles().size(), 6u);
       }},
      {"delete triangles", CustomModel::kEditPolygons, deletion({5 | kTri, 4 | kTri, 1 | kTri}),
       [](const CustomModel& m) {
         EXPECT_EQ(m.Vertices().size(), 9u);
         EXPECT_EQ(m.Triangles().size(), 4u);
       }},
      {"insert on a shared edge", CustomModel::kEditPoints,
       [](CustomModel& m) -> std::function<void()> {
         auto record = std::make_shared<std::vector<uint8_t>>();
         // The floor's diagonal from vertex 3 to vertex 1, a quarter along.
         const int32_t added = m.InsertSubObject(Point3(2.5f, 0, 7.5f), 3 * 65536 + 1, record.get());
         EXPECT_EQ(added, 11);
         return [&m, record] { m.RestoreSubObject(*record); };
       },
       [](const CustomModel& m) {
         EXPECT_TRUE(m.Vertices()[11].IsNear(Point3(2.5f, 0, 7.5f), 0.0001f));
         EXPECT_EQ(m.SelectedVertices(), (std::vector<int>{11}));
         // Both triangles of the diagonal split: four share the new vertex.
         int sharing = 0;
         for (const CustomModelTri& tri : m.Triangles()) {
           sharing += std::count(tri.v.begin(), tri.v.end(), 11);
         }
         EXPECT_EQ(m.Triangles().size(), 9u);
         EXPECT_EQ(sharing, 4);
       }},
      {"flip every triangle", CustomModel::kEditNone,
       [](CustomModel& m) -> std::function<void()> {
         auto command = std::make_shared<CustomModelFlipCmd>(std::vector<Object*>{&m});
         command->Do();
         return [command] { command->Undo(); };
       },
       [](const CustomModel& m) {
         EXPECT_EQ(m.Triangles()[0].v, (std::array<int32_t, 3>{1, 3, 0}));
         EXPECT_EQ(m.Triangles()[4].normal[1], Point3(0, -1, 0));
       }},
      {"smooth the whole model", CustomModel::kEditNone,
       [](CustomModel& m) -> std::function<void()> {
         // A normal that is not of unit length must come back as it was.
         m.Triangles()[2].normal[1] = Point3(3, 0, 0);
         auto command =
             std::make_shared<CustomModelSmoothCmd>(std::vector<Object*>{&m}, 3.1415927f);
         command->Do();
         return [command, &m] {
           command->Undo();
           EXPECT_EQ(m.Triangles()[2].normal[1], Point3(3, 0, 0));
           // Back to the fixture's normal for the comparison.
           m.Triangles()[2].normal[1] = Point3(0, 1, 0);
         };
       },
       [](const CustomModel& m) {
         // Where floor and wall meet, their normals blend.
         const Point3 n = m.Triangles()[0].normal[2];
         EXPECT_NEAR(n.x, 0.7071f, 0.001f);
         EXPECT_NEAR(n.y, 0.7071f, 0.001f);
       }},
  };
  // Texture coordinates that a record of six decimals could not bring back
  // exactly.
  int corner = 0;
  for (CustomModelTri& tri : model->Triangles()) {
    for (Point2& uv : tri.uv) {
      ++corner;
      uv = Point2(static_cast<float>(corner) / 3.0f, static_cast<float>(corner) / 7.0f);
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point3> vertices = model->Vertices();
    const std::vector<CustomModelTri> triangles = model->Triangles();
    SetMode(c.mode);
    std::function<void()> undo = c.edit(*model);
    model->Rebuild();
    c.check(*model);
    undo();
    model->Rebuild();
    ExpectUnchanged(vertices, triangles);
    EXPECT_TRUE(model->SelectedVertices().empty());
    model->ClearSubSelection();
  }
}

TEST_F(CustomModelEditTest, VerticalVertexMovesKeepThePlanPositionAndStopAtTheLimits) {
  SetMode(CustomModel::kEditPoints);
  std::unique_ptr<SubObjectInfo> start = model->GetSubObjectInfo(4);
  std::unique_ptr<SubObjectInfo> result = model->GetSubObjectInfo(4);
  model->TransformSubObject(*start, Matrix4::Translation(0, 5, 0), *result, false);
  EXPECT_EQ(model->Vertices()[4], Point3(10, 15, 0));
  model->TransformSubObject(*start, Matrix4::Translation(0, 5000, 0), *result, false);
  EXPECT_EQ(model->Vertices()[4], Point3(10, 1800, 0));
  // A triangle is no vertex: nothing moves, its position reads as zero.
  Point3 position(1, 1, 1);
  model->GetSubObjectPosition(position, 4 | kTri);
  EXPECT_EQ(position, Point3());
  std::unique_ptr<SubObjectInfo> triangle = model->GetSubObjectInfo(4 | kTri);
  EXPECT_FALSE(model->SetSubObjectInfo(*triangle));
}

TEST_F(CustomModelEditTest, DamagedUndoRecordsChangeNothingOutsideTheLists) {
  SetMode(CustomModel::kEditPolygons);
  std::vector<std::vector<uint8_t>> records;
  model->DeleteSubObjects({6 | kTri}, &records);
  ASSERT_EQ(records.size(), 1u);
  // The record's triangle index now lies far beyond the list.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(records[0].data()),
                                    static_cast<qsizetype>(records[0].size() / 2));
  text.replace(QStringLiteral("Index=6"), QStringLiteral("Index=600000"));
  std::vector<uint8_t> damaged(reinterpret_cast<const uint8_t*>(text.utf16()),
                               reinterpret_cast<const uint8_t*>(text.utf16()) + text.size() * 2);
  const size_t before = model->Triangles().size();
  model->RestoreCurves({damaged});
  EXPECT_EQ(model->Triangles().size(), before);

  // An insertion record whose count is beyond all reason.
  std::vector<uint8_t> insertion;
  model->InsertSubObject(Point3(5, 0, 0), 0 * 65536 + 1, &insertion);
  QString insertText = QString::fromUtf16(reinterpret_cast<const char16_t*>(insertion.data()),
                                          static_cast<qsizetype>(insertion.size() / 2));
  insertText.replace(QStringLiteral("NumTris=1"), QStringLiteral("NumTris=2000000000"));
  std::vector<uint8_t> huge(reinterpret_cast<const uint8_t*>(insertText.utf16()),
                            reinterpret_cast<const uint8_t*>(insertText.utf16()) +
                                insertText.size() * 2);
  model->RestoreSubObject(huge);
  for (const CustomModelTri& tri : model->Triangles()) {
    for (int32_t v : tri.v) EXPECT_LT(v, static_cast<int32_t>(model->Vertices().size()));
  }
}

// ---- The overlay.

// One drawing call of the overlay, from either the object renderer or the
// draw target, in the order made.
struct OverlayCall {
  enum Kind { kFace, kRect, kMarker } kind;
  std::vector<Point3> corners;  // a face's corners; a marker's position
  int renderKind = 0;
  ScreenRect rect;
  UiMarker marker = UiMarker::kCtrlPoint;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
};

// Records the overlay's faces, rectangles and markers; draws nothing else.
// Installed as both the object renderer and the draw target for its life.
class OverlayRecorder final : public ObjectRenderer, public DrawTarget {
 public:
  OverlayRecorder()
      : previousRenderer_(SetObjectRenderer(this)),
        previousResolver_(SetDrawTargetResolver(&Resolve)) {
    current_ = this;
  }
  ~OverlayRecorder() override {
    SetDrawTargetResolver(previousResolver_);
    SetObjectRenderer(previousRenderer_);
    current_ = nullptr;
  }
  OverlayRecorder(const OverlayRecorder&) = delete;
  OverlayRecorder& operator=(const OverlayRecorder&) = delete;

  // The context is only handed through.
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(&storage_); }

  // ObjectRenderer.
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return true; }
  int GetViewKind(RenderContext&) const override { return kObjectViewPlan; }
  int GetViewKind(IdBuffer&) const override { return kObjectViewPlan; }
  float GetCameraHeight(RenderContext&) const override { return 1000.0f; }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect& rect, bool) override {
    OverlayCall call{OverlayCall::kRect};
    call.rect = rect;
    calls.push_back(call);
  }
  void DrawSelectedFace(RenderContext&, const Point3 (&corners)[3], int kind) override {
    OverlayCall call{OverlayCall::kFace};
    call.corners.assign(corners, corners + 3);
    call.renderKind = kind;
    calls.push_back(call);
  }
  void DrawModel(RenderContext&, Model&) override {}
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

  // DrawTarget.
  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  Point2 Project(const Point3& world) const override { return Point2(world.x, -world.z); }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3& world, UiMarker texture, float halfWidth, float halfHeight,
                     int kind, uint32_t, float, bool) override {
    OverlayCall call{OverlayCall::kMarker};
    call.corners = {world};
    call.renderKind = kind;
    call.marker = texture;
    call.halfWidth = halfWidth;
    call.halfHeight = halfHeight;
    calls.push_back(call);
  }
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<OverlayCall> calls;

 private:
  static DrawTarget* Resolve(RenderContext&) { return current_; }
  static inline OverlayRecorder* current_ = nullptr;
  ObjectRenderer* previousRenderer_;
  DrawTargetResolver previousResolver_;
  alignas(16) char storage_[16] = {};
};

// Registers the rendering layer's model maker before the fixture's model is
// made, so that the model has a rectangle on the screen.
struct WithModelMaker {
  WithModelMaker() { RegisterBodyMaker<CustomModelMaker>(); }
  ~WithModelMaker() { UnregisterBodyMaker<CustomModelMaker>(); }
};

class CustomModelOverlayTest : private WithModelMaker, public CustomModelEditTest {
 protected:
  std::vector<Point3> Corners(int triangle, std::array<int, 3> order = {0, 1, 2}) const {
    const CustomModelTri& tri = model->Triangles()[triangle];
    return {model->WorldVertex(tri.v[order[0]]), model->WorldVertex(tri.v[order[1]]),
            model->WorldVertex(tri.v[order[2]])};
  }
  ScreenRect ModelRect() const {
    ScreenRect rect;
    EXPECT_TRUE(model->GetScreenRect(rect, 0));
    return rect;
  }

  OverlayRecorder recorder;
};

TEST_F(CustomModelOverlayTest, PolygonModeFillsEachSelectedFaceThenFramesTheModel) {
  SetMode(CustomModel::kEditPolygons);
  model->Select(true);
  model->Triangles()[6].twoSided = true;
  // A stale index from before a deletion is passed over.
  model->SelectedTriangles() = {6, 99, 0};
  model->DrawPlanOutline(recorder.Context());

  ASSERT_EQ(recorder.calls.size(), 4u);
  // The two-sided face twice, its back with corners 0 and 2 swapped.
  EXPECT_EQ(recorder.calls[0].kind, OverlayCall::kFace);
  EXPECT_EQ(recorder.calls[0].corners, Corners(6));
  EXPECT_EQ(recorder.calls[1].kind, OverlayCall::kFace);
  EXPECT_EQ(recorder.calls[1].corners, Corners(6, {2, 1, 0}));
  EXPECT_EQ(recorder.calls[2].kind, OverlayCall::kFace);
  EXPECT_EQ(recorder.calls[2].corners, Corners(0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder.calls[i].renderKind, 15) << "face " << i;
  // Then the model's rectangle, grown by 4 pixels on each side.
  const ScreenRect rect = ModelRect();
  EXPECT_EQ(recorder.calls[3].kind, OverlayCall::kRect);
  EXPECT_EQ(recorder.calls[3].rect,
            ScreenRect(rect.left - 4, rect.top - 4, rect.right + 4, rect.bottom + 4));
}

TEST_F(CustomModelOverlayTest, PointModeMarksUnselectedPointsThenSelectedOnesOverThem) {
  SetMode(CustomModel::kEditPoints);
  model->Select(true);
  model->SelectedVertices() = {3, 1};
  model->DrawPlanOutline(recorder.Context());

  std::vector<int> expectedOrder;
  for (int i = 0; i < static_cast<int>(model->Vertices().size()); ++i) {
    if (i != 1 && i != 3) expectedOrder.push_back(i);
  }
  const size_t unselected = expectedOrder.size();
  expectedOrder.push_back(3);
  expectedOrder.push_back(1);
  ASSERT_EQ(recorder.calls.size(), expectedOrder.size());
  for (size_t i = 0; i < expectedOrder.size(); ++i) {
    SCOPED_TRACE(i);
    const OverlayCall& call = recorder.calls[i];
    EXPECT_EQ(call.kind, OverlayCall::kMarker);
    EXPECT_EQ(call.corners, std::vector<Point3>{model->WorldVertex(expectedOrder[i])});
    EXPECT_EQ(call.marker, i < unselected ? UiMarker::kCtrlPoint : UiMarker::kSelCtrlPoint);
    // 8 x 8 pixels.
    EXPECT_EQ(call.halfWidth, 4.0f);
    EXPECT_EQ(call.halfHeight, 4.0f);
  }
}

TEST_F(CustomModelOverlayTest, OutsideSubObjectEditingOnlyTheModelIsFramed) {
  SetMode(CustomModel::kEditPolygons);
  model->SelectedTriangles() = {0};
  model->SelectedVertices() = {0};
  struct Case {
    const char* name;
    bool selected;
    bool subObjectMode;
  };
  const Case cases[] = {
      {"selected, sub-object mode off", true, false},
      {"not selected, sub-object mode on", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->Select(c.selected);
    scene.subObjectMode = c.subObjectMode;
    recorder.calls.clear();
    model->DrawPlanOutline(recorder.Context());
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, OverlayCall::kRect);
    EXPECT_EQ(recorder.calls[0].rect, ModelRect());
  }
}

}  // namespace
