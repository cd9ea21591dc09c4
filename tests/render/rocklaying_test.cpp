#include "render/bodies/rocklaying_maker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/box.h"
#include "geometry/meshstorage.h"
#include "objects/water/rockborderbody.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// A box mesh from low to high.
Mesh* Box(const Point3& low, const Point3& high) {
  MeshBuilder builder(false);
  builder.AddBox(BoundingBox(low, high), Matrix4(), 1.0f, true, true, 0.0f);
  return builder.MakeMesh(RenderMaterial(), true).release();
}

Part* AddRock(Model& strip, const char* name, Mesh* mesh) {
  Part* root = strip.RootPart();
  Part* part = new Part(QString::fromLatin1(name), &strip);
  if (mesh) part->AddMesh(mesh);
  root->AddChild(part);
  return part;
}

// Every vertex of the model's root meshes, as laid.
std::vector<Point3> LaidPoints(Model& model) {
  std::vector<Point3> points;
  for (Mesh* mesh : model.RootPart()->Meshes())
    for (const Vertex& v : mesh->Vertices()->Items()) points.emplace_back(v.x, v.y, v.z);
  return points;
}

BoundingBox BoxOf(const std::vector<Point3>& points) {
  BoundingBox box;
  box.Clear();
  for (const Point3& p : points) box.Extend(p);
  return box;
}

// Whether any laid vertex lies in the plan rectangle.
bool AnyIn(const std::vector<Point3>& points, float x0, float x1, float z0, float z1) {
  for (const Point3& p : points)
    if (p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1) return true;
  return false;
}

class RockLayingTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device);
    strip.MakeEmpty();
    target.MakeEmpty();
    // Three rocks, 4 long in x and 1 wide in z, side by side from x = 0 to
    // 12 (centres 2, 6, 10), filed out of order, the middle one raised.
    AddRock(strip, "Rock3", Box(Point3(8, 0, -0.5f), Point3(12, 1, 0.5f)));
    AddRock(strip, "rock1", Box(Point3(0, 0, -0.5f), Point3(4, 1, 0.5f)));
    AddRock(strip, "ROCK2", Box(Point3(4, 5, -0.5f), Point3(8, 6, 0.5f)));
    // Neither of these is a rock of the strip.
    AddRock(strip, "rock_empty", nullptr);
    AddRock(strip, "stone", Box(Point3(0, 50, 0), Point3(1, 51, 1)));
  }
  void TearDown() override { SetDevice(previousDevice_); }

  float Lay(const std::vector<Point3>& path, float size, bool clear = true) {
    return LayRocksFromStrip(target, strip, nullptr, QString(), path, size, clear);
  }

  FakeApp app;
  NullDevice device;
  Model strip{QStringLiteral("strip")};
  Model target{QStringLiteral("RockBorder1")};

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(RockLayingTest, RepeatsTheStripAlongThePathScaledBySize) {
  struct Case {
    const char* name;
    float size;
    int rocks;       // rocks laid along 20 units of +x
    float maxX;      // the far end of the last rock
    float rockHigh;  // the first rock's height
  };
  const Case cases[] = {
      // At 12 the strip keeps its own spacing: rocks at 2, 6, 10, 14, 18.
      {"own scale", 12.0f, 5, 20.0f, 1.0f},
      // At 24 rocks and spacing double: rocks at 4, 12, 20.
      {"double", 24.0f, 3, 24.0f, 2.0f},
  };
  const std::vector<Point3> path = {Point3(0, 0, 0), Point3(20, 0, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float volume = Lay(path, c.size);
    EXPECT_FLOAT_EQ(volume, static_cast<float>(c.rocks) * c.size * c.size * c.size);
    const std::vector<Point3> points = LaidPoints(target);
    const BoundingBox box = BoxOf(points);
    EXPECT_NEAR(box.min.x, 0.0f, 1e-4f);
    EXPECT_NEAR(box.max.x, c.maxX, 1e-4f);
    // Heading along x: the rocks keep their width across the path.
    const float half = 0.5f * c.size / 12.0f;
    EXPECT_NEAR(box.min.z, -half, 1e-4f);
    EXPECT_NEAR(box.max.z, half, 1e-4f);
    // The strip's order: the first rock is rock1 (on the ground), the
    // second rock2 (raised by 5 at scale 1).
    const float s = c.size / 12.0f;
    BoundingBox first = BoxOf([&] {
      std::vector<Point3> in;
      for (const Point3& p : points)
        if (p.x < 4 * s - 1e-3f) in.push_back(p);
      return in;
    }());
    EXPECT_NEAR(first.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(first.max.y, c.rockHigh, 1e-4f);
    EXPECT_NEAR(box.max.y, 6.0f * s, 1e-4f);
  }
}

TEST_F(RockLayingTest, RocksTurnToThePathHeading) {
  // Along +z the rocks lie lengthwise in z, 1 wide in x.
  EXPECT_FLOAT_EQ(Lay({Point3(0, 0, 0), Point3(0, 0, 20)}, 12.0f), 5.0f * 1728.0f);
  const BoundingBox box = BoxOf(LaidPoints(target));
  EXPECT_NEAR(box.min.x, -0.5f, 1e-4f);
  EXPECT_NEAR(box.max.x, 0.5f, 1e-4f);
  EXPECT_NEAR(box.min.z, 0.0f, 1e-4f);
  EXPECT_NEAR(box.max.z, 20.0f, 1e-4f);
}

TEST_F(RockLayingTest, AShortPathStillGetsTheFirstRock) {
  // The first rock's distance (2) lies beyond the end: it goes on the end.
  EXPECT_FLOAT_EQ(Lay({Point3(0, 0, 0), Point3(1, 0, 0)}, 12.0f), 1728.0f);
  const BoundingBox box = BoxOf(LaidPoints(target));
  EXPECT_NEAR(box.min.x, -1.0f, 1e-4f);
  EXPECT_NEAR(box.max.x, 3.0f, 1e-4f);
}

TEST_F(RockLayingTest, AClosedBorderLaysAlongTheClosingEdge) {
  const std::vector<Point3> open = {Point3(0, 0, 0), Point3(20, 0, 0), Point3(20, 0, 20),
                                    Point3(0, 0, 20)};
  std::vector<Point3> closed = open;
  closed.push_back(open.front());
  // 60 units open: rocks at 2, 6, ... 58; closed 80: up to 78.
  EXPECT_FLOAT_EQ(Lay(open, 12.0f), 15.0f * 1728.0f);
  EXPECT_FALSE(AnyIn(LaidPoints(target), -1.0f, 1.0f, 8.0f, 12.0f));
  EXPECT_FLOAT_EQ(Lay(closed, 12.0f), 20.0f * 1728.0f);
  // The rock at 70 lies on the closing edge at z = 10, turned along it.
  EXPECT_TRUE(AnyIn(LaidPoints(target), -1.0f, 1.0f, 8.0f, 12.0f));
}

TEST_F(RockLayingTest, RocksTakeTheRockMaterialIdAndLeaveTheStripAlone) {
  Lay({Point3(0, 0, 0), Point3(20, 0, 0)}, 12.0f);
  ASSERT_FALSE(target.RootPart()->Meshes().empty());
  for (Mesh* mesh : target.RootPart()->Meshes())
    EXPECT_EQ(mesh->Material().RenderClass(), RockLayingMaker::kRockMaterialId);
  for (Part* part : strip.RootPart()->Children())
    for (Mesh* mesh : part->Meshes()) EXPECT_EQ(mesh->Material().RenderClass(), 0);
}

TEST_F(RockLayingTest, ClearEmptiesTheModelFirstOtherwiseRocksAddUp) {
  const std::vector<Point3> path = {Point3(0, 0, 0), Point3(20, 0, 0)};
  Lay(path, 12.0f);
  const size_t once = LaidPoints(target).size();
  Lay({Point3(0, 0, 50), Point3(20, 0, 50)}, 12.0f, false);
  EXPECT_EQ(LaidPoints(target).size(), 2 * once);
  Lay(path, 12.0f, true);
  EXPECT_EQ(LaidPoints(target).size(), once);
  EXPECT_TRUE(target.RootPart()->Children().empty());
}

TEST_F(RockLayingTest, LaysNothingWhereTheDistanceCouldNotGrow) {
  const std::vector<Point3> path = {Point3(0, 0, 0), Point3(20, 0, 0)};
  struct Case {
    const char* name;
    std::vector<Point3> path;
    float size;
  };
  const Case cases[] = {
      {"size 0", path, 0.0f},
      {"negative size", path, -12.0f},
      {"size not a number", path, std::numeric_limits<float>::quiet_NaN()},
      {"infinite size", path, std::numeric_limits<float>::infinity()},
      {"one point", {Point3(0, 0, 0)}, 12.0f},
      {"no points", {}, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(path, 12.0f);
    // The old rocks are cleared, none laid.
    EXPECT_EQ(Lay(c.path, c.size), 0.0f);
    EXPECT_TRUE(target.RootPart()->Meshes().empty());
  }
}

TEST_F(RockLayingTest, AStripWithoutWidthOrRocksLaysNothing) {
  const std::vector<Point3> path = {Point3(0, 0, 0), Point3(20, 0, 0)};
  // Every rock at x = 0: the strip has no width.
  Model flat(QStringLiteral("flat"));
  flat.MakeEmpty();
  AddRock(flat, "rock1", Box(Point3(0, 0, 0), Point3(0, 1, 1)));
  EXPECT_EQ(LayRocksFromStrip(target, flat, nullptr, QString(), path, 12.0f, true), 0.0f);
  Model none(QStringLiteral("none"));
  none.MakeEmpty();
  AddRock(none, "boulder", Box(Point3(0, 0, 0), Point3(4, 1, 1)));
  EXPECT_EQ(LayRocksFromStrip(target, none, nullptr, QString(), path, 12.0f, true), 0.0f);
  EXPECT_TRUE(target.RootPart()->Meshes().empty());
}

TEST_F(RockLayingTest, ALongBorderIsLaidInMeshesWithinTheBuildersLimits) {
  // 3000 rocks of 24 corners each: more than one mesh can hold.
  const float volume = Lay({Point3(0, 0, 0), Point3(12000, 0, 0)}, 12.0f);
  EXPECT_FLOAT_EQ(volume, 3000.0f * 1728.0f);
  const std::vector<Mesh*>& meshes = target.RootPart()->Meshes();
  EXPECT_GT(meshes.size(), 1u);
  size_t vertices = 0;
  for (Mesh* mesh : meshes) {
    EXPECT_LE(static_cast<size_t>(mesh->VertexCount()), MeshBuilder::kMaxMeshVertices);
    vertices += static_cast<size_t>(mesh->VertexCount());
  }
  EXPECT_EQ(vertices, 3000u * 24u);
  EXPECT_NEAR(BoxOf(LaidPoints(target)).max.x, 12000.0f, 1e-2f);
}

// Hands out the test's strip for every path and records the paths asked.
class FakeModelSource : public ModelSource {
 public:
  explicit FakeModelSource(Model& strip) : strip_(strip), previous_(SetModelSource(this)) {}
  ~FakeModelSource() override { SetModelSource(previous_); }
  Model* GetModel(const QString& path, const QString&, bool) override {
    asked.push_back(path);
    return &strip_;
  }
  std::vector<QString> asked;

 private:
  Model& strip_;
  ModelSource* previous_;
};

TEST_F(RockLayingTest, TheMakerLaysFromTheChosenLibraryStripIntoItsOwnModels) {
  FakeModelSource source(strip);
  RegisterBodyMaker<RockLayingMaker>();
  RockLayingMaker* maker = GetMaker<RockLayingMaker>();
  ASSERT_NE(maker, nullptr);
  Model* a = maker->TakeRockModel();
  Model* b = maker->TakeRockModel();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->GetName().startsWith("RockBorder"));
  EXPECT_NE(a->GetName(), b->GetName());

  BoundingBox box;
  EXPECT_FALSE(maker->GetBounds(*a, box));
  const std::vector<Point3> path = {Point3(0, 0, 0), Point3(20, 0, 0)};
  EXPECT_FLOAT_EQ(maker->BuildRockBorder(*a, nullptr, QString(), path, 12.0f, true, true),
                  5.0f * 1728.0f);
  maker->BuildRockBorder(*a, nullptr, QString(), path, 12.0f, false, true);
  ASSERT_EQ(source.asked.size(), 2u);
  EXPECT_EQ(source.asked[0], QString::fromLatin1(RockLayingMaker::kSmoothStrip));
  EXPECT_EQ(source.asked[1], QString::fromLatin1(RockLayingMaker::kNormalStrip));
  ASSERT_TRUE(maker->GetBounds(*a, box));
  EXPECT_NEAR(box.max.x, 20.0f, 1e-4f);

  std::vector<Resource*> list;
  maker->CollectResource(*a, list);
  maker->CollectResource(*a, list);
  EXPECT_EQ(list.size(), 1u);

  maker->ClearModel(*a);
  EXPECT_FALSE(maker->GetBounds(*a, box));
  maker->ReleaseModel(a);
  maker->ReleaseModel(b);
  UnregisterBodyMaker<RockLayingMaker>();
  EXPECT_EQ(GetMaker<RockLayingMaker>(), nullptr);
}

}  // namespace
