#pragma once
// Dantrel's main window: the canvas, the help bar at the bottom, the top
// tool bar with the Options button beside it, the left tool bar, the menu
// and the floating option panel of the current tool. It lays its children
// out itself, paints its background with the colour scheme, keeps the
// keyboard's shortcuts to the canvas, is the engine's window side
// (EditorUi), the commands' host and the option panels' host, and, when it
// closes, tells a design program which picture was saved (the result file).

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "piceditor/app/editorui.h"
#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/window/appcommands.h"
#include "piceditor/window/appmenus.h"
#include "piceditor/window/commandtarget.h"

namespace platform {
class Profile;
}

namespace dantrel {

class App;
class AppWin;
class CanvasWidget;
class EditorSkin;
class ToolBase;

// One button of a tool bar: its command, picture index and help topic;
// command 0 is a separator.
struct AppToolButton {
  int command = 0;
  int picture = -1;
  int help = 0;
};

// The help bar: one line of text at the bottom.
class AppWinHelpBar {
 public:
  virtual ~AppWinHelpBar() = default;
  virtual QWidget* Widget() = 0;
  virtual void SetText(const QString& text) = 0;
  virtual QString Text() const = 0;
};

// A tool bar of 32-pixel buttons; a click sends the button's command.
class AppWinToolBar {
 public:
  virtual ~AppWinToolBar() = default;
  virtual QWidget* Widget() = 0;
  // Its own size.
  virtual QSize BarSize() const = 0;
  // Every button unchecked.
  virtual void ClearStates() = 0;
  virtual void SetChecked(int command, bool checked) = 0;
  virtual bool IsChecked(int command) const = 0;
  virtual void SetCommandEnabled(int command, bool enabled) = 0;
  virtual bool IsCommandEnabled(int command) const = 0;
};

// The Options button: a click sends its command.
class AppWinOptionsButton {
 public:
  virtual ~AppWinOptionsButton() = default;
  virtual QWidget* Widget() = 0;
  // The tool-bar picture shown on it; -1 for none.
  virtual void SetPicture(int index) = 0;
  virtual int Picture() const = 0;
  // Shown pressed while an option panel is open.
  virtual void SetPressed(bool pressed) = 0;
  virtual bool IsPressed() const = 0;
};

// Where the window's parts come from. Empty ones take the defaults: the
// skinned help bar, tool bars and Options button, the prompt box and the
// picture file dialogs.
struct AppWinParts {
  std::function<std::unique_ptr<AppWinHelpBar>(QWidget* parent)> helpBar;
  std::function<std::unique_ptr<AppWinToolBar>(QWidget* parent, bool horizontal,
                                               const std::vector<AppToolButton>& buttons)>
      toolBar;
  std::function<std::unique_ptr<AppWinOptionsButton>(QWidget* parent, const QString& text,
                                                     int command)>
      optionsButton;
  // The option panel of a tool class: a window of its own whose parent is
  // the main window (an OptionsPanelHost); null when the tool has none.
  std::function<QWidget*(int toolClass, AppWin* owner)> optionsPanel;
  // The modal dialogs of the commands (blur, sharpen, colour and
  // brightness, replace colour, program settings) by command id.
  std::function<void(int command, AppWin* owner)> commandDialog;
  // The help file: view 1 contents, 2 index, 3 search, 15 a topic.
  std::function<void(int view, int topic)> help;
  std::function<int(const QString& text, unsigned type)> message;
  std::function<QString(const QString& proposedPath)> savePicture;
  std::function<QString()> openPicture;
  std::function<bool(int* width, int* height)> resizePicture;

