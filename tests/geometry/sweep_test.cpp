#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "geometry/profilesweeper.h"
#include "geometry/queries.h"

namespace {

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
Point3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

std::vector<Point3> Square(float side) {
  return {{0, 0, 0}, {side, 0, 0}, {side, 0, side}, {0, 0, side}};
}

// The face normal as the mesh layer computes it.
Point3 FaceNormal(const Vertex& a, const Vertex& b, const Vertex& c) {
  return (PositionOf(c) - PositionOf(a)).Cross(PositionOf(a) - PositionOf(b));
}

// Every triangle with an area faces the way its vertex normals point.
// underside (when given) leaves out the triangles lying flat at that
// height.
void ExpectFacesAgreeWithNormals(const MeshBuilder& builder, const float* underside = nullptr) {
  const auto& v = builder.Vertices();
  const auto& idx = builder.Indices();
  int checked = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    Point3 face = FaceNormal(a, b, c);
    if (face.Normalize() < 1e-4f) continue;
    if (underside && std::fabs(a.y - *underside) < 1e-3f && std::fabs(b.y - *underside) < 1e-3f &&
        std::fabs(c.y - *underside) < 1e-3f) {
      continue;
    }
    Point3 mean = NormalOf(a) + NormalOf(b) + NormalOf(c);
    mean.Normalize();
    ASSERT_GT(face.Dot(mean), 0.0f) << "triangle " << t / 3 << " at " << a.x << ", " << a.y
                                    << ", " << a.z;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Edges used by a single triangle, with the vertices compared by position
// (texture seams do not count as holes).
std::vector<std::pair<Point3, Point3>> OpenEdges(const MeshBuilder& builder) {
  const auto& v = builder.Vertices();
  const auto& idx = builder.Indices();
  auto key = [](const Point3& p) {
    return std::make_tuple(std::lround(p.x * 1000), std::lround(p.y * 1000),
                           std::lround(p.z * 1000));
  };
  using Key = decltype(key(Point3()));
  std::map<std::pair<Key, Key>, int> uses;
  std::map<std::pair<Key, Key>, std::pair<Point3, Point3>> ends;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const Point3 p = PositionOf(v[idx[t + e]]);
      const Point3 q = PositionOf(v[idx[t + (e + 1) % 3]]);
      Key kp = key(p), kq = key(q);
      if (kp == kq) continue;
      const auto edge = kp < kq ? std::make_pair(kp, kq) : std::make_pair(kq, kp);
      ++uses[edge];
      ends[edge] = {p, q};
    }
  }
  std::vector<std::pair<Point3, Point3>> open;
  for (const auto& [edge, count] : uses) {
    if (count == 1) open.push_back(ends[edge]);
  }
  return open;
}

float PlanDistanceToLoop(const Point3& p, const std::vector<Point3>& loop) {
  float best = 1e9f;
  for (size_t k = 0; k < loop.size(); ++k) {
    Point3 a = loop[k], b = loop[(k + 1) % loop.size()];
    a.y = b.y = 0.0f;
    Point3 on;
    ClosestPointOnSegment(on, Point3(p.x, 0.0f, p.z), a, b);
    best = std::min(best, on.Distance(Point3(p.x, 0.0f, p.z)));
  }
  return best;
}

ProfileSweepOptions EasedEdge(bool closed) {
  ProfileSweepOptions o;
  o.kind = 1;
  o.width = 12.0f;
  o.height = 2.0f;
  o.depth = 1.0f;
  o.closed = closed;
  return o;
}

TEST(ProfileSweeperTest, ProfileCodeFollowsKindVariantAndHeight) {
  const struct {
    uint32_t kind;
    bool variant, quarterRound;
    float height;
    int code;
  } cases[] = {
      {0, false, false, 2.0f, 0}, {1, false, false, 2.0f, 1}, {1, true, false, 2.0f, 2},
      {2, false, false, 2.0f, 3}, {3, true, false, 2.0f, 4},  {4, false, false, 2.0f, 7},
      {4, true, false, 2.0f, 8},  {2, true, true, 2.0f, 5},   {4, true, true, 0.005f, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileSweeper::ProfileCodeFor(c.kind, c.variant, c.quarterRound, c.height), c.code)
        << c.kind << " " << c.variant << " " << c.quarterRound << " " << c.height;
  }
}

