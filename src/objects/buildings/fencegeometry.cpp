/*
 * Turns a fence line and its gate openings into placement matrices for posts, caps, rails and
 * boards, and from those into a pick mesh or a bounding box. BuildFenceModel works in a fixed
 * order: InsertGateOpenings cuts the gates into the line, BoundedSpanLength settles the spacing,
 * SplitIntoFenceSpans makes the bays, and a Placer fills the parts of each bay. The opening flags
 * run parallel to the points, so the two must change together. The elevation comes in only when
 * the finished layout is read for picking or bounds.
 */
#include "objects/buildings/fencegeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/angles.h"
#include "geometry/meshstorage.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Coordinates that differ by less than this count as equal.
constexpr float kSameTolerance = 0.00001f;
// Half the width of the pick shape's strip along the fence top.
constexpr float kPickStripHalfWidth = 12.0f;

float GroundAt(const FenceGround& ground, const Point3& p) { return ground ? ground(p) : 0.0f; }

float PlanLength(const Point3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

float PlanDistance(const Point3& a, const Point3& b) { return PlanLength(b - a); }

// What the placement of one fence needs beside the input.
struct Placer {
  const FenceModelInput& in;
  FenceLayout& out;
  // Runs on through all the bays: it alternates the boards across the posts and holds the whole
  // fence to kFenceMostBoards.
  int boardCounter = 0;

  // Only y is scaled, so a post of 90 gets 90 / 72 = 1.25, and this comes before the move or the
  // position would be scaled too. The cap takes the turn but not the scale.
  void PlaceFencePost(FenceSpanParts& parts, const Point3& position, float height, float angle) {
    Matrix4 m;
    m.RotateY(angle);
    m.Scale(1.0f, height / kFencePartModelHeight, 1.0f);
    m.AddTranslation(position);
    parts.posts.push_back(m);
    if (in.caps) {
      Matrix4 cap = Matrix4::RotationY(angle);
      cap.AddTranslationXYZ(position.x, position.y + height, position.z);
      out.caps.push_back(cap);
    }
  }

  // The rail model starts at x = 0, so scaling stretches it away from its base point: a length of
  // 96 gives 1.333. The quarter turn then lays it along the frame's facing axis.
  static void PlaceRail(FenceSpanParts& parts, const Matrix4& frame, float length) {
    Matrix4 r = Matrix4::Scaling(length / kFenceRailModelLength, 1.0f, 1.0f);
    r.RotateY(-kPi / 2.0f);
    parts.rails.push_back(r * frame);
  }

  // Spreads the rails evenly between the inset from the base and the same inset from the top. With
  // height 72, inset 9.75 and 3 rails they lie 9.75, 36 and 62.25 above the base. The count must
  // be at least 1, which the caller checks.
  void PlaceRails(FenceSpanParts& parts, const Point3& base, float height, int count,
                  const Point3& direction, float length, float inset) {
    Matrix4 frame;
    MakeFacingMatrix(frame, Point3(), direction, Point3(0.0f, 1.0f, 0.0f));
    if (count == 1) {
      frame.SetTranslation(base + Point3(0.0f, height * 0.5f, 0.0f));
      PlaceRail(parts, frame, length);
      return;
    }
    const float y0 = base.y + inset;
    const float y1 = std::max(base.y + height - inset, y0);
    const float step = (y1 - y0) / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
      frame.SetTranslationXYZ(base.x, y0 + step * static_cast<float>(i), base.z);
      PlaceRail(parts, frame, length);
    }
  }

  void PlaceBoards(FenceSpanParts& parts, const Point3& a, const Point3& b, float angle) {
    const float w = in.boardWidth;
    const float s = in.boardSpacing;
    const float o = in.boardOffset;
    const float length = PlanDistance(a, b);
    // Negated comparisons refuse NaN as well. A negative spacing is allowed, with overlapping
    // boards, as long as each step still moves forward.
    if (!(w > 0.0f) || !(s + w > 0.0f)) return;
    // Rounds down to the boards that fit and spreads the rest over the gaps. A bay of 96 with
    // boards of 6 and spacing 1 gives 91.5 / 7, so 13 boards, and gaps of (92.5 - 78) / 14, about
    // 1.04. The limit is applied while the value is still a float, since converting one too large
    // for an int is undefined.
    int n = static_cast<int>(
        std::min((length - s - kFencePostWidth) / (s + w), static_cast<float>(kFenceMostBoards)));
    n = std::min(n, kFenceMostBoards - boardCounter);
    if (n < 1) return;
    const float gap =
        ((length - kFencePostWidth) - static_cast<float>(n) * w) / static_cast<float>(n + 1);
    const float step = (gap + w) / length;
    // The first board's left edge as a fraction of the span.
    float t = kFenceHalfPost / length + gap / (length - kFencePostWidth);
    // The offset raises the foot of the board and is taken off its height, so the top stays at
    // boardHeight.
    const Point3 scale(w / kFenceBoardModelWidth, (in.boardHeight - o) / kFencePartModelHeight,
                       1.0f);
    for (int i = 0; i < n; ++i) {
      Matrix4 m;
      // Every other board of the whole fence is turned round.
      if (boardCounter % 2 == 1) m.RotateY(kPi);
      // Counted up between the two tests: the turn above sees the boards already placed, the side
      // below includes this one. In a shadow box the first board is therefore unturned on the
      // negative side, the second turned on the positive one.
      ++boardCounter;
      const bool odd = boardCounter % 2 == 1;
      const float side = (in.shadowBox && odd) || (!in.shadowBox && in.switchSides) ? -1.0f : 1.0f;
      // Half the model's width brings the left edge to x = 0, so the scaling and turn that follow
      // keep that edge at the point t names.
      m.AddTranslationXYZ(kFenceBoardModelWidth * 0.5f, 0.0f, side * kFenceBoardStandOff);
      m.ScaleBy(scale);
      m.RotateY(angle);
      Point3 p = a + (b - a) * t;
      p.y = a.y + (b.y - a.y) * t + o;
      m.AddTranslation(p);
      parts.boards.push_back(m);
      t += step;
    }
  }
};

}  // namespace

