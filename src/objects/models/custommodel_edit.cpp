// Sub-object editing of custom models: points and polygons.
//
// In point mode the sub-objects are the vertices: picked near the cursor,
// moved, turned and scaled by the sub-object tools, inserted on an edge and
// deleted. In polygon mode they are the triangles: picked one at a time or
// a whole polygon (the near-coplanar neighbours of the same texture) at a
// time, deleted and flipped. Every insertion and deletion writes a record
// first, from which its undo puts back exactly what it changed, each
// vertex and triangle at its former index.
//
// The undo records are our own, but they are read back as text: every
// count and index read from one is checked against the lists before use,
// so a damaged record changes less, never reaches outside the lists.

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/persistnum.h"
#include "geometry/box.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/models/custommodel.h"
#include "platform/cformat.h"

namespace {

// What the sub-object tools keep of a vertex: its world position.
struct PointSubObjectInfo : SubObjectInfo {
  Point3 position;
  PointSubObjectInfo(int32_t subObjectId, const Point3& p)
      : SubObjectInfo(subObjectId), position(p) {}
};

// A triangle: its id only.
struct TriSubObjectInfo : SubObjectInfo {
  explicit TriSubObjectInfo(int32_t subObjectId) : SubObjectInfo(subObjectId) {}
};

// Used for three tests: whether a vertex really moved, whether a drag is purely vertical, and
// whether the pick ray has any length in model space.
constexpr float kTolerance = 0.00001f;
// A vertex is picked within 20 pixels of the cursor, an edge within 8.
constexpr int64_t kVertexPickPixelsSquared = 400;
constexpr int64_t kEdgePickPixelsSquared = 64;
// Vertical vertex moves stop here.
constexpr float kLowestHeight = -1800.0f;
constexpr float kHighestHeight = 1800.0f;
// Edges are addressable for vertex indices below this.
constexpr int32_t kEdgeIndexLimit = 65536;
// Selected triangles are drawn under this render kind; the object's
// rectangle around them is grown by this many pixels on each side.
constexpr int kSelectedFaceKind = 15;
constexpr int kRectGrowth = 4;

// A vertex id is the plain index, a triangle id the index with the flag bit set. The sign is
// tested first because -1 has every bit set and would otherwise pass as a triangle.
bool IsTriangleId(int32_t id) { return id >= 0 && (id & CustomModel::kTriangleFlag) != 0; }
int TriangleIndex(int32_t id) { return id & ~CustomModel::kTriangleFlag; }

bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// The sub-object mode of the registered scene; off without one.
bool SceneInSubObjectMode() {
  const ObjectScene* scene = GetObjectScene();
  return scene && scene->IsSubObjectMode();
}

// Appends the value when absent; removes it when present and off.
void SetInList(std::vector<int>& list, int value, bool on) {
  // The search comes first so that a value is not added twice and removing an absent one does
  // nothing. New values go to the end, so the list keeps the order of selection.
  const auto it = std::find(list.begin(), list.end(), value);
  if (on && it == list.end()) list.push_back(value);
  if (!on && it != list.end()) list.erase(it);
}

// Boxes that just touch count as overlapping. An invalid box overlaps nothing.
bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
  return a.IsValid() && b.IsValid() && a.min.x <= b.max.x && b.min.x <= a.max.x &&
         a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The record of one memory stream: written with a PersistStream, kept as
// its bytes.
std::vector<uint8_t> TakeBytes(DynMemStream& memory) { return memory.TakeContent(); }

// Shifts every corner index at or above `from` by `delta`.
void ShiftCorners(std::vector<CustomModelTri>& triangles, int from, int delta) {
  // Keeps the triangles in step with an insertion into or a removal from the vertex list. After
  // vertex 3 is erased, a call with from 4 and delta -1 turns corner 5 into 4 and leaves corner 2
  // alone. Before an insertion at 3, a call with from 3 and delta 1 turns corner 3 into 4.
  for (CustomModelTri& tri : triangles) {
    for (int32_t& v : tri.v) {
      if (v >= from) v += delta;
    }
  }
}

// A corner as the record text holds it: vertex index, normal, u, v. The
// undo records keep every digit of a float, so that undoing restores the
// model exactly.
QString CornerText(const CustomModelTri& tri, int corner) {
  const Point3& n = tri.normal[corner];
  const Point2& uv = tri.uv[corner];
  // Nine significant digits are enough to bring a finite float back to the same value.
  return platform::CFormat("%d,%.9g,%.9g,%.9g,%.9g,%.9g", tri.v[corner], n.x, n.y, n.z, uv.x, uv.y);
}

// Parses what CornerText wrote: "12,0,1,0,0.5,0.25" gives vertex 12, normal (0, 1, 0) and texture
// coordinates (0.5, 0.25). A missing key reads as vertex 0 with zeros for the rest.
void ReadCorner(PersistStream& stream, int corner, CustomModelTri& tri) {
  QString text;
  stream.ReadString(platform::CFormat("V%d", corner), text, QStringLiteral("0,0,0,0,0,0"));
  const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const int length = static_cast<int>(text.size());
  int consumed = 0;
  // The number is limited to the range of the type here, not to the vertex list. Callers test the
  // triangle with CornersValid before they put it into the model.
  tri.v[corner] = persistnum::ClampToInt32(persistnum::ParseInt(chars, length, &consumed));
  // Preset to zero, so that a text with no comma after the index still gives defined values.
  float values[5] = {0, 0, 0, 0, 0};
  if (consumed > 0 && consumed < length && chars[consumed] == u',') {
    persistnum::ScanFloats(chars + consumed + 1, length - consumed - 1, values, 5);
  }
  tri.normal[corner] = Point3(values[0], values[1], values[2]);
  tri.uv[corner] = Point2(values[3], values[4]);
}

// Whether every corner of the triangle names a vertex of the list.
bool CornersValid(const CustomModelTri& tri, size_t vertexCount) {
  // Has to hold before a corner is used to index the vertices. The answer is good for the given
  // count, so it must be asked again once vertices have been added or removed.
  return std::all_of(tri.v.begin(), tri.v.end(),
                     [vertexCount](int32_t v) { return InRange(v, vertexCount); });
}

// The counts of a record are capped by what the lists can hold, so that a
// damaged number asks for no unbounded work.
int CheckedCount(int32_t count, size_t limit) {
  // Compared as 64-bit numbers, so that a list size and a signed count meet in one type. With a
  // limit of 12, a count of -5 becomes 0 and 900 becomes 12.
  return std::clamp<int64_t>(count, 0, static_cast<int64_t>(limit));
}

}  // namespace

