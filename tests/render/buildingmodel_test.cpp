// The house shell generator: walls, corner trims, floor, flat and pitched
// roofs with gables, overhang, soffit and fascia, read back from the built
// model's parts.
#include "render/buildingmodel.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "geometry/shape.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/meshtriangles.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr char kShapeMessage[] = "Invalid building shape";
constexpr char kRoofMessage[] = "Invalid shape -- cannot build roof";

using Tri = MeshTriangle;

std::vector<Tri> TrianglesOf(Part* part, int partId = kAnyPartId) {
  return TrianglesOfPart(part, partId);
}

float PlanAreaOf(const std::vector<Tri>& tris) {
  float sum = 0.0f;
  for (const Tri& t : tris) sum += t.PlanArea();
  return sum;
}

float MaxYOf(const std::vector<Tri>& tris) {
  float y = -1e9f;
  for (const Tri& t : tris) y = std::max(y, t.MaxY());
  return y;
}

// Every triangle is wound the way its normal faces (so the renderer's
// culling keeps the side the normal names).
void ExpectWoundByNormals(const std::vector<Tri>& tris, const char* what) {
  for (const Tri& t : tris) {
    const Point3 w = t.Winding();
    if (w.Dot(w) < 1e-6f) continue;
    EXPECT_GT(w.Dot(t.normal), 0.0f)
        << what << " triangle at " << t.Centre().x << ", " << t.Centre().y << ", " << t.Centre().z;
  }
}

// A footprint corner with its roof type (1: the edge from it is a gable).
struct Corner {
  float x, z;
  float roofType = 0.0f;
};

// The corners of a w x d rectangle from the origin, in the order given by
// `clockwise` seen from above with x right and z up.
std::vector<Corner> Rectangle(float w, float d, float gableA = 0, float gableB = 0,
                              bool clockwise = true) {
  // Edges 0 and 2 run along z (the d sides), 1 and 3 along x.
  if (clockwise) return {{0, 0, gableA}, {0, d, 0}, {w, d, gableB}, {w, 0, 0}};
  // The same edges drawn the other way: the roof type moves to the other
  // end of its edge.
  return {{0, 0, 0}, {w, 0, gableB}, {w, d, 0}, {0, d, gableA}};
}

// An L of six corners: 480 x 360 with a 240 x 180 notch out of the corner
// at (480, 360).
std::vector<Corner> LShape(float gableFirst = 0) {
  return {{0, 0, gableFirst}, {0, 360, 0},   {240, 360, 0},
          {240, 180, 0},      {480, 180, 0}, {480, 0, 0}};
}

struct Ask {
  std::vector<Corner> corners;
  float pitch = 45.0f;
  float wallHeight = 120.0f;
  float overhang = 0.0f;
  float thickness = 4.0f;
  float trimWidth = 4.0f;
  float base = 0.0f;
  uint32_t trimColor = 0xFFFFD2A6u;
  // The outline's placement: its curve points are in the shape's frame.
  Matrix4 placement;
};

class BuildingModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    model_.MakeEmpty();
  }
  void TearDown() override {
    model_.SetRootPart(new Part(QString(), &model_));
    SetDevice(previous_);
  }

  void SetOutline(const std::vector<Corner>& corners) {
    outline_.curves.clear();
    outline_.segmentData = true;
    auto curve = std::make_unique<Curve>();
    for (const Corner& c : corners) {
      const Point3 p(c.x, 0.0f, c.z);
      CurvePoint point(p, p, p, kPointLine);
      point.params[0] = c.roofType;
      curve->points.push_back(point);
    }
    curve->closed = true;
    curve->RenumberFrom(1000);
    outline_.curves.push_back(std::move(curve));
  }

  bool Build(const Ask& ask) {
    SetOutline(ask.corners);
    outline_.xform = ask.placement;
    app_.logLines.clear();
    return BuildBuildingModel(&house_, model_, outline_, ask.pitch, nullptr, nullptr, ask.trimColor,
                              ask.wallHeight, 0.0f, ask.overhang, ask.thickness, ask.trimWidth,
                              ask.base);
  }

  // How often the log holds the line (other lines, such as the first
  // look-up of a missing texture, are not counted).
  int Logged(const char* line) const {
    return static_cast<int>(app_.logLines.count(QString::fromUtf8(line)));
  }

  Part* Walls() { return model_.FindPart(QStringLiteral("Walls")); }
  Part* Roof() { return model_.FindPart(QStringLiteral("Roof")); }
  // The gable walls: wall triangles above the wall top.
  std::vector<Tri> GableWalls(float wallTop) {
    std::vector<Tri> out;
    for (const Tri& t : TrianglesOf(Walls(), kBuildingWallPart)) {
      if (t.MinY() >= wallTop - 0.01f) out.push_back(t);
    }
    return out;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  OwnerStandIn house_{12, 345};
  Model model_{QStringLiteral("Building1")};
  Shape outline_;
};

// ---- Roof faces -------------------------------------------------------------

std::vector<Point3> Footprint(const std::vector<Corner>& corners) {
  std::vector<Point3> out;
  for (const Corner& c : corners) out.emplace_back(c.x, 0.0f, c.z);
  return out;
}

TEST_F(BuildingModelTest, RoofFacesOfRectanglesAndLShapes) {
  const float pitch = 45.0f * kPi / 180.0f;
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    int sloped;
    int gables;
    float ridge;  // the highest point of the roof
  };
  // The footprints face up (clockwise with x right, z up); a 240-inch wide
  // roof at 45 degrees peaks 120 inches up.
  const Case cases[] = {
      {"hip", Rectangle(240, 360), 4, 0, 120.0f},
      {"hip, wider than deep", Rectangle(360, 240), 4, 0, 120.0f},
      // Gables on both short edges: two slopes and two gable faces.
      {"gable roof", {{0, 0, 0}, {0, 360, 1}, {240, 360, 0}, {240, 0, 1}}, 2, 2, 120.0f},
      {"one gable", {{0, 0, 0}, {0, 360, 1}, {240, 360, 0}, {240, 0, 0}}, 3, 1, 120.0f},
      {"L hip", LShape(), 6, 0, 120.0f},
      // The gable on the 360-inch end turns the ridge of the deep wing.
      {"L with a gable", LShape(1), 5, 1, 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> slopes;
    for (const Corner& corner : c.corners)
      slopes.push_back(corner.roofType > 0 ? kGableSlope : pitch);
    std::vector<RoofFace> faces;
    ASSERT_TRUE(SolveRoofFaces(Footprint(c.corners), slopes, faces));
    ASSERT_EQ(faces.size(), c.corners.size());
    int sloped = 0, gables = 0;
    float top = 0.0f;
    for (size_t i = 0; i < faces.size(); ++i) {
      const RoofFace& face = faces[i];
      const Corner& a = c.corners[i];
      const Corner& b = c.corners[(i + 1) % c.corners.size()];
      // Each face starts with its footprint edge.
      ASSERT_GE(face.points.size(), 3u);
      EXPECT_NEAR(face.points[0].x, a.x, 1e-3);
      EXPECT_NEAR(face.points[0].z, a.z, 1e-3);
      EXPECT_NEAR(face.points[1].x, b.x, 1e-3);
      EXPECT_NEAR(face.points[1].z, b.z, 1e-3);
      EXPECT_EQ(face.rakeGable.size(), face.points.size());
      EXPECT_EQ(face.overhangOffset.size(), face.points.size());
      if (face.gableId == 0) {
        ++sloped;
        // A sloped plane faces up and outward.
        EXPECT_GT(face.normal.y, 0.5f);
      } else {
        EXPECT_EQ(face.gableId, ++gables);
        EXPECT_NEAR(face.normal.y, 0.0f, 0.02f);
        for (int id : face.rakeGable) EXPECT_EQ(id, face.gableId);
      }
      for (const Point3& p : face.points) top = std::max(top, p.y);
    }
    EXPECT_EQ(sloped, c.sloped);
    EXPECT_EQ(gables, c.gables);
    EXPECT_NEAR(top, c.ridge, 0.5f);
  }
}

