/*
 * Runs real system programs through platform::RunAndWait and platform::StartDetached and checks
 * the results, so it needs /bin/sh and /bin/true on the machine.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/process.h"

TEST(Process, RunAndWaitGivesTheExitCodeOrMinusOne) {
  struct Case {
    const char* program;
    QStringList arguments;
    // Milliseconds. Only the sleep row depends on it: 200 must end a program that would otherwise
    // run for ten seconds.
    int timeoutMs;
    int expected;
  };
  const Case cases[] = {
      {"/bin/sh", {"-c", "exit 0"}, -1, 0},
      {"/bin/sh", {"-c", "exit 3"}, -1, 3},
      {"/nonexistent/program", {}, -1, -1},
      {"/bin/sh", {"-c", "kill -9 $$"}, -1, -1},   // crashed
      {"/bin/sh", {"-c", "exec sleep 10"}, 200, -1},  // killed at the time-out
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::RunAndWait(c.program, c.arguments, c.timeoutMs), c.expected) << c.program;
}

TEST(Process, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  QTemporaryDir dir;
  QString out = dir.filePath("out.txt");
  // A shell would expand these; as list arguments they arrive as written.
  const QString tricky = "$(touch pwned) `id` ; & | *";
  // The word "sh" fills $0, which makes tricky $1 and out $2. printf '%s' adds no newline, so the
  // whole file can be compared.
  EXPECT_EQ(platform::RunAndWait("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}),
            0);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), tricky);
  EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));

  EXPECT_GT(platform::StartDetached("/bin/true", {}, dir.path()), 0);
  EXPECT_EQ(platform::StartDetached("/nonexistent/program", {}), 0);
}
