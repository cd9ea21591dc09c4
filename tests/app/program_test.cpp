#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "programfixture.h"
#include "app/programmain.h"

namespace {

// Runs a program in-process with HOME in a temporary folder, closes its main
// window as soon as it shows, and returns the exit code and window title.
struct ProgramRun {
  int exitCode = -1;
  QString title;
};

ProgramRun RunAndClose(Edition edition, const QString& home) {
  SetTestHome(home);
  // Without a display (the test script provides a virtual one) the window
  // still opens, offscreen.
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ProgramRun run;
  char name[] = "program";
  char* argv[] = {name, nullptr};
  run.exitCode = RunProgram(edition, 1, argv, [&](QMainWindow* window) {
    run.title = window->windowTitle();
    QTimer::singleShot(0, window, &QWidget::close);
  });
  return run;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString DecodeUtf16Le(const QByteArray& bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

}  // namespace

TEST(Programs, EachStartsWithItsTitleWritesItsLogAndQuitsFromItsWindow) {
  struct Case {
    Edition edition;
    const char* name;
    const char* title;
    const char* log;  // in the custom-data folder's temp folder
  };
  const Case cases[] = {
      {Edition::Pro, "Hortane Pro", "Hortane Pro by Quorvane - Untitled", "log.txt"},
      {Edition::Photo, "Hortane Photo", "Hortane Photo by Quorvane - Untitled", "log_photo.txt"},
      {Edition::PicEditor, "Dantrel", "Dantrel", "log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ProgramRun run = RunAndClose(c.edition, home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.title, QString::fromUtf8(c.title));

    QString log = home.path() + "/Documents/" + c.name + "/Custom Data/temp/" + c.log;
    QByteArray bytes = ReadAll(log);
    ASSERT_GE(bytes.size(), 2) << log.toStdString();
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
    QString text = DecodeUtf16Le(bytes);
    EXPECT_TRUE(text.contains("Welcome to Version 1.16 (build ")) << text.toStdString();
    EXPECT_TRUE(text.contains("App directory: '")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Exiting\r\n")) << text.toStdString();
  }
}
