#pragma once
// What the document, the canvas and the main window ask of the current
// tool. The tools' base class (piceditor/tools/tool.h) derives from it and
// gives the behaviour; the application core knows the tools only through
// these calls.

#include <QString>

#include "piceditor/app/control.h"

class QPainter;

namespace dantrel {

class ToolBase : public Control {
 public:
  using Control::Control;

  virtual int GetClassId() const = 0;
  virtual QString GetClassName() const = 0;
  // The tool became current: it shows its cursor.
  virtual void Activate() = 0;
  // Shows the cursor that fits the tool's state.
  virtual void UpdateCursor() = 0;
  // The tool's command and string id (caption, tooltip, hint, long help,
  // and the undo name of its edits).
  virtual int GetCommandId() const = 0;
  // The string of the options button's tooltip; 0 for none.
  virtual int GetOptionsTipId() const { return 0; }
  // True when the tool's option panel shows whatever the visibility setting.
  virtual bool ForcesOptionsPanel() const { return false; }
  // The tool's help topic (0: the general topic).
  virtual int GetHelpId() const = 0;
  // The text the help bar shows for the tool.
  virtual QString GetHelpText() const { return QString(); }
  // Draws the tool's marks on the canvas (after the picture and the
  // selection outline).
  virtual void DrawOverlay(QPainter* /*painter*/) {}
  // The canvas timer's tick (every 20 ms while the program is active).
  virtual bool Tick() { return false; }
  // True for a paste tool holding a picture to place.
  virtual bool HoldsPastedPicture() const { return false; }
};

}  // namespace dantrel
