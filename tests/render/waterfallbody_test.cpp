// The rendering side of waterfalls and jumping jets: sheets built from a
// model's corner parts (which leave the model), and the jet's nozzle, tube
// and per-point water alpha.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/water/jumpingjet.h"
#include "objects/water/waterfall.h"
#include "render/bodies/jumpingjet_maker.h"
#include "render/bodies/waterfall_maker.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderstates.h"
#include "render/waterfallsheet.h"
#include "support/fakeapp.h"

namespace {

// One triangle facing up, its corners about the point.
Mesh* Marker(const Point3& at) {
  // The offsets are uneven, -1 and +2, so the vertices average out at the point while the middle
  // of their box lies half a unit further along x and z. A marker at x = 10 spans 9 to 12, with
  // its box centre at 10.5.
  const Vertex vertices[3] = {{at.x - 1, at.y, at.z - 1, 0, 1, 0, 0, 0},
                              {at.x - 1, at.y, at.z + 2, 0, 1, 0, 0, 1},
                              {at.x + 2, at.y, at.z - 1, 0, 1, 0, 1, 0}};
  const uint16_t indices[3] = {0, 1, 2};
  // The mesh is a bare new object, so each caller must hand it to an owner, either a part or a
  // unique_ptr.
  return new Mesh(vertices, indices, 0, 3, 3, RenderMaterial(), nullptr);
}

// Hangs the part directly under the root, so the model must have a root by then. The returned
// pointer is only good while the part stays in the model.
Part* AddPartWithMesh(Model& model, const QString& name, const Point3& at) {
  auto* part = new Part(name, &model);
  part->AddMesh(Marker(at));
  model.RootPart()->AddChild(part);
  return part;
}

class WaterfallBodyTest : public testing::Test {
 protected:
  // Without a scene nothing lies under the sheets: every column falls
  // freely.
  WaterfallBodyTest() { model.MakeEmpty(); }
  // Declared before the model, so it is constructed first and destroyed last.
  FakeApp app;
  Model model{QStringLiteral("waterfall test")};
};

}  // namespace

TEST_F(WaterfallBodyTest, EveryCompleteCornerSetBecomesASheetAndTheCornersGo) {
  // Corner centres: the middle of each marker's box.
  const Point3 c[4] = {{-10, 40, 0}, {10, 40, 0}, {12, 0, 20}, {-12, 0, 20}};
  // Only corners 0 to 2 are added here, because the first set's corner 3 has to be nested under
  // its corner 2 below. The second set is the same shape moved 50 along x.
  for (int k = 0; k < 3; ++k) {
    AddPartWithMesh(model, QStringLiteral("fx_wfall1_%1").arg(k), c[k]);
    AddPartWithMesh(model, QStringLiteral("fx_wf2_%1").arg(k), c[k] + Point3(50, 0, 0));
  }
  // Corner parts inside corner parts go with their parents, once.
  Part* parent = model.FindPart(QStringLiteral("fx_wfall1_2"));
  auto* nested = new Part(QStringLiteral("fx_wfall1_3"), &model);
  nested->AddMesh(Marker(c[3]));
  parent->AddChild(nested);
  AddPartWithMesh(model, QStringLiteral("fx_wf2_3"), c[3] + Point3(50, 0, 0));
  AddPartWithMesh(model, QStringLiteral("rocks"), Point3());
  Waterfall waterfall(1, 1);
  WaterfallBodyBuilder builder;
  std::unique_ptr<WaterfallSheets> sheets(builder.CreateSheets());
  const BoundingBox box = builder.BuildSheets(waterfall, model, *sheets, false);
  EXPECT_EQ(builder.SheetCount(*sheets), 2);
  ASSERT_EQ(sheets->streams.size(), 2u);
  // The stream refers to the very mesh that the sheet list owns, not to a copy.
  EXPECT_EQ(sheets->streams[0]->GetNozzleMesh(), sheets->sheets[0].get());
  EXPECT_TRUE(box.IsValid());
  // The first sheet ends near x = 12, so only a box that also takes in the second one, whose
  // corner 1 is at 10 + 50, can reach 60.
  EXPECT_GE(box.max.x, 60.0f);
  // Only the rocks are left.
  std::vector<Part*> parts;
  model.CollectParts(parts);
  // Two parts remain, the root and the rocks. The assertion stops the test before parts[1] could
  // be read out of range.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1]->Name(), QStringLiteral("rocks"));
  // The sheet's first column starts at corner 1 (the columns run from the
  // last to the first), its texture u running 0..1 from corner 0.
  const std::vector<Vertex>& vertices = sheets->sheets[0]->Vertices()->Items();
  // Corner 1 was placed at x = 10, and its marker's box centre is half a unit further on, at 10.5.
  EXPECT_NEAR(vertices.front().x, 10.5f, 1e-3f);
  EXPECT_FLOAT_EQ(vertices.front().u, 1.0f);

  builder.ClearSheets(*sheets);
  EXPECT_EQ(builder.SheetCount(*sheets), 0);
}

