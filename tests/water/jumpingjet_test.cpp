// Jumping jets: the flow rate as the jet's scale, the arc, the water's
// travel along it and the on/off rhythm, properties and keys.

#include "objects/water/jumpingjet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/water/jumpingjetbody.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"
#include "util/framevalues.h"

namespace {

// Holds the two things these tests need from a model: its path and its placement. A pointer to it
// is handed out as a Model*, so that pointer may only be read back through FileModels::Of, never
// used as a real Model.
struct FileModel {
  QString file;
  Matrix4 root;
};

class FileModels : public StubAccessoryModels {
 public:
  // Valid only for models that came from TakeModel, since it simply undoes the cast made there.
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  Model* TakeModel(const QString& path, bool) override {
    // Each record is allocated on its own, so the Model* already handed out stays valid when the
    // vector grows.
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  // The box is 6 by 6 in plan and 4 high in the model's own space, then moved by the root given to
  // PlaceModel. Its top at y = 4 matches the nozzle point in FakeJetMaker::TakeNozzle.
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-3, 0, -3), Point3(3, 4, 3));
    box.Transform(Of(model).root);
    return box;
  }

 private:
  std::vector<std::unique_ptr<FileModel>> models_;
};

// A body remembers the arc built and the alphas last given.
struct FakeBody {
  bool jet = false;
  std::vector<Point3> points;
  std::vector<uint8_t> alphas;
  bool coloured = false;
  uint32_t colour = 0;
};

// Makes itself the current body maker on construction and puts the earlier one back on
// destruction, so it must be alive whenever a jet makes, clears or deletes a body. Bodies are
// FakeBody records behind a cast, read back through Of.
class FakeJetMaker : public JumpingJetBodyMaker {
 public:
  FakeJetMaker() : previous_(SetMaker<JumpingJetBodyMaker>(this)) {}
  ~FakeJetMaker() override { SetMaker<JumpingJetBodyMaker>(previous_); }

  JumpingJetBody* CreateBody() override {
    bodies.push_back(std::make_unique<FakeBody>());
    return reinterpret_cast<JumpingJetBody*>(bodies.back().get());
  }
  // Deleting does nothing: the record stays in bodies, so last and the values a test reads through
  // it remain valid after a jet gives its body up.
  void DeleteBody(JumpingJetBody*) override {}
  static FakeBody& Of(JumpingJetBody& body) { return *reinterpret_cast<FakeBody*>(&body); }
  // Alphas and colour are left as they were, so after a clear only jet and points tell the current
  // state.
  void ClearJet(JumpingJetBody& body) override {
    Of(body).jet = false;
    Of(body).points.clear();
  }
  bool HasJet(const JumpingJetBody& body) const override {
    return reinterpret_cast<const FakeBody*>(&body)->jet;
  }
  bool TakeNozzle(Model& model, JetNozzle& out) override {
    if (!hasNozzle) return false;
    // The nozzle is the top of the model moved by its root, so a jet placed at (100, 0, 100)
    // without rotation shoots from (100, 4, 100). The direction is passed on without applying the
    // root.
    out.point = TransformCoord(Point3(0, 4, 0), FileModels::Of(model).root);
    out.direction = direction;
    return true;
  }
  void BuildJet(JumpingJetBody& body, Model&, const JetNozzle&, const std::vector<Point3>& points,
                const std::vector<float>&, uint32_t) override {
    Of(body).jet = true;
    Of(body).points = points;
    // ColourArc is given a model but no body, so the body built last is remembered here for it.
    // With several jets in a test, last belongs to whichever was built most recently.
    last = &Of(body);
  }
  void FinishModel(Model&) override {}
  bool ColourArc(Model&, uint32_t colour, const std::vector<uint8_t>* alphas) override {
    // Before the first BuildJet there is no arc to colour, which is reported as false.
    if (!last) return false;
    last->coloured = true;
    last->colour = colour;
    // Null alphas mean the whole arc shows. They are expanded to 255 for each point, so a test can
    // compare one vector in both cases.
    last->alphas = alphas ? *alphas : std::vector<uint8_t>(last->points.size(), 255);
    return true;
  }
  void Displace(JumpingJetBody&, const Params&, const Params&, float) override {}
  void QueueJet(JumpingJet&, Model&, RenderContext&) override {}

