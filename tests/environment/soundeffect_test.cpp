// Sound effects: what they read of their definition, how long they last,
// and their volume through muting. Without a sound device the effect keeps
// only its state; with one, its playing copy follows it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "core/filemgr.h"
#include "effectfixture.h"
#include "render/environment/sound.h"
#include "render/environment/soundsystem.h"

namespace {

using namespace effecttest;

// A mono 16-bit PCM WAV of the seconds at 8000 samples a second.
QByteArray MonoWave(float seconds) {
  const uint32_t rate = 8000;
  // The sample count is cut to a whole number before it is doubled, so the data never ends in half
  // a sample. Three seconds give 24000 samples and 48000 bytes.
  const uint32_t dataSize = static_cast<uint32_t>(seconds * rate) * 2;
  QByteArray bytes;
  // WAV numbers are little-endian; shifting the bytes out lowest first gives that order on any
  // host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    bytes.append(static_cast<char>(v & 0xFF));
    bytes.append(static_cast<char>(v >> 8));
  };
  bytes.append("RIFF");
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus the samples.
  u32(36 + dataSize);
  bytes.append("WAVEfmt ");
  u32(16);
  // Format 1 is plain PCM, and the 1 after it is the channel count.
  u16(1);
  u16(1);
  u32(rate);
  // Bytes a second, 16000 here: the rate times the 2 bytes of a mono 16-bit frame, which is also
  // the block size that follows.
  u32(rate * 2);
  u16(2);
  u16(16);
  bytes.append("data");
  u32(dataSize);
  bytes.append(QByteArray(static_cast<int>(dataSize), '\0'));
  return bytes;
}

class SoundEffectTest : public EffectFixture {
 protected:
  void SetUp() override {
    // The base comes first, because the program folder that the wave is written under belongs to
    // its app.
    EffectFixture::SetUp();
    previousFiles_ = SetSuperFileMgr(&files_);
    const QString folder = app_.programFolder + QStringLiteral("data/sound/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("chirp.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MonoWave(3.0f));
  }
  void TearDown() override {
    // Muting and the scene hook live outside the fixture and would reach the next test. Undoing
    // them here also covers a test that a failed assertion ended early.
    GetSoundSystem().UnmuteEffects();
    UnregisterSceneSoundEffects();
    EffectFixture::TearDown();
    SetSuperFileMgr(previousFiles_);
  }

  SoundEffect* NewSound(const QByteArray& text, const Point3& at = Point3()) {
    auto* sound = New<SoundEffect>();
    sound->Setup(Definition(QStringLiteral("chirp"), text), at, Point3(0, 1, 0));
    GetSceneEffectList().Add(sound);
    return sound;
  }

