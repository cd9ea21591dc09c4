// The object panels of Hortane Photo: the help topics each panel reports
// in both editions, and the plant panels' Plant and Symbol tabs, their
// custom size (PlantSizeDlg) and the add tool's options kept as the plant
// defaults of the chosen model.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/panelrequest.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "support/panelrecords.h"
#include "support/panelscene.h"
#include "support/scopededition.h"
#include "ui/accentpanels.h"
#include "ui/combobox.h"
#include "ui/lightpropdlg.h"
#include "ui/panelregistry.h"
#include "ui/photopanels.h"
#include "ui/plantpropdlg.h"
#include "ui/plantsetpropdlgs.h"
#include "ui/plantsizedlg.h"
#include "ui/pondpropdlg.h"
#include "ui/ramppanel.h"
#include "ui/pooldeckingpropdlg.h"
#include "ui/regionpanels.h"
#include "ui/retwallpropdlg.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// ---- Help topics.

class PhotoPanelHelpTest : public PanelSceneTest {};

TEST_F(PhotoPanelHelpTest, EachEditionReportsItsOwnPanelTopics) {
  PropRecordList list;
  // A probe without rows is enough, as the topic depends on the panel and the edition and not on
  // the object's properties.
  std::vector<Object*> selection = {NewProbe({})};
  using Make = std::function<PropDlg*()>;
  // Holds a way to make the panel, not the panel itself, so each one is built while the edition
  // under test is in force.
  struct Case {
    const char* name;
    Make make;
    int pro;
    int photo;
  };
  // A 0 is compared like any other topic: the selected pond has to report it in the photo edition
  // and the photo mask in the full one. One class can have two topics, depending on whether it
  // edits the add tool's list or a selection: the plant panel reports 689 or 692 in the full
  // edition.
  const std::vector<Case> cases = {
      {"generic options", [&] { return new PropDlg(&list, kClassBoxObj); }, 661, 223},
      {"several kinds", [&] { return new MultiPropDlg(); }, 661, 223},
      {"add-plant options", [&] { return new PlantPropDlg(&list, kClassPlant); }, 689, 235},
      {"selected plant", [&] { return new PlantPropDlg(selection); }, 692, 236},
      {"region options", [&] { return new RegionPropDlg(&list, kClassRegion); }, 671, 237},
      {"selected region", [&] { return new RegionPropDlg(selection); }, 672, 238},
      {"selected pond", [&] { return new PondPropDlg(selection); }, PondPropDlg::kSelectionHelpId,
       0},
      {"path options", [&] { return new PathPropDlg(&list, kClassPath); }, 673, 0},
      {"selected accessory", [&] { return new AccessoryPropDlg(selection); }, 680, 242},
      {"selected light", [&] { return new LightPropDlg(selection); }, 682, 248},
      {"edging options", [&] { return new EdgingPropDlg(&list, kClassEdging); }, 675, 243},
      {"selected retaining wall", [&] { return new RetWallPropDlg(selection); }, 606, 246},
      {"picture options", [&] { return new PicturePropDlg(&list, kClassPicture); }, 687, 239},
      {"selected photo mask", [&] { return new PhotoMaskPropDlg(selection); }, 0, 250},
      {"3-D design options",
       [&] { return new PhotoDesignPropDlg(&list, kClassPhotoDesign); }, 679, 294},
      {"selected 3-D design", [&] { return new PhotoDesignPropDlg(selection); }, 680, 319},
      {"selected photo plant", [&] { return new PhotoPlantPropDlg(selection); }, 692, 236},
      {"selected group", [&] { return new GroupPropDlg(selection); }, 624, 260},
      {"door options", [&] { return new DoorPropDlg(&list, kClassDoor); }, 581, 223},
      {"accent shape options",
       [&] { return new AccentShapePropDlg(&list, kClassAccentShape); }, 609, 223},
      {"pool decking options",
       [&] { return new PoolDeckingPropDlg(&list, kClassPoolDecking); }, 748, 0},
      {"selected ramp", [&] { return new RampPropDlg(selection); }, 702, 0},
      {"plant fill options",
       [&] { return new PlantFillPropDlg(&list, kClassPlantFill); }, 693, 0},
      {"a request's topic",
       [&] {
         // A topic given in the request wins over the panel's own in both editions, which is why
         // both columns hold the same number.
         return MakeGenericPropDlg(
             PanelRequest::ForList(kClassObject, &list, kClassBoxObj, 4242));
       },
       4242, 4242},
      {"a cylinder tool's topic",
       [&] {
         // The same rule for the cylinder panel, with a different number so that the two cases
         // cannot be confused.
         return MakeCylinderPropDlg(
             PanelRequest::ForList(kClassCylinder, &list, kClassCylinder, 4243));
       },
       4243, 4243},
  };
  for (Edition edition : {Edition::Pro, Edition::Photo}) {
    // Lives for one turn of the outer loop, so the panels are made, asked and destroyed under the
    // same edition.
    ScopedEdition scoped(edition);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Takes over the new panel, which is destroyed before the next case builds its own.
      std::unique_ptr<PropDlg> panel(c.make());
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetHelpId(), edition == Edition::Photo ? c.photo : c.pro);
    }
  }
}