int FenceLayout::PostCount() const {
  int count = 0;
  for (const FenceSpanParts& p : parts) count += static_cast<int>(p.posts.size());
  return count;
}

int FenceLayout::BoardCount() const {
  int count = 0;
  for (const FenceSpanParts& p : parts) count += static_cast<int>(p.boards.size());
  return count;
}

int FenceLayout::RailCount() const {
  int count = 0;
  for (const FenceSpanParts& p : parts) count += static_cast<int>(p.rails.size());
  return count;
}

void InsertGateOpenings(const std::vector<FenceOpening>& openings, std::vector<Point3>& points,
                        std::vector<uint8_t>& flags) {
  const int n = static_cast<int>(points.size());
  std::vector<std::pair<int, float>> pairs;
  for (const FenceOpening& opening : openings) {
    const int i = opening.segment;
    if (i < 0 || i >= n || n < 2) continue;
    const Point3& a = points[i];
    const Point3& b = i + 1 < n ? points[i + 1] : points[0];
    const float length = a.Distance(b);
    // A segment without length has no room for a gate.
    if (!(length > kSameTolerance)) continue;
    // Half the opening as a fraction of the segment. A gate of 36 at 0.5 on a segment of 120 gives
    // 39.5 / 120 / 2, about 0.165, so the cuts fall at 40.25 and 79.75.
    const float half = (opening.width + kFencePostWidth) / length * 0.5f;
    pairs.emplace_back(i, std::clamp(opening.position - half, 0.0f, 1.0f));
    pairs.emplace_back(i, std::clamp(opening.position + half, 0.0f, 1.0f));
  }
  if (pairs.empty()) {
    flags.assign(points.size(), 0);
    return;
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<Point3> rebuilt;
  flags.clear();
  size_t next = 0;
  for (int k = 0; k < n; ++k) {
    rebuilt.push_back(points[k]);
    flags.push_back(0);
    const Point3& a = points[k];
    const Point3& b = k + 1 < n ? points[k + 1] : points[0];
    uint8_t flag = 1;
    while (next < pairs.size() && pairs[next].first == k) {
      rebuilt.push_back(a + (b - a) * pairs[next].second);
      flags.push_back(flag);
      flag = flag ? 0 : 1;
      ++next;
    }
    flags.back() = 0;
  }
  points = std::move(rebuilt);
}

float MaxGroundAlong(const Point3& start, const Point3& end, const FenceGround& ground) {
  Point3 v = end - start;
  v.y = 0.0f;
  const float length = v.Length();
  float result = end.y;
  if (!(length > 0.0f) || !std::isfinite(length)) return result;
  // A length of 10.5 gives 11 samples one unit apart, from 0 to 10; one of 10000 is held to 4096
  // samples about 2.44 apart.
  const int samples = length < static_cast<float>(kFenceMostGroundSamples)
                          ? static_cast<int>(std::ceil(length))
                          : kFenceMostGroundSamples;
  const float step = std::max(1.0f, length / static_cast<float>(samples));
  for (int k = 0; k < samples; ++k) {
    const Point3 p = start + v * (static_cast<float>(k) * step / length);
    result = std::max(result, GroundAt(ground, p));
  }
  return result;
}

float BoundedSpanLength(const std::vector<Point3>& points, bool closed, float spacing) {
  double total = 0.0;
  const size_t n = points.size();
  for (size_t i = 1; i < n; ++i) total += PlanDistance(points[i - 1], points[i]);
  if (closed && n > 1) total += PlanDistance(points[n - 1], points[0]);
  if (!std::isfinite(total)) return spacing;
  const double wanted = total / kFenceMostSpans;
  return spacing >= wanted ? spacing : static_cast<float>(wanted);
}

// Walks from cur, the end of the last span, towards point i. A straight line of 250 with spacing
// 96 gives spans of 96, 96 and 58; one of 200 gives only two, because the remaining 8 is not more
// than kFenceShortPiece. A single point gives none.
void SplitIntoFenceSpans(const std::vector<Point3>& points, std::vector<FenceSpan>& spans,
                         float spacing, bool stepped, bool closed,
                         const std::vector<uint8_t>& flags, const FenceGround& ground) {
  const int n = static_cast<int>(points.size());
  if (n == 0) return;
  const auto flagAt = [&flags](int index) {
    return index >= 0 && index < static_cast<int>(flags.size()) && flags[index] != 0;
  };
  const auto topOf = [&](const Point3& a, const Point3& b) {
    return stepped ? MaxGroundAlong(a, b, ground) : 0.0f;
  };
  Point3 cur = points[0];
  cur.y = GroundAt(ground, cur);
  int i = 1;
  for (;;) {
    const int t = i == n ? 0 : i;
    const Point3& target = points[t];
    const bool opening = flagAt(i - 1);
    const float h = PlanDistance(cur, target);
    if (h > kFenceShortPiece) {
      // An opening is never divided, even where it is wider than the spacing. In that case i
      // stays, and the next pass finds no distance left and steps on.
      const float g = !opening && h >= spacing ? spacing : h;
      Point3 e = cur + (target - cur) * (g / h);
      // Far from the origin a step can be lost to rounding: then the span
      // runs to the point itself.
      const bool stuck = !(PlanDistance(cur, e) > 0.0f);
      if (stuck) e = target;
      e.y = GroundAt(ground, e);
      spans.push_back({cur, e, topOf(cur, e), opening});
      // Otherwise the next span continues towards the same point.
      if (spacing >= h || stuck) ++i;
      cur = e;
    } else {
      // An opening has to start exactly at its cut, so even a short piece before it gets a span.
      // Otherwise cur stays, and the next span starts from there and takes the short piece in.
      if (flagAt(t)) {
        Point3 e = target;
        e.y = GroundAt(ground, e);
        spans.push_back({cur, e, topOf(cur, e), opening});
        cur = e;
      }
      ++i;
    }
    // A closed line takes one more pass with i == n, which aims at the first point.
    if ((!closed && i == n) || i > n) break;
  }
}

void BuildFenceModel(const FenceModelInput& input, FenceLayout& out) {
  out = FenceLayout();
  std::vector<Point3> points = input.points;
  std::vector<uint8_t> flags;
  InsertGateOpenings(input.openings, points, flags);
  out.closed = points.size() >= 3 && points.front().IsNear(points.back(), kSameTolerance);
  const float spacing = BoundedSpanLength(
      points, out.closed, std::max(input.postSpacing, kFenceMinPostSpacing));
  SplitIntoFenceSpans(points, out.spans, spacing, input.stepped, out.closed, flags, input.ground);

  Placer placer{input, out};
  const int n = static_cast<int>(out.spans.size());
  out.parts.resize(out.spans.size());
  for (int i = 0; i < n; ++i) {
    const FenceSpan& span = out.spans[i];
    FenceSpanParts& parts = out.parts[i];
    const int previous = i == 0 ? n - 1 : i - 1;
    Point3 a = span.start;
    Point3 b = span.end;
    float h = input.postHeight;
    if (input.stepped) {
      a.y = b.y = span.top;
      // With ground 10 at the post, this bay's top at 14 and the previous one's at 20, a post
      // height of 72 gives 72 + 20 - 10 = 82, so the post ends at 92.
      float level = span.top;
      if (i > 0 || out.closed) level = std::max(level, out.spans[previous].top);
      // The post stands on the ground and reaches the post height above
      // the higher of the two level bays beside it.
      h = input.postHeight + level - span.start.y;
    }
    // Taken with its slope, so the rails of a sloping bay get the full slanted length; boards and
    // builtLength go by plan distance.
    Point3 d = b - a;
    const float length = d.Length();
    if (length > kSameTolerance) d = d * (1.0f / length);
    const float angle = AngleInGroundPlane(d);

    placer.PlaceFencePost(parts, span.start, h, angle);
    out.pickFeet.push_back(span.start);
    out.pickHeights.push_back(h);

    if (!span.opening) {
      if (input.numRails > 0)
        placer.PlaceRails(parts, a, input.postHeight, input.numRails, d, length,
                          input.railOffset + kFenceHalfPost);
      if (input.railStyle != 1) placer.PlaceBoards(parts, a, b, angle);
      out.builtLength += PlanDistance(a, b);
    }

    // Each span sets only its start post, so the last one has to add the far end. A closed line
    // gets that post only when its last span is an opening.
    if (i == n - 1) {
      Point3 e = span.end;
      if (input.stepped) e.y = span.top;
      out.pickFeet.push_back(e);
      out.pickHeights.push_back(input.postHeight);
      if (!out.closed || span.opening) placer.PlaceFencePost(parts, e, input.postHeight, angle);
    }
  }
}

void BuildFencePickMesh(const FenceLayout& layout, float elevation, MeshBuilder& out) {
  const size_t count = std::min(layout.pickFeet.size(), layout.pickHeights.size());
  const Point3 raise(0.0f, elevation, 0.0f);
  // The feet include those of openings, so the pick wall runs on across the gates. Fewer than two
  // feet give no quads.
  for (size_t i = 0; i + 1 < count; ++i) {
    const Point3 f0 = layout.pickFeet[i] + raise;
    const Point3 f1 = layout.pickFeet[i + 1] + raise;
    const Point3 up0(0.0f, layout.pickHeights[i], 0.0f);
    const Point3 up1(0.0f, layout.pickHeights[i + 1], 0.0f);
    out.AddQuad(f0, f0 + up0, f1 + up1, f1, 1.0f, 0.0f, nullptr);
    out.AddQuad(f1, f1 + up1, f0 + up0, f0, 1.0f, 0.0f, nullptr);
    Point3 d = f1 - f0;
    if (d.Length() > kSameTolerance) d.Normalize();
    const Point3 q = Point3(-d.z, 0.0f, d.x) * kPickStripHalfWidth;
    out.AddQuad(f0 - q + up0, f0 + q + up0, f1 + q + up1, f1 - q + up1, 1.0f, 0.0f, nullptr);
  }
}

namespace {

void ExtendByBox(BoundingBox& bounds, const BoundingBox& box, const Matrix4& m) {
  Point3 corners[8];
  box.GetCorners(corners);
  for (Point3& c : corners) bounds.Extend(TransformCoord(c, m));
}

}  // namespace

BoundingBox FenceLayoutBounds(const FenceLayout& layout, float elevation) {
  const BoundingBox post({-kFenceHalfPost, 0.0f, -kFenceHalfPost},
                         {kFenceHalfPost, kFencePartModelHeight, kFenceHalfPost});
  const BoundingBox rail({0.0f, -kFenceHalfPost, -0.75f},
                         {kFenceRailModelLength, kFenceHalfPost, 0.75f});
  const BoundingBox board({-kFenceBoardModelWidth * 0.5f, 0.0f, -0.375f},
                          {kFenceBoardModelWidth * 0.5f, kFencePartModelHeight, 0.375f});
  const BoundingBox cap({-2.75f, 0.0f, -2.75f}, {2.75f, 2.5f, 2.75f});
  BoundingBox bounds;
  bounds.Clear();
  for (const FenceSpanParts& parts : layout.parts) {
    for (const Matrix4& m : parts.posts) ExtendByBox(bounds, post, m);
    for (const Matrix4& m : parts.rails) ExtendByBox(bounds, rail, m);
    for (const Matrix4& m : parts.boards) ExtendByBox(bounds, board, m);
  }
  for (const Matrix4& m : layout.caps) ExtendByBox(bounds, cap, m);
  // The matrices leave the elevation out, so it is added once here; an empty box is returned
  // untouched.
  if (bounds.IsValid()) {
    bounds.min.y += elevation;
    bounds.max.y += elevation;
  }
  return bounds;
}
