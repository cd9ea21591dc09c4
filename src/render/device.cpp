/*
 * Provides the behaviour common to drawing devices: start-up, the hardware check, recovery after a
 * loss, frame bracketing, gamma and the shared vertex rings. Library work goes through hooks,
 * several of which have plain answers here for a device without a graphics library. A loss noticed
 * on presenting sets one flag, and recovery then releases the rings, resets, reapplies viewport
 * and gamma and tells the observer. The same path carries out a switch between window and full
 * screen. The current device, the buffer counter and the resource pool are shared by the whole
 * process.
 */
#include "render/device.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "geometry/angles.h"
#include "platform/profile.h"
#include "render/renderkinds.h"
#include "util/appservices.h"
#include "util/dxerror.h"
#include "util/edition.h"
#include "util/framevalues.h"
#include "util/timer.h"

namespace {

// The current device, not owned. SetDevice changes it and the destructor clears it if it still
// points to the object going away.
Device* g_device = nullptr;
// Identities and generations draw on the same counter, so no two of them are equal. The first
// buffer takes 1 and 2, a later Touch takes the next number, and 0 is not handed out.
uint64_t g_nextBufferNumber = 0;
uint32_t g_resourcePool = kPoolManaged;

uint64_t NextBufferNumber() { return ++g_nextBufferNumber; }

// The smallest full-screen mode offered, and the fixed list of a card with
// little video memory or power-of-two textures only.
constexpr int kMinModeWidth = 640;
constexpr int kMinModeHeight = 480;

// Recovery tries before giving up until the next frame, and the wait
// between two of them.
constexpr int kResetTries = 10;
// Ten tries with this wait add up to about five seconds, during which the calling thread is
// blocked.
constexpr int kResetWaitMs = 500;

// The overlay font's height in pixels.
constexpr int kOverlayFontHeight = 14;

// Video memory (MB) below which the device is refused, and the class limits.
constexpr int kMinVideoMemoryMb = 30;
constexpr int kVideoMemoryClass1Mb = 100;
constexpr int kVideoMemoryClass2Mb = 200;

// The ring buffers' usages: dynamic, and write-only unless the device draws
// on the processor (it reads the vertices back).
constexpr uint32_t kRingUsageLowEnd = kUsageDynamic;
constexpr uint32_t kRingUsage = kUsageDynamic | kUsageWriteOnly;

// The minor number counts only when the major numbers are equal: 3.0 satisfies 2.5, while 2.5 does
// not satisfy 3.0.
bool VersionAtLeast(int major, int minor, int wantMajor, int wantMinor) {
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

// The bytes belong to the returned object. A pointer taken from it lasts until the end of the full
// statement, so it is used directly inside the log call.
QByteArray Utf8(const QString& text) { return text.toUtf8(); }

}  // namespace

// ---- Rules of the frame and the shared effect parameters.

uint32_t FrameClearColour(uint32_t requested, bool wireframe) {
  // The photo edition's colour comes first and wins over wireframe's black.
  if (IsPhotoEdition()) return kPhotoFrameColour;
  return wireframe ? 0xFF000000u : requested;
}

bool ShaderTimeRuns(const DeviceSettings& settings) {
  return settings.walkthroughRunning || IsPhotoEdition();
}

float ShaderSimTime(const DeviceSettings& settings) {
  // The photo edition follows real elapsed time. Otherwise time moves with the walkthrough and
  // reads 0 while none is running.
  if (IsPhotoEdition()) return GetElapsedTime();
  return settings.walkthroughRunning ? settings.simTime : 0.0f;
}

// A strength of 0.8 stays 0.8 under a daytime preset and becomes 0.4 under another one. When
// neither case below applies, the highlight is switched off with 0.
float PhongSpecularStrength(float strength, const DeviceSettings& settings) {
  // Per-pixel highlights belong to the lit perspective view; softer
  // outside the daytime presets.
  if (settings.advancedLighting && settings.cameraMode == 2)
    return settings.daytimePreset ? strength : strength * 0.5f;
  // The photo edition's plan is a finished picture: clearly shiny
  // materials keep their highlights there.
  if (IsPhotoEdition() && strength >= kPhotoMinPlainSpecular) return strength;
  return 0.0f;
}

// ---- Buffers.

DeviceBuffer::DeviceBuffer() : id_(NextBufferNumber()), generation_(NextBufferNumber()) {}

DeviceBuffer::~DeviceBuffer() = default;

// A new generation number lets a holder of older data see that the contents have changed, while
// the identity stays the same.
void DeviceBuffer::Touch() { generation_ = NextBufferNumber(); }

long DeviceBuffer::Lock(size_t offset, size_t size, const void** data, uint32_t /*flags*/) {
  const size_t total = ByteSize();
  // Comparing the size with the space left avoids the overflow that offset + size could have. With
  // 100 bytes, offset 90 and size 20 are refused because only 10 remain; offset 100 with size 0 is
  // accepted. The caller's pointer is not written on refusal.
  if (offset > total || size > total - offset) return kErrInvalidCall;
  *data = static_cast<const uint8_t*>(Bytes()) + offset;
  return 0;
}

// Lock hands out a pointer straight into the buffer's own bytes, so there is nothing to copy back
// or release.
long DeviceBuffer::Unlock() { return 0; }

DeviceLossObserver::~DeviceLossObserver() = default;

// ---- Construction.

Device::Device() {
  // The pool every texture and mesh buffer is made in follows the user's
  // setting; a device that draws on the processor overrides it.
  settings_.poolSetting = platform::GetProfile().GetProfileString(
      QStringLiteral("Settings"), QStringLiteral("D3DPool"), QStringLiteral("managed"));
  // Any value other than "sysmem", in upper or lower case, means the managed pool. The choice is
  // stored for the whole process, not in this device.
  SetResourcePoolSetting(
      settings_.poolSetting.compare(QLatin1String("sysmem"), Qt::CaseInsensitive) == 0
          ? kPoolSystemMem
          : kPoolManaged);
  for (int i = 0; i < 256; ++i) identityTable_[i] = static_cast<uint8_t>(i);
}

Device::~Device() {
  // Another device may have become current in the meantime, and its registration has to survive.
  if (g_device == this) g_device = nullptr;
  lineRing_.reset();
  screenRing_.reset();
  resolutions_.clear();
}

uint32_t Device::ResourcePoolSetting() { return g_resourcePool; }

void Device::SetResourcePoolSetting(uint32_t pool) { g_resourcePool = pool; }

// ---- Start-up.

bool Device::Init(QWindow* deviceWindow, QWindow* walkthroughWindow) {
  // The device is registered before it is created, so GetDevice already answers during creation.
  // It stays registered if creation fails.
  SetDevice(this);
  deviceWindow_ = deviceWindow;
  walkthroughWindow_ = walkthroughWindow;

  if (!CreateDevice()) return false;
  DeviceReset();

  // The full-screen resolutions: every mode of at least 640 x 480 once,
  // whatever its refresh rate.
  resolutions_.clear();
  for (const std::pair<int, int>& mode : DisplayModes()) {
    if (mode.first < kMinModeWidth || mode.second < kMinModeHeight) continue;
    // Modes are compared by width and height alone, so one size listed at several refresh rates is
    // taken once.
    if (std::find(resolutions_.begin(), resolutions_.end(), mode) == resolutions_.end())
      resolutions_.push_back(mode);
  }
  // A card with little video memory or power-of-two textures only is
  // offered the two smallest modes.
  if (videoMemoryClass_ == 0 || powerOfTwo_) {
    resolutions_ = {{640, 480}, {800, 600}};
  }
  // Guarantees at least one entry when no reported mode is large enough. The sort then orders by
  // width first and by height within the same width.
  if (resolutions_.empty()) resolutions_.push_back({kMinModeWidth, kMinModeHeight});
  std::sort(resolutions_.begin(), resolutions_.end());

  SetGamma(false);
  return true;
}

void Device::SetDefaultStates() { SetCullMode(kCullCounterClockwise); }

// ---- Device loss.

void Device::TestCooperativeLevel() {
  // Recovery waits while a window is being moved or resized. After that, a device that still
  // answers "lost" cannot be reset yet and is left for a later call.
  if (!lost_ || InMoveSizeLoop()) return;
  if (CooperativeLevel() == kErrDeviceLost) return;
  CheckLost();
}

void Device::MarkLost() {
  // Repeated failures during one loss are logged once.
  if (lost_) return;
  lost_ = true;
  AppLog("Device lost");
}

// Any answer other than "lost" goes on to a reset, including a healthy one. SetFullscreen depends
// on this to reset a working device into its new mode.
void Device::CheckLost() {
  if (CooperativeLevel() == kErrDeviceLost) return;  // cannot be reset yet

  AppLog("Resetting device");
  // The rings are made in the default pool, and a Direct3D 9 reset fails while such resources
  // exist. The observer gets its chance to release its own before the first try for the same
  // reason. GetRing makes the rings again when they are next needed.
  lineRing_.reset();
  screenRing_.reset();
  lineRingFill_ = 0;
  screenRingFill_ = 0;
  if (lossObserver_) lossObserver_->OnDeviceLost();

  long result = kErrDeviceLost;
  bool available = false;
  for (int attempt = 0; attempt < kResetTries; ++attempt) {
    // The state is tested before and after the reset: the first answer tells whether a reset is
    // possible, the second whether it worked.
    result = CooperativeLevel();
    if (result != kErrDeviceLost) {
      Reset();
      result = CooperativeLevel();
    }
    if (result == kDeviceOk) {
      available = true;
      break;
    }
    AppLog("Waiting %d ms for device to become available (RC=%X).", kResetWaitMs,
           static_cast<unsigned>(static_cast<uint32_t>(result)));
    WaitMs(kResetWaitMs);
  }
  if (!available) {
    // Still lost: the next TestCooperativeLevel tries again.
    AppLog("Device still not available. Will try again later.");
    return;
  }
  // The flag must be cleared before DeviceReset, because SetGamma does nothing while the device
  // counts as lost. The observer is told last, when the device is usable again.
  lost_ = false;
  DeviceReset();
  if (lossObserver_) lossObserver_->OnDeviceReset();
}

void Device::SetFullscreen(bool on) {
  const bool changed = on != fullscreen_;
  if (changed) {
    fullscreen_ = on;
    // The switch takes a reset with the new presentation; without a device
    // there is nothing to reset (the device is made with the new mode).
    if (HasDevice()) lost_ = true;
    AppLog(on ? "Setting fullscreen mode" : "Setting windowed mode");
    if (!on) SetGamma(false);
  }
  // A switch made above set the flag, so this performs the reset. A call without a change of mode
  // still retries a recovery that is pending.
  if (lost_) CheckLost();
  if (changed) fullscreenSince_ = on ? GetTimeMs() : 0;
}

// ---- States.

void Device::SetViewport(const ScreenRect& rect) {
  // The rectangle is remembered even when it cannot be applied, and DeviceReset applies it later.
  viewport_ = rect;
  if (HasDevice() && !lost_) ApplyViewport();
}

ScreenRect Device::GetViewportRect() const { return viewport_; }

// The base keeps no library state; the hardware device passes these on.
void Device::SetRenderState(uint32_t state, uint32_t value) {
  // Bits beyond the last supported plane are dropped, so the mask names existing planes only.
  if (state == kRsClipPlaneEnable) clipPlaneMask_ = value & ((1u << kMaxClipPlanes) - 1u);
}

void Device::SetClipPlane(int index, const Plane& plane) {
  // An index out of range is ignored here, and reading one gives a default plane.
  if (index >= 0 && index < kMaxClipPlanes) clipPlanes_[index] = plane;
}

Plane Device::GetClipPlane(int index) const {
  return index >= 0 && index < kMaxClipPlanes ? clipPlanes_[index] : Plane();
}

void Device::SetSamplerState(uint32_t /*sampler*/, uint32_t /*type*/, uint32_t /*value*/) {}

void Device::SetTextureStageState(uint32_t /*stage*/, uint32_t /*type*/, uint32_t /*value*/) {}

void Device::SetCullMode(uint32_t mode) { cullMode_ = mode; }

void Device::SetRenderKind(int kind) {
  // Grey drawing never reaches off-screen renders and pictures.
  if (greyFlag_ && !offscreen_ && !pictureOutput_) kind = GreyKindOf(kind);
  renderKind_ = kind;
}

// ---- The frame.

bool Device::BeginFrame(uint32_t /*clearColour*/) {
  inScene_ = BeginScene();
  return inScene_;
}

void Device::EndFrame(RenderContext* context) {
  // Without a scene that began successfully there is nothing to end. The statistics are drawn
  // before EndScene, while drawing is still possible.
  if (!inScene_) return;
  if (context) DrawStatistics(*context);
  EndScene();
  inScene_ = false;
}

void Device::Present() {
  // A loss found here is only noted; TestCooperativeLevel starts the recovery.
  if (lost_) return;
  if (PresentFrame() == kErrDeviceLost) MarkLost();
}

bool Device::BeginScene() { return true; }

void Device::EndScene() {}

void Device::WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- Gamma.

void Device::FillGammaTable() {
  // The current time of day's black point, white point and lift.
  float black = 0.0f, white = 1.0f, lift = 0.05f;
  if (settings_.hasSettings) {
    black = settings_.gammaBlack;
    white = settings_.gammaWhite;
    lift = settings_.gammaLift;
  }
  // With black 0, white 1 and lift 0.05 the range is 0.95. Entry 0 becomes 0.05 / 0.95 of full,
  // which is 13; entry 128 becomes 148; entries from 230 up are held at 255.
  const float range = white - black - lift;
  for (int i = 0; i < 256; ++i) {
    const float v = static_cast<float>(lift + i * (1.0 / 255.0));
    float d;
    if (v <= black) {
      d = 0.0f;
    } else if (v >= white) {
      d = 1.0f;
    } else if (range <= 0.0f) {
      // The lift reaches the white point: everything above black is white.
      d = 1.0f;
    } else {
      d = std::clamp((v - black) / range, 0.0f, 1.0f);
    }
    // The fraction is cut off and not rounded.
    gammaTable_[i] = static_cast<uint8_t>(static_cast<int>(d * 255.0f));
  }
  for (int i = 0; i < 256; ++i) identityTable_[i] = static_cast<uint8_t>(i);
}

void Device::SetGamma(bool force) {
  if (!HasDevice() || lost_) return;
  // The table is used in full screen with the option on, or when forced. Otherwise a straight ramp
  // is sent, which also undoes an earlier correction.
  const bool useTable = force || (fullscreen_ && settings_.gammaOption);
  for (int i = 0; i < 256; ++i) {
    const int entry = useTable ? gammaTable_[i] : i;
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
    // and 255 becomes 65535. The ramp holds three runs of 256 entries, and all three get the same
    // values.
    const uint16_t value = static_cast<uint16_t>(entry * 257);
    gammaRamp_[i] = value;
    gammaRamp_[256 + i] = value;
    gammaRamp_[512 + i] = value;
  }
  ApplyGammaRamp(gammaRamp_);
}

// ---- Device objects.

void Device::DeviceReset() {
  AppLog("Device::DeviceReset()");
  ApplyViewport();
  overlayFontHeight_ = kOverlayFontHeight;
  // The table has to be filled first, since SetGamma reads it.
  FillGammaTable();
  SetGamma(false);
}

// ---- The hardware check.

QString Device::VideoCardName() {
  DeviceCaps caps;
  if (!QueryCaps(&caps)) return QString();
  return caps.description;
}

// Returns false as soon as one requirement is not met. The caps are stored before these checks, so
// they remain available for a refused card too.
bool Device::ReportCaps() {
  AppLog("Video card: %s", Utf8(VideoCardName()).constData());
  DeviceCaps caps;
  if (!QueryCaps(&caps)) {
    AppLog("No hardware support");
    return false;
  }
  caps_ = caps;

  if (caps.pow2Only) {
    // Cards that accept other sizes under conditions do not count as power-of-two only.
    powerOfTwo_ = !caps.nonPow2Conditional;
    AppLog("Non-pow2 textures are %s supported",
           caps.nonPow2Conditional ? "conditionally" : "not");
  } else {
    powerOfTwo_ = false;
    AppLog("Non-pow2 textures are unconditionally supported");
  }

  const int option = PickTextureSize(settings_.maxTextureSizeOption, 1024, 8192);
  // The card's two limits and the chosen size all bind: a card limited to 4096 keeps 4096 even
  // when 8192 is chosen.
  maxTextureSize_ = std::min({caps.maxTextureWidth, caps.maxTextureHeight, option});

  AppLog("Using display format %s", Utf8(PixelFormatName(caps.displayFormat)).constData());

  AppLog("Device caps: maxtex=%d, mintex=%d, texblend=%d, simultex=%d, filtercaps=%XH, pure=%d, "
         "hwtl=%d, compressed_textures=%d",
         caps.maxTextureWidth, caps.maxTextureHeight, caps.maxTextureBlendStages,
         caps.maxSimultaneousTextures, caps.textureFilterCaps, caps.pureDevice ? 1 : 0,
         caps.hardwareTransform ? 1 : 0, caps.compressedTextures ? 1 : 0);
  AppLog("Device caps: squaretex=%d, caps=%XH, caps2=%XH, caps3=%XH, rastercaps=%XH",
         caps.squareOnly ? 1 : 0, caps.caps, caps.caps2, caps.caps3, caps.rasterCaps);
  AppLog("Device caps: vertex shader=%d.%d, pixel shader=%d.%d", caps.vertexShaderMajor,
         caps.vertexShaderMinor, caps.pixelShaderMajor, caps.pixelShaderMinor);

  const bool vs2 = VersionAtLeast(caps.vertexShaderMajor, caps.vertexShaderMinor, 2, 0);
  const bool ps2 = VersionAtLeast(caps.pixelShaderMajor, caps.pixelShaderMinor, 2, 0);
  // Every one of these is required, so a card that lacks just one is refused.
  const bool accelerated = caps.maxTextureWidth >= 2048 && caps.maxTextureHeight >= 2048 &&
                           caps.maxTextureBlendStages >= 4 && !caps.squareOnly &&
                           caps.compressedTextures && caps.pureDevice &&
                           caps.hardwareTransform && caps.maxSimultaneousTextures >= 3 && vs2 &&
                           ps2 && caps.mipFilterLinear;
  if (!accelerated) {
    AppLog("Insufficient device caps for hardware acceleration.");
    return false;
  }
  AppLog("Hardware acceleration is supported.");

  switch (caps.displayFormat) {
    case 20:  // R8G8B8
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatA8B8G8R8:
    case kFormatX8B8G8R8: AppLog("24-bit display mode"); break;
    case kFormatR5G6B5: AppLog("16-bit display mode"); break;
    default: AppLog("Compatible display mode not found"); return false;
  }

  if (!caps.depthStencilSupported) {
    AppLog("Cannot create depth buffer with adapter mode %u on this device", caps.displayFormat);
    return false;
  }

  const bool largeCard = caps.maxSimultaneousTextures >= 8 && caps.maxTextureBlendStages >= 8 &&
                         caps.maxTextureWidth >= 4096 && caps.maxTextureHeight >= 4096;
  const bool sm3 = VersionAtLeast(caps.vertexShaderMajor, caps.vertexShaderMinor, 3, 0) &&
                   VersionAtLeast(caps.pixelShaderMajor, caps.pixelShaderMinor, 3, 0);
  // A large card with shader version 3 gets 2, a large card without it 1, and any other card 0.
  // GradeQuality can lower this afterwards but does not raise it.
  qualityLevel_ = largeCard ? (sm3 ? 2 : 1) : 0;

  if (HasDevice()) return GradeQuality();
  return true;
}

bool Device::GradeQuality() {
  // Cleared first, so a device refused below is left in the lowest class.
  videoMemoryClass_ = 0;
  if (!HasDevice()) return false;
  const uint64_t megabytes = AvailableTextureMemory() >> 20;
  // Shifting by 20 bits turns bytes into megabytes, so 268435456 gives 256. The limit keeps a very
  // large report from turning negative when it becomes an int.
  const int mb = megabytes > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(megabytes);
  if (mb < kMinVideoMemoryMb) {
    AppLog("Insufficient video memory (%d MB) -- minimum is 32 MB.", mb);
    return false;
  }
  // The limits themselves belong to the lower class: 200 MB is class 1 and 100 MB is class 0.
  // Class 1 holds the quality to medium, while class 2 leaves it as the caps set it.
  if (mb > kVideoMemoryClass2Mb) {
    videoMemoryClass_ = 2;
  } else if (mb > kVideoMemoryClass1Mb) {
    videoMemoryClass_ = 1;
    qualityLevel_ = std::min(qualityLevel_, 1);
  } else {
    qualityLevel_ = 0;
  }
  AppLog("Device reports %d MB texture memory.", mb);
  AppLog("Overall device quality: %s", QualityName(qualityLevel_));
  return true;
}

const char* Device::QualityName(int level) {
  switch (level) {
    case 0: return "Low";
    case 1: return "Medium";
    case 2: return "High";
    default: return "";
  }
}

// ---- Vertex rings.

RawBuffer* Device::GetRing(std::shared_ptr<RawBuffer>& ring, int& fill, int stride, int n,
                           uint32_t* lockFlag, int* firstVertex) {
  // A request that could not fit even into an empty ring gets null. For any other, the caller
  // receives the ring, the lock flag and the first vertex to write; the fill mark is not advanced
  // here.
  if (n < 0 || n > kRingVertices) return nullptr;
  if (!ring) {
    const long result =
        CreateVertexBuffer(static_cast<uint32_t>(kRingVertices * stride),
                           IsLowEnd() ? kRingUsageLowEnd : kRingUsage, 0, kPoolDefault, &ring);
    // A call that reports success but leaves no buffer is treated as out of memory.
    if (result < 0 || !ring) ReportDirectXError(result < 0 ? result : kErrOutOfMemory);
  }
  uint32_t flag = kLockNoOverwrite;
  // No-overwrite promises that vertices already queued for drawing are left alone, while discard
  // asks for fresh memory. In a ring of 1000 filled to 900, 100 more start at 900, but 200 start
  // again at 0 with discard.
  if (fill + n > kRingVertices) {
    flag = kLockDiscard;
    fill = 0;
  }
  if (lockFlag) *lockFlag = flag;
  if (firstVertex) *firstVertex = fill;
  return ring.get();
}

RawBuffer* Device::GetLineRing(int n, uint32_t* lockFlag, int* firstVertex) {
  return GetRing(lineRing_, lineRingFill_, kLineRingStride, n, lockFlag, firstVertex);
}

RawBuffer* Device::GetScreenRing(int n, uint32_t* lockFlag, int* firstVertex) {
  return GetRing(screenRing_, screenRingFill_, kScreenRingStride, n, lockFlag, firstVertex);
}

// ---- Hooks a device without a graphics library answers.

bool Device::QueryCaps(DeviceCaps* /*caps*/) { return false; }

// Zero falls below the minimum, so GradeQuality refuses a device that keeps this answer.
uint64_t Device::AvailableTextureMemory() { return 0; }

// An empty list leaves Init to supply its own modes.
std::vector<std::pair<int, int>> Device::DisplayModes() { return {}; }

// ---- Render-kind mappings.

int Device::DepthKind(int kind) { return DepthKindOf(kind); }

int Device::VertexLitKind(int kind) { return VertexLitKindOf(kind); }

int Device::UnlitKind(int kind) { return UnlitKindOf(kind); }

int Device::LightmappedKind(int kind) { return LightmappedKindOf(kind); }

Device* GetDevice() { return g_device; }

// Returns the device that was current before, so a caller can put it back later. Null is accepted
// and leaves no current device.
Device* SetDevice(Device* device) {
  Device* previous = g_device;
  g_device = device;
  return previous;
}
