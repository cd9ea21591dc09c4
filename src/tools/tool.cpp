/*
 * Gives every mouse tool its common behaviour: tracking held keys, capturing the mouse, moving the
 * camera by buttons, wheel or arrow keys, showing the snap tip and choosing the cursor. Button
 * handlers choose a navigation mode, BeginCapture and TakeSnapshots fix the drag's starting state,
 * and OnMouseMove turns each move into a camera change until a release or Cancel ends the mode.
 * Arrow and plus or minus keys only set flags when pressed; Update acts on them once per call
 * through NavigateStep. The held-key table and the focus-loss counter are shared by all tools, and
 * the counter is how a tool learns that its capture has lapsed.
 */
#include "tools/tool.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <bitset>
#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/controltable.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "tools/navwheel.h"
#include "tools/toolhooks.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/timer.h"

// ---- Held keys.

namespace {

// Indexed by key code, with the mouse buttons stored beside the keyboard keys.
std::bitset<256> gHeldKeys;
// Only ever counts up. A capture remembers the value at its start, and a different value later
// means the focus was lost in between.
uint32_t gFocusLosses = 0;
// Replaces the timer while set; null means GetTimeMs is used.
uint32_t (*gToolClock)() = nullptr;
int gLastCursorIndex = -1;

bool IsPlusKey(int key) { return key == kKeyNumpadAdd || key == kKeyPlusEquals; }
bool IsMinusKey(int key) { return key == kKeyNumpadSubtract || key == kKeyMinus; }

View* CurrentView() { return GetView(); }

Viewport* CurrentViewport() {
  View* view = CurrentView();
  return view ? view->GetViewport() : nullptr;
}

void ToolRedrawView() {
  if (View* view = CurrentView()) view->SetRedraw();
  if (Scene* scene = GetScene()) scene->SetRedraw();
}

bool RunFlagOn() {
  const Settings* settings = GetSettings();
  return settings != nullptr && settings->GetRunFlag();
}

bool InPerspective() {
  const View* view = CurrentView();
  return view != nullptr && view->GetActiveSlot() == View::kSlotPerspective;
}

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

}  // namespace

// The table answers first. Shift, Ctrl and Alt also ask Qt for their live state, so a modifier
// whose press never reached SetKeyDown still counts as held.
bool IsKeyDown(int key) {
  if (key >= 0 && key < 256 && gHeldKeys.test(static_cast<size_t>(key))) return true;
  if (key == kKeyShift || key == kKeyControl || key == kKeyAlt) {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (key == kKeyShift) return mods.testFlag(Qt::ShiftModifier);
    if (key == kKeyControl) return mods.testFlag(Qt::ControlModifier);
    return mods.testFlag(Qt::AltModifier);
  }
  return false;
}

void SetKeyDown(int key, bool down) {
  // std::bitset::set throws on a position out of range, so codes outside 0 to 255 are dropped
  // here.
  if (key < 0 || key >= 256) return;
  gHeldKeys.set(static_cast<size_t>(key), down);
}

// Besides forgetting the keys this advances the loss counter, which makes a capturing tool cancel
// itself at its next CheckHover.
void ClearHeldKeys() {
  gHeldKeys.reset();
  ++gFocusLosses;
}

uint32_t FocusLossCount() { return gFocusLosses; }

void SetToolClock(uint32_t (*clock)()) { gToolClock = clock; }

uint32_t ToolNowMs() { return gToolClock ? gToolClock() : GetTimeMs(); }

int LastToolCursorIndex() { return gLastCursorIndex; }

void PutToolHelpText(const QString& text) {
  DesignFileHooks* hooks = GetDesignFileHooks();
  // Text that is already shown is not set again, so callers may repeat the call on every drag
  // step.
  if (hooks && hooks->GetHelpText() != text) hooks->SetHelpText(text);
}

// A null start ends the measurement and ignores the end point; otherwise the measurement is
// restarted at start on each call.
void ShowToolRulerMarks(const Point3* start, const Point3& end) {
  View* view = GetView();
  if (view == nullptr) return;
  if (start == nullptr) {
    view->EndRulerMeasure();
    return;
  }
  view->StartRulerMeasure(*start);
  view->UpdateRulerMeasure(end);
}

// During shutdown the view is left alone.
void ClearToolRulerMarks() {
  const AppServices* app = GetAppServices();
  if (app && app->IsShuttingDown()) return;
  if (View* view = GetView()) view->EndRulerMeasure();
}

