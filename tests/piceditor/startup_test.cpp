// Dantrel's start-up values: the command line, the path a handed-off
// picture takes, the help file's place, and the result file with the paths
// it refuses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "piceditor/app/startup.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/streams.h"

namespace {

using dantrel::CmdLine;

// Checks what start-up settles before a picture is opened and what it hands back at the end.
// Argument lists are parsed into the hand-off values, and folder rules are tried against real
// folders and links, because they depend on what is on disk. The result file tests then write into
// a temporary folder of their own, comparing exact bytes or, for refused paths, the absence of a
// file and a log line naming it. Tests that change the current folder or the environment put them
// back, since both belong to the whole process.
struct CmdLineCase {
  const char* name;
  QStringList arguments;
  QString resultFile, callerName, targetFolder, targetPath, openPath;
};

// After the exec switch the arguments fill the fields by position: result file, caller, target
// folder, target path, picture to open. Other switches in between take no place, and a second exec
// starts the list over. The folder comes out with a closing slash whether or not it was given one.
TEST(CmdLineTest, ArgumentListsSettleTheHandOffValues) {
  const QString r = QStringLiteral("/t/temp1_2.tmp");
  const QString folder = QStringLiteral("/pics");
  const QString target = QStringLiteral("/pics/a.png");
  const QString copy = QStringLiteral("/t/temp1_3.tga");
  // Result file and caller count only as a pair: if one is missing or empty both stay empty, while
  // the rest of the list is kept. Outside the list an argument with a known picture extension sets
  // both the target and the open path, and the last one wins. Inside the list names are taken by
  // position, so even a.png becomes the result file.
  const CmdLineCase cases[] = {
      {"full hand-off", {"-exec", r, "Caller", folder, target, copy},
       r, "Caller", "/pics/", target, copy},
      {"exec in any case, with a slash", {"/ExEc", r, "Caller", "/pics/", target, copy},
       r, "Caller", "/pics/", target, copy},
      {"names with spaces stay whole", {"-exec", "/t 1/temp1_2.tmp", "Hortane Pro", "/my pics",
                                        "/my pics/a b.png", "/t 1/temp1_3.tga"},
       "/t 1/temp1_2.tmp", "Hortane Pro", "/my pics/", "/my pics/a b.png", "/t 1/temp1_3.tga"},
      {"only a result file", {"-exec", r}, "", "", "", "", ""},
      {"result file and caller", {"-exec", r, "Caller"}, r, "Caller", "", "", ""},
      {"no caller name", {"-exec", r, "", folder, target, copy}, "", "", "/pics/", target, copy},
      {"a second exec starts again", {"-exec", "/t/old.tmp", "-exec", r, "Caller", folder,
                                      target, copy},
       r, "Caller", "/pics/", target, copy},
      {"other switches are skipped", {"-exec", r, "-p", "Caller", "-x", folder, target, copy},
       r, "Caller", "/pics/", target, copy},
      {"a picture after the list", {"-exec", r, "Caller", folder, target, copy, "/b/c.PNG"},
       r, "Caller", "/pics/", "/b/c.PNG", "/b/c.PNG"},
      {"picture alone", {"/home/me/photo.JPG"}, "", "", "", "/home/me/photo.JPG",
       "/home/me/photo.JPG"},
      {"jpeg is no picture extension", {"photo.jpeg"}, "", "", "", "", ""},
      {"the last picture wins", {"a.bmp", "notes.txt", "b.tga"}, "", "", "", "b.tga", "b.tga"},
      {"the list swallows picture names", {"-exec", "a.png", "b.png"}, "a.png", "b.png", "", "",
       ""},
      {"long paths are kept whole", {QString(300, u'x') + ".png"}, "", "", "",
       QString(300, u'x') + ".png", QString(300, u'x') + ".png"},
  };
  for (const CmdLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    CmdLine line;
    line.Parse(c.arguments);
    EXPECT_EQ(line.resultFile, c.resultFile);
    EXPECT_EQ(line.callerName, c.callerName);
    EXPECT_EQ(line.targetFolder, c.targetFolder);
    EXPECT_EQ(line.targetPath, c.targetPath);
    EXPECT_EQ(line.openPath, c.openPath);
  }
}

// A leading dash makes a switch, but a leading slash does so only for the exact word exec in
// either case. Otherwise an absolute path such as /pics or /execute would be dropped as an unknown
// switch.
TEST(CmdLineTest, AbsolutePathsAreNotSwitches) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    QString argument;
    bool isSwitch;
  } cases[] = {
      {"-exec", true},   {"/exec", true},          {"/EXEC", true},
      {"-", true},       {"/", false},             {"/home/me/a.png", false},
      {"/a.png", false}, {dir.path(), false},      {"a.png", false},
      {"", false},       {"/exec/a.png", false},   {"/pics", false},
      {"/p", false},     {"/execute", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CmdLine::IsSwitch(c.argument), c.isSwitch) << c.argument.toStdString();
  }
}

