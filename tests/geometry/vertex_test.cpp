#include "geometry/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/meshstorage.h"
#include "support/fakeapp.h"

namespace {

constexpr Vertex kBase{0.5f, 1.25f, -3.0f, 0.0f, 1.0f, 0.0f, 0.25f, 0.75f};

Vertex WithOffset(int component, float offset) {
  Vertex v = kBase;
  (&v.x)[component] += offset;
  return v;
}

const char* const kComponentNames[] = {"x", "y", "z", "nx", "ny", "nz", "u", "v"};

// ---- Comparators.

TEST(CompareVerts, OrdersFloatByFloatWithTheTolerance) {
  struct Case {
    int component;
    float offset;  // b = a with this offset on the component
    bool aLess;
    bool bLess;
  };
  const Case cases[] = {
      {0, 0.0f, false, false},      {0, 0.000005f, false, false}, {0, 0.0001f, true, false},
      {0, -0.0001f, false, true},   {3, 0.0001f, true, false},    {7, -0.0001f, false, true},
      {7, 0.000009f, false, false},
  };
  for (const Case& c : cases) {
    const Vertex b = WithOffset(c.component, c.offset);
    SCOPED_TRACE(std::string(kComponentNames[c.component]) + " " + std::to_string(c.offset));
    EXPECT_EQ(CompareVerts::Less(kBase, b), c.aLess);
    EXPECT_EQ(CompareVerts::Less(b, kBase), c.bLess);
    EXPECT_EQ(CompareVerts::Same(kBase, b), !c.aLess && !c.bLess);
  }
  // An earlier float decides before a later one.
  Vertex a = kBase;
  Vertex b = kBase;
  a.x -= 1.0f;
  a.u += 5.0f;
  EXPECT_TRUE(CompareVerts::Less(a, b));
  EXPECT_FALSE(CompareVerts::Less(b, a));
}

TEST(CompareMeshTilerVerts, UsesPositionOnly) {
  Vertex a = kBase;
  Vertex b = kBase;
  b.nx = -a.nx;
  b.ny = -a.ny;
  b.u = 9.0f;
  EXPECT_TRUE(CompareMeshTilerVerts::Same(a, b));
  EXPECT_FALSE(CompareMeshTilerVerts::Less(a, b));
  b.z += 0.02f;
  EXPECT_TRUE(CompareMeshTilerVerts::Less(a, b));
  EXPECT_FALSE(CompareMeshTilerVerts::Same(a, b));
}

TEST(CompareVertsXZY, XThenZThenYWithinHundredths) {
  struct Case {
    Vertex a, b;
    bool less;
  };
  auto at = [](float x, float y, float z) { return Vertex{x, y, z, 0, 1, 0, 0, 0}; };
  const Case cases[] = {
      {at(0, 5, 5), at(1, 0, 0), true},        // x decides
      {at(0.005f, 0, 1), at(0, 9, 0), false},  // x equal within 0.01; z larger
      {at(0.005f, 9, 0), at(0, 0, 1), true},   // z decides before y
      {at(0, 0, 0.005f), at(0, 1, 0), true},   // then y
      {at(0, 0.005f, 0), at(0, 0, 0), false},  // all equal within 0.01
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVertsXZY(c.a, c.b), c.less);
}

// ---- VertexMap.

// Within 0.00001 on every float welds; a little more than that does not,
// on each of the eight floats alike.
TEST(VertexMap, WeldsWithinTheToleranceOnEveryFloat) {
  for (int component = 0; component < 8; ++component) {
    SCOPED_TRACE(kComponentNames[component]);
    for (float sign : {1.0f, -1.0f}) {
      VertexMap map;
      EXPECT_EQ(map.AddVertex(kBase), 0u);
      EXPECT_EQ(map.AddVertex(WithOffset(component, sign * 0.000009f)), 0u);
      EXPECT_EQ(map.AddVertex(WithOffset(component, sign * 0.000011f)), 1u);
      EXPECT_EQ(map.Count(), 2u);
    }
  }
}

TEST(VertexMap, PositionDifferencesBelowTheToleranceWeldAndTextureOnesDoNot) {
  VertexMap map;
  Vertex a = kBase;
  Vertex b = kBase;
  b.x += 0.000005f;
  b.y -= 0.000005f;
  b.z += 0.000005f;
  EXPECT_EQ(map.AddVertex(a), 0u);
  EXPECT_EQ(map.AddVertex(b), 0u);
  Vertex c = kBase;
  c.u += 0.0001f;
  EXPECT_EQ(map.AddVertex(c), 1u);
  // The map keeps the first vertex of each key.
  ASSERT_EQ(map.Vertices().size(), 2u);
  EXPECT_EQ(map.Vertices()[0].x, a.x);
  EXPECT_EQ(map.Vertices()[1].u, c.u);
}

// a ~ b and b ~ c while a and c are apart: a vertex welds to the earliest
// added vertex it is equal to, so the result depends only on the order.
TEST(VertexMap, ResolvesChainsByTheEarliestAddedVertex) {
  const Vertex a = kBase;
  const Vertex b = WithOffset(0, 0.000008f);
  const Vertex c = WithOffset(0, 0.000016f);
  ASSERT_TRUE(CompareVerts::Same(a, b));
  ASSERT_TRUE(CompareVerts::Same(b, c));
  ASSERT_FALSE(CompareVerts::Same(a, c));
  struct Case {
    std::vector<Vertex> order;
    std::vector<uint32_t> indices;
  };
  const Case cases[] = {
      {{a, b, c}, {0, 0, 1}},  // b joins a; c is compared with a alone
      {{b, a, c}, {0, 0, 0}},  // both join b
      {{a, c, b}, {0, 1, 0}},  // b is equal to both: the earlier wins
      {{c, a, b}, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    VertexMap map;
    std::vector<uint32_t> got;
    for (const Vertex& v : k.order) got.push_back(map.AddVertex(v));
    EXPECT_EQ(got, k.indices);
  }
}

// The welding against a plain scan of every vertex: earliest equal vertex,
// else a new one. The values crowd around the cell borders of the map.
TEST(VertexMap, AgreesWithAFullScanNearCellBorders) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, 5);
  std::uniform_real_distribution<float> jitter(-0.00003f, 0.00003f);
  const float bases[] = {0.0f, 1.0f, -1.0f, 0.5f, 0.0048284f /* a cell border */, 36.0f};
  std::vector<Vertex> input;
  for (int i = 0; i < 3000; ++i) {
    Vertex v;
    float* f = &v.x;
    for (int k = 0; k < 8; ++k) f[k] = bases[pick(random) % (k < 3 ? 6 : 3)] + jitter(random);
    input.push_back(v);
    // Near copies of an earlier vertex, so that many welds happen.
    if (i % 3 == 0 && !input.empty()) {
      Vertex w = input[static_cast<size_t>(i / 2)];
      for (int k = 0; k < 8; ++k) (&w.x)[k] += jitter(random) / 3.0f;
      input.push_back(w);
    }
  }
  VertexMap map;
  std::vector<Vertex> reference;
  int welds = 0;
  for (const Vertex& v : input) {
    uint32_t expected = static_cast<uint32_t>(reference.size());
    for (size_t r = 0; r < reference.size(); ++r) {
      if (CompareVerts::Same(v, reference[r])) {
        expected = static_cast<uint32_t>(r);
        break;
      }
    }
    if (expected == reference.size())
      reference.push_back(v);
    else
      ++welds;
    ASSERT_EQ(map.AddVertex(v), expected);
  }
  EXPECT_GT(welds, 500);
  EXPECT_EQ(map.Count(), reference.size());
}

