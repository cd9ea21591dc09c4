// Clip flags and box visibility, screen rectangles, the eight-direction
// snap, grid index lists and the band between two polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/clipflags.h"
#include "geometry/meshstorage.h"
#include "geometry/vertex.h"
#include "util/appservices.h"

namespace {

// Checks the clip-space, screen-space and mesh-index helpers mostly through tables of named cases,
// each run through the function and compared with values worked out by hand. Functions that reach
// for process-wide services get fakes: the main view and mesh maker fakes register themselves on
// construction and put the previous one back on destruction, so scope decides what a call sees.
// The index buffer fake is passed in directly and records what was locked and written. The band
// tests read the results back from a MeshBuilder, or from what the mesh maker fake recorded. Fatal
// paths run in a child process that exits with a known code.
constexpr float kEps = 1e-4f;

// A main view for the length of a scope. Instances must be destroyed in the reverse order of their
// construction, as locals are, or the wrong previous source would be restored.
class FakeMainView : public MainViewSource {
 public:
  FakeMainView() { previous_ = SetMainView(this); }
  ~FakeMainView() override { SetMainView(previous_); }
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return context; }

  // Slot and context are read at the time of each call, so a test may change them after
  // construction, when the view is already registered. The box cases treat 2 as the perspective
  // camera, 0 as plan and 1 as top.
  int slot = 2;
  ProjectionContext context;

 private:
  MainViewSource* previous_;
};

// A perspective camera at (0, 0, -10) looking at the origin, 640 x 480.
ProjectionContext MakeCamera() {
  // The field of view is a right angle and the aspect ratio 4:3, so the look-at target, the
  // origin, lands in the middle of the viewport at pixel (320, 240).
  ProjectionContext c;
  c.viewport = ScreenRect(0, 0, 640, 480);
  MakeLookAtMatrix(c.view, Point3(0, 0, -10), Point3(0, 0, 0), Point3(0, 1, 0));
  MakePerspectiveMatrix(c.projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
  // The product is stored separately from its factors, so it has to be formed after both are
  // filled in. View comes first because points multiply from the left, with translation in m[12]
  // to m[14].
  c.viewProjection = c.view * c.projection;
  return c;
}

// ---- Clip flags and boxes.

TEST(ComputeClipFlagsTest, FlagsAndRunningSets) {
  struct Case {
    Point4 point;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0.5f, 1}, 0},
      {{2, 0, 0.5f, 1}, kClipRight},
      {{-2, 0, 0.5f, 1}, kClipLeft},
      {{0, 2, 0.5f, 1}, kClipTop},
      {{0, -2, 0.5f, 1}, kClipBottom},
      {{0, 0, -1, 1}, kClipNear},
      {{0, 0, 0, 1}, 0},  // z exactly 0 is not behind the near plane
      {{0, 0, 2, 1}, kClipFar},
      {{1, -1, 1, 1}, 0},  // on the planes
      {{-3, 3, -1, 1}, kClipLeft | kClipTop | kClipNear},
  };
  for (const Case& c : cases) {
    // The running sets are in-out. A foreign bit in orFlags must survive, which shows that flags
    // are added and not assigned. An andFlags of all ones is the neutral start, so after one point
    // it equals that point's flags.
    uint32_t orFlags = 0x100;
    uint32_t andFlags = 0xFFFFFFFFu;
    EXPECT_EQ(ComputeClipFlags(c.point, orFlags, andFlags), c.flags) << c.point.x;
    EXPECT_EQ(orFlags, c.flags | 0x100);
    EXPECT_EQ(andFlags, c.flags);
  }
  // Two points share one pair of sets here. The first is right of the view, the second right and
  // above: the OR collects both flags, while the AND keeps only right, the one plane that both
  // points are outside of.
  uint32_t orFlags = 0;
  uint32_t andFlags = 0xFFFFFFFFu;
  ComputeClipFlags({2, 0, 0.5f, 1}, orFlags, andFlags);
  ComputeClipFlags({2, 2, 0.5f, 1}, orFlags, andFlags);
  EXPECT_EQ(orFlags, kClipRight | kClipTop);
  EXPECT_EQ(andFlags, kClipRight);
}