// ---- The plant size dialog.

TEST(PlantSizeDlgTest, OkTakesTheTypedSizeAndCancelKeepsTheCallers) {
  // This test has no fixture, so it makes its own FakeApp, ahead of the dialogs and outliving
  // them.
  FakeApp app;
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    PlantSizeDlg dialog(nullptr, QStringLiteral("1 gal."));
    ASSERT_NE(dialog.GetEdit(), nullptr);
    EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("1 gal."));
    // The lookup by id has to return the very same widget as the accessor, not just one showing
    // equal text.
    EXPECT_EQ(dialog.GetItem(PlantSizeDlg::kSizeId), dialog.GetEdit());
    // Typed in both cases, so the cancelled one proves that GetText() does not simply read the
    // edit field.
    dialog.GetEdit()->setText(QStringLiteral("30 in. box"));
    if (ok) {
      dialog.accept();
    } else {
      dialog.reject();
    }
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dialog.GetText(), ok ? QStringLiteral("30 in. box") : QStringLiteral("1 gal."));
  }
}

// ---- The plant panels.

const QString kPlantPanelOak = QStringLiteral("data\\plant\\oak.qvm");
// The second model. The tests give the oak defaults and leave the fern without any, to see what a
// change of model carries over.
const QString kPlantPanelFern = QStringLiteral("data\\plant\\fern.qvm");

// A stand-in row showing a text (the model and symbol pickers).
PropRecord PlantPanelTextRow(int32_t id, const QString& value) {
  return PropRecord(id, value, kUIString, QStringLiteral("Text"), QString());
}

// The custom entry is passed apart from the fixed sizes and ends up last in the list, a position
// ChooseCustomSize() relies on.
PropRecord PlantPanelSizeList(int32_t id, const char* value) {
  return PropRecord(id, QString::fromUtf8(value), kUIListBoxString,
                    QStringLiteral("Size,1 qt.,1 gal.,2 gal."),
                    QStringLiteral("Custom Size..."));
}

// Starts with the value "0", the first tab.
PropRecord PlantPanelTabs(int32_t id) {
  return PropRecord(id, QStringLiteral("0"), kUITabBar, QStringLiteral("5106,5107"), QString());
}

