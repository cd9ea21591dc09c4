// The scene in the photo edition: the version rules of photo designs, the
// photograph the scene owns (made, replaced, applied and drawn first), the
// day lighting after a new design or an open, the standing objects, the
// copied selections' version, the water passes that show only placed 3-D
// designs, objects read without their own plan shadow offset, the help
// fallback and the water render state kept outside the walkthrough.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/classes.h"
#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "core/scenehooks.h"
#include "geometry/clipflags.h"
#include "geometry/point.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "util/edition.h"

namespace {

// The photo edition for one scope; the full edition again after it.
class PhotoEditionScope {
 public:
  // Leaving the scope sets the full edition and not whichever was current before, so these scopes
  // must not be nested: the inner one would end the photo edition for the outer one too.
  PhotoEditionScope() { SetCurrentEdition(Edition::Photo); }
  ~PhotoEditionScope() { SetCurrentEdition(Edition::Pro); }
};

// Shared by the objects, the picture, the settings and the renderer, so that their calls can be
// compared as one sequence. The unnamed namespace keeps it apart from logs of the same name in
// other tests.
std::vector<std::string> gLog;

// An object that logs its draws and keeps a number ("Size").
template <int Id>
class LogObj : public Object {
 public:
  static constexpr int kClassId = Id;
  LogObj(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(10, 10, 10)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void Draw(RenderContext*) override { gLog.push_back("draw " + std::to_string(Id)); }
  void Save(PersistStream& stream) override {
    // The base class writes first and "Size" follows, and Load reads in the same order. The design
    // text built further down places its "Size" line to match.
    Object::Save(stream);
    stream.WriteInt("Size", size);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadInt("Size", size, 0);
  }
  int32_t size = 0;
};
using Box = LogObj<kClassBoxObj>;
using Design = LogObj<kClassPhotoDesign>;

// Kept outside the pictures, because the scene owns and destroys those. Comparing the two numbers
// shows whether a replaced picture was really released.
struct PictureCounts {
  int made = 0;
  int alive = 0;
};

class FakePicture : public SceneBackPicture {
 public:
  explicit FakePicture(PictureCounts& counts) : counts_(counts) {
    ++counts_.made;
    ++counts_.alive;
    // Taken after the increment, so the first picture is number 1 and a log line "apply 2" names
    // the second one made.
    serial_ = counts_.made;
  }
  ~FakePicture() override { --counts_.alive; }
  void Draw(RenderContext&) override { gLog.push_back("picture"); }
  void ApplySettings() override {
    // Counted per picture, so a test can tell a picture applied again from a new one applied for
    // the first time.
    ++applied;
    // Sizing the design to the picture changes it.
    if (Scene* scene = GetScene()) scene->SetModified();
    gLog.push_back("apply " + std::to_string(serial_));
  }
  Point3 GetSize() const override { return Point3(200, 0, 200); }
  int applied = 0;

 private:
  PictureCounts& counts_;
  int serial_ = 0;
};

class FakePhotoSettings : public ScenePhotoSettings {
 public:
  bool IsBackPictureEnabled() const override { return enabled; }
  void SetBackPicture(bool on, const QString& path) override {
    // The path is put in quotes so that an empty one, meaning no file was named, still shows in
    // the log as ''.
    gLog.push_back(std::string("back picture ") + (on ? "on" : "off") + " '" +
                   path.toStdString() + "'");
  }
  void SetPhotoTimeOfDay(int preset) override {
    timeOfDay = preset;
    gLog.push_back("time of day " + std::to_string(preset));
  }
  bool UseImprovedWater() const override { return improvedWater; }
  bool enabled = true;
  bool improvedWater = false;
  // Starts at -1, which is not a preset used here, so a day preset of 0 proves that the lighting
  // was really set.
  int timeOfDay = -1;
};

class FakeFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString& argument, int type) override {
    // Recorded and answered with OK at once, so no test waits for a dialog. Messages that come
    // through here are kept apart from those reported through the design file hooks, and the
    // refusal test checks which way each one takes.
    boxes.push_back({stringId, argument, type});
    return kMessageIdOk;
  }
  void ShowHelpTopic(int topic) override { topics.push_back(topic); }
  struct Box {
    int id;
    QString argument;
    int type;
  };
  std::vector<Box> boxes;
  std::vector<int> topics;
  static constexpr int kMessageIdOk = 1;
};

