/*
 * Keeps the state of a ray pick and decides which hits survive. Init sets up the segment, Accepts
 * gates each candidate object, and ReportHit lets IsCloser admit only hits nearer than the best so
 * far. Object flags and mesh access come through one process-wide services pointer that falls back
 * to a default instance. TestScreenPoint writes its hit directly instead of passing through
 * ReportHit. MeshHeightAt runs a vertical pick of its own and searches the mesh edges when that
 * finds nothing.
 */
#include "geometry/pickcontext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/clipflags.h"
#include "geometry/meshstorage.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"

// ---- Services.

PickServices::~PickServices() = default;

uint32_t PickServices::ObjectFlags(const Object&) const { return 0; }

bool PickServices::IsWaterObject(const Object&) const { return false; }

void PickServices::PickMesh(Mesh&, const Matrix4&, PickContext&) {}

PickMeshBuffers PickServices::MeshBuffers(const Mesh&) const { return {}; }

namespace {

PickServices* DefaultServices() {
  static PickServices services;
  return &services;
}

// Null means the default instance is in use. The pointer is borrowed and not deleted here, so a
// registered object must outlive its registration.
PickServices* g_services = nullptr;

constexpr uint32_t kPavingOrGround =
    PickContext::kObjectPaving | PickContext::kObjectGroundSurface;

}  // namespace

PickServices* GetPickServices() { return g_services ? g_services : DefaultServices(); }

PickServices* SetPickServices(PickServices* services) {
  // Taken through the getter, so with nothing registered the caller receives the default instance
  // and not null.
  PickServices* previous = GetPickServices();
  g_services = services;
  return previous;
}

// ---- PickContext.

PickContext& PickContext::Init(const Point3& from, const Point3& to, uint32_t pickFlags,
                               FilterCallback filter, HitCallback onHit, Object* excluded,
                               int kind) {
  origin = from;
  end = to;
  flags = pickFlags;
  filterCallback = std::move(filter);
  hitCallback = std::move(onHit);
  excludedObject = excluded;
  viewKind = kind;
  direction = to - from;
  // Normalize returns the length before scaling, so one call yields both the unit direction and
  // the segment length. For two equal points the range is 0 and IsCloser then refuses every
  // distance.
  range = direction.Normalize();
  hitPoint = Point3(kFarValue, kFarValue, kFarValue);
  hitNormal = Point3(0.0f, 1.0f, 0.0f);
  bestDistance = kFarValue;
  hitKind = 0;
  hitObject = nullptr;
  hitSubObject = -1;
  hitPart = nullptr;
  hasHit = false;
  secondRange = kFarValue;
  segmentBox.Clear();
  segmentBox.Extend(from);
  segmentBox.Extend(to);
  return *this;
}

bool PickContext::Accepts(Object* object) const {
  if (!object) return false;
  // Depends on hasHit, so a first-hit pick opens up again when LimitSecondRange drops its hit.
  if ((hasHit && (flags & kFirstHit)) || object == excludedObject) return false;
  const PickServices* services = GetPickServices();
  const uint32_t objectFlags = services->ObjectFlags(*object);
  // Settles ground surfaces here: neither the water test nor the filter is consulted for them.
  // With only 0x80000 set, the mask 0x70000 gives 0 and the object is refused.
  if (objectFlags & kObjectGroundSurface) return (flags & kSurfaceFlags) != 0;
  if ((flags & kPaving) && (objectFlags & kObjectPaving)) return true;
  // Paving counts as walkable, but not the reverse: an object flagged only 0x1000 is not accepted
  // by kPaving.
  if ((flags & kWalkable) && (objectFlags & (kObjectPaving | kObjectWalkable))) return true;
  if ((flags & kWater) && services->IsWaterObject(*object)) return true;
  if (!(flags & kFiltered)) return false;
  return !filterCallback || filterCallback(*this, object);
}

