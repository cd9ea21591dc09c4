/*
 * Turns a fence line, a panel model's measurements and a list of gates into plain placement data.
 * LayoutPanelFence cuts the openings first, then walks the cut line into spans, and only then
 * decides panels and posts, because every post depends on the spans on both sides. The post width
 * from FitPanelModel sets how wide the openings are. PlanPanelPiece then gives the matrix, clip
 * and height changes for one mesh, and ApplyPieceHeights must run after that matrix has been
 * applied. Nothing is kept between calls; apart from the arguments, the only input is the ground
 * height from GroundAt.
 */
#include "objects/buildings/panelfencegeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/curve.h"
#include "geometry/meshstorage.h"
#include "objects/buildings/fencegeometry.h"

namespace {

// The ground as the fence follows it: the ground and what is paved on it.
constexpr int kGroundMode = 2;
// Serves both as the distance at which two points count as one and as the length below which
// nothing is divided by a segment's length.
constexpr float kPointTolerance = 0.00001f;
// A panel this much shorter than its full width is cut.
constexpr float kCutTolerance = 0.1f;
// A post foot this far above the low ground is stretched down to it.
constexpr float kStretchTolerance = 0.01f;
// Vertices up to this far above a post's foot move with the foot.
constexpr float kFootBand = 2.0f;
// The slice that measures a post.
constexpr float kSliceThickness = 0.5f;
// Half the width of the strip along the top of the pick shape.
constexpr float kPickHalfWidth = 12.0f;
// A gate keeps this far (plus half its width) from the ends of its segment.
constexpr float kGateEndMargin = 2.0f;
// The walk never steps less than this, whatever width it is given.
constexpr float kSmallestPanel = 1.0f;

// Heights are left out so that panels are stepped off by plan length and a slope does not shorten
// them.
float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

Point3 OnGround(Point3 p) {
  p.y = panelfence::GroundAt(p);
  return p;
}

struct GateBreak {
  int segment;
  float parameter;
};

}  // namespace

namespace panelfence {

float GroundAt(const Point3& p) { return CurveSurfaceHeight(p, kGroundMode); }

// Passing GroundAt keeps these heights on the same surface that OnGround gives the span ends.
float MaxGroundAlong(const Point3& start, const Point3& end) {
  return ::MaxGroundAlong(start, end, &GroundAt);
}

}  // namespace panelfence

void InsertGateGaps(const std::vector<PanelGateOpening>& gates, std::vector<Point3>& line,
                    const std::vector<int32_t>& pointIds, std::vector<uint8_t>& gaps,
                    float postWidth) {
  const int n = static_cast<int>(line.size());
  std::vector<GateBreak> breaks;
  for (const PanelGateOpening& gate : gates) {
    int i = -1;
    for (int k = 0; k < n && k < static_cast<int>(pointIds.size()); ++k) {
      if (pointIds[k] == gate.pointId) {
        i = k;
        break;
      }
    }
    if (i < 0) continue;
    const Point3& p = line[i];
    // The last point's segment runs back to the first point.
    const Point3& q = line[i + 1 < n ? i + 1 : 0];
    const float length = (q - p).Length();
    // A segment without length has no room for an opening.
    if (!(length > kPointTolerance)) continue;
    const float u = (postWidth + gate.width) / length * 0.5f;
    breaks.push_back({i, std::clamp(gate.position - u, 0.0f, 1.0f)});
    breaks.push_back({i, std::clamp(gate.position + u, 0.0f, 1.0f)});
  }
  // The flags still get one entry per point, all clear, so callers can index them the same way
  // with or without gates.
  if (breaks.empty()) {
    gaps.assign(line.size(), 0);
    return;
  }
  // The loop below takes breaks with a single forward index, so they must be in segment order and,
  // within a segment, in order along it.
  std::sort(breaks.begin(), breaks.end(), [](const GateBreak& a, const GateBreak& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.parameter < b.parameter;
  });
  std::vector<Point3> cut;
  gaps.clear();
  size_t next = 0;
  for (int j = 0; j < n; ++j) {
    cut.push_back(line[j]);
    gaps.push_back(0);
    const Point3& p = line[j];
    const Point3& q = line[j + 1 < n ? j + 1 : 0];
    uint8_t toggle = 1;
    bool any = false;
    while (next < breaks.size() && breaks[next].segment == j) {
      cut.push_back(p + (q - p) * breaks[next].parameter);
      gaps.push_back(toggle);
      toggle ^= 1;
      any = true;
      ++next;
    }
    if (any) gaps.back() = 0;
  }
  line.swap(cut);
}

