// The AVI and WMV writers, checked with ffprobe: the codecs, the frame
// count, the frame rate, the sound track and its length, and that nothing
// but a whole movie is ever left at the movie's name, with the permissions
// the user's files get.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <memory>

#include "app/moviecodecs.h"
#include "app/movieoptions.h"
#include "app/moviewriters.h"
#include "fakemoviehost.h"

namespace {

// The -1 defaults keep a value that ffprobe did not report apart from a real count of 0.
struct ProbedStream {
  QString type;
  QString codec;
  int frames = -1;
  QString frameRate;
  double duration = 0.0;
  int sampleRate = 0;
  int channels = 0;
  // The stream header's length: frames, or sample frames of sound.
  int64_t length = -1;
};

// Empty when the tool is not on the search path; SetUp then skips the test.
QString Ffprobe() { return QStandardPaths::findExecutable(QStringLiteral("ffprobe")); }

// The streams of the file as ffprobe reads them, with the frames counted.
std::vector<ProbedStream> Probe(const QString& path) {
  QProcess probe;
  // Without -count_frames ffprobe would not report nb_read_frames, the number of frames it really
  // read from the file.
  probe.start(Ffprobe(), {QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                          QStringLiteral("-of"), QStringLiteral("json"), path});
  std::vector<ProbedStream> out;
  // A probe that fails or takes over a minute gives no streams, so the caller's null or size
  // checks fail instead of comparing stale values.
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return out;
  const QByteArray json = probe.readAllStandardOutput();
  const QJsonArray streams =
      QJsonDocument::fromJson(json).object().value("streams").toArray();
  for (const QJsonValue& value : streams) {
    const QJsonObject stream = value.toObject();
    ProbedStream s;
    s.type = stream.value("codec_type").toString();
    s.codec = stream.value("codec_name").toString();
    // ffprobe writes many of its numbers as JSON strings, on which toInt would give the default,
    // so the text is fetched first and then converted. The channel count is a real JSON number and
    // is read directly.
    s.frames = stream.value("nb_read_frames").toString(QStringLiteral("-1")).toInt();
    s.frameRate = stream.value("r_frame_rate").toString();
    s.duration = stream.value("duration").toString(QStringLiteral("0")).toDouble();
    s.sampleRate = stream.value("sample_rate").toString(QStringLiteral("0")).toInt();
    s.channels = stream.value("channels").toInt();
    // This is the count kept by the container, unlike nb_read_frames above, which comes from
    // reading the stream.
    s.length = stream.value("nb_frames").toString(QStringLiteral("-1")).toLongLong();
    out.push_back(s);
  }
  return out;
}

// The result points into the caller's vector and is valid only while that vector lives unchanged.
// It is the first stream of the type, or null without one.
const ProbedStream* StreamOf(const std::vector<ProbedStream>& streams, const char* type) {
  for (const ProbedStream& stream : streams) {
    if (stream.type == QLatin1String(type)) return &stream;
  }
  return nullptr;
}

class MovieWritersTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (Ffprobe().isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
    ASSERT_TRUE(dir.isValid());
    host.settings.movieRes = QSize(96, 64);
    // Deliberately different from the 25 frames a second that AVI movies get, so a writer that
    // took over this setting would be caught.
    host.settings.movieFps = 30.0f;
    host.settings.movieBitrate = 1000;
  }

  // Records `frames` frames; true when the movie was finished whole.
  bool Record(CreateMovie& movie, const QString& path, const MovieOptions* options, int frames) {
    if (!movie.Start(path, options, nullptr)) return false;
    for (int i = 0; i < frames; ++i) {
      // Leaves without calling Finish, so the unfinished movie has to be cleaned up by its own
      // destructor.
      if (!movie.RecordFrame()) return false;
    }
    return movie.Finish();
  }

