#pragma once
// The base of every tool of the picture editor. The document (Scene) holds
// one current tool and hands it the canvas's mouse and key input; the
// canvas calls its overlay drawing and its timer tick.
//
// Tool records the pointer, owns the mouse capture and gives every tool the
// same navigation: pan by dragging with the middle button, zoom by dragging
// with the left and right buttons held together, zoom with the wheel,
// scroll with the arrow keys, zoom in steps with plus and minus, and scroll
// on its own while a drag holds the pointer outside the canvas.
//
// A derived tool's handler calls the base handler of the same event first
// and stops when that answered true (the base took the event for its
// navigation). Points are client pixels of the canvas; PictureOf maps them
// to picture pixels.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "piceditor/app/toolbase.h"

class QPainter;

namespace dantrel {

class App;
class ControlCreator;
class Scene;
class View;

class Tool : public ToolBase {
 public:
  // Virtual-key codes the tools read.
  static constexpr int kKeyBack = 0x08;
  static constexpr int kKeyReturn = 0x0D;
  static constexpr int kKeyEscape = 0x1B;
  static constexpr int kKeyLeft = 0x25;
  static constexpr int kKeyUp = 0x26;
  static constexpr int kKeyRight = 0x27;
  static constexpr int kKeyDown = 0x28;
  static constexpr int kKeyNumpadAdd = 0x6B;
  static constexpr int kKeyNumpadSubtract = 0x6D;
  static constexpr int kKeyPlusEquals = 0xBB;  // the '=' and '+' key of the main block
  static constexpr int kKeyMinus = 0xBD;       // the '-' and '_' key of the main block

  // Entries of the editor's cursor table that the tools show.
  static constexpr int kCursorArrow = 0;
  static constexpr int kCursorCross = 2;
  static constexpr int kCursorSelectRect = 5;
  static constexpr int kCursorSelectRectAdd = 6;
  static constexpr int kCursorSelectRectSubtract = 7;
  static constexpr int kCursorMoveSelection = 8;
  static constexpr int kCursorSelectPoly = 9;
  static constexpr int kCursorSelectPolyAdd = 10;
  static constexpr int kCursorSelectPolySubtract = 11;
  static constexpr int kCursorSelectPolyClose = 12;
  static constexpr int kCursorFreehand = 13;
  static constexpr int kCursorFreehandAdd = 14;
  static constexpr int kCursorFreehandSubtract = 15;
  static constexpr int kCursorPan = 16;
  static constexpr int kCursorZoom = 17;
  static constexpr int kCursorPasteMove = 18;
  static constexpr int kCursorSizeVertical = 19;
  static constexpr int kCursorSizeHorizontal = 20;
  static constexpr int kCursorSizeDiagonal = 21;     // top-left to bottom-right
  static constexpr int kCursorSizeAntiDiagonal = 22;  // top-right to bottom-left
  static constexpr int kCursorWand = 24;
  static constexpr int kCursorWandAdd = 25;
  static constexpr int kCursorWandSubtract = 26;
  static constexpr int kCursorFill = 27;

  // The help topic shown when the current tool names none.
  static constexpr int kDefaultHelpId = 1210;

  enum class Navigation { kNone = 0, kPan = 1, kZoom = 2 };

  Tool(int id, int serial);
  // Releases a held capture.
  ~Tool() override;

  // ---- Input (Control) ---------------------------------------------------------
  // Record the point; taken while a navigation runs (and the left press
  // also while the right button is held).
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  // Starts the pan navigation; always taken.
  bool OnMButtonDown(const QPoint& point) override;
  // Ends a navigation; always taken.
  bool OnMButtonUp(const QPoint& point) override;
  // Records the point; not taken.
  bool OnRButtonDown(const QPoint& point) override;
  // Ends a navigation, as the middle release; always taken.
  bool OnRButtonUp(const QPoint& point) override;
  // Zooms by 0.12 per line (forward zooms out unless ReverseZoom is on);
  // not taken while a navigation runs.
  bool OnMouseWheel(int lines) override;
  // Starts the zoom navigation when both the left and the right button
  // are held (after letting the tool finish what its left press began),
  // drives a running navigation (taken), else refreshes the cursor and
  // leaves the move to the tool (not taken).
  bool OnMouseMove(const QPoint& point) override;
  // Arrows, plus and minus set a held-key flag acted on by NavigateStep
  // (taken); other keys are taken only while a navigation runs.
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;
  // The program lost activation: the held-key flags are dropped (no
  // release will come for them) and a running navigation ends as at a
  // button release (taken); otherwise not taken.
  bool OnDeactivate() override;
  bool IsKindOf(int classId) const override;

