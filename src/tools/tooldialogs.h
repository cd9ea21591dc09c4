#pragma once
// The keyboard-entry dialogs of the drawing and edge tools. The dialog layer
// registers them at start-up; without a registration the keyboard entry is
// refused (Enter then changes nothing). Each answers false when the user
// cancelled. Tests register their own answers.

class QString;

class ToolEntryDialogs {
 public:
  virtual ~ToolEntryDialogs();
  // "Enter Angle and Distance": the distance in inches and the angle in
  // degrees, counted from the plan's +z axis towards +x (a compass bearing
  // already turned into it). The tools read it through typedentry.h.
  virtual bool AskAngleDistance(float& inches, float& degrees) = 0;
  // The fillet (bevel false) or chamfer (bevel true) distance in inches.
  virtual bool AskFilletDistance(bool bevel, float& inches) = 0;
  // The resize-overlay dialog: shows the measured distance (inches) and
  // answers the distance the user entered (inches).
  virtual bool AskOverlayDistance(float measured, float& inches) = 0;
  // The "Edit Viewpoints" dialog of the walkthrough; after true the chosen
  // view is the active camera slot's eye and target.
  virtual bool EditViewpoints() = 0;
  // The text dialog over the main window, showing `text`; after true
  // `text` is what the user entered (lines separated by line feeds). Not
  // answered by a registration that leaves it out: false, as if cancelled.
  virtual bool AskText(QString& text) { return false; }
};

ToolEntryDialogs* GetToolEntryDialogs();
// Returns the previous registration; null: none.
ToolEntryDialogs* SetToolEntryDialogs(ToolEntryDialogs* dialogs);
