#pragma once
// The one-click colour tools: the fill paints the clicked colour region of
// the picture with the fill colour, the magic wand turns it into a
// selection (replacing, adding to or subtracting from the current one).
// The region is the pixels within the tolerance of the clicked colour,
// either only those connected to the click or all of them (the options'
// contiguous setting). Each click that changes something is one undo step.

#include <QPoint>
#include <cstdint>

#include "piceditor/tools/selecttool.h"
#include "piceditor/tools/tool.h"

namespace dantrel {

class ColorFill;
class Image;

// The connected fill the two tools run (ColorFill::FloodFill unless
// replaced): false when it could not finish. Tests replace it to see what
// the tools make of a fill that stopped short.
using ToolFloodFill = bool (*)(ColorFill& fill, const Image* source, Image* destination,
                               uint32_t colorRef, uint32_t tolerance, QPoint seed,
                               const Image* mask);
// Installs the routine (null: the default) and returns the one it replaces.
ToolFloodFill SetToolFloodFill(ToolFloodFill routine);

// Fills the clicked colour region of the picture (only selected pixels
// while something is selected). A fill that could not finish is undone and
// reported.
class FillTool : public Tool {
 public:
  static constexpr int kCommandId = 1025;

  FillTool(int id, int serial);

  // The fill, at the press.
  bool OnLButtonDown(const QPoint& point) override;
  void UpdateCursor() override;
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsTipId() const override { return 1026; }
  int GetOptionsPanelId() const override { return 4007; }
  int GetHelpId() const override { return 1226; }

 protected:
  const ControlCreator& Creator() const override;
};

// Selects the clicked colour region: SHIFT adds it to the selection, CTRL
// removes it, else the options' mode (replace without a selection). The
// wand never captures the mouse, never moves the selection and draws no
// shape.
class MagicWandTool : public SelectTool {
 public:
  static constexpr int kCommandId = 1049;

  MagicWandTool(int id, int serial);

  // The selection, at the press.
  bool OnLButtonDown(const QPoint& point) override;
  // The mode that SHIFT and CTRL would give.
  void UpdateCursor() override;
  int GetCommandId() const override { return kCommandId; }
  int GetOptionsPanelId() const override { return 4011; }
  int GetHelpId() const override { return 1215; }
  void DrawOverlay(QPainter* /*painter*/) override {}
  void DrawShape(MaskPainter& /*painter*/) override {}
  bool IsShapeEmpty() const override { return false; }

 protected:
  const ControlCreator& Creator() const override;
};

}  // namespace dantrel
