// What water features and sprinkler heads hand to the walkthrough: the
// perches of a sprinkler head's "fx_bird" markers, and the falling sheets
// of a pool, the flowing streams of a fountain and the sheets of a
// waterfall carried through the snapshot file and read back (with the
// pool's cut into the ground).

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "objects/water/fountain.h"
#include "objects/water/jumpingjet.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/waterfall.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/fountain_maker.h"
#include "render/bodies/jumpingjet_maker.h"
#include "render/bodies/pool_maker.h"
#include "render/bodies/sprinkler_maker.h"
#include "render/bodies/waterfall_maker.h"
#include "render/dropletstream.h"
#include "render/environment/accessoryeffects.h"
#include "render/environment/lwscene.h"
#include "render/environment/placementlist.h"
#include "render/environment/watercopies.h"
#include "render/environment/wildlife.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/waterfallsheet.h"
#include "support/fakeapp.h"

namespace {

// Writes the snapshot (over a one-line design) to a file and reads it back
// into `read`; false when either fails.
bool WriteAndReadBack(LWScene& snapshot, LWScene& read) {
  MemStream design;
  const QByteArray designBytes("[Design]\r\n");
  design.LoadBytes(designBytes.constData(), static_cast<uint32_t>(designBytes.size()), kOpenRead,
                   kTextBinary);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scene.lws"));
  FileStream out;
  if (!out.Open(path, kOpenWrite, kTextBinary) || !snapshot.WriteSnapshot(out, design) ||
      !out.Finish())
    return false;
  FileStream in;
  return in.Open(path, kOpenRead, kTextBinary) && read.Read(in);
}

constexpr const char* kHeadModel = "data\\sprinkler\\sprinkler head.qvm";
constexpr const char* kFountainModel = "data\\fountain\\handover.qvm";

// A flat square of the half side at the height about (x, z), facing up.
Mesh* Square(float x, float y, float z, float half) {
  const std::vector<Vertex> v = {{x - half, y, z - half, 0, 1, 0, 0, 0},
                                 {x - half, y, z + half, 0, 1, 0, 0, 1},
                                 {x + half, y, z + half, 0, 1, 0, 1, 1},
                                 {x + half, y, z - half, 0, 1, 0, 1, 0}};
  const std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

void AddPart(Model& model, const char* name, Mesh* mesh) {
  auto* part = new Part(QString::fromLatin1(name), &model);
  part->AddMesh(mesh);
  model.RootPart()->AddChild(part);
}

// The model cache: every call gives a new instance of the file's model.
class CachedModels : public ModelSource {
 public:
  CachedModels() : previous_(SetModelSource(this)) {}
  ~CachedModels() override { SetModelSource(previous_); }
  CachedModels(const CachedModels&) = delete;
  CachedModels& operator=(const CachedModels&) = delete;

  Model& Source(const char* path) {
    for (auto& source : sources_) {
      if (source->GetName().compare(QString::fromLatin1(path), Qt::CaseInsensitive) == 0)
        return *source;
    }
    sources_.push_back(std::make_unique<Model>(QString::fromLatin1(path)));
    sources_.back()->MakeEmpty();
    return *sources_.back();
  }

  Model* GetModel(const QString& path, const QString&, bool) override {
    for (auto& source : sources_) {
      if (source->GetName().compare(path, Qt::CaseInsensitive) != 0) continue;
      instances_.push_back(std::make_unique<Model>(path + u'|' + QString::number(++count_)));
      instances_.back()->CloneFrom(*source);
      return instances_.back().get();
    }
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<Model>> sources_;
  std::vector<std::unique_ptr<Model>> instances_;
  int count_ = 0;
  ModelSource* previous_ = nullptr;
};

// Flat ground at height 0: a segment crossing it stops there.
class Ground : public Object {
 public:
  static constexpr int kClassId = kClassGroup;
  Ground(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(-5000.0f, -1.0f, -5000.0f), Point3(5000.0f, 1.0f, 5000.0f));
  }
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this)) return;
    const Point3 a = context.origin;
    const Point3 b = context.end;
    if ((a.y > 0.0f) == (b.y > 0.0f)) return;
    const Point3 hit = a + (b - a) * (a.y / (a.y - b.y));
    context.ReportHit(this, hit, Point3(0, 1, 0), Point3::Distance(a, hit), -1, 0);
  }
};

class WalkthroughHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    for (ControlCreator* creator : {GetCreatorScene(), GetCreatorSprinklerHead(),
                                    GetCreatorFountain(), GetCreatorPool(),
                                    GetCreatorWaterfall(), GetCreatorJumpingJet(),
                                    GetCreatorLWWaterFlow()})
      registry_.Register(creator);
    registry_.Register(&groundCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    seed_ = GetRandomSeed();
    SetRandomSeed(5);
    RegisterBodyMaker<AccessoryModelMaker>();
    RegisterBodyMaker<SprinklerBodyMaker>();
    RegisterBodyMaker<FountainBodyMaker>();
    RegisterBodyMaker<WaterfallBodyMaker>();
    RegisterBodyMaker<JumpingJetBodyMaker>();
    previousPoolMaker_ = SetMaker<PoolBodyMaker>(nullptr);
    RegisterBodyMaker<PoolBodyMaker>();
    RegisterAccessoryPartEffects();
    ResetWildlife();
    scene_ = static_cast<Scene*>(table_->CreateControl(kClassScene));
    previousObjects_ = SetSceneObjectArray(&pools_);
    ClearScenePools();
  }

  void TearDown() override {
    table_->DestroyAll();
    SetSceneObjectArray(previousObjects_);
    ClearScenePools();
    DeleteWildlife();
    UnregisterAccessoryPartEffects();
    UnregisterBodyMaker<PoolBodyMaker>();
    SetMaker<PoolBodyMaker>(previousPoolMaker_);
    UnregisterBodyMaker<JumpingJetBodyMaker>();
    UnregisterBodyMaker<WaterfallBodyMaker>();
    UnregisterBodyMaker<FountainBodyMaker>();
    UnregisterBodyMaker<SprinklerBodyMaker>();
    UnregisterBodyMaker<AccessoryModelMaker>();
    SetRandomSeed(seed_);
    ControlTable::SetCurrent(previousTable_);
    table_.reset();
    SetDevice(previousDevice_);
  }

  void StartWalkthrough(bool on) {
    app_.walkthrough = on;
    scene_->Flags().SetWalkthroughRunning(on);
  }

  FakeApp app_;
  NullDevice device_;
  CachedModels models_;
  CreatorRegistry registry_;
  ClassCreator<Ground> groundCreator_;
  std::unique_ptr<ControlTable> table_;
  Scene* scene_ = nullptr;
  // The pools the scene's pool list walks.
  std::vector<Object*> pools_;

 private:
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  PoolBodyMaker* previousPoolMaker_ = nullptr;
  const std::vector<Object*>* previousObjects_ = nullptr;
  uint32_t seed_ = 0;
};

