#pragma once
// The main window's menu bar, its accelerator keys, the recent-file list,
// the help text shown while an item is highlighted, and the rule that
// decides which commands are available and what Undo and Redo read.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {
class Profile;
}

namespace dantrel {

// What the command states depend on.
struct CommandStateInput {
  bool hasScene = false;
  bool pasteMode = false;  // the current tool forces its panel (the paste tool)
  QString undoName;        // empty when there is nothing to undo
  QString redoName;
  bool hasSelection = false;
  bool clipboardHasBitmap = false;
};

// The enabled flag of every command the rule decides (the others stay
// available) and the Undo and Redo item texts.
struct CommandStates {
  std::map<int, bool> enabled;
  QString undoText;
  QString redoText;
  // True for a command the rule does not decide.
  bool IsEnabled(int id) const;
};

// The states for the input; none before the scene exists (the menus then
// keep what they show).
std::optional<CommandStates> ComputeCommandStates(const CommandStateInput& input);

class EditorMenus : public QObject {
  Q_OBJECT

 public:
  // Builds the menu into the bar; the recent-file list is read from the
  // profile's "Recent File List" section.
  EditorMenus(QMenuBar* bar, platform::Profile& profile, QObject* parent = nullptr);
  ~EditorMenus() override;

  // A chosen item or accelerator: its command id.
  using CommandHandler = std::function<void(int id)>;
  void SetCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }
  // The help bar's text while items are highlighted; the tool's help text
  // is asked for when the menu closes. Nothing is shown without a sink.
  using HelpTextSink = std::function<void(const QString&)>;
  using ToolHelpText = std::function<QString()>;
  void SetHelpTextSink(HelpTextSink sink, ToolHelpText toolHelp);

  QMenuBar* Bar() const { return bar_; }
  // The top-level popups in order.
  const std::vector<QMenu*>& Popups() const { return popups_; }
  // The item of the command; null when the menu has none.
  QAction* Action(int id) const;
  void SetItemText(int id, const QString& text);
  void EnableItem(int id, bool enabled);
  // In hand-off mode the Exit item names the program it returns to.
  void SetExitReturnsTo(const QString& callerName);
  // The actions that carry accelerators: the window adds them to itself
  // and decides when their keys apply.
  std::vector<QAction*> AcceleratorActions() const;

  // ---- Recent files --------------------------------------------------------
  static constexpr int kRecentFileCount = 4;
  // Puts the file at the front (once, compared without case), keeps four,
  // stores the list and rebuilds the entries.
  void AddToRecentFileList(const QString& path);
  // The entry (0 ... 3); empty when there is none.
  QString RecentFile(int index) const;
  const QStringList& RecentFiles() const { return recent_; }

  // The highlighted item changed (also called by the menus' hover signals).
  void OnItemHighlighted(QAction* action);
  // A top-level popup closed: the tool's help text again.
  void OnMenuClosed();

 private:
  void Build();
  QAction* AddItem(QMenu* menu, int id, const QString& text);
  void RebuildRecentEntries();
  void StoreRecentFiles();
  void ShowHelpText(const QString& text);

  QMenuBar* bar_;
  platform::Profile& profile_;
  std::vector<QMenu*> popups_;
  std::map<int, QAction*> actions_;
  QMenu* fileMenu_ = nullptr;
  QAction* recentAnchor_ = nullptr;  // the separator after the recent entries
  std::vector<QAction*> recentActions_;
  QStringList recent_;
  CommandHandler commandHandler_;
  HelpTextSink helpSink_;
  ToolHelpText toolHelp_;
};

// Applies the states to the menu: enabled flags and the Undo and Redo texts.
void ApplyCommandStates(const CommandStates& states, EditorMenus& menus);

}  // namespace dantrel
