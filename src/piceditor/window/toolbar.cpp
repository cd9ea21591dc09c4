/*
 * Builds a bar of command buttons and turns mouse input into commands. The constructor lays the
 * items out, renders four pictures per button, registers the tooltips and starts a polling timer.
 * After that the mouse handlers and the timer change only pressedIndex_, inside_ and hotIndex_,
 * and LookOf combines these with the button's own state to choose the picture that paintEvent
 * draws. A command goes out on release, and only when the pointer is still on the pressed button.
 * Apart from the bar, DrawToolIcon lays a single icon over a finished image.
 */
#include "piceditor/window/toolbar.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

#include "piceditor/app/app.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/image/streams.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/window/editorskin.h"
#include "piceditor/window/richtooltip.h"

namespace dantrel {

namespace {

constexpr int kToolIconCount = 30;
constexpr int kToolIconWidth = 32;
constexpr int kToolIconHeight = 30;

// The footer's help picture with its magenta made transparent; a null
// picture when the file is not there.
QImage ToolBarHelpPicture() {
  const QString folder = EditorSkin::DefaultPictureFolder();
  if (folder.isEmpty()) return QImage();
  QImage picture(EditorSkin::PicturePath(folder, ToolBar::kHelpPictureId));
  if (picture.isNull()) return picture;
  // The loop below writes 32-bit pixels and needs an alpha byte, which the loaded format may lack.
  // A pixel set to 0 is fully transparent.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (IsKeyColor(line[x])) line[x] = 0;
    }
  }
  return picture;
}

}  // namespace

void BlendMasked(QImage* destination, const QPoint& point, const Image& picture,
                 const QRect& source, const Image& mask, const QPoint& offset) {
  if (!destination || destination->isNull() || picture.IsNull() || mask.IsNull()) return;
  if (destination->depth() != 32) return;
  for (int j = 0; j < source.height(); ++j) {
    // The shifted row is checked against the cell's own height, so a moved icon cannot spill over.
    // With a height of 30 and an offset of 1, row 29 would land on 30 and is dropped.
    if (j + offset.y() < 0 || j + offset.y() >= source.height()) continue;
    const int sy = source.top() + j;
    const int dy = point.y() + offset.y() + j;
    if (sy < 0 || sy >= picture.Height() || sy >= mask.Height()) continue;
    if (dy < 0 || dy >= destination->height()) continue;
    auto* out = reinterpret_cast<uint32_t*>(destination->scanLine(dy));
    const uint32_t* in = picture.Row(sy);
    const uint32_t* cover = mask.Row(sy);
    for (int i = 0; i < source.width(); ++i) {
      if (i + offset.x() < 0 || i + offset.x() >= source.width()) continue;
      const int sx = source.left() + i;
      const int dx = point.x() + offset.x() + i;
      if (sx < 0 || sx >= picture.Width() || sx >= mask.Width()) continue;
      if (dx < 0 || dx >= destination->width()) continue;
      // Coverage runs from 0 to 255 but the blend divides by 256, so full coverage can miss the
      // source by one: d = 0, s = 255, t = 255 gives 65025 >> 8 = 254.
      const int t = int(cover[sx] & 0xFF);
      const uint32_t s = in[sx];
      uint32_t d = out[dx];
      uint32_t result = d & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int dc = int(d >> shift & 0xFF);
        const int sc = int(s >> shift & 0xFF);
        // The step never overshoots the source value in either direction, so each channel stays
        // within 0..255 and cannot carry into its neighbour.
        result |= uint32_t(dc + ((sc - dc) * t >> 8)) << shift;
      }
      out[dx] = result;
    }
  }
}

