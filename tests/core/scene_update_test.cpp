// The scene's frame: the update passes, the order in which a view is
// drawn, walkthrough movies, the end of the walkthrough, the property panel
// rebuilt from the selection, the tools' command strings and placement
// snapping.

#include <gtest/gtest.h>

#include <QPoint>

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// What the fakes, the objects and the tool saw, in order.
std::vector<std::string> gLog;

// One template stands in for the different object classes. It logs the calls it receives instead
// of doing work, so a test reads the scene's behaviour from gLog. Two instances differ only in Id,
// which is enough for the scene to see them as different classes.
template <int Id>
class Obj : public Object {
 public:
  // The same number GetClassId returns, but usable without an object: Add reads it to ask the
  // table for the right class.
  static constexpr int kClassId = Id;
  Obj(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  BoundingBox GetBounds() const override { return bounds; }
  uint32_t GetUpdatePriority() const override { return update; }
  void Draw(RenderContext*) override { gLog.push_back("draw " + name); }
  void DrawPlanOutline(RenderContext&) override { gLog.push_back("outline " + name); }
  // The count goes up before the comparison, so raisingUpdates = 1 marks the surface in the first
  // update only and 0 never marks it. A test that reuses an object must reset updates, or the
  // marks stop coming.
  void Update() override {
    ++updates;
    if (updates <= raisingUpdates) SetFlags(kObjectRaisedChanged, true);
  }
  void OnLivewalkEnd() override { gLog.push_back("end " + name); }
  // Only the low 16 bits of the code are logged, so anything carried in the upper half does not
  // reach the expected lines.
  void OnNotify(Control*, int code, void*, int) override {
    gLog.push_back("event " + std::to_string(code & 0xFFFF));
  }
  // A mapped of 0 means the object has no answer of its own, and the string id comes back
  // unchanged.
  int MapCommandString(int, int stringId) const override { return mapped ? mapped : stringId; }
  // Logged before the request is built, so in the log "panel for N" comes ahead of the line that
  // FakeFrame::ShowPanel writes for the same request.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    gLog.push_back("panel for " + std::to_string(selection.size()));
    return PanelRequest::ForSelection(Id, selection);
  }

  std::string name;
  uint32_t update = kObjectUpdatePriority;
  BoundingBox bounds{Point3(), Point3(10, 10, 10)};
  int updates = 0;
  int raisingUpdates = 0;  // the first updates that mark a raised surface
  int mapped = 0;
};
using Box = Obj<kClassBoxObj>;
using Deck = Obj<kClassDeck>;
using Accessory = Obj<kClassAccessory>;
using Actor = Obj<kClassActor>;
using Terrain = Obj<kClassTerrain>;

// A tool that records its update and drawing.
class DrawTool : public Control {
 public:
  // The class id is given at run time, unlike Obj, so one type serves the move tool, its point
  // variant and the walkthrough tool.
  DrawTool(int id, uint32_t serial, int classId) : Control(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  void Update() override { gLog.push_back("tool update"); }
  void Draw(RenderContext*) override { gLog.push_back("tool draw"); }
  // A click asks for another tool from inside the handler, as a command
  // executed by a gesture does.
  bool OnLButtonDown(const QPoint&) override {
    // The request is made while this handler is still on the stack. If the scene replaced the tool
    // here, the rest of the handler would run on a destroyed control.
    if (Scene* scene = GetScene()) scene->SetTool(kClassSubMoveTool);
    // The reference is resolved after the request. Getting this tool back shows that the request
    // has not removed it yet.
    gLog.push_back(GetRef().Get() == this ? "tool alive" : "tool gone");
    return true;
  }

 private:
  int classId_;
};

using DrawToolCreator = ClassIdCreator<DrawTool>;

// A control drawn as the auxiliary control or the symbol holder.
class Drawn : public Control {
 public:
  Drawn(int id, uint32_t serial) : Control(id, serial) {}
  void Draw(RenderContext*) override { gLog.push_back("draw " + name); }
  std::string name;
};

// The tool hooks reduced to two switches. usesSelection decides whether the property panel is
// rebuilt from the selection or only refreshed, and hover is the answer that UpdateFrame passes on
// to its caller.
class FakeHooks : public SceneToolHooks {
 public:
  void Activate(Control&) override {}
  bool UsesSelection(Control&) override { return usesSelection; }
  void SetCursor(Control&) override {}
  // The panel tests drop these "recheck" lines before they compare, because they look only at what
  // happens to the panel.
  void OnSelectionChanged(Control& tool) override {
    gLog.push_back("recheck " + tool.GetClassName().toStdString());
  }
  void AddSnapReferences(Control&, SnapQuery&) override {}
  bool IsDragging(Control&) override { return false; }
  bool CheckHover(Control&) override {
    gLog.push_back("hover");
    return hover;
  }
  bool usesSelection = true;
  bool hover = false;
};

// The window around the scene. Its getters answer from the public fields below, which a test sets
// before it acts, and its commands write a line to gLog.
class FakeFrame : public SceneFrame {
 public:
  void UpdateTitleAndMenus() override { gLog.push_back("title"); }
  void ShowControlBars(bool show) override { gLog.push_back(show ? "bars" : "no bars"); }
  WindowPlacement GetWindowPlacement() const override { return placement; }
  // The value is kept as well as logged, so a test can compare the final placement with the one it
  // had saved.
  void SetWindowPlacement(const WindowPlacement& value) override {
    gLog.push_back("placement");
    placement = value;
  }
  // Error boxes get a suffix in the log, so a test notices when a failure is shown as another kind
  // of message. The answer is always Cancel.
  int MessageBox(int stringId, const QString& argument, int type) override {
    gLog.push_back("message " + std::to_string(stringId) +
                   (type == kMessageBoxError ? " error" : ""));
    return kMessageIdCancel;
  }
  void KeepDisplayAwake(bool on) override { gLog.push_back(on ? "awake" : "sleep"); }
  void PopViewHistory(int id) override { gLog.push_back("pop view " + std::to_string(id)); }
  void ActivateViewCamera() override { gLog.push_back("view camera"); }
  bool IsImmediateUpdate() const override { return immediate; }
  bool ShowsStatistics() const override { return statistics; }
  int GetWalkthroughType() const override { return walkthroughType; }
  bool IsFullScreenWalkthrough() const override { return fullScreen; }
  void ClearOneFrameRequest() override { gLog.push_back("frame request"); }
  // A panelClass of 0 stands for no open panel, so this answer and GetPanelClassId cannot
  // contradict each other.
  bool HasPanel() const override { return panelClass != 0; }
  int GetPanelClassId() const override { return panelClass; }
  bool IsPanelBusy() const override { return panelBusy; }
  void SetPanelObjects(const std::vector<Object*>& objects) override {
    gLog.push_back("reuse panel for " + std::to_string(objects.size()));
  }
  void RefreshPanelValues() override { gLog.push_back("refresh panel"); }
  // A mixed request writes two lines, the object count and then the form. The selection form
  // writes no count, because Obj::GetPanelRequest has already logged it.
  void ShowPanel(const PanelRequest& request) override {
    switch (request.form) {
      case PanelRequest::Form::kEmpty:
        gLog.push_back("show empty");
        break;
      case PanelRequest::Form::kMixed:
        gLog.push_back("mixed of " + std::to_string(request.objects.size()));
        gLog.push_back("show mixed");
        break;
      case PanelRequest::Form::kSelection:
        gLog.push_back("show class panel");
        break;
      case PanelRequest::Form::kList:
        gLog.push_back("show list");
        break;
    }
  }
  // Only the frame count is logged. With FakeRecorder that gives "movie done 42".
  void ShowMovieDone(const QString& path, int frames, int, float, double, int64_t) override {
    gLog.push_back("movie done " + std::to_string(frames));
  }