TEST_F(BuildingModelTest, AGableRoofHasRakesWhereTheGablesBorderTheSlopes) {
  const float pitch = 45.0f * kPi / 180.0f;
  // Edges 1 and 3 (the 240-inch sides) are gables.
  const std::vector<Corner> corners = {{0, 0, 0}, {0, 360, 1}, {240, 360, 0}, {240, 0, 1}};
  std::vector<float> slopes = {pitch, kGableSlope, pitch, kGableSlope};
  std::vector<RoofFace> faces;
  ASSERT_TRUE(SolveRoofFaces(Footprint(corners), slopes, faces));
  for (int f : {0, 2}) {
    SCOPED_TRACE(f);
    const RoofFace& face = faces[f];
    ASSERT_EQ(face.points.size(), 4u);
    // The eave (edge 0) and the ridge (edge 2) are no rakes; the two
    // slanting edges are, each bordered by the gable at its end.
    EXPECT_EQ(face.rakeGable[0], 0);
    EXPECT_EQ(face.rakeGable[2], 0);
    EXPECT_NE(face.rakeGable[1], 0);
    EXPECT_NE(face.rakeGable[3], 0);
    EXPECT_NE(face.rakeGable[1], face.rakeGable[3]);
  }

  // One inch of overhang moves the eave one inch outward and both rakes one
  // inch past the gables, the points staying in the face's plane.
  std::vector<RoofFace> moved = faces;
  ApplyRoofOverhang(moved, 1.0f);
  for (int f : {0, 2}) {
    SCOPED_TRACE(f);
    const RoofFace& before = faces[f];
    const RoofFace& after = moved[f];
    for (size_t k = 0; k < after.points.size(); ++k) {
      const Point3 shift = after.points[k] - before.points[k];
      EXPECT_NEAR(shift.Dot(before.normal), 0.0f, 1e-3f) << "point " << k;
    }
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Point3& p : after.points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // The rakes run a little off square to the gables (whose planes lean
    // by half a degree), so they move out by a hair more than an inch.
    EXPECT_NEAR(minZ, -1.0f, 0.02f);
    EXPECT_NEAR(maxZ, 361.0f, 0.02f);
    EXPECT_NEAR(f == 0 ? minX : maxX, f == 0 ? -1.0f : 241.0f, 1e-3f);
  }
  // Gable faces never move.
  for (int f : {1, 3}) {
    for (size_t k = 0; k < faces[f].points.size(); ++k) {
      EXPECT_EQ(moved[f].points[k], faces[f].points[k]);
    }
  }
}

// ---- The whole model --------------------------------------------------------

