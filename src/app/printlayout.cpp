/*
 * Works out how many printer sheets a drawing takes and paints a small picture of them. The page
 * comes from the default printer, or from a test page once one is set, and is reduced to pixel
 * sizes, offsets and resolution. CountSheets turns it and the drawing's size in inches into a
 * sheet grid, and also into preview rectangles when a target is given. The widget keeps only its
 * inputs and counts again at each paint, so a change of printer shows at the next repaint.
 */
#include "app/printlayout.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/printerdefaults.h"
#include "platform/stringtable.h"
#include "ui/skinpainter.h"

namespace printlayout_detail {

constexpr int kIdPrinterPaper = 7043;  // "Printer Paper"
constexpr int kIdDrawing = 7044;       // "Drawing"
// A sheet that the drawing exceeds by less than this much still holds it.
constexpr double kSheetAllowance = 0.999;

int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Sheets needed for a length at full size, at least one.
int SheetsFor(double length, double sheet) {
  // The negated tests also catch NaN. A sheet without size counts as one, and very large counts
  // stop at a million because converting a double beyond the int range is undefined.
  if (!(sheet > 0.0) || !std::isfinite(length)) return 1;
  // Adding 0.999 and truncating rounds up but forgives an excess below a thousandth of a sheet:
  // 10.005 / 10 gives 1.9995 and so 1 sheet, while 10.02 / 10 gives 2.001 and so 2. A negative
  // length ends at 1 through the max.
  const double count = length / sheet + kSheetAllowance;
  if (!(count < 1.0e6)) return 1000000;
  return std::max(static_cast<int>(count), 1);
}

}  // namespace printlayout_detail

PrinterMargins GetPrinterMargins(const PrinterPage& page) {
  PrinterMargins margins;
  if (page.dpiX <= 0 || page.dpiY <= 0) return margins;
  const double dpiX = page.dpiX;
  const double dpiY = page.dpiY;
  margins.left = page.offsetX / dpiX;
  margins.top = page.offsetY / dpiY;
  // What the left offset and the printable width leave over is the right margin: 2550 - 75 - 2400
  // = 75 pixels, or 0.25 inch at 300 dpi.
  margins.right = (page.physicalWidth - page.offsetX - page.horzRes) / dpiX;
  margins.bottom = (page.physicalHeight - page.offsetY - page.vertRes) / dpiY;
  return margins;
}

bool ReadPrinterPage(const QPrinter& printer, PrinterPage* page) {
  *page = PrinterPage();
  const int dpi = printer.resolution();
  if (dpi <= 0) return false;
  const QPageLayout layout = printer.pageLayout();
  // Both rectangles follow the page's orientation, so a landscape page arrives here with width and
  // height already exchanged.
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  if (full.isEmpty() || paint.isEmpty()) return false;
  page->dpiX = dpi;
  page->dpiY = dpi;
  page->physicalWidth = full.width();
  page->physicalHeight = full.height();
  // The offsets are measured from the sheet's corner, as GetPrinterMargins expects.
  page->offsetX = paint.x() - full.x();
  page->offsetY = paint.y() - full.y();
  page->horzRes = paint.width();
  page->vertRes = paint.height();
  return page->IsValid();
}

bool DefaultPrinterPage(PrinterDefaults* printer, PrinterPage* page) {
  *page = PrinterPage();
  if (!printer) {
    // A null argument means the application's defaults; without an application either, the page
    // stays empty and the result is false.
    if (App* app = App::Get()) printer = &app->GetPrinterDefaults();
  }
  if (!printer) return false;
  // Loads the defaults when they are not loaded yet.
  printer->IsPrinterPortrait();
  QPrinter* device = printer->Driver() ? printer->Driver()->Printer() : nullptr;
  return device && ReadPrinterPage(*device, page);
}

