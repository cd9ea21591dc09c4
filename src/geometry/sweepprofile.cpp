#include "geometry/sweepprofile.h"

#include <algorithm>
#include <cmath>

#include "geometry/point.h"

namespace {

// The angle steps of the rounded parts: a tenth, a sixth and an eleventh of
// a half turn, as single floats that the loops add up.
constexpr float kTenthTurn = 0.31415927f;
constexpr float kSixthTurn = 0.5235988f;
constexpr float kEleventhTurn = 0.28559935f;

Vertex MakeVertex(float x, float y, float nx, float ny) {
  return Vertex{x, y, 0.0f, nx, ny, 0.0f, 0.0f, 0.0f};
}

void Add(SweepProfile& profile, float x, float y, float nx, float ny) {
  profile.vertices.push_back(MakeVertex(x, y, nx, ny));
}

int32_t NextIndex(const SweepProfile& profile) {
  return static_cast<int32_t>(profile.vertices.size());
}

// `count` points on an arc about the centre, starting at centre + start and
// turning clockwise by `step` each time; each normal is the turned start
// vector made unit length.
void AddArc(SweepProfile& profile, const Point2& centre, const Point2& start, float step,
            int count) {
  float angle = 0.0f;
  for (int i = 0; i < count; ++i) {
    const Point2 offset = start.Rotated(-angle);
    Point3 normal(offset.x, offset.y, 0.0f);
    normal.Normalize();
    Add(profile, centre.x + offset.x, centre.y + offset.y, normal.x, normal.y);
    angle += step;
  }
}

// The eleven points of a bullnose about the centre from the start vector
// (0, ry) or (0, -ry), clockwise; flattened noses are four times narrower
// than high, their normals widened to match.
void AddNose(SweepProfile& profile, const Point2& centre, float startY, bool flattened) {
  float angle = 0.0f;
  for (int i = 0; i <= 10; ++i) {
    const Point2 s = Point2(0.0f, startY).Rotated(-angle);
    Point2 offset = s;
    Point3 normal(s.x, s.y, 0.0f);
    if (flattened) {
      offset.x = s.x / 4.0f;
      normal.x = 4.0f * s.x;
    }
    normal.Normalize();
    Add(profile, centre.x + offset.x, centre.y + offset.y, normal.x, normal.y);
    angle += kEleventhTurn;
  }
}

// The radius of the eased corner: a tenth of the height, at most 0.35.
// Sets the profile's corner radius to it; eased profiles have no nose.
float SizeEasedCorner(SweepProfile& profile, float height) {
  const float r = height * 0.1f;
  profile.cornerRadius = r >= 0.35f ? 0.35f : r;
  profile.noseRadius = 0.0f;
  return profile.cornerRadius;
}

// The rounded front corner of the eased edges down to the underside of the
// overhang; returns the index of its last vertex.
int32_t AddEasedFront(SweepProfile& profile, float top, float height, float r) {
  AddArc(profile, Point2(top - r, height - r), Point2(0.0f, r), kSixthTurn, 3);
  Add(profile, top, height - r, 1.0f, 0.0f);
  Add(profile, top, 0.0f, 1.0f, 0.0f);
  Add(profile, top, 0.0f, 0.0f, -1.0f);
  Add(profile, top - r, 0.0f, 0.0f, -1.0f);
  return NextIndex(profile) - 1;
}

// The nose's vertical radius (half the height) and the straight run of the
// top beyond the width before the nose starts; sets the profile's nose
// radius (a quarter of the vertical one when flattened).
struct NoseSize {
  float ry;
  float run;
};

NoseSize SizeNose(SweepProfile& profile, float height, float depth, bool flattened) {
  const float ry = height / 2.0f;
  const float rx = flattened ? ry / 4.0f : ry;
  profile.noseRadius = rx;
  return {ry, std::max(depth - rx, 0.0f)};
}

}  // namespace

void FinishProfile(SweepProfile& profile, float drop) {
  for (Vertex& v : profile.vertices) v.y -= drop;
  float length = 0.0f;
  for (size_t k = 1; k < profile.vertices.size(); ++k) {
    const Vertex& a = profile.vertices[k - 1];
    const Vertex& b = profile.vertices[k];
    length += Point3(a.x, a.y, a.z).Distance(Point3(b.x, b.y, b.z));
  }
  profile.length = length;
}

void BuildFlatProfile(SweepProfile& profile, float width) {
  Add(profile, 0.0f, 0.0f, 0.0f, 1.0f);
  Add(profile, width, 0.0f, 0.0f, 1.0f);
  profile.frontStart = -1;
  profile.frontEnd = -1;
  FinishProfile(profile, 0.0f);
}

void BuildQuarterRoundProfile(SweepProfile& profile, float width, float height) {
  // The radius is limited by the width plus an inch, not by the width.
  const float r = std::min(height, width + 1.0f);
  profile.topStart = NextIndex(profile);
  profile.frontStart = -1;
  profile.frontEnd = -1;
  Add(profile, 0.0f, height, 0.0f, 1.0f);
  AddArc(profile, Point2(width - r, 0.0f), Point2(0.0f, r), kTenthTurn, 5);
  Add(profile, width, 0.0f, 1.0f, 0.0f);
  FinishProfile(profile, height);
}

