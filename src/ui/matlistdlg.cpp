/*
 * Builds a priced material list from the scene, shows it in a scrolling window and lets the user
 * edit it, print it, export it or swap its price list. Rebuild fills list_, and MatListWin holds a
 * pointer to that same list, so edits made in the window land directly in the dialog's data.
 * Drawing also does the hit testing: DrawList walks the rows for the screen, the printer and the
 * hover search, using metrics that Measure must have set for the device in use. Edits reach the
 * scene's price list through MergedPriceList, on OK and before an option change rebuilds the list.
 * Cancel restores the copy taken when the dialog opened.
 */
#include "ui/matlistdlg.h"

#include <xlsxwriter.h>

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/filedialogs.h"
#include "app/printerdefaults.h"
#include "app/settings.h"
#include "app/winhelpers.h"
#include "app/workbookfile.h"
#include "core/pricelistfile.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace matlistdlg_detail {

constexpr int kIdQuantity = 6113;
constexpr int kIdUnitPrice = 6116;
constexpr int kIdCost = 6070;
constexpr int kIdSubtotal = 6114;
constexpr int kIdProjectTotal = 6112;
constexpr int kIdNote = 9331;
constexpr int kIdDocumentName = 6110;
constexpr int kIdPage = 6120;
constexpr int kIdOpenQuestion = 6197;
constexpr int kIdCancelQuestion = 6695;
constexpr int kIdErrorReading = 7000;
constexpr int kIdMaterialListFiles = 6117;
constexpr int kIdExcelFiles = 8435;

constexpr int kIdDescriptionEdit = 1;
constexpr int kIdPriceEdit = 2;

const QColor kHeadingFill(192, 220, 255);
const QColor kSubtotalFill(220, 220, 220);
const QColor kTotalFill(255, 255, 192);

const QString kSettingsSection = QStringLiteral("Settings");
const QString kPlacementKey = QStringLiteral("MatListDlg");

// The option boxes with their profile values.
struct OptionBox {
  int id;
  const char* key;
  const char* caption;
};
// The constructor creates boxes_ in this order and OnOption uses one index for both, so an entry's
// position here must match its checkbox.
constexpr OptionBox kOptionBoxes[] = {
    {MatListDlg::kIdIncHiddenLayers, "ML_IncHiddenLayers", "Include hidden layers"},
    {MatListDlg::kIdPlantBotNames, "ML_PlantBotNames", "Plant botanical names"},
    {MatListDlg::kIdProductInfo, "ML_IncProductInfo", "Product information"},
};

// A key absent from the profile counts as off, since the default passed is 0.
bool OptionOn(const char* key) {
  return platform::GetProfile().GetProfileInt(kSettingsSection, QString::fromLatin1(key), 0) != 0;
}

QString Str(int id) { return platform::LoadString(id); }

QString Money(double value) { return FormatLocaleNumber(value, true); }

QString Quantity(const MaterialsItem& item) {
  return FormatValue(static_cast<ValueKind>(item.kind), item.quantity, 2);
}

// Lets a caller set the reason and return false in one statement; a null error pointer is accepted
// and the text is then dropped.
bool Fail(QString* error, const QString& text) {
  if (error != nullptr) *error = text;
  return false;
}

// Returns the id of the button pressed, to be compared with platform::kIdYes. Without an App
// object the box is shown through the platform layer directly, and the owner is then not passed
// on.
int Question(int stringId, QWidget* owner) {
  if (App* app = App::Get()) {
    return app->MessageBoxId(stringId, QString(), platform::kMbYesNo | platform::kMbIconQuestion, owner);
  }
  return platform::ShowMessageBox(Str(stringId), QString(), platform::kMbYesNo | platform::kMbIconQuestion);
}

void ReportError(int stringId, const QString& path, QWidget* owner) {
  if (App* app = App::Get()) {
    app->ErrorMessage(stringId, path, owner);
  } else {
    ShowErrorMessage(stringId, path, owner);
  }
}

// The text is logged on both paths before its box opens, so the log has the entry while the user
// is still reading the message.
void ReportErrorText(const QString& text, QWidget* owner) {
  if (App* app = App::Get()) {
    app->Log(text);
    app->MessageBoxText(text, platform::kMbOk | platform::kMbIconError, owner);
    return;
  }
  GetAppServices()->Log(text);
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = platform::kMbOk | platform::kMbIconError;
  request.owner = owner;
  platform::ShowMessageBox(request);
}

}  // namespace matlistdlg_detail

using namespace matlistdlg_detail;

// ---------------------------------------------------------------------------
// MatListWin

