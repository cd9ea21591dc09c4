// Hortane Photo as the user starts it: the plan over the photograph is
// the view, without rulers, view tabs or category tabs, and its Night item
// switches the design's photo lighting back and forth.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QTimer>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"

namespace {

constexpr int kNight = 1999;

TEST(PhotoWindowTest, ThePlanOverThePhotographIsTheViewAndNightSwitchesTheLighting) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool checked = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&checked](QMainWindow* window) {
    QTimer::singleShot(200, window, [&checked, window] {
      AppWin* frame = AppWin::Get();
      View* view = GetView();
      Settings* settings = GetSettings();
      if (frame != nullptr && view != nullptr && settings != nullptr) {
        EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
        EXPECT_EQ(view->GetHorizontalRuler(), nullptr);
        EXPECT_EQ(frame->GetViewTabs(), nullptr);
        EXPECT_EQ(frame->GetMainTabs(), nullptr);
        QAction* night = frame->FindAction(kNight);
        EXPECT_NE(night, nullptr);
        if (night != nullptr) {
          const int first = settings->photoTimeOfDay;
          for (int expected : {1 - first, first}) {
            EXPECT_TRUE(Trigger(*frame, kNight));
            EXPECT_EQ(settings->photoTimeOfDay, expected);
            EXPECT_EQ(night->isChecked(), expected == 1);
          }
        }
        checked = true;
      }
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
}

}  // namespace
