/*
 * Turns a sidewalk's path and values into drawable geometry. The path is offset into an inner and
 * an outer edge, and distances are measured along the line midway between them. That length is
 * split into straight and ramp runs, library pieces are stretched over the runs as flat slices,
 * and BandBuilder bends the slices onto the path, raises them to the ground and joins them with
 * quads and caps. Joint decals are then taken from the finished triangles. The curb band goes
 * first throughout: its layout sets the joints, and the walk's decals also read the curb's meshes.
 */
#include "objects/paving/sidewalkmesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/queries.h"

namespace {

// Starting value for maxima, and negated for minima. A top height that still equals it means that
// no vertex was built.
constexpr float kNoHeight = -9999999.0f;
// Slices closer than this in x are one slice of a piece.
constexpr float kSliceTolerance = 0.001f;
// Texture repeat along the band and across a piece.
constexpr float kTextureLength = 36.0f;
// Divides the piece's own z, before stretching, so a wider band stretches its texture across
// instead of repeating it.
constexpr float kTextureWidth = 60.0f;
constexpr double kPi = 3.14159265358979323846;

// A slice placed along a band: its distance, its piece kind and its
// vertices in band space.
struct PlacedSlice {
  float x = 0.0f;
  int kind = kSidewalkStraight;
  std::vector<Vertex> vertices;
};

// A slice bent onto the path.
struct DeformedSlice {
  int kind = kSidewalkStraight;
  std::vector<Vertex> vertices;
};

float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A closed line gets its closing stretch from three points up, the same rule as SegmentCount; the
// two must agree or distances and segments drift apart.
float PlanLength(const std::vector<Point3>& points, bool closed) {
  float length = 0.0f;
  for (size_t i = 0; i + 1 < points.size(); ++i) length += PlanDistance(points[i], points[i + 1]);
  if (closed && points.size() > 2) length += PlanDistance(points.back(), points.front());
  return length;
}

// The segments of a line: (i, i + 1), and the closing one on a closed line.
size_t SegmentCount(const std::vector<Point3>& points, bool closed) {
  // No segments below two points, so the loops that wrap with a modulo never run on an empty line.
  // Four points give four segments when closed and three when open.
  if (points.size() < 2) return 0;
  return closed && points.size() > 2 ? points.size() : points.size() - 1;
}

// Walks the segments until the distance falls inside one, then interpolates. On (0,0), (10,0),
// (10,10) a distance of 15 lies halfway along the second segment, at (10,5). A negative distance
// gives the start, one past the end gives the last point, or the first on a closed line.
Point3 PointAtDistance(const std::vector<Point3>& points, bool closed, float distance) {
  if (points.empty()) return Point3();
  const size_t segments = SegmentCount(points, closed);
  float walked = 0.0f;
  for (size_t i = 0; i < segments; ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % points.size()];
    const float length = PlanDistance(a, b);
    // Segments of no length are passed over, which also keeps the division below from dividing by
    // zero.
    if (walked + length >= distance && length > 0.0f) {
      const float f = std::clamp((distance - walked) / length, 0.0f, 1.0f);
      return a + (b - a) * f;
    }
    walked += length;
  }
  return closed ? points.front() : points.back();
}

// The distance along the line of its nearest point to p (in plan).
float DistanceAlong(const std::vector<Point3>& points, bool closed, const Point3& p) {
  // Projects p onto each segment in turn and keeps the closest hit; a negative bestSquare means
  // none yet. The comparison is strict, so of two equally near places the one earlier on the line
  // wins. Without segments the result is 0.
  const size_t segments = SegmentCount(points, closed);
  float walked = 0.0f, best = 0.0f, bestSquare = -1.0f;
  for (size_t i = 0; i < segments; ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % points.size()];
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSquare = dx * dx + dz * dz;
    float t = 0.0f;
    if (lengthSquare > 0.0f)
      t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquare, 0.0f, 1.0f);
    const float qx = a.x + dx * t - p.x, qz = a.z + dz * t - p.z;
    const float square = qx * qx + qz * qz;
    const float length = std::sqrt(lengthSquare);
    if (bestSquare < 0.0f || square < bestSquare) {
      bestSquare = square;
      best = walked + t * length;
    }
    walked += length;
  }
  return best;
}

// ---- Tiling records.

void PlaceRecord(const SidewalkTiling& record, float length, float height, float width,
                 float start, float lateral, int kind, std::vector<PlacedSlice>& out) {
  // The record's extent is scaled to the run's length, the height and the band width: a piece 48
  // long on a run of 120 gets sx 2.5. An axis without extent scales to 0 and collapses instead of
  // dividing by zero. The piece's x is not rebased, so it fills its run exactly when its own x
  // begins at 0.
  const Point3& e = record.extent;
  const float sx = e.x > 0.0f ? length / e.x : 0.0f;
  const float sy = e.y > 0.0f ? height / e.y : 0.0f;
  const float sz = e.z > 0.0f ? width / e.z : 0.0f;
  for (size_t i = 0; i < record.slices.size(); ++i) {
    PlacedSlice slice;
    slice.x = start + record.sliceX[i] * sx;
    slice.kind = kind;
    slice.vertices.reserve(record.slices[i].size());
    for (const Vertex& v : record.slices[i]) {
      Vertex placed = v;
      placed.x = start + v.x * sx;
      placed.y = v.y * sy;
      placed.z = lateral + v.z * sz;
      // Normals take the inverse scale so that they stay square to the
      // stretched faces.
      Point3 n(sx != 0.0f ? v.nx / sx : 0.0f, sy != 0.0f ? v.ny / sy : 0.0f,
               sz != 0.0f ? v.nz / sz : 0.0f);
      if (n.Length() > 0.00001f) n.Normalize();
      placed.nx = n.x;
      placed.ny = n.y;
      placed.nz = n.z;
      // Taken from the placed distance, not the piece's x, so the texture carries on from one run
      // to the next.
      placed.u = placed.x / kTextureLength;
      placed.v = v.z / kTextureWidth;
      slice.vertices.push_back(placed);
    }
    out.push_back(std::move(slice));
  }
}