  SuperFileMgr files_;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(SoundEffectTest, SetupReadsTheDefinitionWithItsDefaults) {
  SoundEffect* plain = NewSound("Type=Sound\r\n", Point3(5, 6, 7));
  EXPECT_EQ(plain->GetPosition(), Point3(5, 6, 7));
  EXPECT_EQ(plain->GetMinDistance(), 48.0f);
  EXPECT_EQ(plain->GetMaxDistance(), 6000.0f);
  EXPECT_EQ(plain->GetVolume(), 100);
  EXPECT_FALSE(plain->IsLooping());
  EXPECT_FALSE(plain->IsMuted());

  SoundEffect* set = NewSound("Type=Sound\r\nPos=1,1,1\r\nMinDist=10\r\nMaxDist=200\r\n"
                              "Volume=40\r\nLoop=1\r\nDuration=2.5\r\n"
                              "Path=data\\sound\\chirp.wav\r\n",
                              Point3(5, 6, 7));
  // Sounds take no offset.
  EXPECT_EQ(set->GetPosition(), Point3(5, 6, 7));
  // Every value differs from its default in the plain sound, so a key that was not read would
  // show.
  EXPECT_EQ(set->GetMinDistance(), 10.0f);
  EXPECT_EQ(set->GetMaxDistance(), 200.0f);
  EXPECT_EQ(set->GetVolume(), 40);
  EXPECT_TRUE(set->IsLooping());
  EXPECT_EQ(set->GetDuration(), 2.5f);
}

TEST_F(SoundEffectTest, ASoundLastsItsDurationAndALoopForEver) {
  // The file lasts three seconds, but a duration in the definition takes precedence: the sound
  // still runs at 9.9 seconds and has ended at 10.1.
  SoundEffect* timed = NewSound("Duration=10\r\nPath=data\\sound\\chirp.wav\r\n");
  SoundEffect* looping = NewSound("Loop=1\r\nPath=data\\sound\\chirp.wav\r\n");
  Advance(9.9f);
  EXPECT_TRUE(timed->Step());
  Advance(0.2f);
  EXPECT_FALSE(timed->Step());
  Advance(1000.0f, 10.0f);
  EXPECT_TRUE(looping->Step());
}

TEST_F(SoundEffectTest, MutingKeepsTheVolumeForLater) {
  SoundEffect* sound = NewSound("Volume=80\r\nLoop=1\r\nPath=data\\sound\\chirp.wav\r\n");
  sound->Mute();
  EXPECT_TRUE(sound->IsMuted());
  // A volume set while muted is stored without being heard, so unmuting gives 50 and not the 80
  // from the definition.
  sound->SetVolume(50);
  EXPECT_EQ(sound->GetVolume(), 50);
  EXPECT_TRUE(sound->IsMuted());
  // Without a sound device there is no buffer, and the test then checks the effect's state alone.
  if (SoundBuffer* buffer = sound->GetBuffer())
    EXPECT_EQ(buffer->GetAttenuation(), kSilentAttenuation);
  sound->Unmute();
  EXPECT_FALSE(sound->IsMuted());
  EXPECT_EQ(sound->GetVolume(), 50);
  if (SoundBuffer* buffer = sound->GetBuffer())
    EXPECT_EQ(buffer->GetAttenuation(), EffectVolumeToAttenuation(50));
}

TEST_F(SoundEffectTest, TheSoundSystemMutesTheScenesSoundsAsAGroup) {
  RegisterSceneSoundEffects();
  SoundEffect* before = NewSound("Loop=1\r\nPath=data\\sound\\chirp.wav\r\n");
  // The emitter shares the scene's list with the sounds, so muting the group has to pass over
  // effects that are no sounds.
  ParticleEmitter* spray = New<ParticleEmitter>();
  GetSceneEffectList().Add(spray);
  GetSoundSystem().MuteEffects();
  EXPECT_TRUE(before->IsMuted());
  // One that starts while the group is muted starts silent.
  SoundEffect* during = NewSound("Loop=1\r\nPath=data\\sound\\chirp.wav\r\n");
  EXPECT_TRUE(during->IsMuted());
  GetSoundSystem().UnmuteEffects();
  EXPECT_FALSE(before->IsMuted());
  EXPECT_FALSE(during->IsMuted());
}

TEST_F(SoundEffectTest, WithADeviceTheCopyPlaysAtTheVolumeAndForTheSoundsLength) {
  // The null output plays nothing but keeps every setting.
  setenv("ALSOFT_DRIVERS", "null", 1);
  // The driver is chosen before Init, as OpenAL Soft reads the variable when it starts up.
  if (!GetSoundSystem().Init()) GTEST_SKIP() << "no sound device";
  SoundEffect* sound = NewSound("Volume=50\r\nPath=data\\sound\\chirp.wav\r\n", Point3(1, 2, 3));
  ASSERT_NE(sound->GetBuffer(), nullptr);
  EXPECT_TRUE(sound->GetBuffer()->Is3D());
  EXPECT_EQ(sound->GetBuffer()->GetAttenuation(), EffectVolumeToAttenuation(50));
  EXPECT_EQ(sound->GetBuffer()->GetPosition(), Point3(1, 2, 3));
  EXPECT_EQ(sound->GetBuffer()->GetMaxDistance(), 6000.0f);
  // "Duration" 0: the sound's own three seconds.
  EXPECT_NEAR(sound->GetDuration(), 3.0f, 1e-4f);
  // A missing file plays nothing but still ends.
  SoundEffect* missing = NewSound("Duration=1\r\nPath=data\\sound\\nothing.wav\r\n");
  // Without a buffer there is no length to fall back on, so the definition's one second decides
  // the end.
  EXPECT_EQ(missing->GetBuffer(), nullptr);
  Advance(1.1f);
  EXPECT_FALSE(missing->Step());
  // The sound system outlives the test; shutting it down returns later tests to running without a
  // device.
  GetSoundSystem().Shutdown();
}

}  // namespace
