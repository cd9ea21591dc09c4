// Accessories and lights over the photograph: default and even sizes, the
// accessory camera, the keys of old and new files, damaged values, and the
// light's glow (where it lies, its colour, when it shows).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "objects/photo/photoaccessory.h"
#include "photo/photofakes.h"
#include "photo/photomodelfakes.h"
#include "support/fakeapp.h"

namespace {

// Each test creates this before its accessories, because they look up model sizes while being set
// up. The cube model is not listed here, so its size is whatever BoxModels gives an unlisted path.
struct AccessoryWorld {
  AccessoryWorld() {
    models.sizes.insert(QStringLiteral("data\\accessory\\tall.qvm"), Point3(10, 20, 10));
    models.sizes.insert(QStringLiteral("data\\light\\big.qvm"), Point3(400, 100, 100));
  }
  FakeApp app;
  BoxModels models;
  FakePhotoModelServices services;
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
};

// The comparison is strict on each axis, and a NaN coordinate fails it, so a damaged point can
// never pass as near.
bool Near(const Point3& a, const Point3& b, float tolerance = 1e-3f) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

// Where the camera puts a scene point, in normalised device coordinates.
Point2 Ndc(const PhotoCamera& camera, const Point3& p) {
  const Point3 q = TransformCoord(p, camera.viewProjection);
  return Point2(q.x, q.y);
}

TEST(PhotoAccessoryTest, SizesFollowTheModelAndScaleEvenly) {
  AccessoryWorld world;
  PhotoAccessory tall(1, 1);
  // A zero size asks for the default: the largest side becomes 50 and the others keep their
  // proportion, so 10 x 20 x 10 grows by 2.5 to 25 x 50 x 25. In the same way a perspective of 0
  // becomes 45.
  tall.Setup(QStringLiteral("data\\accessory\\tall.qvm"), Point3(100, 0, 50), Point3(), Point3(),
             true, true, 0.0f, Point2());
  EXPECT_TRUE(Near(tall.GetBaseSize(), Point3(10, 20, 10)));
  EXPECT_TRUE(Near(tall.GetSize(), Point3(25, 50, 25)));
  EXPECT_FLOAT_EQ(tall.GetPersp(), 45.0f);

  // Setting one side scales all three: height 100 over the model's 20 is a factor of 5, which
  // makes the other sides 50.
  tall.SetProp(PhotoAccessory::kPropHeight, QStringLiteral("100"));
  EXPECT_TRUE(Near(tall.GetSize(), Point3(50, 100, 50)));

  PhotoAccessory cube(2, 1);
  cube.Setup(QStringLiteral("data\\accessory\\cube.qvm"), Point3(), Point3(), Point3(), true, true,
             0.0f, Point2());
  // The request for 500 is held at 400, and the other sides follow the held value, not the
  // requested one.
  cube.SetProp(PhotoAccessory::kPropWidth, QStringLiteral("500"));
  EXPECT_TRUE(Near(cube.GetSize(), Point3(400, 400, 400)));

  // A linked change is undone whole through the size block.
  BlobList blocks;
  QString value;
  // The blocks filled here have to be handed back with the value. Width 10 shrinks all three sides
  // to 10 x 20 x 10, and the restoring call must bring back every one of them.
  tall.GetProp(PhotoAccessory::kPropWidth, value, &blocks);
  tall.SetProp(PhotoAccessory::kPropWidth, QStringLiteral("10"));
  tall.SetProp(PhotoAccessory::kPropWidth, value, &blocks);
  EXPECT_TRUE(Near(tall.GetSize(), Point3(50, 100, 50)));

  // Another model starts at its own default size.
  tall.SetProp(PhotoAccessory::kPropModel, QStringLiteral("data\\accessory\\cube.qvm"));
  // The previous height of 100 is not carried over to the new model; its largest side is 50 again.
  EXPECT_TRUE(Near(tall.GetSize(), Point3(50, 50, 50)));
}

TEST(PhotoAccessoryTest, TheModelStandsUpOnItsAnchor) {
  AccessoryWorld world;
  PhotoAccessory accessory(1, 1);
  accessory.Setup(QStringLiteral("data\\accessory\\tall.qvm"), Point3(100, 0, 50), Point3(),
                  Point3(), true, true, 0.0f, Point2());
  // The model's up axis becomes the photo's z, centred on the anchor.
  const BoundingBox box = accessory.GetBounds();
  EXPECT_TRUE(Near(box.Center(), Point3(100, 0, 50), 1e-2f));
  // The model's height of 20, scaled by 2.5, now spans z, while y gets one of the 25-unit sides.
  // Without the turn the two numbers would be swapped.
  EXPECT_NEAR(box.max.z - box.min.z, 50.0f, 1e-2f);
  EXPECT_NEAR(box.max.y - box.min.y, 25.0f, 1e-2f);
}

TEST(PhotoAccessoryTest, PerspectiveAndOffsetLeaveTheAnchorInPlace) {
  AccessoryWorld world;
  // A copy, because the projection and later the pass kind are changed on it while the services'
  // own view stays as it was.
  PhotoCamera view = world.services.view;
  PerspectiveFovMatrixLH(view.projection, 0.8f, 2.0f, 1.0f, 5000.0f);
  const Point3 anchor(120, 0, 80);
  // This camera, with a perspective of 45 and no offset, is the reference. Each of the nine
  // combinations below must put the anchor at the same place on screen, or an accessory would
  // slide when its perspective is edited.
  const PhotoCamera base = BuildAccessoryCamera(view, anchor, 45.0f, Point2());
  const Point2 where = Ndc(base, anchor);
  for (float fov : {10.0f, 45.0f, 90.0f}) {
    for (const Point2& offset : {Point2(), Point2(50, -30), Point2(-100, 100)}) {
      const Point2 p = Ndc(BuildAccessoryCamera(view, anchor, fov, offset), anchor);
      EXPECT_NEAR(p.x, where.x, 1e-4f) << fov;
      EXPECT_NEAR(p.y, where.y, 1e-4f) << fov;
    }
  }
  // The water passes keep the view's own camera.
  for (int pass : {1, 2}) {
    // The angle and offset passed below would alter the camera in an ordinary pass, so matrices
    // equal to the view's show that both were ignored.
    view.passKind = pass;
    const PhotoCamera own = BuildAccessoryCamera(view, anchor, 10.0f, Point2(20, 20));
    EXPECT_TRUE(own.view.NearlyEquals(view.view, 1e-6f));
    EXPECT_TRUE(own.projection.NearlyEquals(view.projection, 1e-6f));
  }
}

TEST(PhotoAccessoryTest, KeysRoundTripAndOldFilesTurnTheOtherWay) {
  AccessoryWorld world;
  PhotoAccessory accessory(1, 1);
  // The angles, perspective and offset differ from their defaults and the shadow is off, so a key
  // that is not written or not read back shows up as a difference.
  accessory.Setup(QStringLiteral("data\\accessory\\tall.qvm"), Point3(100, 0, 50), Point3(),
                  Point3(10, 30, -5), true, false, 30.0f, Point2(10, -20));
  const QStringList lines = SaveLines(accessory);
  const QStringList keys = KeysOfLines(lines);
  const QStringList order = {"Path", "Pos", "Size", "Angles", "Persp", "PerspOffset", "Aspect",
                             "RenderPriority", "Shadow", "Version", "OldMethod"};
  // Starting at -1 makes a missing key fail as well, since indexOf returns -1 and that is not
  // greater. Other keys may stand between the listed ones; only the order is checked.
  int last = -1;
  for (const QString& key : order) {
    const int at = keys.indexOf(key);
    EXPECT_GT(at, last) << key.toStdString();
    last = at;
  }
  PhotoAccessory copy(2, 1);
  LoadLines(copy, lines);
  // Comparing the saved text covers every key at once, including those that have no getter tested
  // here.
  EXPECT_EQ(SaveLines(copy), lines);
  EXPECT_FALSE(copy.UsesOldMethod());
  EXPECT_FALSE(copy.CastsShadow());

  // A file without "Version" and "OldMethod": the old matrix rule, the
  // heading negated.
  QStringList old;
  // Only these two keys are taken out, so the change of method and heading can come from nothing
  // else.
  for (const QString& line : lines) {
    if (!line.startsWith(QStringLiteral("Version=")) &&
        !line.startsWith(QStringLiteral("OldMethod=")))
      old.append(line);
  }
  PhotoAccessory older(3, 1);
  LoadLines(older, old);
  EXPECT_TRUE(older.UsesOldMethod());
  // The file holds a heading of 30, which the old rule reads as -30.
  EXPECT_FLOAT_EQ(older.GetAngles().y, -30.0f);
}

TEST(PhotoAccessoryTest, DamagedValuesAreHeldInRange) {
  AccessoryWorld world;
  PhotoAccessory accessory(1, 1);
  accessory.Setup(QStringLiteral("data\\accessory\\cube.qvm"), Point3(), Point3(), Point3(), true,
                  true, 0.0f, Point2());
  QStringList lines = SaveLines(accessory);
  // Real saved lines are altered in place, so each damaged value arrives among otherwise valid
  // keys.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Size="))) line = QStringLiteral("Size=1e9,5,5");
    if (line.startsWith(QStringLiteral("Persp="))) line = QStringLiteral("Persp=inf");
    if (line.startsWith(QStringLiteral("PerspOffset="))) line = QStringLiteral("PerspOffset=900,nan");
    if (line.startsWith(QStringLiteral("Pos="))) line = QStringLiteral("Pos=nan,3,4");
  }
  PhotoAccessory damaged(2, 1);
  LoadLines(damaged, lines);
  EXPECT_LE(damaged.GetSize().x, 400.0f);
  EXPECT_GE(damaged.GetSize().y, 1.0f);
  // An infinite perspective falls back to the default of 45 and is not clamped to a limit.
  EXPECT_FLOAT_EQ(damaged.GetPersp(), 45.0f);
  // The two parts of the offset are treated separately: 900 is held at 100, while the part that is
  // not a number becomes 0.
  EXPECT_FLOAT_EQ(damaged.GetPerspOffset().x, 100.0f);
  EXPECT_FLOAT_EQ(damaged.GetPerspOffset().y, 0.0f);
  // One bad coordinate discards the whole position: the valid 3 and 4 are dropped too, and the
  // accessory lands at the origin.
  EXPECT_TRUE(Near(damaged.GetPosition(), Point3()));
}

