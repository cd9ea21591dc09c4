// The design file: its exact layout and order, the version rules with their
// messages, imports, saving through a temporary file, opening that leaves
// the open design alone when it fails, damaged files, the prompt to save
// and the automatic backup.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/customdata.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/fulldisk.h"
#include "support/scenetools.h"
#include "support/smallmount.h"
#include "util/timer.h"

namespace {

// A scene object with one number ("Size") and one stored path ("Picture").
template <int Id>
class TestObj : public Object {
 public:
  static constexpr int kClassId = Id;
  TestObj(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(10, 10, 10)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // The base class writes its part first and Load reads in the same order. Keep the two methods in
  // step when adding a field.
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WriteInt("Size", size);
    stream.WritePath("Picture", picture);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    // The default of 0 is what a box gets when its Size value is absent; the test with the file
    // cut in its second object relies on it.
    stream.ReadInt("Size", size, 0);
    stream.ReadPath("Picture", picture, QString());
  }
  int32_t size = 0;
  QString picture;
};

using Box = TestObj<kClassBoxObj>;

using AnyObjCreator = ClassIdCreator<AnyObj>;

// Classes that an older rule deleted whenever a design was opened; they are
// kept now.
constexpr int kRoadClasses[] = {kClassRoad,         kClassSidewalk,  kClassGuardrail,
                                kClassCurb,         kClassCurbRamp,  kClassRoadAccessory,
                                kClassRoadStripe,   kClassRoadDecal, kClassStreetLight,
                                kClassContour};

// The frame's message boxes, recorded, with a scripted answer.
class RecordingFrame : public SceneFrame {
 public:
  // The object installs itself for its lifetime and its destructor puts the former frame back, so
  // a global pointer to a dead recorder never remains.
  RecordingFrame() { previous_ = SetSceneFrame(this); }
  ~RecordingFrame() override { SetSceneFrame(previous_); }
  // Returns the scripted answer at once instead of waiting for a user. The default is Cancel, so a
  // test that needs another choice sets answer first.
  int MessageBox(int stringId, const QString& argument, int type) override {
    boxes.push_back({stringId, argument, type});
    return answer;
  }
  void PopViewHistory(int id) override { viewPops.push_back(id); }
  struct Box {
    int id;
    QString argument;
    int type;
  };
  std::vector<Box> boxes;
  std::vector<int> viewPops;
  int answer = kMessageIdCancel;

 private:
  SceneFrame* previous_ = nullptr;
};

// Takes the place of the design file's dialogs and settings, and records what the code under test
// reports. Like the frame, it restores the former hooks when it is destroyed.
class RecordingHooks : public DesignFileHooks {
 public:
  RecordingHooks() { previous_ = SetDesignFileHooks(this); }
  ~RecordingHooks() override { SetDesignFileHooks(previous_); }
  void ErrorMessage(int stringId, const QString& argument) override {
    errors.push_back({stringId, argument});
  }
  void WriteErrorMessage(const QString& path, platform::FileErrorCause cause) override {
    writeErrors.push_back(cause);
  }
  void ShowMessageText(const QString& text, int type) override {
    // The base version is called as well because it writes the text to the log, where tests look
    // for it with Logged.
    DesignFileHooks::ShowMessageText(text, type);  // logged
    messages.push_back({text, type});
  }
  // Gives the scripted names in turn, one for each call. An empty list acts as a cancelled dialog,
  // which also ends a loop that keeps asking after failed saves.
  bool PromptForFile(QString& path) override {
    ++prompts;
    if (promptAnswers.empty()) return false;
    path = promptAnswers.front();
    promptAnswers.erase(promptAnswers.begin());
    return true;
  }
  void AddToRecentFiles(const QString& path) override { recent.append(path); }
  bool IsAutoBackupEnabled() override { return autoBackup; }
  // One minute, so a last backup 61000 ms ago counts as due.
  int GetAutoBackupMinutes() override { return 1; }

  std::vector<std::pair<int, QString>> errors;
  std::vector<platform::FileErrorCause> writeErrors;
  struct Message {
    QString text;
    int type;
  };
  std::vector<Message> messages;
  QStringList promptAnswers;
  QStringList recent;
  int prompts = 0;
  bool autoBackup = false;

 private:
  DesignFileHooks* previous_ = nullptr;
};

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // A missing file and an empty one both read as an empty array; tests that care about the
  // difference use QFile::exists.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  // Missing folders are created here, so a test that needs a missing folder must not write into it
  // with this helper.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A design text as UTF-16 with its byte-order mark and CR LF line ends.
QByteArray DesignBytes(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  // The length is in bytes, two for each UTF-16 unit. The text has no mark of its own, so the one
  // above is the only one.
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

// The text lines of a design file (the byte-order mark checked and left
// out); the custom data, when present, is not text.
QStringList TextLines(const QByteArray& bytes, qsizetype length = -1) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF ||
      static_cast<uint8_t>(bytes[1]) != 0xFE)
    return {};
  const qsizetype end = length < 0 ? bytes.size() : length;
  // The division drops an odd last byte: a cut at 201 bytes gives 99 units, as a cut at 200 does.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (end - 2) / 2);
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The text ends in CR LF, so split gives an empty last item that is no line of the file.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// A minimal design of a version holding one box.
QStringList MinimalDesign(const QString& version) {
  QStringList lines = {QStringLiteral("CustomDataOffset=0000000000")};
  if (!version.isNull()) lines << QStringLiteral("FileVersion=") + version;
  lines << "[Settings]=600"
        << "[Layers]=1"
        << "CurLayer=0"
        << "Name0=Layer 1"
        << "Hidden0=0"
        << "Locked0=0"
        << "[SceneObjects]=0"
        << "[Class]=BoxObj"
        << "Index=5"
        << "Magic=9"
        << "Size=42"
        << "[Class]=END_OBJECTS"
        << "FilterCount=0"
        << "[PriceList]="
        << "[End]";
  return lines;
}

class DesignFileTest : public testing::Test {
 protected:
  // Builds a small program around one scene: the registry says which classes can be made, the
  // table makes and owns them, and NewDocument brings the scene to its starting state. A class
  // that is not registered here cannot be created from a file.
  DesignFileTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    // Default properties outlive a single test, so they are cleared both before and after each
    // one.
    ClearDefaultProps();
    registry.Register(GetCreatorScene());
    registry.Register(&boxCreator);
    registry.Register(&moveTool);
    // These creators are made but not registered. The test that reads the road classes registers
    // them itself.
    for (int classId : kRoadClasses) {
      roadCreators.push_back(std::make_unique<AnyObjCreator>(classId));
    }
    // The table must be current before the scene is created and its document started, because code
    // reached from there asks for the current table.
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    landscapes = app.DocumentsFolder() + QStringLiteral("Landscapes/");
    // Saving does not create a missing folder but fails with kBadPath, so the folder must exist
    // beforehand.
    QDir().mkpath(landscapes);
  }
  ~DesignFileTest() override {
    // The controls are destroyed while the table is still current and while the hooks and the
    // frame are still installed. Restoring the previous table first would let their cleanup run
    // against the wrong one.
    table.DestroyAll();
    ClearDefaultProps();
    ControlTable::SetCurrent(previousTable_);
  }