// cur is where the last span ended and i is the point being walked towards. With 96 inch panels, a
// 200 inch run gives spans of 96, 96 and 8; a 193 inch run gives two, and the walk heads for the
// next point from 1 inch short of the corner.
std::vector<PanelSpan> SplitIntoPanelSpans(const std::vector<Point3>& line, bool closed,
                                           float width, const std::vector<uint8_t>& gaps) {
  std::vector<PanelSpan> spans;
  const int n = static_cast<int>(line.size());
  if (n < 1) return spans;
  // A width of nothing (or a damaged value) would never move the walk on.
  if (!(width >= kSmallestPanel)) width = kSmallestPanel;
  auto flag = [&](int index) {
    return index >= 0 && index < static_cast<int>(gaps.size()) && gaps[index] != 0;
  };
  Point3 cur = OnGround(line[0]);
  int i = 1;
  while (true) {
    // An open line stops after its last point; a closed one takes one more target, i == n, which
    // stands for the first point.
    if ((!closed && i >= n) || i > n) break;
    const int pos = i == n ? 0 : i;
    // A flag belongs to the point where a segment starts, so the segment leading to point i is
    // described by i - 1.
    const bool gap = flag(i - 1);
    const Point3& p = line[pos];
    const float dist = PlanDistance(cur, p);
    if (dist > kPanelMinimumStep) {
      const float step = (gap || dist < width) ? dist : width;
      Point3 out = OnGround(cur + (p - cur) * (step / dist));
      // Far from the origin a step can be lost to rounding: then the span
      // runs to the point itself.
      const bool stuck = !(PlanDistance(cur, out) > 0.0f);
      if (stuck) out = OnGround(p);
      spans.push_back({cur, out, panelfence::MaxGroundAlong(cur, out), gap});
      // An opening wider than a panel reaches its point without advancing i here; the next pass
      // finds no distance left and moves on in the other branch.
      if (width >= dist || stuck) ++i;
      cur = out;
    } else {
      // An opening must start exactly at its own point, so a short leftover before it does get a
      // span. Without it, the opening's span would start early and be too wide.
      if (flag(pos)) {
        const Point3 reached = OnGround(p);
        spans.push_back({cur, reached, panelfence::MaxGroundAlong(cur, reached), gap});
        cur = reached;
      }
      ++i;
    }
  }
  return spans;
}

PanelFenceLayout LayoutPanelFence(const std::vector<Point3>& points,
                                  const std::vector<int32_t>& pointIds, float width, float height,
                                  float postWidth, const std::vector<PanelGateOpening>& gates) {
  PanelFenceLayout layout;
  std::vector<Point3> line = points;
  std::vector<uint8_t> gaps;
  InsertGateGaps(gates, line, pointIds, gaps, postWidth);
  layout.closed = line.size() >= 3 && line.front().IsNear(line.back(), kPointTolerance);
  // A damaged design's endless line is cut into wider panels rather than
  // into more of them than the program can hold.
  layout.spans = SplitIntoPanelSpans(line, layout.closed,
                                     BoundedSpanLength(line, layout.closed, width), gaps);
  const int n = static_cast<int>(layout.spans.size());
  for (int k = 0; k < n; ++k) {
    const PanelSpan& span = layout.spans[k];
    // Neighbours wrap round even on an open line, so the tests on k below must override them at
    // the two ends.
    const PanelSpan& prev = layout.spans[(k + n - 1) % n];
    const PanelSpan& next = layout.spans[(k + 1) % n];
    Point3 a = span.start;
    a.y = span.base;
    Point3 b = span.end;
    b.y = span.base;
    if (!span.gap) {
      Point3 d = b - a;
      const float length = d.Length();
      if (length > kPointTolerance) d = d * (1.0f / length);
      PanelPlacement panel;
      panel.start = a;
      panel.angle = AngleInGroundPlane(d);
      panel.startPostHeight = height;
      // Beside a higher opening the post grows by the difference in ground. With height 72, base
      // 10 and an opening at 14, it becomes 76, so its top at 86 is 72 above the opening's ground.
      if (k > 0 && prev.gap) panel.startPostHeight += std::max(0.0f, prev.base - span.base);
      panel.endPostHeight = height;
      if (k < n - 1 && next.gap) panel.endPostHeight += std::max(0.0f, next.base - span.base);
      // The equality here and the strict test for endPost give a joint between consecutive panels
      // exactly one post; on level ground it is the later panel's start post.
      panel.startPost = k == 0 || prev.gap || prev.base <= span.base;
      panel.endPost = next.gap || k == n - 1 || span.base > next.base;
      panel.lowGround = std::min(span.start.y, span.end.y);
      panel.length = length;
      layout.panels.push_back(panel);
      layout.planLength += PlanDistance(a, b);
    }
    // Openings add pick points too, so the pick shape runs on across the gates.
    layout.pickPoints.push_back(a);
    layout.pickHeights.push_back(height + span.base);
    if (k == n - 1) {
      layout.pickPoints.push_back(b);
      layout.pickHeights.push_back(height + span.base);
    }
  }
  return layout;
}

