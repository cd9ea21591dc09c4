// The hedge: its corner rounding and leaf counts, its file keys and older
// designs, the strip it stands on (ground following and the lowest ground
// under it), set-up from the add tool and from other outlines, edits that
// change nothing, and the leaves: scattered the same way on every rebuild
// and after reopening, without disturbing the program's random sequence,
// and only where the hedge picture has a leaf picture.

#include "objects/plants/hedge.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/object.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "objects/plants/hedgebody.h"
#include "objects/plants/hedgegeometry.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Ground (with what stands on it) that rises one inch for every inch of x.
class SlopedGround : public SurfaceHeightSource {
 public:
  // The initializer reads the current height source before the body installs this one, and the
  // destructor puts the old one back. Ground declared in a test therefore lasts for that scope,
  // and objects that need it must be built after it.
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  // Slopes for mode 2 alone; any other mode sees flat ground at 0. A hedge that asked in another
  // mode would get 0 at x = 96 and fail the strip test.
  float SurfaceHeight(const Point3& p, int mode) const override { return mode == 2 ? p.x : 0.0f; }

 private:
  const SurfaceHeightSource* previous_;
};

// Stands in for a loaded leaf picture. Tests compare its address with null, so it needs no pixels.
class FakeTexture : public Resource {
 public:
  FakeTexture() : Resource(QStringLiteral("leaf")) {}
  void Load() override {}
  bool Unload() override { return false; }
};

// A body maker that keeps what it was last asked to build and knows leaf
// pictures only beside the pictures it is told of.
class RecordingMaker : public HedgeBodyMaker {
 public:
  // SetMaker hands back the maker it replaces, which is kept so that the destructor can reinstall
  // it.
  RecordingMaker() : previous_(SetMaker<HedgeBodyMaker>(this)) {}
  ~RecordingMaker() override { SetMaker<HedgeBodyMaker>(previous_); }

  // The model is just the address of an int, and so is the fill: a non-null handle with nothing
  // behind it. Every override here must leave its Model and FillMesh arguments untouched, because
  // reading through them would be undefined.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&model_); }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fill_); }
  void DeleteFill(FillMesh*) override {}
  // Paths must match an entry of leafPictures exactly. A null result is how the maker says that a
  // picture has no leaves.
  Resource* LoadLeafTexture(const QString& path) override {
    return leafPictures.count(path) ? &texture : nullptr;
  }
  // Copies the vertices out, so they stay readable after the geometry is gone. Each build replaces
  // the last, whichever hedge asked for it, so a test that needs earlier leaves has to copy them
  // before building another hedge.
  void Build(Hedge&, HedgeGeometry& geometry, const std::vector<std::vector<Point3>>& loops,
             Model&, FillMesh&) override {
    ++builds;
    leaves = geometry.leafVertices;
    body = geometry.body.Vertices();
    loopCount = loops.size();
  }
  // Reports failure and leaves the box alone, so the heights that tests read from GetBounds cannot
  // have come from a model.
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return -1; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Hedge&, Model&, std::vector<Resource*>&) override {}

  // Holds the leaf picture that belongs to Juniper.jpg, the material a new hedge starts with, so
  // hedges in these tests have leaves until their material changes.
  std::set<QString> leafPictures{QStringLiteral("data\\hedge\\leaf\\Juniper_leaf.tga")};
  FakeTexture texture;
  int builds = 0;
  std::vector<Vertex> leaves;
  std::vector<Vertex> body;
  size_t loopCount = 0;

 private:
  HedgeBodyMaker* previous_;
  int model_ = 0;
  int fill_ = 0;
};

// Turns each vertex into eight floats, position, normal, then picture coordinates, so that two
// builds can be compared with ==. The comparison is exact: a leaf that moves by one rounding step
// counts as different.
std::vector<float> Flatten(const std::vector<Vertex>& vertices) {
  std::vector<float> out;
  for (const Vertex& v : vertices) out.insert(out.end(), {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v});
  return out;
}

class HedgeTest : public testing::Test {
 protected:
  // Gives each hedge in a test its own id, starting at 101. A copy loaded from saved lines thus
  // has another id than its source, and the comparisons between them also show that the id has no
  // influence.
  std::unique_ptr<Hedge> MakeHedge() { return std::make_unique<Hedge>(++nextId_, 1); }

