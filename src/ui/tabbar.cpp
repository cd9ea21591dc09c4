/*
 * Draws two kinds of tab strip and turns mouse presses on them into reports of a tab's id: a
 * scrolling strip with optional tab menus, and a plain row of main tabs. In both, a point is
 * turned into a tab index by HitTest, the current and highlighted tabs are kept as such indexes,
 * and a sink gets the id after the state has changed. Selecting a tab from code changes the
 * picture but sends no report. In the scrolling strip, hit testing, painting and the current tab's
 * extent all start from the same first x and add up the visible widths, so they have to change
 * together.
 */
#include "ui/tabbar.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/app.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/slider.h"
#include "ui/uimetrics.h"

namespace {

// The scroll buttons' size when their picture is missing (the pictures
// are 10 pixels wide and four 20-pixel rows high).
constexpr int kDefaultButtonWidth = 10;
constexpr int kDefaultButtonHeight = 20;
// A right press counts as a left press this far inside the hit tab's
// right edge (within the menu zone of the current tab).
constexpr int kRightPressInset = 6;
// The App's arrow cursor, which the strips show.
constexpr int kArrowCursor = 0;

// The Qt shape serves when there is no App or it has no cursor at this index.
void SetAppCursor(QWidget* widget, int index, Qt::CursorShape fallback) {
  App* app = App::Get();
  if (app && app->Resources().HasCursor(index)) {
    widget->setCursor(app->Resources().GetCursor(index));
  } else {
    widget->setCursor(fallback);
  }
}

// Nothing holds the mouse anywhere: no grab and no button down.
bool MouseIsFree() {
  // The grab is tested as well as the buttons, so a strip that is being dragged does not have its
  // highlight changed by the timer.
  return QWidget::mouseGrabber() == nullptr && QGuiApplication::mouseButtons() == Qt::NoButton;
}

// The timer that follows the pointer while nothing holds the mouse, so
// that the highlight goes when the pointer leaves without a last move.
QTimer* StartHoverTimer(QWidget* strip, int periodMs, const std::function<void()>& follow) {
  // The timer is a child of the strip and the strip is also the context of the connection. The
  // captured callback, which refers to the strip, therefore cannot run after the strip is gone.
  auto* timer = new QTimer(strip);
  timer->setObjectName(QStringLiteral("hover"));
  QObject::connect(timer, &QTimer::timeout, strip, [follow] {
    if (MouseIsFree()) follow();
  });
  timer->start(periodMs);
  return timer;
}

// The tab a strip highlights for a point (client coordinates): the tab
// under it, or none while the strip may not show hover.
template <class Strip>
int HoverAt(const Strip& strip, const QPoint& point) {
  // A strip that is hidden or may not show hover gives -1, which also clears a highlight left from
  // before.
  return strip.isVisible() && IsHoverAllowed(&strip) ? strip.HitTest(point) : -1;
}

// Stores the new hover index; true when it changed.
bool ChangeHover(int& hover, int index) {
  // The timer asks at every tick, so an unchanged index must not cause a repaint.
  if (hover == index) return false;
  hover = index;
  return true;
}

}  // namespace

// ---- TabBar.

