// The main frame's bars: the category tabs across the top with one toolbar
// per category below them, the navigation toolbar at the left, the view
// tabs and the layer tabs in the bottom row over a filler, and the help bar
// along the bottom edge. The strips, the filler and the help bar are made
// once; the toolbars are rebuilt whenever the labels option changes.
//
// Every bar reports its commands to the frame as a posted command, so that
// what a command does (a dialog, a rebuild of the bars) runs after the
// bar's own mouse handling has finished.

#include <QApplication>
#include <QMetaObject>
#include <QStatusBar>
#include <array>

#include "app/app.h"
#include "app/appwin.h"
#include "app/helpbartext.h"
#include "app/commandtable.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "platform/profile.h"
#include "ui/bitmap.h"
#include "ui/fillbar.h"
#include "ui/helpbar.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "ui/vsplitter.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

// The category tab commands, in the order of the frame's toolbar slots.
constexpr std::array<int, AppWin::kCategoryCount> kCategoryTabs = {
    5002, 5003, 5009, 7240, 5006, 5005, 5008, 5007, 5004, 5010};

// The category tabs as the strip shows them, left to right, with the text
// a tab falls back on when the string table has none for its command.
struct CategoryTab {
  int command;
  const char* fallback;
};
constexpr CategoryTab kMainTabs[] = {
    {5002, "Main"},           {5003, "Building"},      {5006, "Terrain"},
    {5005, "Landscape"},      {5008, "Water Features"}, {5009, "Swimming Pool"},
    {7240, "Road"},           {5007, "Utilities"},      {5004, "Plan Detail"},
    {5010, "Modeling"},
};

// The view tabs.
constexpr int kViewTabs[] = {5101, 5102, 5103};

// Bar pictures.
constexpr int kBottomRowBackground = 8348;
constexpr int kIconStrip = 2096;
constexpr int kIconMask = 2095;
constexpr int kNavFrame = 2094;
constexpr int kNavFrameMask = 2093;
constexpr int kNavBackground = 8347;
constexpr int kLabelledFrame = 8345;
constexpr int kLabelledFrameMask = 8344;
constexpr int kLabelledBackground = 8346;
constexpr int kPlainFrame = 8353;
constexpr int kPlainFrameMask = 8352;
constexpr int kPlainBackground = 8350;

constexpr int kIdEditLayers = 3402;

// A separator entry.
constexpr ToolBarEntry kSep{-1, -1, false};

// The bars' contents by category slot (the command table's), a separator
// entry after each button that has one.
std::vector<ToolBarEntry> CategoryEntries(int slot) {
  std::vector<ToolBarEntry> entries;
  for (const ToolbarButton& button : CommandTable::CategoryToolbar(kCategoryTabs[slot])) {
    entries.push_back({button.commandId, button.imageIndex, false});
    if (button.separatorAfter) entries.push_back(kSep);
  }
  return entries;
}

std::vector<ToolBarEntry> NavigationEntries() {
  return {{1701, 3},  {1704, 4},  {1705, 13},        {1714, 108}, kSep,      {1703, 12},
          {1712, 10}, {1904, 11}, {1713, 96, true}, {1702, 2},   kSep,      {1042, 53},
          {1016, 94}};
}

// The photo edition's main toolbar: the photo design objects, the picture
// import and (with a configured 3D designer, whose image it shows) the 3D
// design wizards, and the Night switch.
constexpr int kPhotoDesignWizardButton = 8606;
std::vector<ToolBarEntry> PhotoMainEntries(int designerIcon) {
  std::vector<ToolBarEntry> entries = {
      {57643, 0},  {57644, 1},  kSep,       {57601, 68}, {57603, 69}, {1048, 70}, kSep,
      {57635, 5},  {57634, 6},  {57637, 7}, kSep,        {1003, 8},   {1008, 9},  kSep,
      {1551, 87},  {1549, 88},  {1556, 14}, {1550, 89},  {1555, 23},  {1557, 26}, {1552, 90},
      kSep,        {1553, 91},  {1554, 92}, kSep,        {1910, 95}};
  if (designerIcon != 0) entries.push_back({kPhotoDesignWizardButton, designerIcon});
  entries.insert(entries.end(), {kSep, {1999, 93}});
  return entries;
}

