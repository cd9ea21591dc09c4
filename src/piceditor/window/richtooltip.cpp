#include "piceditor/window/richtooltip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "util/tooltipmarkup.h"

namespace dantrel {

namespace {

constexpr int kRichTipMarginX = 6;
constexpr int kRichTipMarginY = 5;
constexpr int kRichTipHeaderGap = 4;
constexpr int kRichTipFooterGap = 5;
constexpr int kRichTipPictureGap = 4;
constexpr int kRichTipToolGap = 2;

QFont RichTipFont(const QFont& base, bool bold, bool underline = false) {
  QFont font = base;
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

}  // namespace

RichToolTipFooter ParseRichToolTipFooter(const QString& footer) {
  RichToolTipFooter parts;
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

QColor RichToolTip::FromColorRef(uint32_t colorRef) {
  return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

RichToolTip::RichToolTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), owner_(owner) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  showTimer_ = new QTimer(this);
  hideTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  hideTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (current_ >= 0 && !suppressed_ && MayShow()) ShowTool(current_);
  });
  connect(hideTimer_, &QTimer::timeout, this, [this] {
    if (!pointerInside_) hide();
  });
  if (owner) {
    owner->setMouseTracking(true);
    owner->installEventFilter(this);
  }
}

RichToolTip::~RichToolTip() {
  if (appFilter_) qApp->removeEventFilter(this);
}

void RichToolTip::AddTool(const Tool& tool) {
  for (Tool& existing : tools_) {
    if (existing.id == tool.id) {
      existing = tool;
      return;
    }
  }
  tools_.push_back(tool);
}

void RichToolTip::RemoveAllTools() {
  hide();
  showTimer_->stop();
  tools_.clear();
  current_ = -1;
  shown_ = -1;
  suppressed_ = false;
}

const RichToolTip::Tool* RichToolTip::FindTool(int id) const {
  for (const Tool& tool : tools_) {
    if (tool.id == id) return &tool;
  }
  return nullptr;
}

QRect RichToolTip::ToolRect(const Tool& tool) const {
  if (!owner_) return QRect();
  return tool.rect.isEmpty() ? owner_->rect() : tool.rect;
}

int RichToolTip::ToolAt(const QPoint& ownerPoint) const {
  // Rectangles come before tools that cover the whole owner.
  for (bool ownRect : {true, false}) {
    for (const Tool& tool : tools_) {
      if (tool.rect.isEmpty() != ownRect && ToolRect(tool).contains(ownerPoint)) return tool.id;
    }
  }
  return -1;
}

bool RichToolTip::MayShow() const {
  if (condition_) return condition_();
  if (!owner_ || !owner_->isVisible()) return false;
  if (!QApplication::activeWindow()) return false;
  QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == owner_->window();
}

void RichToolTip::RelayEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      OnPointerTool(ToolAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      showTimer_->stop();
      hide();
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

void RichToolTip::OnPointerTool(int id) {
  if (id == current_) return;
  current_ = id;
  suppressed_ = false;
  showTimer_->stop();
  if (id < 0) {
    // A moment to reach the popup and its link.
    if (isVisible()) hideTimer_->start(400);
    return;
  }
  if (isVisible()) {
    if (MayShow())
      ShowTool(id);
    else
      hide();
    return;
  }
  showTimer_->start(initialDelay_);
}

bool RichToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible()) {
    const Tool* tool = FindTool(shown_);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (tool && tool->helpKey != 0 && key->key() == tool->helpKey && !key->isAutoRepeat()) {
      const int code = tool->helpCode;
      hide();
      suppressed_ = true;
      if (keyCallback_) {
        const KeyCallback callback = keyCallback_;
        callback(code);
      }
      return true;
    }
  }
  if (watched != owner_) return QWidget::eventFilter(watched, event);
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
      current_ = -1;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void RichToolTip::ShowTool(int id) {
  const Tool* tool = FindTool(id);
  if (!tool) {
    hide();
    return;
  }
  shown_ = id;
  linkHot_ = false;
  Layout(*tool);
  Place(*tool);
  show();
  update();
  hideTimer_->stop();
  hideTimer_->start(kAutoPopDelay);
}

