#pragma once
// The drawing device: the one interface through which every view, object,
// tool and effect draws, and the buffers it draws from.
//
// Meshes keep their vertices, indices and per-vertex streams in memory
// (DeviceArray), textures their texel levels (DeviceTexture). A device that
// draws on a graphics card uploads a buffer when it is first bound and
// again whenever its generation has changed since the upload; the buffer's
// id keys the device's copy.
//
// Exactly one device is current at a time: Init registers it (SetDevice for
// devices made without Init), the destructor clears it. The hardware device
// (gldevice.h) draws with OpenGL; NullDevice (nulldevice.h) draws nothing
// and records every call, for tests. Matrices keep the row-vector
// conventions of geometry/matrix4.h (clip depth 0 to w, texture v from the
// top, screen y downwards); a device converts at its own boundary.
//
// The base class keeps the state every device shares and runs the start-up,
// capability check and grading, lost-device recovery, full-screen
// switching, gamma and the two vertex rings over a few protected hooks that
// each device answers from its graphics library.

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"

class CubeTexture;
class Model;
class QWindow;
class RenderContext;
class Texture;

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

// Untyped vertex data (the vertex rings, buffers made through
// Device::CreateVertexBuffer).
using RawBuffer = DeviceArray<uint8_t>;

// ---- What the device reads of the settings and the application.

// Filled by the application and the views; the defaults are those of a
// program without settings.
struct DeviceSettings {
  bool hasSettings = false;
  bool useAntiAliasing = false;          // "AntiAliasing"
  bool useAnisotropicFiltering = false;  // "AnisotropicFiltering"
  bool debugWireframe = false;
  bool advancedLighting = false;  // "AdvancedLighting"
  bool bumpMapping = false;       // "BumpMapping"
  bool envMapInPlan = false;      // "EnvMapInPlan"
  bool printBW = false;           // "PrintBW"
  bool gammaOption = false;       // "Gamma": use the gamma table in full screen
  // The view being drawn: 0 plan, 2 perspective.
  int cameraMode = 2;
  // The current time-of-day preset: whether it is a daytime one, and its
  // black point, white point and lift for the gamma table.
  bool daytimePreset = true;
  float gammaBlack = 0.0f;
  float gammaWhite = 1.0f;
  float gammaLift = 0.05f;
  // The walkthrough: whether it runs, the simulation time in seconds and the
  // design's wind amount (0 to 3).
  bool walkthroughRunning = false;
  float simTime = 0.0f;
  int windAmount = 0;
  // "MaxTextureSize" of the options file.
  int maxTextureSizeOption = 2048;
  // "D3DPool" of the profile section "Settings" ("managed" or "sysmem").
  QString poolSetting = QStringLiteral("managed");
  // The frame-statistics overlay and whether a movie is being recorded.
  bool frameStats = false;
  bool recordingMovie = false;
};

// ---- Rules of the frame and the shared effect parameters.
//
// The photo edition's view is itself the finished picture over the
// photograph: its frames clear to a neutral grey, the shaders' time runs in
// every view and highlights show outside the perspective view too. Both
// devices decide these here.

// The photo edition's frame colour: opaque grey 160, 160, 160.
inline constexpr uint32_t kPhotoFrameColour = 0xFFA0A0A0u;
// Outside the lit perspective view, the photo edition keeps highlights of
// at least this strength.
inline constexpr float kPhotoMinPlainSpecular = 0.3f;

// The colour a frame is cleared to: the photo edition's grey whatever is
// asked; else the asked colour, or opaque black while `wireframe` is set.
uint32_t FrameClearColour(uint32_t requested, bool wireframe);
// Whether the shaders' time ("SimTime") runs: while the walkthrough runs,
// and always in the photo edition.
bool ShaderTimeRuns(const DeviceSettings& settings);
// "SimTime" in seconds: 0 while the time does not run; the walkthrough's
// simulation time, or in the photo edition the program's running time (the
// frame clock of animations and effects).
float ShaderSimTime(const DeviceSettings& settings);
// "PhongSpecular" for a material of strength `strength`: with advanced
// lighting in the perspective view the strength (halved outside the
// daytime presets); elsewhere 0, except that the photo edition keeps a
// strength of at least 0.3.
float PhongSpecularStrength(float strength, const DeviceSettings& settings);

// Told about a lost device before it is reset and once it is back.
class DeviceLossObserver {
 public:
  virtual ~DeviceLossObserver();
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset() = 0;
};

