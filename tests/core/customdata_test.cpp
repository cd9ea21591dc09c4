/*
 * Checks how a design file carries the user's own files: they are packed into a block inside the
 * design and unpacked into a scene custom-data file when it is opened. Writing paths through a
 * PersistStream collects what to embed, and CustomDataWriter then appends a path line and a pack.
 * LoadCustomData is given the offset of that block, so the offset must be taken after the paths
 * and before the writer runs. Other tests cover missing files, models written through a callback,
 * refused target paths and the purge of old scene files.
 */
#include "core/customdata.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/datapack.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "util/paths.h"

namespace {

// Makes missing parent folders first. A failed assertion leaves just this helper, not the test
// that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text, so it cannot pass for an empty file.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A null stream gives the same kind of marker, so a failed open shows up as a mismatch and not as
// a crash.
QByteArray Bytes(const std::unique_ptr<MemStream>& stream) {
  if (!stream) return QByteArray("<none>");
  return QByteArray(reinterpret_cast<const char*>(stream->Data()),
                    static_cast<qsizetype>(stream->GetSize()));
}

// Reads four bytes, lowest first, starting from the highest: 64 00 00 00 in hex gives 100. The
// cast to an unsigned byte keeps values from 0x80 up from spreading their sign bit. The caller
// must make sure that four bytes are there.
uint32_t U32(const QByteArray& bytes, qsizetype at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Writes the low byte of each code unit first, so "A" becomes 41 00 in hex. No byte order mark is
// added; callers that need one put it in front.
QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text)
    bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  return bytes;
}

// A fake application with a registered SuperFileMgr, the user's files in
// its Custom Data folder C, and a design file being written in D.
class CustomDataTest : public testing::Test {
 protected:
  void SetUp() override {
    C = app.CustomDataFolder();
    designPath = app.DocumentsFolder() + QStringLiteral("Landscapes/garden.hzp");
    QDir().mkpath(app.DocumentsFolder() + QStringLiteral("Landscapes"));
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
  }

  // Both settings are global and outlive the fixture. The manager has to be unregistered before
  // the files member frees it, and a model writer left set would leak into the next test.
  void TearDown() override {
    SetSuperFileMgr(nullptr);
    SetCustomDataModelWriter(nullptr);
  }

  bool Logged(const QString& part) const {
    for (const QString& line : app.logLines) {
      if (line.contains(part)) return true;
    }
    return false;
  }

  // Writes a design line, the archive block of the paths and returns the
  // block's offset (0 when nothing was written); *ok gets Write's result.
  uint32_t WriteArchive(const QStringList& paths, QString* sceneFile, bool* ok) {
    FileStream design;
    // The check does not stop the function, because the stopping kind can be used only where
    // nothing is returned.
    EXPECT_TRUE(design.Open(designPath, kOpenWrite, kTextUtf16));
    PersistStream persist(&design, false, true);
    persist.WriteString("Name", u"garden");
    for (const QString& path : paths) persist.WritePath("Path", path);
    const uint32_t offset = design.Tell();
    CustomDataWriter writer;
    *ok = writer.Write(persist);
    *sceneFile = persist.SceneCustomDataFileName();
    // Zero can stand for nothing written, because the lines before the block keep a real offset
    // above 0.
    return design.Tell() != offset ? offset : 0;
  }

  // Opens the design afresh for reading, so the stream that wrote it must be closed by now.
  bool Load(uint32_t offset) {
    FileStream design;
    EXPECT_TRUE(design.Open(designPath, kOpenRead, kTextUtf16));
    PersistStream persist(&design, true, false);
    return LoadCustomData(persist, offset);
  }

  FakeApp app;
  QString C;
  QString designPath;
  std::unique_ptr<SuperFileMgr> files;
};

