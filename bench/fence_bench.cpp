// A board fence 500 feet long with 40 corners and 4 gate openings, rebuilt:
// the layout of its bays, posts, rails and boards (the ground sampled under
// every inch of a stepped fence), its pick shape, and the meshes merged
// from part models placed as the layout says (boxes of the part models'
// sizes standing in for the generated models). The target for a whole
// rebuild is 30 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "geometry/box.h"
#include "objects/buildings/fencegeometry.h"
#include "render/meshbuilder.h"
#include "render/rendermaterial.h"

namespace {

constexpr double kTargetMs = 30.0;
constexpr int kCorners = 40;
constexpr float kLength = 500.0f * 12.0f;

// A zigzag of 41 points, 150 inches apart, over gently rolling ground.
FenceModelInput LongFence(bool stepped) {
  FenceModelInput input;
  const float piece = kLength / kCorners;
  for (int i = 0; i <= kCorners; ++i)
    input.points.emplace_back(piece * 0.7f * static_cast<float>(i), 0.0f,
                              (i % 2 == 0 ? 0.0f : piece * 0.7f));
  for (int segment : {5, 15, 25, 35}) input.openings.push_back({segment, 0.5f, 36.0f});
  input.stepped = stepped;
  input.caps = true;
  input.numRails = 3;
  input.boardWidth = 5.5f;
  input.boardSpacing = 0.5f;
  input.ground = [](const Point3& p) { return 12.0f * std::sin(p.x * 0.002f) + 0.003f * p.z; };
  return input;
}

struct PartMeshes {
  std::vector<Mesh*> board, post, rail;
  std::vector<std::unique_ptr<Mesh>> owned;

  PartMeshes() {
    Add(board, BoundingBox({-3, 0, -0.375f}, {3, 72, 0.375f}));
    Add(post, BoundingBox({-1.75f, 0, -1.75f}, {1.75f, 72, 1.75f}));
    Add(rail, BoundingBox({0, -1.75f, -0.75f}, {72, 1.75f, 0.75f}));
  }
  void Add(std::vector<Mesh*>& list, const BoundingBox& box) {
    MeshBuilder builder(false);
    builder.AddBox(box, Matrix4(), 1.0f / 36.0f, true, true, 0.0f);
    owned.push_back(builder.MakeMesh(RenderMaterial(), true));
    list.push_back(owned.back().get());
  }
};

void Rebuild(const FenceModelInput& input, const PartMeshes& parts, FenceLayout& layout,
             size_t& triangles) {
  BuildFenceModel(input, layout);
  MeshBuilder pick(true);
  BuildFencePickMesh(layout, 0.0f, pick);
  triangles = pick.TriangleCount();
  MeshBuilder span(false);
  for (const FenceSpanParts& p : layout.parts) {
    for (const Matrix4& m : p.posts) span.AddMeshes(parts.post, &m, 0.0f);
    for (const Matrix4& m : p.rails) span.AddMeshes(parts.rail, &m, 0.0f);
    for (const Matrix4& m : p.boards) span.AddMeshes(parts.board, &m, 0.0f);
    triangles += span.TriangleCount();
    span.ClearVertices();
  }
}

void BM_RebuildLongFence(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  const FenceModelInput input = LongFence(state.range(0) != 0);
  const PartMeshes parts;
  FenceLayout layout;
  size_t triangles = 0;
  for (auto _ : state) Rebuild(input, parts, layout, triangles);
  state.counters["target_ms"] = kTargetMs;
  state.counters["posts"] = layout.PostCount();
  state.counters["boards"] = layout.BoardCount();
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_RebuildLongFence)->Arg(0)->Arg(1)->ArgName("stepped")->Unit(benchmark::kMillisecond);

void BM_LayOutLongFence(benchmark::State& state) {
  const FenceModelInput input = LongFence(state.range(0) != 0);
  FenceLayout layout;
  for (auto _ : state) BuildFenceModel(input, layout);
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_LayOutLongFence)->Arg(0)->Arg(1)->ArgName("stepped")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