class FakeHooks : public DesignFileHooks {
 public:
  void ErrorMessage(int stringId, const QString& argument) override {
    errors.push_back({stringId, argument});
  }
  std::vector<std::pair<int, QString>> errors;
};

class FakeRenderer : public SceneRenderer {
 public:
  int GetPassKind(RenderContext&) const override { return passKind; }
  void FlushDeferred(RenderContext&) override { gLog.push_back("flush"); }
  // The disabled-layer colouring, logged while logDimming is set.
  bool SetDisabledLayerColouring(bool on) override {
    // Returning the previous state lets the caller put it back after a draw instead of assuming
    // that it was off.
    const bool previous = dimmed;
    dimmed = on;
    if (logDimming) gLog.push_back(on ? "dim" : "undim");
    return previous;
  }
  int passKind = 0;
  bool dimmed = false;
  bool logDimming = false;
};

class FakeEnvironment : public SceneEnvironment {
 public:
  void CreateWalkthroughState() override { ++created; }
  // True from the first creation on, so the scene's own check decides whether a second state is
  // made. The counter would show 2 if it did not ask.
  bool HasWalkthroughState() const override { return created > 0; }
  int created = 0;
};

class FakeView : public MainViewSource {
 public:
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection; }
  // Slot 0 is the plan view in these tests; 1 stands for the top camera and 2 for the perspective
  // camera.
  int slot = 0;
  ProjectionContext projection;
};

class FakeClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& format) const override { return data.count(format) > 0; }
  bool SetData(const QString& format, const QByteArray& bytes) override {
    // Setting one format drops all others, so the clipboard holds a single entry at a time. A test
    // that needs the bytes later has to keep its own copy.
    data.clear();
    data[format] = bytes;
    return true;
  }
  bool GetData(const QString& format, QByteArray& out) const override {
    auto it = data.find(format);
    if (it == data.end()) return false;
    out = it->second;
    return true;
  }
  std::map<QString, QByteArray> data;
};

// A design text as UTF-16 with its byte-order mark and CR LF line ends.
QByteArray DesignBytes(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  // The length is given explicitly so that exactly the two mark bytes are taken. Each UTF-16 unit
  // adds two bytes: a line "A" with its CR LF is 3 units, so 6 bytes after the mark and 8 in all.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

QStringList TextLines(const QByteArray& bytes) {
  // Without the two mark bytes there is no text, and the subtraction below would give a negative
  // length.
  if (bytes.size() < 2) return {};
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                         (bytes.size() - 2) / 2);
  // The text ends with a line end, so the list closes with an empty entry. Checks should look at
  // given positions or contents and not at the exact number of lines.
  return text.split(QStringLiteral("\r\n"));
}

// A design of the version holding one box; `objectLines` follow the box's
// base keys.
QStringList PhotoDesign(const QString& version, const QStringList& objectLines = {}) {
  // The version is the second line, the same place where the save test looks for it in a written
  // design.
  QStringList lines = {QStringLiteral("CustomDataOffset=0000000000"),
                       QStringLiteral("FileVersion=") + version};
  lines << "[Settings]=600"
        << "[Layers]=1"
        << "CurLayer=0"
        << "Name0=Layer 1"
        << "Hidden0=0"
        << "Locked0=0"
        << "[SceneObjects]=0"
        << "[Class]=BoxObj"
        << "Index=5"
        << "Magic=9";
  lines << objectLines;
  // The box's own key stays last in its block, because the object reads its base keys first. The
  // value 42 differs from the sizes the tests give their own boxes, so loaded and kept boxes can
  // be told apart.
  lines << "Size=42"
        << "[Class]=END_OBJECTS"
        << "FilterCount=0"
        << "[PriceList]="
        << "[End]";
  return lines;
}

