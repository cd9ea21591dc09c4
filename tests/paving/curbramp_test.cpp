// Curb ramps on real sidewalks and curbs in a scene, with their managers:
// where a ramp finds its place on an open or closed path, how the place
// survives point and property edits, when the host is told to rebuild, the
// gap the band's mesh builder leaves, the ramp's outline, moving,
// flipping, its width, copies onto another host, deletion and undo, and
// the ramp's design-file keys and what a loaded ramp attaches to.

#include "objects/paving/curbramp.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/objectcmds.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/paving/curb.h"
#include "objects/paving/curbrampmgr.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkmesh.h"
#include "support/savedlines.h"
#include "support/boxsidewalkpieces.h"
#include "support/scenecmdfixture.h"

namespace {

constexpr float kNoPlace = CurbRampMgrBase::kNoPlace;


std::vector<int32_t> LineKinds(size_t count) { return std::vector<int32_t>(count, kPointLine); }

// The stretches of the band that its ramp runs cover, within the band.
struct Stretch {
  float start;
  float end;
};

std::vector<Stretch> RampRuns(const Sidewalk& host) {
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(host.MakeBuildInput(), SharedSidewalkPieces(), geometry);
  std::vector<Stretch> out;
  for (const SidewalkRun& run : geometry.runs)
    if (run.kind == kSidewalkWalkRamp)
      out.push_back({std::max(run.start, 0.0f), std::min(run.end, geometry.centreLength)});
  return out;
}

float Covered(const std::vector<Stretch>& runs) {
  float total = 0.0f;
  for (const Stretch& run : runs) total += std::max(run.end - run.start, 0.0f);
  return total;
}

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CurbRampTest : public SceneCommandTest {
 protected:
  CurbRampTest() {
    FillBoxSidewalkPieces();
    StartScene({GetCreatorSidewalk(), GetCreatorCurb(), GetCreatorCurbRamp()});
  }

  Sidewalk* AddSidewalk(const std::vector<Point3>& points, bool closed = false) {
    auto* sidewalk = static_cast<Sidewalk*>(table.CreateControl(kClassSidewalk));
    sidewalk->InitFromPoints(points, LineKinds(points.size()), closed, Sidewalk::ClassPropList());
    scene->AddObject(*sidewalk, true);
    sidewalk->Update();
    return sidewalk;
  }

  Curb* AddCurb(const std::vector<Point3>& points) {
    auto* curb = static_cast<Curb*>(table.CreateControl(kClassCurb));
    curb->InitFromPoints(points, LineKinds(points.size()), false);
    scene->AddObject(*curb, true);
    curb->Update();
    return curb;
  }

  CurbRamp* NewRamp(float width = CurbRamp::kDefaultWidth) {
    auto* ramp = static_cast<CurbRamp*>(table.CreateControl(kClassCurbRamp));
    ramp->InitDefaults();
    ramp->SetProp(CurbRamp::kPropWidth, QString::number(width));
    return ramp;
  }

  // A ramp dropped at the point, attached to the nearest host and added to
  // the scene.
  CurbRamp* DropRamp(const Point3& at, float width = CurbRamp::kDefaultWidth) {
    CurbRamp* ramp = NewRamp(width);
    ramp->AttachTo(at, 0, kNoPlace, nullptr);
    scene->AddObject(*ramp, true);
    return ramp;
  }

  static std::vector<RampSpan> Spans(Sidewalk& host) {
    std::vector<RampSpan> spans;
    host.GetRampManager().GetRampSpans(spans);
    return spans;
  }

  static bool Lists(Sidewalk& host, const CurbRamp& ramp) {
    const std::vector<ControlRef>& refs = host.GetRampManager().GetRampRefs();
    return std::find(refs.begin(), refs.end(), ControlRef(&ramp)) != refs.end();
  }

  static int32_t SubObjectId(Sidewalk& host, int index) {
    return MakeSubObjectId(host.GetShape()->shapeId, 0, index);
  }

  static int32_t PointId(Sidewalk& host, int index) {
    return host.GetShape()->curves[0]->points[static_cast<size_t>(index)].id;
  }
};

}  // namespace

