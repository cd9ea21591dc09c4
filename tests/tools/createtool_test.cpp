// The base of the add tools, through a small add tool that adds an object
// per click: the addition as one undoable command, the move tool (or, with
// Ctrl, the same tool) afterwards, the refused starts with their messages,
// the tool to go back to, the host checks and the selection kept around
// the tool's life.

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "tools/createtool.h"
#include "tools/tool.h"

namespace {

// The tool returns this id as its command id and also passes it to AddObject with each new object.
// HostedAddTool uses the same number again as the name of its deck host.
constexpr int kAddNameId = 1505;

// Adds an accessory where the left button goes down.
class ClickAddTool : public CreateTool {
 public:
  static constexpr int kClassId = kClassAddAccessoryTool;
  ClickAddTool(int id, uint32_t serial) : CreateTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kAddNameId; }
  // Only counts, so a test can check that one start of the tool asks for the options exactly once.
  void ShowOptions() override { ++optionsShown; }
  int GetObjectClassId() const override { return kClassAccessory; }
  PropRecordList* GetDefaultProps() override { return nullptr; }
  // The base sees the press first. When it returns true the press is used up, as during a middle
  // button navigation or after a refused start, and no object is made. Otherwise the tool holds
  // the mouse capture here, and AddObject has released it by the time it returns.
  bool OnLButtonDown(const QPoint& point) override {
    if (CreateTool::OnLButtonDown(point)) return true;
    EXPECT_TRUE(IsCaptured());
    auto* object = static_cast<Object*>(ControlTable::Current()->CreateControl(kClassAccessory));
    // Recorded before AddObject runs, so the tests can compare this pointer with the scene's list
    // and selection afterwards, even once an undo has taken the object out.
    added.push_back(object);
    AddObject(object, kAddNameId);
    EXPECT_FALSE(IsCaptured());
    return true;
  }

  // Both records are static because the tool instance is replaced when the scene switches tools,
  // while the tests read them after that. They also outlive a single test, so the fixture's
  // constructor resets them.
  static inline int optionsShown = 0;
  static inline std::vector<Object*> added;
};

// The same tool for an object that must attach to a deck or a fence.
class HostedAddTool : public ClickAddTool {
 public:
  // An id of its own lets this tool be registered beside ClickAddTool in the same registry.
  static constexpr int kClassId = kClassAddDeckStairsTool;
  using ClickAddTool::ClickAddTool;
  int GetClassId() const override { return kClassId; }
  // The host check comes after the base activation. If it fails, the tool is still created and
  // current but reports IsRefused until the posted switch on the next frame.
  void Activate() override {
    ClickAddTool::Activate();
    // The two lists run in parallel: class, then the name for that class. Their order shows in the
    // warning, whose argument is the deck name, a slash and the fence name.
    CheckHosts({kClassDeck, kClassFence}, {kDeckNameId, kFenceNameId});
  }
  static constexpr int kDeckNameId = 1505;
  static constexpr int kFenceNameId = 1522;
};

// Passes activation and cursor updates on to the tools and answers everything else with a neutral
// value. A control that is not a Tool fails the cast and is skipped.
class ToolHooks : public SceneToolHooks {
 public:
  void Activate(Control& control) override {
    if (Tool* tool = dynamic_cast<Tool*>(&control)) tool->Activate();
  }
  bool UsesSelection(Control&) override { return false; }
  void SetCursor(Control& control) override {
    if (Tool* tool = dynamic_cast<Tool*>(&control)) tool->SetCursor();
  }
  void OnSelectionChanged(Control&) override {}
  void AddSnapReferences(Control&, SnapQuery&) override {}
  bool IsDragging(Control&) override { return false; }
};

// Records the warnings the tools show.
struct Message {
  int id;
  QString argument;
  int type;
};
// Stands in for the frame window: each warning is stored in the order shown and answered with OK
// at once, so no test waits for a user.
class MessageFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString& argument, int type) override {
    messages.push_back({stringId, argument, type});
    return platform::kIdOk;
  }
  std::vector<Message> messages;
};

