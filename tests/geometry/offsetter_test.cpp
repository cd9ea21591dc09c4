#include "geometry/offsetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/angles.h"

namespace {

constexpr double kTiny = 0.00001;
constexpr float kPiF = 3.14159265f;

// ---------------------------------------------------------------------------
// A reference offsetter written as plainly as possible: neighbours are found
// by scanning the index range, every pass recomputes every event and moves
// every point, and the lists of GetPointsWithInfo are edited by erasing and
// inserting. The offsetter under test does the same work with a queue of
// events and linked lists; both must give the same results.

class ReferenceOffsetter {
 public:
  void Compute(const std::vector<Point3>& points, float distance, bool closed,
               float minimumDistance) {
    source_ = points;
    negative_ = distance < 0.0f;
    distance_ = std::max(static_cast<double>(minimumDistance),
                         std::fabs(static_cast<double>(distance)));
    count_ = static_cast<int>(points.size());
    closed_ = closed;
    positions_.clear();
    for (const Point3& p : points) positions_.push_back({p.x, 0.0, p.z});
    if (count_ < 2) {
      result_ = positions_;
      return;
    }
    collapsed_.assign(count_, 0);
    sameAs_.assign(count_, -1);
    if (negative_) {
      std::reverse(positions_.begin(), positions_.end());
      std::reverse(source_.begin(), source_.end());
    }
    // Coincident points.
    for (int i = 0; i < count_;) {
      if (collapsed_[i]) {
        ++i;
        continue;
      }
      int j = Next(i);
      if (j < 0) break;
      if ((positions_[j] - positions_[i]).Length() < kTiny) {
        collapsed_[j] = 1;
        sameAs_[j] = i;
        continue;
      }
      ++i;
    }
    // Edge perpendiculars and mitres.
    normals_.assign(count_, Point3d());
    mitres_.assign(count_, Point3d());
    for (int i = 0; i < count_; ++i) {
      if (collapsed_[i]) continue;
      int j = Next(i);
      if (j < 0) j = i;
      Point3d d = positions_[j] - positions_[i];
      d.Normalize();
      normals_[i] = d.PerpendicularXZ();
    }
    for (int i = 0; i < count_; ++i) UpdateMitre(i);
    // Advance.
    struct Event {
      int point;
      double t;
    };
    double remaining = distance_;
    while (remaining > 0.0) {
      std::vector<Event> events;
      for (int p = 0; p < count_; ++p) {
        if (collapsed_[p]) continue;
        double t = 0.0;
        if (FindEvent(p, remaining, t)) events.push_back({p, t});
      }
      std::stable_sort(events.begin(), events.end(),
                       [](const Event& a, const Event& b) { return a.t < b.t; });
      double step = events.empty() ? remaining : events.front().t;
      for (int i = 0; i < count_; ++i) {
        if (!collapsed_[i]) positions_[i] = positions_[i] + mitres_[i] * step;
      }
      std::vector<int> noted;
      for (const Event& e : events) {
        if (e.t > step + kTiny || Next(e.point) < 0) break;
        collapsed_[e.point] = 1;
        noted.push_back(e.point);
      }
      for (int p : noted) {
        int n = Next(p);
        UpdateMitre(n >= 0 ? n : p);
        int r = Previous(p);
        UpdateMitre(r >= 0 ? r : p);
      }
      remaining -= step;
    }
    result_.assign(count_, Point3d());
    for (int i = 0; i < count_; ++i) {
      int j = i;
      if (collapsed_[i]) {
        j = Next(i);
        if (j < 0) j = Previous(i);
      }
      result_[i] = positions_[j];
    }
    for (int i = 0; i < count_; ++i) {
      int j = i;
      while (sameAs_[j] >= 0) j = sameAs_[j];
      result_[i].x = result_[j].x;
      result_[i].z = result_[j].z;
      result_[i].y = source_[i].y;
    }
  }

