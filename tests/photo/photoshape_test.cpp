// Photo shapes and masks: the mask's outline facing up and clipped to the
// lot, the photograph painted through the backdrop's mapping over
// everything before it, picking in the plan camera, fitting to a texture,
// the texture property's undo copy, and the design-file keys.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoshape.h"
#include "photo/photofakes.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

using Kind = RecordingPhotoRenderer::Draw::Kind;

// The points run (x0, z0), (x0, z1), (x1, z1), (x1, z0). Reversing this list gives the clockwise
// outline that the clipping test needs.
std::vector<Point3> Square(float x0, float z0, float x1, float z1) {
  // Counter-clockwise seen from above (facing up).
  return {Point3(x0, 0, z0), Point3(x0, 0, z1), Point3(x1, 0, z1), Point3(x1, 0, z0)};
}

// A picture's corners: top-left, top-right, bottom-right, bottom-left.
std::vector<Point3> Corners(float x0, float z0, float x1, float z1) {
  // Top means the larger z. This is the same turn as Square, only started one corner later, so
  // these outlines face up as well.
  return {Point3(x0, 0, z1), Point3(x1, 0, z1), Point3(x1, 0, z0), Point3(x0, 0, z0)};
}

// An outline needs one entry for each of its points, so count has to match the point list passed
// beside it.
std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, kPointLine); }

// Shoelace sum over x and z, with the modulo closing the outline. Square(10, 10, 50, 50) adds 400
// - 2000 - 2000 + 400 = -3200, which gives 1600. The absolute value hides the winding, so a test
// that cares about facing must check it separately. An empty list gives 0.
float PlanArea(const std::vector<Point3>& points) {
  double area = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % points.size()];
    area += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
  }
  return static_cast<float>(std::fabs(area) / 2.0);
}

// A vertical ray through the plan point (x, z), from 1000 above the ground to 1000 below, so it
// crosses the plane y = 0 halfway.
PickContext PickAt(float x, float z) {
  PickContext context;
  context.Init(Point3(x, 1000.0f, z), Point3(x, -1000.0f, z), PickContext::kFiltered, nullptr,
               nullptr, nullptr, 2);
  return context;
}

class PhotoShapeTest : public ::testing::Test {
 protected:
  // Members are built from top to bottom and destroyed in reverse, so the app is there for the
  // whole life of the scene, the renderer and the environment.
  FakeApp app;
  StubObjectScene scene;
  // Works in both directions: the tests read the recorded calls from draws, and put into textures
  // the picture sizes that the shapes are fitted to.
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
};

TEST_F(PhotoShapeTest, AMaskFacesUpAndIsCutAtTheLotEdge) {
  // The lot runs from 0 to 100 in x and from 0 to 80 in z. It is set before a mask exists, because
  // the outlines are cut against it.
  environment.lot = Point2(100.0f, 80.0f);
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    float area;
  };
  std::vector<Point3> clockwise = Square(10, 10, 50, 50);
  std::reverse(clockwise.begin(), clockwise.end());
  // Past the right and top edges, x 60 to 100 and z 60 to 80 remain, which is 40 * 20 = 800. Past
  // the left and bottom edges, 0 to 20 remains both ways, which is 400.
  const std::vector<Case> cases = {
      {"inside, counter-clockwise", Square(10, 10, 50, 50), 1600.0f},
      {"inside, clockwise", clockwise, 1600.0f},
      {"past the right and top edges", Square(60, 60, 140, 120), 40.0f * 20.0f},
      {"past the left and bottom edges", Square(-20, -20, 20, 20), 400.0f},
      {"entirely outside", Square(200, 200, 260, 260), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhotoMask mask(1, 1);
    mask.InitFromPoints(c.outline, Lines(c.outline.size()));
    const std::vector<Point3>& points = mask.GetPoints();
    EXPECT_NEAR(PlanArea(points), c.area, 0.01f);
    // The exact comparison is fine because c.area is the literal 0. An outline cut away completely
    // has no facing or points to check, so the case ends here.
    if (c.area == 0.0f) {
      EXPECT_TRUE(points.empty());
      continue;
    }
    EXPECT_TRUE(IsPolygonFacingUp(points));
    for (const Point3& p : points) {
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 100.0f);
      EXPECT_GE(p.z, 0.0f);
      EXPECT_LE(p.z, 80.0f);
    }
  }
}

