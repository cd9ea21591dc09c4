#include "ui/button.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "app/helpcommands.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "util/strings.h"

// ---- Button

bool Button::IsHoverAllowed(const QWidget* widget) { return ::IsHoverAllowed(widget); }

Button::Button(bool copyBackground, bool smallFace)
    : copyBackground_(copyBackground), smallFace_(smallFace) {
  // The face covers every pixel (over a copy of the parent's when asked).
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

Button::~Button() {
  // The tooltip is a child; it goes first so that it never sees a half
  // destroyed owner.
  delete tooltip_.data();
}

bool Button::Create(QWidget* parent, const QRect& rect, int id, const QString& caption) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  setFont(GetSkinPainter()->UIFont());
  SetCaption(caption);
  show();
  return true;
}

void Button::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  update();
}

void Button::SetIconIndex(int index) {
  if (iconIndex_ == index) return;
  iconIndex_ = index;
  update();
}

ToolTip& Button::EnsureToolTip() {
  if (!tooltip_) {
    tooltip_ = new ToolTip(this);
    tooltip_->SetHelpLinkSink([this](int) { OnHelpLink(); });
  }
  return *tooltip_;
}

void Button::SetToolTip(const QString& text) {
  ToolTip& tooltip = EnsureToolTip();
  helpId_ = 0;
  // The button has one tooltip: a new text replaces the old one.
  tooltip.RemoveAllTools();
  tooltip.AddTool(0, QString(), text, this);
}

void Button::SetCommandToolTip(int commandId) {
  QString title;
  int helpId = 0;
  const QString body = GetToolTipText(commandId, &helpId, &title);
  helpId_ = helpId;
  if (body.isEmpty()) return;
  ToolTip& tooltip = EnsureToolTip();
  tooltip.RemoveAllTools();
  // The tooltip shows its help link for a non-zero id; the link opens the
  // topic stored here. A command without a topic gets no link that would
  // lead nowhere.
  const int linkId = helpId_ != 0 ? std::max(1, id_) : 0;
  tooltip.AddTool(linkId, title, body, this);
}

bool Button::OnHelpLink() {
  if (helpId_ != 0) HelpCommands::ShowHelpTopic(helpId_);
  return true;
}

SkinFaceState Button::FaceState() const {
  if (!isEnabled()) return kFaceDisabled;
  if (pressed_) return inside_ ? kFacePressed : kFaceNormal;
  return inside_ ? kFaceHot : kFaceNormal;
}

QString Button::FaceCaption() const {
  if (iconIndex_ != -1) return QString();
  return AddCaptionIcon(caption_, !isEnabled());
}

void Button::paintEvent(QPaintEvent*) {
  // The face is composed off-screen and reaches the widget in one go.
  QImage face(size(), QImage::Format_ARGB32_Premultiplied);
  face.fill(GetSkinPainter()->Colour(SkinColour::kBackground));
  if (copyBackground_ && parentWidget()) {
    // The parent's own pixels under the button (without its other
    // children) are what the face is composed over.
    parentWidget()->render(&face, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  }
  {
    QPainter painter(&face);
    const SkinPainter& skin = *GetSkinPainter();
    const QRect r = rect();
    const QString text = FaceCaption();
    skin.DrawButtonFace(painter, r, text, FaceState(), smallFace_, copyBackground_);
    if (text.isEmpty() && iconIndex_ != -1) skin.DrawInlineIcon(painter, r, iconIndex_);
  }
  QPainter(this).drawImage(0, 0, face);
}

// The pointer moved to the point (own coordinates) without a press of its
// own, or while the press is held.
void Button::PointerAt(const QPoint& point) {
  const bool over = rect().contains(point);
  if (pressed_) {
    // The press holds the mouse: the face follows the pointer in and out.
    if (over != inside_) {
      inside_ = over;
      update();
    }
    return;
  }
  const bool hot = over && IsHoverAllowed(this);
  if (hot != inside_ || hot != tracking_) {
    inside_ = hot;
    tracking_ = hot;
    update();
  }
}

void Button::Press() {
  tracking_ = true;
  pressed_ = true;
  inside_ = true;
  setFocus(Qt::MouseFocusReason);
  update();
}

void Button::LoseMouse() {
  // A press that loses the mouse is over, wherever the pointer was: the
  // button must not stay pressed for a release that never comes.
  if (!tracking_ && !pressed_ && !inside_) return;
  tracking_ = false;
  pressed_ = false;
  inside_ = false;
  spaceDown_ = false;
  update();
}

void Button::PostClick() {
  const int id = id_ & 0xFFFF;
  QMetaObject::invokeMethod(
      this,
      [this, id] {
        if (sink_) sink_(id);
      },
      Qt::QueuedConnection);
}

void Button::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  PointerAt(event->position().toPoint());
}

void Button::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  Press();
}

void Button::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press like the first.
  mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !tracking_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  const bool over = rect().contains(event->position().toPoint());
  const bool wasPressed = pressed_;
  pressed_ = false;
  tracking_ = false;
  if (wasPressed && over) PostClick();
  // After the release the button is hot when the pointer is still over it.
  inside_ = over && IsHoverAllowed(this);
  tracking_ = inside_;
  update();
}

