#pragma once
// The navigation wheel: an on-screen control in the bottom-left corner of
// the 3-D view. A left press on one of its four sectors starts the same
// camera drag as the mouse buttons (pan, orbit, elevation, dolly); the
// pressed sector stays lit while the drag runs, and when it ends the mouse
// cursor jumps back to where the press happened, so the user can drag again
// from the same sector. Every tool owns one and forwards to it; the wheel
// knows nothing of tools.
//
// States: 0 idle; 1-4 hovering over pan, orbit, elevation, dolly; 5-8 that
// sector active. The picture is a grid of 128 x 128 cells, four per row,
// one per state. The sector mask is 64 x 64 texels (one per 2 x 2 pixels of
// the wheel) whose low byte names the sector.

#include <QImage>
#include <QPoint>
#include <cstdint>

#include "core/resource.h"

class RenderContext;
class Texture;
enum class NavigationMode : int;

class NavWheel {
 public:
  static constexpr int kSize = 128;
  static constexpr int kMaskSize = 64;
  static constexpr float kIdleOpacity = 0.4f;
  static constexpr float kActiveOpacity = 1.0f;
  // The mask values of the sectors and the tolerance of a match.
  static constexpr int kMaskPan = 128;
  static constexpr int kMaskOrbit = 32;
  static constexpr int kMaskElevation = 96;
  static constexpr int kMaskDolly = 64;
  static constexpr int kMaskTolerance = 15;

  // Loads the picture and the mask through the application (nothing
  // without one).
  NavWheel();
  ~NavWheel();
  NavWheel(const NavWheel&) = delete;
  NavWheel& operator=(const NavWheel&) = delete;

  // Draws the current state's cell into the wheel's square.
  void Draw(RenderContext* context);
  // The mode of the sector under the client point (kNone: none); also sets
  // the hover state.
  NavigationMode HitTest(const QPoint& point);
  // Lights the sector of a mode that has just started; idle for any other.
  void ShowMode(NavigationMode mode);
  void SetState(int state);
  // Every frame: the hover test (only when allowed and not active) and the
  // fade towards the target opacity.
  void Update(const QPoint& point, bool hoverAllowed);

  int GetState() const { return state_; }
  float GetOpacity() const { return opacity_; }
  float GetTargetOpacity() const { return targetOpacity_; }
  QPoint GetSavedCursor() const { return savedCursor_; }

  // The wheel is there: the 3-D view is active and "ShowNavWheel" is on.
  static bool IsShown();
  // The wheel's square in client pixels: left, top, right, bottom.
  static void GetSquare(int& left, int& top, int& right, int& bottom);

  // Tests: a 64 x 64 mask read instead of the mask picture (its blue
  // channel is the low byte).
  void SetMaskImage(const QImage& mask) { maskImage_ = mask; }
  // The system cursor in screen coordinates; replaceable for tests.
  using CursorGetter = QPoint (*)();
  using CursorSetter = void (*)(const QPoint&);
  static void SetCursorAccess(CursorGetter getter, CursorSetter setter);

 private:
  // The low byte of the mask texel, or -1 without a mask.
  int MaskValue(int mx, int my);

  ResRef<Texture> picture_;
  ResRef<Texture> mask_;
  QImage maskImage_;
  float opacity_ = kIdleOpacity;
  float targetOpacity_ = kIdleOpacity;
  uint32_t lastFade_ = 0;
  int state_ = 0;
  QPoint savedCursor_;  // screen coordinates; (0, 0): none
};
