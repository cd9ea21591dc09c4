// Sprinkler heads and sprinkler lines in Hortane Pro, run whole: the
// "Sprinkler Head" command starts its add tool with the head's options and
// a click places a head with its generated model and a full-circle
// coverage; its panel turns the coverage into a quarter wedge; the
// "Sprinkler Line" command draws a blue pipe of three points whose panel
// changes its line style; Undo and Redo take the changes back and forth,
// and the design saved and opened again holds the same head and line.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "programfixture.h"
#include "ui/smallpanels.h"
#include "ui/sprinklerpropdlg.h"

namespace {

constexpr int kCmdSprinklerHead = 1534;
constexpr int kCmdSprinklerLine = 1535;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kPipeStyle = QStringLiteral("1,2.0000,1,4278803638");
const QString kRedStyle = QStringLiteral("3,4.0000,1,4294901760");

// The coverage is a wedge when it runs through the head's centre.
bool IsWedge(const SprinklerHead& head) {
  const std::vector<Point3>& points = head.GetCoverageOutline().points;
  return points.size() > 2 && points.front() == points.back();
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdSprinklerHead)) << "the head command is not built";
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdSprinklerLine)) << "the line command is not built";
  const QSize size = GetView()->ClientSize();

  // The head tool's options, then one head.
  ASSERT_TRUE(frame.OnCommand(kCmdSprinklerHead)) << "\"Sprinkler Head\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<SprinklerHeadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no sprinkler head options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(SprinklerHead::kPropAngle), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel), nullptr);

  ClickInView(QPoint(size.width() / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<SprinklerHead*> heads = SceneObjectsOf<SprinklerHead>();
  ASSERT_EQ(heads.size(), 1u) << "the click placed no sprinkler head";
  SprinklerHead* head = heads[0];
  EXPECT_EQ(head->GetModelName(), QString::fromLatin1(SprinklerHead::kModelPath));
  EXPECT_NE(head->GetModel(), nullptr) << "the generated sprinkler head was not found";
  EXPECT_EQ(head->GetEffectParts().size(), 9u) << "the nozzle markers were not taken out";
  EXPECT_FALSE(IsWedge(*head));
  EXPECT_FALSE(head->IsDirty());
  // The model's bounds reach over the coverage.
  const BoundingBox bounds = head->GetBounds();
  EXPECT_GE(bounds.Size().x, 2 * head->GetRadius() - 1.0f);

  // The head's panel: a quarter wedge of a longer throw, each one undo step.
  auto* panel = dynamic_cast<SprinklerHeadPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected head shows no sprinkler head panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(SprinklerHead::kPropAngle), nullptr);
  ASSERT_NE(panel->FindControl(SprinklerHead::kPropRadius), nullptr);
  panel->OnControl(SprinklerHead::kPropAngle, QStringLiteral("90"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(SprinklerHead::kPropRadius, QStringLiteral("200"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(head->GetSweepAngle(), 90.0f);
  EXPECT_FLOAT_EQ(head->GetRadius(), 200.0f);
  EXPECT_TRUE(IsWedge(*head));
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(head->GetRadius(), 120.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(head->GetSweepAngle(), 360.0f);
  EXPECT_FALSE(IsWedge(*head));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(head->GetSweepAngle(), 90.0f);
  EXPECT_FLOAT_EQ(head->GetRadius(), 200.0f);
  EXPECT_TRUE(IsWedge(*head));

  // A pipe of three points: two clicks and a right click.
  ASSERT_TRUE(frame.OnCommand(kCmdSprinklerLine)) << "\"Sprinkler Line\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* lineOptions = dynamic_cast<SprinklerLinePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(lineOptions, nullptr) << "the tool shows no sprinkler line options";
  EXPECT_TRUE(lineOptions->IsListForm());
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 3 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 3 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<SprinklerLine*> lines = SceneObjectsOf<SprinklerLine>();
  ASSERT_EQ(lines.size(), 1u) << "the clicks made no sprinkler line";
  SprinklerLine* line = lines[0];
  std::vector<Point3> points;
  line->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(line->GetShape()->curves[0]->closed);
  EXPECT_GT(line->GetLength(), 0.0f);
  EXPECT_EQ(line->GetLineStyle().ToString(), kPipeStyle);

  auto* linePanel = dynamic_cast<SprinklerLinePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(linePanel, nullptr) << "the selected line shows no sprinkler line panel";
  ASSERT_NE(linePanel->FindControl(SprinklerLine::kPropLineStyle), nullptr);
  linePanel->OnControl(SprinklerLine::kPropLineStyle, kRedStyle, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(line->GetLineStyle().ToString(), kRedStyle);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(line->GetLineStyle().ToString(), kPipeStyle);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(line->GetLineStyle().ToString(), kRedStyle);

  // Saved and opened again: the same classes and keys.
  const QStringList headBefore = SavedLines(*head);
  const QStringList lineBefore = SavedLines(*line);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(2));
  heads = SceneObjectsOf<SprinklerHead>();
  lines = SceneObjectsOf<SprinklerLine>();
  ASSERT_EQ(heads.size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(heads[0]->GetClassName(), "SprinklerHead");
  EXPECT_EQ(lines[0]->GetClassName(), "SprinklerLine");
  EXPECT_EQ(SavedLines(*heads[0]), headBefore);
  EXPECT_EQ(SavedLines(*lines[0]), lineBefore);
  EXPECT_TRUE(IsWedge(*heads[0]));
  EXPECT_NE(heads[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(SprinklersInTheProgram, PlaceDrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/sprinklers.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
