#pragma once
// The paste tool: the clipboard's picture floats over the canvas in a frame
// with eight handles. The user moves it (dragging inside), resizes it
// (dragging a handle; SHIFT keeps the proportions at the corners; dragging
// an edge past the opposite one mirrors the picture), and applies it
// (Enter, or the panel's Apply) as one undo step that blends it into the
// picture with a feathered edge, or discards it (Escape, the panel's
// Cancel, or any switch to another tool). While the paste floats the
// selection is suspended; discarding brings it back, and undoing an
// applied paste restores it with the picture.

#include <QPoint>
#include <cstdint>
#include <memory>

#include "piceditor/tools/pastegeometry.h"
#include "piceditor/tools/tool.h"

namespace dantrel {

class Image;

class PasteTool : public Tool {
 public:
  static constexpr int kCommandId = 57637;
  // Each side of the applied paste grows by this many pixels for its
  // feathered edge, smoothed by this many passes.
  static constexpr int kFeatherMargin = 16;
  static constexpr int kFeatherPasses = 16;

  // Takes the clipboard's picture (a picture too large for the memory the
  // editor may use is refused with a message) and suspends the selection.
  PasteTool(int id, int serial);
  // Discards a paste still floating.
  ~PasteTool() override;

  // Starts a move (inside) or a resize (on a handle).
  bool OnLButtonDown(const QPoint& point) override;
  // Ends the move or resize.
  bool OnLButtonUp(const QPoint& point) override;
  // End a drag, then the base's pan or zoom.
  bool OnMButtonDown(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  // Shows the drag as it goes.
  bool OnMouseMove(const QPoint& point) override;
  // Enter applies, Escape ends a drag or else discards; after either the
  // rectangle selection tool becomes current.
  bool OnKeyDown(int key) override;
  void UpdateCursor() override;
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsPanelId() const override { return 4009; }
  bool ForcesOptionsPanel() const override { return true; }
  int GetHelpId() const override { return 1217; }
  // The floating picture, its frame and its handles.
  void DrawOverlay(QPainter* painter) override;
  bool HoldsPastedPicture() const override { return paste_ != nullptr; }

  // Blends the paste into the picture as one undo step. False, the paste
  // still floating, when memory for it runs out (the user is told).
  bool Apply();
  // Drops the paste and brings the selection back.
  void Discard();
  // Ends a move or resize without changing the rectangle.
  void AbortDrag();

  // The rectangle in picture pixels (inverted on a mirrored axis), and as
  // the drag in progress would leave it.
  const PasteRect& Rect() const { return rect_; }
  PasteRect DraggedRect() const;
  bool IsDragging() const { return dragging_; }
  uint32_t DragEdges() const { return edges_; }

 protected:
  const ControlCreator& Creator() const override;

 private:
  // The handle under the pointer: sets the edges it moves and answers true.
  bool HitHandle();
  // The paste resized to the rectangle's size and mirrored as it is; kept
  // while the size and mirroring stay (the overlay asks at every frame).
  const Image* Preview(const PasteRect& rect);
  // Apply or Discard, then the rectangle selection tool (this tool is gone
  // afterwards).
  static void SwitchToSelection();
  // True while the selection suspended at the start may come back: the
  // document still holds the mask it was taken from, at the same size (no
  // other picture opened, no whole-picture command run meanwhile).
  bool SavedMaskFits() const;

  std::unique_ptr<Image> paste_;
  std::unique_ptr<Image> savedMask_;
  // The scene's mask the copy was taken from (compared, never used).
  const Image* savedFrom_ = nullptr;
  PasteRect rect_;
  bool dragging_ = false;
  uint32_t edges_ = 0;

  std::unique_ptr<Image> preview_;
  PasteRect previewRect_;
};

}  // namespace dantrel
