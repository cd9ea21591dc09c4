// Rebuilding a deck: the whole model build (decking surface, fascia,
// skirting with corner trims, joists, beams, posts and footings, and the
// railing laid out post to post with its posts, rails and balusters) on the
// null device, as a deck does on every change of its outline or values.
//
// BM_RebuildDeck: a 40 x 20 ft deck (480 x 240 inches), 30 inches up,
// railed all round with skirting, and a flight of stairs 48 wide on the
// middle of a long edge: the deck's railing opens for it and the flight is
// built with its treads, risers, stringers and two railings. The aim is
// below 30 ms.
//
// BM_RebuildDeckComb: the same deck with square teeth of 60 inches along
// one long side, 4 + 4 x teeth corners; the 4, 16 and 64-corner runs show
// how the time grows with the outline (the fitted complexity is printed
// after the runs).
//
// The rails are swept with a 5.5 x 1.5 top and a 3.5 x 1.5 bottom profile
// (the tests' in-memory profile library); caps, base trims and footings
// are left out (no model files here).
//
// Counters per run: corners, triangles and meshes of the built model,
// railing length.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/support/deckrailinglibrary.h"
#include "benchfolder.h"
#include "geometry/shape.h"
#include "objects/buildings/deckstairslayout.h"
#include "render/deckmodel.h"
#include "render/deckstairsmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"

namespace {

constexpr float kLength = 480.0f;
constexpr float kDepth = 240.0f;
constexpr float kElevation = 30.0f;
constexpr float kTooth = 60.0f;

// A comb of `teeth` teeth along the far long side, facing up.
std::vector<Point3> Comb(int teeth) {
  std::vector<Point3> points;
  points.emplace_back(0.0f, 0.0f, 0.0f);
  points.emplace_back(0.0f, 0.0f, kDepth);
  const float step = kLength / static_cast<float>(2 * teeth + 1);
  for (int t = 0; t < teeth; ++t) {
    const float x = step * static_cast<float>(2 * t + 1);
    points.emplace_back(x, 0.0f, kDepth);
    points.emplace_back(x, 0.0f, kDepth + kTooth);
    points.emplace_back(x + step, 0.0f, kDepth + kTooth);
    points.emplace_back(x + step, 0.0f, kDepth);
  }
  points.emplace_back(kLength, 0.0f, kDepth);
  points.emplace_back(kLength, 0.0f, 0.0f);
  return points;
}

DeckBuildInput DeckInput(const std::vector<Point3>& corners) {
  DeckBuildInput input;
  input.settings.elevation = kElevation;
  input.settings.addSkirting = true;
  input.settings.deckingTexture = QStringLiteral("data\\deck_fence\\wood8.jpg");
  input.settings.frameTexture = input.settings.deckingTexture;
  input.settings.fasciaTexture = input.settings.deckingTexture;
  input.settings.railPostTexture = input.settings.deckingTexture;
  input.settings.topRailTexture = input.settings.deckingTexture;
  input.settings.bottomRailTexture = input.settings.deckingTexture;
  input.settings.skirtingTexture = QStringLiteral("data\\accessory\\texture\\Lattice4.jpg");
  input.ground = [](const Point3&) { return 0.0f; };
  DeckRailLine line;
  for (size_t i = 0; i < corners.size(); ++i) {
    input.outline.push_back(corners[i]);
    input.attributes.push_back(
        CurveSampleInfo{MakeSubObjectId(0, 0, static_cast<int32_t>(i)), 0.0f, 0});
    line.points.push_back(corners[i]);
    line.railing.push_back(1);
    line.posts.push_back(1);
  }
  input.railLines.push_back(line);
  return input;
}

void Report(benchmark::State& state, Model& model, int corners, float railing) {
  state.SetComplexityN(corners);
  state.counters["corners"] = corners;
  state.counters["triangles"] = model.TriangleCount();
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  state.counters["meshes"] = static_cast<double>(meshes.size());
  state.counters["railing"] = railing;
}

void BM_RebuildDeck(benchmark::State& state) {
  BenchProgramFolder folder;
  DeckRailingLibrary profiles;
  NullDevice device;
  Device* previous = SetDevice(&device);
  DeckBuildInput input = DeckInput(Comb(0));
  // The stairs' opening on the near long edge (z = 0), which runs from
  // x = 480 to x = 0 facing up.
  const Point3 middle(kLength * 0.5f, 0.0f, 0.0f);
  input.openings.push_back([middle](std::vector<Point3>& points, std::vector<int32_t>& railing,
                                    std::vector<uint8_t>& posts, std::vector<int32_t>& starts,
                                    std::vector<int32_t>& ends) {
    return SplitOutlineAtOpening(points, middle, 48.0f, railing, posts, starts, ends);
  });
  DeckStairsBuildInput stairs;
  stairs.coveredEdge = {Point3(middle.x + 24.0f, kElevation, 0.0f),
                        Point3(middle.x - 24.0f, kElevation, 0.0f)};
  stairs.height = kElevation;
  stairs.surfaceHeight = kElevation;
  stairs.deckSkirting = true;
  stairs.deckingTexture = input.settings.deckingTexture;
  stairs.treadTexture = stairs.riserTexture = stairs.stringerTexture = stairs.railPostTexture =
      stairs.topRailTexture = stairs.bottomRailTexture = stairs.deckingTexture;
  Model model(QStringLiteral("Deck1"));
  Model flight(QStringLiteral("DeckStairs1"));
  model.MakeEmpty();
  flight.MakeEmpty();
  float railing = 0.0f;
  for (auto _ : state) {
    DeckBuilder builder;
    railing = builder.Build(input, model).railingLength;
    DeckStairsBuilder stairsBuilder;
    railing += stairsBuilder.Build(stairs, flight).railingLength;
  }
  Report(state, model, 4, railing);
  state.counters["stair triangles"] = flight.TriangleCount();
  model.SetRootPart(new Part(QString(), &model));
  flight.SetRootPart(new Part(QString(), &flight));
  SetDevice(previous);
}

void BM_RebuildDeckComb(benchmark::State& state) {
  BenchProgramFolder folder;
  DeckRailingLibrary profiles;
  NullDevice device;
  Device* previous = SetDevice(&device);
  const int corners = static_cast<int>(state.range(0));
  const DeckBuildInput input = DeckInput(Comb((corners - 4) / 4));
  Model model(QStringLiteral("Deck1"));
  model.MakeEmpty();
  float railing = 0.0f;
  for (auto _ : state) {
    DeckBuilder builder;
    railing = builder.Build(input, model).railingLength;
  }
  Report(state, model, corners, railing);
  model.SetRootPart(new Part(QString(), &model));
  SetDevice(previous);
}

}  // namespace

BENCHMARK(BM_RebuildDeck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildDeckComb)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
