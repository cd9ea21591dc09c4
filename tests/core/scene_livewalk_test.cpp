// The start of the walkthrough: what the objects and the environment are
// told and in which order, the camera path to follow, the warm-up of a
// prepare-only start, the animals, a cancelled lightmap build, and the
// running effects as the scene hands them on.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "util/framevalues.h"

namespace {

// Exercises the start, stop and cancelling of a walkthrough against fake objects, a fake frame and
// a fake environment. Nearly all the fakes' callbacks append a line to one shared log, so a test
// can check the order of calls across objects, frame and environment in a single sequence. The
// fixture installs the fakes as the global frame, environment and control table before it creates
// the scene, and puts the previous ones back afterwards. A test then sets the environment's
// options, starts the walkthrough through the scene and reads the log, the counters and the
// scene's state. Steps that repeat in one test need the log cleared in between, because lookups
// find the first matching line.
std::vector<std::string> gLog;

bool Logged(const std::string& line) {
  return std::find(gLog.begin(), gLog.end(), line) != gLog.end();
}
int IndexOf(const std::string& line) {
  const auto it = std::find(gLog.begin(), gLog.end(), line);
  return it == gLog.end() ? -1 : static_cast<int>(it - gLog.begin());
}

// One body serves several scene classes; the id is a template argument so that the fixture can
// create an object from its type alone. The callbacks log the object's name, while updates are
// merely counted, because the tests check how many rounds ran and not when each one happened.
template <int Id>
class Obj : public Object {
 public:
  static constexpr int kClassId = Id;
  Obj(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  BoundingBox GetBounds() const override { return {Point3(), Point3(10, 10, 10)}; }
  void Update() override { ++updates; }
  void CreateEffects() override { gLog.push_back("create effects " + name); }
  void OnLivewalkStart() override { gLog.push_back("start " + name); }
  void OnLivewalkReady() override { gLog.push_back("ready " + name); }
  void OnLivewalkEnd() override { gLog.push_back("end " + name); }
  void ClearLightmaps() override { gLog.push_back("clear lightmaps " + name); }

  std::string name;
  int updates = 0;
};
using Box = Obj<kClassBoxObj>;
using Actor = Obj<kClassActor>;
using Camera = Obj<kClassLivewalkCamera>;
using Butterfly = Obj<kClassButterfly>;

// Takes its class id at run time, unlike the objects above, so that a single type can stand for
// the move, walk and panorama tools. The tests recognise the current tool by this id.
class Tool : public Control {
 public:
  Tool(int id, uint32_t serial, int classId) : Control(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }

