/*
 * Lays out a bar of buttons from a list of entries, renders the state pictures of each button once
 * and then only picks among them when painting. The constructor fills buttons_, whose order stays
 * fixed afterwards, so hover_ and pressed_ can hold plain indices into it. Mouse events and a
 * timer change those two through HitTest, ImageOf turns them and the button's state into a
 * picture, and paintEvent draws it. A press calls the command sink; the owner answers by command
 * id through SetButtonState and ShowButton.
 */
#include "ui/toolbar.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/tooltip.h"
#include "util/strings.h"

namespace {

// Where the first entry starts, and the gap after each.
constexpr QPoint kHorizontalStart(4, 2);
constexpr QPoint kVerticalStart(2, 4);
constexpr int kGap = 2;
// A separator is this thick and leaves this much of the button height
// free at each end.
constexpr int kSeparatorThickness = 2;
constexpr int kSeparatorInset = 2;
// The labels are measured in a box this much narrower than the least
// labelled width, and a measured label widens its button by the same.
constexpr int kLabelMargin = 4;
// The same font height serves for measuring in the constructor and for drawing in RenderImages.
constexpr int kLabelFontPixels = 9;
// Entry counts up to this give labelled buttons the wide minimum.
constexpr int kWideMinimumEntries = 20;
// Where a hidden button's tooltip tool goes: nowhere the pointer reaches.
const QRect kNowhere(-1000, -1000, 0, 0);

}  // namespace

ToolBar::ToolBar(QWidget* parent, const std::vector<ToolBarEntry>& entries,
                 const Images& images, const Options& options)
    : QWidget(parent), options_(options) {
  // paintEvent covers the whole client area, so Qt need not erase it first, which would flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The hover follows the pointer without a button held.
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
  hide();
  setGeometry(0, 0, 1, 1);
  // The background must exist before the loop below, because RenderImages paints it under each
  // button. Id 0 leaves it null, and DrawBackground then uses the skin's fill.
  if (images.backgroundId != 0) {
    background_ = std::make_unique<Bitmap>(images.backgroundId, QString(), 0);
  }
  tooltip_ = new ToolTip(this);

  // The frame picture holds its four state rows one above the other, so a picture 160 high gives
  // buttons 40 high. Without a frame the buttons are as high as kButtonWidth.
  buttonHeight_ = images.frame && !images.frame->IsEmpty() ? images.frame->Height() / 4
                                                            : kButtonWidth;
  const int h = buttonHeight_;
  const int minimumWidth = MinimumLabelledWidth(static_cast<int>(entries.size()));
  const QFont labelFont = LabelFont();
  const QFontMetrics labelMetrics(labelFont);
  QPoint position = options_.vertical ? kVerticalStart : kHorizontalStart;

  buttons_.reserve(entries.size());
  for (const ToolBarEntry& entry : entries) {
    Button button;
    if (entry.iconIndex < 0) {
      // The entry's own command id is ignored for a separator; the id stored here tells paintEvent
      // which way to draw the line.
      button.commandId = options_.vertical ? kVerticalSeparator : kHorizontalSeparator;
      const int x = position.x();
      const int y = position.y();
      // QRect built from two points includes both corners, hence the -1. On a horizontal bar with
      // h = 40 and y = 2 the separator runs from 4 to 39, which is 36 pixels high.
      button.rect = options_.vertical
                        ? QRect(QPoint(x + kSeparatorInset, y),
                                QPoint(x + h - kSeparatorInset - 1, y + kSeparatorThickness - 1))
                        : QRect(QPoint(x, y + kSeparatorInset),
                                QPoint(x + kSeparatorThickness - 1, y + h - kSeparatorInset - 1));
    } else {
      button.commandId = entry.commandId;
      button.hasImages = true;
      button.label = MakeLabel(GetResourceStringLine(0, entry.commandId));
      int width = kButtonWidth;
      // With a minimum of 44, a label measured at 30 gives 34, below 36, and the button stays 36
      // wide; one measured at 35 gives 39 and is raised to 44; one measured at 50 gives 54. With
      // the minimum of 20 the second button would be 39 wide.
      if (options_.labels && !button.label.isEmpty()) {
        const QRect measured = labelMetrics.boundingRect(
            QRect(0, 0, minimumWidth - kLabelMargin, 1000), Qt::AlignLeft | Qt::AlignTop,
            button.label);
        const int labelWidth = measured.width() + kLabelMargin;
        if (labelWidth >= kButtonWidth) width = std::max(labelWidth, minimumWidth);
      }
      button.rect = QRect(position.x(), position.y(), width, h);
      // Rendering takes its size from button.rect and its text from button.label, so both must be
      // set before this call.
      RenderImages(button, images, entry.iconIndex);
      if (!GetToolTipText(entry.commandId, &button.helpId).isEmpty()) {
        // The hidden child only lends the tooltip a rectangle, and the bar owns it as its parent.
        // ShowButton moves it when the button is hidden or shown.
        button.anchor = new QWidget(this);
        button.anchor->setObjectName(QStringLiteral("TooltipWindow"));
        button.anchor->setGeometry(button.rect);
        button.anchor->hide();
        tooltip_->AddCommandTool(entry.commandId, button.anchor, options_.vertical);
      }
    }
    // An entry that shares its slot does not advance the position, so the next one lands on the
    // same spot. Otherwise a button at x = 4 and 36 wide has right() = 39, and the next entry
    // starts at 39 + 1 + 2 = 42.
    if (!entry.sharesSlot) {
      if (options_.vertical) {
        position.setY(button.rect.bottom() + 1 + kGap);
      } else {
        position.setX(button.rect.right() + 1 + kGap);
      }
    }
    buttons_.push_back(std::move(button));
  }

  hoverTimer_ = new QTimer(this);
  hoverTimer_->setObjectName(QStringLiteral("hover"));
  // Qt sends no moves once the pointer has left the bar, so without this poll the last button
  // would stay lit. It keeps out while a mouse button is down or a widget holds the mouse, when
  // the press decides what is drawn.
  connect(hoverTimer_, &QTimer::timeout, this, [this] {
    if (pressed_ >= 0 || QWidget::mouseGrabber() != nullptr ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
      return;
    }
    UpdateHover(mapFromGlobal(QCursor::pos()));
  });
  hoverTimer_->start(kHoverPeriodMs);
}

