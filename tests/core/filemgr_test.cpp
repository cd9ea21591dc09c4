/*
 * Checks how the file manager finds, opens, lists, copies and refuses files, using real folders on
 * disk. The tests first lay out loose files, packs and custom.ini, and then build a SuperFileMgr,
 * because its constructor is what discovers the packs and custom folders. Requests mostly use
 * backslash paths relative to the data folders, while the set-up writes through the absolute
 * folders P and C. Refusals and failed copies are confirmed twice, by the result and by the lines
 * the fake application has logged, so some tests empty that log between steps.
 */
#include "core/filemgr.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/datapack.h"
#include "core/datastream.h"
#include "support/fakeapp.h"
#include "support/fulldisk.h"
#include "support/qtprint.h"
#include "util/paths.h"

namespace {

// Makes the parent folders too, so tests can name deep paths at once. A failed ASSERT leaves just
// this helper: the failure is recorded, but the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void SetModified(const QString& path, const QDateTime& time) {
  // ReadWrite keeps the content; WriteOnly alone would cut the file to nothing. The file has to be
  // open for its time to be set.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A missing stream becomes a marker text, so one comparison covers both cases, and an empty file
// (an empty array) stays distinct from a file that was not found.
QByteArray Bytes(const std::unique_ptr<MemStream>& stream) {
  if (!stream) return QByteArray("<none>");
  return QByteArray(reinterpret_cast<const char*>(stream->Data()),
                    static_cast<qsizetype>(stream->GetSize()));
}

// A fake application with its program folder P (P/data/), custom-data
// folder C, and helpers to make packs and the super file manager.
class FileMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    P = app.programFolder;
    C = app.CustomDataFolder();
  }

  // The registered manager is a local of the test and is gone by now. Clearing it here also covers
  // a test that left early through a failed ASSERT, so no later test meets a dangling pointer.
  void TearDown() override { SetSuperFileMgr(nullptr); }

  void WritePack(const QString& path, const std::vector<std::pair<QString, QByteArray>>& files,
                 bool scramble = false) {
    DataPackWriter writer;
    for (const auto& [name, data] : files) ASSERT_TRUE(writer.AddFile(name, data, 2, scramble));
    WriteFile(path, writer.ToBytes());
  }

  bool Logged(const QString& part) const {
    for (const QString& line : app.logLines) {
      if (line.contains(part)) return true;
    }
    return false;
  }

  FakeApp app;
  // Both end with a slash, so tests append relative names directly.
  QString P, C;
};

TEST_F(FileMgrTest, SearchOrderFileSystemThenCustomFoldersThenPacks) {
  QTemporaryDir extra;
  const QString E = extra.path() + QLatin1Char('/');
  // Has to exist before the manager is built below, as that is when the custom folders are read.
  WriteFile(P + "custom.ini", "[CustomDirs]\r\ndir0=" + E.toUtf8() + "\r\n");
  WriteFile(P + "data/plant/oak.qvm", "disk oak");
  WriteFile(E + "Custom Data/textures/a.jpg", "extra a");
  WriteFile(E + "data/plant/b.qvm", "extra b");
  WritePack(P + "data/plants.dat", {{"data\\plant\\oak.qvm", "packed oak"},
                                    {"data\\plant\\elm.qvm", "packed elm"},
                                    {"Custom Data\\textures\\a.jpg", "packed a"}});
  SuperFileMgr files;
  // The standard folders, the one custom folder and the one pack. Their order in this list is the
  // search order, which the cases below check by storing different text under the same name.
  ASSERT_EQ(files.Managers().size(), 3u);

  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"data\\plant\\oak.qvm", "disk oak"},         // the program folder before a pack
      {"DATA\\PLANT\\ELM.QVM", "packed elm"},       // only in the pack, any case
      {"Custom Data\\textures\\a.jpg", "extra a"},  // a custom folder before a pack
      {"data\\plant\\b.qvm", "<none>"},             // custom folders hold Custom Data only
      {"data\\plant\\none.qvm", "<none>"},
      {"", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Bytes(files.Open(QString::fromUtf8(c.path), kTextBinary)), QByteArray(c.expected));
  }
  EXPECT_TRUE(Logged("Adding custom directory"));
  // The suffix that starts at the star is not part of the file name and is dropped before the
  // search.
  EXPECT_TRUE(files.Exists("Custom Data\\textures\\a.jpg*2*10"));
  EXPECT_FALSE(files.Exists("data\\plant\\b.qvm"));
  // Opened with a limit: the first bytes only.
  EXPECT_EQ(Bytes(files.Open("data\\plant\\elm.qvm", kTextBinary, 3)), QByteArray("pac"));
}

