// The main of the headless test binaries: a core application (some Qt
// classes want one) and the C numeric locale, as the programs set it up.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/cformat.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  platform::ForceCNumericLocale();
  return RUN_ALL_TESTS();
}
