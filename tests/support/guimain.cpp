// The main of the headless test binaries that draw text or pictures: a GUI
// application on the offscreen platform (fonts and glyph rasterising need
// one; no screen is ever opened), the C numeric locale and the font
// substitutes, as the programs set them up.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/cformat.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  platform::ForceCNumericLocale();
  platform::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
