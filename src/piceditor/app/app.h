#pragma once
// Dantrel's application core: the table of live controls, the update list
// that input goes through, posted events and the deletion queue (worked off
// from Qt's event loop while the program is active), activation, the undo
// history, the message and fatal-error calls, and the services that every
// part of the editor reaches through the one App object.
//
// One App exists while the program runs (made in main after the GUI
// application, reached through App::Instance()); tests make their own.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "piceditor/app/control.h"

class QObject;

namespace platform {
class Profile;
}

namespace dantrel {

class Cmd;
class CommandHistory;
class CursorTable;
class EditorFonts;
class EditorSettings;
class EditorUi;
class Scene;
class View;

class App {
 public:
  // The stored options are read from the profile (platform::GetProfile()
  // when none is given); the App becomes the program's App.
  explicit App(platform::Profile* profile = nullptr);
  // Shuts down (see Shutdown) and stops being the program's App.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The program's App; null when there is none.
  static App* Instance();

  // ---- Controls -------------------------------------------------------
  struct ControlId {
    int id = -1;
    int serial = 0;
  };
  // A free id (the last one released, else a new slot) and the next serial.
  ControlId AllocateControlId();
  // A new control of that class, in its table slot; null (the slot freed
  // again) when the class cannot be made.
  Control* CreateControl(int classId);
  // Clears the control's slot, frees its id and deletes it at once. Nothing
  // for null.
  void DestroyControl(Control* control);
  // The live control the reference names; null when the id is outside the
  // table, its slot is empty, or the control there has another serial.
  Control* ResolveControlRef(const ControlRef& ref) const;
  // Queues the control for deletion by the idle work and marks it dead
  // (serial 0: references to it resolve to nothing). Nothing for null.
  void QueueControlDeletion(Control* control);
  // Deletes the queued controls, last queued first.
  void ProcessControlDeletions();
  // Slots in the table (used and free).
  int ControlTableSize() const { return static_cast<int>(table_.size()); }
  int LiveControlCount() const;

  // ---- Update list and input dispatch -----------------------------------
  // Input goes to the controls of the list in order (the canvas view first,
  // then the scene) until one takes it.
  void AddToUpdateList(Control* control);
  void RemoveFromUpdateList(Control* control);
  const std::vector<Control*>& UpdateList() const { return updateList_; }

  bool DispatchLButtonDown(const QPoint& point);
  bool DispatchLButtonUp(const QPoint& point);
  bool DispatchLButtonDblClk(const QPoint& point);
  bool DispatchMButtonDown(const QPoint& point);
  bool DispatchMButtonUp(const QPoint& point);
  bool DispatchRButtonDown(const QPoint& point);
  bool DispatchRButtonUp(const QPoint& point);
  bool DispatchMouseWheel(int lines);
  // While shutting down a move is reported taken without being offered.
  bool DispatchMouseMove(const QPoint& point);
  bool DispatchKeyDown(int key);
  bool DispatchKeyUp(int key);
  bool DispatchActivate();
  bool DispatchDeactivate();

  // The state of the mouse buttons and modifier keys, kept by the canvas
  // (the window sets it before each dispatch; tests set it directly). The
  // tools ask it where the design asks the keyboard state.
  struct InputState {
    bool leftButton = false;
    bool middleButton = false;
    bool rightButton = false;
    bool shift = false;
    bool control = false;
  };
  InputState& Input() { return input_; }
  const InputState& Input() const { return input_; }

  // ---- Posted events and the idle work -------------------------------------
  // Queues an event for the control; it is delivered by the idle work.
  void PostEvent(const ControlRef& target, int32_t kind, int32_t value);
  // Delivers the events queued now, in order, each to the control its
  // reference resolves to (skipped when none); events posted meanwhile wait
  // for the next delivery.
  void DeliverPostedEvents();
  int PendingEventCount() const { return static_cast<int>(events_.size()); }

  // Runs Qt's event loop: the queued deletions and events are worked off
  // from a zero-delay single shot whenever something is queued and the
  // program is active, and on activation. The loop's result; 1 when an
  // exception left it.
  int Run();
  // The idle work: deletions, then posted events; nothing unless the
  // program is active, not shutting down and the window is ready.
  void RunIdleWork();
  bool CanRunIdleWork() const;

  // ---- Activation --------------------------------------------------------
  bool IsActive() const { return active_; }
  // The program became active: the flag is set, the update list is told,
  // the title and menus follow and the queued idle work runs.
  void Activate();
  // The program became inactive: the flag is cleared and the update list told.
  void Deactivate();

