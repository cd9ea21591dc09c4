// Save Shape and Load Shape through the scene: when they are enabled, the
// folder rule of saving, the file written and read back, the add-shape
// tool that takes a loaded outline, and the messages of failures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/shapecmds.h"
#include "core/shapefile.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "util/paths.h"

namespace {

// An object whose state is an outline, which it saves and can take.
template <int Id>
class Outline : public Object {
 public:
  static constexpr int kClassId = Id;
  Outline(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  // An outline without points answers a box from Point3() to (1, 1, 1) in place of the empty box,
  // so code that takes a centre from the bounds gets finite numbers.
  BoundingBox GetBounds() const override {
    std::vector<Point3> points;
    shape.GetFirstCurvePoints(points);
    BoundingBox box;
    for (const Point3& p : points) box.Extend(p);
    if (points.empty()) box = BoundingBox(Point3(), Point3(1, 1, 1));
    return box;
  }
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  // Tests clear hasShape to make the object answer null, as an object without an outline does,
  // while the points stay in place.
  Shape* GetShape() const override { return hasShape ? &shape : nullptr; }
  // Passes the object's own shapeId to CopyFrom instead of the source's, and keeps the class id
  // for the test to read. The property records are ignored.
  void InitFromShape(const Shape& source, int classId, PropRecordList*) override {
    shape.CopyFrom(source, shape.shapeId);
    initClassId = classId;
  }
  // Base state first, then the outline. Load reads in the same order, and the two must change
  // together or the stream is read out of step.
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    shape.Save(stream);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    shape.Load(stream);
  }

  // GetShape is const but hands out a pointer through which the outline can be changed, which
  // compiles only because this member is mutable.
  mutable Shape shape;
  bool hasShape = true;
  // Stays 0 until InitFromShape runs, so a test can tell a rebuilt object from a freshly created
  // one.
  int initClassId = 0;
};

using Fence = Outline<kClassFence>;
using Region = Outline<kClassRegion>;

// Answers the file dialogs from scripted values and records what the scene asked for, so no window
// opens. The fixture installs one instance for the length of each test.
class FakePrompts : public ShapeFilePrompts {
 public:
  // The path comes in as the folder to start from and goes out as the chosen file. Each call uses
  // up one scripted answer, a cancel included; with none left it cancels, so a caller that keeps
  // asking comes to an end.
  bool PromptSaveShape(QString& path) override {
    startFolders.push_back(path);
    // The check for an empty list has to come first, because front() on an empty vector is
    // undefined.
    if (saveAnswers.empty() || !saveAnswers.front()) {
      if (!saveAnswers.empty()) saveAnswers.erase(saveAnswers.begin());
      return false;
    }
    path = *saveAnswers.front();
    saveAnswers.erase(saveAnswers.begin());
    return true;
  }
  bool BrowseShape(QString& path) override {
    // Counted before the answer is looked at, so a cancelled browse counts too. Unlike the save
    // answers, browseAnswer is not used up.
    ++browses;
    if (!browseAnswer) return false;
    path = *browseAnswer;
    return true;
  }
  void FinishAddShape(Control& tool, const Shape& shape, uint32_t classId) override {
    finishedTool = &tool;
    // Keeps the number of points instead of the reference, so the test does not depend on how long
    // the caller's shape lives.
    finishedPoints = shape.CountPoints();
    finishedClassId = classId;
  }

