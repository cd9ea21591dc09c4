// The add tools of the photo design objects, driven from their menu
// commands: outlines drawn point by point in the photo plane (a right click
// finishes), and plants, pictures, accessories, lights and texts placed
// with one click. Each addition makes exactly one object of the type where
// the user clicked, selects it, and is undone in one step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/commandtable.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/photostrips.h"
#include "objects/photo/phototext.h"
#include "tools/addphototools.h"
#include "outlinetooltest.h"

namespace {

using transformtest::ExpectNear;

class AddPhotoToolsTest : public outlinetooltest::OutlineToolTest {
 public:
  AddPhotoToolsTest() : OutlineToolTest(PhotoCreators(), ToolCreators()) {}

  // Starts the tool of the menu command.
  Tool* StartCommand(int command) {
    const int toolClass = CommandTable().GetToolClass(command);
    scene->SetTool(toolClass);
    return dynamic_cast<Tool*>(scene->Tools().GetTool());
  }

  // The undo step removes the object again.
  void ExpectUndoRemoves(int objectClass) {
    ASSERT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(OfClass(objectClass).empty());
    history.Clear();
    scene->SetTool(kClassMoveTool);
  }

  std::vector<Object*> OfClass(int classId) {
    std::vector<Object*> out;
    for (Object* object : Objects<Object>())
      if (object->GetClassId() == classId) out.push_back(object);
    return out;
  }

 private:
  static std::vector<ControlCreator*> PhotoCreators() {
    std::vector<ControlCreator*> creators = PhotoObjectCreators();
    for (ControlCreator* creator : PhotoModelObjectCreators()) creators.push_back(creator);
    return creators;
  }
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendPlacementToolCreators(creators);
    AppendPhotoToolCreators(creators);
    return creators;
  }
};

