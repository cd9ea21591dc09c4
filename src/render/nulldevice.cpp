/*
 * Implements the device interface without drawing: calls are appended to a list as DeviceCall
 * entries, their arguments packed into the ints, floats, matrix, buffer, text and lines slots.
 * Record makes each entry and CallsNamed picks entries out again by name. Buffers and textures are
 * still created as real objects in memory. Members such as createResult, presentResult and
 * cooperativeLevels decide what the life-cycle methods answer. The queries QueryCaps,
 * CooperativeLevel and GetMaxRenderTargetSize leave no entry.
 */
#include "render/nulldevice.h"

#include <algorithm>

#include "render/texture.h"

namespace {

// The largest render target the null device offers.
constexpr int kMaxTargetSide = 2048;

}  // namespace

// Appends an entry holding just the name and returns it for the caller to fill. Callers finish
// with the reference before another entry can be added, so it never has to outlast growth of the
// list.
DeviceCall& NullDevice::Record(const char* name) {
  calls.emplace_back();
  calls.back().name = name;
  return calls.back();
}

// The matches are copies in call order, so they stay as they are when more calls are recorded. The
// comparison is exact and respects case.
std::vector<DeviceCall> NullDevice::CallsNamed(const std::string& name) const {
  std::vector<DeviceCall> out;
  for (const DeviceCall& call : calls) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

// The name is copied into the entry next to the pointer, so it can still be read when the texture
// is gone. A null texture is recorded too, with a null buffer and the text left alone.
void NullDevice::RecordTexture(const char* name, Texture* texture) {
  DeviceCall& call = Record(name);
  call.buffer = texture;
  if (texture) call.text = texture->GetName();
}

void NullDevice::RecordMatrix(const char* name, const Matrix4& matrix) {
  Record(name).matrix = matrix;
}

// Only the address is kept, which tells which buffer was bound but not what it held at that
// moment.
void NullDevice::RecordStream(const char* name, const DeviceBuffer* buffer) {
  Record(name).buffer = buffer;
}

// Fan vertices are kept by address and not copied, unlike the line draws, so the entry does not
// preserve their contents. The render kind goes into floats[0], as it does for the other draws.
void NullDevice::RecordFan(const char* name, const void* vertices, int count) {
  DeviceCall& call = Record(name);
  call.buffer = vertices;
  call.ints[0] = count;
  call.floats[0] = static_cast<float>(GetRenderKind());
}

// ---- States.

void NullDevice::SetDefaultStates() {
  // Recorded before the base runs, so that entries for any state calls the base makes follow this
  // one.
  Record("SetDefaultStates");
  Device::SetDefaultStates();
}

void NullDevice::SetViewport(const ScreenRect& rect) {
  DeviceCall& call = Record("SetViewport");
  call.ints[0] = rect.left;
  call.ints[1] = rect.top;
  call.ints[2] = rect.right;
  call.ints[3] = rect.bottom;
  // The entry has the rectangle as it was passed; ApplyViewport records what GetViewportRect gives
  // instead.
  Device::SetViewport(rect);
}

int NullDevice::GetMaxRenderTargetSize(int side) {
  // Zero or a negative side asks for the largest target: 0 gives 2048, 512 stays 512 and 4096 is
  // cut to 2048.
  return side <= 0 ? kMaxTargetSide : std::min(side, kMaxTargetSide);
}

void NullDevice::SetRenderState(uint32_t state, uint32_t value) {
  DeviceCall& call = Record("SetRenderState");
  call.ints[0] = static_cast<int>(state);
  // Unsigned arguments are stored as int, here and in the other setters, so 0xFFFFFFFF reads back
  // as -1. Cast to uint32_t before comparing large values.
  call.ints[1] = static_cast<int>(value);
}

void NullDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  DeviceCall& call = Record("SetSamplerState");
  call.ints[0] = static_cast<int>(sampler);
  call.ints[1] = static_cast<int>(type);
  call.ints[2] = static_cast<int>(value);
}

void NullDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  DeviceCall& call = Record("SetTextureStageState");
  call.ints[0] = static_cast<int>(stage);
  call.ints[1] = static_cast<int>(type);
  call.ints[2] = static_cast<int>(value);
}

void NullDevice::SetStencil(int enable, int compare, int passOp, int reference) {
  DeviceCall& call = Record("SetStencil");
  call.ints[0] = enable;
  call.ints[1] = compare;
  call.ints[2] = passOp;
  call.ints[3] = reference;
}

void NullDevice::SetCullMode(uint32_t mode) {
  Device::SetCullMode(mode);
  // This is the mode as requested; DrawIndexedList records the one GetCullMode reports at the time
  // of the draw.
  Record("SetCullMode").ints[0] = static_cast<int>(mode);
}

void NullDevice::SetRegionAlphaRef(int reference) {
  Record("SetRegionAlphaRef").ints[0] = reference;
}

void NullDevice::SetRenderKind(int kind) {
  Device::SetRenderKind(kind);
  // The base has to run first: ints[0] is the kind asked for, ints[1] the kind in force
  // afterwards, and the two together show whether the request was taken over unchanged.
  DeviceCall& call = Record("SetRenderKind");
  call.ints[0] = kind;
  call.ints[1] = GetRenderKind();
}

// ---- Buffers and textures: real memory objects.

long NullDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                    std::shared_ptr<RawBuffer>* out) {
  // The entry is made before the check of out, so a refused call is recorded as well. The other
  // two create methods keep the same order.
  DeviceCall& call = Record("CreateVertexBuffer");
  call.ints[0] = static_cast<int>(length);
  call.ints[1] = static_cast<int>(usage);
  call.ints[2] = static_cast<int>(fvf);
  call.ints[3] = static_cast<int>(pool);
  if (!out) return kErrInvalidCall;
  *out = std::make_shared<RawBuffer>(length);
  return kDeviceOk;
}

long NullDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                   uint32_t pool, std::shared_ptr<IndexBuffer>* out) {
  DeviceCall& call = Record("CreateIndexBuffer");
  call.ints[0] = static_cast<int>(length);
  call.ints[1] = static_cast<int>(usage);
  call.ints[2] = static_cast<int>(format);
  call.ints[3] = static_cast<int>(pool);
  // Only 16-bit indices are accepted, and a refusal leaves the caller's pointer untouched. The
  // length is in bytes and is divided by the index size: 12 bytes make 6 indices, and an odd last
  // byte is dropped.
  if (!out || format != kIndexFormat16) return kErrInvalidCall;
  *out = std::make_shared<IndexBuffer>(length / sizeof(uint16_t));
  return kDeviceOk;
}

long NullDevice::CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                               uint32_t pool, DeviceTexturePtr* out) {
  DeviceCall& call = Record("CreateTexture");
  call.ints[0] = width;
  call.ints[1] = height;
  call.ints[2] = levels;
  // The last slot holds the format here, not the pool as in the buffer methods. Usage and pool are
  // passed on to the texture but do not appear in the entry.
  call.ints[3] = static_cast<int>(format);
  if (!out) return kErrInvalidCall;
  DeviceTexturePtr texture = DeviceTexture::Create(width, height, levels, format, pool, usage);
  // The result is held in a local first, so a failed creation leaves the caller's texture as it
  // was.
  if (!texture) return kErrInvalidCall;
  *out = std::move(texture);
  return kDeviceOk;
}

// ---- Textures and effect values.

void NullDevice::SetTexture0(Texture* texture) { RecordTexture("SetTexture0", texture); }
void NullDevice::SetTexture1(Texture* texture) { RecordTexture("SetTexture1", texture); }
void NullDevice::SetTexture2(Texture* texture) { RecordTexture("SetTexture2", texture); }
void NullDevice::SetTexture3(Texture* texture) { RecordTexture("SetTexture3", texture); }
void NullDevice::SetTexture4(Texture* texture) { RecordTexture("SetTexture4", texture); }

void NullDevice::SetEnvironmentTexture(Texture* texture) {
  RecordTexture("SetEnvironmentTexture", texture);
}

