// The custom bit rate dialog: typed texts read as kilobits or (with an "M")
// megabits per second, kept within the limits, written back when the field
// is left and taken at OK even when the field was never left.

#include "app/custombitratedlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <climits>

#include "support/qtprint.h"

namespace {

TEST(CustomBitrateDlg, TypedTextsBecomeABitRateWithinTheLimits) {
  struct Case {
    const char* text;
    int bitrate;
  };
  const Case cases[] = {
      {"5M", 5000},          // megabits per second
      {"5 mbps", 5000},      // any case, anywhere in the text
      {"0.5M", 24},          // read as 0, raised to the lower limit
      {"30000", 20000},      // the upper limit
      {"10", 24},            // the lower limit
      {"abc", 24},           // no leading digits
      {"", 24},
      {"-300", 24},
      {"  750 kbps", 750},   // blanks before the number are skipped
      {"1500.9", 1500},      // whole kilobits only
      {"25M", 20000},        // megabits beyond the upper limit
      {"99999999999999999999M", 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CustomBitrateDlg::NormaliseBitrate(QString::fromLatin1(c.text),
                                                 CustomBitrateDlg::kMovieLowerLimit,
                                                 CustomBitrateDlg::kMovieUpperLimit),
              c.bitrate);
  }
}

TEST(CustomBitrateDlg, TheFieldIsCorrectedWhenLeftAndAtOk) {
  CustomBitrateDlg dialog(nullptr, 1200, CustomBitrateDlg::kMovieLowerLimit,
                          CustomBitrateDlg::kMovieUpperLimit);
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("1200"));
  EXPECT_EQ(dialog.GetBitrate(), 1200);

  dialog.GetEdit()->setText(QStringLiteral("5M"));
  emit dialog.GetEdit()->editingFinished();
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("5000"));
  EXPECT_EQ(dialog.GetValueText(), QStringLiteral("5000"));

  // OK while the field still holds what was typed.
  dialog.GetEdit()->setText(QStringLiteral("30000"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("20000"));
  EXPECT_EQ(dialog.GetBitrate(), 20000);
}

TEST(CustomBitrateDlg, OtherLimitsHoldToo) {
  CustomBitrateDlg dialog(nullptr, 64, 32, 512);
  dialog.GetEdit()->setText(QStringLiteral("1m"));
  dialog.accept();
  EXPECT_EQ(dialog.GetBitrate(), 512);
  EXPECT_EQ(CustomBitrateDlg::NormaliseBitrate(QStringLiteral("16"), 32, 512), 32);
}

}  // namespace