  // Makes the box through the table, which owns it, so callers must not delete the pointer. Size
  // and layer are set before the box joins the scene.
  Box* AddBox(int size, int layer = 0) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->size = size;
    box->SetLayer(layer);
    scene->AddObject(*box, true);
    return box;
  }
  // The sizes come in the scene's update order, in which a newer box stands before an older one:
  // adding 7 and then 8 gives 8, 7.
  std::vector<int> BoxSizes() const {
    std::vector<int> sizes;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassBoxObj) sizes.push_back(static_cast<Box*>(object)->size);
    }
    return sizes;
  }
  // Looks for a part of a line, so a test need not know what the log puts around the message.
  bool Logged(const QString& part) const {
    for (const QString& line : app.logLines) {
      if (line.contains(part)) return true;
    }
    return false;
  }
  QString Write(const QString& name, const QStringList& lines) {
    const QString path = landscapes + name;
    WriteFile(path, DesignBytes(lines));
    return path;
  }

  struct SaveFailure {
    const char* name;
    QString path;
    platform::FileErrorCause cause;
  };
  // Each save fails and tells the hooks why; the design stays modified
  // under its old path, and the failure is logged.
  void ExpectSavesFail(const std::vector<SaveFailure>& cases) {
    for (const SaveFailure& c : cases) {
      SCOPED_TRACE(c.name);
      // Cleared for each case so that exactly one report must come from this save.
      hooks.writeErrors.clear();
      EXPECT_FALSE(scene->Document().Save(c.path, false, false, false, false, true));
      ASSERT_EQ(hooks.writeErrors.size(), 1u);
      EXPECT_EQ(hooks.writeErrors[0], c.cause);
      EXPECT_TRUE(scene->IsModified());
      EXPECT_NE(scene->Document().GetDesignPath(), c.path);
      EXPECT_TRUE(Logged("Auto-save failed"));
    }
  }

  // The order of these members matters. The table takes the registry in its constructor and,
  // declared after it and the creators, is destroyed before them. The application, declared first,
  // outlives the rest.
  FakeApp app;
  RecordingFrame frame;
  RecordingHooks hooks;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  // A new document selects the move tool, so its class must be registered even in tests that use
  // no tools.
  TestToolCreator moveTool{kClassMoveTool};
  std::vector<std::unique_ptr<AnyObjCreator>> roadCreators;
  ControlTable table;
  Scene* scene = nullptr;
  QString landscapes;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- Layout.

TEST_F(DesignFileTest, SavedFileHasTheExactHeaderSectionsAndOrder) {
  scene->GetLayers().AddLayer(QStringLiteral("Paths"));
  AddBox(7);
  AddBox(8, 1);
  scene->SetModified();
  const QString path = landscapes + QStringLiteral("garden.hzp");
  // Of the flags after the path, the tests set the first for automatic backups, the third for
  // copies that leave the design's own path alone and the fourth for archives. The second is set
  // here, where the recent list is checked.
  ASSERT_TRUE(scene->Document().Save(path, false, true, false, false, true));

  const QByteArray bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
  // The last line is terminated too: these six bytes are "]", CR and LF in UTF-16.
  EXPECT_TRUE(bytes.endsWith(QByteArray("]\0\r\0\n\0", 6)));
  const QStringList lines = TextLines(bytes);
  ASSERT_GE(lines.size(), 4);
  // Ten zeros mean that no custom data follows. The field has a fixed width so that an archive can
  // fill in the offset later without moving the text.
  EXPECT_EQ(lines[0], "CustomDataOffset=0000000000");
  EXPECT_EQ(lines[1], "FileVersion=209");
  EXPECT_EQ(lines[2], "[Settings]=600");
  EXPECT_EQ(lines[3], "[Layers]=2");
  const QStringList headers = {"[Settings]=600", "[Layers]=2", "[SceneObjects]=0",
                               "[Class]=END_OBJECTS", "FilterCount=0", "[DefaultProps]=0",
                               "[PriceList]=", "[End]"};
  // Starting at -1 lets the first header stand at any index from 0. Because a missing header gives
  // -1, the comparison catches both absence and wrong order.
  qsizetype last = -1;
  for (const QString& header : headers) {
    const qsizetype at = lines.indexOf(header);
    EXPECT_GT(at, last) << header.toStdString();
    last = at;
  }
  EXPECT_EQ(lines.back(), "[End]");
  EXPECT_EQ(lines.count("[Class]=BoxObj"), 2);

  // The design is now that file, unmodified, and in the recent list.
  EXPECT_EQ(scene->Document().GetDesignPath(), path);
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(hooks.recent, QStringList{path});

  // Saving again replaces the file through a temporary file that does not
  // stay behind.
  AddBox(9);
  ASSERT_TRUE(scene->Document().Save(path, false, true, false, false, true));
  EXPECT_EQ(TextLines(ReadFile(path)).count("[Class]=BoxObj"), 3);
  // Hidden files are listed as well because the temporary copy has a name that starts with a dot;
  // without that flag a leftover would go unnoticed.
  EXPECT_EQ(QDir(landscapes).entryList(QDir::Files | QDir::Hidden), QStringList{"garden.hzp"});
}

TEST_F(DesignFileTest, ReopenedDesignReadsBackAndSavesTheSameBytes) {
  scene->GetLayers().AddLayer(QStringLiteral("Paths"));
  scene->GetLayers().SetHidden(1, true);
  AddBox(7);
  AddBox(8, 1);
  const QString first = landscapes + QStringLiteral("first.hzp");
  ASSERT_TRUE(scene->Document().Save(first, false, false, false, false, true));

  // The scene is emptied first, so the boxes found after Open can only come from the file.
  scene->Document().NewDocument();
  EXPECT_TRUE(BoxSizes().empty());
  ASSERT_TRUE(scene->Document().Open(first));
  // Boxes of equal priority come newest first and keep their file order.
  EXPECT_EQ(BoxSizes(), (std::vector<int>{8, 7}));
  EXPECT_EQ(scene->GetLayerCount(), 2);
  EXPECT_TRUE(scene->GetLayers().IsHidden(1));
  EXPECT_EQ(scene->Document().GetDesignPath(), first);
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(scene->Document().GetFileVersion(), 209u);
  // Loading locks changes while it works. A count other than 0 afterwards would mean a lock taken
  // and not released.
  EXPECT_EQ(scene->GetChangeLockCount(), 0);

  const QString second = landscapes + QStringLiteral("second.hzp");
  ASSERT_TRUE(scene->Document().Save(second, false, false, false, false, true));
  // The same text but for the objects' own references, which are those of
  // the objects made when reading.
  auto withoutReferences = [](QStringList lines) {
    lines.removeIf([](const QString& line) {
      return line.startsWith("Index=") || line.startsWith("Magic=");
    });
    return lines;
  };
  EXPECT_EQ(withoutReferences(TextLines(ReadFile(second))),
            withoutReferences(TextLines(ReadFile(first))));
}

