// The library browser's thumbnail grid: sorting, grid metrics and hit
// tests, selection by mouse and keys, previews that arrive over timer
// ticks, the item menu and its file operations, and the dragged data.

#include "ui/artthumbnails.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "ui/artbrowser.h"
#include "ui/editctrl.h"
#include "ui/fakepickerdialogs.h"
#include "ui/pickerdialogs.h"
#include "ui/previewmgr.h"
#include "ui/skinpainter.h"
#include "util/paths.h"

namespace {

// Creates the parent folders first, so a test can name a file in a folder that does not exist yet,
// and replaces what the file held before. A failed open ends only this helper: ASSERT_TRUE returns
// from the function it stands in, and the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// Delivers the event with sendEvent, so the widget's handler has finished when this returns. On a
// release the button is left out of the held buttons, as Qt reports a real release, while a press
// or double click lists it as held.
void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint point) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

// Sends only the press, straight to the widget, so it needs neither keyboard focus nor a visible
// window. The event carries a key code but no text.
void SendKey(QWidget& widget, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(ThumbnailSortKeyTest, NamesSortWithTrailingNumbersByValue) {
  struct Case {
    const char* name;
    QStringList names;
    QStringList sorted;
  };
  const std::vector<Case> cases = {
      {"numbers by value, case ignored",
       {"Rose 2", "Rose 10", "rose 1"},
       {"rose 1", "Rose 2", "Rose 10"}},
      {"leading quotes, dots and parentheses skipped",
       {"(Zinnia)", "'Aster'", ".Lily", "Maple"},
       {"'Aster'", ".Lily", "Maple", "(Zinnia)"}},
      {"a name of digits sorts by its digits",
       {"20", "100", "3"},
       {"100", "20", "3"}},
  };
  for (const Case& c : cases) {
    // Each key keeps the position its name had before sorting. The sorted names are then read back
    // through that index, so quotes and capitals come out as given although the key drops them.
    std::vector<ThumbnailSortKey> keys;
    for (int i = 0; i < c.names.size(); ++i) keys.emplace_back(i, c.names[i]);
    std::sort(keys.begin(), keys.end(), &ThumbnailSortKey::Less);
    QStringList sorted;
    for (const ThumbnailSortKey& key : keys) sorted.append(c.names[key.index]);
    EXPECT_EQ(sorted, c.sorted) << c.name;
  }
  // A number at the end is padded to eight digits, so that compared as text "rose 00000002" comes
  // before "rose 00000010".
  EXPECT_EQ(ThumbnailSortKey(0, "Rose 10").key, "rose 00000010");
  // With nothing in front of the digits they do not count as a trailing number: eight zeros are
  // appended, as for a name without a number. So 100, 20 and 3 become 10000000000, 2000000000 and
  // 300000000, which is their order as text.
  EXPECT_EQ(ThumbnailSortKey(0, "42").key, "4200000000");
  EXPECT_EQ(ThumbnailSortKey(0, "Bed 007").key, "bed 00000007");
  // Twenty digits are already past the padding width and too many for a 64-bit integer. They must
  // come through whole, neither cut nor converted.
  EXPECT_EQ(ThumbnailSortKey(0, "Tile 12345678901234567890").key, "tile 12345678901234567890");
  EXPECT_EQ(ThumbnailSortKey(0, "\"-Fern").key, "fern00000000");
}

TEST(ArtThumbnailsGeometryTest, MetricsAndHitTests) {
  // Both tables below are worked out for this cell size, so another size changes almost every
  // expected number.
  const QSize cell(122, 137);
  struct MetricCase {
    QSize client;
    int items;
    int columns, visibleRows, totalRows;
  };
  // Columns are the whole cells that fit, at least one: 500 / 122 gives 4. Visible rows are the
  // whole rows plus one for a row cut off at the edge: 300 / 137 gives 2, so 3, and an exact 274
  // gives 3 as well. Total rows round up: 25 items in 8 columns need 4.
  const std::vector<MetricCase> metrics = {
      {{500, 300}, 10, 4, 3, 3},
      {{488, 274}, 8, 4, 3, 2},
      {{100, 100}, 3, 1, 1, 3},  // narrower than a cell: one column
      {{0, 0}, 0, 1, 1, 0},
      {{1000, 137}, 25, 8, 2, 4},
  };
  for (const MetricCase& c : metrics) {
    const auto m = ArtThumbnails::ComputeMetrics(c.client, cell, c.items);
    EXPECT_EQ(m.columns, c.columns) << c.client.width();
    EXPECT_EQ(m.visibleRows, c.visibleRows) << c.client.height();
    EXPECT_EQ(m.totalRows, c.totalRows) << c.items;
  }

  // The point is in client coordinates and the scroll offset is added to its y. An index of -1
  // means that no item lies there.
  struct HitCase {
    QPoint point;
    int scroll;
    int index;
  };
  // Four columns, ten items: rows of 4, 4, 2.
  const std::vector<HitCase> hits = {
      {{0, 0}, 0, 0},       {{121, 136}, 0, 0},   {{122, 0}, 0, 1},     {{487, 10}, 0, 3},
      {{10, 137}, 0, 4},    {{10, 10}, 137, 4},   {{130, 280}, 0, 9},   {{250, 280}, 0, -1},
      {{490, 10}, 0, -1},   {{10, 420}, 0, -1},   {{-1, 10}, 0, -1},    {{10, 10}, 274, 8},
  };
  // With a scroll of 274 the point (10, 10) lies at y 284, which is row 2 and so item 8. The point
  // (250, 280) falls on row 2, column 2, which would be item 10, one past the last. At x = 490 the
  // point is inside the client but right of the fourth column, and must not wrap into the next
  // row. For x = -1 plain integer division would give column 0, so that case needs its own
  // refusal.
  for (const HitCase& c : hits) {
    EXPECT_EQ(ArtThumbnails::HitTestAt(c.point, QSize(500, 300), cell, 10, c.scroll), c.index)
        << c.point.x() << "," << c.point.y() << " scroll " << c.scroll;
  }
}

// Builds a small program folder and user folder on disk, then puts its own resource list, file
// manager, preview manager and message box handler in place of the global ones. The tests drive a
// real ArtBrowser through its grid. Each replaced global is kept so that TearDown can put it back.
class ArtThumbnailsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::AddStrings(QStringLiteral(
        "5352\tEdit using Picture Editor...\n5353\tAdd to Favorites\n5354\tDelete\n"
        "5361\tRename\n9200\tRemove from Favorites\n6196\tNo items found\n"
        "6177\tAre you sure you want to delete %s?\n6189\tError renaming %s\n"));
    ArtBrowser::ResetStates();
    previousInfo_ = ArtBrowser::SetResourceInfo(&info);
    const QString program = app.programFolder;
    // The columns are separated by tabs. An empty DisplayName leaves the file's base name as the
    // shown name, so the roses are listed as "rose 1" and so on, while bark.tex is listed as
    // "Bark".
    WriteBytes(program + "data/pics/pics.inf",
               "File\tCategory\tDisplayName\r\n"
               "rose 10.jpg\tFlowers\t\r\n"
               "rose 2.jpg\tFlowers\t\r\n"
               "rose 1.jpg\tFlowers\t\r\n"
               "bark.tex\tFlowers\tBark\r\n");
    // One byte is enough because nothing here depends on real image data: the pictures the tests
    // look for come from the renderer set further down.
    for (const char* name : {"rose 10.jpg", "rose 2.jpg", "rose 1.jpg", "bark.tex"})
      WriteBytes(program + "data/pics/" + name, "x");
    // Ends with a slash, so the tests can append a file name directly.
    custom = app.CustomDataFolder() + "pics/Custom/";
    WriteBytes(custom + "mine.jpg", "x");
    WriteBytes(app.CustomDataFolder() + "pics/Favorites/fav.jpg", "x");
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    // The list has to be on disk, and the file manager installed, by the time it is loaded.
    ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\pics\\pics.inf")));
    previousPreviews_ = SetPreviewMgr(&previews);
    // Notes each name it is asked for, so a test can tell whether a picture was made again. The
    // plain green makes a drawn preview easy to recognise from a single pixel.
    previews.SetRenderer(PreviewMgr::Kind::kTexture, [this](const QString& name, bool) {
      rendered.append(name);
      QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
      picture.fill(Qt::green);
      return picture;
    });
    // Answers at once instead of opening a box that would block the test. A Yes/No question gets
    // the current value of answer, anything else gets OK, and the text is kept in boxes. The mask
    // leaves only the button bits of the type, so icon or other flags do not disturb the
    // comparison.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return (r.type & platform::kMbButtonMask) == platform::kMbYesNo ? answer : platform::kIdOk;
    });
  }

  // The menu runner goes first because a test's lambda may hold references to locals that are gone
  // by now. The browser is destroyed while the managers it worked with are still installed. Only
  // then do the old pointers return, before the fixture's own objects are destroyed.
  void TearDown() override {
    ArtThumbnails::SetMenuRunner({});
    platform::SetMessageBoxHandler(previousHandler_);
    browser_.reset();
    SetPreviewMgr(previousPreviews_);
    SetSuperFileMgr(previousFiles_);
    ArtBrowser::SetResourceInfo(previousInfo_);
    ArtBrowser::ResetStates();
  }

  // Replaces any browser from an earlier call, so references taken from that one are dead
  // afterwards. The grid starts out showing all categories at 500 by 300, which makes four columns
  // and three visible rows. The selection is given as a stored path, with backslashes.
  ArtBrowser& Open(const QString& selection = QString()) {
    browser_ = std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kPicture},
                                            selection, QStringList{"data\\pics\\"},
                                            QStringLiteral("Pictures"), 1);
    browser_->SetCategory(ArtBrowser::kAll);
    ResizeClient(500, 300);
    return *browser_;
  }
  // Gives the grid a client area of that size (the scroll bar beside it);
  // a hidden widget gets its resize event at once.
  void ResizeClient(int width, int height) {
    const QSize old = Grid().size();
    // The widget's width beyond its client area is added back. If the widget is 16 wider than its
    // client, asking for 500 resizes it to 516.
    Grid().resize(width + Grid().width() - Grid().ClientRect().width(), height);
    QResizeEvent event(Grid().size(), old);
    QCoreApplication::sendEvent(&Grid(), &event);
  }
  ArtThumbnails& Grid() { return *browser_->Thumbnails(); }
  // Looks for the shown name, not the file name, and gives -1 when the item is not listed.
  int IndexOf(const QString& name) { return static_cast<int>(Grid().Names().indexOf(name)); }
  // Gives a point well inside the item's cell, in client coordinates, hence the scroll position
  // taken off. With four columns and no scrolling, item 5 is in column 1 of row 1, which gives
  // (182, 197). The layout must be up to date, so call it after any resize.
  QPoint CellCentre(int index) {
    const auto m = Grid().GetGridMetrics();
    const QSize cell = Grid().CellSize();
    return QPoint((index % m.columns) * cell.width() + 60,
                  (index / m.columns) * cell.height() + 60 - Grid().ScrollPosition());
  }

  FakeApp app;
  ResourceInfo info;
  PreviewMgr previews;
  QStringList rendered;
  QStringList boxes;
  // The reply to every Yes/No box. The handler reads it when the box comes up, so a test can
  // change it between two commands.
  int answer = platform::kIdYes;
  QString custom;
  std::unique_ptr<ArtBrowser> browser_;

 private:
  // Owned here, while the global holds only a plain pointer to it. That is why the earlier manager
  // must be back in place before this one is destroyed.
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
  PreviewMgr* previousPreviews_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

