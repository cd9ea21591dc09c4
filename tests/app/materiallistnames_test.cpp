// The project material list in Hortane Pro names what a user buys: a deck,
// a board fence, a path paved with another paver and a landscape light are
// made with the mouse, Tools > "Project Material List..." gathers the list, and every row
// that comes from a library texture or model shows the library's name for
// it, never the file's stem ("wood8", "paver169", "Light174").

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/fence.h"
#include "objects/general/accessory.h"
#include "objects/general/light.h"
#include "objects/paving/gardenpath.h"
#include "ui/editctrl.h"
#include "ui/lightpropdlg.h"
#include "ui/matlistdlg.h"
#include "ui/regionpanels.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "util/materialslist.h"
#include "util/paths.h"

namespace {

constexpr int kCmdDeck = 1505;
constexpr int kCmdPath = 1520;
constexpr int kCmdFence = 1510;
constexpr int kCmdLight = 1517;
constexpr int kLandscapeTab = 5005;
constexpr int kCmdMaterialList = 1900;

const QString kPaver = QStringLiteral("data\\region\\paver169.jpg");
const QString kPathLight = QStringLiteral("data\\light\\Light174.qvm");

// A row of the gathered list as the window shows it.
struct Row {
  QString shown;
  MaterialsItem item;
};

// Shows the Landscape tab's bar and presses its landscape light button.
void PressLightButton(AppWin& frame) {
  MainTabs* tabs = frame.GetMainTabs();
  ASSERT_NE(tabs, nullptr);
  int landscape = -1;
  for (size_t i = 0; i < tabs->GetTabs().size(); ++i) {
    if (tabs->GetTabs()[i].id == kLandscapeTab) landscape = static_cast<int>(i);
  }
  ASSERT_GE(landscape, 0) << "no Landscape tab";
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                    tabs->GetTabs()[landscape].rect.center());
  ASSERT_TRUE(Frames(2));
  ToolBar* bar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kLandscapeTab));
  ASSERT_NE(bar, nullptr) << "no Landscape bar";
  const int index = bar->FindButton(kCmdLight);
  ASSERT_GE(index, 0) << "the Landscape bar has no landscape light button";
  const QRect rect = bar->GetButtons()[static_cast<size_t>(index)].rect;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(Frames(2));
}

// Opens the material list from the Tools menu and reads its rows while it
// is up; the dialog is then closed with Cancel.
std::vector<Row> ReadMaterialList(AppWin& frame, bool& shown) {
  std::vector<Row> rows;
  shown = false;
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, &rows, &shown] {
    auto* dialog = dynamic_cast<MatListDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    shown = true;
    for (const MaterialsCategory& category : dialog->List().Categories()) {
      for (const MaterialsItem& item : category.items) {
        rows.push_back({item.customDescription.isEmpty() ? item.defaultDescription
                                                         : item.customDescription,
                        item});
      }
    }
    dialog->reject();
  });
  poll->start();
  Trigger(frame, kCmdMaterialList, kSlowFrameMs);
  return rows;
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  const QSize size = GetView()->ClientSize();
  const auto at = [&size](int x, int y) {
    return QPoint(size.width() * x / 20, size.height() * y / 20);
  };

  // A deck of three points in the upper left.
  ASSERT_TRUE(Trigger(frame, kCmdDeck)) << "no live \"Deck\" menu item";
  ClickInView(at(3, 3), Qt::LeftButton);
  ClickInView(at(8, 3), Qt::LeftButton);
  ClickInView(at(8, 8), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Deck>().size(), 1u) << "the clicks made no deck";

  // A board fence across the middle.
  ASSERT_TRUE(Trigger(frame, kCmdFence)) << "no live \"Fence\" menu item";
  ClickInView(at(3, 11), Qt::LeftButton);
  ClickInView(at(12, 11), Qt::LeftButton);
  ClickInView(at(12, 12), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Fence>().size(), 1u) << "the clicks made no fence";

  // A path along the bottom, paved with the small basket-weave pavers from
  // its panel.
  ASSERT_TRUE(Trigger(frame, kCmdPath)) << "no live \"Path\" menu item";
  ClickInView(at(4, 15), Qt::LeftButton);
  ClickInView(at(10, 15), Qt::LeftButton);
  ClickInView(at(14, 17), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Path*> paths = SceneObjectsOf<Path>();
  ASSERT_EQ(paths.size(), 1u) << "the clicks made no path";
  auto* panel = dynamic_cast<PathPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected path shows no path panel";
  panel->OnControl(Path::kPropMaterial, kPaver, true);
  ASSERT_TRUE(Frames(3));

  // A path light on the right.
  PressLightButton(frame);
  if (::testing::Test::HasFatalFailure()) return;
  ClickInView(at(16, 6), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Light*> lights = SceneObjectsOf<Light>();
  ASSERT_EQ(lights.size(), 1u) << "the click placed no landscape light";
  ASSERT_EQ(lights[0]->GetModelName(), kPathLight);

  bool shown = false;
  const std::vector<Row> rows = ReadMaterialList(frame, shown);
  ASSERT_TRUE(shown) << "Tools > \"Project Material List...\" showed no material list";
  ASSERT_FALSE(rows.empty()) << "the material list is empty";

  // Every row that comes from a library file names it by its library name,
  // and that name is in the row's text.
  QStringList sources;
  for (const Row& row : rows) {
    const QString& source = row.item.source;
    if (GetFileType(source) == kFileUnknown) continue;
    sources.append(source);
    const QString stem = GetFileBaseName(source);
    EXPECT_NE(row.item.itemName.compare(stem, Qt::CaseInsensitive), 0)
        << "the row \"" << row.shown.toStdString() << "\" names " << source.toStdString()
        << " by its file stem";
    EXPECT_FALSE(row.shown.contains(u'(' + stem + u')', Qt::CaseInsensitive))
        << "the row \"" << row.shown.toStdString() << "\" shows the file stem";
    EXPECT_TRUE(row.shown.contains(row.item.itemName))
        << "the row \"" << row.shown.toStdString() << "\" lacks its name \""
        << row.item.itemName.toStdString() << '"';
  }

  // The three that the user met as codes, each by what the library calls it.
  const struct {
    const char* what;
    QString source;
    const char* name;
  } kExpected[] = {
      {"deck lumber", QStringLiteral("data\\deck_fence\\wood8.jpg"),
       "Pressure-Treated Pine Lumber"},
      {"path pavers", kPaver, "Red Clay Mini Pavers, Basket Weave"},
      {"path light", kPathLight, "Path Light"},
  };
  for (const auto& expected : kExpected) {
    bool found = false;
    for (const Row& row : rows) {
      if (row.item.source.compare(expected.source, Qt::CaseInsensitive) != 0) continue;
      found = true;
      EXPECT_EQ(row.item.itemName, QString::fromLatin1(expected.name)) << expected.what;
    }
    EXPECT_TRUE(found) << "no row for the " << expected.what << " ("
                       << expected.source.toStdString() << "); rows from: "
                       << sources.join(u", ").toStdString();
  }
  done = true;
}

}  // namespace

TEST(MaterialListInTheProgram, RowsNameWhatTheUserBuys) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/materials.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
