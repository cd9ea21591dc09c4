// The library browser's information panel and status line in Hortane Pro,
// run whole: the plant tool's picture picker opens the browser; a click on
// an item's cell shows the item in the information panel (its name, and the
// rows of its information entry) and the library's own name for it in the
// status line, never where the file lies on this machine.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "objects/plants/plant.h"
#include "ui/artbrowser.h"
#include "ui/artinfo.h"
#include "ui/artthumbnails.h"
#include "ui/plantpropdlg.h"
#include "ui/statics.h"
#include "ui/textureoptions.h"
#include "ui/uicontrol.h"
#include "ui/uipickers.h"
#include "util/paths.h"

namespace {

constexpr int kCmdPlant = 1525;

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

// Pixels of the widget's picture that are neither white nor the frame's
// grey: the text drawn on the panel.
int InkedPixels(QWidget& widget) {
  const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int inked = 0;
  for (int y = 4; y < picture.height() - 4; ++y) {
    for (int x = 4; x < picture.width() - 4; ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (qRed(pixel) < 160 && qGreen(pixel) < 160 && qBlue(pixel) < 160) ++inked;
    }
  }
  return inked;
}

void CheckSelection(ArtBrowser& browser) {
  ArtThumbnails* grid = browser.Thumbnails();
  ASSERT_NE(grid, nullptr);
  ASSERT_FALSE(grid->Paths().isEmpty()) << "the browser lists no plant pictures";
  const int index = static_cast<int>(grid->Paths().size() > 1 ? 1 : 0);
  const QPoint at = CellPoint(*grid, index);
  ASSERT_GE(at.x(), 0) << "the cell is not on the page";
  ArtInfo* info = browser.Info();
  ASSERT_NE(info, nullptr);
  const int inkedBefore = InkedPixels(*info);
  QTest::mouseClick(grid, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  const QString item = MakePathRelative(grid->Paths()[index]);

  // The panel shows the item: its name below the header, and the rows of
  // a plant picture's entry.
  ASSERT_TRUE(info->isVisible()) << "the information panel is hidden";
  EXPECT_GT(info->height(), 40) << "the information panel has no room";
  const ArtInfo::Content& content = info->GetContent();
  EXPECT_EQ(content.header, QStringLiteral("Current Selection:"));
  EXPECT_FALSE(content.displayName.isEmpty());
  EXPECT_FALSE(content.labels.isEmpty()) << "no rows for " << item.toStdString();
  EXPECT_GT(InkedPixels(*info), inkedBefore + 50) << "the panel shows nothing more than before";

  // The status line names the item as the library does. (The controls
  // have no meta-objects of their own: found by their type.)
  std::vector<Static*> texts;
  for (QWidget* child : browser.findChildren<QWidget*>()) {
    if (auto* text = dynamic_cast<Static*>(child)) texts.push_back(text);
  }
  Static* line = nullptr;
  for (Static* each : texts) {
    if (each->GetText() == item) line = each;
  }
  EXPECT_NE(line, nullptr) << "no status line shows " << item.toStdString();
  const QString file = NormalizeDataPath(item);
  ASSERT_NE(file, item);
  for (Static* each : texts) {
    EXPECT_FALSE(each->GetText().contains(file))
        << "a text shows the file's place on this machine: " << each->GetText().toStdString();
  }
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_TRUE(frame.OnCommand(kCmdPlant)) << "\"Plant\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<PlantPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the plant tool shows no options";
  auto* pickers = dynamic_cast<UIModelPicture*>(options->FindControl(Plant::kPropModel));
  ASSERT_NE(pickers, nullptr) << "the model row is no model-or-picture picker";
  TextureOptionsButton* button = nullptr;
  for (QWidget* child : pickers->GetActivePicker()->findChildren<QWidget*>())
    if (!button) button = dynamic_cast<TextureOptionsButton*>(child);
  ASSERT_NE(button, nullptr) << "the picture picker has no options button";

  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* browser = dynamic_cast<ArtBrowser*>(QApplication::activeModalWidget());
    if (browser == nullptr) return;
    poll.stop();
    seen = true;
    // Let the browser lay itself out and paint once, as the user sees it.
    QTest::qWait(200);
    CheckSelection(*browser);
    browser->reject();
  });
  poll.start(50);
  button->RunCommand(TextureOptionsButton::kChange);
  poll.stop();
  EXPECT_TRUE(seen) << "the picture picker opened no library browser";
  done = true;
}

}  // namespace

TEST(LibraryBrowserInTheProgram, ASelectedItemShowsItsInformationAndItsLibraryName) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/library.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
