/*
 * Drives the combo boxes with direct calls and synthetic key events and checks what they show,
 * select, measure and report. A box is created in a parent widget, which then owns it, and is
 * filled afterwards. Choices made by key reach a sink as pairs of box id and item index, while
 * filling the box or setting its selection from code must leave that sink silent. The picture
 * tests draw an item into an image or look pictures up by the handle number in the item's text.
 * The font test fills two boxes in turn, because the second must reuse the width measured for the
 * first.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "render/profileset.h"
#include "ui/combobox.h"
#include "util/paths.h"

namespace {

// sendEvent returns only after the widget has handled the event, so a test can check the outcome
// on its next line without keyboard focus or an event loop. It does not take the events over,
// which is why they can live on the stack.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Valid indices are 0 to 3. The last item is the one a custom text stands for, and 4 is the first
// index out of range.
const QStringList kFour = {QStringLiteral("Brick"), QStringLiteral("Stone"),
                           QStringLiteral("Gravel"), QStringLiteral("Other")};

// A parent window with one box whose choices land in `chosen`.
class ComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(400, 300);
    // The 200 covers the field and the open list together, not the field alone. 31 is the id
    // expected in the reports.
    ASSERT_TRUE(box_->Create(&parent_, QRect(10, 10, 150, 200), 31));
    box_->SetSelChangeSink([this](int id, int index) { chosen_.emplace_back(id, index); });
    parent_.show();
  }
  // A test may end with its list still open; it is closed here while the box still exists, before
  // the parent deletes it.
  void TearDown() override { box_->hidePopup(); }

  QWidget parent_;
  ComboBox* box_ = new ComboBox;  // the parent takes it over
  std::vector<std::pair<int, int>> chosen_;
};

TEST_F(ComboBoxTest, SetItemsSelectsTheIndexAndReportsNothing) {
  struct Case {
    int selection;
    int selected;
  };
  const std::vector<Case> cases = {{-1, -1}, {0, 0}, {2, 2}, {3, 3}, {4, -1}};
  for (const Case& c : cases) {
    // Selecting 1 first shows that the second call really clears the selection: 4 lies past the
    // last index 3 and gives -1, neither the old 1 nor the nearest valid 3.
    box_->SetItems(kFour, 1);
    box_->SetItems(kFour, c.selection);
    EXPECT_EQ(box_->count(), 4) << c.selection;
    EXPECT_EQ(box_->currentIndex(), c.selected) << c.selection;
  }
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(ComboBoxTest, TheCustomTextStandsForTheLastItemInTheFieldOnly) {
  box_->SetItems(kFour, 0);
  // Setting the text also moves the selection, here from 0 to the last item.
  box_->SetCustomText(QStringLiteral("Slate"));
  EXPECT_EQ(box_->currentIndex(), 3);
  struct Case {
    int index;
    bool inField;
    QString shown;
  };
  // Only index 3 in the field shows the custom text; in the list the same item keeps its own name,
  // and item 1 is the same in both places.
  const std::vector<Case> cases = {
      {3, true, "Slate"}, {3, false, "Other"}, {1, true, "Stone"}, {1, false, "Stone"}};
  for (const Case& c : cases) {
    ComboBox::ItemState state;
    state.index = c.index;
    state.inField = c.inField;
    EXPECT_EQ(box_->ShownText(state), c.shown) << c.index << c.inField;
  }
  // The window text is the custom text whatever is selected.
  box_->setCurrentIndex(1);
  EXPECT_EQ(box_->GetWindowText(), QStringLiteral("Slate"));
  // With nothing selected the field shows the custom text too.
  box_->setCurrentIndex(-1);
  ComboBox::ItemState empty;
  empty.inField = true;
  EXPECT_EQ(box_->ShownText(empty), QStringLiteral("Slate"));
}

TEST_F(ComboBoxTest, DataExchangeSavesAndLoadsTheSelection) {
  box_->SetItems(kFour, 2);
  // No valid index, so a save that left the variable alone would be noticed.
  int index = 99;
  // True saves the selection into the variable; false loads the variable into the box.
  box_->DataExchange(true, index);
  EXPECT_EQ(index, 2);
  index = 0;
  box_->DataExchange(false, index);
  EXPECT_EQ(box_->currentIndex(), 0);
  // -1 passes in both directions as "nothing selected" and is not treated as an error.
  index = -1;
  box_->DataExchange(false, index);
  EXPECT_EQ(box_->currentIndex(), -1);
  box_->DataExchange(true, index);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(ComboBoxTest, KeysOnTheClosedBoxReportTheChoice) {
  struct Case {
    int key;
    int index;  // -1: no report
  };
  // The cases build on each other and cannot be reordered: from 1, Down gives 2 and End gives 3.
  // The second End moves nothing and reports nothing. Home gives 0, and Up has nowhere to go from
  // there.
  const std::vector<Case> cases = {{Qt::Key_Down, 2}, {Qt::Key_End, 3}, {Qt::Key_End, -1},
                                   {Qt::Key_Home, 0}, {Qt::Key_Up, -1}};
  box_->SetItems(kFour, 1);
  for (const Case& c : cases) {
    chosen_.clear();
    Key(box_, c.key);
    if (c.index < 0) {
      EXPECT_TRUE(chosen_.empty()) << c.key;
    } else {
      // Stops the test when there is no report, since the next line reads the first element.
      ASSERT_EQ(chosen_.size(), 1u) << c.key;
      EXPECT_EQ(chosen_[0], std::make_pair(31, c.index)) << c.key;
    }
  }
}

TEST_F(ComboBoxTest, ReturnInTheOpenListChoosesAndEscapeRestores) {
  box_->SetItems(kFour, 0);
  box_->showPopup();
  QAbstractItemView* list = box_->view();
  ASSERT_TRUE(list->isVisible());
  Key(list, Qt::Key_Down);
  Key(list, Qt::Key_Down);
  // The two Downs had moved the list to item 2, but moving in the open list is not yet a choice:
  // Escape brings back 0 without a report.
  Key(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box_->currentIndex(), 0);
  EXPECT_TRUE(chosen_.empty());

  // Opens at the restored item 0, so two Downs reach 2.
  box_->showPopup();
  Key(list, Qt::Key_Down);
  Key(list, Qt::Key_Down);
  Key(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box_->currentIndex(), 2);
  // Exactly one entry: the steps on the way to item 2 must not be reported.
  const std::vector<std::pair<int, int>> expected = {{31, 2}};
  EXPECT_EQ(chosen_, expected);
}

TEST_F(ComboBoxTest, LongListsScrollToTheSelectionAndStopAtTheEnd) {
  QStringList many;
  for (int i = 0; i < 5000; ++i) many << QStringLiteral("Item %1").arg(i);
  box_->SetItems(many, 4999);
  EXPECT_EQ(box_->count(), 5000);
  EXPECT_EQ(box_->currentIndex(), 4999);
  // The open list shows what the created rectangle holds below the field.
  EXPECT_EQ(box_->maxVisibleItems(), (200 - box_->height()) / box_->ItemHeight());
  // The last item is already selected, so Down neither wraps round to the first nor reports.
  Key(box_, Qt::Key_Down);
  EXPECT_TRUE(chosen_.empty());
  box_->showPopup();
  QAbstractItemView* list = box_->view();
  const QModelIndex last = list->model()->index(4999, 0);
  EXPECT_EQ(list->currentIndex(), last);
  // Far more rows than fit, so seeing the last one means that the list scrolled to it on opening.
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(last)));
  Key(list, Qt::Key_Home);
  Key(list, Qt::Key_Return);
  const std::vector<std::pair<int, int>> expected = {{31, 0}};
  EXPECT_EQ(chosen_, expected);
}

TEST(ComboBoxScreen, KeepOnScreenMovesByTheOverhangOnly) {
  const QRect screen(0, 0, 800, 600);
  struct Case {
    QRect popup;
    QPoint topLeft;
  };
  // In the second case 700 + 200 = 900 is 100 beyond the width of 800, so x goes back to 600 and y
  // stays. In the fourth, 850 and 650 are each 50 too far, giving 700 and 500. The last ends
  // exactly at 800 and 600 and does not move.
  const std::vector<Case> cases = {
      {QRect(100, 100, 200, 150), QPoint(100, 100)},  // fits
      {QRect(700, 100, 200, 150), QPoint(600, 100)},  // ends at the right edge
      {QRect(100, 500, 200, 150), QPoint(100, 450)},  // ends at the bottom edge
      {QRect(750, 550, 100, 100), QPoint(700, 500)},  // both
      {QRect(600, 450, 200, 150), QPoint(600, 450)},  // exactly at the corner
  };
  for (const Case& c : cases) {
    const QRect moved = ComboBox::KeepOnScreen(c.popup, screen);
    EXPECT_EQ(moved.topLeft(), c.topLeft) << c.popup.x() << "," << c.popup.y();
    // The list is only moved, never shrunk to fit.
    EXPECT_EQ(moved.size(), c.popup.size());
  }
}

TEST_F(ComboBoxTest, AListOpenedAtTheRightEdgeEndsAtTheEdge) {
  const QRect screen = box_->screen()->geometry();
  // QRect::right() is left + width - 1, hence the + 1. On a screen with columns 0 to 1919, a
  // parent 400 wide goes to 1520 and covers 1919 as its last column.
  parent_.move(screen.right() - parent_.width() + 1, screen.top());
  box_->move(parent_.width() - box_->width(), 10);
  // Lets the pending window moves take effect before the popup is placed relative to the box.
  QCoreApplication::processEvents();
  box_->SetItems(kFour, 0);
  // Lined up with the left side of the box, which ends at the screen edge, this list would stick
  // out by 120.
  box_->SetDroppedWidth(box_->width() + 120);
  box_->showPopup();
  const QRect popup = box_->view()->window()->geometry();
  EXPECT_GE(popup.width(), box_->width() + 120);
  EXPECT_EQ(popup.right(), screen.right());
}

// ---- BitmapComboBox.

class BitmapComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(400, 300);
    ASSERT_TRUE(box_->Create(&parent_, QRect(10, 10, 200, 200), 5));
  }
  // Draws one list item into a white image; the leftmost column holding a
  // pixel of the text colour (-1 when none).
  int FirstTextColumn(int index, int width = 200) {
    QImage image(width, box_->ItemHeight(), QImage::Format_RGB32);
    QPainter painter(&image);
    ComboBox::ItemState state;
    state.index = index;
    state.rect = image.rect();
    box_->DrawItem(painter, state);
    painter.end();
    // The top right corner stands for the background, so the text must be short enough not to
    // reach it.
    const QRgb background = image.pixel(image.width() - 1, 0);
    // Going column by column makes the first hit the leftmost one. A pixel counts when its grey is
    // more than 60 below the background, for instance under 195 on white, which passes over faint
    // smoothing at the edges of letters.
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < qGray(background) - 60) return x;
    return -1;
  }
  QWidget parent_;
  BitmapComboBox* box_ = new BitmapComboBox(20);
};

TEST_F(BitmapComboBoxTest, PicturesRaiseTheIndentButPlainItemsStartAt3) {
  box_->AddItem(QStringLiteral("Plain"), 10);
  // Taken before the picture is added, to show that the indent does not shrink.
  const int indentBefore = box_->GetTextIndent();
  QImage picture(24, 16, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 255));
  box_->AddItem(QStringLiteral("Pictured"), 11, picture);
  EXPECT_GE(box_->GetTextIndent(), 24);
  EXPECT_GE(box_->GetTextIndent(), indentBefore);
  // The magenta picture draws nothing; its text starts at the indent.
  EXPECT_GE(FirstTextColumn(1), box_->GetTextIndent());
  const int plain = FirstTextColumn(0);
  EXPECT_GE(plain, 3);
  // The indent grew for the pictured item, but the plain item's text still starts to the left of
  // it.
  EXPECT_LT(plain, box_->GetTextIndent());
  EXPECT_EQ(box_->GetItemValue(0), 10);
  EXPECT_EQ(box_->GetItemValue(1), 11);
  EXPECT_GE(box_->GetRequiredWidth(), box_->GetTextIndent());
}

TEST_F(BitmapComboBoxTest, TheRequiredWidthFollowsTheWidestItem) {
  box_->AddItem(QStringLiteral("A"), 0);
  const int narrow = box_->GetRequiredWidth();
  box_->AddItem(QString(300, u'M'), 1);
  const int wide = box_->GetRequiredWidth();
  EXPECT_GT(wide, narrow + 1000);
  box_->AddItem(QStringLiteral("B"), 2);
  // The width is a maximum over the items, so a narrow item added last does not lower it.
  EXPECT_EQ(box_->GetRequiredWidth(), wide);
}

TEST_F(BitmapComboBoxTest, OnlyPicturesTheProgramRegisteredAreShown) {
  Profile profile;
  profile.MakeThumbnail();
  const uint32_t handle = profile.ThumbnailHandle();
  // A handle of 0 would be the same as the "handle 0" case, which must find no picture.
  ASSERT_NE(handle, 0u);
  QImage unrelated(8, 8, QImage::Format_RGB32);
  // The address of a live image: taken as a pointer it would yield a picture, so the case shows
  // that the number is only looked up among the registered handles.
  const auto address = reinterpret_cast<quintptr>(&unrelated);
  struct Case {
    const char* name;
    QString text;
    bool choice;  // added as a program-built choice item
    QString shown;
    bool pictured;
  };
  // A complete prefix is cut from a choice item's text even when its handle is unknown. Only an
  // unclosed prefix, or one in an item added through AddItem, stays visible.
  const std::vector<Case> cases = {
      {"registered handle", MakeGdiHandleName(handle) + "Ogee", true, "Ogee", true},
      {"any case of the prefix", QStringLiteral("#gdihandle#%1#Cove").arg(handle), true, "Cove",
       true},
      {"unregistered number", MakeGdiHandleName(handle + 1000) + "Bead", true, "Bead", false},
      {"an address is no handle", QStringLiteral("#GDIHANDLE#%1#Bead").arg(address), true, "Bead",
       false},
      {"handle 0", MakeGdiHandleName(0) + "None", true, "None", false},
      {"no closing mark", QStringLiteral("#GDIHANDLE#%1").arg(handle), true,
       QStringLiteral("#GDIHANDLE#%1").arg(handle), false},
      {"a plain item never reads the prefix", MakeGdiHandleName(handle) + "Ogee", false,
       MakeGdiHandleName(handle) + "Ogee", false},
      {"plain text", "Flat", true, "Flat", false},
  };
  for (const Case& c : cases) {
    if (c.choice)
      box_->AddChoiceItem(c.text, 7);
    else
      box_->AddItem(c.text, 7);
    // Items pile up over the cases, so the one just added is the last.
    const int index = box_->count() - 1;
    EXPECT_EQ(box_->itemText(index), c.shown) << c.name;
    EXPECT_EQ(!box_->GetItemPicture(index).isNull(), c.pictured) << c.name;
    if (c.pictured) {
      EXPECT_EQ(box_->GetItemPicture(index).size(), profile.Thumbnail().size()) << c.name;
    }
  }
}

TEST_F(BitmapComboBoxTest, APictureThatWentAwayIsNoLongerFound) {
  // Declared outside the block so that the number outlives the profile that registered the
  // picture.
  uint32_t handle = 0;
  {
    Profile profile;
    profile.MakeThumbnail();
    handle = profile.ThumbnailHandle();
    box_->AddChoiceItem(MakeGdiHandleName(handle) + "Kept", 1);
  }
  // The item keeps its own share of the picture it was given.
  EXPECT_FALSE(box_->GetItemPicture(0).isNull());
  // The profile is gone, so the same number no longer leads to a picture, though the prefix is
  // still cut from the text.
  box_->AddChoiceItem(MakeGdiHandleName(handle) + "Late", 2);
  EXPECT_TRUE(box_->GetItemPicture(1).isNull());
  EXPECT_EQ(box_->itemText(1), QStringLiteral("Late"));
}

// ---- FontComboBox.

TEST(FontComboBox, FillsTheProgramsFontsAndMeasuresThemOncePerRun) {
  QWidget parent;
  auto* first = new FontComboBox;
  ASSERT_TRUE(static_cast<ComboBox*>(first)->Create(&parent, QRect(0, 0, 150, 200), 1));
  // The leading "Font" does not become an item: three entries give two items, and font indices
  // count from 0 at the first real name.
  first->FillFonts(QStringLiteral("Font, DejaVu Sans, Liberation Serif"));
  ASSERT_EQ(first->count(), 2);
  EXPECT_EQ(first->itemText(1), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(first->GetFontIndex(0), 0);
  EXPECT_EQ(first->GetFontIndex(1), 1);
  const int widest = FontComboBox::WidestFontWidth();
  EXPECT_GT(widest, 0);
  EXPECT_EQ(first->GetHorizontalExtent(), widest);

  auto* second = new FontComboBox;
  ASSERT_TRUE(static_cast<ComboBox*>(second)->Create(&parent, QRect(0, 30, 150, 200), 2));
  // This list differs from the first and holds a name of 200 letters, yet the measured width and
  // the extent stay as they were after the first fill.
  second->FillFonts(QStringLiteral("Font, ") + QString(200, u'W'));
  EXPECT_EQ(FontComboBox::WidestFontWidth(), widest);
  EXPECT_EQ(second->GetHorizontalExtent(), widest);
  EXPECT_GT(second->GetDroppedWidth(), widest);
}

}  // namespace
