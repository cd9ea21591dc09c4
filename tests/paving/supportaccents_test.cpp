// Supports taking the accents that lie on them: the gathering itself over a
// support surface of plain polygons, and the patio that cuts accents into
// its paving, lets them go when they leave, and keeps them through every
// rebuild of its body.

#include "objects/paving/supportaccents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/attachedmeshes.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/planoutline.h"
#include "objects/paving/accent.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiobody.h"
#include "support/scenecmdfixture.h"
#include "support/squareaccent.h"

namespace {

// Only the position varies; the other five numbers are the same for each vertex, so the tests can
// compare heights and areas but nothing else about a vertex.
Vertex At(float x, float y, float z) { return Vertex{x, y, z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}; }

// The plan area of convex polygons.
float PlanArea(const VertexPolygonList& polygons) {
  // Each polygon is fanned from its first vertex and the triangle areas are added, which is right
  // for convex polygons only. A 20-inch square gives two triangles of 200, so 400. Taking the
  // absolute value makes the winding irrelevant, a polygon of fewer than three vertices adds
  // nothing, and overlapping polygons count twice.
  float area = 0.0f;
  for (const VertexPolygon& p : polygons)
    for (size_t i = 1; i + 1 < p.size(); ++i)
      area += 0.5f * std::fabs((p[i].x - p[0].x) * (p[i + 1].z - p[0].z) -
                               (p[i + 1].x - p[0].x) * (p[i].z - p[0].z));
  return area;
}

// A support's top surface as plain polygon sets, read and remade the way
// the gathering does it with meshes.
class PolygonSurface : public HostSurfaceMeshes {
 public:
  // Appends copies and leaves the surface as it is. The counter lets a test prove that a gathering
  // gave up before it read anything.
  void ReadSets(SurfacePolygonSetList& out) override {
    ++reads;
    out.insert(out.end(), sets.begin(), sets.end());
  }
  // Drops the support's own polygons along with the accents' pieces, so whoever calls this must
  // append all that should remain.
  void ClearMeshes() override {
    ++remakes;
    sets.clear();
  }
  // Unpacks the builder's indexed mesh into separate triangles. The accent pointer is carried over
  // because AreaOf and VerticesOf tell the pieces apart by it alone.
  void AppendMeshes(MeshBuilder& builder, const SurfacePolygonSet& set) override {
    SurfacePolygonSet made;
    made.accent = set.accent;
    const std::vector<uint32_t>& indices = builder.Indices();
    const std::vector<Vertex>& vertices = builder.Vertices();
    // An index count that is not a multiple of three loses its incomplete last triple instead of
    // reading past the end.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
      made.polygons.push_back({vertices[indices[t]], vertices[indices[t + 1]],
                               vertices[indices[t + 2]]});
    sets.push_back(std::move(made));
  }

  // The area of the support's own polygons (accent null) or of one
  // accent's pieces.
  float AreaOf(const AccentObject* accent) const {
    float area = 0.0f;
    // Several sets may carry the same accent, so all matching ones are added up.
    for (const SurfacePolygonSet& set : sets)
      if (set.accent == accent) area += PlanArea(set.polygons);
    return area;
  }
  // Every vertex of the accent's pieces.
  std::vector<Vertex> VerticesOf(const AccentObject* accent) const {
    std::vector<Vertex> out;
    for (const SurfacePolygonSet& set : sets)
      if (set.accent == accent)
        for (const VertexPolygon& polygon : set.polygons)
          out.insert(out.end(), polygon.begin(), polygon.end());
    return out;
  }

  // Open to the fixtures: GatherTest seeds and restores these sets, and the patio maker replaces
  // them at each build without going through ClearMeshes, so those changes do not count as
  // remakes.
  SurfacePolygonSetList sets;
  int reads = 0;
  int remakes = 0;
};

// Heights rising one inch for every ten inches of x.
class RisingSurface : public AccentSupportSurface {
 public:
  // Answers for any point, even beyond the support, and gives an upright normal although the
  // heights slope; the tests look only at heights. At x = 35 the height is 3.5.
  bool HeightAt(const Point3& point, float& height, Point3& normal) const override {
    height = point.x / 10.0f;
    normal = Point3(0, 1, 0);
    return true;
  }
};

class SupportAccentsTest : public SceneCommandTest {
 protected:
  // Both classes are given to the scene at the start because the fixtures below create patios and
  // accents by class through the table.
  SupportAccentsTest() { StartScene({GetCreatorAccentShape(), GetCreatorPatio()}); }

