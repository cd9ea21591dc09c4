/*
 * Generates a building's walls, corner trims, floor and roof from its outline.
 * PrepareBuildingFootprint cleans the outline and gives one slope per edge; the walls, trims,
 * floor and roof builders then work from that facing-up loop. For a pitched roof, SolveRoofFaces
 * makes one face per edge from a straight skeleton, ApplyRoofOverhang moves the face corners, and
 * only then do AddRoofFaces and BuildRoofTrim turn them into triangles. BuildBuildingModel runs
 * these steps in order and gathers the results in a Walls and a Roof part.
 */
#include "render/buildingmodel.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "geometry/clipflags.h"
#include "geometry/curve.h"
#include "geometry/meshstorage.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "geometry/straightskeleton.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

namespace {

// Lengths and dot products at or below this count as zero.
constexpr float kTiny = 0.00001f;
constexpr float kDegreesToRadians = 0.017453292f;
// Corners closer than this to the line through their neighbours are
// dropped from the footprint.
constexpr float kCleanTolerance = 2.0f;
// One texture repeat per 36 inches.
constexpr float kTextureScale = 1.0f / 36.0f;
// The corner turns (degrees) that get a corner trim.
constexpr float kTrimMinTurn = 20.0f;
constexpr float kTrimMaxTurn = 150.0f;
// How far a trim stands off its walls.
constexpr float kTrimThickness = 0.5f;
// The smallest usable cosine between a mitre and the next wall's normal.
constexpr float kMinMitreCosine = 0.1f;
// The lowest walls under a flat roof.
constexpr float kMinFlatRoofWall = 1.0f;
// Roof faces share an edge when both ends agree within this.
constexpr float kSharedEdgeTolerance = 0.5f;
// Sliding an overhang along a neighbouring edge needs at least this much
// of that edge across the extended one.
constexpr float kMinSlide = 0.01f;

const Point3 kUp(0.0f, 1.0f, 0.0f);

// The alpha is the top byte: 0xFF8000FF gives alpha 1, red 0.502, green 0 and blue 1.
Color4 ColourOfArgb(uint32_t argb) {
  return Color4(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

// Half away from zero, then towards zero: whole inches.
float RoundToInch(float value) { return std::trunc(value > 0.0f ? value + 0.5f : value - 0.5f); }

// The unit vector, or the vector as it is when not longer than kTiny.
Point3 Unit(Point3 v) {
  v.Normalize();
  return v;
}

// The outward normal of a horizontal direction on a facing-up footprint.
Point3 OutwardOf(const Point3& from, const Point3& to) {
  // With the loop facing up, direction (1,0,0) crossed with up gives (0,0,1): an edge running
  // towards +x has its outside at +z. The height is dropped first so that a sloping roof edge also
  // gets a horizontal normal.
  Point3 d = to - from;
  d.y = 0.0f;
  d.Normalize();
  return Unit(d.Cross(kUp));
}

Point3 Raised(const Point3& p, float dy) { return {p.x, p.y + dy, p.z}; }

std::vector<Point3> RaisedAll(const std::vector<Point3>& points, float dy) {
  std::vector<Point3> out;
  out.reserve(points.size());
  for (const Point3& p : points) out.push_back(Raised(p, dy));
  return out;
}

// The floor's and the flat roof's mapping: one repeat per 36 inches in x
// and z from the middle of the points' plan box.
Matrix4 CentredPlanMapping(const std::vector<Point3>& points) {
  // The points must not be empty, as the box starts from the first one.
  float minX = points.front().x, maxX = minX, minZ = points.front().z, maxZ = minZ;
  for (const Point3& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const float cx = (minX + maxX) * 0.5f;
  const float cz = (minZ + maxZ) * 0.5f;
  Matrix4 m;
  // u from x, v from z, the height into the unused third coordinate.
  m(0, 0) = kTextureScale;
  m(1, 1) = 0.0f;
  m(1, 2) = 1.0f;
  m(2, 1) = kTextureScale;
  m(2, 2) = 0.0f;
  // The middle of the box gets texture coordinate 0: with x from 0 to 72 the centre is 36, so x =
  // 72 gives u = (72 - 36) / 36 = 1.
  m(3, 0) = -cx * kTextureScale;
  m(3, 1) = -cz * kTextureScale;
  return m;
}

// The texture coordinates are left at zero because the projection in AddMappedQuad supplies them.
Vertex BuildingMakeVertex(const Point3& p, const Point3& n) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, 0.0f, 0.0f};
}

// A quad of one normal with a directional mapping along its first edge.
void AddMappedQuad(MeshBuilder& builder, const Point3& a, const Point3& b, const Point3& c,
                   const Point3& d, const Point3& normal, const Point3& origin,
                   const Point3& uPoint) {
  Matrix4 mapping;
  MakeDirectionalTextureMatrix(mapping, origin, uPoint, normal, kTextureScale);
  const Vertex quad[4] = {BuildingMakeVertex(a, normal), BuildingMakeVertex(b, normal), BuildingMakeVertex(c, normal),
                          BuildingMakeVertex(d, normal)};
  builder.AddQuadProjected(quad, mapping);
}

// kGableSlope is a marker in the slope list that says the edge carries an upright gable instead of
// a sloped face.
bool IsGableSlope(float slope) { return std::fabs(slope - kGableSlope) < kTiny; }

void LogRoofFailure() { AppLog("Invalid shape -- cannot build roof"); }

}  // namespace

// Keeps slopes[i] tied to the edge from corner i to corner i + 1 through every step: rounding,
// dropping corners and reversing. On false the two lists may hold partial results and must not be
// used.
bool PrepareBuildingFootprint(const Shape& outline, float roofPitch, std::vector<Point3>& footprint,
                              std::vector<float>& slopes) {
  footprint.clear();
  slopes.clear();
  outline.GetFirstCurvePoints(footprint);
  const Curve* curve = outline.curves.empty() ? nullptr : outline.curves.front().get();
  // The footprint is laid flat and snapped to whole inches: 10.4 becomes 10, 10.5 becomes 11 and
  // -10.5 becomes -11.
  for (Point3& p : footprint) {
    p.y = 0.0f;
    p.x = RoundToInch(p.x);
    p.z = RoundToInch(p.z);
  }
  const float pitch = roofPitch * kDegreesToRadians;
  bool allGables = !footprint.empty();
  for (size_t i = 0; i < footprint.size(); ++i) {
    // The first parameter of the curve point with the same index marks a gable; corners beyond the
    // curve's own points count as sloped.
    const bool gable = curve && i < curve->points.size() && curve->points[i].params[0] > 0.0f;
    slopes.push_back(gable ? kGableSlope : pitch);
    allGables = allGables && gable;
  }
  // With gables on every edge there would be no sloped face at all, so the first edge gets the
  // pitch. An empty footprint does not reach this, because allGables starts false for it.
  if (allGables) slopes.front() = pitch;

  std::vector<int32_t> removed;
  SimplifyPolyline(footprint, true, &removed, kCleanTolerance, kFarValue, nullptr);
  // The slopes are erased one after another, so each index has to fit the list as already
  // shortened by the ones before it.
  for (int32_t index : removed) {
    if (index >= 0 && static_cast<size_t>(index) < slopes.size())
      slopes.erase(slopes.begin() + index);
  }
  if (footprint.size() < 3 || slopes.size() != footprint.size()) return false;

  Plane plane;
  PolygonPlane(plane, footprint.data(), static_cast<int>(footprint.size()));
  // Reversing the corners A B C D gives the edges DC, CB, BA, AD. The reversed slopes come as DA,
  // CD, BC, AB, one place off, and turning them left by one puts them back in step.
  if (plane.b < 0.0f) {
    std::reverse(footprint.begin(), footprint.end());
    std::reverse(slopes.begin(), slopes.end());
    std::rotate(slopes.begin(), slopes.begin() + 1, slopes.end());
  }
  return true;
}

// The modulo closes the loop with a wall from the last corner to the first. With base 12 and
// height 96 the walls run from 12 to 108.
void BuildBuildingWalls(MeshBuilder& builder, float base, float height,
                        const std::vector<Point3>& footprint) {
  const size_t n = footprint.size();
  for (size_t i = 0; i < n; ++i) {
    const Point3& a = footprint[i];
    const Point3& b = footprint[(i + 1) % n];
    const std::vector<Point3> bottom = {Raised(a, base), Raised(b, base)};
    const std::vector<Point3> top = {Raised(a, base + height), Raised(b, base + height)};
    BuildBandBetweenPolylines(builder, bottom, top, kTextureScale, false, true, nullptr, false,
                              base, false);
  }
}

void BuildCornerTrims(MeshBuilder& builder, float base, float width, float height,
                      const std::vector<Point3>& footprint) {
  const size_t n = footprint.size();
  if (n < 3) return;
  std::vector<Point3> normals(n);
  // normals[i] belongs to the wall from corner i to the next, so corner k lies between normals k -
  // 1 and k.
  for (size_t i = 0; i < n; ++i) normals[i] = OutwardOf(footprint[i], footprint[(i + 1) % n]);

  // The cosine falls as the angle grows, so the largest turn gives the lower limit: about -0.866
  // for 150 degrees and 0.940 for 20. A square corner has 0 and gets a trim.
  const float cosMin = std::cos(kTrimMaxTurn * kDegreesToRadians);
  const float cosMax = std::cos(kTrimMinTurn * kDegreesToRadians);
  for (size_t k = 0; k < n; ++k) {
    const Point3& corner = footprint[k];
    const Point3& prev = footprint[(k + n - 1) % n];
    const Point3& next = footprint[(k + 1) % n];
    Point3 turnNormal;
    TriangleNormal(turnNormal, corner, next, prev);
    if (turnNormal.y < 0.0f) continue;  // an inner corner
    const Point3& nPrev = normals[(k + n - 1) % n];
    const Point3& nNext = normals[k];
    const float cosTurn = std::clamp(nPrev.Dot(nNext), -1.0f, 1.0f);
    // Turns from 20 to 150 degrees, both included.
    if (cosTurn > cosMax || cosTurn < cosMin) continue;

    const Point3 a = Unit(next - corner) * width;
    const Point3 b = Unit(prev - corner) * width;
    // The mitre is lengthened until it stands kTrimThickness off both walls. At a square corner
    // with normals (0,0,1) and (1,0,0), across is 0.707, the length 0.5 / 0.707 and the offset
    // (0.5, 0, 0.5). A value of across near zero would make the length explode.
    Point3 mitre = Unit(nPrev + nNext);
    const float across = mitre.Dot(nNext);
    if (std::fabs(across) < kMinMitreCosine) continue;
    mitre = mitre * (kTrimThickness / across);

    // The section runs from the end on the next wall through the corner to the end on the previous
    // wall, then back along the outside. No quads are made for the two sides lying against the
    // walls, nor for the top and bottom.
    const Point3 low[6] = {corner + a,     corner,
                           corner + b,     corner + b + nPrev * kTrimThickness,
                           corner + mitre, corner + a + nNext * kTrimThickness};
    Point3 lower[6], upper[6];
    for (int i = 0; i < 6; ++i) {
      lower[i] = Raised(low[i], base);
      upper[i] = Raised(low[i], base + height);
    }
    // The faces on the next wall and on the previous wall, then the two
    // ends standing on the walls.
    AddMappedQuad(builder, lower[5], upper[5], upper[4], lower[4], nNext, lower[5], lower[4]);
    AddMappedQuad(builder, lower[4], upper[4], upper[3], lower[3], nPrev, lower[4], lower[3]);
    // A wall's normal crossed with up points back against the wall's direction. It is negated here
    // so that this end faces away from the corner along the next wall; the end on the previous
    // wall needs no negating.
    AddMappedQuad(builder, lower[0], upper[0], upper[5], lower[5], nNext.Cross(kUp).Negate(),
                  lower[0], lower[5]);
    AddMappedQuad(builder, lower[3], upper[3], upper[2], lower[2], nPrev.Cross(kUp), lower[3],
                  lower[2]);
  }
}

void BuildBuildingFloor(MeshBuilder& builder, float base, const std::vector<Point3>& footprint) {
  if (footprint.size() < 3) return;
  // The order is reversed so that the polygon faces down, matching the normal given to AddPolygon.
  std::vector<Point3> points(footprint.rbegin(), footprint.rend());
  for (Point3& p : points) p.y += base;
  builder.AddPolygon(&points, 1, Point3(0.0f, -1.0f, 0.0f), CentredPlanMapping(points));
}

void BuildFlatRoof(MeshBuilder& builder, float wallTop, const std::vector<Point3>& footprint) {
  if (footprint.size() < 3) return;
  const std::vector<Point3> points = RaisedAll(footprint, wallTop);
  builder.AddPolygon(&points, 1, kUp, CentredPlanMapping(points));
}

// Fills one face per footprint edge, so that faces[i] belongs to slopes[i]. It is all or nothing:
// on failure the list is left empty. Heights are measured from the eave line at 0, and the callers
// add the wall top or roof top.
bool SolveRoofFaces(const std::vector<Point3>& footprint, const std::vector<float>& slopes,
                    std::vector<RoofFace>& faces) {
  faces.clear();
  const size_t n = footprint.size();
  if (n < 3 || slopes.size() != n) {
    LogRoofFailure();
    return false;
  }
  std::vector<SkeletonPoint> contour;
  contour.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    contour.push_back({footprint[i].x, 0.0, footprint[i].z, static_cast<double>(slopes[i])});
  }
  CStraightSkeleton skeleton;
  skeleton.Compute(contour);
  const std::vector<SkeletonArc> arcs = skeleton.BuildFaces(contour);
  if (arcs.empty()) {
    LogRoofFailure();
    return false;
  }

