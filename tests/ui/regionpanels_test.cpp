// The panels of regions, paths, roads, patios, overlays and path graders
// over probe objects and over the add tools' options: which rows each
// enables and shows for the values of its objects, what its edit-mode
// toggles do to the objects, the scene's point editing and its current
// tool; and over regions and graders themselves, that the modes the panels
// set stay on the objects.
// A height grid in the scene stands in for any object whose points can be
// selected while the scene edits sub-objects.

#include "ui/regionpanels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "objects/paving/patio.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/region.h"
#include "support/panelrecords.h"
#include "support/panelscene.h"
#include "ui/smallpanels.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "util/edition.h"

namespace {

// Builds lists of property records, lays a panel over them, drives it with OnButton, OnControl and
// UpdateValues, and then reads back the rows, the scene's tool, its sub-object mode and the
// objects' edit modes. The records reach a panel by two routes: copied into probe objects for the
// selection form, or added to the fixture's options list for the add tool's form. PanelRowsTest
// owns the one panel under test, and the fixtures built on it supply probes, real regions and
// graders, or another edition. Edit-mode accessors and the edition outlast a single test, so the
// fixtures that change them destroy the panel first and then put the settings back.
PropRecord CurveTypeRow(int32_t id) {
  return PropRecord::InitIndex(id, 0, kUICurveType,
                               QStringLiteral("Curve type,Line,Spline,Bezier,Bezier Corner"),
                               QString(), 0);
}

// A row whose kind does not matter to the rules: a check box.
std::vector<PropRecord> Rows(int32_t first, int32_t last) {
  // Both ends count, so callers pass an id minus one to stop before a row that needs its own kind.
  // If first is greater than last, the result is empty.
  std::vector<PropRecord> rows;
  for (int32_t id = first; id <= last; ++id) rows.push_back(Check(id, "1"));
  return rows;
}

// The two arguments must be different vectors, because inserting a vector's own range into itself
// is undefined.
void Append(std::vector<PropRecord>& records, const std::vector<PropRecord>& more) {
  records.insert(records.end(), more.begin(), more.end());
}

using R = RegionPropDlg;
using P = PathPropDlg;
using Rd = RoadPropDlg;
using Pt = PatioPropDlg;
using O = OverlayPropDlg;
using G = PathGraderPropDlg;

// A region's rows: plan appearance, points, curve type, corner type and the
// border with its own plan appearance, inset and width.
std::vector<PropRecord> RegionRecords(const char* addBorder) {
  std::vector<PropRecord> records = {Title(),
                                     Group(),
                                     Check(R::kPlanAppearanceId, "1"),
                                     ToggleRow(R::kEditPointsId),
                                     CurveTypeRow(R::kCurveTypeId),
                                     Check(R::kCornerTypeId, "1"),
                                     Check(R::kAddBorderId, addBorder)};
  // Plain check boxes fill the ids up to the toggle. The border test walks this same range one id
  // at a time, so a gap here would fail it.
  Append(records, Rows(R::kBorderAppearanceId, R::kEditBorderId - 1));
  // State casts this row to UIToggle, so it cannot be one of the filler check boxes.
  records.push_back(ToggleRow(R::kEditBorderId));
  return records;
}

std::vector<PropRecord> PathRecords(const char* customDirection) {
  // The border is on throughout, so the custom direction is the one value that differs between
  // callers.
  std::vector<PropRecord> records = RegionRecords("1");
  records.push_back(Check(P::kCustomDirectionId, customDirection));
  records.push_back(Check(P::kClosedId, "0"));
  // The path test walks from kClosedId to kDirectionCurveTypeId one id at a time and Row fails on
  // a missing id, so this row in between needs a record too.
  records.push_back(Check(P::kClosedId + 1, "1"));
  records.push_back(ToggleRow(P::kEditDirectionId));
  records.push_back(CurveTypeRow(P::kDirectionCurveTypeId));
  return records;
}

// A road's rows: the region's without its options and border, then the
// sidewalk's and the curb's.
std::vector<PropRecord> RoadRecords(const char* addSidewalk, const char* curbType) {
  std::vector<PropRecord> records = {Title(), Group(), Check(R::kPlanAppearanceId, "1"),
                                     ToggleRow(R::kEditPointsId), CurveTypeRow(R::kCurveTypeId)};
  // This stops just before the Add Sidewalk row, whose value the caller chooses. The next fill
  // starts just after it.
  Append(records, Rows(Rd::kSidewalkAppearanceId, Rd::kAddSidewalkId - 1));
  records.push_back(Check(Rd::kAddSidewalkId, addSidewalk));
  Append(records, Rows(Rd::kAddSidewalkId + 1, Rd::kCurbTypeId - 1));
  // The value is an index into the names after the label: "0" is None and "1" is Standard.
  records.push_back(List(Rd::kCurbTypeId, curbType, "Curb type,None,Standard,Standard w/Gutter"));
  records.push_back(Check(Rd::kCurbWidthId, "1"));
  records.push_back(ToggleRow(Rd::kEditSidewalkId));
  return records;
}

std::vector<PropRecord> PatioRecords(const char* borderType) {
  std::vector<PropRecord> records = {Title(),
                                     Group(),
                                     Check(Pt::kPlanAppearanceId, "1"),
                                     ToggleRow(Pt::kEditPointsId),
                                     CurveTypeRow(Pt::kCurveTypeId),
                                     Check(Pt::kCornerTypeId, "1")};
  Append(records, Rows(Pt::kBorderAppearanceId, Pt::kBorderDividerId));
  // The value indexes the names after the label: "0" None, "1" Flat, "2" Bullnose, "3" Seamless.
  records.push_back(
      List(Pt::kBorderTypeId, borderType, "Border type,None,Flat,Bullnose,Seamless,Rough cut"));
  Append(records, Rows(Pt::kBorderLengthId, Pt::kBorderOverhangId));
  records.push_back(ToggleRow(Pt::kEditBorderId));
  return records;
}

std::vector<PropRecord> OverlayRecords(const char* scaleEvenly) {
  return {Title(),
          Group(),
          Check(O::kPictureId, "1"),
          Check(O::kLengthId - 1, "1"),
          Check(O::kLengthId, "1"),
          Check(O::kScaleEvenlyId, scaleEvenly),
          ToggleRow(O::kResizeId)};
}

// There are two pairs of a toggle and a curve type, one for the points and one for the heights, so
// a test can see one pair give way to the other.
std::vector<PropRecord> PathGraderRecords() {
  return {Title(),
          Group(),
          ToggleRow(G::kEditPointsId),
          CurveTypeRow(G::kCurveTypeId),
          ToggleRow(G::kEditHeightsId),
          CurveTypeRow(G::kHeightCurveTypeId),
          Check(G::kHeightId, "1")};
}

// Plain int copies of the toggle states, so that the case tables can hold them and compare them
// with what State returns.
constexpr int kOff = UIToggle::kOff;
constexpr int kOn = UIToggle::kOn;
constexpr int kDisabled = UIToggle::kDisabled;

// A panel under test and the state of its rows.
class PanelRowsTest : public PanelSceneTest {
 protected:
  // Starts from a known tool. Tests that end a border, sidewalk or resize mode expect to find the
  // move tool current again.
  PanelRowsTest() { scene->SetTool(kClassMoveTool); }
  ~PanelRowsTest() override { panel.reset(); }