void ToolBarButton::RenderState(int i, const ToolBarStrips& strips, int buttonWidth,
                                const EditorSkin* skin, const QPoint& screenOrigin) {
  // The look is also the index into the four pictures, so anything else must stop here.
  if (i < 0 || i > 3) return;
  QImage& picture = pictures[size_t(i)];
  picture = QImage(rect.size(), QImage::Format_RGB32);
  if (picture.isNull()) return;
  if (skin)
    skin->FillBuffer(picture, screenOrigin);
  else
    picture.fill(0u);
  const int w = buttonWidth;
  const int h = rect.height();
  if (strips.frame && strips.frameMask)
    BlendMasked(&picture, QPoint(0, 0), *strips.frame, QRect(i * w, 0, w, h), *strips.frameMask,
                QPoint(0, 0));
  if (strips.icons && strips.iconMask && iconIndex >= 0) {
    // Each icon takes two cells. With w = 40, icon 3 has its normal cell at x = 240 and its
    // disabled one at 280.
    const int x = 2 * iconIndex * w + (i == kDisabled ? w : 0);
    const QPoint offset = i == kPressed ? QPoint(1, 1) : QPoint(0, 0);
    BlendMasked(&picture, QPoint(0, 0), *strips.icons, QRect(x, 0, w, h), *strips.iconMask,
                offset);
  }
}

// Works out the positions along one axis. With 32 x 30 buttons in a row and the default spacing, b
// = 3, m = 1 and o = 4. Button, button, separator, button gives rectangles at x = 4, 39 and 91,
// since a separator moves on by (3 + 32) / 2 = 17. The length is 1 + 3 * 35 + 19 = 125 and the
// height 33. The rects argument may be null when only the size is wanted.
QSize ToolBar::Layout(const std::vector<ToolBarItem>& items, int buttonWidth, int buttonHeight,
                      bool vertical, int spacing, std::vector<QRect>* rects) {
  const int b = spacing == -1 ? kDefaultSpacing : spacing;
  const int w = buttonWidth;
  const int h = buttonHeight;
  const int m = b / 2;
  const int o = b + m;
  const int extent = vertical ? h : w;
  int length = 1;
  for (const ToolBarItem& item : items) length += b + (item.commandId == -1 ? extent / 2 : extent);
  if (rects) {
    rects->clear();
    QPoint at = vertical ? QPoint(o, 2 * b) : QPoint(o, m);
    const QPoint step = vertical ? QPoint(0, b + h) : QPoint(b + w, 0);
    const QPoint halfStep = vertical ? QPoint(0, (b + h) / 2) : QPoint((b + w) / 2, 0);
    for (const ToolBarItem& item : items) {
      if (item.commandId == -1) {
        at += halfStep;
        continue;
      }
      rects->push_back(QRect(at, QSize(w, h)));
      at += step;
    }
  }
  return vertical ? QSize(w + 2 * b, length) : QSize(length, h + b);
}

ToolBar::ToolBar(QWidget* parent, const std::vector<ToolBarItem>& items,
                 const ToolBarStrips& strips, int buttonWidth, bool vertical,
                 const QPoint& position, int spacing, const EditorSkin* skin)
    : QWidget(parent), buttonWidth_(buttonWidth), vertical_(vertical), skin_(skin) {
  // paintEvent covers the whole widget from its buffer, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed
  // until the timer's next tick.
  setMouseTracking(true);
  // With no frame strip the height is 0, and RenderState then leaves the pictures null.
  buttonHeight_ = strips.frame ? strips.frame->Height() : 0;
  std::vector<QRect> rects;
  const QSize size = Layout(items, buttonWidth_, buttonHeight_, vertical_, spacing, &rects);
  setGeometry(QRect(position, size));
  // An explicit hide keeps the bar from appearing together with its parent; it has to be shown on
  // its own.
  hide();

  tooltip_ = new RichToolTip(this);
  // Tools are registered under their command ids, so the id that comes back from a link click is a
  // command id.
  tooltip_->SetLinkCallback([this](int commandId) { OnHelpLink(commandId); });

  const QPoint screenOrigin = parent ? parent->mapToGlobal(position) : position;
  // The rectangles leave out separators, so they need a counter of their own beside the items.
  size_t next = 0;
  for (const ToolBarItem& item : items) {
    if (item.commandId == -1) continue;
    ToolBarButton button;
    button.commandId = item.commandId;
    button.helpId = item.helpId;
    button.iconIndex = item.iconIndex;
    button.rect = rects[next++];
    for (int i = 0; i < 4; ++i)
      button.RenderState(i, strips, buttonWidth_, skin_, screenOrigin + button.rect.topLeft());
    buttons_.push_back(std::move(button));
  }
  AddToolTips();
  timer_.start(kHoverIntervalMs, this);
}