// The photo edition's navigation bar: the editing tools and the plan's
// view tools (no offset, orbit, grid or snaps).
std::vector<ToolBarEntry> PhotoNavigationEntries() {
  return {{1701, 3}, {1704, 4}, {1705, 13}, kSep, {1703, 12}, {1712, 10}, {1904, 11}, {1713, 96}};
}

QString TabText(int command, const char* fallback) {
  const QString text = GetResourceStringLine(0, command);
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace

struct AppWin::BarImages {
  std::unique_ptr<Bitmap> icons;
  std::unique_ptr<Bitmap> iconMask;
  std::unique_ptr<Bitmap> navFrame;
  std::unique_ptr<Bitmap> navFrameMask;
  // The horizontal bars' frame, made anew with every rebuild.
  std::unique_ptr<Bitmap> frame;
  std::unique_ptr<Bitmap> frameMask;
  int background = kPlainBackground;
  int backgroundHeight = 43;
};

void AppWin::BarImagesDeleter::operator()(BarImages* images) const { delete images; }

int AppWin::CategoryTabIndex(int commandId) {
  for (int i = 0; i < kCategoryCount; ++i) {
    if (kCategoryTabs[i] == commandId) return i;
  }
  return -1;
}

ToolBar* AppWin::GetCategoryToolbar(int tabIndex) const {
  if (tabIndex < 0 || tabIndex >= static_cast<int>(categoryToolbars_.size())) return nullptr;
  return categoryToolbars_[tabIndex];
}

std::vector<ToolBar*> AppWin::FindToolbarsWith(int commandId) const {
  std::vector<ToolBar*> bars;
  for (ToolBar* bar : categoryToolbars_) {
    if (bar && bar->FindButton(commandId) >= 0) bars.push_back(bar);
  }
  if (navBar_ && navBar_->FindButton(commandId) >= 0) bars.push_back(navBar_);
  return bars;
}

void AppWin::CreateBars(bool labels) {
  // A bar's command runs once the bar has finished with the mouse.
  auto post = [this](int commandId) {
    QMetaObject::invokeMethod(this, [this, commandId] { SendCommand(commandId); },
                              Qt::QueuedConnection);
  };
  const bool photo = IsPhotoEdition();
  // The photo edition switches no views: it has no view tabs.
  if (!viewTabs_ && !photo) {
    std::vector<TabBarTab> tabs;
    for (int command : kViewTabs) tabs.push_back({command, TabText(command, ""), 0, true});
    TabBar::Options options;
    options.backgroundId = kBottomRowBackground;
    viewTabs_ = new TabBar(client_, std::move(tabs), QRect(0, 0, 1, 1), options);
    viewTabs_->setObjectName(QStringLiteral("ViewTabs"));
    viewTabs_->SetCommandSink(post);
    viewTabs_->show();
  }
  if (!layerTabs_) {
    TabBar::Options options;
    options.rightAligned = true;
    options.tabMenu = true;
    options.backgroundId = kBottomRowBackground;
    layerTabs_ = new TabBar(client_, {}, QRect(0, 0, 1, 1), options);
    layerTabs_->setObjectName(QStringLiteral("LayerTabs"));
    layerTabs_->SetCommandSink([this](int commandId) {
      QMetaObject::invokeMethod(this, [this, commandId] { OnLayerTab(commandId); },
                                Qt::QueuedConnection);
    });
    layerTabs_->show();
  }
  if (!fillBar_) {
    fillBar_ = new FillBar(client_, QRect(0, 0, 1, 1), kBottomRowBackground);
    fillBar_->setObjectName(QStringLiteral("FillBar"));
    fillBar_->show();
    fillBar_->lower();
  }
  if (!barImages_) {
    barImages_.reset(new BarImages);
    barImages_->navFrame = std::make_unique<Bitmap>(kNavFrame, QString(), 0);
    barImages_->navFrameMask = std::make_unique<Bitmap>(kNavFrameMask, QString(), 0);
    barImages_->icons = std::make_unique<Bitmap>(kIconStrip, QString(), 0);
    barImages_->iconMask = std::make_unique<Bitmap>(kIconMask, QString(), 0);
  }
  barImages_->background = labels ? kLabelledBackground : kPlainBackground;
  barImages_->frame = std::make_unique<Bitmap>(labels ? kLabelledFrame : kPlainFrame, QString(), 0);
  barImages_->frameMask =
      std::make_unique<Bitmap>(labels ? kLabelledFrameMask : kPlainFrameMask, QString(), 0);
  {
    const Bitmap background(barImages_->background, QString(), 0);
    barImages_->backgroundHeight =
        background.IsEmpty() ? (labels ? 67 : 43) : background.Height();
    toolbarStripHeight_ = barImages_->backgroundHeight;
  }
  if (!helpBar_) {
    helpBar_ = new HelpBar(client_);
    helpBar_->setObjectName(QStringLiteral("HelpBar"));
    const Settings* settings = GetSettings();
    helpBar_->setVisible(settings ? settings->showHelpBar : true);
    // The help bar takes the place of the status line: whatever the frame
    // writes there shows on the bar.
    statusBar()->hide();
    connect(statusBar(), &QStatusBar::messageChanged, helpBar_, [this] {
      if (helpBar_) helpBar_->SetText(HelpBarText::StatusLineText(*statusBar()));
    });
  }
  // Nor category tabs: its one main toolbar stands alone.
  if (!mainTabs_ && !photo) {
    std::vector<MainTab> tabs;
    for (const CategoryTab& tab : kMainTabs) {
      tabs.push_back({tab.command, TabText(tab.command, tab.fallback), QRect()});
    }
    mainTabs_ = new MainTabs(client_, std::move(tabs), QRect(0, 0, 1, 1));
    mainTabs_->setObjectName(QStringLiteral("MainTabs"));
    mainTabs_->SelectTab(kCategoryTabs[0]);
    mainTabs_->SetCommandSink(post);
    mainTabs_->show();
  }
  MakeToolbars(labels);
  // The splitter between the view and the panel is made with the frame.
  if (splitter_) splitter_->show();
  AttachLayerTabs();
}

void AppWin::MakeToolbars(bool labels) {
  toolLabels_ = labels;
  auto post = [this](int commandId) {
    QMetaObject::invokeMethod(this, [this, commandId] { SendCommand(commandId); },
                              Qt::QueuedConnection);
  };
  const int currentSlot = mainTabs_ ? CategoryTabIndex(mainTabs_->GetCurTabId()) : 0;
  for (ToolBar* old : categoryToolbars_) delete old;
  categoryToolbars_.assign(kCategoryCount, nullptr);
  ToolBar::Images images;
  images.frame = barImages_->frame.get();
  images.frameMask = barImages_->frameMask.get();
  images.icons = barImages_->icons.get();
  images.iconMask = barImages_->iconMask.get();
  images.backgroundId = barImages_->background;
  ToolBar::Options options;
  options.labels = labels;
  const bool photo = IsPhotoEdition();
  for (int slot = 0; slot < kCategoryCount; ++slot) {
    // The photo edition's main toolbar takes the first slot, the only one.
    const std::vector<ToolBarEntry> entries =
        !photo ? CategoryEntries(slot)
               : slot == 0 ? PhotoMainEntries(DesignerIcon()) : std::vector<ToolBarEntry>();
    if (entries.empty()) continue;
    auto* bar = new ToolBar(client_, entries, images, options);
    bar->setObjectName(QStringLiteral("CategoryBar%1").arg(kCategoryTabs[slot]));
    bar->SetCommandSink(post);
    categoryToolbars_[slot] = bar;
  }

  delete navBar_;
  images.frame = barImages_->navFrame.get();
  images.frameMask = barImages_->navFrameMask.get();
  images.backgroundId = kNavBackground;
  ToolBar::Options navOptions;
  navOptions.vertical = true;
  navOptions.edgeBottomInset = GetUiMetrics().DialogY(14) + 5;
  navBar_ = new ToolBar(client_, photo ? PhotoNavigationEntries() : NavigationEntries(), images,
                        navOptions);
  navBar_->setObjectName(QStringLiteral("NavigationBar"));
  navBar_->SetCommandSink(post);
  navBar_->setVisible(barsVisible_);
  for (ToolBar* bar : categoryToolbars_) {
    if (bar) bar->GetToolTip()->SetHelpLinkSink([this](int helpId) { ShowHelpTopic(helpId); });
  }
  navBar_->GetToolTip()->SetHelpLinkSink([this](int helpId) { ShowHelpTopic(helpId); });
  ShowCategoryToolbar(barsVisible_ ? std::max(currentSlot, 0) : -1);
}

void AppWin::OnToolbarLabels() {
  BeginWait();
  const bool labels = !toolLabels_;
  if (Settings* settings = GetSettings()) {
    settings->SetShowToolLabels(labels);
  } else {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("ShowToolLabels"), labels ? 1 : 0);
  }
  CreateBars(labels);
  LayoutBars();
  UpdateTitleAndMenus();
  if (view_) view_->SetRedraw();
  InvalidateFrame();
  EndWait();
}