TEST_F(CustomDataTest, ArchiveRoundTrip) {
  const QByteArray picture("rose picture");
  // The file starts with the UTF-16 byte order mark, and its pack entry is later expected to have
  // the UTF-16 text mode, unlike the picture's.
  const QByteArray info = "\xFF\xFE" + Utf16("[rose]\r\n");
  const QByteArray bark("bark picture");
  WriteFile(C + "pictures/rose.jpg", picture);
  WriteFile(C + "pictures/rose.inf", info);
  {
    // The inner scope closes the container before the archive is written from it.
    FileStream out;
    QDir().mkpath(C + "tex");
    ASSERT_TRUE(out.Open(C + "tex/bark.tex", kOpenWrite, kTextBinary));
    ASSERT_TRUE(WriteScrambledContainer(out, "bark.jpg", bark));
  }

  QString sceneFile;
  bool ok = false;
  const uint32_t offset = WriteArchive(
      {"Custom Data\\pictures\\rose.jpg", "Custom Data\\tex\\bark.tex"}, &sceneFile, &ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(offset, 0u);
  ASSERT_TRUE(IsSceneCustomDataFileName(sceneFile)) << sceneFile.toStdString();
  // The preview pictures and bark's information file do not exist: left out.
  EXPECT_TRUE(Logged("CopyData failed: 'Custom Data\\Preview\\"));

  // The block: the path line, then a pack whose first data offset is the
  // size of its table.
  const QByteArray design = ReadFile(designPath);
  const QByteArray line = Utf16("CustomDataPath=" + sceneFile + "\r\n");
  ASSERT_EQ(design.mid(offset, line.size()), line);
  const QByteArray pack = design.mid(offset + line.size());
  EXPECT_EQ(pack.left(4), "!!!!");
  EXPECT_EQ(U32(pack, 4), 100u);
  // Three entries come from two paths: the picture, the information file beside it that no path
  // named, and the picture inside the container.
  ASSERT_EQ(U32(pack, 8), 3u);
  // The table starts with 12 bytes: the mark, a number and the entry count, four bytes each. Every
  // entry adds 16 bytes and its name, so three entries with 40-byte names would end at 12 + 3 * 56
  // = 180.
  uint32_t tableSize = 12;
  qsizetype at = 12;
  PackEntryHeader first;
  for (int i = 0; i < 3; ++i) {
    PackEntryHeader header;
    ASSERT_TRUE(
        DecodePackEntryHeader(reinterpret_cast<const uint8_t*>(pack.constData()) + at, header));
    if (i == 0) first = header;
    tableSize += 16 + header.nameBytes;
    at += 16 + header.nameBytes;
  }
  // Offsets count from the start of the pack, not of the design, so the pack stays valid when it
  // is copied out into a file of its own.
  EXPECT_EQ(first.offset, tableSize);

  // Opening extracts the pack into the scene custom-data file, which the
  // file managers mount when the design names a path under it.
  ASSERT_TRUE(Load(offset));
  EXPECT_TRUE(Logged("Loading custom data file: " + GetFileName(sceneFile)));
  const QString scenePath = NormalizeDataPath(sceneFile);
  EXPECT_EQ(ReadFile(scenePath), pack);
  ASSERT_TRUE(Load(offset));  // a second open rewrites the same file
  EXPECT_EQ(ReadFile(scenePath), pack);

  // Cuts off ".dat" and adds the folder ending: Custom Data\scene\custom12.dat gives Custom
  // Data\scene\custom12_1\.
  const QString folder = sceneFile.chopped(4) + "_1\\";
  FileStream design2;
  ASSERT_TRUE(design2.Open(designPath, kOpenRead, kTextUtf16));
  PersistStream reader(&design2, true, false);
  // Two paths under the same folder are noted, but the pack behind them must be mounted once.
  reader.NoteCustomDataPath(folder + "pictures\\rose.jpg");
  reader.NoteCustomDataPath(folder + "tex\\bark.jpg");
  int scenePacks = 0;
  for (const auto& manager : files->Managers()) scenePacks += manager->IsSceneData() ? 1 : 0;
  EXPECT_EQ(scenePacks, 1);

  EXPECT_EQ(Bytes(files->Open(folder + "pictures\\rose.jpg", kTextBinary)), picture);
  EXPECT_EQ(Bytes(files->Open(folder + "pictures\\rose.inf", kTextBinary)), info);
  // The container travelled scrambled and opens plain.
  EXPECT_TRUE(files->IsScrambled(folder + "tex\\bark.jpg"));
  EXPECT_EQ(Bytes(files->Open(folder + "tex\\bark.jpg", kTextBinary)), bark);
  // The scene pack was mounted last, so it stands at the end of the list; the cast relies on that.
  auto* scene = static_cast<DataFileMgr*>(files->Managers().back().get());
  EXPECT_EQ(scene->FindEntry(folder + "pictures\\rose.inf")->textMode, kTextUtf16);
  EXPECT_EQ(scene->FindEntry(folder + "pictures\\rose.jpg")->textMode, kTextBinary);
}

// The picture lies in the program's data folder and not among the user's files. Writing no block
// is then a success, not a failure.
TEST_F(CustomDataTest, NothingToEmbedWritesNothing) {
  WriteFile(app.programFolder + "data/plant/oak.jpg", "x");
  QString sceneFile;
  bool ok = false;
  EXPECT_EQ(WriteArchive({"data\\plant\\oak.jpg"}, &sceneFile, &ok), 0u);
  EXPECT_TRUE(ok);
}

TEST_F(CustomDataTest, DeletedUserFileIsLeftOut) {
  WriteFile(C + "pictures/gone.jpg", "x");
  WriteFile(C + "pictures/kept.jpg", "kept");
  FileStream design;
  ASSERT_TRUE(design.Open(designPath, kOpenWrite, kTextUtf16));
  PersistStream persist(&design, false, true);
  persist.WritePath("Path", "Custom Data\\pictures\\gone.jpg");
  persist.WritePath("Path", "Custom Data\\pictures\\kept.jpg");
  // The file goes after its path was written and before the archive is built, so it is the copying
  // that fails. The archive must still succeed with the one file left.
  QFile::remove(C + "pictures/gone.jpg");
  const uint32_t offset = design.Tell();
  CustomDataWriter writer;
  ASSERT_TRUE(writer.Write(persist));
  ASSERT_EQ(writer.Entries().size(), 1u);
  EXPECT_TRUE(writer.Entries()[0]->storedName.endsWith("kept.jpg"));
  EXPECT_TRUE(Logged("CopyData failed: 'Custom Data\\pictures\\gone.jpg'"));
  // Closing puts the written bytes in the file before Load opens it a second time.
  design.Close();
  ASSERT_TRUE(Load(offset));
}

TEST_F(CustomDataTest, ModelsAreWrittenByTheApplication) {
  WriteFile(C + "models/tree.qvm", "model file");
  // The callback stands in for the application's model export. Its output differs from the source
  // file, so the test can tell which of the two was packed.
  SetCustomDataModelWriter([](const QString& source, DataStream& out) {
    const QByteArray bytes = "MODEL " + source.toUtf8();
    return out.Write(bytes.constData(), bytes.size()) == static_cast<uint32_t>(bytes.size());
  });
  QString sceneFile;
  bool ok = false;
  ASSERT_NE(WriteArchive({"Custom Data\\models\\tree.qvm"}, &sceneFile, &ok), 0u);
  ASSERT_TRUE(ok);
  const QString folder = sceneFile.chopped(4) + "_1\\";

  const QByteArray design = ReadFile(designPath);
  // The text before the pack is UTF-16, where an exclamation mark is followed by a zero byte, so
  // the first run of four marks is the start of the pack.
  const qsizetype packStart = design.indexOf("!!!!");
  ASSERT_GE(packStart, 0);
  // Saving the pack as a file lets a DataFileMgr read it directly, without going through
  // LoadCustomData.
  WriteFile(C + "scene/check.dat", design.mid(packStart));
  DataFileMgr pack;
  ASSERT_TRUE(pack.Load("Custom Data\\scene\\check.dat"));
  const PackEntry* model = pack.FindEntry(folder + "models\\tree.qvm");
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->scrambled);
  EXPECT_EQ(Bytes(pack.Open(folder + "models\\tree.qvm", kTextBinary)),
            "MODEL Custom Data\\models\\tree.qvm");

  // A model that cannot be written fails the archive.
  SetCustomDataModelWriter([](const QString&, DataStream&) { return false; });
  WriteArchive({"Custom Data\\models\\tree.qvm"}, &sceneFile, &ok);
  EXPECT_FALSE(ok);
}

