// The sidewalk and the curb in Hortane Pro, run whole: the "Sidewalk"
// command starts its add tool with the sidewalk's options; two clicks and
// a right click in the view draw an open path of three points carrying a
// band cut from the generated piece library; the sidewalk's panel changes
// its width and its curb type (which brings the type's own curb width),
// Undo and Redo take the changes back and forth, the curb width coming
// back with its type. The "Curb" command does the same for a curb, whose
// panel's "Width" is its curb width. The design saved and opened again
// holds the same two objects.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/paving/curb.h"
#include "objects/paving/sidewalk.h"
#include "render/mesh.h"
#include "render/model.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdSidewalk = 1567;
constexpr int kCmdCurb = 1574;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// Three points: across the view and down; the right click ends the path.
void DrawPath(float row) {
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, static_cast<int>(size.height() * row)), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, static_cast<int>(size.height() * row)), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, static_cast<int>(size.height() * (row + 0.2f))),
              Qt::RightButton);
}

size_t MeshCount(const Object& object) {
  std::vector<Mesh*> meshes;
  if (Model* model = object.GetModel()) model->CollectMeshes(meshes);
  return meshes.size();
}

std::vector<Sidewalk*> PlainSidewalks() {
  std::vector<Sidewalk*> out;
  for (Sidewalk* sidewalk : SceneObjectsOf<Sidewalk>())
    if (!sidewalk->IsCurb()) out.push_back(sidewalk);
  return out;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdSidewalk)) << "the Sidewalk command is not built";
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdCurb)) << "the Curb command is not built";

  // ---- The sidewalk.
  ASSERT_TRUE(frame.OnCommand(kCmdSidewalk)) << "\"Sidewalk\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<SidewalkPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no sidewalk options";
  EXPECT_TRUE(options->IsListForm());
  DrawPath(0.3f);
  ASSERT_TRUE(Frames(2));
  std::vector<Sidewalk*> sidewalks = PlainSidewalks();
  ASSERT_EQ(sidewalks.size(), 1u) << "the clicks made no sidewalk";
  Sidewalk* sidewalk = sidewalks[0];
  std::vector<Point3> points;
  sidewalk->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(sidewalk->IsClosed());
  EXPECT_FLOAT_EQ(sidewalk->GetWidth(), Sidewalk::kDefaultWidth);
  EXPECT_EQ(sidewalk->GetCurbType(), Sidewalk::kDefaultCurbType);
  EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), Sidewalk::kDefaultCurbWidth);
  // The generated piece library was read and the band built from it.
  EXPECT_TRUE(SharedSidewalkPieces().IsLoaded());
  EXPECT_GT(MeshCount(*sidewalk), 0u);
  EXPECT_GE(sidewalk->GetJoints().size(), 1u);
  EXPECT_TRUE(sidewalk->IsSelected());

  auto* panel = dynamic_cast<SidewalkPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected sidewalk shows no sidewalk panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Sidewalk::kPropWidth), nullptr);
  ASSERT_NE(panel->FindControl(Sidewalk::kPropCurbType), nullptr);
  panel->OnControl(Sidewalk::kPropWidth, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  // "Standard": the standard curb piece is 6 wide.
  panel->OnControl(Sidewalk::kPropCurbType, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(sidewalk->GetWidth(), 48.0f);
  EXPECT_EQ(sidewalk->GetCurbType(), 1);
  EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), 6.0f);
  EXPECT_FALSE(sidewalk->IsDirty()) << "the frames did not rebuild the edited sidewalk";
  EXPECT_FLOAT_EQ(sidewalk->GetTotalWidth(), 54.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(sidewalk->GetCurbType(), Sidewalk::kDefaultCurbType);
  EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), Sidewalk::kDefaultCurbWidth);
  EXPECT_FLOAT_EQ(sidewalk->GetWidth(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(sidewalk->GetWidth(), Sidewalk::kDefaultWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(sidewalk->GetWidth(), 48.0f);
  EXPECT_EQ(sidewalk->GetCurbType(), 1);
  EXPECT_FLOAT_EQ(sidewalk->GetCurbWidth(), 6.0f);

  // ---- The curb.
  ASSERT_TRUE(frame.OnCommand(kCmdCurb)) << "\"Curb\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* curbOptions = dynamic_cast<CurbPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(curbOptions, nullptr) << "the tool shows no curb options";
  EXPECT_TRUE(curbOptions->IsListForm());
  DrawPath(0.6f);
  ASSERT_TRUE(Frames(2));
  std::vector<Curb*> curbs = SceneObjectsOf<Curb>();
  ASSERT_EQ(curbs.size(), 1u) << "the clicks made no curb";
  Curb* curb = curbs[0];
  EXPECT_EQ(curb->GetCurbType(), Curb::kDefaultCurbType);
  EXPECT_GT(MeshCount(*curb), 0u);
  auto* curbPanel = dynamic_cast<CurbPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(curbPanel, nullptr) << "the selected curb shows no curb panel";
  EXPECT_EQ(curbPanel->FindControl(Sidewalk::kPropWidth), nullptr);
  ASSERT_NE(curbPanel->FindControl(Sidewalk::kPropCurbWidth), nullptr);
  curbPanel->OnControl(Sidewalk::kPropCurbWidth, QStringLiteral("9"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(curb->GetCurbWidth(), 9.0f);
  EXPECT_FLOAT_EQ(curb->GetTotalWidth(), 9.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(curb->GetCurbWidth(), Sidewalk::kDefaultCurbWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(curb->GetCurbWidth(), 9.0f);

  // ---- Saved and opened again: the same keys, the curb still a curb.
  const QStringList sidewalkLines = SavedLines(*sidewalk);
  const QStringList curbLines = SavedLines(*curb);
  ASSERT_TRUE(SaveAndReopen(app, path));
  sidewalks = PlainSidewalks();
  curbs = SceneObjectsOf<Curb>();
  ASSERT_EQ(sidewalks.size(), 1u);
  ASSERT_EQ(curbs.size(), 1u);
  EXPECT_EQ(SavedLines(*sidewalks[0]), sidewalkLines);
  EXPECT_EQ(SavedLines(*curbs[0]), curbLines);
  EXPECT_EQ(curbs[0]->GetCurbType(), 1);
  EXPECT_GT(MeshCount(*sidewalks[0]), 0u);
  done = true;
}

}  // namespace

TEST(SidewalkInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/sidewalk.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
