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

// The plan objects of a symbol file in the key=value text of designs
// (UTF-16 with its byte-order mark): "Count", then per object a "[Class]"
// line and the object's own keys. The default symbol is a grey square of
// 120 x 120 units with its two diagonals: two plan shapes, the closed
// square and an open line through both diagonals, neither filled.
void WritePlanShape(PersistStream& stream, const std::vector<Point3>& points, bool closed,
                    uint32_t renderPriority) {
  constexpr uint32_t kGrey = 0xFF666666u;
  stream.WriteString("[Class]", QStringLiteral("CadShape"));
  // The object: no owner, layer 0, the advanced flags of a plan object.
  stream.WriteInt("Index", -1);
  stream.WriteUInt("Magic", 0);
  stream.WriteInt("Layer", 0);
  stream.WriteUInt("AdvFlags", kAdvInitialFlags & ~static_cast<uint32_t>(kAdvPerspective));
  stream.WriteUInt("RenderPriority", renderPriority);
  // The fill material: none.
  stream.WriteInt("Version", 201);
  stream.WriteRaw("Material", QStringView());
  stream.WriteFloat("MatSize", 0.0f);
  stream.WriteFloat("MatAngle", 0.0f);
  stream.WriteRaw("MatOffset", u"0.000000,0.000000");
  stream.WriteInt("Shininess", 0);
  stream.WriteBool("EnableBump", 0);
  // The shape: no fill, a solid grey line 2 units wide.
  stream.WriteInt("Version", 100);
  stream.WriteFloat("Transparency", 0.0f);
  stream.WriteRaw("LineStyle", QStringLiteral("1,2.0000,1,%1").arg(kGrey));
  Shape outline;
  outline.multiCurve = true;
  outline.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine), closed);
  outline.Save(stream);
}

QByteArray DefaultSymbol() {
  DynMemStream bytes;
  const uint8_t byteOrderMark[2] = {0xFF, 0xFE};
  bytes.Write(byteOrderMark, 2);
  {
    PersistStream stream(&bytes, false, false);
    constexpr float h = 60.0f;
    stream.WriteInt("Count", 2);
    WritePlanShape(stream, {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}}, true, 0x14000001u);
    WritePlanShape(stream, {{-h, 0, -h}, {h, 0, h}, {h, 0, -h}, {-h, 0, h}}, false, 0x14000002u);
  }
  const std::vector<uint8_t>& content = bytes.Content();
  return QByteArray(reinterpret_cast<const char*>(content.data()),
                    static_cast<qsizetype>(content.size()));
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

QByteArray WriteWaveMono16(const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  QByteArray bytes;
  bytes.append("RIFF", 4);
  PutU32(bytes, 4 + (8 + 16) + (8 + dataSize));
  bytes.append("WAVE", 4);
  bytes.append("fmt ", 4);
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, 1);  // channels
  PutU32(bytes, static_cast<uint32_t>(sampleRate));
  PutU32(bytes, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
  PutU16(bytes, 2);                                      // block align
  PutU16(bytes, 16);                                     // bits per sample
  bytes.append("data", 4);
  PutU32(bytes, dataSize);
  for (int16_t sample : samples) PutU16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

void GenerateDefaultFiles(ContentWriter& out) {
  out.WriteFile(QStringLiteral("default/default.qva"), DefaultAnimation());
  out.WriteFile(QStringLiteral("default/default.wav"), DefaultSound());
  out.WriteFile(QStringLiteral("default/default_symbol.sym"), DefaultSymbol());
  // Old library names to new ones ("old<TAB>new"), used for designs of
  // early revisions. Our library has never renamed a file: the table is
  // empty.
  out.WriteFile(QStringLiteral("default/Import456.txt"), Utf16Lines({}));
  // Snap points of accessories on library models ("model,point," and twelve
  // numbers). No library model offers one yet: the table is empty.
  out.WriteFile(QStringLiteral("default/objectsnapinfo.txt"), Utf16Lines({}));
}
