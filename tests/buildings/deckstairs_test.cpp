// Deck stairs: their file keys, the flight worked out for a height, where
// the opening sits on the deck's edge, and how the stairs stay on their
// deck while the deck changes.

#include "objects/buildings/deckstairs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairsbody.h"
#include "objects/buildings/deckstairslayout.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/squaredeck.h"
#include "util/materialslist.h"

namespace {

QString KeyOf(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }
QString ValueOf(const QStringList& lines, const QString& key) {
  for (const QString& line : lines)
    if (KeyOf(line) == key) return line.section(QLatin1Char('='), 1);
  return QStringLiteral("<missing>");
}

// The outline is walked facing up (its outside on the (-dz, 0, dx) side).
std::vector<Point3> FacingUp(std::vector<Point3> points) {
  if (!IsPolygonFacingUp(points)) std::reverse(points.begin(), points.end());
  return points;
}

// The stairs' model as a token: each build hands back fixed results.
class FakeStairsMaker : public DeckStairsBodyMaker {
 public:
  FakeStairsMaker() : previous_(SetMaker<DeckStairsBodyMaker>(this)) {}
  ~FakeStairsMaker() override { SetMaker<DeckStairsBodyMaker>(previous_); }
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  void Build(DeckStairs& stairs, Deck&, Model&) override {
    ++builds;
    stairs.SetBuildResults(3, 21.0f, {{Point3(0, 24, 11), Point3(36, 24, 11)}}, railing, skirting);
  }
  void SetRootMatrix(Model&, const Matrix4&) override {}
  void SetFrameVisible(Model&, bool) override {}
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(DeckStairs&, Model&, std::vector<Resource*>&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  int PartIdOfMesh(const Mesh&) const override { return 0; }

  int builds = 0;
  float railing = 40.0f;
  float skirting = 12.0f;

 private:
  int token_ = 0;
  DeckStairsBodyMaker* previous_ = nullptr;
};

// What the plan drawing draws: bands and plan curves.
class PlanRecorder : public DrawTarget {
 public:
  struct Curve {
    std::vector<Point3> points;
    bool closed;
    uint32_t colour;
  };
  PlanRecorder() : previous_(SetDrawTargetResolver(&Resolve)) { current_ = this; }
  ~PlanRecorder() override {
    SetDrawTargetResolver(previous_);
    current_ = nullptr;
  }
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(this); }

  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return view; }
  Point2 Project(const Point3&) const override { return Point2(); }
  uint32_t ProjectPointToScreen(const Point3&, Point2&) const override { return 0; }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool, uint32_t colour) override {
    curves.push_back({std::vector<Point3>(points, points + count), closed, colour});
  }
  void DrawBand(const Point3&, const Point3&, float width, uint32_t colour) override {
    bandColours.push_back(colour);
    bandWidth = width;
  }
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  int view = kViewModePlan;
  std::vector<Curve> curves;
  std::vector<uint32_t> bandColours;
  float bandWidth = 0.0f;

 private:
  static DrawTarget* Resolve(RenderContext&) { return current_; }
  static inline PlanRecorder* current_ = nullptr;
  DrawTargetResolver previous_ = nullptr;
};

