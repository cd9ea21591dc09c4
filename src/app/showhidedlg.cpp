/*
 * Lets the user hide or lock whole kinds of objects and applies the choice to the scene as one
 * command that can be undone. The dialog copies the scene's type filters into entries_, its
 * working state; clicks change entries_ first, and the row flags are then derived from it. Nothing
 * reaches the scene before OK, when Run turns entries_ into a new filter and executes a command if
 * the filter differs. The command swaps filters and drops the selection of affected objects, and
 * Undo puts both back. The list and button builders know nothing of entries_ and work through
 * callbacks.
 */
#include "app/showhidedlg.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kindtable.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/sceneobjectlist.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/showhidelist.h"
#include "ui/uimetrics.h"
#include "util/edition.h"

namespace {

constexpr int kIdCmdName = 7058;     // "Show/Hide"
constexpr int kIdObjectsTitle = 7057;  // "Objects"
constexpr int kIdHideTitle = 7055;   // "Hide"
constexpr int kIdLockTitle = 7056;   // "Lock"

const QString kSection = QStringLiteral("Settings");
// Holds one byte per category in list order, 1 for open and 0 for closed, with no names or ids
// beside them.
const QString kOpenCategoriesKey = QStringLiteral("ShowHideSettings");

using Flags = ShowHideListCtrl::RowFlag;

// The fixed list: each category (class id 0, with its name) followed by its
// types, named as the kind table names them in the list.
struct Row {
  // A type row leaves the category pointer null, so classId has to be tested before the name is
  // used.
  int classId;
  const char* category;
};
// Position gives membership: a type belongs to the nearest category row above it. The stored open
// states are matched by position too, so reordering categories without changing their number
// applies old states to the wrong ones. Each class listed needs an entry in the kind table,
// because the constructor uses the lookup result directly.
constexpr Row kRows[] = {
    {0, "Building"},
    {kClassAccentShape}, {kClassAccentStrip}, {kClassColumn}, {kClassDeck}, {kClassDeckStairs},
    {kClassDoor}, {kClassFence}, {kClassFenceGate}, {kClassPanelFence}, {kClassPanelFenceGate},
    {kClassBuilding}, {kClassBuildingLight}, {kClassPatio}, {kClassPatioStairs}, {kClassRetWall},
    {kClassWindow},
    {0, "Terrain"},
    {kClassAreaGrader}, {kClassHeightGrid}, {kClassHeightMap}, {kClassPathGrader}, {kClassSlope},
    {0, "Landscape"},
    {kClassAccessory}, {kClassEdging}, {kClassHedge}, {kClassLight}, {kClassPath}, {kClassPicture},
    {kClassPlant}, {kClassPlantFill}, {kClassPlantRow}, {kClassRegion}, {kClassRock},
    {kClassRockBorder},
    {0, "Water Features"},
    {kClassFountain}, {kClassJumpingJet}, {kClassPond}, {kClassSprinklerLine},
    {kClassSprinklerHead}, {kClassStream}, {kClassWaterfall},
    {0, "Swimming Pool"},
    {kClassPool}, {kClassPoolAccessory}, {kClassPoolDecking}, {kClassPoolLight}, {kClassPoolSeat},
    {kClassPoolStairs}, {kClassPoolWall},
    {0, "Utilities"},
    {kClassLivewalkCamera}, {kClassDimension}, {kClassText}, {kClassOverlay}, {kClassLotBoundary},
    {0, "Modeling"},
    {kClassBoxObj}, {kClassRamp}, {kClassCylinder}, {kClassExtrusion}, {kClassPartObj},
};

// The photo edition's list: its object types alone, without categories,
// named from the string table as the kind table says.
constexpr int kShowHidePhotoClasses[] = {
    kClassPhotoPlant, kClassPhotoLight, kClassPhotoRegion, kClassPhotoPicture, kClassPhotoAccessory,
    kClassPhotoEdging, kClassPhotoRetWall, kClassPhotoMask, kClassPhotoText, kClassPhotoDesign,
};

}  // namespace

// ---- The shared parts.