TEST_F(DesignFileTest, SettingsViewsAndUnknownBlocksAreWrittenBackUnchanged) {
  QStringList lines = MinimalDesign("209");
  // The position is looked up again for each insertion because the line before moved it. Inserting
  // before [Layers] puts both settings at the end of the settings block, in this order.
  lines.insert(lines.indexOf("[Layers]=1"), "GridSize=12.000000");
  lines.insert(lines.indexOf("[Layers]=1"), "DisableInactiveLayers=1");
  // A class this program does not know, and an embedded document of
  // another program, whose stored bytes must come back unchanged.
  const QStringList gazebo = {"[Class]=Gazebo", "Index=77", "Magic=3", "Roof=red",
                              "[Class]=CadOle", "Index=78",  "Magic=4", "Pos=0,0,0",
                              "NumBytes=5",     "Data0=D0CF11E0A1"};
  // Counting up while inserting keeps the block in its written order; a fixed position would
  // reverse it.
  qsizetype at = lines.indexOf("[Class]=END_OBJECTS");
  for (const QString& line : gazebo) lines.insert(at++, line);
  // The properties header goes in first and its version line after it, each directly before
  // [PriceList], so they end up in this order with the views behind them.
  lines.insert(lines.indexOf("[PriceList]="), "[DefaultProps]=0");
  lines.insert(lines.indexOf("[PriceList]="), "Version=272");
  const QStringList views = {"[ViewSettings 0]=", "Eye=1.000000,2.000000,3.000000",
                             "ViewSetting=2", "SavedViews=0"};
  at = lines.indexOf("[PriceList]=");
  for (const QString& line : views) lines.insert(at++, line);
  const QString path = Write(QStringLiteral("kept.hzp"), lines);

  ASSERT_TRUE(scene->Document().Open(path));
  const QString saved = landscapes + QStringLiteral("kept-saved.hzp");
  ASSERT_TRUE(scene->Document().Save(saved, false, false, false, false, true));
  const QStringList out = TextLines(ReadFile(saved));
  // Each kept run of lines comes back whole and in its place.
  auto slice = [](const QStringList& list, const QString& from, const QString& to) {
    const qsizetype a = list.indexOf(from);
    const qsizetype b = list.indexOf(to, a);
    return a < 0 || b < 0 ? QStringList() : list.mid(a, b - a);
  };
  EXPECT_EQ(slice(out, "[Settings]=600", "[Layers]=1"),
            (QStringList{"[Settings]=600", "GridSize=12.000000", "DisableInactiveLayers=1"}));
  // Checks the position as well as the content: the settings must still be the third to fifth
  // lines of the file, right after the offset and the version.
  EXPECT_EQ(out.mid(2, 3), lines.mid(2, 3));
  EXPECT_EQ(slice(out, "[Class]=Gazebo", "[Class]=END_OBJECTS"), gazebo);
  EXPECT_EQ(slice(out, "[ViewSettings 0]=", "[PriceList]="), views);
  EXPECT_EQ(slice(out, "Version=272", "[End]"),
            QStringList{"Version=272"} + views + QStringList{"[PriceList]="});
}

// ---- Versions.

TEST(DesignVersionTest, JudgesEveryEditionAndRevision) {
  using Argument = DesignVersionVerdict::Argument;
  struct Case {
    uint32_t version;
    bool load;
    int message;  // the refusal or, for an import, its note; 0: none
    Argument argument;
    const char* edition;
    bool renames;
  };
  // The hundreds tell the edition and the rest the revision. For 2xx, revision 9 is the program's
  // own: 208 is imported with note 6176, 206 with note 8588, 205 is too old and refused with 6178,
  // and 210 is too new and refused with 8587. Of the other editions only 3xx can be imported, up
  // to 309. A number outside the known editions, such as 109 or 609, is treated as no design, and
  // the message names the file.
  const std::vector<Case> cases = {
      {205, false, 6178, Argument::kNone, "", false},
      {200, false, 6178, Argument::kNone, "", false},
      {206, true, 8588, Argument::kNone, "", true},
      {207, true, 8588, Argument::kNone, "", true},
      {208, true, 6176, Argument::kNone, "", true},
      {209, true, 0, Argument::kNone, "", false},
      {210, false, 8587, Argument::kEditionName, "Hortane Pro", false},
      {299, false, 8587, Argument::kEditionName, "Hortane Pro", false},
      {305, true, 8588, Argument::kNone, "", true},
      {309, true, 6176, Argument::kNone, "", false},
      {310, false, 8586, Argument::kEditionName, "Hortane Studio", false},
      {409, false, 8586, Argument::kEditionName, "Hortane Photo", false},
      {400, false, 8586, Argument::kEditionName, "Hortane Photo", false},
      {509, false, 8586, Argument::kEditionName, "Hortane Atelier", false},
      {0, false, 6167, Argument::kFileName, "", false},
      {109, false, 6167, Argument::kFileName, "", false},
      {609, false, 6167, Argument::kFileName, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const DesignVersionVerdict verdict = JudgeDesignVersion(c.version);
    EXPECT_EQ(verdict.load, c.load);
    // A verdict carries its message in one of two fields, depending on whether the file is loaded,
    // and the table's single column stands for both.
    EXPECT_EQ(verdict.load ? verdict.importMessageId : verdict.messageId, c.message);
    // A loaded version other than 209 counts as an import, including 309, although that one needs
    // no renames.
    EXPECT_EQ(verdict.import, c.load && c.version != 209);
    EXPECT_EQ(verdict.useImportRenames, c.renames);
    if (!c.load) {
      EXPECT_EQ(verdict.argument, c.argument);
      EXPECT_EQ(verdict.editionName, c.edition);
      // The message for a design that is too old is the exception. It does not go through the
      // error hook, and the next test finds it in the frame's message box.
      EXPECT_EQ(verdict.errorBox, c.message != 6178);
    }
  }
}

TEST_F(DesignFileTest, RefusedVersionsShowTheirMessageAndLeaveTheDesign) {
  struct Case {
    QString version;  // null: no FileVersion line
    int message;
    bool errorBox;
    QString argument;
  };
  const std::vector<Case> cases = {
      {"205", 6178, false, ""},
      {"210", 8587, true, "Hortane Pro"},
      {"409", 8586, true, "Hortane Photo"},
      {"0", 6167, true, "refused.hzp"},
      {QString(), 6167, true, "refused.hzp"},
  };
  AddBox(3);
  // Path, archive flag, modified flag and the box are all set to values that a new or freshly
  // opened design would not have, so a refusal that changed any of them would show.
  scene->Document().SetDesignPath(landscapes + "current.hzp");
  scene->Document().SetArchive(true);
  scene->SetModified();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.toStdString());
    hooks.errors.clear();
    frame.boxes.clear();
    const QString path = Write(QStringLiteral("refused.hzp"), MinimalDesign(c.version));
    EXPECT_FALSE(scene->Document().Open(path));
    if (c.errorBox) {
      ASSERT_EQ(hooks.errors.size(), 1u);
      EXPECT_EQ(hooks.errors[0].first, c.message);
      EXPECT_EQ(hooks.errors[0].second, c.argument);
      EXPECT_TRUE(frame.boxes.empty());
    } else {
      ASSERT_EQ(frame.boxes.size(), 1u);
      EXPECT_EQ(frame.boxes[0].id, c.message);
      // The type combines an icon with other bits, so the icon is masked out before comparing.
      EXPECT_EQ(frame.boxes[0].type & kBoxIconError, kBoxIconError);
    }
    // Size 3 is the box that was there before. A 42 would mean that objects of the refused file
    // had been read into the scene.
    EXPECT_EQ(BoxSizes(), std::vector<int>{3});
    EXPECT_EQ(scene->Document().GetDesignPath(), landscapes + "current.hzp");
    EXPECT_TRUE(scene->Document().IsArchive());
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->GetChangeLockCount(), 0);
  }
}

