/*
 * Shows a delayed popup for the tool under the pointer in an owner widget, and keeps it up while
 * the pointer is on it so that its link can be clicked. Owner events become tool keys, with -1 for
 * no tool, and a change of key drives the show, hide and auto-pop timers. ShowTool fetches the
 * content, then lays it out, places it and shows the window; placing needs the size the layout
 * sets. Painting and link tests use the rectangles stored by the layout. current_ follows the
 * pointer, while shown_ keeps the key of the displayed tool.
 */
#include "platform/widgets/richtipwindow.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/tooltipmarkup.h"

namespace platform {

namespace {

constexpr int kMarginX = 6;
constexpr int kMarginY = 5;
constexpr int kTitleGap = 4;    // between the title and the body
constexpr int kFooterGap = 5;   // above and below the separator
constexpr int kPictureGap = 4;  // between the footer picture and the text
constexpr int kToolGap = 2;     // between the tool and the popup

QFont WeightedFont(const QFont& base, bool bold, bool underline = false) {
  QFont font = base;
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

}  // namespace

RichToolTipFooter ParseRichToolTipFooter(const QString& footer) {
  RichToolTipFooter parts;
  // The msg attribute is optional, and the lazy text match stops at the first closing tag, so a
  // second link stays in after as raw text. 'See <a msg="5">help</a> now' splits into "See ",
  // message "5", link "help" and " now".
  static const QRegularExpression linkPattern(
      QStringLiteral("<a(?:\\s+msg\\s*=\\s*\"([^\"]*)\")?\\s*>(.*?)</a>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = linkPattern.match(footer);
  if (!match.hasMatch()) {
    parts.before = footer;
    return parts;
  }
  parts.before = footer.left(match.capturedStart());
  parts.message = match.captured(1);
  parts.link = match.captured(2);
  parts.after = footer.mid(match.capturedEnd());
  return parts;
}

RichTipWindow::RichTipWindow(QWidget* owner, const Style& style)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint),
      owner_(owner),
      style_(style),
      autoPopDelay_(style.autoPopDelay) {
  // Keeps the keyboard focus where it was when the popup appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  showTimer_ = new QTimer(this);
  hideTimer_ = new QTimer(this);
  autoPopTimer_ = new QTimer(this);
  for (QTimer* timer : {showTimer_, hideTimer_, autoPopTimer_}) timer->setSingleShot(true);
  // Everything is tested again at the timeout, since a click or a change in the owner may have
  // come during the delay.
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (current_ >= 0 && !suppressed_ && MayShow()) ShowTool(current_);
  });
  connect(hideTimer_, &QTimer::timeout, this, [this] {
    if (!pointerInside_) hide();
  });
  connect(autoPopTimer_, &QTimer::timeout, this, [this] {
    if (!pointerInside_) HideUntilToolLeft();
  });
  if (owner) {
    // Without tracking, Qt sends moves only while a button is down, and hovering would go
    // unnoticed.
    owner->setMouseTracking(true);
    owner->installEventFilter(this);
  }
}

RichTipWindow::~RichTipWindow() = default;

// Leaves current_ alone: further moves on the same tool then count as no change and do not restart
// the show timer. OnPointerTool clears the flag once the key changes.
void RichTipWindow::HideUntilToolLeft() {
  hide();
  suppressed_ = true;
}

void RichTipWindow::ForgetTools() {
  hide();
  showTimer_->stop();
  // With no current tool, the next move over any tool counts as an arrival, even if its key equals
  // the old one.
  current_ = -1;
  shown_ = -1;
  suppressed_ = false;
}

// Negative delays become 0. A timer already running keeps its interval; the new values apply from
// its next start.
void RichTipWindow::SetTiming(int initialMs, int hideMs, int autoPopMs) {
  initialDelay_ = std::max(0, initialMs);
  hideDelay_ = std::max(0, hideMs);
  autoPopDelay_ = std::max(0, autoPopMs);
}

bool RichTipWindow::MayShow() const {
  // A set condition replaces the default tests altogether, including the one for a visible owner.
  if (condition_) return condition_();
  if (!owner_ || !owner_->isVisible()) return false;
  return MayShowByDefault();
}

void RichTipWindow::RelayEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      OnPointerTool(ToolAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // A click on a tool closes the popup; it stays away until the pointer
      // leaves the tool.
      showTimer_->stop();
      hide();
      // Recording the clicked tool makes later moves on it look unchanged, so the popup does not
      // come back at once.
      current_ = ToolAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      suppressed_ = true;
      break;
    case QEvent::Leave:
      OnPointerTool(-1);
      break;
    default:
      break;
  }
}

