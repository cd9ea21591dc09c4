#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>
#include <vector>

#include "platform/fileio.h"

using platform::FileErrorCause;

namespace {

class FileIo : public testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }

  static void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  static QByteArray Get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

TEST_F(FileIo, ReplacesTheFileAndLeavesNoTemporaryFile) {
  const QString path = Path(QStringLiteral("design.hzp"));
  QString error = QStringLiteral("stale");
  FileErrorCause cause = FileErrorCause::kInUse;
  ASSERT_TRUE(platform::WriteFileAtomically(path, "first version", &error, &cause));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(cause, FileErrorCause::kNone);
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("two\0bytes", 9), &error));
  EXPECT_EQ(Get(path), QByteArray("two\0bytes", 9));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("design.hzp")});
}

TEST_F(FileIo, FailuresNameTheirCauseAndKeepTheOldFile) {
  struct Case {
    const char* what;
    QString path;
    std::function<void()> setUp;
    FileErrorCause cause;
    QString message;
  };
  const QString readOnly = Path(QStringLiteral("locked.ini"));
  const QString folder = Path(QStringLiteral("folder"));
  const QString noFolder = Path(QStringLiteral("missing/file.txt"));
  const QString longName = Path(QString(300, u'x'));
  const std::vector<Case> cases = {
      {"read-only file", readOnly,
       [&] {
         Put(readOnly, "old");
         QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
       },
       FileErrorCause::kReadOnly,
       QStringLiteral("Error writing %1. The file is read-only.").arg(readOnly)},
      {"missing folder", noFolder, [] {}, FileErrorCause::kBadPath,
       QStringLiteral("Error writing %1. Make sure the path and filename are correct.")
           .arg(noFolder)},
      {"a folder in the way", folder, [&] { QDir().mkpath(folder); }, FileErrorCause::kBadPath,
       QString()},
      {"empty path", QString(), [] {}, FileErrorCause::kBadPath, QString()},
      {"name too long", longName, [] {}, FileErrorCause::kBadPath, QString()},
  };
  for (const Case& c : cases) {
    c.setUp();
    QString error;
    FileErrorCause cause = FileErrorCause::kNone;
    EXPECT_FALSE(platform::WriteFileAtomically(c.path, "new", &error, &cause)) << c.what;
    EXPECT_EQ(cause, c.cause) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    if (!c.message.isEmpty()) {
      EXPECT_EQ(error, c.message) << c.what;
    }
  }
  EXPECT_EQ(Get(readOnly), "old");
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(FileIo, ReadOnlyFolderIsReportedAsReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "the super-user may write into read-only folders";
  const QString folder = Path(QStringLiteral("ro"));
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  FileErrorCause cause = FileErrorCause::kNone;
  EXPECT_FALSE(
      platform::WriteFileAtomically(folder + QStringLiteral("/a.txt"), "x", nullptr, &cause));
  EXPECT_EQ(cause, FileErrorCause::kReadOnly);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileIo, ReadsWholeFilesWithinTheLimit) {
  const QString path = Path(QStringLiteral("data.bin"));
  const QByteArray bytes("0123456789");
  Put(path, bytes);
  struct Case {
    QString path;
    qint64 limit;
    FileErrorCause cause;
  };
  const std::vector<Case> cases = {
      {path, 10, FileErrorCause::kNone},
      {path, 1 << 20, FileErrorCause::kNone},
      {path, 9, FileErrorCause::kTooLarge},
      {path, -1, FileErrorCause::kTooLarge},
      {Path(QStringLiteral("missing.bin")), 100, FileErrorCause::kNotFound},
      {QString(), 100, FileErrorCause::kNotFound},
      {dir_.path(), 100, FileErrorCause::kReadFailed},
      // A device without a size: the read itself stops at the limit.
      {QStringLiteral("/dev/zero"), 3 << 20, FileErrorCause::kTooLarge},
  };
  for (const Case& c : cases) {
    QByteArray out("junk");
    QString error;
    FileErrorCause cause = FileErrorCause::kInUse;
    const bool ok = platform::ReadWholeFile(c.path, c.limit, &out, &error, &cause);
    EXPECT_EQ(ok, c.cause == FileErrorCause::kNone) << c.path.toStdString() << " " << c.limit;
    EXPECT_EQ(cause, c.cause) << c.path.toStdString() << " " << c.limit;
    EXPECT_EQ(out, ok ? bytes : QByteArray());
    if (!ok) {
      EXPECT_EQ(error, QStringLiteral("Error opening %1").arg(c.path));
    }
  }
}

}  // namespace
