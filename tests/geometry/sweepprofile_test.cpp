/*
 * Checks the outlines that BuildSweepProfile writes into a SweepProfile for a numeric code, a
 * width, a height and a depth. One table-driven test runs codes 1 to 8 at a single size and
 * compares vertex counts, index ranges, radii, length and normals; the later tests vary the
 * dimensions for particular codes. Each call gets a newly constructed profile, so nothing carries
 * over from one case to the next. Several tests address vertices by fixed index, so they depend on
 * the vertex order as well as on the shape.
 */
#include "geometry/sweepprofile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct CodeCase {
  int code;
  size_t count;
  // Inclusive vertex indices; -1 marks a range the code does not have. Code 2, for example, has
  // its back range at 0 to 6, its top at 7 and its front range at 8 to 14.
  int32_t topStart, frontStart, frontEnd, backStart, backEnd;
  float cornerRadius, noseRadius;
};

// Width 10, height 2, depth 1.
const CodeCase kCodeCases[] = {
    {1, 11, 1, 3, 9, -1, -1, 0.2f, 0.0f},  {2, 17, 7, 8, 14, 0, 6, 0.2f, 0.0f},
    {3, 17, 2, 4, 15, -1, -1, 0.0f, 1.0f}, {4, 29, 13, 15, 26, 1, 12, 0.0f, 1.0f},
    {5, 7, 0, -1, -1, -1, -1, 0.0f, 0.0f}, {6, 2, 0, -1, -1, -1, -1, 0.0f, 0.0f},
    {7, 17, 2, 4, 15, -1, -1, 0.0f, 0.25f}, {8, 29, 13, 15, 26, 1, 12, 0.0f, 0.25f},
};

// Measures in x and y only, which is enough because the profiles are expected to have z = 0.
// Starting at 1 makes an empty or single-point list give 0.
float PolylineLength(const std::vector<Vertex>& v) {
  float sum = 0.0f;
  for (size_t k = 1; k < v.size(); ++k) {
    sum += std::hypot(v[k].x - v[k - 1].x, v[k].y - v[k - 1].y);
  }
  return sum;
}

TEST(SweepProfileTest, EveryCodeHasItsShapeAndRanges) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(c.code);
    SweepProfile p;
    BuildSweepProfile(c.code, p, 10.0f, 2.0f, 1.0f);
    // Fatal on a mismatch, because front() and back() below need a non-empty list.
    ASSERT_EQ(p.vertices.size(), c.count);
    EXPECT_EQ(p.topStart, c.topStart);
    EXPECT_EQ(p.frontStart, c.frontStart);
    EXPECT_EQ(p.frontEnd, c.frontEnd);
    EXPECT_EQ(p.backStart, c.backStart);
    EXPECT_EQ(p.backEnd, c.backEnd);
    EXPECT_FLOAT_EQ(p.cornerRadius, c.cornerRadius);
    EXPECT_FLOAT_EQ(p.noseRadius, c.noseRadius);
    EXPECT_NEAR(p.length, PolylineLength(p.vertices), 1e-4f);
    float top = -1e9f, bottom = 1e9f;
    for (const Vertex& v : p.vertices) {
      EXPECT_EQ(v.z, 0.0f);
      EXPECT_EQ(v.nz, 0.0f);
      EXPECT_NEAR(std::hypot(v.nx, v.ny), 1.0f, 1e-5f);
      top = std::max(top, v.y);
      bottom = std::min(bottom, v.y);
    }
    if (c.code == 6) {
      EXPECT_EQ(top, 0.0f);
      EXPECT_EQ(bottom, 0.0f);
    } else {
      // Finished profiles hang from y = 0 down to -height.
      EXPECT_NEAR(top, 0.0f, 1e-5f);
      EXPECT_NEAR(bottom, -2.0f, 1e-5f);
    }
    // Two-sided profiles close their loop.
    if (c.backStart >= 0) {
      // Compared exactly, so the closing vertex must repeat the first one's coordinates bit for
      // bit; the table's counts include this duplicate.
      EXPECT_EQ(p.vertices.front().x, p.vertices.back().x);
      EXPECT_EQ(p.vertices.front().y, p.vertices.back().y);
    }
  }
}

TEST(SweepProfileTest, UnknownCodesAddNothing) {
  for (int code : {0, 9, -1}) {
    SweepProfile p;
    BuildSweepProfile(code, p, 10.0f, 2.0f, 1.0f);
    EXPECT_TRUE(p.vertices.empty()) << code;
    EXPECT_EQ(p.length, 0.0f);
  }
}

