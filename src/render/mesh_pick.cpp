// Mesh picking through the picking tree, clipping by planes and surface
// areas for the materials list.

#include <algorithm>
#include <cmath>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/triangletree.h"
#include "util/edition.h"

namespace {

// The render class of water meshes, picked only when the pick asks for
// water.
constexpr int kWaterRenderClass = 5;

// The vertices and indices the mesh can read: its counts, never more than
// its buffers hold.
int ReadableVertices(const Mesh& mesh) {
  const VertexBuffer* buffer = mesh.Vertices();
  if (!buffer) return 0;
  // A negative count is raised to 0 before the cast. Cast directly, -1 would become a huge size_t
  // and the minimum would then pick the whole buffer.
  return static_cast<int>(
      std::min<size_t>(buffer->Count(), size_t(std::max(mesh.VertexCount(), 0))));
}

int ReadableIndices(const Mesh& mesh) {
  const IndexBuffer* buffer = mesh.Indices();
  if (!buffer) return 0;
  return static_cast<int>(
      std::min<size_t>(buffer->Count(), size_t(std::max(mesh.IndexCount(), 0))));
}

bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }

// The sign tells the side of the plane. The size is in units of the plane normal's length, which
// cancels in the clipper's ratio of two such values, so plane normals need not be of unit length.
float PlaneValue(const Plane& plane, const Vertex& v) {
  return plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d;
}

// a + (b - a) * t on all eight values.
Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
  return Vertex{a.x + (b.x - a.x) * t,    a.y + (b.y - a.y) * t,    a.z + (b.z - a.z) * t,
                a.nx + (b.nx - a.nx) * t, a.ny + (b.ny - a.ny) * t, a.nz + (b.nz - a.nz) * t,
                a.u + (b.u - a.u) * t,    a.v + (b.v - a.v) * t};
}

// The name part of a texture key "name*kind*values" (empty for the
// nameless one-colour textures).
QString TextureNameOfKey(const QString& key) {
  // Cuts at the first star: "brick*2*0.5" gives "brick", a key starting with a star gives an empty
  // name, and a key without a star is returned whole.
  const qsizetype star = key.indexOf(QLatin1Char('*'));
  return star < 0 ? key : key.left(star);
}

}  // namespace

// ---- Picking.

Point3 PickTransformPoint(const Point3& p, const Matrix4& matrix) {
  if (!IsPhotoEdition()) return Point3::Transform(p, matrix);
  Point3 out;
  return matrix.ProjectPoint(out, p);
}

MeshPickRay MeshPickRayFor(const Matrix4& world, const PickContext& context) {
  MeshPickRay ray;
  Matrix4 inverse = world;
  inverse.Invert();
  ray.origin = PickTransformPoint(context.origin, inverse);
  // Both ends are carried as points and subtracted afterwards, so the length comes out in mesh
  // units: under a world matrix that scales by 2, a pick 10 units long has length 5 here.
  const Point3 end = PickTransformPoint(context.end, inverse);
  ray.direction = end - ray.origin;
  ray.length = ray.direction.Normalize();
  ray.valid = IsFinite(ray.origin) && IsFinite(ray.direction) && std::isfinite(ray.length);
  return ray;
}

// Runs the cheap rejections first and the tree search last. The search happens in mesh space, but
// the hit is reported in world space; `hit` is written only when true is returned.
bool FindMeshHit(Mesh& mesh, const Matrix4& world, const MeshPickRay& ray, float limit,
                 const PickContext& context, MeshPickHit& hit) {
  if (mesh.IndexCount() <= 0) return false;
  const int renderClass = mesh.Material().RenderClass();
  if (renderClass == kWaterRenderClass && !(context.flags & PickContext::kWater)) return false;
  if (!ray.valid) return false;
  // The bounds are in mesh space like the ray, so no box has to be transformed. This must follow
  // the validity test, which keeps infinite and undefined numbers out of the box and tree
  // searches.
  if (!IntersectRayBox(mesh.Bounds(), ray.origin, ray.direction, ray.length)) return false;

  TriangleTree* tree = mesh.Tree();
  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!tree || !vertexBuffer || !indexBuffer) return false;
  const int vertexCount = ReadableVertices(mesh);
  const int indexCount = ReadableIndices(mesh);
  const Vertex* vertices = vertexBuffer->Data();
  const uint16_t* indices = indexBuffer->Data();
  // The build and the search below get the same arrays and the same clamped counts, so the tree's
  // triangles refer to the data being searched.
  if (!tree->IsBuilt()) tree->Build(vertices, indices, vertexCount, indexCount);

  Point3 localHit;
  Point3 localNormal;
  const bool firstHitOnly = (context.flags & PickContext::kFirstHit) != 0;
  const float length = limit < ray.length ? limit : ray.length;
  if (!tree->IntersectRay(vertices, indices, vertexCount, indexCount, ray.origin, ray.direction,
                          length, &localHit, nullptr, &localNormal, firstHitOnly, nullptr)) {
    return false;
  }
  hit.point = PickTransformPoint(localHit, world);
  // Measured between world points rather than taken from the ray: mesh-space lengths vary with
  // each mesh's scale and could not be compared between meshes.
  hit.distance = hit.point.Distance(context.origin);
  hit.renderClass = renderClass;
  if (context.flags & PickContext::kWantNormal) {
    hit.normal = TransformNormal(localNormal, world);
    hit.normal.Normalize();
  }
  return true;
}