TEST_F(BuildingModelTest, PitchedRoofsOverhangAllAroundAndStandOnTheWalls) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    int gableWalls;
    float footprintArea;
    // The roof's plan area with a 12-inch overhang, and how far off it
    // may be: at a gable end the ridge stops short of the gable wall's
    // top, as the gable plane leans by half a degree.
    float roofArea;
    float areaTolerance;
    // The top of the fascia above the wall top: the eaves droop by the
    // overhang at 45 degrees, less the slab; the rakes climb to the ridge.
    float fasciaTop;
  };
  const Case cases[] = {
      {"hip", Rectangle(240, 360), 0, 240.0f * 360, 264.0f * 384, 1.0f, -8.0f},
      {"gable",
       {{0, 0, 0}, {0, 360, 1}, {240, 360, 0}, {240, 0, 1}},
       2,
       240.0f * 360,
       264.0f * 384,
       300.0f,
       124.0f},
      // The notch's inner corner takes no overhang of its own: the two eaves
      // meet there and the outline grows by 12 inches all round.
      {"L", LShape(), 0, 480.0f * 360 - 240.0f * 180, 504.0f * 384 - 240.0f * 180, 1.0f, -8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = c.corners;
    ask.overhang = 12.0f;
    ask.base = 6.0f;
    ask.trimWidth = 0.0f;  // no corner trims among the fascia
    ASSERT_TRUE(Build(ask));
    EXPECT_EQ(Logged(kShapeMessage) + Logged(kRoofMessage), 0);
    const float wallTop = ask.base + ask.wallHeight;
    const float roofTop = wallTop + ask.thickness;

    const std::vector<Tri> roof = TrianglesOf(Roof(), kBuildingRoofPart);
    ASSERT_FALSE(roof.empty());
    EXPECT_NEAR(PlanAreaOf(roof), c.roofArea, c.areaTolerance);
    ExpectWoundByNormals(roof, "roof");
    for (const Tri& t : roof) EXPECT_GT(t.normal.y, 0.5f);
    // The roof surface lies a slab thickness above the soffit, which
    // meets the walls at their top: the eave line inside the walls' face is
    // at the wall top plus the slab.
    EXPECT_NEAR(Roof()->GetMatrix().GetTranslation().y, roofTop, 1e-4f);

    const std::vector<Tri> gables = GableWalls(wallTop);
    EXPECT_EQ(gables.empty(), c.gableWalls == 0);
    if (c.gableWalls > 0) {
      // The gable walls reach from the wall top to the ridge under the
      // slab: 120 inches up for a 240-inch span at 45 degrees.
      EXPECT_NEAR(MaxYOf(gables), wallTop + 120.0f, 0.5f);
      // Each gable is a triangle of half the span times the rise.
      float area = 0.0f;
      for (const Tri& t : gables) {
        area += t.Area();
      }
      EXPECT_NEAR(area, c.gableWalls * 0.5f * 240.0f * 120.0f, 50.0f);
    }

    // Soffit and fascia in the trim: the soffit faces down under the whole
    // roof, the fascia stands along the edges, its lowest edge a drooping
    // eave.
    const std::vector<Tri> trim = TrianglesOf(Walls(), kBuildingTrimPart);
    ExpectWoundByNormals(trim, "trim");
    std::vector<Tri> soffit;
    std::vector<Tri> fascia;
    for (const Tri& t : trim) {
      // The floor lies at the base.
      if (t.normal.y < -0.5f && t.MaxY() > ask.base + 0.01f) soffit.push_back(t);
      if (std::fabs(t.normal.y) < 0.05f) fascia.push_back(t);
    }
    EXPECT_NEAR(PlanAreaOf(soffit), c.roofArea, c.areaTolerance);
    ASSERT_FALSE(fascia.empty());
    float fasciaLow = 1e9f;
    for (const Tri& t : fascia) fasciaLow = std::min(fasciaLow, t.MinY());
    EXPECT_NEAR(fasciaLow, wallTop - 12.0f, 0.05f);
    EXPECT_NEAR(MaxYOf(fascia), wallTop + c.fasciaTop, 0.05f);
  }
}

