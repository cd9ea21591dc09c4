// Pool seats and pool stairs: what a new one holds, the add tool's options
// and the panel's records, the property edits, the file keys of every
// version, the place the build gives them (in a pool or on the ground),
// the rebuild triggers and picking.

#include "objects/water/poolseat.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/objectmaterial.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "objects/water/poolseatbody.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// A maker that builds nothing: each build answers with the reference
// height, pool and plan lines set here, and records what it was asked.
class FakeSeatMaker : public PoolSeatBodyMaker {
 public:
  // Registers itself and remembers the maker it replaces, which the destructor puts back. Nested
  // makers must therefore be destroyed in the reverse order of their creation.
  FakeSeatMaker() : previous_(SetMaker<PoolSeatBodyMaker>(this)) {}
  ~FakeSeatMaker() override { SetMaker<PoolSeatBodyMaker>(previous_); }

  // Hands out the address of an int member as a model. It serves as a non-null token shared by the
  // seats of a test and must not be read through; the methods below ignore it.
  Model* TakeModel(const QString& name) override {
    names.push_back(name);
    return reinterpret_cast<Model*>(&modelStorage_);
  }
  void ReleaseModel(Model*) override { ++released; }
  // The answers are read from the members at the moment of the build. A test therefore sets them
  // before the step that triggers a rebuild; changing them afterwards has no effect on a seat
  // until it is built again.
  void Build(PoolSeatBase&, const PoolSeatBuild& build, Model&, PoolSeatBuilt& out) override {
    builds.push_back(build);
    out.referenceHeight = referenceHeight;
    out.pool = pool;
    out.planLines = planLines;
  }
  void DeleteSolid(PoolSeatSolid*) override {}
  bool GetModelBounds(Model&, BoundingBox& out) override {
    // A box with min.x above max.x means that the model has no bounds. The caller then gets false
    // and out is left as it was.
    if (modelBox.min.x > modelBox.max.x) return false;
    out = modelBox;
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return part; }
  void AddToRenderBatch(Model&, RenderBatch&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(PoolSeatBase&, Model&, std::vector<Resource*>&) override {}
  void CollectAreas(Model&, std::vector<PoolSeatArea>& out) override { out = areas; }

  float referenceHeight = 0.0f;
  ControlRef pool;
  std::vector<std::vector<Point3>> planLines;
  BoundingBox modelBox;
  std::vector<PoolSeatArea> areas;
  // The part id every bound material carries.
  int part = 0;
  // Requests in the order they came, from whichever seat was built; back() is the latest one, so a
  // test with several objects must read it straight after the edit it is about.
  std::vector<PoolSeatBuild> builds;
  std::vector<QString> names;
  int released = 0;

 private:
  PoolSeatBodyMaker* previous_;
  int modelStorage_ = 0;
};

// A square with sides of 48, running along z first, which is clockwise seen from above with x to
// the right and z up.
const std::vector<Point3> kSquare{Point3(0, 0, 0), Point3(0, 0, 48), Point3(48, 0, 48),
                                  Point3(48, 0, 0)};

// Works without a scene or control table: the tests own their objects through local pointers,
// which die before the fixture and so before the maker that has to release their models.
class PoolSeatTest : public testing::Test {
 protected:
  // Gives a bare object without an outline, numbered from 101 on. Its depth, and the stairs' step
  // count, are still 0, unlike those of a drawn one.
  template <class T>
  std::unique_ptr<T> Make() {
    return std::make_unique<T>(++nextId_, 1);
  }
  // Goes the way the add tool does: InitFromPoints takes the values from the class's shared option
  // list and builds the object, so the result depends on what that list holds at the time.
  template <class T>
  std::unique_ptr<T> Drawn(const std::vector<Point3>& points = kSquare) {
    auto object = Make<T>();
    object->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    return object;
  }

  static std::vector<int> RecordIds(const PropRecordList& list) {
    std::vector<int> ids;
    for (const PropRecord& record : list.Records()) ids.push_back(record.id);
    return ids;
  }

