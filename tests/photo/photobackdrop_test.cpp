// The photograph's extent and the mapping of photo-plane points to its
// texture, with and without padding.

#include <gtest/gtest.h>

#include <vector>

#include "objects/photo/photobackdrop.h"
#include "photo/photofakes.h"

namespace {

// Only x and y of the transformed point are kept, as u and v; the mapped z takes no part in the
// checks.
Point2 MapToTexture(const PhotoBackdrop& backdrop, const Point3& point) {
  const Point3 mapped = TransformCoord(point, backdrop.GetTextureMatrix());
  return Point2(mapped.x, mapped.y);
}

TEST(PhotoBackdropTest, APictureIsTwoHundredHighAndAsWideAsItsProportions) {
  // 800 / 600 * 200 is 266.666..., which no float holds exactly, so this width gets a tolerance
  // while the 200 and 100 below are compared exactly.
  EXPECT_NEAR(PhotoBackdrop(QString(), 0, TextureOf(800, 600, 800, 600)).GetSize().x, 266.667f,
              0.001f);
  EXPECT_EQ(PhotoBackdrop(QString(), 0, TextureOf(800, 600, 800, 600)).GetSize().z, 200.0f);
  EXPECT_EQ(PhotoBackdrop(QString(), 0, TextureOf(300, 600, 512, 1024)).GetSize().x, 100.0f);
  // A picture without pixels counts as square rather than dividing by 0.
  EXPECT_EQ(PhotoBackdrop(QString(), 0, TextureOf(0, 0, 0, 0)).GetSize().x, 200.0f);
}

// The picture stands in the x-z plane with z upwards, while v runs downwards: z = 0 gives v = 1
// and z = 200 gives v = 0. The point a quarter in lies at z = 150, so v = 1 - 150 / 200 = 0.25.
TEST(PhotoBackdropTest, KnownPointsMapToKnownTextureCoordinates) {
  struct Case {
    const char* name;
    PhotoTextureInfo info;
    Point3 point;
    Point2 expected;
  };
  const float w = 800.0f / 600.0f * 200.0f;
  // Padding leaves a margin of (1 - 0.78125) / 2 = 0.109375 left and right and (1 - 0.5859375) / 2
  // = 0.20703125 above and below. The picture's lower edge is therefore at v = 1 - 0.20703125 =
  // 0.79296875.
  const std::vector<Case> cases = {
      {"lower left", TextureOf(800, 600, 800, 600), Point3(0, 0, 0), Point2(0, 1)},
      {"upper right", TextureOf(800, 600, 800, 600), Point3(w, 0, 200), Point2(1, 0)},
      {"lower right", TextureOf(800, 600, 800, 600), Point3(w, 0, 0), Point2(1, 1)},
      {"a quarter in", TextureOf(800, 600, 800, 600), Point3(w / 4, 0, 150), Point2(0.25f, 0.25f)},
      // Padded into 1024 x 1024: the image fills 0.78125 x 0.5859375 of it,
      // centred.
      {"padded centre", TextureOf(800, 600, 1024, 1024), Point3(w / 2, 0, 100),
       Point2(0.5f, 0.5f)},
      {"padded lower left", TextureOf(800, 600, 1024, 1024), Point3(0, 0, 0),
       Point2(0.109375f, 0.79296875f)},
      {"padded upper right", TextureOf(800, 600, 1024, 1024), Point3(w, 0, 200),
       Point2(0.890625f, 0.20703125f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point2 uv = MapToTexture(PhotoBackdrop(QString(), 0, c.info), c.point);
    EXPECT_NEAR(uv.x, c.expected.x, 0.0001f);
    EXPECT_NEAR(uv.y, c.expected.y, 0.0001f);
  }
}

}  // namespace
