// The ramp panel: the maker gives it for the add tool's options and for
// selected ramps with their help topics, it shows a ramp's values at once,
// and an edited height reaches the ramp as one undoable step.
#include "ui/ramppanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/ramp.h"
#include "support/panelscene.h"
#include "ui/panelregistry.h"
#include "ui/uicontrol.h"

namespace {

class RampPanelTest : public PanelSceneTest {
 protected:
  RampPanelTest() { registry.Register(GetCreatorRamp()); }
  ~RampPanelTest() override { panel.reset(); }

  Ramp* NewRamp() {
    auto* ramp = static_cast<Ramp*>(table.CreateControl(kClassRamp));
    ramp->SetupAt(Point3(0, 0, 0), 48, 240);
    scene->AddObject(*ramp, true);
    scene->SelectObjects({ramp});
    return ramp;
  }

  std::unique_ptr<PropDlg> panel;
};

TEST_F(RampPanelTest, TheMakerGivesTheRampPanelWithItsHelpTopics) {
  struct Case {
    int panelId;
    int help;
  };
  InstallSmallPanelMakers();
  for (const Case& c : {Case{PanelRequest::kOwnPanelId, 701}, Case{701, 701}, Case{5, 5}}) {
    std::unique_ptr<PropDlg> options(MakePropDlg(
        PanelRequest::ForList(kClassRamp, &Ramp::ClassPropList(), kClassRamp, c.panelId)));
    ASSERT_NE(dynamic_cast<RampPropDlg*>(options.get()), nullptr);
    EXPECT_EQ(options->GetHelpId(), c.help);
  }
  Ramp* ramp = NewRamp();
  std::unique_ptr<PropDlg> selected(MakePropDlg(ramp->GetPanelRequest({ramp})));
  EXPECT_EQ(MakePropDlg(PanelRequest::ForSelection(kClassRamp, {})), nullptr);
  RemoveSmallPanelMakers();
  ASSERT_NE(dynamic_cast<RampPropDlg*>(selected.get()), nullptr);
  EXPECT_EQ(selected->GetHelpId(), 702);
}

TEST_F(RampPanelTest, AnEditedHeightIsOneUndoableStep) {
  Ramp* ramp = NewRamp();
  panel = std::make_unique<RampPropDlg>(std::vector<Object*>{ramp});
  ASSERT_TRUE(panel->Create(nullptr));
  UIControl* height2 = panel->FindControl(Ramp::kPropHeight2);
  ASSERT_NE(height2, nullptr);
  // The values show as soon as the panel exists.
  EXPECT_EQ(height2->GetValueText().toFloat(), 48.0f);

  height2->SetValueText(QStringLiteral("30"), true, true);
  Settle();
  EXPECT_EQ(ramp->GetHeight2(), 30.0f);
  EXPECT_NEAR(ramp->GetBounds().max.y, 30.0f, 0.001f);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(ramp->GetHeight2(), 48.0f);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(ramp->GetHeight2(), 30.0f);
}

}  // namespace
