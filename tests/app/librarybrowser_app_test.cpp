// The library browser in Hortane Pro, run whole: the plant tool's model
// picker opens the browser on the plant pictures; a search by common name
// lists the matching plant, a double click on its cell chooses it and a
// click in the view plants it. The same plant dragged from the library
// onto the view is planted where it drops. Then the swimming pool wizard
// adds its first style, and the design saved and opened again holds the
// two plants of the chosen picture and the pool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/scene.h"
#include "objects/plants/plant.h"
#include "objects/water/pool.h"
#include "ui/artbrowser.h"
#include "ui/artthumbnails.h"
#include "ui/plantpropdlg.h"
#include "ui/uicontrol.h"
#include "ui/textureoptions.h"
#include "ui/uipickers.h"
#include "ui/wizarddlg.h"
#include "util/paths.h"

namespace {

constexpr int kCmdPlant = 1525;
constexpr int kCmdPoolWizard = 1913;
const QString kSearch = QStringLiteral("Lavender");

// A point of the grid inside the cell of the item, or (-1, -1).
QPoint CellPoint(const ArtThumbnails& grid, int index) {
  const QRect client = grid.ClientRect();
  for (int y = client.top() + 4; y < client.bottom(); y += 6) {
    for (int x = client.left() + 4; x < client.right(); x += 6) {
      if (grid.HitTest(QPoint(x, y)) == index) return QPoint(x, y);
    }
  }
  return QPoint(-1, -1);
}

// Opens the browser from the model picker of the plant tool's options and,
// inside it, searches for the plant and double-clicks its cell. The chosen
// item (relative), or empty.
QString ChoosePlantInBrowser(AppWin& frame) {
  auto* options = dynamic_cast<PlantPropDlg*>(frame.GetPropDlg());
  EXPECT_NE(options, nullptr) << "the plant tool shows no options";
  if (options == nullptr) return QString();
  UIControl* model = options->FindControl(Plant::kPropModel);
  EXPECT_NE(model, nullptr);
  if (model == nullptr) return QString();
  // Picture plants show the picture picker of the row.
  auto* pickers = dynamic_cast<UIModelPicture*>(model);
  EXPECT_NE(pickers, nullptr) << "the model row is no model-or-picture picker";
  if (pickers == nullptr) return QString();
  QWidget* row = pickers->GetActivePicker();

  // The search asks the plant search criteria; the user typed a part of
  // the common name.
  PlantSearchCriteria criteria;
  criteria.commonName = kSearch;
  GetSettings()->SetLibraryPlantSearch(criteria);

  QString listed;
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* browser = dynamic_cast<ArtBrowser*>(QApplication::activeModalWidget());
    if (browser == nullptr) return;
    poll.stop();
    seen = true;
    EXPECT_TRUE(browser->IsPlantMode());
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Choose artwork"));
    browser->SetCategory(ArtBrowser::kSearch);
    ArtThumbnails* grid = browser->Thumbnails();
    if (grid == nullptr || grid->Paths().isEmpty()) {
      ADD_FAILURE() << "the search found no plant";
      browser->reject();
      return;
    }
    for (const QString& name : grid->Names())
      EXPECT_TRUE(name.contains(kSearch, Qt::CaseInsensitive)) << name.toStdString();
    listed = MakePathRelative(grid->Paths().front());
    const QPoint at = CellPoint(*grid, 0);
    if (at.x() < 0) {
      ADD_FAILURE() << "the first cell is not on the page";
      browser->reject();
      return;
    }
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid, Qt::LeftButton, {}, at);
    // A double click that did not close the browser fails below.
    if (QApplication::activeModalWidget() == browser) browser->reject();
  });
  poll.start(50);
  // The picture's options button: "Change..." opens the browser.
  // (The controls have no meta-objects of their own: found by their type.)
  TextureOptionsButton* button = nullptr;
  for (QWidget* child : row->findChildren<QWidget*>())
    if (!button) button = dynamic_cast<TextureOptionsButton*>(child);
  EXPECT_NE(button, nullptr) << "the picture picker has no options button";
  if (button == nullptr) return QString();
  button->RunCommand(TextureOptionsButton::kChange);
  poll.stop();
  EXPECT_TRUE(seen) << "the model picker opened no library browser";
  EXPECT_TRUE(Frames(2));
  EXPECT_EQ(model->GetValueText(), listed) << "the double click chose nothing";
  return listed;
}

// Drops the library item on the view at the client point, as a drag from
// the browser's grid ends.
void DropOnView(const QString& item, const QPoint& at) {
  QWindow* window = ViewWindow();
  ASSERT_NE(window, nullptr);
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(ArtBrowser::kItemMimeType), item.toUtf8());
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the view refused the library item";
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  EXPECT_TRUE(drop.isAccepted());
}

bool RunPoolWizard(AppWin& frame) {
  bool finished = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr) return;
    poll.stop();
    wizard->OnNext();
    wizard->OnNext();
    wizard->OnFinish();
    finished = true;
  });
  poll.start(50);
  const bool triggered = Trigger(frame, kCmdPoolWizard);
  poll.stop();
  return triggered && finished && Frames(2);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  const QSize size = GetView()->ClientSize();

  ASSERT_TRUE(frame.OnCommand(kCmdPlant)) << "\"Plant\" starts nothing";
  ASSERT_TRUE(Frames(2));
  const QString chosen = ChoosePlantInBrowser(frame);
  ASSERT_FALSE(chosen.isEmpty());
  ASSERT_TRUE(GetFileBaseName(chosen).contains(kSearch, Qt::CaseInsensitive));

  ClickInView(QPoint(size.width() / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Plant>().size(), 1u) << "the click placed no plant";
  EXPECT_EQ(SceneObjectsOf<Plant>()[0]->GetModelName().compare(chosen, Qt::CaseInsensitive), 0);

  DropOnView(chosen, QPoint(size.width() * 2 / 3, size.height() / 2));
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Frames(2));
  std::vector<Plant*> plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 2u) << "the drop placed no plant";
  EXPECT_EQ(plants[1]->GetModelName().compare(chosen, Qt::CaseInsensitive), 0);
  Point3 first, second;
  plants[0]->GetCenter(first);
  plants[1]->GetCenter(second);
  EXPECT_GT(std::abs(second.x - first.x), 1.0f) << "both plants stand at one spot";

  ASSERT_TRUE(RunPoolWizard(frame)) << "the pool wizard did not run";
  ASSERT_EQ(SceneObjectsOf<Pool>().size(), 1u) << "the pool wizard added no pool";

  ASSERT_TRUE(SaveAndReopen(app, path));
  plants = SceneObjectsOf<Plant>();
  int ofChosen = 0;
  for (Plant* plant : plants)
    if (plant->GetModelName().compare(chosen, Qt::CaseInsensitive) == 0) ++ofChosen;
  EXPECT_EQ(ofChosen, 2);
  EXPECT_EQ(SceneObjectsOf<Pool>().size(), 1u);
  done = true;
}

}  // namespace

TEST(LibraryBrowserInTheProgram, SearchAddByDoubleClickAndDropRunThePoolWizardSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/library.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