  int gables = 0;
  std::vector<Point3d> corners;
  faces.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // The face comes back ending with the edge's start: turn it to start
    // with the edge.
    if (!skeleton.ReadFace(arcs, contour, static_cast<int>(i), corners) || corners.size() < 3) {
      faces.clear();
      LogRoofFailure();
      return false;
    }
    // Turns B C D A into A B C D, so that points 0 and 1 are the eave. The overhang and trim code
    // depends on this.
    std::rotate(corners.begin(), corners.end() - 1, corners.end());
    RoofFace& face = faces[i];
    face.points.reserve(corners.size());
    for (const Point3d& c : corners) {
      face.points.emplace_back(static_cast<float>(c.x), static_cast<float>(c.y),
                               static_cast<float>(c.z));
    }
    PolygonNormalOf(face.normal, face.points);
    face.overhangOffset.assign(face.points.size(), Point3());
    if (IsGableSlope(slopes[i])) {
      // Gable numbers start at 1 because 0 stands for a sloped face, and in rakeGable for an edge
      // without a gable.
      face.gableId = ++gables;
      face.rakeGable.assign(face.points.size(), face.gableId);
      MakeDirectionalTextureMatrix(face.textureMatrix, face.points[0], face.points[1],
                                   face.normal.Negate(), kTextureScale);
    } else {
      face.gableId = 0;
      face.rakeGable.assign(face.points.size(), 0);
      MakeDirectionalTextureMatrix(face.textureMatrix, face.points[1], face.points[0], face.normal,
                                   kTextureScale);
    }
  }

  // Rakes: the edges of sloped faces that a gable face borders from outside.
  for (size_t f = 0; f < n && gables > 0; ++f) {
    RoofFace& face = faces[f];
    if (face.gableId != 0) continue;
    const size_t count = face.points.size();
    for (size_t k = 0; k < count; ++k) {
      const Point3& from = face.points[k];
      const Point3& to = face.points[(k + 1) % count];
      const Point3 outward = OutwardOf(from, to);
      for (size_t g = 0; g < n; ++g) {
        if (g == f) continue;
        const RoofFace& other = faces[g];
        const size_t m = other.points.size();
        bool shared = false;
        for (size_t j = 0; j < m && !shared; ++j) {
          // Neighbouring faces run along their common edge in opposite directions, so this face's
          // start is compared with the other's end and the other way round.
          shared = other.points[(j + 1) % m].IsNear(from, kSharedEdgeTolerance) &&
                   other.points[j].IsNear(to, kSharedEdgeTolerance);
        }
        if (!shared) continue;
        // The gable has to face the same way as the edge's outside. The first face found to share
        // the edge settles the question, gable or not.
        if (other.gableId != 0 && other.normal.Dot(outward) > kTiny)
          face.rakeGable[k] = other.gableId;
        break;
      }
    }
  }

  // Overhang offsets: the eave and the rakes move outward, their ends
  // sliding along the neighbouring edges so that they stay in the plane.
  for (RoofFace& face : faces) {
    if (face.gableId != 0) continue;
    const size_t count = face.points.size();
    for (size_t k = 0; k < count; ++k) {
      // Edge 0 is the eave and is always moved; of the others only the rakes are.
      if (k != 0 && face.rakeGable[k] == 0) continue;
      const size_t next = (k + 1) % count;
      const Point3& start = face.points[k];
      const Point3& end = face.points[next];
      const Point3 outward = OutwardOf(start, end);
      // d runs along the previous edge towards the start, and f is how far one unit of d gets
      // outward, so d / f moves the edge out by exactly 1. With outward (0,0,1) and d = (1,-1,1) /
      // 1.732, f is 0.577 and the offset (1,-1,1): one out, one sideways, one down.
      const Point3 d = Unit(start - face.points[(k + count - 1) % count]);
      const float f = outward.x * d.x + outward.z * d.z;
      // A neighbour almost parallel to the edge is left out, since 1 / f would reach 100 and throw
      // the corner far away.
      if (std::fabs(f) > kMinSlide)
        face.overhangOffset[k] = face.overhangOffset[k] + d * (1.0f / f);
      const Point3 e = Unit(end - face.points[(k + 2) % count]);
      const float g = outward.x * e.x + outward.z * e.z;
      if (std::fabs(g) > kMinSlide) {
        // Offsets are added up because a corner can end both an eave and a rake and must follow
        // both.
        face.overhangOffset[next] = face.overhangOffset[next] + e * (1.0f / g);
      }
    }
  }
  return true;
}