// ---- The triangle record text.

void CustomModelTri::Save(PersistStream& stream, int index) const {
  // A negative index leaves the key out; Load then reports -1, which the restoring methods refuse
  // as a position.
  if (index >= 0) stream.WriteInt("Index", index);
  for (int corner = 0; corner < 3; ++corner) {
    stream.WriteRaw(platform::CFormat("V%d", corner), CornerText(*this, corner));
  }
  stream.WriteInt("TwoSided", twoSided ? 1 : 0);
  stream.WriteInt("EnableBump", enableBump ? 1 : 0);
  stream.WriteInt("Roughcut", roughcut ? 1 : 0);
  stream.WritePath("Tex", texture);
  // Stored as unsigned and cast back in Load, so a negative value survives: -1 is written as
  // 4294967295 and read as -1.
  stream.WriteUInt("Shader", static_cast<uint32_t>(shader));
  stream.WriteInt("SetMapping", setMapping ? 1 : 0);
  stream.WriteRaw("UVParms", platform::CFormat("%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g", uvParms[0], uvParms[1],
                                               uvParms[2], uvParms[3], uvParms[4], uvParms[5],
                                               uvParms[6]));
}

// Reads the keys in the order in which Save writes them. A record with several triangles repeats
// the same key names, so the two orders have to be changed together.
void CustomModelTri::Load(PersistStream& stream, int* index) {
  // Everything is read into a new triangle that replaces this one at the end, so a missing key
  // gives a default and not a value left from before.
  CustomModelTri fresh;
  if (index) stream.ReadInt("Index", *index, -1);
  for (int corner = 0; corner < 3; ++corner) ReadCorner(stream, corner, fresh);
  int32_t flag = 0;
  stream.ReadInt("TwoSided", flag, 0);
  fresh.twoSided = flag != 0;
  stream.ReadInt("EnableBump", flag, 0);
  fresh.enableBump = flag != 0;
  stream.ReadInt("Roughcut", flag, 0);
  fresh.roughcut = flag != 0;
  stream.ReadPath("Tex", fresh.texture, QString());
  uint32_t shaderIndex = 0;
  stream.ReadUInt("Shader", shaderIndex, 0);
  fresh.shader = static_cast<int>(shaderIndex);
  stream.ReadInt("SetMapping", flag, 0);
  fresh.setMapping = flag != 0;
  QString parms;
  if (stream.ReadString("UVParms", parms, QString())) {
    // Values not read keep the defaults of the fresh record.
    float values[7];
    const int read = persistnum::ScanFloats(reinterpret_cast<const char16_t*>(parms.utf16()),
                                            static_cast<int>(parms.size()), values, 7);
    // The array is not initialised, so no more than the values actually read may be copied.
    for (int i = 0; i < read; ++i) fresh.uvParms[i] = values[i];
  }
  *this = fresh;
}

// ---- Ids, selection and capabilities.

// The outline commands (save shape, shape clipboard) have nothing to work
// on: a custom model has no outline.
bool CustomModel::CanEditSubObjects() const { return false; }

// The id decides which list is changed, whatever the edit mode. There is no upper bound check
// here, so the lists may hold indices past the end, and code that uses them to reach a vertex or
// triangle has to test the range first.
void CustomModel::SelectSubObject(int32_t id, bool on) {
  if (id < 0) return;
  if (IsTriangleId(id)) {
    SetInList(selectedTriangles_, TriangleIndex(id), on);
  } else {
    SetInList(selectedVertices_, id, on);
  }
}

bool CustomModel::IsSubObjectSelected(int32_t id) const {
  if (id < 0) return false;
  const std::vector<int>& list = IsTriangleId(id) ? selectedTriangles_ : selectedVertices_;
  const int index = IsTriangleId(id) ? TriangleIndex(id) : id;
  return std::find(list.begin(), list.end(), index) != list.end();
}

// Any mode other than polygon mode counts the vertices; ListSubObjects makes the same choice, so
// the count and the list agree.
int CustomModel::GetSubObjectCount() const {
  return static_cast<int>(editMode_ == kEditPolygons ? triangles_.size() : vertices_.size());
}

void CustomModel::ListSubObjects(std::vector<int32_t>& out) const {
  out.clear();
  if (editMode_ == kEditPolygons) {
    out.reserve(triangles_.size());
    for (size_t i = 0; i < triangles_.size(); ++i) {
      // The flag makes the index the same kind of id that picking reports and that selecting and
      // deleting take.
      out.push_back(static_cast<int32_t>(i) | kTriangleFlag);
    }
  } else {
    out.reserve(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) out.push_back(static_cast<int32_t>(i));
  }
}

int CustomModel::GetSubObjectKind() const { return editMode_ == kEditPolygons ? 1 : 3; }

