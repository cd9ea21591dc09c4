// Pool seats and pool stairs in Hortane Pro, run whole: a pool drawn with
// the "Pool" button, then the "Pool Seat" and "Pool Stairs" buttons start
// their add tools with their options; four clicks inside the pool draw a
// seat and a flight of stairs that hang from the pool's top; each panel
// changes a value as one undo step that Undo and Redo in the Edit menu take
// back and forth, and the design saved and opened again holds the same
// seat and stairs in the same pool.

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/poolseat.h"
#include "programfixture.h"
#include "render/bodies/poolseat_maker.h"
#include "render/poolshell.h"
#include "ui/poolseatpropdlg.h"

namespace {

constexpr int kCmdPool = 1542;
constexpr int kCmdPoolStairs = 1545;
constexpr int kCmdPoolSeat = 1546;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;



// Every outline point at the height.
void ExpectOutlineAt(const PoolSeatBase& object, float height) {
  ASSERT_FALSE(object.GetShape()->outline.points.empty());
  for (const Point3& p : object.GetShape()->outline.points) EXPECT_NEAR(p.y, height, 1e-3f);
}

// Starts the add tool of the command and checks its options panel.
template <class Panel>
void StartTool(AppWin& frame, int command) {
  ASSERT_TRUE(frame.IsCommandAvailable(command)) << "command " << command << " is not live";
  ASSERT_TRUE(Trigger(frame, command)) << "no live item for command " << command;
  auto* options = dynamic_cast<Panel*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no options of its own";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), Panel::kListHelpId);
}

// One property change through the selected object's panel, then Undo and
// Redo: the value read back after each.
template <class Panel>
void EditUndoRedo(AppWin& frame, PoolSeatBase& object, int id, const QString& value,
                  const QString& shownBefore, const QString& shownAfter) {
  auto* panel = dynamic_cast<Panel*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selection shows no panel of its own";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), Panel::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(id), nullptr);
  panel->OnControl(id, value, true);
  ASSERT_TRUE(Frames(2));
  QString text;
  object.GetProp(id, text);
  EXPECT_EQ(text, shownAfter);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  object.GetProp(id, text);
  EXPECT_EQ(text, shownBefore);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  object.GetProp(id, text);
  EXPECT_EQ(text, shownAfter);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A pool over most of the middle of the view.
  ASSERT_TRUE(Trigger(frame, kCmdPool));
  ClickSquareOutline(PercentOfView(25, 75, 25, 75));
  ASSERT_TRUE(Frames(2));
  std::vector<Pool*> pools = SceneObjectsOf<Pool>();
  ASSERT_EQ(pools.size(), 1u) << "the clicks made no pool";
  Pool* pool = pools[0];

  // A seat in one corner of the pool.
  StartTool<PoolSeatPropDlg>(frame, kCmdPoolSeat);
  ClickSquareOutline(PercentOfView(32, 42, 32, 42));
  ASSERT_TRUE(Frames(2));
  std::vector<PoolSeat*> seats = SceneObjectsOf<PoolSeat>();
  ASSERT_EQ(seats.size(), 1u) << "the clicks made no seat";
  PoolSeat* seat = seats[0];
  EXPECT_TRUE(seat->IsSelected());
  EXPECT_FLOAT_EQ(seat->GetDepth(), 12.0f);
  EXPECT_TRUE(seat->GetUsePoolMaterial());
  EXPECT_EQ(seat->GetLivePool(), pool) << "the seat did not find its pool";
  EXPECT_NEAR(seat->GetReferenceHeight(), pool->TopLevel(), 1e-3f);
  ExpectOutlineAt(*seat, pool->TopLevel() - 12.0f);
  // Its solid and model are there for the pool's shell to cut with.
  PoolShellAttachment attachment;
  EXPECT_TRUE(GetPoolSeatAttachment(*seat, attachment));
  EXPECT_FALSE(attachment.solid.empty());
  EXPECT_FALSE(attachment.meshes.empty());

  EditUndoRedo<PoolSeatPropDlg>(frame, *seat, PoolSeat::kPropDepth, QStringLiteral("20"),
                                QStringLiteral("12.000000"), QStringLiteral("20.000000"));
  ExpectOutlineAt(*seat, pool->TopLevel() - 20.0f);

  // Stairs in the opposite corner.
  StartTool<PoolStairsPropDlg>(frame, kCmdPoolStairs);
  ClickSquareOutline(PercentOfView(58, 68, 58, 68));
  ASSERT_TRUE(Frames(2));
  std::vector<PoolStairs*> flights = SceneObjectsOf<PoolStairs>();
  ASSERT_EQ(flights.size(), 1u) << "the clicks made no stairs";
  PoolStairs* stairs = flights[0];
  EXPECT_EQ(stairs->GetNumSteps(), 3);
  EXPECT_FLOAT_EQ(stairs->GetRise(), 7.0f);
  EXPECT_EQ(stairs->GetLivePool(), pool) << "the stairs did not find their pool";
  EXPECT_NEAR(stairs->GetReferenceHeight(), pool->TopLevel(), 1e-3f);
  EXPECT_FALSE(stairs->GetPlanLines().empty());

  EditUndoRedo<PoolStairsPropDlg>(frame, *stairs, PoolStairs::kPropNumSteps, QStringLiteral("5"),
                                  QStringLiteral("3"), QStringLiteral("5"));

  // Saved and opened again: the same keys, and each stands in the pool
  // again.
  const QStringList seatBefore = WithoutUntexturedSizes(SavedLines(*seat));
  const QStringList stairsBefore = WithoutUntexturedSizes(SavedLines(*stairs));
  ASSERT_TRUE(SaveAndReopen(app, path));
  pools = SceneObjectsOf<Pool>();
  seats = SceneObjectsOf<PoolSeat>();
  flights = SceneObjectsOf<PoolStairs>();
  ASSERT_EQ(pools.size(), 1u);
  ASSERT_EQ(seats.size(), 1u);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(WithoutUntexturedSizes(SavedLines(*seats[0])), seatBefore);
  EXPECT_EQ(WithoutUntexturedSizes(SavedLines(*flights[0])), stairsBefore);
  EXPECT_FLOAT_EQ(seats[0]->GetDepth(), 20.0f);
  EXPECT_EQ(flights[0]->GetNumSteps(), 5);
  // The frame's update settles them against the reopened pool.
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(seats[0]->GetLivePool(), pools[0]);
  EXPECT_EQ(flights[0]->GetLivePool(), pools[0]);
  done = true;
}

}  // namespace

TEST(PoolSeatInTheProgram, SeatAndStairsClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/poolseat.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