  // Takes ownership of the panel. The reference it returns holds until the next Show or
  // ShowOptions, or until the panel is reset.
  template <class Panel>
  Panel& Show(Panel* made) {
    // The caller has already constructed the new panel when the previous one is destroyed here, so
    // for a moment both exist.
    panel.reset(made);
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // returns a reference.
    EXPECT_TRUE(panel->Create(nullptr));
    return *made;
  }

  // Reports a missing row as a failure but still returns null, so callers test the pointer and the
  // test runs on instead of crashing.
  UIControl* Row(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row;
  }
  // A missing row reads as disabled. Row has already recorded the failure, so an expectation of
  // "disabled" cannot hide it.
  bool Enabled(int32_t id) const {
    UIControl* row = Row(id);
    return row && row->IsEnabled();
  }
  bool Hidden(int32_t id) const {
    UIControl* row = Row(id);
    return row && row->IsHidden();
  }
  // Returns -2 when the row is missing or is not a toggle. Both cases also record a failure, since
  // the cast of a null row gives null too.
  int State(int32_t id) const {
    auto* toggle = dynamic_cast<UIToggle*>(Row(id));
    EXPECT_NE(toggle, nullptr) << "no toggle " << id;
    return toggle ? toggle->GetState() : -2;
  }

  std::unique_ptr<PropDlg> panel;
};

// Stands probes in for objects of the real classes. A panel finds an object's edit mode through
// the accessors registered for its class id, so a test can press a toggle and read the result
// straight from the probe.
class RegionPanelsTest : public PanelRowsTest {
 protected:
  // Setup and teardown both walk this list, so a class added here gets its creator, its accessors
  // and their removal together.
  static constexpr int kKinds[] = {kClassRegion,  kClassPath,      kClassRoad,      kClassPatio,
                                   kClassOverlay, kClassRoadDecal, kClassPathGrader};

  RegionPanelsTest() {
    // EditPoints needs a real height grid, whose sub-objects can be selected. The probes play the
    // panels' own objects.
    registry.Register(GetCreatorHeightGrid());
    for (int classId : kKinds) {
      creators.push_back(std::make_unique<ClassIdCreator<PanelProbe>>(classId));
      // The registry gets a raw pointer while the fixture keeps ownership. Growing the vector
      // moves the unique_ptrs, not the creators, so pointers registered earlier stay valid.
      registry.Register(creators.back().get());
      // Both casts are unchecked, so while these accessors are set, an object of one of these
      // classes must be a PanelProbe when a panel reads or sets its mode.
      SetEditModeAccess(
          classId,
          {[](const Object& object) { return static_cast<const PanelProbe&>(object).editMode; },
           [](Object& object, int mode) { static_cast<PanelProbe&>(object).editMode = mode; }});
    }
    for (int classId : {kClassSidewalkTool, kClassCopingTool, kClassResizeOverlayTool}) {
      tools.push_back(std::make_unique<TestToolCreator>(classId));
      registry.Register(tools.back().get());
    }
  }
  ~RegionPanelsTest() override {
    // The base destructor resets the panel too, but by then this class's members are gone,
    // including the options list that a panel may have been made over.
    panel.reset();
    // Empty accessors replace the lambdas, so no later test has an object of these classes cast to
    // PanelProbe.
    for (int classId : kKinds) SetEditModeAccess(classId, {});
  }

