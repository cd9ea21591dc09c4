// Fountains in Hortane Pro, run whole: the "Fountain" command starts its add
// tool with the fountain library's options; a click in the view places the
// default two-tier fountain with its bell of water built at once; its panel
// changes the model and the elevation, Undo and Redo take the changes back
// and forth, and the design saved and opened again holds the same fountain.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/water/fountain.h"
#include "render/model.h"
#include "ui/fountainpropdlg.h"

namespace {

constexpr int kCmdFountain = 1512;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kDefaultFountain = QStringLiteral("data\\fountain\\Fountain5.qvm");
const QString kBellFountain = QStringLiteral("data\\fountain\\Bell Fountain1.qvm");
const QString kWaterPart = QStringLiteral("$$$FountainWaterMesh");

bool HasWaterPart(Fountain& fountain) {
  Model* model = fountain.GetModel();
  return model && model->FindPart(kWaterPart) != nullptr;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdFountain)) << "the Fountain command is not built";
  const QSize size = GetView()->ClientSize();

  // The tool's options: the default fountain from the fountain library.
  ASSERT_TRUE(frame.OnCommand(kCmdFountain)) << "\"Fountain\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<FountainPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no fountain options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), FountainPropDlg::kFountainListHelpId);
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kDefaultFountain);

  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Fountain*> fountains = SceneObjectsOf<Fountain>();
  ASSERT_EQ(fountains.size(), 1u) << "the click placed no fountain";
  Fountain* fountain = fountains[0];
  EXPECT_EQ(fountain->GetModelName(), kDefaultFountain);
  ASSERT_NE(fountain->GetModel(), nullptr) << "the generated fountain was not found";
  // The bell of water shows while designing.
  EXPECT_TRUE(fountain->HasWater());
  EXPECT_TRUE(HasWaterPart(*fountain)) << "the bell part built no water";
  EXPECT_EQ(fountain->StreamCount(), 0);
  // A fountain at rest is not rebuilt frame after frame.
  Model* built = fountain->GetModel();
  ASSERT_TRUE(Frames(4));
  EXPECT_EQ(fountain->GetModel(), built) << "the fountain rebuilds every frame";

  // The fountain's panel: another model, then an elevation, each one undo
  // step; the water follows the model.
  auto* panel = dynamic_cast<FountainPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected fountain shows no fountain panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), FountainPropDlg::kFountainSelectionHelpId);
  ASSERT_NE(panel->FindControl(Accessory::kPropModel), nullptr);
  panel->OnControl(Accessory::kPropModel, kBellFountain, true);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(fountain->GetModelName(), kBellFountain);
  ASSERT_NE(fountain->GetModel(), nullptr) << "the generated bell fountain was not found";
  EXPECT_TRUE(HasWaterPart(*fountain));
  ASSERT_NE(panel->FindControl(Accessory::kPropElevation), nullptr);
  panel->OnControl(Accessory::kPropElevation, QStringLiteral("6"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fountain->GetElevation(), 6.0f);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(fountain->GetElevation(), 0.0f);
  EXPECT_EQ(fountain->GetModelName(), kBellFountain);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(fountain->GetModelName(), kDefaultFountain);
  EXPECT_TRUE(HasWaterPart(*fountain));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(fountain->GetModelName(), kBellFountain);
  EXPECT_FLOAT_EQ(fountain->GetElevation(), 6.0f);

  // Saved and opened again: the same class and keys, and its water.
  const QStringList before = SavedLines(*fountain);
  EXPECT_TRUE(before.contains(QStringLiteral("FlowRate=20.000000")));
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(2));
  fountains = SceneObjectsOf<Fountain>();
  ASSERT_EQ(fountains.size(), 1u);
  EXPECT_EQ(fountains[0]->GetClassName(), "Fountain");
  EXPECT_EQ(SavedLines(*fountains[0]), before);
  EXPECT_TRUE(HasWaterPart(*fountains[0]));
  done = true;
}

}  // namespace

TEST(FountainInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/fountain.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
