/*
 * Supplies the fixed choice tables and turns stored numbers back into a row index, or -1 when no
 * row fits. The finders for the constant tables share FindRow, which returns the first match, so
 * row order matters where two rows have equal values. Integers are compared exactly and floats
 * within a tolerance. For scales and lots the caller picks the table by unit system first and
 * passes that same table to the finder, as an index means nothing in the other one.
 */
#include "core/choices.h"

#include <array>
#include <cmath>

#include "platform/cformat.h"

// Width comes first, then height, in pixels.
const LabelledChoice<int> kFrameSizeChoices[7] = {
    {u"320 x 240", 320, 240},   {u"640 x 480", 640, 480},    {u"720 x 480", 720, 480},
    {u"720 x 486", 720, 486},   {u"800 x 600", 800, 600},    {u"1280 x 720", 1280, 720},
    {u"1920 x 1080", 1920, 1080},
};

// Kilobits per second, with 1 Mbps counted as 1000, not 1024. The second number is not used by the
// search.
const LabelledChoice<int> kBitRateChoices[10] = {
    {u"128 Kbps", 128, 0}, {u"256 Kbps", 256, 0},   {u"512 Kbps", 512, 0},
    {u"768 Kbps", 768, 0}, {u"1 Mbps", 1000, 0},    {u"2 Mbps", 2000, 0},
    {u"5 Mbps", 5000, 0},  {u"10 Mbps", 10000, 0}, {u"15 Mbps", 15000, 0},
    {u"20 Mbps", 20000, 0},
};

// The inch sign is the double quote, the foot sign the apostrophe.
const LabelledChoice<float> kImperialScaleChoices[10] = {
    {u"1/8\" = 1'", 0.125f, 12.0f},  {u"1/4\" = 1'", 0.25f, 12.0f},
    {u"1/8\" = 10'", 0.125f, 120.0f}, {u"1/4\" = 10'", 0.25f, 120.0f},
    {u"1/2\" = 10'", 0.5f, 120.0f},   {u"1\" = 10'", 1.0f, 120.0f},
    {u"1\" = 20'", 1.0f, 240.0f},     {u"1\" = 30'", 1.0f, 360.0f},
    {u"1\" = 40'", 1.0f, 480.0f},     {u"1\" = 50'", 1.0f, 600.0f},
};

// 1 cm is 1 / 2.54 inch.
const LabelledChoice<float> kMetricScaleChoices[5] = {
    {u"1 cm = 2 m", 0.3937008f, 78.74016f},   {u"1 cm = 4 m", 0.3937008f, 157.48032f},
    {u"1 cm = 6 m", 0.3937008f, 236.22047f},  {u"1 cm = 8 m", 0.3937008f, 314.96063f},
    {u"1 cm = 10 m", 0.3937008f, 393.70078f},
};

// Feet times 12: 100' is 1200 inches.
const LabelledChoice<float> kImperialLotSizeChoices[5] = {
    {u"100' x 100'", 1200.0f, 1200.0f}, {u"200' x 200'", 2400.0f, 2400.0f},
    {u"300' x 300'", 3600.0f, 3600.0f}, {u"400' x 400'", 4800.0f, 4800.0f},
    {u"500' x 500'", 6000.0f, 6000.0f},
};

// Metres divided by 0.0254.
const LabelledChoice<float> kMetricLotSizeChoices[6] = {
    {u"30 x 30 m", 1181.1024f, 1181.1024f},   {u"50 x 50 m", 1968.5039f, 1968.5039f},
    {u"75 x 75 m", 2952.7559f, 2952.7559f},   {u"100 x 100 m", 3937.0078f, 3937.0078f},
    {u"150 x 150 m", 5905.5117f, 5905.5117f}, {u"200 x 200 m", 7874.0156f, 7874.0156f},
};