// Defined here, where Bitmap is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete the background.
ToolBar::~ToolBar() = default;

QFont ToolBar::LabelFont() {
  QFont font = GetSkinPainter()->UIFont();
  font.setPixelSize(kLabelFontPixels);
  font.setWeight(QFont::Normal);
  return font;
}

// The lower value is below kButtonWidth, so on long bars a wide label gets just its measured width
// and a narrow one leaves the button at 36.
int ToolBar::MinimumLabelledWidth(int entryCount) {
  return entryCount <= kWideMinimumEntries ? 44 : 20;
}

QString ToolBar::MakeLabel(const QString& title) {
  QStringList words;
  SplitString(title, words, u' ');
  // "Insert Wall" becomes two lines, while "Rotate Selection Left Now" becomes "Rotate Selection",
  // "Left" and "Now".
  if (words.size() < 3) return words.join(u'\n');
  QString label = words[0] + u' ' + words[1] + u'\n' + words[2];
  if (words.size() > 3) label += u'\n' + words[3];
  return label;
}

void ToolBar::DrawBackground(QPainter& painter, const QRect& target,
                             const QPoint& sourceOffset) const {
  // Only one part of sourceOffset is used: x on a vertical bar, y on a horizontal one.
  // RenderImages passes the place of the buttons across the bar there, so that their background
  // lines up with the one paintEvent draws.
  if (!background_ || background_->IsEmpty()) {
    GetSkinPainter()->FillBackground(painter, target);
    return;
  }
  // A horizontal bar stretches the picture across, its rows one to one
  // from the top; a vertical bar stretches it down, its columns one to one
  // from the left.
  if (options_.vertical) {
    background_->StretchDraw(
        painter, target,
        QRect(sourceOffset.x(), 0, target.width(), background_->Height()));
  } else {
    background_->StretchDraw(
        painter, target,
        QRect(0, sourceOffset.y(), background_->Width(), target.height()));
  }
}

