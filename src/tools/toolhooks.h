#pragma once
// The tools layer's side of the scene: the scene asks its current tool
// (Activate, UsesSelection, SetCursor, ...) through the SceneToolHooks that
// InstallToolHooks registers. Installing also starts the application-wide
// watch that feeds the table of held keys (tools/tool.h) and clears it when
// the application loses the keyboard.
//
// Two services the tools need from the layers above are reached through
// handlers registered here: the context menu of a right click and the snap
// tip (whether the last snap holds a result, and drawing it).

#include <QPoint>

class RenderContext;

// Registers the tool hooks with the scene and installs the key watch.
// Calling it again does nothing.
void InstallToolHooks();
// Undoes InstallToolHooks (the previous registration comes back).
void UninstallToolHooks();

// The context menu at a screen point: the sub-object menu while the scene is
// in sub-object mode, else the object menu. Null: no menu.
using ToolContextMenuHandler = void (*)(const QPoint& screen, bool subObject);
ToolContextMenuHandler SetToolContextMenuHandler(ToolContextMenuHandler handler);
void ShowToolContextMenu(const QPoint& screen, bool subObject);

// The snap tip: the last snap query holds a result; the tip of that query
// drawn next to the client point.
class ToolSnapTip {
 public:
  virtual ~ToolSnapTip();
  virtual bool HasResult() const = 0;
  virtual void Draw(RenderContext& context, const QPoint& cursor) = 0;
};
// Returns the previous registration; null: no snap tip.
ToolSnapTip* SetToolSnapTip(ToolSnapTip* tip);
bool SnapTipHasResult();
void DrawSnapTip(RenderContext& context, const QPoint& cursor);