// ---- Bending onto the path.

class BandBuilder {
 public:
  // Keeps references to the input, the placed slices and the top height, which must outlive the
  // builder. The top height is shared by both bands' builders and so ends as the highest vertex of
  // either.
  BandBuilder(const SidewalkBuildInput& input, float totalWidth,
              const std::vector<PlacedSlice>& placed, float& topHeight)
      : input_(input),
        totalWidth_(totalWidth),
        placed_(placed),
        topHeight_(topHeight) {}

  // Maps the band distances a to b onto one path segment, with p0 to p1 as its inner edge and q0
  // to q1 as its outer edge. Call it for the segments in path order: slices are appended, and
  // BuildMeshes joins neighbours in the list.
  void MapSegment(const Point3& p0, const Point3& p1, const Point3& q0, const Point3& q1, float a,
                  float b, bool corner0, bool corner1) {
    if (placed_.empty()) return;
    // Distances outside the placed slices have no profile to bend. The range is cut to what was
    // placed, and a segment that lies wholly outside shrinks to nothing and is dropped.
    const float first = placed_.front().x, last = placed_.back().x;
    const float from = std::clamp(a, first, last), to = std::clamp(b, first, last);
    if (std::fabs(from - to) < 0.00001f) return;
    // The fraction runs over the whole segment, not the cut range, so a cut end still lands at its
    // true place on the path.
    const double span = static_cast<double>(b) - a;
    auto at = [&](float x, const Point3& s, const Point3& e) {
      const double f = span != 0.0 ? (x - static_cast<double>(a)) / span : 0.0;
      return Point3(static_cast<float>(s.x + (static_cast<double>(e.x) - s.x) * f),
                    static_cast<float>(s.y + (static_cast<double>(e.y) - s.y) * f),
                    static_cast<float>(s.z + (static_cast<double>(e.z) - s.z) * f));
    };
    const size_t firstNew = slices_.size();
    auto add = [&](float x) { AddSlice(x, at(x, p0, p1), at(x, q0, q1)); };
    add(from);
    // Strictly between the ends, which are added separately. Where two runs meet, two placed
    // slices share a distance; both go in, and BuildMeshes skips the empty gap between them.
    for (const PlacedSlice& slice : placed_)
      if (slice.x > from && slice.x < to) add(slice.x);
    add(to);

    // Texture across a mitred corner: the first slice shifts along the
    // band in proportion to how far across it lies, and the slices after a
    // corner follow on from their neighbours.
    if (corner0 && totalWidth_ > 0.0f) {
      // The shift is how far the outer corner lies ahead of the inner one along the segment. With
      // a total width of 60 and a shift of 60, a vertex 60 across gets 60 * 60 / (36 * 60), about
      // 1.67, added to its u.
      Point3 d(p1.x - p0.x, 0.0f, p1.z - p0.z);
      if (d.Length() > 0.00001f) d.Normalize();
      const Point3 n(q0.x - p0.x, 0.0f, q0.z - p0.z);
      const float shift = d.Dot(n);
      const std::vector<Vertex>& base = placed_.front().vertices;
      const float z0 = base.empty() ? 0.0f : base.front().z;
      std::vector<Vertex>& vertices = slices_[firstNew].vertices;
      for (size_t j = 0; j < vertices.size(); ++j) {
        const float zj = j < base.size() ? base[j].z : z0;
        vertices[j].u += shift * (zj - z0) / (kTextureLength * totalWidth_);
      }
    }
    if (corner0 || corner1) {
      // Each u is measured from the slice before by real plan distance, so the texture keeps its
      // scale on the short and the long side of a bend. The chain starts at the segment's first
      // slice, which is why the corner shift has to be applied before it.
      for (size_t s = firstNew + 1; s < slices_.size(); ++s) {
        std::vector<Vertex>& here = slices_[s].vertices;
        const std::vector<Vertex>& before = slices_[s - 1].vertices;
        for (size_t j = 0; j < here.size() && j < before.size(); ++j)
          here[j].u = before[j].u + PlanDistance(Point3(before[j].x, 0, before[j].z),
                                                 Point3(here[j].x, 0, here[j].z)) /
                                        kTextureLength;
      }
    }

    // Onto the ground: where the ground lies a tenth of an inch or more off
    // the base, half an inch more keeps the band clear of its facets.
    for (size_t s = firstNew; s < slices_.size(); ++s) {
      for (Vertex& v : slices_[s].vertices) {
        // Without a ground function the band stays flat. Ground 3 above the base lifts a vertex by
        // 3.5, ground 2 below it moves it by -1.5, and 0.05 is used as it is. Starting at
        // firstNew, the loop raises a slice once, not again with later segments.
        float h = input_.ground ? input_.ground(v.x, v.z) - input_.baseElevation : 0.0f;
        if (!std::isfinite(h)) h = 0.0f;
        if (std::fabs(h) >= 0.1f) h += 0.5f;
        v.y += h;
        topHeight_ = std::max(topHeight_, v.y);
      }
    }
  }

