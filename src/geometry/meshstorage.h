#pragma once
// The storage of the mesh builder that object geometry builders fill, and
// the read-only locks through which CPU code reads a mesh's vertex and index
// buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

struct BoundingBox;
struct Matrix4;
class Mesh;            // the rendering layer's mesh
class RenderMaterial;  // the rendering layer's material

// A failing device result (negative) goes to ReportDirectXError, which ends
// the program through the fatal path.
void CheckDirectXResult(long hr);

// A mesh buffer as CPU code reads it. Meshes keep a CPU copy of their
// vertices and indices; the mesh layer implements this over that copy.
class LockableBuffer {
 public:
  virtual ~LockableBuffer() = default;

  // Gives access to `size` bytes from `offset` through *data. Result: 0, or
  // a negative device code when the bytes cannot be given (for example when
  // the buffer holds fewer), leaving *data alone.
  virtual long Lock(size_t offset, size_t size, const void** data, uint32_t flags) = 0;
  virtual long Unlock() = 0;
};

// The lock flag for reading only.
inline constexpr uint32_t kLockReadOnly = 0x10;

// A held lock: the buffer and the pointer to its data. Unlock releases the
// buffer, if one is held, and clears both.
class BufferLock {
 public:
  BufferLock() = default;
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;
  ~BufferLock() { Unlock(); }

  void Unlock();
  bool IsLocked() const { return buffer_ != nullptr; }

 protected:
  // Locks `size` bytes from offset 0 read-only; a failure is fatal.
  void LockForReading(LockableBuffer* buffer, size_t size);
  const void* data_ = nullptr;

 private:
  LockableBuffer* buffer_ = nullptr;
};

// Reads the first `count` 16-bit indices of an index buffer. A null buffer
// gives an empty lock (no data).
class IndexBufferLock : public BufferLock {
 public:
  IndexBufferLock(LockableBuffer* buffer, size_t count);
  const uint16_t* Indices() const { return static_cast<const uint16_t*>(data_); }
};

// Reads the first `count` 32-byte vertices of a vertex buffer. A null
// buffer gives an empty lock (no data).
class VertexBufferLock : public BufferLock {
 public:
  VertexBufferLock(LockableBuffer* buffer, size_t count);
  const Vertex* Vertices() const { return static_cast<const Vertex*>(data_); }
};

// A solid that cuts polygons (a polygon BSP tree): the mesh builder keeps
// what a solid keeps of each triangle.
class PolygonSolid {
 public:
  virtual ~PolygonSolid();
  // Sorts the pieces of a convex polygon of full vertices: the kept pieces
  // are appended to `kept`, the others to `dropped` when given. keepMode -1
  // is the solid's own default.
  virtual void Classify(const std::vector<Vertex>& polygon,
                        std::vector<std::vector<Vertex>>& kept,
                        std::vector<std::vector<Vertex>>* dropped, int keepMode) const = 0;
};

// The CPU lists an object's geometry builder fills before they become
// meshes: vertices (welded through a VertexMap or kept as they come), an
// optional extra value per vertex (a colour) and three indices per
// triangle.
//
// The operations that read or make meshes (AddMesh, AddMeshes, MakeMesh,
// MakeMeshes, MakeMeshesClipped) belong to the rendering layer: they are
// defined in render/meshbuilder.cpp and need the hortane_render library.
//
// One mesh made by the builder holds at most kMaxMeshVertices vertices and
// kMaxMeshTriangles triangles; bigger contents are split into several.
class MeshBuilder {
 public:
  // weld: vertices go through the vertex map (equal vertices share an
  // index); otherwise every vertex is kept.
  explicit MeshBuilder(bool weld);
  virtual ~MeshBuilder();
  MeshBuilder(const MeshBuilder&) = delete;
  MeshBuilder& operator=(const MeshBuilder&) = delete;

  bool Welds() const { return weld_; }

  // The index of the vertex: welded, or appended without welding.
  uint32_t AddVertex(const Vertex& vertex);

  // Without welding appends the vertex with its extra value and returns its
  // index; with welding does nothing and returns 0.
  uint32_t AppendVertex(const Vertex& vertex, uint32_t extra);

  // One triangle.
  void AddIndices(uint32_t i0, uint32_t i1, uint32_t i2);
  // A quad as the triangles (i0, i1, i2) and (i0, i2, i3).
  void AddQuadIndices(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3);

