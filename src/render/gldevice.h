#pragma once
// The hardware device: draws on the graphics card with OpenGL 3.3 core.
//
// Every draw goes through the effect of the current render kind; the shared
// shader inputs (matrices, lights, colours, times) are set once in the
// effect pool and read by every effect. States that effect passes set pass
// through the state cache (HwState), which drops repeated values, on their
// way to GL.
//
// The device draws into a framebuffer object of its own (the back buffer:
// colour, depth and stencil; multisampled when anti-aliasing is on and the
// card can), top row first like every target (see the conventions of the
// vertex epilogue in data/shader/shared.fxh). A window context shows a frame
// by blitting the back buffer to the window with y flipped; a headless
// context (no device window) only draws into framebuffer objects, which is
// what pictures, tests and benchmarks need.

#include <QImage>
#include <QSize>
#include <array>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "render/device.h"
#include "render/effectpool.h"
#include "render/glresources.h"
#include "render/glstate.h"
#include "render/hwstate.h"
#include "render/renderkinds.h"

class EffectFactory;
class GlContext;
class Shader;

class HwDevice : public Device {
 public:
  // Texture units: tex0 to tex4, a 2-D "emap" and a cube "emap".
  static constexpr int kTextureUnits = 7;

  HwDevice();
  ~HwDevice() override;

  // ---- Device.

