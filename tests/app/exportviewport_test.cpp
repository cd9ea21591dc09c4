// "Export Viewport to File..." in Hortane Pro, run whole: the file is asked
// for first, then "Export to File Settings" takes a resolution from its
// list, and the picture is written at that size in the chosen format with
// the view's shape. During the walkthrough the screen-shot key opens
// "Render Screen Shot Settings" instead, whose style, size and quality OK
// stores before the picture is written.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QTimer>
#include <cmath>

#include "programfixture.h"
#include "app/filedialogs.h"
#include "app/rendertofiledlg.h"
#include "app/screenshotdlg.h"
#include "app/settings.h"
#include "render/device.h"
#include "ui/combobox.h"

namespace {

constexpr int kCmdExportViewport = 1050;
constexpr int kCmdWalkthrough = 5103;

// What the settings dialog saw and chose.
struct Answered {
  QString dialog;
  int width = 0;
  int height = 0;
};

// Answers the next settings dialog of the picture: the resolution entry
// (and in the walkthrough the style) chosen, then OK.
void AnswerPictureSettings(Answered& answered, int entry, int style) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, &answered, entry, style] {
    auto* dialog = dynamic_cast<RenderToFileDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    answered.dialog = dialog->objectName();
    dialog->GetResolutionBox()->setCurrentIndex(entry);
    dialog->OnResolutionChosen(entry);
    if (auto* shot = dynamic_cast<RenderScreenShotDlg*>(dialog); shot && style >= 0) {
      shot->GetStyleBox()->setCurrentIndex(style);
    }
    dialog->accept();
    answered.width = dialog->GetWidth();
    answered.height = dialog->GetHeight();
  });
  poll->start();
}

// The shape of what the device presents, as the picture takes it.
float PresentedAspect() {
  const ScreenRect rect = GetDevice()->GetViewportRect();
  return static_cast<float>(rect.Width()) / static_cast<float>(std::max(rect.Height(), 1));
}

void ExpectPicture(const QString& path, const QByteArray& format, int width, int height) {
  ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), format);
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(width, height));
}

void SendKey(QEvent::Type type, int key) {
  QWidget* focus = GetView()->GetViewport()->FocusWidget();
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(focus, &event);
}

void Drive(App& app, const QString& designPath, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetFullScreenLivewalk(false);
  settings->SetImprovedWater(false);
  // No light baking either: with two cores shared by several test batches
  // it would hold the walk's first frames for minutes.
  settings->shadowQuality = 0;
  // A small window keeps software OpenGL quick.
  frame.showNormal();
  frame.resize(560, 420);
  ASSERT_TRUE(Frames(3));

  const QString folder = QFileInfo(designPath).absolutePath();
  QString answerPath;
  int prompts = 0;
  // The real dialogs come back however the test ends.
  struct RunnerScope {
    FileDialogRunner previous;
    ~RunnerScope() { SetFileDialogRunner(previous); }
  } scope{SetFileDialogRunner([&](const FileDialogRequest& request) {
    ++prompts;
    EXPECT_TRUE(request.save);
    return FileDialogAnswer{true, answerPath, 1};
  })};

  // Outside the walkthrough: the second entry, 1024 wide at the view's
  // shape.
  answerPath = folder + QStringLiteral("/viewport.png");
  Answered answered;
  AnswerPictureSettings(answered, 1, -1);
  ASSERT_TRUE(Trigger(frame, kCmdExportViewport, kSlowFrameMs)) << "Export Viewport to File... is not there";
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(answered.dialog, QStringLiteral("RenderToFileDlg"));
  const QSize expected = RenderToFileDlg::FitResolution(1024, 1024, PresentedAspect());
  EXPECT_EQ(QSize(answered.width, answered.height), expected);
  ExpectPicture(answerPath, "png", expected.width(), expected.height());

  // A cancelled file prompt writes nothing and opens no settings.
  prompts = 0;
  answerPath.clear();
  const FileDialogRunner choosing = SetFileDialogRunner([&](const FileDialogRequest&) {
    ++prompts;
    return FileDialogAnswer{false, QString(), 1};
  });
  ASSERT_TRUE(Trigger(frame, kCmdExportViewport, kSlowFrameMs));
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  SetFileDialogRunner(choosing);

  // The walkthrough's screen shot asks with the style as well.
  QTimer::singleShot(300, [] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->accept();
    }
  });
  ASSERT_TRUE(Trigger(frame, kCmdWalkthrough, kSlowFrameMs)) << "no live walkthrough command";
  Scene* scene = GetScene();
  ASSERT_TRUE(scene->IsWalkthroughRunning());
  ASSERT_TRUE(Frames(3, kSlowFrameMs));

  prompts = 0;
  answerPath = folder + QStringLiteral("/walk.jpg");
  Answered walked;
  AnswerPictureSettings(walked, 0, 7);
  SendKey(QEvent::KeyPress, Qt::Key_F5);
  SendKey(QEvent::KeyRelease, Qt::Key_F5);
  ASSERT_TRUE(Frames(2, kSlowFrameMs));
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(walked.dialog, QStringLiteral("RenderScreenShotDlg"));
  EXPECT_EQ(settings->renderToFileStyle, 7);
  const QSize small = RenderToFileDlg::FitResolution(512, 512, PresentedAspect());
  EXPECT_EQ(QSize(walked.width, walked.height), small);
  ExpectPicture(answerPath, "jpeg", small.width(), small.height());

  SendKey(QEvent::KeyPress, Qt::Key_Escape);
  SendKey(QEvent::KeyRelease, Qt::Key_Escape);
  ASSERT_TRUE(Frames(3, kSlowFrameMs));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  done = true;
}

}  // namespace

TEST(ExportViewportInTheProgram, ThePictureIsWrittenAtTheChosenSize) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/garden.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
