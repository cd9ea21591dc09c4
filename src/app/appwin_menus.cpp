// The frame's menus: the main menu, the edit context menu (which is also
// the Edit popup of the main menu), the point-edit menu and the layer menu,
// and the recent-file list kept in the profile.
//
// Every item is an action carrying its command id; triggering one sends
// the command to the frame. Where an item has an accelerator the key is
// shown after a tab in its text; the key itself is handled by the frame's
// accelerator filter on the view (appwin.cpp), never by a shortcut that
// would fire wherever the focus is.

#include <QAction>
#include <algorithm>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <span>

#include "app/app.h"
#include "app/appwin.h"
#include "app/kindtable.h"
#include "core/designfile.h"
#include "core/layers.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/helpbar.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

// One menu entry: a command item, a separator (id 0, no text) or a popup
// (id -1) whose items follow up to its matching end (id -2). An item
// without a text is a kind's add command, named as the kind table names it.
struct Item {
  int id;
  const char* text;
};
constexpr int kSeparator = 0;
constexpr int kPopup = -1;
constexpr int kEnd = -2;

constexpr int kIdEditTitle = 9160;  // "&Edit"
constexpr int kIdExitReturn = 8596;  // "Exit and return to %s"
constexpr int kExitId = 57665;
constexpr int kMoveToLayerFirstId = LayerList::kMenuCommandBase;
const QString kRecentSection = QStringLiteral("Recent File List");

const Item kFileMenu[] = {
    {57600, "&New\tCtrl+N"},
    {57601, "&Open...\tCtrl+O"},
    {57603, "&Save\tCtrl+S"},
    {57604, "Save &As..."},
    {kSeparator, ""},
    {950, "A&rchive..."},
    {kSeparator, ""},
    {1014, "Op&en Sample..."},
    {1024, "&Welcome Menu..."},
    {kSeparator, ""},
    {57605, "Page Set&up..."},
    {1045, "Print &Top-Down...\tCtrl+P"},
    {1051, "Export Top-Dow&n to File..."},
    {1046, "Print &Viewport..."},
    {1050, "Export Viewport to Fi&le..."},
    {1047, "Print Screen S&hot..."},
    {kSeparator, ""},
    {951, "Publish to Brightfolio..."},
    {kSeparator, ""},
    {57616, "Recent File"},
    {kSeparator, ""},
    {kExitId, "E&xit"},
};

const Item kAddMenu[] = {
    {kPopup, "Building"},
    {1502}, {1508}, {1540}, {1503}, {1504}, {1510}, {1511}, {1598}, {1599}, {1505}, {1506}, {1522},
    {1523}, {1529}, {1577}, {1578},
    {kEnd, ""},
    {kPopup, "Terrain"},
    {1533}, {1514}, {1515}, {1501}, {1521},
    {kEnd, ""},
    {kPopup, "Landscape"},
    {1528}, {1520}, {1509}, {1513}, {1500}, {1517}, {1530}, {1531}, {1524}, {1525}, {1564}, {1565},
    {kEnd, ""},
    {kPopup, "Water Features"},
    {1526}, {1536}, {1539}, {1512}, {1516}, {1535}, {1534},
    {kEnd, ""},
    {kPopup, "Swimming Pool"},
    {1542}, {1543}, {1544}, {1545}, {1546}, {1547}, {1548},
    {kEnd, ""},
    {kPopup, "Utilities"},
    {1527}, {1537}, {1507}, {1519}, {1518},
    {kEnd, ""},
    {kPopup, "Modeling"},
    {1558}, {1559}, {1560}, {1561}, {1562}, {1563},
    {kEnd, ""},
};

const Item kSettingsMenu[] = {
    {1042, "&Show Grid\tCtrl+I"},
    {1016, "&Snaps\tCtrl+G"},
    {1000, "&Angle Snap\tCtrl+A"},
    {1001, "&Show Auto Dimensions\tCtrl+D"},
    {1242, "Show &Rulers\tCtrl+R"},
    {1804, "&Set Ruler Origin..."},
    {1243, "&Reset Ruler Origin"},
    {kSeparator, ""},
    {1037, "S&nap Settings..."},
    {1038, "&Terrain Settings..."},
    {1013, "Environment Settings..."},
    {1028, "Set Plant Growth..."},
    {kSeparator, ""},
    {1031, "Program Settings..."},
};