  // ---- Identity and the window's hooks (ToolBase) ---------------------------------
  int GetClassId() const override;
  QString GetClassName() const override;
  // Shows the tool's cursor.
  void Activate() override;
  // The navigation's cursor while one runs; else each tool's own.
  void UpdateCursor() override;
  // The usage line (third line) of the tool's command string.
  QString GetHelpText() const override;
  // AutoScroll with moves sent and no immediate repaint.
  bool Tick() override;

  // The dialog template of the tool's docked option panel; 0 for none.
  virtual int GetOptionsPanelId() const { return 0; }

  // ---- Capture and navigation -------------------------------------------------------
  // Captures the mouse for the canvas unless already held; the press point
  // becomes the current point.
  virtual void BeginCapture();
  // Releases a held capture and redraws the canvas.
  virtual void EndCapture();
  // The current point; with SHIFT held, constrained from the press point
  // to a horizontal, vertical or diagonal line.
  virtual QPoint GetConstrainedPoint() const;
  // One step of keyboard navigation: the held arrows scroll, plus zooms
  // out and minus zooms in. Nothing (false) while a navigation runs; true
  // when anything happened.
  virtual bool NavigateStep();
  // NavigateStep, then, while a drag holds the capture and the pointer is
  // outside the canvas, scrolls toward it; then sends the tool a move at the
  // pointer (sendMove) and repaints at once (update). True when anything
  // happened.
  virtual bool AutoScroll(bool sendMove, bool update);

  // ---- State ----------------------------------------------------------------
  QPoint CurrentPoint() const { return currentPoint_; }
  QPoint PressPoint() const { return pressPoint_; }
  bool IsCaptured() const { return captured_; }
  Navigation NavigationMode() const { return navigation_; }
  bool IsNavigating() const { return navigation_ != Navigation::kNone; }

 protected:
  // The creator of the tool's class: its id, name and bases come from it.
  virtual const ControlCreator& Creator() const;

  // What most tools do when the program loses activation: a running
  // navigation ends; otherwise the tool's own left release runs at the
  // current point, so that a stroke or drag in progress ends there.
  bool DeactivateEndingDrag();

  // The application's parts; null while they do not exist.
  static App* TheApp();
  static Scene* Document();
  static View* Canvas();
  // Held modifiers and buttons, as the canvas last saw them.
  static bool IsShiftDown();
  static bool IsControlDown();
  static bool IsLeftButtonDown();
  static bool IsRightButtonDown();

  // A client point in picture pixels (truncated), and back.
  static QPoint PictureOf(const QPoint& clientPoint);
  static QPoint ClientOf(const QPoint& picturePoint);
  // Repaints the canvas.
  static void Redraw();
  // Shows the cursor-table entry on the canvas.
  static void ShowCursor(int cursorIndex);
  // The pen of the marching ants as they stand now.
  static QColor AntsColor();

  // Pans (zooms) the canvas by the drag from the press point to the current
  // point, from the pan (zoom) at the start. The pointer wraps at the
  // canvas's edges, taking the press point along.
  void DragPan();
  void DragZoom();

  // The view's pan and zoom at the start of a navigation or drag.
  QPointF navigationStartScroll_;
  float navigationStartZoom_ = 1.0f;

 private:
  // Starts a navigation of that mode from the current point.
  void StartNavigation(Navigation mode);
  // Ends a running navigation as a middle or right release does.
  void EndNavigation();

  QPoint currentPoint_;
  bool captured_ = false;
  QPoint pressPoint_;
  Navigation navigation_ = Navigation::kNone;
  bool keyLeft_ = false;
  bool keyRight_ = false;
  bool keyUp_ = false;
  bool keyDown_ = false;
  bool keyPlus_ = false;
  bool keyMinus_ = false;
};

}  // namespace dantrel