TabBar::TabBar(QWidget* parent, std::vector<TabBarTab> tabs, const QRect& rect,
               const Options& options)
    : QWidget(parent), options_(options) {
  // Qt no longer clears the background, so paintEvent has to fill every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The hover follows the pointer without a button held.
  setMouseTracking(true);
  // The strip is not visible yet, so Qt holds the resize event back until it is shown. That
  // matters because resizeEvent uses the scroll buttons, which are created further down.
  setGeometry(rect);
  SetAppCursor(this, kArrowCursor, Qt::ArrowCursor);
  if (options_.backgroundId != 0) {
    background_ = std::make_unique<Bitmap>(options_.backgroundId, QString(), 0);
    // A picture that could not be loaded is dropped, and painting then falls back to the skin's
    // background.
    if (background_->IsEmpty()) background_.reset();
  }
  scrollLeft_ = new SpinButton(kScrollLeftBitmap);
  // This size is provisional; PlaceScrollButtons sets the real one from the picture.
  scrollLeft_->Create(this, QRect(0, 0, kDefaultButtonWidth, kDefaultButtonHeight),
                      kScrollLeftId);
  scrollRight_ = new SpinButton(kScrollRightBitmap);
  scrollRight_->Create(this, QRect(0, 0, kDefaultButtonWidth, kDefaultButtonHeight),
                       kScrollRightId);
  for (SpinButton* button : {scrollLeft_, scrollRight_}) {
    button->setObjectName(button == scrollLeft_ ? QStringLiteral("ScrollLeft")
                                                : QStringLiteral("ScrollRight"));
    button->SetCommandSink([this](int id) { Scroll(id); });
    // The hidden state has to agree with buttonsShown_, because UpdateScrollButtons touches the
    // buttons only when that flag changes.
    button->hide();
  }
  // Comes after the buttons are created, since setting the tabs may show them.
  SetTabs(std::move(tabs));
  PlaceScrollButtons();
  hoverTimer_ = StartHoverTimer(this, kHoverPeriodMs, [this] { UpdateHoverFromCursor(); });
  // An explicit hide keeps the strip hidden when its parent is shown; it appears only when it is
  // shown itself.
  hide();
}

TabBar::~TabBar() = default;

// Short texts get a fixed width of 50, longer ones a margin of 20 in all: 29 gives 50, 30 gives 50
// and 40 gives 60, so there is no jump at the limit.
int TabBar::TabWidthFor(int textWidth) { return textWidth < 30 ? 50 : textWidth + 20; }

// Widths passed in are overwritten by measured ones. The first tab becomes current without a
// report, and the highlight is cleared because its index belonged to the old tabs.
void TabBar::SetTabs(std::vector<TabBarTab> tabs) {
  tabs_ = std::move(tabs);
  SkinPainter* skin = GetSkinPainter();
  for (TabBarTab& tab : tabs_) tab.width = TabWidthFor(skin->MeasureRichText(tab.text).width());
  current_ = 0;
  hover_ = -1;
  UpdateScrollButtons();
  update();
}

// Hiding the current tab does not choose another: current_ stays, GetCurTabId still returns its
// id, and the tab is simply neither drawn nor hit.
void TabBar::SetTabVisible(int index, bool visible) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  if (tabs_[index].visible == visible) return;
  tabs_[index].visible = visible;
  UpdateScrollButtons();
  // Applying the same offset again clamps it to the new range. With a strip of 300, buttons of 10
  // and tabs of 500 in all, the largest offset is 220; hiding a tab of 100 lowers it to 120, and
  // an offset of 200 becomes 120.
  SetScrollOffset(scrollOffset_);
  update();
}

// The first tab with the id wins, and an unknown id leaves the selection as it is.
void TabBar::SelectTab(int id) {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].id == id) {
      SetCurSel(static_cast<int>(i));
      return;
    }
  }
}

// The index is not checked here. With one outside the tabs no tab is drawn as current and
// GetCurTabId returns -1.
void TabBar::SetCurSel(int index) {
  if (index == current_) return;
  current_ = index;
  update();
}

int TabBar::GetCurTabId() const {
  if (current_ < 0 || current_ >= static_cast<int>(tabs_.size())) return -1;
  return tabs_[current_].id;
}

int TabBar::GetTotalWidth() const {
  int total = 0;
  for (const TabBarTab& tab : tabs_) {
    if (tab.visible) total += tab.width;
  }
  return total;
}

// The current tab is drawn wider than its slot on both sides, but never beyond the ends of the
// row. This must match the widening in paintEvent. If the current tab is hidden or out of range,
// the extent keeps its default values.
TabBar::Extent TabBar::GetCurTabExtent() const {
  Extent extent;
  const int first = GetFirstTabX();
  const int last = first + GetTotalWidth();
  int x = first;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (!tabs_[i].visible) continue;
    if (static_cast<int>(i) == current_) {
      extent.left = std::max(first, x - kCurrentWiden);
      extent.right = std::min(last, x + tabs_[i].width + kCurrentWiden);
      return extent;
    }
    x += tabs_[i].width;
  }
  return extent;
}

