#include "render/swdevice.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/color.h"
#include "render/offscreenscene.h"
#include "render/pixelops.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/surfaceops.h"
#include "render/swclip.h"
#include "render/swrasterizer.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/dxerror.h"

namespace swdevice_detail {

// The rasterizer's span routines read ahead of and behind the drawing
// areas; the allocations keep spare bytes in front of them.
constexpr size_t kDepthSpare = 4096;
constexpr size_t kStencilSpare = 4096;
constexpr size_t kStencilAreaOffset = 1024;
constexpr size_t kBufferAlignment = 16;

// Render kinds whose lines are drawn in 3-D (with depth test), the second
// also writing depth.
constexpr int kKindLine3d = 65;
constexpr int kKindLine3dWriteDepth = 66;

// Fans up to this many indices build them on the stack.
constexpr int kFanStackIndices = 256;

// The message of a screen in a colour depth the device cannot show.
constexpr int kColourDepthMessage = 6212;

// D3D numbers of the display formats without a texel format of their own.
constexpr uint32_t kDisplayR8G8B8 = 20;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBlock = std::unique_ptr<uint8_t, FreeDeleter>;

AlignedBlock AllocateAligned(size_t bytes) {
  const size_t rounded = (bytes + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
  return AlignedBlock(static_cast<uint8_t*>(std::aligned_alloc(kBufferAlignment, rounded)));
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The display format of a screen of the colour depth, or kFormatUnknown
// for a depth the device cannot show.
uint32_t DisplayFormatOfDepth(int depth) {
  switch (depth) {
    case 16:
      return kFormatR5G6B5;
    case 24:
      return kDisplayR8G8B8;
    case 32:
      return kFormatX8R8G8B8;
    default:
      return kFormatUnknown;
  }
}

// The size in pixels of what the window shows.
QSize WindowPixelSize(const QWindow* window) {
  return window->size() * window->devicePixelRatio();
}

// The device's user clip planes for the clipper while one draw lasts; none
// afterwards, so that nothing else drawing through the rasterizer is
// clipped by them.
class ClipPlaneScope {
 public:
  explicit ClipPlaneScope(const Device& device) {
    UserClipPlanes planes;
    planes.mask = device.GetClipPlaneMask();
    if (planes.mask == 0) return;
    for (int i = 0; i < kMaxUserClipPlanes && i < Device::kMaxClipPlanes; ++i) {
      const Plane p = device.GetClipPlane(i);
      planes.planes[i][0] = p.a;
      planes.planes[i][1] = p.b;
      planes.planes[i][2] = p.c;
      planes.planes[i][3] = p.d;
    }
    SetUserClipPlanes(planes);
    set_ = true;
  }
  ~ClipPlaneScope() {
    if (set_) SetUserClipPlanes(UserClipPlanes());
  }
  ClipPlaneScope(const ClipPlaneScope&) = delete;
  ClipPlaneScope& operator=(const ClipPlaneScope&) = delete;

 private:
  bool set_ = false;
};

}  // namespace swdevice_detail

namespace swdd = swdevice_detail;

// The memory the device draws into: colour target, depth and stencil, and
// the kept still frame.
struct SwDevice::Buffers {
  int width = 0;
  int height = 0;
  swdd::AlignedBlock depth;
  swdd::AlignedBlock stillDepth;
  swdd::AlignedBlock stencil;
  DeviceTexturePtr colour;
  DeviceTexturePtr stillColour;

  size_t Pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  uint32_t* DepthArea() const { return reinterpret_cast<uint32_t*>(depth.get() + swdd::kDepthSpare); }
  uint32_t* StillDepthArea() const {
    return reinterpret_cast<uint32_t*>(stillDepth.get() + swdd::kDepthSpare);
  }
  uint8_t* StencilArea() const { return stencil.get() + swdd::kStencilAreaOffset; }

  // Buffers of the size, or null when the size is out of range or memory
  // runs out.
  static std::unique_ptr<Buffers> Make(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxDeviceTextureSide ||
        height > kMaxDeviceTextureSide) {
      return nullptr;
    }
    auto buffers = std::make_unique<Buffers>();
    buffers->width = width;
    buffers->height = height;
    const size_t pixels = buffers->Pixels();
    buffers->depth = swdd::AllocateAligned(pixels * 4 + swdd::kDepthSpare);
    buffers->stillDepth = swdd::AllocateAligned(pixels * 4 + swdd::kDepthSpare);
    buffers->stencil = swdd::AllocateAligned(pixels + swdd::kStencilSpare);
    buffers->colour = DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolScratch);
    buffers->stillColour = DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolScratch);
    if (!buffers->depth || !buffers->stillDepth || !buffers->stencil || !buffers->colour ||
        !buffers->stillColour) {
      return nullptr;
    }
    std::memset(buffers->depth.get(), 0xFF, pixels * 4 + swdd::kDepthSpare);
    std::memset(buffers->stillDepth.get(), 0xFF, pixels * 4 + swdd::kDepthSpare);
    std::memset(buffers->stencil.get(), 0, pixels + swdd::kStencilSpare);
    return buffers;
  }
};

// ---- Life cycle.

SwDevice::SwDevice() : rasterizer_(std::make_unique<SwRasterizer>()) {
  ResetRasterizer();
}

