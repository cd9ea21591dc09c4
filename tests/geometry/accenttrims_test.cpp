/*
 * Checks how ApplyAccentsToHostSurface lets the accents of a scene cut the triangles of a host
 * surface. Visible accents that overlap are given the host's polygon sets and mark those they
 * change. An accent that marked a set and is not yet in the attached list is added to it and told
 * of the host, and the host's meshes are then cleared and rebuilt from the sets. The fakes stand
 * in for scene, accent and host and record the calls they get. The scene is installed through
 * SetAccentScene, so it has to be set before a call and reset afterwards.
 */
#include "geometry/accenttrims.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/meshstorage.h"

namespace {

Vertex At(float x, float z) { return Vertex{x, 0.0f, z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}; }

// Stand-ins for objects: only their addresses are passed around.
struct FakeObject {
  BoundingBox bounds;
};

// The result may only be passed on or cast back, as FakeScene::ObjectBounds does. Using it as a
// real Object would be undefined behaviour.
Object* AsObject(FakeObject& object) { return reinterpret_cast<Object*>(&object); }

// An accent that, when asked, removes from every set the triangles whose
// first vertex lies left of its edge and marks the sets it changed.
class FakeAccent : public SurfaceAccent {
 public:
  FakeAccent(int index, bool overlaps, float cutBelowX)
      : index_(index), overlaps_(overlaps), cutBelowX_(cutBelowX) {}

  bool IsHidden() const override { return hidden; }
  // The box is ignored, which is why the fixture can pass an empty BoundingBox.
  bool OverlapsBox(const BoundingBox&) const override { return overlaps_; }
  void ReshapeHostPolygons(SurfacePolygonSetList& sets, const std::vector<Mesh*>&, float height,
                           const std::vector<Object*>* objects, float offsetA,
                           float offsetB) override {
    ++reshapes;
    seenHeight = height;
    seenObjects = objects;
    seenOffsets[0] = offsetA;
    seenOffsets[1] = offsetB;
    for (SurfacePolygonSet& set : sets) {
      const size_t before = set.polygons.size();
      // Only the first vertex decides. With an edge of 0.5 the host's triangle starting at x 0
      // goes, while those starting at 1 and 10 stay.
      std::erase_if(set.polygons,
                    [&](const VertexPolygon& polygon) { return polygon[0].x < cutBelowX_; });
      // The mark is set only if the count fell, so an accent that overlaps but removes nothing
      // leaves no trace. A later accent that cuts the same set replaces the mark.
      if (set.polygons.size() != before) set.accent = this;
    }
  }
  ControlRefPair ControlReference() const override { return {index_, 100 + index_}; }
  void AddHost(Object* host) override { hosts.push_back(host); }

  bool hidden = false;
  int reshapes = 0;
  // The negative start values can't be mistaken for an expected height or offset, so an expected 0
  // proves that a 0 was really passed.
  float seenHeight = -1.0f;
  const std::vector<Object*>* seenObjects = nullptr;
  float seenOffsets[2] = {-1.0f, -1.0f};
  std::vector<Object*> hosts;

 private:
  int index_;
  bool overlaps_;
  float cutBelowX_;
};

class FakeScene : public AccentScene {
 public:
  std::vector<SurfaceAccent*> Accents() const override { return accents; }
  BoundingBox ObjectBounds(const Object& object) const override {
    return reinterpret_cast<const FakeObject&>(object).bounds;
  }
  std::vector<SurfaceAccent*> accents;
};

// A host of two "meshes": a strip of two triangles at x 0..2 and one at
// x 10..11. Rebuilt meshes are recorded as their triangle counts.
class FakeHost : public HostSurfaceMeshes {
 public:
  void ReadSets(SurfacePolygonSetList& sets) override {
    ++reads;
    for (const VertexPolygonList& mesh : meshes) {
      SurfacePolygonSet set;
      set.polygons = mesh;
      sets.push_back(std::move(set));
    }
  }
  void ClearMeshes() override {
    ++clears;
    meshes.clear();
  }
  // Reads the geometry from the builder and ignores the set. Each index triple becomes one
  // triangle, so the index count must be a multiple of three.
  void AppendMeshes(MeshBuilder& builder, const SurfacePolygonSet&) override {
    VertexPolygonList mesh;
    const std::vector<uint32_t>& indices = builder.Indices();
    for (size_t t = 0; t < indices.size(); t += 3) {
      mesh.push_back({builder.Vertices()[indices[t]], builder.Vertices()[indices[t + 1]],
                      builder.Vertices()[indices[t + 2]]});
    }
    meshes.push_back(mesh);
  }

