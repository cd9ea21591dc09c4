// The list of names: which clicks hit an item and what they tell the owner,
// renaming in place (what reaches the owner, what the edit refuses, where
// it opens), sorting, and the hover highlight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "support/fakeapp.h"
#include "syntheticinput.h"
#include "ui/editctrl.h"
#include "ui/listctrl.h"
#include "ui/skinpainter.h"

namespace {

using namespace synthetic;

// Sends synthetic mouse, key and focus events to a ListCtrl in a real window and checks what its
// two sinks report. Make has to run first, since it creates the list and connects the sinks that
// fill selections_ and renames_. Outside rename mode a click reports the item; in rename mode it
// reports no selection, and a second click on the selected item opens an edit whose result goes to
// the rename sink.
class ListCtrlTest : public testing::Test {
 protected:
  static constexpr int kId = 31;

  void Make(int width, const QStringList& names) {
    window_.resize(400, 300);
    list_ = new ListCtrl;
    ASSERT_TRUE(list_->Create(&window_, QRect(10, 10, width, 120), kId));
    // The data is 100, 102, 104 and so on, so it cannot be mistaken for a row index and still
    // identifies an item after sorting.
    for (int i = 0; i < names.size(); ++i) list_->AddItem(names[i], 100 + 2 * i);
    list_->SetSelectSink([this](int id, int item) { selections_.emplace_back(id, item); });
    list_->SetRenameSink([this](int id, const QString& name) { renames_.emplace_back(id, name); });
    window_.show();
  }

  // Mouse events go to the viewport, the child widget in which a Qt scroll area shows its rows.
  QWidget* View() { return list_->viewport(); }
  // A point inside the row, x from the viewport's left.
  QPoint Row(int row, int x = 10) { return QPoint(x, row * ListCtrl::kRowHeight + 8); }