TEST_F(CurbRampTest, OnAnOpenPathTheRampStaysInsideThePath) {
  struct Case {
    const char* name;
    float pathLength;
    float clickX;
    float centre;
  };
  const Case cases[] = {
      {"20 in from the start", 300, 20, 60},
      {"10 in from the end", 300, 290, 240},
      {"in the middle", 300, 150, 150},
      {"before the start", 300, -80, 60},
      {"past the end", 300, 500, 240},
      {"on a path shorter than the ramp", 100, 30, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a sidewalk of its own, far from the others.
    const float z = 1000.0f * static_cast<float>(&c - cases);
    Sidewalk* sidewalk = AddSidewalk({{0, 0, z}, {c.pathLength, 0, z}});
    // A click on the walk beside the path.
    CurbRamp* ramp = DropRamp(Point3(c.clickX, 0, z + 30));
    ASSERT_EQ(ramp->GetHost(), sidewalk);
    ExpectNear(ramp->GetPlace().position, Point3(c.centre, 0, z));
    EXPECT_EQ(ramp->GetPlace().pointId, PointId(*sidewalk, 0));
    EXPECT_NEAR(ramp->GetPlace().fraction, c.centre / c.pathLength, 0.0001f);

    const std::vector<RampSpan> spans = Spans(*sidewalk);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].ramp, ramp);
    EXPECT_NEAR(spans[0].distance, c.centre - 60.0f, 0.01f);

    // The band leaves the gap there, and the ramp's edge is that stretch.
    const float start = std::max(c.centre - 60.0f, 0.0f);
    const float end = std::min(c.centre + 60.0f, c.pathLength);
    sidewalk->Update();
    const std::vector<Stretch> runs = RampRuns(*sidewalk);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].start, start, 0.01f);
    EXPECT_NEAR(runs[0].end, end, 0.01f);
    const std::vector<Point3>& edge = ramp->GetEdge().points;
    ASSERT_GE(edge.size(), 2u);
    EXPECT_NEAR(edge.front().x, start, 0.01f);
    EXPECT_NEAR(edge.back().x, end, 0.01f);
  }
}

TEST_F(CurbRampTest, OnAClosedPathARampAcrossTheStartIsListedAtBothEnds) {
  Sidewalk* loop = AddSidewalk({{0, 0, 0}, {240, 0, 0}, {240, 0, 240}, {0, 0, 240}}, true);
  const float total = 960.0f;
  // The loop keeps its points in its own turning order: measure from its
  // first point towards the next one.
  const std::vector<CurvePoint>& points = loop->GetShape()->curves[0]->points;
  ASSERT_EQ(points.size(), 4u);
  const Point3 first = points[0].position;
  Point3 ahead = points[1].position - first;
  ahead.Normalize();
  Point3 behind = first - points[3].position;
  behind.Normalize();

  // Centred 30 in after the first point: nothing keeps it inside a loop.
  CurbRamp* ramp = DropRamp(first + ahead * 30.0f);
  ASSERT_EQ(ramp->GetHost(), loop);
  ExpectNear(ramp->GetPlace().position, first + ahead * 30.0f);
  const std::vector<RampSpan> spans = Spans(*loop);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].distance, -30.0f, 0.01f);
  EXPECT_NEAR(spans[1].distance, total - 30.0f, 0.01f);
  EXPECT_EQ(spans[0].ramp, ramp);
  EXPECT_EQ(spans[1].ramp, ramp);

  // The gap at the loop's start is the ramp's width, split over both ends
  // of the band.
  loop->Update();
  const std::vector<Stretch> runs = RampRuns(*loop);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs.front().start, 0.0f, 0.01f);
  EXPECT_NEAR(Covered(runs), 120.0f, 1.0f);

  // The edge runs across the first point.
  std::vector<Point3> edge = ramp->GetEdge().points;
  for (Point3& p : edge) p.y = 0.0f;
  ASSERT_GE(edge.size(), 3u);
  ExpectNear(edge.front(), first - behind * 30.0f);
  ExpectNear(edge.back(), first + ahead * 90.0f);
  EXPECT_TRUE(std::any_of(edge.begin(), edge.end(),
                          [&](const Point3& p) { return p.IsNear(first, 0.01f); }));
}

