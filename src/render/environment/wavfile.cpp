#include "render/environment/wavfile.h"

#include <cstring>

namespace {

uint16_t Read16(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Read32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

struct Chunk {
  qsizetype offset = -1;  // of the chunk's data
  uint32_t size = 0;
};

// Looks for the chunk of the id among the sub-chunks of [begin, end);
// `found` keeps offset -1 when there is none. A chunk met on the way whose
// size runs past `end` makes the file truncated: nothing after it can be
// found.
WavError FindChunk(const QByteArray& bytes, qsizetype begin, qsizetype end, const char* id,
                   Chunk& found) {
  const char* data = bytes.constData();
  qsizetype at = begin;
  while (end - at >= 8) {
    const uint32_t size = Read32(data + at + 4);
    const qsizetype body = at + 8;
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(end - body)) {
      return WavError::kTruncated;
    }
    if (std::memcmp(data + at, id, 4) == 0) {
      found.offset = body;
      found.size = size;
      return WavError::kNone;
    }
    // Chunks are padded to an even length; a missing last pad byte ends
    // the search.
    at = body + static_cast<qsizetype>(size) + (size & 1u);
  }
  return WavError::kNone;
}

}  // namespace

WavError ReadWav(const QByteArray& bytes, WavSound& out) {
  out = WavSound();
  const char* data = bytes.constData();
  if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0) {
    return WavError::kNotRiffWave;
  }
  // The RIFF body ends where its size says, or at the end of the file when
  // the size claims more than there is (writers that stream leave it too
  // large); the chunks inside are each checked.
  const uint32_t riffSize = Read32(data + 4);
  qsizetype end = bytes.size();
  if (riffSize >= 4 && static_cast<uint64_t>(riffSize) + 8 < static_cast<uint64_t>(end)) {
    end = static_cast<qsizetype>(riffSize) + 8;
  }
  const qsizetype body = 12;

  Chunk fmt;
  WavError error = FindChunk(bytes, body, end, "fmt ", fmt);
  if (error != WavError::kNone) return error;
  if (fmt.offset < 0) return WavError::kNoFormat;
  if (fmt.size < 16) return WavError::kShortFormat;

  WavFormat format;
  const char* f = data + fmt.offset;
  format.formatTag = Read16(f);
  format.channels = Read16(f + 2);
  format.samplesPerSec = Read32(f + 4);
  format.avgBytesPerSec = Read32(f + 8);
  format.blockAlign = Read16(f + 12);
  format.bitsPerSample = Read16(f + 14);
  if (format.formatTag != 1) return WavError::kNotPcm;
  if (format.channels < 1 || format.channels > 2) return WavError::kBadChannels;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return WavError::kBadSampleSize;
  if (format.blockAlign != format.channels * (format.bitsPerSample / 8))
    return WavError::kBadBlockAlign;
  if (format.samplesPerSec == 0 || format.samplesPerSec > kMaxWavSampleRate ||
      format.avgBytesPerSec == 0) {
    return WavError::kBadRate;
  }

  // "data" is searched from the start of the body again: it may stand
  // before "fmt ".
  Chunk samples;
  error = FindChunk(bytes, body, end, "data", samples);
  if (error != WavError::kNone) return error;
  if (samples.offset < 0) return WavError::kNoData;
  const uint32_t whole = samples.size - samples.size % format.blockAlign;
  if (whole == 0) return WavError::kEmpty;

  out.format = format;
  out.samples = bytes.mid(samples.offset, static_cast<qsizetype>(whole));
  out.duration = static_cast<float>(static_cast<double>(samples.size) / format.avgBytesPerSec);
  return WavError::kNone;
}

QString WavErrorText(WavError error) {
  switch (error) {
    case WavError::kNone: return QStringLiteral("no error");
    case WavError::kNotRiffWave: return QStringLiteral("not a RIFF WAVE file");
    case WavError::kNoFormat: return QStringLiteral("no format chunk");
    case WavError::kShortFormat: return QStringLiteral("format chunk too short");
    case WavError::kNotPcm: return QStringLiteral("not PCM");
    case WavError::kBadChannels: return QStringLiteral("unsupported channel count");
    case WavError::kBadSampleSize: return QStringLiteral("unsupported sample size");
    case WavError::kBadBlockAlign: return QStringLiteral("inconsistent block align");
    case WavError::kBadRate: return QStringLiteral("invalid sample rate");
    case WavError::kNoData: return QStringLiteral("no data chunk");
    case WavError::kTruncated: return QStringLiteral("truncated");
    case WavError::kEmpty: return QStringLiteral("no samples");
  }
  return QString();
}