MatListWin::MatListWin(QWidget* parent, MaterialsList* list) : QAbstractScrollArea(parent), list_(list) {
  // The titles must be loaded before Measure runs, because Measure widens the columns to fit them.
  quantityTitle_ = Str(kIdQuantity);
  priceTitle_ = Str(kIdUnitPrice);
  costTitle_ = Str(kIdCost);
  subtotalTitle_ = Str(kIdSubtotal);
  totalTitle_ = Str(kIdProjectTotal);
  // A permanent scroll bar keeps the viewport's width, and with it the column positions,
  // independent of the list's length.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // Without tracking, Qt reports mouse moves only while a button is held, and cells could not be
  // hovered before a click.
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(0, 0, 1, 1);
  Measure(viewport(), viewport()->rect());
}

MatListWin::~MatListWin() = default;

QString MatListWin::NoteText() { return Str(kIdNote); }

// Sets the fonts and recomputes every metric for one device, replacing the previous measurement.
// Columns are laid out from the right edge leftwards, each as wide as the larger of a sample text
// and its title, and the description takes what remains. With a heading font 16 high and an item
// font 13 high, py is max(2, 16/8) = 2, a heading row 20, an item row 17 and the gap 8.
void MatListWin::Measure(QPaintDevice* device, const QRect& rect) {
  headingFont_ = QFont(QStringLiteral("Arial"));
  headingFont_.setPointSize(10);
  headingFont_.setBold(true);
  itemFont_ = GetUiMetrics().font;
  itemFont_.setPointSize(8);
  itemFont_.setBold(false);
  itemFont_.setItalic(false);
  noteFont_ = QFont(QStringLiteral("Arial"));
  noteFont_.setPointSize(8);
  noteFont_.setItalic(true);

  const QFontMetrics heading(headingFont_, device);
  const QFontMetrics items(itemFont_, device);
  Metrics m;
  m.hh = heading.height();
  const int hi = items.height();
  m.px = heading.horizontalAdvance(QLatin1Char('-'));
  const int quantityWidth = std::max(heading.horizontalAdvance(QStringLiteral("-88888-SQ-FT-")),
                                     heading.horizontalAdvance(quantityTitle_));
  const int priceWidth = std::max(heading.horizontalAdvance(QStringLiteral("-$9,999,999.00-")),
                                  heading.horizontalAdvance(priceTitle_));
  const int costWidth = std::max(priceWidth, heading.horizontalAdvance(costTitle_));
  m.left = 0;
  // QRect::right() is the last column inside the rectangle, so adding 1 gives an exclusive edge
  // equal to the width when the rectangle starts at 0.
  m.right = rect.right() + 1;
  m.costLeft = m.right - costWidth;
  m.priceLeft = m.costLeft - priceWidth;
  m.quantityLeft = m.priceLeft - quantityWidth;
  m.py = std::max(2, m.hh / 8);
  m.rh = m.hh + 2 * m.py;
  m.ri = hi + 2 * m.py;
  m.gap = m.hh / 2;
  metrics_ = m;
}

// Must add up the same heights as DrawList, since Print ends when the y that DrawList returns
// reaches this total. With rows of 20 and 17 and a gap of 8, one category of three items gives 20
// + 20 + 3*17 + 20 + 8 = 119. A null list still counts the project total row.
int MatListWin::GetTotalHeight() const {
  const Metrics& m = metrics_;
  int height = m.rh;
  if (!list_) return height;
  for (const MaterialsCategory& category : list_->Categories()) {
    height += m.rh + static_cast<int>(category.items.size()) * m.ri + m.rh + m.gap;
  }
  return height;
}

// The bottom line is drawn at y + height, which is also the top line of a row that follows
// directly. Subtotal and total rows pass false for allColumns, so their title can run across the
// quantity and price columns.
void MatListWin::FrameRow(QPainter& painter, int y, int height, bool allColumns) {
  const Metrics& m = metrics_;
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  // With a one pixel pen, drawRect paints one pixel beyond the given width, so the width is
  // reduced by 1 to keep the right border at m.right - 1, inside the row.
  painter.drawRect(QRect(m.left, y, m.right - 1 - m.left, height));
  if (allColumns) {
    painter.drawLine(m.quantityLeft, y, m.quantityLeft, y + height);
    painter.drawLine(m.priceLeft, y, m.priceLeft, y + height);
  }
  painter.drawLine(m.costLeft, y, m.costLeft, y + height);
}

