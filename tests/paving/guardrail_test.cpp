// The guardrail: its file keys, where its posts stand along straight and
// bent lines, which side they stand on, how they follow the ground, its
// rail cross-section and what its edits rebuild.

#include "objects/paving/guardrail.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"

namespace {

// Ground whose height is given per surface kind: kind 2 (the ground with
// what stands on it) under the line, kind 1 (the terrain) under the posts.
class FakeGround : public SurfaceHeightSource {
 public:
  using Height = float (*)(const Point3&);
  FakeGround(Height paving, Height terrain)
      : paving_(paving), terrain_(terrain), previous_(GetSurfaceHeightSource()) {
    SetSurfaceHeightSource(this);
  }
  ~FakeGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override {
    return mode == 2 ? paving_(p) : mode == 1 ? terrain_(p) : 0.0f;
  }

 private:
  Height paving_;
  Height terrain_;
  const SurfaceHeightSource* previous_;
};

float Flat(const Point3&) { return 0.0f; }

// A W-beam drawn in plan as the shape file holds it: height along z, its
// back towards +x.
std::vector<Point3> BeamLine() {
  return {{3.25f, 0, -6.0f}, {0.0f, 0, -2.8f}, {2.4f, 0, 0.0f}, {0.0f, 0, 2.8f},
          {3.25f, 0, 6.0f}};
}

BoundingBox BoundsOf(const MeshBuilder& builder) {
  BoundingBox box;
  for (const Vertex& v : builder.Vertices()) box.Extend(Point3(v.x, v.y, v.z));
  return box;
}

class GuardrailTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeGuardrailProfile(BeamLine(), SharedGuardrailProfile())); }
  void TearDown() override { SharedGuardrailProfile().Clear(); }

  std::unique_ptr<Guardrail> MakeGuardrail() {
    return std::make_unique<Guardrail>(++nextId_, 1);
  }

  std::unique_ptr<Guardrail> MakeLine(const std::vector<Point3>& points) {
    auto rail = MakeGuardrail();
    rail->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine),
                         Guardrail::ClassPropList());
    return rail;
  }

  static std::vector<Point3> PostPositions(const Guardrail& rail) {
    std::vector<Point3> out;
    for (const GuardrailPost& post : rail.GetPosts()) out.push_back(post.position);
    return out;
  }

  FakeApp app;
  int nextId_ = 100;
};

void ExpectPoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 0.01f) << "post " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 0.01f) << "post " << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, 0.01f) << "post " << i;
  }
}

TEST_F(GuardrailTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  const QStringList lines = SavedLines(*rail);
  const int railMaterial =
      lines.indexOf(QStringLiteral("Material=data\\road\\accessory\\texture\\Guardrail.jpg"));
  const int postMaterial = lines.indexOf(QStringLiteral("Material=data\\deck_fence\\wood12.jpg"));
  ASSERT_GE(railMaterial, 0);
  ASSERT_GT(postMaterial, railMaterial);
  EXPECT_EQ(lines.mid(railMaterial - 1).indexOf(QStringLiteral("Version=201")), 0);
  const int height = lines.indexOf(QStringLiteral("Height=29.000000"));
  ASSERT_GT(height, postMaterial);
  EXPECT_EQ(lines[height + 1], QStringLiteral("PostSpacing=75.000000"));
  EXPECT_EQ(lines[height + 2], QStringLiteral("SwitchSides=0"));
  EXPECT_TRUE(lines[height + 3].startsWith(QLatin1String("Xform="))) << lines[height + 3].toStdString();
}

TEST_F(GuardrailTest, EditedValuesComeBackThroughTheDesignFile) {
  auto rail = MakeLine({{0, 0, 0}, {200, 0, 0}, {300, 0, 100}});
  const std::vector<std::pair<int, QString>> edits{
      {Guardrail::kPropSwitchSides, "1"},
      {Guardrail::kPropHeight, "36.000000"},
      {Guardrail::kPropPostSpacing, "96.000000"},
      {Guardrail::kPropRailMaterial, "data\\road\\accessory\\texture\\Other.jpg"},
      {Guardrail::kPropPostMaterial, "data\\deck_fence\\cedar.jpg"}};
  for (const auto& [id, text] : edits) rail->SetProp(id, text);
  auto copy = MakeGuardrail();
  LoadLines(*copy, SavedLines(*rail));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(SavedLines(*copy), SavedLines(*rail));
  ExpectPoints(PostPositions(*copy), PostPositions(*rail));
}

