// The pick context: acceptance of objects, keeping the nearest hit, the
// second range, screen-rectangle picks and the height of meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"

namespace {

// Scene objects and meshes belong to later layers; the context sees them
// only as pointers and asks the registered services about them. The fakes
// stand behind those pointers.
struct FakeObject {
  // ObjectFlags hands this value back unchanged. The tests put 0x400, 0x800 or 0x1000 here for
  // surfaces and leave 0 for a plain object.
  uint32_t flags = 0;
  bool water = false;
};

// No Object is ever built: the pointer serves for comparison and for the way back through
// FromObject, so it must come from a FakeObject. The context keeps the bare pointer as hitObject,
// hence the fake has to live as long as that result is read.
Object* AsObject(FakeObject& fake) { return reinterpret_cast<Object*>(&fake); }
const FakeObject& FromObject(const Object& object) {
  return *reinterpret_cast<const FakeObject*>(&object);
}

// A buffer over a vector's bytes, counting its locks.
class VectorBuffer : public LockableBuffer {
 public:
  // Keeps the pointer without copying the bytes, so the vector behind it must neither reallocate
  // nor go away while the buffer is in use.
  VectorBuffer(const void* data, size_t size) : data_(data), size_(size) {}
  long Lock(size_t offset, size_t size, const void** data, uint32_t flags) override {
    // A range past the end fails before the pointer and the count are touched, so locks counts
    // successful calls alone. A lock that ends exactly at size_ passes.
    if (offset + size > size_) return -2005530516;  // the device's "invalid call"
    *data = static_cast<const char*>(data_) + offset;
    ++locks;
    return 0;
  }
  // Pairing is not enforced here. A test compares the two counts afterwards to see that each
  // successful lock was given back.
  long Unlock() override {
    ++unlocks;
    return 0;
  }
  int locks = 0;
  int unlocks = 0;

 private:
  const void* data_;
  size_t size_;
};

// A mesh whose two buffers are views of its own vectors. Tests pass it around as a Mesh pointer,
// and FakeServices casts it back.
struct FakeMesh {
  // The vectors are moved into the members first and the buffers then take their addresses from
  // the members, not from the emptied parameters.
  FakeMesh(std::vector<Vertex> v, std::vector<uint16_t> i, int meshKind = 0)
      : vertices(std::move(v)),
        indices(std::move(i)),
        kind(meshKind),
        vertexBuffer(vertices.data(), vertices.size() * sizeof(Vertex)),
        indexBuffer(indices.data(), indices.size() * sizeof(uint16_t)) {}
  // A copy's buffers would still point into the source's vectors, so copying is forbidden.
  // FlatSquare can return a mesh by value all the same, because the returned temporary is
  // constructed directly in the caller's variable.
  FakeMesh(const FakeMesh&) = delete;
  FakeMesh& operator=(const FakeMesh&) = delete;
  Mesh* AsMesh() { return reinterpret_cast<Mesh*>(this); }

