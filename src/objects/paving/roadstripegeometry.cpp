/*
 * Cuts a painted path into dashes and turns each dash into a strip of triangles that follows the
 * ground. SplitStripeDashes yields the pieces; BuildStripeDash then flattens a piece, offsets it
 * to both sides, resamples the two edges together, lays rows of vertices between them and drops
 * rows that lie in line. Heights and the sampling step come from the StripeGround passed in, and
 * the triangles are appended to the caller's StripeTriangles, so several dashes can share one
 * mesh.
 */
#include "objects/paving/roadstripegeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/drape.h"
#include "geometry/offsetter.h"

namespace {

// Texture units along the stripe.
constexpr float kTextureLength = 36.0f;
// How far the stripe floats above the ground.
constexpr float kLift = 1.0f;
// Rows this close (squared) to the line through their neighbours go.
constexpr float kInLineDistance = 0.001f;
// Heights closer than this count as level.
constexpr float kLevelHeight = 0.01f;
constexpr float kFlatGroundStep = 36.0f;

class TerrainGround final : public StripeGround {
 public:
  float Step() const override {
    const TerrainGrid* terrain = GetTerrainGrid();
    if (!terrain) return kFlatGroundStep;
    const Point2 cell = terrain->CellSize();
    const float step = std::min(cell.x, cell.y);
    // The step is a divisor later on, so a zero, negative, infinite or NaN cell size falls back to
    // 36 inches.
    return step > 0.0f && std::isfinite(step) ? step : kFlatGroundStep;
  }
  float Height(const Point3& p, Point3* normal) const override {
    if (const TerrainGrid* terrain = GetTerrainGrid()) {
      Point3 n(0.0f, 1.0f, 0.0f);
      const float height = terrain->InterpolatedHeight(p, &n);
      if (normal) *normal = n;
      return height;
    }
    if (normal) *normal = Point3(0.0f, 1.0f, 0.0f);
    return 0.0f;
  }
};

Point3 Lerp(const Point3& a, const Point3& b, float t) { return a + (b - a) * t; }

// Measures to the endless line through a and b, not to the stretch between them; when the two
// coincide it is the distance to a.
float SquaredDistanceToLine(const Point3& p, const Point3& a, const Point3& b) {
  const Point3 ab = b - a;
  const float lengthSquared = ab.Dot(ab);
  if (lengthSquared <= 0.0f) return (p - a).Dot(p - a);
  const float t = (p - a).Dot(ab) / lengthSquared;
  const Point3 d = p - (a + ab * t);
  return d.Dot(d);
}

// Both edges resampled at most a step apart, segment by segment, so that
// they keep the same number of points.
void ResampleEdges(std::vector<Point3>& left, std::vector<Point3>& right, float step) {
  std::vector<Point3> newLeft, newRight;
  for (size_t k = 0; k + 1 < left.size(); ++k) {
    const float longest =
        std::max({step, Point3::Distance(left[k], left[k + 1]),
                  Point3::Distance(right[k], right[k + 1])});
    // One n, taken from the longer edge, serves both, so row r on the left still faces row r on
    // the right. With a step of 36 and segments of 80 and 108 inches, n is 3.
    const int n = std::max(1, static_cast<int>(longest / step));
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      newLeft.push_back(Lerp(left[k], left[k + 1], t));
      newRight.push_back(Lerp(right[k], right[k + 1], t));
    }
  }
  // The loop emits only the start of each segment, so the final points are added here.
  newLeft.push_back(left.back());
  newRight.push_back(right.back());
  left.swap(newLeft);
  right.swap(newRight);
}

}  // namespace

StripeGround::~StripeGround() = default;

const StripeGround& TerrainStripeGround() {
  // It holds no state and looks the terrain up at each call, so one shared instance follows
  // whichever terrain is registered.
  static const TerrainGround ground;
  return ground;
}

std::vector<std::unique_ptr<Curve>> SplitStripeDashes(const Curve& curve, float length,
                                                      float spacing) {
  std::vector<std::unique_ptr<Curve>> dashes;
  auto whole = std::make_unique<Curve>(curve);
  // A dash length of 0 (or one that is no number) would never get along
  // the path: such a stripe is painted whole.
  if (!(spacing > kStripeContinuousSpacing) || !(length > kStripeContinuousSpacing)) {
    dashes.push_back(std::move(whole));
    return dashes;
  }
  Curve& rest = *whole;
  while (rest.Count() >= 2) {
    // With a length of 120 and a spacing of 360, a 1000 inch path is painted from 0 to 120, 480 to
    // 600 and 960 to 1000.
    dashes.push_back(rest.SplitAtLength(length));
    if (rest.Count() >= 2) rest.SplitAtLength(spacing);
  }
  return dashes;
}

