// The movie writers when recording goes wrong: a full disk, a folder that
// cannot be written, a cancel, and a recording killed half-way. Every time
// the movie already at the name stays as it was, no temporary file is left
// behind, and the user is told the true cause once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/moviewriters.h"
#include "fakemoviehost.h"
#include "support/fulldisk.h"
#include "support/smallmount.h"
#include "util/appservices.h"

namespace {

const QByteArray kOldMovie = "an old movie";

class MovieWriterFaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    host.settings.movieRes = QSize(96, 64);
    host.settings.movieFps = 25.0f;
    host.settings.movieBitrate = 500;
  }

  static std::unique_ptr<CreateMovie> Make(bool wmv, MovieHost& host) {
    if (wmv) return std::make_unique<CreateWmv>(host);
    return std::make_unique<CreateAvi>(host);
  }

  QString PutOldMovie(const QString& name) {
    const QString path = dir.filePath(name);
    QFile old(path);
    EXPECT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kOldMovie);
    return path;
  }

  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  FakeMovieHost host;
};

TEST_F(MovieWriterFaultsTest, AFailedOrCancelledRecordingKeepsTheOldMovieAndSaysWhy) {
  enum class Fault {
    kFullDisk,
    kSmallDiskFilled,
    kReadOnlyMount,
    kMissingFolder,
    kReadOnlyFolder,
    kCancelled
  };
  struct Case {
    const char* name;
    bool wmv;
    Fault fault;
    int message;  // the string shown with the movie's name; 0: none
  };
  // The file-size limit refuses the file its growth (EFBIG): the system
  // could not write it. A small disk of its own really runs full or is
  // read-only (where the test may mount one). A missing folder is a wrong
  // path.
  const Case cases[] = {
      {"AVI, file size limit", false, Fault::kFullDisk, 9993},
      {"WMV, file size limit", true, Fault::kFullDisk, 9993},
      {"AVI, small disk filled", false, Fault::kSmallDiskFilled, 9991},
      {"WMV, small disk filled", true, Fault::kSmallDiskFilled, 9991},
      {"AVI, read-only mount", false, Fault::kReadOnlyMount, 9989},
      {"WMV, read-only mount", true, Fault::kReadOnlyMount, 9989},
      {"AVI, missing folder", false, Fault::kMissingFolder, 7032},
      {"WMV, missing folder", true, Fault::kMissingFolder, 7032},
      {"AVI, read-only folder", false, Fault::kReadOnlyFolder, 7033},
      {"WMV, read-only folder", true, Fault::kReadOnlyFolder, 7033},
      {"AVI, cancelled", false, Fault::kCancelled, 0},
      {"WMV, cancelled", true, Fault::kCancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault == Fault::kReadOnlyFolder && geteuid() == 0) continue;  // root writes anyway
    host.errors.clear();
    QTemporaryDir place(dir.filePath(QStringLiteral("XXXXXX")));
    ASSERT_TRUE(place.isValid());
    const QString folder = place.filePath(QStringLiteral("movies"));
    std::optional<SmallMount> disk;
    if (c.fault == Fault::kSmallDiskFilled || c.fault == Fault::kReadOnlyMount) {
      disk.emplace(folder, 256);
      if (!disk->Mounted()) continue;  // no right to mount here
    } else {
      ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString name = c.wmv ? QStringLiteral("walk.wmv") : QStringLiteral("walk.avi");
    QString path = folder + u'/' + name;
    if (c.fault == Fault::kMissingFolder) path = folder + QStringLiteral("/gone/") + name;
    {
      QFile old(folder + u'/' + name);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write(kOldMovie);
    }
    if (c.fault == Fault::kReadOnlyFolder) {
      ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    if (c.fault == Fault::kSmallDiskFilled) ASSERT_TRUE(disk->Fill());
    if (c.fault == Fault::kReadOnlyMount) ASSERT_TRUE(disk->MakeReadOnly());
    const QStringList filesBefore = FilesIn(folder);

    std::unique_ptr<CreateMovie> movie = Make(c.wmv, host);
    bool finished = false;
    {
      std::optional<FullDisk> full;
      if (c.fault == Fault::kFullDisk) full.emplace();
      if (movie->Start(path, nullptr, nullptr)) {
        for (int i = 0; i < 4 && movie->RecordFrame(); ++i) {
          if (c.fault == Fault::kCancelled && i == 1) *movie->GetUserAbortFlag() = true;
        }
        finished = movie->Finish();
      }
      movie.reset();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(finished);
    EXPECT_EQ(Contents(folder + u'/' + name), kOldMovie);
    EXPECT_EQ(FilesIn(folder), filesBefore);
    if (c.message == 0) {
      EXPECT_TRUE(host.errors.empty());
    } else {
      EXPECT_EQ(host.errors, std::vector<int>{c.message});
    }
  }
}

// Keeps the log lines.
class LogKeeper : public AppServices {
 public:
  LogKeeper() : previous_(SetAppServices(this)) {}
  ~LogKeeper() override { SetAppServices(previous_); }
  void Log(const QString& message) override { lines.append(message); }
  QStringList lines;

 private:
  AppServices* previous_;
};

TEST_F(MovieWriterFaultsTest, ACancelledMovieIsLoggedAsAborted) {
  // Cancel in the progress dialog: the recording stops at the next frame
  // and the movie counts as failed, not finished.
  LogKeeper log;
  for (bool wmv : {false, true}) {
    SCOPED_TRACE(wmv ? "wmv" : "avi");
    std::unique_ptr<CreateMovie> movie = Make(wmv, host);
    ASSERT_TRUE(movie->Start(dir.filePath(wmv ? "cut.wmv" : "cut.avi"), nullptr, nullptr));
    ASSERT_TRUE(movie->RecordFrame());
    *movie->GetUserAbortFlag() = true;
    EXPECT_FALSE(movie->RecordFrame());
    EXPECT_TRUE(movie->IsFailed());
    log.lines.clear();
    EXPECT_FALSE(movie->Finish());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Movie creation aborted.")))
        << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines.filter(QStringLiteral("finished")).isEmpty());
  }
  EXPECT_TRUE(FilesIn(dir.path()).isEmpty()) << FilesIn(dir.path()).join(' ').toStdString();
}

TEST_F(MovieWriterFaultsTest, AKilledRecordingsFileIsRemovedByTheNextStart) {
  const QString path = PutOldMovie(QStringLiteral("walk.avi"));
  // What a recording killed half-way leaves: its temporary file, which no
  // process holds any more. (A real kill is not staged here: a child forked
  // from a window test would share the parent's display connection.)
  const QString killedPart = QStringLiteral(".walk.avi.Kil123.part");
  {
    QFile part(dir.filePath(killedPart));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(4096, 'm'));
  }

  // A recording of the same name that still runs (it holds its file's
  // lock), and one of another movie, keep their files.
  const QString runningPart = dir.filePath(QStringLiteral(".walk.avi.Run123.part"));
  const QString otherPart = dir.filePath(QStringLiteral(".other.avi.Abc123.part"));
  QFile(otherPart).open(QIODevice::WriteOnly);
  QFile running(runningPart);
  ASSERT_TRUE(running.open(QIODevice::WriteOnly));
  ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);

  CreateAvi movie(host);
  ASSERT_TRUE(movie.Start(path, nullptr, nullptr));
  EXPECT_FALSE(QFile::exists(dir.filePath(killedPart)));
  EXPECT_TRUE(QFile::exists(runningPart));
  EXPECT_TRUE(QFile::exists(otherPart));
  EXPECT_EQ(Contents(path), kOldMovie) << "replaced only once the new movie is whole";
  ASSERT_TRUE(movie.RecordFrame());
  ASSERT_TRUE(movie.Finish());
  EXPECT_NE(Contents(path), kOldMovie);
  running.close();
  EXPECT_EQ(FilesIn(dir.path()),
            QStringList({QStringLiteral(".other.avi.Abc123.part"),
                         QStringLiteral(".walk.avi.Run123.part"), QStringLiteral("walk.avi")}));
}

}  // namespace
