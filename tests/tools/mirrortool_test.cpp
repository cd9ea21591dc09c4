// The mirror tool: the mirror plane from two points, the 45-degree hold,
// the typed second point, the mirrored copies recorded as one step, and the
// ways out of the tool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <limits>

#include "app/entrydialogs.h"
#include "core/persist.h"
#include "platform/profile.h"
#include "tools/mirrortool.h"
#include "tools/tooldialogs.h"
#include "scriptedentry.h"
#include "transformtest.h"
#include "ui/entrydlgs.h"

namespace {

using transformtest::ExpectNear;

// A block that survives the copy through the selection file and takes the
// baked mirror at its reference corner.
class FileBlock : public Object {
 public:
  static constexpr int kClassId = kClassGeomObj;
  FileBlock(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(pos, pos + Point3(10, 10, 10)); }
  Matrix4 GetMatrix() const override { return Matrix4::Translation(pos.x, pos.y, pos.z); }
  void SetMatrix(const Matrix4& matrix) override { pos = matrix.GetTranslation(); }
  void BakeTransform(const Matrix4& matrix) override { pos = TransformCoord(pos, matrix); }
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WritePoint3("Pos", pos);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadPoint3("Pos", pos, Point3());
  }
  Point3 pos;
};

using ScriptedEntry = tooltest::ScriptedAngleDistance;

// The program's own entry dialogs for the length of a scope, opening in
// angle mode.
struct ProgramDialogs {
  ProgramDialogs() {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("AngleDistDlg"), 0);
    InstallEntryDialogs();
  }
  ~ProgramDialogs() { UninstallEntryDialogs(); }
};

// Once the next modal dialog runs: `fill` types into it, then OK.
void WhenModal(std::function<void(QDialog&)> fill) {
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    dialog->accept();
  });
}

class MirrorToolTest : public transformtest::TransformToolTest {
 public:
  MirrorToolTest() {
    registry.Register(&fileBlockCreator);
    std::vector<ControlCreator*> tools;
    AppendMirrorToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
  }

  FileBlock* AddFileBlock(const Point3& pos) {
    auto* block = static_cast<FileBlock*>(table.CreateControl(kClassGeomObj));
    block->pos = pos;
    scene->AddObject(block, true);
    return block;
  }
  MirrorTool* Start() { return Use<MirrorTool>(kClassMirrorTool); }
  // A mouse move to the ground point, then a left click there.
  void ClickAt(const Point3& ground) {
    const QPoint p = Screen(ground);
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, false);
    return out;
  }
  void NextFrame() { table.DeliverPostedEvents(); }

  ClassCreator<FileBlock> fileBlockCreator;
};

TEST(MirrorGeometry, MatrixReflectsAcrossTheVerticalPlaneThroughBothPoints) {
  struct Case {
    Point3 a, b, point, expected;
  };
  const std::vector<Case> cases = {
      // Axis along x through z = 600: z is reflected about 600.
      {{0, 0, 600}, {100, 0, 600}, {30, 7, 650}, {30, 7, 550}},
      // Axis along z through x = -20 (direction of travel does not matter).
      {{-20, 0, 50}, {-20, 0, -80}, {10, 3, 5}, {-50, 3, 5}},
      // The diagonal x = z swaps the plan coordinates.
      {{0, 0, 0}, {10, 0, 10}, {4, 2, -6}, {-6, 2, 4}},
      // Points on the axis stay.
      {{5, 0, 5}, {15, 0, 25}, {10, 9, 15}, {10, 9, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis (" << c.a.x << "," << c.a.z << ")-(" << c.b.x << ","
                                    << c.b.z << ")");
    const Matrix4 m = MirrorMatrix(c.a, c.b);
    ExpectNear(TransformCoord(c.point, m), c.expected, 1e-3f);
    // A reflection undoes itself.
    ExpectNear(TransformCoord(TransformCoord(c.point, m), m), c.point, 1e-3f);
  }
}

TEST(MirrorGeometry, ShiftHoldsTheSecondPointToMultiplesOf45Degrees) {
  struct Case {
    Point3 offset, expected;
  };
  const std::vector<Case> cases = {
      {{10, 2, 3}, {10, 2, 0}},      // shallow: onto the x axis, height kept
      {{10, 0, 6}, {10, 0, 10}},     // near the diagonal
      {{10, 0, 25}, {0, 0, 25}},     // steep: onto the z axis
      {{-10, 0, 6}, {-10, 0, 10}},   // the signs are kept
      {{10, 0, -6}, {10, 0, -10}},
      {{-6, 0, -10}, {-10, 0, -10}},
      {{0, 0, 7}, {0, 0, 7}},        // straight along z stays
  };
  const Point3 origin(100, 0, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.z);
    ExpectNear(ConstrainToDiagonal(origin + c.offset, origin), origin + c.expected, 1e-4f);
  }
}

TEST_F(MirrorToolTest, TwoClicksAddMirroredCopiesAsOneUndoableStep) {
  FileBlock* original = AddFileBlock({600, 0, 650});
  scene->SelectObjects({original});
  MirrorTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsIdle());
  ClickAt({500, 0, 600});
  ClickAt({700, 0, 600});

  const std::vector<Object*> copies = Selected();
  ASSERT_EQ(copies.size(), 1u);
  ASSERT_NE(copies[0], original);
  const Point3 mirrored = static_cast<FileBlock*>(copies[0])->pos;
  ExpectNear(mirrored, Point3(600, 0, 550), 3.0f);
  ExpectNear(original->pos, Point3(600, 0, 650), 0.0f);
  EXPECT_EQ(history.Count(), 1);

  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Selected(), std::vector<Object*>{original});
  ASSERT_TRUE(history.Redo());
  const std::vector<Object*> again = Selected();
  ASSERT_EQ(again.size(), 1u);
  // Redo re-adds the copy as it was: the mirror is not baked twice.
  ExpectNear(static_cast<FileBlock*>(again[0])->pos, mirrored, 1e-3f);
}