bool RichTipWindow::eventFilter(QObject* watched, QEvent* event) {
  // Owner events are only observed here; the base class decides the return value, so they still
  // reach the owner.
  if (!owner_ || watched != owner_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Leave:
      RelayEvent(event);
      break;
    case QEvent::Hide:
    case QEvent::EnabledChange:
      showTimer_->stop();
      hide();
      // Forgets the tool so that the next move over it starts a new delay once the owner is shown
      // or enabled again.
      current_ = -1;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// Acts on changes of key only. A new tool waits for the initial delay when no popup is up and
// replaces a visible one directly; leaving all tools starts the hide delay.
void RichTipWindow::OnPointerTool(int key) {
  if (key == current_) {
    // In this style each move on the shown tool restarts the auto-pop time, so the popup closes
    // only after the pointer has rested that long.
    if (style_.movesKeepItUp && key >= 0 && isVisible() && shown_ == key) {
      hideTimer_->stop();
      if (!pointerInside_) autoPopTimer_->start(autoPopDelay_);
    }
    return;
  }
  current_ = key;
  suppressed_ = false;
  showTimer_->stop();
  if (key < 0) {
    // Grace time to move onto the popup (and its link).
    if (isVisible()) hideTimer_->start(hideDelay_);
    return;
  }
  if (isVisible()) {
    // Moving from one tool to the next keeps a popup up: switch at once.
    if (MayShow()) {
      ShowTool(key);
    } else {
      hide();
    }
    return;
  }
  showTimer_->start(initialDelay_);
}

void RichTipWindow::ShowTool(int key) {
  Content content;
  if (!ToolContent(key, &content)) {
    hide();
    return;
  }
  // Kept apart from current_, which turns to -1 when the pointer leaves the owner for the popup;
  // ClickLink still needs to know whose link it is.
  shown_ = key;
  linkHot_ = false;
  Layout(content);
  Place(content);
  show();  // a tooltip window opens above the others
  update();
  // A hide delay may still run from crossing a gap between two tools, and would close the new
  // content early.
  hideTimer_->stop();
  autoPopTimer_->start(autoPopDelay_);
}

// Works downwards with y as the top of the next row: title, body, separator, footer. The window's
// height is whatever y reaches plus the bottom margin, so each part must advance y before the next
// is placed.
void RichTipWindow::Layout(const Content& content) {
  placed_.clear();
  linkRect_ = QRect();
  pictureRect_ = QRect();
  separatorY_ = -1;
  picture_ = content.footerPicture;
  // At least one pixel remains for text: the smallest width is 13, less two margins of 6.
  const int width = std::max(content.width, 2 * kMarginX + 1);
  const int textWidth = width - 2 * kMarginX;
  const QFont base = TextFont();
  const ToolTipMeasure measure = [&base](const QString& text, bool bold) {
    return QFontMetrics(WeightedFont(base, bold)).horizontalAdvance(text);
  };
  int y = kMarginY;

  // The title is bold all through; the body starts plain.
  auto place = [&](const QString& text, bool allBold) {
    for (ToolTipLine line : ParseToolTipMarkup(text, allBold)) {
      if (allBold) {
        for (ToolTipRun& run : line) run.bold = true;
      }
      // When the tallest run does not set the line, title rows take the bold font's height and
      // body rows the plain one's, even if they hold bold words.
      const QFontMetrics own(WeightedFont(base, allBold && !style_.tallestRunSetsLine));
      int lineHeight = own.height();
      int ascent = own.ascent();
      if (style_.tallestRunSetsLine) {
        for (const ToolTipRun& run : line) {
          const QFontMetrics metrics(WeightedFont(base, run.bold));
          lineHeight = std::max(lineHeight, metrics.height());
          ascent = std::max(ascent, metrics.ascent());
        }
      }
      for (const ToolTipWrappedRow& row : WrapToolTipLine(line, textWidth, measure)) {
        for (const ToolTipWord& word : row) {
          const QRect box(kMarginX + word.x, y, measure(word.text, word.bold), lineHeight);
          placed_.push_back(PlacedText{box, y + ascent, word.text, word.bold, false});
        }
        // A blank line wraps to one empty row, so it still takes up a line's height.
        y += lineHeight;
      }
    }
  };

  place(content.title, true);
  if (!content.body.isEmpty()) {
    if (!content.title.isEmpty()) y += kTitleGap;
    place(content.body, false);
  }
  if (!content.footer.isEmpty() || !picture_.isNull()) {
    // If the text ends at y 40, the separator takes rows 45 and 46 and the footer starts at 52.
    y += kFooterGap;
    separatorY_ = y;
    y += 2 + kFooterGap;
    const QFontMetrics metrics(base);
    // The taller of picture and text sets the row, and the other is centred in it. A null picture
    // counts as height 0.
    const int rowHeight = std::max(picture_.height(), metrics.height());
    int x = kMarginX;
    if (!picture_.isNull()) {
      pictureRect_ =
          QRect(QPoint(x, y + (rowHeight - picture_.height()) / 2), picture_.size());
      x += picture_.width() + kPictureGap;
    }
    const RichToolTipFooter parts = ParseRichToolTipFooter(content.footer);
    const int textY = y + (rowHeight - metrics.height()) / 2;
    // Footer pieces follow one another on a single row and are not wrapped. Empty pieces are
    // skipped, so linkRect_ stays empty when there is no link text.
    auto add = [&](const QString& text, bool link) {
      if (text.isEmpty()) return;
      const QRect box(x, textY, metrics.horizontalAdvance(text), metrics.height());
      placed_.push_back(PlacedText{box, 0, text, false, link});
      if (link) linkRect_ = box;
      x += box.width();
    };
    add(parts.before, false);
    add(parts.link, true);
    add(parts.after, false);
    // QRect::center() lies half a pixel high for an even height, hence the 1. A link covering rows
    // 50 to 69 has its centre at 59; a 16 pixel picture then starts at 52 and ends at 67, centred
    // at 59 too.
    if (style_.pictureOnLinkMiddle && !pictureRect_.isEmpty() && !linkRect_.isEmpty())
      pictureRect_.moveTop(linkRect_.center().y() - picture_.height() / 2 + 1);
    y += rowHeight;
  }
  resize(width, y + kMarginY);
}

void RichTipWindow::Place(const Content& content) {
  if (!owner_) return;
  const QRect& rect = content.toolRect;
  const QRect global(owner_->mapToGlobal(rect.topLeft()), rect.size());
  // right() and bottom() name the last pixel inside, hence the 1. A tool at x 100 and 30 wide has
  // right() 129, so a vertical one gets its popup at 132, two pixels clear.
  QPoint at = content.vertical ? QPoint(global.right() + 1 + kToolGap, global.top())
                               : QPoint(global.left(), global.bottom() + 1 + kToolGap);
  if (QScreen* screen = owner_->screen()) {
    const QRect area = screen->availableGeometry();
    // A popup that would cross the screen's edge moves to the tool's other side; the clamping
    // below then corrects what still sticks out.
    if (content.vertical && at.x() + width() > area.right() + 1)
      at.setX(global.left() - kToolGap - width());
    if (!content.vertical && at.y() + height() > area.bottom() + 1)
      at.setY(global.top() - kToolGap - height());
    // std::clamp needs its lower bound not above the upper. The inner max ensures that for a popup
    // larger than the screen, which then keeps its left and top edges in view.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
  }
  move(at);
}

void RichTipWindow::paintEvent(QPaintEvent*) {
  Look look;
  if (!ShownLook(&look)) return;
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0.0, look.top);
  gradient.setColorAt(0.5, look.middle);
  gradient.setColorAt(1.0, look.bottom);
  painter.fillRect(rect(), gradient);
  painter.setPen(look.border);
  // A one pixel pen draws the right and bottom edges just outside the given rectangle, so it is
  // shrunk by one to keep the border in the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QFont base = TextFont();
  for (const PlacedText& text : placed_) {
    painter.setFont(WeightedFont(base, text.bold, text.link));
    painter.setPen(text.link ? (linkHot_ ? look.linkHot : look.link) : look.text);
    if (style_.tallestRunSetsLine && !text.link) {
      painter.drawText(QPoint(text.box.left(), text.baseline), text.text);
    } else {
      painter.drawText(text.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       text.text);
    }
  }
  // -1 marks a popup without a footer. The light line below fills the second of the two rows the
  // layout set aside.
  if (separatorY_ >= 0) {
    painter.setPen(look.separator);
    painter.drawLine(kMarginX, separatorY_, width() - kMarginX - 1, separatorY_);
    painter.setPen(look.separatorLight);
    painter.drawLine(kMarginX, separatorY_ + 1, width() - kMarginX - 1, separatorY_ + 1);
  }
  if (!pictureRect_.isEmpty()) painter.drawImage(pictureRect_.topLeft(), picture_);
}

void RichTipWindow::mouseMoveEvent(QMouseEvent* event) {
  const bool hot = linkRect_.contains(event->position().toPoint());
  // Cursor and repaint follow changes only, not every move.
  if (hot != linkHot_) {
    linkHot_ = hot;
    setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void RichTipWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && linkRect_.contains(event->position().toPoint()))
    ClickLink();
}

void RichTipWindow::ClickLink() {
  Content content;
  // The content is asked for again because the tool may have gone since the popup was shown; then
  // the click does nothing.
  if (!isVisible() || linkRect_.isEmpty() || !ToolContent(shown_, &content)) return;
  // Key and hiding are dealt with before the handler runs, since no member may be touched after
  // it.
  const int key = shown_;
  HideUntilToolLeft();
  // The subclass's handler may delete the owner, and with it this popup.
  LinkClicked(key);
}

void RichTipWindow::enterEvent(QEnterEvent*) {
  // Both timers stop, so the popup stays for as long as the pointer is on it.
  pointerInside_ = true;
  hideTimer_->stop();
  autoPopTimer_->stop();
}

void RichTipWindow::leaveEvent(QEvent*) {
  pointerInside_ = false;
  linkHot_ = false;
  // Auto-pop is not resumed; the hide delay closes the popup unless the pointer returns or reaches
  // a tool first.
  if (isVisible()) hideTimer_->start(hideDelay_);
}

void RichTipWindow::hideEvent(QHideEvent* event) {
  hideTimer_->stop();
  autoPopTimer_->stop();
  // Left set, this flag would make both timeouts refuse to close the next popup.
  pointerInside_ = false;
  linkHot_ = false;
  QWidget::hideEvent(event);
}

}  // namespace platform
