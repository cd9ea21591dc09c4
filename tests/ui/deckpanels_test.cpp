// The panels of decks, deck stairs, fences, gates and guardrails over probe
// objects that publish their records: rows enabled by check boxes and
// lists (chrome rails take no material), the deck's points and railing
// modes with its curve-type row, the presses that save a style or edit part
// materials (only over the objects they can act on). The makers and help
// topics are checked with the other small panels.
#include "ui/deckpanels.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "render/profileset.h"
#include "support/panelrecords.h"
#include "support/panelscene.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// The text holds the row's label first and then the choices, so index 0 means Line and not the
// label.
PropRecord CurveTypeRow(int32_t id) {
  return PropRecord::InitIndex(id, 0, kUICurveType,
                               QStringLiteral("Curve type,Line,Spline,Bezier,Bezier Corner"),
                               QString(), 0);
}

using D = DeckPropDlg;

// A deck's rows from 7 to 73 as the panel sees them, with the values of the
// defaults: every "Use default" box checked, posts inside, plain rails, no
// skirting.
std::vector<PropRecord> DeckRecords(const std::map<int32_t, const char*>& values = {}) {
  std::vector<PropRecord> records = {Title(), Group(), ToggleRow(D::kRailingId),
                                     ButtonRow(D::kSaveStyleId), ToggleRow(D::kEditPointsId),
                                     CurveTypeRow(D::kCurveTypeId)};
  // Looks up the caller's value for a row and falls back to the default, so a test names only the
  // rows that differ from a deck with everything at default.
  auto value = [&](int32_t id, const char* def) {
    const auto found = values.find(id);
    return found == values.end() ? def : found->second;
  };
  // Relies on the row ids being consecutive. Rows whose kind does not matter here, such as
  // materials and heights, are plain check boxes as well, because the tests look only at whether
  // they are enabled. The skirting box alone starts at "0", the other check boxes at "1".
  for (int32_t id = D::kDefaultFrameId; id <= D::kSkirtingTrimColourId; ++id) {
    switch (id) {
      case D::kPlacementId:
        records.push_back(List(id, value(id, "0"), "Placement,Inside,Outside"));
        break;
      case D::kTopRailTypeId:
      case D::kBottomRailTypeId:
        records.push_back(List(id, value(id, "0"), "Type,Plain,Chrome,Round"));
        break;
      case D::kBalusterMaterialsId:
        records.push_back(ButtonRow(id));
        break;
      default:
        records.push_back(Check(id, value(id, id == D::kAddSkirtingId ? "0" : "1")));
        break;
    }
  }
  return records;
}

// A deck panel whose rail types 1 are chrome profiles, 0 plain, others none.
class ChromeRailDeckPanel : public DeckPropDlg {
 public:
  using DeckPropDlg::DeckPropDlg;

 protected:
  // The flag is ignored, so top and bottom rails get the same profiles. Type 2, Round in the list,
  // gives null and so covers a rail whose profile cannot be found. The pointers lead to members
  // and last as long as the panel.
  const Profile* RailProfile(bool, int index) const override {
    return index == 0 ? &plain_ : index == 1 ? chrome_.get() : nullptr;
  }

 private:
  Profile plain_;
  std::unique_ptr<Profile> chrome_ = [] {
    auto profile = std::make_unique<Profile>();
    profile->chrome = true;
    return profile;
  }();
};