  bool immediate = false;
  bool statistics = false;
  int walkthroughType = 0;
  bool fullScreen = false;
  int panelClass = 0;
  bool panelBusy = false;
  WindowPlacement placement;
};

// The drawing back end. Three flags describe the kind of pass, and the drawing calls log their
// name with just enough of their arguments to tell one call from another.
class FakeRenderer : public SceneRenderer {
 public:
  bool IsIdPass(RenderContext&) const override { return idPass; }
  bool IsOverlayCheck(RenderContext&) const override { return overlayCheck; }
  bool IsOffscreen(RenderContext&) const override { return offscreen; }
  // Derived from the same flag as IsOffscreen, so a test cannot set up a pass that is both off
  // screen and on it.
  bool DrawsToScreen(RenderContext&) const override { return !offscreen; }
  void FlushDeferred(RenderContext&) override { gLog.push_back("flush"); }
  void DrawTerrainOverlay(RenderContext&, Object&) override { gLog.push_back("terrain overlay"); }
  void DrawEffects(RenderContext&) override { gLog.push_back("effects"); }
  // The first point's x is logged beside the count, which shows where a piece of a long line
  // begins. It reads points[0], so count must be at least 1.
  void DrawScreenPolyline(RenderContext&, const Point2* points, int count) override {
    gLog.push_back("polyline " + std::to_string(count) + " from " +
                   std::to_string(static_cast<int>(points[0].x)));
  }
  void DrawMarkerLines(RenderContext&, const MarkerVertex*, int count) override {
    gLog.push_back("markers " + std::to_string(count));
  }
  void DrawBoxEdges(RenderContext&, const BoundingBox&, uint32_t colour) override {
    gLog.push_back("box " + std::to_string(colour));
  }
  void DrawScreenText(RenderContext&, int x, int y, const QString& text) override {
    gLog.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                   text.toStdString());
  }
  bool idPass = false;
  bool overlayCheck = false;
  bool offscreen = false;
};

class FakeEnvironment : public SceneEnvironment {
 public:
  void UpdateEffects() override { gLog.push_back("update effects"); }
  void ClearEffects() override { gLog.push_back("clear effects"); }
  void MuteEffects() override { gLog.push_back("mute"); }
  void UnmuteEffects() override { gLog.push_back("unmute"); }
  void ReleaseWalkthroughState() override { gLog.push_back("release state"); }
  void SetFullscreen(bool on) override { gLog.push_back(on ? "fullscreen" : "windowed"); }
  // An accessory that a test has not entered in models has no model: the answer is false and the
  // three outputs keep their values.
  bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                         Matrix4& transform) override {
    const auto it = models.find(&accessory);
    if (it == models.end()) return false;
    fileName = it->second.file;
    bounds = it->second.bounds;
    transform = it->second.transform;
    return true;
  }
  struct Model {
    QString file;
    BoundingBox bounds;
    Matrix4 transform;
  };
  // Keyed by the object's address and not owning it. An entry means something only while that
  // accessory exists.
  std::map<Object*, Model> models;
};

// The recorder the maker hands out, as the test configures it.
struct RecorderScript {
  // The defaults describe a recording that works from start to end, so a test changes only the
  // step it wants to fail.
  bool begins = true;
  bool takesFrames = true;
  bool writes = true;
  bool cancelled = false;
  // The recorder told the user itself why its file could not be written.
  bool reports = false;
  MovieKind kind = MovieKind::kWmv;
  int made = 0;
};
// Global because the maker is a plain function with no object to hold state. The recorder reads it
// at the moment of each call, so a test can change the outcome while a recording is already
// running.
RecorderScript gScript;

// A recorder writes under a name of its own and puts the movie at its name
// only once the movie is whole.
class FakeRecorder : public MovieRecorder {
 public:
  // Only remembers the path. No file is opened here, so a movie already at that name survives a
  // recording that never finishes.
  bool Begin(const QString& path, const MovieOptions*, Object*) override {
    path_ = path;
    return gScript.begins;
  }
  bool TakeFrame() override {
    gLog.push_back("take frame");
    return gScript.takesFrames;
  }
  // The one place that touches the file. A failed, cancelled or aborted recording returns before
  // opening it, which leaves the old contents; otherwise opening for writing empties the file and
  // "movie" replaces them.
  bool Finish() override {
    if (!gScript.writes || gScript.cancelled || aborted_) return false;
    QFile file(path_);
    file.open(QIODevice::WriteOnly);
    file.write("movie");
    return true;
  }
  bool HasReportedFailure() const override { return gScript.reports; }
  void Abandon() override { gLog.push_back("abandon"); }
  bool IsCancelled() const override { return gScript.cancelled; }
  int GetFrameCount() const override { return 42; }
  float GetFramesPerSecond() const override { return 30.0f; }
  uint32_t GetStartTimeMs() const override { return 0; }
  double GetLength() const override { return 1.4; }
  int64_t GetFileSize() const override { return 5; }
  // An aborted movie is not finished.
  void ShowAbortMessage() override {
    // Makes a later Finish fail, so the movie is dropped even when the script says that writing
    // would succeed.
    aborted_ = true;
    gLog.push_back("aborted");
  }

