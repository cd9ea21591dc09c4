// The main of the widget test binaries: a QApplication (offscreen unless a
// display is there) and the C numeric locale, as the programs set it up.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/cformat.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The widgets' tests write the profile (recent files, placement, folder
  // memories, settings): into a temporary configuration folder, never the
  // user's.
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::ForceCNumericLocale();
  platform::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