TEST_F(PhotoShapeTest, AMaskRepaintsThePhotographOverEverythingBeforeIt) {
  environment.hasBackdrop = true;
  environment.backdrop =
      PhotoBackdrop(QStringLiteral("photo.jpg"), kPhotoTexturePadded, TextureOf(800, 600, 1024, 1024));
  // The bytes are alpha 0x80, red 0x40, green 0x20 and blue 0x10, in the order the colour checks
  // below take them apart.
  environment.lighting.ambientColor = 0x80402010u;
  PhotoMask mask(1, 1);
  mask.InitFromPoints(Square(10, 10, 50, 50), Lines(4));
  // Forgets anything recorded so far, so that the count below belongs to this one Draw.
  renderer.draws.clear();
  mask.Draw(&AnyRenderContext());
  ASSERT_EQ(renderer.draws.size(), 1u);
  // A reference into the recorder's list. It is dead once draws is cleared further down, so the
  // checks on it must stay above that.
  const auto& draw = renderer.draws[0];
  EXPECT_EQ(draw.kind, Kind::kPolygon);
  // The mask has to cover objects already drawn at its place, so its polygon may not be rejected
  // by the depth they left behind.
  EXPECT_EQ(draw.depth, PhotoDepthTest::kAlways);
  EXPECT_EQ(draw.material.texture, QStringLiteral("photo.jpg"));
  EXPECT_EQ(draw.material.shaderKind, kPhotoShapeShader);
  // The preset's ambient plus the time of day's (0.25 each, alpha 1).
  EXPECT_NEAR(draw.material.colour.r, 0x40 / 255.0f + 0.25f, 1e-5f);
  EXPECT_NEAR(draw.material.colour.g, 0x20 / 255.0f + 0.25f, 1e-5f);
  EXPECT_NEAR(draw.material.colour.b, 0x10 / 255.0f + 0.25f, 1e-5f);
  // 0x80 / 255 + 1 is about 1.502: the sum is handed on as it is and not cut to 1.
  EXPECT_NEAR(draw.material.colour.a, 0x80 / 255.0f + 1.0f, 1e-5f);
  // 133.33 to 100 is the photograph's own 800 to 600 proportion, and the point must land in the
  // middle. A mapping that also scaled by the padding, 800 / 1024, would give 0.39 for x instead
  // of 0.5.
  const Point3 centre = TransformCoord(Point3(400.0f / 3.0f, 0, 100), draw.matrix);
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-4f);

  // Without a photograph there is nothing to paint.
  environment.hasBackdrop = false;
  renderer.draws.clear();
  // The same mask is drawn again without a new InitFromPoints, so the backdrop has to be looked up
  // at each Draw.
  mask.Draw(&AnyRenderContext());
  EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(PhotoShapeTest, PickingHappensInThePlanCameraOnly) {
  PlanMainView view;
  PhotoMask mask(1, 1);
  // An L: the square's corner (45, 45) lies outside the outline.
  mask.InitFromPoints({Point3(10, 0, 10), Point3(10, 0, 50), Point3(30, 0, 50), Point3(30, 0, 30),
                       Point3(50, 0, 30), Point3(50, 0, 10)},
                      Lines(6));
  renderer.textures.insert(QStringLiteral("man.tga"), TextureOf(100, 200, 128, 256));
  PhotoPicture picture(2, 1);
  // The 100 by 200 picture is fitted to the height of 40, which makes it 20 wide around x = 30. It
  // then covers x 20 to 40 and z 10 to 50, so (30, 49) is just inside and (60, 30) is outside.
  picture.InitFromPoints(Corners(10, 10, 50, 50), Lines(4), QStringLiteral("man.tga"), false, false,
                         true);

  struct Case {
    const char* name;
    int slot;
    // Points at the mask or picture above and does not own it. HitTest is reached through the
    // common base.
    PhotoShape* shape;
    Point2 at;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"mask inside", 0, &mask, Point2(20, 20), true},
      {"mask, its bounds but outside the outline", 0, &mask, Point2(45, 45), false},
      {"mask in the perspective view", 2, &mask, Point2(20, 20), false},
      {"picture anywhere in its rectangle", 0, &picture, Point2(30, 49), true},
      {"picture outside", 0, &picture, Point2(60, 30), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot has to be set before HitTest, since it alone separates the mask's hit in slot 0
    // from its miss in slot 2 at the same point.
    view.slot = c.slot;
    // The second coordinate of a plan point is the world's z. A new context for each case keeps an
    // earlier hit from being carried over.
    PickContext pick = PickAt(c.at.x, c.at.y);
    c.shape->HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit);
    if (c.hit) {
      EXPECT_EQ(pick.hitObject, c.shape);
      EXPECT_NEAR(pick.hitPoint.y, 0.0f, 1e-4f);
    }
  }
}

