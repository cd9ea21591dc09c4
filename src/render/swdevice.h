#pragma once
// The software device: draws without the graphics card, with the program's
// own rasterizer (swrasterizer.h) into a colour target, a 32-bit depth
// buffer and an 8-bit stencil buffer in memory. A frame is shown by copying
// the colour target onto the device window through Qt's raster backing
// store; without a window (pictures, tests, benchmarks) nothing is shown
// and the frame is read with ReadBackBuffer.
//
// It reports itself as low-end, so callers leave out costly work, and it
// can keep a still frame while the walkthrough camera stands still: state 1
// renders one frame into memory without showing it and keeps its colour and
// depth; in state 2 every frame starts from the kept picture instead of
// clearing, and the callers draw only what moves.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/resource.h"
#include "render/device.h"

class QBackingStore;
class SwRasterizer;

class SwDevice : public Device {
 public:
  // Still-frame states.
  enum StillFrame { kStillNone = 0, kStillCapturing = 1, kStillShowing = 2 };

  SwDevice();
  ~SwDevice() override;

  // ---- Device.

  bool Init(QWindow* deviceWindow, QWindow* walkthroughWindow) override;
  void SetDefaultStates() override;
  bool IsLowEnd() const override { return true; }
  void SetViewport(const ScreenRect& rect) override;
  int GetMaxRenderTargetSize(int side) override;
  void SetStencil(int enable, int compare, int passOp, int reference) override;
  void SetCullMode(uint32_t mode) override;
  void SetRegionAlphaRef(int reference) override;
  void DropStillFrame() override;
  int GetStillFramePass() const override { return stillFrame_; }
  void SetStillFramePass(int state) override;
  void CaptureStillFrame() override;
  long CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                          std::shared_ptr<RawBuffer>* out) override;
  long CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                         std::shared_ptr<IndexBuffer>* out) override;
  long CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                     uint32_t pool, DeviceTexturePtr* out) override;
  void SetRenderKind(int kind) override;
  void SetTexture0(Texture* texture) override;
  void SetTexture1(Texture* texture) override;
  void SetTexture2(Texture* texture) override;
  void SetTexture3(Texture* texture) override;
  void SetTexture4(Texture* texture) override;
  void SetEnvironmentTexture(Texture* texture) override;
  void SetEnvironmentCube(CubeTexture* cube) override;
  void SetTextureFiltering(int sampler, bool point) override;
  void SetDiffuseColor(float r, float g, float b, float a) override;
  Color4 GetDiffuseColor() const override;
  void SetPhongSpecular(float specular) override;
  void SetWater2Alpha(float alpha) override;
  void SetObjectId(uint32_t id) override;
  void SetFlowRate(float rate) override;
  void SetWaterGlow(float glow) override;
  void SetStream32(const DeviceBuffer* buffer) override;
  void SetStream24(const DeviceBuffer* buffer) override;
  void SetStream28(const DeviceBuffer* buffer) override;
  void SetStream16(const DeviceBuffer* buffer, uint32_t offset) override;
  void SetStream12(const DeviceBuffer* buffer) override;
  // The software device draws no light-by-light lightmap pass.
  void SetStream52(const DeviceBuffer*) override {}
  void SetColorStream(const DeviceBuffer* buffer, int stream) override;
  void SetColorStream2(const DeviceBuffer* buffer, int stream) override;
  void SetTexCoordStream(const DeviceBuffer* buffer) override;
  void SetIndices(const IndexBuffer* buffer) override;
  void SetTransforms(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                     const Matrix4& worldView, const Matrix4& worldViewProjection) override;
  void SetWorldToUV(const Matrix4& matrix) override;
  void SetWorldToMaskUV(const Matrix4& matrix) override;
  void SetWorldToLMapUV(const Matrix4& matrix) override;
  void SetWorldToDetailUV(const Matrix4& matrix) override;
  void SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) override;
  void SetEyePos(const Point3& eye) override;
  void SetUVOffset(float u, float v) override;
  void SetLightDir(const Point3& direction) override;
  void SetLightAmbient(float r, float g, float b) override;
  void SetLightDiffuse(float r, float g, float b) override;
  void SetTerrainLightDir(const Point3& direction) override;
  bool BeginFrame(uint32_t clearColour) override;
  void EndFrame(RenderContext* context) override;
  void Present() override;
  void FlushDraws() override;
  void BeginPass(int pass) override;
  void SetPass(int pass) override;
  void EndPass() override;
  bool InPass() const override { return inPass_; }
  void DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                       int triangleCount) override;
  void DrawIndexedStrip(int baseVertex, int vertexCount, int triangleCount) override;
  void DrawStrip(int startVertex, int triangleCount) override;
  void DrawFan16(const void* vertices, int count) override;
  void DrawFan32(const void* vertices, int count) override;
  void DrawFan24(const void* vertices, int count) override;
  void DrawFan28(const void* vertices, int count) override;
  void DrawLineList(const LineVertex* vertices, int count) override;
  void DrawLineStrip(const LineVertex* vertices, int count) override;
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) override;
  void ClearRect(const ScreenRect& rect, bool stencil) override;
  void ClearStencil() override;
  // The buffers follow the window's size at the next frame; nothing is
  // lost when the program is deactivated.
  void OnWindowResized() override;
  void OnDeactivated() override {}
  bool CreateDevice() override;
  void Reset() override;
  void DeviceReset() override;

  // ---- Beyond the interface.

  // The rasterizer the device draws with (thread count, tests).
  SwRasterizer& Rasterizer() { return *rasterizer_; }

  // The last frame's colour target (Format_RGB32, top row first), after
  // every filed draw is drawn. Null before the buffers exist.
  QImage ReadBackBuffer();
  // The size of the buffers: the window's, or for a headless device the
  // size set here (640 x 480 until set). Takes effect at once.
  void SetBackBufferSize(int width, int height);
  QSize BackBufferSize() const { return backBufferSize_; }

  // What CaptureStillFrame runs to render its one frame. Unset, it asks the
  // application to render; tests set their own.
  void SetStillFrameRenderer(std::function<void()> render) { stillRenderer_ = std::move(render); }

  // The application's counters of the last measuring interval for the
  // frame-rate text: frames, and the total update and render times in
  // milliseconds.
  void SetFrameStatistics(int frames, double updateMs, double renderMs);
  // The frame-rate text last drawn (empty until drawn).
  const QString& StatisticsText() const { return statisticsText_; }
  // Processor time of the last frame, BeginFrame to EndFrame, in
  // nanoseconds.
  int64_t LastFrameNanoseconds() const { return lastFrameNs_; }

  // The stencil enable and reference as the rasterizer has them.
  bool StencilEnabled() const;
  int StencilReference() const;

 protected:
  bool HasDevice() const override { return created_; }
  bool BeginScene() override;
  void EndScene() override;
  long PresentFrame() override;
  void DrawStatistics(RenderContext& context) override;

 private:
  struct Buffers;
  enum Slot {
    kSlot32,
    kSlot24,
    kSlot28,
    kSlot16,
    kSlot12,
    kSlotColour,
    kSlotTexCoord,
    kSlotIndex,
    kSlotCount
  };

  void ResetRasterizer();
  void PointRasterizerAtBuffers();
  bool MakeBuffers(int width, int height);
  void BindStages();
  void UnbindStages();
  // Points the rasterizer's sources at a draw's first vertex and index.
  void HandOverSources(int firstVertex, int firstIndex);
  void ClearSources();
  // Tells the rasterizer which buffers and generations the next draw's
  // sources lie in, so that draws reading the same bytes share a copy.
  void IdentifySources();
  void DrawFan(const void* vertices, int count, Slot slot);
  void DrawLines(const LineVertex* vertices, int count, bool strip);
  void FillColour(uint32_t argb);
  void ShowFrame();
  bool EnsureRasterWindow(QWindow* window);
  QWindow* PresentWindow() const;

  std::unique_ptr<SwRasterizer> rasterizer_;
  std::unique_ptr<Buffers> buffers_;
  std::unique_ptr<QBackingStore> backingStore_;
  bool created_ = false;
  bool inPass_ = false;
  bool noCopy_ = false;
  bool frameToShow_ = false;  // a finished frame waits for Present
  int stillFrame_ = kStillNone;
  uint32_t displayFormat_ = kFormatX8R8G8B8;
  QSize backBufferSize_{640, 480};

  ResRef<Texture> stageTextures_[3];

  const DeviceBuffer* sources_[kSlotCount] = {};
  uint32_t stream16Offset_ = 0;  // in vertices

  std::function<void()> stillRenderer_;
  int statFrames_ = 0;
  double statUpdateMs_ = 0.0;
  double statRenderMs_ = 0.0;
  QString statisticsText_;
  int64_t frameStartNs_ = 0;
  int64_t lastFrameNs_ = 0;
};
