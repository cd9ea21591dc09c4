// The show/hide list: which cell a click reports (group headings, names
// with and without renaming, clicks off the cells), renaming in place, the
// hover flag and how the cells are drawn; and the object-kind drop-down's
// items and drawing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <tuple>
#include <vector>

#include "core/creator.h"
#include "support/fakeapp.h"
#include "syntheticinput.h"
#include "ui/bitmap.h"
#include "ui/editctrl.h"
#include "ui/listctrl.h"
#include "ui/objectcombo.h"
#include "ui/showhidelist.h"
#include "ui/skinpainter.h"

namespace {

using namespace synthetic;
using Flags = ShowHideListCtrl::RowFlag;

// ---- ShowHideListCtrl.

class ShowHideListTest : public testing::Test {
 protected:
  static constexpr int kId = 12;
  // Rows: an open group heading with a mixed first column, its child with
  // the first column on, and a plain row with the second column on.
  enum { kHeading, kChildRow, kPlainRow };

  void Make(int nameWidth) {
    window_.resize(400, 300);
    list_ = new ShowHideListCtrl;
    ASSERT_TRUE(list_->Create(&window_, QRect(0, 0, 300, 160), kId));
    list_->setHeaderLabels({"Layer", "Hide", "Lock"});
    list_->setColumnWidth(0, nameWidth);
    list_->setColumnWidth(1, 40);
    list_->setColumnWidth(2, 40);
    list_->AddRow("Plants", Flags::kGroup | Flags::kExpanded | Flags::kHideMixed);
    list_->AddRow("Tree", Flags::kChild | Flags::kHideOn);
    list_->AddRow("Deck", Flags::kLockOn);
    list_->SetCellSink([this](int id, int row, int column) { clicks_.emplace_back(id, row, column); });
    list_->SetRenameSink([this](int id, const QString& name) { renames_.emplace_back(id, name); });
    window_.show();
    nameWidth_ = nameWidth;
  }

  QWidget* View() { return list_->viewport(); }
  // A point in the row at x; columns are [0, name), then 40 each.
  QPoint At(int row, int x) { return QPoint(x, row * ShowHideListCtrl::kRowHeight + 8); }
  int Column(int column) const { return column == 0 ? 4 : nameWidth_ + 40 * (column - 1) + 20; }