TEST_F(CurbRampTest, TheGapShowsInACurbToo) {
  Curb* curb = AddCurb({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 5), 48);
  ASSERT_EQ(ramp->GetHost(), curb);
  curb->Update();
  const std::vector<Stretch> runs = RampRuns(*curb);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0].start, 126.0f, 0.01f);
  EXPECT_NEAR(runs[0].end, 174.0f, 0.01f);
  // A curb's band is its curb alone.
  EXPECT_FLOAT_EQ(curb->GetRampManager().GetBandWidth(), curb->GetCurbWidth());
}

TEST_F(CurbRampTest, TheBandCountsTheCurbOnlyForACurbTypeThatHasOne) {
  struct Case {
    int curbType;
    bool withCurb;
  };
  // 7 and -2: types a damaged design may hold; the band is built without
  // a curb for them.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, true}, Case{7, false},
                        Case{-2, false}}) {
    SCOPED_TRACE(c.curbType);
    Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
    sidewalk->SetProp(Sidewalk::kPropCurbType, QString::number(c.curbType));
    sidewalk->SetProp(Sidewalk::kPropCurbWidth, QStringLiteral("12"));
    ASSERT_EQ(sidewalk->GetCurbType(), c.curbType);
    const float expected = sidewalk->GetWidth() + (c.withCurb ? 12.0f : 0.0f);
    EXPECT_FLOAT_EQ(sidewalk->GetRampManager().GetBandWidth(), expected);
  }
}

TEST_F(CurbRampTest, TheOutlineReachesAcrossTheBandOnItsSide) {
  struct Case {
    const char* name;
    bool switchSides;
    float outerZ;
  };
  const Case cases[] = {{"band on the left", false, 72.0f}, {"sides switched", true, -72.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float z = 1000.0f * static_cast<float>(&c - cases);
    Sidewalk* sidewalk = AddSidewalk({{0, 0, z}, {300, 0, z}});
    sidewalk->SetProp(Sidewalk::kPropSwitchSides, c.switchSides ? "1" : "0");
    sidewalk->Update();
    CurbRamp* ramp = DropRamp(Point3(150, 0, z));
    ASSERT_EQ(ramp->GetHost(), sidewalk);
    // Walk 60 and curb 12 wide, 6 high: the outline lies an inch over it,
    // along the path and back along the band's far side.
    const Polyline& outline = ramp->GetOutline();
    const size_t n = outline.points.size();
    ASSERT_GE(n, 4u);
    ASSERT_EQ(n % 2, 0u);
    EXPECT_TRUE(outline.closed);
    ExpectNear(outline.points[0], Point3(90, 7, z));
    ExpectNear(outline.points[n / 2 - 1], Point3(210, 7, z));
    ExpectNear(outline.points[n / 2], Point3(210, 7, z + c.outerZ));
    ExpectNear(outline.points[n - 1], Point3(90, 7, z + c.outerZ));
    EXPECT_EQ(ramp->GetEdge().points.size(), n / 2);
    EXPECT_TRUE(ramp->GetBounds().IsValid());
    ExpectNear(ramp->GetMatrix().GetTranslation(), Point3(150, 0, z));
  }
}

TEST_F(CurbRampTest, EditsOfTheHostKeepTheRampInPlace) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  ASSERT_EQ(ramp->GetPlace().pointId, PointId(*sidewalk, 0));

  // A point inserted before the ramp: the ramp stays where it was and now
  // lies on the new point's segment.
  sidewalk->InsertSubObject(Point3(100, 0, 0), SubObjectId(*sidewalk, 0), nullptr);
  sidewalk->Rebuild();
  ASSERT_EQ(sidewalk->GetShape()->curves[0]->Count(), 3);
  ExpectNear(ramp->GetPlace().position, Point3(150, 0, 0));
  EXPECT_EQ(ramp->GetPlace().pointId, PointId(*sidewalk, 1));
  EXPECT_NEAR(ramp->GetPlace().fraction, 0.25f, 0.0001f);

  // A plain property edit keeps the point and the fraction ...
  sidewalk->SetProp(Sidewalk::kPropWidth, QStringLiteral("48"));
  sidewalk->Update();
  EXPECT_EQ(ramp->GetPlace().pointId, PointId(*sidewalk, 1));
  EXPECT_NEAR(ramp->GetPlace().fraction, 0.25f, 0.0001f);
  // ... so the ramp moves with its segment when the segment is reshaped.
  sidewalk->GetShape()->curves[0]->points[2].position = Point3(500, 0, 0);
  sidewalk->Rebuild();
  ExpectNear(ramp->GetPlace().position, Point3(200, 0, 0));
  EXPECT_NEAR(ramp->GetPlace().fraction, 0.25f, 0.0001f);

  // The ramp's own point deleted: found again by position.
  sidewalk->DeleteSubObjects({SubObjectId(*sidewalk, 1)}, nullptr);
  sidewalk->Rebuild();
  ASSERT_EQ(ramp->GetHost(), sidewalk);
  ExpectNear(ramp->GetPlace().position, Point3(200, 0, 0));
  EXPECT_EQ(ramp->GetPlace().pointId, PointId(*sidewalk, 0));
  EXPECT_NEAR(ramp->GetPlace().fraction, 0.4f, 0.0001f);
}