class DeckPanelsTest : public PanelSceneTest {
 protected:
  DeckPanelsTest() {
    // The registry is handed plain pointers while the fixture owns the creators. Each creator is
    // held by its own unique_ptr, so its address stays the same when the vector grows.
    for (int classId : {kClassDeck, kClassDeckStairs, kClassFence, kClassFenceGate,
                        kClassPanelFence, kClassPanelFenceGate, kClassGuardrail}) {
      probeCreators_.push_back(std::make_unique<ClassIdCreator<PanelProbe>>(classId));
      registry.Register(probeCreators_.back().get());
    }
    railingTool_ = std::make_unique<TestToolCreator>(kClassDeckRailingTool);
    registry.Register(railingTool_.get());
    // The hooks only write down what they were called with, so a test can compare the list of
    // calls with the expected one. Materials are noted with the size of the selection, styles with
    // the position of the object among the probes made.
    SetPartMaterialsEditor([this](const std::vector<Object*>& selection) {
      calls.push_back(QStringLiteral("materials %1").arg(selection.size()));
    });
    for (int classId : {kClassDeck, kClassFence}) {
      SetStyleSaver(classId, [this](Object& object) {
        calls.push_back(QStringLiteral("style %1").arg(IndexOf(object)));
      });
    }
    // Routes the panel's reading and writing of the edit mode to a plain field of the probe, where
    // Modes can look at it. The casts hold because the creator registered for this class makes
    // probes.
    SetEditModeAccess(kClassDeck,
                      {[](const Object& object) {
                         return static_cast<const PanelProbe&>(object).editMode;
                       },
                       [](Object& object, int mode) {
                         static_cast<PanelProbe&>(object).editMode = mode;
                       }});
    // The tool that is current before a panel is built. The mode test expects it back once the
    // railing mode ends.
    scene->SetTool(kClassMoveTool);
  }
  // The panel must go before the hooks are cleared and before the members are destroyed. Members
  // are destroyed in reverse order of declaration, so the creators and the railing tool would
  // otherwise be gone before the panel. The hooks are cleared because they capture this fixture
  // and would outlast it.
  ~DeckPanelsTest() override {
    panel.reset();
    SetPartMaterialsEditor(nullptr);
    SetStyleSaver(kClassDeck, nullptr);
    SetStyleSaver(kClassFence, nullptr);
    SetEditModeAccess(kClassDeck, {});
  }

  // Probes of the class with the records; each value given sets the id's
  // value of one probe.
  std::vector<Object*> Probes(int classId, const std::vector<PropRecord>& records, int32_t id,
                              const std::vector<const char*>& values) {
    std::vector<Object*> out;
    for (const char* value : values) {
      PanelProbe* probe = NewProbe(records, classId);
      // A null value leaves the probe with what its record says. The number of values is also the
      // number of probes made.
      if (value) probe->values[id] = QString::fromUtf8(value);
      out.push_back(probe);
      // Noted in order of creation, which gives IndexOf its numbers and lets a test reach the
      // latest probe as made.back().
      made.push_back(probe);
    }
    return out;
  }
  // Fills the list with null values, so the id 0 passed along is never used as a key.
  std::vector<Object*> Probes(int classId, const std::vector<PropRecord>& records, int count) {
    return Probes(classId, records, 0,
                  std::vector<const char*>(static_cast<size_t>(count), nullptr));
  }
  int IndexOf(const Object& object) const {
    for (size_t i = 0; i < made.size(); ++i) {
      if (made[i] == &object) return static_cast<int>(i);
    }
    return -1;
  }
  // Takes ownership of the panel and returns it under its own type. The argument is already
  // constructed when reset destroys the previous panel, so for a moment both exist.
  template <class T>
  T& Show(T* shown) {
    panel.reset(shown);
    EXPECT_TRUE(panel->Create(nullptr));
    return *shown;
  }
  // Needs a row with this id in the panel. ToggleState needs that row to be a toggle as well.
  bool Enabled(int32_t id) { return panel->FindControl(id)->IsEnabled(); }
  int ToggleState(int32_t id) {
    return dynamic_cast<UIToggle*>(panel->FindControl(id))->GetState();
  }
  // Reads the modes in the order of the selection, so one comparison shows that a press reached
  // every selected deck.
  std::vector<int> Modes(const std::vector<Object*>& objects) {
    std::vector<int> out;
    for (Object* object : objects) out.push_back(static_cast<PanelProbe*>(object)->editMode);
    return out;
  }

  std::unique_ptr<PropDlg> panel;
  std::vector<PanelProbe*> made;
  QStringList calls;

 private:
  std::vector<std::unique_ptr<ClassIdCreator<PanelProbe>>> probeCreators_;
  std::unique_ptr<TestToolCreator> railingTool_;
};