  FakeApp app;
  FakeSeatMaker maker;
  int nextId_ = 100;
};

TEST_F(PoolSeatTest, NewSeatsAndStairsHoldTheirMaterialsAndFlags) {
  auto seat = Make<PoolSeat>();
  auto stairs = Make<PoolStairs>();
  // Both classes are checked through their base, because these starting values are common to them.
  // What differs, the band materials and the class ids, follows after the loop.
  for (PoolSeatBase* object : {static_cast<PoolSeatBase*>(seat.get()),
                               static_cast<PoolSeatBase*>(stairs.get())}) {
    SCOPED_TRACE(object->GetClassName().toStdString());
    EXPECT_EQ(object->GetFinishMaterial().GetTextureName(),
              QString::fromLatin1(PoolSeatBase::kFinishTexture));
    EXPECT_EQ(object->GetFinishMaterial().GetBaseId(), 5);
    EXPECT_TRUE(object->GetUsePoolMaterial());
    EXPECT_FALSE(object->GetAddNosing());
    EXPECT_FALSE(object->GetAddTile());
    EXPECT_FLOAT_EQ(object->GetNosingSize(), 6.0f);
    EXPECT_FLOAT_EQ(object->GetTileSize(), 6.0f);
    // The depth is 0 until the object is drawn or loaded; the 12 seen in other tests comes from
    // the option list.
    EXPECT_FLOAT_EQ(object->GetDepth(), 0.0f);
    EXPECT_TRUE(object->PoolRef().IsNone());
    // Shadows both ways and the secondary-surface pick class.
    EXPECT_EQ(object->GetFlags() & 0x1006u, 0x1006u);
    EXPECT_EQ(object->GetUpdatePriority(), 0x15000000u);
    EXPECT_EQ(object->GetRenderPriority(), 0x0F000000u);
    EXPECT_GT(object->CountConvertible(), 0);
    EXPECT_FALSE(object->CanLift());
    EXPECT_TRUE(object->IsKindOf(kClassObject));
  }
  EXPECT_TRUE(seat->IsKindOf(kClassPoolSeat));
  EXPECT_FALSE(seat->IsKindOf(kClassPoolStairs));
  EXPECT_EQ(seat->GetClassName(), QStringLiteral("PoolSeat"));
  EXPECT_EQ(stairs->GetClassName(), QStringLiteral("PoolStairs"));
  // The seat's bands have no texture; the stairs' have their own.
  EXPECT_TRUE(seat->GetNosingMaterial().GetTextureName().isEmpty());
  EXPECT_TRUE(seat->GetTileMaterial().GetTextureName().isEmpty());
  EXPECT_EQ(stairs->GetNosingMaterial().GetTextureName(),
            QString::fromLatin1(PoolStairs::kNosingTexture));
  EXPECT_EQ(stairs->GetNosingMaterial().GetBaseId(), 22);
  EXPECT_EQ(stairs->GetTileMaterial().GetTextureName(),
            QString::fromLatin1(PoolStairs::kTileTexture));
  EXPECT_EQ(stairs->GetTileMaterial().GetBaseId(), 32);
  // Each takes its model by its own running number.
  EXPECT_TRUE(seat->GetModelName().startsWith(QLatin1String("PoolSeat")));
  EXPECT_TRUE(stairs->GetModelName().startsWith(QLatin1String("PoolStairs")));
  // "PoolSeat" has 8 letters and "PoolStairs" 10, so what is compared is the number after the
  // prefix. It must differ between the two classes as well.
  EXPECT_NE(seat->GetModelName().mid(8), stairs->GetModelName().mid(10));
}

TEST_F(PoolSeatTest, RecordsComeInTheirPanelsOrder) {
  struct Case {
    const char* name;
    // The two classes are made by different template calls, so each case carries a function that
    // returns its object through the base pointer.
    std::function<std::unique_ptr<PoolSeatBase>()> make;
    std::vector<int> panel;
    std::vector<int> options;
  };
  // The options lack ids 6 to 11, which belong to the finish material's detailed records. The
  // order counts too: stairs list 16 before 15, the seat the other way round, so comparing sorted
  // ids would miss a swap.
  const std::vector<Case> cases{
      {"seat", [&] { return std::unique_ptr<PoolSeatBase>(Make<PoolSeat>()); },
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {2, 3, 4, 5, 12, 13, 14, 15, 16}},
      {"stairs", [&] { return std::unique_ptr<PoolSeatBase>(Make<PoolStairs>()); },
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 15, 17, 18, 19},
       {2, 3, 4, 5, 12, 13, 14, 16, 15, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = c.make();
    PropRecordList list;
    object->GetProps(list);
    std::vector<int> ids = RecordIds(list);
    // The finish material's records may leave out hidden ones; those shown
    // lie within 5 to 11.
    std::vector<int> expected = c.panel;
    // Forgives a missing id just in the range 6 to 11. An absent 5 or 12, an extra record or a
    // wrong order still fails the comparison below.
    std::erase_if(expected, [&](int id) {
      return id >= 6 && id <= 11 && std::find(ids.begin(), ids.end(), id) == ids.end();
    });
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(list.Get(2)->value.startsWith(QLatin1String("Edit ")));

    // A title already in the list stays the only one.
    PropRecordList titled;
    titled.Add(PropRecord(2, QStringLiteral("Mine"), kUITitle, QString(), QString()));
    object->GetProps(titled);
    EXPECT_EQ(titled.Get(2)->value, QStringLiteral("Mine"));
    // Equal counts show that the title alone was held back and that the remaining records were
    // still added.
    EXPECT_EQ(titled.Count(), list.Count());
  }
  EXPECT_EQ(RecordIds(PoolSeat::ClassPropList()), cases[0].options);
  EXPECT_EQ(RecordIds(PoolStairs::ClassPropList()), cases[1].options);
  EXPECT_TRUE(PoolSeat::ClassPropList().Get(2)->value.startsWith(QLatin1String("Add ")));
}

// Drawing without touching the options gives the defaults of the option list. The same list is
// then changed to show that it is read at the moment of drawing.
TEST_F(PoolSeatTest, AddToolOptionsGiveTheNewObjectsValues) {
  auto seat = Drawn<PoolSeat>();
  EXPECT_FLOAT_EQ(seat->GetDepth(), 12.0f);
  EXPECT_TRUE(seat->GetUsePoolMaterial());
  auto stairs = Drawn<PoolStairs>();
  EXPECT_FLOAT_EQ(stairs->GetRise(), 7.0f);
  EXPECT_FLOAT_EQ(stairs->GetRun(), 12.0f);
  EXPECT_FLOAT_EQ(stairs->GetDepth(), 12.0f);
  EXPECT_EQ(stairs->GetNumSteps(), 3);
  // The outline is closed through the drawn points.
  for (PoolSeatBase* object : {static_cast<PoolSeatBase*>(seat.get()),
                               static_cast<PoolSeatBase*>(stairs.get())}) {
    std::vector<Point3> points;
    object->GetShape()->GetFirstCurvePoints(points);
    EXPECT_EQ(points.size(), kSquare.size());
    EXPECT_TRUE(object->GetShape()->curves[0]->closed);
  }

  // Options changed before drawing are what the next stairs take; an
  // unticked "Use same material as pool" too.
  PropRecordList& options = PoolStairs::ClassPropList();
  // The options are a reference to the class's own list, which later drawings read as well. The
  // copy is put back right after the one drawing; otherwise a rise of 6.5 and 5 steps would carry
  // over into other tests.
  const PropRecordList saved = options;
  options.SetValue(PoolStairs::kPropRise, QStringLiteral("6.5"));
  options.SetValue(PoolStairs::kPropNumSteps, QStringLiteral("5"));
  options.SetValue(PoolSeatBase::kPropUsePoolMaterial, QStringLiteral("0"));
  options.SetValue(PoolSeatBase::kPropFinishMaterial,
                   QStringLiteral("data\\pool\\tile\\Tile692.jpg"));
  auto next = Drawn<PoolStairs>();
  options = saved;
  EXPECT_FLOAT_EQ(next->GetRise(), 6.5f);
  EXPECT_EQ(next->GetNumSteps(), 5);
  EXPECT_FALSE(next->GetUsePoolMaterial());
  EXPECT_EQ(next->GetFinishMaterial().GetTextureName(), QStringLiteral("data\\pool\\tile\\Tile692.jpg"));
}

TEST_F(PoolSeatTest, EditsAreReadBackAndRebuild) {
  struct Edit {
    int id;
    QString text;
    QString readBack;
  };
  // Numbers with a fraction are read back with six decimals, so "18.5" returns as "18.500000",
  // while ticks and counts return as plain integers. Id 4 is the tick for using the pool's
  // material, as the check after the edits shows.
  const std::vector<Edit> seatEdits{{4, "0", "0"},
                                    {PoolSeat::kPropDepth, "18.5", "18.500000"},
                                    {PoolSeat::kPropAddNosing, "1", "1"},
                                    {PoolSeat::kPropNosingSize, "4", "4.000000"},
                                    {PoolSeat::kPropAddTile, "1", "1"},
                                    {PoolSeat::kPropTileSize, "3", "3.000000"}};
  const std::vector<Edit> stairsEdits{{4, "0", "0"},
                                      {PoolStairs::kPropRise, "8", "8.000000"},
                                      {PoolStairs::kPropRun, "10", "10.000000"},
                                      {PoolStairs::kPropDepth, "6", "6.000000"},
                                      // Beyond the panel's 1 to 12: stored as given.
                                      {PoolStairs::kPropNumSteps, "40", "40"},
                                      {PoolStairs::kPropAddNosing, "1", "1"},
                                      {PoolStairs::kPropNosingSize, "2", "2.000000"},
                                      {PoolStairs::kPropAddTile, "1", "1"},
                                      {PoolStairs::kPropTileSize, "9", "9.000000"}};
  // Demands exactly one rebuild for an edit: none would leave the old shape in view, and two would
  // mean that the outline's update and the edit each built it.
  auto check = [&](PoolSeatBase& object, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(edit.id);
      const uint32_t before = object.GetBuildCount();
      object.SetProp(edit.id, edit.text);
      EXPECT_EQ(object.GetBuildCount(), before + 1);
      QString out;
      object.GetProp(edit.id, out);
      EXPECT_EQ(out, edit.readBack);
    }
  };
  auto seat = Drawn<PoolSeat>();
  check(*seat, seatEdits);
  EXPECT_FALSE(seat->GetUsePoolMaterial());
  auto stairs = Drawn<PoolStairs>();
  check(*stairs, stairsEdits);
  EXPECT_EQ(stairs->GetNumSteps(), 40);
  EXPECT_EQ(maker.builds.back().numSteps, 40);
  // A count no flight can have (a damaged file, a typed value) is kept
  // but not built step by step.
  stairs->SetProp(PoolStairs::kPropNumSteps, QStringLiteral("2000000000"));
  // The stored count and the built count part here: the property keeps the 2000000000 it was
  // given, while the request to the maker is held to kMaxBuiltSteps. Limiting the stored value
  // instead would change what the object gives back.
  EXPECT_EQ(stairs->GetNumSteps(), 2000000000);
  EXPECT_LE(maker.builds.back().numSteps, PoolSeatBase::kMaxBuiltSteps);
  // Setting the count back triggers another build, so the last request again carries the settings
  // from the edits above, among them the tick for the nosing and the tile size of 9.
  stairs->SetProp(PoolStairs::kPropNumSteps, QStringLiteral("40"));
  EXPECT_TRUE(maker.builds.back().addNosing);
  EXPECT_FLOAT_EQ(maker.builds.back().tileSize, 9.0f);

  // The nosing size is the nosing material's texture size after the
  // rebuild.
  EXPECT_FLOAT_EQ(stairs->GetNosingMaterial().GetSize(), 2.0f);

  // Ids of the other class, and unknown ones, change nothing.
  const uint32_t builds = seat->GetBuildCount();
  // 22 and 32 are the ids under which the stairs hold their nosing and tile materials. The seat
  // shares the members but not the ids, so setting them must neither give its bands a texture nor
  // rebuild it.
  for (int id : {PoolStairs::kPropNumSteps, PoolSeat::kPropEditPoints, 0, 99, 22, 32}) {
    seat->SetProp(id, QStringLiteral("3"));
  }
  EXPECT_EQ(seat->GetBuildCount(), builds);
  EXPECT_TRUE(seat->GetNosingMaterial().GetTextureName().isEmpty());

  // The stairs' band materials take their own ids and rebuild.
  const uint32_t stairsBuilds = stairs->GetBuildCount();
  stairs->SetProp(PoolStairs::kPropTileMaterial, QStringLiteral("data\\pool\\tile\\Tile549.jpg"));
  EXPECT_EQ(stairs->GetTileMaterial().GetTextureName(),
            QStringLiteral("data\\pool\\tile\\Tile549.jpg"));
  EXPECT_EQ(stairs->GetBuildCount(), stairsBuilds + 1);

  // A curve type the outline refuses does not rebuild; one it takes does.
  const uint32_t beforeKind = stairs->GetBuildCount();
  // The rebuild depends on whether the outline accepted the new type, so a refused value costs no
  // build and the count stays where it was.
  stairs->SetProp(PoolStairs::kPropCurveType, QStringLiteral("9"));
  EXPECT_EQ(stairs->GetBuildCount(), beforeKind);
  stairs->SetProp(PoolStairs::kPropCurveType, QString::number(kPointSpline));
  EXPECT_EQ(stairs->GetBuildCount(), beforeKind + 1);
  EXPECT_EQ(stairs->GetShape()->GetCommonPointKind(), kPointSpline);
}

// The file holds the object's version, then the finish material with a version key of its own,
// then the tick and the numbers. The order is checked line by line, since a file from before
// version 100 has the numbers directly after the version.
TEST_F(PoolSeatTest, KeysRoundTripInOrder) {
  auto stairs = Drawn<PoolStairs>();
  stairs->SetProp(PoolStairs::kPropRise, QStringLiteral("6.5"));
  stairs->SetProp(PoolSeatBase::kPropUsePoolMaterial, QStringLiteral("0"));
  const QStringList lines = SavedLines(*stairs);
  // The search finds the first line of this text, which is the object's own version; the 201 right
  // after it belongs to the material.
  const int start = lines.indexOf(QStringLiteral("Version=100"));
  ASSERT_GE(start, 0);
  EXPECT_EQ(lines.mid(start, 3), (QStringList{"Version=100", "Version=201",
                                              "Material=data\\pool\\finish\\Pebble Sheen(R)-Arctic White.bmp"}));
  const int use = lines.indexOf(QStringLiteral("UsePoolMaterial=0"));
  ASSERT_GT(use, start);
  EXPECT_EQ(lines.mid(use, 5), (QStringList{"UsePoolMaterial=0", "Rise=6.500000", "Run=12.000000",
                                            "Depth=12.000000", "NumSteps=3"}));
  EXPECT_TRUE(lines[use + 5].startsWith(QLatin1String("Xform=")));

  auto copy = Make<PoolStairs>();
  LoadLines(*copy, lines);
  // Saving the loaded copy gives the same lines again, so a key that was written but not read, or
  // read into the wrong value, would show up here.
  EXPECT_EQ(SavedLines(*copy), lines);
  EXPECT_FALSE(copy->GetUsePoolMaterial());

  auto seat = Drawn<PoolSeat>();
  seat->SetProp(PoolSeat::kPropDepth, QStringLiteral("20"));
  const QStringList seatLines = SavedLines(*seat);
  // A seat has no steps, so neither a rise left at 0 nor a step count may appear among its lines.
  EXPECT_FALSE(seatLines.contains(QStringLiteral("Rise=0.000000")));
  EXPECT_FALSE(seatLines.filter(QRegularExpression(QStringLiteral("^NumSteps="))).size() > 0);
  auto seatCopy = Make<PoolSeat>();
  LoadLines(*seatCopy, seatLines);
  EXPECT_EQ(SavedLines(*seatCopy), seatLines);
  EXPECT_FLOAT_EQ(seatCopy->GetDepth(), 20.0f);
}

// The nosing size of 3 and the tile tick are set before saving, yet the loaded copy has the 6 and
// the unticked state of a new seat.
TEST_F(PoolSeatTest, BandSettingsAreNotKeptInTheFile) {
  auto seat = Drawn<PoolSeat>();
  seat->SetProp(PoolSeat::kPropNosingSize, QStringLiteral("3"));
  seat->SetProp(PoolSeat::kPropAddTile, QStringLiteral("1"));
  auto copy = Make<PoolSeat>();
  LoadLines(*copy, SavedLines(*seat));
  EXPECT_FLOAT_EQ(copy->GetNosingSize(), 6.0f);
  EXPECT_FALSE(copy->GetAddTile());
}

TEST_F(PoolSeatTest, FilesBeforeVersion100KeepTheNewMaterialAndPoolFinish) {
  // An old file knew no material and no "UsePoolMaterial": what follows
  // the version is the depth.
  auto stairs = Make<PoolStairs>();
  // Ticked beforehand so that the check below proves that loading resets it; on a new object the
  // tick is off anyway and the check would say nothing.
  stairs->SetProp(PoolStairs::kPropAddNosing, QStringLiteral("1"));
  LoadLines(*stairs, {"Index=-1", "Magic=0", "Rise=5.000000", "Run=11.000000", "Depth=3.000000",
                      "NumSteps=4"});
  EXPECT_EQ(stairs->GetFinishMaterial().GetTextureName(),
            QString::fromLatin1(PoolSeatBase::kFinishTexture));
  EXPECT_TRUE(stairs->GetUsePoolMaterial());
  EXPECT_FALSE(stairs->GetAddNosing());
  EXPECT_FLOAT_EQ(stairs->GetRise(), 5.0f);
  EXPECT_FLOAT_EQ(stairs->GetDepth(), 3.0f);
  EXPECT_EQ(stairs->GetNumSteps(), 4);
  // Nor is "Use same material as pool" read from it: the value stays.
  auto kept = Make<PoolStairs>();
  // Unticked beforehand for the same kind of proof, with the opposite outcome: an old file leaves
  // this value alone, so it must still be off after loading although a new object has it on.
  kept->SetProp(PoolSeatBase::kPropUsePoolMaterial, QStringLiteral("0"));
  LoadLines(*kept, {"Index=-1", "Magic=0", "Rise=5.000000"});
  EXPECT_FALSE(kept->GetUsePoolMaterial());
  EXPECT_FLOAT_EQ(kept->GetRise(), 5.0f);

  // Missing keys read as 0; numbers that are no numbers keep 0.
  auto seat = Make<PoolSeat>();
  // The text "nan" would parse as a float, so it has to be turned down explicitly for the depth to
  // stay 0. A NaN depth would spread into the height of the outline.
  LoadLines(*seat, {"Index=-1", "Magic=0", "Version=100", "Depth=nan"});
  EXPECT_FLOAT_EQ(seat->GetDepth(), 0.0f);
  EXPECT_TRUE(seat->GetUsePoolMaterial());
}

// The outline lies at the reference height less the depth. In the pool that is 30 - 12 = 18 and,
// after the edit to 20, 10; on the ground it is 4 - 12 = -8 and then -16.
TEST_F(PoolSeatTest, OutlineStandsAtTheBuiltHeightLessTheDepth) {
  // In a pool whose top is at 30 (the reference the builder hands back)
  // and outside any pool on the ground at 4.
  struct Case {
    const char* where;
    float reference;
    bool inPool;
  };
  for (const Case& c : {Case{"in a pool", 30.0f, true}, Case{"on the ground", 4.0f, false}}) {
    SCOPED_TRACE(c.where);
    maker.referenceHeight = c.reference;
    // The reference names no control that exists in this test. The seat is expected to store what
    // the build answered, and whether such a pool is really there is a separate question, answered
    // by GetLivePool.
    maker.pool = c.inPool ? ControlRef(7, 9) : ControlRef();
    maker.planLines = {{Point3(0, c.reference - 12, 0), Point3(48, c.reference - 12, 0)}};
    auto seat = Drawn<PoolSeat>();
    EXPECT_FLOAT_EQ(seat->GetReferenceHeight(), c.reference);
    EXPECT_FLOAT_EQ(seat->GetDrawnHeight(), c.reference - 12.0f);
    for (const Point3& p : seat->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, c.reference - 12.0f);
    EXPECT_EQ(seat->PoolRef(), maker.pool);
    EXPECT_EQ(seat->GetPlanLines(), maker.planLines);
    EXPECT_FLOAT_EQ(seat->GetBounds().max.y, c.reference - 12.0f);

    // A deeper seat in the same place: the outline goes down with it.
    seat->SetProp(PoolSeat::kPropDepth, QStringLiteral("20"));
    for (const Point3& p : seat->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, c.reference - 20.0f);
  }
  // Moved out of the pool: no pool, the ground's height.
  auto stairs = Drawn<PoolStairs>();
  // Set after the stairs were drawn, so their first build knew nothing of a pool. Moving them with
  // SetMatrix causes the rebuild that picks up these answers.
  maker.pool = ControlRef(7, 9);
  maker.referenceHeight = 30.0f;
  stairs->SetMatrix(Matrix4::Translation(10, 0, 0));
  EXPECT_EQ(stairs->PoolRef(), ControlRef(7, 9));
  maker.pool = ControlRef();
  maker.referenceHeight = 0.0f;
  stairs->SetMatrix(Matrix4::Translation(500, 0, 0));
  EXPECT_TRUE(stairs->PoolRef().IsNone());
  EXPECT_FLOAT_EQ(stairs->GetReferenceHeight(), 0.0f);
  // The ground lies at 0 and the depth is 12, so the outline ends up below the ground at -12.
  for (const Point3& p : stairs->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, -12.0f);
}

TEST_F(PoolSeatTest, BoundsHoldTheOutlineAndTheModel) {
  maker.referenceHeight = 24.0f;
  // Reaches beyond the outline on both sides, -2 to 50 against 0 to 48, so the bounds asserted
  // below cannot come from the outline alone.
  maker.modelBox = BoundingBox(Point3(-2, -30, -2), Point3(50, 12, 50));
  auto seat = Drawn<PoolSeat>();
  const BoundingBox box = seat->GetBounds();
  EXPECT_FLOAT_EQ(box.min.x, -2.0f);
  EXPECT_FLOAT_EQ(box.min.y, -30.0f);
  EXPECT_FLOAT_EQ(box.max.x, 50.0f);
  // The outline at 24 - 12 lies at the model's top.
  EXPECT_FLOAT_EQ(box.max.y, 12.0f);
}

// The NaN answer is dropped and the earlier reference of 10 stays, but the edit itself still
// counts: the outline moves to 10 - 2 = 8. Storing the NaN would make the outline's heights, and
// the bounds taken from them, useless.
TEST_F(PoolSeatTest, AHeightThatDoesNotComeBackFiniteKeepsTheLastOne) {
  maker.referenceHeight = 10.0f;
  auto seat = Drawn<PoolSeat>();
  maker.referenceHeight = std::numeric_limits<float>::quiet_NaN();
  seat->SetProp(PoolSeat::kPropDepth, QStringLiteral("2"));
  EXPECT_FLOAT_EQ(seat->GetReferenceHeight(), 10.0f);
  for (const Point3& p : seat->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, 8.0f);
}

TEST_F(PoolSeatTest, StairsKeepOneCurveSeatsSeveral) {
  // The two-curve shape is put together from two shapes: their curves are moved into one list,
  // which SetCurves gives back to drawn. After that second has given up its curve and is not used
  // again.
  Shape drawn(0);
  drawn.SetMultiCurve(true);
  drawn.SetFromPoints(Matrix4(), kSquare, std::vector<int32_t>(4, kPointLine), false);
  Shape second(0);
  const std::vector<Point3> far{Point3(100, 0, 0), Point3(100, 0, 30), Point3(130, 0, 30)};
  second.SetFromPoints(Matrix4(), far, std::vector<int32_t>(3, kPointLine), true);
  CurveList curves;
  curves.push_back(std::move(drawn.curves[0]));
  curves.push_back(std::move(second.curves[0]));
  drawn.SetCurves(curves);
  ASSERT_EQ(drawn.curves.size(), 2u);

  auto seat = Make<PoolSeat>();
  seat->InitFromShape(drawn, kClassPoolSeat, &PoolSeat::ClassPropList());
  EXPECT_EQ(seat->GetShape()->curves.size(), 2u);
  EXPECT_FLOAT_EQ(seat->GetDepth(), 12.0f);
  auto stairs = Make<PoolStairs>();
  stairs->InitFromShape(drawn, kClassPoolStairs, &PoolStairs::ClassPropList());
  // An assertion that stops the test, because the stairs must have dropped one of the two curves
  // handed to them, while the seat above kept both.
  ASSERT_EQ(stairs->GetShape()->curves.size(), 1u);
  EXPECT_EQ(stairs->GetNumSteps(), 3);
  for (const auto& curve : stairs->GetShape()->curves) EXPECT_TRUE(curve->closed);

  // Without a list the values stay those of a new object.
  auto bare = Make<PoolStairs>();
  // With no option list the count stays at the 0 of a new object instead of the 3 that the list
  // gives.
  bare->InitFromShape(drawn, kClassPoolStairs, nullptr);
  EXPECT_EQ(bare->GetNumSteps(), 0);
}

TEST_F(PoolSeatTest, RebuildTriggers) {
  auto seat = Drawn<PoolSeat>();
  // Holds the expected number of builds. The checks below raise it with ++builds where exactly one
  // more is due and compare it unchanged where none may happen.
  uint32_t builds = seat->GetBuildCount();

  // Inside an update only the outline follows; the end rebuilds.
  seat->BeginUpdate(0);
  seat->SetProp(PoolSeat::kPropDepth, QStringLiteral("4"));
  seat->SetProp(PoolSeatBase::kPropFinishMaterial, QStringLiteral("data\\pool\\tile\\Tile692.jpg"));
  EXPECT_EQ(seat->GetBuildCount(), builds);
  seat->EndUpdate();
  EXPECT_EQ(seat->GetBuildCount(), ++builds);

  // The frame's update rebuilds a re-filed seat only, and not during the
  // walkthrough.
  seat->Update();
  EXPECT_EQ(seat->GetBuildCount(), builds);
  // Update builds just when this flag is set. The flag must also survive the update skipped during
  // the walkthrough, or the seat would not be built once the walkthrough has ended.
  seat->SetFlags(PoolSeatBase::kRefiledFlag, true);
  app.walkthrough = true;
  seat->Update();
  EXPECT_EQ(seat->GetBuildCount(), builds);
  app.walkthrough = false;
  seat->Update();
  EXPECT_EQ(seat->GetBuildCount(), ++builds);

  // This rebuild needs no flag: the call itself brings back the normal body after the build made
  // for the list.
  seat->AfterMaterialsList();
  EXPECT_EQ(seat->GetBuildCount(), ++builds);
}

TEST_F(PoolSeatTest, ModelsAreReleasedAndNotFollowedFromAnotherMaker) {
  {
    auto seat = Drawn<PoolSeat>();
    // One name although the seat has been made and built, so the model is taken once and kept.
    // Leaving the block destroys the seat and must release that model once.
    EXPECT_EQ(maker.names.size(), 1u);
  }
  EXPECT_EQ(maker.released, 1);
  // Without a maker a seat keeps its values and builds nothing.
  PoolSeatBodyMaker* previous = SetMaker<PoolSeatBodyMaker>(nullptr);
  auto seat = Drawn<PoolSeat>();
  EXPECT_EQ(seat->GetModel(), nullptr);
  EXPECT_EQ(seat->GetBuildCount(), 0u);
  EXPECT_FLOAT_EQ(seat->GetDepth(), 12.0f);
  SetMaker<PoolSeatBodyMaker>(previous);
}

// Records what the drawing queues, in the view it is told.
class QueueRecorder : public ObjectRenderer {
 public:
  // Takes over as the object renderer for its lifetime and puts the earlier one back at the end.
  // It is created after the objects, since building them does not need it.
  QueueRecorder() : previous_(SetObjectRenderer(this)) {}
  ~QueueRecorder() override { SetObjectRenderer(previous_); }
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return true; }
  int GetViewKind(RenderContext&) const override { return view; }
  int GetViewKind(IdBuffer&) const override { return view; }
  // A fixed height that makes the depth key predictable: the key is 1000 less the top of the
  // object.
  float GetCameraHeight(RenderContext&) const override { return 1000.0f; }
  void QueueDeferred(RenderContext&, float depthKey, Object& object, bool fill,
                     bool outline) override {
    queued.push_back({depthKey, &object, fill, outline});
  }
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  void DrawModel(RenderContext&, Model&) override { ++modelDraws; }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