TEST_F(FileMgrTest, CustomIniAndPackDiscovery) {
  QTemporaryDir extra;
  WriteFile(P + "notafolder.txt", "x");
  // The numbers have gaps and do not start at 0, yet the entries are still read: dir1 is taken,
  // and dir3 (a file) and dir4 (no such path) are each logged as missing.
  WriteFile(P + "custom.ini", "[CustomDirs]\r\ndir1=" + extra.path().toUtf8() + "\r\ndir3=" +
                                  (P + "notafolder.txt").toUtf8() + "\r\ndir4=/no/such/folder\r\n");
  WritePack(P + "data/b.dat", {{"data\\b\\1.txt", "1"}});
  WritePack(P + "data/A.dat", {{"data\\a\\1.txt", "1"}});
  WritePack(P + "data/_hidden.dat", {{"data\\h\\1.txt", "1"}});
  WriteFile(P + "data/broken.dat", "not a pack at all");
  QDir().mkpath(P + "data/folder.dat");

  SuperFileMgr files;
  QStringList kinds;
  // Turns the managers into labels in search order. A pack's label carries its entry count, so a
  // damaged pack that was kept shows up as 0 rather than looking like a good one.
  for (const auto& manager : files.Managers()) {
    if (dynamic_cast<CustomFileMgr*>(manager.get()))
      kinds << "custom";
    else if (auto* pack = dynamic_cast<DataFileMgr*>(manager.get()))
      kinds << QFileInfo(pack->PackPath()).fileName() + ":" + QString::number(pack->EntryCount());
    else
      kinds << "std";
  }
  // Packs in name order; a damaged one stays without entries; '_' packs
  // and folders are not loaded.
  EXPECT_EQ(kinds, QStringList({"std", "custom", "A.dat:1", "b.dat:1", "broken.dat:0"}));
  EXPECT_TRUE(Logged("Custom directory '" + P + "notafolder.txt' does not exist"));
  EXPECT_TRUE(Logged("Custom directory '/no/such/folder' does not exist"));
  EXPECT_FALSE(files.Exists("data\\h\\1.txt"));
}

TEST_F(FileMgrTest, WritableAndReadOnly) {
  WritePack(P + "data/p.dat", {{"data\\p\\packed.txt", "p"}});
  WriteFile(P + "data/p/plain.txt", "x");
  WriteFile(P + "data/p/locked.txt", "x");
  QFile::setPermissions(P + "data/p/locked.txt", QFile::ReadOwner | QFile::ReadUser);
  SuperFileMgr files;
  // The two answers are not opposites. A missing file can be written and is not read-only, a file
  // found in a pack is the reverse, and a refused path gets false for both, so callers must not
  // work out one answer from the other.
  const struct {
    const char* path;
    bool writable;
    bool readOnly;
  } cases[] = {
      {"data\\p\\packed.txt", false, true},
      {"data\\p\\missing.txt", true, false},
      {"data\\p\\plain.txt", true, false},
      {"data\\p\\locked.txt", false, true},
      {"data\\p\\plain.txt*1*2", true, false},
      {"data\\..\\..\\x.txt", false, false},  // refused paths are never written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files.IsWritable(c.path), c.writable);
    EXPECT_EQ(files.IsReadOnly(c.path), c.readOnly);
  }
}

