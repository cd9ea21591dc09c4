// Window, cursor, menu, page and spreadsheet helpers.

#include "app/winhelpers.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>
#include <cmath>
#include <limits>

#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"

// ---- The cursor.

TEST(WrapCursorTest, PointsLeavingTheRectangleJumpToTheOppositeEdge) {
  // The far edges are left plus width and top plus height, one more than QRect::right() and
  // bottom() return (299 and 149).
  const QRect rect(100, 50, 200, 100);  // far edges: x 300, y 150
  // Each axis wraps on its own, and the overshoot is dropped: x 301 lands on 100. Both edges count
  // as inside, so a point put on x 300 by a wrap from the left does not wrap straight back.
  const struct {
    const char* name;
    QPoint point;
    bool wrapX, wrapY;
    QPoint result;
  } cases[] = {
      {"inside", {150, 80}, true, true, {150, 80}},
      {"flags off", {400, 400}, false, false, {400, 400}},
      {"on the edges", {300, 150}, true, true, {300, 150}},
      {"on the near edges", {100, 50}, true, true, {100, 50}},
      {"below", {150, 151}, true, true, {150, 50}},
      {"above", {150, 49}, true, true, {150, 150}},
      {"right", {301, 80}, true, true, {100, 80}},
      {"left", {99, 80}, true, true, {300, 80}},
      {"below, y not wrapped", {150, 151}, true, false, {150, 151}},
      {"right, x not wrapped", {301, 80}, false, true, {301, 80}},
      {"beyond a corner", {301, 151}, true, true, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapPointInRect(rect, c.point, c.wrapX, c.wrapY), c.result);
  }
}

TEST(WrapCursorTest, AJumpMovesTheCursorAndGivesTheJump) {
  const QRect rect(0, 0, 200, 100);
  QCursor::setPos(20, 20);
  QPoint point(20, 20);
  EXPECT_EQ(WrapCursorInRect(rect, point, true, true), QPoint(0, 0));
  EXPECT_EQ(QCursor::pos(), QPoint(20, 20)) << "no jump: the cursor stays";

  point = QPoint(205, 30);
  // The jump is the new position minus the old: x 205 is past 200 and becomes 0, giving -205. The
  // point passed in is updated as well.
  EXPECT_EQ(WrapCursorInRect(rect, point, true, true), QPoint(-205, 0));
  EXPECT_EQ(point, QPoint(0, 30));
  EXPECT_EQ(QCursor::pos(), QPoint(0, 30));

  // A widget's own coordinates go in and come back.
  QWidget window;
  window.setGeometry(300, 200, 120, 80);
  window.show();
  QPoint local(-3, 40);
  // At x -3 the point goes to the far edge, 120, a jump of 123. The result stays in the widget's
  // coordinates, while the cursor itself is set in global ones.
  EXPECT_EQ(WrapCursorInWindow(window, local, true, false), QPoint(123, 0));
  EXPECT_EQ(local, QPoint(120, 40));
  EXPECT_EQ(QCursor::pos(), window.mapToGlobal(QPoint(120, 40)));
}

// ---- Windows and menus.

TEST(MoveWindowTest, OnlyAChangedRectangleMovesTheChild) {
  QWidget parent;
  QWidget child(&parent);
  child.setGeometry(10, 10, 50, 20);
  EXPECT_FALSE(MoveWindowIfChanged(child, QRect(10, 10, 50, 20)));
  EXPECT_TRUE(MoveWindowIfChanged(child, QRect(10, 12, 50, 20)));
  EXPECT_EQ(child.geometry(), QRect(10, 12, 50, 20));
  // A change of size alone, here the width from 50 to 51, counts as a change too.
  EXPECT_TRUE(MoveWindowIfChanged(child, QRect(10, 12, 51, 20)));
  EXPECT_FALSE(MoveWindowIfChanged(child, QRect(10, 12, 51, 20)));
}

TEST(FindMenuTest, TheInnermostMenuHoldingTheCommandIsFound) {
  // File: 10, [Export: 20, [Formats: 30, 31]], 11
  QMenu file;
  file.addAction(QStringLiteral("New"))->setData(10);
  file.addSeparator();
  QMenu* exportMenu = file.addMenu(QStringLiteral("Export"));
  exportMenu->addAction(QStringLiteral("Picture"))->setData(20);
  QMenu* formats = exportMenu->addMenu(QStringLiteral("Formats"));
  formats->addAction(QStringLiteral("PNG"))->setData(30);
  formats->addAction(QStringLiteral("JPEG"))->setData(31);
  file.addAction(QStringLiteral("Close"))->setData(11);

  // The result is the submenu that holds the command directly, not the menu searched. Id 0 matters
  // because the separator and the submenu entries carry no data, and an empty QVariant converts to
  // 0; they must not pass for a command.
  const struct {
    int id;
    QMenu* menu;
  } cases[] = {{10, &file},   {11, &file},   {20, exportMenu},
               {31, formats}, {99, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FindMenuWithItem(&file, c.id), c.menu);
  }
  EXPECT_EQ(FindMenuWithItem(nullptr, 10), nullptr);
}

// ---- The printed page.