TEST_F(DeckPanelsTest, DeckRowsFollowTheirCheckBoxesAndLists) {
  struct Case {
    const char* name;
    std::map<int32_t, const char*> values;
    std::map<int32_t, bool> enabled;  // rows and whether they are enabled
  };
  // Each case names the values that differ from the defaults of DeckRecords, and then only the
  // rows it is about. An empty set of values is therefore a deck with all its "Use default" boxes
  // checked, plain rails and posts inside.
  const std::vector<Case> cases = {
      {"default frame", {}, {{D::kFrameMaterialId, false}}},
      {"own frame", {{D::kDefaultFrameId, "0"}}, {{D::kFrameMaterialId, true}}},
      // Default posts disable every post row, whatever the placement.
      {"default posts outside",
       {{D::kPlacementId, "1"}},
       {{D::kPostMaterialId, false}, {D::kBaseTrimId, false}, {D::kPlacementId, false}}},
      {"own posts inside",
       {{D::kDefaultPostsId, "0"}},
       {{D::kPostMaterialId, true}, {D::kBaseTrimId, true}, {D::kPlacementId, true}}},
      {"own posts outside",
       {{D::kDefaultPostsId, "0"}, {D::kPlacementId, "1"}},
       {{D::kPostMaterialId, true}, {D::kBaseTrimId, false}, {D::kPlacementId, true}}},
      {"default top rail",
       {{D::kTopRailTypeId, "1"}},
       {{D::kTopRailMaterialId, false}, {D::kTopRailTypeId, false}, {D::kTopRailHeightId, false}}},
      {"own plain top rail",
       {{D::kDefaultTopRailId, "0"}},
       {{D::kTopRailMaterialId, true}, {D::kTopRailTypeId, true}, {D::kTopRailHeightId, true}}},
      // A chrome rail takes no material of its own.
      {"own chrome top rail",
       {{D::kDefaultTopRailId, "0"}, {D::kTopRailTypeId, "1"}},
       {{D::kTopRailMaterialId, false}, {D::kTopRailTypeId, true}, {D::kTopRailHeightId, true}}},
      {"own top rail without a profile",
       {{D::kDefaultTopRailId, "0"}, {D::kTopRailTypeId, "2"}},
       {{D::kTopRailMaterialId, true}}},
      {"own chrome bottom rail",
       {{D::kDefaultBottomRailId, "0"}, {D::kBottomRailTypeId, "1"}},
       {{D::kBottomRailMaterialId, false}, {D::kSupportBlocksId, true}}},
      {"default bottom rail",
       {},
       {{D::kBottomRailMaterialId, false}, {D::kSupportBlocksId, false}}},
      {"default balusters", {}, {{D::kBalusterModelId, false}, {D::kBalusterMaterialsId, false}}},
      {"own balusters",
       {{D::kDefaultBalustersId, "0"}},
       {{D::kBalusterModelId, true}, {D::kBalusterMaterialsId, true}}},
      {"default fascia", {}, {{D::kFasciaId, false}, {D::kFasciaHeightId, false}}},
      {"own fascia",
       {{D::kDefaultFasciaId, "0"}},
       {{D::kFasciaId, true}, {D::kFasciaHeightId, true}}},
      // Without skirting every skirting row is off, whatever its own boxes say.
      {"no skirting",
       {{D::kAddSkirtingId, "0"}, {D::kAutoSkirtingHeightId, "0"}, {D::kSkirtingTrimId, "1"}},
       {{D::kSkirtingId, false},
        {D::kAutoSkirtingHeightId, false},
        {D::kSkirtingHeightId, false},
        {D::kSkirtingTrimColourId, false}}},
      {"skirting of automatic height without trim",
       {{D::kAddSkirtingId, "1"}, {D::kAutoSkirtingHeightId, "1"}, {D::kSkirtingTrimId, "0"}},
       {{D::kSkirtingId, true},
        {D::kAutoSkirtingHeightId, true},
        {D::kSkirtingHeightId, false},
        {D::kSkirtingTrimId, true},
        {D::kSkirtingTrimColourId, false}}},
      {"skirting of given height with trim",
       {{D::kAddSkirtingId, "1"}, {D::kAutoSkirtingHeightId, "0"}, {D::kSkirtingTrimId, "1"}},
       {{D::kSkirtingHeightId, true}, {D::kSkirtingTrimColourId, true}}},
  };
  // Traced for "own posts outside": the posts box at "0" frees the post material and the
  // placement, but placement "1" means Outside and keeps the base trim disabled. A rail type
  // without a profile counts as not chrome, so its material stays enabled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(new ChromeRailDeckPanel(Probes(kClassDeck, DeckRecords(c.values), 1)));
    for (const auto& [id, enabled] : c.enabled) EXPECT_EQ(Enabled(id), enabled) << id;
  }

  // Choosing a chrome type in the panel disables the material at once.
  Show(new ChromeRailDeckPanel(Probes(kClassDeck, DeckRecords({{D::kDefaultTopRailId, "0"}}), 1)));
  // Must hold first, or the disabled row at the end would prove nothing about the choice of the
  // chrome type.
  ASSERT_TRUE(Enabled(D::kTopRailMaterialId));
  // The change takes the way of a user's input: the panel writes the value to the probe and then
  // brings the dependent rows up to date, with no call of UpdateValues here.
  panel->OnControl(D::kTopRailTypeId, QStringLiteral("1"), true);
  EXPECT_EQ(made.back()->values[D::kTopRailTypeId], QStringLiteral("1"));
  EXPECT_FALSE(Enabled(D::kTopRailMaterialId));
}