const Item kViewMenu[] = {
    {5101, "&Top-down"},
    {5102, "P&erspective"},
    {5103, "&Livewalk Walkthrough...\tCtrl+Enter"},
    {7153, "Edit &Viewpoints...\tV"},
    {1002, "&Create Movie..."},
    {kSeparator, ""},
    {1703, "&Pan"},
    {1712, "&Zoom"},
    {1904, "Zoom &to Selection\tZ"},
    {1713, "Zoo&m to Rectangle"},
    {1702, "&Orbit"},
    {1944, "Perspective Nav Wheel"},
    {4082, "Set &Field of View..."},
    {kSeparator, ""},
    {1036, "&Show/Hide Objects..."},
    {3402, "&Edit Layers..."},
};

const Item kToolsMenu[] = {
    {1906, "Landscape Wizard..."},
    {1905, "House Wizard..."},
    {1914, "Deck Wizard..."},
    {1911, "Pond Wizard..."},
    {9194, "Accent Wizard..."},
    {1913, "Swimming Pool Wizard..."},
    {kSeparator, ""},
    {1909, "Model Import Wizard..."},
    {1910, "Picture Import Wizard..."},
    {1066, "Plant Creation Wizard..."},
    {1912, "Model Creation Wizard..."},
    {1056, "Convert to Custom Model"},
    {kSeparator, ""},
    {1073, "Mirror Design..."},
    {kSeparator, ""},
    {1901, "Plant Hardiness Zones..."},
    {1900, "Project Material List..."},
};

const Item kHelpMenu[] = {
    {1018, "Context-sensitive Help...\tF1"},
    {kSeparator, ""},
    {1017, "&Contents..."},
    {57666, "&Index..."},
    {1019, "&Search..."},
    {kSeparator, ""},
    {1021, "Tutorials..."},
    {1022, "Check for Updates..."},
    {1020, "Technical Support..."},
    {1023, "Quorvane Website..."},
    {kSeparator, ""},
    {907, "&Help Bar"},
    {8351, "Toolbar Labels"},
    {kSeparator, ""},
    {57664, "&About %s..."},
};

const Item kTestMenu[] = {
    {kPopup, "Debugging"},
    {1223, "Force crash"},
    {kEnd, ""},
    {kPopup, "Create Objects"},
    {1200, "Accessories"}, {1205, "Columns"}, {1206, "Doors"}, {1207, "Fountains"},
    {1208, "House lights"}, {1209, "Landscape lights"}, {1210, "Pictures"},
    {1211, "Plant models"}, {1248, "Plant pictures (orig)"}, {1249, "Plant pictures (v4)"},
    {1251, "Plant pictures (v6)"}, {1212, "Region materials"}, {1213, "Retaining wall materials"},
    {1214, "Rock materials"}, {1215, "Rocks"}, {1216, "Roof materials"},
    {1219, "Wall materials"}, {1220, "Waterfalls"}, {1221, "Windows"},
    {1229, "Pool accessories"}, {1230, "Pool lights"},
    {kEnd, ""},
};


// The photo edition's main menu: its photo design objects, the background
// picture and the Night switch in place of the views, the walkthrough, the
// terrain and the modelling tools, the rulers, the grid and the snaps.
const Item kPhotoFileMenu[] = {
    {57600, "&New\tCtrl+N"},
    {57601, "&Open...\tCtrl+O"},
    {57603, "&Save\tCtrl+S"},
    {57604, "Save &As..."},
    {kSeparator, ""},
    {950, "A&rchive..."},
    {kSeparator, ""},
    {1014, "Open Sample..."},
    {1024, "Welcome Menu..."},
    {kSeparator, ""},
    {57606, "P&rint Setup..."},
    {1048, "&Print...\tCtrl+P"},
    {1049, "&Export to File..."},
    {kSeparator, ""},
    {952, "Publish to Brightfolio..."},
    {kSeparator, ""},
    {57616, "Recent File"},
    {kSeparator, ""},
    {kExitId, "E&xit"},
};