void ToolBar::RenderImages(Button& button, const Images& images, int iconIndex) const {
  const int w = button.rect.width();
  const int h = button.rect.height();
  // The background under the button: where the button lies across the bar.
  const QPoint backgroundOffset = options_.vertical ? QPoint(kVerticalStart.x(), 0)
                                                    : QPoint(0, kHorizontalStart.y());
  const bool labelled = options_.labels && !button.label.isEmpty();
  // Without a label the icon is centred: in a 36 x 40 button it sits at (2, 5). With one it moves
  // to the top, to make room for the text.
  const QPoint iconAt = labelled ? QPoint(w / 2 - kIconWidth / 2, 4)
                                 : QPoint(w / 2 - kIconWidth / 2, h / 2 - kIconHeight / 2);
  // The loop index is at once the Image value, the row in the frame picture and the place in
  // button.images, so the order of the enum must follow the order of the rows.
  for (int state = 0; state < 4; ++state) {
    Bitmap image(w, h);
    {
      // The inner block ends this painter before anything else draws into the image; Qt allows
      // only one active painter on an image at a time.
      QPainter painter(&image.Image());
      DrawBackground(painter, QRect(0, 0, w, h), backgroundOffset);
    }
    // The frame's row: its left half and right half at the ends, its middle
    // column repeated between them.
    const Bitmap* frame = images.frame;
    const Bitmap* frameMask = images.frameMask;
    if (frame && frameMask && !frame->IsEmpty()) {
      // For a frame 37 wide, half is 18. In a button 50 wide the left half fills 0 to 17, column
      // 18 is repeated from 18 to 31, and source columns 19 to 36 fill 32 to 49.
      const int half = frame->Width() / 2;
      const int row = state * h;
      frame->AlphaBlendTo(image, QPoint(0, 0), QRect(0, row, std::min(half, w), h), *frameMask,
                          QPoint(0, 0), 255);
      for (int x = half; x < w - half; ++x) {
        frame->AlphaBlendTo(image, QPoint(x, 0), QRect(half, row, 1, h), *frameMask,
                            QPoint(0, 0), 255);
      }
      // In a button narrower than two halves the right end would overlap the left one, so it is
      // left out.
      if (w - half >= half) {
        frame->AlphaBlendTo(image, QPoint(w - half, 0), QRect(half + 1, row, half, h),
                            *frameMask, QPoint(0, 0), 255);
      }
    }
    if (images.icons && images.iconMask && !images.icons->IsEmpty()) {
      // Icon 3 is read from x = 192, and its disabled form from x = 224.
      const int sourceX =
          iconIndex * kIconSlotWidth + (state == kImageDisabled ? kIconWidth : 0);
      images.icons->AlphaBlendTo(image, iconAt, QRect(sourceX, 0, kIconWidth, kIconHeight),
                                 *images.iconMask, QPoint(0, 0), 255);
    }
    if (labelled) {
      QPainter painter(&image.Image());
      painter.setFont(LabelFont());
      const SkinColour colour =
          state == kImageDisabled ? SkinColour::kDisabledText : SkinColour::kToolLabel;
      painter.setPen(GetSkinPainter()->Colour(colour));
      painter.drawText(QRect(0, kLabelTop, w, h - kLabelTop), Qt::AlignHCenter | Qt::AlignTop,
                       button.label);
    }
    button.images[state] = image.Image().convertToFormat(QImage::Format_RGB32);
  }
}

// Separators of one bar share an id, and a command may be listed more than once; the lowest index
// wins in either case.
int ToolBar::FindButton(int commandId) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].commandId == commandId) return static_cast<int>(i);
  }
  return -1;
}

int ToolBar::GetButtonState(int commandId) const {
  const int index = FindButton(commandId);
  return index < 0 ? kStateNormal : buttons_[index].state;
}

void ToolBar::SetButtonState(int commandId, int state) {
  const int index = FindButton(commandId);
  // Writing the state a button already has costs no repaint, so the owner may set states as often
  // as it likes.
  if (index < 0 || buttons_[index].state == state) return;
  buttons_[index].state = state;
  update();
}

void ToolBar::ShowButton(int commandId, bool visible) {
  const int index = FindButton(commandId);
  if (index < 0 || buttons_[index].visible == visible) return;
  Button& button = buttons_[index];
  button.visible = visible;
  // The tooltip's rectangle goes away with the button; otherwise its tip would still come up over
  // an empty place or over the button sharing the slot.
  if (button.anchor) button.anchor->setGeometry(visible ? button.rect : kNowhere);
  // The hover is dropped at once, so that hover_ does not go on naming a button that is no longer
  // drawn.
  if (!visible && hover_ == index) hover_ = -1;
  update();
}

// Disabled buttons become enabled again as well, not just checked ones released. All changes share
// one repaint.
void ToolBar::ResetButtonStates() {
  bool changed = false;
  for (Button& button : buttons_) {
    if (button.state != kStateNormal) {
      button.state = kStateNormal;
      changed = true;
    }
  }
  if (changed) update();
}

int ToolBar::ContentExtent() const {
  int extent = 0;
  for (const Button& button : buttons_) {
    // Hidden entries count too, so the extent does not change with ShowButton, and of two entries
    // in one slot the larger decides. An empty bar gives 0.
    extent = std::max(extent, options_.vertical ? button.rect.bottom() + 1
                                                : button.rect.right() + 1);
  }
  return extent;
}

