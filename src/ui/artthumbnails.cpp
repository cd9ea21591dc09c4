/*
 * Shows the browser's items as a scrolling grid of preview cells and turns mouse, keyboard and
 * menu input into calls on the browser. FillList sorts the items into paths_ and names_, and a
 * timer then appends to previews_ in the same order, so one index serves all three and the size of
 * previews_ is also the next item to fetch. Painting, hit testing and key moves share the grid
 * computed by ComputeMetrics. The cell frames are kept in a background image, which must be marked
 * stale whenever the scroll position, size or list changes. Menu commands act on the browser's
 * selection, not directly on selected_.
 */
#include "ui/artthumbnails.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/app.h"
#include "platform/stringtable.h"
#include "ui/artbrowser.h"
#include "ui/artfileops.h"
#include "ui/editctrl.h"
#include "ui/pickerdialogs.h"
#include "ui/previewmgr.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace artthumbnails_detail {

constexpr int kCellImageId = 2068;  // the preview frame picture
// Used when the skin has no frame picture or one without a size.
constexpr QSize kDefaultCell(122, 137);
constexpr int kIdNoItems = 6196;  // "No items found"
constexpr int kIdEditPicture = 5352;
constexpr int kIdAddFavorite = 5353;
constexpr int kIdDelete = 5354;
constexpr int kIdRename = 5361;
constexpr int kIdRemoveFavorite = 9200;
// The work one timer tick may do before the grid repaints; the window stays
// responsive between ticks.
constexpr int kFetchBudgetMs = 50;
constexpr int kProgressHeight = 3;
constexpr QRgb kSelectionYellow = qRgb(255, 255, 150);

// Cell rectangles, relative to the cell's corner.
const QRect kPreviewRect(5, 5, 112, 112);
// Starts at 117, just where the preview ends (5 + 112), so the selection's yellow runs on without
// a gap.
const QRect kNameRect(5, 117, 112, 16);
const QRect kOutlineRect(5, 5, 112, 127);

ArtThumbnails::MenuRunner& MenuRunnerHook() {
  static ArtThumbnails::MenuRunner runner;
  return runner;
}

bool IsSortStripChar(QChar c) {
  static const QString kStrip = QStringLiteral("'\".-()`");
  return kStrip.contains(c);
}

// Looks at the text from the last dot on and compares only its start, so a longer extension that
// begins with ".tex" counts too.
bool IsTexPicture(const QString& path) {
  const QString name = GetFileName(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && name.mid(dot).startsWith(QLatin1String(".tex"), Qt::CaseInsensitive);
}

// The last folder name of a full path's folder.
QString LastFolderName(const QString& fullPath) {
  // absolutePath drops the file name, and fileName then takes the last part of what remains:
  // "C:/a/Favorites/x.jpg" gives "Favorites".
  return QFileInfo(QFileInfo(fullPath).absolutePath()).fileName();
}

// Calls cell(index, x, y) for each item's cell in view, from the first row
// the scroll position shows; x and y are the cell's corner in the window.
template <class Cell>
void ForEachShownCell(const ArtThumbnails::GridMetrics& m, int scroll, const QSize& cellSize,
                      int items, Cell cell) {
  // The scroll range goes past the last row, so the first row is held to the rows that exist; an
  // empty grid gives 0. With cells 137 high and a scroll position of 300, the first row is 2 and
  // the offset 26, so that row is drawn from y = -26.
  const int firstRow = std::max(0, std::min(scroll / cellSize.height(), m.totalRows - 1));
  const int offset = scroll - firstRow * cellSize.height();
  // Runs one row beyond visibleRows, because a partly scrolled first row uncovers more at the
  // bottom.
  for (int r = 0; r <= m.visibleRows; ++r) {
    for (int c = 0; c < m.columns; ++c) {
      const int index = firstRow * m.columns + r * m.columns + c;
      // Leaves only the column loop; any later row stops at its first column in the same way.
      if (index >= items) break;
      cell(index, c * cellSize.width(), r * cellSize.height() - offset);
    }
  }
}

// The menu text of a command (0 for none).
int MenuTextId(int command) {
  static const std::pair<int, int> kTexts[] = {
      {ArtThumbnails::kCmdEditPicture, kIdEditPicture},
      {ArtThumbnails::kCmdAddFavorite, kIdAddFavorite},
      {ArtThumbnails::kCmdDelete, kIdDelete},
      {ArtThumbnails::kCmdRename, kIdRename},
      {ArtThumbnails::kCmdRemoveFavorite, kIdRemoveFavorite}};
  for (const auto& [menuCommand, textId] : kTexts) {
    if (menuCommand == command) return textId;
  }
  return 0;
}

// The preview of a stored path for its kind of file; an empty one for
// files without previews.
PreviewBitmap FetchPreview(PreviewMgr& manager, int type, const QString& name) {
  using Fetch = PreviewBitmap (PreviewMgr::*)(const QString&);
  // Pairs a file type with the manager method that makes its preview. A type without a row in this
  // table gets an empty preview.
  struct Row {
    int type;
    Fetch fetch;
  };
  static const Row kRows[] = {{kFilePicture, &PreviewMgr::GetTexturePreview},
                              {kFileModel, &PreviewMgr::GetModelPreview},
                              {kFileStyle, &PreviewMgr::GetStylePreview},
                              {kFileShape, &PreviewMgr::GetShapePreview},
                              {kFileSymbol, &PreviewMgr::GetSymbolPreview}};
  for (const Row& row : kRows) {
    if (row.type == type) return (manager.*row.fetch)(name);
  }
  return PreviewBitmap();
}

}  // namespace artthumbnails_detail