// A head standing on the ground offers its "fx_bird" marker as a perch on
// the ground under it when the walkthrough starts with the head running;
// a head switched off for the walkthrough, a start outside a walkthrough
// or a model without the marker offers none, and a rebuild during the
// walkthrough adds no second perch.
TEST_F(WalkthroughHandoverTest, SprinklerHeadsBirdMarkerBecomesAPerch) {
  Model& model = models_.Source(kHeadModel);
  AddPart(model, "head", Square(0, 2, 0, 2));
  AddPart(model, "fx_sprn1", Square(0, 4, 0, 0.5f));
  Model& plain = models_.Source("data\\sprinkler\\plain.qvm");
  AddPart(plain, "head", Square(0, 2, 0, 2));

  Ground* ground = static_cast<Ground*>(table_->CreateControl(Ground::kClassId));
  scene_->AddObject(*ground, true);
  scene_->FlushPendingObjects();

  struct Case {
    const char* name;
    bool birdMarker;
    bool onDuringWalkthrough;
    bool walkthrough;
    int perches;
  };
  const Case cases[] = {
      {"marker, on, walkthrough", true, true, true, 1},
      {"marker, off during the walkthrough", true, false, true, 0},
      {"marker, no walkthrough", true, true, false, 0},
      {"no marker", false, true, true, 0},
  };
  bool markerAdded = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.birdMarker && !markerAdded) {
      // Beside the head, 6 above the ground, under its placement.
      AddPart(model, "fx_bird", Square(10, 6, 0, 0.5f));
      markerAdded = true;
    }
    ResetWildlife();
    StartWalkthrough(false);
    auto* head = static_cast<SprinklerHead*>(table_->CreateControl(kClassSprinklerHead));
    head->SetupAt(Point3(100.0f, 0.0f, 50.0f));
    if (!c.birdMarker) head->SetModel(QStringLiteral("data\\sprinkler\\plain.qvm"));
    head->SetProp(SprinklerHead::kPropOnDuringLivewalk, c.onDuringWalkthrough ? "1" : "0");
    StartWalkthrough(c.walkthrough);
    head->CreateEffects();
    PlacementList* perches = GetWalkthroughPerches();
    ASSERT_NE(perches, nullptr);
    ASSERT_EQ(perches->Count(), c.perches);
    if (c.perches > 0) {
      const Perch& perch = perches->At(0);
      EXPECT_NEAR(perch.position.x, 110.0f, 1e-3f);
      EXPECT_NEAR(perch.position.y, 0.0f, 1e-3f);
      EXPECT_NEAR(perch.position.z, 50.0f, 1e-3f);
      // Nothing stands in the way: every heading is open.
      EXPECT_EQ(perch.openDirections, 15u);
    }
    // The markers never stay in the model.
    EXPECT_EQ(head->GetModel()->FindPart(QStringLiteral("fx_bird")), nullptr);
    head->RebuildSpray();
    EXPECT_EQ(perches->Count(), c.perches);
    StartWalkthrough(false);
    head->OnLivewalkEnd();
    table_->DestroyControl(head);
  }
}

