// The deck's model: framing laid out from the ledger edge, the fascia and
// skirting, and the railing's posts and sections, read back from the build
// report and the built model's parts.
#include "render/deckmodel.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/object.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/buildings/deckstairslayout.h"
#include "render/deckrailing.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/deckrailinglibrary.h"
#include "support/fakeapp.h"
#include "support/meshtriangles.h"

namespace {

// A null part gives false, so a part that is absent reads as having no mesh of that id. Only the
// part's own meshes are looked at, not those of its children.
bool HasId(Part* part, int id) {
  if (!part) return false;
  for (const Mesh* mesh : part->Meshes())
    if (mesh->Material().RenderClass() == id) return true;
  return false;
}

// A corner of an outline: plan position, ground height and railing flag of
// the edge that starts there.
struct Corner {
  // The field order matters: corners are written as brace lists, so in {0, 96, 0, false} the third
  // value is the ground height and the fourth the railing flag.
  float x, z;
  float ground = 0.0f;
  bool railing = true;
};

// Both orders start at (0, 0), but the clockwise one goes along z first. Its edges are therefore
// d, w, d, w long, the other's w, d, w, d, which decides which of two equally long edges comes
// first.
std::vector<Corner> Rectangle(float w, float d, bool clockwise = true) {
  if (clockwise) return {{0, 0}, {0, d}, {w, d}, {w, 0}};
  return {{0, 0}, {w, 0}, {w, d}, {0, d}};
}

// The input lives as long as the test, so settings, walls, openings and ground_ carry over from
// one Build to the next. SetCorners replaces only the outline, its attributes and the rail lines;
// a loop over cases has to set anything else it varies on each pass.
class DeckModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    model_.MakeEmpty();
    input_.settings.owner = ControlRef(&deck_);
    input_.settings.deckingTexture = QStringLiteral("data\\deck_fence\\wood8.jpg");
    // The lambda reads ground_ when the builder calls it, so a test can change the ground between
    // builds without installing a new function.
    input_.ground = [this](const Point3&) { return ground_; };
  }
  void TearDown() override {
    // The built parts are swapped for an empty root while the null device is still the current
    // one; only then is the earlier device put back.
    model_.SetRootPart(new Part(QString(), &model_));
    SetDevice(previous_);
  }

  // Fills arrays that run in parallel: entry i of the outline, the attributes, the rail line's
  // points, its railing flags and its post flags belongs to corner i. The railing flag counts for
  // the edge from corner i to the next one, and the last corner's edge closes the loop.
  void SetCorners(const std::vector<Corner>& corners) {
    input_.outline.clear();
    input_.attributes.clear();
    // Starts again from exactly one rail line, so nothing of an earlier outline in the same test
    // is left in it.
    input_.railLines.assign(1, DeckRailLine());
    DeckRailLine& line = input_.railLines[0];
    for (size_t i = 0; i < corners.size(); ++i) {
      const Corner& c = corners[i];
      // The corner's ground height goes in as the outline point's y, whereas the rail line's
      // points below stay at y 0. This is a second source of ground heights beside input_.ground.
      input_.outline.emplace_back(c.x, c.ground, c.z);
      input_.attributes.push_back(
          CurveSampleInfo{MakeSubObjectId(0, 0, static_cast<int32_t>(i)), 0.0f, 0});
      line.points.emplace_back(c.x, 0.0f, c.z);
      line.railing.push_back(c.railing ? 1 : 0);
      line.posts.push_back(1);
    }
  }

  // Each call uses a new builder but the same model_, so any state carried between builds sits in
  // input_ and the model.
  DeckBuildReport Build() {
    DeckBuilder builder;
    return builder.Build(input_, model_);
  }

  // Looked up by name on each call instead of being kept, so the pointer belongs to the model as
  // it stands after the latest build.
  Part* Top() { return model_.FindPart(QStringLiteral("top")); }
  Part* Frame() { return model_.FindPart(QStringLiteral("Frame")); }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  // The deck the owned materials point back to.
  OwnerStandIn deck_{21, 777};
  // Declared after deck_, so it is destroyed before the object its settings.owner refers to.
  DeckBuildInput input_;
  float ground_ = 0.0f;
  Model model_{QStringLiteral("Deck1")};
};

// Position of a plan point along the ledger (from its start corner) and
// across it (into the deck).
struct LedgerFrame {
  // The into axis is the ledger direction turned a quarter round in plan, (z, 0, -x). With a
  // ledger from (120, 0) towards (0, 0), along is (-1, 0, 0) and into is (0, 0, 1), so the plan
  // point (104, 3.5) lies 16 along and 3.5 into the deck. The distances hold only while the
  // reported direction has unit length.
  Point3 origin, along, into;
  explicit LedgerFrame(const DeckBuildReport& r)
      : origin(r.ledgerStart),
        along(r.ledgerDirection),
        into(r.ledgerDirection.z, 0.0f, -r.ledgerDirection.x) {}
  float Along(const Point3& p) const {
    return (p.x - origin.x) * along.x + (p.z - origin.z) * along.z;
  }
  float Into(const Point3& p) const { return (p.x - origin.x) * into.x + (p.z - origin.z) * into.z; }
};

// Takes its list by value and hands back the sorted copy, which lets the checks ignore the order
// in which a build reports its members.
std::vector<float> Sorted(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// The size check comes first because the loop indexes both lists. An ASSERT in a helper returns
// from the helper only, so the calling test carries on after a mismatch.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected,
                const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.01f) << what << " " << i;
}

// ---- Framing -----------------------------------------------------------------

