#pragma once
// The base of every editing and navigation tool. Exactly one tool is current
// at a time; the scene owns it and hands it the main view's mouse and key
// input. Every tool carries the same built-in view navigation: middle-button
// pan, right-button orbit (3-D view), both-buttons dolly, wheel zoom,
// arrow-key pan, plus/minus zoom and (except in the photo edition) the
// navigation wheel. A derived tool's handler calls the Tool handler of the same event first and does its own
// work only when that returned false.
//
// Also here: the table of held keys. Qt offers no asynchronous key state, so
// the keys (and mouse buttons) are tracked from the input events and the
// table is cleared when the application loses the keyboard. Tools read
// Shift, Ctrl, the arrows and the buttons through IsKeyDown.

#include <QPoint>
#include <QString>
#include <cstdint>

#include "core/control.h"
#include "geometry/point.h"

class NavWheel;
class RenderContext;
class SnapQuery;

// ---- Held keys. Codes are the virtual-key codes the controls receive
// (VirtualKeyFromQt); the mouse buttons use their own codes below.

constexpr int kKeyLButton = 0x01;
constexpr int kKeyRButton = 0x02;
constexpr int kKeyMButton = 0x04;
constexpr int kKeyBack = 0x08;
constexpr int kKeyReturn = 0x0D;
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyAlt = 0x12;
constexpr int kKeyEscape = 0x1B;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;
constexpr int kKeyDelete = 0x2E;
constexpr int kKeyNumpadAdd = 0x6B;
constexpr int kKeyNumpadSubtract = 0x6D;
constexpr int kKeyF1 = 0x70;
constexpr int kKeyPlusEquals = 0xBB;  // the '=' / '+' key of the main block
constexpr int kKeyMinus = 0xBD;       // the '-' / '_' key of the main block

// True while the key (or button) is held. Shift, Ctrl and Alt also answer
// from the window system's modifier state.
bool IsKeyDown(int key);
// Records a press or a release (key repeats are harmless).
void SetKeyDown(int key, bool down);
// Forgets every held key: the keyboard went elsewhere, so no release will
// arrive for them.
void ClearHeldKeys();
// How often the keyboard left the application (ClearHeldKeys calls); a
// capture taken before the last loss is gone.
uint32_t FocusLossCount();

// Tests: the tools read this clock instead of the program clock (null: the
// program clock).
void SetToolClock(uint32_t (*clock)());
// Milliseconds of the tools' clock (the program clock unless replaced).
uint32_t ToolNowMs();
// The application cursor number the tools set last (-1: none yet).
int LastToolCursorIndex();

// The tools receive the cursor in device pixels of the view; their
// distances are meant in logical pixels. ToolPixels turns a logical
// distance into device pixels of the main view (the same on a screen
// without scaling).
int ToolPixels(int logical);

// Puts the text into the help bar when it is not there already.
void PutToolHelpText(const QString& text);
// The rulers' measuring marks from `start` to `end`; without a start they
// are removed. (Only the plan views have rulers.)
void ShowToolRulerMarks(const Point3* start, const Point3& end);
// What a point-picking tool's destructor does: removes the rulers' marks
// unless the program is closing.
void ClearToolRulerMarks();

// ---- The tool.

enum class NavigationMode : int {
  kNone = 0,
  kPan = 1,
  kRightPending = 2,  // right button down, no drag yet
  kOrbit = 3,
  kDolly = 4,
  kElevation = 5,
};

class Tool : public Control {
 public:
  static constexpr int kClassId = kClassTool;

  // The application's cursor numbers of the navigation modes.
  static constexpr int kCursorArrow = 0;
  static constexpr int kCursorElevation = 4;
  static constexpr int kCursorPan = 10;
  static constexpr int kCursorDolly = 11;
  static constexpr int kCursorOrbit = 12;

  // The snap tip appears after the cursor rested this long within
  // kHoverSlack pixels.
  static constexpr uint32_t kHoverDelayMs = 750;
  static constexpr int kHoverSlack = 4;

  Tool(int id, uint32_t serial);
  // Releases a held capture and deletes the wheel.
  ~Tool() override;

