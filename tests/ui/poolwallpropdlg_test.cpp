// The pool wall's panel over real walls and over the add tool's options:
// the edit modes (points, coping edges with the coping tool), the corner
// type that acts on selected points, the coping rows that follow the
// coping types, the tile rows, and the panel registry's panel for the
// wall's requests.

#include "ui/poolwallpropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/poolwall.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// Each test puts walls into the scene with NewWall, or uses the option list alone, then shows a
// panel and compares its rows with the wall's edit mode and the scene's current tool. Changes made
// outside the panel, such as a new tool, a point selection or a property set on the wall, are
// followed by RefreshValues before the rows are checked. Walls have to be added before
// ShowSelection, which builds the panel from the walls vector.
class PoolWallPanelTest : public PanelSceneTest {
 protected:
  PoolWallPanelTest() {
    registry.Register(GetCreatorPoolWall());
    // These are the two tools that the edit-mode tests move between: coping editing makes one
    // current, and leaving it is expected to bring back the other.
    for (int classId : {kClassCopingTool, kClassSelectTool}) {
      toolCreators.push_back(std::make_unique<TestToolCreator>(classId));
      registry.Register(toolCreators.back().get());
    }
  }
  // Closes the panel ahead of the members and base-class state it was built over.
  ~PoolWallPanelTest() override { panel.reset(); }

  // An open wall of three points in the scene, added to the selection.
  PoolWall* NewWall(int32_t copingType = PoolWall::kCopingBullnose, bool addTile = true) {
    auto* wall = static_cast<PoolWall*>(table.CreateControl(kClassPoolWall));
    const std::vector<Point3> points = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 144)};
    // There are three segment types for three points, although an open run has only two segments.
    // The wall starts from the class's property list, and the coping type and tile setting are
    // then written over it.
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false,
                         PoolWall::ClassPropList());
    wall->SetProp(PoolWall::kPropCopingType, QString::number(copingType));
    wall->SetProp(PoolWall::kPropAddTile, addTile ? QStringLiteral("1") : QStringLiteral("0"));
    scene->AddObject(*wall, true);
    walls.push_back(wall);
    // Selects every wall in the list, so a test that wants a single wall after an earlier one must
    // clear the list first.
    scene->SelectObjects(walls);
    return wall;
  }

  PoolWallPropDlg& ShowSelection() {
    panel = std::make_unique<PoolWallPropDlg>(walls);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  // Builds the list form over the fixture's options. Like ShowSelection it replaces the panel
  // held, so references to an earlier panel end here.
  PoolWallPropDlg& ShowOptions() {
    panel = std::make_unique<PoolWallPropDlg>(&options, kClassPoolWall);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }

  // An unknown id fails the test here, so false from a missing row is not mistaken for a disabled
  // one.
  bool Enabled(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsEnabled();
  }
  // A row that does not exist is reported as a failure, not as hidden.
  bool Hidden(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsHidden();
  }
  // Returns the toggle's state, or -2 after recording a failure when the id has no control or one
  // that is not a toggle.
  int Toggle(int32_t id) const {
    auto* toggle = dynamic_cast<UIToggle*>(panel->FindControl(id));
    EXPECT_NE(toggle, nullptr) << "no toggle " << id;
    return toggle ? toggle->GetState() : -2;
  }

  PropRecordList options = PoolWall::ClassPropList();
  // Plain pointers: clearing the list deletes no wall, and those already added are not removed
  // from the scene.
  std::vector<Object*> walls;
  std::unique_ptr<PoolWallPropDlg> panel;
};

TEST_F(PoolWallPanelTest, PointEditingAndCopingEditingTakeTurns) {
  PoolWall* wall = NewWall();
  scene->SetTool(kClassSelectTool);
  PoolWallPropDlg& shown = ShowSelection();
  EXPECT_EQ(shown.GetHelpId(), PoolWallPropDlg::kSelectionHelpId);
  EXPECT_EQ(Toggle(PoolWall::kPropEditPoints), UIToggle::kOff);
  EXPECT_EQ(Toggle(PoolWall::kPropEditCoping), UIToggle::kOff);
  // The corner type shows only while points are edited.
  EXPECT_TRUE(Hidden(PoolWall::kPropCornerType));

  shown.OnButton(PoolWall::kPropEditPoints);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(wall->GetEditMode(), PoolWall::kEditPoints);
  EXPECT_FALSE(Hidden(PoolWall::kPropCornerType));
  // It acts on two or more selected points.
  EXPECT_FALSE(Enabled(PoolWall::kPropCornerType));
  scene->Selection().SelectSubObjects(
      {SubObjectRef(wall, MakeSubObjectId(0, 0, 0)), SubObjectRef(wall, MakeSubObjectId(0, 0, 1))});
  // The points were selected in the scene, not through the panel, so the row is enabled only once
  // the panel reads the selection again. Two ids that differ in their last number make the two
  // points needed.
  shown.RefreshValues();
  EXPECT_TRUE(Enabled(PoolWall::kPropCornerType));

  // Coping editing ends point editing and makes the coping tool current.
  shown.OnButton(PoolWall::kPropEditCoping);
  // Point editing was never switched off by its own button, so this shows that the modes exclude
  // each other.
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  EXPECT_EQ(wall->GetEditMode(), PoolWall::kEditCoping);
  EXPECT_EQ(Toggle(PoolWall::kPropEditCoping), UIToggle::kOn);
  EXPECT_EQ(Toggle(PoolWall::kPropEditPoints), UIToggle::kOff);

  // Another tool made current elsewhere ends the mode at the next refresh.
  scene->SetTool(kClassSelectTool);
  shown.RefreshValues();
  EXPECT_EQ(Toggle(PoolWall::kPropEditCoping), UIToggle::kOff);
}

