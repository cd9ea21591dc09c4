// The edit-mode toggles of object panels on a panel with every kind of
// mode: points, a border tool mode, a second sub-object mode and a
// rock-border tool mode that needs a check box. What the toggles show
// after a refresh, what each press does to the objects, the scene's point
// editing and its current tool, and that a refresh changes no object.
#include "ui/editmodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/panelscene.h"
#include "ui/uibuttons.h"

namespace {

// Control ids that tie three places together: the records that create the controls, the mode table
// in Spec() and the point toggle in Ids(). An id changed in only one of them would leave a toggle
// without its mode.
enum : int32_t {
  kTitle = 2,
  kGroup = 3,
  kEditPoints = 15,
  kBorder = 31,
  kRockBorderOn = 37,
  kDirection = 41,
  kRockBorder = 48,
};

// Values stored in an object's editMode. The tests write the two other values as plain numbers: 0
// for no mode and 1 for editing points.
constexpr int kBorderMode = 2;
constexpr int kDirectionMode = 3;
constexpr int kRockBorderMode = 4;

// The rock border check box starts at "1", so the toggle that depends on it starts enabled. Every
// probe gets this same set of records.
std::vector<PropRecord> ModeRecords() {
  return {
      PropRecord(kTitle, QStringLiteral("Probe"), kUITitle, QString(), QString()),
      PropRecord(kGroup, QStringLiteral("Modes"), kUIGroup, QStringLiteral("1"), QString()),
      PropRecord(kEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()),
      PropRecord(kBorder, QStringLiteral("Edit Border"), kUIToggle, QString(), QString()),
      PropRecord(kDirection, QStringLiteral("Edit Direction"), kUIToggle, QString(), QString()),
      PropRecord(kRockBorderOn, QStringLiteral("1"), kUICheckbox, QStringLiteral("Add rock border"),
                 QString()),
      PropRecord(kRockBorder, QStringLiteral("Edit Rock Border"), kUIToggle, QString(),
                 QString()),
  };
}

class EditModesTest : public PanelSceneTest {
 protected:
  // The move tool is the starting point that the tests expect to find again once a tool mode has
  // ended.
  EditModesTest() { scene->SetTool(kClassMoveTool); }
  // Closing the panel can call setMode, which counts in modeWrites and writes into the probes. It
  // is therefore destroyed here, while the fixture's fields and the base class with its scene
  // still exist.
  ~EditModesTest() override { panel.reset(); }

