/*
 * Ripples a water mesh by displacing its vertices from a stored rest state, using bytes sampled
 * from a noise picture. SetMesh, CopyFrom or Load supplies that state, and Animate must find it
 * filled before it moves anything. Animate works in a fixed order: sample and displace, recompute
 * normals, close the seams, then refresh the bounds. Save and Load carry the rest state, not the
 * displaced vertices, through a stream.
 */
#include "render/environment/waterflowmesh.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/datastream.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// Positions ordered by x, then y, then z; coordinates within the weld
// tolerance of each other count as equal.
struct WeldOrder {
  static int Compare(float a, float b) {
    if (std::fabs(a - b) <= WaterFlowMesh::kWeldTolerance) return 0;
    return a < b ? -1 : 1;
  }
  bool operator()(const Point3& a, const Point3& b) const {
    if (int c = Compare(a.x, b.x)) return c < 0;
    if (int c = Compare(a.y, b.y)) return c < 0;
    return Compare(a.z, b.z) < 0;
  }
};

// The vertices the mesh really holds.
int HeldVertexCount(const Mesh& mesh) {
  const VertexBuffer* buffer = mesh.Vertices();
  if (!buffer) return 0;
  const int count = mesh.VertexCount();
  // The smaller of the declared count and the buffer's own count wins, so loops over this number
  // stay inside the buffer.
  return count < static_cast<int>(buffer->Count()) ? count : static_cast<int>(buffer->Count());
}

Point3 UnitOrZero(const Point3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is returned unchanged instead of being divided by zero. A vertex with such a
  // normal stays at its rest position in Animate.
  return length > 0.0f ? Point3(v.x / length, v.y / length, v.z / length) : v;
}

// A sample coordinate truncated toward zero to a 64-bit integer, taken as
// an unsigned 32-bit number, modulo the picture's size. Values no integer
// can hold read texel 0.
uint32_t WrapCoordinate(double value, uint32_t size) {
  const double whole = std::trunc(value);
  // The limit lies just below 2^63, about 9.22e18; converting a larger double to int64_t would be
  // undefined behaviour.
  if (!std::isfinite(whole) || std::fabs(whole) >= 9.2e18) return 0;
  // Negative values wrap through 2^32, not through the picture's size: -1.5 truncates to -1 and
  // becomes 4294967295, which gives 255 for size 256 but 95 for size 100.
  const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)));
  return bits % size;
}

// ---- Little-endian fields.

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  // The lowest byte goes first by shifting, so the record does not depend on the machine's byte
  // order.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }
void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

