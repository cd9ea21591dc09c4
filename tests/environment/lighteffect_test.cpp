// The walkthrough's lights: their limits, what they read of a definition,
// how much they light a surface point, the box and cone tests of the bake,
// their intensity by time of day, their glow, and the effects the light
// objects make of their lamps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/matrix4.h"
#include "lightfixture.h"
#include "objects/general/lighteffects.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

// Radians in one degree. The light holds its angles in radians, while definitions give them in
// degrees, so OuterInner=30 is checked as 30 * kDegree.
constexpr float kDegree = 0.017453292f;

// A shadow source that answers one amount for every point.
class FixedShadow : public LightShadowSource {
 public:
  explicit FixedShadow(float amount) : amount_(amount) {}
  // Ignores every argument, so an expected value can be worked out from the amount alone: 1 is
  // full shadow, 0.5 is half.
  float Shadow(const Point3&, float, const LightEffect*) override {
    ++asked;
    return amount_;
  }
  // Counts the questions, which tells a light that never asks apart from one that got an answer. A
  // test that reuses the source sets it back to 0 itself.
  int asked = 0;

 private:
  float amount_;
};

class LightEffectTest : public LightFixture {
 protected:
  // A spot at the origin shining down: full cone 40 degrees, outer 60,
  // full strength to 10, none from 100.
  LightEffect* DownSpot(bool castShadows = false) {
    LightEffect* light = NewLight();
    // The angles are those of the whole cone, so this spot is at full strength up to 20 degrees
    // off its axis and dark from 30 degrees. The last two flags are the glow and the shadows.
    light->Init(LightEffect::kSpot, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 40 * kDegree,
                60 * kDegree, 10.0f, 100.0f, true, castShadows);
    return light;
  }
};

TEST_F(LightEffectTest, AnglesAndDistancesKeepTheirLimits) {
  struct AngleCase {
    float inner, outer;
    float expectedInner, expectedOuter;
  };
  // The inner angle is limited first and the outer one is then measured against the result: (-0.3,
  // -1) becomes inner 0, then outer 0 plus one degree, not -0.3 plus one degree.
  const AngleCase angles[] = {
      {0.5f, 1.0f, 0.5f, 1.0f},
      {0.5f, 0.5f, 0.5f, 0.5f + kDegree},  // outer at least a degree wider
      {0.5f, 0.2f, 0.5f, 0.5f + kDegree},
      {-0.3f, 0.2f, 0.0f, 0.2f},           // inner not below 0
      {-0.3f, -1.0f, 0.0f, kDegree},
  };
  LightEffect* light = NewLight();
  // One light runs through all the cases, so each call must also replace whatever the case before
  // it left behind.
  for (const AngleCase& c : angles) {
    light->SetAngles(c.inner, c.outer);
    EXPECT_FLOAT_EQ(light->GetInnerAngle(), c.expectedInner) << c.inner << " " << c.outer;
    EXPECT_FLOAT_EQ(light->GetOuterAngle(), c.expectedOuter) << c.inner << " " << c.outer;
  }
  struct DistanceCase {
    float nearDistance, farDistance;
    float expectedNear, expectedFar;
  };
  // Near is raised to 0 first, then far is held at least one unit beyond it: (10, 10.5) gives 10
  // and 11, and (-5, -20) gives 0 and 1.
  const DistanceCase distances[] = {
      {10, 100, 10, 100}, {-5, 100, 0, 100}, {10, 10.5f, 10, 11}, {-5, -20, 0, 1}, {30, 0, 30, 31},
  };
  for (const DistanceCase& c : distances) {
    light->SetDistances(c.nearDistance, c.farDistance);
    EXPECT_FLOAT_EQ(light->GetNearDistance(), c.expectedNear) << c.nearDistance;
    EXPECT_FLOAT_EQ(light->GetFarDistance(), c.expectedFar) << c.nearDistance;
  }
}

