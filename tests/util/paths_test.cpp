/*
 * Checks the translation between stored data paths, which use backslashes and any case, and real
 * paths on disk, along with helpers that create, compare, name and delete files. PathsTest gives
 * each test a FakeApp with separate program, documents and custom-data folders. NormalizeDataPath
 * turns a stored path into a real one, MakePathRelative goes the other way, and both log and
 * return an empty string for a path that leaves the data folders. The PathNames tests run without
 * a fake application and mostly compare text with text. The later tests create real files, and
 * their steps build on each other, so the order within a test matters.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>
#include <utility>

#include "support/qtprint.h"

#include "support/fakeapp.h"
#include "util/timer.h"

namespace {

// Creates the parent folders and an empty file; an existing file is truncated. The ASSERT macros
// end this helper only, so the calling test goes on after a failure.
void MakeFile(const QString& path, const QDateTime& modified = QDateTime()) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  // Without a date the file keeps the current time. The time is set while the file is open, as
  // QFile requires.
  if (modified.isValid()) {
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
}

// Fractions and negative values work: 2.9 days is about 250560 seconds back, and -1 gives this
// time tomorrow. Using UTC keeps daylight saving changes out of the arithmetic.
QDateTime DaysAgo(double days) {
  return QDateTime::currentDateTimeUtc().addSecs(static_cast<qint64>(-days * 86400));
}

// The program folder P (with data/ui/CtrlPoint.tga), the documents folder D
// and the custom-data folder C of a fake application.
class PathsTest : public testing::Test {
 protected:
  // The three folder names end in a separator, so tests append relative names to them directly.
  // The one file has mixed case in its name, which lets lookups in another case show that the
  // spelling on disk is returned.
  void SetUp() override {
    P = app.programFolder;
    D = app.DocumentsFolder();
    C = app.CustomDataFolder();
    MakeFile(P + QStringLiteral("data/ui/CtrlPoint.tga"));
  }

  FakeApp app;
  QString P, D, C;
};

TEST_F(PathsTest, NormalizeDataPath) {
  // Names the folder that the expected text is relative to; kNone means the expected text is the
  // whole result.
  enum Root { kNone, kProgram, kDocuments };
  struct Case {
    const char* path;
    Root root;
    const char* expected;
  };
  // Parts that exist take their spelling from disk, as with ctrlpoint.tga, while missing ones keep
  // the spelling given. The custom-data rule needs a separator after the name: "Custom Data" alone
  // and "Custom Datax" both fall under the program folder. Likewise "D:\yd22" is not taken for the
  // developers' folder.
  const Case cases[] = {
      {"", kNone, ""},
      {".\\data\\x.jpg", kProgram, "data/x.jpg"},
      {"./data/x.jpg", kProgram, "data/x.jpg"},
      {"pic.jpg", kProgram, "pic.jpg"},
      {"DATA\\UI\\ctrlpoint.tga", kProgram, "data/ui/CtrlPoint.tga"},
      {"data\\ui\\", kProgram, "data/ui/"},
      {"data\\\\ui\\\\CtrlPoint.tga", kProgram, "data/ui/CtrlPoint.tga"},
      {"custom data\\scene\\custom3.jpg", kDocuments, "Custom Data/scene/custom3.jpg"},
      {"CUSTOM DATA/scene/custom3.jpg", kDocuments, "Custom Data/scene/custom3.jpg"},
      {"Custom Data", kProgram, "Custom Data"},
      {"Custom Datax\\a.jpg", kProgram, "Custom Datax/a.jpg"},
      // The developers' folder stands for the program folder.
      {"D:\\yd\\data\\a.tga", kProgram, "data/a.tga"},
      {"d:\\YD2\\data\\ui\\ctrlpoint.tga", kProgram, "data/ui/CtrlPoint.tga"},
      {"D:\\yd22\\x.jpg", kNone, "D:/yd22/x.jpg"},
      // Other drive paths name nothing here; rooted paths are real paths.
      {"E:\\pictures\\a.jpg", kNone, "E:/pictures/a.jpg"},
      {"\\shared\\a.jpg", kNone, "/shared/a.jpg"},
      {"/home/someone/a.jpg", kNone, "/home/someone/a.jpg"},
  };
  for (const Case& c : cases) {
    QString prefix = c.root == kProgram ? P : c.root == kDocuments ? D : QString();
    EXPECT_EQ(NormalizeDataPath(QString::fromUtf8(c.path)), prefix + QString::fromUtf8(c.expected))
        << c.path;
  }
  // Refused paths are logged, so an empty log confirms that none of these cases went down that
  // route.
  EXPECT_TRUE(app.logLines.isEmpty()) << app.logLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PathsTest, NormalizeDataPathRefusesPathsOutOfTheDataFolders) {
  QTemporaryDir outside;
  MakeFile(outside.path() + QStringLiteral("/secret.txt"));
  // The link sits inside the data folder but leads out of it. The path through it contains no
  // "..", so it can be refused only by looking at where the link goes, and "OUT" must first be
  // matched to "out".
  ASSERT_TRUE(QFile::link(outside.path(), P + QStringLiteral("data/out")));
  const char* cases[] = {"data\\..\\..\\secret.txt", "..\\x.jpg", "Custom Data\\..\\..\\x",
                         "D:\\yd\\..\\x", "data\\OUT\\secret.txt"};
  for (const char* path : cases) {
    // Cleared for each path so that the first log entry belongs to the path being tested.
    app.logLines.clear();
    EXPECT_EQ(NormalizeDataPath(QString::fromUtf8(path)), QString()) << path;
    EXPECT_EQ(MakePathRelative(QString::fromUtf8(path)), QString()) << path;
    ASSERT_FALSE(app.logLines.isEmpty()) << path;
    // The log names the path without the developers' folder. "D:\yd\" is six characters long, so
    // mid(6) leaves "..\x" to look for; the other paths are searched for whole.
    EXPECT_TRUE(app.logLines[0].contains(QString::fromUtf8(path).mid(path[0] == 'D' ? 6 : 0)))
        << app.logLines[0].toStdString();
  }
}

TEST_F(PathsTest, MakePathRelative) {
  struct Case {
    QString path;
    QString expected;
  };
  // Results inside the program or custom-data folder use backslashes and the spelling on disk,
  // while those that stay absolute use forward slashes. A trailing separator is kept, and an empty
  // path stays empty.
  const Case cases[] = {
      {P + QStringLiteral("data/a.tga"), QStringLiteral("data\\a.tga")},
      {P + QStringLiteral("data/ui/"), QStringLiteral("data\\ui\\")},
      {QStringLiteral("data\\UI\\ctrlpoint.tga"), QStringLiteral("data\\ui\\CtrlPoint.tga")},
      {C + QStringLiteral("x.jpg"), QStringLiteral("Custom Data\\x.jpg")},
      {QStringLiteral("custom data\\x.jpg"), QStringLiteral("Custom Data\\x.jpg")},
      // A folder of that name inside the program folder reads back under the
      // documents folder.
      {P + QStringLiteral("Custom Data/x.jpg"), QStringLiteral("Custom Data\\x.jpg")},
      // Elsewhere the path stays absolute, also in the documents folder
      // outside the custom-data folder.
      {D + QStringLiteral("Price Lists/p.txt"), D + QStringLiteral("Price Lists/p.txt")},
      {QStringLiteral("\\elsewhere\\a.jpg"), QStringLiteral("/elsewhere/a.jpg")},
      // Real names that differ in case are other folders here.
      {P.toUpper() + QStringLiteral("data/a.tga"), P.toUpper() + QStringLiteral("data/a.tga")},
      {QString(), QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakePathRelative(c.path), c.expected) << c.path.toStdString();

  // A path already in stored form must survive the trip to a real path and back unchanged, or
  // saved data would drift each time it is loaded and stored.
  for (const QString& stored :
       {QStringLiteral("data\\ui\\CtrlPoint.tga"), QStringLiteral("Custom Data\\scene\\a.jpg")}) {
    EXPECT_EQ(MakePathRelative(NormalizeDataPath(stored)), stored);
  }
  // An entry can carry "|" and further text after the file name; that part is dropped before the
  // path is made relative.
  EXPECT_EQ(MakeEntryPathRelative(P + QStringLiteral("data/tree.qvm|3")),
            QStringLiteral("data\\tree.qvm"));
}

// A stored name in another case reads as the file on disk once the file
// is there. A lookup scope remembers the answers on its own thread while it
// lives; outside every scope, and on other threads, files created or
// removed are seen at once.
TEST_F(PathsTest, LookupScopesRememberAnswersOnlyWhileTheyLive) {
  const QString stored = QStringLiteral("data\\kinds\\OAK.qvm");
  const QString file = P + QStringLiteral("data/kinds/Oak.qvm");
  // The folder exists from the start, so the answers below change with the presence of the file
  // alone.
  QDir().mkpath(P + QStringLiteral("data/kinds"));
  // The real path and the stored form.
  using Answers = std::pair<QString, QString>;
  // Asks in both directions at once, so each check covers the real path and the stored form
  // together.
  const auto ask = [&] { return Answers{NormalizeDataPath(stored), MakePathRelative(stored)}; };
  // While the file is missing there is no spelling on disk to adopt, so OAK stays as stored. Once
  // Oak.qvm exists, both answers switch to that spelling.
  const Answers missing{P + QStringLiteral("data/kinds/OAK.qvm"), stored};
  const Answers present{file, QStringLiteral("data\\kinds\\Oak.qvm")};
  const auto askOnAnotherThread = [&] {
    Answers answers;
    // The lambda writes to a local variable by reference, so the thread has to be joined before
    // the value is read and returned.
    std::thread other([&] { answers = ask(); });
    other.join();
    return answers;
  };

  // Without a scope every change is seen.
  EXPECT_EQ(ask(), missing);
  MakeFile(file);
  EXPECT_EQ(ask(), present);
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_EQ(ask(), missing);

  {
    const DataPathLookupScope outer;
    // This first question inside the scope fixes the answer. The file is created right after it,
    // and the same thread must go on hearing that it is missing.
    EXPECT_EQ(ask(), missing);
    MakeFile(file);
    // Remembered on this thread, also by a nested scope and after it ends
    // ...
    EXPECT_EQ(ask(), missing);
    {
      const DataPathLookupScope inner;
      // The inner scope shares what the outer one remembers; neither its start nor its end may
      // clear those answers.
      EXPECT_EQ(ask(), missing);
    }
    EXPECT_EQ(ask(), missing);
    // ... but not on another one.
    EXPECT_EQ(askOnAnotherThread(), present);
  }
  // Forgotten with the outermost scope.
  EXPECT_EQ(ask(), present);
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_EQ(ask(), missing);

  // A new scope starts with nothing remembered.
  MakeFile(file);
  {
    // The last scope on this thread had remembered the file as missing. Finding it now shows that
    // nothing was carried over.
    const DataPathLookupScope scope;
    EXPECT_EQ(ask(), present);
  }
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_EQ(ask(), missing);
  EXPECT_TRUE(app.logLines.isEmpty()) << app.logLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PathsTest, FoldersOfPaths) {
  // Returns the stored form with its trailing separator. A file directly in the program folder has
  // an empty relative folder, and a path elsewhere keeps its absolute folder.
  EXPECT_EQ(GetRelativeFolder(P + QStringLiteral("data/ui/x.tga")), QStringLiteral("data\\ui\\"));
  EXPECT_EQ(GetRelativeFolder(QStringLiteral("pic.jpg")), QString());
  EXPECT_EQ(GetRelativeFolder(QStringLiteral("/elsewhere/a.jpg")), QStringLiteral("/elsewhere/"));
  // Here the result is the real folder, spelled as on disk. A path that ends in a separator counts
  // as a folder already and is returned as itself, not as its parent.
  EXPECT_EQ(GetFolderOfPath(QStringLiteral("data\\UI\\x.tga")), P + QStringLiteral("data/ui/"));
  EXPECT_EQ(GetFolderOfPath(QStringLiteral("data\\ui\\")), P + QStringLiteral("data/ui/"));
  EXPECT_EQ(GetFolderOfPath(QString()), QString());

  EXPECT_TRUE(IsInCustomDataFolder(QStringLiteral("Custom Data\\scene\\a.jpg")));
  EXPECT_TRUE(IsInCustomDataFolder(C + QStringLiteral("a.jpg")));
  // Lying in the documents folder is not enough; the file has to be below the custom-data folder
  // inside it.
  EXPECT_FALSE(IsInCustomDataFolder(D + QStringLiteral("a.jpg")));
  EXPECT_FALSE(IsInCustomDataFolder(QStringLiteral("data\\a.jpg")));
  EXPECT_FALSE(IsInCustomDataFolder(QString()));
}

TEST(PathNames, NamesAndEntries) {
  struct Case {
    const char* entry;
    const char* path;      // SplitEntryPath
    const char* suffix;    // its suffix output
    const char* fileName;  // GetFileNameOfEntry
    const char* baseName;  // GetFileBaseName of the path part
  };
  // Text from "*" on is handed back as the suffix, whereas "|" and what follows it up to a "*" is
  // dropped: "a.qvm|inst*x" gives "a.qvm" and "*x". A colon ends the folder part just as a slash
  // does, and the base name loses only its last extension, so "x.tar.gz" becomes "x.tar".
  const Case cases[] = {
      {"data\\Rock.JPG*2*10*20*5*-5", "data\\Rock.JPG", "*2*10*20*5*-5", "Rock.JPG", "Rock"},
      {"data/tree.qvm|3", "data/tree.qvm", "", "tree.qvm", "tree"},
      {"a.qvm|inst*x", "a.qvm", "*x", "a.qvm", "a"},
      {"C:x.tar.gz", "C:x.tar.gz", "", "x.tar.gz", "x.tar"},
      {"/a/b.c/noext", "/a/b.c/noext", "", "noext", "noext"},
      {"data\\ui\\", "data\\ui\\", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that an entry without a suffix proves the output is emptied and not
    // merely left alone.
    QString suffix = QStringLiteral("unset");
    QString path = SplitEntryPath(QString::fromUtf8(c.entry), &suffix);
    EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.entry;
    EXPECT_EQ(suffix, QString::fromUtf8(c.suffix)) << c.entry;
    EXPECT_EQ(GetFileNameOfEntry(QString::fromUtf8(c.entry)), QString::fromUtf8(c.fileName))
        << c.entry;
    EXPECT_EQ(GetFileName(path), QString::fromUtf8(c.fileName)) << c.entry;
    EXPECT_EQ(GetFileBaseName(path), QString::fromUtf8(c.baseName)) << c.entry;
    EXPECT_EQ(FileBaseName(path), QString::fromUtf8(c.baseName)) << c.entry;
  }
}

TEST(PathNames, GetFileType) {
  struct Case {
    const char* entry;
    int kind;
  };
  // The suffix is ignored and case does not matter. Only the last extension of the file name
  // counts, so "x.jpg.bak" is unknown, and so is "data.v2\noext", whose dot belongs to the folder.
  const Case cases[] = {
      {"Rock.JPG*2*10*20*5*-5", kFilePicture},
      {"tree.qvm|3", kFileModel},
      {"a.bmp", kFilePicture},
      {"a.QVT", kFilePicture},
      {"a.dds", kFileDds},
      {"d.hzp", kFileDesign},
      {"d.hzq", kFileUnknown},
      {"i.inf", kFileInfo},
      {"t.txt", kFileText},
      {"s.wav", kFileSound},
      {"a.qva", kFileAnimation},
      {"f.sty", kFileStyle},
      {"e.fx", kFileEffect},
      {"m.3DS", kFileImportModel},
      {"m.skp", kFileImportModel},
      {"s.shp", kFileShape},
      {"p.sym", kFileSymbol},
      {"m.avi", kFileAvi},
      {"m.wmv", kFileWmv},
      {"f.fav", kFileFavorites},
      {"noext", kFileUnknown},
      {"data.v2\\noext", kFileUnknown},
      {"", kFileUnknown},
      {"x.jpg.bak", kFileUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileType(QString::fromUtf8(c.entry)), c.kind) << c.entry;
}

TEST(PathNames, TrailingSeparators) {
  struct Case {
    const char* text;
    const char* appended;
    const char* removed;
  };
  // A text containing a forward slash gets a forward slash appended, and one without gets a
  // backslash. Empty text stays empty, since a separator would turn it into the root, and "/" is
  // not removed because nothing would remain of the path.
  const Case cases[] = {
      {"", "", ""},
      {"data", "data\\", "data"},
      {"data\\ui", "data\\ui\\", "data\\ui"},
      {"data\\ui\\", "data\\ui\\", "data\\ui"},
      {"/home/a", "/home/a/", "/home/a"},
      {"/home/a/", "/home/a/", "/home/a"},
      {"C:", "C:\\", "C:"},
      {"data\\ui/x", "data\\ui/x/", "data\\ui/x"},
      {"/", "/", "/"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.text);
    AppendBackslash(text);
    EXPECT_EQ(text, QString::fromUtf8(c.appended)) << c.text;
    // Both functions change their argument in place, so the text is set again before the second
    // one is tried.
    text = QString::fromUtf8(c.text);
    RemoveTrailingBackslash(text);
    EXPECT_EQ(text, QString::fromUtf8(c.removed)) << c.text;
  }
  QString current = GetCurrentFolder();
  // The current folder ends in a separator, so a file name can be appended to it directly.
  EXPECT_TRUE(current.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(current).isDir());
}

TEST(PathNames, RemoveInvalidFileNameChars) {
  QString name = QStringLiteral(" a<b>:c? ");
  RemoveInvalidFileNameChars(name);
  // Spaces at the ends go together with the forbidden characters, while the space inside "f g" in
  // the next check stays.
  EXPECT_EQ(name, QStringLiteral("abc"));
  name = QStringLiteral("a/b\\c*d\"e|f g");
  RemoveInvalidFileNameChars(name);
  EXPECT_EQ(name, QStringLiteral("abcdef g"));
}

TEST(PathNames, MakeGdiHandleName) {
  EXPECT_EQ(MakeGdiHandleName(0), QStringLiteral("#GDIHANDLE#0#"));
  // The largest 32-bit value must print as an unsigned number; treated as signed it would come out
  // as -1.
  EXPECT_EQ(MakeGdiHandleName(4294967295u), QStringLiteral("#GDIHANDLE#4294967295#"));
}

TEST_F(PathsTest, CreateFolderPath) {
  // The last part is taken as a file name, so the folders above it are created but nothing of that
  // name is.
  CreateFolderPath(P + QStringLiteral("a/b/file.txt"));
  EXPECT_TRUE(QFileInfo(P + QStringLiteral("a/b")).isDir());
  EXPECT_FALSE(QFileInfo::exists(P + QStringLiteral("a/b/file.txt")));

  // A last part with a dot counts as a file name even when a separator follows, so only "c" is
  // created. The dotless "Sub\" in the next call does become a folder.
  CreateFolderPath(P + QStringLiteral("c/plan.old/"));
  EXPECT_TRUE(QFileInfo(P + QStringLiteral("c")).isDir());
  EXPECT_FALSE(QFileInfo::exists(P + QStringLiteral("c/plan.old")));

  CreateFolderPath(QStringLiteral("custom data\\New\\Sub\\"));
  EXPECT_TRUE(QFileInfo(C + QStringLiteral("New/Sub")).isDir());

  // Refused and drive paths create nothing.
  CreateFolderPath(QStringLiteral("..\\escaped\\f.txt"));
  // Looks one level above the program folder, which is where the refused path would have led.
  EXPECT_FALSE(QFileInfo::exists(P + QStringLiteral("../escaped")));
  CreateFolderPath(QStringLiteral("Q:\\drive\\f.txt"));
  // Where drive letters mean nothing, a drive path could turn into a folder named "Q:" in the
  // current directory, so that is checked for.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Q:")));
  CreateFolderPath(QString());
}

TEST_F(PathsTest, DeleteFolderTree) {
  QTemporaryDir outside;
  MakeFile(outside.path() + QStringLiteral("/keep.txt"));
  const QString tree = C + QStringLiteral("tree/");
  MakeFile(tree + QStringLiteral("a.txt"));
  MakeFile(tree + QStringLiteral(".hidden"));
  MakeFile(tree + QStringLiteral("sub/b.txt"));
  // Placed in the subfolder so that the link is met only when subfolders are deleted too.
  // Following it would destroy keep.txt outside the tree.
  ASSERT_TRUE(QFile::link(outside.path(), tree + QStringLiteral("sub/link")));

  // With false, only the files directly in the folder go, hidden ones included; the subfolder and
  // the folder itself stay.
  DeleteFolderTree(tree, false);
  EXPECT_FALSE(QFileInfo::exists(tree + QStringLiteral("a.txt")));
  EXPECT_FALSE(QFileInfo::exists(tree + QStringLiteral(".hidden")));
  EXPECT_TRUE(QFileInfo::exists(tree + QStringLiteral("sub/b.txt")));
  EXPECT_TRUE(QFileInfo(tree).isDir());

  // With true, the subfolders and the folder itself go as well. The stored form in another case
  // must still find the tree on disk.
  DeleteFolderTree(QStringLiteral("Custom Data\\TREE\\"), true);
  EXPECT_FALSE(QFileInfo::exists(tree));
  // The link was removed, not followed.
  EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/keep.txt")));
}

TEST_F(PathsTest, TouchFileAndIsFileNewer) {
  const QString older = C + QStringLiteral("older.txt");
  const QString newer = C + QStringLiteral("newer.txt");
  MakeFile(older, DaysAgo(2));
  MakeFile(newer, DaysAgo(1));

  EXPECT_TRUE(IsFileNewer(newer, older));
  EXPECT_FALSE(IsFileNewer(older, newer));
  // Equal times do not count as newer, and a missing file is older than any that exists. A caller
  // that compares a source with its result thus sees a missing result as out of date.
  EXPECT_FALSE(IsFileNewer(older, older));
  EXPECT_FALSE(IsFileNewer(C + QStringLiteral("missing.txt"), older));
  EXPECT_TRUE(IsFileNewer(older, C + QStringLiteral("missing.txt")));
  // Both arguments may be stored entries: the "*" and "|" parts are cut off and the case of the
  // name does not matter.
  EXPECT_TRUE(IsFileNewer(QStringLiteral("Custom Data\\NEWER.txt*2*1"),
                          QStringLiteral("custom data\\older.txt|x")));

  EXPECT_TRUE(TouchFile(QStringLiteral("Custom Data\\older.txt")));
  // Allows a minute for a slow machine; before the touch the file was two days old, so the
  // difference is still clear.
  EXPECT_LT(QFileInfo(older).lastModified().secsTo(QDateTime::currentDateTimeUtc()), 60);
  // Turns the first comparison around, which is why the checks on the original times have to come
  // before the touch.
  EXPECT_TRUE(IsFileNewer(older, newer));

  // Touching never creates a file, and a folder or an empty path is refused as well.
  EXPECT_FALSE(TouchFile(C + QStringLiteral("missing.txt")));
  EXPECT_FALSE(QFileInfo::exists(C + QStringLiteral("missing.txt")));
  EXPECT_FALSE(TouchFile(C));
  EXPECT_FALSE(TouchFile(QString()));
}

TEST_F(PathsTest, MakeTempFileNameSkipsExistingNames) {
  // The name is made of a running number and the low 16 bits of the millisecond clock, so the
  // second number cannot exceed 65535.
  const QRegularExpression pattern(QStringLiteral("^temp(\\d+)_(\\d+)\\.xls$"));
  QString name = MakeTempFileName(QStringLiteral(".xls"));
  ASSERT_TRUE(name.startsWith(C + QStringLiteral("temp/"))) << name.toStdString();
  QRegularExpressionMatch match = pattern.match(GetFileName(name));
  ASSERT_TRUE(match.hasMatch()) << name.toStdString();
  // The running number is raised before it is used, so after the call the application holds the
  // number found in the name.
  EXPECT_EQ(match.captured(1).toUInt(), app.runningNumber);
  EXPECT_LE(match.captured(2).toUInt(), 65535u);
  // The folder is created but the file is not, so the name stays free until the caller makes the
  // file.
  EXPECT_TRUE(QFileInfo(C + QStringLiteral("temp")).isDir());
  EXPECT_FALSE(QFileInfo::exists(name));

  // Occupy every name the next ten attempts can make within a generous
  // window of the clock: the tenth name comes back although it exists.
  // On a busy machine making the files can outlast the window; then the
  // window is occupied again from the new time.
  const uint32_t first = app.runningNumber + 1;
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Read before any file is made, so the window of 400 ms starts here and the time spent making
    // the 10 x 400 files counts against it.
    const uint32_t now = GetTimeMs();
    for (uint32_t n = first; n < first + 10; ++n) {
      for (uint32_t dt = 0; dt < 400; ++dt) {
        // The mask repeats the 16-bit wrap of the clock part, so a window starting at 65500 goes
        // on from 65535 to 0. Opening for writing is enough to create the empty file.
        QFile(C + QStringLiteral("temp/temp%1_%2.xls").arg(n).arg((now + dt) & 0xFFFF))
            .open(QIODevice::WriteOnly);
      }
    }
    // If making the files took less than 200 ms, at least 200 ms of the window remain for the call
    // below. Otherwise the names may run out before it is made, and another round starts.
    if (GetTimeMs() - now < 200) break;
  }
  name = MakeTempFileName(QStringLiteral(".xls"));
  match = pattern.match(GetFileName(name));
  ASSERT_TRUE(match.hasMatch()) << name.toStdString();
  // Ten attempts use the numbers first to first + 9. All are taken, so the last one is returned
  // even though its file exists.
  EXPECT_EQ(match.captured(1).toUInt(), first + 9);
  EXPECT_TRUE(QFileInfo::exists(name));

  // With only the first attempt's names taken, the second attempt's name is used.
  const uint32_t next = app.runningNumber + 1;
  // The previous call stopped at first + 9, so next is a fresh number. Only names with that number
  // are occupied here, which leaves next + 1 free.
  const uint32_t later = GetTimeMs();
  for (uint32_t dt = 0; dt < 400; ++dt) {
    QFile(C + QStringLiteral("temp/temp%1_%2.xls").arg(next).arg((later + dt) & 0xFFFF))
        .open(QIODevice::WriteOnly);
  }
  name = MakeTempFileName(QStringLiteral(".xls"));
  match = pattern.match(GetFileName(name));
  ASSERT_TRUE(match.hasMatch()) << name.toStdString();
  EXPECT_EQ(match.captured(1).toUInt(), next + 1);
  EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(PathsTest, PurgeTempFilesDeletesOldTemporaryFilesOnly) {
  // The same folder that MakeTempFileName puts its names in.
  const QString temp = C + QStringLiteral("temp/");
  struct Case {
    const char* name;
    double daysOld;
    bool kept;
  };
  // A file goes when its name begins with "temp" in any case and it is old enough: 2.9 days is
  // kept and 4 days is deleted. "tem.txt" and "log.txt" are kept at ten days because of their
  // names, and a date in the future does not count as old.
  const Case cases[] = {
      {"temp12_345.xls", 2, true}, {"temp13_346.xls", 4, false},
      {"TEMPX.dat", 4, false},     {"tempfile", 10, false},
      {"notes.txt", 10, true},     {"tem.txt", 10, true},
      {"log.txt", 10, true},       {"temp14_1.xls", 2.9, true},
      {"temp15_2.xls", -1, true},  // from the future
  };
  for (const Case& c : cases) MakeFile(temp + QLatin1String(c.name), DaysAgo(c.daysOld));
  // Folders are no temporary files.
  ASSERT_TRUE(QDir().mkpath(temp + QStringLiteral("tempfolder")));
  // Old and named like a temporary file, but inside a subfolder, so it shows that the purge does
  // not descend into folders.
  MakeFile(temp + QStringLiteral("tempfolder/temp1_1.xls"), DaysAgo(10));

  PurgeTempFiles();

  QStringList expectedLog;
  for (const Case& c : cases) {
    EXPECT_EQ(QFileInfo::exists(temp + QLatin1String(c.name)), c.kept) << c.name;
    // Each deletion must leave one log line with the full path; the expected list is collected
    // from the cases that are not kept.
    if (!c.kept)
      expectedLog.append(QStringLiteral("Deleting temporary file ") + temp + QLatin1String(c.name));
  }
  EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("tempfolder/temp1_1.xls")));
  // The order in which the folder is read is not fixed, so both lists are sorted first. Comparing
  // them whole also rules out log lines for files that were kept.
  expectedLog.sort();
  QStringList log = app.logLines;
  log.sort();
  EXPECT_EQ(log, expectedLog);
}

}  // namespace