TEST_F(DeckModelTest, JoistsRunEvery16InchesFromTheLedgerStartPulledIn) {
  // 120 x 96 with a house wall along one 120 edge (z = 0), elevation 24.
  for (bool clockwise : {true, false}) {
    // Both drawing directions share one set of expectations, since the positions are measured from
    // the ledger the report gives and not from the first corner.
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    SetCorners(Rectangle(120, 96, clockwise));
    input_.settings.elevation = 24.0f;
    // The wall's near face is 10 outside the z = 0 edge, inside the reach of 12, and runs past
    // both its ends. From 0 to 120 high it spans the decking at 24, so this edge is taken as the
    // ledger.
    input_.walls = {DeckLedgerWall{{{-50, 0, -10}, {200, 0, -10}, {200, 0, -300}, {-50, 0, -300}},
                                   0.0f, 120.0f}};
    const DeckBuildReport r = Build();
    EXPECT_FLOAT_EQ(r.surfaceHeight, 24.0f);
    // The ledger is the edge on the wall.
    EXPECT_NEAR(r.ledgerStart.z, 0.0f, 0.001f);
    EXPECT_NEAR(r.ledgerEnd.z, 0.0f, 0.001f);
    const LedgerFrame frame(r);
    // With into = (z, 0, -x), a z of 1 means that the ledger runs towards -x. It therefore starts
    // at the x = 120 corner whichever way round the outline was drawn.
    EXPECT_NEAR(frame.into.z, 1.0f, 0.001f) << "joists point into the deck";

    // Every 16 from the start corner; the joist on the deck's side edge
    // moves in by its width to lie inside the outline.
    std::vector<float> centres;
    for (const auto& joist : r.joists) {
      const Point3 middle = (joist.corners[0] + joist.corners[1]) * 0.5f;
      centres.push_back(frame.Along(middle));
      // Both ends pulled in 3.5 from the outline.
      EXPECT_NEAR(frame.Into(joist.corners[0]), 3.5f, 0.01f);
      EXPECT_NEAR(frame.Into(joist.corners[1]), 3.5f, 0.01f);
      // Corners 0 and 1 are the joist's end at the ledger, 2 and 3 the far end: 96 - 3.5 = 92.5.
      EXPECT_NEAR(frame.Into(joist.corners[2]), 92.5f, 0.01f);
      EXPECT_NEAR(frame.Into(joist.corners[3]), 92.5f, 0.01f);
      EXPECT_NEAR(std::fabs(frame.Along(joist.corners[0]) - frame.Along(joist.corners[1])), 1.5f,
                  0.01f);
    }
    // Steps of 16 from 0 give eight joists on a 120 ledger, as the next one, at 128, would lie
    // outside. Only the joist at 0 is shifted, to 1.5; the others keep their multiples of 16.
    ExpectNear(Sorted(centres), {1.5f, 16, 32, 48, 64, 80, 96, 112}, "joist centres");

    // One beam, 36 from the ledger (108 lies outside), 118 long; two posts
    // at its ends pulled in by 11, standing on the ground.
    ASSERT_EQ(r.beams.size(), 1u);
    // The beam is 1 shorter than the ledger at each end, so it runs from 1 to 119 along it; its
    // posts, 11 further in, come to 12 and 108.
    const auto& beam = r.beams[0];
    EXPECT_NEAR(frame.Into((beam.corners[0] + beam.corners[1]) * 0.5f), 36.0f, 0.01f);
    EXPECT_NEAR(Point3::Distance((beam.corners[0] + beam.corners[1]) * 0.5f,
                                 (beam.corners[2] + beam.corners[3]) * 0.5f),
                118.0f, 0.01f);
    std::vector<float> posts;
    for (const auto& post : r.posts) {
      posts.push_back(frame.Along(post.position));
      EXPECT_NEAR(frame.Into(post.position), 36.0f, 0.01f);
      EXPECT_FLOAT_EQ(post.bottom, 0.0f);
      // The 16.5 is the stack above a post: 1.5 of decking, 7.5 of joist and 7.5 of beam. At
      // elevation 24 the post ends at 7.5.
      EXPECT_FLOAT_EQ(post.top, 24.0f - 16.5f);
    }
    ExpectNear(Sorted(posts), {12, 108}, "post positions");
    EXPECT_EQ(r.footings, 2);
  }
}

TEST_F(DeckModelTest, TheLedgerIsTheEdgeAlongAWallElseTheLongestEdge) {
  struct Case {
    const char* name;
    std::vector<DeckLedgerWall> walls;
    float startX, startZ, endX, endZ;
  };
  // 120 x 96, drawn so that facing up it runs (0,0) (0,96) (120,96) (120,0).
  const DeckLedgerWall westWall{{{-5, 0, -50}, {-5, 0, 200}, {-300, 0, 200}, {-300, 0, -50}}, 0.0f,
                                120.0f};
  // Each of these copies differs from westWall in one respect, so a change of ledger can be put
  // down to that alone. At elevation 24 the bottom of 100 is too high and the top of 10 too low.
  DeckLedgerWall highWall = westWall;
  highWall.bottom = 100.0f;  // above the decking
  DeckLedgerWall lowWall = westWall;
  lowWall.height = 10.0f;  // its top below the decking
  DeckLedgerWall farWall = westWall;
  for (Point3& p : farWall.points) p.x -= 10.0f;  // 15 away: not along the edge
  const std::vector<Case> cases = {
      {"a wall along the short west edge", {westWall}, 0, 0, 0, 96},
      {"no wall: the first longest edge", {}, 0, 96, 120, 96},
      {"a wall above the decking is passed over", {highWall}, 0, 96, 120, 96},
      {"a wall whose top is below the decking", {lowWall}, 0, 96, 120, 96},
      {"a wall more than 12 away", {farWall}, 0, 96, 120, 96},
  };
  // The west edge is 96 long and the north and south ones 120, so the first case shows that a wall
  // outranks length. Without a usable wall the edges are 96, 120, 96, 120 in drawing order and the
  // first 120, from (0, 96) to (120, 96), wins the tie.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCorners(Rectangle(120, 96));
    input_.settings.elevation = 24.0f;
    // Assigned on every pass, the empty list included, because the walls of the previous case
    // would otherwise still be in input_.
    input_.walls = c.walls;
    const DeckBuildReport r = Build();
    EXPECT_NEAR(r.ledgerStart.x, c.startX, 0.001f);
    EXPECT_NEAR(r.ledgerStart.z, c.startZ, 0.001f);
    EXPECT_NEAR(r.ledgerEnd.x, c.endX, 0.001f);
    EXPECT_NEAR(r.ledgerEnd.z, c.endZ, 0.001f);
  }
}

TEST_F(DeckModelTest, BeamPostsByBeamLength) {
  struct Case {
    // The rounded figures in the notes below are the beam's length over 72, as in 118 / 72 = 1.64.
    // The 60 beam gets two posts although 60 / 72 would round to one, so the change from one post
    // to two comes somewhere between 50 and 60.
    float width;  // along the ledger; the beam is 2 shorter
    std::vector<float> posts;
  };
  const std::vector<Case> cases = {
      {52, {26}},              // 50: one post at the middle
      {62, {12, 50}},          // 60: two, pulled in by 11
      {120, {12, 108}},        // 118: 1.64 rounds to 2
      {182, {12, 91, 170}},    // 180: 2.5 rounds to 3
      {290, {12, 97, 193, 278}},  // 288: 4
  };
  // The beam starts at 1, and inner posts divide its full length while only the end posts are
  // pulled in by 11. For width 290 the 288 beam is cut in thirds of 96: the inner posts stand at 1
  // + 96 = 97 and 1 + 192 = 193, the outer ones at 12 and 278. The end bays are thus 85 long and
  // the middle one 96.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A depth of 48 has room for the beam at 36 only, so the reported posts all belong to one
    // beam.
    SetCorners(Rectangle(c.width, 48));
    input_.settings.elevation = 30.0f;
    input_.walls = {DeckLedgerWall{{{-50, 0, -5}, {500, 0, -5}, {500, 0, -300}, {-50, 0, -300}},
                                   0.0f, 120.0f}};
    const DeckBuildReport r = Build();
    const LedgerFrame frame(r);
    std::vector<float> posts;
    for (const auto& post : r.posts) posts.push_back(frame.Along(post.position));
    ExpectNear(Sorted(posts), c.posts, "posts");
  }
}