void MatListWin::DrawHeadingRow(QPainter& painter, int y, const QString& name) {
  const Metrics& m = metrics_;
  painter.fillRect(QRect(m.left, y, m.right - m.left, m.rh), kHeadingFill);
  painter.setFont(headingFont_);
  painter.setPen(Qt::black);
  const QFontMetrics fm(headingFont_, painter.device());
  // In a very narrow window the fixed column widths push quantityLeft below the left margin; the
  // clamp keeps the text rectangle from getting a negative width.
  painter.drawText(QRect(m.left + m.px, y + m.py, std::max(0, m.quantityLeft - m.left - m.px), m.hh),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
  const auto centred = [&](int left, int right, const QString& text) {
    painter.drawText(QRect(left, y, std::max(0, right - left), m.ri), Qt::AlignCenter | Qt::TextSingleLine,
                     text);
  };
  centred(m.quantityLeft, m.priceLeft, quantityTitle_);
  centred(m.priceLeft, m.costLeft - m.px, priceTitle_);
  centred(m.costLeft, m.right - m.px, costTitle_);
  FrameRow(painter, y, m.rh, true);
}

// Draws one item row and, while hoverTest_ is set, checks whether mouse_ lies in it. The item is
// taken by non-const reference because a hit stores its address in hovered_, through which EndEdit
// later writes the new text or price.
void MatListWin::DrawItemRow(QPainter& painter, int y, MaterialsItem& item) {
  const Metrics& m = metrics_;
  painter.fillRect(QRect(m.left, y, m.right - m.left, m.ri), Qt::white);
  painter.setFont(itemFont_);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(m.left + m.py, y + m.py + QFontMetrics(itemFont_, painter.device()).ascent()),
                   item.ShownName());
  // The columns cover whatever of a long description reaches them.
  painter.fillRect(QRect(m.quantityLeft, y, m.right - m.quantityLeft, m.ri), Qt::white);
  painter.drawText(QRect(m.quantityLeft, y, m.priceLeft - m.quantityLeft, m.ri),
                   Qt::AlignCenter | Qt::TextSingleLine, Quantity(item));
  painter.drawText(QRect(m.priceLeft, y, m.costLeft - m.px - m.priceLeft, m.ri),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, Money(item.unitPrice));
  painter.drawText(QRect(m.costLeft, y, m.right - m.px - m.costLeft, m.ri),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, Money(item.cost));
  FrameRow(painter, y, m.ri, true);

  // Both y and mouse_ are in list coordinates here. The half-open ranges assign a position on a
  // shared edge to one row and one cell only. Over the quantity and cost columns the cell stays
  // null and nothing becomes hovered, as those values are not editable.
  if (hoverTest_ && mouse_.y() >= y && mouse_.y() < y + m.ri) {
    QRect cell;
    if (mouse_.x() >= m.left && mouse_.x() < m.quantityLeft) {
      hoveredCell_ = Cell::kDescription;
      cell = QRect(QPoint(m.left, y), QPoint(m.quantityLeft, y + m.ri));
    } else if (mouse_.x() >= m.priceLeft && mouse_.x() < m.costLeft) {
      hoveredCell_ = Cell::kUnitPrice;
      cell = QRect(QPoint(m.priceLeft, y), QPoint(m.costLeft, y + m.ri));
    }
    if (!cell.isNull()) {
      hovered_ = &item;
      painter.setPen(Qt::black);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(cell.adjusted(1, 1, -1, -1));
      // The stored rectangle goes back to viewport coordinates, because OpenEdit places the field
      // with it and Click compares it with the mouse position. At a scroll value of 300, a cell at
      // list y 330 is stored at 30.
      hoveredRect_ = cell.translated(0, -verticalScrollBar()->value());
    }
  }
}

