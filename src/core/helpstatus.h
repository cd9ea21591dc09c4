#pragma once
// The status line of the main window's help bar, as the model reaches it.
// An object that is being edited can report a problem there (an outline
// that crosses itself, say) under an owner id, and take it back later; a
// status text overrides the tool's help until its owner clears it.
//
// The application registers the real line at start-up; without a
// registration the texts go nowhere.

#include <QString>

class HelpStatusLine {
 public:
  virtual ~HelpStatusLine();
  // Shows the text under the owner id.
  virtual void SetStatusText(const QString& text, int ownerId) {}
  // Takes the text back when the owner id is the one it was shown under.
  virtual void ClearStatusText(int ownerId) {}
};

// The registered line, or a default that shows nothing.
HelpStatusLine& GetHelpStatusLine();
// Returns the previous registration; null: none.
HelpStatusLine* SetHelpStatusLine(HelpStatusLine* line);
