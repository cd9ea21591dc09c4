// The add tools of height grids and height maps: the corner rules (square
// with Ctrl or Shift, the grid's size limits), the object made from two
// clicks as one undo step, and the rectangles refused as too small.

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <memory>
#include <vector>

#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "tools/addgridtools.h"
#include "tools/toolhooks.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"

namespace {

using transformtest::ExpectNear;

// Checks the tools that draw a height grid or a height map as a rectangle between two corners. The
// first corner stays where the first click fell, and the second follows the pointer until another
// click or Enter finishes the object. The rule test sets the corners directly and calls the
// constraint, while the others go through mouse and key events and read the result back from the
// scene. The frame declared here only remembers the kind of the last panel asked for.
class PanelFrame : public SceneFrame {
 public:
  void ShowPanel(const PanelRequest& request) override { kind = request.kind; }
  int kind = 0;
};

class AddGridToolsTest : public transformtest::TransformToolTest {
 public:
  AddGridToolsTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorHeightGrid(),
                                                       GetCreatorHeightMap()}) {
    std::vector<ControlCreator*> creators;
    AppendTerrainRectToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    previousFrame_ = SetSceneFrame(&panels);
  }
  ~AddGridToolsTest() override {
    // The tool is destroyed while the frame and the hooks it may call are still there. The earlier
    // frame is put back before the panels member goes away.
    scene->Tools().DestroyTool();
    SetSceneFrame(previousFrame_);
    UninstallToolHooks();
  }

  // Gives null when the scene's current tool is not a rectangle tool, so callers assert on the
  // result before using it.
  AddTerrainRectTool* Start(int toolClass) {
    scene->SetTool(toolClass);
    return dynamic_cast<AddTerrainRectTool*>(scene->Tools().GetTool());
  }
  void Click(const QPoint& at) {
    scene->OnMouseMove(at);
    scene->OnLButtonDown(at);
    scene->OnLButtonUp(at);
  }
  void Key(int key) {
    scene->OnKeyDown(key);
    scene->OnKeyUp(key);
  }
  template <class T>
  std::vector<T*> Objects() {
    // Brings in objects still waiting to be added; without this the loop could miss the one a
    // click has just made.
    scene->FlushPendingObjects();
    std::vector<T*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (auto* typed = dynamic_cast<T*>(object)) out.push_back(typed);
    }
    return out;
  }

  PanelFrame panels;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(AddGridToolsTest, TheToolsAnswerForTheirKinds) {
  struct Case {
    int toolClass, command, objectClass;
    PropRecordList* defaults;
  };
  const Case cases[] = {
      {kClassAddHeightGridTool, 1514, kClassHeightGrid, &HeightGrid::ClassPropList()},
      {kClassAddHeightMapTool, 1515, kClassHeightMap, &HeightMap::ClassPropList()},
  };
  for (const Case& c : cases) {
    AddTerrainRectTool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), c.command);
    EXPECT_EQ(tool->GetObjectClassId(), c.objectClass);
    EXPECT_EQ(tool->GetDefaultProps(), c.defaults);
    // The recorded kind is not reset between rows, so the second row passes only if starting the
    // map tool asks for a panel of its own.
    EXPECT_EQ(panels.kind, c.objectClass);
  }
}