TEST_F(LightEffectTest, SetupReadsTheDefinitionAtItsPlacement) {
  LightEffect* light = NewLight();
  light->Setup(Definition("lamp", "Type=Light\r\nLightType=pOiNt\r\nPos=1,2,3\r\n"
                                  "Color=1,0.5,0.25\r\nOuterInner=30\r\nOuterAngle=60\r\n"
                                  "NearDist=-4\r\nFarDist=200\r\nCastShadows=1\r\n"
                                  "CoronaTex=corona_street.bmp\r\nCoronaUsesAngles=1\r\n"
                                  "AddCorona=0\r\n"),
               Point3(10, 20, 30), Point3(0, -2, 0));
  // The definition spells the type "pOiNt", so the case of the letters must not matter.
  EXPECT_EQ(light->GetType(), LightEffect::kPoint);
  // Pos is an offset added to the placement: (1, 2, 3) + (10, 20, 30).
  EXPECT_EQ(light->GetPosition(), Point3(11, 22, 33));
  EXPECT_EQ(light->GetDirection(), Point3(0, -2, 0));  // as placed, not normalised
  EXPECT_EQ(light->GetColour(), Point3(1, 0.5f, 0.25f));
  EXPECT_NEAR(light->GetInnerAngle(), 30 * kDegree, 1e-6f);
  EXPECT_NEAR(light->GetOuterAngle(), 60 * kDegree, 1e-6f);
  // NearDist=-4 meets the same lower limit of 0 as a distance passed to SetDistances.
  EXPECT_EQ(light->GetNearDistance(), 0.0f);
  EXPECT_EQ(light->GetFarDistance(), 200.0f);
  EXPECT_TRUE(light->CastsShadows());
  EXPECT_TRUE(light->CoronaUsesAngles());
  EXPECT_FALSE(light->AddsCorona());
  // The definition gives only the file name; the folder is put in front of it.
  EXPECT_EQ(light->GetCoronaTexture(), QStringLiteral("data\\ui\\corona_street.bmp"));

  // A bare definition: a spot reaching one unit, its outer cone one degree.
  LightEffect* bare = NewLight();
  bare->Setup(Definition("bare", "Type=Light\r\n"), Point3(), Point3(0, 0, 1));
  EXPECT_EQ(bare->GetType(), LightEffect::kSpot);
  EXPECT_EQ(bare->GetFarDistance(), 1.0f);
  EXPECT_NEAR(bare->GetOuterAngle(), kDegree, 1e-7f);
  // The glow is on unless the definition turns it off, as AddCorona=0 does above.
  EXPECT_TRUE(bare->AddsCorona());
  EXPECT_EQ(bare->GetCoronaTexture(), QStringLiteral("data\\ui\\corona_garden_point.bmp"));
}