TEST_F(GuardrailTest, MissingOrDamagedKeysKeepTheDefaults) {
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  QStringList lines = SavedLines(*rail);
  lines.removeAll(QStringLiteral("PostSpacing=75.000000"));
  lines.replaceInStrings(QStringLiteral("Height=29.000000"), QStringLiteral("Height=nan"));
  auto copy = MakeGuardrail();
  LoadLines(*copy, lines);
  EXPECT_FLOAT_EQ(copy->GetHeight(), Guardrail::kDefaultHeight);
  EXPECT_FLOAT_EQ(copy->GetPostSpacing(), Guardrail::kDefaultPostSpacing);
  EXPECT_EQ(copy->GetPosts().size(), 5u);
}

TEST_F(GuardrailTest, PostsStandAtTheSpacingEndsAndSharpCorners) {
  struct Case {
    const char* name;
    std::vector<Point3> line;
    std::vector<Point3> posts;
  };
  const std::vector<Case> cases{
      {"straight 300", {{0, 0, 0}, {300, 0, 0}},
       {{0, 0, 0}, {75, 0, 0}, {150, 0, 0}, {225, 0, 0}, {300, 0, 0}}},
      // The post at 150 would stand within half the spacing of the end.
      {"straight 160", {{0, 0, 0}, {160, 0, 0}}, {{0, 0, 0}, {75, 0, 0}, {160, 0, 0}}},
      // The corner gets a post and the spacing starts again there.
      {"right angle",
       {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}},
       {{0, 0, 0}, {75, 0, 0}, {150, 0, 0}, {200, 0, 0}, {200, 0, 75}, {200, 0, 150},
        {200, 0, 200}}},
      // A gentle bend (under 35 degrees) is walked through.
      {"gentle bend",
       {{0, 0, 0}, {100, 0, 0}, {200, 0, 36.397f}},
       {{0, 0, 0}, {75, 0, 0}, {100 + 50 * 0.93969f, 0, 50 * 0.34202f},
        {200, 0, 36.397f}}},
  };
  FakeGround ground(&Flat, &Flat);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rail = MakeLine(c.line);
    ExpectPoints(PostPositions(*rail), c.posts);
  }
}

TEST_F(GuardrailTest, ADamagedSpacingStillEndsTheWalk) {
  for (float spacing : {0.0f, -5.0f}) {
    const std::vector<Point3> posts = GuardrailPostPositions({{0, 0, 0}, {10, 0, 0}}, spacing);
    ASSERT_GE(posts.size(), 2u);
    EXPECT_NEAR(posts.back().x, 10.0f, 0.001f);
  }
}

TEST_F(GuardrailTest, ALineMilesLongIsWalkedToItsEndWithPostsSpreadOut) {
  // A damaged file: a line hundreds of miles long at the least spacing.
  // Posts one inch apart would be tens of millions, and past 2^24 inches a
  // one-inch step no longer moves the walk on at all.
  struct Case {
    const char* name;
    float from;
    float to;
    float spacing;
  };
  const std::vector<Case> cases{
      {"thirty million inches, one-inch spacing", 0.0f, 3.0e7f, 1.0f},
      {"a billion inches, default spacing", 0.0f, 1.0e9f, Guardrail::kDefaultPostSpacing},
      {"a length past the largest float", -3.0e38f, 3.0e38f, Guardrail::kDefaultPostSpacing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point3> posts =
        GuardrailPostPositions({{c.from, 0, 0}, {c.to, 0, 0}}, c.spacing);
    ASSERT_GE(posts.size(), 2u);
    const double length = static_cast<double>(c.to) - c.from;
    EXPECT_NEAR(posts.back().x, c.to, length * 1e-6);
    // The posts stand at a spacing that grows with the line, so their
    // number stays fit to build.
    for (size_t i = 1; i < posts.size(); ++i) {
      const double gap = static_cast<double>(posts[i].x) - posts[i - 1].x;
      ASSERT_GT(gap, length / 10000.0) << "post " << i;
    }
  }
}

TEST_F(GuardrailTest, PostsStandOnTheChosenSideOfTheRail) {
  FakeGround ground(&Flat, &Flat);
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched);
    rail->SetProp(Guardrail::kPropSwitchSides, switched ? "1" : "0");
    GuardrailGeometry geometry;
    BuildGuardrailGeometry(rail->BuildPath(), rail->GetHeight(), rail->GetPostSpacing(),
                           SharedGuardrailProfile(), geometry);
    const BoundingBox posts = BoundsOf(geometry.postMesh);
    const BoundingBox beam = BoundsOf(geometry.railMesh);
    const float side = switched ? -1.0f : 1.0f;
    // Blocks from half an inch behind the rail, posts out to 16 inches.
    EXPECT_NEAR(std::max(posts.min.z * side, posts.max.z * side), 16.0f, 0.01f);
    EXPECT_NEAR(std::min(posts.min.z * side, posts.max.z * side), 0.5f, 0.01f);
    // The rail stands in front, 12 inches tall, 9 inches below the post
    // tops at its middle, and runs 4 inches past both ends.
    EXPECT_LE(std::max(beam.min.z * side, beam.max.z * side), 0.5f + 0.01f);
    EXPECT_LT(std::min(beam.min.z * side, beam.max.z * side), -1.0f);
    EXPECT_NEAR(beam.min.y, 29.0f - 15.0f, 0.01f);
    EXPECT_NEAR(beam.max.y, 29.0f - 3.0f, 0.01f);
    EXPECT_NEAR(beam.min.x, -4.0f, 0.01f);
    EXPECT_NEAR(beam.max.x, 304.0f, 0.01f);
    EXPECT_EQ(geometry.boltMesh.TriangleCount() > 0, true);
  }
}

