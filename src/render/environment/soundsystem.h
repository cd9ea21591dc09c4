#pragma once
// The program's sound output on OpenAL Soft: one device for the whole
// process with its listener, which follows the camera, and the silencing of
// the scene's sound effects as a group.
//
// All sound is optional. When no device can be opened the program runs
// silently (the failure is logged once): sounds stay empty and every player
// that asks for a playing copy is told there is none.
//
// Volumes are attenuations in hundredths of a decibel, 0 for full volume
// down to -10000 for silence. Scene units are inches: positions and
// distances reach the device in metres (distance factor 0.0254), so that
// roll-off and Doppler work in metres; the scene's left-handed coordinates
// are turned into the device's right-handed ones at the device boundary.
// Sounds follow the inverse-distance law with roll-off factor 4, clamped
// between a sound's minimum and maximum distance, and fall silent beyond
// the maximum.
//
// Only the user-interface thread uses the sound system.

#include <cstdint>
#include <functional>

struct Point3;
class SoundBuffer;

// The attenuation of silence.
inline constexpr int kSilentAttenuation = -10000;
// "SoundVolume" where no application says otherwise.
inline constexpr int kDefaultSoundVolume = 10;

// An effect's volume percentage (0..100) under the program's sound volume
// percentage ("SoundVolume") as an attenuation: (volume x soundVolume) /
// 100 in integers, then / 100 as a fraction, kept within [0.000001, 1],
// 2000 x log10 of it truncated towards zero, within [-10000, 0].
int EffectVolumeToAttenuation(int volume, int soundVolume);
// The same under the current "SoundVolume" (CurrentSoundVolume).
int EffectVolumeToAttenuation(int volume);

// Where "SoundVolume" is read from: the application registers a function
// that reads its settings each time (the value changes while the
// environment settings are open). Returns the previous source.
using SoundVolumeSource = std::function<int()>;
SoundVolumeSource SetSoundVolumeSource(SoundVolumeSource source);
// The registered source's answer, else kDefaultSoundVolume.
int CurrentSoundVolume();

// The gain (0..1) the device plays an attenuation at; 0 at -10000 and
// below.
float AttenuationToGain(int attenuation);

// The scene's running sound effects, as the sound system silences and
// restores them together.
class SoundEffectGroup {
 public:
  virtual ~SoundEffectGroup();
  // False while there is no scene (nothing to mute then).
  virtual bool HasScene() const = 0;
  // Mute / Unmute of every sound effect of the scene's effect list.
  virtual void MuteAll() = 0;
  virtual void UnmuteAll() = 0;
};

class SoundSystem {
 public:
  // No device, not muted.
  SoundSystem();
  // Does not close the device: Shutdown does.
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Opens the default output device, its context and the listener (roll-off
  // 4, Doppler 1, at the origin). True when a device is open afterwards.
  // Safe to call again after a failure, and does nothing while a device is
  // open. The first failure of the process is logged; later ones are not.
  bool Init();
  // UnmuteEffects, then every playing copy is stopped and let go, and the
  // context and the device are closed. Sounds loaded before keep nothing
  // of the closed device and load again on their next use after a new
  // Init.
  void Shutdown();
  static bool HasDevice();

  // Nothing without a device; else the listener stands at the position,
  // facing `front` with `top` up, and the new settings are committed.
  // The view calls it whenever it rebuilds its camera.
  void SetListener(const Point3& position, const Point3& front, const Point3& top);
  // Applies what players have changed of their 3-D settings: a 3-D copy
  // beyond its maximum distance from the listener falls silent, and comes
  // back within it. Nothing without a device.
  void CommitDeferred();
  // The listener as the device holds it, in scene space. False without a
  // device.
  bool GetListener(Point3& position, Point3& front, Point3& top) const;

  // Silences the scene's sound effects as a group: nothing without a scene
  // or when already muted; else each is muted and the flag set. Unmute:
  // nothing without a scene or when not muted; else each is unmuted and
  // the flag cleared.
  void MuteEffects();
  void UnmuteEffects();
  // A sound effect that starts while this is set starts silenced.
  bool AreEffectsMuted() const { return muted_; }

  // The scene's sound effects (not owned; null: none).
  void SetEffectGroup(SoundEffectGroup* group) { group_ = group; }

 private:
  SoundEffectGroup* group_ = nullptr;
  bool muted_ = false;
};

// The application's sound system (registered), else one of the process's
// own without a device until someone calls its Init.
SoundSystem& GetSoundSystem();
// Registers the application's (null returns to the process's own); returns
// the previous registration.
SoundSystem* SetSoundSystem(SoundSystem* system);

// The process-wide device as sounds and their playing copies reach it.
namespace sounddevice {
// A device is open.
bool IsOpen();
// A number that changes with every device opened: what was made for an
// older one is gone.
uint32_t Generation();
// The listener's position in scene space (the origin without a device).
Point3 ListenerPosition();
// Playing copies register while they hold a device source, so that a
// shutdown can let go of their sources first.
void AddBuffer(SoundBuffer* buffer);
void RemoveBuffer(SoundBuffer* buffer);
}  // namespace sounddevice