bool CustomModel::CanDeleteSubObjects(
    const std::vector<std::pair<Object*, int32_t>>& items) const {
  // At least one triangle has to remain. The number of items is what counts here; the items
  // themselves are not looked at.
  if (editMode_ == kEditPolygons) return items.size() < triangles_.size();
  // At least three vertices have to remain: with 5 vertices, 2 may go (5 > 4) but not 3 (5 > 5
  // fails). Adding on the right avoids a subtraction that would wrap round below zero in unsigned
  // arithmetic.
  return vertices_.size() > items.size() + 2;
}

// Empties the list of the current mode; the selection of the other mode stays as it is.
void CustomModel::ClearSubSelection() {
  if (editMode_ == kEditPolygons) {
    selectedTriangles_.clear();
  } else {
    selectedVertices_.clear();
  }
}

bool CustomModel::CanTransformSubObjects() const { return editMode_ == kEditPoints; }

bool CustomModel::HasSubObjectHeights() const { return editMode_ == kEditPoints; }

// ---- Positions and transform records.

void CustomModel::GetSubObjectPosition(Point3& out, int32_t id) const {
  // A triangle or an id outside the list yields the default point instead of an error, so the
  // caller cannot tell this from a real position.
  if (id < 0 || IsTriangleId(id) || !InRange(id, vertices_.size())) {
    out = Point3();
    return;
  }
  out = WorldVertex(id);
}

std::unique_ptr<SubObjectInfo> CustomModel::GetSubObjectInfo(int32_t id) const {
  // The type of the returned object is what later tells triangles and vertices apart:
  // SetSubObjectInfo and TransformSubObject cast to the point type and do nothing with a
  // triangle's info.
  if (IsTriangleId(id)) return std::make_unique<TriSubObjectInfo>(id);
  Point3 position;
  GetSubObjectPosition(position, id);
  return std::make_unique<PointSubObjectInfo>(id, position);
}

// Puts a vertex back to a recorded world position. The result says whether it moved by more than
// the tolerance.
bool CustomModel::SetSubObjectInfo(const SubObjectInfo& info) {
  const auto* point = dynamic_cast<const PointSubObjectInfo*>(&info);
  if (!point || IsTriangleId(info.id) || !InRange(info.id, vertices_.size())) return false;
  const Point3 local = TransformCoord(point->position, inverseWorld_);
  Point3& vertex = vertices_[info.id];
  const bool changed = !vertex.IsNear(local, kTolerance);
  // Stored even when the difference is below the tolerance, so the vertex takes the recorded
  // position and small differences do not add up.
  vertex = local;
  return changed;
}

// The target height, and in the general case the whole target, is worked out from the start info
// and not from the vertex as it now stands. Repeating a call with the same start and matrix
// therefore does not move the vertex further. The new world position is also handed back in the
// result info.
void CustomModel::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                     SubObjectInfo& out, bool /*handlesOnly*/) {
  const auto* begin = dynamic_cast<const PointSubObjectInfo*>(&start);
  auto* result = dynamic_cast<PointSubObjectInfo*>(&out);
  if (!begin || !result || IsTriangleId(start.id) || !InRange(start.id, vertices_.size())) {
    return;
  }
  const Point3 current = WorldVertex(start.id);
  const Point3 move = matrix.GetTranslation();
  Point3 target;
  // The vertical part must reach the tolerance, so a matrix without any translation takes the
  // general branch below. As an example, a start height of 1790 moved up by 25 would give 1815 and
  // is held at 1800.
  if (std::fabs(move.x) < kTolerance && std::fabs(move.z) < kTolerance &&
      std::fabs(move.y) >= kTolerance) {
    // A pure vertical move keeps x and z exactly.
    target = Point3(current.x,
                    std::clamp(begin->position.y + move.y, kLowestHeight, kHighestHeight),
                    current.z);
  } else {
    target = TransformCoord(begin->position, matrix);
  }
  result->id = start.id;
  result->position = target;
  // The tools work in world space while the list holds model space, hence the inverse matrix.
  vertices_[start.id] = TransformCoord(target, inverseWorld_);
}

// ---- Screen rectangles.

namespace {

// The triangle's screen rectangle grown into `rect` (taken over when the
// rectangle is still empty). False when the triangle projects nowhere.
bool AddTriangleRect(const CustomModel& model, int index, ScreenRect& rect,
                     const ProjectionContext* view) {
  const std::vector<CustomModelTri>& triangles = model.Triangles();
  if (!InRange(index, triangles.size())) return false;
  const CustomModelTri& tri = triangles[index];
  if (!CornersValid(tri, model.Vertices().size())) return false;
  const Point3 corners[3] = {model.Vertices()[tri.v[0]], model.Vertices()[tri.v[1]],
                             model.Vertices()[tri.v[2]]};
  ScreenRect own;
  if (!ProjectPointsRect(model.GetMatrix(), corners, 3, 0, own, view)) return false;
  // An empty rectangle has to be replaced, not united: the minimum with (0, 0, 0, 0) would stretch
  // the result to the screen's origin.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    rect = own;
  } else {
    rect.left = std::min(rect.left, own.left);
    rect.top = std::min(rect.top, own.top);
    rect.right = std::max(rect.right, own.right);
    rect.bottom = std::max(rect.bottom, own.bottom);
  }
  return true;
}

}  // namespace

