// Sprinkler heads (coverage, nozzles, fill, keys, panel rows, scaling,
// picking) and sprinkler lines (style, keys of old and new files, curve
// types, materials list).

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/water/sprinklerbody.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// A model is its root matrix; every model is 3 wide, 4 high and 3 deep,
// standing on its origin.
struct FakeModel {
  QString file;
  Matrix4 root;
};

class FakeModels : public StubAccessoryModels {
 public:
  // Undoes the cast made in TakeModel, so it is valid only for models that came from there.
  static FakeModel& Of(Model& model) { return *reinterpret_cast<FakeModel*>(&model); }
  Model* TakeModel(const QString& path, bool) override {
    // Each model has its own allocation, because the pointers handed out must stay valid while the
    // vector grows.
    models_.push_back(std::make_unique<FakeModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    // The centre of this box is 2 above the origin. The expected centre of the bounds part, (100,
    // 2, 50) for a head placed at (100, 0, 50), relies on that.
    BoundingBox box(Point3(-1.5f, 0, -1.5f), Point3(1.5f, 4, 1.5f));
    box.Transform(Of(model).root);
    return box;
  }

 private:
  std::vector<std::unique_ptr<FakeModel>> models_;
};

// Hands back the marker parts of the generated model and records the
// bounds part.
class FakeBody : public SprinklerBodyMaker {
 public:
  FakeBody() : previous_(SetMaker<SprinklerBodyMaker>(this)) {}
  ~FakeBody() override { SetMaker<SprinklerBodyMaker>(previous_); }

  std::vector<SprinklerEffectPart> TakeEffectParts(Model&) override {
    ++taken;
    // One numbered nozzle and one part that is no nozzle, so a head always has both kinds to deal
    // with.
    return {{QStringLiteral("fx_sprn1"), Point3(0, 1, 0)}, {QStringLiteral("fx_rip"), Point3()}};
  }
  void AddBoundsPart(Model&, const Point3& centre, float radius) override {
    // Only the latest call is kept, so a test reads the bounds part of the head that was built
    // last.
    boundsCentre = centre;
    boundsRadius = radius;
  }
  void DrawModel(Model&, RenderContext&) override {}
  void QueueCoverage(RenderContext&, SprinklerHead&) override {}
  void QueueLine(RenderContext&, SprinklerLine&) override {}
  void DrawCoverageFill(RenderContext&, const std::vector<Point3>&, uint32_t) override {}
  void DrawStyledLine(RenderContext&, const std::vector<Point3>&, bool, int32_t, float, int32_t,
                      uint32_t, float) override {}
  void DrawMeasureLine(RenderContext&, const Point3&, const Point3&, int32_t, float, int32_t,
                       uint32_t) override {}

  int taken = 0;
  Point3 boundsCentre;
  float boundsRadius = 0.0f;

 private:
  SprinklerBodyMaker* previous_;
};

// Sets up a scene and a current control table with both sprinkler classes registered. The table
// owns what it creates: the pointers from NewHead and NewLine are never deleted by a test and stay
// valid until the fixture goes.
class SprinklerTest : public testing::Test {
 protected:
  SprinklerTest() : table(registry) {
    // The creators have to be registered before the first CreateControl, which makes the scene a
    // few lines below.
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorSprinklerHead());
    registry.Register(GetCreatorSprinklerLine());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SprinklerTest() override {
    // Runs while the fakes are still alive, since members go only after this body. The controls
    // can thus still reach their models, and the table is still the current one while they are
    // destroyed.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  SprinklerHead* NewHead(const Point3& at = Point3(100, 0, 50), bool add = true) {
    auto* head = static_cast<SprinklerHead*>(table.CreateControl(kClassSprinklerHead));
    // The head is placed before it enters the scene, so the scene gets it with its final position.
    head->SetupAt(at);
    if (add) scene->AddObject(*head, true);
    return head;
  }
  SprinklerLine* NewLine(const std::vector<Point3>& points) {
    auto* line = static_cast<SprinklerLine*>(table.CreateControl(kClassSprinklerLine));
    // Gives each point the curve type 1, which the curve type test later reads back as the common
    // type of the points.
    line->InitFromPoints(points, std::vector<int32_t>(points.size(), 1));
    scene->AddObject(*line, true);
    return line;
  }