  std::vector<Point3> Points() const {
    std::vector<Point3> out;
    for (const Point3d& p : result_) out.push_back(p.ToPoint3());
    if (negative_) std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  int Next(int i) const {
    int j = i;
    for (;;) {
      ++j;
      if (j == count_) {
        if (!closed_) return -1;
        j = 0;
      }
      if (j == i) return -1;
      if (!collapsed_[j]) return j;
    }
  }
  int Previous(int i) const {
    int j = i;
    for (;;) {
      --j;
      if (j < 0) {
        if (!closed_) return -1;
        j = count_ - 1;
      }
      if (j == i) return -1;
      if (!collapsed_[j]) return j;
    }
  }
  void UpdateMitre(int i) {
    if (collapsed_[i]) {
      mitres_[i] = Point3d();
      return;
    }
    int s = Previous(i);
    if (s < 0) s = i;
    Point3d m = normals_[s] + normals_[i];
    m.Normalize();
    double scale = 1.0 / std::max(normals_[s].Dot(m), kTiny);
    if (scale > 32.0 && !(normals_[i].Cross(normals_[s]).y > kTiny)) scale = 32.0;
    mitres_[i] = m * scale;
  }
  bool FindEvent(int p, double remaining, double& t) const {
    int q = Next(p);
    if (q < 0) return false;
    int r = Previous(p);
    if (r < 0) r = p;
    bool converging = normals_[q].Cross(normals_[r]).y > kTiny;
    if (!converging) {
      Point3d edge = positions_[q] - positions_[p];
      double length = edge.Length();
      converging = length > kTiny && (mitres_[q] - mitres_[p]).Dot(edge) / length < -kTiny;
    }
    if (!converging) return false;
    Point3d p1 = positions_[p];
    Point3d p2 = p1 + mitres_[p] * remaining;
    Point3d p3 = positions_[q];
    Point3d p4 = p3 + mitres_[q] * remaining;
    Point3d p43 = p4 - p3;
    Point3d p21 = p2 - p1;
    auto small = [](const Point3d& v) {
      return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
    };
    if (small(p43) || small(p21)) return false;
    Point3d p13 = p1 - p3;
    double den = p21.Dot(p21) * p43.Dot(p43) - p43.Dot(p21) * p43.Dot(p21);
    if (std::fabs(den) < kTiny) return false;
    double mua = (p13.Dot(p43) * p43.Dot(p21) - p13.Dot(p21) * p43.Dot(p43)) / den;
    double mub = (p13.Dot(p43) + p43.Dot(p21) * mua) / p43.Dot(p43);
    mua = std::clamp(mua, 0.0, 1.0);
    mub = std::clamp(mub, 0.0, 1.0);
    Point3d pa = p1 + p21 * mua;
    Point3d pb = p3 + p43 * mub;
    if (!((pa - pb).Length() < kTiny)) return false;
    double lengthA = std::max(mitres_[p].Length() * remaining, kTiny);
    double lengthB = std::max(mitres_[q].Length() * remaining, kTiny);
    t = std::min(remaining * (p1 - pa).Length() / lengthA,
                 remaining * (p3 - pa).Length() / lengthB);
    return t <= remaining + kTiny;
  }

  std::vector<Point3d> positions_;
  std::vector<Point3d> result_;
  std::vector<Point3> source_;
  std::vector<Point3d> normals_;
  std::vector<Point3d> mitres_;
  std::vector<uint8_t> collapsed_;
  std::vector<int> sameAs_;
  bool closed_ = false;
  int count_ = 0;
  bool negative_ = false;
  double distance_ = 0.0;
};

struct PointsWithInfo {
  std::vector<Point3> source;
  std::vector<Point3> offset;
  std::vector<uint8_t> sharp;
  std::vector<int32_t> removed;
  std::vector<int32_t> inserted;
};

// Crowd removal and corner rounding done on plain lists. `source` and
// `offset` are in input order; the work is done in the internal order.
PointsWithInfo ReferencePointsWithInfo(std::vector<Point3> source, std::vector<Point3> offset,
                                       std::vector<uint8_t> sharp, bool closed, bool negative,
                                       float distance) {
  PointsWithInfo r;
  const int count = static_cast<int>(source.size());
  if (negative) {
    std::reverse(source.begin(), source.end());
    std::reverse(offset.begin(), offset.end());
    std::reverse(sharp.begin(), sharp.end());
  }
  auto n = [&] { return static_cast<int>(source.size()); };
  auto removeAt = [&](int k) {
    source.erase(source.begin() + k);
    offset.erase(offset.begin() + k);
    sharp.erase(sharp.begin() + k);
    r.removed.push_back(k);
  };
  auto neighbour = [&](int i, int step) {
    int j = i + step;
    if (j >= 0 && j < n()) return j;
    return closed ? (j + n()) % n() : -1;
  };
  auto near = [&](int a, int b) { return offset[a].Distance(offset[b]) < 0.1f; };
  for (int step : {-1, 1}) {
    for (int i = 0; i < n(); ++i) {
      if (!sharp[i]) continue;
      for (;;) {
        int a = neighbour(i, step);
        if (a < 0) break;
        int o = neighbour(a, step);
        if (o < 0 || sharp[a] || !(near(a, i) && near(o, i))) break;
        removeAt(a);
        if (a < i) --i;
      }
    }
  }
  auto plan = [](const Point3& a, const Point3& b) {
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
  };
  for (int i = 0; n() >= 3;) {
    int j;
    if (i < n() - 1) {
      j = i + 1;
    } else if (closed && i == n() - 1) {
      j = 0;
    } else {
      break;
    }
    if ((sharp[i] != 0) != (sharp[j] != 0) &&
        std::min(plan(source[j], source[i]), plan(offset[j], offset[i])) < 0.1f) {
      if (!sharp[i]) {
        removeAt(i);
      } else {
        removeAt(j);
        i = 1;
      }
      continue;
    }
    ++i;
  }
  auto parameter = [](const Point3& p, const Point3& a, const Point3& b) {
    Point3d d = Point3d(b) - Point3d(a);
    double l2 = d.Dot(d);
    return std::fabs(l2) <= kTiny ? 0.0 : (Point3d(p) - Point3d(a)).Dot(d) / l2;
  };
  for (int i = 0; i < n(); ++i) {
    if (!closed && (i == 0 || i == n() - 1)) continue;
    int b = (i + n() - 1) % n();
    int c = (i + 1) % n();
    Point3 in = source[i] - source[b];
    in.Normalize();
    Point3 out = source[c] - source[i];
    out.Normalize();
    float k = in.Dot(out);
    if (k >= 0.98f || (sharp[i] && !(k <= -0.9397f))) continue;
    Point3 u = offset[i] - source[i];
    u.Normalize();
    if (u.Cross(in).y < 0.0f) continue;
    Point3 sideIn;
    Point3 sideOut;
    in.PerpendicularXZ(sideIn);
    out.PerpendicularXZ(sideOut);
    Point3 a1 = source[i] + sideIn * distance;
    Point3 a2 = source[i] + sideOut * distance;
    double t1 = parameter(a1, offset[b], offset[i]);
    double t2 = parameter(a2, offset[i], offset[c]);
    if (!(t1 >= kTiny && t1 <= 1.0 - kTiny && t2 >= kTiny && t2 <= 1.0 - kTiny)) continue;
    float theta1 = AngleInGroundPlanePlus90(a1 - source[i]);
    float theta2 = AngleInGroundPlanePlus90(a2 - source[i]);
    if (theta2 < theta1) theta1 -= 6.2831855f;
    std::vector<Point3> arc;
    AppendArcPoints(source[i], arc, theta1, theta2, distance);
    float height = offset[i].y;
    offset[i] = arc[0];
    offset[i].y = height;
    for (size_t m = 1; m < arc.size(); ++m) {
      int at = i + static_cast<int>(m);
      Point3 point = arc[m];
      point.y = height;
      source.insert(source.begin() + at, source[i]);
      offset.insert(offset.begin() + at, point);
      sharp.insert(sharp.begin() + at, 0);
      r.inserted.push_back(at);
    }
    i += static_cast<int>(arc.size()) - 1;
  }
  if (negative) {
    std::reverse(source.begin(), source.end());
    std::reverse(offset.begin(), offset.end());
    std::reverse(sharp.begin(), sharp.end());
    for (size_t j = 0; j < r.removed.size(); ++j) {
      r.removed[j] = (count - static_cast<int>(j)) - 1 - r.removed[j];
    }
    int left = count - static_cast<int>(r.removed.size());
    for (size_t j = 0; j < r.inserted.size(); ++j) {
      r.inserted[j] = (left + static_cast<int>(j)) - r.inserted[j];
    }
  }
  r.source = source;
  r.offset = offset;
  r.sharp = sharp;
  return r;
}

// ---------------------------------------------------------------------------
// Shapes. Plan points are given as (x, z).

std::vector<Point3> Polyline(std::initializer_list<std::pair<float, float>> plan,
                             float height = 0.0f) {
  std::vector<Point3> points;
  for (const auto& [x, z] : plan) points.push_back({x, height, z});
  return points;
}

// The 100 x 100 square listed counter-clockwise in (x, z): its edge
// perpendiculars point inwards, so a positive distance shrinks it.
std::vector<Point3> Square(bool counterClockwise, float height = 0.0f) {
  std::vector<Point3> square = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, height);
  if (!counterClockwise) std::reverse(square.begin(), square.end());
  return square;
}

// The square with a tooth 4 wide and 10 high reaching up into it from
// the bottom edge, counter-clockwise.
std::vector<Point3> Tooth() {
  return Polyline({{0, 0}, {40, 0}, {40, 10}, {44, 10}, {44, 0}, {100, 0}, {100, 100}, {0, 100}});
}

// The square with a V-shaped notch (4 wide, 10 deep) cut up into it from the
// bottom edge, counter-clockwise.
std::vector<Point3> Notch() {
  return Polyline({{0, 0}, {40, 0}, {42, 10}, {44, 0}, {100, 0}, {100, 100}, {0, 100}});
}

// A closed outline of n points about the origin with waves of the given
// amplitude (relative to the radius); counter-clockwise in (x, z).
std::vector<Point3> WavyOutline(int n, float radius, float amplitude, int waves) {
  std::vector<Point3> points;
  for (int k = 0; k < n; ++k) {
    float angle = 2.0f * kPiF * static_cast<float>(k) / static_cast<float>(n);
    float r = radius * (1.0f + amplitude * std::sin(static_cast<float>(waves) * angle));
    points.push_back({r * std::cos(angle), static_cast<float>(k % 7), r * std::sin(angle)});
  }
  return points;
}

// A closed outline of n points at random distances between `near` and `far`
// from the origin, counter-clockwise: its spikes and notches collapse in
// cascades.
std::vector<Point3> JaggedOutline(int n, float near, float far, std::mt19937& random) {
  std::uniform_real_distribution<float> radius(near, far);
  std::vector<Point3> points;
  for (int k = 0; k < n; ++k) {
    float angle = 2.0f * kPiF * static_cast<float>(k) / static_cast<float>(n);
    float r = radius(random);
    points.push_back({r * std::cos(angle), static_cast<float>(k % 5), r * std::sin(angle)});
  }
  return points;
}

// A meandering line of n points with steps of random length and turn.
std::vector<Point3> RandomWalk(int n, std::mt19937& random) {
  std::uniform_real_distribution<float> turn(-1.6f, 1.6f);
  std::uniform_real_distribution<float> length(0.05f, 20.0f);
  std::vector<Point3> points;
  float x = 0.0f;
  float z = 0.0f;
  float heading = 0.0f;
  for (int k = 0; k < n; ++k) {
    points.push_back({x, static_cast<float>(k), z});
    heading += turn(random);
    float step = length(random);
    x += step * std::cos(heading);
    z += step * std::sin(heading);
  }
  return points;
}

std::vector<Point3> Offset(const std::vector<Point3>& points, float distance, bool closed,
                           float minimumDistance = 1.0f, double mitreLimit = 32.0) {
  PolylineOffsetter offsetter(mitreLimit);
  offsetter.Compute(points, distance, closed, minimumDistance);
  std::vector<Point3> out;
  offsetter.GetPoints(out);
  return out;
}

void ExpectPointsNear(const std::vector<Point3>& actual, const std::vector<Point3>& expected,
                      float tolerance, const std::string& label) {
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << label << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << label << " point " << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, tolerance) << label << " point " << i;
  }
}

