// The window side of the view: its children (the two rulers, the ruler
// origin, the plan scroll bars and the viewport), their layout, the scroll
// bars that move the Top-Down camera across the drawing, the keyboard focus
// and files dropped on the view.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "ui/rulerbar.h"
#include "util/edition.h"

namespace {

// The scroll range of both bars: positions 0 to 999 with the page.
constexpr int kScrollRange = 1000;
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;
// The smallest viewport the layout gives.
constexpr int kMinViewportSide = 4;
// The question asked before a changed design is replaced.
constexpr int kSaveBeforeOpenPrompt = 6205;

// The Windows scroll codes the bars' actions are turned into.
enum ScrollCode {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
  kEndScroll = 8,
};

int ScrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kLineDown;
    case QAbstractSlider::SliderPageStepSub: return kPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kPageDown;
    case QAbstractSlider::SliderMove: return kThumbTrack;
    case QAbstractSlider::SliderToMinimum: return kTop;
    case QAbstractSlider::SliderToMaximum: return kBottom;
    default: return kEndScroll;
  }
}

bool IsMainFrameSizing() {
  const AppWin* frame = AppWin::Get();
  return frame != nullptr && frame->IsInSizeMove();
}

bool RulersWanted(int activeSlot) {
  // The photo edition has no rulers.
  if (IsPhotoEdition()) return false;
  const Settings* settings = GetSettings();
  return settings != nullptr && settings->showRulers && activeSlot != View::kSlotPerspective;
}

// The page of the scroll bars for a camera height over a drawing of the
// given width: the plan shows twice the height across, so at a height of
// half the width or more the page is half the range.
int ScrollPageFor(float eyeHeight, float extentX) {
  double ratio = extentX * 0.5 / static_cast<double>(eyeHeight);
  if (!(ratio >= 1.0)) ratio = 1.0;  // also a camera at or below the ground
  const double page = std::trunc(kScrollRange / 2 / ratio);
  return std::clamp(static_cast<int>(page), 0, kScrollRange - 1);
}

double Clamp01(double value) {
  if (!(value >= 0.0)) return 0.0;
  return std::min(value, 1.0);
}

}  // namespace

// ---- Children and layout.

void View::CreateRulers() {
  hRuler_ = new RulerBar(RulerBar::kHorizontal, this);
  vRuler_ = new RulerBar(RulerBar::kVertical, this);
  rulerOrigin_ = new RulerOrigin(this);
  const int d = GetRulerSize();
  rulerOrigin_->setGeometry(0, 0, d, d);
  rulerOrigin_->SetCommandSink([](int command) {
    if (AppWin* frame = AppWin::Get()) frame->SendCommand(command);
  });
  // The rulers appear once the view knows its mode.
  hRuler_->hide();
  vRuler_->hide();
  rulerOrigin_->hide();
}

void View::CreateChildren() {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // The photo edition's plan is the photograph, edge to edge: it makes no
  // rulers and no ruler origin (everything below checks for them).
  if (!IsPhotoEdition()) CreateRulers();
  hScroll_ = new QScrollBar(Qt::Horizontal, this);
  vScroll_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {hScroll_, vScroll_}) {
    bar->setRange(0, kScrollRange - 1);
    bar->setSingleStep(kLineStep);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
  }
  connect(hScroll_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    OnHScroll(ScrollCodeOf(action), hScroll_->sliderPosition());
  });
  connect(vScroll_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    OnVScroll(ScrollCodeOf(action), vScroll_->sliderPosition());
  });
  UpdateScrollBars();

  viewport_ = new Viewport(this);
  viewport_->setGeometry(0, 0, 32, 32);
}

