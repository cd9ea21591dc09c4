// Hortane Pro's message for a design that could not be saved names the
// real cause: a design on a read-only mount (its file and folder carry
// write bits) is on a read-only file system, not a matter of permission;
// a full disk is a full disk. The old design stays whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "app/app.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "programfixture.h"
#include "support/smallmount.h"

TEST(SaveFailure, TheDesignSaveNamesAReadOnlyMountAndAFullDisk) {
  ProgramStart program;
  SmallMount readOnlyDisk(program.home.path() + QStringLiteral("/rofs"));
  SmallMount full(program.home.path() + QStringLiteral("/full"));
  if (!readOnlyDisk.Mounted() || !full.Mounted()) GTEST_SKIP() << "no mount namespace";
  ASSERT_TRUE(readOnlyDisk.Put(QStringLiteral("old.hzp"), "old design"));
  ASSERT_TRUE(full.Put(QStringLiteral("old.hzp"), "old design"));
  ASSERT_TRUE(readOnlyDisk.MakeReadOnly());
  ASSERT_TRUE(full.Fill());

  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
  QStringList shown;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
        shown.append(request.text);
        return platform::kIdOk;
      });
  struct Case {
    QString path;
    const char* cause;
  };
  const Case cases[] = {
      {readOnlyDisk.Folder() + QStringLiteral("/old.hzp"),
       "The disk is read-only (a read-only file system)."},
      {full.Folder() + QStringLiteral("/old.hzp"), "The disk is full."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    shown.clear();
    EXPECT_FALSE(GetScene()->Document().Save(c.path, false, false, false, false, true));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Error writing %1. %2")
                                     .arg(c.path, QLatin1String(c.cause))});
    QFile old(c.path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old design");
  }
  platform::SetMessageBoxHandler(previous);
}
