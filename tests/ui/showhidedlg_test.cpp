// The show/hide dialog: what it opens with (the scene's type filter, the
// remembered open categories), the category summary and its clicks,
// folding, the filter OK builds and its command's Do and Undo, and a Cancel
// that leaves the design and the profile alone.

#include "app/showhidedlg.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <vector>

#include "core/sceneobjectlist.h"
#include "platform/profile.h"
#include "support/scenecmdfixture.h"
#include "ui/showhidelist.h"

namespace {

using Flags = ShowHideListCtrl::RowFlag;
// The stored value holds one byte per category, and this is also the number of rows when every
// category is folded.
constexpr int kCategories = 7;
const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("ShowHideSettings");

class ShowHideDlgTest : public SceneCommandTest {
 protected:
  // Clears the remembered categories, so that each test starts with all of them folded unless it
  // stores its own.
  ShowHideDlgTest() {
    StartScene({&deckCreator, &plantCreator});
    StoreOpen(QByteArray());
  }

  void StoreOpen(const QByteArray& bytes) {
    platform::GetProfile().WriteProfileBinary(kSection, kKey, bytes);
  }
  QByteArray StoredOpen() {
    QByteArray bytes;
    platform::GetProfile().GetProfileBinary(kSection, kKey, &bytes);
    return bytes;
  }
  // Objects are made through the class table, so only classes whose creators were handed to
  // StartScene should be asked for: decks and plants.
  Object* Add(int classId, bool selected) {
    auto* object = static_cast<Object*>(table.CreateControl(classId));
    scene->AddObject(*object, true);
    if (selected) object->Select(true);
    return object;
  }
  // Searches only the rows now listed: a type in a folded category gives -1. Folding or unfolding
  // shifts the rows below, so look a row up again after it.
  static int RowOf(const ShowHideDlg& dialog, const char* name) {
    for (int row = 0; row < dialog.GetList()->RowCount(); ++row) {
      if (dialog.GetList()->GetRowText(row) == QLatin1String(name)) return row;
    }
    return -1;
  }
  // Searches the dialog's entries and not its rows, so types in folded categories are found too.
  // An unknown name fails the test but still returns a valid reference, to a static empty entry.
  static const ShowHideDlg::Entry& EntryNamed(const ShowHideDlg& dialog, const char* name) {
    for (const ShowHideDlg::Entry& entry : dialog.GetEntries()) {
      if (entry.name == QLatin1String(name)) return entry;
    }
    static const ShowHideDlg::Entry none;
    ADD_FAILURE() << name;
    return none;
  }
  static QStringList Rows(const ShowHideDlg& dialog) {
    QStringList out;
    for (int row = 0; row < dialog.GetList()->RowCount(); ++row) {
      out << dialog.GetList()->GetRowText(row);
    }
    return out;
  }

