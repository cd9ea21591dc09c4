// The triangle tree: build time and pick time on models of 10,000, 100,000
// and 1,000,000 triangles (aims: 5 million triangles built per second, a
// pick of a million-triangle model in under 20 microseconds).
//
// A mesh indexes its vertices with 16 bits, so a model is cut into meshes
// of at most 65,536 vertices, each with its own tree, as a large model is
// in the program. A pick of the model takes the meshes as a part of a
// model does (Part::Pick): nearest box first, each tree searched only as
// far as the best hit so far, no mesh whose box begins beyond it. The
// trees are picked directly (BM_TriangleTreePick), and through the
// program's own meshes in one part of a model (BM_PartPick).
//
// Two kinds of model: a terrain (a rolling height field, square tiles of
// 255 x 255 cells sharing their vertices; the odd cell count puts the
// centre of the first split through cells) picked from above at a slant,
// as with the mouse; and foliage,
// the hard case (small leaves, three vertices of their own each, facing
// random ways inside a ball; meshes by slabs across x, leaves in order of
// x within a mesh), picked from outside the ball towards points
// inside it. Counters: hit_share (picks that hit), tests_per_pick
// (triangles put to the triangle test).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "geometry/box.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/triangletree.h"

namespace {

// A local generator: the same models and rays on every run.
class Lcg {
 public:
  float Next(float lo, float hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  Point3 NextDirection() {
    for (;;) {
      const Point3 d(Next(-1, 1), Next(-1, 1), Next(-1, 1));
      const float length = d.Length();
      if (length > 0.1f && length <= 1.0f) return d * (1.0f / length);
    }
  }

 private:
  uint32_t state_ = 12345;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  BoundingBox box;
  TriangleTree tree;

  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  void Build() {
    tree.Build(vertices.data(), indices.data(), static_cast<int>(vertices.size()),
               static_cast<int>(indices.size()));
  }
};

struct Ray {
  Point3 start;
  Point3 direction;
  float length;
};

struct ModelData {
  std::vector<std::unique_ptr<MeshData>> meshes;
  std::vector<Ray> rays;
  int triangles = 0;
};

float TerrainHeight(float x, float z) {
  return 40.0f * std::sin(x * 0.013f) * std::cos(z * 0.011f) +
         6.0f * std::sin(x * 0.21f + z * 0.17f);
}

constexpr int kTileCells = 255;  // 256 x 256 = 65,536 vertices a tile

// About `triangles` triangles of terrain, in cells of 12 inches.
void MakeTerrain(ModelData& model, int triangles) {
  const int cells = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
  const float cell = 12.0f;
  for (int ti = 0; ti < cells; ti += kTileCells) {
    for (int tj = 0; tj < cells; tj += kTileCells) {
      auto mesh = std::make_unique<MeshData>();
      const int ni = std::min(kTileCells, cells - ti);
      const int nj = std::min(kTileCells, cells - tj);
      for (int i = 0; i <= ni; ++i) {
        for (int j = 0; j <= nj; ++j) {
          const float x = static_cast<float>(ti + i) * cell;
          const float z = static_cast<float>(tj + j) * cell;
          const float y = TerrainHeight(x, z);
          mesh->vertices.push_back({x, y, z, 0, 1, 0, x / 100, z / 100});
          mesh->box.Extend({x, y, z});
        }
      }
      const auto at = [nj](int i, int j) { return static_cast<uint16_t>(i * (nj + 1) + j); };
      for (int i = 0; i < ni; ++i) {
        for (int j = 0; j < nj; ++j) {
          mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j),
                                                     at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
      }
      model.triangles += mesh->TriangleCount();
      model.meshes.push_back(std::move(mesh));
    }
  }
  // Picks from 600 inches up and to the side, at random points of the
  // terrain, the segment running on well past the target.
  Lcg random;
  const float size = static_cast<float>(cells) * cell;
  for (int i = 0; i < 1024; ++i) {
    const Point3 target(random.Next(0, size), 0, random.Next(0, size));
    const Point3 eye(target.x + random.Next(-400, 400), 600, target.z + random.Next(-400, 400));
    Point3 direction = Point3(target.x, TerrainHeight(target.x, target.z), target.z) - eye;
    const float distance = direction.Normalize();
    model.rays.push_back({eye, direction, distance * 3});
  }
}

constexpr int kLeavesPerMesh = 65536 / 3;

// `triangles` leaves of about 3 inches inside a ball whose volume grows
// with the count (the same density in every model), cut into meshes by
// slabs across x.
void MakeFoliage(ModelData& model, int triangles) {
  Lcg random;
  const float radius = 3.0f * std::cbrt(static_cast<float>(triangles));
  std::vector<Point3> centres(static_cast<size_t>(triangles));
  for (Point3& centre : centres) {
    do {
      centre = Point3(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
    } while (centre.Length() > 1.0f);
    centre = centre * radius;
  }
  std::sort(centres.begin(), centres.end(),
            [](const Point3& a, const Point3& b) { return a.x < b.x; });
  for (int done = 0; done < triangles;) {
    auto mesh = std::make_unique<MeshData>();
    const int count = std::min(kLeavesPerMesh, triangles - done);
    for (int i = 0; i < count; ++i) {
      const Point3& centre = centres[static_cast<size_t>(done + i)];
      const Point3 normal = random.NextDirection();
      for (int k = 0; k < 3; ++k) {
        const Point3 p = centre + random.NextDirection() * 2.0f;
        mesh->vertices.push_back({p.x, p.y, p.z, normal.x, normal.y, normal.z, 0, 0});
        mesh->indices.push_back(static_cast<uint16_t>(3 * i + k));
        mesh->box.Extend(p);
      }
    }
    done += count;
    model.triangles += count;
    model.meshes.push_back(std::move(mesh));
  }
  // From a sphere around the ball towards random points inside it.
  for (int i = 0; i < 1024; ++i) {
    const Point3 start = random.NextDirection() * (radius * 2);
    const Point3 target =
        Point3(random.Next(-0.7f, 0.7f), random.Next(-0.7f, 0.7f), random.Next(-0.7f, 0.7f)) *
        radius;
    Point3 direction = target - start;
    const float distance = direction.Normalize();
    model.rays.push_back({start, direction, distance * 2});
  }
}

enum ModelKind { kTerrain, kFoliage };

// The models are made once per kind and size and kept for the run.
ModelData& GetModel(ModelKind kind, int triangles) {
  static std::vector<std::unique_ptr<ModelData>> cache;
  static std::vector<std::pair<ModelKind, int>> keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == std::make_pair(kind, triangles)) return *cache[i];
  }
  auto model = std::make_unique<ModelData>();
  if (kind == kTerrain) {
    MakeTerrain(*model, triangles);
  } else {
    MakeFoliage(*model, triangles);
  }
  for (auto& mesh : model->meshes) mesh->Build();
  keys.emplace_back(kind, triangles);
  cache.push_back(std::move(model));
  return *cache.back();
}

// Where the ray enters the box (0 from inside), or a negative value when it
// misses it within the length. Slab test with a margin, so that a mesh whose
// triangles the ray could hit is never passed over.
float EntryDistance(const BoundingBox& box, const Point3& start, const Point3& direction,
                    float length) {
  float t0 = 0.0f;
  float t1 = length;
  const float o[3] = {start.x, start.y, start.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float margin = 0.01f + 1e-5f * (std::fabs(lo[axis]) + std::fabs(hi[axis]));
    const float a = lo[axis] - margin;
    const float b = hi[axis] + margin;
    if (d[axis] == 0.0f) {
      if (o[axis] < a || o[axis] > b) return -1.0f;
      continue;
    }
    float ta = (a - o[axis]) / d[axis];
    float tb = (b - o[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return -1.0f;
  }
  return t0;
}

// The nearest hit over the model's meshes, as a part picks its meshes:
// nearest box first, each tree asked only as far as the best hit so far,
// and no mesh whose box begins beyond it. Of equally near hits the mesh
// that comes first in the model wins.
bool PickModel(ModelData& model, const Ray& ray, float& distance) {
  struct Candidate {
    float entry;
    size_t index;
  };
  static std::vector<Candidate> order;
  order.clear();
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const float entry = EntryDistance(model.meshes[i]->box, ray.start, ray.direction, ray.length);
    if (entry >= 0.0f) order.push_back({entry, i});
  }
  std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
    return a.entry < b.entry || (a.entry == b.entry && a.index < b.index);
  });
  bool hit = false;
  float best = ray.length;
  size_t bestIndex = SIZE_MAX;
  for (const Candidate& candidate : order) {
    if (candidate.entry > best) break;
    MeshData& mesh = *model.meshes[candidate.index];
    float d = 0;
    if (mesh.tree.IntersectRay(mesh.vertices.data(), mesh.indices.data(),
                               static_cast<int>(mesh.vertices.size()),
                               static_cast<int>(mesh.indices.size()), ray.start, ray.direction,
                               best, nullptr, &d, nullptr, false, nullptr) &&
        (d < best || (d == best && candidate.index < bestIndex))) {
      best = d;
      bestIndex = candidate.index;
      hit = true;
    }
  }
  distance = best;
  return hit;
}

