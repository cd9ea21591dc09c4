// The pool decking's panel over real deckings and over the add tool's
// options: the edit modes (points, coping edges with the coping tool), the
// coping rows that follow the coping types, the tile rows, and the panel
// registry's panel for the decking's requests.

#include "ui/pooldeckingpropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "objects/water/pooldecking.h"
#include "support/panelscene.h"
#include "support/scopededition.h"
#include "ui/panelregistry.h"
#include "ui/smallpanels.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// Tests build deckings with NewDecking or open the panel on an option list, drive it through
// OnButton, OnControl, RefreshValues or OnSceneChanged, and read the row states back by property
// id. The deckings vector is both what the scene is told to select and what ShowSelection gives
// the panel, so deckings have to be added before the panel is shown. Enabled, Hidden and Toggle
// read the panel currently held, so one must exist before they are called.
class PoolDeckingPanelTest : public PanelSceneTest {
 protected:
  PoolDeckingPanelTest() {
    registry.Register(GetCreatorPoolDecking());
    for (int classId : {kClassCopingTool, kClassSelectTool}) {
      toolCreators.push_back(std::make_unique<TestToolCreator>(classId));
      // The registry gets a plain pointer while toolCreators keeps ownership; each creator stays
      // at its heap address when the vector grows.
      registry.Register(toolCreators.back().get());
    }
  }
  // The panel goes first, while the option list, the decking list and everything in the base class
  // still exist.
  ~PoolDeckingPanelTest() override { panel.reset(); }

  // A rectangular decking in the scene, added to the selection.
  PoolDecking* NewDecking(int32_t copingType = PoolDecking::kCopingBullnose, bool addTile = true) {
    // The cast is unchecked and relies on kClassPoolDecking being the class that the constructor
    // registered.
    auto* decking = static_cast<PoolDecking*>(table.CreateControl(kClassPoolDecking));
    const std::vector<Point3> points = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 144),
                                        Point3(0, 0, 144)};
    // One segment type per point: four corners give four kPointLine entries, and the first corner
    // is not repeated at the end.
    decking->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    // Both settings are in place before a panel is created, so its rows start from them.
    decking->SetProp(PoolDecking::kPropCopingType, QString::number(copingType));
    decking->SetProp(PoolDecking::kPropAddTile,
                     addTile ? QStringLiteral("1") : QStringLiteral("0"));
    scene->AddObject(*decking, true);
    deckings.push_back(decking);
    // The whole list is passed, not just the new decking, so a second call without clearing the
    // list selects two.
    scene->SelectObjects(deckings);
    return decking;
  }

  // The new panel is constructed before the assignment destroys the previous one. The returned
  // reference holds until the next call or a reset of panel.
  PoolDeckingPropDlg& ShowSelection() {
    panel = std::make_unique<PoolDeckingPropDlg>(deckings);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }

  // A missing row records a failure as well as returning false, so an EXPECT_FALSE on a wrong id
  // cannot pass unnoticed.
  bool Enabled(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsEnabled();
  }
  bool Hidden(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsHidden();
  }
  // The cast gives null for a missing control and for one of another type. The failure recorded
  // here reports either case; -2 only lets the test run on.
  int Toggle(int32_t id) const {
    auto* toggle = dynamic_cast<UIToggle*>(panel->FindControl(id));
    EXPECT_NE(toggle, nullptr) << "no toggle " << id;
    return toggle ? toggle->GetState() : -2;
  }

  // Declared before panel, and so destroyed after it, because a list-form panel is given this
  // list's address.
  PropRecordList options = PoolDecking::ClassPropList();
  std::vector<Object*> deckings;
  std::unique_ptr<PoolDeckingPropDlg> panel;
};

