// The swimming pool's panel over real pools and over the add tool's
// options: the edit modes (depth points, coping edges and the infinity-edge
// command's tool), the depth rows, the coping rows that follow the coping
// types, the tile rows, the water-quality rows, "Calculate", and the panel
// registry's panel for the pool's requests.

#include "ui/poolpropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/pool.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

constexpr int32_t kCopingMaterialLast = Pool::kPropCopingMaterial + 6;

class PoolPanelTest : public PanelSceneTest {
 protected:
  PoolPanelTest() {
    registry.Register(GetCreatorPool());
    for (int classId : {kClassPoolCopingTool, kClassPoolNegEdgeTool, kClassSelectTool}) {
      toolCreators.push_back(std::make_unique<TestToolCreator>(classId));
      registry.Register(toolCreators.back().get());
    }
  }
  ~PoolPanelTest() override { panel.reset(); }

  // A square pool in the scene, added to the selection.
  Pool* NewPool(int32_t copingType = Pool::kCopingBullnose, bool addTile = true) {
    auto* pool = static_cast<Pool*>(table.CreateControl(kClassPool));
    const std::vector<Point3> points = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 144),
                                        Point3(0, 0, 144)};
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    pool->SetCopingType(copingType);
    pool->SetAddTile(addTile);
    scene->AddObject(*pool, true);
    pools.push_back(pool);
    scene->SelectObjects(pools);
    return pool;
  }

  PoolPropDlg& ShowSelection() {
    panel = std::make_unique<PoolPropDlg>(pools);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  PoolPropDlg& ShowOptions() {
    panel = std::make_unique<PoolPropDlg>(&options, kClassPool);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }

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
  int Toggle(int32_t id) const {
    auto* toggle = dynamic_cast<UIToggle*>(panel->FindControl(id));
    EXPECT_NE(toggle, nullptr) << "no toggle " << id;
    return toggle ? toggle->GetState() : -2;
  }
  // The ids of the panel's rows from first to last.
  std::vector<int32_t> RowsOf(int32_t first, int32_t last) const {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
      if (panel->FindControl(id)) ids.push_back(id);
    return ids;
  }

  // A copy of the add tool's options, so that the program's list stays as
  // it is.
  PropRecordList options = Pool::ClassPropList();
  std::vector<Object*> pools;
  std::unique_ptr<PoolPropDlg> panel;
};

// ---- Edit modes.

TEST_F(PoolPanelTest, DepthEditingIsASubObjectModeThatThePoolsFollow) {
  Pool* pool = NewPool();
  PoolPropDlg& shown = ShowSelection();
  EXPECT_EQ(shown.GetHelpId(), PoolPropDlg::kSelectionHelpId);
  EXPECT_EQ(Toggle(Pool::kPropEditDepths), UIToggle::kOff);
  // Outside any mode the depth sets the whole profile; no depth curve type.
  EXPECT_TRUE(Enabled(Pool::kPropDepth));
  EXPECT_TRUE(Hidden(Pool::kPropDepthCurveType));

  shown.OnButton(Pool::kPropEditDepths);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(pool->EditMode(), Pool::kEditDepthPoints);
  EXPECT_EQ(Toggle(Pool::kPropEditDepths), UIToggle::kOn);
  EXPECT_EQ(Toggle(Pool::kPropEditPoints), UIToggle::kOff);
  // Depth points: the curve type shows, the depth waits for a selection.
  EXPECT_FALSE(Hidden(Pool::kPropDepthCurveType));
  EXPECT_FALSE(Enabled(Pool::kPropDepth));
  scene->Selection().SelectSubObjects(
      {SubObjectRef(pool, MakeSubObjectId(Pool::kDepthShapeId, 0, 0)),
       SubObjectRef(pool, MakeSubObjectId(Pool::kDepthShapeId, 0, 1))});
  shown.RefreshValues();
  EXPECT_TRUE(Enabled(Pool::kPropDepth));

  // "Edit Points" leaves depth editing for the outline's points.
  shown.OnButton(Pool::kPropEditPoints);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(pool->EditMode(), Pool::kEditOutlinePoints);
  EXPECT_EQ(Toggle(Pool::kPropEditDepths), UIToggle::kOff);
  EXPECT_EQ(Toggle(Pool::kPropEditPoints), UIToggle::kOn);
  // The depth points are no longer among the points being edited.
  std::vector<SubObjectRef> editing;
  scene->Selection().CollectSubSelection(editing);
  for (const SubObjectRef& point : editing)
    EXPECT_EQ(SubObjectShapeId(point.second), Pool::kOutlineShapeId);
  EXPECT_TRUE(Hidden(Pool::kPropDepthCurveType));
  EXPECT_FALSE(Enabled(Pool::kPropDepth));

  shown.OnButton(Pool::kPropEditPoints);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);
}

