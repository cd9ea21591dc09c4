// A plant legend of 200 kinds of plant rebuilt, as after the refresh
// deadline of a plant change: the rows of 2000 plants (ten of each kind)
// merged, counted and sorted, then the table laid out and its plan objects
// (bands, lines, texts, symbols) made anew, in one and in four blocks.
//
// The rows come straight from their facts, so the figures are those of the
// legend itself, not of walking plants through the scene; texts measure by
// the plain measure (no renderer). The mark to stay under is 20 ms a
// rebuild (it runs once, 2 seconds after the last change).
//
// Counters: rows in the table, plan objects made.

#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/cadplantlegend.h"

namespace {

constexpr int kKinds = 200;
constexpr int kPlantsPerKind = 10;

// The control table of the legend and its table's parts.
struct LegendTable {
  LegendTable() : table(registry) {
    for (ControlCreator* creator : PlanObjectCreators()) registry.Register(creator);
    registry.Register(GetCreatorCadPlantLegend());
    previous = ControlTable::SetCurrent(&table);
  }
  ~LegendTable() {
    table.DestroyAll();
    ControlTable::SetCurrent(previous);
  }
  CreatorRegistry registry;
  ControlTable table;
  ControlTable* previous = nullptr;
};

std::vector<PlantLegendRow> PlantRows(const PlantLegendColumns& columns, int sortBy) {
  std::vector<PlantLegendRow> rows;
  rows.reserve(kKinds * kPlantsPerKind);
  for (int copy = 0; copy < kPlantsPerKind; ++copy) {
    for (int kind = 0; kind < kKinds; ++kind) {
      PlantLegendFacts facts;
      facts.common = QStringLiteral("Shrub kind %1_%2").arg(kind).arg(copy);
      facts.botanical = QStringLiteral("Fruticosa specimen %1").arg(kind);
      facts.size = QStringLiteral("%1 gal").arg(1 + kind % 15);
      facts.key = QStringLiteral("K%1").arg(kind);
      facts.symbolPath = QStringLiteral("data\\symbol\\plant\\Symbol%1.tga").arg(kind);
      rows.push_back(MakePlantLegendRow(facts, columns, sortBy));
    }
  }
  return rows;
}

void BM_MergeRows(benchmark::State& state) {
  PlantLegendColumns columns;
  columns.quantity = columns.key = columns.size = true;
  const int sortBy = static_cast<int>(state.range(0));
  const std::vector<PlantLegendRow> plants = PlantRows(columns, sortBy);
  size_t kinds = 0;
  for (auto _ : state) {
    std::vector<PlantLegendRow> rows = plants;
    MergePlantLegendRows(rows, true, sortBy);
    kinds = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(kinds);
}
BENCHMARK(BM_MergeRows)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_BuildTable(benchmark::State& state) {
  LegendTable table;
  auto* legend = static_cast<CadPlantLegend*>(table.table.CreateControl(kClassCadPlantLegend));
  legend->SetupAt(Point3(0.0f, 0.0f, 0.0f));
  for (int id : {CadPlantLegend::kPropQuantity, CadPlantLegend::kPropKey,
                 CadPlantLegend::kPropSize}) {
    legend->SetProp(id, QStringLiteral("1"));
  }
  legend->SetProp(CadPlantLegend::kPropColumns, QString::number(state.range(0)));
  std::vector<PlantLegendRow> rows = PlantRows(legend->GetColumns(), 0);
  MergePlantLegendRows(rows, true, 0);
  for (auto _ : state) {
    legend->BuildTableOf(rows);
    // The old parts go as the next frame would take them.
    table.table.ProcessControlDeletions();
  }
  state.counters["rows"] = static_cast<double>(rows.size());
  state.counters["objects"] = legend->GetInnerSymbol()->GetContentCount();
}
BENCHMARK(BM_BuildTable)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