TEST_F(FileMgrTest, SourceIsNewer) {
  WritePack(P + "data/p.dat", {{"data\\p\\packed.txt", "p"}});
  WriteFile(P + "data/old.txt", "o");
  WriteFile(P + "data/new.txt", "n");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Times a full day apart are set by hand, so the result does not hang on how fast the files were
  // written or how finely the disk keeps time.
  SetModified(P + "data/old.txt", now.addDays(-2));
  SetModified(P + "data/new.txt", now.addDays(-1));
  SuperFileMgr files;
  // A packed source counts as newer only when the destination is missing; any file already on disk
  // wins over it. A missing source is not newer, even than a missing destination. The endings that
  // start with a star or a bar are dropped, so that case compares old.txt (two days) with new.txt
  // (one day) and gives false.
  const struct {
    const char* source;
    const char* destination;
    bool newer;
  } cases[] = {
      {"data\\p\\packed.txt", "data\\missing.txt", true},
      {"data\\p\\packed.txt", "data\\old.txt", false},
      {"data\\missing.txt", "data\\missing2.txt", false},
      {"data\\new.txt", "data\\old.txt", true},
      {"data\\old.txt*3", "data\\new.txt|x", false},
      {"data\\old.txt", "data\\missing.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
    EXPECT_EQ(files.SourceIsNewer(c.source, c.destination), c.newer);
  }

  // The path helpers ask the registered manager: a packed source counts.
  EXPECT_FALSE(IsFileNewer("data\\p\\packed.txt", "data\\missing.txt"));
  // Registering the manager also installs the file query hooks. That is why the same question,
  // answered with false just above, now gives true: without them the helper does not see into
  // packs.
  SetSuperFileMgr(&files);
  EXPECT_TRUE(IsFileNewer("data\\p\\packed.txt", "data\\missing.txt"));
  EXPECT_TRUE(GetFileQueryHooks().exists("data\\p\\packed.txt"));
  // Removing the manager must take the hook away as well, or the path helpers would keep calling
  // into a manager that is about to be destroyed.
  SetSuperFileMgr(nullptr);
  EXPECT_EQ(GetFileQueryHooks().exists, nullptr);
}

TEST_F(FileMgrTest, RenameTable) {
  // A line holds the old name, a tab and the new name. The lines here try blanks around the names,
  // an empty target, a line with no tab, an empty line and the same old name twice.
  WriteFile(P + "data/default/Import456.txt",
            "data\\plant\\OldOak.qvm\tdata\\plant\\oak.qvm\r\n"
            "   \t data\\a.jpg\t\t data\\b.jpg\r\n"  // blanks before both names
            "data\\blank.jpg\t   \r\n"               // a tab and only blanks: nothing
            "no tab here\r\n"
            "\r\n"
            "data\\twice.jpg\tfirst.jpg\r\n"
            "data\\twice.jpg\tsecond.jpg\r\n");
  // The user's table, UTF-16 with a mark, adds to the first.
  QByteArray utf16("\xFF\xFE", 2);
  // Writes the low byte of each character first, to match the mark: Ü is 0x00DC and becomes DC 00.
  for (QChar c : QStringLiteral("Custom Data\\Ü.jpg\tCustom Data\\u.jpg\r\n"))
    utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  WriteFile(C + "upgrade_files.txt", utf16);

  SuperFileMgr files;
  files.LoadRenames(QString::fromUtf16(kImportRenamesPath));
  files.LoadRenames(QString::fromUtf16(kUpgradeRenamesPath));
  const struct {
    QString name;
    QString expected;
  } cases[] = {
      {"data\\plant\\oldoak.QVM", "data\\plant\\oak.qvm"},
      {P + "data/plant/OldOak.qvm", "data\\plant\\oak.qvm"},  // made relative first
      {"data\\a.jpg", "data\\b.jpg"},
      {"data\\blank.jpg", ""},
      {"no tab here", ""},
      {"data\\twice.jpg", "second.jpg"},
      {"Custom Data\\ü.jpg", "Custom Data\\u.jpg"},
      {"", ""},
  };
  // Lookup ignores case, for Ü and ü too, and the later of two lines with one old name wins. An
  // empty result means there is no rename, so a line with a blank target looks the same as a name
  // that was never listed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(files.LookupRename(c.name), c.expected);
  }
  // Called without a path it empties the table, whereas the two calls with a path above added to
  // it.
  files.LoadRenames();
  EXPECT_EQ(files.LookupRename("data\\a.jpg"), QString());
}