TEST_F(DeckModelTest, PostsReachingTheGroundAndShortPiecesAreLeftOut) {
  struct Case {
    float elevation;
    float ground;
    size_t posts;
  };
  // The posts' tops lie 16.5 below the decking; one within 1 of the
  // ground (or below it) is not built, nor its footing.
  const std::vector<Case> cases = {{17.0f, 0.0f, 0}, {17.5f, 0.0f, 0}, {18.0f, 0.0f, 2},
                                   {30.0f, 12.0f, 2}, {30.0f, 12.5f, 0}};
  // The post heights are elevation - 16.5 - ground: 0.5, 1.0, 1.5, 1.5 and 1.0 in the order of the
  // cases. Exactly 1.0 counts as too short, so the limit has to be passed and not just met.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    SetCorners(Rectangle(120, 96));
    input_.settings.elevation = c.elevation;
    ground_ = c.ground;
    const DeckBuildReport r = Build();
    EXPECT_EQ(r.posts.size(), c.posts);
    EXPECT_EQ(r.footings, static_cast<int>(c.posts));
  }

  // Joist pieces shorter than 18 are skipped: a deck 16 deep has none, one
  // 20 deep has joists (13 long once pulled in).
  ground_ = 0.0f;
  // The limit of 18 applies to the span before the ends are pulled in by 3.5 each. Otherwise the
  // 20 deep deck, whose joists come out 13 long, would have none either.
  for (float depth : {16.0f, 20.0f}) {
    SetCorners(Rectangle(120, depth));
    input_.settings.elevation = 30.0f;
    input_.walls = {DeckLedgerWall{{{-50, 0, -5}, {500, 0, -5}, {500, 0, -300}, {-50, 0, -300}},
                                   0.0f, 120.0f}};
    const DeckBuildReport r = Build();
    EXPECT_EQ(r.joists.empty(), depth < 18.0f) << depth;
  }
}

// The member faces that a build made, grouped by where they look.
struct FaceCount {
  int joistTops = 0;
  int joistEnds = 0;
  int beamEnds = 0;
};

TEST_F(DeckModelTest, HiddenDeckingAndFasciaHeightDecideWhichMemberFacesExist) {
  struct Case {
    bool defaultFascia;
    float fascia;
    bool hide;
    bool joistTops, joistEnds, beamEnds, underside, fasciaTop;
  };
  const std::vector<Case> cases = {
      // The default fascia (9.5) hides the joists' ends but not the beams'.
      {true, 9.5f, false, false, false, true, true, false},
      {true, 9.5f, true, true, false, true, false, true},
      {false, 6.0f, false, false, true, true, true, false},
      {false, 18.0f, false, false, false, false, true, false},
  };
  // The fascia hangs down from the surface, the joists lie between 1.5 and 9 below it and the
  // beams between 9 and 16.5. A fascia of 6 therefore leaves both kinds of end showing, 9.5 covers
  // the joists alone and 18 covers both. Hiding the decking exposes the tops of joists and fascia
  // and does away with the decking's underside.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fascia << (c.hide ? " hidden" : ""));
    SetCorners(Rectangle(120, 96));
    input_.settings.elevation = 40.0f;
    input_.settings.fasciaHeight = c.fascia;
    input_.settings.hideDecking = c.hide;
    input_.walls = {DeckLedgerWall{{{-50, 0, -5}, {500, 0, -5}, {500, 0, -300}, {-50, 0, -300}},
                                   0.0f, 120.0f}};
    const DeckBuildReport r = Build();
    const float s = r.surfaceHeight;
    const Point3 along = r.ledgerDirection;
    const Point3 into(along.z, 0.0f, -along.x);
    FaceCount count;
    // Id 8 is what the framing carries while it is drawn in the decking material; the fascia has
    // id 22, so its faces cannot be mistaken for member ends.
    for (const MeshTriangle& t : TrianglesOfPart(Frame(), 8, false)) {
      const float y = t.Centre().y;
      // Direction alone would not tell the faces apart: a joist's sides look along the ledger just
      // as a beam's ends do, and a beam's sides look the same way as a joist's ends. The height
      // band of the triangle's centre separates them.
      const bool joistRange = y > s - 9.0f && y < s - 1.5f;
      const bool beamRange = y > s - 16.5f && y < s - 9.0f;
      if (std::fabs(t.normal.y - 1.0f) < 0.01f && std::fabs(y - (s - 1.5f)) < 0.01f)
        ++count.joistTops;
      if (joistRange && std::fabs(t.normal.Dot(into)) > 0.99f) ++count.joistEnds;
      if (beamRange && std::fabs(t.normal.Dot(along)) > 0.99f) ++count.beamEnds;
    }
    EXPECT_EQ(count.joistTops > 0, c.joistTops);
    EXPECT_EQ(count.joistEnds > 0, c.joistEnds);
    EXPECT_EQ(count.beamEnds > 0, c.beamEnds);

    bool underside = false;
    for (const MeshTriangle& t : TrianglesOfPart(Top(), kAnyPartId, false))
      if (t.normal.y < -0.99f) underside = true;
    EXPECT_EQ(underside, c.underside);

    // Looks at the fascia's own id, as the joists' tops face upwards too when the decking is
    // hidden.
    bool fasciaTop = false;
    for (const MeshTriangle& t : TrianglesOfPart(Frame(), 22, false))
      if (t.normal.y > 0.99f) fasciaTop = true;
    EXPECT_EQ(fasciaTop, c.fasciaTop);
  }
}

TEST_F(DeckModelTest, TheSameDeckDrawnEitherWayRoundBuildsTheSameFrame) {
  // Builds the deck in one drawing direction and boils its framing down to a sorted list of
  // numbers that can be compared with the other direction's.
  auto frameOf = [&](bool clockwise) {
    SetCorners(Rectangle(200, 150, clockwise));
    input_.settings.elevation = 36.0f;
    const DeckBuildReport r = Build();
    std::vector<float> values;
    // Packs a plan position into one number. The x values stay within 0 to 200, well under the
    // factor of 1000, so different places do not fall on the same value. Taking corner 0 also
    // requires both builds to number a member's corners alike.
    for (const auto& j : r.joists) values.push_back(j.corners[0].x + 1000.0f * j.corners[0].z);
    for (const auto& b : r.beams) values.push_back(b.corners[0].x + 1000.0f * b.corners[0].z);
    for (const auto& p : r.posts) values.push_back(p.position.x + 1000.0f * p.position.z);
    float area = 0.0f;
    for (const MeshTriangle& t : TrianglesOfPart(Top(), kAnyPartId, false)) {
      // The underside covers the same plan area as the top and would double the sum, so only
      // triangles facing up are counted.
      if (t.normal.y < 0.99f) continue;
      // Half the cross product of two sides in plan; fabs makes the result independent of the
      // triangle's winding.
      area += 0.5f * std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].z - t.p[0].z) -
                               (t.p[2].x - t.p[0].x) * (t.p[1].z - t.p[0].z));
    }
    EXPECT_NEAR(area, 200.0f * 150.0f, 1.0f);
    return Sorted(values);
  };
  const std::vector<float> a = frameOf(true);
  const std::vector<float> b = frameOf(false);
  ExpectNear(a, b, "frame");
}