bool CustomModel::GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                                         const ProjectionContext* view) {
  if (id < 0) return false;
  if (!IsTriangleId(id)) {
    if (!InRange(id, vertices_.size())) return false;
    const Point3 world = WorldVertex(id);
    Matrix4 identity;
    identity.SetIdentity();
    // The vertex is already in world space, so the identity goes in as the matrix; the triangles
    // above pass model-space corners and the object's matrix instead.
    return ProjectPointsRect(identity, &world, 1, 0, out, view);
  }
  // A triangle stands for its whole polygon, as a click takes it.
  const int index = TriangleIndex(id);
  if (!InRange(index, triangles_.size())) return false;
  const int polygon = triangles_[index].polygon;
  ScreenRect united(0, 0, 0, 0);
  // The stored polygon number is trusted no further than this: it must name an existing polygon,
  // and that polygon must list this triangle.
  if (InRange(polygon, polygons_.size()) &&
      std::find(polygons_[polygon].begin(), polygons_[polygon].end(), index) !=
          polygons_[polygon].end()) {
    for (int member : polygons_[polygon]) AddTriangleRect(*this, member, united, view);
  } else {
    // The polygons are from before an edit that has not been rebuilt yet.
    AddTriangleRect(*this, index, united, view);
  }
  // With no width or no height, as when no member projects or the polygon is seen exactly edge-on,
  // the call fails and leaves the output as it was.
  if (united.right <= united.left || united.bottom <= united.top) return false;
  out = united;
  return true;
}

// ---- Picking.

void CustomModel::PickPoints(PickContext& context) {
  if (editMode_ == kEditPolygons) {
    PickTriangles(context);
  } else {
    PickVertex(context);
  }
}

// Works in two stages. The vertex closest to the pick ray in world units is found first, then this
// one vertex must also lie close enough in pixels. The first stage needs no projection, so just
// two points are projected per pick.
void CustomModel::PickVertex(PickContext& context) {
  int best = -1;
  float bestSquared = kFarDistanceSquared;
  Point3 bestWorld;
  Point3 bestOnRay;
  for (size_t i = 0; i < vertices_.size(); ++i) {
    const Point3 world = WorldVertex(static_cast<int>(i));
    Point3 onRay;
    ClosestPointOnSegment(onRay, world, context.origin, context.end);
    const float squared = world.DistanceSquared(onRay);
    // With equal distances the lower index stays the best.
    if (squared < bestSquared) {
      bestSquared = squared;
      best = static_cast<int>(i);
      bestWorld = world;
      bestOnRay = onRay;
    }
  }
  if (best < 0) return;
  ScreenPoint vertexScreen;
  ScreenPoint rayScreen;
  if (!ProjectToMainView(bestWorld, vertexScreen) || !ProjectToMainView(bestOnRay, rayScreen)) {
    return;
  }
  // The limit itself is a miss: an offset of 12 by 16 pixels gives 144 + 256 = 400.
  if (PixelDistanceSquared(vertexScreen, rayScreen) >= kVertexPickPixelsSquared) return;
  // Depth along the ray, measured from its origin, which is what this hit competes with against
  // those already reported.
  const float distance = context.origin.Distance(bestOnRay);
  if (distance < context.bestDistance) {
    context.ReportHit(this, bestOnRay, Point3(0.0f, 1.0f, 0.0f), distance, best, 0);
  }
}

// Finds the edge on which a new vertex would go, so it has nothing to do outside point mode. The
// ray is taken into model space once, which saves transforming every vertex.
void CustomModel::PickShape(PickContext& context) {
  if (editMode_ != kEditPoints) return;
  const Point3 start = TransformCoord(context.origin, inverseWorld_);
  const Point3 end = TransformCoord(context.end, inverseWorld_);
  for (const CustomModelTri& tri : triangles_) {
    if (!CornersValid(tri, vertices_.size())) continue;
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t a = tri.v[corner];
      // The modulo closes the ring: the edges run 0 to 1, 1 to 2 and 2 to 0. An edge shared by two
      // triangles is met once for each, possibly with its ends swapped; the insertion accepts
      // either direction.
      const int32_t b = tri.v[(corner + 1) % 3];
      if (a >= kEdgeIndexLimit || b >= kEdgeIndexLimit) continue;
      Point3 onRay;
      Point3 onSide;
      if (!ClosestPointsOfSegments(start, end, vertices_[a], vertices_[b], onRay, onSide, nullptr,
                                   nullptr, true)) {
        continue;
      }
      // The gap between ray and edge, not the depth, is compared and reported as the distance, so
      // edges compete by how close they pass to the ray.
      const float gap = onRay.Distance(onSide);
      if (gap >= context.bestDistance) continue;
      const Point3 worldRay = TransformCoord(onRay, world_);
      const Point3 worldSide = TransformCoord(onSide, world_);
      ScreenPoint rayScreen;
      ScreenPoint sideScreen;
      if (!ProjectToMainView(worldRay, rayScreen) || !ProjectToMainView(worldSide, sideScreen)) {
        continue;
      }
      if (PixelDistanceSquared(rayScreen, sideScreen) >= kEdgePickPixelsSquared) continue;
      context.ReportHit(this, worldSide, Point3(0.0f, 1.0f, 0.0f), gap, a * kEdgeIndexLimit + b,
                        0);
    }
  }
}