const Item kPhotoAddMenu[] = {
    {1551}, {1549}, {1556}, {1550}, {1555}, {1557}, {1552}, {1553}, {1554},
};

const Item kPhotoSettingsMenu[] = {
    {1000, "&Angle Snap\tCtrl+A"},
    {kSeparator, ""},
    {1028, "Set Plant &Growth..."},
    {kSeparator, ""},
    {1031, "Program Settings..."},
    {4386, "Environment Settings..."},
    {kSeparator, ""},
    {1033, "&Background Picture..."},
};

const Item kPhotoViewMenu[] = {
    {1703, "&Pan"},
    {1712, "&Zoom"},
    {1904, "Zoom &to Selection\tZ"},
    {1713, "Zoo&m to Rectangle"},
    {kSeparator, ""},
    {1036, "&Show/Hide Objects..."},
    {3402, "&Edit Layers..."},
    {kSeparator, ""},
    {1999, "&Night"},
};

// The 3D Design Wizard's item goes when no 3D designer is configured.
constexpr int kPhotoDesignWizardItem = 8606;
const Item kPhotoToolsMenu[] = {
    {1910, "Picture Import Wizard..."},
    {1909, "Model Import Wizard..."},
    {1066, "Plant Creation Wizard..."},
    {kPhotoDesignWizardItem, "3D Design Wizard..."},
    {kSeparator, ""},
    {1901, "Plant Hardiness Zones..."},
    {kSeparator, ""},
    {1900, "Project Material List..."},
};

const Item kPhotoHelpMenu[] = {
    {1018, "Context-sensitive help...\tF1"},
    {kSeparator, ""},
    {1017, "&Contents..."},
    {57666, "&Index..."},
    {1019, "&Search..."},
    {kSeparator, ""},
    {1021, "Tutorials..."},
    {1022, "Check for Updates..."},
    {1020, "Technical Support..."},
    {1023, "Quorvane Website..."},
    {kSeparator, ""},
    {907, "Help Bar"},
    {8351, "Toolbar Labels"},
    {kSeparator, ""},
    {57664, "&About %s..."},
};

// The photo edition's Select All by Type: its own object types.

const Item kPointMenu[] = {
    {57643, "&Undo\tCtrl+Z"},
    {57644, "&Redo\tCtrl+Shift+Z"},
    {kSeparator, ""},
    {1082, "Edit Points"},
    {1084, "Insert Points"},
    {kSeparator, ""},
    {1701, "&Move\tM"},
    {1704, "&Rotate\tR"},
    {1705, "Sca&le\tS"},
    {1710, "R&ound Corners\tO"},
    {1711, "&Bevel Corners\tH"},
    {1083, "Split Object"},
    {kSeparator, ""},
    {1004, "Delete Points\tDel"},
    {1006, "Select All Points\tA"},
    {1007, "Deselect All Points\tN"},
    {kSeparator, ""},
    {1041, "Save Shape"},
    {1040, "Load Shape"},
    {1087, "Copy Shape"},
    {1088, "Paste Shape"},
};

const Item kLayerMenu[] = {
    {3407, "Layer \"%s\" contains 5 objects"},
    {kSeparator, ""},
    {3403, "Hide objects in this layer"},
    {3404, "Lock objects in this layer"},
    {3405, "Select objects in this layer"},
    {7055, "Move selected objects to this layer"},
    {kSeparator, ""},
    {8323, "Disable objects outside current layer"},
    {kSeparator, ""},
    {3402, "Edit Layers..."},
};

// The longest name a recent-file item shows. A longer path is shortened in
// its middle, so that the File menu keeps within the screen and its
// accelerator texts stay in view; the item's status text gives the whole path.
constexpr qsizetype kRecentNameMax = 48;
const QString kEllipsis = QStringLiteral("...");