// The margin cases follow from widening the box by 0.5 in x and z before the test. A box with x
// from -1.4 to -1.2 then reaches -0.7 and is visible; one ending at -2 only reaches -1.5 and is
// not. In y a box starting at 1.2 stays outside. The box around the whole view has every corner
// outside some plane, but no plane has all eight outside, so it must count as visible.
TEST(IsBoxInFrustumTest, Cases) {
  // The identity matrix: the view volume is -1..1 in x and y, 0..1 in z.
  struct Case {
    const char* name;
    BoundingBox box;
    int slot;  // -1: no main view
    bool visible;
  };
  const std::vector<Case> cases = {
      {"inside", {{-0.2f, -0.2f, 0.2f}, {0.2f, 0.2f, 0.4f}}, 2, true},
      {"straddling the left plane", {{-1.5f, 0, 0.5f}, {-0.8f, 0.2f, 0.6f}}, 2, true},
      {"left of the view", {{-3, 0, 0.5f}, {-2, 0.2f, 0.6f}}, 2, false},
      {"left, within the margin", {{-1.4f, 0, 0.5f}, {-1.2f, 0.2f, 0.6f}}, 2, true},
      {"left, within the margin, no view", {{-1.4f, 0, 0.5f}, {-1.2f, 0.2f, 0.6f}}, -1, true},
      // No margin in y.
      {"just above", {{0, 1.2f, 0.5f}, {0.2f, 1.4f, 0.6f}}, 2, false},
      {"behind, within the margin", {{0, 0, -0.4f}, {0.2f, 0.2f, -0.1f}}, 2, true},
      {"behind", {{0, 0, -3}, {0.2f, 0.2f, -2}}, 2, false},
      {"50 outside a side, perspective camera", {{-52, 0, 0.5f}, {-51, 0.2f, 0.6f}}, 2, false},
      {"50 outside a side, plan camera", {{-52, 0, 0.5f}, {-51, 0.2f, 0.6f}}, 0, true},
      {"50 outside a side, top camera", {{-52, 0, 0.5f}, {-51, 0.2f, 0.6f}}, 1, false},
      {"around the whole view", {{-5, -5, -5}, {5, 5, 5}}, 2, true},
  };
  for (const Case& c : cases) {
    // Negative slots run before any fake is constructed, so the function sees no main view and
    // must still answer, with the usual margin.
    if (c.slot < 0) {
      EXPECT_EQ(IsBoxInFrustum(c.box, kIdentityMatrix), c.visible) << c.name;
      continue;
    }
    // Constructed anew for each case, so the registration ends with the iteration and a later case
    // without a view really has none.
    FakeMainView view;
    view.slot = c.slot;
    EXPECT_EQ(IsBoxInFrustum(c.box, kIdentityMatrix), c.visible) << c.name;
  }
}