// The index a full scan gives: the earliest vertex of the reference equal
// to v, or v appended.
uint32_t WeldByScan(std::vector<Vertex>& reference, const Vertex& v) {
  for (size_t r = 0; r < reference.size(); ++r) {
    if (CompareVerts::Same(v, reference[r])) return static_cast<uint32_t>(r);
  }
  reference.push_back(v);
  return static_cast<uint32_t>(reference.size() - 1);
}

// The map's cells hold across its growth, below zero (cell borders of
// negative values), where coordinates are so large that they share the
// outermost cells, and in a second round of welding after a Clear of a
// large map (the cases alternate between many cells and few).
TEST(VertexMap, AgreesWithAFullScanBelowZeroAtTheClampedCellsAndAfterClear) {
  struct Case {
    const char* name;
    float base;
    float spread;  // jitter around the base, a few tolerances
    int textures;  // distinct u values: many cells or few
  };
  const Case cases[] = {
      {"negative cell border", -0.0107966f, 0.00003f, 2500},
      {"negative", -37.5f, 0.00003f, 37},
      {"clamped cells", -1.0e17f, 0.0f, 2500},
      {"clamped cells, positive", 4.0e17f, 0.0f, 37},
  };
  VertexMap map;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      map.Clear();
      std::vector<Vertex> reference;
      std::mt19937 random(77 + round);
      std::uniform_real_distribution<float> jitter(-c.spread, c.spread);
      std::uniform_int_distribution<int> step(-2, 2);
      for (int i = 0; i < 2500; ++i) {
        Vertex v = kBase;
        v.x = c.base + jitter(random);
        // The clamped cases differ by whole units far above the float
        // resolution: distinct vertices sharing the outermost cells.
        v.y = c.spread == 0.0f ? c.base * (1.0f + 1.0e-6f * static_cast<float>(step(random)))
                               : c.base + jitter(random);
        v.u = static_cast<float>(i % c.textures);
        const uint32_t expected = WeldByScan(reference, v);
        ASSERT_EQ(map.AddVertex(v), expected) << "vertex " << i;
      }
      EXPECT_EQ(map.Count(), reference.size());
    }
  }
}

