// The program started with the software renderer forced: the view draws
// through the software device, and the first design is on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "programfixture.h"
#include "render/swdevice.h"

namespace {

// What the program shows once it runs: the view's frame, drawn by the
// software device.
void CheckFirstFrame(App& app, bool forced, bool& done) {
  auto* device = dynamic_cast<SwDevice*>(GetDevice());
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsLowEnd());
  AppWin* frame = app.GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // A small window keeps the frames quick.
  frame->showNormal();
  frame->resize(560, 420);
  frame->activateWindow();
  ASSERT_TRUE(Frames(3, kSlowFrameMs)) << "the program draws no frames";

  const QImage picture = device->ReadBackBuffer();
  ASSERT_FALSE(picture.isNull());
  const ScreenRect client = GetView()->GetViewport()->GetClientRect();
  EXPECT_EQ(picture.size(), QSize(client.Width(), client.Height()));
  // The design's ground covers most of the view: most pixels are not the
  // clear colour.
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFFu) != (Viewport::kClearColour & 0xFFFFFFu)) ++drawn;
    }
  }
  EXPECT_GT(drawn, picture.width() * picture.height() / 2);

  const QStringList log = LogTexts();
  EXPECT_TRUE(log.contains(QStringLiteral("Software renderer: Creating device.")));
  // Forced, the hardware device is not even tried; else it was tried and
  // failed first.
  EXPECT_EQ(log.contains(QStringLiteral("Hardware renderer: Creating device.")), !forced);
  done = true;
}

// Starts the program with the arguments and checks its first frame.
void RunAndCheck(int argc, char** argv, bool forced) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  const int code = RunProgram(Edition::Pro, argc, argv, [&done, forced](QMainWindow* window) {
    QTimer::singleShot(200, window, [&done, forced, window] {
      CheckFirstFrame(*App::Get(), forced, done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done) << "the check stopped early";
}

}  // namespace

TEST(SoftwareDevice, TheSoftwareSwitchDrawsTheFirstDesignInMemory) {
  char name[] = "hortane-pro";
  char software[] = "-software";
  char* argv[] = {name, software, nullptr};
  RunAndCheck(2, argv, true);
}

// A display whose OpenGL stops below 3.3 (Mesa told to offer 3.0 at most):
// the hardware device cannot be made and the view falls back by itself.
TEST(SoftwareDevice, WithoutOpenGl33TheViewFallsBackToTheSoftwareDevice) {
  const QByteArray previous = qgetenv("MESA_GL_VERSION_OVERRIDE");
  qputenv("MESA_GL_VERSION_OVERRIDE", "3.0");
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  RunAndCheck(1, argv, false);
  if (previous.isEmpty()) {
    qunsetenv("MESA_GL_VERSION_OVERRIDE");
  } else {
    qputenv("MESA_GL_VERSION_OVERRIDE", previous);
  }
}