// ---- ThumbnailSortKey.

ThumbnailSortKey::ThumbnailSortKey(int itemIndex, const QString& name) : index(itemIndex) {
  // Builds a key under which numbered names sort by value: "Oak 2" becomes "oak 00000002" and "Oak
  // 10" becomes "oak 00000010", so 2 comes first. Only the first 259 characters take part.
  QString copy = name.left(259);
  qsizetype start = copy.size();
  while (start > 0 && copy[start - 1] >= QLatin1Char('0') && copy[start - 1] <= QLatin1Char('9'))
    --start;
  // The trailing number written in at least eight digits; the digits are
  // kept as text, so a run of any length keeps its value.
  QString number;
  // A name made of digits alone is not split; it keeps its digits and eight zeros follow. A name
  // without a trailing number also gets eight zeros, which puts "Oak" ahead of "Oak1".
  if (start > 0) {
    number = copy.mid(start);
    copy.truncate(start);
    qsizetype zeros = 0;
    while (zeros < number.size() && number[zeros] == QLatin1Char('0')) ++zeros;
    // Leading zeros go before the padding, so "Oak 7" and "Oak 007" get the same key. A number
    // longer than eight digits is not cut.
    number.remove(0, zeros);
  }
  key = copy + number.rightJustified(8, QLatin1Char('0'));
  key = key.toLower();
  // Only punctuation at the front is removed, so a quoted or bracketed name sorts by its first
  // other character. Marks further in stay in the key.
  qsizetype strip = 0;
  while (strip < key.size() && artthumbnails_detail::IsSortStripChar(key[strip])) ++strip;
  key.remove(0, strip);
}

// The keys are already in lower case, so a plain comparison is enough. Equal keys count as
// equivalent, and std::sort may leave them in either order.
bool ThumbnailSortKey::Less(const ThumbnailSortKey& a, const ThumbnailSortKey& b) {
  return QStringView(a.key).compare(QStringView(b.key), Qt::CaseSensitive) < 0;
}

// ---- Construction.

ArtThumbnails::ArtThumbnails(ArtBrowser& browser, QWidget* parent)
    : QWidget(parent), browser_(browser) {
  const SkinImage* cell = GetSkinPainter()->FindImage(artthumbnails_detail::kCellImageId);
  // Fixed here for the life of the widget; all grid arithmetic uses this size, so it must not be
  // zero.
  cellSize_ = cell && cell->width > 0 && cell->height > 0 ? QSize(cell->width, cell->height)
                                                          : artthumbnails_detail::kDefaultCell;
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Moves are needed without a pressed button, because mouseMoveEvent takes the focus as the
  // pointer passes over.
  setMouseTracking(true);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { OnScrolled(); });
  timer_ = new QTimer(this);
  timer_->setInterval(kTimerMs);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // Runs for as long as the widget lives; once all previews are there, OnTimer returns at once.
  timer_->start();
  setFocus();
  // Has to follow the creation of the scroll bar, since FillList ends by setting its range.
  FillList();
}

