// The scene's start: construction, Init and its system objects, input,
// posted events, document events, plan legends, marker lines, clipboard
// tests, context help and the priority commands.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/pickcontext.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// What the fakes and objects saw, in order.
std::vector<std::string> gLog;

// A scene object whose priorities, bounds and drawing the tests set.
template <int Id>
class Obj : public Object {
 public:
  static constexpr int kClassId = Id;
  Obj(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  BoundingBox GetBounds() const override { return bounds; }
  uint32_t GetUpdatePriority() const override { return update; }
  uint32_t GetRenderPriority() const override { return render; }
  void SetUpdatePriority(uint32_t value) override { update = value; }
  void SetRenderPriority(uint32_t value) override { render = value; }
  void DrawShadow(RenderContext&) override { gLog.push_back("shadow " + name); }
  // Hit at the top of the bounds straight below a vertical ray.
  void HitTest(PickContext& context) override {
    // Accepts applies the pick's own filter. The ray's x and z are not compared with the bounds,
    // so a test has to aim at the box itself. From a height of 500 onto a top of 10 the distance
    // is 490.
    if (!hittable || !context.Accepts(this)) return;
    const Point3 top(context.origin.x, bounds.max.y, context.origin.z);
    context.ReportHit(this, top, Point3(0, 1, 0), context.origin.y - top.y, -1, 0);
  }
  void OnNotify(Control*, int code, void* data, int) override {
    // Logs the low 16 bits of the code only, so the expected lists do not depend on anything above
    // them.
    gLog.push_back("event " + std::to_string(code & 0xFFFF));
    lastData = data;
  }

  std::string name;
  // Off by default, so that boxes added for other purposes do not answer picks.
  bool hittable = false;
  uint32_t update = kObjectUpdatePriority;
  uint32_t render = kObjectRenderPriority;
  BoundingBox bounds{Point3(), Point3(10, 10, 10)};
  void* lastData = nullptr;
};
using Box = Obj<kClassBoxObj>;
using Legend = Obj<kClassCadPlantLegend>;

// A tool that records its input and answers what it is told.
class InputTool : public Control {
 public:
  // The class id comes in at run time, so this one class stands in for both the move and the
  // rotate tool.
  InputTool(int id, uint32_t serial, int classId) : Control(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  bool OnLButtonDown(const QPoint&) override { return Note("ldown"); }
  bool OnLButtonUp(const QPoint&) override { return Note("lup"); }
  bool OnMButtonDown(const QPoint&) override { return Note("mdown"); }
  bool OnMButtonUp(const QPoint&) override { return Note("mup"); }
  bool OnRButtonDown(const QPoint&) override { return Note("rdown"); }
  bool OnRButtonUp(const QPoint&) override { return Note("rup"); }
  bool OnMouseWheel(int) override { return Note("wheel"); }
  bool OnMouseMove(const QPoint&) override { return Note("move"); }
  bool OnKeyDown(int) override { return Note("keydown"); }
  bool OnKeyUp(int) override { return Note("keyup"); }

  // Shared by all instances, because the scene creates the tools and the tests hold no pointer to
  // them. A test that changes it must set it back to true, or later tests see the wrong answer.
  static inline bool answer = true;

 private:
  bool Note(const char* what) {
    gLog.push_back(std::string("tool ") + what);
    return answer;
  }
  int classId_;
};

using InputToolCreator = ClassIdCreator<InputTool>;

class FakeFrame : public SceneFrame {
 public:
  void ResetCameras(Object* terrain) override {
    // The text tells a null terrain apart, so a camera reset that ran before the terrain existed
    // would show in the log.
    gLog.push_back(terrain ? "reset cameras" : "reset cameras without terrain");
  }
  void RepaintNow() override { gLog.push_back("repaint"); }
  void ShowHelpTopic(int topic) override { gLog.push_back("help " + std::to_string(topic)); }
  uint32_t GetDebugFlags() const override { return debugFlags; }
  bool IsTestBump() const override { return testBump; }
  void ToggleBumpMapping() override { gLog.push_back("bump"); }
  // One number carries both answers: -1 is no panel, 0 an open panel without a topic, and a larger
  // value the panel's topic.
  bool HasPanel() const override { return panelHelp >= 0; }
  int GetPanelHelpId() const override { return panelHelp; }
  void ShowPanel(const PanelRequest& request) override {
    gLog.push_back(request.form == PanelRequest::Form::kEmpty ? "empty panel" : "panel");
  }

