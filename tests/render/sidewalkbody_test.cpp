// The sidewalk's model as the rendering layer makes it: pieces read from
// the piece model file (and the fatal error a broken one gives), the
// "mesh" part with the bands binding their own materials, and the
// "Decals" part that the plan view can hide.

#include "render/bodies/sidewalk_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkbody.h"
#include "render/bodies/bodymakers.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// A box-section piece `width` wide, 6 high and 120 long, written slice by
// slice.
Mesh* BoxMesh(float width) {
  std::vector<Vertex> vertices;
  // The profile is walked in the same order for both slices: near bottom, near top, far top, far
  // bottom. Vertex k of the slice at x = 120 therefore sits exactly four places after vertex k of
  // the slice at x = 0, which the index loop below depends on.
  for (float x : {0.0f, 120.0f}) {
    vertices.push_back({x, 0, 0, 0, 0, -1, 0, 0});
    vertices.push_back({x, 6, 0, 0, 1, 0, 0, 0});
    vertices.push_back({x, 6, width, 0, 1, 0, 0, 0});
    vertices.push_back({x, 0, width, 0, 0, 1, 0, 0});
  }
  std::vector<uint16_t> indices;
  // Each pass joins profile edge k to k + 1 across the two slices with two triangles. For k = 0
  // these are 0, 1, 5 and 0, 5, 4. Three passes give the near side, the top and the far side; the
  // edge from point 3 back to point 0, the underside, gets no triangles.
  for (uint16_t k = 0; k < 3; ++k) {
    const uint16_t a = k, b = k + 1, c = k + 5, d = k + 4;
    indices.insert(indices.end(), {a, b, c, a, c, d});
  }
  return new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                  static_cast<int>(indices.size()), RenderMaterial(), nullptr);
}

// The new part is hung directly under the root, where both the name lookup and the child order
// used by the tests expect it. Nothing here deletes the part or its mesh; they are handed over to
// the model and the part.
void AddPiece(Model& model, const QString& name, float width, const Matrix4& matrix) {
  auto* part = new Part(name, &model);
  part->SetMatrix(matrix);
  part->AddMesh(BoxMesh(width));
  model.RootPart()->AddChild(part);
}

// The whole library as the piece file holds it, every piece placed away
// from the origin by its part's matrix.
void FillPieceModel(Model& model) {
  // Emptying first makes the pieces the root's only children, in the order they are added. The
  // test that puts a second mesh on the first child relies on this: that child has to be the plain
  // piece of kind 0.
  model.MakeEmpty();
  const Matrix4 away = Matrix4::Translation(500, 20, -300);
  // Indexed by curb type. Type 0 means no curb, so the inner loop starts at 1 and entry 0 is never
  // read. The three real widths differ so that a width read back tells which type it came from. A
  // further curb type needs an entry here, or the loop would read past the end.
  const float curbWidths[] = {0, 6, 24, 12};
  for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
    const QString name = QString::fromLatin1(SidewalkPieceKindName(kind));
    AddPiece(model, QStringLiteral("nocol_") + name, 60, away);
    for (int type = 1; type < kSidewalkCurbTypes; ++type)
      AddPiece(model, QStringLiteral("nocol_curb%1_%2").arg(type).arg(name), curbWidths[type], away);
  }
}

// Stands in for the model source for as long as it lives, and puts the previous source back when
// it goes. Whatever path is asked for, the answer is the same in-memory model, so the path matters
// only as a record of the request.
class PieceSource : public ModelSource {
 public:
  PieceSource() : previous_(SetModelSource(this)) { FillPieceModel(pieces); }
  ~PieceSource() override { SetModelSource(previous_); }
  Model* GetModel(const QString& path, const QString&, bool) override {
    // The path is noted before availability is looked at, so a request that is going to fail is
    // counted like one that succeeds.
    requested.push_back(path);
    return available ? &pieces : nullptr;
  }
  ResMgr* GetModelMgr() override { return &models; }

  Model pieces{QStringLiteral("pieces")};
  bool available = true;
  std::vector<QString> requested;
  ResMgr models;

 private:
  // Declared last on purpose: members are initialised in declaration order, so the piece model and
  // the other members already exist when the initialiser of this one makes the object the current
  // source.
  ModelSource* previous_;
};

// Records which object material each draw binds.
class BindingRecorder : public MaterialServices {
 public:
  Resource* GetTexture(const QString&) override { return nullptr; }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 36.0f; }
  float TextureWorldHeight(Resource*) override { return 36.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  // Keeps the address of the material, not its contents, so a test can tell two materials apart
  // even when their values are equal.
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound.push_back(&material);
  }
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial&, Model&, int) override {}

  std::vector<const ObjectMaterial*> bound;
};