TEST_F(ArtThumbnailsTest, ListsItemsSortedAndKeepsTheSelection) {
  // The selection is given to the constructor and has to survive both the change of category and
  // the resize that Open makes.
  Open("data\\pics\\rose 2.jpg");
  EXPECT_EQ(Grid().Names(), (QStringList{"Bark", "fav", "mine", "rose 1", "rose 2", "rose 10"}));
  // Stops the test at -1, which would otherwise index outside the list on the next line.
  ASSERT_GE(Grid().SelectedIndex(), 0);
  EXPECT_EQ(Grid().Names()[Grid().SelectedIndex()], "rose 2");

  // The scroll range covers one row more than the items fill.
  const auto m = Grid().GetGridMetrics();
  EXPECT_EQ(m.columns, 4);
  EXPECT_EQ(m.totalRows, 2);
  EXPECT_EQ(Grid().ScrollPage(), m.visibleRows * 137);
  // Six items fill two rows, so the range is 3 * 137 = 411. The page is also three rows, 411,
  // which leaves a maximum of 411 - 411 + 1 = 1.
  EXPECT_EQ(Grid().ScrollMaximum(), std::max(0, 3 * 137 - Grid().ScrollPage() + 1));
}

TEST_F(ArtThumbnailsTest, ClickSelectsAndDoubleClickChooses) {
  ArtBrowser& browser = Open();
  EXPECT_EQ(Grid().SelectedIndex(), -1);
  // Empty grid space changes nothing.
  SendMouse(Grid(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 200));
  // The point (300, 200) is column 2 of row 1, which would be item 6, but the six items end at
  // index 5.
  EXPECT_EQ(Grid().SelectedIndex(), -1);
  EXPECT_TRUE(browser.GetSelection().isEmpty());

  const int mine = IndexOf("mine");
  SendMouse(Grid(), QEvent::MouseButtonPress, Qt::LeftButton, CellCentre(mine));
  SendMouse(Grid(), QEvent::MouseButtonRelease, Qt::LeftButton, CellCentre(mine));
  EXPECT_EQ(Grid().SelectedIndex(), mine);
  // The selection is the stored path with its "Custom Data" prefix, not the path of the file on
  // disk.
  EXPECT_EQ(browser.GetSelection(), "Custom Data\\pics\\Custom\\mine.jpg");
  EXPECT_NE(browser.result(), QDialog::Accepted);

  const int rose = IndexOf("rose 10");
  // Sent without a press before it, so the double click has to select the item itself as well as
  // close the dialog with Accepted.
  SendMouse(Grid(), QEvent::MouseButtonDblClick, Qt::LeftButton, CellCentre(rose));
  EXPECT_EQ(browser.GetSelection(), "data\\pics\\rose 10.jpg");
  EXPECT_EQ(browser.result(), QDialog::Accepted);
}

