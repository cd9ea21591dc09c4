/*
 * Holds the read locks on device buffers and the builder that gathers triangle lists. Everything
 * the builder adds ends in AddVertex or AppendVertex for the corners and in AddIndices or
 * AddQuadIndices for the triangles. The welding flag set at construction decides whether vertices
 * live in the map or in the plain list, and readers go through Vertices() to get the right one.
 * Quads, fans and polygons are reduced to triangles, with texture coordinates projected from
 * positions where a matrix is used.
 */
#include "geometry/meshstorage.h"

#include "geometry/matrix4.h"
#include "geometry/tessellator.h"
#include "util/dxerror.h"

// Only negative results are failures; zero and positive success codes pass silently.
void CheckDirectXResult(long hr) {
  if (hr < 0) ReportDirectXError(hr);
}

// ---- Buffer locks.

void BufferLock::LockForReading(LockableBuffer* buffer, size_t size) {
  // Without a buffer nothing is locked, and a later Unlock has nothing to release.
  if (!buffer) return;
  const void* data = nullptr;
  const long hr = buffer->Lock(0, size, &data, kLockReadOnly);
  if (hr < 0) ReportDirectXError(hr);
  buffer_ = buffer;
  data_ = data;
}

// Clearing the pointers makes a second call do nothing, so the buffer is unlocked once per lock.
void BufferLock::Unlock() {
  if (buffer_) buffer_->Unlock();
  buffer_ = nullptr;
  data_ = nullptr;
}

// The count is in indices, the lock in bytes: 300 indices lock 600 bytes.
IndexBufferLock::IndexBufferLock(LockableBuffer* buffer, size_t count) {
  LockForReading(buffer, count * sizeof(uint16_t));
}

VertexBufferLock::VertexBufferLock(LockableBuffer* buffer, size_t count) {
  LockForReading(buffer, count * sizeof(Vertex));
}

// ---- MeshBuilder.

MeshBuilder::MeshBuilder(bool weld) : weld_(weld) {}

// The members go in reverse order: indices, extra values and plain
// vertices, then the vertex map.
MeshBuilder::~MeshBuilder() = default;

uint32_t MeshBuilder::AddVertex(const Vertex& vertex) {
  if (weld_) return map_.AddVertex(vertex);
  vertices_.push_back(vertex);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

// Extra values run parallel to the plain vertex list, so a welding builder stores nothing here and
// returns 0.
uint32_t MeshBuilder::AppendVertex(const Vertex& vertex, uint32_t extra) {
  if (weld_) return 0;
  vertices_.push_back(vertex);
  extraValues_.push_back(extra);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::AddIndices(uint32_t i0, uint32_t i1, uint32_t i2) {
  indices_.insert(indices_.end(), {i0, i1, i2});
}

// Splits along the i0-i2 diagonal with the same winding in both halves: 4, 5, 6, 7 gives 4, 5, 6
// and 4, 6, 7.
void MeshBuilder::AddQuadIndices(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
  indices_.insert(indices_.end(), {i0, i1, i2, i0, i2, i3});
}

size_t MeshBuilder::VertexCount() const { return Vertices().size(); }

const std::vector<Vertex>& MeshBuilder::Vertices() const {
  return weld_ ? map_.Vertices() : vertices_;
}

// Mixing AddVertex with AppendVertex makes the counts differ, and the answer is then false.
bool MeshBuilder::HasExtraValuePerVertex() const {
  return !extraValues_.empty() && extraValues_.size() == VertexCount();
}

// Indices go too, since they would point at vertices that no longer exist.
void MeshBuilder::ClearVertices() {
  map_.Clear();
  vertices_.clear();
  extraValues_.clear();
  indices_.clear();
}

// Named locals fix the order in which vertices are added; as call arguments their order would be
// unspecified.
void MeshBuilder::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  const uint32_t i0 = AddVertex(a);
  const uint32_t i1 = AddVertex(b);
  const uint32_t i2 = AddVertex(c);
  AddIndices(i0, i1, i2);
}

void MeshBuilder::AddQuadVertices(const Vertex& a, const Vertex& b, const Vertex& c,
                                  const Vertex& d) {
  const uint32_t i0 = AddVertex(a);
  const uint32_t i1 = AddVertex(b);
  const uint32_t i2 = AddVertex(c);
  const uint32_t i3 = AddVertex(d);
  AddQuadIndices(i0, i1, i2, i3);
}

// Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4, so each must be visible from the first.
void MeshBuilder::AddTriangleFan(const std::vector<Vertex>& vertices) {
  if (vertices.size() < 3) return;
  for (size_t i = 2; i < vertices.size(); ++i) {
    AddTriangle(vertices[0], vertices[i - 1], vertices[i]);
  }
}

void MeshBuilder::AddQuad(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3,
                          float textureScale, float textureOffset, const Point3* up) {
  // Equals (p1 - p0) x (p2 - p0); p3 has no say, so the quad should be flat. Corners (0,0,0),
  // (1,0,0), (1,1,0) give (0,0,1).
  Point3 normal = (p2 - p0).Cross(p0 - p1);
  if (normal.Normalize() < 0.00001f) return;
  Matrix4 texture;
  // The direction is passed as a second point, hence p0 + *up; without one, the edge from p0 to p1
  // serves.
  MakeDirectionalTextureMatrix(texture, p0, up ? p0 + *up : p1, normal, textureScale);
  const Point3* corners[4] = {&p0, &p1, &p2, &p3};
  Vertex quad[4];
  for (int k = 0; k < 4; ++k) {
    const Point3& p = *corners[k];
    const Point3 uv = Point3::Transform(p, texture);
    quad[k] = Vertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y};
    if (textureOffset != 0.0f) {
      quad[k].u += textureOffset;
      quad[k].v += textureOffset;
    }
  }
  AddQuadVertices(quad[0], quad[1], quad[2], quad[3]);
}

