#pragma once
// A WAV sound as a shared resource, and its playing copies.
//
// A Sound is one WAV file (PCM) decoded once into a device buffer, shared
// through the sound registry (GetSound) and played through copies: each
// player (a walkthrough sound effect, the environment settings' preview)
// makes its own SoundBuffer with its own volume, position and looping.
//
// A missing or unreadable file loads "data\default\default.wav" instead
// but leaves the sound invalid, so players that check it stay silent.
// Without a sound device nothing is loaded and no copy can be made.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/resource.h"
#include "geometry/point.h"

class Sound;

// The sound loaded in place of one that cannot be read.
extern const char16_t kDefaultSoundPath[];  // data\default\default.wav
// Where the ambient sounds of the walkthrough lie.
extern const char16_t kAmbientSoundFolder[];  // data\sound\ambient\ (stored form)

// The stored path of an ambient sound as the settings list it: a bare file
// name ("frogs.wav") lies in the ambient folder; a path with a folder is
// kept.
QString AmbientSoundPath(const QString& entry);

// A playing copy of a sound: the sound's data with a device source of its
// own. It holds the sound, so the data stays loaded while the copy lives;
// destroying the copy stops it. After the device has closed, every
// operation does nothing.
class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  Sound* GetSound() const { return sound_.Get(); }
  // Made with its 3-D part (mono sounds placed in the scene).
  bool Is3D() const { return is3D_; }

  // Plays from the start, looping when asked.
  void Play(bool loop);
  void Stop();
  // Still playing on the device.
  bool IsPlaying() const;

  // Hundredths of a decibel, kept within [-10000, 0].
  void SetAttenuation(int attenuation);
  int GetAttenuation() const { return attenuation_; }

  // The 3-D settings (nothing for a copy without its 3-D part): where it
  // sounds from (scene space) and the distances within which it is at full
  // volume and beyond which it is silent. Commit them with
  // SoundSystem::CommitDeferred.
  void SetPosition(const Point3& position);
  void SetDistances(float minDistance, float maxDistance);
  const Point3& GetPosition() const { return position_; }
  float GetMinDistance() const { return minDistance_; }
  float GetMaxDistance() const { return maxDistance_; }

  // The gain the device source plays at (0..1, before distance roll-off),
  // read back from the device; 0 without a source.
  float GetDeviceGain() const;
  // The source's position as the device holds it, in scene space.
  Point3 GetDevicePosition() const;

 private:
  friend class Sound;
  friend class SoundSystem;

  SoundBuffer(Sound* sound, uint32_t source, bool is3D);
  // The attenuation, or silence beyond the maximum distance, to the source.
  void ApplyGain();
  // The device is closing: the source is let go.
  void Detach();

  ResRef<Sound> sound_;
  uint32_t source_ = 0;
  bool is3D_ = false;
  int attenuation_ = 0;
  Point3 position_;
  float minDistance_ = 1.0f;
  float maxDistance_ = 1.0e9f;
};

class Sound : public Resource {
 public:
  // Empty, invalid, duration 0; the name is the stored path. Made by the
  // sound registry (GetSound), which loads it.
  Sound(const QString& path, bool is3D);
  ~Sound() override;

  // Without a device: logged and left invalid and unstamped. Else the file
  // is read (the default sound in its place when it cannot be), and the
  // use stamped either way.
  void Load() override;
  // Lets go of the data (unless the program is shutting down) and clears
  // the use stamp. Always false: the registry keeps the sound, which loads
  // again at its next use.
  bool Unload() override;

  // A new playing copy (loading the sound first when it is not loaded or
  // holds nothing for the open device, as after a new Init, and marking it
  // used), with its 3-D part when asked; null without a device or data, or
  // when a 3-D copy is asked of a plain sound.
  std::unique_ptr<SoundBuffer> CreateInstance(bool with3D);

  // The requested file itself was read (not the default sound).
  bool IsValid() const { return valid_; }
  // Fixed at construction: placed in 3-D, so the file must be mono.
  bool Is3D() const { return is3D_; }
  // Data size over the file's average bytes per second.
  float GetDuration() const { return duration_; }
  // Holds data on the current device.
  bool HasData() const;

 private:
  bool ReadWave(const QString& path);
  void ReleaseData();

  uint32_t buffer_ = 0;
  uint32_t generation_ = 0;  // of the device the buffer was made on
  bool valid_ = false;
  bool is3D_ = false;
  float duration_ = 0.0f;
};

// The registry of sounds: one per stored path (compared as resources are),
// whatever 3-D flag later requests give.
class SoundMgr : public ResMgr {
 public:
  // The sound of the path, found or made, loaded and registered. Never
  // null.
  Sound* GetSound(const QString& path, bool is3D);
};

// The application's registry (registered), else one of the process's own.
SoundMgr& GetSoundMgr();
// Registers the application's (null returns to the process's own); returns
// the previous registration.
SoundMgr* SetSoundMgr(SoundMgr* manager);

// GetSoundMgr().GetSound: the first request's 3-D flag wins.
Sound* GetSound(const QString& path, bool is3D);