bool PickContext::IsCloser(float distance, const Object* object) const {
  // The negated form also refuses a NaN distance, for which each comparison is false.
  if (!(distance >= 0.0f && distance < bestDistance && distance < range)) return false;
  // With a second range of 100 and a best distance of 500, a hit at 150 is refused for paving and
  // recorded for an object with neither flag.
  if (object && !(distance < secondRange)) {
    return (GetPickServices()->ObjectFlags(*object) & kPavingOrGround) == 0;
  }
  return true;
}

void PickContext::ReportHit(Object* object, const Point3& point, const Point3& normal,
                            float distance, int subObject, int kind) {
  if (!IsCloser(distance, object)) return;
  hitPoint = point;
  hitNormal = normal;
  bestDistance = distance;
  hitKind = kind;
  hitObject = object;
  hitSubObject = subObject;
  hitPart = nullptr;
  hasHit = true;
  // Runs last so that the callback sees the complete new hit. It receives the context by non-const
  // reference and may change it.
  if (hitCallback) hitCallback(*this);
}

// Leaves hasHit and the distance alone, so it makes sense only after a hit has been recorded.
void PickContext::ReportObject(Object* object) {
  hitObject = object;
  if (hitCallback) hitCallback(*this);
}

void PickContext::LimitSecondRange(float distance) {
  secondRange = std::min(secondRange, distance);
  if (hasHit && hitObject && secondRange < bestDistance &&
      (GetPickServices()->ObjectFlags(*hitObject) & kPavingOrGround) != 0) {
    // Resetting the best distance lets later candidates beyond the dropped hit win. The point,
    // normal and kind keep their old values, so readers must check hasHit first.
    hasHit = false;
    bestDistance = kFarValue;
    hitObject = nullptr;
  }
}

bool PickContext::IsPlanKind() const { return viewKind == 2 || viewKind == 7 || viewKind == 8; }

void PickContext::TestScreenPoint(const Point3& p, const ScreenRect& rect, Object* object,
                                  const PickViewport* viewport) {
  const MainViewSource* mainView = GetMainView();
  if (!mainView) return;
  const ProjectionContext& main = mainView->Projection();
  // A given viewport replaces only the client rectangle and the view used for the plane; the
  // projection below still uses the main view's matrices.
  const PickViewport view = viewport ? *viewport : PickViewport{main.viewport, main.view};

  // The pick's origin must fall inside the rectangle on the screen.
  Point2 screen;
  ProjectPointToScreen(kIdentityMatrix, main.view, main.projection, main.viewProjection, origin,
                       screen, view.client);
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return;
  const double sx = std::round(static_cast<double>(screen.x));
  const double sy = std::round(static_cast<double>(screen.y));
  // Left and top are inclusive, right and bottom exclusive, after rounding. For a rectangle from
  // 10 to 20, 9.5 rounds to 10 and is inside, while 19.5 rounds to 20 and is outside.
  if (sx < rect.left || sx >= rect.right || sy < rect.top || sy >= rect.bottom) return;

  // The plane through p parallel to the screen: p and the points 10 inches
  // from it along the view's y and x, taken back to the world.
  Matrix4 inverse;
  if (!InvertMatrix(view.view, &inverse)) return;
  const Point3 inView = Point3::Transform(p, view.view);
  const Point3 a = Point3::Transform(inView, inverse);
  const Point3 b = Point3::Transform(inView + Point3(0.0f, 10.0f, 0.0f), inverse);
  const Point3 c = Point3::Transform(inView + Point3(10.0f, 0.0f, 0.0f), inverse);
  Plane plane;
  PlaneFromPoints(plane, a, b, c);
  // A pick line parallel to that plane does not meet it: no hit (rather
  // than a hit at the world origin).
  Point3 hit;
  if (!IntersectLinePlane(origin, end, plane, hit)) return;
  const float distance = (hit - origin).Length();
  // Only the best distance is compared here, not the range or the second range. An equal distance
  // keeps the earlier hit.
  if (!(distance < bestDistance)) return;
  hitPoint = hit;
  hitNormal = Point3(0.0f, 1.0f, 0.0f);
  bestDistance = distance;
  hitKind = 0;
  hitPart = nullptr;
  hasHit = true;
  if (object) {
    hitObject = object;
    if (hitCallback) hitCallback(*this);
  }
}

