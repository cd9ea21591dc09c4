/*
 * Exercises a slope object from a mouse drag down to the heights it leaves in the terrain. A slope
 * is kept as a toe polyline whose points carry a rise and a run, and its labels, outlines and
 * bounds are derived from that. The fixture registers one scene list holding the terrain and the
 * slopes, which is how the two find each other. Editing a slope only marks ground as dirty, so a
 * test must call Rebuild() before it reads heights or picks against the raised ground. The
 * remaining tests cover property lists, undo, drawing and saved keys.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/terrain/slope.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/savedlines.h"
#include "support/scopededition.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: vertex (i, j) at x = 6i, z = 6j,
// 97 vertices a side.
constexpr float kLot = 576.0f;
// Kept as a constant because the move test shifts a slope by exactly two cells, which matters for
// the cached cut.
constexpr float kCell = 6.0f;

// Compares each axis on its own, so the tolerance is per coordinate and not a distance. The checks
// are non-fatal, and one bad point can report up to three failures.
void ExpectNear(const Point3& actual, const Point3& expected, const char* what,
                float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The degree sign is added as a code point, so the result does not depend on the encoding of the
// source file.
QString Degrees(int value) { return QString::number(value) + QChar(0xB0); }

// The picks read the object's flags through the registered services.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// Owns the terrain and the slopes, and swaps two process-wide registrations, the pick services and
// the scene array, for its own. Both earlier values are kept so that the destructor can put them
// back and one test cannot leak into the next.
class SlopeTest : public testing::Test {
 protected:
  SlopeTest() : terrain(1, 1) {
    previousServices = SetPickServices(&services);
    TerrainSizing sizing;
    sizing.lotX = kLot;
    sizing.lotZ = kLot;
    sizing.cellSize = kCell;
    terrain.SetLotSize(sizing);
    objects = {&terrain};
    // The vector is registered by address, so slopes appended later are seen without registering
    // again.
    previous = SetSceneObjectArray(&objects);
  }
  // Runs before the members are destroyed, so the globals stop pointing at the list and the
  // services while both still exist.
  ~SlopeTest() override {
    SetSceneObjectArray(previous);
    SetPickServices(previousServices);
  }

  // A new slope in the scene list, not yet set up.
  Slope& NewSlope() {
    // Held by pointer because tests keep references to slopes while further ones are added. A
    // vector of plain slopes would move them when it grows.
    slopes.push_back(std::make_unique<Slope>(2, 2));
    // The scene list only borrows the slope. A test can pop it from the list to take it out of the
    // scene while its reference stays valid.
    objects.push_back(slopes.back().get());
    return *slopes.back();
  }
  // The start becomes the middle point of the toe, and the end gives the uphill direction and the
  // run. The toe itself runs at right angles to the drag.
  Slope& Drag(const Point3& start, const Point3& end) {
    Slope& slope = NewSlope();
    slope.InitFromCorners(start, end);
    return slope;
  }
  // A slope along the given toe points with one rise and run for all.
  Slope& Along(const std::vector<Point3>& toe, float rise, float run) {
    // The order of the toe points picks the uphill side. Points with growing x rise towards larger
    // z, and points with growing z rise towards smaller x, so reversing the list turns the slope
    // round.
    Slope& slope = NewSlope();
    slope.GetShape()->SetFromPoints(kIdentityMatrix, toe, std::vector<int32_t>(toe.size(), 1), false);
    // The setter takes integers while the parameters are read back as floats, so the bits are
    // carried over unchanged: 60.0f travels as 0x42700000. A numeric conversion to 60 would read
    // back as a value close to zero. One entry is given per toe point.
    SetCurvePointInts(*slope.GetShape(), Slope::kRiseParam,
                      std::vector<int32_t>(toe.size(), std::bit_cast<int32_t>(rise)));
    SetCurvePointInts(*slope.GetShape(), Slope::kRunParam,
                      std::vector<int32_t>(toe.size(), std::bit_cast<int32_t>(run)));
    // The shape was edited directly, so the slope has to be told to derive its lines and labels
    // again.
    slope.Rebuild(Slope::kRebuildAll);
    return slope;
  }

  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the
  // heights it has.
  void Rebuild() { ASSERT_TRUE(RebuildTerrain(terrain).ok); }
  // Inches at the vertex.
  float Height(int column, int row) const {
    // Heights are stored in sixteenths of an inch, so a stored 1920 reads as 120 inches.
    return terrain.Heights()[terrain.VertexIndex(column, row)] / 16.0f;
  }

  // Declared before the slopes, so it is destroyed after them.
  Terrain terrain;
  std::vector<std::unique_ptr<Slope>> slopes;
  std::vector<Object*> objects;
  const std::vector<Object*>* previous = nullptr;
  ObjectPickServices services;
  PickServices* previousServices = nullptr;
};

// ---- Set-up from a drag and the geometry.

TEST_F(SlopeTest, ADragLaysTheToeAcrossTheLotAndTheTopAtTheRun) {
  struct Case {
    const char* what;
    Point3 start, end;
    Point3 top;  // the top of the middle point
    // Null where the text has to be computed from the run because it is not a round number.
    const char* label;
  };
  const float d = 60.0f;
  // The diagonal drag covers 60 inches on both axes, which gives a run of about 84.85.
  const float run = std::sqrt(2.0f * d * d);
  const QString diagonal = SlopeLabelText(120.0f, run);
  // The second case ends 30 inches above the ground to show that the height of the end point is
  // ignored: the run stays 60 and the top still lies at the default rise of 120.
  const Case cases[] = {
      {"east", Point3(288, 0, 288), Point3(408, 0, 288), Point3(408, 120, 288),
       "Rise 10.0'\nRun 10.0'\nAngle 45"},
      {"north, short", Point3(200, 0, 200), Point3(200, 30, 260), Point3(200, 120, 260),
       "Rise 10.0'\nRun 5.0'\nAngle 63"},
      {"west", Point3(300, 0, 100), Point3(180, 0, 100), Point3(180, 120, 100),
       "Rise 10.0'\nRun 10.0'\nAngle 45"},
      {"diagonal", Point3(288, 0, 288), Point3(288 + d, 0, 288 + d), Point3(288 + d, 120, 288 + d),
       nullptr},
  };
  for (const Case& c : cases) {
    Slope& slope = Drag(c.start, c.end);
    const Shape& path = *slope.GetShape();
    ASSERT_EQ(path.curves.size(), 1u) << c.what;
    // The two ends of the toe and the drag's start between them.
    ASSERT_EQ(path.curves[0]->Count(), 3) << c.what;
    // Every point carries the default rise and the drag's run.
    EXPECT_FLOAT_EQ(path.GetCommonPointParam(Slope::kRiseParam), Slope::kDefaultRise) << c.what;
    // Measured with y set to zero. For the short northern drag that gives 60, where the distance
    // in space would be about 67.
    EXPECT_NEAR(path.GetCommonPointParam(Slope::kRunParam), Point3::Distance(
        Point3(c.start.x, 0, c.start.z), Point3(c.end.x, 0, c.end.z)), 0.01f) << c.what;
    // The toe's ends lie on the lot, one inch in from its edge.
    for (const CurvePoint& point : path.curves[0]->points) {
      EXPECT_GE(point.position.x, 1.0f - 0.01f) << c.what;
      EXPECT_LE(point.position.x, kLot - 1.0f + 0.01f) << c.what;
      EXPECT_GE(point.position.z, 1.0f - 0.01f) << c.what;
      EXPECT_LE(point.position.z, kLot - 1.0f + 0.01f) << c.what;
    }
    const std::vector<SlopeLabel>& labels = slope.Labels();
    ASSERT_EQ(labels.size(), 3u) << c.what;
    // Labels follow the order of the toe points, so index 1 belongs to the middle point, where the
    // drag began.
    ExpectNear(labels[1].toe, Point3(c.start.x, 0, c.start.z), c.what);
    ExpectNear(labels[1].top, c.top, c.what);
    const QString label = c.label ? QString::fromLatin1(c.label) + QChar(0xB0) : diagonal;
    EXPECT_EQ(labels[1].text, label) << c.what;
    // The area lies on the lot; the face is the ramp alone.
    const BoundingBox bounds = slope.GetBounds();
    EXPECT_GE(bounds.min.x, 0.0f) << c.what;
    EXPECT_LE(bounds.max.x, kLot) << c.what;
    EXPECT_GE(bounds.min.z, 0.0f) << c.what;
    EXPECT_LE(bounds.max.z, kLot) << c.what;
    EXPECT_TRUE(slope.FaceOutline().ContainsPoint((c.start + c.top) * 0.5f)) << c.what;
    // One more run beyond the top. For the eastern drag that is x = 528, still on the lot, so the
    // point is refused for lying on the plateau and not for being off the ground.
    EXPECT_FALSE(slope.FaceOutline().ContainsPoint(c.top + (c.top - c.start))) << c.what;
    // The area, unlike the face, includes the plateau. Half a run past the top, x = 468 in the
    // eastern case, must therefore be inside.
    EXPECT_TRUE(slope.AreaOutline().ContainsPoint(c.top + (c.top - c.start) * 0.5f)) << c.what;
  }
}

TEST_F(SlopeTest, AToeThatCannotCrossTheLotFallsBackTo240Inches) {
  // The toe would run along x = -100, parallel to the lot's side, so there is no crossing to cut
  // it at. The fallback puts 120 inches on either side of the start, from z = 408 to z = 168.
  Slope& slope = Drag(Point3(-100, 0, 288), Point3(20, 0, 288));
  EXPECT_NEAR(PolylineLengthOf(slope.ToeLine(), false), 240.0f, 0.5f);
  std::vector<Point3> toe;
  slope.GetShape()->GetFirstCurvePoints(toe);
  ASSERT_EQ(toe.size(), 3u);
  ExpectNear(toe[0], Point3(-100, 0, 408), "first");
  ExpectNear(toe[2], Point3(-100, 0, 168), "last");
}

TEST_F(SlopeTest, ThePlateauReachesTwiceTheLotBeyondTheToe) {
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  EXPECT_FLOAT_EQ(slope.GetFarDistance(), 2.0f * kLot);
  ASSERT_FALSE(slope.FarLine().empty());
  for (const Point3& p : slope.FarLine()) {
    // The reach is counted from the toe and not from the top: 288 + 1152 = 1440.
    EXPECT_NEAR(p.x, 288.0f + 2.0f * kLot, 0.01f);
    EXPECT_NEAR(p.y, 120.0f, 0.01f);
  }
  // The area is clipped to the lot.
  EXPECT_NEAR(slope.GetBounds().max.x, kLot, 0.01f);
  EXPECT_NEAR(slope.GetBounds().min.x, 288.0f, 0.01f);
}

TEST(SlopeLabelTest, RiseAndRunInFeetWithTheAngle) {
  struct Case {
    float rise, run;
    const char* text;
  };
  // Feet are inches over 12 with one decimal, so 18 inches reads 1.5. The angle is rounded to
  // whole degrees: 60 over 120 is 26.6 and shows as 27. A zero run gives 90 with a rise and 0
  // without one, so neither case may divide by the run.
  const Case cases[] = {
      {120, 120, "Rise 10.0'\nRun 10.0'\nAngle 45"},
      {60, 120, "Rise 5.0'\nRun 10.0'\nAngle 27"},
      {60, 0, "Rise 5.0'\nRun 0.0'\nAngle 90"},
      {0, 0, "Rise 0.0'\nRun 0.0'\nAngle 0"},
      {18, 240, "Rise 1.5'\nRun 20.0'\nAngle 4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlopeLabelText(c.rise, c.run), QString::fromLatin1(c.text) + QChar(0xB0))
        << c.rise << " over " << c.run;
  }
}

// ---- Properties.

TEST_F(SlopeTest, PropertiesShowTheCommonRiseRunAngleAndGrade) {
  struct Case {
    const char* what;
    float rise, run;
    bool mixed;
    QString angle, grade;
  };
  // The grade is the rise as a percentage of the run, so 60 over 120 gives 50%. When the points
  // disagree there is no common rise, and both angle and grade turn empty.
  const Case cases[] = {
      {"one in two", 60, 120, false, Degrees(27), QStringLiteral("50%")},
      {"forty-five", 120, 120, false, Degrees(45), QStringLiteral("100%")},
      {"mixed rise", 60, 120, true, QString(), QString()},
  };
  for (const Case& c : cases) {
    Slope& slope = Along({Point3(100, 0, 400), Point3(100, 0, 300), Point3(100, 0, 200)}, c.rise,
                         c.run);
    if (c.mixed) {
      // Only the middle of the three points changes, to 72 against 60 at the ends.
      slope.GetShape()->curves[0]->points[1].params[Slope::kRiseParam] = c.rise + 12.0f;
    }
    PropRecordList list;
    slope.GetProps(list);
    std::vector<int> ids;
    for (const PropRecord& record : list.Records()) ids.push_back(record.id);
    // Compares the order of the records as well as their presence.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 5, 6, 7, 8, 9, 10})) << c.what;
    EXPECT_EQ(list.Get(Slope::kPropAngle)->value, c.angle) << c.what;
    EXPECT_EQ(list.Get(Slope::kPropGrade)->value, c.grade) << c.what;
    EXPECT_EQ(list.Get(Slope::kPropRise)->type, kUIFloat) << c.what;
    if (c.mixed) {
      // A mixed value is shown as an empty text, while the record stays in the list with its float
      // type.
      EXPECT_TRUE(list.Get(Slope::kPropRise)->value.isEmpty()) << c.what;
    } else {
      // The fallback of -1 matches no case, so a record without a readable value cannot pass.
      EXPECT_FLOAT_EQ(list.GetFloat(Slope::kPropRise, -1), c.rise) << c.what;
      EXPECT_FLOAT_EQ(list.GetFloat(Slope::kPropRun, -1), c.run) << c.what;
    }
  }
}

TEST_F(SlopeTest, TheTitleOfASubclassListWins) {
  Slope& slope = Along({Point3(100, 0, 400), Point3(100, 0, 200)}, 60, 120);
  PropRecordList list;
  list.Add(PropRecord(2, QStringLiteral("Edit Things"), kUITitle, QString(), QString()));
  slope.GetProps(list);
  EXPECT_EQ(list.Get(2)->value, QStringLiteral("Edit Things"));
  // Eight is the size of the full list, title included, so the slope neither replaced the title
  // already there nor added a second one.
  EXPECT_EQ(list.Count(), 8);
}

// The photo edition's panel and add tool show the line style, the add
// tool's with the dark red line of new slopes.
TEST(SlopeDefaultsTest, ThePhotoEditionListsTheLineStyle) {
  // The edition has to be in force before the class list is asked for, because the list depends on
  // it.
  ScopedEdition edition(Edition::Photo);
  const PropRecordList& list = Slope::ClassPropList();
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 7, 8}));
  EXPECT_EQ(list.Get(Slope::kPropLineStyle)->value, QStringLiteral("1,1.0000,1,4284756530"));
  EXPECT_EQ(list.Get(Slope::kPropLineStyle)->type, kUILineStyle);
}

TEST(SlopeDefaultsTest, TheAddListOffersRiseAndRun) {
  const PropRecordList& list = Slope::ClassPropList();
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 5, 7, 8}));
  EXPECT_FLOAT_EQ(list.GetFloat(Slope::kPropRise, -1), 120.0f);
  // The class default for the run is zero, since the drag supplies the run when a slope is laid
  // out.
  EXPECT_FLOAT_EQ(list.GetFloat(Slope::kPropRun, -1), 0.0f);
  EXPECT_EQ(list.Get(Slope::kPropOptionsGroup)->extra, QStringLiteral("Slope"));
  EXPECT_EQ(GetCreatorSlope()->GetClassId(), kClassSlope);
  EXPECT_EQ(GetCreatorSlope()->GetClassName(), QStringLiteral("Slope"));
}

TEST_F(SlopeTest, EditingRiseOrRunReshapesAndUndoes) {
  struct Case {
    const char* what;
    int id;
    const char* text;
    float rise, run;
  };
  // Each case changes one of the two values and expects the other to stay at the 120 that the drag
  // set.
  const Case cases[] = {
      {"rise", Slope::kPropRise, "60", 60, 120},
      {"run", Slope::kPropRun, "240", 120, 240},
  };
  for (const Case& c : cases) {
    Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
    Rebuild();
    ASSERT_TRUE(slope.HasCachedDeltas()) << c.what;
    QString before;
    BlobList undo;
    // Reading with an undo list captures the state before the edit. The text and the list are
    // handed back together further down to restore it.
    slope.GetProp(c.id, before, &undo);
    slope.SetProp(c.id, QString::fromLatin1(c.text));
    EXPECT_FLOAT_EQ(slope.GetShape()->GetCommonPointParam(Slope::kRiseParam), c.rise) << c.what;
    EXPECT_FLOAT_EQ(slope.GetShape()->GetCommonPointParam(Slope::kRunParam), c.run) << c.what;
    EXPECT_EQ(slope.Labels()[1].text, SlopeLabelText(c.rise, c.run)) << c.what;
    ExpectNear(slope.Labels()[1].top, Point3(288 + c.run, c.rise, 288), c.what);
    // The cut is redone at the next rebuild.
    EXPECT_FALSE(slope.HasCachedDeltas()) << c.what;
    EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights())) << c.what;
    Rebuild();
    // 60 inches up from the toe.
    EXPECT_NEAR(Height(58, 48), c.rise * 60.0f / c.run, 0.5f) << c.what;

    slope.SetProp(c.id, before, &undo);
    EXPECT_FLOAT_EQ(slope.GetShape()->GetCommonPointParam(Slope::kRiseParam), 120.0f) << c.what;
    EXPECT_FLOAT_EQ(slope.GetShape()->GetCommonPointParam(Slope::kRunParam), 120.0f) << c.what;
    // Heights of overlapping slopes add up, so this slope must leave the scene before the next
    // case lays another on the same spot.
    objects.pop_back();
  }
}

TEST_F(SlopeTest, TheLineStyleIsSetAndReadAsText) {
  Slope& slope = NewSlope();
  QString text;
  slope.GetProp(Slope::kPropLineStyle, text);
  EXPECT_EQ(text, QStringLiteral("1,1.0000,1,4284756530"));
  // Differs from the default in each field, so a field that was not applied would show. The second
  // field comes back with four decimals.
  slope.SetProp(Slope::kPropLineStyle, QStringLiteral("2,3.5,0,4278190335"));
  slope.GetProp(Slope::kPropLineStyle, text);
  EXPECT_EQ(text, QStringLiteral("2,3.5000,0,4278190335"));
}

// ---- Picking and drawing.

TEST_F(SlopeTest, APickHitsTheRampWhereTheGroundIs) {
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  // The pick expects the height and the normal of the raised ground, so the cut has to be applied
  // first.
  Rebuild();
  struct Case {
    const char* what;
    float x, z;
    int viewKind;
    bool hit;
    float height;  // of the hit
  };
  // The first and last cases aim at the same spot and differ only in the view kind, which alone
  // decides whether the ramp can be hit.
  const Case cases[] = {
      {"half way up the ramp", 348, 288, 1, true, 60},
      {"before the toe", 250, 288, 1, false, 0},
      {"on the plateau", 480, 288, 1, false, 0},
      {"in the plan", 348, 288, 2, false, 0},
  };
  for (const Case& c : cases) {
    PickContext context;
    // The ray falls from y = 1000, so a hit at height 60 lies 940 inches along it.
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered, nullptr,
                 nullptr, nullptr, c.viewKind);
    slope.HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit) << c.what;
    if (!c.hit || !context.hasHit) continue;
    EXPECT_EQ(context.hitObject, &slope) << c.what;
    EXPECT_NEAR(context.hitPoint.y, c.height, 1.0f) << c.what;
    EXPECT_NEAR(context.bestDistance, 1000.0f - c.height, 1.0f) << c.what;
    // The ground's normal leans back down the ramp.
    EXPECT_LT(context.hitNormal.x, -0.5f) << c.what;
  }
}

TEST_F(SlopeTest, OffTheTerrainThePickFallsOnTheGroundPlane) {
  // Takes the terrain out of the scene before the slope is made, leaving no ground to look up.
  objects = {};
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  PickContext context;
  context.Init(Point3(300, 500, 288), Point3(300, -500, 288), PickContext::kFiltered, nullptr,
               nullptr, nullptr, 1);
  slope.HitTest(context);
  ASSERT_TRUE(context.hasHit);
  // The ramp itself would be 12 inches high at x = 300, so a hit at zero shows that the plane was
  // used and not the slope's face.
  ExpectNear(context.hitPoint, Point3(300, 0, 288), "ground plane");
  ExpectNear(context.hitNormal, Point3(0, 1, 0), "up");
}

// Records what it is handed, in order, and never touches the render context.
class CountingOverlayDrawer : public SlopeOverlayDrawer {
 public:
  void QueueOverlay(RenderContext&, Slope& slope) override { queued.push_back(&slope); }
  std::vector<Slope*> queued;
};

TEST_F(SlopeTest, DrawingHandsTheSlopeToTheOverlayDrawer) {
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  slope.Draw(nullptr);  // nothing to draw into
  CountingOverlayDrawer drawer;
  SlopeOverlayDrawer* before = SetSlopeOverlayDrawer(&drawer);
  alignas(16) unsigned char storage[64] = {};
  slope.Draw(reinterpret_cast<RenderContext*>(storage));
  // The drawer is a local, so the earlier one has to be back before this test returns.
  SetSlopeOverlayDrawer(before);
  EXPECT_EQ(drawer.queued, (std::vector<Slope*>{&slope}));
}

// ---- Keys.

TEST_F(SlopeTest, KeysRoundTripWithTheStyleLastAndNoVersion) {
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  slope.SetProp(Slope::kPropLineStyle, QStringLiteral("3,2.0,2,4278255360"));
  const QStringList lines = SavedLines(slope);
  ASSERT_FALSE(lines.isEmpty());
  // The check allows for text after the value. It also secures the step below, which drops the
  // last line to get a set of keys without a style.
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("LineStyle=3,2.0000,2,4278255360")));
  EXPECT_FALSE(lines.filter(QStringLiteral("Version=")).size() > 0);
  EXPECT_EQ(lines.filter(QStringLiteral("NumCurves=")).size(), 1);

  Slope& copy = NewSlope();
  // Loading has to derive labels and bounds by itself, as the copy was never set up and nobody
  // calls Rebuild on it.
  LoadLines(copy, lines);
  EXPECT_EQ(copy.GetLineStyle(), slope.GetLineStyle());
  ASSERT_EQ(copy.Labels().size(), slope.Labels().size());
  for (size_t i = 0; i < copy.Labels().size(); ++i) {
    ExpectNear(copy.Labels()[i].toe, slope.Labels()[i].toe, "toe");
    ExpectNear(copy.Labels()[i].top, slope.Labels()[i].top, "top");
    EXPECT_EQ(copy.Labels()[i].text, slope.Labels()[i].text);
  }
  ExpectNear(copy.GetBounds().min, slope.GetBounds().min, "bounds min");
  ExpectNear(copy.GetBounds().max, slope.GetBounds().max, "bounds max");
  // Saving the copy again must give the same lines, which catches keys that load but are written
  // back differently.
  EXPECT_EQ(SavedLines(copy), lines);

  // Without a style key the slope keeps its own.
  QStringList noStyle = lines;
  noStyle.removeLast();
  Slope& plain = NewSlope();
  LoadLines(plain, noStyle);
  EXPECT_EQ(plain.GetLineStyle().colour, Slope::kLineColour);
  EXPECT_EQ(plain.Labels().size(), 3u);
}

// ---- The terrain cut.

TEST_F(SlopeTest, TheCutRaisesTheGroundByTheExpectedAmounts) {
  // Toe at x = 288 (column 48), top at x = 408 (column 68), rise 120.
  Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  Rebuild();
  struct Case {
    const char* what;
    int column, row;
    float low, high;  // inches
  };
  // Columns are 6 inches apart and the gradient is 1, so the expected height is 6 * (column - 48):
  // column 53 gives 30 and column 63 gives 90. The cut stays off the outer rows and columns of the
  // lot, hence the zeros there although the plateau runs on.
  const Case cases[] = {
      {"well before the toe", 30, 48, 0, 0},
      {"beyond the smoothing of the foot", 39, 48, 0, 0},
      {"a quarter up the ramp", 53, 48, 29, 31},
      {"half way up the ramp", 58, 48, 59, 61},
      {"three quarters up", 63, 48, 89, 91},
      {"on the plateau", 80, 48, 120, 120},
      {"on the plateau, near the lot's side", 80, 12, 120, 120},
      {"the rectangle's border column", 95, 48, 0, 0},
      {"the lot's last vertex", 96, 48, 0, 0},
      {"the rectangle's border row", 80, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_GE(Height(c.column, c.row), c.low) << c.what;
    EXPECT_LE(Height(c.column, c.row), c.high) << c.what;
  }
  // The ground rises steadily from the toe to the top.
  for (int column = 40; column < 90; ++column) {
    EXPECT_LE(Height(column, 48), Height(column + 1, 48)) << column;
  }
  EXPECT_NEAR(terrain.GetBounds().max.y, 120.0f, 0.01f);
}

TEST_F(SlopeTest, SlopesAddUpAndOnlyWhereTheyLie) {
  // Two slopes rising north, their plateaus overlapping.
  Along({Point3(10, 0, 100), Point3(300, 0, 100), Point3(566, 0, 100)}, 30, 60);
  Along({Point3(200, 0, 300), Point3(300, 0, 300), Point3(400, 0, 300)}, 24, 48);
  Rebuild();
  EXPECT_NEAR(Height(50, 40), 30.0f, 0.1f);       // first plateau only
  // Row 70 is z = 420, past both tops, so 30 + 24 inches add up. Column 20 in the same row is x =
  // 120, outside the second toe, and keeps 30.
  EXPECT_NEAR(Height(50, 70), 54.0f, 0.1f);       // both
  EXPECT_NEAR(Height(50, 5), 0.0f, 0.1f);         // before the first toe
  EXPECT_NEAR(Height(20, 70), 30.0f, 0.1f);       // beside the second
}

TEST_F(SlopeTest, ASlopeOffTheLotChangesNothing) {
  // Its plateau points away from the lot.
  Slope& slope = Along({Point3(-900, 0, -100), Point3(-900, 0, 0), Point3(-900, 0, 100)}, 60, 60);
  Rebuild();
  ScreenRect rect;
  // A null result means that the slope touches no cell, so callers have to test for it before they
  // use the deltas.
  EXPECT_EQ(slope.GetHeightDeltas(GetTerrainLayout(terrain), &rect), nullptr);
  for (int i = 0; i < terrain.VertexCount(); ++i) ASSERT_EQ(terrain.Heights()[i], 0) << i;
}

TEST_F(SlopeTest, AClickWithoutADragRaisesNothing) {
  // Equal corners give no direction and a run of zero. The slope still has to end up with three
  // labels and finite bounds.
  Slope& slope = Drag(Point3(288, 0, 288), Point3(288, 0, 288));
  Rebuild();
  for (int i = 0; i < terrain.VertexCount(); ++i) ASSERT_EQ(terrain.Heights()[i], 0) << i;
  ASSERT_EQ(slope.Labels().size(), 3u);
  EXPECT_EQ(slope.Labels()[1].text, SlopeLabelText(120, 0));
  EXPECT_TRUE(std::isfinite(slope.GetBounds().min.x));
}

TEST_F(SlopeTest, RisesBeyondTheHeightRangeHoldAtTheTopInsteadOfWrapping) {
  Slope& slope = Along({Point3(100, 0, 100), Point3(300, 0, 100), Point3(500, 0, 100)}, 5000, 60);
  Rebuild();
  // The rise of 5000 inches is 80000 sixteenths, far above the 32767 that a 16-bit height can
  // hold. Wrapping would leave about 904 inches, so a value over 2000 shows that the height was
  // held at the limit.
  EXPECT_GT(Height(50, 60), 2000.0f);
  slope.GetShape()->SetPointParam(Slope::kRiseParam, NAN, true);
  slope.Rebuild(Slope::kRebuildAll);
  Rebuild();
  for (int i = 0; i < terrain.VertexCount(); ++i) ASSERT_EQ(terrain.Heights()[i], 0) << i;
  // A rise that is not a number counts as zero, both in the label and in the ground.
  EXPECT_EQ(slope.Labels()[1].text, SlopeLabelText(0, 60));
}

TEST_F(SlopeTest, AMoveByWholeCellsKeepsTheCutAndARotationRedoesIt) {
  // Toe at z = 150, top at z = 294: half way up at z = 222 (row 37).
  Slope& slope = Along({Point3(200, 0, 150), Point3(300, 0, 150), Point3(400, 0, 150)}, 72, 144);
  Rebuild();
  ASSERT_TRUE(slope.HasCachedDeltas());
  const float before = Height(50, 70);
  // Row 70 is z = 420, on the plateau. Row 37 is halfway along the run, where half of 72 is
  // expected.
  EXPECT_NEAR(before, 72.0f, 0.1f);
  EXPECT_NEAR(Height(50, 37), 36.0f, 0.5f);

  // Along the toe: the plateau keeps its reach to the lot's edge, so the
  // rectangle keeps its size.
  Matrix4 moved = slope.GetMatrix();
  moved.AddTranslationXYZ(2 * kCell, 0, 0);
  slope.SetMatrix(moved);
  // A shift by whole cells leaves the deltas valid relative to the grid, so they can be reused at
  // a new place. The same heights then show two columns further on.
  EXPECT_TRUE(slope.HasCachedDeltas());
  Rebuild();
  EXPECT_NEAR(Height(52, 70), before, 0.1f);
  EXPECT_NEAR(Height(52, 37), 36.0f, 0.5f);
  EXPECT_NEAR(Height(50, 70), before, 0.1f);

  slope.SetMatrix(Matrix4::RotationY(0.3f) * moved);
  // Turning the slope changes which vertices lie under the ramp, so no shift of the old deltas
  // would fit.
  EXPECT_FALSE(slope.HasCachedDeltas());
  Rebuild();
  EXPECT_TRUE(slope.HasCachedDeltas());
}

TEST_F(SlopeTest, RemovingOrEditingMarksTheGroundForTheRebuild) {
  Slope& slope = Drag(Point3(288, 0, 288), Point3(408, 0, 288));
  Rebuild();
  ASSERT_NEAR(Height(80, 48), 120.0f, 0.01f);

  // The edit bracket holds the terrain's rebuild until it ends.
  slope.BeginUpdate(0);
  EXPECT_TRUE(terrain.IsUpdating());
  // The ground is marked as soon as the bracket opens, before the edit, so the area the slope
  // covered until then is rebuilt too.
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  slope.SetProp(Slope::kPropRise, QStringLiteral("48"));
  slope.EndUpdate();
  EXPECT_FALSE(terrain.IsUpdating());
  Rebuild();
  EXPECT_NEAR(Height(80, 48), 48.0f, 0.01f);

  // Emptied first, so that anything dirty afterwards comes from the removal alone.
  terrain.ClearDirtyHeights();
  slope.RemoveFromIndex();
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  // The slope marks its ground and then leaves the list. If it were still listed, the rebuild
  // would raise the same ground again.
  objects.pop_back();
  Rebuild();
  EXPECT_EQ(Height(80, 48), 0.0f);
}

}  // namespace