// A scene with a fountain (one bell stream) and a sunken pool with a
// spill-over edge: the export hands over the pool's falling sheet, the
// fountain's stream at rest (not the rippled frame it caught) and the
// pool's cut; the file read back holds them, moved by the snapshot's
// offset, and the merged model holds the fountain's water only as the
// flow and has the clipping part first.
TEST_F(WalkthroughHandoverTest, FountainAndPoolWaterRoundTripThroughTheSnapshot) {
  Model& source = models_.Source(kFountainModel);
  AddPart(source, "basin", Square(0, 0, 0, 30));
  AddPart(source, "fx_bell", Square(0, 30, 0, 4));

  auto* pool = static_cast<Pool*>(table_->CreateControl(kClassPool));
  pools_.push_back(pool);
  const std::vector<Point3> outline = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                       Point3(0, 0, 120)};
  pool->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
  pool->GetOutline().curves.at(0)->points.at(0).params[Pool::kParamEdgeKind] = Pool::kEdgeNegative;
  pool->SetNegEdgeWater(2);
  pool->SetProp(Pool::kPropTransparency, QStringLiteral("40"));

  auto* fountain = static_cast<Fountain*>(table_->CreateControl(kClassFountain));
  fountain->SetupAt(QString::fromLatin1(kFountainModel), Point3(400.0f, 0.0f, 60.0f), 0.0f);

  StartWalkthrough(true);
  pool->CreateEffects();
  fountain->CreateEffects();
  ASSERT_EQ(pool->EdgeSheetCount(), 1);
  ASSERT_EQ(fountain->StreamCount(), 1);

  // The stream's water as the walkthrough last rippled it: every vertex
  // pushed 3 up from its rest.
  Part* water = fountain->GetModel()->FindPart(QString::fromLatin1(kFountainWaterPart));
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->Meshes().size(), 1u);
  Mesh* live = water->Meshes()[0];
  const std::vector<Vertex> rest = live->Vertices()->Items();
  for (Vertex& v : live->EditVertices()->Edit()) v.y += 3.0f;
  const WaterSheet& sheet = *pool->Body()->sheets.at(0);
  const int sheetVertices = sheet.GetMesh()->VertexCount();

  LWScene snapshot;
  {
    LWSceneWaterHandover handover;
    for (Object* object : std::vector<Object*>{pool, fountain}) {
      snapshot.AddModel(object->GetModel());
      object->CollectAllResources(snapshot);
    }
  }
  // Outside an export nothing is handed over.
  LWScene outside;
  pool->CollectAllResources(outside);
  fountain->CollectAllResources(outside);
  EXPECT_TRUE(outside.Sheets().empty());
  EXPECT_TRUE(outside.Flows().empty());
  EXPECT_TRUE(outside.CutSolids().empty());

  LWScene read;
  ASSERT_TRUE(WriteAndReadBack(snapshot, read));
  // The offset is chosen when the snapshot is written.
  const Point3 offset = snapshot.Offset();

  // The pool's sheet.
  ASSERT_EQ(read.Sheets().size(), 1u);
  const Mesh* sheetCopy = read.Sheets()[0]->GetMesh();
  ASSERT_NE(sheetCopy, nullptr);
  EXPECT_EQ(sheetCopy->VertexCount(), sheetVertices);
  EXPECT_FLOAT_EQ(read.Sheets()[0]->GetFlowRate(), sheet.GetFlowRate());
  EXPECT_NEAR(sheetCopy->Vertices()->Items()[0].x,
              sheet.GetMesh()->Vertices()->Items()[0].x + offset.x, 1e-3f);

  // The fountain's stream: a fountain flow at rest, with its waves.
  ASSERT_EQ(read.Flows().size(), 1u);
  const LWWaterFlow& flow = *read.Flows()[0];
  EXPECT_EQ(flow.Kind(), 1);
  EXPECT_FLOAT_EQ(flow.Transparency(), fountain->GetTransparency());
  EXPECT_FLOAT_EQ(flow.Speed(), fountain->FlowFraction());
  DropletStream::Params a{}, b{};
  FountainStreamParams(Fountain::kBell, fountain->FlowFraction(), a, b);
  EXPECT_FLOAT_EQ(flow.Wave1().weight, a[3]);
  EXPECT_FLOAT_EQ(flow.Wave2().timeScale, b[2]);
  ASSERT_NE(flow.GetMesh(), nullptr);
  const std::vector<Vertex>& copied = flow.GetMesh()->Vertices()->Items();
  ASSERT_EQ(copied.size(), rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_NEAR(copied[i].x, rest[i].x + offset.x, 1e-3f) << i;
    EXPECT_NEAR(copied[i].y, rest[i].y, 1e-3f) << i;
    EXPECT_NEAR(copied[i].z, rest[i].z + offset.z, 1e-3f) << i;
  }
  ASSERT_NE(flow.Flow(), nullptr);
  EXPECT_FLOAT_EQ(flow.Flow()->GetBaseOffset(), -0.25f);

  // The merged model: the clipping part first, the fountain's water only
  // as the flow.
  Model* merged = read.GetModel();
  ASSERT_NE(merged, nullptr);
  Part* root = merged->RootPart();
  ASSERT_NE(root, nullptr);
  ASSERT_FALSE(root->Children().empty());
  EXPECT_EQ(root->Children().front()->Name(), QString::fromLatin1(kLWSceneClipPart));
  std::vector<Part::FoundPart> waters;
  merged->FindPartsByPrefix(QString::fromLatin1(kFountainWaterPart), waters);
  for (const Part::FoundPart& found : waters) EXPECT_TRUE(found.part->Meshes().empty());
  // The clipping box is open where the pool cuts into the ground: no
  // triangle of it has its centre inside the pool's outline.
  Part* clipPart = root->Children().front();
  const Matrix4 place = clipPart->GetMatrix();
  std::vector<Mesh*> clip;
  clipPart->CollectMeshes(clip, true);
  ASSERT_FALSE(clip.empty());
  int triangles = 0;
  for (const Mesh* mesh : clip) {
    const std::vector<Vertex>& v = mesh->Vertices()->Items();
    const auto& idx = mesh->Indices()->Items();
    for (size_t t = 0; t + 2 < idx.size(); t += 3, ++triangles) {
      Point3 centre(0, 0, 0);
      for (size_t k = 0; k < 3; ++k) {
        const Vertex& corner = v[idx[t + k]];
        centre = centre + TransformCoord(Point3(corner.x, corner.y, corner.z), place) * (1.0f / 3);
      }
      const float x = centre.x - offset.x;
      const float z = centre.z - offset.z;
      EXPECT_FALSE(x > 1.0f && x < 239.0f && z > 1.0f && z < 119.0f) << x << ", " << z;
    }
  }
  EXPECT_GT(triangles, 12);

  StartWalkthrough(false);
  pool->OnLivewalkEnd();
  fountain->OnLivewalkEnd();
}