// A closed square swept all round: no caps, and the band closes on itself,
// so the only open edges are the two rims (the back lip on the back line
// and the underside's end on the front line).
TEST(ProfileSweeperTest, ClosedSquareSweepHasClosedSeams) {
  ProfileSweeper sweeper;
  sweeper.Sweep(Square(100.0f), {1, 1, 1, 1}, {0, 0, 0, 0}, EasedEdge(true));
  const MeshBuilder& main = sweeper.MainBuilder();
  ASSERT_GT(main.TriangleCount(), 0u);
  EXPECT_EQ(sweeper.NoseBuilder().TriangleCount(), 0u);
  EXPECT_EQ(sweeper.Profile().vertices.size(), 11u);

  // The back line is the square offset by 12: arcs (extra points) where the
  // offset lies outside the turn.
  const auto& front = sweeper.Front();
  const auto& back = sweeper.Back();
  ASSERT_EQ(front.size(), back.size());
  EXPECT_GE(front.size(), 4u);
  for (size_t i = 0; i < front.size(); ++i) {
    EXPECT_NEAR(PlanDistanceToLoop(back[i], Square(100.0f)), 12.0f, 0.05f);
  }

  const auto open = OpenEdges(main);
  ASSERT_FALSE(open.empty());
  for (const auto& [p, q] : open) {
    for (const Point3& e : {p, q}) {
      const bool backRim = std::fabs(e.y - 0.0f) < 1e-3f && PlanDistanceToLoop(e, back) < 0.01f;
      const bool frontRim =
          std::fabs(e.y + 2.0f) < 1e-3f && PlanDistanceToLoop(e, front) < 0.01f;
      EXPECT_TRUE(backRim || frontRim) << e.x << ", " << e.y << ", " << e.z;
    }
  }
  ExpectFacesAgreeWithNormals(main);
}

// Open, the run's ends reach beyond the path by the overhang and each end
// returns the nose: the caps face outwards like the rest of the band.
TEST(ProfileSweeperTest, OpenPathGetsExtendedEndsWithCaps) {
  const std::vector<Point3> path = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
  ProfileSweeper open;
  open.Sweep(path, {1, 1, 1}, {}, EasedEdge(false));
  const MeshBuilder& main = open.MainBuilder();
  float minX = 1e9f, maxZ = -1e9f;
  for (const Vertex& v : main.Vertices()) {
    minX = std::min(minX, v.x);
    maxZ = std::max(maxZ, v.z);
  }
  // Extended by depth - noseRadius = 1 at both ends.
  EXPECT_NEAR(minX, -1.0f, 1e-3f);
  EXPECT_NEAR(maxZ, 101.0f, 1e-3f);
  ExpectFacesAgreeWithNormals(main);

  // Without caps (a profile without a front range) the same band has
  // fewer triangles.
  ProfileSweepOptions quarter = EasedEdge(false);
  quarter.quarterRound = true;
  ProfileSweeper uncapped;
  uncapped.Sweep(path, {1, 1, 1}, {}, quarter);
  EXPECT_GT(uncapped.MainBuilder().TriangleCount(), 0u);
  ExpectFacesAgreeWithNormals(uncapped.MainBuilder());
}

// The caps of two-sided profiles pair the front edge with the back edge
// vertex for vertex. The eased edge's last front vertex lies under the
// overhang while the back edge ends on the back line, so the last quad of
// the return lies folded on the underside; everything that shows faces
// outwards.
TEST(ProfileSweeperTest, CapsOfTwoSidedProfilesFaceOutwards) {
  const float underside = -2.0f;
  for (uint32_t kind : {1u, 2u, 4u}) {
    SCOPED_TRACE(kind);
    ProfileSweepOptions o = EasedEdge(false);
    o.kind = kind;
    o.variant = true;
    ProfileSweeper sweeper;
    sweeper.Sweep({{0, 0, 0}, {50, 0, 0}}, {1, 1}, {}, o);
    ExpectFacesAgreeWithNormals(sweeper.MainBuilder(), kind == 1 ? &underside : nullptr);
    if (kind == 4) ExpectFacesAgreeWithNormals(sweeper.NoseBuilder());
  }
}

TEST(ProfileSweeperTest, FlatStripForZeroHeightSendsNothingToTheNose) {
  ProfileSweepOptions o = EasedEdge(true);
  o.kind = 4;
  o.height = 0.0f;
  ProfileSweeper sweeper;
  sweeper.Sweep(Square(100.0f), {1, 1, 1, 1}, {}, o);
  EXPECT_EQ(sweeper.Profile().vertices.size(), 2u);
  EXPECT_EQ(sweeper.NoseBuilder().TriangleCount(), 0u);
  // One quad per swept segment.
  EXPECT_EQ(sweeper.MainBuilder().TriangleCount(), 2u * sweeper.Front().size());
  ExpectFacesAgreeWithNormals(sweeper.MainBuilder());
}

