// How the runs of a swept band meet at sharp corners: whatever the corner
// byte, the band's top must cover the band once and only once. A mitre
// splits the corner square along its diagonal; a butt corner (2 or 3) lets
// one run cover the square and stops the other, square, at its side.

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/profilesweeper.h"

namespace {

constexpr double kScale = 1000.0;

struct PlanPiece {
  ClipperLib::Path path;
  double area = 0.0;
  // The plan centroid and the axis along which the texture runs (0 x, 1 z).
  double cx = 0.0;
  double cz = 0.0;
  int axis = -1;
};

// The triangles of the builder that face up and have a plan area, as plan
// triangles all wound the same way.
std::vector<PlanPiece> UpFacingPieces(const MeshBuilder& builder) {
  std::vector<PlanPiece> pieces;
  const auto& v = builder.Vertices();
  const auto& idx = builder.Indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vertex* tri[3] = {&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]};
    if (tri[0]->ny + tri[1]->ny + tri[2]->ny <= 0.03f) continue;
    const double x0 = tri[0]->x, z0 = tri[0]->z;
    const double x1 = tri[1]->x, z1 = tri[1]->z;
    const double x2 = tri[2]->x, z2 = tri[2]->z;
    const double det = (x1 - x0) * (z2 - z0) - (x2 - x0) * (z1 - z0);
    if (std::fabs(det) < 1e-6) continue;
    PlanPiece piece;
    piece.area = std::fabs(det) / 2.0;
    piece.cx = (x0 + x1 + x2) / 3.0;
    piece.cz = (z0 + z1 + z2) / 3.0;
    int order[3] = {0, 1, 2};
    if (det < 0.0) std::swap(order[1], order[2]);
    for (int k : order) {
      piece.path.push_back(ClipperLib::IntPoint(std::llround(tri[k]->x * kScale),
                                                std::llround(tri[k]->z * kScale)));
    }
    // The gradient of u in plan tells the run the piece belongs to; pieces
    // without one (caps) belong to none.
    const double du1 = tri[1]->u - tri[0]->u;
    const double du2 = tri[2]->u - tri[0]->u;
    const double dudx = (du1 * (z2 - z0) - du2 * (z1 - z0)) / det;
    const double dudz = ((x1 - x0) * du2 - (x2 - x0) * du1) / det;
    if (std::fabs(dudx) + std::fabs(dudz) > 1e-4) {
      piece.axis = std::fabs(dudx) > std::fabs(dudz) ? 0 : 1;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

double UnionArea(const ClipperLib::Paths& paths) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  for (const ClipperLib::Path& p : out) area += ClipperLib::Area(p);
  return area / (kScale * kScale);
}

ClipperLib::Path Rectangle(double x0, double z0, double x1, double z1) {
  auto at = [](double x, double z) {
    return ClipperLib::IntPoint(std::llround(x * kScale), std::llround(z * kScale));
  };
  return {at(x0, z0), at(x1, z0), at(x1, z1), at(x0, z1)};
}

struct BandKind {
  const char* name;
  ProfileSweepOptions options;
  // How far the top reaches beyond the front line, and past open ends.
  float overhang;
  float endExtension;
};

BandKind RegionBorderKind() {
  BandKind k{"region border", {}, 0.0f, 0.0f};
  k.options.width = 10.0f;
  k.options.kind = 1;
  k.options.side = -1.0f;
  k.options.exactHeight = true;
  k.options.squareRunEnds = true;
  return k;
}

BandKind AccentKind() {
  BandKind k{"accent strip", {}, 0.0f, 0.0f};
  k.options.width = 10.0f;
  k.options.kind = 1;
  k.options.variant = true;
  k.options.exactHeight = true;
  k.options.moveFrontCorner = true;
  return k;
}

BandKind EasedEdgeKind() {
  BandKind k{"eased edge", {}, 1.0f, 1.0f};
  k.options.width = 10.0f;
  k.options.height = 2.0f;
  k.options.depth = 1.0f;
  k.options.kind = 1;
  return k;
}

// The band the sweep should cover: for an axis-parallel path, each leg's
// rectangle from the overhang to the back line, reaching past its corners
// as far as the neighbouring leg reaches across, and past open ends by the
// end extension.
double ExpectedBandArea(const std::vector<Point3>& path, bool closed, const BandKind& kind) {
  const float w = kind.options.width;
  const float d = kind.overhang;
  const size_t n = path.size();
  const size_t legs = closed ? n : n - 1;
  auto unit = [&](size_t leg) {
    Point3 u = path[(leg + 1) % n] - path[leg];
    u.Normalize();
    return u;
  };
  auto backOf = [&](size_t leg) {
    const Point3 u = unit(leg);
    return Point3(-u.z, 0.0f, u.x) * kind.options.side;
  };
  ClipperLib::Paths rects;
  for (size_t leg = 0; leg < legs; ++leg) {
    const Point3 u = unit(leg);
    const Point3 b = backOf(leg);
    float before = kind.endExtension, after = kind.endExtension;
    if (closed || leg > 0) before = backOf((leg + legs - 1) % legs).Dot(u * -1.0f) > 0.5f ? w : d;
    if (closed || leg + 1 < legs) after = backOf((leg + 1) % legs).Dot(u) > 0.5f ? w : d;
    const Point3 p = path[leg] - u * before - b * d;
    const Point3 q = path[(leg + 1) % n] + u * after + b * w;
    rects.push_back(Rectangle(std::min(p.x, q.x), std::min(p.z, q.z), std::max(p.x, q.x),
                              std::max(p.z, q.z)));
  }
  return UnionArea(rects);
}

TEST(ProfileSweeperCorners, RunsTileTheBandAtSharpAndButtCorners) {
  const std::vector<Point3> leftL = {{0, 0, 0}, {100, 0, 0}, {100, 0, 80}};
  const std::vector<Point3> rightL = {{0, 0, 0}, {100, 0, 0}, {100, 0, -80}};
  const std::vector<Point3> ccw = {{0, 0, 0}, {100, 0, 0}, {100, 0, 80}, {0, 0, 80}};
  const std::vector<Point3> cw = {{0, 0, 0}, {0, 0, 80}, {100, 0, 80}, {100, 0, 0}};
  struct Shape {
    const char* name;
    const std::vector<Point3>* path;
    bool closed;
  };
  const Shape shapes[] = {{"open L turning one way", &leftL, false},
                          {"open L turning the other way", &rightL, false},
                          {"closed, one way round", &ccw, true},
                          {"closed, the other way round", &cw, true}};
  for (const BandKind& kind : {RegionBorderKind(), AccentKind(), EasedEdgeKind()}) {
    for (const Shape& shape : shapes) {
      const std::vector<Point3>& path = *shape.path;
      ProfileSweepOptions options = kind.options;
      options.closed = shape.closed;
      const double band = ExpectedBandArea(path, shape.closed, kind);
      // Byte 1 stands for the mitres: byte 0 also rounds the outside of the
      // turn, which leaves the band's outer corner to the arc.
      for (uint8_t byte : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << kind.name << ", " << shape.name << ", corner byte "
                                        << int(byte));
        std::vector<uint8_t> corners(path.size(), byte);
        if (!shape.closed) corners.front() = corners.back() = 0;
        ProfileSweeper sweeper;
        sweeper.Sweep(path, std::vector<uint8_t>(path.size(), 1), corners, options);
        const std::vector<PlanPiece> pieces = UpFacingPieces(sweeper.MainBuilder());
        ASSERT_FALSE(pieces.empty());
        ClipperLib::Paths all;
        double sum = 0.0;
        for (const PlanPiece& p : pieces) {
          all.push_back(p.path);
          sum += p.area;
        }
        const double covered = UnionArea(all);
        // At a butt corner the runs may share a sliver on purpose: a
        // two-sided (or flat accent) butting run reaches 0.025 past the
        // other run to close the seam, and a through run that stops short
        // of a nose still covers the nose's eased corner. Anything more
        // is a gap or an overlap the size of half the corner square.
        const double cornerCount = shape.closed ? double(path.size()) : 1.0;
        double sliver = 0.0;
        if (byte >= 2) {
          const double across = options.width + kind.overhang;
          sliver = (options.variant ? 0.025 : 0.0) * across +
                   sweeper.Profile().cornerRadius * across;
        }
        const double tolerance = 0.3 + cornerCount * sliver;
        // The band is covered: no gap at the corner.
        EXPECT_NEAR(covered, band, tolerance);
        // And covered once: the runs do not overlap.
        EXPECT_NEAR(sum, covered, tolerance);
        if (byte < 2) continue;

        // Each run covers a rectangle: its end at a butt corner is square.
        // A run is keyed by its axis and the side of the path it lies on.
        double midX = 0.0, midZ = 0.0;
        for (const Point3& p : path) {
          midX += p.x / path.size();
          midZ += p.z / path.size();
        }
        std::map<int, ClipperLib::Paths> runs;
        for (const PlanPiece& p : pieces) {
          if (p.axis < 0) continue;
          const bool far = p.axis == 0 ? p.cz > midZ : p.cx > midX;
          runs[p.axis * 2 + (far ? 1 : 0)].push_back(p.path);
        }
        EXPECT_EQ(runs.size(), shape.closed ? 4u : 2u);
        for (const auto& [key, run] : runs) {
          ClipperLib::IntRect box;
          {
            ClipperLib::Clipper bounds;
            bounds.AddPaths(run, ClipperLib::ptSubject, true);
            box = bounds.GetBounds();
          }
          const double boxArea = double(box.right - box.left) * double(box.bottom - box.top) /
                                 (kScale * kScale);
          EXPECT_NEAR(UnionArea(run), boxArea, 0.6) << "run " << key;
        }
      }
    }
  }
}

}  // namespace