SwDevice::~SwDevice() {
  // Nothing filed may draw into buffers that are going.
  rasterizer_->Reset();
  backingStore_.reset();
  for (ResRef<Texture>& texture : stageTextures_) texture.Release();
}

bool SwDevice::Init(QWindow* deviceWindow, QWindow* walkthroughWindow) {
  return Device::Init(deviceWindow, walkthroughWindow);
}

bool SwDevice::CreateDevice() {
  AppLog("Software renderer: Creating device.");
  // The frames are shown through Qt, which converts to whatever the screen
  // holds; it still has to be one of the depths the program is made for.
  QWindow* window = PresentWindow();
  QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    screen = QGuiApplication::primaryScreen();
  displayFormat_ = kFormatX8R8G8B8;
  if (screen != nullptr) {
    displayFormat_ = swdd::DisplayFormatOfDepth(screen->depth());
    if (displayFormat_ == kFormatUnknown) {
      GetAppServices()->FatalErrorId(swdd::kColourDepthMessage, QString());
      return false;
    }
  }
  AppLog("Using display format %s", PixelFormatName(displayFormat_).toUtf8().constData());

  if (window != nullptr) {
    EnsureRasterWindow(window);
    const QSize size = swdd::WindowPixelSize(window);
    if (!size.isEmpty()) backBufferSize_ = size;
  }
  stillFrame_ = kStillNone;
  buffers_ = Buffers::Make(backBufferSize_.width(), backBufferSize_.height());
  if (!buffers_) {
    AppLog("CreateDevice failed: %s (%XH). Giving up.", "no memory for the frame buffers",
           static_cast<unsigned>(static_cast<uint32_t>(kErrOutOfMemory)));
    return false;
  }
  created_ = true;
  SetViewport(ScreenRect(0, 0, backBufferSize_.width(), backBufferSize_.height()));
  AppLog("Device creation succeeded Using HAL device.");
  return true;
}

void SwDevice::Reset() {
  if (!created_) {
    AppLog("Device reset failed");
    return;
  }
  if (QWindow* window = PresentWindow()) {
    const QSize size = swdd::WindowPixelSize(window);
    if (!size.isEmpty()) backBufferSize_ = size;
  }
  SetViewport(ScreenRect(0, 0, backBufferSize_.width(), backBufferSize_.height()));
}

void SwDevice::DeviceReset() {
  Device::DeviceReset();
  if (!created_) return;
  rasterizer_->Flush();
  if (!buffers_ || buffers_->width != backBufferSize_.width() ||
      buffers_->height != backBufferSize_.height()) {
    std::unique_ptr<Buffers> made = Buffers::Make(backBufferSize_.width(), backBufferSize_.height());
    if (!made) {
      ReportDirectXError(kErrOutOfMemory);
      return;
    }
    buffers_ = std::move(made);
    stillFrame_ = kStillNone;
  }
  ResetRasterizer();
}

void SwDevice::OnWindowResized() {
  // The buffers take the window's new size when the next frame begins.
}

void SwDevice::SetBackBufferSize(int width, int height) {
  backBufferSize_ = QSize(std::max(width, 1), std::max(height, 1));
  if (!created_) return;
  rasterizer_->Flush();
  std::unique_ptr<Buffers> made = Buffers::Make(backBufferSize_.width(), backBufferSize_.height());
  if (!made) return;
  buffers_ = std::move(made);
  stillFrame_ = kStillNone;
  SetViewport(ScreenRect(0, 0, backBufferSize_.width(), backBufferSize_.height()));
  PointRasterizerAtBuffers();
}

// ---- The rasterizer's state.

void SwDevice::PointRasterizerAtBuffers() {
  SwRasterState& state = rasterizer_->State();
  const ScreenRect viewport = GetViewportRect();
  // The rasterizer never draws outside the buffers, whatever the viewport.
  const int bufferWidth = buffers_ ? buffers_->width : 0;
  const int bufferHeight = buffers_ ? buffers_->height : 0;
  const int width = std::clamp(viewport.Width(), 0, bufferWidth);
  const int height = std::clamp(viewport.Height(), 0, bufferHeight);
  state.width = width;
  state.height = height;
  state.widthF = static_cast<float>(width);
  state.heightF = static_cast<float>(height);
  state.halfWidth = state.widthF * 0.5f;
  state.halfHeight = state.heightF * 0.5f;
  if (!buffers_) {
    state.colourBits = nullptr;
    state.depthBits = nullptr;
    state.stencilBits = nullptr;
    state.colourPitch = state.depthPitch = state.stencilPitch = 0;
    return;
  }
  state.colourBits = reinterpret_cast<uint32_t*>(buffers_->colour->MutableBits(0));
  state.colourPitch = buffers_->colour->Pitch(0) / 4;
  state.depthBits = buffers_->DepthArea();
  state.depthPitch = bufferWidth;
  state.stencilBits = buffers_->StencilArea();
  state.stencilPitch = bufferWidth;
}

void SwDevice::ResetRasterizer() {
  rasterizer_->Reset();
  PointRasterizerAtBuffers();
  for (ResRef<Texture>& texture : stageTextures_) texture.Release();
  ClearSources();
  inPass_ = false;
}