 private:
  int classId_;
};
using ToolCreator = ClassIdCreator<Tool>;

class FakeFrame : public SceneFrame {
 public:
  void RepaintNow() override { gLog.push_back("repaint"); }
  void ShowControlBars(bool show) override { gLog.push_back(show ? "bars" : "no bars"); }
  WindowPlacement GetWindowPlacement() const override { return {1, 2, 300, 200, false}; }
  void PopViewHistory(int id) override { gLog.push_back("pop view " + std::to_string(id)); }
};

class FakeEnvironment : public SceneEnvironment {
 public:
  // Returns a copy, so a change made through SetWalkthroughType reaches the scene only when it
  // asks for the options again.
  LivewalkOptions GetLivewalkOptions() const override { return options; }
  void SetWalkthroughType(int type) override {
    gLog.push_back("type " + std::to_string(type));
    // Written back into the options as well as logged, so that a fallback to the free walk is what
    // the scene reads from then on.
    options.walkthroughType = type;
  }
  void InitSound() override { gLog.push_back("init sound"); }
  bool PushWalkthroughView(int id) override {
    gLog.push_back("push view " + std::to_string(id));
    return true;
  }
  Object* FindCameraPath(const QString& name, std::vector<Object*>& listed) override {
    // The full list is handed out even when no name matches. The scene needs it to pause the paths
    // it does not follow, which the missing-path test relies on.
    listed = cameras;
    for (Object* camera : cameras) {
      if (static_cast<Camera*>(camera)->name == name.toStdString()) return camera;
    }
    return nullptr;
  }
  void SetCameraPathActive(Object& camera, bool on) override {
    gLog.push_back((on ? "follow " : "pause ") + static_cast<Camera&>(camera).name);
  }
  bool BuildLightmaps(const LightmapRequest& request, ProgressDlg*) override {
    gLog.push_back("lightmaps " + std::to_string(request.mode));
    // The direction is kept as received, so a test can compare it with the unnormalised one it put
    // into the options.
    sun = request.sunDirection;
    // A false result plays the part of a build that the user cancelled.
    return buildSucceeds;
  }
  void ResetAnimals() override { gLog.push_back("new animals"); }
  void SpawnButterflies(int count, std::vector<Object*>& out) override {
    butterfliesAsked = count;
    for (int i = 0; i < count; ++i) {
      // The butterflies come from the current control table, so they are real controls that the
      // scene can list, count and delete like its other objects.
      out.push_back(static_cast<Object*>(ControlTable::Current()->CreateControl(kClassButterfly)));
    }
  }
  void SpawnBirds() override { gLog.push_back("birds"); }
  void DeleteAnimals() override { gLog.push_back("delete animals"); }
  void CreateWalkthroughState() override { gLog.push_back("water state"); }
  void UpdateEffects() override { ++effectUpdates; }
  void ClearEffects() override { gLog.push_back("clear effects"); }
  void MuteEffects() override { gLog.push_back("mute"); }
  void UnmuteEffects() override { gLog.push_back("unmute"); }
  void ReleaseWalkthroughState() override { gLog.push_back("release state"); }
  void SetFullscreen(bool on) override { gLog.push_back(on ? "fullscreen" : "windowed"); }
  void RemoveEffectsOf(const Control* owner) override { removedOwners.push_back(owner); }
  void RemoveEffect(Effect& effect) override { removed.push_back(&effect); }

  LivewalkOptions options;
  std::vector<Object*> cameras;
  bool buildSucceeds = true;
  // Starts at -1 so that "never asked" can be told from "asked for 0 butterflies".
  int butterfliesAsked = -1;
  int effectUpdates = 0;
  Point3 sun;
  std::vector<const Control*> removedOwners;
  std::vector<Effect*> removed;
};

class SceneLivewalkTest : public testing::Test {
 protected:
  // The fakes are installed and the creators registered before the scene is created, so the scene
  // meets them from its first call. The previous globals are remembered for the destructor.
  SceneLivewalkTest() : table(registry) {
    gLog.clear();
    FrameValuesWriter::Reset();
    previousFrame_ = SetSceneFrame(&frame);
    previousEnvironment_ = SetSceneEnvironment(&environment);
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             GetCreatorScene(), &boxCreator, &actorCreator, &cameraCreator, &butterflyCreator}) {
      registry.Register(creator);
    }
    for (int classId : {kClassMoveTool, kClassLivewalkTool, kClassPanoramaTool}) {
      tools.push_back(std::make_unique<ToolCreator>(classId));
      registry.Register(tools.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    // Gives the tests a known tool to compare with: a prepare-only or cancelled start must leave
    // this one current.
    scene->SetTool(kClassMoveTool);
  }
  ~SceneLivewalkTest() override {
    // The controls go first, while the fakes and the table are still installed, so whatever their
    // destruction calls still reaches live objects. The globals are restored before the members
    // they point to are destroyed.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetSceneEnvironment(previousEnvironment_);
    SetSceneFrame(previousFrame_);
    FrameValuesWriter::Reset();
  }

  template <class T>
  T* Add(const std::string& name) {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    // The name is set before the object joins the scene, so log lines caused by the joining
    // already carry it.
    object->name = name;
    scene->AddObject(*object, true);
    return object;
  }
  int CountOf(int classId) const {
    int count = 0;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      // Null entries in the update order are skipped, so a count may be taken while the list still
      // has gaps.
      if (object && object->GetClassId() == classId) ++count;
    }
    return count;
  }