// Overwrites the earlier hit without comparing, so the caller must first have found this one
// closer. The normal is copied under the same flag that made FindMeshHit fill it.
void RecordMeshHit(PickContext& context, const MeshPickHit& hit, Part* part) {
  context.bestDistance = hit.distance;
  context.hitPoint = hit.point;
  context.hasHit = true;
  context.hitPart = part;
  context.hitKind = hit.renderClass;
  if (context.flags & PickContext::kWantNormal) context.hitNormal = hit.normal;
}

// Once a first-hit pick has a hit, later meshes return at once. Otherwise the whole segment is
// searched and IsCloser decides in world distance whether this hit replaces the recorded one;
// `object` serves only that comparison.
void Mesh::Pick(const Matrix4& world, PickContext& context, Part* part, Object* object) {
  if (context.hasHit && (context.flags & PickContext::kFirstHit)) return;
  const MeshPickRay ray = MeshPickRayFor(world, context);
  MeshPickHit hit;
  if (!FindMeshHit(*this, world, ray, ray.length, context, hit)) return;
  if (!context.IsCloser(hit.distance, object)) return;
  RecordMeshHit(context, hit, part);
}

// ---- Clipping.

bool ClipVertexPolygon(std::vector<Vertex>& polygon, const Plane* planes, int planeCount) {
  if (polygon.size() < 3) {
    polygon.clear();
    return false;
  }
  std::vector<Vertex> next;
  // With no planes, or a null pointer, the loop does not run and the polygon is returned whole
  // with true.
  for (int k = 0; k < planeCount && planes; ++k) {
    const Plane& plane = planes[k];
    next.clear();
    next.reserve(polygon.size() * 2);
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const Vertex& p = polygon[i];
      // The modulo joins the last vertex back to the first, so the closing edge is clipped too.
      const Vertex& q = polygon[(i + 1) % n];
      const float dp = PlaneValue(plane, p);
      const float dq = PlaneValue(plane, q);
      if (dp >= 0.0f) {
        next.push_back(p);
        // A vertex exactly on the plane is its own crossing.
        if (dp > 0.0f && dq < 0.0f) next.push_back(Lerp(p, q, dp / (dp - dq)));
      } else if (dq > 0.0f) {
        // Entering edges interpolate from q, leaving edges from p, so both start at the kept end.
        // Values 3 and -1 give t = 3 / 4 from the vertex with 3, whichever way the edge runs. Two
        // triangles that share an edge in opposite directions therefore compute the same crossing
        // vertex, with no rounding difference between them.
        next.push_back(Lerp(q, p, dq / (dq - dp)));
      }
    }
    polygon.swap(next);
    if (polygon.size() < 3) {
      polygon.clear();
      return false;
    }
  }
  return true;
}

