#pragma once
// What the program tests share: a home folder of their own, the widget
// application of a program started as the user starts it, and the texts of
// the program's log.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>

#include "util/logfile.h"

// Points HOME and the configuration and data folders at `home`; the
// documents folder follows HOME.
inline void SetTestHome(const QString& home) {
  setenv("HOME", home.toUtf8().constData(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8().constData(), 1);
}

// A new temporary folder made the home folder.
class TestHome {
 public:
  TestHome() { SetTestHome(dir_.path()); }
  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The widget application of the Pro program in a home folder of its own;
// the test makes the program itself.
struct ProgramStart {
  TestHome home;
  int argc = 1;
  char name[12] = "hortane-pro";
  char* argv[2] = {name, nullptr};
  QApplication qapp{argc, argv};
};

// The log's lines without their "hh:mm:ss " stamps; a line without its
// stamp is kept, marked UNSTAMPED.
inline QStringList LogTexts() {
  QFile in(LogFile::Path());
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.readAll();
  if (bytes.size() < 2) return {};
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
  QStringList texts;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (!stamp.match(line).hasMatch()) {
      texts << QStringLiteral("UNSTAMPED ") + line;
      continue;
    }
    texts << line.mid(9);
  }
  return texts;
}
