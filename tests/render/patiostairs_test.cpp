// Patio stairs: step counts and risers, treads with their nosing and
// thickness, risers, side faces of open flights, plan step lines and the
// automatic total rise.
#include "render/patiostairsmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

struct Face {
  Point3 centre;
  Point3 normal;
  float low = 0.0f;
  float high = 0.0f;
  // The largest distance of a corner from the plane z = 0.
  float reach = 0.0f;
  // The normal of the corners' winding.
  Point3 winding;
};

std::vector<Face> FacesOf(const Part* part) {
  std::vector<Face> out;
  if (!part) return out;
  for (const Mesh* mesh : part->Meshes()) {
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* index = mesh->Indices()->Data();
    for (int k = 0; k + 2 < mesh->IndexCount(); k += 3) {
      Face face;
      face.low = 1e9f;
      face.high = -1e9f;
      for (int c = 0; c < 3; ++c) {
        const Vertex& corner = v[index[k + c]];
        face.centre = face.centre + Point3(corner.x, corner.y, corner.z) * (1.0f / 3.0f);
        face.low = std::min(face.low, corner.y);
        face.high = std::max(face.high, corner.y);
        face.reach = std::max(face.reach, std::fabs(corner.z));
      }
      face.normal = Point3(v[index[k]].nx, v[index[k]].ny, v[index[k]].nz);
      const Vertex& a = v[index[k]];
      const Vertex& b = v[index[k + 1]];
      const Vertex& c = v[index[k + 2]];
      TriangleNormal(face.winding, Point3(a.x, a.y, a.z), Point3(b.x, b.y, b.z),
                     Point3(c.x, c.y, c.z));
      out.push_back(face);
    }
  }
  return out;
}

// A probe that meets flat ground at one height, or nothing.
class FlatGround : public StairsGroundProbe {
 public:
  explicit FlatGround(float y, bool present = true) : y_(y), present_(present) {}
  bool Pick(const Point3& from, const Point3& to, Point3& hit) const override {
    if (!present_ || (from.y - y_) * (to.y - y_) > 0.0f) return false;
    const float t = (from.y - y_) / (from.y - to.y);
    hit = from + (to - from) * t;
    return true;
  }

 private:
  float y_;
  bool present_;
};

class PatioStairsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device);
    model.MakeEmpty();
    request.shape = &shape;
    request.rise = 6.0f;
    request.run = 12.0f;
    request.baseHeight = 18.0f;
    request.totalRise = 18.0f;
    SetLine();
  }
  void TearDown() override { SetDevice(previous_); }

  // A straight open flight along x, at the base height.
  void SetLine() {
    shape.SetFromPoints(Matrix4(), {{0, 18, 0}, {100, 18, 0}}, {0, 0}, false);
  }
  void SetSquare() {
    shape.SetFromPoints(Matrix4(), {{0, 18, 0}, {0, 18, 100}, {100, 18, 100}, {100, 18, 0}},
                        {0, 0, 0, 0}, true);
  }
  int Build() { return BuildPatioStairsMesh(model, nullptr, request, lines); }
  Part* Child(const char* name) { return model.FindPart(QString::fromLatin1(name)); }

  FakeApp app;
  NullDevice device;
  Model model{QStringLiteral("patio stairs")};
  Shape shape;
  PatioStairsRequest request;
  std::vector<Polyline> lines;

 private:
  Device* previous_ = nullptr;
};

TEST(PatioStairsCount, StepsShareTheTotalRise) {
  struct Case {
    float total;
    float rise;
    int count;
    float riser;
  };
  for (const Case& c : {Case{18.0f, 6.0f, 3, 6.0f}, Case{18.02f, 6.0f, 4, 4.505f},
                        Case{6.0f, 6.0f, 1, 6.0f}, Case{4.0f, 6.0f, 1, 4.0f},
                        Case{0.0f, 6.0f, 1, 0.0f}, Case{0.005f, 6.0f, 1, 0.005f}}) {
    SCOPED_TRACE(::testing::Message() << c.total << " / " << c.rise);
    float riser = -1.0f;
    EXPECT_EQ(PatioStairsStepCount(c.total, c.rise, &riser), c.count);
    EXPECT_TRUE(std::isfinite(riser));
    EXPECT_NEAR(riser, c.riser, 1e-4f);
  }
}

