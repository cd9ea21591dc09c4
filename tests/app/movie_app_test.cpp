// A walkthrough movie recorded in Hortane Pro, run whole: a short camera
// path is drawn with "Livewalk Camera", the scene records the walk along it
// into a WMV file, the movie-done dialog is answered, and the file is read
// back with ffprobe; the settings the recording changed are as before.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/frameloop.h"
#include "app/moviedonedlg.h"
#include "app/settings.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "objects/general/camerapathmotion.h"
#include "objects/general/livewalkcamera.h"
#include "platform/messagebox.h"

namespace {

constexpr int kCmdLivewalkCamera = 1527;

QString Ffprobe() { return QStandardPaths::findExecutable(QStringLiteral("ffprobe")); }

// codec_type → codec_name and frames counted, of the file's streams.
QJsonArray ProbeStreams(const QString& path) {
  QProcess probe;
  probe.start(Ffprobe(), {QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                          QStringLiteral("-of"), QStringLiteral("json"), path});
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return {};
  return QJsonDocument::fromJson(probe.readAllStandardOutput())
      .object()
      .value("streams")
      .toArray();
}

QJsonObject StreamOf(const QJsonArray& streams, const QString& type) {
  for (const QJsonValue& value : streams) {
    if (value.toObject().value("codec_type").toString() == type) return value.toObject();
  }
  return {};
}

// Answers the modal dialogs that come up (the movie-done dialog, the abort
// warning) with OK; the movie-done dialog's frame count is kept.
void AnswerDialogs(int* answered, QString* framesShown) {
  QTimer* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [answered, framesShown] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
      if (auto* done = dynamic_cast<MovieDoneDlg*>(dialog)) {
        *framesShown = done->GetItemText(MovieDoneDlg::kFramesId);
      }
      ++*answered;
      dialog->accept();
    }
  });
  timer->start(200);
}

