// The tree and shrub designers in Hortane Pro, run whole: command 1538
// starts the tree designer's tool with its options in the tree designer's
// panel, a click grows a tree from the generated branch and foliage models;
// the tree's panel changes its number of branches, Undo and Redo in the
// Edit menu take the change back and forth, and the design saved and
// opened again holds the same keys and the same tree. Command 1532 does
// the same for a shrub, over the shrub's own list and resources.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/plants/treeeditor.h"
#include "render/model.h"
#include "render/part.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdTree = 1538;
constexpr int kCmdShrub = 1532;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The branch parts of a grown designer's model; -1 without a model.
int BranchCount(const TreeEditor& tree) {
  Model* model = tree.GetModel();
  if (model == nullptr) return -1;
  Part* crown = model->FindPart(QStringLiteral("Foliage"));
  return crown ? static_cast<int>(crown->Children().size()) : -1;
}

// The tree's leaves: meshes of the branch parts beyond each branch's own.
int LeafMeshCount(const TreeEditor& tree) {
  Model* model = tree.GetModel();
  Part* crown = model ? model->FindPart(QStringLiteral("Foliage")) : nullptr;
  int leaves = 0;
  if (crown) {
    for (Part* branch : crown->Children()) leaves += static_cast<int>(branch->Meshes().size()) - 1;
  }
  return leaves;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdTree)) << "the tree designer's command is not live";

  ASSERT_TRUE(frame.OnCommand(kCmdTree));
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<TreeEditorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no tree designer options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(TreeEditor::kPropNumBranches), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<TreeEditor*> trees = SceneObjectsOf<TreeEditor>();
  ASSERT_EQ(trees.size(), 1u) << "the click grew no tree";
  TreeEditor* tree = trees[0];
  EXPECT_EQ(tree->GetClassId(), kClassTreeEditor);
  EXPECT_FALSE(tree->IsUpdating());
  ASSERT_TRUE(tree->IsSelected());
  ASSERT_EQ(BranchCount(*tree), 13) << "no branches from the generated branch model";
  EXPECT_GT(LeafMeshCount(*tree), 0) << "no foliage from the generated foliage model";

  // The panel of the selected tree: more branches, one undo step.
  auto* panel = dynamic_cast<TreeEditorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected tree shows no tree designer panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(TreeEditor::kPropNumBranches), nullptr);
  panel->OnControl(TreeEditor::kPropNumBranches, QStringLiteral("20"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(tree->GetParams().numBranches, 20);
  EXPECT_EQ(BranchCount(*tree), 20);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(BranchCount(*tree), 13);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(BranchCount(*tree), 20);

  // A shrub beside it, over the shrub's own list in the same panel.
  ASSERT_TRUE(frame.OnCommand(kCmdShrub));
  ASSERT_TRUE(Frames(2));
  auto* shrubOptions = dynamic_cast<TreeEditorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(shrubOptions, nullptr) << "the shrub tool shows no tree designer panel";
  EXPECT_TRUE(shrubOptions->IsListForm());
  ClickInView(QPoint(size.width() / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<ShrubEditor*> shrubs = SceneObjectsOf<ShrubEditor>();
  ASSERT_EQ(shrubs.size(), 1u) << "the click grew no shrub";
  EXPECT_EQ(shrubs[0]->GetParams().branchModel,
            QString::fromLatin1(ShrubEditor::kDefaultBranchModel));
  EXPECT_EQ(BranchCount(*shrubs[0]), 13);

  // Saved and opened again: the same keys and trees.
  const QStringList treeLines = SavedLines(*tree);
  const QStringList shrubLines = SavedLines(*shrubs[0]);
  ASSERT_TRUE(SaveAndReopen(app, path));
  shrubs = SceneObjectsOf<ShrubEditor>();
  ASSERT_EQ(shrubs.size(), 1u);
  EXPECT_EQ(SavedLines(*shrubs[0]), shrubLines);
  trees.clear();
  for (TreeEditor* found : SceneObjectsOf<TreeEditor>()) {
    if (found->GetClassId() == kClassTreeEditor) trees.push_back(found);
  }
  ASSERT_EQ(trees.size(), 1u);
  EXPECT_EQ(SavedLines(*trees[0]), treeLines);
  EXPECT_EQ(BranchCount(*trees[0]), 20);
  EXPECT_GT(LeafMeshCount(*trees[0]), 0);
  done = true;
}

}  // namespace

TEST(TreeDesignerInTheProgram, GrowEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/treedesigner.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