// ---------------------------------------------------------------------------

struct OffsetCase {
  std::string name;
  std::vector<Point3> points;
  float distance;
  bool closed;
  float minimumDistance;
  std::vector<Point3> expected;
};

TEST(PolylineOffsetterTest, MovesLinesByTheDistance) {
  const float h = 5.0f;
  const std::vector<OffsetCase> cases = {
      // The square's perpendiculars point inwards when it runs counter-
      // clockwise in (x, z), outwards when it runs clockwise; the sign of the
      // distance picks the other side. Heights come back as they were.
      {"ccw square, positive: 80 x 80", Square(true, h), 10, true, 1,
       Polyline({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, h)},
      {"ccw square, negative: 120 x 120", Square(true, h), -10, true, 1,
       Polyline({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}, h)},
      {"cw square, positive: 120 x 120", Square(false, h), 10, true, 1,
       Polyline({{-10, 110}, {110, 110}, {110, -10}, {-10, -10}}, h)},
      {"cw square, negative: 80 x 80", Square(false, h), -10, true, 1,
       Polyline({{10, 90}, {90, 90}, {90, 10}, {10, 10}}, h)},
      // Open: the ends move square to their own segments.
      {"open square outline", Square(true, h), 10, false, 1,
       Polyline({{0, 10}, {90, 10}, {90, 90}, {0, 90}}, h)},
      {"straight open line", {{0, 0, 0}, {50, 3, 0}, {100, 7, 0}}, 5, false, 1,
       {{0, 0, 5}, {50, 3, 5}, {100, 7, 5}}},
      {"straight open line, negative", {{0, 0, 0}, {50, 3, 0}, {100, 7, 0}}, -5, false, 1,
       {{0, 0, -5}, {50, 3, -5}, {100, 7, -5}}},
      // An offset below the minimum is done at the minimum.
      {"below the minimum", {{0, 0, 0}, {100, 0, 0}}, 0.5f, false, 1,
       {{0, 0, 1}, {100, 0, 1}}},
      {"zero distance", {{0, 0, 0}, {100, 0, 0}}, 0.0f, false, 1, {{0, 0, 1}, {100, 0, 1}}},
      {"above a small minimum", {{0, 0, 0}, {100, 0, 0}}, 0.5f, false, 0.1f,
       {{0, 0, 0.5f}, {100, 0, 0.5f}}},
      // Collinear points move straight out.
      {"collinear mid-points", Polyline({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100},
                                         {0, 100}}),
       10, true, 1, Polyline({{10, 10}, {50, 10}, {90, 10}, {90, 50}, {90, 90}, {10, 90}})},
      // Coincident points: one is retired and sits on the other.
      {"duplicate corner", Polyline({{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}}), 10,
       true, 1, Polyline({{10, 10}, {90, 10}, {90, 10}, {90, 90}, {10, 90}})},
      {"duplicate closing point", Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}),
       10, true, 1, Polyline({{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}})},
      {"duplicate end of open line", Polyline({{0, 0}, {100, 0}, {100, 0}}), 10, false, 1,
       Polyline({{0, 10}, {100, 10}, {100, 10}})},
      {"duplicate start of open line", Polyline({{0, 0}, {0, 0}, {100, 0}}), 10, false, 1,
       Polyline({{0, 10}, {0, 10}, {100, 10}})},
      // Collapses: the square's edges all vanish at 50; three points are
      // retired and the survivor moves on along its edge perpendicular.
      {"square collapses", Square(true, h), 60, true, 1,
       Polyline({{60, 50}, {60, 50}, {60, 50}, {60, 50}}, h)},
      {"square collapses, cw", Square(false, h), -60, true, 1,
       Polyline({{60, 50}, {60, 50}, {60, 50}, {60, 50}}, h)},
      // A rectangle's short edges vanish at 20 and its long sides meet on
      // the centre line, where the rest of the offset leaves them.
      {"rectangle collapses to its centre line", Polyline({{0, 0}, {100, 0}, {100, 40}, {0, 40}}),
       30, true, 1, Polyline({{20, 20}, {80, 20}, {80, 20}, {20, 20}})},
      // Reflex corners: a tooth reaching into the square keeps its shape,
      // grown by the offset.
      {"tooth grows", Tooth(), 5, true, 1,
       Polyline({{5, 5}, {35, 5}, {35, 15}, {49, 15}, {49, 5}, {95, 5}, {95, 95}, {5, 95}})},
      // A V-shaped notch fills on an outward offset: both its sides vanish
      // at once where they meet the bottom line, and the three notch points
      // end on the one survivor instead of folding over.
      {"notch fills", Notch(), -5, true, 1,
       Polyline({{-5, -5}, {42, -5}, {42, -5}, {42, -5}, {105, -5}, {105, 105}, {-5, 105}})},
      // Fewer than two points come back unmoved at height 0.
      {"single point", {{3, 4, 5}}, 10, true, 1, {{3, 0, 5}}},
      {"no points", {}, 10, false, 1, {}},
  };
  for (const OffsetCase& c : cases) {
    ExpectPointsNear(Offset(c.points, c.distance, c.closed, c.minimumDistance), c.expected, 1e-3f,
                     c.name);
  }
}