void CustomModel::PickTriangles(PickContext& context) {
  if (triangles_.empty()) return;
  const BoundingBox bounds = GetBounds();
  // The two box tests are cheap and spare the loop over all triangles when the ray is nowhere near
  // the model.
  if (!BoxesOverlap(bounds, context.segmentBox)) return;
  if (!IntersectRayBox(bounds, context.origin, context.direction, context.range)) return;

  const Point3 start = TransformCoord(context.origin, inverseWorld_);
  const Point3 end = TransformCoord(context.end, inverseWorld_);
  Point3 direction = end - start;
  // The length of the segment in model units becomes the reach of the triangle tests; a segment
  // with no length has no direction and ends the pick.
  float limit = direction.Normalize();
  if (limit <= kTolerance) return;

  int hitTriangle = -1;
  float hitDistance = kFarValue;
  Point3 hitWorld;
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const CustomModelTri& tri = triangles_[i];
    if (!CornersValid(tri, vertices_.size())) continue;
    const Point3& c0 = vertices_[tri.v[0]];
    const Point3& c1 = vertices_[tri.v[1]];
    const Point3& c2 = vertices_[tri.v[2]];
    Point3 hit;
    bool found = IntersectRayTriangle(start, direction, limit, c0, c1, c2, &hit);
    // A two-sided triangle gets a second test with its corners reversed, so that it is found from
    // behind too.
    if (!found && tri.twoSided) found = IntersectRayTriangle(start, direction, limit, c2, c1, c0, &hit);
    if (!found) continue;
    const Point3 world = TransformCoord(hit, world_);
    // Two measures run side by side: the reported distance is in world units, while the limit is
    // in model units, since the intersection works there and the object's matrix may scale.
    const float distance = context.origin.Distance(world);
    if (distance < hitDistance) {
      hitDistance = distance;
      hitTriangle = static_cast<int>(i);
      hitWorld = world;
      // Shortening the reach to the hit just found rules out triangles behind it in the rest of
      // the loop.
      limit = start.Distance(hit);
    }
  }
  if (hitTriangle < 0) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  // A caller that wants one hit gets just the triangle that was struck, without the cost of
  // collecting its polygon.
  if ((context.flags & PickContext::kFirstHit) != 0) {
    context.ReportHit(this, hitWorld, up, hitDistance, hitTriangle | kTriangleFlag, 0);
    return;
  }
  // The selection tool takes every triangle of the polygon under the
  // cursor.
  std::vector<int> polygon;
  GetPolygonTriangles(hitTriangle, polygon, true);
  for (int member : polygon) {
    // All members share the point and distance of the triangle that was struck, as they stand for
    // one hit.
    context.ReportHit(this, hitWorld, up, hitDistance, member | kTriangleFlag, 0);
  }
}

// ---- Insertion.

int32_t CustomModel::InsertSubObject(const Point3& position, int32_t segmentId,
                                     std::vector<uint8_t>* saved) {
  // Splits each triangle on the edge in two at the new vertex and returns that vertex's index, or
  // -1 with nothing changed and no record written when the edge id is bad.
  if (segmentId < 0) return -1;
  // Takes apart the id built by PickShape: for vertices 3 and 7 it is 3 * 65536 + 7 = 196615,
  // which divides into 3 with remainder 7.
  const int a = segmentId / kEdgeIndexLimit;
  const int b = segmentId % kEdgeIndexLimit;
  if (!InRange(a, vertices_.size()) || !InRange(b, vertices_.size())) return -1;

  const Point3 local = TransformCoord(position, inverseWorld_);
  Point3 onEdge;
  float t = 0.0f;
  ClosestPointOnSegment(onEdge, local, vertices_[a], vertices_[b], &t);
  t = std::clamp(t, 0.0f, 1.0f);
  // Computed again from the clamped fraction, so that the position, the normals and the texture
  // coordinates all use the same t.
  onEdge = vertices_[a] + (vertices_[b] - vertices_[a]) * t;
  // Appended at the end, so the existing indices stay valid and no corner needs shifting.
  vertices_.push_back(onEdge);
  const int n = static_cast<int>(vertices_.size()) - 1;
  selectedVertices_.push_back(n);

  std::vector<int> split;
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const CustomModelTri& tri = triangles_[i];
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t from = tri.v[corner];
      const int32_t to = tri.v[(corner + 1) % 3];
      // Neighbouring triangles usually run along their shared edge in opposite directions, so both
      // are matched. The break then lists the triangle once.
      if ((from == a && to == b) || (from == b && to == a)) {
        split.push_back(static_cast<int>(i));
        break;
      }
    }
  }

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    writer.WriteInt("PosIndex", n);
    writer.WriteInt("NumTris", static_cast<int32_t>(split.size()));
    // The triangles are written before the loop below changes them, since the undo needs them as
    // they were before the split.
    for (int index : split) triangles_[index].Save(writer, index);
  }
  if (saved) *saved = TakeBytes(memory);

  for (int index : split) {
    CustomModelTri& tri = triangles_[index];
    int cornerA = 0;
    int cornerB = 0;
    for (int corner = 0; corner < 3; ++corner) {
      if (tri.v[corner] == a) cornerA = corner;
      if (tri.v[corner] == b) cornerB = corner;
    }
    // The fraction runs from a to b, and the corners were looked up by vertex, so the blend is
    // right whichever way the triangle runs. With t = 0.25 and u going from 0 at a to 1 at b, the
    // new corner gets 0.25.
    Point3 normal = tri.normal[cornerA] + (tri.normal[cornerB] - tri.normal[cornerA]) * t;
    normal.Normalize();
    const Point2 uv = tri.uv[cornerA] + (tri.uv[cornerB] - tri.uv[cornerA]) * t;
    // A copy by value, taken before the triangle changes. Triangle (a, b, c) becomes (n, b, c) and
    // its copy (a, n, c), so both halves keep the winding. The append below may move the list's
    // storage, so the reference must not be used after it.
    CustomModelTri copy = tri;
    tri.v[cornerA] = n;
    tri.normal[cornerA] = normal;
    tri.uv[cornerA] = uv;
    copy.v[cornerB] = n;
    copy.normal[cornerB] = normal;
    copy.uv[cornerB] = uv;
    triangles_.push_back(copy);
  }
  return n;
}