TEST_F(ArtThumbnailsTest, KeysMoveTheSelectionWithinTheList) {
  struct Case {
    int width;  // client width: 4 columns, or 1
    const char* start;
    int key;
    const char* end;
  };
  // In four columns the first row is Bark, fav, mine, rose 1 and the second rose 2, rose 10. Down
  // from Bark adds 4 and reaches rose 2. Left on the first item and Right on the last stay put
  // instead of wrapping. Page moves that overshoot stop at the ends: Page Up from rose 1, already
  // in the first row, lands on Bark. In one column Up and Down move by a single item.
  const std::vector<Case> cases = {
      {500, "Bark", Qt::Key_Right, "fav"},
      {500, "Bark", Qt::Key_Tab, "fav"},
      {500, "Bark", Qt::Key_Left, "Bark"},
      {500, "Bark", Qt::Key_Down, "rose 2"},
      {500, "rose 10", Qt::Key_Up, "fav"},
      {500, "rose 10", Qt::Key_Right, "rose 10"},
      {500, "fav", Qt::Key_PageDown, "rose 10"},
      {500, "rose 1", Qt::Key_PageUp, "Bark"},
      {100, "fav", Qt::Key_Down, "mine"},
      {100, "mine", Qt::Key_Up, "fav"},
  };
  for (const Case& c : cases) {
    // A new browser for each case keeps one case's selection out of the next. Open sets the width
    // to 500, so the case's own width must be applied after it.
    ArtBrowser& browser = Open();
    ResizeClient(c.width, 300);
    Grid().SelectIndex(IndexOf(c.start));
    SendKey(Grid(), c.key);
    EXPECT_EQ(Grid().Names()[Grid().SelectedIndex()], c.end) << c.start << " key " << c.key;
    // The browser's own selection has to move along with the grid's index, otherwise OK would
    // return the item selected before the key.
    EXPECT_EQ(GetFileBaseName(browser.GetSelection()),
              GetFileBaseName(Grid().Paths()[Grid().SelectedIndex()]));
  }

  // Without a selection keys do nothing.
  Open();
  SendKey(Grid(), Qt::Key_Right);
  EXPECT_EQ(Grid().SelectedIndex(), -1);
}

