// Dimensions in Hortane Pro, run whole: "Linear Dimension" starts its add
// tool with the dimension's options; three clicks make a dimension whose
// text shows the measured length, in feet and inches and, after the units
// are switched in the settings, in metres; "3D Dimension" draws a
// dimension line by two clicks and a right click. Each is edited in its
// panel, Undo and Redo in the Edit menu take the change back and forth,
// and the design saved and opened again holds the same dimensions.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/plan/caddim.h"
#include "objects/plan/dimension.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"
#include "ui/toolbar.h"
#include "util/units.h"

namespace {

constexpr int kCmdLinearDimension = 1588;
constexpr int kCmdDimension = 1507;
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

// The units switched as the settings dialog does it.
void SetMetric(bool metric) {
  GetSettings()->metric = metric;
  GetScene()->Document().OnSettingsChanged();
}

void AddLinearDimension(AppWin& frame, CadDim*& made) {
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdLinearDimension))
      << "the Linear Dimension button is not live";
  ASSERT_TRUE(PressToolbarButton(frame, kCmdLinearDimension))
      << "no enabled \"Linear Dimension\" button";
  auto* options = dynamic_cast<CadDimPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no dimension options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 3 / 10, size.height() * 5 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 7 / 10, size.height() * 5 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 5 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<CadDim*> dims = SceneObjectsOf<CadDim>();
  ASSERT_EQ(dims.size(), 1u) << "the clicks made no linear dimension";
  made = dims[0];
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  SetMetric(false);

  // ---- The linear dimension.
  CadDim* dim = nullptr;
  AddLinearDimension(frame, dim);
  ASSERT_NE(dim, nullptr);
  const std::vector<Point3> points = dim->GetPoints();
  ASSERT_EQ(points.size(), 4u);
  const float length = dim->GetLength();
  EXPECT_GT(length, 1.0f);
  // The dimension line stands off the measured segment by as much as the
  // label point, on its side.
  EXPECT_NEAR(Point3::Distance(points[1], points[2]), length, 0.01f);
  EXPECT_NEAR(Point3::Distance(points[0], points[3]), length, 0.5f);
  EXPECT_GT(Point3::Distance(points[0], points[1]), 1.0f);
  EXPECT_EQ(dim->GetTemplate(), QStringLiteral("<>"));
  EXPECT_EQ(dim->GetDisplayText(), FormatFeetInches(length, 0, false));
  SetMetric(true);
  EXPECT_EQ(dim->GetDisplayText(), FormatMetricLength(length, 0, false));
  EXPECT_TRUE(dim->GetDisplayText().endsWith(QStringLiteral(" m")) ||
              dim->GetDisplayText().endsWith(QStringLiteral(" cm")));
  SetMetric(false);

  auto* panel = dynamic_cast<CadDimPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected dimension shows no dimension panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(CadDim::kPropText), nullptr);
  panel->OnControl(CadDim::kPropText, QStringLiteral("Span <>"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("Span ") + FormatFeetInches(length, 0, false));
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(dim->GetTemplate(), QStringLiteral("<>"));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(dim->GetTemplate(), QStringLiteral("Span <>"));
  const QStringList dimKeys = SavedLines(*dim);

  // ---- The 3-D dimension line.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdDimension)) << "the 3D Dimension button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdDimension));
  ASSERT_NE(dynamic_cast<DimensionPropDlg*>(frame.GetPropDlg()), nullptr)
      << "the tool shows no 3D dimension options";
  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 3 / 10, size.height() * 7 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 7 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 8 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Dimension*> lines = SceneObjectsOf<Dimension>();
  ASSERT_EQ(lines.size(), 1u) << "the clicks made no 3D dimension";
  Dimension* line = lines[0];
  EXPECT_EQ(line->GetGroundPoints().size(), 3u);
  EXPECT_FLOAT_EQ(line->GetElevation(), 48.0f);
  EXPECT_NEAR(line->GetLinePoints()[0].y, line->GetTop() + 48.0f, 0.01f);

  auto* linePanel = dynamic_cast<DimensionPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(linePanel, nullptr) << "the selected line shows no 3D dimension panel";
  linePanel->OnControl(Dimension::kPropElevation, QStringLiteral("96"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(line->GetElevation(), 96.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(line->GetElevation(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(line->GetElevation(), 96.0f);
  const QStringList lineKeys = SavedLines(*line);

  // ---- Saved and opened again.
  ASSERT_TRUE(SaveAndReopen(app, path));
  std::vector<CadDim*> dims = SceneObjectsOf<CadDim>();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(SavedLines(*dims[0]), dimKeys);
  EXPECT_EQ(dims[0]->GetDisplayText(),
            QStringLiteral("Span ") + FormatFeetInches(length, 0, false));
  lines = SceneObjectsOf<Dimension>();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(SavedLines(*lines[0]), lineKeys);
  done = true;
}

}  // namespace

TEST(DimensionsInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/dimensions.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