class PhotoSceneTest : public testing::Test {
 protected:
  // The picture factory and all the fakes are installed before the scene is created, since
  // creating the scene already makes a picture. A factory set later would miss that first one.
  PhotoSceneTest() : table(registry) {
    gLog.clear();
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    platform::SetProfileName(QStringLiteral("Hortane Photo"));
    previousFactory_ = SetSceneBackPictureFactory(
        [this] { return std::make_unique<FakePicture>(pictures); });
    previousSettings_ = SetScenePhotoSettings(&settings);
    previousFrame_ = SetSceneFrame(&frame);
    previousHooks_ = SetDesignFileHooks(&hooks);
    previousRenderer_ = SetSceneRenderer(&renderer);
    previousEnvironment_ = SetSceneEnvironment(&environment);
    previousView_ = SetMainView(&view);
    previousClipboard_ = SetClipboardService(&clipboard);
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      // The text is kept and OK is returned, so a message never stops a test and can be counted
      // afterwards.
      messages.push_back(r.text);
      return platform::kIdOk;
    });
    registry.Register(GetCreatorScene());
    registry.Register(&boxCreator);
    registry.Register(&designCreator);
    registry.Register(&moveTool);
    // Creators for all five standing classes are registered, although a photo design is expected
    // to make just the terrain. Without them, the absence of the other four would prove nothing
    // about the scene's choice.
    for (int classId : {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols,
                        kClassRenderBatch, kClassCompass}) {
      standing.push_back(std::make_unique<ClassIdCreator<AnyObj>>(classId));
      registry.Register(standing.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    // Ends with a slash, because file names are appended to it directly.
    landscapes = app.DocumentsFolder() + QStringLiteral("Landscapes/");
    QDir().mkpath(landscapes);
  }
  ~PhotoSceneTest() override {
    // The history is emptied before the controls are destroyed, so none of its entries outlives
    // the objects it may refer to. After that the globals are put back, before the fakes they
    // point to go away with the members.
    history.Clear();
    table.DestroyAll();
    SetCommandHistory(previousHistory_);
    ControlTable::SetCurrent(previousTable_);
    platform::SetMessageBoxHandler(previousHandler_);
    SetClipboardService(previousClipboard_);
    SetMainView(previousView_);
    SetSceneEnvironment(previousEnvironment_);
    SetSceneRenderer(previousRenderer_);
    SetDesignFileHooks(previousHooks_);
    SetSceneFrame(previousFrame_);
    SetScenePhotoSettings(previousSettings_);
    SetSceneBackPictureFactory(std::move(previousFactory_));
    platform::SetProfileName(QStringLiteral("Hortane Pro"));
  }

  template <class T>
  T* Add(int size = 0) {
    // The cast relies on the creator registered under the class id making exactly this type, so a
    // new object type needs its creator registered in the constructor.
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    object->size = size;
    scene->AddObject(*object, true);
    return object;
  }
  std::vector<Box*> Boxes() const {
    std::vector<Box*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassBoxObj) out.push_back(static_cast<Box*>(object));
    }
    return out;
  }
  QString Write(const QString& name, const QStringList& lines) {
    const QString path = landscapes + name;
    QFile file(path);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is reported
    // here and the test goes on. The file is closed when the function returns, so the caller can
    // open the path straight away.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DesignBytes(lines));
    return path;
  }
  FakePicture* Picture() const {
    // The installed factory makes this type alone, which is what allows the cast. The result is
    // null when the scene has no picture.
    return static_cast<FakePicture*>(scene->Document().GetBackPicture());
  }
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(contextStorage_); }

  // Must stay the first member: it is built first and destroyed last, so the other members and the
  // scene live entirely within the photo edition.
  PhotoEditionScope edition;
  FakeApp app;
  PictureCounts pictures;
  FakePhotoSettings settings;
  FakeFrame frame;
  FakeHooks hooks;
  FakeRenderer renderer;
  FakeEnvironment environment;
  FakeView view;
  FakeClipboard clipboard;
  std::vector<QString> messages;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<Design> designCreator;
  TestToolCreator moveTool{kClassMoveTool};
  std::vector<std::unique_ptr<ClassIdCreator<AnyObj>>> standing;
  ControlTable table;
  SceneHost host;
  CommandHistory history;
  Scene* scene = nullptr;
  QString landscapes;

 private:
  alignas(16) unsigned char contextStorage_[64] = {};
  SceneBackPictureFactory previousFactory_;
  ScenePhotoSettings* previousSettings_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  DesignFileHooks* previousHooks_ = nullptr;
  SceneRenderer* previousRenderer_ = nullptr;
  SceneEnvironment* previousEnvironment_ = nullptr;
  MainViewSource* previousView_ = nullptr;
  ClipboardService* previousClipboard_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

}  // namespace