TEST(IsBoxInFrustumTest, WritesTheWidenedCorners) {
  // The order of the corners is part of the contract: four at the lowest y, going round as (min x,
  // min z), (min x, max z), (max x, max z), (max x, min z), then the same four at the highest y.
  // With x from 10 to 11 and z from 0 to 3, the 0.5 margin gives 9.5 to 11.5 and -0.5 to 3.5, and
  // y stays 0 to 2.
  Point3 corners[8];
  // All corners outside one plane: the corners are still written.
  EXPECT_FALSE(IsBoxInFrustum(BoundingBox({10, 0, 0}, {11, 2, 3}), kIdentityMatrix, corners));
  const Point3 expected[8] = {{9.5f, 0, -0.5f},  {9.5f, 0, 3.5f},  {11.5f, 0, 3.5f},
                              {11.5f, 0, -0.5f}, {9.5f, 2, -0.5f}, {9.5f, 2, 3.5f},
                              {11.5f, 2, 3.5f},  {11.5f, 2, -0.5f}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

// ---- Screen rectangles.

TEST(ExtendRectTest, GrowsFromEmpty) {
  // The empty value must be one that the first point replaces on all four sides, so that the
  // rectangle collapses to (5, 7, 5, 7). A zero rectangle would wrongly keep the origin inside.
  // ExtendRect adds no extra pixel: right and bottom are the largest coordinates themselves.
  ScreenRect r = kEmptyGrowRect;
  ExtendRect(r, ScreenPoint(5, 7));
  EXPECT_EQ(r, ScreenRect(5, 7, 5, 7));
  ExtendRect(r, ScreenPoint(-1, 10));
  EXPECT_EQ(r, ScreenRect(-1, 7, 5, 10));
  ExtendRect(r, ScreenPoint(0, 8));
  EXPECT_EQ(r, ScreenRect(-1, 7, 5, 10));
}

// The return value and the rectangle are separate results: a point off to the side gives false,
// yet its clamped rectangle is still written. Right and bottom lie one past the last pixel, so a
// single point at (320, 240) gives a rectangle one pixel wide and high. Points behind the camera
// are left out and do not spoil the visible ones.
TEST(ProjectPointsRectTest, Cases) {
  const ProjectionContext camera = MakeCamera();
  struct Case {
    const char* name;
    std::vector<Point3> points;
    bool meets;
    ScreenRect rect;
  };
  const std::vector<Case> cases = {
      {"one visible point", {{0, 0, 0}}, true, {320, 240, 321, 241}},
      {"behind the camera only", {{0, 0, -20}}, false, kEmptyGrowRect},
      {"behind and visible", {{0, 0, -20}, {0, 0, 0}}, true, {320, 240, 321, 241}},
      // Far off to the right: clamped to 8000 and beside the view.
      {"off to the side", {{1000, 0, 0}}, false, {8000, 240, 8001, 241}},
      // A point beside the view and one inside: the rectangle spans both.
      {"spanning", {{0, 0, 0}, {1000, 0, 0}}, true, {320, 240, 8001, 241}},
      {"no points", {}, false, kEmptyGrowRect},
  };
  for (const Case& c : cases) {
    // Starts with unrelated values, so the cases that expect the empty rectangle also prove that
    // the function resets its output and does not grow what the caller had in it.
    ScreenRect r(1, 2, 3, 4);
    EXPECT_EQ(ProjectPointsRect(kIdentityMatrix, c.points.data(), static_cast<int>(c.points.size()),
                                sizeof(Point3), r, &camera),
              c.meets)
        << c.name;
    EXPECT_EQ(r, c.rect) << c.name << ": " << r.left << "," << r.top << "," << r.right << ","
                         << r.bottom;
  }
}

TEST(ProjectPointsRectTest, StrideWorldMatrixAndMainView) {
  // Both vertices share a position and differ only in texture coordinates. Stepping by the size of
  // a Point3 would read the first normal (0, 1, 0) as the second point and enlarge the rectangle,
  // so the one-pixel result proves that the stride is used.
  const std::vector<Vertex> vertices = {{5, 0, 0, 0, 1, 0, 0, 0}, {5, 0, 0, 0, 1, 0, 1, 1}};
  Matrix4 world;
  world.m[12] = -5;  // moves the points to the origin
  ScreenRect r;
  // Without a view and without a main view nothing can be projected.
  const Point3* first = reinterpret_cast<const Point3*>(&vertices[0]);
  // No context is passed and no main view is registered yet, so this call has to come before the
  // fake is constructed below.
  EXPECT_FALSE(ProjectPointsRect(world, first, 2, sizeof(Vertex), r));
  FakeMainView view;
  view.context = MakeCamera();
  EXPECT_TRUE(ProjectPointsRect(world, first, 2, sizeof(Vertex), r));
  EXPECT_EQ(r, ScreenRect(320, 240, 321, 241));
}

// The smaller of the x and z offsets decides. Up to half of the larger it becomes 0, above half it
// takes the larger one's size and keeps its own sign. So (10, 5) goes to (10, 0), while (6, -10)
// goes to (10, -10). The larger offset never changes, and a zero offset stays zero.
TEST(SnapToEightDirectionsTest, Cases) {
  struct Case {
    Point3 offset;
    Point3 snapped;
  };
  const std::vector<Case> cases = {
      {{10, 0, 3}, {10, 0, 0}},    {{10, 0, 7}, {10, 0, 10}},  {{-4, 0, 9}, {0, 0, 9}},
      {{-10, 0, -6}, {-10, 0, -10}}, {{5, 0, -10}, {0, 0, -10}}, {{6, 0, -10}, {10, 0, -10}},
      {{7, 0, 7}, {7, 0, 7}},      {{0, 0, 0}, {0, 0, 0}},     {{10, 0, 5}, {10, 0, 0}},
  };
  // An origin away from zero, with a height unlike that of the point, catches code that snaps
  // absolute coordinates or copies the origin's y.
  const Point3 origin(100, 50, -20);
  for (const Case& c : cases) {
    Point3 p = origin + c.offset;
    p.y = 3;  // the height is kept
    SnapToEightDirections(origin, p);
    const Point3 expected(origin.x + c.snapped.x, 3, origin.z + c.snapped.z);
    EXPECT_EQ(p, expected) << c.offset.x << "," << c.offset.z;
  }
}

// ---- Grid index lists.

class FakeIndexBuffer : public IndexBuffer16 {
 public:
  explicit FakeIndexBuffer(size_t count, long lockResult = 0)
      : indices(count, 0xEEEE), lockResult_(lockResult) {}
  long Lock(size_t offset, size_t size, void** data, uint32_t) override {
    // A failed lock returns before data or lockedBytes is touched, so the caller must not write
    // through the pointer it passed in.
    if (lockResult_ < 0) return lockResult_;
    // Offset and size are in bytes while the vector counts 16-bit entries, hence the factor 2.
    if (offset + size > indices.size() * 2) return -1;
    lockedBytes = size;
    *data = indices.data();
    return 0;
  }
  long Unlock() override {
    ++unlocks;
    return 0;
  }
  std::vector<uint16_t> indices;
  size_t lockedBytes = 0;
  int unlocks = 0;

 private:
  long lockResult_;
};

// Each pair of rows alternates upper and lower indices, and an index is row times grid width plus
// column. In the 5-wide grid, cell (1, 1) starts at 1 * 5 + 1 = 6 with 11 below it. Between row
// pairs the last index and the next first one are repeated, as in 5, 5, 3, 3, which makes
// triangles without area. A 3 x 3 block thus needs 2 * 6 + 2 = 14 indices.
TEST(BuildTriStripTest, Strips) {
  struct Case {
    const char* name;
    ScreenRect grid, block;
    std::vector<uint16_t> expected;
  };
  const std::vector<Case> cases = {
      {"3 x 3 block", {0, 0, 3, 3}, {0, 0, 3, 3}, {0, 3, 1, 4, 2, 5, 5, 3, 3, 6, 4, 7, 5, 8}},
      {"2 x 2 block inside a 5-wide grid", {0, 0, 5, 5}, {1, 1, 3, 3}, {6, 11, 7, 12}},
      {"2 columns, 3 rows", {0, 0, 2, 3}, {0, 0, 2, 3}, {0, 2, 1, 3, 3, 2, 2, 4, 3, 5}},
  };
  for (const Case& c : cases) {
    // The buffer is larger than the strip, so an overrun shows up as a changed 0xEEEE and not as a
    // failed lock. The locked size must still cover the strip alone.
    FakeIndexBuffer buffer(c.expected.size() + 2);  // two more, which stay untouched
    BuildTriStrip(buffer, static_cast<uint32_t>(c.expected.size()), c.grid, c.block);
    EXPECT_EQ(buffer.lockedBytes, c.expected.size() * 2) << c.name;
    EXPECT_EQ(buffer.unlocks, 1) << c.name;
    std::vector<uint16_t> written(buffer.indices.begin(),
                                  buffer.indices.begin() + static_cast<long>(c.expected.size()));
    EXPECT_EQ(written, c.expected) << c.name;
    EXPECT_EQ(buffer.indices[c.expected.size()], 0xEEEE) << c.name;
  }
}

// The fatal path of the tests' child process: the message on stderr, then
// exit code 7.
class ExitingServices : public AppServices {
 public:
  void Log(const QString&) override {}
  // Must not return, because callers rely on a fatal error ending the process. _Exit skips
  // destructors and exit handlers, so nothing else in the child can change the exit code or add to
  // the output that is matched.
  [[noreturn]] void FatalError(const QString& message) override {
    std::fprintf(stderr, "fatal: %s\n", message.toUtf8().constData());
    std::_Exit(7);
  }
};

TEST(BuildTriStripDeathTest, WrongCountOrFailedLockIsFatal) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking, so
  // threads in the parent cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child, so the services registered there never reach the parent and
  // need no restoring. The count of 13 is one short of the 14 that a 3 x 3 block takes.
  EXPECT_EXIT(
      {
        ExitingServices services;
        SetAppServices(&services);
        FakeIndexBuffer buffer(32);
        BuildTriStrip(buffer, 13, ScreenRect(0, 0, 3, 3), ScreenRect(0, 0, 3, 3));
      },
      testing::ExitedWithCode(7), "Invalid # of indices passed to BuildTriStrip");
  EXPECT_EXIT(
      {
        ExitingServices services;
        SetAppServices(&services);
        FakeIndexBuffer buffer(32);
        // A single row makes no strip: no count can be right.
        BuildTriStrip(buffer, 0, ScreenRect(0, 0, 3, 3), ScreenRect(0, 0, 3, 1));
      },
      testing::ExitedWithCode(7), "Invalid # of indices");
  // The count of 14 is right here, so only the lock can fail. The code goes through int32_t first:
  // converted straight to a 64-bit long it would stay positive, and the fake would treat it as
  // success.
  EXPECT_EXIT(
      {
        ExitingServices services;
        SetAppServices(&services);
        FakeIndexBuffer buffer(32, static_cast<long>(static_cast<int32_t>(0x8876086Cu)));
        BuildTriStrip(buffer, 14, ScreenRect(0, 0, 3, 3), ScreenRect(0, 0, 3, 3));
      },
      testing::ExitedWithCode(7), "fatal: Your video card reported an error");
}

// Six indices per cell give 6 * (perRow - 1) * (rows - 1): 24 for 3 x 3 and 18 for 4 x 2. A single
// row or column has no cells. The 0 x 0 case needs care, as the bare formula would yield 6 from
// two negative factors.
TEST(BuildGridIndicesTest, TwoTrianglesPerCell) {
  struct Case {
    int perRow, rows;
    size_t count;
  };
  const std::vector<Case> cases = {{3, 3, 24}, {4, 2, 18}, {2, 2, 6}, {1, 5, 0}, {5, 1, 0},
                                   {0, 0, 0}};
  for (const Case& c : cases) {
    // One spare entry catches writes past the end and keeps data() pointing at real storage when
    // the count is 0.
    std::vector<uint16_t> small(c.count + 1, 0xEEEE);
    std::vector<uint32_t> large(c.count + 1, 0xEEEEEEEEu);
    // The return value points one past the last index written, so a caller can append another grid
    // there; with no cells it equals the input.
    EXPECT_EQ(BuildGridIndices16(small.data(), c.perRow, c.rows), small.data() + c.count);
    EXPECT_EQ(BuildGridIndices32(large.data(), c.perRow, c.rows), large.data() + c.count);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(small[i], large[i]);
    EXPECT_EQ(small[c.count], 0xEEEE);
  }
  std::vector<uint32_t> out(24);
  BuildGridIndices32(out.data(), 3, 3);
  // First cell, then the cell of row 1, column 1 (k = 4).
  EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 6),
            (std::vector<uint32_t>{0, 3, 1, 1, 3, 4}));
  // Cells go row by row with six indices each, so the fourth cell of the 2 x 2 cells starts at
  // entry 18. For corner k and 3 points per row it is k, k + 3, k + 1 and k + 1, k + 3, k + 4.
  EXPECT_EQ(std::vector<uint32_t>(out.begin() + 18, out.end()),
            (std::vector<uint32_t>{4, 7, 5, 5, 7, 8}));
}

