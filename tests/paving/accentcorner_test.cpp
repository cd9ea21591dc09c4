// Corner types of accent strips: how the band's two runs meet where an
// L-shaped path turns. The band fills the same L whatever the type; the
// type decides which run (and so which way the texture runs) covers the
// square where the runs meet: a mitre splits it along its diagonal,
// "Square Left" lets the run that leaves the corner cover all of it, and
// "Square Right" lets the run that arrives cover it and stops the run that
// leaves at the arriving run's back edge.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "objects/paving/accent.h"
#include "support/fakeapp.h"

namespace {

// The legs whose pieces cover a plan point, as bits. A piece belongs to the
// leg along which its texture runs (u grows along the path).
enum Leg { kNone = 0, kAlongX = 1, kAlongZ = 2 };
// The runs, as the corner sees them.
enum Run { kNoRun = 0, kArriving = 1, kLeaving = 2 };
int RunsAt(const AccentObject& strip, float x, float z) {
  int runs = kNone;
  for (const AccentSurface& surface : strip.GetSurfaces()) {
    for (const VertexPolygon& t : surface.polygons) {
      if (t.size() != 3) continue;
      const float det = (t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z);
      if (std::fabs(det) < 1e-6f) continue;
      // Barycentric weights of the point.
      const float b1 = ((x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (z - t[0].z)) / det;
      const float b2 = ((t[1].x - t[0].x) * (z - t[0].z) - (x - t[0].x) * (t[1].z - t[0].z)) / det;
      if (b1 < 0.0f || b2 < 0.0f || b1 + b2 > 1.0f) continue;
      // The gradient of u in plan.
      const float du1 = t[1].u - t[0].u;
      const float du2 = t[2].u - t[0].u;
      const float dudx = (du1 * (t[2].z - t[0].z) - du2 * (t[1].z - t[0].z)) / det;
      const float dudz = ((t[1].x - t[0].x) * du2 - (t[2].x - t[0].x) * du1) / det;
      runs |= std::fabs(dudx) > std::fabs(dudz) ? kAlongX : kAlongZ;
    }
  }
  return runs;
}

std::unique_ptr<AccentStrip> MakeStrip(int corner, bool switched) {
  // 100 along x, then 80 along z; the band lies inside the turn, or
  // outside it with the sides switched (the leaving leg then runs along x).
  const std::vector<Point3> path{Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 80)};
  auto strip = std::make_unique<AccentStrip>(1, 1);
  strip->InitFromPoints(path, std::vector<int32_t>(path.size(), kPointLine), false);
  strip->SetProp(AccentStrip::kPropSwitchSides, switched ? QStringLiteral("1") : QStringLiteral("0"));
  strip->SetProp(AccentStrip::kPropCornerType, QString::number(corner));
  return strip;
}

TEST(AccentStripCorner, TheTypeDecidesWhichRunCoversTheCorner) {
  FakeApp app;
  struct Probe {
    float x;
    float z;
  };
  struct Case {
    int corner;
    bool switched;
    // Two points of the corner square: on the arriving leg's side of its
    // diagonal, and on the leaving leg's side.
    Probe nearArriving;
    Probe nearLeaving;
    int expectNearArriving;
    int expectNearLeaving;
  };
  // Inside the turn the corner square is x 90..100, z 0..10, its diagonal
  // x + z = 100; outside it (the path walked back) x 100..110, z -10..0,
  // the diagonal x + z = 100 again. With the sides switched the leg along
  // z is the arriving one.
  const Case cases[] = {
      {AccentStrip::kCornerMiter, false, {96, 2}, {98, 8}, kArriving, kLeaving},
      {AccentStrip::kCornerMiter, true, {108, -2}, {102, -8}, kArriving, kLeaving},
      {AccentStrip::kCornerSquareLeft, false, {96, 2}, {98, 8}, kLeaving, kLeaving},
      {AccentStrip::kCornerSquareLeft, true, {108, -2}, {102, -8}, kLeaving, kLeaving},
      {AccentStrip::kCornerSquareRight, false, {96, 2}, {98, 8}, kArriving, kArriving},
      {AccentStrip::kCornerSquareRight, true, {108, -2}, {102, -8}, kArriving, kArriving},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner << " switched " << c.switched);
    const std::unique_ptr<AccentStrip> strip = MakeStrip(c.corner, c.switched);
    // The leg along x arrives on the drawn path and leaves on the switched
    // one.
    auto runs = [&](float x, float z) {
      const int legs = RunsAt(*strip, x, z);
      const int alongX = c.switched ? kLeaving : kArriving;
      const int alongZ = c.switched ? kArriving : kLeaving;
      return ((legs & kAlongX) ? alongX : 0) | ((legs & kAlongZ) ? alongZ : 0);
    };
    const int atArriving = runs(c.nearArriving.x, c.nearArriving.z);
    const int atLeaving = runs(c.nearLeaving.x, c.nearLeaving.z);
    // Exactly one run covers each point of the corner square: the other
    // run neither overlaps it nor leaves it uncovered.
    EXPECT_EQ(atArriving, c.expectNearArriving);
    EXPECT_EQ(atLeaving, c.expectNearLeaving);
    // Across the cut-back run, just short of the other run's near side,
    // the cut-back run is still there; just past it, it is not. Square
    // Left cuts back the arriving run, Square Right the leaving one.
    if (c.corner != AccentStrip::kCornerMiter) {
      const bool right = c.corner == AccentStrip::kCornerSquareRight;
      const int cut = right ? kLeaving : kArriving;
      // Inside the turn the near sides are the back edges x = 90 (leg
      // along z) and z = 10 (leg along x); outside it the front edges
      // x = 100 and z = 0.
      Probe before, after;
      if (!c.switched) {
        before = right ? Probe{95, 10.2f} : Probe{89.8f, 5};
        after = right ? Probe{95, 9.8f} : Probe{90.2f, 5};
      } else {
        before = right ? Probe{99.8f, -5} : Probe{105, 0.2f};
        after = right ? Probe{100.2f, -5} : Probe{105, -0.2f};
      }
      EXPECT_TRUE(runs(before.x, before.z) & cut) << "before the cut";
      EXPECT_FALSE(runs(after.x, after.z) & cut) << "past the cut";
    }
    // Away from the corner each leg is covered by its own run only.
    EXPECT_EQ(RunsAt(*strip, 50, c.switched ? -5 : 5), kAlongX);
    EXPECT_EQ(RunsAt(*strip, c.switched ? 105 : 95, 40), kAlongZ);
  }
}