  FakeApp app_;
  QWidget window_;
  // The list is a child of window_, and some tests delete it early. The QPointer then becomes null
  // instead of dangling.
  QPointer<ListCtrl> list_;
  std::vector<std::pair<int, int>> selections_;
  std::vector<std::pair<int, QString>> renames_;
};

TEST_F(ListCtrlTest, ClicksOnAnItemSelectItAndTellTheOwner) {
  Make(200, {"Front", "Back", "Side"});
  const int w = View()->width();
  struct Case {
    const char* name;
    QPoint point;
    Qt::MouseButton button;
    std::optional<int> told;  // the item reported, if any
    int selected;
  };
  // The cases run in order and each starts from the selection the last one left, so the two misses
  // expect row 1 to stay selected. The clickable part of a row ends at w - 3. Clicking the
  // selected item again reports it again.
  const std::vector<Case> cases = {
      {"on the text", Row(0), Qt::LeftButton, 0, 0},
      {"right of the text, inside the row", Row(1, w - 3), Qt::LeftButton, 1, 1},
      {"in the last two pixels", Row(2, w - 2), Qt::LeftButton, std::nullopt, 1},
      {"below the last item", Row(3), Qt::LeftButton, std::nullopt, 1},
      {"the selected item again", Row(1), Qt::LeftButton, 1, 1},
      {"the right button", Row(2), Qt::RightButton, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selections_.clear();
    Click(View(), c.point, c.button);
    if (c.told) {
      ASSERT_EQ(selections_.size(), 1u);
      EXPECT_EQ(selections_[0], std::make_pair(kId, *c.told));
    } else {
      EXPECT_TRUE(selections_.empty());
    }
    EXPECT_EQ(list_->GetSelectedItem(), c.selected);
    // Even the second click on a selected item opens no edit here, since rename mode is off.
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
  }
  // A double click selects as a click does.
  selections_.clear();
  Mouse(View(), QEvent::MouseButtonDblClick, Row(0));
  EXPECT_EQ(selections_, (std::vector<std::pair<int, int>>{{kId, 0}}));
  // A key that moves the selection tells the owner as a click does.
  selections_.clear();
  // Row 0 is selected by the double click above, so Down moves to row 1. Keys go to the list
  // itself, not to its viewport.
  Key(list_, Qt::Key_Down);
  EXPECT_EQ(list_->GetSelectedItem(), 1);
  EXPECT_EQ(selections_, (std::vector<std::pair<int, int>>{{kId, 1}}));
}

TEST_F(ListCtrlTest, RenamingSendsTheTrimmedNameOnceAndNothingOnEscape) {
  Make(200, {"Front", "Back"});
  list_->SetRenameMode(true);
  struct Case {
    const char* name;
    QString typed;
    QString clipboard;  // pasted after typing when not empty
    int endKey;
    std::optional<QString> told;
  };
  // The characters / : * < > | are dropped whether typed or pasted, and a paste ends at its first
  // line: "x" plus "<y>|z" gives "xyz". Tab accepts as Return does. A name of spaces is still
  // sent, as an empty string, so the owner has to handle that.
  const std::vector<Case> cases = {
      {"plain", "Garden", {}, Qt::Key_Return, "Garden"},
      {"spaces around", "  Deck view ", {}, Qt::Key_Return, "Deck view"},
      {"refused characters typed", "a/b:c*d", {}, Qt::Key_Return, "abcd"},
      {"refused characters and lines pasted", "x", "<y>|z\nnext", Qt::Key_Tab, "xyz"},
      {"nothing left", "   ", {}, Qt::Key_Return, ""},
      {"escape", "Lost", {}, Qt::Key_Escape, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renames_.clear();
    // The first click only selects an item that was not selected.
    list_->SelectItem(-1);
    Click(View(), Row(1));
    EXPECT_EQ(list_->GetSelectedItem(), 1);
    // The click that selects must not open the edit as well.
    ASSERT_EQ(list_->GetRenameEdit(), nullptr);
    Click(View(), Row(1));
    InPlaceEdit* edit = list_->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Back");
    EXPECT_EQ(edit->GetId(), kRenameEditId);
    Type(edit, c.typed);  // replaces the selected name
    if (!c.clipboard.isEmpty()) {
      // Pasting goes through the application's clipboard and so takes another path into the edit
      // than typing does.
      QGuiApplication::clipboard()->setText(c.clipboard);
      Paste(edit);
    }
    Key(edit, c.endKey);
    // Once with the trimmed name, or not at all.
    EXPECT_EQ(renames_.size(), c.told ? 1u : 0u);
    // The EXPECT above does not stop the test, so the vector is checked again before its first
    // entry is read.
    if (c.told && !renames_.empty()) EXPECT_EQ(renames_[0], std::make_pair(int(kId), *c.told));
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
    // Clears away the closed edit before the next case opens a new one.
    RunDeferredDeletes();
  }
  // No selection was reported in rename mode.
  EXPECT_TRUE(selections_.empty());
}

TEST_F(ListCtrlTest, AClickElsewhereInTheListAcceptsTheName) {
  Make(200, {"Front", "Back"});
  list_->SetRenameMode(true);
  // The first click selects row 0 and the second opens its edit.
  Click(View(), Row(0));
  Click(View(), Row(0));
  ASSERT_NE(list_->GetRenameEdit(), nullptr);
  Type(list_->GetRenameEdit(), "Porch");
  // The list takes the focus before it selects the clicked item.
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  // The focus loss is sent by hand, ahead of the click, to give the order described above. The
  // check on renames_ expects one entry, so the click must not send the name a second time.
  QCoreApplication::sendEvent(list_->GetRenameEdit(), &out);
  Click(View(), Row(1));
  EXPECT_EQ(renames_, (std::vector<std::pair<int, QString>>{{kId, "Porch"}}));
  EXPECT_EQ(list_->GetSelectedItem(), 1);
  EXPECT_EQ(list_->GetRenameEdit(), nullptr);
}

TEST_F(ListCtrlTest, TheRenameEditReachesAtLeastAHundredPixels) {
  struct Case {
    int listWidth;
  };
  for (const Case& c : std::vector<Case>{{60}, {200}}) {
    SCOPED_TRACE(c.listWidth);
    Make(c.listWidth, {"Front", "Back"});
    list_->SetRenameMode(true);
    // x = 5 keeps the click inside the row even in the 60 pixel list.
    Click(View(), Row(1, 5));
    Click(View(), Row(1, 5));
    InPlaceEdit* edit = list_->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    const QRect row = list_->ItemBounds(1);
    EXPECT_EQ(edit->geometry().top(), row.top());
    EXPECT_EQ(edit->geometry().left(), row.left());
    // QRect::right() is left + width - 1, hence the - 1 on the minimum. The edit ends where the
    // clickable part of the row does, unless that is less than the minimum; then it reaches beyond
    // the narrow list.
    EXPECT_EQ(edit->geometry().right(), std::max(View()->width() - 3, kMinRenameRight - 1));
    Key(edit, Qt::Key_Escape);
    // Make creates a new list in the same window for the next width, so the old one has to go
    // first.
    delete list_;
    RunDeferredDeletes();
  }
}

TEST_F(ListCtrlTest, AListDestroyedWhileRenamingReportsNothing) {
  Make(200, {"Front"});
  list_->SetRenameMode(true);
  Click(View(), Row(0));
  Click(View(), Row(0));
  // The QPointer shows later whether the edit was destroyed along with its list.
  QPointer<InPlaceEdit> edit = list_->GetRenameEdit();
  ASSERT_FALSE(edit.isNull());
  Type(edit, "Gone");
  delete list_;
  RunDeferredDeletes();
  EXPECT_TRUE(edit.isNull());
  // Unlike losing the focus, destruction must not accept the typed "Gone".
  EXPECT_TRUE(renames_.empty());
}

TEST_F(ListCtrlTest, SortingKeepsTheSelectionWithItsItem) {
  Make(200, {"beta", "Alpha", "alpha", "Gamma", "Beta"});
  list_->SelectItem(0);  // "beta"
  list_->SortItemsByText();
  QStringList texts;
  for (int i = 0; i < list_->count(); ++i) texts << list_->GetItemText(i);
  // Case is ignored first and then decides between equal names, capitals before small letters:
  // "Beta" comes before "beta" although it was added after it.
  EXPECT_EQ(texts, QStringList({"Alpha", "alpha", "Beta", "beta", "Gamma"}));
  EXPECT_EQ(list_->GetSelectedItem(), 3);
  // The data moves with its item: "beta" was added first with 100 and is now in row 3.
  EXPECT_EQ(list_->GetItemData(3), 100u);

  // By data, descending; equal keys keep their order.
  for (int i = 0; i < list_->count(); ++i) list_->SetItemData(i, i < 2 ? 6 : 4);
  // The function returns -1 for the smaller key, so the three items with 4 come before the two
  // with 6. Within each group the order from the text sort is kept, which puts the selected "beta"
  // in row 1.
  list_->SortItems([](uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; });
  texts.clear();
  for (int i = 0; i < list_->count(); ++i) texts << list_->GetItemText(i);
  EXPECT_EQ(texts, QStringList({"Beta", "beta", "Gamma", "Alpha", "alpha"}));
  EXPECT_EQ(list_->GetSelectedItem(), 1);
  // Neither SelectItem nor a sort that moves the selected row counts as a choice by the user.
  EXPECT_TRUE(selections_.empty());
}

TEST_F(ListCtrlTest, TheHoverFollowsThePointerAndLeavesWithIt) {
  Make(200, {"Front", "Back"});
  const QRgb hover = SkinRgb(SkinColour::kListHover);
  const QRgb plain = SkinRgb(SkinColour::kListItem);
  // Paints the viewport into an image and reads one pixel. The alpha is forced to opaque so that
  // only the colour decides the comparison.
  auto pixel = [this](QPoint p) { return View()->grab().toImage().pixel(p) | 0xFF000000u; };
  const QPoint blank = Row(1, View()->width() - 10);  // right of the text
  EXPECT_EQ(pixel(blank), plain);
  Mouse(View(), QEvent::MouseMove, Row(1, 40));
  EXPECT_EQ(list_->GetHoverItem(), 1);
  EXPECT_EQ(pixel(blank), hover);
  // The hover is the list's own: the owner's data stays as it was.
  EXPECT_EQ(list_->GetItemData(1), 102u);
  EXPECT_EQ(pixel(Row(0, View()->width() - 10)), plain);
  // Row 4 lies below the two items, so the pointer is over no item and the highlight has to go.
  Mouse(View(), QEvent::MouseMove, Row(4));
  EXPECT_EQ(list_->GetHoverItem(), -1);
  EXPECT_EQ(pixel(blank), plain);
  Mouse(View(), QEvent::MouseMove, Row(0, 40));
  QEvent leave(QEvent::Leave);
  // The leave event goes to the list, not the viewport, and must clear the hover that the move
  // onto row 0 set.
  QCoreApplication::sendEvent(list_, &leave);
  EXPECT_EQ(list_->GetHoverItem(), -1);
}

}  // namespace