TEST(VertexMap, NanWeldsOnlyWithNanAndInfinityWithItself) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  VertexMap map;
  EXPECT_EQ(map.AddVertex(kBase), 0u);
  EXPECT_EQ(map.AddVertex(WithOffset(2, nan)), 1u);
  EXPECT_EQ(map.AddVertex(WithOffset(2, nan)), 1u);
  EXPECT_EQ(map.AddVertex(WithOffset(4, inf)), 2u);
  EXPECT_EQ(map.AddVertex(WithOffset(4, inf)), 2u);
  EXPECT_EQ(map.AddVertex(WithOffset(4, -inf)), 3u);
  Vertex huge = kBase;
  huge.x = 3.0e38f;
  EXPECT_EQ(map.AddVertex(huge), 4u);
  EXPECT_EQ(map.AddVertex(huge), 4u);
}

TEST(VertexMap, ClearEmptiesMapAndArray) {
  VertexMap map;
  map.AddVertex(kBase);
  map.AddVertex(WithOffset(0, 1.0f));
  map.Clear();
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(map.AddVertex(WithOffset(0, 1.0f)), 0u);
}

// ---- MeshTilerVertexMap.

TEST(MeshTilerVertexMap, WeldsPositionsWithinHundredths) {
  MeshTilerVertexMap map;
  Vertex flipped = kBase;
  flipped.ny = -1.0f;
  flipped.u = 3.0f;
  EXPECT_EQ(map.AddVertex(kBase), 0u);
  EXPECT_EQ(map.AddVertex(flipped), 0u);  // opposite normal, same position
  Vertex close = kBase;
  close.x += 0.005f;
  close.y -= 0.005f;
  close.z += 0.005f;
  EXPECT_EQ(map.AddVertex(close), 0u);
  Vertex apart = kBase;
  apart.x += 0.02f;
  apart.y += 0.02f;
  apart.z += 0.02f;
  EXPECT_EQ(map.AddVertex(apart), 1u);
  ASSERT_EQ(map.Count(), 2u);
  EXPECT_EQ(map.Vertices()[0].ny, kBase.ny);  // the first vertex keeps its values
}

TEST(MeshTilerVertexMap, IndexOfInsertsNewKeysWithIndexZero) {
  MeshTilerVertexMap map;
  bool isNew = false;
  uint32_t& first = map.IndexOf(kBase, &isNew);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(first, 0u);
  first = 7;
  // Many more keys: the first reference stays valid.
  for (int i = 1; i < 1000; ++i) map.IndexOf(WithOffset(0, static_cast<float>(i)));
  EXPECT_EQ(first, 7u);
  EXPECT_EQ(map.IndexOf(WithOffset(1, 0.001f), &isNew), 7u);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(map.Count(), 1000u);
}

// ---- MeshBuilder.

TEST(MeshBuilder, KeepsOrWeldsTheVerticesOfAQuad) {
  const Vertex corners[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                             {1, 0, 0, 0, 1, 0, 1, 0},
                             {1, 0, 1, 0, 1, 0, 1, 1},
                             {0, 0, 1, 0, 1, 0, 0, 1}};
  for (bool weld : {false, true}) {
    SCOPED_TRACE(weld ? "welding" : "not welding");
    MeshBuilder builder(weld);
    EXPECT_EQ(builder.Welds(), weld);
    for (int corner : {0, 1, 2, 0, 2, 3}) builder.AddVertex(corners[corner]);
    EXPECT_EQ(builder.VertexCount(), weld ? 4u : 6u);
    EXPECT_EQ(builder.Vertices().size(), builder.VertexCount());
  }
}

TEST(MeshBuilder, IndicesOfTrianglesAndQuads) {
  MeshBuilder builder(false);
  builder.AddIndices(4, 5, 6);
  builder.AddQuadIndices(0, 1, 2, 3);
  EXPECT_EQ(builder.Indices(), (std::vector<uint32_t>{4, 5, 6, 0, 1, 2, 0, 2, 3}));
}

