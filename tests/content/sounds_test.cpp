// The generated sounds: each is a PCM WAVE file the sound loader accepts,
// mono where it is placed in 3-D, audible, not clipped, and a loop whose
// end runs into its start without a click; the effect definitions name
// them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "core/textkv.h"

namespace {

// What a RIFF/WAVE file holds, read chunk by chunk as the sound loader
// reads it: "fmt " and "data" in either order, other chunks skipped.
struct Wave {
  bool ok = false;
  QString error;
  int formatTag = 0, channels = 0, sampleRate = 0, bytesPerSecond = 0, blockAlign = 0, bits = 0;
  std::vector<std::vector<int16_t>> samples;  // per channel
};

uint32_t Le(const QByteArray& bytes, qsizetype at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + i]);
  return value;
}

Wave ParseWave(const QByteArray& bytes) {
  Wave wave;
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
    wave.error = "not RIFF/WAVE";
    return wave;
  }
  if (Le(bytes, 4, 4) != uint32_t(bytes.size() - 8)) {
    wave.error = "RIFF size does not match the file";
    return wave;
  }
  bool haveFormat = false;
  QByteArray data;
  bool haveData = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = Le(bytes, at + 4, 4);
    if (at + 8 + size > bytes.size()) {
      wave.error = "chunk " + QString::fromLatin1(id) + " runs past the end";
      return wave;
    }
    if (id == "fmt ") {
      if (size < 16) {
        wave.error = "short fmt chunk";
        return wave;
      }
      wave.formatTag = int(Le(bytes, at + 8, 2));
      wave.channels = int(Le(bytes, at + 10, 2));
      wave.sampleRate = int(Le(bytes, at + 12, 4));
      wave.bytesPerSecond = int(Le(bytes, at + 16, 4));
      wave.blockAlign = int(Le(bytes, at + 20, 2));
      wave.bits = int(Le(bytes, at + 22, 2));
      haveFormat = true;
    } else if (id == "data") {
      data = bytes.mid(at + 8, size);
      haveData = true;
    }
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || !haveData) {
    wave.error = "fmt or data chunk missing";
    return wave;
  }
  if (wave.formatTag != 1 || wave.bits != 16 || wave.channels < 1 ||
      wave.blockAlign != 2 * wave.channels ||
      wave.bytesPerSecond != wave.sampleRate * wave.blockAlign ||
      data.size() % wave.blockAlign != 0) {
    wave.error = "not consistent 16-bit PCM";
    return wave;
  }
  const qsizetype frames = data.size() / wave.blockAlign;
  wave.samples.assign(size_t(wave.channels), std::vector<int16_t>(size_t(frames)));
  for (qsizetype f = 0; f < frames; ++f)
    for (int c = 0; c < wave.channels; ++c)
      wave.samples[size_t(c)][size_t(f)] =
          int16_t(Le(data, f * wave.blockAlign + 2 * c, 2));
  wave.ok = true;
  return wave;
}

class SoundsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    ContentWriter out(folder_->path() + QStringLiteral("/data"));
    GenerateSounds(out);
    failures_ = out.Failures();
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static QByteArray Read(const QString& relative) {
    QFile file(folder_->path() + QStringLiteral("/data/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static std::unique_ptr<QTemporaryDir> folder_;
  static QStringList failures_;
};

std::unique_ptr<QTemporaryDir> SoundsTest::folder_;
QStringList SoundsTest::failures_;

TEST_F(SoundsTest, NothingFails) { EXPECT_TRUE(failures_.isEmpty()) << failures_.join(u' ').toStdString(); }

struct SoundCase {
  const char* path;  // under the data folder
  bool placedIn3D;   // must be mono
};

// The ambient sounds the times of day name, and the water sounds the effect
// definitions name.
const SoundCase kSounds[] = {
    {"sound/ambient/morning birds.wav", false}, {"sound/ambient/country.wav", false},
    {"sound/ambient/wind bell.wav", false},     {"sound/ambient/bird chimes.wav", false},
    {"sound/ambient/frogs.wav", false},         {"sound/waterfall_slow.wav", true},
    {"sound/jumpingjet_splash.wav", true},
};

TEST_F(SoundsTest, EverySoundIsAnAudibleSeamlessLoop) {
  for (const SoundCase& sound : kSounds) {
    SCOPED_TRACE(sound.path);
    const QByteArray bytes = Read(QString::fromUtf8(sound.path));
    ASSERT_FALSE(bytes.isEmpty()) << "not made";
    const Wave wave = ParseWave(bytes);
    ASSERT_TRUE(wave.ok) << wave.error.toStdString();
    EXPECT_EQ(wave.sampleRate, 22050);
    if (sound.placedIn3D)
      EXPECT_EQ(wave.channels, 1);
    else
      EXPECT_LE(wave.channels, 2);
    const size_t frames = wave.samples[0].size();
    // Long enough to loop without a quick repeat, short enough to stay small.
    EXPECT_GE(frames, size_t(2 * 22050));
    EXPECT_LE(frames, size_t(10 * 22050));
    for (const std::vector<int16_t>& channel : wave.samples) {
      double sum = 0.0, stepSum = 0.0;
      int peak = 0;
      for (size_t i = 0; i < frames; ++i) {
        sum += double(channel[i]) * channel[i];
        peak = std::max(peak, std::abs(int(channel[i])));
        const double step = channel[(i + 1) % frames] - channel[i];
        if (i + 1 < frames) stepSum += step * step;
      }
      const double rms = std::sqrt(sum / frames);
      EXPECT_GT(rms, 0.01 * 32767) << "nearly silent";
      EXPECT_LT(peak, 32000) << "clips";
      // The step from the last sample back to the first is one like the
      // others, not a jump.
      const double stepRms = std::sqrt(stepSum / (frames - 1));
      const double wrap = std::abs(double(channel.front()) - channel.back());
      EXPECT_LE(wrap, 4.0 * stepRms + 2.0) << "clicks at the loop point";
    }
  }
}

// A loop that ends at another level than it starts has a step in loudness
// at the loop point: the first and last tenths of a second are alike.
TEST_F(SoundsTest, LoopsKeepTheirLevelAcrossTheLoopPoint) {
  for (const SoundCase& sound : kSounds) {
    SCOPED_TRACE(sound.path);
    const Wave wave = ParseWave(Read(QString::fromUtf8(sound.path)));
    ASSERT_TRUE(wave.ok);
    for (const std::vector<int16_t>& channel : wave.samples) {
      const size_t part = 2205, frames = channel.size();
      double head = 0.0, tail = 0.0, all = 0.0;
      for (size_t i = 0; i < part; ++i) {
        head += double(channel[i]) * channel[i];
        tail += double(channel[frames - 1 - i]) * channel[frames - 1 - i];
      }
      for (int16_t v : channel) all += double(v) * v;
      head = std::sqrt(head / part);
      tail = std::sqrt(tail / part);
      all = std::sqrt(all / frames);
      // Events may fall at either end; the bed under them must not fade.
      EXPECT_GT(head, 0.05 * all);
      EXPECT_GT(tail, 0.05 * all);
    }
  }
}

// The water features ask the effect library for these definitions; each
// must be a looping sound whose file is made and is mono (a 3-D sound of
// two channels fails to load).
TEST_F(SoundsTest, EffectDefinitionsNameMonoLoops) {
  for (const char* name : {"sound_waterfall_slow", "sound_jumpingjet_splash"}) {
    SCOPED_TRACE(name);
    const QByteArray text = Read(QStringLiteral("effect/%1.txt").arg(QLatin1String(name)));
    ASSERT_FALSE(text.isEmpty()) << "not made";
    MemStream stream;
    ASSERT_TRUE(stream.LoadBytes(text.constData(), uint32_t(text.size()), kOpenRead, kTextUtf16));
    KeyValueTable table;
    ASSERT_TRUE(table.LoadStream(stream));
    QString type, path;
    table.Lookup("Type", type, QString());
    EXPECT_EQ(type.compare(QStringLiteral("Sound"), Qt::CaseInsensitive), 0);
    bool loop = false;
    table.GetBool("Loop", loop, false);
    EXPECT_TRUE(loop);
    float minDist = 0, maxDist = 0;
    table.GetFloat("MinDist", minDist, 48);
    table.GetFloat("MaxDist", maxDist, 6000);
    EXPECT_GT(minDist, 0.0f);
    EXPECT_GT(maxDist, minDist);
    ASSERT_TRUE(table.Lookup("Path", path, QString()));
    ASSERT_TRUE(path.startsWith(QStringLiteral("data\\"), Qt::CaseInsensitive));
    const Wave wave = ParseWave(Read(path.mid(5).replace(u'\\', u'/')));
    ASSERT_TRUE(wave.ok) << path.toStdString() << ": " << wave.error.toStdString();
    EXPECT_EQ(wave.channels, 1);
  }
}

// The reader above is the judge of every other test: it must refuse what
// the programs' loader refuses.
TEST_F(SoundsTest, TheWaveReaderRejectsWhatTheLoaderRejects) {
  const QByteArray good = Read(QStringLiteral("sound/waterfall_slow.wav"));
  ASSERT_TRUE(ParseWave(good).ok);
  QByteArray notPcm = good;
  notPcm[20] = 3;  // format tag: floating point
  EXPECT_FALSE(ParseWave(notPcm).ok);
  EXPECT_FALSE(ParseWave(good.left(good.size() - 10)).ok);  // cut short
}

}  // namespace
