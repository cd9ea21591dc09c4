// The extrusion and lathe panels over real objects: the maker gives each
// its panel with its help topics, and an edit made in a panel reaches the
// object as one step that undo and redo take back and forth, also when
// opening the outline drops its inner curve.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/general/extrusion.h"
#include "objects/general/lathe.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"
#include "ui/uicontrol.h"

namespace {

// The corners lie in the plane y = 0, and (x, z) is the corner with the lowest values: Square(106,
// 6, 12) reaches from 106 to 118 in x and from 6 to 18 in z.
std::vector<Point3> Square(float x, float z, float side) {
  return {{x, 0, z}, {x + side, 0, z}, {x + side, 0, z + side}, {x, 0, z + side}};
}

class PrimitivePanelTest : public PanelSceneTest {
 protected:
  PrimitivePanelTest() {
    registry.Register(GetCreatorExtrusion());
    registry.Register(GetCreatorLathe());
  }
  // The panel holds pointers to the objects it edits, so it goes before the base fixture takes the
  // scene apart.
  ~PrimitivePanelTest() override { panel.reset(); }

  // Adds the object to the scene and selects it, then hands the same pointer back with its type
  // kept, so the makers below can end with it.
  template <class T>
  T* Add(T* object) {
    scene->AddObject(*object, true);
    scene->SelectObjects({object});
    return object;
  }

  // The height is left alone, so the object starts with kDefaultHeight, which the height test
  // relies on. The second list needs one entry for each point.
  Extrusion* NewExtrusion() {
    auto* extrusion = static_cast<Extrusion*>(table.CreateControl(kClassExtrusion));
    const std::vector<Point3> points = Square(0, 0, 48);
    extrusion->InitFromPoints(points, std::vector<int32_t>(points.size(), 0), true);
    return Add(extrusion);
  }

  // A closed square profile with a smaller square inside it, half a turn.
  Lathe* NewLatheWithInnerCurve() {
    auto* lathe = static_cast<Lathe*>(table.CreateControl(kClassLathe));
    Shape outer;
    outer.SetFromPoints(Matrix4(), Square(100, 0, 24), std::vector<int32_t>(4, 0), true);
    Shape inner;
    // The outer square reaches from 100 to 124 in x and from 0 to 24 in z, so this one lies inside
    // it with a margin of 6 on each side.
    inner.SetFromPoints(Matrix4(), Square(106, 6, 12), std::vector<int32_t>(4, 0), true);
    Shape shape;
    shape.SetMultiCurve(true);
    CurveList curves;
    // The curves are copied because the two source shapes are locals that keep and destroy their
    // own.
    curves.push_back(std::make_unique<Curve>(*outer.curves[0]));
    curves.push_back(std::make_unique<Curve>(*inner.curves[0]));
    shape.SetCurves(curves);
    // The sweep is set before the profile is given, so that the lathe already has its half turn
    // when it takes the shape.
    lathe->SetProp(Lathe::kPropSweep, QStringLiteral("180"));
    lathe->InitFromShape(shape, kClassLathe, nullptr);
    return Add(lathe);
  }

