// The deferred draw list of the render context: 100,000 entries a frame,
// queued with scattered depth keys, then flushed (sorted farthest first and
// drawn). Three cases: queueing alone (the entries are dropped with the
// context), queue and flush with entries that draw nothing (sorting and the
// list's own work), and a full frame whose entries set their world matrix
// and draw an indexed list on the recording device, as transparent meshes
// do. The recording device keeps every call; its record is emptied between
// frames outside the timing, and has room for a whole frame from the start.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"

namespace {

constexpr int kEntries = 100000;

// Keys in a scattered order with repeats, the same every frame.
std::vector<float> MakeKeys() {
  std::vector<float> keys(kEntries);
  uint32_t state = 12345u;
  for (float& key : keys) {
    state = state * 1664525u + 1013904223u;
    key = static_cast<float>(state >> 12) * (1000.0f / 1048576.0f);
  }
  return keys;
}

class EmptyEntry : public DeferredRender {
 public:
  explicit EmptyEntry(float key) { depthKey = key; }
  void Draw(RenderContext&) override {}
};

class MeshEntry : public DeferredRender {
 public:
  MeshEntry(float key, const Matrix4& world) : world_(world) { depthKey = key; }
  void Draw(RenderContext& context) override {
    context.SetWorldMatrix(world_);
    GetDevice()->DrawIndexedList(0, 0, 36, 12);
    context.SetWorldMatrix(Matrix4());
  }

 private:
  Matrix4 world_;
};

void BM_DeferredInsert(benchmark::State& state) {
  NullDevice device;
  Device* previous = SetDevice(&device);
  const std::vector<float> keys = MakeKeys();
  for (auto _ : state) {
    state.PauseTiming();
    auto context = std::make_unique<RenderContext>();
    state.ResumeTiming();
    for (float key : keys) context->AddDeferred(new EmptyEntry(key));
    benchmark::DoNotOptimize(context->DeferredCount());
    // Dropping the context deletes the entries; not part of queueing.
    state.PauseTiming();
    context.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  SetDevice(previous);
}

void BM_DeferredInsertSortFlush(benchmark::State& state) {
  NullDevice device;
  Device* previous = SetDevice(&device);
  const std::vector<float> keys = MakeKeys();
  for (auto _ : state) {
    RenderContext context;
    for (float key : keys) context.AddDeferred(new EmptyEntry(key));
    context.FlushDeferred();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  SetDevice(previous);
}

void BM_DeferredFrameToNullDevice(benchmark::State& state) {
  NullDevice device;
  Device* previous = SetDevice(&device);
  const std::vector<float> keys = MakeKeys();
  // Room for a frame's record (three calls an entry), so that frames do not
  // measure the growth of the record.
  device.calls.reserve(3 * kEntries + 64);
  for (auto _ : state) {
    RenderContext context;
    for (int i = 0; i < kEntries; ++i) {
      context.AddDeferred(
          new MeshEntry(keys[i], Matrix4::Translation(static_cast<float>(i), 0.0f, keys[i])));
    }
    context.FlushDeferred();
    state.PauseTiming();
    device.ClearCalls();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  SetDevice(previous);
}

BENCHMARK(BM_DeferredInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeferredInsertSortFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeferredFrameToNullDevice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
