/*
 * Exercises file writing that replaces a file as a whole and file reading that stops at a limit,
 * against real files, devices, pipes, mounts and permissions. The failure tests provoke an error
 * and check that the reported cause and message fit it, that old contents survive and that no
 * temporary file is left. Where an error cannot be provoked, the functions that turn an error
 * number or a place into a cause are called directly. Cases that need rights or system files the
 * machine may lack are skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/fileio.h"
#include "support/smallmount.h"

using platform::FileErrorCause;

namespace {

// Every test gets a temporary folder of its own, which QTemporaryDir deletes with its contents at
// the end.
class FileIo : public testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // A failed ASSERT returns from this helper only. The test is marked as failed, but it runs on
  // without the file.
  static void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A file that cannot be opened gives the same empty array as an empty file, so a caller that
  // needs to tell them apart must check for it.
  static QByteArray Get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

TEST_F(FileIo, ReplacesTheFileAndLeavesNoTemporaryFile) {
  const QString path = Path(QStringLiteral("design.hzp"));
  // The outputs start with values a success must not leave behind, which shows that the call
  // resets them and does not only fill them on failure.
  QString error = QStringLiteral("stale");
  FileErrorCause cause = FileErrorCause::kInUse;
  ASSERT_TRUE(platform::WriteFileAtomically(path, "first version", &error, &cause));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(cause, FileErrorCause::kNone);
  // The length is given because the text holds a zero byte, where a plain C string would end: 3 +
  // 1 + 5 = 9 bytes.
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray("two\0bytes", 9), &error));
  EXPECT_EQ(Get(path), QByteArray("two\0bytes", 9));
  // Hidden files are listed as well, since the temporary files of a save begin with a dot.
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
  // Linux file systems commonly allow 255 bytes for one name, so 300 characters cannot be created.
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
    // The setup runs just before its own write, so a case does not see what later cases prepare.
    c.setUp();
    QString error;
    FileErrorCause cause = FileErrorCause::kNone;
    EXPECT_FALSE(platform::WriteFileAtomically(c.path, "new", &error, &cause)) << c.what;
    EXPECT_EQ(cause, c.cause) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    // An empty message in the table means that only the cause is compared; some error text is
    // still required.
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
  // Entries can be removed from a folder only while it is writable, so the permission is given
  // back before the temporary folder is deleted.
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
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. A negative limit
  // refuses the file and does not mean "no limit".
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
    // A failed read must empty the output and not leave the old bytes, so it starts with some. The
    // cause likewise starts with a value that no row expects.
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

// A file is read whole whatever its size told beforehand: more than one
// look at the file (a file larger than a read step), none at all (the
// system's files of no size), or more than the file holds (the kernel's
// attribute files give a page). The limit holds for each.
TEST_F(FileIo, ReadsFilesWhoseSizeTellsTooLittleOrTooMuch) {
  const QString large = Path(QStringLiteral("large.bin"));
  QByteArray pattern;
  // The term i / 256 makes neighbouring blocks of 256 bytes differ: byte 0 is 0, and byte 256 is
  // the low byte of 1792 + 1, which is 1. A block read twice, dropped or swapped with its
  // neighbour therefore shows in the comparison.
  for (int i = 0; i < 300000; ++i) pattern.append(static_cast<char>(i * 7 + i / 256));
  Put(large, pattern);
  // The row with a limit of 8 relies on the test's own command line being longer than that.
  const QString noSize = QStringLiteral("/proc/self/cmdline");
  const QString shortOfItsSize = QStringLiteral("/sys/devices/system/cpu/online");
  struct Case {
    QString path;
    qint64 limit;  // -1: the size of what the file holds
    FileErrorCause cause;
  };
  const std::vector<Case> cases = {
      {large, -1, FileErrorCause::kNone},
      {large, pattern.size() - 1, FileErrorCause::kTooLarge},
      {noSize, 1 << 20, FileErrorCause::kNone},
      {noSize, 8, FileErrorCause::kTooLarge},
      {shortOfItsSize, 1 << 20, FileErrorCause::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.limit));
    if (!QFileInfo::exists(c.path)) continue;  // no such system file here
    // What QFile reads serves as the reference, since the size reported for these files cannot.
    // For the rows with -1 its length becomes the limit, so the large file is read with exactly
    // 300000 allowed, while the next row allows one byte less and must fail.
    const QByteArray held = Get(c.path);
    ASSERT_FALSE(held.isEmpty());
    QByteArray out("junk");
    FileErrorCause cause = FileErrorCause::kInUse;
    const bool ok = platform::ReadWholeFile(c.path, c.limit < 0 ? held.size() : c.limit, &out,
                                            nullptr, &cause);
    EXPECT_EQ(cause, c.cause);
    EXPECT_EQ(ok, c.cause == FileErrorCause::kNone);
    EXPECT_EQ(out, ok ? held : QByteArray());
  }
}

}  // namespace

// ---- The real cause of a failed write, and the temporary files of saves.

namespace {

// Makes a folder immutable for one scope (nothing can be created or renamed
// in it, whoever asks); false when the file system or our rights do not
// allow it.
class ImmutableFolder {
 public:
  // The present flags are read first, so that only the immutable bit is added to them. If a step
  // fails, set_ stays false and the folder is left as it was; the descriptor stays open for the
  // destructor.
  explicit ImmutableFolder(const QString& folder) {
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_IMMUTABLE_FL;
    set_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  // Clears the bit again, without which the temporary folder could not be deleted. This happens at
  // the end of the test body, before the fixture's folder goes.
  ~ImmutableFolder() {
    if (set_) {
      int flags = 0;
      ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsSet() const { return set_; }

 private:
  int fd_ = -1;
  bool set_ = false;
};

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  // _exit leaves the child at once, without running the exit handlers or flushing the output
  // buffers it copied from the test program.
  if (child == 0) _exit(0);
  // Waiting removes the child's entry from the process table. Until then its id would still count
  // as an existing process.
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST_F(FileIo, FailedWritesNameWhatTheSystemSaid) {
  struct Case {
    const char* what;
    QString path;
    FileErrorCause cause;
    QString message;  // empty: not compared
  };
  const QString readOnlyFolder = Path(QStringLiteral("ro"));
  QDir().mkpath(readOnlyFolder);
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner);
  const QString pipe = Path(QStringLiteral("pipe"));
  // Opening a pipe for writing normally blocks until someone reads from it, so a writer that
  // opened this one would hang here and not just report the wrong cause.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  std::vector<Case> cases = {
      // Written in place (a device cannot be replaced); the device is full.
      {"full disk", QStringLiteral("/dev/full"), FileErrorCause::kDiskFull,
       QStringLiteral("Error writing /dev/full. The disk is full.")},
      // No write permission at all: read-only, for the super-user too.
      {"read-only folder", readOnlyFolder + QStringLiteral("/a.txt"), FileErrorCause::kReadOnly,
       QString()},
      {"a pipe in the way", pipe, FileErrorCause::kBadPath, QString()},
  };
  const QString lockedFolder = Path(QStringLiteral("locked"));
  QDir().mkpath(lockedFolder);
  // Stays in force to the end of the test, so the check that nothing was left behind still sees
  // the folder locked.
  ImmutableFolder locked(lockedFolder);
  // Setting the flag needs special rights and a file system that knows it. Without them this one
  // case is left out and the others still run.
  if (locked.IsSet()) {
    cases.push_back({"no permission", lockedFolder + QStringLiteral("/a.txt"),
                     FileErrorCause::kNoPermission,
                     QStringLiteral("Error writing %1/a.txt. You do not have permission to write "
                                    "there.")
                         .arg(lockedFolder)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    FileErrorCause cause = FileErrorCause::kNone;
    EXPECT_FALSE(platform::WriteFileAtomically(c.path, "new", &error, &cause));
    EXPECT_EQ(cause, c.cause);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(error, c.message);
    }
  }
  // Nothing was left in the folders.
  EXPECT_TRUE(QDir(lockedFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(QDir(readOnlyFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(FileIoCauses, ErrorNumbersThatCannotBeMadeHereMapToTheirCause) {
  struct Case {
    int error;
    FileErrorCause cause;
  };
  // Here the number alone decides, with no path to look at: EACCES gives kNoPermission, while the
  // same number together with a path on a read-only mount gives kReadOnlyFileSystem in the next
  // test.
  const std::vector<Case> cases = {
      {EDQUOT, FileErrorCause::kDiskFull},   {EROFS, FileErrorCause::kReadOnlyFileSystem},
      {EBUSY, FileErrorCause::kInUse},       {ETXTBSY, FileErrorCause::kInUse},
      {EACCES, FileErrorCause::kNoPermission}, {EIO, FileErrorCause::kWriteFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::CauseOfWriteError(c.error), c.cause) << c.error;
  }
}

// A full disk and a read-only mount, each with an old file that a save must
// keep: the cause is named as the system gave it, also where an access
// check would answer "permission denied" (a writable file on a read-only
// mount), and where the writer kept no error number.
TEST_F(FileIo, AFullDiskAndAReadOnlyMountAreNamed) {
  struct Case {
    const char* what;
    bool readOnly;  // else full
    const char* file;
    FileErrorCause cause;
    const char* message;
  };
  const Case cases[] = {
      {"full disk, old file", false, "old.txt", FileErrorCause::kDiskFull, "The disk is full."},
      {"full disk, new file", false, "new.txt", FileErrorCause::kDiskFull, "The disk is full."},
      {"read-only mount, old file", true, "old.txt", FileErrorCause::kReadOnlyFileSystem,
       "The disk is read-only (a read-only file system)."},
      {"read-only mount, new file", true, "new.txt", FileErrorCause::kReadOnlyFileSystem,
       "The disk is read-only (a read-only file system)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The label becomes the folder name, with hyphens for the blanks, so each case mounts a disk
    // of its own.
    const QString folder = Path(QString::fromLatin1(c.what).replace(u' ', u'-'));
    SmallMount disk(folder);
    if (!disk.Mounted()) GTEST_SKIP() << "no mount namespace for the test";
    ASSERT_TRUE(disk.Put(QStringLiteral("old.txt"), "old contents"));
    // The old file has to be written before the disk is filled or made read-only, as it could not
    // be written afterwards.
    ASSERT_TRUE(c.readOnly ? disk.MakeReadOnly() : disk.Fill());
    const QString path = folder + u'/' + QLatin1String(c.file);
    QString error;
    FileErrorCause cause = FileErrorCause::kNone;
    EXPECT_FALSE(platform::WriteFileAtomically(path, QByteArray(8192, 'n'), &error, &cause));
    EXPECT_EQ(cause, c.cause);
    EXPECT_EQ(error, QStringLiteral("Error writing %1. %2").arg(path, QLatin1String(c.message)));
    EXPECT_EQ(Get(folder + QStringLiteral("/old.txt")), "old contents");
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QStringLiteral(".tmp")), QStringList());
    // The place tells the cause when the error number does not.
    EXPECT_EQ(platform::CauseOfFailedWrite(path, c.readOnly ? EACCES : 0), c.cause);
  }
}

TEST_F(FileIo, ThePlaceOfAFailedWriteNamesItsCause) {
  const QString readOnlyFolder = Path(QStringLiteral("ro"));
  QDir().mkpath(readOnlyFolder);
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner);
  Put(Path(QStringLiteral("plain.txt")), "old");
  struct Case {
    const char* what;
    QString path;
    int error;
    FileErrorCause cause;
  };
  // An error of 0 stands for a writer that kept no number, so the place must explain the failure.
  // ENOSPC on a writable file shows that a telling number is enough by itself, and EIO with
  // nothing wrong at the place falls back to the general write failure.
  const Case cases[] = {
      {"missing folder", Path(QStringLiteral("no/such/a.txt")), ENOENT, FileErrorCause::kBadPath},
      {"missing folder, no error kept", Path(QStringLiteral("no/such/a.txt")), 0,
       FileErrorCause::kBadPath},
      {"read-only folder", readOnlyFolder + QStringLiteral("/a.txt"), 0,
       FileErrorCause::kReadOnly},
      {"a folder where the file should be", Path(QString()), 0, FileErrorCause::kBadPath},
      {"disk full as the error says", Path(QStringLiteral("plain.txt")), ENOSPC,
       FileErrorCause::kDiskFull},
      {"nothing explains it", Path(QStringLiteral("plain.txt")), EIO,
       FileErrorCause::kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::CauseOfFailedWrite(c.path, c.error), c.cause);
  }
  // A place that could be written gives no cause, which is what lets the error number or the
  // general failure decide.
  EXPECT_EQ(platform::CauseOfUnwritablePlace(Path(QStringLiteral("plain.txt"))),
            FileErrorCause::kNone);
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileIo, ReplacingKeepsTheFilesPermissionsAndItsLink) {
  const QString path = Path(QStringLiteral("design.hzp"));
  Put(path, "old");
  // Owner read and write plus group read is 0640. A newly created file commonly gets other
  // permissions, so a replacement that did not copy them would be noticed.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  const QString link = Path(QStringLiteral("link.hzp"));
  ASSERT_TRUE(QFile::link(path, link));

  // The write goes to the link, but the file it points to must be replaced. Renaming a new file
  // over the link itself would turn it into a plain file and leave the design with its old
  // contents.
  ASSERT_TRUE(platform::WriteFileAtomically(link, "new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Get(path), "new");
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // The mask drops the file type bits and keeps the permissions along with the set-id and sticky
  // bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileIo, TemporaryFilesOfKilledSavesAreRemovedAtTheNextSave) {
  const QString path = Path(QStringLiteral("garden.hzp"));
  Put(path, "old");
  // A process that has ended marks a leftover as abandoned, while the test's own id stands for a
  // save still under way.
  const QString ended = QString::number(EndedProcess());
  const QString self = QString::number(getpid());
  // A killed save of this design, and what must stay: a save still running
  // here and in another process (1 always runs), the same leftover of
  // another design, and names that are not ours.
  const QString leftover = QStringLiteral(".garden.hzp~save-%1-a1b2c3.tmp").arg(ended);
  // Each name departs from the removable leftover in one respect: a living process in the first
  // two, then another design, another ending, seven characters where six belong, and no leading
  // dot. A looser match would delete one of them.
  const QStringList kept = {
      QStringLiteral(".garden.hzp~save-%1-zzzzzz.tmp").arg(self),
      QStringLiteral(".garden.hzp~save-1-qwerty.tmp"),
      QStringLiteral(".other.hzp~save-%1-a1b2c3.tmp").arg(ended),
      QStringLiteral(".garden.hzp~save-%1-a1b2c3.bak").arg(ended),
      QStringLiteral(".garden.hzp~save-%1-toolong.tmp").arg(ended),
      QStringLiteral("garden.hzp~save-%1-a1b2c3.tmp").arg(ended),
  };
  for (const QString& name : kept + QStringList{leftover}) Put(Path(name), "part");

  ASSERT_TRUE(platform::WriteFileAtomically(path, "new"));
  EXPECT_EQ(Get(path), "new");
  EXPECT_FALSE(QFile::exists(Path(leftover)));
  for (const QString& name : kept) EXPECT_TRUE(QFile::exists(Path(name))) << name.toStdString();

  // The same clearing on its own (a design being opened).
  Put(Path(leftover), "part");
  // Returns the number of files removed. It is 1 although the six names above still lie in the
  // folder, and 0 on the second call, when nothing is left to clear.
  EXPECT_EQ(platform::RemoveLeftoverTempFiles(path), 1);
  EXPECT_FALSE(QFile::exists(Path(leftover)));
  EXPECT_EQ(platform::RemoveLeftoverTempFiles(path), 0);
}
