// The default models of the objects (decks, fences, buildings, pools,
// roads, lights, accessories) and their style files, built in code with a
// small geometry sketch and written by the model file writer. The models
// are in inches with y up; each one keeps the part names its reader looks
// for (see the group files objectmodels_*.cpp).
#include <QString>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/color.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"

namespace objectmodels {

namespace {

// Builds textured triangle meshes from simple shapes and turns them into model files. A Sketch
// collects vertices and indices: boxes, prisms, turned profiles, flat polygons and ring grids all
// pass through Placed, which applies the current placement, and end in Triangle, which settles the
// winding. AddSketch copies the collected geometry into a mesh of a part, and WriteModel
// serialises the finished model and hands the bytes to the content writer. The tile argument of
// the shapes is the length in model units that one texture repeat covers.
Point3 Normalised(Point3 p) {
  p.Normalize();
  return p;
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// The signed area of an outline (positive counter-clockwise).
float SignedArea(const std::vector<Flat>& outline) {
  // Shoelace sum over the edges, the last one closing back to the first point. The unit square
  // (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; listed backwards it gives -1.
  float area = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const Flat& p = outline[i];
    const Flat& q = outline[(i + 1) % outline.size()];
    area += p.a * q.b - q.a * p.b;
  }
  return area * 0.5f;
}

// Ear clipping of a simple polygon given counter-clockwise; the triangles
// as index triples.
std::vector<int> Triangulate(const std::vector<Flat>& polygon) {
  // The square 0, 1, 2, 3 first clips corner 0 as {3, 0, 1}, and the remaining {1, 2, 3} becomes
  // the second triangle. Fewer than three points give an empty result.
  std::vector<int> result;
  std::vector<int> left(polygon.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
  // Twice the signed area of the triangle a, b, c: positive for a left turn at b, which in a
  // counter-clockwise polygon means a convex corner.
  auto cross = [&](int a, int b, int c) {
    return (polygon[b].a - polygon[a].a) * (polygon[c].b - polygon[a].b) -
           (polygon[b].b - polygon[a].b) * (polygon[c].a - polygon[a].a);
  };
  // Points on an edge count as inside, so a corner whose triangle merely touches another vertex is
  // not clipped in that pass.
  auto inside = [&](int p, int a, int b, int c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
  };
  int guard = 0;
  while (left.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (size_t i = 0; i < left.size(); ++i) {
      const int a = left[(i + left.size() - 1) % left.size()];
      const int b = left[i];
      const int c = left[(i + 1) % left.size()];
      // Reflex and straight corners cannot be ears; a straight one would only give a triangle
      // without area.
      if (cross(a, b, c) <= 1e-6f) continue;
      bool ear = true;
      for (int p : left) {
        if (p == a || p == b || p == c) continue;
        if (inside(p, a, b, c)) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      result.insert(result.end(), {a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A full pass without an ear would repeat unchanged for ever, so the loop stops and the
    // triangles found so far are returned.
    if (!clipped) break;
  }
  if (left.size() == 3) result.insert(result.end(), {left[0], left[1], left[2]});
  return result;
}

}  // namespace

// ---- Sketch.

Vertex Sketch::Placed(const Point3& p, const Point3& n, float u, float v) const {
  // The normal is brought back to unit length because a scaling placement would change it. It goes
  // through the same matrix as the point, so it stays perpendicular to the surface only for
  // placements that rotate, move or scale evenly.
  const Point3 at = TransformCoord(p, placement_);
  const Point3 normal = Normalised(TransformNormal(n, placement_));
  return {at.x, at.y, at.z, normal.x, normal.y, normal.z, u, v};
}

// Winds the triangle so that its face direction agrees with the sum of the three vertex normals;
// callers may therefore pass corners in either order as long as the normals are right. Each
// triangle stores its own three vertices, so neighbours can differ in normal and texture position.
void Sketch::Triangle(Vertex a, Vertex b, Vertex c) {
  const Point3 face = (PositionOf(b) - PositionOf(a)).Cross(PositionOf(c) - PositionOf(a));
  // Triangles that have collapsed are dropped here. Revolve and ClosedGrid rely on this where a
  // ring shrinks to a point and one half of each quad has two equal corners.
  if (face.Length() < 1e-7f) return;
  const Point3 wanted(a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz);
  if (face.Dot(wanted) < 0) std::swap(b, c);
  const uint32_t first = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), {a, b, c});
  indices_.insert(indices_.end(), {first, first + 1, first + 2});
}

// The four corners must follow each other round the outline, in either direction, since the quad
// is split along the diagonal from corner 0 to corner 2.
void Sketch::Quad(const Point3 p[4], const Point3& normal, const Flat uv[4]) {
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = Placed(p[i], normal, uv[i].a, uv[i].b);
  Triangle(v[0], v[1], v[2]);
  Triangle(v[0], v[2], v[3]);
}

// Low must be below high on each axis, because the outward normals are fixed by side. Texture
// positions come from the coordinates themselves, so boxes side by side continue one pattern: with
// tile 24, x from -30 to 30 gives u from -1.25 to 1.25.
void Sketch::Box(const Point3& low, const Point3& high, float tile) {
  const float s = 1.0f / tile;
  const Point3 l = low, h = high;
  // -x, +x
  for (int side = 0; side < 2; ++side) {
    const float x = side ? h.x : l.x;
    const Point3 p[4] = {{x, l.y, l.z}, {x, l.y, h.z}, {x, h.y, h.z}, {x, h.y, l.z}};
    const Flat uv[4] = {
        {l.z * s, l.y * s}, {h.z * s, l.y * s}, {h.z * s, h.y * s}, {l.z * s, h.y * s}};
    Quad(p, Point3(side ? 1.0f : -1.0f, 0, 0), uv);
  }
  for (int side = 0; side < 2; ++side) {
    const float y = side ? h.y : l.y;
    const Point3 p[4] = {{l.x, y, l.z}, {h.x, y, l.z}, {h.x, y, h.z}, {l.x, y, h.z}};
    const Flat uv[4] = {
        {l.x * s, l.z * s}, {h.x * s, l.z * s}, {h.x * s, h.z * s}, {l.x * s, h.z * s}};
    Quad(p, Point3(0, side ? 1.0f : -1.0f, 0), uv);
  }
  for (int side = 0; side < 2; ++side) {
    const float z = side ? h.z : l.z;
    const Point3 p[4] = {{l.x, l.y, z}, {h.x, l.y, z}, {h.x, h.y, z}, {l.x, h.y, z}};
    const Flat uv[4] = {
        {l.x * s, l.y * s}, {h.x * s, l.y * s}, {h.x * s, h.y * s}, {l.x * s, h.y * s}};
    Quad(p, Point3(0, 0, side ? 1.0f : -1.0f), uv);
  }
}

void Sketch::PrismZ(const std::vector<Flat>& outlineIn, float z0, float z1, float tile, bool caps) {
  if (outlineIn.size() < 3) return;
  std::vector<Flat> outline = outlineIn;
  // The wall normals below point outward only for a counter-clockwise outline, and Triangulate
  // needs that order too.
  if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
  const float s = 1.0f / tile;
  float run = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const Flat& a = outline[i];
    const Flat& b = outline[(i + 1) % outline.size()];
    const float length = std::hypot(b.a - a.a, b.b - a.b);
    // A repeated point makes an edge without length, which would divide by zero in the normal.
    if (length < 1e-6f) continue;
    // Outward for a counter-clockwise outline.
    const Point3 normal((b.b - a.b) / length, -(b.a - a.a) / length, 0);
    // The distance walked round the outline gives u, so the texture runs on from wall to wall
    // without stretching; z gives v.
    const Vertex a0 = Placed({a.a, a.b, z0}, normal, run * s, z0 * s);
    const Vertex b0 = Placed({b.a, b.b, z0}, normal, (run + length) * s, z0 * s);
    const Vertex b1 = Placed({b.a, b.b, z1}, normal, (run + length) * s, z1 * s);
    const Vertex a1 = Placed({a.a, a.b, z1}, normal, run * s, z1 * s);
    Triangle(a0, b0, b1);
    Triangle(a0, b1, a1);
    run += length;
  }
  if (!caps) return;
  const std::vector<int> triangles = Triangulate(outline);
  for (int end = 0; end < 2; ++end) {
    const float z = end ? z1 : z0;
    // The cap at the larger z faces +z and the other faces -z, so z0 and z1 may come in either
    // order.
    const Point3 normal(0, 0, (z1 > z0) == (end == 1) ? 1.0f : -1.0f);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      Vertex v[3];
      for (int k = 0; k < 3; ++k) {
        const Flat& p = outline[static_cast<size_t>(triangles[t + k])];
        v[k] = Placed({p.a, p.b, z}, normal, p.a * s, p.b * s);
      }
      Triangle(v[0], v[1], v[2]);
    }
  }
}

// Turns a (radius, height) profile about the y axis. To face outward the profile runs out along
// the bottom, up the side and in along the top: a segment from {radius, y} to {0, y} has dr < 0
// and dy = 0, so its normal points straight up.
void Sketch::Revolve(const std::vector<Flat>& profile, int sides, float tile, bool smoothProfile,
                     bool faceted) {
  if (profile.size() < 2 || sides < 3) return;
  const float s = 1.0f / tile;
  // The profile normal of each segment in the (radius, height) plane,
  // pointing away from the axis side for a profile running upwards.
  std::vector<Flat> segmentNormal;
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const float dr = profile[i + 1].a - profile[i].a;
    const float dy = profile[i + 1].b - profile[i].b;
    // The lower limit keeps a repeated profile point from dividing by zero.
    const float length = std::max(std::hypot(dr, dy), 1e-6f);
    segmentNormal.push_back({dy / length, -dr / length});
  }
  // Gives the normal of point i as seen from one of its two segments. With smoothing it is the
  // average of both segments, so the shading runs across the joint; the first and last points have
  // one segment only and keep its normal.
  auto pointNormal = [&](size_t i, size_t segment) -> Flat {
    if (!smoothProfile) return segmentNormal[segment];
    Flat n = segmentNormal[segment];
    if (i > 0 && i < profile.size() - 1) {
      // Point i ends segment i - 1 and starts segment i, so the neighbour is whichever of the two
      // was not asked for.
      const Flat& other = segmentNormal[segment == i ? i - 1 : i];
      n = {n.a + other.a, n.b + other.b};
      const float length = std::max(std::hypot(n.a, n.b), 1e-6f);
      n = {n.a / length, n.b / length};
    }
    return n;
  };
  float along = 0;
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const Flat& p = profile[i];
    const Flat& q = profile[i + 1];
    const float length = std::hypot(q.a - p.a, q.b - p.b);
    const Flat np = pointNormal(i, i), nq = pointNormal(i + 1, i);
    for (int k = 0; k < sides; ++k) {
      const double t0 = 2 * M_PI * k / sides, t1 = 2 * M_PI * (k + 1) / sides;
      auto at = [](const Flat& f, double t) {
        return Point3(static_cast<float>(f.a * std::cos(t)), f.b,
                      static_cast<float>(-f.a * std::sin(t)));
      };
      auto normal = [](const Flat& n, double t) {
        return Point3(static_cast<float>(n.a * std::cos(t)), n.b,
                      static_cast<float>(-n.a * std::sin(t)));
      };
      // A full turn counts as 36 units of texture whatever the radius, so tile 12 gives three
      // repeats round and tile 24 gives one and a half.
      const float u0 = static_cast<float>(k) / sides * 36.0f * s;
      const float u1 = static_cast<float>(k + 1) / sides * 36.0f * s;
      // A faceted side takes the normal of its middle.
      const double tm = (t0 + t1) / 2;
      const Vertex a = Placed(at(p, t0), normal(np, faceted ? tm : t0), u0, along * s);
      const Vertex b = Placed(at(p, t1), normal(np, faceted ? tm : t1), u1, along * s);
      const Vertex c = Placed(at(q, t1), normal(nq, faceted ? tm : t1), u1, (along + length) * s);
      const Vertex d = Placed(at(q, t0), normal(nq, faceted ? tm : t0), u0, (along + length) * s);
      Triangle(a, b, c);
      Triangle(a, c, d);
    }
    along += length;
  }
}

