// The rock border in Hortane Pro, run whole: the menu's "Rock Border"
// starts its add tool with the border's options; two clicks in the view
// and a right click draw an open border of three points, laid with rocks
// from the generated strip; the border's panel changes the rock size and
// makes it closed, Undo and Redo in the Edit menu take the changes back and
// forth, and the design saved and opened again holds the same border.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/rockborder.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdRockBorder = 1531;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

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

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRockBorder)) << "the Rock Border button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdRockBorder)) << "no live \"Rock Border\" menu item";
  auto* options = dynamic_cast<RockBorderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no rock border options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(RockBorder::kPropSize), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<RockBorder*> borders = SceneObjectsOf<RockBorder>();
  ASSERT_EQ(borders.size(), 1u) << "the clicks made no rock border";
  RockBorder* border = borders[0];
  EXPECT_FALSE(border->IsClosed());
  std::vector<Point3> points;
  border->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  // The options' defaults: smoother rocks of 21.
  EXPECT_FLOAT_EQ(border->GetSize(), RockBorder::kDefaultSize);
  EXPECT_TRUE(border->GetSmooth());
  EXPECT_TRUE(border->IsSelected());
  ASSERT_NE(border->GetModel(), nullptr) << "the border has no rock model";
  EXPECT_GT(border->GetRockVolume(), 0.0f) << "no rocks were laid from the generated strip";
  const float openVolume = border->GetRockVolume();

  // The panel of the selected border: a bigger rock size, then closed.
  auto* panel = dynamic_cast<RockBorderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected border shows no rock border panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(RockBorder::kPropSize), nullptr);
  panel->OnControl(RockBorder::kPropSize, QStringLiteral("42"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(border->GetSize(), 42.0f);
  panel = dynamic_cast<RockBorderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(RockBorder::kPropClosed, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(border->IsClosed());

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(border->IsClosed());
  EXPECT_FLOAT_EQ(border->GetSize(), 42.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(border->GetSize(), RockBorder::kDefaultSize);
  EXPECT_FLOAT_EQ(border->GetRockVolume(), openVolume);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(border->GetSize(), 42.0f);
  EXPECT_TRUE(border->IsClosed());

  // Saved and opened again: the same keys and rocks.
  const QStringList saved = SavedLines(*border);
  const float volume = border->GetRockVolume();
  ASSERT_TRUE(SaveAndReopen(app, path));
  borders = SceneObjectsOf<RockBorder>();
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(borders[0]->GetClassName(), "RockBorder");
  EXPECT_EQ(SavedLines(*borders[0]), saved);
  EXPECT_TRUE(borders[0]->IsClosed());
  EXPECT_FLOAT_EQ(borders[0]->GetRockVolume(), volume);
  done = true;
}

}  // namespace

TEST(RockBorderInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/rockborder.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