TEST_F(GuardrailTest, PostsStandBackFromTheRailWhereTheLineBendsTowardsThem) {
  // A 30-degree bend at (150, 0, 0); the posts stand on the +z side of a
  // line drawn along +x. Bending towards them, the corner post moves back
  // by 4 / tan(75 degrees); bending away, it stays.
  struct Case {
    const char* name;
    float towardsPosts;  // +1 or -1
    float shift;
  };
  FakeGround ground(&Flat, &Flat);
  const float angle = 30.0f * 3.14159265f / 180.0f;
  for (const Case& c : {Case{"towards", 1.0f, 4.0f / std::tan(75.0f * 3.14159265f / 180.0f)},
                        Case{"away", -1.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    auto rail = MakeLine({{0, 0, 0},
                          {150, 0, 0},
                          {150 + 150 * std::cos(angle), 0, c.towardsPosts * 150 * std::sin(angle)}});
    const std::vector<GuardrailPost>& posts = rail->GetPosts();
    ASSERT_EQ(posts.size(), 5u);
    EXPECT_NEAR(posts[2].position.x, 150.0f, 0.01f);
    EXPECT_NEAR(posts[2].shift, c.shift, 0.001f);
    for (size_t k : {size_t{0}, size_t{1}, size_t{4}}) EXPECT_EQ(posts[k].shift, 0.0f) << k;
  }
}

TEST_F(GuardrailTest, PostsFollowTheGroundAndReachBelowFallingGround) {
  // The line's ground rises with x; the terrain behind the rail (+z, the
  // posts' side) falls away one inch per inch.
  FakeGround ground([](const Point3& p) { return p.x / 10.0f; },
                    [](const Point3& p) { return p.x / 10.0f - std::max(p.z, 0.0f); });
  auto rail = MakeLine({{0, 0, 0}, {150, 0, 0}});
  const std::vector<GuardrailPost>& posts = rail->GetPosts();
  ASSERT_EQ(posts.size(), 3u);
  for (const GuardrailPost& post : posts) {
    EXPECT_NEAR(post.position.y, post.position.x / 10.0f, 0.01f);
    // The ground 12 inches behind the rail lies 12 inches lower.
    EXPECT_NEAR(post.depth, 12.0f, 0.01f);
  }
  GuardrailGeometry geometry;
  BuildGuardrailGeometry(rail->BuildPath(), rail->GetHeight(), rail->GetPostSpacing(),
                         SharedGuardrailProfile(), geometry);
  // The first post's bottom lies 8 inches below that ground.
  const BoundingBox box = BoundsOf(geometry.postMesh);
  EXPECT_NEAR(box.min.y, -12.0f - 8.0f, 0.01f);
  EXPECT_NEAR(box.max.y, 15.0f + 29.0f, 0.01f);
}

TEST_F(GuardrailTest, TheProfileStandsUprightTwelveInchesTall) {
  GuardrailProfile profile;
  ASSERT_TRUE(MakeGuardrailProfile(BeamLine(), profile));
  ASSERT_EQ(profile.points.size(), BeamLine().size());
  ASSERT_EQ(profile.normals.size(), profile.points.size());
  BoundingBox box;
  for (const Point3& p : profile.points) box.Extend(p);
  EXPECT_NEAR(box.min.x, 0.0f, 0.001f);
  EXPECT_NEAR(box.max.x, 0.0f, 0.001f);
  EXPECT_NEAR(box.min.y, -6.0f, 0.001f);
  EXPECT_NEAR(box.max.y, 6.0f, 0.001f);
  // The back (the drawing's +x edge) at z = 0, the rest in front of it.
  EXPECT_NEAR(box.max.z, 0.0f, 0.001f);
  EXPECT_NEAR(box.min.z, -3.25f, 0.001f);
  for (const Point3& n : profile.normals) EXPECT_NEAR(n.x, 0.0f, 0.001f);

  EXPECT_FALSE(MakeGuardrailProfile({{0, 0, 0}}, profile));
  EXPECT_TRUE(profile.IsEmpty());
}

TEST_F(GuardrailTest, AMissingProfileIsLoggedAndTriedAgainByTheNextGuardrail) {
  SharedGuardrailProfile().Clear();
  auto first = MakeGuardrail();
  EXPECT_TRUE(SharedGuardrailProfile().IsEmpty());
  const qsizetype logged =
      app.logLines.filter(QStringLiteral("Error loading guardrail profile")).size();
  EXPECT_GE(logged, 1);
  auto second = MakeGuardrail();
  EXPECT_GT(app.logLines.filter(QStringLiteral("Error loading guardrail profile")).size(), logged);
  // Without a rail the posts and bolts are still built.
  second->InitFromPoints({{0, 0, 0}, {150, 0, 0}}, {kPointLine, kPointLine},
                         Guardrail::ClassPropList());
  EXPECT_EQ(second->GetPosts().size(), 3u);
  EXPECT_NEAR(second->GetBounds().max.y, 29.0f, 0.01f);
}

TEST_F(GuardrailTest, MaterialEditsDoNotRebuildButShapeEditsDo) {
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  struct Case {
    int id;
    const char* value;
    bool rebuilds;
  };
  for (const Case& c : {Case{Guardrail::kPropRailMaterial, "data\\road\\x.jpg", false},
                        Case{Guardrail::kPropPostMaterial + 1, "48", false},
                        Case{Guardrail::kPropHeight, "40", true},
                        Case{Guardrail::kPropPostSpacing, "60", true},
                        Case{Guardrail::kPropSwitchSides, "1", true},
                        Case{Guardrail::kPropCurveType, "7", false},
                        Case{Guardrail::kPropCurveType, "1", true}}) {
    SCOPED_TRACE(c.id);
    const int before = rail->GetBuildCount();
    rail->SetProp(c.id, QString::fromLatin1(c.value));
    EXPECT_EQ(rail->GetBuildCount() > before, c.rebuilds);
  }
}

TEST_F(GuardrailTest, NothingIsBuiltInsideAnUpdateUntilItEnds) {
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  rail->BeginUpdate(0);
  const int before = rail->GetBuildCount();
  rail->SetProp(Guardrail::kPropPostSpacing, "100");
  EXPECT_EQ(rail->GetBuildCount(), before);
  rail->EndUpdate();
  EXPECT_GT(rail->GetBuildCount(), before);
  EXPECT_EQ(rail->GetPosts().size(), 4u);
}

TEST_F(GuardrailTest, AClosedShapeBecomesAnOpenLineWithTheListsOptions) {
  Shape shape;
  shape.SetFromPoints(Matrix4(), {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}},
                      {kPointLine, kPointLine, kPointLine}, true);
  PropRecordList defaults;
  defaults.Add(PropRecord(Guardrail::kPropHeight, QStringLiteral("40"), 4, QString(), QString()));
  auto rail = MakeGuardrail();
  rail->InitFromShape(shape, kClassGuardrail, &defaults);
  EXPECT_FALSE(rail->GetShape()->curves.at(0)->closed);
  EXPECT_FLOAT_EQ(rail->GetHeight(), 40.0f);
}

TEST_F(GuardrailTest, MirroringSwitchesTheSide) {
  auto rail = MakeLine({{0, 0, 0}, {300, 0, 0}});
  Matrix4 mirror;
  mirror.SetScaleDiagonal(1.0f, 1.0f, -1.0f);
  rail->BakeTransform(mirror);
  EXPECT_TRUE(rail->GetSwitchSides());
}

class GuardrailSceneTest : public SceneCommandTest {
 protected:
  GuardrailSceneTest() { StartScene({GetCreatorGuardrail()}); }
};

TEST_F(GuardrailSceneTest, IsListedUnderRoadByTheLengthOfItsLine) {
  auto* rail = static_cast<Guardrail*>(table.CreateControl(kClassGuardrail));
  rail->InitFromPoints({{0, 0, 0}, {300, 0, 0}, {400, 0, 100}},
                       {kPointLine, kPointLine, kPointLine}, Guardrail::ClassPropList());
  scene->AddObject(*rail, true);
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  int found = 0;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Road"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("Guardrail"));
      EXPECT_NEAR(item.quantity, 300.0f + 100.0f * std::sqrt(2.0f), 0.01f);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
