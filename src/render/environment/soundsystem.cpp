/*
 * Opens the OpenAL device and turns scene positions and volumes into source settings. Init fills
 * one process-wide state that the SoundSystem objects share and that playing copies reach through
 * the sounddevice functions. A SoundBuffer takes over a source, registers itself there and keeps
 * its own attenuation, position and distances, from which ApplyGain works out the gain. Moving the
 * listener runs ApplyGain again on the placed copies. Shutdown has to detach the registered copies
 * while the context is still open, and closes the device after that.
 */
#include "render/environment/soundsystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/point.h"
#include "render/environment/sound.h"
#include "util/appservices.h"

namespace {

// Metres per scene unit (the inch).
constexpr float kDistanceFactor = 0.0254f;

// The process-wide device.
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Stays 0 until a first device opens; Init skips 0 when the count wraps, so no opened device has
  // the number 0.
  uint32_t generation = 0;
  bool failureLogged = false;
  // In scene units, beside the metric copy the device holds, because ApplyGain measures its
  // cut-off in scene units.
  Point3 listener;
  // Not owned. A copy's destructor takes it out, unless Shutdown has already emptied the list.
  std::vector<SoundBuffer*> buffers;
};

DeviceState& Device() {
  static DeviceState state;
  return state;
}

SoundVolumeSource& VolumeSource() {
  static SoundVolumeSource source;
  return source;
}

SoundSystem* g_registered = nullptr;

// Scene space (left-handed, inches) to the device's (right-handed, metres)
// and back.
void ToDevice(const Point3& p, float scale, ALfloat out[3]) {
  out[0] = p.x * scale;
  out[1] = p.y * scale;
  // Flipping z changes the handedness: z = 100 inches at scale 0.0254 becomes -2.54 metres.
  // FromDevice flips it back.
  out[2] = -p.z * scale;
}

Point3 FromDevice(const ALfloat in[3], float scale) {
  return Point3(in[0] / scale, in[1] / scale, -in[2] / scale);
}

void LogInitFailure(const char* text) {
  DeviceState& state = Device();
  if (state.failureLogged) return;
  state.failureLogged = true;
  AppLog("%s", text);
}

void CloseDevice() {
  DeviceState& state = Device();
  // The context must be released and destroyed before its device can close. Each part is tested by
  // itself because Init also comes here with a device but no context.
  if (state.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(state.context);
    state.context = nullptr;
  }
  if (state.device) {
    alcCloseDevice(state.device);
    state.device = nullptr;
  }
}

}  // namespace

// ---- Volumes

int EffectVolumeToAttenuation(int volume, int soundVolume) {
  // 64 bits keep the product from overflowing. Volume 50 under sound volume 10 gives 5 percent,
  // fraction 0.05 and attenuation -2602.
  const int percent = static_cast<int>((static_cast<int64_t>(volume) * soundVolume) / 100);
  // The lower bound keeps log10 away from zero: 0 percent becomes 0.000001, about -12000, which
  // the last clamp raises to -10000, silence.
  const float fraction = std::clamp(static_cast<float>(percent / 100.0), 0.000001f, 1.0f);
  const int attenuation = static_cast<int>(2000.0f * std::log10(fraction));
  return std::clamp(attenuation, kSilentAttenuation, 0);
}

int EffectVolumeToAttenuation(int volume) {
  return EffectVolumeToAttenuation(volume, CurrentSoundVolume());
}

SoundVolumeSource SetSoundVolumeSource(SoundVolumeSource source) {
  return std::exchange(VolumeSource(), std::move(source));
}

int CurrentSoundVolume() {
  const SoundVolumeSource& source = VolumeSource();
  return source ? source() : kDefaultSoundVolume;
}

float AttenuationToGain(int attenuation) {
  // The formula alone would leave a gain of 0.00001 at -10000, so silence is cut to an exact zero
  // here.
  if (attenuation <= kSilentAttenuation) return 0.0f;
  // The inverse of the 2000 x log10 law: -2000 gives 0.1. A positive attenuation counts as 0, so
  // the gain stays at or below 1.
  return static_cast<float>(std::pow(10.0, std::min(attenuation, 0) / 2000.0));
}

