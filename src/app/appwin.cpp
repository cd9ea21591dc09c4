// The main frame: construction, the layout of what it holds, size limits,
// author mode, keyboard routing to the accelerators, and destruction.

#include "app/appwin.h"

#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>

#include "app/app.h"
#include "app/commandtable.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "platform/profile.h"
#include "ui/fillbar.h"
#include "ui/helpbar.h"
#include "ui/propdlg.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "ui/uimetrics.h"
#include "ui/vsplitter.h"
#include "util/edition.h"

namespace {

// An application-wide filter that hands each key press to a function. The
// frame's own filter stays on its widgets, so that filters installed on the
// view later (the walkthrough's) still see the view's keys first.
class KeyPressFilter : public QObject {
 public:
  KeyPressFilter(QObject* parent, std::function<bool(QObject*, QKeyEvent&)> onKey)
      : QObject(parent), onKey_(std::move(onKey)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return event->type() == QEvent::KeyPress && onKey_(watched, *static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(QObject*, QKeyEvent&)> onKey_;
};

AppWin* gFrame = nullptr;

// The frame's minimum outer size.
constexpr int kMinWidth = 660;
constexpr int kMinHeight = 600;
// The property panel's width in dialog units: default and limits.
constexpr int kPanelWidthDefault = 160;
constexpr int kPanelWidthMin = 156;
constexpr int kPanelWidthMax = 260;
constexpr int kSplitterWidth = 4;
// The navigation toolbar's width: its background picture's.
constexpr int kNavBarWidth = 41;
// The splitter's control id: its moves come back as command 1.
constexpr int kSplitterId = 1;

const CmdLine* gCmdLineOverride = nullptr;

// The accelerator table: keys act only while the view has the focus.
struct Accelerator {
  int key;
  Qt::KeyboardModifiers modifiers;
  int commandId;
};
// The keys both editions have.
const Accelerator kSharedAccelerators[] = {
    {Qt::Key_C, Qt::ControlModifier, 57634},
    {Qt::Key_X, Qt::ControlModifier, 57635},
    {Qt::Key_Delete, Qt::NoModifier, 1004},
    {Qt::Key_V, Qt::ControlModifier, 57637},
    {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, 1072},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 57644},
    {Qt::Key_Z, Qt::ControlModifier, 57643},
    {Qt::Key_N, Qt::ControlModifier, 57600},
    {Qt::Key_O, Qt::ControlModifier, 57601},
    {Qt::Key_S, Qt::ControlModifier, 57603},
    {Qt::Key_T, Qt::NoModifier, 1701},
    {Qt::Key_M, Qt::NoModifier, 1701},
    {Qt::Key_R, Qt::NoModifier, 1704},
    {Qt::Key_S, Qt::NoModifier, 1705},
    {Qt::Key_Z, Qt::NoModifier, 1904},
    {Qt::Key_A, Qt::ControlModifier, 1000},
    {Qt::Key_A, Qt::NoModifier, 1006},
    {Qt::Key_N, Qt::NoModifier, 1007},
    {Qt::Key_L, Qt::NoModifier, 1064},
    {Qt::Key_F, Qt::NoModifier, 1060},
    {Qt::Key_F, Qt::ControlModifier, 1003},
    {Qt::Key_B, Qt::NoModifier, 1061},
    {Qt::Key_B, Qt::ControlModifier, 1008},
};

// The full edition's own keys: the grid, the snaps, the rulers, the auto
// dimensions, the corner and offset tools, the walkthrough, the viewpoints
// and plan printing.
const Accelerator kFullAccelerators[] = {
    {Qt::Key_D, Qt::ControlModifier, 1001},
    {Qt::Key_G, Qt::ControlModifier, 1016},
    {Qt::Key_I, Qt::ControlModifier, 1042},
    {Qt::Key_R, Qt::ControlModifier, 1242},
    {Qt::Key_P, Qt::ControlModifier, 1045},
    {Qt::Key_O, Qt::NoModifier, 1710},
    {Qt::Key_H, Qt::NoModifier, 1711},
    {Qt::Key_E, Qt::NoModifier, 1714},
    {Qt::Key_Return, Qt::ControlModifier, 5103},
    {Qt::Key_Enter, Qt::ControlModifier, 5103},
    {Qt::Key_V, Qt::NoModifier, 7153},
};

// The photo edition's own key: Ctrl+P prints through its own dialog.
const Accelerator kPhotoAccelerators[] = {
    {Qt::Key_P, Qt::ControlModifier, 1048},
};

template <size_t N>
int FindAcceleratorIn(const Accelerator (&table)[N], int key, Qt::KeyboardModifiers modifiers) {
  for (const Accelerator& accelerator : table) {
    if (accelerator.key == key && accelerator.modifiers == modifiers) return accelerator.commandId;
  }
  return 0;
}

}  // namespace

AppWin::AppWin(QWidget* parent) : QMainWindow(parent) {
  gFrame = this;
  setAttribute(Qt::WA_DeleteOnClose, false);

  // The client area: the property-panel column at the right, the splitter
  // bar left of it and the view in the rest. The bars of the control
  // library will join them here.
  client_ = new QWidget(this);
  client_->installEventFilter(this);
  // The menu shortcuts act wherever the keyboard is in this window: a key
  // typed outside the view (a panel, a bar) is routed here. Only the first
  // delivery counts: a key the field leaves goes on to its parents.
  qApp->installEventFilter(new KeyPressFilter(this, [this](QObject* watched, QKeyEvent& key) {
    return watched->isWidgetType() && watched == QApplication::focusWidget() &&
           RouteKeyOutsideView(static_cast<QWidget*>(watched), key);
  }));
  setCentralWidget(client_);
  splitter_ = new VSplitter;
  splitter_->Create(client_, QRect(0, 0, kSplitterWidth, 1), kSplitterId);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  splitter_->SetCommandSink([this](int id, int x) { OnSplitterMoved(id, x); });

  // The help-bar stand-in: the status line shows the highlighted item's
  // help text.
  statusBar();

  BuildMenus();
  CreateBars(Settings::GetShowToolLabels());

  setMinimumSize(kMinWidth, kMinHeight);
  const CmdLine& cmdLine = FrameCmdLine();
  if (cmdLine.authorMode) {
    // Author mode: the frame keeps exactly the given size.
    setFixedSize(cmdLine.authorWidth, cmdLine.authorHeight);
  }

  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            OnApplicationStateChanged(state == Qt::ApplicationActive);
          });

  previousFrame_ = SetSceneFrame(this);
  previousHooks_ = SetDesignFileHooks(this);
  InstallPanelMakers();
  // The frame always has a panel: an empty one until something is shown.
  ShowPropDlg(nullptr);
}