int TabBar::TabHeight() const { return GetUiMetrics().DialogY(14); }

int TabBar::ScrollButtonWidth() const {
  const Bitmap& bitmap = scrollLeft_->GetBitmap();
  return bitmap.IsEmpty() ? kDefaultButtonWidth : bitmap.Width();
}

// The part of the row that does not fit beside the two buttons: tabs of 500 in a strip of 300 with
// buttons of 10 give 220. It is negative when there is room to spare, so callers have to limit it.
int TabBar::GetMaxScroll() const {
  return GetTotalWidth() + 2 * ScrollButtonWidth() - width();
}

// Left aligned, a growing offset moves the row left. Right aligned, it moves the row right: with a
// strip of 300, tabs of 500 and buttons of 10, the row starts at -220 for offset 0, its end
// touching the buttons, and at 0 for the largest offset of 220.
int TabBar::GetFirstTabX() const {
  if (!options_.rightAligned) return -scrollOffset_;
  return scrollOffset_ + width() - GetTotalWidth() -
         (buttonsShown_ ? 2 * ScrollButtonWidth() : 0);
}

int TabBar::HitTest(const QPoint& point, QRect* tabRect) const {
  const int height = TabHeight();
  int x = GetFirstTabX();
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (!tabs_[i].visible) continue;
    const int index = static_cast<int>(i);
    // Only the right side of the current tab is widened here. Tabs are tested from left to right,
    // so it wins the overlap with its right neighbour, while the neighbour on the left keeps its
    // own pixels.
    const int width = tabs_[i].width + (index == current_ ? kCurrentWiden : 0);
    const QRect rect(x, 0, width, height);
    if (rect.contains(point)) {
      if (tabRect) *tabRect = rect;
      return index;
    }
    // The plain width is added, since the widening overlaps the next tab and does not move it.
    x += tabs_[i].width;
  }
  return -1;
}

void TabBar::Scroll(int buttonId) {
  // The left button moves the tabs right, the right button moves them left.
  const int towardsRight = buttonId == kScrollLeftId ? kScrollStep : -kScrollStep;
  // The offset counts in opposite directions for the two alignments, so the sign is turned for a
  // left-aligned strip to make each button move the tabs the same way.
  SetScrollOffset(scrollOffset_ + (options_.rightAligned ? towardsRight : -towardsRight));
}

void TabBar::SetScrollOffset(int offset) {
  // The lower limit of 0 is needed when all tabs fit: std::clamp requires that the upper bound is
  // not below the lower one.
  const int maximum = std::max(0, GetMaxScroll());
  offset = std::clamp(offset, 0, maximum);
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  update();
}

void TabBar::UpdateScrollButtons() {
  // Compared with the full width, without the buttons: in a strip of 300, tabs of 300 show no
  // buttons, while tabs of 301 do and then have only 280 left with buttons of 10.
  const bool show = GetTotalWidth() > width();
  if (show == buttonsShown_) return;
  buttonsShown_ = show;
  // Each time the buttons appear or go, the row returns to its starting position.
  scrollOffset_ = 0;
  scrollLeft_->setVisible(show);
  scrollRight_->setVisible(show);
}

// Both buttons take their size from the left one's picture. A picture 80 high gives a button
// height of 20, as it holds four rows.
void TabBar::PlaceScrollButtons() {
  const Bitmap& bitmap = scrollLeft_->GetBitmap();
  const int w = ScrollButtonWidth();
  const int h = bitmap.IsEmpty() ? kDefaultButtonHeight : bitmap.Height() / 4;
  const int y = options_.topEdge ? 0 : height() - h;
  scrollLeft_->setGeometry(width() - 2 * w, y, w, h);
  scrollRight_->setGeometry(width() - w, y, w, h);
}

void TabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceScrollButtons();
  UpdateScrollButtons();
  // A wider strip has a smaller scroll range, so the old offset is clamped again once the buttons
  // are settled.
  SetScrollOffset(scrollOffset_);
}