  // Quads between neighbouring slices, the end caps of an open band.
  void BuildMeshes(const SidewalkTiling& straight, SidewalkBandMeshes& band) {
    band.built = true;
    // The straight piece's edge groups serve all run kinds, matched by edge index. At least one
    // group exists even for an empty record, so the clamped index below stays valid.
    const size_t groupCount = std::max<size_t>(1, straight.groupFacesUp.size());
    for (size_t g = 0; g < groupCount; ++g) band.groups.push_back(std::make_unique<MeshBuilder>(true));
    for (size_t s = 0; s + 1 < slices_.size(); ++s) {
      const std::vector<Vertex>& here = slices_[s].vertices;
      const std::vector<Vertex>& next = slices_[s + 1].vertices;
      // Edges are joined index to index, so slices with different vertex counts cannot be paired
      // and get no faces between them.
      if (here.size() < 2 || next.size() != here.size()) continue;
      auto apart = [](const Vertex& a, const Vertex& b) {
        return PlanDistance(Point3(a.x, 0, a.z), Point3(b.x, 0, b.z)) >= 0.01f;
      };
      // Skipped when both rims coincide. A pair that meets at one rim only, as on the inside of a
      // tight bend, still fans out at the other and is kept.
      if (!apart(here.front(), next.front()) && !apart(here.back(), next.back())) continue;
      for (size_t k = 0; k + 1 < here.size(); ++k) {
        // An edge of no length (a sharp profile corner written twice)
        // makes no face.
        if (SamePosition(here[k], here[k + 1]) && SamePosition(next[k], next[k + 1])) continue;
        const int group = k < straight.edgeGroup.size() ? straight.edgeGroup[k] : 0;
        // An edge without a group entry goes to group 0, a group past the end to the last. With
        // switched sides the band is mirrored, so the quad below is listed backwards to keep its
        // faces turned outward.
        MeshBuilder& builder = *band.groups[std::clamp<size_t>(group, 0, groupCount - 1)];
        if (input_.switchSides)
          builder.AddQuadVertices(next[k], next[k + 1], here[k + 1], here[k]);
        else
          builder.AddQuadVertices(here[k], here[k + 1], next[k + 1], next[k]);
      }
    }
    // A closed band ends where it begins and needs no caps. The slices are already on the ground
    // here, so the caps follow the terrain too.
    if (!input_.closed && !slices_.empty()) {
      AddCap(slices_.front().vertices, true, band);
      AddCap(slices_.back().vertices, false, band);
    }
  }

 private:
  static bool SamePosition(const Vertex& a, const Vertex& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f;
  }

  // Makes the cross-section at distance x by blending the two placed slices around it, then stands
  // it on the line from the inner point p to the outer point q. For slices at 0 and 120, x = 30
  // blends them at f = 0.25.
  void AddSlice(float x, const Point3& p, const Point3& q) {
    const float first = placed_.front().x, last = placed_.back().x;
    x = std::clamp(x, first, last);
    // The last pair is the fallback when the search finds none. Where slices share a distance the
    // first matching pair wins, so equal distances always give the same profile.
    size_t pair = placed_.size() >= 2 ? placed_.size() - 2 : 0;
    for (size_t i = 0; i + 1 < placed_.size(); ++i) {
      if (placed_[i].x - 0.01f <= x && x < placed_[i + 1].x + 0.01f) {
        pair = i;
        break;
      }
    }
    const PlacedSlice& s0 = placed_[pair];
    const PlacedSlice& s1 = placed_.size() > pair + 1 ? placed_[pair + 1] : s0;
    float denominator = s1.x - s0.x;
    // A pair at practically one distance would blow the fraction up; dividing by 1 keeps it near 0
    // and takes the first slice.
    if (denominator < 0.01f) denominator = 1.0f;
    const float f = (x - s0.x) / denominator;

    Matrix4 frame;
    MakeFacingMatrix(frame, Point3(p.x, 0.0f, p.z), Point3(q.x, 0.0f, q.z), Point3(0, 1, 0));
    Matrix4 turn = frame;
    // Normals are directions, so they get the frame's turn without its position.
    turn.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
    // At a mitred corner the line from p to q is longer than the band is wide: 84.85 against 60 at
    // a right angle gives 1.414. Both bands measure against the total width, so they stretch alike
    // and keep meeting at the curb's back.
    const float across = totalWidth_ > 0.0f ? PlanDistance(p, q) / totalWidth_ : 0.0f;

    DeformedSlice out;
    out.kind = s0.kind;
    // Profiles of different sizes are blended over the vertices they have in common.
    const size_t count = std::min(s0.vertices.size(), s1.vertices.size());
    out.vertices.reserve(count);
    for (size_t j = 0; j < count; ++j) {
      const Vertex& a = s0.vertices[j];
      const Vertex& b = s1.vertices[j];
      auto mix = [f](float u, float v) { return u + (v - u) * f; };
      Vertex v{mix(a.x, b.x), mix(a.y, b.y),   mix(a.z, b.z), mix(a.nx, b.nx),
               mix(a.ny, b.ny), mix(a.nz, b.nz), mix(a.u, b.u), mix(a.v, b.v)};
      const Point3 local(v.x - x, v.y, v.z * across);
      const Point3 position = TransformCoord(local, frame);
      Point3 normal = TransformCoord(Point3(v.nx, v.ny, v.nz), turn);
      if (normal.Length() > 0.00001f) normal.Normalize();
      v.x = position.x;
      v.y = position.y;
      v.z = position.z;
      v.nx = normal.x;
      v.ny = normal.y;
      v.nz = normal.z;
      out.vertices.push_back(v);
    }
    slices_.push_back(std::move(out));
  }