TEST_F(WaterfallBodyTest, JetTubeTakesTheNozzleAndShowsWaterPerPoint) {
  Part* nozzle = AddPartWithMesh(model, QStringLiteral("fx_jet"), Point3(0, 4, 0));
  // A child of the nozzle part, there to show that taking the nozzle strips children as well as
  // meshes.
  nozzle->AddChild(new Part(QStringLiteral("spout"), &model));
  JumpingJetBodyBuilder builder;
  std::unique_ptr<JumpingJetBody> body(builder.CreateBody());
  JetNozzle found;
  ASSERT_TRUE(builder.TakeNozzle(model, found));
  EXPECT_NEAR(found.point.y, 4.0f, 1e-5f);
  // The marker is a flat triangle facing up, so the jet's direction comes out as +y.
  EXPECT_NEAR(found.direction.y, 1.0f, 1e-5f);
  EXPECT_TRUE(nozzle->Children().empty());
  EXPECT_TRUE(nozzle->Meshes().empty());
  // The emptied part stays in the model and visible, since the tube built below is attached to it.
  EXPECT_TRUE(nozzle->IsVisible());

  const std::vector<Point3> arc{Point3(0, 4, 0), Point3(5, 8, 0), Point3(10, 9, 0)};
  builder.BuildJet(*body, model, found, arc, {0.8f, 0.8f, 0.8f}, 0xFF336699u);
  ASSERT_TRUE(builder.HasJet(*body));
  EXPECT_EQ(body->jet->VertexCount(), 15);  // five a point
  EXPECT_EQ(body->stream.GetNozzleMesh(), body->jet.get());
  ASSERT_EQ(nozzle->Meshes().size(), 1u);

  // One alpha for each arc point. Vertex i belongs to point i / 5, so vertices 0 to 4 get 0, 5 to
  // 9 get 128 and 10 to 14 get 255, while the low 24 bits keep the colour passed in.
  const std::vector<uint8_t> alphas{0, 128, 255};
  ASSERT_TRUE(builder.ColourArc(model, 0xFF336699u, &alphas));
  const std::vector<uint32_t>& colours = nozzle->Meshes()[0]->ColourStream()->Items();
  ASSERT_EQ(colours.size(), 15u);
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(colours[i] >> 24, alphas[i / 5]) << i;
    EXPECT_EQ(colours[i] & 0xFFFFFFu, 0x336699u) << i;
  }
  // With no alpha list the tube is opaque again, which also shows that the earlier 0 on the first
  // vertex doesn't linger.
  ASSERT_TRUE(builder.ColourArc(model, 0xFF336699u, nullptr));
  EXPECT_EQ(nozzle->Meshes()[0]->ColourStream()->Items().front() >> 24, 255u);

  builder.ClearJet(*body);
  EXPECT_FALSE(builder.HasJet(*body));
  EXPECT_EQ(body->stream.GetNozzleMesh(), nullptr);
}

TEST_F(WaterfallBodyTest, AModelWithoutAJetPartHasNoNozzle) {
  // Shares the fx_ prefix with the jet part, yet must not be taken for a nozzle.
  AddPartWithMesh(model, QStringLiteral("fx_pool"), Point3());
  AddPartWithMesh(model, QStringLiteral("housing"), Point3());
  JumpingJetBodyBuilder builder;
  JetNozzle found;
  EXPECT_FALSE(builder.TakeNozzle(model, found));
  EXPECT_FALSE(builder.ColourArc(model, 0xFFFFFFFFu, nullptr));
}

TEST_F(WaterfallBodyTest, SheetsDrawFromBothSidesAfterTheOpaqueObjects) {
  // The cull modes expected for the draws, in order, held as floats because the device records
  // call arguments that way. A normal device draws once without culling; a low-end one draws
  // twice, culling one side each time.
  struct Case {
    bool lowEnd;
    std::vector<float> culls;
  } cases[] = {{false, {static_cast<float>(kCullNone)}},
               {true,
                {static_cast<float>(kCullCounterClockwise), static_cast<float>(kCullClockwise)}}};
  for (const Case& c : cases) {
    NullDevice device(c.lowEnd);
    Device* previous = SetDevice(&device);
    {
      // The inner block destroys the context and sheets while this device is still the current
      // one.
      RenderContext context;
      Waterfall waterfall(1, 1);
      WaterfallSheets sheets;
      sheets.sheets.push_back(std::unique_ptr<Mesh>(Marker(Point3())));
      sheets.sheets.back()->SetTransparencyMode(Mesh::kAlwaysTransparent);
      // Both paths switch to other cull modes while drawing, so starting from a known one lets the
      // last check prove that it is put back.
      device.SetCullMode(kCullCounterClockwise);
      context.AddDeferred(new DeferredRenderWaterfall(waterfall, sheets, 10.0f));
      // Drops the calls made during setup, so that only those from the flush are counted.
      device.ClearCalls();
      context.FlushDeferred();
      const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
      ASSERT_EQ(draws.size(), c.culls.size()) << c.lowEnd;
      for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].floats[1], c.culls[i]);
      ASSERT_FALSE(device.CallsNamed("SetFlowRate").empty());
      EXPECT_FLOAT_EQ(device.CallsNamed("SetFlowRate")[0].floats[0], waterfall.GetFlow());
      EXPECT_EQ(device.GetCullMode(), kCullCounterClockwise);
    }
    // The device lives on the stack of this pass, so the earlier one must be current again before
    // it goes out of scope.
    SetDevice(previous);
  }
}
