#pragma once
// A device that draws nothing and records every call made of it, in order,
// for tests of the code that draws. Its graphics-library hooks answer from
// public fields, so tests can play a card, a lost device or a screen.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "render/device.h"

// ---- The recording device.

// One call made of a NullDevice: its name and arguments. Unused fields
// keep their defaults. Texture setters note the texture's name in text and
// the texture (or cube) in buffer. A DrawIndexedList record also notes what
// the draw was made with: the world matrix last set (matrix), and in floats
// the render kind, the cull mode and the grey flag (0 or 1). SetRenderKind
// notes the kind asked for (ints[0]) and the kind in force after the
// substitutions (ints[1]).
struct DeviceCall {
  std::string name;
  int ints[4] = {0, 0, 0, 0};
  float floats[4] = {0, 0, 0, 0};
  const void* buffer = nullptr;
  QString text;
  Matrix4 matrix;
  Matrix4 matrix2;
  std::vector<LineVertex> lines;
};

class NullDevice : public Device {
 public:
  explicit NullDevice(bool lowEnd = false) : lowEnd_(lowEnd) {}

  // ---- What the hooks answer (tests set these).

  // Whether a library device exists.
  bool hasDevice = true;
  // The answer of CreateDevice.
  bool createResult = true;
  // The answers of CooperativeLevel, in turn; once they are used up,
  // cooperativeLevel.
  std::deque<long> cooperativeLevels;
  long cooperativeLevel = kDeviceOk;
  // The card's capabilities (QueryCaps answers false without them).
  bool hasCaps = false;
  DeviceCaps caps;
  // Bytes of video memory for textures.
  uint64_t textureMemory = 0;
  // The screen's display modes.
  std::vector<std::pair<int, int>> displayModes;
  // The answers of BeginScene and of showing a frame.
  bool beginSceneResult = true;
  long presentResult = kDeviceOk;
  // Whether the main window is in a move or size loop.
  bool moveSizeLoop = false;

  // ---- Device.

  bool IsLowEnd() const override { return lowEnd_; }
  void SetLowEnd(bool lowEnd) { lowEnd_ = lowEnd; }

  void SetDefaultStates() override;
  void SetViewport(const ScreenRect& rect) override;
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
  void BeginPass(int pass) override;
  void SetPass(int pass) override;
  void EndPass() override;
  bool InPass() const override { return inPass_; }
  void DrawIndexedList(int baseVertex, int startIndex, int vertexCount, int triangleCount) override;
  void DrawIndexedStrip(int baseVertex, int vertexCount, int triangleCount) override;
  void DrawStrip(int startVertex, int triangleCount) override;
  void DrawFan16(const void* vertices, int count) override;
  void DrawFan32(const void* vertices, int count) override;
  void DrawFan24(const void* vertices, int count) override;
  void DrawFan28(const void* vertices, int count) override;
  void DrawLineList(const LineVertex* vertices, int count) override;
  void DrawLineStrip(const LineVertex* vertices, int count) override;
  // Records the size (ints 0, 1) and clear colour (ints 2); draws nothing,
  // gives no surface and a null picture.
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) override;
  void ClearRect(const ScreenRect& rect, bool stencil) override;
  void ClearStencil() override;
  bool CreateDevice() override;
  void Reset() override;

  // ---- The record.

  // Every call in order.
  std::vector<DeviceCall> calls;
  // The calls of one name, in order.
  std::vector<DeviceCall> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls.clear(); }

 protected:
  // The hooks; those that reach the "library" are recorded too
  // (ApplyViewport, ApplyGammaRamp with the first red entries in ints,
  // BeginScene, EndScene, PresentFrame, WaitMs, which never sleeps).
  bool QueryCaps(DeviceCaps* out) override;
  uint64_t AvailableTextureMemory() override { return textureMemory; }
  std::vector<std::pair<int, int>> DisplayModes() override { return displayModes; }
  long CooperativeLevel() override;
  bool InMoveSizeLoop() const override { return moveSizeLoop; }
  bool HasDevice() const override { return hasDevice; }
  void ApplyViewport() override;
  void ApplyGammaRamp(const uint16_t* ramp) override;
  bool BeginScene() override;
  void EndScene() override;
  long PresentFrame() override;
  void WaitMs(int ms) override;

 private:
  DeviceCall& Record(const char* name);
  void RecordTexture(const char* name, Texture* texture);
  void RecordMatrix(const char* name, const Matrix4& matrix);
  void RecordStream(const char* name, const DeviceBuffer* buffer);
  void RecordFan(const char* name, const void* vertices, int count);

  bool lowEnd_;
  bool inPass_ = false;
  Matrix4 world_;
  Color4 diffuse_;
};
