#pragma once
// Small helpers on windows, the mouse cursor, menus and the printed page,
// and the hand-over of an exported spreadsheet to the spreadsheet program.
//
// The cursor wrapping lets a drag go on without limit: a cursor that
// leaves the rectangle jumps to its opposite edge, and the caller moves its
// drag start by the same jump.

#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <functional>

class QMenu;
class QPrinter;
class QWidget;

// The point after wrapping: with wrapY a point below the rectangle's bottom
// moves to its top and one above its top to its bottom; with wrapX a point
// right of the right edge moves to the left edge and one left of the left
// edge to the right edge. The right and bottom edges are those of a
// rectangle whose far edges lie outside it (left + width, top + height);
// a point exactly on an edge stays.
QPoint WrapPointInRect(const QRect& rect, const QPoint& point, bool wrapX, bool wrapY);

// Wraps the point (screen coordinates) in the rectangle (screen) and moves
// the cursor there when it moved; the jump (new minus old), (0, 0) when
// none. The point is updated.
QPoint WrapCursorInRect(const QRect& rect, QPoint& point, bool wrapX, bool wrapY);
// The same for the widget's rectangle, with the point in the widget's own
// coordinates.
QPoint WrapCursorInWindow(const QWidget& window, QPoint& point, bool wrapX, bool wrapY);

// Moves the child to the rectangle (in its parent's coordinates) and
// repaints it; false, and nothing done, when it is there already.
bool MoveWindowIfChanged(QWidget& child, const QRect& rect);

// The menu or sub-menu that directly holds the command (an action whose
// data is the command id), searched depth first; null when none does.
QMenu* FindMenuWithItem(QMenu* menu, int commandId);

// The printer's unprintable margins in inches: offset = (left, top),
// farMargin = (right, bottom).
void GetPrinterMargins(const QPrinter& printer, QSizeF& offset, QSizeF& farMargin);

// The drawing's size scaled by worldScale / paperScale, each axis kept
// within MinDrawingExtent()..18000 (a side that is not a number becomes the
// least). In inches, a drawing between 10 and 1500 feet a side; the photo
// edition, whose drawing is a photograph, allows down to 32 inches.
QSizeF ScaleDrawingExtent(const QSizeF& size, float paperScale, float worldScale);
inline constexpr double kMinDrawingExtent = 120.0;
inline constexpr double kMinPhotoDrawingExtent = 32.0;
inline constexpr double kMaxDrawingExtent = 18000.0;
// The least drawing extent of this edition.
double MinDrawingExtent();

// Offers to open an exported spreadsheet in the program the desktop uses
// for spreadsheets: when there is one, the question (a string id) is asked
// with Yes and No, and Yes opens the file with it. Nothing is asked when
// no program is set up for spreadsheets; a failed start is reported.
void OpenInSpreadsheet(int questionId, const QString& path, QWidget* parent);

// What OpenInSpreadsheet asks of the desktop; tests register their own
// (SetSpreadsheetDesktop returns the previous one; empty members restore
// the desktop's).
struct SpreadsheetDesktop {
  // The name of the program the desktop opens the file with; empty: none.
  std::function<QString(const QString& path)> findProgram;
  // Opens the file with that program; false when it could not be started.
  std::function<bool(const QString& path)> open;
};
SpreadsheetDesktop SetSpreadsheetDesktop(SpreadsheetDesktop desktop);