// ---- Versions.

TEST(PhotoDesignVersionTest, ReadsOnlyItsOwnEditionsRecentRevisions) {
  PhotoEditionScope photo;
  using Argument = DesignVersionVerdict::Argument;
  struct Case {
    uint32_t version;
    bool load;
    int message;  // the refusal or, for an import, its note; 0: none
    Argument argument;
    const char* edition;
  };
  // The table shows the rule: the hundreds name the edition and the rest its revision. With 4 for
  // this edition, 406 to 409 load, 405 is too old and 410 too new. Numbers in the 200s, 300s and
  // 500s are refused with the name of their own edition, and 0, 109 and 609 belong to none, so the
  // message names the file.
  const std::vector<Case> cases = {
      {400, false, 6178, Argument::kNone, ""},
      {405, false, 6178, Argument::kNone, ""},
      {406, true, 8588, Argument::kNone, ""},
      {407, true, 8588, Argument::kNone, ""},
      {408, true, 6176, Argument::kNone, ""},
      {409, true, 0, Argument::kNone, ""},
      {410, false, 8587, Argument::kEditionName, "Hortane Photo"},
      {499, false, 8587, Argument::kEditionName, "Hortane Photo"},
      {209, false, 8586, Argument::kEditionName, "Hortane Pro"},
      {206, false, 8586, Argument::kEditionName, "Hortane Pro"},
      {309, false, 8586, Argument::kEditionName, "Hortane Studio"},
      {509, false, 8586, Argument::kEditionName, "Hortane Atelier"},
      {0, false, 6167, Argument::kFileName, ""},
      {109, false, 6167, Argument::kFileName, ""},
      {609, false, 6167, Argument::kFileName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const DesignVersionVerdict verdict = JudgeDesignVersion(c.version);
    EXPECT_EQ(verdict.load, c.load);
    // A design that loads carries its note in another field than a refused one carries its
    // message, so the field to compare depends on the verdict.
    EXPECT_EQ(verdict.load ? verdict.importMessageId : verdict.messageId, c.message);
    // An import is a design that loads but is not current: 408 is one, 409 is current, and 410
    // does not load at all.
    EXPECT_EQ(verdict.import, c.load && c.version != 409);
    EXPECT_EQ(verdict.useImportRenames, c.load && c.version != 409);
    if (!c.load) {
      EXPECT_EQ(verdict.argument, c.argument);
      EXPECT_EQ(verdict.editionName, c.edition);
      // Message 6178 is the one refusal that is not reported as an error box; the opening test
      // further down finds it at the frame instead.
      EXPECT_EQ(verdict.errorBox, c.message != 6178);
    }
  }
  EXPECT_EQ(CurrentDesignFileVersion(), 409u);
  EXPECT_EQ(DesignFileExtension(), ".hzq");
  EXPECT_EQ(MakeAutoBackupPath("/d/garden.hzq", "/b/"), "/b/garden_AutoBackup.hzq");
  // An edition passed explicitly wins over the current one, which is still the photo edition here.
  EXPECT_EQ(CurrentDesignFileVersion(Edition::Pro), 209u);
  EXPECT_EQ(DesignFileExtension(Edition::Pro), ".hzp");
}

// ---- The photograph and the new design.

TEST_F(PhotoSceneTest, ANewDesignStartsOnAFreshDefaultPictureInDayLighting) {
  // The scene made its picture without touching a setting.
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(pictures.made, 1);
  // Creating the scene makes a picture but applies nothing, so no settings call or lighting change
  // may have been logged yet.
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(scene->Document().GetFileVersion(), 409u);

  scene->Document().NewDocument();
  EXPECT_EQ(pictures.made, 2);
  // Two were made and one is left, so the first picture was destroyed when the new design replaced
  // it.
  EXPECT_EQ(pictures.alive, 1);
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(Picture()->applied, 1);
  // The setting is switched on before the new picture is applied, and the lighting comes last. The
  // number 2 shows that it is the new picture that was applied.
  EXPECT_EQ(gLog, (std::vector<std::string>{"back picture on ''", "apply 2", "time of day 0"}));
  // Applying the picture marks the scene as modified, so this holds only if the new design clears
  // the mark after that step.
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(scene->Document().GetFileVersion(), 409u);
  // A photo design stands on its terrain alone.
  EXPECT_TRUE(GetSceneObjectListHost()->HoldsObjectOfKind(kClassTerrain));
  for (int classId : {kClassSkybox, kClassRenderPlantSymbols, kClassRenderBatch, kClassCompass}) {
    EXPECT_FALSE(GetSceneObjectListHost()->HoldsObjectOfKind(classId)) << classId;
  }

  table.DestroyControl(scene);
  // The pointer is cleared because the scene is gone; the picture must have gone with it, as its
  // owner was destroyed.
  scene = nullptr;
  EXPECT_EQ(pictures.alive, 0);
}

// ---- Saving and opening.

TEST_F(PhotoSceneTest, SavedDesignsCarry409AndReopenOnTheirPictureInDayLighting) {
  scene->Document().NewDocument();
  Add<Box>(7);
  const QString path = landscapes + QStringLiteral("garden.hzq");
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, true));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = TextLines(file.readAll());
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[1], "FileVersion=409");

  // Night lighting when the design is opened again: it opens in the day.
  settings.SetPhotoTimeOfDay(1);
  FakePicture* picture = Picture();
  gLog.clear();
  ASSERT_TRUE(scene->Document().Open(path));
  EXPECT_EQ(Picture(), picture);
  // Opening keeps the same picture object and applies it again: once for the new design and once
  // for the open makes 2.
  EXPECT_EQ(picture->applied, 2);
  ASSERT_FALSE(gLog.empty());
  // The lighting has to be the last step, after the objects and the picture, so that nothing in
  // the opening overrides it.
  EXPECT_EQ(gLog.back(), "time of day 0");
  EXPECT_EQ(settings.timeOfDay, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]->size, 7);
  // As with a new design, applying the picture marks the scene modified, so the mark must be
  // cleared after that.
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(scene->Document().GetFileVersion(), 409u);
  EXPECT_EQ(scene->Document().GetDesignPath(), path);
}