ShowHideListCtrl* MakeHideLockList(QWidget* dialog, int id, const QString& nameTitle,
                                   int nameReserve, QSize size) {
  auto* list = new ShowHideListCtrl;
  list->Create(dialog, QRect(QPoint(0, 0), size), id);
  list->setMinimumSize(size);
  const QString hide = platform::LoadString(kIdHideTitle);
  const QString lock = platform::LoadString(kIdLockTitle);
  list->setHeaderLabels({nameTitle, hide, lock});
  const QFontMetrics metrics(GetUiMetrics().font);
  const int hideWidth = metrics.horizontalAdvance(hide);
  const int lockWidth = metrics.horizontalAdvance(lock);
  // The column is 16 pixels wider than its title, and so is the Lock column. The caller's
  // nameReserve has to cover these 32 pixels as well.
  list->setColumnWidth(1, hideWidth + 16);
  list->setColumnWidth(2, lockWidth + 16);
  // The viewport is laid out only when the dialog first shows: the name
  // column is measured from the list's own width, so that the Hide and Lock
  // columns stand inside it.
  const int viewportWidth = size.width() - 2 * list->frameWidth();
  // With a width of 300, a frame of 1, titles of 25 and 27 and a reserve of 50, the name column
  // gets 298 - 25 - 27 - 50 = 196. The three columns then take 196 + 41 + 43 = 280, leaving 18
  // free. The floor of 40 keeps names visible when the titles are long.
  list->setColumnWidth(0, std::max(40, viewportWidth - hideWidth - lockWidth - nameReserve));
  return list;
}

QPushButton* MakeOperationButton(QWidget* dialog, const QString& text,
                                 std::function<void()> operation) {
  auto* button = new QPushButton(text, dialog);
  // Qt makes push buttons in a dialog auto-default, so Enter could trigger one of these operations
  // in place of OK.
  button->setAutoDefault(false);
  // With the dialog as context object the connection ends when the dialog is destroyed, so a
  // callback that captured it is not run afterwards.
  QObject::connect(button, &QPushButton::clicked, dialog, std::move(operation));
  return button;
}

QVBoxLayout* MakeAllButtons(QWidget* dialog, std::function<void()> showAll,
                            std::function<void()> hideAll, std::function<void()> lockAll,
                            std::function<void()> unlockAll) {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(MakeOperationButton(dialog, QStringLiteral("Show All"), std::move(showAll)));
  buttons->addWidget(MakeOperationButton(dialog, QStringLiteral("Hide All"), std::move(hideAll)));
  buttons->addWidget(MakeOperationButton(dialog, QStringLiteral("Lock All"), std::move(lockAll)));
  buttons->addWidget(
      MakeOperationButton(dialog, QStringLiteral("Unlock All"), std::move(unlockAll)));
  // The stretch takes up the spare height and keeps the four buttons together at the top.
  buttons->addStretch(1);
  return buttons;
}

// ---- ShowHideCmd.

ShowHideCmd::ShowHideCmd(const std::vector<uint32_t>& filter) : Cmd(kIdCmdName), after_(filter) {
  // The state to return to is captured at construction, not in Do, so the command has to be built
  // before the scene changes. Without a scene both parts stay empty.
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  before_ = scene->GetTypeFilters();
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  // References are kept in place of pointers because an object may no longer exist when Undo runs.
  for (Object* object : selected) selection_.push_back(object->GetRef());
}

void ShowHideCmd::Do() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  scene->SetTypeFilters(after_);
  // Hidden and locked objects cannot stay selected.
  SceneObjectIterator it;
  // Walks the whole scene, not just the recorded selection. One lookup covers both cases, since a
  // type counts here whether it is hidden or locked.
  while (Object* object = it.Next()) {
    if (FindTypeFilter(after_, object->GetClassId())) object->Select(false);
  }
  scene->MarkChanged();
  scene->FlushPendingObjects();
  scene->SetRedraw();
}

void ShowHideCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  // The old filters go back before the selection is restored, because objects of a type that is
  // still hidden or locked cannot stay selected.
  scene->SetTypeFilters(before_);
  std::vector<Object*> selection;
  for (const ControlRef& ref : selection_) {
    // A reference that no longer leads to an object is skipped, and the rest of the selection is
    // still restored.
    if (Object* object = ref.GetObject()) selection.push_back(object);
  }
  scene->SelectObjects(selection);
  scene->FlushPendingObjects();
  scene->SetRedraw();
}

// ---- ShowHideDlg.

