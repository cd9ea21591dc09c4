// Converting a selection of 100,000 triangles into a custom model: the
// models' meshes gathered into one frame, welded into the custom model's
// vertices and triangles, grouped by material into meshes and split into
// polygons. Mark: below 200 ms. Prints the median of five runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchfolder.h"
#include "objects/models/custommodel.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/custommodel_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

// A model of a gently waved grid of quads: 2 x cells x cells triangles.
std::unique_ptr<Model> GridModel(int index, int cells) {
  auto model = std::make_unique<Model>(QStringLiteral("bench_grid%1").arg(index));
  model->MakeEmpty();
  auto* root = new Part(QString(), model.get());
  model->SetRootPart(root);
  std::vector<Vertex> vertices;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float y = static_cast<float>((x + z) % 7) * 0.5f;
      vertices.push_back(Vertex{static_cast<float>(x) * 6.0f, y, static_cast<float>(z) * 6.0f +
                                    static_cast<float>(index) * 700.0f,
                                0, 1, 0, static_cast<float>(x) / 6.0f,
                                static_cast<float>(z) / 6.0f});
    }
  }
  std::vector<uint16_t> indices;
  const int row = cells + 1;
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const auto a = static_cast<uint16_t>(z * row + x);
      const auto b = static_cast<uint16_t>(a + row);
      indices.insert(indices.end(), {a, b, static_cast<uint16_t>(b + 1), a,
                                     static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)});
    }
  }
  root->AddMesh(new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                         static_cast<int>(indices.size()), RenderMaterial(), nullptr));
  return model;
}

void BM_ConvertSelection100kTriangles(benchmark::State& state) {
  BenchProgramFolder folder;
  RegisterBodyMaker<CustomModelMaker>();
  std::vector<std::unique_ptr<Model>> owned;
  std::vector<Model*> models;
  for (int i = 0; i < 5; ++i) {
    owned.push_back(GridModel(i, 100));  // 20,000 triangles each
    models.push_back(owned.back().get());
  }
  int triangles = 0;
  for (auto _ : state) {
    std::vector<CustomModelSourcePart> parts;
    Point3 pivot;
    if (PrepareCustomModel(models, parts, pivot, &triangles) != CustomModelPrepare::kReady) {
      state.SkipWithError("the selection did not convert");
      break;
    }
    CustomModel model(1, 1);
    model.PlaceAt(pivot, 0.0f, parts);
    benchmark::DoNotOptimize(model.Polygons().size());
  }
  state.counters["triangles"] = triangles;
  state.counters["target_ms"] = 200;
  UnregisterBodyMaker<CustomModelMaker>();
}
BENCHMARK(BM_ConvertSelection100kTriangles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
