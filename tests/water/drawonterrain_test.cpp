// The walls and paving that never drape on the ground: an edging, a patio,
// a pool wall and a retaining wall asked for their draped drawing, at once
// or from the deferred pass, draw their model, exactly as DrawModel does,
// although each has a plan fill and an appearance the base drawing would
// drape.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "objects/paving/edging.h"
#include "objects/paving/edgingbody.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiobody.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/retwallbody.h"
#include "objects/water/poolwall.h"
#include "objects/water/poolwallbody.h"
#include "support/fakeapp.h"
#include "support/viewrenderer.h"

namespace {

// The model and fill every object takes: bytes of the maker's own.
template <class Maker>
class FakeBody : public Maker {
 public:
  // The pointer is the address of an int and serves purely as an identity. The overrides in this
  // class ignore the model they are given, so nothing here reads a Model through it.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&model_); }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fill_); }
  void DeleteFill(FillMesh*) override {}
  // The same box for any model: 100 by 10 by 100 from the origin, a little larger than the 96
  // square the test objects are drawn from. Returning true reports the bounds as known.
  bool GetModelBounds(Model&, BoundingBox& out) override {
    out = BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100));
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}

  // The same address TakeModel hands out, so a test can tell by comparing pointers that an object
  // drew the model of its own maker.
  Model* ModelOf() { return reinterpret_cast<Model*>(&model_); }

 private:
  // Two separate members, so that the model and the fill have different addresses. Each fake has
  // its own pair, which keeps the four kinds of object apart too.
  int model_ = 0;
  int fill_ = 0;
};

class FakeEdgingBody : public FakeBody<EdgingBodyMaker> {
 public:
  // SetMaker installs this fake and returns the maker that was current, which the destructor puts
  // back. The fake must therefore be made before the edging that uses it and outlive it.
  FakeEdgingBody() : previous_(SetMaker<EdgingBodyMaker>(this)) {}
  ~FakeEdgingBody() override { SetMaker<EdgingBodyMaker>(previous_); }
  void Build(Edging&, const EdgingBuild&, Model&, FillMesh&) override {}
  void CollectResources(Edging&, Model&, std::vector<Resource*>&) override {}

 private:
  EdgingBodyMaker* previous_;
};

class FakePatioBody : public FakeBody<PatioBodyMaker> {
 public:
  FakePatioBody() : previous_(SetMaker<PatioBodyMaker>(this)) {}
  ~FakePatioBody() override { SetMaker<PatioBodyMaker>(previous_); }
  // Leaves the list of outlines as it got it. Unlike the other three makers, this one is not
  // handed the fill in Build; that goes through BuildFill.
  void Build(Patio&, const PatioBuild&, Model&, std::vector<std::vector<Point3>>&) override {}
  void BuildFill(FillMesh&, const std::vector<Point3>&, bool) override {}
  void CollectResources(Patio&, Model&, std::vector<Resource*>&) override {}
  void CollectSurfaceAreas(Model&, const std::vector<int>&,
                           std::vector<PatioSurfaceArea>&) override {}

 private:
  PatioBodyMaker* previous_;
};

class FakeRetWallBody : public FakeBody<RetWallBodyMaker> {
 public:
  FakeRetWallBody() : previous_(SetMaker<RetWallBodyMaker>(this)) {}
  ~FakeRetWallBody() override { SetMaker<RetWallBodyMaker>(previous_); }
  void Build(RetWall&, const RetWallSweep&, Model&, FillMesh&) override {}
  void CollectResources(RetWall&, Model&, std::vector<Resource*>&) override {}

 private:
  RetWallBodyMaker* previous_;
};

class FakePoolWallBody : public FakeBody<PoolWallBodyMaker> {
 public:
  FakePoolWallBody() : previous_(SetMaker<PoolWallBodyMaker>(this)) {}
  ~FakePoolWallBody() override { SetMaker<PoolWallBodyMaker>(previous_); }
  void Build(PoolWall&, const PoolWallBuild&, Model&, FillMesh&) override {}
  void CollectResources(PoolWall&, Model&, std::vector<Resource*>&) override {}
  void CollectAreas(Model&, std::vector<PoolWallArea>&) override {}