// The path as a recent-file item shows it: whole when it fits; otherwise
// its first folder, "..." and as many of its last components as fit, the
// file name always; a file name that alone is too long keeps its start and
// its end around "...".
QString AbbreviatePath(const QString& path) {
  if (path.size() <= kRecentNameMax) return path;
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString name = path.mid(slash + 1);
  if (name.size() + kEllipsis.size() + 1 > kRecentNameMax) {
    const qsizetype keep = kRecentNameMax - kEllipsis.size();
    const qsizetype tail = keep / 2;
    return name.left(keep - tail) + kEllipsis + name.right(tail);
  }
  // The head: the root and the first folder ("/home"), when there is room.
  QString head;
  const qsizetype firstEnd = path.indexOf(u'/', path.startsWith(u'/') ? 1 : 0);
  if (firstEnd > 0 && firstEnd < slash) head = path.left(firstEnd);
  QString tail = u'/' + name;
  if (head.size() + 1 + kEllipsis.size() + tail.size() > kRecentNameMax) head.clear();
  const QStringList folders = path.left(std::max<qsizetype>(slash, 0)).split(u'/');
  for (qsizetype i = folders.size() - 1; i > 0; --i) {
    const QString longer = u'/' + folders[i] + tail;
    const qsizetype total = (head.isEmpty() ? 0 : head.size() + 1) + kEllipsis.size() + longer.size();
    if (total > kRecentNameMax) break;
    tail = longer;
  }
  return (head.isEmpty() ? QString() : head + u'/') + kEllipsis + tail;
}

// The text of an item: its own, or the menu name of the kind its command
// adds.
QString ItemText(const Item& item) {
  if (item.text) return QString::fromUtf8(item.text);
  const KindRow* kind = FindKindByCommand(item.id);
  return kind && kind->label ? QString::fromUtf8(kind->label) : QString();
}

void AddItems(QMenu* menu, std::span<const Item> items, std::vector<QAction*>& actions,
              size_t& index) {
  while (index < items.size()) {
    const Item& item = items[index++];
    if (item.id == kEnd) return;
    if (item.id == kSeparator) {
      menu->addSeparator();
    } else if (item.id == kPopup) {
      QMenu* popup = menu->addMenu(ItemText(item));
      AddItems(popup, items, actions, index);
    } else {
      QAction* action = menu->addAction(ItemText(item));
      action->setData(item.id);
      const QString help = AppWin::MenuHelpText(item.id);
      if (!help.isEmpty()) action->setStatusTip(help);
      actions.push_back(action);
    }
  }
}

QMenu* MakeMenu(QWidget* parent, const QString& title, std::span<const Item> items,
                std::vector<QAction*>& actions) {
  auto* menu = new QMenu(title, parent);
  size_t index = 0;
  AddItems(menu, items, actions, index);
  return menu;
}

// The types of Select All by Type: the edition's kinds in the kind table's
// order. The full edition names them by their menu names and leaves the
// photo edition's own kinds out (it does not make them); the photo edition
// names its kinds as its Show/Hide list does.
std::vector<QAction*> AddSelectByType(QMenu* menu, bool photo) {
  std::vector<QAction*> actions;
  for (const KindRow& kind : Kinds()) {
    if (kind.selectCommand == 0 || kind.photo != photo) continue;
    const QString text = photo ? platform::LoadString(kind.shownTextId)
                               : QString::fromUtf8(kind.label);
    QAction* action = menu->addAction(text);
    action->setData(kind.selectCommand);
    const QString help = AppWin::MenuHelpText(kind.selectCommand);
    if (!help.isEmpty()) action->setStatusTip(help);
    actions.push_back(action);
  }
  return actions;
}

// The Edit menu of each edition: the head both share, the edition's own
// shaping items, and the Select popup, which takes the types to select all
// of and then its own other items; the tail follows.
const Item kEditHead[] = {
    {57643, "&Undo\tCtrl+Z"},
    {57644, "&Redo\tCtrl+Shift+Z"},
    {kSeparator, ""},
    {57635, "Cu&t\tCtrl+X"},
    {57634, "&Copy\tCtrl+C"},
    {57637, "&Paste\tCtrl+V"},
    {1072, "Paste &in Place\tCtrl+Shift+V"},
    {1004, "&Delete\tDel"},
    {kSeparator, ""},
    {1701, "&Move\tM"},
    {1704, "&Rotate\tR"},
    {1705, "Sca&le\tS"},
};
const Item kEditSelect[] = {
    {kPopup, "Select"},
    {1006, "Select &All\tA"},
};