  AccentShape* AddAccent(float x0, float z0, float side) {
    return AddSquareAccent(table, *scene, x0, z0, side);
  }

  // Compares by reference value, not by object pointer, since that is what supports and accents
  // keep of each other.
  static bool Lists(const std::vector<ControlRef>& refs, const Object* object) {
    return std::find(refs.begin(), refs.end(), object->GetRef()) != refs.end();
  }
};

// ---- The gathering over a plain support.

class GatherTest : public SupportAccentsTest {
 protected:
  // A 100-inch square support with its top at height 2 (two triangles),
  // its outline as the solid.
  GatherTest() : support(*static_cast<Object*>(table.CreateControl(kClassPatio))) {
    // The two triangles share the diagonal and cover 5000 each, which is the 10000 the tests
    // subtract from. A null accent marks a set as the support's own.
    surface.sets.push_back(SurfacePolygonSet{
        {{At(0, 2, 0), At(100, 2, 0), At(100, 2, 100)},
         {At(0, 2, 0), At(100, 2, 100), At(0, 2, 100)}},
        nullptr,
        nullptr});
    std::vector<Point3> outline = SquareCorners(0, 0, 100);
    // The ring is reversed if it faces down, so the solid is built from an upward-facing outline
    // whichever way SquareCorners runs.
    if (!IsPolygonFacingUp(outline)) std::reverse(outline.begin(), outline.end());
    solid.Build(outline, -1800, 1800, PlanOutline::kKeepInside);
    box = BoundingBox(Point3(0, 0, 0), Point3(100, 2, 100));
  }

  // Without meshes the pieces lie flat at height 2, the top of the box. The result tells whether
  // the surface was remade, and listed keeps its entries from one call to the next unless a test
  // clears it.
  bool Gather(const SupportSurfaceMeshes* meshes = nullptr) {
    return GatherAttachedObjectMeshes(support, surface, {&solid}, box, 2.0f, meshes, listed);
  }