TEST_F(CurbRampTest, TheHostIsToldToRebuildOnlyOutsideUpdates) {
  struct Case {
    const char* name;
    bool hostUpdating;
    bool rampUpdating;
    bool marksDirty;
  };
  const Case cases[] = {
      {"neither updating", false, false, true},
      {"the host being dragged", true, false, false},
      {"the ramp being placed", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
    CurbRampMgrBase& manager = sidewalk->GetRampManager();
    CurbRamp* ramp = NewRamp();
    if (c.hostUpdating) sidewalk->BeginUpdate(5);
    if (c.rampUpdating) ramp->BeginUpdate(5);
    ASSERT_FALSE(sidewalk->IsDirty());
    EXPECT_TRUE(manager.AddRamp(ramp));
    EXPECT_EQ(sidewalk->IsDirty(), c.marksDirty);
    // Listed once only.
    EXPECT_FALSE(manager.AddRamp(ramp));
    EXPECT_EQ(manager.GetRampRefs().size(), 1u);

    if (!c.hostUpdating) sidewalk->Update();
    ASSERT_EQ(sidewalk->IsDirty(), c.hostUpdating && c.marksDirty);
    EXPECT_TRUE(manager.RemoveRamp(ramp));
    EXPECT_EQ(sidewalk->IsDirty(), c.marksDirty);
    EXPECT_FALSE(manager.RemoveRamp(ramp));
    EXPECT_TRUE(manager.GetRampRefs().empty());
    if (c.rampUpdating) ramp->EndUpdate();
    if (c.hostUpdating) sidewalk->EndUpdate();
  }
}

TEST_F(CurbRampTest, MovingSlidesTheRampAlongItsOwnHost) {
  Sidewalk* near = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  Sidewalk* far = AddSidewalk({{0, 0, 500}, {300, 0, 500}});
  CurbRamp* ramp = DropRamp(Point3(100, 0, 10));
  ASSERT_EQ(ramp->GetHost(), near);
  // Dragged right over the other sidewalk: it stays on its own, at the
  // place nearest the cursor that keeps it inside the path.
  ramp->SetMatrix(Matrix4::Translation(250, 0, 480));
  EXPECT_EQ(ramp->GetHost(), near);
  EXPECT_TRUE(Lists(*near, *ramp));
  EXPECT_FALSE(Lists(*far, *ramp));
  ExpectNear(ramp->GetPlace().position, Point3(240, 0, 0));
  ExpectNear(ramp->GetMatrix().GetTranslation(), Point3(240, 0, 0));
  // Snapping answers the same place without moving it.
  Point3 snapped;
  ramp->SnapPoint(snapped, Point3(120, 0, 300), 0);
  ExpectNear(snapped, Point3(120, 0, 0));
  ExpectNear(ramp->GetPlace().position, Point3(240, 0, 0));
}

TEST_F(CurbRampTest, FlippingMirrorsThePlaceOnItsSegment) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {400, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(100, 0, 0));
  ASSERT_NEAR(ramp->GetPlace().fraction, 0.25f, 0.0001f);
  ramp->Flip();
  EXPECT_NEAR(ramp->GetPlace().fraction, 0.75f, 0.0001f);
  ramp->Rebuild();
  ExpectNear(ramp->GetPlace().position, Point3(300, 0, 0));
  EXPECT_EQ(ramp->GetHost(), sidewalk);
}

