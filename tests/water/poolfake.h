#pragma once
// A small stand-in for the rendering layer's pool body maker: it hands out
// an opaque body, records what each shell build was asked, and answers the
// build with the outline as the water's edge and the outline's plan box,
// grown by the wall width, as the pool's outer outline. Registers itself
// for its lifetime.

#include <algorithm>
#include <vector>

#include "objects/water/pool.h"
#include "objects/water/poolbody.h"

class FakePoolBodyMaker : public PoolBodyMaker {
 public:
  FakePoolBodyMaker() : previous_(SetMaker<PoolBodyMaker>(this)) {}
  ~FakePoolBodyMaker() override { SetMaker<PoolBodyMaker>(previous_); }
  FakePoolBodyMaker(const FakePoolBodyMaker&) = delete;
  FakePoolBodyMaker& operator=(const FakePoolBodyMaker&) = delete;

  // Any non-null pointer serves: the pool never looks inside.
  PoolBody* CreateBody() override { return reinterpret_cast<PoolBody*>(&bodyToken_); }
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&modelToken_); }

  void BuildShell(Pool& pool, PoolBody&, Model&, const PoolShellRequest& request,
                  PoolShellResult& result) override {
    ++builds;
    last = request;
    lastLater = request.later ? *request.later : std::vector<Pool*>();
    if (request.points.empty()) return;
    result.innerOutline = request.points;
    float x0 = request.points[0].x, x1 = x0, z0 = request.points[0].z, z1 = z0;
    for (const Point3& p : request.points) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      z0 = std::min(z0, p.z);
      z1 = std::max(z1, p.z);
    }
    const float w = pool.WallWidth();
    const float y = pool.TopLevel();
    // Clockwise seen from above (x right, z up): the prism keeps its
    // inside to the right of the edges.
    result.cutOutline = {Point3(x0 - w, y, z0 - w), Point3(x0 - w, y, z1 + w),
                         Point3(x1 + w, y, z1 + w), Point3(x1 + w, y, z0 - w)};
    if (request.measure) {
      result.perimeter = measuredPerimeter;
      result.area = measuredArea;
      result.volume = measuredVolume;
    }
  }

  void BuildWater(Pool&, PoolBody&, const PoolWaterSetup& setup) override {
    hasWater = true;
    water = setup;
  }
  void SetWaterLevel(PoolBody&, float level) override { waterLevel = level; }
  void DeleteWater(PoolBody&) override { hasWater = false; }
  bool HasWater(const PoolBody&) const override { return hasWater; }

  void CollectSurfaceAreas(Model&, int partId, int mode,
                           std::vector<PoolSurfaceArea>& out) override {
    for (const Area& area : areas)
      if (area.partId == partId && area.mode == mode) out.push_back(area.area);
  }

  // Surfaces the model answers in the materials list.
  struct Area {
    int partId;
    int mode;
    PoolSurfaceArea area;
  };
  std::vector<Area> areas;

  int builds = 0;
  PoolShellRequest last;
  std::vector<Pool*> lastLater;
  bool hasWater = false;
  PoolWaterSetup water;
  float waterLevel = 0.0f;
  float measuredPerimeter = 0.0f;
  float measuredArea = 0.0f;
  float measuredVolume = 0.0f;

 private:
  PoolBodyMaker* previous_;
  int bodyToken_ = 0;
  int modelToken_ = 0;
};