  std::vector<VertexPolygonList> meshes = {
      {{At(0, 0), At(1, 0), At(1, 1)}, {At(1, 0), At(2, 0), At(2, 1)}},
      {{At(10, 0), At(11, 0), At(11, 1)}},
  };
  int reads = 0;
  int clears = 0;
};

// Positions of every vertex of every mesh, for comparing hosts.
std::vector<float> Positions(const std::vector<VertexPolygonList>& meshes) {
  std::vector<float> positions;
  // Mesh boundaries are lost here: two hosts compare equal if the same vertices come in the same
  // order, however they are split into meshes.
  for (const VertexPolygonList& mesh : meshes)
    for (const VertexPolygon& polygon : mesh)
      for (const Vertex& v : polygon) positions.insert(positions.end(), {v.x, v.y, v.z});
  return positions;
}

class AccentTrims : public ::testing::Test {
 protected:
  void SetUp() override { SetAccentScene(&scene_); }
  // The installed pointer refers to a member of this fixture, so it must not outlive the test.
  void TearDown() override { SetAccentScene(nullptr); }

  bool Apply(const std::vector<Object*>* objects = nullptr, float height = 3.0f) {
    return ApplyAccentsToHostSurface(AsObject(hostObject_), host_, {}, BoundingBox(), height,
                                     objects, attached_);
  }