 private:
  QString path_;
  bool aborted_ = false;
};

// Notes the kind it was asked for, which is how a test learns what the scene chose from the file
// name. The caller owns the recorder.
std::unique_ptr<MovieRecorder> MakeRecorder(MovieKind kind) {
  gScript.kind = kind;
  ++gScript.made;
  return std::make_unique<FakeRecorder>();
}

// Cleared by a test to make the walkthrough refuse to start after the recorder has already begun.
bool gStartsWalkthrough = true;
// Sets the running flag only on success. A refused start therefore leaves the scene in editing,
// and the false answer is the caller's sign to drop the recorder.
bool StartWalkthrough(Scene& scene) {
  gLog.push_back("start walkthrough");
  if (gStartsWalkthrough) scene.Flags().SetWalkthroughRunning(true);
  return gStartsWalkthrough;
}

// Replaces the scene's surroundings with fakes and gives each test a fresh scene in its own table.
// Tests set fields of the fakes, call the scene and compare gLog with the lines they expect.
class SceneUpdateTest : public testing::Test {
 protected:
  // The order matters: the fakes are installed and the creators registered first, then the table
  // becomes current, and the scene is created last so that it finds all of them in place.
  SceneUpdateTest() : table(registry) {
    gLog.clear();
    gScript = RecorderScript();
    gStartsWalkthrough = true;
    // Each setter returns what was installed before. The destructor puts those back, so nothing
    // global points at this fixture's members once they are gone.
    previousFrame_ = SetSceneFrame(&frame);
    previousRenderer_ = SetSceneRenderer(&renderer);
    previousEnvironment_ = SetSceneEnvironment(&environment);
    previousHooks_ = SetSceneToolHooks(&hooks);
    previousMaker_ = SetMovieRecorderMaker(&MakeRecorder);
    previousStarter_ = SceneWalkthrough::SetLivewalkStarter(&StartWalkthrough);
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             GetCreatorScene(), &boxCreator, &deckCreator, &accessoryCreator, &actorCreator,
             &terrainCreator, &drawnCreator}) {
      registry.Register(creator);
    }
    for (int classId : {kClassMoveTool, kClassSubMoveTool, kClassLivewalkTool}) {
      // The vector owns the creators and the registry is handed plain pointers, so the creators
      // have to stay alive as long as the table may create a tool.
      tools.push_back(std::make_unique<DrawToolCreator>(classId));
      registry.Register(tools.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SceneUpdateTest() override {
    // The controls go first, while the fakes are still installed, so whatever their destruction
    // calls still finds them. The rest is then undone in the reverse order of the constructor.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SceneWalkthrough::SetLivewalkStarter(previousStarter_);
    SetMovieRecorderMaker(previousMaker_);
    SetSceneToolHooks(previousHooks_);
    SetSceneEnvironment(previousEnvironment_);
    SetSceneRenderer(previousRenderer_);
    SetSceneFrame(previousFrame_);
  }

  template <class T>
  T* Add(const std::string& name) {
    // The cast is right because the creator registered for T::kClassId makes a T. A class without
    // a registered creator cannot be added this way. The table owns the object, so the pointer
    // ends with DestroyAll.
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    object->name = name;
    scene->AddObject(*object, true);
    return object;
  }
  // Raw storage presented as a context. This works only because nobody looks inside it: the fakes
  // ignore the argument, and a fake that read from it would find no real object there.
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(contextStorage_); }
  QString MoviePath(const char* name) const { return app.documentsFolder + name; }

  FakeApp app;
  FakeFrame frame;
  FakeRenderer renderer;
  FakeEnvironment environment;
  FakeHooks hooks;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<Deck> deckCreator;
  ClassCreator<Accessory> accessoryCreator;
  ClassCreator<Actor> actorCreator;
  ClassCreator<Terrain> terrainCreator;
  // The auxiliary control and the symbol holder are plain controls here.
  class DrawnCreator : public ControlCreator {
   public:
    // The auxiliary control and the symbol holder share this one class, so a test tells them apart
    // by the name it gives them.
    Control* Create(int id, uint32_t serial) const override { return new Drawn(id, serial); }
    int GetClassId() const override { return kClassCadSymbol; }
    QString GetClassName() const override { return ClassNameOf(kClassCadSymbol); }
  } drawnCreator;
  std::vector<std::unique_ptr<DrawToolCreator>> tools;
  // Declared after the registry it is constructed with, because members are built in the order of
  // their declaration.
  ControlTable table;
  // Not owned. A test that destroys the table or the scene must create a new scene and store it
  // here before going on.
  Scene* scene = nullptr;

 private:
  // The render context is opaque to the scene: it only passes it on.
  alignas(16) unsigned char contextStorage_[64] = {};
  SceneFrame* previousFrame_ = nullptr;
  SceneRenderer* previousRenderer_ = nullptr;
  SceneEnvironment* previousEnvironment_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  MovieRecorderMaker previousMaker_ = nullptr;
  SceneWalkthrough::LivewalkStarter previousStarter_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

// Matches whole lines only: "markers 2" does not count "markers 20".
int Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// ---- The update.

TEST_F(SceneUpdateTest, UpdateRunsAFurtherPassOnlyForRaisedSurfacesAndAtMostThree) {
  struct Case {
    const char* name;
    int raisingUpdates;
    bool walkthrough;
    int passes;
  };
  // A mark left by one pass asks for the next. Raised once, the first update marks and the second
  // does not, which makes 2 passes. An object that marks 1000 times is cut off after 3, and the
  // walkthrough allows no further pass at all.
  const std::vector<Case> cases = {
      {"nothing raised", 0, false, 1},
      {"raised once", 1, false, 2},
      {"raised on every pass", 1000, false, 3},
      {"during the walkthrough", 1000, true, 1},
  };
  scene->SetTool(kClassMoveTool);
  Box* box = Add<Box>("box");
  scene->UpdateFrame();  // clears the marks that filing the box set
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Obj::Update compares this count with raisingUpdates, so a count left from the case before
    // would suppress the marks.
    box->updates = 0;
    box->raisingUpdates = c.raisingUpdates;
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    // The hover answer differs between the editing and walkthrough cases, so the result of
    // UpdateFrame is checked for both true and false.
    hooks.hover = c.walkthrough;
    gLog.clear();
    EXPECT_EQ(scene->UpdateFrame(), c.walkthrough) << "the hover check's answer";
    EXPECT_EQ(box->updates, c.passes);
    // The tool and the hover check take part in every pass, not just the first, since a raised
    // surface can change what lies under the cursor.
    EXPECT_EQ(Count(gLog, "tool update"), c.passes);
    EXPECT_EQ(Count(gLog, "hover"), c.passes);
    EXPECT_EQ(Count(gLog, "update effects"), c.walkthrough ? 1 : 0);
    // The marks are gone even where the limit stopped the passes while the box was still raising
    // them, so they do not leak into the next frame.
    EXPECT_FALSE(box->HasFlags(kObjectTransientMarks));
  }
}