void SwDevice::ClearSources() {
  std::fill(std::begin(sources_), std::end(sources_), nullptr);
  stream16Offset_ = 0;
}

// ---- States.

void SwDevice::SetDefaultStates() { Device::SetDefaultStates(); }

void SwDevice::SetViewport(const ScreenRect& rect) {
  Device::SetViewport(rect);
  SwRasterState& state = rasterizer_->State();
  const int bufferWidth = buffers_ ? buffers_->width : 0;
  const int bufferHeight = buffers_ ? buffers_->height : 0;
  const int width = std::clamp(rect.Width(), 0, bufferWidth);
  const int height = std::clamp(rect.Height(), 0, bufferHeight);
  if (width == state.width && height == state.height) return;
  // Filed draws belong to the old screen.
  rasterizer_->Flush();
  state.width = width;
  state.height = height;
  state.widthF = static_cast<float>(width);
  state.heightF = static_cast<float>(height);
  state.halfWidth = state.widthF * 0.5f;
  state.halfHeight = state.heightF * 0.5f;
}

int SwDevice::GetMaxRenderTargetSize(int /*side*/) { return 2048; }

void SwDevice::SetStencil(int enable, int /*compare*/, int /*passOp*/, int reference) {
  SwRasterState& state = rasterizer_->State();
  if (enable != -1) state.stencilEnable = enable != 0;
  if (reference != -1) {
    state.stencilRef = state.stencilEnable ? static_cast<uint8_t>(reference & 0xFF) : 0;
  }
}

bool SwDevice::StencilEnabled() const { return rasterizer_->State().stencilEnable; }

int SwDevice::StencilReference() const { return rasterizer_->State().stencilRef; }

void SwDevice::SetCullMode(uint32_t mode) {
  Device::SetCullMode(mode);
  rasterizer_->State().cull = mode == kCullClockwise;
}

void SwDevice::SetRegionAlphaRef(int /*reference*/) {}

void SwDevice::SetRenderKind(int kind) {
  Device::SetRenderKind(kind);
  rasterizer_->State().renderKind = renderKind_;
}

// ---- Resources: all in memory, where the rasterizer reads them.

long SwDevice::CreateVertexBuffer(uint32_t length, uint32_t /*usage*/, uint32_t /*fvf*/,
                                  uint32_t /*pool*/, std::shared_ptr<RawBuffer>* out) {
  if (out == nullptr) return kErrInvalidCall;
  *out = std::make_shared<RawBuffer>(length);
  return kDeviceOk;
}

long SwDevice::CreateIndexBuffer(uint32_t length, uint32_t /*usage*/, uint32_t format,
                                 uint32_t /*pool*/, std::shared_ptr<IndexBuffer>* out) {
  if (out == nullptr || format != kIndexFormat16) return kErrInvalidCall;
  *out = std::make_shared<IndexBuffer>(length / sizeof(uint16_t));
  return kDeviceOk;
}

long SwDevice::CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                             uint32_t /*pool*/, DeviceTexturePtr* out) {
  if (out == nullptr) return kErrInvalidCall;
  DeviceTexturePtr texture =
      DeviceTexture::Create(width, height, levels, format, kPoolSystemMem, usage);
  if (!texture) return kErrInvalidCall;
  *out = std::move(texture);
  return kDeviceOk;
}

// ---- Textures.

namespace swdevice_detail {

Texture* TextureOrDefault(Texture* texture) {
  if (texture == nullptr) texture = GetRenderServices()->GetDefaultTexture();
  if (texture != nullptr) texture->Use();
  return texture;
}

}  // namespace swdevice_detail

void SwDevice::SetTexture0(Texture* texture) {
  texture = swdd::TextureOrDefault(texture);
  if (inPass_) rasterizer_->SwUnbindTexture0(stageTextures_[0].Get());
  stageTextures_[0].Set(texture);
  if (inPass_) rasterizer_->SwBindTexture0(texture);
}

void SwDevice::SetTexture1(Texture* texture) {
  texture = swdd::TextureOrDefault(texture);
  if (inPass_) rasterizer_->SwUnbindTexture1(stageTextures_[1].Get());
  stageTextures_[1].Set(texture);
  if (inPass_) rasterizer_->SwBindTexture1(texture);
}

void SwDevice::SetTexture2(Texture* texture) {
  texture = swdd::TextureOrDefault(texture);
  if (inPass_) rasterizer_->SwUnbindTexture2(stageTextures_[2].Get());
  stageTextures_[2].Set(texture);
  if (inPass_) rasterizer_->SwBindTexture2(texture);
}

void SwDevice::BindStages() {
  rasterizer_->SwBindTexture0(stageTextures_[0].Get());
  rasterizer_->SwBindTexture1(stageTextures_[1].Get());
  rasterizer_->SwBindTexture2(stageTextures_[2].Get());
}

void SwDevice::UnbindStages() {
  rasterizer_->SwUnbindTexture0(stageTextures_[0].Get());
  rasterizer_->SwUnbindTexture1(stageTextures_[1].Get());
  rasterizer_->SwUnbindTexture2(stageTextures_[2].Get());
}