TEST_F(PoolWallPanelTest, CopingRowsFollowTheCopingTypes) {
  struct Case {
    const char* name;
    int32_t coping;
    bool material;  // the coping material rows
    bool sizes;     // height, overhang and "Edit Coping"
  };
  // The seamless case separates the two flags: such coping has a height and an overhang but takes
  // the wall's material, so only its material row is disabled.
  const Case cases[] = {
      {"bullnose", PoolWall::kCopingBullnose, true, true},
      {"seamless: the wall's material", PoolWall::kCopingSeamless, false, true},
      {"none", PoolWall::kCopingNone, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round is about one wall; otherwise the bullnose wall would still be selected when the
    // seamless one is checked.
    walls.clear();
    NewWall(c.coping);
    ShowSelection();
    EXPECT_EQ(Enabled(PoolWall::kPropCopingMaterial), c.material);
    EXPECT_EQ(Enabled(PoolWall::kPropCopingHeight), c.sizes);
    EXPECT_EQ(Enabled(PoolWall::kPropCopingOverhang), c.sizes);
    // Must stay enabled in the "none" case too, or the user could not choose a coping again.
    EXPECT_TRUE(Enabled(PoolWall::kPropCopingType));
  }
}

TEST_F(PoolWallPanelTest, LosingTheCopingLeavesCopingEditing) {
  PoolWall* wall = NewWall();
  scene->SetTool(kClassSelectTool);
  PoolWallPropDlg& shown = ShowSelection();
  shown.OnButton(PoolWall::kPropEditCoping);
  // Fatal on purpose: if coping editing never began, the checks below would find no mode and the
  // select tool, and pass without testing anything.
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  wall->SetProp(PoolWall::kPropCopingType, QStringLiteral("0"));
  // Here the coping tool is still current and only the coping type has changed, so the refresh has
  // to end the mode and also change the tool.
  shown.RefreshValues();
  EXPECT_EQ(wall->GetEditMode(), PoolWall::kEditNone);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassSelectTool);
  // Accepts off or disabled, since a wall without coping has no coping edges to edit.
  EXPECT_NE(Toggle(PoolWall::kPropEditCoping), UIToggle::kOn);
}

TEST_F(PoolWallPanelTest, TileRowsFollowAddTile) {
  for (bool addTile : {true, false}) {
    // Adds the value of addTile to any failure message, as both rounds run the same checks.
    SCOPED_TRACE(addTile);
    walls.clear();
    NewWall(PoolWall::kCopingBullnose, addTile);
    ShowSelection();
    EXPECT_EQ(Enabled(PoolWall::kPropTileMaterial), addTile);
    EXPECT_EQ(Enabled(PoolWall::kPropSingleTile), addTile);
    EXPECT_EQ(Enabled(PoolWall::kPropTileSize), addTile);
    // The box itself stays enabled when unticked, so that the tile rows can be turned on again.
    EXPECT_TRUE(Enabled(PoolWall::kPropAddTile));
  }
}

TEST_F(PoolWallPanelTest, TheOptionsAndTheRegistryShowTheWallsPanel) {
  PoolWallPropDlg& shown = ShowOptions();
  EXPECT_TRUE(shown.IsListForm());
  EXPECT_EQ(shown.GetHelpId(), PoolWallPropDlg::kListHelpId);
  // No modes on the add tool's options.
  EXPECT_EQ(Toggle(PoolWall::kPropEditPoints), UIToggle::kDisabled);
  // Rows that only set values still work without a wall; here the result follows from the class's
  // default coping type.
  EXPECT_TRUE(Enabled(PoolWall::kPropCopingMaterial));

  // Closes the options panel before the registry makes another over the same list.
  panel.reset();
  InstallSmallPanelMakers();
  NewWall();
  // The wall builds its own request from the selection, so this covers both the request and the
  // maker it leads to. MakePropDlg returns a plain pointer, which made takes over.
  std::unique_ptr<PropDlg> made(MakePropDlg(walls.front()->GetPanelRequest(walls)));
  EXPECT_NE(dynamic_cast<PoolWallPropDlg*>(made.get()), nullptr);
  made.reset(MakePropDlg(PanelRequest::ForList(kClassPoolWall, &options, kClassPoolWall)));
  EXPECT_NE(dynamic_cast<PoolWallPropDlg*>(made.get()), nullptr);
  // The last panel is destroyed before the makers are removed.
  made.reset();
  RemoveSmallPanelMakers();
}

}  // namespace
