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

class OrbitTool final : public CameraDragTool {
 public:
  static constexpr int kClassId = kClassOrbitTool;
  static constexpr int kCommandId = 1702;
  static constexpr int kHelpTopic = 567;

  OrbitTool(int id, uint32_t serial) : CameraDragTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  void SetCursor() override;
  int GetCommandId() override { return kCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }

 protected:
  // Only the 3-D view orbits, and not while immediate updates run.
  bool CanDrag() const override;
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

class PanTool final : public CameraDragTool {
 public:
  static constexpr int kClassId = kClassPanTool;
  static constexpr int kCommandId = 1703;
  static constexpr int kHelpTopic = 563;

  PanTool(int id, uint32_t serial) : CameraDragTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  void SetCursor() override;
  int GetCommandId() override { return kCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }

 protected:
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

class ZoomTool final : public CameraDragTool {
 public:
  static constexpr int kClassId = kClassZoomTool;
  static constexpr int kCommandId = 1712;
  static constexpr int kHelpTopic = 564;

  ZoomTool(int id, uint32_t serial) : CameraDragTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  void SetCursor() override;
  int GetCommandId() override { return kCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }

 protected:
  void Drag(View& view, const ScreenPoint& point, ScreenPoint& press) override;
};

// A left drag draws a rectangle; its release zooms the view to it. The tool
// stays for the next rectangle; Escape gives way to the move tool.
class ZoomRectTool final : public Tool {
 public:
  static constexpr int kClassId = kClassZoomRectTool;
  static constexpr int kCommandId = 1713;
  static constexpr int kHelpTopic = 566;

  ZoomRectTool(int id, uint32_t serial);
  ~ZoomRectTool() override;

  int GetClassId() const override { return kClassId; }
  // The keyboard navigation and the band; the cursor is not read back from
  // the window system here.
  void Update() override;
  void Draw(RenderContext* context) override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  void SetCursor() override;
  int GetCommandId() override { return kCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }
  // Between rectangles a right click opens the context menu.
  bool IsIdle() override { return !captured_; }

  const RubberBand& GetBand() const { return *band_; }

 private:
  std::unique_ptr<RubberBand> band_;
  bool bandDrawn_ = false;
};

// The creators of the four tools, appended for the registration.
void AppendNavigationToolCreators(std::vector<ControlCreator*>& out);