TEST_F(LightEffectTest, LightAtASurfacePoint) {
  LightEffect* light = DownSpot();
  const Point3 up(0, 1, 0);
  const float c25 = std::cos(25 * kDegree);
  // Between the cones the light falls off with the cosine, not with the angle. At 25 degrees this
  // is (0.9063 - 0.8660) / (0.9397 - 0.8660), about 0.547, where a fade by angle would give 0.5.
  const float between = (c25 - std::cos(30 * kDegree)) / (std::cos(20 * kDegree) -
                                                          std::cos(30 * kDegree));
  struct Case {
    const char* what;
    Point3 point;
    Point3 normal;
    // When false, the surface's tilt is left out altogether, so even a back face gets the full
    // light for its distance.
    bool applyNormal;
    // When true, the factor from the tilt does not fall below a quarter, not even for a back face.
    bool soft;
    float expected;
  };
  // The factors multiply. Distance fades evenly from near to far, so 55 units give (100 - 55) /
  // (100 - 10) = 0.5, and a soft back face there gets 0.25 x 0.5 = 0.125.
  const Case cases[] = {
      {"at the near distance, facing", {0, -10, 0}, up, true, false, 1.0f},
      {"closer than near", {0, -3, 0}, up, true, false, 1.0f},
      {"half way", {0, -55, 0}, up, true, false, 0.5f},
      {"at the far distance", {0, -100, 0}, up, true, false, 0.0f},
      {"beyond the far distance", {0, -150, 0}, up, true, false, 0.0f},
      {"tilted surface", {0, -10, 0}, {0, 0.6f, 0.8f}, true, false, 0.6f},
      {"tilted, normal not applied", {0, -10, 0}, {0, 0.6f, 0.8f}, false, false, 1.0f},
      {"grazing, soft keeps a quarter", {0, -10, 0}, {0, 0.1f, 0.995f}, true, true, 0.25f},
      {"back face", {0, -55, 0}, {0, -1, 0}, true, false, 0.0f},
      {"back face, soft", {0, -55, 0}, {0, -1, 0}, true, true, 0.125f},
      {"back face, normal not applied", {0, -55, 0}, {0, -1, 0}, false, false, 0.5f},
      {"between the cones",
       {10 * std::sin(25 * kDegree), -10 * c25, 0},
       {-std::sin(25 * kDegree), c25, 0}, true, false, between},
      {"outside the cone", {10 * std::sin(35 * kDegree), -10 * std::cos(35 * kDegree), 0}, up,
       false, false, 0.0f},
      {"behind the light", {0, 10, 0}, {0, -1, 0}, true, false, 0.0f},
  };
  for (const Case& c : cases) {
    Point3 normal = c.normal;
    // The tilted normals are typed in rounded, (0, 0.1, 0.995) for one, so they are brought to
    // unit length before their cosine counts.
    normal.Normalize();
    EXPECT_NEAR(light->GetLightAt(c.point, normal, c.applyNormal, nullptr, c.soft), c.expected,
                1e-4f)
        << c.what;
  }
}

TEST_F(LightEffectTest, OnlySpotLightsLightSurfaces) {
  LightEffect* point = NewLight();
  // A full circle of cone and a range that covers the points below, so that only the type can be
  // what keeps the light at 0.
  point->Init(LightEffect::kPoint, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 0, 6.2831855f,
              10, 100, true, false);
  LightEffect* sun = NewLight();
  sun->Init(LightEffect::kDirectional, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 6.2831855f,
            6.2831855f, 0, 0, false, true);
  // The last point is the light's own place, where the direction to the light has no length; the
  // answer must still be exactly 0.
  for (const Point3& p : {Point3(0, -10, 0), Point3(5, -1, 0), Point3(0, 0, 0)}) {
    EXPECT_EQ(point->GetLightAt(p, Point3(0, 1, 0), true, nullptr, true), 0.0f);
    EXPECT_EQ(sun->GetLightAt(p, Point3(0, 1, 0), true, nullptr, true), 0.0f);
  }
}

TEST_F(LightEffectTest, ShadowsDarkenOnlyLightsThatCastThem) {
  const Point3 at(0, -10, 0);
  const Point3 up(0, 1, 0);
  FixedShadow shadowed(1.0f);
  EXPECT_EQ(DownSpot(false)->GetLightAt(at, up, true, &shadowed, false), 1.0f);
  // The amount alone would not show this: a light without shadows must leave the source unasked,
  // not ask and drop the answer.
  EXPECT_EQ(shadowed.asked, 0);

  LightEffect* caster = DownSpot(true);
  EXPECT_EQ(caster->GetLightAt(at, up, true, &shadowed, false), 0.0f);
  // Soft lighting leaves half the light under a full shadow, where the plain call above leaves
  // none.
  EXPECT_EQ(caster->GetLightAt(at, up, true, &shadowed, true), 0.5f);
  FixedShadow half(0.5f);
  EXPECT_FLOAT_EQ(caster->GetLightAt(at, up, true, &half, false), 0.5f);
  // A surface at an angle keeps some light however dark the shadow:
  // (1 - 0.6) / 2.
  Point3 tilted(0, 0.6f, 0.8f);
  // The shadow leaves 0.2 of the light and the tilt takes its own 0.6 of that, 0.12 in all. For a
  // surface facing the light the same rule leaves (1 - 1) / 2 = 0, as checked above.
  EXPECT_NEAR(caster->GetLightAt(at, tilted, true, &shadowed, false), 0.6f * 0.2f, 1e-5f);
  // A back face asks nothing.
  shadowed.asked = 0;
  // Soft is on, so this back face still gets some light, yet no shadow question may be spent on
  // it.
  caster->GetLightAt(at, Point3(0, -1, 0), true, &shadowed, true);
  EXPECT_EQ(shadowed.asked, 0);
}

