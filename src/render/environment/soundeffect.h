#pragma once
// An effect that plays a WAV sound: placed in the scene (3-D, from the
// "fx_" parts of models whose definition has "Type" "Sound") or plain (the
// walkthrough's ambient sound and the environment settings' preview).
// Water features set their sounds' volume to their flow; the sound system
// silences and restores the scene's sound effects as a group.
//
// A sound that cannot be played (no device, an unreadable file) leaves the
// effect silent; it still ends after its duration.

#include <QString>
#include <memory>

#include "render/environment/effect.h"

class ControlCreator;
class Sound;
class SoundBuffer;
class SoundEffectGroup;

class SoundEffect : public Effect {
 public:
  static constexpr int kClassId = kClassSoundEffect;

  SoundEffect(int id, uint32_t serial);
  // Stops the playing copy and lets go of the sound.
  ~SoundEffect() override;

  int GetClassId() const override { return kClassId; }

  // "MinDist" (48), "MaxDist" (6000), "Volume" (100), "Duration" (0: the
  // sound's own length), "Loop" (0) and "Path" ("data\default\default.wav"),
  // then Play3D at the placement position (sounds take no "Pos" offset).
  void Setup(const EffectDefinition& definition, const Point3& position,
             const Point3& direction) override;

  // Starts the sound placed at the position, audible between the
  // distances, at the volume percentage, for the duration (below 0.00001:
  // the sound's own length), looping when asked. Starts silent while the
  // sound system's effects are muted.
  void Play3D(const QString& path, const Point3& position, float minDistance, float maxDistance,
              int volume, float duration, bool loop);
  // The same without a place: a plain sound.
  void Play(const QString& path, int volume, float duration, bool loop);

  // Stores the volume percentage and applies it (silence while muted).
  void SetVolume(int volume);
  int GetVolume() const { return volume_; }
  // Silences the sound, keeping the stored volume; Unmute applies it again.
  void Mute();
  void Unmute();
  bool IsMuted() const { return muted_; }

  // A looping sound goes on for ever; any other until its duration is over.
  bool Step() override;
  void Draw(RenderContext* context) override {}

  const Point3& GetPosition() const { return position_; }
  float GetMinDistance() const { return minDistance_; }
  float GetMaxDistance() const { return maxDistance_; }
  float GetDuration() const { return duration_; }
  bool IsLooping() const { return loop_; }
  // The playing copy; null while silent for want of one.
  SoundBuffer* GetBuffer() const { return buffer_.get(); }

 private:
  void Start(const QString& path, bool placed);
  void ApplyVolume();

  Point3 position_;
  float minDistance_ = 0.0f;
  float maxDistance_ = 0.0f;
  int volume_ = 0;
  float startTime_ = 0.0f;
  float duration_ = 0.0f;
  bool loop_ = false;
  bool muted_ = false;
  ResRef<Sound> sound_;
  std::unique_ptr<SoundBuffer> buffer_;
};

ControlCreator* GetCreatorSoundEffect();

// The scene's sound effects (those of the scene's effect list) as the sound
// system mutes and restores them together. Register hands it to the sound
// system; Unregister takes it back while it is still the one there.
SoundEffectGroup& GetSceneSoundEffects();
void RegisterSceneSoundEffects();
void UnregisterSceneSoundEffects();