TEST_F(SceneUpdateTest, UpdateRefreshesTheInterfaceOnceAfterAChange) {
  // With a tool that ignores the selection, a change refreshes the open panel's values instead of
  // rebuilding the panel.
  hooks.usesSelection = false;
  scene->SetTool(kClassMoveTool);
  scene->Overlays().AddSelectionCounts(10, 30);
  scene->MarkChanged();
  // Cleared so that the redraw request seen after the update can only come from the update itself.
  scene->ClearRedraw();
  gLog.clear();
  scene->UpdateFrame();
  EXPECT_EQ(Count(gLog, "refresh panel"), 1);
  EXPECT_EQ(Count(gLog, "title"), 1);
  EXPECT_FALSE(scene->IsChanged());
  EXPECT_TRUE(scene->IsRedrawRequested());
  EXPECT_EQ(scene->Overlays().GetSelectionTriangles(), 0);
  EXPECT_EQ(scene->Overlays().GetSelectionVertices(), 0);

  // The second update finds no change left to handle. If the changed mark were not consumed, the
  // title and the redraw would repeat in every frame.
  gLog.clear();
  scene->ClearRedraw();
  scene->UpdateFrame();
  EXPECT_EQ(Count(gLog, "title"), 0);
  EXPECT_FALSE(scene->IsRedrawRequested());

  // The walkthrough redraws every frame.
  scene->Flags().SetWalkthroughRunning(true);
  scene->UpdateFrame();
  EXPECT_TRUE(scene->IsRedrawRequested());
}

// ---- Drawing.