  bool hasNozzle = true;
  // A unit vector 60 degrees above the horizontal towards +x: cos 60 = 0.5, sin 60 = 0.866.
  Point3 direction{0.5f, 0.8660254f, 0.0f};
  FakeBody* last = nullptr;
  std::vector<std::unique_ptr<FakeBody>> bodies;

 private:
  JumpingJetBodyMaker* previous_;
};

// Flat ground at height 0 over the whole plan; nothing else.
JetArcHit FlatGround(const Point3& from, const Point3& to) {
  JetArcHit hit;
  // Only a downward crossing counts. A segment that starts on or below the ground gives no hit,
  // which also keeps the division below away from zero.
  if (from.y > 0.0f && to.y <= 0.0f) {
    // The fraction of the segment above ground: from y = 3 to y = -1 gives 3 / 4 = 0.75, and the
    // point at that fraction has height 0.
    const float t = from.y / (from.y - to.y);
    hit.hit = true;
    hit.point = from + (to - from) * t;
  }
  return hit;
}

class JumpingJetTest : public testing::Test {
 protected:
  JumpingJetTest() : table(registry) {
    // The creators have to be registered before CreateControl can make a scene or a jet from its
    // class id.
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorJumpingJet());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    // The animation clock is shared by the whole program, so it is set back here and in the
    // destructor to keep one test's time out of the next.
    FrameValuesWriter::Reset();
    JumpingJet::SetArcProbe(FlatGround);
  }
  ~JumpingJetTest() override {
    JumpingJet::SetArcProbe(nullptr);
    // Controls are destroyed while their table is still the current one and while app, models and
    // maker still exist, because this body runs before the members are destroyed.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    FrameValuesWriter::Reset();
  }

  // Puts one jet with flow rate 50 into the scene and runs a single update, after which its arc
  // has been traced and built. Times are in seconds.
  JumpingJet* Place(float onTime = 1.0f, float offTime = 1.0f, float startDelay = 0.0f) {
    auto* jet = static_cast<JumpingJet*>(table.CreateControl(kClassJumpingJet));
    jet->SetupAt(Point3(100, 0, 100), 60.0f, 0.0f, onTime, offTime, startDelay, 50.0f,
                 0xFFFFFFFFu);
    scene->AddObject(*jet, true);
    jet->Update();
    jet->ClearTransientFlags();
    return jet;
  }
  // Advances the animation clock to the time in 0.025 s frames.
  void RunTo(JumpingJet& jet, float seconds) {
    // The half frame of tolerance absorbs rounding in the summed clock. For 0.1 s the loop still
    // steps at 0.075 (0.0875 < 0.1) and stops at 0.1 (0.1125). A time already reached does
    // nothing; the clock never runs back.
    while (GetElapsedTime() + 0.0125f < seconds) {
      FrameValuesWriter::AdvanceFrame(0.025f);
      jet.Update();
      jet.ClearTransientFlags();
    }
  }

  FakeApp app;
  FileModels models;
  // Declared before table, and so destroyed after it: the fakes outlast the controls that call
  // them.
  FakeJetMaker maker;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

}  // namespace