TEST_F(DeckModelTest, EveryFaceIsWoundTheWayItsNormalFaces) {
  // An L with an inward corner at (96, 96), so that edges meeting both ways are covered and not
  // just the outward corners of a rectangle.
  SetCorners({{0, 0}, {0, 144}, {96, 144}, {96, 96}, {192, 96}, {192, 0}});
  input_.settings.elevation = 40.0f;
  input_.settings.addSkirting = true;
  // With the decking hidden, the joists' and the fascia's top faces exist and are checked as well.
  input_.settings.hideDecking = true;
  const DeckBuildReport r = Build();
  // The loop below would pass on an empty frame; these two guards make certain that there are
  // joists and trims among the faces.
  ASSERT_FALSE(r.joists.empty());
  ASSERT_FALSE(r.skirtingTrims.empty());
  for (Part* part : {Top(), Frame()}) {
    for (const MeshTriangle& t : TrianglesOfPart(part, kAnyPartId, false)) {
      const Point3 w = t.Winding();
      // A triangle with next to no area has no usable winding direction, so it is passed over.
      if (w.Dot(w) < 1e-6f) continue;
      // A positive dot product asks only that winding and stored normal lie on the same side; they
      // need not be parallel.
      EXPECT_GT(w.Dot(t.normal), 0.0f) << "id " << t.partId << " at " << t.Centre().x << ", "
                                       << t.Centre().y << ", " << t.Centre().z;
    }
  }
}

TEST_F(DeckModelTest, AHoleGetsItsOwnFasciaAndNoFramingCrossesIt) {
  // 192 x 192 with a 48 x 48 hole in the middle, as the deck's outline
  // gives it: the curves bridged into one line.
  Shape shape;
  shape.multiCurve = true;
  const std::vector<Point3> outer{{0, 0, 0}, {192, 0, 0}, {192, 0, 192}, {0, 0, 192}};
  const std::vector<Point3> hole{{72, 0, 72}, {120, 0, 72}, {120, 0, 120}, {72, 0, 120}};
  shape.SetFromPoints(Matrix4(), outer, std::vector<int32_t>(4, kPointLine), true);
  auto inner = std::make_unique<Curve>();
  // The hole is given the facing kFacingDown explicitly, while its points are listed in the same
  // turning direction as the outer ones.
  inner->SetFromPositions(hole, nullptr, true, kFacingDown);
  for (CurvePoint& p : inner->points) p.kind = kPointLine;
  shape.curves.push_back(std::move(inner));
  shape.UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  // Points and attributes are both taken from the bridged outline, so they stay in step;
  // SetCorners would make one attribute per corner and knows nothing of bridges.
  input_.outline = shape.outline.points;
  input_.attributes = shape.outline.attributes;
  // The separate loops go in beside the bridged line: outline holds everything as one line, curves
  // keeps the outer edge and the hole apart.
  input_.curves = {outer, hole};
  input_.railLines.clear();
  input_.settings.elevation = 40.0f;
  const DeckBuildReport r = Build();

  ASSERT_FALSE(r.joists.empty());
  // The bounds are drawn in by 0.01, so a member that ends exactly on the hole's edge does not
  // count as inside.
  auto inHole = [](const Point3& p) {
    return p.x > 72.01f && p.x < 119.99f && p.z > 72.01f && p.z < 119.99f;
  };
  for (const auto* members : {&r.joists, &r.beams})
    for (const auto& m : *members) {
      // Follows the member's centre line from the middle of one end to the middle of the other.
      // Steps of a twentieth are under 10 on a deck 192 across, so a member crossing the 48 wide
      // hole cannot slip between two samples.
      const Point3 a = (m.corners[0] + m.corners[1]) * 0.5f;
      const Point3 b = (m.corners[2] + m.corners[3]) * 0.5f;
      for (float t = 0.0f; t <= 1.0f; t += 0.05f) EXPECT_FALSE(inHole(a + (b - a) * t));
    }
  for (const auto& post : r.posts) EXPECT_FALSE(inHole(post.position));

  // The hole's fascia looks into the hole from every side.
  int facing = 0;
  // At each of the hole's sides the normal must point towards its middle, for instance +x on the
  // side at x = 72. The outer fascia does not enter the count, because its planes lie elsewhere.
  for (const MeshTriangle& t : TrianglesOfPart(Frame(), 22, false)) {
    const Point3 c = t.Centre();
    if (std::fabs(c.x - 72.0f) < 0.01f && c.z > 72 && c.z < 120 && t.normal.x > 0.99f) ++facing;
    if (std::fabs(c.x - 120.0f) < 0.01f && c.z > 72 && c.z < 120 && t.normal.x < -0.99f) ++facing;
    if (std::fabs(c.z - 72.0f) < 0.01f && c.x > 72 && c.x < 120 && t.normal.z > 0.99f) ++facing;
    if (std::fabs(c.z - 120.0f) < 0.01f && c.x > 72 && c.x < 120 && t.normal.z < -0.99f) ++facing;
  }
  EXPECT_GE(facing, 8) << "two triangles a side";
  // The decking has the hole in it.
  float area = 0.0f;
  for (const MeshTriangle& t : TrianglesOfPart(Top(), kAnyPartId, false)) {
    if (t.normal.y < 0.99f) continue;
    area += 0.5f * std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].z - t.p[0].z) -
                             (t.p[2].x - t.p[0].x) * (t.p[1].z - t.p[0].z));
  }
  // 36864 less 2304 leaves 34560. Decking laid across the hole, or an overlap along the bridge,
  // would make the sum too large.
  EXPECT_NEAR(area, 192.0f * 192.0f - 48.0f * 48.0f, 1.0f);
}

// ---- Fascia and skirting -------------------------------------------------------