TEST_F(LightEffectTest, QuickRejectionBeforeLighting) {
  LightEffect* light = DownSpot();
  const Point3 up(0, 1, 0);
  EXPECT_TRUE(light->MayLight(Point3(0, -50, 0), up));
  // Beyond the far distance by less than a fifth of the 90 unit span.
  EXPECT_TRUE(light->MayLight(Point3(0, -115, 0), up));
  // The margin ends at 100 + 90 / 5 = 118, so 115 passes and 120 does not. The quick test may let
  // through points that GetLightAt then leaves dark.
  EXPECT_FALSE(light->MayLight(Point3(0, -120, 0), up));
  EXPECT_FALSE(light->MayLight(Point3(0, -50, 0), Point3(0, -1, 0)));
  // Sideways still may.
  EXPECT_TRUE(light->MayLight(Point3(0, -50, 0), Point3(1, 0, 0)));
  LightEffect* sun = NewLight();
  sun->Init(LightEffect::kDirectional, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 6.2831855f,
            6.2831855f, 0, 0, false, true);
  // A directional light is not held to a range: both distances are given as 0, and a point 9000
  // units away still passes.
  EXPECT_TRUE(sun->MayLight(Point3(0, 9000, 0), Point3(0, 1, 0)));
}

TEST_F(LightEffectTest, BoxesTheLightCanReach) {
  LightEffect* light = DownSpot();
  const BoundingBox& bounds = light->GetBounds();
  // The bounds are checked from one side only, with a little slack for rounding: they must hold
  // everything the light reaches, but may be larger.
  EXPECT_LE(bounds.min.y, -100.0f + 1e-3f);
  EXPECT_GE(bounds.max.y, -1e-3f);
  EXPECT_LE(bounds.min.x, -100.0f + 1e-3f);
  EXPECT_GE(bounds.max.z, 100.0f - 1e-3f);

  struct Case {
    const char* what;
    BoundingBox box;
    bool expected;
  };
  // "Beside the cone" lies inside the light's bounds and is ruled out by the cone alone: 30 units
  // down the cone is 30 x tan(30 degrees), about 17 wide to each side, while the box starts at 60.
  const Case cases[] = {
      {"on the beam's axis", {{-5, -60, -5}, {5, -50, 5}}, true},
      {"holding the light", {{-1, -1, -1}, {1, 1, 1}}, true},
      {"above the light", {{-5, 20, -5}, {5, 30, 5}}, false},
      {"beyond the far distance", {{-5, -160, -5}, {5, -150, 5}}, false},
      {"beside the cone", {{60, -30, -5}, {70, -20, 5}}, false},
      {"reaching into the cone", {{-5, -80, -5}, {60, -70, 5}}, true},
  };
  for (const Case& c : cases) {
    BoundingBox box = c.box;
    EXPECT_EQ(light->IntersectsBox(box), c.expected) << c.what;
  }
  LightEffect* sun = NewLight();
  sun->Init(LightEffect::kDirectional, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 6.2831855f,
            6.2831855f, 0, 0, false, true);
  BoundingBox anywhere(Point3(5000, 5000, 5000), Point3(5001, 5001, 5001));
  EXPECT_TRUE(sun->IntersectsBox(anywhere));

  // A light all round (a flame's) reaches behind itself too, within its
  // range: its box is not only the half in front of it.
  LightEffect* round = NewLight();
  // A whole cone of 360 degrees means 180 to each side of the axis, so no direction is outside it
  // and only the range of 40 limits the light.
  round->Init(LightEffect::kSpot, Point3(), Point3(0, 0, -1), Point3(1, 1, 1), 300 * kDegree,
              360 * kDegree, 1, 40, true, false);
  BoundingBox behind(Point3(4, -2, 10), Point3(8, 2, 14));
  EXPECT_TRUE(round->IntersectsBox(behind));
  Point3 towardsLight(-6, 0, -12);
  towardsLight.Normalize();
  // The middle of the box above, about 13 units away and 153 degrees off the axis. That is past
  // the inner cone's 150 but still lit, so a box test that refused it would lose light that
  // GetLightAt gives.
  EXPECT_GT(round->GetLightAt(Point3(6, 0, 12), towardsLight, true, nullptr, false), 0.0f);
  BoundingBox outOfReach(Point3(4, -2, 50), Point3(8, 2, 54));
  EXPECT_FALSE(round->IntersectsBox(outOfReach));
}

