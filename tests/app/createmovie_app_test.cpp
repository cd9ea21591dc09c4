// "Create Movie..." in Hortane Pro, run whole. Without a walkthrough camera
// the command offers the tool that adds one and records nothing. With a
// camera path in the design, the movie dialog asks for the file, OK stores
// the choices in the design's settings and hands the file, the compression
// options and the chosen camera to the scene's recording; once the
// recording has ended, "Finished Creating Movie" reports it over the main
// window, and its upload explains itself with the text of the data folder.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "programfixture.h"
#include "app/createmoviedlg.h"
#include "app/filedialogs.h"
#include "app/moviedonedlg.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "objects/general/livewalkcamera.h"
#include "platform/messagebox.h"
#include "ui/combobox.h"
#include "util/timer.h"

namespace {

constexpr int kCmdCreateMovie = 1002;

// What the scene handed the recorder.
struct Recorded {
  int begun = 0;
  QString path;
  bool options = false;
  Object* camera = nullptr;
  // The walkthrough cameras marked active when the recording began.
  QStringList active;
  int finished = 0;
};
Recorded gRecorded;

// A recorder that takes one frame and ends the recording there.
class OneFrameRecorder : public MovieRecorder {
 public:
  bool Begin(const QString& path, const MovieOptions* options, Object* camera) override {
    ++gRecorded.begun;
    gRecorded.path = path;
    gRecorded.options = options != nullptr;
    gRecorded.camera = camera;
    for (LivewalkCamera* path : SceneObjectsOf<LivewalkCamera>())
      if (path->IsActive()) gRecorded.active.append(path->GetName());
    start_ = GetTimeMs();
    return true;
  }
  bool TakeFrame() override {
    ++frames_;
    return false;
  }
  bool Finish() override {
    ++gRecorded.finished;
    return true;
  }
  void Abandon() override {}
  bool IsCancelled() const override { return false; }
  int GetFrameCount() const override { return frames_; }
  float GetFramesPerSecond() const override { return 30.0f; }
  uint32_t GetStartTimeMs() const override { return start_; }
  double GetLength() const override { return frames_ / 30.0; }
  int64_t GetFileSize() const override { return 1048577; }
  void ShowAbortMessage() override {}