TEST_F(ArtThumbnailsTest, KeyMovesScrollTheSelectedRowIntoView) {
  // Together with the six standard items this makes 26, or seven rows of four, far more than fit
  // in the view.
  for (int i = 0; i < 20; ++i) WriteBytes(custom + QString("extra %1.jpg").arg(i), "x");
  Open();
  ResizeClient(500, 150);  // one row and a part: two visible rows
  Grid().SelectIndex(0);
  for (int i = 0; i < 3; ++i) SendKey(Grid(), Qt::Key_Down);
  const auto m = Grid().GetGridMetrics();
  const int row = Grid().SelectedIndex() / m.columns;
  EXPECT_EQ(row, 3);
  // Three steps down from item 0 reach item 12 in row 3. With two visible rows that row becomes
  // the last one of the view: (3 - 2 + 1) * 137 = 274.
  EXPECT_EQ(Grid().ScrollPosition(), (row - m.visibleRows + 1) * 137);
  SendKey(Grid(), Qt::Key_PageUp);
  SendKey(Grid(), Qt::Key_PageUp);
  // Two presses climb three rows, so a page is more than one row here, and the move stops at item
  // 0 with the view back at the top.
  EXPECT_EQ(Grid().SelectedIndex(), 0);
  EXPECT_EQ(Grid().ScrollPosition(), 0);
}