SheetLayout CountSheets(const PrinterPage& page, const Point2& drawing, bool fit, int across,
                        int down, const QRect* target) {
  using namespace printlayout_detail;
  SheetLayout layout;
  if (!page.IsValid()) return layout;
  // Printable width and height of one sheet in inches.
  const double pw = static_cast<double>(page.horzRes) / page.dpiX;
  const double ph = static_cast<double>(page.vertRes) / page.dpiY;
  const PrinterMargins margins = GetPrinterMargins(page);
  // The drawing less the margins: a drawing the size of the physical sheet
  // fits on one sheet.
  const double width = drawing.x - margins.left - margins.right;
  // Either length can turn out zero or negative for a drawing smaller than the margins; the steps
  // below allow for that.
  const double height = drawing.y - margins.top - margins.bottom;

  double coveredWidth = width;
  double coveredHeight = height;
  if (fit) {
    // When fitting, the caller's counts are kept (at least 1 each) and the drawing is scaled to
    // them; otherwise the counts follow from the size.
    layout.across = std::max(across, 1);
    layout.down = std::max(down, 1);
    double scale = 1.0;
    if (width > 0.0 && height > 0.0) {
      // The tighter direction decides, which keeps the proportions. For 2 x 1 sheets of 8 x 10
      // inches and a 20 x 10 drawing, min(16 / 20, 10 / 10) = 0.8, so the drawing covers 16 x 8
      // inches.
      scale = std::min(pw * layout.across / width, ph * layout.down / height);
    }
    coveredWidth = width * scale;
    coveredHeight = height * scale;
  } else {
    layout.across = SheetsFor(width, pw);
    layout.down = SheetsFor(height, ph);
  }
  if (!target) return layout;

  // The grid in printer pixels, scaled into the target and centred on it.
  const double u = static_cast<double>(layout.across) * page.horzRes;
  const double v = static_cast<double>(layout.down) * page.vertRes;
  // The smaller ratio makes the whole grid fit the target. At 100 dpi the 2 x 1 sheets of 8 x 10
  // inches are 1600 x 1000 pixels; in a 320 x 300 target k is min(0.2, 0.3) = 0.2 and the grid 320
  // x 200.
  const double k = std::min(target->width() / u, target->height() / v);
  const int gridWidth = RoundHalfAway(u * k);
  const int gridHeight = RoundHalfAway(v * k);
  // Left plus width is used because QRect::right() lies one pixel short of the outer edge.
  const int centreX = (target->left() + target->left() + target->width()) / 2;
  const int centreY = (target->top() + target->top() + target->height()) / 2;
  layout.grid = QRect(centreX - gridWidth / 2, centreY - gridHeight / 2, gridWidth, gridHeight);
  // Inches become printer pixels through the resolution and preview pixels through k: 16 inches *
  // 100 dpi * 0.2 = 320. Negative lengths count as 0.
  const int drawingWidth = RoundHalfAway(k * page.dpiX * std::max(coveredWidth, 0.0));
  const int drawingHeight = RoundHalfAway(k * page.dpiY * std::max(coveredHeight, 0.0));
  // The drawing starts at the grid's corner and is cut to the grid, since rounding or the sheet
  // allowance could carry it a little past the edge.
  layout.drawing = QRect(layout.grid.topLeft(),
                         QSize(std::min(drawingWidth, gridWidth), std::min(drawingHeight, gridHeight)));
  return layout;
}

// ---------------------------------------------------------------------------

PrintLayout::PrintLayout(QWidget* parent, PrinterDefaults* printer)
    : QWidget(parent), printer_(printer) {
  setObjectName(QStringLiteral("PrintLayout"));
  if (!printer_) {
    if (App* app = App::Get()) printer_ = &app->GetPrinterDefaults();
  }
  // The answer is not needed here; the call makes the defaults load before the first paint.
  if (printer_) printer_->IsPrinterPortrait();
}

PrintLayout::~PrintLayout() = default;

void PrintLayout::SetLayout(const Point2& drawing, bool fit, int across, int down) {
  drawing_ = drawing;
  fit_ = fit;
  across_ = across;
  down_ = down;
  update();
}

void PrintLayout::SetPageForTesting(const PrinterPage& page) {
  testPage_ = true;
  page_ = page;
  update();
}

bool PrintLayout::CurrentPage(PrinterPage* page) const {
  // Once set, the test page takes precedence over the printer for the life of the widget.
  if (testPage_) {
    *page = page_;
    return page->IsValid();
  }
  return DefaultPrinterPage(printer_, page);
}

SheetLayout PrintLayout::CountPages(const QRect* target) const {
  PrinterPage page;
  if (!CurrentPage(&page)) return SheetLayout();
  return CountSheets(page, drawing_, fit_, across_, down_, target);
}

