/*
 * Holds the editor's main window together: it lays out the bars, the options button and the
 * canvas, keeps menus and buttons in step with the scene, and links the app to its dialogs. Bars
 * and dialogs can be replaced through the functions in parts_, and menu commands arrive at
 * OnControlCommand, which passes them on. CreateBars runs again for a new colour scheme, and
 * RecalcLayout then places what it made. The window is also the app's registered UI and an
 * application-wide event filter, so the destructor has to undo both registrations.
 */
#include "piceditor/window/appwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/startup.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/app/view.h"
#include "piceditor/dialogs/filedialogs.h"
#include "piceditor/dialogs/promptdlg.h"
#include "piceditor/ui/canvasdraw.h"
#include "piceditor/window/aboutbox.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"

namespace dantrel {
namespace {

const char* const kAppWinSettings = "Settings";
const char* const kAppWinPlacementKey = "AppWindow";
// Reported when the result file of a design program cannot be written.
constexpr int kAppWinResultFileError = 6110;

struct AppWinToolRecord {
  int command;
  const int* toolClass;
  int picture;
};

// Each picture number repeats the one its command has in TopButtons or LeftButtons, so the options
// button shows the same picture as the tool's bar button; change both together.
const AppWinToolRecord kAppWinTools[] = {
    {1021, &classids::DrawTool, 25},          {1025, &classids::FillTool, 21},
    {1023, &classids::EraseTool, 22},         {1019, &classids::CloneTool, 19},
    {1009, &classids::SelectRectTool, 12},    {1005, &classids::SelectEllipseTool, 13},
    {1008, &classids::SelectPolyTool, 24},    {1006, &classids::SelectFreehandTool, 14},
    {1049, &classids::MagicWandTool, 28},     {1032, &classids::PanTool, 15},
    {1033, &classids::ZoomTool, 16},          {1035, &classids::ZoomRectTool, 17},
};

}  // namespace

// The client area: paints the window's background and lays the children
// out whenever its size changes.
class AppWin::ClientArea : public QWidget {
 public:
  explicit ClientArea(AppWin* owner) : QWidget(owner), owner_(owner) {
    // Tells Qt not to erase first, so paintEvent has to cover the whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), owner_->RenderBackground(), event->rect());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    owner_->RecalcLayout();
    update();
  }