  // An empty patio outside the scene: the gathering only records it.
  Object& support;
  PolygonSurface surface;
  PlanOutline solid;
  BoundingBox box;
  std::vector<ControlRef> listed;
};

TEST_F(GatherTest, AccentsAreCutInWhereTheyLieOnTheSupport) {
  struct Case {
    const char* name;
    float x0, z0, side;
    bool hidden;
    float maxElev;
    float taken;  // the accent's area laid on the support
  };
  // The second accent runs from x = 90 to 110, so 10 of its 20 inches lie on the support: 10 x 20
  // = 200. The fourth may reach no higher than 1 while the top is at 2, so it takes nothing.
  const std::vector<Case> cases = {
      {"wholly on the support", 20, 30, 20, false, 600, 400},
      {"half over the edge: only what lies on it", 90, 30, 20, false, 600, 200},
      {"hidden", 20, 30, 20, true, 600, 0},
      {"its highest elevation below the support's top", 20, 30, 20, false, 1, 0},
      {"far away", 500, 500, 20, false, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy takes the counters as well as the polygons, so it serves both to restore the
    // surface and to compare the number of reads.
    PolygonSurface plain = surface;
    AccentShape* accent = AddAccent(c.x0, c.z0, c.side);
    accent->SetMaxElev(c.maxElev);
    // Setting the flag is enough here because Gather is called directly; no announcement or late
    // step is involved.
    accent->SetFlags(kObjectHidden, c.hidden);
    listed.clear();

    const bool remade = Gather();
    EXPECT_EQ(remade, c.taken > 0.0f);
    EXPECT_NEAR(surface.AreaOf(accent), c.taken, 0.05f);
    // The accent's area must be gone from the support's own polygons. Pieces merely laid on top
    // would leave 10000 here and show the same ground twice.
    EXPECT_NEAR(surface.AreaOf(nullptr), 10000.0f - c.taken, 0.05f);
    EXPECT_EQ(Lists(listed, accent), c.taken > 0.0f);
    // The link is kept on both sides: the support's list names the accent, and the accent names
    // the support.
    EXPECT_EQ(Lists(accent->GetSupports(), &support), c.taken > 0.0f);
    for (const Vertex& v : surface.VerticesOf(accent)) EXPECT_FLOAT_EQ(v.y, 2.0f);
    if (c.taken == 0.0f) EXPECT_EQ(surface.reads, plain.reads) << "nothing was read";

    // Restoring comes before the deletion, so no set still points at the accent once it is gone,
    // and the next case starts from the uncut square.
    surface = plain;
    scene->DeleteObject(*accent, true);
  }
}

TEST_F(GatherTest, AnAccentListedAlreadyLeavesTheSurfaceAlone) {
  AccentShape* accent = AddAccent(20, 30, 20);
  // An accent already in the list counts as dealt with, so the gathering finds nothing new: it
  // reports false, never clears the surface and adds no second entry.
  listed.push_back(accent->GetRef());
  EXPECT_FALSE(Gather());
  EXPECT_EQ(surface.remakes, 0);
  EXPECT_NEAR(surface.AreaOf(nullptr), 10000.0f, 0.05f);
  EXPECT_EQ(listed.size(), 1u);
}

TEST_F(GatherTest, PiecesFollowAnUnevenSurfaceInSixInchCells) {
  AccentShape* accent = AddAccent(20, 30, 20);
  RisingSurface rising;
  // The bounds span heights 0 to 10, which matches x / 10 over the 100-inch support. That spread
  // is what makes the gathering ask the surface for heights, in contrast to the nearly level
  // bounds of the next test.
  SupportSurfaceMeshes uneven{&rising, BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100))};
  ASSERT_TRUE(Gather(&uneven));
  const std::vector<Vertex> vertices = surface.VerticesOf(accent);
  ASSERT_FALSE(vertices.empty());
  for (const Vertex& v : vertices) EXPECT_NEAR(v.y, v.x / 10.0f, 1e-4f);
  for (const SurfacePolygonSet& set : surface.sets) {
    // The support's own pieces are not held to the cell size and may be far wider.
    if (set.accent != accent) continue;
    for (const VertexPolygon& piece : set.polygons) {
      float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
      for (const Vertex& v : piece) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
      }
      // The margin allows for rounding where a piece is cut along a cell's edge.
      EXPECT_LE(maxX - minX, 6.0f + 1e-3f);
      EXPECT_LE(maxZ - minZ, 6.0f + 1e-3f);
    }
  }
  // Splitting into cells must neither lose ground nor cover it twice, so the pieces still add up
  // to 20 x 20.
  EXPECT_NEAR(surface.AreaOf(accent), 400.0f, 0.05f);
}

TEST_F(GatherTest, AFlatSurfaceGivesItsTopAsTheHeight) {
  AccentShape* accent = AddAccent(20, 30, 20);
  // Over x = 20 to 40 this surface would answer 2 to 4, so a result of 7.005 shows that it was not
  // asked.
  RisingSurface ignored;
  SupportSurfaceMeshes flat{&ignored, BoundingBox(Point3(0, 0, 0), Point3(100, 7.005f, 100))};
  // The bounds are now only 0.006 thick, thin enough to count as flat. Their maximum becomes the
  // height, not the 2 that Gather passes.
  flat.bounds.min.y = 6.999f;
  ASSERT_TRUE(Gather(&flat));
  const std::vector<Vertex> vertices = surface.VerticesOf(accent);
  ASSERT_FALSE(vertices.empty());
  for (const Vertex& v : vertices) EXPECT_FLOAT_EQ(v.y, 7.005f);
  // Not split: the 20-inch square comes back in pieces larger than a cell.
  float widest = 0.0f;
  for (const SurfacePolygonSet& set : surface.sets)
    if (set.accent == accent)
      for (const VertexPolygon& piece : set.polygons)
        for (const Vertex& a : piece)
          for (const Vertex& b : piece) widest = std::max(widest, std::fabs(a.x - b.x));
  // Six-inch cells would hold every piece to a width of 6, so anything wider proves that the split
  // was skipped.
  EXPECT_GT(widest, 6.0f);
}

