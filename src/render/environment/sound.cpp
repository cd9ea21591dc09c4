/*
 * Reads WAV files into OpenAL buffers and gives each player a source of its own on the shared
 * buffer. SoundMgr::GetSound finds a sound by path or makes one and loads it; Load goes through
 * ReadWave, which fetches the bytes, decodes them and uploads the samples. CreateInstance then
 * wraps a new source in a SoundBuffer. A buffer id counts only together with the device generation
 * it was made on, so CreateInstance loads the sound again after the device has been reopened.
 */
#include "render/environment/sound.h"

#include <AL/al.h>

#include <limits>
#include <utility>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/environment/soundsystem.h"
#include "render/environment/wavfile.h"
#include "util/appservices.h"

const char16_t kDefaultSoundPath[] = u"data\\default\\default.wav";
const char16_t kAmbientSoundFolder[] = u"data\\sound\\ambient\\";

namespace {

SoundMgr* g_registeredMgr = nullptr;

// The file's bytes through the application's file managers (the file
// system within the data folders before they exist); false when missing.
bool ReadSoundFile(const QString& path, QByteArray& bytes) {
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    stream = files->Open(path, kTextBinary);
  } else {
    const QString real = NormalizeConfinedPath(path);
    if (real.isEmpty()) return false;
    stream = StdFileMgr().Open(real, kTextBinary);
  }
  if (!stream || !stream->IsOpen() || !stream->Data()) return false;
  // QByteArray copies the data here, so the stream may be closed before the bytes are used.
  bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()),
                     static_cast<qsizetype>(stream->GetSize()));
  stream->Close();
  return true;
}

ALenum DeviceFormat(const WavFormat& format) {
  if (format.channels == 1) return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

QString AmbientSoundPath(const QString& entry) {
  if (entry.isEmpty() || entry.contains(QLatin1Char('\\')) || entry.contains(QLatin1Char('/')))
    return entry;
  return QString::fromUtf16(kAmbientSoundFolder) + entry;
}

// ---- Sound

Sound::Sound(const QString& path, bool is3D) : Resource(path), is3D_(is3D) {}

Sound::~Sound() {
  if (IsLoaded() && !GetAppServices()->IsShuttingDown()) ReleaseData();
}

// A buffer id means nothing on another device: one made in generation 1 is ignored once
// Generation() gives 2.
bool Sound::HasData() const {
  return buffer_ != 0 && sounddevice::IsOpen() && generation_ == sounddevice::Generation();
}

// Only an id of the current device is deleted; a stale one is just forgotten, since the same
// number may belong to another buffer by now.
void Sound::ReleaseData() {
  if (HasData()) {
    const ALuint id = buffer_;
    alDeleteBuffers(1, &id);
  }
  buffer_ = 0;
  generation_ = 0;
}

void Sound::Load() {
  const QByteArray path = GetName().toUtf8();
  if (!sounddevice::IsOpen()) {
    AppLog("Unable to load %s: sound is disabled", path.constData());
    valid_ = false;
    return;
  }
  valid_ = true;
  if (!ReadWave(GetName())) {
    // The sound stays invalid even if the default one loads: it then holds data and a duration,
    // and callers tell it apart by IsValid.
    valid_ = false;
    AppLog("Sound %s not found or couldn't be loaded", path.constData());
    if (!ReadWave(QString::fromUtf16(kDefaultSoundPath)))
      AppLog("Unable to create default sound (most likely speakers were unplugged)");
  }
  MarkUsed(true);
}

bool Sound::Unload() {
  if (IsLoaded() && !GetAppServices()->IsShuttingDown()) {
    ReleaseData();
    MarkUsed(false);
  }
  return false;
}

bool Sound::ReadWave(const QString& path) {
  // The old data goes first, so after a failure HasData is false.
  ReleaseData();
  QByteArray bytes;
  if (!ReadSoundFile(path, bytes)) return false;
  WavSound wav;
  if (ReadWav(bytes, wav) != WavError::kNone) return false;
  // A sound placed in 3-D must be mono.
  if (is3D_ && wav.format.channels != 1) return false;
  if (wav.samples.size() > std::numeric_limits<ALsizei>::max()) return false;

  // OpenAL keeps an error until it is read; clearing it here keeps an earlier call's error from
  // being taken for one of this upload.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR || id == 0) return false;
  alBufferData(id, DeviceFormat(wav.format), wav.samples.constData(),
               static_cast<ALsizei>(wav.samples.size()),
               static_cast<ALsizei>(wav.format.samplesPerSec));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    return false;
  }
  buffer_ = id;
  generation_ = sounddevice::Generation();
  duration_ = wav.duration;
  return true;
}

std::unique_ptr<SoundBuffer> Sound::CreateInstance(bool with3D) {
  // Not loaded, or loaded for a device that has gone since (or before one
  // was open): load now.
  if (!IsLoaded() || (sounddevice::IsOpen() && !HasData())) Load();
  MarkUsed(true);
  if (!HasData()) return nullptr;
  // A plain copy of a 3-D sound is allowed, the reverse is not.
  if (with3D && !is3D_) return nullptr;

  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || source == 0) return nullptr;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer_));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    return nullptr;
  }
  // The constructor is private and open only to friends, which rules out make_unique.
  return std::unique_ptr<SoundBuffer>(new SoundBuffer(this, source, with3D));
}

// ---- The registry

Sound* SoundMgr::GetSound(const QString& path, bool is3D) {
  if (auto* sound = static_cast<Sound*>(Find(path))) return sound;
  auto* sound = new Sound(path, is3D);
  sound->Load();
  // Registered even if the load failed, so later requests find the same object and the first
  // request's flag holds.
  Add(sound);
  return sound;
}

SoundMgr& GetSoundMgr() {
  if (g_registeredMgr) return *g_registeredMgr;
  // Left to the end of the process: sounds must not outlive the device
  // state they consult, whose order of destruction is not ours.
  static SoundMgr* own = new SoundMgr;
  return *own;
}

SoundMgr* SetSoundMgr(SoundMgr* manager) { return std::exchange(g_registeredMgr, manager); }

Sound* GetSound(const QString& path, bool is3D) { return GetSoundMgr().GetSound(path, is3D); }