TEST(PhotoLightTest, TheGlowShowsAtNightInTheLightsColourScaledByWattage) {
  AccessoryWorld world;
  world.renderer.textures.insert(QString::fromLatin1(PhotoLight::kPointTexture),
                                 TextureOf(64, 64, 64, 64));
  PhotoLight light(1, 1);
  light.Setup(Point3(50, 0, 40));
  EXPECT_FLOAT_EQ(light.GetPersp(), 10.0f);
  // A 10-unit fixture gets 20 x 0.75 on its largest side.
  EXPECT_TRUE(Near(light.GetSize(), Point3(15, 15, 15)));
  // The glow already exists after Setup, before anything is drawn: one quad of four vertices.
  ASSERT_EQ(light.GetGlowVertices().size(), 4u);

  struct Case {
    bool lightsOn;
    float wattage;
    size_t strips;
    float red;
  };
  // With the scene's lights off nothing is drawn. Otherwise red follows the wattage over its
  // maximum of 120: 60 gives 0.5 and 120 gives 1.0, while alpha stays at 1.
  const Case cases[] = {{false, 60.0f, 0, 0.0f}, {true, 60.0f, 1, 0.5f}, {true, 120.0f, 1, 1.0f}};
  for (const Case& c : cases) {
    world.environment.lighting.lights = c.lightsOn;
    light.SetProp(PhotoLight::kPropWattage, PropFloatText(c.wattage));
    world.renderer.draws.clear();
    light.DrawGlow(AnyRenderContext());
    ASSERT_EQ(world.renderer.draws.size(), c.strips) << c.lightsOn;
    // With no draw recorded there is no first element to look at.
    if (c.strips == 0) continue;
    const auto& draw = world.renderer.draws[0];
    EXPECT_EQ(draw.material.shaderKind, kPhotoGlowShader);
    EXPECT_EQ(draw.material.texture, QString::fromLatin1(PhotoLight::kPointTexture));
    EXPECT_NEAR(draw.material.colour.r, c.red, 1e-5f);
    EXPECT_FLOAT_EQ(draw.material.colour.a, 1.0f);
  }

  // Without its light the glow is neither built nor drawn.
  light.SetProp(PhotoLight::kPropEnableLight, QStringLiteral("0"));
  // The last case left the scene's lights on at 120 watts, so an empty list here can only be due
  // to the light's own switch.
  world.renderer.draws.clear();
  light.DrawGlow(AnyRenderContext());
  EXPECT_TRUE(world.renderer.draws.empty());
}