// Builds the trees of every mesh of the model; items are triangles.
void BM_TriangleTreeBuild(benchmark::State& state, ModelKind kind) {
  ModelData& model = GetModel(kind, static_cast<int>(state.range(0)));
  int depth = 0;
  for (auto _ : state) {
    for (auto& mesh : model.meshes) {
      mesh->Build();
      depth = std::max(depth, TriangleTree::DeepestDepth());
    }
    benchmark::DoNotOptimize(model.meshes.front()->tree.Nodes().data());
  }
  state.SetItemsProcessed(state.iterations() * model.triangles);
  state.counters["triangles"] = model.triangles;
  state.counters["meshes"] = static_cast<double>(model.meshes.size());
  state.counters["depth"] = depth;
}

// One nearest-hit pick of the model a time, over 1,024 rays in turn.
void BM_TriangleTreePick(benchmark::State& state, ModelKind kind) {
  ModelData& model = GetModel(kind, static_cast<int>(state.range(0)));
  size_t next = 0;
  int hits = 0;
  TriangleTree::ResetTrianglesTested();
  for (auto _ : state) {
    float distance = 0;
    hits += PickModel(model, model.rays[next], distance);
    benchmark::DoNotOptimize(distance);
    next = (next + 1) % model.rays.size();
  }
  const double picks = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["triangles"] = model.triangles;
  state.counters["hit_share"] = hits / picks;
  state.counters["tests_per_pick"] = static_cast<double>(TriangleTree::TrianglesTested()) / picks;
}