// What the rasterizer has no use for.
void SwDevice::SetTexture3(Texture* /*texture*/) {}
void SwDevice::SetTexture4(Texture* /*texture*/) {}
void SwDevice::SetEnvironmentTexture(Texture* /*texture*/) {}
void SwDevice::SetEnvironmentCube(CubeTexture* /*cube*/) {}
void SwDevice::SetTextureFiltering(int /*sampler*/, bool /*point*/) {}
void SwDevice::SetPhongSpecular(float /*specular*/) {}
void SwDevice::SetWater2Alpha(float /*alpha*/) {}
void SwDevice::SetFlowRate(float /*rate*/) {}
void SwDevice::SetWaterGlow(float /*glow*/) {}
void SwDevice::SetUVOffset(float /*u*/, float /*v*/) {}
void SwDevice::SetColorStream2(const DeviceBuffer* /*buffer*/, int /*stream*/) {}
void SwDevice::SetPass(int /*pass*/) {}

// ---- Shader inputs.

void SwDevice::SetDiffuseColor(float r, float g, float b, float a) {
  SwRasterState& state = rasterizer_->State();
  state.diffuse[0] = r;
  state.diffuse[1] = g;
  state.diffuse[2] = b;
  state.diffuse[3] = a;
  state.diffusePacked = ColorToArgb(Color4(r, g, b, a));
}

Color4 SwDevice::GetDiffuseColor() const {
  const SwRasterState& state = rasterizer_->State();
  return Color4(state.diffuse[0], state.diffuse[1], state.diffuse[2], state.diffuse[3]);
}

void SwDevice::SetObjectId(uint32_t id) { rasterizer_->State().objectId = id; }

void SwDevice::SetTransforms(const Matrix4& world, const Matrix4& /*view*/,
                             const Matrix4& projection, const Matrix4& worldView,
                             const Matrix4& worldViewProjection) {
  SwRasterState& state = rasterizer_->State();
  state.world = world;
  state.projection = projection;
  state.worldView = worldView;
  state.worldViewProjection = worldViewProjection;
}

void SwDevice::SetWorldToUV(const Matrix4& matrix) { rasterizer_->State().worldToUV = matrix; }

void SwDevice::SetWorldToMaskUV(const Matrix4& matrix) {
  rasterizer_->State().worldToMaskUV = matrix;
}

void SwDevice::SetWorldToLMapUV(const Matrix4& matrix) {
  rasterizer_->State().worldToLMapUV = matrix;
}

void SwDevice::SetWorldToDetailUV(const Matrix4& matrix) {
  rasterizer_->State().worldToDetailUV = matrix;
}

void SwDevice::SetModelUV(const Matrix4& textureMatrix, const Matrix4& /*bumpMatrix*/) {
  rasterizer_->State().modelUV = textureMatrix;
}

void SwDevice::SetEyePos(const Point3& eye) { rasterizer_->State().eye = eye; }

void SwDevice::SetLightDir(const Point3& direction) {
  rasterizer_->State().lightDir = Point3(-direction.x, -direction.y, -direction.z);
}

void SwDevice::SetTerrainLightDir(const Point3& direction) {
  rasterizer_->State().terrainLightDir = Point3(-direction.x, -direction.y, -direction.z);
}

void SwDevice::SetLightAmbient(float r, float g, float b) {
  SwRasterState& state = rasterizer_->State();
  state.ambient[0] = r * 255.0f;
  state.ambient[1] = g * 255.0f;
  state.ambient[2] = b * 255.0f;
}

void SwDevice::SetLightDiffuse(float r, float g, float b) {
  SwRasterState& state = rasterizer_->State();
  state.diffuseLight[0] = r;
  state.diffuseLight[1] = g;
  state.diffuseLight[2] = b;
}

// ---- Vertex sources.

void SwDevice::SetStream32(const DeviceBuffer* buffer) { sources_[kSlot32] = buffer; }
void SwDevice::SetStream24(const DeviceBuffer* buffer) { sources_[kSlot24] = buffer; }
void SwDevice::SetStream28(const DeviceBuffer* buffer) { sources_[kSlot28] = buffer; }

void SwDevice::SetStream16(const DeviceBuffer* buffer, uint32_t offset) {
  sources_[kSlot16] = buffer;
  stream16Offset_ = offset / 16;
}

void SwDevice::SetStream12(const DeviceBuffer* buffer) { sources_[kSlot12] = buffer; }

void SwDevice::SetColorStream(const DeviceBuffer* buffer, int /*stream*/) {
  sources_[kSlotColour] = buffer;
}

void SwDevice::SetTexCoordStream(const DeviceBuffer* buffer) { sources_[kSlotTexCoord] = buffer; }

void SwDevice::SetIndices(const IndexBuffer* buffer) { sources_[kSlotIndex] = buffer; }