  uint32_t debugFlags = 0;
  bool testBump = false;
  int panelHelp = -1;  // -1: no panel open
};

class FakeEnvironment : public SceneEnvironment {
 public:
  bool LoadEffectLibrary() override { return effectsLoad; }
  void LoadPlantDefaults() override { gLog.push_back("plant defaults"); }
  void InitSystemObject(Object& object) override {
    gLog.push_back("init " + object.GetClassName().toStdString());
  }
  void AddPlantSymbol(Object&, Object&) override { gLog.push_back("symbol add"); }
  void RemovePlantSymbol(Object&, Object&) override { gLog.push_back("symbol remove"); }
  void UpdatePlantSymbol(Object&, Object&) override { gLog.push_back("symbol update"); }
  void RefreshLegend(Object& legend) override {
    // The cast holds because the fixture registers a creator of Legend for this class id.
    gLog.push_back("legend " + static_cast<Legend&>(legend).name);
  }

  bool effectsLoad = true;
};

class FakeClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& format) const override { return data.count(format) > 0; }
  bool SetData(const QString& format, const QByteArray& bytes) override {
    data[format] = bytes;
    return true;
  }
  bool GetData(const QString& format, QByteArray& out) const override {
    const auto it = data.find(format);
    if (it == data.end()) return false;
    out = it->second;
    return true;
  }
  // Public, so that tests can put data in directly without going through SetData.
  std::map<QString, QByteArray> data;
};

// Gives the scene neutral answers, so tools have no effect of their own; only the help topic can
// be set by a test.
class RecordingHooks : public SceneToolHooks {
 public:
  void Activate(Control&) override {}
  bool UsesSelection(Control&) override { return false; }
  void SetCursor(Control&) override {}
  void OnSelectionChanged(Control&) override {}
  void AddSnapReferences(Control&, SnapQuery&) override {}
  bool IsDragging(Control&) override { return false; }
  int GetHelpId(Control&) override { return toolHelp; }
  int toolHelp = 0;
};

// The classes of which Init must create one object each, in the order in which its log lists them.
constexpr int kSystemClasses[] = {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols,
                                  kClassRenderBatch, kClassCompass};