class CreateToolTest : public testing::Test {
 protected:
  // The table is built on the registry, so registry_ has to stay declared before table_. The
  // creators must be registered before the first CreateControl below, which already needs the
  // scene's creator.
  CreateToolTest() : table_(registry_) {
    for (ControlCreator* creator :
         std::initializer_list<ControlCreator*>{GetCreatorScene(), &addTool_, &hostedTool_,
                                                &accessory_, &deck_, &moveTool_, &selectTool_,
                                                &panTool_, &zoomTool_, &orbitTool_,
                                                &otherAddTool_}) {
      registry_.Register(creator);
    }
    // Each of these setters returns what was installed before. The destructor hands those values
    // back, so one test's table, hooks, frame and history do not reach the next.
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousHooks_ = SetSceneToolHooks(&hooks_);
    previousFrame_ = SetSceneFrame(&frame_);
    previousHistory_ = SetCommandHistory(&history_);
    // Counts message boxes that go through the platform handler rather than through the scene's
    // frame. The addition test expects none.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest&) {
      ++liftMessages_;
      return platform::kIdOk;
    });
    history_.SetHost(&host_);
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
    // The new layer has index 1 and becomes the current one, so new objects go there. The refusal
    // tests hide or lock index 1 and expect the name Beds in the warning.
    scene_->GetLayers().AddLayer(QStringLiteral("Beds"));
    scene_->GetLayers().SetCurrentLayer(1);
    // Gives every test a known tool to start from, which is also the one a refused add tool goes
    // back to.
    scene_->SetTool(kClassSelectTool);
    ClickAddTool::optionsShown = 0;
    ClickAddTool::added.clear();
    ClearHeldKeys();
  }
  // The history goes first because its commands refer to objects the table is about to destroy.
  // The table is emptied while the hooks, frame and history are still installed, and then these
  // are put back in reverse order of installation.
  ~CreateToolTest() override {
    ClearHeldKeys();
    history_.Clear();
    table_.DestroyAll();
    platform::SetMessageBoxHandler(previousHandler_);
    SetCommandHistory(previousHistory_);
    SetSceneFrame(previousFrame_);
    SetSceneToolHooks(previousHooks_);
    ControlTable::SetCurrent(previousTable_);
  }

  // An object in the scene, selected when asked.
  Object* Listed(int classId, bool selected) {
    auto* object = static_cast<Object*>(table_.CreateControl(classId));
    scene_->AddObject(*object, true);
    object->Select(selected);
    return object;
  }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene_->CollectSelected(out, false);
    return out;
  }
  // Null when the current tool is not an add tool, so the tests also use it to see whether the add
  // tool is still there.
  CreateTool* Current() { return dynamic_cast<CreateTool*>(scene_->Tools().GetTool()); }
  bool InScene(const Object* object) const { return scene_->GetObjectList().Contains(object); }
  // Tool switches are posted, not done on the spot. Until this runs, the old tool is still the
  // current one.
  void NextFrame() { table_.DeliverPostedEvents(); }
  void Click() {
    scene_->OnLButtonDown(QPoint(100, 100));
    scene_->OnLButtonUp(QPoint(100, 100));
  }

  FakeApp app_;
  CreatorRegistry registry_;
  ControlTable table_;
  ClassCreator<ClickAddTool> addTool_;
  ClassCreator<HostedAddTool> hostedTool_;
  ClassIdCreator<AnyObj> accessory_{kClassAccessory};
  ClassIdCreator<AnyObj> deck_{kClassDeck};
  TestToolCreator moveTool_{kClassMoveTool};
  TestToolCreator selectTool_{kClassSelectTool};
  TestToolCreator panTool_{kClassPanTool};
  TestToolCreator zoomTool_{kClassZoomTool};
  TestToolCreator orbitTool_{kClassOrbitTool};
  TestToolCreator otherAddTool_{kClassAddPlantTool};
  ToolHooks hooks_;
  MessageFrame frame_;
  CommandHistory history_;
  SceneHost host_;
  Scene* scene_ = nullptr;
  int liftMessages_ = 0;
  ControlTable* previousTable_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

// ---------------------------------------------------------------------------
// Adding

TEST_F(CreateToolTest, AnAdditionIsOneUndoableStepFollowedByTheMoveToolUnlessCtrlIsHeld) {
  // Both passes share one scene and history, so each starts by clearing the history and ends by
  // clearing the selection and the static records.
  for (bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "Ctrl held" : "no Ctrl");
    history_.Clear();
    Object* before = Listed(kClassAccessory, true);
    scene_->SetTool(ClickAddTool::kClassId);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(ClickAddTool::optionsShown, 1);
    // The selection is put aside while the tool works.
    EXPECT_TRUE(Selected().empty());

    // Ctrl is down only during the click and up again before the next frame, so the choice between
    // staying and switching has to be made at the click.
    SetKeyDown(kKeyControl, ctrl);
    Click();
    SetKeyDown(kKeyControl, false);
    ASSERT_EQ(ClickAddTool::added.size(), 1u);
    Object* added = ClickAddTool::added.back();
    EXPECT_TRUE(InScene(added));
    // Listed ran after the history was cleared, so a count of 1 also shows that placing the
    // earlier object recorded nothing.
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_TRUE(scene_->IsModified());
    // The switch waits for the next frame.
    CreateTool* tool = Current();
    ASSERT_NE(tool, nullptr);
    NextFrame();

    if (ctrl) {
      // Ready for the next object, nothing selected; Escape brings the new
      // object back as the selection.
      EXPECT_EQ(Current(), tool);
      EXPECT_TRUE(Selected().empty());
      scene_->OnKeyDown(kKeyEscape);
      NextFrame();
    }
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_EQ(Selected(), std::vector<Object*>{added});

    // Undo takes the object out and brings back the selection from before
    // the tool; redo adds it again.
    ASSERT_TRUE(history_.Undo());
    EXPECT_FALSE(InScene(added));
    EXPECT_EQ(Selected(), std::vector<Object*>{before});
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), kClassMoveTool);
    ASSERT_TRUE(history_.Redo());
    EXPECT_TRUE(InScene(added));
    EXPECT_EQ(Selected(), std::vector<Object*>{added});

    // Without this the object added in the first pass would still be selected in the second, and
    // the undo there would bring back two objects instead of one.
    scene_->DeselectAll();
    ClickAddTool::added.clear();
    ClickAddTool::optionsShown = 0;
  }
  EXPECT_EQ(liftMessages_, 0);
}