namespace swdevice_detail {

// Zeros enough for the longest draw of the widest vertex: what the vertex
// programs read from a source that does not hold the draw's vertices. Every
// vertex read from it lands on one point, so its triangles have no area and
// draw nothing.
const uint8_t* ZeroVertices() {
  static const std::vector<uint8_t> zeros(static_cast<size_t>(kSwMaxVertices) * 32, 0);
  return zeros.data();
}

// The first vertex of a draw in a remembered buffer, or the zeros when the
// buffer does not hold the draw's vertices (a source no draw has bound, one
// bound for an earlier draw that this one does not read, or a draw beyond
// its buffer): the rasterizer never reads outside a buffer.
const uint8_t* SourceAt(const DeviceBuffer* buffer, int stride, int64_t first, int count) {
  if (buffer == nullptr || first < 0 || count < 0 || count > kSwMaxVertices) return ZeroVertices();
  const int64_t end = (first + count) * stride;
  if (end > static_cast<int64_t>(buffer->ByteSize())) return ZeroVertices();
  return static_cast<const uint8_t*>(buffer->Bytes()) + first * stride;
}

// The first index of a draw, or null when the index buffer does not hold
// all of them.
const uint16_t* IndicesAt(const DeviceBuffer* buffer, int64_t first, int count) {
  if (buffer == nullptr || first < 0 || count < 0) return nullptr;
  if ((first + count) * 2 > static_cast<int64_t>(buffer->ByteSize())) return nullptr;
  return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer->Bytes())) + first;
}

}  // namespace swdevice_detail

void SwDevice::HandOverSources(int firstVertex, int firstIndex) {
  SwRasterState& state = rasterizer_->State();
  const int count = state.vertexCount;
  state.streamA = swdd::SourceAt(sources_[kSlot32], 32, firstVertex, count);
  state.streamB = swdd::SourceAt(sources_[kSlot24], 24, firstVertex, count);
  state.streamC = swdd::SourceAt(sources_[kSlot28], 28, firstVertex, count);
  state.streamD = swdd::SourceAt(sources_[kSlot16], 16,
                                static_cast<int64_t>(firstVertex) + stream16Offset_, count);
  state.streamE = swdd::SourceAt(sources_[kSlot12], 12, firstVertex, count);
  state.colourStream = swdd::SourceAt(sources_[kSlotColour], 4, firstVertex, count);
  state.texCoordStream = swdd::SourceAt(sources_[kSlotTexCoord], 8, firstVertex, count);
  state.indices = firstIndex >= 0
                      ? swdd::IndicesAt(sources_[kSlotIndex], firstIndex, state.indexCount)
                      : nullptr;
  state.elapsedTime = ShaderSimTime(Settings());
  state.walkthroughRunning = ShaderTimeRuns(Settings());
}

void SwDevice::IdentifySources() {
  // The slots up to the texture coordinates are the rasterizer's streams in
  // order; the indices are its own source.
  for (int slot = kSlot32; slot <= kSlotTexCoord; ++slot) {
    const DeviceBuffer* buffer = sources_[slot];
    if (buffer != nullptr) rasterizer_->SetSourceIdentity(slot, buffer->Id(), buffer->Generation());
  }
  if (const DeviceBuffer* indices = sources_[kSlotIndex])
    rasterizer_->SetSourceIdentity(SwRasterizer::kSourceIndices, indices->Id(),
                                   indices->Generation());
}

// ---- Passes.

void SwDevice::BeginPass(int /*pass*/) {
  inPass_ = true;
  BindStages();
}

void SwDevice::EndPass() {
  inPass_ = false;
  UnbindStages();
}

// ---- Drawing.

void SwDevice::DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                               int triangleCount) {
  if (vertexCount <= 0 || triangleCount <= 0 || baseVertex < 0 || startIndex < 0) return;
  SwRasterState& state = rasterizer_->State();
  // 16-bit indices reach no further than this.
  state.vertexCount = std::min(vertexCount, kSwMaxVertices);
  state.indexCount = triangleCount * 3;
  state.baseVertex = baseVertex;
  state.startIndex = startIndex;
  if (!inPass_) BindStages();
  HandOverSources(baseVertex, startIndex);
  const swdd::ClipPlaneScope planes(*this);
  if (state.indices != nullptr) {
    IdentifySources();
    rasterizer_->SwDrawIndexedTriangleList();
  }
  if (!inPass_) UnbindStages();
}

void SwDevice::DrawIndexedStrip(int baseVertex, int vertexCount, int triangleCount) {
  if (vertexCount <= 0 || triangleCount <= 0 || baseVertex < 0) return;
  SwRasterState& state = rasterizer_->State();
  state.vertexCount = std::min(vertexCount, kSwMaxVertices);
  state.indexCount = triangleCount + 2;
  state.baseVertex = baseVertex;
  state.startIndex = 0;
  if (!inPass_) BindStages();
  HandOverSources(baseVertex, 0);
  const swdd::ClipPlaneScope planes(*this);
  if (state.indices != nullptr) {
    IdentifySources();
    rasterizer_->SwDrawIndexedTriangleStrip();
  }
  if (!inPass_) UnbindStages();
}

void SwDevice::DrawStrip(int startVertex, int triangleCount) {
  if (triangleCount <= 0 || startVertex < 0) return;
  SwRasterState& state = rasterizer_->State();
  if (!inPass_) BindStages();
  // A strip longer than the rasterizer's vertex array goes in pieces of an
  // even number of triangles, so that every piece starts with the winding
  // of the whole strip's first triangle.
  constexpr int kPieceTriangles = kSwMaxVertices - 2;
  static_assert(kPieceTriangles % 2 == 0, "pieces keep the winding");
  const swdd::ClipPlaneScope planes(*this);
  for (int done = 0; done < triangleCount; done += kPieceTriangles) {
    const int triangles = std::min(kPieceTriangles, triangleCount - done);
    state.vertexCount = triangles + 2;
    state.indexCount = 0;
    state.baseVertex = startVertex + done;
    state.startIndex = 0;
    HandOverSources(startVertex + done, -1);
    IdentifySources();
    rasterizer_->SwDrawTriangleStrip();
  }
  if (!inPass_) UnbindStages();
}