TEST_F(SceneUpdateTest, RenderDrawsThePassesInOrder) {
  struct Case {
    const char* name;
    bool walkthrough;
    int walkthroughType;
    bool immediate;
    bool idPass;
    bool offscreen;
    int changeLock;
    std::vector<std::string> expected;
  };
  // The line of 2500 points is drawn in pieces of at most 1000, and neighbours share a point so
  // that no gap shows. The pieces cover points 0 to 999, 999 to 1998 and 1998 to 2499, and the
  // last one holds 502 points.
  const std::vector<std::string> overlays = {
      "outline hover", "outline chosen", "tool draw", "flush", "markers 2", "polyline 1000 from 0",
      "polyline 1000 from 999", "polyline 502 from 1998", "box 255", "text 10,10 Ready"};
  // The boxes are drawn from the front of the object list, so "chosen", added last, comes first
  // and the terrain last. The auxiliary control comes before the listeners' event.
  std::vector<std::string> editing = {"draw aux", "event 3", "draw chosen", "draw hover",
                                      "draw terrain", "terrain overlay", "flush"};
  editing.insert(editing.end(), overlays.begin(), overlays.end());
  editing.insert(editing.end(),
                 {"draw symbols", "text 20,20 Selection: 3 tris, 9 verts", "frame request"});
  // The id pass and the off-screen pass leave out the tool and the overlays, and off screen the
  // one-frame request also stays pending. The walkthrough has effects but no outlines or
  // statistics. Its panorama type draws no objects, and a raised change lock suppresses
  // everything.
  const std::vector<Case> cases = {
      {"editing in the plan", false, 0, true, false, false, 0, editing},
      {"while a design is read", false, 0, true, false, false, 1, {}},
      {"the id pass",
       false, 0, false, true, false, 0,
       {"event 3", "draw chosen", "draw hover", "draw terrain", "flush", "draw symbols",
        "text 20,20 Selection: 3 tris, 9 verts", "frame request"}},
      {"off screen",
       false, 0, false, false, true, 0,
       {"event 3", "draw chosen", "draw hover", "draw terrain", "flush", "draw symbols",
        "text 20,20 Selection: 3 tris, 9 verts"}},
      {"the walkthrough",
       true, 0, false, false, false, 0,
       {"event 3", "draw chosen", "draw hover", "draw terrain", "flush", "effects", "flush",
        "tool draw", "flush", "markers 2", "polyline 1000 from 0", "polyline 1000 from 999",
        "polyline 502 from 1998", "box 255", "text 10,10 Ready", "draw symbols",
        "frame request"}},
      {"the panorama walkthrough",
       true, 2, false, false, false, 0,
       {"flush", "tool draw", "draw symbols", "frame request"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Flags().SetWalkthroughRunning(false);
    // Overlays, highlights and listeners would otherwise pile up from case to case. All earlier
    // object pointers are invalid after this, the scene's included.
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->SetTool(c.walkthrough ? kClassLivewalkTool : kClassMoveTool);
    Add<Terrain>("terrain")->SetFlags(kObjectUser, false);
    // Objects of equal priority: each goes in front of those before it.
    Box* hover = Add<Box>("hover");
    Box* chosen = Add<Box>("chosen");
    // The outlines are expected in the order of this list, hover then chosen, which is the
    // opposite of the order in which the boxes are drawn.
    scene->Selection().HighlightObjects({hover, chosen});
    chosen->Select(true);
    // A listener outside the object list (it is not drawn).
    auto* listener = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    // This box accounts for the single "event 3" in the expected lines. It was never added to the
    // scene, so it writes no draw line.
    scene->AddListener(listener);
    auto* aux = static_cast<Drawn*>(table.CreateControl(kClassCadSymbol));
    aux->name = "aux";
    auto* symbols = static_cast<Drawn*>(table.CreateControl(kClassCadSymbol));
    symbols->name = "symbols";
    scene->Overlays().SetAuxDrawControl(aux);
    scene->Overlays().SetSymbolHolder(symbols);
    PickContext pick;
    pick.Init(Point3(), Point3(0, -1, 0), 0, nullptr, nullptr, nullptr, 0);
    // One marker line is two vertices, hence "markers 2" in the expected lines.
    scene->Overlays().AddMarkerLine(pick, Point3(1, 1, 1), 0xFFFFFFFFu);
    std::vector<Point2> line;
    // The x of a point equals its index, so the start of a piece in the log can be read as a
    // position in the line.
    for (int i = 0; i < 2500; ++i) line.push_back(Point2(static_cast<float>(i), 0));
    scene->Overlays().AddScreenPolyline(line);
    scene->Overlays().AddScreenPolyline({Point2(0, 0)});  // a single point is no line
    scene->Overlays().AddBox(BoundingBox(Point3(), Point3(1, 1, 1)), 255);
    scene->Overlays().SetStatusText("Ready");
    scene->Overlays().AddSelectionCounts(3, 9);
    // Raised after the scene is filled, so there is plenty to draw and the empty log is due to the
    // lock alone.
    for (int i = 0; i < c.changeLock; ++i) scene->RaiseChangeLock();
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    frame.walkthroughType = c.walkthroughType;
    frame.immediate = c.immediate;
    frame.statistics = true;
    renderer.idPass = c.idPass;
    renderer.offscreen = c.offscreen;

    gLog.clear();
    scene->Render(Context());
    // The whole log is compared, so an extra draw or a changed order fails as surely as a missing
    // one.
    EXPECT_EQ(gLog, c.expected);
  }
}

TEST_F(SceneUpdateTest, MarkerLinesAreDrawnOnceAndStatisticsOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool statistics;
    bool overlayCheck;
    int triangles;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"shown", true, false, 4, true},
      {"option off", false, false, 4, false},
      {"overlay check", true, true, 4, false},
      {"nothing counted", true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext pick;
    pick.Init(Point3(), Point3(0, -1, 0), 0, nullptr, nullptr, nullptr, 0);
    scene->Overlays().AddMarkerLine(pick, Point3(1, 1, 1), 1);
    scene->UpdateFrame();  // counts start at 0 every frame
    // Added after the update, which would have reset them. The marker line added before the
    // update, in contrast, must still be there for the next drawing.
    scene->Overlays().AddSelectionCounts(c.triangles, 0);
    frame.statistics = c.statistics;
    renderer.overlayCheck = c.overlayCheck;
    gLog.clear();
    scene->Render(Context());
    EXPECT_EQ(Count(gLog, "markers 2"), 1);
    EXPECT_EQ(Count(gLog, "text 20,20 Selection: 4 tris, 0 verts"), c.shown ? 1 : 0);
    gLog.clear();
    // No marker line was added since the last drawing, so none may appear: drawing uses them up.
    scene->Render(Context());
    EXPECT_EQ(Count(gLog, "markers 2"), 0);
  }
}

// ---- Movies.

TEST_F(SceneUpdateTest, TheFileExtensionChoosesTheWriter) {
  struct Case {
    const char* file;
    MovieKind kind;
  };
  // Only "avi", in either case, selects the AVI writer. Any other extension, or none, falls back
  // to WMV.
  const std::vector<Case> cases = {
      {"walk.avi", MovieKind::kAvi}, {"walk.AVI", MovieKind::kAvi},
      {"walk.wmv", MovieKind::kWmv}, {"walk.mov", MovieKind::kWmv},
      {"walk", MovieKind::kWmv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    scene->Flags().SetWalkthroughRunning(false);
    EXPECT_TRUE(scene->Walkthrough().StartMovieRecording(MoviePath(c.file), nullptr, nullptr));
    EXPECT_EQ(gScript.kind, c.kind);
    // Stopping ends the walkthrough but not the recording. The movie stays open until the next
    // update, which runs outside the walkthrough and finishes it.
    scene->Walkthrough().StopLivewalk();
    scene->UpdateFrame();  // finishes the movie
    EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());
  }
}

// A missing file gives "(none)", which cannot be confused with an empty file or with either of the
// contents the tests write.
QByteArray ContentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Returns void because ASSERT_TRUE needs that. A failure here leaves only this helper, and the
// calling test goes on with a failure recorded.
void PutOldMovie(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old movie");
}

TEST_F(SceneUpdateTest, AMovieThatCannotStartKeepsTheOldFileAndStartsNoWalkthrough) {
  struct Case {
    const char* name;
    bool begins;
    bool reports;
    bool walkthroughStarts;
    std::vector<std::string> expected;
  };
  // The recorder begins before the walkthrough is started, so a failed begin logs no "start
  // walkthrough". The scene shows message 6193 only if the recorder has not reported the failure
  // itself. When the walkthrough refuses to start, the recorder that has already begun is
  // abandoned.
  const std::vector<Case> cases = {
      {"the recorder cannot begin", false, false, true, {"message 6193 error"}},
      {"the recorder cannot begin and has said why", false, true, true, {}},
      {"the walkthrough does not start", true, false, false, {"start walkthrough", "abandon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gScript.begins = c.begins;
    gScript.reports = c.reports;
    gStartsWalkthrough = c.walkthroughStarts;
    const QString path = MoviePath("walk.avi");
    PutOldMovie(path);
    gLog.clear();
    EXPECT_FALSE(scene->Walkthrough().StartMovieRecording(path, nullptr, nullptr));
    EXPECT_EQ(gLog, c.expected);
    // Neither failure may cost the user the movie that was already at this path.
    EXPECT_EQ(ContentsOf(path), "old movie");
    EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());
    EXPECT_FALSE(scene->IsWalkthroughRunning());
  }
}

TEST_F(SceneUpdateTest, AFinishedMovieIsReportedAndABadOneKeepsTheOldFile) {
  struct Case {
    const char* name;
    bool cancelled;
    bool writes;
    bool frameFails;
    bool reports;
    std::vector<std::string> finish;
    const char* file;
  };
  // "awake" and "sleep" enclose the finishing in all cases, failures included, so the display is
  // never left held awake. Between them stands one outcome: the report, the abort message, message
  // 6172, or nothing if the recorder has already said why.
  const std::vector<Case> cases = {
      {"written", false, true, false, false, {"awake", "movie done 42", "sleep"}, "movie"},
      {"cancelled", true, true, false, false, {"awake", "aborted", "sleep"}, "old movie"},
      {"not written", false, false, false, false, {"awake", "message 6172 error", "sleep"},
       "old movie"},
      {"not written, said why", false, false, false, true, {"awake", "sleep"}, "old movie"},
      {"a frame fails", false, false, true, false, {"awake", "message 6172 error", "sleep"},
       "old movie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case sets only some of the fields, so the script starts again from its defaults.
    gScript = RecorderScript();
    gScript.cancelled = c.cancelled;
    gScript.writes = c.writes;
    gScript.takesFrames = !c.frameFails;
    gScript.reports = c.reports;
    Box* camera = Add<Box>("camera");
    // The flags before recording. The test swaps the view flag while the walkthrough runs and
    // expects exactly this value after the stop.
    camera->SetAdvFlags(kAdvTopDown | kAdvMaterialList);
    const QString path = MoviePath("walk.wmv");
    PutOldMovie(path);
    ASSERT_TRUE(scene->Walkthrough().StartMovieRecording(path, nullptr, camera));
    EXPECT_TRUE(scene->IsWalkthroughRunning());
    EXPECT_EQ(ContentsOf(path), "old movie") << "kept while recording";
    camera->SetAdvFlags(kAdvPerspective | kAdvMaterialList);  // the walkthrough changed it

    gLog.clear();
    // Called directly, the check takes a frame without a drawing before it. UpdateFrame is
    // stricter, as the test of recorded frames shows.
    scene->Walkthrough().CheckMovieFrame();
    EXPECT_EQ(gLog.front(), "take frame");
    // A frame that cannot be taken ends the walkthrough by itself, so in that case the stop below
    // finds nothing running.
    EXPECT_EQ(scene->IsWalkthroughRunning(), !c.frameFails);
    scene->Walkthrough().StopLivewalk();
    EXPECT_EQ(camera->GetAdvFlags(), kAdvTopDown | kAdvMaterialList) << "given back";
    // No frames are taken outside the walkthrough.
    gLog.clear();
    scene->Walkthrough().CheckMovieFrame();
    EXPECT_TRUE(gLog.empty());

    scene->UpdateFrame();
    // The update logs other work too. Only the lines about finishing the movie are kept, in their
    // order.
    std::vector<std::string> finish;
    for (const std::string& line : gLog) {
      if (line == "awake" || line == "sleep" || line == "aborted" || line.starts_with("movie") ||
          line.starts_with("message")) {
        finish.push_back(line);
      }
    }
    EXPECT_EQ(finish, c.finish);
    EXPECT_EQ(ContentsOf(path), c.file);
    EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());
    QFile::remove(path);
    gLog.clear();
    // A second update must find no recorder left, or the movie would be finished and reported
    // again.
    scene->UpdateFrame();
    EXPECT_EQ(Count(gLog, "awake"), 0) << "finished once";
  }
}

TEST_F(SceneUpdateTest, EveryWalkthroughFrameDrawnIsRecordedBeforeTheNextUpdate) {
  const QString path = MoviePath("walk.wmv");
  ASSERT_TRUE(scene->Walkthrough().StartMovieRecording(path, nullptr, nullptr));
  struct Step {
    bool draw;
    int taken;
  };
  // A frame is taken once per frame drawn, at the update after it.
  for (const Step& step : {Step{true, 1}, Step{false, 0}, Step{true, 1}, Step{true, 1}}) {
    // The step without a drawing must take nothing, otherwise the movie would hold the same
    // picture twice.
    if (step.draw) scene->Render(Context());
    // Cleared after the drawing, so the count covers only what the update takes.
    gLog.clear();
    scene->UpdateFrame();
    EXPECT_EQ(Count(gLog, "take frame"), step.taken);
  }
  // A frame that fails ends the walkthrough, and the update, now outside
  // it, finishes the movie.
  gScript.takesFrames = false;
  gScript.writes = false;
  // The failing script matters only if a frame is taken, and the update takes one only after a
  // drawing.
  scene->Render(Context());
  gLog.clear();
  scene->UpdateFrame();
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_EQ(Count(gLog, "message 6172 error"), 1);
  EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());
  // There was no movie at this path before, and a failed one must not leave a file behind.
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SceneUpdateTest, AbortingAMovieDropsItWithoutTheMovieDoneDialog) {
  const QString path = MoviePath("walk.avi");
  // Outside a recording the abort does nothing.
  scene->Walkthrough().AbortMovie();
  EXPECT_EQ(Count(gLog, "aborted"), 0);

  PutOldMovie(path);
  ASSERT_TRUE(scene->Walkthrough().StartMovieRecording(path, nullptr, nullptr));
  gLog.clear();
  scene->Walkthrough().AbortMovie();  // Escape
  // The abort itself only shows the message. None of the lines of StopLivewalk appear, so the
  // walkthrough goes on until it is stopped separately.
  EXPECT_EQ(gLog, std::vector<std::string>{"aborted"});
  scene->Walkthrough().StopLivewalk();
  // A frame drawn before the stop is not taken after it.
  scene->Render(Context());
  gLog.clear();
  scene->UpdateFrame();
  EXPECT_EQ(Count(gLog, "take frame"), 0);
  // Finishing the aborted movie fails in the recorder, and the update shows the abort message once
  // more in place of the report.
  EXPECT_EQ(Count(gLog, "aborted"), 1);
  EXPECT_EQ(Count(gLog, "movie done 42"), 0);
  EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());
  EXPECT_EQ(ContentsOf(path), "old movie");
}

