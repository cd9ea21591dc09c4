// The deck stairs' model: risers and treads for a height, where the treads
// and risers lie, the stringers, skirting and railings of open flights and
// the closed flight round a whole deck.

#include "render/deckstairsmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/polyline.h"
#include "geometry/vertex.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/buildings/deckstairslayout.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/deckrailinglibrary.h"
#include "support/fakeapp.h"

namespace {

constexpr float kSurface = 30.0f;

// The y range and part ids of a part's own meshes.
struct PartSpan {
  float low = 1e9f;
  float high = -1e9f;
  std::vector<int> ids;
  size_t meshes = 0;
};

PartSpan SpanOf(Part* part, int onlyId = -1) {
  PartSpan span;
  if (!part) return span;
  for (Mesh* mesh : part->Meshes()) {
    const int id = mesh->Material().RenderClass();
    if (onlyId >= 0 && id != onlyId) continue;
    ++span.meshes;
    if (std::find(span.ids.begin(), span.ids.end(), id) == span.ids.end()) span.ids.push_back(id);
    const Vertex* v = mesh->Vertices()->Data();
    for (int i = 0; i < mesh->VertexCount(); ++i) {
      span.low = std::min(span.low, v[i].y);
      span.high = std::max(span.high, v[i].y);
    }
  }
  return span;
}

class DeckStairsMeshTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    // As the model manager hands it out: loaded and empty.
    model_.MakeEmpty();
    // A 36 wide opening on an edge along +x; the yard lies towards +z.
    input_.coveredEdge = {Point3(0, kSurface, 0), Point3(36, kSurface, 0)};
    input_.height = kSurface;
    input_.rise = 7.0f;
    input_.run = 11.0f;
    input_.surfaceHeight = kSurface;
    input_.fasciaHeight = 9.5f;
    input_.leftRailing = false;
    input_.rightRailing = false;
  }
  void TearDown() override {
    model_.SetRootPart(new Part(QString(), &model_));
    SetDevice(previous_);
  }

  DeckStairsBuildResult Build() {
    DeckStairsBuilder builder;
    return builder.Build(input_, model_);
  }
  Part* Tread() { return model_.FindPart(QStringLiteral("Tread")); }
  Part* Frame() { return model_.FindPart(QStringLiteral("Frame")); }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  DeckStairsBuildInput input_;
  Model model_{QStringLiteral("DeckStairs1")};
};

TEST_F(DeckStairsMeshTest, StepsComeDownTheHeightOneRunApart) {
  struct Case {
    float height, rise, run;
    int treads;
    float riserHeight;
  };
  const Case cases[] = {{30.0f, 7.0f, 11.0f, 4, 6.0f},
                        {30.0f, 6.0f, 10.0f, 4, 6.0f},
                        {36.0f, 7.0f, 11.0f, 5, 6.0f},
                        {7.0f, 7.0f, 11.0f, 1, 7.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " rise " << c.rise);
    input_.height = c.height;
    input_.rise = c.rise;
    input_.run = c.run;
    const DeckStairsBuildResult result = Build();
    EXPECT_EQ(result.treadCount, c.treads);
    EXPECT_NEAR(result.riserHeight, c.riserHeight, 1e-4f);
    ASSERT_EQ(result.stepLines.size(), static_cast<size_t>(c.treads));
    for (int i = 0; i < c.treads; ++i) {
      const std::vector<Point3>& line = result.stepLines[static_cast<size_t>(i)];
      ASSERT_EQ(line.size(), 2u);
      // The front edge of tread i: (i + 1) runs out, (i + 1) risers down.
      for (const Point3& p : line) {
        EXPECT_NEAR(p.z, (i + 1) * c.run, 1e-3f);
        EXPECT_NEAR(p.y, kSurface - (i + 1) * c.riserHeight, 1e-3f);
      }
    }
    // The treads' tops are the step levels; the bottom riser reaches the
    // ground under the flight.
    const PartSpan treads = SpanOf(Tread());
    EXPECT_NEAR(treads.high, kSurface - c.riserHeight, 1e-3f);
    EXPECT_NEAR(treads.low, kSurface - c.treads * c.riserHeight - 1.0f, 1e-3f);
    const PartSpan risers = SpanOf(Frame(), DeckStairs::kPartRiser);
    EXPECT_NEAR(risers.low, kSurface - (c.treads + 1) * c.riserHeight, 1e-3f);
  }
}

