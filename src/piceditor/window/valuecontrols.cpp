/*
 * Implements the dialog controls that paint themselves through the editor skin: a two-state
 * button, a colour picker built on it, and a slider with two spin buttons. The button grabs the
 * mouse while hovered and the picker while picking, so both keep checking who holds the grab to
 * notice that it was lost. A press on a spin button ends up in Slider::Step, and the slider's own
 * timer decides when the spin buttons are visible. Buttons report through PostCommand and the
 * slider through PostSliderChanged. The picture folder and the screen sampler are settings shared
 * by all the controls.
 */
#include "piceditor/window/valuecontrols.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "piceditor/app/app.h"
#include "piceditor/app/cursors.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/view.h"
#include "piceditor/ui/canvasdraw.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/window/editorskin.h"

namespace dantrel {

namespace {

// Magenta: the transparent colour of the thumb and arrow pictures.
constexpr uint32_t kValueControlsKey = 0x00FF00FFu;

QString& ValueControlsFolderSetting() {
  // A static inside the function is created on first use, so it does not depend on the order in
  // which files initialise their globals.
  static QString folder;
  return folder;
}

PickColor::ScreenSampler& ValueControlsSampler() {
  static PickColor::ScreenSampler sampler;
  return sampler;
}

QImage ValueControlsPicture(int id) {
  const QImage picture(EditorSkin::PicturePath(ValueControlPictureFolder(), id));
  // A picture that fails to load is returned null, and the paint code skips it.
  return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void SetValueControlPictureFolder(const QString& folder) {
  ValueControlsFolderSetting() = folder;
}

// The folder is read at each load, so a change does not affect pictures that a control already
// holds.
QString ValueControlPictureFolder() {
  const QString& folder = ValueControlsFolderSetting();
  return folder.isEmpty() ? EditorSkin::DefaultPictureFolder() : folder;
}

uint32_t ValueControlNowMs() {
  using namespace std::chrono;
  // Cutting the count to 32 bits makes it wrap after about 49.7 days. Unsigned subtraction of two
  // readings still gives the right elapsed time across one wrap.
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- Toggle ---------------------------------------------------------------------

Toggle::Toggle(const EditorSkin* skin, bool copyBackground, QWidget* parent)
    : QWidget(parent), skin_(skin), copyBackground_(copyBackground) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void Toggle::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void Toggle::SetIconIndex(int index) {
  iconIndex_ = index;
  // The strip is loaded only when an icon is first needed, and tried again on a later call as long
  // as it is still null. A negative index means a text button.
  if (index >= 0 && iconStrip_.IsNull())
    iconStrip_.LoadFromResource(EditorSkin::PicturePath(ValueControlPictureFolder(),
                                                        kIconStripId));
  update();
}

// Changes the state without posting a command, unlike a press by the user.
void Toggle::SetChecked(bool on) {
  if (on == on_) return;
  on_ = on;
  update();
}

void Toggle::OnToggled() {
  PostCommand(this, id_);
  update();
}

// Hovering goes together with holding the grab, so a hover flag without the grab means that
// something else took the mouse.
bool Toggle::CaptureWentElsewhere() const { return hover_ && QWidget::mouseGrabber() != this; }

void Toggle::OnCaptureLost() {
  if (!hover_) return;
  hover_ = false;
  update();
}

void Toggle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // The state flips before OnToggled, so whatever reacts to the toggle reads the new value.
  on_ = !on_;
  OnToggled();
}

void Toggle::mouseMoveEvent(QMouseEvent* event) {
  if (CaptureWentElsewhere()) {
    OnCaptureLost();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  if (!hover_) {
    if (!inside) return;
    // The grab makes sure that the move which leaves the button is still delivered here; without
    // it the hot look could stay on.
    grabMouse();
    hover_ = true;
    update();
  } else if (!inside) {
    if (QWidget::mouseGrabber() == this) releaseMouse();
    hover_ = false;
    update();
  }
}

void Toggle::hideEvent(QHideEvent* event) {
  // A hidden window keeps no capture.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  OnCaptureLost();
  QWidget::hideEvent(event);
}

void Toggle::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  // When the window loses activation the grab is given back, or the button would go on taking
  // mouse input meant for others.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && hover_) {
    if (QWidget::mouseGrabber() == this) releaseMouse();
    OnCaptureLost();
  }
  QWidget::changeEvent(event);
}

void Toggle::FillUnder(QImage* buffer) {
  // The skin gets the screen position so that its background lines up with what surrounds the
  // button.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  QPainter painter(buffer);
  if (skin_)
    skin_->FillBackground(painter, buffer->rect(), origin);
  else
    painter.fillRect(buffer->rect(), palette().window());
  // The painter has to finish before render() below paints into the same image.
  painter.end();
  // What the window under the button paints there, its other children
  // left out.
  QWidget* under = parentWidget();
  // Asking only for the window background leaves out child widgets. Otherwise the parent would
  // paint this button again from inside its own painting.
  if (copyBackground_ && under)
    under->render(buffer, QPoint(0, 0), QRegion(geometry()), QWidget::DrawWindowBackground);
}

void Toggle::DrawItem(QImage* buffer) {
  const QRect rect = buffer->rect();
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  FillUnder(buffer);
  QPainter painter(buffer);
  // Only a text button hands its caption to the face painter.
  const QString faceText = iconIndex_ < 0 ? caption_ : QString();
  // The order sets the priority: a disabled button looks disabled even when checked, and a checked
  // one shows no hot look.
  if (skin_) {
    if (!isEnabled())
      skin_->DrawButtonDisabled(painter, rect, faceText, copyBackground_, origin);
    else if (on_)
      skin_->DrawButtonPressed(painter, rect, faceText, copyBackground_, origin);
    else if (hover_)
      skin_->DrawButtonHot(painter, rect, faceText, copyBackground_, origin);
    else
      skin_->DrawButtonNormal(painter, rect, faceText, copyBackground_, origin);
  }
  if (iconIndex_ < 0) return;
  DrawToolbarIcon(&painter, 0, 0, rect, caption_.isEmpty(), iconIndex_, iconStrip_);
  if (caption_.isEmpty()) return;
  const bool enabled = isEnabled();
  painter.setFont(skin_ ? skin_->DialogFont() : font());
  painter.setPen(enabled ? EditorSkin::EnabledTextColor() : EditorSkin::DisabledTextColor());
  painter.setBackgroundMode(Qt::TransparentMode);
  // The caption is centred in the space to the right of the icon, not in the whole button.
  const QRect textRect(rect.left() + kIconCaptionLeft, rect.top(),
                       rect.width() - kIconCaptionLeft, rect.height());
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void Toggle::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QImage buffer(size(), QImage::Format_RGB32);
  if (buffer.isNull()) return;
  DrawItem(&buffer);
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}

// ---- PickColor ----------------------------------------------------------------------

PickColor::PickColor(const EditorSkin* skin, QWidget* parent) : Toggle(skin, true, parent) {}

PickColor::~PickColor() {
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

void PickColor::OnToggled() { StartPicking(); }

void PickColor::StartPicking() {
  // A press that unchecks the button arrives here too and must not start a pick.
  if (!IsChecked()) {
    picking_ = false;
    return;
  }
  App* app = App::Instance();
  const QCursor cursor = app ? app->Cursors().Get(kPickCursor) : QCursor(Qt::CrossCursor);
  setCursor(cursor);
  // With the grab, mousePressEvent also receives clicks that land outside the button, and PickAt
  // turns those into a colour.
  grabMouse(cursor);
  picking_ = true;
  update();
}

void PickColor::EndPicking() {
  if (!picking_) return;
  // The flag is cleared before the grab is released, so anything that runs during the release
  // finds the pick already over.
  picking_ = false;
  unsetCursor();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  update();
}

// Asking can change the state: when no widget holds the mouse, the pick is taken as over and its
// flag cleared.
bool PickColor::IsPicking() {
  if (picking_ && QWidget::mouseGrabber() != nullptr) return true;
  picking_ = false;
  return false;
}

void PickColor::OnCaptureLost() {
  if (picking_) {
    picking_ = false;
    unsetCursor();
    update();
  }
  Toggle::OnCaptureLost();
}

void PickColor::mouseMoveEvent(QMouseEvent* event) {
  // The hover logic is skipped during a pick, because it would release the grab as soon as the
  // pointer left the button.
  if (picking_) {
    if (QWidget::mouseGrabber() != this) OnCaptureLost();
    return;
  }
  Toggle::mouseMoveEvent(event);
}

void PickColor::mousePressEvent(QMouseEvent* event) {
  // A pick whose grab was lost is closed first, so this press counts as an ordinary toggle.
  if (picking_ && QWidget::mouseGrabber() != this) OnCaptureLost();
  if (!picking_) {
    Toggle::mousePressEvent(event);
    return;
  }
  // The right button cancels: the stored colour stays and no command is posted.
  if (event->button() == Qt::RightButton) {
    EndPicking();
    return;
  }
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  PickAt(event->globalPosition().toPoint());
}

// Reads the colour from the picture itself rather than from the screen, so zoom and overlays do
// not change it. It gives nothing when the point is not over a visible picture pixel, and PickAt
// then samples the screen.
std::optional<uint32_t> PickColor::PictureColorAt(const QPoint& globalPoint) const {
  QWidget* under = QApplication::widgetAt(globalPoint);
  CanvasWidget* canvas = nullptr;
  // The widget under the pointer is often an inner one such as the canvas's viewport, so the
  // search climbs through the parents.
  for (QWidget* w = under; w && !canvas; w = w->parentWidget())
    canvas = dynamic_cast<CanvasWidget*>(w);
  // The main window stands for its canvas.
  if (!canvas && under && under->isWindow()) canvas = under->findChild<CanvasWidget*>();
  if (!canvas) return std::nullopt;
  View* view = canvas->CanvasView();
  if (!view) return std::nullopt;
  const QPoint client = canvas->viewport()->mapFromGlobal(globalPoint);
  // A point beside the canvas (over the main window's bars) would map to
  // picture pixels that are not on show: they are not what the user points at.
  if (!view->ContainsClientPoint(client)) return std::nullopt;
  // A source picture set on the control takes precedence over the current scene's picture.
  const Image* picture = source_;
  if (!picture) {
    App* app = App::Instance();
    Scene* scene = app ? app->CurrentScene() : nullptr;
    picture = scene ? scene->Picture() : nullptr;
  }
  if (!picture || picture->IsNull()) return std::nullopt;
  const QPoint at = view->ViewToImage(client);
  // The canvas can show area beyond the picture, where the mapped position falls outside its
  // pixels.
  if (at.x() < 0 || at.y() < 0 || at.x() >= picture->Width() || at.y() >= picture->Height())
    return std::nullopt;
  return picture->GetPixelColor(at.x(), at.y());
}

void PickColor::PickAt(const QPoint& globalPoint) {
  QWidget* under = QApplication::widgetAt(globalPoint);
  // widgetAt gives null where none of the application's widgets lies under the point, and the
  // button's own rectangle then decides.
  const bool onSelf = under ? under == this : rect().contains(mapFromGlobal(globalPoint));
  std::optional<uint32_t> taken = PictureColorAt(globalPoint);
  EndPicking();
  // A click on the button itself with no picture colour there only ends the pick.
  if (onSelf && !taken) return;
  if (!taken) taken = SampleScreen(globalPoint);
  // If sampling fails too, the earlier colour stays, and the command is still posted for a click
  // outside the button.
  if (taken) color_ = *taken;
  if (!onSelf) PostCommand(this, Id());
}

// Hands back the previous sampler so that the caller can restore it.
PickColor::ScreenSampler PickColor::SetScreenSampler(ScreenSampler sampler) {
  ScreenSampler old = std::move(ValueControlsSampler());
  ValueControlsSampler() = std::move(sampler);
  return old;
}

std::optional<uint32_t> PickColor::SampleScreen(const QPoint& globalPoint) {
  // An installed sampler replaces the screen grab completely; even an empty result from it is
  // final.
  if (const ScreenSampler& sampler = ValueControlsSampler()) return sampler(globalPoint);
  QScreen* screen = QGuiApplication::screenAt(globalPoint);
  if (!screen) return std::nullopt;
  // grabWindow counts from the screen's own corner. On a screen that starts at (1920, 0), the
  // point (2000, 50) becomes (80, 50).
  const QPoint local = globalPoint - screen->geometry().topLeft();
  const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) return std::nullopt;
  const QRgb rgb = pixel.pixel(0, 0);
  // Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
  return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
         static_cast<uint32_t>(qBlue(rgb)) << 16;
}

// ---- SpinButton ------------------------------------------------------------------------

SpinButton::SpinButton(int normalPictureId, int pressedPictureId)
    : normalId_(normalPictureId), pressedId_(pressedPictureId) {
  hide();
}

bool SpinButton::Create(Slider* slider, const QRect& rect, int id) {
  if (!slider) return false;
  slider_ = slider;
  id_ = id;
  normal_ = ValueControlsPicture(normalId_);
  pressedPicture_ = ValueControlsPicture(pressedId_);
  setParent(slider);
  setCursor(Qt::ArrowCursor);
  setGeometry(rect);
  hide();
  return true;
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  pressed_ = true;
  // The press itself makes no step. A short click steps once, in Release, and the timer adds steps
  // only while the button is held.
  lastStep_ = Now();
  timer_.start(kRepeatTimerMs, this);
  update();
}

void SpinButton::OnRepeatTimer() {
  if (!pressed_ || !slider_) return;
  const uint32_t now = Now();
  if (now - lastStep_ > kFirstRepeatMs) {
    slider_->Step(id_, true);
    // Backdating shortens the later waits to the first delay minus the backdate. If these were 500
    // and 400, steps after the first would follow once more than 100 ms had passed.
    lastStep_ = now - kRepeatBackdateMs;
  }
}

void SpinButton::Release() {
  // Release can be reached from both the mouse and hideEvent; this check keeps one press from
  // making its final step twice.
  if (!pressed_) return;
  pressed_ = false;
  timer_.stop();
  if (slider_) slider_->Step(id_, false);
  update();
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  Release();
}

void SpinButton::hideEvent(QHideEvent* event) {
  // Hiding takes the mouse away: the press ends as a release would.
  Release();
  QWidget::hideEvent(event);
}

void SpinButton::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId())
    OnRepeatTimer();
  else
    QWidget::timerEvent(event);
}

