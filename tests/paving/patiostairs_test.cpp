// Patio stairs: their file keys, stairs of the oldest form converted on
// loading, set-up from the add tool, the top over the ground, and the side
// kept when a flight is mirrored.

#include "objects/paving/patiostairs.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Ground that rises one inch for every inch of x.
class SlopedGround : public SurfaceHeightSource {
 public:
  // Takes over as the shared height source until destruction, when the earlier one is put back. It
  // has to exist before a flight is set up for the flight to stand on the slope.
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override { return mode == 1 ? p.x : 0.0f; }

 private:
  const SurfaceHeightSource* previous_;
};

class PatioStairsTest : public testing::Test {
 protected:
  std::unique_ptr<PatioStairs> MakeStairs() { return std::make_unique<PatioStairs>(++nextId_, 1); }

  // Builds a flight with straight segments and the add tool's current defaults, so the numbers
  // expected in the tests below rest on that shared list being unedited.
  std::unique_ptr<PatioStairs> MakeFlight(const std::vector<Point3>& points, bool closed) {
    auto stairs = MakeStairs();
    stairs->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed,
                           PatioStairs::ClassPropList());
    return stairs;
  }

  FakeApp app;
  int nextId_ = 100;
};

TEST_F(PatioStairsTest, SavesItsKeysInOrderAndReadsThemBack) {
  auto stairs = MakeFlight({Point3(0, 0, 0), Point3(60, 0, 0)}, false);
  const QStringList lines = SavedLines(*stairs);
  const int start = lines.indexOf(QStringLiteral("Version=300"));
  ASSERT_GE(start, 0);
  // The add tool's options: rise 7, run 11, elevation 36, measured total.
  EXPECT_EQ(lines.mid(start, 7),
            (QStringList{"Version=300", "Rise=7.000000", "Run=11.000000", "Elevation=36.000000",
                         "AutoTotalRise=1", "TotalRise=36.000000", "SwitchSides=0"}));
  // Then the material.
  EXPECT_EQ(lines.mid(start + 7, 2),
            (QStringList{"Version=201", "Material=data\\region\\paver132.jpg"}));

  // The values differ from the defaults checked above, so a key that failed to load would show.
  // The measured total is switched off along with setting 30, and the two must come back as an
  // independent pair.
  const std::vector<std::pair<int, QString>> edits{
      {PatioStairs::kPropRise, "6.500000"},    {PatioStairs::kPropRun, "12.000000"},
      {PatioStairs::kPropElevation, "24.000000"}, {PatioStairs::kPropAutoTotalRise, "0"},
      {PatioStairs::kPropTotalRise, "30.000000"}, {PatioStairs::kPropSwitchSides, "1"}};
  for (const auto& [id, text] : edits) stairs->SetProp(id, text);
  auto copy = MakeStairs();
  LoadLines(*copy, SavedLines(*stairs));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(SavedLines(*copy), SavedLines(*stairs));
}