TEST_F(CreateToolTest, WithCtrlEachClickAddsOneMoreObjectAsItsOwnStep) {
  scene_->SetTool(ClickAddTool::kClassId);
  SetKeyDown(kKeyControl, true);
  // Ctrl stays down across all three clicks, so the tool is never switched and each click gives
  // one object and one command. The fixture's destructor releases the key.
  for (int i = 0; i < 3; ++i) {
    Click();
    NextFrame();
  }
  ASSERT_EQ(ClickAddTool::added.size(), 3u);
  EXPECT_EQ(history_.Count(), 3);
  EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), ClickAddTool::kClassId);

  // One undo takes out only the last.
  ASSERT_TRUE(history_.Undo());
  EXPECT_TRUE(InScene(ClickAddTool::added[0]));
  EXPECT_TRUE(InScene(ClickAddTool::added[1]));
  EXPECT_FALSE(InScene(ClickAddTool::added[2]));
}

TEST_F(CreateToolTest, EscapeWithoutAnAdditionLeavesTheDesignAndSelectionAsTheyWere) {
  Object* first = Listed(kClassAccessory, true);
  Object* second = Listed(kClassDeck, true);
  // Sub-object mode is turned on first so that the check after the start shows the add tool
  // turning it off.
  scene_->Flags().SetSubObjectMode(true);
  scene_->SetTool(ClickAddTool::kClassId);
  EXPECT_FALSE(scene_->IsSubObjectMode());
  EXPECT_TRUE(Selected().empty());

  // A press taken by the navigation adds nothing.
  scene_->OnMButtonDown(QPoint(10, 10));
  scene_->OnLButtonDown(QPoint(10, 10));
  scene_->OnMButtonUp(QPoint(10, 10));
  EXPECT_TRUE(ClickAddTool::added.empty());

  EXPECT_TRUE(scene_->OnKeyDown(kKeyEscape));
  EXPECT_NE(Current(), nullptr);  // deleted on the next frame only
  NextFrame();
  EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), kClassMoveTool);
  std::vector<Object*> selected = Selected();
  // Both lists are sorted by pointer because the test is about which objects are selected, not the
  // order they are collected in.
  std::sort(selected.begin(), selected.end());
  std::vector<Object*> expected{first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selected, expected);
  EXPECT_EQ(history_.Count(), 0);
  EXPECT_FALSE(scene_->IsModified());
}

// ---------------------------------------------------------------------------
// Refused starts

