// The sheet layout of a printed plan: the sheets a drawing needs on a
// printer's page (with the allowance of a thousandth of a sheet and the
// margins taken off), the fitted case's scale, where the grid and the
// drawing fall in the preview, the picture it paints (sheets, drawing,
// folded corner, nothing without a printer), the page read from a printer,
// and the page setup dialog's "Sheets to be printed".
#include "app/printlayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "app/pagesetupdlg.h"
#include "app/printerdefaults.h"
#include "app/settings.h"
#include "support/fakeapp.h"

namespace {

// A 600-dpi Letter page with a quarter inch unprintable all round: 8 x 10.5
// printable inches.
PrinterPage LetterPage() {
  PrinterPage page;
  page.dpiX = page.dpiY = 600;
  page.physicalWidth = 5100;
  page.physicalHeight = 6600;
  page.offsetX = page.offsetY = 150;
  page.horzRes = 4800;
  page.vertRes = 6300;
  return page;
}

TEST(PrintLayoutCount, SheetsFollowTheDrawingAndTheAllowance) {
  const PrinterPage page = LetterPage();
  struct Case {
    const char* what;
    Point2 drawing;
    bool fit;
    int across, down;
    int wantAcross, wantDown;
  };
  // Margins of 0.5 inch across and down come off the drawing first.
  const Case cases[] = {
      {"the physical sheet", Point2(8.5f, 11.0f), false, 0, 0, 1, 1},
      {"1.0005 sheets across", Point2(8.0f * 1.0005f + 0.5f, 11.0f), false, 0, 0, 1, 1},
      {"1.002 sheets across", Point2(8.0f * 1.002f + 0.5f, 11.0f), false, 0, 0, 2, 1},
      {"36 x 24 at scale", Point2(36.0f, 24.0f), false, 0, 0, 5, 3},
      {"smaller than the margins", Point2(0.2f, 0.2f), false, 0, 0, 1, 1},
      {"fitted keeps the sheets", Point2(36.0f, 24.0f), true, 3, 2, 3, 2},
      {"fitted to nothing is one sheet", Point2(36.0f, 24.0f), true, 0, -1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SheetLayout layout = CountSheets(page, c.drawing, c.fit, c.across, c.down, nullptr);
    EXPECT_EQ(layout.across, c.wantAcross);
    EXPECT_EQ(layout.down, c.wantDown);
    EXPECT_TRUE(layout.grid.isEmpty());
  }
}

TEST(PrintLayoutCount, NoPrinterCountsNothing) {
  const SheetLayout layout = CountSheets(PrinterPage(), Point2(10, 10), false, 1, 1, nullptr);
  EXPECT_EQ(layout.across, 0);
  EXPECT_EQ(layout.down, 0);
}

TEST(PrintLayoutCount, GridAndDrawingInTheTarget) {
  // A page without margins: 8 x 10 inches at 100 dpi.
  PrinterPage page;
  page.dpiX = page.dpiY = 100;
  page.horzRes = page.physicalWidth = 800;
  page.vertRes = page.physicalHeight = 1000;
  const QRect target(10, 30, 200, 200);

  // The physical sheet, not fitted: the drawing covers the one sheet.
  SheetLayout one = CountSheets(page, Point2(8, 10), false, 0, 0, &target);
  EXPECT_EQ(one.grid, QRect(30, 30, 160, 200));
  EXPECT_EQ(one.drawing, one.grid);

  // A square drawing fitted to 2 x 1 portrait sheets scales by the height:
  // the full height of the grid, 10 of its 16 inches across.
  SheetLayout fitted = CountSheets(page, Point2(12, 12), true, 2, 1, &target);
  ASSERT_EQ(fitted.grid, QRect(10, 68, 200, 125));
  EXPECT_EQ(fitted.drawing, QRect(10, 68, 125, 125));

  // A drawing beyond the grid is clipped to it.
  SheetLayout beyond = CountSheets(page, Point2(8.5f, 10), false, 0, 0, &target);
  EXPECT_EQ(beyond.across, 2);
  EXPECT_EQ(beyond.drawing.height(), beyond.grid.height());
  EXPECT_LT(beyond.drawing.width(), beyond.grid.width());
}

TEST(PrintLayoutCount, MarginsOfThePage) {
  PrinterPage page = LetterPage();
  page.offsetX = 120;  // 0.2 inch left, so 0.3 right
  const PrinterMargins margins = GetPrinterMargins(page);
  EXPECT_DOUBLE_EQ(margins.left, 0.2);
  EXPECT_DOUBLE_EQ(margins.top, 0.25);
  EXPECT_DOUBLE_EQ(margins.right, 0.3);
  EXPECT_DOUBLE_EQ(margins.bottom, 0.25);
  const PrinterMargins none = GetPrinterMargins(PrinterPage());
  EXPECT_EQ(none.left, 0.0);
  EXPECT_EQ(none.bottom, 0.0);
}

TEST(PrintLayoutCount, ThePageOfAPrinter) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                    QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch));
  PrinterPage page;
  ASSERT_TRUE(ReadPrinterPage(printer, &page));
  EXPECT_EQ(page.dpiX, 600);
  EXPECT_EQ(page.horzRes, 4800);
  EXPECT_EQ(page.vertRes, 6000);
  EXPECT_EQ(page.physicalWidth, 5100);
  EXPECT_EQ(page.physicalHeight, 6600);
  EXPECT_EQ(page.offsetX, 150);
  EXPECT_EQ(page.offsetY, 300);

  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(ReadPrinterPage(printer, &page));
  EXPECT_EQ(page.physicalWidth, 6600);
  EXPECT_EQ(page.physicalHeight, 5100);
}

