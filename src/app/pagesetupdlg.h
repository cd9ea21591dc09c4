#pragma once
// "Page Setup": how the design's plan falls on paper. The print scale (so
// much paper for so much design), the drawing size (the virtual sheet the
// plan is drawn on) and the lot size (the design's ground, derived from the
// other two) are tied together; the orientation, the printer output mode
// (at the print scale, on one sheet, or fitted to sheets across and down),
// the print quality and four print options complete the design's print
// settings.
//
// The orientation, "Black and white" and "Print the terrain" take effect at
// once; Cancel only puts the printer's orientation back. OK stores every
// value, and when the lot changed it resizes the terrain and fits the views
// to it. The design is marked modified; there is no undo step.
//
// The three custom dialogs take a print scale, a drawing size or a lot size
// that the lists do not offer.

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "geometry/point.h"
#include "ui/entrydlgs.h"

class ComboBox;
class PrinterDefaults;
class PrintLayout;
class QLabel;
class QLineEdit;
class Terrain;
struct PaperSize;

// One row of the preset tables: its text and two values in inches (paper
// and world for a print scale, width and height or depth for a size).
struct PageSetupPreset {
  QString text;
  float a = 0.0f;
  float b = 0.0f;
};

class PageSetup : public BaseDialog {
 public:
  static constexpr int kDialogId = 4361;
  static constexpr int kCommand = 57605;
  static constexpr int kHelpTopic = 761;
  static constexpr int kScaleId = 3099;
  static constexpr int kDrawingId = 3098;
  static constexpr int kLotId = 3100;
  static constexpr int kQualityId = 4369;
  static constexpr int kPortraitId = 4366;
  static constexpr int kLandscapeId = 4367;
  static constexpr int kUseScaleId = 4359;
  static constexpr int kOneSheetId = 4360;
  static constexpr int kFitToId = 4361;
  static constexpr int kAcrossId = 4362;
  static constexpr int kDownId = 3085;
  static constexpr int kBlackWhiteId = 3144;
  static constexpr int kGridId = 3145;
  static constexpr int kCropMarksId = 3146;
  static constexpr int kTerrainId = 3147;
  static constexpr int kPaperNameId = 3079;
  static constexpr int kSheetCountId = 3080;
  static constexpr int kPrinterId = 900;
  static constexpr int kPreviewId = 4365;
  static constexpr int kMaxSheets = 10;

  // The preset tables (built on first use, read-only).
  static const std::vector<PageSetupPreset>& ScaleTable(bool metric);
  static const std::vector<PageSetupPreset>& LotTable(bool metric);
  static const std::vector<PageSetupPreset>& DrawingSizeTable();

  // The first row whose two values both lie within the tolerance of the
  // given ones; -1 with none.
  static int MatchPreset(const std::vector<PageSetupPreset>& table, float a, float b,
                         float tolerance);
  // The text shown for the printer's physical page (inches): the name of the
  // first paper within 0.1 inch on both sides, else the page's size in
  // inches; empty without a page.
  static QString PaperText(const std::vector<PaperSize>& papers, const QSizeF* physicalPage);

  // The printer's defaults and the terrain that OK sizes default to the
  // program's (none when there is no application or no real terrain).
  explicit PageSetup(QWidget* parent, PrinterDefaults* printer = nullptr,
                     Terrain* terrain = nullptr);
  ~PageSetup() override;

  // OK: the edits committed, every print setting stored; a changed lot
  // resizes the terrain. Cancel puts the printer's orientation back.
  void accept() override;
  void reject() override;

  // The working values: the print scale, and the drawing size and lot as
  // sheet dimensions (portrait sheets; exchanged from the design's values
  // when the design is landscape).
  float GetPaper() const { return paper_; }
  float GetWorld() const { return world_; }
  const Point2& GetDrawingSize() const { return drawing_; }
  const Point2& GetLot() const { return lot_; }
  bool IsLandscape() const { return landscape_; }
  int GetOutputMode() const { return outputMode_; }
  int GetSheetsAcross() const { return across_; }
  int GetSheetsDown() const { return down_; }

  // The user's choice of a row (the last row opens its custom dialog).
  void OnScaleChosen(int index);
  void OnDrawingSizeChosen(int index);
  void OnLotChosen(int index);
  // The "Printer..." button.
  void OnPrinter();

  ComboBox* GetScaleBox() const { return scaleBox_; }
  ComboBox* GetDrawingBox() const { return drawingBox_; }
  ComboBox* GetLotBox() const { return lotBox_; }
  PrintLayout* GetLayoutPreview() const { return preview_; }

  // Where the custom dialogs get their values; the default runs them
  // modally. Each returns false when cancelled, else the two values (print
  // scale: paper and world; sizes: width and height or depth).
  using CustomAsker = bool (*)(QWidget* parent, int kind, float& a, float& b);
  static constexpr int kCustomScale = 0;
  static constexpr int kCustomDrawing = 1;
  static constexpr int kCustomLot = 2;
  static CustomAsker SetCustomAsker(CustomAsker asker);

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void UpdateControls() override;

 private:
  void FillLists();
  void MatchScale();
  void MatchDrawingSize();
  void MatchLot();
  void ShowPrinterPaper();
  // Puts the orientation into the settings and onto the printer.
  void ApplyPortrait(int portrait);
  bool Metric() const;

  PrinterDefaults* printer_ = nullptr;
  Terrain* terrain_ = nullptr;
  float paper_ = 1.0f;
  float world_ = 120.0f;
  Point2 drawing_;
  Point2 lot_;
  int outputMode_ = 1;
  int across_ = 1;
  int down_ = 1;
  bool landscape_ = false;
  bool printerPortraitAtOpening_ = true;
  bool printBW_ = false;
  bool printGrid_ = false;
  bool cropMarks_ = true;
  bool printTerrain_ = true;
  int quality_ = 2;
  int orientationIndex_ = 0;  // the radio group: 0 portrait, 1 landscape

  ComboBox* scaleBox_ = nullptr;
  ComboBox* drawingBox_ = nullptr;
  ComboBox* lotBox_ = nullptr;
  QLabel* paperName_ = nullptr;
  QLabel* sheetCount_ = nullptr;
  PrintLayout* preview_ = nullptr;
};

// The custom value dialogs: two length fields each, clamped when left and at
// OK. The caller reads the two fields as lengths.
class CustomPrintScaleDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 4362;
  static constexpr int kPaperId = 3194;
  static constexpr int kWorldId = 3349;
  CustomPrintScaleDlg(QWidget* parent, float world, float paper);
  float GetPaper() const { return ReadField(0); }
  float GetWorld() const { return ReadField(1); }
};

class CustomDrawingSizeDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 4363;
  static constexpr int kWidthId = 3330;
  static constexpr int kHeightId = 3138;
  CustomDrawingSizeDlg(QWidget* parent, float width, float height);
  float GetWidth() const { return ReadField(0); }
  float GetHeight() const { return ReadField(1); }
};

class CustomLotSizeDlg : public ValueEntryDlg {
 public:
  static constexpr int kDialogId = 4364;
  static constexpr int kWidthId = 3330;
  static constexpr int kDepthId = 4367;
  CustomLotSizeDlg(QWidget* parent, float width, float depth);
  float GetWidth() const { return ReadField(0); }
  float GetDepth() const { return ReadField(1); }
};
