// Box, cylinder, extrusion and lathe shapes added to a mesh builder.

#include <algorithm>
#include <cmath>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"

namespace {

// Both the angle step of the cylinder and the full-turn test of the lathe use this value, so a
// sweep meant as a whole turn must be given to about float precision.
constexpr float kShapesTwoPi = 6.2831855f;

// Side and step counts come from stored designs: beyond this a round shape
// looks no smoother, and a damaged count must not ask for unbounded memory.
constexpr int kMaxRoundSteps = 1024;

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// Takes the vertex by value and returns the altered copy, so corners shared between quads keep
// their own normals.
Vertex WithNormal(Vertex v, const Point3& n) {
  v.nx = n.x;
  v.ny = n.y;
  v.nz = n.z;
  return v;
}

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
Point3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

// The quad (a, b, c, d) and, when asked, its back face: the same vertices
// with negated normals in the reverse order.
void AddShapeQuad(MeshBuilder& builder, const Vertex& a, const Vertex& b, const Vertex& c,
             const Vertex& d, bool backFace) {
  builder.AddQuadVertices(a, b, c, d);
  if (backFace) {
    // Only the normal changes. Position and texture coordinates stay, so the back face shows the
    // same part of the texture, seen from behind.
    auto flip = [](const Vertex& v) { return WithNormal(v, NormalOf(v) * -1.0f); };
    builder.AddQuadVertices(flip(d), flip(c), flip(b), flip(a));
  }
}

}  // namespace

// ---- Box.

void MeshBuilder::AddBox(const BoundingBox& box, const Matrix4& matrix,
                     float textureScale, bool top, bool bottom, float textureOffset) {
  const Point3& a = box.min;
  const Point3& b = box.max;
  // Corners 0 to 3 go round the bottom and 4 to 7 round the top, corner i + 4 standing above
  // corner i. The quads below rely on this numbering.
  Point3 c[8] = {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z},
                 {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}};
  // All eight corners are moved once, before any face is built, so neighbouring faces share
  // exactly the same positions.
  matrix.TransformPoints(c, 8);
  auto quad = [&](int i0, int i1, int i2, int i3) {
    AddQuad(c[i0], c[i1], c[i2], c[i3], textureScale, textureOffset, nullptr);
  };
  // The corner order sets the facing: the cross product of a quad's first two edges points out of
  // the box. Here 4 to 7 runs along +x and 7 to 3 along -y, and x cross -y is -z. This holds as
  // long as min is below max on each axis.
  quad(4, 7, 3, 0);  // the minimum-z side
  quad(6, 5, 1, 2);  // the maximum-z side
  quad(5, 4, 0, 1);  // the minimum-x side
  quad(7, 6, 2, 3);  // the maximum-x side
  if (top) quad(5, 6, 7, 4);
  if (bottom) quad(2, 1, 0, 3);
}

// ---- Cylinder.

