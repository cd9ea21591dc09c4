// Writes the generated content of the data folder:
//   hortane_contentgen <data folder>
// Exits with 1 and lists what failed when any file could not be made.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "content/contentgen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hortane_contentgen <data folder>\n");
    return 2;
  }
  // Drawing text and pictures needs a GUI application, never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList failures;
  const bool ok = GenerateAll(QString::fromLocal8Bit(argv[1]), &failures);
  for (const QString& failure : failures) std::fprintf(stderr, "%s\n", qPrintable(failure));
  return ok ? 0 : 1;
}