TEST_F(ArtThumbnailsTest, PreviewsArriveOverTicksAndLeaveFramesMeanwhile) {
  Open();
  const int items = static_cast<int>(Grid().Paths().size());
  EXPECT_EQ(Grid().PreviewCount(), 0);
  EXPECT_FALSE(Grid().HasPreviewPicture(0));
  // Taken before anything is fetched, for comparison with the finished grid.
  const QImage before = Grid().Render();
  // A bar along the bottom shows how far the previews have come.
  const QRect client = Grid().ClientRect();
  // The bar lies on the lowest pixel row. This point near its right end is among the last to be
  // filled, while x = 2 is among the first.
  const QPoint barEnd(client.width() - 2, client.height() - 1);
  const QRgb track = GetSkinPainter()->Colour(SkinColour::kLightEdge).rgb();
  const QRgb done = GetSkinPainter()->Colour(SkinColour::kSunkenDark).rgb();
  EXPECT_EQ(before.pixel(barEnd), track);
  EXPECT_EQ(before.pixel(2, client.height() - 1), track);

  // A tick with no time to spare still fetches one.
  EXPECT_EQ(Grid().FetchPreviews(0), 1);
  EXPECT_EQ(Grid().PreviewCount(), 1);
  EXPECT_FALSE(Grid().PreviewsComplete());
  // One preview out of six fills the left end of the bar but is far from reaching the right end.
  EXPECT_EQ(Grid().Render().pixel(2, client.height() - 1), done);
  EXPECT_EQ(Grid().Render().pixel(barEnd), track);
  while (!Grid().PreviewsComplete()) Grid().FetchPreviews(1000);
  EXPECT_EQ(Grid().PreviewCount(), items);
  for (int i = 0; i < items; ++i) EXPECT_TRUE(Grid().HasPreviewPicture(i)) << i;
  // The pictures are drawn into the cells.
  const QImage after = Grid().Render();
  // The point (60, 60) lies inside the first cell. It must be green now and must not have been
  // before, which shows that the colour comes from the fetched picture.
  EXPECT_EQ(after.pixel(60, 60), QColor(Qt::green).rgb());
  EXPECT_NE(before.pixel(60, 60), QColor(Qt::green).rgb());
  // Once all previews are there the bar is gone altogether, so its end shows neither of the two
  // bar colours.
  EXPECT_NE(after.pixel(barEnd), track);
  EXPECT_NE(after.pixel(barEnd), done);

  // A second grid finds them in the preview manager: nothing is made again.
  const qsizetype made = rendered.size();
  Grid().Rebuild();
  while (!Grid().PreviewsComplete()) Grid().FetchPreviews(1000);
  EXPECT_EQ(rendered.size(), made);
}

