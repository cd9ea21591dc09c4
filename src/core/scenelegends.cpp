// The scene's plan legends, plant symbols and the deferred rebuild.

#include "core/scenelegends.h"

#include <QString>
#include <algorithm>

#include "core/scene.h"
#include "util/appservices.h"
#include "util/framevalues.h"

namespace {

// Calls `call` on every legend whose reference still resolves. A call may
// register or remove legends: a copy is walked.
template <class Call>
void ForEachLiveLegend(const std::vector<Object*>& legends, const std::vector<ControlRef>& refs,
                       Call call) {
  // Registering or removing a legend changes the member vectors, which would invalidate a walk
  // over them, so both copies are taken before the first call.
  const std::vector<Object*> objects = legends;
  const std::vector<ControlRef> live = refs;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The pointer is compared before it is followed. A legend destroyed by an earlier call of the
    // same walk is still in the copy, but its reference no longer gives that address, so it is
    // skipped.
    if (live[i].Get() == objects[i]) call(*objects[i]);
  }
}

}  // namespace

// ---- Plan legends and plant symbols.

void ScenePlantLegends::RegisterPlantLegend(Object& legend) {
  if (std::find(legends_.begin(), legends_.end(), &legend) != legends_.end()) {
    GetAppServices()->FatalError(QStringLiteral("CadPlantLegend instance is already in list."));
    return;
  }
  // The two vectors run in parallel: entry i of each stands for the same legend. They must grow
  // and shrink together.
  legends_.push_back(&legend);
  legendRefs_.push_back(legend.GetRef());
}

void ScenePlantLegends::RemovePlantLegend(Object& legend) {
  // The search goes by pointer because a legend that removes itself from its destructor has a
  // reference that no longer resolves.
  const auto it = std::find(legends_.begin(), legends_.end(), &legend);
  if (it == legends_.end()) {
    GetAppServices()->FatalError(QStringLiteral("CadPlantLegend instance not found"));
    return;
  }
  // The reference goes first, since its index is worked out from the iterator, which the erase on
  // the next line invalidates.
  legendRefs_.erase(legendRefs_.begin() + (it - legends_.begin()));
  legends_.erase(it);
}

void ScenePlantLegends::Clear() {
  legends_.clear();
  legendRefs_.clear();
}

void ScenePlantLegends::RefreshLegends() {
  SceneEnvironment& environment = GetSceneEnvironment();
  ForEachLiveLegend(legends_, legendRefs_,
                    [&](Object& legend) { environment.RefreshLegend(legend); });
  // Schedule calls back into PostponeTables, so a refreshed legend's table is also put off until
  // the deferred rebuild.
  scene_.DeferredRebuild().Schedule();
}

void ScenePlantLegends::AddPlantSymbol(Object& plant) {
  // Without a plan-symbol renderer in the scene the plant is handed to nobody, yet the legends are
  // still refreshed.
  if (Object* renderer = scene_.GetObjectList().FirstOfKind(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().AddPlantSymbol(*renderer, plant);
  }
  RefreshLegends();
}

void ScenePlantLegends::RemovePlantSymbol(Object& plant) {
  if (Object* renderer = scene_.GetObjectList().FirstOfKind(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().RemovePlantSymbol(*renderer, plant);
  }
  RefreshLegends();
}

void ScenePlantLegends::UpdatePlantSymbol(Object& plant) {
  if (Object* renderer = scene_.GetObjectList().FirstOfKind(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().UpdatePlantSymbol(*renderer, plant);
  }
  RefreshLegends();
  scene_.SetRedraw();
}

void ScenePlantLegends::PostponeTables() {
  SceneEnvironment& environment = GetSceneEnvironment();
  ForEachLiveLegend(legends_, legendRefs_,
                    [&](Object& legend) { environment.PostponeLegend(legend); });
}

bool ScenePlantLegends::RebuildTables() {
  SceneEnvironment& environment = GetSceneEnvironment();
  bool rebuilt = false;
  ForEachLiveLegend(legends_, legendRefs_, [&](Object& legend) {
    // The flag is set after the call, so one rebuilt legend does not keep the later ones from
    // running.
    if (environment.RunLegendRefresh(legend)) rebuilt = true;
  });
  return rebuilt;
}

// ---- The deferred rebuild.

void SceneDeferredRebuild::Schedule() {
  pending_ = true;
  // A request at 10000 sets the deadline to 12000, and another at 11500 moves it to 13500.
  deadline_ = GetFrameTimeMs() + kDelayMs;
  // The legends' tables wait for it.
  scene_.Legends().PostponeTables();
}

void SceneDeferredRebuild::Check() {
  if (!pending_ || scene_.IsWalkthroughRunning()) return;
  // A drag costs one rebuild, after it ends.
  if (GetSceneEnvironment().IsMouseHeld()) {
    Schedule();
    return;
  }
  // Frame times wrap around; the difference tells which comes first.
  if (static_cast<int32_t>(GetFrameTimeMs() - deadline_) < 0) return;
  Run();
}

void SceneDeferredRebuild::Run() {
  // Cleared before the tables are rebuilt, so a request made during the rebuild stays pending for
  // a later check.
  pending_ = false;
  ++count_;
  if (scene_.Legends().RebuildTables()) scene_.SetRedraw();
}
