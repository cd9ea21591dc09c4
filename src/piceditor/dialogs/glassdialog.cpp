/*
 * Gives dialogs a common life cycle and makes floating option panels snap to the canvas view. The
 * first show runs OnInitDialog, which decides on the fade and loads the controls; timer ticks then
 * raise the opacity by the clock. Keys, button commands and QDialog's own accept and reject all
 * lead to the virtual OnOK and OnCancel, so subclasses override just those. For a panel, moveEvent
 * hands the new position to OnMoving, SnapPanelRect corrects it using the track kept between
 * steps, and PlaceAt moves the window there with a flag that stops the correction from counting as
 * another step.
 */
#include "piceditor/dialogs/glassdialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "piceditor/app/app.h"
#include "piceditor/app/editorfonts.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"

namespace dantrel {

namespace {

// Shared by all dialogs and read when one is first shown, so changing it doesn't affect a dialog
// that is already open.
GlassDialog::FadeSwitch glassDialogFadeSwitch = GlassDialog::FadeSwitch::kFollowDesktop;

// Cut to 32 bits, the count wraps after about 49.7 days; callers should compare times by unsigned
// difference.
uint32_t GlassDialogSteadyMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// ---- GlassDialog ---------------------------------------------------------------------

GlassDialog::GlassDialog(QWidget* parent, int fadeDurationMs)
    : QDialog(parent), fadeDuration_(fadeDurationMs < 0 ? kDefaultFadeMs : fadeDurationMs) {
  // The editor's dialog font and the program's icon.
  if (App* app = App::Instance()) {
    // Without a usable dialog font the dialog keeps Qt's own.
    if (app->Fonts().DialogFontHeight() > 0) setFont(app->Fonts().DialogFont());
  }
  setWindowIcon(QApplication::windowIcon());
}

GlassDialog::~GlassDialog() = default;

void GlassDialog::SetFadeSwitch(FadeSwitch fade) { glassDialogFadeSwitch = fade; }

bool GlassDialog::FadeWanted() {
  switch (glassDialogFadeSwitch) {
    case FadeSwitch::kOn:
      return true;
    case FadeSwitch::kOff:
      return false;
    case FadeSwitch::kFollowDesktop:
      break;
  }
  return QApplication::isEffectEnabled(Qt::UI_AnimateMenu) &&
         QApplication::isEffectEnabled(Qt::UI_FadeMenu);
}

// An empty function brings the steady clock back.
void GlassDialog::SetClock(Clock clock) { clock_ = std::move(clock); }

uint32_t GlassDialog::Now() const { return clock_ ? clock_() : GlassDialogSteadyMs(); }

bool GlassDialog::UpdateData(bool save) {
  DoDataExchange(save);
  return true;
}

void GlassDialog::OnInitDialog() {
  fadeEnabled_ = FadeWanted();
  if (fadeEnabled_) {
    // A start of 0 means that the fade has not begun; the first tick sets the real times.
    fadeStart_ = fadeEnd_ = 0;
    fadeTimer_.start(kFadeTickMs, this);
    SetAlpha(0);
  }
  // Comes last because it calls the subclass's DoDataExchange, which needs the controls to exist.
  UpdateData(false);
}

void GlassDialog::OnFadeTimer() {
  // Counting from the first tick rather than from the show keeps a slow set-up from using up part
  // of the fade.
  if (fadeStart_ == 0) {
    fadeStart_ = Now();
    fadeEnd_ = fadeStart_ + static_cast<uint32_t>(fadeDuration_);
  }
  FadeStep();
}

void GlassDialog::FadeStep() {
  const uint32_t now = Now();
  uint32_t span = fadeEnd_ - fadeStart_;
  // A duration of 0 would divide by zero; with a span of 1 the dialog turns opaque at the first
  // tick with a later time.
  if (span == 0) span = 1;
  // With a start of 1000 and an end of 1200, a tick at 1050 gives t = 0.25 and an alpha of 64;
  // from 1200 on it is 255 and the timer stops.
  float t = static_cast<float>(now - fadeStart_) / static_cast<float>(span);
  if (t >= 1.0f) {
    t = 1.0f;
    fadeStart_ = fadeEnd_ = 0;
  }
  int alpha = static_cast<int>(std::lround(t * 255.0f));
  if (alpha > 254) alpha = 255;
  SetAlpha(alpha);
  if (alpha >= 255) fadeTimer_.stop();
}

void GlassDialog::SetAlpha(int alpha) {
  // Without a fade the window's opacity is never touched.
  if (!fadeEnabled_) return;
  // Opaque is an ordinary window again.
  setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void GlassDialog::OnControlCommand(int id) {
  switch (id) {
    case kIdOk:
      OnOK();
      break;
    case kIdCancel:
      OnCancel();
      break;
    case kIdHelp:
      OnHelp();
      break;
    default:
      OnCommand(id);
      break;
  }
}

// A move of one slider saves all the controls, and the subclass's after-exchange work, such as
// scheduling a preview, runs with it.
void GlassDialog::OnSliderChanged(int /*id*/) { UpdateData(true); }

void GlassDialog::CommitFocusedField() {
  // Both the focused field and whether its focus is live must be read before setFocus, which
  // changes them.
  QWidget* focused = focusWidget();
  // While the dialog's window is active, taking the focus delivers the
  // field's focus-out (which commits it); otherwise no focus event comes and
  // the field is asked directly.
  const bool liveFocus = focused != nullptr && QApplication::focusWidget() == focused;
  setFocus(Qt::OtherFocusReason);
  // With live focus the focus-out has already committed the field, so asking again would commit it
  // twice.
  if (focused == nullptr || focused == this || liveFocus) return;
  if (auto* field = dynamic_cast<CommitOnLeave*>(focused)) field->CommitEntry();
}

void GlassDialog::OnOK() {
  // The typed entry has to be committed before the exchange, or the members would be saved without
  // it.
  CommitFocusedField();
  if (!UpdateData(true)) return;
  // Named with its class because the accept override calls OnOK, which would recurse without end.
  QDialog::accept();
}

// Calls QDialog's version directly, since the override of reject leads back here.
void GlassDialog::OnCancel() { QDialog::reject(); }

void GlassDialog::timerEvent(QTimerEvent* event) {
  if (event->timerId() == fadeTimer_.timerId()) OnFadeTimer();
  QDialog::timerEvent(event);
}

void GlassDialog::showEvent(QShowEvent* event) {
  // Sent before the window appears, so a fading dialog starts transparent.
  if (!initialised_ && !event->spontaneous()) {
    // Set before the set-up runs, so a show event raised during it can't start it again. Shows
    // that come from the window system, such as restoring a minimised window, don't count as the
    // first one.
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void GlassDialog::paintEvent(QPaintEvent* /*event*/) {
  // The raised box (frame set C) over the aligned background.
  QPainter painter(this);
  // The dialog's screen position goes along so that the pattern can be lined up beyond the
  // dialog's own corner.
  ControlSkin().PaintFrameC(painter, rect(), mapToGlobal(QPoint(0, 0)), 2);
}

void GlassDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The frame follows the edges, so a new size needs the whole dialog repainted.
  update();
}

void GlassDialog::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries the keypad modifier; dropping it makes that key count as a
  // plain Enter.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_F1:
      OnHelp();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mods == Qt::NoModifier) {
        // Handled here so that QDialog doesn't click a default button instead. Enter with a
        // modifier such as Ctrl still goes to QDialog.
        OnOK();
        event->accept();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (mods == Qt::NoModifier) {
        OnCancel();
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(event);
}

// ---- Snapping ------------------------------------------------------------------------

QRect OptionsPanelHost::DefaultDesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // No screen gives an empty rectangle, which SnapPanelRect takes as no limit.
  return screen ? screen->virtualGeometry() : QRect();
}

// Edges are computed as x plus width because QRect::right() is one pixel less. A panel 200 wide
// docked right in a view at x = 100 and 800 wide goes to 100 + 800 - 200 = 700.
QRect AlignRectToView(const QRect& view, int flags, const QRect& rect) {
  QRect r = rect;
  if (flags & kDockLeft)
    r.moveLeft(view.x());
  else if (flags & kDockRight)
    r.moveLeft(view.x() + view.width() - r.width());
  if (flags & kDockTop)
    r.moveTop(view.y());
  else if (flags & kDockBottom)
    r.moveTop(view.y() + view.height() - r.height());
  return r;
}

// The caller must put the panel at the returned rectangle: the next step measures the mouse's
// movement from there.
QRect SnapPanelRect(PanelTrack& track, const QRect& proposed, const QRect& view,
                    const QRect& desktop, int* flags) {
  const int w = proposed.width();
  const int h = proposed.height();
  if (!track.tracking) {
    track.tracking = true;
    track.freeLeft = track.lastLeft = proposed.x();
    track.freeTop = track.lastTop = proposed.y();
  } else {
    // The free position follows the mouse even while the panel sits snapped.
    track.freeLeft += proposed.x() - track.lastLeft;
    track.freeTop += proposed.y() - track.lastTop;
  }
  // Snapping is judged by the free position, or a slow drag could never leave an edge. With the
  // view at 100, a free 110 snaps to 100; ten pixels further right the proposal is again 110, but
  // the free position becomes 120 and the panel comes loose.
  int x = track.freeLeft;
  int y = track.freeTop;
  if (!desktop.isEmpty()) {
    // The upper limit is applied last, so a panel wider than the desktop keeps its right edge on
    // it.
    x = std::min(std::max(x, desktop.x()), desktop.x() + desktop.width() - w);
    y = std::min(std::max(y, desktop.y()), desktop.y() + desktop.height() - h);
  }
  // Storing the limited position drops the overshoot, so the panel follows as soon as the mouse
  // turns back.
  track.freeLeft = x;
  track.freeTop = y;
  QRect rect(x, y, w, h);

  int dock = 0;
  // A panel that doesn't overlap the view never docks, even if its edges line up. A distance of 15
  // snaps, 16 does not, and left and top are tried first.
  if (rect.intersects(view)) {
    if (std::abs(x - view.x()) < kPanelSnapDistance)
      dock = kDockLeft;
    else if (std::abs(x + w - (view.x() + view.width())) < kPanelSnapDistance)
      dock = kDockRight;
    if (std::abs(y - view.y()) < kPanelSnapDistance)
      dock |= kDockTop;
    else if (std::abs(y + h - (view.y() + view.height())) < kPanelSnapDistance)
      dock |= kDockBottom;
    if (dock != 0) rect = AlignRectToView(view, dock, rect);
  }
  track.lastLeft = rect.x();
  track.lastTop = rect.y();
  if (flags) *flags = dock;
  return rect;
}

// ---- OptionsDlg ----------------------------------------------------------------------

OptionsDlg::OptionsDlg(OptionsPanelHost* host, EditorSettings& settings, QWidget* parent)
    : GlassDialog(parent, -1), host_(host), settings_(settings) {
  setModal(false);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Leaves out the base version: the host takes the panel away, and without a host it is just
// hidden.
void OptionsDlg::OnCancel() {
  settings_.optionsVisible = false;
  if (host_)
    host_->CloseOptionsPanel();
  else
    hide();
}

QRect OptionsDlg::OnMoving(const QRect& proposed) {
  const QRect view = host_ ? host_->ViewScreenRect() : QRect();
  const QRect desktop = host_ ? host_->DesktopRect() : OptionsPanelHost::DefaultDesktopRect();
  int flags = 0;
  const QRect rect = SnapPanelRect(track_, proposed, view, desktop, &flags);
  // Stored even when 0, so dragging the panel away from the edges undocks it and DockToView then
  // leaves it in place.
  settings_.SetOptionsDockPos(flags);
  return rect;
}

void OptionsDlg::DockToView() {
  if (host_ == nullptr) return;
  // The frame is used, title bar included, because move() positions the frame's corner.
  const QRect frame = frameGeometry();
  const QRect aligned = AlignRectToView(host_->ViewScreenRect(), settings_.optionsDockPos, frame);
  if (aligned.topLeft() == frame.topLeft()) return;
  PlaceAt(aligned.topLeft());
  // The next move with the mouse starts from here.
  OnEnterSizeMove();
  update();
}

// Moving a visible window can deliver its move event before move() returns; the flag makes
// moveEvent ignore it.
void OptionsDlg::PlaceAt(const QPoint& topLeft) {
  placing_ = true;
  move(topLeft);
  placing_ = false;
}

void OptionsDlg::moveEvent(QMoveEvent* event) {
  GlassDialog::moveEvent(event);
  // Moves made before the panel is visible place it and are not drag steps.
  if (placing_ || !isVisible()) return;
  const QRect proposed = frameGeometry();
  const QRect rect = OnMoving(proposed);
  if (rect.topLeft() != proposed.topLeft()) PlaceAt(rect.topLeft());
}

void OptionsDlg::showEvent(QShowEvent* event) {
  GlassDialog::showEvent(event);
  // The track from an earlier showing no longer fits the panel's place, so the next move starts
  // afresh.
  OnEnterSizeMove();
}

void OptionsDlg::changeEvent(QEvent* event) {
  // Taking the panel's title to drag it activates the panel: a new move.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) OnEnterSizeMove();
  GlassDialog::changeEvent(event);
}

}  // namespace dantrel
