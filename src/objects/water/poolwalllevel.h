#pragma once
// The level a pool wall stands on: the top level of the pools its path runs
// over, or the lowest ground under the path.

#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

// One pool near the wall: whether a plan point lies inside its shell, and
// its top level.
struct PoolLevelSource {
  std::function<bool(float x, float z)> contains;
  float topLevel = 0.0f;
};

// The scene's pools whose bounds overlap the box.
void CollectPoolsInBox(const BoundingBox& box, std::vector<PoolLevelSource>& out);

// The wall's base level from its outline points: each point inside pools
// contributes the top level of every such pool, each point over open
// ground the lowest ground under the whole path. The level is the highest
// contribution, whatever the order of the points; 0 when nothing
// contributes (no points).
float CombineBaseLevel(const std::vector<Point3>& points, const std::vector<PoolLevelSource>& pools,
                       float lowestGround);