void PrintLayout::paintEvent(QPaintEvent*) {
  using namespace printlayout_detail;
  // Painted off-screen, then shown in one piece.
  QImage picture(size(), QImage::Format_RGB32);
  {
    QPainter painter(&picture);
    const QRect client(QPoint(0, 0), size());
    if (SkinPainter* skin = GetSkinPainter()) {
      skin->FillBackground(painter, client);
    } else {
      painter.fillRect(client, palette().color(QPalette::Window));
    }
    const QRect target = client.adjusted(kSideMargin, kTopBottomMargin, -kSideMargin,
                                         -kTopBottomMargin);
    const SheetLayout layout = CountPages(&target);
    // Without a usable page, or with no room for the grid, only the background is painted.
    if (layout.across > 0 && layout.down > 0 && !layout.grid.isEmpty()) {
      const QRect& grid = layout.grid;
      painter.fillRect(grid, QColor::fromRgb(kSheetColour));
      painter.fillRect(layout.drawing, QColor::fromRgb(kDrawingColour));
      // Edges as the rectangle's outer bounds (right and bottom exclusive).
      const int left = grid.left();
      const int top = grid.top();
      const int right = grid.left() + grid.width();
      const int bottom = grid.top() + grid.height();

      // Compared after rounding to pixels, so a drawing that falls short by less than a preview
      // pixel also counts as covering the sheets.
      if (layout.drawing == grid) {
        // The drawing covers every sheet exactly: the folded corner.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(kSheetColour));
        // The corner is first cleared to the sheet colour, then the fold's outline is drawn over
        // it, one pixel inside the outer edges.
        painter.drawPolygon(QPolygon({QPoint(right, bottom), QPoint(right, bottom - kFoldedCorner),
                                      QPoint(right - kFoldedCorner, bottom)}));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawPolygon(QPolygon({QPoint(right - kFoldedCorner, bottom - 1),
                                      QPoint(right - kFoldedCorner, bottom - kFoldedCorner),
                                      QPoint(right - 1, bottom - kFoldedCorner)}));
      }

      painter.setPen(QPen(QColor::fromRgb(kBorderColour), 0));
      for (int i = 1; i < layout.across; ++i) {
        // Each line is computed from the full width rather than by adding a rounded step, so
        // errors do not add up: 100 pixels in 3 sheets give 33 and 67.
        const int x = RoundHalfAway(static_cast<double>(i) * grid.width() / layout.across) + left;
        painter.drawLine(x, top, x, bottom - 1);
      }
      for (int i = 1; i < layout.down; ++i) {
        const int y = RoundHalfAway(static_cast<double>(i) * grid.height() / layout.down) + top;
        painter.drawLine(left, y, right - 1, y);
      }
      painter.setPen(QPen(Qt::black, 0));
      painter.setBrush(Qt::NoBrush);
      // An outline drawn by Qt reaches one pixel beyond the given width and height, hence the - 1
      // to stay on the grid's edge. It comes after the dividers, so the black border covers their
      // ends.
      painter.drawRect(left, top, grid.width() - 1, grid.height() - 1);

      // The labels and their pointers.
      painter.setFont(font());
      const QFontMetrics metrics(font());
      const int textHeight = metrics.height();
      const int clientRight = client.left() + client.width();
      const int clientBottom = client.top() + client.height();

      const QString drawingText = platform::LoadString(kIdDrawing);
      const int drawingHalf = metrics.horizontalAdvance(drawingText) / 2;
      // The label is centred over its pointer unless that would push the text past the left edge
      // of the widget; then the text moves right and the pointer stays.
      const int drawingCentre = std::max(client.left() + kInset + drawingHalf, left + kInset);
      painter.drawText(QRect(drawingCentre - drawingHalf, kInset, drawingHalf * 2 + 1, textHeight),
                       Qt::AlignCenter | Qt::TextDontClip, drawingText);
      // The pointer runs from below the text down into the grid, ending inside the drawing's
      // corner.
      painter.drawLine(left + kInset, textHeight + 6, left + kInset, top + kInset);

      const QString paperText = platform::LoadString(kIdPrinterPaper);
      const int paperHalf = metrics.horizontalAdvance(paperText) / 2;
      const int paperTop = clientBottom - textHeight - kInset;
      // The mirror of the label above: centred under its pointer near the right edge, but held
      // back so that the text ends inside the widget.
      const int paperCentre = std::min(right - kInset, clientRight - kInset - paperHalf);
      painter.drawText(QRect(paperCentre - paperHalf, paperTop, paperHalf * 2 + 1, textHeight),
                       Qt::AlignCenter | Qt::TextDontClip, paperText);
      painter.drawLine(right - kInset, paperTop - 1, right - kInset, bottom - kInset);
    }
  }
  // The painter on the picture ended with the block above, so the picture is complete before it is
  // copied to the screen.
  QPainter screen(this);
  screen.drawImage(0, 0, picture);
}
