// Hortane Photo's start as installed: a design named on the command line
// opens, and File > Open Sample... on a fresh install shows the sample
// designs over the sample photographs (copied into the user's empty
// "Sample Landscapes" folder), each opening over its photograph.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdlib>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/filedialogs.h"
#include "app/previewfiledialog.h"
#include "app/settings.h"
#include "core/scene.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kCmdOpenSample = 1014;

QString PhotoProgramFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
         u'/';
}

QStringList ShippedSamples() {
  return QDir(PhotoProgramFolder() + QStringLiteral("data/samples/photo"))
      .entryList({QStringLiteral("*.hzq")}, QDir::Files, QDir::Name);
}

// The stored path of the design's background picture, as a real path.
QString BackPictureFile() {
  const Settings* settings = GetSettings();
  if (settings == nullptr || !settings->GetBackPicture().enabled) return {};
  return QFileInfo(NormalizeDataPath(settings->GetBackPicture().path)).canonicalFilePath();
}

QString PhotographOf(const QString& sampleName) {
  return QFileInfo(PhotoProgramFolder() + QStringLiteral("data/picture2/background/") +
                   QFileInfo(sampleName).completeBaseName() + QStringLiteral(".jpg"))
      .canonicalFilePath();
}

TEST(PhotoStartAppTest, ADesignNamedOnTheCommandLineOpens) {
  const QStringList samples = ShippedSamples();
  ASSERT_FALSE(samples.isEmpty()) << "no sample designs were generated";
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString design = home.path() + QStringLiteral("/My Yard.hzq");
  ASSERT_TRUE(QFile::copy(PhotoProgramFolder() + QStringLiteral("data/samples/photo/") +
                              samples.first(),
                          design));
  QByteArray programName("hortane-photo"), designArg = design.toUtf8();
  char* argv[] = {programName.data(), designArg.data(), nullptr};
  bool checked = false;
  const int code = RunProgram(Edition::Photo, 2, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      [&] {
        ASSERT_TRUE(Frames(2)) << "the program draws no frames";
        Scene* scene = GetScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(QFileInfo(scene->Document().GetDesignPath()).canonicalFilePath(),
                  QFileInfo(design).canonicalFilePath());
        EXPECT_EQ(BackPictureFile(), PhotographOf(samples.first()));
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("My Yard")))
            << window->windowTitle().toStdString();
        checked = true;
      }();
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
}

TEST(PhotoStartAppTest, OpenSampleShowsTheSamplePhotographsOnAFreshInstall) {
  const QStringList samples = ShippedSamples();
  ASSERT_FALSE(samples.isEmpty()) << "no sample designs were generated";
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool checked = false;
  const int code = DrivePhotoProgram([&](App& app) {
    AppWin& frame = *app.GetMainFrame();
    ASSERT_TRUE(Frames(2)) << "the program draws no frames";
    const QString folder = app.GetFolderPath(kFolderSampleScene);
    ASSERT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "not a fresh install";

    // The dialog is asked for the sample folder, which now holds one
    // sample design per sample photograph, each previewed by its
    // photograph; the second sample is chosen.
    FileDialogRequest asked;
    QStringList offered;
    const FileDialogRunner previous =
        SetFileDialogRunner([&](const FileDialogRequest& request) {
          asked = request;
          offered = QDir(request.folder).entryList({QStringLiteral("*.hzq")}, QDir::Files,
                                                   QDir::Name);
          FileDialogAnswer answer;
          answer.accepted = offered.size() > 1;
          if (answer.accepted) answer.path = QDir(request.folder).filePath(offered[1]);
          return answer;
        });
    const bool triggered = Trigger(frame, kCmdOpenSample);
    SetFileDialogRunner(previous);
    ASSERT_TRUE(triggered) << "Open Sample... is not available";
    EXPECT_EQ(QFileInfo(asked.folder).canonicalFilePath(),
              QFileInfo(folder).canonicalFilePath());
    EXPECT_TRUE(asked.preview);
    EXPECT_EQ(offered, samples);
    ASSERT_GT(offered.size(), 1);
    for (const QString& sample : offered) {
      SCOPED_TRACE(sample.toStdString());
      const QImage preview =
          PreviewFileDialog::LoadThumbnail(QDir(folder).filePath(sample), 128, 128);
      ASSERT_FALSE(preview.isNull()) << "the sample has no preview";
      // The photograph fills the preview's middle; white bands above
      // and below it.
      const QImage photo = QImage(PhotographOf(sample)).scaled(128, 96);
      const QColor middle = preview.pixelColor(64, 64);
      const QColor expected = photo.pixelColor(64, 48);
      EXPECT_LE(std::abs(middle.red() - expected.red()) +
                    std::abs(middle.green() - expected.green()) +
                    std::abs(middle.blue() - expected.blue()),
                60);
      EXPECT_EQ(preview.pixelColor(64, 2), QColor(Qt::white));
    }

    // The chosen sample opened over its photograph.
    Scene* scene = GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(QFileInfo(scene->Document().GetDesignPath()).fileName(), offered[1]);
    EXPECT_EQ(BackPictureFile(), PhotographOf(offered[1]));

    // A folder that holds designs is left as it is.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(offered[0])));
    SetFileDialogRunner([](const FileDialogRequest&) { return FileDialogAnswer(); });
    EXPECT_TRUE(Trigger(frame, kCmdOpenSample));
    SetFileDialogRunner(previous);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.hzq")}, QDir::Files).size(),
              samples.size() - 1);
    checked = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
}

}  // namespace
