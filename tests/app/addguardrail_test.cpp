// The guardrail in Hortane Pro, run whole: the "Guardrail" command (on the
// Road bar; the road tools have no menu items) starts its add tool with
// the guardrail's options; two clicks in the view and a
// right click draw an open line of three points carrying a built rail; the
// guardrail's panel changes its height and its post spacing, Undo and Redo
// in the Edit menu take the changes back and forth, and the design saved
// and opened again holds the same guardrail.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/paving/guardrail.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdGuardrail = 1576;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdGuardrail)) << "the Guardrail command is not built";

  ASSERT_TRUE(frame.OnCommand(kCmdGuardrail)) << "\"Guardrail\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<GuardrailPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no guardrail options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Guardrail*> rails = SceneObjectsOf<Guardrail>();
  ASSERT_EQ(rails.size(), 1u) << "the clicks made no guardrail";
  Guardrail* rail = rails[0];
  std::vector<Point3> points;
  rail->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(rail->GetShape()->curves.at(0)->closed);
  EXPECT_FLOAT_EQ(rail->GetHeight(), Guardrail::kDefaultHeight);
  EXPECT_FLOAT_EQ(rail->GetPostSpacing(), Guardrail::kDefaultPostSpacing);
  // The generated cross-section was found: the rail has its profile and a
  // model to draw.
  EXPECT_FALSE(SharedGuardrailProfile().IsEmpty());
  EXPECT_NE(rail->GetModel(), nullptr);
  EXPECT_GE(rail->GetPosts().size(), 2u);
  EXPECT_TRUE(rail->IsSelected());

  // The panel of the selected guardrail takes each value as one undo step.
  auto* panel = dynamic_cast<GuardrailPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected guardrail shows no guardrail panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Guardrail::kPropHeight), nullptr);
  ASSERT_NE(panel->FindControl(Guardrail::kPropPostSpacing), nullptr);
  panel->OnControl(Guardrail::kPropHeight, QStringLiteral("36"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(Guardrail::kPropPostSpacing, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(rail->GetHeight(), 36.0f);
  EXPECT_FLOAT_EQ(rail->GetPostSpacing(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(rail->GetPostSpacing(), Guardrail::kDefaultPostSpacing);
  EXPECT_FLOAT_EQ(rail->GetHeight(), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(rail->GetHeight(), Guardrail::kDefaultHeight);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(rail->GetHeight(), 36.0f);
  EXPECT_FLOAT_EQ(rail->GetPostSpacing(), 48.0f);

  // Saved and opened again: the same keys and the same posts.
  const QStringList before = SavedLines(*rail);
  const size_t posts = rail->GetPosts().size();
  ASSERT_TRUE(SaveAndReopen(app, path));
  rails = SceneObjectsOf<Guardrail>();
  ASSERT_EQ(rails.size(), 1u);
  EXPECT_EQ(SavedLines(*rails[0]), before);
  EXPECT_EQ(rails[0]->GetPosts().size(), posts);
  done = true;
}

}  // namespace

TEST(GuardrailInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/guardrail.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