TEST(JetArcTest, FollowsGravityUntilItLands) {
  const JetArc arc = TraceJetArc(Point3(0, 10, 0), Point3(1, 0, 0), 50.0f,
                                 BoundingBox(Point3(-1000, -10, -1000), Point3(1000, 10, 1000)),
                                 FlatGround);
  ASSERT_GT(arc.points.size(), 3u);
  EXPECT_TRUE(arc.hit);
  // 200 units/s sideways: 5 per 0.025 s step; the second step has fallen 0.24.
  EXPECT_EQ(arc.points[0], Point3(0, 10, 0));
  EXPECT_NEAR(arc.points[1].x, 5.0f, 1e-4f);
  EXPECT_NEAR(arc.points[2].y, 10.0f - 0.24f, 1e-4f);
  // The last point is the hit itself, at height 0, not the end of the step that went below the
  // ground.
  EXPECT_NEAR(arc.points.back().y, 0.0f, 1e-4f);
  EXPECT_EQ(arc.radii.size(), arc.points.size());
  EXPECT_EQ(arc.radii.front(), 0.8f);
}

TEST(JetArcTest, EndsAtTheTerrainsExtentWithoutAHit) {
  // Level, low over flat ground near the terrain's edge: the arc stops where
  // it leaves the terrain's plan box, before it comes down.
  const BoundingBox terrain(Point3(0, 0, 0), Point3(30, 0, 30));
  // The box has no height and the nozzle is at y = 1, so only x and z decide whether a point is
  // inside. By x = 30 the water has fallen just 0.24, to 0.76, hence no hit.
  const JetArc arc = TraceJetArc(Point3(20, 1, 10), Point3(1, 0, 0), 50.0f, terrain, FlatGround);
  EXPECT_FALSE(arc.hit);
  for (const Point3& p : arc.points) EXPECT_LE(p.x, 30.0f);
  EXPECT_EQ(arc.points.size(), 3u);  // x = 20, 25, 30 (the edge counts)
  // A nozzle outside the terrain gives no point at all.
  EXPECT_TRUE(TraceJetArc(Point3(40, 1, 10), Point3(1, 0, 0), 50.0f, terrain, FlatGround)
                  .points.empty());
}

TEST(JetHistoryTest, WaterTravelsOnePointPerStep) {
  // The newest entry is at the back, where water enters, and each step moves the entries one place
  // towards the front.
  std::vector<uint8_t> history(5, 0);
  float historyTime = 0.0f;
  struct Step {
    float now;
    bool on;
    std::vector<uint8_t> expected;
  } steps[] = {
      {0.01f, true, {0, 0, 0, 0, 0}},         // less than a step: nothing moves
      {0.025f, true, {0, 0, 0, 0, 255}},
      {0.075f, true, {0, 0, 255, 255, 255}},  // two steps at once
      {0.11f, false, {0, 255, 255, 255, 0}},
      {1.0f, false, {0, 0, 0, 0, 0}},         // at most size - 1 steps
  };
  for (const Step& s : steps) {
    // History and time carry over from row to row, so the order of the rows matters. In the last
    // row four steps move the final 0 to the front and fill the other four places with 0.
    AdvanceJetHistory(history, historyTime, s.now, s.on);
    EXPECT_EQ(history, s.expected) << s.now;
  }
}

TEST_F(JumpingJetTest, ScalingSetsTheFlowRateWithinItsLimits) {
  JumpingJet* jet = Place();
  struct Case {
    Point3 factor;
    float flowRate;
  } cases[] = {
      {Point3(2, 0, 0), 100.0f},       // three times: capped
      {Point3(0, 0, 2), 100.0f},       // in any direction
      {Point3(-0.9f, -0.9f, -0.9f), 25.0f},
      {Point3(0.2f, 0, 0), 60.0f},
  };
  for (const Case& c : cases) {
    Point3 start;
    jet->GetScale(start);
    // The factor is applied to the starting scale of 50 passed in, not to the current flow rate,
    // so the cases are independent: 50 * 1.2 = 60, 50 * 3 = 150 is held at 100, and 50 * 0.1 = 5
    // is raised to 25.
    jet->Scale(Matrix4(), Point3(), Point3(), Point3(50, 50, 50), c.factor);
    EXPECT_FLOAT_EQ(jet->GetFlowRate(), c.flowRate);
    Point3 scale;
    jet->GetScale(scale);
    EXPECT_FLOAT_EQ(scale.x, c.flowRate);
    EXPECT_FLOAT_EQ(scale.z, c.flowRate);
    // Scaling changes the flow rate alone; the jet stays where it was placed.
    EXPECT_EQ(jet->GetPos(), Point3(100, 0, 100));
  }
}