ToolBar::~ToolBar() {
  timer_.stop();
  // Deleted here, while buttons_ and helpCallback_, which its link callback reaches through
  // OnHelpLink, still exist.
  delete tooltip_;
  tooltip_ = nullptr;
}

void ToolBar::AddToolTips() {
  const QImage picture = ToolBarHelpPicture();
  for (const ToolBarButton& button : buttons_) {
    const QString header = LoadStringPart(button.commandId, 0);
    const QString body = LoadStringPart(button.commandId, 3);
    // A command without body text gets a log entry and no tooltip, but its button works as usual.
    if (body.isEmpty()) {
      if (App* app = App::Instance()) app->Log("ToolTip text is missing for %d", button.commandId);
      continue;
    }
    RichToolTip::Tool tool;
    // Two buttons with the same command share one tool, because AddTool replaces by id and the
    // later rectangle wins.
    tool.id = button.commandId;
    tool.rect = button.rect;
    tool.header = header;
    tool.body = body;
    tool.footer = QStringLiteral("<a msg=\"HELP\">Click for more help.</a>");
    tool.footerPicture = picture;
    tool.width = 212;
    tool.top = RichToolTip::FromColorRef(0xFFFFFF);
    tool.middle = RichToolTip::FromColorRef(0xF6F2F2);
    tool.bottom = RichToolTip::FromColorRef(0xE0D4D4);
    tool.text = RichToolTip::FromColorRef(0);
    tool.vertical = vertical_;
    tool.helpKey = Qt::Key_F1;
    tool.helpCode = kHelpKeyCode;
    tooltip_->AddTool(tool);
  }
}

void ToolBar::SetButtonState(int commandId, int state) {
  for (ToolBarButton& button : buttons_) {
    // Only the first button with the command id is changed, since the loop returns after it.
    if (button.commandId != commandId) continue;
    if (button.state != state) {
      button.state = state;
      update();
    }
    return;
  }
}

void ToolBar::ResetButtonStates() {
  bool changed = false;
  for (ToolBarButton& button : buttons_) {
    if (button.state != 0) {
      button.state = 0;
      changed = true;
    }
  }
  if (changed) update();
}

int ToolBar::HitTest(const QPoint& point) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A disabled button ends the search with -1 rather than letting it go on, so it can become
    // neither hot nor pressed.
    if (buttons_[i].rect.contains(point)) return buttons_[i].state == -1 ? -1 : int(i);
  }
  return -1;
}

void ToolBar::UpdateHot(const QPoint& point) {
  int hot = HitTest(point);
  if (!QApplication::activeWindow() || QApplication::activeModalWidget()) hot = -1;
  if (hot != hotIndex_) {
    hotIndex_ = hot;
    update();
  }
}

// The order of the tests is the priority: disabled, then down or pressed, then hot. A pressed
// button whose pointer has moved away looks normal unless its state is 1, because hotIndex_ stays
// -1 during a press.
int ToolBar::LookOf(int index) const {
  if (index < 0 || index >= int(buttons_.size())) return ToolBarButton::kNormal;
  const ToolBarButton& button = buttons_[size_t(index)];
  if (button.state == -1) return ToolBarButton::kDisabled;
  if (button.state == 1 || (index == pressedIndex_ && inside_)) return ToolBarButton::kPressed;
  if (index == hotIndex_) return ToolBarButton::kHot;
  return ToolBarButton::kNormal;
}

void ToolBar::OnHelpLink(int commandId) {
  for (const ToolBarButton& button : buttons_) {
    if (button.commandId == commandId) {
      if (helpCallback_) helpCallback_(button.helpId);
      return;
    }
  }
}

void ToolBar::paintEvent(QPaintEvent*) {
  // Everything is drawn into a buffer and copied at once, which avoids flicker. The inner
  // painter's scope ends before the buffer is used as a source.
  QImage buffer(size(), QImage::Format_RGB32);
  if (buffer.isNull()) return;
  if (skin_)
    skin_->FillBuffer(buffer, mapToGlobal(QPoint(0, 0)));
  else
    buffer.fill(0u);
  {
    QPainter painter(&buffer);
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const ToolBarButton& button = buttons_[i];
      if (button.commandId == -1) continue;
      painter.drawImage(button.rect.topLeft(), button.pictures[size_t(LookOf(int(i)))]);
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, buffer);
}

void ToolBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int hit = HitTest(event->position().toPoint());
  if (hit < 0) return;
  // A press already under way keeps its button.
  if (pressedIndex_ < 0) pressedIndex_ = hit;
  hotIndex_ = -1;
  inside_ = true;
  update();
}

void ToolBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (pressedIndex_ < 0) {
    UpdateHot(point);
    return;
  }
  // If the button is disabled during the press, HitTest gives -1 and the next move counts as
  // outside, so a release there sends no command.
  const bool inside = HitTest(point) == pressedIndex_;
  if (inside != inside_) {
    inside_ = inside;
    update();
  }
}

void ToolBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressedIndex_ < 0) return;
  // The index is used before it is reset below; a release outside the button just ends the press.
  if (inside_) PostCommand(this, buttons_[size_t(pressedIndex_)].commandId);
  pressedIndex_ = -1;
  inside_ = false;
  hotIndex_ = -1;
  update();
}

// Clears the press so that a release arriving later finds a negative pressedIndex_ and sends
// nothing.
void ToolBar::DropPress() {
  if (pressedIndex_ < 0) return;
  pressedIndex_ = -1;
  hotIndex_ = -1;
  inside_ = false;
}

bool ToolBar::event(QEvent* event) {
  // The mouse taken away mid-press (a popup, a dialog, the window losing
  // the focus) ends the press without a command.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate ||
      event->type() == QEvent::Hide)
    DropPress();
  return QWidget::event(event);
}

void ToolBar::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  // Polling clears the hot look after the pointer leaves the bar, when no more move events arrive.
  // While a mouse button is down or some widget holds the mouse, the look is left alone.
  if (QWidget::mouseGrabber() || QApplication::mouseButtons() != Qt::NoButton) return;
  if (pressedIndex_ >= 0) return;
  UpdateHot(mapFromGlobal(QCursor::pos()));
}

void DrawToolIcon(QImage* target, int index, const QPoint& point, const Image& iconStrip,
                  const Image& iconMask) {
  if (!target || target->isNull() || target->depth() != 32) return;
  if (index < 0 || index >= kToolIconCount) return;
  // Only the part of the icon inside the target is worked on, so the pixel loops need no bounds
  // checks on the target.
  const QRect area = QRect(point, QSize(kToolIconWidth, kToolIconHeight)) & target->rect();
  if (area.isEmpty()) return;
  // The blend runs on copies, so the target stays untouched if one of them cannot be created.
  Image back;
  Image icon;
  Image coverage;
  if (!back.CreateBlank(area.width(), area.height()) ||
      !icon.CreateBlank(area.width(), area.height()) ||
      !coverage.CreateBlank(area.width(), area.height()))
    return;
  // The amount cut off at the left or top is added to the source position. Icon 3 drawn at x = -5
  // starts reading at 192 + 5 = 197.
  const QPoint cell(2 * kToolIconWidth * index + (area.left() - point.x()), area.top() - point.y());
  for (int y = 0; y < area.height(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(target->constScanLine(area.top() + y));
    const int sy = cell.y() + y;
    for (int x = 0; x < area.width(); ++x) {
      back.SetPixel(x, y, from[area.left() + x]);
      const int sx = cell.x() + x;
      // Past the strips' edges the icon has no coverage.
      if (sy < iconStrip.Height() && sx < iconStrip.Width())
        icon.SetPixel(x, y, iconStrip.Pixel(sx, sy));
      if (sy < iconMask.Height() && sx < iconMask.Width())
        coverage.SetPixel(x, y, iconMask.Pixel(sx, sy));
    }
  }
  // The coverage must be in the icon's alpha before CompositePicture lays the icon over the copied
  // background.
  AlphaFromRed(&icon, &coverage);
  CompositePicture(&back, &icon, nullptr, true);
  for (int y = 0; y < area.height(); ++y) {
    auto* to = reinterpret_cast<uint32_t*>(target->scanLine(area.top() + y));
    // The alpha byte is forced to 255, so the area comes back opaque whatever the blend left
    // there.
    for (int x = 0; x < area.width(); ++x) to[area.left() + x] = back.Pixel(x, y) | 0xFF000000u;
  }
}

}  // namespace dantrel