void MatListWin::DrawTotalRow(QPainter& painter, int y, const QString& title, double value,
                              const QColor& fill) {
  const Metrics& m = metrics_;
  painter.fillRect(QRect(m.left, y, m.right - m.left, m.rh), fill);
  painter.setFont(headingFont_);
  painter.setPen(Qt::black);
  painter.drawText(QRect(m.left + m.px, y + m.py, std::max(0, m.costLeft - m.left - m.px), m.hh),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  painter.drawText(QRect(m.costLeft, y, m.right - m.px - m.costLeft, m.rh),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, Money(value));
  FrameRow(painter, y, m.rh, false);
}

// Walks the list from its top each time, whatever part is visible, and leaves y below the last row
// drawn. An early return means that the room ran out; the total row and the note then remain for a
// later call with a lower bottom.
void MatListWin::DrawList(QPainter& painter, int& y, const QRect& rect) {
  const Metrics& m = metrics_;
  // Checked after each row, so the next one is started only with two heading rows of space left.
  // That also leaves space for the note under the project total. With rh = 20 and a bottom of 399,
  // drawing stops once y reaches 359.
  const auto room = [&] { return y + 2 * m.rh < rect.bottom(); };
  if (list_) {
    for (MaterialsCategory& category : list_->Categories()) {
      DrawHeadingRow(painter, y, category.name);
      y += m.rh;
      if (!room()) return;
      for (MaterialsItem& item : category.items) {
        DrawItemRow(painter, y, item);
        y += m.ri;
        if (!room()) return;
      }
      DrawTotalRow(painter, y, subtotalTitle_, category.total, kSubtotalFill);
      y += m.rh + m.gap;
      if (!room()) return;
    }
  }
  DrawTotalRow(painter, y, totalTitle_, list_ ? list_->Total() : 0.0, kTotalFill);
  // From here y equals GetTotalHeight(), which is how Print recognises its last page. The note
  // below is deliberately left out of y.
  y += m.rh;
  painter.setFont(noteFont_);
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(QPoint(m.left, y + 2 * m.py + QFontMetrics(noteFont_, painter.device()).ascent()),
                   NoteText());
}

// Each page draws the list from the top again, shifted up by the height already printed, with the
// clip rectangle hiding the earlier rows. This replaces metrics_ and the fonts with the printer's,
// so the caller has to run Measure for the viewport afterwards.
bool MatListWin::Print(QPrinter& printer, const QString& designBaseName) {
  const QString docName = Str(kIdDocumentName) + QStringLiteral(" - ") + designBaseName;
  // The name has to be set before begin(), which starts the print job.
  printer.setDocName(docName);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const int width = printer.width();
  const int height = printer.height();
  Measure(&printer, QRect(0, 0, width, height));
  const int total = GetTotalHeight();
  if (total < 1) {
    painter.end();
    return true;
  }
  const int hh = metrics_.hh;
  // The header text takes one heading height, the rule lies at 1.5 and the list starts at 2.5. For
  // hh = 160 that is a rule at 240 and rows from 400 down.
  const int y1 = hh * 5 / 2;
  int offset = 0;
  bool failed = false;
  // The hover belongs to the screen.
  hoverTest_ = false;
  for (int page = 1;; ++page) {
    if (page > 1 && !printer.newPage()) {
      failed = true;
      break;
    }
    // The previous page's shift and clip are still in the painter and would move the header or cut
    // it off.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setFont(headingFont_);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.drawText(QRect(0, 0, width, hh), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, docName);
    painter.drawText(QRect(0, 0, width - metrics_.px, hh), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     Str(kIdPage) + QString::number(page));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawLine(0, hh * 3 / 2, width, hh * 3 / 2);

    // The clip is set before the translation, so it is in page coordinates. The translation then
    // puts list position offset at y1: with y1 = 400 and offset = 5620, the first row not yet
    // printed lands at 400.
    painter.setClipRect(QRect(0, y1, width, height - y1));
    painter.translate(0, y1 - offset);
    int y = 0;
    // The bottom is in list coordinates and grows with offset, so each page gets the same usable
    // height of height - y1 below its starting row.
    DrawList(painter, y, QRect(0, 0, width, height + offset - y1));
    // A page too small to take a further row would print the same rows for
    // ever: the job ends instead.
    if (y <= offset) {
      failed = true;
      break;
    }
    // DrawList stops between rows, so the next page starts with a whole row.
    offset = y;
    if (offset >= total) break;
  }
  if (failed) {
    printer.abort();
    painter.end();
    return false;
  }
  return painter.end();
}

// hovered_ points into the list's items, which a rebuild may replace, so it must be cleared before
// anything can use it again.
void MatListWin::ListChanged() {
  hovered_ = nullptr;
  hoveredCell_ = Cell::kNone;
  hoveredRect_ = QRect();
  UpdateScrollRange();
  viewport()->update();
}

void MatListWin::UpdateScrollRange() {
  Measure(viewport(), viewport()->rect());
  const int page = viewport()->height();
  const int total = GetTotalHeight();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(page);
  bar->setSingleStep(1);
  // The last position shows the list's end at the window's bottom; a list
  // shorter than the window does not scroll.
  bar->setRange(0, std::max(0, total - page));
}

void MatListWin::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  setFocus();
}

// Repaints the whole viewport in place of shifting its pixels. Taking the focus also closes an
// open field, which keeps its text; otherwise it would stay at its old viewport position while the
// rows moved beneath it.
void MatListWin::scrollContentsBy(int, int) {
  viewport()->update();
  setFocus();
}

// Measures again on each paint, then draws and hit tests in a single pass. mouse_ is switched to
// list coordinates for the pass and put back at the end; code outside the two drawing passes can
// rely on viewport coordinates.
void MatListWin::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Qt::white);
  Measure(viewport(), viewport()->rect());
  const int scroll = verticalScrollBar()->value();
  painter.translate(0, -scroll);
  const QPoint noted = mouse_;
  // A negative y means that no position is noted, and is kept as it is: adding a scroll of 300 to
  // -1 would give 299 and look like a real row.
  mouse_ = noted.y() < 0 ? noted : QPoint(noted.x(), noted.y() + scroll);
  hoverTest_ = mouse_.x() >= 0 && mouse_.y() >= 0;
  // While a field is open, the hover state identifies the item being edited, so it is neither
  // cleared nor searched again until EndEdit has used it.
  if (!edit_ || !edit_->isVisible()) {
    hovered_ = nullptr;
    hoveredCell_ = Cell::kNone;
    hoveredRect_ = QRect();
  } else {
    hoverTest_ = false;
  }
  int y = 0;
  // The huge height makes the room test pass for every row, while half of INT_MAX leaves space for
  // the additions without overflow.
  DrawList(painter, y, QRect(0, 0, viewport()->width(), INT_MAX / 2));
  hoverTest_ = false;
  mouse_ = noted;
}