  FakeApp app;
  FakeFrame frame;
  FakeEnvironment environment;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<Actor> actorCreator;
  ClassCreator<Camera> cameraCreator;
  ClassCreator<Butterfly> butterflyCreator;
  std::vector<std::unique_ptr<ToolCreator>> tools;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  SceneFrame* previousFrame_ = nullptr;
  SceneEnvironment* previousEnvironment_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

// Runs a complete free walk start. The expected order puts the object callbacks before the
// lightmap build and the change of the window after it, so a build that fails has no window change
// to undo.
TEST_F(SceneLivewalkTest, FreeWalkPreparesInOrderAndHandsOverToTheWalkTool) {
  Box* box = Add<Box>("box");
  environment.options.shadowQuality = 2;
  environment.options.improvedWater = true;
  environment.options.fullScreen = true;
  // The length is the root of 9 + 16, which is 5, so the normalised direction has y = -3 / 5 =
  // -0.6 and z = 4 / 5 = 0.8.
  environment.options.sunDirection = Point3(0.0f, -3.0f, 4.0f);
  // Moves the frame counter from 0 to 1, so the recorded start frame can be told from the 0 that
  // stands for no start. The counter is still 1 after the start, which shows that the warm-up
  // rounds do not advance frames.
  FrameValuesWriter::AdvanceFrame(0.1f);

  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));

  EXPECT_TRUE(scene->IsWalkthroughRunning());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassLivewalkTool);
  EXPECT_EQ(scene->Walkthrough().GetLivewalkStartFrame(), 1u);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("*** Starting Livewalk ***")));
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Water reflections enabled")));
  // The sun direction reaches the lightmaps normalised.
  EXPECT_FLOAT_EQ(environment.sun.y, -0.6f);
  EXPECT_FLOAT_EQ(environment.sun.z, 0.8f);
  // Four warm-up rounds before the lightmaps; no settle frames.
  EXPECT_EQ(box->updates, 4);
  EXPECT_EQ(environment.effectUpdates, 4);
  EXPECT_EQ(GetFrameCounter(), 1u);

  const std::vector<std::string> order = {
      "init sound", "repaint", "mute", "new animals",
      "create effects box", "start box", "lightmaps 2", "release state", "water state",
      "no bars", "fullscreen", "ready box", "unmute"};
  // The view keeps the first history entry for the stop; the second is
  // given back when the start returns.
  std::vector<std::string> pushed, popped;
  // The ids are chosen by the scene, so the test does not assume them. It cuts off the prefix, 10
  // characters for a push and 9 for a pop, and compares what remains.
  for (const std::string& line : gLog) {
    if (line.rfind("push view ", 0) == 0) pushed.push_back(line.substr(10));
    if (line.rfind("pop view ", 0) == 0) popped.push_back(line.substr(9));
  }
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(popped, std::vector<std::string>{pushed[1]});
  EXPECT_GT(IndexOf("pop view " + pushed[1]), IndexOf("unmute"));

  // Each step must lie strictly after the one before. Starting at -1 lets the first step sit at
  // index 0, and a step that was never logged yields -1 and fails the comparison.
  int last = -1;
  for (const std::string& step : order) {
    const int at = IndexOf(step);
    EXPECT_GT(at, last) << step;
    last = at;
  }
}

TEST_F(SceneLivewalkTest, StartingTwiceIsRefusedAndChangesNothing) {
  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));
  gLog.clear();
  // The application log is compared by its length, because it already holds the lines of the
  // first, successful start.
  const int lines = app.logLines.size();
  EXPECT_FALSE(scene->Walkthrough().StartLivewalk(false));
  EXPECT_FALSE(scene->Walkthrough().StartLivewalk(true));
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(app.logLines.size(), lines);
  EXPECT_TRUE(scene->IsWalkthroughRunning());
}

TEST_F(SceneLivewalkTest, MissingCameraPathFallsBackToTheFreeWalk) {
  Camera* other = Add<Camera>("Other");
  environment.cameras = {other};
  environment.options.walkthroughType = 1;
  // No camera has this name, so the lookup returns null while still listing "Other". The scene
  // must then switch to type 0 and leave that camera paused.
  environment.options.cameraName = QStringLiteral("Gone");

  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));
  EXPECT_TRUE(Logged("type 0"));
  EXPECT_TRUE(Logged("pause Other"));
  EXPECT_FALSE(Logged("follow Other"));
  EXPECT_EQ(scene->Walkthrough().GetLivewalkCamera(), nullptr);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassLivewalkTool);
}

