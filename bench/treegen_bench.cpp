// Growing trees: every mouse move of the tree designer's add tool grows
// the whole tree again, so one growth has to fit well inside a frame.
//
// BM_GrowTree/<kit>: one growth with the designer's defaults (13 branches,
// 5 leaf clusters each) from the generator's own default kits, 0 the
// tree's (dogwood branches, cork foliage), 1 the shrub's (azalea); the
// target is 5 ms.
// BM_GrowLibraryConifer: the library's conifer parameters (44 branches),
// the largest library growth.
// BM_GeneratePlantLibrary: the whole plant library written to a temporary
// folder (models, cards, symbols, lists); the target is a few seconds.
//
// Counters: triangles and vertices of the grown model.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "benchfolder.h"
#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/plantlibrary.h"
#include "objects/plants/treeparams.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/treegen.h"

namespace {

class TreeBench {
 public:
  TreeBench() : previousDevice_(SetDevice(&device_)) {}
  ~TreeBench() { SetDevice(previousDevice_); }

  BenchProgramFolder program_;
  NullDevice device_;
  Device* previousDevice_;
  NameOnlyRenderServices names_;
};

void Grow(benchmark::State& state, plantlibrary::Kit kit, const TreeParams& params) {
  plantlibrary::KitModels models = plantlibrary::MakeKit(kit);
  Model tree(QStringLiteral("Tree1"));
  for (auto _ : state) {
    tree.MakeEmpty();
    GenerateTree(tree, params, models.branches.get(), models.foliage.get());
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = tree.TriangleCount();
  state.counters["vertices"] = tree.VertexCount();
}

void BM_GrowTree(benchmark::State& state) {
  TreeBench bench;
  const bool shrub = state.range(0) != 0;
  Grow(state, shrub ? plantlibrary::Kit::kAzalea : plantlibrary::Kit::kCork, TreeParams());
  state.counters["target_ms"] = 5.0;
}
BENCHMARK(BM_GrowTree)->Arg(0)->Arg(1)->ArgName("kit")->Unit(benchmark::kMillisecond);

void BM_GrowLibraryConifer(benchmark::State& state) {
  TreeBench bench;
  for (const plantlibrary::PlantEntry& entry : plantlibrary::Entries()) {
    if (entry.form != plantlibrary::Form::kConifer) continue;
    plantlibrary::KitModels models = plantlibrary::MakeKit(entry.kit);
    Grow(state, entry.kit, plantlibrary::GrowthParams(entry, models));
    return;
  }
  state.SkipWithError("the library has no conifer");
}
BENCHMARK(BM_GrowLibraryConifer)->Unit(benchmark::kMillisecond);

void BM_GeneratePlantLibrary(benchmark::State& state) {
  TreeBench bench;
  for (auto _ : state) {
    QTemporaryDir folder;
    ContentWriter out(folder.path());
    GeneratePlantLibrary(out);
    if (!out.Failures().isEmpty()) state.SkipWithError("a library file could not be written");
  }
}
BENCHMARK(BM_GeneratePlantLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