// ---- MeshHeightAt.

float MeshHeightAt(const std::vector<Mesh*>& meshes, const Point3& p, Point3& normal) {
  // Set before any search so that the return without a mesh or edge still leaves an upward normal.
  normal = Point3(0.0f, 1.0f, 0.0f);
  const Point3 top = p + Point3(0.0f, 1800.0f, 0.0f);
  const Point3 bottom = p - Point3(0.0f, 1800.0f, 0.0f);
  PickContext context;
  // kEverything has its low 16 bits clear, so kFirstHit is off and all meshes compete. Distances
  // are measured from the top, so the highest surface wins.
  context.Init(top, bottom, PickContext::kEverything, nullptr, nullptr, nullptr, 2);
  PickServices* services = GetPickServices();
  for (Mesh* mesh : meshes) {
    if (mesh) services->PickMesh(*mesh, kIdentityMatrix, context);
  }
  if (context.hasHit) {
    normal = context.hitNormal;
    return context.hitPoint.y;
  }

  // Nothing under the point: follow the mesh edge nearest to the vertical
  // line through it.
  float bestGap = kFarDistanceSquared;
  bool found = false;
  float height = 0.0f;
  Point3 edgeNormal;
  for (Mesh* mesh : meshes) {
    if (!mesh) continue;
    const PickMeshBuffers buffers = services->MeshBuffers(*mesh);
    if (!buffers.vertices || !buffers.indices || buffers.vertexCount == 0 ||
        buffers.indexCount < 3) {
      continue;
    }
    const VertexBufferLock vertexLock(buffers.vertices, buffers.vertexCount);
    const IndexBufferLock indexLock(buffers.indices, buffers.indexCount);
    const Vertex* vertices = vertexLock.Vertices();
    const uint16_t* indices = indexLock.Indices();
    if (!vertices || !indices) continue;
    // The bound skips an incomplete last triangle: with 7 indices only those starting at 0 and 3
    // are read.
    for (size_t i = 0; i + 2 < buffers.indexCount; i += 3) {
      // Must come before the vertex reads below, which index the buffer directly.
      if (indices[i] >= buffers.vertexCount || indices[i + 1] >= buffers.vertexCount ||
          indices[i + 2] >= buffers.vertexCount) {
        continue;
      }
      for (size_t e = 0; e < 3; ++e) {
        const Vertex& va = vertices[indices[i + e]];
        // The modulo closes the triangle: the edges run 0-1, 1-2 and 2-0.
        const Vertex& vb = vertices[indices[i + (e + 1) % 3]];
        const Point3 a(va.x, va.y, va.z);
        const Point3 b(vb.x, vb.y, vb.z);
        Point3 onLine;
        Point3 onEdge;
        float t = 0.0f;
        if (!ClosestPointsOfSegments(top, bottom, a, b, onLine, onEdge, nullptr, &t, true)) {
          continue;
        }
        const float gap = onLine.DistanceSquared(onEdge);
        if (!(gap < bestGap)) continue;
        bestGap = gap;
        found = true;
        // The parameter t runs from a to b: heights 100 and 120 with t = 0.25 give 105.
        height = a.y + (b.y - a.y) * t;
        const Point3 na(va.nx, va.ny, va.nz);
        const Point3 nb(vb.nx, vb.ny, vb.nz);
        edgeNormal = na + (nb - na) * t;
      }
    }
  }
  if (!found) return 0.0f;
  // Blending unit normals shortens them: halfway between two at right angles the length is about
  // 0.71.
  edgeNormal.Normalize();  // a normal of length 0.00001 or less stays as it is
  normal = edgeNormal;
  return height;
}