TEST_F(DeckPanelsTest, DeckPointsAndRailingModesExcludeEachOther) {
  // Two decks, so that each switch of mode is seen to reach the whole selection and not just the
  // first object.
  std::vector<Object*> decks = Probes(kClassDeck, DeckRecords(), 2);
  DeckPropDlg& deck = Show(new DeckPropDlg(decks));
  EXPECT_EQ(deck.GetHelpId(), DeckPropDlg::kSelectionHelpId);
  UIControl* curveType = panel->FindControl(D::kCurveTypeId);
  EXPECT_TRUE(curveType->IsHidden());

  // Points: the scene's point editing and the curve-type row.
  panel->OnButton(D::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_FALSE(curveType->IsHidden());
  // Mode 1 is a deck whose points are edited, and 0 further down is a deck in no mode.
  EXPECT_EQ(Modes(decks), (std::vector<int>{1, 1}));
  EXPECT_EQ(ToggleState(D::kEditPointsId), UIToggle::kOn);

  // The railing: points end, the railing tool is current.
  panel->OnButton(D::kRailingId);
  // The press has to undo everything the points mode had set, the scene's flag and the curve-type
  // row included, before the railing toggle stands alone.
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_TRUE(curveType->IsHidden());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassDeckRailingTool);
  EXPECT_EQ(Modes(decks), (std::vector<int>{D::kRailingMode, D::kRailingMode}));
  EXPECT_EQ(ToggleState(D::kRailingId), UIToggle::kOn);
  EXPECT_EQ(ToggleState(D::kEditPointsId), UIToggle::kOff);

  // Points again: the railing ends and the panel's tool comes back first.
  panel->OnButton(D::kEditPointsId);
  // The move tool was current before the railing tool took over. It has to be back when point
  // editing starts, or the railing tool would still be active over the points.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ToggleState(D::kRailingId), UIToggle::kOff);
  EXPECT_EQ(Modes(decks), (std::vector<int>{1, 1}));
  // A second press on the active toggle ends the mode and starts no other.
  panel->OnButton(D::kEditPointsId);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(Modes(decks), (std::vector<int>{0, 0}));

  // The railing tool left elsewhere: the toggle is off at the next refresh.
  panel->OnButton(D::kRailingId);
  // The tool is changed behind the panel's back, so the toggle learns of it only at the refresh.
  // The refresh must also keep the rotate tool and not bring back the move tool that was current
  // before the railing.
  scene->SetTool(kClassRotateTool);
  panel->UpdateValues();
  EXPECT_EQ(ToggleState(D::kRailingId), UIToggle::kOff);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);

  // The add tool's options: both toggles disabled, the curve type shown
  // and enabled for the outlines to be drawn.
  PropRecordList list;
  for (const PropRecord& record : DeckRecords()) list.Add(record);
  // Built over a list of records instead of objects, so there is no deck whose points or railing
  // could be edited.
  Show(new DeckPropDlg(&list, kClassDeck));
  EXPECT_EQ(panel->GetHelpId(), DeckPropDlg::kListHelpId);
  EXPECT_EQ(ToggleState(D::kRailingId), UIToggle::kDisabled);
  EXPECT_EQ(ToggleState(D::kEditPointsId), UIToggle::kDisabled);
  EXPECT_FALSE(panel->FindControl(D::kCurveTypeId)->IsHidden());
  EXPECT_TRUE(Enabled(D::kCurveTypeId));
  // The press is sent straight to the panel although the toggle is disabled. The rotate tool must
  // stay current.
  panel->OnButton(D::kRailingId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
}