TEST(ProfileSweeperTest, KindFourDrawsTheNoseInTheSecondMaterial) {
  ProfileSweepOptions o = EasedEdge(true);
  o.kind = 4;
  ProfileSweeper sweeper;
  sweeper.Sweep(Square(100.0f), {1, 1, 1, 1}, {}, o);
  EXPECT_GT(sweeper.NoseBuilder().TriangleCount(), 0u);
  EXPECT_GT(sweeper.MainBuilder().TriangleCount(), 0u);
  ExpectFacesAgreeWithNormals(sweeper.NoseBuilder());
}

TEST(ProfileSweeperTest, KindThreeMapsTexturesOnThePlan) {
  ProfileSweepOptions o = EasedEdge(false);
  o.kind = 3;
  ProfileSweeper sweeper;
  sweeper.Sweep({{0, 0, 0}, {60, 0, 0}, {60, 0, 60}}, {1, 1, 1}, {}, o);
  ASSERT_GT(sweeper.MainBuilder().TriangleCount(), 0u);
  for (const Vertex& v : sweeper.MainBuilder().Vertices()) {
    EXPECT_NEAR(v.u, v.x / 36.0f, 1e-4f);
    EXPECT_NEAR(v.v, v.z / 36.0f, 1e-4f);
  }
}

TEST(ProfileSweeperTest, UnsweptSegmentMakesNothingAndEndsTheRuns) {
  const std::vector<Point3> path = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
  ProfileSweeper sweeper;
  sweeper.Sweep(path, {1, 0, 1, 1}, {}, EasedEdge(false));
  ASSERT_EQ(sweeper.Front().size(), 4u);
  bool leftRun = false, rightRun = false;
  for (const Vertex& v : sweeper.MainBuilder().Vertices()) {
    // Nothing between the runs (their ends reach 1 inch past them).
    EXPECT_FALSE(v.x > 101.0f + 1e-3f && v.x < 199.0f - 1e-3f) << v.x;
    leftRun |= v.x < 50.0f;
    rightRun |= v.x > 250.0f;
  }
  EXPECT_TRUE(leftRun);
  EXPECT_TRUE(rightRun);
  ExpectFacesAgreeWithNormals(sweeper.MainBuilder());
}

TEST(ProfileSweeperTest, NegativeSideSweepsTheOtherSideReversed) {
  const std::vector<Point3> path = {{0, 0, 0}, {100, 0, 0}};
  ProfileSweeper plus, minus;
  plus.Sweep(path, {1, 1}, {}, EasedEdge(false));
  ProfileSweepOptions o = EasedEdge(false);
  o.side = -1.0f;
  minus.Sweep(path, {1, 1}, {}, o);
  ASSERT_EQ(minus.Front().size(), 2u);
  // The path comes back reversed and the back line lies on the other side.
  EXPECT_EQ(minus.Front()[0], path[1]);
  EXPECT_NEAR(plus.Back()[0].z, 12.0f, 1e-4f);
  EXPECT_NEAR(minus.Back()[0].z, -12.0f, 1e-4f);
  EXPECT_EQ(minus.MainBuilder().TriangleCount(), plus.MainBuilder().TriangleCount());
  ExpectFacesAgreeWithNormals(minus.MainBuilder());
}

TEST(ProfileSweeperTest, TextureAcrossTheProfile) {
  ProfileSweeper plain;
  plain.Sweep({{0, 0, 0}, {100, 0, 0}}, {1, 1}, {}, EasedEdge(false));
  EXPECT_FLOAT_EQ(plain.ProfileTextureScale(), 1.0f);
  float maxV = 0.0f;
  for (const Vertex& v : plain.MainBuilder().Vertices()) maxV = std::max(maxV, v.v);
  EXPECT_NEAR(maxV, plain.Profile().length / 36.0f, 1e-4f);

  ProfileSweepOptions fitted = EasedEdge(false);
  fitted.texture = SweepTextureFit{2.0f, 24.0f, 12.0f, 256};
  ProfileSweeper fit;
  fit.Sweep({{0, 0, 0}, {100, 0, 0}}, {1, 1}, {}, fitted);
  EXPECT_TRUE(fit.FitTexture());
  EXPECT_NEAR(fit.ProfileTextureScale(), 36.0f / fit.Profile().length * 12.0f / 24.0f, 1e-5f);
}