AppWin::~AppWin() {
  // Unregister first: nothing may reach a half-destroyed frame.
  if (&GetSceneFrame() == this) SetSceneFrame(previousFrame_ == this ? nullptr : previousFrame_);
  if (GetDesignFileHooks() == this) SetDesignFileHooks(previousHooks_ == this ? nullptr : previousHooks_);
  if (focusTarget_) focusTarget_->removeEventFilter(this);
  qApp->removeEventFilter(this);
  // The scene's layers stop reporting to the layer tabs.
  if (layerTabScene_ && GetScene() == layerTabScene_) {
    layerTabScene_->GetLayers().SetTabView(nullptr);
  }
  RemovePanelMakers();
  // The panel first: its controls may still reach the frame.
  PropDlg* panel = propDlg_;
  propDlg_ = nullptr;
  delete panel;
  // The context menus are not children of a widget that outlives them.
  delete pointMenu_;
  pointMenu_ = nullptr;
  delete layerMenu_;
  layerMenu_ = nullptr;
  if (gFrame == this) gFrame = nullptr;
}

AppWin* AppWin::Get() { return gFrame; }

const CmdLine& AppWin::FrameCmdLine() {
  static const CmdLine none;
  if (gCmdLineOverride) return *gCmdLineOverride;
  App* app = App::Get();
  return app ? app->GetCmdLine() : none;
}

