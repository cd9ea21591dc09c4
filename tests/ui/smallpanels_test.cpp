// The small object panels: the plan shape panel (fill rows follow
// "Closed"), the arc, pie, ellipse and circle options (their creation rows
// are one choice), the plan symbol panel ("Break Symbol" only over symbols
// made of plan objects), the rules of the other members over probe objects
// that publish their records (rows enabled or shown by other rows and by
// the selected objects, the rows that act on exactly one object, the
// house's and the stream's edit modes), the services their presses reach,
// and the makers that the panel registry hands their requests to.
#include "ui/smallpanels.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "plan/fakeplanrenderer.h"
#include "render/model.h"
#include "support/panelrecords.h"
#include "support/panelscene.h"
#include "ui/checkbox.h"
#include "ui/deckpanels.h"
#include "ui/panelregistry.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"
#include "ui/uipickers.h"

namespace {

// Builds the records of a plan shape with the given text, "1" or "0", as its Closed value. Ids 4
// to 11 make eight checked rows, and the tests take them as the fill rows between kMaterialId and
// kTransparencyId. The records only describe the rows; a probe's own values are set apart from
// them.
std::vector<PropRecord> ShapeRecords(const char* closed) {
  std::vector<PropRecord> records = {
      PropRecord(2, QStringLiteral("Shape"), kUITitle, QString(), QString()),
      PropRecord(3, QStringLiteral("Options"), kUIGroup, QStringLiteral("1"), QString()),
  };
  // Stand-ins for the material's seven rows and the transparency.
  for (int32_t id = 4; id <= 11; ++id) records.push_back(Check(id, "1"));
  records.push_back(Check(CadShapePropDlg::kClosedId, closed));
  records.push_back(PropRecord(CadShapePropDlg::kEditPointsId, QStringLiteral("Edit Points"),
                               kUIToggle, QString(), QString()));
  return records;
}

// Presses and releases the left button at the centre of the box inside the row, so the change
// takes the same path as a user's click. The row must exist and be a UICheckbox, since the cast is
// not checked. Settle() runs before the caller looks at the outcome.
void ClickBox(UIControl* row) {
  Checkbox* box = static_cast<UICheckbox*>(row)->GetBox();
  const QPoint at = box->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(box->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(box->mapToGlobal(at)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &release);
  PanelSceneTest::Settle();
}

class SmallPanelsTest : public PanelSceneTest {
 protected:
  // Shapes are probes whose values the tests can set, while symbols come from the real creator,
  // because the symbol test depends on CadSymbol's own HasPicture(). The registry is given the
  // address of shapeProbes, so that has to be a member and not a local.
  SmallPanelsTest() : shapeProbes(kClassCadShape) {
    registry.Register(&shapeProbes);
    registry.Register(GetCreatorCadSymbol());
  }
  // The panel goes first, while the probe creator and the objects of the base fixture still exist.
  ~SmallPanelsTest() override { panel.reset(); }

  template <class T>
  T& Show(T* made) {
    // Takes ownership and deletes the panel shown before, so a reference from an earlier call is
    // dead after the next one. The new panel is built before the old one goes, so both exist for a
    // moment.
    panel.reset(made);
    EXPECT_TRUE(panel->Create(nullptr));
    return *made;
  }

  ClassIdCreator<PanelProbe> shapeProbes;
  std::unique_ptr<PropDlg> panel;
};

TEST_F(SmallPanelsTest, ShapeFillRowsFollowClosedOverTheSelection) {
  struct Case {
    const char* name;
    std::vector<const char*> closed;
    bool enabled;
  };
  // The rows are disabled only when no selected shape is closed. One closed shape among open ones
  // is enough to keep them usable, as the mixed case shows.
  const std::vector<Case> cases = {
      {"closed", {"1"}, true},
      {"open", {"0"}, false},
      {"open and closed", {"0", "1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Object*> selection;
    for (const char* closed : c.closed) {
      selection.push_back(NewProbe(ShapeRecords(closed), kClassCadShape));
      // The record and the probe's value are given the same text, so that the panel sees one state
      // whichever of the two it reads.
      static_cast<PanelProbe*>(selection.back())->values[CadShapePropDlg::kClosedId] =
          QString::fromUtf8(closed);
    }
    CadShapePropDlg& shape = Show(new CadShapePropDlg(selection));
    EXPECT_EQ(shape.GetHelpId(), 0);
    for (int32_t id = CadShapePropDlg::kMaterialId; id <= CadShapePropDlg::kTransparencyId; ++id)
      EXPECT_EQ(shape.FindControl(id)->IsEnabled(), c.enabled) << id;
    // The governing row must stay usable even when it is off, or an open shape could not be closed
    // again from the panel.
    EXPECT_TRUE(shape.FindControl(CadShapePropDlg::kClosedId)->IsEnabled());
  }

  // An add tool's options keep every row.
  PropRecordList list;
  // "0" is the value that disables the fill rows over a selection. In the options the same value
  // has no such effect, so the rows can be set before a shape is drawn.
  for (const PropRecord& record : ShapeRecords("0")) list.Add(record);
  CadShapePropDlg& options = Show(new CadShapePropDlg(&list, kClassCadShape, 712));
  EXPECT_EQ(options.GetHelpId(), 712);
  EXPECT_TRUE(options.FindControl(CadShapePropDlg::kMaterialId)->IsEnabled());
}

TEST_F(SmallPanelsTest, CreationRowsOfTheCurvedKindsAreOneChoice) {
  struct Case {
    int kind;
    int32_t pressed;
    std::vector<const char*> after;  // rows 23, 24, 25 (absent: "-")
  };
  // The first row starts out checked. For the circle, pressing 25 must clear 23 and leave 24
  // clear, giving 0, 0, 1. The arc case presses the row that is already chosen and expects no
  // change.
  const std::vector<Case> cases = {
      {kClassCadPie, 24, {"0", "1", "-"}},
      {kClassCadArc, 23, {"1", "0", "-"}},
      {kClassCadEllipse, 24, {"0", "1", "-"}},
      {kClassCadCircle, 24, {"0", "1", "0"}},
      {kClassCadCircle, 25, {"0", "0", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.pressed);
    PropRecordList list;
    list.Add(PropRecord(2, QStringLiteral("Add"), kUITitle, QString(), QString()));
    list.Add(PropRecord(22, QStringLiteral("Creation"), kUIGroup, QStringLiteral("1"), QString()));
    // The number of rows comes from the panel class itself, so the list holds exactly the rows it
    // treats as one choice: two for the pie, arc and ellipse, three for the circle.
    const size_t rows = CadShapeKindPropDlg::ExclusiveRows(c.kind).size();
    for (size_t i = 0; i < rows; ++i) list.Add(Check(23 + static_cast<int32_t>(i), i == 0 ? "1" : "0"));
    CadShapeKindPropDlg& options = Show(new CadShapeKindPropDlg(&list, c.kind));
    ClickBox(options.FindControl(c.pressed));
    for (size_t i = 0; i < 3; ++i) {
      const QString expect = QString::fromUtf8(c.after[i]);
      // The second argument is what GetString returns for an id that is not in the list, so "-"
      // also proves that the kinds with two rows did not gain a third.
      EXPECT_EQ(list.GetString(23 + static_cast<int32_t>(i), QStringLiteral("-")), expect) << i;
    }
  }
  // Pressing the chosen row again keeps it chosen.
  PropRecordList list;
  list.Add(PropRecord(22, QStringLiteral("Creation"), kUIGroup, QStringLiteral("1"), QString()));
  list.Add(Check(23, "1"));
  list.Add(Check(24, "0"));
  CadShapeKindPropDlg& options = Show(new CadShapeKindPropDlg(&list, kClassCadPie));
  // An ordinary check box would go off at this click and leave no creation method chosen.
  ClickBox(options.FindControl(23));
  EXPECT_EQ(list.GetString(23, QString()), QStringLiteral("1"));
  EXPECT_EQ(list.GetString(24, QString()), QStringLiteral("0"));
}

TEST_F(SmallPanelsTest, BreakSymbolShowsOnlyForSymbolsMadeOfPlanObjects) {
  FakePlanRenderer renderer;
  auto* picture = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
  // A path is enough to make this a picture symbol; the second symbol is left without one and
  // therefore counts as made of plan objects.
  picture->SetPath(QStringLiteral("logo.png"));
  ASSERT_TRUE(picture->HasPicture());
  auto* drawn = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
  ASSERT_FALSE(drawn->HasPicture());

  struct Case {
    const char* name;
    std::vector<Object*> selection;
    bool shown;
  };
  // One symbol made of plan objects is enough to show the row, even next to a picture symbol.
  const std::vector<Case> cases = {
      {"a picture symbol", {picture}, false},
      {"with a symbol of plan objects", {picture, drawn}, true},
      {"a symbol of plan objects", {drawn}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadSymbolPropDlg& symbols = Show(new CadSymbolPropDlg(c.selection));
    UIControl* breakRow = symbols.FindControl(CadSymbolPropDlg::kBreakSymbolId);
    ASSERT_NE(breakRow, nullptr);
    EXPECT_EQ(breakRow->IsHidden(), !c.shown);
    commands.clear();
    // Called directly, without regard to whether the row is shown. Over a selection the command
    // goes out even in the hidden case, so hiding the row is what keeps a user from breaking a
    // picture; OnButton does not check it again.
    symbols.OnButton(CadSymbolPropDlg::kBreakSymbolId);
    Settle();
    // Settle() has to come before this comparison, and the list was cleared before the press, so
    // exactly one command must stem from it.
    EXPECT_EQ(commands, std::vector<int>{CadSymbolPropDlg::kBreakSymbolCommand});
  }

  PropRecordList list;
  // The records come from the symbol that would show the row in a selection, which proves that the
  // options hide it because they are options and not because of the symbol.
  drawn->GetProps(list);
  CadSymbolPropDlg& options = Show(new CadSymbolPropDlg(&list, kClassCadSymbol));
  EXPECT_TRUE(options.FindControl(CadSymbolPropDlg::kBreakSymbolId)->IsHidden());
  commands.clear();
  options.OnButton(CadSymbolPropDlg::kBreakSymbolId);
  Settle();
  // In the options even a direct press sends nothing, unlike over a selection.
  EXPECT_TRUE(commands.empty());
}

TEST_F(SmallPanelsTest, MakersServeTheirKindsUntilRemoved) {
  PanelProbe* shape = NewProbe(ShapeRecords("1"), kClassCadShape);
  PropRecordList list;
  for (const PropRecord& record : ShapeRecords("1")) list.Add(record);
  // MakePropDlg returns a panel that the caller owns. The temporary unique_ptr lives to the end of
  // the full expression, long enough for the casts below to inspect the panel before it is
  // deleted.
  auto made = [&](const PanelRequest& request) { return std::unique_ptr<PropDlg>(MakePropDlg(request)); };

  InstallSmallPanelMakers();
  InstallSmallPanelMakers();  // a second install changes nothing
  EXPECT_NE(dynamic_cast<CadShapePropDlg*>(
                made(PanelRequest::ForSelection(kClassCadShape, {shape})).get()),
            nullptr);
  // The circle is served by the class shared by the curved kinds, so its request has to carry the
  // kind for the panel to know its creation rows.
  EXPECT_NE(dynamic_cast<CadShapeKindPropDlg*>(
                made(PanelRequest::ForList(kClassCadCircle, &list, kClassCadCircle)).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<CadSymbolPropDlg*>(
                made(PanelRequest::ForList(kClassCadSymbol, &list, kClassCadSymbol)).get()),
            nullptr);
  // One removal undoes both installs. Afterwards the same request still gives a panel, only not
  // the special one, so a kind without a maker is not an error.
  RemoveSmallPanelMakers();
  std::unique_ptr<PropDlg> generic = made(PanelRequest::ForSelection(kClassCadShape, {shape}));
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(dynamic_cast<CadShapePropDlg*>(generic.get()), nullptr);
}

// A real plan shape asks for its own panel, which builds every row of its
// records and runs point editing.
class PlanShapePanelTest : public PanelSceneTest {
 protected:
  // SmallPanelsTest registers probes under this class id. Here the real creator is needed, so the
  // test has a fixture of its own.
  PlanShapePanelTest() { registry.Register(GetCreatorCadShape()); }
};

TEST_F(PlanShapePanelTest, APlanShapeGetsItsOwnPanel) {
  FakePlanRenderer renderer;
  auto* shape = static_cast<CadShape*>(table.CreateControl(kClassCadShape));
  // The object itself says which panel it wants. The test goes on with this request instead of
  // building one, so a wrong kind in CadShape would show up here.
  const PanelRequest request = shape->GetPanelRequest({shape});
  EXPECT_EQ(request.kind, kClassCadShape);
  InstallSmallPanelMakers();
  std::unique_ptr<PropDlg> made(MakePropDlg(request));
  // The makers are registered for the whole program, so they are taken out again as soon as the
  // panel is made. The panel does not need them any longer.
  RemoveSmallPanelMakers();
  auto* panel = dynamic_cast<CadShapePropDlg*>(made.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Create(nullptr));
  // Checks that building the rows from the real records of a shape raised no fatal error; with
  // probe records this could go unnoticed.
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  // An open outline: the fill rows are off; points are not being edited.
  EXPECT_FALSE(panel->FindControl(CadShapePropDlg::kTransparencyId)->IsEnabled());
  ASSERT_NE(panel->GetEditPointsToggle(), nullptr);
  EXPECT_EQ(panel->GetEditPointsToggle()->GetState(), UIToggle::kOff);
  ASSERT_NE(panel->GetCurveTypeRow(), nullptr);
  EXPECT_TRUE(panel->GetCurveTypeRow()->IsHidden());
  EXPECT_NE(dynamic_cast<UIShapeOptions*>(panel->FindControl(CadShape::kPropShapeOptions)),
            nullptr);

  // One press has to change three things together: the scene's sub-object mode, the curve type
  // row, which was hidden until now, and the state of the toggle.
  panel->OnButton(CadShapePropDlg::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_FALSE(panel->GetCurveTypeRow()->IsHidden());
  EXPECT_EQ(panel->GetEditPointsToggle()->GetState(), UIToggle::kOn);
}

// ---- The other members, over probes of their objects' classes.

PropRecord Arrows(int32_t id, const char* value) {
  // A list row of three styles. The value is an index, "0" for None and "2" for Arrow, and the
  // tests read "0" as no arrow. The same row also serves as a curb type, where only the difference
  // between "0" and the rest counts.
  return List(id, value, "Arrow style,None,Dot,Arrow");
}

class MemberPanelsTest : public SmallPanelsTest {
 protected:
  MemberPanelsTest() {
    for (int classId :
         {kClassAccessory, kClassAreaGrader, kClassBuilding, kClassCad3DLabel, kClassCadLabel,
          kClassCadPlantLabel, kClassCadOle, kClassCadPlantLegend, kClassContour, kClassLathe,
          kClassSidewalk, kClassStream, kClassDoor, kClassWindow, kClassTreeEditor, kClassPicture,
          kClassText, kClassDeck, kClassDeckStairs, kClassFence, kClassFenceGate, kClassPanelFence,
          kClassPanelFenceGate, kClassGuardrail, kClassRegion, kClassPath, kClassRoad,
          kClassPatio, kClassOverlay, kClassRoadDecal, kClassPathGrader}) {
      // The creators are held by pointer because the registry keeps their addresses; with the
      // creators stored directly in the vector, growth would move them.
      probeCreators.push_back(std::make_unique<ClassIdCreator<PanelProbe>>(classId));
      registry.Register(probeCreators.back().get());
    }
    roofTool = std::make_unique<TestToolCreator>(kClassRoofTypeTool);
    registry.Register(roofTool.get());
    // The services are set for the whole program. Each of these functions only writes a line into
    // calls, with the number of objects or the index of the one object it was given, so a test can
    // compare text.
    SetPartMaterialsEditor([this](const std::vector<Object*>& selection) {
      calls.push_back(QStringLiteral("materials %1").arg(selection.size()));
    });
    SetLabelPreviewer([this](const std::vector<Object*>& labels) {
      calls.push_back(QStringLiteral("preview %1").arg(labels.size()));
    });
    SetEmbeddedVerbRunner([this](Object& embedded, int verb) {
      calls.push_back(QStringLiteral("verb %1 %2").arg(IndexOf(embedded)).arg(verb));
    });
    SetLegendExporter([this](Object& legend) {
      calls.push_back(QStringLiteral("export %1").arg(IndexOf(legend)));
    });
    // Only houses and streams have edit modes. Their modes are routed into the probe's editMode
    // field, so a test sees what a panel wrote into each object and can tell that from what the
    // panel itself reports.
    for (int classId : {kClassBuilding, kClassStream}) {
      SetEditModeAccess(classId, {[](const Object& object) {
                                    return static_cast<const PanelProbe&>(object).editMode;
                                  },
                                  [](Object& object, int mode) {
                                    static_cast<PanelProbe&>(object).editMode = mode;
                                  }});
    }
    // The mode tests rely on this starting tool: leaving a mode has to bring back the tool that
    // was current when the panel was made.
    scene->SetTool(kClassMoveTool);
  }
  // The panel is destroyed while the services still work. After that each service is unset,
  // because the functions hold a pointer to this fixture and would outlive it in the tests that
  // follow.
  ~MemberPanelsTest() override {
    panel.reset();
    SetPartMaterialsEditor(nullptr);
    SetLabelPreviewer(nullptr);
    SetEmbeddedVerbRunner(nullptr);
    SetLegendExporter(nullptr);
    SetEditModeAccess(kClassBuilding, {});
    SetEditModeAccess(kClassStream, {});
  }

  // Probes of a class, one per value text given to property id (none
  // given: no value).
  std::vector<Object*> Probes(int classId, const std::vector<PropRecord>& records, int32_t id,
                              const std::vector<const char*>& values) {
    std::vector<Object*> out;
    for (const char* value : values) {
      PanelProbe* probe = NewProbe(records, classId);
      // A null text leaves the probe without a value for the id. Tests whose rows carry no value
      // pass nulls just to say how many objects they want.
      if (value) probe->values[id] = QString::fromUtf8(value);
      out.push_back(probe);
      // Remembered in order of creation, which is what IndexOf counts by.
      made.push_back(probe);
    }
    return out;
  }
  // Compares addresses, so two probes with equal contents are still told apart. An object that did
  // not come from Probes gives -1, which would show up in the text of a call.
  int IndexOf(const Object& object) const {
    for (size_t i = 0; i < made.size(); ++i) {
      if (made[i] == &object) return static_cast<int>(i);
    }
    return -1;
  }
  // The row must exist in the shown panel; neither this nor ToggleState checks for a missing one,
  // and ToggleState also needs the row to be a toggle.
  bool Enabled(int32_t id) { return panel->FindControl(id)->IsEnabled(); }
  int ToggleState(int32_t id) { return dynamic_cast<UIToggle*>(panel->FindControl(id))->GetState(); }

  std::vector<std::unique_ptr<ClassIdCreator<PanelProbe>>> probeCreators;
  std::unique_ptr<TestToolCreator> roofTool;
  std::vector<PanelProbe*> made;
  // What reached the services, in order.
  QStringList calls;
};

using SelectionMaker = std::function<PropDlg*(const std::vector<Object*>&)>;
using ListMaker = std::function<PropDlg*(PropRecordList*, int)>;

// Turns a panel class into a function that makes it, so that a table can name a different class in
// each case. The caller owns the panel it gets.
template <class Panel>
SelectionMaker OverSelection() {
  return [](const std::vector<Object*>& selection) { return new Panel(selection); };
}
// The same for the options of an add tool, which work on a record list and a class id instead of
// on objects.
template <class Panel>
ListMaker OverList() {
  return [](PropRecordList* list, int classId) { return new Panel(list, classId); };
}

TEST_F(MemberPanelsTest, RowsFollowTheRowThatGovernsThem) {
  struct Case {
    const char* name;
    int classId;
    SelectionMaker make;
    PropRecord governing;
    std::vector<const char*> values;  // the governing value of each selected object
    std::vector<int32_t> rows;
    bool enabled;
  };
  const PropRecord align = Check(AccessoryPropDlg::kAlignId, "0");
  const PropRecord level = Check(AreaGraderPropDlg::kLevelId, "0");
  const PropRecord addSymbol = Check(CadPlantLegendPropDlg::kAddSymbolId, "0");
  const std::vector<int32_t> rotations = {AccessoryPropDlg::kRotateXId,
                                          AccessoryPropDlg::kRotateZId};
  // What differs between the panels is the mixed selection. For accessories it disables the rows,
  // while for graders, labels and legends it leaves them enabled. A label's arrow size, for
  // example, is disabled only when the style is "0" throughout; "0" together with "1" keeps it
  // usable.
  const std::vector<Case> cases = {
      {"aligned accessory", kClassAccessory, OverSelection<AccessoryPropDlg>(), align, {"1"},
       rotations, false},
      {"free accessory", kClassAccessory, OverSelection<AccessoryPropDlg>(), align, {"0"},
       rotations, true},
      // Only a plain "unchecked" frees the rotations.
      {"aligned and free accessories", kClassAccessory, OverSelection<AccessoryPropDlg>(), align,
       {"0", "1"}, rotations, false},
      {"level grader", kClassAreaGrader, OverSelection<AreaGraderPropDlg>(), level, {"1"},
       {AreaGraderPropDlg::kRelativeId}, false},
      {"sloped grader", kClassAreaGrader, OverSelection<AreaGraderPropDlg>(), level, {"0"},
       {AreaGraderPropDlg::kRelativeId}, true},
      // Only a plain "checked" disables the relative height.
      {"level and sloped graders", kClassAreaGrader, OverSelection<AreaGraderPropDlg>(), level,
       {"1", "0"}, {AreaGraderPropDlg::kRelativeId}, true},
      {"3-D label without arrow", kClassCad3DLabel, OverSelection<Cad3DLabelPropDlg>(),
       Arrows(Cad3DLabelPropDlg::kArrowStyleId, "0"), {"0"}, {Cad3DLabelPropDlg::kArrowSizeId},
       false},
      {"3-D label with arrow", kClassCad3DLabel, OverSelection<Cad3DLabelPropDlg>(),
       Arrows(Cad3DLabelPropDlg::kArrowStyleId, "0"), {"2"}, {Cad3DLabelPropDlg::kArrowSizeId},
       true},
      {"labels of differing arrows", kClassCadLabel, OverSelection<CadLabelPropDlg>(),
       Arrows(CadLabelPropDlg::kArrowStyleId, "0"), {"0", "1"}, {CadLabelPropDlg::kArrowSizeId},
       true},
      {"label without arrow", kClassCadLabel, OverSelection<CadLabelPropDlg>(),
       Arrows(CadLabelPropDlg::kArrowStyleId, "0"), {"0"}, {CadLabelPropDlg::kArrowSizeId},
       false},
      {"plant label with arrow", kClassCadPlantLabel, OverSelection<CadPlantLabelPropDlg>(),
       Arrows(CadPlantLabelPropDlg::kArrowStyleId, "0"), {"1"},
       {CadPlantLabelPropDlg::kArrowSizeId}, true},
      {"plant label without arrow", kClassCadPlantLabel, OverSelection<CadPlantLabelPropDlg>(),
       Arrows(CadPlantLabelPropDlg::kArrowStyleId, "0"), {"0"},
       {CadPlantLabelPropDlg::kArrowSizeId}, false},
      {"legend without symbols", kClassCadPlantLegend, OverSelection<CadPlantLegendPropDlg>(),
       addSymbol, {"0"}, {CadPlantLegendPropDlg::kSymbolScaleId}, false},
      {"legends with and without symbols", kClassCadPlantLegend,
       OverSelection<CadPlantLegendPropDlg>(), addSymbol, {"0", "1"},
       {CadPlantLegendPropDlg::kSymbolScaleId}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PropRecord> records = {Title(), Group(), c.governing};
    for (int32_t row : c.rows) records.push_back(Check(row, "1"));
    // Each text in values makes one selected object, so {"0", "1"} is a selection of two that
    // differ. The governing record itself says "0" in every case, so a panel that read the record
    // instead of the objects would fail.
    panel.reset(c.make(Probes(c.classId, records, c.governing.id, c.values)));
    ASSERT_TRUE(panel->Create(nullptr));
    for (int32_t row : c.rows) EXPECT_EQ(Enabled(row), c.enabled) << row;
  }
}

TEST_F(MemberPanelsTest, CheckingAlignToTerrainDisablesTheRotations) {
  const std::vector<PropRecord> records = {Title(), Group(),
                                           Check(AccessoryPropDlg::kAlignId, "0"),
                                           Check(AccessoryPropDlg::kRotateXId, "0"),
                                           Check(AccessoryPropDlg::kRotateZId, "0")};
  Show(new AccessoryPropDlg(Probes(kClassAccessory, records, AccessoryPropDlg::kAlignId, {"0"})));
  ASSERT_TRUE(Enabled(AccessoryPropDlg::kRotateXId));
  // The click has to do two things: write "1" into the selected object and bring the rotation rows
  // up to date at once, without the panel being opened again.
  ClickBox(panel->FindControl(AccessoryPropDlg::kAlignId));
  EXPECT_EQ(made.back()->values[AccessoryPropDlg::kAlignId], QStringLiteral("1"));
  EXPECT_FALSE(Enabled(AccessoryPropDlg::kRotateXId));
  EXPECT_FALSE(Enabled(AccessoryPropDlg::kRotateZId));
  // The second click unchecks the box, so the rule must work in both directions and not just
  // switch the rows off.
  ClickBox(panel->FindControl(AccessoryPropDlg::kAlignId));
  EXPECT_TRUE(Enabled(AccessoryPropDlg::kRotateXId));
  EXPECT_TRUE(Enabled(AccessoryPropDlg::kRotateZId));
}

TEST_F(MemberPanelsTest, ModelOptionsNeedOneModelFileAcrossTheSelection) {
  Model bench(QStringLiteral("data\\models\\Bench.qvm"));
  // Differs from the first path in letter case only. It is a separate Model object, so a
  // comparison of pointers or of exact text would wrongly see two files.
  Model benchOtherCase(QStringLiteral("DATA\\MODELS\\bench.QVM"));
  Model lamp(QStringLiteral("data\\models\\lamp.qvm"));
  struct Case {
    const char* name;
    std::vector<Model*> models;
    bool offered;
  };
  // Every object must have a model and the files must be the same. An accessory without a model
  // spoils the selection, even though the other one has a model to offer.
  const std::vector<Case> cases = {
      {"one accessory", {&bench}, true},
      {"the same file", {&bench, &bench}, true},
      {"the same file in other letter case", {&bench, &benchOtherCase}, true},
      {"different files", {&bench, &lamp}, false},
      {"one without a model", {&bench, nullptr}, false},
  };
  const std::vector<PropRecord> records = {
      Title(), Group(),
      PropRecord::InitPicker(AccessoryPropDlg::kModelId, QString(), kUIModel,
                             QStringLiteral("Model"), QString(), QString(), kClassAccessory,
                             AccessoryPropDlg::kPartMaterialsId)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Object*> selection;
    for (Model* model : c.models) {
      PanelProbe* probe = NewProbe(records, kClassAccessory);
      // Null in the last case, so the comparison has to cope with objects that have no model.
      probe->model = model;
      selection.push_back(probe);
    }
    Show(new AccessoryPropDlg(selection));
    auto* row = dynamic_cast<UIModel*>(panel->FindControl(AccessoryPropDlg::kModelId));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetOptions()->IsEnabled(), c.offered);
    // The free function and the button of the row are checked against the same expectation, so the
    // two cannot drift apart.
    EXPECT_EQ(SelectionSharesModelFile(selection), c.offered);
  }
}

TEST_F(MemberPanelsTest, ActionRowsReachTheirServices) {
  struct Case {
    const char* name;
    int classId;
    SelectionMaker make;
    int selected;   // objects selected; 0: an add tool's options
    int32_t row;    // the row pressed (a button row of the records)
    bool enabled;   // the row's state
    QStringList expect;
  };
  // The embedded object and legend actions need exactly one object, so two of them, or none in the
  // options, disable the row. Preview and part materials take the whole selection and pass on its
  // size. The window options keep their row enabled, but the press has no object to work on and
  // reaches no service.
  const std::vector<Case> cases = {
      {"open one embedded object", kClassCadOle, OverSelection<CadOlePropDlg>(), 1,
       CadOlePropDlg::kOpenId, true, {QStringLiteral("verb 0 -2")}},
      {"edit one embedded object", kClassCadOle, OverSelection<CadOlePropDlg>(), 1,
       CadOlePropDlg::kEditId, true, {QStringLiteral("verb 0 -1")}},
      {"open with two embedded objects", kClassCadOle, OverSelection<CadOlePropDlg>(), 2,
       CadOlePropDlg::kOpenId, false, {}},
      {"edit with two embedded objects", kClassCadOle, OverSelection<CadOlePropDlg>(), 2,
       CadOlePropDlg::kEditId, false, {}},
      {"embedded object options", kClassCadOle, nullptr, 0, CadOlePropDlg::kOpenId, false, {}},
      {"export one legend", kClassCadPlantLegend, OverSelection<CadPlantLegendPropDlg>(), 1,
       CadPlantLegendPropDlg::kExportId, true, {QStringLiteral("export 0")}},
      {"export with two legends", kClassCadPlantLegend, OverSelection<CadPlantLegendPropDlg>(), 2,
       CadPlantLegendPropDlg::kExportId, false, {}},
      {"legend options", kClassCadPlantLegend, nullptr, 0, CadPlantLegendPropDlg::kExportId,
       false, {}},
      {"preview two 3-D labels", kClassCad3DLabel, OverSelection<Cad3DLabelPropDlg>(), 2,
       Cad3DLabelPropDlg::kPreviewId, true, {QStringLiteral("preview 2")}},
      {"part materials of doors", kClassDoor, OverSelection<DoorPropDlg>(), 2,
       WallObjectPropDlg::kPartMaterialsId, true, {QStringLiteral("materials 2")}},
      {"part materials of a window", kClassWindow, OverSelection<WindowPropDlg>(), 1,
       WallObjectPropDlg::kPartMaterialsId, true, {QStringLiteral("materials 1")}},
      {"window options have no selection", kClassWindow, nullptr, 0,
       WallObjectPropDlg::kPartMaterialsId, true, {}},
      {"part materials of accessories", kClassAccessory, OverSelection<AccessoryPropDlg>(), 2,
       AccessoryPropDlg::kPartMaterialsId, true, {QStringLiteral("materials 2")}},
  };
  // Needed only for the classes that have a case with 0 selected. A new case of that kind needs an
  // entry here too, since at() throws for a class that is not in the map.
  const std::map<int, ListMaker> listMakers = {
      {kClassCadOle, OverList<CadOlePropDlg>()},
      {kClassCadPlantLegend, OverList<CadPlantLegendPropDlg>()},
      {kClassWindow, OverList<WindowPropDlg>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PropRecord> records = {Title(), Group(), ButtonRow(c.row)};
    // Clearing this restarts the numbering, so the first object of each case has index 0, as in
    // "verb 0 -2".
    made.clear();
    calls.clear();
    PropRecordList list;
    if (c.selected == 0) {
      for (const PropRecord& record : records) list.Add(record);
      panel.reset(listMakers.at(c.classId)(&list, c.classId));
    } else {
      // One null text per object: the probes are made without a value, since a button row has none
      // to show.
      panel.reset(c.make(Probes(c.classId, records, c.row,
                                std::vector<const char*>(static_cast<size_t>(c.selected), nullptr))));
    }
    ASSERT_TRUE(panel->Create(nullptr));
    EXPECT_EQ(Enabled(c.row), c.enabled);
    // Pressed even when the row is disabled. The empty expectation then proves that the handler
    // itself refuses and does not rely on the disabled row to keep presses out.
    panel->OnButton(c.row);
    EXPECT_EQ(calls, c.expect);
  }
}

TEST_F(MemberPanelsTest, UnsetServicesLeavePressesWithoutEffect) {
  // Undoes what the fixture set, so the panels find no service at all. Both presses are valid ones
  // on enabled kinds of selection, and the point is that they return quietly.
  SetEmbeddedVerbRunner(nullptr);
  SetPartMaterialsEditor(nullptr);
  const std::vector<PropRecord> records = {Title(), Group(), ButtonRow(CadOlePropDlg::kOpenId)};
  Show(new CadOlePropDlg(Probes(kClassCadOle, records, CadOlePropDlg::kOpenId, {nullptr})));
  panel->OnButton(CadOlePropDlg::kOpenId);
  const std::vector<PropRecord> door = {Title(), Group(),
                                        ButtonRow(WallObjectPropDlg::kPartMaterialsId)};
  // The id 0 has no meaning here, because the null text means that no value is stored.
  Show(new DoorPropDlg(Probes(kClassDoor, door, 0, {nullptr})));
  panel->OnButton(WallObjectPropDlg::kPartMaterialsId);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MemberPanelsTest, EmbeddedObjectHeightFollowsScaleEvenlyInTheOptions) {
  for (const char* scaleEvenly : {"1", "0"}) {
    SCOPED_TRACE(scaleEvenly);
    PropRecordList list;
    for (const PropRecord& record :
         {Title(), Group(), Check(CadOlePropDlg::kHeightId, "1"),
          Check(CadOlePropDlg::kScaleEvenlyId, scaleEvenly)}) {
      list.Add(record);
    }
    Show(new CadOlePropDlg(&list, kClassCadOle));
    // The height can be typed only when the two directions scale separately, so it is enabled
    // exactly for "0". This runs on the record list; no object is involved.
    EXPECT_EQ(Enabled(CadOlePropDlg::kHeightId), scaleEvenly[0] == '0');
  }
}

TEST_F(MemberPanelsTest, LatheCapsNeedOpenEnds) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> lathes;  // closed, sweep
    bool enabled;
  };
  // A lathe can be capped when exactly one of the two holds: its outline is closed or its sweep is
  // a full turn. Closed with 180 passes and closed with 360 does not; open is the other way round.
  // 359.999995 still counts as a full turn, and so does 400. With several lathes each must pass.
  const std::vector<Case> cases = {
      {"closed, full turn", {{"1", "360.000000"}}, false},
      {"closed, a full turn within the tolerance", {{"1", "359.999995"}}, false},
      {"closed, half turn", {{"1", "180.000000"}}, true},
      {"open, full turn", {{"0", "360.000000"}}, true},
      {"open, more than a full turn", {{"0", "400.000000"}}, true},
      {"open, half turn", {{"0", "180.000000"}}, false},
      {"one of two cannot cap", {{"1", "180.000000"}, {"1", "360.000000"}}, false},
      {"both can cap", {{"1", "180.000000"}, {"0", "360.000000"}}, true},
  };
  // The records give "0" for the three rows; the states that matter are set on the probes, where
  // each lathe can have its own.
  const std::vector<PropRecord> records = {Title(), Group(), Check(LathePropDlg::kSweepId, "0"),
                                           Check(LathePropDlg::kCapsId, "0"),
                                           Check(LathePropDlg::kClosedId, "0")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Object*> selection;
    for (const auto& [closed, sweep] : c.lathes) {
      PanelProbe* probe = NewProbe(records, kClassLathe);
      probe->values[LathePropDlg::kClosedId] = QString::fromUtf8(closed);
      probe->values[LathePropDlg::kSweepId] = QString::fromUtf8(sweep);
      selection.push_back(probe);
    }
    Show(new LathePropDlg(selection));
    EXPECT_EQ(Enabled(LathePropDlg::kCapsId), c.enabled);
  }

  // The same closed lathe swept through half a turn may be capped.
  PanelProbe* lathe = NewProbe(records, kClassLathe);
  lathe->values[LathePropDlg::kClosedId] = QStringLiteral("1");
  lathe->values[LathePropDlg::kSweepId] = QStringLiteral("360.000000");
  Show(new LathePropDlg(std::vector<Object*>{lathe}));
  // Closed with a full turn, so there is nothing to cap yet. This makes sure that the later check
  // sees a change and not the starting state.
  ASSERT_FALSE(Enabled(LathePropDlg::kCapsId));
  // Arrives as a change made in the sweep row. The panel has to work out the caps rule again from
  // the new sweep, not just when it opens.
  panel->OnControl(LathePropDlg::kSweepId, QStringLiteral("180.000000"), true);
  EXPECT_TRUE(Enabled(LathePropDlg::kCapsId));

  // The options of the add tool keep the row.
  PropRecordList list;
  for (const PropRecord& record : records) list.Add(record);
  // Closed and a full turn is the pair that disables the row over a selection, so it is the
  // telling one for the options too.
  list.SetValueText(list.Find(LathePropDlg::kClosedId), QStringLiteral("1"));
  list.SetValueText(list.Find(LathePropDlg::kSweepId), QStringLiteral("360.000000"));
  Show(new LathePropDlg(&list, kClassLathe));
  EXPECT_TRUE(Enabled(LathePropDlg::kCapsId));
}

TEST_F(MemberPanelsTest, TerraceRowsShowWhileAnyContourMakesATerrace) {
  const std::vector<PropRecord> records = {
      Title(), Group(), Check(ContourPropDlg::kTerraceId, "0"),
      Check(ContourPropDlg::kTerraceHeightId, "1"), Check(ContourPropDlg::kReverseId, "0")};
  struct Case {
    const char* name;
    std::vector<const char*> terraces;  // empty: an add tool's options with "1"
    bool shown;
  };
  // One terrace among the contours is enough to show the height and reverse rows. The options read
  // their own record instead, set to "1" here.
  const std::vector<Case> cases = {
      {"no terrace", {"0", "0"}, false},
      {"one of two", {"0", "1"}, true},
      {"options with a terrace", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecordList list;
    // An empty list of values stands for the options, so a selection without any objects cannot be
    // written as a case in this table.
    if (c.terraces.empty()) {
      for (const PropRecord& record : records) list.Add(record);
      list.SetValueText(list.Find(ContourPropDlg::kTerraceId), QStringLiteral("1"));
      Show(new ContourPropDlg(&list, kClassContour));
    } else {
      Show(new ContourPropDlg(Probes(kClassContour, records, ContourPropDlg::kTerraceId,
                                     c.terraces)));
    }
    EXPECT_EQ(panel->FindControl(ContourPropDlg::kTerraceHeightId)->IsHidden(), !c.shown);
    EXPECT_EQ(panel->FindControl(ContourPropDlg::kReverseId)->IsHidden(), !c.shown);
  }
  // Switching the terrace off in the options hides the rows again.
  PropRecordList list;
  for (const PropRecord& record : records) list.Add(record);
  list.SetValueText(list.Find(ContourPropDlg::kTerraceId), QStringLiteral("1"));
  Show(new ContourPropDlg(&list, kClassContour));
  // The change comes through the panel, so the rows must be hidden while it stays open.
  panel->OnControl(ContourPropDlg::kTerraceId, QStringLiteral("0"), true);
  EXPECT_TRUE(panel->FindControl(ContourPropDlg::kTerraceHeightId)->IsHidden());
}

TEST_F(MemberPanelsTest, CurbRowsFollowTheCurbTypeOfEverySidewalk) {
  // The curb type is a list row whose "0" means no curb. The single row kCurbRowId lies apart from
  // the run of ids added below and is therefore added and checked separately.
  std::vector<PropRecord> records = {Title(), Group(), Arrows(SidewalkPropDlg::kCurbTypeId, "1"),
                                     Check(SidewalkPropDlg::kCurbRowId, "1")};
  for (int32_t id = SidewalkPropDlg::kCurbAppearanceId; id <= SidewalkPropDlg::kCurbLastId; ++id)
    records.push_back(Check(id, "1"));
  struct Case {
    const char* name;
    std::vector<const char*> curbs;  // empty: an add tool's options with "None"
    bool enabled;
  };
  // Stricter than the terrace rule: a single sidewalk without a curb disables the rows for the
  // whole selection. The options leave them enabled even with "0", so curbs can be set up before
  // one is chosen.
  const std::vector<Case> cases = {
      {"curbs everywhere", {"1", "2"}, true},
      {"one sidewalk without a curb", {"1", "0"}, false},
      {"options without a curb", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropRecordList list;
    if (c.curbs.empty()) {
      for (const PropRecord& record : records) list.Add(record);
      list.SetValueText(list.Find(SidewalkPropDlg::kCurbTypeId), QStringLiteral("0"));
      Show(new SidewalkPropDlg(&list, kClassSidewalk));
    } else {
      Show(new SidewalkPropDlg(Probes(kClassSidewalk, records, SidewalkPropDlg::kCurbTypeId,
                                      c.curbs)));
    }
    for (int32_t id = SidewalkPropDlg::kCurbAppearanceId; id <= SidewalkPropDlg::kCurbLastId;
         ++id) {
      EXPECT_EQ(Enabled(id), c.enabled) << id;
    }
    EXPECT_EQ(Enabled(SidewalkPropDlg::kCurbRowId), c.enabled);
  }
}

TEST_F(MemberPanelsTest, HouseRoofTypeModeEndsWhenTheToolChangesElsewhere) {
  const std::vector<PropRecord> records = {
      Title(), Group(), ToggleRow(BuildingPropDlg::kEditPointsId),
      PropRecord::InitText(BuildingPropDlg::kCurveCommandsId, kUICurveCmds, QStringLiteral("0")),
      ToggleRow(BuildingPropDlg::kRoofTypeId)};
  // Two houses, so that a mode written into only the first one would be noticed. The nulls give
  // them no values; only their edit modes matter here.
  std::vector<Object*> houses = Probes(kClassBuilding, records, 0, {nullptr, nullptr});
  // Reads the modes stored in the houses themselves. The panel's own idea of its mode can differ
  // from them, and the test relies on that further down.
  auto modes = [&] {
    std::vector<int> out;
    for (Object* house : houses) out.push_back(static_cast<PanelProbe*>(house)->editMode);
    return out;
  };
  Show(new BuildingPropDlg(houses));
  UIControl* commands = panel->FindControl(BuildingPropDlg::kCurveCommandsId);
  EXPECT_TRUE(commands->IsHidden());

  // Points: the sub-object mode and the point commands.
  panel->OnButton(BuildingPropDlg::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_FALSE(commands->IsHidden());
  // Points are mode 1, and it has to be written into each selected house.
  EXPECT_EQ(modes(), (std::vector<int>{1, 1}));

  // The roof type: points end, the roof-type tool is current.
  panel->OnButton(BuildingPropDlg::kRoofTypeId);
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_TRUE(commands->IsHidden());
  // Changing from points to the roof type is one press: the scene leaves the sub-object mode, the
  // tool changes, and the point commands are hidden again.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRoofTypeTool);
  EXPECT_EQ(modes(), (std::vector<int>{BuildingPropDlg::kRoofTypeMode,
                                       BuildingPropDlg::kRoofTypeMode}));
  EXPECT_EQ(ToggleState(BuildingPropDlg::kRoofTypeId), UIToggle::kOn);
  EXPECT_EQ(ToggleState(BuildingPropDlg::kEditPointsId), UIToggle::kOff);

  // Another tool chosen elsewhere: the mode reads 0 at the next refresh and
  // the toggle goes off; the refresh writes nothing into the houses.
  scene->SetTool(kClassRotateTool);
  // The panel does not hear about the new tool by itself; it notices at the refresh, when the
  // current tool is no longer the one that belongs to the mode.
  panel->UpdateValues();
  EXPECT_EQ(static_cast<BuildingPropDlg&>(*panel).GetEditModes().GetEditMode(), 0);
  EXPECT_EQ(ToggleState(BuildingPropDlg::kRoofTypeId), UIToggle::kOff);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
  // The houses still hold the roof type mode, because a refresh only reads. Writing here would
  // change objects without any action of the user in this panel.
  EXPECT_EQ(modes(), (std::vector<int>{BuildingPropDlg::kRoofTypeMode,
                                       BuildingPropDlg::kRoofTypeMode}));

  // A house panel remembers the tool it was made under.
  panel->OnButton(BuildingPropDlg::kRoofTypeId);
  // The mode had ended, so the first of these presses starts it again and the second one leaves
  // it. The tool goes back to the move tool, under which the panel was made, and not to the rotate
  // tool chosen in between. Leaving also writes 0 into the houses.
  panel->OnButton(BuildingPropDlg::kRoofTypeId);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(modes(), (std::vector<int>{0, 0}));
}

TEST_F(MemberPanelsTest, StreamRockBorderRowsAndModeFollowAddRockBorder) {
  std::vector<PropRecord> records = {Title(), Group(), ToggleRow(StreamPropDlg::kEditPointsId),
                                     Check(StreamPropDlg::kRockBorderOnId, "1")};
  // Fills the ids from the rock material up to the border toggle, which is added afterwards as a
  // toggle row instead of a check row.
  for (int32_t id = StreamPropDlg::kRockMaterialId; id < StreamPropDlg::kEditBorderId; ++id)
    records.push_back(Check(id, "1"));
  records.push_back(ToggleRow(StreamPropDlg::kEditBorderId));

  // The options: the rows follow the box, the mode toggle stays disabled.
  PropRecordList list;
  for (const PropRecord& record : records) list.Add(record);
  Show(new StreamPropDlg(&list, kClassStream));
  EXPECT_EQ(panel->GetHelpId(), StreamPropDlg::kListHelpId);
  EXPECT_TRUE(Enabled(StreamPropDlg::kRockMaterialId));
  // The box is checked and the material rows are usable, yet the toggle stays disabled: its mode
  // works on the border of an existing stream, and the options have none.
  EXPECT_EQ(ToggleState(StreamPropDlg::kEditBorderId), UIToggle::kDisabled);
  EXPECT_FALSE(Enabled(StreamPropDlg::kEditBorderId));

  std::vector<Object*> streams =
      Probes(kClassStream, records, StreamPropDlg::kRockBorderOnId, {"1"});
  Show(new StreamPropDlg(streams));
  EXPECT_EQ(panel->GetHelpId(), StreamPropDlg::kSelectionHelpId);
  panel->OnButton(StreamPropDlg::kEditBorderId);
  // The mode shows in two places, the current tool and the stream's stored mode, and both have to
  // change with the press.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRockBorderTool);
  EXPECT_EQ(static_cast<PanelProbe*>(streams[0])->editMode, StreamPropDlg::kBorderMode);

  // Switching the border off ends the mode and disables its rows.
  panel->OnControl(StreamPropDlg::kRockBorderOnId, QStringLiteral("0"), true);
  EXPECT_FALSE(Enabled(StreamPropDlg::kRockMaterialId));
  EXPECT_EQ(ToggleState(StreamPropDlg::kEditBorderId), UIToggle::kDisabled);
  EXPECT_FALSE(Enabled(StreamPropDlg::kEditBorderId));
  // Taking away the border must not leave the user with a tool for something that is gone, so the
  // earlier tool returns as if the toggle had been pressed again.
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);

  // Points are edited only while the stream's mode reads as points.
  panel->OnButton(StreamPropDlg::kEditPointsId);
  // Editing points still works after the border is gone, since it depends on the stream alone.
  // Both the panel and the stored mode have to agree on it.
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_TRUE(static_cast<StreamPropDlg&>(*panel).IsEditingPoints());
  EXPECT_EQ(static_cast<PanelProbe*>(streams[0])->editMode, 1);
}

TEST_F(MemberPanelsTest, EveryMemberServesItsKindWithItsHelpTopics) {
  struct Case {
    int kind;
    int listHelp;
    int selectionHelp;
    std::function<bool(PropDlg*)> isOwn;
  };
  // Takes a typed null pointer just to learn the panel class from its type; the pointer is not
  // used. The function it returns is false for a null panel too, so a kind for which nothing was
  // made fails the check.
  auto is = [](auto* tag) {
    using Panel = std::remove_pointer_t<decltype(tag)>;
    return [](PropDlg* made) { return dynamic_cast<Panel*>(made) != nullptr; };
  };
  // The two numbers are the help ids for the options and for a selection. They often differ by
  // one, but the tree editor uses 661 for both and several panels have 0 in both places.
  const std::vector<Case> cases = {
      {kClassAccessory, 679, 680, is(static_cast<AccessoryPropDlg*>(nullptr))},
      {kClassAreaGrader, 806, 807, is(static_cast<AreaGraderPropDlg*>(nullptr))},
      {kClassBuilding, 579, 580, is(static_cast<BuildingPropDlg*>(nullptr))},
      {kClassCad3DLabel, 0, 0, is(static_cast<Cad3DLabelPropDlg*>(nullptr))},
      {kClassCadLabel, 0, 0, is(static_cast<CadLabelPropDlg*>(nullptr))},
      {kClassCadPlantLabel, 0, 0, is(static_cast<CadPlantLabelPropDlg*>(nullptr))},
      {kClassCadOle, 0, 0, is(static_cast<CadOlePropDlg*>(nullptr))},
      {kClassCadPlantLegend, 0, 0, is(static_cast<CadPlantLegendPropDlg*>(nullptr))},
      {kClassContour, 0, 0, is(static_cast<ContourPropDlg*>(nullptr))},
      {kClassLathe, 707, 708, is(static_cast<LathePropDlg*>(nullptr))},
      {kClassSidewalk, 0, 0, is(static_cast<SidewalkPropDlg*>(nullptr))},
      {kClassStream, 840, 841, is(static_cast<StreamPropDlg*>(nullptr))},
      {kClassTreeEditor, 661, 661, is(static_cast<TreeEditorPropDlg*>(nullptr))},
      {kClassDoor, 581, 582, is(static_cast<DoorPropDlg*>(nullptr))},
      {kClassWindow, 583, 584, is(static_cast<WindowPropDlg*>(nullptr))},
      {kClassPicture, 687, 688, is(static_cast<PicturePropDlg*>(nullptr))},
      {kClassText, 828, 829, is(static_cast<TextPropDlg*>(nullptr))},
      {kClassDeck, 597, 598, is(static_cast<DeckPropDlg*>(nullptr))},
      {kClassDeckStairs, 599, 600, is(static_cast<DeckStairsPropDlg*>(nullptr))},
      {kClassFence, 589, 590, is(static_cast<FencePropDlg*>(nullptr))},
      {kClassFenceGate, 591, 592, is(static_cast<FenceGatePropDlg*>(nullptr))},
      {kClassPanelFence, 593, 594, is(static_cast<PanelFencePropDlg*>(nullptr))},
      {kClassPanelFenceGate, 595, 596, is(static_cast<PanelFenceGatePropDlg*>(nullptr))},
      {kClassGuardrail, 0, 0, is(static_cast<GuardrailPropDlg*>(nullptr))},
      {kClassRegion, 671, 672, is(static_cast<RegionPropDlg*>(nullptr))},
      {kClassPath, 673, 674, is(static_cast<PathPropDlg*>(nullptr))},
      {kClassRoad, 0, 0, is(static_cast<RoadPropDlg*>(nullptr))},
      {kClassPatio, 601, 602, is(static_cast<PatioPropDlg*>(nullptr))},
      {kClassOverlay, 832, 833, is(static_cast<OverlayPropDlg*>(nullptr))},
      {kClassRoadDecal, 0, 0, is(static_cast<RoadDecalPropDlg*>(nullptr))},
      {kClassPathGrader, 808, 809, is(static_cast<PathGraderPropDlg*>(nullptr))},
  };
  InstallSmallPanelMakers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PropRecordList list;
    // A title is the only record, so the constructors have to cope without the rows that their
    // rules govern. The panels are made but not created, since only their class and help id are
    // checked.
    list.Add(Title());
    std::unique_ptr<PropDlg> options(MakePropDlg(PanelRequest::ForList(c.kind, &list, c.kind)));
    EXPECT_TRUE(c.isOwn(options.get()));
    EXPECT_EQ(options->GetHelpId(), c.listHelp);
    Object* object = NewProbe({Title()}, c.kind);
    std::unique_ptr<PropDlg> shown(MakePropDlg(PanelRequest::ForSelection(c.kind, {object})));
    EXPECT_TRUE(c.isOwn(shown.get()));
    EXPECT_EQ(shown->GetHelpId(), c.selectionHelp);
    // An empty selection gives no panel at all, even for a kind whose maker is installed, so
    // callers have to expect null.
    EXPECT_EQ(MakePropDlg(PanelRequest::ForSelection(c.kind, {})), nullptr);
  }
  // Leaves the registry without these makers, so that tests which run later do not depend on this
  // one.
  RemoveSmallPanelMakers();
}

}  // namespace
