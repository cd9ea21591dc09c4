/*
 * Builds the menu bar from one table and keeps it in step with the document, the recent files and
 * the highlighted item. Build walks the table and records the actions by command id in actions_,
 * where later calls find the item to rename or enable. A triggered item passes its id to
 * commandHandler_. ComputeCommandStates works out the states without touching a menu, and
 * ApplyCommandStates writes them into one. The recent entries are deleted and made anew whenever a
 * file is added to the list, so pointers to them must not be kept.
 */
#include "piceditor/window/appmenus.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "piceditor/app/strings.h"
#include "piceditor/image/streams.h"
#include "piceditor/window/appcommands.h"
#include "platform/profile.h"
#include "platform/stringtable.h"

namespace dantrel {

namespace {

// PopupBegin and PopupEnd must balance in the table, and the other kinds must stand between them,
// because Build adds each to the innermost open popup.
enum class AppMenusKind { Item, Separator, PopupBegin, PopupEnd, RecentFiles };

// Separators and popup ends carry id 0 and a null text, so the text may be read only for the kinds
// that have one.
struct AppMenusEntry {
  AppMenusKind kind;
  int id;
  const char* text;  // UTF-8
  QKeyCombination key;
};

constexpr QKeyCombination kAppMenusNoKey{};

constexpr AppMenusEntry AppMenusItem(int id, const char* text,
                                     QKeyCombination key = kAppMenusNoKey) {
  return {AppMenusKind::Item, id, text, key};
}
constexpr AppMenusEntry AppMenusPopup(const char* text) {
  return {AppMenusKind::PopupBegin, 0, text, kAppMenusNoKey};
}
constexpr AppMenusEntry kAppMenusEnd{AppMenusKind::PopupEnd, 0, nullptr, kAppMenusNoKey};
constexpr AppMenusEntry kAppMenusSeparator{AppMenusKind::Separator, 0, nullptr, kAppMenusNoKey};

constexpr QKeyCombination AppMenusCtrl(Qt::Key key) { return Qt::CTRL | key; }

namespace c = commands;

// The menu in its order; a popup inside a popup nests.
const AppMenusEntry kAppMenusTable[] = {
    AppMenusPopup("&File"),
    AppMenusItem(c::kNew, "&New\tCtrl+N", AppMenusCtrl(Qt::Key_N)),
    AppMenusItem(c::kOpen, "&Open...\tCtrl+O", AppMenusCtrl(Qt::Key_O)),
    AppMenusItem(c::kSave, "&Save\tCtrl+S", AppMenusCtrl(Qt::Key_S)),
    AppMenusItem(c::kSaveAs, "Save &As..."),
    kAppMenusSeparator,
    {AppMenusKind::RecentFiles, c::kRecentFile1, "Recent File", kAppMenusNoKey},
    kAppMenusSeparator,
    AppMenusItem(c::kExit, "E&xit"),
    kAppMenusEnd,
    AppMenusPopup("&Edit"),
    AppMenusItem(c::kUndo, "&Undo\tCtrl+Z", AppMenusCtrl(Qt::Key_Z)),
    AppMenusItem(c::kRedo, "&Redo\tCtrl+Shift+Z", Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
    kAppMenusSeparator,
    AppMenusItem(c::kCut, "Cu&t\tCtrl+X", AppMenusCtrl(Qt::Key_X)),
    AppMenusItem(c::kCopy, "&Copy\tCtrl+C", AppMenusCtrl(Qt::Key_C)),
    AppMenusItem(c::kPaste, "&Paste\tCtrl+V", AppMenusCtrl(Qt::Key_V)),
    AppMenusItem(c::kDelete, "&Delete\tDel", QKeyCombination(Qt::Key_Delete)),
    kAppMenusSeparator,
    AppMenusItem(c::kSelectAll, "Select &All\tCtrl+A", AppMenusCtrl(Qt::Key_A)),
    AppMenusItem(c::kSelectNone, "Select &None\tCtrl+D", AppMenusCtrl(Qt::Key_D)),
    AppMenusItem(c::kInvertSelection, "&Invert Selection\tCtrl+I", AppMenusCtrl(Qt::Key_I)),
    AppMenusPopup("Select By"),
    AppMenusItem(c::kSelectRect, "&Rectangle"),
    AppMenusItem(c::kSelectEllipse, "E&llipse"),
    AppMenusItem(c::kSelectPolygon, "&Polygon"),
    AppMenusItem(c::kSelectFreehand, "F&reehand"),
    AppMenusItem(c::kMagicWand, "&Magic Wand"),
    kAppMenusEnd,
    kAppMenusSeparator,
    AppMenusItem(c::kRotateLeft, "Rotate &Left 90\u00b0"),
    AppMenusItem(c::kRotateRight, "Rotate &Right 90\u00b0"),
    kAppMenusSeparator,
    AppMenusItem(c::kFlipHorizontal, "Flip &Horizontal"),
    AppMenusItem(c::kFlipVertical, "Flip &Vertical"),
    kAppMenusSeparator,
    AppMenusItem(c::kCrop, "Crop to Se&lection"),
    kAppMenusEnd,
    AppMenusPopup("&View"),
    AppMenusItem(c::kPan, "&Pan"),
    AppMenusItem(c::kZoom, "&Zoom"),
    AppMenusItem(c::kZoomRect, "Zoom to &Rectangle"),
    AppMenusItem(c::kFitOnScreen, "&Fit on Screen\tZ", QKeyCombination(Qt::Key_Z)),
    kAppMenusEnd,
    AppMenusPopup("&Tools"),
    AppMenusItem(c::kDraw, "&Draw"),
    AppMenusItem(c::kFill, "&Fill"),
    AppMenusItem(c::kErase, "&Erase"),
    AppMenusItem(c::kClone, "&Clone"),
    kAppMenusSeparator,
    AppMenusItem(c::kBlur, "Blur..."),
    AppMenusItem(c::kSharpen, "S&harpen..."),
    AppMenusItem(c::kReplaceColor, "&Replace Color..."),
    AppMenusItem(c::kColorBrightness, "Color and &Brightness..."),
    kAppMenusSeparator,
    AppMenusItem(c::kResize, "Resize Picture..."),
    kAppMenusSeparator,
    AppMenusItem(c::kProgramSettings, "Program Settings..."),
    kAppMenusEnd,
    AppMenusPopup("&Help"),
    AppMenusItem(c::kContextHelp, "Context-sensitive help...\tF1"),
    kAppMenusSeparator,
    AppMenusItem(c::kHelpContents, "&Contents..."),
    AppMenusItem(c::kHelpIndex, "&Index..."),
    AppMenusItem(c::kHelpSearch, "&Search..."),
    kAppMenusSeparator,
    AppMenusItem(c::kSupport, "Technical support..."),
    AppMenusItem(c::kWebsite, "Quorvane website..."),
    kAppMenusSeparator,
    AppMenusItem(c::kAbout, "&About Dantrel..."),
    kAppMenusEnd,
};

// The commands that paste mode makes unavailable.
constexpr int kAppMenusPasteModeGreyed[] = {
    c::kUndo,       c::kRedo,          c::kCut,          c::kCopy,         c::kPaste,
    c::kDelete,     c::kFlipHorizontal, c::kFlipVertical, c::kRotateLeft,   c::kRotateRight,
    c::kSelectAll,  c::kSelectNone,    c::kInvertSelection, c::kColorBrightness, c::kBlur,
    c::kSharpen,    c::kReplaceColor};

// The section and the keys File1 to File4 are where the list is kept between runs; with other
// names a stored list would no longer be found.
constexpr const char* kAppMenusRecentSection = "Recent File List";

QString AppMenusRecentKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

}  // namespace

// ---- Command states -----------------------------------------------------------------

bool CommandStates::IsEnabled(int id) const {
  // A command without an entry counts as enabled: New, for example, is never given a state.
  const auto it = enabled.find(id);
  return it == enabled.end() || it->second;
}

std::optional<CommandStates> ComputeCommandStates(const CommandStateInput& input) {
  // Without a scene there are no states at all, which differs from everything being disabled: the
  // caller has nothing to apply.
  if (!input.hasScene) return std::nullopt;
  CommandStates states;
  const bool normal = !input.pasteMode;
  // This pass gives the general rule and has to come first, since the lines below overwrite some
  // of its entries. Outside paste mode with no selection, Copy is set to true here and then to
  // false.
  for (int id : kAppMenusPasteModeGreyed) states.enabled[id] = normal;
  states.enabled[c::kUndo] = normal && !input.undoName.isEmpty();
  states.enabled[c::kRedo] = normal && !input.redoName.isEmpty();
  // Crop is not in the paste mode table, so this loop is the only place that gives it a state.
  for (int id : {c::kCopy, c::kCut, c::kDelete, c::kCrop})
    states.enabled[id] = normal && input.hasSelection;
  states.enabled[c::kPaste] = normal && input.clipboardHasBitmap;
  // An undo name of "Crop" gives "&Undo Crop" with Ctrl+Z after the tab. The shortcut text has to
  // be repeated because the whole item text is replaced.
  states.undoText = QStringLiteral("&Undo ") + input.undoName + QStringLiteral("\tCtrl+Z");
  states.redoText = QStringLiteral("&Redo ") + input.redoName + QStringLiteral("\tCtrl+Shift+Z");
  return states;
}

void ApplyCommandStates(const CommandStates& states, EditorMenus& menus) {
  // Ids that have no menu item are skipped by EnableItem, so the states may cover more than the
  // menu shows.
  for (const auto& [id, enabled] : states.enabled) menus.EnableItem(id, enabled);
  menus.SetItemText(c::kUndo, states.undoText);
  menus.SetItemText(c::kRedo, states.redoText);
}

// ---- Menus ----------------------------------------------------------------------------

EditorMenus::EditorMenus(QMenuBar* bar, platform::Profile& profile, QObject* parent)
    : QObject(parent), bar_(bar), profile_(profile) {
  // The list is read before Build, which ends by making the recent entries from it. Empty slots
  // are dropped, so stored files in File1 and File3 become entries 0 and 1.
  for (int i = 0; i < kRecentFileCount; ++i) {
    const QString path = profile_.GetProfileString(QString::fromLatin1(kAppMenusRecentSection),
                                                   AppMenusRecentKey(i));
    if (!path.isEmpty()) recent_.append(path);
  }
  Build();
}

EditorMenus::~EditorMenus() = default;

void EditorMenus::SetHelpTextSink(HelpTextSink sink, ToolHelpText toolHelp) {
  // Both functions may be empty: without a sink the texts are dropped, and without a tool help the
  // text is cleared when a menu closes.
  helpSink_ = std::move(sink);
  toolHelp_ = std::move(toolHelp);
}

QAction* EditorMenus::AddItem(QMenu* menu, int id, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setData(id);
  // The handler is looked up when the item is triggered, not when it is made, so it can be set or
  // changed after the menus are built.
  connect(action, &QAction::triggered, this, [this, id] {
    if (commandHandler_) commandHandler_(id);
  });
  actions_[id] = action;
  return action;
}

void EditorMenus::Build() {
  // The popups still open, innermost last. While it is empty a new popup goes on the bar;
  // otherwise it becomes a submenu, as "Select By" does inside Edit.
  std::vector<QMenu*> open;
  for (const AppMenusEntry& entry : kAppMenusTable) {
    switch (entry.kind) {
      case AppMenusKind::PopupBegin: {
        const QString title = QString::fromUtf8(entry.text);
        QMenu* menu = open.empty() ? bar_->addMenu(title) : open.back()->addMenu(title);
        connect(menu, &QMenu::hovered, this, &EditorMenus::OnItemHighlighted);
        if (open.empty()) {
          popups_.push_back(menu);
          // Connected for the bar's own popups only, so leaving a submenu does not bring back the
          // tool's help while its parent is still open.
          connect(menu, &QMenu::aboutToHide, this, &EditorMenus::OnMenuClosed);
        }
        open.push_back(menu);
        break;
      }
      case AppMenusKind::PopupEnd:
        open.pop_back();
        break;
      case AppMenusKind::Separator:
        open.back()->addSeparator();
        break;
      case AppMenusKind::RecentFiles:
        // Only the place is noted here. The entries are made at the end of Build, when the
        // separator they go in front of exists.
        fileMenu_ = open.back();
        // The entries go before the separator that follows them.
        recentAnchor_ = nullptr;
        break;
      case AppMenusKind::Item: {
        QAction* action = AddItem(open.back(), entry.id, QString::fromUtf8(entry.text));
        if (entry.key.toCombined() != 0) action->setShortcut(QKeySequence(entry.key));
        // True once, at the first item that follows the recent-file mark in the same menu. In the
        // File menu that is Exit: seven actions exist by then, and index 7 - 2 = 5 is the
        // separator just before it.
        if (fileMenu_ && !recentAnchor_ && open.back() == fileMenu_) {
          // The first item after the recent entries: their separator stands before it.
          const QList<QAction*> items = fileMenu_->actions();
          recentAnchor_ = items.size() >= 2 ? items[items.size() - 2] : nullptr;
        }
        break;
      }
    }
  }
  // Has to follow the loop, which sets fileMenu_ and recentAnchor_.
  RebuildRecentEntries();
}

QAction* EditorMenus::Action(int id) const {
  // Uses find rather than the index operator, so asking for an unknown id gives null and adds no
  // entry.
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void EditorMenus::SetItemText(int id, const QString& text) {
  if (QAction* action = Action(id)) action->setText(text);
}

void EditorMenus::EnableItem(int id, bool enabled) {
  if (QAction* action = Action(id)) action->setEnabled(enabled);
}

void EditorMenus::SetExitReturnsTo(const QString& callerName) {
  QString text = platform::LoadString(strings::kExitAndReturn);
  QString shown = callerName;
  // Done on the name before it goes into the text, so that a mnemonic in the text itself is kept.
  // "A&B" becomes "A&&B", which the menu shows as "A&B".
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a name, not a mnemonic
  text.replace(QLatin1String("%s"), shown);
  SetItemText(commands::kExit, text);
}

// The recent entries are given no shortcut and so are not in the result; its pointers stay usable
// when those entries are remade.
std::vector<QAction*> EditorMenus::AcceleratorActions() const {
  std::vector<QAction*> result;
  for (const auto& [id, action] : actions_)
    if (!action->shortcut().isEmpty()) result.push_back(action);
  return result;
}

// ---- Recent files ---------------------------------------------------------------------

void EditorMenus::AddToRecentFileList(const QString& path) {
  if (path.isEmpty()) return;
  // Runs from the end so that a removal does not shift the entries still to be checked. Paths are
  // compared cleaned and without regard to case, so "/a/./B.png" replaces "/a/b.png" instead of
  // standing beside it.
  for (int i = recent_.size() - 1; i >= 0; --i)
    if (QDir::cleanPath(recent_[i]).compare(QDir::cleanPath(path), Qt::CaseInsensitive) == 0)
      recent_.removeAt(i);
  // The newest file goes first, in the spelling just given; the oldest ones beyond the limit then
  // fall off the end.
  recent_.prepend(path);
  while (recent_.size() > kRecentFileCount) recent_.removeLast();
  StoreRecentFiles();
  RebuildRecentEntries();
}

QString EditorMenus::RecentFile(int index) const {
  // An index outside the list gives an empty string, which StoreRecentFiles relies on for unused
  // slots.
  return index >= 0 && index < recent_.size() ? recent_[index] : QString();
}

void EditorMenus::StoreRecentFiles() {
  const QString section = QString::fromLatin1(kAppMenusRecentSection);
  // Writes every slot, also the unused ones as empty strings, so no older path is left behind a
  // shorter list.
  for (int i = 0; i < kRecentFileCount; ++i)
    profile_.WriteProfileString(section, AppMenusRecentKey(i), RecentFile(i));
}

void EditorMenus::RebuildRecentEntries() {
  if (!fileMenu_) return;
  // The id is read and the actions_ entry erased while the action still exists; otherwise Action
  // would return a deleted pointer for that id.
  for (QAction* action : recentActions_) {
    actions_.erase(action->data().toInt());
    fileMenu_->removeAction(action);
    delete action;
  }
  recentActions_.clear();
  auto insert = [this](int id, const QString& text) {
    QAction* action = new QAction(text, fileMenu_);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] {
      if (commandHandler_) commandHandler_(id);
    });
    // Inserting before the same anchor each time keeps the entries in list order. With a null
    // anchor Qt appends them to the menu instead.
    fileMenu_->insertAction(recentAnchor_, action);
    actions_[id] = action;
    recentActions_.push_back(action);
    return action;
  };
  if (recent_.isEmpty()) {
    // The disabled placeholder is recorded like a real entry, so the next rebuild removes it.
    insert(commands::kRecentFile1, QStringLiteral("Recent File"))->setEnabled(false);
    return;
  }
  for (int i = 0; i < recent_.size(); ++i) {
    QString shown = QDir::toNativeSeparators(recent_[i]);
    // Doubled so that an ampersand in a file name is shown and does not become a mnemonic.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a "%1" in a file name is not taken for a place marker. The
    // first entry reads "&1" and the path, with the digit as its mnemonic.
    insert(commands::kRecentFile1 + i, QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
  }
}

// ---- Highlight help ---------------------------------------------------------------------

void EditorMenus::ShowHelpText(const QString& text) {
  if (helpSink_) helpSink_(text);
}

void EditorMenus::OnItemHighlighted(QAction* action) {
  if (!action || action->isSeparator()) return;
  // An action that opens a submenu was given no command id, so the help text is cleared rather
  // than looked up.
  if (action->menu()) {
    ShowHelpText(QString());
    return;
  }
  // The command id doubles as the string id; part 1 of that string is the help text.
  ShowHelpText(LoadStringPart(action->data().toInt(), 1));
}

// The current tool's help takes the place of the last item's text; without a source for it the
// text is cleared.
void EditorMenus::OnMenuClosed() { ShowHelpText(toolHelp_ ? toolHelp_() : QString()); }

}  // namespace dantrel