const CmdLine* AppWin::SetFrameCmdLine(const CmdLine* cmdLine) {
  const CmdLine* previous = gCmdLineOverride;
  gCmdLineOverride = cmdLine;
  return previous;
}

QString AppWin::TitleBase() {
  if (App* app = App::Get()) return app->TitleBase();
  return DesignProgramName() + QStringLiteral(" by Quorvane");
}

void AppWin::SetView(View* view) {
  if (focusTarget_) focusTarget_->removeEventFilter(this);
  focusTarget_ = nullptr;
  view_ = view;
  if (view_) {
    view_->setParent(client_);
    view_->show();
    focusTarget_ = view_->FocusWidget();
    if (!focusTarget_) focusTarget_ = view_;
    focusTarget_->installEventFilter(this);
  }
  LayoutBars();
}

void AppWin::SendCommand(int commandId) { OnCommand(commandId); }

QAction* AppWin::FindActionIn(const QMenu* menu, int commandId) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      if (QAction* found = FindActionIn(action->menu(), commandId)) return found;
    } else if (!action->isSeparator() && action->data().toInt() == commandId) {
      return action;
    }
  }
  return nullptr;
}

QAction* AppWin::FindAction(int commandId) const {
  for (QAction* action : menuBar()->actions()) {
    if (QAction* found = FindActionIn(action->menu(), commandId)) return found;
  }
  if (QAction* found = FindActionIn(pointMenu_, commandId)) return found;
  return FindActionIn(layerMenu_, commandId);
}

QSize AppWin::DialogBaseUnits() const {
  const UiMetrics& metrics = GetUiMetrics();
  return QSize(metrics.bx, metrics.by);
}

void AppWin::LayoutBars() {
  if (!view_ || view_->HasInPlaceItem()) return;
  QRect r = client_->rect();
  bool moved = false;
  auto place = [&moved](QWidget* widget, const QRect& rect) {
    if (widget && widget->geometry() != rect) {
      widget->setGeometry(rect);
      moved = true;
    }
  };
  auto shown = [](const QWidget* widget) { return widget && !widget->isHidden(); };
  // The help bar along the bottom edge.
  if (shown(helpBar_)) {
    const int height = HelpBar::GetHelpBarHeight();
    place(helpBar_, QRect(r.left(), r.bottom() + 1 - height, r.width(), height));
    r.setBottom(r.bottom() - height);
  }
  // The category tabs across the top, and below them the strip that every
  // category toolbar shares (only the current one is shown).
  if (shown(mainTabs_)) {
    const int tabsHeight = MainTabs::GetMainTabsHeight();
    place(mainTabs_, QRect(r.left(), r.top(), r.width(), tabsHeight));
    r.setTop(r.top() + tabsHeight);
    const int barHeight = toolbarStripHeight_;
    for (ToolBar* bar : categoryToolbars_) place(bar, QRect(r.left(), r.top(), r.width(), barHeight));
    r.setTop(r.top() + barHeight);
  } else if (IsPhotoEdition() && barsVisible_) {
    // The photo edition has no category tabs: its main toolbar alone takes
    // a band across the top, as high as the toolbar's background.
    const int barHeight = toolbarStripHeight_;
    for (ToolBar* bar : categoryToolbars_) place(bar, QRect(r.left(), r.top(), r.width(), barHeight));
    r.setTop(r.top() + barHeight);
  }
  if (barsVisible_ && propDlg_) {
    // The property panel's width in dialog units, converted to pixels.
    const int unit = DialogBaseUnits().width();
    const int width = Settings::GetPropDlgWidth() * unit / 4;
    const int panelRight = r.right() + 1;
    place(propDlg_, QRect(panelRight - width, r.top(), width, r.height()));
    r.setRight(r.right() - width);
    propDlg_->show();
    place(splitter_, QRect(r.right() + 1 - kSplitterWidth, r.top(), kSplitterWidth, r.height()));
    r.setRight(r.right() - kSplitterWidth);
    // The panel's left edge may move within its width limits and snaps to
    // the default width.
    splitter_->SetLimits(panelRight - kPanelWidthMax * unit / 4,
                         panelRight - kPanelWidthMin * unit / 4,
                         panelRight - kPanelWidthDefault * unit / 4, r.top(), r.bottom());
    splitter_->show();
  }
  // The navigation toolbar down the left edge.
  if (shown(navBar_)) {
    const int width = navBar_->IsVertical() ? kNavBarWidth : 0;
    place(navBar_, QRect(r.left(), r.top(), width, r.height()));
    r.setLeft(r.left() + width);
  }
  // The bottom row: the filler behind it, the view tabs at the left as wide
  // as their tabs, the layer tabs in the rest.
  const int rowHeight = GetUiMetrics().DialogY(14) + 5;
  const QRect row(r.left(), r.bottom() + 1 - rowHeight, r.width(), rowHeight);
  if (shown(fillBar_)) place(fillBar_, row);
  int layerLeft = row.left() + 2;
  if (shown(viewTabs_)) {
    const int width = std::min(viewTabs_->GetTotalWidth(), row.width());
    place(viewTabs_, QRect(row.left(), row.top(), width, rowHeight));
    layerLeft = row.left() + width + 2;
  }
  if (shown(layerTabs_)) {
    place(layerTabs_, QRect(layerLeft, row.top(), std::max(0, row.right() + 1 - layerLeft), rowHeight));
  }
  if (shown(viewTabs_) || shown(layerTabs_)) r.setBottom(r.bottom() - rowHeight);
  place(view_, r);
  if (moved) InvalidateFrame();
}