// The rows of the photo edition's plant panel, in the plant's order.
std::vector<PropRecord> PlantPanelRows() {
  using P = PlantPropDlg;
  // The default symbol starts switched on, so the symbol row is disabled until a test switches it
  // off. The model is the oak, which decides whose defaults the add tool's panel loads.
  std::vector<PropRecord> rows = {Title(),
                                  Group(),
                                  PlantPanelTabs(P::kTabsId),
                                  Check(P::kUseDefaultSymbolId, "1"),
                                  PlantPanelTextRow(P::kSymbolId, QString()),
                                  Check(P::kSymbolScaleId, "1"),
                                  Check(P::kSymbolTransparencyId, "1"),
                                  Check(P::kSymbolWidthId, "1"),
                                  PlantPanelTextRow(P::kModelId, kPlantPanelOak),
                                  Check(P::kElevationId, "1")};
  for (int32_t id : {P::kTiltId, P::kFlipHorizId, P::kFlipVertId, P::kFacingId, P::kNoLimitsId})
    rows.push_back(Check(id, "0"));
  rows.push_back(PlantPanelTextRow(P::kKeyId, QString()));
  rows.push_back(PlantPanelSizeList(P::kSizeId, "1 gal."));
  rows.push_back(ButtonRow(P::kPhotoCreateCustomId));
  return rows;
}

// Runs the plant panels in the photo edition, with the size dialog replaced by a function that
// answers from a member. The plant defaults are shared by the whole process, so they are emptied
// before and after each test.
class PhotoPlantPanelTest : public PanelSceneTest {
 protected:
  PhotoPlantPanelTest() : edition_(Edition::Photo) {
    GetPlantDefaults().Clear();
    // Takes the place of the modal size dialog. Without an answer it returns false and leaves the
    // text alone, which is Cancel; with one it overwrites the text and returns true, which is OK.
    // The text offered is noted either way.
    previousAsker_ = SetPlantSizeAsker([this](QWidget*, QString& text) {
      asked.push_back(text);
      if (!answer) return false;
      text = *answer;
      return true;
    });
  }
  // The panel goes first, while the size asker and the photo edition are still in place.
  ~PhotoPlantPanelTest() override {
    panel.reset();
    SetPlantSizeAsker(std::move(previousAsker_));
    GetPlantDefaults().Clear();
  }

  // The fixture owns the panel from here on, and any earlier one is destroyed. That happens after
  // the new one has been built, because the argument is evaluated before the call. The concrete
  // type is returned so that callers need no cast.
  template <class Panel>
  Panel& Show(Panel* made) {
    panel.reset(made);
    EXPECT_TRUE(panel->Create(nullptr));
    return *made;
  }
  PlantPropDlg& ShowOptions() {
    // The panel writes its edits into this list and the tests read them back from it, so the list
    // has to stay alive as long as the panel.
    options = PropRecordList();
    for (const PropRecord& record : PlantPanelRows()) options.Add(record);
    return Show(new PlantPropDlg(&options, kClassPlant));
  }

  // A missing row fails the test here but the pointer is still returned, so callers have to cope
  // with null.
  UIControl* Row(int32_t id) const {
    UIControl* row = panel->FindControl(id);
    EXPECT_NE(row, nullptr) << "no row " << id;
    return row;
  }
  bool Hidden(int32_t id) const {
    // False for a missing row as well; Row() has already reported that failure.
    UIControl* row = Row(id);
    return row && row->IsHidden();
  }
  bool Enabled(int32_t id) const {
    UIControl* row = Row(id);
    return row && row->IsEnabled();
  }
  // Chooses the size list's last entry as the user does.
  void ChooseCustomSize(int32_t id) {
    auto* list = dynamic_cast<UIListBoxString*>(Row(id));
    ASSERT_NE(list, nullptr);
    const int last = list->GetList()->count() - 1;
    // Setting the index alone does not emit activated(), which Qt keeps for choices made by the
    // user, so the signal is emitted by hand afterwards.
    list->GetList()->setCurrentIndex(last);
    emit list->GetList()->activated(last);
  }
  void SelectTab(int32_t id, int tab) {
    auto* tabs = dynamic_cast<UITabBar*>(Row(id));
    ASSERT_NE(tabs, nullptr);
    // Changing the current tab is not taken as enough to tell the panel; OnButton() is called to
    // report it, as a click would.
    tabs->GetTabBar()->SetCurSel(tab);
    panel->OnButton(id);
  }
  QString ListValue(int32_t id) const {
    auto* list = dynamic_cast<UIListBoxString*>(Row(id));
    // The text for a missing list matches none of the sizes used here, so a comparison fails
    // instead of passing by chance.
    return list ? list->GetValue() : QStringLiteral("(none)");
  }