  // Probes of a class over the records, one per edit mode given.
  std::vector<Object*> Probes(int classId, const std::vector<PropRecord>& records,
                              const std::vector<int>& modes = {0}) {
    // One probe is made for each entry in modes: {0, 0} gives two over the same records, and the
    // default gives one in mode 0.
    std::vector<Object*> out;
    for (int mode : modes) {
      PanelProbe* probe = NewProbe(records, classId);
      // The mode is set before the caller builds a panel over the probe, so the panel meets the
      // object already in that mode.
      probe->editMode = mode;
      out.push_back(probe);
    }
    return out;
  }
  // Reads the probe's field directly, not through the panel, so it shows what reached the object.
  static int ModeOf(Object* object) { return static_cast<PanelProbe*>(object)->editMode; }

  // The add tool's options over the records.
  template <class Panel>
  Panel& ShowOptions(const std::vector<PropRecord>& records, int classId) {
    // The old panel may have been made over the same options member, so it goes before the list is
    // replaced.
    panel.reset();
    // Starts from an empty list, so the records of an earlier case do not mix with the new ones.
    options = PropRecordList();
    for (const PropRecord& record : records) options.Add(record);
    // The panel gets the address of the fixture's list, which lets a test read from options what
    // the panel wrote there.
    return Show(new Panel(&options, classId));
  }

  // Starts editing points and selects the given number of points of a
  // height grid in the scene (0: none).
  void EditPoints(size_t selected) {
    // The grid is made and selected on the first call and kept, so later calls change just its
    // selected points.
    if (!grid) {
      grid = static_cast<HeightGrid*>(table.CreateControl(kClassHeightGrid));
      grid->InitFromCorners(Point3(0, 0, 0), Point3(240, 0, 240));
      scene->AddObject(*grid, true);
      scene->SelectObjects({grid});
    }
    // Drops the points of an earlier call first, so that the number selected is exactly the one
    // asked for.
    scene->Selection().DeselectSubObjects(nullptr);
    std::vector<int32_t> ids;
    grid->ListSubObjects(ids);
    // A failed ASSERT returns from this helper but not from the test that called it.
    ASSERT_GE(ids.size(), selected);
    std::vector<SubObjectRef> chosen;
    for (size_t i = 0; i < selected; ++i) chosen.emplace_back(grid, ids[i]);
    scene->Selection().SelectSubObjects(chosen);
  }

  // Whether every row from first to last is enabled, or none is.
  bool AllEnabled(int32_t first, int32_t last) const {
    // Both ends are checked, and a missing id counts as disabled.
    for (int32_t id = first; id <= last; ++id)
      if (!Enabled(id)) return false;
    return true;
  }
  // Not the opposite of AllEnabled: a range with some rows on and some off gives false from both,
  // which is why the tests choose one or the other by case.
  bool NoneEnabled(int32_t first, int32_t last) const {
    for (int32_t id = first; id <= last; ++id)
      if (Enabled(id)) return false;
    return true;
  }