int ToolBar::HitTest(const QPoint& point) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& button = buttons_[i];
    // Hidden buttons are passed over, which lets the visible one of two in a shared slot be found.
    // A disabled button ends the search instead. Separators can be returned, so callers that need
    // a command must check hasImages.
    if (!button.visible || !button.rect.contains(point)) continue;
    return button.state == kStateDisabled ? -1 : static_cast<int>(i);
  }
  return -1;
}

void ToolBar::UpdateHover(const QPoint& point) {
  // When hover is not allowed or the bar is hidden the index becomes -1, so the same path that
  // lights a button also puts it out.
  const int index = IsHoverAllowed(this) && isVisible() ? HitTest(point) : -1;
  if (index == hover_) return;
  hover_ = index;
  update();
}

int ToolBar::ImageOf(int index) const {
  const Button& button = buttons_[index];
  // The order is the rule: disabled beats everything, and a checked or held button shows no hover.
  // A button held with the pointer dragged off it looks normal, since the press has cleared
  // hover_.
  if (button.state == kStateDisabled) return kImageDisabled;
  if (button.state == kStateChecked || (index == pressed_ && pressedInside_)) return kImagePressed;
  if (index == hover_) return kImageHover;
  return kImageNormal;
}

void ToolBar::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  SkinPainter* skin = GetSkinPainter();
  // The bar is put together off screen and copied in one step, so no half-drawn state is seen. An
  // empty size has returned above, because a painter cannot work on a null image.
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter painter(&surface);
    DrawBackground(painter, rect(), QPoint(0, 0));
    if (options_.vertical) {
      // The lit line along the top and the two edge lines at the right,
      // which stop above the row of tabs.
      const int right = width() - 1;
      const int bottom = height() - options_.edgeBottomInset;
      // In a bar 40 wide the top line covers 0 to 37 and the edge lines take columns 38 and 39, so
      // they do not overlap. With a height of 600 and an inset of 24 they end at row 575.
      painter.fillRect(QRect(0, 0, std::max(0, right - 1), 1), skin->Colour(SkinColour::kLightEdge));
      painter.fillRect(QRect(right - 1, 0, 1, bottom), skin->Colour(SkinColour::kPanelFrameShade));
      painter.fillRect(QRect(right, 0, 1, bottom), skin->Colour(SkinColour::kPanelFrameDark));
    }
    const QColor dark = skin->Colour(SkinColour::kToolSeparatorDark);
    const QColor light = skin->Colour(SkinColour::kToolSeparatorLight);
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const Button& button = buttons_[i];
      if (!button.visible) continue;
      const QRect& r = button.rect;
      if (button.hasImages) {
        painter.drawImage(r.topLeft(), button.images[ImageOf(static_cast<int>(i))]);
      } else if (button.commandId == kVerticalSeparator) {
        // One dark and one light line of a pixel each make up the two pixels of
        // kSeparatorThickness.
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), dark);
        painter.fillRect(QRect(r.left(), r.top() + 1, r.width(), 1), light);
      } else {
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), dark);
        painter.fillRect(QRect(r.left() + 1, r.top(), 1, r.height()), light);
      }
    }
  }
  QPainter(this).drawImage(0, 0, surface);
}

void ToolBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  const int hit = HitTest(event->position().toPoint());
  // A separator is no command: a press on it does nothing.
  if (hit < 0 || pressed_ >= 0 || !buttons_[hit].hasImages) return;
  pressed_ = hit;
  hover_ = -1;
  pressedInside_ = true;
  update();
  // The sink comes last, with the press already recorded, because the owner's handler may write
  // button states or take the mouse away from the bar.
  if (sink_) sink_(buttons_[hit].commandId);
}

void ToolBar::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPoint point = event->position().toPoint();
  if (pressed_ < 0) {
    UpdateHover(point);
    return;
  }
  // While the button is held Qt sends the moves here even from outside the bar, so the picture can
  // follow the pointer off the button and back. Hover is left alone until the release.
  const bool inside = HitTest(point) == pressed_;
  if (inside == pressedInside_) return;
  pressedInside_ = inside;
  update();
}

void ToolBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || pressed_ < 0) return;
  // No command is sent here, as the press has already reported it. The hover is cleared too and
  // comes back with the next move or timer tick.
  ClearPress();
  update();
}

void ToolBar::ClearPress() {
  pressed_ = -1;
  pressedInside_ = false;
  hover_ = -1;
}

bool ToolBar::event(QEvent* event) {
  // The base class handles the event first, and its answer is returned unchanged; the switch only
  // looks after the press.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      // The mouse went elsewhere while a button was held.
      if (pressed_ >= 0) ClearPress();
      break;
    default:
      break;
  }
  return handled;
}