TEST(ProfileSweeperTest, BadInputMakesNothing) {
  ProfileSweeper one;
  one.Sweep({{0, 0, 0}}, {1}, {}, EasedEdge(false));
  EXPECT_TRUE(one.Front().empty());
  ProfileSweepOptions o = EasedEdge(false);
  o.kind = 5;
  ProfileSweeper badKind;
  badKind.Sweep({{0, 0, 0}, {10, 0, 0}}, {1, 1}, {}, o);
  EXPECT_TRUE(badKind.Front().empty());
  EXPECT_EQ(badKind.MainBuilder().TriangleCount(), 0u);
  // Flag lists shorter than the path count as unswept, ordinary corners.
  ProfileSweeper shortFlags;
  shortFlags.Sweep(Square(50.0f), {1}, {}, EasedEdge(false));
  EXPECT_GT(shortFlags.MainBuilder().TriangleCount(), 0u);
}

TEST(ProfileSweeperTest, KindZeroPreparesTheLinesForTheOutline) {
  ProfileSweepOptions o = EasedEdge(false);
  o.kind = 0;
  // The middle point lies on the line and is simplified away.
  ProfileSweeper sweeper;
  sweeper.Sweep({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 0, 100}}, {1, 1, 1, 1}, {}, o);
  EXPECT_EQ(sweeper.MainBuilder().TriangleCount(), 0u);
  std::vector<Point3> outline, points;
  std::vector<uint8_t> flags;
  sweeper.GetBorderOutline(outline, points, flags);
  EXPECT_EQ(outline, sweeper.Front());
  EXPECT_EQ(points, sweeper.Front());
  EXPECT_EQ(outline.size(), 3u);
  EXPECT_EQ(flags, std::vector<uint8_t>(3, 0));
}

TEST(ProfileSweeperTest, ClosedOutlineIsTheBackLine) {
  ProfileSweepOptions o = EasedEdge(true);
  o.side = -1.0f;
  o.squareRunEnds = true;
  ProfileSweeper sweeper;
  sweeper.Sweep(Square(100.0f), {1, 1, 1, 1}, {}, o);
  std::vector<Point3> outline, points;
  std::vector<uint8_t> flags;
  sweeper.GetBorderOutline(outline, points, flags);
  const auto& backCopy = sweeper.BackCopy();
  ASSERT_FALSE(outline.empty());
  for (const Point3& p : outline) {
    EXPECT_NE(std::find(backCopy.begin(), backCopy.end(), p), backCopy.end());
  }
  EXPECT_EQ(points.size(), sweeper.Front().size());
}