SoundEffectGroup::~SoundEffectGroup() = default;

// ---- The device

namespace sounddevice {

bool IsOpen() { return Device().context != nullptr; }

uint32_t Generation() { return Device().generation; }

Point3 ListenerPosition() { return IsOpen() ? Device().listener : Point3(); }

void AddBuffer(SoundBuffer* buffer) { Device().buffers.push_back(buffer); }

void RemoveBuffer(SoundBuffer* buffer) {
  std::vector<SoundBuffer*>& buffers = Device().buffers;
  buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}

}  // namespace sounddevice

// ---- SoundSystem

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem() {
  if (g_registered == this) g_registered = nullptr;
}

bool SoundSystem::Init() {
  DeviceState& state = Device();
  if (state.context) return true;

  state.device = alcOpenDevice(nullptr);
  if (!state.device) {
    LogInitFailure("Failed to create sound device");
    return false;
  }
  state.context = alcCreateContext(state.device, nullptr);
  if (!state.context || alcMakeContextCurrent(state.context) != ALC_TRUE) {
    LogInitFailure("Failed to create primary sound buffer");
    CloseDevice();
    return false;
  }

  // The listener: inverse distance clamped to each sound's distances,
  // Doppler 1, at the origin and at rest. Roll-off is set per source.
  alGetError();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, 1.0f);
  // OpenAL keeps the first error until it is read, so this one check covers the settings made
  // since the flag was cleared above.
  if (alGetError() != AL_NO_ERROR) {
    LogInitFailure("Failed to obtain primary sound buffer.");
    CloseDevice();
    return false;
  }
  state.listener = Point3();
  // Counted after everything has succeeded, so a failed attempt leaves the number alone.
  ++state.generation;
  if (state.generation == 0) state.generation = 1;
  return true;
}

void SoundSystem::Shutdown() {
  // Comes first, while the copies still have sources to take their volume back.
  UnmuteEffects();
  DeviceState& state = Device();
  // Copies that outlive the device let go of their sources now; what the
  // sounds hold goes with the device.
  const std::vector<SoundBuffer*> buffers = std::move(state.buffers);
  // A moved-from vector has no promised contents, so it is emptied explicitly. Detach does not
  // touch the list, and the zero source it leaves makes the copy's destructor skip RemoveBuffer.
  state.buffers.clear();
  for (SoundBuffer* buffer : buffers) buffer->Detach();
  CloseDevice();
  state.listener = Point3();
}

bool SoundSystem::HasDevice() { return sounddevice::IsOpen(); }