TEST_F(PhotoShapeTest, FittingKeepsCentreHeightAndTurnOfFourCornersOnly) {
  renderer.textures.insert(QStringLiteral("wide.tga"), TextureOf(300, 100, 512, 128));
  PhotoPicture picture(1, 1);
  picture.InitFromPoints(Corners(0, 0, 40, 40), Lines(4), QStringLiteral("wide.tga"), false, false,
                         true);
  // The picture is 300 by 100, so at the kept height of 40 it becomes 120 wide. Around the kept
  // centre x = 20 that is -40 to 80.
  EXPECT_NEAR(picture.GetBounds().min.x, 20.0f - 60.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().max.x, 20.0f + 60.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().min.z, 0.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().max.z, 40.0f, 1e-3f);

  // Outlines of three or five points keep their points.
  for (size_t count : {3u, 5u}) {
    SCOPED_TRACE(count);
    PhotoMask mask(2, 1);
    std::vector<Point3> points = {Point3(0, 0, 0), Point3(0, 0, 40), Point3(20, 0, 50),
                                  Point3(40, 0, 40), Point3(40, 0, 0)};
    // Cuts the five points down to the first three, or leaves all five.
    points.resize(count);
    mask.InitFromPoints(points, Lines(count), QStringLiteral("wide.tga"), false, false, false);
    std::vector<Point3> after;
    mask.GetShape()->GetFirstCurvePoints(after);
    ASSERT_EQ(after.size(), count);
    // The points already run in Square's direction, so nothing has to be turned round and they can
    // be compared index by index. A fit to the 3 to 1 picture would show up in x.
    for (size_t i = 0; i < count; ++i) EXPECT_NEAR(after[i].x, points[i].x, 1e-4f);
  }
}

TEST_F(PhotoShapeTest, UndoingATextureChangeBringsTheCornersBack) {
  renderer.textures.insert(QStringLiteral("a.tga"), TextureOf(100, 100, 128, 128));
  renderer.textures.insert(QStringLiteral("b.tga"), TextureOf(200, 100, 256, 128));
  PhotoPicture picture(1, 1);
  picture.InitFromPoints(Corners(0, 0, 40, 40), Lines(4), QStringLiteral("a.tga"), false, false,
                         true);
  QString before;
  BlobList undo;
  // With a blob list given, GetProp also stores the outline beside the texture name. Both are
  // needed to go back exactly.
  picture.GetProp(PhotoShape::kPropTexture, before, &undo);
  EXPECT_EQ(undo.GetSize(0), PhotoShape::kGeometryBlockSize);
  // Kept as a copy, because the picture's own bounds change with the next texture.
  const BoundingBox square = picture.GetBounds();

  // A change from the panel carries no block: the picture is refitted.
  picture.SetProp(PhotoShape::kPropTexture, QStringLiteral("b.tga"));
  // 200 by 100 at a height of 40 gives a width of 80.
  EXPECT_NEAR(picture.GetBounds().Size().x, 80.0f, 1e-3f);

  picture.SetProp(PhotoShape::kPropTexture, before, &undo);
  EXPECT_EQ(picture.GetTexture(), QStringLiteral("a.tga"));
  EXPECT_NEAR(picture.GetBounds().min.x, square.min.x, 1e-4f);
  EXPECT_NEAR(picture.GetBounds().max.x, square.max.x, 1e-4f);

  // A block of another size, or one of damaged numbers, is ignored: the
  // texture changes and the outline is fitted to it.
  BlobList shortBlock;
  // Three bytes are far from kGeometryBlockSize, so the size alone rules this block out.
  shortBlock.Set("abc", 3, 0);
  picture.SetProp(PhotoShape::kPropTexture, QStringLiteral("b.tga"), &shortBlock);
  EXPECT_NEAR(picture.GetBounds().Size().x, 80.0f, 1e-3f);
  // A block of exactly the right size, four bytes to a float, so it passes the size check and only
  // its values can give it away.
  std::vector<float> nan(PhotoShape::kGeometryBlockSize / 4, std::nanf(""));
  BlobList damaged;
  damaged.Set(nan.data(), PhotoShape::kGeometryBlockSize, 0);
  picture.SetProp(PhotoShape::kPropTexture, QStringLiteral("a.tga"), &damaged);
  EXPECT_TRUE(std::isfinite(picture.GetBounds().min.x));
  // The 100 by 100 picture at height 40 is 40 wide, so the outline was fitted again and the
  // damaged numbers never reached it.
  EXPECT_NEAR(picture.GetBounds().Size().x, 40.0f, 1e-3f);
}