  // Members are initialised in the order of declaration, so both vectors have to stay above the
  // buffers that read their data and size.
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  int kind;
  VectorBuffer vertexBuffer;
  VectorBuffer indexBuffer;
};

// The normal is straight up unless a test needs another one; the last two members of the vertex
// are zero.
Vertex V(float x, float y, float z, Point3 n = Point3(0, 1, 0)) {
  return Vertex{x, y, z, n.x, n.y, n.z, 0, 0};
}

// A mesh pick as the mesh layer makes it: each triangle against the ray,
// the nearest hit that the context takes recorded with the mesh's kind.
class FakeServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return FromObject(object).flags; }
  bool IsWaterObject(const Object& object) const override { return FromObject(object).water; }

  // Records what the context looked like on arrival, then walks the triangles and writes a hit
  // straight into the context. Because it bypasses ReportHit, neither the hit callback runs nor is
  // hitObject set.
  void PickMesh(Mesh& mesh, const Matrix4& world, PickContext& context) override {
    FakeMesh& fake = reinterpret_cast<FakeMesh&>(mesh);
    // Counted before the water check, so a water mesh that is turned away still shows up as a
    // pick.
    ++meshPicks;
    // The matrix is only noted down. Triangles are tested in the coordinates of their vertices,
    // which matches world space just for an identity matrix.
    lastWorld = world;
    lastFlags = context.flags;
    lastViewKind = context.viewKind;
    // A water mesh is invisible unless the pick asks for water; its triangles are not even looked
    // at.
    if (fake.kind == PickContext::kWaterKind && !(context.flags & PickContext::kWater)) return;
    // Writing the bound as i + 2 avoids unsigned wrap-around on an empty index list and leaves out
    // an incomplete triple at the end.
    for (size_t i = 0; i + 2 < fake.indices.size(); i += 3) {
      // A triangle naming a vertex the mesh does not have is skipped, as
      // the mesh picker does.
      if (std::max({fake.indices[i], fake.indices[i + 1], fake.indices[i + 2]}) >=
          fake.vertices.size()) {
        continue;
      }
      const Vertex& a = fake.vertices[fake.indices[i]];
      const Vertex& b = fake.vertices[fake.indices[i + 1]];
      const Vertex& c = fake.vertices[fake.indices[i + 2]];
      Point3 hit;
      if (!IntersectRayTriangle(context.origin, context.direction, context.range,
                                Point3(a.x, a.y, a.z), Point3(b.x, b.y, b.z),
                                Point3(c.x, c.y, c.z), &hit)) {
        continue;
      }
      const float distance = (hit - context.origin).Length();
      // The comparison runs against the best distance so far, including the one written by an
      // earlier triangle of this loop, so the nearest triangle remains whatever the index order.
      if (!context.IsCloser(distance)) continue;
      context.hitPoint = hit;
      context.bestDistance = distance;
      context.hasHit = true;
      context.hitKind = fake.kind;
      // Without this flag hitNormal keeps its earlier value, so a caller that reads the normal has
      // to ask for it.
      if (context.flags & PickContext::kWantNormal) {
        TriangleNormal(context.hitNormal, Point3(a.x, a.y, a.z), Point3(b.x, b.y, b.z),
                       Point3(c.x, c.y, c.z));
      }
    }
  }

  // The buffers are handed out as non-const because locking changes their counts, while the mesh
  // arrives as const. The tests' meshes are non-const objects, so casting the const away is well
  // defined.
  PickMeshBuffers MeshBuffers(const Mesh& mesh) const override {
    const FakeMesh& fake = reinterpret_cast<const FakeMesh&>(mesh);
    return {const_cast<VectorBuffer*>(&fake.vertexBuffer), fake.vertices.size(),
            const_cast<VectorBuffer*>(&fake.indexBuffer), fake.indices.size()};
  }

  int meshPicks = 0;
  // All zeros, so that a later comparison with the identity can succeed only if PickMesh really
  // received it.
  Matrix4 lastWorld{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint32_t lastFlags = 0;
  int lastViewKind = -1;
};

// Installs the fake services for one test and puts the former ones back afterwards, so that no
// test leaves a pointer to a destroyed fixture behind.
class PickContextTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetPickServices(&services); }
  void TearDown() override { SetPickServices(previous_); }

  // A pick straight down the y axis from 100 to 0: range 100.
  PickContext& Start(uint32_t flags, PickContext::FilterCallback filter = nullptr) {
    // A hit at height y on this line has distance 100 - y, which is how the points and distances
    // in the tests belong together: y = 40 goes with 60.
    return context.Init(Point3(0, 100, 0), Point3(0, 0, 0), flags, std::move(filter),
                        [this](PickContext&) { ++callbacks; }, nullptr, 1);
  }

  FakeServices services;
  PickContext context;
  // Start does not reset this, so a test that opens several picks or reports a preparatory hit
  // sets it to 0 itself.
  int callbacks = 0;

 private:
  PickServices* previous_ = nullptr;
};