 private:
  int frames_ = 0;
  uint32_t start_ = 0;
};

std::unique_ptr<MovieRecorder> MakeOneFrameRecorder(MovieKind) {
  return std::make_unique<OneFrameRecorder>();
}

LivewalkCamera* AddCameraPath(const QString& name) {
  auto* camera = static_cast<LivewalkCamera*>(
      ControlTable::Current()->CreateControl(kClassLivewalkCamera));
  if (!camera) return nullptr;
  camera->SetName(name);
  const std::vector<Point3> points = {{0, 60, 0}, {240, 60, 0}, {240, 60, 240}};
  camera->SetPathPoints(points, std::vector<int32_t>(points.size(), kPointLine), false);
  GetScene()->AddObject(*camera, true);
  return camera;
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetFullScreenLivewalk(false);
  Scene* scene = GetScene();
  frame.showNormal();
  frame.resize(560, 420);
  ASSERT_TRUE(Frames(2));

  const MovieRecorderMaker previousMaker = SetMovieRecorderMaker(&MakeOneFrameRecorder);
  gRecorded = Recorded();
  const QString moviePath = QDir::homePath() + QStringLiteral("/garden walk.wmv");
  int filePrompts = 0;
  const FileDialogRunner previousRunner =
      SetFileDialogRunner([&](const FileDialogRequest& request) {
        ++filePrompts;
        FileDialogAnswer answer;
        answer.accepted = request.save;
        answer.path = moviePath;
        return answer;
      });

  // No camera: the question, answered Yes, leads to the camera tool.
  QStringList asked;
  const platform::MessageBoxHandler previousBoxes =
      platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
        asked.append(request.text);
        return platform::kIdYes;
      });
  ASSERT_TRUE(Trigger(frame, kCmdCreateMovie, kSlowFrameMs)) << "no enabled Create Movie command";
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(filePrompts, 0);
  EXPECT_EQ(gRecorded.begun, 0);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassAddLivewalkCameraTool);
  scene->SetTool(kClassMoveTool);
  ASSERT_TRUE(Frames(2));

  // With a camera path: the dialog opens after the file prompt; OK records.
  LivewalkCamera* front = AddCameraPath(QStringLiteral("Front Path"));
  LivewalkCamera* back = AddCameraPath(QStringLiteral("Back Path"));
  ASSERT_TRUE(front && back);
  settings->lwCameraName = QStringLiteral("Gone Path");
  settings->movieRes = QSize(1000, 700);
  ASSERT_TRUE(Frames(2));

  QString customShown;
  QString doneSize;
  QString helpText;
  bool movieDialogSeen = false;
  bool doneDialogSeen = false;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = dynamic_cast<CreateMovieDlg*>(modal)) {
      movieDialogSeen = true;
      customShown = static_cast<ComboBox*>(dialog->GetResolutionCombo())->GetCustomText();
      // The remembered camera is gone: the list shows the first by name.
      dialog->GetCameraCombo()->setCurrentIndex(
          dialog->GetCameraCombo()->findText(QStringLiteral("Front Path")));
      dialog->OnResolutionChange(1);  // 640 x 480
      dialog->accept();
    } else if (auto* done = dynamic_cast<MovieDoneDlg*>(modal)) {
      doneDialogSeen = true;
      doneSize = done->GetItemText(MovieDoneDlg::kSizeId);
      // Upload shows the explanation from the data folder first.
      QTimer::singleShot(100, [&] {
        if (auto* help = dynamic_cast<YouTubeMsg*>(QApplication::activeModalWidget())) {
          helpText = help->GetText();
          help->accept();
        }
      });
      done->OnUpload();
      done->accept();
    }
  });
  answer.start();
  ASSERT_TRUE(Trigger(frame, kCmdCreateMovie, kSlowFrameMs));
  EXPECT_TRUE(movieDialogSeen);
  EXPECT_EQ(filePrompts, 1);
  EXPECT_EQ(customShown, QStringLiteral("1000 x 700"));
  EXPECT_EQ(settings->movieRes, QSize(640, 480));
  EXPECT_EQ(settings->lwCameraName, QStringLiteral("Front Path"));
  EXPECT_EQ(gRecorded.active, QStringList{QStringLiteral("Front Path")});
  EXPECT_EQ(gRecorded.begun, 1);
  EXPECT_EQ(gRecorded.path, moviePath);
  EXPECT_TRUE(gRecorded.options);
  EXPECT_EQ(gRecorded.camera, front);

  // The recording ends on its first frame; the next update reports it.
  for (int i = 0; i < 20 && !doneDialogSeen; ++i) Frames(1, kSlowFrameMs);
  answer.stop();
  EXPECT_EQ(gRecorded.finished, 1);
  EXPECT_TRUE(doneDialogSeen) << "no movie-done dialog";
  EXPECT_EQ(doneSize, QStringLiteral("1 MB"));
  EXPECT_TRUE(helpText.contains(QStringLiteral("Uploading your movie"))) << helpText.toStdString();
  EXPECT_FALSE(helpText.contains(QStringLiteral("[UPLOADPAGE]")));
  EXPECT_FALSE(helpText.contains(QStringLiteral("\\rtf")));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_FALSE(scene->Walkthrough().IsRecordingMovie());

  platform::SetMessageBoxHandler(previousBoxes);
  SetFileDialogRunner(previousRunner);
  SetMovieRecorderMaker(previousMaker);
  done = true;
}

}  // namespace

TEST(CreateMovieInTheProgram, TheDialogStartsTheRecordingAndReportsIt) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/garden.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