  // An open hedge through the points (line points), with the add tool's
  // options.
  std::unique_ptr<Hedge> MakeAlong(const std::vector<Point3>& points) {
    auto hedge = MakeHedge();
    hedge->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    return hedge;
  }
  std::unique_ptr<Hedge> MakeStraight(float length) {
    return MakeAlong({Point3(0, 0, 0), Point3(length, 0, 0)});
  }

  // Reads the first curve alone; at(0) throws if the hedge has no curve, which fails the test
  // instead of reading past the end.
  static std::vector<float> Heights(const Hedge& hedge) {
    std::vector<float> out;
    for (const CurvePoint& p : hedge.GetShape()->curves.at(0)->points)
      out.push_back(p.params[Hedge::kParamHeight]);
    return out;
  }

  // Changes the version line and nothing else, so the newer keys stay in the text. Lines without
  // Version=300 come back unchanged.
  static QStringList WithVersion(QStringList lines, const QString& version) {
    const int at = lines.indexOf(QStringLiteral("Version=300"));
    if (at >= 0) lines[at] = QStringLiteral("Version=") + version;
    return lines;
  }

  // Hedges made inside a test body are destroyed before these members, so the recording maker is
  // still installed when they go.
  FakeApp app;
  RecordingMaker maker;
  int nextId_ = 100;
};

TEST(HedgeShapeTest, CornerRadiusFollowsWidthAndRoundness) {
  // The radii fit a blend from 3 at roundness 0 to 0.4 of the width at roundness 100. For 36 wide
  // at 25 that is 3 + 0.25 * (14.4 - 3) = 5.85. A width of 72 would reach 28.8 but is held at 24,
  // and a width of 5 gets 0.4 * 5 = 2, below the usual least of 3.
  const struct {
    float width, roundness, radius;
  } cases[] = {
      {36, 25, 5.85f}, {36, 0, 3.0f},  {36, 100, 14.4f}, {12, 0, 3.0f},
      {12, 100, 4.8f}, {72, 100, 24.0f}, {5, 50, 2.0f},  // narrower than 7.5: no room for 3
  };
  for (const auto& c : cases)
    EXPECT_NEAR(HedgeCornerRadius(c.width, c.roundness), c.radius, 0.0001f)
        << c.width << " " << c.roundness;
}

TEST(HedgeShapeTest, LeafCountFollowsDensityWithinItsLimits) {
  // The counts fit density * vertices / 25: 50 * 20 / 25 = 40. Exactly 10 is kept while 9.6 gives
  // no leaves at all. At density 100, 999 vertices give 3996, just under the upper limit, and 1000
  // reach it.
  const struct {
    float density;
    int ringVertices, leaves;
  } cases[] = {
      {0, 20, 0},    {50, 20, 40},   {12.5f, 20, 10},       {12, 20, 0},  // 9.6: too few
      {100, 40000, kHedgeMostLeaves}, {100, 999, 3996}, {100, 1000, kHedgeMostLeaves},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HedgeLeafCount(c.density, c.ringVertices), c.leaves)
        << c.density << " " << c.ringVertices;
}