TEST_F(JumpingJetTest, RebuildTracesTheArcAndShowsItWholeWhileEditing) {
  JumpingJet* jet = Place();
  ASSERT_NE(maker.last, nullptr);
  EXPECT_GT(jet->GetPointCount(), 2);
  // Water crosses the gaps between points, one per step, so 41 points would take 40 * 0.025 = 1 s.
  EXPECT_NEAR(jet->GetTravelTime(),
              static_cast<float>(jet->GetPointCount() - 1) * JumpingJet::kStepSeconds, 1e-4f);
  EXPECT_TRUE(jet->IsOn());
  EXPECT_FALSE(jet->IsDirty());
  // Outside the walkthrough every point shows.
  EXPECT_EQ(maker.last->alphas, std::vector<uint8_t>(maker.last->points.size(), 255));

  // A blocked nozzle (no room for more than two points) gives no jet.
  JetArcProbe blocked = [](const Point3&, const Point3& to) {
    return JetArcHit{true, to, nullptr};
  };
  JumpingJet::SetArcProbe(blocked);
  jet->RebuildJet();
  EXPECT_EQ(jet->GetPointCount(), 0);
  // The maker keeps pointing at the body after it is cleared, which lets the test see that the jet
  // is gone.
  EXPECT_FALSE(maker.last->jet);
}

TEST_F(JumpingJetTest, OnAndOffEverySecondAfterTheStartDelay) {
  JumpingJet* jet = Place(1.0f, 1.0f, 0.5f);
  scene->Flags().SetWalkthroughRunning(true);
  jet->OnLivewalkStart();
  const float start = GetElapsedTime();
  EXPECT_FLOAT_EQ(jet->GetStartTime(), start + 0.5f);
  // Nothing flows during the delay.
  RunTo(*jet, start + 0.45f);
  EXPECT_EQ(maker.last->alphas.front(), 0);
  // With a delay of 0.5 s the switches fall nominally at 0.5, 1.5, 2.5, 3.5 and 4.5 s. The checks
  // keep 0.05 to 0.1 s away from them, because a switch happens on the first frame past its time.
  struct Check {
    float at;
    bool on;
  } checks[] = {{0.6f, true}, {1.45f, true}, {1.6f, false}, {2.45f, false}, {2.6f, true},
                {3.6f, false}};
  for (const Check& c : checks) {
    RunTo(*jet, start + c.at);
    EXPECT_EQ(jet->IsOn(), c.on) << c.at;
  }
  // On again: water leaves the nozzle, the first arc point shows it.
  RunTo(*jet, start + 4.8f);
  EXPECT_TRUE(jet->IsOn());
  ASSERT_FALSE(maker.last->alphas.empty());
  EXPECT_EQ(maker.last->alphas.front(), 255);
}