// The full edition's Edit menu.
const Item kFullEditShaping[] = {
    {1714, "&Offset\tE"},
    {1715, "Mirror"},
    {1710, "R&ound Corners\tO"},
    {1711, "&Bevel Corners\tH"},
    {kSeparator, ""},
    {kPopup, "Align"},
    {1074, "Left Sides"}, {1075, "Horizontal Centers"}, {1076, "Right Sides"},
    {1077, "Top Sides"}, {1078, "Vertical Centers"}, {1079, "Bottom Sides"},
    {kSeparator, ""},
    {1080, "Distribute Horizontally"}, {1081, "Distribute Vertically"},
    {kEnd, ""},
};
const Item kFullEditSelectTail[] = {
    {1064, "Select &Similar\tL"},
    {1007, "Select &None\tN"},
    {kSeparator, ""},
    {1065, "Select &Plants..."},
};
const Item kFullEditTail[] = {
    {kSeparator, ""},
    {1005, "Group"},
    {1012, "Ungroup"},
    {kSeparator, ""},
    {kPopup, "Render Order"},
    {1003, "Bring to &Front\tCtrl+F"}, {1008, "Send to &Back\tCtrl+B"},
    {1060, "Br&ing Forward\tF"}, {1061, "&Send Backward\tB"},
    {kEnd, ""},
    {kPopup, "Terrain Sculpting Order"},
    {1010, "&Bring to Front"}, {1011, "Send t&o Back"},
    {kEnd, ""},
    {kPopup, "Shape"},
    {1239, "Boolean Add"}, {1240, "Boolean Subtract"}, {1241, "Boolean Intersect"},
    {kSeparator, ""},
    {1041, "Save Shape"}, {1040, "Load Shape"}, {1087, "Copy Shape"}, {1088, "Paste Shape"},
    {kEnd, ""},
    {kSeparator, ""},
    {kPopup, "Move to Layer"},
    {kMoveToLayerFirstId, "Layer"},
    {kEnd, ""},
    {kSeparator, ""},
    {1062, "Advanced Object Properties..."},
};

// The photo edition's Edit menu: no corner, offset, mirror or align
// commands.
const Item kPhotoEditShaping[] = {
    {kSeparator, ""},
};
const Item kPhotoEditSelectTail[] = {
    {1064, "Select &Similar"},
    {1007, "Select &None\tN"},
    {kSeparator, ""},
    {1065, "Select &Plants..."},
};
const Item kPhotoEditTail[] = {
    {kSeparator, ""},
    {1005, "Group"},
    {1012, "Ungroup"},
    {kSeparator, ""},
    {1003, "Bring to &Front\tCtrl+F"},
    {1008, "Send to &Back\tCtrl+B"},
    {1060, "Br&ing Forward\tF"},
    {1061, "&Send Backward\tB"},
    {kSeparator, ""},
    {kPopup, "Move to Layer"},
    {kMoveToLayerFirstId, "Layer"},
    {kEnd, ""},
};

QMenu* MakeEditMenu(QWidget* parent, std::span<const Item> shaping, bool photo,
                    std::span<const Item> selectTail, std::span<const Item> tail,
                    std::vector<QAction*>& actions) {
  auto* menu = new QMenu(platform::LoadString(kIdEditTitle), parent);
  for (std::span<const Item> items : {std::span<const Item>(kEditHead), shaping,
                                      std::span<const Item>(kEditSelect)}) {
    size_t index = 0;
    AddItems(menu, items, actions, index);
  }
  QMenu* select = menu->actions().last()->menu();
  QMenu* types = new QMenu(QStringLiteral("Select All by Type"), select);
  select->addMenu(types);
  for (QAction* action : AddSelectByType(types, photo)) actions.push_back(action);
  size_t index = 0;
  AddItems(select, selectTail, actions, index);
  index = 0;
  AddItems(menu, tail, actions, index);
  return menu;
}

}  // namespace