TEST(PrinterMarginsTest, TheUnprintableMarginsComeInInches) {
  QPrinter printer(QPrinter::HighResolution);
  // PDF output lets the test run without a printer installed.
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Minimum margins of 18, 36, 54 and 72 points: a quarter, half, three
  // quarters and one inch.
  const QMarginsF minimum(18, 36, 54, 72);
  // The margins in use are 72 points all round and differ from the minimum ones, so returning the
  // wrong set would show. QMarginsF takes left, top, right, bottom: left and top become the
  // offset, right and bottom the far margin, with 18 / 72 giving 0.25 inch.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                    QMarginsF(72, 72, 72, 72), QPageLayout::Point, minimum));
  QSizeF offset, farMargin;
  GetPrinterMargins(printer, offset, farMargin);
  EXPECT_NEAR(offset.width(), 0.25, 1e-3);
  EXPECT_NEAR(offset.height(), 0.5, 1e-3);
  EXPECT_NEAR(farMargin.width(), 0.75, 1e-3);
  EXPECT_NEAR(farMargin.height(), 1.0, 1e-3);
}

TEST(DrawingExtentTest, ScaledSidesStayBetweenTenAndFifteenHundredFeet) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each side is multiplied by world / paper and then held between 120 and 18000 inches
  // separately, so proportions may change: 10000 x 30000 at 1 to 3 would be 30000 x 90000 and
  // becomes 18000 x 18000. NaN, whether passed in or coming from a scale of 0 to 0, gives the
  // lower limit; a plain "less than" test would let it through.
  const struct {
    QSizeF size;
    float paper, world;
    QSizeF result;
  } cases[] = {
      {{1000, 50}, 1, 1, {1000, 120}},        {{1000, 500}, 2, 1, {500, 250}},
      {{1000, 500}, 1, 4, {4000, 2000}},      {{120, 121}, 1, 1, {120, 121}},
      {{17999, 18000}, 1, 1, {17999, 18000}}, {{10000, 30000}, 1, 3, {18000, 18000}},
      {{qreal(nan), 500}, 1, 1, {120, 500}},  {{500, 500}, 0, 0, {120, 120}},
      {{-500, 500}, 1, 1, {120, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width());
    EXPECT_EQ(ScaleDrawingExtent(c.size, c.paper, c.world), c.result);
  }
}

TEST(DrawingExtentTest, PhotoEditionAllowsDrawingsDownToThirtyTwoInches) {
  // Only the lower limit differs in this edition: 100 x 500 at 4 to 1 is 25 x 125, and 25 is
  // raised to 32, while 40000 is still cut to 18000.
  const struct {
    QSizeF size;
    float paper, world;
    QSizeF result;
  } cases[] = {
      {{10, 40000}, 1, 1, {32, 18000}},
      {{50, 100}, 1, 1, {50, 100}},
      {{100, 500}, 4, 1, {32, 125}},
      {{-5, 0}, 1, 1, {32, 32}},
  };
  {
    ScopedEdition photo(Edition::Photo);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.size.width());
      EXPECT_EQ(ScaleDrawingExtent(c.size, c.paper, c.world), c.result);
    }
  }
  // The edition object's scope has ended, so the same 50 x 100 that passed unchanged above is
  // raised to 120 on both sides again.
  EXPECT_EQ(ScaleDrawingExtent({50, 100}, 1, 1), QSizeF(120, 120));
}

// ---- Spreadsheets.

TEST(OpenInSpreadsheetTest, TheUserIsAskedOnlyWhenAProgramIsThere) {
  FakeApp app;
  struct Case {
    const char* name;
    QString program;
    int answer;
    bool startFails;
    bool asked;
    bool opened;
    QString error;
  };
  // The first case would answer Yes, yet nothing may be asked or opened without a program. A
  // failed start gives both the question and an error box naming the program.
  const Case cases[] = {
      {"no spreadsheet program", {}, platform::kIdYes, false, false, false, {}},
      {"declined", "calc.desktop", platform::kIdNo, false, true, false, {}},
      {"accepted", "calc.desktop", platform::kIdYes, false, true, true, {}},
      {"accepted, start fails", "calc.desktop", platform::kIdYes, true, true, false,
       "Error opening calc.desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList asked, errors, opened;
    // Stands in for the desktop: the first function names the program for a file, empty for none,
    // and the second starts it and reports whether that worked.
    const SpreadsheetDesktop previousDesktop =
        SetSpreadsheetDesktop({[&](const QString&) { return c.program; },
                               [&](const QString& path) {
                                 if (c.startFails) return false;
                                 opened << path;
                                 return true;
                               }});
    const platform::MessageBoxHandler previousBox =
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& box) {
          // A Yes/No box is taken as the question and any other box as an error, so the two are
          // checked separately.
          if (box.type & platform::kMbYesNo) {
            asked << box.text;
            return c.answer;
          }
          errors << box.text;
          return int(platform::kIdOk);
        });
    OpenInSpreadsheet(8437, QStringLiteral("/tmp/legend.xlsx"), nullptr);
    // Both handlers refer to this pass's lists and must be put back before those go out of scope.
    platform::SetMessageBoxHandler(previousBox);
    SetSpreadsheetDesktop(previousDesktop);

    EXPECT_EQ(asked, c.asked ? QStringList{platform::LoadString(8437)} : QStringList());
    EXPECT_EQ(opened, c.opened ? QStringList{"/tmp/legend.xlsx"} : QStringList());
    EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
  }
}