TEST_F(DesignFileTest, OlderVersionsAreImported) {
  struct Case {
    const char* version;
    bool inPersonalFolder;
    int note;
  };
  const std::vector<Case> cases = {
      {"206", true, 8588},
      {"207", false, 8588},
      {"208", true, 6176},
      {"208", false, 6176},
  };
  // A folder outside the personal one. Where the file lies decides which name the imported design
  // gets.
  const QString elsewhere = QDir::tempPath() + QStringLiteral("/hortane-import-test/");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.inPersonalFolder ? " personal" : " elsewhere"));
    frame.boxes.clear();
    const QString folder = c.inPersonalFolder ? landscapes : elsewhere;
    const QString path = folder + QStringLiteral("old.lnd");
    WriteFile(path, DesignBytes(MinimalDesign(c.version)));
    ASSERT_TRUE(scene->Document().Open(path));
    EXPECT_EQ(BoxSizes(), std::vector<int>{42});
    ASSERT_EQ(frame.boxes.size(), 1u);
    EXPECT_EQ(frame.boxes[0].id, c.note);
    EXPECT_EQ(frame.boxes[0].argument, "Hortane Pro");
    // An import does not keep the old file's name as its own, so a later save cannot replace the
    // old file. In the personal folder "old.lnd" becomes "old.hzp"; from elsewhere the design has
    // no name yet.
    EXPECT_EQ(scene->Document().GetDesignPath(),
              c.inPersonalFolder ? landscapes + QStringLiteral("old.hzp") : QString("Untitled"));
    // The converted design exists only in memory, so it counts as modified and the user is asked
    // before it is lost.
    EXPECT_TRUE(scene->IsModified());
    EXPECT_FALSE(scene->Document().IsUntouched());
    // The document takes the current version, not the number read from the file.
    EXPECT_EQ(scene->Document().GetFileVersion(), 209u);
  }
  QDir(elsewhere).removeRecursively();
}

// ---- Mended faults of opening.

TEST_F(DesignFileTest, OpeningKeepsRoadsContoursAndEveryClassItMakes) {
  QStringList lines = MinimalDesign("209");
  qsizetype at = lines.indexOf("[Class]=END_OBJECTS");
  // The indexes start at 100 to stay clear of the minimal design's own box, which has index 5.
  int index = 100;
  for (const auto& creator : roadCreators) {
    // Registering here makes the classes creatable for this test. Without it their blocks would be
    // unknown text and no objects would appear.
    registry.Register(creator.get());
    lines.insert(at++, "[Class]=" + ClassNameOf(creator->GetClassId()));
    lines.insert(at++, QStringLiteral("Index=%1").arg(index++));
    lines.insert(at++, "Magic=1");
  }
  ASSERT_TRUE(scene->Document().Open(Write(QStringLiteral("roads.hzp"), lines)));
  std::vector<int> classes;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    classes.push_back(object->GetClassId());
  }
  for (int classId : kRoadClasses) {
    EXPECT_NE(std::find(classes.begin(), classes.end(), classId), classes.end())
        << ClassNameOf(classId).toStdString();
  }
  // Looking at the list alone is not enough, because an object marked for deletion could still be
  // in it.
  EXPECT_TRUE(scene->PendingDeletions().empty());
  EXPECT_FALSE(scene->IsModified());
}

TEST_F(DesignFileTest, ClassNamesOfOtherControlsCreateNothing) {
  QStringList lines = MinimalDesign("209");
  qsizetype at = lines.indexOf("[Class]=END_OBJECTS");
  // These names belong to controls and not to scene objects. MoveTool and Scene are registered, so
  // the loader must check what kind of class a name stands for, and not merely whether it can be
  // made.
  for (const char* name : {"MoveTool", "Scene", "Control"}) {
    lines.insert(at++, QStringLiteral("[Class]=") + name);
    lines.insert(at++, "Index=1");
    lines.insert(at++, "Magic=1");
  }
  const int before = table.SlotCount();
  ASSERT_TRUE(scene->Document().Open(Write(QStringLiteral("controls.hzp"), lines)));
  // The box stands before the foreign blocks in the file, and skipping those must not disturb it.
  EXPECT_EQ(BoxSizes(), std::vector<int>{42});
  EXPECT_EQ(scene->GetObjectList().Count(), 1);
  EXPECT_TRUE(Logged("Skipping the block of class MoveTool: not a scene object"));
  EXPECT_TRUE(Logged("Skipping the block of class Scene: not a scene object"));
  // Only the box (and the tool the scene makes itself) took slots.
  EXPECT_LE(table.SlotCount(), before + 2);
}

TEST_F(DesignFileTest, UnreadableFileLeavesTheDesignAndTheChangeLock) {
  AddBox(3);
  scene->SetModified();
  EXPECT_FALSE(scene->Document().Open(landscapes + QStringLiteral("missing.hzp")));
  ASSERT_EQ(hooks.errors.size(), 1u);
  EXPECT_EQ(hooks.errors[0].first, 6138);
  EXPECT_EQ(BoxSizes(), std::vector<int>{3});
  EXPECT_TRUE(scene->IsModified());
  EXPECT_EQ(scene->GetChangeLockCount(), 0);
}

TEST_F(DesignFileTest, RefusedArchiveDoesNotTouchTheCustomData) {
  // A newer design that carries custom data for a scene custom-data file.
  QStringList lines = MinimalDesign("210");
  const QByteArray text = DesignBytes(lines);
  QString block = QStringLiteral("CustomDataPath=Custom Data\\scene\\custom77.dat\r\n");
  QByteArray bytes = text;
  // The block starts right after the text without a mark of its own, and raw bytes follow its
  // line. The offset is therefore the size of the text in bytes, mark included.
  bytes.append(reinterpret_cast<const char*>(block.utf16()), block.size() * 2);
  bytes.append("!!!!packdata");
  // The number is padded with blanks to ten characters, so the line is 27 characters long like the
  // zeros it replaces.
  const QString offsetLine = QStringLiteral("CustomDataOffset=%1").arg(text.size(), 10);
  // Writes over the first line behind the two bytes of the mark. Equal length keeps the following
  // lines, and so the offset itself, in place.
  std::memcpy(bytes.data() + 2, offsetLine.utf16(), offsetLine.size() * 2);
  const QString path = landscapes + QStringLiteral("newer-archive.hzp");
  WriteFile(path, bytes);

  const QString customFile = app.CustomDataFolder() + QStringLiteral("scene/custom77.dat");
  // This file has the name that the archive would extract to. Opening the refused archive must not
  // replace it, because the design that stays open still uses it.
  WriteFile(customFile, "the open design's custom data");
  scene->Document().SetArchive(false);
  EXPECT_FALSE(scene->Document().Open(path));
  EXPECT_FALSE(scene->Document().IsArchive());
  EXPECT_EQ(ReadFile(customFile), "the open design's custom data");

  // The same file at an accepted version is an archive.
  std::memcpy(bytes.data() + 2 + 2 * QString("CustomDataOffset=0000000000\r\nFileVersion=").size(),
              QString("209").utf16(), 6);
  WriteFile(path, bytes);
  ASSERT_TRUE(scene->Document().Open(path));
  EXPECT_TRUE(scene->Document().IsArchive());
  // Now the version is accepted, the custom data is extracted, and what follows the path line
  // replaces the earlier content.
  EXPECT_EQ(ReadFile(customFile), "!!!!packdata");
}