QString AppWin::MenuHelpText(int commandId) {
  if (commandId <= 0 || !platform::HasString(commandId)) return QString();
  // The second line of the command's string, when it has one.
  const QString text = platform::LoadString(commandId);
  const QStringList lines = text.split(QLatin1Char('\n'));
  return lines.size() >= 2 ? lines.at(1) : QString();
}

void AppWin::ConnectMenu(QMenu* menu) {
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    if (id != 0) SendCommand(id);
  });
  // While the menu is open the help bar shows the highlighted item's prompt
  // (its status tip reaches the bar through the status line). Once it has
  // closed, the current tool's help comes back; Qt empties the prompt only
  // after the menu has hidden, so the tool's help follows those events.
  connect(menu, &QMenu::aboutToHide, this, [this] {
    QMetaObject::invokeMethod(
        this, [this] { if (helpBar_) helpBar_->ShowToolHelp(); }, Qt::QueuedConnection);
  });
}

QMenu* AppWin::BuildEditMenu() {
  std::vector<QAction*> actions;
  QMenu* menu =
      IsPhotoEdition()
          ? MakeEditMenu(this, kPhotoEditShaping, true, kPhotoEditSelectTail,
                         kPhotoEditTail, actions)
          : MakeEditMenu(this, kFullEditShaping, false, kFullEditSelectTail, kFullEditTail,
                         actions);
  QAction* layerItem = FindActionIn(menu, kMoveToLayerFirstId);
  moveToLayerMenu_ = layerItem ? qobject_cast<QMenu*>(layerItem->parent()) : nullptr;
  ConnectMenu(menu);
  actions_.insert(actions_.end(), actions.begin(), actions.end());
  return menu;
}

void AppWin::BuildMenus() {
  const CmdLine& cmdLine = FrameCmdLine();
  const QString displayName = DesignProgramName();

  QMenuBar* bar = menuBar();
  const bool photo = IsPhotoEdition();
  fileMenu_ = photo ? MakeMenu(this, QStringLiteral("&File"), kPhotoFileMenu, actions_)
                    : MakeMenu(this, QStringLiteral("&File"), kFileMenu, actions_);
  bar->addMenu(fileMenu_);
  // The edit context menu's popup is also the main menu's second popup.
  editMenu_ = BuildEditMenu();
  bar->addMenu(editMenu_);
  QMenu* help = nullptr;
  if (photo) {
    bar->addMenu(MakeMenu(this, QStringLiteral("&Add"), kPhotoAddMenu, actions_));
    bar->addMenu(MakeMenu(this, QStringLiteral("&Settings"), kPhotoSettingsMenu, actions_));
    bar->addMenu(MakeMenu(this, QStringLiteral("&View"), kPhotoViewMenu, actions_));
    QMenu* tools = MakeMenu(this, QStringLiteral("&Tools"), kPhotoToolsMenu, actions_);
    // Without a configured 3D designer its wizard cannot be reached.
    if (DesignerIcon() == 0) {
      if (QAction* wizard = FindActionIn(tools, kPhotoDesignWizardItem)) {
        actions_.erase(std::remove(actions_.begin(), actions_.end(), wizard), actions_.end());
        tools->removeAction(wizard);
        delete wizard;
      }
    }
    bar->addMenu(tools);
    help = MakeMenu(this, QStringLiteral("&Help"), kPhotoHelpMenu, actions_);
  } else {
    bar->addMenu(MakeMenu(this, QStringLiteral("&Add"), kAddMenu, actions_));
    bar->addMenu(MakeMenu(this, QStringLiteral("&Settings"), kSettingsMenu, actions_));
    bar->addMenu(MakeMenu(this, QStringLiteral("&View"), kViewMenu, actions_));
    bar->addMenu(MakeMenu(this, QStringLiteral("&Tools"), kToolsMenu, actions_));
    help = MakeMenu(this, QStringLiteral("&Help"), kHelpMenu, actions_);
  }
  if (QAction* about = FindActionIn(help, 57664)) {
    about->setText(platform::FormatWithArg(about->text(), displayName));
  }
  bar->addMenu(help);
  // The Test popup only when asked for, and never in author mode; the
  // photo edition has none.
  if (!photo && cmdLine.ShowTestMenu()) {
    bar->addMenu(MakeMenu(this, QStringLiteral("&Test"), kTestMenu, actions_));
  }
  for (QAction* action : bar->actions()) {
    if (action->menu() && action->menu() != editMenu_) ConnectMenu(action->menu());
  }
  // In edit-design mode Exit returns to the calling program.
  if (cmdLine.IsEditDesignMode()) {
    if (QAction* exit = FindActionIn(fileMenu_, kExitId)) {
      exit->setText(platform::FormatWithArg(platform::LoadString(kIdExitReturn), cmdLine.callerName));
    }
  }

  recentPlaceholder_ = FindActionIn(fileMenu_, kRecentFileFirstId);
  LoadRecentFiles();
  RefillRecentFileItems();

  BuildPointMenu();
  BuildLayerMenu();
}

