#pragma once
// The fixed choice lists of the page-setup dialog (drawing scale, lot size,
// paper size), the movie-export dialog (frame size, bit rate) and the
// line-style dialogs (line width, line pattern). Lengths are in inches,
// also in the metric tables.
//
// A dialog shows a table's rows in order, followed (except for line
// patterns) by a custom entry whose text is a string resource; the current
// value selects the first row that matches it (the Find functions), else
// the custom entry, which then shows the value.

#include <QString>
#include <cstdint>
#include <span>

// A labelled row of the first seven tables: int values in the movie tables,
// float values in the page-setup tables.
template <class T>
struct LabelledChoice {
  const char16_t* label;
  T first;
  T second;

  QString Label() const { return QString::fromUtf16(label); }
};

// A row of the line-width list. The dialog writes the label (the width
// formatted as a length) and its preview picture each time it fills its
// list; both are empty until then. The picture belongs to the interface,
// which names it here by its bitmap handle (0: no picture).
struct LineWidthChoice {
  QString label;
  uint32_t previewHandle;
  float imperialWidth;  // inches
  float metricWidth;    // inches
  int previewThickness;  // pixels

  float Width(bool metric) const { return metric ? metricWidth : imperialWidth; }
};

// A row of the line-pattern list: the list shows pictures only, so the
// label stays empty. The picture as in the line-width rows.
struct LinePatternChoice {
  QString label;
  uint32_t previewHandle;
  int pattern;
};

// The string resources of the custom entries.
inline constexpr int kCustomFrameSizeStringId = 7059;   // "Custom Resolution..."
inline constexpr int kCustomBitRateStringId = 8576;     // "Custom Bit Rate..."
inline constexpr int kCustomScaleStringId = 7045;       // "Custom Scale..."
inline constexpr int kCustomSizeStringId = 7046;        // "Custom Size..." (lot and paper)
inline constexpr int kCustomLineWidthStringId = 6682;   // "Custom Width..."

// Movie frame sizes: width and height in pixels.
extern const LabelledChoice<int> kFrameSizeChoices[7];
// Movie bit rates: kilobits per second, 0.
extern const LabelledChoice<int> kBitRateChoices[10];
// Drawing scales: a length on paper and the length in the design it stands
// for.
extern const LabelledChoice<float> kImperialScaleChoices[10];
extern const LabelledChoice<float> kMetricScaleChoices[5];
// Lot sizes: width and depth.
extern const LabelledChoice<float> kImperialLotSizeChoices[5];
extern const LabelledChoice<float> kMetricLotSizeChoices[6];
// Paper sizes: width and height.
extern const LabelledChoice<float> kPaperSizeChoices[27];

// The tables the page-setup dialog uses for the unit system.
std::span<const LabelledChoice<float>> ScaleChoices(bool metric);
std::span<const LabelledChoice<float>> LotSizeChoices(bool metric);

// The line tables (7 widths, 6 patterns). They live until the program ends;
// the line-style dialogs write their labels and previews.
std::span<LineWidthChoice> LineWidthChoices();
std::span<LinePatternChoice> LinePatternChoices();

// The first row that matches the current value, or -1 (the custom entry):
// frame sizes exactly on both values, bit rates exactly on the rate,
// scales and lot sizes within 0.00001 on each value, paper sizes within
// 0.1 inch on each value, line widths within 0.00001 on the width of the
// unit system's column.
int FindFrameSizeChoice(int width, int height);
int FindBitRateChoice(int kilobits);
int FindScaleChoice(std::span<const LabelledChoice<float>> table, float paper, float design);
int FindLotSizeChoice(std::span<const LabelledChoice<float>> table, float width, float depth);
int FindPaperSizeChoice(float width, float height);
int FindLineWidthChoice(float width, bool metric);

// What the custom entry shows for a value no row matches: "%d x %d"; a bit
// rate below 1000 as "%d Kbps", else "%.2f Mbps" of the rate / 1000.
QString FrameSizeText(int width, int height);
QString BitRateText(int kilobits);