  // One queued drawing, with the object kept as a borrowed pointer for comparing.
  struct Entry {
    float depthKey;
    Object* object;
    bool fill;
    bool outline;
  };
  int view = kObjectViewPlan;
  int modelDraws = 0;
  std::vector<Entry> queued;

 private:
  ObjectRenderer* previous_;
};

TEST_F(PoolSeatTest, PlanLinesAreQueuedOutsideThePerspectiveView) {
  maker.referenceHeight = 30.0f;
  auto seat = Drawn<PoolSeat>();
  auto stairs = Drawn<PoolStairs>();
  QueueRecorder renderer;
  int contextStorage = 0;
  // The context is the storage of an int under another type. It may be passed along to the
  // renderer, which ignores it, but nothing may read from it.
  RenderContext& context = *reinterpret_cast<RenderContext*>(&contextStorage);
  constexpr int kTopView = 1;
  struct Case {
    int view;
    bool queued;
  };
  for (const Case& c : {Case{kObjectViewPlan, true}, Case{kTopView, true},
                        Case{kObjectViewPerspective, false}}) {
    SCOPED_TRACE(c.view);
    renderer.view = c.view;
    for (PoolSeatBase* object : {static_cast<PoolSeatBase*>(seat.get()),
                                 static_cast<PoolSeatBase*>(stairs.get())}) {
      renderer.queued.clear();
      // The model has to be drawn once in all three views; what depends on the view is the
      // queueing of the plan lines. The queue is emptied before each object, while the draw count
      // goes on and is compared by its difference.
      const int draws = renderer.modelDraws;
      object->DrawModel(context);
      EXPECT_EQ(renderer.modelDraws, draws + 1);
      ASSERT_EQ(renderer.queued.size(), c.queued ? 1u : 0u);
      if (!c.queued) continue;
      // The plan lines only, keyed by the camera's height over the top.
      EXPECT_EQ(renderer.queued[0].object, object);
      EXPECT_FALSE(renderer.queued[0].fill);
      EXPECT_TRUE(renderer.queued[0].outline);
      // With the reference at 30 and a depth of 12 the top is at 18, which gives a key of 982. The
      // higher an object lies, the smaller its key.
      EXPECT_FLOAT_EQ(renderer.queued[0].depthKey, 1000.0f - (30.0f - 12.0f));
    }
  }
}

