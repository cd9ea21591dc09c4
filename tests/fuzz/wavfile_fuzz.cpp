// The WAV reader on arbitrary bytes: it either refuses them, leaving
// nothing read, or gives a PCM format the sound device plays (one or two
// channels of 8 or 16 bits, a consistent block size, a sample rate in
// range) and whole sample frames taken from inside the input.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "render/environment/wavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  WavSound wav;
  if (ReadWav(bytes, wav) != WavError::kNone) {
    if (!wav.samples.isEmpty()) __builtin_trap();
    return 0;
  }
  const WavFormat& f = wav.format;
  if (f.formatTag != 1 || f.channels < 1 || f.channels > 2) __builtin_trap();
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) __builtin_trap();
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) __builtin_trap();
  if (f.samplesPerSec == 0 || f.samplesPerSec > kMaxWavSampleRate || f.avgBytesPerSec == 0)
    __builtin_trap();
  if (wav.samples.isEmpty() || wav.samples.size() % f.blockAlign != 0 ||
      wav.samples.size() > bytes.size() || !bytes.contains(wav.samples))
    __builtin_trap();
  if (!(wav.duration >= 0.0f)) __builtin_trap();
  return 0;
}
