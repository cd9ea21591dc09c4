#include "objects/paving/guardrailgeometry.h"

#include <algorithm>
#include <cmath>

#include "core/shapefile.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "geometry/shape.h"
#include "util/appservices.h"

namespace {

// The profile's height once scaled.
constexpr float kProfileHeight = 12.0f;
// Surface kind of the terrain alone.
constexpr int kSurfaceTerrain = 1;
// The shape file's line is read without a surface under it.
constexpr int kSurfaceNone = 5;

// Post and block sizes, local to a post's frame (inches).
constexpr float kPostHalfWidth = 4.0f;
constexpr float kPostFront = 8.0f;
constexpr float kPostBack = 16.0f;
constexpr float kPostBelowGround = 8.0f;
constexpr float kBlockFront = 0.5f;
constexpr float kBlockTopBelowPost = 2.0f;
constexpr float kBlockBottomBelowPost = 16.0f;
// The rail's centre line lies this far below the post tops.
constexpr float kRailBelowTop = 9.0f;
// How far behind the rail the ground under a post is looked at.
constexpr float kGroundProbe = 12.0f;
// The most a post moves away from the rail on an inside bend.
constexpr float kBendShift = 4.0f;
// The rail runs on past the end posts by this much.
constexpr float kRailOverrun = 4.0f;
// The rail's back faces sit this far behind its front.
constexpr float kRailThickness = 0.5f;
constexpr float kTextureScale = 0.08f;
constexpr float kRailTextureRepeat = 36.0f;
constexpr float kBoltRadius = 0.5f;
constexpr float kBoltLength = 0.5f;
constexpr int kBoltSides = 6;

std::vector<Point3> NormalsOf(const std::vector<Point3>& points) {
  std::vector<Point3> normals;
  ComputePolylineNormals(points, nullptr, normals, nullptr, nullptr, false);
  normals.resize(points.size(), Point3(0.0f, 0.0f, 1.0f));
  return normals;
}

// Local +z onto the normal, local x along the path, origin at the point.
Matrix4 FrameAt(const Point3& point, const Point3& normal) {
  return Matrix4::RotationY(AngleInGroundPlanePlus90(normal)) *
         Matrix4::Translation(point.x, point.y, point.z);
}

Vertex MakeVertex(const Point3& position, const Point3& normal, float u, float v) {
  return Vertex{position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
}

void BuildPosts(const std::vector<Point3>& path, float height, float spacing,
                GuardrailGeometry& out) {
  const std::vector<Point3> positions = GuardrailPostPositions(path, spacing);
  const std::vector<Point3> normals = NormalsOf(positions);
  for (size_t k = 0; k < positions.size(); ++k) {
    GuardrailPost post;
    post.position = positions[k];
    post.normal = normals[k];
    // Where the line bends towards the posts, the posts stand back from
    // the rail so that they do not cut into it.
    if (k > 0 && k + 1 < positions.size()) {
      Point3 towardsNext = positions[k + 1] - positions[k];
      towardsNext.Normalize();
      const float c = towardsNext.Dot(post.normal);
      if (c > 0.00001f)
        post.shift = kBendShift / std::max(std::tan(std::acos(std::min(c, 1.0f))), 1.0f);
    }
    post.frame = Matrix4::Translation(0.0f, 0.0f, post.shift) * FrameAt(post.position, post.normal);
    const Point3 probe = TransformCoord(Point3(0.0f, 0.0f, kGroundProbe), post.frame);
    post.depth = std::max(post.position.y - CurveSurfaceHeight(probe, kSurfaceTerrain), 0.0f);

    const BoundingBox postBox(Point3(-kPostHalfWidth, -(post.depth + kPostBelowGround), kPostFront),
                              Point3(kPostHalfWidth, height, kPostBack));
    const BoundingBox blockBox(
        Point3(-kPostHalfWidth, height - kBlockBottomBelowPost, kBlockFront),
        Point3(kPostHalfWidth, height - kBlockTopBelowPost, kPostFront));
    const float postOffset = Random(0.0f, 1.0f);
    out.postMesh.AddBox(postBox, post.frame, kTextureScale, true, true, postOffset);
    const float blockOffset = Random(0.0f, 1.0f);
    out.postMesh.AddBox(blockBox, post.frame, kTextureScale, true, true, blockOffset);

    // The bolt head sits on the rail's face in front of the block.
    const float angle = AngleInGroundPlanePlus90(post.normal);
    const Matrix4 bolt =
        Matrix4::RotationX(-kHalfPi) * Matrix4::RotationY(angle) *
        Matrix4::Translation(post.position.x, post.position.y + height - kRailBelowTop,
                             post.position.z);
    out.boltMesh.AddCylinder(kBoltLength, kBoltRadius, kBoltRadius, true, true, kTextureScale,
                             kBoltSides, false, &bolt);
    out.posts.push_back(post);
  }
}

void BuildRail(const std::vector<Point3>& path, float height, const GuardrailProfile& profile,
               MeshBuilder& out) {
  if (profile.IsEmpty() || path.size() < 2) return;
  const std::vector<Point3> normals = NormalsOf(path);
  const size_t count = profile.points.size();
  std::vector<Vertex> previous(count), current(count);
  float arc = 0.0f;
  Point3 previousOrigin;
  for (size_t i = 0; i < path.size(); ++i) {
    const Point3 origin(path[i].x, path[i].y + height - kRailBelowTop, path[i].z);
    if (i > 0) {
      const float dx = origin.x - previousOrigin.x;
      const float dz = origin.z - previousOrigin.z;
      arc += std::sqrt(dx * dx + dz * dz);
    }
    previousOrigin = origin;
    const Matrix4 frame = FrameAt(origin, normals[i]);
    // The rail runs on past both ends.
    Point3 overrun;
    if (i == 0 || i + 1 == path.size()) {
      normals[i].PerpendicularXZ(overrun);
      overrun = overrun * (i == 0 ? kRailOverrun : -kRailOverrun);
    }
    for (size_t j = 0; j < count; ++j) {
      Point3 normal = TransformNormal(profile.normals[j], frame) * -1.0f;
      if (normal.Length() > 0.00001f) normal.Normalize();
      const Point3 position = TransformCoord(profile.points[j], frame) + overrun;
      current[j] = MakeVertex(position, normal, profile.points[j].y / kRailTextureRepeat,
                              arc / kRailTextureRepeat);
    }
    if (i > 0) {
      const Point3 backPrevious = normals[i - 1] * kRailThickness;
      const Point3 backCurrent = normals[i] * kRailThickness;
      auto back = [](const Vertex& v, const Point3& shift) {
        return MakeVertex(Point3(v.x, v.y, v.z) + shift, Point3(-v.nx, -v.ny, -v.nz), v.u, v.v);
      };
      for (size_t j = 0; j + 1 < count; ++j) {
        out.AddQuadVertices(current[j], current[j + 1], previous[j + 1], previous[j]);
        out.AddQuadVertices(back(previous[j], backPrevious), back(previous[j + 1], backPrevious),
                            back(current[j + 1], backCurrent), back(current[j], backCurrent));
      }
    }
    std::swap(previous, current);
  }
}

}  // namespace

GuardrailProfile& SharedGuardrailProfile() {
  static GuardrailProfile profile;
  return profile;
}

bool MakeGuardrailProfile(const std::vector<Point3>& line, GuardrailProfile& out) {
  out.Clear();
  if (line.size() < 2) return false;
  BoundingBox bounds;
  for (const Point3& p : line) bounds.Extend(p);
  const float scale = kProfileHeight / std::max(bounds.max.z - bounds.min.z, 0.1f);
  const Matrix4 upright =
      Matrix4::Translation(-bounds.max.x, 0.0f, -(bounds.max.z + bounds.min.z) / 2.0f) *
      Matrix4::Scaling(scale, 1.0f, scale) * Matrix4::RotationY(-kHalfPi);
  std::vector<Point3> points;
  points.reserve(line.size());
  for (const Point3& p : line) points.push_back(TransformCoord(p, upright));
  std::vector<Point3> normals = NormalsOf(points);
  const Matrix4 stand = Matrix4::RotationZ(-kHalfPi);
  for (size_t i = 0; i < points.size(); ++i) {
    out.points.push_back(TransformCoord(points[i], stand));
    out.normals.push_back(TransformNormal(normals[i], stand));
  }
  return true;
}

bool LoadGuardrailProfile(const QString& path) {
  GuardrailProfile& profile = SharedGuardrailProfile();
  profile.Clear();
  Shape shape;
  uint32_t classId = 0;
  if (!LoadShapeFromFile(shape, path, classId)) {
    AppLog("Error loading guardrail profile %s", path.toUtf8().constData());
    return false;
  }
  shape.UpdateOutline(kSurfaceNone, 0.0f, kFarValue, false, kFarValue);
  if (!MakeGuardrailProfile(shape.outline.points, profile)) {
    AppLog("Invalid guardrail profile shape: %s", path.toUtf8().constData());
    return false;
  }
  return true;
}

std::vector<Point3> GuardrailPostPositions(const std::vector<Point3>& path, float spacing) {
  std::vector<Point3> posts;
  if (path.size() < 2) return posts;
  // A spacing of nothing (a damaged file) would never get past the start.
  if (!std::isfinite(spacing) || spacing < kGuardrailLeastSpacing)
    spacing = kGuardrailLeastSpacing;
  // A line too long to measure has posts at its ends only: the walk along
  // it would never move on.
  const float length = PlanPolylineLengthOf(path, false);
  if (!std::isfinite(length)) return {path.front(), path.back()};
  spacing = std::max(spacing, length / kGuardrailMostIntervals);
  std::vector<uint8_t> sharp;
  MarkSharpCorners(path, sharp, kGuardrailSharpAngle, false);
  const int last = static_cast<int>(path.size()) - 1;
  int segment = 0;
  float walked = 0.0f;
  float distance = 0.0f;
  do {
    Point3 at;
    AdvanceAlongPolylineEx(path, distance, at, segment, walked, false, &sharp);
    posts.push_back(at);
    distance += spacing;
  } while (segment < last);

  std::vector<uint8_t> sharpPosts;
  MarkSharpCorners(posts, sharpPosts, kGuardrailSharpAngle, false);
  SimplifyPolylineKeepLocked(posts, false, nullptr, &sharpPosts, spacing / 2.0f);
  return posts;
}

void BuildGuardrailGeometry(const std::vector<Point3>& path, float height, float spacing,
                            const GuardrailProfile& profile, GuardrailGeometry& out) {
  out.posts.clear();
  out.postMesh.ClearVertices();
  out.boltMesh.ClearVertices();
  out.railMesh.ClearVertices();
  if (path.size() < 2) return;
  BuildPosts(path, height, spacing, out);
  BuildRail(path, height, profile, out.railMesh);
}
