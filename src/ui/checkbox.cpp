/*
 * Implements a check box, a colour swatch and a small 3-D preview, whose setters store state and
 * call update(), leaving the drawing to the next paint event. The check box paints straight onto
 * itself, while the other two first compose a QImage and then copy it to the window. Clicks end in
 * a direct call of the command sink, after the control's own state has been changed. The swatch
 * polls the pointer with a timer that runs only once one of its two create methods has been
 * called. The preview borrows program-wide state for each render: the automatic dimension setting
 * and the main view's camera.
 */
#include "ui/checkbox.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/helpcommands.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/model.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"

namespace {

// The check box's square and the gap to its caption.
constexpr int kBoxSize = 13;
constexpr int kCaptionGap = 5;

// The field of view of the perspective camera, in radians; one the
// projection cannot take falls back to the default.
constexpr float kDefaultFovDegrees = 60.0f;
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

// ---------------------------------------------------------------------------
// Checkbox

Checkbox::Checkbox(bool triState) : triState_(triState) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(GetUiMetrics().font);
  // The box advances its own state: the click is the only one to change it.
  setCheckable(false);
  // clicked comes from the mouse, the space bar and click() alike, so all of them share one path.
  // SetState does not emit it, so a change made by the program never reaches the sink.
  connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

// The QPointer reads null if the tooltip has already been destroyed, so this never deletes it
// twice.
Checkbox::~Checkbox() { delete tooltip_.data(); }

bool Checkbox::Create(QWidget* parent, const QRect& rect, int id, const QString& caption) {
  if (!parent) return false;
  // setParent leaves a widget hidden, which is why show() has to follow.
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  setFont(GetUiMetrics().font);
  setText(caption);
  show();
  return true;
}

void Checkbox::TakeOver() { setFont(GetUiMetrics().font); }

void Checkbox::SetState(int state) {
  if (state != kChecked && state != kUnchecked && state != kIndeterminate) return;
  if (state == state_) return;
  state_ = state;
  update();
}

// A mixed state does not survive a round trip: saving gives false, and loading that false sets the
// box to unchecked. DDXState keeps all three codes.
void Checkbox::DDX(bool saving, Checkbox* box, bool& value) {
  if (saving) {
    value = box != nullptr && box->GetState() == kChecked;
  } else if (box) {
    box->SetState(value ? kChecked : kUnchecked);
  }
}

void Checkbox::DDXState(bool saving, Checkbox* box, int& state) {
  if (!box) return;
  if (saving) {
    state = box->GetState();
  } else {
    box->SetState(state);
  }
}

void Checkbox::SetCommandToolTip(int commandId) {
  QString title;
  const QString body = GetToolTipText(commandId, &helpId_, &title);
  if (body.isEmpty()) return;
  // The tooltip and its link handler are made once. The handler reads helpId_ at the time of the
  // click, so a later call for another command changes the topic without a new handler.
  if (!tooltip_) {
    tooltip_ = new ToolTip(this);
    // The link opens the help topic the box keeps, not the tool's number.
    tooltip_->SetHelpLinkSink([this](int) {
      if (helpId_ != 0) HelpCommands::ShowHelpTopic(helpId_);
    });
  }
  // The control id stands in the help-id place, so the link always shows.
  tooltip_->AddTool(id_, title, body, this);
}

ToolTip* Checkbox::GetToolTip() const { return tooltip_.data(); }

void Checkbox::OnClicked() {
  // Unchecked goes to checked; checked and a mixed state set by the
  // program both go to unchecked.
  state_ = state_ == kUnchecked ? kChecked : kUnchecked;
  setFocus(Qt::MouseFocusReason);
  update();
  // The state is already the new one here, so the sink can read it with GetState(). Only the low
  // 16 bits of the id are sent: 0x12345 arrives as 0x2345.
  if (sink_) sink_(id_ & 0xFFFF);
}

QSize Checkbox::sizeHint() const {
  const QFontMetrics metrics(font());
  // A caption 40 pixels wide in a font 16 high gives 13 + 5 + 40 + 2 = 60 by max(13, 16) + 2 = 18.
  return QSize(kBoxSize + kCaptionGap + metrics.horizontalAdvance(text()) + 2,
               std::max(kBoxSize, metrics.height()) + 2);
}

bool Checkbox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void Checkbox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPainter* skin = GetSkinPainter();
  skin->FillBackground(painter, rect());

