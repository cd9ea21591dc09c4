#pragma once
// The scene as objects see it, for tests that need one registered without a
// real scene. Every answer a test may want to vary is a public field: the
// layers (current, count, one hidden layer, "DisableInactiveLayers"), the
// main view's kind, the walkthrough, sub-object (point) editing and the snap
// query's cursor. Nothing is filed in a grid index, points never snap and
// changes are not recorded. It registers itself (SetObjectScene) for its
// life and puts the previous registration back. A test that needs more of
// the scene (another interface, a layer list of its own) derives from it.

#include "core/object.h"
#include "geometry/point.h"

class StubObjectScene : public ObjectScene {
 public:
  StubObjectScene() : previous_(SetObjectScene(this)) {}
  ~StubObjectScene() override { SetObjectScene(previous_); }
  StubObjectScene(const StubObjectScene&) = delete;
  StubObjectScene& operator=(const StubObjectScene&) = delete;

  void MarkChanged() override {}
  int GetCurrentLayer() const override { return currentLayer; }
  int GetLayerCount() const override { return layerCount; }
  bool IsLayerHidden(int layer) const override { return layer == hiddenLayer; }
  bool IsLayerDisabled(int) const override { return false; }
  bool IsClassHidden(int) const override { return false; }
  bool IsClassFrozen(int) const override { return false; }
  void AddToGrid(Object&) override {}
  void RemoveFromGrid(Object&) override {}
  void UpdateInGrid(Object&, bool) override {}
  bool DisableInactiveLayers() const override { return disableInactiveLayers; }
  float GetPlanShadowOffset() const override { return 6.0f; }
  int GetActiveViewKind() const override { return viewKind; }
  bool IsWalkthroughRunning() const override { return walkthrough; }
  bool IsSubObjectMode() const override { return subObjectMode; }
  bool SnapPoint(Point3& out, const Point3& point, int) override {
    out = point;
    return false;
  }
  void ReadSnapQuery(const SnapQuery&, Point3& out, const Shape*& excluded,
                     uint32_t& options) const override {
    out = cursor;
    excluded = nullptr;
    options = 0;
  }
  void TestSnapRadius(SnapQuery&, const Point3&, float, float, float) override {}

  int currentLayer = 0;
  int layerCount = 1;
  int hiddenLayer = -1;  // -1: no layer is hidden
  bool disableInactiveLayers = false;
  int viewKind = kObjectViewPlan;
  bool walkthrough = false;
  bool subObjectMode = false;
  Point3 cursor;

 private:
  ObjectScene* previous_ = nullptr;
};