TEST_F(PoolDeckingPanelTest, PointEditingAndCopingEditingTakeTurns) {
  PoolDecking* decking = NewDecking();
  // A known tool is current before coping editing starts; the end of the test expects the same
  // tool class again.
  scene->SetTool(kClassSelectTool);
  PoolDeckingPropDlg& shown = ShowSelection();
  EXPECT_EQ(shown.GetHelpId(), PoolDeckingPropDlg::kSelectionHelpId);
  EXPECT_TRUE(Hidden(PoolDecking::kPropCornerType));

  shown.OnButton(PoolDecking::kPropEditPoints);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(decking->GetEditDisplay(), PoolDecking::kDisplayPoints);
  EXPECT_FALSE(Hidden(PoolDecking::kPropCornerType));
  // The row is shown but disabled, as the test has selected no points yet.
  EXPECT_FALSE(Enabled(PoolDecking::kPropCornerType));

  // Pressed while point editing is still on, so this one press has to end that mode as well as
  // start its own.
  shown.OnButton(PoolDecking::kPropEditCoping);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  EXPECT_EQ(decking->GetEditDisplay(), PoolDecking::kDisplayCoping);
  // No refresh comes between the press and these checks, so OnButton itself must bring both
  // toggles up to date.
  EXPECT_EQ(Toggle(PoolDecking::kPropEditCoping), UIToggle::kOn);
  EXPECT_EQ(Toggle(PoolDecking::kPropEditPoints), UIToggle::kOff);

  // Losing the coping leaves coping editing.
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("0"));
  // The property was set on the decking directly, not through the panel, which catches up in this
  // call.
  shown.RefreshValues();
  EXPECT_EQ(decking->GetEditDisplay(), PoolDecking::kDisplayNormal);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassSelectTool);
  // Tested as "not on" rather than "off", so that a disabled toggle passes too.
  EXPECT_NE(Toggle(PoolDecking::kPropEditCoping), UIToggle::kOn);
}

TEST_F(PoolDeckingPanelTest, CopingAndTileRowsFollowTheirSettings) {
  struct Case {
    const char* name;
    int32_t coping;
    bool addTile;
    bool material;  // the coping material rows and the length
    bool sizes;     // height, overhang and "Edit Coping"
  };
  // Add Tile varies along with the coping to show that the two groups are independent: with no
  // coping but tile on, the coping rows are disabled while the tile rows stay enabled. Seamless is
  // why there are two coping flags: material and length are off, height and overhang on.
  const Case cases[] = {
      {"bullnose", PoolDecking::kCopingBullnose, true, true, true},
      {"seamless: the deck's own material", PoolDecking::kCopingSeamless, false, false, true},
      {"none", PoolDecking::kCopingNone, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second round would show a panel over the bullnose and the seamless decking
    // together.
    deckings.clear();
    NewDecking(c.coping, c.addTile);
    ShowSelection();
    EXPECT_EQ(Enabled(PoolDecking::kPropCopingMaterial), c.material);
    EXPECT_EQ(Enabled(PoolDecking::kPropCopingLength), c.material);
    EXPECT_EQ(Enabled(PoolDecking::kPropCopingHeight), c.sizes);
    EXPECT_EQ(Enabled(PoolDecking::kPropCopingOverhang), c.sizes);
    // The type row stays enabled even with no coping, since it is the setting that brings the
    // other coping rows back.
    EXPECT_TRUE(Enabled(PoolDecking::kPropCopingType));
    EXPECT_EQ(Enabled(PoolDecking::kPropTileMaterial), c.addTile);
    EXPECT_EQ(Enabled(PoolDecking::kPropTileSize), c.addTile);
    EXPECT_TRUE(Enabled(PoolDecking::kPropAddTile));
    EXPECT_TRUE(Enabled(PoolDecking::kPropCalculate));
  }
}

TEST_F(PoolDeckingPanelTest, TheOptionsAndTheRegistryShowTheDeckingsPanel) {
  // This form takes a property list and a class id instead of objects; no decking exists yet.
  panel = std::make_unique<PoolDeckingPropDlg>(&options, kClassPoolDecking);
  ASSERT_TRUE(panel->Create(nullptr));
  EXPECT_TRUE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), PoolDeckingPropDlg::kListHelpId);
  EXPECT_EQ(Toggle(PoolDecking::kPropEditPoints), UIToggle::kDisabled);
  // The list is unchanged from ClassPropList, so this relies on the default coping type having a
  // material of its own.
  EXPECT_TRUE(Enabled(PoolDecking::kPropCopingMaterial));

  panel.reset();
  // Paired with RemoveSmallPanelMakers at the end. The checks between are EXPECTs, which continue
  // after a failure, so the removal is still reached.
  InstallSmallPanelMakers();
  NewDecking();
  std::unique_ptr<PropDlg> made(MakePropDlg(deckings.front()->GetPanelRequest(deckings)));
  // Fails both when no panel was made and when the registry chose another panel type.
  EXPECT_NE(dynamic_cast<PoolDeckingPropDlg*>(made.get()), nullptr);
  made.reset(MakePropDlg(PanelRequest::ForList(kClassPoolDecking, &options, kClassPoolDecking)));
  EXPECT_NE(dynamic_cast<PoolDeckingPropDlg*>(made.get()), nullptr);
  made.reset();
  RemoveSmallPanelMakers();
}

