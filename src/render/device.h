#pragma once
// The drawing device as meshes and models reach it, and the buffers they
// hand it.
//
// Meshes keep their vertices, indices and per-vertex streams in memory
// (DeviceArray). A device that draws on a graphics card uploads a buffer
// when it is first bound and again whenever its generation has changed
// since the upload; the buffer's id keys the device's copy. Nothing here
// talks to a graphics API.
//
// Exactly one device is current at a time (SetDevice). NullDevice
// (nulldevice.h) draws nothing and records every call, for tests.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

// ---- Buffers.

// A block of drawing data kept in memory. Reading goes through Lock (the
// read-only locks of meshstorage.h) or the typed accessors of DeviceArray;
// every write gives the buffer a new generation.
class DeviceBuffer : public LockableBuffer {
 public:
  DeviceBuffer();
  ~DeviceBuffer() override;
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;

  // Unique for the life of the process; never 0.
  uint64_t Id() const { return id_; }
  // Changes (to a process-wide unique value) whenever the contents may have
  // changed.
  uint64_t Generation() const { return generation_; }

  virtual const void* Bytes() const = 0;
  virtual size_t ByteSize() const = 0;

  // LockableBuffer: read access to [offset, offset + size); a range beyond
  // the buffer fails with D3DERR_INVALIDCALL and leaves *data alone.
  long Lock(size_t offset, size_t size, const void** data, uint32_t flags) override;
  long Unlock() override;

 protected:
  void Touch();

 private:
  uint64_t id_;
  uint64_t generation_;
};

// A buffer of `T` records (vertices, 16-bit indices, 32-bit colours).
template <typename T>
class DeviceArray final : public DeviceBuffer {
 public:
  explicit DeviceArray(size_t count = 0) : items_(count) {}
  DeviceArray(const T* first, size_t count) : items_(first, first + count) {}

  size_t Count() const { return items_.size(); }
  const T* Data() const { return items_.data(); }
  const std::vector<T>& Items() const { return items_; }
  // Write access; the buffer takes a new generation.
  std::vector<T>& Edit() {
    Touch();
    return items_;
  }
  T* EditData() { return Edit().data(); }

  const void* Bytes() const override { return items_.data(); }
  size_t ByteSize() const override { return items_.size() * sizeof(T); }

 private:
  std::vector<T> items_;
};

// One entry of a second texture-coordinate stream (light-map coordinates):
// 8 bytes per vertex.
struct TexCoord2 {
  float u = 0.0f;
  float v = 0.0f;
};

using VertexBuffer = DeviceArray<Vertex>;       // 32-byte mesh vertices
using IndexBuffer = DeviceArray<uint16_t>;      // 16-bit indices, three per triangle
using StreamBuffer = DeviceArray<uint32_t>;     // colour or tangent stream, 4 bytes a vertex
using TexCoordBuffer = DeviceArray<TexCoord2>;  // second texture coordinates

// A 16-byte line vertex: position and ARGB colour.
struct LineVertex {
  float x, y, z;
  uint32_t colour;
};

// ---- Cull modes.

inline constexpr uint32_t kCullNone = 1;
inline constexpr uint32_t kCullClockwise = 2;
inline constexpr uint32_t kCullCounterClockwise = 3;

// ---- The device.

class Device {
 public:
  Device();
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // True on the software device: callers leave out costly work (tangent
  // streams, light maps).
  virtual bool IsLowEnd() const = 0;

  // Render kind (0 to 135) of the following draws.
  virtual void SetRenderKind(int kind);
  int GetRenderKind() const { return renderKind_; }

  // The cull mode (kCull*; counter-clockwise by default).
  virtual void SetCullMode(uint32_t mode);
  uint32_t GetCullMode() const { return cullMode_; }

  // While set, draws are made in grey (the device substitutes grey kinds).
  bool GetGreyFlag() const { return greyFlag_; }
  void SetGreyFlag(bool grey) { greyFlag_ = grey; }

  // Set for the duration of an off-screen render.
  bool IsOffscreen() const { return offscreen_; }
  void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }

  // Textures by their key text ("name*kind*values"); an empty key binds the
  // plain default texture.
  virtual void SetTexture0(const QString& key) = 0;
  virtual void SetTexture1(const QString& key) = 0;
  virtual void SetTexture2(const QString& key) = 0;
  virtual void SetTexture3(const QString& key) = 0;
  virtual void SetTexture4(const QString& key) = 0;

  virtual void SetDiffuseColor(float r, float g, float b, float a) = 0;
  virtual void SetPhongSpecular(float specular) = 0;
  virtual void SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) = 0;
  virtual void SetWorldToUV(const Matrix4& matrix) = 0;

  virtual void SetTransforms(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                             const Matrix4& worldView, const Matrix4& worldViewProjection) = 0;

  // Stream 0 with a stride of 32 bytes.
  virtual void SetStream32(const VertexBuffer* buffer) = 0;
  // A per-vertex 4-byte stream (colours, or tangents through
  // SetColorStream2) on the given stream number.
  virtual void SetColorStream(const StreamBuffer* buffer, int stream) = 0;
  virtual void SetColorStream2(const StreamBuffer* buffer, int stream) = 0;
  // Stream 1, stride 8.
  virtual void SetTexCoordStream(const TexCoordBuffer* buffer) = 0;
  virtual void SetIndices(const IndexBuffer* buffer) = 0;

  virtual void BeginPass(int pass) = 0;
  virtual void EndPass() = 0;
  virtual bool InPass() const = 0;

  // An indexed triangle list from the bound streams and indices.
  virtual void DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                               int triangleCount) = 0;
  // count / 2 lines from memory.
  virtual void DrawLineList(const LineVertex* vertices, int count) = 0;

  // ---- Render-kind mappings.

  // The kind that draws a mesh into a depth pass, or -1 for none.
  static int DepthKind(int kind);
  // The kind that lights through a per-vertex colour stream.
  static int VertexLitKind(int kind);
  // The kind without light map or vertex lighting.
  static int UnlitKind(int kind);
  // The light-mapped kind, or -1 for none.
  static int LightmappedKind(int kind);

 private:
  int renderKind_ = 0;
  uint32_t cullMode_ = kCullCounterClockwise;
  bool greyFlag_ = false;
  bool offscreen_ = false;
};

// The current device, or null.
Device* GetDevice();
// Makes the device current (null for none); returns the previous one.
Device* SetDevice(Device* device);