TEST_F(PoolPanelTest, CopingEditingHoldsWhileThePoolCopingToolIsCurrent) {
  Pool* pool = NewPool();
  scene->SetTool(kClassSelectTool);
  PoolPropDlg& shown = ShowSelection();
  shown.OnButton(Pool::kPropEditCoping);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassPoolCopingTool);
  EXPECT_EQ(pool->EditMode(), Pool::kEditCopingEdges);
  EXPECT_EQ(Toggle(Pool::kPropEditCoping), UIToggle::kOn);

  // Another tool made current elsewhere: the next refresh ends the mode.
  scene->SetTool(kClassMoveTool);
  shown.RefreshValues();
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);
  EXPECT_EQ(Toggle(Pool::kPropEditCoping), UIToggle::kOff);
}

TEST_F(PoolPanelTest, LosingTheCopingLeavesCopingEditing) {
  Pool* pool = NewPool();
  scene->SetTool(kClassSelectTool);
  PoolPropDlg& shown = ShowSelection();
  shown.OnButton(Pool::kPropEditCoping);
  ASSERT_EQ(pool->EditMode(), Pool::kEditCopingEdges);

  pool->SetProp(Pool::kPropCopingType, QString::number(Pool::kCopingNone));
  shown.RefreshValues();
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassSelectTool);
  EXPECT_NE(Toggle(Pool::kPropEditCoping), UIToggle::kOn);
  EXPECT_FALSE(Enabled(Pool::kPropEditCoping));
}

TEST_F(PoolPanelTest, TheInfinityEdgeToolPutsThePoolsIntoItsMode) {
  Pool* pool = NewPool();
  PoolPropDlg& shown = ShowSelection();
  // The main window's "Edit Infinity Edges" makes the tool current.
  scene->SetTool(kClassPoolNegEdgeTool);
  shown.RefreshValues();
  EXPECT_EQ(pool->EditMode(), Pool::kEditInfinityEdges);
  scene->SetTool(kClassMoveTool);
  shown.RefreshValues();
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);
}

TEST_F(PoolPanelTest, ClosingThePanelEndsThePoolsMode) {
  Pool* pool = NewPool();
  ShowSelection().OnButton(Pool::kPropEditDepths);
  ASSERT_EQ(pool->EditMode(), Pool::kEditDepthPoints);
  panel.reset();
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);

  // Not while the program shuts down.
  ShowSelection().OnButton(Pool::kPropEditDepths);
  ASSERT_EQ(pool->EditMode(), Pool::kEditDepthPoints);
  app.shuttingDown = true;
  panel.reset();
  EXPECT_EQ(pool->EditMode(), Pool::kEditDepthPoints);
  app.shuttingDown = false;
}

// ---- Rows.

