// The panels of curbs, cylinders, extrusions, dimensions, edgings, hedges,
// patio stairs, rock borders, road stripes and groups: the point height row
// of edgings and hedges follows point editing and the point selection, the
// total rise of patio stairs follows its automatic box, the cylinder's
// creation options are one choice in the add tool's options only, a group's
// "Ungroup" hands over to the main window's command, and the makers give
// each kind its panel and help topics.
#include "ui/smallshapepanels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/paving/edging.h"
#include "objects/paving/patiostairs.h"
#include "support/panelrecords.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// Each test here builds one panel at a time, either over scene objects or over a list of option
// records, and checks its rows, help topic or outgoing commands. Show makes the new panel the
// fixture's current one, and Enabled then asks that panel for a row by id. NewEdging and NewStairs
// put real objects into the scene, while probes carry hand-made records where no real shape is
// needed. Editing mode and the point selection live in the scene, so a test sets them before
// building the panel or refreshes the panel afterwards.
class SmallShapePanelsTest : public PanelSceneTest {
 protected:
  // The creators are registered before any test body runs, since the helpers below create objects
  // by class id. The probe creator is registered by address, so it has to be a member that lasts
  // as long as the test.
  SmallShapePanelsTest() : groupProbes(kClassGroup) {
    registry.Register(GetCreatorEdging());
    registry.Register(GetCreatorPatioStairs());
    registry.Register(&groupProbes);
  }
  // The panel goes first, while the probe creator and the base fixture with its scene still exist.
  ~SmallShapePanelsTest() override { panel.reset(); }

  // Takes ownership of the panel and returns it under its own type, so a test can call members
  // that PropDlg may lack. The reference is good only until the next Show, which deletes the
  // panel.
  template <class T>
  T& Show(T* made) {
    panel.reset(made);
    EXPECT_TRUE(panel->Create(nullptr));
    return *made;
  }

  // A missing row is reported as a failure and then read as disabled, so a check that expects a
  // disabled row cannot pass unnoticed on a wrong id.
  bool Enabled(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row && row->IsEnabled();
  }

  // An L of two legs, 120 long each. Its three points must match the three kPointLine entries the
  // callers pass with it.
  static std::vector<Point3> Path() {
    return {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)};
  }

  // The edging is fully shaped before it joins the scene, and it is left selected, which NewStairs
  // does not do.
  Edging* NewEdging() {
    auto* edging = static_cast<Edging*>(table.CreateControl(kClassEdging));
    edging->InitFromPoints(Path(), std::vector<int32_t>(3, kPointLine), false,
                           Edging::ClassPropList());
    scene->AddObject(*edging, true);
    scene->SelectObjects({edging});
    return edging;
  }

  PatioStairs* NewStairs(bool autoRise) {
    auto* stairs = static_cast<PatioStairs*>(table.CreateControl(kClassPatioStairs));
    stairs->InitFromPoints(Path(), std::vector<int32_t>(3, kPointLine), false,
                           PatioStairs::ClassPropList());
    // The box is stored as the text "1" or "0", and is set before a panel reads the object.
    stairs->SetProp(PatioStairs::kPropAutoTotalRise,
                    autoRise ? QStringLiteral("1") : QStringLiteral("0"));
    scene->AddObject(*stairs, true);
    return stairs;
  }

  ClassIdCreator<PanelProbe> groupProbes;
  std::unique_ptr<PropDlg> panel;
};