TEST(CmdLineTest, TheProgramPathIsSkipped) {
  // The program's own path ends in a picture extension here, so it would be opened as a picture if
  // the first argument were not left out.
  EXPECT_TRUE(CmdLine::FromProcessArguments({"/opt/dantrel/viewer.png"}).openPath.isEmpty());
  EXPECT_EQ(CmdLine::FromProcessArguments({"/opt/dantrel/dantrel", "x.tga"}).openPath,
            QStringLiteral("x.tga"));
}

// Each test gets a temporary folder of its own, which is deleted with the fixture. Folder() adds
// the closing slash that the temporary folder's path lacks.
class StartupFolderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Folder() const { return dir_.path() + QLatin1Char('/'); }
  QTemporaryDir dir_;
};

// The target path is kept only if its folder really lies in the hand-off folder; otherwise just
// its file name is used, placed in that folder. Sub/../../a.png starts with the right text but
// resolves to the parent, so it becomes a.png in the folder. The same folder written in another
// case is accepted by its text alone.
TEST_F(StartupFolderTest, HandOffDocumentPathFollowsTheFolderOnDisk) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Sub/Deeper"));
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  ASSERT_TRUE(QFile::link(outside.path(), Folder() + "Link"));
  const QString f = Folder();
  const struct {
    QString targetPath;
    QString expected;
  } cases[] = {
      {f + "a.png", f + "a.png"},
      {f.toUpper() + "a.png", f.toUpper() + "a.png"},  // same text in another case
      {f + "Sub/a.png", f + "Sub/a.png"},
      {f + "Sub/Deeper/a.png", f + "Sub/Deeper/a.png"},
      {f + "Missing/a.png", f + "a.png"},
      {f + "Sub/../../a.png", f + "a.png"},  // leads out of the folder
      {f + "Link/a.png", f + "a.png"},       // a link to a folder outside
      {outside.path() + "/a.png", f + "a.png"},
      {"a.png", f + "a.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dantrel::HandOffDocumentPath(f, c.targetPath), c.expected)
        << c.targetPath.toStdString();
  }
}

// Both paths are resolved on disk first, so a/b/../.. is the folder itself, which counts as
// inside. The pair a and ab shows that a shared text prefix is not enough. Missing or empty paths
// are never inside.
TEST_F(StartupFolderTest, FolderInsideComparesCanonicalPaths) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("a/b"));
  ASSERT_TRUE(QDir(dir_.path()).mkpath("ab"));
  const QString f = Folder();
  const struct {
    QString folder, candidate;
    bool inside;
  } cases[] = {
      {f, f + "a/", true},         {f, f + "a/b", true},    {f, f, true},
      {f + "a", f + "ab", false},  {f + "a", f, false},     {f, f + "missing/", false},
      {f, f + "a/b/../..", true},  {"", f, false},          {f, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dantrel::IsFolderInside(c.folder, c.candidate), c.inside)
        << c.folder.toStdString() << " / " << c.candidate.toStdString();
  }
}