TEST_F(JumpingJetTest, TimerSwitchesOnlyWithBothTimesSet) {
  JumpingJet* jet = Place();
  // From a rebuild (on, switched now), after the time given.
  struct Case {
    float onTime, offTime, elapsed;
    bool on;
  } cases[] = {
      {1, 1, 1.0f, true},    // exactly OnTime: still on
      {1, 1, 1.01f, false},  // longer than OnTime: off
      {1, 0, 5.0f, true},    // OffTime 0: never stops
  };
  for (const Case& c : cases) {
    // The clock goes back to zero before the rebuild, so the elapsed time of each case counts from
    // the moment the jet was switched on.
    FrameValuesWriter::Reset();
    jet->SetProp(JumpingJet::kPropOnTime, QString::number(c.onTime));
    jet->SetProp(JumpingJet::kPropOffTime, QString::number(c.offTime));
    jet->RebuildJet();
    FrameValuesWriter::AdvanceFrame(c.elapsed);
    // The timer is called directly. A full Update could rebuild the jet, made dirty by SetProp,
    // and that would switch it on again.
    jet->UpdateTimer();
    EXPECT_EQ(jet->IsOn(), c.on) << c.onTime << " " << c.offTime << " " << c.elapsed;
  }
  // OnTime 0: once off, the jet never restarts.
  FrameValuesWriter::Reset();
  jet->SetProp(JumpingJet::kPropOnTime, QStringLiteral("0.5"));
  jet->SetProp(JumpingJet::kPropOffTime, QStringLiteral("1"));
  jet->RebuildJet();
  FrameValuesWriter::AdvanceFrame(0.6f);
  jet->UpdateTimer();
  ASSERT_FALSE(jet->IsOn());
  // Changed while the jet is off and without a rebuild, so the off state is kept. The 5 s that
  // follow are well past the OffTime of 1 s, yet the jet stays off.
  jet->SetProp(JumpingJet::kPropOnTime, QStringLiteral("0"));
  FrameValuesWriter::AdvanceFrame(5.0f);
  jet->UpdateTimer();
  EXPECT_FALSE(jet->IsOn());
}

TEST_F(JumpingJetTest, PropertiesAndKeysRoundTrip) {
  JumpingJet* jet = Place(2.5f, 1.5f, 3.0f);
  // The colour 4278190335 is 0xFF0000FF, too large for a signed 32-bit integer, so the row also
  // checks that it is read as an unsigned value.
  struct Prop {
    int id;
    const char* text;
  } props[] = {{JumpingJet::kPropAngle, "45"},      {JumpingJet::kPropStartDelay, "5"},
               {JumpingJet::kPropOnTime, "2"},      {JumpingJet::kPropOffTime, "0.5"},
               {JumpingJet::kPropFlowRate, "80"},   {JumpingJet::kPropColor, "4278190335"}};
  for (const Prop& p : props) {
    jet->SetProp(p.id, QString::fromLatin1(p.text));
    EXPECT_TRUE(jet->IsDirty());
    QString out;
    jet->GetProp(p.id, out);
    // Compared as numbers, since the text may come back in another form, such as "2.000000" for
    // "2".
    EXPECT_EQ(out.toDouble(), QString::fromLatin1(p.text).toDouble()) << p.id;
    // Brings the jet up to date again, so that the dirty check in the next row is caused by that
    // row's property alone.
    jet->Update();
  }
  EXPECT_FLOAT_EQ(jet->GetAngles().x, 45.0f);

  const QStringList saved = SavedLines(*jet);
  // The jet's own five keys come last and in this fixed order, after those of its base. The older
  // design below relies on that order when it removes lines from the end.
  const QStringList tail = saved.mid(saved.size() - 5);
  EXPECT_EQ(tail, (QStringList{QStringLiteral("OnTime=2.000000"),
                              QStringLiteral("OffTime=0.500000"),
                              QStringLiteral("StartDelay=5.000000"),
                              QStringLiteral("FlowRate=80.000000"),
                              QStringLiteral("Color=4278190335")}));
  auto* reopened = static_cast<JumpingJet*>(table.CreateControl(kClassJumpingJet));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  // The travel time is derived from the traced arc, so this compares the arc as well as the stored
  // keys.
  EXPECT_FLOAT_EQ(reopened->GetTravelTime(), jet->GetTravelTime());

  // An older design without "Color" keeps white; missing floats read as 0.
  QStringList older = saved;
  older.removeLast();  // Color
  older.removeLast();  // FlowRate
  auto* old = static_cast<JumpingJet*>(table.CreateControl(kClassJumpingJet));
  LoadLines(*old, older);
  EXPECT_EQ(old->GetColor(), 0xFFFFFFFFu);
  // Loading neither falls back to the class default of 50 nor applies the lower limit of 25 that
  // scaling keeps.
  EXPECT_EQ(old->GetFlowRate(), 0.0f);
}

