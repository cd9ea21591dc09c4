#pragma once
// Plan printing: the design's plan or top-down view on one or more printer
// sheets at the design's print settings. Each sheet is cut into square
// sections; each section is rendered off-screen at 512 x 512 pixels by an
// orthographic camera looking straight down on the part of the design it
// covers, stretched to the section's size in printer pixels and put on the
// sheet. Sheets print row by row, with crop marks where sheets meet, under
// a progress dialog that can cancel the job.
//
// The arithmetic (sheets, scale, sections, crop marks) is kept in plain
// functions of the printer's page, so that it is checked without a printer.

#include <QImage>
#include <QLine>
#include <QRect>
#include <vector>

#include "app/printlayout.h"

struct Matrix4;
class QPainter;
class QPrinter;
class QWidget;
class Settings;

// The section side in printer pixels for a "PrintQuality": 2048 low, 1024
// medium, 512 for anything else (high).
int PlanSectionSize(int quality);

// The sheets and the scale of a plan print.
struct PlanSheets {
  int across = 1;
  int down = 1;
  double scale = 1.0;       // s: the plan is scaled by this much on paper
  double drawingHeight = 0; // the drawing's height on paper once scaled
};

// The print settings a plan print reads.
struct PlanPrintValues {
  float drawingWidth = 25.0f;   // "DrawingSize"
  float drawingHeight = 25.0f;
  int outputMode = 1;           // "PrinterOutput": 0 at scale, 1 one sheet, 2 fitted
  int fitAcross = 1;            // "PrinterOutputFitPages"
  int fitDown = 1;
  float scalePaper = 1.0f;      // "PrintScalePaper"
  float scaleWorld = 120.0f;    // "PrintScaleWorld"
  int quality = 2;              // "PrintQuality"
  bool cropMarks = true;        // "PrintCropMarks"

  static PlanPrintValues FromSettings(const Settings& settings);
};

// Sheets across and down and the scale for the values on the page.
PlanSheets CountPlanSheets(const PrinterPage& page, const PlanPrintValues& values);

// Whether a job of that many sheets asks for confirmation first.
bool PlanPrintNeedsConfirmation(int sheets);

// The sections a sheet counts in the progress: (HORZRES / T + 1) x
// (VERTRES / T + 1).
int PlanSectionsPerSheet(const PrinterPage& page, int sectionSize);

// The crop marks of the sheet in column c and row r of across x down
// sheets, in printer pixels of a printable area of horzRes x vertRes: on
// every edge that meets another sheet, a mark of dpi / 3 pixels at each end.
std::vector<QLine> PlanCropMarks(int horzRes, int vertRes, int dpi, int column, int row,
                                 int across, int down);
// The width of the crop marks' pen: dpi / 25, at least 1.
int PlanCropMarkWidth(int dpi);

class PrintPlan {
 public:
  static constexpr int kRenderSide = 512;
  static constexpr int kScreenLineResolution = 96;

  // printer: where the sheets go (borrowed); owner: the window of the
  // message boxes and progress; slot: 0 plan view, 1 top-down view.
  PrintPlan(QPrinter* printer, QWidget* owner, int slot);
  virtual ~PrintPlan();
  PrintPlan(const PrintPlan&) = delete;
  PrintPlan& operator=(const PrintPlan&) = delete;

  // False when the user declined to print many sheets; true otherwise,
  // whether the job printed, was cancelled or failed.
  bool Print();

  // Renders one section with the camera and projection into the section
  // picture (the 512 x 512 render, which the sheet stretches over the
  // section's T x T printer pixels); false when the render failed. The
  // device's print flag and line resolution are set for the render and put
  // back afterwards.
  virtual bool RenderTile(const Matrix4& view, const Matrix4& projection, QImage& section,
                          int sectionSize);

  // Puts the section picture on the sheet over the section of side T at
  // (x, y), stretched to T x T printer pixels (each picture pixel a block
  // of them) and cut at the printable area's edge.
  static void DrawSection(QPainter& painter, const QImage& section, int x, int y,
                          int sectionSize, const QRect& clip);

  // What the last Print did: sheets finished, sections rendered, and
  // whether the job was cancelled (or failed) and aborted.
  int SheetsPrinted() const { return sheetsPrinted_; }
  int SectionsRendered() const { return sectionsRendered_; }
  bool WasAborted() const { return aborted_; }

 private:
  QPrinter* printer_;
  QWidget* owner_;
  int slot_;
  int dpi_ = 0;
  int sheetsPrinted_ = 0;
  int sectionsRendered_ = 0;
  bool aborted_ = false;
};