TEST_F(PhotoSceneTest, DesignsOfOtherEditionsAndVersionsAreRefusedAndTheDesignStays) {
  struct Case {
    const char* version;
    int message;
    bool errorBox;
    QString argument;
  };
  const std::vector<Case> cases = {
      {"209", 8586, true, "Hortane Pro"},
      {"405", 6178, false, ""},
      {"410", 8587, true, "Hortane Photo"},
      {"309", 8586, true, "Hortane Studio"},
      {"0", 6167, true, "refused.hzq"},
  };
  scene->Document().NewDocument();
  // Size 3 marks the design that must survive, since the refused files carry a box of size 42.
  Add<Box>(3);
  scene->Document().SetDesignPath(landscapes + "current.hzq");
  // Set on purpose: a refused open must keep this mark too, or the unsaved changes would no longer
  // be known as such.
  scene->SetModified();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    hooks.errors.clear();
    frame.boxes.clear();
    gLog.clear();
    // The same file is written again for each version, so the number in its text is what differs
    // between the cases.
    const QString path = Write(QStringLiteral("refused.hzq"), PhotoDesign(c.version));
    EXPECT_FALSE(scene->Document().Open(path));
    if (c.errorBox) {
      ASSERT_EQ(hooks.errors.size(), 1u);
      EXPECT_EQ(hooks.errors[0].first, c.message);
      EXPECT_EQ(hooks.errors[0].second, c.argument);
    } else {
      // This refusal goes through the frame's message box. It still shows the error icon, which
      // the next check reads out of the combined type bits.
      ASSERT_EQ(frame.boxes.size(), 1u);
      EXPECT_EQ(frame.boxes[0].id, c.message);
      EXPECT_EQ(frame.boxes[0].type & kBoxIconError, kBoxIconError);
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->size, 3);
    EXPECT_EQ(scene->Document().GetDesignPath(), landscapes + "current.hzq");
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->Document().GetFileVersion(), 409u);
    // Nothing of the picture or the lighting changed.
    EXPECT_TRUE(gLog.empty());
  }
}