TEST_F(BuildingModelTest, WallsFaceOutwardAndCoverEveryEdge) {
  Ask ask;
  ask.corners = LShape();
  ask.base = 10.0f;
  ASSERT_TRUE(Build(ask));
  std::vector<Tri> walls;
  for (const Tri& t : TrianglesOf(Walls(), kBuildingWallPart)) {
    if (t.MaxY() <= ask.base + ask.wallHeight + 0.01f) walls.push_back(t);
  }
  ExpectWoundByNormals(walls, "wall");
  // Wall area: the perimeter times the height.
  float area = 0.0f;
  for (const Tri& t : walls) area += t.Area();
  EXPECT_NEAR(area, (2 * 480 + 2 * 360) * ask.wallHeight, 1.0f);
  // A point just outside each wall, along its normal, lies outside the L.
  for (const Tri& t : walls) {
    const Point3 out = t.Centre() + t.normal * 1.0f;
    const bool insideBig = out.x > 0 && out.x < 480 && out.z > 0 && out.z < 360;
    const bool inNotch = out.x > 240 && out.z > 180;
    EXPECT_FALSE(insideBig && !inNotch) << out.x << ", " << out.z;
    EXPECT_GE(t.MinY(), ask.base - 0.01f);
  }
  // The floor underside faces down at the base and covers the footprint.
  std::vector<Tri> floor;
  for (const Tri& t : TrianglesOf(Walls(), kBuildingTrimPart)) {
    if (t.MaxY() <= ask.base + 0.01f && t.normal.y < -0.99f) floor.push_back(t);
  }
  ExpectWoundByNormals(floor, "floor");
  EXPECT_NEAR(PlanAreaOf(floor), 480.0f * 360 - 240.0f * 180, 1.0f);
}