// Scales by the view's pixel ratio, never below 1, and rounds to nearest: 5 logical pixels at
// ratio 1.5 give 7.5, so 8. Without a view the value is unchanged.
int ToolPixels(int logical) {
  const View* view = GetView();
  const double ratio = view ? view->devicePixelRatioF() : 1.0;
  return static_cast<int>(std::lround(logical * std::max(ratio, 1.0)));
}

// ---- Tool.

Tool::Tool(int id, uint32_t serial) : Control(id, serial) {
  // The photo edition has no navigation wheel: its tools draw none and the
  // mouse goes straight to the tool (every use of the wheel is skipped).
  if (!IsPhotoEdition()) wheel_ = new (std::nothrow) NavWheel();
}

Tool::~Tool() {
  // A tool destroyed in mid-drag must give the mouse back, or the viewport would keep a capture
  // that no tool owns.
  if (captured_) {
    if (Viewport* viewport = CurrentViewport()) viewport->ReleaseMouse();
    captured_ = false;
    ToolRedrawView();
  }
  delete wheel_;
  wheel_ = nullptr;
}

uint32_t Tool::Now() { return ToolNowMs(); }

void Tool::SetAppCursor(int index) {
  // Recorded before the checks, so LastToolCursorIndex reports the choice even when there is no
  // app or viewport to show it.
  gLastCursorIndex = index;
  App* app = App::Get();
  Viewport* viewport = CurrentViewport();
  if (app != nullptr && viewport != nullptr)
    viewport->SetViewCursor(app->Resources().GetCursor(index));
}

// The switch is posted to the scene as an event, not carried out here, so the calling tool can
// finish its handler first.
void Tool::PostToolSwitch(int classId) {
  Scene* scene = GetScene();
  ControlTable* table = ControlTable::Current();
  if (scene == nullptr || table == nullptr) return;
  table->PostEvent({scene->GetRef(), 0, classId});
}

// ---- Capture and navigation modes.

void Tool::BeginCapture() {
  // A second call keeps the first capture's press point and epoch.
  if (captured_) return;
  if (Viewport* viewport = CurrentViewport()) viewport->CaptureMouse();
  captured_ = true;
  captureEpoch_ = gFocusLosses;
  // Needs cursor_ to be up to date, which is why the button handlers store the point before
  // anything else.
  press_ = cursor_;
}

void Tool::EndCapture() {
  if (!captured_) return;
  if (Viewport* viewport = CurrentViewport()) viewport->ReleaseMouse();
  captured_ = false;
  ToolRedrawView();
}

// Keeps the active slot's camera as it is now; the drag calls in OnMouseMove work from this eye
// and target, so it must run before a mode's first move.
void Tool::TakeSnapshots() {
  const View* view = CurrentView();
  if (view == nullptr) return;
  const CameraSlot& slot = view->GetSlot(view->GetActiveSlot());
  eyeSnapshot_ = slot.eye;
  targetSnapshot_ = slot.target;
}

// Returns false and changes nothing when no mode is active, so a tool's own capture survives the
// call.
bool Tool::EndNavigation() {
  if (navMode_ == NavigationMode::kNone) return false;
  EndCapture();
  navMode_ = NavigationMode::kNone;
  if (wheel_) wheel_->ShowMode(NavigationMode::kNone);
  SetCursor();
  return true;
}

// True means the requested mode is now in force, or already was; false means it was refused and
// the state is unchanged. Asking for kNone ends a captured navigation and always succeeds.
bool Tool::StartNavigation(NavigationMode mode) {
  if (mode == NavigationMode::kNone) {
    if (captured_ && navMode_ != NavigationMode::kNone) EndNavigation();
    return true;
  }
  if (mode == NavigationMode::kOrbit) {
    // Orbit depends only on the perspective view and the run flag. The other modes are refused
    // while the mouse is captured.
    if (!InPerspective() || RunFlagOn()) return false;
  } else if ((navMode_ != NavigationMode::kNone && navMode_ != NavigationMode::kRightPending) ||
             captured_) {
    return false;
  }
  // Asking for the current mode again must not retake the snapshots, as that would move the drag's
  // reference camera.
  if (mode != navMode_) {
    BeginCapture();
    TakeSnapshots();
    navMode_ = mode;
    switch (mode) {
      case NavigationMode::kPan: SetAppCursor(kCursorPan); break;
      case NavigationMode::kDolly: SetAppCursor(kCursorDolly); break;
      case NavigationMode::kOrbit: SetAppCursor(kCursorOrbit); break;
      case NavigationMode::kElevation: SetAppCursor(kCursorElevation); break;
      default: break;
    }
  }
  return true;
}