TEST_F(StartupFolderTest, StartFolderIsTheCurrentFolderWithItsSeparator) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  const QString start = dantrel::SettleStartFolder();
  // Compared with the current folder as Qt reports it, since the temporary path may be spelled
  // differently if it runs through a link.
  EXPECT_EQ(start, QDir::currentPath() + QLatin1Char('/'));
  EXPECT_EQ(dantrel::MakeAbsolutePath("x.png"), start + "x.png");
  // The current folder and the stored start folder are process-wide, so both go back to what they
  // were for the tests that follow.
  QDir::setCurrent(before);
  dantrel::SetStartFolder(before);
}

// The result file, with the system's temporary folder moved into a folder
// of the test's own so that "outside" can be tried too.
class ResultFileTest : public dantreltest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkpath("tmp"));
    ASSERT_TRUE(QDir(root_.path()).mkpath("other"));
    oldTmp_ = qgetenv("TMPDIR");
    // Tells an unset variable from an empty one, so that TearDown can remove it again instead of
    // leaving it set to nothing.
    hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
    // Qt's temporary folder follows this variable, which makes tmp the accepted folder and its
    // sibling other an outside one.
    qputenv("TMPDIR", (root_.path() + "/tmp").toLocal8Bit());
  }
  void TearDown() override {
    if (hadTmp_)
      qputenv("TMPDIR", oldTmp_);
    else
      qunsetenv("TMPDIR");
    AppFixture::TearDown();
  }
  QString Tmp(const QString& name) const { return root_.path() + "/tmp/" + name; }
  QString Other(const QString& name) const { return root_.path() + "/other/" + name; }
  // A file that cannot be opened reads as empty, so an empty result alone does not prove that the
  // file exists.
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Looks for the file name only, in all lines collected so far; tests that check several paths
  // clear the log before each.
  bool LoggedAbout(const QString& path) const {
    for (const QString& line : logLines_) {
      if (line.contains(QFileInfo(path).fileName())) return true;
    }
    return false;
  }
  QTemporaryDir root_;
  QByteArray oldTmp_;
  bool hadTmp_ = false;
};

// The file is the two-byte mark FF FE followed by the path in UTF-16, low byte first: é, U+00E9,
// is written as E9 00. There is no terminator.
TEST_F(ResultFileTest, HoldsTheMarkAndThePathInUtf16) {
  const QString result = Tmp("temp4_512.tmp");
  const QString saved = QStringLiteral("/pics/Sub/\u00e9t\u00e9.png");
  ASSERT_TRUE(dantrel::WriteResultFile(result, saved, false, dantrel::ResultFileFolders({})));
  QByteArray expected("\xFF\xFE", 2);
  for (const QChar c : saved)
    expected.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  EXPECT_EQ(Read(result), expected);

  // An existing (longer) file is emptied first.
  ASSERT_TRUE(dantrel::WriteResultFile(result, "/a.png", false, dantrel::ResultFileFolders({})));
  // The length is given because the text contains zero bytes: 2 for the mark and 6 characters of 2
  // bytes make 14. Leftovers of the longer first path would make the file longer than that.
  EXPECT_EQ(Read(result), QByteArray("\xFF\xFE/\0a\0.\0p\0n\0g\0", 14));
}

