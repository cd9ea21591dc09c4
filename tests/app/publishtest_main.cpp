// The main of the publishing tests: one widget application for the whole
// run, made as the program makes it for the web view (shared GL contexts),
// with the profile in a temporary folder. Chromium's sandbox cannot run in
// the test containers (root, no user namespaces): it is switched off here,
// for the tests only.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/cformat.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
  // No secret store in the tests: nothing may reach the user's keyring.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", config.path().toUtf8().constData(), 1);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  platform::ForceCNumericLocale();
  return RUN_ALL_TESTS();
}