TEST(HedgeShapeTest, BlendBandsCarryThePictureOnOutwardsAtBothEnds) {
  // The band over each cap continues the side picture beyond the end it
  // covers: backwards from the start, onwards past the end, so that it
  // never folds the picture back over the cap.
  HedgeStrip strip;
  // A straight top 96 long, 48 high and 36 wide (z from 18 to -18), built directly from a strip
  // without a Hedge object or a maker.
  strip.left = {Point3(0, 48, 18), Point3(96, 48, 18)};
  strip.right = {Point3(0, 48, -18), Point3(96, 48, -18)};
  HedgeGeometry geometry;
  BuildHedgeBody(strip, HedgeCornerRadius(36, 25), geometry);
  const std::vector<Vertex>& blend = geometry.blend.Vertices();
  // Two bands of two rings each are indexed below, so the size must be certain before the loop
  // reads them.
  ASSERT_GE(blend.size(), static_cast<size_t>(4 * kHedgeRingSize));
  ASSERT_EQ(geometry.blend.ExtraValues().size(), blend.size());
  for (int band = 0; band < 2; ++band) {
    // Each band takes two rings in a row: v[k] is on its first ring, and v[kHedgeRingSize + k] is
    // the matching vertex on its second.
    const Vertex* v = &blend[static_cast<size_t>(band) * 2 * kHedgeRingSize];
    for (int k : {0, 1, 2, 3, 6, 7, 8, 9}) {  // the side vertices
      const float step = v[kHedgeRingSize + k].u - v[k].u;
      // The step has the same size at both ends and only its sign differs: 0.5 * 1.35 * 5.85 / 24
      // is about 0.1645, taken away at band 0 and added at band 1. The 5.85 is the corner radius
      // passed in above.
      EXPECT_NEAR(step, (band == 0 ? -1.0f : 1.0f) * 0.5f * 1.35f * 5.85f / 24.0f, 0.0001f)
          << "band " << band << " vertex " << k;
    }
    // The first ring of a band is opaque and the second clear, so the picture fades out across the
    // band.
    EXPECT_EQ(geometry.blend.ExtraValues()[band * 2 * kHedgeRingSize], kHedgeBlendOpaque);
    EXPECT_EQ(geometry.blend.ExtraValues()[band * 2 * kHedgeRingSize + kHedgeRingSize],
              kHedgeBlendClear);
  }
}

TEST_F(HedgeTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto hedge = MakeStraight(96);
  const QStringList lines = SavedLines(*hedge);
  const int start = lines.indexOf(QStringLiteral("Version=300"));
  ASSERT_GE(start, 0);
  // Positions below count from the version line, so that line is at 0 and a density position of 0
  // or -1 both mean failure.
  const QStringList rest = lines.mid(start);
  EXPECT_TRUE(rest.contains(QStringLiteral("Material=data\\hedge\\Juniper.jpg")));
  const int density = rest.indexOf(QStringLiteral("LeafDensity=50.000000"));
  ASSERT_GT(density, 0);
  // Neighbouring indexes check the order of the keys as well as their values; a key written in
  // between would break these lines.
  EXPECT_EQ(rest[density + 1], QStringLiteral("Roundness=25.000000"));
  EXPECT_EQ(rest[density + 2], QStringLiteral("Width=36.000000"));
  EXPECT_TRUE(rest[density + 3].startsWith(QLatin1String("Xform=")));
  EXPECT_EQ(Heights(*hedge), (std::vector<float>{48.0f, 48.0f}));
  EXPECT_NEAR(hedge->GetCornerRadius(), 5.85f, 0.0001f);
  EXPECT_FALSE(hedge->GetShape()->curves.at(0)->closed);
}

TEST_F(HedgeTest, EditedValuesComeBackThroughTheDesignFile) {
  auto hedge = MakeStraight(96);
  // Each value differs from the default and is spelled the way GetProp writes it, with six
  // decimals for the floats, so the text can be compared directly after loading.
  const std::vector<std::pair<int, QString>> edits{
      {Hedge::kPropRoundness, "60.000000"},
      {Hedge::kPropLeafDensity, "20.000000"},
      {Hedge::kPropWidth, "48.000000"},
      {Hedge::kPropHeight, "30.000000"},
      {Hedge::kPropCurveType, "1"},
      {Hedge::kPropMaterial, "data\\hedge\\Boxwood.jpg"}};
  for (const auto& [id, text] : edits) hedge->SetProp(id, text);
  auto copy = MakeHedge();
  LoadLines(*copy, SavedLines(*hedge));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  // Comparing the whole saved text also covers keys that the list above leaves out, such as the
  // placement and the points.
  EXPECT_EQ(SavedLines(*copy), SavedLines(*hedge));
}