// ---- Bands.

std::vector<Point3> Raised(const std::vector<Point3>& line, float height) {
  std::vector<Point3> out = line;
  for (Point3& p : out) p.y += height;
  return out;
}

// Lies in the ground plane, y being up. The start is not repeated at the end: the fourth side,
// from (0, 0, 10) back to the origin, exists only when the band is closed.
const std::vector<Point3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// A closed line of n points gives n quads and an open one n - 1. A point closer than 0.1 to its
// neighbour is dropped only when both lines are that close at the same index, since dropping it
// from one would break the pairing. A skip flag removes the segment starting at that point, and
// points past the end of the list count as not skipped. Unequal lengths or fewer than two points
// give nothing.
TEST(BuildBandTest, QuadCounts) {
  struct Case {
    const char* name;
    std::vector<Point3> a, b;
    bool closed;
    std::vector<uint8_t> skip;  // empty: none given
    size_t quads;
  };
  const std::vector<Point3> nearDuplicate = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0.05f}, {10, 0, 10},
                                             {0, 0, 10}};
  std::vector<Point3> onlyInA = Raised(nearDuplicate, 10);
  onlyInA[2] = {10, 10, 5};
  // B has its near-duplicate pair elsewhere: nothing is removed from both.
  std::vector<Point3> elsewhere = {{0, 10, 0}, {10, 10, 0}, {10, 10, 5}, {10, 10, 10},
                                   {10.05f, 10, 10}};
  const std::vector<Case> cases = {
      {"closed squares", kSquare, Raised(kSquare, 10), true, {}, 4},
      {"open squares", kSquare, Raised(kSquare, 10), false, {}, 3},
      {"skip at point 2", kSquare, Raised(kSquare, 10), true, {0, 0, 1, 0}, 3},
      {"skip list too short", kSquare, Raised(kSquare, 10), true, {0, 1}, 3},
      {"near-duplicate in both lines", nearDuplicate, Raised(nearDuplicate, 10), true, {}, 4},
      {"near-duplicate in one line only", nearDuplicate, onlyInA, true, {}, 5},
      {"near-duplicates at different points", nearDuplicate, elsewhere, true, {}, 5},
      {"lines of different lengths", kSquare, Raised(nearDuplicate, 10), true, {}, 0},
      {"empty lines", {}, {}, true, {}, 0},
      {"one point", {{0, 0, 0}}, {{0, 10, 0}}, true, {}, 0},
  };
  for (const Case& c : cases) {
    // Without welding each quad keeps its own 4 vertices and 6 indices, so both totals count quads
    // directly.
    MeshBuilder builder(false);
    BuildBandBetweenPolylines(builder, c.a, c.b, 1.0f / 36, c.closed, true,
                              c.skip.empty() ? nullptr : &c.skip, false, 0, false);
    EXPECT_EQ(builder.Indices().size(), c.quads * 6) << c.name;
    EXPECT_EQ(builder.VertexCount(), c.quads * 4) << c.name;
  }
}