TEST_F(SceneLivewalkTest, FollowedCameraPathIsShownOnItsLayerAndGetsItsFlagsBack) {
  // Flags before the start, including none at all: the stop puts each back.
  for (uint32_t before : {0u, uint32_t{kAdvTopDown}, uint32_t{kAdvTopDown | kAdvPerspective}}) {
    SCOPED_TRACE(before);
    // Each pass adds a new layer and a new path to the same scene. Earlier paths stay there, but
    // the environment lists just the latest one, so they cannot be picked up.
    const int layer = scene->GetLayers().AddLayer(QStringLiteral("Paths"));
    Camera* path = Add<Camera>("Path");
    path->SetFlags(kObjectUser, true);
    path->SetLayer(layer);
    path->SetAdvFlags(before);
    // Hidden and locked together, so the start has to lift both before the path can be shown.
    scene->GetLayers().SetHidden(layer, true);
    scene->GetLayers().SetLocked(layer, true);
    environment.cameras = {path};
    environment.options.walkthroughType = 1;
    environment.options.cameraName = QStringLiteral("Path");
    gLog.clear();

    ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));
    EXPECT_EQ(scene->Walkthrough().GetLivewalkCamera(), path);
    EXPECT_FALSE(scene->GetLayers().IsHidden(layer));
    EXPECT_FALSE(scene->GetLayers().IsDisabled(layer));
    // Both bits must be set whatever the path had before. The mask leaves its other advanced flags
    // out of the comparison.
    EXPECT_EQ(path->GetAdvFlags() & (kAdvTopDown | kAdvPerspective),
              kAdvTopDown | kAdvPerspective);
    // The path stands still while the objects warm up.
    std::vector<std::string> follow;
    for (const std::string& line : gLog) {
      if (line == "follow Path" || line == "pause Path") follow.push_back(line);
    }
    EXPECT_EQ(follow, (std::vector<std::string>{"follow Path", "pause Path", "follow Path"}));
    EXPECT_FALSE(Logged("type 0"));

    // Both calls are made before the flags are checked and before the next pass, since a start is
    // refused while a walkthrough is running.
    scene->Walkthrough().StopLivewalk();
    scene->Walkthrough().EndLivewalkStart();
    EXPECT_EQ(path->GetAdvFlags() & (kAdvTopDown | kAdvPerspective), before);
    EXPECT_EQ(scene->Walkthrough().GetLivewalkCamera(), nullptr);
  }
}

TEST_F(SceneLivewalkTest, PrepareOnlyKeepsTheToolAndSettlesFor120Frames) {
  Box* box = Add<Box>("box");
  environment.options.wildlifeAmount = 3;

  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(true));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  // The fixture resets the counter to 0, so 120 is exactly the number of settle frames. The four
  // warm-up rounds add to the updates below but not to this counter, hence 4 + 120 there.
  EXPECT_EQ(GetFrameCounter(), 120u);
  EXPECT_FLOAT_EQ(GetFrameStep(), 0.1f);
  EXPECT_EQ(box->updates, 4 + 120);
  EXPECT_EQ(environment.effectUpdates, 4 + 120);
  EXPECT_FALSE(scene->Walkthrough().IsLivewalkWarmingUp());
  // No animals and the sound stays muted for the caller's pictures.
  EXPECT_EQ(environment.butterfliesAsked, -1);
  EXPECT_FALSE(Logged("birds"));
  EXPECT_FALSE(Logged("unmute"));
}

TEST_F(SceneLivewalkTest, PanoramaSettlesAndUnmutes) {
  environment.options.walkthroughType = 2;
  ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassPanoramaTool);
  // The panorama settles for the same 120 frames as a prepare-only start, although the argument
  // was false here. It differs in taking its own tool and in turning the sound back on.
  EXPECT_EQ(GetFrameCounter(), 120u);
  EXPECT_TRUE(Logged("unmute"));
}