void NullDevice::SetEnvironmentCube(CubeTexture* cube) {
  // Unlike the 2D textures, a cube is recorded by address alone, without a name.
  Record("SetEnvironmentCube").buffer = cube;
}

void NullDevice::SetTextureFiltering(int sampler, bool point) {
  DeviceCall& call = Record("SetTextureFiltering");
  call.ints[0] = sampler;
  call.ints[1] = point ? 1 : 0;
}

void NullDevice::SetDiffuseColor(float r, float g, float b, float a) {
  diffuse_ = Color4(r, g, b, a);
  DeviceCall& call = Record("SetDiffuseColor");
  call.floats[0] = r;
  call.floats[1] = g;
  call.floats[2] = b;
  call.floats[3] = a;
}

void NullDevice::SetPhongSpecular(float specular) {
  Record("SetPhongSpecular").floats[0] = specular;
}

void NullDevice::SetWater2Alpha(float alpha) { Record("SetWater2Alpha").floats[0] = alpha; }

void NullDevice::SetObjectId(uint32_t id) { Record("SetObjectId").ints[0] = static_cast<int>(id); }

void NullDevice::SetFlowRate(float rate) { Record("SetFlowRate").floats[0] = rate; }

void NullDevice::SetWaterGlow(float glow) { Record("SetWaterGlow").floats[0] = glow; }

// ---- Streams.

void NullDevice::SetStream32(const DeviceBuffer* buffer) { RecordStream("SetStream32", buffer); }
void NullDevice::SetStream24(const DeviceBuffer* buffer) { RecordStream("SetStream24", buffer); }
void NullDevice::SetStream28(const DeviceBuffer* buffer) { RecordStream("SetStream28", buffer); }
void NullDevice::SetStream12(const DeviceBuffer* buffer) { RecordStream("SetStream12", buffer); }
void NullDevice::SetStream52(const DeviceBuffer* buffer) { RecordStream("SetStream52", buffer); }

void NullDevice::SetStream16(const DeviceBuffer* buffer, uint32_t offset) {
  DeviceCall& call = Record("SetStream16");
  call.buffer = buffer;
  call.ints[0] = static_cast<int>(offset);
}

void NullDevice::SetColorStream(const DeviceBuffer* buffer, int stream) {
  // The slots are filled exactly as in SetColorStream2; the recorded name alone tells the two
  // apart.
  DeviceCall& call = Record("SetColorStream");
  call.buffer = buffer;
  call.ints[0] = stream;
}

void NullDevice::SetColorStream2(const DeviceBuffer* buffer, int stream) {
  DeviceCall& call = Record("SetColorStream2");
  call.buffer = buffer;
  call.ints[0] = stream;
}

void NullDevice::SetTexCoordStream(const DeviceBuffer* buffer) {
  RecordStream("SetTexCoordStream", buffer);
}

void NullDevice::SetIndices(const IndexBuffer* buffer) { Record("SetIndices").buffer = buffer; }

// ---- Matrices and lights.

void NullDevice::SetTransforms(const Matrix4& world, const Matrix4& view,
                               const Matrix4& /*projection*/, const Matrix4& /*worldView*/,
                               const Matrix4& /*worldViewProjection*/) {
  // Kept beyond the entry because DrawIndexedList copies it into each of its own entries. The
  // projection and the two combined matrices are not recorded.
  world_ = world;
  DeviceCall& call = Record("SetTransforms");
  call.matrix = world;
  call.matrix2 = view;
}

void NullDevice::SetWorldToUV(const Matrix4& matrix) { RecordMatrix("SetWorldToUV", matrix); }

void NullDevice::SetWorldToMaskUV(const Matrix4& matrix) {
  RecordMatrix("SetWorldToMaskUV", matrix);
}

void NullDevice::SetWorldToLMapUV(const Matrix4& matrix) {
  RecordMatrix("SetWorldToLMapUV", matrix);
}

void NullDevice::SetWorldToDetailUV(const Matrix4& matrix) {
  RecordMatrix("SetWorldToDetailUV", matrix);
}