TEST(BuildBandTest, SkippedPointIsNeverRemoved) {
  // Points 1 and 2 are closer than 0.1; point 2 is skipped (locked), so
  // point 1 goes and the skip flag follows point 2.
  const std::vector<Point3> a = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0.05f}, {10, 0, 10}, {0, 0, 10}};
  const std::vector<uint8_t> skip = {0, 0, 1, 0, 0};
  MeshBuilder builder(false);
  BuildBandBetweenPolylines(builder, a, Raised(a, 10), 1, true, false, &skip, false, 0, false);
  ASSERT_EQ(builder.VertexCount(), 12u);  // 3 quads
  bool hasPoint2 = false;
  for (const Vertex& v : builder.Vertices()) {
    EXPECT_FALSE(v.x == 10 && v.z == 0) << "point 1 should be gone";
    hasPoint2 = hasPoint2 || (v.x == 10 && v.z == 0.05f);
  }
  EXPECT_TRUE(hasPoint2);
}

// Welding merges only vertices that agree in more than position. The four quads meet at the
// corners at right angles, so all 4 * 4 = 16 vertices remain, the same number as without welding.
TEST(BuildBandTest, Welded) {
  MeshBuilder builder(true);
  BuildBandBetweenPolylines(builder, kSquare, Raised(kSquare, 10), 1.0f / 36, true, false, nullptr,
                            false, 0, false);
  // Planar mapping: each corner's two faces have different normals.
  EXPECT_EQ(builder.VertexCount(), 16u);
  EXPECT_EQ(builder.Indices().size(), 24u);
}

