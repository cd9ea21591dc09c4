// Photo pictures pinned by four corners: one quad while the corners form a
// rectangle, a bilinear 10 x 10 grid once distorted, the image part of a
// padded texture, facing, flips, refitting, the drawing with its shadow and
// the design-file keys.

#include <gtest/gtest.h>

#include <vector>

#include "core/proprecord.h"
#include "objects/photo/photopicture.h"
#include "photo/photofakes.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

using Kind = RecordingPhotoRenderer::Draw::Kind;

// Each test gets a fresh fixture, so the recorded draws and texture flags start empty. A test
// builds its pictures as locals, which are therefore destroyed before the fakes below them in the
// fixture. The usual path is MakeMan to place a picture, MoveCorner or SetProp to change it, then
// a look at the picture's vertices or at what the renderer recorded.
class PhotoPictureTest : public ::testing::Test {
 protected:
  PhotoPictureTest() {
    // 96 x 192 in a 128 x 256 texture: the image fills 0.75 x 0.75, so
    // u runs 0.125..0.875 and v 0.125..0.875.
    renderer.textures.insert(QStringLiteral("man.tga"), TextureOf(96, 192, 128, 256));
    // Twice as wide as high, where man.tga is half as wide as high, so changing from one to the
    // other must change the width of a refitted picture.
    renderer.textures.insert(QStringLiteral("car.tga"), TextureOf(200, 100, 256, 128));
    renderer.textures.insert(QString::fromLatin1(PhotoPicture::kDefaultPicture),
                             TextureOf(100, 100, 128, 128));
  }

  // A picture of man.tga 40 high at (100, 0, 100).
  void MakeMan(PhotoPicture& picture) {
    // Only the texture is given here. It has to be in the list before InitAt, because the width of
    // the new picture follows from the image's proportions.
    PropRecordList defaults;
    defaults.Add(PropRecord(PhotoShape::kPropTexture, QStringLiteral("man.tga"), kUITexture,
                            QString(), QString()));
    picture.InitAt(Point3(100, 0, 100), &defaults);
  }

  // Corners are numbered from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
  // left, with larger z being higher. The index is not checked, so it must be 0 to 3.
  void MoveCorner(PhotoPicture& picture, int index, const Point3& to) {
    std::vector<Point3> corners;
    picture.GetShape()->GetFirstCurvePoints(corners);
    corners[index] = to;
    picture.GetShape()->SetFromPoints(Matrix4(), corners, std::vector<int32_t>(4, kPointLine),
                                      true);
    // The corners were changed on the shape and not through the picture, so the picture is rebuilt
    // here before a test reads its vertices.
    picture.Rebuild();
  }

  FakeApp app;
  StubObjectScene scene;
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
};

TEST_F(PhotoPictureTest, ANewPictureIsOneQuadWhoseCornersMapToTheImage) {
  PhotoPicture picture(1, 1);
  MakeMan(picture);
  EXPECT_TRUE(picture.IsSimple());
  EXPECT_EQ(picture.GetVertices().size(), 4u);
  // Four indices are enough for the two triangles of a quad when they are drawn as a strip.
  EXPECT_EQ(picture.GetIndices().size(), 4u);
  // The width comes from the image and not from the padded texture: 40 high x 96 / 192 = 20.
  EXPECT_NEAR(picture.GetBounds().Size().x, 20.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().Size().z, 40.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().Center().x, 100.0f, 1e-3f);
  EXPECT_NEAR(picture.GetBounds().Center().z, 100.0f, 1e-3f);
  // The comparison is exact, so a further flag would fail it too. MakeMan must already have had
  // the texture described, as back() needs a non-empty list.
  EXPECT_EQ(renderer.describedFlags.back(), kPhotoTextureAlpha | kPhotoTexturePadded);
  // Each corner of the picture shows the same corner of the image.
  struct Case {
    Point3 corner;
    float u, v;
  };
  // z grows upwards but v grows downwards, so the top edge at z = 120 has the small v of 0.125.
  const std::vector<Case> cases = {{Point3(90, 0, 120), 0.125f, 0.125f},
                                   {Point3(110, 0, 120), 0.875f, 0.125f},
                                   {Point3(110, 0, 80), 0.875f, 0.875f},
                                   {Point3(90, 0, 80), 0.125f, 0.875f}};
  for (const Case& c : cases) {
    bool found = false;
    // Vertices are looked up by position, which leaves the picture free to order them as it likes.
    for (const PhotoVertex& vertex : picture.GetVertices()) {
      if (std::fabs(vertex.position.x - c.corner.x) < 1e-3f &&
          std::fabs(vertex.position.z - c.corner.z) < 1e-3f) {
        // Without this flag a corner that matches no vertex would skip the u and v checks and pass
        // unnoticed.
        found = true;
        EXPECT_NEAR(vertex.u, c.u, 1e-5f);
        EXPECT_NEAR(vertex.v, c.v, 1e-5f);
      }
    }
    EXPECT_TRUE(found) << c.corner.x << "," << c.corner.z;
  }
}