// The ISO sizes are their millimetres divided by 25.4.
const LabelledChoice<float> kPaperSizeChoices[27] = {
    {u"Letter (8.5 x 11 in.)", 8.5f, 11.0f},
    {u"Legal (8.5 x 14 in.)", 8.5f, 14.0f},
    {u"Ledger (11 x 17 in.)", 11.0f, 17.0f},
    {u"A0 (33.1 x 46.8 in.) (841 x 1189 mm)", 33.110237f, 46.811024f},
    {u"A1 (23.4 x 33.1 in.) (594 x 841 mm)", 23.385826f, 33.110237f},
    {u"A2 (16.5 x 23.4 in.) (420 x 594 mm)", 16.535433f, 23.385826f},
    {u"A3 (11.7 x 16.5 in.) (297 x 420 mm)", 11.692913f, 16.535433f},
    {u"A4 (8.3 x 11.7 in.) (210 x 297 mm)", 8.267716f, 11.692913f},
    {u"A5 (5.8 x 8.3 in.) (148 x 210 mm)", 5.826772f, 8.267716f},
    {u"B4 (9.8 x 13.9 in.) (250 x 353 mm)", 9.842520f, 13.897637f},
    {u"B5 (6.9 x 9.8 in.) (176 x 250 mm)", 6.929134f, 9.842520f},
    {u"Arch A (9 x 12 in.) (229 x 305 mm)", 9.0f, 12.0f},
    {u"Arch B (12 x 18 in.) (305 x 457 mm)", 12.0f, 18.0f},
    {u"Arch C (18 x 24 in.) (457 x 610 mm)", 18.0f, 24.0f},
    {u"Arch D (24 x 36 in.) (600 x 914 mm)", 24.0f, 36.0f},
    {u"Arch E (36 x 48 in.) (914 x 1219 mm)", 36.0f, 48.0f},
    {u"Arch E1 (30 x 42 in.) (762 x 1067 mm)", 30.0f, 42.0f},
    {u"Arch E2 (26 x 38 in.) (660 x 965 mm)", 26.0f, 38.0f},
    {u"Arch E3 (27 x 39 in.) (686 x 991 mm)", 27.0f, 39.0f},
    {u"ANSI A (8.5 x 11 in.) (216 x 279 mm)", 8.5f, 11.0f},
    {u"ANSI B (11 x 17 in.) (279 x 432 mm)", 11.0f, 17.0f},
    {u"ANSI C (17 x 22 in.) (432 x 559 mm)", 17.0f, 22.0f},
    {u"ANSI D (22 x 34 in.) (559 x 864 mm)", 22.0f, 34.0f},
    {u"ANSI E (34 x 44 in.) (864 x 1118 mm)", 34.0f, 44.0f},
    {u"Small poster (16 x 24 in.)", 16.0f, 24.0f},
    {u"Medium poster (22 x 28 in.)", 22.0f, 28.0f},
    {u"Large poster (36 x 54 in.)", 36.0f, 54.0f},
};

namespace {

// T has to be named by the caller, because it cannot be deduced from a plain array passed as a
// span.
template <class T, class Match>
int FindRow(std::span<const LabelledChoice<T>> table, Match match) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (match(table[i])) return static_cast<int>(i);
  }
  return -1;
}

// The limit itself still matches. A NaN on either side makes the comparison false, so it matches
// no row.
bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// From 128 upward neighbouring floats lie more than this apart, so there the test amounts to
// equality: a lot side of 1181.1024 has to arrive as the very same float.
constexpr float kExactTolerance = 0.00001f;
// Wide enough for sizes rounded to a tenth of an inch: 8.3 x 11.7 differs from the A4 row by about
// 0.03 and 0.01. Letter stays distinct, its width being 0.23 away.
constexpr float kPaperTolerance = 0.1f;

}  // namespace

// Each row pairs a length on paper with the length it stands for, both in inches. 1/4" = 10' gives
// 0.25 and 10 x 12 = 120; 1 cm = 2 m gives 1 / 2.54 = 0.3937008 and 200 / 2.54 = 78.74016.
std::span<const LabelledChoice<float>> ScaleChoices(bool metric) {
  if (metric) return kMetricScaleChoices;
  return kImperialScaleChoices;
}

std::span<const LabelledChoice<float>> LotSizeChoices(bool metric) {
  if (metric) return kMetricLotSizeChoices;
  return kImperialLotSizeChoices;
}