// Undoes InsertSubObject and relies on the lists being as the insertion left them, with the copies
// still last. It removes the vertex, overwrites the split triangles with their saved state and
// cuts the copies off the end.
void CustomModel::RestoreSubObject(const std::vector<uint8_t>& saved) {
  MemStream memory;
  if (saved.empty() ||
      !memory.LoadBytes(saved.data(), static_cast<uint32_t>(saved.size()), kOpenRead,
                        kTextBinary)) {
    return;
  }
  PersistStream reader(&memory, true, false);
  int32_t position = -1;
  int32_t count = 0;
  reader.ReadInt("PosIndex", position, -1);
  reader.ReadInt("NumTris", count, 0);
  // The insertion appended one copy per split triangle after the
  // triangles it split.
  count = CheckedCount(count, triangles_.size() / 2);
  if (!InRange(position, vertices_.size())) return;
  vertices_.erase(vertices_.begin() + position);
  // Corners that name the removed vertex itself are not shifted. In a good record they belong to
  // triangles that are overwritten or cut off below.
  ShiftCorners(triangles_, position + 1, -1);
  for (int i = 0; i < count; ++i) {
    int index = -1;
    CustomModelTri tri;
    tri.Load(reader, &index);
    if (InRange(index, triangles_.size()) && CornersValid(tri, vertices_.size())) {
      triangles_[index] = tri;
    }
  }
  // The cap above guarantees that the count does not exceed the size, so this subtraction cannot
  // wrap.
  triangles_.resize(triangles_.size() - static_cast<size_t>(count));
  // Only a damaged record leaves a triangle at the removed vertex.
  const size_t vertexCount = vertices_.size();
  triangles_.erase(std::remove_if(triangles_.begin(), triangles_.end(),
                                  [vertexCount](const CustomModelTri& tri) {
                                    return !CornersValid(tri, vertexCount);
                                  }),
                   triangles_.end());
  selectedTriangles_.clear();
  selectedVertices_.clear();
}

// ---- Deletion.

void CustomModel::DeleteSubObjects(const std::vector<int32_t>& ids,
                                   std::vector<std::vector<uint8_t>>* saved) {
  // There is one record per id, in the same order. An id outside the lists leaves its record
  // empty, and RestoreCurves passes over empty records.
  if (saved) {
    saved->clear();
    saved->resize(ids.size());
  }
  // Each deletion works on the lists as the one before left them, so an id counts in that state:
  // once vertex 2 is gone, the former vertex 5 is found at 4.
  for (size_t i = 0; i < ids.size(); ++i) {
    std::vector<uint8_t>* record = saved ? &(*saved)[i] : nullptr;
    if (IsTriangleId(ids[i])) {
      DeleteTriangle(TriangleIndex(ids[i]), record);
    } else {
      DeleteVertex(ids[i], record);
    }
  }
}

// Removes the vertex together with the triangles that use it. Other vertices of those triangles
// stay in the list, even if nothing uses them any more, unlike in DeleteTriangle.
void CustomModel::DeleteVertex(int index, std::vector<uint8_t>* saved) {
  if (!InRange(index, vertices_.size())) return;
  std::vector<int> using_;
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const CustomModelTri& tri = triangles_[i];
    if (std::find(tri.v.begin(), tri.v.end(), index) != tri.v.end()) {
      using_.push_back(static_cast<int>(i));
    }
  }
  // Sorting through reverse iterators gives descending order, {2, 5, 9} becoming {9, 5, 2}.
  // Erasing from the highest down leaves the indices still to come valid, and RestoreVertex relies
  // on the same order in the record.
  std::sort(using_.rbegin(), using_.rend());

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    writer.WriteInt("IsTri", 0);
    writer.WriteRaw("Pos", platform::CFormat("%.9g,%.9g,%.9g", vertices_[index].x,
                                             vertices_[index].y, vertices_[index].z));
    writer.WriteInt("PosIndex", index);
    writer.WriteInt("NumTris", static_cast<int32_t>(using_.size()));
    // Written before anything is erased, so the saved corners use the vertex numbering from before
    // the deletion.
    for (int t : using_) triangles_[t].Save(writer, t);
  }
  if (saved) *saved = TakeBytes(memory);

  vertices_.erase(vertices_.begin() + index);
  for (int t : using_) triangles_.erase(triangles_.begin() + t);
  // No remaining triangle names the deleted vertex, so shifting the corners above it is enough.
  ShiftCorners(triangles_, index + 1, -1);
  selectedTriangles_.clear();
  // Selected indices may now name other elements or none, so both lists are dropped rather than
  // renumbered.
  selectedVertices_.clear();
}

// Removes the triangle and also the vertices that no other triangle uses. For triangle (4, 7, 9)
// where 4 is shared with a neighbour, vertices 7 and 9 go too, and the record keeps their
// positions and indices.
void CustomModel::DeleteTriangle(int index, std::vector<uint8_t>* saved) {
  if (!InRange(index, triangles_.size())) return;
  const CustomModelTri deleted = triangles_[index];
  std::vector<int> alone;
  for (int32_t v : deleted.v) {
    if (!InRange(v, vertices_.size())) continue;
    // A triangle may name one vertex at two corners; without this test that vertex would be
    // recorded and erased twice.
    if (std::find(alone.begin(), alone.end(), v) != alone.end()) continue;
    bool shared = false;
    for (size_t i = 0; i < triangles_.size() && !shared; ++i) {
      if (static_cast<int>(i) == index) continue;
      const auto& corners = triangles_[i].v;
      shared = std::find(corners.begin(), corners.end(), v) != corners.end();
    }
    if (!shared) alone.push_back(v);
  }
  // RestoreTriangle puts the vertices back in the order of the record and needs them ascending.
  std::sort(alone.begin(), alone.end());

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    writer.WriteInt("IsTri", 1);
    writer.WriteInt("NumPos", static_cast<int32_t>(alone.size()));
    for (size_t i = 0; i < alone.size(); ++i) {
      const Point3& p = vertices_[alone[i]];
      writer.WriteRaw(platform::CFormat("P%d", static_cast<int>(i)),
                      platform::CFormat("%.9g,%.9g,%.9g", p.x, p.y, p.z));
      writer.WriteInt(platform::CFormat("I%d", static_cast<int>(i)), alone[i]);
    }
    deleted.Save(writer, index);
  }
  if (saved) *saved = TakeBytes(memory);

  triangles_.erase(triangles_.begin() + index);
  // Erased from the highest index down, so that removing 9 does not disturb 7.
  for (auto it = alone.rbegin(); it != alone.rend(); ++it) {
    vertices_.erase(vertices_.begin() + *it);
    ShiftCorners(triangles_, *it + 1, -1);
  }
  selectedTriangles_.clear();
  selectedVertices_.clear();
}