void TabBar::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  SkinPainter* skin = GetSkinPainter();
  QImage surface(size(), QImage::Format_RGB32);
  {
    // The painter has a block of its own so that it has finished with the image before the image
    // is copied to the widget in one go.
    QPainter painter(&surface);
    if (background_) {
      background_->StretchDraw(painter, rect(), QRect(QPoint(0, 0), background_->Size()));
    } else {
      skin->FillBackground(painter, rect());
    }
    // Set after the background is drawn, so the background still covers the whole strip while tabs
    // are cut off where the buttons begin.
    if (buttonsShown_) painter.setClipRect(0, 0, width() - 2 * ScrollButtonWidth(), height());
    const int height = TabHeight();
    const int first = GetFirstTabX();
    const int last = first + GetTotalWidth();
    int x = first;
    QRect currentRect;
    for (size_t i = 0; i < tabs_.size(); ++i) {
      const TabBarTab& tab = tabs_[i];
      if (!tab.visible) continue;
      const int index = static_cast<int>(i);
      const QRect r(x, 0, tab.width, height);
      x += tab.width;
      if (index == current_) {
        // The current tab is held back and drawn last, because its widened shape covers the edges
        // of its neighbours.
        currentRect = r;
        continue;
      }
      const bool hot = index == hover_;
      if (options_.topEdge) {
        hot ? skin->DrawBottomTabHot(painter, r, tab.text)
            : skin->DrawBottomTabNormal(painter, r, tab.text);
      } else {
        hot ? skin->DrawTopTabHot(painter, r, tab.text)
            : skin->DrawTopTabNormal(painter, r, tab.text);
      }
    }
    // The rectangle stays null if the current tab is hidden or out of range, and nothing more is
    // drawn.
    if (!currentRect.isNull()) {
      const QString& text = tabs_[current_].text;
      const int left = std::max(first, currentRect.left() - kCurrentWiden);
      const int right = std::min(last, currentRect.left() + currentRect.width() + kCurrentWiden);
      const QRect r(left, 0, right - left, height);
      if (!options_.topEdge) {
        skin->DrawTopTabSelected(painter, r, text);
      } else if (options_.tabMenu) {
        skin->DrawBottomTabMenu(painter, r, text);
      } else {
        skin->DrawBottomTabSelected(painter, r, text);
      }
    }
  }
  QPainter(this).drawImage(0, 0, surface);
}

void TabBar::Report(int id) {
  if (sink_) sink_(id);
}

// Three outcomes are possible. A press in the right end of the current tab asks for its menu, a
// press on another tab selects it, and both are reported; a press elsewhere on the current tab
// reports nothing. Any press on a tab that is no menu request can then start a drag, if the strip
// has tab menus and its scroll buttons are shown.
void TabBar::Press(const QPoint& point) {
  setFocus(Qt::MouseFocusReason);
  QRect rect;
  const int hit = HitTest(point, &rect);
  menuRequested_ = false;
  if (options_.tabMenu && hit >= 0 && hit == current_ &&
      point.x() >= rect.left() + rect.width() - kMenuZone) {
    // A menu request reports the id that is already current; this flag is what tells it from a
    // selection. The anchor is the lower left corner of the tab.
    menuRequested_ = true;
    menuAnchor_ = QPoint(rect.left(), TabHeight());
  }
  doubleClicked_ = false;
  // The report may rebuild the strip's parent; the strip stays alive.
  const QPointer<TabBar> alive(this);
  if (menuRequested_ || (hit >= 0 && hit != current_)) {
    current_ = hit;
    update();
    Report(tabs_[hit].id);
    // After the report no member may be used until this test has passed.
    if (!alive) return;
  }
  if (!menuRequested_ && hit >= 0 && options_.tabMenu && buttonsShown_) {
    dragging_ = true;
    // With the grab, moves and the release reach the strip even when the pointer is outside it.
    grabMouse();
    dragStart_ = point;
    dragStartOffset_ = scrollOffset_;
    SetAppCursor(this, kDragCursor, Qt::SizeHorCursor);
  }
}