  // Each toggle entry gives the toggle's id, its mode, the tool class that goes with the mode and
  // the check box it depends on. A tool of 0 marks a mode that works through the scene's
  // sub-object state instead, as kDirection does, and -1 means no check box is needed.
  EditModeSpec Spec(bool resetOnClose = false) {
    EditModeSpec spec;
    spec.objectClass = kProbeClass;
    spec.toggles = {{kBorder, kBorderMode, kClassRegionBorderTool, -1},
                    {kDirection, kDirectionMode, 0, -1},
                    {kRockBorder, kRockBorderMode, kClassRockBorderTool, kRockBorderOn}};
    spec.resetOnClose = resetOnClose;
    spec.getMode = [](const Object& object) {
      return static_cast<const PanelProbe&>(object).editMode;
    };
    // Counting the calls reveals a write that stores the value already there, which comparing the
    // modes before and after would miss.
    spec.setMode = [this](Object& object, int mode) {
      ++modeWrites;
      static_cast<PanelProbe&>(object).editMode = mode;
    };
    return spec;
  }
  static ShapePropDlg::Ids Ids() {
    ShapePropDlg::Ids ids;
    ids.editPoints = kEditPoints;
    return ids;
  }
  // Keeps the selection in probes so that Modes() can read it back, then replaces the panel. The
  // new panel is constructed before the old one is destroyed by the assignment. The returned
  // reference is good until the next call or until panel is reset. The check is an EXPECT because
  // gtest's ASSERT macros work only in functions returning void.
  EditModeShapePropDlg& PanelOver(std::vector<PanelProbe*> selection, bool resetOnClose = false) {
    probes = selection;
    panel = std::make_unique<EditModeShapePropDlg>(
        std::vector<Object*>(selection.begin(), selection.end()), Ids(), Spec(resetOnClose));
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  std::vector<PanelProbe*> Probes(std::vector<int> modes) {
    std::vector<PanelProbe*> out;
    for (int mode : modes) {
      out.push_back(NewProbe(ModeRecords()));
      out.back()->editMode = mode;
    }
    return out;
  }
  // Needs a panel that exists and an id that belongs to one of its toggles, since the found toggle
  // is used without a check.
  int State(int32_t id) { return panel->GetEditModes().FindToggle(id)->GetState(); }
  // Reads the objects directly and not through the panel, so it also works after the panel has
  // been closed.
  std::vector<int> Modes() const {
    std::vector<int> modes;
    for (PanelProbe* probe : probes) modes.push_back(probe->editMode);
    return modes;
  }
  // Every toggle's state, in the order points, border, direction, rock border.
  std::vector<int> States() {
    return {State(kEditPoints), State(kBorder), State(kDirection), State(kRockBorder)};
  }

  int modeWrites = 0;
  std::vector<PanelProbe*> probes;
  std::unique_ptr<EditModeShapePropDlg> panel;
};

constexpr int kOff = UIToggle::kOff;
constexpr int kOn = UIToggle::kOn;
constexpr int kDisabled = UIToggle::kDisabled;

TEST_F(EditModesTest, ModeIsReadFromTheFirstObjectAndTheSceneWithoutChangingAnyObject) {
  struct Case {
    const char* name;
    std::vector<int> modes;
    bool subObject;
    int tool;
    // The mode the panel should report. It differs from the first object's stored mode when the
    // scene does not match: a stored border mode with the rotate tool current shows as 0.
    int shown;
  };
  const std::vector<Case> cases = {
      {"tool mode with its tool", {kBorderMode, 0}, false, kClassRegionBorderTool, kBorderMode},
      {"tool mode whose tool was changed", {kBorderMode, kBorderMode}, false, kClassRotateTool, 0},
      {"points with point editing", {1, 0}, true, kClassMoveTool, 1},
      {"points without point editing", {1, 1}, false, kClassMoveTool, 0},
      {"second sub-object mode", {kDirectionMode}, true, kClassMoveTool, kDirectionMode},
      // The scene leaves point editing, which the panel has no mode for.
      {"tool mode during point editing", {kBorderMode}, true, kClassRegionBorderTool,
       kBorderMode},
      {"no mode", {0, kBorderMode}, false, kClassRegionBorderTool, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Flags().SetSubObjectMode(c.subObject);
    scene->SetTool(c.tool);
    // Stops the whole test, not just this case, if the scene did not take the tool, because the
    // expectations below assume it.
    ASSERT_EQ(scene->Tools().GetCurrentToolClass(), c.tool);
    EditModeShapePropDlg& shown = PanelOver(Probes(c.modes));
    // Cleared after the panel is created, so that only writes made by the refresh are counted.
    modeWrites = 0;
    shown.UpdateValues();
    EXPECT_EQ(shown.GetEditModes().GetEditMode(), c.shown);
    // The scene has to end in agreement with the mode shown. In the case that starts with
    // kBorderMode during point editing the flag goes in as true and must come out false, while
    // modes 1 and 3 keep it on.
    EXPECT_EQ(scene->IsSubObjectMode(), c.shown == 1 || c.shown == kDirectionMode);
    // Same order as States(). The rock border entry stays off because no case uses its mode.
    std::vector<int> expect = {kOff, kOff, kOff, kOff};
    if (c.shown == 1) expect[0] = kOn;
    if (c.shown == kBorderMode) expect[1] = kOn;
    if (c.shown == kDirectionMode) expect[2] = kOn;
    EXPECT_EQ(States(), expect);
    // The refresh wrote nothing into the objects.
    EXPECT_EQ(modeWrites, 0);
    EXPECT_EQ(Modes(), c.modes);
  }
}

// The first press starts the mode for both objects and the second press of the same toggle ends
// it, bringing back the move tool and mode 0.
TEST_F(EditModesTest, BorderToolModeStartsAndEndsWithItsTool) {
  EditModeShapePropDlg& shown = PanelOver(Probes({0, 0}));
  shown.OnButton(kBorder);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRegionBorderTool);
  EXPECT_EQ(Modes(), (std::vector<int>{kBorderMode, kBorderMode}));
  EXPECT_EQ(States(), (std::vector<int>{kOff, kOn, kOff, kOff}));

  shown.OnButton(kBorder);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(Modes(), (std::vector<int>{0, 0}));
  EXPECT_EQ(States(), (std::vector<int>{kOff, kOff, kOff, kOff}));
}

// A tool mode counts only while its own tool is current. When the tool changes without the panel,
// the refresh must show the mode as ended and must not put back either the border tool or the move
// tool.
TEST_F(EditModesTest, ToolChangedElsewhereEndsTheToolModeAtTheNextRefresh) {
  EditModeShapePropDlg& shown = PanelOver(Probes({0}));
  shown.OnButton(kBorder);
  scene->SetTool(kClassRotateTool);
  shown.UpdateValues();
  EXPECT_EQ(State(kBorder), kOff);
  EXPECT_EQ(shown.GetEditModes().GetEditMode(), 0);
  // The tool chosen elsewhere stays.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
}

TEST_F(EditModesTest, EditPointsEndsTheOtherModesFirst) {
  EditModeShapePropDlg& shown = PanelOver(Probes({0, 0}));
  shown.OnButton(kBorder);
  shown.OnButton(kEditPoints);
  // The border tool has to give way before points begin, otherwise it would stay current while the
  // scene is in sub-object mode.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(Modes(), (std::vector<int>{1, 1}));
  EXPECT_EQ(States(), (std::vector<int>{kOn, kOff, kOff, kOff}));
  EXPECT_TRUE(shown.IsEditingPoints());

  // The second sub-object mode takes over from points, and back.
  shown.OnButton(kDirection);
  // The sub-object flag is on for both points and direction, so it cannot tell them apart. The
  // objects' modes and IsEditingPoints() show which of the two is active.
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(Modes(), (std::vector<int>{kDirectionMode, kDirectionMode}));
  EXPECT_EQ(States(), (std::vector<int>{kOff, kOff, kOn, kOff}));
  EXPECT_FALSE(shown.IsEditingPoints());
  shown.OnButton(kEditPoints);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(Modes(), (std::vector<int>{1, 1}));
  EXPECT_EQ(States(), (std::vector<int>{kOn, kOff, kOff, kOff}));

  // A tool mode ends point editing.
  shown.OnButton(kBorder);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(States(), (std::vector<int>{kOff, kOn, kOff, kOff}));
}

TEST_F(EditModesTest, RockBorderModeCanAlwaysBeLeft) {
  EditModeShapePropDlg& shown = PanelOver(Probes({0}));
  shown.OnButton(kRockBorder);
  // Fatal checks, since switching the border off below proves something only if the mode had
  // really started.
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), kClassRockBorderTool);
  ASSERT_EQ(State(kRockBorder), kOn);