// ---- The patio.

// A patio body of plain polygons: the paving is the outer curve at the top,
// kept aside at every build so that it can be put back.
class PolygonPatioMaker : public PatioBodyMaker {
 public:
  // Installs itself as the maker for as long as it lives and puts the previous one back when
  // destroyed, so makers must be destroyed in the reverse order of their creation.
  PolygonPatioMaker() : previous_(SetMaker<PatioBodyMaker>(this)) {}
  ~PolygonPatioMaker() override { SetMaker<PatioBodyMaker>(previous_); }

  // The address of a plain int stands in for a model. It is only an identity: the overrides here
  // never look into it, and nothing else may either. All patios share it, and they share the one
  // set of top polygons too.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&model_); }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fill_); }
  void DeleteFill(FillMesh*) override {}
  // Only the first path becomes paving, so a patio's holes are covered by it; the hole test relies
  // on the solids to keep accents out. With no paths a single empty polygon is stored, whose area
  // is 0.
  void Build(Patio&, const PatioBuild& build, Model&,
             std::vector<std::vector<Point3>>&) override {
    ++builds;
    box = BoundingBox();
    VertexPolygon paving;
    if (!build.paths.empty())
      for (const Point3& p : build.paths[0]) {
        paving.push_back(At(p.x, build.top, p.z));
        box.Extend(Point3(p.x, build.top, p.z));
        box.Extend(Point3(p.x, build.top - build.height, p.z));
      }
    top.sets.clear();
    top.sets.push_back(SurfacePolygonSet{{paving}, nullptr, nullptr});
    // Copied before any accent is cut in, so this is always the uncut paving of the latest build.
    saved = top.sets;
  }
  void BuildFill(FillMesh&, const std::vector<Point3>&, bool) override {}
  // These bounds come from the last build and do not change when accents are cut in.
  bool GetModelBounds(Model&, BoundingBox& out) override {
    out = box;
    return box.IsValid();
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return -1; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Patio&, Model&, std::vector<Resource*>&) override {}
  void CollectSurfaceAreas(Model&, const std::vector<int>&,
                           std::vector<PatioSurfaceArea>&) override {}
  // The saved paving counts too, so a top that is empty at the moment is still one that can be
  // restored.
  bool HasTopPart(Model&) override { return !top.sets.empty() || !saved.empty(); }
  // Undoes all cut-outs at once. Gathering again from here starts on whole paving, so an accent
  // that has left leaves no gap behind.
  void RestoreTop(Model&) override {
    ++restores;
    top.sets = saved;
  }

  PolygonSurface top;
  SurfacePolygonSetList saved;
  BoundingBox box;
  int builds = 0;
  int restores = 0;

 private:
  int model_ = 0;
  int fill_ = 0;
  PatioBodyMaker* previous_;
};

// The gathering over the maker's polygons, as the rendering layer does it
// over the "top" part's meshes.
class PolygonGatherer : public AttachedMeshGatherer {
 public:
  explicit PolygonGatherer(PolygonPatioMaker& maker)
      : maker_(maker), previous_(SetAttachedMeshGatherer(this)) {}
  ~PolygonGatherer() override { SetAttachedMeshGatherer(previous_); }

  // Runs the real gathering on the maker's current polygons. Null meshes mean a level surface at
  // the given height; the part's name is only recorded for the tests.
  bool GatherIntoPart(Object& support, Model&, const QString& partName,
                      const std::vector<const PlanOutline*>& solids, const BoundingBox& box,
                      float height, std::vector<ControlRef>& accents) override {
    ++gathers;
    part = partName;
    return GatherAttachedObjectMeshes(support, maker_.top, solids, box, height, nullptr, accents);
  }

  int gathers = 0;
  QString part;