// ---- Mouse.

bool Tool::OnLButtonDown(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyLButton, true);
  // True tells the derived tool that navigation owns the press; false leaves the press to the
  // tool.
  if (navMode_ != NavigationMode::kNone) return true;
  if (wheel_ == nullptr) return false;
  const NavigationMode mode = wheel_->HitTest(point);
  if (mode == NavigationMode::kNone) return false;
  if (StartNavigation(mode)) wheel_->ShowMode(mode);
  // A press on the wheel is consumed even if the mode was refused, for example orbit outside the
  // perspective view, so it does not fall through to the tool.
  return true;
}

bool Tool::OnLButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyLButton, false);
  if (navMode_ == NavigationMode::kNone) return false;
  if (captured_) {
    EndNavigation();
  } else {
    navMode_ = NavigationMode::kNone;
  }
  return true;
}

bool Tool::OnMButtonDown(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyMButton, true);
  if (navMode_ == NavigationMode::kPan) return true;
  return StartNavigation(NavigationMode::kPan);
}

bool Tool::OnMButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyMButton, false);
  if (navMode_ != NavigationMode::kNone) {
    if (captured_) {
      EndNavigation();
    } else {
      navMode_ = NavigationMode::kNone;
    }
    return true;
  }
  // A capture of the tool's own drag: the tool decides.
  return !captured_;
}

// The press alone decides nothing: the mode stays pending until a move turns it into an orbit or a
// release makes it a click.
bool Tool::OnRButtonDown(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyRButton, true);
  if (navMode_ == NavigationMode::kRightPending) return true;
  if (captured_ || navMode_ != NavigationMode::kNone) return false;
  BeginCapture();
  TakeSnapshots();
  navMode_ = NavigationMode::kRightPending;
  return true;
}

bool Tool::OnRButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyRButton, false);
  if (navMode_ == NavigationMode::kNone) return !captured_;
  // Saved because EndNavigation resets the mode, and only a press still pending opens the context
  // menu.
  const NavigationMode ended = navMode_;
  if (!captured_) {
    navMode_ = NavigationMode::kNone;
    return true;
  }
  EndNavigation();
  if (ended != NavigationMode::kRightPending) return true;
  // The button went up without a drag: a click.
  if (!IsIdle()) return false;
  QPoint screen = point;
  if (Viewport* viewport = CurrentViewport()) screen = viewport->mapToGlobal(point);
  const Scene* scene = GetScene();
  ShowToolContextMenu(screen, scene != nullptr && scene->IsSubObjectMode());
  SetCursor();
  return true;
}

bool Tool::OnMouseMove(const QPoint& point) {
  cursor_ = point;
  // Holding left and right together means dolly. Both releases are simulated first to end whatever
  // was running, then the dolly starts if no mode is left.
  if (navMode_ != NavigationMode::kDolly && IsKeyDown(kKeyLButton) && IsKeyDown(kKeyRButton)) {
    const bool wasRightPending = navMode_ == NavigationMode::kRightPending;
    // With the mode cleared, the base release handlers neither end the capture nor take the
    // simulated right release for a click that opens the menu.
    if (wasRightPending) navMode_ = NavigationMode::kNone;
    // The tool ends a drag of its own; the buttons are still held.
    OnLButtonUp(point);
    OnRButtonUp(point);
    // The simulated releases cleared these bits, so they are set again to match the real buttons.
    SetKeyDown(kKeyLButton, true);
    SetKeyDown(kKeyRButton, true);
    cursor_ = point;
    if (navMode_ == NavigationMode::kNone) {
      if (!captured_) {
        StartNavigation(NavigationMode::kDolly);
      } else if (wasRightPending) {
        // The right button came first: the capture held for it carries the
        // dolly.
        TakeSnapshots();
        navMode_ = NavigationMode::kDolly;
        SetAppCursor(kCursorDolly);
      }
    }
  }
  View* view = CurrentView();
  ScreenPoint current = ToScreen(point);
  ScreenPoint press = ToScreen(press_);
  switch (navMode_) {
    case NavigationMode::kNone:
      return false;
    case NavigationMode::kPan:
      if (view) view->PanDrag(current, press, eyeSnapshot_, targetSnapshot_);
      break;
    case NavigationMode::kDolly:
      if (view) view->DollyDrag(current, press, eyeSnapshot_);
      break;
    case NavigationMode::kElevation:
      if (view) view->RaiseDrag(current, press, eyeSnapshot_, targetSnapshot_);
      break;
    case NavigationMode::kOrbit:
      if (view) view->OrbitDrag(current, press, eyeSnapshot_);
      break;
    case NavigationMode::kRightPending:
      // The first move makes a pending right press an orbit. Outside perspective, or with the run
      // flag on, it stays pending, and a later release still counts as a click.
      if (InPerspective() && !RunFlagOn()) {
        navMode_ = NavigationMode::kOrbit;
        SetAppCursor(kCursorOrbit);
        TakeSnapshots();
        if (view) view->OrbitDrag(current, press, eyeSnapshot_);
      }
      break;
  }
  // Stored back so that any change the view call made to press carries into the next move.
  press_ = QPoint(press.x, press.y);
  ToolRedrawView();
  return true;
}