TEST_F(DeckPanelsTest, StyleAndPartMaterialPressesActOnlyWhereTheyCan) {
  using Maker = std::function<PropDlg*(const std::vector<Object*>&)>;
  using ListMaker = std::function<PropDlg*(PropRecordList*)>;
  // Just one of the two makers is set in each case: selected at 0 builds the panel from the list
  // of records, any other number builds it over that many probes. The enabled state and the
  // expected calls are kept apart because a row can be enabled and its press still do nothing.
  struct Case {
    const char* name;
    int classId;
    std::vector<PropRecord> records;
    Maker make;
    ListMaker makeList;
    int selected;  // 0: the add tool's options
    int32_t row;
    bool enabled;
    QStringList expect;
  };
  const std::vector<PropRecord> fence = {
      Title(), Group(), ToggleRow(FencePropDlg::kEditPointsId),
      List(FencePropDlg::kRailStyleId, "0", "Rail style,Standard,Ranch"),
      ButtonRow(FencePropDlg::kSaveStyleId)};
  const std::vector<PropRecord> panelFence = {Title(), Group(),
                                              ToggleRow(PanelFencePropDlg::kEditPointsId),
                                              ButtonRow(PanelFencePropDlg::kPartMaterialsId)};
  const std::vector<PropRecord> gate = {Title(), Group(),
                                        ButtonRow(PanelFenceGatePropDlg::kPartMaterialsId)};
  const Maker deckPanel = [](const std::vector<Object*>& s) { return new DeckPropDlg(s); };
  const ListMaker deckOptions = [](PropRecordList* l) { return new DeckPropDlg(l, kClassDeck); };
  const Maker fencePanel = [](const std::vector<Object*>& s) { return new FencePropDlg(s); };
  const ListMaker fenceOptions = [](PropRecordList* l) { return new FencePropDlg(l, kClassFence); };
  const Maker panelFencePanel = [](const std::vector<Object*>& s) {
    return new PanelFencePropDlg(s);
  };
  const Maker gatePanel = [](const std::vector<Object*>& s) {
    return new PanelFenceGatePropDlg(s);
  };
  // The baluster cases set the default box to "0", since the button is disabled while the
  // balusters are the default ones. Over the add tool's options the button is then enabled, but
  // without objects the press reaches no editor.
  const std::vector<Case> cases = {
      {"one deck's style", kClassDeck, DeckRecords(), deckPanel, nullptr, 1, D::kSaveStyleId,
       true, {QStringLiteral("style 0")}},
      {"two decks' style", kClassDeck, DeckRecords(), deckPanel, nullptr, 2, D::kSaveStyleId,
       false, {}},
      {"the deck options' style", kClassDeck, DeckRecords(), nullptr, deckOptions, 0,
       D::kSaveStyleId, false, {}},
      {"one fence's style", kClassFence, fence, fencePanel, nullptr, 1,
       FencePropDlg::kSaveStyleId, true, {QStringLiteral("style 0")}},
      {"two fences' style", kClassFence, fence, fencePanel, nullptr, 2,
       FencePropDlg::kSaveStyleId, false, {}},
      {"the fence options' style", kClassFence, fence, nullptr, fenceOptions, 0,
       FencePropDlg::kSaveStyleId, false, {}},
      {"balusters of two decks", kClassDeck, DeckRecords({{D::kDefaultBalustersId, "0"}}),
       deckPanel, nullptr, 2, D::kBalusterMaterialsId, true, {QStringLiteral("materials 2")}},
      {"balusters of the deck options", kClassDeck, DeckRecords({{D::kDefaultBalustersId, "0"}}),
       nullptr, deckOptions, 0, D::kBalusterMaterialsId, true, {}},
      {"panels of a panel fence", kClassPanelFence, panelFence, panelFencePanel, nullptr, 1,
       PanelFencePropDlg::kPartMaterialsId, true, {QStringLiteral("materials 1")}},
      {"panels of two gates", kClassPanelFenceGate, gate, gatePanel, nullptr, 2,
       PanelFenceGatePropDlg::kPartMaterialsId, true, {QStringLiteral("materials 2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the numbers in the calls start again at 0 and the single deck or
    // fence is always "style 0".
    made.clear();
    calls.clear();
    PropRecordList list;
    if (c.selected == 0) {
      for (const PropRecord& record : c.records) list.Add(record);
      Show(c.makeList(&list));
    } else {
      Show(c.make(Probes(c.classId, c.records, c.selected)));
    }
    EXPECT_EQ(Enabled(c.row), c.enabled);
    // Pressed even when the row is disabled. For two decks the handler itself has to refuse, as
    // the empty list of calls shows.
    panel->OnButton(c.row);
    EXPECT_EQ(calls, c.expect);
  }

  // Without a registered saver the press does nothing.
  SetStyleSaver(kClassDeck, nullptr);
  calls.clear();
  // A single deck again, which did save its style in the cases above, so the missing saver is the
  // only difference.
  Show(new DeckPropDlg(Probes(kClassDeck, DeckRecords(), 1)));
  panel->OnButton(D::kSaveStyleId);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DeckPanelsTest, StairsAndFenceRowsFollowTheirCheckBoxesAndLists) {
  using S = DeckStairsPropDlg;
  using F = FencePropDlg;
  // All values start at "1", and each case overrides only its governing row. Total height is added
  // by hand because it lies outside the run of ids filled below.
  std::vector<PropRecord> stairs = {Title(), Group(), Check(S::kAutoHeightId, "1"),
                                    Check(S::kTotalHeightId, "1")};
  // Runs over the treads, risers and stringers together, as their ids follow one another without a
  // gap.
  for (int32_t id = S::kTreadSameId; id <= S::kStringerLastId; ++id)
    stairs.push_back(Check(id, "1"));
  std::vector<PropRecord> fence = {Title(), Group(), Check(F::kShadowBoxId, "0"),
                                   Check(F::kSwitchSidesId, "1"), ToggleRow(F::kEditPointsId),
                                   List(F::kRailStyleId, "0", "Rail style,Standard,Ranch")};
  for (int32_t id = F::kBoardStyleId; id <= F::kBoardOffsetId; ++id)
    fence.push_back(Check(id, "1"));
  fence.push_back(ButtonRow(F::kSaveStyleId));

  // One governing row and the run of rows that depend on it, from first to last inclusive. The
  // records are held by pointer, so the cases share the two lists above and must not outlive them.
  struct Case {
    const char* name;
    int classId;
    const std::vector<PropRecord>* records;
    int32_t governing;
    std::vector<const char*> values;  // the governing value of each selected object
    int32_t first;
    int32_t last;
    bool enabled;
  };
  // The sense differs from row to row: "1" locks the rows below for "Same as deck", automatic
  // height and shadow box, while for the rail style "1" is the index of Ranch, which has no use
  // for the board rows.
  const std::vector<Case> cases = {
      {"automatic height", kClassDeckStairs, &stairs, S::kAutoHeightId, {"1"}, S::kTotalHeightId,
       S::kTotalHeightId, false},
      {"given height", kClassDeckStairs, &stairs, S::kAutoHeightId, {"0"}, S::kTotalHeightId,
       S::kTotalHeightId, true},
      // Only stairs that all calculate their height lock the total height.
      {"mixed heights", kClassDeckStairs, &stairs, S::kAutoHeightId, {"1", "0"},
       S::kTotalHeightId, S::kTotalHeightId, true},
      {"treads of the deck", kClassDeckStairs, &stairs, S::kTreadSameId, {"1"},
       S::kTreadMaterialId, S::kTreadLastId, false},
      {"own treads", kClassDeckStairs, &stairs, S::kTreadSameId, {"0"}, S::kTreadMaterialId,
       S::kTreadLastId, true},
      {"own risers", kClassDeckStairs, &stairs, S::kRiserSameId, {"0"}, S::kRiserMaterialId,
       S::kRiserLastId, true},
      {"risers of the deck", kClassDeckStairs, &stairs, S::kRiserSameId, {"1"},
       S::kRiserMaterialId, S::kRiserLastId, false},
      {"own stringers", kClassDeckStairs, &stairs, S::kStringerSameId, {"0"},
       S::kStringerMaterialId, S::kStringerLastId, true},
      {"stringers of the deck", kClassDeckStairs, &stairs, S::kStringerSameId, {"1"},
       S::kStringerMaterialId, S::kStringerLastId, false},
      {"shadow box", kClassFence, &fence, F::kShadowBoxId, {"1"}, F::kSwitchSidesId,
       F::kSwitchSidesId, false},
      {"plain boards", kClassFence, &fence, F::kShadowBoxId, {"0"}, F::kSwitchSidesId,
       F::kSwitchSidesId, true},
      {"standard rails", kClassFence, &fence, F::kRailStyleId, {"0"}, F::kBoardStyleId,
       F::kBoardOffsetId, true},
      {"ranch rails", kClassFence, &fence, F::kRailStyleId, {"1"}, F::kBoardStyleId,
       F::kBoardOffsetId, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values give the size of the selection: "1" and "0" for the mixed heights make two
    // stairs, one automatic and one given, and the total height stays enabled.
    std::vector<Object*> selection = Probes(c.classId, *c.records, c.governing, c.values);
    if (c.classId == kClassFence) {
      Show(new FencePropDlg(selection));
      EXPECT_EQ(panel->GetHelpId(), FencePropDlg::kSelectionHelpId);
    } else {
      Show(new DeckStairsPropDlg(selection));
      EXPECT_EQ(panel->GetHelpId(), DeckStairsPropDlg::kSelectionHelpId);
    }
    // Every row of the run is checked, so a dependent row left out of the panel's rule is reported
    // with its id.
    for (int32_t id = c.first; id <= c.last; ++id) EXPECT_EQ(Enabled(id), c.enabled) << id;
  }

  // Unchecking "Use same material as deck" in the panel frees the treads.
  Show(new DeckStairsPropDlg(Probes(kClassDeckStairs, stairs, S::kTreadSameId, {"1"})));
  panel->OnControl(S::kTreadSameId, QStringLiteral("0"), true);
  EXPECT_EQ(made.back()->values[S::kTreadSameId], QStringLiteral("0"));
  // The last row of the run is looked at, to show that the change frees the whole group and not
  // only the material next to the box.
  EXPECT_TRUE(Enabled(S::kTreadLastId));
}

TEST_F(DeckPanelsTest, ShapePanelsEditPointsAndTheGuardrailShowsItsPostMaterial) {
  using G = GuardrailPropDlg;
  std::vector<PropRecord> guardrail = {Title(), Group()};
  // Consecutive ids again, covering the rows of both the rail and the post material. The toggle
  // and the curve type are added afterwards with their own kinds.
  for (int32_t id = G::kRailMaterialId; id <= G::kPostMaterialId + 6; ++id)
    guardrail.push_back(Check(id, "1"));
  guardrail.push_back(ToggleRow(G::kEditPointsId));
  guardrail.push_back(CurveTypeRow(G::kCurveTypeId));
  GuardrailPropDlg& rail = Show(new GuardrailPropDlg(Probes(kClassGuardrail, guardrail, 1)));
  EXPECT_EQ(rail.GetHelpId(), 0);
  // Each of the two material panels is tied to the first id of its own run. Were both tied to the
  // same id, they would edit one material.
  EXPECT_EQ(rail.GetMaterialPanel().GetPropertyId(), G::kRailMaterialId);
  EXPECT_EQ(rail.GetPostPanel().GetPropertyId(), G::kPostMaterialId);
  // Hidden until the points are edited, as on the deck, and the second press has to end the
  // scene's point editing again.
  EXPECT_TRUE(panel->FindControl(G::kCurveTypeId)->IsHidden());
  panel->OnButton(G::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_FALSE(panel->FindControl(G::kCurveTypeId)->IsHidden());
  panel->OnButton(G::kEditPointsId);
  EXPECT_FALSE(scene->IsSubObjectMode());

  // The point commands show as soon as the press turns points on.
  const std::vector<PropRecord> panelFence = {
      Title(), Group(), ToggleRow(PanelFencePropDlg::kEditPointsId),
      PropRecord::InitText(PanelFencePropDlg::kCurveCommandsId, kUICurveCmds, QStringLiteral("0"))};
  Show(new PanelFencePropDlg(Probes(kClassPanelFence, panelFence, 1)));
  EXPECT_TRUE(panel->FindControl(PanelFencePropDlg::kCurveCommandsId)->IsHidden());
  panel->OnButton(PanelFencePropDlg::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_EQ(ToggleState(PanelFencePropDlg::kEditPointsId), UIToggle::kOn);
  // No UpdateValues comes between the press and this check, so the press itself has to refresh the
  // rows.
  EXPECT_FALSE(panel->FindControl(PanelFencePropDlg::kCurveCommandsId)->IsHidden());
}

}  // namespace