// The path in the block comes from the design: only a scene custom-data
// file may be written.
TEST_F(CustomDataTest, LoadRefusesOtherTargets) {
  WriteFile(app.programFolder + "data/default/Import456.txt", "original");
  const struct {
    const char* path;
    bool ok;
  } cases[] = {
      {"data\\default\\Import456.txt", false},
      {"Custom Data\\upgrade_files.txt", false},
      {"Custom Data\\scene\\..\\..\\x.dat", false},
      {"Custom Data\\scene\\custom12\\..\\x.dat", false},
      {"Custom Data\\scene\\customABC.dat", false},
      {"/tmp/custom12.dat", false},
      {"", false},
      {"Custom Data/scene/custom0042.dat", true},
  };
  // Each design holds a sound pack, so the path decides the outcome. A right beginning is not
  // enough: climbing out with .. or having letters in place of the digits is refused, while
  // forward slashes are accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    {
      FileStream design;
      ASSERT_TRUE(design.Open(designPath, kOpenWrite, kTextUtf16));
      PersistStream persist(&design, false, false);
      persist.WriteString("CustomDataPath", QString::fromUtf8(c.path));
      DataPackWriter pack;
      ASSERT_TRUE(pack.AddFile("Custom Data\\scene\\custom12_1\\a.jpg", "a"));
      ASSERT_TRUE(pack.Write(design));
    }
    // The block starts right after the two-byte mark at the head of a UTF-16 file, hence offset 2.
    EXPECT_EQ(Load(2), c.ok);
    EXPECT_EQ(IsSceneCustomDataFileName(QString::fromUtf8(c.path)), c.ok);
  }
  // The file named by the first case must still have its old content, so a refusal has to come
  // before the target is opened for writing.
  EXPECT_EQ(ReadFile(app.programFolder + "data/default/Import456.txt"), "original");
  EXPECT_TRUE(Logged("Refused the custom data path"));
  EXPECT_EQ(ReadFile(C + "scene/custom0042.dat").left(4), "!!!!");

  // A design without the line.
  {
    FileStream design;
    ASSERT_TRUE(design.Open(designPath, kOpenWrite, kTextUtf16));
    PersistStream persist(&design, false, false);
    persist.WriteString("Other", u"x");
  }
  // Without a CustomDataPath line there is no target, so loading fails.
  EXPECT_FALSE(Load(2));
}

