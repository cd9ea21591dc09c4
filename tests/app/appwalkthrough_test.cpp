// What the walkthrough tools ask of the program's environment: the ambient
// sound plays as a looping sound effect of the scene owned by the tool,
// and a panorama taken at a named walkthrough camera stands where that
// camera's model stands, with no camera path followed.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/appwalkthrough.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/general/livewalkcamera.h"
#include "render/environment/soundeffect.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "tools/panoramatool.h"

namespace {

// Records the effects the scene is handed, with their owners.
class AttachingEnvironment : public SceneEnvironment {
 public:
  // Keeps the bare pointers in call order and takes no ownership, so an entry says only that a
  // call was made. Once the scene is destroyed, only the count is compared.
  void AttachEffect(Effect& effect, const Control* owner) override {
    attached.push_back({&effect, owner});
  }
  struct Attached {
    Effect* effect;
    const Control* owner;
  };
  std::vector<Attached> attached;
};

class AppWalkthroughServicesTest : public testing::Test {
 protected:
  // The creators are registered before any test calls CreateControl, and the environment and table
  // are put in force before the services are installed. Both setters hand back the previous value,
  // which is kept for the destructor.
  AppWalkthroughServicesTest() : table(registry) {
    for (ControlCreator* creator :
         {GetCreatorScene(), GetCreatorLivewalkCamera(), GetCreatorSoundEffect()}) {
      registry.Register(creator);
    }
    registry.Register(&toolCreator);
    previousEnvironment_ = SetSceneEnvironment(&environment);
    previousTable_ = ControlTable::SetCurrent(&table);
    InstallAppWalkthroughServices();
  }
  // Undoes the constructor in reverse. The controls are destroyed while this table and environment
  // are still in force, since both are members that die with the fixture; only then are the
  // previous ones put back.
  ~AppWalkthroughServicesTest() override {
    RemoveAppWalkthroughServices();
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetSceneEnvironment(previousEnvironment_);
  }

  // Must come before AddCamera, which dereferences the stored scene pointer.
  Scene& MakeScene() {
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    return *scene;
  }
  // Every point gets the type kPointLine, so the path is made of straight pieces and a position on
  // it can be worked out by hand.
  LivewalkCamera& AddCamera(const QString& name, const std::vector<Point3>& points) {
    auto* camera = static_cast<LivewalkCamera*>(table.CreateControl(kClassLivewalkCamera));
    camera->SetName(name);
    camera->SetPathPoints(points, std::vector<int32_t>(points.size(), kPointLine), false);
    camera->SetActive(true);
    scene->AddObject(*camera, true);
    return *camera;
  }

  // Declaration order matters: the table is constructed with the registry, so the registry must
  // come first and is destroyed after it.
  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator toolCreator{kClassPanoramaTool};
  ControlTable table;
  AttachingEnvironment environment;
  Scene* scene = nullptr;

 private:
  SceneEnvironment* previousEnvironment_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

// Compares addresses only: after removal the getter must return some other object, and after a new
// install the same one as before.
TEST_F(AppWalkthroughServicesTest, TheProgramsServicesAreInstalledAndTakenBack) {
  WalkthroughServices* installed = &GetWalkthroughServices();
  RemoveAppWalkthroughServices();
  EXPECT_NE(&GetWalkthroughServices(), installed);
  InstallAppWalkthroughServices();
  EXPECT_EQ(&GetWalkthroughServices(), installed);
  // Another registration (a test's fake) is not taken back.
  WalkthroughServices other;
  SetWalkthroughServices(&other);
  RemoveAppWalkthroughServices();
  EXPECT_EQ(&GetWalkthroughServices(), &other);
  // The local object must be unregistered before it goes out of scope. The program's services are
  // then installed again, as the destructor expects to find them.
  SetWalkthroughServices(nullptr);
  InstallAppWalkthroughServices();
}

TEST_F(AppWalkthroughServicesTest, TheAmbientSoundLoopsAtFullVolumeOwnedByTheTool) {
  MakeScene();
  Control* tool = table.CreateControl(kClassPanoramaTool);
  ASSERT_NE(tool, nullptr);
  GetWalkthroughServices().PlayAmbientSound(*tool, QStringLiteral("birds.wav"));
  ASSERT_EQ(environment.attached.size(), 1u);
  EXPECT_EQ(environment.attached[0].owner, tool);
  auto* sound = dynamic_cast<SoundEffect*>(environment.attached[0].effect);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->IsLooping());
  EXPECT_EQ(sound->GetVolume(), 100);