ArtThumbnails::~ArtThumbnails() {
  timer_->stop();
  if (renameEdit_) {
    // The sink captures this, so it is cleared before the field is deleted; otherwise the field's
    // end could call OnRenameDone during destruction.
    renameEdit_->SetEndSink({});
    delete renameEdit_.data();
  }
}

// Previews are matched to items by index, so they must be dropped together with the lists.
// selected_ is reset here because FillList sets it only when it finds the browser's selection.
void ArtThumbnails::Rebuild() {
  previews_.clear();
  paths_.clear();
  names_.clear();
  selected_ = -1;
  FillList();
}

void ArtThumbnails::FillList() {
  QStringList paths;
  QStringList names;
  browser_.ListItems(paths, names);
  // Uses the shorter of the two lists, so that every index is valid in both.
  const int count = static_cast<int>(std::min(paths.size(), names.size()));
  std::vector<ThumbnailSortKey> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.emplace_back(i, names[i]);
  std::sort(keys.begin(), keys.end(), &ThumbnailSortKey::Less);
  for (const ThumbnailSortKey& key : keys) {
    // Paths and names are copied in key order through the original index, which keeps each pair
    // together.
    paths_.append(paths[key.index]);
    names_.append(names[key.index]);
  }

  const QString& selection = browser_.GetSelection();
  if (!selection.isEmpty()) {
    for (int i = 0; i < paths_.size(); ++i) {
      // The browser's selection is compared with the relative form of the path, ignoring case, and
      // the first match wins. Without a match nothing is selected in the grid, though the browser
      // may still hold a selection.
      if (MakePathRelative(paths_[i]).compare(selection, Qt::CaseInsensitive) == 0) {
        selected_ = i;
        break;
      }
    }
  }
  backgroundStale_ = true;
  UpdateScrollBar();
  update();
}

// ---- Geometry.

QRect ArtThumbnails::ClientRect() const {
  // The bar's width is left out whether or not there is anything to scroll, so the number of
  // columns does not depend on the number of items.
  const int bar = scrollBar_ ? scrollBar_->sizeHint().width() : 0;
  return QRect(0, 0, std::max(0, width() - bar), height());
}

// For a client of 400 by 300, cells of 122 by 137 and 10 items this gives 3 columns, 3 visible
// rows (2 whole ones plus a partial one) and 4 rows in total. There is at least one column and one
// visible row, even in a window smaller than a cell.
ArtThumbnails::GridMetrics ArtThumbnails::ComputeMetrics(QSize client, QSize cell, int items) {
  GridMetrics m;
  if (cell.width() <= 0 || cell.height() <= 0) return m;
  m.columns = std::max(1, client.width() / cell.width());
  m.visibleRows = std::max(1, client.height() / cell.height() + 1);
  // Rounds up, so a last row that is only partly filled counts: (10 + 2) / 3 = 4.
  m.totalRows = (std::max(0, items) + m.columns - 1) / m.columns;
  return m;
}

// Returns the item under a point, or -1. Being static and taking all sizes as arguments, it needs
// no window.
int ArtThumbnails::HitTestAt(QPoint point, QSize client, QSize cell, int items, int scroll) {
  if (point.x() < 0 || point.y() < 0 || cell.width() <= 0 || cell.height() <= 0) return -1;
  const GridMetrics m = ComputeMetrics(client, cell, items);
  const int column = point.x() / cell.width();
  const int row = (scroll + point.y()) / cell.height();
  // The strip to the right of the last whole column belongs to no item. Without this test it would
  // give an index in the next row.
  if (row >= m.totalRows || column >= m.columns) return -1;
  const int index = row * m.columns + column;
  // The last row may have empty places after the final item.
  return index < items ? index : -1;
}

ArtThumbnails::GridMetrics ArtThumbnails::GetGridMetrics() const {
  return ComputeMetrics(ClientRect().size(), cellSize_, static_cast<int>(paths_.size()));
}

int ArtThumbnails::HitTest(const QPoint& point) const {
  if (!ClientRect().contains(point)) return -1;
  return HitTestAt(point, ClientRect().size(), cellSize_, static_cast<int>(paths_.size()),
                   ScrollPosition());
}

int ArtThumbnails::ScrollPosition() const { return scrollBar_->value(); }
int ArtThumbnails::ScrollMaximum() const { return scrollBar_->maximum(); }
int ArtThumbnails::ScrollPage() const { return scrollBar_->pageStep(); }

