#pragma once
// The sheet layout of a printed plan: how many printer sheets a drawing
// needs on the default printer, and the small picture in the page setup
// dialog that shows the grid of sheets, the part the drawing covers and two
// labelled pointers ("Drawing" and "Printer Paper").
//
// The counting works on the printer's page in device pixels, so that the
// same arithmetic serves the preview, plan printing and its tests.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "geometry/point.h"

class PrinterDefaults;
class QPrinter;

// A printer's page in device pixels: the printable area (HORZRES x VERTRES),
// the pixels per inch of each axis, the physical page and the offset of the
// printable area on it.
struct PrinterPage {
  int horzRes = 0;
  int vertRes = 0;
  int dpiX = 0;
  int dpiY = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;

  // A page that can be counted on: a printable area and a resolution.
  bool IsValid() const { return horzRes > 0 && vertRes > 0 && dpiX > 0 && dpiY > 0; }
};

// The unprintable margins of a page in inches.
struct PrinterMargins {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// The margins of the page: left and top from the offsets, right and bottom
// what the physical page holds beyond the printable area. Zero without a
// resolution.
PrinterMargins GetPrinterMargins(const PrinterPage& page);

// The page of a printer as it prints now (its resolution, paper,
// orientation and margins); false when it has none.
bool ReadPrinterPage(const QPrinter& printer, PrinterPage* page);

// The default printer's page through the program's printer defaults (the
// application's when none are given); false without a printer.
bool DefaultPrinterPage(PrinterDefaults* printer, PrinterPage* page);

// What a drawing needs of the sheets, and where the grid and the drawing lie
// in a target rectangle.
struct SheetLayout {
  int across = 0;
  int down = 0;
  QRect grid;     // in the target; empty without a target
  QRect drawing;  // in the target, within the grid
};

// Counts the sheets of a drawing (inches, page orientation) on the page.
// fit: scaled to the given sheets across and down; otherwise as many sheets
// as the drawing less the margins needs at full size, with an allowance of
// 0.001 of a sheet. A target (screen pixels) receives the grid, centred,
// and the drawing from the grid's top-left corner. (0, 0) for a page that
// cannot be counted on.
SheetLayout CountSheets(const PrinterPage& page, const Point2& drawing, bool fit, int across,
                        int down, const QRect* target);

class PrintLayout : public QWidget {
 public:
  // Colours and sizes of the picture.
  static constexpr QRgb kSheetColour = 0xFFFFFFFFu;
  static constexpr QRgb kDrawingColour = 0xFFB4FFC6u;  // 180, 255, 198
  static constexpr QRgb kBorderColour = 0xFF808080u;   // 128, 128, 128
  static constexpr int kInset = 5;
  static constexpr int kFoldedCorner = 20;
  static constexpr int kSideMargin = 10;
  static constexpr int kTopBottomMargin = 30;

  // The printer defaults it counts on (the application's when none are
  // given); makes sure they are loaded.
  explicit PrintLayout(QWidget* parent, PrinterDefaults* printer = nullptr);
  ~PrintLayout() override;

  // Stores the layout and repaints.
  void SetLayout(const Point2& drawing, bool fit, int across, int down);
  const Point2& GetDrawing() const { return drawing_; }
  bool IsFit() const { return fit_; }

  // The sheets across and down on the default printer, and with a target
  // the grid and drawing rectangles in it; (0, 0) without a printer.
  SheetLayout CountPages(const QRect* target = nullptr) const;

  // Counts on this page instead of the default printer's (tests; an
  // invalid page counts as no printer).
  void SetPageForTesting(const PrinterPage& page);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool CurrentPage(PrinterPage* page) const;

  PrinterDefaults* printer_ = nullptr;
  Point2 drawing_{16.0f, 16.0f};
  bool fit_ = true;
  int across_ = 4;
  int down_ = 2;
  bool testPage_ = false;
  PrinterPage page_;
};
