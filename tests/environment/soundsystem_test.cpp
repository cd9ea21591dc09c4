// The sound system and sound resources against OpenAL Soft's null output
// (no speakers needed; the cases skip when even that cannot be opened):
// playing copies start, loop and stop; volumes reach the device; the
// listener follows what it is given and 3-D copies fall silent beyond their
// maximum distance; the scene's effects mute and unmute as a group; sounds
// fall back to the default sound, and the registry keeps the first 3-D
// flag. Without a device every operation does nothing and no copy is made.
#include "render/environment/soundsystem.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/point.h"
#include "render/environment/sound.h"
#include "support/fakeapp.h"

namespace {

void Put16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 16-bit PCM file of a quiet tone, `seconds` long at 22050 samples a
// second.
QByteArray ToneWav(int channels, double seconds) {
  const int frames = static_cast<int>(seconds * 22050);
  QByteArray data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      Put16(data, static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(i * 0.1))));
  QByteArray fmt;
  Put16(fmt, 1);
  Put16(fmt, static_cast<uint16_t>(channels));
  Put32(fmt, 22050);
  Put32(fmt, static_cast<uint32_t>(22050 * 2 * channels));
  Put16(fmt, static_cast<uint16_t>(2 * channels));
  Put16(fmt, 16);
  QByteArray body("WAVEfmt ");
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body += fmt + "data";
  Put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  QByteArray out("RIFF");
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// Counts what the sound system asks of the scene's effects.
class FakeEffects : public SoundEffectGroup {
 public:
  bool HasScene() const override { return scene; }
  void MuteAll() override { ++mutes; }
  void UnmuteAll() override { ++unmutes; }
  bool scene = true;
  int mutes = 0;
  int unmutes = 0;
};

class SoundTest : public testing::Test {
 protected:
  SoundTest() {
    previousMgr_ = SetSoundMgr(&sounds);
    Write("data/default/default.wav", ToneWav(1, 0.5));
    Write("data/sound/mono.wav", ToneWav(1, 2.0));
    Write("data/sound/ambient/stereo.wav", ToneWav(2, 1.5));
  }
  ~SoundTest() override {
    SetSoundMgr(previousMgr_);
    system.Shutdown();
  }

  void Write(const QString& relative, const QByteArray& bytes) {
    const QString path = app.programFolder + relative;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Opens the null output; false when it cannot be.
  bool OpenNullDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    return system.Init();
  }

  bool Logged(const QString& text) const {
    for (const QString& line : app.logLines)
      if (line.contains(text)) return true;
    return false;
  }

  FakeApp app;
  SoundSystem system;
  SoundMgr sounds;

 private:
  SoundMgr* previousMgr_ = nullptr;
};

#define OPEN_OR_SKIP()                                                        \
  do {                                                                        \
    if (!OpenNullDevice()) GTEST_SKIP() << "no sound output, not even null"; \
  } while (false)

TEST(SoundVolume, EffectVolumesBecomeAttenuations) {
  struct Case {
    int volume;
    int soundVolume;
    int attenuation;
  };
  const Case cases[] = {
      {0, 100, -10000},  {100, 0, -10000}, {100, 100, 0},     {50, 100, -602},
      {100, 10, -2000},  {10, 10, -4000}, {5, 10, -10000}, {-20, 100, -10000}, {150, 100, 0},
      {99, 100, -8},     {1, 100, -4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " at " << c.soundVolume);
    EXPECT_EQ(EffectVolumeToAttenuation(c.volume, c.soundVolume), c.attenuation);
  }
  // The program's volume comes from the registered source, 10 without one.
  SoundVolumeSource previous = SetSoundVolumeSource(nullptr);
  EXPECT_EQ(EffectVolumeToAttenuation(100), -2000);
  SetSoundVolumeSource([] { return 50; });
  EXPECT_EQ(EffectVolumeToAttenuation(100), -602);
  SetSoundVolumeSource(previous);

  EXPECT_EQ(AttenuationToGain(0), 1.0f);
  EXPECT_NEAR(AttenuationToGain(-602), 0.5f, 0.001f);
  EXPECT_EQ(AttenuationToGain(-10000), 0.0f);
}

TEST_F(SoundTest, WithoutADeviceNothingLoadsAndNothingPlays) {
  ASSERT_FALSE(SoundSystem::HasDevice());
  system.SetListener(Point3(1, 2, 3), Point3(0, 0, 1), Point3(0, 1, 0));
  system.CommitDeferred();
  Point3 position, front, top;
  EXPECT_FALSE(system.GetListener(position, front, top));

  Sound* sound = GetSound(QStringLiteral("data\\sound\\mono.wav"), true);
  EXPECT_FALSE(sound->IsValid());
  EXPECT_FALSE(sound->HasData());
  EXPECT_TRUE(Logged(QStringLiteral("Unable to load data\\sound\\mono.wav: sound is disabled")));
  EXPECT_EQ(sound->CreateInstance(true), nullptr);
}