  // No sound named, or no scene to hold it: nothing is made.
  GetWalkthroughServices().PlayAmbientSound(*tool, QString());
  EXPECT_EQ(environment.attached.size(), 1u);
  // The scene is destroyed for the second refusal, and the pointer is cleared because it would
  // dangle. The assertion on GetScene makes sure the call below really runs without a scene; the
  // count staying at 1 shows that nothing was attached.
  table.DestroyControl(scene);
  scene = nullptr;
  ASSERT_EQ(GetScene(), nullptr);
  GetWalkthroughServices().PlayAmbientSound(*tool, QStringLiteral("birds.wav"));
  EXPECT_EQ(environment.attached.size(), 1u);
}

TEST_F(AppWalkthroughServicesTest, APanoramaStandsAtTheNamedCamerasPreviewAndFollowsNoPath) {
  MakeScene();
  LivewalkCamera& front =
      AddCamera(QStringLiteral("Front"), {Point3(0, 0, 0), Point3(400, 0, 0)});
  LivewalkCamera& back =
      AddCamera(QStringLiteral("Back"), {Point3(0, 0, 600), Point3(0, 0, 900)});
  front.SetProp(LivewalkCamera::kPropPreview, QStringLiteral("50"));
  back.SetProp(LivewalkCamera::kPropPreview, QStringLiteral("50"));

  // The names differ in case from those given to the cameras, so "back" must find "Back". An
  // unknown name and an empty one must both fail.
  struct Case {
    const char* name;
    bool found;
    LivewalkCamera* camera;
  };
  for (const Case& c : {Case{"back", true, &back}, Case{"FRONT", true, &front},
                        Case{"Side", false, nullptr}, Case{"", false, nullptr}}) {
    // Each lookup leaves both cameras inactive, even a failed one. Without switching them on
    // again, the checks below would pass on what the previous round left behind.
    front.SetActive(true);
    back.SetActive(true);
    // A start value on neither path, so an eye written by a failed lookup shows up.
    Point3 eye(-1, -1, -1);
    EXPECT_EQ(GetWalkthroughServices().FindWalkthroughCamera(QString::fromUtf8(c.name), eye),
              c.found)
        << c.name;
    EXPECT_FALSE(front.IsActive()) << c.name;
    EXPECT_FALSE(back.IsActive()) << c.name;
    if (c.camera != nullptr) {
      EXPECT_TRUE(eye.IsNear(c.camera->GetCameraPose(-1), 0.001f)) << c.name;
    } else {
      EXPECT_TRUE(eye.IsNear(Point3(-1, -1, -1), 0.0001f)) << c.name << ": the eye is left alone";
    }
  }
  // The two previews lie apart, each on its own path.
  Point3 eye;
  ASSERT_TRUE(GetWalkthroughServices().FindWalkthroughCamera(QStringLiteral("Front"), eye));
  // Preview 50 is halfway along the path: from x 0 to 400 that is 200. For the other camera, z
  // runs from 600 to 900, which gives 750.
  EXPECT_NEAR(eye.x, 200.0f, 1.0f);
  EXPECT_NEAR(eye.z, 0.0f, 1.0f);
  ASSERT_TRUE(GetWalkthroughServices().FindWalkthroughCamera(QStringLiteral("Back"), eye));
  EXPECT_NEAR(eye.x, 0.0f, 1.0f);
  EXPECT_NEAR(eye.z, 750.0f, 1.0f);
}

}  // namespace