TEST_F(DeckModelTest, SkirtingHeights) {
  struct Case {
    const char* name;
    float elevation;
    float lowGround;  // the ground under two of the corners
    bool autoHeight;
    float ownHeight;
    float expected;
    bool built;
  };
  const std::vector<Case> cases = {
      {"flat ground, elevation 30", 30.0f, 0.0f, true, 0.0f, 20.5f, true},
      {"flat ground, elevation 10", 10.0f, 0.0f, true, 0.0f, 0.5f, false},
      {"ground falling to -12", 30.0f, -12.0f, true, 0.0f, 32.5f, true},
      {"its own height", 30.0f, -12.0f, false, 24.0f, 24.0f, true},
      {"its own height of 1", 30.0f, 0.0f, false, 1.0f, 1.0f, false},
  };
  // The automatic height is the elevation less the 9.5 fascia and the lowest ground: 30 - 9.5 =
  // 20.5, and 30 - 9.5 + 12 = 32.5 where the ground falls to -12. A height of one's own is taken
  // as it is. The report gives the height even when, as with 0.5 and 1, the skirting is too low to
  // be built.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The low ground comes in through the outline points alone, since ground_ stays 0 throughout.
    // The surface height has to remain at the elevation regardless.
    SetCorners({{0, 0}, {0, 96}, {120, 96, c.lowGround}, {120, 0, c.lowGround}});
    input_.settings.elevation = c.elevation;
    input_.settings.addSkirting = true;
    input_.settings.autoSkirtingHeight = c.autoHeight;
    input_.settings.skirtingHeight = c.ownHeight;
    const DeckBuildReport r = Build();
    EXPECT_FLOAT_EQ(r.surfaceHeight, c.elevation);
    EXPECT_FLOAT_EQ(r.skirtingHeight, c.expected);
    EXPECT_EQ(HasId(Frame(), 21), c.built);
    if (c.built) {
      // Perimeter times height, 432 x 20.5 = 8856 in the first case. One height serves all four
      // sides, even when only two corners have low ground.
      EXPECT_NEAR(r.skirtingArea, 2.0f * (120.0f + 96.0f) * c.expected, 0.5f);
      // The skirting hangs from the fascia's bottom edge.
      float top = -1e9f, bottom = 1e9f;
      for (const MeshTriangle& t : TrianglesOfPart(Frame(), 21, false))
        for (const Point3& p : t.p) {
          top = std::max(top, p.y);
          bottom = std::min(bottom, p.y);
        }
      EXPECT_NEAR(top, c.elevation - 9.5f, 0.001f);
      // For the falling ground the skirting spans 20.5 down to -12, which is where the lowest
      // corner's ground lies.
      EXPECT_NEAR(top - bottom, c.expected, 0.001f);
    } else {
      EXPECT_EQ(r.skirtingArea, 0.0f);
    }
  }
}

TEST_F(DeckModelTest, TheFasciaRunsRoundTheEdgeAndItsInnerFaceLies3Point5Inside) {
  SetCorners(Rectangle(120, 96));
  input_.settings.elevation = 30.0f;
  const DeckBuildReport r = Build();
  float minX = 1e9f, maxX = -1e9f, lowest = 1e9f;
  bool innerFace = false;
  // The extremes are taken over every fascia triangle, so they also show that nothing of it sticks
  // out beyond the outline in x.
  for (const MeshTriangle& t : TrianglesOfPart(Frame(), 22, false)) {
    for (const Point3& p : t.p) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      lowest = std::min(lowest, p.y);
    }
    // The inner face on the west side looks east into the deck.
    if (t.normal.x > 0.99f && std::fabs(t.Centre().x - 3.5f) < 0.01f) innerFace = true;
  }
  EXPECT_NEAR(minX, 0.0f, 0.001f);
  EXPECT_NEAR(maxX, 120.0f, 0.001f);
  EXPECT_NEAR(lowest, r.surfaceHeight - 9.5f, 0.001f);
  EXPECT_TRUE(innerFace);
}

// ---- Railings ------------------------------------------------------------------

struct PlanPoint {
  float x, z;
};

// Gives points a fixed order, by x and then by z, so that two lists can be paired by index.
// Repeated points stay in, which means that a post reported twice shows up as a wrong count.
std::vector<PlanPoint> SortedPlan(const std::vector<Point3>& points) {
  std::vector<PlanPoint> out;
  for (const Point3& p : points) out.push_back({p.x, p.z});
  std::sort(out.begin(), out.end(), [](const PlanPoint& a, const PlanPoint& b) {
    return a.x != b.x ? a.x < b.x : a.z < b.z;
  });
  return out;
}

// The expected list is taken by value because it is sorted here too; callers can write their posts
// in whatever order reads best.
void ExpectPlanPoints(const std::vector<Point3>& actual, std::vector<PlanPoint> expected,
                      float tolerance = 0.01f) {
  std::sort(expected.begin(), expected.end(), [](const PlanPoint& a, const PlanPoint& b) {
    return a.x != b.x ? a.x < b.x : a.z < b.z;
  });
  const std::vector<PlanPoint> sorted = SortedPlan(actual);
  ASSERT_EQ(sorted.size(), expected.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_NEAR(sorted[i].x, expected[i].x, tolerance) << i;
    EXPECT_NEAR(sorted[i].z, expected[i].z, tolerance) << i;
  }
}

TEST_F(DeckModelTest, RailPostsStandAtCornersAndWhereRunsExceedTheSpacing) {
  struct Case {
    float w, d;
    std::vector<PlanPoint> posts;
  };
  const std::vector<Case> cases = {
      // 192 edges split once at their middle (96 is not above 96).
      {192, 96, {{0, 0}, {0, 96}, {192, 96}, {192, 0}, {96, 0}, {96, 96}}},
      // 384 halved twice; 100 halved once.
      {384,
       100,
       {{0, 0}, {0, 50}, {0, 100}, {96, 100}, {192, 100}, {288, 100}, {384, 100}, {384, 50},
        {384, 0}, {288, 0}, {192, 0}, {96, 0}}},
  };
  // A run is halved as long as it is longer than 96. The 384 sides go to 192 and then 96, giving
  // three posts between the corners, and the 100 sides to 50, giving one. With the corners that
  // makes 4 + 2 x 3 + 2 x 1 = 12 posts.
  for (const Case& c : cases) {
    for (bool clockwise : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.d << (clockwise ? " cw" : " ccw"));
      SetCorners(Rectangle(c.w, c.d, clockwise));
      input_.settings.elevation = 30.0f;
      const DeckBuildReport r = Build();
      ExpectPlanPoints(r.railPosts, c.posts);
      // Every section runs post to post, none longer than the spacing,
      // and all of them continue into the next.
      ASSERT_EQ(r.railSections.size(), c.posts.size());
      // The lengths are summed here so that the reported total is held against both the sections
      // and the outline's perimeter, 576 for the first deck and 968 for the second.
      float total = 0.0f;
      for (const auto& s : r.railSections) {
        const float length = std::hypot(s.end.x - s.start.x, s.end.z - s.start.z);
        EXPECT_LE(length, 96.001f);
        EXPECT_FALSE(s.startFree);
        EXPECT_FALSE(s.endFree);
        total += length;
      }
      EXPECT_NEAR(r.railingLength, total, 0.01f);
      EXPECT_NEAR(r.railingLength, 2.0f * (c.w + c.d), 0.01f);
    }
  }
}