TEST_F(LightEffectTest, ChangesOfPlacementMoveTheBounds) {
  LightEffect* light = DownSpot();
  // A copy, not a reference, so that it still holds the old box after the distances change.
  const BoundingBox before = light->GetBounds();
  light->SetDistances(10, 300);
  // The reach grows from 100 to 300, so the bottom should drop by about 200; half of that is
  // enough to show that the setter renewed the bounds.
  EXPECT_LT(light->GetBounds().min.y, before.min.y - 100.0f);
}

TEST_F(LightEffectTest, DaylightPresetsDarkenTheLights) {
  LightEffect* light = NewLight();
  light->SetIntensity(0.8f);
  EXPECT_FLOAT_EQ(light->GetEffectiveIntensity(), 0.8f);
  daylight = true;
  // Nothing was set on the light in between: the conditions are looked up when the intensity is
  // asked for, so a change of daylight works on lights that already exist.
  EXPECT_EQ(light->GetEffectiveIntensity(), 0.0f);
}

TEST_F(LightEffectTest, TheGlowIsMadeOnceWhenItCanShow) {
  struct Case {
    const char* what;
    bool coronas;
    bool addCorona;
    bool daylightNow;
    bool made;
  };
  // Three conditions must hold together: the glow setting, the light's own flag and no daylight.
  // Each of the last three cases breaks just one of them.
  const Case cases[] = {
      {"at dusk", true, true, false, true},
      {"coronas off", false, true, false, false},
      {"no corona asked for", true, false, false, false},
      {"by day", true, true, true, false},
  };
  for (const Case& c : cases) {
    GetGlowSettings().coronas = c.coronas;
    daylight = c.daylightNow;
    LightEffect* light = NewLight();
    light->Init(LightEffect::kPoint, Point3(1, 2, 3), Point3(0, -1, 0), Point3(1, 0.5f, 0),
                0.2f, 0.6f, 1, 100, c.addCorona, false);
    // Step returns true whether or not a glow was made, so a light without one carries on.
    EXPECT_TRUE(light->Step()) << c.what;
    EXPECT_EQ(light->GetCorona() != nullptr, c.made) << c.what;
  }
  // The last case left it day, and the glow below could not be made then.
  daylight = false;

  // Switched on while the walkthrough runs: made on the next step, once.
  GetGlowSettings().coronas = false;
  LightEffect* light = NewLight();
  // Set while there is no glow yet: the light must keep the size and hand it over when the glow is
  // made.
  light->SetCoronaSize(12.0f);
  light->Step();
  ASSERT_EQ(light->GetCorona(), nullptr);
  GetGlowSettings().coronas = true;
  light->Step();
  Corona* corona = light->GetCorona();
  ASSERT_NE(corona, nullptr);
  light->Step();
  // The same pointer after another step shows that the glow was kept, not made anew.
  EXPECT_EQ(light->GetCorona(), corona);
  // This light's intensity was never set, so 0.4 is the default, which the lamp tests below build
  // on too.
  EXPECT_FLOAT_EQ(corona->GetMaxIntensity(), 0.4f);
  EXPECT_FLOAT_EQ(corona->GetSize(), 12.0f);
  EXPECT_FLOAT_EQ(corona->GetFarDistance(), LightEffect::kCoronaFarDistance);
  EXPECT_FLOAT_EQ(corona->GetFadeStart(), 72.0f);
  // Later changes pass on to the glow.
  light->SetIntensity(0.7f);
  light->SetCoronaSize(20.0f);
  // The glow already exists here, so the setters must reach it themselves; no step runs in
  // between.
  EXPECT_FLOAT_EQ(corona->GetMaxIntensity(), 0.7f);
  EXPECT_FLOAT_EQ(corona->GetSize(), 20.0f);
}