TEST_F(CurbRampTest, TheWidthTakesItsWholeRange) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  struct Case {
    const char* text;
    float width;
    float edgeStart;
    float edgeEnd;
  };
  // 720 is wider than the path: the ramp covers all of it.
  const Case cases[] = {{"24", 24, 138, 162}, {"720", 720, 0, 300}, {"120", 120, 90, 210}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ramp->SetProp(CurbRamp::kPropWidth, QString::fromLatin1(c.text));
    QString value;
    ramp->GetProp(CurbRamp::kPropWidth, value);
    EXPECT_EQ(value, QString::number(c.width, 'f', 6));
    EXPECT_NEAR(ramp->GetEdge().points.front().x, c.edgeStart, 0.01f);
    EXPECT_NEAR(ramp->GetEdge().points.back().x, c.edgeEnd, 0.01f);
    // The edit asked the sidewalk for a new band with the new gap.
    EXPECT_TRUE(sidewalk->IsDirty());
    sidewalk->Update();
  }
  // Other ids do nothing.
  ramp->SetProp(7, QStringLiteral("48"));
  EXPECT_FLOAT_EQ(ramp->GetWidth(), 120.0f);

  // The panel's record: 24 to 720, the slider to 360.
  PropRecordList list;
  ramp->GetProps(list);
  const int at = list.Find(CurbRamp::kPropWidth);
  ASSERT_GE(at, 0);
  const QStringList fields = list.Records()[static_cast<size_t>(at)].label.split(QLatin1Char(','));
  ASSERT_GE(fields.size(), 6);
  EXPECT_FLOAT_EQ(fields[2].toFloat(), 24.0f);
  EXPECT_FLOAT_EQ(fields[3].toFloat(), 720.0f);
  EXPECT_FLOAT_EQ(fields[4].toFloat(), 24.0f);
  EXPECT_FLOAT_EQ(fields[5].toFloat(), 360.0f);
  EXPECT_FLOAT_EQ(CurbRamp::ClassPropList().GetFloat(CurbRamp::kPropWidth, 0.0f), 120.0f);
}

TEST_F(CurbRampTest, DeletionAndUndoTakeTheRampOutOfTheBandAndBack) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  sidewalk->Update();
  ASSERT_EQ(RampRuns(*sidewalk).size(), 1u);

  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{ramp}, 6046));
  EXPECT_FALSE(InScene(ramp));
  EXPECT_FALSE(Lists(*sidewalk, *ramp));
  EXPECT_TRUE(sidewalk->IsDirty());
  sidewalk->Update();
  EXPECT_TRUE(RampRuns(*sidewalk).empty());

  history.Undo();
  EXPECT_TRUE(InScene(ramp));
  EXPECT_TRUE(Lists(*sidewalk, *ramp));
  EXPECT_TRUE(sidewalk->IsDirty());
  sidewalk->Update();
  ASSERT_EQ(RampRuns(*sidewalk).size(), 1u);
  ExpectNear(ramp->GetPlace().position, Point3(150, 0, 0));

  // Deleting the sidewalk takes its ramps along; undo brings both back.
  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{sidewalk}, 6046));
  EXPECT_FALSE(InScene(sidewalk));
  EXPECT_FALSE(InScene(ramp));
  history.Undo();
  EXPECT_TRUE(InScene(sidewalk));
  EXPECT_TRUE(InScene(ramp));
  EXPECT_TRUE(Lists(*sidewalk, *ramp));

  // A ramp deleted leaves the list.
  scene->DeleteObject(*ramp, true);
  EXPECT_TRUE(sidewalk->GetRampManager().GetRampRefs().empty());
}