TEST_F(BuildingModelTest, FlatRoofsAndRoofsWithoutWalls) {
  struct Case {
    const char* name;
    float pitch;
    float wallHeight;
    bool walls;
    bool flat;
    float wallTop;  // above the base of 20
  };
  const Case cases[] = {
      {"flat", 0.0f, 96.0f, true, true, 96.0f},
      {"just below the flat limit", 0.017f, 96.0f, true, true, 96.0f},
      {"flat without walls gets 1-inch walls", 0.0f, 0.0f, true, true, 1.0f},
      {"flat with half-inch walls", 0.0f, 0.5f, true, true, 1.0f},
      {"pitched", 30.0f, 96.0f, true, false, 96.0f},
      {"pitched roof on the ground", 30.0f, 0.0f, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = Rectangle(240, 360, 0, 1);
    ask.pitch = c.pitch;
    ask.wallHeight = c.wallHeight;
    ask.overhang = 12.0f;
    ask.base = 20.0f;
    ASSERT_TRUE(Build(ask));
    const float wallTop = ask.base + c.wallTop;
    const std::vector<Tri> walls = TrianglesOf(Walls(), kBuildingWallPart);
    const std::vector<Tri> trim = TrianglesOf(Walls(), kBuildingTrimPart);
    const std::vector<Tri> flatRoof = TrianglesOf(Roof(), kBuildingFlatRoofPart);
    const std::vector<Tri> roof = TrianglesOf(Roof(), kBuildingRoofPart);
    EXPECT_EQ(!walls.empty(), c.walls);
    EXPECT_EQ(!flatRoof.empty(), c.flat);
    EXPECT_EQ(!roof.empty(), !c.flat);
    bool floor = false;
    for (const Tri& t : trim)
      floor = floor || (t.MaxY() <= ask.base + 0.01f && t.normal.y < -0.99f);
    EXPECT_EQ(floor, c.walls);
    // The walls reach the wall top (gable walls go on above it).
    for (const Tri& t : walls) {
      if (t.MinY() < wallTop - 0.01f) EXPECT_NEAR(t.MaxY(), wallTop, 1e-3f);
    }
    if (c.flat) {
      // The flat roof lies on the wall top over the footprint, without
      // overhang, soffit or fascia, and the roof part is not lifted.
      for (const Tri& t : flatRoof) {
        EXPECT_NEAR(t.MinY(), wallTop, 1e-3f);
        EXPECT_NEAR(t.MaxY(), wallTop, 1e-3f);
        EXPECT_GT(t.normal.y, 0.99f);
      }
      ExpectWoundByNormals(flatRoof, "flat roof");
      EXPECT_NEAR(PlanAreaOf(flatRoof), 240.0f * 360, 1.0f);
      EXPECT_NEAR(MaxYOf(trim), wallTop, 1e-3f);
      EXPECT_EQ(Roof()->GetMatrix(), Matrix4());
    } else {
      EXPECT_NEAR(Roof()->GetMatrix().GetTranslation().y, wallTop + ask.thickness, 1e-4f);
      // Soffit and fascia are there with walls or without.
      bool soffit = false;
      for (const Tri& t : trim) soffit = soffit || (t.MaxY() > wallTop && t.normal.y < -0.5f);
      EXPECT_TRUE(soffit);
    }
  }
}

TEST_F(BuildingModelTest, CornerTrimsStandOnConvexCornersThatTurnTwentyTo150Degrees) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    std::vector<bool> trimmed;  // per corner
  };
  const Case cases[] = {
      {"rectangle", Rectangle(240, 360), {true, true, true, true}},
      // The notch's corner at (240, 180) turns inward.
      {"L", LShape(), {true, true, true, false, true, true}},
      // A 10-degree spike at (400, 0) turns by 170 degrees.
      {"spike", {{0, 0}, {0, 70}, {400, 0}}, {true, true, false}},
      // (200, -18) turns by about 10 degrees.
      {"shallow corner",
       {{0, 0}, {0, 300}, {400, 300}, {400, 0}, {200, -18}},
       {true, true, true, true, false}},
      // Corners of 20, 120 and 40 degrees: turns of 160, 60 and 140.
      {"triangle", {{0, 0}, {279, 102}, {400, 0}}, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = c.corners;
    ask.pitch = 0.0f;  // no fascia among the trims
    ask.base = 5.0f;
    ASSERT_TRUE(Build(ask));
    std::vector<Tri> boards;
    for (const Tri& t : TrianglesOf(Walls(), kBuildingTrimPart)) {
      if (std::fabs(t.normal.y) < 0.01f) boards.push_back(t);
    }
    ExpectWoundByNormals(boards, "trim");
    for (size_t i = 0; i < c.corners.size(); ++i) {
      bool found = false;
      for (const Tri& t : boards) {
        const Point3 centre = t.Centre();
        const float dx = centre.x - c.corners[i].x, dz = centre.z - c.corners[i].z;
        found = found || dx * dx + dz * dz < 36.0f;
        EXPECT_GE(t.MinY(), ask.base - 0.01f);
        EXPECT_LE(t.MaxY(), ask.base + ask.wallHeight + 0.01f);
      }
      EXPECT_EQ(found, c.trimmed[i]) << "corner " << i;
    }
  }

  // No trim width, no trims.
  Ask ask;
  ask.corners = Rectangle(240, 360);
  ask.trimWidth = 0.0f;
  ask.pitch = 0.0f;
  ASSERT_TRUE(Build(ask));
  for (const Tri& t : TrianglesOf(Walls(), kBuildingTrimPart))
    EXPECT_GT(std::fabs(t.normal.y), 0.99f);
}