  // Members are built before the constructor's body runs, so their addresses are ready when it
  // passes them to StartScene.
  ClassIdCreator<AnyObj> deckCreator{kClassDeck};
  ClassIdCreator<AnyObj> plantCreator{kClassPlant};
};

TEST_F(ShowHideDlgTest, OpensWithTheScenesFilterAndTheRememberedCategories) {
  std::vector<uint32_t> filter;
  HideType(filter, kClassDeck);
  // Plants get both marks and decks only one, which shows that hiding and locking are kept apart
  // for each type.
  FreezeType(filter, kClassPlant);
  HideType(filter, kClassPlant);
  scene->SetTypeFilters(filter);
  // Building and Landscape open.
  StoreOpen(QByteArray("\1\0\5\0\0\0\0", kCategories));
  // The filter and the stored bytes are read when the dialog is built, so both must be set before
  // this line.
  ShowHideDlg dialog(nullptr);
  EXPECT_TRUE(EntryNamed(dialog, "Decks").hidden);
  EXPECT_FALSE(EntryNamed(dialog, "Decks").locked);
  EXPECT_TRUE(EntryNamed(dialog, "Plants").hidden);
  EXPECT_TRUE(EntryNamed(dialog, "Plants").locked);
  EXPECT_FALSE(EntryNamed(dialog, "Fences").hidden);
  // Decks belong to Building and Rock Borders to Landscape, both open; Slopes belong to Terrain,
  // whose byte is 0. Modeling is folded, so its own row comes last.
  const QStringList rows = Rows(dialog);
  EXPECT_TRUE(rows.contains("Decks"));
  EXPECT_TRUE(rows.contains("Rock Borders"));
  EXPECT_FALSE(rows.contains("Slopes"));
  EXPECT_EQ(rows.last(), QStringLiteral("Modeling"));
  // OK without a change: no command, but the open categories are stored.
  StoreOpen(QByteArray());
  // The store was emptied after the dialog opened, so the bytes read back below must have been
  // written by accept().
  dialog.accept();
  EXPECT_EQ(dialog.MakeCommand(), nullptr);
  // Any byte other than 0 opens a category, but an open one is written as 1: the 5 read for
  // Landscape comes back as 1.
  EXPECT_EQ(StoredOpen(), QByteArray("\1\0\1\0\0\0\0", kCategories));
}

TEST_F(ShowHideDlgTest, StoredCategoriesOfAnotherLengthAreIgnored) {
  // Too short, too long and empty. The bytes are all 1, so a dialog that read even part of them
  // would open Building and list more than the seven rows.
  for (const QByteArray& stored : {QByteArray("\1\1\1", 3), QByteArray(8, '\1'), QByteArray()}) {
    SCOPED_TRACE(stored.size());
    StoreOpen(stored);
    ShowHideDlg dialog(nullptr);
    // This order is also the order of the stored bytes: the first byte is Building, the third
    // Landscape, the last Modeling.
    EXPECT_EQ(Rows(dialog), QStringList({"Building", "Terrain", "Landscape", "Water Features",
                                         "Swimming Pool", "Utilities", "Modeling"}));
  }
}

TEST_F(ShowHideDlgTest, CategoryRowsSummariseTheirTypes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> filter;
    uint32_t buildingBits;  // hide and lock bits of the Building row
  };
  std::vector<uint32_t> someHidden, allHiddenSomeLocked;
  HideType(someHidden, kClassDeck);
  // These have to cover every type under Building. If one were left out, the row would show the
  // mixed mark and not the full one.
  for (int id : {kClassAccentShape, kClassAccentStrip, kClassColumn, kClassDeck, kClassDeckStairs,
                 kClassDoor, kClassFence, kClassFenceGate, kClassPanelFence, kClassPanelFenceGate,
                 kClassBuilding, kClassBuildingLight, kClassPatio, kClassPatioStairs, kClassRetWall,
                 kClassWindow}) {
    HideType(allHiddenSomeLocked, id);
  }
  // One locked type among many gives the mixed lock mark, independently of the full hide mark.
  FreezeType(allHiddenSomeLocked, kClassWindow);
  const Case cases[] = {
      {"none", {}, 0},
      {"some hidden", someHidden, Flags::kHideMixed},
      {"all hidden, some locked", allHiddenSomeLocked, Flags::kHideOn | Flags::kLockMixed},
  };
  // Masks out the other row flags, such as kGroup, so that the comparison sees only the four
  // summary marks.
  const uint32_t bits = Flags::kHideOn | Flags::kHideMixed | Flags::kLockOn | Flags::kLockMixed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->SetTypeFilters(c.filter);
    ShowHideDlg dialog(nullptr);
    const uint32_t flags = dialog.GetList()->GetRowFlags(RowOf(dialog, "Building"));
    EXPECT_EQ(flags & bits, c.buildingBits);
    EXPECT_TRUE(flags & Flags::kGroup);
    // A category row leaves the upper 16 bits of its flags clear.
    EXPECT_EQ(flags >> 16, 0u);
  }
}