TEST_F(PoolSeatTest, PlanePickInsideTheOutlineFromAbove) {
  maker.referenceHeight = 30.0f;
  auto seat = Drawn<PoolSeat>();
  // The pick plane lies 1 above the top of the seat: 30 - 12 + 1 = 19.
  const float plane = 30.0f - 12.0f + 1.0f;
  struct Case {
    const char* name;
    Point3 origin;
    Point3 end;
    int viewKind;
    bool hit;
  };
  // The inside rays run straight down at (24, 24), the middle of the square. The one from below
  // starts at -100 and goes further down, so it does not cross the plane at 19, and view kind 8
  // must refuse the very ray that hits in kinds 1 and 2.
  const std::vector<Case> cases{
      {"plan, inside", Point3(24, 500, 24), Point3(24, -500, 24), 2, true},
      {"perspective, inside", Point3(24, 500, 24), Point3(24, -500, 24), 1, true},
      {"plan, outside", Point3(70, 500, 24), Point3(70, -500, 24), 2, false},
      {"plan, from below", Point3(24, -100, 24), Point3(24, -500, 24), 2, false},
      {"plan kind 8", Point3(24, 500, 24), Point3(24, -500, 24), 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext context;
    context.Init(c.origin, c.end, PickContext::kFiltered, nullptr, nullptr, nullptr, c.viewKind);
    seat->HitTest(context);
    // Compares the result with the expectation, so that a miss is checked as well: a miss must
    // leave the context without this seat as its hit.
    EXPECT_EQ(context.hitObject == seat.get(), c.hit);
    if (c.hit) {
      EXPECT_NEAR(context.hitPoint.y, plane, 1e-3f);
      EXPECT_EQ(context.hitSubObject, -1);
    }
  }
}

// ---- In a design: the pool the seat stands in, its plan lines and the
// materials list.

// What the plan drawing draws: the plan curves.
class PlanRecorder : public DrawTarget {
 public:
  // Holds a copy of the points, because the array passed to DrawPlanCurve belongs to the caller
  // and need not outlast the call.
  struct Curve {
    std::vector<Point3> points;
    bool closed;
    uint32_t colour;
  };
  // The resolver is a plain function without an object, so it finds the recorder through the
  // static current_. Just one recorder may exist at a time: a second would take the place of the
  // first, and its end would leave current_ null.
  PlanRecorder() : previous_(SetDrawTargetResolver(&Resolve)) { current_ = this; }
  ~PlanRecorder() override {
    SetDrawTargetResolver(previous_);
    current_ = nullptr;
  }
  // Passes the recorder itself off as a render context. Resolve ignores its argument and returns
  // current_, so the reference serves as a token and must not be used as a real context.
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(this); }

  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  Point2 Project(const Point3&) const override { return Point2(); }
  uint32_t ProjectPointToScreen(const Point3&, Point2&) const override { return 0; }
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  // The one drawing call that is recorded. Lines sent through another method, such as DrawLines,
  // would leave curves empty and fail the tests that count them.
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool, uint32_t colour) override {
    curves.push_back({std::vector<Point3>(points, points + count), closed, colour});
  }
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<Curve> curves;

 private:
  static DrawTarget* Resolve(RenderContext&) { return current_; }
  static inline PlanRecorder* current_ = nullptr;
  DrawTargetResolver previous_ = nullptr;
};

