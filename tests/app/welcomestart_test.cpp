// With "ShowIntro" on, Hortane Pro opens its welcome menu at start-up over
// the drawn window: the first frame comes before the menu, which then waits
// for the user.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/welcomemenu.h"
#include "core/scene.h"
#include "util/framevalues.h"

namespace {

// Notes the frames drawn before it was shown, then closes at once.
class RecordingIntro : public WelcomeMenu::IntroDialog {
 public:
  explicit RecordingIntro(std::vector<uint32_t>& shownAt) : shownAt_(shownAt) {}
  int Exec() override {
    shownAt_.push_back(GetFrameCounter());
    return -1;
  }

 private:
  std::vector<uint32_t>& shownAt_;
};

}  // namespace

TEST(WelcomeAtStart, TheWelcomeMenuOpensOnceAfterTheFirstFrame) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  std::vector<uint32_t> shownAt;
  const WelcomeMenu::IntroDialogMaker previous = WelcomeMenu::SetIntroDialogMaker(
      [&shownAt](AppWin&) { return std::make_unique<RecordingIntro>(shownAt); });
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  const int code = RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [window] {
      EXPECT_TRUE(Frames(3)) << "the program draws no frames";
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  WelcomeMenu::SetIntroDialogMaker(previous);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(shownAt.size(), 1u);
  EXPECT_GE(shownAt[0], 1u);
}