// A waterfall with one complete set of corners and a jumping jet whose
// arc lands on flat ground, exported in the walkthrough: the waterfall's
// sheet comes back as one flowing-water copy at rest (not the rippled
// frame the export caught), with the waterfall's kind, waves, speed and
// transparency; the jet hands over nothing, not even its model; and neither hands anything
// over before its walkthrough water exists.
TEST_F(WalkthroughHandoverTest, WaterfallSheetRoundTripsAsFlowAndJetHandsOverNothing) {
  constexpr const char* kWaterfallModel = "data\\waterfall\\handover.qvm";
  Model& falls = models_.Source(kWaterfallModel);
  AddPart(falls, "rocks", Square(0, 0, 10, 30));
  AddPart(falls, "fx_wfall1_0", Square(-10, 40, 0, 1));
  AddPart(falls, "fx_wfall1_1", Square(10, 40, 0, 1));
  AddPart(falls, "fx_wfall1_2", Square(12, 0, 20, 1));
  AddPart(falls, "fx_wfall1_3", Square(-12, 0, 20, 1));
  Model& nozzle = models_.Source(JumpingJet::kModel);
  AddPart(nozzle, "housing", Square(0, 0, 0, 3));
  AddPart(nozzle, "fx_jet", Square(0, 4, 0, 0.5f));

  // The jet's arc lands on the ground at height 0 (the scene's pick comes
  // back however the test ends).
  struct ProbeReset {
    ~ProbeReset() { JumpingJet::SetArcProbe(nullptr); }
  } probeReset;
  JumpingJet::SetArcProbe([](const Point3& from, const Point3& to) {
    JetArcHit hit;
    if ((from.y > 0.0f) == (to.y > 0.0f)) return hit;
    hit.hit = true;
    hit.point = from + (to - from) * (from.y / (from.y - to.y));
    return hit;
  });

  auto* waterfall = static_cast<Waterfall*>(table_->CreateControl(kClassWaterfall));
  waterfall->SetupAt(QString::fromLatin1(kWaterfallModel), Point3(300.0f, 0.0f, -60.0f), 0.0f);
  auto* jet = static_cast<JumpingJet*>(table_->CreateControl(kClassJumpingJet));
  jet->SetupAt(Point3(-200.0f, 0.0f, 80.0f), 60.0f, 0.0f, 1.0f, 1.0f, 0.0f, 50.0f, 0xFFFFFFFFu);
  // Placed in the design, as the user's objects.
  for (Object* object : std::vector<Object*>{waterfall, jet}) {
    object->SetFlags(kObjectUser, true);
    scene_->AddObject(*object, true);
  }

  const auto collect = [&](LWScene& snapshot) {
    LWSceneWaterHandover handover;
    for (Object* object : std::vector<Object*>{waterfall, jet}) {
      snapshot.AddModel(object->GetModel());
      object->CollectAllResources(snapshot);
    }
  };

  // In the editor the waterfall has no sheet: nothing to hand over.
  {
    LWScene editing;
    collect(editing);
    EXPECT_TRUE(editing.Flows().empty());
    EXPECT_TRUE(editing.Sheets().empty());
  }

  StartWalkthrough(true);
  for (Object* object : std::vector<Object*>{waterfall, jet}) {
    object->CreateEffects();
    object->OnLivewalkStart();
  }
  ASSERT_EQ(waterfall->GetSheetCount(), 1);
  ASSERT_GT(jet->GetPointCount(), 2);
  ASSERT_NE(jet->GetBody(), nullptr);
  ASSERT_NE(jet->GetBody()->stream.GetNozzleMesh(), nullptr);

  // The sheet as the walkthrough last rippled it: every vertex pushed 3 up
  // from its rest.
  Mesh* live = waterfall->GetSheets()->sheets.at(0).get();
  const std::vector<Vertex> rest = live->Vertices()->Items();
  ASSERT_FALSE(rest.empty());
  for (Vertex& v : live->EditVertices()->Edit()) v.y += 3.0f;

  LWScene snapshot;
  collect(snapshot);
  EXPECT_TRUE(snapshot.Sheets().empty());
  EXPECT_TRUE(snapshot.Waters().empty());
  ASSERT_EQ(snapshot.Flows().size(), 1u);

  // Collected from the scene as the export collects: the waterfall's model
  // goes in, the jet's does not (its arc would stand still in the copy),
  // and the sheet is handed over once.
  {
    LWScene fromScene;
    {
      LWSceneWaterHandover handover;
      CollectLWSceneObjects(*scene_, fromScene);
    }
    const std::vector<Model*>& models = fromScene.Models();
    EXPECT_NE(std::find(models.begin(), models.end(), waterfall->GetModel()), models.end());
    ASSERT_NE(jet->GetModel(), nullptr);
    EXPECT_EQ(std::find(models.begin(), models.end(), jet->GetModel()), models.end());
    EXPECT_EQ(fromScene.Flows().size(), 1u);
  }

  // Outside an export nothing is handed over.
  {
    LWScene outside;
    waterfall->CollectAllResources(outside);
    jet->CollectAllResources(outside);
    EXPECT_TRUE(outside.Flows().empty());
  }

  LWScene read;
  ASSERT_TRUE(WriteAndReadBack(snapshot, read));
  // The offset is chosen when the snapshot is written.
  const Point3 offset = snapshot.Offset();
  EXPECT_TRUE(read.Sheets().empty());
  ASSERT_EQ(read.Flows().size(), 1u);
  const LWWaterFlow& flow = *read.Flows()[0];

  // Flow 30 and transparency 10: speed 0.3; both waves' weights times
  // 0.3 + 0.1.
  EXPECT_EQ(flow.Kind(), 0);
  EXPECT_FLOAT_EQ(flow.Speed(), 0.3f);
  EXPECT_FLOAT_EQ(flow.Transparency(), 10.0f);
  struct WaveCase {
    const char* name;
    FlowWave got;
    float u, v, time, weight;
  };
  const WaveCase waves[] = {{"wave 1", flow.Wave1(), 1.0f, 0.5f, 0.6f, 1.6f},
                            {"wave 2", flow.Wave2(), 2.5f, 4.5f, 2.0f, 0.4f}};
  for (const WaveCase& w : waves) {
    SCOPED_TRACE(w.name);
    EXPECT_FLOAT_EQ(w.got.uScale, w.u);
    EXPECT_FLOAT_EQ(w.got.vScale, w.v);
    EXPECT_FLOAT_EQ(w.got.timeScale, w.time);
    EXPECT_NEAR(w.got.weight, w.weight, 1e-5f);
  }

  // The sheet's water at rest, moved by the snapshot's offset, drawn as a
  // falling sheet nine tenths opaque.
  ASSERT_NE(flow.GetMesh(), nullptr);
  EXPECT_EQ(flow.GetMesh()->Material().RenderKind(), 54);
  EXPECT_NEAR(flow.Alpha(), 0.9f, 1e-5f);
  const std::vector<Vertex>& copied = flow.GetMesh()->Vertices()->Items();
  ASSERT_EQ(copied.size(), rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_NEAR(copied[i].x, rest[i].x + offset.x, 1e-3f) << i;
    EXPECT_NEAR(copied[i].y, rest[i].y, 1e-3f) << i;
    EXPECT_NEAR(copied[i].z, rest[i].z + offset.z, 1e-3f) << i;
  }
  ASSERT_NE(flow.Flow(), nullptr);
  EXPECT_FLOAT_EQ(flow.Flow()->GetBaseOffset(), 0.0f);

  StartWalkthrough(false);
  waterfall->OnLivewalkEnd();
  jet->OnLivewalkEnd();
}

}  // namespace
