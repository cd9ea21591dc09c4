/*
 * Plays one sound as a timed effect, either placed in the scene or plain. Setup reads a definition
 * and passes it to Play3D; Play3D and Play store their settings and hand over to Start, which
 * reads them, makes the playing copy and starts it. Step then tells from the clock whether the
 * effect goes on. Muting changes only the gain, so a muted sound keeps running.
 */
#include "render/environment/soundeffect.h"

#include "core/creator.h"
#include "core/textkv.h"
#include "render/environment/sound.h"
#include "render/environment/soundsystem.h"
#include "util/framevalues.h"

namespace {

// The definition keys' defaults.
constexpr float kDefaultMinDistance = 48.0f;
constexpr float kDefaultMaxDistance = 6000.0f;
constexpr int kDefaultVolume = 100;
// A duration below this takes the sound's own length.
constexpr float kNoDuration = 0.00001f;

// Holds no list of its own but walks the scene's effects at each call. The kind is checked before
// each cast, as the list may hold other effects.
class SceneSoundEffects final : public SoundEffectGroup {
 public:
  bool HasScene() const override { return true; }
  void MuteAll() override {
    EffectList& list = GetSceneEffectList();
    for (int i = 0; i < list.Count(); ++i)
      if (list.At(i)->IsKindOf(kClassSoundEffect)) static_cast<SoundEffect*>(list.At(i))->Mute();
  }
  void UnmuteAll() override {
    EffectList& list = GetSceneEffectList();
    for (int i = 0; i < list.Count(); ++i)
      if (list.At(i)->IsKindOf(kClassSoundEffect))
        static_cast<SoundEffect*>(list.At(i))->Unmute();
  }
};

}  // namespace

SoundEffect::SoundEffect(int id, uint32_t serial) : Effect(id, serial) {}

SoundEffect::~SoundEffect() {
  // The copy stops as it goes, before the sound it holds is let go.
  buffer_.reset();
  sound_.Release();
}

void SoundEffect::Setup(const EffectDefinition& definition, const Point3& position,
                        const Point3&) {
  float minDistance = 0.0f, maxDistance = 0.0f, duration = 0.0f;
  int volume = 0;
  bool loop = false;
  QString path;
  definition.GetFloat("MinDist", minDistance, kDefaultMinDistance);
  definition.GetFloat("MaxDist", maxDistance, kDefaultMaxDistance);
  definition.GetInt("Volume", volume, kDefaultVolume);
  definition.GetFloat("Duration", duration, 0.0f);
  definition.GetBool("Loop", loop, false);
  // A definition without a path asks for the default sound itself, which counts as valid if it can
  // be read and is then played, unlike the default read in place of a missing file.
  definition.Lookup("Path", path, QString::fromUtf16(kDefaultSoundPath));
  Play3D(path, position, minDistance, maxDistance, volume, duration, loop);
}

void SoundEffect::Play3D(const QString& path, const Point3& position, float minDistance,
                         float maxDistance, int volume, float duration, bool loop) {
  position_ = position;
  minDistance_ = minDistance;
  maxDistance_ = maxDistance;
  volume_ = volume;
  duration_ = duration;
  loop_ = loop;
  Start(path, true);
}

void SoundEffect::Play(const QString& path, int volume, float duration, bool loop) {
  volume_ = volume;
  duration_ = duration;
  loop_ = loop;
  Start(path, false);
}

void SoundEffect::Start(const QString& path, bool placed) {
  startTime_ = GetElapsedTime();
  buffer_.reset();
  Sound* sound = GetSound(path, placed);
  sound_ = sound;
  if (sound) {
    // Not loaded, or loaded for a device that has gone since: load now. A
    // load without a device leaves it unused, so that it is tried again.
    if (!sound->IsLoaded() || (sounddevice::IsOpen() && !sound->HasData())) sound->Load();
    if (sound->IsLoaded()) sound->MarkUsed(true);
    // A sound read in place of a missing file is not played.
    if (sound->HasData() && sound->IsValid()) buffer_ = sound->CreateInstance(placed);
    if (!buffer_) {
      sound_.Release();
    } else if (duration_ < kNoDuration) {
      duration_ = sound->GetDuration();
    }
  }
  // Covers an effect started after MuteAll ran; it comes before Play so that nothing is heard.
  if (GetSoundSystem().AreEffectsMuted()) Mute();
  if (buffer_) {
    ApplyVolume();
    if (buffer_->Is3D()) {
      buffer_->SetDistances(minDistance_, maxDistance_);
      buffer_->SetPosition(position_);
      GetSoundSystem().CommitDeferred();
    }
    buffer_->Play(loop_);
  }
  // Taken again so that time spent loading does not count against the duration.
  startTime_ = GetElapsedTime();
}

void SoundEffect::ApplyVolume() {
  // volume_ is kept while muted, so a volume set in the meantime is heard after Unmute.
  if (buffer_) buffer_->SetAttenuation(EffectVolumeToAttenuation(muted_ ? 0 : volume_));
}

void SoundEffect::SetVolume(int volume) {
  volume_ = volume;
  ApplyVolume();
}

void SoundEffect::Mute() {
  muted_ = true;
  ApplyVolume();
}

void SoundEffect::Unmute() {
  if (!muted_) return;
  muted_ = false;
  ApplyVolume();
}

// With a start at 10 and a duration of 2.5 this is true up to 12.5 and false from there on.
// Without a copy and a given duration, the duration stays 0 and the effect ends at once unless it
// loops.
bool SoundEffect::Step() {
  if (loop_) return true;
  return startTime_ + duration_ > GetElapsedTime();
}

ControlCreator* GetCreatorSoundEffect() {
  static ClassCreator<SoundEffect> creator;
  return &creator;
}

SoundEffectGroup& GetSceneSoundEffects() {
  static SceneSoundEffects group;
  return group;
}

// The sound system is handed a pointer to the group, which as a function static lives until the
// program exits.
void RegisterSceneSoundEffects() { GetSoundSystem().SetEffectGroup(&GetSceneSoundEffects()); }

void UnregisterSceneSoundEffects() { GetSoundSystem().SetEffectGroup(nullptr); }
