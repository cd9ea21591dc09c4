// The retaining wall's panel over real walls and over the add tool's
// options: "Stepped" and "Auto wall height" exclude each other, the point
// rows follow point editing and the point selection, the cap rows follow
// the cap types of the selected walls, and the panel registry makes this
// panel for the wall's requests with its help topics.

#include "ui/retwallpropdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/terrain/retwall.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/uilists.h"

namespace {

constexpr int32_t kCapMaterialLast = 30;

class RetWallPanelTest : public PanelSceneTest {
 protected:
  RetWallPanelTest() { registry.Register(GetCreatorRetWall()); }
  ~RetWallPanelTest() override { panel.reset(); }

  // A wall of three points in the scene, selected.
  RetWall* NewWall(RetWallSettings settings = RetWallSettings()) {
    auto* wall = static_cast<RetWall*>(table.CreateControl(kClassRetWall));
    const std::vector<Point3> points = {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)};
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false,
                         settings);
    scene->AddObject(*wall, true);
    walls.push_back(wall);
    scene->SelectObjects(walls);
    return wall;
  }

  RetWallPropDlg& ShowSelection() {
    panel = std::make_unique<RetWallPropDlg>(walls);
    EXPECT_TRUE(panel->Create(nullptr));
    return *panel;
  }
  RetWallPropDlg& ShowOptions() {
    panel = std::make_unique<RetWallPropDlg>(&options, kClassRetWall);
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
  // The rows of the cap's plan appearance that the panel has.
  std::vector<int32_t> CapAppearanceRows() const {
    std::vector<int32_t> ids;
    for (int32_t id = RetWall::kPropCapMaterial; id <= kCapMaterialLast; ++id) {
      if (panel->FindControl(id)) ids.push_back(id);
    }
    return ids;
  }

  // A copy of the add tool's options, so that the program's list stays as
  // it is.
  PropRecordList options = RetWall::ClassPropList();
  std::vector<Object*> walls;
  std::unique_ptr<RetWallPropDlg> panel;
};

TEST_F(RetWallPanelTest, SteppedAndAutomaticHeightExcludeEachOther) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, bool>> walls;  // stepped, automatic height
    bool steppedEnabled;
    bool autoEnabled;
    bool heightEnabled;
  };
  const std::vector<Case> cases = {
      {"neither", {{false, false}}, true, true, true},
      {"stepped", {{true, false}}, true, false, true},
      {"automatic height", {{false, true}}, false, true, false},
      // A mixed box is not unchecked: the other option waits.
      {"stepped and not", {{true, false}, {false, false}}, true, false, true},
      {"automatic and not", {{false, true}, {false, false}}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walls.clear();
    for (const auto& [stepped, autoHeight] : c.walls) {
      RetWallSettings settings;
      settings.stepped = stepped;
      settings.autoWallHeight = autoHeight;
      NewWall(settings);
    }
    ShowSelection();
    EXPECT_EQ(Enabled(RetWall::kPropStepped), c.steppedEnabled);
    EXPECT_EQ(Enabled(RetWall::kPropAutoWallHeight), c.autoEnabled);
    EXPECT_EQ(Enabled(RetWall::kPropHeight), c.heightEnabled);
    // Outside point editing the corner kind is neither shown nor offered.
    EXPECT_TRUE(Hidden(RetWall::kPropCornerType));
    EXPECT_FALSE(Enabled(RetWall::kPropCornerType));
  }

  // In the add tool's options the same rules hold.
  for (const Case& c : {cases[0], cases[1], cases[2]}) {
    SCOPED_TRACE(std::string("options, ") + c.name);
    options.SetValue(RetWall::kPropStepped, QString::number(c.walls[0].first ? 1 : 0));
    options.SetValue(RetWall::kPropAutoWallHeight, QString::number(c.walls[0].second ? 1 : 0));
    ShowOptions();
    EXPECT_EQ(panel->GetHelpId(), RetWallPropDlg::kListHelpId);
    EXPECT_EQ(Enabled(RetWall::kPropStepped), c.steppedEnabled);
    EXPECT_EQ(Enabled(RetWall::kPropAutoWallHeight), c.autoEnabled);
    EXPECT_EQ(Enabled(RetWall::kPropHeight), c.heightEnabled);
  }
}

TEST_F(RetWallPanelTest, CheckingSteppedInThePanelDisablesAutomaticHeight) {
  RetWall* wall = NewWall();
  RetWallPropDlg& shown = ShowSelection();
  EXPECT_EQ(shown.GetHelpId(), RetWallPropDlg::kSelectionHelpId);
  // What a click on the box reports.
  static_cast<UICheckbox*>(shown.FindControl(RetWall::kPropStepped))->Toggle();
  Settle();
  EXPECT_TRUE(wall->GetStepped());
  // The next frame's refresh.
  shown.RefreshValues();
  EXPECT_FALSE(Enabled(RetWall::kPropAutoWallHeight));
  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(wall->GetStepped());
  shown.RefreshValues();
  EXPECT_TRUE(Enabled(RetWall::kPropAutoWallHeight));
}