// Sets the hover state at once, so a click handled before the next paint finds the right cell. The
// picture can be one pixel high because the hit test uses the row geometry and not the drawn
// pixels.
void MatListWin::HoverAt(const QPoint& position) {
  if (edit_ && edit_->isVisible()) return;
  mouse_ = position;
  // The hover is found by drawing into a throw-away picture, so that the
  // rows are walked exactly as on the screen.
  QImage scratch(std::max(1, viewport()->width()), 1, QImage::Format_RGB32);
  {
    QPainter painter(&scratch);
    Measure(viewport(), viewport()->rect());
    const int scroll = verticalScrollBar()->value();
    painter.translate(0, -scroll);
    const QPoint noted = mouse_;
    mouse_ = noted.y() < 0 ? noted : QPoint(noted.x(), noted.y() + scroll);
    hoverTest_ = mouse_.x() >= 0 && mouse_.y() >= 0;
    hovered_ = nullptr;
    hoveredCell_ = Cell::kNone;
    hoveredRect_ = QRect();
    int y = 0;
    DrawList(painter, y, QRect(0, 0, viewport()->width(), INT_MAX / 2));
    hoverTest_ = false;
    mouse_ = noted;
  }
  viewport()->update();
}

void MatListWin::mouseMoveEvent(QMouseEvent* event) {
  // This check has to come before setFocus(), which would take the focus from the open field and
  // so close it on the slightest mouse move.
  if (edit_ && edit_->isVisible()) return;
  HoverAt(event->position().toPoint());
  setFocus();
}

// Relies on the hover state from the last HoverAt or paint. The field object is created on first
// use and reused; edit_ is a QPointer, so it turns null if the field is destroyed, and a new one
// is then made.
bool MatListWin::OpenEdit() {
  if (!hovered_ || hoveredCell_ == Cell::kNone) return false;
  if (edit_ && edit_->isVisible()) return false;
  if (!edit_) {
    edit_ = new IpEdit();
    IpEdit* edit = edit_.data();
    edit->SetEndSink([this, edit](int, bool accepted) {
      // The text is read before Close(), and EndEdit gets this copy, so it does not depend on what
      // a closed field still holds.
      const QString text = edit->text();
      edit->Close();
      EndEdit(accepted, text);
    });
  }
  const bool price = hoveredCell_ == Cell::kUnitPrice;
  const QString text = price ? FormatLocaleNumber(hovered_->unitPrice, false) : hovered_->ShownName();
  return edit_->Create(viewport(), hoveredRect_.adjusted(2, 2, -2, -2), price ? kIdPriceEdit : kIdDescriptionEdit,
                       text, QColor::fromRgb(IpEdit::kMaterialsListColour), price);
}

// Writes to the item still held in hovered_, then clears the hover state. A second call for the
// same edit therefore changes nothing. Without keep, the list stays as it was and only the hover
// is reset.
void MatListWin::EndEdit(bool keep, const QString& text) {
  if (keep && hovered_ && list_) {
    MaterialsItem& item = *hovered_;
    bool changed = false;
    if (hoveredCell_ == Cell::kDescription) {
      // Emptying the field brings back the default description.
      const QString shown = text.isEmpty() ? item.defaultDescription : text;
      // The comparison must come before SetCustomDescription, which may alter what ShownName
      // returns. Changing "oak" to "Oak" is stored but does not count as a change, so it alone
      // does not make Cancel ask.
      changed = shown.compare(item.ShownName(), Qt::CaseInsensitive) != 0;
      item.SetCustomDescription(shown);
    } else if (hoveredCell_ == Cell::kUnitPrice) {
      const double price = ParsePrice(text);
      changed = std::fabs(price - item.unitPrice) >= 0.00001;
      item.unitPrice = price;
      // The cost and totals depend on the unit price and are reckoned again before the repaint.
      list_->ComputeTotals();
    }
    if (changed && changeSink_) changeSink_();
  }
  // Forgetting the position keeps the next paint from outlining a cell again until the mouse
  // moves.
  mouse_ = QPoint(-1, -1);
  hovered_ = nullptr;
  hoveredCell_ = Cell::kNone;
  hoveredRect_ = QRect();
  viewport()->update();
}

// Opens a field over the hovered cell if none is open. With a field open, a click inside its cell
// is left alone and one elsewhere takes the focus, which closes the field.
void MatListWin::Click(const QPoint& position) {
  const bool open = edit_ && edit_->isVisible();
  if (hovered_ && !open) {
    if (OpenEdit()) return;
  }
  if (open && hovered_ && hoveredRect_.contains(position)) return;
  setFocus();
}

void MatListWin::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Click(event->position().toPoint());
}

// Qt delivers the second press of a quick pair as a double click, so it needs the same handling as
// a single press.
void MatListWin::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Click(event->position().toPoint());
}

