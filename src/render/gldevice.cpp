// The hardware device: creation, capabilities, states, effects and the
// shared effect parameters. Drawing is in gldevice_draw.cpp, the render
// targets and off-screen rendering in gldevice_offscreen.cpp.
#include "render/gldevice.h"

#include <malloc.h>
#include <GL/glcorearb.h>

#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "render/cubetexture.h"
#include "render/gleffect.h"
#include "render/glcontext.h"
#include "render/renderservices.h"
#include "render/shader.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// Init loads this effect into mainShader_, which the parameter setters touch before they write to
// the shared pool.
constexpr char kMainEffect[] = "data\\shader\\model.fx";

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif
// GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX and GL_TEXTURE_FREE_MEMORY_ATI
// (kilobytes).
constexpr GLenum kGpuMemoryAvailableNvx = 0x9049;
constexpr GLenum kTextureFreeMemoryAti = 0x87FC;
// What a card that does not tell its memory is assumed to have.
constexpr uint64_t kAssumedTextureMemory = 512ull << 20;

// Texture filter capability bits in the terms of the device report.
constexpr uint32_t kFilterCapsMinPoint = 0x100, kFilterCapsMinLinear = 0x200,
                   kFilterCapsMinAnisotropic = 0x400, kFilterCapsMipPoint = 0x10000,
                   kFilterCapsMipLinear = 0x20000, kFilterCapsMagPoint = 0x1000000,
                   kFilterCapsMagLinear = 0x2000000, kFilterCapsMagAnisotropic = 0x4000000;

// The fixed-function stage limit of the device's terms.
constexpr int kMaxReportedStages = 8;