TEST(PolylineOffsetterTest, CapsOuterMitresAndKeepsInnerOnes) {
  // A sliver of a triangle with its tip at the origin: each long side makes
  // an angle of atan(1/100) with the x axis, so the full mitre at the tip is
  // about 100 times the offset. Outwards it is capped at the limit; inwards
  // (an inner corner) it is kept in full.
  const std::vector<Point3> sliver = Polyline({{0, 0}, {100, 1}, {100, -1}});
  const float d = 0.05f;
  const float fullMitre = d * std::sqrt(100.0f * 100.0f + 1.0f);
  struct Case {
    std::string name;
    float distance;
    double limit;
    float expectedTipX;
  };
  const std::vector<Case> cases = {
      {"outwards, limit 32", d, 32.0, -32.0f * d},
      {"outwards, limit 1", d, 1.0, -1.0f * d},
      {"inwards keeps the full mitre", -d, 32.0, fullMitre},
  };
  for (const Case& c : cases) {
    std::vector<Point3> out = Offset(sliver, c.distance, true, 0.01f, c.limit);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0].x, c.expectedTipX, 1e-3f) << c.name;
    EXPECT_NEAR(out[0].z, 0.0f, 1e-4f) << c.name;
  }
  // An open V turning back on itself: on the outer side the tip moves by
  // the limit times the offset.
  std::vector<Point3> v = Polyline({{-100, 1}, {0, 0}, {-100, -1}});
  std::vector<Point3> out = Offset(v, 1.0f, false, 1.0f, 32.0);
  EXPECT_NEAR(out[1].x, 32.0f, 1e-3f);
  EXPECT_NEAR(out[1].z, 0.0f, 1e-4f);
}

