// The plan grid of the render context: the lines of the design's grid over
// the lot, drawn as one batch of coloured line segments in world space; in
// the views that show the ground's relief the lines follow the ground.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/drawsink.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "render/rendercontext.h"

namespace {

// Line kinds: depth-tested 3-D lines in the perspective view, plain ones in
// the plan views.
constexpr int kPlanLineKind = 65;
constexpr int kDepthTestedLineKind = 66;

// The grid lies this far above the ground; over a lot whose longer side
// reaches kLargeLot higher, and higher again on the software device.
constexpr float kGridHeight = 0.5f;
constexpr float kLargeLotGridHeight = 2.0f;
constexpr float kLargeLot = 6000.0f;
constexpr float kSoftwareLift = 2.0f;

// The fade measures how many cells this many pixels above the bottom of
// the view cover.
constexpr float kFadePixels = 100.0f;

// Printed minor lines take this alpha.
constexpr uint32_t kPrintedMinorAlpha = 0xC8;
// Minor lines fainter than this are left out.
constexpr uint32_t kMinVisibleAlpha = 4;

// The ground point under a pixel of the viewport rectangle: where the view
// ray through it meets y = 0, else (a ray that never comes down to the
// ground) the ray's start brought down to it, as the view's own picks do.
Point3 GroundUnder(const RenderContext& context, float x, float y) {
  const ScreenRect& rect = context.ViewportRect();
  const float width = std::max(static_cast<float>(rect.Width()), 1.0f);
  const float height = std::max(static_cast<float>(rect.Height()), 1.0f);
  Matrix4 inverse;
  if (!InvertMatrix(context.ViewMatrix() * context.ProjectionMatrix(), &inverse)) {
    return Point3();
  }
  const float nx = (x - static_cast<float>(rect.left)) / width * 2.0f - 1.0f;
  const float ny = 1.0f - (y - static_cast<float>(rect.top)) / height * 2.0f;
  const Point3 start = TransformCoord(Point3(nx, ny, 0.0f), inverse);
  const Point3 end = TransformCoord(Point3(nx, ny, 1.0f), inverse);
  Point3 hit;
  if (IntersectSegmentPlane(start, end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &hit)) return hit;
  return Point3(start.x, 0.0f, start.z);
}

// 1 up to 5 cells per 100 pixels, falling to 0 at 25.
float Fade(float cells) {
  if (cells <= 5.0f) return 1.0f;
  if (cells >= 25.0f) return 0.0f;
  return 1.0f - (cells - 5.0f) / 20.0f;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | (std::min(alpha, 0xFFu) << 24);
}

uint32_t FadedAlpha(uint32_t colour, float factor) {
  return static_cast<uint32_t>(static_cast<float>(colour >> 24) * factor);
}

// A grid following the ground takes at most this many height samples in
// all; over a larger lot the samples lie further apart.
constexpr double kMaxGroundSamples = 200000.0;
// Samples whose height differs from the straight line between their
// neighbours by less than this are left out.
constexpr float kStraightTolerance = 0.01f;

// The line from a to b over the ground, lifted by `lift`: sampled at most
// `step` apart, with the samples where the ground runs straight on left
// out, as segments in the colour.
void AddGroundLine(std::vector<LineVertex>& lines, const Point3& a, const Point3& b, float lift,
                   float step, const std::function<float(float, float)>& ground,
                   uint32_t colour) {
  const float length = std::hypot(b.x - a.x, b.z - a.z);
  const int count = std::max(1, static_cast<int>(std::ceil(length / step)));
  std::vector<Point3> samples(static_cast<size_t>(count) + 1);
  for (int k = 0; k <= count; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(count);
    Point3& p = samples[static_cast<size_t>(k)];
    p.x = a.x + (b.x - a.x) * t;
    p.z = a.z + (b.z - a.z) * t;
    const float height = ground(p.x, p.z);
    p.y = (std::isfinite(height) ? height : 0.0f) + lift;
  }
  // The samples are evenly spaced: one lies on the straight line between
  // its neighbours when their second difference is 0, and a run of such
  // samples is straight throughout.
  const Point3* from = &samples.front();
  for (size_t k = 1; k < samples.size(); ++k) {
    const bool last = k + 1 == samples.size();
    if (!last && std::fabs(samples[k - 1].y + samples[k + 1].y - 2.0f * samples[k].y) <=
                     kStraightTolerance) {
      continue;
    }
    const Point3& to = samples[k];
    lines.push_back(LineVertex{from->x, from->y, from->z, colour});
    lines.push_back(LineVertex{to.x, to.y, to.z, colour});
    from = &to;
  }
}

// The number of lines across an extent: one per cell boundary, the first
// on the near edge; -1 when there are too many to draw.
int LineCount(float extent, float size) {
  const double count = std::floor(static_cast<double>(extent) / size) + 1.0;
  if (!(count >= 1.0) || count > kMaxPlanGridLines) return -1;
  return static_cast<int>(count);
}

}  // namespace