TEST_F(RetWallPanelTest, PointRowsActOnTheSelectedPointsWhilePointsAreEdited) {
  RetWall* wall = NewWall();
  RetWallPropDlg& shown = ShowSelection();
  scene->Flags().SetSubObjectMode(true);
  shown.RefreshValues();
  // Editing points, none selected: shown, but nothing to act on.
  EXPECT_FALSE(Hidden(RetWall::kPropCornerType));
  EXPECT_FALSE(Enabled(RetWall::kPropCornerType));
  EXPECT_FALSE(Enabled(RetWall::kPropHeight));

  std::vector<int32_t> ids;
  wall->ListSubObjects(ids);
  ASSERT_FALSE(ids.empty());
  scene->Selection().SelectSubObjects({SubObjectRef(wall, ids.front())});
  shown.RefreshValues();
  EXPECT_TRUE(Enabled(RetWall::kPropCornerType));
  EXPECT_TRUE(Enabled(RetWall::kPropHeight));

  // Automatic heights leave no height to edit, and no corner either.
  wall->SetProp(RetWall::kPropAutoWallHeight, QStringLiteral("1"));
  shown.RefreshValues();
  EXPECT_FALSE(Enabled(RetWall::kPropCornerType));
  EXPECT_FALSE(Enabled(RetWall::kPropHeight));
  wall->SetProp(RetWall::kPropAutoWallHeight, QStringLiteral("0"));

  // Point editing ends: the corner row goes, the height is the walls'.
  scene->Flags().SetSubObjectMode(false);
  shown.RefreshValues();
  EXPECT_TRUE(Hidden(RetWall::kPropCornerType));
  EXPECT_FALSE(Enabled(RetWall::kPropCornerType));
  EXPECT_TRUE(Enabled(RetWall::kPropHeight));
}

TEST_F(RetWallPanelTest, CapRowsFollowTheCapTypesOfTheSelectedWalls) {
  using K = RetWall::CopingKind;
  struct Case {
    const char* name;
    std::vector<K> types;
    bool appearance;  // the cap's plan appearance
    bool sizes;       // divider, height and overhang
  };
  const std::vector<Case> cases = {
      {"flat", {RetWall::kCopingFlat}, true, true},
      {"rough cut", {RetWall::kCopingRoughCut}, true, true},
      {"seamless", {RetWall::kCopingSeamless}, false, true},
      {"none", {RetWall::kCopingNone}, false, false},
      {"bullnose and seamless", {RetWall::kCopingBullnose, RetWall::kCopingSeamless}, false, true},
      {"seamless and none", {RetWall::kCopingSeamless, RetWall::kCopingNone}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walls.clear();
    for (K type : c.types) {
      RetWallSettings settings;
      settings.copingType = type;
      NewWall(settings);
    }
    ShowSelection();
    const std::vector<int32_t> appearance = CapAppearanceRows();
    ASSERT_FALSE(appearance.empty());
    for (int32_t id : appearance) EXPECT_EQ(Enabled(id), c.appearance) << id;
    EXPECT_EQ(Enabled(RetWall::kPropCopingHeight), c.sizes);
    EXPECT_EQ(Enabled(RetWall::kPropCopingOverhang), c.sizes);
    // The type can always be changed back.
    EXPECT_TRUE(Enabled(RetWall::kPropCopingType));
    // The wall's own rows are not the cap's business.
    EXPECT_TRUE(Enabled(RetWall::kPropWidth));
  }

  // The options are a plain cap whatever type they name.
  options.SetValue(RetWall::kPropCopingType, QString::number(RetWall::kCopingNone));
  ShowOptions();
  for (int32_t id : CapAppearanceRows()) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(RetWall::kPropCopingHeight));
}

TEST_F(RetWallPanelTest, TheRegistryMakesThisPanelForTheWallsRequests) {
  NewWall();
  InstallSmallPanelMakers();
  struct Case {
    const char* name;
    PanelRequest request;
    int helpId;
  };
  const std::vector<Case> cases = {
      {"options", PanelRequest::ForList(kClassRetWall, &options, kClassRetWall),
       RetWallPropDlg::kListHelpId},
      {"selection", PanelRequest::ForSelection(kClassRetWall, walls),
       RetWallPropDlg::kSelectionHelpId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PropDlg> made(MakePropDlg(c.request));
    auto* wallPanel = dynamic_cast<RetWallPropDlg*>(made.get());
    ASSERT_NE(wallPanel, nullptr);
    EXPECT_EQ(wallPanel->GetHelpId(), c.helpId);
  }
  // A selection request without walls has nothing to show.
  EXPECT_EQ(MakeRetWallPropDlg(PanelRequest::ForSelection(kClassRetWall, {})), nullptr);
  RemoveSmallPanelMakers();
}

}  // namespace
