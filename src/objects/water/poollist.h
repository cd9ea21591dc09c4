#pragma once
// The scene's pool list: one program-wide, ordered list of the pools of the
// current scene (hidden ones too), through which pool decking, pool walls,
// seats and stairs find their pools and clip against them. Lower pools come
// first; among pools at one height the longer outline (the pool) before the
// shorter one set in it (the spa). The list owns nothing.
//
// The list is refreshed (force) by every pool rebuild that is not given a
// list of later pools, by a rebuild of a pool that is updating and when a
// pool leaves the scene's index; the queries below read it without
// refreshing it unless it is empty.

#include <vector>

#include "geometry/box.h"

class Object;
class PlanOutline;
class Pool;

// The list; with force it is emptied first. An empty list is filled from
// the scene's object list (every Pool) and sorted with ComparePools.
std::vector<Pool*>& GetScenePools(bool force = false);
// The scene's objects of the class (and classes derived from it), in the
// scene's order: from what the scene's list keeps by kind when the scene
// array is that list's, else by a walk of the array.
std::vector<Object*> SceneObjectsOfKind(int classId);
// Empties the list (the scene is closed, tests start afresh).
void ClearScenePools();
// Takes a pool out of the list (a pool being destroyed).
void ForgetScenePool(const Pool* pool);

// True when a comes before b: lower top (bounds max y, 0.5 tolerance)
// first, then the longer outline (0.5), then the smaller min x (0.1), min z
// (0.1), then creation order.
bool ComparePools(const Pool* a, const Pool* b);

// Whether the boxes overlap on all three axes (touching counts).
bool PoolBoxesOverlap(const BoundingBox& a, const BoundingBox& b);

// Appends every pool of the list whose bounds overlap the box.
void FindPoolsInBox(std::vector<Pool*>& out, const BoundingBox& box);
// Appends, for every pool of the list whose bounds overlap the box and
// whose top lies above the box's top less 0.5, its cut solid and the pool.
void CollectPoolCutSolids(std::vector<const PlanOutline*>& solids, std::vector<Pool*>& pools,
                          const BoundingBox& box);
// Appends the cut solid of every pool after the pool in the list whose
// bounds overlap the pool's. Returns the number of pools in the list.
int CollectLaterPoolCutSolids(Pool& pool, std::vector<const PlanOutline*>& solids);
// The pools after the pool in the list, from the last one back to the one
// after it (the walkthrough, printing and materials-list rebuilds).
std::vector<Pool*> LaterPoolsOf(const Pool& pool);
