// Once the ground is drawn, the terrain's drawing object lets every shown
// region lay its own surfaces over it (water, rocks), in the render order,
// each dimmed as its layer asks; nothing of it goes into a refraction render
// that the terrain stays out of.

#include <gtest/gtest.h>

#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/terrain/region.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// Draws a terrain's drawing object without a real renderer and checks which regions it calls, and
// in what order. SurfaceRegion notes itself in this list instead of drawing, while PassRecorder,
// installed as the scene renderer, records the dimming switches and decides whether the terrain is
// left out. The list is global, so it has to be emptied before each pass that is checked.
std::vector<const Region*> gDrawn;

class SurfaceRegion : public Region {
 public:
  SurfaceRegion(int id, uint32_t serial) : Region(id, serial) {}
  void DrawAfterTerrain(RenderContext&) override { gDrawn.push_back(this); }
};

// Registered under kClassRegion, so the table's CreateControl for that class yields the recording
// subclass.
class SurfaceRegionCreator : public ControlCreator {
 public:
  Control* Create(int id, uint32_t serial) const override { return new SurfaceRegion(id, serial); }
  int GetClassId() const override { return kClassRegion; }
  QString GetClassName() const override { return ClassNameOf(kClassRegion); }
};

class PassRecorder final : public SceneRenderer {
 public:
  // Hands back the state before the call, which lets a caller restore it. Every call counts, even
  // one that changes nothing.
  bool SetDisabledLayerColouring(bool on) override {
    const bool previous = dimmed;
    dimmed = on;
    ++switches;
    return previous;
  }
  bool LeavesTerrainOut(RenderContext&, Object&) const override { return refraction; }
  // Starts true, so a pass that simply ended with false instead of restoring the old state would
  // fail the test.
  bool dimmed = true;
  int switches = 0;
  bool refraction = false;
};

class RegionAfterTerrainTest : public testing::Test {
 protected:
  RegionAfterTerrainTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorSizedTerrain());
    registry.Register(GetCreatorRenderTerrain2());
    registry.Register(&moveTool);
    registry.Register(&regions);
    Terrain::SetDefaultSizing(TerrainSizing{1200.0f, 960.0f, 6.0f, 256, false});
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    previousRenderer_ = SetSceneRenderer(&recorder);
    gDrawn.clear();
  }
  // The recorder is a member, so it must stop being the scene renderer before it is destroyed. The
  // objects go while their table is still the current one.
  ~RegionAfterTerrainTest() override {
    SetSceneRenderer(previousRenderer_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
  }

  Region* AddRegion(uint32_t renderPriority) {
    auto* region = static_cast<Region*>(table.CreateControl(kClassRegion));
    region->InitFromPoints({Point3(100, 0, 100), Point3(200, 0, 100), Point3(200, 0, 200)},
                           {kPointLine, kPointLine, kPointLine});
    region->SetRenderPriority(renderPriority);
    scene->AddObject(*region, true);
    scene->FlushPendingObjects();
    return region;
  }

  void DrawTheTerrainsDrawingObject() {
    // Blank bytes stand in for the context. This holds only while nothing reached by the draw
    // reads it; the overrides here ignore it.
    alignas(16) static unsigned char noContext[16];
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (object->GetClassId() == kClassRenderTerrain2)
        object->Draw(reinterpret_cast<RenderContext*>(noContext));
  }

  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  SurfaceRegionCreator regions;
  // Declared after the registry it refers to, so it is built later and destroyed first.
  ControlTable table;
  Scene* scene = nullptr;
  PassRecorder recorder;

 private:
  ControlTable* previousTable_ = nullptr;
  SceneRenderer* previousRenderer_ = nullptr;
};

}  // namespace

TEST_F(RegionAfterTerrainTest, ShownRegionsDrawTheirSurfacesInRenderOrder) {
  // Created out of priority order, so creation order cannot pass for render order: 0x10 must come
  // before 0x20. The hidden one, 0x15, would show up between them.
  Region* later = AddRegion(0x03000020u);
  Region* earlier = AddRegion(0x03000010u);
  Region* hidden = AddRegion(0x03000015u);
  hidden->SetFlags(kObjectHidden, true);

  DrawTheTerrainsDrawingObject();
  EXPECT_EQ(gDrawn, (std::vector<const Region*>{earlier, later}));
  // Each region sets the dimming for itself; the state before comes back.
  EXPECT_TRUE(recorder.dimmed);
  // Two shown regions, each with one call to set and one to restore, make 4.
  EXPECT_GE(recorder.switches, 4);

  gDrawn.clear();
  recorder.refraction = true;
  DrawTheTerrainsDrawingObject();
  EXPECT_TRUE(gDrawn.empty());
}