TEST_F(PhotoPictureTest, AMovedCornerBendsThePictureOverABilinearGrid) {
  PhotoPicture picture(1, 1);
  MakeMan(picture);
  // The top right corner goes 20 out and 20 up while the other three stay, so the outline is no
  // longer a rectangle.
  MoveCorner(picture, 1, Point3(130, 0, 140));
  EXPECT_FALSE(picture.IsSimple());
  // This has to stop the test on failure, because vertices up to number 99 are read below.
  ASSERT_EQ(picture.GetVertices().size(), 100u);
  // The count fits a single strip over the grid: 9 bands of 20 indices make 180, and 2 joining
  // indices at each of the 8 changes of band add 16.
  EXPECT_EQ(picture.GetIndices().size(), 196u);
  for (uint16_t index : picture.GetIndices()) EXPECT_LT(index, 100u);
  // Row 0 runs along the bottom edge, the last row along the top; the
  // centre of the grid is the bilinear centre of the corners.
  const std::vector<PhotoVertex>& v = picture.GetVertices();
  EXPECT_NEAR(v[0].position.x, 90.0f, 1e-3f);
  EXPECT_NEAR(v[0].position.z, 80.0f, 1e-3f);
  EXPECT_NEAR(v[99].position.x, 130.0f, 1e-3f);
  EXPECT_NEAR(v[99].position.z, 140.0f, 1e-3f);
  // The image corner stays attached to the picture corner: the moved top right still shows u =
  // 0.875, v = 0.125.
  EXPECT_NEAR(v[99].u, 0.875f, 1e-5f);
  EXPECT_NEAR(v[99].v, 0.125f, 1e-5f);
  // Ten vertices a side make nine steps, so row 4, column 4 lies at 4/9 both ways, just short of
  // the true middle.
  const float s = 4.0f / 9.0f, t = 4.0f / 9.0f;
  // The bottom edge gives 90 + 20 x 4/9 = 98.89 and the top edge 90 + 40 x 4/9 = 107.78. Blending
  // these by t = 4/9 gives about 102.84.
  const float expectedX = (1 - t) * ((1 - s) * 90 + s * 110) + t * ((1 - s) * 90 + s * 130);
  EXPECT_NEAR(v[4 * 10 + 4].position.x, expectedX, 1e-3f);
  EXPECT_NEAR(v[4 * 10 + 4].u, 0.125f + 0.75f * s, 1e-5f);

  // Back to a rectangle: simple again.
  MoveCorner(picture, 1, Point3(110, 0, 120));
  // Being simple is not a one-way state; a rebuild works it out from the current corners.
  EXPECT_TRUE(picture.IsSimple());
  EXPECT_EQ(picture.GetVertices().size(), 4u);
}

TEST_F(PhotoPictureTest, MirroredCornersDrawUnmirroredFacingUpAndFlipsStayInTheImage) {
  PhotoPicture normal(1, 1);
  MakeMan(normal);
  PhotoPicture mirrored(2, 1);
  MakeMan(mirrored);
  // Top-left and top-right change places, and so do the bottom corners.
  mirrored.GetShape()->SetFromPoints(
      Matrix4(), {Point3(110, 0, 120), Point3(90, 0, 120), Point3(90, 0, 80), Point3(110, 0, 80)},
      std::vector<int32_t>(4, kPointLine), true);
  mirrored.Rebuild();
  // Swapping left and right reverses the direction in which the corners run round, but the outline
  // is still a rectangle, so one quad is enough.
  ASSERT_EQ(mirrored.GetVertices().size(), 4u);
  // Its grid faces the other way round than the normal picture's: the
  // first row is the top edge.
  EXPECT_NEAR(mirrored.GetVertices()[0].position.z, 120.0f, 1e-3f);
  EXPECT_NEAR(normal.GetVertices()[0].position.z, 80.0f, 1e-3f);

  // No Rebuild follows, so SetProp itself has to bring the vertices up to date.
  normal.SetProp(PhotoShape::kPropFlipHoriz, QStringLiteral("1"));
  for (const PhotoVertex& vertex : normal.GetVertices()) {
    // A flip must trade u within the image's own part of the texture, 0.125 for 0.875. Going
    // outside that range would show the padding.
    EXPECT_GE(vertex.u, 0.125f - 1e-5f);
    EXPECT_LE(vertex.u, 0.875f + 1e-5f);
  }
  EXPECT_NEAR(normal.GetVertices()[0].u, 0.875f, 1e-5f);
}