void Button::keyPressEvent(QKeyEvent* event) {
  // The space bar clicks a focused button on its release.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    spaceDown_ = true;
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Button::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    if (spaceDown_) {
      spaceDown_ = false;
      PostClick();
    }
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void Button::enterEvent(QEnterEvent* event) {
  PointerAt(event->position().toPoint());
  QWidget::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
  if (!pressed_ && (inside_ || tracking_)) {
    inside_ = false;
    tracking_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

void Button::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A disabled button gets no more mouse input: a press under way ends
    // without a click.
    if (!isEnabled()) LoseMouse();
    update();
  }
  QWidget::changeEvent(event);
}

bool Button::event(QEvent* event) {
  switch (event->type()) {
    // The mouse went to someone else: another window, a modal dialog, the
    // application deactivated, the button hidden.
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
      LoseMouse();
      break;
    case QEvent::FocusOut:
      spaceDown_ = false;
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// ---- ButtonList

ButtonList::ButtonList(QWidget* parent) : QWidget(parent) {
  // The background is filled by the list itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setSingleStep(kLineStep);
  scrollBar_->hide();
  connect(scrollBar_, &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(action); });
  connect(scrollBar_, &QAbstractSlider::valueChanged, this,
          [this](int value) { OnScrollValue(value); });
  setGeometry(0, 0, 1, 1);
  show();
}

ButtonList::~ButtonList() = default;

Toggle* ButtonList::AddButton(const QString& key, int commandId, std::unique_ptr<Bitmap> picture,
                              std::unique_ptr<Bitmap> alpha, const QString& caption) {
  const int height = picture ? kPictureButtonHeight : GetSkinPainter()->GetButtonHeight();
  int top = 0;
  for (const Toggle* button : buttons_) top += button->height() + kMargin;
  // The on state shows the checked face in the standard size.
  auto* button = new Toggle(true, false);
  button->Create(this, QRect(kMargin, top, ClientWidth() - 2 * kMargin, height), commandId,
                 caption.isNull() ? key : caption, false);
  if (picture) button->SetPicture(std::move(picture), std::move(alpha));
  button->SetCommandSink([this](int id) { OnButtonCommand(id); });
  buttons_.push_back(button);
  keys_.append(key);
  return button;
}

void ButtonList::ShowAll() {
  UpdateScrollBar();
  for (Toggle* button : buttons_) button->show();
}

Toggle* ButtonList::GetButton(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return buttons_[static_cast<size_t>(index)];
}

Toggle* ButtonList::FindButton(const QString& key) const {
  for (int i = 0; i < keys_.size(); ++i) {
    if (keys_[i].compare(key, Qt::CaseInsensitive) == 0) return buttons_[static_cast<size_t>(i)];
  }
  return nullptr;
}

void ButtonList::ReleaseAll() {
  for (Toggle* button : buttons_) button->SetChecked(false);
}

void ButtonList::OnButtonCommand(int id) {
  if (!notifyParent_ || id < kFirstCommand || id > kLastCommand) return;
  if (sink_) sink_(id);
}

int ButtonList::ClientWidth() const {
  return width() - (scrollBar_->isVisibleTo(this) ? scrollBar_->width() : 0);
}

int ButtonList::GetScrollPos() const { return scrollBar_->value(); }

void ButtonList::UpdateScrollBar() {
  int total = 0;
  for (const Toggle* button : buttons_) total += button->height() + kMargin;
  const int page = std::max(0, height());
  // The bar shows only when the buttons do not fit; the buttons then share
  // what it leaves of the width.
  const bool needed = total > page;
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
  scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
  scrollBar_->setVisible(needed);
  {
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setRange(0, std::max(0, total - page));
    scrollBar_->setPageStep(std::max(1, page));
    scrollBar_->setValue(0);
  }
  LayoutButtons();
}

void ButtonList::LayoutButtons() {
  laidOutPos_ = GetScrollPos();
  if (buttons_.empty()) return;
  const int width = ClientWidth() - 2 * kMargin;
  int top = 0;
  for (Toggle* button : buttons_) {
    const int height = button->height();
    button->setGeometry(kMargin, top - laidOutPos_, width, height);
    top += height + kMargin;
  }
}

void ButtonList::OnScrollAction(int action) {
  // A page is 80 pixels, whatever the thumb's size (which shows the client
  // height); the bar keeps the position within its range.
  switch (action) {
    case QAbstractSlider::SliderPageStepAdd:
      scrollBar_->setSliderPosition(scrollBar_->value() + kPageStep);
      break;
    case QAbstractSlider::SliderPageStepSub:
      scrollBar_->setSliderPosition(scrollBar_->value() - kPageStep);
      break;
    default:
      break;
  }
}

void ButtonList::OnScrollValue(int value) {
  if (value == laidOutPos_) return;
  LayoutButtons();
  update();
}

void ButtonList::paintEvent(QPaintEvent*) {
  // The buttons paint their own faces over this.
  QPainter painter(this);
  GetSkinPainter()->FillBackground(painter, rect());
}

void ButtonList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateScrollBar();
}