void MatListWin::wheelEvent(QWheelEvent* event) {
  // Qt counts 120 units for one wheel notch, and the division drops smaller movements. A notch
  // away from the user is positive and lowers the scroll value: with rh = 20, from 100 to 80. The
  // scroll bar limits the result to its range.
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->value() - notches * metrics_.rh);
  event->accept();
}

// ---------------------------------------------------------------------------
// MatListDlg

MatListDlg::MatListDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setWindowTitle(Str(kIdDocumentName));
  setSizeGripEnabled(true);
  setMinimumSize(kMinWidth, kMinHeight);
  // Taken before anything can write to the scene's price list, as reject() puts exactly this copy
  // back.
  if (Scene* scene = GetScene()) backup_ = scene->Document().GetPriceList();

  window_ = new MatListWin(this, &list_);
  window_->SetChangeSink([this] { modified_ = true; });

  struct ButtonSpec {
    int id;
    const char* caption;
  };
  static constexpr ButtonSpec kButtons[] = {
      {1, "OK"},
      {2, "Cancel"},
      {9, "Help"},
      {kIdExport, "Export..."},
      {kIdPrint, "Print..."},
      {kIdSavePriceList, "Save Price List..."},
      {kIdLoadPriceList, "Load Price List..."},
  };
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new Button();
    button->Create(this, QRect(0, 0, 1, 1), spec.id, QString::fromLatin1(spec.caption));
    button->SetCommandSink([this](int id) { OnCommand(id); });
    SetItem(spec.id, button);
    buttons_.push_back(button);
  }
  for (const OptionBox& option : kOptionBoxes) {
    auto* box = new Checkbox();
    box->Create(this, QRect(0, 0, 1, 1), option.id, QString::fromLatin1(option.caption));
    box->SetState(OptionOn(option.key) ? Checkbox::kChecked : Checkbox::kUnchecked);
    box->SetCommandSink([this](int id) { OnOption(id); });
    SetItem(option.id, box);
    boxes_.push_back(box);
  }
  resize(kMinWidth, kMinHeight);
  RememberPlacement(kPlacementKey);
  // The first gathering is not a change by the user, so modified_ starts out false after it.
  Rebuild();
  modified_ = false;
  // Qt holds back resize events for a widget that is not yet visible, so the controls are placed
  // here explicitly at the size now in effect.
  Layout();
}

MatListDlg::~MatListDlg() = default;

QString MatListDlg::DesignBaseName() const {
  const Scene* scene = GetScene();
  return scene ? FileBaseName(scene->Document().GetDesignPath()) : QString();
}

// Overwrites list_ completely, so in-place edits are lost unless they were merged into the scene's
// price list first, as OnOption does. Without a scene the list is emptied.
void MatListDlg::Rebuild() {
  if (Scene* scene = GetScene()) {
    scene->Materials().BuildMaterialsList(list_, OptionOn("ML_PlantBotNames"),
                                          OptionOn("ML_IncHiddenLayers"));
  } else {
    list_.Clear();
  }
  if (window_) window_->ListChanged();
}

// Sizes scale with the UI metrics, multiplying before dividing to lose less in integer arithmetic.
// With bx = 8, by = 16 and a width of 600, the right column is 180 wide and the list 420; the
// buttons are 120 by 22 and start at 450, which centres them in the column. window_ is used
// unchecked and must exist before the first resize event.
void MatListDlg::Layout() {
  const UiMetrics& ui = GetUiMetrics();
  const int cw = ui.bx;
  const int ch = ui.by;
  const int right = width();
  const int bottom = height();
  const int column = cw * 90 / 4;
  window_->setGeometry(0, 0, std::max(1, right - column), std::max(1, bottom));
  const int buttonWidth = cw * 60 / 4;
  const int buttonHeight = ch * 11 / 8;
  const int gap = ch * 4 / 8;
  const int buttonLeft = right - cw * 90 / 8 - cw * 60 / 8;
  int y = gap;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Together with the gap already added after the third button, this makes the three gaps: with
    // a gap of 8, that button ends at 90 and the next one starts at 114.
    if (i == 3) y += 2 * gap;  // three gaps before Export...
    buttons_[i]->setGeometry(buttonLeft, y, buttonWidth, buttonHeight);
    y += buttonHeight + gap;
  }
  y += 2 * gap;
  for (Checkbox* box : boxes_) {
    box->setGeometry(right - column + cw, y, cw * 85 / 4, buttonHeight);
    y += buttonHeight;
  }
  window_->viewport()->update();
}

void MatListDlg::resizeEvent(QResizeEvent* event) {
  BaseDialog::resizeEvent(event);
  Layout();
}

void MatListDlg::OnCommand(int id) {
  switch (id) {
    case 1: accept(); break;
    case 2: reject(); break;
    case 9: ShowHelp(); break;
    case kIdExport: OnExport(); break;
    case kIdPrint: OnPrint(); break;
    case kIdSavePriceList: OnSavePriceList(); break;
    case kIdLoadPriceList: OnLoadPriceList(); break;
    default: break;
  }
}