void AppWin::OnSplitterMoved(int id, int x) {
  if (id != kSplitterId) return;
  // The panel's new width in dialog units, kept in the profile.
  const int unit = qMax(1, DialogBaseUnits().width());
  if (!propDlg_ || x == propDlg_->geometry().left()) return;
  const int panelRight = propDlg_->geometry().right() + 1;
  const int units = (panelRight - x) * 4 / unit;
  if (Settings* settings = GetSettings()) {
    settings->SetPropDlgWidth(units);
  } else {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("PropDlgWidth"),
                                           qBound(kPanelWidthMin, units, kPanelWidthMax));
  }
  propDlg_->hide();
  propDlg_->Refresh();
  LayoutBars();
  if (barsVisible_) propDlg_->show();
}

void AppWin::ShowControlBars(bool visible, bool withMenu) {
  barsVisible_ = visible;
  const int current = mainTabs_ ? CategoryTabIndex(mainTabs_->GetCurTabId()) : 0;
  ShowCategoryToolbar(visible ? current : -1);
  // The help bar only with its option on; the other bars follow the flag.
  const Settings* settings = GetSettings();
  if (helpBar_) helpBar_->setVisible(visible && (!settings || settings->showHelpBar));
  for (QWidget* bar : std::initializer_list<QWidget*>{mainTabs_, viewTabs_, navBar_, layerTabs_,
                                                      fillBar_, splitter_}) {
    if (bar) bar->setVisible(visible);
  }
  if (!visible && propDlg_) propDlg_->hide();
  if (withMenu) menuBar()->setVisible(visible);
  LayoutBars();
  if (visible && propDlg_) propDlg_->show();
}

void AppWin::ShowCategoryToolbar(int tabIndex) {
  // One category toolbar per category tab: the tab's own is shown while the
  // bars are, every other one hidden; the category tabs follow.
  for (size_t i = 0; i < categoryToolbars_.size(); ++i) {
    if (ToolBar* toolbar = categoryToolbars_[i]) {
      toolbar->setVisible(barsVisible_ && static_cast<int>(i) == tabIndex);
    }
  }
  if (mainTabs_ && tabIndex >= 0 && tabIndex < kCategoryCount) {
    const std::vector<MainTab>& tabs = mainTabs_->GetTabs();
    for (const MainTab& tab : tabs) {
      if (CategoryTabIndex(tab.id) == tabIndex) mainTabs_->SelectTab(tab.id);
    }
  }
}