// Having nothing to report is not a failure: the call returns true and creates no file. A false
// result is kept for paths that are refused or cannot be written.
TEST_F(ResultFileTest, NothingIsWrittenUnlessTheDocumentWasSaved) {
  const QString result = Tmp("temp4_512.tmp");
  const QStringList folders = dantrel::ResultFileFolders({});
  const struct {
    const char* name;
    QString resultFile, documentPath;
    bool modified;
  } cases[] = {
      {"modified", result, "/pics/a.png", true},
      {"untitled", result, "Untitled", false},
      {"untitled in another case", result, "UNTITLED", false},
      {"no result file", "", "/pics/a.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(dantrel::WriteResultFile(c.resultFile, c.documentPath, c.modified, folders));
    EXPECT_FALSE(QFileInfo::exists(result));
  }
}

// A handed-over copy with a temporary name adds its own folder to the accepted ones. With
// picture.tga only the system's temporary folder remains, so an ordinary picture does not widen
// where the result may go.
TEST_F(ResultFileTest, TheCallersFolderBesideTheCopyIsAccepted) {
  // The design programs make the result file next to the copy they hand over.
  QFile copy(Other("temp7_99.tga"));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.close();
  const QStringList folders = dantrel::ResultFileFolders(copy.fileName());
  EXPECT_TRUE(dantrel::WriteResultFile(Other("temp7_100.tmp"), "/a.png", false, folders));
  EXPECT_TRUE(QFileInfo::exists(Other("temp7_100.tmp")));

  // A copy not named as theirs opens no other folder.
  QFile plain(Other("picture.tga"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_EQ(dantrel::ResultFileFolders(plain.fileName()), QStringList{QDir::tempPath()});
}

TEST_F(ResultFileTest, RefusedPathsWriteNothing) {
  QTemporaryDir target;
  ASSERT_TRUE(target.isValid());
  const QString victim = target.path() + "/victim.txt";
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("keep");
  file.close();
  // The link and the folder below carry acceptable names in the accepted folder, so only what they
  // are on disk can get them refused. Writing through the link would overwrite the file outside,
  // whose content is checked at the end.
  ASSERT_TRUE(QFile::link(victim, Tmp("temp1_1.tmp")));
  ASSERT_TRUE(QDir(root_.path()).mkpath("tmp/temp1_2.tmp"));
  // This folder exists, so the path below it is refused for its depth and not because the folder
  // is missing.
  ASSERT_TRUE(QDir(root_.path()).mkpath("tmp/below"));

  const QStringList folders = dantrel::ResultFileFolders({});
  const struct {
    const char* name;
    QString path;
  } cases[] = {
      {"outside the temporary folder", Other("temp1_3.tmp")},
      {"below the temporary folder", Tmp("below/temp1_3.tmp")},
      {"climbing out", Tmp("../other/temp1_3.tmp")},
      {"a link", Tmp("temp1_1.tmp")},
      {"a folder", Tmp("temp1_2.tmp")},
      {"not a temporary name", Tmp("result.txt")},
      {"another extension", Tmp("temp1_3.tga")},
      {"missing folder", Tmp("gone/temp1_3.tmp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logLines_.clear();
    EXPECT_FALSE(dantrel::WriteResultFile(c.path, "/a.png", false, folders));
    EXPECT_TRUE(LoggedAbout(c.path));
  }
  EXPECT_EQ(Read(victim), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo::exists(Other("temp1_3.tmp")));
  EXPECT_FALSE(QFileInfo::exists(Tmp("below/temp1_3.tmp")));
  EXPECT_FALSE(QFileInfo::exists(Tmp("temp1_3.tga")));
}

TEST_F(ResultFileTest, AFileThatCannotBeWrittenIsReported) {
  const QStringList folders = dantrel::ResultFileFolders({});
  // A name too long for the file system fails whoever runs the test.
  const QString tooLong = Tmp("temp" + QString(300, u'1') + "_1.tmp");
  // The name has the accepted temporary form and the right folder, so the failure has to come from
  // opening the file and must still be logged.
  EXPECT_FALSE(dantrel::WriteResultFile(tooLong, "/a.png", false, folders));
  EXPECT_TRUE(LoggedAbout(tooLong));

  if (geteuid() == 0) return;  // the owner's rights do not hold for root
  const QString readOnly = Tmp("temp2_2.tmp");
  QFile file(readOnly);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Removing the write permission makes the open fail for an ordinary user; the path itself is one
  // that would be accepted.
  ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
  logLines_.clear();
  EXPECT_FALSE(dantrel::WriteResultFile(readOnly, "/a.png", false, folders));
  EXPECT_TRUE(LoggedAbout(readOnly));
}

}  // namespace
