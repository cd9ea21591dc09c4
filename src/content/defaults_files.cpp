// The small default files of data/default/ that are not pictures or models:
// the default animation, the default sound, the default plan symbol, and
// the two tables read from there (the old-name table of designs of early
// revisions and the object snap table).
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "content/contentgen.h"
#include "content/defaults_parts.h"
#include "content/symbolfile.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"

namespace {

void PutU16(QByteArray& bytes, uint16_t value) {
  bytes.append(static_cast<char>(value & 0xFF));
  bytes.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// ---- The default animation.

// An animation without tracks: it fits every model and moves nothing, so an
// animal whose own animation is missing simply stands still. One second
// long, so that a looping playback has a length to wrap at.
QByteArray DefaultAnimation() {
  constexpr uint32_t kAnimMagic = 0xAAAAAAAA;
  constexpr uint32_t kAnimVersion = 101;
  QByteArray bytes;
  PutU32(bytes, kAnimMagic);
  PutU32(bytes, kAnimVersion);
  PutU32(bytes, 1000);  // duration, ms
  PutU32(bytes, 0);     // the second time, ms
  PutU32(bytes, 0);     // tracks
  return bytes;
}

// ---- The default sound.

// A quarter of a second of a quiet 440 Hz tone at 22050 samples per second,
// faded in and out so that it starts and stops without a click. Mono, so
// that it also stands in for sounds placed in 3-D.
QByteArray DefaultSound() {
  constexpr int kRate = 22050;
  constexpr int kCount = kRate / 4;
  constexpr int kFade = kRate / 50;
  constexpr double kAmplitude = 0.05 * 32767;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<int16_t> samples(kCount);
  for (int i = 0; i < kCount; ++i) {
    double envelope = 1.0;
    const int edge = std::min(i, kCount - 1 - i);
    if (edge < kFade) envelope = 0.5 - 0.5 * std::cos(kPi * edge / kFade);
    const double value = kAmplitude * envelope * std::sin(2 * kPi * 440.0 * i / kRate);
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(value));
  }
  return WriteWaveMono16(samples, kRate);
}

// ---- The default plan symbol.

// A grey square of 120 x 120 units with its two diagonals: two plan shapes,
// the closed square and an open line through both diagonals, neither filled.
QByteArray DefaultSymbol() {
  constexpr float h = 60.0f;
  return SymbolFileBytes({{{{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}}, true, {}},
                          {{{-h, 0, -h}, {h, 0, h}, {h, 0, -h}, {-h, 0, h}}, false, {}}});
}

// ---- Tables.

// A UTF-16 text file (byte-order mark, CR LF line ends) of the lines.
QByteArray Utf16Lines(const QStringList& lines) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QString& line : lines) {
    for (QChar c : line + QStringLiteral("\r\n")) PutU16(bytes, c.unicode());
  }
  return bytes;
}

}  // namespace

QByteArray WriteWave16(const std::vector<int16_t>& interleaved, int channels, int sampleRate) {
  const uint32_t dataSize = static_cast<uint32_t>(interleaved.size() * 2);
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  QByteArray bytes;
  bytes.append("RIFF", 4);
  PutU32(bytes, 4 + (8 + 16) + (8 + dataSize));
  bytes.append("WAVE", 4);
  bytes.append("fmt ", 4);
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, static_cast<uint16_t>(channels));
  PutU32(bytes, static_cast<uint32_t>(sampleRate));
  PutU32(bytes, static_cast<uint32_t>(sampleRate) * blockAlign);  // bytes per second
  PutU16(bytes, static_cast<uint16_t>(blockAlign));
  PutU16(bytes, 16);  // bits per sample
  bytes.append("data", 4);
  PutU32(bytes, dataSize);
  for (int16_t sample : interleaved) PutU16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

QByteArray WriteWaveMono16(const std::vector<int16_t>& samples, int sampleRate) {
  return WriteWave16(samples, 1, sampleRate);
}

void GenerateDefaultFiles(ContentWriter& out) {
  out.WriteFile(QStringLiteral("default/default.qva"), DefaultAnimation());
  out.WriteFile(QStringLiteral("default/default.wav"), DefaultSound());
  out.WriteFile(QStringLiteral("default/default_symbol.sym"), DefaultSymbol());
  // Old library names to new ones ("old<TAB>new"), used for designs of
  // early revisions: library files whose earlier names carried product
  // names now have plain ones.
  out.WriteFile(QStringLiteral("default/Import456.txt"),
                Utf16Lines({
                    QStringLiteral("data\\pool\\finish\\Pebble Fina(R)-Bella blue.bmp\t"
                                   "data\\pool\\finish\\Pebble Finish Blue.bmp"),
                    QStringLiteral("data\\pool\\finish\\Pebble Sheen(R)-Arctic White.bmp\t"
                                   "data\\pool\\finish\\Pebble Finish White.bmp"),
                    QStringLiteral("data\\ui\\upload_youtube.rtf\tdata\\ui\\upload_video.rtf"),
                }));
  // Snap points of accessories on library models: the moved model, the
  // model it snaps to, then the rows of the placement in that model's frame
  // (three numbers each). A patio chair drawn up to the patio table, 30 in
  // front of its middle and facing it.
  out.WriteFile(QStringLiteral("default/objectsnapinfo.txt"),
                Utf16Lines({QStringLiteral("chair1.qvm,table1.qvm,1,0,0,0,1,0,0,0,1,0,0,30")}));
}