  // Owned here because the registry was given raw pointers to them.
  std::vector<std::unique_ptr<ClassIdCreator<PanelProbe>>> creators;
  std::vector<std::unique_ptr<TestToolCreator>> tools;
  // Null until the first EditPoints call, and created through the table.
  HeightGrid* grid = nullptr;
  // Backs a panel in the options form and receives its edits. It must not be replaced while such a
  // panel exists.
  PropRecordList options;
};

// ---- Regions.

TEST_F(RegionPanelsTest, RegionBorderRowsFollowAddBorderInEitherForm) {
  struct Case {
    const char* name;
    bool listForm;
    const char* addBorder;
    bool rowsEnabled;
    int editBorder;
  };
  // Edit Border needs both a border and selected regions: with addBorder "1" the options still
  // expect it disabled, while the regions expect it off but ready.
  const std::vector<Case> cases = {
      {"options without border", true, "0", false, kDisabled},
      {"options with border", true, "1", true, kDisabled},
      {"regions without border", false, "0", false, kDisabled},
      {"regions with border", false, "1", true, kOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PropRecord> records = RegionRecords(c.addBorder);
    // Both branches give a reference to the same type, so the conditional binds to the panel
    // itself and copies nothing.
    RegionPropDlg& shown = c.listForm ? ShowOptions<RegionPropDlg>(records, kClassRegion)
                                      : Show(new RegionPropDlg(Probes(kClassRegion, records)));
    EXPECT_EQ(shown.GetHelpId(), c.listForm ? R::kListHelpId : R::kSelectionHelpId);
    EXPECT_EQ(shown.GetBorderPanelId(), R::kBorderAppearanceId);
    // Comparing the chosen check with true demands all rows on or all rows off. For "regions
    // without border", NoneEnabled runs over the range and one enabled row fails the case.
    EXPECT_EQ(c.rowsEnabled ? AllEnabled(R::kBorderAppearanceId, R::kEditBorderId - 1)
                            : NoneEnabled(R::kBorderAppearanceId, R::kEditBorderId - 1),
              true);
    EXPECT_EQ(State(R::kEditBorderId), c.editBorder);
    EXPECT_EQ(State(R::kEditPointsId), c.listForm ? kDisabled : kOff);
  }
}

TEST_F(RegionPanelsTest, UncheckingAddBorderEndsTheBorderToolMode) {
  // With two regions the test can see that the mode reaches the whole selection and not just the
  // first object.
  std::vector<Object*> regions = Probes(kClassRegion, RegionRecords("1"), {0, 0});
  Show(new RegionPropDlg(regions));
  panel->OnButton(R::kEditBorderId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRegionBorderTool);
  EXPECT_EQ(State(R::kEditBorderId), kOn);
  EXPECT_EQ(ModeOf(regions[0]), R::kBorderMode);
  EXPECT_EQ(ModeOf(regions[1]), R::kBorderMode);

  // Acts as the user clearing the box while the border tool is still running, so the panel must
  // leave the mode as well as disable the rows.
  panel->OnControl(R::kAddBorderId, QStringLiteral("0"), true);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool) << "the tool before the border's";
  EXPECT_EQ(State(R::kEditBorderId), kDisabled);
  EXPECT_TRUE(NoneEnabled(R::kBorderAppearanceId, R::kEditBorderId - 1));
  // Mode 0 means that no editing is under way. The panel's own record of the mode must return
  // there along with the tool and the toggle.
  EXPECT_EQ(static_cast<RegionPropDlg&>(*panel).GetEditModes().GetEditMode(), 0);
}

TEST_F(RegionPanelsTest, RegionCornerTypeShowsWhilePointsAreEditedAndActsOnSelectedPoints) {
  std::vector<Object*> regions = Probes(kClassRegion, RegionRecords("1"));
  RegionPropDlg& shown = Show(new RegionPropDlg(regions));
  EXPECT_TRUE(Hidden(R::kCornerTypeId));
  EXPECT_FALSE(Enabled(R::kCornerTypeId));

  // "Edit Points" while the border is edited: the border tool gives way.
  panel->OnButton(R::kEditBorderId);
  // This goes straight from one mode to the other. The border tool must end and its toggle go off,
  // yet the toggle stays usable because the border is still there.
  panel->OnButton(R::kEditPointsId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_TRUE(shown.IsEditingPoints());
  EXPECT_EQ(State(R::kEditBorderId), kOff);
  // Mode 1 is point editing in these panels, so the region moves directly from kBorderMode to 1.
  EXPECT_EQ(ModeOf(regions[0]), 1);
  EXPECT_FALSE(Hidden(R::kCornerTypeId));
  EXPECT_FALSE(Enabled(R::kCornerTypeId)) << "no point selected";

  EditPoints(1);
  // The selection was changed in the scene and not through the panel, so the test asks for a
  // refresh before it reads the row.
  shown.UpdateValues();
  EXPECT_TRUE(Enabled(R::kCornerTypeId));

  // A second press of the same button ends point editing, and the corner type is hidden again.
  panel->OnButton(R::kEditPointsId);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_TRUE(Hidden(R::kCornerTypeId));
  EXPECT_FALSE(Enabled(R::kCornerTypeId));
}

// ---- Paths.

TEST_F(RegionPanelsTest, PathDirectionModeEditsTheDirectionLineAndEndsWithItsBox) {
  std::vector<Object*> paths = Probes(kClassPath, PathRecords("1"));
  PathPropDlg& shown = Show(new PathPropDlg(paths));
  EXPECT_EQ(shown.GetHelpId(), P::kSelectionHelpId);
  EXPECT_EQ(State(P::kEditDirectionId), kOff);
  EXPECT_TRUE(Hidden(P::kDirectionCurveTypeId));
  EXPECT_TRUE(AllEnabled(P::kClosedId, P::kClosedId + 1));

  panel->OnButton(P::kEditDirectionId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ModeOf(paths[0]), P::kDirectionMode);
  EXPECT_EQ(State(P::kEditDirectionId), kOn);
  EXPECT_FALSE(shown.IsEditingPoints()) << "the direction line is edited, not the outline";
  EXPECT_FALSE(Hidden(P::kDirectionCurveTypeId));
  // The outline's curve type gives way to the direction line's, so one of the two shows at a time
  // while points are edited.
  EXPECT_TRUE(Hidden(R::kCurveTypeId));
  EditPoints(1);
  shown.UpdateValues();
  EXPECT_TRUE(Enabled(P::kDirectionCurveTypeId));

  // "Edit Points" leaves the direction for the outline.
  panel->OnButton(R::kEditPointsId);
  // Both modes edit sub-objects, so the scene stays in that mode across the switch and just the
  // object's mode tells them apart.
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ModeOf(paths[0]), 1);
  EXPECT_EQ(State(P::kEditDirectionId), kOff);
  EXPECT_TRUE(Hidden(P::kDirectionCurveTypeId));
  EXPECT_FALSE(Hidden(R::kCurveTypeId));

  // Unchecking the custom direction ends its mode and disables its rows.
  panel->OnButton(P::kEditDirectionId);
  // The next steps prove nothing unless the direction mode is really on, so the test stops here if
  // it is not.
  ASSERT_EQ(State(P::kEditDirectionId), kOn);
  panel->OnControl(P::kCustomDirectionId, QStringLiteral("0"), true);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(State(P::kEditDirectionId), kDisabled);
  // The range takes in the closed row, the row after it, the toggle and the direction's curve
  // type.
  EXPECT_TRUE(NoneEnabled(P::kClosedId, P::kDirectionCurveTypeId));
  EXPECT_TRUE(Hidden(P::kDirectionCurveTypeId));

  ShowOptions<PathPropDlg>(PathRecords("1"), kClassPath);
  EXPECT_EQ(panel->GetHelpId(), P::kListHelpId);
  EXPECT_EQ(State(P::kEditDirectionId), kDisabled);
  EXPECT_TRUE(Hidden(P::kDirectionCurveTypeId));
}

// ---- Roads.

TEST_F(RegionPanelsTest, RoadSidewalkAndCurbRowsFollowTheirOwnRows) {
  struct Case {
    const char* name;
    const char* addSidewalk;
    const char* curbType;
    bool sidewalk;  // the sidewalk's rows
    bool curb;      // the curb's plan appearance and width
    int editSidewalk;
  };
  // The sidewalk rows follow the check box and the curb's appearance and width follow the curb
  // type. "curb without sidewalk" shows that they are independent: the curb's rows stay on while
  // the sidewalk's are off.
  const std::vector<Case> cases = {
      {"sidewalk and curb", "1", "1", true, true, kOff},
      {"sidewalk without curb", "1", "0", true, false, kOff},
      {"curb without sidewalk", "0", "1", false, true, kDisabled},
      {"neither", "0", "0", false, false, kDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PropRecord> records = RoadRecords(c.addSidewalk, c.curbType);
    Show(new RoadPropDlg(Probes(kClassRoad, records)));
    EXPECT_EQ(panel->GetHelpId(), 0);
    EXPECT_EQ(c.sidewalk ? AllEnabled(Rd::kSidewalkAppearanceId, Rd::kCurbGroupId - 1)
                         : NoneEnabled(Rd::kSidewalkAppearanceId, Rd::kCurbGroupId - 1),
              true);
    EXPECT_EQ(Enabled(Rd::kAddSidewalkId + 1), c.sidewalk) << "the sidewalk's width";
    // The curb type row itself goes with the sidewalk, although the rows it controls do not.
    EXPECT_EQ(Enabled(Rd::kCurbTypeId), c.sidewalk);
    EXPECT_EQ(c.curb ? AllEnabled(Rd::kCurbAppearanceId, Rd::kCurbAppearanceLastId)
                     : NoneEnabled(Rd::kCurbAppearanceId, Rd::kCurbAppearanceLastId),
              true);
    EXPECT_EQ(Enabled(Rd::kCurbWidthId), c.curb);
    // These three stay enabled in all four cases. Without Add Sidewalk among them, a sidewalk
    // could not be turned back on.
    EXPECT_TRUE(Enabled(Rd::kCurbGroupId) && Enabled(Rd::kSidewalkOptionsId) &&
                Enabled(Rd::kAddSidewalkId));
    EXPECT_EQ(State(Rd::kEditSidewalkId), c.editSidewalk);
  }
}

TEST_F(RegionPanelsTest, RoadSidewalkModeRunsTheSidewalkToolAndEndsWithThePanel) {
  std::vector<Object*> roads = Probes(kClassRoad, RoadRecords("1", "1"), {0, 0});
  Show(new RoadPropDlg(roads));
  panel->OnButton(Rd::kEditSidewalkId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassSidewalkTool);
  EXPECT_EQ(State(Rd::kEditSidewalkId), kOn);
  EXPECT_EQ(ModeOf(roads[1]), Rd::kSidewalkMode);

  // Points: the sidewalk tool gives way.
  panel->OnButton(R::kEditPointsId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(State(Rd::kEditSidewalkId), kOff);
  EXPECT_EQ(ModeOf(roads[0]), 1);

  // The first press leaves point editing and the next one starts the sidewalk mode again, so the
  // panel is destroyed with a mode still on.
  panel->OnButton(R::kEditPointsId);
  panel->OnButton(Rd::kEditSidewalkId);
  // The probes outlive the panel. Its destruction must return both roads from kSidewalkMode to 0.
  panel.reset();
  EXPECT_EQ(ModeOf(roads[0]), 0);
  EXPECT_EQ(ModeOf(roads[1]), 0);

  ShowOptions<RoadPropDlg>(RoadRecords("1", "1"), kClassRoad);
  EXPECT_EQ(State(Rd::kEditSidewalkId), kDisabled);
  EXPECT_EQ(State(R::kEditPointsId), kDisabled);
}

// ---- Patios.

TEST_F(RegionPanelsTest, PatioBorderRowsFollowTheBorderTypesOfTheSelection) {
  struct Case {
    const char* name;
    std::vector<const char*> types;  // none: the add tool's options
    bool appearance;                 // the border's plan appearance and length
    bool border;                     // divider, height, overhang
    int editBorder;
  };
  // A row stays on only if the types of all the patios allow it. With {"1", "3"} the seamless
  // patio turns off appearance and length but keeps the divider, height and overhang; with {"3",
  // "0"} the patio without a border turns off all of them and the toggle.
  const std::vector<Case> cases = {
      {"options", {}, true, true, kDisabled},
      {"flat borders", {"1", "2"}, true, true, kOff},
      {"one seamless", {"1", "3"}, false, true, kOff},
      {"one without border", {"3", "0"}, false, false, kDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.types.empty()) {
      // The options carry type "0", None, and still expect the border rows enabled, so the type
      // limits the rows of selected patios but not those of the options.
      ShowOptions<PatioPropDlg>(PatioRecords("0"), kClassPatio);
      EXPECT_EQ(panel->GetHelpId(), Pt::kListHelpId);
    } else {
      std::vector<Object*> patios;
      for (const char* type : c.types) {
        // Each call makes one probe with its own border type, which gives a selection of mixed
        // types.
        patios.push_back(Probes(kClassPatio, PatioRecords(type)).front());
        // The type goes into the probe's own values as well as its record, so that each patio of a
        // mixed selection has its own answer.
        static_cast<PanelProbe*>(patios.back())->values[Pt::kBorderTypeId] =
            QString::fromUtf8(type);
      }
      Show(new PatioPropDlg(patios));
      EXPECT_EQ(panel->GetHelpId(), Pt::kSelectionHelpId);
    }
    EXPECT_EQ(c.appearance ? AllEnabled(Pt::kBorderAppearanceId, Pt::kBorderAppearanceLastId)
                           : NoneEnabled(Pt::kBorderAppearanceId, Pt::kBorderAppearanceLastId),
              true);
    EXPECT_EQ(Enabled(Pt::kBorderLengthId), c.appearance);
    EXPECT_TRUE(Enabled(Pt::kBorderTypeId)) << "the type always";
    EXPECT_EQ(Enabled(Pt::kBorderDividerId), c.border);
    EXPECT_EQ(Enabled(Pt::kBorderLengthId + 1), c.border) << "height";
    EXPECT_EQ(Enabled(Pt::kBorderOverhangId), c.border);
    EXPECT_EQ(State(Pt::kEditBorderId), c.editBorder);
  }
}

TEST_F(RegionPanelsTest, PatioBorderModeEndsWhenAPatioLosesItsBorder) {
  std::vector<Object*> patios = Probes(kClassPatio, PatioRecords("1"));
  static_cast<PanelProbe*>(patios[0])->values[Pt::kBorderTypeId] = QStringLiteral("1");
  PatioPropDlg& shown = Show(new PatioPropDlg(patios));
  panel->OnButton(Pt::kEditBorderId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  EXPECT_EQ(ModeOf(patios[0]), Pt::kBorderMode);
  EXPECT_EQ(State(Pt::kEditBorderId), kOn);

  // Choosing None while the coping tool runs takes away the border being edited, so the mode has
  // to end with it.
  panel->OnControl(Pt::kBorderTypeId, QStringLiteral("0"), true);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(State(Pt::kEditBorderId), kDisabled);
  // Point editing does not depend on a border, so its toggle is off but not disabled.
  EXPECT_EQ(State(Pt::kEditPointsId), kOff);
  EXPECT_EQ(shown.GetEditModes().GetEditMode(), 0);
}

TEST_F(RegionPanelsTest, PatioPointRowsFollowPointEditing) {
  // In the options the curve type is shown and enabled with no points being edited, while the
  // corner type is not enabled.
  ShowOptions<PatioPropDlg>(PatioRecords("1"), kClassPatio);
  EXPECT_FALSE(Hidden(Pt::kCurveTypeId)) << "the new outlines' curve type";
  EXPECT_TRUE(Enabled(Pt::kCurveTypeId));
  EXPECT_FALSE(Enabled(Pt::kCornerTypeId));
  EXPECT_EQ(State(Pt::kEditPointsId), kDisabled);

  std::vector<Object*> patios = Probes(kClassPatio, PatioRecords("1"));
  // With selected patios both rows start out hidden and come into view when point editing begins.
  Show(new PatioPropDlg(patios));
  EXPECT_TRUE(Hidden(Pt::kCurveTypeId));
  EXPECT_FALSE(Enabled(Pt::kCurveTypeId));
  EXPECT_TRUE(Hidden(Pt::kCornerTypeId));

  panel->OnButton(Pt::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ModeOf(patios[0]), 1);
  EXPECT_FALSE(Hidden(Pt::kCurveTypeId));
  EXPECT_FALSE(Hidden(Pt::kCornerTypeId));
  EXPECT_FALSE(Enabled(Pt::kCornerTypeId)) << "no point selected";
  EditPoints(1);
  // The refresh lets the panel see the point just selected, which is what enables the corner type.
  panel->UpdateValues();
  EXPECT_TRUE(Enabled(Pt::kCurveTypeId));
  EXPECT_TRUE(Enabled(Pt::kCornerTypeId));
}

// ---- Overlays.

TEST_F(RegionPanelsTest, OverlayLengthFollowsScaleEvenlyInTheOptionsOnly) {
  struct Case {
    const char* name;
    bool listForm;
    const char* scaleEvenly;
    bool length;
  };
  // An even scale settles the length of new overlays, so the options disable that row. Selected
  // overlays keep it enabled with the same value "1".
  const std::vector<Case> cases = {
      {"options scaled evenly", true, "1", false},
      {"options scaled freely", true, "0", true},
      {"overlays scaled evenly", false, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PropRecord> records = OverlayRecords(c.scaleEvenly);
    if (c.listForm) {
      ShowOptions<OverlayPropDlg>(records, kClassOverlay);
    } else {
      Show(new OverlayPropDlg(Probes(kClassOverlay, records)));
    }
    EXPECT_EQ(panel->GetHelpId(), c.listForm ? O::kListHelpId : O::kSelectionHelpId);
    EXPECT_EQ(Enabled(O::kLengthId), c.length);
    EXPECT_EQ(State(O::kResizeId), c.listForm ? kDisabled : kOff);
  }
}

TEST_F(RegionPanelsTest, OverlayResizeToggleShowsTheResizeTool) {
  Show(new OverlayPropDlg(Probes(kClassOverlay, OverlayRecords("1"))));
  panel->OnButton(O::kResizeId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassResizeOverlayTool);
  EXPECT_EQ(State(O::kResizeId), kOn);
  // Pressing the toggle again brings back the tool that was current before the first press.
  panel->OnButton(O::kResizeId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool) << "the tool before";
  EXPECT_EQ(State(O::kResizeId), kOff);

  // Another tool chosen elsewhere turns the toggle off at the next refresh.
  panel->OnButton(O::kResizeId);
  scene->SetTool(kClassRotateTool);
  // The tool was changed behind the panel's back, so the toggle is read after a refresh, which
  // compares it with the scene's current tool.
  panel->UpdateValues();
  EXPECT_EQ(State(O::kResizeId), kOff);
}

// ---- Path graders.

TEST_F(RegionPanelsTest, PathGraderHeightRowsShowWhileHeightsAreEdited) {
  std::vector<Object*> graders = Probes(kClassPathGrader, PathGraderRecords());
  PathGraderPropDlg& shown = Show(new PathGraderPropDlg(graders));
  EXPECT_EQ(State(G::kEditHeightsId), kOff);
  EXPECT_TRUE(Hidden(G::kHeightCurveTypeId) && Hidden(G::kHeightId));

  panel->OnButton(G::kEditHeightsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ModeOf(graders[0]), G::kHeightsMode);
  // The scene is in sub-object mode here, yet the panel does not count this as editing points,
  // because the mode is kHeightsMode and not 1.
  EXPECT_FALSE(shown.IsEditingPoints());
  EXPECT_FALSE(Hidden(G::kHeightCurveTypeId));
  EXPECT_FALSE(Hidden(G::kHeightId));
  EXPECT_FALSE(Enabled(G::kHeightId)) << "no point selected";
  EditPoints(1);
  shown.UpdateValues();
  EXPECT_TRUE(Enabled(G::kHeightCurveTypeId));
  EXPECT_TRUE(Enabled(G::kHeightId));

  // Leaving the heights through "Edit Points" hides the rows again.
  panel->OnButton(G::kEditPointsId);
  // The change from heights to points keeps sub-object mode on. The object's mode goes to 1 and
  // the height rows hide.
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ModeOf(graders[0]), 1);
  EXPECT_EQ(State(G::kEditHeightsId), kOff);
  EXPECT_TRUE(Hidden(G::kHeightCurveTypeId) && Hidden(G::kHeightId));
  EXPECT_FALSE(Enabled(G::kHeightId));

  // The options have no grader whose heights could be edited, so the toggle is disabled and its
  // rows stay hidden.
  ShowOptions<PathGraderPropDlg>(PathGraderRecords(), kClassPathGrader);
  EXPECT_EQ(State(G::kEditHeightsId), kDisabled);
  EXPECT_TRUE(Hidden(G::kHeightCurveTypeId) && Hidden(G::kHeightId));
}

// ---- Over the objects themselves.

class ObjectPanelsTest : public PanelRowsTest {
 protected:
  ObjectPanelsTest() {
    registry.Register(GetCreatorRegion());
    registry.Register(GetCreatorPathGrader());
    // These accessors call the objects' own getter and setter, so what GetEditMode returns later
    // is what the panel set on the real object.
    SetEditModeAccess(kClassRegion,
                      MemberEditModeAccess<Region, &Region::GetEditMode, &Region::SetEditMode>());
    SetEditModeAccess(
        kClassPathGrader,
        MemberEditModeAccess<PathGrader, &PathGrader::GetEditMode, &PathGrader::SetEditMode>());
  }
  ~ObjectPanelsTest() override {
    // The panel goes while the accessors are still set, in case it has a mode to end on its
    // objects.
    panel.reset();
    SetEditModeAccess(kClassRegion, {});
    SetEditModeAccess(kClassPathGrader, {});
  }
};

TEST_F(ObjectPanelsTest, RegionsAndGradersKeepTheModesTheirPanelsSet) {
  auto* region = static_cast<Region*>(table.CreateControl(kClassRegion));
  // A triangle with one zero for each of its three points. The parentheses matter: braces would
  // make a vector of the two values 3 and 0.
  region->InitFromPoints({Point3(0, 0, 0), Point3(0, 0, 120), Point3(120, 0, 120)},
                         std::vector<int32_t>(3, 0));
  // Set before the panel is made, since Edit Border is disabled for a region without a border.
  region->SetProp(Region::kPropAddBorder, QStringLiteral("1"));
  Show(new RegionPropDlg({region}));
  EXPECT_EQ(State(R::kEditBorderId), kOff);
  panel->OnButton(R::kEditBorderId);
  EXPECT_EQ(region->GetEditMode(), R::kBorderMode);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRegionBorderTool);
  panel->OnControl(R::kAddBorderId, QStringLiteral("0"), true);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(State(R::kEditBorderId), kDisabled);
  // Ends the region's panel before the grader's is made, so the two never exist together.
  panel.reset();

  auto* grader = static_cast<PathGrader*>(table.CreateControl(kClassPathGrader));
  Show(new PathGraderPropDlg({grader}));
  panel->OnButton(G::kEditHeightsId);
  EXPECT_EQ(grader->GetEditMode(), G::kHeightsMode);
  EXPECT_FALSE(Hidden(G::kHeightCurveTypeId));
  EXPECT_FALSE(Hidden(G::kHeightId));
}

// ---- The photo edition's material blocks.

class PhotoBlockPanelsTest : public RegionPanelsTest {
 protected:
  // The edition is switched before a test makes its panel, so the panel is built under the photo
  // edition.
  PhotoBlockPanelsTest() { SetCurrentEdition(Edition::Photo); }
  ~PhotoBlockPanelsTest() override {
    // The panel is destroyed while its own edition is still current, and then the setting goes
    // back to Pro for the tests that follow.
    panel.reset();
    SetCurrentEdition(Edition::Pro);
  }
  static int32_t Id(int blockStart, int offset) {
    return PropIdNumbering::BlockRecordId(blockStart, offset);
  }
  // The rows of the paving block that show: switch, tabs, perspective
  // texture and size, plan texture and size, transparency, line style.
  std::vector<bool> PavingRows() const {
    using N = PropIdNumbering;
    std::vector<bool> shown;
    for (int offset : {N::kCustomViewSwitch, N::kViewTabs, N::kMainMaterial,
                       N::kMainMaterial + 1, N::kPlanMaterial, N::kPlanMaterial + 1,
                       N::kPlanTransparency, N::kPlanLineStyle}) {
      // Uses FindControl and not Row, so a row that does not exist counts as not showing and is no
      // failure. The block examined starts at id 4.
      const UIControl* row = panel->FindControl(Id(4, offset));
      shown.push_back(row && !row->IsHidden());
    }
    return shown;
  }
  void SelectTab(int tab) {
    auto* tabs = dynamic_cast<UITabBar*>(Row(Id(4, PropIdNumbering::kViewTabs)));
    ASSERT_NE(tabs, nullptr);
    // Setting the tab in code is followed by an OnButton call for the tab row, which tells the
    // panel of the change as a click would.
    tabs->GetTabBar()->SetCurSel(tab);
    panel->OnButton(Id(4, PropIdNumbering::kViewTabs));
  }
};

TEST_F(PhotoBlockPanelsTest, ThePatiosBlockShowsTheMaterialOfTheChosenView) {
  using N = PropIdNumbering;
  // The class's real property list is used, not hand-made rows, because the block's records are
  // what is tested.
  std::vector<PropRecord> records = Patio::ClassPropList().Records();
  PatioPropDlg& shown = ShowOptions<PatioPropDlg>(records, kClassPatio);
  // Without a custom appearance the panel looks like the full edition's.
  EXPECT_EQ(PavingRows(), (std::vector<bool>{true, false, true, false, false, false, false,
                                             false}));
  // Ticked: the tabs show, on the view's tab (no plan view here).
  shown.OnControl(Id(4, N::kCustomViewSwitch), QStringLiteral("1"), true);
  auto* tabs = dynamic_cast<UITabBar*>(Row(Id(4, N::kViewTabs)));
  ASSERT_NE(tabs, nullptr);
  // Tab 0 is the plan view and tab 1 the perspective view.
  EXPECT_EQ(tabs->GetTabBar()->GetCurSel(), 1);
  EXPECT_EQ(PavingRows()[1], true);
  EXPECT_EQ(PavingRows()[4], false);
  // The Plan tab shows the plan material, its transparency and style.
  SelectTab(0);
  // In the order of PavingRows: switch and tabs show, the perspective texture and its size are
  // hidden, then the plan texture shows, its size does not, and transparency and line style do.
  EXPECT_EQ(PavingRows(), (std::vector<bool>{true, true, false, false, true, false, true, true}));
  SelectTab(1);
  EXPECT_EQ(PavingRows()[2], true);
  EXPECT_EQ(PavingRows()[4], false);
}

TEST_F(PhotoBlockPanelsTest, NewObjectsPlanMaterialFollowsTheOptionsUntilTicked) {
  using N = PropIdNumbering;
  std::vector<PropRecord> records = Patio::ClassPropList().Records();
  PatioPropDlg& shown = ShowOptions<PatioPropDlg>(records, kClassPatio);
  const QString grass = QStringLiteral("data\\region\\grass.jpg");
  // Id 4 is both the block's start and the row edited here. With the switch still off, the change
  // is copied to the plan material.
  shown.OnControl(4, grass, true);
  EXPECT_EQ(options.GetString(Id(4, N::kPlanMaterial), QString()), grass);
  // With the custom appearance the plan material keeps its own.
  shown.OnControl(Id(4, N::kCustomViewSwitch), QStringLiteral("1"), true);
  const QString brick = QStringLiteral("data\\region\\brick.jpg");
  shown.OnControl(4, brick, true);
  // The plan material is still grass after brick was chosen, because ticking the switch stopped
  // the copying.
  EXPECT_EQ(options.GetString(Id(4, N::kPlanMaterial), QString()), grass);
}

TEST_F(PhotoBlockPanelsTest, TheOverlaysTransparencyGivesWayToThePlanTransparencyOnThePlanTab) {
  using N = PropIdNumbering;
  // The build fails if the panel's id and the overlay's property id drift apart, since the test
  // uses the one to reach the other.
  static_assert(O::kTransparencyId == Overlay::kPropTransparency);
  std::vector<PropRecord> records = Overlay::ClassPropList().Records();
  OverlayPropDlg& shown = ShowOptions<OverlayPropDlg>(records, kClassOverlay);
  const int32_t plan = Id(4, N::kPlanTransparency);
  EXPECT_FALSE(Hidden(O::kTransparencyId));
  EXPECT_TRUE(Hidden(plan));
  // New overlays' plan transparency follows their transparency.
  shown.OnControl(O::kTransparencyId, QStringLiteral("40"), true);
  EXPECT_EQ(options.GetString(plan, QString()), QStringLiteral("40"));

  shown.OnControl(Id(4, N::kCustomViewSwitch), QStringLiteral("1"), true);
  SelectTab(0);
  // The two transparency rows trade places with the tab, so one of them shows at a time.
  EXPECT_TRUE(Hidden(O::kTransparencyId));
  EXPECT_FALSE(Hidden(plan));
  SelectTab(1);
  EXPECT_FALSE(Hidden(O::kTransparencyId));
  EXPECT_TRUE(Hidden(plan));
  // With a custom appearance the plan transparency keeps its own.
  shown.OnControl(O::kTransparencyId, QStringLiteral("70"), true);
  // The overlay's transparency went from 40 to 70, but the plan's stays at the 40 copied before
  // the switch was ticked.
  EXPECT_EQ(options.GetString(plan, QString()), QStringLiteral("40"));
}

}  // namespace