TEST_F(HedgeTest, OlderDesignsTakeOneTextureAndTheMeanWidth) {
  // Before version 100 parameter 0 held each point's width and parameter 1
  // its height; version 0 named its picture "Texture" and had no Width.
  auto hedge = MakeStraight(96);
  Curve& curve = *hedge->GetShape()->curves.at(0);
  // Four different numbers, and a Width of 20 that is not their mean, show which source a loader
  // used. Older versions must give width (30 + 50) / 2 = 40 and heights 40 and 60; version 300
  // must give width 20 and heights 30 and 50.
  curve.points[0].params[0] = 30.0f;
  curve.points[0].params[1] = 40.0f;
  curve.points[1].params[0] = 50.0f;
  curve.points[1].params[1] = 60.0f;
  hedge->SetProp(Hedge::kPropWidth, QStringLiteral("20"));
  const QStringList saved = SavedLines(*hedge);

  // The oldest form: no version, one picture instead of the material's
  // keys, no width.
  QStringList oldest = saved;
  const int version = oldest.indexOf(QStringLiteral("Version=300"));
  const int density = oldest.indexOf(QStringLiteral("LeafDensity=50.000000"));
  ASSERT_GE(version, 0);
  ASSERT_GT(density, version);
  // Removes everything from the version line up to, but not including, the density. The old
  // Texture line then goes in at the same index, directly before LeafDensity.
  oldest.erase(oldest.begin() + version, oldest.begin() + density);
  oldest.insert(version, QStringLiteral("Texture=data\\hedge\\Privet.jpg"));
  oldest.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Width=")); });

  const struct {
    const char* name;
    QStringList lines;
    float width;
    std::vector<float> heights;
    const char* texture;
  } cases[] = {
      {"version 0", oldest, 40.0f, {40.0f, 60.0f}, "data\\hedge\\Privet.jpg"},
      {"version 99", WithVersion(saved, QStringLiteral("99")), 40.0f, {40.0f, 60.0f},
       "data\\hedge\\Juniper.jpg"},
      {"version 300", saved, 20.0f, {30.0f, 50.0f}, "data\\hedge\\Juniper.jpg"},
  };
  // The version 99 lines still hold Width=20, yet 40 is expected: below version 100 the mean of
  // the point widths wins over the key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto copy = MakeHedge();
    LoadLines(*copy, c.lines);
    EXPECT_FLOAT_EQ(copy->GetWidth(), c.width);
    EXPECT_EQ(Heights(*copy), c.heights);
    EXPECT_EQ(copy->GetMaterial().GetMainMaterial().GetTextureName(), QLatin1String(c.texture));
  }
}

