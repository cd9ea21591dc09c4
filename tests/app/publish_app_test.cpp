// The publish commands in the program: without a configured publishing
// service both say so and open nothing.

#include <gtest/gtest.h>

#include <QDialog>

#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "programfixture.h"

namespace {

void Drive(App&, const QString&, bool& done) {
  AppWin& frame = *App::Get()->GetMainFrame();
  QStringList shown;
  const platform::MessageBoxHandler previousBoxes =
      platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
        shown.append(request.text);
        return platform::kIdOk;
      });
  // 951 is the File menu's item; 952 has no menu item and is run directly.
  for (int command : {951, 952}) {
    shown.clear();
    if (command == 951) {
      ASSERT_TRUE(Trigger(frame, command)) << "no enabled command " << command;
    } else {
      EXPECT_TRUE(frame.OnCommand(command));
      ASSERT_TRUE(Frames(2));
    }
    EXPECT_EQ(shown, QStringList{platform::LoadString(9461)}) << command;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << command;
  }
  platform::SetMessageBoxHandler(previousBoxes);
  done = true;
}

}  // namespace

TEST(PublishInTheProgram, UnconfiguredServiceIsReportedAndNothingOpens) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/garden.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