TEST_F(LightEffectTest, ASpotsGlowFadesOutsideItsConeOnlyWhenAsked) {
  LightEffect* plain = NewLight();
  plain->Init(LightEffect::kSpot, Point3(), Point3(0, -1, 0), Point3(1, 1, 1), 0.4f, 0.8f, 1,
              100, true, false);
  plain->SetIntensity(0.5f);
  plain->Step();
  ASSERT_NE(plain->GetCorona(), nullptr);
  // The spot has a cone of its own, but without CoronaUsesAngles the glow gets an outer angle of 0
  // and keeps the plain intensity.
  EXPECT_EQ(plain->GetCorona()->GetOuterAngle(), 0.0f);
  EXPECT_FLOAT_EQ(plain->GetCorona()->GetMaxIntensity(), 0.5f);

  LightEffect* coned = NewLight();
  coned->Setup(Definition("cone", "Type=Light\r\nOuterInner=20\r\nOuterAngle=40\r\n"
                                  "FarDist=100\r\nCoronaUsesAngles=1\r\n"),
               Point3(), Point3(0, -1, 0));
  coned->SetIntensity(0.5f);
  coned->Step();
  ASSERT_NE(coned->GetCorona(), nullptr);
  EXPECT_NEAR(coned->GetCorona()->GetInnerAngle(), 20 * kDegree, 1e-6f);
  EXPECT_NEAR(coned->GetCorona()->GetOuterAngle(), 40 * kDegree, 1e-6f);
  // A glow held to the cone is made half as strong again: 1.5 x 0.5.
  EXPECT_FLOAT_EQ(coned->GetCorona()->GetMaxIntensity(), 0.75f);
  coned->SetIntensity(0.9f);  // 1.5 x 0.9 is limited to 1 only when made
  LightEffect* bright = NewLight();
  bright->Setup(Definition("cone", "Type=Light\r\nOuterAngle=40\r\nCoronaUsesAngles=1\r\n"),
                Point3(), Point3(0, -1, 0));
  // Set before the step, because the limit applies when the glow is made: 1.5 x 0.9 = 1.35 comes
  // out as 1.
  bright->SetIntensity(0.9f);
  bright->Step();
  ASSERT_NE(bright->GetCorona(), nullptr);
  EXPECT_FLOAT_EQ(bright->GetCorona()->GetMaxIntensity(), 1.0f);
}

// ---- The lamps of light objects.