ShowHideDlg::ShowHideDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("ShowHideDlg"));
  setWindowTitle(QStringLiteral("Show/Hide Objects"));

  // Without a scene the filter is empty and every type starts out shown and unlocked.
  const std::vector<uint32_t> filter =
      GetCmdScene() ? GetCmdScene()->GetTypeFilters() : std::vector<uint32_t>();
  const auto add = [this, &filter](int classId, const QString& name) {
    Entry entry;
    entry.classId = classId;
    entry.name = name;
    // A category has no state of its own to load; its cells are worked out from its types in
    // RefreshRowFlags.
    if (classId != 0) {
      entry.hidden = FindHiddenType(filter, classId);
      entry.locked = FindFrozenType(filter, classId);
    }
    entries_.push_back(entry);
  };
  if (IsPhotoEdition()) {
    for (int classId : kShowHidePhotoClasses)
      add(classId, platform::LoadString(FindKindByClass(classId)->shownTextId));
  } else {
    for (const Row& row : kRows) {
      add(row.classId, row.classId == 0 ? QString::fromLatin1(row.category)
                                        : QString::fromLatin1(FindKindByClass(row.classId)->shown));
    }
  }
  // The open categories of the last OK, when the list of categories is
  // still the one they were stored for.
  QByteArray open;
  // The full list has seven categories, so only a stored value of exactly seven bytes is accepted.
  // Any other length leaves the entries' initial open states.
  const int categories = static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.classId == 0; }));
  if (platform::GetProfile().GetProfileBinary(kSection, kOpenCategoriesKey, &open) &&
      open.size() == categories) {
    // The counter moves only on categories, which pairs the bytes with them in list order while
    // the types between are passed over.
    int n = 0;
    for (Entry& entry : entries_) {
      if (entry.classId == 0) entry.open = open[n++] != 0;
    }
  }

  list_ = MakeHideLockList(this, kListId, platform::LoadString(kIdObjectsTitle), 50,
                           QSize(300, 260));
  list_->SetCellSink([this](int, int row, int column) { OnCell(row, column); });
  QVBoxLayout* buttons = MakeAllButtons(
      this, [this] { ShowAll(); }, [this] { HideAll(); }, [this] { LockAll(); },
      [this] { UnlockAll(); });
  auto* text = new QLabel(QStringLiteral("Use the Hide option to hide objects by type. Use the "
                                         "Lock option to prevent certain types of objects from "
                                         "being selected."),
                          this);
  text->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(top);
  layout->addWidget(MakeButtons(true));

  SetItem(kListId, list_);
  // The first fill needs the list and the finished entries; -1 asks for no scrolling.
  FillList(-1);
}

ShowHideDlg::~ShowHideDlg() = default;

// Rows and entries differ as soon as a category is closed, so each row carries its entry index in
// the upper 16 bits of its flags. With all categories closed, row 1 is "Terrain", entry 17, stored
// as 17 << 16 = 0x110000. A row out of range gives -1.
int ShowHideDlg::EntryOfRow(int row) const {
  if (row < 0 || row >= list_->RowCount()) return -1;
  const int entry = static_cast<int>(list_->GetRowFlags(row) >> 16);
  return entry < static_cast<int>(entries_.size()) ? entry : -1;
}

// Returns indexes into entries_, not class ids, running up to the next category or the end. The
// types of a closed category are included.
std::vector<int> ShowHideDlg::TypesOf(int category) const {
  std::vector<int> out;
  for (int i = category + 1; i < static_cast<int>(entries_.size()) && entries_[i].classId != 0; ++i) {
    out.push_back(i);
  }
  return out;
}

// Rebuilds all rows from entries_. The argument is an entry index, not a row, because row numbers
// change with what is open.
void ShowHideDlg::FillList(int scrollTo) {
  // A type is listed while its category is open; types ahead of every
  // category (the photo edition lists no categories) always are.
  bool open = true;
  for (Entry& entry : entries_) {
    if (entry.classId == 0) {
      open = entry.open;
    } else {
      entry.open = open;
    }
  }
  list_->clear();
  int scrollRow = -1;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (entries_[i].classId != 0 && !entries_[i].open) continue;
    // Only the index is stored at this point. RefreshRowFlags reads it back to find the entry and
    // then adds the state bits.
    const int row = list_->AddRow(entries_[i].name, static_cast<uint32_t>(i) << 16);
    if (i == scrollTo) scrollRow = row;
  }
  RefreshRowFlags();
  // If the entry is not listed, scrollRow is still -1; topLevelItem then returns null and the list
  // is not scrolled.
  if (QTreeWidgetItem* item = list_->topLevelItem(scrollRow)) list_->scrollToItem(item);
}