void MeshBuilder::AddCylinder(float height, float bottomRadius, float topRadius,
                          bool topCap, bool bottomCap, float textureScale, int sides, bool smooth,
                          const Matrix4* matrix) {
  // Fewer than three sides enclose no volume, so a count of 0 or a negative one gives a
  // three-sided shape.
  const int n = std::clamp(sides, 3, kMaxRoundSteps);
  const float h = height;
  const float r0 = bottomRadius;
  const float r1 = topRadius;
  const float s = textureScale;
  const float step = kShapesTwoPi / static_cast<float>(n);

  // Perpendicular to the slanted side, seen in the plane of radius and height. With height 3,
  // bottom radius 4 and top radius 0 it is (3, 4) / 5 = (0.6, 0.8), so the normals of a narrowing
  // shape lean upwards. Equal radii give a purely sideways normal.
  Point3 profileNormal(h, r0 - r1, 0.0f);
  profileNormal.Normalize();

  std::vector<Point3> bottomRing(static_cast<size_t>(n));
  std::vector<Point3> topRing(static_cast<size_t>(n));
  std::vector<Point3> normals(static_cast<size_t>(n));
  float theta = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    bottomRing[k] = {r0 * cs, 0.0f, r0 * sn};
    topRing[k] = {r1 * cs, h, r1 * sn};
    // The profile normal turned about the y axis to this side's angle: its x part is spread over x
    // and z, its y part is the same all round.
    normals[k] = {profileNormal.x * cs, profileNormal.y, profileNormal.x * sn};
    theta += step;
  }

  // u grows by the chords of the larger ring.
  const std::vector<Point3>& larger = r0 > r1 ? bottomRing : topRing;
  // The texture height is the length of the slanted side, not the plain height: height 3 and radii
  // 4 and 0 give 5 times the scale.
  const float topV = s * std::sqrt(h * h + (r0 - r1) * (r0 - r1));
  // There is one more entry than there are sides, because the last side ends at u[n] while sharing
  // its position with u[0]. With four sides of radius 1 and scale 1, u runs 0, 1.41, 2.83, 4.24,
  // 5.66. Reusing u[0] would squeeze the whole texture backwards into the last side.
  std::vector<float> u(static_cast<size_t>(n) + 1, 0.0f);
  for (int k = 0; k < n; ++k) u[k + 1] = u[k] + s * larger[k].Distance(larger[(k + 1) % n]);

  auto place = [&](const Point3& p) { return matrix ? Point3::Transform(p, *matrix) : p; };
  // Normals go through the matrix without its translation, which would otherwise bend them towards
  // the offset.
  auto turn = [&](const Point3& v) { return matrix ? TransformNormal(v, *matrix) : v; };

  std::vector<Vertex> bottomCapRing;
  std::vector<Vertex> topCapRing;
  for (int k = 0; k < n; ++k) {
    const int j = (k + 1) % n;
    Point3 nk = normals[k];
    Point3 nj = normals[j];
    if (!smooth) {
      // One normal for the whole side, from its bottom edge and the diagonal to the far top
      // corner. The order of the factors makes it point away from the axis.
      Point3 face = (bottomRing[j] - bottomRing[k]).Cross(bottomRing[k] - topRing[j]);
      face.Normalize();
      nk = face;
      nj = face;
    }
    const Vertex v0 = MakeVertex(place(bottomRing[k]), turn(nk), u[k], 0.0f);
    const Vertex v1 = MakeVertex(place(topRing[k]), turn(nk), u[k], topV);
    const Vertex v2 = MakeVertex(place(topRing[j]), turn(nj), u[k + 1], topV);
    const Vertex v3 = MakeVertex(place(bottomRing[j]), turn(nj), u[k + 1], 0.0f);
    AddQuadVertices(v0, v1, v2, v3);
    // The cap rings collect corners that the matrix has already placed. Their side normals and
    // texture coordinates are replaced when the caps are built.
    bottomCapRing.push_back(v0);
    topCapRing.push_back(v1);
  }

  // An end whose radius is practically zero is a tip with no area, so it gets no cap even when one
  // is asked for.
  const bool makeBottom = bottomCap && r0 >= kSmallLength;
  const bool makeTop = topCap && r1 >= kSmallLength;
  if (!makeBottom && !makeTop) return;
  Matrix4 capTexture;
  MakeDirectionalTextureMatrix(capTexture, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, s);
  capTexture = capTexture * Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  auto capVertex = [&](Vertex v, const Point3& normal) {
    // The position has been through the matrix already and must not be placed again; only the cap
    // normal still needs turning. The texture coordinates therefore follow the placed position.
    const Point3 p = PositionOf(v);
    const Point3 uv = Point3::Transform(p, capTexture);
    return MakeVertex(p, turn(normal), uv.x, uv.y);
  };
  if (makeBottom) {
    for (Vertex& v : bottomCapRing) v = capVertex(v, {0.0f, -1.0f, 0.0f});
    AddTriangleFan(bottomCapRing);
  }
  if (makeTop) {
    for (Vertex& v : topCapRing) v = capVertex(v, {0.0f, 1.0f, 0.0f});
    // Ring order runs from +x towards +z, which faces down and suits the bottom cap. The top cap
    // needs the opposite order to face up.
    std::reverse(topCapRing.begin(), topCapRing.end());
    AddTriangleFan(topCapRing);
  }
}

// ---- Extrusion.