// Works on a copy, so calling it does not alter the scene. The caller decides whether the result
// goes into the design or into a file.
MaterialsList MatListDlg::MergedPriceList() const {
  MaterialsList merged;
  if (const Scene* scene = GetScene()) merged = scene->Document().GetPriceList();
  merged.MergePrices(list_);
  return merged;
}

// The shown edits exist only in list_, so they are merged into the scene's price list before
// Rebuild replaces that list. The profile is written first as well, because Rebuild reads the
// options from there and not from the boxes.
void MatListDlg::OnOption(int id) {
  const bool wasModified = modified_;
  Scene* scene = GetScene();
  if (scene) scene->Document().GetPriceList() = MergedPriceList();
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (kOptionBoxes[i].id != id) continue;
    platform::GetProfile().WriteProfileInt(kSettingsSection, QString::fromLatin1(kOptionBoxes[i].key),
                                           boxes_[i]->GetState() == Checkbox::kChecked ? 1 : 0);
  }
  Rebuild();
  // Switching an option is no edit in itself: the flag keeps its value, and earlier edits still
  // make Cancel ask.
  modified_ = wasModified;
}

// The path's ending alone picks the format, without regard to letter case; whatever does not end
// in .xlsx is written as text.
bool MatListDlg::ExportTo(const QString& path, QString* error) {
  if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return WriteWorkbook(list_, path, error);
  if (!ExportMaterialsListFile(list_, path)) return Fail(error, QStringLiteral("The file could not be written"));
  return true;
}

bool MatListDlg::OnExport() {
  FileDialogRequest request;
  request.save = true;
  request.filter = Str(kIdExcelFiles) + QStringLiteral(" (*.xlsx)|*.xlsx|") + Str(kIdMaterialListFiles) +
                   QStringLiteral(" (*.txt)|*.txt||");
  request.folder = Settings::GetLastDir(kFolderMatList);
  request.fileName = DesignBaseName() + QStringLiteral(".xlsx");
  request.parent = this;
  const FileDialogAnswer answer = RunFileDialog(request);
  if (!answer.accepted || answer.path.isEmpty()) return false;
  QString path = answer.path;
  if (QFileInfo(path).suffix().isEmpty()) {
    // filterIndex counts from 1 in the order of the filter string, so 2 is the text entry. The
    // name "garden" becomes "garden.txt" with that filter and "garden.xlsx" otherwise; a name that
    // already has an extension is left as typed.
    path += answer.filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".xlsx");
  }
  Settings::SetLastDir(kFolderMatList, QFileInfo(path).absolutePath());
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool written = ExportTo(path, &error);
  // The wait cursor is removed before any message box or question can appear.
  QApplication::restoreOverrideCursor();
  if (!written) {
    AppLog("The material list could not be exported to %s: %s", QFile::encodeName(path).constData(),
           error.toUtf8().constData());
    // The text writer has told the user already; the workbook's message
    // names the file and the cause.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) ReportErrorText(error, this);
    return false;
  }
  // Whatever comes of opening the file, the export itself has succeeded, so true is returned.
  OpenInSpreadsheet(kIdOpenQuestion, path, this);
  return true;
}

bool MatListDlg::OnPrint() {
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrinterDefaults(printer);
  QPrintDialog dialog(&printer, this);
  // Print produces the whole list as one document and knows no page range or selection, so the
  // dialog does not offer them.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (dialog.exec() != QDialog::Accepted) return false;
  const bool printed = window_->Print(printer, DesignBaseName());
  // Needed after failure as well as success: printing left the printer's metrics in the window,
  // and the wheel step would be taken from them until the next measurement.
  window_->Measure(window_->viewport(), window_->viewport()->rect());
  if (!printed) AppLog("Printing the material list failed");
  return printed;
}

bool MatListDlg::SavePriceListTo(const QString& path) {
  return SavePriceListFile(MergedPriceList(), path);
}

bool MatListDlg::OnSavePriceList() {
  // The path carries the suggested name into the prompt and the user's choice back out.
  QString path = DesignBaseName() + QStringLiteral(".lst");
  if (!PromptSavePriceList(path, this)) return false;
  return SavePriceListTo(path);
}

// Reads into a separate list, so a failed read leaves the scene and the shown list untouched. On
// success the loaded list replaces the scene's price list without a merge, and the rebuild
// discards edits not yet merged.
bool MatListDlg::LoadPriceListFrom(const QString& path) {
  MaterialsList loaded;
  if (!LoadPriceListFile(loaded, path)) {
    ReportError(kIdErrorReading, path, this);
    return false;
  }
  if (Scene* scene = GetScene()) scene->Document().GetPriceList() = loaded;
  Rebuild();
  modified_ = true;
  return true;
}

