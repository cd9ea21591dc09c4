// Plants in Hortane Pro, run whole: the "Plant" command starts the plant
// tool with the plant options (a picture plant by default, with its
// picture rows); a click in the view places the plant; its panel changes
// the starting age, which regrows it; Undo and Redo take the change back
// and forth, and the design saved and opened again holds the same plant.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "ui/plantpropdlg.h"
#include "ui/uicontrol.h"
#include "util/paths.h"

namespace {

constexpr int kCmdPlant = 1525;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPlant)) << "the Plant command is not built";
  const QSize size = GetView()->ClientSize();

  // The plant tool's options: the default picture plant, with the rows of
  // picture plants.
  ASSERT_TRUE(frame.OnCommand(kCmdPlant)) << "\"Plant\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<PlantPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no plant options";
  EXPECT_TRUE(options->IsListForm());
  UIControl* model = options->FindControl(Plant::kPropModel);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetValueText(), Plant::kDefaultModel);
  ASSERT_NE(options->FindControl(Plant::kPropTilt), nullptr);
  EXPECT_FALSE(options->FindControl(Plant::kPropTilt)->IsHidden());
  EXPECT_EQ(options->FindControl(Plant::kPropCreateCustom), nullptr);

  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Plant*> plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u) << "the click placed no plant";
  Plant* plant = plants[0];
  EXPECT_TRUE(plant->IsPicturePlant());
  EXPECT_EQ(GetFileBaseName(plant->GetModelName()), "Bottle Palm");
  EXPECT_NE(plant->GetModel(), nullptr) << "the generated picture was not found";
  EXPECT_NE(plant->GetSymbol(), nullptr);
  const float startingAge = plant->GetStartingAge();
  const float height = plant->GetSize().y;
  EXPECT_GE(startingAge, Plant::kMinAge);
  EXPECT_GT(height, 0.0f);

  // The plant's panel: a starting age of 4 years regrows the plant, one
  // undo step.
  auto* panel = dynamic_cast<PlantPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected plant shows no plant panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Plant::kPropStartingAge), nullptr);
  ASSERT_NE(panel->FindControl(Plant::kPropCreateCustom), nullptr);
  EXPECT_FALSE(panel->FindControl(Plant::kPropCreateCustom)->IsHidden());
  panel->OnControl(Plant::kPropStartingAge, QStringLiteral("4"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(plant->GetStartingAge(), 48.0f);
  EXPECT_NE(plant->GetSize().y, height);
  EXPECT_FLOAT_EQ(GetPlantDefaults().GetStartAge(plant->GetModelName()), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_NEAR(plant->GetStartingAge(), startingAge, 0.01f);
  EXPECT_NEAR(plant->GetSize().y, height, 0.01f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(plant->GetStartingAge(), 48.0f);

  // Saved and opened again: the same class and keys.
  const QStringList before = SavedLines(*plant);
  EXPECT_EQ(before.value(1), QStringLiteral("StartingAge=48.000000"));
  ASSERT_TRUE(SaveAndReopen(app, path));
  plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u);
  EXPECT_EQ(plants[0]->GetClassName(), "Plant");
  EXPECT_EQ(SavedLines(*plants[0]), before);
  EXPECT_FLOAT_EQ(plants[0]->GetStartingAge(), 48.0f);
  // The plant defaults went to the custom-data folder with the save.
  PlantDefaults written;
  ASSERT_TRUE(written.LoadFile(PlantDefaults::FilePath()));
  EXPECT_FLOAT_EQ(written.GetStartAge(plants[0]->GetModelName()), 48.0f);
  done = true;
}

}  // namespace

TEST(PlantInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/plant.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