void SwDevice::DrawFan(const void* vertices, int count, Slot slot) {
  if (vertices == nullptr || count < 3) return;
  // A fan's indices are 16-bit.
  if (count > kSwMaxVertices) {
    AppLog("Software renderer: a fan of %d vertices is too long to draw", count);
    return;
  }
  // The fan as a triangle list: (0, i, i + 1) for i = 1 ... count - 2.
  const int indexCount = count * 3 - 6;
  uint16_t local[swdd::kFanStackIndices];
  std::vector<uint16_t> heap;
  uint16_t* indices = local;
  if (indexCount > swdd::kFanStackIndices) {
    heap.resize(static_cast<size_t>(indexCount));
    indices = heap.data();
  }
  for (int i = 1; i <= count - 2; ++i) {
    uint16_t* triangle = indices + (i - 1) * 3;
    triangle[0] = 0;
    triangle[1] = static_cast<uint16_t>(i);
    triangle[2] = static_cast<uint16_t>(i + 1);
  }

  SwRasterState& state = rasterizer_->State();
  state.vertexCount = count;
  state.indexCount = indexCount;
  state.baseVertex = 0;
  state.startIndex = 0;
  if (!inPass_) BindStages();
  // The fan's vertices are the only source it has.
  const uint8_t* zeros = swdd::ZeroVertices();
  state.streamA = state.streamB = state.streamC = state.streamD = state.streamE = zeros;
  state.colourStream = zeros;
  state.texCoordStream = zeros;
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  switch (slot) {
    case kSlot32: state.streamA = bytes; break;
    case kSlot24: state.streamB = bytes; break;
    case kSlot28: state.streamC = bytes; break;
    case kSlot16: state.streamD = bytes; break;
    default: break;
  }
  state.indices = indices;
  state.elapsedTime = ShaderSimTime(Settings());
  state.walkthroughRunning = ShaderTimeRuns(Settings());
  {
    const swdd::ClipPlaneScope planes(*this);
    rasterizer_->SwDrawIndexedTriangleList();
  }
  // The vertices and indices are the caller's and ours: not kept.
  state.indices = nullptr;
  state.streamA = state.streamB = state.streamC = state.streamD = zeros;
  if (!inPass_) UnbindStages();
}

void SwDevice::DrawFan16(const void* vertices, int count) { DrawFan(vertices, count, kSlot16); }
void SwDevice::DrawFan32(const void* vertices, int count) { DrawFan(vertices, count, kSlot32); }
void SwDevice::DrawFan24(const void* vertices, int count) { DrawFan(vertices, count, kSlot24); }
void SwDevice::DrawFan28(const void* vertices, int count) { DrawFan(vertices, count, kSlot28); }

void SwDevice::DrawLines(const LineVertex* vertices, int count, bool strip) {
  if (vertices == nullptr || count < 2) return;
  const int kind = GetRenderKind();
  const bool is3d = kind == swdd::kKindLine3d || kind == swdd::kKindLine3dWriteDepth;
  const bool writeDepth = kind == swdd::kKindLine3dWriteDepth;
  SwRasterState& state = rasterizer_->State();
  if (!inPass_) BindStages();
  // Pieces the rasterizer's vertex array holds: whole lines of a list; a
  // strip's pieces share their end vertices.
  const int piece = strip ? kSwMaxVertices : kSwMaxVertices & ~1;
  int first = 0;
  const swdd::ClipPlaneScope planes(*this);
  while (first < count - 1) {
    const int n = std::min(piece, count - first);
    if (n < 2) break;
    state.lineVertices = reinterpret_cast<const uint8_t*>(vertices + first);
    state.vertexCount = n;
    state.indexCount = 0;
    state.baseVertex = 0;
    state.startIndex = 0;
    state.elapsedTime = ShaderSimTime(Settings());
    state.walkthroughRunning = ShaderTimeRuns(Settings());
    if (strip) {
      rasterizer_->SwDrawLineStrip(is3d, writeDepth);
      first += n - 1;
    } else {
      rasterizer_->SwDrawLineList(is3d, writeDepth);
      first += n;
    }
  }
  state.lineVertices = nullptr;
  if (!inPass_) UnbindStages();
}

void SwDevice::DrawLineList(const LineVertex* vertices, int count) {
  DrawLines(vertices, count, false);
}

void SwDevice::DrawLineStrip(const LineVertex* vertices, int count) {
  DrawLines(vertices, count, true);
}

// ---- Clears.

void SwDevice::ClearRect(const ScreenRect& rect, bool stencil) {
  const SwRasterState& state = rasterizer_->State();
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, state.width);
  const int bottom = std::min(rect.bottom, state.height);
  if (right <= left || bottom <= top) return;
  rasterizer_->ClearDepthStencil(left, top, right, bottom, true, stencil);
}