void BuildStripeDash(const Curve& piece, float width, const StripeGround& ground,
                     StripeTriangles& out) {
  const float step = ground.Step();
  std::vector<Point3> line;
  piece.Flatten(line, false, nullptr, kFarValue, 0, 0, step, kFarValue);
  if (line.size() < 2) return;

  std::vector<Point3> left, right;
  {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(line, -0.5f * width, piece.closed, 1.0f);
    offsetter.GetPoints(left);
  }
  {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(line, 0.5f * width, piece.closed, 1.0f);
    offsetter.GetPoints(right);
  }
  // The edges are paired by index, so a dash whose offsets differ in point count adds nothing.
  if (left.size() != right.size() || left.size() < 2) return;
  // Repeating the first point gives a closed piece a last row that meets its first.
  if (piece.closed) {
    left.push_back(left.front());
    right.push_back(right.front());
  }
  // Heights are set before resampling so that the lengths measured there include the slope.
  for (Point3& p : left) p.y = ground.Height(p, nullptr);
  for (Point3& p : right) p.y = ground.Height(p, nullptr);
  ResampleEdges(left, right, step);

  // At least two columns, the edges themselves, also keep columns - 1 from being zero below. With
  // a step of 36, a width of 4 rounds to 0 and becomes 2; a width of 120 gives 3, with t at 0, 0.5
  // and 1.
  const int columns = std::max(2, static_cast<int>(std::lround(width / step)));
  std::vector<std::vector<Vertex>> rows(left.size());
  float leftLength = 0.0f, rightLength = 0.0f;
  for (size_t r = 0; r < left.size(); ++r) {
    if (r > 0) {
      leftLength += Point3::Distance(left[r - 1], left[r]);
      rightLength += Point3::Distance(right[r - 1], right[r]);
    }
    const float uLeft = leftLength / kTextureLength;
    const float uRight = rightLength / kTextureLength;
    rows[r].resize(columns);
    for (int c = 0; c < columns; ++c) {
      const float t = static_cast<float>(c) / static_cast<float>(columns - 1);
      Point3 p = Lerp(left[r], right[r], t);
      Point3 normal(0.0f, 1.0f, 0.0f);
      p.y = ground.Height(p, &normal);
      p = p + normal * kLift;
      rows[r][c] = Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, uLeft + t * (uRight - uLeft), t};
    }
  }

  // Rows in line with the kept row before and the row after add nothing.
  auto position = [](const Vertex& v) { return Point3(v.x, v.y, v.z); };
  std::vector<std::vector<Vertex>> kept;
  kept.push_back(rows.front());
  for (size_t r = 1; r + 1 < rows.size(); ++r) {
    // This refers into kept, so it must not be used after the push_back below, which may move the
    // storage.
    const std::vector<Vertex>& before = kept.back();
    const std::vector<Vertex>& after = rows[r + 1];
    bool inLine = true;
    for (int c = 0; c < columns && inLine; ++c)
      inLine = SquaredDistanceToLine(position(rows[r][c]), position(before[c]),
                                     position(after[c])) <= kInLineDistance;
    if (!inLine) kept.push_back(rows[r]);
  }
  kept.push_back(rows.back());

  auto add = [&out](const Vertex& a, const Vertex& b, const Vertex& c) {
    out.vertices.push_back(a);
    out.vertices.push_back(b);
    out.vertices.push_back(c);
  };
  for (size_t r = 0; r + 1 < kept.size(); ++r) {
    const std::vector<Vertex>& row = kept[r];
    const std::vector<Vertex>& next = kept[r + 1];
    bool level = true;
    for (int c = 0; c < columns && level; ++c) level = std::fabs(row[c].y - next[c].y) < kLevelHeight;
    if (level) {
      add(row[0], row[columns - 1], next[columns - 1]);
      add(row[0], next[columns - 1], next[0]);
      continue;
    }
    for (int c = 0; c + 1 < columns; ++c) {
      add(row[c], row[c + 1], next[c + 1]);
      add(row[c], next[c + 1], next[c]);
    }
  }
}