TEST_F(HedgeTest, DensityAndRoundnessReadInEveryFormOrTakeTheirDefaults) {
  auto hedge = MakeStraight(96);
  // 70 and 10 differ from the defaults (50 and 25) and from the values the copy holds before
  // loading (90 and 80), so each result shows where it came from.
  hedge->SetProp(Hedge::kPropLeafDensity, QStringLiteral("70"));
  hedge->SetProp(Hedge::kPropRoundness, QStringLiteral("10"));
  const QStringList saved = SavedLines(*hedge);
  // The oldest form: no version and one picture in place of the
  // material's keys, then the density and the roundness, no width.
  QStringList oldest = saved;
  const int version = oldest.indexOf(QStringLiteral("Version=300"));
  const int density = oldest.indexOf(QStringLiteral("LeafDensity=70.000000"));
  ASSERT_GE(version, 0);
  ASSERT_GT(density, version);
  oldest.erase(oldest.begin() + version, oldest.begin() + density);
  oldest.insert(version, QStringLiteral("Texture=data\\hedge\\Privet.jpg"));
  oldest.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Width=")); });

  // The lines with one key's value changed, or the key left out (null).
  const auto with = [](QStringList lines, const char* key, const char* value) {
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    // A QStringList search with a regular expression matches whole lines, so the key has to start
    // the line. If it is not found, the lines come back unchanged.
    const qsizetype at = lines.indexOf(QRegularExpression(prefix + QStringLiteral(".*")));
    if (at >= 0 && value) lines[at] = prefix + QLatin1String(value);
    if (at >= 0 && !value) lines.removeAt(at);
    return lines;
  };
  const struct {
    const char* name;
    QStringList lines;
    float density;
    float roundness;
  } cases[] = {
      {"version 300", saved, 70.0f, 10.0f},
      {"version 300, damaged roundness", with(saved, "Roundness", "nan"), 70.0f, 25.0f},
      {"version 300, no density", with(saved, "LeafDensity", nullptr), 50.0f, 10.0f},
      {"version 0", oldest, 70.0f, 10.0f},
      {"version 0, damaged density", with(oldest, "LeafDensity", "inf"), 50.0f, 10.0f},
      {"version 0, no roundness", with(oldest, "Roundness", nullptr), 70.0f, 25.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto copy = MakeStraight(48);
    // The copy starts with values of its own, so a missing or damaged key must actively reset to
    // the default. If loading merely skipped the key, 90 or 80 would remain.
    copy->SetProp(Hedge::kPropLeafDensity, QStringLiteral("90"));
    copy->SetProp(Hedge::kPropRoundness, QStringLiteral("80"));
    LoadLines(*copy, c.lines);
    EXPECT_FLOAT_EQ(copy->GetLeafDensity(), c.density);
    EXPECT_FLOAT_EQ(copy->GetRoundness(), c.roundness);
  }
}

TEST_F(HedgeTest, DamagedWidthsReadAsTheDefault) {
  auto hedge = MakeStraight(96);
  const QStringList saved = SavedLines(*hedge);
  const int width = saved.indexOf(QStringLiteral("Width=36.000000"));
  ASSERT_GE(width, 0);
  for (const char* text : {"Width=-12.000000", "Width=0.000000", "Width=nan", "Width=inf"}) {
    QStringList lines = saved;
    lines[width] = QString::fromLatin1(text);
    auto copy = MakeHedge();
    LoadLines(*copy, lines);
    EXPECT_FLOAT_EQ(copy->GetWidth(), Hedge::kDefaultWidth) << text;
    // More than one ring means that a body was really built from the replaced width.
    EXPECT_GT(copy->GetRingCount(), 1) << text;
  }
}

TEST_F(HedgeTest, StripFollowsTheGroundAndTheSidesReachItsLowestPoint) {
  // Declared before the hedge so that the slope is already in place when the hedge first builds.
  SlopedGround ground;
  auto hedge = MakeStraight(96);
  const HedgeStrip strip = hedge->MakeStrip();
  ASSERT_GE(strip.left.size(), 2u);
  ASSERT_EQ(strip.left.size(), strip.right.size());
  // The top is each point's height over the ground under it; the sides
  // come down to the lowest ground under either edge.
  EXPECT_FLOAT_EQ(strip.left.front().y, 0.0f + 48.0f);
  // At x = 96 the ground is 96 high, so the top stands at 144, while the base stays at 0, the
  // ground under the start.
  EXPECT_FLOAT_EQ(strip.left.back().y, 96.0f + 48.0f);
  EXPECT_FLOAT_EQ(strip.base, 0.0f);
  EXPECT_NEAR(Point3::Distance(strip.left.front(), strip.right.front()), 36.0f, 0.001f);
  EXPECT_FALSE(strip.loops.empty());
  ASSERT_FALSE(maker.body.empty());
  EXPECT_FLOAT_EQ(maker.body[0].y, 0.0f);  // the first ring's left foot
  EXPECT_EQ(hedge->GetBounds().max.y, hedge->GetDrapeOffset());
  EXPECT_GE(hedge->GetDrapeOffset(), 96.0f + 48.0f);
}

TEST_F(HedgeTest, ChangedGroundUnderItRebuildsItOnItsMark) {
  auto hedge = MakeStraight(96);
  const int before = hedge->GetBuildCount();
  hedge->Update();
  EXPECT_EQ(hedge->GetBuildCount(), before) << "rebuilt without a mark";
  // These marks are set but must not trigger a build; of the three marks tried here, just
  // kObjectRaisedChanged does.
  hedge->SetFlags(kObjectTerrainChanged | kObjectSurfaceChanged, true);
  hedge->Update();
  EXPECT_EQ(hedge->GetBuildCount(), before) << "rebuilt on another object's mark";
  hedge->SetFlags(kObjectRaisedChanged, true);
  hedge->Update();
  EXPECT_EQ(hedge->GetBuildCount(), before + 1);
}

TEST_F(HedgeTest, NewHedgesTakeTheOptionsAndOtherOutlinesStand48High) {
  // This list is shared by all hedges, so it is copied first and restored as soon as the hedge
  // exists. Nothing in between can leave the test early, which matters because changed defaults
  // would leak into later tests. Checking after the restore also shows that the hedge keeps the
  // values it was created with.
  PropRecordList& defaults = Hedge::ClassPropList();
  const PropRecordList saved = defaults;
  defaults.SetValue(Hedge::kPropHeight, QStringLiteral("20"));
  defaults.SetValue(Hedge::kPropWidth, QStringLiteral("24"));
  defaults.SetValue(Hedge::kPropRoundness, QStringLiteral("70"));
  defaults.SetValue(Hedge::kPropLeafDensity, QStringLiteral("10"));
  auto hedge = MakeStraight(48);
  defaults = saved;
  EXPECT_FLOAT_EQ(hedge->GetWidth(), 24.0f);
  EXPECT_FLOAT_EQ(hedge->GetRoundness(), 70.0f);
  EXPECT_FLOAT_EQ(hedge->GetLeafDensity(), 10.0f);
  EXPECT_EQ(Heights(*hedge), (std::vector<float>{20.0f, 20.0f}));

  // Another hedge's outline keeps its heights; any other stands 48 high,
  // opened when it was closed.
  Shape closed;
  closed.SetFromPoints(Matrix4(), {Point3(0, 0, 0), Point3(96, 0, 0), Point3(96, 0, 96)},
                       {kPointLine, kPointLine, kPointLine}, true);
  const struct {
    const Shape* shape;
    int classId;
    float height;
  } cases[] = {{hedge->GetShape(), kClassHedge, 20.0f}, {&closed, kClassCadShape, 48.0f}};
  // The options are back to their defaults here, so the 20 in the first case can only come from
  // the source hedge's points.
  for (const auto& c : cases) {
    auto other = MakeHedge();
    other->InitFromShape(*c.shape, c.classId, nullptr);
    EXPECT_FALSE(other->GetShape()->curves.at(0)->closed);
    for (float h : Heights(*other)) EXPECT_FLOAT_EQ(h, c.height) << c.classId;
  }
}

TEST_F(HedgeTest, EditsWithinTheToleranceChangeNothing) {
  auto hedge = MakeStraight(96);
  // The cases run in order on one hedge, each measured against what the previous one left.
  // 25.000005 still differs from 25 as a float, so a plain equality test would rebuild; it must
  // therefore come before 25.1 changes the stored value.
  const struct {
    int id;
    const char* text;
    bool rebuilds;
  } cases[] = {
      {Hedge::kPropRoundness, "25.000005", false}, {Hedge::kPropRoundness, "25.1", true},
      {Hedge::kPropLeafDensity, "50.000005", false}, {Hedge::kPropLeafDensity, "49", true},
      {Hedge::kPropWidth, "36", true},  // a width is always applied
  };
  for (const auto& c : cases) {
    const int before = hedge->GetBuildCount();
    hedge->SetProp(c.id, QString::fromLatin1(c.text));
    EXPECT_EQ(hedge->GetBuildCount() - before, c.rebuilds ? 1 : 0) << c.id << " " << c.text;
  }
}

TEST_F(HedgeTest, DraggingBuildsTheBodyOnceWhenTheUpdateEnds) {
  auto hedge = MakeStraight(96);
  const int before = hedge->GetBuildCount();
  hedge->BeginUpdate(4);
  hedge->SetProp(Hedge::kPropWidth, QStringLiteral("40"));
  hedge->SetMatrix(Matrix4::Translation(10.0f, 0.0f, 0.0f));
  // A width change outside an update builds at once, so an unchanged count here shows that both
  // edits were held back until EndUpdate.
  EXPECT_EQ(hedge->GetBuildCount(), before);
  hedge->EndUpdate();
  EXPECT_EQ(hedge->GetBuildCount(), before + 1);
}

TEST_F(HedgeTest, LeavesComeOutTheSameEveryTimeAndLeaveTheSequenceAlone) {
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 90)});
  // Without this, two empty leaf lists would compare equal and the checks below would prove
  // nothing.
  ASSERT_GE(hedge->GetLeafCount(), kHedgeLeastLeaves);
  EXPECT_EQ(hedge->GetLeafCount(),
            HedgeLeafCount(50.0f, hedge->GetRingCount() * kHedgeRingSize));
  // A copy is needed because the next build overwrites maker.leaves.
  const std::vector<float> first = Flatten(maker.leaves);

  SetRandomSeed(12345);
  // Draws the value that follows seed 12345 and then puts the seed back, so the rebuild starts
  // from the same state and the later draw can be compared with it.
  const float expected = [] {
    const uint32_t saved = GetRandomSeed();
    const float value = Random(0.0f, 1.0f);
    SetRandomSeed(saved);
    return value;
  }();
  hedge->Rebuild();
  // The seed is read before the next line draws a number, since drawing moves the sequence on.
  EXPECT_EQ(GetRandomSeed(), 12345u) << "the leaves moved the program's random sequence";
  EXPECT_EQ(Random(0.0f, 1.0f), expected);
  EXPECT_EQ(Flatten(maker.leaves), first) << "a rebuild scattered the leaves differently";

  // The same hedge read back from its design scatters them the same way; a
  // hedge along another line does not.
  auto copy = MakeHedge();
  LoadLines(*copy, SavedLines(*hedge));
  EXPECT_EQ(Flatten(maker.leaves), first) << "reopening changed the leaves";
  auto other = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 96)});
  // Moving the last point from 90 to 96 must change the result, which also confirms that the equal
  // comparisons above were made on freshly recorded leaves.
  EXPECT_NE(Flatten(maker.leaves), first);
}