// The span is writable and refers to one static table, so a change made through it is seen by
// every later caller, FindLineWidthChoice included. The metric widths are round millimetres near
// the imperial ones: beside 1 inch stands 20 / 25.4 = 0.7874016.
std::span<LineWidthChoice> LineWidthChoices() {
  // Millimetres divided by 25.4 in the metric column.
  static std::array<LineWidthChoice, 7> table = {{
      {QString(), 0, 0.1f, 0.0984252f, 1},
      {QString(), 0, 1.0f, 0.7874016f, 2},
      {QString(), 0, 2.0f, 1.9685040f, 3},
      {QString(), 0, 4.0f, 3.9370079f, 6},
      {QString(), 0, 6.0f, 5.9055119f, 8},
      {QString(), 0, 12.0f, 11.811024f, 10},
      {QString(), 0, 24.0f, 23.622047f, 14},
  }};
  return table;
}

// Shared and writable like the line widths. The last number of each row equals its index, so
// reordering the rows would break that match.
std::span<LinePatternChoice> LinePatternChoices() {
  static std::array<LinePatternChoice, 6> table = {{
      {QString(), 0, 0},
      {QString(), 0, 1},
      {QString(), 0, 2},
      {QString(), 0, 3},
      {QString(), 0, 4},
      {QString(), 0, 5},
  }};
  return table;
}

// Both numbers must match in this order: 640 x 480 is row 1, while 480 x 640 gives -1.
int FindFrameSizeChoice(int width, int height) {
  return FindRow<int>(kFrameSizeChoices, [&](const LabelledChoice<int>& row) {
    return row.first == width && row.second == height;
  });
}

int FindBitRateChoice(int kilobits) {
  return FindRow<int>(kBitRateChoices,
                      [&](const LabelledChoice<int>& row) { return row.first == kilobits; });
}

// Looks for the exact pair, not an equal ratio. In the imperial table 0.25 and 120 give row 3, but
// 0.5 and 240, the same scale, give -1.
int FindScaleChoice(std::span<const LabelledChoice<float>> table, float paper, float design) {
  return FindRow<float>(table, [&](const LabelledChoice<float>& row) {
    return Near(row.first, paper, kExactTolerance) && Near(row.second, design, kExactTolerance);
  });
}

int FindLotSizeChoice(std::span<const LabelledChoice<float>> table, float width, float depth) {
  return FindRow<float>(table, [&](const LabelledChoice<float>& row) {
    return Near(row.first, width, kExactTolerance) && Near(row.second, depth, kExactTolerance);
  });
}

// Some sizes appear twice under different names, and the earlier row wins: 8.5 x 11 gives Letter,
// not ANSI A, and 11 x 17 gives Ledger, not ANSI B. Orientation counts, so 11 x 8.5 gives -1.
int FindPaperSizeChoice(float width, float height) {
  return FindRow<float>(kPaperSizeChoices, [&](const LabelledChoice<float>& row) {
    return Near(row.first, width, kPaperTolerance) && Near(row.second, height, kPaperTolerance);
  });
}

// The metric flag decides which width of a row is compared, so it must agree with the system the
// width was chosen in.
int FindLineWidthChoice(float width, bool metric) {
  const std::span<LineWidthChoice> table = LineWidthChoices();
  for (size_t i = 0; i < table.size(); ++i) {
    if (Near(table[i].Width(metric), width, kExactTolerance)) return static_cast<int>(i);
  }
  return -1;
}

QString FrameSizeText(int width, int height) { return platform::CFormat("%d x %d", width, height); }

QString BitRateText(int kilobits) {
  // From 1000 on the text has two decimals: 768 gives "768 Kbps", 1000 gives "1.00 Mbps" and 1500
  // gives "1.50 Mbps". It therefore differs from the table's label "1 Mbps", so rows should be
  // found by number, not by this text.
  if (kilobits < 1000) return platform::CFormat("%d Kbps", kilobits);
  // The divisor is a double because %.2f needs one, and integer division would lose the fraction.
  return platform::CFormat("%.2f Mbps", kilobits / 1000.0);
}