  FakeApp app_;
  QWidget window_;
  QPointer<ShowHideListCtrl> list_;
  int nameWidth_ = 0;
  std::vector<std::tuple<int, int, int>> clicks_;
  std::vector<std::pair<int, QString>> renames_;
};

TEST_F(ShowHideListTest, EachClickReportsItsCell) {
  struct Case {
    const char* name;
    int nameWidth;
    QPoint point;
    std::optional<int> column;  // reported, if anything is
  };
  const int wide = 120;
  const std::vector<Case> cases = {
      {"a heading's name opens or closes it", wide, At(kHeading, 60), ShowHideListCtrl::kGroupToggle},
      {"so does its box", wide, At(kHeading, 5), ShowHideListCtrl::kGroupToggle},
      {"a heading's check column", wide, At(kHeading, wide + 20), 1},
      {"a heading's second check column", wide, At(kHeading, wide + 60), 2},
      {"a name without renaming counts as the first check", wide, At(kChildRow, 60), 1},
      {"the second check column", wide, At(kChildRow, wide + 60), 2},
      {"right of the columns", wide, At(kPlainRow, wide + 100), std::nullopt},
      {"below the rows", wide, At(3, 60), std::nullopt},
      // With a narrow name column x 9 lies in the first check column: on a
      // heading it still opens or closes the group.
      {"a narrow heading at x 9", 8, At(kHeading, 9), ShowHideListCtrl::kGroupToggle},
      {"a narrow heading at x 11", 8, At(kHeading, 11), 1},
      {"a narrow child at x 9", 8, At(kChildRow, 9), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.nameWidth);
    Click(View(), c.point);
    if (c.column) {
      ASSERT_EQ(clicks_.size(), 1u);
      EXPECT_EQ(clicks_[0], std::make_tuple(kId, c.point.y() / ShowHideListCtrl::kRowHeight, *c.column));
      EXPECT_EQ(list_->GetSelectedRow(), c.point.y() / ShowHideListCtrl::kRowHeight);
    } else {
      EXPECT_TRUE(clicks_.empty());
      EXPECT_EQ(list_->GetSelectedRow(), -1);
    }
    // The flags stay the owner's to change.
    EXPECT_EQ(list_->GetRowFlags(kChildRow) & ~Flags::kHover, Flags::kChild | Flags::kHideOn);
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
    delete list_;
    clicks_.clear();
  }
}

TEST_F(ShowHideListTest, RenamingStartsOnTheSelectedRowsNameOnly) {
  Make(120);
  list_->SetRenameEnabled(true);
  struct Case {
    const char* name;
    QString typed;
    int endKey;
    std::optional<QString> told;
  };
  const std::vector<Case> cases = {
      {"accepted", "  Beds  ", Qt::Key_Return, "Beds"},
      {"cancelled", "Lost", Qt::Key_Escape, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks_.clear();
    renames_.clear();
    list_->SelectRow(-1);
    // Another row's name only selects it.
    Click(View(), At(kPlainRow, 40));
    EXPECT_EQ(list_->GetSelectedRow(), kPlainRow);
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
    // A check cell of the selected row does not rename.
    Click(View(), At(kPlainRow, Column(1)));
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
    Click(View(), At(kPlainRow, 40));
    InPlaceEdit* edit = list_->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Deck");
    EXPECT_EQ(clicks_, (std::vector<std::tuple<int, int, int>>{
                           {kId, kPlainRow, 0}, {kId, kPlainRow, 1}, {kId, kPlainRow, 0}}));
    Type(edit, c.typed);
    Key(edit, c.endKey);
    // Once with the trimmed name, or not at all.
    EXPECT_EQ(renames_.size(), c.told ? 1u : 0u);
    if (c.told && !renames_.empty()) EXPECT_EQ(renames_[0], std::make_pair(int(kId), *c.told));
    EXPECT_EQ(list_->GetRenameEdit(), nullptr);
    RunDeferredDeletes();
  }
}

TEST_F(ShowHideListTest, TheRenameEditOverANarrowNameColumnReachesAHundredPixels) {
  Make(40);
  list_->SetRenameEnabled(true);
  Click(View(), At(kPlainRow, 20));
  Click(View(), At(kPlainRow, 20));
  InPlaceEdit* edit = list_->GetRenameEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry().left(), list_->CellRect(kPlainRow, 0).left());
  EXPECT_EQ(edit->geometry().top(), list_->CellRect(kPlainRow, 0).top());
  EXPECT_EQ(edit->geometry().right(), kMinRenameRight - 1);
  // Destroying the list with the edit open reports nothing.
  Type(edit, "Gone");
  delete list_;
  RunDeferredDeletes();
  EXPECT_TRUE(renames_.empty());
}

TEST_F(ShowHideListTest, TheHoverFlagFollowsThePointerAndSurvivesTheOwnersFlags) {
  Make(120);
  Mouse(View(), QEvent::MouseMove, At(kChildRow, 60));
  EXPECT_TRUE(list_->GetRowFlags(kChildRow) & Flags::kHover);
  EXPECT_FALSE(list_->GetRowFlags(kHeading) & Flags::kHover);
  list_->SetRowFlags(kChildRow, Flags::kChild);
  EXPECT_EQ(list_->GetRowFlags(kChildRow), Flags::kChild | Flags::kHover);
  list_->SetRowFlags(kHeading, Flags::kGroup | Flags::kHover);
  EXPECT_FALSE(list_->GetRowFlags(kHeading) & Flags::kHover);
  Mouse(View(), QEvent::MouseMove, At(kHeading, 60));
  EXPECT_FALSE(list_->GetRowFlags(kChildRow) & Flags::kHover);
  EXPECT_TRUE(list_->GetRowFlags(kHeading) & Flags::kHover);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(list_, &leave);
  EXPECT_FALSE(list_->GetRowFlags(kHeading) & Flags::kHover);
}

TEST_F(ShowHideListTest, CellsShowTheirChecksMixedStatesAndGroupSigns) {
  Make(120);
  const QRgb frame = SkinRgb(SkinColour::kListCheckFrame);
  const QRgb white = 0xFFFFFFFFu;
  auto picture = [this] { return View()->grab().toImage(); };
  auto pixel = [](const QImage& image, QPoint p) { return image.pixel(p) | 0xFF000000u; };
  // The centre of a check cell and a point of the inner ring of its square.
  auto centre = [this](int row, int column) { return list_->CellRect(row, column).center(); };
  auto ring = [this](int row, int column) {
    const QRect cell = list_->CellRect(row, column);
    return QPoint(cell.left() + cell.width() / 2 - 3, cell.top() + cell.height() / 2);
  };

  QImage shown = picture();
  // The heading's mixed first column is a filled square; the plain row's
  // unchecked first column an empty one with a thin frame.
  EXPECT_EQ(pixel(shown, centre(kHeading, 1)), frame);
  EXPECT_EQ(pixel(shown, centre(kPlainRow, 1)), white);
  EXPECT_EQ(pixel(shown, ring(kPlainRow, 1)), white);
  // The mixed flag means nothing on a row that is no heading.
  list_->SetRowFlags(kPlainRow, Flags::kLockOn | Flags::kHideMixed);
  EXPECT_EQ(pixel(picture(), centre(kPlainRow, 1)), white);
  // Under the pointer the square's frame is two pixels thick.
  Mouse(View(), QEvent::MouseMove, centre(kPlainRow, 1));
  EXPECT_EQ(pixel(picture(), ring(kPlainRow, 1)), frame);

  // An open group shows a minus sign, a closed one a plus sign.
  const QRect name = list_->CellRect(kHeading, 0);
  const int cy = name.top() + name.height() / 2;
  const QPoint stroke(name.left() + 6, cy - 2);
  EXPECT_EQ(pixel(picture(), QPoint(name.left() + 6, cy)), 0xFF000000u);
  EXPECT_NE(pixel(picture(), stroke), 0xFF000000u);
  list_->SetRowFlags(kHeading, Flags::kGroup);
  EXPECT_EQ(pixel(picture(), stroke), 0xFF000000u);
}

// ---- ObjectComboBox.

class FakeKind : public ControlCreator {
 public:
  explicit FakeKind(QString name) : name_(std::move(name)) {}
  Control* Create(int, uint32_t) const override { return nullptr; }
  int GetClassId() const override { return 0; }
  QString GetClassName() const override { return name_; }

