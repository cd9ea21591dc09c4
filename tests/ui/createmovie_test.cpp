// The movie recorder's own steps, with a writer that keeps the frames it is
// given: the frame buffer's layout, the progress dialog and its time
// estimate, the end of the camera path, failures, cancelling, and the
// settings and frame step put back after the movie.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "app/createmovie.h"
#include "app/progressdlg.h"
#include "fakemoviehost.h"

namespace {

// Keeps a copy of every frame it is asked to write.
class KeepingMovie : public CreateMovie {
 public:
  explicit KeepingMovie(MovieHost& host) : CreateMovie(host) {}
  bool WriteFrame() override {
    frames.emplace_back(GetFrameBuffer(), GetFrameBuffer() + GetImageSize());
    return writes;
  }
  std::vector<std::vector<uint8_t>> frames;
  bool writes = true;
};

class CreateMovieTest : public testing::Test {
 protected:
  CreateMovieTest() {
    host.settings.movieRes = QSize(64, 48);
    host.settings.movieFps = 25.0f;
    path = dir.filePath(QStringLiteral("walk.wmv"));
  }
  QTemporaryDir dir;
  FakeMovieHost host;
  QString path;
};

TEST(MovieRowStride, PadsThreeBytesAPixelToFour) {
  struct Case {
    int width;
    int stride;
  };
  for (const Case& c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16},
                        Case{321, 964}, Case{640, 1920}}) {
    EXPECT_EQ(MovieRowStride(c.width), c.stride) << c.width;
  }
}

TEST_F(CreateMovieTest, TheFrameBufferHoldsPaddedRowsOfTheMovieSize) {
  host.settings.movieRes = QSize(321, 7);
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  EXPECT_EQ(movie.GetWidth(), 321);
  EXPECT_EQ(movie.GetHeight(), 7);
  EXPECT_EQ(movie.GetStride(), 964);
  EXPECT_EQ(movie.GetImageSize(), 964u * 7u);
}

TEST(CaptureMovieFrame, RowsRunBottomUpAsBlueGreenRedAndLeaveThePadding) {
  QImage picture(2, 2, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0x80102030u);  // top row
  picture.setPixel(1, 0, 0x80405060u);
  picture.setPixel(0, 1, 0x80708090u);  // bottom row
  picture.setPixel(1, 1, 0x80A0B0C0u);
  std::vector<uint8_t> frame(16, 0xEE);
  CaptureMovieFrame(picture, 8, frame.data());
  const std::vector<uint8_t> expected = {0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0, 0xEE, 0xEE,
                                         0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0xEE, 0xEE};
  EXPECT_EQ(frame, expected);
}

TEST_F(CreateMovieTest, ProgressShowsTheFrameAndTheTimeLeftFromTheSecondFrameOn) {
  host.cameraFrames = 250;
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  ProgressDlg* progress = movie.GetProgressDlg();
  ASSERT_NE(progress, nullptr);
  const QString before = progress->Message();

  // The first frame learns the total after its progress step.
  ASSERT_TRUE(movie.RecordFrame());
  EXPECT_EQ(progress->Range(), 250);
  EXPECT_EQ(progress->Message(), before);
  EXPECT_EQ(progress->Pos(), 1);
  EXPECT_EQ(movie.GetTotalFrames(), 250u);

  struct Case {
    uint32_t elapsedMs;  // since the first frame, at the frame's progress step
    const char* message;
  };
  // Frame 2: one frame took the time so far; frame 3: two frames did.
  const std::vector<Case> cases = {
      {0, "Rendering frame 2 of 250, Time Remaining: 5 Seconds"},
      {2000, "Rendering frame 3 of 250, Time Remaining: 4 Minutes"},
      {729, "Rendering frame 4 of 250, Time Remaining: 1 Minute"},
      {358, "Rendering frame 5 of 250, Time Remaining: 25 Seconds"},
  };
  const uint32_t start = host.now;
  int position = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host.now = start + c.elapsedMs;
    ASSERT_TRUE(movie.RecordFrame());
    EXPECT_EQ(progress->Message(), QString::fromLatin1(c.message));
    EXPECT_EQ(progress->Pos(), position++);
  }
}

TEST_F(CreateMovieTest, ThePathsEndCountsTheFramesWritten) {
  // The walk ends at, before or after its estimate: the count and the
  // length are those of the frames in the file.
  for (int written : {249, 120, 260}) {
    SCOPED_TRACE(written);
    host.cameraFrames = 250;
    host.cameraFinished = false;
    KeepingMovie movie(host);
    ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
    for (int i = 0; i < written; ++i) ASSERT_TRUE(movie.RecordFrame()) << i;
    host.cameraFinished = true;
    EXPECT_FALSE(movie.RecordFrame());
    EXPECT_EQ(movie.frames.size(), static_cast<size_t>(written));
    EXPECT_TRUE(movie.Finish()) << "the end of the path is no failure";
    EXPECT_EQ(movie.GetFrameCount(), written);
    EXPECT_DOUBLE_EQ(movie.GetLength(), written / 25.0);
  }
}