void NullDevice::SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) {
  DeviceCall& call = Record("SetModelUV");
  // The texture matrix is in the first slot and the bump matrix in the second; swapping them would
  // change what readers of the entry see.
  call.matrix = textureMatrix;
  call.matrix2 = bumpMatrix;
}

namespace {

// Fills the first three floats of the entry that Record has just returned; the remaining slots
// keep their initial values.
void PutPoint(DeviceCall& call, const Point3& p) {
  call.floats[0] = p.x;
  call.floats[1] = p.y;
  call.floats[2] = p.z;
}

void PutColour(DeviceCall& call, float r, float g, float b) {
  call.floats[0] = r;
  call.floats[1] = g;
  call.floats[2] = b;
}

}  // namespace

void NullDevice::SetEyePos(const Point3& eye) { PutPoint(Record("SetEyePos"), eye); }

void NullDevice::SetUVOffset(float u, float v) {
  DeviceCall& call = Record("SetUVOffset");
  call.floats[0] = u;
  call.floats[1] = v;
}

void NullDevice::SetLightDir(const Point3& direction) {
  PutPoint(Record("SetLightDir"), direction);
}

void NullDevice::SetLightAmbient(float r, float g, float b) {
  PutColour(Record("SetLightAmbient"), r, g, b);
}

void NullDevice::SetLightDiffuse(float r, float g, float b) {
  PutColour(Record("SetLightDiffuse"), r, g, b);
}

void NullDevice::SetTerrainLightDir(const Point3& direction) {
  PutPoint(Record("SetTerrainLightDir"), direction);
}

// ---- Passes and draws.

void NullDevice::BeginPass(int pass) {
  // A plain flag, not a depth: after two BeginPass calls a single EndPass clears it. SetPass
  // leaves it alone.
  inPass_ = true;
  Record("BeginPass").ints[0] = pass;
}

void NullDevice::SetPass(int pass) { Record("SetPass").ints[0] = pass; }

void NullDevice::EndPass() {
  inPass_ = false;
  Record("EndPass");
}

void NullDevice::DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                                 int triangleCount) {
  DeviceCall& call = Record("DrawIndexedList");
  call.ints[0] = baseVertex;
  call.ints[1] = startIndex;
  call.ints[2] = vertexCount;
  call.ints[3] = triangleCount;
  // The world matrix is copied at the time of the draw, so the entry keeps its own transform when
  // SetTransforms is called again. The other draw methods do not store one.
  call.matrix = world_;
  // What the draw is made with: the render kind, cull mode and grey flag.
  call.floats[0] = static_cast<float>(GetRenderKind());
  call.floats[1] = static_cast<float>(GetCullMode());
  call.floats[2] = GetGreyFlag() ? 1.0f : 0.0f;
}

// There is no start index here, so the counts sit one slot lower than in DrawIndexedList: vertices
// in ints[1], triangles in ints[2]. Cull mode and grey flag are not stored.
void NullDevice::DrawIndexedStrip(int baseVertex, int vertexCount, int triangleCount) {
  DeviceCall& call = Record("DrawIndexedStrip");
  call.ints[0] = baseVertex;
  call.ints[1] = vertexCount;
  call.ints[2] = triangleCount;
  call.floats[0] = static_cast<float>(GetRenderKind());
}

void NullDevice::DrawStrip(int startVertex, int triangleCount) {
  DeviceCall& call = Record("DrawStrip");
  call.ints[0] = startVertex;
  call.ints[1] = triangleCount;
  call.floats[0] = static_cast<float>(GetRenderKind());
}

void NullDevice::DrawFan16(const void* vertices, int count) {
  RecordFan("DrawFan16", vertices, count);
}
void NullDevice::DrawFan32(const void* vertices, int count) {
  RecordFan("DrawFan32", vertices, count);
}
void NullDevice::DrawFan24(const void* vertices, int count) {
  RecordFan("DrawFan24", vertices, count);
}
void NullDevice::DrawFan28(const void* vertices, int count) {
  RecordFan("DrawFan28", vertices, count);
}