TEST_F(DesignFileTest, DamagedFilesOpenOrFailWithoutHarm) {
  const QStringList good = MinimalDesign("209");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool opens;
  };
  QByteArray truncated = DesignBytes(good);
  // Cuts right before the first "Size" of the box. The search text gives its length because it
  // holds zero bytes.
  truncated.truncate(truncated.indexOf(QByteArray("S\0i\0z\0e", 7)));
  QStringList noEnd = good;
  noEnd.removeAll("[Class]=END_OBJECTS");
  // The counts are far larger than the lines that follow. Reading must end with the data and must
  // not trust a count for its loops or its memory.
  QStringList hugeCounts = good;
  hugeCounts.replace(hugeCounts.indexOf("[Layers]=1"), "[Layers]=2000000000");
  hugeCounts.replace(hugeCounts.indexOf("FilterCount=0"), "FilterCount=2147483647");
  // The same lines without a mark, in one byte per character. The stream falls back to 8-bit
  // reading and the design opens.
  QString eightBit;
  for (const QString& line : good) eightBit += line + "\r\n";
  // Leaves out the whole objects section, from its header through the filters, and goes straight
  // to the price list.
  QStringList noObjects = good.mid(0, good.indexOf("[SceneObjects]=0"));
  noObjects << "[PriceList]=" << "[End]";
  const std::vector<Case> cases = {
      {"empty", QByteArray(), false},
      {"only a byte-order mark", QByteArray("\xFF\xFE", 2), false},
      {"odd byte count", DesignBytes(good) + QByteArray("\x41", 1), true},
      {"truncated in an object", truncated, true},
      {"no END_OBJECTS", DesignBytes(noEnd), true},
      {"huge counts", DesignBytes(hugeCounts), true},
      {"8-bit text", eightBit.toUtf8(), true},
      {"no objects block", DesignBytes(noObjects), true},
      {"garbage", QByteArray(5000, '\x5b'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = landscapes + QStringLiteral("damaged.hzp");
    WriteFile(path, c.bytes);
    EXPECT_EQ(scene->Document().Open(path), c.opens);
    // Checked for files that open and files that fail, because an early return could skip the
    // release of the lock.
    EXPECT_EQ(scene->GetChangeLockCount(), 0);
    // Code elsewhere needs a current layer, so even a failed or damaged open must leave at least
    // one.
    EXPECT_GE(scene->GetLayerCount(), 1);
  }
}

// ---- Saving.

TEST_F(DesignFileTest, FailedSaveKeepsTheOldFileAndReportsTheCause) {
  AddBox(1);
  scene->SetModified();
  const QString lockedFolder = landscapes + QStringLiteral("locked/");
  QDir().mkpath(lockedFolder);
  WriteFile(lockedFolder + "old.hzp", "old contents");
  // Taking the write bit from the folder prevents new names in it, so the temporary copy cannot be
  // created there.
  QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Permission bits do not hold back a superuser. In that case the save would succeed, so the
  // read-only case is left out.
  const bool permissionsHold = !QFileInfo(lockedFolder).isWritable();
  std::vector<SaveFailure> cases = {
      {"missing folder", landscapes + QStringLiteral("nowhere/x.hzp"),
       platform::FileErrorCause::kBadPath},
  };
  if (permissionsHold) {
    cases.push_back({"read-only folder", lockedFolder + QStringLiteral("old.hzp"),
                     platform::FileErrorCause::kReadOnly});
  }
  ExpectSavesFail(cases);
  // The write bit comes back before the test ends, so that the folder can be removed with its
  // contents.
  QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
  EXPECT_EQ(ReadFile(lockedFolder + "old.hzp"), "old contents");
  // The old file must be the only one left: a failed save may not leave its partial copy behind.
  EXPECT_EQ(QDir(lockedFolder).entryList(QDir::Files), QStringList{"old.hzp"});
}

TEST_F(DesignFileTest, SavingIntoTheAutoBackupFolderIsRefused) {
  const QString folder = app.GetFolderPath(kFolderAutoBackup);
  QDir().mkpath(folder);
  // The first flag is false, so this counts as a save by the user, which is not allowed in the
  // backup folder. The call at the end passes true there and may write the same name.
  EXPECT_FALSE(scene->Document().Save(folder + QStringLiteral("mine.hzp"), false, false, false,
                                       false, true));
  ASSERT_EQ(frame.boxes.size(), 1u);
  EXPECT_EQ(frame.boxes[0].id, 7218);
  EXPECT_EQ(frame.boxes[0].type & kBoxIconWarning, kBoxIconWarning);
  EXPECT_TRUE(Logged("Cannot save in AutoBackup directory"));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("mine.hzp")));
  // The automatic backup itself may write there.
  EXPECT_TRUE(scene->Document().Save(folder + QStringLiteral("mine.hzp"), true, false, true, false,
                                     true));
}