// A flat square of the side centred on the point, facing down (-y).
Mesh* DownSquare(const Point3& at, float side) {
  const float h = side / 2;
  std::vector<Vertex> v = {{at.x - h, at.y, at.z - h, 0, -1, 0, 0, 0},
                           {at.x - h, at.y, at.z + h, 0, -1, 0, 0, 1},
                           {at.x + h, at.y, at.z + h, 0, -1, 0, 1, 1},
                           {at.x + h, at.y, at.z - h, 0, -1, 0, 1, 0}};
  // Both triangles are wound so that the cross product of their edges points to -y, in agreement
  // with the vertex normals. Turn one round and the square no longer faces down as a whole.
  std::vector<uint16_t> i = {0, 2, 1, 0, 3, 2};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

// The part's name picks the definition: "fx_lamp_point" stands for "lamp_point", the name without
// its "fx_". The part goes under the model's root.
void AddPart(Model& model, const char* name, Mesh* mesh) {
  Part* root = model.RootPart();
  Part* child = new Part(QString::fromLatin1(name), root->GetModel());
  child->AddMesh(mesh);
  root->AddChild(child);
}

class LampEffectsTest : public LightFixture {
 protected:
  void SetUp() override {
    LightFixture::SetUp();
    // Must be read before the registration below replaces the service, or there is nothing to
    // compare with afterwards.
    previousService_ = GetLightEffectsService();
    RegisterWalkthroughLights();
    Define("lamp_point", "Type=Light\r\nLightType=Point\r\nFarDist=120\r\nNearDist=6\r\n"
                         "OuterAngle=360\r\n");
    Define("lamp_spot", "Type=Light\r\nLightType=Spot\r\nOuterInner=40\r\nOuterAngle=60\r\n"
                        "FarDist=360\r\n");
    // Not a light: a part that names it must add nothing to the lights counted below.
    Define("lamp_smoke", "Type=Particle\r\n");
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the service goes back before the world under it is
    // taken down.
    UnregisterWalkthroughLights();
    LightFixture::TearDown();
  }

  // Gives the lights in the order of the effect list, which the tests rely on when they pick one
  // by index. Other effects are skipped, and the class check is what makes the cast valid.
  std::vector<LightEffect*> Lights() const {
    std::vector<LightEffect*> lights;
    EffectList& list = GetSceneEffectList();
    for (int i = 0; i < list.Count(); ++i) {
      if (list.At(i)->IsKindOf(kClassLightEffect)) {
        lights.push_back(static_cast<LightEffect*>(list.At(i)));
      }
    }
    return lights;
  }

  LightEffectsService* previousService_ = nullptr;
};

TEST_F(LampEffectsTest, TheWalkthroughTakesTheLightServiceOverAndGivesItBack) {
  EXPECT_NE(GetLightEffectsService(), previousService_);
  RegisterWalkthroughLights();  // once only
  // One call must undo both registrations. Had the second one remembered the walkthrough's own
  // service as the earlier one, the check below would fail.
  UnregisterWalkthroughLights();
  EXPECT_EQ(GetLightEffectsService(), previousService_);
  // Puts back the state SetUp left, since TearDown unregisters once more.
  RegisterWalkthroughLights();
}

TEST_F(LampEffectsTest, ALoneRoundLampLightsThroughFourLevelSpots) {
  Model model(QStringLiteral("data\\light\\lamp.qvm"));
  model.MakeEmpty();
  AddPart(model, "fx_lamp_point", DownSquare(Point3(0, 30, 0), 2));
  AddPart(model, "fx_lamp_smoke", DownSquare(Point3(0, 32, 0), 2));
  LampOwner& owner = *NewOwner();
  LightSettings settings;
  // Alpha, red, green and blue from the top byte down: red 255, green 128, blue 0, read back below
  // as (1, 128 / 255, 0).
  settings.colour = 0xFFFF8000u;
  settings.range = 40.0f;
  settings.beamRadians = 90 * kDegree;
  settings.castShadows = true;
  settings.addCorona = true;
  settings.intensityScale = 2.0f;
  settings.coronaScale = 2.0f;
  GetLightEffectsService()->CreateLightEffects(owner, model, settings);
  const std::vector<LightEffect*> lights = Lights();
  // The lamp and its four spots; the smoke part adds none.
  ASSERT_EQ(lights.size(), 5u);
  // The lamp itself: the object's settings, its glow kept and scaled.
  const LightEffect* lamp = lights[0];
  EXPECT_EQ(lamp->GetType(), LightEffect::kPoint);
  EXPECT_EQ(lamp->GetOwner(), owner.GetRef());
  EXPECT_EQ(lamp->GetColour(), Point3(1.0f, 128 / 255.0f, 0.0f));
  // The object's range wins over the definition's 6 and 120: far is the range itself, near is half
  // of it.
  EXPECT_FLOAT_EQ(lamp->GetNearDistance(), 20.0f);
  EXPECT_FLOAT_EQ(lamp->GetFarDistance(), 40.0f);
  // Half of the 90 degree beam; the outer cone takes the whole of it, in place of the definition's
  // 360.
  EXPECT_NEAR(lamp->GetInnerAngle(), 45 * kDegree, 1e-5f);
  EXPECT_NEAR(lamp->GetOuterAngle(), 90 * kDegree, 1e-5f);
  EXPECT_TRUE(lamp->CastsShadows());
  EXPECT_TRUE(lamp->AddsCorona());
  // The default 0.4 times the intensity scale of 2.
  EXPECT_FLOAT_EQ(lamp->GetIntensity(), 0.8f);
  EXPECT_FLOAT_EQ(lamp->GetCoronaSize(), 60.0f);
  // Four level spots from its place, without glow, marked changed.
  const Point3 directions[4] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    // Index 0 is the lamp itself, so the spots start at 1.
    const LightEffect* spot = lights[static_cast<size_t>(i) + 1];
    EXPECT_EQ(spot->GetType(), LightEffect::kSpot);
    EXPECT_EQ(spot->GetDirection(), directions[i]);
    EXPECT_EQ(spot->GetPosition(), lamp->GetPosition());
    EXPECT_FALSE(spot->AddsCorona());
    EXPECT_TRUE(spot->IsChanged());
    EXPECT_FLOAT_EQ(spot->GetFarDistance(), 40.0f);
    EXPECT_FLOAT_EQ(spot->GetIntensity(), 0.4f);  // not scaled
  }

  // Made again (a rebuild during the walkthrough), the lamps replace the
  // earlier ones instead of shining twice.
  GetLightEffectsService()->CreateLightEffects(owner, model, settings);
  // Five again, not ten.
  EXPECT_EQ(Lights().size(), 5u);
}