// ---- Fitting.

PanelFit FitPanelModel(const PanelMeasure& measure, float width, float height) {
  PanelFit fit;
  BoundingBox b = measure.bounds;
  // A model without geometry stands for a box of one inch.
  if (!b.IsValid()) b = BoundingBox(Point3(), Point3(1.0f, 1.0f, 1.0f));
  const Point3 size = b.Size();
  fit.nativeWidth = size.x;
  fit.nativeHeight = size.y > 1.0f ? size.y : 1.0f;
  if (measure.hasStartPost && measure.postSlice.IsValid() && measure.startPost.IsValid()) {
    // The slice gives the width of the shaft at middle height, while the post's whole box is taken
    // off the native width. That leaves the distance from one post to the next, since neighbouring
    // panels share a post.
    fit.postWidth = measure.postSlice.Size().x;
    fit.nativeWidth -= measure.startPost.Size().x;
    if (!(fit.nativeWidth > 1.0f)) fit.nativeWidth = 1.0f;
  }
  // The scale divides by the native width: a model with no width is taken
  // as one inch wide.
  if (!(fit.nativeWidth > kPointTolerance)) fit.nativeWidth = 1.0f;
  fit.width = width;
  fit.height = height;
  // A zero in either value discards both, so a width given with a zero height is ignored too.
  if (width == 0.0f || height == 0.0f) {
    fit.width = fit.nativeWidth;
    fit.height = fit.nativeHeight;
  }
  fit.postWidth = fit.postWidth * fit.width / fit.nativeWidth;
  const Point3 c = b.Center();
  // A model 100 wide with 4 inch posts at its ends has a native width of 96. Fitted to 96 it runs
  // from -2 to 98, which centres the posts on 0 and 96, where the neighbouring panels start. Depth
  // is not scaled.
  fit.root = Matrix4::Translation(-c.x, -b.min.y, -c.z) *
             Matrix4::Scaling(fit.width / fit.nativeWidth, fit.height / fit.nativeHeight, 1.0f) *
             Matrix4::Translation(fit.width * 0.5f, 0.0f, 0.0f);
  return fit;
}

// The planes keep y from the middle up to half an inch above it: a post from 0 to 72 is sliced
// from 36 to 36.5.
void PostSlicePlanes(const BoundingBox& post, float planes[2][4]) {
  const float mid = (post.min.y + post.max.y) * 0.5f;
  const float lower[4] = {0.0f, 1.0f, 0.0f, -mid};
  const float upper[4] = {0.0f, -1.0f, 0.0f, mid + kSliceThickness};
  std::copy(lower, lower + 4, planes[0]);
  std::copy(upper, upper + 4, planes[1]);
}

// ---- Pieces.

PanelPieceRole PanelPieceRoleOf(const QString& partName) {
  if (partName.compare(QLatin1String("post_a"), Qt::CaseInsensitive) == 0)
    return PanelPieceRole::kStartPost;
  if (partName.compare(QLatin1String("post_b"), Qt::CaseInsensitive) == 0)
    return PanelPieceRole::kEndPost;
  return PanelPieceRole::kInfill;
}

bool PlanPanelPiece(PanelPieceRole role, const PanelPlacement& panel, float width, float height,
                    PanelPiecePlacement& out) {
  out = PanelPiecePlacement();
  const Matrix4 m = Matrix4::RotationY(panel.angle) *
                    Matrix4::Translation(panel.start.x, panel.start.y, panel.start.z);
  const bool cut = width - kCutTolerance > panel.length;
  float postHeight = 0.0f;
  switch (role) {
    case PanelPieceRole::kEndPost:
      if (!panel.endPost) return false;
      // The end post is shifted in the panel's own frame, before the turn, so it moves back along
      // the fence; clipping would have removed it.
      out.matrix = cut ? Matrix4::Translation(-(width - panel.length), 0.0f, 0.0f) * m : m;
      postHeight = panel.endPostHeight;
      break;
    case PanelPieceRole::kStartPost:
      if (!panel.startPost) return false;
      postHeight = panel.startPostHeight;
      [[fallthrough]];
    case PanelPieceRole::kInfill:
      out.matrix = m;
      out.clip = cut;
      out.clipX = panel.length;
      break;
  }
  if (role == PanelPieceRole::kInfill) return true;
  if (postHeight > height) out.raise = postHeight - height;
  // The foot is taken after the raise. With start height 10, raise 4 and low ground 8, the foot is
  // at 14 and the drop is 6.
  const float foot = panel.start.y + out.raise;
  const float drop = foot - panel.lowGround;
  if (drop > kStretchTolerance) {
    out.stretch = true;
    out.footTop = foot;
    out.drop = drop;
  }
  return true;
}

