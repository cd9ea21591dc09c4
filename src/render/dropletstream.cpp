#include "render/dropletstream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/texture.h"

namespace {

// The vertices the mesh really holds (its count, bounded by its buffer).
int HeldVertexCount(const Mesh& mesh) {
  const VertexBuffer* buffer = mesh.Vertices();
  if (!buffer) return 0;
  const int count = mesh.VertexCount();
  return count < static_cast<int>(buffer->Count()) ? count : static_cast<int>(buffer->Count());
}

// A sample coordinate truncated towards zero and taken, as an unsigned
// 32-bit number, modulo the picture's size. Values a float cannot turn into
// a whole number (not finite, or far outside any picture) read texel 0.
uint32_t WrapCoordinate(double value, uint32_t size) {
  const double whole = std::trunc(value);
  if (!std::isfinite(whole) || std::fabs(whole) >= 4.0e18) return 0;
  const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)));
  return bits % size;
}

struct PositionKey {
  float x, y, z;
  bool operator==(const PositionKey& other) const {
    return x == other.x && y == other.y && z == other.z;
  }
};

struct PositionHash {
  size_t operator()(const PositionKey& key) const {
    // +0 and -0 compare equal and must hash alike.
    auto bitsOf = [](float f) {
      if (f == 0.0f) f = 0.0f;
      uint32_t b = 0;
      std::memcpy(&b, &f, sizeof b);
      return static_cast<size_t>(b);
    };
    size_t h = bitsOf(key.x);
    h = h * 1000003u ^ bitsOf(key.y);
    h = h * 1000003u ^ bitsOf(key.z);
    return h;
  }
};

// The picture's texels as the stream reads them: level 0 of a 32-bit
// uncompressed texture.
struct TexelReader {
  const uint8_t* bits = nullptr;
  int pitch = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  uint8_t FirstByte(uint32_t column, uint32_t row) const {
    return bits[static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                static_cast<size_t>(column) * 4];
  }
};

}  // namespace

DropletStream::DropletStream() = default;
DropletStream::~DropletStream() = default;

void DropletStream::SetNozzleMesh(Mesh* mesh, float offset) {
  nozzle_ = mesh;
  offset_ = offset;
  restPositions_.clear();
  restNormals_.clear();
  groups_.clear();
  if (!mesh) return;
  const int count = HeldVertexCount(*mesh);
  if (count <= 0) return;
  const Vertex* vertices = mesh->Vertices()->Data();
  restPositions_.reserve(static_cast<size_t>(count));
  restNormals_.reserve(static_cast<size_t>(count));
  groups_.reserve(static_cast<size_t>(count));
  std::unordered_map<PositionKey, int, PositionHash> firstAt;
  firstAt.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    restPositions_.emplace_back(v.x, v.y, v.z);
    Point3 normal(v.nx, v.ny, v.nz);
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 0.0f) normal = Point3(normal.x / length, normal.y / length, normal.z / length);
    restNormals_.push_back(normal);
    const auto [it, inserted] = firstAt.emplace(PositionKey{v.x, v.y, v.z}, i);
    groups_.push_back(inserted ? i : it->second);
  }
}

void DropletStream::Displace(const Texture* texture, const Params& a, const Params& b, float x,
                             int normalsOption) {
  if (!nozzle_ || !texture || restPositions_.empty()) return;
  // Buffers shared with another mesh are not ours to move, and a mesh that
  // was rebuilt since it was taken no longer matches the rest state.
  if (!nozzle_->OwnsBuffers() ||
      HeldVertexCount(*nozzle_) != static_cast<int>(restPositions_.size()))
    return;

  // Locking changes the texture's lock records only; the picture itself is
  // read, never written.
  auto* picture = const_cast<Texture*>(texture);
  DeviceTexture* device = picture->GetD3DTexture();
  if (!device) return;
  const uint32_t format = device->Format();
  if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8 && format != kFormatA8B8G8R8 &&
      format != kFormatX8B8G8R8)
    return;
  TexelReader reader;
  reader.width = static_cast<uint32_t>(device->Width(0));
  reader.height = static_cast<uint32_t>(device->Height(0));
  if (reader.width == 0 || reader.height == 0) return;
  reader.bits = picture->LockLevel(1, &reader.pitch, 0);
  if (!reader.bits) return;

  std::vector<Vertex>& vertices = nozzle_->EditVertices()->Edit();
  const size_t count = restPositions_.size();
  for (size_t i = 0; i < count; ++i) {
    Vertex& vertex = vertices[i];
    const double u = vertex.u;
    const double v = vertex.v;
    const uint8_t sampleA = reader.FirstByte(
        WrapCoordinate(u * a[0] * reader.width, reader.width),
        WrapCoordinate((v * a[1] + static_cast<double>(x) * a[2]) * reader.height, reader.height));
    const uint8_t sampleB = reader.FirstByte(
        WrapCoordinate(u * b[0] * reader.width, reader.width),
        WrapCoordinate((v * b[1] + static_cast<double>(x) * b[2]) * reader.height, reader.height));
    const float push = a[3] * (offset_ + sampleA / 255.0f) + b[3] * (offset_ + sampleB / 255.0f);
    const Point3& rest = restPositions_[i];
    const Point3& normal = restNormals_[i];
    vertex.x = rest.x + normal.x * push;
    vertex.y = rest.y + normal.y * push;
    vertex.z = rest.z + normal.z * push;
  }
  picture->UnlockLevel(0);

  nozzle_->RecomputeNormals(normalsOption != 0);
  // Seams: every vertex of a shared position follows the first of them.
  std::vector<Vertex>& moved = nozzle_->EditVertices()->Edit();
  for (size_t i = 0; i < count; ++i) {
    const int first = groups_[i];
    if (first == static_cast<int>(i)) continue;
    const Vertex& lead = moved[static_cast<size_t>(first)];
    Vertex& follower = moved[i];
    follower.x = lead.x;
    follower.y = lead.y;
    follower.z = lead.z;
    follower.nx = lead.nx;
    follower.ny = lead.ny;
    follower.nz = lead.nz;
  }
  nozzle_->ComputeBounds();
}