class FieldReader {
 public:
  explicit FieldReader(DataStream& stream) : stream_(stream) {}
  bool U32(uint32_t& value) {
    uint8_t bytes[4];
    if (stream_.Read(bytes, 4) != 4) return false;
    value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
            uint32_t{bytes[3]} << 24;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t bits = 0;
    if (!U32(bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
  }
  bool F32(float& value) {
    uint32_t bits = 0;
    if (!U32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  bool Points(std::vector<Point3>& out, int32_t count) {
    // Allocates before reading anything, so the caller must already have checked the count against
    // the bytes left; a negative one would turn into a huge size.
    out.resize(static_cast<size_t>(count));
    for (Point3& p : out)
      if (!F32(p.x) || !F32(p.y) || !F32(p.z)) return false;
    return true;
  }
  // Bytes left in the stream.
  uint32_t Remaining() {
    const uint32_t at = stream_.Tell();
    const uint32_t size = stream_.GetSize();
    // A position at or past the end gives 0 instead of wrapping round to a huge unsigned number.
    return size > at ? size - at : 0;
  }

 private:
  DataStream& stream_;
};

}  // namespace

WaterFlowMesh::WaterFlowMesh() = default;
WaterFlowMesh::~WaterFlowMesh() = default;

void WaterFlowMesh::Clear() {
  restPositions_.clear();
  restNormals_.clear();
  weldGroups_.clear();
}

void WaterFlowMesh::SetMesh(Mesh* mesh, float baseOffset) {
  // Stored before the early returns, so the offset is kept even when the mesh is null or has no
  // vertices.
  baseOffset_ = baseOffset;
  Clear();
  mesh_ = mesh;
  if (!mesh) return;
  const int count = HeldVertexCount(*mesh);
  if (count <= 0) return;
  const Vertex* vertices = mesh->Vertices()->Data();
  restPositions_.reserve(static_cast<size_t>(count));
  restNormals_.reserve(static_cast<size_t>(count));
  // The first index of every position, and where its group is in the list.
  std::map<Point3, int32_t, WeldOrder> firstAt;
  // Groups are made only when a second vertex turns up at a position. With vertices 0 and 2 in one
  // place and 1 elsewhere, 0 and 1 are merely recorded, then 2 creates the group with first 0 and
  // others {2}.
  std::map<int32_t, size_t> groupOf;
  for (int32_t i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    const Point3 position(v.x, v.y, v.z);
    restPositions_.push_back(position);
    restNormals_.push_back(UnitOrZero(Point3(v.nx, v.ny, v.nz)));
    const auto [it, inserted] = firstAt.emplace(position, i);
    if (inserted) continue;
    auto group = groupOf.find(it->second);
    if (group == groupOf.end()) {
      // The map keeps an index, not a pointer, because weldGroups_ may move its elements as it
      // grows. Its size before the push_back is the index of the new group.
      group = groupOf.emplace(it->second, weldGroups_.size()).first;
      weldGroups_.push_back(WeldGroup{it->second, {}});
    }
    weldGroups_[group->second].others.push_back(i);
  }
}

// The given mesh is not compared with the copied state here; Animate checks the vertex count
// before it moves anything.
void WaterFlowMesh::CopyFrom(Mesh* mesh, const WaterFlowMesh& other) {
  if (&other == this) {
    mesh_ = mesh;
    return;
  }
  mesh_ = mesh;
  restPositions_ = other.restPositions_;
  restNormals_ = other.restNormals_;
  weldGroups_ = other.weldGroups_;
  baseOffset_ = other.baseOffset_;
}

Texture* WaterFlowMesh::Animate(Texture* texture, const FlowWave& first, const FlowWave& second,
                                float time, bool normalise) {
  if (!mesh_ || !texture || restPositions_.empty()) return texture;
  // A mesh rebuilt since its rest state was taken (or loaded) no longer
  // matches it, and buffers shared with another mesh are not ours to move.
  if (!mesh_->OwnsBuffers() || HeldVertexCount(*mesh_) != VertexCount()) return texture;

  DeviceTexture* picture = texture->GetD3DTexture();
  if (!picture) return texture;
  const uint32_t format = picture->Format();
  // All four formats take 4 bytes per texel, which the column step in the sampler depends on.
  if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8 && format != kFormatA8B8G8R8 &&
      format != kFormatX8B8G8R8)
    return texture;
  const auto width = static_cast<uint32_t>(picture->Width(0));
  const auto height = static_cast<uint32_t>(picture->Height(0));
  if (width == 0 || height == 0) return texture;
  int pitch = 0;
  const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
  if (!bits) {
    AppLog("WaterFlowMesh::Animate: the noise picture cannot be read");
    return texture;
  }
  auto sample = [&](const FlowWave& wave, double u, double v) {
    // Only rows scroll with time. For height 256, v 0.5, vScale 1, time 2 and timeScale 0.25 the
    // row is 256 x (0.5 + 0.5) = 256, which wraps to 0.
    const uint32_t row = WrapCoordinate(
        height * (v * wave.vScale + static_cast<double>(time) * wave.timeScale), height);
    const uint32_t column = WrapCoordinate(width * (u * wave.uScale), width);
    // Rows are stepped by the pitch because a locked row may be padded beyond width x 4 bytes.
    return bits[static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                static_cast<size_t>(column) * 4];
  };

  std::vector<Vertex>& vertices = mesh_->EditVertices()->Edit();
  const size_t count = restPositions_.size();
  for (size_t i = 0; i < count; ++i) {
    Vertex& vertex = vertices[i];
    const uint8_t s1 = sample(first, vertex.u, vertex.v);
    const uint8_t s2 = sample(second, vertex.u, vertex.v);
    // The base offset shifts each sample before weighting. With base -0.25, weights 1 and 0.5 and
    // samples 255 and 0, the offset is 0.75 x 1 - 0.25 x 0.5 = 0.625.
    const float offset = (s1 / 255.0f + baseOffset_) * first.weight +
                         (s2 / 255.0f + baseOffset_) * second.weight;
    const Point3& rest = restPositions_[i];
    const Point3& normal = restNormals_[i];
    vertex.x = rest.x + normal.x * offset;
    vertex.y = rest.y + normal.y * offset;
    vertex.z = rest.z + normal.z * offset;
  }
  // The sampler reads the locked bits directly, so the unlock has to wait until the last vertex is
  // done; there is no early return between lock and unlock.
  texture->UnlockLevel(0);

  // Needs the displaced positions, and must precede the weld loop, which copies the resulting
  // normals.
  mesh_->RecomputeNormals(normalise);
  std::vector<Vertex>& moved = mesh_->EditVertices()->Edit();
  for (const WeldGroup& group : weldGroups_) {
    // Vertices at one position can have different texture coordinates or rest normals and so move
    // apart. Followers take the lead's position and normal but keep their own u and v.
    const Vertex& lead = moved[static_cast<size_t>(group.first)];
    for (int32_t index : group.others) {
      Vertex& follower = moved[static_cast<size_t>(index)];
      follower.x = lead.x;
      follower.y = lead.y;
      follower.z = lead.z;
      follower.nx = lead.nx;
      follower.ny = lead.ny;
      follower.nz = lead.nz;
    }
  }
  // Comes last so that the bounds are taken from the welded positions.
  mesh_->ComputeBounds();
  return texture;
}

bool WaterFlowMesh::Save(DataStream& stream, const Point3& offset) const {
  std::vector<uint8_t> out;
  // The 24 bytes are a position and a normal of three floats each; the weld groups come on top.
  // Four vertices with one group of two take 20 + 96 + 12 = 128 bytes.
  out.reserve(kHeaderSize + restPositions_.size() * 24);
  PutU32(out, kTag);
  PutU32(out, kVersion);
  PutI32(out, static_cast<int32_t>(restPositions_.size()));
  PutI32(out, static_cast<int32_t>(weldGroups_.size()));
  PutF32(out, baseOffset_);
  for (const Point3& p : restPositions_) {
    // Only positions are moved by the offset; normals are directions, which a translation does not
    // change.
    PutF32(out, p.x + offset.x);
    PutF32(out, p.y + offset.y);
    PutF32(out, p.z + offset.z);
  }
  for (const Point3& n : restNormals_) {
    PutF32(out, n.x);
    PutF32(out, n.y);
    PutF32(out, n.z);
  }
  for (const WeldGroup& group : weldGroups_) {
    PutI32(out, group.first);
    PutI32(out, static_cast<int32_t>(group.others.size()));
    for (int32_t index : group.others) PutI32(out, index);
  }
  // The record is built in memory and written in one call, so a single comparison detects a short
  // write.
  return stream.Write(out.data(), static_cast<uint32_t>(out.size())) == out.size();
}

bool WaterFlowMesh::Load(DataStream& stream, Mesh* mesh) {
  FieldReader in(stream);
  uint32_t tag = 0, version = 0;
  int32_t vertexCount = 0, groupCount = 0;
  float baseOffset = 0.0f;
  if (!in.U32(tag) || !in.U32(version) || !in.I32(vertexCount) || !in.I32(groupCount) ||
      !in.F32(baseOffset)) {
    AppLog("WaterFlowMesh::Load: the record is cut short");
    return false;
  }
  if (tag != kTag) return false;
  // Every vertex takes 24 bytes and every group at least 8, so the counts
  // can be checked against what the stream still holds before anything is
  // allocated.
  const uint64_t remaining = in.Remaining();
  // The sum is done in 64 bits so that it cannot overflow: 100 vertices and 2 groups need at least
  // 2416 bytes. Groups cannot outnumber vertices, since each has its own first vertex.
  if (vertexCount < 0 || vertexCount > kMaxVertices || groupCount < 0 ||
      groupCount > vertexCount || uint64_t(vertexCount) * 24 + uint64_t(groupCount) * 8 > remaining) {
    AppLog("WaterFlowMesh::Load: damaged record (%d vertices, %d weld groups)", vertexCount,
           groupCount);
    return false;
  }
  std::vector<Point3> positions, normals;
  std::vector<WeldGroup> groups(static_cast<size_t>(groupCount));
  bool ok = in.Points(positions, vertexCount) && in.Points(normals, vertexCount);
  for (WeldGroup& group : groups) {
    if (!ok) break;
    int32_t others = 0;
    // Animate indexes the vertices with these numbers unchecked, so they are checked here. The
    // others must be fewer than the vertices because the first is not among them, and their bytes
    // must still be in the stream before the resize.
    ok = in.I32(group.first) && in.I32(others) && group.first >= 0 &&
         group.first < vertexCount && others >= 0 && others < vertexCount &&
         uint64_t(others) * 4 <= in.Remaining();
    if (!ok) break;
    group.others.resize(static_cast<size_t>(others));
    for (int32_t& index : group.others) {
      ok = in.I32(index) && index >= 0 && index < vertexCount;
      if (!ok) break;
    }
  }
  if (!ok) {
    AppLog("WaterFlowMesh::Load: damaged record (a weld group or the vertices are cut short or "
           "out of range)");
    return false;
  }
  // Members are assigned only after the whole record has been read and checked, so a failed load
  // leaves the previous mesh and rest state in place.
  mesh_ = mesh;
  baseOffset_ = baseOffset;
  restPositions_ = std::move(positions);
  restNormals_ = std::move(normals);
  weldGroups_ = std::move(groups);
  return true;
}
