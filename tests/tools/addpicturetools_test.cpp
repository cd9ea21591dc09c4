// The add tools of pictures and 3-D text: the preview follows the cursor,
// a click adds it as one undo step; a picture is sized from its file at
// every point, and the text's lettering is built once, then only moved.

#include "tools/addpicturetools.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/proprecord.h"
#include "objects/general/picture.h"
#include "objects/general/text3d.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Lettering one unit square per line; counts the builds.
class CountingTextMaker : public Text3DBodyMaker {
 public:
  // Installs itself for as long as it lives; SetMaker hands back the maker it replaces, which the
  // destructor restores.
  CountingTextMaker() { previous_ = SetMaker<Text3DBodyMaker>(this); }
  ~CountingTextMaker() override { SetMaker<Text3DBodyMaker>(previous_); }
  // The address of token_ serves only as a non-null handle. There is no Model behind it, so the
  // methods here must not read through the reference they are given.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  Text3DBuild Build(Model&, const QString&, int, int, int, float, uint32_t) override {
    ++builds;
    Text3DBuild built;
    built.tallest = 1.0f;
    built.lineSpacing = 1.0f;
    built.local = BoundingBox(Point3(0, -1, -1), Point3(1, 0, 0));
    return built;
  }
  void Place(Model&, const Matrix4&) override {}
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Pick(Model&, PickContext&, Object&) override {}
  void CollectResources(Model&, std::vector<Resource*>&) override {}

  int builds = 0;

 private:
  int token_ = 0;
  Text3DBodyMaker* previous_ = nullptr;
};

// Every picture file is 200 x 100 pixels.
class WidePictureMaker : public PictureBodyMaker {
 public:
  WidePictureMaker() { previous_ = SetMaker<PictureBodyMaker>(this); }
  ~WidePictureMaker() override { SetMaker<PictureBodyMaker>(previous_); }
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  bool DescribePicture(const QString&, PictureImage& out) override {
    // Image and texture sizes agree, so no padding enters the proportions.
    out.imageWidth = out.textureWidth = 200;
    out.imageHeight = out.textureHeight = 100;
    return true;
  }
  void Build(Model&, const QString&, const std::vector<Vertex>&, const std::vector<uint16_t>&,
             const PictureMeshOptions&) override {}
  void Place(Model&, const Matrix4&) override {}
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  bool GetCamera(RenderContext&, Point3&, Point3&) override { return false; }
  void QueueFootprint(RenderContext&, const std::vector<Point3>&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}

 private:
  int token_ = 0;
  PictureBodyMaker* previous_ = nullptr;
};

class AddPictureToolsTest : public transformtest::TransformToolTest {
 public:
  AddPictureToolsTest() {
    registry.Register(GetCreatorPicture());
    registry.Register(GetCreatorText3D());
    std::vector<ControlCreator*> creators;
    AppendPictureTextToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddPictureToolsTest() override {
    // Held keys are not part of the fixture, so a test that stops at a failed assertion with Ctrl
    // down must not pass that on to the next one.
    ClearHeldKeys();
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  PreviewPlacementTool* Start(int toolClass) {
    scene->SetTool(toolClass);
    // The cast is unchecked: pass only the classes of tools that place with a preview.
    return static_cast<PreviewPlacementTool*>(scene->Tools().GetTool());
  }
  void Click(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  // Height is dropped so that positions can be compared in plan alone.
  Point3 Plan(const QPoint& p) const {
    Point3 ground = Ground(p);
    ground.y = 0.0f;
    return ground;
  }

  const QPoint a{200, 150};
  const QPoint b{420, 330};
  // Members are built before the constructor's body and destroyed after the destructor's, so both
  // makers are in place from before the first preview until the tool has been destroyed.
  CountingTextMaker textMaker;
  WidePictureMaker pictureMaker;
};

TEST_F(AddPictureToolsTest, ThePreviewFollowsTheCursorAndAClickAddsIt) {
  struct Case {
    int toolClass;
    int objectClass;
    int commandId;
  } const cases[] = {{kClassAddPictureTool, kClassPicture, 1524},
                     {kClassAddTextTool, kClassText, 1537}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectClass);
    // Both cases share one history, so each compares with the count at its own start: 0 to 1, then
    // 1 to 2.
    const int steps = history.Count();
    PreviewPlacementTool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), c.commandId);
    EXPECT_EQ(tool->GetObjectClassId(), c.objectClass);
    scene->OnMouseMove(a);
    Object* preview = tool->GetPreview();
    ASSERT_NE(preview, nullptr);
    Point3 at;
    preview->GetCenter(at);
    transformtest::ExpectNear(Point3(at.x, 0.0f, at.z), Plan(a), 1e-3f);
    scene->OnMouseMove(b);
    // The same object has to be moved, not replaced by a new one at each point.
    ASSERT_EQ(tool->GetPreview(), preview);
    preview->GetCenter(at);
    transformtest::ExpectNear(Point3(at.x, 0.0f, at.z), Plan(b), 1e-3f);
    Click(b);
    EXPECT_EQ(tool->GetPreview(), nullptr);
    // The object added is the preview itself, so the pointer stays good after the tool has let go
    // of it.
    EXPECT_TRUE(scene->GetObjectList().Contains(preview));
    EXPECT_FALSE(preview->IsUpdating());
    EXPECT_EQ(history.Count(), steps + 1);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(AddPictureToolsTest, APictureIsSizedFromItsFile) {
  PreviewPlacementTool* tool = Start(kClassAddPictureTool);
  scene->OnMouseMove(a);
  auto* picture = static_cast<Picture*>(tool->GetPreview());
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->GetWidth(), 60.0f);
  // The maker reports 200 x 100 pixels, a ratio of 2, so a width of 60 gives a height of 60 / 2 =
  // 30.
  EXPECT_FLOAT_EQ(picture->GetHeight(), 30.0f);
  EXPECT_TRUE(picture->IsFacing());
}

TEST_F(AddPictureToolsTest, TheLetteringIsBuiltOnceWhileThePreviewMoves) {
  PreviewPlacementTool* tool = Start(kClassAddTextTool);
  SetKeyDown(kKeyControl, true);
  scene->OnMouseMove(a);
  // Taken after the first move, since the first preview needs its lettering built. Only the lack
  // of further builds matters, so the test does not fix how many that takes.
  const int built = textMaker.builds;
  EXPECT_GT(built, 0);
  for (const QPoint& p : {b, a, b}) scene->OnMouseMove(p);
  EXPECT_EQ(textMaker.builds, built);
  Click(a);
  // Lets whatever the click posted run before the cursor moves on to the next preview.
  table.DeliverPostedEvents();
  // With Ctrl held the next preview is a new text with lettering of its
  // own.
  scene->OnMouseMove(b);
  auto* second = static_cast<Text3D*>(tool->GetPreview());
  ASSERT_NE(second, nullptr);
  EXPECT_GT(textMaker.builds, built);
  EXPECT_EQ(second->GetText(), QStringLiteral("3D Text"));
  EXPECT_FLOAT_EQ(second->GetLetterScale(), 48.0f);
  SetKeyDown(kKeyControl, false);
}

}  // namespace
