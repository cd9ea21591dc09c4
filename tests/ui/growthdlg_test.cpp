// The plant growth dialog: the plants regrow while the slider moves, the
// label shows the growth as an age, Cancel regrows them to the opening
// growth only when they changed, and the slider keeps the growth within
// 0..240 months.

#include "app/growthdlg.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/settings.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "sceneviewfixture.h"
#include "dialoginput.h"
#include "ui/slider.h"
#include "util/units.h"

namespace {

// Counts the immediate repaints that every regrowth asks for.
class CountingFrame : public SceneFrame {
 public:
  void RepaintNow() override { ++repaints; }
  int repaints = 0;
};

class GrowthDlgTest : public SceneViewFixture<> {
 protected:
  GrowthDlgTest() {
    previousFrame_ = SetSceneFrame(&frame);
    MakeScene(false);
  }
  ~GrowthDlgTest() override { SetSceneFrame(previousFrame_); }

  CountingFrame frame;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(GrowthDlgTest, PlantsRegrowWhileTheSliderMoves) {
  settings.plantGrowth = 12;
  GrowthDlg dialog(nullptr);
  EXPECT_EQ(dialog.GetAgeLabel()->text(), FormatAge(12.0f, 240.0f, true));
  struct Step {
    float to;
    int growth;
    int repaints;  // so far
  };
  const Step steps[] = {
      {240.0f, 240, 1},  // the right end: twenty years
      {240.0f, 240, 1},  // the same value again: no new regrowth
      {30.0f, 30, 2},
      {500.0f, 240, 3},  // the slider keeps the growth within its range
      {0.0f, 0, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.to);
    MoveSliderTo(dialog.GetSlider(), s.to);
    EXPECT_EQ(dialog.GetGrowth(), s.growth);
    EXPECT_EQ(settings.plantGrowth, s.growth);
    EXPECT_EQ(dialog.GetAgeLabel()->text(), FormatAge(static_cast<float>(s.growth), 240.0f, true));
    EXPECT_EQ(frame.repaints, s.repaints);
  }
  EXPECT_TRUE(scene->IsModified());
  MoveSliderTo(dialog.GetSlider(), 240.0f);
  EXPECT_EQ(dialog.GetAgeLabel()->text(), QStringLiteral("20 years"));
}

TEST_F(GrowthDlgTest, CancelRegrowsToTheOpeningGrowthOnlyAfterAChange) {
  struct Case {
    const char* name;
    std::vector<float> moves;
    int repaintsAtCancel;  // besides those of the moves
  };
  const Case cases[] = {
      {"no change", {}, 0},
      {"dragged", {100.0f, 150.0f}, 1},
      {"dragged back to the opening value", {100.0f, 24.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.plantGrowth = 24;
    GrowthDlg dialog(nullptr);
    for (float to : c.moves) MoveSliderTo(dialog.GetSlider(), to);
    const int before = frame.repaints;
    dialog.reject();
    EXPECT_EQ(settings.plantGrowth, 24);
    EXPECT_EQ(frame.repaints - before, c.repaintsAtCancel);
  }
}

TEST_F(GrowthDlgTest, OkKeepsTheGrowthWithoutRegrowingAgain) {
  settings.plantGrowth = 0;
  GrowthDlg dialog(nullptr);
  MoveSliderTo(dialog.GetSlider(), 60.0f);
  const int before = frame.repaints;
  dialog.accept();
  EXPECT_EQ(settings.plantGrowth, 60);
  EXPECT_EQ(frame.repaints, before);
}

}  // namespace