TEST_F(CreateMovieTest, FramesAreRenderedInColourAtTheMovieSize) {
  host.settings.printBW = true;
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  ASSERT_TRUE(movie.RecordFrame());
  EXPECT_FALSE(host.printBWDuringRender);
  EXPECT_TRUE(host.settings.printBW) << "put back";
  ASSERT_EQ(movie.frames.size(), 1u);
  // The first byte is the blue of the bottom-left pixel.
  const QImage picture = FakeMovieHost::MovingPicture(64, 48, 1);
  EXPECT_EQ(movie.frames[0][0], picture.pixel(0, 47) & 0xFF);
}

TEST_F(CreateMovieTest, AFrameThatCannotBeMadeOrWrittenFailsTheMovie) {
  struct Case {
    const char* name;
    int renderWidth;
    int renderHeight;
    bool writes;
    size_t framesWritten;
  };
  const std::vector<Case> cases = {
      {"a smaller picture than the movie", 32, 24, true, 0},
      {"a narrower picture", 63, 48, true, 0},
      {"the writer fails", 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.renderWidth = c.renderWidth;
    host.renderHeight = c.renderHeight;
    KeepingMovie movie(host);
    movie.writes = c.writes;
    ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
    EXPECT_FALSE(movie.RecordFrame());
    EXPECT_TRUE(movie.IsFailed());
    EXPECT_EQ(movie.frames.size(), c.framesWritten);
    // Nothing more is rendered once failed.
    const int renders = host.renders;
    EXPECT_FALSE(movie.RecordFrame());
    EXPECT_EQ(host.renders, renders);
    EXPECT_FALSE(movie.Finish());
    EXPECT_FALSE(movie.IsCancelled()) << "a failure is not a cancel";
  }
}

TEST_F(CreateMovieTest, CancellingTwiceShowsTheAbortMessageOnce) {
  host.cameraFrames = 100;
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  ASSERT_TRUE(movie.RecordFrame());
  // Cancel in the progress dialog: the next frame stops the recording.
  movie.GetProgressDlg()->Cancel();
  EXPECT_TRUE(movie.IsCancelled());
  EXPECT_FALSE(movie.RecordFrame());
  EXPECT_EQ(movie.frames.size(), 1u);
  // Then Escape in the walkthrough, then the scene's finish.
  movie.ShowAbortMessage();
  movie.ShowAbortMessage();
  EXPECT_EQ(host.abortWarnings, 1);
  EXPECT_FALSE(movie.Finish());
}

TEST_F(CreateMovieTest, AnAbortMarksTheMovieCancelledAndFailed) {
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  ASSERT_TRUE(movie.RecordFrame());
  movie.ShowAbortMessage();
  EXPECT_TRUE(movie.IsCancelled());
  EXPECT_TRUE(movie.IsFailed());
  EXPECT_EQ(host.abortWarnings, 1);
  EXPECT_FALSE(movie.RecordFrame());
}

TEST_F(CreateMovieTest, TheSettingsAndFrameStepAreAsBeforeAfterTheMovie) {
  struct Case {
    bool fullScreen;
    int walkthroughType;
    bool starts;
  };
  for (const Case& c : {Case{true, 0, true}, Case{false, 2, true}, Case{true, 0, false}}) {
    SCOPED_TRACE(c.walkthroughType);
    host.settings.SetFullScreenLivewalk(c.fullScreen);
    host.settings.lwType = c.walkthroughType;
    host.settings.movieRes = c.starts ? QSize(64, 48) : QSize(0, 48);
    {
      KeepingMovie movie(host);
      EXPECT_EQ(host.displayBlocks, 1) << "held while the movie exists";
      EXPECT_EQ(movie.Start(path, nullptr, nullptr), c.starts);
      EXPECT_FLOAT_EQ(host.fixedStep, 1.0f / 25.0f);
      EXPECT_FALSE(host.settings.fullScreenLivewalk);
      EXPECT_EQ(host.settings.lwType, 1);
      if (c.starts) EXPECT_TRUE(movie.RecordFrame());
      movie.Finish();
    }
    EXPECT_EQ(host.fixedStep, 0.0f);
    EXPECT_EQ(host.settings.fullScreenLivewalk, c.fullScreen);
    EXPECT_EQ(host.settings.lwType, c.walkthroughType);
    EXPECT_EQ(host.displayBlocks, 0);
  }
}

TEST_F(CreateMovieTest, StartKeepsAnOldFileOfTheName) {
  // The old movie goes only when a new one replaces it whole.
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an old movie");
  old.close();
  KeepingMovie movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("an old movie"));
}

}  // namespace
