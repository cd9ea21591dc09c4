// Preview windows: their frames, the preview they hold, the tooltip text,
// the hover highlight and the clicks they pass to their parent.

#include "ui/previewwnd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "ui/previewmgr.h"
#include "util/paths.h"

namespace {

// A parent that records the presses it is sent.
class ClickParent : public QWidget {
 public:
  // The point is in the parent's own coordinates, as the event delivers it.
  struct Press {
    QPoint point;
    Qt::MouseButton button;
  };
  std::vector<Press> presses;

 protected:
  // The base handler isn't called, since it would mark the press as ignored; here the press stays
  // accepted and goes no further up.
  void mousePressEvent(QMouseEvent* event) override {
    presses.push_back({event->position().toPoint(), event->button()});
  }
};

// A press and a release of the button at the point of the widget.
void Click(QWidget& widget, Qt::MouseButton button, QPoint point = QPoint(10, 10)) {
  // A press lists its button among those still held, while the release below passes NoButton,
  // because by then nothing is down.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    button, button, Qt::NoModifier);
  // sendEvent delivers synchronously, so whatever the click causes has happened by the time Click
  // returns.
  QCoreApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point),
                      widget.mapToGlobal(QPointF(point)), button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

// Puts the fixture's own file and preview managers in place of the global ones for the length of
// one test and gives the windows a parent that records clicks. The destructor body undoes this
// before the members are destroyed, so the globals are not left pointing at dead managers.
class PreviewWindowTest : public testing::Test {
 protected:
  PreviewWindowTest() {
    // Each entry is an id, a tab, the text and a newline; these two texts are the ones the tooltip
    // test expects.
    platform::AddStrings(QStringLiteral("1808\t(Click to change)\n6553\t(File not found)\n"));
    previousFiles_ = SetSuperFileMgr(&files_);
    previousPreviews_ = SetPreviewMgr(&previews);
    // Previews of the pictures' own colour, exactly.
    previews.SetRenderer(PreviewMgr::Kind::kTexture, [](const QString& name, bool) {
      const QImage source(NormalizeDataPath(name));
      // A picture that can't be read yields a null image instead of a pixel read from nothing.
      if (source.isNull()) return QImage();
      QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
      // WritePicture fills a picture with one colour, so its first pixel stands for the whole and
      // no scaling can blur the value the tests compare.
      picture.fill(source.pixel(0, 0));
      return picture;
    });
    parent.resize(400, 300);
  }
  ~PreviewWindowTest() override {
    PreviewWindow::SetFileExistsTest({});
    // The browse function is static and the wizard test's lambda refers to that test's locals, so
    // it must not outlive the test.
    WizardStyleWindow::SetBrowseFunction({});
    SetPreviewMgr(previousPreviews_);
    SetSuperFileMgr(previousFiles_);
  }

  // The parts are joined without a separator, so programFolder has to end in one.
  QString Program(const QString& relative) const { return app_.programFolder + relative; }

