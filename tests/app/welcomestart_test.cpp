// With "ShowIntro" on, Hortane Pro opens its welcome menu at start-up over
// the drawn window: the first frame, and the one after it that a window's
// new size needs, come before the menu, which then waits for the user.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "app/programmain.h"
#include "app/welcomemenu.h"
#include "core/scene.h"
#include "util/framevalues.h"

namespace {

// Notes the frames drawn before it was shown and whether the view still
// waited for a frame then (no frames are drawn while the menu is up), then
// closes at once.
class RecordingIntro : public WelcomeMenu::IntroDialog {
 public:
  RecordingIntro(std::vector<uint32_t>& shownAt, std::vector<bool>& viewPending)
      : shownAt_(shownAt), viewPending_(viewPending) {}
  int Exec() override {
    shownAt_.push_back(GetFrameCounter());
    viewPending_.push_back(GetView() == nullptr || GetView()->IsRedrawPending());
    return -1;
  }

 private:
  std::vector<uint32_t>& shownAt_;
  std::vector<bool>& viewPending_;
};

}  // namespace

TEST(WelcomeAtStart, TheWelcomeMenuOpensOnceAfterTheFirstFrame) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  std::vector<uint32_t> shownAt;
  std::vector<bool> viewPending;
  const WelcomeMenu::IntroDialogMaker previous =
      WelcomeMenu::SetIntroDialogMaker([&shownAt, &viewPending](AppWin&) {
        return std::make_unique<RecordingIntro>(shownAt, viewPending);
      });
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
  // The view behind the menu was drawn whole: the frame that a new window
  // size needs after the first was drawn before the menu opened.
  ASSERT_EQ(viewPending.size(), 1u);
  EXPECT_FALSE(viewPending[0]) << "the menu opened while the view waited for a frame";
}