// Puts the seats into a real scene with real pools, which the tests of the live pool and the
// materials list need. The maker is still the fake, so where a seat stands is decided by
// maker.pool and not by its outline.
class PoolSeatSceneTest : public testing::Test {
 protected:
  // The creators have to be registered and the table made current before the scene is created,
  // since CreateControl looks the class up among them.
  PoolSeatSceneTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorPool());
    registry.Register(GetCreatorPoolSeat());
    registry.Register(GetCreatorPoolStairs());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    ClearScenePools();
  }
  // Destroys the controls in the body, while the maker and the app members still exist, and
  // empties the pool list afterwards so that no pointer to a destroyed pool stays in it.
  ~PoolSeatSceneTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    ClearScenePools();
  }

  Pool* AddPool() {
    auto* pool = static_cast<Pool*>(table.CreateControl(kClassPool));
    const std::vector<Point3> points{Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                     Point3(0, 0, 120)};
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    scene->AddObject(*pool, true);
    // Forces the list to be taken anew so that it includes the pool just added.
    GetScenePools(true);
    return pool;
  }

  // A seat the fake builder puts into the pool (none: on the ground).
  template <class T>
  T* AddSeat(Pool* pool) {
    // Has to precede InitFromPoints, whose build reads it. The answer stays set, so a later
    // rebuild of any seat is given the pool of the last AddSeat call unless the test sets
    // maker.pool again.
    maker.pool = pool ? ControlRef(pool) : ControlRef();
    maker.referenceHeight = 0.0f;
    auto* seat = static_cast<T*>(table.CreateControl(T::kClassId));
    seat->InitFromPoints(kSquare, std::vector<int32_t>(kSquare.size(), kPointLine));
    scene->AddObject(*seat, true);
    return seat;
  }

  // The pointers lead into the list passed in, which must outlive them and stay unchanged while
  // they are used.
  std::vector<const MaterialsItem*> FinishLines(const MaterialsList& list) {
    std::vector<const MaterialsItem*> lines;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        if (item.kindDescription == QLatin1String("Pool Finish")) lines.push_back(&item);
    return lines;
  }

  FakeApp app;
  FakeSeatMaker maker;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// The five areas add up to 142. The first finish texture takes 100 + 7 and both bands, 10 + 5,