// Fakes a dolly drag from a fresh snapshot, at 12 pixels a line: 3 lines put the press point 36
// pixels below the cursor point. Refused during any navigation mode.
bool Tool::OnMouseWheel(int lines) {
  if (navMode_ != NavigationMode::kNone) return false;
  View* view = CurrentView();
  if (view == nullptr) return false;
  TakeSnapshots();
  const ScreenRect rect = view->GetViewState().viewport;
  ScreenPoint press(rect.left, rect.top + lines * 12);
  view->DollyDrag(ScreenPoint(rect.left, rect.top), press, eyeSnapshot_);
  ToolRedrawView();
  return true;
}

// ---- Keys.

bool Tool::OnKeyDown(int key) {
  SetKeyDown(key, true);
  if (key == kKeyEscape) {
    Cancel();
    return true;
  }
  switch (key) {
    case kKeyLeft: keyLeft_ = true; return true;
    case kKeyUp: keyUp_ = true; return true;
    case kKeyRight: keyRight_ = true; return true;
    case kKeyDown: keyDown_ = true; return true;
    default: break;
  }
  // The keypad and main-row keys share one flag, so releasing either clears it.
  if (IsPlusKey(key)) {
    keyPlus_ = true;
    return true;
  }
  if (IsMinusKey(key)) {
    keyMinus_ = true;
    return true;
  }
  return false;
}

bool Tool::OnKeyUp(int key) {
  SetKeyDown(key, false);
  switch (key) {
    case kKeyEscape: return true;
    case kKeyLeft: keyLeft_ = false; return true;
    case kKeyUp: keyUp_ = false; return true;
    case kKeyRight: keyRight_ = false; return true;
    case kKeyDown: keyDown_ = false; return true;
    default: break;
  }
  if (IsPlusKey(key)) {
    keyPlus_ = false;
    return true;
  }
  if (IsMinusKey(key)) {
    keyMinus_ = false;
    return true;
  }
  return false;
}

// Returns true when the camera moved, or when an arrow is held during a navigation mode; Update
// then repeats the mouse move at the current cursor.
bool Tool::NavigateStep() {
  // A key whose release went to another window is no longer held.
  if (keyLeft_ && !IsKeyDown(kKeyLeft)) keyLeft_ = false;
  if (keyUp_ && !IsKeyDown(kKeyUp)) keyUp_ = false;
  if (keyRight_ && !IsKeyDown(kKeyRight)) keyRight_ = false;
  if (keyDown_ && !IsKeyDown(kKeyDown)) keyDown_ = false;
  if (keyPlus_ && !IsKeyDown(kKeyNumpadAdd) && !IsKeyDown(kKeyPlusEquals)) keyPlus_ = false;
  if (keyMinus_ && !IsKeyDown(kKeyNumpadSubtract) && !IsKeyDown(kKeyMinus)) keyMinus_ = false;

  View* view = CurrentView();
  ScreenRect rect = view ? view->GetViewState().viewport : ScreenRect();
  ScreenPoint point(rect.Width() / 2, rect.Height() / 2);
  // Each arrow puts the scroll target 50 pixels beyond its edge: a right edge at 800 gives x =
  // 850. With opposite arrows held, right beats left and down beats up.
  if (keyLeft_) point.x = rect.left - 50;
  if (keyRight_) point.x = rect.right + 50;
  if (keyUp_) point.y = rect.top - 50;
  if (keyDown_) point.y = rect.bottom + 50;
  const bool arrow = keyLeft_ || keyUp_ || keyRight_ || keyDown_;
  const uint32_t now = Now();
  if (!arrow) {
    keyHoldStart_ = 0;
  } else if (keyHoldStart_ == 0) {
    // 0 means "not held", so a start at clock 0 is kept as 1.
    keyHoldStart_ = now == 0 ? 1 : now;
  }
  // Keys do not move the camera during a mouse navigation, but the hold time above keeps running.
  if (navMode_ != NavigationMode::kNone) return arrow;
  if (view == nullptr) return false;

  bool moved = false;
  if (arrow) {
    // Starts at 0.5 and grows by 1 per second held, up to 4: after 1500 ms it is 2.0, and the cap
    // is reached at 3500 ms.
    const float speed =
        std::min(4.0f, static_cast<float>(now + 500 - keyHoldStart_) / 1000.0f);
    moved = view->AutoScroll(point, speed);
  }
  if (keyPlus_) {
    view->ZoomStep(false);
    moved = true;
  } else if (keyMinus_) {
    view->ZoomStep(true);
    moved = true;
  }
  if (moved) ToolRedrawView();
  return moved;
}