TEST_F(PatioStairsTest, DamagedOrMissingOptionsReadAsZero) {
  // A stored number that is not finite reads as 0, as does a missing key
  // (a missing switch as off), whatever the flight held before.
  auto stairs = MakeFlight({Point3(0, 0, 0), Point3(60, 0, 0)}, false);
  // The switch is turned on in the saved flight and again in each copy. A result of off can then
  // come just from the loader treating the missing key as 0, not from a value left standing.
  stairs->SetProp(PatioStairs::kPropSwitchSides, QStringLiteral("1"));
  const QStringList saved = SavedLines(*stairs);
  const struct {
    const char* key;
    const char* value;  // null: the key is left out
    int id;
    const char* loaded;
  } cases[] = {
      {"Rise", "nan", PatioStairs::kPropRise, "0.000000"},
      {"Run", "inf", PatioStairs::kPropRun, "0.000000"},
      {"Elevation", nullptr, PatioStairs::kPropElevation, "0.000000"},
      {"AutoTotalRise", nullptr, PatioStairs::kPropAutoTotalRise, "0"},
      {"TotalRise", "-inf", PatioStairs::kPropTotalRise, "0.000000"},
      {"SwitchSides", nullptr, PatioStairs::kPropSwitchSides, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const QString prefix = QString::fromLatin1(c.key) + QLatin1Char('=');
    QStringList lines = saved;
    // The expression has to match a whole line. That matters for TotalRise, because AutoTotalRise
    // comes earlier in the file and contains the same text.
    const qsizetype at = lines.indexOf(QRegularExpression(prefix + QStringLiteral(".*")));
    ASSERT_GE(at, 0);
    if (c.value)
      lines[at] = prefix + QLatin1String(c.value);
    else
      lines.removeAt(at);
    // The copy begins with non-zero options, such as rise 7, run 11 and elevation 36, so a loader
    // that skipped a bad value would leave them in place and fail.
    auto copy = MakeFlight({Point3(0, 0, 0), Point3(60, 0, 0)}, false);
    copy->SetProp(PatioStairs::kPropSwitchSides, QStringLiteral("1"));
    LoadLines(*copy, lines);
    QString loaded;
    copy->GetProp(c.id, loaded);
    EXPECT_EQ(loaded, QLatin1String(c.loaded));
  }
}

TEST_F(PatioStairsTest, OldestFormWithoutItsPatioStandsAtItsHeight) {
  // Stairs of the oldest form were placed by a transform on a patio edge;
  // without the patio they keep their height as the elevation, lose the
  // transform and run across their width.
  const QStringList lines{"Index=-1",      "Magic=0",        "Xform=1,0,0,0,0,1,0,0,0,0,1,0,50,0,70,1",
                          "Width=48.000000", "Rise=6.000000", "Run=12.000000", "AutoHeight=0",
                          "Height=18.000000", "Index=7",     "Magic=99",       "ID=1002",
                          "Dist=3.000000"};
  auto stairs = MakeStairs();
  // Height 18 ends up as both the elevation and the total rise, and AutoHeight 0 becomes an
  // unmeasured total. The transform's shift to (50, 70) is dropped, and width 48 becomes a line
  // from -24 to 24 about the origin.
  LoadLines(*stairs, lines);
  EXPECT_FLOAT_EQ(stairs->GetElevation(), 18.0f);
  EXPECT_FLOAT_EQ(stairs->GetTotalRise(), 18.0f);
  EXPECT_FALSE(stairs->GetAutoTotalRise());
  EXPECT_FLOAT_EQ(stairs->GetRise(), 6.0f);
  EXPECT_FALSE(stairs->IsClosed());
  std::vector<Point3> points;
  stairs->GetShape()->GetFirstCurvePoints(points);
  // Stops the test before the indexing below if the conversion gave any other number of points.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].x, -24.0f);
  EXPECT_FLOAT_EQ(points[1].x, 24.0f);
  EXPECT_FLOAT_EQ(points[0].z, 0.0f);
}

TEST_F(PatioStairsTest, TopStandsOnTheLowestGroundPlusTheElevation) {
  SlopedGround ground;
  auto stairs = MakeFlight({Point3(20, 0, 0), Point3(80, 0, 0)}, false);
  // The ground runs from 20 to 80 along the flight, and its lowest value counts: 20 plus the
  // default elevation of 36 gives 56.
  EXPECT_FLOAT_EQ(stairs->GetTop(), 20.0f + 36.0f);
  const PatioStairsBuild build = stairs->MakeBuild();
  EXPECT_FLOAT_EQ(build.top, stairs->GetTop());
  EXPECT_TRUE(build.autoTotalRise);
  for (const Point3& p : stairs->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, stairs->GetTop());
}

TEST_F(PatioStairsTest, MirroringAnOpenFlightSwitchesItsSide) {
  for (bool closed : {false, true}) {
    auto stairs = MakeFlight({Point3(0, 0, 0), Point3(60, 0, 0), Point3(60, 0, 60)}, closed);
    // A scale of -1 in x mirrors the flight. For an open one the switch must flip from its default
    // of off to keep the steps on the same side of the line, while a closed one keeps its setting.
    stairs->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
    EXPECT_EQ(stairs->GetSwitchSides(), !closed) << (closed ? "closed" : "open");
  }
}

TEST_F(PatioStairsTest, VerticalMoveSnapsNearZeroToZero) {
  struct Case {
    float target;
    bool snap;
    float elevation;
  };
  for (const Case& c : {Case{5.9f, true, 0.0f}, Case{6.0f, true, 6.0f}, Case{5.9f, false, 5.9f}}) {
    auto stairs = MakeFlight({Point3(0, 0, 0), Point3(60, 0, 0)}, false);
    Point3 anchor;
    stairs->GetAnchor(anchor);
    // The flight starts at elevation 36, not 0, so the offset is what leads from the anchor's
    // height to the target. For 5.9 that is about -30.1.
    stairs->Move(stairs->GetMatrix(), anchor, Point3(0, c.target - anchor.y, 0), true, c.snap);
    // Subtracting the anchor's height and adding the offset back can round 5.9 slightly, hence the
    // tolerance. The 6 case comes out exact, which matters because it lies right on the snapping
    // limit.
    EXPECT_NEAR(stairs->GetElevation(), c.elevation, 1e-4f) << c.target;
  }
}

}  // namespace
