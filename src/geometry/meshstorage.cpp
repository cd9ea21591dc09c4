#include "geometry/meshstorage.h"

#include "util/dxerror.h"

void CheckDirectXResult(long hr) {
  if (hr < 0) ReportDirectXError(hr);
}

// ---- Buffer locks.

void BufferLock::LockForReading(LockableBuffer* buffer, size_t size) {
  if (!buffer) return;
  const void* data = nullptr;
  const long hr = buffer->Lock(0, size, &data, kLockReadOnly);
  if (hr < 0) ReportDirectXError(hr);
  buffer_ = buffer;
  data_ = data;
}

void BufferLock::Unlock() {
  if (buffer_) buffer_->Unlock();
  buffer_ = nullptr;
  data_ = nullptr;
}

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

uint32_t MeshBuilder::AppendVertex(const Vertex& vertex, uint32_t extra) {
  if (weld_) return 0;
  vertices_.push_back(vertex);
  extraValues_.push_back(extra);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::AddIndices(uint32_t i0, uint32_t i1, uint32_t i2) {
  indices_.insert(indices_.end(), {i0, i1, i2});
}

void MeshBuilder::AddQuadIndices(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
  indices_.insert(indices_.end(), {i0, i1, i2, i0, i2, i3});
}

size_t MeshBuilder::VertexCount() const { return Vertices().size(); }

const std::vector<Vertex>& MeshBuilder::Vertices() const {
  return weld_ ? map_.Vertices() : vertices_;
}

bool MeshBuilder::HasExtraValuePerVertex() const {
  return !extraValues_.empty() && extraValues_.size() == VertexCount();
}

void MeshBuilder::ClearVertices() {
  map_.Clear();
  vertices_.clear();
  extraValues_.clear();
  indices_.clear();
}