TEST_F(JumpingJetTest, PanelListHasTheJetsOwnRows) {
  JumpingJet* jet = Place();
  PropRecordList list;
  jet->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& r : list.Records()) ids.push_back(r.id);
  // The ids are compared in panel order, so moving a row fails the test just as adding or dropping
  // one does.
  EXPECT_EQ(ids,
            (std::vector<int>{17, Accessory::kPropOptionsGroup, 18, 6, 23, 20, 21, 22, 24, 25}));
  EXPECT_EQ(list.Get(24)->type, kUIStatic);
  EXPECT_EQ(list.Get(25)->type, kUIColor);

  const PropRecordList& defaults = JumpingJet::ClassPropList();
  EXPECT_FLOAT_EQ(defaults.GetFloat(18, 0), 60.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(23, 0), 50.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(21, 0), 1.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(22, 0), 1.0f);
  // Opaque white does not fit a signed 32-bit integer, hence the 64-bit read.
  EXPECT_EQ(defaults.GetInt64(25, 0), 0xFFFFFFFFu);
  EXPECT_EQ(defaults.Get(Accessory::kPropModel), nullptr);
}

TEST_F(JumpingJetTest, ListedUnderWaterFeaturesWithoutAName) {
  Place();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  std::vector<const MaterialsItem*> found;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& entry : category.items) found.push_back(&entry);
  // Items are gathered from all categories first, so a second entry for the jet under another
  // heading would be noticed too.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->category, QStringLiteral("Water Features"));
  EXPECT_EQ(found[0]->kindDescription, QStringLiteral("Jumping Jet"));
  EXPECT_TRUE(found[0]->source.isEmpty());
  EXPECT_FLOAT_EQ(found[0]->quantity, 1.0f);
}

namespace {

// The walkthrough's side of a jet's splash: what was made, and the last
// state it was put in.
class SplashRecorder : public JumpingJetEffects {
 public:
  SplashRecorder() : previous_(SetJumpingJetEffects(this)) {}
  ~SplashRecorder() override { SetJumpingJetEffects(previous_); }
  // Returns an empty handle, and SetReaching ignores the handle it gets. The reaching state is
  // therefore shared by all splashes, and the recorder suits tests with a single jet.
  JetSplash AddSplash(JumpingJet& jet, const Point3& point, Object* water,
                      float sizeScale) override {
    splashes.push_back({&jet, point, water, sizeScale});
    return {};
  }
  void SetReaching(const JetSplash&, bool on, int volume) override {
    reaching = on;
    lastVolume = volume;
    ++updates;
  }
  struct Splash {
    JumpingJet* jet;
    Point3 point;
    Object* water;
    float scale;
  };
  std::vector<Splash> splashes;
  bool reaching = false;
  // Stays at -1 until SetReaching is first called, which sets it apart from a volume of 0.
  int lastVolume = -1;
  int updates = 0;

 private:
  JumpingJetEffects* previous_;
};

// The accessories' part effects, counted: the jet's nozzle part must never
// be taken for an effect definition.
class PartEffectCalls : public AccessoryEffectsMaker {
 public:
  PartEffectCalls() : previous_(SetMaker<AccessoryEffectsMaker>(this)) {}
  ~PartEffectCalls() override { SetMaker<AccessoryEffectsMaker>(previous_); }
  bool BuildPictureCard(Model&, const QString&, float, bool, bool, bool, QString&,
                        float&) override {
    return false;
  }
  // Counts the request and returns null, so no part effect is ever made.
  std::unique_ptr<AccessoryWater> CreatePartEffects(Accessory&, Model&) override {
    ++created;
    return nullptr;
  }
  void ResetPlacementParts(Accessory&, Model&) override {}
  int created = 0;