// The offsets are made for an overhang of 1 and are scaled here: 12 turns (1,-1,1) into
// (12,-12,12). Gable faces have zero offsets and stay above their walls. Each call moves the
// points from where they are, so it should run once per solve.
void ApplyRoofOverhang(std::vector<RoofFace>& faces, float overhang) {
  for (RoofFace& face : faces) {
    for (size_t i = 0; i < face.points.size() && i < face.overhangOffset.size(); ++i) {
      face.points[i] = face.points[i] + face.overhangOffset[i] * overhang;
    }
  }
}

// Sloped faces keep their own heights because the Roof part's matrix lifts them, while gables join
// the wall mesh and are raised to the wall top here. Without a wall builder the gables are left
// out.
void AddRoofFaces(const std::vector<RoofFace>& faces, float wallTop, MeshBuilder& roofBuilder,
                  MeshBuilder* wallBuilder) {
  for (const RoofFace& face : faces) {
    if (face.gableId == 0) {
      roofBuilder.AddPolygon(&face.points, 1, face.normal, face.textureMatrix);
    } else if (wallBuilder) {
      const std::vector<Point3> raised = RaisedAll(face.points, wallTop);
      wallBuilder->AddPolygon(&raised, 1, face.normal, face.textureMatrix);
    }
  }
}

