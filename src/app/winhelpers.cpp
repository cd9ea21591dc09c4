/*
 * Helps windows with cursor wrapping, child placement, menu lookup, printer margins and drawing
 * sizes, and offers to open a spreadsheet file. The three wrapping functions build on each other:
 * one computes the new point, the next also moves the cursor, and the last converts from widget
 * coordinates first. The spreadsheet part goes through a replaceable pair of functions held in one
 * static object, and an empty member falls back to the desktop's own tools.
 */
#include "app/winhelpers.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeDatabase>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <cmath>

#include "app/app.h"
#include "core/designfile.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/edition.h"

namespace {

// How long the desktop may take to name its spreadsheet program (ms).
constexpr int kQueryTimeoutMs = 5000;

// The desktop's default application for the file's type, by the name of
// its desktop entry ("calc.desktop"); empty when none is set up or the
// desktop cannot be asked.
QString DesktopProgramFor(const QString& path) {
  // The type comes from the file name alone; the content is not read.
  const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type});
  // The wait also fails when xdg-mime could not be started, so a desktop without it counts as
  // having no program.
  if (!query.waitForFinished(kQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    // After a timeout the query is still running; it is ended and waited for before its QProcess
    // is destroyed.
    query.kill();
    query.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool OpenWithDesktop(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

SpreadsheetDesktop& Desktop() {
  static SpreadsheetDesktop desktop;
  return desktop;
}

float ClampExtent(float value) {
  const double least = MinDrawingExtent();
  // Written as a negated comparison because NaN fails every comparison and so ends up here, at the
  // least extent.
  if (!(value > least)) return static_cast<float>(least);
  if (value >= kMaxDrawingExtent) return static_cast<float>(kMaxDrawingExtent);
  return value;
}

}  // namespace

// ---- The cursor.

QPoint WrapPointInRect(const QRect& rect, const QPoint& point, bool wrapX, bool wrapY) {
  // Not QRect::right(), which is one less. With x 100 and width 200 the edge is 300: a point at
  // 300 stays, 301 moves to 100 and 99 moves to 300.
  const int right = rect.x() + rect.width();
  const int bottom = rect.y() + rect.height();
  QPoint moved = point;
  // Vertically first; a point moved once is not moved back.
  if (wrapY) {
    if (moved.y() > bottom) {
      moved.setY(rect.y());
    } else if (moved.y() < rect.y()) {
      moved.setY(bottom);
    }
  }
  if (wrapX) {
    if (moved.x() > right) {
      moved.setX(rect.x());
    } else if (moved.x() < rect.x()) {
      moved.setX(right);
    }
  }
  return moved;
}

QPoint WrapCursorInRect(const QRect& rect, QPoint& point, bool wrapX, bool wrapY) {
  const QPoint moved = WrapPointInRect(rect, point, wrapX, wrapY);
  if (moved == point) return QPoint();
  QCursor::setPos(moved);
  // Taken before the point is overwritten. A wrap from 301 to 100 gives a jump of -201, which the
  // caller adds to its drag start.
  const QPoint jump = moved - point;
  point = moved;
  return jump;
}

QPoint WrapCursorInWindow(const QWidget& window, QPoint& point, bool wrapX, bool wrapY) {
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  QPoint global = point + origin;
  // Both coordinate systems differ only by the origin, so the jump holds in either without
  // conversion.
  const QPoint jump = WrapCursorInRect(QRect(origin, window.size()), global, wrapX, wrapY);
  point = global - origin;
  return jump;
}

// ---- Windows and menus.

bool MoveWindowIfChanged(QWidget& child, const QRect& rect) {
  if (child.geometry() == rect) return false;
  child.setGeometry(rect);
  child.update();
  return true;
}

QMenu* FindMenuWithItem(QMenu* menu, int commandId) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    // An action that opens a sub-menu is only searched inside; its own data is not compared.
    if (QMenu* sub = action->menu()) {
      // An action without data reads as 0, so 0 cannot serve as a command id here.
      if (QMenu* found = FindMenuWithItem(sub, commandId)) return found;
    } else if (!action->isSeparator() && action->data().toInt() == commandId) {
      return menu;
    }
  }
  return nullptr;
}

// ---- The printed page.

void GetPrinterMargins(const QPrinter& printer, QSizeF& offset, QSizeF& farMargin) {
  // A copy, so the change to inches does not touch the printer's own layout.
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Inch);
  const QMarginsF margins = layout.minimumMargins();
  offset = QSizeF(margins.left(), margins.top());
  farMargin = QSizeF(margins.right(), margins.bottom());
}

double MinDrawingExtent() { return IsPhotoEdition() ? kMinPhotoDrawingExtent : kMinDrawingExtent; }

QSizeF ScaleDrawingExtent(const QSizeF& size, float paperScale, float worldScale) {
  // With paperScale 2 and worldScale 1 a width of 6000 becomes 3000; with worldScale 8 it would be
  // 24000 and is cut to 18000. Each side is limited by itself, so the proportions can change at
  // the limits.
  const float factor = worldScale / paperScale;
  return QSizeF(ClampExtent(static_cast<float>(size.width()) * factor),
                ClampExtent(static_cast<float>(size.height()) * factor));
}

// ---- Spreadsheets.

SpreadsheetDesktop SetSpreadsheetDesktop(SpreadsheetDesktop desktop) {
  SpreadsheetDesktop previous = std::move(Desktop());
  Desktop() = std::move(desktop);
  return previous;
}

void OpenInSpreadsheet(int questionId, const QString& path, QWidget* parent) {
  const SpreadsheetDesktop& desktop = Desktop();
  // The name decides whether to ask at all and appears in the error message; the opening itself
  // goes by the path.
  const QString program = desktop.findProgram ? desktop.findProgram(path) : DesktopProgramFor(path);
  if (program.isEmpty()) return;
  const unsigned type = platform::kMbYesNo | platform::kMbIconQuestion;
  // Without an App the question is still asked, through the platform's message box and without the
  // parent.
  int answer = platform::kIdNo;
  if (App* app = App::Get()) {
    answer = app->MessageBoxId(questionId, QString(), type, parent);
  } else {
    answer = platform::ShowMessageBox(platform::LoadString(questionId), DesignProgramName(), type);
  }
  if (answer != platform::kIdYes) return;
  const bool opened = desktop.open ? desktop.open(path) : OpenWithDesktop(path);
  if (!opened) ShowErrorMessage(kIdErrorOpening, program, parent);
}