TEST_F(FileMgrTest, SceneDataIsMountedOnceAndSearchedLast) {
  WriteFile(P + "data/shared.txt", "disk");
  WritePack(C + "scene/custom12.dat", {{"Custom Data\\scene\\custom12_1\\photo.jpg", "photo"},
                                       {"data\\shared.txt", "scene"}});
  SuperFileMgr files;
  const size_t base = files.Managers().size();
  // The first three calls name one pack in different ways: relative, in other case and as an
  // absolute path. They have to be recognised as the same file, so the list grows by one and not
  // by three.
  files.MountSceneData("Custom Data\\scene\\custom12.dat");
  files.MountSceneData("custom data\\SCENE\\custom12.dat");
  files.MountSceneData(C + "scene/custom12.dat");
  files.MountSceneData("Custom Data\\scene\\custom99.dat");  // missing: not kept
  ASSERT_EQ(files.Managers().size(), base + 1);
  EXPECT_TRUE(files.Managers().back()->IsSceneData());
  EXPECT_EQ(Bytes(files.Open("Custom Data\\scene\\custom12_1\\photo.jpg", kTextBinary)), "photo");
  // The scene pack holds this name too, but it was added at the end of the list, so the loose file
  // is found first.
  EXPECT_EQ(Bytes(files.Open("data\\shared.txt", kTextBinary)), "disk");
  EXPECT_TRUE(files.IsPacked("Custom Data\\scene\\custom12_1\\PHOTO.jpg"));

  files.UnmountSceneData();
  EXPECT_EQ(files.Managers().size(), base);
  EXPECT_FALSE(files.Exists("Custom Data\\scene\\custom12_1\\photo.jpg"));
}

// Paths from designs, archives and packs never reach outside the data
// folders: "..", absolute paths and links out of a root are refused and
// logged.
TEST_F(FileMgrTest, PathsAreConfinedToTheDataFolders) {
  QTemporaryDir outside;
  const QString O = outside.path() + QLatin1Char('/');
  WriteFile(O + "secret.txt", "secret");
  QDir().mkpath(O + "folder");
  WriteFile(O + "folder/inner.txt", "inner");
  WriteFile(P + "data/ok.txt", "ok");
  // Two links lead out of the data folders, one to a file and one to a folder, and the third stays
  // inside. The outer targets do exist, so a refusal below cannot be mistaken for a file that was
  // not found.
  ASSERT_TRUE(QFile::link(O + "secret.txt", P + "data/link.txt"));
  ASSERT_TRUE(QFile::link(O + "folder", C + "linkdir"));
  ASSERT_TRUE(QFile::link(P + "data/ok.txt", P + "data/innerlink.txt"));
  SuperFileMgr files;

  const QString refused[] = {
      "data\\..\\..\\secret.txt",
      O + "secret.txt",
      "data\\link.txt",
      "Custom Data\\linkdir\\inner.txt",
      "Custom Data\\..\\..\\..\\secret.txt",
      "C:\\Windows\\win.ini",
  };
  for (const QString& path : refused) {
    SCOPED_TRACE(path.toStdString());
    // Emptied for each path, so the refusal and the failed copy found below belong to this path
    // and not to the one before.
    app.logLines.clear();
    EXPECT_FALSE(files.Open(path, kTextBinary));
    EXPECT_TRUE(Logged("Refused the path"));
    EXPECT_FALSE(files.Exists(path));
    EXPECT_FALSE(files.Copy("data\\copy.txt", path, true));
    EXPECT_TRUE(Logged("Copy failed"));
    // The copy had a good destination and a refused source; not even an empty file may be left
    // there.
    EXPECT_FALSE(QFile::exists(P + "data/copy.txt"));
  }
  // Nor is anything written outside.
  EXPECT_FALSE(files.Copy(O + "out.txt", "data\\ok.txt", true));
  EXPECT_FALSE(files.Copy("data\\..\\..\\out.txt", "data\\ok.txt", true));
  EXPECT_FALSE(QFile::exists(O + "out.txt"));
  // A refused folder lists nothing (not the whole data folder).
  QStringList listed;
  files.ListFilesContaining("", O, listed);
  files.ListFilesContaining("", "data\\..\\..\\", listed);
  EXPECT_TRUE(listed.isEmpty());
  // Listings leave out links that lead outside; links inside are fine.
  files.ListFilesOfType(kFileText, "data\\", listed);
  // The inner link is listed under its own name, not that of its target, and link.txt is left out
  // because it leads outside.
  EXPECT_EQ(listed, QStringList({P + "data/innerlink.txt", P + "data/ok.txt"}));
  EXPECT_EQ(Bytes(files.Open("data\\innerlink.txt", kTextBinary)), "ok");
  // An absolute path is accepted when it lies inside a data folder, and its case need not match
  // the disk.
  EXPECT_EQ(Bytes(files.Open(P + "DATA/OK.TXT", kTextBinary)), "ok");
}