TEST_F(PickContextTest, InitSetsTheSegmentAndClearsTheResult) {
  FakeObject object;
  // The first pick fills the result with values unlike the defaults, so that the checks after the
  // second Init show they were really cleared.
  context.Init(Point3(1, 2, 3), Point3(1, 2, 13), 0x80000, nullptr, nullptr, nullptr, 2);
  context.ReportHit(AsObject(object), Point3(1, 2, 5), Point3(1, 0, 0), 2, 7, 5);
  context.LimitSecondRange(4);
  ASSERT_TRUE(context.hasHit);

  PickContext& again =
      context.Init(Point3(-1, 0, 0), Point3(5, 8, 0), 0x90000, nullptr, nullptr, nullptr, 7);
  EXPECT_EQ(&again, &context);
  EXPECT_EQ(context.origin, Point3(-1, 0, 0));
  EXPECT_EQ(context.end, Point3(5, 8, 0));
  // The segment runs by (6, 8, 0), so its length is 10 and its direction (0.6, 0.8, 0).
  EXPECT_FLOAT_EQ(context.range, 10);
  EXPECT_FLOAT_EQ(context.direction.x, 0.6f);
  EXPECT_FLOAT_EQ(context.direction.y, 0.8f);
  EXPECT_EQ(context.flags, 0x90000u);
  EXPECT_EQ(context.viewKind, 7);
  EXPECT_FALSE(context.hasHit);
  // 9999999 stands for "nothing yet" in the point, the best distance and the second range; any hit
  // within the range is nearer than that.
  EXPECT_EQ(context.hitPoint, Point3(9999999, 9999999, 9999999));
  EXPECT_EQ(context.hitNormal, Point3(0, 1, 0));
  EXPECT_EQ(context.bestDistance, 9999999.0f);
  EXPECT_EQ(context.secondRange, 9999999.0f);
  EXPECT_EQ(context.hitKind, 0);
  EXPECT_EQ(context.hitObject, nullptr);
  EXPECT_EQ(context.hitSubObject, -1);
  EXPECT_EQ(context.hitPart, nullptr);
  EXPECT_EQ(context.segmentBox.min, Point3(-1, 0, 0));
  EXPECT_EQ(context.segmentBox.max, Point3(5, 8, 0));
}