// What a graphics library reports of the card, in the terms of the device's
// hardware check (ReportCaps, GradeQuality).
struct DeviceCaps {
  QString description;  // the adapter's name
  int maxTextureWidth = 0;
  int maxTextureHeight = 0;
  int maxTextureBlendStages = 0;
  int maxSimultaneousTextures = 0;
  bool pow2Only = false;             // texture sides must be powers of two ...
  bool nonPow2Conditional = false;   // ... except under conditions
  bool squareOnly = false;
  bool mipFilterLinear = false;      // linear filtering between mip levels
  uint32_t textureFilterCaps = 0;
  bool pureDevice = false;
  bool hardwareTransform = false;
  bool compressedTextures = false;   // DXT5 textures can be made
  int vertexShaderMajor = 0, vertexShaderMinor = 0;
  int pixelShaderMajor = 0, pixelShaderMinor = 0;
  uint32_t caps = 0, caps2 = 0, caps3 = 0, rasterCaps = 0;
  uint32_t displayFormat = kFormatX8R8G8B8;
  bool depthStencilSupported = true;  // D24S8 depth with the display format
  int maxAnisotropy = 0;
  // OpenGL drawn by the processor (llvmpipe and the like): every vertex
  // and every pixel costs processor time.
  bool softwareRasterizer = false;
};

// What Device::RenderOffscreen draws and how. The view and projection are
// the camera's; the caller's draw callback, when given, draws the scene into
// the context (it runs between the clear and the end of the scene); else
// the model, when given, draws itself.
struct OffscreenRequest {
  Matrix4 view;
  Matrix4 projection;
  Model* model = nullptr;
  std::function<void(RenderContext&)> draw;
  int width = 0;
  int height = 0;
  uint32_t clearColour = 0xFF000000u;
  bool offscreenFlag = true;
  float aspect = 1.0f;
};

// The render state that enables the user clip planes: bit i for plane i.
inline constexpr uint32_t kRsClipPlaneEnable = 152;

// ---- The device.

class Device {
 public:
  // The user clip planes a device keeps.
  static constexpr int kMaxClipPlanes = 6;
  static constexpr int kRingVertices = 2000;
  static constexpr int kLineRingStride = 24;
  static constexpr int kScreenRingStride = 28;

  // Empty: no graphics objects, cull mode counter-clockwise, power-of-two
  // textures, maximum texture size 2048, text resolution 96.
  Device();
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // ---- The interface, in the order of its operations.

