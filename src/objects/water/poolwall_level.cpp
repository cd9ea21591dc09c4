// The level a pool wall stands on.

#include <algorithm>

#include "geometry/planoutline.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "objects/water/poolwalllevel.h"

float CombineBaseLevel(const std::vector<Point3>& points, const std::vector<PoolLevelSource>& pools,
                       float lowestGround) {
  bool any = false;
  float level = 0.0f;
  // The first value replaces the starting 0 instead of competing with it, so levels below zero
  // survive: -12 and then -5 give -5, not 0.
  auto contribute = [&](float value) {
    level = any ? std::max(level, value) : value;
    any = true;
  };
  for (const Point3& p : points) {
    bool overPool = false;
    for (const PoolLevelSource& pool : pools) {
      if (!pool.contains || !pool.contains(p.x, p.z)) continue;
      overPool = true;
      contribute(pool.topLevel);
    }
    // Ground counts only for a point outside every pool, so a path wholly over a pool with top -10
    // gets -10 even where the lowest ground is -3.
    if (!overPool) contribute(lowestGround);
  }
  return any ? level : 0.0f;
}

void CollectPoolsInBox(const BoundingBox& box, std::vector<PoolLevelSource>& out) {
  std::vector<Pool*> pools;
  FindPoolsInBox(pools, box);
  for (Pool* pool : pools) {
    const PlanOutline* shell = pool ? pool->GetShellSolid() : nullptr;
    if (!shell) continue;
    // The test keeps the bare shell pointer, so the list is good only while the pools and their
    // shells stay in place.
    out.push_back(PoolLevelSource{
        [shell](float x, float z) { return shell->Contains(x, z); }, pool->TopLevel()});
  }
}