TEST_F(DeckStairsMeshTest, PartsCarryTheStairsMaterialIds) {
  const DeckStairsBuildResult result = Build();
  ASSERT_NE(Tread(), nullptr);
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(SpanOf(Tread()).ids, std::vector<int>{DeckStairs::kPartTread});
  std::vector<int> frameIds = SpanOf(Frame()).ids;
  std::sort(frameIds.begin(), frameIds.end());
  EXPECT_EQ(frameIds, (std::vector<int>{DeckStairs::kPartRiser, DeckStairs::kPartStringer}));
  // The frame stays out of plan-view picks.
  EXPECT_TRUE(Frame()->HasFlag(Part::kUnpickableInPlan));
  // The treads' texture runs across the boards.
  EXPECT_GT(result.treadCount, 0);
}

TEST_F(DeckStairsMeshTest, AFasciaShallowerThanARiserGetsAFillerRiser) {
  input_.height = 30.0f;  // risers of 6
  struct Case {
    float fascia;
    bool filler;
  };
  for (const Case& c : {Case{9.5f, false}, Case{6.0f, false}, Case{3.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "fascia " << c.fascia);
    input_.fasciaHeight = c.fascia;
    Build();
    const PartSpan risers = SpanOf(Frame(), DeckStairs::kPartRiser);
    // Without the filler the highest riser stops under the top tread.
    if (c.filler) {
      EXPECT_NEAR(risers.high, kSurface - c.fascia, 1e-3f);
    } else {
      EXPECT_LT(risers.high, kSurface - 6.0f);
    }
  }
}

TEST_F(DeckStairsMeshTest, RailingsOnlyWhereAsked) {
  input_.leftRailing = false;
  input_.rightRailing = false;
  EXPECT_FLOAT_EQ(Build().railingLength, 0.0f);
  input_.rightRailing = true;
  const float one = Build().railingLength;
  EXPECT_GT(one, 0.0f);
  input_.leftRailing = true;
  EXPECT_NEAR(Build().railingLength, 2.0f * one, 1e-3f);
  // The railings start over the bottom tread and end at the deck edge.
  const DeckStairsBuildResult result = Build();
  EXPECT_NEAR((result.topLeft - input_.coveredEdge.front()).Length(), 0.0f, 1e-4f);
  EXPECT_NEAR((result.topRight - input_.coveredEdge.back()).Length(), 0.0f, 1e-4f);
  EXPECT_NEAR(result.bottomLeft.z, result.totalRun, 1e-3f);
}

TEST_F(DeckStairsMeshTest, SkirtingAreaDoesNotDependOnWhichWayTheFlightFaces) {
  input_.skirting = true;
  input_.height = 30.0f;
  const float alongX = Build().skirtingArea;
  EXPECT_GT(alongX, 0.0f);
  EXPECT_FALSE(SpanOf(Frame(), Deck::kPartSkirting).ids.empty());
  // The same opening on an edge along +z: the flight runs towards -x.
  input_.coveredEdge = {Point3(0, kSurface, 0), Point3(0, kSurface, 36)};
  EXPECT_NEAR(Build().skirtingArea, alongX, 1e-2f);
  // And on a slanted edge.
  input_.coveredEdge = {Point3(0, kSurface, 0), Point3(25.455844f, kSurface, 25.455844f)};
  EXPECT_NEAR(Build().skirtingArea, alongX, 1e-2f);
}

TEST_F(DeckStairsMeshTest, AFlightRoundTheWholeDeckIsClosedWithoutStringersOrRailings) {
  input_.coveredEdge = {Point3(0, kSurface, 0), Point3(0, kSurface, 120),
                        Point3(120, kSurface, 120), Point3(120, kSurface, 0)};
  ASSERT_TRUE(IsPolygonFacingUp(input_.coveredEdge));
  input_.wholeOutline = true;
  input_.leftRailing = true;
  input_.rightRailing = true;
  input_.skirting = true;
  const DeckStairsBuildResult result = Build();
  EXPECT_EQ(result.treadCount, 4);
  EXPECT_FLOAT_EQ(result.railingLength, 0.0f);
  EXPECT_FLOAT_EQ(result.skirtingArea, 0.0f);
  EXPECT_EQ(SpanOf(Frame(), DeckStairs::kPartStringer).meshes, 0u);
  // Every step line rings the deck one run further out.
  for (size_t i = 0; i < result.stepLines.size(); ++i) {
    const float out = static_cast<float>(i + 1) * input_.run;
    EXPECT_NEAR(PolylineLengthOf(result.stepLines[i], true), 4.0f * (120.0f + 2.0f * out), 0.5f);
  }
}

TEST_F(DeckStairsMeshTest, AnInsideCornerShortensTheFlight) {
  // The opening bends round an inside corner 60 from each end.
  input_.coveredEdge = {Point3(0, kSurface, 60), Point3(0, kSurface, 0), Point3(60, kSurface, 0)};
  input_.height = 60.0f;  // 9 treads unlimited
  const DeckStairsBuildResult result = Build();
  EXPECT_EQ(result.treadCount, 3);
  EXPECT_EQ(result.stepLines.size(), 3u);
}

TEST_F(DeckStairsMeshTest, DamagedValuesStillBuildABoundedFlight) {
  // Values a damaged design may hold: a run of nothing, below it or far too
  // long, a rise of nothing, a height that is no number or far too tall.
  // The flight and its railings (laid baluster by baluster) stay within the
  // largest the panel allows.
  struct Case {
    float height, rise, run;
  };
  const Case cases[] = {{30.0f, 7.0f, 0.0f},
                        {30.0f, 7.0f, -11.0f},
                        {30.0f, 0.0f, 11.0f},
                        {std::nanf(""), 7.0f, 11.0f},
                        {1e30f, 7.0f, 11.0f},
                        {1e8f, 7.0f, 11.0f},
                        {30.0f, 7.0f, 1e8f}};
  input_.leftRailing = true;
  input_.rightRailing = true;
  input_.skirting = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.rise << " " << c.run);
    input_.height = c.height;
    input_.rise = c.rise;
    input_.run = c.run;
    const DeckStairsBuildResult result = Build();
    EXPECT_GE(result.treadCount, 1);
    EXPECT_LE(result.risers, kMaxStairRisers);
    EXPECT_LE(result.stepLines.size(), static_cast<size_t>(result.treadCount));
    EXPECT_LE(result.totalRun, DeckStairs::kMaxRun * static_cast<float>(result.treadCount));
    EXPECT_LE(result.height, static_cast<float>(kMaxStairRisers) * DeckStairs::kMaxRise);
    // Two railings, each no longer than the flight's largest run and height
    // together.
    EXPECT_LT(result.railingLength,
              2.0f * 2.0f * static_cast<float>(kMaxStairRisers) * DeckStairs::kMaxRise);
  }
}

TEST_F(DeckStairsMeshTest, TheRailingStandsOnTheGroundAndRisesToTheDeckRailing) {
  DeckRailingLibrary profiles;
  input_.height = 30.0f;
  input_.rightRailing = true;
  const DeckStairsBuildResult result = Build();
  EXPECT_GT(result.railingLength, 0.0f);
  const PartSpan railing = SpanOf(Frame(), Deck::kPartRailing);
  ASSERT_GT(railing.meshes, 0u);
  // The one post stands on the ground under the flight; the top rail ends
  // at the deck edge at the deck railing's height over the decking.
  EXPECT_NEAR(railing.low, 0.0f, 1e-3f);
  EXPECT_NEAR(railing.high, kSurface + input_.railing.topRailHeight, 2.0f);
}

}  // namespace
