/*
 * Pins the rows of the fixed choice tables, the lookups that turn a current value into a row
 * index, and the texts shown for values without a row. The tables are checked by size and by
 * sample rows, so moving or inserting a row breaks the fixed indexes here. The lookups answer the
 * index of the first match or -1. Metric rows are stored in inches, which is why expected values
 * are written as divisions by 2.54, 25.4 or 0.0254.
 */
#include "core/choices.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(ChoicesTest, TablesHoldTheirRowsInOrder) {
  EXPECT_EQ(std::size(kFrameSizeChoices), 7u);
  EXPECT_EQ(std::size(kBitRateChoices), 10u);
  EXPECT_EQ(std::size(kImperialScaleChoices), 10u);
  EXPECT_EQ(std::size(kPaperSizeChoices), 27u);
  EXPECT_EQ(LineWidthChoices().size(), 7u);
  EXPECT_EQ(LinePatternChoices().size(), 6u);
  // The metric option picks the page-setup tables.
  EXPECT_EQ(ScaleChoices(true).size(), 5u);
  // The lot tables differ in length, six metric rows against five imperial ones, so an index from
  // one cannot be used in the other.
  EXPECT_EQ(LotSizeChoices(true).size(), 6u);
  EXPECT_EQ(ScaleChoices(false).size(), 10u);
  EXPECT_EQ(LotSizeChoices(false).size(), 5u);

  EXPECT_EQ(kFrameSizeChoices[6].Label(), "1920 x 1080");
  EXPECT_EQ(kBitRateChoices[4].Label(), "1 Mbps");
  EXPECT_EQ(kBitRateChoices[4].first, 1000);
  EXPECT_EQ(kImperialScaleChoices[0].Label(), "1/8\" = 1'");
  EXPECT_FLOAT_EQ(kImperialScaleChoices[0].first, 0.125f);
  EXPECT_FLOAT_EQ(kImperialScaleChoices[9].second, 600.0f);
  EXPECT_EQ(kImperialLotSizeChoices[0].Label(), "100' x 100'");
  EXPECT_EQ(kPaperSizeChoices[7].Label(), "A4 (8.3 x 11.7 in.) (210 x 297 mm)");
  EXPECT_EQ(kPaperSizeChoices[26].Label(), "Large poster (36 x 54 in.)");

  // Metric rows are their lengths in inches, in single precision.
  EXPECT_FLOAT_EQ(kMetricScaleChoices[0].first, 1.0f / 2.54f);
  // Scale rows convert from centimetres: 1000 / 2.54 is about 393.7 inches. Lot rows convert from
  // metres and paper and line widths from millimetres.
  EXPECT_FLOAT_EQ(kMetricScaleChoices[4].second, 1000.0f / 2.54f);
  EXPECT_FLOAT_EQ(kMetricLotSizeChoices[5].first, 200.0f / 0.0254f);
  EXPECT_FLOAT_EQ(kPaperSizeChoices[3].first, 841.0f / 25.4f);
  EXPECT_FLOAT_EQ(kPaperSizeChoices[10].second, 250.0f / 25.4f);
  EXPECT_FLOAT_EQ(LineWidthChoices()[6].metricWidth, 600.0f / 25.4f);
  EXPECT_EQ(LineWidthChoices()[3].previewThickness, 6);
  EXPECT_EQ(LinePatternChoices()[5].pattern, 5);
  // Row 0 has neither a label nor a preview handle, so code that draws the rows must cope with
  // both being empty.
  EXPECT_TRUE(LineWidthChoices()[0].label.isEmpty());
  EXPECT_EQ(LineWidthChoices()[0].previewHandle, 0u);
  EXPECT_EQ(LinePatternChoices()[0].previewHandle, 0u);
}

TEST(ChoicesTest, TheCurrentValueSelectsTheFirstMatchingRow) {
  const struct {
    const char* what;
    int found;
    int expected;
  } cases[] = {
      {"frame 1280 x 720", FindFrameSizeChoice(1280, 720), 5},
      {"frame 1280 x 721", FindFrameSizeChoice(1280, 721), -1},
      {"bit rate 768", FindBitRateChoice(768), 3},
      {"bit rate 1500", FindBitRateChoice(1500), -1},
      {"scale 1\" = 20'", FindScaleChoice(ScaleChoices(false), 1.0f, 240.0f), 6},
      {"scale off by 0.001", FindScaleChoice(ScaleChoices(false), 1.0f, 240.001f), -1},
      {"metric scale 1 cm = 6 m", FindScaleChoice(ScaleChoices(true), 1 / 2.54f, 600 / 2.54f), 2},
      {"metric lot 75 m", FindLotSizeChoice(LotSizeChoices(true), 75 / 0.0254f, 75 / 0.0254f), 2},
      {"imperial lot, metric table", FindLotSizeChoice(LotSizeChoices(true), 1200, 1200), -1},
      // Paper within 0.1 inch: Letter comes before ANSI A.
      {"paper 8.45 x 11.05", FindPaperSizeChoice(8.45f, 11.05f), 0},
      {"paper A4 in mm", FindPaperSizeChoice(210 / 25.4f, 297 / 25.4f), 7},
      {"paper 8.7 x 11", FindPaperSizeChoice(8.7f, 11.0f), -1},
      {"width 4 in", FindLineWidthChoice(4.0f, false), 3},
      {"width 100 mm", FindLineWidthChoice(100 / 25.4f, true), 3},
      {"width 4 in, metric column", FindLineWidthChoice(4.0f, true), -1},
  };
  // Scales need a close match: 20 feet is 240 inches and finds row 6, while 240.001 finds nothing.
  // Paper is looser, so 8.45 x 11.05 is accepted as Letter, but 8.7 is 0.2 inch off and fails. For
  // line widths the flag picks the column: row 3 is 4 inches in one and 100 mm, about 3.94 inches,
  // in the other.
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST(ChoicesTest, TheCustomEntryShowsTheValue) {
  EXPECT_EQ(FrameSizeText(1280, 721), "1280 x 721");
  // Below 1000 the rate is printed whole in Kbps. From the larger samples, 1500 is divided by 1000
  // and shown with two decimals as 1.50 Mbps.
  EXPECT_EQ(BitRateText(999), "999 Kbps");
  EXPECT_EQ(BitRateText(1500), "1.50 Mbps");
  EXPECT_EQ(BitRateText(20000), "20.00 Mbps");
}

}  // namespace