void ShowHideDlg::RefreshRowFlags() {
  for (int row = 0; row < list_->RowCount(); ++row) {
    const int index = EntryOfRow(row);
    if (index < 0) continue;
    const Entry& entry = entries_[index];
    // SetRowFlags below gets the complete word, so the index has to be put in again; otherwise the
    // row would lose its link to its entry.
    uint32_t flags = static_cast<uint32_t>(index) << 16;
    if (entry.classId != 0) {
      flags |= Flags::kChild | Flags::kExpanded;
      if (entry.hidden) flags |= Flags::kHideOn;
      if (entry.locked) flags |= Flags::kLockOn;
    } else {
      flags |= Flags::kGroup;
      if (entry.open) flags |= Flags::kExpanded;
      const std::vector<int> types = TypesOf(index);
      const auto count = [&](bool Entry::*field) {
        return std::count_if(types.begin(), types.end(), [&](int i) { return entries_[i].*field; });
      };
      // For "Terrain" with its five types, none hidden gives no flag, two give the mixed flag and
      // five the full one. Testing for zero first keeps a category without types from counting as
      // fully on.
      const auto summary = [&](bool Entry::*field, uint32_t all, uint32_t some) -> uint32_t {
        const auto n = count(field);
        if (n == 0) return 0;
        return n == static_cast<long>(types.size()) ? all : some;
      };
      flags |= summary(&Entry::locked, Flags::kLockOn, Flags::kLockMixed);
      flags |= summary(&Entry::hidden, Flags::kHideOn, Flags::kHideMixed);
    }
    list_->SetRowFlags(row, flags);
  }
  list_->viewport()->update();
}

// Changes entries_ first and then brings the rows into line. Opening or closing a category changes
// which rows exist and needs a refill; a tick needs only new flags.
void ShowHideDlg::OnCell(int row, int column) {
  const int index = EntryOfRow(row);
  if (index < 0) return;
  Entry& entry = entries_[index];
  if (column == ShowHideListCtrl::kGroupToggle) {
    if (entry.classId != 0) return;
    entry.open = !entry.open;
    // The refill clears the list, so the category just clicked is passed along to be scrolled back
    // into view.
    FillList(index);
    return;
  }
  if (column != 1 && column != 2) return;
  // The member pointer lets one piece of code serve both columns: 1 is Hide and 2 is Lock.
  bool Entry::*field = column == 1 ? &Entry::hidden : &Entry::locked;
  if (entry.classId != 0) {
    entry.*field = !(entry.*field);
  } else {
    // A category cell sets all its types: on unless they all are on
    // already, so that a ticked cell is cleared by the click.
    const std::vector<int> types = TypesOf(index);
    // all_of is true for an empty range, hence the extra test. With two of five types hidden, the
    // first click hides all five and the second shows all five.
    const bool all = !types.empty() &&
                     std::all_of(types.begin(), types.end(), [&](int i) { return entries_[i].*field; });
    for (int i : types) entries_[i].*field = !all;
  }
  RefreshRowFlags();
}

// Reaches types in closed categories too, since it goes through entries_ and not the rows.
// Categories are skipped because their cells are derived.
void ShowHideDlg::SetAll(bool Entry::*field, bool on) {
  for (Entry& entry : entries_) {
    if (entry.classId != 0) entry.*field = on;
  }
  RefreshRowFlags();
}

void ShowHideDlg::ShowAll() { SetAll(&Entry::hidden, false); }
void ShowHideDlg::HideAll() { SetAll(&Entry::hidden, true); }
void ShowHideDlg::LockAll() { SetAll(&Entry::locked, true); }
void ShowHideDlg::UnlockAll() { SetAll(&Entry::locked, false); }

// The open states are saved only on OK. The photo edition has no categories, so its array is empty
// and what the full list stored is not overwritten.
void ShowHideDlg::accept() {
  QByteArray open;
  for (const Entry& entry : entries_) {
    if (entry.classId == 0) open.append(entry.open ? '\1' : '\0');
  }
  if (!open.isEmpty()) platform::GetProfile().WriteProfileBinary(kSection, kOpenCategoriesKey, open);
  BaseDialog::accept();
}

// Hiding and locking are independent, so one type can add both a hide and a lock record.
std::vector<uint32_t> ShowHideDlg::MakeFilter() const {
  std::vector<uint32_t> filter;
  for (const Entry& entry : entries_) {
    if (entry.classId == 0) continue;
    if (entry.hidden) HideType(filter, entry.classId);
    if (entry.locked) FreezeType(filter, entry.classId);
  }
  return filter;
}

// Building the command also records the scene's present filters and selection for Undo. Null means
// the filter did not change, which spares the user an undo step that does nothing.
std::unique_ptr<ShowHideCmd> ShowHideDlg::MakeCommand() const {
  auto cmd = std::make_unique<ShowHideCmd>(MakeFilter());
  if (cmd->IsUnchanged()) return nullptr;
  return cmd;
}

// True means the user pressed OK, even when nothing changed and no command was executed.
bool ShowHideDlg::Run(QWidget* parent) {
  ShowHideDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (std::unique_ptr<ShowHideCmd> cmd = dialog.MakeCommand()) ExecuteCmd(std::move(cmd));
  return true;
}