class DeckStairsTest : public testing::Test {
 protected:
  DeckStairsTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorDeck());
    registry.Register(GetCreatorDeckStairs());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~DeckStairsTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // A square deck from (x, z) with the side, its decking at the elevation.
  Deck* AddDeck(float x, float z, float side, float elevation) {
    Deck* deck = MakeSquareDeck(table, x, z, side, elevation);
    scene->AddObject(*deck, true);
    return deck;
  }

  DeckStairs* NewStairs() {
    auto* stairs = static_cast<DeckStairs*>(table.CreateControl(kClassDeckStairs));
    stairs->ApplyDefaults(DeckStairs::ClassPropList());
    return stairs;
  }

  // New stairs hung from the deck at the point nearest to `at`.
  DeckStairs* AddStairs(Deck& deck, const Point3& at) {
    DeckStairs* stairs = NewStairs();
    const std::vector<Object*> only{&deck};
    stairs->AttachTo(at, 0, Deck::kNoEdgePoint, &only);
    scene->AddObject(*stairs, true);
    return stairs;
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- The flight.

TEST(DeckStairsFlight, RisersAndTreadsForAHeight) {
  struct Case {
    float height, rise, run;
    int risers;
    float riserHeight;
    int treads;  // after keeping one
    float totalRun;
  };
  const Case cases[] = {
      {30.0f, 7.0f, 11.0f, 5, 6.0f, 4, 44.0f},
      {36.0f, 7.0f, 11.0f, 6, 6.0f, 5, 55.0f},
      {35.0f, 7.0f, 10.0f, 5, 7.0f, 4, 40.0f},
      // One rise or less: one riser of the whole height and still a tread.
      {7.0f, 7.0f, 11.0f, 1, 7.0f, 1, 0.0f},
      {4.0f, 7.0f, 11.0f, 1, 4.0f, 1, 0.0f},
      {7.02f, 7.0f, 11.0f, 2, 3.51f, 1, 11.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " rise " << c.rise);
    StairsFlight flight = CountStairRisers(c.height, c.rise, c.run);
    KeepOneTread(flight);
    EXPECT_EQ(flight.risers, c.risers);
    EXPECT_NEAR(flight.riserHeight, c.riserHeight, 1e-4f);
    EXPECT_EQ(flight.treads, c.treads);
    EXPECT_NEAR(flight.totalRun, c.totalRun, 1e-4f);
  }
}

TEST(DeckStairsFlight, DamagedValuesGiveABoundedFlight) {
  // A rise of nothing, or values that are no numbers, from a damaged file
  // must not ask for an endless flight.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 1e30f;
  struct Case {
    float height, rise, run;
  };
  const Case cases[] = {{36.0f, 0.0f, 11.0f}, {36.0f, -7.0f, 11.0f}, {nan, 7.0f, 11.0f},
                        {36.0f, nan, 11.0f},  {huge, 7.0f, 11.0f},   {huge, 0.0001f, nan}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.rise << " " << c.run);
    const StairsFlight flight = CountStairRisers(c.height, c.rise, c.run);
    EXPECT_GE(flight.risers, 1);
    EXPECT_LE(flight.risers, kMaxStairRisers);
    EXPECT_TRUE(std::isfinite(flight.riserHeight));
    EXPECT_TRUE(std::isfinite(flight.totalRun));
  }
}

TEST(DeckStairsFlight, InsideCornerCutsTheRunToWholeTreads) {
  // An opening that bends round the inside corner of an L-shaped deck: the
  // flights off its first and its last segment head into the same corner
  // of the yard.
  StairsFlight flight;
  flight.risers = 11;
  flight.riserHeight = 6.0f;
  flight.treads = 10;
  flight.totalRun = 110.0f;
  const std::vector<Point3> edge{Point3(0, 30, 60), Point3(0, 30, 0), Point3(60, 30, 0)};
  LimitRunAtInsideCorner(edge, 11.0f, flight);
  // The outward lines meet 60 from each end; the corner's half angle is 45
  // degrees, so the run stops 24 short: 36, three whole treads.
  EXPECT_EQ(flight.treads, 3);
  EXPECT_FLOAT_EQ(flight.totalRun, 33.0f);

  // A straight opening and an outside corner leave the run alone.
  StairsFlight straight = flight;
  straight.treads = 10;
  straight.totalRun = 110.0f;
  LimitRunAtInsideCorner({Point3(0, 30, 0), Point3(30, 30, 0), Point3(60, 30, 0)}, 11.0f, straight);
  EXPECT_EQ(straight.treads, 10);
  StairsFlight outside = straight;
  LimitRunAtInsideCorner({Point3(60, 30, 0), Point3(0, 30, 0), Point3(0, 30, 60)}, 11.0f, outside);
  EXPECT_EQ(outside.treads, 10);

  // However tight the corner, one tread stays.
  StairsFlight tight = straight;
  LimitRunAtInsideCorner({Point3(0, 30, 5), Point3(0, 30, 0), Point3(5, 30, 0)}, 11.0f, tight);
  EXPECT_EQ(tight.treads, 1);
  EXPECT_FLOAT_EQ(tight.totalRun, 11.0f);
}