// Surrounds each test with its own control table, piece source and material recorder. The code
// under test finds these through process-wide settings, so SetUp keeps each earlier value and
// TearDown puts it back.
class SidewalkModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The piece library is shared by the whole process. Without this, pieces left by an earlier
    // test would count as loaded, and the model source would never be asked for them.
    SharedSidewalkPieces().Clear();
    // Taking the current maker out first saves it for TearDown; the registration on the next line
    // then starts from an empty place.
    previous_ = SetMaker<SidewalkBodyMaker>(nullptr);
    RegisterBodyMaker<SidewalkBodyMaker>();
    registry_.Register(GetCreatorSidewalk());
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousServices_ = SetMaterialServices(&recorder_);
  }
  void TearDown() override {
    // The controls go first, while the maker, the material services and the current table they
    // were built with are still in place. The settings are then restored roughly in the reverse of
    // the order in which SetUp changed them.
    table_.DestroyAll();
    SharedSidewalkPieces().Clear();
    SetMaterialServices(previousServices_);
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<SidewalkBodyMaker>();
    SetMaker<SidewalkBodyMaker>(previous_);
  }

  // Makes a straight sidewalk 240 long on the x axis and leaves its properties at their defaults.
  // The table keeps the object and destroys it in TearDown, so callers must not delete it.
  // Creation works only once SetUp has registered the sidewalk's creator.
  Sidewalk& MakeSidewalk() {
    auto& sidewalk = *static_cast<Sidewalk*>(table_.CreateControl(kClassSidewalk));
    sidewalk.InitFromPoints({{0, 0, 0}, {240, 0, 0}}, {kPointLine, kPointLine}, false,
                            Sidewalk::ClassPropList());
    return sidewalk;
  }

  // Looks only at the root's direct children and compares names case-sensitively. The result is
  // null when no child matches, also when the wanted part is the root itself, as happens with a
  // sidewalk that has no joints.
  static Part* Child(Model& model, const char* name) {
    for (Part* part : model.RootPart()->Children())
      if (part->Name() == QLatin1String(name)) return part;
    return nullptr;
  }

  FakeApp app_;
  PieceSource source_;
  BindingRecorder recorder_;
  CreatorRegistry registry_;
  // Has to follow registry_, which its initialiser uses. The registry is still empty at that
  // moment; the creator is added in SetUp, before any control is made.
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  SidewalkBodyMaker* previous_ = nullptr;
  MaterialServices* previousServices_ = nullptr;
};

TEST_F(SidewalkModelTest, APieceIsReadThroughItsPartAndMovedToTheOrigin) {
  std::vector<Vertex> vertices;
  // The part was stored in lower case, so asking in upper case also shows that the lookup ignores
  // case.
  ASSERT_TRUE(ReadSidewalkPiece(source_.pieces, QStringLiteral("NOCOL_STRAIGHT"), vertices));
  ASSERT_EQ(vertices.size(), 8u);
  float lowX = 1e9f, lowY = 1e9f, lowZ = 1e9f, highZ = -1e9f;
  for (const Vertex& v : vertices) {
    lowX = std::min(lowX, v.x);
    lowY = std::min(lowY, v.y);
    lowZ = std::min(lowZ, v.z);
    highZ = std::max(highZ, v.z);
  }
  // The part's matrix places the box from x = 500, y = 20 and z = -300. Lows of zero show that
  // this offset is gone from the result, and a high z of 60 shows that the width came through
  // unchanged.
  EXPECT_FLOAT_EQ(lowX, 0.0f);
  EXPECT_FLOAT_EQ(lowY, 0.0f);
  EXPECT_FLOAT_EQ(lowZ, 0.0f);
  EXPECT_FLOAT_EQ(highZ, 60.0f);

  // Not exactly one part, or not exactly one mesh: no piece.
  EXPECT_FALSE(ReadSidewalkPiece(source_.pieces, QStringLiteral("nocol_curb1_drive"), vertices));
  EXPECT_FALSE(ReadSidewalkPiece(source_.pieces, QStringLiteral("nocol_none"), vertices));
  // The first child is the plain straight piece, which now holds two meshes and so no longer
  // counts as a piece. The model belongs to this test's own fixture, so nothing has to be undone.
  source_.pieces.RootPart()->Children().front()->AddMesh(BoxMesh(60));
  EXPECT_FALSE(ReadSidewalkPiece(source_.pieces, QStringLiteral("nocol_straight"), vertices));
}

