// The field of view dialog: typed values corrected into 30..90 degrees and
// applied at once; in the perspective view the camera keeps its target and
// direction while its distance follows the field of view, always measured
// from the opening camera, so that Cancel and a return to the opening value
// give the opening camera back; the plan and top-down views keep theirs.

#include "app/fieldofviewdlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "app/settings.h"
#include "app/view.h"
#include "sceneviewfixture.h"
#include "dialoginput.h"
#include "ui/slider.h"

namespace {

float Distance(const Point3& a, const Point3& b) {
  const Point3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class FovDlgTest : public SceneViewFixture<> {
 protected:
  FovDlgTest() {
    MakeView();
    view->SetActiveSlot(View::kSlotPerspective, true);
    settings.perspFov = 60.0f;
  }
  // Gives a reference and not a copy, so the tests copy the eye and the target before they move a
  // slider.
  const CameraSlot& Perspective() const { return view->GetSlot(View::kSlotPerspective); }
};

TEST_F(FovDlgTest, TypedValuesAreKeptWithinThirtyToNinetyDegreesAndApplied) {
  struct Case {
    const char* typed;
    int fov;
  };
  const Case cases[] = {{"20", 30}, {"30", 30}, {"120", 90}, {"90", 90},
                        {"abc", 30}, {"45", 45}, {"", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case opens at 60, so a corrected value of 30 or 90 cannot be left over from the case
    // before.
    settings.perspFov = 60.0f;
    FovDlg dialog(view.get(), nullptr);
    // "20" is raised to 30 and "120" lowered to 90. Text that is no number, such as "abc", also
    // ends at 30 and does not bring the opening 60 back.
    TypeAndLeave(dialog.GetEdit(), QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.GetFov(), c.fov);
    EXPECT_EQ(dialog.GetEdit()->text(), QString::number(c.fov));
    EXPECT_FLOAT_EQ(dialog.GetSlider()->GetValue(), static_cast<float>(c.fov));
    EXPECT_FLOAT_EQ(settings.perspFov, static_cast<float>(c.fov));
  }
}

TEST_F(FovDlgTest, ThePerspectiveCameraMovesAlongItsLineOfSight) {
  struct Case {
    int fov;
    float factor;  // of the opening distance
  };
  // Wider brings the camera closer by 1 / (1 + tan(d / 2)); narrower moves
  // it away by 1 + tan(-d).
  const Case cases[] = {{90, 1.0f / (1.0f + std::tan(15.0f * 0.017453292f))},
                        {30, 1.0f + std::tan(30.0f * 0.017453292f)},
                        {60, 1.0f}};
  const Point3 eye = Perspective().eye;
  const Point3 target = Perspective().target;
  const float distance = Distance(eye, target);
  // With the eye on the target there would be no line of sight to move along, and the tolerances,
  // which are shares of this distance, would shrink to nothing.
  ASSERT_GT(distance, 1.0f);
  // One dialog serves all the cases, so a factor applied to the current distance would add up. The
  // step from 90 to 30 must still give 1.577 times the opening distance, and the return to 60
  // exactly one.
  FovDlg dialog(view.get(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fov);
    MoveSliderTo(dialog.GetSlider(), static_cast<float>(c.fov));
    EXPECT_FLOAT_EQ(settings.perspFov, static_cast<float>(c.fov));
    EXPECT_NEAR(Distance(Perspective().eye, target), distance * c.factor, distance * 1e-4f);
    // The target stays, and the eye stays on the line through both.
    EXPECT_EQ(Perspective().target, target);
    // A factor of 1 gives the opening eye, and a smaller one a point nearer to the target on the
    // same line.
    const Point3 expected = target - (target - eye) * c.factor;
    EXPECT_NEAR(Perspective().eye.x, expected.x, distance * 1e-4f);
    EXPECT_NEAR(Perspective().eye.y, expected.y, distance * 1e-4f);
    EXPECT_NEAR(Perspective().eye.z, expected.z, distance * 1e-4f);
  }
  // These figures check the table's own formulas: 30 degrees wider gives 1 / (1 + 0.268), and 30
  // degrees narrower gives 1 + 0.577.
  EXPECT_NEAR(cases[0].factor, 0.789f, 0.001f);
  EXPECT_NEAR(cases[1].factor, 1.577f, 0.001f);
}

TEST_F(FovDlgTest, ThePlanViewsChangeTheSettingButNoCamera) {
  for (int slot : {View::kSlotPlan, View::kSlotTopDown}) {
    SCOPED_TRACE(slot);
    settings.perspFov = 60.0f;
    view->SetActiveSlot(slot, true);
    // All three cameras are copied, not just the active one, because a change could also land in a
    // view that is not showing.
    const CameraSlot before[3] = {view->GetSlot(0), view->GetSlot(1), view->GetSlot(2)};
    FovDlg dialog(view.get(), nullptr);
    MoveSliderTo(dialog.GetSlider(), 85.0f);
    EXPECT_FLOAT_EQ(settings.perspFov, 85.0f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(view->GetSlot(i).eye, before[i].eye) << i;
      EXPECT_EQ(view->GetSlot(i).target, before[i].target) << i;
    }
  }
}

TEST_F(FovDlgTest, CancelAfterDraggingRestoresTheSettingAndTheCamera) {
  // An opening value other than the default of 60 shows that Cancel restores the design's value
  // and does not simply reset.
  settings.perspFov = 50.0f;
  const Point3 eye = Perspective().eye;
  FovDlg dialog(view.get(), nullptr);
  for (float fov : {70.0f, 35.0f, 88.0f}) MoveSliderTo(dialog.GetSlider(), fov);
  // Without a camera that has really moved, the last check would pass even if reject() did
  // nothing.
  ASSERT_NE(Perspective().eye, eye);
  dialog.reject();
  EXPECT_FLOAT_EQ(settings.perspFov, 50.0f);
  EXPECT_EQ(Perspective().eye, eye);
}

TEST_F(FovDlgTest, OkKeepsTheLastAppliedValue) {
  FovDlg dialog(view.get(), nullptr);
  MoveSliderTo(dialog.GetSlider(), 75.0f);
  // Taken after the slider has moved the camera, so the last check shows that accept() does not
  // move it a second time.
  const Point3 eye = Perspective().eye;
  dialog.accept();
  EXPECT_FLOAT_EQ(settings.perspFov, 75.0f);
  EXPECT_EQ(Perspective().eye, eye);
}

TEST_F(FovDlgTest, ResetAppliesSixtyDegreesAtOnce) {
  settings.perspFov = 45.0f;
  const Point3 eye = Perspective().eye;
  const Point3 target = Perspective().target;
  FovDlg dialog(view.get(), nullptr);
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("45"));
  dialog.GetResetButton()->click();
  EXPECT_EQ(dialog.GetFov(), 60);
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("60"));
  EXPECT_FLOAT_EQ(dialog.GetSlider()->GetValue(), 60.0f);
  EXPECT_FLOAT_EQ(settings.perspFov, 60.0f);
  // From 45 to 60 is 15 degrees wider, so the distance shrinks by 1 / (1 + tan(7.5 degrees)), to
  // about 0.884 of the opening one.
  EXPECT_NEAR(Distance(Perspective().eye, target),
              Distance(eye, target) * FovDlg::DistanceFactor(15.0f), 0.01f);
}

TEST_F(FovDlgTest, ADesignValueThatIsNotANumberOpensAtTheDefault) {
  // Every ordered comparison with NaN is false, so a check for below 30 or above 90 would not
  // catch this value.
  settings.perspFov = std::nanf("");
  FovDlg dialog(view.get(), nullptr);
  EXPECT_EQ(dialog.GetFov(), FovDlg::kDefault);
}

}  // namespace