// With 4 rows, 3 of them visible, and cells 137 high, the page is 411, the range 685 and the
// maximum 685 - 411 + 1 = 275. The position then moves to the page that holds the selection, so a
// resize also brings the view back there.
void ArtThumbnails::UpdateScrollBar() {
  const GridMetrics m = GetGridMetrics();
  const int page = m.visibleRows * cellSize_.height();
  // The range runs over one more row than the items fill; the bar's last
  // position shows its final page.
  const int range = (m.totalRows + 1) * cellSize_.height();
  // With its signals blocked the bar does not reach OnScrolled, which is why the background is
  // marked stale by hand at the end.
  const QSignalBlocker block(scrollBar_);
  scrollBar_->setRange(0, std::max(0, range - page + 1));
  scrollBar_->setPageStep(page);
  scrollBar_->setSingleStep(cellSize_.height());
  const int perPage = m.visibleRows * m.columns;
  // Item 9 with 9 cells to a page lies on page 1 and asks for 411; the bar limits that to its
  // maximum of 275.
  scrollBar_->setValue(selected_ >= 0 && perPage > 0 ? (selected_ / perPage) * page : 0);
  backgroundStale_ = true;
}

void ArtThumbnails::OnScrolled() {
  backgroundStale_ = true;
  update();
}

void ArtThumbnails::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int bar = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(std::max(0, width() - bar), 0, bar, height());
  UpdateScrollBar();
  update();
}

// ---- Selection and previews.

void ArtThumbnails::SelectIndex(int index) {
  if (index < 0 || index >= paths_.size()) return;
  selected_ = index;
  // A copy, so the argument does not depend on paths_ staying unchanged during the call.
  const QString path = paths_[index];
  browser_.Select(path);
  update();
}

// Reads the browser's selection, so it can name an item even while selected_ is -1.
QString ArtThumbnails::SelectedFullPath() const {
  return NormalizeDataPath(browser_.GetSelection());
}

int ArtThumbnails::PreviewCount() const { return static_cast<int>(previews_.size()); }

// An empty list counts as complete, so the timer has no work and no progress line is drawn.
bool ArtThumbnails::PreviewsComplete() const {
  return previews_.size() >= static_cast<size_t>(paths_.size());
}

bool ArtThumbnails::HasPreviewPicture(int index) const {
  return index >= 0 && static_cast<size_t>(index) < previews_.size() &&
         !previews_[index].GetBitmap().isNull();
}

// Continues where the last call stopped and returns how many items it handled. The time is checked
// after an item, so even a budget of 0 makes progress, and one slow preview can run over the
// budget.
int ArtThumbnails::FetchPreviews(int budgetMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  PreviewMgr* manager = GetPreviewMgr();
  const std::vector<int> kinds = browser_.GetKinds();
  const bool symbols = std::find(kinds.begin(), kinds.end(), int(kFileSymbol)) != kinds.end();
  int fetched = 0;
  while (!PreviewsComplete()) {
    const QString& path = paths_[static_cast<qsizetype>(previews_.size())];
    int type = GetFileType(path);
    // Pictures are shown as symbols while the browser lists symbols, so the kind of browsing
    // decides and not just the file.
    if (type == kFilePicture && symbols) type = kFileSymbol;
    PreviewBitmap preview;
    if (manager)
      preview = artthumbnails_detail::FetchPreview(*manager, type, MakePathRelative(path));
    // An empty preview is stored too. It takes up the item's place, which keeps the indexes
    // aligned and stops the loop from trying the same item again and again.
    previews_.push_back(std::move(preview));
    ++fetched;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (spent >= budgetMs) break;
  }
  return fetched;
}

void ArtThumbnails::OnTimer() {
  if (PreviewsComplete()) return;
  // While the program is in front, only the browser's own window fetches
  // (another window of the program may be busy with the device).
  if (QApplication::activeWindow() && !browser_.isActiveWindow()) return;
  if (App* app = App::Get()) app->PurgeResources(false, false);
  if (FetchPreviews(artthumbnails_detail::kFetchBudgetMs) > 0) update();
}

// ---- Painting.