// The trim belongs to the Walls part and does not get the roof's lifting matrix, so roofTop is
// added to the heights here. It must see the same overhung faces as AddRoofFaces, or the slab's
// edges would not meet.
void BuildRoofTrim(MeshBuilder& builder, const std::vector<RoofFace>& faces, float thickness,
                   float roofTop) {
  for (const RoofFace& face : faces) {
    if (face.gableId != 0) continue;
    const size_t count = face.points.size();
    // The soffit: the face's underside, a slab thickness below its top.
    std::vector<Point3> soffit(face.points.rbegin(), face.points.rend());
    // With walls ending at 108 and a thickness of 6, roofTop is 114 and the underside of the eave
    // starts at 108, level with the wall top when there is no overhang.
    for (Point3& p : soffit) p.y += roofTop - thickness;
    builder.AddPolygon(&soffit, 1, face.normal.Negate(), face.textureMatrix);

    // The fascia along the eave and the rakes.
    for (size_t k = 0; k < count; ++k) {
      if (k != 0 && face.rakeGable[k] == 0) continue;
      const Point3& start = face.points[k];
      const Point3& end = face.points[(k + 1) % count];
      Point3 normal;
      if (k == 0) {
        Point3 d = end - start;
        d.y = 0.0f;
        d.Normalize();
        normal = d.Cross(kUp);
        // An eave without any length in plan has no direction, so a fixed normal takes its place.
        if (normal.Normalize() <= kTiny) normal = Point3(0.0f, 0.0f, 1.0f);
      } else {
        normal = Point3(0.0f, 0.0f, 1.0f);
        for (const RoofFace& gable : faces) {
          // A rake's fascia stands parallel to its gable and takes the gable's normal, found by
          // its number.
          if (gable.gableId == face.rakeGable[k]) {
            normal = gable.normal;
            break;
          }
        }
      }
      const Point3 top0 = Raised(start, roofTop);
      const Point3 top1 = Raised(end, roofTop);
      const Point3 low0 = Raised(start, roofTop - thickness);
      const Point3 low1 = Raised(end, roofTop - thickness);
      AddMappedQuad(builder, top1, top0, low0, low1, normal, top0, top1);
    }
  }
}

