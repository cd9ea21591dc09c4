// Ground areas and picture overlays picked with the move tool in the view
// Hortane Pro opens in (top-down), run whole: a click inside a lawn selects
// the lawn, a click inside an overlay selects the overlay, and a click on
// bare ground selects nothing.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/region.h"

namespace {

constexpr int kCmdRegion = 1528;
constexpr int kCmdOverlay = 1519;
constexpr int kCmdMove = 1701;

std::vector<Object*> Selected() {
  std::vector<Object*> out;
  GetScene()->CollectSelected(out, false);
  return out;
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  EXPECT_EQ(GetView()->GetActiveSlot(), View::kSlotTopDown);
  const QSize size = GetView()->ClientSize();
  const auto at = [&size](int xPercent, int yPercent) {
    return QPoint(size.width() * xPercent / 100, size.height() * yPercent / 100);
  };

  // A lawn on the left and an overlay on the right, apart.
  ASSERT_TRUE(Trigger(frame, kCmdRegion)) << "no live \"Region\" menu item";
  ClickInView(at(15, 35), Qt::LeftButton);
  ClickInView(at(40, 35), Qt::LeftButton);
  ClickInView(at(40, 65), Qt::LeftButton);
  ClickInView(at(15, 65), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  ASSERT_TRUE(Trigger(frame, kCmdOverlay)) << "no live \"Overlay\" menu item";
  ClickInView(at(70, 50), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  Region* lawn = nullptr;
  Overlay* overlay = nullptr;
  for (Region* region : SceneObjectsOf<Region>()) {
    if (region->GetClassId() == Region::kClassId) lawn = region;
    if (region->GetClassId() == Overlay::kClassId) overlay = static_cast<Overlay*>(region);
  }
  ASSERT_NE(lawn, nullptr) << "the clicks made no region";
  ASSERT_NE(overlay, nullptr) << "the click placed no overlay";

  ASSERT_TRUE(Trigger(frame, kCmdMove)) << "no live \"Move\" menu item";
  ASSERT_TRUE(Frames(2));
  const struct {
    int x, y;  // percent of the view
    Object* picked;
  } clicks[] = {
      {55, 12, nullptr},  // bare ground
      {27, 50, lawn},
      {70, 50, overlay},
      {27, 50, lawn},
      {55, 88, nullptr},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(testing::Message() << "click at " << click.x << "%, " << click.y << "%");
    ClickInView(at(click.x, click.y), Qt::LeftButton);
    ASSERT_TRUE(Frames(2));
    const std::vector<Object*> selected = Selected();
    if (click.picked == nullptr) {
      EXPECT_TRUE(selected.empty());
    } else {
      EXPECT_EQ(selected, std::vector<Object*>{click.picked});
    }
  }
  done = true;
}

}  // namespace

TEST(GroundPickInTheProgram, ClicksSelectTheLawnAndTheOverlayUnderThem) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/ground.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