  // ---- Shutting down -------------------------------------------------------
  bool IsShuttingDown() const { return shuttingDown_; }
  // Empties the history and deletes every control; messages and log lines
  // are silent from now on.
  void Shutdown();

  // ---- The document and the canvas -------------------------------------------
  Scene* CurrentScene() const { return scene_; }
  // Makes the scene the program's document and appends it to the update list.
  void SetCurrentScene(Scene* scene);
  // The canvas view; null when there is none.
  View* CanvasView() const;
  // Makes the view the program's canvas and appends it to the update list.
  void SetCanvasView(View* view);
  // Opens a file given from outside the menus (a dropped or recent file):
  // after the save question, when the scene exists. Always true.
  bool OpenDocumentFile(const QString& path);

  // ---- Undo history ----------------------------------------------------------
  CommandHistory& History() { return *history_; }
  // Drops the commands after the history's cursor, keeps the command, runs
  // it and tells the scene. Nothing for null; a command that is not
  // complete (IsComplete) is dropped with an out-of-memory message.
  void ExecuteCmd(std::unique_ptr<Cmd> command);
  void Undo();
  void Redo();
  // The names the Edit menu shows; empty when there is no such command.
  QString GetUndoName() const;
  QString GetRedoName() const;
  void ClearHistory();

  // ---- Messages, log and fatal errors ------------------------------------------
  // The string formatted with the argument, shown with the buttons and icon
  // of the type; the button pressed. Cancel (2), showing nothing, while
  // shutting down.
  int MessageBoxId(int stringId, const QString& argument, unsigned type);
  // An error box with the string formatted with the argument; the text is
  // logged. Nothing while shutting down.
  void ErrorMessage(int stringId, const QString& argument);
  // Formats a log line (printf style, "%s" takes UTF-8) and hands it to the
  // log sink; nothing while shutting down. The editor keeps no log file:
  // the default sink drops the line.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  using LogSink = std::function<void(const QString&)>;
  // Installs the sink (empty: drop lines) and returns the one it replaces.
  static LogSink SetLogSink(LogSink sink);

  // Ends the program on an unrecoverable error: only the first call acts;
  // it sets the shutting-down flag, logs the text ("Terminating without
  // message" when empty) and hands it to the fatal handler, which shows it
  // and ends the process with exit code 1. Works without an App too.
  // Returns only when a replaced handler returns (tests).
  static void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void FatalErrorText(const QString& text);
  // The string formatted with the argument, through FatalError.
  static void FatalErrorId(int stringId, const QString& argument);
  using FatalHandler = std::function<void(const QString&)>;
  // Installs the handler (empty: the default, which writes the text to
  // stderr, shows a non-empty text in an "Error" box with the error icon
  // and exits with code 1) and returns the one it replaces; re-arms the
  // first-call guard.
  static FatalHandler SetFatalHandler(FatalHandler handler);

  // ---- Window hooks and shared services ------------------------------------------
  // The window's side; a headless default until SetUi gives another (the
  // App does not own it; null restores the default).
  EditorUi& Ui() const { return *ui_; }
  void SetUi(EditorUi* ui);
  EditorSettings& Settings() const { return *settings_; }
  CursorTable& Cursors() const { return *cursors_; }
  EditorFonts& Fonts() const { return *fonts_; }

  // ---- Hand-off with a design program ------------------------------------------
  // The folder the edited picture must be saved in (ends with a separator);
  // empty in stand-alone use.
  const QString& TargetFolder() const { return targetFolder_; }
  void SetTargetFolder(const QString& folder);
  bool IsHandOff() const { return !targetFolder_.isEmpty(); }

 private:
  template <class Fn>
  bool Dispatch(Fn&& fn);
  void ScheduleIdleWork();
  void ForgetControl(Control* control);

  std::vector<std::unique_ptr<Control>> table_;
  std::vector<int> freeIds_;
  std::vector<Control*> deletionQueue_;
  int32_t nextSerial_ = 1;
  std::vector<Control*> updateList_;
  std::deque<PostedEvent> events_;
  ControlRef viewRef_;
  Scene* scene_ = nullptr;
  InputState input_;
  bool active_ = false;
  bool shuttingDown_ = false;
  bool idleScheduled_ = false;
  std::unique_ptr<QObject> idleContext_;  // cancels a pending single shot with the App

  std::unique_ptr<CommandHistory> history_;
  std::unique_ptr<EditorUi> defaultUi_;
  EditorUi* ui_ = nullptr;
  std::unique_ptr<EditorSettings> settings_;
  std::unique_ptr<CursorTable> cursors_;
  std::unique_ptr<EditorFonts> fonts_;
  QString targetFolder_;
};

}  // namespace dantrel
