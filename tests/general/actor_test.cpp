#include "objects/general/actor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/general/accessory.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "support/stubobjectscene.h"

namespace {

// The model cache as an actor uses it: each model is a counter of its own
// uses, remembered with the file and the collapse option it was asked for.
class CountingModels : public StubAccessoryModels {
 public:
  struct Taken {
    QString path;
    bool collapse = true;
    int uses = 0;
    Matrix4 root;
  };

  static Taken& Of(Model& model) { return *reinterpret_cast<Taken*>(&model); }

  Model* TakeModel(const QString& path, bool collapse) override {
    taken.push_back(
        std::make_unique<Taken>(Taken{path, collapse, 1, Matrix4::Translation(1, 2, 3)}));
    return reinterpret_cast<Model*>(taken.back().get());
  }
  void ReleaseModel(Model* model) override { --Of(*model).uses; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    const Point3 at(Of(model).root.m[12], Of(model).root.m[13], Of(model).root.m[14]);
    return BoundingBox(at, at + Point3(1, 1, 1));
  }
  void Draw(Model& model, RenderContext&) override { drawn.push_back(&Of(model)); }

  std::vector<std::unique_ptr<Taken>> taken;
  std::vector<Taken*> drawn;
};

// Animations that count their frames; the hooks remember which models
// were marked for the second pass.
class CountingHooks : public ActorModelHooks {
 public:
  class Frames : public ActorAnimation {
   public:
    explicit Frames(int& frames) : frames_(frames) {}
    bool Update() override {
      ++frames_;
      return true;
    }
    void Play(const QString&, bool, float) override {}
    void Stop() override {}
    float GetRemainingTime() const override { return 0.0f; }
    bool IsPlaying(const QString&) const override { return false; }

   private:
    int& frames_;
  };
  CountingHooks() : previous_(SetActorModelHooks(this)) {}
  ~CountingHooks() override { SetActorModelHooks(previous_); }
  void MarkSecondPass(Model& model) override { marked.push_back(&CountingModels::Of(model)); }
  std::unique_ptr<ActorAnimation> CreateAnimation(Model&) override {
    return std::make_unique<Frames>(frames);
  }

  std::vector<CountingModels::Taken*> marked;
  int frames = 0;

 private:
  ActorModelHooks* previous_ = nullptr;
};

const QString kBird = QStringLiteral("data\\wildlife\\bird\\robin.qvm");
const QString kFish = QStringLiteral("data\\wildlife\\fish\\koi.qvm");

// An actor is walkthrough decoration: it is an Object of its own class, is
// never a user object (so it is neither saved nor put on a layer), casts
// and takes no shadows, is not listed in the materials list and writes
// nothing into a design.
TEST(ActorTest, IsNeverPartOfTheDesign) {
  StubObjectScene scene;
  Actor actor(1, 1);
  EXPECT_TRUE(actor.IsKindOf(kClassActor));
  EXPECT_TRUE(actor.IsKindOf(kClassObject));
  EXPECT_FALSE(actor.IsKindOf(kClassAccessory));
  EXPECT_EQ(actor.GetClassName(), u"Actor");
  EXPECT_FALSE(actor.TakesPartInLayers());
  for (uint32_t flag : {uint32_t{kObjectUser}, uint32_t{kObjectCanReceiveShadows},
                        uint32_t{kObjectCanCastShadows}, uint32_t{kObjectCanListMaterials},
                        uint32_t{kObjectTypeCapability}})
    EXPECT_EQ(actor.GetFlags() & flag, 0u) << flag;
  EXPECT_TRUE(SavedLines(actor).isEmpty());
  Control* made = GetCreatorActor()->Create(2, 2);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(kClassActor));
  delete made;
}

// The creature's model comes from the cache without collapsing, marked for
// the second pass, with an animation that every frame's update advances;
// it is drawn as it stands and measured and placed by its root. A new model
// gives the old one back; so does the actor's end.
TEST(ActorTest, TakesAnimatesAndGivesBackItsModel) {
  StubObjectScene scene;
  CountingModels models;
  CountingHooks hooks;
  {
    Actor actor(1, 1);
    EXPECT_EQ(actor.GetModel(), nullptr);
    actor.Update();
    EXPECT_EQ(hooks.frames, 0);

    actor.SetModel(kBird);
    ASSERT_EQ(models.taken.size(), 1u);
    CountingModels::Taken& bird = *models.taken[0];
    EXPECT_EQ(bird.path, kBird);
    EXPECT_FALSE(bird.collapse);
    EXPECT_EQ(hooks.marked, std::vector<CountingModels::Taken*>{&bird});
    actor.Update();
    actor.Update();
    EXPECT_EQ(hooks.frames, 2);
    EXPECT_EQ(actor.GetMatrix().m[13], 2.0f);
    EXPECT_EQ(actor.GetBounds().min.x, 1.0f);
    // The fake cache never looks at the context.
    actor.DrawModel(*reinterpret_cast<RenderContext*>(&scene));
    EXPECT_EQ(models.drawn, std::vector<CountingModels::Taken*>{&bird});

    actor.SetModel(kFish);
    EXPECT_EQ(bird.uses, 0);
    EXPECT_EQ(models.taken[1]->uses, 1);
  }
  EXPECT_EQ(models.taken[1]->uses, 0);
}

// Without hooks the model still comes (no animation, no second-pass mark);
// without a model cache there is no model; a model is never given back to
// a cache other than the one it came from.
TEST(ActorTest, LacksOnlyWhatIsNotRegistered) {
  StubObjectScene scene;
  auto models = std::make_unique<CountingModels>();
  Actor actor(1, 1);
  actor.SetModel(kBird);
  ASSERT_NE(actor.GetModel(), nullptr);
  EXPECT_EQ(actor.GetAnimation(), nullptr);
  actor.Update();
  CountingModels::Taken& bird = *models->taken[0];
  {
    CountingModels other;
    actor.SetModel(kFish);
    EXPECT_EQ(bird.uses, 1);  // its cache is not the registered one
    EXPECT_EQ(other.taken.size(), 1u);
  }
  models.reset();
  Actor alone(2, 2);
  alone.SetModel(kBird);
  EXPECT_EQ(alone.GetModel(), nullptr);
  EXPECT_EQ(alone.GetBounds().min.x, BoundingBox().min.x);
}

}  // namespace