void View::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void View::LayoutChildren() {
  if (IsInPlaceActive()) return;
  UpdateScrollBars();
  if (!viewport_ || width() <= 0 || height() <= 0) return;
  // The scroll bars take the right and bottom edges while they show.
  const bool bars = hScroll_ != nullptr && !hScroll_->isHidden();
  const int barHeight = bars ? hScroll_->sizeHint().height() : 0;
  const int barWidth = bars ? vScroll_->sizeHint().width() : 0;
  const int clientWidth = std::max(width() - barWidth, 0);
  const int clientHeight = std::max(height() - barHeight, 0);
  if (bars) {
    hScroll_->setGeometry(0, clientHeight, clientWidth, barHeight);
    vScroll_->setGeometry(clientWidth, 0, barWidth, clientHeight);
  }

  const bool rulers = RulersWanted(activeSlot_) && !viewport_->isHidden();
  const int d = GetRulerSize();
  if (hRuler_ != nullptr) {
    hRuler_->setVisible(rulers);
    vRuler_->setVisible(rulers);
    rulerOrigin_->setVisible(rulers);
    hRuler_->setGeometry(d, 0, std::max(clientWidth - d, 0), d);
    vRuler_->setGeometry(0, d, d, std::max(clientHeight - d, 0));
    rulerOrigin_->setGeometry(0, 0, d, d);
  }
  rulersShown_ = rulers;
  // The device's window cannot lie under other widgets: the viewport takes
  // the area right of and below the rulers.
  const int inset = rulers ? d : 0;
  viewport_->setGeometry(inset, inset, std::max(clientWidth - inset, kMinViewportSide),
                         std::max(clientHeight - inset, kMinViewportSide));
}

void View::ShowView(bool show) {
  if (!viewport_) return;
  if (!viewport_->isHidden() == show) return;
  const bool plan = activeSlot_ != kSlotPerspective;
  viewport_->setVisible(show);
  if (hRuler_ != nullptr) {
    const bool rulers = show && RulersWanted(activeSlot_);
    hRuler_->setVisible(rulers);
    vRuler_->setVisible(rulers);
    rulerOrigin_->setVisible(rulers);
    rulersShown_ = rulers;
  }
  hScroll_->setVisible(show && plan);
  vScroll_->setVisible(show && plan);
  LayoutChildren();
  if (AppWin* frame = AppWin::Get()) frame->LayoutBars();
}

void View::UpdateRulerVisibility() {
  if (IsInPlaceActive() || hRuler_ == nullptr) return;
  const bool wanted = RulersWanted(activeSlot_);
  if (wanted != !hRuler_->isHidden()) {
    hRuler_->setVisible(wanted);
    vRuler_->setVisible(wanted);
    rulerOrigin_->setVisible(wanted);
    rulersShown_ = wanted;
    // The viewport moves out from under the rulers or back (a view not
    // shown yet is laid out when it is).
    if (isVisible()) LayoutChildren();
    InvalidateRulers();
  }
  vRuler_->TrackCursor();
  hRuler_->TrackCursor();
}

void View::InvalidateRulers() {
  if (hRuler_ != nullptr) hRuler_->update();
  if (vRuler_ != nullptr) vRuler_->update();
}

void View::RepaintRulers() {
  if (activeSlot_ == kSlotPerspective || hRuler_ == nullptr) return;
  hRuler_->repaint();
  vRuler_->repaint();
}

void View::StartRulerMeasure(const Point3& point) {
  if (activeSlot_ == kSlotPerspective || hRuler_ == nullptr) return;
  hRuler_->StartMeasure(point);
  vRuler_->StartMeasure(point);
}

void View::UpdateRulerMeasure(const Point3& point) {
  if (activeSlot_ == kSlotPerspective || hRuler_ == nullptr) return;
  hRuler_->UpdateMeasure(point);
  vRuler_->UpdateMeasure(point);
}

void View::EndRulerMeasure() {
  if (activeSlot_ == kSlotPerspective || hRuler_ == nullptr) return;
  hRuler_->EndMeasure();
  vRuler_->EndMeasure();
}

// ---- Scroll bars.

int View::ScrollPage() const {
  const Settings* settings = GetSettings();
  if (!settings) return kScrollRange / 2;
  return ScrollPageFor(slots_[activeSlot_].eye.y, settings->GetDrawingExtent().x);
}

