// The deck, house, pond and swimming pool wizards in Hortane Pro, run whole
// from their menu items over the program's own styles: each shows its
// name, opens on its first style and, on Finish, adds what its style holds
// (the deck, the house with its doors, windows and deck, the pond with its
// stream, waterfall, fountain and plants, the pool with its decking),
// selected, in the middle of the lot, with the move tool on; the view goes
// on drawing; one Undo takes it all out and Redo puts it back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "core/classes.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "ui/stylewizards.h"
#include "ui/wizarddlg.h"

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

std::vector<Object*> UserObjects() {
  std::vector<Object*> out;
  for (Object* object : SceneObjectsOf<Object>())
    if (object->HasFlags(kObjectUser) && !object->HasFlags(kObjectSystem)) out.push_back(object);
  return out;
}

struct WizardRun {
  const stylewizards::StyleWizardDef& (*def)();
  const char* name;
  std::vector<int> kinds;     // classes the placed style must hold
  std::vector<int> measured;  // classes whose outlines are centred
};

void RunWizard(AppWin& frame, const WizardRun& run) {
  SCOPED_TRACE(run.name);
  const std::vector<Object*> before = UserObjects();
  bool finished = false;
  QString title, style;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr) return;
    poll.stop();
    title = wizard->windowTitle();
    wizard->OnNext();
    if (auto* styles = dynamic_cast<StyleChoicePage*>(wizard->GetPage(1)))
      style = styles->GetSelectedStyle();
    wizard->OnNext();
    wizard->OnFinish();
    finished = true;
  });
  poll.start(50);
  EXPECT_TRUE(Trigger(frame, run.def().command)) << "no live menu item";
  poll.stop();
  ASSERT_TRUE(finished) << "the wizard did not show";
  EXPECT_EQ(title, QString::fromLatin1(run.name));
  EXPECT_EQ(style, QString::fromLatin1(run.def().defaultStyle));
  ASSERT_TRUE(Frames(3)) << "the view stopped drawing";

  std::vector<Object*> added;
  for (Object* object : UserObjects())
    if (std::find(before.begin(), before.end(), object) == before.end()) added.push_back(object);
  ASSERT_FALSE(added.empty()) << "the first style placed nothing";
  BoundingBox box;
  for (int kind : run.kinds) {
    EXPECT_TRUE(std::any_of(added.begin(), added.end(),
                            [&](Object* object) { return object->IsKindOf(kind); }))
        << ClassNameOf(kind).toStdString();
  }
  for (Object* object : added) {
    EXPECT_TRUE(object->IsSelected()) << object->GetClassName().toStdString();
    if (std::any_of(run.measured.begin(), run.measured.end(),
                    [&](int id) { return object->IsKindOf(id); }) &&
        object->GetShape() != nullptr)
      for (const Point3& p : object->GetShape()->outline.points) box.Extend(p);
  }
  auto* terrain = dynamic_cast<Terrain*>(GetScene()->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  EXPECT_NEAR(box.Center().x, terrain->LotSize().x * 0.5f, 1.0f);
  EXPECT_NEAR(box.Center().z, terrain->LotSize().z * 0.5f, 1.0f);
  EXPECT_EQ(GetScene()->Tools().GetTool()->GetClassId(), kClassMoveTool);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(UserObjects().size(), before.size());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(UserObjects().size(), before.size() + added.size());
}

void Drive(App& app, const QString& /*path*/, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  const std::vector<WizardRun> runs = {
      {&stylewizards::DeckWizard, "Deck Wizard", {kClassDeck, kClassDeckStairs}, {kClassDeck}},
      {&stylewizards::HouseWizard,
       "House Wizard",
       {kClassBuilding, kClassDoor, kClassWindow, kClassDeck},
       {kClassBuilding, kClassDeck}},
      {&stylewizards::PondWizard,
       "Pond Wizard",
       {kClassPond, kClassStream, kClassWaterfall, kClassFountain, kClassPlant},
       {kClassPond, kClassStream}},
      {&stylewizards::PoolWizard, "Pool Wizard", {kClassPool, kClassPoolDecking}, {kClassPool}},
  };
  for (const WizardRun& run : runs) {
    RunWizard(frame, run);
    if (testing::Test::HasFatalFailure()) return;
  }
  done = true;
}

}  // namespace

TEST(StyleWizardsInTheProgram, EachWizardPlacesItsFirstStyleAsOneStep) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/styles.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