TEST(DeckStairsFlight, AutomaticHeightIsTheDeepestDropInFront) {
  const std::vector<Point3> edge{Point3(0, 40, 0), Point3(36, 40, 0)};
  // Nothing below: one rise.
  EXPECT_FLOAT_EQ(
      ComputeStairsAutoHeight(edge, false, 7.0f, 11.0f,
                              [](const Point3&, const Point3&, Point3&) { return false; }),
      7.0f);
  // Ground at 10 under one end, at 4 under the other; every probe runs down
  // and out of the deck.
  std::vector<Point3> probedTowards;
  const float height = ComputeStairsAutoHeight(
      edge, false, 7.0f, 11.0f, [&](const Point3& from, const Point3& to, Point3& hit) {
        probedTowards.push_back(to - from);
        hit = Point3(from.x, from.x < 1.0f ? 10.0f : 4.0f, from.z);
        return true;
      });
  EXPECT_FLOAT_EQ(height, 36.0f);
  ASSERT_EQ(probedTowards.size(), 2u);
  for (const Point3& d : probedTowards) {
    EXPECT_LT(d.y, 0.0f);
    // Outside of an edge running along +x lies towards +z.
    EXPECT_GT(d.z, 0.0f);
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
  }
}

// ---- The opening.

TEST(DeckStairsOpening, SplitsTheOutlineAroundTheEdgePoint) {
  const std::vector<Point3> square =
      FacingUp({Point3(0, 30, 0), Point3(120, 30, 0), Point3(120, 30, 120), Point3(0, 30, 120)});
  struct Case {
    const char* name;
    Point3 at;
    float width;
    bool whole;
    size_t coveredPoints;
  };
  const Case cases[] = {
      {"middle of an edge", Point3(60, 0, -10), 36.0f, false, 2},
      {"round a corner", Point3(115, 0, -5), 36.0f, false, 3},
      {"round two corners", Point3(60, 0, -5), 200.0f, false, 4},
      // Wider than the perimeter less 1: the whole outline.
      {"whole outline", Point3(60, 0, -5), 480.0f, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> outline = square;
    std::vector<int32_t> data;
    std::vector<uint8_t> inserted;
    std::vector<int32_t> starts;
    std::vector<int32_t> ends;
    const bool whole = SplitOutlineAtOpening(outline, c.at, c.width, data, inserted, starts, ends);
    EXPECT_EQ(whole, c.whole);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(data.size(), outline.size());
    ASSERT_EQ(inserted.size(), outline.size());
    const std::vector<Point3> edge = CoveredEdgeOf(outline, starts[0], ends[0], whole);
    EXPECT_EQ(edge.size(), c.coveredPoints);
    if (!whole) {
      // The opening is as wide as the stairs, measured along the edge.
      EXPECT_NEAR(PolylineLengthOf(edge, false), c.width, 1e-3f);
      EXPECT_EQ(inserted[static_cast<size_t>(starts[0])], 1);
      EXPECT_EQ(inserted[static_cast<size_t>(ends[0])], 1);
    }
  }
}

TEST(DeckStairsOpening, EarlierOpeningsMoveWithTheInsertedPoints) {
  // The deck's railing splits its outline once per stairs object: indices
  // stored by an earlier split must still name their points.
  std::vector<Point3> outline =
      FacingUp({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120), Point3(0, 0, 120)});
  std::vector<int32_t> data{10, 11, 12, 13};
  std::vector<uint8_t> inserted;
  std::vector<int32_t> starts;
  std::vector<int32_t> ends;
  ASSERT_FALSE(
      SplitOutlineAtOpening(outline, Point3(60, 0, 130), 24.0f, data, inserted, starts, ends));
  const Point3 firstStart = outline[static_cast<size_t>(starts[0])];
  const Point3 firstEnd = outline[static_cast<size_t>(ends[0])];
  ASSERT_FALSE(
      SplitOutlineAtOpening(outline, Point3(60, 0, -10), 24.0f, data, inserted, starts, ends));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR((outline[static_cast<size_t>(starts[0])] - firstStart).Length(), 0.0f, 1e-4f);
  EXPECT_NEAR((outline[static_cast<size_t>(ends[0])] - firstEnd).Length(), 0.0f, 1e-4f);
  // A new point repeats the data of the point before it.
  ASSERT_EQ(data.size(), outline.size());
  for (size_t i = 1; i < outline.size(); ++i)
    if (inserted[i]) EXPECT_EQ(data[i], data[i - 1]);
}

