// The hedge's model as the rendering layer builds it on the real texture
// manager: the body closed by its caps and facing out everywhere, following
// the ground; the blend layer fading by vertex colour; the leaf cards with
// the leaf picture beside the hedge picture, and none where that picture
// is missing (the default picture never stands in for it).


#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/filemgr.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/plants/hedge.h"
#include "objects/plants/hedgebody.h"
#include "objects/plants/hedgegeometry.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/meshtriangles.h"
#include "support/stubobjectscene.h"

namespace {

// Ground (with what stands on it) that rises one inch for every two of x.
class SlopedGround : public SurfaceHeightSource {
 public:
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override {
    return mode == 2 ? p.x / 2.0f : 0.0f;
  }

 private:
  const SurfaceHeightSource* previous_;
};

class HedgeBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    previousMaker_ = SetMaker<HedgeBodyMaker>(nullptr);
    RegisterBodyMaker<HedgeBodyMaker>();
    WritePicture("data/hedge/Juniper.jpg", false);
    WritePicture("data/hedge/leaf/Juniper_leaf.tga", true);
    WritePicture("data/hedge/Bare.jpg", false);
  }
  void TearDown() override {
    UnregisterBodyMaker<HedgeBodyMaker>();
    SetMaker<HedgeBodyMaker>(previousMaker_);
    SetSuperFileMgr(previousFiles_);
  }

  void WritePicture(const char* relative, bool tga) {
    const QString path = app_.programFolder + QString::fromLatin1(relative);
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(tga ? 0x8040A040u : 0xFF306030u);
    if (tga) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(WriteTga(picture, true));
    } else {
      ASSERT_TRUE(picture.save(path, "JPG"));
    }
  }

  std::unique_ptr<Hedge> MakeAlong(const std::vector<Point3>& points) {
    auto hedge = std::make_unique<Hedge>(1, 1);
    hedge->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    return hedge;
  }

  // The root's children: body, blend layer, leaves (when there are any).
  static std::vector<Part*> Parts(Hedge& hedge) {
    Model* model = hedge.GetModel();
    if (!model || !model->RootPart()) return {};
    return model->RootPart()->Children();
  }

  FakeApp app_;
  StubObjectScene scene_;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  HedgeBodyMaker* previousMaker_ = nullptr;
};

TEST_F(HedgeBodyTest, ModelHoldsBodyBlendLayerAndLeaves) {
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 96)});
  const std::vector<Part*> parts = Parts(*hedge);
  ASSERT_EQ(parts.size(), 3u);
  const int rings = hedge->GetRingCount();
  ASSERT_GE(rings, 3);

  // Body: every ring and both caps; 14 triangles between rings, 26 per cap.
  ASSERT_EQ(parts[0]->Meshes().size(), 1u);
  const Mesh& body = *parts[0]->Meshes()[0];
  EXPECT_EQ(body.VertexCount(), rings * kHedgeRingSize + 2 * kHedgeCapSize);
  EXPECT_EQ(body.IndexCount(), 3 * (14 * (rings - 1) + 2 * 26));
  EXPECT_EQ(body.Material().RenderKind(), 0);
  EXPECT_EQ(body.Material().RenderClass(), HedgeBodyMaker::kBodyPart);
  EXPECT_TRUE(parts[0]->HasFlag(Part::kCastsShadows));

  // Blend layer: faded by its vertex colours; neither shadows nor picks.
  ASSERT_EQ(parts[1]->Meshes().size(), 1u);
  const Mesh& blend = *parts[1]->Meshes()[0];
  EXPECT_EQ(blend.Material().RenderKind(), 18);
  EXPECT_EQ(blend.Material().RenderClass(), HedgeBodyMaker::kBodyPart);
  EXPECT_NE(blend.ColourStream(), nullptr);
  EXPECT_EQ(blend.VertexCount(), 2 * 2 * kHedgeRingSize + 4 * rings);
  EXPECT_FALSE(parts[1]->HasFlag(Part::kCastsShadows));
  EXPECT_TRUE(parts[1]->HasFlag(Part::kUnpickable));

  // Leaves: three vertices each, lit per vertex, in the leaf picture.
  ASSERT_EQ(parts[2]->Meshes().size(), 1u);
  const Mesh& leaves = *parts[2]->Meshes()[0];
  EXPECT_EQ(leaves.VertexCount(), 3 * hedge->GetLeafCount());
  EXPECT_EQ(leaves.VertexCount(), 3 * HedgeLeafCount(50.0f, rings * kHedgeRingSize));
  EXPECT_GE(leaves.IndexCount(), 3 * hedge->GetLeafCount());
  EXPECT_LE(leaves.IndexCount(), 6 * hedge->GetLeafCount());
  EXPECT_EQ(leaves.LightingMode(), Mesh::kVertexLighting);
  EXPECT_EQ(leaves.Material().RenderClass(), HedgeBodyMaker::kLeafPart);
  const Texture* leafPicture = leaves.Material().GetTexture();
  ASSERT_NE(leafPicture, nullptr);
  EXPECT_EQ(leafPicture->ImageWidth(), 32);
  EXPECT_FALSE(parts[2]->HasFlag(Part::kCastsShadows));
  EXPECT_NE(hedge->GetDraper(), nullptr);
}