// Hortane Photo: the deck surface's and the coping's material blocks each
// show their tab bar only with a custom appearance, and their plan rows
// only on the Plan tab.
TEST_F(PoolDeckingPanelTest, ThePhotoEditionsTwoMaterialBlocksShowTheirTabsWhenCustomised) {
  using N = PropIdNumbering;
  ScopedEdition photo(Edition::Photo);
  // A fresh list made under the Photo edition; the fixture's own list was built before the edition
  // changed.
  PropRecordList photoOptions = PoolDecking::ClassPropList();
  panel = std::make_unique<PoolDeckingPropDlg>(&photoOptions, kClassPoolDecking);
  ASSERT_TRUE(panel->Create(nullptr));
  const int32_t blocks[] = {PoolDecking::kPropDeckingMaterial, PoolDecking::kPropCopingMaterial};
  // A block's rows are addressed by the id of its material property plus an offset, so the same
  // offsets serve both blocks.
  auto id = [](int32_t block, int offset) { return N::BlockRecordId(block, offset); };
  for (int32_t block : blocks) {
    SCOPED_TRACE(block);
    EXPECT_FALSE(Hidden(id(block, N::kCustomViewSwitch)));
    EXPECT_TRUE(Hidden(id(block, N::kViewTabs)));
    EXPECT_FALSE(Hidden(block));
    EXPECT_TRUE(Hidden(id(block, N::kPlanMaterial)));
    EXPECT_TRUE(Hidden(id(block, N::kPlanTransparency)));
  }
  // Customising the coping leaves the deck surface's block as it was.
  panel->OnControl(id(blocks[1], N::kCustomViewSwitch), QStringLiteral("1"), true);
  EXPECT_TRUE(Hidden(id(blocks[0], N::kViewTabs)));
  EXPECT_FALSE(Hidden(id(blocks[1], N::kViewTabs)));
  auto* tabs = dynamic_cast<UITabBar*>(panel->FindControl(id(blocks[1], N::kViewTabs)));
  ASSERT_NE(tabs, nullptr);
  // Tab 0 is the Plan tab. OnButton with the tab bar's id then makes the panel act on the choice.
  tabs->GetTabBar()->SetCurSel(0);
  panel->OnButton(id(blocks[1], N::kViewTabs));
  EXPECT_FALSE(Hidden(id(blocks[1], N::kPlanMaterial)));
  EXPECT_FALSE(Hidden(id(blocks[1], N::kPlanTransparency)));
  // On the Plan tab the plan rows replace the block's ordinary material row.
  EXPECT_TRUE(Hidden(blocks[1]));
  // A scene notification selects the tab of the view shown (no plan view
  // here: Perspective).
  panel->OnSceneChanged();
  EXPECT_EQ(tabs->GetTabBar()->GetCurSel(), 1);
  EXPECT_TRUE(Hidden(id(blocks[1], N::kPlanMaterial)));
  EXPECT_FALSE(Hidden(blocks[1]));
}

}  // namespace