TEST_F(SceneLivewalkTest, ButterfliesFollowTheWildlifeAmountExceptInTheEvening) {
  struct Case {
    int amount;
    int timeOfDay;
    int expected;
  };
  // Amounts 1 to 3 give two butterflies each, so 3 gives 6. Amount 0 and the out-of-range 7 give
  // none, and time of day 5 gives none whatever the amount. The birds depend on the time of day
  // alone.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 2}, Case{2, 1, 4}, Case{3, 0, 6},
                        Case{7, 1, 0}, Case{2, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.amount << " at " << c.timeOfDay);
    environment.options.wildlifeAmount = c.amount;
    environment.options.timeOfDay = c.timeOfDay;
    ASSERT_TRUE(scene->Walkthrough().StartLivewalk(false));
    EXPECT_EQ(CountOf(kClassButterfly), c.expected);
    EXPECT_EQ(Logged("birds"), c.timeOfDay != 5);
    scene->Walkthrough().StopLivewalk();
    scene->Walkthrough().EndLivewalkStart();
    // The loop below uses the entries without a null check, so the list is settled first. The
    // second flush carries out the deletions, so that the next case counts from zero.
    scene->FlushPendingObjects();
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassButterfly) scene->DeleteObject(*object, false);
    }
    scene->FlushPendingObjects();
    gLog.clear();
  }
}

TEST_F(SceneLivewalkTest, CancelledLightmapBuildUndoesTheStart) {
  Box* box = Add<Box>("box");
  Add<Actor>("actor");
  environment.options.shadowQuality = 3;
  environment.buildSucceeds = false;

  // The build fails after the warm-up, so the start has to undo what it did up to there. The lines
  // expected to be missing below belong to steps that follow the build in a successful start.
  EXPECT_FALSE(scene->Walkthrough().StartLivewalk(false));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_EQ(scene->Walkthrough().GetLivewalkStartFrame(), 0u);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("*** Livewalk Canceled ***")));
  EXPECT_TRUE(Logged("clear effects"));
  EXPECT_TRUE(Logged("end box"));
  EXPECT_TRUE(Logged("clear lightmaps box"));
  EXPECT_TRUE(Logged("delete animals"));
  EXPECT_FALSE(Logged("no bars"));
  EXPECT_FALSE(Logged("ready box"));
  EXPECT_FALSE(Logged("water state"));
  // Both view-history entries are given back, the later one first.
  std::vector<std::string> pushed, popped;
  for (const std::string& line : gLog) {
    if (line.rfind("push view ", 0) == 0) pushed.push_back(line.substr(10));
    // Pops are inserted at the front, which reverses them. Pushing a, b and popping b, a gives the
    // list a, b, equal to the pushes.
    if (line.rfind("pop view ", 0) == 0) popped.insert(popped.begin(), line.substr(9));
  }
  EXPECT_EQ(pushed.size(), 2u);
  EXPECT_EQ(popped, pushed);
  EXPECT_TRUE(Logged("unmute"));
  // The actor's removal shows in the list after the flush. The box was there before the start as
  // well, yet it stays, so the cancelling removes by class and not everything in the scene.
  scene->FlushPendingObjects();
  EXPECT_EQ(CountOf(kClassActor), 0);
  EXPECT_EQ(CountOf(kClassBoxObj), 1);
  EXPECT_EQ(box->updates, 4);

  // A prepare-only start that is cancelled leaves the sound muted.
  gLog.clear();
  EXPECT_FALSE(scene->Walkthrough().StartLivewalk(true));
  EXPECT_FALSE(Logged("unmute"));
  // And a later start can go ahead.
  environment.buildSucceeds = true;
  EXPECT_TRUE(scene->Walkthrough().StartLivewalk(false));
}

TEST_F(SceneLivewalkTest, EffectsAreRemovedByOwnerThroughTheEnvironment) {
  Box* box = Add<Box>("box");
  scene->Walkthrough().RemoveEffectsOf(box);
  // A null owner is passed on to the environment, while a null effect on the next line stops
  // before it. The two expectations below pin down that difference.
  scene->Walkthrough().RemoveEffectsOf(nullptr);
  scene->Walkthrough().RemoveEffect(nullptr);
  EXPECT_EQ(environment.removedOwners, (std::vector<const Control*>{box, nullptr}));
  EXPECT_TRUE(environment.removed.empty());
  // Without a walkthrough environment no effect is made.
  SetSceneEnvironment(nullptr);
  EXPECT_EQ(scene->Walkthrough().AddEffect(QStringLiteral("fire"), Point3(), Point3(0, 1, 0), box),
            nullptr);
  // Put back so that the fixture's destructor tears the scene down with the same environment it
  // was built with.
  SetSceneEnvironment(&environment);
}

}  // namespace