  FakeScene scene_;
  FakeHost host_;
  FakeObject hostObject_;
  std::vector<ControlRefPair> attached_;
};

TEST_F(AccentTrims, WithoutOverlappingVisibleAccentsNothingIsRead) {
  // An edge of 100 would remove every triangle if either accent were asked, so unchanged meshes
  // show that both were skipped, one for not overlapping and one for being hidden.
  FakeAccent elsewhere(1, false, 100.0f);
  FakeAccent hidden(2, true, 100.0f);
  hidden.hidden = true;
  scene_.accents = {&elsewhere, &hidden};
  const std::vector<float> before = Positions(host_.meshes);
  EXPECT_FALSE(Apply());
  EXPECT_EQ(host_.reads, 0);
  EXPECT_EQ(elsewhere.reshapes, 0);
  EXPECT_EQ(hidden.reshapes, 0);
  EXPECT_EQ(Positions(host_.meshes), before);
  EXPECT_TRUE(attached_.empty());
}

TEST_F(AccentTrims, ReshapingAccentIsAttachedAndTheMeshesRemade) {
  FakeAccent cutter(4, true, 0.5f);      // removes the first triangle of mesh 0
  FakeAccent untouched(5, true, -5.0f);  // overlaps but changes nothing
  scene_.accents = {&cutter, &untouched};
  EXPECT_TRUE(Apply());
  EXPECT_EQ(host_.reads, 1);
  EXPECT_EQ(cutter.reshapes, 1);
  EXPECT_EQ(untouched.reshapes, 1);
  EXPECT_EQ(attached_, (std::vector<ControlRefPair>{{4, 104}}));
  ASSERT_EQ(cutter.hosts.size(), 1u);
  EXPECT_EQ(cutter.hosts[0], AsObject(hostObject_));
  EXPECT_TRUE(untouched.hosts.empty());
  EXPECT_EQ(host_.clears, 1);
  ASSERT_EQ(host_.meshes.size(), 2u);
  ASSERT_EQ(host_.meshes[0].size(), 1u);
  EXPECT_EQ(host_.meshes[0][0][0].x, 1.0f);
  // Clearing drops both meshes, so the one no accent touched has to be rebuilt too.
  EXPECT_EQ(host_.meshes[1].size(), 1u);
}

TEST_F(AccentTrims, AnAlreadyAttachedAccentIsNotAttachedTwice) {
  FakeAccent cutter(4, true, 0.5f);
  scene_.accents = {&cutter};
  // The pair matches what ControlReference returns for index 4. The accent still cuts the sets it
  // is given, but nothing new is attached, so the result is false and the host keeps its old
  // meshes.
  attached_ = {{4, 104}};
  const std::vector<float> before = Positions(host_.meshes);
  EXPECT_FALSE(Apply());
  EXPECT_EQ(cutter.reshapes, 1);
  EXPECT_EQ(attached_.size(), 1u);
  EXPECT_TRUE(cutter.hosts.empty());
  EXPECT_EQ(host_.clears, 0);
  EXPECT_EQ(Positions(host_.meshes), before);
}

TEST_F(AccentTrims, SetsLeftEmptyGiveNoMesh) {
  // The largest first x is 10, so both sets end up empty. The meshes are cleared with none
  // appended, yet the accent still counts as attached.
  FakeAccent everything(6, true, 100.0f);
  scene_.accents = {&everything};
  EXPECT_TRUE(Apply());
  EXPECT_TRUE(host_.meshes.empty());
  EXPECT_EQ(everything.hosts.size(), 1u);
}

TEST_F(AccentTrims, ObjectsOnTheHostSetOffsetsOrHeight) {
  FakeObject tall{BoundingBox(Point3(0, 2, 0), Point3(1, 30, 1))};
  FakeObject flatLow{BoundingBox(Point3(0, 8, 0), Point3(1, 8, 1))};
  FakeObject flatHigh{BoundingBox(Point3(5, 8.005f, 5), Point3(6, 8.005f, 6))};
  struct Case {
    const char* name;
    std::vector<Object*> objects;
    bool given;
    float height;
    float offset;
  };
  // A flat object replaces the height of 3 with its own level, 8.005 for the two flats, and leaves
  // the offsets at 0. A tall one sets both offsets to 6 and keeps the height at 3, even when a
  // flat one comes before it.
  const Case cases[] = {
      {"no list", {}, false, 3.0f, 0.0f},
      {"empty list", {}, true, 3.0f, 0.0f},
      {"a tall object", {AsObject(tall)}, true, 3.0f, 6.0f},
      {"flat objects", {AsObject(flatLow), AsObject(flatHigh)}, true, 8.005f, 0.0f},
      {"flat and tall", {AsObject(flatLow), AsObject(tall)}, true, 3.0f, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new accent for each case keeps its call count at 1. The edge of -5 removes nothing, so
    // attached_ stays empty from case to case.
    FakeAccent accent(1, true, -5.0f);
    scene_.accents = {&accent};
    Apply(c.given ? &c.objects : nullptr, 3.0f);
    ASSERT_EQ(accent.reshapes, 1);
    EXPECT_FLOAT_EQ(accent.seenHeight, c.height);
    EXPECT_EQ(accent.seenObjects, c.given ? &c.objects : nullptr);
    EXPECT_FLOAT_EQ(accent.seenOffsets[0], c.offset);
    EXPECT_FLOAT_EQ(accent.seenOffsets[1], c.offset);
  }
}

TEST(AccentTrimsWithoutScene, DoNothing) {
  // This is a plain TEST because the fixture would install a scene. Without one the call returns
  // before reading the host, even with a null object.
  SetAccentScene(nullptr);
  FakeHost host;
  std::vector<ControlRefPair> attached;
  EXPECT_FALSE(ApplyAccentsToHostSurface(nullptr, host, {}, BoundingBox(), 0.0f, nullptr,
                                         attached));
  EXPECT_EQ(host.reads, 0);
}

}  // namespace