  // Closes one end of an open band with a flat polygon along the slice's profile. A profile with
  // fewer than three distinct corners gets no cap.
  void AddCap(const std::vector<Vertex>& slice, bool start, SidewalkBandMeshes& band) {
    std::vector<Point3> polygon;
    for (const Vertex& v : slice) {
      const Point3 p(v.x, v.y, v.z);
      // Sharp profile corners are written twice; the cap needs them once.
      if (!polygon.empty() && (polygon.back() - p).Length() < 1e-5f) continue;
      polygon.push_back(p);
    }
    // The profile may also end where it began; the repeated corner is dropped as well.
    while (polygon.size() > 1 && (polygon.back() - polygon.front()).Length() < 1e-5f)
      polygon.pop_back();
    if (polygon.size() < 3) return;
    // The two ends look in opposite directions, so the start cap runs the other way round. Its
    // normal is computed afterwards and follows the new order.
    if (start) std::reverse(polygon.begin(), polygon.end());
    Point3 normal;
    PolygonNormalOf(normal, polygon);
    // Polygon and normal have to flip together, or the cap's winding would contradict its normal.
    if (input_.switchSides) {
      std::reverse(polygon.begin(), polygon.end());
      normal = normal * -1.0f;
    }
    // A walk width near zero is replaced by 1 so that the texture scale stays finite.
    const float width = std::fabs(input_.width) > 0.00001f ? input_.width : 1.0f;
    Matrix4 texture = Matrix4::RotationY(-AngleInGroundPlanePlus90(normal)) *
                      Matrix4::RotationZ(static_cast<float>(-kPi / 2)) *
                      Matrix4::Scaling(1.0f / kTextureLength, -1.0f / width, 1.0f);
    // The cap's lowest texture coordinates are moved to zero, so its texture starts at its own
    // corner wherever the band lies in the world.
    Point3 lowest(kFarCorner, kFarCorner, kFarCorner);
    for (const Point3& p : polygon) {
      const Point3 t = TransformCoord(p, texture);
      lowest = Point3(std::min(lowest.x, t.x), std::min(lowest.y, t.y), std::min(lowest.z, t.z));
    }
    texture = texture * Matrix4::Translation(-lowest.x, -lowest.y, -lowest.z);
    auto builder = std::make_unique<MeshBuilder>(true);
    builder->AddPolygon(&polygon, 1, normal, texture);
    if (builder->TriangleCount() > 0) band.caps.push_back(std::move(builder));
  }

  static constexpr float kFarCorner = 9999999.0f;

  const SidewalkBuildInput& input_;
  float totalWidth_;
  const std::vector<PlacedSlice>& placed_;
  float& topHeight_;
  std::vector<DeformedSlice> slices_;
};

// ---- Joint decals.

struct DecalBand {
  float width;   // across the joint
  float across;  // texture scale across
  float along;   // texture scale along
};
// With these values the strip takes u from 0.25 to 0.75 across the joint and v from 0.0625 to
// 0.9375 along the walk's part of it.
constexpr DecalBand kWalkDecal = {4.5f, 0.5f, 0.875f};
// Here u runs from 0.375 to 0.625 and v from 0.125 to 0.875.
constexpr DecalBand kCurbDecal = {0.75f, 0.25f, 0.75f};