void SpinButton::paintEvent(QPaintEvent*) {
  const QImage& picture = pressed_ ? pressedPicture_ : normal_;
  if (picture.isNull()) return;
  QPainter painter(this);
  TransparentBlit(&painter, picture, 0, (height() - picture.height()) / 2, picture.rect(),
                  kValueControlsKey);
}

// ---- Slider ----------------------------------------------------------------------------------

Slider::Slider(const EditorSkin* skin)
    : skin_(skin), thumb_(ValueControlsPicture(kThumbId)), rightSpin_(2059, 2058),
      leftSpin_(2057, 2056) {}

// The spin buttons are members as well as child widgets. Members are destroyed before the QWidget
// base, so they leave the child list before Qt would delete the children.
Slider::~Slider() { timer_.stop(); }

bool Slider::CreateFromPlaceholder(QWidget* placeholder, int id, int minimum, int maximum) {
  QWidget* dialog = placeholder ? placeholder->parentWidget() : nullptr;
  if (!dialog) return false;
  clamp_ = true;
  id_ = id;
  setParent(dialog);
  setGeometry(placeholder->geometry());
  // The spin buttons take their places from the slider's size, so the geometry has to be set
  // first.
  LayoutSpinButtons();
  timer_.start(kHoverTimerMs, this);
  minimum_ = minimum;
  maximum_ = maximum;
  show();
  placeholder->hide();
  // The placeholder stays in the dialog, hidden and disabled, so it cannot take input in the
  // slider's place.
  placeholder->setEnabled(false);
  return true;
}

