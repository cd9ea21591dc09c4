// Both design programs start on the hardware device with every effect of
// the render-kind table from its own file: the log holds no line of an
// effect that fell back to the default one ("Shader ... not found, loading
// default") and none of an effect without a valid technique.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include "app/programmain.h"
#include "core/scene.h"
#include "programfixture.h"

namespace {

struct StartLog {
  int exitCode = -1;
  bool checked = false;
  QStringList lines;
};

// Starts the edition, lets it draw its first frames (the hardware device
// makes the effects when it is initialised) and keeps its log.
StartLog StartAndReadLog(Edition edition, const char* program) {
  StartLog result;
  TestHome home;
  if (!home.isValid()) return result;
  QByteArray name(program);
  char* argv[] = {name.data(), nullptr};
  result.exitCode = RunProgram(edition, 1, argv, [&result](QMainWindow* window) {
    QTimer::singleShot(200, window, [&result, window] {
      Frames(2);
      result.lines = LogTexts();
      result.checked = true;
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  return result;
}

}  // namespace

TEST(StartupEffects, NeitherDesignProgramLogsAMissingOrBrokenEffect) {
  struct Case {
    Edition edition;
    const char* program;
  };
  const Case cases[] = {{Edition::Pro, "hortane-pro"}, {Edition::Photo, "hortane-photo"}};
  static const QRegularExpression fallback(
      QStringLiteral("^Shader .* not found, loading default$"));
  static const QRegularExpression invalid(QStringLiteral("does not contain any valid techniques"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const StartLog log = StartAndReadLog(c.edition, c.program);
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_TRUE(log.checked) << "the program stopped before its log was read";
    // The effects are made by the hardware device only.
    if (!log.lines.contains(QStringLiteral("Hardware device created successfully"))) {
      GTEST_SKIP() << "the display offers no hardware device; the log:\n"
                   << log.lines.join('\n').toStdString();
    }
    const QStringList fallbacks = log.lines.filter(fallback);
    EXPECT_TRUE(fallbacks.isEmpty()) << fallbacks.size() << " effects fall back to the default:\n"
                                     << fallbacks.join('\n').toStdString();
    const QStringList broken = log.lines.filter(invalid);
    EXPECT_TRUE(broken.isEmpty()) << broken.join('\n').toStdString();
  }
}