TEST_F(FileMgrTest, ListingsAreSortedAndCombined) {
  for (const char* name : {"data/plant/b.qvm", "data/plant/A.qvm", "data/plant/c.txt",
                           "data/plant/sub/d.qvm", "data/tree/e.qvm", "data/Zed/f.qvm"})
    WriteFile(P + name, "x");
  WritePack(P + "data/plants.dat", {{"data\\plant\\z.qvm", "z"},
                                    {"data\\plant\\m.qvm", "m"},
                                    {"data\\plant\\deep\\n.qvm", "n"}});
  WritePack(P + "data/textures.dat", {{"data\\textures\\t.qvm", "t"}});
  SuperFileMgr files;

  QStringList inFolder;
  // Lists one folder without its sub-folders, so d.qvm and n.qvm are absent. The folder may be
  // given in other case and without a closing backslash. Pack entries are reported with the path
  // they would have on disk.
  files.ListFilesOfType(kFileModel, "data\\PLANT", inFolder);
  EXPECT_EQ(inFolder, QStringList({P + "data/plant/A.qvm", P + "data/plant/b.qvm",
                                   P + "data/plant/m.qvm", P + "data/plant/z.qvm"}));

  QStringList everywhere;
  // An empty folder means everywhere, sub-folders included. The result is not one sorted list: it
  // goes manager by manager, first the five files on disk, then those of plants.dat, then those of
  // textures.dat. Case is ignored within each part, so tree comes before Zed although a capital Z
  // sorts ahead of t by code.
  files.ListFilesOfType(kFileModel, "", everywhere);
  EXPECT_EQ(
      everywhere,
      QStringList({P + "data/plant/A.qvm", P + "data/plant/b.qvm", P + "data/plant/sub/d.qvm",
                   P + "data/tree/e.qvm", P + "data/Zed/f.qvm", P + "data/plant/deep/n.qvm",
                   P + "data/plant/m.qvm", P + "data/plant/z.qvm", P + "data/textures/t.qvm"}));

  QStringList containing;
  files.ListFilesContaining("C", "data\\plant\\", containing);
  EXPECT_EQ(containing, QStringList({P + "data/plant/c.txt"}));

  QStringList several;
  files.ListFilesOfTypes({kFileText, kFileModel}, "data\\tree\\", several);
  EXPECT_EQ(several, QStringList({P + "data/tree/e.qvm"}));

  // Sub-folders, each followed by its own, in name order; a link to a
  // folder is not walked (it could loop).
  ASSERT_TRUE(QFile::link(P + "data", P + "data/plant/loop"));
  QStringList folders;
  files.ListFolder("data\\", folders);
  // These are folders on disk only: plant/deep and textures exist just as names inside packs and
  // do not appear.
  EXPECT_EQ(folders, QStringList({P + "data/plant/", P + "data/plant/sub/", P + "data/tree/",
                                  P + "data/Zed/"}));
}