TEST_F(PickContextTest, AcceptsByPickFlagsObjectFlagsAndFilter) {
  enum Filter { kNone, kYes, kNo };
  struct Case {
    const char* name;
    uint32_t pickFlags;
    uint32_t objectFlags;
    bool water;
    Filter filter;
    bool accepted;
  };
  // Surface flags are looked at before the filter. 0x90000 is 0x80000 with 0x10000, so a 0x400
  // object is taken through 0x10000 although the filter says no, whereas a plain object under
  // 0x80000 depends on the filter's answer.
  const std::vector<Case> cases = {
      {"any object under 0x80000", 0x80000, 0, false, kNone, true},
      {"filter agrees", 0x80000, 0, false, kYes, true},
      {"filter refuses", 0x80000, 0, false, kNo, false},
      {"everything, filter refuses", 0xFFFF0000, 0, false, kNo, false},
      {"no object flag without 0x80000", 0x70000, 0, false, kNone, false},
      {"0x400 refused by an object pick", 0x80000, 0x400, false, kNone, false},
      {"0x400 refused without surface flags", 0xFF80000F, 0x400, false, kNone, false},
      {"0x400 taken by ground picks", 0x10000, 0x400, false, kNone, true},
      {"0x400 taken by paving picks", 0x20000, 0x400, false, kNone, true},
      {"0x400 taken by walkable picks", 0x40000, 0x400, false, kNone, true},
      {"0x400 taken without asking the filter", 0x90000, 0x400, false, kNo, true},
      {"paving by a paving pick", 0x20000, 0x800, false, kNone, true},
      {"paving by a walkable pick", 0x40000, 0x800, false, kNone, true},
      {"paving by a ground pick", 0x10000, 0x800, false, kNone, false},
      {"walkable by a walkable pick", 0x40000, 0x1000, false, kNone, true},
      {"walkable by a paving pick", 0x20000, 0x1000, false, kNone, false},
      {"paving taken before the filter", 0xA0000, 0x800, false, kNo, true},
      {"water by a water pick", 0x8, 0, true, kNone, true},
      {"water without the water flag", 0x10000, 0, true, kNone, false},
      {"dry object by a water pick", 0x8, 0, false, kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int filterCalls = 0;
    PickContext::FilterCallback filter;
    // With kNone the filter stays an empty function, which is a different case from a filter that
    // answers yes.
    if (c.filter != kNone) {
      const bool answer = c.filter == kYes;
      filter = [&filterCalls, answer](const PickContext&, Object*) {
        ++filterCalls;
        return answer;
      };
    }
    FakeObject object{c.objectFlags, c.water};
    Start(c.pickFlags, filter);
    EXPECT_EQ(context.Accepts(AsObject(object)), c.accepted);
  }
}

TEST_F(PickContextTest, ExcludedObjectFirstHitAndNull) {
  FakeObject excluded;
  FakeObject other;
  context.Init(Point3(0, 100, 0), Point3(0, 0, 0), 0xFFFF0000, nullptr, nullptr,
               AsObject(excluded), 1);
  // The flags would admit any plain object, as the next check with the other one shows, so this
  // refusal comes from the exclusion.
  EXPECT_FALSE(context.Accepts(AsObject(excluded)));
  EXPECT_TRUE(context.Accepts(AsObject(other)));
  EXPECT_FALSE(context.Accepts(nullptr));

  // Without 0x1 a hit changes nothing; with it every further object is
  // refused, the surfaces included.
  FakeObject ground{0x400, false};
  Start(0xFFFF0000);
  context.ReportHit(AsObject(other), Point3(0, 50, 0), Point3(0, 1, 0), 50, -1, 0);
  EXPECT_TRUE(context.Accepts(AsObject(other)));
  Start(0xFFFF0001);
  // Checked before the hit as well, so that the refusal further down can only come from the
  // recorded hit and not from the 0x400 flag.
  EXPECT_TRUE(context.Accepts(AsObject(ground)));
  context.ReportHit(AsObject(other), Point3(0, 50, 0), Point3(0, 1, 0), 50, -1, 0);
  EXPECT_FALSE(context.Accepts(AsObject(other)));
  EXPECT_FALSE(context.Accepts(AsObject(ground)));
}

// Each case asks IsCloser first and then reports the same hit, because ReportHit must take exactly
// what IsCloser promised. A change to one rule has to reach both.
TEST_F(PickContextTest, IsCloserAndReportHitAgreeOnDistances) {
  struct Case {
    const char* name;
    float distance;
    int object;  // -1 none, else the object's flags
    float secondRange;
    bool taken;
  };
  // Range 100; the best distance is 60 after a first hit.
  const std::vector<Case> cases = {
      {"nearer", 10, 0, 9999999, true},
      {"at the origin", 0, 0, 9999999, true},
      {"negative", -0.001f, 0, 9999999, false},
      {"equal to the best", 60, 0, 9999999, false},
      {"beyond the best", 70, 0, 9999999, false},
      {"nearer without an object", 10, -1, 9999999, true},
      {"plain object beyond the second range", 30, 0, 20, true},
      {"paving beyond the second range", 30, 0x800, 20, false},
      {"0x400 beyond the second range", 30, 0x400, 20, false},
      {"walkable beyond the second range", 30, 0x1000, 20, true},
      {"paving at the second range", 20, 0x800, 20, false},
      {"paving before the second range", 19.99f, 0x800, 20, true},
      {"no object beyond the second range", 30, -1, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObject first;
    FakeObject object{c.object < 0 ? 0u : static_cast<uint32_t>(c.object), false};
    Object* target = c.object < 0 ? nullptr : AsObject(object);
    Start(0xFFFF0000);
    // The first object has no flags, so the limit of 20 set next does not remove this hit at 60
    // and the cases still start from a best distance of 60.
    context.ReportHit(AsObject(first), Point3(0, 40, 0), Point3(0, 1, 0), 60, 1, 0);
    context.LimitSecondRange(c.secondRange);
    // The preparatory hit has already run the callback once.
    callbacks = 0;
    EXPECT_EQ(context.IsCloser(c.distance, target), c.taken);
    context.ReportHit(target, Point3(1, 2, 3), Point3(0, 0, 1), c.distance, 9, 5);
    // Both parts are needed: in the case "equal to the best" the distance is 60 either way, and
    // only the object tells that the first hit stayed.
    EXPECT_EQ(context.hitObject == target && context.bestDistance == c.distance, c.taken);
    EXPECT_EQ(callbacks, c.taken ? 1 : 0);
  }
}

TEST_F(PickContextTest, RangeLimitsHits) {
  Start(0xFFFF0000);
  // The range is exclusive: 100 is refused on a segment 100 long, 99.99 is taken.
  EXPECT_FALSE(context.IsCloser(100));
  EXPECT_TRUE(context.IsCloser(99.99f));
  // The same limit holds for ReportHit, and a refused hit does not run the callback.
  context.ReportHit(nullptr, Point3(0, 0, 0), Point3(0, 1, 0), 100, -1, 0);
  EXPECT_FALSE(context.hasHit);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(PickContextTest, ReportHitKeepsTheNearestAndTheFirstOfEqualOnes) {
  FakeObject a;
  FakeObject b;
  FakeObject c;
  Start(0xFFFF0000);
  // A dummy value that is never dereferenced; it makes visible that an accepted hit resets hitPart
  // to null.
  context.hitPart = reinterpret_cast<Part*>(&a);
  context.ReportHit(AsObject(a), Point3(0, 70, 0), Point3(0, 0, 1), 30, 4, 5);
  EXPECT_TRUE(context.hasHit);
  EXPECT_EQ(context.hitObject, AsObject(a));
  EXPECT_EQ(context.hitPoint, Point3(0, 70, 0));
  EXPECT_EQ(context.hitNormal, Point3(0, 0, 1));
  EXPECT_EQ(context.hitSubObject, 4);
  EXPECT_EQ(context.hitKind, 5);
  EXPECT_EQ(context.hitPart, nullptr);
  // The distance equals the best one. Only a strictly smaller distance replaces a hit, so the
  // first object stays.
  context.ReportHit(AsObject(b), Point3(0, 70, 0), Point3(0, 1, 0), 30, 6, 0);
  EXPECT_EQ(context.hitObject, AsObject(a));
  context.ReportHit(AsObject(c), Point3(0, 80, 0), Point3(0, 1, 0), 20, 7, 0);
  EXPECT_EQ(context.hitObject, AsObject(c));
  EXPECT_EQ(context.hitSubObject, 7);
  EXPECT_FLOAT_EQ(context.bestDistance, 20);
  // One call each for the hits at 30 and 20; the refused one at an equal distance made none.
  EXPECT_EQ(callbacks, 2);

  // An object claims a hit that its model recorded: position and distance
  // stay.
  context.ReportObject(AsObject(b));
  // ReportObject replaces the object without comparing distances and still runs the callback,
  // which brings the count from 2 to 3.
  EXPECT_EQ(context.hitObject, AsObject(b));
  EXPECT_EQ(context.hitPoint, Point3(0, 80, 0));
  EXPECT_FLOAT_EQ(context.bestDistance, 20);
  EXPECT_EQ(callbacks, 3);
}

TEST_F(PickContextTest, HitCallbackMayReopenThePick) {
  // A caller collecting every hit resets the best distance in its callback.
  std::vector<float> seen;
  context.Init(
      Point3(0, 100, 0), Point3(0, 0, 0), 0xFFFF0000, nullptr,
      [&seen](PickContext& c) {
        // The distance has to be read before the next line overwrites it.
        seen.push_back(c.bestDistance);
        c.bestDistance = 9999999;
        c.hasHit = false;
        c.hitObject = nullptr;
      },
      nullptr, 1);
  // The 70 after the 50 is the telling one: without the reset in the callback it would be farther
  // than the best and the list would be 50, 20.
  for (float d : {50.0f, 70.0f, 20.0f}) {
    context.ReportHit(nullptr, Point3(0, 100 - d, 0), Point3(0, 1, 0), d, -1, 0);
  }
  EXPECT_EQ(seen, (std::vector<float>{50, 70, 20}));
}

// Here the limit arrives after the hit. Paving and 0x400 hits beyond it are withdrawn again, other
// objects stay.
TEST_F(PickContextTest, LimitSecondRangeDropsSurfacesSeenThroughWater) {
  struct Case {
    const char* name;
    uint32_t objectFlags;
    float limit;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"paving behind the water", 0x800, 30, false},
      {"0x400 behind the water", 0x400, 30, false},
      {"plain object behind the water", 0, 30, true},
      {"walkable behind the water", 0x1000, 30, true},
      {"paving before the water", 0x800, 50, true},
      {"paving at the water", 0x800, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObject object{c.objectFlags, false};
    Start(0xFFFF0000);
    context.ReportHit(AsObject(object), Point3(0, 60, 0), Point3(0, 1, 0), 40, -1, 0);
    // Equality is treated differently by the order of calls: a paving hit at 40 recorded before a
    // limit of 40 is kept, while one offered at the limit afterwards is refused by IsCloser.
    context.LimitSecondRange(c.limit);
    EXPECT_EQ(context.hasHit, c.kept);
    EXPECT_EQ(context.hitObject == AsObject(object), c.kept);
    // A withdrawn hit sets the best distance back to the starting value, so that farther objects
    // have a chance again.
    EXPECT_EQ(context.bestDistance, c.kept ? 40.0f : 9999999.0f);
    EXPECT_FLOAT_EQ(context.secondRange, c.limit);
  }
  // The second range only shrinks.
  Start(0xFFFF0000);
  context.LimitSecondRange(30);
  context.LimitSecondRange(50);
  EXPECT_FLOAT_EQ(context.secondRange, 30);
}

TEST_F(PickContextTest, PlanKinds) {
  // The loop runs past the plan kinds on both sides, so a test written as a range such as 2 to 8
  // would fail.
  for (int kind = -1; kind <= 10; ++kind) {
    context.Init(Point3(0, 1, 0), Point3(0, 0, 0), 0, nullptr, nullptr, nullptr, kind);
    EXPECT_EQ(context.IsPlanKind(), kind == 2 || kind == 7 || kind == 8) << kind;
  }
}

// ---- Screen-rectangle picks.

// A main view looking along +z from the origin with an orthographic
// projection 200 inches wide onto a 200 x 200 pixel client: the point
// (x, y, z) lands at pixel (100 + x, 100 - y).
class FakeMainView : public MainViewSource {
 public:
  FakeMainView() {
    MakeOrthoMatrix(projection_.projection, 100, 1, 1, 1000);
    projection_.viewport = ScreenRect(0, 0, 200, 200);
    // The product is a stored value, so it must be formed after the projection has been filled in.
    projection_.viewProjection = projection_.view * projection_.projection;
  }
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
};

// Adds a main view to the pick fixture. The base is set up first and torn down last, so the view
// is installed only while the fake services are.
class ScreenPointTest : public PickContextTest {
 protected:
  void SetUp() override {
    PickContextTest::SetUp();
    previousView_ = SetMainView(&view);
  }
  void TearDown() override {
    SetMainView(previousView_);
    PickContextTest::TearDown();
  }

  // The pick from (10, 20, 1) along +z lands at pixel (110, 80).
  void StartAlongZ() {
    context.Init(Point3(10, 20, 1), Point3(10, 20, 1001), 0xFFFF0000, nullptr,
                 [this](PickContext&) { ++callbacks; }, nullptr, 1);
  }

  FakeMainView view;

 private:
  MainViewSource* previousView_ = nullptr;
};

TEST_F(ScreenPointTest, RecordsAHitWhenTheOriginFallsInTheRectangle) {
  struct Case {
    const char* name;
    ScreenRect rect;
    bool hit;
  };
  // The rectangle includes its left and top edge but not its right and bottom one. The pixel (110,
  // 80) is therefore in a rectangle starting there and outside one whose right is 110 or whose
  // bottom is 80.
  const std::vector<Case> cases = {
      {"around the pixel", ScreenRect(100, 70, 120, 90), true},
      {"pixel at the left and top", ScreenRect(110, 80, 120, 90), true},
      {"pixel at the right (outside)", ScreenRect(100, 70, 110, 90), false},
      {"pixel at the bottom (outside)", ScreenRect(100, 70, 120, 80), false},
      {"elsewhere", ScreenRect(0, 0, 50, 50), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObject object;
    StartAlongZ();
    // A leftover value that a recorded hit must set back to 0.
    context.hitKind = 3;
    callbacks = 0;
    // The pick's origin is tested against the rectangle, not this point, which would land at pixel
    // (140, 130) outside all the rectangles. The point only supplies the depth of the plane that
    // the pick line is cut with.
    context.TestScreenPoint(Point3(40, -30, 51), c.rect, AsObject(object));
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) {
      EXPECT_EQ(context.hitObject, nullptr);
      EXPECT_EQ(callbacks, 0);
      continue;
    }
    // The screen-parallel plane through the point is z = 51.
    EXPECT_NEAR(context.hitPoint.x, 10, 1e-4f);
    EXPECT_NEAR(context.hitPoint.y, 20, 1e-4f);
    EXPECT_NEAR(context.hitPoint.z, 51, 1e-4f);
    // From the origin at z = 1 to the plane at z = 51.
    EXPECT_NEAR(context.bestDistance, 50, 1e-4f);
    EXPECT_EQ(context.hitNormal, Point3(0, 1, 0));
    EXPECT_EQ(context.hitKind, 0);
    EXPECT_EQ(context.hitObject, AsObject(object));
    EXPECT_EQ(callbacks, 1);
  }
}

TEST_F(ScreenPointTest, KeepsNearerHitsAndLeavesTheObjectToTheCaller) {
  const ScreenRect rect(100, 70, 120, 90);
  FakeObject nearer;
  FakeObject model;
  StartAlongZ();
  context.ReportHit(AsObject(nearer), Point3(10, 20, 31), Point3(0, 1, 0), 30, -1, 0);
  callbacks = 0;
  // The plane at z = 51 is 50 away, so the hit at 30 remains although the pixel is in the
  // rectangle.
  context.TestScreenPoint(Point3(0, 0, 51), rect, AsObject(model));
  EXPECT_EQ(context.hitObject, AsObject(nearer));
  EXPECT_FLOAT_EQ(context.bestDistance, 30);

  // Without an object the hit is recorded but the object and the callback
  // are the caller's business.
  context.TestScreenPoint(Point3(0, 0, 11), rect, nullptr);
  // The plane at z = 11 is only 10 away and wins. The object still names the earlier hit until the
  // caller replaces it, for instance through ReportObject.
  EXPECT_NEAR(context.bestDistance, 10, 1e-4f);
  EXPECT_EQ(context.hitObject, AsObject(nearer));
  EXPECT_EQ(callbacks, 0);
}

TEST_F(ScreenPointTest, GivenViewportAndMissingView) {
  // A client twice the size puts the origin at pixel (220, 160).
  PickViewport large{ScreenRect(0, 0, 400, 400), Matrix4()};
  StartAlongZ();
  // With the main view's own client this rectangle would contain the origin's pixel, so the miss
  // shows that the given viewport replaces it.
  context.TestScreenPoint(Point3(0, 0, 51), ScreenRect(100, 70, 120, 90), nullptr, &large);
  EXPECT_FALSE(context.hasHit);
  context.TestScreenPoint(Point3(0, 0, 51), ScreenRect(215, 155, 225, 165), nullptr, &large);
  EXPECT_TRUE(context.hasHit);

  // A view matrix that cannot be inverted gives no plane and no hit.
  PickViewport flat{ScreenRect(0, 0, 200, 200), Matrix4::Scaling(1, 1, 0)};
  StartAlongZ();
  context.TestScreenPoint(Point3(0, 0, 51), ScreenRect(100, 70, 120, 90), nullptr, &flat);
  EXPECT_FALSE(context.hasHit);

  SetMainView(nullptr);
  StartAlongZ();
  // The rectangle covers the whole client, so only the missing view can be the reason for the
  // miss.
  context.TestScreenPoint(Point3(0, 0, 51), ScreenRect(0, 0, 200, 200), nullptr);
  EXPECT_FALSE(context.hasHit);
}

TEST_F(ScreenPointTest, PickLineParallelToTheScreenGivesNoHit) {
  // A pick along x lies in every plane parallel to the screen's x axis; the
  // line does not meet the plane at z = 51.
  context.Init(Point3(10, 20, 1), Point3(60, 20, 1), 0xFFFF0000, nullptr, nullptr, nullptr, 1);
  // The origin still lands at pixel (110, 80) inside the rectangle, so it is the intersection with
  // the plane that fails.
  context.TestScreenPoint(Point3(0, 0, 51), ScreenRect(100, 70, 120, 90), nullptr);
  EXPECT_FALSE(context.hasHit);
  EXPECT_EQ(context.bestDistance, 9999999.0f);
}

// ---- Height of meshes.

// Up-facing square from (x0, z0) to (x0 + size, z0 + size) at height y.
FakeMesh FlatSquare(float x0, float z0, float size, float y, int kind = 0) {
  // The corners are ordered so that the cross product of the edges points to +y: (0, 0, s) x (s,
  // 0, s) = (0, s * s, 0). The two triangles share the diagonal from corner 0 to corner 2.
  return FakeMesh({V(x0, y, z0), V(x0, y, z0 + size), V(x0 + size, y, z0 + size),
                   V(x0 + size, y, z0)},
                  {0, 1, 2, 0, 2, 3}, kind);
}

TEST_F(PickContextTest, MeshHeightFromTheHighestMeshUnderThePoint) {
  FakeMesh low = FlatSquare(0, 0, 10, 5);
  FakeMesh high = FlatSquare(4, 4, 4, 8);
  Point3 normal(9, 9, 9);
  // The point (5, 5) in plan lies in both squares, at heights 5 and 8, and the higher one wins.
  // Its own height of -50 is below both and does not matter.
  EXPECT_FLOAT_EQ(MeshHeightAt({low.AsMesh(), high.AsMesh()}, Point3(5, -50, 5), normal), 8);
  EXPECT_EQ(normal, Point3(0, 1, 0));
  EXPECT_EQ(services.meshPicks, 2);
  EXPECT_EQ(services.lastWorld, kIdentityMatrix);
  EXPECT_EQ(services.lastFlags, 0xFFFF0000u);
  EXPECT_EQ(services.lastViewKind, 2);

  // At (2, 2) only the lower square is under the point, since the upper one starts at 4.
  EXPECT_FLOAT_EQ(MeshHeightAt({low.AsMesh(), high.AsMesh()}, Point3(2, 0, 2), normal), 5);
}

TEST_F(PickContextTest, MeshHeightOutsideFollowsTheNearestEdge) {
  // One triangle whose edge at x = 10 rises from (10, 0, 0) to (10, 10, 10),
  // with normals turning from up to +x along it.
  FakeMesh slope({V(10, 0, 0), V(10, 10, 10, Point3(1, 0, 0)), V(0, 0, 0)}, {0, 1, 2});
  Point3 normal;
  // In plan the nearest place on the edge to (20, 5) is (10, 5), halfway along. The height is
  // halfway between 0 and 10, and the normal halfway between up and +x, (0.5, 0.5, 0), scaled to
  // length 1.
  EXPECT_NEAR(MeshHeightAt({slope.AsMesh()}, Point3(20, 0, 5), normal), 5, 1e-3f);
  EXPECT_NEAR(normal.x, 0.70710677f, 1e-3f);
  EXPECT_NEAR(normal.y, 0.70710677f, 1e-3f);
  EXPECT_NEAR(normal.z, 0, 1e-5f);
  EXPECT_EQ(slope.vertexBuffer.locks, slope.vertexBuffer.unlocks);
  EXPECT_EQ(slope.indexBuffer.locks, slope.indexBuffer.unlocks);
  // The edge search locks the index buffer once for the whole mesh, not once per triangle.
  EXPECT_EQ(slope.indexBuffer.locks, 1);

  // Water is not picked by the height probe, so its edges decide.
  FakeMesh water = FlatSquare(0, 0, 10, 3, PickContext::kWaterKind);
  // The point is over the middle of the square, yet its triangles are never tested. All corners
  // are at height 3, so it makes no difference which edge is chosen.
  EXPECT_FLOAT_EQ(MeshHeightAt({water.AsMesh()}, Point3(5, 0, 5), normal), 3);
}

TEST_F(PickContextTest, MeshHeightOfEquallyNearEdgesComesFromTheFirst) {
  // Level edges at x = 10 (height 4) and x = 30 (height 6), both 10 from
  // the point in plan.
  FakeMesh west({V(10, 4, 0), V(10, 4, 10), V(0, 4, 5)}, {0, 1, 2});
  FakeMesh east({V(30, 6, 0), V(30, 6, 10), V(40, 6, 5)}, {0, 1, 2});
  Point3 normal;
  EXPECT_NEAR(MeshHeightAt({west.AsMesh(), east.AsMesh()}, Point3(20, 0, 5), normal), 4, 1e-3f);
  // The same meshes in the other order give the other height, so the place in the list breaks the
  // tie and not the height.
  EXPECT_NEAR(MeshHeightAt({east.AsMesh(), west.AsMesh()}, Point3(20, 0, 5), normal), 6, 1e-3f);
}

TEST_F(PickContextTest, MeshHeightWithoutMeshesOrEdges) {
  Point3 normal(9, 9, 9);
  EXPECT_EQ(MeshHeightAt({}, Point3(1, 2, 3), normal), 0.0f);
  EXPECT_EQ(normal, Point3(0, 1, 0));
  FakeMesh empty({}, {});
  // Index 7 names a vertex the mesh does not have. Neither the pick nor the edge search may read
  // it, so this mesh counts as having no edges.
  FakeMesh badIndices({V(0, 4, 0), V(1, 4, 0)}, {0, 1, 7});
  normal = Point3(9, 9, 9);
  // A null entry in the list is passed over. With nothing left the height is 0, not the point's
  // own 2, and the normal is reset to up.
  EXPECT_EQ(MeshHeightAt({empty.AsMesh(), badIndices.AsMesh(), nullptr}, Point3(1, 2, 3), normal),
            0.0f);
  EXPECT_EQ(normal, Point3(0, 1, 0));
}

}  // namespace
