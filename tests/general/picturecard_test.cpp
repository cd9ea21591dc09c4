#include "objects/general/picturecard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The texture coordinates show the image part of a padded texture and
// follow the flips; sizes that make no sense show the whole texture.
TEST(PictureCardTest, CoordsShowTheImageAndFollowTheFlips) {
  struct Case {
    const char* what;
    int iw, ih, tw, th;
    bool flipH, flipV;
    PictureCardCoords expected;
  };
  const float padW = (1.0f - 200.0f / 256.0f) / 2.0f;  // 200 of 256
  const float padH = (1.0f - 100.0f / 128.0f) / 2.0f;  // 100 of 128
  const Case cases[] = {
      {"whole texture", 256, 128, 256, 128, false, false, {0, 1, 0, 1}},
      {"padded", 200, 100, 256, 128, false, false, {padW, 1 - padW, padH, 1 - padH}},
      {"padded, flipped across", 200, 100, 256, 128, true, false,
       {1 - padW, padW, padH, 1 - padH}},
      {"padded, flipped upside down", 200, 100, 256, 128, false, true,
       {padW, 1 - padW, 1 - padH, padH}},
      {"both flips", 64, 64, 64, 64, true, true, {1, 0, 1, 0}},
      {"no sizes", 0, 0, 0, 0, false, false, {0, 1, 0, 1}},
      {"image larger than its texture", 300, 100, 256, 128, false, false, {0, 1, 0, 1}},
      {"negative sizes", -200, 100, 256, 128, false, false, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureCardCoords got = MakePictureCardCoords(c.iw, c.ih, c.tw, c.th, c.flipH, c.flipV);
    EXPECT_FLOAT_EQ(got.uLeft, c.expected.uLeft);
    EXPECT_FLOAT_EQ(got.uRight, c.expected.uRight);
    EXPECT_FLOAT_EQ(got.vTop, c.expected.vTop);
    EXPECT_FLOAT_EQ(got.vBottom, c.expected.vBottom);
  }
}

Point3 At(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// A square picture makes a card 10 wide and 10 high standing on y = 0;
// every triangle is wound to face the way its normals say; the front faces
// -z, the back (when there is one) +z; the top left corner of the front
// takes the left and top coordinates.
TEST(PictureCardTest, FacesStandUprightAndFaceTheirNormals) {
  const PictureCardCoords coords{0.1f, 0.9f, 0.2f, 0.8f};
  for (bool oneSided : {false, true}) {
    SCOPED_TRACE(oneSided ? "one-sided" : "two-sided");
    const PictureCardFaces faces = BuildPictureCardFaces(1.0f, coords, oneSided);
    ASSERT_EQ(faces.indices.size() % 3, 0u);
    float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
    int front = 0, back = 0;
    for (size_t t = 0; t < faces.indices.size(); t += 3) {
      const Vertex& a = faces.vertices[faces.indices[t]];
      const Vertex& b = faces.vertices[faces.indices[t + 1]];
      const Vertex& c = faces.vertices[faces.indices[t + 2]];
      const Point3 face = (At(b) - At(a)).Cross(At(c) - At(a));
      EXPECT_GT(face.Dot(Point3(a.nx, a.ny, a.nz)), 0.0f);
      (a.nz < 0 ? front : back) += 1;
    }
    for (const Vertex& v : faces.vertices) {
      low = std::min(low, v.y), high = std::max(high, v.y);
      left = std::min(left, v.x), right = std::max(right, v.x);
      EXPECT_FLOAT_EQ(v.z, 0.0f);
      if (v.x < 0 && v.y > 5) {
        EXPECT_FLOAT_EQ(v.u, coords.uLeft);
        EXPECT_FLOAT_EQ(v.v, coords.vTop);
      }
      if (v.x > 0 && v.y < 5) {
        EXPECT_FLOAT_EQ(v.u, coords.uRight);
        EXPECT_FLOAT_EQ(v.v, coords.vBottom);
      }
    }
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 10.0f);
    EXPECT_FLOAT_EQ(left, -5.0f);
    EXPECT_FLOAT_EQ(right, 5.0f);
    EXPECT_EQ(front, 2);
    EXPECT_EQ(back, oneSided ? 0 : 2);
  }
}

// The card is as wide as the picture's aspect asks; an aspect that is not
// a positive number gives a square card rather than a flat or broken one.
TEST(PictureCardTest, NaturalSizeFollowsTheAspect) {
  struct Case {
    float aspect;
    Point3 size;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1.0f, {10, 10, 10}},  {2.0f, {20, 10, 20}},     {0.5f, {5, 10, 5}},
      {0.0f, {10, 10, 10}},  {-3.0f, {10, 10, 10}},    {nan, {10, 10, 10}},
      {0.0001f, {0.01f, 10, 0.01f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const Point3 size = PictureCardNaturalSize(c.aspect);
    EXPECT_FLOAT_EQ(size.x, c.size.x);
    EXPECT_FLOAT_EQ(size.y, c.size.y);
    EXPECT_FLOAT_EQ(size.z, c.size.z);
    // The faces agree with the size.
    float right = 0;
    for (const Vertex& v : BuildPictureCardFaces(c.aspect, {}, true).vertices)
      right = std::max(right, v.x);
    if (c.size.x >= 0.1f) EXPECT_FLOAT_EQ(2 * right, c.size.x);
  }
}

}  // namespace