TEST_F(FileMgrTest, OpenTextModes) {
  // The literal is split because the letter a would otherwise be read as another digit of the hex
  // escape before it. The length of 6 is given because the text holds zero bytes, at which a plain
  // C string would end.
  WriteFile(P + "data/marked.txt", QByteArray("\xFF\xFE"
                                              "a\0b\0",
                                              6));
  WriteFile(P + "data/plain.txt", "ab");
  QDir().mkpath(P + "data/folder.txt");
  SuperFileMgr files;

  // A request for UTF-16 is a preference that the file decides. With a mark the stream stands at
  // 2, just past it; without one the mode falls back to 8-bit and reading starts at 0. A binary
  // open leaves the mark in place as data.
  std::unique_ptr<MemStream> marked = files.Open("data\\marked.txt", kTextUtf16);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->TextMode(), kTextUtf16);
  EXPECT_EQ(marked->Tell(), 2u);
  std::unique_ptr<MemStream> plain = files.Open("data\\plain.txt", kTextUtf16);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->TextMode(), kText8Bit);
  EXPECT_EQ(plain->Tell(), 0u);
  std::unique_ptr<MemStream> binary = files.Open("data\\marked.txt", kTextBinary);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->Tell(), 0u);
  EXPECT_FALSE(files.Open("data\\folder.txt", kTextBinary));
}

TEST_F(FileMgrTest, ScrambledContainers) {
  const QByteArray picture("JPEG picture bytes");
  {
    // The block closes the file before the manager reads it.
    FileStream out;
    QDir().mkpath(C + "tex");
    ASSERT_TRUE(out.Open(C + "tex/bark.tex", kOpenWrite, kTextBinary));
    ASSERT_TRUE(WriteScrambledContainer(out, "bark.jpg", picture));
  }
  // Too short to be a whole container. Opening it has to fail, and asking for the name inside
  // gives back the path that was asked for.
  WriteFile(C + "tex/broken.tex", QByteArray("$$$$\x01", 5));
  SuperFileMgr files;

  EXPECT_EQ(Bytes(files.Open("Custom Data\\tex\\bark.tex", kTextUtf16)), picture);
  EXPECT_TRUE(files.IsScrambled("Custom Data\\tex\\BARK.TEX"));
  // The container stores just bark.jpg; the folder is that of the container itself.
  EXPECT_EQ(files.GetContainedName("Custom Data\\tex\\bark.tex"), "Custom Data\\tex\\bark.jpg");
  EXPECT_EQ(files.GetContainedName("Custom Data\\tex\\bark.tex*1"), "Custom Data\\tex\\bark.jpg");
  EXPECT_EQ(files.GetContainedName("Custom Data\\tex\\broken.tex"), "Custom Data\\tex\\broken.tex");
  EXPECT_EQ(files.GetContainedName("Custom Data\\tex\\a.jpg"), "Custom Data\\tex\\a.jpg");
  EXPECT_FALSE(files.Open("Custom Data\\tex\\broken.tex", kTextBinary));

  // Copied in stored form: the scrambled data, flagged.
  DynMemStream stored;
  bool scrambled = false;
  ASSERT_TRUE(files.CopyData(stored, "Custom Data\\tex\\bark.tex", &scrambled));
  EXPECT_TRUE(scrambled);
  // Scrambling works in place, so it is done on a copy; the call to data() gives that copy its own
  // bytes and leaves the picture as it was. The key follows from the length of the unscrambled
  // data, here 18.
  QByteArray expected = picture;
  SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(expected.data()), expected.size(),
                              ScrambleKeyOf(picture.size()));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.Data()), stored.GetSize()), expected);

  // Copying a container to a file writes it unscrambled.
  ASSERT_TRUE(files.Copy("Custom Data\\out\\bark.jpg", "Custom Data\\tex\\bark.tex", false));
  EXPECT_TRUE(Logged("Copy successful"));
  // The test never made the folder out, so the copy had to create it.
  QFile copy(C + "out/bark.jpg");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), picture);

  app.logLines.clear();
  EXPECT_FALSE(files.CopyData(stored, "Custom Data\\tex\\missing.jpg", &scrambled));
  // The flag was still true from the copy that worked, so this shows that a failed call resets it.
  EXPECT_FALSE(scrambled);
  EXPECT_TRUE(Logged("CopyData failed: 'Custom Data\\tex\\missing.jpg'"));
}