  // The rock border is switched off while its mode is on: the mode ends,
  // its tool gives way, and the toggle waits disabled for the border.
  shown.OnControl(kRockBorderOn, QStringLiteral("0"), true);
  EXPECT_EQ(State(kRockBorder), kDisabled);
  EXPECT_EQ(shown.GetEditModes().GetEditMode(), 0);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  // Pressing the disabled toggle starts nothing.
  shown.OnButton(kRockBorder);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);

  // With the border back the mode can be entered and left again.
  shown.OnControl(kRockBorderOn, QStringLiteral("1"), true);
  // The toggle comes back as off, not on: ticking the check box only makes the mode available
  // again and does not resume it.
  EXPECT_EQ(State(kRockBorder), kOff);
  shown.OnButton(kRockBorder);
  EXPECT_EQ(State(kRockBorder), kOn);
  EXPECT_EQ(Modes(), std::vector<int>{kRockBorderMode});
  shown.OnButton(kRockBorder);
  EXPECT_EQ(State(kRockBorder), kOff);
  EXPECT_EQ(Modes(), std::vector<int>{0});
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

// This panel is built from a list of records and a class, with no objects selected. There is
// nothing whose mode could be changed, so even points and the ticked rock border are disabled, and
// pressing each toggle must leave the scene and its tool alone.
TEST_F(EditModesTest, OptionsPanelDisablesEveryModeToggle) {
  PropRecordList list;
  for (const PropRecord& record : ModeRecords()) list.Add(record);
  panel = std::make_unique<EditModeShapePropDlg>(&list, kProbeClass, Ids(), Spec());
  ASSERT_TRUE(panel->Create(nullptr));
  EXPECT_EQ(States(), (std::vector<int>{kDisabled, kDisabled, kDisabled, kDisabled}));
  EXPECT_EQ(panel->GetEditModes().GetEditMode(), 0);
  for (int32_t id : {kEditPoints, kBorder, kDirection, kRockBorder}) panel->OnButton(id);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST_F(EditModesTest, ObjectsOfOtherClassesKeepTheirMode) {
  std::vector<PanelProbe*> selection = Probes({0});
  PanelProbe* other = NewProbe(ModeRecords(), kOtherProbeClass);
  // 7 is none of the modes in the table, so any write to this object, even a reset to 0, would
  // show in the final check.
  other->editMode = 7;
  selection.push_back(other);
  EditModeShapePropDlg& shown = PanelOver(selection);
  shown.OnButton(kBorder);
  EXPECT_EQ(Modes(), (std::vector<int>{kBorderMode, 7}));
}

TEST_F(EditModesTest, ClosingResetsTheModeUnlessTheProgramShutsDown) {
  for (bool shuttingDown : {false, true}) {
    SCOPED_TRACE(shuttingDown);
    app.shuttingDown = shuttingDown;
    // Passing true turns on resetOnClose, and the press gives both objects kBorderMode, so there
    // is a mode for closing to reset.
    PanelOver(Probes({0, 0}), true).OnButton(kBorder);
    panel.reset();
    // On a normal close both objects go back to 0; during shutdown they must keep kBorderMode. The
    // probes are read here after the panel is gone, so they have to outlive it.
    const std::vector<int> expect =
        shuttingDown ? std::vector<int>{kBorderMode, kBorderMode} : std::vector<int>{0, 0};
    EXPECT_EQ(Modes(), expect);
    // Gives the next pass the same starting tool, whatever closing the panel left current.
    scene->SetTool(kClassMoveTool);
  }
  // Cleared so that the fixture is torn down in the normal state and not as if the program were
  // shutting down.
  app.shuttingDown = false;
}

}  // namespace
