// Extruded 3-D text: whole texts through the font outlines, and the
// extrusion of one outline with and without welding of its vertices.
#include <benchmark/benchmark.h>

#include <QString>
#include <cmath>
#include <vector>

#include "benchfolder.h"
#include "geometry/meshstorage.h"
#include "geometry/outlineextrude.h"
#include "render/model.h"
#include "render/textmesh.h"

namespace {

// A text of `count` characters in lines of 40.
QString Paragraph(int count) {
  static const QString kWords = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
  QString text;
  for (int i = 0; i < count; ++i) {
    text += kWords[i % kWords.size()];
    if (i % 40 == 39) text += u'\n';
  }
  return text;
}

void BM_BuildTextMesh(benchmark::State& state) {
  BenchProgramFolder folder;
  int faceIndex = 0;
  const QString font = FindTextFontFile(QStringLiteral("Arial"), 0, &faceIndex);
  if (!folder.IsReady() || font.isEmpty()) {
    state.SkipWithError("no program folder or no font");
    return;
  }
  Model model(QStringLiteral("text3d"));
  model.MakeEmpty();
  const QString text = Paragraph(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        BuildTextMeshFromFile(model, text, font, faceIndex, 1, 0.2f, 0xFFFFFFFFu, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTextMesh)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

// A ring of 256 outer and 128 inner points, like a large round glyph.
void BM_ExtrudeOutlines(benchmark::State& state) {
  std::vector<std::vector<Point2>> loops(2);
  for (int i = 0; i < 256; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 256.0f;
    loops[0].emplace_back(std::cos(a), std::sin(a));
  }
  for (int i = 0; i < 128; ++i) {
    const float a = -static_cast<float>(i) * 6.2831853f / 128.0f;
    loops[1].emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a));
  }
  const bool weld = state.range(0) != 0;
  for (auto _ : state) {
    MeshBuilder builder(weld);
    benchmark::DoNotOptimize(ExtrudeOutlines(loops, 0.2f, builder));
  }
}
BENCHMARK(BM_ExtrudeOutlines)->ArgName("weld")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