// ---- The picture.

constexpr QRgb kGreen = PrintLayout::kDrawingColour;

QImage Paint(PrintLayout& layout) {
  layout.resize(220, 260);
  return layout.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PrintLayoutPicture, SheetsDrawingAndFoldedCorner) {
  PrinterPage page;
  page.dpiX = page.dpiY = 100;
  page.horzRes = page.physicalWidth = 800;
  page.vertRes = page.physicalHeight = 1000;
  PrintLayout layout(nullptr);
  layout.SetPageForTesting(page);

  // The physical sheet exactly: all green but the folded corner.
  layout.SetLayout(Point2(8, 10), false, 0, 0);
  const QRect target(10, 30, 200, 200);
  const SheetLayout sheets = layout.CountPages(&target);
  ASSERT_EQ(sheets.grid, QRect(30, 30, 160, 200));
  QImage picture = Paint(layout);
  const QRect& g = sheets.grid;
  EXPECT_EQ(picture.pixel(g.center()), kGreen);
  EXPECT_EQ(picture.pixel(g.left(), g.top()), qRgb(0, 0, 0)) << "the grid's outline";
  // Inside the cut corner: white; its edge black.
  const int right = g.left() + g.width();
  const int bottom = g.top() + g.height();
  EXPECT_EQ(picture.pixel(right - 3, bottom - 3), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(right - 20, bottom - 10), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(right - 25, bottom - 10), kGreen);

  // Fitted to 2 x 1 sheets: a grey border between them, white beyond the
  // drawing and no folded corner.
  layout.SetLayout(Point2(12, 12), true, 2, 1);
  const SheetLayout two = layout.CountPages(&target);
  picture = Paint(layout);
  const int middle = two.grid.left() + two.grid.width() / 2;
  EXPECT_EQ(picture.pixel(middle, two.grid.center().y()), PrintLayout::kBorderColour);
  EXPECT_EQ(picture.pixel(two.grid.right() - 10, two.grid.center().y()), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(two.drawing.left() + 20, two.drawing.center().y()), kGreen);
  EXPECT_EQ(picture.pixel(two.grid.right() - 3, two.grid.bottom() - 3), qRgb(255, 255, 255));
}

TEST(PrintLayoutPicture, NothingWithoutAPrinter) {
  PrintLayout layout(nullptr);
  layout.SetPageForTesting(PrinterPage());
  layout.SetLayout(Point2(8, 10), false, 0, 0);
  const QImage picture = Paint(layout);
  // Neither sheets nor drawing: only the dialog's background.
  int painted = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (pixel == kGreen || pixel == qRgb(255, 255, 255)) ++painted;
    }
  }
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(layout.CountPages().across, 0);
}

// ---- The page setup dialog.

// A printer that prints into a PDF: Letter, portrait, quarter-inch margins.
class PdfPrinterDriver final : public PrinterDriver {
 public:
  PdfPrinterDriver() {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(600);
    printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
  }
  bool LoadDefaults(PrinterSettings* settings) override {
    settings->printerName = QStringLiteral("PDF");
    settings->orientation = PrinterSettings::kPortrait;
    return true;
  }
  bool UpdateFromDriver(PrinterSettings*) override { return true; }
  void QueryPapers(const QString&, QStringList*, std::vector<std::pair<int, int>>*) override {}
  void RunSetupDialog(PrinterSettings*, QWidget*) override {}
  QPrinter* Printer() override { return &printer_; }

 private:
  QPrinter printer_{QPrinter::HighResolution};
};

TEST(PrintLayoutPageSetup, ShowsTheSheetsToBePrinted) {
  FakeApp app;
  Settings settings;
  settings.drawingSize = Point2(36.0f, 24.0f);
  settings.portrait = 1;
  PrinterDefaults printer(std::make_unique<PdfPrinterDriver>());
  struct Case {
    int mode;
    QSize fit;
    const char* sheets;
  };
  // At scale: 35.5 / 8 and 23.5 / 10.5 inches of printable sheet.
  for (const Case& c : {Case{0, QSize(1, 1), "15"}, Case{1, QSize(3, 2), "1"},
                        Case{2, QSize(3, 2), "6"}}) {
    SCOPED_TRACE(c.mode);
    settings.printerOutput = c.mode;
    settings.printerOutputFitPages = c.fit;
    PageSetup dialog(nullptr, &printer, nullptr);
    dialog.show();
    auto* count = dialog.Item<QLabel>(PageSetup::kSheetCountId);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QString::fromLatin1(c.sheets));
    ASSERT_NE(dialog.GetLayoutPreview(), nullptr);
    EXPECT_EQ(dialog.GetLayoutPreview()->IsFit(), c.mode != 0);
    dialog.reject();
  }
}

}  // namespace
