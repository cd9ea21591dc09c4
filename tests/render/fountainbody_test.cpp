// The render side of fountains: the stream presets, the water material's
// inputs, and the water parts built into a fountain's model.
#include "render/bodies/fountain_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/clipflags.h"
#include "objects/water/fountain.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/water.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

class FixedView : public MainViewSource {
 public:
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection; }
  int slot = 2;
  ProjectionContext projection;
};

// A quad of the size in the x-z plane at height y about (cx, cz).
Mesh* Quad(float cx, float cz, float y, float half) {
  const std::vector<Vertex> v = {{cx - half, y, cz - half, 0, 1, 0, 0, 0},
                                 {cx - half, y, cz + half, 0, 1, 0, 0, 1},
                                 {cx + half, y, cz + half, 0, 1, 0, 1, 1},
                                 {cx + half, y, cz - half, 0, 1, 0, 1, 0}};
  const std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

Part* AddPart(Part& parent, const char* name, Mesh* mesh = nullptr) {
  auto* part = new Part(QString::fromLatin1(name), parent.GetModel());
  if (mesh) part->AddMesh(mesh);
  parent.AddChild(part);
  return part;
}

class FountainBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousView_ = SetMainView(&view_);
    body_ = maker_.CreateBody(fountain_);
    model_.MakeEmpty();
  }
  void TearDown() override {
    maker_.DestroyBody(body_);
    SetMainView(previousView_);
    SetDevice(previousDevice_);
  }

  // The fountain's keys with these values (others as a new fountain's).
  void LoadFountain(const QStringList& lines) { LoadLines(fountain_, lines); }

  FakeApp app_;
  StubObjectScene scene_;
  NullDevice device_;
  FixedView view_;
  RenderFountainBodies maker_;
  Fountain fountain_{1, 1};
  FountainBody* body_ = nullptr;
  Model model_{QStringLiteral("data\\fountain\\test.qvm")};

 private:
  Device* previousDevice_ = nullptr;
  MainViewSource* previousView_ = nullptr;
};

TEST(FountainStreamPresets, InterpolateBetweenTheRowsByFlow) {
  struct Case {
    int kind;
    float fraction;
    DropletStream::Params a, b;
  };
  const std::vector<Case> cases = {
      {0, 0.0f, {1, 0.5f, 0.1f, 0.5f}, {2.5f, 1, 1, 0.5f}},
      {1, 1.0f, {2.5f, 1, 0.75f, 1.25f}, {2.5f, 1, 2, 1.25f}},
      {2, 0.5f, {1, 0.5f, 0.675f, 1.125f}, {2.0f, 1, 0.85f, 1.3f}},
      // Beyond the ends the fraction is held at 0 or 1.
      {2, 3.0f, {1, 0.5f, 0.85f, 2}, {2.5f, 1, 1.2f, 2.25f}},
      {0, -1.0f, {1, 0.5f, 0.1f, 0.5f}, {2.5f, 1, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.fraction);
    DropletStream::Params a{}, b{};
    FountainStreamParams(c.kind, c.fraction, a, b);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(a[k], c.a[k], 1e-6f) << k;
      EXPECT_NEAR(b[k], c.b[k], 1e-6f) << k;
    }
  }
}