// Core profiles no longer give the extensions as one string, so they are fetched by index and
// compared as whole names. A context must be current.
bool HasGlExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (extension != nullptr && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

QString GlString(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? QString::fromUtf8(text) : QString();
}

// The returned array lives until the end of the full expression, which lets a caller pass its
// constData() straight to AppLog.
QByteArray GlUtf8(const QString& text) { return text.toUtf8(); }

// llvmpipe builds each frame's bins in memory it frees again when the frame
// is drawn. With the C library's defaults that memory goes back to the
// system (the heap's top trimmed, larger blocks unmapped) and returns as
// fresh page faults in the next frame, which can double a heavy frame's
// time, more so in a virtual machine. Blocks below 4 MB come from the heap
// and up to 64 MB of freed heap stay with the process.
void KeepFrameMemory() {
#ifdef __GLIBC__
  // A static initialiser runs once per process, so further devices do not repeat the calls; the
  // settings are process-wide and stay after the device is gone.
  static const bool kept = [] {
    // Setting the threshold by hand also stops glibc from adjusting it on its own as blocks are
    // freed.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)kept;
#endif
}

// Whether the renderer's name is one of the processor-drawn ones.
bool IsSoftwareRenderer(const QString& renderer) {
  for (const char* name :
       {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"}) {
    if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

// hwState_ is tied to the sink here so that states can be recorded before any context exists; Init
// and SetDefaultStates reset it again.
HwDevice::HwDevice() {
  hwState_.Reset(&sink_);
#ifndef NDEBUG
  checkErrors_ = true;
#endif
}

// Teardown runs from the users of GL down to the context: an open pass is ended, shaders are
// unloaded, the effect factory is put back, GL objects are released, and the context goes last.
// Dropping the context earlier would leave the other steps nothing to delete their objects in.
HwDevice::~HwDevice() {
  if (context_) context_->MakeCurrent();
  if (InPass() && passShader_ != nullptr) {
    passShader_->EndPass();
    passShader_->End();
  }
  currentPass_ = -1;
  passShader_ = nullptr;
  // The effects hold GL programs of this context: unload the shaders while
  // it is current, so that their next use (with another device) makes them
  // again.
  if (context_) {
    if (Shader* main = mainShader_.Get(); main != nullptr && main->IsLoaded()) main->Unload();
    for (ResRef<Shader>& ref : kindShaders_) {
      if (Shader* shader = ref.Get(); shader != nullptr && shader->IsLoaded()) shader->Unload();
    }
  }
  mainShader_.Release();
  for (ResRef<Shader>& ref : kindShaders_) ref.Release();
  EffectFactory* ours = customFactory_ ? customFactory_ : glFactory_.get();
  // The previous factory returns only if this device's own is still registered. If something else
  // has been registered since, that one stays in place.
  if (factoryRegistered_ && GetEffectFactory() == ours) SetEffectFactory(previousFactory_);
  for (DeviceTexturePtr& texture : unitTextures_) texture.reset();
  ReleaseGl();
  glFactory_.reset();
  context_.reset();
}

void HwDevice::ReleaseGl() {
  // Without a current context no GL object can be deleted, so the sink and the effect pool only
  // let go of what they hold. This branch also serves a device whose context was never made.
  if (!context_ || !context_->MakeCurrent()) {
    sink_.ForgetGl();
    effectPool_.ReleaseGl(false);
    return;
  }
  ReleaseOverlay();
  ReleaseBackBuffer();
  resources_.ReleaseAll();
  sink_.ReleaseGl();
  effectPool_.ReleaseGl(true);
}

// ---- Start-up.

bool HwDevice::Init(QWindow* deviceWindow, QWindow* walkthroughWindow) {
  if (!Device::Init(deviceWindow, walkthroughWindow)) return false;
  // Runs after the base start-up because the choice depends on the capabilities gathered there.
  if (Caps().softwareRasterizer) KeepFrameMemory();
  hwState_.Reset(&sink_);

  // The effects are made by the GL factory (or the caller's) in this
  // device's context; register it before the shaders are asked for.
  if (!customFactory_) glFactory_ = std::make_unique<GlEffectFactory>(&hwState_, &effectPool_);
  // The replaced factory is remembered for the destructor. A caller's own factory takes
  // precedence, and then glFactory_ stays null.
  previousFactory_ = SetEffectFactory(customFactory_ ? customFactory_ : glFactory_.get());
  factoryRegistered_ = true;

  RenderServices* services = GetRenderServices();
  // Fetches a shader by name and makes sure it has had a chance to build its effect with the
  // factory just registered. Null passes through, so a missing effect does not fail Init.
  auto take = [services](const QString& name) -> Shader* {
    Shader* shader = services->GetShader(name);
    if (shader == nullptr) return nullptr;
    // A shader asked for before the device existed holds no effect yet.
    if (shader->GetEffect() == nullptr) {
      shader->Unload();
      shader->Use();
    }
    return shader;
  };
  mainShader_.Set(take(QString::fromLatin1(kMainEffect)));
  // Kinds with an empty effect path keep a null shader; for them KindShader returns null and
  // GetPassCount returns 0.
  for (int kind = 0; kind < kRenderKindCount; ++kind) {
    const QString path = RenderKindEffectPath(kind);
    kindShaders_[kind].Set(path.isEmpty() ? nullptr : take(path));
  }
  return true;
}

// Makes the context first, since the extension checks, capabilities, sample count and back buffer
// below all query it. A failure after that point calls ReleaseGl before dropping the context,
// because ReleaseGl needs it to delete anything.
bool HwDevice::CreateDevice() {
  AppLog("Hardware renderer: Creating device.");
  QString reason;
  context_ = deviceWindow_ ? CreateWindowContext(deviceWindow_, &reason)
                           : CreateHeadlessContext(&reason);
  if (!context_) {
    contextError_ = reason;
    AppLog("CreateDevice failed: %s (%XH)", GlUtf8(reason).constData(),
           static_cast<unsigned>(static_cast<uint32_t>(kErrFail)));
    return false;
  }
  contextError_.clear();
  // Both flags must be set before ReportCaps, as AvailableTextureMemory picks its query by them.
  hasMemInfoNvx_ = HasGlExtension("GL_NVX_gpu_memory_info");
  hasMemInfoAti_ = HasGlExtension("GL_ATI_meminfo");

  // With a device present, the check grades the memory as well.
  if (!ReportCaps()) {
    ReleaseGl();
    context_.reset();
    return false;
  }

  AppLog("Using hardware vertex processing");
  maxAnisotropy_ = Caps().maxAnisotropy;

  // Multisampling: 4 samples where the card has them, else 2, else none;
  // none without the user's "AntiAliasing".
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A maximum of 16 gives 4 samples, 3 gives 2, and 1 gives 0. The back buffer is made further
  // down, so the count has to be settled here, user setting included.
  samples_ = maxSamples >= 4 ? 4 : (maxSamples >= 2 ? 2 : 0);
  if (!Settings().hasSettings || !Settings().useAntiAliasing) samples_ = 0;

  // Lets filtering blend across the edges of cube map faces, which would otherwise show as seams
  // in reflections.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  if (!context_->IsHeadless()) {
    const QSize size = context_->Size();
    // An empty window leaves backBufferSize_ as it was, so the back buffer is not made with a zero
    // side. Headless devices keep their preset size too.
    if (!size.isEmpty()) backBufferSize_ = size;
  }
  if (!MakeBackBuffer()) {
    AppLog("CreateDevice failed: %s (%XH)", "no back buffer",
           static_cast<unsigned>(static_cast<uint32_t>(kErrOutOfVideoMemory)));
    ReleaseGl();
    context_.reset();
    return false;
  }
  SetViewport(ScreenRect(0, 0, backBufferSize_.width(), backBufferSize_.height()));
  AppLog("Hardware device created successfully");
  return true;
}

void HwDevice::Reset() {
  // The GL context is never lost; a reset makes the back buffer again for
  // the window's present size.
  if (!context_ || !context_->MakeCurrent()) {
    AppLog("Device reset failed");
    return;
  }
  if (!context_->IsHeadless()) {
    // The size is read again because the window may have changed since the last back buffer; an
    // empty one keeps the former size.
    const QSize size = context_->Size();
    if (!size.isEmpty()) backBufferSize_ = size;
  }
  if (!MakeBackBuffer()) AppLog("Device reset failed");
}

void HwDevice::DeviceReset() {
  // Vertex formats become vertex arrays on first use (GlResources); the
  // base sets the viewport and the gamma.
  Device::DeviceReset();
}

void HwDevice::CheckLost() { Device::CheckLost(); }

// ---- Capabilities.

bool HwDevice::QueryCaps(DeviceCaps* caps) {
  if (!context_ || !context_->MakeCurrent()) return false;
  caps->description = GlString(GL_RENDERER);
  caps->softwareRasterizer = IsSoftwareRenderer(caps->description);
  GLint maxTexture = 0, units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  caps->maxTextureWidth = maxTexture;
  caps->maxTextureHeight = maxTexture;
  // Capped at the reported stage limit: a card with 32 units reports 8, one with 4 would report 4.
  caps->maxTextureBlendStages = std::min<int>(units, kMaxReportedStages);
  caps->maxSimultaneousTextures = std::min<int>(units, kMaxReportedStages);
  // Core OpenGL takes textures of any size.
  caps->pow2Only = false;
  caps->nonPow2Conditional = false;
  caps->squareOnly = false;
  caps->mipFilterLinear = true;
  caps->pureDevice = true;
  caps->hardwareTransform = true;
  caps->compressedTextures = HasGlExtension("GL_EXT_texture_compression_s3tc");

  // GLSL 3.30 does what shader model 3.0 did.
  int major = 0, minor = 0;
  const QString glsl = GlString(GL_SHADING_LANGUAGE_VERSION);
  // The version text may carry vendor words after a space. From "3.30 extra" the first word "3.30"
  // gives major 3 and minor 30, which passes as shader model 3; text without a dot leaves both at
  // 0 and reports model 2.
  const QStringList parts = glsl.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
  if (parts.size() >= 2) {
    major = parts[0].toInt();
    minor = parts[1].left(2).toInt();
  }
  const bool sm3 = major > 3 || (major == 3 && minor >= 30);
  caps->vertexShaderMajor = caps->pixelShaderMajor = sm3 ? 3 : 2;
  caps->vertexShaderMinor = caps->pixelShaderMinor = 0;

  // Processor-drawn OpenGL samples anisotropically in a loop as long as the
  // texel footprint: the ground seen at a grazing angle from eye height
  // held single frames for minutes. It gets plain trilinear filtering.
  caps->maxAnisotropy = 0;
  if (!caps->softwareRasterizer && (HasGlExtension("GL_EXT_texture_filter_anisotropic") ||
                                    HasGlExtension("GL_ARB_texture_filter_anisotropic"))) {
    GLfloat anisotropy = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    caps->maxAnisotropy = static_cast<int>(anisotropy);
  }
  caps->textureFilterCaps = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMipPoint |
                            kFilterCapsMipLinear | kFilterCapsMagPoint | kFilterCapsMagLinear;
  // An anisotropy of 1 is the same as none, so the filter bits are added only from 2 up.
  if (caps->maxAnisotropy > 1) {
    caps->textureFilterCaps |= kFilterCapsMinAnisotropic | kFilterCapsMagAnisotropic;
  }
  caps->displayFormat = kFormatX8R8G8B8;
  caps->depthStencilSupported = true;
  // Empties GL's error queue, so that an error raised by a query above is not put down to a later
  // call.
  while (glGetError() != GL_NO_ERROR) {
  }
  return true;
}

// Returns bytes, or 0 when the context cannot be made current. The extension queries are tried in
// turn; one that is missing or gives nothing positive falls through to the next, and finally to
// the assumed size.
uint64_t HwDevice::AvailableTextureMemory() {
  if (!context_ || !context_->MakeCurrent()) return 0;
  if (hasMemInfoNvx_) {
    GLint kilobytes = 0;
    glGetIntegerv(kGpuMemoryAvailableNvx, &kilobytes);
    // Widened before the shift, since kilobytes turned into bytes soon pass 32 bits: 4194304 KB is
    // 4294967296 bytes.
    if (kilobytes > 0) return static_cast<uint64_t>(kilobytes) << 10;
  }
  if (hasMemInfoAti_) {
    // The query writes four integers, so the array must hold them all; the first is the total free
    // memory of the pool.
    GLint info[4] = {};
    glGetIntegerv(kTextureFreeMemoryAti, info);
    if (info[0] > 0) return static_cast<uint64_t>(info[0]) << 10;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return kAssumedTextureMemory;
}

std::vector<std::pair<int, int>> HwDevice::DisplayModes() {
  // Qt does not switch screen modes: full screen is the screen's own size.
  std::vector<std::pair<int, int>> modes;
  if (deviceWindow_ == nullptr) return modes;
  QScreen* screen = deviceWindow_->screen();
  if (screen == nullptr) return modes;
  // Logical screen size times the pixel ratio gives real pixels. The list has at most one entry
  // and is empty without a window or a screen.
  const QSize size = screen->size() * screen->devicePixelRatio();
  if (!size.isEmpty()) modes.push_back({size.width(), size.height()});
  return modes;
}

// ---- States.

void HwDevice::SetDefaultStates() {
  Device::SetDefaultStates();  // the cull mode
  hwState_.Reset(&sink_);
  TouchMainEffect();

  SetRenderState(kRsCullMode, GetCullMode());
  SetRenderState(kRsStencilEnable, 0);
  SetRenderState(kRsZEnable, 1);
  SetRenderState(kRsZWriteEnable, 1);
  SetRenderState(kRsZFunc, kCmpLessEqual);
  SetRenderState(kRsClipping, 1);
  SetRenderState(kRsLighting, 0);
  SetRenderState(kRsSpecularEnable, 0);
  SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
  SetRenderState(kRsStencilFail, kStencilKeep);
  SetRenderState(kRsStencilZFail, kStencilKeep);
  SetRenderState(kRsStencilMask, 0xFFFFFFFFu);
  SetRenderState(kRsStencilWriteMask, 0xFFFFFFFFu);

  // Only the first four stages are set back; textures on higher units, the environment ones among
  // them, stay. Stage 0 passes its first argument through and the others are switched off.
  for (int stage = 0; stage < 4; ++stage) {
    SetTextureFiltering(stage, false);
    SetSamplerState(stage, kSampBorderColor, 0x00FFFFFFu);
    unitTextures_[stage].reset();
    const uint32_t op = stage == 0 ? kTopSelectArg1 : kTopDisable;
    SetTextureStageState(stage, kTssColorOp, op);
    SetTextureStageState(stage, kTssAlphaOp, op);
    SetTextureStageState(stage, kTssColorArg1, kTaCurrent);
    SetTextureStageState(stage, kTssColorArg2, kTaCurrent);
    SetTextureStageState(stage, kTssAlphaArg1, kTaCurrent);
    SetTextureStageState(stage, kTssAlphaArg2, kTaCurrent);
  }

  SetRenderState(kRsFillMode, Settings().debugWireframe ? kFillWireframe : kFillSolid);

  const DeviceSettings& settings = Settings();
  effectPool_.SetFloat(kParamSimTime, ShaderSimTime(settings));
  const float farDetail[2] = {0.5f, 0.5f};
  effectPool_.SetFloats(kParamFarDetailScale, farDetail, 2);
  const float terrainFarDetail[2] = {0.25f, 0.25f};
  effectPool_.SetFloats(kParamTerrainFarDetailScale, terrainFarDetail, 2);
  effectPool_.SetInt(kParamRegionAlphaRef, 4);
  // Four sign pairs going round the quadrants: (1, 1), (-1, 1), (-1, -1) and (1, -1).
  const float quadrants[8] = {1, 1, -1, 1, -1, -1, 1, -1};
  effectPool_.SetFloats(kParamTNormalQuadrants, quadrants, 8);
  // Wind stays 0 outside a walkthrough and for amounts other than 1 to 3.
  float wind = 0.0f;
  if (settings.walkthroughRunning) {
    switch (settings.windAmount) {
      case 1: wind = 0.005f; break;
      case 2: wind = 0.0075f; break;
      case 3: wind = 0.01f; break;
      default: break;
    }
  }
  effectPool_.SetFloat(kParamWindStrength, wind);
  // One commit covers the parameters written above; it has an effect only while a pass is open.
  Commit();

  SetRenderState(kRsMultisampleAntialias, settings.hasSettings && settings.useAntiAliasing);
}

void HwDevice::SetRenderState(uint32_t state, uint32_t value) {
  // The clip planes are the vertex programs' work: the draws hand them over.
  if (state == kRsClipPlaneEnable) {
    Device::SetRenderState(state, value);
    return;
  }
  // The write below goes to the sink directly, around the hwState_ that the effects share. Its
  // record of this state is dropped first, or it could differ from what the sink was last given.
  // Before a context exists only the record is dropped. Samplers and texture stages follow the
  // same pattern.
  hwState_.ForgetRenderState(state);
  if (context_) sink_.SetRenderState(state, value);
}

void HwDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  hwState_.ForgetSamplerState(sampler, type);
  if (context_) sink_.SetSamplerState(sampler, type, value);
}

void HwDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  hwState_.ForgetStageState(stage, type);
  if (context_) sink_.SetTextureStageState(stage, type, value);
}

// An argument of -1 leaves that state untouched, so SetStencil(1, -1, -1, 5) switches the test on
// and sets reference 5 but keeps the comparison and pass operation. A reference of -1 therefore
// cannot be set through here.
void HwDevice::SetStencil(int enable, int compare, int passOp, int reference) {
  if (enable != -1) SetRenderState(kRsStencilEnable, enable != 0 ? 1 : 0);
  if (passOp != -1) SetRenderState(kRsStencilPass, static_cast<uint32_t>(passOp));
  if (compare != -1) SetRenderState(kRsStencilFunc, static_cast<uint32_t>(compare));
  if (reference != -1) SetRenderState(kRsStencilRef, static_cast<uint32_t>(reference));
}

void HwDevice::SetCullMode(uint32_t mode) {
  // The base keeps the mode, which lets SetDefaultStates write it again later.
  Device::SetCullMode(mode);
  SetRenderState(kRsCullMode, mode);
}

void HwDevice::SetTextureFiltering(int sampler, bool point) {
  const uint32_t unit = static_cast<uint32_t>(sampler);
  if (point) {
    SetSamplerState(unit, kSampMinFilter, kFilterPoint);
    SetSamplerState(unit, kSampMagFilter, kFilterPoint);
    SetSamplerState(unit, kSampMipFilter, kFilterPoint);
    return;
  }
  // With maxAnisotropy_ at 0, as on processor-drawn OpenGL, no sampler index passes this test and
  // filtering stays linear. The user's setting must be on as well.
  if (sampler < maxAnisotropy_ && Settings().hasSettings && Settings().useAnisotropicFiltering) {
    SetSamplerState(unit, kSampMinFilter, kFilterAnisotropic);
    SetSamplerState(unit, kSampMagFilter, kFilterLinear);
    SetSamplerState(unit, kSampMaxAnisotropy, static_cast<uint32_t>(maxAnisotropy_));
  } else {
    SetSamplerState(unit, kSampMinFilter, kFilterLinear);
    SetSamplerState(unit, kSampMagFilter, kFilterLinear);
  }
  // Shared by both branches above: blending between mip levels is wanted with linear and with
  // anisotropic minification.
  SetSamplerState(unit, kSampMipFilter, kFilterLinear);
}

// ---- Resources in memory.

long HwDevice::CreateVertexBuffer(uint32_t length, uint32_t /*usage*/, uint32_t /*fvf*/,
                                  uint32_t /*pool*/, std::shared_ptr<RawBuffer>* out) {
  // Buffers are plain memory, so this works without a context; usage, format and pool are ignored.
  if (out == nullptr) return kErrInvalidCall;
  *out = std::make_shared<RawBuffer>(length);
  return kDeviceOk;
}

long HwDevice::CreateIndexBuffer(uint32_t length, uint32_t /*usage*/, uint32_t format,
                                 uint32_t /*pool*/, std::shared_ptr<IndexBuffer>* out) {
  // Only 16-bit indices are accepted. The length is in bytes and the buffer is sized in indices,
  // so 600 bytes make 300 of them.
  if (out == nullptr || format != kIndexFormat16) return kErrInvalidCall;
  *out = std::make_shared<IndexBuffer>(length / sizeof(uint16_t));
  return kDeviceOk;
}

long HwDevice::CreateTexture(int width, int height, int levels, uint32_t usage, uint32_t format,
                             uint32_t pool, DeviceTexturePtr* out) {
  if (out == nullptr) return kErrInvalidCall;
  DeviceTexturePtr texture = DeviceTexture::Create(width, height, levels, format, pool, usage);
  // On failure *out keeps its former value.
  if (!texture) return kErrInvalidCall;
  *out = std::move(texture);
  return kDeviceOk;
}

// ---- Render kinds and effects.

Shader* HwDevice::KindShader(int kind) const {
  if (kind < 0 || kind >= kRenderKindCount) return nullptr;
  return kindShaders_[kind].Get();
}

Shader* HwDevice::CurrentShader() const { return KindShader(renderKind_); }

// Settles which kind is really drawn: settings, grey flag, off-screen state and picture output may
// substitute another for the one asked for. The result picks both the shader CurrentShader returns
// and the vertex format, so the two always match. Nothing is drawn or bound here, and a change to
// those conditions takes effect only at the next call.
void HwDevice::SetRenderKind(int kind) {
  const DeviceSettings& settings = Settings();
  RenderKindConditions conditions;
  conditions.viewSubstitutions = true;
  conditions.advancedLighting = settings.advancedLighting;
  conditions.cameraMode = settings.cameraMode;
  conditions.envMapInPlan = settings.envMapInPlan;
  conditions.greyFlag = GetGreyFlag();
  conditions.offscreen = IsOffscreen();
  conditions.pictureOutput = GetPictureOutput();
  renderKind_ = SubstitutedRenderKind(kind, conditions);
  SetVertexDeclaration(RenderKindVertexFormat(renderKind_));
}

void HwDevice::SetVertexDeclaration(int format) { vertexFormat_ = format; }

int HwDevice::GetPassCount() {
  Shader* shader = CurrentShader();
  return shader ? shader->GetPassCount() : 0;
}

// ---- Textures.

void HwDevice::SetTextureUnit(int unit, Texture* texture) {
  // Null stands for the default texture; if there is none either, the unit is emptied. The unit
  // index is not checked, so callers must pass a valid one.
  if (texture == nullptr) texture = GetRenderServices()->GetDefaultTexture();
  if (texture == nullptr) {
    unitTextures_[unit].reset();
    return;
  }
  // Use() comes before the pointer is taken, so that the texture has been asked to load by the
  // time its device texture is read.
  texture->Use();
  unitTextures_[unit] = texture->GetD3DTexturePtr();
  TouchMainEffect();
}

void HwDevice::SetTexture0(Texture* texture) { SetTextureUnit(0, texture); }
void HwDevice::SetTexture1(Texture* texture) { SetTextureUnit(1, texture); }
void HwDevice::SetTexture2(Texture* texture) { SetTextureUnit(2, texture); }
void HwDevice::SetTexture3(Texture* texture) { SetTextureUnit(3, texture); }
void HwDevice::SetTexture4(Texture* texture) { SetTextureUnit(4, texture); }
void HwDevice::SetEnvironmentTexture(Texture* texture) { SetTextureUnit(kUnitEmap2D, texture); }

void HwDevice::SetEnvironmentCube(CubeTexture* cube) {
  // Null stands for the current environment cube rather than the default texture, and with no such
  // cube the unit is emptied.
  if (cube == nullptr) cube = GetRenderServices()->CurrentEnvironmentCube();
  if (cube == nullptr) {
    unitTextures_[kUnitEmapCube].reset();
    return;
  }
  cube->Use();
  unitTextures_[kUnitEmapCube] = cube->GetD3DTexturePtr();
  TouchMainEffect();
}

// ---- Shared effect parameters.

void HwDevice::TouchMainEffect() {
  // The setters below share one order: touch the main effect, write to the pool, commit. Without a
  // main shader, as before Init, the touch does nothing and the value still goes to the pool.
  if (Shader* main = mainShader_.Get()) main->Use();
}

void HwDevice::Commit() {
  // Changes made inside an open pass have to be passed on to its shader explicitly; outside a pass
  // there is nothing to update.
  if (InPass() && passShader_ != nullptr) passShader_->CommitChanges();
}

void HwDevice::SetMatrixParam(int param, const Matrix4& matrix) {
  TouchMainEffect();
  effectPool_.SetMatrix(param, matrix);
  Commit();
}

void HwDevice::SetDiffuseColor(float r, float g, float b, float a) {
  // The colour is also kept on the device, apart from the copy in the pool.
  diffuse_ = Color4(r, g, b, a);
  TouchMainEffect();
  effectPool_.SetVector(kParamDiffuseColor, r, g, b, a);
  Commit();
}

void HwDevice::SetPhongSpecular(float specular) {
  TouchMainEffect();
  // The strength is worked out from the settings at this moment, so a changed setting shows only
  // after the next call.
  effectPool_.SetFloat(kParamPhongSpecular, PhongSpecularStrength(specular, Settings()));
  Commit();
}

void HwDevice::SetWater2Alpha(float alpha) {
  TouchMainEffect();
  effectPool_.SetFloat(kParamWater2Alpha, alpha);
  Commit();
}

void HwDevice::SetFlowRate(float rate) {
  TouchMainEffect();
  effectPool_.SetFloat(kParamFlowRate, rate);
  Commit();
}

void HwDevice::SetWaterGlow(float glow) {
  TouchMainEffect();
  effectPool_.SetFloat(kParamWaterGlow, glow);
  Commit();
}

void HwDevice::SetRegionAlphaRef(int reference) {
  TouchMainEffect();
  effectPool_.SetInt(kParamRegionAlphaRef, reference);
  Commit();
}

// Packs the low 14 bits of the id into a colour, each part moved up to multiples of 8. Id 4660 has
// 20 in bits 0-4, 17 in bits 5-9 and 4 in bits 10-13, giving red 160, green 136 and blue 32, each
// over 255. Ids that differ by a multiple of 16384 get the same colour.
void HwDevice::SetObjectId(uint32_t id) {
  // Red takes bits 0-4, green bits 5-9, blue bits 10-13 only.
  const float red = static_cast<float>((id & 31u) * 8u) / 255.0f;
  const float green = static_cast<float>((id >> 2) & 248u) / 255.0f;
  const float blue = static_cast<float>((id >> 7) & 120u) / 255.0f;
  TouchMainEffect();
  effectPool_.SetVector(kParamObjectID, red, green, blue, 1.0f);
  Commit();
}

void HwDevice::SetTransforms(const Matrix4& world, const Matrix4& view,
                             const Matrix4& projection, const Matrix4& worldView,
                             const Matrix4& worldViewProjection) {
  // The products are taken as given, not computed, so the caller must keep them in step with
  // world, view and projection. All five are written before the single commit, so an open pass
  // does not get a mixed set.
  TouchMainEffect();
  effectPool_.SetMatrix(kParamWorld, world);
  effectPool_.SetMatrix(kParamView, view);
  effectPool_.SetMatrix(kParamWorldView, worldView);
  effectPool_.SetMatrix(kParamWorldViewProj, worldViewProjection);
  effectPool_.SetMatrix(kParamProjection, projection);
  Commit();
}

void HwDevice::SetWorldToUV(const Matrix4& matrix) { SetMatrixParam(kParamWorldToUV, matrix); }
void HwDevice::SetWorldToMaskUV(const Matrix4& matrix) {
  SetMatrixParam(kParamWorldToMaskUV, matrix);
}
void HwDevice::SetWorldToLMapUV(const Matrix4& matrix) {
  SetMatrixParam(kParamWorldToLMapUV, matrix);
}
void HwDevice::SetWorldToDetailUV(const Matrix4& matrix) {
  SetMatrixParam(kParamWorldToDetailUV, matrix);
}

void HwDevice::SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) {
  // Two-component coordinates take their translation from the third row.
  Matrix4 model = textureMatrix;
  // Row 3 is copied over row 2 in a local copy, so a shift of (0.25, 0.5) stands in both rows and
  // the caller's matrix is unchanged. The bump matrix goes in as it is.
  for (int column = 0; column < 4; ++column) model(2, column) = textureMatrix(3, column);
  TouchMainEffect();
  effectPool_.SetMatrix(kParamModelUV, model);
  effectPool_.SetMatrix(kParamBumpUV, bumpMatrix);
  Commit();
}

void HwDevice::SetEyePos(const Point3& eye) {
  const float values[3] = {eye.x, eye.y, eye.z};
  TouchMainEffect();
  effectPool_.SetFloats(kParamEyePos, values, 3);
  Commit();
}

void HwDevice::SetUVOffset(float u, float v) {
  const float values[2] = {u, v};
  TouchMainEffect();
  effectPool_.SetFloats(kParamUVOffset, values, 2);
  Commit();
}

void HwDevice::SetLightDir(const Point3& direction) {
  // The parameter holds the reversed direction, pointing towards the light: light falling along
  // (0, 0, -1) is stored with z = 1. The length is not normalised here.
  const float values[3] = {-direction.x, -direction.y, -direction.z};
  TouchMainEffect();
  effectPool_.SetFloats(kParamLightDirNeg, values, 3);
  Commit();
}

void HwDevice::SetTerrainLightDir(const Point3& direction) {
  // Reversed like the model light but kept in a parameter of its own, so terrain can be lit from
  // another direction; setting one does not change the other.
  const float values[3] = {-direction.x, -direction.y, -direction.z};
  TouchMainEffect();
  effectPool_.SetFloats(kParamTLightDirNeg, values, 3);
  Commit();
}

void HwDevice::SetLightAmbient(float r, float g, float b) {
  TouchMainEffect();
  // The colour fills a four-part vector whose last part is fixed at 0; the diffuse light below
  // does the same.
  effectPool_.SetVector(kParamLightAmbient, r, g, b, 0.0f);
  Commit();
}

void HwDevice::SetLightDiffuse(float r, float g, float b) {
  TouchMainEffect();
  effectPool_.SetVector(kParamLightDiffuse, r, g, b, 0.0f);
  Commit();
}