// The model's meshes as the program's meshes, in one part of a model.
struct PartModel {
  explicit PartModel(const ModelData& data) {
    model.MakeEmpty();
    const RenderMaterial material(Color4(0.2f, 0.6f, 0.2f, 1), QString(), 0, 0, true);
    for (const auto& mesh : data.meshes) {
      model.RootPart()->AddMesh(new Mesh(mesh->vertices.data(), mesh->indices.data(), 0,
                                         static_cast<int>(mesh->vertices.size()),
                                         static_cast<int>(mesh->indices.size()), material,
                                         nullptr));
    }
  }
  Model model{QStringLiteral("bench.qvm")};
};

PartModel& GetPartModel(ModelKind kind, int triangles) {
  static BenchProgramFolder folder;  // the materials load their textures
  static std::vector<std::unique_ptr<PartModel>> cache;
  static std::vector<std::pair<ModelKind, int>> keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == std::make_pair(kind, triangles)) return *cache[i];
  }
  keys.emplace_back(kind, triangles);
  cache.push_back(std::make_unique<PartModel>(GetModel(kind, triangles)));
  return *cache.back();
}

// One nearest-hit pick a time through Part::Pick (the trees built on the
// first picks, before the measured ones).
void BM_PartPick(benchmark::State& state, ModelKind kind) {
  const ModelData& data = GetModel(kind, static_cast<int>(state.range(0)));
  Part& part = *GetPartModel(kind, static_cast<int>(state.range(0))).model.RootPart();
  auto pick = [&part](const Ray& ray) {
    PickContext context;
    context.Init(ray.start, ray.start + ray.direction * ray.length, PickContext::kWantNormal,
                 nullptr, nullptr, nullptr, 1);
    part.Pick(context, nullptr, nullptr);
    return context.hasHit;
  };
  for (const Ray& ray : data.rays) pick(ray);
  size_t next = 0;
  int hits = 0;
  for (auto _ : state) {
    hits += pick(data.rays[next]);
    next = (next + 1) % data.rays.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["triangles"] = data.triangles;
  state.counters["hit_share"] = hits / static_cast<double>(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->ArgName("triangles");
}

BENCHMARK_CAPTURE(BM_TriangleTreeBuild, terrain, kTerrain)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TriangleTreeBuild, foliage, kFoliage)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TriangleTreePick, terrain, kTerrain)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TriangleTreePick, foliage, kFoliage)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartPick, terrain, kTerrain)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartPick, foliage, kFoliage)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