void ArtThumbnails::RebuildBackground() {
  const QRect client = ClientRect();
  // The same minimum of one pixel as in PaintInto's size test; if they differed, a window without
  // area would rebuild its background on every paint.
  background_ = QImage(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&background_);
  SkinPainter* skin = GetSkinPainter();
  skin->FillBackground(painter, QRect(QPoint(0, 0), background_.size()));
  const SkinImage* frame = skin->FindImage(artthumbnails_detail::kCellImageId);
  const GridMetrics m = GetGridMetrics();
  const int items = static_cast<int>(paths_.size());
  if (frame && items > 0) {
    // Uses the same walk over the cells as PaintInto, so frames and previews land on the same
    // corners.
    artthumbnails_detail::ForEachShownCell(m, ScrollPosition(), cellSize_, items,
                                           [&](int, int x, int y) {
                                             skin->DrawImage(painter, frame, QPoint(x, y), true);
                                           });
  }
  backgroundStale_ = false;
}

// Draws the preview with its border or selection frame, then the name over it. Without a picture
// only the name is drawn. The name has to come after the yellow fill, which would cover it.
void ArtThumbnails::DrawCell(QPainter& painter, int x, int y, int index) {
  const bool selected = index == selected_;
  if (HasPreviewPicture(index)) {
    const QRect preview = artthumbnails_detail::kPreviewRect.translated(x, y);
    painter.drawImage(preview, previews_[index].GetBitmap());
    painter.setBrush(Qt::NoBrush);
    if (selected) {
      // A 6-pixel frame inside the picture's rectangle.
      const QColor yellow = QColor::fromRgb(artthumbnails_detail::kSelectionYellow);
      painter.fillRect(QRect(preview.left(), preview.top(), preview.width(), 6), yellow);
      // QRect::bottom() is the last row inside the rectangle, so bottom() - 5 starts the final
      // six. With y = 0 the preview's last row is 116 and the band covers 111 to 116.
      painter.fillRect(QRect(preview.left(), preview.bottom() - 5, preview.width(), 6), yellow);
      painter.fillRect(QRect(preview.left(), preview.top(), 6, preview.height()), yellow);
      painter.fillRect(QRect(preview.right() - 5, preview.top(), 6, preview.height()), yellow);
      painter.fillRect(artthumbnails_detail::kNameRect.translated(x, y), yellow);
      painter.setPen(QPen(Qt::black, 0));
      const QRect outline = artthumbnails_detail::kOutlineRect.translated(x, y);
      // An outline drawn by drawRect extends one pixel beyond the rectangle's width and height, so
      // both are reduced by one to stay inside.
      painter.drawRect(outline.adjusted(0, 0, -1, -1));
    } else {
      painter.setPen(QPen(Qt::black, 0));
      painter.drawRect(preview.adjusted(0, 0, -1, -1));
    }
  }
  painter.setPen(Qt::black);
  painter.setFont(GetSkinPainter()->UIFont());
  const QRect nameRect = artthumbnails_detail::kNameRect.translated(x, y);
  const QString shown =
      painter.fontMetrics().elidedText(names_[index], Qt::ElideRight, nameRect.width());
  painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ArtThumbnails::PaintInto(QPainter& painter) {
  if (backgroundStale_ || background_.size() != ClientRect().size().expandedTo(QSize(1, 1)))
    RebuildBackground();
  painter.drawImage(0, 0, background_);
  const int items = static_cast<int>(paths_.size());
  const QRect client = ClientRect();
  // Returning here also keeps the progress computation below from dividing by zero items.
  if (items == 0) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine,
                     platform::LoadString(artthumbnails_detail::kIdNoItems));
    return;
  }
  const GridMetrics m = GetGridMetrics();
  artthumbnails_detail::ForEachShownCell(
      m, ScrollPosition(), cellSize_, items,
      [&](int index, int x, int y) { DrawCell(painter, x, y, index); });
  // How far the previews have come, while they come.
  if (!PreviewsComplete()) {
    SkinPainter* skin = GetSkinPainter();
    const QRect track(client.left(), client.bottom() - artthumbnails_detail::kProgressHeight + 1,
                      client.width(), artthumbnails_detail::kProgressHeight);
    painter.fillRect(track, skin->Colour(SkinColour::kLightEdge));
    // Multiplies in 64 bits before dividing, which avoids overflow and keeps the fraction: 5 of 20
    // previews on a track of 366 give 91 pixels.
    const int done = static_cast<int>(static_cast<long long>(track.width()) *
                                      static_cast<long long>(previews_.size()) / items);
    painter.fillRect(QRect(track.left(), track.top(), done, track.height()),
                     skin->Colour(SkinColour::kSunkenDark));
  }
}