void Slider::LayoutSpinButtons() {
  const int h = height();
  leftSpin_.Create(this, QRect(0, 0, kSpinWidth, h), kLeftSpinId);
  rightSpin_.Create(this, QRect(width() - kSpinWidth, 0, kSpinWidth, h), kRightSpinId);
  spinsShown_ = false;
}

void Slider::resizeEvent(QResizeEvent* event) {
  // Before Create has run, the spin buttons are not children of the slider and need no placing.
  if (leftSpin_.parentWidget() == this) {
    leftSpin_.setGeometry(0, 0, kSpinWidth, height());
    rightSpin_.setGeometry(width() - kSpinWidth, 0, kSpinWidth, height());
  }
  QWidget::resizeEvent(event);
}

int Slider::Clamped(int value) const {
  if (!clamp_) return value;
  // An inverted range keeps the minimum, as the thumb's place does.
  return std::max(minimum_, std::min(value, maximum_));
}

// A value set by the program is clamped and repainted but not reported; reports come from dragging
// and stepping.
void Slider::SetValue(int value) {
  value = Clamped(value);
  if (value == value_) return;
  value_ = value;
  update();
}

void Slider::DDX(bool save, int* value) {
  if (!value) return;
  if (save)
    *value = value_;
  else
    SetValue(*value);
}