  // A failed ASSERT leaves only this helper; the calling test runs on without the picture.
  void WritePicture(const QString& relative, QRgb colour) {
    const QString path = Program(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
  }

  // Members are destroyed in reverse order: the parent goes first, then the preview manager, the
  // file manager and the application.
  FakeApp app_;
  SuperFileMgr files_;
  PreviewMgr previews;
  ClickParent parent;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
  PreviewMgr* previousPreviews_ = nullptr;
};

TEST_F(PreviewWindowTest, FrameStylesSetTheWindowAndPictureRectangles) {
  struct Case {
    int style;
    QSize window;
    // The frame counts the label, the window does not: in style 1 the label starts at 5 + 112 =
    // 117 and ends at 133, past the window's 122 but within the frame's 137.
    QSize frame;
    QRect picture;
    QRect label;
  };
  const std::vector<Case> cases = {
      {0, QSize(86, 86), QSize(86, 86), QRect(5, 5, 76, 76), QRect()},
      {1, QSize(122, 122), QSize(122, 137), QRect(5, 5, 112, 112), QRect(5, 117, 112, 16)},
      {2, QSize(122, 122), QSize(122, 122), QRect(5, 5, 112, 112), QRect()},
  };
  for (const Case& c : cases) {
    PreviewWindow window(c.style);
    ASSERT_TRUE(window.Create(&parent, QPoint(10, 20), 700 + c.style));
    EXPECT_EQ(window.geometry(), QRect(QPoint(10, 20), c.window)) << c.style;
    EXPECT_EQ(window.GetFrameSize(), c.frame) << c.style;
    EXPECT_EQ(window.PictureRect(), c.picture) << c.style;
    EXPECT_EQ(window.LabelRect(), c.label) << c.style;
    EXPECT_EQ(window.GetId(), 700 + c.style);
  }

  // In a form's place: the placeholder's rectangle, the placeholder gone.
  QWidget placeholder(&parent);
  // The size deliberately differs from style 2's own 122 x 122, which shows that the placeholder's
  // rectangle wins.
  placeholder.setGeometry(40, 50, 90, 95);
  PreviewWindow window(2);
  ASSERT_TRUE(window.CreateAtItem(&placeholder, 1234));
  EXPECT_EQ(window.geometry(), QRect(40, 50, 90, 95));
  EXPECT_EQ(window.GetId(), 1234);
  // The parent is never shown here, so isVisible() would be false in any case; isVisibleTo tells
  // whether the placeholder itself was hidden.
  EXPECT_FALSE(placeholder.isVisibleTo(&parent));
  EXPECT_FALSE(placeholder.isEnabled());
  EXPECT_FALSE(PreviewWindow(2).Create(nullptr, QPoint(0, 0), 1));
}

TEST_F(PreviewWindowTest, TheItemsPreviewIsHeldUntilTheItemChanges) {
  WritePicture("data/tex/red.png", qRgb(250, 0, 0));
  WritePicture("data/tex/blue.png", qRgb(0, 0, 250));
  // Held by pointer so that the window can be destroyed before the test ends, while the preview
  // manager lives on.
  auto window = std::make_unique<TextureWindow>(2);
  ASSERT_TRUE(window->Create(&parent, QPoint(0, 0), 1));

  window->SetItem(Program("data/tex/red.png"));
  // The full path is stored relative to the program folder, with backslashes.
  EXPECT_EQ(window->GetItem(), "data\\tex\\red.png");
  const int red = window->Preview().Slot();
  ASSERT_GE(red, 0);
  EXPECT_EQ(previews.GetEntryUseCount(red), 1);

  // The same item in other letters: the same handle, no new request.
  window->SetItem("DATA\\TEX\\RED.PNG");
  EXPECT_EQ(window->Preview().Slot(), red);
  EXPECT_EQ(previews.GetEntryUseCount(red), 1);

  // The face shows the picture inside a dark frame.
  const QImage face = window->DrawFace();
  // The mask drops the alpha byte; 250 is 0xFA.
  EXPECT_EQ(face.pixel(60, 60) & 0xFFFFFFu, 0xFA0000u);
  // The picture rectangle of style 2 starts at x = 5, so this is its outermost column, where the
  // frame covers the picture.
  EXPECT_EQ(face.pixel(5, 60) & 0xFFFFFFu, 0x404040u);

  window->SetItem("data\\tex\\blue.png");
  // Changing the item gave the red preview back.
  EXPECT_EQ(previews.GetEntryUseCount(red), 0);
  const int blue = window->Preview().Slot();

  // An empty name holds nothing and shows the bare frame.
  window->SetItem(QString());
  EXPECT_TRUE(window->Preview().IsNull());
  EXPECT_NE(window->DrawFace().pixel(60, 60) & 0xFFFFFFu, 0x0000FAu);

  window->SetItem("data\\tex\\blue.png");
  window.reset();
  // Destroying the window released its handle; an entry still in use would make the lookup below
  // find it.
  previews.PurgeUnused(0, false);
  EXPECT_EQ(previews.FindEntry("data\\tex\\blue.png"), -1);
  EXPECT_EQ(previews.GetEntryUseCount(blue), 0);
}

TEST_F(PreviewWindowTest, TooltipNamesTheItemAndAMissingFile) {
  WritePicture("data/tex/oak bark.png", qRgb(1, 1, 1));
  struct Case {
    QString item;
    QString text;
  };
  const std::vector<Case> cases = {
      {"data\\tex\\oak bark.png", "oak bark (Click to change)"},
      {"data\\tex\\gone.png", "gone (File not found) (Click to change)"},
      {"", "(Click to change)"},
  };
  PreviewWindow window(2);
  ASSERT_TRUE(window.Create(&parent, QPoint(0, 0), 1));
  // None of the cases uses this name, so every SetItem in the loop is a real change of item.
  window.SetItem("data\\tex\\placeholder.png");
  for (const Case& c : cases) {
    window.SetItem(c.item);
    EXPECT_EQ(window.ToolTipText(), c.text) << c.item.toStdString();
    ASSERT_NE(window.GetToolTip(), nullptr);
    // The tooltip object must follow each SetItem without being asked to refresh.
    EXPECT_EQ(window.GetToolTip()->ToolText(), c.text);
    EXPECT_EQ(window.GetToolTip()->ToolRect(), window.rect());
  }
}

TEST_F(PreviewWindowTest, ClicksReachTheParentAtTheWindowsCentre) {
  PreviewWindow window(0);
  ASSERT_TRUE(window.Create(&parent, QPoint(30, 40), 1));
  // Both clicks are off centre on purpose. The window covers 86 x 86 from (30, 40), so its centre
  // is (72, 82) in the parent, whereas Qt passing an ignored press upwards would report (33, 43).
  Click(window, Qt::LeftButton, QPoint(3, 3));
  Click(window, Qt::RightButton, QPoint(70, 70));
  ASSERT_EQ(parent.presses.size(), 2u);
  const QPoint centre = window.geometry().center();
  EXPECT_EQ(parent.presses[0].point, centre);
  EXPECT_EQ(parent.presses[0].button, Qt::LeftButton);
  EXPECT_EQ(parent.presses[1].point, centre);
  EXPECT_EQ(parent.presses[1].button, Qt::RightButton);
}

TEST_F(PreviewWindowTest, StaticWindowsShowThePictureOnly) {
  WritePicture("data/tex/green.png", qRgb(0, 250, 0));
  TextureWindow window(2);
  // The last argument makes the window static.
  ASSERT_TRUE(window.Create(&parent, QPoint(0, 0), 1, true));
  window.SetItem("data\\tex\\green.png");
  EXPECT_EQ(window.GetToolTip(), nullptr);
  EXPECT_TRUE(window.ToolTipText().isEmpty());
  window.TrackHover(true);
  EXPECT_FALSE(window.IsHovering());
  Click(window, Qt::LeftButton);
  // The window has to swallow the press as well as not forward it, because Qt hands an ignored
  // press on to the parent.
  EXPECT_TRUE(parent.presses.empty());
  EXPECT_EQ(window.DrawFace().pixel(60, 60) & 0xFFFFFFu, 0x00FA00u);
}

TEST_F(PreviewWindowTest, HoverFramesThePictureAndDisabledWindowsHideIt) {
  WritePicture("data/tex/grey.png", qRgb(128, 128, 128));
  TextureWindow window(2);
  ASSERT_TRUE(window.Create(&parent, QPoint(0, 0), 1));
  window.SetItem("data\\tex\\grey.png");

  window.TrackHover(true);
  EXPECT_TRUE(window.IsHovering());
  QImage face = window.DrawFace();
  // The highlight is drawn two pixels inside the picture's edge, leaving the dark frame at x = 5
  // as it was.
  EXPECT_EQ(face.pixel(7, 60) & 0xFFFFFFu, 0xFFFF96u);
  EXPECT_EQ(face.pixel(5, 60) & 0xFFFFFFu, 0x404040u);
  window.TrackHover(false);
  EXPECT_EQ(window.DrawFace().pixel(7, 60) & 0xFFFFFFu, 0x808080u);

  window.setEnabled(false);
  window.TrackHover(true);
  EXPECT_FALSE(window.IsHovering());
  face = window.DrawFace();
  // A disabled window draws neither the picture nor its dark frame.
  EXPECT_NE(face.pixel(60, 60) & 0xFFFFFFu, 0x808080u);
  EXPECT_NE(face.pixel(5, 60) & 0xFFFFFFu, 0x404040u);
}

TEST_F(PreviewWindowTest, WizardStyleWindowsBrowseTheirFolder) {
  struct Call {
    QString folder, title, current;
  };
  std::vector<Call> calls;
  // Captured by reference below, so changing it later changes what the next browse returns.
  QString answer = "data\\deck_fence\\fence_style\\picket.sty";
  WizardStyleWindow::SetBrowseFunction(
      [&](const QString& folder, const QString& title, const QString& current) {
        calls.push_back({folder, title, current});
        return answer;
      });
  platform::AddStrings(QStringLiteral("5313\tFence Styles\n"));
  FenceStyle window;
  ASSERT_TRUE(window.Create(&parent, QPoint(0, 0), 1));
  window.SetItem("data\\deck_fence\\fence_style\\rail.sty");

  Click(window, Qt::LeftButton);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].folder, "data\\deck_fence\\fence_style\\");
  EXPECT_EQ(calls[0].title, "Fence Styles");
  EXPECT_EQ(calls[0].current, "data\\deck_fence\\fence_style\\rail.sty");
  EXPECT_EQ(window.GetItem(), answer);
  // A left click on this kind of window opens the browser instead of going to the parent.
  EXPECT_TRUE(parent.presses.empty());

  // Cancelled: the item stays.
  answer.clear();
  // An empty answer stands for a cancelled browse, and Browse is called directly, without a click.
  window.Browse();
  EXPECT_EQ(window.GetItem(), "data\\deck_fence\\fence_style\\picket.sty");
}

}  // namespace