void MeshBuilder::AddExtrusion(const std::vector<Point3>& outline, bool closed,
                           float height, float taper, bool caps, float textureScale,
                           float smoothingAngle, const std::vector<uint8_t>* skip,
                           bool doubleSided) {
  const int n = static_cast<int>(outline.size());
  if (n < 2) return;
  const bool makeCaps = closed && caps;
  const float cosLimit = std::cos(smoothingAngle);
  const float s = textureScale;

  BoundingBox bounds;
  bounds.ExtendByPoints(outline.data(), n);
  const Point3 centre = bounds.Center();
  // Shrinks x and z about the centre of the outline's bounds and leaves y alone. With the centre
  // at x = 10 and a taper of 0.25, a point at x = 14 moves to 10 + 4 * 0.75 = 13. A taper of 1
  // draws all points onto the centre.
  const Matrix4 taperMatrix = Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                              Matrix4::Scaling(1.0f - taper, 1.0f, 1.0f - taper) *
                              Matrix4::Translation(centre.x, centre.y, centre.z);
  auto topOf = [&](const Point3& p) {
    const Point3 raised(p.x, p.y + height, p.z);
    return taper > 0.0f ? Point3::Transform(raised, taperMatrix) : raised;
  };
  auto skipped = [&](int i) {
    // A null list skips nothing, and points beyond the end of a short list count as not skipped.
    return skip && static_cast<size_t>(i) < skip->size() && (*skip)[static_cast<size_t>(i)] != 0;
  };
  auto nextIndex = [&](int i) { return (i + 1) % n; };

  std::vector<Point3> segmentNormals(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (skipped(i)) continue;  // stays (0, 0, 0)
    if (!closed && i == n - 1) {
      // The last point of an open outline starts no wall. Giving it the previous normal lets the
      // last wall read a following normal equal to its own, so its end stays unbent. At least two
      // points are guaranteed above, so i - 1 is valid.
      segmentNormals[i] = segmentNormals[i - 1];
      continue;
    }
    const Point3& next = outline[nextIndex(i)];
    TriangleNormal(segmentNormals[i], outline[i], next, topOf(next));
  }

  const int walls = closed ? n : n - 1;
  float walked = 0.0f;
  for (int i = 0; i < walls; ++i) {
    // Skipping happens before the walked length grows, so a gap takes up no texture: after walls
    // of length 2, skipped 3, and 4, the last one starts at 2.
    if (skipped(i)) continue;
    const Point3& p = outline[i];
    const Point3& q = outline[nextIndex(i)];
    const Point3 pTop = topOf(p);
    const Point3 qTop = topOf(q);
    const Point3 normal = segmentNormals[i];
    Point3 startNormal = normal;
    Point3 endNormal = normal;
    // A smoothing angle of 0 has cosine 1 and leaves every wall flat. Otherwise a neighbour is
    // blended in only when the bend is smaller than the angle: at 1 radian (cosine 0.54) a 45
    // degree bend (0.71) is smoothed and a right angle (0) stays sharp. A skipped neighbour has a
    // zero normal and changes nothing.
    if (cosLimit < 0.99999f) {
      const Point3 previous =
          i > 0 ? segmentNormals[i - 1] : (closed ? segmentNormals[n - 1] : normal);
      const Point3 following = segmentNormals[nextIndex(i)];
      if (normal.Dot(previous) > cosLimit) startNormal = startNormal + previous;
      if (normal.Dot(following) > cosLimit) endNormal = endNormal + following;
      startNormal.Normalize();
      endNormal.Normalize();
    }
    const float d = p.Distance(q);
    Vertex corners[4] = {MakeVertex(p, startNormal, 0, 0), MakeVertex(q, endNormal, 0, 0),
                         MakeVertex(qTop, endNormal, 0, 0), MakeVertex(pTop, startNormal, 0, 0)};
    if (taper > 0.0f) {
      Matrix4 wallTexture;
      MakeDirectionalTextureMatrix(wallTexture, p, q, normal * -1.0f, s);
      // The order matters: the walked length is added first and the mirroring then negates the
      // sum, so u falls along the outline just as in the untapered case below.
      wallTexture = wallTexture * Matrix4::Translation(s * walked, 0.0f, 0.0f) *
                    Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
      for (Vertex& v : corners) {
        const Point3 uv = Point3::Transform(PositionOf(v), wallTexture);
        v.u = uv.x;
        v.v = uv.y;
      }
    } else {
      // With 2 walked, a wall of length 3 and a scale of 0.5, u runs from -1 to -2.5. The bottom
      // corners keep the v of 0 they were made with.
      const float u0 = -walked * s;
      const float u1 = -(walked + d) * s;
      const float top = height * s;
      corners[0].u = u0;
      corners[1].u = u1;
      corners[2].u = u1;
      corners[2].v = top;
      corners[3].u = u0;
      corners[3].v = top;
    }
    // Caps close the solid and hide its inside, so back faces are added only when there are none.
    AddShapeQuad(*this, corners[0], corners[1], corners[2], corners[3], doubleSided && !makeCaps);
    walked += d;
  }

  if (!makeCaps) return;
  Matrix4 capTexture;
  MakeDirectionalTextureMatrix(capTexture, centre, centre + Point3(1, 0, 0), {0, 1, 0}, s);
  // Reversed so that the bottom faces down. Both caps use the whole outline, including points
  // whose walls were skipped.
  std::vector<Point3> bottom(outline.rbegin(), outline.rend());
  AddPolygon(&bottom, 1, {0.0f, -1.0f, 0.0f}, capTexture);
  // At a taper of 1 the top has shrunk to a point and there is nothing to cover.
  if (taper < 1.0f) {
    std::vector<Point3> top;
    top.reserve(outline.size());
    for (const Point3& p : outline) {
      Point3 q = Point3::Transform(p, taperMatrix);
      q.y += height;
      top.push_back(q);
    }
    AddPolygon(&top, 1, {0.0f, 1.0f, 0.0f}, capTexture);
  }
}