// ---- Keys and properties.

TEST_F(DeckStairsTest, SavesItsKeysInOrderWithTheDefaults) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  const QStringList lines = SavedLines(*stairs);
  QStringList keys;
  for (const QString& line : lines.mid(lines.indexOf(QStringLiteral("Version=201"))))
    keys.append(KeyOf(line));
  const QStringList material{"Version",   "Material",  "MatSize",   "MatAngle",
                             "MatOffset", "Shininess", "EnableBump"};
  QStringList expected{"Version",     "Width",        "Rise",         "Run",
                       "AutoHeight",  "Height",       "LeftRailing",  "RightRailing",
                       "Index",       "Magic",        "ID",           "Dist",
                       "Pos",         "TreadUseDeck", "RiserUseDeck", "StringerUseDeck",
                       "HideGapLines"};
  for (int i = 0; i < 3; ++i) expected += material;
  expected += QStringList{"AddSkirting", "RoundNosing"};
  EXPECT_EQ(keys, expected);
  const QStringList options = lines.mid(lines.indexOf(QStringLiteral("Version=201")));
  EXPECT_EQ(ValueOf(options, QStringLiteral("Width")).toFloat(), 36.0f);
  EXPECT_EQ(ValueOf(options, QStringLiteral("Rise")).toFloat(), 7.0f);
  EXPECT_EQ(ValueOf(options, QStringLiteral("Run")).toFloat(), 11.0f);
  EXPECT_EQ(ValueOf(options, QStringLiteral("Height")).toFloat(), 36.0f);
  EXPECT_EQ(ValueOf(options, QStringLiteral("HideGapLines")), QStringLiteral("0"));
  EXPECT_EQ(ValueOf(options, QStringLiteral("RoundNosing")), QStringLiteral("1"));
  EXPECT_EQ(ValueOf(options, QStringLiteral("Material")),
            QStringLiteral("data\\deck_fence\\wood8.jpg"));
}

TEST_F(DeckStairsTest, OlderDesignsReadTheirOwnKeys) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  struct Case {
    const char* name;
    QStringList lines;
    bool treadUseDeck, riserUseDeck;
    QString riserTexture;
    Point3 edgePoint;
    // The skirting and nosing switches came with version 200; an older
    // design leaves them as a new object has them.
    bool addSkirting, roundNosing;
  };
  const QString wood = QStringLiteral("data\\deck_fence\\wood8.jpg");
  const Case cases[] = {
      {"version 0: the point from the placement",
       {"Xform=1,0,0,0,0,1,0,0,0,0,1,0,100,0,-3,1", "Width=48", "AddSkirting=1", "RoundNosing=0"},
       true,
       true,
       wood,
       Point3(100, 0, -3),
       false,
       true},
      {"version 200: one use-deck flag for all three",
       {"Version=200", "Width=48", "Pos=40,0,-2", "UseDeckMaterial=0",
        "TreadTex=data\\deck_fence\\wood1.jpg", "RiserTex=data\\deck_fence\\wood2.jpg",
        "AddSkirting=1", "RoundNosing=0"},
       false,
       false,
       QStringLiteral("data\\deck_fence\\wood2.jpg"),
       Point3(40, 0, -2),
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* stairs = static_cast<DeckStairs*>(table.CreateControl(kClassDeckStairs));
    LoadLines(*stairs, c.lines);
    EXPECT_EQ(stairs->GetWidth(), 48.0f);
    EXPECT_EQ(stairs->GetTreadUseDeck(), c.treadUseDeck);
    EXPECT_EQ(stairs->GetRiserUseDeck(), c.riserUseDeck);
    EXPECT_EQ(stairs->GetStringerUseDeck(), c.riserUseDeck);
    EXPECT_EQ(stairs->GetRiserMaterial().GetTextureName(), c.riserTexture);
    EXPECT_EQ(stairs->GetAddSkirting(), c.addSkirting);
    EXPECT_EQ(stairs->GetRoundNosing(), c.roundNosing);
    // The stored point finds the deck the stairs hang from.
    EXPECT_EQ(stairs->GetDeck(), deck);
    EXPECT_NEAR(stairs->GetEdgePoint().pos.x, c.edgePoint.x, 1e-3f);
    EXPECT_NEAR(stairs->GetEdgePoint().pos.z, 0.0f, 1e-3f);
    table.DestroyControl(stairs);
  }
}