TEST(PolylineOffsetterTest, CollapsingOutlinesKeepOnePointPerInput) {
  struct Case {
    std::string name;
    std::vector<Point3> points;
    float distance;
    bool allMeet;
  };
  std::vector<Point3> triangle = Polyline({{0, 0}, {100, 0}, {50, 86.6f}});
  std::vector<Point3> hexagon;
  for (int k = 0; k < 6; ++k) {
    float a = static_cast<float>(k) * kPiF / 3.0f;
    hexagon.push_back({50 * std::cos(a), 0, 50 * std::sin(a)});
  }
  const std::vector<Case> cases = {
      {"triangle beyond its inradius", triangle, 40, true},
      {"hexagon beyond its inradius", hexagon, 60, true},
      {"wavy outline, troughs close", WavyOutline(400, 100, 0.2f, 12), 30, false},
      {"wavy outline beyond its radius", WavyOutline(400, 100, 0.2f, 12), 150, false},
  };
  for (const Case& c : cases) {
    std::vector<Point3> out = Offset(c.points, c.distance, true);
    ASSERT_EQ(out.size(), c.points.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out[i].x) && std::isfinite(out[i].z)) << c.name;
      EXPECT_EQ(out[i].y, c.points[i].y) << c.name;
      if (c.allMeet) {
        EXPECT_NEAR(out[i].Distance(out[0]), 0.0f, 1e-3f) << c.name << " " << i;
      }
    }
  }
}

