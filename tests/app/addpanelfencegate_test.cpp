// The panel-fence gate in Hortane Pro, run whole: a panel fence is drawn;
// the menu's "Panel Fence Gate" starts the gate tool with the gate's
// options; a click on the fence sets the default library gate into it and
// the fence opens for it, and Undo and Redo take it out and set it back;
// the gate's panel swings it open, switches its hinge side, widens it and
// takes another model, each one undo step that Undo and Redo take back and
// forth; a leaf takes another material; the design saved and opened again
// holds the same gate, with its material, in the same fence.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencegeometry.h"
#include "objects/buildings/panelfencegate.h"
#include "render/materialoverrides.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdPanelFence = 1598;
constexpr int kCmdPanelGate = 1599;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

int Gaps(const PanelFence& fence) {
  int gaps = 0;
  for (const PanelSpan& span : fence.GetLayout().spans) gaps += span.gap ? 1 : 0;
  return gaps;
}

// The plan length of the fence's openings.
float Openings(const PanelFence& fence) {
  float length = 0.0f;
  for (const PanelSpan& span : fence.GetLayout().spans) {
    if (span.gap) length += std::hypot(span.end.x - span.start.x, span.end.z - span.start.z);
  }
  return length;
}

// The opening is the gate's width and one post's, and the fence's plan
// length loses it. Where the panels walked on from the opening leave 2
// inches or less before the corner, that leftover gets no panel and the
// walk cuts the corner: the plan length may lose up to that much more
// (which depends on where the clicks put the corner).
void ExpectOpeningFor(const PanelFence& fence, float gateWidth, float fenceLength) {
  const float opening = Openings(fence);
  EXPECT_NEAR(opening, gateWidth + fence.GetPostWidth(), 0.01f)
      << "the opening did not follow the width";
  EXPECT_LE(fence.GetPlanLength(), fenceLength - opening + 0.01f);
  EXPECT_GE(fence.GetPlanLength(), fenceLength - opening - kPanelMinimumStep);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A panel fence of two segments.
  ASSERT_TRUE(Trigger(frame, kCmdPanelFence)) << "no live \"Panel Fence\" menu item";
  ASSERT_TRUE(Frames(2));
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PanelFence*> fences = SceneObjectsOf<PanelFence>();
  ASSERT_EQ(fences.size(), 1u) << "the clicks made no panel fence";
  PanelFence* fence = fences[0];
  const float fenceLength = fence->GetPlanLength();

  // The menu item starts the gate tool with the gate's options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPanelGate)) << "the Panel Gate button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdPanelGate)) << "no live \"Panel Fence Gate\" menu item";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<PanelFenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no panel gate options";
  EXPECT_TRUE(options->IsListForm());

  // A click on the middle of the first segment.
  const QPoint onFence(size.width() / 2, size.height() * 4 / 10);
  ClickInView(onFence, Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PanelFenceGate*> gates = SceneObjectsOf<PanelFenceGate>();
  ASSERT_EQ(gates.size(), 1u) << "the click set no gate";
  PanelFenceGate* gate = gates[0];
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_EQ(gate->GetPath(), QString::fromLatin1(PanelFenceGate::kDefaultModel));
  EXPECT_NE(gate->GetModel(), nullptr) << "the library gate was not found";
  EXPECT_EQ(gate->GetLeafKind(), 1);
  EXPECT_NEAR(gate->GetNativeWidth(), 42.0f, 0.01f);
  EXPECT_FLOAT_EQ(gate->GetWidth(), gate->GetNativeWidth());
  EXPECT_NEAR(gate->GetAttachment().position, 0.5f, 0.05f);
  EXPECT_EQ(fence->GetGates().size(), 1u);
  EXPECT_EQ(Gaps(*fence), 1) << "the fence did not open for the gate";
  ExpectOpeningFor(*fence, gate->GetWidth(), fenceLength);

  // Undo takes the new gate out and the fence closes; Redo sets it back.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(SceneObjectsOf<PanelFenceGate>().empty());
  EXPECT_TRUE(fence->GetGates().empty());
  EXPECT_EQ(Gaps(*fence), 0);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  gates = SceneObjectsOf<PanelFenceGate>();
  ASSERT_EQ(gates.size(), 1u);
  gate = gates[0];
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_EQ(Gaps(*fence), 1);

  // The panel of the selected gate: each edit one undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({gate});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<PanelFenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected gate shows no panel gate panel";
  EXPECT_FALSE(panel->IsListForm());
  for (int id : {PanelFenceGate::kPropModel, PanelFenceGate::kPropWidth,
                 PanelFenceGate::kPropOpenAngle, PanelFenceGate::kPropSwitchHingeSide})
    ASSERT_NE(panel->FindControl(id), nullptr) << id;
  const float width = gate->GetWidth();
  panel->OnControl(PanelFenceGate::kPropOpenAngle, QStringLiteral("40"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(PanelFenceGate::kPropSwitchHingeSide, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(PanelFenceGate::kPropWidth, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 40.0f);
  EXPECT_TRUE(gate->IsHingeSwitched());
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);
  ExpectOpeningFor(*fence, 60.0f, fenceLength);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetWidth(), width);
  EXPECT_TRUE(gate->IsHingeSwitched());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(gate->IsHingeSwitched());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 40.0f);
  EXPECT_TRUE(gate->IsHingeSwitched());
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);

  // Another library gate comes at its own width; Undo brings the earlier
  // gate back at the width it had.
  const QString other = QStringLiteral("data\\panelfence\\gate\\Fence05 Gate2.qvm");
  panel = dynamic_cast<PanelFenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(PanelFenceGate::kPropModel, other, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(gate->GetPath(), other);
  EXPECT_EQ(gate->GetLeafKind(), 2);
  EXPECT_NEAR(gate->GetWidth(), 96.0f, 0.01f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(gate->GetPath(), QString::fromLatin1(PanelFenceGate::kDefaultModel));
  EXPECT_EQ(gate->GetLeafKind(), 1);
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);

  // Part materials, as the "Edit Materials..." editor sets them: the leaf
  // takes another texture and keeps it through the design file.
  MaterialOverrides materials;
  gate->GetPartMaterials(materials);
  ASSERT_GT(materials.Count(), 0);
  MaterialOverrides edited = materials;
  edited.EditEntries()[0].texture = QStringLiteral("data\\deck_fence\\wood12.jpg");
  gate->SetPartMaterials(edited);
  EXPECT_TRUE(gate->HasPartMaterials());
  EXPECT_FLOAT_EQ(gate->GetWidth(), 60.0f);
  EXPECT_EQ(gate->GetLeafKind(), 1);

  // Saved and opened again: the same keys, the gate in its fence.
  const QStringList gateKeys = SavedLines(*gate);
  const size_t panels = fence->GetLayout().panels.size();
  ASSERT_TRUE(SaveAndReopen(app, path));
  fences = SceneObjectsOf<PanelFence>();
  gates = SceneObjectsOf<PanelFenceGate>();
  ASSERT_EQ(fences.size(), 1u);
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*gates[0])), WithoutControlRefs(gateKeys));
  EXPECT_EQ(gates[0]->GetHost(), fences[0]);
  EXPECT_EQ(fences[0]->GetGates().size(), 1u);
  EXPECT_EQ(Gaps(*fences[0]), 1);
  EXPECT_EQ(fences[0]->GetLayout().panels.size(), panels);
  EXPECT_NE(gates[0]->GetModel(), nullptr);
  EXPECT_TRUE(gates[0]->HasPartMaterials());
  EXPECT_TRUE(gateKeys.contains(QStringLiteral("CustMats=1")));
  done = true;
}

}  // namespace

TEST(PanelFenceGateInTheProgram, SetIntoAFenceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/panelgate.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