// Fills a flat outline given in either direction; the normal passed in, not the point order,
// decides which side is the front.
void Sketch::Polygon(const std::vector<Point3>& points, const Point3& normalIn, float tile) {
  if (points.size() < 3) return;
  const Point3 normal = Normalised(normalIn);
  // Work in the plane of the two axes the normal leans on least.
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  std::vector<Flat> flat;
  // Dropping the axis the normal leans on most keeps the flattened outline from collapsing to a
  // line. A floor with normal (0, 1, 0) is worked out in x and z.
  for (const Point3& p : points) {
    if (ay >= ax && ay >= az)
      flat.push_back({p.x, p.z});
    else if (ax >= az)
      flat.push_back({p.z, p.y});
    else
      flat.push_back({p.x, p.y});
  }
  std::vector<size_t> order(points.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Both lists are reversed together, so that order[index] still leads from a flattened point back
  // to its place in the caller's list.
  if (SignedArea(flat) < 0) {
    std::reverse(flat.begin(), flat.end());
    std::reverse(order.begin(), order.end());
  }
  const float s = 1.0f / tile;
  const std::vector<int> triangles = Triangulate(flat);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    Vertex v[3];
    for (int k = 0; k < 3; ++k) {
      const size_t index = static_cast<size_t>(triangles[t + k]);
      v[k] = Placed(points[order[index]], normal, flat[index].a * s, flat[index].b * s);
    }
    Triangle(v[0], v[1], v[2]);
  }
}

