// The swimming pool in Hortane Pro, run whole: the "Pool" button starts its
// add tool with the pool's options; three clicks and a right click draw a
// closed pool; decking drawn round it lifts the pool to the decking's top
// and a seat drawn in it finds it; the pool's panel switches its edit modes (depth points,
// coping edges) and changes its depth; Undo and Redo in the Edit menu take
// the change back and forth, and the design saved and opened again holds
// the same pool.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poolseat.h"
#include "programfixture.h"
#include "ui/pooldeckingpropdlg.h"
#include "ui/poolpropdlg.h"
#include "ui/poolseatpropdlg.h"

namespace {

constexpr int kCmdPool = 1542;
constexpr int kCmdPoolDecking = 1543;
constexpr int kCmdPoolSeat = 1546;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// A click of the button at the view pixel, with the frames between that
// let the tool follow the cursor.
void ClickIn(const QPoint& at, Qt::MouseButton button) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
}


// The depth every point of the pool's depth profile carries; -1 when they
// differ.
float Depth(const Pool& pool) {
  const float common = pool.GetDepthProfile().GetCommonPointParam(Pool::kParamDepth);
  return common == kPropNoValue ? -1.0f : common;
}


void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPool)) << "the Pool button is not live";

  // The button starts the tool with the pool's options.
  ASSERT_TRUE(Trigger(frame, kCmdPool)) << "no live \"Pool\" item";
  auto* options = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no pool options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), PoolPropDlg::kListHelpId);
  // The options set the depth of new pools.
  ASSERT_NE(options->FindControl(Pool::kPropDepth), nullptr);
  EXPECT_TRUE(options->FindControl(Pool::kPropDepth)->IsEnabled());

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Pool*> pools = SceneObjectsOf<Pool>();
  ASSERT_EQ(pools.size(), 1u) << "the clicks made no pool";
  Pool* pool = pools[0];
  std::vector<Point3> points;
  pool->GetOutline().GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 4u);
  EXPECT_TRUE(pool->GetOutline().outline.closed);
  EXPECT_FLOAT_EQ(Depth(*pool), 36.0f);
  EXPECT_EQ(pool->CopingType(), Pool::kCopingBullnose);
  EXPECT_TRUE(pool->IsSelected());
  const float groundTop = pool->TopLevel();

  // Decking drawn round the pool: the pool comes up to the decking's top.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPoolDecking)) << "the Pool Decking button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdPoolDecking));
  ASSERT_NE(dynamic_cast<PoolDeckingPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickSquareOutline(PercentOfView(30, 70, 30, 70));
  ASSERT_TRUE(Frames(3));
  std::vector<PoolDecking*> deckings = SceneObjectsOf<PoolDecking>();
  ASSERT_EQ(deckings.size(), 1u) << "the clicks made no decking";
  EXPECT_GT(deckings[0]->TopHeight(), groundTop);
  EXPECT_NEAR(pool->TopLevel(), deckings[0]->TopHeight(), 1e-3f)
      << "the pool does not stand in its decking";

  // A seat drawn in one corner of the pool belongs to it.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPoolSeat)) << "the Pool Seat button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdPoolSeat));
  ASSERT_NE(dynamic_cast<PoolSeatPropDlg*>(frame.GetPropDlg()), nullptr);
  ClickSquareOutline(PercentOfView(42, 48, 42, 48));
  ASSERT_TRUE(Frames(2));
  std::vector<PoolSeat*> seats = SceneObjectsOf<PoolSeat>();
  ASSERT_EQ(seats.size(), 1u) << "the clicks made no seat";
  EXPECT_EQ(seats[0]->GetLivePool(), pool) << "the seat did not find its pool";

  // Back to the pool for its own panel.
  GetScene()->Selection().SelectAllByType(kClassPool);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(pool->IsSelected());

  auto* panel = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected pool shows no pool panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), PoolPropDlg::kSelectionHelpId);
  EXPECT_TRUE(panel->FindControl(Pool::kPropCalculate)->IsEnabled());

  // "Edit Depths" puts the pool into depth editing and back.
  panel->OnButton(Pool::kPropEditDepths);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(pool->EditMode(), Pool::kEditDepthPoints);
  EXPECT_TRUE(GetScene()->IsSubObjectMode());
  EXPECT_EQ(pool->GetShape(), &pool->GetDepthProfile());
  panel = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(Pool::kPropEditDepths);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);
  EXPECT_FALSE(GetScene()->IsSubObjectMode());

  // "Edit Coping" makes the pool's coping tool current; pressed again the
  // tool before it comes back.
  panel = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  const int toolBefore = GetScene()->Tools().GetCurrentToolClass();
  panel->OnButton(Pool::kPropEditCoping);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), kClassPoolCopingTool);
  EXPECT_EQ(pool->EditMode(), Pool::kEditCopingEdges);
  panel = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(Pool::kPropEditCoping);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), toolBefore);
  EXPECT_EQ(pool->EditMode(), Pool::kEditNone);

  // The panel takes a new depth as one undo step.
  panel = dynamic_cast<PoolPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindControl(Pool::kPropDepth), nullptr);
  EXPECT_TRUE(panel->FindControl(Pool::kPropDepth)->IsEnabled());
  panel->OnControl(Pool::kPropDepth, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(Depth(*pool), 60.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(Depth(*pool), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(Depth(*pool), 60.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*pool);
  ASSERT_TRUE(SaveAndReopen(app, path));
  pools = SceneObjectsOf<Pool>();
  ASSERT_EQ(pools.size(), 1u);
  EXPECT_EQ(WithoutUntexturedSizes(SavedLines(*pools[0])), WithoutUntexturedSizes(before));
  EXPECT_FLOAT_EQ(Depth(*pools[0]), 60.0f);
  EXPECT_EQ(SceneObjectsOf<PoolDecking>().size(), 1u);
  ASSERT_EQ(SceneObjectsOf<PoolSeat>().size(), 1u);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(SceneObjectsOf<PoolSeat>()[0]->GetLivePool(), pools[0]);
  done = true;
}

}  // namespace

TEST(PoolInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/pool.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