 private:
  PolygonPatioMaker& maker_;
  AttachedMeshGatherer* previous_;
};

class PatioAccentsTest : public SupportAccentsTest {
 protected:
  // A 120-inch square patio on level ground (its top at 2).
  Patio* AddPatio(const std::vector<std::vector<Point3>>& holes = {}) {
    auto* patio = static_cast<Patio*>(table.CreateControl(kClassPatio));
    const std::vector<Point3> points = SquareCorners(0, 0, 120);
    patio->InitFromPoints(points, LineKinds(points.size()), PatioSettings());
    if (!holes.empty()) {
      Shape shape;
      // The shape is copied first because the holes are appended to it and the patio is then
      // initialised from it again. The outer curve stays first, which is the one the maker paves.
      shape.CopyFrom(*patio->GetShape(), 0);
      for (const std::vector<Point3>& hole : holes) {
        Shape one;
        one.SetFromPoints(Matrix4(), hole, LineKinds(hole.size()), true);
        shape.curves.push_back(std::make_unique<Curve>(*one.curves[0]));
      }
      patio->InitFromShape(shape, kClassPatio, nullptr);
    }
    scene->AddObject(*patio, true);
    return patio;
  }

  // The late step of a frame, as the scene runs it.
  void LateStep() { scene->GetObjectList().ClearTransientFlags(); }

  float Taken(const AccentObject* accent) const { return maker.top.AreaOf(accent); }
  float Paving() const { return maker.top.AreaOf(nullptr); }

  // Declared before the gatherer, which holds a reference to it; members are destroyed in reverse,
  // so the gatherer goes first.
  PolygonPatioMaker maker;
  PolygonGatherer gatherer{maker};
};

TEST_F(PatioAccentsTest, AnAccentOnThePatioIsCutIntoItsPaving) {
  Patio* patio = AddPatio();
  AccentShape* accent = AddAccent(30, 40, 20);
  EXPECT_TRUE(patio->NeedsRegather()) << "the new accent announced itself";
  LateStep();
  EXPECT_FALSE(patio->NeedsRegather());
  EXPECT_EQ(gatherer.part, QStringLiteral("top"));
  EXPECT_NEAR(Taken(accent), 400.0f, 0.05f);
  // The patio covers 120 x 120 = 14400, and the accent's 400 must be missing from it.
  EXPECT_NEAR(Paving(), 14400.0f - 400.0f, 0.05f);
  for (const Vertex& v : maker.top.VerticesOf(accent)) EXPECT_FLOAT_EQ(v.y, patio->GetTop());
  EXPECT_TRUE(Lists(patio->GetAccents(), accent));
  EXPECT_TRUE(Lists(accent->GetSupports(), patio));
  EXPECT_FALSE(accent->IsDraped());
}

TEST_F(PatioAccentsTest, CutOutsSurviveEveryRebuildOfThePatio) {
  Patio* patio = AddPatio();
  AccentShape* accent = AddAccent(30, 40, 20);
  LateStep();
  ASSERT_NEAR(Taken(accent), 400.0f, 0.05f);
  // Each rebuild makes the paving anew; the accent must come back into it
  // every time, not only after the first.
  const QString kinds[] = {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("3")};
  for (const QString& kind : kinds) {
    SCOPED_TRACE(kind.toStdString());
    // Noted first so that the assertion below proves the property really caused a rebuild;
    // otherwise the area checks would pass on untouched paving.
    const int builds = maker.builds;
    patio->SetProp(Patio::kPropCopingType, kind);
    ASSERT_GT(maker.builds, builds);
    // Checked before the late step: the accent has to be back as soon as SetProp returns. The step
    // that follows must then change nothing.
    EXPECT_NEAR(Taken(accent), 400.0f, 0.05f);
    EXPECT_NEAR(Paving(), 14400.0f - 400.0f, 0.05f);
    EXPECT_EQ(patio->GetAccents().size(), 1u);
    LateStep();
    EXPECT_NEAR(Taken(accent), 400.0f, 0.05f);
  }
  // Two rebuilds with no late step between them: the second must not depend on a frame having
  // passed since the first.
  patio->Rebuild();
  patio->Rebuild();
  EXPECT_NEAR(Taken(accent), 400.0f, 0.05f);
  EXPECT_NEAR(Paving(), 14400.0f - 400.0f, 0.05f);
}