bool MatListDlg::OnLoadPriceList() {
  QString path;
  if (!PromptOpenPriceList(path, this)) return false;
  return LoadPriceListFrom(path);
}

void MatListDlg::accept() {
  // Moving the focus closes an open field, which keeps its text.
  setFocus();
  // Covers a field that the change of focus did not close. Its text is copied before closing and
  // then applied, so the merge below includes it.
  if (IpEdit* edit = window_->Edit(); edit && edit->isVisible()) {
    const QString text = edit->text();
    edit->Close();
    window_->EndEdit(true, text);
  }
  if (Scene* scene = GetScene()) {
    scene->Document().GetPriceList() = MergedPriceList();
    scene->SetModified();
  }
  BaseDialog::accept();
}

void MatListDlg::reject() {
  // Any answer other than Yes keeps the dialog open with the edits intact.
  if (modified_ && Question(kIdCancelQuestion, this) != platform::kIdYes) return;
  // Restored even when modified_ is false, since OnOption writes the merged list to the scene
  // without setting that flag.
  if (Scene* scene = GetScene()) scene->Document().GetPriceList() = backup_;
  BaseDialog::reject();
}

// The callback fills the sheet, and WriteWorkbookFile handles the file around it. The formats
// belong to the workbook, which frees them, so they are not released here.
bool MatListDlg::WriteWorkbook(const MaterialsList& list, const QString& path, QString* error) {
  return WriteWorkbookFile(path, nullptr, [&list](lxw_workbook* workbook, lxw_worksheet* sheet) {
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    // A cell takes a single format, so bold amounts need one that combines both properties.
    lxw_format* boldMoney = workbook_add_format(workbook);
    format_set_bold(boldMoney);
    format_set_num_format(boldMoney, "#,##0.00");
    lxw_format* note = workbook_add_format(workbook);
    format_set_italic(note);
    worksheet_set_column(sheet, 0, 0, 48, nullptr);
    worksheet_set_column(sheet, 1, 3, 16, nullptr);

    const auto text = [&](lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format) {
      worksheet_write_string(sheet, row, column, value.toUtf8().constData(), format);
    };
    // Quantities are numbers a spreadsheet can add up: the amount in the
    // display unit that the cost is reckoned from, the unit shown by the
    // cell's number format.
    const bool metric = GetAppServices()->IsMetric();
    const auto unitFormat = [&](const char* unit) {
      lxw_format* format = workbook_add_format(workbook);
      // The unit is quoted so that a spreadsheet shows it as literal text. In metric the length
      // pattern is 0.0" m": a cell holding 12.34 shows 12.3 m but still adds up as 12.34.
      const QByteArray pattern = QByteArray(metric ? "0.0" : "0") + "\" " + unit + "\"";
      format_set_num_format(format, pattern.constData());
      return format;
    };
    lxw_format* lengthUnit = unitFormat(metric ? "m" : "ft");
    lxw_format* areaUnit = unitFormat(metric ? "sq m" : "sq ft");
    lxw_format* volumeUnit = unitFormat(metric ? "cu m" : "cu ft");
    const auto quantity = [&](lxw_row_t row, const MaterialsItem& item) {
      const auto kind = static_cast<ValueKind>(item.kind);
      // Kinds other than length, area and volume keep the null format and appear as plain numbers
      // without a unit.
      lxw_format* format = nullptr;
      if (kind == ValueKind::Length || kind == ValueKind::SmallLength) format = lengthUnit;
      if (kind == ValueKind::Area) format = areaUnit;
      if (kind == ValueKind::Volume) format = volumeUnit;
      worksheet_write_number(sheet, row, 1, ToDisplayUnits(kind, item.quantity), format);
    };
    const QString subtotal = Str(kIdSubtotal);
    lxw_row_t row = 0;
    for (const MaterialsCategory& category : list.Categories()) {
      text(row, 0, category.name, bold);
      text(row, 1, Str(kIdQuantity), bold);
      text(row, 2, Str(kIdUnitPrice), bold);
      text(row, 3, Str(kIdCost), bold);
      ++row;
      for (const MaterialsItem& item : category.items) {
        text(row, 0, item.ShownName(), nullptr);
        quantity(row, item);
        worksheet_write_number(sheet, row, 2, item.unitPrice, money);
        worksheet_write_number(sheet, row, 3, item.cost, money);
        ++row;
      }
      text(row, 0, subtotal, bold);
      worksheet_write_number(sheet, row, 3, category.total, boldMoney);
      // Steps past the subtotal and leaves a blank row. A category with three items that starts in
      // row 0 has its items in rows 1 to 3 and its subtotal in row 4, and the next heading or the
      // project total goes into row 6.
      row += 2;
    }
    text(row, 0, Str(kIdProjectTotal), bold);
    worksheet_write_number(sheet, row, 3, list.Total(), boldMoney);
    row += 2;
    text(row, 0, MatListWin::NoteText(), note);
  }, error);
}