std::vector<LineVertex> PlanGridLines(const PlanGrid& grid, float cellsPer100Pixels,
                                      float height) {
  std::vector<LineVertex> lines;
  const BoundingBox& lot = grid.lot;
  const float size = grid.size;
  if (!(size > 0.0f) || !std::isfinite(size) || !(lot.min.x <= lot.max.x) ||
      !(lot.min.z <= lot.max.z)) {
    return lines;
  }
  const int major = std::max(grid.majorLines, 1);

  uint32_t minor = grid.colour;
  uint32_t majorColour = WithAlpha(grid.majorColour, 0xFF);
  if (grid.printing) {
    minor = WithAlpha(grid.colour, kPrintedMinorAlpha);
  } else {
    // A view that cannot say how far it is zoomed shows the grid as is.
    const float cells = std::isfinite(cellsPer100Pixels) ? std::max(cellsPer100Pixels, 0.0f) : 0.0f;
    const float majorCells = cells / static_cast<float>(major);
    if (majorCells >= 25.0f) return lines;
    minor = WithAlpha(minor, FadedAlpha(minor, Fade(cells)));
    majorColour = WithAlpha(majorColour, FadedAlpha(majorColour, Fade(majorCells)));
  }
  const bool minorShown = (minor >> 24) >= kMinVisibleAlpha;

  const int across = LineCount(lot.max.x - lot.min.x, size);
  const int along = LineCount(lot.max.z - lot.min.z, size);
  if (across < 0 || along < 0) return lines;
  lines.reserve(2 * static_cast<size_t>(across + along));
  // Over the ground's relief the lines are sampled groundStep apart, or
  // further where the sample budget asks it.
  float step = 0.0f;
  if (grid.groundHeight) {
    const double total = static_cast<double>(across) * (lot.max.z - lot.min.z) +
                         static_cast<double>(along) * (lot.max.x - lot.min.x);
    step = std::max({grid.groundStep, static_cast<float>(total / kMaxGroundSamples), 1.0f});
  }
  auto add = [&](int index, const Point3& a, const Point3& b) {
    const bool isMajor = index % major == 0;
    if (!isMajor && !minorShown) return;
    const uint32_t colour = isMajor ? majorColour : minor;
    if (grid.groundHeight) {
      AddGroundLine(lines, a, b, height, step, grid.groundHeight, colour);
      return;
    }
    lines.push_back(LineVertex{a.x, a.y, a.z, colour});
    lines.push_back(LineVertex{b.x, b.y, b.z, colour});
  };
  // Lines of constant x from the near x edge, lines of constant z from the
  // far z edge.
  for (int i = 0; i < across; ++i) {
    const float x = lot.min.x + static_cast<float>(i) * size;
    add(i, Point3(x, height, lot.min.z), Point3(x, height, lot.max.z));
  }
  for (int i = 0; i < along; ++i) {
    const float z = lot.max.z - static_cast<float>(i) * size;
    add(i, Point3(lot.min.x, height, z), Point3(lot.max.x, height, z));
  }
  return lines;
}

void RenderContext::DrawPlanGrid(const PlanGrid& grid) {
  Device* device = GetDevice();
  if (!device) return;

  // How many cells the 100 pixels above the bottom middle of the view
  // cover on the ground.
  float cells = 0.0f;
  if (!grid.printing && grid.size > 0.0f) {
    const ScreenRect& rect = ViewportRect();
    const float middle = static_cast<float>(rect.left + rect.right) * 0.5f;
    const float bottom = static_cast<float>(rect.bottom);
    const Point3 a = GroundUnder(*this, middle, bottom);
    const Point3 b = GroundUnder(*this, middle, bottom - kFadePixels);
    cells = (b - a).Length() / grid.size;
  }

  const Point3 lotSize = grid.lot.Size();
  float height = std::max(lotSize.x, lotSize.z) >= kLargeLot ? kLargeLotGridHeight : kGridHeight;
  if (device->IsLowEnd()) height += kSoftwareLift;
  // The plan view shows the ground as a flat sheet: its grid lies flat.
  std::vector<LineVertex> lines;
  if (ViewMode() == kViewModePlan && grid.groundHeight) {
    PlanGrid flat = grid;
    flat.groundHeight = nullptr;
    lines = PlanGridLines(flat, cells, height);
  } else {
    lines = PlanGridLines(grid, cells, height);
  }
  if (lines.size() < 2) return;

  const Matrix4 saved = WorldMatrix();
  SetWorldMatrix(Matrix4());
  const int kind = ViewMode() == kViewModePerspective ? kDepthTestedLineKind : kPlanLineKind;
  DrawLineList(lines.data(), static_cast<int>(lines.size()), kind);
  SetWorldMatrix(saved);
}