void RichToolTip::Layout(const Tool& tool) {
  placed_.clear();
  linkRect_ = QRect();
  pictureRect_ = QRect();
  separatorY_ = -1;
  const int width = std::max(tool.width, 2 * kRichTipMarginX + 1);
  const int textWidth = width - 2 * kRichTipMarginX;
  const QFont base = font();
  const ToolTipMeasure measure = [&base](const QString& text, bool bold) {
    return QFontMetrics(RichTipFont(base, bold)).horizontalAdvance(text);
  };
  int y = kRichTipMarginY;
  auto place = [&](const QString& text, bool allBold) {
    for (ToolTipLine line : ParseToolTipMarkup(text, allBold)) {
      if (allBold) {
        for (ToolTipRun& run : line) run.bold = true;
      }
      const int lineHeight = QFontMetrics(RichTipFont(base, allBold)).height();
      for (const ToolTipWrappedRow& row : WrapToolTipLine(line, textWidth, measure)) {
        for (const ToolTipWord& word : row) {
          const QRect box(kRichTipMarginX + word.x, y, measure(word.text, word.bold), lineHeight);
          placed_.push_back(PlacedText{box, word.text, word.bold, false});
        }
        y += lineHeight;
      }
    }
  };
  place(tool.header, true);
  if (!tool.body.isEmpty()) {
    if (!tool.header.isEmpty()) y += kRichTipHeaderGap;
    place(tool.body, false);
  }
  if (!tool.footer.isEmpty() || !tool.footerPicture.isNull()) {
    y += kRichTipFooterGap;
    separatorY_ = y;
    y += 2 + kRichTipFooterGap;
    const QFontMetrics metrics(base);
    const int rowHeight = std::max(tool.footerPicture.height(), metrics.height());
    int x = kRichTipMarginX;
    if (!tool.footerPicture.isNull()) {
      pictureRect_ = QRect(QPoint(x, y + (rowHeight - tool.footerPicture.height()) / 2),
                           tool.footerPicture.size());
      x += tool.footerPicture.width() + kRichTipPictureGap;
    }
    const RichToolTipFooter parts = ParseRichToolTipFooter(tool.footer);
    const int textY = y + (rowHeight - metrics.height()) / 2;
    auto add = [&](const QString& text, bool link) {
      if (text.isEmpty()) return;
      const QRect box(x, textY, metrics.horizontalAdvance(text), metrics.height());
      placed_.push_back(PlacedText{box, text, false, link});
      if (link) linkRect_ = box;
      x += box.width();
    };
    add(parts.before, false);
    add(parts.link, true);
    add(parts.after, false);
    y += rowHeight;
  }
  resize(width, y + kRichTipMarginY);
}

void RichToolTip::Place(const Tool& tool) {
  if (!owner_) return;
  const QRect rect = ToolRect(tool);
  const QRect global(owner_->mapToGlobal(rect.topLeft()), rect.size());
  QPoint at = tool.vertical ? QPoint(global.right() + 1 + kRichTipToolGap, global.top())
                            : QPoint(global.left(), global.bottom() + 1 + kRichTipToolGap);
  if (QScreen* screen = owner_->screen()) {
    const QRect area = screen->availableGeometry();
    if (tool.vertical && at.x() + width() > area.right() + 1)
      at.setX(global.left() - kRichTipToolGap - width());
    if (!tool.vertical && at.y() + height() > area.bottom() + 1)
      at.setY(global.top() - kRichTipToolGap - height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
  }
  move(at);
}

void RichToolTip::paintEvent(QPaintEvent*) {
  const Tool* tool = FindTool(shown_);
  if (!tool) return;
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0.0, tool->top);
  gradient.setColorAt(0.5, tool->middle);
  gradient.setColorAt(1.0, tool->bottom);
  painter.fillRect(rect(), gradient);
  painter.setPen(tool->bottom.darker(160));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  for (const PlacedText& text : placed_) {
    painter.setFont(RichTipFont(font(), text.bold, text.link));
    QColor colour = tool->text;
    if (text.link) colour = linkHot_ ? QColor(0, 0, 255) : QColor(0, 0, 160);
    painter.setPen(colour);
    painter.drawText(text.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text.text);
  }
  if (separatorY_ >= 0) {
    painter.setPen(tool->bottom.darker(130));
    painter.drawLine(kRichTipMarginX, separatorY_, width() - kRichTipMarginX - 1, separatorY_);
    painter.setPen(Qt::white);
    painter.drawLine(kRichTipMarginX, separatorY_ + 1, width() - kRichTipMarginX - 1,
                     separatorY_ + 1);
  }
  if (!pictureRect_.isEmpty()) painter.drawImage(pictureRect_.topLeft(), tool->footerPicture);
}

void RichToolTip::mouseMoveEvent(QMouseEvent* event) {
  const bool hot = linkRect_.contains(event->position().toPoint());
  if (hot != linkHot_) {
    linkHot_ = hot;
    setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void RichToolTip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && linkRect_.contains(event->position().toPoint()))
    ClickLink();
}

void RichToolTip::ClickLink() {
  if (!isVisible() || linkRect_.isEmpty() || !FindTool(shown_)) return;
  const int id = shown_;
  hide();
  suppressed_ = true;
  if (linkCallback_) {
    // The callback may delete the owner and with it this popup.
    const LinkCallback callback = linkCallback_;
    callback(id);
  }
}

void RichToolTip::enterEvent(QEnterEvent*) {
  pointerInside_ = true;
  hideTimer_->stop();
}

void RichToolTip::leaveEvent(QEvent*) {
  pointerInside_ = false;
  linkHot_ = false;
  if (isVisible()) hideTimer_->start(400);
}

void RichToolTip::showEvent(QShowEvent* event) {
  // The help key works while the popup is up, wherever the focus is.
  if (!appFilter_) {
    qApp->installEventFilter(this);
    appFilter_ = true;
  }
  QWidget::showEvent(event);
}

void RichToolTip::hideEvent(QHideEvent* event) {
  if (appFilter_) {
    qApp->removeEventFilter(this);
    appFilter_ = false;
  }
  hideTimer_->stop();
  pointerInside_ = false;
  linkHot_ = false;
  QWidget::hideEvent(event);
}

}  // namespace dantrel