  bool Init(QWindow* deviceWindow, QWindow* walkthroughWindow) override;
  void SetDefaultStates() override;
  bool IsLowEnd() const override { return false; }
  int GetMaxRenderTargetSize(int side) override;
  void SetRenderState(uint32_t state, uint32_t value) override;
  void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
  void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  void SetStencil(int enable, int compare, int passOp, int reference) override;
  void SetCullMode(uint32_t mode) override;
  void SetRegionAlphaRef(int reference) override;
  long CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                          std::shared_ptr<RawBuffer>* out) override;
  long CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                         std::shared_ptr<IndexBuffer>* out) override;
  long CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                     uint32_t pool, DeviceTexturePtr* out) override;
  void SetRenderKind(int kind) override;
  int GetPassCount() override;
  void SetTexture0(Texture* texture) override;
  void SetTexture1(Texture* texture) override;
  void SetTexture2(Texture* texture) override;
  void SetTexture3(Texture* texture) override;
  void SetTexture4(Texture* texture) override;
  void SetEnvironmentTexture(Texture* texture) override;
  void SetEnvironmentCube(CubeTexture* cube) override;
  void SetTextureFiltering(int sampler, bool point) override;
  void SetDiffuseColor(float r, float g, float b, float a) override;
  Color4 GetDiffuseColor() const override { return diffuse_; }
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
  void SetStream52(const DeviceBuffer* buffer) override;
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
  void FlushDraws() override;
  void BeginPass(int pass) override;
  void SetPass(int pass) override;
  void EndPass() override;
  bool InPass() const override { return currentPass_ >= 0; }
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
  void CheckLost() override;
  // The GL context survives both: the back buffer takes the window's new
  // size at the next frame, and nothing is lost when the program is
  // deactivated.
  void OnWindowResized() override {}
  void OnDeactivated() override {}
  bool CreateDevice() override;
  void Reset() override;
  void DeviceReset() override;

  // ---- Beyond the interface.

  // Remembers the vertex format (0 to 16) of the following draws; for
  // callers that draw with a format other than their kind's.
  void SetVertexDeclaration(int format);
  int GetVertexDeclaration() const { return vertexFormat_; }

  // The back buffer as a picture (Format_ARGB32, top row first); resolved
  // first when multisampled. Null without a device.
  QImage ReadBackBuffer();
  // The back buffer's size: the window's, or for a headless device the
  // size set here (640 x 480 until set). Takes effect at once.
  void SetBackBufferSize(int width, int height);
  QSize BackBufferSize() const { return backBufferSize_; }
  int MultisampleCount() const { return samples_; }
  int MaxAnisotropy() const { return maxAnisotropy_; }
  // Why CreateDevice failed to make a context (empty otherwise).
  const QString& ContextError() const { return contextError_; }

  // Makes effects with this factory instead of the GL one (set before
  // Init; the device does not own it). For tests that bring their own
  // effects.
  void UseEffectFactory(EffectFactory* factory) { customFactory_ = factory; }

  // The parts of the device the effects and tests reach.
  HwState& State() { return hwState_; }
  GlStateSink& Sink() { return sink_; }
  EffectPool& Pool() { return effectPool_; }
  GlResources& Resources() { return resources_; }
  GlContext* Context() { return context_.get(); }
  // The shader of a render kind (null for the kinds without an effect
  // file), and the main shader.
  Shader* KindShader(int kind) const;
  Shader* MainShader() const { return mainShader_.Get(); }
  // Draw calls that reached GL since the device was made (statistics).
  uint64_t DrawCallCount() const { return drawCalls_; }

  // The application's counters of the last measuring interval for the
  // statistics overlay: frames, and the total update and render times in
  // milliseconds.
  void SetFrameStatistics(int frames, double updateMs, double renderMs);
  // The overlay text last drawn (empty until drawn).
  const QString& StatisticsText() const { return statisticsText_; }

  // Checks glGetError after each GL step and logs what it finds ("GL error
  // %04X in %s"); on by default in debug builds. Errors found so far.
  void SetErrorChecking(bool on) { checkErrors_ = on; }
  uint32_t GlErrorCount() const { return glErrors_; }
  // Render targets larger than this side fail as if the card could not
  // make them (0: no limit); for tests of the render-target probe.
  void LimitTargetSide(int side) { targetSideLimit_ = side; }
  // The framebuffer drawn to now and its size. A pass that draws into
  // framebuffers of its own makes one current here (the viewport is its to
  // set) and puts the saved one back afterwards.
  uint32_t CurrentTarget() const { return currentFbo_; }
  QSize CurrentTargetSize() const { return currentTargetSize_; }
  void SetCurrentTarget(uint32_t fbo, const QSize& size);
  // Clears the whole of the current target.
  void ClearCurrentTarget(bool colour, uint32_t argb, bool depth);

 protected:
  bool QueryCaps(DeviceCaps* caps) override;
  uint64_t AvailableTextureMemory() override;
  std::vector<std::pair<int, int>> DisplayModes() override;
  long CooperativeLevel() override { return kDeviceOk; }
  bool HasDevice() const override { return context_ != nullptr; }
  void ApplyViewport() override;
  bool BeginScene() override;
  void EndScene() override;
  long PresentFrame() override;
  void DrawStatistics(RenderContext& context) override;

 private:
  // A framebuffer object with colour (RGBA8) and depth-stencil
  // (depth 24 / stencil 8) renderbuffers; multisampled with samples > 0.
  struct Framebuffer {
    uint32_t fbo = 0;
    uint32_t colour = 0;
    uint32_t depth = 0;
    int width = 0;
    int height = 0;
    int samples = 0;
  };
  static bool MakeFramebuffer(Framebuffer* target, int width, int height, int samples,
                              bool withDepth);
  static void DeleteFramebuffer(Framebuffer* target);

  // The parameter set: the main effect loaded and stamped, the value set,
  // the running pass told.
  void TouchMainEffect();
  void Commit();
  void SetMatrixParam(int param, const Matrix4& matrix);
  void SetTextureUnit(int unit, Texture* texture);
  // The effect of the current kind (null for a kind without effect).
  Shader* CurrentShader() const;
  // Device-only values, textures and the vertex format before a draw.
  void PrepareDraw();
  void BindTextures();
  bool BindStreams();
  // Runs the draw inside the open pass, or wraps it in a pass of its own
  // (always for line draws).
  template <typename DrawFn>
  void RunDraw(bool alwaysWrap, DrawFn draw);
  void DrawFan(const void* vertices, int count, int stride);
  void DrawLines(const LineVertex* vertices, int count, bool strip);

  bool MakeBackBuffer();
  void ReleaseBackBuffer();
  // Binds the target the device draws to now.
  void BindCurrentTarget();
  // Resolves a multisampled back buffer into the single-sampled copy; the
  // framebuffer to read from.
  uint32_t ResolvedBackBuffer();
  // Clears the current target's colour / depth / stencil inside the
  // rectangle (GL write masks and scissor set for the clear and put back).
  void ClearTarget(const ScreenRect& rect, bool colour, uint32_t argb, bool depth, bool stencil);
  // Reads the target's colour rows top-down into 0xAARRGGBB words.
  static void ReadPixels(uint32_t fbo, int width, int height, uint8_t* bits, int pitch);
  void CheckGlError(const char* where);
  void ReleaseGl();
  void ReleaseOverlay();
  // Draws the picture (premultiplied ARGB) at (x, y) of the current target,
  // blended over it, with a small program of the device's own.
  void DrawOverlayPicture(const QImage& picture, int x, int y);

  std::unique_ptr<GlContext> context_;
  QString contextError_;
  HwState hwState_;
  GlStateSink sink_;
  EffectPool effectPool_;
  GlResources resources_;
  std::unique_ptr<EffectFactory> glFactory_;
  EffectFactory* customFactory_ = nullptr;
  EffectFactory* previousFactory_ = nullptr;
  bool factoryRegistered_ = false;

  ResRef<Shader> mainShader_;
  std::array<ResRef<Shader>, kRenderKindCount> kindShaders_;
  Shader* passShader_ = nullptr;  // the effect whose pass is open
  int currentPass_ = -1;
  int vertexFormat_ = -1;
  Color4 diffuse_{1.0f, 1.0f, 1.0f, 1.0f};
  int samples_ = 0;
  int maxAnisotropy_ = 0;

  // Streams 0 to 2 (buffer, byte offset) and the indices.
  const DeviceBuffer* streams_[kMaxVertexStreams] = {};
  uint32_t streamOffsets_[kMaxVertexStreams] = {};
  const IndexBuffer* indices_ = nullptr;

  // The texel data bound to each unit (kept alive while bound) and the GL
  // names last bound there.
  std::array<DeviceTexturePtr, kTextureUnits> unitTextures_;
  std::array<uint32_t, kTextureUnits> boundNames_ = {};
  uint64_t boundUploads_ = ~0ull;

  // Device-only values last pushed into the pool.
  float pushedViewport_[2] = {-1.0f, -1.0f};
  bool pushedFlip_ = false;
  bool pushedAlpha_ = false;

  // The back buffer, its resolved copy when multisampled, and the target
  // drawn to now (the back buffer, or an off-screen target).
  Framebuffer backBuffer_;
  Framebuffer resolved_;
  QSize backBufferSize_{640, 480};
  uint32_t currentFbo_ = 0;
  QSize currentTargetSize_;
  int targetSideLimit_ = 0;

  uint64_t drawCalls_ = 0;
  bool checkErrors_ = false;
  uint32_t glErrors_ = 0;

  // The statistics overlay.
  int statFrames_ = 0;
  double statUpdateMs_ = 0.0;
  double statRenderMs_ = 0.0;
  QString statisticsText_;
  uint32_t overlayFrame_ = 0;  // frame counter at the last statistics overlay
  bool overlayDrawn_ = false;
  uint32_t frameCounter_ = 0;
  uint32_t overlayProgram_ = 0;
  uint32_t overlayVao_ = 0;
  uint32_t overlayTexture_ = 0;
  int overlayRectLocation_ = -1;
  bool hasMemInfoNvx_ = false;
  bool hasMemInfoAti_ = false;
};