// Maps a pixel to the nearest value. With a track of 101 and a range of 0..4, a point 25 pixels
// into the track gives num = 100, and (100 + 50) / 101 = 1. The 64-bit arithmetic keeps a wide
// range from overflowing int.
int Slider::ValueAtPoint(int x, int width, int minimum, int maximum) {
  const int64_t track = int64_t(width) - 2 * kTrackInset - 1;
  // A slider too narrow for a track has only its minimum.
  if (track <= 0) return minimum;
  const int64_t num = (int64_t(maximum) - minimum) * (int64_t(x) - kTrackInset);
  // Nearest integer, halves away from zero.
  const int64_t half = track / 2;
  const int64_t q = num >= 0 ? (num + half) / track : -((-num + half) / track);
  // Taking the larger of the two limits keeps the clamp's bounds in order even for an inverted
  // range, which then yields its minimum.
  const int64_t v = std::clamp<int64_t>(int64_t(minimum) + q, minimum, std::max(minimum, maximum));
  return static_cast<int>(v);
}

// Goes the other way, from value to pixel, and cuts off the fraction: value 1 of 0..4 on a track
// of 101 lies at 25.25, so 25 pixels past the inset. An empty range returns early, which also
// avoids dividing by zero. Values outside the range are drawn at its ends.
int Slider::ThumbCentreX(int width, int value, int minimum, int maximum) {
  if (maximum <= minimum) return kTrackInset;
  const int64_t v = std::clamp<int64_t>(value, minimum, maximum);
  const float f = static_cast<float>(double(v - minimum) / (double(maximum) - minimum));
  const float along = static_cast<float>(width - 2 * kTrackInset - 1) * f;
  return kTrackInset + static_cast<int>(std::trunc(along));
}

