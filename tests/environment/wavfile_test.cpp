// The WAV reader: good files in their usual shapes (data before or after
// the format, extra chunks, odd sizes padded, a RIFF size that claims too
// much) and a table of damaged ones, each refused for its reason without
// reading past the end.
#include "render/environment/wavfile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace {

// WAV numbers are stored low byte first; shifting the value out keeps the bytes the same on any
// host.
void Put16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

// Low byte first again: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The defaults agree with each other: one 16-bit channel makes a 2-byte frame, and 22050 frames a
// second make 44100 bytes. The tables below fill the fields by position, so their order must stay.
struct Fmt {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint32_t avg = 44100;
  uint16_t align = 2;
  uint16_t bits = 16;
};

// A negative claimedSize writes the true size; another value lets the header lie about the body.
// It is 64 bits wide so that 0xFFFFFFFF can be passed without turning into -1.
QByteArray Chunk(const char* id, const QByteArray& body, int64_t claimedSize = -1) {
  QByteArray out(id, 4);
  Put32(out, claimedSize < 0 ? static_cast<uint32_t>(body.size())
                             : static_cast<uint32_t>(claimedSize));
  out += body;
  // The pad byte keeps the next chunk on an even offset and is not counted in the size: "abc"
  // claims 3 bytes but takes up 4.
  if (body.size() % 2 == 1) out.append('\0');
  return out;
}

// The extra zero bytes follow the 16 standard ones, so an extra of 2 gives an 18-byte format
// chunk.
QByteArray FmtChunk(const Fmt& f, int extra = 0) {
  QByteArray body;
  Put16(body, f.tag);
  Put16(body, f.channels);
  Put32(body, f.rate);
  Put32(body, f.avg);
  Put16(body, f.align);
  Put16(body, f.bits);
  body += QByteArray(extra, '\0');
  return Chunk("fmt ", body);
}

// The pattern repeats only after 256 bytes, because 7 is odd, so samples read from a slightly
// wrong offset do not compare equal.
QByteArray Samples(int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>(i * 7));
  return out;
}

// The size counts from "WAVE" onward, which is 8 bytes less than the whole file.
QByteArray Riff(std::initializer_list<QByteArray> chunks, int64_t claimedSize = -1) {
  QByteArray body("WAVE");
  for (const QByteArray& chunk : chunks) body += chunk;
  QByteArray out("RIFF");
  Put32(out, claimedSize < 0 ? static_cast<uint32_t>(body.size())
                             : static_cast<uint32_t>(claimedSize));
  return out + body;
}