// The raise must come first because footTop already includes it. Only the foot is lowered, so the
// post grows longer and its top stays put.
void ApplyPieceHeights(const PanelPiecePlacement& placement, std::vector<Vertex>& vertices) {
  for (Vertex& v : vertices) {
    v.y += placement.raise;
    if (placement.stretch && v.y < placement.footTop + kFootBand) v.y -= placement.drop;
  }
}

// ---- Pick shape.

void BuildPanelFencePickMesh(MeshBuilder& builder, const std::vector<Point3>& points,
                             const std::vector<float>& heights) {
  const size_t count = std::min(points.size(), heights.size());
  for (size_t i = 0; i + 1 < count; ++i) {
    const Point3& p = points[i];
    const Point3& q = points[i + 1];
    const Point3 pTop(p.x, heights[i], p.z);
    const Point3 qTop(q.x, heights[i + 1], q.z);
    builder.AddQuad(p, pTop, qTop, q, 0.0f, 0.0f, nullptr);
    builder.AddQuad(q, qTop, pTop, p, 0.0f, 0.0f, nullptr);
    const Point3 t = q - p;
    const float length = t.Length();
    // Only the top strip divides by the length, so a pair of coinciding points still gets its
    // upright quads.
    if (!(length > kPointTolerance)) continue;
    const Point3 s = Point3(-t.z / length, 0.0f, t.x / length) * kPickHalfWidth;
    builder.AddQuad(Point3(p.x - s.x, heights[i], p.z - s.z),
                    Point3(p.x + s.x, heights[i], p.z + s.z),
                    Point3(q.x + s.x, heights[i + 1], q.z + s.z),
                    Point3(q.x - s.x, heights[i + 1], q.z - s.z), 0.0f, 0.0f, nullptr);
  }
}

// ---- Gates.

Matrix4 PanelGateMatrix(const Point3& p0In, const Point3& p1In, float& position, float w, float nw,
                        float heightScale, float elevation) {
  // Both ends are flattened so that the matrix carries no height of its own and the ground found
  // at the end can simply be added.
  const Point3 p0(p0In.x, 0.0f, p0In.z);
  const Point3 p1(p1In.x, 0.0f, p1In.z);
  Point3 d = p1 - p0;
  const float length = d.Length();
  d.Normalize();
  Point3 s = d.Cross(Point3(0.0f, 1.0f, 0.0f));
  s.Normalize();
  Matrix4 facing;
  MakeFacingMatrix(facing, p0, p0 + s, Point3(0.0f, 1.0f, 0.0f));

  const float half = w * 0.5f;
  const float margin = half + kGateEndMargin;
  float pos = position * length;
  if (!(length > kPointTolerance)) {
    pos = 0.0f;
    position = 0.0f;
  } else {
    // A 40 inch gate has a margin of 22, so at 0.1 of a 100 inch segment it moves from 10 to 22
    // and position becomes 0.22. The far end is tested second and decides when a short segment
    // cannot keep both margins.
    if (pos < margin) {
      pos = length < margin ? length : margin;
      position = pos / length;
    }
    if (pos > length - margin) {
      pos = length - margin;
      if (pos < 0.0f) pos = 0.0f;
      position = pos / length;
    }
  }
  const float scale = nw > 0.0f ? w / nw : 1.0f;
  const Matrix4 along = Matrix4::Translation(pos, 0.0f, 0.0f) * facing;
  Matrix4 result = Matrix4::Scaling(scale, heightScale, 1.0f) * along;
  // The gate stands on the highest ground under its two edges and centre.
  float highest = -kFarValue;
  // These points are in real inches, so they go through along, which lacks the width scaling in
  // result.
  for (const float x : {-half, 0.0f, half}) {
    Point3 p(x, 0.0f, 0.0f);
    along.TransformPoints(&p, 1);
    highest = std::max(highest, panelfence::GroundAt(p));
  }
  result.AddTranslationXYZ(0.0f, highest + elevation, 0.0f);
  return result;
}