TEST_F(CreateToolTest, AHiddenOrLockedTypeOrLayerRefusesTheStart) {
  struct Case {
    const char* name;
    // Each entry is a class id combined with a filter bit, such as the accessory class with the
    // frozen bit for a locked type.
    std::vector<uint32_t> filters;
    bool layerHidden, layerLocked;
    int message;
    QString argument;
  };
  const uint32_t accessory = kClassAccessory;
  const std::vector<Case> cases = {
      {"type locked", {accessory | kTypeFilterFrozen}, false, false, 7071, {}},
      {"type hidden", {accessory | kTypeFilterHidden}, false, false, 7070, {}},
      // The type comes first, then the layer; locked before hidden.
      {"type hidden and layer locked", {accessory | kTypeFilterHidden}, false, true, 7070, {}},
      {"layer locked", {}, false, true, 7069, QStringLiteral("Beds")},
      {"layer hidden", {}, true, false, 7068, QStringLiteral("Beds")},
      {"layer hidden and locked", {}, true, true, 7069, QStringLiteral("Beds")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.messages.clear();
    // Sets the whole filter list anew, so an empty list drops the filter of the case before.
    // Otherwise the layer cases would still report the type.
    scene_->SetTypeFilters(c.filters);
    scene_->GetLayers().SetHidden(1, c.layerHidden);
    scene_->GetLayers().SetLocked(1, c.layerLocked);
    scene_->SetTool(kClassSelectTool);
    Object* before = Listed(kClassDeck, true);
    scene_->Flags().SetSubObjectMode(true);

    scene_->SetTool(ClickAddTool::kClassId);
    CreateTool* tool = Current();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsRefused());
    ASSERT_EQ(frame_.messages.size(), 1u);
    EXPECT_EQ(frame_.messages[0].id, c.message);
    EXPECT_EQ(frame_.messages[0].argument, c.argument);
    // The type is masked down to its icon bits, so the check does not depend on which buttons the
    // box has.
    EXPECT_EQ(frame_.messages[0].type & platform::kMbIconMask, platform::kMbIconWarning);
    // A refused start leaves sub-object mode on, whereas a successful one turns it off.
    EXPECT_TRUE(scene_->IsSubObjectMode());

    // Until the switch, a click adds nothing.
    Click();
    EXPECT_TRUE(ClickAddTool::added.empty());
    NextFrame();
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), kClassSelectTool);
    EXPECT_EQ(Selected(), std::vector<Object*>{before});
    EXPECT_EQ(history_.Count(), 0);

    scene_->Flags().SetSubObjectMode(false);
    scene_->DeselectAll();
  }
}

TEST_F(CreateToolTest, ARefusedToolGoesBackToTheToolBeforeItButNeverToANavigationOrAddTool) {
  struct Case {
    int previous;
    int returnTool;
  };
  const std::vector<Case> cases = {
      {kClassSelectTool, kClassSelectTool},
      {kClassMoveTool, kClassMoveTool},
      {kClassPanTool, kClassMoveTool},
      {kClassZoomTool, kClassMoveTool},
      {kClassOrbitTool, kClassMoveTool},
      // Another add tool could refuse for the same reason and send the
      // scene straight back.
      {kClassAddPlantTool, kClassMoveTool},
  };
  // One hidden layer is enough to refuse the add tool in every case, so only the tool before it
  // varies.
  scene_->GetLayers().SetHidden(1, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.previous).toStdString());
    scene_->SetTool(c.previous);
    scene_->SetTool(ClickAddTool::kClassId);
    ASSERT_NE(Current(), nullptr);
    // Read before the next frame, while the refused tool is still current. With the pan tool
    // before it, for example, this is already the move tool, and the posted switch then goes
    // there.
    EXPECT_EQ(Current()->GetReturnTool(), c.returnTool);
    NextFrame();
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), c.returnTool);
  }
}

TEST_F(CreateToolTest, AToolThatAttachesToAHostNeedsAVisibleHost) {
  const QString names = platform::LoadString(HostedAddTool::kDeckNameId) + QLatin1Char('/') +
                        platform::LoadString(HostedAddTool::kFenceNameId);
  struct Case {
    const char* name;
    bool deckInScene;
    bool deckHidden;  // the deck object is hidden
    std::vector<uint32_t> filters;
    int message;  // 0: the tool starts
  };
  const uint32_t deck = kClassDeck;
  const uint32_t fence = kClassFence;
  const std::vector<Case> cases = {
      {"a deck", true, false, {}, 0},
      {"no host at all", false, false, {}, 8453},
      {"only a hidden deck", true, true, {}, 8453},
      {"fences hidden, a deck shown", true, false, {fence | kTypeFilterHidden}, 0},
      {"both host types hidden", true, false,
       {deck | kTypeFilterHidden, fence | kTypeFilterHidden}, 8454},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.messages.clear();
    // Ends the hosted tool that a successful case left running, and makes the select tool the one
    // a refusal returns to.
    scene_->SetTool(kClassSelectTool);
    scene_->SetTypeFilters(c.filters);
    Object* host = nullptr;
    if (c.deckInScene) {
      host = Listed(kClassDeck, false);
      host->SetFlags(kObjectHidden, c.deckHidden);
    }

    scene_->SetTool(HostedAddTool::kClassId);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->IsRefused(), c.message != 0);
    if (c.message == 0) {
      EXPECT_TRUE(frame_.messages.empty());
    } else {
      ASSERT_EQ(frame_.messages.size(), 1u);
      EXPECT_EQ(frame_.messages[0].id, c.message);
      EXPECT_EQ(frame_.messages[0].argument, names);
    }
    NextFrame();
    // A started tool is still current after the posted events. A refused one has given way to the
    // select tool.
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(),
              c.message == 0 ? HostedAddTool::kClassId : kClassSelectTool);
    // The deck must not stay for the next case: the one without any host would otherwise find the
    // deck of the first case and start.
    if (host) scene_->DeleteObject(*host, true);
  }
}

}  // namespace
