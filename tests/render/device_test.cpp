// The shared device algorithms (start-up, hardware check and grading,
// lost-device recovery, full screen, gamma, vertex rings, grey kinds),
// played through the recording device with a scripted card.

#include <gtest/gtest.h>

#include <QFile>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "render/device.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

using Modes = std::vector<std::pair<int, int>>;

// Kept in 64 bits because the grading test asks for 4096 * kMb, which is 2^32 and would wrap to 0
// in 32 bits.
constexpr uint64_t kMb = 1ull << 20;

// A card that passes the hardware check with quality Low on its own
// (shader model 2, 2048-texel textures, 4 stages).
DeviceCaps MinimalCaps() {
  // Fields not set here keep the defaults of DeviceCaps, and tests lean on them: the depth buffer
  // case expects display format 22, which this function never sets.
  DeviceCaps caps;
  caps.description = QStringLiteral("Test Card");
  caps.maxTextureWidth = 2048;
  caps.maxTextureHeight = 2048;
  // Four stages and three simultaneous textures are the exact limits.
  // HardwareCheckRefusesWeakCards lowers each by one and expects a refusal.
  caps.maxTextureBlendStages = 4;
  caps.maxSimultaneousTextures = 3;
  caps.mipFilterLinear = true;
  caps.textureFilterCaps = 0x3000300;
  caps.pureDevice = true;
  caps.hardwareTransform = true;
  caps.compressedTextures = true;
  caps.vertexShaderMajor = 2;
  caps.pixelShaderMajor = 2;
  return caps;
}

// Shader model 3, 4096-texel textures, 8 stages and 8 textures: High
// capabilities.
DeviceCaps LargeCaps() {
  // Starts from the minimal card, so filter, pure device, transform and compression flags are
  // shared and a test may change one large capability alone.
  DeviceCaps caps = MinimalCaps();
  caps.maxTextureWidth = 4096;
  caps.maxTextureHeight = 4096;
  caps.maxTextureBlendStages = 8;
  caps.maxSimultaneousTextures = 8;
  caps.vertexShaderMajor = 3;
  caps.pixelShaderMajor = 3;
  return caps;
}

// Notes the two notices in the device's record, so their order against
// the device's own calls shows.
class RecordingObserver : public DeviceLossObserver {
 public:
  // Keeps a reference, so the device has to exist before its observer. Both the fixture and
  // RecoveryWaitsWhileItCannotStart declare the device first for this reason.
  explicit RecordingObserver(NullDevice& device) : device_(device) {}
  void OnDeviceLost() override { Note("OnDeviceLost"); }
  void OnDeviceReset() override { Note("OnDeviceReset"); }

 private:
  // Appends an entry to the same list the device records into, which lets Sequence() and Count()
  // treat a notice like a device call.
  void Note(const char* name) {
    device_.calls.emplace_back();
    device_.calls.back().name = name;
    // Stores the loss flag as it stood during the notice, 1 for lost and 0 for usable. The
    // recovery test reads it back to show that the flag was already cleared when OnDeviceReset
    // arrived.
    device_.calls.back().floats[0] = device_.IsLost() ? 1.0f : 0.0f;
  }
  NullDevice& device_;
};

// Gives each test a new application, device and observer. The current device is global, so it is
// set aside before the test and put back after it.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no current device at the start, whatever GetDevice() returns later must come from the
    // test's own Init calls.
    previous_ = SetDevice(nullptr);
    device.SetLossObserver(&observer);
  }
  // Runs before the members are destroyed, so the global pointer no longer names this fixture's
  // device when that device goes away.
  void TearDown() override { SetDevice(previous_); }

  size_t Count(const std::string& name) const { return device.CallsNamed(name).size(); }
  // Compares whole lines, case included, so a changed number or full stop in a message gives 0.
  int LogCount(const QString& line) const { return static_cast<int>(app.logLines.count(line)); }
  bool Logged(const QString& line) const { return app.logLines.contains(line); }

  // The names of the record, keeping only those asked for.
  std::vector<std::string> Sequence(const std::vector<std::string>& names) const {
    // Walks the record once in call order and keeps repeats, so two gamma ramps appear as two
    // entries. A name listed twice in the request would also come out twice.
    std::vector<std::string> out;
    for (const DeviceCall& call : device.calls) {
      for (const std::string& name : names) {
        if (call.name == name) out.push_back(call.name);
      }
    }
    return out;
  }

  // Gives the device a card and grades it.
  bool Grade(const DeviceCaps& caps, uint64_t memory) {
    // The card has to be in place before ReportCaps() reads it. The device keeps its grades
    // afterwards, so a test that calls this in a loop works on the same device throughout.
    device.hasCaps = true;
    device.caps = caps;
    device.textureMemory = memory;
    return device.ReportCaps();
  }

  // Members are built in this order and destroyed in reverse: the log outlives the device, and the
  // observer is built on a device that already exists.
  FakeApp app;
  NullDevice device;
  RecordingObserver observer{device};

 private:
  Device* previous_ = nullptr;
};

// ---- Start-up.

TEST_F(DeviceTest, InitRegistersCreatesResetsAndSetsTheIdentityRamp) {
  ASSERT_TRUE(device.Init(nullptr, nullptr));
  EXPECT_EQ(GetDevice(), &device);
  // The filter keeps repeats, so this also fixes that start-up applies the ramp exactly twice,
  // both times after the viewport.
  EXPECT_EQ(Sequence({"CreateDevice", "ApplyViewport", "ApplyGammaRamp"}),
            (std::vector<std::string>{"CreateDevice", "ApplyViewport", "ApplyGammaRamp",
                                      "ApplyGammaRamp"}));
  EXPECT_TRUE(Logged("Device::DeviceReset()"));
  EXPECT_EQ(device.OverlayFontHeight(), 14);
  for (int i = 0; i < 256; ++i) {
    // Multiplying by 257 spreads 0..255 over the full 16-bit range: 0 stays 0 and 255 becomes
    // 65535. The ramp holds three runs of 256 entries, and offset 512 is the third.
    ASSERT_EQ(device.GammaRamp()[i], i * 257) << i;
    ASSERT_EQ(device.GammaRamp()[512 + i], i * 257) << i;
    ASSERT_EQ(device.IdentityTable()[i], i) << i;
  }
}