TEST(PhotoLightTest, HaloSitsOnTheLampAndBigFixturesGrowIt) {
  AccessoryWorld world;
  world.services.lamp.found = true;
  // Set before Setup and away from the light's own position of 50 and 40, so the quad shows which
  // of the two it is centred on.
  world.services.lamp.position = Point3(70, 0, 90);
  PhotoLight light(1, 1);
  light.Setup(Point3(50, 0, 40));
  const std::vector<PhotoVertex>& quad = light.GetGlowVertices();
  ASSERT_EQ(quad.size(), 4u);
  // Light size 50 x (size / base size) = 50 x 1.5.
  EXPECT_TRUE(Near(quad[0].position, Point3(70 - 37.5f, 0, 90 - 37.5f)));
  // The first and last vertices are opposite corners. The full side is 50 x 1.5 = 75, so each lies
  // 37.5 from the lamp.
  EXPECT_TRUE(Near(quad[3].position, Point3(70 + 37.5f, 0, 90 + 37.5f)));
  EXPECT_FLOAT_EQ(quad[2].v, 0.1f);

  PhotoLight big(2, 1);
  big.Setup(Point3(50, 0, 40));
  big.SetProp(PhotoAccessory::kPropModel, QStringLiteral("data\\light\\big.qvm"));
  // Largest side 400: clamped to 200, three quarters of it; the glow is
  // doubled for the fixture's size.
  EXPECT_NEAR(big.GetSize().x, 150.0f, 1e-3f);
  const float side = big.GetGlowVertices()[3].position.x - big.GetGlowVertices()[0].position.x;
  // The ratio uses the model's true side of 400, not the 200 it was clamped to: 50 x 0.375 x 2 =
  // 37.5.
  EXPECT_NEAR(side, 50.0f * (150.0f / 400.0f) * 2.0f, 1e-3f);
}