 private:
  AppWin* owner_;
};

QWidget* AppWin::Client() const { return client_; }

const std::vector<AppToolButton>& AppWin::TopButtons() {
  static const std::vector<AppToolButton> buttons = {
      {57601, 5, 1200},  {57603, 6, 1201},  {57635, 2, 1217},  {57634, 3, 1217},
      {57637, 4, 1217},  {57643, 0, 1219},  {57644, 1, 1219},  {1021, 25, 1225},
      {1025, 21, 1226},  {1023, 22, 1227},  {1019, 19, 1228},  {1047, 26, 1220},
      {1048, 27, 1221},  {1002, 7, 1222},   {1003, 8, 1223},   {1000, 23, 1229},
      {1030, 10, 1230},  {1029, 20, 1231},  {1017, 9, 1232},   {1038, 11, 1233}};
  return buttons;
}

const std::vector<AppToolButton>& AppWin::LeftButtons() {
  static const std::vector<AppToolButton> buttons = {
      {1009, 12, 1211}, {1005, 13, 1212}, {1008, 24, 1213}, {1006, 14, 1214},
      {1049, 28, 1215}, {0, -1, 0},       {1032, 15, 1205}, {1033, 16, 1206},
      {1035, 17, 1208}, {1034, 18, 1207}};
  return buttons;
}

// Ids of zero or below and tools outside the table give -1, the value UpdateTitleAndMenus also
// sets on a disabled options button. PanTool gives 15.
int AppWin::ToolPicture(int toolClass) {
  if (toolClass <= 0) return -1;
  for (const AppWinToolRecord& record : kAppWinTools) {
    if (*record.toolClass == toolClass) return record.picture;
  }
  return -1;
}

// Order matters: the client area is the parent of the canvas and the bars, so it comes before
// CreateBars, and the event filter goes in last, when the members it reads are set.
AppWin::AppWin(App* app, EditorSkin* skin, platform::Profile* profile, const QString& caption,
               AppWinParts parts, AppHandOff handOff)
    : app_(app),
      skin_(skin),
      profile_(profile),
      caption_(caption),
      parts_(std::move(parts)),
      handOff_(std::move(handOff)) {
  if (!profile_) profile_ = &platform::GetProfile();
  // Just the missing parts are filled in, so a caller can replace one and keep the defaults for
  // the rest. The other functions may stay empty; the methods that use them test for that.
  if (!parts_.helpBar || !parts_.toolBar || !parts_.optionsButton || !parts_.help) {
    const AppWinParts defaults = AppWinParts::Defaults(EditorSkin::DefaultPictureFolder(), skin_);
    if (!parts_.helpBar) parts_.helpBar = defaults.helpBar;
    if (!parts_.toolBar) parts_.toolBar = defaults.toolBar;
    if (!parts_.optionsButton) parts_.optionsButton = defaults.optionsButton;
    if (!parts_.help) parts_.help = defaults.help;
  }

  setWindowTitle(caption_);
  setMinimumSize(300, 200);
  client_ = new ClientArea(this);
  setCentralWidget(client_);
  CreateBars();

  menus_ = std::make_unique<EditorMenus>(menuBar(), *profile_);
  menus_->SetCommandHandler([this](int id) { OnControlCommand(id); });
  menus_->SetHelpTextSink(
      [this](const QString& text) {
        if (helpBar_) helpBar_->SetText(text);
      },
      [this] {
        // Looked up at each call and not captured, because the scene can be set after the window
        // is built and the tool changes.
        Scene* scene = app_ ? app_->CurrentScene() : nullptr;
        ToolBase* tool = scene ? scene->CurrentTool() : nullptr;
        return tool ? tool->GetHelpText() : QString();
      });
  // The accelerators belong to the window too, so they work with the menu
  // hidden; the event filter keeps them to the canvas.
  for (QAction* action : menus_->AcceleratorActions()) addAction(action);
  if (app_) commands_ = std::make_unique<AppCommands>(*app_, *this);

  if (app_) app_->SetUi(this);
  if (!handOff_.callerName.isEmpty()) {
    exitText_ = platform::FormatWithArg(platform::LoadString(strings::kExitAndReturn),
                                        handOff_.callerName);
    menus_->SetExitReturnsTo(handOff_.callerName);
  }
  // Keys reach the shortcuts only from the canvas.
  qApp->installEventFilter(this);
}

AppWin::~AppWin() {
  // Comes first, so that no event reaches eventFilter while the members it reads are being torn
  // down.
  qApp->removeEventFilter(this);
  // Another window may have registered itself in the meantime; its registration is left alone.
  if (app_ && &app_->Ui() == this) app_->SetUi(nullptr);
  delete panel_;
  panel_ = nullptr;
  commands_.reset();
  menus_.reset();
  while (waitCount_ > 0) ShowWaitCursor(false);
  // The canvas goes before the bars it is laid out with.
  delete canvas_;
  canvas_ = nullptr;
}

// ---- Bars and layout --------------------------------------------------------------------

void AppWin::CreateBars() {
  // The canvas is made once and survives later calls, which replace the bars around it. If the
  // view cannot be created, the function returns with canvas_ null and no bars, and RecalcLayout
  // then does nothing.
  if (!canvas_) {
    Control* control = app_ ? app_->CreateControl(classids::View) : nullptr;
    if (!control || !control->IsKindOf(classids::View)) {
      if (control) app_->DestroyControl(control);
      App::FatalError("Error creating view");
      return;
    }
    canvas_ = new CanvasWidget(static_cast<View*>(control), client_);
    canvas_->SetDockOptionsPanel([this] { DockPanel(); });
    canvas_->show();
    setFocusProxy(canvas_);
  }

  // The new bars take over the help text, the visibility and the enabled state of the options
  // button. The text and the enabled flag are read before the assignments, which replace the
  // objects that hold them.
  const QString helpText = helpBar_ ? helpBar_->Text() : QString();
  helpBar_ = parts_.helpBar(client_);
  helpBar_->SetText(helpText);
  helpBar_->Widget()->setVisible(barsShown_);

  topBar_ = parts_.toolBar(client_, true, TopButtons());
  topBar_->Widget()->move(0, kTopGap);
  leftBar_ = parts_.toolBar(client_, false, LeftButtons());
  leftBar_->Widget()->move(0, kTopGap + topBar_->BarSize().height());
  topBar_->Widget()->setVisible(barsShown_);
  leftBar_->Widget()->setVisible(barsShown_);

  const bool enabled = optionsButton_ ? optionsButton_->Widget()->isEnabled() : true;
  optionsButton_ = parts_.optionsButton(client_, platform::LoadString(6004), kOptionsCommand);
  optionsButton_->Widget()->resize(kOptionsWidth, kOptionsHeight);
  optionsButton_->Widget()->setEnabled(enabled);
  optionsButton_->SetPressed(panel_ != nullptr);
  optionsButton_->Widget()->show();
  RecalcLayout();
}

int AppWin::DesktopWidth() const {
  if (desktopWidth_ > 0) return desktopWidth_;
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

// Cuts the client area down from the outside: help bar and gap at the bottom, then the top bar,
// then the left bar, and the canvas gets what is left. A hidden help bar or left bar gives its
// space to the canvas, while the top bar's height stays reserved, as the options button beside it
// remains visible.
void AppWin::RecalcLayout() {
  if (!canvas_ || !topBar_) return;
  const int width = client_->width();
  int bottom = client_->height();
  const bool helpShown = helpBar_ && !helpBar_->Widget()->isHidden();
  bool moved = false;
  if (helpShown) {
    bottom -= kHelpBarHeight;
    moved |= MoveChildIfChanged<QWidget>(client_, helpBar_->Widget(),
                                         QRect(0, bottom, width, kHelpBarHeight), false);
  }
  bottom -= kBottomGap;

  const QSize top = topBar_->BarSize();
  moved |= MoveChildIfChanged<QWidget>(client_, topBar_->Widget(), QRect(QPoint(0, kTopGap), top),
                                       false);
  const int areaTop = kTopGap + top.height();
  int optionsLeft = top.width() + 16;
  // With a top bar 700 wide the button starts at 716, or at 708 on a desktop no wider than 800.
  if (DesktopWidth() <= 800) optionsLeft -= 8;
  moved |= MoveChildIfChanged<QWidget>(
      client_, optionsButton_->Widget(),
      QRect(optionsLeft, kTopGap, kOptionsWidth, kOptionsHeight), false);

  int areaLeft = 0;
  if (!leftBar_->Widget()->isHidden()) {
    const int barWidth = leftBar_->BarSize().width();
    moved |= MoveChildIfChanged<QWidget>(
        client_, leftBar_->Widget(), QRect(0, areaTop, barWidth, std::max(0, bottom - areaTop)),
        false);
    areaLeft = barWidth;
  }

  // In a client 1000 wide with a left bar of 60, the canvas starts at 60 + kCanvasInset and is 940
  // - 2 * kCanvasInset wide. RenderBackground draws the canvas frame in that inset, so the two
  // must agree. The max calls keep a very small window from giving negative sizes.
  const QRect canvasRect(areaLeft + kCanvasInset, areaTop + kCanvasInset,
                         std::max(0, width - kCanvasInset - (areaLeft + kCanvasInset)),
                         std::max(0, bottom - (areaTop + kCanvasInset)));
  moved |= MoveChildIfChanged<QWidget>(client_, canvas_, canvasRect, false);
  DockPanel();
  // The frames are painted into the background around the children, so a moved child would leave
  // its old frame behind without this repaint.
  if (moved) client_->update();
}

// The options button and the canvas stay visible in both states. The accelerators keep working
// without the menu bar because the window carries their actions too.
void AppWin::ShowBars(bool show) {
  if (!helpBar_ || barsShown_ == show) return;
  barsShown_ = show;
  helpBar_->Widget()->setVisible(show);
  topBar_->Widget()->setVisible(show);
  leftBar_->Widget()->setVisible(show);
  menuBar()->setVisible(show);
  RecalcLayout();
  client_->update();
}

void AppWin::SetColorScheme(int scheme) {
  int bitmapId = 0;
  EditorSkin::GetSchemeResources(scheme, &bitmapId, nullptr);
  // The skin changes before CreateBars, so the bars are rebuilt with the new background already in
  // place.
  if (skin_) skin_->SetBackground(bitmapId);
  CreateBars();
  client_->update();
  if (panel_) panel_->update();
  if (canvas_) canvas_->viewport()->update();
  RecalcLayout();
}

QImage AppWin::RenderBackground() const {
  // At least 1 x 1, since an empty client would give a null image, on which a painter cannot work.
  QImage image(client_->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  const QPoint origin = client_->mapToGlobal(QPoint(0, 0));
  if (!skin_) {
    image.fill(client_->palette().window().color());
    return image;
  }
  skin_->FillBuffer(image, origin);
  QPainter painter(&image);
  if (helpBar_ && !helpBar_->Widget()->isHidden()) {
    const int stripTop = helpBar_->Widget()->y() - 4;
    skin_->PaintFrameA(painter, QRect(0, stripTop, client_->width(), client_->height() - stripTop),
                       origin, 0);
  }
  if (canvas_) {
    skin_->PaintFrameA(painter,
                       canvas_->geometry().adjusted(-kCanvasInset, -kCanvasInset, kCanvasInset,
                                                    kCanvasInset),
                       origin, 2);
  }
  return image;
}

// ---- The option panel -------------------------------------------------------------------

void AppWin::DockPanel() {
  if (auto* dialog = dynamic_cast<OptionsDlg*>(panel_)) dialog->DockToView();
}

QRect AppWin::ViewScreenRect() const {
  if (!canvas_) return {};
  const QWidget* port = canvas_->viewport();
  return QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
}

void AppWin::ShowOptionsPanel() {
  Scene* scene = app_->CurrentScene();
  ShowOptionsPanel(scene ? scene->CurrentTool() : nullptr);
}

void AppWin::ShowOptionsPanel(ToolBase* tool) {
  CloseOptionsPanel();
  if (!tool || !parts_.optionsPanel) return;
  QWidget* panel = parts_.optionsPanel(tool->GetClassId(), this);
  if (!panel) return;
  panel_ = panel;
  panelClass_ = tool->GetClassId();
  const EditorSettings& settings = app_->Settings();
  // The stored position counts when optionsDockPos is 0 and both coordinates are non-zero; (0,
  // 300) is treated as not stored, and the panel docks.
  if (settings.optionsDockPos == 0 && settings.optionsPanelX != 0 && settings.optionsPanelY != 0)
    panel_->move(settings.optionsPanelX, settings.optionsPanelY);
  else
    DockPanel();
  panel_->show();
  if (optionsButton_) optionsButton_->SetPressed(true);
}

void AppWin::CloseOptionsPanel() {
  if (!panel_) return;
  EditorSettings& settings = app_->Settings();
  settings.optionsPanelX = panel_->x();
  settings.optionsPanelY = panel_->y();
  QWidget* panel = panel_;
  // Cleared before hide(), so code that runs while the panel goes away already sees no panel.
  // deleteLater lets a handler of the panel that led here finish before the widget is destroyed.
  panel_ = nullptr;
  panelClass_ = 0;
  panel->hide();
  panel->deleteLater();
  if (optionsButton_) optionsButton_->SetPressed(false);
}

void AppWin::OnOptionsCommand() {
  // Computed before the panel changes: no panel now means that the user wants one.
  // UpdateTitleAndMenus follows this setting at its next run.
  app_->Settings().optionsVisible = panel_ == nullptr;
  if (panel_) {
    CloseOptionsPanel();
    return;
  }
  Scene* scene = app_->CurrentScene();
  ShowOptionsPanel(scene ? scene->CurrentTool() : nullptr);
}

// ---- Title and command states -----------------------------------------------------------

void AppWin::UpdateTitleAndMenus() {
  Scene* scene = app_ ? app_->CurrentScene() : nullptr;
  if (!scene) return;
  ToolBase* tool = scene->CurrentTool();
  helpBar_->SetText(tool ? tool->GetHelpText()
                         : platform::LoadString(dantrel::HelpBar::kReadyStringId));

  const QString title = caption_ + QStringLiteral(" - ") + QFileInfo(scene->Path()).fileName();
  setWindowTitle(title);

  const int command = tool ? tool->GetCommandId() : 0;
  const int tip = tool ? tool->GetOptionsTipId() : 0;
  const int toolClass = tool ? tool->GetClassId() : 0;
  const bool pasteMode = tool && tool->ForcesOptionsPanel();
  for (AppWinToolBar* bar : {topBar_.get(), leftBar_.get()}) {
    bar->ClearStates();
    if (command) bar->SetChecked(command, true);
  }

  // A tool that forces its panel gets it even with the setting off. When such a tool is left, the
  // else branch closes the panel again.
  if (app_->Settings().optionsVisible || pasteMode) {
    // A panel of the same tool class stays open, so an update without a tool change does not
    // rebuild or move it.
    if (panel_ && (!tool || panelClass_ != toolClass)) CloseOptionsPanel();
    if (tool && !panel_) ShowOptionsPanel(tool);
  } else {
    CloseOptionsPanel();
  }

  QWidget* button = optionsButton_->Widget();
  // The button is disabled while the tool has no options tip or forces its panel itself. Otherwise
  // it shows the tool's picture, 21 for FillTool.
  if (tip == 0 || pasteMode) {
    button->setEnabled(false);
    optionsButton_->SetPicture(-1);
  } else {
    button->setEnabled(true);
    optionsButton_->SetPicture(ToolPicture(toolClass));
  }
  button->update();

  FollowCommandStates(pasteMode);
}

void AppWin::FollowCommandStates(bool pasteMode) {
  Scene* scene = app_->CurrentScene();
  CommandStateInput input;
  input.hasScene = scene != nullptr;
  input.pasteMode = pasteMode;
  input.undoName = app_->GetUndoName();
  input.redoName = app_->GetRedoName();
  input.hasSelection = scene && scene->HasSelection();
  input.clipboardHasBitmap = Scene::ClipboardHasBitmap();
  const std::optional<CommandStates> states = ComputeCommandStates(input);
  if (!states) return;
  // The top bar alone gets the flags here; the menus take the same states in the call below, so
  // both agree on what is available.
  for (const auto& [command, enabled] : states->enabled)
    topBar_->SetCommandEnabled(command, enabled);
  ApplyCommandStates(*states, *menus_);
}

// ---- The rest of the window side ----------------------------------------------------------

int AppWin::ShowMessage(const QString& text, unsigned type) {
  if (parts_.message) return parts_.message(text, type);
  return ShowPromptBox(text, type, this);
}

QString AppWin::PromptSavePicture(const QString& proposedPath) {
  if (parts_.savePicture) return parts_.savePicture(proposedPath);
  QString path = proposedPath;
  // The path goes in as the proposal and comes back as the choice; a false result becomes an empty
  // string. The dantrel:: prefix is needed because the member function hides the free one of the
  // same name.
  return dantrel::PromptSavePicture(path, this, false, skin_) ? path : QString();
}

QString AppWin::PromptOpenPicture() {
  if (parts_.openPicture) return parts_.openPicture();
  QString path;
  return dantrel::PromptOpenPicture(path, this, skin_) ? path : QString();
}

void AppWin::RunDialog(int command) {
  // There is no built-in fallback: without the function the Show...Dialog methods that lead here
  // do nothing.
  if (parts_.commandDialog) parts_.commandDialog(command, this);
}

void AppWin::ShowBlurDialog() { RunDialog(commands::kBlur); }
void AppWin::ShowSharpenDialog() { RunDialog(commands::kSharpen); }
void AppWin::ShowColorBrightnessDialog() { RunDialog(commands::kColorBrightness); }
void AppWin::ShowReplaceColorDialog() { RunDialog(commands::kReplaceColor); }
void AppWin::ShowProgramSettingsDialog() { RunDialog(commands::kProgramSettings); }

void AppWin::ShowAboutBox() {
  AboutBox box(this, EditorSkin::DefaultPictureFolder());
  box.exec();
}

void AppWin::ShowHelp(HelpView view) {
  if (parts_.help) parts_.help(static_cast<int>(view), 0);
}

QString AppWin::RecentFile(int index) const { return menus_->RecentFile(index); }

void AppWin::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

bool AppWin::PromptResizePicture(int* width, int* height) {
  if (parts_.resizePicture) return parts_.resizePicture(width, height);
  return EditorUi::PromptResizePicture(width, height);
}

// Calls nest: two shows and two hides set the cursor once and restore it at the second hide. A
// hide without a show is ignored, so it cannot pop an override cursor set elsewhere.
void AppWin::ShowWaitCursor(bool show) {
  if (show) {
    if (waitCount_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (waitCount_ > 0 && --waitCount_ == 0) {
    QApplication::restoreOverrideCursor();
  }
}

void AppWin::ShowHelpTopic(int topic) {
  if (parts_.help) parts_.help(kHelpTopicView, topic);
}

void AppWin::AddToRecentFileList(const QString& path) {
  // Made absolute, so the entry still leads to the file when the current folder is another one.
  if (!path.isEmpty()) menus_->AddToRecentFileList(QFileInfo(path).absoluteFilePath());
}

bool AppWin::CanRunIdleWork() const {
  return !isMinimized() && QApplication::activeWindow() != nullptr;
}

void AppWin::OnControlCommand(int id) {
  if (id == kOptionsCommand) {
    OnOptionsCommand();
    return;
  }
  if (commands_) commands_->Execute(id);
}

// ---- Window events ------------------------------------------------------------------------

void AppWin::closeEvent(QCloseEvent* event) {
  // A second close, after the first was accepted, must not ask about changes or write the result
  // file again.
  if (closed_) {
    event->accept();
    return;
  }
  app_->Log("AppWin::OnClose()");
  Scene* scene = app_->CurrentScene();
  if (scene && !scene->QuerySaveChanges(strings::kSaveChanges)) {
    event->ignore();
    return;
  }
  // A minimised window is not stored; the placement saved earlier stays for the next start.
  if (profile_ && !isMinimized())
    profile_->WriteProfileBinary(kAppWinSettings, kAppWinPlacementKey, saveGeometry());
  // Comes after the save question, so the path and the modified flag reflect its outcome. A failed
  // write is reported but does not stop the close.
  if (scene && !handOff_.resultFile.isEmpty() &&
      !WriteResultFile(handOff_.resultFile, scene->Path(), scene->IsModified(),
                       ResultFileFolders(handOff_.openPath))) {
    // The design program waits for this file: tell the user it will not
    // hear of the saved picture.
    app_->MessageBoxId(kAppWinResultFileError, handOff_.resultFile,
                       platform::kMbOk | platform::kMbIconError);
  }
  closed_ = true;
  event->accept();
}

void AppWin::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (skin_) skin_->SetMainOrigin(client_->mapToGlobal(QPoint(0, 0)));
  client_->update();
}

void AppWin::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (skin_) skin_->SetMainOrigin(client_->mapToGlobal(QPoint(0, 0)));
  // Moving the window causes no layout, so a docked panel has to be told to follow here.
  DockPanel();
}

// Tells whether a widget of this window, or of a window it owns, should keep its keys from the
// shortcuts. Objects that are not widgets and windows with another owner give false.
bool AppWin::IsKeyboardOutsideCanvas(QObject* object) const {
  if (!object || !object->isWidgetType()) return false;
  const auto* widget = static_cast<const QWidget*>(object);
  // The canvas, its parts, and the windows a key from the canvas passes on
  // its way up.
  if (canvas_ && (widget == canvas_ || canvas_->isAncestorOf(widget) ||
                  widget->isAncestorOf(canvas_)))
    return false;
  // Climbs from window to owning window. A field in a dialog starts at the dialog, whose parent is
  // this window, and gives true; a chain that ends without reaching this window gives false.
  for (const QWidget* window = widget->window(); window;) {
    if (window == this) return true;
    const QWidget* owner = window->parentWidget();
    window = owner ? owner->window() : nullptr;
  }
  return false;
}

// Installed on the application, so it runs for events of other windows as well; both cases
// therefore use IsKeyboardOutsideCanvas to check that the object belongs to this window.
bool AppWin::eventFilter(QObject* watched, QEvent* event) {
  // F1 on a highlighted menu item opens the help's contents.
  if (event->type() == QEvent::KeyPress && commands_ &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && menu->activeAction() && IsKeyboardOutsideCanvas(menu))
      return commands_->HelpRequest(true);
  }
  // A key meant for an edit of the option panel (or any control but the
  // canvas) is kept from the shortcuts: taking the override leaves the key
  // to the control.
  if (event->type() == QEvent::ShortcutOverride && IsKeyboardOutsideCanvas(watched)) {
    event->accept();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace dantrel