class SceneCoreTest : public testing::Test {
 protected:
  // Each Set call returns what was installed before, kept for the destructor. The services, the
  // creators and the current table must all be in place before the last line, since the scene
  // already uses the environment while it is being constructed.
  SceneCoreTest() : table(registry) {
    gLog.clear();
    previousFrame_ = SetSceneFrame(&frame);
    previousEnvironment_ = SetSceneEnvironment(&environment);
    previousHooks_ = SetSceneToolHooks(&hooks);
    previousHistory_ = SetCommandHistory(&history);
    history.SetHost(&host);
    registry.Register(GetCreatorScene());
    registry.Register(&boxCreator);
    registry.Register(&legendCreator);
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    for (int classId : {kClassMoveTool, kClassRotateTool}) {
      tools.push_back(std::make_unique<InputToolCreator>(classId));
      registry.Register(tools.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SceneCoreTest() override {
    // The controls are destroyed while the fakes and the table are still installed. Only then are
    // the earlier ones put back, in reverse order, because the fakes are about to be destroyed
    // with the fixture.
    history.Clear();
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetCommandHistory(previousHistory_);
    SetSceneToolHooks(previousHooks_);
    SetSceneEnvironment(previousEnvironment_);
    SetSceneFrame(previousFrame_);
  }

  Box* AddBox(const std::string& name) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->name = name;
    // True files the box at once. Tests that want it to wait in the queue create it themselves and
    // pass false.
    scene->AddObject(*box, true);
    return box;
  }
  int CountOfClass(int classId) const {
    int count = 0;
    for (const Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->IsKindOf(classId)) ++count;
    }
    return count;
  }

  FakeApp app;
  FakeFrame frame;
  FakeEnvironment environment;
  RecordingHooks hooks;
  SceneHost host;
  CommandHistory history;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<Legend> legendCreator;
  std::vector<std::unique_ptr<InputToolCreator>> tools;
  // Declared after registry, which its constructor takes, and therefore destroyed before it.
  ControlTable table;
  // Owned by table. A test that destroys the scene to build another must store the new pointer
  // here.
  Scene* scene = nullptr;

 private:
  SceneFrame* previousFrame_ = nullptr;
  SceneEnvironment* previousEnvironment_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

// ---- Construction.

TEST_F(SceneCoreTest, ConstructionLoadsTheEnvironmentAndGoesOnWithoutEffects) {
  // The constructor has already run in the fixture, so its log is all there is at this point.
  EXPECT_EQ(gLog, std::vector<std::string>{"plant defaults"});
  EXPECT_FALSE(app.logLines.join('\n').contains("Error loading effect library"));

  // The first scene goes before the second is created, so there is one at a time. effectsLoad has
  // to change in between, as it is read during construction.
  table.DestroyControl(scene);
  environment.effectsLoad = false;
  scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(app.logLines.join('\n').contains("Error loading effect library"));
  EXPECT_EQ(GetScene(), scene);
}

TEST_F(SceneCoreTest, ThePlacementTableKeepsWellFormedLinesPerModelInFileOrder) {
  ASSERT_TRUE(QDir().mkpath(app.programFolder + "data/default"));
  QFile file(app.programFolder + "data/default/objectsnapinfo.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A well-formed line has 14 fields: the model, the target and 12 numbers, which fill four matrix
  // rows of three. The last three are the translation, so the first line moves its model up by 48.
  file.write(
      "Lamp.x,post.x,1,0,0,0,1,0,0,0,1,0,48,0\r\n"
      "lamp.x,wall.x,1,0,0,0,1,0,0,0,1,5,6,7\r\n"
      "bench.x,deck.x,1,0,0\r\n"                       // too few fields
      "bench.x,deck.x,1,0,0,0,1,0,0,0,1,0,0,0,9\r\n"   // too many
      "bench.x,deck.x,1,0,0,0,1,0,0,0,1,0,oops,0\r\n"  // a number that does not read
      "\r\n"
      "Bench.x , Deck.x ,2,0,0,0,2,0,0,0,2,1.5,2.5,3.5\n");
  file.close();
  SuperFileMgr files;
  // The placements are read while the scene is constructed, so the file and the manager must both
  // be ready before the scene is rebuilt. The manager is a local, hence it is uninstalled right
  // afterwards.
  SetSuperFileMgr(&files);
  table.DestroyControl(scene);
  scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  SetSuperFileMgr(nullptr);

  const std::vector<ScenePlacements::Placement>* lamp =
      scene->Placements().FindPlacements("LAMP.X");
  ASSERT_NE(lamp, nullptr);
  // Lamp.x and lamp.x fall under one model, since the key ignores case, and their lines keep the
  // order of the file.
  ASSERT_EQ(lamp->size(), 2u);
  EXPECT_EQ((*lamp)[0].target, "post.x");
  EXPECT_EQ((*lamp)[0].transform.GetTranslation(), Point3(0, 48, 0));
  EXPECT_EQ((*lamp)[1].target, "wall.x");
  EXPECT_EQ((*lamp)[1].transform.GetTranslation(), Point3(5, 6, 7));

  const std::vector<ScenePlacements::Placement>* bench =
      scene->Placements().FindPlacements("bench.x");
  ASSERT_NE(bench, nullptr);
  // The three malformed lines are dropped whole and leave no partial entry. The one that remains
  // has blanks around its names, which are trimmed, while the target keeps its capital letter.
  ASSERT_EQ(bench->size(), 1u);
  EXPECT_EQ((*bench)[0].target, "Deck.x");
  const Matrix4& m = (*bench)[0].transform;
  // Indices are row, then column: the first number goes to (0, 0), and the last three, 1.5, 2.5
  // and 3.5, to row 3.
  EXPECT_EQ(m(0, 0), 2.0f);
  EXPECT_EQ(m(3, 0), 1.5f);
  EXPECT_EQ(m(3, 2), 3.5f);
  // The fourth column stays that of the identity.
  EXPECT_EQ(m(0, 3), 0.0f);
  EXPECT_EQ(m(3, 3), 1.0f);
  // post.x occurs only as a target, and targets are not keys of the table.
  EXPECT_EQ(scene->Placements().FindPlacements("post.x"), nullptr);
}

// ---- Init.

TEST_F(SceneCoreTest, InitCreatesEachSystemObjectOnceInOrder) {
  // Drops the line that the scene's construction left in the log.
  gLog.clear();
  scene->Init(false);
  for (int classId : kSystemClasses) {
    SCOPED_TRACE(ClassNameOf(classId).toStdString());
    EXPECT_EQ(CountOfClass(classId), 1);
    Object* object = scene->GetObjectList().FirstOfKind(classId);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->HasFlags(kObjectIndexed)) << "filed in the grid";
  }
  const std::vector<std::string> expected = {
      "init Skybox", "init Terrain", "init RenderPlantSymbols", "init RenderBatch",
      "init Compass", "reset cameras", "empty panel"};
  // The cameras are reset after the system objects exist, so the frame is handed a real terrain;
  // the panel is emptied last.
  EXPECT_EQ(gLog, expected);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(scene->IsChanged());
  EXPECT_TRUE(scene->IsRedrawRequested());
  EXPECT_FALSE(scene->HasPendingObjects());
  EXPECT_TRUE(app.logLines.join('\n').contains("Scene::Init"));

  // Again, keeping the view: no second system object, no camera reset.
  gLog.clear();
  // Both modes are switched on beforehand so that the second Init can be seen to end them.
  scene->Flags().SetSubObjectMode(true);
  scene->Flags().SetWalkthroughRunning(true);
  scene->Init(true);
  for (int classId : kSystemClasses) EXPECT_EQ(CountOfClass(classId), 1);
  EXPECT_EQ(gLog, std::vector<std::string>{"empty panel"});
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_FALSE(scene->IsWalkthroughRunning());
}

TEST_F(SceneCoreTest, InitKeepsTheSystemObjectsADesignBroughtAndEmptiesTheOverlays) {
  // A design read before Init brings its own terrain (still queued).
  Control* terrain = table.CreateControl(kClassTerrain);
  scene->AddObject(static_cast<Object*>(terrain), false);
  // With this flag a pick leaves a debug line, which gives Init a marker line to remove.
  frame.debugFlags = 1;
  PickContext pick;
  pick.Init(Point3(0, 100, 0), Point3(0, -100, 0), 0, nullptr, nullptr, nullptr, 0);
  scene->Picking().PickPoints(pick);
  scene->Overlays().AddBox(BoundingBox(Point3(), Point3(1, 1, 1)), 0xFF00FF00u);
  ASSERT_FALSE(scene->Overlays().MarkerLines().empty());

  scene->Init(false);
  // Init has to take the queued terrain into account. If it looked only at objects already filed,
  // it would create a second one.
  EXPECT_EQ(CountOfClass(kClassTerrain), 1);
  EXPECT_EQ(scene->GetTerrain(), terrain);
  EXPECT_TRUE(scene->Overlays().MarkerLines().empty());
  EXPECT_TRUE(scene->Overlays().Boxes().empty());
}

// ---- Input and posted events.

TEST_F(SceneCoreTest, InputFlushesAndGoesToTheCurrentTool) {
  struct Case {
    const char* name;
    std::function<bool(Scene&)> send;
    std::string seen;
  };
  const QPoint at(3, 4);
  const std::vector<Case> cases = {
      {"left down", [&](Scene& s) { return s.OnLButtonDown(at); }, "tool ldown"},
      {"left up", [&](Scene& s) { return s.OnLButtonUp(at); }, "tool lup"},
      {"middle down", [&](Scene& s) { return s.OnMButtonDown(at); }, "tool mdown"},
      {"middle up", [&](Scene& s) { return s.OnMButtonUp(at); }, "tool mup"},
      {"right down", [&](Scene& s) { return s.OnRButtonDown(at); }, "tool rdown"},
      {"right up", [&](Scene& s) { return s.OnRButtonUp(at); }, "tool rup"},
      {"wheel", [&](Scene& s) { return s.OnMouseWheel(120); }, "tool wheel"},
      {"move", [&](Scene& s) { return s.OnMouseMove(at); }, "tool move"},
      {"key down", [&](Scene& s) { return s.OnKeyDown('A'); }, "tool keydown"},
      {"key up", [&](Scene& s) { return s.OnKeyUp('A'); }, "tool keyup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without a tool, which shows that the scene answers false by itself and does
    // not log anything.
    scene->Tools().DestroyTool();
    gLog.clear();
    EXPECT_FALSE(c.send(*scene)) << "no tool, nobody handles it";
    EXPECT_TRUE(gLog.empty());

    scene->SetTool(kClassMoveTool);
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    // False leaves the box queued, so the check at the end of the case shows whether this kind of
    // input flushes the queue.
    scene->AddObject(*box, false);
    // Both answers are tried, because the scene must pass on what the tool returns and not claim
    // the input for itself.
    for (bool answer : {true, false}) {
      InputTool::answer = answer;
      gLog.clear();
      EXPECT_EQ(c.send(*scene), answer);
      EXPECT_EQ(gLog, std::vector<std::string>{c.seen});
    }
    EXPECT_FALSE(scene->HasPendingObjects()) << "flushed before the tool saw it";
  }
  // Put back because the flag is static and later tests expect tools that accept input.
  InputTool::answer = true;
}

TEST_F(SceneCoreTest, TheBumpSwitchTurnsTheLetterCIntoAToggle) {
  struct Case {
    bool testBump;
    int key;
    bool toggles;
  };
  const std::vector<Case> cases = {
      {true, 'C', true}, {true, 'c', true}, {true, 'D', false}, {false, 'C', false}};
  scene->SetTool(kClassMoveTool);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    frame.testBump = c.testBump;
    // Cleared for each case, so a redraw request seen below can only come from this key.
    scene->ClearRedraw();
    gLog.clear();
    scene->OnKeyDown(c.key);
    std::vector<std::string> expected;
    if (c.toggles) expected.push_back("bump");
    // The toggle does not swallow the key: the tool still receives it, after the bump switch.
    expected.push_back("tool keydown");
    EXPECT_EQ(gLog, expected);
    EXPECT_EQ(scene->IsRedrawRequested(), c.toggles);
  }
}

TEST_F(SceneCoreTest, APostedEventFlushesAndKindZeroSwitchesTheTool) {
  Box* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*box, false);
  // Kind 1 carries the same tool class but must not switch tools. It flushes the queue like any
  // posted event, and the current class stays 0, which means no tool, since Init has not run.
  scene->OnPostedEvent(PostedEvent{scene->GetRef(), 1, kClassRotateTool});
  EXPECT_FALSE(scene->HasPendingObjects());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), 0);

  table.PostEvent(PostedEvent{scene->GetRef(), 0, kClassRotateTool});
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), 0) << "delivered on the next pass";
  // PostEvent only queues the event; this call is what hands it to the scene.
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
}