void AppWin::BuildPointMenu() {
  std::vector<QAction*> actions;
  pointMenu_ = MakeMenu(nullptr, QString(), kPointMenu, actions);
  ConnectMenu(pointMenu_);
}

void AppWin::BuildLayerMenu() {
  std::vector<QAction*> actions;
  layerMenu_ = MakeMenu(nullptr, QString(), kLayerMenu, actions);
  if (QAction* line = FindActionIn(layerMenu_, 3407)) line->setEnabled(false);
  ConnectMenu(layerMenu_);
}

// ---- Recent files.

void AppWin::LoadRecentFiles() {
  recentFiles_.clear();
  platform::Profile& profile = platform::GetProfile();
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString path =
        profile.GetProfileString(kRecentSection, platform::CFormat("File%d", i));
    if (!path.isEmpty()) recentFiles_.append(path);
  }
}

void AppWin::SaveRecentFiles() const {
  platform::Profile& profile = platform::GetProfile();
  for (int i = 1; i <= kRecentFileCount; ++i) {
    profile.WriteProfileString(kRecentSection, platform::CFormat("File%d", i),
                               i <= recentFiles_.size() ? recentFiles_.at(i - 1) : QString());
  }
}

void AppWin::RefillRecentFileItems() {
  if (!fileMenu_ || !recentPlaceholder_) return;
  for (QAction* item : recentItems_) {
    fileMenu_->removeAction(item);
    delete item;
  }
  recentItems_.clear();
  // An empty list shows the grayed placeholder; otherwise one numbered
  // item per file in its place.
  recentPlaceholder_->setVisible(recentFiles_.isEmpty());
  recentPlaceholder_->setEnabled(false);
  for (int i = 0; i < recentFiles_.size(); ++i) {
    QString shown = AbbreviatePath(recentFiles_.at(i));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), fileMenu_);
    item->setStatusTip(recentFiles_.at(i));
    item->setData(kRecentFileFirstId + i);
    fileMenu_->insertAction(recentPlaceholder_, item);
    recentItems_.push_back(item);
  }
}

void AppWin::AddToRecentFiles(const QString& path) {
  if (path.isEmpty()) return;
  const QString full = QFileInfo(path).absoluteFilePath();
  for (int i = recentFiles_.size() - 1; i >= 0; --i) {
    if (recentFiles_.at(i) == full) recentFiles_.removeAt(i);
  }
  recentFiles_.prepend(full);
  while (recentFiles_.size() > kRecentFileCount) recentFiles_.removeLast();
  SaveRecentFiles();
  RefillRecentFileItems();
}

void AppWin::RefillLayerItems() {
  if (!moveToLayerMenu_) return;
  Scene* scene = GetScene();
  if (!scene) return;
  // The old items go (the placeholder too): forget them first.
  for (QAction* old : moveToLayerMenu_->actions()) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), old), actions_.end());
  }
  moveToLayerMenu_->clear();
  for (const LayerMenuItem& entry : scene->GetLayers().MakeLayerMenu(kMoveToLayerFirstId)) {
    QAction* action = moveToLayerMenu_->addAction(entry.text);
    action->setData(entry.id);
    action->setEnabled(entry.enabled && IsCommandAvailable(entry.id));
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
  }
}