// ---- Lathe.

void MeshBuilder::AddLathe(const std::vector<Point3>& axisPoints,
                       const std::vector<std::vector<Point3>>& profiles, bool closed, int steps,
                       float sweep, float axisOffset, float profileRotation, bool caps,
                       float textureScale, bool smooth, std::vector<Point3>* axisOut) {
  const int m = std::clamp(steps, 3, kMaxRoundSteps);
  const bool negative = sweep < 0.0f;
  const bool fullTurn = std::fabs(std::fabs(sweep) - kShapesTwoPi) < kSmallLength;
  const float s = textureScale;
  const float c = axisOffset;

  // Turns the profiles into a frame where the lathe axis runs along z; the inverse turns results
  // back. The bounds, the axis and the turning are all worked out in that frame.
  const Matrix4 rotation = Matrix4::RotationY(-profileRotation);
  const Matrix4 inverseRotation = Matrix4::RotationY(profileRotation);
  BoundingBox bounds;
  for (const Point3& p : axisPoints) bounds.Extend(Point3::Transform(p, rotation));
  if (axisPoints.empty()) bounds = BoundingBox({0, 0, 0}, {0, 0, 0});
  // The axis lies beside the bounds at the given offset: below the minimum x for a positive sweep,
  // above the maximum x for a negative one.
  const Point3 axis(negative ? bounds.max.x + c : bounds.min.x - c, bounds.min.y,
                    (bounds.min.z + bounds.max.z) * 0.5f);
  if (axisOut) {
    // The reported line reaches 18 units past the bounds at either end: a depth of 64 gives a half
    // length of 50. It is given in the coordinates of the input points, not those of the finished
    // mesh.
    const float half = (bounds.max.z - bounds.min.z + 36.0f) * 0.5f;
    axisOut->clear();
    axisOut->push_back(Point3::Transform(axis - Point3(0, 0, half), inverseRotation));
    axisOut->push_back(Point3::Transform(axis + Point3(0, 0, half), inverseRotation));
  }

  // An open profile has end circles to fill only after a full turn, a closed one has end faces
  // only after a partial turn. With several closed profiles the end faces are made even when caps
  // is false.
  bool makeCaps;
  if (!closed)
    makeCaps = caps && fullTurn;
  else if (profiles.size() == 1)
    makeCaps = caps && !fullTurn;
  else
    makeCaps = !fullTurn;

  // The arc length per step at the outermost radius, times the scale. An offset of 2, a width of 4
  // and a full turn in 12 steps give 6 * 0.5236 = 3.14. A negative sweep makes u run negative.
  const float uStep = (c + bounds.max.x - bounds.min.x) * (sweep / static_cast<float>(m)) * s;
  for (size_t profileIndex = 0; profileIndex < profiles.size(); ++profileIndex) {
    std::vector<Point3> points = profiles[profileIndex];
    // Sweeping the other way would swap the sides of the quads, so the open profile is walked
    // backwards. This comes before the normals are computed so that they follow the same order.
    if (negative && !closed) std::reverse(points.begin(), points.end());
    for (Point3& p : points) p = Point3::Transform(p, rotation);
    if (points.size() < 2) continue;
    std::vector<Point3> normals;
    ComputePolylineNormals(points, nullptr, normals, nullptr, nullptr, closed);
    normals.resize(points.size());
    if (closed) {
      // The first point is repeated so that the closing segment gets its own quads and its end has
      // its own v instead of jumping back to 0. The normals are computed before this, on the
      // unrepeated points.
      points.push_back(points.front());
      normals.push_back(normals.front());
    }
    const size_t count = points.size();

    // rings[l][j]: profile point j turned to step l.
    std::vector<std::vector<Vertex>> rings(static_cast<size_t>(m) + 1);
    for (int l = 0; l <= m; ++l) {
      // The last ring of a full turn uses exactly 0, so it coincides with the first and rounding
      // leaves no crack. It remains a separate ring because its u has grown to m steps.
      const float angle =
          (l == m && fullTurn) ? 0.0f : static_cast<float>(l) * sweep / static_cast<float>(m);
      // The axis is moved to the origin and not moved back, so the finished mesh is centred on its
      // own axis.
      const Matrix4 ringMatrix = Matrix4::Translation(-axis.x, -axis.y, -axis.z) *
                                 Matrix4::RotationZ(angle) * inverseRotation;
      std::vector<Vertex>& ring = rings[static_cast<size_t>(l)];
      ring.reserve(count);
      float along = 0.0f;
      for (size_t j = 0; j < count; ++j) {
        const Point3 p = Point3::Transform(points[j], ringMatrix);
        if (j > 0) along += p.Distance(PositionOf(ring.back()));
        ring.push_back(MakeVertex(p, TransformNormal(normals[j], ringMatrix),
                                  static_cast<float>(l) * uStep, s * along));
      }
    }

    // Back faces are for shapes whose inside can be seen: not when caps close them, nor for a
    // closed profile turned all the way round. Only the first profile gets them.
    const bool backFaces = profileIndex == 0 && !makeCaps && (!closed || !fullTurn);
    for (int l = 0; l < m; ++l) {
      const std::vector<Vertex>& a = rings[static_cast<size_t>(l)];
      const std::vector<Vertex>& b = rings[static_cast<size_t>(l) + 1];
      for (size_t j = 0; j + 1 < count; ++j) {
        Vertex q[4] = {a[j + 1], b[j + 1], b[j], a[j]};
        if (!smooth) {
          Point3 face;
          TriangleNormal(face, PositionOf(b[j + 1]), PositionOf(b[j]), PositionOf(a[j]));
          for (Vertex& v : q) v = WithNormal(v, face);
        }
        AddShapeQuad(*this, q[0], q[1], q[2], q[3], backFaces);
      }
    }

    if (!makeCaps) continue;
    if (!closed) {
      // A full turn of an open profile: the circles of its two ends.
      const Matrix4 capTexture = [&] {
        Matrix4 directional;
        MakeDirectionalTextureMatrix(directional, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, s);
        // The ring positions have been turned back to the input's direction, so they are first
        // turned into the axis frame, where the end circles lie square to z.
        return rotation * directional;
      }();
      // The two circles are collected in opposite step orders so that their normals, taken from
      // the point order, face opposite ways.
      std::vector<Point3> first;
      std::vector<Point3> last;
      for (int l = 0; l <= m; ++l)
        first.push_back(PositionOf(rings[static_cast<size_t>(l)].front()));
      for (int l = m; l >= 0; --l) last.push_back(PositionOf(rings[static_cast<size_t>(l)].back()));
      for (const std::vector<Point3>* circle : {&first, &last}) {
        Point3 normal;
        PolygonNormalOf(normal, *circle);
        AddPolygon(circle, 1, normal, capTexture);
      }
    } else {
      // A partial turn of a closed profile: its start and end faces (the
      // repeated closing point left out).
      std::vector<Point3> start;
      std::vector<Point3> end;
      for (size_t j = 0; j + 1 < count; ++j) {
        start.push_back(PositionOf(rings.front()[j]));
        end.push_back(PositionOf(rings.back()[j]));
      }
      // Both faces were collected in the same profile order; reversing one makes the start and the
      // end face away from each other.
      std::reverse(start.begin(), start.end());
      Point3 startNormal;
      PolygonNormalOf(startNormal, start);
      Matrix4 startTexture;
      MakeDirectionalTextureMatrix(startTexture, {0, 0, 0}, {1, 0, 0}, startNormal, s);
      AddPolygon(&start, 1, startNormal, startTexture);
      Point3 endNormal;
      PolygonNormalOf(endNormal, end);
      Matrix4 endTexture;
      MakeDirectionalTextureMatrix(endTexture, Point3::Transform({0, 0, 0}, inverseRotation),
                                   Point3::Transform({1, 0, 0}, inverseRotation), endNormal, s);
      AddPolygon(&end, 1, endNormal, endTexture);
    }
  }
}