TEST_F(DeckStairsTest, DamagedOrTypedSizesStayWithinThePanelsLimits) {
  // A rise, run or height beyond what the panel takes would ask for a flight
  // and railing of unbounded size: they are held to the panel's largest,
  // while values inside the limits are kept as they are.
  AddDeck(0, 0, 240, 30);
  struct Case {
    const char* rise;
    const char* run;
    const char* height;
    float wantRise, wantRun, wantHeight;
  };
  const Case cases[] = {
      {"1e30", "5000", "1e9", DeckStairs::kMaxRise, DeckStairs::kMaxRun, DeckStairs::kMaxHeight},
      {"36.5", "36.01", "600.5", DeckStairs::kMaxRise, DeckStairs::kMaxRun,
       DeckStairs::kMaxHeight},
      {"6.5", "12", "42", 6.5f, 12.0f, 42.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rise << " " << c.run << " " << c.height);
    auto* loaded = static_cast<DeckStairs*>(table.CreateControl(kClassDeckStairs));
    LoadLines(*loaded, {QStringLiteral("Version=201"), QStringLiteral("Width=48"),
                        QStringLiteral("Rise=") + QLatin1String(c.rise),
                        QStringLiteral("Run=") + QLatin1String(c.run),
                        QStringLiteral("Height=") + QLatin1String(c.height),
                        QStringLiteral("Pos=40,0,-2")});
    EXPECT_EQ(loaded->GetRise(), c.wantRise);
    EXPECT_EQ(loaded->GetRun(), c.wantRun);
    EXPECT_EQ(loaded->GetHeight(), c.wantHeight);
    table.DestroyControl(loaded);

    DeckStairs* typed = NewStairs();
    typed->SetProp(DeckStairs::kPropRise, QLatin1String(c.rise));
    typed->SetProp(DeckStairs::kPropRun, QLatin1String(c.run));
    typed->SetProp(DeckStairs::kPropHeight, QLatin1String(c.height));
    EXPECT_EQ(typed->GetRise(), c.wantRise);
    EXPECT_EQ(typed->GetRun(), c.wantRun);
    EXPECT_EQ(typed->GetHeight(), c.wantHeight);
    table.DestroyControl(typed);
  }
}

TEST_F(DeckStairsTest, EditedValuesComeBackThroughTheDesignFile) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  const struct {
    int id;
    const char* text;
  } edits[] = {{DeckStairs::kPropWidth, "60"},
               {DeckStairs::kPropRise, "6.5"},
               {DeckStairs::kPropRun, "12"},
               {DeckStairs::kPropAutoHeight, "0"},
               {DeckStairs::kPropHeight, "42"},
               {DeckStairs::kPropLeftRailing, "0"},
               {DeckStairs::kPropAddSkirting, "0"},
               {DeckStairs::kPropRoundNosing, "0"},
               {DeckStairs::kPropRiserUseDeck, "0"},
               {DeckStairs::kPropHideGapLines, "1"},
               {DeckStairs::kPropTreadMaterial, "data\\deck_fence\\wood3.jpg"}};
  for (const auto& edit : edits) stairs->SetProp(edit.id, QString::fromLatin1(edit.text));

  // The copy is read with the deck the stream has already made.
  const QStringList lines = SavedLines(*stairs);
  auto* copy = static_cast<DeckStairs*>(table.CreateControl(kClassDeckStairs));
  {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    reader.RegisterLoadedControl(ControlRef(deck), deck);
    copy->Load(reader);
  }
  for (const auto& edit : edits) {
    QString a;
    QString b;
    stairs->GetProp(edit.id, a);
    copy->GetProp(edit.id, b);
    EXPECT_EQ(a, b) << "property " << edit.id;
  }
  EXPECT_EQ(copy->GetDeck(), deck);
  EXPECT_TRUE(deck->HasStairs(copy));
  EXPECT_EQ(SavedLines(*copy), lines);
}

