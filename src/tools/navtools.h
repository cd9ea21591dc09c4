#pragma once
// The view navigation tools: the left button navigates the view. OrbitTool
// turns the 3-D camera about its target, PanTool slides the camera over the
// ground, ZoomTool moves the eye towards or away from the target, and
// ZoomRectTool zooms to a rectangle drawn with the left button. They use
// the same camera drags as the built-in navigation of every tool (drags
// from the camera at the press, the cursor wrapped at the view's edges);
// the other buttons, the wheel and the keys keep their built-in
// navigation. Navigating never changes the design: no command, no
// modified mark.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/tool.h"

class ControlCreator;
class RubberBand;
class View;
struct ScreenPoint;

// The orbit, pan and zoom tools: a left drag moves the camera from where it
// was at the press. While the drag holds the capture the wheel and the
// keyboard navigation do nothing.
class CameraDragTool : public Tool {
 public:
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnMouseWheel(int lines) override;
  bool NavigateStep() override;

 protected:
  CameraDragTool(int id, uint32_t serial) : Tool(id, serial) {}
  // Whether a left drag may start now.
  virtual bool CanDrag() const { return true; }
  // One step of the drag to the point; the press point follows the
  // cursor's wrap.
  virtual void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) = 0;
};

class OrbitTool final : public ToolOfKindWithHelp<CameraDragTool, kClassOrbitTool, 1702, 567> {
 public:
  OrbitTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}
  void SetCursor() override;

 protected:
  // Only the 3-D view orbits, and not while immediate updates run.
  bool CanDrag() const override;
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

class PanTool final : public ToolOfKindWithHelp<CameraDragTool, kClassPanTool, 1703, 563> {
 public:
  PanTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}
  void SetCursor() override;

 protected:
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

class ZoomTool final : public ToolOfKindWithHelp<CameraDragTool, kClassZoomTool, 1712, 564> {
 public:
  ZoomTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}
  void SetCursor() override;

 protected:
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

// A left drag draws a rectangle; its release zooms the view to it. The tool
// stays for the next rectangle; Escape gives way to the move tool.
class ZoomRectTool final : public ToolOfKindWithHelp<Tool, kClassZoomRectTool, 1713, 566> {
 public:
  ZoomRectTool(int id, uint32_t serial);
  ~ZoomRectTool() override;

  // The keyboard navigation and the band; the cursor is not read back from
  // the window system here.
  void Update() override;
  void Draw(RenderContext* context) override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  void SetCursor() override;
  // Between rectangles a right click opens the context menu.
  bool IsIdle() override { return !captured_; }

  const RubberBand& GetBand() const { return *band_; }

 private:
  std::unique_ptr<RubberBand> band_;
  bool bandDrawn_ = false;
};

// The creators of the four tools, appended for the registration.
void AppendNavigationToolCreators(std::vector<ControlCreator*>& out);