namespace {

Vertex Projected(const Vertex& vertex, const Matrix4& textureMatrix) {
  Vertex out = vertex;
  const Point3 uv = Point3::Transform(Point3(vertex.x, vertex.y, vertex.z), textureMatrix);
  out.u = uv.x;
  out.v = uv.y;
  return out;
}

}  // namespace

void MeshBuilder::AddQuadProjected(const Vertex vertices[4], const Matrix4& textureMatrix) {
  AddQuadVertices(Projected(vertices[0], textureMatrix), Projected(vertices[1], textureMatrix),
                  Projected(vertices[2], textureMatrix), Projected(vertices[3], textureMatrix));
}

void MeshBuilder::AddTriangleFanProjected(const std::vector<Vertex>& vertices,
                                          const Matrix4& textureMatrix) {
  std::vector<Vertex> projected;
  projected.reserve(vertices.size());
  for (const Vertex& v : vertices) projected.push_back(Projected(v, textureMatrix));
  AddTriangleFan(projected);
}

void MeshBuilder::AddPolygon(const std::vector<Point3>* contours, int contourCount,
                             const Point3& normal, const Matrix4& textureMatrix) {
  if (!contours || contourCount <= 0) return;
  Triangulator triangulator;
  if (!triangulator.Triangulate(contours, contourCount)) return;
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  const std::vector<Point3>& points = triangulator.GetVertices();
  if (indices.size() < 3 || points.empty()) return;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t corner[3];
    // All three indices are checked before any corner is added, so a skipped triangle leaves no
    // stray vertices.
    bool valid = true;
    for (int k = 0; k < 3; ++k) valid = valid && indices[t + k] < points.size();
    if (!valid) continue;
    for (int k = 0; k < 3; ++k) {
      const Point3& p = points[indices[t + k]];
      const Point3 uv = Point3::Transform(p, textureMatrix);
      // Corners are added per triangle, so only a welding builder can share them; otherwise two
      // triangles store six vertices.
      corner[k] = AddVertex(Vertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y});
    }
    AddIndices(corner[0], corner[1], corner[2]);
  }
}

PolygonSolid::~PolygonSolid() = default;
