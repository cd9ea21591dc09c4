#pragma once
// What Dantrel's engine asks of its window: the messages and questions
// shown to the user, the file and resize dialogs, and the refresh of the
// title, menus and bars. The main window fills it in; without one the
// headless default answers as a closed dialog would (messages go through
// platform::ShowMessageBox, whose own handler tests may script; the save
// dialog is cancelled). Tests give it a double.

#include <QString>

namespace dantrel {

class EditorUi {
 public:
  virtual ~EditorUi();

  // Shows the text with the buttons and icon of the message-box type
  // (platform::MessageBoxType: 35 Yes/No/Cancel with the question icon, 36
  // Yes/No with the question icon, 16 error, 64 information) and returns
  // the button pressed (platform::MessageBoxResult).
  virtual int ShowMessage(const QString& text, unsigned type);
  // The save-picture dialog opened on the proposed path: the path the user
  // confirmed, or empty when the dialog was cancelled.
  virtual QString PromptSavePicture(const QString& proposedPath);
  // The resize dialog for a picture of that size: true when it ended with
  // OK, the chosen size then written back.
  virtual bool PromptResizePicture(int* width, int* height);

  // The title, the menu items' states and texts, the tool bars and the
  // tool's option panel follow the document.
  virtual void UpdateTitleAndMenus() {}
  // Shows or hides the menu, the help bar and both tool bars.
  virtual void ShowBars(bool /*show*/) {}
  // The wait cursor, counted: each show is matched by a hide.
  virtual void ShowWaitCursor(bool /*show*/) {}
  // Opens the help file at the topic.
  virtual void ShowHelpTopic(int /*topic*/) {}
  // Adds a file to the front of the recent-file list.
  virtual void AddToRecentFileList(const QString& /*path*/) {}
  // True when the main window can do the queued idle work now: it exists,
  // it is not minimised and the program has an active window.
  virtual bool CanRunIdleWork() const { return true; }
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  explicit WaitCursor(EditorUi* ui);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  EditorUi* ui_;
};

}  // namespace dantrel