TEST(AccentStripCorner, TheBandsOutlineIsTheSameLForEveryType) {
  FakeApp app;
  for (bool switched : {false, true}) {
    const std::unique_ptr<AccentStrip> mitre = MakeStrip(AccentStrip::kCornerMiter, switched);
    ASSERT_EQ(mitre->GetLoops().size(), 1u);
    const std::vector<Point3>& outline = mitre->GetLoops()[0].points;
    // The L's six corners: the outer one sharp, not rounded.
    ASSERT_EQ(outline.size(), 6u);
    const Point3 outer = switched ? Point3(110, 0, -10) : Point3(100, 0, 0);
    bool found = false;
    for (const Point3& p : outline) found |= p.Distance(outer) < 0.01f;
    EXPECT_TRUE(found) << "switched " << switched;
    for (int corner : {AccentStrip::kCornerSquareLeft, AccentStrip::kCornerSquareRight}) {
      const std::unique_ptr<AccentStrip> square = MakeStrip(corner, switched);
      ASSERT_EQ(square->GetLoops().size(), 1u);
      const std::vector<Point3>& other = square->GetLoops()[0].points;
      ASSERT_EQ(other.size(), outline.size());
      for (size_t i = 0; i < other.size(); ++i)
        EXPECT_LT(other[i].Distance(outline[i]), 0.001f) << "corner " << corner << " point " << i;
      EXPECT_NEAR(square->GetArea(), mitre->GetArea(), 0.01f);
    }
  }
}

}  // namespace