 private:
  QString name_;
};

class ObjectComboTest : public testing::Test {
 protected:
  ObjectComboTest() {
    GetSkinPainter()->SetCommandIconLookup(
        [](const QString& name) { return name == QLatin1String("Deck") ? 0 : -1; });
  }
  ~ObjectComboTest() override { GetSkinPainter()->SetCommandIconLookup(nullptr); }

  // The item drawn alone into a picture of its size.
  QImage Draw(int index, bool selected) {
    QImage image(160, ObjectComboBox::kItemHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    ComboBox::ItemState state;
    state.index = index;
    state.rect = image.rect();
    state.selected = selected;
    box_.DrawItem(painter, state);
    return image;
  }

  FakeApp app_;
  FakeKind deck_{"Deck"};
  FakeKind pond_{"Pond"};
  ObjectComboBox box_;
};

TEST_F(ObjectComboTest, ItemsKeepTheirKindAndTheKindsToolbarPicture) {
  EXPECT_EQ(box_.AddItem("Deck", &deck_), 0);
  EXPECT_EQ(box_.AddItem("Pond", &pond_), 1);
  EXPECT_EQ(box_.GetItemKind(0), &deck_);
  EXPECT_EQ(box_.GetItemKind(1), &pond_);
  EXPECT_EQ(box_.GetItemKind(2), nullptr);
  EXPECT_EQ(box_.GetItemKind(-1), nullptr);
  ASSERT_NE(box_.GetItemIcon(0), nullptr);
  EXPECT_EQ(box_.GetItemIcon(0)->Size(), QSize(32, 30));
  EXPECT_EQ(box_.GetItemIcon(1), nullptr);
  EXPECT_EQ(box_.ItemHeight(), 30);
}

TEST_F(ObjectComboTest, TheTextStartsAtTheSamePlaceWithOrWithoutAPicture) {
  box_.AddItem("Deck", &deck_);
  box_.AddItem("Pond", &pond_);
  auto firstDarkColumn = [](const QImage& image) {
    // The picture, when there is one, takes the first 32 columns.
    for (int x = 32; x < image.width() - 1; ++x)
      for (int y = 1; y < image.height() - 1; ++y)
        if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
  };
  struct Case {
    int index;
    bool selected;
  };
  for (const Case& c : std::vector<Case>{{0, false}, {1, false}, {1, true}}) {
    SCOPED_TRACE(c.index);
    const QImage image = Draw(c.index, c.selected);
    // Everything is drawn over white: nothing of the red background stays.
    EXPECT_NE(image.pixel(80, 2), QColor(Qt::red).rgb());
    const int dark = firstDarkColumn(image);
    EXPECT_GE(dark, ObjectComboBox::kTextLeft);
    EXPECT_LT(dark, ObjectComboBox::kTextLeft + 4);
    if (c.index == 1) EXPECT_EQ(image.pixel(10, 15) | 0xFF000000u, 0xFFFFFFFFu);
    // Only the focused item has the black frame.
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, c.selected ? 0xFF000000u : 0xFFFFFFFFu);
  }
}

}  // namespace