TEST_F(ArtThumbnailsTest, MenuOffersWhatSuitsTheItem) {
  using C = ArtThumbnails::Command;
  ArtBrowser& browser = Open();
  // Without this the item would not be among the favorites, and the case that selects it in that
  // category would have nothing to select.
  browser.AddFavorite("Custom Data\\pics\\Custom\\mine.jpg");
  struct Case {
    const char* item;
    QString category;
    std::vector<int> commands;
  };
  // Delete and Rename go with items under Custom Data, but not while the Favorites category is
  // shown, where removing the favorite takes their place. A texture has no picture editor entry.
  // In the All category an item that is already a favorite still gets Add to Favorites, but a file
  // lying in the Favorites folder itself does not.
  const std::vector<Case> cases = {
      {"data\\pics\\rose 1.jpg", ArtBrowser::kAll, {C::kCmdAddFavorite, C::kCmdEditPicture}},
      {"data\\pics\\bark.tex", ArtBrowser::kAll, {C::kCmdAddFavorite}},
      {"Custom Data\\pics\\Custom\\mine.jpg", ArtBrowser::kAll,
       {C::kCmdDelete, C::kCmdRename, C::kCmdAddFavorite, C::kCmdEditPicture}},
      {"Custom Data\\pics\\Custom\\mine.jpg", ArtBrowser::kFavorites,
       {C::kCmdRemoveFavorite, C::kCmdEditPicture}},
      {"Custom Data\\pics\\Favorites\\fav.jpg", ArtBrowser::kAll,
       {C::kCmdDelete, C::kCmdRename, C::kCmdEditPicture}},
  };
  for (const Case& c : cases) {
    // The category comes first because the same item gets different commands in different
    // categories.
    browser.SetCategory(c.category);
    browser.Select(c.item);
    EXPECT_EQ(Grid().MenuCommands(), c.commands) << c.item << " in " << c.category.toStdString();
  }

  // The menu opens on a right click over an item with those entries, in
  // order; over empty space there is none and the selection stays.
  browser.SetCategory(ArtBrowser::kAll);
  std::vector<std::pair<int, QString>> shown;
  int menus = 0;
  // Takes the place of the popup menu, which would wait for a user. It records the entries and
  // returns 0 instead of a chosen command.
  ArtThumbnails::SetMenuRunner([&](const std::vector<std::pair<int, QString>>& entries, QPoint) {
    shown = entries;
    ++menus;
    return 0;
  });
  const int mine = IndexOf("mine");
  SendMouse(Grid(), QEvent::MouseButtonPress, Qt::RightButton, CellCentre(mine));
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(Grid().SelectedIndex(), mine);
  // Has to stop the test on a wrong count, since the next lines index four entries.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].second, "Delete");
  EXPECT_EQ(shown[1].second, "Rename");
  EXPECT_EQ(shown[2].second, "Add to Favorites");
  EXPECT_EQ(shown[3].second, "Edit using Picture Editor...");
  SendMouse(Grid(), QEvent::MouseButtonPress, Qt::RightButton, QPoint(300, 250));
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(Grid().SelectedIndex(), mine);
}

