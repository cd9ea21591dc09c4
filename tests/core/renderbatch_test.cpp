// The render batch object of the model layer, with a recording stand-in for
// the rendering layer's groups: what it is (unique, never saved, never
// selected, the lot as its bounds), whom a build asks for geometry, when it
// draws, and that everything goes at the walkthrough's end or stays empty
// without a hardware renderer.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/renderbatch.h"
#include "core/sceneobjectlist.h"
#include "support/fakeapp.h"
#include "support/walkthroughscene.h"

namespace {

// An object that counts the builds that ask it for geometry and its own
// draws.
template <int Id>
class Asked : public Object {
 public:
  static constexpr int kClassId = Id;
  Asked(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return bounds; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void AddToRenderBatch(RenderBatch&) override { ++asked; }
  void Draw(RenderContext*) override { ++draws; }

  BoundingBox bounds{Point3(0, 0, 0), Point3(10, 10, 10)};
  int asked = 0;
  int draws = 0;
};
using Thing = Asked<kClassBoxObj>;
using Lot = Asked<kClassTerrain>;

// The groups of a build as the rendering layer would hold them: they count
// what the batch asks of them.
struct GroupsLog {
  int made = 0;
  int finished = 0;
  int draws = 0;
  int released = 0;
};

class RecordingGroups : public RenderBatchGroups {
 public:
  explicit RecordingGroups(GroupsLog& log) : log_(log) {}
  ~RecordingGroups() override { ++log_.released; }
  bool AddModel(Model&) override { return true; }
  bool AddMesh(Mesh&, const Matrix4&) override { return true; }
  bool AddBillboard(Model&) override { return true; }
  void Finish() override { ++log_.finished; }
  void Draw(RenderContext&) override { ++log_.draws; }
  bool IsEmpty() const override { return true; }