void Slider::TrackToPoint(int x) {
  const int value = ValueAtPoint(x, width(), minimum_, maximum_);
  // Moves that stay on the same value are not reported, so a slow drag does not flood the
  // receiver.
  if (value == value_) return;
  value_ = value;
  update();
  OnValueChanged();
}

void Slider::Step(int spinId, bool /*notify*/) {
  // The sum is formed in 64 bits and cut back to int, so a step up from the largest int stays
  // there instead of wrapping.
  const int64_t moved = int64_t(value_) + (spinId == kRightSpinId ? step_ : -int64_t(step_));
  const int next = static_cast<int>(
      std::clamp<int64_t>(moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  const int value = Clamped(next);
  if (value != value_) {
    value_ = value;
    update();
  }
  // Every step is reported, even when the value is already at its limit and did not change.
  OnValueChanged();
}

void Slider::OnValueChanged() { PostSliderChanged(this, id_); }

void Slider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  dragging_ = true;
  TrackToPoint(event->position().toPoint().x());
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) TrackToPoint(event->position().toPoint().x());
}

void Slider::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  // The end of a drag is reported once more even without a new value, so the receiver hears after
  // the last movement.
  OnValueChanged();
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndDrag();
}

void Slider::hideEvent(QHideEvent* event) {
  // Hiding takes the mouse away: a drag ends there.
  EndDrag();
  QWidget::hideEvent(event);
}

void Slider::OnHoverTimer() {
  // A held spin button has the mouse too.
  if (QWidget::mouseGrabber() || dragging_ || leftSpin_.IsPressed() || rightSpin_.IsPressed())
    return;
  // The cursor is polled because the visible spin buttons cover part of the slider and receive the
  // mouse events there.
  const bool over = rect().contains(mapFromGlobal(QCursor::pos()));
  if (over == spinsShown_) return;
  const bool show = over && isEnabled();
  leftSpin_.setVisible(show);
  rightSpin_.setVisible(show);
  // This remembers whether the pointer is over the slider, not whether the buttons are visible, so
  // a disabled slider does not repeat the calls above at every tick.
  spinsShown_ = over;
}

void Slider::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId())
    OnHoverTimer();
  else
    QWidget::timerEvent(event);
}

void Slider::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QImage buffer(size(), QImage::Format_RGB32);
  if (buffer.isNull()) return;
  const QRect client = buffer.rect();
  {
    // This painter lives in its own block so that it has finished before PaintBar works on the
    // same buffer.
    QPainter painter(&buffer);
    if (skin_)
      skin_->FillBackground(painter, client, mapToGlobal(QPoint(0, 0)));
    else
      painter.fillRect(client, palette().window());
  }
  if (skin_) skin_->PaintBar(buffer, client);
  // A disabled slider shows its bar without a thumb.
  if (isEnabled() && !thumb_.isNull()) {
    QPainter painter(&buffer);
    const int left = ThumbCentreX(width(), value_, minimum_, maximum_) - thumb_.width() / 2;
    const int top = (height() - thumb_.height()) / 2;
    TransparentBlit(&painter, thumb_, left, top, thumb_.rect(), kValueControlsKey);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}

}  // namespace dantrel