TEST_F(DeckStairsTest, StairsStoredBeforeTheirDeckFindItAfterTheBlock) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  const QStringList lines = SavedLines(*stairs);
  scene->DetachObject(*deck, true);
  // Read while no deck is there: not attached yet, but not given up.
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  auto* copy = static_cast<DeckStairs*>(table.CreateControl(kClassDeckStairs));
  copy->Load(reader);
  EXPECT_FALSE(copy->IsValid());
  // The deck is read after the stairs; the block ends.
  scene->AddObject(*deck, true);
  copy->RemapRefs(reader);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_EQ(copy->GetDeck(), deck);
}

TEST_F(DeckStairsTest, TotalHeightShowsTheHeightFoundWhileAutomatic) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  stairs->SetProp(DeckStairs::kPropHeight, QStringLiteral("48"));
  stairs->SetBuildResults(5, 30.0f, {}, 0.0f, 0.0f);
  auto shown = [&] {
    PropRecordList list;
    stairs->GetProps(list);
    return list.GetFloat(DeckStairs::kPropHeight, -1.0f);
  };
  EXPECT_FLOAT_EQ(shown(), 30.0f);
  QString stored;
  stairs->GetProp(DeckStairs::kPropHeight, stored);
  EXPECT_FLOAT_EQ(stored.toFloat(), 48.0f);
  stairs->SetProp(DeckStairs::kPropAutoHeight, QStringLiteral("0"));
  EXPECT_FLOAT_EQ(shown(), 48.0f);
  EXPECT_FLOAT_EQ(stairs->ComputeHeight(), 48.0f);
}

TEST_F(DeckStairsTest, UnknownIdsChangeNothing) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  const QStringList before = SavedLines(*stairs);
  stairs->SetProp(99, QStringLiteral("5"));
  stairs->SetProp(DeckStairs::kPropTitle, QStringLiteral("1"));
  EXPECT_EQ(SavedLines(*stairs), before);
}

TEST_F(DeckStairsTest, MirroringSwapsTheRailings) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(60, 0, -20));
  stairs->SetProp(DeckStairs::kPropLeftRailing, QStringLiteral("0"));
  const float dist = stairs->GetEdgePoint().dist;
  stairs->Flip();
  EXPECT_TRUE(stairs->GetLeftRailing());
  EXPECT_FALSE(stairs->GetRightRailing());
  EXPECT_FLOAT_EQ(stairs->GetEdgePoint().dist, 1.0f - dist);
  stairs->BakeTransform(Matrix4());
  EXPECT_FALSE(stairs->GetLeftRailing());
  EXPECT_TRUE(stairs->GetRightRailing());
}

// ---- Attachment.

TEST_F(DeckStairsTest, TheNearestDeckTakesTheStairsAndOfTwoEquallyNearTheLower) {
  Deck* high = AddDeck(0, 0, 100, 40);
  Deck* low = AddDeck(200, 0, 100, 20);
  const std::vector<Object*> both{high, low};
  DeckStairs* stairs = NewStairs();
  // 50 from each deck's nearest edge.
  stairs->AttachTo(Point3(150, 0, 50), 0, Deck::kNoEdgePoint, &both);
  EXPECT_EQ(stairs->GetDeck(), low);
  EXPECT_TRUE(low->HasStairs(stairs));
  // Nearer to the high deck.
  stairs->AttachTo(Point3(110, 0, 50), 0, Deck::kNoEdgePoint, &both);
  EXPECT_EQ(stairs->GetDeck(), high);
  EXPECT_FALSE(low->HasStairs(stairs));
  EXPECT_TRUE(high->HasStairs(stairs));
  // Out of reach: detached.
  stairs->AttachTo(Point3(150, 0, 50), 0, 10.0f, &both);
  EXPECT_EQ(stairs->GetDeck(), nullptr);
  EXPECT_FALSE(high->HasStairs(stairs));
  table.DestroyControl(stairs);
}