void View::UpdateScrollBars() {
  const Settings* settings = GetSettings();
  if (!settings || IsInPlaceActive() || hScroll_ == nullptr) return;
  const bool visible = activeSlot_ != kSlotPerspective && !IsMainFrameSizing() &&
                       viewport_ != nullptr && !viewport_->isHidden();
  const Point2 extent = settings->GetDrawingExtent();
  const Point3& eye = slots_[activeSlot_].eye;
  const int page = ScrollPage();
  const int usable = kScrollRange - page;
  const int horizontal = static_cast<int>(usable * Clamp01(eye.x / extent.x));
  const int vertical = usable - static_cast<int>(usable * Clamp01(eye.z / extent.y));
  // Positions run from 0 to the range less the page.
  for (auto [bar, position] : {std::pair{hScroll_, horizontal}, std::pair{vScroll_, vertical}}) {
    const QSignalBlocker blocker(bar);
    bar->setRange(0, usable);
    bar->setPageStep(page);
    bar->setValue(position);
  }
  if (hScroll_->isHidden() == visible) {
    hScroll_->setVisible(visible);
    vScroll_->setVisible(visible);
    if (isVisible()) LayoutChildren();
  }
}

void View::OnHScroll(int code, int position) { Scroll(true, code, position); }

void View::OnVScroll(int code, int position) { Scroll(false, code, position); }

void View::Scroll(bool horizontal, int code, int position) {
  QScrollBar* bar = horizontal ? hScroll_ : vScroll_;
  if (activeSlot_ == kSlotPerspective || IsInPlaceActive() || bar == nullptr) return;
  const Settings* settings = GetSettings();
  if (!settings) return;
  int pos = bar->value();
  switch (code) {
    case kLineUp: pos -= kLineStep; break;
    case kLineDown: pos += kLineStep; break;
    case kPageUp: pos -= kPageStep; break;
    case kPageDown: pos += kPageStep; break;
    case kThumbTrack: pos = position; break;
    default:
      // The end of a drag and the rest: the bar stays where it was.
      bar->setSliderPosition(bar->value());
      return;
  }
  pos = std::clamp(pos, 0, kScrollRange);
  const int page = ScrollPage();
  const double f = Clamp01(static_cast<double>(pos) / (kScrollRange - page));
  CameraSlot& slot = slots_[activeSlot_];
  const Point2 extent = settings->GetDrawingExtent();
  if (horizontal) {
    slot.eye.x = slot.target.x = static_cast<float>(extent.x * f);
  } else {
    // The top of the bar is the far side of the drawing.
    slot.eye.z = slot.target.z = static_cast<float>(extent.y * (1.0 - f));
  }
  UpdateTransforms();
  bar->setSliderPosition(std::min(pos, bar->maximum()));
  SetRedraw();
  if (viewport_) viewport_->update();
}

// ---- Focus.

void View::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (viewport_ && !viewport_->isHidden()) viewport_->FocusWidget()->setFocus(event->reason());
}

// ---- Dropped files.

void View::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data == nullptr || !data->hasUrls()) return;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void View::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  QStringList paths;
  if (data != nullptr) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
  }
  event->acceptProposedAction();
  OnDropFiles(paths);
}

void View::OnDropFiles(const QStringList& paths) {
  if (IsInPlaceActive()) return;
  Scene* scene = GetScene();
  if (scene == nullptr || scene->IsWalkthroughRunning()) return;
  if (paths.isEmpty() || paths.first().isEmpty()) return;
  // Only the first file is opened; the application asks to save a changed
  // design first.
  const QString& path = paths.first();
  if (App* app = App::Get()) {
    app->OpenDocumentFile(path);
  } else if (!scene->IsModified() || scene->Document().QuerySaveChanges(kSaveBeforeOpenPrompt)) {
    scene->Document().Open(path);
  }
}