// The row is disabled in just one of the four combinations: points are being edited and none is
// selected. Outside point editing the height applies whatever selection is left over.
TEST_F(SmallShapePanelsTest, PointHeightFollowsPointEditingAndThePointSelection) {
  struct Case {
    const char* name;
    bool editing;
    bool pointSelected;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"not editing points", false, false, true},
      {"editing, no point selected", true, false, false},
      {"editing, a point selected", true, true, true},
      {"not editing, a point left selected", false, true, true},
  };
  using Make = std::function<PropDlg*(const std::vector<Object*>&)>;
  // Both panel classes are built over the same edging, so the table of cases runs twice, eight
  // panels in all.
  const std::vector<std::pair<const char*, Make>> panels = {
      {"edging", [](const std::vector<Object*>& s) { return new EdgingPropDlg(s); }},
      {"hedge", [](const std::vector<Object*>& s) { return new HedgePropDlg(s); }},
  };
  Edging* edging = NewEdging();
  std::vector<int32_t> points;
  edging->ListSubObjects(points);
  // Stops the test here, because front() and back() below are undefined on an empty list.
  ASSERT_FALSE(points.empty());
  for (const auto& [kind, make] : panels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kind << ": " << c.name);
      // Clears what the previous case selected; without it the hedge's first cases would start
      // with the edging's last point still selected. Mode and selection are both set before Show
      // builds the panel.
      scene->Selection().DeselectSubObjects(nullptr);
      scene->Flags().SetSubObjectMode(c.editing);
      if (c.pointSelected)
        scene->Selection().SelectSubObjects({SubObjectRef(edging, points.front())});
      Show(make({edging}));
      EXPECT_EQ(Enabled(PointHeightPropDlg::kHeightId), c.enabled);
      ASSERT_NE(static_cast<ShapePropDlg*>(panel.get())->GetEditPointsToggle(), nullptr);
    }
  }
  // The refresh follows a change of the point selection.
  scene->Flags().SetSubObjectMode(true);
  // This panel is built with no point selected and then kept, so only RefreshValues can enable the
  // row.
  scene->Selection().DeselectSubObjects(nullptr);
  Show(new EdgingPropDlg(std::vector<Object*>{edging}));
  EXPECT_FALSE(Enabled(PointHeightPropDlg::kHeightId));
  scene->Selection().SelectSubObjects({SubObjectRef(edging, points.back())});
  panel->RefreshValues();
  EXPECT_TRUE(Enabled(PointHeightPropDlg::kHeightId));
  scene->Flags().SetSubObjectMode(false);

  // The add tool's options: the new edging's height.
  PropRecordList options = Edging::ClassPropList();
  Show(new EdgingPropDlg(&options, kClassEdging));
  EXPECT_TRUE(Enabled(PointHeightPropDlg::kHeightId));
}