// Unrolls the indexed mesh into a flat list, three vertices to a triangle, which AddJointDecals
// steps through in threes.
void CollectTriangles(const MeshBuilder& builder, std::vector<Vertex>& out) {
  const std::vector<Vertex>& vertices = builder.Vertices();
  const std::vector<uint32_t>& indices = builder.Indices();
  for (size_t i = 0; i + 2 < indices.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      if (indices[i + k] < vertices.size()) out.push_back(vertices[indices[i + k]]);
}

// Clips the polygon (local x, z) to x >= limit (sign 1) or x <= limit
// (sign -1) on the axis.
void ClipPolygon(std::vector<Point3>& polygon, int axis, float limit, float sign) {
  std::vector<Point3> out;
  const size_t n = polygon.size();
  // Signed distance to the limit, positive on the side that is kept.
  auto value = [&](const Point3& p) { return sign * ((axis == 0 ? p.x : p.z) - limit); };
  for (size_t i = 0; i < n; ++i) {
    const Point3& a = polygon[i];
    const Point3& b = polygon[(i + 1) % n];
    const float va = value(a), vb = value(b);
    if (va >= 0.0f) out.push_back(a);
    if ((va >= 0.0f) != (vb >= 0.0f)) {
      // The two values lie on different sides, so their difference is not zero. An edge from x =
      // -3 to 1, clipped to x >= -2.25, has values -0.75 and 3.25, so t is 0.1875 and the new
      // corner falls at -2.25.
      const float t = va / (va - vb);
      out.push_back(a + (b - a) * t);
    }
  }
  polygon = std::move(out);
}

// Copies the band triangles a joint touches into a decal mesh, with texture coordinates laid out
// from the joint. Triangles are used as they were bent and draped, so the decal follows the
// surface exactly. The meshes of this band, and for the walk those of the curb too, must be built
// first.
void AddJointDecals(const SidewalkBuildInput& input, const SidewalkGeometry& geometry, int band,
                    float totalWidth, MeshBuilder* expansion, MeshBuilder* falseJoints) {
  std::vector<Vertex> triangles;
  for (int b = 0; b <= band; ++b) {
    for (const auto& builder : geometry.bands[b].groups) CollectTriangles(*builder, triangles);
    for (const auto& builder : geometry.bands[b].caps) CollectTriangles(*builder, triangles);
  }
  if (triangles.empty() || totalWidth <= 0.0f) return;
  const bool curbBand = band == kSidewalkCurbBand;
  const DecalBand& decal = curbBand ? kCurbDecal : kWalkDecal;
  const bool hasCurb = input.curbType != 0;
  for (const SidewalkJoint& joint : geometry.joints) {
    MeshBuilder* target = joint.isFalse ? falseJoints : expansion;
    // Without a mesh for its sort the joint is skipped; the curb, for one, passes none for false
    // joints.
    if (!target) continue;
    Point3 along(joint.endX - joint.startX, 0.0f, joint.endZ - joint.startZ);
    const float m = along.Length();
    if (m < 0.0001f) continue;
    along = along * (1.0f / m);
    const Point3 side(along.z, 0.0f, -along.x);
    const Point3 origin(joint.startX, 0.0f, joint.startZ);
    // The part of the joint this band's texture covers.
    float shift = 0.0f, part = m;
    // A joint crosses the full width, so each band covers its share of it. With m = 72, a curb of
    // 12 and a walk of 60, the curb's texture spans the first 12 and the walk's the 60 after a
    // shift of 12. On a slanted joint the shares grow with m.
    if (curbBand) {
      part = m * input.curbWidth / totalWidth;
    } else {
      part = m * input.width / totalWidth;
      if (hasCurb) shift = m * input.curbWidth / totalWidth;
    }
    if (std::fabs(part) < 0.0001f) continue;
    // Read from left to right: the band's part of the joint is brought to 0 to 1, scaled about its
    // middle, centred on u = 0.5, and z is turned into v. The zero y scale drops the height, so
    // the texture runs straight down vertical faces.
    const Matrix4 texture =
        Matrix4::Translation(0.0f, 0.0f, -shift) * Matrix4::Scaling(1.0f / decal.width, 0.0f, 1.0f / part) *
        Matrix4::Translation(0.0f, 0.0f, -0.5f) * Matrix4::Scaling(decal.across, 1.0f, decal.along) *
        Matrix4::Translation(0.0f, 0.0f, 0.5f) * Matrix4::Translation(0.5f, 0.0f, 0.0f) *
        Matrix4::RotationX(static_cast<float>(-kPi / 2));
    // The strip is a little wider and longer than the joint, so triangles that just touch its
    // border are not missed.
    const float half = decal.width / 2 + 0.1f;
    const float zFrom = -0.1f, zTo = m + 0.1f;
    auto toWorld = [&](float x, float z) { return origin + side * x + along * z; };
    // The strip's box in world plan, a cheap test that rejects most triangles of a long band
    // before any clipping.
    float minX = kNoHeight * -1.0f, minZ = minX, maxX = kNoHeight, maxZ = kNoHeight;
    for (const Point3& corner : {toWorld(-half, zFrom), toWorld(half, zFrom), toWorld(half, zTo),
                                 toWorld(-half, zTo)}) {
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minZ = std::min(minZ, corner.z);
      maxZ = std::max(maxZ, corner.z);
    }
    // Joint space: x across the joint, z along it from its start, y left as the height.
    auto toLocal = [&](const Vertex& v) {
      const Point3 d(v.x - origin.x, 0.0f, v.z - origin.z);
      return Point3(d.Dot(side), v.y, d.Dot(along));
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const Vertex* corners = &triangles[t];
      const float tMinX = std::min({corners[0].x, corners[1].x, corners[2].x});
      const float tMaxX = std::max({corners[0].x, corners[1].x, corners[2].x});
      const float tMinZ = std::min({corners[0].z, corners[1].z, corners[2].z});
      const float tMaxZ = std::max({corners[0].z, corners[1].z, corners[2].z});
      if (tMaxX < minX || tMinX > maxX || tMaxZ < minZ || tMinZ > maxZ) continue;
      std::vector<Point3> polygon = {toLocal(corners[0]), toLocal(corners[1]), toLocal(corners[2])};
      ClipPolygon(polygon, 0, -half, 1.0f);
      ClipPolygon(polygon, 0, half, -1.0f);
      ClipPolygon(polygon, 2, zFrom, 1.0f);
      ClipPolygon(polygon, 2, zTo, -1.0f);
      // The clipped polygon merely decides whether the strip touches the triangle. The whole
      // triangle is added, so its texture coordinates can run well past the strip.
      if (polygon.size() < 3) continue;
      Vertex out[3];
      for (int k = 0; k < 3; ++k) {
        out[k] = corners[k];
        const Point3 uv = TransformCoord(toLocal(corners[k]), texture);
        out[k].u = uv.x;
        out[k].v = uv.y;
      }
      target->AddTriangle(out[0], out[1], out[2]);
    }
  }
}

}  // namespace

// ---- Records and the library.

const char* SidewalkPieceKindName(int kind) {
  // Indexed by piece kind, so the order must match the kind constants. An unknown kind gives an
  // empty name.
  static const char* const kNames[kSidewalkPieceKinds] = {"straight", "drive_left", "drive_ramp",
                                                          "drive_right", "walk_ramp"};
  return kind >= 0 && kind < kSidewalkPieceKinds ? kNames[kind] : "";
}

void SidewalkTiling::Clear() {
  extent = Point3();
  sliceX.clear();
  slices.clear();
  groupFacesUp.clear();
  edgeGroup.clear();
}