  // Unset means the user cancels. An empty string is different: it is OK with nothing typed.
  std::optional<QString> answer;
  std::vector<QString> asked;
  PropRecordList options;
  // Declared after the options so that it is destroyed before them.
  std::unique_ptr<PropDlg> panel;

 private:
  ScopedEdition edition_;
  PlantSizeAsker previousAsker_;
};

TEST_F(PhotoPlantPanelTest, CustomSizeIsAskedForAndCancellingKeepsTheObjectsSize) {
  using P = PlantPropDlg;
  PanelProbe* probe = NewProbe(PlantPanelRows());
  Show(new PlantPropDlg(std::vector<Object*>{probe}));

  ChooseCustomSize(P::kSizeId);
  EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("1 gal.")});
  // The values are counted and not indexed, because indexing would create the entry whose absence
  // is being checked.
  EXPECT_EQ(probe->values.count(P::kSizeId), 0u);
  // The list had moved to the custom entry, so it has to be set back to the object's size after a
  // cancel.
  EXPECT_EQ(ListValue(P::kSizeId), QStringLiteral("1 gal."));
  // A cancelled question leaves no step in the undo history.
  EXPECT_EQ(history.Count(), 0);

  // An empty size is stored as a single line break, which keeps "no size" apart from an empty
  // string. The list reports the stored form, not the typed one.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"30 in. box", "30 in. box"},
      {"", "\n"},  // no size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    answer = QString::fromUtf8(c.typed);
    ChooseCustomSize(P::kSizeId);
    EXPECT_EQ(probe->values[P::kSizeId], QString::fromUtf8(c.stored));
    EXPECT_EQ(ListValue(P::kSizeId), QString::fromUtf8(c.stored));
  }
}

TEST_F(PhotoPlantPanelTest, TheTabsShowThePlantOrTheSymbolRows) {
  using P = PlantPropDlg;
  PanelProbe* probe = NewProbe(PlantPanelRows());
  Show(new PlantPropDlg(std::vector<Object*>{probe}));
  const std::vector<int32_t> plantRows = {P::kModelId, P::kElevationId, P::kNoLimitsId};
  const std::vector<int32_t> pictureRows = {P::kTiltId, P::kFacingId, P::kFlipHorizId,
                                            P::kFlipVertId};
  const std::vector<int32_t> symbolRows = {P::kUseDefaultSymbolId, P::kSymbolId,
                                           P::kSymbolScaleId, P::kSymbolTransparencyId,
                                           P::kSymbolWidthId};
  // Plant comes twice, so that the way back from the Symbol tab is tested too and not just the
  // opening state.
  for (int tab : {P::kPlantTab, P::kSymbolTab, P::kPlantTab}) {
    SCOPED_TRACE(tab);
    SelectTab(P::kTabsId, tab);
    for (int32_t id : plantRows) EXPECT_EQ(Hidden(id), tab == P::kSymbolTab) << id;
    // A probe is no picture plant: its picture rows never show.
    for (int32_t id : pictureRows) EXPECT_TRUE(Hidden(id)) << id;
    for (int32_t id : symbolRows) EXPECT_EQ(Hidden(id), tab == P::kPlantTab) << id;
    // The key and the size belong to both tabs and stay visible throughout.
    EXPECT_FALSE(Hidden(P::kKeyId));
    EXPECT_FALSE(Hidden(P::kSizeId));
  }
  // The symbol is picked only without the default one, on its tab.
  SelectTab(P::kTabsId, P::kSymbolTab);
  // The symbol row is on its own tab here but disabled, because the default symbol is still
  // switched on.
  EXPECT_FALSE(Enabled(P::kSymbolId));
  panel->OnControl(P::kUseDefaultSymbolId, QStringLiteral("0"), true);
  EXPECT_TRUE(Enabled(P::kSymbolId));
  SelectTab(P::kTabsId, P::kPlantTab);
  // The default symbol is off by now, yet the row is disabled again: it takes both the switch and
  // the right tab to enable it.
  EXPECT_FALSE(Enabled(P::kSymbolId));
}

