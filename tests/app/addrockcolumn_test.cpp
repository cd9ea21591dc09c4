// Rocks and columns in Hortane Pro, run whole: the "Rock" and "Column"
// commands start their add tools with their own options (the rock's with
// its texture); clicks in the view place a boulder and a column; their
// panels change the rock's texture and model and the column's elevation,
// Undo and Redo take the changes back and forth, and the design saved and
// opened again holds the same rock and column.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/column.h"
#include "objects/water/rock.h"
#include "ui/librarypropdlgs.h"

namespace {

constexpr int kCmdRock = 1530;
constexpr int kCmdColumn = 1504;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kBoulder = QStringLiteral("data\\rock\\model\\Boulder24.qvm");
const QString kFlatRock = QStringLiteral("data\\rock\\model\\Flat Rock2.qvm");
const QString kRockTexture = QStringLiteral("data\\rock\\rock6.jpg");
const QString kOtherTexture = QStringLiteral("data\\rock\\rock30.jpg");
const QString kColumn = QStringLiteral("data\\column\\column9.qvm");

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRock)) << "the Rock command is not built";
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdColumn)) << "the Column command is not built";
  const QSize size = GetView()->ClientSize();

  // The rock tool's options: the boulder and its texture.
  ASSERT_TRUE(frame.OnCommand(kCmdRock)) << "\"Rock\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<RockPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no rock options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kBoulder);
  ASSERT_NE(options->FindControl(Rock::kPropTexture), nullptr);
  EXPECT_EQ(options->FindControl(Rock::kPropTexture)->GetValueText(), kRockTexture);
  EXPECT_EQ(options->FindControl(Accessory::kPropAlign), nullptr);

  ClickInView(QPoint(size.width() / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Rock*> rocks = SceneObjectsOf<Rock>();
  ASSERT_EQ(rocks.size(), 1u) << "the click placed no rock";
  Rock* rock = rocks[0];
  EXPECT_EQ(rock->GetModelName(), kBoulder);
  EXPECT_NE(rock->GetModel(), nullptr) << "the generated boulder was not found";
  EXPECT_EQ(rock->GetTexture(), kRockTexture);

  // The rock's panel: the texture, then a model that keeps the rock's
  // proportions to its model, each one undo step.
  auto* rockPanel = dynamic_cast<RockPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(rockPanel, nullptr) << "the selected rock shows no rock panel";
  EXPECT_FALSE(rockPanel->IsListForm());
  ASSERT_NE(rockPanel->FindControl(Rock::kPropTexture), nullptr);
  rockPanel->OnControl(Rock::kPropTexture, kOtherTexture, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(rock->GetTexture(), kOtherTexture);
  rockPanel->OnControl(Accessory::kPropModel, kFlatRock, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(rock->GetModelName(), kFlatRock);
  EXPECT_NE(rock->GetModel(), nullptr) << "the generated flat rock was not found";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(rock->GetModelName(), kBoulder);
  EXPECT_EQ(rock->GetTexture(), kOtherTexture);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(rock->GetTexture(), kRockTexture);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(rock->GetTexture(), kOtherTexture);
  EXPECT_EQ(rock->GetModelName(), kFlatRock);

  // A column beside it.
  ASSERT_TRUE(frame.OnCommand(kCmdColumn)) << "\"Column\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* columnOptions = dynamic_cast<ColumnPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(columnOptions, nullptr) << "the tool shows no column options";
  ASSERT_NE(columnOptions->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(columnOptions->FindControl(Accessory::kPropModel)->GetValueText(), kColumn);
  ClickInView(QPoint(size.width() * 2 / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Column*> columns = SceneObjectsOf<Column>();
  ASSERT_EQ(columns.size(), 1u) << "the click placed no column";
  Column* column = columns[0];
  EXPECT_NE(column->GetModel(), nullptr) << "the generated column was not found";
  auto* columnPanel = dynamic_cast<ColumnPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(columnPanel, nullptr) << "the selected column shows no column panel";
  ASSERT_NE(columnPanel->FindControl(Accessory::kPropElevation), nullptr);
  columnPanel->OnControl(Accessory::kPropElevation, QStringLiteral("6"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(column->GetElevation(), 6.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(column->GetElevation(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(column->GetElevation(), 6.0f);

  // Saved and opened again: the same classes and keys.
  const QStringList rockBefore = SavedLines(*rock);
  const QStringList columnBefore = SavedLines(*column);
  EXPECT_EQ(rockBefore.value(0), QStringLiteral("RockTex=") + kOtherTexture);
  ASSERT_TRUE(SaveAndReopen(app, path));
  rocks = SceneObjectsOf<Rock>();
  columns = SceneObjectsOf<Column>();
  ASSERT_EQ(rocks.size(), 1u);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(rocks[0]->GetClassName(), "Rock");
  EXPECT_EQ(columns[0]->GetClassName(), "Column");
  EXPECT_EQ(SavedLines(*rocks[0]), rockBefore);
  EXPECT_EQ(SavedLines(*columns[0]), columnBefore);
  EXPECT_EQ(rocks[0]->GetTexture(), kOtherTexture);
  done = true;
}

}  // namespace

TEST(RockAndColumnInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/rockcolumn.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