TEST_F(DeckStairsTest, StairsFollowTheirDeckThroughEdits) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(60, 0, -20));
  ASSERT_EQ(stairs->GetDeck(), deck);
  EXPECT_NEAR(stairs->GetEdgePoint().pos.x, 60.0f, 1e-3f);
  ASSERT_EQ(stairs->GetCoveredEdge().size(), 2u);
  EXPECT_NEAR(stairs->GetCoveredEdge().front().y, 30.0f, 1e-3f);

  // The deck moves and rises: the stairs keep their place on its edge.
  Matrix4 moved;
  moved.SetTranslation(Point3(100, 0, 0));
  deck->SetMatrix(moved);
  deck->SetProp(Deck::kPropElevation, QStringLiteral("45"));
  deck->Rebuild();
  stairs->FollowDeck();
  EXPECT_NEAR(stairs->GetEdgePoint().pos.x, 160.0f, 1e-3f);
  EXPECT_NEAR(stairs->GetCoveredEdge().front().y, 45.0f, 1e-3f);
  EXPECT_NEAR(PolylineLengthOf(stairs->GetCoveredEdge(), false), 36.0f, 1e-3f);

  // A new outline point: the stairs find their place again by position.
  const Point3 before = stairs->GetEdgePoint().pos;
  deck->InsertSubObject(Point3(200, 0, 0), -1, nullptr);
  EXPECT_EQ(stairs->GetEdgePoint().id, -1);
  deck->Rebuild();
  stairs->FollowDeck();
  EXPECT_NE(stairs->GetEdgePoint().id, -1);
  EXPECT_NEAR((stairs->GetEdgePoint().pos - before).Length(), 0.0f, 1e-3f);

  // Taken out of the scene (a delete) and put back (its undo).
  scene->DetachObject(*stairs, true);
  EXPECT_FALSE(deck->HasStairs(stairs));
  scene->AddObject(*stairs, true);
  EXPECT_TRUE(deck->HasStairs(stairs));
  EXPECT_EQ(stairs->GetDeck(), deck);
}

TEST_F(DeckStairsTest, StairsWiderThanTheDeckRunRoundIt) {
  Deck* deck = AddDeck(0, 0, 120, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(60, 0, -20));
  stairs->SetProp(DeckStairs::kPropWidth, QStringLiteral("500"));
  EXPECT_TRUE(stairs->CoversWholeOutline());
  EXPECT_EQ(stairs->GetCoveredEdge().size(), 4u);
  stairs->SetProp(DeckStairs::kPropWidth, QStringLiteral("36"));
  EXPECT_FALSE(stairs->CoversWholeOutline());
}

TEST_F(DeckStairsTest, OwnEditsRebuildTheDeckButFollowingItDoesNot) {
  FakeStairsMaker maker;
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  deck->Rebuild();
  const float deckRailing = deck->GetOwnRailingLength();
  const float deckSkirting = deck->GetOwnSkirtingArea();

  // Following the deck's rebuild: the stairs' railing and skirting join the
  // deck's totals and the deck is not asked to rebuild again, so the two
  // never keep each other rebuilding. However often either side rebuilds,
  // each piece is counted once.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    stairs->FollowDeck();
    EXPECT_FALSE(deck->NeedsRebuild());
    EXPECT_FLOAT_EQ(deck->GetRailingLength(), deckRailing + maker.railing);
    EXPECT_FLOAT_EQ(deck->GetSkirtingArea(), deckSkirting + maker.skirting);
  }
  deck->Rebuild();
  EXPECT_FLOAT_EQ(deck->GetRailingLength(), deck->GetOwnRailingLength() + maker.railing);
  EXPECT_EQ(stairs->GetTreadCount(), 3);
  EXPECT_FLOAT_EQ(stairs->GetEffectiveHeight(), 21.0f);

  // The deck filed again after its rebuild marks the stairs standing in its
  // cells: they follow it the same way.
  const int followed = maker.builds;
  stairs->SetFlags(kObjectSurfaceChanged, true);
  stairs->Update();
  EXPECT_GT(maker.builds, followed);
  EXPECT_FALSE(deck->NeedsRebuild());

  // An edit of the stairs moves the opening: the deck rebuilds its railing.
  const int builds = maker.builds;
  stairs->SetProp(DeckStairs::kPropWidth, QStringLiteral("48"));
  EXPECT_GT(maker.builds, builds);
  EXPECT_TRUE(deck->NeedsRebuild());

  // While the stairs are dragged only their place follows.
  deck->Rebuild();
  stairs->BeginUpdate(1);
  const int dragged = maker.builds;
  Matrix4 at;
  at.SetTranslation(Point3(60, 0, -20));
  stairs->SetMatrix(at);
  EXPECT_EQ(maker.builds, dragged);
  stairs->EndUpdate();
  EXPECT_GT(maker.builds, dragged);
  EXPECT_NEAR(stairs->GetEdgePoint().pos.x, 60.0f, 1e-3f);
}