void SwDevice::ClearStencil() {
  const SwRasterState& state = rasterizer_->State();
  if (state.width <= 0 || state.height <= 0) return;
  rasterizer_->ClearDepthStencil(0, 0, state.width, state.height, false, true);
}

void SwDevice::FillColour(uint32_t argb) {
  if (!buffers_) return;
  // After what was filed (the frame's clear among it), not before.
  rasterizer_->Flush();
  uint32_t* bits = reinterpret_cast<uint32_t*>(buffers_->colour->MutableBits(0));
  std::fill(bits, bits + buffers_->Pixels(), argb);
}

// ---- The frame.

bool SwDevice::BeginScene() { return created_ && buffers_ != nullptr; }

void SwDevice::EndScene() {}

bool SwDevice::BeginFrame(uint32_t clearColour) {
  if (!created_) return false;
  // A window that changed its size gets buffers of the new size.
  if (QWindow* window = PresentWindow(); window != nullptr && !noCopy_) {
    const QSize size = swdd::WindowPixelSize(window);
    if (!size.isEmpty() && size != backBufferSize_) {
      rasterizer_->Flush();
      std::unique_ptr<Buffers> made = Buffers::Make(size.width(), size.height());
      if (made) {
        backBufferSize_ = size;
        buffers_ = std::move(made);
        // The kept picture was of the old size.
        stillFrame_ = kStillNone;
      }
    }
  }
  ResetRasterizer();
  if (!Device::BeginFrame(clearColour)) return false;
  frameStartNs_ = swdd::NowNs();
  frameToShow_ = false;

  Buffers& buffers = *buffers_;
  const size_t pixels = buffers.Pixels();
  const SwRasterState& state = rasterizer_->State();
  uint32_t* colour = state.colourBits;
  // This device draws no wireframe: the frame colour ignores that mode.
  const bool fill = GetClearColourFlag() && stillFrame_ != kStillShowing;
  const uint32_t fillColour = fill ? FrameClearColour(clearColour, false) : 0;
  if (stillFrame_ != kStillShowing && state.width == buffers.width &&
      state.height == buffers.height && state.colourPitch == buffers.width &&
      state.depthPitch == buffers.width && state.stencilPitch == buffers.width) {
    // The rasterizer's target is the whole of the buffers: the workers
    // clear it, band by band, before the frame's draws.
    rasterizer_->ClearTarget(fill, fillColour, true, true);
    return true;
  }
  if (stillFrame_ == kStillShowing) {
    std::memcpy(buffers.DepthArea(), buffers.StillDepthArea(), pixels * 4);
    std::memcpy(colour, buffers.stillColour->Bits(0), pixels * 4);
  } else {
    std::memset(buffers.DepthArea(), 0xFF, pixels * 4);
  }
  std::memset(buffers.StencilArea(), 0, pixels);
  if (fill) FillColour(fillColour);
  return true;
}

void SwDevice::DrawStatistics(RenderContext& context) {
  const DeviceSettings& settings = Settings();
  if (!settings.frameStats || !settings.walkthroughRunning || settings.recordingMovie) return;
  if (stillFrame_ == kStillCapturing) return;
  const int n = statFrames_;
  if (n == 0) return;
  // Whole milliseconds a frame, at least one.
  const int64_t ms = std::max<int64_t>(static_cast<int64_t>(statRenderMs_) / n +
                                           static_cast<int64_t>(statUpdateMs_) / n,
                                       1);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f fps", 1000.0 / static_cast<double>(ms));
  statisticsText_ = QString::fromLatin1(text);
  context.DrawScreenTextAt(10, rasterizer_->State().height - 20, statisticsText_, 0xFFFFFFFFu);
}

void SwDevice::EndFrame(RenderContext* context) {
  if (!InScene()) return;
  // The base draws the frame-rate text through the context and ends the
  // scene.
  Device::EndFrame(context);
  rasterizer_->Flush();
  lastFrameNs_ = swdd::NowNs() - frameStartNs_;
  // A frame captured as the still frame stays in memory and is not shown.
  frameToShow_ = stillFrame_ != kStillCapturing && !noCopy_;
  ResetRasterizer();
}

void SwDevice::Present() {
  if (stillFrame_ == kStillCapturing) return;
  Device::Present();
}

void SwDevice::FlushDraws() { rasterizer_->Flush(); }

long SwDevice::PresentFrame() {
  if (frameToShow_) ShowFrame();
  return kDeviceOk;
}

QWindow* SwDevice::PresentWindow() const {
  if (IsFullscreen() && walkthroughWindow_ != nullptr) return walkthroughWindow_;
  return deviceWindow_;
}

bool SwDevice::EnsureRasterWindow(QWindow* window) {
  const QSurface::SurfaceType type = window->surfaceType();
  if (type == QSurface::RasterSurface || type == QSurface::RasterGLSurface) return true;
  // A window the hardware device made for OpenGL is made again for the
  // raster backing store (and shown again when it was shown).
  bool showAgain = false;
  if (window->handle() != nullptr) {
    showAgain = window->isVisible();
    window->destroy();
  }
  backingStore_.reset();
  window->setSurfaceType(QSurface::RasterSurface);
  window->create();
  if (showAgain) window->show();
  return window->handle() != nullptr;
}