TEST_F(AddPhotoToolsTest, EachMenuCommandMakesItsTool) {
  struct Case {
    int command;
    int toolClass;
    const char* name;
    int toolCommand;  // the command string the tool names its undo step by
    int objectClass;
  };
  const std::vector<Case> cases = {
      {1549, kClassAddPhotoRegionTool, "AddPhotoRegionTool", 1549, kClassPhotoRegion},
      {1553, kClassAddPhotoMaskTool, "AddPhotoMaskTool", 1553, kClassPhotoMask},
      {1555, kClassAddPhotoEdgingTool, "AddPhotoEdgingTool", 1555, kClassPhotoEdging},
      {1557, kClassAddPhotoRetWallTool, "AddPhotoRetWallTool", 1557, kClassPhotoRetWall},
      {1551, kClassAddPhotoPlantTool, "AddPhotoPlantTool", 1551, kClassPhotoPlant},
      {1556, kClassAddPhotoPictureTool, "AddPhotoPictureTool", 1556, kClassPhotoPicture},
      {1550, kClassAddPhotoAccessoryTool, "AddPhotoAccessoryTool", 1500, kClassPhotoAccessory},
      {1552, kClassAddPhotoLightTool, "AddPhotoLightTool", 1517, kClassPhotoLight},
      // The text tool's start checks test the plan text type.
      {1554, kClassAddPhotoTextTool, "AddPhotoTextTool", 1554, kClassCadText},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Tool* tool = StartCommand(k.command);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassId(), k.toolClass);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(k.name));
    EXPECT_EQ(tool->GetCommandId(), k.toolCommand);
    auto* create = dynamic_cast<CreateTool*>(tool);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->GetObjectClassId(), k.objectClass);
    EXPECT_FALSE(create->IsRefused());
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AddPhotoToolsTest, OutlinesLieInThePhotoPlaneAsClicked) {
  struct Case {
    const char* name;
    int command;
    int objectClass;
    std::vector<QPoint> leftClicks;
    QPoint rightClick;
    std::vector<QPoint> expected;
    bool closed;
  };
  const QPoint none(-1, -1);
  const std::vector<Case> cases = {
      // Two points are enough; regions and masks are always closed.
      {"region", 1549, kClassPhotoRegion, {a, b}, c, {a, b, c}, true},
      {"mask", 1553, kClassPhotoMask, {a}, c, {a, c}, true},
      {"open edging", 1555, kClassPhotoEdging, {a}, b, {a, b}, false},
      // Clicking the first point again closes the path there.
      {"closed wall", 1557, kClassPhotoRetWall, {a, b, c, a}, none, {a, b, c}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(dynamic_cast<OutlineTool*>(StartCommand(k.command)), nullptr);
    for (const QPoint& p : k.leftClicks) LeftClick(p);
    if (k.rightClick != none) RightClick(k.rightClick);
    const std::vector<Object*> made = OfClass(k.objectClass);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(Objects<PhotoObject>().size(), 1u);
    // Every clicked point is a point of the outline (a mask may turn its
    // outline round; a strip keeps its height in y).
    const std::vector<Point3> points = PointsOf(made[0]);
    ASSERT_EQ(points.size(), k.expected.size());
    for (const QPoint& click : k.expected) {
      const Point3 ground = Ground(click);
      bool found = false;
      for (const Point3& p : points)
        found = found || (std::fabs(p.x - ground.x) < 0.5f && std::fabs(p.z - ground.z) < 0.5f);
      EXPECT_TRUE(found) << click.x() << "," << click.y();
    }
    EXPECT_EQ(IsClosed(made[0]), k.closed);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_TRUE(made[0]->IsSelected());
    ExpectUndoRemoves(k.objectClass);
  }
}

TEST_F(AddPhotoToolsTest, ARightClickOnTheOnlyPointMakesNothing) {
  // The click lies on the first point: one point only, drawing goes on.
  auto* tool = dynamic_cast<OutlineTool*>(StartCommand(1549));
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  RightClick(a + QPoint(2, 0));
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_TRUE(Objects<PhotoObject>().empty());
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(AddPhotoToolsTest, OneClickPlacesOneObjectThere) {
  struct Case {
    const char* name;
    int command;
    int objectClass;
    Point3 (*where)(Object&);
  };
  const std::vector<Case> cases = {
      // The clicked point is the middle of the plant and of the picture.
      {"plant", 1551, kClassPhotoPlant, [](Object& o) { return o.GetBounds().Center(); }},
      {"picture", 1556, kClassPhotoPicture, [](Object& o) { return o.GetBounds().Center(); }},
      {"accessory", 1550, kClassPhotoAccessory,
       [](Object& o) { return static_cast<PhotoAccessory&>(o).GetPosition(); }},
      {"light", 1552, kClassPhotoLight,
       [](Object& o) { return static_cast<PhotoLight&>(o).GetPosition(); }},
      {"text", 1554, kClassPhotoText,
       [](Object& o) { return static_cast<PhotoText&>(o).GetPosition(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = dynamic_cast<PreviewPlacementTool*>(StartCommand(k.command));
    ASSERT_NE(tool, nullptr);
    // The preview follows the cursor and is no part of the design yet.
    MoveTo(a);
    Object* preview = tool->GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetClassId(), k.objectClass);
    EXPECT_TRUE(OfClass(k.objectClass).empty());
    EXPECT_EQ(history.Count(), 0);

    scene->OnLButtonDown(b);
    scene->OnLButtonUp(b);
    const std::vector<Object*> made = OfClass(k.objectClass);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], preview);
    EXPECT_FALSE(made[0]->IsUpdating());
    Point3 at = k.where(*made[0]);
    const Point3 ground = Ground(b);
    EXPECT_NEAR(at.x, ground.x, 0.5f);
    EXPECT_NEAR(at.z, ground.z, 0.5f);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_TRUE(made[0]->IsSelected());
    ExpectUndoRemoves(k.objectClass);
  }
}

TEST_F(AddPhotoToolsTest, AToolEndedBeforeItsClickLeavesNothing) {
  for (int command : {1551, 1556, 1550, 1554}) {
    SCOPED_TRACE(command);
    const size_t before = Objects<Object>().size();
    auto* tool = dynamic_cast<PreviewPlacementTool*>(StartCommand(command));
    ASSERT_NE(tool, nullptr);
    MoveTo(a);
    ASSERT_NE(tool->GetPreview(), nullptr);
    const ControlRef ref = tool->GetPreview()->GetRef();
    scene->SetTool(kClassMoveTool);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(Objects<Object>().size(), before);
    EXPECT_EQ(history.Count(), 0);
  }
}

}  // namespace