 private:
  GroupsLog& log_;
};

// Makes recording groups, or declines as on the software renderer.
class RecordingMaker : public RenderBatchMaker {
 public:
  std::unique_ptr<RenderBatchGroups> MakeGroups() override {
    if (declines) return nullptr;
    ++log.made;
    return std::make_unique<RecordingGroups>(log);
  }
  bool declines = false;
  GroupsLog log;
};

class RenderBatchObjectTest : public testing::Test {
 protected:
  RenderBatchObjectTest() : table(registry) {
    registry.Register(GetCreatorRenderBatch());
    registry.Register(&thingCreator);
    registry.Register(&lotCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousMaker_ = SetMaker<RenderBatchMaker>(&maker);
  }
  ~RenderBatchObjectTest() override {
    list.DeleteAll();
    SetMaker<RenderBatchMaker>(previousMaker_);
    ControlTable::SetCurrent(previousTable_);
  }

  template <class T>
  T* Add() {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    list.Insert(object);
    return object;
  }
  RenderBatch* AddBatch() {
    auto* batch = static_cast<RenderBatch*>(table.CreateControl(kClassRenderBatch));
    list.Insert(batch);
    return batch;
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Thing> thingCreator;
  ClassCreator<Lot> lotCreator;
  ControlTable table;
  WalkthroughScene scene;
  SceneObjectList& list = scene.list;
  RecordingMaker maker;

 private:
  ControlTable* previousTable_ = nullptr;
  RenderBatchMaker* previousMaker_ = nullptr;
};

TEST_F(RenderBatchObjectTest, TheBatchIsAUniqueUnsavedUnselectableObjectOverTheLot) {
  Lot* lot = Add<Lot>();
  lot->bounds = BoundingBox(Point3(0, -30, 0), Point3(2688, 50, 1800));
  Thing* thing = Add<Thing>();
  RenderBatch* batch = AddBatch();

  EXPECT_EQ(batch->GetClassName(), QStringLiteral("RenderBatch"));
  EXPECT_TRUE(batch->IsKindOf(kClassObject));
  EXPECT_TRUE(batch->HasFlags(kObjectUnique));
  for (uint32_t cleared : {kObjectUser, kObjectCanCastShadows, kObjectCanReceiveShadows,
                           kObjectCanListMaterials, kObjectTypeCapability}) {
    EXPECT_FALSE(batch->HasFlags(cleared)) << cleared;
  }
  EXPECT_FALSE(batch->TakesPartInLayers());
  EXPECT_EQ(batch->GetAdvFlags() & RenderBatch::kClearedAdvFlags, 0u);
  EXPECT_EQ(batch->GetUpdatePriority(), 0x1A000000u);
  EXPECT_EQ(batch->GetRenderPriority(), 0x11000000u);
  EXPECT_EQ(batch->GetBounds().min, Point3(0, 0, 0));
  EXPECT_EQ(batch->GetBounds().max, Point3(2688, 0, 1800));
  EXPECT_EQ(batch->GetMatrix(), kIdentityMatrix);

  batch->Select(true);
  EXPECT_FALSE(batch->IsSelected());
  EXPECT_FALSE(batch->HasFlags(kObjectSelected));

  // A design names the thing and not the batch.
  DynMemStream memory;
  PersistStream writer(&memory, false, false);
  list.Save(writer);
  const QString text(reinterpret_cast<const QChar*>(memory.Data()),
                     static_cast<qsizetype>(memory.Content().size() / 2));
  EXPECT_TRUE(text.contains(thing->GetClassName()));
  EXPECT_FALSE(text.contains(QStringLiteral("RenderBatch")));
}

TEST_F(RenderBatchObjectTest, WithoutATerrainTheBoundsAreEmpty) {
  RenderBatch* batch = AddBatch();
  EXPECT_GT(batch->GetBounds().min.x, batch->GetBounds().max.x);
}

TEST_F(RenderBatchObjectTest, RegistrationGivesTheClassItsOwnCreator) {
  CreatorRegistry all;
  RegisterAllCreators(all);
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  EXPECT_EQ(all.CreatorAt(kClassRenderBatch), GetCreatorRenderBatch());
}

TEST_F(RenderBatchObjectTest, ABuildAsksEveryShownObjectAndDrawsOnlyDuringTheWalkthrough) {
  Thing* shown = Add<Thing>();
  Thing* hidden = Add<Thing>();
  hidden->SetLayer(WalkthroughScene::kHiddenLayer);
  RenderBatch* batch = AddBatch();
  list.UpdateVisibilityAll();
  ASSERT_TRUE(hidden->IsHidden());

  list.LivewalkReadyAll();
  EXPECT_EQ(shown->asked, 1);
  EXPECT_EQ(hidden->asked, 0);
  EXPECT_TRUE(batch->IsBuilt());
  EXPECT_EQ(maker.log.finished, 1);

  int context = 0;
  auto* rc = reinterpret_cast<RenderContext*>(&context);
  batch->Draw(rc);
  EXPECT_EQ(maker.log.draws, 0);  // the walkthrough is not running
  scene.walkthrough = true;
  list.DrawAll(rc);
  EXPECT_EQ(maker.log.draws, 1);

  // A second build replaces the first.
  list.LivewalkReadyAll();
  EXPECT_EQ(maker.log.made, 2);
  EXPECT_EQ(maker.log.released, 1);

  // The end of the walkthrough throws the groups away.
  list.LivewalkEndAll();
  EXPECT_FALSE(batch->IsBuilt());
  EXPECT_EQ(maker.log.released, 2);
  list.DrawAll(rc);
  EXPECT_EQ(maker.log.draws, 1);
}

TEST_F(RenderBatchObjectTest, WithoutAHardwareRendererNothingIsGathered) {
  struct Case {
    const char* name;
    bool registered;
    bool declines;
  };
  for (const Case& c : {Case{"no renderer registered", false, false},
                        Case{"software renderer", true, true}}) {
    SCOPED_TRACE(c.name);
    Thing* thing = Add<Thing>();
    RenderBatch* batch = AddBatch();
    maker.declines = c.declines;
    RenderBatchMaker* previous = SetMaker<RenderBatchMaker>(c.registered ? &maker : nullptr);
    // A walkthrough that left flags behind is taken back as well.
    thing->SetFlags(kObjectNoWalkthroughDraw, true);

    list.LivewalkReadyAll();
    EXPECT_EQ(thing->asked, 0);
    EXPECT_FALSE(batch->IsBuilt());
    EXPECT_FALSE(thing->HasFlags(kObjectNoWalkthroughDraw));
    scene.walkthrough = true;
    int context = 0;
    list.DrawAll(reinterpret_cast<RenderContext*>(&context));
    EXPECT_EQ(thing->draws, 1);
    scene.walkthrough = false;

    SetMaker<RenderBatchMaker>(previous);
    list.DeleteAll();
  }
  EXPECT_EQ(maker.log.made, 0);
}

}  // namespace