TEST(PolylineOffsetterTest, InwardOffsetOfAWavyOutlineStaysInside) {
  // Points that survive stay at least the offset away from every source
  // edge (up to the tolerances): nothing folds over to the outside.
  std::vector<Point3> outline = WavyOutline(720, 100, 0.15f, 9);
  const float d = 12.0f;
  std::vector<Point3> out = Offset(outline, d, true);
  auto distanceToEdge = [](const Point3& p, const Point3& a, const Point3& b) {
    float ex = b.x - a.x;
    float ez = b.z - a.z;
    float t = ((p.x - a.x) * ex + (p.z - a.z) * ez) / (ex * ex + ez * ez);
    t = std::clamp(t, 0.0f, 1.0f);
    float dx = a.x + ex * t - p.x;
    float dz = a.z + ez * t - p.z;
    return std::sqrt(dx * dx + dz * dz);
  };
  for (const Point3& p : out) {
    float nearest = 1e9f;
    for (size_t k = 0; k < outline.size(); ++k) {
      nearest = std::min(nearest,
                         distanceToEdge(p, outline[k], outline[(k + 1) % outline.size()]));
    }
    EXPECT_GT(nearest, d - 0.05f);
  }
}

TEST(PolylineOffsetterTest, NegativeDistanceMirrorsAndKeepsInputOrder) {
  std::mt19937 random(7);
  std::vector<Point3> walk = RandomWalk(30, random);
  std::vector<Point3> mirrored = walk;
  for (Point3& p : mirrored) p.z = -p.z;
  std::vector<Point3> a = Offset(walk, 3.0f, false);
  std::vector<Point3> b = Offset(mirrored, -3.0f, false);
  for (Point3& p : b) p.z = -p.z;
  ExpectPointsNear(a, b, 1e-3f, "mirror");
}

TEST(PolylineOffsetterTest, MatchesTheReferenceOnVariedInput) {
  std::mt19937 random(12345);
  struct Case {
    std::string name;
    std::vector<Point3> points;
    bool closed;
  };
  std::vector<Case> cases = {
      {"wavy closed", WavyOutline(300, 100, 0.25f, 11), true},
      {"wavy open", WavyOutline(300, 100, 0.25f, 11), false},
      {"fine wavy closed", WavyOutline(2000, 100, 0.05f, 40), true},
      {"square", Square(true), true},
  };
  for (int k = 0; k < 6; ++k) {
    cases.push_back({"walk open " + std::to_string(k), RandomWalk(60, random), false});
    cases.push_back({"walk closed " + std::to_string(k), RandomWalk(60, random), true});
    std::vector<Point3> jagged = JaggedOutline(150, 60, 100, random);
    cases.push_back({"jagged closed " + std::to_string(k), jagged, true});
    cases.push_back({"jagged open " + std::to_string(k), jagged, false});
  }
  const std::vector<float> distances = {-40.0f, -8.0f, -1.5f, 0.3f, 2.5f, 15.0f, 60.0f};
  std::uniform_int_distribution<int> coin(0, 2);
  for (const Case& c : cases) {
    for (float d : distances) {
      std::string label = c.name + " by " + std::to_string(d);
      PolylineOffsetter offsetter(32.0);
      offsetter.Compute(c.points, d, c.closed, 1.0f);
      std::vector<Point3> out;
      offsetter.GetPoints(out);
      ReferenceOffsetter reference;
      reference.Compute(c.points, d, c.closed, 1.0f);
      ExpectPointsNear(out, reference.Points(), 1e-3f, label);

      std::vector<uint8_t> sharp(c.points.size());
      for (uint8_t& s : sharp) s = coin(random) == 0 ? 1 : 0;
      PointsWithInfo expected = ReferencePointsWithInfo(
          c.points, out, sharp, c.closed, d < 0, std::max(std::fabs(d), 1.0f));
      PointsWithInfo actual;
      actual.sharp = sharp;
      offsetter.GetPointsWithInfo(actual.source, actual.offset, actual.sharp, actual.removed,
                                  actual.inserted);
      EXPECT_EQ(actual.removed, expected.removed) << label;
      EXPECT_EQ(actual.inserted, expected.inserted) << label;
      EXPECT_EQ(actual.sharp, expected.sharp) << label;
      EXPECT_EQ(actual.source, expected.source) << label;
      EXPECT_EQ(actual.offset, expected.offset) << label;
    }
  }
}

// ---------------------------------------------------------------------------