TEST_F(DeviceTest, InitFailsWhenTheDeviceCannotBeMade) {
  device.createResult = false;
  EXPECT_FALSE(device.Init(nullptr, nullptr));
  EXPECT_EQ(GetDevice(), &device);  // registered before creation
  // A failed creation has to stop Init at once: no viewport is applied and no reset is logged on a
  // device that does not exist.
  EXPECT_EQ(Count("ApplyViewport"), 0u);
  EXPECT_FALSE(Logged("Device::DeviceReset()"));
}

TEST_F(DeviceTest, DestructorClearsTheCurrentDevice) {
  {
    // The inner block ends the life of this device before the last check. The fixture's own device
    // was never initialised, so the expected result is null and not that one.
    NullDevice other;
    ASSERT_TRUE(other.Init(nullptr, nullptr));
    EXPECT_EQ(GetDevice(), &other);
  }
  EXPECT_EQ(GetDevice(), nullptr);
}

TEST_F(DeviceTest, FullScreenResolutionsFollowModesMemoryAndTextureRules) {
  // One scripted card per row, with its memory in bytes and the full-screen sizes it should offer.
  struct Case {
    const char* name;
    Modes modes;
    uint64_t memory;
    bool pow2Only;
    Modes expected;
  };
  // Out of order on purpose, with 1024x768 twice and 320x240 below the smallest size offered.
  const Modes mixed = {{1024, 768}, {640, 480}, {1024, 768}, {800, 600},
                       {1024, 600}, {1600, 1200}, {320, 240}};
  // Both sides count: 600x480 is too narrow and 640x400 too low, which leaves the fallback
  // 640x480. Sizes sort by width and then height, so 1024x600 comes before 1024x768. At 100 MB or
  // less, or with power-of-two textures, the card's modes are ignored and the two fixed sizes are
  // given; 101 MB is enough to use the modes.
  const std::vector<Case> cases = {
      {"only small modes", {{320, 240}, {600, 480}, {640, 400}}, 250 * kMb, false, {{640, 480}}},
      {"no modes", {}, 250 * kMb, false, {{640, 480}}},
      {"sorted without repeats",
       mixed,
       250 * kMb,
       false,
       {{640, 480}, {800, 600}, {1024, 600}, {1024, 768}, {1600, 1200}}},
      {"101 MB lists the modes", {{1280, 1024}}, 101 * kMb, false, {{1280, 1024}}},
      {"100 MB", mixed, 100 * kMb, false, {{640, 480}, {800, 600}}},
      {"30 MB, no modes", {}, 30 * kMb, false, {{640, 480}, {800, 600}}},
      {"power-of-two textures", mixed, 250 * kMb, true, {{640, 480}, {800, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device per row keeps the grades of one card from reaching the next.
    NullDevice card;
    DeviceCaps caps = MinimalCaps();
    caps.pow2Only = c.pow2Only;
    card.hasCaps = true;
    card.caps = caps;
    card.textureMemory = c.memory;
    // The check comes before Init so that the memory and the texture rule are known by the time
    // the list of sizes is read.
    ASSERT_TRUE(card.ReportCaps());
    card.displayModes = c.modes;
    ASSERT_TRUE(card.Init(nullptr, nullptr));
    EXPECT_EQ(card.Resolutions(), c.expected);
  }
}

// ---- The hardware check and grading.

TEST_F(DeviceTest, GradingFollowsTheVideoMemory) {
  struct Case {
    const char* name;
    DeviceCaps caps;
    uint64_t memory;
    bool ok;
    int quality;
    int memoryClass;
    const char* line;  // a log line that must be there
  };
  // Megabytes are cut, not rounded: 30 MB less one byte is reported as 29 and refused, and 200 MB
  // plus a megabyte less one byte is still 200. With large capabilities the memory decides the
  // level: 100 MB gives Low, 150 and 200 give Medium, 250 gives High.
  const std::vector<Case> cases = {
      {"29 MB", MinimalCaps(), 30 * kMb - 1, false, 0, 0,
       "Insufficient video memory (29 MB) -- minimum is 32 MB."},
      {"30 MB", MinimalCaps(), 30 * kMb, true, 0, 0, "Overall device quality: Low"},
      {"large card, 100 MB", LargeCaps(), 100 * kMb, true, 0, 0, "Overall device quality: Low"},
      {"large card, 150 MB", LargeCaps(), 150 * kMb, true, 1, 1,
       "Overall device quality: Medium"},
      {"large card, 200 MB", LargeCaps(), 200 * kMb + kMb - 1, true, 1, 1,
       "Device reports 200 MB texture memory."},
      {"large card, 250 MB", LargeCaps(), 250 * kMb, true, 2, 2, "Overall device quality: High"},
      {"4 GB", LargeCaps(), 4096 * kMb, true, 2, 2, "Device reports 4096 MB texture memory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the rows, so without this a line left by an earlier row could satisfy a
    // later check.
    app.logLines.clear();
    EXPECT_EQ(Grade(c.caps, c.memory), c.ok);
    EXPECT_EQ(device.QualityLevel(), c.quality);
    EXPECT_EQ(device.VideoMemoryClass(), c.memoryClass);
    EXPECT_TRUE(Logged(QString::fromUtf8(c.line))) << app.logLines.join(u'\n').toStdString();
  }
}

TEST_F(DeviceTest, ShaderModelTwoOnALargeCardIsMedium) {
  DeviceCaps caps = LargeCaps();
  caps.vertexShaderMajor = 2;
  caps.pixelShaderMinor = 0;
  ASSERT_TRUE(Grade(caps, 250 * kMb));
  EXPECT_EQ(device.QualityLevel(), 1);
  caps = LargeCaps();
  // One stage short of eight drops the card to Low, past Medium, even with 250 MB. The lowest
  // single capability decides, not an average.
  caps.maxTextureBlendStages = 7;
  ASSERT_TRUE(Grade(caps, 250 * kMb));
  EXPECT_EQ(device.QualityLevel(), 0);
}

TEST_F(DeviceTest, GradingWithoutADeviceFails) {
  device.hasDevice = false;
  device.textureMemory = 500 * kMb;
  EXPECT_FALSE(device.GradeQuality());
  // The 500 MB set above is not looked at: without a device the grading stops early and the class
  // stays 0.
  EXPECT_EQ(device.VideoMemoryClass(), 0);
  // The check itself passes and leaves the grading for later.
  app.logLines.clear();
  EXPECT_TRUE(Grade(LargeCaps(), 500 * kMb));
  // The level already shows what the capabilities allow. The missing log line below is what tells
  // that the memory grading has not run.
  EXPECT_EQ(device.QualityLevel(), 2);
  EXPECT_FALSE(Logged("Overall device quality: High"));
}

TEST_F(DeviceTest, HardwareCheckLogsTheCard) {
  DeviceCaps caps = LargeCaps();
  caps.maxTextureHeight = 2048;
  caps.caps = 0x20000;
  // The top bit is set here, so the value has to be printed as unsigned to give E0000000H and not
  // a negative number.
  caps.caps2 = 0xE0000000u;
  caps.caps3 = 0x3A0;
  caps.rasterCaps = 0x7732191;
  caps.pixelShaderMinor = 1;
  // Width and height differ, 8192 and 2048, so a log line that mixed up maxtex and mintex would
  // fail.
  caps.maxTextureWidth = 8192;
  ASSERT_TRUE(Grade(caps, 64 * kMb));
  const QStringList expected = {
      "Video card: Test Card",
      "Non-pow2 textures are unconditionally supported",
      "Using display format X R8 G8 B8",
      "Device caps: maxtex=8192, mintex=2048, texblend=8, simultex=8, filtercaps=3000300H, "
      "pure=1, hwtl=1, compressed_textures=1",
      "Device caps: squaretex=0, caps=20000H, caps2=E0000000H, caps3=3A0H, rastercaps=7732191H",
      "Device caps: vertex shader=3.0, pixel shader=3.1",
      "Hardware acceleration is supported.",
      "24-bit display mode",
      "Device reports 64 MB texture memory.",
      "Overall device quality: Low",
  };
  // Compares the whole log, so an extra, missing or moved line fails too. The card ends up Low in
  // spite of its large capabilities because it has 64 MB.
  EXPECT_EQ(app.logLines, expected);
  EXPECT_EQ(device.VideoCardName(), "Test Card");
}

TEST_F(DeviceTest, HardwareCheckRefusesWeakCards) {
  // Each row names a change that ruins a card which would otherwise pass, and the line the check
  // should log for it. The lambdas capture nothing, so they fit a plain function pointer.
  struct Case {
    const char* name;
    void (*spoil)(DeviceCaps&);
    const char* line;
  };
  const char* const insufficient = "Insufficient device caps for hardware acceleration.";
  const std::vector<Case> cases = {
      {"narrow textures", [](DeviceCaps& c) { c.maxTextureWidth = 1024; }, insufficient},
      {"low textures", [](DeviceCaps& c) { c.maxTextureHeight = 1024; }, insufficient},
      {"3 stages", [](DeviceCaps& c) { c.maxTextureBlendStages = 3; }, insufficient},
      {"square only", [](DeviceCaps& c) { c.squareOnly = true; }, insufficient},
      {"no DXT5", [](DeviceCaps& c) { c.compressedTextures = false; }, insufficient},
      {"not pure", [](DeviceCaps& c) { c.pureDevice = false; }, insufficient},
      {"no transform", [](DeviceCaps& c) { c.hardwareTransform = false; }, insufficient},
      {"2 textures", [](DeviceCaps& c) { c.maxSimultaneousTextures = 2; }, insufficient},
      {"vertex shader 1.1",
       [](DeviceCaps& c) {
         c.vertexShaderMajor = 1;
         c.vertexShaderMinor = 1;
       },
       insufficient},
      {"pixel shader 1.4",
       [](DeviceCaps& c) {
         c.pixelShaderMajor = 1;
         c.pixelShaderMinor = 4;
       },
       insufficient},
      {"no linear mip filter", [](DeviceCaps& c) { c.mipFilterLinear = false; }, insufficient},
      {"palette display", [](DeviceCaps& c) { c.displayFormat = 41; },
       "Compatible display mode not found"},
      {"no depth buffer", [](DeviceCaps& c) { c.depthStencilSupported = false; },
       "Cannot create depth buffer with adapter mode 22 on this device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.logLines.clear();
    // A fresh copy per row, so that the changes do not add up and each refusal has one cause.
    DeviceCaps caps = MinimalCaps();
    c.spoil(caps);
    // With 500 MB the memory cannot be the reason for the refusal.
    EXPECT_FALSE(Grade(caps, 500 * kMb));
    EXPECT_TRUE(Logged(QString::fromUtf8(c.line))) << app.logLines.join(u'\n').toStdString();
    EXPECT_FALSE(Logged("Overall device quality: Low"));
  }

  app.logLines.clear();
  device.hasCaps = false;
  EXPECT_FALSE(device.ReportCaps());
  // Without capabilities the check stops after two lines. The name is empty although earlier rows
  // reported Test Card on this same device, so an old name must not remain.
  EXPECT_EQ(app.logLines, (QStringList{"Video card: ", "No hardware support"}));
  EXPECT_EQ(device.VideoCardName(), QString());
}

TEST_F(DeviceTest, SixteenBitDisplayIsAccepted) {
  DeviceCaps caps = MinimalCaps();
  caps.displayFormat = kFormatR5G6B5;
  EXPECT_TRUE(Grade(caps, 64 * kMb));
  EXPECT_TRUE(Logged("16-bit display mode"));
}

TEST_F(DeviceTest, PowerOfTwoRuleFollowsTheTextureCaps) {
  // Covers the four settings of the two flags. The conditional flag matters only when pow2 is set,
  // where it lifts the restriction; without pow2 it changes nothing.
  struct Case {
    bool pow2;
    bool conditional;
    bool powerOfTwoOnly;
    const char* line;
  };
  const std::vector<Case> cases = {
      {true, false, true, "Non-pow2 textures are not supported"},
      {true, true, false, "Non-pow2 textures are conditionally supported"},
      {false, false, false, "Non-pow2 textures are unconditionally supported"},
      {false, true, false, "Non-pow2 textures are unconditionally supported"},
  };
  for (const Case& c : cases) {
    app.logLines.clear();
    DeviceCaps caps = MinimalCaps();
    caps.pow2Only = c.pow2;
    caps.nonPow2Conditional = c.conditional;
    EXPECT_TRUE(Grade(caps, 64 * kMb));
    EXPECT_EQ(device.PowerOfTwoOnly(), c.powerOfTwoOnly) << c.line;
    EXPECT_TRUE(Logged(QString::fromUtf8(c.line))) << c.line;
  }
}

TEST_F(DeviceTest, MaximumTextureSizeIsTheSmallestOfCardAndOption) {
  // The option is raised to the next power of two, at least 1024 and at most 8192, and the smaller
  // side of the card then limits it. So 1025 gives 2048, 0 gives 1024, 100000 gives 8192, and a
  // 2048x4096 card with option 4096 gives 2048.
  struct Case {
    int width, height, option, expected;
  };
  const std::vector<Case> cases = {
      {4096, 4096, 2048, 2048}, {4096, 4096, 3000, 4096}, {16384, 16384, 100000, 8192},
      {2048, 4096, 4096, 2048}, {16384, 8192, 0, 1024},   {16384, 16384, 1025, 2048},
  };
  for (const Case& c : cases) {
    DeviceCaps caps = LargeCaps();
    caps.maxTextureWidth = c.width;
    caps.maxTextureHeight = c.height;
    // Has to be set before the card is graded, since the result is read straight after.
    device.Settings().maxTextureSizeOption = c.option;
    EXPECT_TRUE(Grade(caps, 64 * kMb));
    EXPECT_EQ(device.GetMaxTextureSize(), c.expected) << c.width << " " << c.option;
  }
}

TEST(DeviceQualityName, NamesTheThreeLevels) {
  EXPECT_STREQ(Device::QualityName(0), "Low");
  EXPECT_STREQ(Device::QualityName(1), "Medium");
  EXPECT_STREQ(Device::QualityName(2), "High");
  // Levels outside 0..2 give an empty string and not null; EXPECT_STREQ would tell the two apart.
  EXPECT_STREQ(Device::QualityName(3), "");
  EXPECT_STREQ(Device::QualityName(-1), "");
}

// ---- Device loss.

TEST_F(DeviceTest, LostDeviceAvailableOnTheFourthTryIsResetOnce) {
  ASSERT_TRUE(device.Init(nullptr, nullptr));
  device.MarkLost();
  // Marking a lost device again does nothing more, so the message is logged once.
  device.MarkLost();
  EXPECT_EQ(LogCount("Device lost"), 1);
  EXPECT_TRUE(device.IsLost());
  // Drops what Init and MarkLost recorded, so the counts below belong to the recovery alone.
  device.ClearCalls();
  app.logLines.clear();

  // The frame loop's look, the recovery's look, three tries that find the
  // device still lost, and a fourth whose reset succeeds.
  device.cooperativeLevels = {kErrDeviceNotReset, kErrDeviceNotReset, kErrDeviceLost,
                              kErrDeviceLost,     kErrDeviceLost,     kErrDeviceNotReset};
  // This single call runs the whole recovery and uses up the six scripted answers in order. The
  // three lost ones cost a wait of 500 ms each, 1500 ms in total, and no reset is tried during
  // them.
  device.TestCooperativeLevel();

  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(Count("Reset"), 1u);
  // The notice is sent once, before the tries begin, and not again for each try. Resources in the
  // default pool must be released before a Direct3D 9 reset can succeed.
  EXPECT_EQ(Count("OnDeviceLost"), 1u);
  EXPECT_EQ(Count("OnDeviceReset"), 1u);
  for (const DeviceCall& wait : device.CallsNamed("WaitMs")) EXPECT_EQ(wait.ints[0], 500);
  EXPECT_EQ(Sequence({"OnDeviceLost", "WaitMs", "Reset", "ApplyViewport", "OnDeviceReset"}),
            (std::vector<std::string>{"OnDeviceLost", "WaitMs", "WaitMs", "WaitMs", "Reset",
                                      "ApplyViewport", "OnDeviceReset"}));
  // The application hears of the reset only once the device is usable.
  EXPECT_EQ(device.CallsNamed("OnDeviceReset")[0].floats[0], 0.0f);
  // RC is the error code in hexadecimal. Here it is the code for a device still lost; the next
  // test ends in 9 because there the device could be reset but the reset fails.
  const QString wait = "Waiting 500 ms for device to become available (RC=88760868).";
  EXPECT_EQ(app.logLines,
            (QStringList{"Resetting device", wait, wait, wait, "Device::DeviceReset()"}));
}

TEST_F(DeviceTest, DeviceThatStaysLostIsTriedAgainLater) {
  ASSERT_TRUE(device.Init(nullptr, nullptr));
  device.MarkLost();
  device.ClearCalls();
  app.logLines.clear();
  // Unlike the queue cooperativeLevels, this answer stays the same however often it is asked for.
  device.cooperativeLevel = kErrDeviceNotReset;  // every reset fails
  device.TestCooperativeLevel();

  EXPECT_TRUE(device.IsLost());
  // One call gives up after ten tries, each with a reset and a wait of 500 ms, so a frame can be
  // held for about 5 seconds. The device stays marked as lost, which is what makes a later call
  // try again.
  EXPECT_EQ(Count("Reset"), 10u);
  EXPECT_EQ(Count("WaitMs"), 10u);
  EXPECT_EQ(Count("OnDeviceLost"), 1u);
  EXPECT_EQ(Count("OnDeviceReset"), 0u);
  EXPECT_EQ(LogCount("Waiting 500 ms for device to become available (RC=88760869)."), 10);
  EXPECT_EQ(app.logLines.back(), "Device still not available. Will try again later.");
  EXPECT_FALSE(Logged("Device::DeviceReset()"));

  // The next frame finds it usable.
  device.ClearCalls();
  device.cooperativeLevel = kDeviceOk;
  device.TestCooperativeLevel();
  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(Count("Reset"), 1u);
  // The first try succeeds, so no wait is needed; waits follow failed tries.
  EXPECT_EQ(Count("WaitMs"), 0u);
  EXPECT_EQ(Count("OnDeviceReset"), 1u);
}

// A recovery that cannot start must leave the loss flag alone and send no notice, so the next call
// can begin afresh.
TEST_F(DeviceTest, RecoveryWaitsWhileItCannotStart) {
  struct Case {
    const char* name;
    bool lost;
    bool moveSizeLoop;
    std::deque<long> levels;
    bool resetsNow;
  };
  // Two looks come before the first try. In the fourth row the first look finds the device usable
  // and the second finds it lost, and the recovery still does not start. The last row has an empty
  // queue and resets at once.
  const std::vector<Case> cases = {
      {"not lost", false, false, {}, false},
      {"window being moved", true, true, {}, false},
      {"library still lost", true, false, {kErrDeviceLost}, false},
      {"lost again at the recovery", true, false, {kDeviceOk, kErrDeviceLost}, false},
      {"ready", true, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullDevice card;
    RecordingObserver notices(card);
    card.SetLossObserver(&notices);
    if (c.lost) card.MarkLost();
    card.moveSizeLoop = c.moveSizeLoop;
    card.cooperativeLevels = c.levels;
    card.TestCooperativeLevel();
    EXPECT_EQ(card.CallsNamed("Reset").size(), c.resetsNow ? 1u : 0u);
    // The lost notice goes with a real start, so the application is not told of a loss again and
    // again while the window is being moved.
    EXPECT_EQ(card.CallsNamed("OnDeviceLost").size(), c.resetsNow ? 1u : 0u);
    EXPECT_EQ(card.IsLost(), c.lost && !c.resetsNow);
  }
}

TEST_F(DeviceTest, LostDeviceSkipsPresentViewportAndGamma) {
  ASSERT_TRUE(device.Init(nullptr, nullptr));
  device.ClearCalls();
  device.presentResult = kErrDeviceLost;
  // Showing a frame is where a loss is noticed: this call still reaches the device, fails, and
  // sets the flag that the calls below respect.
  device.Present();
  EXPECT_TRUE(device.IsLost());
  EXPECT_TRUE(Logged("Device lost"));
  EXPECT_EQ(Count("PresentFrame"), 1u);

  device.ClearCalls();
  device.Present();
  device.SetViewport(ScreenRect(10, 20, 110, 220));
  device.SetGamma(true);
  EXPECT_EQ(Count("PresentFrame"), 0u);
  EXPECT_EQ(Count("ApplyViewport"), 0u);
  EXPECT_EQ(Count("ApplyGammaRamp"), 0u);
  // The rectangle is remembered even though it was not applied, so it is not forgotten while the
  // device is lost.
  EXPECT_EQ(device.GetViewportRect(), ScreenRect(10, 20, 110, 220));

  // Another failure of showing a frame is not a loss.
  NullDevice other;
  // An error other than the lost code must not start a recovery.
  other.presentResult = kErrInvalidCall;
  other.Present();
  EXPECT_FALSE(other.IsLost());
}

TEST_F(DeviceTest, RecoveryRemakesTheVertexRings) {
  uint32_t flag = 0;
  int first = -1;
  ASSERT_NE(device.GetLineRing(100, &flag, &first), nullptr);
  // Moves the ring on by 100 vertices, so a ring that survived the recovery would answer 100 and
  // not 0 further down.
  device.AdvanceLineRing(100);
  ASSERT_NE(device.GetScreenRing(10, &flag, &first), nullptr);
  device.AdvanceScreenRing(10);
  EXPECT_EQ(Count("CreateVertexBuffer"), 2u);
  device.MarkLost();
  // Recovers directly, with no scripted answers, because the device's standing answer lets the
  // reset succeed.
  device.CheckLost();
  ASSERT_FALSE(device.IsLost());
  ASSERT_NE(device.GetLineRing(100, &flag, &first), nullptr);
  EXPECT_EQ(flag, kLockNoOverwrite);
  EXPECT_EQ(first, 0);
  // Three and not four: the old buffers are dropped, but a ring is made again only when asked for,
  // and the screen ring was not.
  EXPECT_EQ(Count("CreateVertexBuffer"), 3u);
}

// ---- Full screen and gamma.

TEST_F(DeviceTest, FullScreenOnAndOffResetsTwiceAndEndsWithTheIdentityRamp) {
  // Both settings are made before Init so they are in force when the gamma table is built.
  device.Settings().hasSettings = true;
  device.Settings().gammaOption = true;
  ASSERT_TRUE(device.Init(nullptr, nullptr));
  device.ClearCalls();
  app.logLines.clear();

  device.SetFullscreen(true);
  EXPECT_TRUE(device.IsFullscreen());
  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(Count("Reset"), 1u);
  EXPECT_NE(device.FullscreenSince(), 0u);
  EXPECT_EQ(app.logLines.first(), "Setting fullscreen mode");
  // Full screen with the gamma option: the gamma table.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(device.GammaRamp()[i], device.GammaTable()[i] * 257);
  // An identity ramp starts with 0, so this shows that the loop above did not just compare two
  // identity tables.
  EXPECT_NE(device.GammaRamp()[0], 0);

  device.SetFullscreen(true);  // no change
  EXPECT_EQ(Count("Reset"), 1u);

  device.SetFullscreen(false);
  EXPECT_FALSE(device.IsFullscreen());
  EXPECT_FALSE(device.IsLost());
  // The record was not cleared in between, so this is the total: one reset for each real change of
  // mode.
  EXPECT_EQ(Count("Reset"), 2u);
  EXPECT_EQ(device.FullscreenSince(), 0u);
  EXPECT_TRUE(Logged("Setting windowed mode"));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(device.GammaRamp()[i], i * 257);
  EXPECT_EQ(Count("OnDeviceLost"), 2u);
  EXPECT_EQ(Count("OnDeviceReset"), 2u);
}

TEST_F(DeviceTest, FullScreenBeforeTheDeviceExistsResetsNothing) {
  device.hasDevice = false;
  device.SetFullscreen(true);
  // The wanted mode is remembered, but the device is not marked as lost, since there is nothing to
  // reset.
  EXPECT_TRUE(device.IsFullscreen());
  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(Count("Reset"), 0u);
}

TEST_F(DeviceTest, GammaTableFollowsTheTimeOfDay) {
  // The presets are fractions of the range 0..1, while the entries are positions and values in the
  // table, 0..255.
  struct Case {
    const char* name;
    bool hasSettings;
    float black, white, lift;
    std::vector<std::pair<int, int>> entries;  // index, value
  };
  // The second row is a straight line from black, 0.1 * 255 = 25.5, to white, 229.5. Entry 27 lies
  // 1.5 above black, and 1.5 * 255 / 204 = 1.875 is cut to 1; entry 230 is past white and gives
  // 255. In the first row a black point of 0.5 would make entry 100 black, yet it is 118, so the
  // presets have no effect.
  const std::vector<Case> cases = {
      {"no settings (the presets are ignored)",
       false,
       0.5f,
       0.6f,
       0.0f,
       {{0, 13}, {1, 14}, {100, 118}, {200, 223}, {229, 254}, {230, 255}, {255, 255}}},
      {"black 0.1, white 0.9, no lift",
       true,
       0.1f,
       0.9f,
       0.0f,
       {{0, 0}, {25, 0}, {26, 0}, {27, 1}, {128, 128}, {229, 254}, {230, 255}, {255, 255}}},
      // The lift reaches past the white point less the black point: above
      // black everything is white.
      {"lift beyond the range", true, 0.2f, 0.5f, 0.4f, {{0, 255}, {10, 255}, {255, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullDevice card;
    card.Settings().hasSettings = c.hasSettings;
    card.Settings().gammaBlack = c.black;
    card.Settings().gammaWhite = c.white;
    card.Settings().gammaLift = c.lift;
    // Builds the table from the settings, so they have to be filled in first. No Init is needed.
    card.DeviceReset();
    for (const auto& [index, value] : c.entries) {
      EXPECT_EQ(card.GammaTable()[index], value) << index;
    }
    // The table may stay level where it is clipped to black or white, but it must not fall.
    for (int i = 1; i < 256; ++i) ASSERT_LE(card.GammaTable()[i - 1], card.GammaTable()[i]) << i;

    // Forced, the ramp carries the table on all three channels.
    card.SetGamma(true);
    for (int channel = 0; channel < 3; ++channel) {
      for (int i = 0; i < 256; ++i)
        ASSERT_EQ(card.GammaRamp()[channel * 256 + i], card.GammaTable()[i] * 257) << i;
    }
    EXPECT_EQ(card.CallsNamed("ApplyGammaRamp").back().ints[0], card.GammaTable()[0] * 257);
  }
}

TEST_F(DeviceTest, GammaNeedsADeviceAndFullScreenWithTheOption) {
  device.DeviceReset();
  device.Settings().gammaOption = true;
  // The option alone is not enough: without full screen and without forcing, the ramp stays the
  // identity.
  device.SetGamma(false);  // windowed: identity
  EXPECT_EQ(device.GammaRamp()[0], 0);
  EXPECT_EQ(device.GammaRamp()[255], 65535);

  device.ClearCalls();
  device.hasDevice = false;
  device.SetGamma(true);
  EXPECT_EQ(Count("ApplyGammaRamp"), 0u);
  // The ramp still holds the identity from before. Without a device even a forced call leaves it
  // untouched.
  EXPECT_EQ(device.GammaRamp()[0], 0);
}

// ---- Viewport and frame.

TEST_F(DeviceTest, ViewportIsKeptAndPassedOnWithADevice) {
  device.SetViewport(ScreenRect(5, 6, 105, 206));
  EXPECT_EQ(device.GetViewportRect(), ScreenRect(5, 6, 105, 206));
  ASSERT_EQ(Count("ApplyViewport"), 1u);
  // The recorded value is the bottom edge, 206, and not the height, which would be 200.
  EXPECT_EQ(device.CallsNamed("ApplyViewport")[0].ints[3], 206);

  device.ClearCalls();
  device.hasDevice = false;
  device.SetViewport(ScreenRect(0, 0, 10, 10));
  EXPECT_EQ(Count("ApplyViewport"), 0u);
  EXPECT_EQ(device.GetViewportRect(), ScreenRect(0, 0, 10, 10));
}

TEST_F(DeviceTest, FrameBracketsTheScene) {
  EXPECT_TRUE(device.BeginFrame(0xFF000000u));
  EXPECT_TRUE(device.InScene());
  device.EndFrame(nullptr);
  EXPECT_FALSE(device.InScene());
  device.Present();
  EXPECT_EQ(Sequence({"BeginScene", "EndScene", "PresentFrame"}),
            (std::vector<std::string>{"BeginScene", "EndScene", "PresentFrame"}));

  // A scene that did not begin is not ended.
  device.ClearCalls();
  device.beginSceneResult = false;
  EXPECT_FALSE(device.BeginFrame(0));
  EXPECT_FALSE(device.InScene());
  // Ending a frame depends on the scene flag, so callers may call it even after BeginFrame()
  // failed.
  device.EndFrame(nullptr);
  EXPECT_EQ(Count("EndScene"), 0u);
}

TEST_F(DeviceTest, DefaultStatesCullCounterClockwise) {
  // Starts from another mode so that the change made by the defaults can be seen.
  device.SetCullMode(kCullNone);
  device.SetDefaultStates();
  EXPECT_EQ(device.GetCullMode(), kCullCounterClockwise);
}

// ---- Vertex rings.

TEST_F(DeviceTest, VertexRingsHandOutSpaceAndRestartWhenFull) {
  // One request for n vertices: whether it is refused, and otherwise the lock flag and first
  // vertex it should get.
  struct Step {
    int n;
    bool null;
    uint32_t flag;
    int first;
  };
  // The steps depend on each other in a ring of 2000 vertices. After 1000, a request for 1500
  // would end at 2500, so it restarts at 0 with discard. Then 500 fits exactly, 1500 + 500 = 2000,
  // and 0 still fits at 2000, but 1 restarts. More than 2000 or less than 0 is refused.
  const std::vector<Step> steps = {
      {2001, true, 0, 0},        {1000, false, kLockNoOverwrite, 0},
      {1500, false, kLockDiscard, 0}, {500, false, kLockNoOverwrite, 1500},
      {0, false, kLockNoOverwrite, 2000}, {1, false, kLockDiscard, 0},
      {2000, false, kLockDiscard, 0},  {-1, true, 0, 0},
  };
  // Member pointers let one script run over both rings. The sizes are 2000 vertices of 24 bytes
  // for lines and 28 bytes for the screen.
  struct Ring {
    const char* name;
    RawBuffer* (Device::*get)(int, uint32_t*, int*);
    void (Device::*advance)(int);
    size_t bytes;
  };
  const std::vector<Ring> rings = {
      {"line", &Device::GetLineRing, &Device::AdvanceLineRing, 48000},
      {"screen", &Device::GetScreenRing, &Device::AdvanceScreenRing, 56000},
  };
  for (const Ring& ring : rings) {
    SCOPED_TRACE(ring.name);
    NullDevice card;
    RawBuffer* buffer = nullptr;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.n);
      uint32_t flag = 0;
      int first = -1;
      RawBuffer* got = (card.*ring.get)(step.n, &flag, &first);
      if (step.null) {
        EXPECT_EQ(got, nullptr);
        // A refused request must not advance the ring, so the next one still starts at 0.
        continue;
      }
      ASSERT_NE(got, nullptr);
      if (buffer) {
        // A restart reuses the same buffer. Discard asks the driver for fresh memory behind it,
        // while no-overwrite promises to leave vertices already handed out alone.
        EXPECT_EQ(got, buffer);
      }
      buffer = got;
      EXPECT_EQ(got->ByteSize(), ring.bytes);
      EXPECT_EQ(flag, step.flag);
      EXPECT_EQ(first, step.first);
      (card.*ring.advance)(step.n);
    }
    const auto made = card.CallsNamed("CreateVertexBuffer");
    ASSERT_EQ(made.size(), 1u);  // once, and not for the refused first request
    EXPECT_EQ(made[0].ints[0], static_cast<int>(ring.bytes));
    EXPECT_EQ(made[0].ints[1], 0x208);
    EXPECT_EQ(made[0].ints[2], 0);
    EXPECT_EQ(made[0].ints[3], static_cast<int>(kPoolDefault));
  }

  // On a low-end device the usage lacks the bit 0x8 that the normal one has, 0x200 against 0x208.
  NullDevice lowEnd(true);
  uint32_t flag = 0;
  int first = 0;
  ASSERT_NE(lowEnd.GetLineRing(10, &flag, &first), nullptr);
  EXPECT_EQ(lowEnd.CallsNamed("CreateVertexBuffer")[0].ints[1], 0x200);
}

// ---- Render kinds.

TEST_F(DeviceTest, GreyKindsOnlyOnScreen) {
  // The grey kind is used when the grey flag is set and the output is neither off screen nor a
  // picture.
  struct Case {
    bool grey, offscreen, picture;
    int kind, expected;
  };
  // The grey kinds follow no fixed offset: 3 becomes 103 but 13 becomes 105 and 16 becomes 104.
  // Kind 1 has no grey form and stays, and 103 passes through, so a kind that is already grey is
  // not changed again.
  const std::vector<Case> cases = {
      {true, false, false, 3, 103},  {true, true, false, 3, 3},     {true, false, true, 3, 3},
      {false, false, false, 3, 3},   {true, false, false, 13, 105}, {true, false, false, 16, 104},
      {true, false, false, 50, 122}, {true, false, false, 59, 125}, {true, false, false, 82, 119},
      {true, false, false, 87, 115}, {true, false, false, 90, 118}, {true, false, false, 1, 1},
      {true, false, false, 103, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The three flags have to be set before the kind, because the choice is made inside
    // SetRenderKind().
    device.SetGreyFlag(c.grey);
    device.SetOffscreen(c.offscreen);
    device.SetPictureOutput(c.picture);
    device.SetRenderKind(c.kind);
    EXPECT_EQ(device.GetRenderKind(), c.expected);
    // The record holds the kind asked for first and then the kind used, and the draw call below
    // carries the second.
    EXPECT_EQ(device.calls.back().ints[0], c.kind);
    EXPECT_EQ(device.calls.back().ints[1], c.expected);
    device.DrawIndexedList(0, 0, 3, 1);
    EXPECT_EQ(device.calls.back().floats[0], static_cast<float>(c.expected));
  }
}

// ---- The resource pool.

TEST(DevicePool, ProfileSettingChoosesThePool) {
  FakeApp app;
  // A profile of its own keeps the test's settings out of the application's normal one.
  platform::SetProfileName(QStringLiteral("Hortane Device Test"));
  platform::Profile& profile = platform::GetProfile();
  struct Case {
    const char* text;
    uint32_t pool;
  };
  // The text is compared without regard to case, and anything here other than sysmem, including an
  // empty text, falls back to the managed pool.
  const std::vector<Case> cases = {
      {"sysmem", kPoolSystemMem}, {"SysMem", kPoolSystemMem}, {"managed", kPoolManaged},
      {"default", kPoolManaged},  {"", kPoolManaged},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(profile.WriteProfileString(QStringLiteral("Settings"), QStringLiteral("D3DPool"),
                                           QString::fromUtf8(c.text)));
    // Making a device is what reads the setting, so the profile has to be written first. The
    // result is static and is asked of the class.
    NullDevice device;
    EXPECT_EQ(Device::ResourcePoolSetting(), c.pool) << c.text;
  }
  // Removed while the test's profile name is still in force, and before the last device, which
  // must find no setting.
  QFile::remove(profile.FileName());
  {
    NullDevice device;  // no setting: managed
    EXPECT_EQ(Device::ResourcePoolSetting(), kPoolManaged);
  }
  // The profile name and the pool outlive this test, so both are put back for the tests that run
  // after it.
  platform::SetProfileName(QStringLiteral("Hortane Pro"));
  Device::SetResourcePoolSetting(kPoolManaged);
}

// ---- The recording device's own answers.

TEST(NullDeviceTest, MakesMemoryObjectsAndOffersTargets) {
  NullDevice device;
  std::shared_ptr<RawBuffer> vertices;
  EXPECT_EQ(device.CreateVertexBuffer(96, 0, 0, kPoolManaged, &vertices), kDeviceOk);
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->ByteSize(), 96u);
  std::shared_ptr<IndexBuffer> indices;
  EXPECT_EQ(device.CreateIndexBuffer(12, 0, kIndexFormat16, kPoolManaged, &indices), kDeviceOk);
  ASSERT_NE(indices, nullptr);
  // 12 bytes at 2 bytes for a 16-bit index make 6.
  EXPECT_EQ(indices->Count(), 6u);
  EXPECT_EQ(device.CreateIndexBuffer(12, 0, kIndexFormat32, kPoolManaged, &indices),
            kErrInvalidCall);

  // 0 means no wish and gives the largest size, 2048; other requests are limited to it.
  EXPECT_EQ(device.GetMaxRenderTargetSize(0), 2048);
  EXPECT_EQ(device.GetMaxRenderTargetSize(512), 512);
  EXPECT_EQ(device.GetMaxRenderTargetSize(4096), 2048);

  // Starts as a real surface so that the null afterwards shows the call cleared it.
  DeviceTexturePtr surface = DeviceTexture::Create(4, 4, 1, kFormatX8R8G8B8, kPoolSystemMem);
  OffscreenRequest request;
  request.width = 64;
  request.height = 32;
  EXPECT_TRUE(device.RenderOffscreen(request, &surface).isNull());
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(device.CallsNamed("RenderOffscreen")[0].ints[1], 32);

  device.SetDiffuseColor(0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(device.GetDiffuseColor(), Color4(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST(NullDeviceTest, MakesTextures) {
  NullDevice device;
  DeviceTexturePtr texture;
  EXPECT_EQ(device.CreateTexture(8, 4, 0, 0, kFormatA8R8G8B8, kPoolManaged, &texture), kDeviceOk);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 8);
  // A level count of 0 asks for the full chain: 8x4, 4x2, 2x1 and 1x1 make 4.
  EXPECT_EQ(texture->LevelCount(), 4);
  // Emptied first, so the last check shows that a refused request for zero width leaves no texture
  // behind.
  texture.reset();
  EXPECT_EQ(device.CreateTexture(0, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &texture),
            kErrInvalidCall);
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