  // Only the movie itself is left in the folder.
  QStringList FilesLeft() const {
    // Hidden files are listed too: a recording in progress has a temporary name with a leading
    // dot, and one left behind would otherwise go unnoticed.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir;
  FakeMovieHost host;
};

TEST_F(MovieWritersTest, AviMoviesOfEveryCompressorAt25FramesWithTheirSound) {
  // 0.3 seconds of sound, repeated for the movie's 0.4 seconds.
  host.hasSound = true;
  host.sound = FakeMovieHost::CountingSound(22050, 1, 6615);
  const std::vector<MovieCodecInfo> compressors = ListVideoCompressors();
  ASSERT_FALSE(compressors.empty());
  // Each compressor in the build's list needs an entry here; one added there without a name fails
  // the ASSERT on this table below.
  const std::map<uint32_t, QString> codecNames = {
      {MakeFourCC('M', 'J', 'P', 'G'), "mjpeg"}, {MakeFourCC('F', 'M', 'P', '4'), "mpeg4"},
      {MakeFourCC('c', 'v', 'i', 'd'), "cinepak"}, {MakeFourCC('F', 'F', 'V', '1'), "ffv1"},
      {MakeFourCC('D', 'I', 'B', ' '), "rawvideo"}};
  for (const MovieCodecInfo& compressor : compressors) {
    SCOPED_TRACE(compressor.description.toStdString());
    EXPECT_TRUE(CanOpenVideoCompressor(compressor.fourcc));
    EXPECT_EQ(DescribeVideoCompressor(compressor.fourcc), compressor.description);
    const QString path = dir.filePath(QStringLiteral("walk.avi"));
    MovieOptions options;
    options.handler = compressor.fourcc;
    options.quality = 7500;
    {
      // The inner block destroys the writer before the folder and the file are examined.
      CreateAvi movie(host);
      ASSERT_TRUE(Record(movie, path, &options, 10));
      EXPECT_EQ(movie.GetFramesPerSecond(), 25.0f) << "whatever MovieFps says";
      EXPECT_GT(movie.GetFileSize(), 0);
    }
    EXPECT_EQ(FilesLeft(), QStringList{"walk.avi"});
    const std::vector<ProbedStream> streams = Probe(path);
    const ProbedStream* video = StreamOf(streams, "video");
    const ProbedStream* audio = StreamOf(streams, "audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(codecNames.count(compressor.fourcc));
    EXPECT_EQ(video->codec, codecNames.at(compressor.fourcc));
    EXPECT_EQ(video->frames, 10);
    EXPECT_EQ(video->frameRate, "25/1");
    EXPECT_EQ(audio->codec, "pcm_s16le");
    EXPECT_EQ(audio->sampleRate, 22050);
    EXPECT_EQ(audio->channels, 1);
    // 400 milliseconds: 8820 samples.
    EXPECT_EQ(audio->length, 8820);
    // The next compressor uses the same name, so it must not find this movie and pass with it.
    QFile::remove(path);
  }
}

// The sound is as long as the frames: 250 frames at 25 a second are 10000 milliseconds, or 220500
// samples at 22050. Samples are counted over all channels: 120 milliseconds at 44100 are 5292 per
// channel, so stereo gives 10584. With 2 bytes each that makes 21168 bytes.
TEST_F(MovieWritersTest, AviSoundLengthFollowsTheFrames) {
  struct Case {
    uint32_t frames;
    uint32_t rate;
    uint16_t channels;
    uint64_t milliseconds;
    uint64_t samples;
    uint64_t bytes;
  };
  for (const Case& c : {Case{250, 22050, 1, 10000, 220500, 441000},
                        Case{1, 22050, 1, 40, 882, 1764}, Case{3, 44100, 2, 120, 10584, 21168},
                        Case{0, 22050, 1, 0, 0, 0}}) {
    SCOPED_TRACE(c.frames);
    // The sound itself has just 4 samples, which shows that its own length does not enter the
    // result.
    const MovieSound sound = FakeMovieHost::CountingSound(c.rate, c.channels, 4);
    const AviSoundLength length = GetAviSoundLength(c.frames, 25.0f, sound);
    EXPECT_EQ(length.milliseconds, c.milliseconds);
    EXPECT_EQ(length.samples, c.samples);
    EXPECT_EQ(length.bytes, c.bytes);
  }
}

TEST_F(MovieWritersTest, AviWithoutSoundHasOnlyItsVideo) {
  const QString path = dir.filePath(QStringLiteral("quiet.avi"));
  {
    CreateAvi movie(host);
    ASSERT_TRUE(Record(movie, path, nullptr, 3));
    EXPECT_FALSE(movie.HasSoundTrack());
  }
  const std::vector<ProbedStream> streams = Probe(path);
  // Exactly one stream: an AVI without sound gets no silent track, unlike a WMV.
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].type, "video");
  EXPECT_EQ(streams[0].frames, 3);
}