TEST_F(PoolPanelTest, CopingRowsFollowTheCopingTypesOfTheSelectedPools) {
  struct Case {
    const char* name;
    std::vector<int32_t> types;
    bool appearance;  // the coping material
    bool sizes;       // divider, height, overhang and "Edit Coping"
  };
  const std::vector<Case> cases = {
      {"bullnose", {Pool::kCopingBullnose}, true, true},
      {"rough cut", {Pool::kCopingRoughCut}, true, true},
      {"seamless", {Pool::kCopingSeamless}, false, true},
      {"none", {Pool::kCopingNone}, false, false},
      {"flat and seamless", {Pool::kCopingFlat, Pool::kCopingSeamless}, false, true},
      {"seamless and none", {Pool::kCopingSeamless, Pool::kCopingNone}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pools.clear();
    for (int32_t type : c.types) NewPool(type);
    ShowSelection();
    const std::vector<int32_t> appearance = RowsOf(Pool::kPropCopingMaterial, kCopingMaterialLast);
    ASSERT_FALSE(appearance.empty());
    for (int32_t id : appearance) EXPECT_EQ(Enabled(id), c.appearance) << id;
    for (int32_t id : {Pool::kPropCopingHeight, Pool::kPropCopingOverhang, Pool::kPropEditCoping})
      EXPECT_EQ(Enabled(id), c.sizes) << id;
    EXPECT_TRUE(Enabled(Pool::kPropCopingType));
  }
}

TEST_F(PoolPanelTest, TileRowsFollowAddTileAndAMixedBoxDisablesThem) {
  struct Case {
    const char* name;
    std::vector<bool> tiles;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"tile", {true}, true},
      {"no tile", {false}, false},
      {"mixed", {true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pools.clear();
    for (bool tile : c.tiles) NewPool(Pool::kCopingBullnose, tile);
    ShowSelection();
    for (int32_t id : RowsOf(Pool::kPropTileMaterial, Pool::kPropTileSize))
      EXPECT_EQ(Enabled(id), c.enabled) << id;
    EXPECT_TRUE(Enabled(Pool::kPropAddTile));
  }
}

TEST_F(PoolPanelTest, CalculateMeasuresExactlyOnePool) {
  NewPool();
  ShowSelection();
  EXPECT_TRUE(Enabled(Pool::kPropCalculate));
  NewPool();
  ShowSelection();
  EXPECT_FALSE(Enabled(Pool::kPropCalculate));
}

TEST_F(PoolPanelTest, WaterQualityRowsNeedTheImprovedWaterTheDeviceOffers) {
  // No device here: the rows are off whatever the pools say.
  NewPool()->SetImprovedWater(true);
  ShowSelection();
  for (int32_t id : {Pool::kPropRipples, Pool::kPropNightGlow, Pool::kPropImprovedWater})
    EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(PoolPanelTest, TheOptionsHaveNoModesAndTheirOwnHelpTopic) {
  PoolPropDlg& shown = ShowOptions();
  EXPECT_TRUE(shown.IsListForm());
  EXPECT_EQ(shown.GetHelpId(), PoolPropDlg::kListHelpId);
  EXPECT_EQ(Toggle(Pool::kPropEditPoints), UIToggle::kDisabled);
  // The curve type of new pools and their depth are offered.
  EXPECT_FALSE(Hidden(Pool::kPropCurveType));
  EXPECT_TRUE(Enabled(Pool::kPropDepth));
  // Pressing the points toggle changes nothing.
  shown.OnButton(Pool::kPropEditPoints);
  EXPECT_FALSE(scene->IsSubObjectMode());
}

TEST_F(PoolPanelTest, TheRegistryMakesThePoolPanelForBothForms) {
  InstallSmallPanelMakers();
  NewPool();
  std::unique_ptr<PropDlg> made(MakePropDlg(PanelRequest::ForSelection(kClassPool, pools)));
  EXPECT_NE(dynamic_cast<PoolPropDlg*>(made.get()), nullptr);
  made.reset(MakePropDlg(PanelRequest::ForList(kClassPool, &options, kClassPool)));
  auto* list = dynamic_cast<PoolPropDlg*>(made.get());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsListForm());
  made.reset();
  RemoveSmallPanelMakers();
}

}  // namespace