// Clips triangle by triangle into separate lists and replaces the mesh's buffers only at the end.
// The source pointers stay in use through the whole loop, and an early return leaves the mesh
// untouched.
void Mesh::ClipToPlanes(const std::vector<Plane>& planes) {
  Mesh& mesh = *this;
  if (!mesh.OwnsBuffers() || mesh.IndexCount() <= 0 || planes.empty()) return;
  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!vertexBuffer || !indexBuffer) return;
  const bool hadTangents = mesh.TangentStream() != nullptr;

  const int vertexCount = ReadableVertices(mesh);
  const int indexCount = ReadableIndices(mesh);
  const Vertex* vertices = vertexBuffer->Data();
  const uint16_t* indices = indexBuffer->Data();

  // 16-bit indices reach this many vertices.
  constexpr size_t kMaxVertices = 65536;
  VertexMap map;
  std::vector<uint16_t> newIndices;
  std::vector<Vertex> polygon;
  std::vector<uint32_t> fanIndices;
  for (int t = 0; t + 2 < indexCount; t += 3) {
    const uint16_t a = indices[t];
    const uint16_t b = indices[t + 1];
    const uint16_t c = indices[t + 2];
    // A triangle that names a vertex the mesh does not hold is dropped.
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    polygon.assign({vertices[a], vertices[b], vertices[c]});
    if (!ClipVertexPolygon(polygon, planes.data(), static_cast<int>(planes.size()))) continue;
    fanIndices.clear();
    for (const Vertex& v : polygon) fanIndices.push_back(map.AddVertex(v));
    // The pieces must stay within reach of 16-bit indices; otherwise the
    // mesh is left as it was rather than cut into garbage.
    if (map.Count() > kMaxVertices) return;
    // Cuts the polygon into a fan around its first vertex, which is valid because a triangle
    // clipped by planes stays convex. Five vertices give (0,1,2), (0,2,3) and (0,3,4). The casts
    // lose nothing, as the count was checked just above.
    for (size_t i = 1; i + 1 < fanIndices.size(); ++i) {
      newIndices.push_back(static_cast<uint16_t>(fanIndices[0]));
      newIndices.push_back(static_cast<uint16_t>(fanIndices[i]));
      newIndices.push_back(static_cast<uint16_t>(fanIndices[i + 1]));
    }
  }

  // A copy, not a reference into the mesh, because it must outlive the Release that follows.
  const RenderMaterial material = mesh.Material();
  mesh.Release();
  if (newIndices.size() > 3 && map.Count() >= 1) {
    const std::vector<Vertex>& kept = map.Vertices();
    mesh.CreateBuffers(static_cast<int>(kept.size()), static_cast<int>(newIndices.size() / 3),
                       material);
    mesh.EditVertices()->Edit() = kept;
    mesh.EditIndices()->Edit() = newIndices;
    // FindMeshHit rejects rays by these bounds before it looks at triangles, so they have to match
    // the new vertices.
    mesh.ComputeBounds();
  }
  if (hadTangents) mesh.UpdateTangents(true);
}

// ---- Surface areas.

void Mesh::AddToMaterialsList(std::vector<MaterialsListEntry>& entries,
                              const Matrix4& matrix) const {
  const Mesh& mesh = *this;
  const RenderMaterial& material = mesh.Material();
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const MaterialsListEntry& e) {
    return e.materialId == material.RenderClass();
  });
  // Entries are never created here: a mesh whose render class the caller did not list adds
  // nothing.
  if (entry == entries.end()) return;

  const QString textureName = TextureNameOfKey(material.TextureName());
  // The material carries no reference to an owning overlay here, so its
  // surfaces are never marked as owned.
  const bool owner = false;
  auto area =
      std::find_if(entry->areas.begin(), entry->areas.end(), [&](const MaterialsListArea& a) {
        return a.owner == owner && a.textureName.compare(textureName, Qt::CaseInsensitive) == 0;
      });
  if (area == entry->areas.end()) {
    entry->areas.push_back(MaterialsListArea{0.0f, owner, textureName});
    // The push may move the array and invalidate the old iterator, so it is taken again from the
    // end.
    area = entry->areas.end() - 1;
  }

  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!vertexBuffer || !indexBuffer) return;
  const int vertexCount = ReadableVertices(mesh);
  const int indexCount = ReadableIndices(mesh);
  const Vertex* vertices = vertexBuffer->Data();
  const uint16_t* indices = indexBuffer->Data();
  const int kind = entry->areaKind;
  // Summed in double and added to the float total once, so many small triangles do not each lose
  // precision against a large total.
  double sum = 0.0;
  std::vector<Point3> corners(3);
  for (int t = 0; t + 2 < indexCount; t += 3) {
    if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount ||
        indices[t + 2] >= vertexCount) {
      continue;
    }
    for (int k = 0; k < 3; ++k)
      corners[k] = Point3::Transform(PositionOf(vertices[indices[t + k]]), matrix);
    if (kind != 3) {
      // An unknown kind measures nothing, though the texture's row has already been added.
      if (kind < 0 || kind > 3) continue;
      Point3 normal;
      TriangleNormal(normal, corners[0], corners[1], corners[2]);
      const float limit = kind == 2 ? -0.1f : 0.5f;
      // 0.5 is the cosine of 60 degrees. A 45 degree roof (normal y about 0.71) counts for kinds
      // 0, 1 and 2, while a vertical wall (0) counts only for kind 2. Written as a negated test,
      // it also drops a triangle whose normal is undefined.
      if (!(normal.y >= limit)) continue;
    }
    sum += kind == 0 ? PolylineArea(corners) : PolygonArea3(corners);
  }
  area->area += static_cast<float>(sum);
}