TEST_F(PhotoShapeTest, AMaskSavesItsOutlineThenThePhotoKeysAndReadsThemBack) {
  PhotoMask mask(1, 1);
  mask.InitFromPoints(Square(10, 10, 50, 50), Lines(4));
  mask.SetRenderPriority(0x13000042u);
  const QStringList lines = SaveLines(mask);
  const QStringList keys = KeysOfLines(lines);
  // indexOf gives -1 for a missing key, so the assertions below must come before priority is used
  // as an index.
  const int xform = static_cast<int>(keys.indexOf(QStringLiteral("Xform")));
  const int priority = static_cast<int>(keys.indexOf(QStringLiteral("RenderPriority")));
  ASSERT_GE(xform, 0);
  ASSERT_GT(priority, xform);
  // Taking everything from RenderPriority to the end also proves that no other key follows the
  // photo keys.
  EXPECT_EQ(keys.mid(priority), (QStringList{QStringLiteral("RenderPriority"),
                                             QStringLiteral("Texture"),
                                             QStringLiteral("FlipHoriz"),
                                             QStringLiteral("FlipVert"),
                                             QStringLiteral("Shadow")}));

  PhotoMask loaded(2, 1);
  LoadLines(loaded, lines);
  EXPECT_EQ(loaded.GetRenderPriority(), 0x13000042u);
  EXPECT_EQ(loaded.GetPoints().size(), 4u);
  EXPECT_NEAR(PlanArea(loaded.GetPoints()), 1600.0f, 0.01f);
  EXPECT_FALSE(loaded.CastsShadow());

  // A key of another group comes back into the photo group.
  QStringList foreign = lines;
  // keys has one entry for each line, so the key's index is the line's index too. On loading, the
  // top byte 0x0F is replaced by 0x13 and the lower 24 bits, 0x000042, are kept.
  foreign[priority] = QStringLiteral("RenderPriority=%1").arg(0x0F000042u);
  PhotoMask pulled(3, 1);
  LoadLines(pulled, foreign);
  EXPECT_EQ(pulled.GetRenderPriority(), 0x13000042u);
}

TEST_F(PhotoShapeTest, TheMaskShowsOnlyItsShapeGroup) {
  PhotoMask mask(1, 1);
  PropRecordList list;
  mask.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // Vectors compare in order, so this fixes the sequence of the records as well as their ids. The
  // class list below differs from it by lacking 9.
  EXPECT_EQ(ids, (std::vector<int>{11, 8, 9, 10}));
  std::vector<int> defaults;
  for (const PropRecord& record : PhotoMask::ClassPropList().Records()) defaults.push_back(record.id);
  EXPECT_EQ(defaults, (std::vector<int>{11, 8, 10}));
  std::vector<int> shape;
  for (const PropRecord& record : PhotoShape::ClassPropList().Records()) shape.push_back(record.id);
  EXPECT_EQ(shape, (std::vector<int>{2, 3, 4, 6, 7, 5, 8, 10}));
  EXPECT_EQ(PhotoShape::ClassPropList().GetString(PhotoShape::kPropTexture, QString()),
            QStringLiteral("data\\picture\\tree12.tga"));
}

}  // namespace