TEST_F(BuildingModelTest, TheFootprintIsCleanedRoundedAndEitherWayRound) {
  const float wallTop = 120.0f;
  // Each case should give the 240 x 360 rectangle with a gable on its x = 0
  // side (a single gable wall in the plane x = 0).
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    Point3 placement;
  };
  const Case cases[] = {
      {"clockwise", Rectangle(240, 360, 1, 0, true)},
      // The building is built where its placement puts the outline.
      {"placed", {{-100, -50, 1}, {-100, 310, 0}, {140, 310, 0}, {140, -50, 0}}, {100, 0, 50}},
      {"counter-clockwise", Rectangle(240, 360, 1, 0, false)},
      // A corner 1 inch off the line of its neighbours goes, and its roof
      // type with it.
      {"near-straight corner", {{0, 0, 1}, {0, 360, 0}, {120, 361, 1}, {240, 360, 0}, {240, 0, 0}}},
      // Fractions are built at whole inches, halves away from zero.
      {"fractions",
       {{0.4f, -0.4f, 1}, {-0.3f, 359.5f, 0}, {239.6f, 360.2f, 0}, {240.49f, 0.3f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = c.corners;
    ask.placement.SetTranslation(c.placement);
    ASSERT_TRUE(Build(ask));
    const std::vector<Tri> walls = TrianglesOf(Walls(), kBuildingWallPart);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Tri& t : walls) {
      for (const Point3& p : t.p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
      }
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxX, 240.0f);
    EXPECT_EQ(minZ, 0.0f);
    EXPECT_EQ(maxZ, 360.0f);
    const std::vector<Tri> gables = GableWalls(wallTop);
    ASSERT_FALSE(gables.empty());
    for (const Tri& t : gables) EXPECT_LT(t.Centre().x, 2.0f);
    ExpectWoundByNormals(gables, "gable");
  }
}

TEST_F(BuildingModelTest, HalfInchesRoundAwayFromZeroAndTheOutlineKeepsItsValues) {
  Ask ask;
  ask.corners = {{-0.5f, -0.5f}, {-0.5f, 100.5f}, {100.5f, 100.5f}, {100.5f, -0.5f}};
  ask.base = 7.0f;
  ASSERT_TRUE(Build(ask));
  float minX = 1e9f, maxX = -1e9f;
  for (const Tri& t : TrianglesOf(Walls(), kBuildingWallPart)) {
    for (const Point3& p : t.p) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  }
  EXPECT_EQ(minX, -1.0f);
  EXPECT_EQ(maxX, 101.0f);
  // The evaluated outline is at the base height with the values as drawn.
  const std::vector<Point3>& evaluated = outline_.outline.points;
  ASSERT_FALSE(evaluated.empty());
  bool fraction = false;
  for (const Point3& p : evaluated) {
    EXPECT_FLOAT_EQ(p.y, ask.base);
    fraction = fraction || p.x == -0.5f;
  }
  EXPECT_TRUE(fraction);
}

TEST_F(BuildingModelTest, EveryEdgeAGableStillGetsARoof) {
  Ask ask;
  ask.corners = Rectangle(240, 360, 1, 1);
  for (Corner& c : ask.corners) c.roofType = 1;
  ASSERT_TRUE(Build(ask));
  EXPECT_FALSE(TrianglesOf(Roof(), kBuildingRoofPart).empty());
  std::vector<float> slopes;
  std::vector<Point3> footprint;
  SetOutline(ask.corners);
  ASSERT_TRUE(PrepareBuildingFootprint(outline_, 30.0f, footprint, slopes));
  ASSERT_EQ(slopes.size(), 4u);
  EXPECT_FLOAT_EQ(slopes[0], 30.0f * 0.017453292f);
  for (size_t i = 1; i < slopes.size(); ++i) EXPECT_FLOAT_EQ(slopes[i], kGableSlope);
}

TEST_F(BuildingModelTest, InvalidShapesAreLoggedAndBuildWhatTheyCan) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    const char* log;
    bool walls;
  };
  const Case cases[] = {
      {"no points", {}, kShapeMessage, false},
      {"two points", {{0, 0}, {100, 0}}, kShapeMessage, false},
      {"all in a line", {{0, 0}, {100, 1}, {200, 0}, {300, 1}}, kShapeMessage, false},
      {"a sliver within the cleaning tolerance",
       {{0, 0}, {0, 1}, {300, 1}, {300, 0}},
       kShapeMessage,
       false},
      // Crossing edges: the walls stand, the roof cannot be solved.
      {"bow tie", {{0, 0}, {0, 200}, {200, 0}, {200, 200}}, kRoofMessage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = c.corners;
    EXPECT_FALSE(Build(ask));
    EXPECT_EQ(Logged(c.log), 1);
    EXPECT_EQ(Logged(kShapeMessage) + Logged(kRoofMessage), 1);
    EXPECT_TRUE(TrianglesOf(Roof(), kBuildingRoofPart).empty());
    EXPECT_EQ(!TrianglesOf(Walls(), kBuildingWallPart).empty(), c.walls);
    if (!c.walls) {
      // Only the empty root is left.
      ASSERT_NE(model_.RootPart(), nullptr);
      EXPECT_TRUE(model_.RootPart()->Children().empty());
      EXPECT_TRUE(model_.RootPart()->Meshes().empty());
    }
  }
}