TEST_F(DeckModelTest, AnEdgeWithoutRailingLeavesBothNeighboursEndingFree) {
  // 96 x 96; the edge from (0, 96) to (96, 96) has no railing.
  SetCorners({{0, 0}, {0, 96, 0, false}, {96, 96}, {96, 0}});
  input_.settings.elevation = 30.0f;
  const DeckBuildReport r = Build();
  // The flag on corner 1 takes out that edge alone. What is left runs (96, 96), (96, 0), (0, 0),
  // (0, 96), so the one free start is at (96, 96) and the one free end at (0, 96).
  ASSERT_EQ(r.railSections.size(), 3u);
  int freeStarts = 0, freeEnds = 0;
  for (const auto& s : r.railSections) {
    if (s.startFree) {
      ++freeStarts;
      EXPECT_NEAR(s.start.x, 96.0f, 0.01f);
      EXPECT_NEAR(s.start.z, 96.0f, 0.01f);
    }
    if (s.endFree) {
      ++freeEnds;
      EXPECT_NEAR(s.end.x, 0.0f, 0.01f);
      EXPECT_NEAR(s.end.z, 96.0f, 0.01f);
    }
  }
  EXPECT_EQ(freeStarts, 1);
  EXPECT_EQ(freeEnds, 1);
  // The free end builds its own post: four posts for three sections.
  ExpectPlanPoints(r.railPosts, {{0, 0}, {0, 96}, {96, 96}, {96, 0}});
  EXPECT_NEAR(r.railingLength, 3.0f * 96.0f, 0.01f);
}

TEST_F(DeckModelTest, PostsInsideTheEdgeAndTheSkirtingTrimsStayingOnIt) {
  SetCorners(Rectangle(96, 96));
  input_.settings.elevation = 40.0f;
  // Moves the railing's posts only: 3.5 / 2 + 1.5 = 3.25 in from each side, so the far ones stand
  // at 96 - 3.25 = 92.75. The skirting trims keep to the outline's corners.
  input_.settings.railPostInside = true;
  input_.settings.railPostSize = 3.5f;
  input_.settings.addSkirting = true;
  input_.settings.addSkirtingTrim = true;
  const DeckBuildReport r = Build();
  // Half a post plus 1.5 inside.
  ExpectPlanPoints(r.railPosts, {{3.25f, 3.25f}, {3.25f, 92.75f}, {92.75f, 92.75f}, {92.75f, 3.25f}});
  ExpectPlanPoints(r.skirtingTrims, {{0, 0}, {0, 96}, {96, 96}, {96, 0}});
  // Each trim stands proud of the skirting by 0.2 at its corner.
  float minX = 1e9f;
  // Id 9 marks the trims, so the railing and the fascia do not affect the minimum.
  for (const MeshTriangle& t : TrianglesOfPart(Frame(), 9, false))
    for (const Point3& p : t.p) minX = std::min(minX, p.x);
  EXPECT_NEAR(minX, -0.2f, 0.001f);
}

TEST_F(DeckModelTest, StairsOpeningsCutTheRailingAndBothSidesEndFree) {
  // A 36-wide opening centred on the middle of the south edge (z = 0).
  SetCorners(Rectangle(192, 96));
  input_.settings.elevation = 30.0f;
  // An opening is handed over as a function that cuts the railing's line in place, points and
  // flags together. The builder thus needs to know nothing of where or how wide the opening is.
  input_.openings.push_back([](std::vector<Point3>& points, std::vector<int32_t>& railing,
                               std::vector<uint8_t>& posts, std::vector<int32_t>& starts,
                               std::vector<int32_t>& ends) {
    return SplitOutlineAtOpening(points, Point3(96, 0, 0), 36.0f, railing, posts, starts, ends);
  });
  const DeckBuildReport r = Build();
  for (const auto& s : r.railSections) {
    // Nothing runs across the opening.
    const bool onSouth = std::fabs(s.start.z) < 0.01f && std::fabs(s.end.z) < 0.01f;
    if (!onSouth) continue;
    // The section's direction depends on how the outline runs, so its ends are put in order first.
    // The opening reaches from 96 - 18 = 78 to 96 + 18 = 114, and a section must lie wholly to one
    // side of it.
    const float a = std::min(s.start.x, s.end.x), b = std::max(s.start.x, s.end.x);
    EXPECT_TRUE(b <= 78.01f || a >= 113.99f) << a << " to " << b;
  }
  int freeEnds = 0;
  for (const auto& s : r.railSections) freeEnds += (s.startFree ? 1 : 0) + (s.endFree ? 1 : 0);
  // One on each side of the gap; the other joints continue round the corners.
  EXPECT_EQ(freeEnds, 2);
  EXPECT_NEAR(r.railingLength, 2.0f * (192.0f + 96.0f) - 36.0f, 0.01f);
}

TEST_F(DeckModelTest, ARunHalvedOnOneOfItsOwnPointsKeepsBothHalves) {
  // The west edge bends out at (-10, 50) without a post there: the run from
  // (0, 0) to (0, 100) is 101.98 long, so its middle post falls on the bend
  // point itself. Both halves are still railed.
  const float bent = 2.0f * std::hypot(10.0f, 50.0f);
  for (bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    std::vector<Corner> corners = {{0, 0}, {-10, 50}, {0, 100}, {96, 100}, {96, 0}};
    if (!clockwise) std::reverse(corners.begin(), corners.end());
    SetCorners(corners);
    // Reversing the list moves the bend from index 1 to index 3, as the five corners then run (96,
    // 0), (96, 100), (0, 100), (-10, 50), (0, 0). The flag has to follow it there.
    input_.railLines[0].posts[clockwise ? 1 : 3] = 0;
    input_.settings.elevation = 30.0f;
    const DeckBuildReport r = Build();
    // The bend gets a post after all, from the halving and not from its flag. The post at (96, 50)
    // comes from the east edge, which at 100 is also over the spacing; the two 96 edges stay
    // whole.
    ExpectPlanPoints(r.railPosts, {{0, 0}, {-10, 50}, {0, 100}, {96, 100}, {96, 50}, {96, 0}});
    // Every section starts where the one before it ended.
    ASSERT_EQ(r.railSections.size(), 6u);
    for (size_t k = 0; k < r.railSections.size(); ++k) {
      // Adding 5 modulo 6 steps one section back on the closed loop, so section 0 is compared with
      // section 5.
      const auto& before = r.railSections[(k + 5) % 6];
      EXPECT_NEAR(before.end.x, r.railSections[k].start.x, 0.01f) << k;
      EXPECT_NEAR(before.end.z, r.railSections[k].start.z, 0.01f) << k;
    }
    EXPECT_NEAR(r.railingLength, bent + 96.0f + 100.0f + 96.0f, 0.01f);
  }
}

TEST_F(DeckModelTest, AZeroPostSpacingStillEnds) {
  SetCorners(Rectangle(96, 48));
  input_.settings.elevation = 30.0f;
  // No run is ever as short as 0, so halving until the spacing is met would have no end. The
  // checks below ask that it stops while sections are still longer than 1, with the full perimeter
  // of 288 railed.
  input_.settings.railPostSpacing = 0.0f;
  const DeckBuildReport r = Build();
  ASSERT_FALSE(r.railSections.empty());
  for (const auto& s : r.railSections)
    EXPECT_GT(std::hypot(s.end.x - s.start.x, s.end.z - s.start.z), 1.0f);
  EXPECT_NEAR(r.railingLength, 2.0f * (96.0f + 48.0f), 0.01f);
}

