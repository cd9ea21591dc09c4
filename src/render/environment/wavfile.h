#pragma once
// Our RIFF/WAVE reader for the walkthrough's sounds: uncompressed PCM only.
//
// The file is a "RIFF" chunk of form "WAVE" whose body holds sub-chunks,
// each an id, a 32-bit little-endian size and the data, padded to an even
// length. The "fmt " chunk (at least 16 bytes, of which the first 16 are
// read) and the "data" chunk may stand in either order; other chunks are
// skipped. Every size and count is checked against the bytes there are, so
// a damaged file is refused with a reason and never read past its end.

#include <QByteArray>
#include <QString>
#include <cstdint>

// The 16 bytes of the "fmt " chunk.
struct WavFormat {
  uint16_t formatTag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

struct WavSound {
  WavFormat format;
  // The sample bytes of the "data" chunk, cut to whole sample frames.
  QByteArray samples;
  // The data chunk's size over the average bytes per second, in seconds.
  float duration = 0.0f;
};

enum class WavError {
  kNone,
  kNotRiffWave,      // no "RIFF" header of form "WAVE"
  kNoFormat,         // no "fmt " chunk
  kShortFormat,      // a "fmt " chunk below 16 bytes
  kNotPcm,           // a format tag other than 1
  kBadChannels,      // no channels, or more than two
  kBadSampleSize,    // samples neither 8 nor 16 bits
  kBadBlockAlign,    // block align not channels x bytes per sample
  kBadRate,          // a sample rate or byte rate of 0, or beyond 192 kHz
  kNoData,           // no "data" chunk
  kTruncated,        // a chunk runs past the end of the file
  kEmpty,            // a data chunk without a whole sample frame
};

// The highest sample rate accepted.
inline constexpr uint32_t kMaxWavSampleRate = 192000;

// Reads the bytes of a WAV file. On failure `out` is left empty and the
// reason returned.
WavError ReadWav(const QByteArray& bytes, WavSound& out);

// A short English description of the reason, for the log.
QString WavErrorText(WavError error);