// Age is taken from the modification time, and the name counts too: custom2.DAT goes despite its
// capitals, while notes.txt stays although it is 30 days old.
TEST_F(CustomDataTest, PurgeDeletesFilesOlderThanTenDays) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const struct {
    const char* name;
    double days;
    bool kept;
  } cases[] = {
      {"custom1.dat", 11, false}, {"custom2.DAT", 10.5, false},
      {"custom3.dat", 9, true},   {"custom4.dat", -3, true},  // a time in the future
      {"notes.txt", 30, true},
  };
  for (const auto& c : cases) {
    const QString path = C + "scene/" + c.name;
    WriteFile(path, "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Days become seconds back from now: 10.5 days give -907200, just past the limit, and -3 days
    // give +259200, a time ahead of now that must not count as old.
    ASSERT_TRUE(file.setFileTime(now.addSecs(static_cast<qint64>(-c.days * 86400)),
                                 QFileDevice::FileModificationTime));
  }
  QDir().mkpath(C + "scene/old.dat");
  PurgeOldCustomData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QFile::exists(C + "scene/" + c.name), c.kept);
  }
  EXPECT_TRUE(Logged("Deleting old data file custom1.dat"));
  EXPECT_TRUE(QFileInfo(C + "scene/old.dat").isDir());
}

}  // namespace
