#pragma once
// The selection tools' shared base. The document keeps one selection, a
// mask as large as the picture (0x00FFFFFF selected, 0 not); the selection
// tools build it from shapes that the user drags or clicks, each finished
// shape one undo step that adds to, subtracts from or replaces the
// selection. A plain press on the selection (in replace mode) drags the
// selection itself instead.
//
// A shape tool gives DrawShape (the shape in picture pixels), IsShapeEmpty
// (too small to count) and, when it wants, ConstrainShape (SHIFT while
// drawing) and Cancel.

#include <QPoint>
#include <QRect>
#include <memory>

#include "piceditor/tools/tool.h"

namespace dantrel {

class Image;
class MaskPainter;

class SelectTool : public Tool {
 public:
  enum Mode { kAdd = 0, kSubtract = 1, kReplace = 2 };
  enum State { kIdle = 0, kMoving = 1, kDrawing = 2 };

  // The string of the undo step that clears the selection, and of a move.
  static constexpr int kSelectNoneId = 1007;
  static constexpr int kMoveSelectionId = 1010;
  static constexpr int kSelectionOptionsTipId = 1028;
  static constexpr int kSelectOptionsPanelId = 4006;

  SelectTool(int id, int serial);
  // A shape still being drawn is abandoned as Cancel does.
  ~SelectTool() override;

  // Fixes the mode, takes a copy of the selection, and starts a move (a
  // press on the selection in replace mode) or a shape (clearing the shown
  // selection in replace mode). Not taken, so that the shape tool records
  // its point.
  bool OnLButtonDown(const QPoint& point) override;
  // Ends a move or commits the shape (a click never moves the selection).
  bool OnLButtonUp(const QPoint& point) override;
  // Cancels, then pans.
  bool OnMButtonDown(const QPoint& point) override;
  // Cancels; taken.
  bool OnRButtonDown(const QPoint& point) override;
  // While captured: shows a move, scrolls at the edges, redraws (taken
  // while moving). Otherwise follows SHIFT and CTRL in the cursor.
  bool OnMouseMove(const QPoint& point) override;
  // The cursor follows the modifiers; Escape cancels.
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;
  bool OnDeactivate() override;

  void BeginCapture() override;
  // Also ends the operation (idle).
  void EndCapture() override;
  void UpdateCursor() override;
  int GetOptionsTipId() const override { return kSelectionOptionsTipId; }
  int GetOptionsPanelId() const override { return kSelectOptionsPanelId; }
  // The base's tick, then a redraw while an operation runs (the outline
  // moves and an automatic scroll shows).
  bool Tick() override;

  // Paints the shape into the mask (picture pixels) with the painter's value.
  virtual void DrawShape(MaskPainter& painter) = 0;
  // True when the shape is too small to count.
  virtual bool IsShapeEmpty() const = 0;
  // Adjusts the shape while it is drawn (SHIFT); nothing here.
  virtual void ConstrainShape() {}
  // Abandons the operation: a shape brings the selection as it was back.
  virtual void Cancel();

  // The mode from the modifiers (SHIFT adds, CTRL subtracts, else the
  // options' mode; replace without a selection). Only while idle.
  void UpdateMode();
  // True while moving the selection, or when idle in replace mode with the
  // pointer on a selected pixel.
  bool IsOverSelection() const;
  // Moves the selection (not the pixels) by the offset in picture pixels,
  // as one undo step; what is pushed past the edges is lost.
  void MoveSelection(const QPoint& offset);
  // Puts the selection taken at the press back and records the change that
  // the shape makes to it as one undo step. A change that leaves the mask
  // as it was records nothing.
  void CommitShape();

  int GetState() const { return state_; }
  int GetMode() const { return mode_; }
  QPoint PressPicturePoint() const { return pressPicture_; }

 protected:
  // Drops the copy of the selection taken at the press.
  void ForgetSavedMask();
  // True while the copy taken at the press still belongs to the document's
  // selection: the scene holds the same mask, of the same size. A document
  // opened or a whole-picture command run meanwhile replaced it, and the
  // copy must then not come back over it.
  bool SavedMaskFits() const;
  bool HasSavedMask() const { return savedMask_ != nullptr; }
  // Puts the copy taken at the press back as the selection.
  void RestoreSavedMask();
  void SetState(int state) { state_ = state; }
  // Idle mode and cursor update after a key went down or up.
  void FollowModifiers();
  // True when SHIFT constrains the shape: it is held and did not choose the
  // add mode at the press (unless add is the options' mode anyway).
  bool ShiftConstrains() const;

 private:
  std::unique_ptr<Image> savedMask_;
  // The scene's mask the copy was taken from (compared, never used).
  const Image* savedFrom_ = nullptr;
  int state_ = kIdle;
  int mode_ = kReplace;
  QPoint pressPicture_;
};

// The rectangle: dragged from corner to corner; SHIFT makes it square.
class SelectRectTool : public SelectTool {
 public:
  SelectRectTool(int id, int serial);

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  int GetCommandId() const override { return 1009; }
  int GetHelpId() const override { return 1211; }
  void DrawOverlay(QPainter* painter) override;
  void DrawShape(MaskPainter& painter) override;
  // The pointer moved less than 2 canvas pixels from the press on both axes.
  bool IsShapeEmpty() const override;
  void ConstrainShape() override;

  QPoint Anchor() const { return anchor_; }
  QPoint Corner() const { return corner_; }

 protected:
  const ControlCreator& Creator() const override;
  // The shape's rectangle in canvas pixels, its corners mapped apart and
  // sorted (right and bottom the last pixels covered).
  QRect ShapeInView() const;

 private:
  QPoint anchor_;
  QPoint corner_;
};

// The ellipse inscribed in the dragged rectangle; SHIFT makes it a circle.
class SelectEllipseTool : public SelectRectTool {
 public:
  SelectEllipseTool(int id, int serial);

  int GetCommandId() const override { return 1005; }
  int GetHelpId() const override { return 1212; }
  void DrawOverlay(QPainter* painter) override;
  void DrawShape(MaskPainter& painter) override;

 protected:
  const ControlCreator& Creator() const override;
};

}  // namespace dantrel
