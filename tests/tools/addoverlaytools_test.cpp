// The add tools of overlays and road decals: the preview lives in the scene
// list while it follows the cursor, each move finishes its placement and
// repaints the ground under it at once, a click adds it as one undo step,
// and a tool ended before its click leaves nothing.

#include "tools/addoverlaytools.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "objects/paving/roaddecal.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "terrain/terrainfield.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// The repaints run while the preview's placement is finished (between the
// end of its update and the next begin): the tool's own, not the frame's.
int gRepaints = 0;
const Object* gPreview = nullptr;
void CountRepaint(Terrain& terrain, const ScreenRect&) {
  if (gPreview && !gPreview->IsUpdating()) ++gRepaints;
  terrain.ClearDirtyRegions();
}

class AddOverlayToolsTest : public transformtest::TransformToolTest {
 public:
  AddOverlayToolsTest()
      : TransformToolTest(
            std::vector<ControlCreator*>{GetCreatorOverlay(), GetCreatorRoadDecal()}) {
    std::vector<ControlCreator*> creators;
    AppendOverlayToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    Terrain::SetRepaintHook(&CountRepaint);
    gRepaints = 0;
  }
  ~AddOverlayToolsTest() override {
    Terrain::SetRepaintHook(nullptr);
    ClearHeldKeys();
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  OverlayPlacementTool* Start(int toolClass) {
    scene->SetTool(toolClass);
    return static_cast<OverlayPlacementTool*>(scene->Tools().GetTool());
  }
  Point3 Plan(const QPoint& p) const {
    Point3 ground = Ground(p);
    ground.y = 0.0f;
    return ground;
  }


  const QPoint a{200, 150};
  const QPoint b{420, 330};
};

}  // namespace

TEST_F(AddOverlayToolsTest, ThePreviewFollowsTheCursorInTheSceneAndAClickAddsIt) {
  struct Case {
    int toolClass;
    int objectClass;
    int commandId;
    float width;
  } const cases[] = {{kClassAddOverlayTool, kClassOverlay, 1519, 240.0f},
                     {kClassAddRoadDecalTool, kClassRoadDecal, 1573, 48.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectClass);
    const int steps = history.Count();
    OverlayPlacementTool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), c.commandId);
    EXPECT_EQ(tool->GetObjectClassId(), c.objectClass);
    EXPECT_EQ(tool->GetPickFlags(), 0x10000u);
    scene->OnMouseMove(a);
    auto* preview = static_cast<Overlay*>(tool->GetPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetClassId(), c.objectClass);
    EXPECT_FLOAT_EQ(preview->GetWidth(), c.width);
    transformtest::ExpectNear(preview->GetPos(), Plan(a), 1e-3f);
    scene->OnMouseMove(b);
    ASSERT_EQ(tool->GetPreview(), preview);
    transformtest::ExpectNear(preview->GetPos(), Plan(b), 1e-3f);
    // Between moves the preview is open for the next one, its bounds where
    // it stands.
    EXPECT_TRUE(preview->IsUpdating());
    EXPECT_NEAR(preview->GetBounds().Center().x, Plan(b).x, 1e-2f);
    scene->OnMouseMove(b);
    scene->OnLButtonDown(b);
    scene->OnLButtonUp(b);
    EXPECT_EQ(tool->GetPreview(), nullptr);
    EXPECT_TRUE(scene->GetObjectList().Contains(preview));
    EXPECT_FALSE(preview->IsUpdating());
    EXPECT_EQ(history.Count(), steps + 1);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AddOverlayToolsTest, EveryMoveRepaintsTheGroundUnderThePreview) {
  // The scene's terrain is a stand-in: the objects the model layer walks
  // are, for this test, a real terrain alone.
  std::unique_ptr<Terrain> terrain = MakeTestTerrain(1200.0f, 1200.0f);
  std::vector<Object*> ground{terrain.get()};
  // The program shows the top-down view where a plan would stand: both of
  // its views are painted by the terrain.
  for (const int slot : {View::kSlotTopDown, View::kSlotPerspective}) {
    SCOPED_TRACE(slot);
    view->SetActiveSlot(slot, true);
    view->UpdateTransforms();
    OverlayPlacementTool* tool = Start(kClassAddOverlayTool);
    scene->OnMouseMove(a);
    gPreview = tool->GetPreview();
    const std::vector<Object*>* sceneObjects = SetSceneObjectArray(&ground);
    ASSERT_EQ(FindSceneTerrain(), terrain.get());
    gRepaints = 0;
    scene->OnMouseMove(b);
    scene->OnMouseMove(a);
    SetSceneObjectArray(sceneObjects);
    gPreview = nullptr;
    EXPECT_GT(gRepaints, 0);
    // Ended before a click: nothing of the preview stays.
    scene->SetTool(kClassMoveTool);
    table.DeliverPostedEvents();
    for (Object* object : scene->GetObjectList().UpdateOrder())
      EXPECT_FALSE(object->IsKindOf(kClassOverlay));
  }
}