TEST_F(DeckModelTest, AShortSpacingOnAVeryLongOutlineMakesABoundedNumberOfPosts) {
  // 40000 x 48 with posts every 6: halved to the spacing that would be some
  // 16000 posts; the line is laid out with at most about 4096 intervals.
  SetCorners(Rectangle(40000.0f, 48.0f));
  input_.settings.elevation = 30.0f;
  input_.settings.railPostSpacing = 6.0f;
  // Framing is switched off because a 40000 ledger with joists every 16 would carry some 2500 of
  // them, and nothing here reads them.
  input_.settings.addJoists = false;
  input_.settings.addPostsBeams = false;
  const DeckBuildReport r = Build();
  EXPECT_GE(r.railPosts.size(), 4u);
  // Halving can only double a count, so it may overshoot the limit by up to one doubling; the 4
  // allows for the corners.
  EXPECT_LE(r.railPosts.size(), 2u * 4096u + 4u);
  const float perimeter = 2.0f * (40000.0f + 48.0f);
  // The tolerance grows with the perimeter, about 80 on 80096, because the total is a float sum
  // over thousands of sections.
  EXPECT_NEAR(r.railingLength, perimeter, perimeter * 0.001f);
}

TEST_F(DeckModelTest, RailsPostsAndBalustersStandAtTheirHeights) {
  DeckRailingLibrary library;
  struct Case {
    const char* name;
    bool inside;
    float postBottom;  // below the decking
  };
  // The 5.5 top rail covers the 3.5 posts: they end under it.
  const std::vector<Case> cases = {{"posts outside run down over the fascia", false, 9.5f},
                                   {"posts inside stand on the decking", true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCorners(Rectangle(96, 96));
    input_.settings.elevation = 30.0f;
    input_.settings.railPostInside = c.inside;
    const DeckBuildReport r = Build();
    const float s = r.surfaceHeight;
    float top = -1e9f, bottom = 1e9f;
    bool topRail = false, bottomRail = false, infill = false;
    for (const MeshTriangle& t : TrianglesOfPart(Frame(), 20, false)) {
      for (const Point3& p : t.p) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
      }
      // Heights are taken from the decking, and a triangle is placed by its centre: the top rail
      // lies between 34.5 and 36 and the bottom rail between 3.5 and 5.
      const float y = t.Centre().y - s;
      if (y > 34.5f && y < 36.0f) topRail = true;
      if (y > 3.5f && y < 5.0f) bottomRail = true;
      if (y > 5.0f && y < 34.5f) infill = true;
    }
    EXPECT_NEAR(top, s + 36.0f, 0.01f) << "the top rail's top";
    // With the surface at 30, outside posts reach down to 20.5, level with the default fascia's
    // bottom edge, and inside posts stop at 30.
    EXPECT_NEAR(bottom, s - c.postBottom, 0.01f) << "the posts' feet";
    EXPECT_TRUE(topRail);
    EXPECT_TRUE(bottomRail);
    EXPECT_TRUE(infill) << "balusters between the rails";
  }
}

TEST(DeckRailingBuilder, BalustersAtEqualStepsBetweenThePosts) {
  FakeApp app;
  NullDevice device;
  Device* previous = SetDevice(&device);
  struct Case {
    float length, width, spacing;
  };
  // The counts come to 17 (96 / 5.5), 9 (50 / 5.5), 25 (96 / 3.75), 1 (7 / 5.5) and 0. The last
  // case has neither width nor spacing and must yield no balusters instead of a division by zero.
  for (const Case& c : std::vector<Case>{{96, 1.5f, 4}, {50, 1.5f, 4}, {96, 0.75f, 3}, {7, 1.5f, 4},
                                         {96, 0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.width << " " << c.spacing);
    Model model(QStringLiteral("Railing1"));
    model.MakeEmpty();
    auto* part = new Part(QString(), &model);
    model.SetRootPart(part);
    RenderMaterial material;
    DeckRailingSection section;
    section.points = {Point3(0, 10, 0), Point3(c.length, 10, 0)};
    section.normals = {Point3(0, 0, -1), Point3(0, 0, -1)};
    section.mitres = {1.0f, 1.0f};
    section.postMaterial = section.balusterMaterial = &material;
    section.balusterWidth = c.width;
    section.balusterSpacing = c.spacing;
    // The section's far end gets a post too, which makes two for a single run.
    section.endPost = true;
    RailingBuilder builder(nullptr, nullptr);
    EXPECT_FLOAT_EQ(builder.BuildRun(section, *part), c.length);
    ASSERT_EQ(builder.Posts().size(), 2u);
    // Whole widths plus spacings along the run, each centred on its step.
    const float pitch = c.width + c.spacing;
    // The cast rounds down, so a part of a pitch left over adds no baluster; the remainder is
    // spread over the gaps. In the 7 long run the single baluster stands at 7 / 2 = 3.5, and in
    // the 96 long one the first of 17 stands at 96 / 18 = 5.33.
    const size_t count = pitch > 0.0f ? static_cast<size_t>(c.length / pitch) : 0;
    ASSERT_EQ(builder.Balusters().size(), count);
    for (size_t k = 0; k < count; ++k)
      EXPECT_NEAR(builder.Balusters()[k].x, (k + 1) * c.length / (count + 1), 0.001f);
  }
  // There is no fixture here to put the earlier device back.
  SetDevice(previous);
}

TEST(DeckRailExtensions, ByProfileWidthsPostSizeAndCapStyle) {
  struct Case {
    const char* name;
    float post, top, bottom;
    bool flush;
    float topExtension, bottomExtension;
  };
  const std::vector<Case> cases = {
      {"a 5.5 top rail over 3.5 posts, a 1.5 bottom rail", 3.5f, 5.5f, 1.5f, false, 2.85f, -1.75f},
      {"a top rail as wide as the post", 3.5f, 3.6f, 3.5f, false, 1.9f, -1.75f},
      {"a narrow top rail stops at the post's face", 3.5f, 3.5f, 3.5f, false, -1.75f, -1.75f},
      {"flush with the railing", 5.5f, 3.5f, 3.5f, true, 2.85f, -2.75f},
      {"a bottom rail wider than the post", 3.5f, 5.5f, 5.5f, false, 2.85f, 2.85f},
      {"missing profiles", 3.5f, 0.0f, 0.0f, false, -1.75f, -1.75f},
  };
  // Extensions are measured from the post's centre. A rail wider than the post reaches half its
  // own width plus 0.1 beyond it, 5.5 / 2 + 0.1 = 2.85; one no wider stops half a post short,
  // -1.75 for a 3.5 post. Equal widths count as no wider, and a missing profile has width 0. When
  // flush, the top rail goes by the post instead: 5.5 / 2 + 0.1 = 2.85 although the rail is only
  // 3.5 wide.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeckRailExtensions e = RailExtensionsFor(c.post, c.top, c.bottom, c.flush);
    EXPECT_NEAR(e.top, c.topExtension, 0.0001f);
    EXPECT_NEAR(e.bottom, c.bottomExtension, 0.0001f);
  }
}