TEST_F(PhotoSceneTest, AnOlderPhotoDesignIsImportedUnderTheHzqExtension) {
  // The extension is not the edition's own, so the test also shows that the version inside the
  // file decides whether it is read.
  const QString path = Write(QStringLiteral("old.lnd"), PhotoDesign("408"));
  ASSERT_TRUE(scene->Document().Open(path));
  ASSERT_EQ(frame.boxes.size(), 1u);
  EXPECT_EQ(frame.boxes[0].id, 6176);
  EXPECT_EQ(frame.boxes[0].argument, "Hortane Photo");
  // Just the path held by the scene changes; a later save then goes to the new name and leaves the
  // old file alone.
  EXPECT_EQ(scene->Document().GetDesignPath(), landscapes + QStringLiteral("old.hzq"));
  // The design now differs from any file under its new name, so it counts as modified until it is
  // saved.
  EXPECT_TRUE(scene->IsModified());
  EXPECT_EQ(scene->Document().GetFileVersion(), 409u);
  EXPECT_EQ(settings.timeOfDay, 0);
}

TEST_F(PhotoSceneTest, ObjectsKeepTheirOwnPlanShadowOffsetFromConstruction) {
  // Bit 0x40 set: the object's own offset counts; the line after the
  // object's flags is not taken.
  const QString path = Write(QStringLiteral("offset.hzq"),
                             PhotoDesign("409", {"Layer=0", "AdvFlags=4294967295",
                                                 "PlanShadowOffset=20.000000"}));
  ASSERT_TRUE(scene->Document().Open(path));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0]->GetAdvFlags() & 0x40u, 0u);
  // The file gives 20, and the flags value 4294967295 has all 32 bits set, 0x40 among them. The
  // box must keep the 6.0 it had from its construction.
  EXPECT_FLOAT_EQ(Boxes()[0]->GetPlanShadowOffset(), 6.0f);
}

// ---- Drawing.