TEST_F(PatioAccentsTest, AnAccentThatLeavesOrHidesIsTakenOutOfThePaving) {
  struct Case {
    const char* name;
    bool hide;  // else moved off the patio
  };
  for (const Case& c : {Case{"hidden", true}, Case{"moved away", false}}) {
    SCOPED_TRACE(c.name);
    Patio* patio = AddPatio();
    AccentShape* accent = AddAccent(30, 40, 20);
    LateStep();
    ASSERT_NEAR(Taken(accent), 400.0f, 0.05f);

    if (c.hide) {
      accent->SetFlags(kObjectHidden, true);
      // The flag alone tells nobody; this call is what brings the change to the patio.
      accent->OnVisibilityChanged(false);
    } else {
      accent->SetMatrix(Matrix4::Translation(1000, 0, 0));
    }
    // The accent no longer lies on the patio in either case, so an overlap test on its new state
    // would miss it. The patio must ask because it still holds the accent's pieces.
    EXPECT_TRUE(patio->NeedsRegather()) << "it was inset";
    LateStep();
    // Exactly zero, since no set of this accent may be left to add up.
    EXPECT_EQ(Taken(accent), 0.0f);
    EXPECT_NEAR(Paving(), 14400.0f, 0.05f);
    EXPECT_TRUE(patio->GetAccents().empty());
    scene->DeleteObject(*accent, true);
    scene->DeleteObject(*patio, true);
  }
}

TEST_F(PatioAccentsTest, OnlyChangesThatConcernThePatioAskForARegather) {
  Patio* patio = AddPatio();
  // Settles whatever adding the patio left pending, so that a later request can only come from the
  // accent.
  LateStep();
  AccentShape* away = AddAccent(400, 400, 20);
  EXPECT_FALSE(patio->NeedsRegather()) << "far from the patio";
  const int gathers = gatherer.gathers;
  LateStep();
  EXPECT_EQ(gatherer.gathers, gathers);
  // Brought over the patio, it asks.
  away->SetMatrix(Matrix4::Translation(-350, 0, -350));
  // The accent moves from 400 to 400 - 350 = 50 on both axes, so it covers 50 to 70 and lies
  // wholly within the 120-inch patio.
  EXPECT_TRUE(patio->NeedsRegather());
  LateStep();
  EXPECT_NEAR(Taken(away), 400.0f, 0.05f);
}

TEST_F(PatioAccentsTest, NothingIsLaidOverAHoleOfThePatio) {
  Patio* patio = AddPatio({SquareCorners(40, 40, 40)});
  // 20 x 60 across the hole: a 20 x 40 middle lies over it.
  auto* accent = static_cast<AccentShape*>(table.CreateControl(kClassAccentShape));
  const std::vector<Point3> band{Point3(50, 0, 30), Point3(70, 0, 30), Point3(70, 0, 90),
                                 Point3(50, 0, 90)};
  accent->InitFromPoints(band, LineKinds(band.size()));
  scene->AddObject(*accent, true);
  LateStep();
  // The hole spans 40 to 80, so of the 1200 square inches 800 lie over it and 400 remain, in two
  // strips of 20 x 10 and 20 x 10 split by the hole's edges at z = 40 and z = 80.
  EXPECT_NEAR(Taken(accent), 20.0f * 60.0f - 20.0f * 40.0f, 0.05f);
  for (const Vertex& v : maker.top.VerticesOf(accent)) {
    // Vertices on the hole's edge are allowed, hence the margin. A piece spanning the hole from
    // edge to edge would pass here but fail the area check above.
    const bool inHole = v.x > 40.01f && v.x < 79.99f && v.z > 40.01f && v.z < 79.99f;
    EXPECT_FALSE(inHole) << v.x << ", " << v.z;
  }
  EXPECT_TRUE(Lists(patio->GetAccents(), accent));
}

}  // namespace