void AppWin::ResetBarStates() {
  auto reset = [this](ToolBar* bar) {
    if (!bar) return;
    bar->ResetButtonStates();
    for (const ToolBar::Button& button : bar->GetButtons()) {
      if (button.hasImages && !IsCommandAvailable(button.commandId)) {
        bar->SetButtonState(button.commandId, ToolBar::kStateDisabled);
      }
    }
  };
  for (ToolBar* bar : categoryToolbars_) reset(bar);
  reset(navBar_);
}

void AppWin::AttachLayerTabs() {
  Scene* scene = GetScene();
  if (!scene || scene == layerTabScene_ || !layerTabs_) return;
  layerTabScene_ = scene;
  LayerList& layers = scene->GetLayers();
  layers.SetTabView(this);
  layers.UpdateTabs(layers.GetCurrentLayer());
}

void AppWin::SetLayerTabs(const std::vector<LayerTab>& tabs, int selected) {
  if (!layerTabs_) return;
  std::vector<TabBarTab> strip;
  strip.reserve(tabs.size());
  for (const LayerTab& tab : tabs) strip.push_back({tab.commandId, tab.text, 0, true});
  layerTabs_->SetTabs(std::move(strip));
  layerTabs_->SetCurSel(selected);
  LayoutBars();
}

void AppWin::OnLayerTab(int commandId) {
  Scene* scene = GetScene();
  if (!scene || !layerTabs_) return;
  const int index = commandId - LayerList::kTabCommandBase;
  LayerList& layers = scene->GetLayers();
  if (!layers.IsValidIndex(index)) return;
  if (layerTabs_->IsDoubleClicked()) {
    SendCommand(kIdEditLayers);
    return;
  }
  if (layerTabs_->IsMenuRequested()) {
    const QPoint anchor = layerTabs_->mapToGlobal(layerTabs_->GetMenuAnchor());
    ShowLayerMenu(anchor, QRect(layerTabs_->mapToGlobal(QPoint(0, 0)), layerTabs_->size()));
    return;
  }
  // A new current layer: the menus and the view follow (inactive layers
  // may be drawn disabled).
  layers.SetCurrentLayer(index);
  UpdateTitleAndMenus();
  if (view_) view_->SetRedraw();
}