TEST_F(PhotoSceneTest, ThePictureIsDrawnFirstInOrdinaryPlanPassesOnly) {
  struct Case {
    const char* name;
    int passKind;
    int slot;
    bool enabled;
    bool drawn;
  };
  // Three conditions must hold together: an ordinary pass (0), the plan view (slot 0) and the
  // picture switched on. Each other row breaks exactly one of them, so a failing row points to the
  // condition that was lost.
  const std::vector<Case> cases = {
      {"plan view", 0, 0, true, true},
      {"switched off", 0, 0, false, false},
      {"top camera", 0, 1, true, false},
      {"perspective camera", 0, 2, true, false},
      {"unmirrored water pass", 1, 0, true, false},
      {"mirrored water pass", 2, 0, true, false},
      {"shadow-map pass", 3, 0, true, false},
  };
  scene->Document().NewDocument();
  Add<Box>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.passKind = c.passKind;
    view.slot = c.slot;
    settings.enabled = c.enabled;
    gLog.clear();
    scene->Render(Context());
    // The checks below read the first entry, which must not be done on an empty log.
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(gLog.front() == "picture", c.drawn);
    // The first-entry check alone would miss a picture drawn a second time later in the pass.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "picture"), c.drawn ? 1 : 0);
  }
}

TEST_F(PhotoSceneTest, WaterPassesDrawOnlyThePlacedDesigns) {
  scene->Document().NewDocument();
  Add<Box>();
  Add<Design>();
  struct Case {
    int passKind;
    std::vector<std::string> draws;
  };
  const std::string box = "draw " + std::to_string(kClassBoxObj);
  const std::string design = "draw " + std::to_string(kClassPhotoDesign);
  // Passes 1 and 2 are the water passes and leave out the box. Pass 3, the shadow map, draws both
  // objects just like the ordinary pass, so the limit applies to water alone.
  const std::vector<Case> cases = {
      {0, {box, design}},
      {1, {design}},
      {2, {design}},
      {3, {box, design}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passKind);
    renderer.passKind = c.passKind;
    gLog.clear();
    scene->GetObjectList().DrawAll(&Context());
    std::vector<std::string> draws;
    for (const std::string& line : gLog) {
      if (line.rfind("draw ", 0) == 0) draws.push_back(line);
    }
    // Both lists are sorted because this test is about which objects are drawn and not in which
    // order.
    std::sort(draws.begin(), draws.end());
    std::vector<std::string> expected = c.draws;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(draws, expected);
  }
}

