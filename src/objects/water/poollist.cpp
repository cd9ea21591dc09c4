// The scene's pool list and the two solids of a pool.

#include "objects/water/poollist.h"

#include <algorithm>

#include "core/objectiterator.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/planoutline.h"
#include "objects/water/pool.h"

namespace {

std::vector<Pool*>& PoolListStore() {
  static std::vector<Pool*> list;
  return list;
}

// The lowest and highest level of a solid: the pool's lowest level up to
// half an inch above its top.
constexpr float kSolidTopAllowance = 0.5f;

}  // namespace

// Callers get the stored list itself, not a copy, so a forced refresh invalidates iterators they
// still hold. While the scene has no pools the list stays empty and each call looks through the
// scene again.
std::vector<Pool*>& GetScenePools(bool force) {
  std::vector<Pool*>& list = PoolListStore();
  if (force) list.clear();
  if (!list.empty()) return list;
  for (Object* object : SceneObjectsOfKind(kClassPool)) list.push_back(static_cast<Pool*>(object));
  std::stable_sort(list.begin(), list.end(), ComparePools);
  return list;
}

std::vector<Object*> SceneObjectsOfKind(int classId) {
  // Every pool's rebuild asks: a walk of every object made a large design's
  // open quadratic.
  Scene* scene = GetScene();
  // The lists kept by kind describe the scene's own list only, so they serve only while the
  // current array is that very one.
  if (scene && GetSceneObjectArray() == &scene->GetObjectList().UpdateOrder())
    return scene->GetObjectList().ObjectsOfKind(classId);
  std::vector<Object*> found;
  SceneObjectIterator it;
  while (Object* object = it.Next())
    if (object->IsKindOf(classId)) found.push_back(object);
  return found;
}

void ClearScenePools() { PoolListStore().clear(); }

// The pointer is compared but never followed, so a pool in the middle of its destruction can be
// passed. A pool that is not listed changes nothing.
void ForgetScenePool(const Pool* pool) {
  std::vector<Pool*>& list = PoolListStore();
  list.erase(std::remove(list.begin(), list.end(), pool), list.end());
}

// Each measure decides only when the difference exceeds its tolerance. Tops at 0 and 0.3 count as
// level, so outlines of 600 and 240 put the 600 one first; tops at -12 and 0 put the -12 one first
// whatever the outlines.
bool ComparePools(const Pool* a, const Pool* b) {
  if (a == b) return false;
  const BoundingBox ba = a->GetBounds();
  const BoundingBox bb = b->GetBounds();
  if (ba.max.y < bb.max.y - 0.5f) return true;
  if (ba.max.y > bb.max.y + 0.5f) return false;
  if (a->OutlineLength() > b->OutlineLength() + 0.5f) return true;
  if (a->OutlineLength() < b->OutlineLength() - 0.5f) return false;
  if (ba.min.x < bb.min.x - 0.1f) return true;
  if (ba.min.x > bb.min.x + 0.1f) return false;
  if (ba.min.z < bb.min.z - 0.1f) return true;
  if (ba.min.z > bb.min.z + 0.1f) return false;
  return a->CreationOrder() < b->CreationOrder();
}

bool PoolBoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void FindPoolsInBox(std::vector<Pool*>& out, const BoundingBox& box) {
  for (Pool* pool : GetScenePools())
    if (PoolBoxesOverlap(pool->GetBounds(), box)) out.push_back(pool);
}

void CollectPoolCutSolids(std::vector<const PlanOutline*>& solids, std::vector<Pool*>& pools,
                          const BoundingBox& box) {
  for (Pool* pool : GetScenePools()) {
    const BoundingBox bounds = pool->GetBounds();
    if (!PoolBoxesOverlap(bounds, box)) continue;
    // A pool whose top lies half an inch or more below the box's top does
    // not cut what lies there.
    if (!(bounds.max.y > box.max.y - 0.5f)) continue;
    // Both vectors grow together, so an entry of one belongs to the entry added with it in the
    // other; a pool without a solid goes into neither.
    if (const PlanOutline* solid = pool->GetCutSolid()) {
      solids.push_back(solid);
      pools.push_back(pool);
    }
  }
}

int CollectLaterPoolCutSolids(Pool& pool, std::vector<const PlanOutline*>& solids) {
  std::vector<Pool*>& list = GetScenePools();
  const auto at = std::find(list.begin(), list.end(), &pool);
  // A pool that is not listed has no later pools: nothing is appended, yet the count is still
  // returned.
  if (at == list.end()) return static_cast<int>(list.size());
  const BoundingBox own = pool.GetBounds();
  for (auto it = at + 1; it != list.end(); ++it)
    if (PoolBoxesOverlap((*it)->GetBounds(), own))
      if (const PlanOutline* solid = (*it)->GetCutSolid()) solids.push_back(solid);
  return static_cast<int>(list.size());
}

std::vector<Pool*> LaterPoolsOf(const Pool& pool) {
  std::vector<Pool*>& list = GetScenePools();
  std::vector<Pool*> later;
  const auto at = std::find(list.begin(), list.end(), &pool);
  if (at == list.end()) return later;
  // Walks back from the end and stops short of the pool itself: for A, B, C, D and the pool B the
  // result is D, C.
  for (auto it = list.end(); it != at + 1;) later.push_back(*--it);
  return later;
}

// ---- The solids.

const PlanOutline* Pool::GetCutSolid() {
  // Built on first request and kept. A failed build stores nothing, so the next call tries again.
  // The pool owns the solid; callers only borrow it.
  if (!cutSolid_) {
    auto solid = std::make_unique<PlanOutline>();
    if (!solid->Build(cutOutline_, lowestLevel_, topLevel_ + kSolidTopAllowance,
                      PlanOutline::kKeepOutside))
      return nullptr;
    cutSolid_ = std::move(solid);
  }
  return cutSolid_.get();
}

const PlanOutline* Pool::GetShellSolid() {
  if (!shellSolid_) {
    auto solid = std::make_unique<PlanOutline>();
    // Uses the inner outline and keeps what lies inside it, where the cut solid uses the cut
    // outline and keeps the outside.
    if (!solid->Build(innerOutline_, lowestLevel_, topLevel_ + kSolidTopAllowance,
                      PlanOutline::kKeepInside))
      return nullptr;
    shellSolid_ = std::move(solid);
  }
  return shellSolid_.get();
}

// Pointers handed out earlier are dead after this; the next request builds from the outlines and
// levels of that moment.
void Pool::DeleteSolids() {
  cutSolid_.reset();
  shellSolid_.reset();
}