TEST_F(MovieWritersTest, WmvMoviesCarryTheirFramesAndALoopedSoundTrack) {
  struct Case {
    const char* name;
    bool sound;
    float fps;
    int frames;
  };
  for (const Case& c : {Case{"ambient sound", true, 30.0f, 12}, Case{"silence", false, 25.0f, 5},
                        Case{"29.97 frames", true, 29.97f, 9}}) {
    SCOPED_TRACE(c.name);
    host.hasSound = c.sound;
    // 4410 samples at 44100 last a tenth of a second, so the 12 frames at 30 a second, 0.4
    // seconds, need the sound four times.
    host.sound = FakeMovieHost::CountingSound(44100, 2, 4410);
    host.settings.movieFps = c.fps;
    const QString path = dir.filePath(QStringLiteral("walk.wmv"));
    {
      CreateWmv movie(host);
      ASSERT_TRUE(Record(movie, path, nullptr, c.frames));
      // A WMV takes its frame rate from the settings, where an AVI keeps to 25.
      EXPECT_EQ(movie.GetFramesPerSecond(), c.fps);
    }
    EXPECT_EQ(FilesLeft(), QStringList{"walk.wmv"});
    const std::vector<ProbedStream> streams = Probe(path);
    const ProbedStream* video = StreamOf(streams, "video");
    const ProbedStream* audio = StreamOf(streams, "audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr) << "a WMV movie always has a sound track";
    EXPECT_EQ(video->codec, "wmv2");
    EXPECT_EQ(video->frames, c.frames);
    // The picture's length, within the sound encoder's first block.
    EXPECT_NEAR(video->duration, c.frames / c.fps, 0.05);
    EXPECT_EQ(audio->codec, "wmav2");
    // Without a sound from the host the track is the substitute silence, mono at 22050; with one
    // it keeps the host's two channels and 44100.
    EXPECT_EQ(audio->channels, c.sound ? 2 : 1);
    EXPECT_EQ(audio->sampleRate, c.sound ? 44100 : 22050);
    QFile::remove(path);
  }
}

TEST_F(MovieWritersTest, WmvProfileValues) {
  struct Case {
    float fps;
    int kbps;
    int64_t timePerFrame;
    int64_t bitsPerSecond;
  };
  for (const Case& c : {Case{30.0f, 20000, 333333, 20000000}, Case{25.0f, 24, 400000, 24000},
                        Case{29.97f, 1500, 333667, 1500000}}) {
    const WmvProfile profile = MakeWmvProfile(640, 480, c.fps, c.kbps);
    EXPECT_EQ(profile.width, 640);
    EXPECT_EQ(profile.height, 480);
    EXPECT_EQ(profile.timePerFrame, c.timePerFrame) << c.fps;
    EXPECT_EQ(profile.bitsPerSecond, c.bitsPerSecond) << c.kbps;
  }
}

// The movie fails in two ways: cancelled after two good frames, or refused at its first frame
// because the host renders 48 x 32 where 96 x 64 is set. Either way Finish must report failure and
// the folder must end up empty.
TEST_F(MovieWritersTest, AFailedOrCancelledMovieLeavesNoFile) {
  struct Case {
    const char* name;
    bool wmv;
    bool abort;
    bool smallerPicture;
  };
  for (const Case& c : {Case{"AVI cancelled", false, true, false},
                        Case{"WMV cancelled", true, true, false},
                        Case{"AVI picture too small", false, false, true},
                        Case{"WMV picture too small", true, false, true}}) {
    SCOPED_TRACE(c.name);
    // The host is shared by the rounds, so both sizes are set each time; 0 goes with the rows
    // whose frames must succeed.
    host.renderWidth = c.smallerPicture ? 48 : 0;
    host.renderHeight = c.smallerPicture ? 32 : 0;
    const QString path = dir.filePath(c.wmv ? QStringLiteral("walk.wmv") : QStringLiteral("walk.avi"));
    std::unique_ptr<CreateMovie> movie;
    if (c.wmv) {
      movie = std::make_unique<CreateWmv>(host);
    } else {
      movie = std::make_unique<CreateAvi>(host);
    }
    // The start succeeds in each row, so the failure comes while a recording is already under way.
    ASSERT_TRUE(movie->Start(path, nullptr, nullptr));
    if (!c.smallerPicture) {
      ASSERT_TRUE(movie->RecordFrame());
      ASSERT_TRUE(movie->RecordFrame());
    }
    // This marks the movie as cancelled, and the next RecordFrame must refuse.
    if (c.abort) movie->ShowAbortMessage();
    EXPECT_FALSE(movie->RecordFrame());
    EXPECT_FALSE(movie->Finish());
    // The writer is destroyed before the folder is listed, so what its destructor removes counts
    // as well.
    movie.reset();
    EXPECT_TRUE(FilesLeft().isEmpty()) << FilesLeft().join(' ').toStdString();
  }
}

TEST_F(MovieWritersTest, AFileThatCannotBeMadeFailsTheStart) {
  const QString folder = dir.filePath(QStringLiteral("missing/folder"));
  for (bool wmv : {false, true}) {
    SCOPED_TRACE(wmv ? "wmv" : "avi");
    std::unique_ptr<CreateMovie> movie;
    if (wmv) {
      movie = std::make_unique<CreateWmv>(host);
    } else {
      movie = std::make_unique<CreateAvi>(host);
    }
    // The missing folder is not created on the way; the start simply fails.
    EXPECT_FALSE(movie->Start(folder + (wmv ? "/walk.wmv" : "/walk.avi"), nullptr, nullptr));
  }
  // A compressor the build does not have.
  MovieOptions options;
  // Here the folder can be written and the codec alone is the obstacle. The failed start must not
  // leave a temporary file either.
  options.handler = MakeFourCC('X', 'Y', 'Z', 'W');
  CreateAvi movie(host);
  EXPECT_FALSE(movie.Start(dir.filePath(QStringLiteral("walk.avi")), &options, nullptr));
  EXPECT_TRUE(FilesLeft().isEmpty());
}

// A new movie must get the mode of an ordinary new file, 0666 without the bits of the mask: 022
// leaves 0644 and 027 leaves 0640.
TEST_F(MovieWritersTest, TheMovieGetsTheUsersPermissions) {
  struct Case {
    const char* what;
    bool wmv;
    mode_t mask;
    int oldMode;  // the movie replaced, or -1 for none
    int mode;
  };
  for (const Case& c : {Case{"new AVI under the usual mask", false, 022, -1, 0644},
                        Case{"new WMV under a group mask", true, 027, -1, 0640}}) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(c.wmv ? QStringLiteral("walk.wmv") : QStringLiteral("walk.avi"));
    QFile::remove(path);
    if (c.oldMode >= 0) {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.close();
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(c.oldMode)), 0);
    }
    // The mask belongs to the whole process. It is put back before the ASSERT on the result, since
    // a failing ASSERT leaves the function and the later tests would run under the wrong mask.
    const mode_t previous = ::umask(c.mask);
    bool recorded = false;
    if (c.wmv) {
      CreateWmv movie(host);
      recorded = Record(movie, path, nullptr, 2);
    } else {
      CreateAvi movie(host);
      recorded = Record(movie, path, nullptr, 2);
    }
    ::umask(previous);
    ASSERT_TRUE(recorded);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // st_mode also holds the file type, so just the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(c.mode));
    QFile::remove(path);
  }
}

}  // namespace