void NullDevice::DrawLineList(const LineVertex* vertices, int count) {
  DeviceCall& call = Record("DrawLineList");
  call.ints[0] = count;
  // The vertices are copied, so the caller may reuse its array right after the call. With a null
  // pointer or a count of zero or less, lines gets nothing, while ints[0] still shows the count as
  // passed.
  if (vertices && count > 0) call.lines.assign(vertices, vertices + count);
  call.floats[0] = static_cast<float>(GetRenderKind());
}

// Stores the same data as DrawLineList, but the name changes its meaning: four vertices are two
// separate lines in a list and three joined ones in a strip.
void NullDevice::DrawLineStrip(const LineVertex* vertices, int count) {
  DeviceCall& call = Record("DrawLineStrip");
  call.ints[0] = count;
  if (vertices && count > 0) call.lines.assign(vertices, vertices + count);
  call.floats[0] = static_cast<float>(GetRenderKind());
}

QImage NullDevice::RenderOffscreen(const OffscreenRequest& request,
                                   DeviceTexturePtr* surfaceOut) {
  DeviceCall& call = Record("RenderOffscreen");
  call.ints[0] = request.width;
  call.ints[1] = request.height;
  call.ints[2] = static_cast<int>(request.clearColour);
  call.matrix = request.view;
  call.matrix2 = request.projection;
  // The caller's surface is released, so a texture from an earlier request cannot be taken for the
  // result of this one. The returned image is null, and callers have to cope with that.
  if (surfaceOut) surfaceOut->reset();
  return QImage();
}

void NullDevice::ClearRect(const ScreenRect& rect, bool stencil) {
  DeviceCall& call = Record("ClearRect");
  call.ints[0] = rect.left;
  call.ints[1] = rect.top;
  call.ints[2] = rect.right;
  call.ints[3] = rect.bottom;
  // The rectangle takes four int slots, so the stencil choice goes into the floats as 1 or 0.
  call.floats[0] = stencil ? 1.0f : 0.0f;
}

void NullDevice::ClearStencil() { Record("ClearStencil"); }

// ---- The life cycle.

bool NullDevice::CreateDevice() {
  // The attempt is recorded whatever createResult says, so failed attempts can be counted too.
  Record("CreateDevice");
  return createResult;
}

void NullDevice::Reset() { Record("Reset"); }

bool NullDevice::QueryCaps(DeviceCaps* out) {
  // Without capabilities to offer, or without a place to put them, the output is not written.
  if (!hasCaps || !out) return false;
  *out = caps;
  return true;
}

long NullDevice::CooperativeLevel() {
  // Queued results are used up one per call, and then the fixed level answers every time. With 5,
  // 6 queued and a fixed level of 7, the calls return 5, 6, 7, 7.
  if (cooperativeLevels.empty()) return cooperativeLevel;
  const long result = cooperativeLevels.front();
  cooperativeLevels.pop_front();
  return result;
}

void NullDevice::ApplyViewport() {
  const ScreenRect rect = GetViewportRect();
  DeviceCall& call = Record("ApplyViewport");
  call.ints[0] = rect.left;
  call.ints[1] = rect.top;
  call.ints[2] = rect.right;
  call.ints[3] = rect.bottom;
}

void NullDevice::ApplyGammaRamp(const uint16_t* ramp) {
  DeviceCall& call = Record("ApplyGammaRamp");
  call.buffer = ramp;
  // The ramp must be non-null and hold at least four values. Those four are copied; the rest can
  // be reached only through the stored address while the caller's array lives.
  for (int i = 0; i < 4; ++i) call.ints[i] = ramp[i];
}

bool NullDevice::BeginScene() {
  Record("BeginScene");
  // A false result still leaves a BeginScene entry, so the entry alone does not prove that a scene
  // was started.
  return beginSceneResult;
}

void NullDevice::EndScene() { Record("EndScene"); }

long NullDevice::PresentFrame() {
  // Recorded before presentResult is returned, so frames whose presentation fails are counted as
  // well.
  Record("PresentFrame");
  return presentResult;
}

// Returns at once: the requested time is only recorded, and code that waits between retries runs
// through without delay.
void NullDevice::WaitMs(int ms) { Record("WaitMs").ints[0] = ms; }