// ---- Document events.

TEST_F(SceneCoreTest, GrowthAndSettingsChangesReachTheListeners) {
  Box* listener = AddBox("listener");
  scene->AddListener(listener);
  gLog.clear();
  scene->Document().OnGrowthChanged();
  // A growth change sends two events, repaints at once and marks the design as modified. A
  // settings change, below, sends a single event and does not repaint.
  EXPECT_EQ(gLog, (std::vector<std::string>{"event 0", "event 2", "repaint"}));
  EXPECT_TRUE(scene->IsModified());

  gLog.clear();
  scene->Document().OnSettingsChanged();
  EXPECT_EQ(gLog, std::vector<std::string>{"event 1"});
}

TEST_F(SceneCoreTest, ShadowCastersAreShownObjectsWithCapabilityAndOption) {
  struct Case {
    const char* name;
    bool capability;
    bool option;
    bool hidden;
    bool draws;
  };
  const std::vector<Case> cases = {
      {"casts", true, true, false, true},
      {"no capability", false, true, false, false},
      {"option off", true, false, false, false},
      {"hidden", true, true, true, false},
  };
  for (const Case& c : cases) {
    Box* box = AddBox(c.name);
    box->SetFlags(kObjectCanCastShadows, c.capability);
    // The option is one bit taken out of the initial flags, so the cases differ in nothing else.
    box->SetAdvFlags(c.option ? kAdvInitialFlags : kAdvInitialFlags & ~kAdvCastShadows);
    box->SetFlags(kObjectHidden, c.hidden);
  }
  Box* listener = AddBox("listener");
  // Without the capability the listener stays out of the drawing and adds only its event to the
  // log.
  listener->SetFlags(kObjectCanCastShadows, false);
  scene->AddListener(listener);
  // Only the address matters here: the fake ignores the context in DrawShadow, so these bytes are
  // not read as a real one.
  alignas(16) unsigned char storage[64] = {};
  // The render context is opaque to the scene: it only passes it on.
  auto& context = *reinterpret_cast<RenderContext*>(storage);
  gLog.clear();
  scene->DrawShadowCasters(context);
  // The listeners are told before the first caster draws, and the event carries the address of the
  // context as its data.
  EXPECT_EQ(gLog, (std::vector<std::string>{"event 3", "shadow casts"}));
  EXPECT_EQ(listener->lastData, &context);
}