TEST_F(HedgeTest, LeavesNeedALeafPictureAndADensity) {
  auto hedge = MakeStraight(96);
  ASSERT_GT(hedge->GetLeafCount(), 0);
  EXPECT_NE(hedge->GetLeafTexture(), nullptr);
  const struct {
    int id;
    const char* text;
    bool leaves;
  } steps[] = {
      {Hedge::kPropMaterial, "data\\retwall\\stone486.jpg", false},  // no leaf picture beside it
      {Hedge::kPropMaterial, "data\\hedge\\Juniper.jpg", true},
      {Hedge::kPropLeafDensity, "0", false},
      {Hedge::kPropLeafDensity, "50", true},
  };
  // Steps build on each other: density 0 is tried with Juniper restored, so the density alone
  // removes the leaves. The hedge's count and the vertices given to the maker must agree each
  // time, so a hedge without leaves still has to be built again to clear the old ones.
  for (const auto& s : steps) {
    hedge->SetProp(s.id, QString::fromLatin1(s.text));
    EXPECT_EQ(hedge->GetLeafCount() > 0, s.leaves) << s.text;
    EXPECT_EQ(maker.leaves.empty(), !s.leaves) << s.text;
  }
}

TEST_F(HedgeTest, VeryLongHedgesAreCutTo4000PointsAndLeaves) {
  // A gently winding line of 4200 points.
  std::vector<Point3> points;
  // Points lie 4 apart in x and sway by up to 10 in z, and there are 200 more than the limit.
  for (int i = 0; i < 4200; ++i)
    points.emplace_back(4.0f * static_cast<float>(i), 0.0f, 10.0f * std::sin(0.01f * i));
  auto hedge = MakeAlong(points);
  const QStringList cautions =
      app.logLines.filter(QStringLiteral("Caution: Truncating hedge vertices from "));
  // The last entry is read next, which is not allowed on an empty list.
  ASSERT_FALSE(cautions.isEmpty());
  EXPECT_TRUE(cautions.last().trimmed().endsWith(QLatin1String(" to 4000"))) << cautions.last().toStdString();
  EXPECT_EQ(hedge->GetRingCount(), kHedgeMostPoints);
  EXPECT_EQ(hedge->GetLeafCount(), kHedgeMostLeaves);
  // The body has one ring for each point that was kept, plus a cap at either end.
  EXPECT_EQ(maker.body.size(),
            static_cast<size_t>(kHedgeMostPoints * kHedgeRingSize + 2 * kHedgeCapSize));
}

TEST_F(HedgeTest, LeafPictureLiesInTheLeafFolderBesideThePicture) {
  // Anything from the first * on is dropped before the extension is replaced, so the tiling
  // numbers do not reach the file name. A picture without a folder gets a relative leaf folder,
  // and an empty name stays empty instead of becoming a bare _leaf.tga.
  const struct {
    const char* texture;
    const char* leaf;
  } cases[] = {
      {"data\\hedge\\Juniper.jpg", "data\\hedge\\leaf\\Juniper_leaf.tga"},
      {"Custom Data\\hedge\\My Hedge.png*2*10*0*0*0", "Custom Data\\hedge\\leaf\\My Hedge_leaf.tga"},
      {"Boxwood.jpg", "leaf\\Boxwood_leaf.tga"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hedge::LeafPicturePath(QString::fromLatin1(c.texture)), QLatin1String(c.leaf));
}

}  // namespace