// ---- The end of the walkthrough.

TEST_F(SceneUpdateTest, StoppingTheWalkthroughReturnsToEditing) {
  struct Case {
    const char* name;
    bool fullScreen;
    bool moved;
    int viewHistory;
    std::vector<std::string> expected;
  };
  // The start shared by all ways of stopping: effects are silenced and cleared before the objects
  // hear of the end, and the walkthrough's state is released after that.
  const std::vector<std::string> common = {"mute", "clear effects", "end box", "release state"};
  auto with = [&](std::vector<std::string> middle) {
    std::vector<std::string> all = common;
    all.insert(all.end(), middle.begin(), middle.end());
    return all;
  };
  // The placement is put back only after a full-screen walkthrough, and only if it differs from
  // the saved one; a window moved by the user stays where it is. Leaving full screen and restoring
  // the view come before the bars return, and sound comes back last.
  const std::vector<Case> cases = {
      {"in a window", false, true, 0, with({"bars", "title", "view camera", "unmute"})},
      {"full screen, window not moved", true, false, 0,
       with({"windowed", "bars", "title", "view camera", "unmute"})},
      {"full screen, window moved", true, true, 0,
       with({"windowed", "bars", "title", "placement", "view camera", "unmute"})},
      {"with a view to restore", false, false, 7,
       with({"pop view 7", "bars", "title", "view camera", "unmute"})},
  };
  Add<Box>("box");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new actor is needed for each case, since stopping deletes it. The box added before the
    // loop lasts through all of them.
    Actor* actor = Add<Actor>("actor");
    frame.fullScreen = c.fullScreen;
    const WindowPlacement saved{10, 20, 800, 600, false};
    scene->Walkthrough().SetSavedWindowPlacement(saved);
    frame.placement = c.moved ? WindowPlacement{0, 0, 1920, 1080, true} : saved;
    scene->Walkthrough().SetViewHistoryEntry(c.viewHistory);
    scene->SetTool(kClassLivewalkTool);
    scene->Flags().SetWalkthroughRunning(true);
    gLog.clear();
    scene->Walkthrough().StopLivewalk();
    std::vector<std::string> seen;
    for (const std::string& line : gLog) {
      // The actor's own end line is left out, so the expected lists need not fix its place
      // relative to the box.
      if (line != "end actor") seen.push_back(line);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_FALSE(scene->IsWalkthroughRunning());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    // False in one case only: the window that was moved without full screen keeps its new
    // placement.
    EXPECT_EQ(frame.placement == saved, c.fullScreen || !c.moved);
    // A serial of 0 marks the control as deleted. Reading it here relies on the memory lasting
    // until ProcessControlDeletions runs at the end of the loop.
    EXPECT_EQ(actor->GetSerial(), 0u) << "actors are deleted";
    EXPECT_TRUE(app.logLines.join('\n').contains("*** Stopping Livewalk ***"));

    gLog.clear();
    scene->Walkthrough().StopLivewalk();
    EXPECT_TRUE(gLog.empty()) << "only while the walkthrough runs";
    // Completes the removal of the actor, so the next case starts with the box alone.
    scene->FlushPendingObjects();
    table.ProcessControlDeletions();
  }
}