TEST_F(SceneCoreTest, ObjectBoundsAreClampedToTheLot) {
  // Creates the terrain, whose extent gives the lot its size.
  scene->Init(false);
  struct Case {
    const char* name;
    // Clamping touches x and z only: in the second case the corner at -50 and -60 moves to 0,
    // while the heights -3 and 8 pass through unchanged.
    BoundingBox box;
    BoundingBox expected;
  };
  const float lot = kStandInTerrainExtent;
  const std::vector<Case> cases = {
      {"inside", {Point3(10, 0, 20), Point3(30, 5, 40)}, {Point3(10, 0, 20), Point3(30, 5, 40)}},
      {"over every edge",
       {Point3(-50, -3, -60), Point3(lot + 5, 8, lot + 9)},
       {Point3(0, -3, 0), Point3(lot, 8, lot)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box* box = AddBox(c.name);
    box->bounds = c.box;
    // The result equals the bounds of the one box, so with these arguments the system objects from
    // Init do not widen it.
    const BoundingBox bounds = scene->GetObjectBounds(false, false);
    EXPECT_EQ(bounds.min, c.expected.min);
    EXPECT_EQ(bounds.max, c.expected.max);
    // Removed so that the next case measures its own box alone.
    scene->DeleteObject(*box, true);
  }
}

// ---- Plan legends and plant symbols.

TEST_F(SceneCoreTest, LegendsRegisterOnceAndEveryLiveOneRefreshesAfterPlantChanges) {
  scene->Init(false);
  auto* first = static_cast<Legend*>(table.CreateControl(kClassCadPlantLegend));
  auto* second = static_cast<Legend*>(table.CreateControl(kClassCadPlantLegend));
  first->name = "first";
  second->name = "second";
  scene->Legends().RegisterPlantLegend(*first);
  scene->Legends().RegisterPlantLegend(*second);
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  // Registering the same legend twice is reported as a fatal error, which the fake application
  // only records. The list stays at two entries.
  scene->Legends().RegisterPlantLegend(*first);
  EXPECT_EQ(app.fatalErrors, QStringList{"CadPlantLegend instance is already in list."});
  EXPECT_EQ(scene->Legends().PlantLegends().size(), 2u);

  Box* plant = AddBox("plant");
  struct Case {
    const char* name;
    // A pointer to member lets the three calls share one loop, as they have the same signature.
    void (ScenePlantLegends::*call)(Object&);
    const char* symbol;
    bool redraws;
  };
  const std::vector<Case> cases = {
      {"add", &ScenePlantLegends::AddPlantSymbol, "symbol add", false},
      {"remove", &ScenePlantLegends::RemovePlantSymbol, "symbol remove", false},
      {"update", &ScenePlantLegends::UpdatePlantSymbol, "symbol update", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLog.clear();
    scene->ClearRedraw();
    (scene->Legends().*c.call)(*plant);
    // The symbol changes first and the legends refresh afterwards, in the order of their
    // registration, so they show the new state.
    EXPECT_EQ(gLog, (std::vector<std::string>{c.symbol, "legend first", "legend second"}));
    // Of the three calls only the update asks for a redraw; the request was cleared above so that
    // nothing older counts.
    EXPECT_EQ(scene->IsRedrawRequested(), c.redraws);
  }

  // A legend queued for deletion is not refreshed, and can still leave
  // the list from its destructor.
  table.QueueControlDeletion(second);
  gLog.clear();
  scene->Legends().AddPlantSymbol(*plant);
  EXPECT_EQ(gLog, (std::vector<std::string>{"symbol add", "legend first"}));
  scene->Legends().RemovePlantLegend(*second);
  EXPECT_EQ(scene->Legends().PlantLegends(), std::vector<Object*>{first});

  app.fatalErrors.clear();
  // The legend has already left the list, so a second removal is reported and changes nothing.
  scene->Legends().RemovePlantLegend(*second);
  EXPECT_EQ(app.fatalErrors, QStringList{"CadPlantLegend instance not found"});
}

// ---- Marker lines.

TEST_F(SceneCoreTest, PicksDrawADebugLineOnlyWhileTheOptionIsOn) {
  Box* target = AddBox("target");
  target->bounds = BoundingBox(Point3(90, 0, 90), Point3(110, 10, 110));
  target->hittable = true;
  // The box was filed in the grid with its default bounds near the origin. After the move to
  // around (100, 100) it has to be filed again for the pick to find it there.
  scene->UpdateInGrid(*target, false);
  struct Case {
    const char* name;
    // Only the lowest bit turns the lines on; 6 has the next two bits set and must draw nothing.
    uint32_t debugFlags;
    bool objects;  // PickObjects, else PickPoints
    bool hits;     // the ray meets the box
    size_t lines;
    uint32_t colour;
  };
  const std::vector<Case> cases = {
      {"option off", 0, true, true, 0, 0},
      {"other debug bits", 6, true, true, 0, 0},
      {"object pick that hits", 1, true, true, 1, 0xFFFF0000u},
      {"point pick without a hit", 1, false, false, 1, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.debugFlags = c.debugFlags;
    scene->Overlays().ClearMarkerLines();
    PickContext pick;
    const Point3 origin(100, 500, 100);
    // The longer ray passes through the top of the box at height 10; the shorter one stops at 400,
    // well above it.
    const Point3 end = c.hits ? Point3(100, -500, 100) : Point3(100, 400, 100);
    pick.Init(origin, end, PickContext::kFiltered, nullptr, nullptr, nullptr, 0);
    if (c.objects) {
      scene->Picking().PickObjects(pick);
    } else {
      scene->Picking().PickPoints(pick);
    }
    const std::vector<MarkerVertex>& lines = scene->Overlays().MarkerLines();
    // Each line takes two vertices, its start and its end.
    ASSERT_EQ(lines.size(), 2 * c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(lines[0].point, origin);
    EXPECT_EQ(pick.hasHit, c.hits);
    // The line ends at the point that was hit, here the top of the box, or at the far end of the
    // ray when nothing was hit. Its colour tells the two apart.
    EXPECT_EQ(lines[1].point, c.hits ? Point3(100, 10, 100) : end);
    EXPECT_EQ(lines[0].colour, c.colour);
    EXPECT_EQ(lines[1].colour, c.colour);
  }
}

TEST_F(SceneCoreTest, WaterPicksTakePoolsPondsAndStreamsOnly) {
  // The scene's pick services say which objects carry water; a water pick
  // takes those and nothing else.
  Obj<kClassPool> pool(901, 1);
  Obj<kClassPond> pond(902, 1);
  Obj<kClassStream> stream(903, 1);
  Box box(904, 1);
  PickContext pick;
  pick.Init(Point3(0, 100, 0), Point3(0, -100, 0), PickContext::kWater, nullptr, nullptr, nullptr,
            0);
  EXPECT_TRUE(pick.Accepts(&pool));
  EXPECT_TRUE(pick.Accepts(&pond));
  EXPECT_TRUE(pick.Accepts(&stream));
  EXPECT_FALSE(pick.Accepts(&box));
  PickContext plain;
  plain.Init(Point3(0, 100, 0), Point3(0, -100, 0), 0, nullptr, nullptr, nullptr, 0);
  // Without the water flag the same pool is refused, so it is the flag that lets it in above.
  EXPECT_FALSE(plain.Accepts(&pool));
}

TEST_F(SceneCoreTest, MarkerLinesStopAtTheirLimitAndClearingRedraws) {
  PickContext pick;
  pick.Init(Point3(), Point3(0, -1, 0), 0, nullptr, nullptr, nullptr, 0);
  // Two million lines at two vertices each reach the limit of 4,000,000 exactly. The debug option
  // is off in this test, so the option is not checked when a line is added directly.
  for (int i = 0; i < 2000000; ++i) scene->Overlays().AddMarkerLine(pick, Point3(1, 2, 3), 1);
  EXPECT_EQ(scene->Overlays().MarkerLines().size(), 4000000u);
  // One more line is dropped whole, so the vertices always stay in pairs.
  scene->Overlays().AddMarkerLine(pick, Point3(1, 2, 3), 1);
  EXPECT_EQ(scene->Overlays().MarkerLines().size(), 4000000u);
  scene->ClearRedraw();
  scene->Overlays().ClearMarkerLines();
  EXPECT_TRUE(scene->Overlays().MarkerLines().empty());
  EXPECT_TRUE(scene->IsRedrawRequested());
}

// ---- Clipboard.

TEST_F(SceneCoreTest, ClipboardTestsAskForTheScenesFormats) {
  FakeClipboard clipboard;
  ClipboardService* previous = SetClipboardService(&clipboard);
  EXPECT_TRUE(ClipboardFormatName(ClipFormat::kObjects).endsWith(" 209"));
  // With nothing on the clipboard each test says no, even the material test that accepts any kind.
  EXPECT_FALSE(scene->Clipboard().HasObjects() || scene->Clipboard().HasMaterial(true) ||
               scene->Clipboard().HasLineStyle() || scene->Clipboard().HasBrightness() ||
               scene->Clipboard().HasShape());
  for (ClipFormat format : {ClipFormat::kObjects, ClipFormat::kLineStyle,
                            ClipFormat::kBrightness, ClipFormat::kShape}) {
    // The content is arbitrary: these tests ask only whether the format is present. Material is
    // left out because its text is read as well.
    clipboard.data[ClipboardFormatName(format)] = "x";
  }
  EXPECT_TRUE(scene->Clipboard().HasObjects() && scene->Clipboard().HasLineStyle() &&
              scene->Clipboard().HasBrightness() && scene->Clipboard().HasShape());

  struct Case {
    const char* text;
    // A 1 after the first star is offered only when anyKind is set. A 0, a 7 or no number at all
    // is offered without it, and the text may start with Material= or directly with the file name.
    bool anyKind;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"Material=data\\region\\Patio96.jpg*1*5\r\nMatSize=96", false, false},
      {"Material=data\\region\\Patio96.jpg*1*5\r\nMatSize=96", true, true},
      {"Material=data\\region\\Patio96.jpg*0", false, true},
      {"Material=data\\region\\Patio96.jpg", false, true},
      {"data\\region\\Stone.jpg*1", false, false},
      {"data\\region\\Stone.jpg*7", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clipboard.data[ClipboardFormatName(ClipFormat::kMaterial)] = QByteArray(c.text);
    EXPECT_EQ(scene->Clipboard().HasMaterial(c.anyKind), c.offered);
  }
  // The fake is a local, so the earlier service goes back before the test ends.
  SetClipboardService(previous);
}

// ---- Context help.

TEST_F(SceneCoreTest, ContextHelpComesFromTheToolThenThePanelThenTheDefault) {
  struct Case {
    const char* name;
    bool tool;
    // 0 means the tool has no topic, so the panel is asked next; a panel topic of 0 or no panel
    // leads on to the default, 1040. Without a tool the 2010 offered by the hooks must not be
    // used.
    int toolHelp;
    int panelHelp;
    bool walkthrough;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"the tool's topic", true, 2010, 3000, false, {"help 2010"}},
      {"the panel's topic", true, 0, 3000, false, {"help 3000"}},
      {"no tool", false, 2010, 3000, false, {"help 3000"}},
      {"a panel without a topic", true, 0, 0, false, {"help 1040"}},
      {"no panel", true, 0, -1, false, {"help 1040"}},
      {"during the walkthrough", true, 2010, 3000, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the tool of the previous case, so that a case without one really has none.
    scene->Tools().DestroyTool();
    if (c.tool) scene->SetTool(kClassMoveTool);
    hooks.toolHelp = c.toolHelp;
    frame.panelHelp = c.panelHelp;
    // A running walkthrough suppresses help altogether, even though the tool and the panel both
    // have a topic.
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    gLog.clear();
    scene->Tools().ShowContextHelp();
    EXPECT_EQ(gLog, c.shown);
  }
}

// ---- Priority commands.

TEST_F(SceneCoreTest, PriorityCommandsRunOnlyWhenTheyReorderSomething) {
  // Two overlapping boxes in the plan-annotation render group and two in
  // the terrain-sculpting update group.
  Box* lower = AddBox("lower");
  Box* upper = AddBox("upper");
  // The two values differ only in their lowest digit: both boxes belong to one group, and the
  // digit gives the order inside it. The sculpting boxes use the same scheme in their update
  // priority.
  lower->render = 0x14000001;
  upper->render = 0x14000002;
  Box* sculptA = AddBox("sculpt a");
  Box* sculptB = AddBox("sculpt b");
  sculptA->update = 0x04000001;
  sculptB->update = 0x04000002;
  // The priorities were written straight into the fields, so the scene's order is out of date
  // until the boxes are queued and flushed.
  for (Box* box : {lower, upper, sculptA, sculptB}) scene->QueueReorder(*box);
  scene->FlushPendingObjects();

  struct Case {
    const char* name;
    int command;
    // The selection decides what a command can move. Command 1010 does nothing for lower, as that
    // box has no place in the sculpting group, while 1011 can move sculptB behind sculptA.
    Box* selected;
    bool walkthrough;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"bring to front", 1003, lower, false, true},
      {"nothing selected", 1003, nullptr, false, false},
      {"during the walkthrough", 1003, lower, true, false},
      {"topology to back", 1011, sculptB, false, true},
      {"topology with nothing in its group selected", 1010, lower, false, false},
      {"not a priority command", 1004, lower, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->DeselectAll();
    if (c.selected) c.selected->Select(true);
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    EXPECT_EQ(scene->Edits().OnPriorityCommand(c.command), c.runs);
    // The return value and the history must agree: a command that changes nothing leaves no step
    // for the user to undo.
    EXPECT_EQ(history.Count(), c.runs ? 1 : 0);
    scene->Flags().SetWalkthroughRunning(false);
    // Puts the old order back, so the next case starts from the same priorities; clearing the
    // history then brings its count to 0 again.
    if (c.runs) history.Undo();
    history.Clear();
  }
}

}  // namespace