QImage ArtThumbnails::Render() {
  QImage image(ClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&image);
  PaintInto(painter);
  return image;
}

void ArtThumbnails::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Keeps the painting off the strip where the scroll bar sits.
  painter.setClipRect(ClientRect());
  PaintInto(painter);
}

// ---- Keyboard and mouse.

void ArtThumbnails::ScrollToIndex(int index) {
  const GridMetrics m = GetGridMetrics();
  const int row = index / m.columns;
  const int firstVisible = ScrollPosition() / cellSize_.height();
  if (row - firstVisible >= m.visibleRows)
    scrollBar_->setValue((row - m.visibleRows + 1) * cellSize_.height());
  else if (row < firstVisible)
    scrollBar_->setValue(row * cellSize_.height());
  backgroundStale_ = true;
  update();
}

// Refusing the focus change makes QWidget pass the Tab key on to keyPressEvent.
bool ArtThumbnails::focusNextPrevChild(bool /*next*/) {
  // Tab moves the selection, as the right arrow does.
  return false;
}

void ArtThumbnails::keyPressEvent(QKeyEvent* event) {
  const int items = static_cast<int>(paths_.size());
  // Without a starting point there is nothing to move from, so the key goes on to the default
  // handling.
  if (selected_ < 0 || items == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  const GridMetrics m = GetGridMetrics();
  int move = 0;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Tab:
      move = 1;
      break;
    case Qt::Key_Left:
      move = -1;
      break;
    case Qt::Key_Up:
      move = -m.columns;
      break;
    case Qt::Key_Down:
      move = m.columns;
      break;
    case Qt::Key_PageUp:
      move = -m.visibleRows * m.columns;
      break;
    case Qt::Key_PageDown:
      move = m.visibleRows * m.columns;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // A move past either end stops at the first or last item: with 10 items in 3 columns, Down from
  // item 8 would reach 11 and lands on 9.
  const int index = std::clamp(selected_ + move, 0, items - 1);
  if (index != selected_) {
    SelectIndex(index);
    ScrollToIndex(index);
  }
  event->accept();
}

void ArtThumbnails::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A negative setting scrolls by whole pages. Otherwise one notch of 120 moves as many rows as
  // the setting has lines: 3 lines with cells 137 high make 411 pixels. The bar limits the result
  // to its range.
  const int lines = QApplication::wheelScrollLines();
  int step = 0;
  if (lines < 0)
    step = (delta > 0 ? -1 : 1) * ScrollPage();
  else
    step = (delta > 0 ? -1 : 1) * (std::abs(delta) * lines / 120) * cellSize_.height();
  if (step != 0) scrollBar_->setValue(ScrollPosition() + step);
  event->accept();
}

void ArtThumbnails::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    OnRightClick(point, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  const int index = HitTest(point);
  // A press on empty space stores -1, so moving on from there starts no drag.
  dragIndex_ = index;
  dragStart_ = point;
  if (index >= 0) SelectIndex(index);
}

void ArtThumbnails::mouseMoveEvent(QMouseEvent* event) {
  // A drag starts only after the pointer has travelled the system's drag distance, so a slightly
  // shaky click still just selects.
  if ((event->buttons() & Qt::LeftButton) && dragIndex_ >= 0 &&
      (event->position().toPoint() - dragStart_).manhattanLength() >=
          QApplication::startDragDistance()) {
    StartDrag();
    return;
  }
  // The focus follows the pointer, but not while a name is being edited, since that would take the
  // keyboard away from the field.
  if (browser_.isActiveWindow() && !renameEdit_) setFocus();
}

void ArtThumbnails::mouseReleaseEvent(QMouseEvent* /*event*/) { dragIndex_ = -1; }

void ArtThumbnails::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = HitTest(event->position().toPoint());
  if (index < 0) return;
  SelectIndex(index);
  browser_.OnOK();
}