TEST_F(HedgeBodyTest, BodyIsClosedAndFacesOutEverywhere) {
  // A bend and both ends: every triangle of the body winds the way its
  // vertices' normals face, so that none is culled from the outside, and
  // every edge is shared by two triangles but those along the ground (the
  // hedge has no bottom).
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0), Point3(160, 0, 80)});
  const std::vector<Part*> parts = Parts(*hedge);
  ASSERT_FALSE(parts.empty());
  const std::vector<MeshTriangle> triangles = TrianglesOfPart(parts[0]);
  ASSERT_FALSE(triangles.empty());
  int inward = 0;
  for (const MeshTriangle& t : triangles)
    if (t.Area() > 0.01f && t.Winding().Dot(t.normal) < 0.0f) ++inward;
  EXPECT_EQ(inward, 0) << "of " << triangles.size() << " triangles";

  // Edges by their end positions: the caps meet the sides and the rounded
  // corners without a gap.
  const auto key = [](const Point3& p) {
    return std::array<long, 3>{std::lround(p.x * 1000), std::lround(p.y * 1000),
                               std::lround(p.z * 1000)};
  };
  std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
  for (const MeshTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) {
      auto a = key(t.p[k]), b = key(t.p[(k + 1) % 3]);
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      ++edges[{a, b}];
    }
  }
  int open = 0;
  for (const auto& [edge, count] : edges) {
    const bool onGround = edge.first[1] == 0 && edge.second[1] == 0;
    if (count != 2 && !onGround) ++open;
  }
  EXPECT_EQ(open, 0) << "edges not shared by two faces";

  // The start cap reaches out beyond the line's end by the corner radius;
  // the leaves stand out further still.
  const BoundingBox& box = parts[0]->Meshes().at(0)->Bounds();
  const float radius = hedge->GetCornerRadius();
  EXPECT_NEAR(box.min.x, -radius, 0.001f);
  EXPECT_LT(hedge->GetBounds().min.x, box.min.x);
}

TEST_F(HedgeBodyTest, BodyFollowsTheGroundUnderTheLine) {
  SlopedGround ground;
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(144, 0, 0)});
  const std::vector<Part*> parts = Parts(*hedge);
  ASSERT_FALSE(parts.empty());
  const Mesh& body = *parts[0]->Meshes().at(0);
  const Vertex* v = body.Vertices()->Data();
  const int rings = hedge->GetRingCount();
  ASSERT_GE(rings, 4) << "the line is not flattened in pieces along the ground";
  for (int k = 0; k < rings; ++k) {
    const Vertex* ring = v + k * kHedgeRingSize;
    SCOPED_TRACE(k);
    // The top edge stands the height over the ground under it; the feet on
    // the lowest ground under the hedge.
    EXPECT_NEAR(ring[3].y, ring[3].x / 2.0f + 48.0f, 0.01f);
    EXPECT_NEAR(ring[0].y, 0.0f, 0.001f);
    EXPECT_NEAR(ring[9].y, 0.0f, 0.001f);
  }
}

TEST_F(HedgeBodyTest, ARayPicksTheBodyAtItsSide) {
  // The body takes picks; the leaves and the blend layer do not.
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0)});
  const struct {
    float x, y;
    bool hit;
  } cases[] = {{60, 24, true}, {60, 90, false}, {300, 24, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    PickContext context;
    context.Init(Point3(c.x, c.y, -500), Point3(c.x, c.y, 500), PickContext::kEverything, nullptr,
                 nullptr, nullptr, 1);
    hedge->HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(context.hitObject, hedge.get());
    EXPECT_NEAR(std::fabs(context.hitPoint.z), 18.0f, 0.01f);
  }
}

TEST_F(HedgeBodyTest, NoLeavesWithoutALeafPictureOfItsOwn) {
  auto hedge = MakeAlong({Point3(0, 0, 0), Point3(120, 0, 0)});
  ASSERT_EQ(Parts(*hedge).size(), 3u);
  // Bare.jpg has no leaf\Bare_leaf.tga beside it: the texture manager
  // would load its default picture in its place, which must not become
  // the hedge's leaves.
  hedge->SetProp(Hedge::kPropMaterial, QStringLiteral("data\\hedge\\Bare.jpg"));
  EXPECT_EQ(hedge->GetLeafTexture(), nullptr);
  EXPECT_EQ(hedge->GetLeafCount(), 0);
  EXPECT_EQ(Parts(*hedge).size(), 2u);
  hedge->SetProp(Hedge::kPropMaterial, QStringLiteral("data\\hedge\\Juniper.jpg"));
  EXPECT_EQ(Parts(*hedge).size(), 3u);
}

}  // namespace