  // Start-up: registers this device as the current one, creates it
  // (CreateDevice), makes its objects (DeviceReset), lists the full-screen
  // resolutions and sets the gamma. Either window may be null (headless).
  virtual bool Init(QWindow* deviceWindow, QWindow* walkthroughWindow);
  // The states every frame starts from.
  virtual void SetDefaultStates();
  // Recovers a lost device once the library allows it.
  virtual void TestCooperativeLevel();
  virtual void MarkLost();
  // The device's window changed its size, or the program stopped being the
  // active application. A device whose back buffer is made for one window
  // size, or that may lose its screen to another program, is marked lost
  // (the default): its next check resets it. A device that follows its
  // window by itself and keeps what it made overrides these to carry on.
  virtual void OnWindowResized() { MarkLost(); }
  virtual void OnDeactivated() { MarkLost(); }
  virtual void SetFullscreen(bool on);
  virtual bool IsLowEnd() const = 0;
  // OpenGL drawn by the processor (DeviceCaps::softwareRasterizer).
  bool IsSoftwareRasterizer() const { return caps_.softwareRasterizer; }
  virtual void SetViewport(const ScreenRect& rect);
  // The largest square render target up to `side` (0 = the maximum texture
  // size) that the device can make.
  virtual int GetMaxRenderTargetSize(int side) = 0;
  virtual int GetMaxTextureSize() const { return maxTextureSize_; }
  virtual void SetRenderState(uint32_t state, uint32_t value);
  virtual void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  virtual void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  // Each argument -1 keeps the current value.
  virtual void SetStencil(int enable, int compare, int passOp, int reference) = 0;
  virtual void SetCullMode(uint32_t mode);
  virtual void SetRegionAlphaRef(int reference) = 0;
  virtual void DropStillFrame() {}
  virtual int GetStillFramePass() const { return 0; }
  virtual void SetStillFramePass(int /*state*/) {}
  virtual void CaptureStillFrame() {}
  virtual long CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                  std::shared_ptr<RawBuffer>* out) = 0;
  // 16-bit indices only (kIndexFormat16); length in bytes.
  virtual long CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                 std::shared_ptr<IndexBuffer>* out) = 0;
  virtual long CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                             uint32_t pool, DeviceTexturePtr* out) = 0;
  // Render kind (0 to 135) of the following draws, after the grey
  // substitution (and the view substitutions of the hardware device).
  virtual void SetRenderKind(int kind);
  virtual int GetPassCount() { return 1; }
  // Null binds the application's plain default texture.
  virtual void SetTexture0(Texture* texture) = 0;
  virtual void SetTexture1(Texture* texture) = 0;
  virtual void SetTexture2(Texture* texture) = 0;
  virtual void SetTexture3(Texture* texture) = 0;
  virtual void SetTexture4(Texture* texture) = 0;
  virtual void SetEnvironmentTexture(Texture* texture) = 0;
  // Null binds the environment cube of the current time of day.
  virtual void SetEnvironmentCube(CubeTexture* cube) = 0;
  virtual void SetTextureFiltering(int sampler, bool point) = 0;
  virtual void SetDiffuseColor(float r, float g, float b, float a) = 0;
  virtual Color4 GetDiffuseColor() const = 0;
  virtual void SetPhongSpecular(float specular) = 0;
  virtual void SetWater2Alpha(float alpha) = 0;
  virtual void SetObjectId(uint32_t id) = 0;
  virtual void SetFlowRate(float rate) = 0;
  virtual void SetWaterGlow(float glow) = 0;
  // Stream 0 with a stride of 32, 24, 28, 16 (from the byte offset), 12 or
  // 52 bytes (the lightmaps' light-by-light vertices).
  virtual void SetStream32(const DeviceBuffer* buffer) = 0;
  virtual void SetStream24(const DeviceBuffer* buffer) = 0;
  virtual void SetStream28(const DeviceBuffer* buffer) = 0;
  virtual void SetStream16(const DeviceBuffer* buffer, uint32_t offset) = 0;
  virtual void SetStream12(const DeviceBuffer* buffer) = 0;
  virtual void SetStream52(const DeviceBuffer* buffer) = 0;
  // A per-vertex 4-byte stream (colours; tangents through SetColorStream2)
  // on the given stream number.
  virtual void SetColorStream(const DeviceBuffer* buffer, int stream) = 0;
  virtual void SetColorStream2(const DeviceBuffer* buffer, int stream) = 0;
  // Stream 1, stride 8.
  virtual void SetTexCoordStream(const DeviceBuffer* buffer) = 0;
  virtual void SetIndices(const IndexBuffer* buffer) = 0;
  virtual void SetTransforms(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                             const Matrix4& worldView, const Matrix4& worldViewProjection) = 0;
  virtual void SetWorldToUV(const Matrix4& matrix) = 0;
  virtual void SetWorldToMaskUV(const Matrix4& matrix) = 0;
  virtual void SetWorldToLMapUV(const Matrix4& matrix) = 0;
  virtual void SetWorldToDetailUV(const Matrix4& matrix) = 0;
  virtual void SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) = 0;
  virtual void SetEyePos(const Point3& eye) = 0;
  virtual void SetUVOffset(float u, float v) = 0;
  virtual void SetLightDir(const Point3& direction) = 0;
  virtual void SetLightAmbient(float r, float g, float b) = 0;
  virtual void SetLightDiffuse(float r, float g, float b) = 0;
  virtual void SetTerrainLightDir(const Point3& direction) = 0;
  // The frame: BeginFrame (clears and begins the scene), draws, EndFrame
  // (the statistics overlay with a context, ends the scene), Present.
  virtual bool BeginFrame(uint32_t clearColour);
  virtual void EndFrame(RenderContext* context);
  virtual void Present();
  // Hands the draws made so far to the device to work on while the caller
  // goes on (a renderer that rasterises on threads of its own starts on
  // them); nothing where drawing is immediate.
  virtual void FlushDraws() {}
  virtual void BeginPass(int pass) = 0;
  virtual void SetPass(int pass) = 0;
  virtual void EndPass() = 0;
  virtual bool InPass() const = 0;
  bool IsOffscreen() const { return offscreen_; }
  void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }
  // An indexed triangle list from the bound streams and indices.
  virtual void DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                               int triangleCount) = 0;
  // An indexed triangle strip from index 0.
  virtual void DrawIndexedStrip(int baseVertex, int vertexCount, int triangleCount) = 0;
  // A triangle strip from the bound stream.
  virtual void DrawStrip(int startVertex, int triangleCount) = 0;
  // Triangle fans from memory (count - 2 triangles) of 16-, 32-, 24- and
  // 28-byte vertices.
  virtual void DrawFan16(const void* vertices, int count) = 0;
  virtual void DrawFan32(const void* vertices, int count) = 0;
  virtual void DrawFan24(const void* vertices, int count) = 0;
  virtual void DrawFan28(const void* vertices, int count) = 0;
  // count / 2 lines, and a strip of count - 1 lines, from memory.
  virtual void DrawLineList(const LineVertex* vertices, int count) = 0;
  virtual void DrawLineStrip(const LineVertex* vertices, int count) = 0;
  // Draws into an off-screen target of the request's size and reads it
  // back: into *surfaceOut (a one-level X8R8G8B8 system-memory texture) when
  // given, returning a null picture; else as a 24-bit picture. A null
  // picture and an untouched device when the target cannot be made.
  virtual QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) = 0;
  virtual void SetGamma(bool force);
  // Clears depth (and stencil when asked) inside the rectangle clipped to
  // the viewport.
  virtual void ClearRect(const ScreenRect& rect, bool stencil) = 0;
  virtual void ClearStencil() = 0;
  virtual void CheckLost();
  virtual bool CreateDevice() = 0;
  virtual void Reset() = 0;
  virtual void DeviceReset();

  // ---- User clip planes.
  //
  // Planes (a, b, c, d) in clip space (x and y from -w to w, z from 0 to
  // w): while bit i of the enable mask (render state kRsClipPlaneEnable,
  // set through SetRenderState) is set, draws keep only what lies where
  // a x + b y + c z + d w >= 0 for plane i. Both devices clip with them
  // (the water's refraction and reflection passes keep their side of the
  // water plane so). An index beyond the planes is ignored.
  void SetClipPlane(int index, const Plane& plane);
  Plane GetClipPlane(int index) const;
  uint32_t GetClipPlaneMask() const { return clipPlaneMask_; }

  // ---- Shared operations.

  ScreenRect GetViewportRect() const;
  bool IsLost() const { return lost_; }
  QString VideoCardName();
  // The hardware check: logs the card's capabilities, sets the power-of-two
  // flag, the maximum texture size and the quality level; false when the
  // card cannot draw for us.
  bool ReportCaps();
  // Grades the video memory; false below 30 MB.
  bool GradeQuality();

  // The vertex rings for immediate drawing: n vertices of 24 (line) or 28
  // (screen) bytes. Null for n above kRingVertices; else the buffer, the
  // lock flag (kLockNoOverwrite, or kLockDiscard when the ring restarts) and
  // the first vertex to write. The caller writes its vertices, then
  // advances the ring by n.
  RawBuffer* GetLineRing(int n, uint32_t* lockFlag, int* firstVertex);
  void AdvanceLineRing(int n) { lineRingFill_ += n; }
  RawBuffer* GetScreenRing(int n, uint32_t* lockFlag, int* firstVertex);
  void AdvanceScreenRing(int n) { screenRingFill_ += n; }

  // ---- Render-kind mappings.

  // The kind that draws a mesh into a depth pass, or -1 for none.
  static int DepthKind(int kind);
  // The kind that lights through a per-vertex colour stream.
  static int VertexLitKind(int kind);
  // The kind without light map or vertex lighting.
  static int UnlitKind(int kind);
  // The light-mapped kind, or -1 for none.
  static int LightmappedKind(int kind);

  // ---- State kept by the base.

  int GetRenderKind() const { return renderKind_; }
  uint32_t GetCullMode() const { return cullMode_; }
  // While set, draws are made in grey (the device substitutes grey kinds).
  bool GetGreyFlag() const { return greyFlag_; }
  void SetGreyFlag(bool grey) { greyFlag_ = grey; }
  bool IsFullscreen() const { return fullscreen_; }
  uint32_t FullscreenSince() const { return fullscreenSince_; }
  bool InScene() const { return inScene_; }
  // The full-screen resolutions offered, ascending by width, then height.
  const std::vector<std::pair<int, int>>& Resolutions() const { return resolutions_; }
  const uint8_t* GammaTable() const { return gammaTable_; }
  const uint8_t* IdentityTable() const { return identityTable_; }
  // The ramp last sent to the screen (three channels of 256 16-bit entries).
  const uint16_t* GammaRamp() const { return gammaRamp_; }
  int VideoMemoryClass() const { return videoMemoryClass_; }
  bool PowerOfTwoOnly() const { return powerOfTwo_; }
  bool GetClearColourFlag() const { return clearColourFlag_; }
  void SetClearColourFlag(bool on) { clearColourFlag_ = on; }
  bool GetPictureOutput() const { return pictureOutput_; }
  void SetPictureOutput(bool on) { pictureOutput_ = on; }
  int GetTextResolution() const { return textResolution_; }
  void SetTextResolution(int dpi) { textResolution_ = dpi; }
  // 0 Low, 1 Medium, 2 High.
  int QualityLevel() const { return qualityLevel_; }
  // "Low", "Medium", "High", or empty for any other level.
  static const char* QualityName(int level);
  QWindow* DeviceWindow() const { return deviceWindow_; }
  QWindow* WalkthroughWindow() const { return walkthroughWindow_; }
  int OverlayFontHeight() const { return overlayFontHeight_; }

  DeviceSettings& Settings() { return settings_; }
  const DeviceSettings& Settings() const { return settings_; }
  void SetLossObserver(DeviceLossObserver* observer) { lossObserver_ = observer; }

  // The pool in which textures, vertex and index buffers are made:
  // kPoolManaged unless the "D3DPool" setting reads "sysmem" (any case).
  static uint32_t ResourcePoolSetting();
  static void SetResourcePoolSetting(uint32_t pool);

 protected:
  // ---- Hooks answered by each device from its graphics library.

  // The card's capabilities; false when the library cannot tell.
  virtual bool QueryCaps(DeviceCaps* caps);
  // The video memory available for textures, in bytes.
  virtual uint64_t AvailableTextureMemory();
  // The display modes (width, height) of the screen, any order.
  virtual std::vector<std::pair<int, int>> DisplayModes();
  // 0 while the device is usable, kErrDeviceLost while it cannot be reset
  // yet, kErrDeviceNotReset when it can.
  virtual long CooperativeLevel() { return kDeviceOk; }
  // Whether the main window is inside a move or size loop.
  virtual bool InMoveSizeLoop() const { return false; }
  virtual bool HasDevice() const = 0;
  // Passes the stored viewport to the library.
  virtual void ApplyViewport() {}
  virtual void ApplyGammaRamp(const uint16_t* /*ramp*/) {}
  virtual bool BeginScene();
  virtual void EndScene();
  // Shows the frame; kErrDeviceLost when the device was lost.
  virtual long PresentFrame() { return kDeviceOk; }
  // Waits during lost-device recovery.
  virtual void WaitMs(int ms);
  // The statistics overlay, drawn by EndFrame before the scene ends.
  virtual void DrawStatistics(RenderContext& /*context*/) {}

  void SetQualityLevel(int level) { qualityLevel_ = level; }
  void SetMaxTextureSize(int size) { maxTextureSize_ = size; }
  const DeviceCaps& Caps() const { return caps_; }
  int renderKind_ = 0;
  uint32_t cullMode_ = kCullCounterClockwise;
  bool fullscreen_ = false;
  QWindow* deviceWindow_ = nullptr;
  QWindow* walkthroughWindow_ = nullptr;

 private:
  void FillGammaTable();
  RawBuffer* GetRing(std::shared_ptr<RawBuffer>& ring, int& fill, int stride, int n,
                     uint32_t* lockFlag, int* firstVertex);

  ScreenRect viewport_;
  bool lost_ = false;
  std::vector<std::pair<int, int>> resolutions_;
  uint32_t fullscreenSince_ = 0;
  bool inScene_ = false;
  int overlayFontHeight_ = 0;
  bool offscreen_ = false;
  uint8_t gammaTable_[256] = {};
  uint8_t identityTable_[256] = {};
  uint16_t gammaRamp_[3 * 256] = {};
  int videoMemoryClass_ = 0;
  bool powerOfTwo_ = true;
  bool clearColourFlag_ = false;
  bool pictureOutput_ = false;
  int textResolution_ = 96;
  int maxTextureSize_ = 2048;
  std::shared_ptr<RawBuffer> lineRing_;
  int lineRingFill_ = 0;
  std::shared_ptr<RawBuffer> screenRing_;
  int screenRingFill_ = 0;
  int qualityLevel_ = 0;
  bool greyFlag_ = false;
  DeviceCaps caps_;
  DeviceSettings settings_;
  DeviceLossObserver* lossObserver_ = nullptr;
  Plane clipPlanes_[kMaxClipPlanes];
  uint32_t clipPlaneMask_ = 0;
};

// The current device, or null.
Device* GetDevice();
// Makes the device current (null for none); returns the previous one.
Device* SetDevice(Device* device);