void TabBar::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    event->accept();
    Press(point);
  } else if (event->button() == Qt::RightButton) {
    event->accept();
    QRect rect;
    if (HitTest(point, &rect) >= 0) {
      // The press is moved near the right edge: for a tab at 100 with a width of 80 it lands at
      // 174. On the current tab of a strip with menus this falls in the menu zone, on another tab
      // it selects that tab.
      Press(QPoint(rect.left() + rect.width() - kRightPressInset, point.y()));
    }
  } else {
    QWidget::mousePressEvent(event);
  }
}

void TabBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  event->accept();
  // Cleared so that the report below is not taken for a menu request; doubleClicked_ marks it
  // instead, until the next press resets it.
  menuRequested_ = false;
  if (!options_.tabMenu) {
    // Without the tab menu the second click is a press like the first.
    Press(event->position().toPoint());
    return;
  }
  const int hit = HitTest(event->position().toPoint());
  // The first click of the pair has normally made the tab current already. If the tab under the
  // pointer is another one, the second click counts as an ordinary press.
  if (hit >= 0 && hit == current_) {
    QRect rect;
    HitTest(event->position().toPoint(), &rect);
    doubleClicked_ = true;
    menuAnchor_ = QPoint(rect.left(), TabHeight());
    update();
    Report(tabs_[current_].id);
  } else if (hit >= 0) {
    Press(event->position().toPoint());
  }
}

void TabBar::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (dragging_) {
    QPoint point = event->position().toPoint();
    // The cursor wraps at the strip's ends, so that a long drag goes on;
    // the start point moves by the same jump.
    const QPoint global = event->globalPosition().toPoint();
    const QPoint left = mapToGlobal(QPoint(0, 0));
    const int right = left.x() + width() - 1;
    int jump = 0;
    if (width() > 4 && global.x() <= left.x()) {
      // The jump lands just inside the far end, so it does not set off a jump back. For a strip of
      // 200 starting at global x 500 the ends are 500 and 699: the pointer goes from 500 to 697,
      // or from 699 to 502.
      jump = width() - 3;
    } else if (width() > 4 && global.x() >= right) {
      jump = -(width() - 3);
    }
    if (jump != 0) {
      QCursor::setPos(global.x() + jump, global.y());
      // Start and current point shift by the same amount, so their difference, and with it the
      // offset, does not change through the jump.
      dragStart_.rx() += jump;
      point.rx() += jump;
    }
    // Worked out from the state at the press rather than from the previous move: a start offset of
    // 40 and a pointer 30 further right give 70, limited to the scroll range.
    SetScrollOffset(dragStartOffset_ + (point.x() - dragStart_.x()));
    return;
  }
  SetHover(HoverAt(*this, event->position().toPoint()));
}

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && dragging_) EndDrag();
}

void TabBar::EndDrag() {
  if (!dragging_) return;
  // Cleared before the mouse is released, so that an ungrab event caused by the release finds no
  // drag left to end.
  dragging_ = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  SetAppCursor(this, kArrowCursor, Qt::ArrowCursor);
}

bool TabBar::event(QEvent* event) {
  // The base class handles the event first. Then a drag ends if the grab is lost, the window is
  // deactivated or the strip is hidden, as the button release may not arrive in these cases.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      EndDrag();
      break;
    case QEvent::Leave:
      // During a drag the highlight stays as it was, since the pointer may leave the strip then.
      if (!dragging_) SetHover(-1);
      break;
    default:
      break;
  }
  return handled;
}

void TabBar::SetHover(int index) {
  if (ChangeHover(hover_, index)) update();
}

void TabBar::UpdateHoverFromCursor() { SetHover(HoverAt(*this, mapFromGlobal(QCursor::pos()))); }

// ---- MainTabs.

