// The snap and grid settings dialog: each typed value corrected into its
// limits when its field is left and again at OK (the smallest grid follows
// the unit system), the snap kinds enabled only with snapping, the grid
// colour picked without touching the design until OK, and every value
// stored with OK and none with Cancel.

#include "app/snapsettingsdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <functional>

#include "app/settings.h"
#include "core/scene.h"
#include "dialoginput.h"
#include "fakepickerdialogs.h"
#include "sceneviewfixture.h"
#include "ui/checkbox.h"
#include "util/units.h"

namespace {

// The tests open the dialog over the fixture's settings, act on its fields and boxes, and compare
// either the dialog or the settings afterwards. The settings are filled in before the dialog is
// constructed, because it takes its starting values from them. Edits stay inside the dialog until
// accept() writes them back, and reject() drops them. Angles are stored in radians but typed and
// shown in degrees, which is what this factor converts.
constexpr float kDegreesToRadians = 0.017453292f;

class SnapSettingsTest : public SceneViewFixture<> {
 protected:
  // The scene exists before a test body starts, so the body can change settings and open the
  // dialog straight away.
  SnapSettingsTest() { MakeScene(false); }
};

TEST_F(SnapSettingsTest, TypedValuesAreCorrectedWhenTheirFieldIsLeft) {
  using Field = std::function<QLineEdit*(const SnapSettings&)>;
  // Each getter is wrapped as a function of the dialog, so one table can aim at any of the four
  // fields although every case opens a new dialog.
  const Field grid = &SnapSettings::GetGridSizeEdit;
  const Field angle = &SnapSettings::GetAngleEdit;
  const Field tolerance = &SnapSettings::GetToleranceEdit;
  const Field major = &SnapSettings::GetMajorLinesEdit;
  // What the field shows: a length with 3 decimals, an angle with none or
  // a whole number, formatted in the case's unit system.
  enum Shown { kLength, kDegrees, kWhole };
  // The value is in inches for a length and in degrees for an angle, whatever unit was typed.
  struct Case {
    const char* name;
    bool metric;
    Field field;
    QString typed;
    Shown kind;
    float value;
  };
  // The smallest grid is 1 cm in metric and 1 inch otherwise: 0.5 cm rises to 0.3937008 inches,
  // 0.5" to 1. The largest is 600 inches in both, so 60' (720 inches) and 20 m (about 787) are cut
  // to it. Text that is no number ends at the lower limit.
  const Case cases[] = {
      {"half a centimetre", true, grid, QStringLiteral("0.5 cm"), kLength, 0.3937008f},
      {"half an inch", false, grid, QStringLiteral("0.5\""), kLength, 1.0f},
      {"a metre", true, grid, QStringLiteral("1 m"), kLength, 39.37008f},
      {"two feet", false, grid, QStringLiteral("2'"), kLength, 24.0f},
      {"above 600 inches", false, grid, QStringLiteral("60'"), kLength, 600.0f},
      {"above 600 inches, metric", true, grid, QStringLiteral("20 m"), kLength, 600.0f},
      {"angle 0", false, angle, QStringLiteral("0"), kDegrees, 1.0f},
      {"angle 400", false, angle, QStringLiteral("400"), kDegrees, 360.0f},
      {"angle 45", false, angle, QStringLiteral("45"), kDegrees, 45.0f},
      {"tolerance 0", false, tolerance, QStringLiteral("0"), kWhole, 1},
      {"tolerance 1", false, tolerance, QStringLiteral("1"), kWhole, 1},
      {"tolerance 2", false, tolerance, QStringLiteral("2"), kWhole, 2},
      {"tolerance 75", false, tolerance, QStringLiteral("75"), kWhole, 50},
      {"tolerance letters", false, tolerance, QStringLiteral("many"), kWhole, 1},
      {"major lines 0", false, major, QStringLiteral("0"), kWhole, 1},
      {"major lines -4", false, major, QStringLiteral("-4"), kWhole, 1},
      {"major lines 12", false, major, QStringLiteral("12"), kWhole, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the dialog opens and kept until the comparison, so the dialog and the expected
    // text use the same unit system.
    ScopedMetric metric(app, c.metric);
    SnapSettings dialog(nullptr);
    TypeAndLeave(c.field(dialog), c.typed);
    const QString shown = c.kind == kLength    ? FormatValue(ValueKind::Length, c.value, 3)
                          : c.kind == kDegrees ? FormatValue(ValueKind::Angle, c.value, 0)
                                               : QString::number(static_cast<int>(c.value));
    EXPECT_EQ(c.field(dialog)->text(), shown);
  }
}

// Snapping starts off, and two clicks go on and off again, so both directions are checked in one
// open dialog.
TEST_F(SnapSettingsTest, TheSnapKindsAreEnabledOnlyWithSnapping) {
  settings.snapEnabled = false;
  SnapSettings dialog(nullptr);
  const auto kindsEnabled = [&](bool enabled) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.GetKindBox(i)->isEnabled(), enabled) << i;
    EXPECT_EQ(dialog.GetTipsBox()->isEnabled(), enabled);
  };
  kindsEnabled(false);
  dialog.GetSnapsBox()->click();
  kindsEnabled(true);
  dialog.GetSnapsBox()->click();
  kindsEnabled(false);
}