// Sorts a piece's loose vertices into cross-sections by x. Within a slice the input order is kept
// as the profile order, and it must agree from slice to slice because the band is joined index by
// index. Returns false, with the record left empty, for fewer than two slices, a slice of one
// vertex or slices of unequal size.
bool MakeSidewalkTiling(const std::vector<Vertex>& vertices, SidewalkTiling& out) {
  out.Clear();
  // Slices by x, in order of first appearance, then sorted by x.
  std::vector<std::pair<float, std::vector<Vertex>>> slices;
  for (const Vertex& v : vertices) {
    auto found = std::find_if(slices.begin(), slices.end(), [&](const auto& slice) {
      return std::fabs(slice.first - v.x) < kSliceTolerance;
    });
    if (found == slices.end()) {
      slices.push_back({v.x, {v}});
    } else {
      found->second.push_back(v);
    }
  }
  std::stable_sort(slices.begin(), slices.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (slices.size() < 2) return false;
  const size_t count = slices.front().second.size();
  if (count < 2) return false;
  for (const auto& slice : slices)
    if (slice.second.size() != count) return false;

  Point3 low(kNoHeight * -1.0f, kNoHeight * -1.0f, kNoHeight * -1.0f);
  Point3 high(kNoHeight, kNoHeight, kNoHeight);
  for (const Vertex& v : vertices) {
    low = Point3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = Point3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
  }
  out.extent = high - low;
  for (auto& slice : slices) {
    out.sliceX.push_back(slice.first);
    out.slices.push_back(std::move(slice.second));
  }
  // Two surface groups: the edges that face up (the walking surface) and
  // the rest (faces, backs, sides).
  out.groupFacesUp = {1, 0};
  // The first slice decides the groups for the whole piece. An edge counts as facing up when the
  // mean of its two normals leans less than about 37 degrees from vertical (cosine 0.8).
  const std::vector<Vertex>& first = out.slices.front();
  for (size_t k = 0; k + 1 < count; ++k) {
    Point3 n(first[k].nx + first[k + 1].nx, first[k].ny + first[k + 1].ny,
             first[k].nz + first[k + 1].nz);
    const float length = n.Length();
    const bool up = length > 0.00001f && n.y / length > 0.8f;
    out.edgeGroup.push_back(up ? 0 : 1);
  }
  return true;
}

// An index out of range gives an empty record instead of failing, so callers test IsEmpty.
const SidewalkTiling& SidewalkPieceLibrary::Record(int curbType, int kind, int band) const {
  static const SidewalkTiling kEmpty;
  if (curbType < 0 || curbType >= kSidewalkCurbTypes || kind < 0 || kind >= kSidewalkPieceKinds ||
      band < 0 || band > 1)
    return kEmpty;
  // The two bands of a kind lie side by side: with five kinds, curb type 3, kind 0, band 1 is
  // record (3 * 5 + 0) * 2 + 1 = 31.
  return records_[(curbType * kSidewalkPieceKinds + kind) * 2 + band];
}

// Unlike Record, a bad index is clamped, so the caller gets the nearest valid record to write to.
SidewalkTiling& SidewalkPieceLibrary::EditRecord(int curbType, int kind, int band) {
  curbType = std::clamp(curbType, 0, kSidewalkCurbTypes - 1);
  kind = std::clamp(kind, 0, kSidewalkPieceKinds - 1);
  band = std::clamp(band, 0, 1);
  return records_[(curbType * kSidewalkPieceKinds + kind) * 2 + band];
}

void SidewalkPieceLibrary::Clear() {
  for (SidewalkTiling& record : records_) record.Clear();
  loaded_ = false;
}

// The width as modelled, before any stretching; 0 when the type has no straight curb piece or is
// out of range.
float SidewalkPieceLibrary::CurbWidthOf(int curbType) const {
  const SidewalkTiling& record = Record(curbType, kSidewalkStraight, kSidewalkCurbBand);
  return record.IsEmpty() ? 0.0f : record.extent.z;
}

SidewalkPieceLibrary& SharedSidewalkPieces() {
  // Created at the first call and then shared by all callers, so an edit to it shows in every
  // later build.
  static SidewalkPieceLibrary library;
  return library;
}

// ---- Layout.

float SidewalkSlabLengthFor(float slabLength, float bandLength) {
  // At least 1, also for a length that is no number, so the layout loop advances. A band that
  // would need more than kSidewalkMostSlabs slabs gets longer ones instead.
  float slab = std::isfinite(slabLength) ? std::max(slabLength, 1.0f) : 1.0f;
  if (std::isfinite(bandLength) && bandLength / slab > kSidewalkMostSlabs)
    slab = bandLength / kSidewalkMostSlabs;
  return slab;
}

// Splits the band into straight and ramp runs. A length of 300 with slabs of 120 and a ramp of 40
// at 100 gives runs 0-100, 100-140 and 140-300. On an open band the expansion joints then fall at
// 100, 140 and 260, and the false ones at 112, 128 and 200.
void LayoutSidewalkRuns(float length, bool closed, float slabLength,
                        const std::vector<SidewalkRampSpan>& ramps,
                        std::vector<SidewalkRun>& runs,
                        std::vector<SidewalkJointPosition>* joints) {
  runs.clear();
  // Written as a negation so that a length that is not a number is turned away too.
  if (!(length >= 0.01f) || !std::isfinite(length)) return;
  // Joints are set only into an empty list: the second band's layout gets the same list and must
  // not add them twice.
  const bool withJoints = joints && joints->empty();
  // Ramps that are no numbers are left out: they would stop the layout.
  std::vector<SidewalkRampSpan> spans;
  for (const SidewalkRampSpan& span : ramps)
    if (std::isfinite(span.start) && std::isfinite(span.length)) spans.push_back(span);
  std::stable_sort(spans.begin(), spans.end(),
                   [](const auto& a, const auto& b) { return a.start < b.start; });
  const float slab = SidewalkSlabLengthFor(slabLength, length);
  float jointLimit = length;
  // On a closed band the end meets the joint at the start, so none is set within 0.35 slab before
  // it. With length 500 and slabs of 120 the limit is 458, and the joint at 480 is left out.
  if (closed) jointLimit = std::max(0.0f, length - 0.35f * slab);
  auto addJoint = [&](float d, bool isFalse) { joints->push_back({d, isFalse}); };

  float p = 0.0f;
  size_t ramp = 0;
  while (p < length) {
    SidewalkRun run;
    if (ramp < spans.size() && p >= spans[ramp].start - 0.01f) {
      run.start = spans[ramp].start;
      run.end = run.start + std::max(spans[ramp].length, 1.0f);
      // Overlapping ramps do not both cover the ground: the earlier one is cut where the next
      // begins.
      if (ramp + 1 < spans.size() && spans[ramp + 1].start < run.end)
        run.end = spans[ramp + 1].start;
      run.kind = kSidewalkWalkRamp;
      ++ramp;
      const float next = std::min(run.end, length);
      // Never moves back, even for a ramp that starts before the current place. Taking the next
      // ramp off the list still brings the loop nearer its end.
      p = std::max(p, next);
    } else {
      run.start = p;
      run.end = ramp < spans.size() ? spans[ramp].start : length;
      run.kind = kSidewalkStraight;
      p = run.end;
    }
    runs.push_back(run);
    if (!withJoints) continue;
    const float s = run.start, e = run.end;
    auto expansion = [&](float k) {
      // An open band has its end cap at 0 and needs no joint there; a closed one does, where its
      // ends meet.
      if (k >= -0.01f && k < jointLimit && (closed || k > 0.0f)) addJoint(k, false);
    };
    if (run.kind == kSidewalkWalkRamp) {
      expansion(s);
      for (float f : {0.3f, 0.7f}) {
        const float d = s + f * (e - s);
        if (d >= -0.01f && d < length) addJoint(d, true);
      }
    } else {
      float k = s;
      do {
        expansion(k);
        const float piece = std::min(e - k, slab);
        // A false joint halves nearly full slabs; a short remainder, at most 0.9 of a slab, stays
        // whole.
        if (piece > 0.9f * slab && k + piece / 2 < jointLimit) addJoint(k + piece / 2, true);
        k += slab;
        // Nothing is jointed past the band's end, however far the run goes.
      } while (k < e && k < length);
    }
  }
  if (withJoints)
    std::stable_sort(joints->begin(), joints->end(),
                     [](const auto& a, const auto& b) { return a.distance < b.distance; });
}

// ---- The build.

float SidewalkTotalWidth(const SidewalkBuildInput& input) {
  // A curb of 12 and a walk of 60 make 72; a sidewalk that is only a curb makes 12.
  const bool hasCurb = SidewalkHasCurb(input.curbType);
  float total = hasCurb ? input.curbWidth : 0.0f;
  if (!input.isCurb) total += input.width;
  return total;
}

// Runs the whole build. The lists cleared below start afresh, but meshes, caps and decals are only
// added to, so the geometry passed in should hold none yet.
void BuildSidewalkGeometry(const SidewalkBuildInput& given, const SidewalkPieceLibrary& pieces,
                           SidewalkGeometry& out) {
  SidewalkBuildInput input = given;
  // A curb type the library does not know builds as none.
  if (input.curbType < 0 || input.curbType >= kSidewalkCurbTypes) input.curbType = 0;
  const bool hasCurb = input.curbType != 0;

  out.joints.clear();
  out.jointPositions.clear();
  out.runs.clear();
  out.outline.clear();
  out.curbLine.clear();
  float topHeight = kNoHeight;

  const float total = SidewalkTotalWidth(input);
  out.totalWidth = total;
  // The sign picks the side of the path the band lies on.
  const float signedWidth = input.switchSides ? -total : total;

  // Inner and outer edges, point for point.
  std::vector<Point3> path = input.path;
  // The path's own heights are ignored; height comes from the pieces and from the ground in
  // MapSegment.
  for (Point3& p : path) p.y = 0.0f;
  std::vector<uint8_t> corners = input.corners;
  corners.resize(path.size(), 0);
  std::vector<Point3> inner, outer;
  if (path.size() >= 2) {
    // Offsetting can drop or insert points, so the corner flags are passed through it and then
    // fitted to the new count. From here on, inner, outer and corners are read by one index.
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(path, signedWidth, input.closed, 1.0f);
    std::vector<int32_t> removed, inserted;
    offsetter.GetPointsWithInfo(inner, outer, corners, removed, inserted);
    corners.resize(inner.size(), 0);
  } else {
    inner = path;
    outer = path;
  }
  const size_t n = std::min(inner.size(), outer.size());
  inner.resize(n);
  outer.resize(n);
  const bool closed = input.closed && n > 2;

  // Slabs are measured halfway between the edges, so in a bend they come out shorter on one side
  // and longer on the other.
  std::vector<Point3> centre(n);
  for (size_t i = 0; i < n; ++i) centre[i] = (inner[i] + outer[i]) * 0.5f;
  const float length = PlanLength(centre, closed);
  out.centreLength = length;

  // Ramp starts moved onto the centre line.
  std::vector<SidewalkRampSpan> ramps = input.ramps;
  std::stable_sort(ramps.begin(), ramps.end(),
                   [](const auto& a, const auto& b) { return a.start < b.start; });
  // Ramp starts are given along the inner edge, whose length differs from the centre line's on a
  // bend. On a closed inner loop of 400 a start of -20 is looked up at 380, then put one lap back.
  // The ramp's length is not changed.
  const float innerLength = PlanLength(inner, closed);
  if (innerLength > 0.0f && length > 0.0f)
    for (SidewalkRampSpan& ramp : ramps) {
      // A ramp across a closed band's start comes twice, once starting
      // before 0 and once running past the end: each is moved onto the
      // centre line from its place on the loop and keeps its lap, so that
      // the gap is as wide at the start as the ramp.
      float along = ramp.start;
      float lap = 0.0f;
      if (closed && along < 0.0f) {
        along += innerLength;
        lap = -length;
      } else if (closed && along >= innerLength) {
        along -= innerLength;
        lap = length;
      }
      ramp.start = DistanceAlong(centre, closed, PointAtDistance(inner, closed, along)) + lap;
    }

  // Both bands laid out; the first one laid out sets the joints.
  std::array<std::vector<PlacedSlice>, 2> placed;
  const bool joints = input.jointType != 0;
  const float slab = SidewalkSlabLengthFor(input.slabLength, length);
  auto layout = [&](int band, float lateral) {
    std::vector<SidewalkRun> runs;
    LayoutSidewalkRuns(length, closed, slab, ramps, runs, joints ? &out.jointPositions : nullptr);
    if (out.runs.empty()) out.runs = runs;
    const float bandWidth = band == kSidewalkCurbBand ? input.curbWidth : input.width;
    for (const SidewalkRun& run : runs) {
      const SidewalkTiling& record = pieces.Record(input.curbType, run.kind, band);
      // A missing piece places nothing; between two placed runs the builder then spans the gap
      // from slice to slice.
      if (record.IsEmpty()) continue;
      PlaceRecord(record, run.end - run.start, input.height, bandWidth, run.start, lateral,
                  run.kind, placed[band]);
    }
  };
  // The curb takes the near side, from 0 to its width, and the walk begins where it ends.
  if (total > 0.0f) {
    if (hasCurb) layout(kSidewalkCurbBand, 0.0f);
    if (!input.isCurb) layout(kSidewalkWalkBand, hasCurb ? input.curbWidth : 0.0f);
  }

  // Joint lines.
  const size_t segments = SegmentCount(centre, closed);
  {
    // The positions are sorted, so one pass over segments and joints together is enough; a and c
    // are the segment's ends along the centre line.
    size_t next = 0;
    float a = 0.0f;
    const std::vector<SidewalkJointPosition>& positions = out.jointPositions;
    for (size_t i = 0; i < segments && next < positions.size(); ++i) {
      const size_t j = (i + 1) % n;
      const float c = a + PlanDistance(centre[i], centre[j]);
      while (next < positions.size() && positions[next].distance <= c + 0.01f) {
        const SidewalkJointPosition joint = positions[next++];
        if (joint.distance < a - 0.01f) continue;
        // False joints are drawn for joint type 2 alone.
        if (joint.isFalse && input.jointType != 2) continue;
        const float f = c - a > 0.0f ? std::clamp((joint.distance - a) / (c - a), 0.0f, 1.0f) : 0.0f;
        const Point3 q = inner[i] + (inner[j] - inner[i]) * f;
        Point3 end;
        const bool sameOuter = std::fabs(outer[i].x - outer[j].x) <= 0.01f &&
                               std::fabs(outer[i].z - outer[j].z) <= 0.01f;
        // Between points that are no corners the edges run side by side, and equal fractions of
        // both make the joint. Next to a corner the mitre makes them unequal, so the joint is
        // drawn square to the inner edge instead.
        if ((!corners[i] && !corners[j]) || sameOuter) {
          end = outer[i] + (outer[j] - outer[i]) * f;
        } else {
          const float dx = inner[j].x - inner[i].x, dz = inner[j].z - inner[i].z;
          Point3 across(-dz, 0.0f, dx);
          const float l = across.Length();
          if (l > 0.00001f) across = across * (1.0f / l);
          end = q + across * signedWidth;
          // Kept only when it reaches the far side of this segment.
          const float ox = outer[j].x - outer[i].x, oz = outer[j].z - outer[i].z;
          const float square = ox * ox + oz * oz;
          const float t =
              square > 0.0f ? ((end.x - outer[i].x) * ox + (end.z - outer[i].z) * oz) / square : 0.0f;
          // Near a mitre the square line can pass beyond this segment's outer edge and would cross
          // into the next one's slabs, so it is dropped.
          if (t < -0.00001f || t > 1.00001f) continue;
        }
        out.joints.push_back({q.x, q.z, end.x, end.z, joint.isFalse});
      }
      a = c;
    }
  }

  // The bands' meshes, curb band first.
  for (int band = 0; band < 2; ++band) {
    if (placed[band].empty()) continue;
    // Both bands are bent with the total width, since the inner and outer points enclose the two
    // together.
    BandBuilder builder(input, total, placed[band], topHeight);
    float a = 0.0f;
    for (size_t i = 0; i < segments; ++i) {
      const size_t j = (i + 1) % n;
      const float b = a + PlanDistance(centre[i], centre[j]);
      builder.MapSegment(inner[i], inner[j], outer[i], outer[j], a, b, corners[i] != 0,
                         corners[j] != 0);
      a = b;
    }
    builder.BuildMeshes(pieces.Record(input.curbType, kSidewalkStraight, band), out.bands[band]);
    // Decals come right after the band's meshes because they are cut from them; a texture that was
    // not found leaves its decals empty.
    if (band == kSidewalkWalkBand) {
      if (input.walkJointTexture)
        AddJointDecals(input, out, band, total, &out.walkJointDecals,
                       input.walkFalseJointTexture ? &out.walkFalseJointDecals : nullptr);
    } else if (input.curbJointTexture) {
      AddJointDecals(input, out, band, total, &out.curbJointDecals, nullptr);
    }
  }

  // Plan outline and curb line.
  if (n >= 2) {
    // A closed band's outline is its outer ring. An open one goes back along the inner edge and
    // out along the outer, which makes a single loop around the band.
    if (closed) {
      out.outline = outer;
    } else {
      out.outline.assign(inner.rbegin(), inner.rend());
      out.outline.insert(out.outline.end(), outer.begin(), outer.end());
    }
    const float curbAndWalk = input.curbWidth + input.width;
    if (hasCurb && input.withCurbLine && std::fabs(curbAndWalk) > 0.00001f) {
      // The curb's share of the way across: 12 / (12 + 60) puts the line a sixth of the way from
      // the inner edge.
      const float f = input.curbWidth / curbAndWalk;
      for (size_t i = 0; i < n; ++i) out.curbLine.push_back(inner[i] + (outer[i] - inner[i]) * f);
    }
  }
  out.inner = std::move(inner);
  out.outer = std::move(outer);
  // When no vertex was built the marker gives way to a plain 0.
  out.topHeight = topHeight == kNoHeight ? 0.0f : topHeight;
}