TEST_F(SidewalkModelTest, TheLibraryIsLoadedOnceAndABrokenFileIsFatal) {
  ASSERT_TRUE(LoadSidewalkPieces());
  EXPECT_TRUE(SharedSidewalkPieces().IsLoaded());
  // The width comes from the pieces themselves: those of curb type 2 were built 24 wide. Type 0
  // has no curb piece and reports 0, not the 60 of the walk.
  EXPECT_FLOAT_EQ(GetDefaultCurbWidth(2), 24.0f);
  EXPECT_FLOAT_EQ(GetDefaultCurbWidth(0), 0.0f);
  EXPECT_EQ(source_.requested.size(), 1u);
  // A second load succeeds from what is already held, so the number of requests stays at one.
  EXPECT_TRUE(LoadSidewalkPieces());
  EXPECT_EQ(source_.requested.size(), 1u);

  // The library has to be emptied before the source fails; otherwise the pieces already held would
  // satisfy the call and no error would be raised.
  SharedSidewalkPieces().Clear();
  source_.available = false;
  // Only what the broken library says counts (a test run alone may also
  // hear about the missing default texture).
  app_.fatalErrors.clear();
  EXPECT_FALSE(LoadSidewalkPieces());
  ASSERT_EQ(app_.fatalErrors.size(), 1);
  EXPECT_EQ(app_.fatalErrors[0], QStringLiteral("Error opening data\\road\\data\\Sidewalk.qvm"));
  EXPECT_FALSE(SharedSidewalkPieces().IsLoaded());
}

TEST_F(SidewalkModelTest, BandsBindTheirOwnMaterialsAndDecalsCanBeHidden) {
  Sidewalk& sidewalk = MakeSidewalk();
  Model* model = sidewalk.GetModel();
  ASSERT_NE(model, nullptr);
  Part* mesh = Child(*model, "mesh");
  Part* decals = Child(*model, "Decals");
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(decals, nullptr);
  std::vector<int> parts;
  for (Mesh* m : mesh->Meshes()) {
    const int part = m->Material().RenderClass();
    parts.push_back(part);
    // Cleared for each mesh, so the single entry expected below can only come from resolving this
    // mesh's material.
    recorder_.bound.clear();
    ShaderState state;
    m->Material().ResolveState(state);
    ASSERT_EQ(recorder_.bound.size(), 1u) << part;
    EXPECT_EQ(recorder_.bound[0], part == SidewalkBodyMaker::kCurbPart
                                      ? &sidewalk.GetCurbMaterial().GetMainMaterial()
                                      : &sidewalk.GetWalkMaterial().GetMainMaterial());
  }
  // A band may consist of several meshes, so its number can occur more than once. std::unique
  // drops only neighbouring repeats, hence the sort. The expected list is in ascending order,
  // which requires kCurbPart to be less than kWalkPart.
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  EXPECT_EQ(parts, (std::vector<int>{SidewalkBodyMaker::kCurbPart, SidewalkBodyMaker::kWalkPart}));
  EXPECT_FALSE(decals->Meshes().empty());

  SidewalkBodyMaker* maker = GetMaker<SidewalkBodyMaker>();
  // The result tells whether the model has a decals part to switch, not whether it is now visible.
  // Only that part's visibility changes; the mesh part stays shown throughout.
  ASSERT_TRUE(maker->ShowDecals(*model, false));
  EXPECT_FALSE(decals->IsVisible());
  ASSERT_TRUE(maker->ShowDecals(*model, true));
  EXPECT_TRUE(decals->IsVisible());
  EXPECT_TRUE(mesh->IsVisible());

  // Without joints there are no decals: the mesh part is the root.
  sidewalk.SetProp(Sidewalk::kPropJointType, QStringLiteral("0"));
  // The new joint type reaches the model only through this update. The same Model object is
  // rebuilt in place, but the part pointers fetched earlier belong to the old contents, so they
  // are not used from here on.
  sidewalk.Update();
  EXPECT_EQ(model->RootPart()->Name(), QStringLiteral("mesh"));
  EXPECT_FALSE(maker->ShowDecals(*model, false));
}

TEST_F(SidewalkModelTest, PlanPicksTakeTheGroundUnderTheBandOthersTheModel) {
  Sidewalk& sidewalk = MakeSidewalk();
  struct Case {
    const char* name;
    Point3 origin, end;
    int viewKind;
    bool hit;
  };
  // The band runs from x 0 to 240, z 0 to 72, 6 high. The slanted ray meets
  // its top at z = 70 and the ground beyond its far side at z = 76.
  const Case cases[] = {
      {"straight down on the band", {120, 1000, 30}, {120, -1000, 30}, 2, true},
      {"straight down beside it", {120, 1000, 100}, {120, -1000, 100}, 2, false},
      {"slanted, ground beyond it", {120, 66, 10}, {120, -66, 142}, 2, false},
      {"slanted in another view", {120, 66, 10}, {120, -66, 142}, 8, true},
  };
  // Along the slanted ray y + z stays 76, so it passes y = 6 at z = 70 and y = 0 at z = 76. The
  // band ends at z = 72: the ground test of view kind 2 misses it, while the model test of view
  // kind 8 hits the top.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext context;
    // A new context for each case keeps the hit of one ray from being taken for the hit of the
    // next.
    context.Init(c.origin, c.end, PickContext::kFiltered, nullptr, nullptr, nullptr, c.viewKind);
    sidewalk.HitTest(context);
    EXPECT_EQ(context.hitObject == &sidewalk, c.hit);
  }
}

}  // namespace