TEST_F(SnapSettingsTest, OkStoresEveryValueAndMarksTheDesignModified) {
  FakePickerDialogs pickers;
  pickers.colour = 0x00123456u;
  // All bits start set, so a bit lost outside the five shown kinds would be noticed.
  settings.snapTypes = 0xFFFFFFFFu;
  const uint32_t colourBefore = settings.gridColor;
  SnapSettings dialog(nullptr);
  // Edge and perpendicular off; grid, point and midpoint stay on.
  const bool ticked[5] = {true, true, false, true, false};
  // The boxes are not in bit order: boxes 2 and 4 hold bits 1 and 16, and boxes 0, 1 and 3 share
  // bits 2, 4 and 8. With these ticks the stored value becomes 0xFFFFFFEE.
  for (int i = 0; i < 5; ++i) dialog.GetKindBox(i)->setChecked(ticked[i]);
  dialog.GetTipsBox()->setChecked(false);
  dialog.GetAngleSnapBox()->setChecked(false);
  dialog.GetShowGridBox()->setChecked(false);
  dialog.GetHiddenGridBox()->setChecked(false);
  // Fields that were never left are corrected at OK.
  dialog.GetAngleEdit()->setText(QStringLiteral("500"));
  // 12 and 8 lie within their limits and are stored as typed, while the angle of 500 becomes 360
  // and the grid of 0.25" becomes 1 inch.
  dialog.GetToleranceEdit()->setText(QStringLiteral("12"));
  dialog.GetGridSizeEdit()->setText(QStringLiteral("0.25\""));
  dialog.GetMajorLinesEdit()->setText(QStringLiteral("8"));
  dialog.OnGridColor();
  EXPECT_EQ(pickers.colourRequests.size(), 1u);
  // The design keeps its colour until OK.
  EXPECT_EQ(settings.gridColor, colourBefore);
  dialog.accept();

  // Only the five kinds shown change; every other bit is kept.
  EXPECT_EQ(settings.snapTypes, ~(1u | 2u | 4u | 8u | 16u) | 2u | 4u | 8u);
  EXPECT_FALSE(settings.showSnapTips);
  EXPECT_FALSE(settings.angleSnap);
  EXPECT_FALSE(settings.showGrid);
  EXPECT_FALSE(settings.disableGridSnapWhenHidden);
  EXPECT_NEAR(settings.angleSnapSize, 360.0f * kDegreesToRadians, 1e-5f);
  EXPECT_EQ(settings.snapTolerance, 12);
  EXPECT_FLOAT_EQ(settings.gridSize, 1.0f);
  EXPECT_EQ(settings.gridMajorLines, 8);
  // Both grid colours take the picked 0x123456 and differ only in the top byte, which the pick
  // left at zero.
  EXPECT_EQ(settings.gridColor, 0x80123456u);
  EXPECT_EQ(settings.gridMajorColor, 0xFF123456u);
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(SnapSettingsTest, TheDialogShowsTheDesignsValues) {
  settings.snapTypes = 1u | 16u;
  settings.snapTolerance = 7;
  settings.angleSnapSize = 15.0f * kDegreesToRadians;
  settings.gridSize = 36.0f;
  settings.gridMajorLines = 3;
  SnapSettings dialog(nullptr);
  // The reverse of the mapping at OK: bits 1 and 16 tick boxes 2 and 4.
  const bool ticked[5] = {false, false, true, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.GetKindBox(i)->isChecked(), ticked[i]) << i;
  EXPECT_EQ(dialog.GetToleranceEdit()->text(), QStringLiteral("7"));
  EXPECT_EQ(dialog.GetAngleEdit()->text(), FormatValue(ValueKind::Angle, 15.0f, 0));
  EXPECT_EQ(dialog.GetGridSizeEdit()->text(), FormatValue(ValueKind::Length, 36.0f, 3));
  EXPECT_EQ(dialog.GetMajorLinesEdit()->text(), QStringLiteral("3"));
}

TEST_F(SnapSettingsTest, CancelStoresNothing) {
  FakePickerDialogs pickers;
  pickers.colour = 0x00FF0000u;
  // A copy taken before the dialog opens, to compare with after the cancel.
  const SettingsFields before = settings;
  SnapSettings dialog(nullptr);
  dialog.GetSnapsBox()->setChecked(false);
  dialog.GetKindBox(0)->setChecked(false);
  // 40 and 5' (60 inches) are valid entries, so nothing but the cancel keeps them out of the
  // settings.
  TypeAndLeave(dialog.GetToleranceEdit(), QStringLiteral("40"));
  TypeAndLeave(dialog.GetGridSizeEdit(), QStringLiteral("5'"));
  dialog.OnGridColor();
  // Shows that the pick did reach the dialog, so the unchanged design colour below is due to
  // reject().
  EXPECT_EQ(dialog.GetGridColor(), 0xFFFF0000u);
  dialog.reject();
  EXPECT_EQ(settings.snapEnabled, before.snapEnabled);
  EXPECT_EQ(settings.snapTypes, before.snapTypes);
  EXPECT_EQ(settings.snapTolerance, before.snapTolerance);
  EXPECT_FLOAT_EQ(settings.gridSize, before.gridSize);
  EXPECT_EQ(settings.gridColor, before.gridColor);
  EXPECT_FALSE(scene->IsModified());
}

TEST_F(SnapSettingsTest, ACancelledColourDialogKeepsTheColour) {
  FakePickerDialogs pickers;  // answers as a cancel
  SnapSettings dialog(nullptr);
  // Read from the dialog, not from the settings, since it is the dialog's own colour that a
  // cancelled pick must leave alone.
  const uint32_t colour = dialog.GetGridColor();
  dialog.OnGridColor();
  EXPECT_EQ(dialog.GetGridColor(), colour);
}

}  // namespace