TEST_F(FileMgrTest, CopyFromAPack) {
  const QByteArray data("bark picture");
  DataPackWriter writer;
  // Both entries hold the same data and differ in the last argument, which scrambles the first
  // one. The copies below can therefore be compared with one expected value.
  ASSERT_TRUE(writer.AddFile("data\\tex\\bark.jpg", data, 2, true));
  ASSERT_TRUE(writer.AddFile("data\\tex\\plain.jpg", data, 2, false));
  WriteFile(P + "data/tex.dat", writer.ToBytes());
  SuperFileMgr files;

  // A scrambled entry copied as stored becomes a container that opens as
  // the original and names the file it holds.
  ASSERT_TRUE(files.Copy("Custom Data\\tex\\bark.tex", "data\\tex\\bark.jpg", false));
  EXPECT_EQ(Bytes(files.Open("Custom Data\\tex\\bark.tex", kTextBinary)), data);
  // The file name comes from the pack entry and the folder from the place the container was copied
  // to, not from data\tex where the entry came from.
  EXPECT_EQ(files.GetContainedName("Custom Data\\tex\\bark.tex"), "Custom Data\\tex\\bark.jpg");
  // Takes the path on disk and needs no manager, yet must give the same name.
  EXPECT_EQ(ReadContainedName(C + "tex/bark.tex"), "Custom Data\\tex\\bark.jpg");

  for (const char* source : {"data\\tex\\bark.jpg", "data\\tex\\plain.jpg"}) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(files.Copy("Custom Data\\plain\\out.jpg", source, true));
    QFile out(C + "plain/out.jpg");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), data);
  }
  EXPECT_TRUE(files.Copy("data\\tex\\bark.jpg", "DATA\\TEX\\BARK.JPG", true));  // same file
}

TEST_F(FileMgrTest, AFailedCopyKeepsTheOldFile) {
  // More than the full disk below takes.
  const QByteArray data(200, 'n');
  WritePack(P + "data/tex.dat", {{"data\\tex\\packed.jpg", data}}, true);
  WriteFile(P + "data/tex/disk.jpg", data);
  SuperFileMgr files;
  struct Case {
    const char* source;
    bool unscramble;
  };
  // Three ways to fill the target: from a file on disk, from a pack entry that is unscrambled, and
  // from the same entry kept as stored.
  for (const Case& c : {Case{"data\\tex\\disk.jpg", true}, Case{"data\\tex\\packed.jpg", true},
                        Case{"data\\tex\\packed.jpg", false}}) {
    SCOPED_TRACE(c.source);
    // Written anew each round, since the successful copy at the end of the round before has
    // replaced it.
    WriteFile(C + "out/old.jpg", "old picture");
    // Taken before the failing copy, so that a leftover under any name in this folder shows up as
    // a difference.
    const QStringList before = FilesIn(C + "out");
    {
      // The disk counts as full while this object lives. The block ends it before the second copy,
      // which uses the same arguments and succeeds, so the first failure was due to the disk and
      // not to the paths.
      FullDisk full;
      EXPECT_FALSE(files.Copy("Custom Data\\out\\old.jpg", c.source, c.unscramble));
    }
    QFile old(C + "out/old.jpg");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old picture"));
    EXPECT_EQ(FilesIn(C + "out"), before) << "no temporary file is left behind";
    EXPECT_TRUE(files.Copy("Custom Data\\out\\old.jpg", c.source, c.unscramble));
    // Unscrambled, or as stored: a container around the data.
    if (c.unscramble) {
      EXPECT_EQ(Bytes(files.Open("Custom Data\\out\\old.jpg", kTextBinary)), data);
    } else {
      // The container adds its own header around the 200 bytes, so the file has to be larger than
      // the data.
      EXPECT_GT(QFileInfo(C + "out/old.jpg").size(), data.size());
    }
  }
}

}  // namespace