// The same ramp as in NavigateStep, and 0 while no arrow is held.
float Tool::ArrowSpeed() const {
  if (keyHoldStart_ == 0) return 0.0f;
  return std::min(4.0f, static_cast<float>(Now() + 500 - keyHoldStart_) / 1000.0f);
}

// ---- Frame.

void Tool::Update() {
  if (Viewport* viewport = CurrentViewport()) {
    const ScreenPoint p = viewport->GetCursorPosClient();
    cursor_ = QPoint(p.x, p.y);
  }
  if (captured_) ToolRedrawView();
  // When keys move the camera under a resting mouse, no mouse event arrives, so the move is
  // replayed to keep a running drag in step with the view.
  if (NavigateStep()) OnMouseMove(cursor_);
  if (wheel_) wheel_->Update(cursor_, !captured_);
}

// Also the place where a capture lost to another window is noticed, so it has to run regularly
// during a drag.
bool Tool::CheckHover() {
  const bool snapped = SnapTipHasResult();
  if (std::abs(cursor_.x() - hoverPoint_.x()) > ToolPixels(kHoverSlack) ||
      std::abs(cursor_.y() - hoverPoint_.y()) > ToolPixels(kHoverSlack)) {
    // While a snap result exists, moving does not restart the delay, so a tip already showing
    // stays up as the cursor moves.
    if (!snapped) hoverStart_ = Now();
    hoverPoint_ = cursor_;
  }
  const bool rested = snapped && Now() - hoverStart_ > kHoverDelayMs;
  if (rested) ToolRedrawView();
  // The keyboard and the mouse went to another window: the capture is gone.
  if (captured_ && captureEpoch_ != gFocusLosses) Cancel();
  return rested;
}

void Tool::Draw(RenderContext* context) {
  if (context == nullptr) return;
  context->FlushDeferred();
  const Scene* scene = GetScene();
  const Settings* settings = GetSettings();
  const bool walkthrough = scene != nullptr && scene->IsWalkthroughRunning();
  const bool offscreen = GetSceneRenderer().IsOffscreen(*context);
  // Walkthroughs and offscreen rendering leave out the tip; the wheel is drawn regardless.
  if (!walkthrough && !offscreen && settings != nullptr && settings->showSnapTips &&
      SnapTipHasResult() && Now() - hoverStart_ > kHoverDelayMs) {
    DrawSnapTip(*context, cursor_);
  }
  if (wheel_) wheel_->Draw(context);
}

// ---- Tool operations.

void Tool::Activate() { SetCursor(); }

void Tool::SetCursor() { SetAppCursor(kCursorArrow); }

void Tool::ShowHelpText(QString& text) {
  int id = GetCommandId();
  if (Scene* scene = GetScene()) id = scene->Tools().MapToolCommandString(GetClassId(), id);
  const QStringList parts = platform::LoadString(id).split(QLatin1Char('\n'));
  // The help text is the third line of the command string: "A\nB\nC" gives C, and a string with
  // fewer than three lines gives empty text.
  text = parts.size() > 2 ? parts[2] : QString();
}

// Unlike EndNavigation this runs in any state, so it also ends a capture held for the tool's own
// drag. Escape and a lost focus both arrive here.
void Tool::Cancel() {
  EndCapture();
  navMode_ = NavigationMode::kNone;
  if (wheel_) {
    wheel_->SetState(0);
  }
  SetCursor();
  ToolRedrawView();
  if (Scene* scene = GetScene()) scene->MarkChanged();
  GetSceneFrame().UpdateTitleAndMenus();
}

// ---- Creator.

ControlCreator* GetCreatorTool() {
  // Built on the first call and shared by all callers, who must not delete it.
  static CreatorTool creator;
  return &creator;
}
