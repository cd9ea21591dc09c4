// Clipping in homogeneous space for the software rasterizer: outcodes,
// triangles cut plane by plane (only the attribute groups the draw uses are
// interpolated), vertices on a plane, the largest polygon a triangle can
// become, and lines clipped end point by end point.
#include "render/swclip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kSentinel = -777.0f;

// A vertex with distinct values in every attribute group.
ClipVertex Vertex(float x, float y, float z, float w, float attribute = 0.0f) {
  ClipVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.w = w;
  float* f = &v.x;
  for (int i = 4; i < 14; ++i) f[i] = attribute + static_cast<float>(i);
  return v;
}

bool Inside(const ClipVertex& v, float tolerance) {
  return v.x >= -v.w - tolerance && v.x <= v.w + tolerance && v.y >= -v.w - tolerance &&
         v.y <= v.w + tolerance && v.z >= -tolerance && v.z <= v.w + tolerance;
}

class SwClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (ClipVertex& v : work_.pool) {
      float* f = &v.x;
      for (int i = 0; i < 14; ++i) f[i] = kSentinel;
    }
  }
  // Clips a, b, c; the result goes to result_.
  int Clip(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, uint32_t flags) {
    corners_[0] = a;
    corners_[1] = b;
    corners_[2] = c;
    for (int i = 0; i < 3; ++i) array_[i] = &corners_[i];
    ClipTriangle triangle{array_};
    const int count = ClipPolygonToFrustum(work_, triangle, flags);
    result_ = triangle.vertices;
    return count;
  }
  bool IsCorner(const ClipVertex* v) const { return v >= corners_ && v < corners_ + 3; }

  ClipWorkspace work_;
  ClipVertex corners_[3];
  const ClipVertex* array_[ClipWorkspace::kPool] = {};
  const ClipVertex** result_ = nullptr;
};

TEST_F(SwClipTest, OutcodesNameThePlanesAVertexIsOutside) {
  struct Case {
    ClipVertex v;
    uint32_t code;
  };
  const Case cases[] = {
      {Vertex(0, 0, 0.5f, 1), 0},
      // On the boundary is inside.
      {Vertex(1, -1, 1, 1), 0},
      {Vertex(-1, 1, 0, 1), 0},
      {Vertex(-2, 2, 2, 2), 0},
      {Vertex(0, 0, 0, 1), 0},
      {Vertex(-1.5f, 0, 0.5f, 1), kOutLeft},
      {Vertex(1.5f, 0, 0.5f, 1), kOutRight},
      {Vertex(0, 1.5f, 0.5f, 1), kOutTop},
      {Vertex(0, -1.5f, 0.5f, 1), kOutBottom},
      {Vertex(0, 0, -0.5f, 1), kOutNear},
      {Vertex(0, 0, 1.5f, 1), kOutFar},
      {Vertex(3, 3, 2, 1), kOutRight | kOutTop | kOutFar},
      {Vertex(-3, -3, -2, 2), kOutLeft | kOutBottom | kOutNear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ComputeOutcode(c.v), c.code);
  }
}

TEST_F(SwClipTest, InsideTriangleWithoutFlagsComesBackUnchanged) {
  EXPECT_EQ(Clip(Vertex(0, 0, 0.5f, 1), Vertex(0.5f, 0, 0.5f, 1), Vertex(0, 0.5f, 0.5f, 1), 0), 3);
  EXPECT_EQ(result_, array_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result_[i], &corners_[i]);
  EXPECT_EQ(work_.used, 0);
}

