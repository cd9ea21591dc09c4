// The small object panels of the kinds that exist: the plan shape panel
// (fill rows follow "Closed"), the arc, pie, ellipse and circle options
// (their creation rows are one choice), the plan symbol panel ("Break
// Symbol" only over symbols made of plan objects), and the makers that the
// panel registry hands their requests to.
#include "ui/smallpanels.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <memory>
#include <vector>

#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "plan/fakeplanrenderer.h"
#include "support/panelscene.h"
#include "ui/checkbox.h"
#include "ui/panelregistry.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

PropRecord Check(int32_t id, const char* value) {
  return PropRecord(id, QString::fromUtf8(value), kUICheckbox, QStringLiteral("Box"), QString());
}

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
  SmallPanelsTest() : shapeProbes(kClassCadShape) {
    registry.Register(&shapeProbes);
    registry.Register(GetCreatorCadSymbol());
  }
  ~SmallPanelsTest() override { panel.reset(); }

  template <class T>
  T& Show(T* made) {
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
      static_cast<PanelProbe*>(selection.back())->values[CadShapePropDlg::kClosedId] =
          QString::fromUtf8(closed);
    }
    CadShapePropDlg& shape = Show(new CadShapePropDlg(selection));
    EXPECT_EQ(shape.GetHelpId(), 0);
    for (int32_t id = CadShapePropDlg::kMaterialId; id <= CadShapePropDlg::kTransparencyId; ++id)
      EXPECT_EQ(shape.FindControl(id)->IsEnabled(), c.enabled) << id;
    EXPECT_TRUE(shape.FindControl(CadShapePropDlg::kClosedId)->IsEnabled());
  }

  // An add tool's options keep every row.
  PropRecordList list;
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
    const size_t rows = CadShapeKindPropDlg::ExclusiveRows(c.kind).size();
    for (size_t i = 0; i < rows; ++i) list.Add(Check(23 + static_cast<int32_t>(i), i == 0 ? "1" : "0"));
    CadShapeKindPropDlg& options = Show(new CadShapeKindPropDlg(&list, c.kind));
    ClickBox(options.FindControl(c.pressed));
    for (size_t i = 0; i < 3; ++i) {
      const QString expect = QString::fromUtf8(c.after[i]);
      EXPECT_EQ(list.GetString(23 + static_cast<int32_t>(i), QStringLiteral("-")), expect) << i;
    }
  }
  // Pressing the chosen row again keeps it chosen.
  PropRecordList list;
  list.Add(PropRecord(22, QStringLiteral("Creation"), kUIGroup, QStringLiteral("1"), QString()));
  list.Add(Check(23, "1"));
  list.Add(Check(24, "0"));
  CadShapeKindPropDlg& options = Show(new CadShapeKindPropDlg(&list, kClassCadPie));
  ClickBox(options.FindControl(23));
  EXPECT_EQ(list.GetString(23, QString()), QStringLiteral("1"));
  EXPECT_EQ(list.GetString(24, QString()), QStringLiteral("0"));
}

TEST_F(SmallPanelsTest, BreakSymbolShowsOnlyForSymbolsMadeOfPlanObjects) {
  FakePlanRenderer renderer;
  auto* picture = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
  picture->SetPath(QStringLiteral("logo.png"));
  ASSERT_TRUE(picture->HasPicture());
  auto* drawn = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
  ASSERT_FALSE(drawn->HasPicture());

  struct Case {
    const char* name;
    std::vector<Object*> selection;
    bool shown;
  };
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
    symbols.OnButton(CadSymbolPropDlg::kBreakSymbolId);
    Settle();
    EXPECT_EQ(commands, std::vector<int>{CadSymbolPropDlg::kBreakSymbolCommand});
  }

  PropRecordList list;
  drawn->GetProps(list);
  CadSymbolPropDlg& options = Show(new CadSymbolPropDlg(&list, kClassCadSymbol));
  EXPECT_TRUE(options.FindControl(CadSymbolPropDlg::kBreakSymbolId)->IsHidden());
  commands.clear();
  options.OnButton(CadSymbolPropDlg::kBreakSymbolId);
  Settle();
  EXPECT_TRUE(commands.empty());
}

TEST_F(SmallPanelsTest, MakersServeTheirKindsUntilRemoved) {
  PanelProbe* shape = NewProbe(ShapeRecords("1"), kClassCadShape);
  PropRecordList list;
  for (const PropRecord& record : ShapeRecords("1")) list.Add(record);
  auto made = [&](const PanelRequest& request) { return std::unique_ptr<PropDlg>(MakePropDlg(request)); };

  InstallSmallPanelMakers();
  InstallSmallPanelMakers();  // a second install changes nothing
  EXPECT_NE(dynamic_cast<CadShapePropDlg*>(
                made(PanelRequest::ForSelection(kClassCadShape, {shape})).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<CadShapeKindPropDlg*>(
                made(PanelRequest::ForList(kClassCadCircle, &list, kClassCadCircle)).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<CadSymbolPropDlg*>(
                made(PanelRequest::ForList(kClassCadSymbol, &list, kClassCadSymbol)).get()),
            nullptr);
  RemoveSmallPanelMakers();
  std::unique_ptr<PropDlg> generic = made(PanelRequest::ForSelection(kClassCadShape, {shape}));
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(dynamic_cast<CadShapePropDlg*>(generic.get()), nullptr);
}

// A real plan shape asks for its own panel, which builds every row of its
// records and runs point editing.
class PlanShapePanelTest : public PanelSceneTest {
 protected:
  PlanShapePanelTest() { registry.Register(GetCreatorCadShape()); }
};

TEST_F(PlanShapePanelTest, APlanShapeGetsItsOwnPanel) {
  FakePlanRenderer renderer;
  auto* shape = static_cast<CadShape*>(table.CreateControl(kClassCadShape));
  const PanelRequest request = shape->GetPanelRequest({shape});
  EXPECT_EQ(request.kind, kClassCadShape);
  InstallSmallPanelMakers();
  std::unique_ptr<PropDlg> made(MakePropDlg(request));
  RemoveSmallPanelMakers();
  auto* panel = dynamic_cast<CadShapePropDlg*>(made.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Create(nullptr));
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  // An open outline: the fill rows are off; points are not being edited.
  EXPECT_FALSE(panel->FindControl(CadShapePropDlg::kTransparencyId)->IsEnabled());
  ASSERT_NE(panel->GetEditPointsToggle(), nullptr);
  EXPECT_EQ(panel->GetEditPointsToggle()->GetState(), UIToggle::kOff);
  ASSERT_NE(panel->GetCurveTypeRow(), nullptr);
  EXPECT_TRUE(panel->GetCurveTypeRow()->IsHidden());
  EXPECT_NE(dynamic_cast<UIShapeOptions*>(panel->FindControl(CadShape::kPropShapeOptions)),
            nullptr);

  panel->OnButton(CadShapePropDlg::kEditPointsId);
  EXPECT_TRUE(scene->IsSubObjectMode());
  EXPECT_FALSE(panel->GetCurveTypeRow()->IsHidden());
  EXPECT_EQ(panel->GetEditPointsToggle()->GetState(), UIToggle::kOn);
}

}  // namespace