  std::vector<std::optional<QString>> saveAnswers;  // nullopt: cancel
  // One entry for each save prompt, so the size also tells how often the scene asked.
  std::vector<QString> startFolders;
  std::optional<QString> browseAnswer;
  int browses = 0;
  Control* finishedTool = nullptr;
  // Starts at -1 because 0 would also fit a finished outline without points.
  int finishedPoints = -1;
  uint32_t finishedClassId = 0;
};

// Sets up a scene with an undo history, scripted prompts and a message box recorder. Each global
// it replaces is remembered and put back by the destructor, so the tests do not affect one
// another.
class SceneShapesTest : public testing::Test {
 public:
  // The creators are registered and the table made current before the scene is created, since the
  // table makes controls by class id through the registry.
  SceneShapesTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&fenceCreator);
    registry.Register(&regionCreator);
    registry.Register(&moveToolCreator);
    registry.Register(&addToolCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    previousPrompts_ = SetShapeFilePrompts(&prompts);
    previousFiles_ = SetSuperFileMgr(&files);
    // Answers every message box with OK and keeps the request, so a failure message does not stop
    // the test and its text and icon can be checked.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r);
      return platform::kIdOk;
    });
    shapeFolder = app.CustomDataFolder() + QStringLiteral("Shape/");
  }
  // The history is emptied while the scene and its objects still exist. The table then destroys
  // them while it is still the current one, and the previous table comes back last.
  ~SceneShapesTest() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    SetShapeFilePrompts(previousPrompts_);
    SetSuperFileMgr(previousFiles_);
    platform::SetMessageBoxHandler(previousHandler_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // The object gets its points before it joins the scene, and the second argument of AddObject
  // applies the addition at once, so it is in the object list when it is selected.
  template <class T = Fence>
  T* AddOutline(const std::vector<Point3>& points, bool selected = true) {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    object->shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    scene->AddObject(*object, true);
    object->Select(selected);
    return object;
  }
  // Points 100 apart along x, with y and z at 0: Line(1000, 3) gives x = 1000, 1100 and 1200.
  static std::vector<Point3> Line(float x0, int count) {
    std::vector<Point3> points;
    for (int i = 0; i < count; ++i) points.emplace_back(x0 + 100.0f * i, 0.0f, 0.0f);
    return points;
  }

  FakeApp app;
  // The registry and the creators are declared before the table, so they are destroyed after it;
  // the registry holds plain pointers to the creators.
  CreatorRegistry registry;
  ClassCreator<Fence> fenceCreator;
  ClassCreator<Region> regionCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
  TestToolCreator addToolCreator{kClassAddBoxTool};
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  FakePrompts prompts;
  SuperFileMgr files;
  QString shapeFolder;
  std::vector<platform::MessageBoxRequest> messages;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  ShapeFilePrompts* previousPrompts_ = nullptr;
  SuperFileMgr* previousFiles_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

// Loading and saving have different conditions. Two selected fences can both take a loaded
// outline, but saving needs a single source, so that row allows loading and refuses saving.
TEST_F(SceneShapesTest, ShapeCommandsAreEnabledByTheSelection) {
  struct Case {
    const char* name;
    int fences;
    int regions;
    bool withoutShape;
    bool emptyShape;
    bool subObjectMode;
    bool addTool;
    bool canLoad;
    bool canSave;
  };
  const std::vector<Case> cases = {
      {"nothing selected", 0, 0, false, false, false, false, false, false},
      {"nothing selected, an add tool", 0, 0, false, false, false, true, true, false},
      {"one outline", 1, 0, false, false, false, false, true, true},
      {"one outline in sub-object mode", 1, 0, false, false, true, false, true, true},
      {"two of one class", 2, 0, false, false, false, false, true, false},
      {"two classes", 1, 1, false, false, false, false, false, false},
      {"an object without outline", 1, 0, true, false, false, false, false, false},
      // An outline without points can be replaced but has no points to edit.
      {"no points, sub-object mode", 1, 0, false, true, true, false, true, false},
      {"no points", 1, 0, false, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroys the scene along with the objects of the case before, so the scene pointer has to be
    // renewed before AddOutline uses it.
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    for (int i = 0; i < c.fences; ++i) {
      Fence* fence = AddOutline(c.emptyShape ? std::vector<Point3>{} : Line(0, 3));
      // The flag is read at each GetShape call, so clearing it after the object was added and
      // selected still counts.
      fence->hasShape = !c.withoutShape;
    }
    for (int i = 0; i < c.regions; ++i) AddOutline<Region>(Line(0, 3));
    scene->Flags().SetSubObjectMode(c.subObjectMode);
    scene->SetTool(c.addTool ? kClassAddBoxTool : kClassMoveTool);
    // CanEditSelectionShape is the condition of Load Shape and SingleSelectionEditable that of
    // Save Shape, hence canLoad and canSave.
    EXPECT_EQ(scene->Clipboard().CanEditSelectionShape(), c.canLoad);
    EXPECT_EQ(scene->Clipboard().SingleSelectionEditable(), c.canSave);
  }
}

TEST_F(SceneShapesTest, SaveShapeWritesTheOutlineUnderTheShapeFolder) {
  Fence* fence = AddOutline(Line(0, 4));
  const QString path = shapeFolder + QStringLiteral("Custom/fence.shp");
  prompts.saveAnswers = {path};
  scene->Clipboard().SaveShape();
  // A single prompt that starts in the Custom folder below the shape folder.
  ASSERT_EQ(prompts.startFolders.size(), 1u);
  EXPECT_EQ(prompts.startFolders[0], shapeFolder + QStringLiteral("Custom/"));
  EXPECT_TRUE(QDir(shapeFolder + QStringLiteral("Custom")).exists());
  EXPECT_TRUE(messages.empty());

  // Reads the file directly with LoadShapeFromFile, so the check does not depend on the scene's
  // own loading.
  Shape read;
  uint32_t classId = 0;
  ASSERT_TRUE(LoadShapeFromFile(read, path, classId));
  EXPECT_EQ(classId, static_cast<uint32_t>(kClassFence));
  EXPECT_EQ(read.CountPoints(), 4);

  // In sub-object mode only the selected points are written.
  fence->SelectSubObject(MakeSubObjectId(0, 0, 1), true);
  fence->SelectSubObject(MakeSubObjectId(0, 0, 2), true);
  scene->Flags().SetSubObjectMode(true);
  // The first save used up its answer, so the list is filled again. The path is the same one, and
  // the second file has to replace the first.
  prompts.saveAnswers = {path};
  scene->Clipboard().SaveShape();
  ASSERT_TRUE(LoadShapeFromFile(read, path, classId));
  // Points 1 and 2 of the four were selected. A count of 4 would mean that the selection was
  // ignored or the old file was still there.
  EXPECT_EQ(read.CountPoints(), 2);
}

// A path outside the shape folder brings one warning and another prompt. The asking ends with a
// path inside the folder or with a cancel.
TEST_F(SceneShapesTest, SaveShapeAsksAgainUntilThePathIsInsideTheShapeFolder) {
  AddOutline(Line(0, 3));
  const QString inside = shapeFolder + QStringLiteral("Mine/ok.shp");
  const QString otherCase = app.CustomDataFolder() + QStringLiteral("SHAPE/Mine/ok.shp");
  // The warning names the Custom folder, although a path in another folder below Shape/, such as
  // Mine/ok.shp, is accepted too.
  const QString folderText = shapeFolder + QStringLiteral("Custom/");
  struct Case {
    const char* name;
    std::vector<std::optional<QString>> answers;
    size_t messages;
    QString written;  // the file expected, or empty
  };
  // The climbing path begins with the text of the shape folder but leads to its parent, so
  // comparing the beginnings of the raw paths would let it through.
  const std::vector<Case> cases = {
      {"outside, then inside", {app.programFolder + QStringLiteral("x.shp"), inside}, 1, inside},
      {"climbing out of the folder, then cancel",
       {shapeFolder + QStringLiteral("../evil.shp"), std::nullopt}, 1, QString()},
      {"the folder itself, then cancel", {shapeFolder, std::nullopt}, 1, QString()},
      {"cancel", {std::nullopt}, 0, QString()},
      // Case does not matter.
      {"other case", {otherCase}, 0, NormalizeDataPath(otherCase)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share file names, so a file left by an earlier row would make a later one look as
    // if it had saved.
    QFile::remove(inside);
    QFile::remove(NormalizeDataPath(otherCase));
    messages.clear();
    prompts.saveAnswers = c.answers;
    scene->Clipboard().SaveShape();
    // An answer left over would mean that the scene stopped asking too early.
    EXPECT_TRUE(prompts.saveAnswers.empty());
    ASSERT_EQ(messages.size(), c.messages);
    for (const platform::MessageBoxRequest& m : messages) {
      EXPECT_EQ(m.type & platform::kMbIconMask, platform::kMbIconWarning);
      EXPECT_EQ(m.text, platform::FormatWithArg(platform::LoadString(kShapeFolderMessageId),
                                                folderText));
    }
    // Compared with the expected path and not with a fixed value, because the other-case path may
    // normalise to this same file.
    EXPECT_EQ(QFile::exists(inside), c.written == inside);
    if (!c.written.isEmpty()) {
      EXPECT_TRUE(QFile::exists(c.written));
    }
  }
  // Neither refused path may have been written. The climbing one would have landed beside the
  // Shape folder, directly in the custom data folder.
  EXPECT_FALSE(QFile::exists(app.programFolder + QStringLiteral("x.shp")));
  EXPECT_FALSE(QFile::exists(app.CustomDataFolder() + QStringLiteral("evil.shp")));
}

TEST_F(SceneShapesTest, SaveShapeReportsAFailedWrite) {
  AddOutline(Line(0, 3));
  // A folder stands where the file should go.
  const QString path = shapeFolder + QStringLiteral("Custom/taken.shp");
  // Creates a directory named taken.shp, so opening that path as a file for writing fails.
  QDir().mkpath(path);
  prompts.saveAnswers = {path};
  scene->Clipboard().SaveShape();
  ASSERT_EQ(messages.size(), 1u);
  // A failed write shows the error icon, while a path outside the folder shows the warning icon.
  EXPECT_EQ(messages[0].type & platform::kMbIconMask, platform::kMbIconError);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(SceneShapesTest, SaveShapeNeedsExactlyOneObject) {
  AddOutline(Line(0, 3));
  AddOutline(Line(500, 3));
  // An answer is ready although no prompt is expected: if the scene did ask, the file would be
  // written and the last check would fail as well.
  prompts.saveAnswers = {shapeFolder + QStringLiteral("Custom/two.shp")};
  scene->Clipboard().SaveShape();
  EXPECT_TRUE(prompts.startFolders.empty());
  EXPECT_FALSE(QFile::exists(shapeFolder + QStringLiteral("Custom/two.shp")));
}

// A shape file of a square of side 50 at the origin, from a region.
QString WriteSquareFile(const QString& folder) {
  Shape square;
  square.SetFromPoints(kIdentityMatrix,
                       {Point3(0, 0, 0), Point3(50, 0, 0), Point3(50, 0, 50), Point3(0, 0, 50)},
                       {}, true);
  const QString path = folder + QStringLiteral("Custom/square.shp");
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one.
  EXPECT_TRUE(SaveShapeToFile(square, path, kClassRegion, false));
  return path;
}

// The line spans x 1000 to 1200, so its middle is x 1100, z 0. The square's middle is x 25, z 25,
// so loading has to move it by 1075 in x and by -25 in z.
TEST_F(SceneShapesTest, LoadShapeRebuildsTheSelectionCentredInOneStep) {
  Fence* fence = AddOutline(Line(1000, 3));
  Point3 oldCentre;
  // Taken before loading, because the load puts a new object in the fence's place.
  fence->GetCenter(oldCentre);
  prompts.browseAnswer = WriteSquareFile(shapeFolder);
  scene->Clipboard().LoadShape();
  // Removing the fence, adding its successor and selecting it make up one undo step, so a single
  // Undo brings the fence back.
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kLoadShapeNameId));
  EXPECT_FALSE(scene->GetObjectList().Contains(fence));
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  ASSERT_EQ(selected.size(), 1u);
  // The new object has the class of the one it replaces, a fence. The class stored in the file, a
  // region, reaches it as the argument of InitFromShape.
  auto* rebuilt = static_cast<Fence*>(selected[0]);
  EXPECT_EQ(rebuilt->shape.CountPoints(), 4);
  EXPECT_EQ(rebuilt->initClassId, kClassRegion);
  Point3 centre;
  rebuilt->GetCenter(centre);
  EXPECT_NEAR(centre.x, oldCentre.x, 1e-3);
  EXPECT_NEAR(centre.z, oldCentre.z, 1e-3);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(scene->GetObjectList().Contains(fence));
}

// With nothing selected and an add tool current, the loaded outline goes to that tool through
// FinishAddShape. Afterwards the scene is back at the move tool and out of sub-object mode.
TEST_F(SceneShapesTest, LoadShapeFinishesTheObjectAnAddToolDraws) {
  scene->Flags().SetSubObjectMode(true);
  Control* tool = scene->SetTool(kClassAddBoxTool);
  ASSERT_NE(tool, nullptr);
  prompts.browseAnswer = WriteSquareFile(shapeFolder);
  scene->Clipboard().LoadShape();
  // Compares addresses and does not look into the tool, which the move tool has replaced by now.
  EXPECT_EQ(prompts.finishedTool, tool);
  EXPECT_EQ(prompts.finishedPoints, 4);
  EXPECT_EQ(prompts.finishedClassId, static_cast<uint32_t>(kClassRegion));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_FALSE(scene->IsSubObjectMode());
  // The scene itself records no command here; the fake only notes the outline and creates no
  // object.
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(SceneShapesTest, LoadShapeDoesNothingWhenItCannot) {
  const QString square = WriteSquareFile(shapeFolder);
  const QString broken = shapeFolder + QStringLiteral("Custom/broken.shp");
  {
    // The inner block closes the file before the cases read it.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xFEnot a shape");
  }
  struct Case {
    const char* name;
    bool select;
    bool walkthrough;
    std::optional<QString> answer;
    int browses;
    size_t messages;
  };
  // The first two rows offer a valid file, so what keeps the browser closed is the missing target
  // or the running walkthrough and not the answer.
  const std::vector<Case> cases = {
      {"nothing selected, no add tool", false, false, square, 0, 0},
      {"the walkthrough runs", true, true, square, 0, 0},
      {"the browser is cancelled", true, false, std::nullopt, 1, 0},
      {"an empty choice", true, false, QString(), 1, 0},
      {"not a shape file", true, false, broken, 1, 1},
      {"a missing file", true, false, broken + QStringLiteral(".gone"), 1, 1},
  };
  // One fence serves all the rows, which works because each of them must leave it in the scene and
  // the history empty.
  Fence* fence = AddOutline(Line(0, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    prompts.browses = 0;
    fence->Select(c.select);
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    prompts.browseAnswer = c.answer;
    scene->Clipboard().LoadShape();
    EXPECT_EQ(prompts.browses, c.browses);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_TRUE(scene->GetObjectList().Contains(fence));
    ASSERT_EQ(messages.size(), c.messages);
    // The rows that expect a message all have an answer, so reading *c.answer here is valid.
    if (c.messages) {
      EXPECT_EQ(messages[0].text, ShapeFileReadErrorMessage(*c.answer));
      EXPECT_EQ(messages[0].type & platform::kMbIconMask, platform::kMbIconError);
    }
  }
  scene->Flags().SetWalkthroughRunning(false);
}

}  // namespace