TEST_F(SwClipTest, VertexBehindTheNearPlaneMakesAQuadrilateral) {
  // a is behind the near plane; the new vertices lie half way to b and c.
  const uint32_t groupsOf[] = {0, kSwInterpUv1, kSwInterpUv2, kSwInterpColour,
                               kSwInterpUv1 | kSwInterpUv2 | kSwInterpColour};
  for (uint32_t attributes : groupsOf) {
    SCOPED_TRACE(attributes);
    SetUp();
    work_.attributes = attributes;
    const ClipVertex a = Vertex(0, 0, -1, 2, 0.0f);
    const ClipVertex b = Vertex(1, 0, 1, 2, 100.0f);
    const ClipVertex c = Vertex(-1, 1, 1, 2, 200.0f);
    ASSERT_EQ(Clip(a, b, c, ComputeOutcode(a) | ComputeOutcode(b) | ComputeOutcode(c)), 4);
    EXPECT_EQ(work_.used, 2);
    const ClipVertex* fromB = result_[0];
    const ClipVertex* fromC = result_[3];
    EXPECT_EQ(result_[1], &corners_[1]);
    EXPECT_EQ(result_[2], &corners_[2]);
    const struct {
      const ClipVertex* made;
      float x, y, attribute;
    } expected[] = {{fromB, 0.5f, 0.0f, 50.0f}, {fromC, -0.5f, 0.5f, 100.0f}};
    for (const auto& e : expected) {
      ASSERT_FALSE(IsCorner(e.made));
      EXPECT_EQ(e.made->z, 0.0f);
      EXPECT_EQ(e.made->w, 2.0f);
      EXPECT_EQ(e.made->x, e.x);
      EXPECT_EQ(e.made->y, e.y);
      const float* f = &e.made->x;
      // s0, t0 always; each group only when the draw uses it.
      EXPECT_EQ(f[4], e.attribute + 4.0f);
      EXPECT_EQ(f[5], e.attribute + 5.0f);
      for (int i = 6; i < 14; ++i) {
        const uint32_t group = i < 8 ? kSwInterpUv1 : i < 10 ? kSwInterpUv2 : kSwInterpColour;
        EXPECT_EQ(f[i], (attributes & group) ? e.attribute + static_cast<float>(i) : kSentinel)
            << "float " << i;
      }
    }
  }
}

TEST_F(SwClipTest, LargeTriangleAroundTheCentreBecomesANineSidedPolygon) {
  // A triangle in the plane through the centre of the volume that cuts it in
  // a hexagon; each edge of the triangle cuts off one corner of the
  // hexagon. Its corners lie outside different planes: right and near,
  // left and top, bottom and far.
  const auto corner = [](float x, float y, float u) {
    return Vertex(x, y, (u + 1.0f) * 0.5f, 1.0f);
  };
  const ClipVertex a = corner(1.8f, 0.0f, -1.8f);
  const ClipVertex b = corner(-1.8f, 1.8f, 0.0f);
  const ClipVertex c = corner(0.0f, -1.8f, 1.8f);
  EXPECT_EQ(ComputeOutcode(a), kOutRight | kOutNear);
  EXPECT_EQ(ComputeOutcode(b), kOutLeft | kOutTop);
  EXPECT_EQ(ComputeOutcode(c), kOutBottom | kOutFar);
  work_.attributes = kSwInterpUv1 | kSwInterpUv2 | kSwInterpColour;
  const int count = Clip(a, b, c, 0x3F);
  ASSERT_EQ(count, 9);
  EXPECT_LE(work_.used, 12);
  for (int i = 0; i < count; ++i) {
    EXPECT_FALSE(IsCorner(result_[i]));
    EXPECT_TRUE(Inside(*result_[i], 1e-5f)) << i;
  }
}