void SwDevice::ShowFrame() {
  QWindow* window = PresentWindow();
  if (window == nullptr || !buffers_ || !window->isExposed()) return;
  if (!EnsureRasterWindow(window)) return;
  if (!backingStore_ || backingStore_->window() != window)
    backingStore_ = std::make_unique<QBackingStore>(window);
  const QSize logical = window->size();
  if (logical.isEmpty()) return;
  if (backingStore_->size() != logical) backingStore_->resize(logical);
  const QRect area(QPoint(0, 0), logical);
  backingStore_->beginPaint(area);
  if (QPaintDevice* device = backingStore_->paintDevice()) {
    const QImage frame(buffers_->colour->Bits(0), buffers_->width, buffers_->height,
                       buffers_->colour->Pitch(0), QImage::Format_RGB32);
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area, frame);
  }
  backingStore_->endPaint();
  backingStore_->flush(area);
}

QImage SwDevice::ReadBackBuffer() {
  if (!buffers_) return QImage();
  rasterizer_->Flush();
  QImage picture(buffers_->width, buffers_->height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  const uint8_t* bits = buffers_->colour->Bits(0);
  const int pitch = buffers_->colour->Pitch(0);
  const int width = buffers_->width;
  uint8_t* out = picture.bits();
  const qsizetype outPitch = picture.bytesPerLine();
  // Rows on the rasterizer's threads.
  rasterizer_->ForRows(buffers_->height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * pitch);
      auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outPitch);
      // The unused byte of the target reads as opaque.
      for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
    }
  });
  return picture;
}

void SwDevice::SetFrameStatistics(int frames, double updateMs, double renderMs) {
  statFrames_ = frames;
  statUpdateMs_ = updateMs;
  statRenderMs_ = renderMs;
}

// ---- The still frame.

void SwDevice::DropStillFrame() { stillFrame_ = kStillNone; }

void SwDevice::SetStillFramePass(int state) { stillFrame_ = state; }

void SwDevice::CaptureStillFrame() {
  if (IsLost() || !created_) {
    stillFrame_ = kStillNone;
    return;
  }
  stillFrame_ = kStillCapturing;
  if (stillRenderer_) stillRenderer_();
  if (!buffers_ || stillFrame_ != kStillCapturing) return;
  rasterizer_->Flush();
  const size_t pixels = buffers_->Pixels();
  std::memcpy(buffers_->StillDepthArea(), buffers_->DepthArea(), pixels * 4);
  std::memcpy(buffers_->stillColour->MutableBits(0), buffers_->colour->Bits(0), pixels * 4);
  stillFrame_ = kStillShowing;
}

// ---- Off-screen pictures.

QImage SwDevice::RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) {
  if (surfaceOut != nullptr) surfaceOut->reset();
  if (!created_) return QImage();
  const int width = request.width;
  const int height = request.height;
  std::unique_ptr<Buffers> target = Buffers::Make(width, height);
  if (!target) return QImage();

  // A picture made in the middle of a frame leaves that frame as it was.
  const bool wasInScene = InScene();
  const bool wasInPass = inPass_;
  SwRasterState savedState;
  if (wasInScene) {
    if (inPass_) UnbindStages();
    rasterizer_->Flush();
    savedState = rasterizer_->State();
  }
  const bool savedOffscreen = IsOffscreen();
  const bool savedToShow = frameToShow_;
  SetOffscreen(request.offscreenFlag);
  DropStillFrame();
  noCopy_ = true;
  const ScreenRect savedViewport = GetViewportRect();
  const QSize savedSize = backBufferSize_;
  std::unique_ptr<Buffers> saved = std::move(buffers_);
  buffers_ = std::move(target);
  backBufferSize_ = QSize(width, height);

  SetViewport(ScreenRect(0, 0, width, height));
  QImage picture;
  DeviceTexturePtr surface;
  if (BeginFrame(0xFFFFFFFFu)) {
    FillColour(request.clearColour);
    {
      const std::unique_ptr<RenderContext> context = MakeOffscreenContext(request, width, height);
      DrawOffscreenScene(request, *context);
      // No frame-rate text in a picture.
      statFrames_ = 0;
      EndFrame(context.get());
    }
    surface = buffers_->colour;
  }

  // Back to the view's buffers.
  rasterizer_->Flush();
  buffers_ = std::move(saved);
  backBufferSize_ = savedSize;
  Device::SetViewport(savedViewport);
  ResetRasterizer();
  noCopy_ = false;
  frameToShow_ = savedToShow;
  SetOffscreen(savedOffscreen);
  if (wasInScene) {
    Device::BeginFrame(0);
    rasterizer_->State() = savedState;
    inPass_ = wasInPass;
    if (inPass_) BindStages();
  }

  if (!surface) return QImage();
  // X8R8G8B8: the unused byte reads as opaque.
  {
    uint8_t* bits = surface->MutableBits(0);
    const int pitch = surface->Pitch(0);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * pitch);
      for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
  }
  if (GetPictureOutput() && Settings().printBW) GreyscaleSurface(*surface, 0);
  if (surfaceOut != nullptr) {
    *surfaceOut = surface;
    return QImage();
  }
  picture = CreateDib24(*surface, 0, width, height, false);
  return picture;
}