// ---- Restoration.

void CustomModel::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  // The records are applied in the order given, each to the lists as the previous one left them.
  // One that is empty or cannot be loaded is skipped and the rest still go in.
  for (const std::vector<uint8_t>& record : saved) {
    MemStream memory;
    if (record.empty() ||
        !memory.LoadBytes(record.data(), static_cast<uint32_t>(record.size()), kOpenRead,
                          kTextBinary)) {
      continue;
    }
    PersistStream reader(&memory, true, false);
    int32_t isTriangle = 0;
    reader.ReadInt("IsTri", isTriangle, 0);
    if (isTriangle != 0) {
      RestoreTriangle(reader);
    } else {
      RestoreVertex(reader);
    }
  }
  selectedTriangles_.clear();
  selectedVertices_.clear();
}

void CustomModel::RestoreTriangle(PersistStream& stream) {
  int32_t count = 0;
  stream.ReadInt("NumPos", count, 0);
  // A triangle has three corners, so it can have taken at most three vertices with it.
  count = CheckedCount(count, 3);
  std::vector<std::pair<int, Point3>> positions;
  for (int i = 0; i < count; ++i) {
    Point3 p;
    int32_t index = -1;
    stream.ReadPoint3(platform::CFormat("P%d", i), p, Point3());
    stream.ReadInt(platform::CFormat("I%d", i), index, -1);
    positions.emplace_back(index, p);
  }
  int index = -1;
  CustomModelTri tri;
  // The whole record is read before the lists are touched. The saved corners use the numbering
  // from before the deletion, so they fit once the vertices below are back.
  tri.Load(stream, &index);

  // The vertices go back in ascending order, each at its former index.
  for (const auto& [at, p] : positions) {
    // An index equal to the size is allowed and appends.
    if (at < 0 || static_cast<size_t>(at) > vertices_.size()) continue;
    // Opens the gap before the vertex goes in. With 7 and 9 missing, the former vertex 10 stands
    // at 8; the insertion at 7 makes it 9 and the one at 9 makes it 10.
    ShiftCorners(triangles_, at, 1);
    vertices_.insert(vertices_.begin() + at, p);
  }
  if (index >= 0 && static_cast<size_t>(index) <= triangles_.size() &&
      CornersValid(tri, vertices_.size())) {
    triangles_.insert(triangles_.begin() + index, tri);
  }
  selectedTriangles_.clear();
  selectedVertices_.clear();
}

void CustomModel::RestoreVertex(PersistStream& stream) {
  Point3 position;
  int32_t at = -1;
  int32_t count = 0;
  stream.ReadPoint3("Pos", position, Point3());
  stream.ReadInt("PosIndex", at, -1);
  stream.ReadInt("NumTris", count, 0);
  // Leaves before any change, since the triangles of the record would have no vertex to return to.
  if (at < 0 || static_cast<size_t>(at) > vertices_.size()) return;
  // No more triangles than the record has bytes: a damaged count asks for
  // no unbounded work.
  count = CheckedCount(count, stream.Stream() ? stream.Stream()->GetSize() : 0);
  std::vector<std::pair<int, CustomModelTri>> records;
  for (int i = 0; i < count; ++i) {
    int index = -1;
    CustomModelTri tri;
    tri.Load(stream, &index);
    records.emplace_back(index, std::move(tri));
  }
  // The triangles just read are not in the list yet and so are not shifted. They already carry the
  // numbering that holds once the vertex is back.
  ShiftCorners(triangles_, at, 1);
  vertices_.insert(vertices_.begin() + at, position);
  // Written in descending index order: inserted ascending.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const int index = it->first;
    if (index < 0 || static_cast<size_t>(index) > triangles_.size() ||
        !CornersValid(it->second, vertices_.size())) {
      continue;
    }
    // Going up from the lowest index, each former position is right by the time it is used,
    // because the triangles that stood before it are already back.
    triangles_.insert(triangles_.begin() + index, it->second);
  }
}

// ---- Flipping and the selection helpers.

void CustomModel::FlipTriangles(const std::vector<int>& triangles) {
  for (int index : triangles) {
    if (!InRange(index, triangles_.size())) continue;
    CustomModelTri& tri = triangles_[index];
    // Swapping the first and last corner reverses the winding, (4, 7, 9) becoming (9, 7, 4).
    // Normals and texture coordinates move with their vertices, so the picture stays in place. An
    // index listed twice is flipped back.
    std::swap(tri.v[0], tri.v[2]);
    std::swap(tri.normal[0], tri.normal[2]);
    std::swap(tri.uv[0], tri.uv[2]);
    for (Point3& normal : tri.normal) normal = normal.Negate();
  }
  // Unlike insertion, deletion and restoration, which change the lists and do not rebuild,
  // flipping does so itself, once after all triangles.
  Rebuild();
}

