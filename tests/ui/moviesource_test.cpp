// The movie source: the frames' time spans, one frame's worth of sound and
// its loop, and the hand-over of frames from the user-interface thread to
// the worker that feeds the encoder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/moviesource.h"
#include "app/settings.h"
#include "fakemoviehost.h"

namespace {

// Frames count from 1: frame n runs from (n - 1) / fps to n / fps, in units of 100 nanoseconds.
// Fractions are cut off, not rounded: two frames at 30 per second are 666666.67 units and give
// 666666. The stop of frame 1 equals the start of frame 2, so the spans leave no gap.
TEST(MovieFrameSpan, FramesRunFromTheirStartToTheNextInHundredNanoseconds) {
  struct Case {
    uint32_t frame;
    float fps;
    int64_t start;
    int64_t stop;
  };
  for (const Case& c : {Case{1, 30.0f, 0, 333333}, Case{2, 30.0f, 333333, 666666},
                        Case{1, 25.0f, 0, 400000}, Case{250, 25.0f, 99600000, 100000000},
                        Case{3, 29.97f, 667334, 1001001}}) {
    SCOPED_TRACE(testing::Message() << c.frame << " at " << c.fps);
    const MovieTimeSpan span = MovieFrameSpan(c.frame, c.fps);
    EXPECT_EQ(span.start, c.start);
    EXPECT_EQ(span.stop, c.stop);
  }
}

// 22050 / 29.97 is 735.7 and gives 736, while 8000 / 15 is 533.3 and gives 533. The count is per
// channel and does not include the bytes of a sample.
TEST(SoundSamplesPerFrame, RoundsToTheNearestSample) {
  struct Case {
    uint32_t rate;
    float fps;
    uint32_t samples;
  };
  for (const Case& c : {Case{22050, 25.0f, 882}, Case{22050, 29.97f, 736},
                        Case{44100, 30.0f, 1470}, Case{11025, 29.97f, 368},
                        Case{48000, 24.0f, 2000}, Case{8000, 15.0f, 533}}) {
    EXPECT_EQ(SoundSamplesPerFrame(c.rate, c.fps), c.samples) << c.rate << " at " << c.fps;
  }
}

// The result is the position for the next call, already wrapped: starting at 3 and taking 7 bytes
// of a 5-byte sound ends at 10, which is 0. A start beyond the end is wrapped first, so 7 in a
// 2-byte sound begins at byte 1. An empty sound gives zeros and position 0 and must not divide by
// its length.
TEST(FillLoopedSound, WrapsToTheStartAtTheEnd) {
  struct Case {
    const char* sound;
    size_t position;
    size_t size;
    const char* bytes;
    size_t next;
  };
  for (const Case& c : {Case{"abcde", 0, 3, "abc", 3}, Case{"abcde", 3, 7, "deabcde", 0},
                        Case{"abcde", 4, 12, "eabcdeabcdea", 1}, Case{"ab", 7, 3, "bab", 0},
                        Case{"", 0, 4, "\0\0\0\0", 0}}) {
    SCOPED_TRACE(c.bytes);
    // The filler differs from the expected bytes, so any place left unwritten shows, above all in
    // the empty case, which expects zeros.
    std::vector<uint8_t> out(c.size, 0x55);
    EXPECT_EQ(FillLoopedSound(QByteArray(c.sound), c.position, out.data(), c.size), c.next);
    // The size is passed explicitly because the expected zeros would otherwise end the string at
    // once.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(c.size)),
              QByteArray(c.bytes, static_cast<qsizetype>(c.size)));
  }
}

TEST(LoadAmbientMovieSound, NoSoundWithoutVolumeOrWithNone) {
  struct Case {
    int volume;
    const char* sound;
  };
  for (const Case& c : {Case{0, "frogs.wav"}, Case{50, "None"}, Case{50, "none"}}) {
    Settings settings;
    settings.soundVolume = c.volume;
    settings.ambientSound = QString::fromLatin1(c.sound);
    MovieSound sound = SilentMovieSound();
    // Silent sound has one channel, so 7 is a mark that any write to the structure would wipe out.
    // The caller's sound has to survive a false result.
    sound.channels = 7;
    EXPECT_FALSE(LoadAmbientMovieSound(settings, sound)) << c.volume << " " << c.sound;
    EXPECT_EQ(sound.channels, 7) << "left alone";
  }
}

// Keeps what the worker hands it; can be told to refuse a frame.
class KeepingSink : public MovieSampleSink {
 public:
  // The worker thread calls this, hence the lock. A refused frame is recorded before it is
  // refused, so it appears in the lists as well. refuseFrame counts from 1, and its default 0
  // matches no frame.
  bool TakeVideoSample(const uint8_t* frame, size_t size, const MovieTimeSpan& span) override {
    std::lock_guard<std::mutex> guard(lock);
    videoSpans.push_back(span);
    firstBytes.push_back(size > 0 ? frame[0] : 0);
    videoSizes.push_back(size);
    return static_cast<int>(videoSpans.size()) != refuseFrame;
  }
  bool TakeSoundSample(const uint8_t* bytes, size_t size, const MovieTimeSpan& span) override {
    std::lock_guard<std::mutex> guard(lock);
    soundSpans.push_back(span);
    sound.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    return true;
  }
  bool EndOfStreams() override {
    // Counted without the lock, which is why the counter is atomic.
    ++ends;
    return true;
  }
  std::mutex lock;
  std::vector<MovieTimeSpan> videoSpans;
  std::vector<MovieTimeSpan> soundSpans;
  std::vector<uint8_t> firstBytes;
  std::vector<size_t> videoSizes;
  QByteArray sound;
  std::atomic<int> ends{0};
  int refuseFrame = 0;
};