TEST(WavFile, ReadsPcmInItsUsualShapes) {
  const QByteArray data = Samples(44100);
  struct Case {
    const char* name;
    QByteArray file;
    int samples;
  };
  // The last number is the bytes expected, not frames. In the last row 7 bytes hold three 2-byte
  // frames, so 6 are kept; "abc" has an odd length and tests that the pad byte is skipped.
  const Case cases[] = {
      {"format then data", Riff({FmtChunk({}), Chunk("data", data)}), 44100},
      {"data ahead of the format", Riff({Chunk("data", data), FmtChunk({})}), 44100},
      {"other chunks around, a longer format", Riff({Chunk("LIST", "abc"), FmtChunk({}, 2),
                                                     Chunk("fact", "1234"), Chunk("data", data)}),
       44100},
      {"a RIFF size beyond the file", Riff({FmtChunk({}), Chunk("data", data)}, 0x7FFFFFF0),
       44100},
      {"a part frame at the end is left out", Riff({FmtChunk({}), Chunk("data", Samples(7))}), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavSound wav;
    ASSERT_EQ(ReadWav(c.file, wav), WavError::kNone);
    EXPECT_EQ(wav.format.channels, 1);
    EXPECT_EQ(wav.format.samplesPerSec, 22050u);
    EXPECT_EQ(wav.format.bitsPerSample, 16);
    // This also serves the 7-byte row, since Samples(7) begins with the same bytes as the longer
    // run.
    EXPECT_EQ(wav.samples, data.left(c.samples));
  }
  // The length is the data size over the byte rate: 44100 bytes at 44100
  // a second.
  WavSound wav;
  ASSERT_EQ(ReadWav(Riff({FmtChunk({}), Chunk("data", data)}), wav), WavError::kNone);
  EXPECT_FLOAT_EQ(wav.duration, 1.0f);
}

TEST(WavFile, StereoAndEightBitSamplesAreRead) {
  WavSound wav;
  // Two 8-bit channels still make a 2-byte frame, so the byte rate is 11025 * 2 and the 100 bytes
  // are 50 whole frames.
  const Fmt stereo8{1, 2, 11025, 22050, 2, 8};
  ASSERT_EQ(ReadWav(Riff({FmtChunk(stereo8), Chunk("data", Samples(100))}), wav),
            WavError::kNone);
  EXPECT_EQ(wav.format.channels, 2);
  EXPECT_EQ(wav.format.bitsPerSample, 8);
  EXPECT_EQ(wav.samples.size(), 100);
}

TEST(WavFile, DamagedFilesAreRefusedForTheirReason) {
  // This is 444 bytes: 12 of RIFF header, 24 of format chunk and 408 of data chunk. Cutting 10
  // bytes in ends inside "WAVE"; dropping the last 100 leaves 300 of the 400 bytes claimed.
  const QByteArray good = Riff({FmtChunk({}), Chunk("data", Samples(400))});
  struct Case {
    const char* name;
    QByteArray file;
    WavError error;
  };
  // The rows for bad format fields carry "ab", one whole frame, so that the data gives no other
  // reason to refuse; a lone "a" is half a frame and counts as empty. Six channels come with a
  // matching alignment of 12 and byte rate of 264600, leaving only the channel count at fault. The
  // sizes near 0xFFFFFFFF would wrap round if added to an offset in 32 bits. Unlike an overlong
  // RIFF size, a chunk size beyond the file is refused.
  const Case cases[] = {
      {"empty", QByteArray(), WavError::kNotRiffWave},
      {"header cut short", good.left(10), WavError::kNotRiffWave},
      {"not RIFF", QByteArray("RIFX") + good.mid(4), WavError::kNotRiffWave},
      {"not WAVE", good.left(8) + QByteArray("AVI ") + good.mid(12), WavError::kNotRiffWave},
      {"no format", Riff({Chunk("data", Samples(8))}), WavError::kNoFormat},
      {"format below 16 bytes", Riff({Chunk("fmt ", Samples(14)), Chunk("data", Samples(8))}),
       WavError::kShortFormat},
      {"compressed format tag", Riff({FmtChunk({2, 1, 22050, 44100, 2, 16}), Chunk("data", "ab")}),
       WavError::kNotPcm},
      {"zero channels", Riff({FmtChunk({1, 0, 22050, 44100, 2, 16}), Chunk("data", "ab")}),
       WavError::kBadChannels},
      {"six channels", Riff({FmtChunk({1, 6, 22050, 264600, 12, 16}), Chunk("data", "ab")}),
       WavError::kBadChannels},
      {"twelve-bit samples", Riff({FmtChunk({1, 1, 22050, 44100, 2, 12}), Chunk("data", "ab")}),
       WavError::kBadSampleSize},
      {"block align of 0", Riff({FmtChunk({1, 1, 22050, 44100, 0, 16}), Chunk("data", "ab")}),
       WavError::kBadBlockAlign},
      {"zero sample rate", Riff({FmtChunk({1, 1, 0, 44100, 2, 16}), Chunk("data", "ab")}),
       WavError::kBadRate},
      {"zero byte rate", Riff({FmtChunk({1, 1, 22050, 0, 2, 16}), Chunk("data", "ab")}),
       WavError::kBadRate},
      {"huge sample rate", Riff({FmtChunk({1, 1, 0xFFFFFFFF, 44100, 2, 16}), Chunk("data", "ab")}),
       WavError::kBadRate},
      {"no data", Riff({FmtChunk({})}), WavError::kNoData},
      {"data cut short", good.left(good.size() - 100), WavError::kTruncated},
      {"huge data size", Riff({FmtChunk({}), Chunk("data", Samples(8), 0xFFFFFFF0)}),
       WavError::kTruncated},
      {"huge chunk before the data", Riff({FmtChunk({}), Chunk("LIST", "ab", 0x7FFFFFFF),
                                           Chunk("data", Samples(8))}),
       WavError::kTruncated},
      {"huge format size", Riff({Chunk("fmt ", Samples(16), 0xFFFFFFFF)}), WavError::kTruncated},
      {"less than one frame", Riff({FmtChunk({}), Chunk("data", "a")}), WavError::kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavSound wav;
    // Filled beforehand, so that the check below proves a refusal clears old samples rather than
    // leaving them for the caller to play.
    wav.samples = "left over";
    EXPECT_EQ(ReadWav(c.file, wav), c.error);
    EXPECT_TRUE(wav.samples.isEmpty());
    EXPECT_FALSE(WavErrorText(c.error).isEmpty());
  }
}

}  // namespace