void BuildEasedEdgeProfile(SweepProfile& profile, float width, float height, float depth) {
  const float top = width + depth;
  const float r = SizeEasedCorner(profile, height);
  const int32_t base = NextIndex(profile);
  // A 0.1-inch lip at the back.
  Add(profile, 0.0f, height - 0.1f, -1.0f, 0.0f);
  Add(profile, 0.0f, height, -1.0f, 0.0f);
  Add(profile, 0.0f, height, 0.0f, 1.0f);
  profile.topStart = base + 1;
  profile.frontStart = base + 3;
  profile.frontEnd = AddEasedFront(profile, top, height, r);
  // The underside of the overhang ends below the width.
  Add(profile, width, 0.0f, 0.0f, -1.0f);
  FinishProfile(profile, height);
}

void BuildDoubleEasedEdgeProfile(SweepProfile& profile, float width, float height, float depth) {
  const float top = width + depth;
  const float r = SizeEasedCorner(profile, height);
  const int32_t base = NextIndex(profile);
  Add(profile, 0.0f, 0.0f, 0.0f, -1.0f);
  Add(profile, -depth, 0.0f, 0.0f, -1.0f);
  Add(profile, -depth, 0.0f, -1.0f, 0.0f);
  AddArc(profile, Point2(r - depth, height - r), Point2(-r, 0.0f), kSixthTurn, 3);
  Add(profile, r - depth, height, 0.0f, 1.0f);
  profile.backStart = base;
  profile.backEnd = base + 6;
  Add(profile, r, height, 0.0f, 1.0f);
  profile.topStart = base + 7;
  profile.frontStart = base + 8;
  profile.frontEnd = AddEasedFront(profile, top, height, r);
  // The loop closes on its first point.
  Add(profile, width, 0.0f, 0.0f, -1.0f);
  Add(profile, 0.0f, 0.0f, 0.0f, -1.0f);
  FinishProfile(profile, height);
}

void BuildBullnoseProfile(SweepProfile& profile, float width, float height, float depth,
                          bool flattened) {
  const auto [ry, e] = SizeNose(profile, height, depth, flattened);
  const int32_t base = NextIndex(profile);
  Add(profile, 0.0f, height - 0.1f, -1.0f, 0.0f);
  Add(profile, 0.0f, height, -1.0f, 0.0f);
  Add(profile, 0.0f, height, 0.0f, 1.0f);
  Add(profile, width, height, 0.0f, 1.0f);
  profile.topStart = base + 2;
  profile.frontStart = base + 4;
  AddNose(profile, Point2(width + e, ry), ry, flattened);
  Add(profile, width + e, 0.0f, 0.0f, -1.0f);
  profile.frontEnd = base + 15;
  Add(profile, width, 0.0f, 0.0f, -1.0f);
  FinishProfile(profile, height);
}

void BuildDoubleBullnoseProfile(SweepProfile& profile, float width, float height, float depth,
                                bool flattened) {
  const auto [ry, e] = SizeNose(profile, height, depth, flattened);
  const int32_t base = NextIndex(profile);
  Add(profile, 0.0f, 0.0f, 0.0f, -1.0f);
  profile.backStart = base + 1;
  // The back nose bulges towards -x, from the bottom upwards.
  AddNose(profile, Point2(-e, ry), -ry, flattened);
  Add(profile, -e, height, 0.0f, 1.0f);
  profile.backEnd = base + 12;
  profile.topStart = base + 13;
  Add(profile, 0.0f, height, 0.0f, 1.0f);
  Add(profile, width, height, 0.0f, 1.0f);
  profile.frontStart = base + 15;
  AddNose(profile, Point2(width + e, ry), ry, flattened);
  Add(profile, width + e, 0.0f, 0.0f, -1.0f);
  profile.frontEnd = base + 26;
  Add(profile, width, 0.0f, 0.0f, -1.0f);
  Add(profile, 0.0f, 0.0f, 0.0f, -1.0f);
  FinishProfile(profile, height);
}

void BuildSweepProfile(int code, SweepProfile& profile, float width, float height, float depth) {
  switch (static_cast<SweepProfileCode>(code)) {
    case SweepProfileCode::kEasedEdge:
      BuildEasedEdgeProfile(profile, width, height, depth);
      break;
    case SweepProfileCode::kDoubleEasedEdge:
      BuildDoubleEasedEdgeProfile(profile, width, height, depth);
      break;
    case SweepProfileCode::kBullnose:
      BuildBullnoseProfile(profile, width, height, depth, false);
      break;
    case SweepProfileCode::kDoubleBullnose:
      BuildDoubleBullnoseProfile(profile, width, height, depth, false);
      break;
    case SweepProfileCode::kQuarterRound:
      BuildQuarterRoundProfile(profile, width, height);
      break;
    case SweepProfileCode::kFlat:
      BuildFlatProfile(profile, width);
      break;
    case SweepProfileCode::kFlatBullnose:
      BuildBullnoseProfile(profile, width, height, depth, true);
      break;
    case SweepProfileCode::kDoubleFlatBullnose:
      BuildDoubleBullnoseProfile(profile, width, height, depth, true);
      break;
    default:
      break;
  }
}