 private:
  AccessoryEffectsMaker* previous_;
};

// Which owners' effects the scene is asked to drop.
class EffectDrops : public SceneEnvironment {
 public:
  EffectDrops() : previous_(SetSceneEnvironment(this)) {}
  ~EffectDrops() override { SetSceneEnvironment(previous_); }
  // Only notes the owner; nothing is removed.
  void RemoveEffectsOf(const Control* owner) override { owners.push_back(owner); }
  std::vector<const Control*> owners;

 private:
  SceneEnvironment* previous_;
};

}  // namespace

// At walkthrough start (the scene's CreateEffects, then OnLivewalkStart)
// the jet makes its splash where the arc lands, scaled by the splash
// scale, and asks nothing of its model's effect parts; the splash runs
// only while the water reaches the end of the arc.
TEST_F(JumpingJetTest, TheWalkthroughStartMakesTheSplashWhereTheArcLands) {
  // Both recorders are installed before the jet is placed, so a splash made too early, during the
  // first build, would be caught.
  SplashRecorder splash;
  PartEffectCalls parts;
  JumpingJet* jet = Place(3.0f, 2.0f, 0.0f);
  EXPECT_TRUE(splash.splashes.empty()) << "no splash outside the walkthrough";

  scene->Flags().SetWalkthroughRunning(true);
  jet->CreateEffects();
  jet->OnLivewalkStart();
  EXPECT_EQ(parts.created, 0);
  ASSERT_EQ(splash.splashes.size(), 1u);
  EXPECT_EQ(splash.splashes[0].jet, jet);
  EXPECT_NEAR(splash.splashes[0].point.y, 0.0f, 1e-3f);
  // The splash sits exactly on the last arc point given to BuildJet, which is the ground hit.
  EXPECT_EQ(splash.splashes[0].point, maker.last->points.back());
  EXPECT_EQ(splash.splashes[0].water, nullptr);
  EXPECT_FLOAT_EQ(splash.splashes[0].scale, 0.5f);
  EXPECT_FALSE(splash.reaching) << "no water on the arc yet";

  // The water needs the travel time to reach the landing; it keeps
  // falling there for the travel time after the nozzle closes.
  const float start = GetElapsedTime();
  const float travel = jet->GetTravelTime();
  ASSERT_GT(travel, 0.2f);
  // Keeps the later checks inside one cycle. With travel below 1.8 s the last check comes before
  // 3.05 + 1.8 + 0.1 = 4.95 s, while the nozzle opens again only after 3 + 2 = 5 s.
  ASSERT_LT(travel + 0.2f, 2.0f);
  RunTo(*jet, start + travel - 0.1f);
  EXPECT_FALSE(splash.reaching);
  RunTo(*jet, start + travel + 0.1f);
  EXPECT_TRUE(splash.reaching);
  EXPECT_EQ(splash.lastVolume, 100);
  // The nozzle closes on the first frame past 3 s, so two frames (0.05 s) are allowed for that,
  // then the travel time for the last water to land, then a margin of 0.1 s.
  RunTo(*jet, start + 3.05f + travel + 0.1f);
  EXPECT_FALSE(jet->IsOn());
  EXPECT_FALSE(splash.reaching);
  scene->Flags().SetWalkthroughRunning(false);
}

// Every rebuild, a drag and leaving the scene's index drop the jet's
// walkthrough effects.
TEST_F(JumpingJetTest, RebuildsDragsAndRemovalDropTheSplash) {
  EffectDrops drops;
  JumpingJet* jet = Place();
  struct Case {
    const char* name;
    std::function<void()> action;
  };
  // The cases run in order on the same jet, and removal comes last because it takes the jet out of
  // the scene's index.
  const Case cases[] = {
      {"rebuild", [&] { jet->RebuildJet(); }},
      {"drag", [&] { jet->BeginUpdate(0); }},
      {"removal", [&] { jet->RemoveFromIndex(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied after Place and between cases, so that each action has to cause its own drop.
    drops.owners.clear();
    c.action();
    ASSERT_FALSE(drops.owners.empty());
    // Only the first owner is checked; an action may ask for further drops after it.
    EXPECT_EQ(drops.owners[0], jet);
  }
}
