#pragma once
// The storage of the mesh builder that object geometry builders fill, and
// the read-only locks through which CPU code reads a mesh's vertex and index
// buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vertex.h"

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

// The CPU lists an object's geometry builder fills before they become
// meshes: vertices (welded through a VertexMap or kept as they come), an
// optional extra value per vertex and three indices per triangle.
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

  // The vertices held: the map's array when welding, the plain list else.
  size_t VertexCount() const;
  const std::vector<Vertex>& Vertices() const;

  // The extra values, one per vertex appended with AppendVertex; they go
  // with a mesh only when there is exactly one per vertex.
  const std::vector<uint32_t>& ExtraValues() const { return extraValues_; }
  bool HasExtraValuePerVertex() const;

  const std::vector<uint32_t>& Indices() const { return indices_; }

  // Empties the vertex map, the lists and the indices.
  void ClearVertices();

 private:
  bool weld_;
  VertexMap map_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> extraValues_;
  std::vector<uint32_t> indices_;
};