TEST(MeshBuilder, ExtraValuesGoWithAppendedVerticesOnlyWithoutWelding) {
  MeshBuilder plain(false);
  EXPECT_EQ(plain.AppendVertex(kBase, 11), 0u);
  EXPECT_EQ(plain.AppendVertex(kBase, 12), 1u);
  EXPECT_EQ(plain.ExtraValues(), (std::vector<uint32_t>{11, 12}));
  EXPECT_TRUE(plain.HasExtraValuePerVertex());
  plain.AddVertex(kBase);  // a vertex without a value: no longer one per vertex
  EXPECT_FALSE(plain.HasExtraValuePerVertex());

  MeshBuilder welding(true);
  EXPECT_EQ(welding.AppendVertex(kBase, 11), 0u);
  EXPECT_EQ(welding.VertexCount(), 0u);
  EXPECT_TRUE(welding.ExtraValues().empty());
}

TEST(MeshBuilder, ClearVerticesEmptiesEverything) {
  for (bool weld : {false, true}) {
    MeshBuilder builder(weld);
    builder.AddVertex(kBase);
    builder.AppendVertex(kBase, 3);
    builder.AddQuadIndices(0, 1, 2, 3);
    builder.ClearVertices();
    EXPECT_EQ(builder.VertexCount(), 0u);
    EXPECT_TRUE(builder.ExtraValues().empty());
    EXPECT_TRUE(builder.Indices().empty());
    EXPECT_EQ(builder.AddVertex(kBase), 0u);
  }
}

// ---- Buffer locks.

// A buffer over a CPU array that records how it is locked.
class FakeBuffer : public LockableBuffer {
 public:
  explicit FakeBuffer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  long Lock(size_t offset, size_t size, const void** data, uint32_t flags) override {
    ++locks;
    lastOffset = offset;
    lastSize = size;
    lastFlags = flags;
    if (offset + size > bytes_.size()) return static_cast<int32_t>(0x8876086Cu);
    *data = bytes_.data() + offset;
    return 0;
  }
  long Unlock() override {
    ++unlocks;
    return 0;
  }

  int locks = 0;
  int unlocks = 0;
  size_t lastOffset = 99;
  size_t lastSize = 0;
  uint32_t lastFlags = 0;

 private:
  std::vector<uint8_t> bytes_;
};

template <typename T>
std::vector<uint8_t> BytesOf(const std::vector<T>& values) {
  const auto* p = reinterpret_cast<const uint8_t*>(values.data());
  return std::vector<uint8_t>(p, p + values.size() * sizeof(T));
}

TEST(BufferLocks, ReadTheCountedPrefixReadOnlyAndUnlockOnce) {
  FakeBuffer indexBuffer(BytesOf(std::vector<uint16_t>{7, 8, 9, 10}));
  {
    IndexBufferLock lock(&indexBuffer, 3);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(indexBuffer.lastOffset, 0u);
    EXPECT_EQ(indexBuffer.lastSize, 6u);
    EXPECT_EQ(indexBuffer.lastFlags, kLockReadOnly);
    EXPECT_EQ(lock.Indices()[2], 9);
  }
  EXPECT_EQ(indexBuffer.unlocks, 1);

  FakeBuffer vertexBuffer(BytesOf(std::vector<Vertex>{kBase, WithOffset(0, 2.0f)}));
  {
    VertexBufferLock lock(&vertexBuffer, 2);
    EXPECT_EQ(vertexBuffer.lastSize, 64u);
    EXPECT_EQ(vertexBuffer.lastFlags, kLockReadOnly);
    EXPECT_EQ(lock.Vertices()[1].x, 2.5f);
    lock.Unlock();  // an early unlock is not repeated by the destructor
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.Vertices(), nullptr);
  }
  EXPECT_EQ(vertexBuffer.unlocks, 1);
}

TEST(BufferLocks, NullBufferGivesAnEmptyLock) {
  VertexBufferLock lock(nullptr, 10);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_EQ(lock.Vertices(), nullptr);
}

// Sends the log lines of the dying process to stderr for the death tests.
class StderrApp : public FakeApp {
 public:
  void Log(const QString& message) override {
    std::fprintf(stderr, "log: %s\n", message.toUtf8().constData());
  }
};

TEST(BufferLocksDeathTest, AFailedLockEndsTheProgramThroughTheErrorReport) {
  EXPECT_EXIT(
      {
        StderrApp app;
        FakeBuffer buffer(BytesOf(std::vector<uint16_t>{1, 2}));
        IndexBufferLock lock(&buffer, 3);  // more than the buffer holds
      },
      testing::ExitedWithCode(1), "log: DirectX error 8876086CH");
}

TEST(CheckDirectXResultDeathTest, PassesSuccessAndReportsFailure) {
  CheckDirectXResult(0);
  CheckDirectXResult(1);
  EXPECT_EXIT(
      {
        StderrApp app;
        CheckDirectXResult(static_cast<int32_t>(0x8876086Cu));
      },
      testing::ExitedWithCode(1), "log: DirectX error 8876086CH");
}

}  // namespace