TEST_F(PhotoPlantPanelTest, TheAddToolsOptionsAreTheChosenModelsDefaults) {
  using P = PlantPropDlg;
  PlantDefaults& defaults = GetPlantDefaults();
  const QString oakSymbol = QStringLiteral("data\\symbol\\plant\\Oak.tga");
  // Entered before the panel is shown, because the panel reads the model's defaults when it opens.
  // They differ from the row values, which have an empty key, "1 gal." and the default symbol on,
  // so the checks below can tell which of the two won.
  defaults.SetKey(kPlantPanelOak, QStringLiteral("QR"));
  defaults.SetSize(kPlantPanelOak, QStringLiteral("5 gal."));
  defaults.SetSymbol(kPlantPanelOak, oakSymbol);
  defaults.SetUseDefaultSymbol(kPlantPanelOak, 0);

  ShowOptions();
  EXPECT_EQ(options.GetString(P::kKeyId, QString()), QStringLiteral("QR"));
  EXPECT_EQ(options.GetString(P::kSizeId, QString()), QStringLiteral("5 gal."));
  EXPECT_EQ(ListValue(P::kSizeId), QStringLiteral("5 gal."));
  EXPECT_EQ(options.GetString(P::kSymbolId, QString()), oakSymbol);
  EXPECT_EQ(options.GetString(P::kUseDefaultSymbolId, QString()), QStringLiteral("0"));

  // Edits become the model's defaults, for the next plant of the model.
  panel->OnControl(P::kKeyId, QStringLiteral("OAK"), true);
  // A size from the list and a custom one, asked for a few lines further on, both end up in the
  // same default of the model.
  panel->OnControl(P::kSizeId, QStringLiteral("2 gal."), true);
  EXPECT_EQ(defaults.GetKey(kPlantPanelOak), QStringLiteral("OAK"));
  EXPECT_EQ(defaults.GetSize(kPlantPanelOak), QStringLiteral("2 gal."));
  answer = QStringLiteral("Specimen 12 ft.");
  ChooseCustomSize(P::kSizeId);
  EXPECT_EQ(defaults.GetSize(kPlantPanelOak), QStringLiteral("Specimen 12 ft."));
  EXPECT_EQ(options.GetString(P::kSizeId, QString()), QStringLiteral("Specimen 12 ft."));

  // Another model: its own defaults (none yet), without adding an entry.
  const size_t entries = defaults.Entries().size();
  panel->OnControl(P::kModelId, kPlantPanelFern, true);
  EXPECT_EQ(options.GetString(P::kModelId, QString()), kPlantPanelFern);
  // The oak's "Specimen 12 ft." must not carry over to the fern, which has no size of its own.
  EXPECT_TRUE(options.GetString(P::kSizeId, QString()).isEmpty());
  EXPECT_EQ(options.GetString(P::kUseDefaultSymbolId, QString()), QStringLiteral("1"));
  // Looking up a model without defaults must not create an entry for it; entries come from edits.
  EXPECT_EQ(defaults.Entries().size(), entries);

  // Switching the default symbol off shows the general plant symbol for a
  // model without a symbol of its own, and remembers it.
  panel->OnControl(P::kUseDefaultSymbolId, QStringLiteral("0"), true);
  EXPECT_EQ(options.GetString(P::kSymbolId, QString()), QString::fromLatin1(Plant::kGenericSymbol));
  EXPECT_FALSE(defaults.GetUseDefaultSymbol(kPlantPanelFern));
  EXPECT_EQ(defaults.GetSymbol(kPlantPanelFern), QString::fromLatin1(Plant::kGenericSymbol));
  // Picking a symbol switches the default one off.
  panel->OnControl(P::kUseDefaultSymbolId, QStringLiteral("1"), true);
  // The default symbol was switched on again just before, so that picking a symbol has something
  // to switch off.
  panel->OnControl(P::kSymbolId, oakSymbol, true);
  EXPECT_EQ(defaults.GetSymbol(kPlantPanelFern), oakSymbol);
  EXPECT_FALSE(defaults.GetUseDefaultSymbol(kPlantPanelFern));
  EXPECT_EQ(options.GetString(P::kUseDefaultSymbolId, QString()), QStringLiteral("0"));
}