void SoundSystem::SetListener(const Point3& position, const Point3& front, const Point3& top) {
  DeviceState& state = Device();
  if (!state.context) return;
  // Must be stored before CommitDeferred below, which measures each copy's distance from it.
  state.listener = position;
  ALfloat at[3];
  ToDevice(position, kDistanceFactor, at);
  alListenerfv(AL_POSITION, at);
  ALfloat orientation[6];
  // Directions only change handedness; scale 1 leaves their length alone.
  ToDevice(front, 1.0f, orientation);
  ToDevice(top, 1.0f, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  CommitDeferred();
}

void SoundSystem::CommitDeferred() {
  DeviceState& state = Device();
  if (!state.context) return;
  for (SoundBuffer* buffer : state.buffers) {
    // The gain of a plain copy does not depend on the listener, so it needs no update.
    if (buffer->Is3D()) buffer->ApplyGain();
  }
}

bool SoundSystem::GetListener(Point3& position, Point3& front, Point3& top) const {
  if (!Device().context) return false;
  ALfloat at[3] = {0.0f, 0.0f, 0.0f};
  alGetListenerfv(AL_POSITION, at);
  ALfloat orientation[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  alGetListenerfv(AL_ORIENTATION, orientation);
  position = FromDevice(at, kDistanceFactor);
  front = FromDevice(orientation, 1.0f);
  top = FromDevice(orientation + 3, 1.0f);
  return true;
}

void SoundSystem::MuteEffects() {
  if (!group_ || !group_->HasScene() || muted_) return;
  group_->MuteAll();
  muted_ = true;
}

void SoundSystem::UnmuteEffects() {
  if (!group_ || !group_->HasScene() || !muted_) return;
  group_->UnmuteAll();
  muted_ = false;
}

SoundSystem& GetSoundSystem() {
  if (g_registered) return *g_registered;
  static SoundSystem own;
  return own;
}

SoundSystem* SetSoundSystem(SoundSystem* system) { return std::exchange(g_registered, system); }

// ---- SoundBuffer: the device side of a playing copy

SoundBuffer::SoundBuffer(Sound* sound, uint32_t source, bool is3D)
    : sound_(sound), source_(source), is3D_(is3D) {
  sounddevice::AddBuffer(this);
  const ALuint id = source_;
  if (is3D_) {
    alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
    // With roll-off 4 and a minimum of 48, a sound at distance 96 plays at 48 / (48 + 4 x 48) =
    // 0.2 of its gain.
    alSourcef(id, AL_ROLLOFF_FACTOR, 4.0f);
  } else {
    // A plain sound stays with the listener, unplaced.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
  }
  SetDistances(minDistance_, maxDistance_);
  ApplyGain();
}

SoundBuffer::~SoundBuffer() {
  if (source_ != 0) {
    sounddevice::RemoveBuffer(this);
    Detach();
  }
}

void SoundBuffer::Detach() {
  if (source_ == 0) return;
  const ALuint id = source_;
  // Once the context has gone the source has gone with it, so only the number is forgotten.
  if (sounddevice::IsOpen()) {
    // A playing source refuses a change of its buffer, so it is stopped first.
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
  }
  source_ = 0;
}

void SoundBuffer::Play(bool loop) {
  if (source_ == 0) return;
  const ALuint id = source_;
  alSourceStop(id);
  // Without the return to the start, a paused source would resume where it stood.
  alSourceRewind(id);
  alSourcei(id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(id);
}

void SoundBuffer::Stop() {
  if (source_ != 0) alSourceStop(source_);
}

bool SoundBuffer::IsPlaying() const {
  if (source_ == 0) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void SoundBuffer::SetAttenuation(int attenuation) {
  attenuation_ = std::clamp(attenuation, kSilentAttenuation, 0);
  ApplyGain();
}

void SoundBuffer::SetPosition(const Point3& position) {
  if (!is3D_) return;
  // Stored even without a source, while the device is only told when there is one.
  position_ = position;
  if (source_ == 0) return;
  ALfloat at[3];
  ToDevice(position_, kDistanceFactor, at);
  alSourcefv(source_, AL_POSITION, at);
  ApplyGain();
}

void SoundBuffer::SetDistances(float minDistance, float maxDistance) {
  if (!is3D_) return;
  // The device wants a positive minimum and a maximum not below it.
  minDistance_ = std::isfinite(minDistance) && minDistance > 0.0f ? minDistance : 1.0f;
  // A minimum of 48 with a maximum of 20 gives 48 for both; a maximum that is not finite becomes
  // practically unlimited.
  maxDistance_ = std::isfinite(maxDistance) ? std::max(maxDistance, minDistance_) : 1.0e9f;
  if (source_ == 0) return;
  alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_ * kDistanceFactor);
  alSourcef(source_, AL_MAX_DISTANCE, maxDistance_ * kDistanceFactor);
  ApplyGain();
}

void SoundBuffer::ApplyGain() {
  if (source_ == 0) return;
  float gain = AttenuationToGain(attenuation_);
  // The clamped distance model would hold the gain it has at the maximum for any greater distance,
  // so silence beyond it has to be made here. Exactly at the maximum the sound is still heard.
  if (is3D_ && position_.Distance(sounddevice::ListenerPosition()) > maxDistance_) gain = 0.0f;
  alSourcef(source_, AL_GAIN, gain);
}

float SoundBuffer::GetDeviceGain() const {
  if (source_ == 0) return 0.0f;
  ALfloat gain = 0.0f;
  alGetSourcef(source_, AL_GAIN, &gain);
  return gain;
}

Point3 SoundBuffer::GetDevicePosition() const {
  if (source_ == 0) return Point3();
  ALfloat at[3] = {0.0f, 0.0f, 0.0f};
  alGetSourcefv(source_, AL_POSITION, at);
  return FromDevice(at, kDistanceFactor);
}
