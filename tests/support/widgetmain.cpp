// The main of the widget test binaries: a QApplication (offscreen unless a
// display is there) and the C numeric locale, as the programs set it up.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/cformat.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::ForceCNumericLocale();
  platform::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