  FakeApp app;
  FakeModels models;
  FakeBody body;
  // Declared ahead of the table, which is constructed with a reference to it; swapping the two
  // would hand over a registry that does not exist yet.
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- Rules.

TEST(SprinklerRules, NozzlesWithinTheSweepSpray) {
  // The values fit one nozzle per 45 degrees, rounded to the nearest whole number: 67 / 45 = 1.49
  // gives 1 and 68 / 45 = 1.51 gives 2. At 10 degrees the count is 0, so nozzle 1 is off, yet a
  // part without a number still sprays. Letter case does not matter, and a part with another name
  // does not spray even at 360.
  struct Case {
    float angle;
    const char* part;
    bool sprays;
  } cases[] = {
      {90, "fx_sprn1", true},  {90, "fx_sprn2", true},  {90, "fx_sprn3", false},
      {67, "fx_sprn1", true},  {67, "fx_sprn2", false}, {68, "fx_sprn2", true},
      {68, "fx_sprn3", false}, {360, "fx_sprn8", true}, {10, "fx_sprn1", false},
      {10, "fx_sprn", true},   {90, "FX_SPRN2", true},  {360, "fx_rip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.part);
    EXPECT_EQ(SprinklerHead::NozzleSprays(QString::fromLatin1(c.part), c.angle), c.sprays);
  }
  EXPECT_EQ(SprinklerHead::NozzleCount(90), 2);
  EXPECT_EQ(SprinklerHead::NozzleCount(67), 1);
  // Exactly 1.5 nozzles, the border between one and two.
  EXPECT_EQ(SprinklerHead::NozzleCount(67.5f), 2);  // halves away from zero
  EXPECT_EQ(SprinklerHead::NozzleCount(360), 8);
}

TEST(SprinklerRules, FillAlphaFollowsTheTransparency) {
  // The alpha is the opaque share of 255 with the fraction cut off: 25 leaves 191.25, which gives
  // 191, and 50 leaves 127.5, which gives 127. Values outside 0 to 100 are held to the nearer end,
  // and one that is not a number counts as fully opaque.
  struct Case {
    float transparency;
    uint32_t alpha;
  } cases[] = {{50, 127}, {0, 255}, {100, 0}, {25, 191}, {150, 0}, {-20, 255}, {NAN, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transparency);
    EXPECT_EQ(SprinklerHead::FillAlpha(c.transparency), c.alpha);
  }
}

// A full circle has no centre point; a smaller sweep is a wedge closed
// through the centre, from +z (angle 0) round towards +x.
TEST(SprinklerRules, CoverageIsACircleOrAWedge) {
  // The outline is relative to the head and lies 2 above it. Distances are measured in space, so a
  // point at another height would show up in them.
  const Point3 centre(0, 2, 0);
  const std::vector<Point3> circle = SprinklerHead::CoverageOutline(360, 120);
  ASSERT_GE(circle.size(), 8u);
  for (const Point3& p : circle) EXPECT_NEAR(p.Distance(centre), 120.0f, 0.5f);
  // The circle does not repeat its first point at the end; closing it is left to whoever uses the
  // outline.
  EXPECT_GT(circle.front().DistanceSquared(circle.back()), 1.0f);

  const std::vector<Point3> wedge = SprinklerHead::CoverageOutline(90, 120);
  ASSERT_GE(wedge.size(), 4u);
  EXPECT_EQ(wedge.front(), centre);
  EXPECT_EQ(wedge.back(), centre);
  // Skips the centre at both ends and visits the arc only. The bound is written as i + 1 because
  // the size is unsigned.
  for (size_t i = 1; i + 1 < wedge.size(); ++i) {
    EXPECT_NEAR(wedge[i].Distance(centre), 120.0f, 0.5f) << i;
    // A sweep of 90 degrees covers just the quarter where x and z are both positive; the small
    // allowance is for rounding at its two edges.
    EXPECT_GE(wedge[i].x, -0.01f) << i;
    EXPECT_GE(wedge[i].z, -0.01f) << i;
  }
  // The arc starts at (0, 2, 120) on the z axis and ends at (120, 2, 0) on the x axis, which fixes
  // the direction of the sweep as well as its size.
  EXPECT_NEAR(wedge[1].z, 120.0f, 0.01f);
  EXPECT_NEAR(wedge[wedge.size() - 2].x, 120.0f, 0.01f);
}

// ---- Heads.

TEST_F(SprinklerTest, SetupTakesTheDefaultsAndBuildsTheCoverage) {
  SprinklerHead* head = NewHead(Point3(100, 0, 50));
  EXPECT_EQ(head->GetModelName(), QString::fromLatin1(SprinklerHead::kModelPath));
  EXPECT_FLOAT_EQ(head->GetSweepAngle(), 360.0f);
  EXPECT_FLOAT_EQ(head->GetRadius(), 120.0f);
  EXPECT_FLOAT_EQ(head->GetTransp(), 50.0f);
  EXPECT_TRUE(head->IsOnDuringLivewalk());
  EXPECT_EQ(head->GetLineStyle().ToString(), QStringLiteral("1,0.1000,0,4278190080"));
  // Entering the scene's index makes the coverage due at the next update.
  EXPECT_TRUE(head->IsDirty());
  // Builds the outline, the fill and the bounds part, so the checks on them further down have to
  // come after it.
  head->Update();
  EXPECT_FALSE(head->IsDirty());
  EXPECT_TRUE(head->IsKindOf(kClassAccessory));
  EXPECT_FALSE(head->HasFlags(kObjectCanCastShadows));
  EXPECT_TRUE(head->HasFlags(kObjectCanReceiveShadows));

  // The coverage lies around the head, 2 above its placement.
  const Polyline& outline = head->GetCoverageOutline();
  EXPECT_TRUE(outline.closed);
  for (const Point3& p : outline.points) {
    EXPECT_NEAR(p.Distance(Point3(100, 2, 50)), 120.0f, 0.5f);
  }
  // The fill is made from the same points as the outline, one for one.
  EXPECT_EQ(head->GetFillPoints().size(), outline.points.size());
  // The default area colour at half transparency.
  EXPECT_EQ(head->GetFillColour(), 0x7F95CCF4u);
  // The markers are out of the model; the bounds part covers the coverage
  // about the model's centre; the size shows the radius.
  EXPECT_EQ(head->GetEffectParts().size(), 2u);
  EXPECT_FLOAT_EQ(body.boundsRadius, 120.0f);
  EXPECT_EQ(body.boundsCentre, Point3(100, 2, 50));
  EXPECT_EQ(head->GetSize(), Point3(120, 120, 120));
  Point3 scale;
  head->GetScale(scale);
  // Scale and size both report the radius on all three axes, so scaling works from the radius and
  // not from the model's box.
  EXPECT_EQ(scale, Point3(120, 120, 120));
}

TEST_F(SprinklerTest, AreaColourComesFromTheOption) {
  const SprinklerColourReader previous =
      SetSprinklerColourReader([] { return Point3(1.0f, 0.0f, 0.5f); });
  SprinklerHead* head = NewHead();
  head->SetProp(SprinklerHead::kPropTransp, QStringLiteral("0"));
  head->Update();
  // Transparency 0 gives the alpha FF. The channels become FF, 00 and 7F, as 0.5 of 255 is 127.5
  // and the fraction is cut.
  EXPECT_EQ(head->GetFillColour(), 0xFFFF007Fu);
  // The reader is shared beyond this test, so the earlier one has to go back.
  SetSprinklerColourReader(previous);
}

// A wedge is picked inside its sweep at the head's height, nowhere else.
TEST_F(SprinklerTest, PickedAnywhereOnItsCoverage) {
  SprinklerHead* head = NewHead(Point3(0, 0, 0));
  head->SetProp(SprinklerHead::kPropAngle, QStringLiteral("90"));
  head->Update();
  // With radius 120 and a sweep of 90 degrees, (40, 40) and (5, 110) lie inside, at distances of
  // about 57 and 110. The two points with a negative coordinate are near enough but outside the
  // sweep. (90, 90) is within the sweep but about 127 away.
  struct Case {
    Point3 at;
    bool hit;
  } cases[] = {{Point3(40, 0, 40), true},
               {Point3(5, 0, 110), true},
               {Point3(-40, 0, 40), false},
               {Point3(40, 0, -40), false},
               {Point3(90, 0, 90), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    // A new context for each case, so a hit cannot carry over to the next one.
    PickContext pick;
    pick.Init(c.at + Point3(0, 500, 0), c.at - Point3(0, 500, 0), PickContext::kFiltered, nullptr,
              nullptr, nullptr, 2);
    head->HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit);
    if (c.hit) {
      EXPECT_EQ(pick.hitObject, head);
      // The hit lies at the head's own height 0, not at the outline's height of 2. The ray starts
      // 500 above that, which is the distance expected below.
      EXPECT_NEAR(pick.hitPoint.y, 0.0f, 1e-4f);
      EXPECT_EQ(pick.hitSubObject, -1);
      EXPECT_NEAR(pick.bestDistance, 500.0f, 1e-3f);
    }
  }
}

TEST_F(SprinklerTest, ScalingSetsTheRadiusWithinItsLimits) {
  // The radius becomes 120 times one plus the change. A change of 9 gives 1200 and is held to 600,
  // and -0.95 gives 6 and is raised to 12. In the last case 0.5 counts and 0.25 does not, so the
  // result is 180.
  struct Case {
    Point3 delta;
    float radius;
  } cases[] = {{Point3(9, 0, 0), 600.0f},
               {Point3(-0.95f, -0.95f, -0.95f), 12.0f},
               {Point3(0.5f, 0, 0.25f), 180.0f}};
  for (const Case& c : cases) {
    // A new head for each case, because every factor applies to the starting radius of 120.
    SprinklerHead* head = NewHead(Point3(30, 0, 40));
    head->Scale(Matrix4(), Point3(), Point3(), Point3(120, 120, 120), c.delta);
    EXPECT_FLOAT_EQ(head->GetRadius(), c.radius);
    EXPECT_TRUE(head->IsDirty());
    // Scaling about the world's origin must not move the head over the ground.
    EXPECT_EQ(head->GetPos().x, 30.0f);
    EXPECT_EQ(head->GetPos().z, 40.0f);
  }
}

// The angle, radius and transparency rebuild the coverage; the check box
// and the line style do not.
TEST_F(SprinklerTest, PropertiesAndTheirRebuilds) {
  SprinklerHead* head = NewHead();
  // Text goes in as a user might type it and comes back in the stored form. A line style is filled
  // out to four decimals in its width, and its colour gets the top byte set: 255 returns as
  // 4278190080 + 255 = 4278190335.
  struct Case {
    int id;
    const char* text;
    const char* readBack;
    bool dirty;
  } cases[] = {
      {SprinklerHead::kPropOnDuringLivewalk, "0", "0", false},
      {SprinklerHead::kPropAngle, "90", "90.000000", true},
      {SprinklerHead::kPropRadius, "200", "200.000000", true},
      {SprinklerHead::kPropTransp, "30", "30.000000", true},
      {SprinklerHead::kPropLineStyle, "3,2,1,255", "3,2.0000,1,4278190335", false},
      // Values beyond the rows' limits are held to them.
      {SprinklerHead::kPropAngle, "720", "360.000000", true},
      {SprinklerHead::kPropRadius, "5", "12.000000", true},
      {SprinklerHead::kPropTransp, "-4", "0.000000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Brings the head up to date before each edit, so that IsDirty afterwards tells about this
    // edit alone.
    head->Update();
    ASSERT_FALSE(head->IsDirty());
    head->SetProp(c.id, QString::fromLatin1(c.text));
    QString value;
    head->GetProp(c.id, value);
    EXPECT_EQ(value, QString::fromLatin1(c.readBack));
    EXPECT_EQ(head->IsDirty(), c.dirty);
  }
  // Other ids are the accessory's.
  head->SetProp(Accessory::kPropElevation, QStringLiteral("6"));
  EXPECT_FLOAT_EQ(head->GetElevation(), 6.0f);
}

TEST_F(SprinklerTest, PanelAndDefaultRows) {
  SprinklerHead* head = NewHead();
  PropRecordList panel;
  head->GetProps(panel);
  std::vector<int> ids;
  for (const PropRecord& record : panel.Records()) ids.push_back(record.id);
  // The order counts as well as the content, since the rows are compared in the order in which the
  // panel lists them.
  EXPECT_EQ(ids, (std::vector<int>{17, 3, 18, 19, 20, 6, 22, 23}));
  EXPECT_EQ(panel.At(0).value, QStringLiteral("Edit Sprinkler Head"));
  EXPECT_EQ(panel.Get(18)->type, kUICheckbox);
  EXPECT_EQ(panel.Get(18)->label, QStringLiteral("On during Livewalk walkthrough"));
  EXPECT_EQ(panel.Get(23)->type, kUILineStyle);
  EXPECT_EQ(panel.Get(23)->label, QStringLiteral("1"));
  // The limits of rows 19, 20 and 22 are the ones SetProp enforces on the angle, the radius and
  // the transparency, so the two have to be changed together.
  struct Limits {
    int id;
    int kind;
    float minimum, maximum;
  } limits[] = {{19, 3, 10, 360}, {20, 1, 12, 600}, {6, 1, 0, 1800}, {22, 0, 0, 100}};
  for (const Limits& l : limits) {
    const PropFloatOptions options = panel.Get(l.id)->ParseFloatOptions();
    EXPECT_EQ(options.kind, l.kind) << l.id;
    EXPECT_EQ(options.decimals, 0) << l.id;
    EXPECT_FLOAT_EQ(options.minimum, l.minimum) << l.id;
    EXPECT_FLOAT_EQ(options.maximum, l.maximum) << l.id;
  }
  // The slider of this row ends at 360 although the row itself accepts values up to 1800.
  EXPECT_FLOAT_EQ(panel.Get(6)->ParseFloatOptions().sliderMaximum, 360.0f);
  EXPECT_EQ(head->GetPanelRequest({head}).kind, kClassSprinklerHead);

  // The list for adding a head has the same rows in the same order as the panel of an existing
  // one. Only the title differs, and the values are the defaults.
  const PropRecordList& defaults = SprinklerHead::ClassPropList();
  ids.clear();
  for (const PropRecord& record : defaults.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{17, 3, 18, 19, 20, 6, 22, 23}));
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Sprinkler Head"));
  EXPECT_EQ(defaults.GetString(23, QString()), QStringLiteral("1,0.1000,0,4278190080"));
  EXPECT_FLOAT_EQ(defaults.GetFloat(20, 0), 120.0f);
}

TEST_F(SprinklerTest, HeadKeysFollowTheAccessoryAndReopen) {
  SprinklerHead* head = NewHead();
  head->SetProp(SprinklerHead::kPropAngle, QStringLiteral("180"));
  head->SetProp(SprinklerHead::kPropTransp, QStringLiteral("30"));
  head->SetProp(SprinklerHead::kPropOnDuringLivewalk, QStringLiteral("0"));
  head->Update();
  const QStringList saved = SavedLines(*head);
  // Searches from the end, because the accessory's keys come first and may contain a version line
  // of their own.
  const qsizetype version = saved.lastIndexOf(QStringLiteral("Version=200"));
  ASSERT_GT(version, saved.indexOf(QRegularExpression(QStringLiteral("^Path="))));
  // Compares everything from the version to the end, so a key that is added, dropped or moved in
  // the head's block fails here.
  EXPECT_EQ(saved.mid(version),
            (QStringList{QStringLiteral("Version=200"), QStringLiteral("Angle=180.000000"),
                         QStringLiteral("Radius=120.000000"), QStringLiteral("OnDuringLivewalk=0"),
                         QStringLiteral("LineStyle=1,0.1000,0,4278190080"),
                         QStringLiteral("Transp=30.000000")}));

  auto* reopened = static_cast<SprinklerHead*>(table.CreateControl(kClassSprinklerHead));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  // Loading builds the coverage by itself: the reopened head is up to date and has a full outline
  // without a call to Update.
  EXPECT_FALSE(reopened->IsDirty());
  EXPECT_EQ(reopened->GetCoverageOutline().points.size(), head->GetCoverageOutline().points.size());
}

// Files below version 200 stored the fill's opacity; files below 100 had
// neither it nor the line style.
TEST_F(SprinklerTest, OlderHeadFilesTurnOpacityIntoTransparency) {
  SprinklerHead* head = NewHead();
  const QStringList saved = SavedLines(*head);
  const qsizetype version = saved.lastIndexOf(QStringLiteral("Version=200"));
  ASSERT_GE(version, 0);
  // Keeps the accessory's keys as saved, so that each case replaces just the head's own block.
  const QStringList accessory = saved.mid(0, version);
  // In version 100 the stored 30 is an opacity and becomes 100 - 30 = 70. Without a version the
  // stored 10 is passed over and the default of 50 stays. In version 200 the 30 is taken as it is.
  // A missing line style gives the default style in each case.
  struct Case {
    const char* name;
    QStringList own;
    float transp;
    const char* style;
  } cases[] = {
      {"version 100",
       {"Version=100", "Angle=90", "Radius=60", "OnDuringLivewalk=1", "LineStyle=2,3.0000,1,255",
        "Transp=30"},
       70.0f,
       "2,3.0000,1,4278190335"},
      {"version 100 without a value",
       {"Version=100", "Angle=90", "Radius=60", "OnDuringLivewalk=1"},
       50.0f,
       "1,0.1000,0,4278190080"},
      {"no version",
       {"Angle=90", "Radius=60", "OnDuringLivewalk=1", "Transp=10"},
       50.0f,
       "1,0.1000,0,4278190080"},
      {"version 200",
       {"Version=200", "Angle=90", "Radius=60", "Transp=30"},
       30.0f,
       "1,0.1000,0,4278190080"},
      // Damaged values keep the limits of the rows.
      {"damaged",
       {"Version=200", "Angle=1e30", "Radius=nan", "Transp=400"},
       100.0f,
       "1,0.1000,0,4278190080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* older = static_cast<SprinklerHead*>(table.CreateControl(kClassSprinklerHead));
    LoadLines(*older, accessory + c.own);
    EXPECT_FLOAT_EQ(older->GetTransp(), c.transp);
    EXPECT_EQ(older->GetLineStyle().ToString(), QString::fromLatin1(c.style));
    if (QString(c.name) == QStringLiteral("damaged")) {
      // The huge angle is held to the upper limit. A radius that is not a number has no nearer
      // limit, so the default of 120 stays.
      EXPECT_FLOAT_EQ(older->GetSweepAngle(), 360.0f);
      EXPECT_FLOAT_EQ(older->GetRadius(), 120.0f);
    } else {
      EXPECT_FLOAT_EQ(older->GetSweepAngle(), 90.0f);
      EXPECT_FLOAT_EQ(older->GetRadius(), 60.0f);
    }
    EXPECT_FALSE(older->IsDirty());
  }
}

// ---- Lines.

TEST_F(SprinklerTest, ToolLinesArePipesAndShapeLinesKeepTheirStyle) {
  SprinklerLine* drawn = NewLine({Point3(0, 0, 0), Point3(120, 0, 0)});
  // The width and colour come with InitFromPoints; no property was set on this line.
  EXPECT_EQ(drawn->GetLineStyle().ToString(), QStringLiteral("1,2.0000,1,4278803638"));
  EXPECT_FLOAT_EQ(drawn->GetLength(), 120.0f);
  EXPECT_TRUE(drawn->IsKindOf(kClassObject));
  EXPECT_FALSE(
      drawn->HasFlags(kObjectCanCastShadows | kObjectCanReceiveShadows | kObjectTypeCapability));
  // The bounds widen a flat axis to one unit.
  const BoundingBox bounds = drawn->GetBounds();
  EXPECT_FLOAT_EQ(bounds.min.y, -0.5f);
  EXPECT_FLOAT_EQ(bounds.max.y, 0.5f);
  // Only the flat axis is widened. The long axis ends exactly at the last point.
  EXPECT_FLOAT_EQ(bounds.max.x, 120.0f);

  Shape closedShape;
  closedShape.SetFromPoints(Matrix4(), {Point3(0, 0, 0), Point3(50, 0, 0), Point3(50, 0, 50)},
                            {0, 0, 0}, true);
  auto* fromShape = static_cast<SprinklerLine*>(table.CreateControl(kClassSprinklerLine));
  fromShape->InitFromShape(closedShape, kClassSprinklerLine, nullptr);
  EXPECT_EQ(fromShape->GetLineStyle().ToString(), QStringLiteral("1,0.1000,1,4278190080"));
  // A sprinkler line is always made open, even from a closed shape. The length is therefore 50 +
  // 50 = 100, without the edge back to the start.
  EXPECT_FALSE(fromShape->GetShape()->curves[0]->closed);
  EXPECT_FLOAT_EQ(fromShape->GetLength(), 100.0f);

  auto* withDefaults = static_cast<SprinklerLine*>(table.CreateControl(kClassSprinklerLine));
  // The same shape with the tool's property list gets the pipe style, so the plain style above
  // comes from passing no list.
  withDefaults->InitFromShape(closedShape, kClassSprinklerLine, &SprinklerLine::ClassPropList());
  EXPECT_EQ(withDefaults->GetLineStyle().ToString(), QStringLiteral("1,2.0000,1,4278803638"));
}

TEST_F(SprinklerTest, LineKeysOfOldAndNewFiles) {
  // The points are 60 and 80 apart on the two axes, so the line is exactly 100 long and the length
  // is easy to check after each load.
  SprinklerLine* line = NewLine({Point3(0, 0, 0), Point3(60, 0, 80)});
  line->SetProp(SprinklerLine::kPropLineStyle, QStringLiteral("3,4,2,65280"));
  const QStringList saved = SavedLines(*line);
  const qsizetype version = saved.indexOf(QStringLiteral("Version=100"));
  ASSERT_GE(version, 0);
  // As with heads, the colour gets its top byte set: 4278190080 + 65280 = 4278255360.
  EXPECT_EQ(saved[version + 1], QStringLiteral("LineStyle=3,4.0000,2,4278255360"));
  EXPECT_TRUE(saved[version + 2].startsWith(QStringLiteral("Xform=")));
  auto* reopened = static_cast<SprinklerLine*>(table.CreateControl(kClassSprinklerLine));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  EXPECT_FLOAT_EQ(reopened->GetLength(), 100.0f);

  // An older file: "Color" instead of the style, the constructor's width.
  struct Case {
    const char* name;
    const char* colour;  // null: no key
    const char* style;
  } cases[] = {{"with a colour", "Color=4278190335", "1,0.1000,1,4278190335"},
               {"without a colour", nullptr, "1,0.1000,1,4278803638"}};
  // Cuts out the version and the line style, which leaves the keys before them and the transform
  // and shape after them. An older file is these two parts with at most a Color line in between.
  const QStringList head = saved.mid(0, version);
  const QStringList shape = saved.mid(version + 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList older = head;
    if (c.colour) older << QString::fromLatin1(c.colour);
    older += shape;
    auto* old = static_cast<SprinklerLine*>(table.CreateControl(kClassSprinklerLine));
    LoadLines(*old, older);
    // The width is 0.1 in both cases. With no Color line the colour is the one that drawn lines
    // have.
    EXPECT_EQ(old->GetLineStyle().ToString(), QString::fromLatin1(c.style));
    EXPECT_FLOAT_EQ(old->GetLength(), 100.0f);
    const QStringList resaved = SavedLines(*old);
    // A line read from an older file is saved in the new form, with the version and a full style.
    EXPECT_TRUE(resaved.contains(QStringLiteral("Version=100")));
    EXPECT_TRUE(resaved.contains(QStringLiteral("LineStyle=") + QString::fromLatin1(c.style)));
  }
}

// In point editing a curve type the selected points already have changes
// nothing, so nothing is rebuilt: a transform set behind the line's back
// stays unseen until a real change.
class PointEditing : public ShapeSceneFlags {
 public:
  // Registers itself for its lifetime and keeps the earlier flags, so point editing ends with the
  // scope that holds the object.
  PointEditing() : previous_(SetShapeSceneFlags(this)) {}
  ~PointEditing() override { SetShapeSceneFlags(previous_); }
  bool IsPointEditMode() const override { return true; }

 private:
  const ShapeSceneFlags* previous_;
};

TEST_F(SprinklerTest, SameCurveTypeDoesNotRebuild) {
  SprinklerLine* line = NewLine({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)});
  PointEditing editing;
  std::vector<int32_t> ids;
  line->GetShape()->ListSubObjects(ids);
  // Selects all the points, because the curve type read and set here is that of the selection.
  for (int32_t id : ids) line->GetShape()->SelectSubObject(id, true);
  QString kind;
  line->GetProp(SprinklerLine::kPropCurveType, kind);
  // The type that NewLine gave to each point.
  EXPECT_EQ(kind, QStringLiteral("1"));
  // Written straight to the shape, so the line is not told. Whether its bounds follow shows
  // whether it was rebuilt.
  line->GetShape()->xform = Matrix4::Translation(1000, 0, 0);
  line->SetProp(SprinklerLine::kPropCurveType, kind);
  EXPECT_FLOAT_EQ(line->GetBounds().min.x, 0.0f);
  line->SetProp(SprinklerLine::kPropCurveType, QStringLiteral("0"));
  // Type 0 differs from what the points have, so the line is rebuilt and picks up the shift of
  // 1000.
  EXPECT_FLOAT_EQ(line->GetBounds().min.x, 1000.0f);
}

TEST_F(SprinklerTest, LinePanelRows) {
  SprinklerLine* line = NewLine({Point3(0, 0, 0), Point3(120, 0, 0)});
  PropRecordList panel;
  line->GetProps(panel);
  std::vector<int> ids;
  for (const PropRecord& record : panel.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(panel.At(0).value, QStringLiteral("Edit Sprinkler Line"));
  EXPECT_EQ(panel.Get(3)->extra, QStringLiteral("SprinklerLine"));
  // The expected text comes from the same formatter, so the check holds whatever units are set.
  EXPECT_EQ(panel.Get(4)->value, FormatValue(ValueKind::Length, 120.0f, 0));
  EXPECT_EQ(panel.Get(5)->label, QStringLiteral("0"));
  EXPECT_EQ(panel.Get(8)->type, kUICurveType);
  EXPECT_EQ(line->GetPanelRequest({line}).kind, kClassSprinklerLine);

  const PropRecordList& defaults = SprinklerLine::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Sprinkler Line"));
  // The list for a new line has no length row, as there is nothing to measure before it is drawn.
  EXPECT_EQ(defaults.Find(SprinklerLine::kPropLength), -1);
  EXPECT_EQ(defaults.GetInt(SprinklerLine::kPropCurveType, -1), 0);

  // The plan outline shows unless the line is linked or being edited
  // outside point editing.
  EXPECT_TRUE(line->ShowsSelectionOutline());
  // The outline stays hidden for as long as the update is open, so each BeginUpdate needs its
  // EndUpdate.
  line->BeginUpdate(0);
  EXPECT_FALSE(line->ShowsSelectionOutline());
  line->EndUpdate();
}

TEST_F(SprinklerTest, MaterialsListCountsHeadsAndMeasuresLines) {
  NewHead(Point3(0, 0, 0));
  NewHead(Point3(300, 0, 0));
  NewLine({Point3(0, 0, 0), Point3(120, 0, 0)});
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // These point into the list, which has to outlive them.
  const MaterialsItem* head = nullptr;
  const MaterialsItem* line = nullptr;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(item.category, QStringLiteral("Water Features"));
      if (item.kindDescription == QStringLiteral("Sprinkler Head")) head = &item;
      if (item.kindDescription == QStringLiteral("Sprinkler Line")) line = &item;
    }
  }
  ASSERT_NE(head, nullptr);
  ASSERT_NE(line, nullptr);
  // Both heads have to share one row. With a row each, the pointer would end up on the later one
  // and its quantity would be 1.
  EXPECT_FLOAT_EQ(head->quantity, 2.0f);
  EXPECT_EQ(head->kind, static_cast<int>(ValueKind::Number));
  // A line adds its length where a head adds a count, and the kind of the row says which of the
  // two the quantity is.
  EXPECT_FLOAT_EQ(line->quantity, 120.0f);
  EXPECT_EQ(line->kind, static_cast<int>(ValueKind::Length));
}

}  // namespace