  const QRect box(0, (height() - kBoxSize) / 2, kBoxSize, kBoxSize);
  painter.fillRect(box, skin->Colour(isEnabled() ? SkinColour::kFieldBackground
                                                 : SkinColour::kBackground));
  skin->DrawSunkenFrame(painter, box);
  const QColor mark = skin->Colour(isEnabled() ? SkinColour::kMark : SkinColour::kDisabledText);
  if (state_ == kChecked) {
    painter.setPen(QPen(mark, 2));
    const QPoint points[3] = {box.topLeft() + QPoint(3, 6), box.topLeft() + QPoint(5, 8),
                              box.topLeft() + QPoint(9, 3)};
    painter.drawPolyline(points, 3);
  } else if (state_ == kIndeterminate) {
    // Three pixels off each side of the 13-pixel square leave a 7 x 7 block in the middle.
    painter.fillRect(box.adjusted(3, 3, -3, -3),
                     isEnabled() ? skin->Colour(SkinColour::kMixedMark) : mark);
  }

  const QRect textRect = rect().adjusted(kBoxSize + kCaptionGap, 0, 0, 0);
  painter.setFont(font());
  painter.setPen(skin->TextColour(isEnabled()));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  painter.drawText(textRect, flags, text());
  if (hasFocus() && !text().isEmpty()) {
    // The focus frame hugs the measured text, one pixel wider on the left and right, and is
    // clipped so that a long caption cannot push it past the control's edge.
    const QRect bounds = painter.boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0);
    skin->DrawFocusRect(painter, bounds.intersected(rect().adjusted(0, 0, -1, -1)));
  }
}

// ---------------------------------------------------------------------------
// ColorWindow

ColorWindow::ColorWindow(bool alwaysShow) : alwaysShow_(alwaysShow) {
  // The face covers the whole window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(GetUiMetrics().font);
}

ColorWindow::~ColorWindow() = default;

bool ColorWindow::Create(QWidget* parent, const QRect& rect, uint32_t colour, int id) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  SetColor(colour);
  show();
  StartTimer();
  return true;
}

bool ColorWindow::CreateFromPlaceholder(QWidget* placeholder, int id, uint32_t colour) {
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  const QRect rect = placeholder->geometry();
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  // The colour is set before show(), so the first paint already has it. The placeholder is only
  // hidden, and still belongs to its parent.
  SetColor(colour);
  placeholder->hide();
  show();
  StartTimer();
  return true;
}

void ColorWindow::StartTimer() {
  // A repeated create call reuses the timer. A second connection would run UpdateHover twice per
  // tick.
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { UpdateHover(); });
  }
  timer_->start(kHoverInterval);
}

void ColorWindow::SetColor(uint32_t colour) {
  colour_ = colour;
  update();
}

void ColorWindow::UpdateHover() {
  bool hover = false;
  if (isEnabled() && isVisible() && IsHoverAllowed(this))
    hover = rect().contains(mapFromGlobal(QCursor::pos()));
  // The timer asks ten times a second, so without this test the swatch would repaint constantly
  // even when nothing had changed.
  if (hover == hover_) return;
  hover_ = hover;
  update();
}

QImage ColorWindow::ComposeFace() const {
  QImage face(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
  const SkinPainter* skin = GetSkinPainter();
  face.fill(skin->Colour(SkinColour::kBackground));
  QPainter painter(&face);
  skin->DrawImage(painter, skin->FindImage(kFramePicture), QPoint(0, 0), false);
  // The test covers all 32 bits: 0 leaves the bare frame, while 0xFF000000 draws a black swatch.
  // The hover frame is nested inside, so a swatch that shows no colour shows no highlight either.
  if (alwaysShow_ || (colour_ != 0 && isEnabled())) {
    const QColor colour((colour_ >> 16) & 0xFF, (colour_ >> 8) & 0xFF, colour_ & 0xFF);
    // Both corners are inclusive: (2, 2) to (120, 25), which is 119 x 24 pixels. drawRect with a
    // 1-pixel pen covers one pixel more than the rectangle's width and height, hence the -1
    // adjustments below.
    const QRect swatch(QPoint(2, 2), QPoint(kFaceWidth - 3, kFaceHeight - 3));
    painter.fillRect(swatch, colour);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(skin->Colour(SkinColour::kSwatchOutline), 1));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (hover_) {
      // A 2-pixel frame just inside the outline.
      painter.setPen(QPen(skin->Colour(SkinColour::kSwatchHover), 1));
      const QRect outer = swatch.adjusted(1, 1, -1, -1);
      painter.drawRect(outer.adjusted(0, 0, -1, -1));
      painter.drawRect(outer.adjusted(1, 1, -2, -2));
    }
  }
  return face;
}

void ColorWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Stretched to the window without smoothing.
  painter.drawImage(rect(), ComposeFace());
}

void ColorWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // The base class ignores the event, which lets it travel on to the parent.
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // The swatch reports on the press itself, where the check box waits for a completed click.
  if (sink_) sink_(id_ & 0xFFFF);
}

void ColorWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    UpdateHover();
    // UpdateHover repaints only when the hover flag flips, but the face also depends on the
    // enabled state, so it needs a repaint of its own.
    update();
  }
}

// ---------------------------------------------------------------------------
// CameraWindow

CameraWindow::CameraWindow() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(GetUiMetrics().font);
}

CameraWindow::~CameraWindow() = default;