MainTabs::MainTabs(QWidget* parent, std::vector<MainTab> tabs, const QRect& rect)
    : QWidget(parent), tabs_(std::move(tabs)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setGeometry(rect);
  SetAppCursor(this, kArrowCursor, Qt::ArrowCursor);
  const UiMetrics& metrics = GetUiMetrics();
  const QFontMetrics fontMetrics(GetSkinPainter()->UIFont());
  // One and a quarter of metrics.bx in whole numbers, used before the first tab and on both sides
  // of each text. With bx 8 and a text 40 wide, pad is 10, the first tab covers x 10 to 69 and the
  // next one starts at 72.
  const int pad = metrics.bx * 5 / 4;
  int x = pad;
  for (MainTab& tab : tabs_) {
    const int right = x + 2 * pad + fontMetrics.horizontalAdvance(tab.text);
    // This QRect form includes both corner points, hence the -1. The tab starts at y 1 and leaves
    // row 0 to the dark line; with a font height of 16 it ends at row 31, the last one of the
    // strip's height of 32.
    tab.rect = QRect(QPoint(x, 1), QPoint(right - 1, 2 * metrics.fontHeight - 1));
    x = right + metrics.bx / 4;
  }
  hoverTimer_ = StartHoverTimer(this, kHoverPeriodMs, [this] { UpdateHoverFromCursor(); });
  hide();
}

MainTabs::~MainTabs() = default;

int MainTabs::GetMainTabsHeight() { return 2 * GetUiMetrics().fontHeight; }

// The margin on the left and the gaps between the tabs belong to no tab.
int MainTabs::HitTest(const QPoint& point) const {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].rect.contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void MainTabs::SelectTab(int id) {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].id != id) continue;
    if (current_ != static_cast<int>(i)) {
      current_ = static_cast<int>(i);
      update();
    }
    return;
  }
}

int MainTabs::GetCurTabId() const {
  if (current_ < 0 || current_ >= static_cast<int>(tabs_.size())) return -1;
  return tabs_[current_].id;
}

void MainTabs::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  SkinPainter* skin = GetSkinPainter();
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter painter(&surface);
    // Two vertical gradients meeting in the middle, a dark line along the
    // top and a lit line along the bottom.
    const int top = 1;
    const int bottom = height() - 1;
    // With a height of 32 the upper gradient fills rows 1 to 15 and the lower one rows 16 to 30,
    // and the two lines take rows 0 and 31. No row is left out, as the opaque attribute demands.
    const int middle = (top + bottom) / 2;
    QLinearGradient upper(0, top, 0, middle);
    upper.setColorAt(0, skin->Colour(SkinColour::kMainTabsTop));
    upper.setColorAt(1, skin->Colour(SkinColour::kMainTabsMiddle));
    painter.fillRect(QRect(0, top, width(), middle - top), upper);
    QLinearGradient lower(0, middle, 0, bottom);
    lower.setColorAt(0, skin->Colour(SkinColour::kMainTabsMiddle));
    lower.setColorAt(1, skin->Colour(SkinColour::kMainTabsBottom));
    painter.fillRect(QRect(0, middle, width(), bottom - middle), lower);
    painter.fillRect(QRect(0, 0, width(), 1), skin->Colour(SkinColour::kMainTabsTopLine));
    painter.fillRect(QRect(0, height() - 1, width(), 1), skin->Colour(SkinColour::kLightEdge));
    for (size_t i = 0; i < tabs_.size(); ++i) {
      const MainTab& tab = tabs_[i];
      const int index = static_cast<int>(i);
      // Being current goes before being highlighted, so the pointer does not change the look of
      // the current tab.
      if (index == current_) {
        skin->DrawMainTabSelected(painter, tab.rect, tab.text);
      } else if (index == hover_) {
        skin->DrawMainTabHot(painter, tab.rect, tab.text);
      } else {
        skin->DrawMainTabNormal(painter, tab.rect, tab.text);
      }
    }
  }
  QPainter(this).drawImage(0, 0, surface);
}

// The left and right buttons select alike, and a press on the current tab reports nothing.
void MainTabs::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  const int hit = HitTest(event->position().toPoint());
  if (hit < 0 || hit == current_) return;
  current_ = hit;
  update();
  // The report comes last, so nothing of the strip is used after the receiver has run.
  if (sink_) sink_(tabs_[hit].id);
}

void MainTabs::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  SetHover(HoverAt(*this, event->position().toPoint()));
}

void MainTabs::SetHover(int index) {
  if (ChangeHover(hover_, index)) update();
}

// Reads the pointer's position directly, so the highlight goes even if no move or leave event
// arrived.
void MainTabs::UpdateHoverFromCursor() { SetHover(HoverAt(*this, mapFromGlobal(QCursor::pos()))); }