TEST(PhotoLightTest, FilesWithoutTheLightsKeysLoadDark) {
  AccessoryWorld world;
  PhotoLight light(1, 1);
  light.Setup(Point3(50, 0, 40));
  const QStringList lines = SaveLines(light);
  // The light writes its own keys ahead of those it shares with other accessories.
  EXPECT_EQ(KeysOfLines(lines).first(), QStringLiteral("ShowFixture"));
  PhotoLight copy(2, 1);
  LoadLines(copy, lines);
  EXPECT_EQ(SaveLines(copy), lines);

  QStringList bare;
  const QStringList own = {"ShowFixture", "EnableLight", "SpotWidth", "LightSize", "LightColor",
                           "Wattage"};
  // The key is the text before the first equals sign. Only the light's own keys are removed,
  // leaving the shared ones intact.
  for (const QString& line : lines)
    if (!own.contains(line.section(QLatin1Char('='), 0, 0))) bare.append(line);
  PhotoLight dark(3, 1);
  LoadLines(dark, bare);
  // A missing key means off, although a light made by Setup starts enabled. With the light off no
  // glow is built, so the vertex list is empty.
  EXPECT_FALSE(dark.IsLightEnabled());
  EXPECT_TRUE(dark.GetGlowVertices().empty());
}

TEST(PhotoLightTest, DamagedLightNumbersReadWithinZeroAndTheirMaximum) {
  // A file's number is held within 0 and the panel's maximum, not the
  // panel's minimum; one that is not a number reads as 0.
  struct Case {
    const char* value;
    float lightSize, spotWidth, wattage;
  };
  // The same text goes into all three keys. For 500 the results differ because the size and spot
  // width stop at 100 and the wattage at 120.
  const std::vector<Case> cases = {
      {"0.5", 0.5f, 0.5f, 0.5f},
      {"-3", 0.0f, 0.0f, 0.0f},
      {"500", 100.0f, 100.0f, 120.0f},
      {"nan", 0.0f, 0.0f, 0.0f},
  };
  AccessoryWorld world;
  PhotoLight light(1, 1);
  light.Setup(Point3(50, 0, 40));
  const QStringList lines = SaveLines(light);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each case starts from the unaltered lines, so no damage carries over from the one before.
    QStringList damaged = lines;
    for (QString& line : damaged) {
      for (const char* key : {"LightSize", "SpotWidth", "Wattage"}) {
        // The equals sign is part of the match, so a longer key that merely begins with one of
        // these names is left alone.
        if (line.startsWith(QLatin1String(key) + QLatin1Char('=')))
          line = QLatin1String(key) + QLatin1Char('=') + QLatin1String(c.value);
      }
    }
    PhotoLight loaded(2, 1);
    LoadLines(loaded, damaged);
    EXPECT_FLOAT_EQ(loaded.GetLightSize(), c.lightSize);
    EXPECT_FLOAT_EQ(loaded.GetSpotWidth(), c.spotWidth);
    EXPECT_FLOAT_EQ(loaded.GetWattage(), c.wattage);
  }
}

TEST(PhotoLightTest, PropertiesDropThePerspectiveRowsAndAddTheLightsRows) {
  AccessoryWorld world;
  PhotoLight light(1, 1);
  light.Setup(Point3(50, 0, 40));
  PropRecordList list;
  light.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The whole list is compared in display order, so an additional, missing or moved row fails. The
  // order is not numeric: 25 and 26 come before 23 and 24.
  const std::vector<int> expected = {19, 3, 4, 6, 8, 10, 9, 11, 12, 13, 14, 7,
                                     20, 21, 22, 25, 26, 23, 24};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(list.Get(4)->extra, QString::fromLatin1(PhotoLight::kModelFolder));
  EXPECT_EQ(list.Get(4)->param, 5);
  EXPECT_EQ(list.Get(25)->type, kUIColor);
}

}  // namespace
