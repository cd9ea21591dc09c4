// A waterfall's sheet starts ripples on the water it falls into, through
// the walkthrough's sheet effects.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/vertex.h"
#include "objects/general/accessory.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"
#include "render/waterfallsheet.h"
#include "support/fakeapp.h"

namespace {

// Checks the ripples that a falling column of water starts, with a recorder in place of the real
// effects. The recorder installs itself as the sheet effects for as long as it lives and hands
// back the previous ones when destroyed. FallIntoWater builds, sets a ground probe and drops one
// column, whose landing reaches AddRipple; that keeps the arguments and answers with accept. The
// test then compares what was asked with the points the builder remembered.
class RippleRecorder : public WaterSheetEffects {
 public:
  RippleRecorder() : previous_(SetWaterSheetEffects(this)) {}
  ~RippleRecorder() override { SetWaterSheetEffects(previous_); }
  void AddSpray(const Point3&, const Point3&, float, float, float, Object&) override {}
  void AddEffect(const QString&, const Point3&, const Point3&, Object&) override {}
  bool AddRipple(const Point3& point, float amount, float rate, Object& water,
                 Object& owner) override {
    ripples.push_back({point, amount, rate, &water, &owner});
    return accept;
  }
  int GetTimeOfDay() const override { return 2; }

  struct Ripple {
    Point3 point;
    float amount;
    float rate;
    Object* water;
    Object* owner;
  };
  std::vector<Ripple> ripples;
  bool accept = true;

 private:
  WaterSheetEffects* previous_;
};

// Falls one column from (0, 0, 0) towards (100, 0, 0) over ground far
// below, into water at height -50 from x = 30 on.
void FallIntoWater(WaterfallSheetBuilder& builder, Accessory& owner, Object* water,
                   float rippleFactor, bool effectsOn) {
  // Build comes first because it gives the builder the owner, the ripple factor and the effects
  // switch, which FallColumn does not take itself.
  builder.Build(&owner, RenderMaterial(), {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f,
                {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f, 30.0f, 0.5f, 0.0f, rippleFactor,
                effectsOn);
  builder.SetGroundProbe([water](const Point3& from, const Point3&) {
    SheetGroundHit hit;
    hit.hit = true;
    hit.height = from.x >= 30.0f ? -50.0f : -500.0f;
    hit.water = from.x >= 30.0f ? water : nullptr;
    return hit;
  });
  const int rows = 64;
  std::vector<Vertex> vertices(rows);
  std::vector<uint32_t> colours(rows);
  builder.FallColumn(vertices.data(), colours.data(), 1, rows, 0, Point3(0, 0, 0),
                     Point3(100, 0, 0), 0.5f);
}

TEST(WaterfallRippleTest, TheSheetStartsRipplesWhereItLandsInWater) {
  FakeApp app;
  RippleRecorder recorder;
  Accessory owner(1, 1);
  Accessory pool(2, 2);  // any object stands for the water

  WaterfallSheetBuilder builder;
  FallIntoWater(builder, owner, &pool, 0.3f, true);
  ASSERT_EQ(recorder.ripples.size(), 1u);
  const RippleRecorder::Ripple& ripple = recorder.ripples[0];
  EXPECT_GE(ripple.point.x, 30.0f);
  EXPECT_FLOAT_EQ(ripple.point.y, -50.0f);
  // Half of the 0.3 passed as the ripple factor.
  EXPECT_FLOAT_EQ(ripple.amount, 0.15f);
  EXPECT_FLOAT_EQ(ripple.rate, 2.0f);
  EXPECT_EQ(ripple.water, &pool);
  EXPECT_EQ(ripple.owner, &owner);
  ASSERT_EQ(builder.RipplePoints().size(), 1u);
  EXPECT_EQ(builder.RipplePoints()[0], ripple.point);

  // A second column landing beside it (nearer than 6) starts none.
  std::vector<Vertex> vertices(64);
  std::vector<uint32_t> colours(64);
  // The same builder is used again, since it is its remembered ripple point, 2 away in z, that
  // holds this one back.
  builder.FallColumn(vertices.data(), colours.data(), 1, 64, 0, Point3(0, 0, 2),
                     Point3(100, 0, 2), 0.5f);
  EXPECT_EQ(recorder.ripples.size(), 1u);

  struct Case {
    const char* name;
    bool effectsOn;
    bool accept;
    // Counts the calls to AddRipple, whatever it answers: a refused ripple still counts 1, while
    // with effects off nothing is asked.
    size_t asked;
  };
  const Case cases[] = {
      {"effects off", false, true, 0},
      {"a ripple the water refuses is not remembered", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.ripples.clear();
    recorder.accept = c.accept;
    // A new builder for each case, so that no remembered point can hold the ripple back.
    WaterfallSheetBuilder other;
    FallIntoWater(other, owner, &pool, 0.3f, c.effectsOn);
    EXPECT_EQ(recorder.ripples.size(), c.asked);
    EXPECT_TRUE(other.RipplePoints().empty());
  }
}

}  // namespace