// which makes 122; the second texture keeps its 20. Whether the pool's material is used changes
// the source named on the lines but not the amounts.
TEST_F(PoolSeatSceneTest, MaterialsListCountsEachSurfaceOnceAsThePoolsFinish) {
  Pool* pool = AddPool();
  PoolSeat* seat = AddSeat<PoolSeat>(pool);
  // Two finish textures, a nosing band and a tile band.
  maker.areas = {{PoolSeatBase::kFinishPart, QStringLiteral("a.jpg"), 100.0f},
                 {PoolSeatBase::kNosingPart, QStringLiteral("n.jpg"), 10.0f},
                 {PoolSeatBase::kFinishPart, QStringLiteral("b.jpg"), 20.0f},
                 {PoolSeatBase::kTilePart, QStringLiteral("t.jpg"), 5.0f},
                 {PoolSeatBase::kFinishPart, QStringLiteral("a.jpg"), 7.0f}};
  const QString poolFinish = pool->FinishMaterial().GetMainMaterial().GetTextureName();

  struct Case {
    bool usePool;
    std::vector<std::pair<QString, float>> lines;  // source, amount
  };
  const std::vector<Case> cases{
      // The bands count with the first finish texture, every surface once.
      {true, {{poolFinish, 122.0f}, {poolFinish, 20.0f}}},
      {false, {{QStringLiteral("a.jpg"), 122.0f}, {QStringLiteral("b.jpg"), 20.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usePool);
    seat->SetProp(PoolSeatBase::kPropUsePoolMaterial, c.usePool ? QStringLiteral("1") : "0");
    // The pool's own finish (none without its model) starts the tally.
    const float tallyBefore = 0.0f;
    // Read after the edit above, which causes a build of its own, so that the difference counts
    // just the builds due to the list.
    const uint32_t builds = seat->GetBuildCount();
    // Kept as the pool's "Calculate" keeps them.
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, true, false);
    // Built for the list, and again for the design after it.
    EXPECT_GE(seat->GetBuildCount(), builds + 2);
    float listed = 0.0f;
    std::vector<std::pair<QString, float>> found;
    for (const MaterialsItem* item : FinishLines(list)) {
      EXPECT_EQ(item->category, QStringLiteral("Pool"));
      EXPECT_EQ(item->kind, static_cast<int>(ValueKind::Area));
      listed += item->quantity;
      found.emplace_back(item->source, item->quantity);
    }
    float expected = 0.0f;
    for (const auto& [source, amount] : c.lines) expected += amount;
    EXPECT_FLOAT_EQ(listed, expected);
    // The lines are compared one by one after sorting by source, as their order in the list is not
    // fixed here. With the pool's material both lines name the same source, and the total above is
    // the check.
    if (!c.usePool) {
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, c.lines);
    }
    // Only a seat finished like its pool adds to the pool's tally.
    EXPECT_FLOAT_EQ(pool->FinishArea() - tallyBefore, c.usePool ? 142.0f : 0.0f);
  }
}