// ---- Parts and materials ---------------------------------------------------------

TEST_F(DeckModelTest, PartsIdsAndOwners) {
  SetCorners(Rectangle(120, 96));
  input_.settings.elevation = 30.0f;
  input_.settings.addSkirting = true;
  // Gives the framing a material of its own, under id 6, instead of the decking's id 8.
  input_.settings.defaultFrame = false;
  input_.settings.frameTexture = QStringLiteral("data\\deck_fence\\wood11.jpg");
  Build();
  Part* root = model_.RootPart();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->Name().isEmpty());
  // The order of the children is checked as well as their names. The body part is there even
  // though it holds no meshes.
  ASSERT_EQ(root->Children().size(), 3u);
  EXPECT_EQ(root->Children()[0]->Name(), QStringLiteral("top"));
  EXPECT_EQ(root->Children()[1]->Name(), QStringLiteral("body"));
  EXPECT_EQ(root->Children()[2]->Name(), QStringLiteral("Frame"));
  EXPECT_TRUE(root->Children()[1]->Meshes().empty());
  EXPECT_TRUE(Frame()->HasFlag(Part::kUnpickableInPlan));
  EXPECT_FALSE(Top()->HasFlag(Part::kUnpickableInPlan));

  // The decking surface is bound by the deck; the frame with its own
  // texture is not.
  for (const Mesh* mesh : Top()->Meshes()) {
    EXPECT_EQ(mesh->Material().RenderClass(), 7);
    EXPECT_EQ(mesh->Material().Owner(), ControlRef(&deck_));
  }
  for (int id : {6, 9, 20, 21, 22}) EXPECT_TRUE(HasId(Frame(), id)) << id;
  for (const Mesh* mesh : Frame()->Meshes()) {
    const int id = mesh->Material().RenderClass();
    const bool owned = id == 21 || id == 22 || id == 8;
    // Compares two truth values, so it fails both when a bound material lacks the owner and when
    // an unbound one, such as the railing's 20, has it.
    EXPECT_EQ(mesh->Material().Owner() == ControlRef(&deck_), owned) << id;
  }

  // With the default frame the frame is drawn in the decking material.
  input_.settings.defaultFrame = true;
  // Builds into the model that already holds the first frame, with only the one setting changed.
  Build();
  EXPECT_TRUE(HasId(Frame(), 8));
}

TEST_F(DeckModelTest, ASurfaceOnlyBuildReplacesTheDeckingAlone) {
  SetCorners(Rectangle(120, 96));
  input_.settings.elevation = 30.0f;
  Build();
  // Taken before the surface build so that the frame can be compared afterwards; the full build
  // has to come first for there to be a frame at all.
  const size_t frameMeshes = Frame()->Meshes().size();
  DeckBuilder builder;
  builder.BuildSurfaceOnly(input_, 30.0f, model_);
  ASSERT_EQ(Top()->Meshes().size(), 1u);
  EXPECT_EQ(Frame()->Meshes().size(), frameMeshes);
  for (const MeshTriangle& t : TrianglesOfPart(Top(), kAnyPartId, false)) {
    // Only faces looking up are allowed, so the surface build leaves out the underside that a full
    // build gives visible decking.
    EXPECT_GT(t.normal.y, 0.99f);
    EXPECT_NEAR(t.Centre().y, 30.0f, 0.001f);
  }
}

TEST_F(DeckModelTest, AnOutlineTooSmallToBuildIsLoggedAndLeavesEmptyParts) {
  // Two corners enclose no area. The build still has to report the surface height and leave both
  // named parts in the model, since the checks below call Meshes() on them directly.
  SetCorners({{0, 0}, {10, 0}});
  input_.settings.elevation = 12.0f;
  const DeckBuildReport r = Build();
  EXPECT_FLOAT_EQ(r.surfaceHeight, 12.0f);
  EXPECT_TRUE(Top()->Meshes().empty());
  EXPECT_TRUE(Frame()->Meshes().empty());
  EXPECT_FALSE(app_.logLines.isEmpty());
}

// ---- Measures ----------------------------------------------------------------------

TEST(DeckMeasures, SegmentOverlap) {
  struct Case {
    const char* name;
    // The overlap is measured along p to q; r to s is the segment laid against it.
    Point3 p, q, r, s;
    float expected;
  };
  const std::vector<Case> cases = {
      {"alongside, 5 away", {0, 0, 0}, {100, 0, 0}, {20, 0, 5}, {60, 0, 5}, 40},
      {"reaching past both ends", {0, 0, 0}, {100, 0, 0}, {150, 0, -3}, {-20, 0, -3}, 100},
      {"12 away is too far", {0, 0, 0}, {100, 0, 0}, {20, 0, 12}, {60, 0, 12}, 0},
      {"one end too far", {0, 0, 0}, {100, 0, 0}, {20, 0, 2}, {60, 0, 40}, 0},
      {"beyond the segment", {0, 0, 0}, {100, 0, 0}, {120, 0, 1}, {160, 0, 1}, 0},
      {"heights do not count", {0, 30, 0}, {100, 30, 0}, {20, 0, 1}, {60, 0, 1}, 40},
      {"a point segment", {5, 0, 5}, {5, 0, 5}, {0, 0, 5}, {10, 0, 5}, 0},
  };
  // The second segment is projected on the first and clipped to it: 150 to -20 becomes 0 to 100
  // whichever way it runs. Both its ends must be nearer than the limit, so exactly 12 already
  // gives 0, and one far end rules out the whole segment. A first segment without length gives 0,
  // as it has no direction to project on.
  for (const Case& c : cases) {
    EXPECT_NEAR(DeckBuilder::SegmentOverlap(c.p, c.q, c.r, c.s, 12.0f), c.expected, 0.001f)
        << c.name;
  }
}

TEST(DeckMeasures, SegmentPolygonCrossingsSortedAndSkippingGaps) {
  const std::vector<Point3> square = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  std::vector<Point3> out;
  // Crossings come back in order from the segment's start, which is at x = 20 here, so the one at
  // 10 precedes the one at 0. The empty flag list means that no edge is a gap.
  DeckBuilder::SegmentPolygonCrossings({20, 0, 5}, {-20, 0, 5}, square, {}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].x, 10.0f);
  EXPECT_FLOAT_EQ(out[1].x, 0.0f);
  // Through a corner: counted once.
  DeckBuilder::SegmentPolygonCrossings({-5, 0, -5}, {15, 0, 15}, square, {}, out);
  // The diagonal passes through (0, 0) and (10, 10), where two edges meet each time, so counting
  // by edge would give four. The same vector is reused, so the count also shows that earlier
  // results are cleared.
  EXPECT_EQ(out.size(), 2u);
  // The edge from (10, 10) to (10, 0) is a gap.
  DeckBuilder::SegmentPolygonCrossings({20, 0, 5}, {-20, 0, 5}, square, {0, 0, 1, 0}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].x, 0.0f);
}

}  // namespace