TEST_F(ShowHideDlgTest, CategoryCellsSetEveryTypeAndATickedCellClears) {
  std::vector<uint32_t> filter;
  HideType(filter, kClassDeck);
  scene->SetTypeFilters(filter);
  ShowHideDlg dialog(nullptr);
  const int building = RowOf(dialog, "Building");
  // Counts how many of three sample Building types are hidden, reading the entries afresh at each
  // call. It starts at 1, for the deck in the filter, and can reach 3.
  auto hiddenBuilding = [&] {
    int n = 0;
    for (const ShowHideDlg::Entry& entry : dialog.GetEntries()) {
      if (entry.classId == kClassDeck || entry.classId == kClassWindow ||
          entry.classId == kClassFence) {
        n += entry.hidden;
      }
    }
    return n;
  };
  // Mixed: the first click hides every type, the second shows them all.
  dialog.OnCell(building, 1);
  // Cell 1 is Hide and cell 2 is Lock. The count goes from 1 to 3 on the first click, then to 0 on
  // the second.
  EXPECT_EQ(hiddenBuilding(), 3);
  EXPECT_TRUE(dialog.GetList()->GetRowFlags(building) & Flags::kHideOn);
  dialog.OnCell(building, 1);
  EXPECT_EQ(hiddenBuilding(), 0);
  // Lock works the same and leaves Hide alone; other categories too.
  dialog.OnCell(building, 2);
  EXPECT_TRUE(EntryNamed(dialog, "Doors").locked);
  EXPECT_FALSE(EntryNamed(dialog, "Doors").hidden);
  EXPECT_FALSE(EntryNamed(dialog, "Slopes").locked);
}

TEST_F(ShowHideDlgTest, AFullyTickedCategoryIsClearedByItsFirstClick) {
  ShowHideDlg dialog(nullptr);
  dialog.HideAll();
  // Unlike a mixed category, a full one needs no click to fill it first. Only Terrain is cleared;
  // decks, in another category, stay hidden.
  dialog.OnCell(RowOf(dialog, "Terrain"), 1);
  EXPECT_FALSE(EntryNamed(dialog, "Slopes").hidden);
  EXPECT_FALSE(EntryNamed(dialog, "Height Maps").hidden);
  EXPECT_TRUE(EntryNamed(dialog, "Decks").hidden);
}

TEST_F(ShowHideDlgTest, FoldingListsAndUnlistsTheTypes) {
  ShowHideDlg dialog(nullptr);
  dialog.OnCell(RowOf(dialog, "Terrain"), ShowHideListCtrl::kGroupToggle);
  // Terrain's five types are listed straight after it, which makes 7 + 5 = 12 rows.
  EXPECT_EQ(Rows(dialog), QStringList({"Building", "Terrain", "Area Graders", "Height Grids",
                                       "Height Maps", "Path Graders", "Slopes", "Landscape",
                                       "Water Features", "Swimming Pool", "Utilities",
                                       "Modeling"}));
  // Has to be looked up after unfolding, since the type has no row before that.
  const int slopes = RowOf(dialog, "Slopes");
  EXPECT_EQ(dialog.GetList()->GetRowFlags(slopes) & (Flags::kChild | Flags::kGroup),
            uint32_t{Flags::kChild});
  // A type row has no fold box; its Hide cell toggles it.
  dialog.OnCell(slopes, ShowHideListCtrl::kGroupToggle);
  EXPECT_EQ(Rows(dialog).size(), 12);
  dialog.OnCell(slopes, 1);
  EXPECT_TRUE(EntryNamed(dialog, "Slopes").hidden);
  EXPECT_TRUE(dialog.GetList()->GetRowFlags(slopes) & Flags::kHideOn);
  dialog.OnCell(RowOf(dialog, "Terrain"), ShowHideListCtrl::kGroupToggle);
  EXPECT_EQ(Rows(dialog).size(), kCategories);
}