TEST_F(DesignFileTest, ArchiveCarriesItsCustomDataAfterAPatchedOffset) {
  SuperFileMgr files;
  // The manager lives on this test's stack and is reached through a global pointer. The pointer
  // must be cleared before the function returns.
  SetSuperFileMgr(&files);
  WriteFile(app.CustomDataFolder() + QStringLiteral("pictures/rose.jpg"), "rose picture");
  Box* box = AddBox(5);
  // The picture is given in the stored form with backslashes. Its path is what leads the archive
  // to the file written above.
  box->picture = QStringLiteral("Custom Data\\pictures\\rose.jpg");
  const QString plain = landscapes + QStringLiteral("plain.hzp");
  const QString archive = landscapes + QStringLiteral("archive.hzp");
  ASSERT_TRUE(scene->Document().Save(plain, false, false, false, false, true));
  // Saved as a copy and as an archive from the same scene as the plain file, so the two texts can
  // be compared line by line.
  ASSERT_TRUE(scene->Document().Save(archive, false, false, true, true, true));
  // A copy-only save leaves the design's path.
  EXPECT_EQ(scene->Document().GetDesignPath(), plain);

  const QByteArray bytes = ReadFile(archive);
  // The first 200 bytes are 99 characters, enough for the whole first line. The rest of the file
  // is not all text.
  const QStringList head = TextLines(bytes.left(200));
  ASSERT_FALSE(head.isEmpty());
  ASSERT_TRUE(head[0].startsWith("CustomDataOffset="));
  // "CustomDataOffset=" is 17 characters long, and what remains is the number field.
  const QString offsetText = head[0].mid(17);
  EXPECT_EQ(offsetText.size(), 10);
  const uint32_t offset = offsetText.trimmed().toUInt();
  // Formatting the parsed number again proves that it is right-aligned with blanks in a field of
  // ten.
  EXPECT_EQ(offsetText, QStringLiteral("%1").arg(offset, 10));
  const QByteArray plainBytes = ReadFile(plain);
  ASSERT_GT(offset, 0u);
  ASSERT_LT(offset, static_cast<uint32_t>(bytes.size()));
  // The text is that of the plain save but for the archive's paths.
  EXPECT_EQ(TextLines(bytes, offset).size(), TextLines(plainBytes).size());
  // TextLines refuses bytes without a mark and the block has none, so one is put in front. Only
  // the first line is used, since packed data follows it.
  const QStringList block = TextLines(QByteArray("\xFF\xFE", 2) + bytes.mid(offset, 200));
  ASSERT_FALSE(block.isEmpty());
  EXPECT_TRUE(block[0].startsWith("CustomDataPath=Custom Data\\scene\\custom"));

  scene->Document().NewDocument();
  EXPECT_FALSE(scene->Document().IsArchive());
  ASSERT_TRUE(scene->Document().Open(archive));
  EXPECT_TRUE(scene->Document().IsArchive());
  EXPECT_EQ(BoxSizes(), std::vector<int>{5});
  // Every later save of it carries custom data.
  const QString again = landscapes + QStringLiteral("again.hzp");
  // The archive flag of this save is false. The custom data is written because the design was
  // opened from an archive and remembers it.
  ASSERT_TRUE(scene->Document().Save(again, false, false, false, false, true));
  // Sixty bytes are the mark and 29 characters, exactly the first line and its line end. Its
  // number must not be the ten zeros.
  EXPECT_FALSE(TextLines(ReadFile(again).left(60))[0].endsWith("0000000000"));
  SetSuperFileMgr(nullptr);
}

// ---- New design, prompt, backup.

TEST_F(DesignFileTest, NewDocumentStartsUntitledUntouchedAndEmpty) {
  AddBox(1);
  scene->GetLayers().AddLayer(QStringLiteral("More"));
  // The state is changed in several ways first, since a document that was new already would pass
  // without anything being reset.
  scene->Document().SetArchive(true);
  scene->SetModified();
  scene->Document().NewDocument();
  EXPECT_TRUE(BoxSizes().empty());
  EXPECT_EQ(scene->GetLayerCount(), 1);
  EXPECT_FALSE(scene->Document().IsArchive());
  EXPECT_FALSE(scene->IsModified());
  EXPECT_TRUE(scene->Document().IsUntouched());
  EXPECT_TRUE(scene->Document().IsUntitled());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST_F(DesignFileTest, QuerySaveChangesFollowsTheAnswer) {
  struct Case {
    const char* name;
    bool modified;
    bool titled;
    int answer;
    // The last case shows the repetition: the first name lies in a missing folder and the save
    // fails, so the dialog comes up again and gives a name that works.
    QStringList prompts;  // the file names the dialog gives, in turn
    bool result;
    bool saved;
  };
  const QString named = landscapes + QStringLiteral("named.hzp");
  const QString chosen = landscapes + QStringLiteral("chosen.hzp");
  const QString bad = landscapes + QStringLiteral("nowhere/bad.hzp");
  const std::vector<Case> cases = {
      {"not modified", false, true, kMessageIdCancel, {}, true, false},
      {"no discards", true, true, kMessageIdNo, {}, true, false},
      {"cancel stops", true, true, kMessageIdCancel, {}, false, false},
      {"yes saves under the name", true, true, kMessageIdYes, {}, true, true},
      {"yes, untitled, dialog cancelled", true, false, kMessageIdYes, {}, false, false},
      {"yes, untitled, a name given", true, false, kMessageIdYes, {chosen}, true, true},
      {"a failed save asks again", true, false, kMessageIdYes, {bad, chosen}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new document without either file, so an earlier save cannot make a
    // later check pass.
    scene->Document().NewDocument();
    QFile::remove(named);
    QFile::remove(chosen);
    if (c.titled) scene->Document().SetDesignPath(named);
    if (c.modified) scene->SetModified();
    frame.boxes.clear();
    frame.answer = c.answer;
    hooks.promptAnswers = c.prompts;
    // The result says whether the caller may go on and drop the design. It is true for No as well,
    // and false when the user cancels the question or the file dialog.
    EXPECT_EQ(scene->Document().QuerySaveChanges(6205), c.result);
    EXPECT_EQ(frame.boxes.size(), c.modified ? 1u : 0u);
    if (c.modified) {
      EXPECT_EQ(frame.boxes[0].id, 6205);
    }
    EXPECT_EQ(QFile::exists(c.titled ? named : chosen), c.saved);
    // Answering No lets the caller go on but does not clear the modified flag; only a save does.
    EXPECT_EQ(scene->IsModified(), c.modified && !c.saved);
  }
}

TEST(AutoBackupPathTest, AddsTheSuffixOnce) {
  struct Case {
    const char* design;
    const char* backup;
  };
  // The suffix is recognised whatever its case, so the second name stays as it is and does not get
  // a second suffix. An empty path takes the name of an untitled design.
  const std::vector<Case> cases = {
      {"/home/u/Landscapes/garden.hzp", "/b/garden_AutoBackup.hzp"},
      {"/home/u/Landscapes/garden_autobackup.hzp", "/b/garden_autobackup.hzp"},
      {"Untitled", "/b/Untitled_AutoBackup.hzp"},
      {"", "/b/Untitled_AutoBackup.hzp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAutoBackupPath(c.design, "/b/"), c.backup) << c.design;
  }
}

TEST_F(DesignFileTest, AutomaticBackupCopiesTheDesignWhenItsTimeCame) {
  const QString backups = app.GetFolderPath(kFolderAutoBackup);
  QDir().mkpath(backups);
  AddBox(9);
  const QString path = landscapes + QStringLiteral("yard.hzp");
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, true));
  scene->SetModified();
  hooks.autoBackup = true;

  // Not yet due.
  scene->Document().SetLastBackupTime(GetTimeMs());
  scene->Document().CheckAutoBackup();
  EXPECT_FALSE(QFile::exists(backups + "yard_AutoBackup.hzp"));

  // 61000 ms is just over the minute, so the same call now writes the copy.
  scene->Document().SetLastBackupTime(GetTimeMs() - 61000);
  scene->Document().CheckAutoBackup();
  EXPECT_TRUE(QFile::exists(backups + "yard_AutoBackup.hzp"));
  EXPECT_TRUE(Logged("(auto backup)"));
  // The design itself is unchanged.
  EXPECT_EQ(scene->Document().GetDesignPath(), path);
  // A backup is no save by the user: the design keeps its path and is still modified, so the
  // question on closing still comes.
  EXPECT_TRUE(scene->IsModified());

  // A design that lies in the backup folder is skipped; the timer restarts.
  QFile::remove(backups + "yard_AutoBackup.hzp");
  scene->Document().SetDesignPath(backups + "yard.hzp");
  const uint32_t before = GetTimeMs() - 61000;
  scene->Document().SetLastBackupTime(before);
  scene->Document().CheckAutoBackup();
  EXPECT_FALSE(QFile::exists(backups + "yard_AutoBackup.hzp"));
  // The restart matters because otherwise the backup would stay due and be tried again at each
  // check.
  EXPECT_NE(scene->Document().GetLastBackupTime(), before);
}


// ---- Damaged files, archives, failed saves and clearing.

TEST_F(DesignFileTest, AFileCutOffInItsObjectsOpensWithWhatWasReadAndSaysSo) {
  QStringList lines = MinimalDesign("209");
  // A second box with size 43 is added behind the first, so that a file can be cut with one object
  // complete and one not.
  qsizetype at = lines.indexOf("[Class]=END_OBJECTS");
  for (const char* line : {"[Class]=BoxObj", "Index=6", "Magic=9", "Size=43"})
    lines.insert(at++, line);
  const QByteArray whole = DesignBytes(lines);
  QByteArray cutInSecond = whole;
  // Cuts right before the value 43 and leaves "Size=" without a number. The escape is written with
  // three octal digits, because a shorter one would take the digit 3 into itself.
  cutInSecond.truncate(cutInSecond.indexOf(QByteArray("4\0003\0", 4)));
  QStringList noEnd = lines;
  noEnd.removeAll("[Class]=END_OBJECTS");
  // Cuts at the start of the objects header. The length 11 covers six characters with the zeros
  // between them.
  const QByteArray beforeObjects = whole.left(whole.indexOf(QByteArray("[\0S\0c\0e\0n\0e", 11)));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool damaged;
    std::vector<int> sizes;
  };
  // The cut box still appears, with size 0, since the object had been made before its value was
  // read. It also counts as read, so that message says 2.
  const std::vector<Case> cases = {
      {"whole", whole, false, {42, 43}},
      {"cut in the second object", cutInSecond, true, {42, 0}},
      {"no end of the objects", DesignBytes(noEnd), true, {42, 43}},
      {"cut before the objects", beforeObjects, true, {}},
  };
  const QString path = landscapes + QStringLiteral("cut.hzp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.bytes);
    hooks.messages.clear();
    app.logLines.clear();
    ASSERT_TRUE(scene->Document().Open(path));
    // Sorted because the scene lists newer boxes first, and this test is about which boxes came
    // through, not their order.
    std::vector<int> sizes = BoxSizes();
    std::sort(sizes.begin(), sizes.end());
    std::vector<int> expected = c.sizes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sizes, expected);
    if (!c.damaged) {
      EXPECT_TRUE(hooks.messages.empty());
      EXPECT_EQ(scene->Document().GetDesignPath(), path);
      EXPECT_FALSE(scene->IsModified());
      continue;
    }
    ASSERT_EQ(hooks.messages.size(), 1u);
    const QString& text = hooks.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 is damaged").arg(path)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Objects read: %1.").arg(c.sizes.size())))
        << text.toStdString();
    EXPECT_EQ(hooks.messages[0].type & kBoxIconError, kBoxIconError);
    EXPECT_TRUE(Logged(text));
    // A save cannot go over the damaged file unasked.
    EXPECT_TRUE(scene->Document().IsUntitled());
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->GetChangeLockCount(), 0);
  }
}