TEST_F(PoolSeatSceneTest, WithoutALivePoolNothingIsListedOrDrawn) {
  Pool* pool = AddPool();
  PoolStairs* outside = AddSeat<PoolStairs>(nullptr);
  PoolStairs* inside = AddSeat<PoolStairs>(pool);
  maker.areas = {{PoolSeatBase::kFinishPart, QStringLiteral("a.jpg"), 50.0f}};
  // This edit is there for its rebuild, which leaves the inside stairs with a reference to the
  // pool; the maker still holds that pool from the last AddSeat call.
  inside->SetProp(PoolStairs::kPropDepth, QStringLiteral("6"));
  EXPECT_EQ(inside->GetLivePool(), pool);
  EXPECT_EQ(outside->GetLivePool(), nullptr);

  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // The fake would report the same 50 for either flight, so the single line shows that the stairs
  // outside a pool are passed over.
  EXPECT_EQ(FinishLines(list).size(), 1u);

  PlanRecorder recorder;
  maker.planLines = {{Point3(0, 4, 0), Point3(48, 4, 0)}, {}};
  // Makes the next rebuild of the outside stairs answer with no pool. They still receive a plan
  // line with points, and drawing nothing must therefore come from the missing pool and not from
  // missing lines.
  maker.pool = ControlRef();
  outside->SetProp(PoolStairs::kPropDepth, QStringLiteral("6"));
  outside->DrawPlanLines(recorder.Context());
  EXPECT_TRUE(recorder.curves.empty());

  // Taken out of the design, the pool no longer counts.
  maker.pool = ControlRef(pool);
  inside->SetProp(PoolStairs::kPropDepth, QStringLiteral("8"));
  scene->DetachObject(*pool, true);
  EXPECT_EQ(inside->GetLivePool(), nullptr);
  MaterialsList after;
  scene->Materials().BuildMaterialsList(after, false, false);
  EXPECT_TRUE(FinishLines(after).empty());
}

// The same three lines, one of them empty, go to both objects. The stairs lift each line from its
// own height, 30 to 31 and 22 to 23, as their steps lie at different levels; the seat is flat and
// puts both lines at its top plus 1.
TEST_F(PoolSeatSceneTest, PlanLinesLieJustAboveTheirTops) {
  Pool* pool = AddPool();
  maker.planLines = {{Point3(0, 30, 0), Point3(48, 30, 0)}, {}, {Point3(0, 22, 0), Point3(9, 22, 9)}};
  PoolStairs* stairs = AddSeat<PoolStairs>(pool);
  PoolSeat* seat = AddSeat<PoolSeat>(pool);
  ASSERT_EQ(seat->GetLivePool(), pool);

  PlanRecorder recorder;
  stairs->DrawPlanLines(recorder.Context());
  // Every line that has points, open, each at its own first point + 1.
  ASSERT_EQ(recorder.curves.size(), 2u);
  EXPECT_FALSE(recorder.curves[0].closed);
  EXPECT_FLOAT_EQ(recorder.curves[0].points[1].y, 31.0f);
  EXPECT_FLOAT_EQ(recorder.curves[1].points[1].y, 23.0f);
  // The pool has no plan look of its own here, so the lines get the standard colour.
  EXPECT_EQ(recorder.curves[0].colour, PoolSeatBase::kPlanLineColor);

  recorder.curves.clear();
  seat->DrawPlanLines(recorder.Context());
  // The seat's at its top (reference 0 less the depth 12) + 1.
  ASSERT_EQ(recorder.curves.size(), 2u);
  // The lines came in at 30 and 22 but are drawn at -12 + 1 = -11: a seat's line heights are
  // replaced, not raised.
  for (const auto& curve : recorder.curves)
    for (const Point3& p : curve.points) EXPECT_FLOAT_EQ(p.y, -11.0f);
}

