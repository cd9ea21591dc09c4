// A road's sidewalks are picked through the road: a ray that meets a
// sidewalk's band reports the road (a click on a sidewalk selects the
// road), and the pick's hit callback hears of the road only.

#include <gtest/gtest.h>

#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkbody.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/sidewalk_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// A box-section piece `width` wide, 6 high and 120 long.
Mesh* BoxMesh(float width) {
  // Two cross-sections of four corners, at x = 0 and x = 120, each listed bottom, top, top,
  // bottom, so corner i of the second section has index i + 4.
  std::vector<Vertex> vertices;
  for (float x : {0.0f, 120.0f}) {
    vertices.push_back({x, 0, 0, 0, 0, -1, 0, 0});
    vertices.push_back({x, 6, 0, 0, 1, 0, 0, 0});
    vertices.push_back({x, 6, width, 0, 1, 0, 0, 0});
    vertices.push_back({x, 0, width, 0, 0, 1, 0, 0});
  }
  std::vector<uint16_t> indices;
  // Each pass joins one edge of the two sections into a quad of two triangles: k = 0 gives corners
  // 0, 1, 5, 4, the side at z = 0; k = 1 gives the top and k = 2 the side at z = width. The
  // underside and both ends stay open, which makes 18 indices.
  for (uint16_t k = 0; k < 3; ++k) {
    const uint16_t a = k, b = k + 1, c = k + 5, d = k + 4;
    indices.insert(indices.end(), {a, b, c, a, c, d});
  }
  return new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                  static_cast<int>(indices.size()), RenderMaterial(), nullptr);
}

// The piece file: every kind of walk piece and curb piece as a box.
class PieceSource : public ModelSource {
 public:
  // The member previous_ is declared last, so pieces and models already exist when this object
  // becomes the current source.
  PieceSource() : previous_(SetModelSource(this)) {
    // Indexed by curb type. Entry 0 is a filler because the inner loop starts at 1, and a further
    // curb type would need its width added here.
    const float curbWidths[] = {0, 6, 24, 12};
    for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
      const QString name = QString::fromLatin1(SidewalkPieceKindName(kind));
      Add(QStringLiteral("nocol_") + name, 60);
      for (int type = 1; type < kSidewalkCurbTypes; ++type)
        Add(QStringLiteral("nocol_curb%1_%2").arg(type).arg(name), curbWidths[type]);
    }
  }
  ~PieceSource() override { SetModelSource(previous_); }
  // The arguments are ignored, so pieces can be told apart only by their part names.
  Model* GetModel(const QString&, const QString&, bool) override { return &pieces; }
  ResMgr* GetModelMgr() override { return &models; }

  Model pieces{QStringLiteral("pieces")};
  ResMgr models;

 private:
  void Add(const QString& name, float width) {
    auto* part = new Part(name, &pieces);
    part->AddMesh(BoxMesh(width));
    pieces.RootPart()->AddChild(part);
  }
  ModelSource* previous_;
};

class RoadSidewalkPickTest : public testing::Test {
 protected:
  void SetUp() override {
    // The piece store outlives a single test. It is emptied here and again in TearDown so that
    // nothing taken from one test's source_ is still there for the next.
    SharedSidewalkPieces().Clear();
    previousMaker_ = SetMaker<SidewalkBodyMaker>(nullptr);
    RegisterBodyMaker<SidewalkBodyMaker>();
    registry_.Register(GetCreatorRoad());
    registry_.Register(GetCreatorSidewalk());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    // The controls go first, while their table is still current and the maker is still registered.
    table_.DestroyAll();
    SharedSidewalkPieces().Clear();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<SidewalkBodyMaker>();
    SetMaker<SidewalkBodyMaker>(previousMaker_);
  }

  // A square road 600 across with a sidewalk all round.
  Road& MakeRoad() {
    auto& road = *static_cast<Road*>(table_.CreateControl(kClassRoad));
    Shape square(0);
    const std::vector<Point3> corners = {{0, 0, 0}, {0, 0, 600}, {600, 0, 600}, {600, 0, 0}};
    square.SetFromPoints(kIdentityMatrix, corners, std::vector<int32_t>(4, kPointLine), true);
    road.InitFromShape(square, kClassRegion, &Road::ClassPropList());
    return road;
  }

  FakeApp app_;
  PieceSource source_;
  // Must stay above table_, whose initialiser refers to it.
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  SidewalkBodyMaker* previousMaker_ = nullptr;
};

TEST_F(RoadSidewalkPickTest, ARayOnASidewalkReportsTheRoad) {
  Road& road = MakeRoad();
  ASSERT_EQ(road.GetSidewalks().size(), 1u);
  // Without a model the miss case below would pass for want of anything to hit.
  ASSERT_NE(road.GetSidewalks()[0]->GetModel(), nullptr);
  struct Case {
    const char* name;
    Point3 at;  // straight down through this plan point
    bool hit;
  };
  // The sidewalk and its curb run 72 wide just outside the square.
  const Case cases[] = {
      {"on the sidewalk beyond the first side", {300, 0, -40}, true},
      {"on the sidewalk beyond the far side", {640, 0, 300}, true},
      {"well off the road", {300, 0, -400}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Object*> heard;
    PickContext pick;
    // The ray drops from y = 1000 to y = -1000. The points at z = -40 and x = 640 lie 40 outside
    // the square, within the 72 of the band, while z = -400 is far past it.
    pick.Init(c.at + Point3(0, 1000, 0), c.at - Point3(0, 1000, 0), PickContext::kFiltered,
              nullptr, [&heard](PickContext& context) { heard.push_back(context.hitObject); },
              nullptr, 1);
    road.HitTest(pick);
    // A miss only requires that the road is not reported. In the hit cases, reporting the sidewalk
    // itself fails here.
    EXPECT_EQ(pick.hitObject == &road, c.hit);
    if (c.hit) {
      // An empty list would let the loop below pass without checking anything.
      ASSERT_FALSE(heard.empty());
      for (Object* object : heard) EXPECT_EQ(object, &road) << "the callback heard a sidewalk";
    }
  }
}

}  // namespace
