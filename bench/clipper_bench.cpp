// The frustum clippers on 10, 1,000 and 100,000 points: a point chain
// against the six planes of a view frustum (in place on a vector, and into a
// caller's buffer), and the triangle clipper on the same number of clip-space
// vertices taken three at a time. The cost should grow linearly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/clip.h"
#include "geometry/plane.h"

namespace {

// A local generator: the data only has to be the same on every run.
class Lcg {
 public:
  float Next(float lo, float hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_ = 12345;
};

// A frustum looking along +z from the origin: 90 degrees wide and high,
// depths 1 to 100. Inside is where a*x + b*y + c*z + d >= 0.
const Plane kFrustum[6] = {
    Plane(0, 0, 1, -1),   // near
    Plane(0, 0, -1, 100), // far
    Plane(1, 0, 1, 0),    // left: x >= -z
    Plane(-1, 0, 1, 0),   // right: x <= z
    Plane(0, 1, 1, 0),    // bottom
    Plane(0, -1, 1, 0),   // top
};

// A wandering chain of points, about half of them outside the frustum, so
// that every plane cuts it many times.
std::vector<Point3> MakeChain(int count) {
  Lcg random;
  std::vector<Point3> chain(static_cast<size_t>(count));
  for (Point3& p : chain) {
    float z = random.Next(-10, 120);
    p = Point3(random.Next(-1.3f, 1.3f) * z, random.Next(-1.3f, 1.3f) * z, z);
  }
  return chain;
}

void BM_ClipPolygonToPlanes(benchmark::State& state) {
  const std::vector<Point3> chain = MakeChain(static_cast<int>(state.range(0)));
  std::vector<Point3> points;
  size_t kept = 0;
  for (auto _ : state) {
    points = chain;
    ClipPolygonToPlanes(points, kFrustum, 6);
    kept = points.size();
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_ClipPolygonToPlanes)->Arg(10)->Arg(1000)->Arg(100000);

void BM_ClipPolygonByPlaneList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Point3> chain = MakeChain(count);
  const int capacity = count * 6 * 2;
  std::vector<Point3> output(static_cast<size_t>(capacity));
  int kept = 0;
  for (auto _ : state) {
    kept = ClipPolygonByPlaneList(chain.data(), count, output.data(), capacity, kFrustum, 6);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["kept"] = kept;
}
BENCHMARK(BM_ClipPolygonByPlaneList)->Arg(10)->Arg(1000)->Arg(100000);

int ClipCodes(const ClipSpaceVertex& v) {
  int mask = kAllClipPlanes;
  return ClipFlagsMasked(Point4(v.x, v.y, v.z, v.w), mask);
}

void BM_ClipTriangleToFrustum(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0)) / 3 * 3;
  Lcg random;
  std::vector<ClipSpaceVertex> vertices(static_cast<size_t>(count));
  std::vector<int> codes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    float w = random.Next(0.5f, 2.0f);
    vertices[i] = ClipSpaceVertex{random.Next(-1.6f, 1.6f) * w, random.Next(-1.6f, 1.6f) * w,
                                  random.Next(-0.3f, 1.3f) * w, w, {0.25f, 0.5f, 0.75f}};
    codes[i] = ClipCodes(vertices[i]);
  }
  int64_t produced = 0;
  for (auto _ : state) {
    produced = 0;
    for (int i = 0; i < count; i += 3) {
      ClipSpaceVertex* pointers[kClipVertexCapacity] = {&vertices[i], &vertices[i + 1],
                                                        &vertices[i + 2]};
      ClipSpaceVertex** result = nullptr;
      produced += ClipTriangleToFrustum(pointers, result, codes[i] | codes[i + 1] | codes[i + 2]);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["vertices out"] = static_cast<double>(produced);
}
BENCHMARK(BM_ClipTriangleToFrustum)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