TEST_F(AddGridToolsTest, CornersFollowTheToolsRules) {
  struct Case {
    const char* what;
    int toolClass;
    bool shift;
    Point3 second, expected;
  };
  // With Shift the longer side sets the size and each side keeps its direction: (100, -40) becomes
  // (100, -100), and (-50, 20) becomes (-50, 50). The grid limits turn (30, 10000) into (60,
  // 6000), but a side of 0 has no direction to grow in and is left alone.
  const Case cases[] = {
      {"grid sides are kept to 60..6000", kClassAddHeightGridTool, false, Point3(30, 0, 10000),
       Point3(60, 0, 6000)},
      {"a grid with Shift is square", kClassAddHeightGridTool, true, Point3(100, 0, -40),
       Point3(100, 0, -100)},
      {"a grid side without extent stays 0", kClassAddHeightGridTool, false, Point3(0, 0, 300),
       Point3(0, 0, 300)},
      {"a map with Shift is square", kClassAddHeightMapTool, true, Point3(-50, 0, 20),
       Point3(-50, 0, 50)},
      {"a map has no limits", kClassAddHeightMapTool, false, Point3(30, 0, 20000),
       Point3(30, 0, 20000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddTerrainRectTool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);
    // With the first corner at the origin, the second corner's x and z are the signed side
    // lengths.
    tool->SetCorners({Point3(), c.second});
    // Shift is held just around the constraint call; left down, it would make the following rows
    // square as well.
    if (c.shift) scene->OnKeyDown(kKeyShift);
    tool->ConstrainCorner();
    if (c.shift) scene->OnKeyUp(kKeyShift);
    ExpectNear(tool->GetCorners()[0], Point3(), 1e-4f);
    ExpectNear(tool->GetCorners()[1], c.expected, 1e-4f);
  }
}

TEST_F(AddGridToolsTest, TwoClicksAddTheObjectAsOneStep) {
  const QPoint first(200, 200);
  const QPoint second(360, 300);
  AddTerrainRectTool* tool = Start(kClassAddHeightGridTool);
  ASSERT_NE(tool, nullptr);
  Click(first);
  // One click already yields two corners, since the second exists as soon as there is a pointer to
  // follow.
  ASSERT_EQ(tool->GetCorners().size(), 2u);
  Click(second);
  std::vector<HeightGrid*> grids = Objects<HeightGrid>();
  ASSERT_EQ(grids.size(), 1u);
  const Point3 a = Ground(first);
  const Point3 b = Ground(second);
  // The corners may run in either direction, hence the absolute difference, which is then held to
  // the same 60 to 6000 as the grid's sides.
  EXPECT_NEAR(grids[0]->GetWidth(), std::clamp(std::fabs(b.x - a.x), 60.0f, 6000.0f), 0.01f);
  EXPECT_NEAR(grids[0]->GetLength(), std::clamp(std::fabs(b.z - a.z), 60.0f, 6000.0f), 0.01f);
  EXPECT_EQ(history.Count(), 1);
  history.Undo();
  EXPECT_TRUE(Objects<HeightGrid>().empty());
  // Clears away what the undo posted and recorded, so the map half starts without leftovers from
  // the grid.
  table.DeliverPostedEvents();
  history.Clear();

  // A map by a click and Enter.
  tool = Start(kClassAddHeightMapTool);
  ASSERT_NE(tool, nullptr);
  Click(first);
  scene->OnMouseMove(second);
  Key(kKeyReturn);
  std::vector<HeightMap*> maps = Objects<HeightMap>();
  ASSERT_EQ(maps.size(), 1u);
  // A map is placed by its middle, so its position is the mean of the two ground points.
  EXPECT_NEAR(maps[0]->GetPos().x, (a.x + b.x) / 2, 0.01f);
  EXPECT_NEAR(maps[0]->GetPos().z, (a.z + b.z) / 2, 0.01f);
}

TEST_F(AddGridToolsTest, ARectangleTooSmallOnScreenIsKeptAndBackspaceForgetsIt) {
  AddTerrainRectTool* tool = Start(kClassAddHeightMapTool);
  ASSERT_NE(tool, nullptr);
  Click(QPoint(300, 240));
  // Only 10 by 5 pixels from the first click, against 160 by 100 in the test that succeeds. The
  // refusal leaves the tool holding both corners, so the drawing can go on.
  Click(QPoint(310, 245));
  EXPECT_TRUE(Objects<HeightMap>().empty());
  EXPECT_EQ(tool->GetCorners().size(), 2u);
  Key(kKeyBack);
  EXPECT_TRUE(tool->GetCorners().empty());
  EXPECT_TRUE(Objects<HeightMap>().empty());
}

}  // namespace