TEST(SweepProfileTest, FlatStripIsTwoPointsWhateverTheHeight) {
  for (float height : {0.0f, 5.0f}) {
    SweepProfile p;
    BuildSweepProfile(6, p, 7.0f, height, 3.0f);
    ASSERT_EQ(p.vertices.size(), 2u);
    EXPECT_EQ(p.vertices[1].x, 7.0f);
    EXPECT_EQ(p.vertices[0].y, 0.0f);
    EXPECT_EQ(p.vertices[1].y, 0.0f);
    EXPECT_FLOAT_EQ(p.length, 7.0f);
  }
}

TEST(SweepProfileTest, QuarterRoundRadiusUsesWidthPlusAnInch) {
  SweepProfile p;
  BuildSweepProfile(5, p, 4.0f, 10.0f, 0.0f);
  // r = 5: the arc centre lies at x = -1 and the arc's top (5 before the
  // drop) below the back vertex (10).
  EXPECT_FLOAT_EQ(p.vertices[0].y, 0.0f);
  EXPECT_FLOAT_EQ(p.vertices[1].x, -1.0f);
  EXPECT_FLOAT_EQ(p.vertices[1].y, -5.0f);
  // The arc ends level with its centre: x = -1 + 5 = 4, the full width.
  EXPECT_FLOAT_EQ(p.vertices[6].x, 4.0f);
  EXPECT_FLOAT_EQ(p.vertices[6].y, -10.0f);
}

TEST(SweepProfileTest, EasedCornerRadiusIsCapped) {
  const struct {
    // The radius is a tenth of the height up to 0.35: height 3 gives 0.3, while height 10 would
    // give 1 and is held at 0.35.
    float height, radius;
  } cases[] = {{2.0f, 0.2f}, {3.0f, 0.3f}, {3.5f, 0.35f}, {10.0f, 0.35f}};
  for (const auto& c : cases) {
    SweepProfile p;
    BuildSweepProfile(1, p, 10.0f, c.height, 1.0f);
    EXPECT_NEAR(p.cornerRadius, c.radius, 1e-6f) << c.height;
    // The back lip is 0.1 below the top; the overhang reaches width + depth.
    EXPECT_NEAR(p.vertices[0].y, -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(p.vertices[7].x, 11.0f);
  }
}

TEST(SweepProfileTest, BullnoseTipLiesBeyondTheWidth) {
  const struct {
    int code;
    // start is the width plus any depth left over after the radius: 10 + (3 - 1) = 12 in the
    // second row.
    float height, depth, radius, start;
  } cases[] = {
      {3, 2.0f, 0.5f, 1.0f, 10.0f},   // depth below the radius: no straight run
      {3, 2.0f, 3.0f, 1.0f, 12.0f},   // e = depth - radius = 2
      {7, 4.0f, 0.0f, 0.5f, 10.0f},   // flattened: rx = 0.5, ry = 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SweepProfile p;
    BuildSweepProfile(c.code, p, 10.0f, c.height, c.depth);
    EXPECT_FLOAT_EQ(p.noseRadius, c.radius);
    // The nose starts at the top of the straight run.
    EXPECT_FLOAT_EQ(p.vertices[4].x, c.start);
    EXPECT_FLOAT_EQ(p.vertices[4].y, 0.0f);
    float tip = 0.0f;
    for (int32_t k = p.frontStart; k <= p.frontEnd; ++k) tip = std::max(tip, p.vertices[k].x);
    EXPECT_LE(tip, c.start + c.radius + 1e-5f);
    // The nose is a polyline, so its furthest vertex may fall slightly short of the true radius;
    // 2% is allowed.
    EXPECT_GE(tip, c.start + 0.98f * c.radius);
    EXPECT_NEAR(p.vertices[0].y, -0.1f, 1e-5f);
  }
}

TEST(SweepProfileTest, DoubleBullnoseBulgesBothWays) {
  SweepProfile p;
  BuildSweepProfile(4, p, 10.0f, 2.0f, 0.0f);
  float back = 0.0f, front = 0.0f;
  for (int32_t k = p.backStart; k <= p.backEnd; ++k) back = std::min(back, p.vertices[k].x);
  for (int32_t k = p.frontStart; k <= p.frontEnd; ++k) front = std::max(front, p.vertices[k].x);
  EXPECT_NEAR(back, -0.99f, 0.01f);
  EXPECT_NEAR(front, 10.99f, 0.01f);
  // The back nose runs from the bottom upwards.
  EXPECT_LT(p.vertices[p.backStart].y, p.vertices[p.backEnd].y);
}

}  // namespace