// Records the texture of every material bound.
class BindRecorder : public MaterialServices {
 public:
  // Stands in for the material services until it is destroyed, so that binding a material leaves a
  // trace without textures or shaders.
  BindRecorder() : previous_(SetMaterialServices(this)) {}
  ~BindRecorder() override { SetMaterialServices(previous_); }
  Resource* GetTexture(const QString&) override { return nullptr; }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 36.0f; }
  float TextureWorldHeight(Resource*) override { return 36.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  // Keeps the latest texture name only. A test that expects no binding has to put a marker into
  // bound first and find it unchanged.
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound = material.GetTextureName();
  }
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial&, Model&, int) override {}

  QString bound;

 private:
  MaterialServices* previous_;
};

// Gives the pool's finish a plan look of its own: the custom view on, a
// plan texture other than the main one and a green plan line.
void GivePlanLook(Pool& pool) {
  // The look goes in through the material's own loading: the lines are written to a stream in
  // memory, which is rewound and read back. The keys up to PlanView describe the main material;
  // the second block, from its own version key on, describes the plan material, followed by the
  // view settings.
  DynMemStream memory;
  for (const char* line :
       {"Version=201", "Material=main.jpg", "MatSize=36.000000", "MatAngle=0.000000",
        "MatOffset=0.000000,0.000000", "Shininess=0", "EnableBump=1", "PlanView=1",
        "Version=201", "Material=plan.jpg", "MatSize=36.000000", "MatAngle=0.000000",
        "MatOffset=0.000000,0.000000", "Shininess=0", "EnableBump=1", "CustomView=1",
        "PlanTransp=0.000000", "PlanLineStyle=1,0.1000,1,4278255360"})
    memory.WriteLine(QString::fromLatin1(line));
  // Writing leaves the stream at its end, so without going back to the start the reader would find
  // no keys.
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  pool.FinishMaterial().Load(reader);
}

TEST_F(PoolSeatSceneTest, PartsTakeThePoolsLookWhereItCounts) {
  BindRecorder recorder;
  Pool* pool = AddPool();
  GivePlanLook(*pool);
  ASSERT_TRUE(pool->FinishMaterial().IsCustomView());
  ASSERT_EQ(pool->FinishMaterial().GetPlanMaterial().GetTextureName(), QStringLiteral("plan.jpg"));
  // The order of these two matters: the stairs without a pool come last and leave maker.pool
  // empty. The first stairs keep their pool just as long as they are not rebuilt.
  PoolStairs* stairs = AddSeat<PoolStairs>(pool);
  PoolStairs* alone = AddSeat<PoolStairs>(nullptr);
  const QString own = QString::fromLatin1(PoolSeatBase::kFinishTexture);
  const QString nosing = QString::fromLatin1(PoolStairs::kNosingTexture);
  const QString tile = QString::fromLatin1(PoolStairs::kTileTexture);

  struct Case {
    const char* name;
    PoolStairs* object;
    int part;
    bool usePool;
    int view;
    QString expected;
  };
  constexpr int kPlan = kObjectViewPlan;
  constexpr int k3D = kObjectViewPerspective;
  // In 3-D the finish follows the tick. In the plan look the finish and the nosing take the pool's
  // plan texture whether ticked or not, while the tile keeps its own. Without a pool each part
  // falls back to its own texture, and part 1 binds nothing.
  const std::vector<Case> cases{
      {"finish, own, 3-D", stairs, 4, false, k3D, own},
      {"finish, own, plan look", stairs, 4, false, kPlan, QStringLiteral("plan.jpg")},
      {"finish, pool's, 3-D", stairs, 4, true, k3D, QStringLiteral("main.jpg")},
      {"finish, pool's, plan look", stairs, 4, true, kPlan, QStringLiteral("plan.jpg")},
      {"nosing, 3-D", stairs, 2, true, k3D, nosing},
      {"nosing, plan look", stairs, 2, false, kPlan, QStringLiteral("plan.jpg")},
      {"tile, plan look", stairs, 3, true, kPlan, tile},
      {"finish, no pool", alone, 4, true, kPlan, own},
      {"nosing, no pool", alone, 2, true, kPlan, nosing},
      {"other part", stairs, 1, true, k3D, QStringLiteral("untouched")},
  };
  // Two ints lend their addresses as shader state and material. The recorder and the fake maker
  // ignore what is passed, so non-null tokens are enough.
  int shaderStorage = 0;
  int materialStorage = 0;
  auto* state = reinterpret_cast<ShaderState*>(&shaderStorage);
  auto* material = reinterpret_cast<const RenderMaterial*>(&materialStorage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Uses the setter and not SetProp: a property edit rebuilds the stairs, and the maker, left
    // without a pool above, would then take them out of theirs.
    c.object->SetUsePoolMaterial(c.usePool);
    scene->Flags().SetActiveViewKind(c.view);
    maker.part = c.part;
    // A marker no material carries. If it is still there after the call, nothing was bound, which
    // is what the last case expects.
    recorder.bound = QStringLiteral("untouched");
    c.object->BindPartMaterial(state, material);
    EXPECT_EQ(recorder.bound, c.expected);
  }

  // The plan lines take the pool's plan line colour.
  PlanRecorder plan;
  maker.planLines = {{Point3(0, 3, 0), Point3(5, 3, 0)}};
  // Names the pool again before the depth edit rebuilds the stairs; with the empty answer left
  // from above they would lose their pool and draw no lines.
  maker.pool = ControlRef(pool);
  stairs->SetProp(PoolStairs::kPropDepth, QStringLiteral("4"));
  stairs->DrawPlanLines(plan.Context());
  ASSERT_EQ(plan.curves.size(), 1u);
  // The plan line style loaded into the pool's finish ends in 4278255360, which is 0xFF00FF00:
  // opaque green, in place of the standard plan line colour.
  EXPECT_EQ(plan.curves[0].colour, 0xFF00FF00u);
}

}  // namespace
