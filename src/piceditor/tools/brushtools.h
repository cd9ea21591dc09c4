#pragma once
// The painting tools: a round brush stamped along the pointer's path while
// the left button is held. Draw paints the draw colour, Erase paints the
// transparent key colour, Clone paints pixels copied from another place of
// the picture (its source, set with a right click, which then keeps its
// offset from the brush). All of them change only selected pixels while
// something is selected, may leave transparent pixels alone, show the
// brush outline under the pointer, and make one undo step of a whole
// stroke (none when the stroke changed nothing).

#include <QPoint>
#include <QRect>
#include <memory>

#include "piceditor/tools/brushstroke.h"
#include "piceditor/tools/tool.h"

namespace dantrel {

class Image;

// What the three painting tools share: the stroke from press to release,
// the stamps along the pointer's path and the brush outline. Not a class
// of its own for the creator registry: each tool names Tool as its base.
class BrushTool : public Tool {
 public:
  BrushTool(int id, int serial);
  // A stroke still running when the tool is replaced keeps its paint and
  // becomes its undo step.
  ~BrushTool() override;

  // Starts a stroke and stamps at the press.
  bool OnLButtonDown(const QPoint& point) override;
  // Ends the stroke: one undo step.
  bool OnLButtonUp(const QPoint& point) override;
  // Stamps along the way from the last stamp; the outline follows.
  bool OnMouseMove(const QPoint& point) override;
  // Ends a stroke in progress as a release at the current point.
  bool OnDeactivate() override;
  void UpdateCursor() override;
  // The brush outline at the pointer.
  void DrawOverlay(QPainter* painter) override;
  // The base's tick, then the outline follows the pointer.
  bool Tick() override;

  bool IsStrokeActive() const { return active_; }
  QPoint LastStamp() const { return stroke_.LastStamp(); }

 protected:
  // The brush diameter in picture pixels (the options', read at each use).
  virtual int Diameter() const = 0;
  // The stamp for a new stroke (MakeBrushStamp with the tool's options).
  virtual std::unique_ptr<Image> MakeStamp() const = 0;
  // Whether the stroke leaves transparent pixels alone (the options', read
  // at the press).
  virtual bool PreservesTransparency() const = 0;
  // Composites one stamp centred on the picture point: the stamp's colour
  // here; the clone tool paints its source.
  virtual void Stamp(const QPoint& picturePoint);
  // The press before the stroke starts (the clone fixes its offset here).
  virtual void PrepareStroke(const QPoint& /*picturePoint*/) {}

  BrushStroke& Stroke() { return stroke_; }
  bool StrokePreserves() const { return strokePreserve_; }
  // Whether the outlines show: not while navigating, and without a stroke
  // only while the pointer is over the canvas.
  bool OverlayVisible() const;
  // The outline's rectangle in client pixels for a brush centred on the
  // picture point (sorted; right and bottom exclusive).
  QRect OutlineRect(const QPointF& pictureCentre) const;
  // Draws an inverting circle inscribed in the rectangle.
  static void DrawInvertingCircle(QPainter* painter, const QRect& rect);

 private:
  // The undo step of the stroke; nothing stays of it afterwards.
  void FinishStroke();
  // True while the document still holds the picture the stroke began on.
  // A whole-picture command or another picture replaces it: the stroke
  // then stamps no more and records nothing (its copy from the press
  // belongs to the picture that went).
  bool StrokeOnItsPicture() const;

  BrushStroke stroke_;
  // The picture the stroke began on (compared, never used).
  const Image* strokePicture_ = nullptr;
  bool active_ = false;
  // Fixed at the press for the whole stroke.
  int strokeCommandId_ = 0;
  int strokeDiameter_ = 1;
  bool strokePreserve_ = false;
};

// Paints the draw colour with the draw options' size, softness and
// transparency rule.
class DrawTool : public BrushTool {
 public:
  static constexpr int kCommandId = 1021;

  DrawTool(int id, int serial);
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsTipId() const override { return 1022; }
  int GetOptionsPanelId() const override { return 4002; }
  int GetHelpId() const override { return 1225; }

 protected:
  const ControlCreator& Creator() const override;
  int Diameter() const override;
  std::unique_ptr<Image> MakeStamp() const override;
  bool PreservesTransparency() const override;
};

// Paints the key colour with a hard brush of the erase size: erased pixels
// become transparent, whatever the transparency rule.
class EraseTool : public BrushTool {
 public:
  static constexpr int kCommandId = 1023;

  EraseTool(int id, int serial);
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsTipId() const override { return 1024; }
  int GetOptionsPanelId() const override { return 4005; }
  int GetHelpId() const override { return 1227; }

 protected:
  const ControlCreator& Creator() const override;
  int Diameter() const override;
  std::unique_ptr<Image> MakeStamp() const override;
  bool PreservesTransparency() const override { return false; }
};

// Paints pixels copied from the source: the picture as it was when the
// stroke began (a stroke never copies its own paint), at the brush point
// plus the source offset. A right click picks the source; the next stroke
// starts cloning from exactly there and keeps the offset.
class CloneTool : public BrushTool {
 public:
  static constexpr int kCommandId = 1019;

  CloneTool(int id, int serial);
  // Picks the source at the pointer.
  bool OnRButtonDown(const QPoint& point) override;
  // The brush outline and a second circle at the source.
  void DrawOverlay(QPainter* painter) override;
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsTipId() const override { return 1020; }
  int GetOptionsPanelId() const override { return 4008; }
  int GetHelpId() const override { return 1228; }

  const CloneSource& Source() const { return source_; }

 protected:
  const ControlCreator& Creator() const override;
  int Diameter() const override;
  std::unique_ptr<Image> MakeStamp() const override;
  bool PreservesTransparency() const override;
  void Stamp(const QPoint& picturePoint) override;
  void PrepareStroke(const QPoint& picturePoint) override;

 private:
  CloneSource source_;
};

}  // namespace dantrel
