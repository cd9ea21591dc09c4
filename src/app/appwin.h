#pragma once
// The main frame: the program's one top-level window. It owns the menus,
// the accelerators, the property-panel column and the command table that
// ties every add command to its tool and object class; it routes every
// command id of its menus, accelerators and bars, keeps the title and the
// menu states in step with the design, and answers the scene's questions
// of its window (SceneFrame) and of saving and opening (DesignFileHooks).

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/designfile.h"
#include "core/layers.h"
#include "core/scenehooks.h"

class CmdLine;
class FillBar;
class HelpBar;
class MainTabs;
class Scene;
class TabBar;
class ToolBar;
class PropDlg;
class QAction;
class QKeyEvent;
class QMenu;
class View;
class VSplitter;
class CommandTable;

class AppWin : public QMainWindow,
               public SceneFrame,
               public DesignFileHooks,
               public LayerTabView {
 public:
  explicit AppWin(QWidget* parent = nullptr);
  ~AppWin() override;

  // The one frame, or null.
  static AppWin* Get();

  // ---- Frame (appwin.cpp, appwin_menus.cpp, appwin_states.cpp,
  // appwin_activate.cpp, appwin_files.cpp).

  // Puts the view in the frame (the frame does not own the scene; it owns
  // the view widget as its child). The frame's accelerators act on key
  // presses that reach the view's focus widget.
  void SetView(View* view);
  View* GetViewWidget() const { return view_; }

  // Sends a command id as a menu item, accelerator or bar would.
  void SendCommand(int commandId);
  // Hands a picture to the picture editor (appwin_editpicture.cpp).
  QString EditPicture(const QString& pictureName, bool symbol);
  // The action of a command id in the main menu or, failing that, in the
  // context menus (null: no item).
  QAction* FindAction(int commandId) const;
  // The action of a command id inside one menu and its submenus.
  static QAction* FindActionIn(const QMenu* menu, int commandId);

  void LayoutBars();
  void ShowControlBars(bool visible, bool withMenu);
  void ShowCategoryToolbar(int tabIndex);
  void SetButtonState(int commandId, int state);
  int GetObjectImage(int objectClassId) const;
  void SetTitle(const QString& text);
  const QString& GetTitle() const { return title_; }
  bool IsInSizeMove() const { return inSizeMove_; }
  bool AreBarsVisible() const { return barsVisible_; }
  bool IsRepaintPending() const { return repaintPending_; }
  // Sets the repaint-pending flag and repaints the whole frame.
  void InvalidateFrame();

  // Recomputes the title, every toolbar button state and every menu item
  // state and text.
  void UpdateTitleAndMenus() override;
  void ShowEditMenu(const QPoint& screenPoint);
  void ShowPointMenu(const QPoint& screenPoint);
  void ShowLayerMenu(const QPoint& point, const QRect& exclude);
  // The states the point and layer menus take when they open (the
  // Show... routines set them, then show the menu).
  void UpdatePointMenu();
  void UpdateLayerMenu();
  QMenu* GetEditMenu() const { return editMenu_; }
  QMenu* GetPointMenu() const { return pointMenu_; }
  QMenu* GetLayerMenu() const { return layerMenu_; }
  // The help text of a highlighted menu item: the second line of the
  // command's string (empty for a popup or an item without one).
  static QString MenuHelpText(int commandId);

  // Activation (the application-active flag lives with the frame loop).
  // The application's state change posts one of the two to the frame.
  void OnApplicationStateChanged(bool active);
  void OnActivated();
  void OnDeactivated();

  // The recent-file list (at most four paths, newest first) and the
  // command id of its first entry.
  static constexpr int kRecentFileFirstId = 57616;
  static constexpr int kRecentFileCount = 4;
  const QStringList& GetRecentFiles() const { return recentFiles_; }

  // The close handler: logs, stops the walkthrough, asks to save (not in
  // edit-design mode), keeps the window placement, answers the photo
  // edition in edit-design mode, empties the scene. False when closing was
  // cancelled.
  bool OnClose();

  // The command line the frame follows: the application's, unless one was
  // set here (null goes back to the application's). Returns the previous
  // setting.
  static const CmdLine& FrameCmdLine();
  static const CmdLine* SetFrameCmdLine(const CmdLine* cmdLine);
  // The title's base: the display name and "by Quorvane".
  static QString TitleBase();

  // Applies the accelerator of a key pressed while the view has the focus;
  // true when the key was an accelerator (the command was sent).
  bool TranslateAccelerator(const QKeyEvent& key);

  // ---- Rules of the frame, kept pure.

  // The restored frame rectangle: x and y clamped to 0 .. the virtual
  // screen's right (bottom) edge minus 200, the size raised to at least
  // 200 x 200.
  static QRect ClampRestoredGeometry(const QRect& saved, const QRect& virtualScreen);
  // "<base> - <file name><extension>", with " (Archive)" after an archive;
  // the base alone in author mode.
  static QString FormatTitle(const QString& base, const QString& designPath, bool archive,
                             bool authorMode);
  // The Undo / Redo item text: "&<verb> <name>\t<key>".
  static QString FormatUndoText(const QString& verb, const QString& name, const QString& key);
  // The command of an accelerator key (exact modifiers), 0 when none.
  static int FindAccelerator(int key, Qt::KeyboardModifiers modifiers);
  // Whether a key pressed in a text field (an edit box of a panel or bar)
  // is the field's own: every key without Ctrl, Alt or Meta, its clipboard
  // keys and Ctrl+A, and Undo and Redo while the field has typing of its
  // own to undo or redo. The other keys reach the frame's accelerators.
  static bool IsFieldEditingKey(int key, Qt::KeyboardModifiers modifiers, bool canUndo,
                                bool canRedo);

  // ---- The property panel (appwin_panel.cpp).

  // Puts the panel (owned from then on) in place of the current one, which
  // is deleted; null gives an empty panel, and keeps the current one when
  // that is empty already. The new panel is created and takes the old
  // one's place, so that the others do not move.
  void ShowPropDlg(PropDlg* panel);
  // The current panel; the frame always has one.
  PropDlg* GetPropDlg() const { return propDlg_; }

  // SceneFrame: the panel in place.
  bool HasPanel() const override { return propDlg_ != nullptr; }
  int GetPanelClassId() const override;
  bool IsPanelBusy() const override;
  int GetPanelHelpId() const override;
  void SetPanelObjects(const std::vector<Object*>& objects) override;
  void RefreshPanelValues() override;
  // The panel the request names, made by the panel makers.
  void ShowPanel(const PanelRequest& request) override;

  // SceneFrame
  void RepaintNow() override;
  void ShowHelpTopic(int topic) override;
  // A holder more or less of the application's screen-saver blocker
  // (appwin_activate.cpp).
  void KeepDisplayAwake(bool on) override;
  int GetWalkthroughType() const override;
  bool IsFullScreenWalkthrough() const override;
  void ShowControlBars(bool show) override { ShowControlBars(show, true); }
  WindowPlacement GetWindowPlacement() const override;
  void SetWindowPlacement(const WindowPlacement& placement) override;
  int MessageBox(int stringId, const QString& argument, int type) override;
  // The movie-done dialog over the frame (moviedonedlg.cpp).
  void ShowMovieDone(const QString& path, int frames, int seconds, float framesPerSecond,
                     double length, int64_t fileSize) override;

  // DesignFileHooks
  void ErrorMessage(int stringId, const QString& argument) override;
  void WriteErrorMessage(const QString& path, platform::FileErrorCause cause) override;
  void ShowMessageText(const QString& text, int type) override;
  bool PromptForFile(QString& path) override;
  void BeginWait() override;
  void EndWait() override;
  void RepaintMainWindow() override;
  void AddToRecentFiles(const QString& path) override;
  // After a normal save: the plant defaults table (appwin_files.cpp).
  void SavePlantDefaults() override;
  bool IsEditDesignMode() override;
  // A design was cleared: the history goes, then what only it held.
  void UnloadUnusedResources() override;
  // A design was cleared: the view shows its viewport again, with the
  // rulers and scroll bars its camera wants, ends a ruler measure and
  // redraws (appwin_files.cpp).
  void ResetView() override;
  // The design's "[Settings]" block and the backup options, from the
  // program's settings.
  bool SaveSettings(PersistStream& stream) override;
  bool LoadSettings(PersistStream& stream) override;
  void ReloadSettings() override;
  bool IsAutoBackupEnabled() override;
  int GetAutoBackupMinutes() override;
  // The design's view block and its preview picture, from the view
  // (appwin_view.cpp).
  bool SaveViews(PersistStream& stream) override;
  bool LoadViews(PersistStream& stream) override;
  bool SaveThumbnail(PersistStream& stream) override;
  // SceneFrame: the view's cameras (appwin_view.cpp).
  void ResetCameras(Object* terrain) override;
  void PopViewHistory(int id) override;
  void ActivateViewCamera() override;
  bool HasMouseCapture() override;
  // The help bar's text (the status line stands in for the help bar).
  QString GetHelpText() override;
  void SetHelpText(const QString& text) override;

  // Restores the saved placement ("AppWindow" of "Settings") clamped into
  // the virtual screen; false when none was saved.
  bool RestorePlacement();
  // Writes the placement unless the frame is minimised.
  void SavePlacement();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A key pressed with the focus on a widget of this window other than the
  // view: sends its accelerator's command unless the widget is a text field
  // that keeps the key (IsFieldEditingKey); true when a command was sent.
  bool RouteKeyOutsideView(QWidget* focus, const QKeyEvent& key);

 private:
  void BuildMenus();
  QMenu* BuildEditMenu();
  void BuildPointMenu();
  void BuildLayerMenu();
  void ConnectMenu(QMenu* menu);
  void LoadRecentFiles();
  void SaveRecentFiles() const;
  void RefillRecentFileItems();
  void RefillLayerItems();
  void SetItem(int commandId, bool enabled);
  void CheckItem(int commandId, bool checked);
  // The makers of the object panels that the panel requests name (the box
  // panel; the generic panel needs none), registered while the frame lives.
  void InstallPanelMakers();
  void RemovePanelMakers();
  // Dialog base units of the dialog font (horizontal, vertical).
  QSize DialogBaseUnits() const;

  // ---- Frame members (appwin.cpp and the frame's other files).
  View* view_ = nullptr;
  QWidget* focusTarget_ = nullptr;  // the view's focus widget, filtered for accelerators
  QString title_;
  bool inSizeMove_ = false;
  bool repaintPending_ = true;
  bool barsVisible_ = true;
  int waitCount_ = 0;
  QWidget* client_ = nullptr;    // the client area the bars are laid out in
  PropDlg* propDlg_ = nullptr;   // the property panel: always one once built
  VSplitter* splitter_ = nullptr;  // the bar between the view and the panel
  std::vector<ToolBar*> categoryToolbars_;  // by category tab index
  std::vector<QAction*> actions_;  // every command item, for FindAction
  QMenu* editMenu_ = nullptr;
  QMenu* pointMenu_ = nullptr;
  QMenu* layerMenu_ = nullptr;
  QMenu* moveToLayerMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* recentPlaceholder_ = nullptr;
  std::vector<QAction*> recentItems_;
  QStringList recentFiles_;
  SceneFrame* previousFrame_ = nullptr;
  DesignFileHooks* previousHooks_ = nullptr;
  // END frame members

 public:
  // ---- The bars (appwin_bars.cpp): the category tabs and toolbars, the
  // navigation toolbar, the view and layer tabs, the bottom filler and the
  // help bar.

  // The category tabs' commands in toolbar order (Main, Building, Swimming
  // Pool, Road, Terrain, Landscape, Water Features, Utilities, Plan Detail,
  // Modeling); -1 for any other command.
  static int CategoryTabIndex(int commandId);
  static constexpr int kCategoryCount = 10;

  // Makes every bar that does not exist yet and rebuilds the toolbars with
  // or without labels. The strips, the filler and the help bar are made
  // once; the toolbars anew on every call.
  void CreateBars(bool labels);
  // Command 8351: flips the labels option and rebuilds the toolbars.
  void OnToolbarLabels();
  bool HasToolLabels() const { return toolLabels_; }

  TabBar* GetViewTabs() const { return viewTabs_; }
  TabBar* GetLayerTabs() const { return layerTabs_; }
  MainTabs* GetMainTabs() const { return mainTabs_; }
  HelpBar* GetHelpBar() const { return helpBar_; }
  FillBar* GetFillBar() const { return fillBar_; }
  ToolBar* GetNavBar() const { return navBar_; }
  // The category toolbar of a tab index (null for a category without one).
  ToolBar* GetCategoryToolbar(int tabIndex) const;
  // The toolbars with a button for the command (category bars, then the
  // navigation bar).
  std::vector<ToolBar*> FindToolbarsWith(int commandId) const;

  // LayerTabView: the scene's layers as the layer tabs.
  void SetLayerTabs(const std::vector<LayerTab>& tabs, int selected) override;

 private:
  struct BarImages;
  void MakeToolbars(bool labels);
  // Shows the layers of the current scene in the layer tabs (once per
  // scene).
  void AttachLayerTabs();
  void OnLayerTab(int commandId);
  // Gives every toolbar button the state of its command: disabled where the
  // command is not available, else normal.
  void ResetBarStates();

  TabBar* viewTabs_ = nullptr;
  TabBar* layerTabs_ = nullptr;
  FillBar* fillBar_ = nullptr;
  MainTabs* mainTabs_ = nullptr;
  HelpBar* helpBar_ = nullptr;
  ToolBar* navBar_ = nullptr;
  struct BarImagesDeleter {
    void operator()(BarImages* images) const;
  };
  std::unique_ptr<BarImages, BarImagesDeleter> barImages_;
  int toolbarStripHeight_ = 0;  // the category toolbars' height
  Scene* layerTabScene_ = nullptr;  // the scene whose layers the tabs show
  bool toolLabels_ = false;
  // END bars

 public:
  // ---- Command routing (appwin_commands.cpp, commandtable.h).

  // The photo edition's commands of the full edition's features that it
  // lacks: their handlers do nothing and their states are never updated.
  static bool IsPhotoInertCommand(int commandId);
  // Photo edition, command 1999: day becomes night and night day (the
  // design's current photo lighting preset); the title and menus follow and
  // the view is redrawn.
  void OnNight();
  // Photo edition, command 1049: the plan (slot 0) written to the picture
  // file the render-to-file dialog gives.
  void OnExportPlan();
  // Photo edition, command 1033: the background picture dialog; the title
  // and menus follow when it closes.
  void OnBackPicture();
  // Photo edition, command 4386: the photo lighting's environment settings.
  void OnPhotoEnvironment();
  // The tool bar image of the 3D design wizard, 0 without a configured 3D
  // designer (then the wizard has neither menu item nor button). The
  // application sets it before the frame is made.
  static int DesignerIcon();
  static void SetDesignerIcon(int icon);

  // Carries out the command. True when the frame handled it, also when a
  // guard (the walkthrough, the edit mode, a cancelled prompt) stopped it;
  // false when the frame has no handler for it or the command is not
  // available in this build.
  bool OnCommand(int commandId);
  // Whether the command's code is part of this build (its tool, object
  // class, dialog or routine exists). Menus show the others disabled.
  bool IsCommandAvailable(int commandId) const;
  // The command table, made on first use.
  const CommandTable& GetCommandTable() const;

  // File commands shared with the welcome menu and closing. Each does
  // nothing during the walkthrough; true when a design was opened / saved.
  bool OpenDesign();
  bool OpenSample();
  bool Save();
  bool SaveAs();
  void OnArchive();

  // The name Archive suggests for a design: "_archive" appended to the
  // file name before its extension unless the name already contains it (in
  // any case); the folder and the extension stay. Empty for an empty path.
  static QString MakeArchiveName(const QString& designPath);

  // Which classes have their code in this build; by default the
  // application's answer (App::IsClassBuilt), none without an application.
  // Returns the previous query; null restores the default.
  using ClassBuiltQuery = bool (*)(int classId);
  static ClassBuiltQuery SetClassBuiltQuery(ClassBuiltQuery query);

 private:
  // The design open dialogs (the sample designs' or the user's designs'),
  // starting in the folder remembered for them; the chosen path or empty.
  QString AskOpenDesignPath(bool sample);
  // Opens the design of the recent-file list's entry (0-based).
  bool OpenRecentFile(int index);
  // The add, editing and view tool commands: the tool class the command
  // starts in the current edit mode, 0 for any other command.
  int ToolClassOfCommand(int commandId) const;
  // The commands that also run while the walkthrough runs.
  bool RunsDuringWalkthrough(int commandId) const;
  bool RunEditCommand(int commandId);
  bool RunLayerCommand(int commandId);
  // Top-Down, Perspective and Zoom to Selection.
  bool RunViewCommand(int commandId);
  // Pictures of the view (appwin_view.cpp): the view rendered into a
  // temporary picture and printed; rendered into a file (empty path: the
  // user chooses it), true when written; a picture file chosen and printed.
  void PrintViewport();
  bool ExportViewport(const QString& path);
  void PrintScreenShot();
  // The splitter left the panel's edge at x: the panel takes the new width.
  void OnSplitterMoved(int id, int x);
  void SplitSelectedPoint();
  void JoinSelectedPoints();
  // The outline of the one selected object onto the clipboard, and an
  // outline from the clipboard onto the selection or the add tool.
  void CopySelectedShape();
  void PasteShape();
  void MirrorDesign();

  // Switches one of the settings that the Settings menu checks.
  void ToggleSetting(int commandId);

  // ---- The photo edition's commands (appwin_photo.cpp).

  // Whether the photo edition answers the command itself: the commands of
  // the full edition's features that it lacks (their handlers do nothing),
  // and those it handles its own way. Sets `handled` as OnCommand returns.
  bool RunPhotoCommand(int commandId, bool& handled);
  // Its answer for IsCommandAvailable; false when it leaves the command to
  // the shared rules.
  bool PhotoCommandAvailability(int commandId, bool& available) const;
  // The photo edition's title-and-menu states beyond the shared ones.
  void UpdatePhotoStates();
  mutable std::unique_ptr<CommandTable> commands_;
  // END command routing
};