void Drive(App& app, const QString& designPath, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetFullScreenLivewalk(true);
  settings->soundVolume = 0;
  settings->movieRes = QSize(96, 64);
  settings->movieFps = 25.0f;
  settings->movieRenderQuality = 0;
  frame.showNormal();
  frame.resize(560, 420);
  ASSERT_TRUE(Frames(3));

  // A short path: three points a little apart.
  ASSERT_TRUE(Trigger(frame, kCmdLivewalkCamera, kSlowFrameMs)) << "no live \"Livewalk Camera\" menu item";
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 50 / 100, size.height() * 50 / 100), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 52 / 100, size.height() * 50 / 100), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 52 / 100, size.height() * 52 / 100), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<LivewalkCamera*> cameras = SceneObjectsOf<LivewalkCamera>();
  ASSERT_EQ(cameras.size(), 1u) << "the clicks made no camera path";
  LivewalkCamera* camera = cameras[0];
  // Each frame is drawn twice on software OpenGL (the window and the
  // movie): a walk of 30 inches keeps the movie to about a hundred frames.
  std::vector<Point3> points;
  camera->GetShape()->GetFirstCurvePoints(points);
  ASSERT_FALSE(points.empty());
  const std::vector<Point3> shortWalk = {points[0], points[0] + Point3(30.0f, 0.0f, 0.0f)};
  camera->SetPathPoints(shortWalk, std::vector<int32_t>(shortWalk.size(), kPointLine), false);
  // Without slowing down at the end the walk takes about a second.
  camera->GetShape()->SetPointParam(kCameraParamDecelerate, 0.0f, true);
  settings->SetLWCameraName(camera->GetName());
  settings->lwType = 0;

  int answered = 0;
  QString framesShown;
  AnswerDialogs(&answered, &framesShown);
  Scene* scene = GetScene();
  const QString folder = QFileInfo(designPath).absolutePath();
  // The AVI writer takes the same path through the scene; its files are
  // checked by the writers' own tests.
  for (const char* name : {"walk.wmv"}) {
    SCOPED_TRACE(name);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    const int answeredBefore = answered;
    const qsizetype renderLinesBefore = LogTexts().filter(QStringLiteral("Rendering high-res")).size();
    ASSERT_TRUE(scene->Walkthrough().StartMovieRecording(path, nullptr, camera));
    EXPECT_TRUE(scene->IsWalkthroughRunning());
    EXPECT_FLOAT_EQ(app.GetFrameLoop()->GetFixedFrameStep(), 1.0f / 25.0f);
    EXPECT_FALSE(settings->fullScreenLivewalk) << "the movie walks in the window";
    // The walk along the path, then the movie-done dialog.
    QElapsedTimer clock;
    clock.start();
    while ((scene->Walkthrough().IsRecordingMovie() || answered == answeredBefore) &&
           clock.elapsed() < kSlowFrameMs * 6) {
      Frames(1, kSlowFrameMs);
    }
    ASSERT_FALSE(scene->Walkthrough().IsRecordingMovie()) << "the movie did not end";
    EXPECT_GT(answered, answeredBefore) << "no movie-done dialog";
    EXPECT_FALSE(scene->IsWalkthroughRunning());
    EXPECT_EQ(app.GetFrameLoop()->GetFixedFrameStep(), 0.0f);
    EXPECT_TRUE(settings->fullScreenLivewalk);
    EXPECT_EQ(settings->lwType, 0);
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("Movie creation finished.")).size() >= 1);
    // The frames are not logged one by one; the walk's views are sound.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("Rendering high-res")).size(), renderLinesBefore);
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("non-invertable")).isEmpty());

    const QJsonArray streams = ProbeStreams(path);
    const QJsonObject video = StreamOf(streams, QStringLiteral("video"));
    ASSERT_FALSE(video.isEmpty()) << "no movie at " << path.toStdString();
    EXPECT_EQ(video.value("width").toInt(), 96);
    EXPECT_EQ(video.value("height").toInt(), 64);
    // Every step of the walk is a frame: 30 inches at 25 frames a second,
    // with the start.
    const int frames = video.value("nb_read_frames").toString().toInt();
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 150);
    EXPECT_EQ(framesShown, QString::number(frames)) << "the movie-done dialog's frame count";
    EXPECT_EQ(video.value("codec_name").toString(),
              QString::fromLatin1(QByteArray(name).endsWith("wmv") ? "wmv2" : "mjpeg"));
    // A WMV movie has a sound track even without a sound (silence); an AVI
    // movie only with one.
    EXPECT_EQ(StreamOf(streams, QStringLiteral("audio")).isEmpty(),
              !QByteArray(name).endsWith("wmv"));

    // A second recording of the name, aborted after a few frames, keeps the
    // first movie as it was and leaves no temporary file.
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const int answeredBeforeAbort = answered;
    ASSERT_TRUE(scene->Walkthrough().StartMovieRecording(path, nullptr, camera));
    Frames(3, kSlowFrameMs);
    ASSERT_TRUE(scene->Walkthrough().IsRecordingMovie());
    scene->Walkthrough().AbortMovie();
    clock.restart();
    while ((scene->Walkthrough().IsRecordingMovie() || answered == answeredBeforeAbort) &&
           clock.elapsed() < kSlowFrameMs * 6) {
      Frames(1, kSlowFrameMs);
    }
    ASSERT_FALSE(scene->Walkthrough().IsRecordingMovie());
    EXPECT_EQ(answered, answeredBeforeAbort + 1) << "only the abort warning";
    EXPECT_EQ(LogTexts().filter(QStringLiteral("Movie creation finished.")).size(), 1);
    EXPECT_EQ(LogTexts().filter(QStringLiteral("Movie creation aborted.")).size(), 1);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.readAll() == firstBytes) << "the first movie was changed";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("non-invertable")).isEmpty());
  }

  // A movie that cannot be written says why, once.
  QStringList shown;
  const platform::MessageBoxHandler previousBoxes =
      platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
        shown.append(request.text);
        return platform::kIdOk;
      });
  const QString nowhere = folder + QStringLiteral("/gone/walk.wmv");
  EXPECT_FALSE(scene->Walkthrough().StartMovieRecording(nowhere, nullptr, camera));
  platform::SetMessageBoxHandler(previousBoxes);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Error writing %1. Make sure the path and filename "
                                              "are correct.")
                                   .arg(nowhere)});
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  done = true;
}

}  // namespace

TEST(MovieInTheProgram, RecordsTheWalkAlongACameraPath) {
  if (Ffprobe().isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/garden.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