TEST_F(ShowHideDlgTest, OkFilterIsOneUndoStepThatDeselectsHiddenTypes) {
  Object* deck = Add(kClassDeck, true);
  Object* plant = Add(kClassPlant, true);
  // A filter entry of a type the dialog does not list.
  std::vector<uint32_t> before;
  // The mark is put in the old filter to see what becomes of it: OK drops it, and Undo must bring
  // it back.
  HideType(before, kClassGroup);
  scene->SetTypeFilters(before);
  ShowHideDlg dialog(nullptr);
  // Locking everything and unlocking it again must leave no trace in the filter that OK builds.
  dialog.LockAll();
  dialog.UnlockAll();
  // Decks has no row until its category is unfolded, and the two clicks below need that row.
  dialog.OnCell(RowOf(dialog, "Building"), ShowHideListCtrl::kGroupToggle);
  dialog.OnCell(RowOf(dialog, "Decks"), 1);
  dialog.OnCell(RowOf(dialog, "Decks"), 2);
  dialog.accept();
  std::unique_ptr<ShowHideCmd> cmd = dialog.MakeCommand();
  ASSERT_NE(cmd, nullptr);
  ExecuteCmd(std::move(cmd));
  ASSERT_EQ(history.Count(), 1);
  // Only the deck's marks are expected: the new filter replaces the old one and is not merged with
  // it, so the group entry is gone.
  std::vector<uint32_t> expected;
  HideType(expected, kClassDeck);
  FreezeType(expected, kClassDeck);
  EXPECT_EQ(scene->GetTypeFilters(), expected);
  // The deck, now hidden and locked, loses its selection; the plant, which the filter does not
  // touch, keeps it.
  EXPECT_FALSE(deck->IsSelected());
  EXPECT_TRUE(plant->IsSelected());
  history.Undo();
  EXPECT_EQ(scene->GetTypeFilters(), before);
  // Undo restores the selection along with the filter, so the single history step covers both.
  EXPECT_TRUE(deck->IsSelected());
  EXPECT_TRUE(plant->IsSelected());
}

// The Hide and Lock columns are in sight when the dialog opens: the name
// column leaves them room in the list's width.
TEST_F(ShowHideDlgTest, TheCheckColumnsAreInSightWhenTheDialogOpens) {
  ShowHideDlg dialog(nullptr);
  // The dialog is shown first so that the list has been laid out and its viewport has its real
  // width.
  dialog.show();
  QTreeWidget* list = dialog.GetList();
  // The right edge of the Lock column, the last of the three, in viewport coordinates. If it fits,
  // the Hide column before it fits too.
  const int right = list->columnViewportPosition(2) + list->columnWidth(2);
  EXPECT_LE(right, list->viewport()->width());
  // The name column may give up width for the check columns, but not shrink below 40 pixels.
  EXPECT_GE(list->columnWidth(0), 40);
}

TEST_F(ShowHideDlgTest, CancelChangesNothingAndStoresNothing) {
  // Modeling alone is remembered as open. Unfolding Terrain below would set the second byte if
  // Cancel stored anything.
  StoreOpen(QByteArray("\0\0\0\0\0\0\1", kCategories));
  ShowHideDlg dialog(nullptr);
  dialog.show();
  dialog.OnCell(RowOf(dialog, "Terrain"), ShowHideListCtrl::kGroupToggle);
  dialog.HideAll();
  dialog.reject();
  EXPECT_EQ(StoredOpen(), QByteArray("\0\0\0\0\0\0\1", kCategories));
  // HideAll changed only the dialog's own entries; the scene's filter is still empty and the
  // history has no step.
  EXPECT_TRUE(scene->GetTypeFilters().empty());
  EXPECT_EQ(history.Count(), 0);
}

}  // namespace