// ---- The property panel.

TEST_F(SceneUpdateTest, ThePanelFollowsTheSelection) {
  struct Case {
    const char* name;
    bool usesSelection;
    std::vector<const char*> selected;  // by object name
    int panelClass;                      // the open panel's class, 0: none
    bool busy;
    bool subObjectModeAfter;
    std::vector<std::string> expected;
  };
  // An open panel is reused only if it has the selection's class and is not busy; otherwise a new
  // one is requested. A second class gives the mixed panel. Point editing survives a selection of
  // one class, but a mixed or empty selection ends it. A tool that ignores the selection leaves
  // the panel's form alone.
  const std::vector<Case> cases = {
      {"a tool that ignores the selection", false, {"box 1"}, 0, false, true, {"refresh panel"}},
      {"one class, new panel", true, {"box 1", "box 2"}, 0, false, true,
       {"panel for 2", "show class panel", "title"}},
      {"one class, panel of that class", true, {"box 1", "box 2"}, kClassBoxObj, false, true,
       {"reuse panel for 2", "title"}},
      {"one class, busy panel", true, {"box 1"}, kClassBoxObj, true, true,
       {"panel for 1", "show class panel", "title"}},
      {"a group member is left out", true, {"box 1", "member"}, 0, false, true,
       {"panel for 1", "show class panel", "title"}},
      {"a deck makes it mixed", true, {"box 1", "box 2", "deck"}, 0, false, false,
       {"mixed of 3", "show mixed"}},
      {"nothing selected", true, {}, 0, false, false, {"show empty"}},
  };
  std::map<std::string, Object*> objects;
  for (const char* name : {"box 1", "box 2", "member"}) objects[name] = Add<Box>(name);
  objects["deck"] = Add<Deck>("deck");
  // Not added to the scene: it serves only as something to link to. The link is what makes
  // "member" part of a group and keeps it out of the count.
  Box* group = static_cast<Box*>(table.CreateControl(kClassBoxObj));
  objects["member"]->SetLink(group);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooks.usesSelection = c.usesSelection;
    // The case before may have ended with the other tool or mode, so both are set again here,
    // before the selection is made.
    scene->SetTool(kClassMoveTool);
    scene->Flags().SetSubObjectMode(true);
    scene->DeselectAll();
    // The flag is set directly, so the only panel work in the log comes from the call under test.
    for (const char* name : c.selected) objects[name]->SetFlags(kObjectSelected, true);
    frame.panelClass = c.panelClass;
    frame.panelBusy = c.busy;
    gLog.clear();
    scene->UpdatePropertyPanel();
    std::vector<std::string> seen;
    for (const std::string& line : gLog) {
      // Lines from the tool's selection hook are dropped, which leaves those about the panel and
      // the title.
      if (!line.starts_with("recheck")) seen.push_back(line);
    }
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(scene->IsSubObjectMode(), c.subObjectModeAfter);
    // Point editing swaps the move tool for its point variant and back.
    if (c.usesSelection) {
      EXPECT_EQ(scene->Tools().GetCurrentToolClass(),
                c.subObjectModeAfter ? kClassSubMoveTool : kClassMoveTool);
    }
    scene->Flags().SetSubObjectMode(false);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(SceneUpdateTest, WithoutAToolThePanelFollowsTheSelection) {
  // Before any tool is made nothing else is being worked on.
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), 0);
  Object* box = Add<Box>("box 1");
  box->SetFlags(kObjectSelected, true);
  gLog.clear();
  scene->UpdatePropertyPanel();
  std::vector<std::string> seen;
  for (const std::string& line : gLog) {
    if (!line.starts_with("recheck")) seen.push_back(line);
  }
  // One selected box gives the class panel just as with a tool that uses the selection. A missing
  // tool must not be treated like one that ignores it.
  EXPECT_EQ(seen, (std::vector<std::string>{"panel for 1", "show class panel"}));
}

