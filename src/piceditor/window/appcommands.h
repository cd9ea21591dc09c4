#pragma once
// The handlers of the main window's commands (menu items, accelerators and
// tool bar buttons all arrive as one command id) and what they need of the
// window. The window implements CommandHost; AppCommands works on the App's
// scene and canvas view and asks the host for every dialog and for what
// only the window can do.

#include <QString>
#include <QUrl>

namespace dantrel {

class App;

// The command ids of the menu, the accelerators and the tool bars.
namespace commands {
// File.
inline constexpr int kNew = 57600;
inline constexpr int kOpen = 57601;
inline constexpr int kSave = 57603;
inline constexpr int kSaveAs = 57604;
inline constexpr int kRecentFile1 = 57616;  // the four entries are 57616 ... 57619
inline constexpr int kRecentFileCount = 4;
inline constexpr int kExit = 57665;
// Edit.
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kDelete = 1001;
inline constexpr int kSelectAll = 1004;
inline constexpr int kSelectNone = 1007;
inline constexpr int kInvertSelection = 1036;
inline constexpr int kSelectRect = 1009;
inline constexpr int kSelectEllipse = 1005;
inline constexpr int kSelectPolygon = 1008;
inline constexpr int kSelectFreehand = 1006;
inline constexpr int kMagicWand = 1049;
inline constexpr int kRotateLeft = 1002;
inline constexpr int kRotateRight = 1003;
inline constexpr int kFlipHorizontal = 1047;
inline constexpr int kFlipVertical = 1048;
inline constexpr int kCrop = 1000;
// View.
inline constexpr int kPan = 1032;
inline constexpr int kZoom = 1033;
inline constexpr int kZoomRect = 1035;
inline constexpr int kFitOnScreen = 1034;
// Tools.
inline constexpr int kDraw = 1021;
inline constexpr int kFill = 1025;
inline constexpr int kErase = 1023;
inline constexpr int kClone = 1019;
inline constexpr int kBlur = 1030;
inline constexpr int kSharpen = 1029;
inline constexpr int kReplaceColor = 1038;
inline constexpr int kColorBrightness = 1017;
inline constexpr int kResize = 1056;
inline constexpr int kProgramSettings = 1058;
inline constexpr int kToggleOptions = 1027;  // the options button only
// Help.
inline constexpr int kContextHelp = 1101;
inline constexpr int kHelpContents = 1100;
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpSearch = 1102;
inline constexpr int kSupport = 1103;
inline constexpr int kWebsite = 1106;
inline constexpr int kAbout = 57664;

// The text of the support item's message and the maker's web address.
inline constexpr int kSupportTextId = 6015;
inline constexpr const char* kMakerWebAddress = "https://www.quorvane.example/";
}  // namespace commands

// What the command handlers need of the main window. The dialog calls
// return after the modal dialog has closed.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // The open dialog with the preview: the chosen file, or empty when
  // cancelled.
  virtual QString PromptOpenPicture() = 0;
  // The save-picture dialog opened on the proposed path: the confirmed
  // path, or empty when cancelled.
  virtual QString PromptSavePicture(const QString& proposedPath) = 0;

  // The filter dialogs and the program settings (modal). The resize
  // command asks its size through EditorUi::PromptResizePicture.
  virtual void ShowBlurDialog() = 0;
  virtual void ShowSharpenDialog() = 0;
  virtual void ShowColorBrightnessDialog() = 0;
  virtual void ShowReplaceColorDialog() = 0;
  virtual void ShowProgramSettingsDialog() = 0;
  virtual void ShowAboutBox() = 0;

  // Shows or hides the current tool's option panel.
  virtual void ToggleOptionsPanel() = 0;

  // The help file: its table of contents, its index or its full-text
  // search (topics go through EditorUi::ShowHelpTopic).
  enum class HelpView { Contents = 1, Index = 2, Search = 3 };
  virtual void ShowHelp(HelpView view) = 0;

  // The recent-file entry (0 ... 3); empty when there is none.
  virtual QString RecentFile(int index) const = 0;

  // Minimises the main window.
  virtual void MinimizeWindow() = 0;
  // Opens the address in the desktop's browser.
  virtual void OpenUrl(const QUrl& url) = 0;
  // The window's close request (the same path as closing it by its frame).
  virtual void RequestClose() = 0;
  // The title, the menu items, the bars and the option panel follow the
  // document.
  virtual void UpdateTitleAndMenus() = 0;
};

class AppCommands {
 public:
  AppCommands(App& app, CommandHost& host);

  // Runs the command. True when the id is one of the window's commands
  // (also when it did nothing because no document exists yet).
  bool Execute(int id);
  static bool IsCommand(int id);

  // Opens a file given from outside the menus (a recent entry, a dropped
  // file): after the save question, when the scene exists. Always true, so
  // a recent entry stays in the list.
  bool OpenDocumentFile(const QString& path);

  // The system's help request (F1): on a highlighted menu item the help's
  // contents, elsewhere the current tool's help. Always handled.
  bool HelpRequest(bool onMenuItem);

 private:
  void New();
  void Open();
  void Save();
  void SaveAs();
  void SwitchTool(int classId);
  void FitOnScreen();

  App& app_;
  CommandHost& host_;
};

}  // namespace dantrel
