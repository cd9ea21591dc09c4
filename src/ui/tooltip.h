#pragma once
// The rich tooltip of the command buttons and the table of tooltip texts.
//
// The table maps a command id (or a control's caption string id) to a title,
// a body text and the help topic of the command. It is built from the string
// table on the first lookup and never changes afterwards.
//
// A `ToolTip` belongs to one owner control and holds any number of tools: a
// tool is a window (the owner itself, or a hidden anchor child of the owner
// whose geometry marks a button's rectangle) with its texts. The tooltip
// watches the owner's mouse (moves, presses, releases, leaving); when the
// pointer rests on a tool it shows a small frameless window: the bold title,
// the body lines and, for a tool with a help topic, a separated footer with
// the help icon and the link "Click for more help.".
//
// Titles and bodies are marked up as platform/tooltipmarkup.h describes.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "platform/tooltipmarkup.h"
#include "platform/widgets/richtipwindow.h"

// One row of the tooltip table.
struct ToolTipInfo {
  int commandId = 0;
  int helpId = 0;  // the command's help topic; 0: no help link
  QString title;
  QString body;
};

// The body of the key's tooltip, with its help id and title when asked.
// Builds the table on the first call. A key without a row gives an empty
// body, help id 0 and an empty title.
QString GetToolTipText(int key, int* helpId = nullptr, QString* title = nullptr);

// Makes the table the source of GetResourceStringLine's tooltip kind (3).
// Called once at start-up.
void RegisterToolTipTextSource();

// One row built from the string table: the key's first line as title, the
// body string's text as body (empty for id 0 or a missing string), and a
// leading "(...)" of the body (the shortcut) moved to the end of the title.
ToolTipInfo MakeToolTipInfo(int key, int bodyId, int helpId);

// ---- The tooltip window.

class ToolTip : public platform::RichTipWindow {
 public:
  // Width of the tooltip window in pixels.
  static constexpr int kWidth = 212;
  // The picture of the footer's help icon (16 x 16).
  static constexpr int kHelpIconId = 8357;

  // The time in milliseconds a shown tooltip stays up while the pointer is
  // not on it (the rest before showing and the grace time are the shared
  // window's).
  static constexpr int kAutoPopDelay = 10000;

  // Creates the (hidden) tooltip of the owner, as the owner's child: it goes
  // with the owner (an owner may also delete it earlier). The tooltip follows
  // the owner's mouse from now on (it turns the owner's mouse tracking on and
  // watches its events, and those of tool windows that are shown). Without
  // an owner it logs "Error creating tooltip." and never shows.
  explicit ToolTip(QWidget* owner);
  ~ToolTip() override;

  // Adds a tool: the help id (0: no footer; the help-link sink receives it),
  // the title, the body and the tool window (null: the owner). The vertical
  // flag puts the tooltip beside the tool instead of below it.
  void AddTool(int helpId, const QString& title, const QString& body, QWidget* tool = nullptr,
               bool vertical = false);
  // Adds the command's row of the tooltip table; with an empty body logs
  // "ToolTip text is missing for %d" and adds nothing. True when added.
  bool AddCommandTool(int commandId, QWidget* tool = nullptr, bool vertical = false);
  // Removes every tool (and hides).
  void RemoveAllTools();
  int ToolCount() const { return static_cast<int>(tools_.size()); }

  // Who opens the help topic when the link is clicked; it gets the help id
  // of the shown tool. Without a sink the help opens at that topic
  // (HelpCommands::ShowHelpTopic).
  using HelpLinkSink = std::function<void(int helpId)>;
  void SetHelpLinkSink(HelpLinkSink sink) { helpSink_ = std::move(sink); }

  void SetDelays(int initialMs, int hideMs, int autoPopMs) {
    SetTiming(initialMs, hideMs, autoPopMs);
  }

  // The tools are numbered in the order they were added; ShowTool and
  // ShownTool take and give that index. The index of the tool under the
  // point (owner coordinates), or -1.
  int ToolAt(const QPoint& ownerPoint) const override;

  bool HasFooter() const { return !LinkRect().isEmpty(); }

 protected:
  bool ToolContent(int index, Content* content) override;
  bool ShownLook(Look* look) const override;
  QFont TextFont() const override;
  // Tooltips show while the application is active, no modal window other
  // than the owner's own is up, and nobody else holds the mouse.
  bool MayShowByDefault() const override;
  void LinkClicked(int index) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tool {
    int helpId = 0;
    QString title;
    QString body;
    QPointer<QWidget> window;  // null: the owner
    bool vertical = false;
  };

  QRect ToolRect(const Tool& tool) const;  // owner coordinates

  std::vector<Tool> tools_;
  HelpLinkSink helpSink_;
  QImage helpIcon_;
};