void ArtThumbnails::StartDrag() {
  const int index = dragIndex_;
  // Cleared before the drag runs, because the drag may swallow the button's release; a stale index
  // would start another drag on the next move.
  dragIndex_ = -1;
  if (index < 0 || index >= paths_.size()) return;
  QMimeData* data = CreateDragData(index);
  if (!data) return;
  auto* drag = new QDrag(this);
  // The drag object takes ownership of the data, and Qt deletes the drag object itself once it is
  // over.
  drag->setMimeData(data);
  if (HasPreviewPicture(index)) {
    drag->setPixmap(QPixmap::fromImage(previews_[index].GetBitmap().scaled(
        64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  drag->exec(Qt::CopyAction);
}

// Carries the item's relative path as UTF-8 under the browser's own type. The caller owns the
// result, which is null for an index outside the list.
QMimeData* ArtThumbnails::CreateDragData(int index) const {
  if (index < 0 || index >= paths_.size()) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(ArtBrowser::kItemMimeType),
                MakePathRelative(paths_[index]).toUtf8());
  return data;
}

// ---- The item menu.

void ArtThumbnails::SetMenuRunner(MenuRunner runner) {
  artthumbnails_detail::MenuRunnerHook() = std::move(runner);
}

// Chooses the commands for the browser's selection. An item of the user's own that is not shown
// through a favorite link offers Delete and Rename, an item shown through one offers Remove
// Favorite, and a picture other than a ".tex" file can be edited as well.
std::vector<int> ArtThumbnails::MenuCommands() const {
  const QString path = SelectedFullPath();
  if (path.isEmpty()) return {};
  const bool picture = GetFileType(path) == kFilePicture;
  const bool tex = picture && artthumbnails_detail::IsTexPicture(path);
  const bool userItem = artfileops::IsUserItemPath(path);
  bool linkShown = false;
  if (browser_.GetCurrentCategory().compare(ArtBrowser::kFavorites, Qt::CaseInsensitive) == 0) {
    const QString link = browser_.GetFavoriteLinkPath(path);
    // The link must also exist on disk; a recorded link whose file is gone is treated as no link.
    linkShown = !link.isEmpty() && QFileInfo::exists(NormalizeDataPath(link));
  }
  const bool inFavoritesFolder = artthumbnails_detail::LastFolderName(path).compare(
                                     QLatin1String("Favorites"), Qt::CaseInsensitive) == 0;

  std::vector<int> commands;
  if (userItem && !linkShown) {
    commands.push_back(kCmdDelete);
    commands.push_back(kCmdRename);
  }
  // An item that lies in the Favorites folder itself, without a link, gets neither the add nor the
  // remove command.
  if (!(inFavoritesFolder && !linkShown))
    commands.push_back(linkShown ? kCmdRemoveFavorite : kCmdAddFavorite);
  if (picture && !tex) commands.push_back(kCmdEditPicture);
  return commands;
}

void ArtThumbnails::OnRightClick(const QPoint& point, const QPoint& global) {
  const int index = HitTest(point);
  if (index < 0) return;
  setFocus();
  // Selecting comes before the menu is built, because MenuCommands reads the browser's selection.
  SelectIndex(index);
  const std::vector<int> commands = MenuCommands();
  if (commands.empty()) return;
  std::vector<std::pair<int, QString>> entries;
  for (int command : commands) {
    const int id = artthumbnails_detail::MenuTextId(command);
    entries.emplace_back(command, platform::LoadString(id));
  }
  // Zero stands for a menu closed without a choice, so no command may use that number.
  int chosen = 0;
  if (artthumbnails_detail::MenuRunnerHook()) {
    chosen = artthumbnails_detail::MenuRunnerHook()(entries, global);
  } else {
    QMenu menu(this);
    for (const auto& entry : entries) menu.addAction(entry.second)->setData(entry.first);
    if (QAction* action = menu.exec(global)) chosen = action->data().toInt();
  }
  if (chosen != 0) RunCommand(chosen);
}

void ArtThumbnails::RunCommand(int command) {
  switch (command) {
    case kCmdEditPicture:
      OnEditPicture();
      break;
    case kCmdAddFavorite:
      OnAddFavorite();
      break;
    case kCmdDelete:
      OnDelete();
      break;
    case kCmdRename:
      OnRename();
      break;
    case kCmdRemoveFavorite:
      OnRemoveFavorite();
      break;
    default:
      break;
  }
}

void ArtThumbnails::OnEditPicture() {
  const QString path = SelectedFullPath();
  if (path.isEmpty()) return;
  const std::vector<int> kinds = browser_.GetKinds();
  const bool symbol = std::find(kinds.begin(), kinds.end(), int(kFileSymbol)) != kinds.end();
  const QString edited = GetPickerDialogs()->EditPicture(path, symbol);
  // An empty result keeps the current selection; the list is refreshed either way.
  if (!edited.isEmpty()) browser_.Select(edited);
  browser_.Refresh(true);
}

void ArtThumbnails::OnAddFavorite() {
  const QString selection = browser_.GetSelection();
  if (selection.isEmpty()) return;
  browser_.AddFavorite(selection);
  // Adding only marks the list as stale, while removing refreshes it at once.
  browser_.SetListStale();
}

void ArtThumbnails::OnRemoveFavorite() {
  const QString selection = browser_.GetSelection();
  if (selection.isEmpty()) return;
  browser_.RemoveFavorite(selection);
  // The selection is cleared before the refresh, so the rebuilt list does not look for the removed
  // item.
  browser_.Select(QString());
  browser_.Refresh(true);
}

void ArtThumbnails::OnDelete() {
  const QString path = SelectedFullPath();
  if (path.isEmpty()) return;
  const artfileops::Result result = artfileops::DeleteItem(path, this);
  // Only a finished deletion clears the selection. A failed one refreshes the list as well but
  // keeps the item selected, and other results change nothing.
  if (result == artfileops::Result::kDone) browser_.Select(QString());
  if (result == artfileops::Result::kDone || result == artfileops::Result::kFailed)
    browser_.Refresh(true);
}

InPlaceEdit* ArtThumbnails::RenameEdit() const { return renameEdit_.data(); }

// Places the field near the lower edge of the selected cell. With cells 137 high, a font height of
// 14 and the item in the first row shown, d is 137 and the field runs from 111 to 133. If it
// sticks out above or below the client area, it is shifted back with its height unchanged.
QRect ArtThumbnails::RenameRect() const {
  if (selected_ < 0) return {};
  const GridMetrics m = GetGridMetrics();
  const int column = selected_ % m.columns;
  const int row = selected_ / m.columns;
  // Must stay the same rule as in ForEachShownCell, or the field would open on another row than
  // the cell drawn.
  const int firstRow =
      std::max(0, std::min(ScrollPosition() / cellSize_.height(), m.totalRows - 1));
  const int d = (row - firstRow + 1) * cellSize_.height();
  const int h = QFontMetrics(GetSkinPainter()->UIFont()).height();
  const int left = column * cellSize_.width();
  int top = d - h - 12;
  int bottom = d - 4;  // exclusive
  const QRect client = ClientRect();
  if (top < client.top()) {
    bottom += client.top() - top;
    top = client.top();
  } else if (bottom > client.bottom() + 1) {
    top -= bottom - (client.bottom() + 1);
    bottom = client.bottom() + 1;
  }
  return QRect(left, top, cellSize_.width(), bottom - top);
}

void ArtThumbnails::OnRename() {
  const QString path = SelectedFullPath();
  if (path.isEmpty() || selected_ < 0 || !artfileops::IsUserItemPath(path)) return;
  // An open field is removed without its sink, so starting again does not carry out the unfinished
  // rename.
  if (renameEdit_) {
    renameEdit_->SetEndSink({});
    delete renameEdit_.data();
  }
  auto* edit = new InPlaceEdit(GetFileBaseName(path));
  if (!edit->Create(this, RenameRect(), kRenameEditId)) {
    // Until Create succeeds the field still belongs to this method, so it is deleted here.
    delete edit;
    AppLog("Error creating rename edit");
    return;
  }
  edit->SetEndSink(
      [this](int /*id*/, bool cancelled, const QString& text) { OnRenameDone(cancelled, text); });
  renameEdit_ = edit;
}

void ArtThumbnails::OnRenameDone(bool cancelled, const QString& text) {
  renameEdit_ = nullptr;  // the field deletes itself
  if (cancelled) return;
  const QString path = SelectedFullPath();
  // The file may have gone while the name was being typed, so it is checked again before renaming.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  QString renamed;
  switch (artfileops::RenameItem(path, text, this, &renamed)) {
    case artfileops::Result::kDone:
      // The new path is selected first, so that a refreshed list can find the item under its new
      // name.
      browser_.Select(renamed);
      browser_.Refresh(true);
      break;
    // The retry waits for the event loop, so the new field is made only after the old one's
    // callback has returned. The timer is tied to this widget and does not fire once the widget is
    // gone.
    case artfileops::Result::kExists:
    case artfileops::Result::kFailed:
      // The field opens again on the same cell for another name.
      QTimer::singleShot(0, this, [this] { RunCommand(kCmdRename); });
      break;
    default:
      break;
  }
}