TEST_F(FountainBodyTest, WaterMaterialTakesTheFountainsTransparency) {
  RenderMaterial water(Color4(0.2f, 0.4f, 0.6f, 1.0f), QString(), kFountainWaterKind, 0, false);
  RenderMaterial other(Color4(1, 1, 1, 1), QString(), 23, 0, false);
  struct Case {
    const char* name;
    float transparency;
    int slot;
    const RenderMaterial* material;
    int kind;
    float alpha;
  };
  const std::vector<Case> cases = {
      {"default", 10, 2, &water, kFountainWaterKind, 0.9f},
      {"clear", 100, 2, &water, kFountainWaterKind, 0.0f},
      {"opaque", 0, 2, &water, kFountainWaterKind, 1.0f},
      {"plan camera", 10, 0, &water, kFountainPlanWaterKind, 0.45f},
      {"plan camera, other kind", 10, 0, &other, 23, 0.9f},
      {"damaged", 250, 2, &water, kFountainWaterKind, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadFountain({QStringLiteral("Transparency=%1").arg(c.transparency)});
    view_.slot = c.slot;
    ShaderState state;
    maker_.BindWaterMaterial(fountain_, *body_, state, *c.material);
    EXPECT_EQ(state.RenderKind(), c.kind);
    EXPECT_NEAR(state.Colour().a, c.alpha, 1e-6f);
    EXPECT_FLOAT_EQ(state.Colour().r, c.material->Colour().r);
    EXPECT_FLOAT_EQ(state.Colour().b, c.material->Colour().b);
    // The water reflects the sky of the current time of day, whatever
    // picture the material was made with.
    EXPECT_EQ(state.Texture(0), WaterPicture());
    EXPECT_EQ(state.Texture(2), body_->breakUpMask.Get());
    EXPECT_EQ(state.Texture(3), body_->breakUpScroll.Get());
    EXPECT_TRUE(state.ChangeBits() & ShaderState::kColourChanged);
    // Bound again unchanged: nothing is marked.
    const uint32_t before = state.AccumulatedBits();
    ShaderState again = state;
    again.Apply();
    maker_.BindWaterMaterial(fountain_, *body_, again, *c.material);
    EXPECT_EQ(again.ChangeBits(), 0u) << before;
  }
}

TEST_F(FountainBodyTest, PreparingAModelClearsGeneratedAndPreviewParts) {
  Part* root = model_.RootPart();
  AddPart(*root, "$$$FountainWaterMesh", Quad(0, 0, 500, 500));
  AddPart(*root, "basin", Quad(0, 0, 0, 30));
  Part* preview = AddPart(*root, "preview_ground", Quad(0, 0, -5, 80));
  AddPart(*preview, "preview_inner");
  Part* nozzle = AddPart(*root, "Nozzle1", Quad(0, 0, 40, 1));

  const BoundingBox box = maker_.PrepareModel(model_);
  // The generated water no longer counts in the box; the preview still did.
  EXPECT_FLOAT_EQ(box.max.y, 40.0f);
  EXPECT_FLOAT_EQ(box.min.x, -80.0f);
  EXPECT_EQ(model_.FindPart(QStringLiteral("$$$FountainWaterMesh")), nullptr);
  EXPECT_EQ(model_.FindPart(QStringLiteral("preview_ground")), nullptr);
  EXPECT_EQ(model_.FindPart(QStringLiteral("preview_inner")), nullptr);
  EXPECT_NE(model_.FindPart(QStringLiteral("basin")), nullptr);
  EXPECT_TRUE(nozzle->HasFlag(Part::kUnpickable));
}

TEST_F(FountainBodyTest, BellPartBecomesAGeneratedWaterPartWithAStreamInTheWalkthrough) {
  Part* root = model_.RootPart();
  root->SetMatrix(Matrix4::Translation(100, 0, 50));
  AddPart(*root, "basin", Quad(0, 0, 0, 30));
  Part* tier = AddPart(*root, "tier");
  tier->SetMatrix(Matrix4::Translation(0, 20, 0));
  AddPart(*tier, "fx_bell", Quad(0, 0, 20, 4));
  AddPart(*root, "fx_pool", Quad(0, 0, 10, 25));
  AddPart(*root, "fx_empty");

  std::vector<FountainEffectPart> parts;
  maker_.CollectEffectParts(model_, parts);
  ASSERT_EQ(parts.size(), 2u);  // the part without meshes is left out
  EXPECT_EQ(parts[0].name, "fx_bell");
  // World space: the root's and the tier's placement applied.
  EXPECT_NEAR(parts[0].centre.x, 100.0f, 1e-4f);
  EXPECT_NEAR(parts[0].centre.y, 40.0f, 1e-4f);
  EXPECT_NEAR(parts[0].centre.z, 50.0f, 1e-4f);
  EXPECT_NEAR(std::abs(parts[0].direction.y), 1.0f, 1e-5f);
  EXPECT_EQ(parts[1].name, "fx_pool");

  maker_.BuildWaterStream(fountain_, *body_, model_, Fountain::kBell, parts[0].part,
                          parts[0].centre, true);
  Part* water = model_.FindPart(QStringLiteral("$$$FountainWaterMesh"));
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(model_.FindParent(water), root);
  ASSERT_EQ(water->Meshes().size(), 1u);
  // Built in world space, the part undoes the root's placement.
  Matrix4 world;
  ASSERT_TRUE(model_.GetPartWorldMatrix(water, world));
  EXPECT_TRUE(world.NearlyEquals(Matrix4(), 1e-4f));
  const Mesh& mesh = *water->Meshes()[0];
  EXPECT_EQ(mesh.Material().RenderKind(), kFountainWaterKind);
  // The bell's own box (8 wide, from 40 down to the model's bottom 0) is
  // cut to 8 + 4 high: the water ends at 28 on a rim 4 + 6 out.
  EXPECT_NEAR(mesh.Bounds().min.y, 28.0f, 0.05f);
  EXPECT_NEAR(mesh.Bounds().max.x, 110.0f, 0.5f);
  EXPECT_FALSE(parts[0].part->IsVisible());
  EXPECT_TRUE(model_.HasFlag(Model::kSecondPass));

  ASSERT_EQ(maker_.StreamCount(*body_), 1);
  EXPECT_EQ(body_->streams[0]->stream.GetNozzleMesh(), &mesh);
  EXPECT_FLOAT_EQ(body_->streams[0]->stream.GetOffset(), -0.25f);
  maker_.ClearStreams(*body_);
  EXPECT_EQ(maker_.StreamCount(*body_), 0);

  // In the editor the same part gets its water but no stream.
  maker_.BuildWaterStream(fountain_, *body_, model_, Fountain::kBell, parts[0].part,
                          parts[0].centre, false);
  EXPECT_EQ(maker_.StreamCount(*body_), 0);
}

}  // namespace