TEST_F(CurbRampTest, CopiesGoOnlyOntoAHostWithinHalfAnInch) {
  Sidewalk* source = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0), 60);
  ASSERT_EQ(ramp->GetHost(), source);
  struct Case {
    const char* name;
    float offset;
    size_t copies;
  };
  const Case cases[] = {{"the same path", 0.0f, 1}, {"0.4 in away", 0.4f, 1}, {"an inch away", 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* other = static_cast<Sidewalk*>(table.CreateControl(kClassSidewalk));
    other->InitFromPoints({{0, 0, c.offset}, {300, 0, c.offset}}, LineKinds(2), false,
                          Sidewalk::ClassPropList());
    std::vector<CurbRamp*> copies;
    source->GetRampManager().CloneRampsOnto(other, copies);
    ASSERT_EQ(copies.size(), c.copies);
    if (copies.empty()) {
      EXPECT_TRUE(Spans(*other).empty());
      continue;
    }
    CurbRamp* copy = copies[0];
    EXPECT_EQ(copy->GetHost(), other);
    EXPECT_FALSE(InScene(copy));
    EXPECT_FLOAT_EQ(copy->GetWidth(), 60.0f);
    ExpectNear(copy->GetPlace().position, Point3(150, 0, c.offset));
    const std::vector<RampSpan> spans = Spans(*other);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].distance, 120.0f, 0.01f);
    // The source keeps only its own ramp.
    EXPECT_EQ(Spans(*source).size(), 1u);
  }
}

TEST_F(CurbRampTest, KeysComeBackAndALoadedRampFindsAHost) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  Sidewalk* other = AddSidewalk({{0, 0, 400}, {300, 0, 400}});
  CurbRamp* ramp = DropRamp(Point3(100, 0, 380), 48);
  ASSERT_EQ(ramp->GetHost(), other);
  const QStringList lines = SavedLines(*ramp);
  const QStringList keys{"Version", "Width", "Index", "Magic", "ID", "Dist", "Pos"};
  int from = lines.indexOf(QStringLiteral("Version=100"));
  ASSERT_GE(from, 0);
  for (const QString& key : keys) {
    const int at = lines.indexOf(QRegularExpression(key + QStringLiteral("=.*")), from);
    EXPECT_GE(at, from) << key.toStdString() << " missing or out of order";
    if (at >= from) from = at;
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("Width=48.000000")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Dist=%1").arg(100.0 / 300.0, 0, 'f', 6)));
  EXPECT_TRUE(lines.contains(QStringLiteral("Pos=100.000000,0.000000,400.000000")));

  // The stored host is not part of this load: the ramp takes the nearest
  // sidewalk from its stored place.
  auto* copy = static_cast<CurbRamp*>(table.CreateControl(kClassCurbRamp));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), other);
  EXPECT_TRUE(Lists(*other, *copy));
  EXPECT_FLOAT_EQ(copy->GetWidth(), 48.0f);
  ExpectNear(copy->GetPlace().position, Point3(100, 0, 400));
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));

  // With no sidewalk, curb or road in the design the ramp has no host and
  // is dropped after loading.
  history.Execute(
      std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{sidewalk, other}, 6046));
  auto* lost = static_cast<CurbRamp*>(table.CreateControl(kClassCurbRamp));
  LoadLines(*lost, lines);
  EXPECT_EQ(lost->GetHost(), nullptr);
  EXPECT_FALSE(lost->IsValid());
  EXPECT_EQ(lost->GetAttachment(), nullptr);
}

TEST_F(CurbRampTest, FindingAPlaceKeepsToTheDistanceLimit) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRampMgrBase& manager = sidewalk->GetRampManager();
  PathAttachment place;
  place.pointId = 7;
  Point3 found(1, 2, 3);
  // Beyond the distance limit.
  EXPECT_EQ(manager.FindRampPoint(Point3(150, 0, 200), 120, &place, 0, &found, 100.0f), kNoPlace);
  EXPECT_TRUE(place.host.IsNone());
  EXPECT_EQ(place.pointId, 0);
  ExpectNear(found, Point3(1, 2, 3));
  // Within it, and the answer is the 3-D distance.
  EXPECT_NEAR(manager.FindRampPoint(Point3(150, 0, 50), 120, &place, 0, &found, 100.0f), 50.0f,
              0.01f);
  EXPECT_EQ(place.host, ControlRef(sidewalk));
  // An object without a manager has none.
  EXPECT_EQ(GetCurbRampMgr(nullptr), nullptr);
  CurbRamp* ramp = NewRamp();
  EXPECT_EQ(GetCurbRampMgr(ramp), nullptr);
  // A ramp without a host answers the point it was given.
  Point3 snapped;
  ramp->SnapPoint(snapped, Point3(5, 6, 7), 0);
  ExpectNear(snapped, Point3(5, 6, 7));
  ramp->Rebuild();
  EXPECT_FALSE(ramp->GetBounds().IsValid());
}

