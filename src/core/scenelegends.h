#pragma once
// The scene's plan legends and the plant symbols they list: the registered
// legends, the plants handed to the plan-symbol renderer, and the legends'
// share of the deferred rebuild. The scene owns one (Scene::Legends). The
// deferred rebuild itself (SceneDeferredRebuild, Scene::DeferredRebuild)
// is declared here too, since the legends' tables are what it rebuilds.

#include <cstdint>
#include <vector>

#include "core/control.h"

class Object;
class Scene;

class ScenePlantLegends {
 public:
  explicit ScenePlantLegends(Scene& scene) : scene_(scene) {}
  ScenePlantLegends(const ScenePlantLegends&) = delete;
  ScenePlantLegends& operator=(const ScenePlantLegends&) = delete;

  // A legend registered twice is an unrecoverable error ("CadPlantLegend
  // instance is already in list.").
  void RegisterPlantLegend(Object& legend);
  // A legend that is not registered is an unrecoverable error
  // ("CadPlantLegend instance not found").
  void RemovePlantLegend(Object& legend);
  const std::vector<Object*>& PlantLegends() const { return legends_; }
  // Forgets every legend (the design is being cleared).
  void Clear();
  // Hand the plant to the plan-symbol renderer, then refresh every legend;
  // the update also redraws.
  void AddPlantSymbol(Object& plant);
  void RemovePlantSymbol(Object& plant);
  void UpdatePlantSymbol(Object& plant);

  // The deferred rebuild's share: every live legend postpones its table;
  // every live legend rebuilds its table, true when one did.
  void PostponeTables();
  bool RebuildTables();

 private:
  // Refreshes every live legend and schedules the deferred rebuild.
  void RefreshLegends();

  Scene& scene_;
  // Legends by pointer (a legend leaves the list from its destructor, when
  // its reference no longer resolves) and by reference (only live ones are
  // refreshed).
  std::vector<Object*> legends_;
  std::vector<ControlRef> legendRefs_;
};

// The deferred rebuild: costly work that follows many small changes (the
// plant legends' tables) runs once, 2 seconds (frame time) after the last
// change. Modifications, plant changes, camera updates, outlines that open
// or close and the placement tools' previews ask for it; every request
// moves it 2 seconds on, and so does every frame while a mouse button is
// held (a drag). The frame update runs it outside the walkthrough once its
// time has come. The scene owns one (Scene::DeferredRebuild).
class SceneDeferredRebuild {
 public:
  static constexpr uint32_t kDelayMs = 2000;

  explicit SceneDeferredRebuild(Scene& scene) : scene_(scene) {}
  SceneDeferredRebuild(const SceneDeferredRebuild&) = delete;
  SceneDeferredRebuild& operator=(const SceneDeferredRebuild&) = delete;

  void Schedule();
  bool IsPending() const { return pending_; }
  uint32_t GetDeadline() const { return deadline_; }
  // How many times it has run.
  int GetCount() const { return count_; }
  // The frame update's check: runs the rebuild once its time has come.
  void Check();

 private:
  void Run();

  Scene& scene_;
  bool pending_ = false;
  uint32_t deadline_ = 0;
  int count_ = 0;
};