// Replays the removals and insertions reported by GetPointsWithInfo on the
// input indices: entry m of the result came from input point map[m], or was
// inserted when map[m] is -1.
std::vector<int> ReplayEdits(size_t count, const std::vector<int32_t>& removed,
                             const std::vector<int32_t>& inserted) {
  std::vector<int> map(count);
  for (size_t i = 0; i < count; ++i) map[i] = static_cast<int>(i);
  for (int32_t k : removed) map.erase(map.begin() + k);
  for (int32_t k : inserted) map.insert(map.begin() + k, -1);
  return map;
}

TEST(PolylineOffsetterTest, RoundsOutsideCornersWithArcs) {
  struct Case {
    std::string name;
    std::vector<Point3> square;
    float distance;
  };
  const std::vector<Case> cases = {
      {"cw square, positive", Square(false, 2.0f), 10.0f},
      {"ccw square, negative", Square(true, 2.0f), -10.0f},
  };
  // A quarter turn in steps of about 5 degrees: 90 / 5 = 18 points when
  // the span comes out at or just above a quarter turn, 17 when float
  // rounding leaves it a hair below.
  const float longestChord = 2.0f * 10.0f * std::sin(90.0f / 16.0f / 2.0f * kPiF / 180.0f);
  const float shortestChord = 2.0f * 10.0f * std::sin(90.0f / 17.0f / 2.0f * kPiF / 180.0f);
  for (const Case& c : cases) {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(c.square, c.distance, true, 1.0f);
    std::vector<Point3> source;
    std::vector<Point3> offset;
    std::vector<uint8_t> sharp(4, 0);
    std::vector<int32_t> removed;
    std::vector<int32_t> inserted;
    offsetter.GetPointsWithInfo(source, offset, sharp, removed, inserted);

    ASSERT_EQ(source.size(), offset.size()) << c.name;
    ASSERT_EQ(sharp.size(), offset.size()) << c.name;
    EXPECT_TRUE(removed.empty()) << c.name;
    EXPECT_EQ(inserted.size() + 4, offset.size()) << c.name;
    std::vector<int> map = ReplayEdits(4, removed, inserted);
    ASSERT_EQ(map.size(), offset.size()) << c.name;
    for (size_t m = 0; m < map.size(); ++m) {
      if (map[m] >= 0) {
        EXPECT_EQ(source[m], c.square[map[m]]) << c.name << " " << m;
      } else {
        EXPECT_EQ(sharp[m], 0) << c.name << " " << m;
      }
      // Every point lies on the arc of radius 10 about its source corner,
      // outside the square, at the corner's height.
      EXPECT_NEAR(offset[m].Distance(source[m]), 10.0f, 1e-3f) << c.name << " " << m;
      EXPECT_FLOAT_EQ(offset[m].y, 2.0f) << c.name;
      bool outside = offset[m].x < -1e-3f || offset[m].x > 100.001f || offset[m].z < -1e-3f ||
                     offset[m].z > 100.001f;
      EXPECT_TRUE(outside) << c.name << " " << m;
    }
    // Each corner: 17 or 18 points evenly spaced over exactly a quarter
    // turn, from the perpendicular of one side to that of the other.
    for (int corner = 0; corner < 4; ++corner) {
      std::vector<Point3> arc;
      for (size_t m = 0; m < source.size(); ++m) {
        if (source[m] == c.square[corner]) arc.push_back(offset[m] - source[m]);
      }
      ASSERT_TRUE(arc.size() == 17 || arc.size() == 18) << c.name << " " << arc.size();
      EXPECT_NEAR(arc.front().Dot(arc.back()), 0.0f, 1e-2f) << c.name << " " << corner;
      for (size_t k = 1; k < arc.size(); ++k) {
        float chord = arc[k].Distance(arc[k - 1]);
        EXPECT_LE(chord, longestChord + 1e-3f) << c.name << " " << corner;
        EXPECT_GE(chord, shortestChord - 1e-3f) << c.name << " " << corner;
      }
      // The outside of the corner: both ends on the square's sides.
      EXPECT_TRUE(std::fabs(arc.front().x) < 1e-3f || std::fabs(arc.front().z) < 1e-3f);
      EXPECT_TRUE(std::fabs(arc.back().x) < 1e-3f || std::fabs(arc.back().z) < 1e-3f);
    }
  }
}

TEST(PolylineOffsetterTest, SharpCornersStaySquare) {
  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(Square(false), 10.0f, true, 1.0f);
  std::vector<Point3> source;
  std::vector<Point3> offset;
  std::vector<uint8_t> sharp(4, 1);
  std::vector<int32_t> removed;
  std::vector<int32_t> inserted;
  offsetter.GetPointsWithInfo(source, offset, sharp, removed, inserted);
  ExpectPointsNear(offset, Polyline({{-10, 110}, {110, 110}, {110, -10}, {-10, -10}}), 1e-3f,
                   "sharp square");
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(inserted.empty());
  EXPECT_EQ(sharp, std::vector<uint8_t>(4, 1));
}