TEST_F(DesignFileTest, EveryDesignWithACustomDataOffsetIsAnArchive) {
  const QByteArray text = DesignBytes(MinimalDesign("209"));
  struct Case {
    const char* name;
    QByteArray block;  // appended after the text; empty: no offset
    bool archive;
  };
  const QString garbage = QStringLiteral("Garbage=1\r\n");
  const std::vector<Case> cases = {
      {"no offset", QByteArray(), false},
      // The custom data cannot be extracted: it is an archive all the same.
      {"custom data that cannot be read",
       QByteArray(reinterpret_cast<const char*>(garbage.utf16()), garbage.size() * 2), true},
  };
  const QString path = landscapes + QStringLiteral("offset.hzp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = text + c.block;
    if (!c.block.isEmpty()) {
      // The offset points to the end of the text, where the block begins, and is padded to the
      // width of the zeros it replaces.
      const QString offsetLine = QStringLiteral("CustomDataOffset=%1").arg(text.size(), 10);
      std::memcpy(bytes.data() + 2, offsetLine.utf16(), offsetLine.size() * 2);
    }
    WriteFile(path, bytes);
    // The flag is first set to the opposite of the expected value, so the result can only come
    // from Open.
    scene->Document().SetArchive(!c.archive);
    ASSERT_TRUE(scene->Document().Open(path));
    EXPECT_EQ(scene->Document().IsArchive(), c.archive);
    EXPECT_EQ(BoxSizes(), std::vector<int>{42});
  }
}

TEST_F(DesignFileTest, AnArchiveThatCannotBeWrittenTellsTheUserWhy) {
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  WriteFile(app.CustomDataFolder() + QStringLiteral("pictures/rose.jpg"), "rose picture");
  // The box needs a picture from the custom data folder; without one the archive would have
  // nothing to collect.
  AddBox(5)->picture = QStringLiteral("Custom Data\\pictures\\rose.jpg");
  // The custom data is collected in the temporary folder, and a file stands
  // where that folder should be.
  WriteFile(app.CustomDataFolder() + QStringLiteral("temp"), "in the way");
  const QString archive = landscapes + QStringLiteral("archive.hzp");

  EXPECT_FALSE(scene->Document().Save(archive, false, true, true, true, true));
  // The custom data failed before the design file was complete, so nothing may appear under the
  // archive's name.
  EXPECT_FALSE(QFile::exists(archive));
  ASSERT_EQ(hooks.messages.size(), 1u);
  const QString& failed = hooks.messages[0].text;
  EXPECT_TRUE(failed.startsWith(QStringLiteral("The archive %1 could not be written: Error writing ")
                                    .arg(archive)))
      << failed.toStdString();
  EXPECT_TRUE(failed.contains(QStringLiteral("Make sure the path and filename are correct.")))
      << failed.toStdString();
  EXPECT_EQ(hooks.messages[0].type & kBoxIconError, kBoxIconError);
  EXPECT_TRUE(Logged(failed));

  // A design opened from an archive is saved without its copies, and the
  // user is told; its automatic backup only logs.
  scene->Document().SetArchive(true);
  const QString plain = landscapes + QStringLiteral("plain.hzp");
  // The outcome differs from the explicit archive above: the design itself is saved and the call
  // succeeds, with a warning in place of the error.
  EXPECT_TRUE(scene->Document().Save(plain, false, false, false, false, true));
  ASSERT_EQ(hooks.messages.size(), 2u);
  EXPECT_TRUE(hooks.messages[1].text.startsWith(plain + QStringLiteral(" was saved without")))
      << hooks.messages[1].text.toStdString();
  EXPECT_EQ(hooks.messages[1].type & kBoxIconWarning, kBoxIconWarning);
  // The zeros show that the file is a complete plain design and does not point to custom data that
  // was not written.
  EXPECT_TRUE(TextLines(ReadFile(plain)).startsWith("CustomDataOffset=0000000000"));
  const QString backup = app.GetFolderPath(kFolderAutoBackup) + QStringLiteral("plain.hzp");
  QDir().mkpath(app.GetFolderPath(kFolderAutoBackup));
  EXPECT_TRUE(scene->Document().Save(backup, true, false, true, false, true));
  // The count is unchanged: a backup runs without the user asking for it, so it must not open a
  // message.
  EXPECT_EQ(hooks.messages.size(), 2u);
  SetSuperFileMgr(nullptr);
}