// Each row is a ring whose last point joins its first, so the first point must not be repeated at
// the end, and all rows need as many points as the first.
void Sketch::ClosedGrid(const std::vector<std::vector<Point3>>& rows, float tile) {
  if (rows.size() < 2) return;
  const size_t columns = rows.front().size();
  const float s = 1.0f / tile;
  // Smooth normals: the faces' normals summed into their corners.
  std::vector<std::vector<Point3>> normals(rows.size(), std::vector<Point3>(columns));
  auto corner = [&](size_t r, size_t c) { return rows[r][c % columns]; };
  // Outward: away from the middle of all the points (the grids drawn here
  // are round solids).
  Point3 middle(0, 0, 0);
  float count = 0;
  for (const auto& row : rows)
    for (const Point3& p : row) {
      middle = middle + p;
      count += 1;
    }
  middle = middle * (1.0f / count);
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    for (size_t c = 0; c < columns; ++c) {
      const Point3 a = corner(r, c), b = corner(r, c + 1), d = corner(r + 1, c);
      const Point3 e = corner(r + 1, c + 1);
      Point3 n = (b - a).Cross(e - a);
      // Where the lower row is a single point, a and b coincide and the first cross product
      // vanishes; the other half of the quad then supplies the normal.
      if (n.Length() < 1e-7f) n = (e - a).Cross(d - a);
      const Point3 centre = (a + b + d + e) * 0.25f;
      if (n.Dot(centre - middle) < 0) n = n * -1.0f;
      const size_t at[4][2] = {{r, c}, {r, c + 1}, {r + 1, c}, {r + 1, c + 1}};
      // The cross products are added without normalising, so larger faces weigh more in the
      // smoothed normal.
      for (const auto& [rr, cc] : at) normals[rr][cc % columns] = normals[rr][cc % columns] + n;
    }
  }
  // A row of one repeated point shares one normal.
  for (size_t r : {size_t{0}, rows.size() - 1}) {
    bool single = true;
    for (const Point3& p : rows[r]) single = single && (p - rows[r][0]).Length() < 1e-5f;
    if (!single) continue;
    Point3 sum(0, 0, 0);
    for (const Point3& n : normals[r]) sum = sum + n;
    for (Point3& n : normals[r]) n = sum;
  }
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    for (size_t c = 0; c < columns; ++c) {
      const size_t c1 = (c + 1) % columns;
      const float u0 = static_cast<float>(c) / columns * 48.0f * s;
      // The column number is left unwrapped here, unlike c1, so the last quad ends at the full 48
      // units instead of running the texture backwards to 0.
      const float u1 = static_cast<float>(c + 1) / columns * 48.0f * s;
      const float v0 = rows[r][c].y * s, v1 = rows[r + 1][c].y * s;
      const Vertex a = Placed(rows[r][c], Normalised(normals[r][c]), u0, v0);
      const Vertex b = Placed(rows[r][c1], Normalised(normals[r][c1]), u1, v0);
      const Vertex e = Placed(rows[r + 1][c1], Normalised(normals[r + 1][c1]), u1, v1);
      const Vertex d = Placed(rows[r + 1][c], Normalised(normals[r + 1][c]), u0, v1);
      Triangle(a, b, e);
      Triangle(a, e, d);
    }
  }
}