// The row is disabled only when the whole selection is automatic; one staircase set by hand among
// automatic ones is enough to enable it.
TEST_F(SmallShapePanelsTest, TotalRiseIsEnabledExactlyWhileAutomaticRiseIsOff) {
  struct Case {
    const char* name;
    std::vector<bool> autoRise;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"automatic", {true}, false},
      {"by hand", {false}, true},
      {"mixed", {true, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Object*> selection;
    // Stairs from earlier cases stay in the scene, but the panel is given only this case's own, so
    // the cases don't mix.
    for (bool autoRise : c.autoRise) selection.push_back(NewStairs(autoRise));
    Show(new PatioStairsPropDlg(selection));
    EXPECT_EQ(Enabled(PatioStairsPropDlg::kTotalRiseId), c.enabled);
  }

  // In the add tool's options the row follows the box as it is clicked.
  PropRecordList options = PatioStairs::ClassPropList();
  options.SetValue(PatioStairsPropDlg::kAutoRiseId, QStringLiteral("1"));
  auto& shown = Show(new PatioStairsPropDlg(&options, kClassPatioStairs));
  EXPECT_FALSE(Enabled(PatioStairsPropDlg::kTotalRiseId));
  // The box starts at "1", so one toggle must write "0" into the options and enable the row in the
  // same panel, without building it again.
  static_cast<UICheckbox*>(shown.FindControl(PatioStairsPropDlg::kAutoRiseId))->Toggle();
  Settle();
  EXPECT_EQ(options.GetString(PatioStairsPropDlg::kAutoRiseId, QString()), QStringLiteral("0"));
  EXPECT_TRUE(Enabled(PatioStairsPropDlg::kTotalRiseId));
}

TEST_F(SmallShapePanelsTest, CylinderCreationOptionsAreOneChoiceInTheOptionsOnly) {
  // Returns fresh records on each call, so the option list and the probe further down start alike,
  // with centre-corner on and two-corners off.
  auto records = [] {
    return std::vector<PropRecord>{
        Title(),
        PropRecord(17, QStringLiteral("Creation Options"), kUIGroup, QStringLiteral("1"),
                   QString()),
        Check(CylinderPropDlg::kCenterCornerId, "1"),
        Check(CylinderPropDlg::kTwoCornersId, "0"),
    };
  };
  struct Case {
    int32_t pressed;
    const char* centerCorner;
    const char* twoCorners;
  };
  // From 1/0 the presses lead to 0/1, 0/1 and 1/0. A plain toggle would give 0/0 on the second
  // press, leaving no choice at all.
  const std::vector<Case> presses = {
      {CylinderPropDlg::kTwoCornersId, "0", "1"},
      {CylinderPropDlg::kTwoCornersId, "0", "1"},  // pressed again: stays on
      {CylinderPropDlg::kCenterCornerId, "1", "0"},
  };
  PropRecordList options;
  for (const PropRecord& record : records()) options.Add(record);
  auto& shown = Show(new CylinderPropDlg(&options, kClassCylinder));
  EXPECT_EQ(shown.GetHelpId(), CylinderPropDlg::kListHelpId);
  for (const Case& c : presses) {
    SCOPED_TRACE(c.pressed);
    shown.OnButton(c.pressed);
    EXPECT_EQ(options.GetString(CylinderPropDlg::kCenterCornerId, QString()),
              QString::fromUtf8(c.centerCorner));
    EXPECT_EQ(options.GetString(CylinderPropDlg::kTwoCornersId, QString()),
              QString::fromUtf8(c.twoCorners));
  }

  // Over selected objects a press of either id changes no other value.
  PanelProbe* probe = NewProbe(records());
  // Both values start at "1", a state the one-choice rule never produces. If a press applied that
  // rule here, one of them would drop to "0".
  probe->values[CylinderPropDlg::kCenterCornerId] = QStringLiteral("1");
  probe->values[CylinderPropDlg::kTwoCornersId] = QStringLiteral("1");
  auto& selected = Show(new CylinderPropDlg(std::vector<Object*>{probe}));
  EXPECT_EQ(selected.GetHelpId(), CylinderPropDlg::kSelectionHelpId);
  selected.OnButton(CylinderPropDlg::kCenterCornerId);
  selected.OnButton(CylinderPropDlg::kTwoCornersId);
  Settle();
  EXPECT_EQ(probe->values[CylinderPropDlg::kCenterCornerId], QStringLiteral("1"));
  EXPECT_EQ(probe->values[CylinderPropDlg::kTwoCornersId], QStringLiteral("1"));
}

TEST_F(SmallShapePanelsTest, UngroupHandsTheSelectionToTheMainWindow) {
  PanelProbe* group = NewProbe({Title(), ButtonRow(GroupPropDlg::kUngroupId)}, kClassGroup);
  auto& shown = Show(new GroupPropDlg(std::vector<Object*>{group}));
  EXPECT_EQ(shown.GetHelpId(), GroupPropDlg::kGroupHelpId);
  // The ids on either side of the button must do nothing. Settle comes before the check so that a
  // command sent with a delay would be seen too.
  shown.OnButton(GroupPropDlg::kUngroupId - 1);
  shown.OnButton(GroupPropDlg::kUngroupId + 1);
  Settle();
  EXPECT_TRUE(commands.empty());
  shown.OnButton(GroupPropDlg::kUngroupId);
  Settle();
  // Comparing the whole list also proves that the command was sent exactly once.
  EXPECT_EQ(commands, std::vector<int>{GroupPropDlg::kUngroupCommand});
}

TEST_F(SmallShapePanelsTest, MakersGiveEachKindItsPanelAndHelpTopics) {
  struct Case {
    int kind;
    std::function<bool(PropDlg*)> isOwn;
    int listHelp;  // -1: the list form shows generically
    int selectionHelp;
  };
  // The null pointer only carries the panel type into the lambda and is never dereferenced; the
  // returned function tests a panel against that type with dynamic_cast.
  auto is = [](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    return std::function<bool(PropDlg*)>([](PropDlg* p) { return dynamic_cast<T*>(p) != nullptr; });
  };
  const std::vector<Case> cases = {
      {kClassCurb, is((CurbPropDlg*)nullptr), 0, 0},
      {kClassCurbRamp, is((CurbRampPropDlg*)nullptr), 0, 0},
      {kClassCylinder, is((CylinderPropDlg*)nullptr), 703, 704},
      {kClassExtrusion, is((ExtrusionPropDlg*)nullptr), 705, 706},
      {kClassDimension, is((DimensionPropDlg*)nullptr), 830, 831},
      {kClassEdging, is((EdgingPropDlg*)nullptr), 675, 676},
      {kClassHedge, is((HedgePropDlg*)nullptr), 677, 678},
      {kClassPatioStairs, is((PatioStairsPropDlg*)nullptr), 603, 604},
      {kClassRockBorder, is((RockBorderPropDlg*)nullptr), 685, 686},
      {kClassRoadStripe, is((RoadStripePropDlg*)nullptr), 0, 0},
      {kClassGroup, is((GroupPropDlg*)nullptr), -1, 624},
  };
  // One probe serves every kind, so it is the kind in the request that has to choose the panel.
  PanelProbe* probe = NewProbe({Title(), Group()});
  PropRecordList list;
  list.Add(Title());
  // The makers are installed outside the fixture's own state, so each install is paired with a
  // removal.
  InstallSmallPanelMakers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<PropDlg> options(MakePropDlg(PanelRequest::ForList(c.kind, &list, c.kind)));
    ASSERT_NE(options, nullptr);
    // For groups listHelp is -1, so the list form must exist but must not be a GroupPropDlg; every
    // other kind must get its own class.
    EXPECT_EQ(c.isOwn(options.get()), c.listHelp >= 0);
    if (c.listHelp >= 0) EXPECT_EQ(options->GetHelpId(), c.listHelp);
    std::unique_ptr<PropDlg> selected(MakePropDlg(PanelRequest::ForSelection(c.kind, {probe})));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(c.isOwn(selected.get()));
    EXPECT_EQ(selected->GetHelpId(), c.selectionHelp);
  }
  // The add-cylinder tool may name a topic of its own.
  std::unique_ptr<PropDlg> named(
      MakePropDlg(PanelRequest::ForList(kClassCylinder, &list, kClassCylinder, 703)));
  EXPECT_EQ(named->GetHelpId(), 703);
  RemoveSmallPanelMakers();

  // Real edgings and patio stairs ask for these panels.
  Edging* edging = NewEdging();
  PatioStairs* stairs = NewStairs(true);
  InstallSmallPanelMakers();
  std::unique_ptr<PropDlg> edgingPanel(MakePropDlg(edging->GetPanelRequest({edging})));
  std::unique_ptr<PropDlg> stairsPanel(MakePropDlg(stairs->GetPanelRequest({stairs})));
  // Both panels are already built, so the makers can go before the types are checked.
  RemoveSmallPanelMakers();
  EXPECT_NE(dynamic_cast<EdgingPropDlg*>(edgingPanel.get()), nullptr);
  EXPECT_NE(dynamic_cast<PatioStairsPropDlg*>(stairsPanel.get()), nullptr);
}

}  // namespace