// Plant fills and rows show their current kind's symbol rows on the Symbol
// tab and ask for a custom size like the plant's panel.
TEST_F(PhotoPlantPanelTest, FillsAndRowsSplitTheirKindsRowsOverTheTabs) {
  using K = PlantKindPhotoRows;
  struct Case {
    const char* name;
    int classId;
    std::vector<int32_t> plantTabRows;
  };
  // The two panels use different ids for their model and limit rows, while the symbol, key and
  // size rows share the ids of K.
  const Case cases[] = {
      {"fill", kClassPlantFill, {PlantFillPropDlg::kModelId, PlantFillPropDlg::kNoLimitsId}},
      {"row", kClassPlantRow, {PlantRowPropDlg::kModelId, PlantRowPropDlg::kNoLimitsId}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PropRecord> rows = {Title(), Group(), PlantPanelTabs(K::kTabsId),
                                    Check(K::kUseDefaultSymbolId, "1"),
                                    PlantPanelTextRow(K::kSymbolId, QString())};
    for (int32_t id : {K::kSymbolScaleId, K::kSymbolTransparencyId, K::kSymbolWidthId})
      rows.push_back(Check(id, "1"));
    // Plain check rows stand in even for the model, since only their visibility is examined here.
    for (int32_t id : c.plantTabRows) rows.push_back(Check(id, "1"));
    rows.push_back(PlantPanelTextRow(K::kKeyId, QString()));
    rows.push_back(PlantPanelSizeList(K::kSizeId, "1 qt."));
    PanelProbe* probe = NewProbe(rows);
    if (c.classId == kClassPlantFill) {
      // The panel of the case before is replaced here, so the second case does not see its tab or
      // its size.
      Show(new PlantFillPropDlg(std::vector<Object*>{probe}));
    } else {
      Show(new PlantRowPropDlg(std::vector<Object*>{probe}));
    }
    for (int tab : {0, 1}) {
      SelectTab(K::kTabsId, tab);
      for (int32_t id : c.plantTabRows) EXPECT_EQ(Hidden(id), tab == 1) << id;
      EXPECT_EQ(Hidden(K::kSymbolScaleId), tab == 0);
      EXPECT_EQ(Hidden(K::kUseDefaultSymbolId), tab == 0);
    }
    // The first case leaves "#4" as the answer. Without this reset the second case would begin
    // with OK instead of Cancel and would store a size too early.
    answer.reset();
    ChooseCustomSize(K::kSizeId);
    EXPECT_EQ(probe->values.count(K::kSizeId), 0u);
    EXPECT_EQ(ListValue(K::kSizeId), QStringLiteral("1 qt."));
    answer = QStringLiteral("#4");
    ChooseCustomSize(K::kSizeId);
    // "#4" is not among the listed sizes, so it can have come only from the answer to the
    // question.
    EXPECT_EQ(probe->values[K::kSizeId], QStringLiteral("#4"));
  }
}

}  // namespace