TEST_F(ArtThumbnailsTest, DeleteFromTheMenuRemovesTheUserItem) {
  ArtBrowser& browser = Open("Custom Data\\pics\\Custom\\mine.jpg");
  // An information file beside the picture, which has to go when the picture is deleted.
  WriteBytes(custom + "mine.inf", "info");
  answer = platform::kIdNo;
  Grid().RunCommand(ArtThumbnails::kCmdDelete);
  EXPECT_TRUE(QFileInfo::exists(custom + "mine.jpg"));
  EXPECT_EQ(browser.GetSelection(), "Custom Data\\pics\\Custom\\mine.jpg");

  answer = platform::kIdYes;
  Grid().RunCommand(ArtThumbnails::kCmdDelete);
  EXPECT_FALSE(QFileInfo::exists(custom + "mine.jpg"));
  EXPECT_FALSE(QFileInfo::exists(custom + "mine.inf"));
  // Deleting the selected item also clears the selection, so the dialog cannot return a file that
  // is gone.
  EXPECT_TRUE(browser.GetSelection().isEmpty());
  EXPECT_EQ(IndexOf("mine"), -1);

  // A delivered item is never deleted, even when asked directly.
  browser.Select("data\\pics\\rose 1.jpg");
  // Drops the questions asked so far. If boxes is still empty afterwards, the command was refused
  // without even asking.
  boxes.clear();
  Grid().RunCommand(ArtThumbnails::kCmdDelete);
  EXPECT_TRUE(QFileInfo::exists(app.programFolder + "data/pics/rose 1.jpg"));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ArtThumbnailsTest, RenameFieldRenamesAndReopensWhenTheNameIsKept) {
  ArtBrowser& browser = Open("Custom Data\\pics\\Custom\\mine.jpg");
  // Written after the browser was opened, so the clash has to be noticed from the file on disk.
  WriteBytes(custom + "taken.jpg", "other");
  Grid().show();

  // A taken name answered No: nothing moves and the field opens again.
  Grid().RunCommand(ArtThumbnails::kCmdRename);
  ASSERT_NE(Grid().RenameEdit(), nullptr);
  // The field holds the name without its extension. The extension stays with the file, as the
  // rename to ours.jpg below shows.
  EXPECT_EQ(Grid().RenameEdit()->text(), "mine");
  EXPECT_TRUE(Grid().RenameRect().intersects(Grid().ClientRect()));
  answer = platform::kIdNo;
  Grid().RenameEdit()->setText("taken");
  SendKey(*Grid().RenameEdit(), Qt::Key_Return);
  // Lets work that the key press left to the event loop finish before the outcome is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(custom + "mine.jpg"));
  ASSERT_NE(Grid().RenameEdit(), nullptr);

  // Escape leaves the file alone.
  SendKey(*Grid().RenameEdit(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(custom + "mine.jpg"));

  // A new name: the file moves and stays selected.
  Grid().RunCommand(ArtThumbnails::kCmdRename);
  ASSERT_NE(Grid().RenameEdit(), nullptr);
  // The folder part of the typed name is dropped, so "../ours" ends up as ours.jpg in the same
  // folder. The answer is still No from the first part, so a free name has to go through without a
  // Yes.
  Grid().RenameEdit()->setText("../ours");
  SendKey(*Grid().RenameEdit(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(custom + "mine.jpg"));
  EXPECT_TRUE(QFileInfo::exists(custom + "ours.jpg"));
  EXPECT_EQ(browser.GetSelection(), "Custom Data\\pics\\Custom\\ours.jpg");
  ASSERT_GE(Grid().SelectedIndex(), 0);
  EXPECT_EQ(Grid().Names()[Grid().SelectedIndex()], "ours");
}

TEST_F(ArtThumbnailsTest, FavoritesAndPictureEditorCommands) {
  ArtBrowser& browser = Open("data\\pics\\rose 1.jpg");
  Grid().RunCommand(ArtThumbnails::kCmdAddFavorite);
  // Adding a favorite only marks the browser's list as out of date, while the link file is on disk
  // at once.
  EXPECT_TRUE(browser.IsListStale());
  EXPECT_TRUE(QFileInfo::exists(browser.GetFavoriteLinkPath("data\\pics\\rose 1.jpg")));

  // The item is selected again through the Favorites category, where the menu offers the removal.
  browser.SetCategory(ArtBrowser::kFavorites);
  browser.Select("data\\pics\\rose 1.jpg");
  Grid().RunCommand(ArtThumbnails::kCmdRemoveFavorite);
  EXPECT_FALSE(QFileInfo::exists(browser.GetFavoriteLinkPath("data\\pics\\rose 1.jpg")));
  EXPECT_TRUE(browser.GetSelection().isEmpty());

  // The picture editor's saved copy becomes the selection.
  FakePickerDialogs dialogs;
  PickerDialogs* previous = SetPickerDialogs(&dialogs);
  browser.SetCategory(ArtBrowser::kAll);
  browser.Select("data\\pics\\rose 1.jpg");
  WriteBytes(custom + "rose 1 edited.jpg", "x");
  // The editor reports a full path on disk. The browser has to turn it into the stored form, with
  // the "Custom Data" prefix and backslashes, before selecting it.
  dialogs.editedPicture = custom + "rose 1 edited.jpg";
  Grid().RunCommand(ArtThumbnails::kCmdEditPicture);
  // Restored before the ASSERT below, which returns from the test when it fails and would leave
  // the global pointing at a destroyed local.
  SetPickerDialogs(previous);
  ASSERT_EQ(dialogs.pictureRequests.size(), 1u);
  EXPECT_EQ(dialogs.pictureRequests[0].first, app.programFolder + "data/pics/rose 1.jpg");
  EXPECT_FALSE(dialogs.pictureRequests[0].second);
  EXPECT_EQ(browser.GetSelection(), "Custom Data\\pics\\Custom\\rose 1 edited.jpg");
}

TEST_F(ArtThumbnailsTest, DragCarriesTheStoredPath) {
  Open();
  const int mine = IndexOf("mine");
  // The caller owns the returned data, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(Grid().CreateDragData(mine));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(QString::fromUtf8(data->data(ArtBrowser::kItemMimeType)),
            "Custom Data\\pics\\Custom\\mine.jpg");
  // With no item under the pointer there is nothing to drag, and the result is null.
  EXPECT_EQ(Grid().CreateDragData(-1), nullptr);
}

TEST_F(ArtThumbnailsTest, EmptyCategoryShowsNoItems) {
  ArtBrowser& browser = Open();
  browser.SetCategory("Nothing Here");
  EXPECT_TRUE(Grid().Paths().isEmpty());
  const QImage image = Grid().Render();
  const QRect client = Grid().ClientRect();
  // Some dark text near the middle, none in the corners.
  bool dark = false;
  // Searches 120 by 16 pixels around the middle and stops at the first dark pixel. Not every pixel
  // there belongs to a letter, so one fixed point would not do.
  for (int x = client.width() / 2 - 60; x < client.width() / 2 + 60 && !dark; ++x)
    for (int y = client.height() / 2 - 8; y < client.height() / 2 + 8 && !dark; ++y)
      dark = qGray(image.pixel(x, y)) < 80;
  EXPECT_TRUE(dark);
  EXPECT_GT(qGray(image.pixel(2, 2)), 80);
}

}  // namespace
