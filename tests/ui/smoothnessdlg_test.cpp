// The smoothness dialog: typed values corrected into 0..100, the slider and
// the field following each other, and the value remembered in the profile
// only when it was confirmed with OK.

#include "app/smoothnessdlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>

#include "platform/profile.h"
#include "dialoginput.h"
#include "support/fakeapp.h"
#include "ui/slider.h"

namespace {

// Each test works on a profile of its own, which starts without the value.
class SmoothnessDlgTest : public testing::Test {
 protected:
  SmoothnessDlgTest() : previous_(platform::GetProfile().DisplayName()) {
    platform::SetProfileName(QStringLiteral("Smoothness Test %1").arg(++serial_));
  }
  ~SmoothnessDlgTest() override { platform::SetProfileName(previous_); }

  static int Stored() {
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QStringLiteral("PolySmoothness"), -1);
  }

  FakeApp app;

 private:
  QString previous_;
  static inline int serial_ = 0;
};

TEST_F(SmoothnessDlgTest, TypedValuesAreKeptWithinNoneToFullSmoothness) {
  struct Case {
    const char* typed;
    int value;
  };
  const Case cases[] = {{"150", 100}, {"100", 100}, {"-5", 0}, {"abc", 0},
                        {"0", 0},     {"42", 42},   {" 7 ", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SmoothnessDlg dialog(nullptr);
    TypeAndLeave(dialog.GetEdit(), QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.GetSmoothness(), c.value);
    EXPECT_EQ(dialog.GetEdit()->text(), QString::number(c.value));
    EXPECT_FLOAT_EQ(dialog.GetSlider()->GetValue(), static_cast<float>(c.value));
  }
}

TEST_F(SmoothnessDlgTest, TheSliderWritesItsValueIntoTheField) {
  SmoothnessDlg dialog(nullptr);
  for (int value : {0, 55, 100}) {
    MoveSliderTo(dialog.GetSlider(), static_cast<float>(value));
    EXPECT_EQ(dialog.GetSmoothness(), value);
    EXPECT_EQ(dialog.GetEdit()->text(), QString::number(value));
  }
}

TEST_F(SmoothnessDlgTest, OnlyAValueConfirmedWithOkIsProposedNextTime) {
  {
    // The first opening on a machine without the value proposes 30.
    SmoothnessDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetSmoothness(), SmoothnessDlg::kDefault);
    EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("30"));
    TypeAndLeave(dialog.GetEdit(), QStringLiteral("80"));
    dialog.reject();
  }
  EXPECT_EQ(Stored(), -1);
  {
    SmoothnessDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetSmoothness(), SmoothnessDlg::kDefault);
    // A field that was never left is corrected before the value is kept.
    dialog.GetEdit()->setText(QStringLiteral("250"));
    dialog.accept();
    EXPECT_EQ(dialog.GetSmoothness(), 100);
  }
  EXPECT_EQ(Stored(), 100);
  SmoothnessDlg next(nullptr);
  EXPECT_EQ(next.GetSmoothness(), 100);
  EXPECT_EQ(next.GetEdit()->text(), QStringLiteral("100"));
}

TEST_F(SmoothnessDlgTest, AStoredValueOutsideTheRangeOpensWithinIt) {
  const struct {
    int stored;
    int shown;
  } cases[] = {{-20, 0}, {900, 100}};
  for (const auto& c : cases) {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("PolySmoothness"), c.stored);
    SmoothnessDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetSmoothness(), c.shown) << c.stored;
  }
}

TEST_F(SmoothnessDlgTest, TheProposedSmoothnessSmoothsEdgesBelow54Degrees) {
  EXPECT_NEAR(SmoothnessDlg::SmoothingAngle(30) * 180.0f / 3.14159265f, 54.0f, 1e-4f);
  EXPECT_FLOAT_EQ(SmoothnessDlg::SmoothingAngle(0), 0.0f);
  EXPECT_NEAR(SmoothnessDlg::SmoothingAngle(100), 3.14159265f, 1e-6f);
}

}  // namespace