TEST_F(LampEffectsTest, SpotLampsWithoutCoronaAndNothingByDay) {
  Model model(QStringLiteral("data\\light\\twin.qvm"));
  model.MakeEmpty();
  AddPart(model, "fx_lamp_spot", DownSquare(Point3(-5, 30, 0), 2));
  AddPart(model, "fx_lamp_spot", DownSquare(Point3(5, 30, 0), 2));
  // Names a definition that does not exist: it must be logged and passed over without stopping the
  // two good lamps.
  AddPart(model, "fx_lamp_missing", DownSquare(Point3(0, 30, 0), 2));
  LampOwner& owner = *NewOwner();
  LightSettings settings;
  settings.addCorona = false;
  Object& fixture = owner;
  GetLightEffectsService()->CreateLightEffects(fixture, model, settings);
  const std::vector<LightEffect*> lights = Lights();
  // One light for each lamp, even though both use the same definition; lamps that are spots
  // already get no level spots added.
  ASSERT_EQ(lights.size(), 2u);
  for (const LightEffect* light : lights) {
    EXPECT_EQ(light->GetType(), LightEffect::kSpot);
    EXPECT_FALSE(light->AddsCorona());
    // The definition gives no direction; it comes from the way the lamp's square faces.
    EXPECT_EQ(light->GetDirection(), Point3(0, -1, 0));
  }
  EXPECT_TRUE(app_.logLines.join('\n').contains(QStringLiteral("lamp_missing")));

  // Emptied first, so that the count at the end sees only what the call by day makes.
  GetSceneEffectList().Clear();
  daylight = true;
  GetLightEffectsService()->CreateLightEffects(fixture, model, settings);
  // By day the lamps are not made at all, rather than made and kept dark, and the whole list is
  // counted so that no other effect slips in.
  EXPECT_EQ(GetSceneEffectList().Count(), 0);
}

}  // namespace