 private:
  PoolWallBodyMaker* previous_;
};

// Counts the draped fills besides the models.
class DrapeRecorder : public ViewRenderer {
 public:
  // Takes the place of the drawing and reads none of its arguments, so a context or fill that is
  // nothing but an address does no harm here.
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {
    ++fillDraws;
  }
  int fillDraws = 0;
};

const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(96, 0, 0), Point3(96, 0, 96),
                                     Point3(0, 0, 96)};
// One kind for each corner, four in all, sized from kSquare. It has to stay below kSquare, because
// namespace-scope objects in one file are initialized in the order they are defined.
const std::vector<int32_t> kLines(kSquare.size(), kPointLine);

TEST(DrawOnTerrainTest, WallsAndPavingDrawTheirModelInsteadOfADrapedFill) {
  FakeApp app;
  // The fakes are installed before the first object is made, and as locals declared ahead of the
  // loop they are destroyed after every object in it.
  FakeEdgingBody edgingBody;
  FakePatioBody patioBody;
  FakeRetWallBody retWallBody;
  FakePoolWallBody poolWallBody;
  // The factory runs inside the loop, so one object exists at a time, while the model to expect is
  // already known from the fake.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Object>()> make;
    Model* model;
  };
  const Case cases[] = {
      {"edging",
       [] {
         auto edging = std::make_unique<Edging>(1, 1);
         edging->InitFromPoints(kSquare, kLines, true, Edging::ClassPropList());
         // Names the base pointer type, which makes the lambda return exactly what Case::make
         // declares.
         return std::unique_ptr<Object>(std::move(edging));
       },
       edgingBody.ModelOf()},
      {"patio",
       [] {
         auto patio = std::make_unique<Patio>(2, 1);
         patio->InitFromPoints(kSquare, kLines, Patio::ClassPropList());
         return std::unique_ptr<Object>(std::move(patio));
       },
       patioBody.ModelOf()},
      {"retaining wall",
       [] {
         auto wall = std::make_unique<RetWall>(3, 1);
         wall->InitFromPoints(kSquare, kLines, true, RetWallSettings());
         return std::unique_ptr<Object>(std::move(wall));
       },
       retWallBody.ModelOf()},
      {"pool wall",
       [] {
         auto wall = std::make_unique<PoolWall>(4, 1);
         wall->InitFromPoints(kSquare, kLines, true, PoolWall::ClassPropList());
         return std::unique_ptr<Object>(std::move(wall));
       },
       poolWallBody.ModelOf()},
  };
  // Sixteen zeroed bytes seen as a RenderContext. The test passes the reference on and never reads
  // through it.
  alignas(16) static char context[16];
  RenderContext& view = *reinterpret_cast<RenderContext*>(context);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Object> object = c.make();
    // What the base drawing would drape.
    ASSERT_NE(object->GetDraper(), nullptr);
    // Together with the draper this is the precondition of the test: if either were null, a count
    // of zero draped fills would say nothing about the override.
    ASSERT_NE(object->GetViewMaterial(), nullptr);
    ASSERT_EQ(object->GetModel(), c.model);
    for (bool deferred : {false, true}) {
      SCOPED_TRACE(deferred ? "deferred" : "at once");
      // A new recorder for each of the two passes, so fillDraws starts at 0 and the deferred pass
      // cannot inherit a count from the immediate one.
      DrapeRecorder renderer;
      std::vector<Model*> drawn;
      renderer.onModelDraw = [&](Model& model) { drawn.push_back(&model); };
      object->DrawOnTerrain(view, deferred);
      EXPECT_EQ(renderer.fillDraws, 0);
      // A copy, because the same vector is cleared and filled again by the DrawModel call it is
      // compared with.
      const std::vector<Model*> viaDrape = drawn;
      drawn.clear();
      object->DrawModel(view);
      EXPECT_EQ(viaDrape, drawn);
      // Pins the result to exactly one draw of this object's model. The comparison above would
      // also hold for two empty lists, that is, if neither call drew anything.
      EXPECT_EQ(viaDrape, std::vector<Model*>{c.model});
    }
  }
}

}  // namespace
