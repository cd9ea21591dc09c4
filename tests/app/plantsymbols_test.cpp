// Plant symbols in Hortane Pro, run whole: the scene's symbol renderer is
// the real one, a placed plant joins its list with its symbol picture and
// blend picture; undoing the placement takes it out of the list, redoing
// puts it back, and a reopened design's plants are listed by the new
// scene's renderer. (The symbols' pixels are checked through the headless
// device in tests/render/plantsymbolrender_gl_test.cpp.)

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantsymbolmaker.h"
#include "objects/plants/renderplantsymbols.h"

namespace {

constexpr int kCmdPlant = 1525;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

RenderPlantSymbols* SymbolRenderer() {
  Scene* scene = GetScene();
  return scene ? dynamic_cast<RenderPlantSymbols*>(
                     scene->GetObjectList().FirstOfKind(kClassRenderPlantSymbols))
               : nullptr;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  RenderPlantSymbols* renderer = SymbolRenderer();
  ASSERT_NE(renderer, nullptr) << "the scene has no plant symbol renderer";
  EXPECT_EQ(renderer->GetHead(), nullptr);

  const QSize size = GetView()->ClientSize();
  const QPoint middle(size.width() / 2, size.height() / 2);
  ASSERT_TRUE(frame.OnCommand(kCmdPlant));
  ASSERT_TRUE(Frames(2));
  ClickInView(middle, Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Plant*> plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u) << "the click placed no plant";
  Plant* plant = plants[0];
  EXPECT_EQ(renderer->GetHead(), plant);
  // A picture plant shows the generic symbol, with its blend picture.
  ASSERT_NE(plant->GetSymbol(), nullptr);
  EXPECT_EQ(plant->GetSymbol()->GetPath(), QString::fromLatin1(kGenericPlantSymbol));
  EXPECT_TRUE(plant->GetSymbol()->HasPicture());
  EXPECT_NE(plant->GetBlendPicture(), nullptr);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_TRUE(SceneObjectsOf<Plant>().empty());
  EXPECT_EQ(renderer->GetHead(), nullptr);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u);
  EXPECT_EQ(renderer->GetHead(), plants[0]);

  ASSERT_TRUE(SaveAndReopen(app, path));
  plants = SceneObjectsOf<Plant>();
  ASSERT_EQ(plants.size(), 1u);
  renderer = SymbolRenderer();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->GetHead(), plants[0]);
  EXPECT_EQ(plants[0]->GetNextSymbol(), nullptr);
  done = true;
}

}  // namespace

TEST(PlantSymbolsInTheProgram, PlacedPlantsJoinTheSymbolList) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/symbols.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