// Returns false in two cases. A bad footprint stops the work with an empty root part in the model
// and the outline not updated; a roof that cannot be solved still leaves walls, trims and floor in
// place.
bool BuildBuildingModel(Object* building, Model& model, Shape& outline, float roofPitch,
                        Texture* roofTexture, Texture* wallTexture, uint32_t trimColor,
                        float wallHeight, float elevation, float roofOverhang, float roofThickness,
                        float trimWidth, float baseHeight) {
  // The elevation is already part of the base height.
  (void)elevation;
  // A generated model has no file to load: mark it loaded before its tree
  // is touched.
  if (!model.IsLoaded()) model.MakeEmpty();

  const bool flat = roofPitch < kFlatRoofPitch;
  bool withWalls = wallHeight > kTiny;
  // A flat roof needs walls to rest on, so it gets them even when the height given is zero. The
  // raised height also counts in wallTop below.
  if (flat) {
    withWalls = true;
    if (wallHeight <= kMinFlatRoofWall) wallHeight = kMinFlatRoofWall;
  }

  auto* root = new Part(QString(), &model);
  model.SetRootPart(root);

  std::vector<Point3> footprint;
  std::vector<float> slopes;
  if (!PrepareBuildingFootprint(outline, roofPitch, footprint, slopes)) {
    AppLog("Invalid building shape");
    return false;
  }
  auto* walls = new Part(QStringLiteral("Walls"), &model);
  auto* roof = new Part(QStringLiteral("Roof"), &model);

  const ControlRef owner(static_cast<const Control*>(building));
  const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
  MeshBuilder wallBuilder(true);
  MeshBuilder trimBuilder(true);
  MeshBuilder flatRoofBuilder(true);
  MeshBuilder roofBuilder(true);
  RenderMaterial wallMaterial(white, wallTexture, 0, kBuildingWallPart, 0, true);
  wallMaterial.SetOwner(owner);
  RenderMaterial trimMaterial(ColourOfArgb(trimColor), nullptr, 0, kBuildingTrimPart, 0, true);
  RenderMaterial flatRoofMaterial(white, roofTexture, 0, kBuildingFlatRoofPart, 0, true);
  RenderMaterial roofMaterial(white, roofTexture, 0, kBuildingRoofPart, 0, true);
  roofMaterial.SetOwner(owner);

  if (withWalls) {
    BuildBuildingWalls(wallBuilder, baseHeight, wallHeight, footprint);
    if (trimWidth > kTiny)
      BuildCornerTrims(trimBuilder, baseHeight, trimWidth, wallHeight, footprint);
  }

  bool result = true;
  const float wallTop = wallHeight + baseHeight;
  if (flat) {
    BuildFlatRoof(flatRoofBuilder, wallTop, footprint);
  } else {
    std::vector<RoofFace> faces;
    if (!SolveRoofFaces(footprint, slopes, faces)) {
      result = false;
    } else {
      // The overhang has to be applied before the faces and trim are built, as both copy the
      // points into their builders.
      if (roofOverhang > 0.0f) ApplyRoofOverhang(faces, roofOverhang);
      AddRoofFaces(faces, wallTop, roofBuilder, withWalls ? &wallBuilder : nullptr);
      const float roofTop = roofThickness + wallTop;
      BuildRoofTrim(trimBuilder, faces, roofThickness, roofTop);
      Matrix4 lift;
      // Sloped faces are stored relative to the eave line, and this matrix brings them to the top
      // of the roof slab.
      lift.SetTranslationXYZ(0.0f, roofTop, 0.0f);
      roof->SetMatrix(lift);
    }
  }

  root->AddChild(walls);
  root->AddChild(roof);
  // The floor shares the trim's builder and so gets the trim colour. It has to be added before the
  // trim mesh is built below.
  if (withWalls) BuildBuildingFloor(trimBuilder, baseHeight, footprint);

  walls->AddBuiltMesh(wallBuilder, wallMaterial, true);
  walls->AddBuiltMesh(trimBuilder, trimMaterial, true);
  // Only one of the two roof builders has been filled, depending on the pitch; after a failed
  // solve both are empty.
  roof->AddBuiltMesh(flatRoofBuilder, flatRoofMaterial, true);
  roof->AddBuiltMesh(roofBuilder, roofMaterial, true);

  outline.UpdateOutline(0, baseHeight, kFarValue, false, kFarValue);
  return result;
}
