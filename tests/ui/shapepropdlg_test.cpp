// The shape panel: the "Edit Points" toggle switching the scene's point
// editing, the curve rows shown in an add tool's options and, over selected
// objects, only while points are edited; the sub-panels it attaches.
#include "ui/shapepropdlg.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <memory>
#include <vector>

#include "support/panelscene.h"
#include "ui/uibuttons.h"

namespace {

// The ids tie a record in ShapeRecords to a row of the panel. kPlanAppearance has no record there;
// it serves only as a sub-panel id in the last test.
enum : int32_t {
  kTitle = 2,
  kGroup = 3,
  kPlanAppearance = 4,
  kEditPoints = 15,
  kCurveType = 17,
  kCurveCommands = 18,
};

// Both kinds of panel are built from these same records, so a difference between them comes from
// how the panel was made, not from its data.
std::vector<PropRecord> ShapeRecords() {
  return {
      PropRecord(kTitle, QStringLiteral("Shape"), kUITitle, QString(), QString()),
      PropRecord(kGroup, QStringLiteral("Shape"), kUIGroup, QStringLiteral("1"), QString()),
      PropRecord(kEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()),
      PropRecord(kCurveType, QStringLiteral("0"), kUICurveType, QStringLiteral("Type,a,b,c,d"),
                 QStringLiteral("1")),
      PropRecord(kCurveCommands, QStringLiteral("1"), kUICurveCmds, QString(), QString()),
  };
}

// The sub-panel ids are left at their defaults, which the last test reads back as -1.
ShapePropDlg::Ids ShapeIds() {
  ShapePropDlg::Ids ids;
  ids.editPoints = kEditPoints;
  ids.curveType = kCurveType;
  ids.curveCommands = kCurveCommands;
  return ids;
}

// Sends a left press to the widget's centre and returns once it has been handled. No release
// follows, so what the tests see comes from the press alone.
void ClickWidget(QWidget* widget) {
  const QPoint at = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

class ShapePanelTest : public PanelSceneTest {
 protected:
  // Drops the panel while the list it was given and the base fixture's scene still exist.
  ~ShapePanelTest() override { panel.reset(); }

  // Builds the panel of an add tool: over a record list and a class id, with no objects. Records
  // are appended to the list, so a second call in one test would double them.
  ShapePropDlg& OptionsPanel() {
    for (const PropRecord& record : ShapeRecords()) list.Add(record);
    panel = std::make_unique<ShapePropDlg>(&list, kProbeClass, ShapeIds());
    EXPECT_TRUE(panel->Create(nullptr));
    panel->UpdateValues();
    return *panel;
  }
  // Builds the panel over one new probe object holding the same records. Each call replaces the
  // panel, so a reference returned by an earlier call dangles afterwards.
  ShapePropDlg& SelectionPanel(const ShapePropDlg::Ids& ids = ShapeIds()) {
    std::vector<Object*> selection = {NewProbe(ShapeRecords())};
    panel = std::make_unique<ShapePropDlg>(selection, ids);
    EXPECT_TRUE(panel->Create(nullptr));
    panel->UpdateValues();
    return *panel;
  }

  // Declared before the panel, which holds its address, so that it is destroyed after it.
  PropRecordList list;
  std::unique_ptr<ShapePropDlg> panel;
};

TEST_F(ShapePanelTest, OptionsPanelOffersTheCurveTypeButNoPointEditing) {
  ShapePropDlg& options = OptionsPanel();
  UIToggle* toggle = options.GetEditPointsToggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetState(), UIToggle::kDisabled);
  UICurveType* curveType = options.GetCurveTypeRow();
  ASSERT_NE(curveType, nullptr);
  EXPECT_FALSE(curveType->IsHidden());
  EXPECT_TRUE(curveType->IsEnabled());
  // With no objects to edit, the type row is not linked to the commands row; over a selection it
  // is, as the next test checks.
  EXPECT_EQ(curveType->GetCommands(), nullptr);
  ASSERT_NE(options.GetCurveCommandsRow(), nullptr);
  EXPECT_TRUE(options.GetCurveCommandsRow()->IsHidden());
  EXPECT_FALSE(options.GetCurveCommandsRow()->IsEnabled());

  // A disabled toggle is left alone.
  options.OnButton(kEditPoints);
  // OnButton is called directly, without going through the widget, so the panel itself has to
  // refuse the disabled toggle.
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_EQ(toggle->GetState(), UIToggle::kDisabled);
}

TEST_F(ShapePanelTest, CurveRowsShowOverASelectionOnlyWhilePointsAreEdited) {
  ShapePropDlg& shape = SelectionPanel();
  UIToggle* toggle = shape.GetEditPointsToggle();
  UICurveType* curveType = shape.GetCurveTypeRow();
  UICurveCmds* commands = shape.GetCurveCommandsRow();
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(curveType, nullptr);
  ASSERT_NE(commands, nullptr);
  EXPECT_NE(curveType->GetCommands(), nullptr);

  struct Step {
    const char* name;
    bool editing;
  };
  // Pressed twice: point editing on, then off again.
  for (const Step& step : {Step{"pressed", true}, Step{"pressed again", false}}) {
    SCOPED_TRACE(step.name);
    ClickWidget(toggle);
    Settle();
    EXPECT_EQ(scene->IsSubObjectMode(), step.editing);
    // Checked before the refresh as well as after it: the click alone must set the toggle, and
    // UpdateValues must then agree with the scene and not turn it back.
    EXPECT_EQ(toggle->GetState(), step.editing ? UIToggle::kOn : UIToggle::kOff);
    // The next frame's refresh.
    shape.UpdateValues();
    EXPECT_EQ(toggle->GetState(), step.editing ? UIToggle::kOn : UIToggle::kOff);
    // The rows follow the scene's mode at the refresh, so they are checked only after
    // UpdateValues.
    EXPECT_EQ(curveType->IsHidden(), !step.editing);
    EXPECT_EQ(commands->IsHidden(), !step.editing);
    // No point is selected: the type cannot be chosen, but points can be
    // inserted while editing.
    EXPECT_FALSE(curveType->IsEnabled());
    EXPECT_EQ(commands->IsEnabled(), step.editing);
    // Deleting needs selected points, so this button stays disabled in both steps, even while the
    // row around it is enabled.
    EXPECT_FALSE(commands->GetPart(UICurveCmds::kDeletePoints)->isEnabled());
  }
}

TEST_F(ShapePanelTest, LeavingPointEditingElsewhereHidesTheRows) {
  ShapePropDlg& shape = SelectionPanel();
  shape.OnButton(kEditPoints);
  shape.UpdateValues();
  // Makes sure the rows were showing first; otherwise the hidden checks at the end would pass
  // without proving anything.
  ASSERT_FALSE(shape.GetCurveTypeRow()->IsHidden());
  // Ends the mode on the scene without telling the panel, which has to notice it at its next
  // UpdateValues.
  scene->Flags().SetSubObjectMode(false);
  shape.UpdateValues();
  EXPECT_EQ(shape.GetEditPointsToggle()->GetState(), UIToggle::kOff);
  EXPECT_TRUE(shape.GetCurveTypeRow()->IsHidden());
  EXPECT_TRUE(shape.GetCurveCommandsRow()->IsHidden());
}

TEST_F(ShapePanelTest, SubPanelsAreAttachedByTheirIds) {
  ShapePropDlg::Ids ids = ShapeIds();
  ids.planAppearance = kPlanAppearance;
  ids.material = 30;
  ShapePropDlg& shape = SelectionPanel(ids);
  // Neither id has a record on the probe, so the attachment depends on the ids passed in and not
  // on the object's data.
  EXPECT_EQ(shape.GetPlanAppearancePanel().GetPropertyId(), kPlanAppearance);
  EXPECT_EQ(shape.GetPlanAppearancePanel().GetFlag(), 1);
  EXPECT_EQ(shape.GetPlanAppearancePanel().GetPanel(), &shape);
  EXPECT_EQ(shape.GetMaterialPanel().GetPropertyId(), 30);

  // This call destroys the panel that `shape` refers to, so `shape` must not be used from here on.
  ShapePropDlg& bare = SelectionPanel();
  EXPECT_EQ(bare.GetPlanAppearancePanel().GetPropertyId(), -1);
  EXPECT_EQ(bare.GetMaterialPanel().GetPropertyId(), -1);
}

}  // namespace