  // The skinned bars; the tool bars' strips are read from the folder.
  static AppWinParts Defaults(const QString& pictureFolder, const EditorSkin* skin);
};

// What a design program handed over with the picture.
struct AppHandOff {
  QString resultFile;
  QString callerName;
  QString openPath;
};

class AppWin : public QMainWindow,
               public EditorUi,
               public CommandTarget,
               public CommandHost,
               public OptionsPanelHost {
 public:
  // The command of the Options button and its size.
  static constexpr int kOptionsCommand = 1027;
  static constexpr int kOptionsWidth = 84;
  static constexpr int kOptionsHeight = 30;
  static constexpr int kHelpBarHeight = 20;
  static constexpr int kBottomGap = 7;
  static constexpr int kTopGap = 3;
  static constexpr int kCanvasInset = 4;
  static constexpr int kExitCommand = 57665;
  // The help view that opens a topic.
  static constexpr int kHelpTopicView = 15;

  // The window of the App with its skin and profile (none owned) and
  // caption. Creates the canvas view (a failure is fatal), the bars and,
  // when a caller is named, the Exit item's text; becomes the App's window
  // side. Empty parts take the defaults.
  AppWin(App* app, EditorSkin* skin, platform::Profile* profile, const QString& caption,
         AppWinParts parts = {}, AppHandOff handOff = {});
  ~AppWin() override;

  App* TheApp() const { return app_; }
  EditorSkin* Skin() const { return skin_; }
  CanvasWidget* Canvas() const { return canvas_; }
  QWidget* Client() const;
  AppWinHelpBar* HelpBar() const { return helpBar_.get(); }
  AppWinToolBar* TopToolBar() const { return topBar_.get(); }
  AppWinToolBar* LeftToolBar() const { return leftBar_.get(); }
  AppWinOptionsButton* OptionsButton() const { return optionsButton_.get(); }
  QWidget* OptionsPanel() const { return panel_; }
  const AppHandOff& HandOff() const { return handOff_; }
  const QString& Caption() const { return caption_; }
  const QString& ExitText() const { return exitText_; }
  EditorMenus* Menus() const { return menus_.get(); }
  AppCommands* Commands() const { return commands_.get(); }

  // The button tables and the tool table.
  static const std::vector<AppToolButton>& TopButtons();
  static const std::vector<AppToolButton>& LeftButtons();
  // The tool-bar picture of the tool class's command; -1 when the class has none.
  static int ToolPicture(int toolClass);

  // (Re)builds the help bar (keeping its text), both tool bars and the
  // Options button (keeping whether it is enabled); the canvas only once.
  void CreateBars();
  // Places the children by the window's pixel rules.
  void RecalcLayout();
  // Shows or hides the help bar, both tool bars and the menu.
  void ShowBars(bool show) override;
  // Takes the scheme's background, rebuilds the bars and repaints.
  void SetColorScheme(int scheme);
  // Closes an open panel, then opens the tool's (at its remembered place
  // when floating, else docked); the Options button shows pressed.
  void ShowOptionsPanel(ToolBase* tool);
  void OnOptionsCommand();

  // The desktop width the Options button's place depends on; the screen's
  // unless set (0 restores it).
  void SetDesktopWidth(int width) { desktopWidth_ = width; }
  int DesktopWidth() const;

  // Paints the client's background into a picture of the client's size.
  QImage RenderBackground() const;

  // ---- EditorUi --------------------------------------------------------
  int ShowMessage(const QString& text, unsigned type) override;
  QString PromptSavePicture(const QString& proposedPath) override;
  bool PromptResizePicture(int* width, int* height) override;
  void UpdateTitleAndMenus() override;
  void ShowWaitCursor(bool show) override;
  void ShowHelpTopic(int topic) override;
  void AddToRecentFileList(const QString& path) override;
  bool CanRunIdleWork() const override;

  // ---- CommandTarget ---------------------------------------------------
  // The Options button's command, else the menus' commands.
  void OnControlCommand(int id) override;

  // ---- CommandHost -----------------------------------------------------
  QString PromptOpenPicture() override;
  void ShowBlurDialog() override;
  void ShowSharpenDialog() override;
  void ShowColorBrightnessDialog() override;
  void ShowReplaceColorDialog() override;
  void ShowProgramSettingsDialog() override;
  void ShowAboutBox() override;
  void ToggleOptionsPanel() override { OnOptionsCommand(); }
  void ShowHelp(HelpView view) override;
  QString RecentFile(int index) const override;
  void MinimizeWindow() override { showMinimized(); }
  void OpenUrl(const QUrl& url) override;
  void RequestClose() override { close(); }

  // ---- OptionsPanelHost ------------------------------------------------
  QRect ViewScreenRect() const override;
  void ShowOptionsPanel() override;
  // Remembers the panel's place until the program ends and removes it
  // (deleted later: the panel may be the caller).
  void CloseOptionsPanel() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ClientArea;
  void FollowCommandStates(bool pasteMode);
  void RunDialog(int command);
  void DockPanel();
  // True for a widget of this window or of a window it owns (the option
  // panel), other than the canvas.
  bool IsKeyboardOutsideCanvas(QObject* object) const;

  App* app_;
  EditorSkin* skin_;
  platform::Profile* profile_;
  QString caption_;
  AppWinParts parts_;
  AppHandOff handOff_;
  ClientArea* client_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  std::unique_ptr<AppWinHelpBar> helpBar_;
  std::unique_ptr<AppWinToolBar> topBar_;
  std::unique_ptr<AppWinToolBar> leftBar_;
  std::unique_ptr<AppWinOptionsButton> optionsButton_;
  std::unique_ptr<EditorMenus> menus_;
  std::unique_ptr<AppCommands> commands_;
  QWidget* panel_ = nullptr;
  int panelClass_ = 0;
  int panelSettingsReset_ = 0;  // the settings' reset count the panel shows
  bool barsShown_ = true;
  int desktopWidth_ = 0;
  int waitCount_ = 0;
  bool closed_ = false;
  QString exitText_;
};

}  // namespace dantrel