// Builds the vertex map anew on each call, so the result fits the current triangles even when the
// stored polygons are out of date, at the price of a pass over the model. A bad index gives an
// empty list.
void CustomModel::GetPolygonTriangles(int triangle, std::vector<int>& out, bool coplanar) const {
  out.clear();
  if (!InRange(triangle, triangles_.size())) return;
  VertexTriangleMap map;
  BuildVertexTriangleMap(map);
  std::vector<char> visited(triangles_.size(), 0);
  CollectPolygon(visited, map, triangle, out, coplanar, nullptr);
}

void CustomModel::SelectConnected() {
  VertexTriangleMap map;
  BuildVertexTriangleMap(map);
  // One list of marks serves all seeds and starts with the selected triangles marked, so the walks
  // from different seeds share what has been visited.
  std::vector<char> visited(triangles_.size(), 0);
  for (int index : selectedTriangles_) {
    if (InRange(index, triangles_.size())) visited[index] = 1;
  }
  std::vector<int> result;
  // Guards against a triangle entering the result more than once when several seeds find it.
  std::vector<char> taken(triangles_.size(), 0);
  for (int seed : selectedTriangles_) {
    if (!InRange(seed, triangles_.size())) continue;
    std::vector<int> found;
    CollectPolygon(visited, map, seed, found, false, nullptr);
    for (int index : found) {
      if (!InRange(index, triangles_.size()) || taken[index]) continue;
      taken[index] = 1;
      result.push_back(index);
    }
  }
  // Replaced after the loop, because the loop is still reading the old selection as its seeds.
  selectedTriangles_ = std::move(result);
}

// Extends the selection to the triangles with the same texture and shader. The pairs are gathered
// first because the selection is then cleared and built again in index order; an empty selection
// stays empty.
void CustomModel::SelectSameMaterial() {
  std::vector<std::pair<QString, int>> materials;
  for (int index : selectedTriangles_) {
    if (!InRange(index, triangles_.size())) continue;
    std::pair<QString, int> key(triangles_[index].texture, triangles_[index].shader);
    if (std::find(materials.begin(), materials.end(), key) == materials.end()) {
      materials.push_back(std::move(key));
    }
  }
  selectedTriangles_.clear();
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const CustomModelTri& tri = triangles_[i];
    for (const auto& [texture, shader] : materials) {
      // Texture names match here without regard to case, while the pairs above are compared
      // exactly. The list may thus hold two spellings of one name, and the break keeps a triangle
      // from being added for both.
      if (tri.shader == shader && tri.texture.compare(texture, Qt::CaseInsensitive) == 0) {
        selectedTriangles_.push_back(static_cast<int>(i));
        break;
      }
    }
  }
}

// ---- Help texts and the overlay.

int CustomModel::MapCommandString(int toolClassId, int stringId) const {
  constexpr int kSelectPointsHelp = 1709;
  constexpr int kSelectPolygonsHelp = 7129;
  // The text is exchanged for this one string and just while polygons are being edited in
  // sub-object mode; everything else goes to the base class.
  if (stringId == kSelectPointsHelp && editMode_ == kEditPolygons && SceneInSubObjectMode()) {
    return kSelectPolygonsHelp;
  }
  return Object::MapCommandString(toolClassId, stringId);
}

void CustomModel::DrawPlanOutline(RenderContext& context) {
  // Unselected objects, and all objects outside sub-object mode, get the normal outline of the
  // base class.
  if (!IsSelected() || !SceneInSubObjectMode()) {
    Object::DrawPlanOutline(context);
    return;
  }
  if (editMode_ == kEditPolygons) {
    // The selected faces filled with the selected-face picture (a
    // two-sided face from its back too), then the object's rectangle.
    ObjectRenderer* renderer = GetObjectRenderer();
    if (!renderer) return;
    for (int index : selectedTriangles_) {
      if (!InRange(index, triangles_.size())) continue;
      const CustomModelTri& tri = triangles_[index];
      if (!CornersValid(tri, vertices_.size())) continue;
      const Point3 front[3] = {WorldVertex(tri.v[0]), WorldVertex(tri.v[1]),
                               WorldVertex(tri.v[2])};
      renderer->DrawSelectedFace(context, front, kSelectedFaceKind);
      if (tri.twoSided) {
        const Point3 back[3] = {front[2], front[1], front[0]};
        renderer->DrawSelectedFace(context, back, kSelectedFaceKind);
      }
    }
    ScreenRect rect;
    if (GetScreenRect(rect, 0)) {
      rect.left -= kRectGrowth;
      rect.top -= kRectGrowth;
      rect.right += kRectGrowth;
      rect.bottom += kRectGrowth;
      renderer->DrawRectOutline(context, rect, false);
    }
    return;
  }
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  // One flag per vertex saves searching the selection for each vertex in the loop below.
  std::vector<char> selected(vertices_.size(), 0);
  for (int index : selectedVertices_) {
    if (InRange(index, vertices_.size())) selected[index] = 1;
  }
  for (size_t i = 0; i < vertices_.size(); ++i) {
    if (selected[i]) continue;
    target->DrawBillboard(WorldVertex(static_cast<int>(i)), UiMarker::kCtrlPoint, 4.0f, 4.0f,
                          kRenderKindScreenQuad, kWhite, 0.0f, true);
  }
  // A second pass, so that where markers coincide the selected one is drawn last.
  for (int index : selectedVertices_) {
    if (!InRange(index, vertices_.size())) continue;
    target->DrawBillboard(WorldVertex(index), UiMarker::kSelCtrlPoint, 4.0f, 4.0f,
                          kRenderKindScreenQuad, kWhite, 0.0f, true);
  }
}