TEST_F(MirrorToolTest, PointEntryRules) {
  // Clicks that must not complete the axis leave the tool collecting.
  MirrorTool* tool = Start();
  ClickAt({600, 0, 600});
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  // A second click a few pixels away is ignored.
  const QPoint near = Screen({600, 0, 600}) + QPoint(5, 4);
  scene->OnMouseMove(near);
  scene->OnLButtonDown(near);
  scene->OnLButtonUp(near);
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  // Backspace drops the point; a second Backspace is harmless.
  EXPECT_TRUE(scene->OnKeyDown(kKeyBack));
  EXPECT_TRUE(scene->OnKeyDown(kKeyBack));
  EXPECT_TRUE(tool->GetPoints().empty());
  // A right click without dragging sets a point as a left click does.
  const QPoint p = Screen({650, 0, 620});
  scene->OnMouseMove(p);
  scene->OnRButtonDown(p);
  scene->OnRButtonUp(p);
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  ExpectNear(tool->GetPoints()[0], Ground(p), 1e-2f);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(MirrorToolTest, EnterTakesTheSecondPointFromDistanceAndAngle) {
  ScriptedEntry entry;
  struct Case {
    float distance, angle;
    Point3 offset;
  };
  // The dialog's angle: 0 runs along +z, 90 along +x.
  const std::vector<Case> cases = {
      {100, 90, {100, 0, 0}},
      {50, 0, {0, 0, 50}},
      {80, 270, {-80, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    MirrorTool* tool = Start();
    // Enter without a point does nothing.
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    EXPECT_EQ(entry.asked, 0);
    ClickAt({600, 0, 600});
    const Point3 first = tool->GetPoints().at(0);
    entry.distance = c.distance;
    entry.angle = c.angle;
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    EXPECT_EQ(entry.asked, 1);
    // Nothing was selected: the axis completes, nothing is added, and the
    // tool goes on the next frame.
    ASSERT_EQ(tool->GetPoints().size(), 2u);
    ExpectNear(tool->GetPoints()[1], first + c.offset, 1e-3f);
    EXPECT_EQ(history.Count(), 0);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    entry.asked = 0;
  }
}

TEST_F(MirrorToolTest, ATypedAngleCountsFromTheXAxisTowardsTheZAxis) {
  ProgramDialogs dialogs;
  settings.compassAngle = 0.0f;
  struct Case {
    const char* direction;
    Point3 offset;  // of the second point from the first: 10 feet
  };
  const std::vector<Case> cases = {
      {"0", {120, 0, 0}},
      {"90", {0, 0, 120}},
      {"180", {-120, 0, 0}},
      {"S 0 E", {0, 0, -120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    MirrorTool* tool = Start();
    ClickAt({600, 0, 600});
    const Point3 first = tool->GetPoints().at(0);
    WhenModal([&c](QDialog& d) {
      auto* dialog = dynamic_cast<AngleDistDlg*>(&d);
      ASSERT_NE(dialog, nullptr);
      dialog->GetDirectionEdit()->setText(QString::fromUtf8(c.direction));
      dialog->GetDistanceEdit()->setText(QStringLiteral("10'"));
    });
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    ASSERT_EQ(tool->GetPoints().size(), 2u);
    ExpectNear(tool->GetPoints()[1], first + c.offset, 1e-3f);
    NextFrame();
  }
}

TEST_F(MirrorToolTest, EnterIgnoresAnEntryThatIsNotAFiniteNumber) {
  FileBlock* original = AddFileBlock({600, 0, 650});
  scene->SelectObjects({original});
  ScriptedEntry entry;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float distance, angle;
  };
  const std::vector<Case> cases = {{nan, 90}, {100, nan}, {inf, 90}, {100, -inf}};
  MirrorTool* tool = Start();
  ClickAt({500, 0, 600});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.angle);
    entry.distance = c.distance;
    entry.angle = c.angle;
    entry.asked = 0;
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    EXPECT_EQ(entry.asked, 1);
    // No point, no copy: the tool still waits for the second point.
    EXPECT_EQ(tool->GetPoints().size(), 1u);
    EXPECT_EQ(history.Count(), 0);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetTool(), tool);
  }
  // A finite entry afterwards completes the axis as usual.
  entry.distance = 200;
  entry.angle = 90;
  EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(MirrorToolTest, EscapeLeavesTheDesignAndReturnsToTheMoveToolOnTheNextFrame) {
  FileBlock* original = AddFileBlock({600, 0, 650});
  scene->SelectObjects({original});
  MirrorTool* tool = Start();
  ClickAt({500, 0, 600});
  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  scene->OnKeyUp(kKeyEscape);
  EXPECT_EQ(scene->Tools().GetTool(), tool);  // still there within the handler's frame
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(Selected(), std::vector<Object*>{original});
}

}  // namespace