namespace {

// A road in the scene: its ramps are copied onto the sidewalks it builds.
class RoadRampTest : public CurbRampTest {
 protected:
  RoadRampTest() { registry.Register(GetCreatorRoad()); }

  // A square road 600 across whose sidewalks run along the segments that
  // start at the points switched on.
  Road* AddRoad(const std::vector<float>& on) {
    const std::vector<Point3> square = {{0, 0, 0}, {0, 0, 600}, {600, 0, 600}, {600, 0, 0}};
    Shape shape(0);
    auto curve = std::make_unique<Curve>();
    const std::vector<int32_t> kinds(square.size(), kPointLine);
    curve->SetFromPositions(square, &kinds, true, kFacingLeave);
    for (size_t i = 0; i < square.size(); ++i)
      curve->points[i].params[Road::kParamSidewalkOn] = on[i];
    CurveList curves;
    curves.push_back(std::move(curve));
    shape.SetCurves(curves);
    auto* road = static_cast<Road*>(table.CreateControl(kClassRoad));
    road->InitFromShape(shape, kClassRoad, &Road::ClassPropList());
    scene->AddObject(*road, true);
    road->Update();
    return road;
  }

  static size_t RampsInBands(const Road& road) {
    size_t count = 0;
    for (const Sidewalk* sidewalk : road.GetSidewalks())
      count += sidewalk->MakeBuildInput().ramps.size();
    return count;
  }
};

}  // namespace

TEST_F(RoadRampTest, ARoadCopiesItsRampsOntoTheSidewalksThatCarryThem) {
  struct Case {
    const char* name;
    std::vector<float> on;
    size_t copies;
  };
  // The ramp sits on the segment from (0,0,0) to (0,0,600).
  const Case cases[] = {
      {"a sidewalk along the ramp's segment", {1, 0, 0, 0}, 1},
      {"sidewalks only along other segments", {0, 1, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road* road = AddRoad(c.on);
    ASSERT_FALSE(road->GetSidewalks().empty());
    CurbRamp* ramp = NewRamp();
    const std::vector<Object*> only{road};
    ramp->AttachTo(Point3(-10, 0, 300), 0, kNoPlace, &only);
    scene->AddObject(*ramp, true);
    ASSERT_EQ(ramp->GetHost(), road);
    EXPECT_EQ(GetCurbRampMgr(road), &road->GetRampManager());
    ExpectNear(ramp->GetPlace().position, Point3(0, 0, 300));
    EXPECT_TRUE(road->IsDirty());
    road->Update();
    ASSERT_EQ(road->GetRampClones().size(), c.copies);
    EXPECT_EQ(RampsInBands(*road), c.copies);
    for (CurbRamp* copy : road->GetRampClones()) {
      EXPECT_FALSE(InScene(copy));
      EXPECT_FLOAT_EQ(copy->GetWidth(), ramp->GetWidth());
      const Object* host = copy->GetHost();
      EXPECT_TRUE(std::find(road->GetSidewalks().begin(), road->GetSidewalks().end(), host) !=
                  road->GetSidewalks().end());
    }
    // The road leaves the scene with its sidewalks and copies; the next
    // case starts without it.
    scene->DeleteObject(*road, true);
    EXPECT_EQ(ramp->GetHost(), nullptr);
  }
}

namespace {

// What a ramp draws through its render context: the bands.
class BandRecorder : public DrawTarget {
 public:
  struct Band {
    Point3 from;
    Point3 to;
    float width;
    uint32_t colour;
  };
  BandRecorder() : previous_(SetDrawTargetResolver(&Resolve)) { current_ = this; }
  ~BandRecorder() override {
    SetDrawTargetResolver(previous_);
    current_ = nullptr;
  }
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(this); }

  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  Point2 Project(const Point3&) const override { return Point2(); }
  uint32_t ProjectPointToScreen(const Point3&, Point2&) const override { return 0; }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3& from, const Point3& to, float width, uint32_t colour) override {
    bands.push_back({from, to, width, colour});
  }
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<Band> bands;

 private:
  static DrawTarget* Resolve(RenderContext&) { return current_; }
  static inline BandRecorder* current_ = nullptr;
  DrawTargetResolver previous_ = nullptr;
};

}  // namespace

