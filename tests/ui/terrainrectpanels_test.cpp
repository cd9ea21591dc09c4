// The panels of height grids and height maps over real objects and over
// the add tools' options: the grid's "Height" follows point editing and
// the point selection, the map's size rows are off in the options, and the
// panel registry makes these panels for the two kinds.

#include "ui/terrainrectpanels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"

namespace {

// Each test builds one terrain object of 240 x 240 units, adds it to the scene, selects it and
// opens a panel over the shared selection list. It then reads row states by property id. The same
// panel class is opened a second way, over a class's property list, and the help id tells which of
// the two ways was used. Changes to the editing mode or the point selection are read back only
// after UpdateValues.
class TerrainRectPanelTest : public PanelSceneTest {
 protected:
  TerrainRectPanelTest() {
    registry.Register(GetCreatorHeightGrid());
    registry.Register(GetCreatorHeightMap());
  }
  // The panel goes before the selection list and the base fixture's scene.
  ~TerrainRectPanelTest() override { panel.reset(); }

  // Appends to the selection list and then selects the whole list, so a second call would leave
  // both objects selected.
  HeightGrid* NewGrid() {
    auto* grid = static_cast<HeightGrid*>(table.CreateControl(kClassHeightGrid));
    grid->InitFromCorners(Point3(0, 0, 0), Point3(240, 0, 240));
    scene->AddObject(*grid, true);
    selection.push_back(grid);
    scene->SelectObjects(selection);
    return grid;
  }
  HeightMap* NewMap() {
    auto* map = static_cast<HeightMap*>(table.CreateControl(kClassHeightMap));
    map->InitFromCorners(Point3(0, 0, 0), Point3(240, 0, 240));
    scene->AddObject(*map, true);
    selection.push_back(map);
    scene->SelectObjects(selection);
    return map;
  }
  // Takes ownership of the new panel and deletes the one shown before. The cast is unchecked, so
  // Panel has to be the type that was passed in.
  template <class Panel>
  Panel& Show(PropDlg* made) {
    panel.reset(made);
    EXPECT_TRUE(panel->Create(nullptr));
    return *static_cast<Panel*>(panel.get());
  }
  // A missing row counts as off but also fails the test, so an EXPECT_FALSE on it cannot pass
  // unnoticed.
  bool Enabled(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsEnabled();
  }

  std::vector<Object*> selection;
  std::unique_ptr<PropDlg> panel;
};

TEST_F(TerrainRectPanelTest, GridHeightFollowsPointEditingAndTheSelectedPoints) {
  HeightGrid* grid = NewGrid();
  Show<HeightGridPropDlg>(new HeightGridPropDlg(selection));
  EXPECT_EQ(panel->GetHelpId(), HeightGridPropDlg::kSelectionHelpId);
  EXPECT_TRUE(Enabled(HeightGrid::kPropHeight)) << "outside point editing";

  scene->Flags().SetSubObjectMode(true);
  panel->UpdateValues();
  EXPECT_FALSE(Enabled(HeightGrid::kPropHeight)) << "editing points, none selected";

  std::vector<int32_t> ids;
  grid->ListSubObjects(ids);
  // Calling front() on an empty list is undefined, so the test has to stop here.
  ASSERT_FALSE(ids.empty());
  scene->Selection().SelectSubObjects({SubObjectRef(grid, ids.front())});
  panel->UpdateValues();
  EXPECT_TRUE(Enabled(HeightGrid::kPropHeight)) << "editing points, one selected";
  // Point editing ends before the options panel opens; otherwise the mode could be what turns
  // "Height" off there.
  scene->Flags().SetSubObjectMode(false);

  PropRecordList options = HeightGrid::ClassPropList();
  Show<HeightGridPropDlg>(new HeightGridPropDlg(&options, kClassHeightGrid));
  EXPECT_EQ(panel->GetHelpId(), HeightGridPropDlg::kListHelpId);
  EXPECT_FALSE(Enabled(HeightGrid::kPropHeight)) << "in the options";
}

TEST_F(TerrainRectPanelTest, MapSizesAreOffInTheOptionsOnly) {
  NewMap();
  Show<HeightMapPropDlg>(new HeightMapPropDlg(selection));
  EXPECT_EQ(panel->GetHelpId(), HeightMapPropDlg::kSelectionHelpId);
  EXPECT_TRUE(Enabled(HeightMap::kPropWidth));
  EXPECT_TRUE(Enabled(HeightMap::kPropLength));
  EXPECT_TRUE(Enabled(HeightMap::kPropHeight));

  PropRecordList options = HeightMap::ClassPropList();
  Show<HeightMapPropDlg>(new HeightMapPropDlg(&options, kClassHeightMap));
  EXPECT_EQ(panel->GetHelpId(), HeightMapPropDlg::kListHelpId);
  EXPECT_FALSE(Enabled(HeightMap::kPropWidth));
  EXPECT_FALSE(Enabled(HeightMap::kPropLength));
  EXPECT_TRUE(Enabled(HeightMap::kPropHeight));
}

TEST_F(TerrainRectPanelTest, TheRegistryMakesThesePanels) {
  NewGrid();
  InstallSmallPanelMakers();
  std::unique_ptr<PropDlg> grid(MakePropDlg(PanelRequest::ForSelection(kClassHeightGrid, selection)));
  // The cast also gives null when no panel was made, so this covers both a missing and a wrong
  // panel.
  EXPECT_NE(dynamic_cast<HeightGridPropDlg*>(grid.get()), nullptr);
  PropRecordList options = HeightMap::ClassPropList();
  std::unique_ptr<PropDlg> map(
      MakePropDlg(PanelRequest::ForList(kClassHeightMap, &options, kClassHeightMap)));
  EXPECT_NE(dynamic_cast<HeightMapPropDlg*>(map.get()), nullptr);
  // The makers are global and have to go again. The checks above are EXPECTs, which do not leave
  // the test, so this line is reached.
  RemoveSmallPanelMakers();
}

}  // namespace