// With inactive layers disabled, an object of another layer draws with the
// renderer's disabled-layer colouring on, one of the current layer with it
// off; afterwards the colouring is as it was. Outside that setting and
// during the walkthrough nothing is dimmed.
TEST_F(PhotoSceneTest, ObjectsOfInactiveLayersDrawDimmed) {
  scene->Document().NewDocument();
  scene->GetLayers().AddLayer("Beds");
  scene->GetLayers().SetCurrentLayer(1);
  Box* other = Add<Box>();
  // Both layers are set explicitly, so the outcome does not depend on which layer a newly added
  // object is given.
  other->SetLayer(0);
  Design* current = Add<Design>();
  current->SetLayer(1);
  // Switched on here alone; in the other tests the extra lines would get in the way of their log
  // comparisons.
  renderer.logDimming = true;
  const std::string box = "draw " + std::to_string(kClassBoxObj);
  const std::string design = "draw " + std::to_string(kClassPhotoDesign);
  struct Case {
    const char* name;
    bool disableInactive;
    bool walkthrough;
    bool boxDimmed;
  };
  const Case cases[] = {
      {"inactive layers disabled", true, false, true},
      {"inactive layers shown", false, false, false},
      {"during the walkthrough", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Flags().SetDisableInactiveLayers(c.disableInactive);
    // The flag is set directly instead of starting a walkthrough, so the drawing rule is tested
    // without the tools and the environment a real start needs.
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    gLog.clear();
    scene->GetObjectList().DrawAll(&Context());
    // Each draw is preceded by the colouring it is drawn with, and the
    // colouring is put back after it.
    std::vector<std::string> expected;
    // The expectation follows the scene's real render order, so it holds whichever object is drawn
    // first. In the first case a box drawn first gives dim, box, undim, and the design then gives
    // undim, design, undim. Standing objects are passed over.
    for (const Object* object : scene->GetObjectList().RenderOrder()) {
      const bool isBox = object == other;
      if (!isBox && object != current) continue;
      expected.push_back(isBox && c.boxDimmed ? "dim" : "undim");
      expected.push_back(isBox ? box : design);
      expected.push_back("undim");
    }
    std::vector<std::string> seen;
    for (size_t i = 0; i < gLog.size(); ++i) {
      if (gLog[i] == box || gLog[i] == design) {
        ASSERT_GT(i, 0u);
        ASSERT_LT(i + 1, gLog.size());
        // Takes each draw with its two neighbours. The asserts before it make sure that both
        // exist, and so also that a draw without colouring calls around it fails the test.
        seen.insert(seen.end(), {gLog[i - 1], gLog[i], gLog[i + 1]});
      }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(renderer.dimmed);
  }
  // Cleared so that the scene is not torn down as if a walkthrough were running.
  scene->Flags().SetWalkthroughRunning(false);
  renderer.logDimming = false;
}

// ---- The frame, help and the clipboard.

TEST_F(PhotoSceneTest, ImprovedWaterKeepsAWaterRenderStateOutsideTheWalkthrough) {
  scene->UpdateFrame();
  // With the setting off, an ordinary frame must not create any state.
  EXPECT_EQ(environment.created, 0);
  settings.improvedWater = true;
  scene->UpdateFrame();
  EXPECT_EQ(environment.created, 1);
  // One is there: none is made again.
  scene->UpdateFrame();
  EXPECT_EQ(environment.created, 1);
}

TEST_F(PhotoSceneTest, ContextHelpFallsBackToThePhotoEditionsGeneralTopic) {
  scene->Tools().ShowContextHelp();
  // Comparing the whole list also checks that help was opened exactly once.
  EXPECT_EQ(frame.topics, std::vector<int>{412});
}

TEST_F(PhotoSceneTest, CopiedSelectionsCarryThePhotoVersionAndOthersAreRefused) {
  // The format name holds the edition and the version, so a selection copied by another edition is
  // stored under a different name and is not found at all.
  EXPECT_EQ(ClipboardFormatName(ClipFormat::kObjects), "Scene Hortane Photo 409");
  EXPECT_EQ(ClipboardFormatName(ClipFormat::kMaterial), "Material Hortane Photo 409");
  Box* box = Add<Box>(5);
  box->Select(true);
  ASSERT_TRUE(scene->Clipboard().Copy());
  // A copy of the bytes, because the clipboard's data is cleared further down while this text is
  // still needed.
  const QByteArray copied = clipboard.data["Scene Hortane Photo 409"];
  ASSERT_FALSE(copied.isEmpty());
  EXPECT_TRUE(TextLines(copied).contains("FileVersion=409"));
  scene->Clipboard().Paste(true);
  // The original and the pasted box. The count must still be 2 after the refused paste below.
  EXPECT_EQ(Boxes().size(), 2u);

  // A selection of the full edition's version under this edition's format
  // is refused with the invalid-file message.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(copied.constData() + 2),
                                    (copied.size() - 2) / 2);
  text.replace(QStringLiteral("FileVersion=409"), QStringLiteral("FileVersion=209"));
  QByteArray foreign("\xFF\xFE", 2);
  foreign.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  clipboard.data.clear();
  // The format name stays the right one, so the paste finds the data and the refusal has to come
  // from the version line inside the text.
  clipboard.data["Scene Hortane Photo 409"] = foreign;
  messages.clear();
  scene->Clipboard().Paste(true);
  EXPECT_EQ(Boxes().size(), 2u);
  // The refusal is reported once, through the platform message box and not through the frame.
  EXPECT_EQ(messages.size(), 1u);
}