TEST_F(DeckStairsTest, MaterialsListCountsTheSteps) {
  FakeStairsMaker maker;
  Deck* deck = AddDeck(0, 0, 240, 30);
  AddStairs(*deck, Point3(120, 0, -20));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  const MaterialsItem* item = nullptr;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& entry : category.items)
      if (entry.category == platform::LoadString(6064) &&
          entry.kindDescription == platform::LoadString(6615))
        item = &entry;
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->quantity, 3.0f);
  EXPECT_EQ(item->unitName, platform::LoadString(6105));
  // The treads show the deck's boards.
  EXPECT_EQ(item->source, deck->GetBoardsMaterial().GetTextureName());
}

TEST_F(DeckStairsTest, PlanLinesShowTheStepsAndWhilePlacingTheOpening) {
  FakeStairsMaker maker;
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  PlanRecorder recorder;
  stairs->DrawPlanLines(recorder.Context(), false);
  EXPECT_TRUE(recorder.bandColours.empty());
  ASSERT_EQ(recorder.curves.size(), 1u);
  EXPECT_EQ(recorder.curves[0].colour, DeckStairs::kStepLineColour);
  EXPECT_FALSE(recorder.curves[0].closed);
  // Drawn just above the step.
  EXPECT_FLOAT_EQ(recorder.curves[0].points[0].y, 25.0f);

  // Placing: the covered edge wide and red; in the perspective view only
  // that.
  recorder.curves.clear();
  recorder.view = kViewModePerspective;
  stairs->DrawPlanLines(recorder.Context(), true);
  ASSERT_FALSE(recorder.bandColours.empty());
  EXPECT_EQ(recorder.bandColours[0], DeckStairs::kPlacingColour);
  EXPECT_FLOAT_EQ(recorder.bandWidth, DeckStairs::kPlacingLineWidth);
  EXPECT_TRUE(recorder.curves.empty());
}

TEST_F(DeckStairsTest, EachPartShowsTheDecksTextureOrItsOwn) {
  Deck* deck = AddDeck(0, 0, 240, 30);
  DeckStairs* stairs = AddStairs(*deck, Point3(120, 0, -20));
  const QString own = QStringLiteral("data\\deck_fence\\wood3.jpg");
  for (int id : {DeckStairs::kPropTreadMaterial, DeckStairs::kPropRiserMaterial,
                 DeckStairs::kPropStringerMaterial})
    stairs->SetProp(id, own);
  stairs->SetProp(DeckStairs::kPropTreadMaterial + 1, QStringLiteral("48"));
  struct Case {
    const char* name;
    bool useDeck;
    bool hideGaps;
    QString tread, riser, stringer;
  };
  const Case cases[] = {
      {"the deck's", true, false, deck->GetBoardsMaterial().GetTextureName(),
       deck->GetDeckingTexture(), deck->GetFrameTexture()},
      {"own, boards without gaps", false, true, own, own, own},
      {"own, with the board gaps", false, false, GetBoardsTexture(own), own, own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString flag = c.useDeck ? QStringLiteral("1") : QStringLiteral("0");
    stairs->SetProp(DeckStairs::kPropTreadUseDeck, flag);
    stairs->SetProp(DeckStairs::kPropRiserUseDeck, flag);
    stairs->SetProp(DeckStairs::kPropStringerUseDeck, flag);
    stairs->SetProp(DeckStairs::kPropHideGapLines, c.hideGaps ? "1" : "0");
    EXPECT_EQ(stairs->GetTreadTexture(), c.tread);
    EXPECT_EQ(stairs->GetRiserTexture(), c.riser);
    EXPECT_EQ(stairs->GetStringerTexture(), c.stringer);
    // The boards the treads show keep the tread material's size.
    EXPECT_EQ(stairs->GetBoardsMaterial().GetTextureName(), c.tread);
    EXPECT_FLOAT_EQ(stairs->GetBoardsMaterial().GetSize(), 48.0f);
  }
}

}  // namespace