struct Expected {
  Point3 position, normal;
  float u, v;
};

void ExpectVertices(const MeshBuilder& builder, const std::vector<Expected>& expected,
                    const char* name) {
  // The assertion leaves this helper before the loop could index past the shorter list. It ends
  // only the helper, not the calling test, so later cases still run.
  ASSERT_EQ(builder.Vertices().size(), expected.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Vertex& v = builder.Vertices()[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(testing::Message() << name << " vertex " << i);
    EXPECT_NEAR(v.x, e.position.x, kEps);
    EXPECT_NEAR(v.y, e.position.y, kEps);
    EXPECT_NEAR(v.z, e.position.z, kEps);
    EXPECT_NEAR(v.nx, e.normal.x, kEps);
    EXPECT_NEAR(v.ny, e.normal.y, kEps);
    EXPECT_NEAR(v.nz, e.normal.z, kEps);
    EXPECT_NEAR(v.u, e.u, kEps);
    EXPECT_NEAR(v.v, e.v, kEps);
  }
}

// On a wall, u is the length along the line and v the height above the base, both times the scale:
// with 0.1 and a base of -20, the heights 0 and 10 give 2 and 3. Planar mapping ignores the
// height, so upper and lower vertices share their coordinates. Exchanging the two lines reverses
// the winding and with it the normal.
TEST(BuildBandTest, Mapping) {
  const std::vector<Point3> ground = {{0, 0, 0}, {10, 0, 0}};
  const std::vector<Point3> top = Raised(ground, 10);
  const Point3 front(0, 0, 1);
  const Point3 back(0, 0, -1);
  struct Case {
    const char* name;
    std::vector<Point3> a, b;
    bool wall, swap;
    float base;
    std::vector<Expected> vertices;  // A[0], A[1], B[1], B[0]
  };
  const std::vector<Case> cases = {
      {"wall", ground, top, true, false, 0,
       {{{0, 0, 0}, front, 0, 0}, {{10, 0, 0}, front, 1, 0}, {{10, 10, 0}, front, 1, 1},
        {{0, 10, 0}, front, 0, 1}}},
      {"wall above a base height", ground, top, true, false, -20,
       {{{0, 0, 0}, front, 0, 2}, {{10, 0, 0}, front, 1, 2}, {{10, 10, 0}, front, 1, 3},
        {{0, 10, 0}, front, 0, 3}}},
      {"wall, u and v swapped", ground, top, true, true, 0,
       {{{0, 0, 0}, front, 0, 0}, {{10, 0, 0}, front, 0, 1}, {{10, 10, 0}, front, 1, 1},
        {{0, 10, 0}, front, 1, 0}}},
      // The band faces -z: the ground-plane normal (+z) is turned round.
      {"wall facing back", top, ground, true, false, 0,
       {{{0, 10, 0}, back, 0, 1}, {{10, 10, 0}, back, 1, 1}, {{10, 0, 0}, back, 1, 0},
        {{0, 0, 0}, back, 0, 0}}},
      {"planar", ground, top, false, false, 0,
       {{{0, 0, 0}, front, 0, 0}, {{10, 0, 0}, front, 1, 0}, {{10, 10, 0}, front, 1, 0},
        {{0, 10, 0}, front, 0, 0}}},
  };
  for (const Case& c : cases) {
    MeshBuilder builder(false);
    BuildBandBetweenPolylines(builder, c.a, c.b, 0.1f, false, c.wall, nullptr, false, c.base,
                              c.swap);
    ExpectVertices(builder, c.vertices, c.name);
  }
}

// The face normal is (0, -1, 2) / sqrt(5). Its dot product with the ground-plane normal +z is 2 /
// sqrt(5), about 0.894, just under 0.9, so all four vertices take the face normal.
TEST(BuildBandTest, WallNormalsThatStrayGiveWayToTheFace) {
  // A sloping band: the face leans back, more than the 0.9 agreement allows.
  const std::vector<Point3> a = {{0, 0, 0}, {10, 0, 0}};
  const std::vector<Point3> b = {{0, 10, 5}, {10, 10, 5}};
  MeshBuilder builder(false);
  BuildBandBetweenPolylines(builder, a, b, 1, false, true, nullptr, false, 0, false);
  ASSERT_EQ(builder.Vertices().size(), 4u);
  const float s = 1.0f / std::sqrt(5.0f);
  for (const Vertex& v : builder.Vertices()) {
    EXPECT_NEAR(v.ny, -s, kEps);
    EXPECT_NEAR(v.nz, 2 * s, kEps);
  }
}

// The second segment's own normal has an x of about -0.1. With normals per point, A[1] takes part
// of that lean; without them the first quad keeps an x of exactly 0. The length up to point 1 is
// 10 in both modes, so u is 1 either way.
TEST(BuildBandTest, PerPointNormalsAndSkippedLengths) {
  // A gentle bend at point 1: its ground normal leans towards -x.
  const std::vector<Point3> a = {{0, 0, 0}, {10, 0, 0}, {20, 0, 1}};
  for (bool perPoint : {false, true}) {
    MeshBuilder builder(false);
    BuildBandBetweenPolylines(builder, a, Raised(a, 10), 0.1f, false, true, nullptr, perPoint, 0,
                              false);
    ASSERT_EQ(builder.Vertices().size(), 8u);
    const Vertex& a1 = builder.Vertices()[1];  // A[1] of the first quad
    if (perPoint) {
      EXPECT_LT(a1.nx, -0.01f);
    } else {
      EXPECT_EQ(a1.nx, 0.0f);
    }
    EXPECT_NEAR(a1.u, 1.0f, kEps);
  }
  // A skipped segment adds no length: the third segment's u starts at 1.
  const std::vector<Point3> straight = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
  // The flag at index 1 drops the segment from x = 10 to 20. The next quad therefore follows the
  // first in the vertex list and continues its u at 1, where counting the gap would give 2.
  const std::vector<uint8_t> skip = {0, 1, 0, 0};
  MeshBuilder builder(false);
  BuildBandBetweenPolylines(builder, straight, Raised(straight, 10), 0.1f, false, true, &skip,
                            false, 0, false);
  ASSERT_EQ(builder.Vertices().size(), 8u);
  EXPECT_EQ(builder.Vertices()[0].x, 0.0f);   // the first segment's quad
  EXPECT_EQ(builder.Vertices()[4].x, 20.0f);  // the third segment's
  EXPECT_NEAR(builder.Vertices()[4].u, 1.0f, kEps);
  EXPECT_NEAR(builder.Vertices()[5].u, 2.0f, kEps);
}

// Records what it is handed and builds no mesh. The fields keep the values of the latest call,
// except that calls adds up and byMaterial stays true once set, so the plain call has to be
// checked before the one by material.
class FakeMeshMaker : public MeshMaker {
 public:
  FakeMeshMaker() { previous_ = SetMeshMaker(this); }
  ~FakeMeshMaker() override { SetMeshMaker(previous_); }
  void MakeMeshes(MeshBuilder& builder, std::vector<Mesh*>& meshes, const RenderMaterial& material,
                  bool clear) override {
    Record(builder, meshes, material);
    this->clear = clear;
  }
  void MakeMeshesByMaterial(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                            const RenderMaterial& material, const std::vector<int32_t>& list,
                            int flags, int last) override {
    Record(builder, meshes, material);
    byMaterial = true;
    // Copied, because the caller's list need not outlive the call.
    materials = list;
    this->flags = flags;
    this->last = last;
  }
  void Record(MeshBuilder& builder, std::vector<Mesh*>& meshes, const RenderMaterial& material) {
    ++calls;
    welds = builder.Welds();
    triangles = builder.Indices().size() / 3;
    this->material = &material;
    // A null entry is enough to count calls by the size of the list; nothing here may dereference
    // the meshes.
    meshes.push_back(nullptr);
  }

  int calls = 0;
  bool welds = false;
  size_t triangles = 0;
  const RenderMaterial* material = nullptr;
  bool clear = false;
  bool byMaterial = false;
  std::vector<int32_t> materials;
  int flags = 0;
  int last = 0;

 private:
  MeshMaker* previous_;
};

TEST(BuildBandMeshesTest, HandsAWeldedBuilderToTheMeshMaker) {
  // The material is only passed through; any address will do.
  alignas(16) static char materialStorage[16];
  // The reference never stands for a real object: it is used for its address alone, and the fake
  // stores just the pointer. Reading a member through it would be undefined.
  const RenderMaterial& material = *reinterpret_cast<const RenderMaterial*>(materialStorage);
  std::vector<Mesh*> meshes;
  BuildBandMeshes(meshes, kSquare, Raised(kSquare, 10), 1, material, true, true, nullptr, false,
                  nullptr, 0, false);
  EXPECT_TRUE(meshes.empty());  // no mesh maker registered

  // Registered only now, because the call above depends on there being no mesh maker.
  FakeMeshMaker maker;
  BuildBandMeshes(meshes, kSquare, Raised(kSquare, 10), 1, material, true, true, nullptr, false,
                  nullptr, 0, false);
  EXPECT_EQ(maker.calls, 1);
  EXPECT_TRUE(maker.welds);
  // Four sides of the closed square make 4 quads, hence 8 triangles.
  EXPECT_EQ(maker.triangles, 8u);
  EXPECT_EQ(maker.material, &material);
  EXPECT_TRUE(maker.clear);
  EXPECT_FALSE(maker.byMaterial);
  EXPECT_EQ(meshes.size(), 1u);

  // One entry per triangle, so the list must be as long as the 8 triangles of the band. Passing it
  // selects the by-material path. The mesh list is not emptied in between, so it ends up with 2
  // entries.
  const std::vector<int32_t> perTriangle = {0, 0, 1, 1, 0, 0, 1, 1};
  BuildBandMeshes(meshes, kSquare, Raised(kSquare, 10), 1, material, true, true, nullptr, false,
                  &perTriangle, 0, false);
  EXPECT_TRUE(maker.byMaterial);
  EXPECT_EQ(maker.materials, perTriangle);
  EXPECT_EQ(maker.flags, 1);
  EXPECT_EQ(maker.last, -1);
  EXPECT_EQ(meshes.size(), 2u);
}

}  // namespace