TEST_F(SoundTest, CopiesStartLoopAndStop) {
  OPEN_OR_SKIP();
  Sound* sound = GetSound(QStringLiteral("data\\sound\\ambient\\stereo.wav"), false);
  ASSERT_TRUE(sound->IsValid());
  EXPECT_FLOAT_EQ(sound->GetDuration(), 1.5f);

  std::unique_ptr<SoundBuffer> first = sound->CreateInstance(false);
  std::unique_ptr<SoundBuffer> second = sound->CreateInstance(false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(first->IsPlaying());
  first->Play(true);
  second->Play(true);
  EXPECT_TRUE(first->IsPlaying());
  first->Stop();
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_TRUE(second->IsPlaying());
  // Each copy holds the sound: the registry's purge leaves it loaded.
  EXPECT_EQ(sound->GetUseCount(), 3);
  sounds.PurgeUnused(0xFFFFFFFFu, false);
  EXPECT_TRUE(sound->HasData());
  second.reset();
  first.reset();
  EXPECT_EQ(sound->GetUseCount(), 1);
}

TEST_F(SoundTest, VolumesReachTheDevice) {
  OPEN_OR_SKIP();
  std::unique_ptr<SoundBuffer> copy =
      GetSound(QStringLiteral("data\\sound\\ambient\\stereo.wav"), false)->CreateInstance(false);
  ASSERT_NE(copy, nullptr);
  struct Case {
    int attenuation;
    int kept;
    float gain;
  };
  const Case cases[] = {{0, 0, 1.0f},          {-602, -602, 0.5f},  {-2000, -2000, 0.1f},
                        {-10000, -10000, 0.0f}, {-20000, -10000, 0.0f}, {300, 0, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attenuation);
    copy->SetAttenuation(c.attenuation);
    EXPECT_EQ(copy->GetAttenuation(), c.kept);
    EXPECT_NEAR(copy->GetDeviceGain(), c.gain, 0.001f);
  }
}

TEST_F(SoundTest, TheListenerFollowsAndFarCopiesFallSilent) {
  OPEN_OR_SKIP();
  const Point3 eye(120.0f, 60.0f, -340.0f), front(0.6f, 0.0f, 0.8f), up(0.0f, 1.0f, 0.0f);
  system.SetListener(eye, front, up);
  Point3 position, facing, top;
  ASSERT_TRUE(system.GetListener(position, facing, top));
  EXPECT_TRUE(position.IsNear(eye, 0.01f));
  EXPECT_TRUE(facing.IsNear(front, 0.0001f));
  EXPECT_TRUE(top.IsNear(up, 0.0001f));

  std::unique_ptr<SoundBuffer> copy =
      GetSound(QStringLiteral("data\\sound\\mono.wav"), true)->CreateInstance(true);
  ASSERT_NE(copy, nullptr);
  copy->SetDistances(48.0f, 600.0f);
  copy->SetPosition(Point3(120.0f, 60.0f, 0.0f));  // 340 in front
  system.CommitDeferred();
  EXPECT_TRUE(copy->GetDevicePosition().IsNear(Point3(120.0f, 60.0f, 0.0f), 0.01f));
  EXPECT_FLOAT_EQ(copy->GetDeviceGain(), 1.0f);

  // The listener walks away beyond the maximum distance, and back.
  system.SetListener(Point3(120.0f, 60.0f, -700.0f), front, up);
  EXPECT_EQ(copy->GetDeviceGain(), 0.0f);
  system.SetListener(eye, front, up);
  EXPECT_FLOAT_EQ(copy->GetDeviceGain(), 1.0f);
  // So does the copy.
  copy->SetPosition(Point3(120.0f, 60.0f, 400.0f));
  system.CommitDeferred();
  EXPECT_EQ(copy->GetDeviceGain(), 0.0f);
}

TEST_F(SoundTest, ThreeDimensionalSoundsMustBeMonoAndTheFirstRequestDecides) {
  OPEN_OR_SKIP();
  // Stereo asked for 3-D: the default sound in its place, left invalid.
  Sound* placed = GetSound(QStringLiteral("data\\sound\\ambient\\stereo.wav"), true);
  EXPECT_TRUE(placed->Is3D());
  EXPECT_FALSE(placed->IsValid());
  EXPECT_TRUE(placed->HasData());
  EXPECT_FLOAT_EQ(placed->GetDuration(), 0.5f);  // the default's
  EXPECT_TRUE(Logged(QStringLiteral(
      "Sound data\\sound\\ambient\\stereo.wav not found or couldn't be loaded")));
  // Later requests get the same sound, whatever their flag.
  EXPECT_EQ(GetSound(QStringLiteral("DATA\\Sound\\Ambient\\STEREO.wav"), false), placed);

  // The same file as a plain sound in a registry of its own loads.
  SoundMgr other;
  Sound* plain = other.GetSound(QStringLiteral("data\\sound\\ambient\\stereo.wav"), false);
  EXPECT_TRUE(plain->IsValid());
  EXPECT_EQ(plain->CreateInstance(true), nullptr);  // no 3-D copy of a plain sound
  EXPECT_NE(plain->CreateInstance(false), nullptr);

  Sound* mono = GetSound(QStringLiteral("data\\sound\\mono.wav"), true);
  EXPECT_TRUE(mono->IsValid());
  EXPECT_NE(mono->CreateInstance(true), nullptr);
}

TEST_F(SoundTest, MissingSoundsFallBackToTheDefault) {
  OPEN_OR_SKIP();
  Sound* missing = GetSound(QStringLiteral("data\\sound\\none.wav"), true);
  EXPECT_FALSE(missing->IsValid());
  EXPECT_TRUE(missing->HasData());
  EXPECT_NE(missing->CreateInstance(true), nullptr);
  EXPECT_FALSE(Logged(QStringLiteral("Unable to create default sound")));

  // Damaged: the same.
  Write("data/sound/damaged.wav", ToneWav(1, 0.2).left(30));
  EXPECT_FALSE(GetSound(QStringLiteral("data\\sound\\damaged.wav"), false)->IsValid());

  // Without the default either: nothing to play.
  QFile::remove(app.programFolder + "data/default/default.wav");
  Sound* silent = GetSound(QStringLiteral("data\\sound\\other.wav"), false);
  EXPECT_FALSE(silent->IsValid());
  EXPECT_FALSE(silent->HasData());
  EXPECT_EQ(silent->CreateInstance(false), nullptr);
  EXPECT_TRUE(Logged(
      QStringLiteral("Unable to create default sound (most likely speakers were unplugged)")));
}

TEST_F(SoundTest, UnloadedSoundsStayRegisteredAndLoadAgain) {
  OPEN_OR_SKIP();
  Sound* sound = GetSound(QStringLiteral("data\\sound\\mono.wav"), true);
  ASSERT_TRUE(sound->HasData());
  EXPECT_FALSE(sound->Unload());
  EXPECT_FALSE(sound->IsLoaded());
  EXPECT_FALSE(sound->HasData());
  EXPECT_NE(sound->CreateInstance(true), nullptr);
  EXPECT_TRUE(sound->IsLoaded());
  EXPECT_TRUE(sound->IsValid());
}

TEST_F(SoundTest, ShutdownLetsGoOfLiveCopiesAndANewDeviceLoadsAgain) {
  OPEN_OR_SKIP();
  Sound* sound = GetSound(QStringLiteral("data\\sound\\mono.wav"), true);
  std::unique_ptr<SoundBuffer> copy = sound->CreateInstance(true);
  ASSERT_NE(copy, nullptr);
  copy->Play(true);
  system.Shutdown();
  EXPECT_FALSE(SoundSystem::HasDevice());
  EXPECT_FALSE(copy->IsPlaying());
  copy->SetAttenuation(-100);  // does nothing, and does not fail
  copy->Play(false);
  EXPECT_FALSE(sound->HasData());
  EXPECT_EQ(sound->CreateInstance(true), nullptr);

  ASSERT_TRUE(system.Init());
  std::unique_ptr<SoundBuffer> again = sound->CreateInstance(true);
  ASSERT_NE(again, nullptr);
  again->Play(true);
  EXPECT_TRUE(again->IsPlaying());
  copy.reset();
  EXPECT_TRUE(again->IsPlaying());
}

TEST_F(SoundTest, EffectsMuteAndUnmuteAsAGroup) {
  FakeEffects effects;
  system.SetEffectGroup(&effects);
  // Unmuting what was not muted does nothing.
  system.UnmuteEffects();
  EXPECT_EQ(effects.unmutes, 0);
  // Muted twice, restored by one unmute.
  system.MuteEffects();
  system.MuteEffects();
  EXPECT_TRUE(system.AreEffectsMuted());
  EXPECT_EQ(effects.mutes, 1);
  system.UnmuteEffects();
  EXPECT_FALSE(system.AreEffectsMuted());
  EXPECT_EQ(effects.unmutes, 1);
  // Without a scene nothing changes.
  effects.scene = false;
  system.MuteEffects();
  EXPECT_FALSE(system.AreEffectsMuted());
  EXPECT_EQ(effects.mutes, 1);
  // Shutdown gives the effects back.
  effects.scene = true;
  system.MuteEffects();
  system.Shutdown();
  EXPECT_FALSE(system.AreEffectsMuted());
  EXPECT_EQ(effects.unmutes, 2);
  system.SetEffectGroup(nullptr);
}

TEST(AmbientSound, BareNamesLieInTheAmbientFolder) {
  EXPECT_EQ(AmbientSoundPath(QStringLiteral("frogs.wav")),
            QStringLiteral("data\\sound\\ambient\\frogs.wav"));
  EXPECT_EQ(AmbientSoundPath(QStringLiteral("data\\sound\\ambient\\country.wav")),
            QStringLiteral("data\\sound\\ambient\\country.wav"));
  EXPECT_EQ(AmbientSoundPath(QString()), QString());
}

}  // namespace