TEST_F(PatioStairsTest, ModelLayoutAndTreadLevels) {
  ASSERT_EQ(Build(), 3);
  Part* root = model.RootPart();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Children().size(), 2u);
  EXPECT_EQ(root->Children()[0]->Name(), QStringLiteral("Horiz"));
  EXPECT_EQ(root->Children()[1]->Name(), QStringLiteral("Vert"));
  EXPECT_TRUE(root->Children()[1]->HasFlag(Part::kUnpickableInPlan));
  EXPECT_FALSE(root->Children()[0]->HasFlag(Part::kUnpickableInPlan));
  for (Part* part : root->Children()) {
    ASSERT_FALSE(part->Meshes().empty());
    for (const Mesh* mesh : part->Meshes()) EXPECT_EQ(mesh->Material().RenderClass(), 0);
  }

  // Tread tops at the base height and one riser below each other, each
  // with its underside an inch lower.
  std::vector<float> tops, undersides;
  for (const Face& f : FacesOf(Child("Horiz"))) {
    if (f.normal.y > 0.99f) tops.push_back(f.centre.y);
    if (f.normal.y < -0.99f) undersides.push_back(f.centre.y);
  }
  for (float level : {18.0f, 12.0f, 6.0f}) {
    EXPECT_TRUE(std::any_of(tops.begin(), tops.end(),
                            [&](float y) { return std::fabs(y - level) < 1e-3f; }))
        << level;
    EXPECT_TRUE(std::any_of(undersides.begin(), undersides.end(),
                            [&](float y) { return std::fabs(y - (level - 1.0f)) < 1e-3f; }))
        << level;
  }
  for (float y : tops) EXPECT_LE(y, 18.0f + 1e-4f);
  // Nothing reaches below the bottom.
  for (const char* name : {"Horiz", "Vert"}) {
    for (const Face& f : FacesOf(Child(name))) EXPECT_GE(f.low, -1e-3f);
  }
}

// Tread tops map the texture by plan position about the centre of the
// curve's bounds, 36 inches a repeat, each tread shifted further from the
// one above it.
TEST_F(PatioStairsTest, TreadTexturesShiftFromStepToStep) {
  ASSERT_EQ(Build(), 3);
  struct Case {
    float level;
    float shiftU;
    float shiftV;
  };
  int seen = 0;
  for (const Case& c : {Case{18.0f, 0.0f, 0.0f}, Case{12.0f, 1.3f, 1.8f}, Case{6.0f, 3.9f, 5.4f}}) {
    for (const Mesh* mesh : Child("Horiz")->Meshes()) {
      const Vertex* v = mesh->Vertices()->Data();
      for (int k = 0; k < mesh->VertexCount(); ++k) {
        if (v[k].ny < 0.99f || std::fabs(v[k].y - c.level) > 1e-3f) continue;
        ++seen;
        EXPECT_NEAR(v[k].u, (v[k].x - 50.0f) / 36.0f + c.shiftU, 1e-4f) << c.level;
        EXPECT_NEAR(v[k].v, v[k].z / 36.0f + c.shiftV, 1e-4f) << c.level;
      }
    }
  }
  EXPECT_GT(seen, 0);
}

// The first tread spans the run plus the one-inch nosing away from the
// curve; the riser under its back edge stands at the run, from the tread's
// underside down to the next tread's top. Switching sides descends to the
// other side of the curve.
TEST_F(PatioStairsTest, TreadsReachOverTheRiserBelowOnTheChosenSide) {
  float side[2] = {0.0f, 0.0f};
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "switched" : "default");
    request.sideSwitch = switched;
    ASSERT_EQ(Build(), 3);
    // The first tread, top and underside, reaches the run and the nosing
    // from the curve.
    for (float level : {18.0f, 17.0f}) {
      float reach = 0.0f;
      for (const Face& f : FacesOf(Child("Horiz"))) {
        if (std::fabs(f.normal.y) < 0.99f || std::fabs(f.centre.y - level) > 1e-3f) continue;
        reach = std::max(reach, f.reach);
        side[switched] += f.centre.z;
      }
      EXPECT_NEAR(reach, 13.0f, 1e-3f) << level;
    }
    bool riserAtRun = false;
    for (const Face& f : FacesOf(Child("Vert"))) {
      if (std::fabs(std::fabs(f.centre.z) - 12.0f) < 1e-3f && std::fabs(f.high - 17.0f) < 1e-3f &&
          std::fabs(f.low - 12.0f) < 1e-3f) {
        riserAtRun = true;
      }
      // No vertical face stands beyond the first tread's nosing at its
      // level.
      if (f.high > 17.5f) EXPECT_LE(std::fabs(f.centre.z), 13.0f + 1e-3f);
    }
    EXPECT_TRUE(riserAtRun);
  }
  EXPECT_LT(side[0] * side[1], 0.0f);
}