TEST_F(SwClipTest, VertexOnAPlaneIsInsideAndCreatesNothing) {
  struct Case {
    const char* plane;
    uint32_t bit;
    ClipVertex onPlane;
  };
  const Case cases[] = {
      {"left", kOutLeft, Vertex(-1, 0, 0.5f, 1)},   {"right", kOutRight, Vertex(1, 0, 0.5f, 1)},
      {"top", kOutTop, Vertex(0, 1, 0.5f, 1)},      {"bottom", kOutBottom, Vertex(0, -1, 0.5f, 1)},
      {"near", kOutNear, Vertex(0.2f, 0.2f, 0, 1)}, {"far", kOutFar, Vertex(0.2f, 0.2f, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    SetUp();
    // The other two corners are inside, away from the plane.
    ASSERT_EQ(Clip(c.onPlane, Vertex(0.3f, -0.3f, 0.4f, 1), Vertex(-0.3f, 0.3f, 0.6f, 1), c.bit),
              3);
    EXPECT_EQ(work_.used, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result_[i], &corners_[i]);
  }
}

TEST_F(SwClipTest, VertexOnAPlaneNextToAnOutsideOneIsKept) {
  // Corners on the plane, inside and outside, in this order: the edge from
  // the outside corner back to the one on the plane adds nothing.
  const ClipVertex on = Vertex(1, 0, 0.5f, 1);
  const ClipVertex inside = Vertex(0, -0.5f, 0.5f, 1);
  const ClipVertex outside = Vertex(2, 0.5f, 0.5f, 1);
  ASSERT_EQ(Clip(on, inside, outside, kOutRight), 3);
  EXPECT_EQ(work_.used, 1);
  EXPECT_EQ(result_[0], &corners_[0]);
  EXPECT_EQ(result_[1], &corners_[1]);
  EXPECT_FLOAT_EQ(result_[2]->x, 1.0f);
  EXPECT_FLOAT_EQ(result_[2]->y, 0.0f);
}

TEST_F(SwClipTest, TriangleOutsideAPlaneVanishes) {
  const ClipVertex a = Vertex(2, 0, 0.5f, 1);
  const ClipVertex b = Vertex(3, 1, 0.5f, 1);
  const ClipVertex c = Vertex(2, -1, 0.5f, 1);
  EXPECT_EQ(Clip(a, b, c, kOutRight), 0);
  EXPECT_EQ(Clip(Vertex(0, 0, -1, 1), Vertex(0, 0, -2, 1), Vertex(1, 1, -0.5f, 1), kOutNear), 0);
}

TEST_F(SwClipTest, SinglePlanePassesKeepTheWindingOrder) {
  // Two corners right of the volume: the polygon keeps a's place first and
  // inserts the new vertices where the edges cross.
  const ClipVertex a = Vertex(0, 0, 0.5f, 1);
  const ClipVertex b = Vertex(3, 0, 0.5f, 1);
  const ClipVertex c = Vertex(3, 1, 0.5f, 1);
  const ClipVertex* in[3] = {&a, &b, &c};
  const ClipVertex* out[ClipWorkspace::kPool] = {};
  ClipWorkspace work;
  const int count = ClipPolygonPlane(work, in, 3, out, 0, 1.0f);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(out[0], &a);
  EXPECT_FLOAT_EQ(out[1]->x, 1.0f);  // on a-b
  EXPECT_FLOAT_EQ(out[1]->y, 0.0f);
  EXPECT_FLOAT_EQ(out[2]->x, 1.0f);  // on c-a
  EXPECT_FLOAT_EQ(out[2]->y, 1.0f / 3.0f);
  EXPECT_EQ(work.used, 2);

  // The near plane alone: z >= 0.
  const ClipVertex d = Vertex(0, 0, -1, 1);
  const ClipVertex* near[3] = {&a, &b, &d};
  EXPECT_EQ(ClipPolygonNear(work, near, 3, out), 4);
  EXPECT_EQ(out[0], &a);
  EXPECT_EQ(out[1], &b);
  EXPECT_EQ(out[2]->z, 0.0f);
  EXPECT_EQ(out[3]->z, 0.0f);
}

TEST_F(SwClipTest, LinesAreClippedEndPointByEndPoint) {
  struct Case {
    const char* name;
    ClipVertex a, b;
    bool visible;
    float ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;  // after clipping, w unchanged
  };
  const Case cases[] = {
      {"inside", Vertex(-0.5f, 0, 0.5f, 1), Vertex(0.5f, 0.25f, 0.5f, 1), true, -0.5f, 0, 0.5f,
       0.5f, 0.25f, 0.5f},
      {"left of the volume", Vertex(-3, 0, 0.5f, 1), Vertex(-2, 0.5f, 0.5f, 1), false},
      {"left to right", Vertex(-2, 0, 0.5f, 1), Vertex(2, 0, 0.5f, 1), true, -1, 0, 0.5f, 1, 0,
       0.5f},
      {"right to left, w 2", Vertex(4, 1, 1, 2), Vertex(-4, 1, 1, 2), true, 2, 1, 1, -2, 1, 1},
      {"bottom to top", Vertex(0, -3, 0.5f, 1), Vertex(0, 3, 0.5f, 1), true, 0, -1, 0.5f, 0, 1,
       0.5f},
      {"through the near plane", Vertex(0, 0, -1, 1), Vertex(0, 0, 1, 1), true, 0, 0, 0, 0, 0, 1},
      {"beyond the far plane", Vertex(0, 0, 0.5f, 1), Vertex(0, 0, 1.5f, 1), true, 0, 0, 0.5f, 0, 0,
       1},
      // Outside different planes and passing by a corner of the volume.
      {"past a corner", Vertex(-3, 0, 0.5f, 1), Vertex(0, 3, 0.5f, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipVertex a = c.a;
    ClipVertex b = c.b;
    ASSERT_EQ(ClipLineToFrustum(a, b, kSwInterpColour), c.visible);
    if (!c.visible) continue;
    EXPECT_FLOAT_EQ(a.x, c.ax);
    EXPECT_FLOAT_EQ(a.y, c.ay);
    EXPECT_FLOAT_EQ(a.z, c.az);
    EXPECT_FLOAT_EQ(b.x, c.bx);
    EXPECT_FLOAT_EQ(b.y, c.by);
    EXPECT_FLOAT_EQ(b.z, c.bz);
    EXPECT_EQ(a.w, c.a.w);
    EXPECT_EQ(b.w, c.b.w);
  }
}

TEST_F(SwClipTest, LineEndsLandOnEachPlaneWhenWVaries) {
  // One end inside, the other outside one plane with a different w: the
  // moved end lies on that plane and on the original segment.
  struct Case {
    const char* plane;
    ClipVertex outside;
    int axis;    // coordinate measured against the plane (3: z against 0)
    float sign;  // the plane is coordinate = sign * w
  };
  const ClipVertex inside = Vertex(0.1f, -0.2f, 0.5f, 1);
  const Case cases[] = {
      {"left", Vertex(-6, 0.5f, 1, 3), 0, -1}, {"right", Vertex(7, -1, 2, 4), 0, 1},
      {"top", Vertex(1, 9, 1, 2.5f), 1, 1},    {"bottom", Vertex(-1, -8, 1, 3), 1, -1},
      {"near", Vertex(1, 1, -3, 4), 3, 0},     {"far", Vertex(0.5f, 1, 9, 2), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    for (bool insideFirst : {true, false}) {
      ClipVertex a = insideFirst ? inside : c.outside;
      ClipVertex b = insideFirst ? c.outside : inside;
      ASSERT_TRUE(ClipLineToFrustum(a, b, 0));
      const ClipVertex& kept = insideFirst ? a : b;
      const ClipVertex& moved = insideFirst ? b : a;
      EXPECT_EQ(kept.x, inside.x);
      EXPECT_EQ(kept.w, inside.w);
      const float coordinate = c.axis == 3 ? moved.z : (&moved.x)[c.axis];
      EXPECT_NEAR(coordinate, c.sign * moved.w, 1e-5f);
      // On the segment: the same fraction of the way in every coordinate.
      const float t = (moved.w - inside.w) / (c.outside.w - inside.w);
      EXPECT_GT(t, 0.0f);
      EXPECT_LT(t, 1.0f);
      for (int i = 0; i < 3; ++i) {
        const float expected = (&inside.x)[i] + t * ((&c.outside.x)[i] - (&inside.x)[i]);
        EXPECT_NEAR((&moved.x)[i], expected, 1e-5f) << i;
      }
    }
  }
}

TEST_F(SwClipTest, ClippedLineEndsCarryInterpolatedAttributes) {
  ClipVertex a = Vertex(-2, 0, 0.5f, 1, 0.0f);
  ClipVertex b = Vertex(2, 0, 0.5f, 1, 40.0f);
  a.s1 = b.s1 = kSentinel;  // stage 1 is not drawn: left alone
  ASSERT_TRUE(ClipLineToFrustum(a, b, kSwInterpColour));
  EXPECT_FLOAT_EQ(a.x, -1.0f);
  EXPECT_FLOAT_EQ(b.x, 1.0f);
  EXPECT_FLOAT_EQ(a.r, 10.0f + 10.0f);  // a quarter of the way
  EXPECT_FLOAT_EQ(b.r, 10.0f + 30.0f);
  EXPECT_FLOAT_EQ(a.s0, 4.0f + 10.0f);
  EXPECT_EQ(a.s1, kSentinel);
  EXPECT_EQ(b.s1, kSentinel);
}

TEST_F(SwClipTest, LerpMayWriteOverItsFirstVertex) {
  ClipVertex a = Vertex(0, 0, 0, 1, 0.0f);
  const ClipVertex b = Vertex(4, 8, 2, 3, 100.0f);
  LerpClipVertex(a, a, b, 0.25f, kSwInterpUv1 | kSwInterpUv2 | kSwInterpColour);
  EXPECT_EQ(a.x, 1.0f);
  EXPECT_EQ(a.y, 2.0f);
  EXPECT_EQ(a.z, 0.5f);
  EXPECT_EQ(a.w, 1.5f);
  const float* f = &a.x;
  for (int i = 4; i < 14; ++i) EXPECT_EQ(f[i], 25.0f + static_cast<float>(i)) << i;
}

}  // namespace

// The user clip planes: outcode bits from kOutUser up for the enabled
// planes only; a triangle crossing a plane keeps the side where the plane
// is not negative (a vertex on it included); a line is cut where it
// crosses. Nothing of it stays set for later clipping.
TEST_F(SwClipTest, UserPlanesAddOutcodesAndCutTrianglesAndLines) {
  UserClipPlanes planes;
  // Plane 0 keeps y <= 0.25 w; plane 2 keeps x >= 0 (plane 1 is set but
  // not enabled).
  const float keepLow[4] = {0, -1, 0, 0.25f};
  const float unused[4] = {0, 0, 0, -1};
  const float keepRight[4] = {1, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    planes.planes[0][k] = keepLow[k];
    planes.planes[1][k] = unused[k];
    planes.planes[2][k] = keepRight[k];
  }
  planes.mask = 0x5;
  SetUserClipPlanes(planes);

  struct Case {
    ClipVertex v;
    uint32_t code;
  };
  const Case cases[] = {
      {Vertex(0.5f, 0, 0.5f, 1), 0},
      {Vertex(0.5f, 0.25f, 0.5f, 1), 0},
      {Vertex(0.5f, 0.5f, 0.5f, 1), kOutUser},
      {Vertex(-0.5f, 0, 0.5f, 1), kOutUser << 2},
      {Vertex(-0.5f, 0.5f, 0.5f, 1), kOutUser | (kOutUser << 2)},
      {Vertex(-2, 0.5f, 0.5f, 1), kOutLeft | kOutUser | (kOutUser << 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ComputeOutcode(c.v), c.code);
  }

  // A triangle over both planes becomes the part with y <= 0.25 and x >= 0.
  const int count =
      Clip(Vertex(-0.5f, -0.5f, 0.5f, 1), Vertex(0.5f, -0.5f, 0.5f, 1), Vertex(0, 0.75f, 0.5f, 1),
           kOutUser | (kOutUser << 2));
  ASSERT_GE(count, 3);
  bool reachesTheCut = false;
  for (int i = 0; i < count; ++i) {
    EXPECT_LE(result_[i]->y, 0.25f + 1e-5f);
    EXPECT_GE(result_[i]->x, -1e-5f);
    reachesTheCut = reachesTheCut || std::fabs(result_[i]->y - 0.25f) < 1e-5f;
  }
  EXPECT_TRUE(reachesTheCut);
  // Wholly above the water plane: nothing.
  EXPECT_EQ(Clip(Vertex(0.1f, 0.5f, 0.5f, 1), Vertex(0.5f, 0.5f, 0.5f, 1),
                 Vertex(0.3f, 0.9f, 0.5f, 1), kOutUser),
            0);

  // A line up through the water plane ends on it.
  ClipVertex a = Vertex(0.5f, -0.5f, 0.5f, 1);
  ClipVertex b = Vertex(0.5f, 0.75f, 0.5f, 1);
  ASSERT_TRUE(ClipLineToFrustum(a, b, 0));
  EXPECT_NEAR(b.y, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(a.y, -0.5f);

  SetUserClipPlanes(UserClipPlanes());
  EXPECT_EQ(ComputeOutcode(Vertex(0.5f, 0.5f, 0.5f, 1)), 0u);
}