  // ---- Control.
  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMButtonDown(const QPoint& point) override;
  bool OnMButtonUp(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseWheel(int lines) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;

  // ---- The tool's own operations.

  // Every frame after the objects' update: the hover timer of the snap tip
  // and the check for a lost capture. True when the cursor rests over a
  // snap result long enough for the tip.
  virtual bool CheckHover();
  // The tool became current: sets its cursor.
  virtual void Activate();
  virtual void BeginCapture();
  virtual void EndCapture();
  // The tool works on the current selection.
  virtual bool UsesSelection() { return false; }
  // The selection changed while the tool was current.
  virtual void OnSelectionChanged() {}
  // Sets the view's cursor for the tool (the arrow).
  virtual void SetCursor();
  // The string id of the tool's command.
  virtual int GetCommandId() = 0;
  // The tool is between actions (a right click opens the context menu).
  virtual bool IsIdle() { return false; }
  // The context-help topic; 0 names none.
  virtual int GetHelpTopic() { return 0; }
  // The help bar's text for the tool.
  virtual void ShowHelpText(QString& text);
  // Abandons the current action: ends the capture and any navigation mode.
  virtual void Cancel();
  // The tool's own snap candidates.
  virtual void AddSnapReferences(SnapQuery& query) {}
  // The keyboard navigation step of a frame; true when the view moved (or,
  // during a navigation mode, when an arrow key is held).
  virtual bool NavigateStep();
  // A sub-object tool holds a drag in progress.
  virtual bool IsDragging() { return false; }

  // ---- Navigation.

  // Starts (or, with kNone, ends) a navigation mode; false when refused.
  bool StartNavigation(NavigationMode mode);
  NavigationMode GetNavigationMode() const { return navMode_; }
  bool IsCaptured() const { return captured_; }
  QPoint GetCursorPoint() const { return cursor_; }
  QPoint GetPressPoint() const { return press_; }
  NavWheel* GetNavWheel() const { return wheel_; }
  // The current arrow-key scroll speed (0 while no arrow key is held).
  float ArrowSpeed() const;

  // Asks for a switch to the tool of the class on the next frame (0: the
  // move tool). A tool never replaces itself inside its own handler.
  void PostToolSwitch(int classId);

 protected:
  // Takes the active camera slot's eye and target.
  void TakeSnapshots();
  // Ends the mode held with the capture: capture released, mode None,
  // wheel idle, the tool's cursor back. True when a mode was active.
  bool EndNavigation();
  // The application cursor by number on the main view.
  static void SetAppCursor(int index);
  // Milliseconds of the program clock.
  static uint32_t Now();

  QPoint cursor_;
  bool captured_ = false;
  QPoint press_;
  NavigationMode navMode_ = NavigationMode::kNone;
  Point3 eyeSnapshot_{0.0f, 0.0f, 0.0f};
  Point3 targetSnapshot_{0.0f, 0.0f, 0.0f};
  bool keyLeft_ = false;
  bool keyUp_ = false;
  bool keyRight_ = false;
  bool keyDown_ = false;
  bool keyPlus_ = false;
  bool keyMinus_ = false;
  uint32_t keyHoldStart_ = 0;  // 0: no arrow key held
  uint32_t hoverStart_ = 0;
  QPoint hoverPoint_;
  // Owned; null in the photo edition and when it could not be made.
  NavWheel* wheel_ = nullptr;
  uint32_t captureEpoch_ = 0;  // FocusLossCount when the capture began
};

// A tool's fixed answers for its kind: its class and its command, as
// constants its creator and its callers read and as the answers of the
// tool's virtual functions. The base's constructors serve the tool.
template <class Base, int ClassId, int CommandId>
class ToolOfKind : public Base {
 public:
  static constexpr int kClassId = ClassId;
  static constexpr int kCommandId = CommandId;

  using Base::Base;
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
};

// The same with the tool's own context-help topic.
template <class Base, int ClassId, int CommandId, int HelpTopic>
class ToolOfKindWithHelp : public ToolOfKind<Base, ClassId, CommandId> {
 public:
  static constexpr int kHelpTopic = HelpTopic;

  using ToolOfKind<Base, ClassId, CommandId>::ToolOfKind;
  int GetHelpTopic() override { return kHelpTopic; }
};

// The creator of Tool itself: registered as "Tool", makes nothing.
class CreatorTool final : public AbstractClassCreator<kClassTool> {
 public:
  constexpr CreatorTool() = default;
};
ControlCreator* GetCreatorTool();