TEST_F(PhotoPictureTest, ANewPictureRefitsASimplePictureAndLeavesADistortedOne) {
  PhotoPicture simple(1, 1);
  MakeMan(simple);
  simple.SetProp(PhotoShape::kPropTexture, QStringLiteral("car.tga"));
  // The height of 40 is kept and the width becomes 40 x 200 / 100 = 80, spread evenly about the
  // old centre.
  EXPECT_NEAR(simple.GetBounds().Size().x, 80.0f, 1e-3f);
  EXPECT_NEAR(simple.GetBounds().Size().z, 40.0f, 1e-3f);
  EXPECT_NEAR(simple.GetBounds().Center().x, 100.0f, 1e-3f);

  PhotoPicture distorted(2, 1);
  MakeMan(distorted);
  MoveCorner(distorted, 1, Point3(130, 0, 140));
  // A copy taken before the texture changes, with x from 90 to 130 and the top at 140. Refitting
  // to the new proportions would move these edges.
  const BoundingBox before = distorted.GetBounds();
  distorted.SetProp(PhotoShape::kPropTexture, QStringLiteral("car.tga"));
  EXPECT_NEAR(distorted.GetBounds().min.x, before.min.x, 1e-4f);
  EXPECT_NEAR(distorted.GetBounds().max.x, before.max.x, 1e-4f);
  EXPECT_NEAR(distorted.GetBounds().max.z, before.max.z, 1e-4f);
}

TEST_F(PhotoPictureTest, ItsShadowIsDrawnFirstThenThePictureOverEverything) {
  PhotoPicture picture(1, 1);
  MakeMan(picture);
  // Dropping whatever was recorded while the picture was made lets the count below cover this one
  // Draw call.
  renderer.draws.clear();
  picture.Draw(&AnyRenderContext());
  ASSERT_EQ(renderer.draws.size(), 2u);
  EXPECT_EQ(renderer.draws[0].depth, PhotoDepthTest::kLess);
  EXPECT_EQ(renderer.draws[0].material.shaderKind, kPhotoShapeShadowShader);
  EXPECT_FLOAT_EQ(renderer.draws[0].material.colour.a, 0.25f);
  // The picture passes whatever depth is already there, so its place in the drawing order decides
  // what it covers.
  EXPECT_EQ(renderer.draws[1].depth, PhotoDepthTest::kAlways);
  EXPECT_EQ(renderer.draws[1].material.shaderKind, kPhotoShapeShader);
  // Only the sun's 0.5 counts here, whereas a photo region also adds the ambient light.
  EXPECT_FLOAT_EQ(renderer.draws[1].material.colour.r, 0.5f);  // the sun
  EXPECT_EQ(renderer.draws[1].material.texture, QStringLiteral("man.tga"));

  picture.SetProp(PhotoShape::kPropShadow, QStringLiteral("0"));
  renderer.draws.clear();
  picture.Draw(&AnyRenderContext());
  EXPECT_EQ(renderer.draws.size(), 1u);
}

TEST_F(PhotoPictureTest, ItsKeysRoundTripAndSimpleIsWorkedOutAgain) {
  PhotoPicture picture(1, 1);
  MakeMan(picture);
  picture.SetProp(PhotoShape::kPropFlipVert, QStringLiteral("1"));
  // Moving the bottom right corner breaks the rectangle, which is why Simple is saved as 0.
  MoveCorner(picture, 2, Point3(115, 0, 75));
  QStringList lines = SaveLines(picture);
  EXPECT_EQ(KeysOfLines(lines).first(), QStringLiteral("Simple"));
  EXPECT_EQ(ValueOf(lines, QStringLiteral("Simple")), QStringLiteral("0"));
  EXPECT_EQ(ValueOf(lines, QStringLiteral("Texture")), QStringLiteral("man.tga"));

  // The stored flag is not trusted: the corners decide.
  lines[0] = QStringLiteral("Simple=1");
  PhotoPicture loaded(2, 1);
  LoadLines(loaded, lines);
  EXPECT_FALSE(loaded.IsSimple());
  EXPECT_TRUE(loaded.IsFlippedVert());
  EXPECT_EQ(loaded.GetVertices().size(), 100u);
  EXPECT_EQ(loaded.GetRenderPriority(), picture.GetRenderPriority());

  // Corner points are never inserted.
  EXPECT_EQ(loaded.InsertSubObject(Point3(100, 0, 100), 0, nullptr), -1);
}

TEST_F(PhotoPictureTest, TheDefaultListOffersTheDogAndTheCornersToEdit) {
  std::vector<int> ids;
  for (const PropRecord& record : PhotoPicture::ClassPropList().Records()) ids.push_back(record.id);
  // The order is compared as well as the contents, and the plain numbers also pin the values of
  // the property constants.
  EXPECT_EQ(ids, (std::vector<int>{11, 3, 4, 6, 7, 5}));
  EXPECT_EQ(PhotoPicture::ClassPropList().GetString(PhotoShape::kPropTexture, QString()),
            QStringLiteral("data\\picture\\dog6.tga"));
  PhotoPicture picture(1, 1);
  PropRecordList list;
  // The picture has not been placed with InitAt, so listing its properties must work without that.
  picture.GetProps(list);
  ids.clear();
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The object's list starts with the same six ids in the same order and appends two of its own.
  EXPECT_EQ(ids, (std::vector<int>{11, 3, 4, 6, 7, 5, 8, 9}));
}

}  // namespace