  // Adds the three vertices in order and their triangle.
  void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  // Adds the four vertices and the triangles (a, b, c) and (a, c, d).
  void AddQuadVertices(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
  // The triangles (first, i - 1, i) for i = 2 .. n - 1, each as three added
  // vertices; fewer than three vertices add nothing.
  void AddTriangleFan(const std::vector<Vertex>& vertices);

  // A planar quad with the face normal (p2 - p0) x (p0 - p1) and texture
  // coordinates mapped along p0 -> p0 + up (or p0 -> p1 without up), scaled,
  // plus the offset on u and v. A degenerate face adds nothing.
  void AddQuad(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3,
               float textureScale, float textureOffset, const Point3* up);
  // The vertices with texture coordinates x, y of their positions through
  // the texture matrix.
  void AddQuadProjected(const Vertex vertices[4], const Matrix4& textureMatrix);
  void AddTriangleFanProjected(const std::vector<Vertex>& vertices, const Matrix4& textureMatrix);
  // Triangulates the contours (holes allowed); every output corner becomes
  // a vertex with the normal and texture coordinates through the matrix.
  void AddPolygon(const std::vector<Point3>* contours, int contourCount, const Point3& normal,
                  const Matrix4& textureMatrix);

  // ---- Shapes (meshbuilder_shapes.cpp).

  // The six faces of the box (top and bottom only when asked) as quads, the
  // corners through the matrix, with the texture scale and offset.
  void AddBox(const BoundingBox& box, const Matrix4& matrix,
                       float textureScale, bool top, bool bottom, float textureOffset);

  // A cylinder, or a cone or frustum, standing on the origin along +y with
  // `sides` sides (3 to 1024), radii at the bottom and top; caps where asked
  // and the radius is not 0. smooth: the side normals follow the round;
  // otherwise each side is flat. matrix (may be null) places the shape.
  void AddCylinder(float height, float bottomRadius, float topRadius,
                            bool topCap, bool bottomCap, float textureScale, int sides, bool smooth,
                            const Matrix4* matrix);

  // Walls raised by `height` along the outline (closed or open), the top
  // drawn in towards the centre of the outline's bounds by the taper (0 none,
  // 1 to a point). Neighbouring walls meeting within the smoothing angle
  // share their normals. skip (one byte per segment, may be null or short)
  // leaves out the walls whose byte is set. Caps (closed outlines only): the
  // bottom, and the top unless the taper is 1 or more. doubleSided without
  // caps gives every wall a back face.
  void AddExtrusion(const std::vector<Point3>& outline, bool closed,
                             float height, float taper, bool caps, float textureScale,
                             float smoothingAngle, const std::vector<uint8_t>* skip,
                             bool doubleSided);

  // Profiles turned about an axis parallel to z beside the axis points (in
  // the profile's plane after the profile rotation about y) by the sweep
  // angle (negative: the other way, about the other side of the bounds) in
  // `steps` steps (3 to 1024), the axis `axisOffset` away from the points'
  // bounds. Caps close a full turn of an open profile, and the ends of a
  // partial turn of closed profiles. axisOut (may be null) receives the two
  // end points of the axis.
  void AddLathe(const std::vector<Point3>& axisPoints,
                         const std::vector<std::vector<Point3>>& profiles, bool closed, int steps,
                         float sweep, float axisOffset, float profileRotation, bool caps,
                         float textureScale, bool smooth, std::vector<Point3>* axisOut);

  // ---- Meshes (rendering layer).

  // Copies the mesh's triangles in: positions through the matrix (when
  // given), normals through its upper 3 x 3 (not renormalised), the offset
  // added to u and v.
  void AddMesh(const Mesh& mesh, const Matrix4* matrix, float textureOffset);
  void AddMeshes(const std::vector<Mesh*>& meshes, const Matrix4* matrix, float textureOffset);
  // One mesh of the contents (indices cut to 16 bits); with clear the
  // builder is emptied. An empty builder gives a one-triangle placeholder.
  std::unique_ptr<Mesh> MakeMesh(const RenderMaterial& material, bool clear);
  // Appends the contents as one or more meshes within the limits.
  void MakeMeshes(std::vector<Mesh*>& meshes, const RenderMaterial& material, bool clear);
  // Cuts the triangles by each solid in turn and appends meshes of what is
  // kept (a placeholder triangle when nothing is).
  void MakeMeshesClipped(std::vector<Mesh*>& meshes, const RenderMaterial& material,
                         const std::vector<const PolygonSolid*>& solids, bool clear,
                         int keepMode);

  static constexpr size_t kMaxMeshVertices = 64000;
  static constexpr size_t kMaxMeshTriangles = 64000;

  // The vertices held: the map's array when welding, the plain list else.
  size_t VertexCount() const;
  const std::vector<Vertex>& Vertices() const;

  // The extra values, one per vertex appended with AppendVertex; they go
  // with a mesh only when there is exactly one per vertex.
  const std::vector<uint32_t>& ExtraValues() const { return extraValues_; }
  bool HasExtraValuePerVertex() const;

  const std::vector<uint32_t>& Indices() const { return indices_; }
  size_t TriangleCount() const { return indices_.size() / 3; }

  // Empties the vertex map, the lists and the indices.
  void ClearVertices();

 private:
  bool weld_;
  VertexMap map_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> extraValues_;
  std::vector<uint32_t> indices_;
};