  std::unique_ptr<PropDlg> panel;
};

TEST_F(PrimitivePanelTest, TheMakerGivesEachItsPanelWithItsHelpTopics) {
  InstallSmallPanelMakers();
  // A request made from the class's property list has no object behind it; the panels further down
  // are requested by real objects. The same panel class must serve both and tell them apart by its
  // help topic.
  std::unique_ptr<PropDlg> extrusionOptions(MakePropDlg(PanelRequest::ForList(
      kClassExtrusion, &Extrusion::ClassPropList(), kClassExtrusion, PanelRequest::kOwnPanelId)));
  std::unique_ptr<PropDlg> latheOptions(MakePropDlg(PanelRequest::ForList(
      kClassLathe, &Lathe::ClassPropList(), kClassLathe, PanelRequest::kOwnPanelId)));
  Extrusion* extrusion = NewExtrusion();
  std::unique_ptr<PropDlg> extrusionPanel(MakePropDlg(extrusion->GetPanelRequest({extrusion})));
  Lathe* lathe = NewLatheWithInnerCurve();
  std::unique_ptr<PropDlg> lathePanel(MakePropDlg(lathe->GetPanelRequest({lathe})));
  // The makers are removed before the first ASSERT, since a failed one leaves the test at once and
  // would keep them installed for the tests that follow.
  RemoveSmallPanelMakers();

  ASSERT_NE(dynamic_cast<ExtrusionPropDlg*>(extrusionOptions.get()), nullptr);
  EXPECT_EQ(extrusionOptions->GetHelpId(), 705);
  ASSERT_NE(dynamic_cast<ExtrusionPropDlg*>(extrusionPanel.get()), nullptr);
  EXPECT_EQ(extrusionPanel->GetHelpId(), 706);
  ASSERT_NE(dynamic_cast<LathePropDlg*>(latheOptions.get()), nullptr);
  EXPECT_EQ(latheOptions->GetHelpId(), LathePropDlg::kListHelpId);
  ASSERT_NE(dynamic_cast<LathePropDlg*>(lathePanel.get()), nullptr);
  EXPECT_EQ(lathePanel->GetHelpId(), LathePropDlg::kSelectionHelpId);
}

TEST_F(PrimitivePanelTest, AnEditedHeightIsOneUndoableStep) {
  Extrusion* extrusion = NewExtrusion();
  panel = std::make_unique<ExtrusionPropDlg>(std::vector<Object*>{extrusion});
  ASSERT_TRUE(panel->Create(nullptr));
  UIControl* height = panel->FindControl(Extrusion::kPropHeight);
  ASSERT_NE(height, nullptr);
  // Read before any edit, this shows that the panel took its value from the object.
  EXPECT_EQ(height->GetValueText().toFloat(), Extrusion::kDefaultHeight);

  height->SetValueText(QStringLiteral("30"), true, true);
  Settle();
  EXPECT_EQ(extrusion->GetHeight(), 30.0f);
  // The bounds are checked beside the property, because a height that was stored without
  // rebuilding the body would pass the first check alone.
  EXPECT_NEAR(extrusion->GetBounds().max.y - extrusion->GetBounds().min.y, 30.0f, 0.001f);
  // A single Undo() has to bring back the default height, which shows that the edit made one step
  // and not several.
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(extrusion->GetHeight(), Extrusion::kDefaultHeight);
  EXPECT_NEAR(extrusion->GetBounds().max.y - extrusion->GetBounds().min.y,
              Extrusion::kDefaultHeight, 0.001f);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(extrusion->GetHeight(), 30.0f);
}

TEST_F(PrimitivePanelTest, OpeningAProfileAndUndoingGivesItsInnerCurveBack) {
  Lathe* lathe = NewLatheWithInnerCurve();
  ASSERT_EQ(lathe->GetShape()->curves.size(), 2u);
  // Kept to compare after the undo: an equal count shows that the body was built again from both
  // curves, not only that the curve list was restored.
  const int triangles = lathe->GetTriangleCount();
  panel = std::make_unique<LathePropDlg>(std::vector<Object*>{lathe});
  ASSERT_TRUE(panel->Create(nullptr));
  UIControl* closed = panel->FindControl(Lathe::kPropClosed);
  ASSERT_NE(closed, nullptr);

  // Opening the profile loses data, as the curves go from 2 to 1. An undo that merely set the
  // property back to closed would leave 1 curve, so the step has to carry the dropped curve as
  // well.
  closed->SetValueText(QStringLiteral("0"), true, true);
  Settle();
  EXPECT_FALSE(lathe->IsClosed());
  EXPECT_EQ(lathe->GetShape()->curves.size(), 1u);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(lathe->IsClosed());
  EXPECT_EQ(lathe->GetShape()->curves.size(), 2u);
  EXPECT_EQ(lathe->GetTriangleCount(), triangles);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(lathe->GetShape()->curves.size(), 1u);
}

}  // namespace