bool CameraWindow::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  show();
  return true;
}

void CameraWindow::SetCamera(const Point3& eye, const Point3& target, const Point3& up) {
  camera_.LookAt(eye, target, up);
  hasCamera_ = true;
  update();
}

void CameraWindow::SetOrbit(const Point3& point, float firstAngle, float secondAngle) {
  camera_.SetOrbit(point, firstAngle, secondAngle);
  hasCamera_ = true;
  update();
}

void CameraWindow::ClearCamera() {
  // camera_ keeps its old values. Only this flag decides whether a preview is rendered, so setting
  // a model without a camera still shows the plain background.
  hasCamera_ = false;
  update();
}

void CameraWindow::SetModel(Model* model) {
  model_.Set(model);
  update();
}

QSize CameraWindow::RenderSize() const {
  // A zero-sized window would give the projection no aspect.
  return QSize(std::max(1, width()), std::max(1, height()));
}

QImage CameraWindow::ComposePicture() {
  QImage picture(RenderSize(), QImage::Format_RGB32);
  picture.fill(GetSkinPainter()->Colour(SkinColour::kBackground));
  // This must come before the painter below is made: RenderPreview opens its own painter on the
  // same image, and an image takes only one active painter at a time. Its result can be ignored
  // because a failure leaves the background fill untouched, and the frame goes on top either way.
  if (hasCamera_) RenderPreview(picture);
  QPainter painter(&picture);
  GetSkinPainter()->DrawSunkenFrame(painter, picture.rect());
  return picture;
}

bool CameraWindow::RenderPreview(QImage& picture) {
  Device* device = GetDevice();
  if (!device) return false;
  const int width = picture.width();
  const int height = picture.height();
  // RenderSize keeps the height at 1 or more, so this cannot divide by zero. A 160 x 120 picture
  // gives 1.333.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);

  const bool modelOnly = model_.Get() != nullptr;
  const float nearPlane = modelOnly ? kModelNear : View::kPerspNear;
  const float farPlane = modelOnly ? kModelFar : View::kPerspFar;

  // The dimensions would follow the preview camera: off while it renders.
  Settings* settings = GetSettings();
  const bool autoDim = settings ? settings->autoDim : false;
  if (settings) settings->SetAutoDim(false);

  float fovDegrees = settings ? settings->perspFov : kDefaultFovDegrees;
  // The value is in degrees until the projection call converts it. Writing the range test as a
  // negation also sends NaN to the default, since every comparison with NaN is false.
  if (!(fovDegrees > 0.0f && fovDegrees < 180.0f)) fovDegrees = kDefaultFovDegrees;
  const Camera camera = camera_;
  Matrix4 projection;
  MakePerspectiveMatrix(projection, fovDegrees * kDegreesToRadians, aspect, nearPlane, farPlane);

  // The view's camera follows the preview's while it renders, so that the
  // view-dependent work of the renderer is done for the preview.
  const Point3 eye = camera.EyePosition();
  const Matrix4& inverse = camera.InverseView();
  // The viewing direction is the third row of the inverse view matrix. With the eye at the origin
  // and a direction of (0, 0, 1), the target becomes (0, 0, 10).
  Point3 direction(inverse(2, 0), inverse(2, 1), inverse(2, 2));
  direction.Normalize();
  const Point3 target = eye + direction * kTargetDistance;
  AppServices* services = GetAppServices();
  const int tag = services ? static_cast<int>(services->NextRunningNumber()) : 0;
  // The guard has to be a named local: it lives until the function returns and so spans the
  // off-screen render below.
  ViewHistoryGuard history(GetView(), View::kSlotPerspective, eye, target, true, tag);

  OffscreenRequest request;
  request.view = camera.View();
  request.projection = projection;
  request.model = model_.Get();
  if (!modelOnly) {
    request.draw = [](RenderContext& context) {
      if (Scene* scene = GetScene()) scene->Render(context);
    };
  }
  request.width = width;
  request.height = height;
  request.aspect = aspect;
  request.clearColour = SkinRgb(SkinColour::kCameraBackground);
  const QImage rendered = device->RenderOffscreen(request, nullptr);

  // Restored before the null check, so a failed render does not leave automatic dimensions
  // switched off. A new early return between the switch-off and this line would have to restore it
  // too.
  if (settings) settings->SetAutoDim(autoDim);
  if (rendered.isNull()) return false;
  QPainter painter(&picture);
  painter.drawImage(QPoint(0, 0), rendered);
  return true;
}

void CameraWindow::paintEvent(QPaintEvent*) {
  // Every paint event runs a complete render when a camera is set, so each extra update() on this
  // window is costly.
  const QImage picture = ComposePicture();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture);
}

void CameraWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // An id of 0 keeps this window silent, whereas the other two controls report a click with id 0
  // as well.
  if (id_ != 0 && sink_) sink_(id_ & 0xFFFF);
}