TEST_F(BuildingModelTest, PartsMaterialsAndIds) {
  struct Case {
    const char* name;
    float pitch;
    // Part name, then the part ids of its meshes in order (first mesh of
    // each builder).
    std::vector<int> walls;
    std::vector<int> roof;
  };
  const Case cases[] = {
      {"pitched", 35.0f, {kBuildingWallPart, kBuildingTrimPart}, {kBuildingRoofPart}},
      {"flat", 0.0f, {kBuildingWallPart, kBuildingTrimPart}, {kBuildingFlatRoofPart}},
  };
  const ControlRef houseRef(static_cast<const Control*>(&house_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask ask;
    ask.corners = Rectangle(240, 360, 1, 0);
    ask.pitch = c.pitch;
    ask.trimColor = 0xFF336699u;
    ASSERT_TRUE(Build(ask));
    Part* root = model_.RootPart();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Name().isEmpty());
    ASSERT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->Children()[0]->Name(), QStringLiteral("Walls"));
    EXPECT_EQ(root->Children()[1]->Name(), QStringLiteral("Roof"));
    for (auto [part, ids] : {std::pair{Walls(), c.walls}, std::pair{Roof(), c.roof}}) {
      std::vector<int> seen;
      for (const Mesh* mesh : part->Meshes()) {
        const RenderMaterial& material = mesh->Material();
        const int id = material.RenderClass();
        if (seen.empty() || seen.back() != id) seen.push_back(id);
        // Walls and pitched roofs are bound by the house at draw time;
        // trims and flat roofs keep their own material.
        const bool owned = id == kBuildingWallPart || id == kBuildingRoofPart;
        EXPECT_EQ(material.Owner().GetIndex(), owned ? houseRef.GetIndex() : -1) << id;
        EXPECT_EQ(material.Owner().GetSerial(), owned ? houseRef.GetSerial() : 0u) << id;
        // The trim shows its colour through a one-colour texture.
        if (id == kBuildingTrimPart) {
          EXPECT_EQ(material.TextureName(), FormatColorTextureKey(0xFF336699u));
        } else {
          EXPECT_NE(material.TextureName(), FormatColorTextureKey(0xFF336699u));
        }
      }
      EXPECT_EQ(seen, ids);
    }
  }
}

TEST_F(BuildingModelTest, EachBuildReplacesTheWholeTree) {
  Ask ask;
  ask.corners = LShape();
  ASSERT_TRUE(Build(ask));
  const int first = model_.TriangleCount();
  ASSERT_TRUE(Build(ask));
  EXPECT_EQ(model_.TriangleCount(), first);
  EXPECT_EQ(model_.RootPart()->Children().size(), 2u);
  // A model that was never loaded is built without looking for a file.
  Model fresh(QStringLiteral("Building2"));
  SetOutline(ask.corners);
  EXPECT_TRUE(BuildBuildingModel(nullptr, fresh, outline_, 35.0f, nullptr, nullptr, 0xFFFFFFFFu,
                                 120.0f, 0.0f, 12.0f, 4.0f, 4.0f, 0.0f));
  EXPECT_NE(fresh.FindPart(QStringLiteral("Roof")), nullptr);
  for (const QString& line : app_.logLines) EXPECT_FALSE(line.startsWith(QStringLiteral("Model ")));
  fresh.SetRootPart(new Part(QString(), &fresh));
}

}  // namespace