TEST_F(DesignFileTest, AFailedSaveNamesWhatTheSystemSaid) {
  AddBox(1);
  scene->SetModified();
  const QString readOnly = landscapes + QStringLiteral("read-only/");
  QDir().mkpath(readOnly);
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // An ordinary file stands where the path needs a folder, so the system refuses the path itself.
  WriteFile(landscapes + QStringLiteral("a-file"), "not a folder");
  const std::vector<SaveFailure> cases = {
      {"full disk", QStringLiteral("/dev/full"), platform::FileErrorCause::kDiskFull},
      {"read-only folder", readOnly + QStringLiteral("x.hzp"),
       platform::FileErrorCause::kReadOnly},
      {"a file for a folder", landscapes + QStringLiteral("a-file/x.hzp"),
       platform::FileErrorCause::kBadPath},
  };
  ExpectSavesFail(cases);
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
  // Hidden files are included so that a leftover temporary copy would be seen.
  EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A design on a read-only mount (its file and folder carry write bits) is
// named as on a read-only file system, not as a missing permission; one on
// a full disk as a full disk. The old file stays whole in both.
TEST_F(DesignFileTest, AReadOnlyMountAndAFullDiskAreNamedAndKeepTheOldDesign) {
  SmallMount readOnlyDisk(landscapes + QStringLiteral("rofs"));
  SmallMount full(landscapes + QStringLiteral("full"));
  // Mounting needs rights that not every machine gives the tests. Skipping reports this openly,
  // where a plain return would count as passed.
  if (!readOnlyDisk.Mounted() || !full.Mounted()) GTEST_SKIP() << "no mount namespace";
  // The files are put there while the mounts still accept writes; only afterwards does one become
  // read-only and the other full.
  ASSERT_TRUE(readOnlyDisk.Put(QStringLiteral("old.hzp"), "old contents"));
  ASSERT_TRUE(full.Put(QStringLiteral("old.hzp"), "old contents"));
  ASSERT_TRUE(readOnlyDisk.MakeReadOnly());
  ASSERT_TRUE(full.Fill());
  AddBox(1);
  scene->SetModified();
  const std::vector<SaveFailure> cases = {
      {"read-only mount, old file", readOnlyDisk.Folder() + QStringLiteral("/old.hzp"),
       platform::FileErrorCause::kReadOnlyFileSystem},
      {"read-only mount, new file", readOnlyDisk.Folder() + QStringLiteral("/new.hzp"),
       platform::FileErrorCause::kReadOnlyFileSystem},
      {"full disk, old file", full.Folder() + QStringLiteral("/old.hzp"),
       platform::FileErrorCause::kDiskFull},
  };
  ExpectSavesFail(cases);
  EXPECT_EQ(ReadFile(readOnlyDisk.Folder() + QStringLiteral("/old.hzp")), "old contents");
  EXPECT_EQ(ReadFile(full.Folder() + QStringLiteral("/old.hzp")), "old contents");
  // Besides the old design only the file that uses up the space is there, so the failed save
  // removed its own partial copy.
  EXPECT_EQ(FilesIn(full.Folder()), (QStringList{"filler", "old.hzp"}));
  EXPECT_EQ(platform::FileErrorMessage(platform::FileErrorCause::kReadOnlyFileSystem,
                                       QStringLiteral("x.hzp")),
            QStringLiteral("Error writing x.hzp. The disk is read-only (a read-only file system)."));
}

TEST_F(DesignFileTest, TheCopyOfASaveKilledBeforeItsRenameGoesAtTheNextSaveOrOpen) {
  const QString path = landscapes + QStringLiteral("yard.hzp");
  AddBox(4);
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, true));
  // A process that has ended left its copy of the design.
  const pid_t child = fork();
  // The plain exit would run the exit handlers and flush the buffers inherited from the test
  // program; _exit leaves them alone.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  // The name tells which design the copy belongs to and which process wrote it. The number is what
  // lets a later save or open see that the writer is gone.
  const QString leftover =
      landscapes + QStringLiteral(".yard.hzp~save-%1-k1ll3d.tmp").arg(child);
  for (const char* step : {"save", "open"}) {
    SCOPED_TRACE(step);
    // Written again for each step, since the step before has removed it.
    WriteFile(leftover, "half a design");
    if (std::string(step) == "save") {
      ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, true));
    } else {
      ASSERT_TRUE(scene->Document().Open(path));
    }
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_EQ(QDir(landscapes).entryList(QDir::Files | QDir::Hidden), QStringList{"yard.hzp"});
  }
  // The design opened in the last step is the saved one with its single box, untouched by the
  // half-written copy.
  EXPECT_EQ(BoxSizes(), std::vector<int>{4});
}

TEST_F(DesignFileTest, ClearingMakesANewSymbolHolderAndDropsTheViewRecord) {
  // Static, so the creator is still there whenever the registry or a control made through it is
  // used.
  static AnyObjCreator symbols(kClassCadSymbol);
  registry.Register(&symbols);
  // The maker has no captures and asks for the current table when it is called, so it uses the
  // table of the running test.
  const SymbolHolderMaker previous = SetSymbolHolderMaker([]() -> Control* {
    return ControlTable::Current()->CreateControl(kClassCadSymbol);
  });
  scene->Document().NewDocument();
  Control* first = scene->Overlays().GetSymbolHolder();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetClassId(), kClassCadSymbol);
  // A ControlRef gives null once its control is destroyed. A plain pointer could not tell this,
  // and a new holder might even get the same address.
  const ControlRef firstRef(first);
  scene->Walkthrough().SetViewHistoryEntry(12);

  scene->Document().NewDocument();
  const ControlRef secondRef(scene->Overlays().GetSymbolHolder());
  ASSERT_NE(secondRef.Get(), nullptr);
  // The second holder replaces the first rather than joining it, so clearing many times does not
  // pile up holders.
  EXPECT_EQ(firstRef.Get(), nullptr);  // the old one is gone
  EXPECT_EQ(frame.viewPops, std::vector<int>{12});
  scene->Document().NewDocument();
  // The entry was dropped at the first clearing. Releasing it again could hit a record that
  // belongs to someone else by then.
  EXPECT_EQ(frame.viewPops, std::vector<int>{12});  // released once

  // Without a maker the scene holds none.
  SetSymbolHolderMaker(nullptr);
  const ControlRef thirdRef(scene->Overlays().GetSymbolHolder());
  // Clearing still destroys the old holder when nothing can make a new one, so the scene ends with
  // none.
  scene->Document().NewDocument();
  EXPECT_EQ(scene->Overlays().GetSymbolHolder(), nullptr);
  EXPECT_EQ(thirdRef.Get(), nullptr);
  // The maker is global, so the former one is put back for the tests that follow.
  SetSymbolHolderMaker(previous);
}

}  // namespace