// ---- Materials, parts and files.

RenderMaterial TextureMaterial(const QString& name, const QString& texture) {
  RenderMaterial material(Color4(1, 1, 1, 1), texture, 0, 0, true);
  material.SetName(name);
  return material;
}

// Unpacks the bytes from the top as alpha, red, green, blue: 0x5A9FB8C8 has alpha 90 / 255, about
// 0.35, and red 159 / 255, about 0.62. The same colour also supplies the texture key.
RenderMaterial ColourMaterial(const QString& name, uint32_t argb) {
  const Color4 colour(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                      (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
  RenderMaterial material(colour, FormatColorTextureKey(argb), 0, 0, true);
  material.SetName(name);
  return material;
}

RenderMaterial TrimMaterial() { return ColourMaterial(QStringLiteral("trim"), 0xFFFFFFFF); }

RenderMaterial GlassMaterial() {
  // Alpha below 1 makes the material see-through; the name picks the glass
  // shader.
  return ColourMaterial(QStringLiteral("glass shader_glass"), 0x5A9FB8C8);
}

// Gives a placement that puts the local origin at p0 and the local y axis along the line to p1.
// Nothing is scaled, so a shape must be drawn in its real length. The points must differ, as their
// difference gives the direction.
Matrix4 AlongSegment(const Point3& p0, const Point3& p1) {
  Point3 y = p1 - p0;
  y.Normalize();
  // The helper must not be parallel to y, or the cross product would vanish; steep segments
  // therefore use the x axis.
  Point3 helper = std::fabs(y.y) < 0.9f ? Point3(0, 1, 0) : Point3(1, 0, 0);
  Point3 x = helper.Cross(y);
  x.Normalize();
  Point3 z = x.Cross(y);
  z.Normalize();
  Matrix4 m;
  // The axes fill the rows and the origin goes into elements 12 to 14.
  m.m[0] = x.x, m.m[1] = x.y, m.m[2] = x.z;
  m.m[4] = y.x, m.m[5] = y.y, m.m[6] = y.z;
  m.m[8] = z.x, m.m[9] = z.y, m.m[10] = z.z;
  m.m[12] = p0.x, m.m[13] = p0.y, m.m[14] = p0.z;
  return m;
}

// Draws four bars round the opening, outside it: an opening from 0 to 30 with width 2 reaches from
// -2 to 32. The side bars take the corners and the other two fit between them, so no bars overlap.
void SketchFrame(Sketch& sketch, float x0, float y0, float x1, float y1, float width, float z0,
                 float z1) {
  sketch.Box({x0 - width, y0 - width, z0}, {x0, y1 + width, z1}, 24);
  sketch.Box({x1, y0 - width, z0}, {x1 + width, y1 + width, z1}, 24);
  sketch.Box({x0, y1, z0}, {x1, y1 + width, z1}, 24);
  sketch.Box({x0, y0 - width, z0}, {x1, y0, z1}, 24);
}

Part* AddPart(Part* parent, const QString& name) {
  Part* part = new Part(name, parent->GetModel());
  parent->AddChild(part);
  return part;
}

void AddSketch(Part* part, const Sketch& sketch, const RenderMaterial& material) {
  // An empty sketch adds no mesh but leaves the part in place. A caller can thus create a named
  // part first and add several meshes to it, as the bird bath does for its perches.
  if (sketch.Empty()) return;
  const std::vector<Vertex>& vertices = sketch.Vertices();
  std::vector<uint16_t> indices;
  indices.reserve(sketch.Indices().size());
  for (uint32_t index : sketch.Indices()) indices.push_back(static_cast<uint16_t>(index));
  part->AddMesh(new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                         static_cast<int>(indices.size()), material, nullptr));
}

// Row 0 is the bottom pole and row `rows` the top one; columns go once round. With 8 rows, row 4
// and column 0 give (1, 0, 0).
Point3 SphereDirection(int row, int column, int rows, int columns) {
  const double lat = -M_PI / 2 + M_PI * row / rows;
  const double lon = 2 * M_PI * column / columns;
  return Point3(static_cast<float>(std::cos(lat) * std::cos(lon)),
                static_cast<float>(std::sin(lat)),
                static_cast<float>(-std::cos(lat) * std::sin(lon)));
}

std::vector<std::vector<Point3>> SphereRockGrid(
    int rows, int columns, const Point3& radii, const std::vector<RockCut>& cuts,
    float baseShare, const std::function<float(const Point3& direction)>& scaleOf) {
  std::vector<std::vector<Point3>> grid;
  for (int r = 0; r <= rows; ++r) {
    std::vector<Point3> row;
    for (int c = 0; c < columns; ++c) {
      Point3 dir = SphereDirection(r, c, rows, columns);
      // The cosine at the poles is not exactly zero, so the direction is set outright. The whole
      // row then shares one point, and ClosedGrid can recognise it as a pole.
      if (r == 0 || r == rows) dir = Point3(0, r == 0 ? -1.0f : 1.0f, 0);
      float scale = scaleOf(dir);
      // A split face holds the point on its plane (before the radii
      // stretch it).
      for (const RockCut& cut : cuts) {
        // Cuts expect a unit normal and a positive distance. With a distance of 0.8, a point
        // reaching 1.1 along the normal is scaled by 0.8 / 1.1 and lands on the plane. A cut only
        // ever shrinks the point, so later cuts do not undo earlier ones.
        const float along = dir.Dot(cut.normal) * scale;
        if (along > cut.distance) scale *= cut.distance / along;
      }
      row.push_back(Point3(dir.x * radii.x * scale, dir.y * radii.y * scale,
                           dir.z * radii.z * scale));
    }
    grid.push_back(row);
  }
  float lowest = 0, highest = 0;
  for (const auto& row : grid) {
    for (const Point3& p : row) {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
  }
  // Everything below the floor is flattened onto it, then the rock is moved so that its base lies
  // a tenth of the remaining height below y = 0. For heights from -10 to 10 and a base share of
  // 0.25 the floor is -5 and the sink 1.5: the base ends at -1.5 and the top at 13.5.
  const float floor = lowest + (highest - lowest) * baseShare;
  const float sink = (highest - floor) * 0.1f;
  for (auto& row : grid)
    for (Point3& p : row) p.y = std::max(p.y, floor) - floor - sink;
  return grid;
}

NewModel::NewModel(const QString& name) : model(name) {
  model.MakeEmpty();
  model.RootPart()->SetName(name);
}

// Each call makes a new part under the root, even when the name is already in use.
void NewModel::Add(const char* name, const Sketch& sketch, const RenderMaterial& material) {
  AddSketch(AddPart(Root(), QString::fromLatin1(name)), sketch, material);
}

QByteArray ModelFileBytes(Model& model) {
  DynMemStream memory;
  // An empty array stands for failure, which WriteModel reports for the file instead of writing
  // it.
  if (!model.WriteTo(memory, nullptr, Model::kFileKeepParts)) return {};
  const std::vector<uint8_t>& bytes = memory.Content();
  // The bytes are copied, so the result outlives the memory stream.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

void WriteModel(ContentWriter& out, const QString& relative, Model& model) {
  const QByteArray bytes = ModelFileBytes(model);
  if (bytes.isEmpty()) {
    out.Fail(relative);
    return;
  }
  out.WriteFile(relative, bytes);
}

}  // namespace objectmodels

// The services object is not mentioned again but has to stay alive while the generators build
// their materials, so it is declared before the first call and in the same scope as all of them.
void GenerateObjectModels(ContentWriter& out) {
  // Materials name their textures only: nothing is loaded while building.
  NameOnlyRenderServices services;
  objectmodels::GenerateDeckFenceModels(out);
  objectmodels::GenerateBuildingModels(out);
  objectmodels::GenerateWindowModels(out);
  objectmodels::GenerateGarageDoorModels(out);
  objectmodels::GenerateSiteModels(out);
  objectmodels::GenerateAccessoryModels(out);
  objectmodels::GenerateRoadAccessoryModels(out);
  objectmodels::GenerateLightModels(out);
  objectmodels::GenerateGardenLightModels(out);
  objectmodels::GeneratePanelFenceModels(out);
  objectmodels::GeneratePanelGateModels(out);
  objectmodels::GenerateFenceGateModels(out);
  objectmodels::GenerateStyleFiles(out);
  objectmodels::GeneratePoolAccessoryModels(out);
  objectmodels::GeneratePoolLightModels(out);
  objectmodels::GenerateRockColumnPartModels(out);
  objectmodels::GenerateRockStripModels(out);
  objectmodels::GenerateFountainModels(out);
  objectmodels::GenerateWaterfallModels(out);
}