// A run that starts at a corner inside the path is squared: its back corner
// moves onto the square line through the front corner, and the outline
// steps across the band there.
TEST(ProfileSweeperTest, SquaredRunEndsMoveTheBackCorner) {
  ProfileSweepOptions o = EasedEdge(false);
  o.squareRunEnds = true;
  o.height = 0.0f;
  ProfileSweeper sweeper;
  // Only the second leg is swept.
  sweeper.Sweep({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, {0, 1, 0}, {}, o);
  const auto& front = sweeper.Front();
  const auto& marks = sweeper.JoinMarks();
  ASSERT_EQ(front.size(), sweeper.BackCopy().size());
  size_t moved = 0;
  for (size_t i = 0; i < front.size(); ++i) {
    if (marks[i] == 0) continue;
    ++moved;
    // The moved back corner lies square across the band from the front
    // corner at (100, 0, 0): on the line z = 0.
    EXPECT_NEAR(sweeper.BackCopy()[i].z, 0.0f, 1e-3f);
  }
  EXPECT_EQ(moved, 1u);
  std::vector<Point3> outline, points;
  std::vector<uint8_t> flags;
  sweeper.GetBorderOutline(outline, points, flags);
  EXPECT_EQ(points.size(), flags.size());
  EXPECT_GT(outline.size(), front.size());
}

// A butt corner (byte 2) cuts back the run that leaves the corner: it starts
// square across the end of the arriving run, reaching one overhang past it,
// with a cap of its own; an ordinary corner meets in a mitre.
TEST(ProfileSweeperTest, ButtCornerCutsBackTheLeavingRun) {
  const std::vector<Point3> path = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
  auto squareStarts = [&](uint8_t cornerByte, MeshBuilder** builder, ProfileSweeper& sweeper) {
    sweeper.Sweep(path, {1, 1, 1}, {0, cornerByte, 0}, EasedEdge(false));
    *builder = &sweeper.MainBuilder();
    int count = 0;
    for (const Vertex& v : sweeper.MainBuilder().Vertices()) {
      if (std::fabs(v.x - 88.0f) < 1e-3f && std::fabs(v.z + 1.0f) < 1e-3f) ++count;
    }
    return count;
  };
  MeshBuilder* builder = nullptr;
  ProfileSweeper mitred, butted, other;
  EXPECT_EQ(squareStarts(0, &builder, mitred), 0);
  EXPECT_GT(squareStarts(2, &builder, butted), 0);
  ExpectFacesAgreeWithNormals(*builder);
  EXPECT_GT(butted.MainBuilder().TriangleCount(), mitred.MainBuilder().TriangleCount());
  squareStarts(3, &builder, other);
  ExpectFacesAgreeWithNormals(*builder);
}

// With a fitted texture the texture restarts at a marked corner: both runs
// meet the corner's mitre in short filler pieces at u = 0. Unmarked, the
// closing run arrives with the length of the whole loop.
TEST(ProfileSweeperTest, FittedTextureRestartsAtMarkedCorners) {
  auto cornerU = [](uint8_t cornerByte) {
    ProfileSweepOptions o = EasedEdge(true);
    o.texture.scale = 2.0f;
    ProfileSweeper sweeper;
    sweeper.Sweep(Square(100.0f), {1, 1, 1, 1}, {cornerByte, 0, 0, 0}, o);
    float maxU = 0.0f;
    for (const Vertex& v : sweeper.MainBuilder().Vertices()) {
      // On the mitre from the front corner (0, 0) to the back corner (12, 12).
      if (std::fabs(v.x - v.z) < 1e-3f && v.x > -2.0f && v.x < 13.0f) {
        maxU = std::max(maxU, v.u);
      }
    }
    return maxU;
  };
  // Four segments of mean length (100 + 76) / 2.
  EXPECT_NEAR(cornerU(0), 4.0f * 88.0f / 36.0f, 1e-3f);
  EXPECT_EQ(cornerU(1), 0.0f);
}

// Random paths (spikes, doubled points, tiny and huge widths), flags and
// corner bytes for every kind: the sweep never makes a vertex that is not
// finite and every index names a vertex.
TEST(ProfileSweeperTest, RandomPathsGiveFiniteMeshes) {
  std::mt19937 random(27);
  std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
  std::uniform_int_distribution<int> byte(0, 3), count(2, 9), kind(0, 4), coin(0, 1);
  for (int round = 0; round < 300; ++round) {
    std::vector<Point3> path;
    std::vector<uint8_t> flags, corners;
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      if (i > 0 && byte(random) == 0) {
        path.push_back(path.back());  // a doubled point
      } else {
        path.emplace_back(coordinate(random), coin(random) ? 0.0f : 5.0f, coordinate(random));
      }
      flags.push_back(static_cast<uint8_t>(coin(random) || coin(random)));
      corners.push_back(static_cast<uint8_t>(byte(random)));
    }
    ProfileSweepOptions o;
    o.kind = static_cast<uint32_t>(kind(random));
    o.variant = coin(random);
    o.closed = coin(random);
    o.side = coin(random) ? 1.0f : -1.0f;
    o.width = coin(random) ? 0.0f : 0.5f + 30.0f * std::abs(coordinate(random)) / 200.0f;
    o.height = coin(random) ? 0.0f : 3.0f;
    o.depth = coin(random) ? 0.0f : 2.0f;
    o.squareRunEnds = coin(random);
    o.moveFrontCorner = coin(random);
    o.texture.scale = coin(random) ? 1.0f : 2.0f;
    ProfileSweeper sweeper;
    sweeper.Sweep(path, flags, corners, o);
    for (const MeshBuilder* builder : {&sweeper.MainBuilder(), &sweeper.NoseBuilder()}) {
      const auto& vertices = builder->Vertices();
      for (const Vertex& v : vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) {
          ASSERT_TRUE(std::isfinite(f)) << "round " << round;
        }
      }
      for (uint32_t index : builder->Indices()) ASSERT_LT(index, vertices.size());
    }
    std::vector<Point3> outline, points;
    std::vector<uint8_t> pointFlags;
    sweeper.GetBorderOutline(outline, points, pointFlags);
    EXPECT_EQ(points.size(), pointFlags.size());
  }
}

}  // namespace