TEST_F(CurbRampTest, OnlyARampBeingMovedShowsItsEdge) {
  AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  BandRecorder recorder;
  ramp->DrawFootprint(recorder.Context());
  EXPECT_TRUE(recorder.bands.empty());

  ramp->BeginUpdate(5);
  ramp->DrawFootprint(recorder.Context());
  const std::vector<Point3>& edge = ramp->GetEdge().points;
  ASSERT_EQ(recorder.bands.size(), edge.size() - 1);
  for (size_t i = 0; i < recorder.bands.size(); ++i) {
    ExpectNear(recorder.bands[i].from, edge[i]);
    ExpectNear(recorder.bands[i].to, edge[i + 1]);
    EXPECT_FLOAT_EQ(recorder.bands[i].width, 6.0f);
    EXPECT_EQ(recorder.bands[i].colour, 0xFF288CFFu);
  }
  ramp->EndUpdate();
}

TEST_F(CurbRampTest, TheSelectingPickMeetsTheRampOverItsOutline) {
  AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  struct Case {
    const char* name;
    Point3 over;
    int viewKind;
    bool hit;
  };
  const Case cases[] = {
      {"over the ramp", {150, 0, 30}, 1, true},
      {"over the sidewalk beside it", {250, 0, 30}, 1, false},
      {"a plan-view pick", {150, 0, 30}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext pick;
    pick.Init(c.over + Point3(0, 500, 0), c.over - Point3(0, 500, 0), PickContext::kFiltered,
              nullptr, nullptr, nullptr, c.viewKind);
    ramp->HitTest(pick);
    EXPECT_EQ(pick.hasHit && pick.hitObject == ramp, c.hit);
    // Met over the band, 6 high, and 2 more towards the eye.
    if (c.hit) EXPECT_NEAR(pick.hitPoint.y, 8.0f, 0.01f);
  }
}

TEST_F(CurbRampTest, ARampKeepsItsHostWhileTheHostHasNoPath) {
  Sidewalk* sidewalk = AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  Shape& path = *sidewalk->GetShape();
  CurveList kept;
  kept.swap(path.curves);
  sidewalk->Rebuild();
  EXPECT_EQ(ramp->GetHost(), sidewalk);
  EXPECT_TRUE(Lists(*sidewalk, *ramp));
  EXPECT_TRUE(Spans(*sidewalk).empty());
  // The path back: the ramp is where it was.
  kept.swap(path.curves);
  ramp->ResetPointId();
  sidewalk->Rebuild();
  EXPECT_EQ(ramp->GetHost(), sidewalk);
  ExpectNear(ramp->GetPlace().position, Point3(150, 0, 0));
  EXPECT_EQ(Spans(*sidewalk).size(), 1u);
}

TEST_F(CurbRampTest, DamagedNumbersInTheFileReadAsZero) {
  AddSidewalk({{0, 0, 0}, {300, 0, 0}});
  CurbRamp* ramp = DropRamp(Point3(150, 0, 0));
  QStringList lines = SavedLines(*ramp);
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("Dist="))) line = QStringLiteral("Dist=nan");
    if (line.startsWith(QLatin1String("Pos="))) line = QStringLiteral("Pos=inf,0,nan");
  }
  auto* copy = static_cast<CurbRamp*>(table.CreateControl(kClassCurbRamp));
  LoadLines(*copy, lines);
  // Found again from the origin: the nearest place that keeps it inside.
  ASSERT_NE(copy->GetHost(), nullptr);
  ExpectNear(copy->GetPlace().position, Point3(60, 0, 0));
  EXPECT_TRUE(std::isfinite(copy->GetPlace().fraction));
}