TEST_F(SceneUpdateTest, AToolSwitchAskedForInsideTheToolsHandlerWaitsForTheNextFrame) {
  scene->SetTool(kClassMoveTool);
  gLog.clear();
  // The scene passes the click to DrawTool, whose handler asks for the point variant of the move
  // tool.
  EXPECT_TRUE(scene->OnLButtonDown(QPoint(5, 5)));
  EXPECT_EQ(gLog, std::vector<std::string>{"tool alive"});
  // The request is only noted so far: the old tool is still current after the handler has
  // returned.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  // The switch travels as a posted event, so it happens here, with no tool handler on the stack.
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassSubMoveTool);
  // Outside a handler the switch is at once.
  scene->SetTool(kClassMoveTool);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST_F(SceneUpdateTest, ToolCommandStringsFollowASelectionOfOneClass) {
  struct Case {
    const char* name;
    std::vector<const char*> selected;
    int expected;
  };
  // The object that answers is the last in the scene's list, not the last selected. "box 2" was
  // added later and stands in front, so "box 1" gives 601 and the 602 is never used. Mixed or
  // empty selections leave the id 500 as it was.
  const std::vector<Case> cases = {
      {"nothing selected", {}, 500},
      {"one class: the last one's answer", {"box 1", "box 2"}, 601},
      {"mixed", {"box 1", "deck"}, 500},
      {"system objects do not count", {"box 1", "system"}, 601},
  };
  std::map<std::string, Object*> objects;
  // Each goes in front of the objects of equal priority: box 1 is last.
  objects["box 1"] = Add<Box>("box 1");
  objects["box 2"] = Add<Box>("box 2");
  objects["deck"] = Add<Deck>("deck");
  objects["system"] = Add<Deck>("system");
  // This deck would make the selection mixed if it counted. The flag takes it out, and "box 1"
  // alone decides.
  objects["system"]->SetFlags(kObjectSystem, true);
  static_cast<Box*>(objects["box 1"])->mapped = 601;
  static_cast<Box*>(objects["box 2"])->mapped = 602;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->DeselectAll();
    for (const char* name : c.selected) objects[name]->SetFlags(kObjectSelected, true);
    EXPECT_EQ(scene->Tools().MapToolCommandString(kClassMoveTool, 500), c.expected);
  }
}

// ---- Placement snapping.

TEST_F(SceneUpdateTest, AMovedLampSnapsOntoTheNearestPostWithin36Inches) {
  // The offset the table line below describes, 48 inches up without rotation. It is kept as a
  // matrix to work out the expected result.
  Matrix4 onTop;
  onTop.SetTranslationXYZ(0, 48, 0);
  // The table as the scene reads it from its file.
  ASSERT_TRUE(QDir().mkpath(app.programFolder + "data/default"));
  {
    // The inner block closes the file before the scene reads it, so the whole line is on disk by
    // then.
    QFile file(app.programFolder + "data/default/objectsnapinfo.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The moving model comes first, then the one it snaps to, then twelve numbers: three rows of
    // an identity rotation and the translation 0, 48, 0. The names are in mixed case on purpose,
    // as the match must ignore case.
    file.write("lamp.x,Post.X,1,0,0,0,1,0,0,0,1,0,48,0\r\n");
  }
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  // The fixture's scene was created before the table existed on disk. A new one is made while the
  // file manager is installed, and the manager is taken away again because it is local to this
  // test.
  table.DestroyControl(scene);
  scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  SetSuperFileMgr(nullptr);

  // Posts: their placement point is 48 inches above their origin.
  auto post = [&](const char* name, const QString& file, float x) {
    // Adds a post at x with a model 6 inches wide and 48 high, and returns its matrix so the
    // expected result can be computed from it.
    Accessory* accessory = Add<Accessory>(name);
    Matrix4 at;
    at.SetTranslationXYZ(x, 0, 0);
    environment.models[accessory] = {file, BoundingBox(Point3(x - 3, 0, -3), Point3(x + 3, 48, 3)),
                                     at};
    return at;
  };
  // The path in front of the name and the "|7" behind it must not prevent the match with "Post.X"
  // in the table.
  const Matrix4 near = post("near post", "data\\models\\post.x|7", 5);
  post("far post", "data\\models\\post.x", 100);
  // Closer to some of the lamps than the far post, but its model has no line in the table, so it
  // must never be chosen.
  post("bench", "data\\models\\bench.x", 10);
  Add<Accessory>("no model");

  struct Case {
    const char* name;
    const char* model;
    Point3 lamp;          // the moving lamp's origin
    bool snaps;
  };
  // The near post's point is at (5, 48, 0). The lamp at x 35 is 30 inches away and the one at y 30
  // is 18, both within 36; at x 42 it is 37 and too far. The last case sits exactly on the point
  // but its model has no placement.
  const std::vector<Case> cases = {
      {"30 inches from the point", "lamp.x", Point3(35, 48, 0), true},
      {"the model name in any case", "LAMP.X", Point3(5, 30, 0), true},
      {"37 inches from the point", "lamp.x", Point3(42, 48, 0), false},
      {"no placement for the model", "bench.x", Point3(5, 48, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 transform;
    transform.SetTranslation(c.lamp);
    // A wide lamp: its bounds, grown by 6 inches, reach the post.
    const BoundingBox bounds(c.lamp - Point3(40, 0, 40), c.lamp + Point3(40, 20, 40));
    Matrix4 out;
    // A value that no snap would produce, so a result that was never written cannot pass as the
    // right one.
    out.SetTranslationXYZ(-1, -1, -1);
    EXPECT_EQ(scene->Placements().FindSnapPlacement(QString::fromLatin1(c.model), transform, bounds,
                                                    out),
              c.snaps);
    if (c.snaps) {
      // The placement is relative to the post, so it is applied first and the post's own matrix
      // after it. Here the lamp ends at (5, 48, 0).
      EXPECT_EQ(out, onTop * near);
    }
  }

  // A post whose model does not reach the grown bounds is not considered,
  // however near its point is.
  Matrix4 transform;
  // The lamp's origin is exactly on the near post's point, at distance 0, while its bounds start
  // at x 200. Only the test of the bounds can turn this placement down.
  transform.SetTranslationXYZ(5, 48, 0);
  Matrix4 out;
  EXPECT_FALSE(scene->Placements().FindSnapPlacement(
      "lamp.x", transform, BoundingBox(Point3(200, 0, 200), Point3(210, 10, 210)), out));
}

}  // namespace