TEST(MovieSourceFilter, EveryFrameReachesTheEncoderWithItsSpanAndSound) {
  // A one-second sound in a three-second movie plays three times, end to
  // end.
  const MovieSound sound = FakeMovieHost::CountingSound(100, 1, 100);
  KeepingSink sink;
  const int width = 5;
  const int height = 3;
  // The stride, not the width, sets the size of a frame: 16 * 3 gives the 48 bytes the sink must
  // receive.
  const int stride = 16;
  {
    MovieSourceFilter source(width, height, stride, 10.0f, sound, sink);
    // 100 samples a second at 10 frames a second make 10 samples per frame, with 2 bytes each.
    // Thirty frames take 600 bytes, three times the 200 bytes of the sound.
    EXPECT_EQ(source.GetSoundBytesPerFrame(), 20u);
    source.Run();
    std::vector<uint8_t> frame(static_cast<size_t>(stride * height));
    for (int i = 0; i < 30; ++i) {
      // The same buffer is overwritten as soon as WriteFrame returns. The check of the first bytes
      // below holds only if the source has taken its own copy by then.
      frame[0] = static_cast<uint8_t>(i);
      ASSERT_TRUE(source.WriteFrame(frame.data())) << i;
    }
    // Waiting lets the worker hand over what is still queued; Stop(true) then completes the
    // streams, which is the one call counted in `ends`.
    EXPECT_TRUE(source.WaitForConsumers());
    EXPECT_TRUE(source.Stop(true));
    EXPECT_EQ(source.GetFrameCount(), 0u) << "cleared when finished";
  }
  // The source has been stopped and destroyed, so the sink can be read here without its lock.
  EXPECT_EQ(sink.ends, 1);
  ASSERT_EQ(sink.videoSpans.size(), 30u);
  ASSERT_EQ(sink.soundSpans.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    const MovieTimeSpan expected = MovieFrameSpan(static_cast<uint32_t>(i + 1), 10.0f);
    EXPECT_EQ(sink.videoSpans[i].start, expected.start) << i;
    EXPECT_EQ(sink.videoSpans[i].stop, expected.stop) << i;
    EXPECT_EQ(sink.soundSpans[i].start, expected.start) << i;
    EXPECT_EQ(sink.firstBytes[i], i) << "frames in order";
    EXPECT_EQ(sink.videoSizes[i], static_cast<size_t>(stride * height));
  }
  EXPECT_EQ(sink.sound, sound.bytes + sound.bytes + sound.bytes);
}

TEST(MovieSourceFilter, WithoutASoundTheSoundStreamIsSilence) {
  KeepingSink sink;
  MovieSourceFilter source(4, 4, 12, 25.0f, MovieSound(), sink);
  // An empty MovieSound is replaced by 16-bit mono silence: 22050 samples of 2 bytes make the
  // 44100 bytes per second.
  const MovieSound& silence = source.GetSound();
  EXPECT_EQ(silence.formatTag, 1);
  EXPECT_EQ(silence.channels, 1);
  EXPECT_EQ(silence.samplesPerSec, 22050u);
  EXPECT_EQ(silence.avgBytesPerSec, 44100u);
  EXPECT_EQ(silence.blockAlign, 2);
  EXPECT_EQ(silence.bitsPerSample, 16);
  EXPECT_EQ(source.GetSoundBytesPerFrame(), 882u * 2u);
  source.Run();
  std::vector<uint8_t> frame(48, 1);
  ASSERT_TRUE(source.WriteFrame(frame.data()));
  ASSERT_TRUE(source.WriteFrame(frame.data()));
  EXPECT_TRUE(source.WaitForConsumers());
  EXPECT_TRUE(source.Stop(true));
  EXPECT_EQ(sink.sound, QByteArray(2 * 882 * 2, '\0'));
}

TEST(MovieSourceFilter, AFrameTheEncoderRefusesStopsTheHandOver) {
  KeepingSink sink;
  sink.refuseFrame = 2;
  MovieSourceFilter source(4, 4, 12, 25.0f, SilentMovieSound(), sink);
  source.Run();
  std::vector<uint8_t> frame(48, 1);
  bool handedOver = true;
  int written = 0;
  // The refusal shows at the latest when the next frames wait for it.
  for (; written < 10 && handedOver; ++written) handedOver = source.WriteFrame(frame.data());
  EXPECT_FALSE(handedOver);
  // The counter also includes the call that failed. Frame 2 is refused on the worker, so one or
  // two more frames may be accepted before the writer notices.
  EXPECT_LE(written, 4);
  // The failure sticks: waiting and stopping report it too, and Stop(true) then does not complete
  // the streams.
  EXPECT_FALSE(source.WaitForConsumers());
  EXPECT_FALSE(source.Stop(true));
  EXPECT_EQ(sink.ends, 0) << "a failed file is not completed";
}

TEST(MovieSourceFilter, StoppingWithoutCompletingEndsTheStreamsOnly) {
  KeepingSink sink;
  MovieSourceFilter source(4, 4, 12, 25.0f, SilentMovieSound(), sink);
  source.Run();
  std::vector<uint8_t> frame(48, 1);
  ASSERT_TRUE(source.WriteFrame(frame.data()));
  // Stopping without completing is no failure, so the result is true although EndOfStreams was not
  // called.
  EXPECT_TRUE(source.Stop(false));
  EXPECT_FALSE(source.IsRunning());
  EXPECT_EQ(sink.ends, 0);
  // Not running: nothing to wait for, and no frame is taken any more.
  EXPECT_TRUE(source.WaitForConsumers());
  EXPECT_FALSE(source.WriteFrame(frame.data()));
}

}  // namespace