void AppWin::SetButtonState(int commandId, int state) {
  // A command that is not available stays disabled whatever the rule says.
  if (!IsCommandAvailable(commandId)) state = ToolBar::kStateDisabled;
  for (ToolBar* bar : categoryToolbars_) {
    if (bar) bar->SetButtonState(commandId, state);
  }
  if (navBar_) navBar_->SetButtonState(commandId, state);
}

int AppWin::GetObjectImage(int objectClassId) const {
  return GetCommandTable().GetObjectImage(objectClassId);
}

void AppWin::SetTitle(const QString& text) {
  title_ = text;
  setWindowTitle(text);
}

void AppWin::InvalidateFrame() {
  repaintPending_ = true;
  update();
}

void AppWin::RepaintNow() {
  if (view_) {
    view_->SetRedraw();
    view_->repaint();
  }
}

void AppWin::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  repaintPending_ = true;
}

bool AppWin::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      // The focus goes on to the view.
      if (focusTarget_) focusTarget_->setFocus();
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

int AppWin::FindAccelerator(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers relevant =
      modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (const int shared = FindAcceleratorIn(kSharedAccelerators, key, relevant)) return shared;
  return IsPhotoEdition() ? FindAcceleratorIn(kPhotoAccelerators, key, relevant)
                          : FindAcceleratorIn(kFullAccelerators, key, relevant);
}

bool AppWin::TranslateAccelerator(const QKeyEvent& key) {
  const int commandId = FindAccelerator(key.key(), key.modifiers());
  if (commandId == 0) return false;
  SendCommand(commandId);
  return true;
}

bool AppWin::IsFieldEditingKey(int key, Qt::KeyboardModifiers modifiers, bool canUndo,
                               bool canRedo) {
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return true;
  if (held == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_C:
      case Qt::Key_X:
      case Qt::Key_V:
      case Qt::Key_A:
      case Qt::Key_Insert:
        return true;
      case Qt::Key_Z:
        return canUndo;
      case Qt::Key_Y:
        return canRedo;
      default:
        return false;
    }
  }
  if (held == (Qt::ControlModifier | Qt::ShiftModifier)) {
    if (key == Qt::Key_Z) return canRedo;
    return key == Qt::Key_V;
  }
  return false;
}

namespace {

// The line of a text field, null for any other widget: a line edit, or the
// line of a spin box or an editable combo box.
QLineEdit* FieldLine(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
  if (qobject_cast<QAbstractSpinBox*>(widget) != nullptr) return widget->findChild<QLineEdit*>();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  return nullptr;
}

}  // namespace

bool AppWin::RouteKeyOutsideView(QWidget* focus, const QKeyEvent& key) {
  // The view's own keys go through its filter (and the walkthrough's);
  // the keys of dialogs and other windows are theirs.
  if (focus == nullptr || focus == focusTarget_ || !isAncestorOf(focus)) return false;
  if (App* app = App::Get(); app && app->IsWalkthroughRunning()) return false;
  if (FindAccelerator(key.key(), key.modifiers()) == 0) return false;
  bool textField = false;
  bool canUndo = false;
  bool canRedo = false;
  if (QLineEdit* line = FieldLine(focus)) {
    textField = !line->isReadOnly();
    canUndo = line->isUndoAvailable();
    canRedo = line->isRedoAvailable();
  } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    textField = !text->isReadOnly();
    canUndo = text->document()->isUndoAvailable();
    canRedo = text->document()->isRedoAvailable();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    textField = !plain->isReadOnly();
    canUndo = plain->document()->isUndoAvailable();
    canRedo = plain->document()->isRedoAvailable();
  }
  if (textField && IsFieldEditingKey(key.key(), key.modifiers(), canUndo, canRedo)) return false;
  return TranslateAccelerator(key);
}

bool AppWin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    repaintPending_ = true;
    LayoutBars();
  } else if (watched == focusTarget_ && event->type() == QEvent::KeyPress) {
    // Keys that reach the view's focus widget: every accelerator acts.
    if (TranslateAccelerator(*static_cast<QKeyEvent*>(event))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void AppWin::closeEvent(QCloseEvent* event) {
  if (OnClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}