TEST(PolylineOffsetterTest, RemovesPointsCrowdingASharpCorner) {
  // The notch fills on an outward offset and its three points end on one
  // position. With the corner (40, 0) flagged sharp the two others go and
  // the sharp one stays; the edits replay onto the input indices. Both
  // orientations, so that the work runs in either internal order.
  for (bool reversed : {false, true}) {
    std::vector<Point3> points = Notch();
    if (reversed) std::reverse(points.begin(), points.end());
    float d = reversed ? 5.0f : -5.0f;
    auto corner = std::find(points.begin(), points.end(), Point3(40, 0, 0));
    int sharpIndex = static_cast<int>(corner - points.begin());
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(points, d, true, 1.0f);
    std::vector<Point3> source;
    std::vector<Point3> offset;
    std::vector<uint8_t> sharp(points.size(), 0);
    sharp[sharpIndex] = 1;
    std::vector<int32_t> removed;
    std::vector<int32_t> inserted;
    offsetter.GetPointsWithInfo(source, offset, sharp, removed, inserted);
    std::vector<int> map = ReplayEdits(points.size(), removed, inserted);
    ASSERT_EQ(map.size(), offset.size());
    EXPECT_EQ(removed.size(), 2u) << reversed;
    auto kept = std::find(map.begin(), map.end(), sharpIndex);
    ASSERT_TRUE(kept != map.end()) << reversed;
    EXPECT_EQ(sharp[kept - map.begin()], 1);
    EXPECT_NEAR(offset[kept - map.begin()].x, 42.0f, 1e-3f);
    EXPECT_NEAR(offset[kept - map.begin()].z, -5.0f, 1e-3f);
    // The four square corners are rounded (16 or 17 new points each); the
    // sharp point now lies on a straight run and stays as it is.
    EXPECT_GE(inserted.size(), 4u * 16u) << reversed;
    EXPECT_LE(inserted.size(), 4u * 17u) << reversed;
    for (size_t m = 0; m < map.size(); ++m) {
      if (map[m] >= 0) {
        EXPECT_EQ(source[m], points[map[m]]) << reversed << " " << m;
      }
    }
  }
}

TEST(PolylineOffsetterTest, ShortSharpFlagListsCountAsNotSharp) {
  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(Square(false), 10.0f, true, 1.0f);
  std::vector<Point3> source;
  std::vector<Point3> offset;
  std::vector<uint8_t> sharp;  // none given
  std::vector<int32_t> removed;
  std::vector<int32_t> inserted;
  offsetter.GetPointsWithInfo(source, offset, sharp, removed, inserted);
  EXPECT_GT(offset.size(), 4u);
  EXPECT_EQ(sharp.size(), offset.size());
  EXPECT_EQ(std::count(sharp.begin(), sharp.end(), 0), static_cast<long>(sharp.size()));
}

TEST(AppendArcPointsTest, SpacesPointsAboutFiveDegrees) {
  struct Case {
    std::string name;
    float start;
    float end;
    float radius;
    size_t count;
    float expectedRadius;
  };
  const float quarter = 1.5707964f;
  const std::vector<Case> cases = {
      {"quarter turn", 0.0f, quarter, 10.0f, 18, 10.0f},
      {"quarter turn backwards", quarter, 0.0f, 10.0f, 18, 10.0f},
      {"tiny sweep", 0.0f, 0.01f, 3.0f, 2, 3.0f},
      {"no sweep", 1.0f, 1.0f, 3.0f, 2, 3.0f},
      {"zero radius is taken as 1", 0.0f, quarter, 0.0f, 18, 1.0f},
      {"absurd sweep stays bounded", 0.0f, 1e30f, 1.0f, 7200, 1.0f},
  };
  const Point3 centre(5.0f, 2.0f, -3.0f);
  for (const Case& c : cases) {
    std::vector<Point3> arc = {{9, 9, 9}};  // appended after what is there
    AppendArcPoints(centre, arc, c.start, c.end, c.radius);
    ASSERT_EQ(arc.size(), c.count + 1) << c.name;
    EXPECT_EQ(arc[0], Point3(9, 9, 9));
    for (size_t k = 1; k < arc.size(); ++k) {
      EXPECT_NEAR(arc[k].Distance(centre), c.expectedRadius, 1e-3f * c.expectedRadius)
          << c.name;
      EXPECT_FLOAT_EQ(arc[k].y, centre.y) << c.name;
    }
  }
  // Angle 0 points along +z, a quarter turn along +x; the last point sits
  // exactly at the end angle.
  std::vector<Point3> arc;
  AppendArcPoints(Point3(), arc, 0.0f, quarter, 10.0f);
  EXPECT_NEAR(arc.front().x, 0.0f, 1e-5f);
  EXPECT_NEAR(arc.front().z, 10.0f, 1e-5f);
  EXPECT_NEAR(arc.back().x, 10.0f, 1e-5f);
  EXPECT_NEAR(arc.back().z, 0.0f, 1e-4f);
}

}  // namespace