// An open flight has two side faces and its plan outline among the step
// lines; a closed one has neither, but a line per step and one for its
// top edge.
TEST_F(PatioStairsTest, OpenAndClosedFlightsDrawTheirEnds) {
  struct Case {
    bool closed;
    size_t lines;
    bool sideFaces;
  };
  for (const Case& c : {Case{false, 3, true}, Case{true, 4, false}}) {
    SCOPED_TRACE(c.closed ? "closed" : "open");
    if (c.closed) SetSquare(); else SetLine();
    ASSERT_EQ(Build(), 3);
    EXPECT_EQ(lines.size(), c.lines);
    for (const Polyline& line : lines) EXPECT_EQ(line.closed, c.closed || &line == &lines.back());
    bool sideFaces = false;
    for (const Face& f : FacesOf(Child("Horiz"))) {
      if (std::fabs(f.normal.y) > 0.01f) continue;
      sideFaces = true;
      // The side faces look out of the flight's ends.
      EXPECT_GT(f.normal.x * (f.centre.x - 50.0f), 0.0f);
    }
    EXPECT_EQ(sideFaces, c.sideFaces);
    // Every tread has its top, and a closed flight descends outwards.
    for (float level : {18.0f, 12.0f, 6.0f}) {
      bool top = false;
      for (const Face& f : FacesOf(Child("Horiz"))) {
        if (f.normal.y < 0.99f || std::fabs(f.centre.y - level) > 1e-3f) continue;
        top = true;
        if (c.closed && level == 18.0f) {
          const Point3& m = f.centre;
          EXPECT_FALSE(m.x > 0.0f && m.x < 100.0f && m.z > 0.0f && m.z < 100.0f);
          EXPECT_TRUE(m.x >= -13.001f && m.x <= 113.001f && m.z >= -13.001f && m.z <= 113.001f);
        }
      }
      EXPECT_TRUE(top) << level;
    }
    for (const char* name : {"Horiz", "Vert"}) {
      for (const Face& f : FacesOf(Child(name))) {
        // Slivers of collinear outline points have no winding to check.
        if (f.winding.Length() < 0.5f) continue;
        EXPECT_GT(f.winding.Dot(f.normal), 0.0f) << name;
      }
    }
  }
}

TEST_F(PatioStairsTest, AutomaticTotalRiseMeasuresTheGround) {
  request.autoTotalRise = true;
  request.totalRise = 100.0f;
  struct Case {
    const char* what;
    FlatGround ground;
    int steps;
  };
  for (const Case& c : {Case{"nothing below", FlatGround(0.0f, false), 1},
                        Case{"ground 30 below", FlatGround(-12.0f), 5},
                        Case{"ground close below", FlatGround(16.0f), 1}}) {
    SCOPED_TRACE(c.what);
    request.probe = &c.ground;
    EXPECT_EQ(Build(), c.steps);
  }
  request.probe = nullptr;
  EXPECT_EQ(Build(), 1);
}

TEST_F(PatioStairsTest, SizesThatCannotBeBuiltBuildNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float rise;
    float total;
  };
  // A tiny rise or a huge total would need millions of steps (or more than
  // an int can count).
  for (const Case& c : {Case{0.0f, 18.0f}, Case{-6.0f, 18.0f}, Case{nan, 18.0f},
                        Case{6.0f, nan}, Case{1e-6f, 18.0f}, Case{6.0f, 1e12f}}) {
    request.rise = c.rise;
    request.totalRise = c.total;
    EXPECT_EQ(Build(), 0);
    EXPECT_TRUE(lines.empty());
    ASSERT_NE(model.RootPart(), nullptr);
    for (Part* part : model.RootPart()->Children()) EXPECT_TRUE(part->Meshes().empty());
  }
}

}  // namespace
