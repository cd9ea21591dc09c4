// Drawing of the pool: the terrain opening, the model, the water, the plan
// view, the walkthrough and printing.
//
// The ground is one height field and has no holes, so the pools draw
// together: before the scene draws its objects every shown pool marks its
// opening in the stencil buffer with its own stencil id, and when a pool's
// model is drawn the depth inside its marked opening is reset, so that the
// shell, floor and water below the ground show through. One pool, the
// lead, draws all pools (and the pool decking that trims itself around
// them) in one pass ordered by height, and runs the shared walkthrough,
// printing, shadow and pick-id passes for all of them.
#include <algorithm>
#include <vector>

#include "core/classes.h"
#include "core/control.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/objectmaterial.h"
#include "core/scene.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollist.h"

// ---- The maker's defaults for the drawing entry points.

PoolPassInfo PoolBodyMaker::DescribePass(RenderContext&) { return PoolPassInfo(); }

bool PoolBodyMaker::SetDimmed(bool) { return false; }

void PoolBodyMaker::DrawPlanLine(RenderContext&, const std::vector<Point3>&, bool, int32_t, float,
                                 int32_t, uint32_t, float) {}

void PoolBodyMaker::NextPickId(IdBuffer&) {}

namespace {

// The pick flag of the object's second flag word: the object takes part
// in the pick-id pass.
constexpr uint32_t kAdvPickIds = 0x20;
// The plan's perimeter lines of a selected, measured pool.
constexpr int32_t kPerimeterLineType = 1;
constexpr float kPerimeterLineWidth = 3.0f;
constexpr int32_t kPerimeterLineCorner = 0;
constexpr uint32_t kPerimeterLineColour = 0xFFFFFF3Cu;
// A decking goes before the first pool whose top is above its own top less
// this much.
constexpr float kDeckingOrderTolerance = 0.5f;

bool Walkthrough() {
  const ObjectScene* scene = GetObjectScene();
  return scene && scene->IsWalkthroughRunning();
}

int ActiveViewKind() {
  const ObjectScene* scene = GetObjectScene();
  return scene ? scene->GetActiveViewKind() : kObjectViewPerspective;
}

// A pool decking with "Auto trim to pools" on is drawn uncut inside the
// pools' pass, among the pools by height: is the object such a decking,
// and its top height.
bool AutoTrimDecking(Object& object, float& topHeight) {
  if (!object.IsKindOf(kClassPoolDecking)) return false;
  const auto& decking = static_cast<const PoolDecking&>(object);
  if (!decking.AutoTrim()) return false;
  topHeight = decking.TopHeight();
  return true;
}

// Every scene object in the scene's order (hidden ones too).
template <class Call>
void ForEachSceneObject(Call call) {
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) call(*object);
}

}  // namespace

// ---- The lead pool and the drawing order.

Pool* Pool::DrawLead() {
  for (Pool* pool : GetScenePools())
    if (!pool->IsHidden()) return pool;
  return nullptr;
}

// The scene hands the walkthrough start only to shown objects, so a hidden
// first pool would leave every pool without its walkthrough rebuild: the
// first shown pool leads, as in drawing; with every pool hidden, the first.
Pool* Pool::PassLead() {
  if (Pool* lead = DrawLead()) return lead;
  const std::vector<Pool*>& pools = GetScenePools();
  return pools.empty() ? nullptr : pools.front();
}

std::vector<Object*> Pool::BuildPoolDrawOrder() {
  std::vector<Object*> order;
  for (Pool* pool : GetScenePools()) {
    pool->UpdateVisibility();
    if (!pool->IsHidden()) order.push_back(pool);
  }
  ForEachSceneObject([&](Object& object) {
    float top = 0.0f;
    if (!AutoTrimDecking(object, top)) return;
    object.UpdateVisibility();
    if (object.IsHidden()) return;
    const auto above = std::find_if(order.begin(), order.end(), [&](Object* entry) {
      return entry->GetBounds().max.y > top - kDeckingOrderTolerance;
    });
    order.insert(above, &object);
  });
  return order;
}

// ---- Drawing.

void Pool::Draw(RenderContext* context) {
  if (!context || DrawLead() != this) return;
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  ObjectRenderer* renderer = GetObjectRenderer();
  const bool plan = renderer && renderer->GetViewKind(*context) == kObjectViewPlan;
  const bool dimmed = maker ? maker->SetDimmed(false) : false;
  for (Object* entry : BuildPoolDrawOrder()) {
    if (entry->IsHidden()) continue;
    if (maker) maker->SetDimmed(entry->IsOnDisabledLayer());
    entry->DrawModel(*context);
    if (plan) entry->DrawFootprint(*context);
  }
  if (maker) maker->SetDimmed(dimmed);
}

void Pool::DrawModel(RenderContext& context) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  const bool live = maker && bodyMaker_ == maker && body_;
  const PoolPassInfo pass = live ? maker->DescribePass(context) : PoolPassInfo();
  if (live && (pass.kind == 0 || pass.kind == 1)) DrawHoleMask(context, false);
  if (ObjectRenderer* renderer = GetObjectRenderer(); renderer && model_)
    renderer->DrawModel(context, *model_);
  if (!live || pass.kind != 0 || pass.viewMode != 2) return;
  const bool walkthrough = Walkthrough();
  // Pictures and prints show water only from the walkthrough.
  if (pass.offscreen && !walkthrough) return;
  if (maker->HasWater(*body_) && waterLevel_ < pass.eyeHeight) {
    // The terrain keeps out of the water's refraction render.
    Terrain* terrain = GetPoolTerrain();
    const uint8_t refraction = terrain ? terrain->GetRefractionDraw() : 0;
    if (terrain) terrain->SetRefractionDraw(0);
    maker->DrawWater(*this, *body_, context);
    if (terrain) terrain->SetRefractionDraw(refraction);
  }
  // The spill sheets over infinity edges exist only in the walkthrough.
  if (walkthrough) maker->DrawEdgeSheets(*body_, context);
}

void Pool::DrawPlanOutline(RenderContext& context) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  const bool live = maker && bodyMaker_ == maker && body_;
  if (IsSelected() && live) {
    if (waterArea_ > 0.0f) maker->DrawWaterArea(*body_, context);
    if (waterPerimeter_ > 0.0f) {
      for (const std::vector<Point3>& line : perimeterLines_) {
        maker->DrawPlanLine(context, line, true, kPerimeterLineType, kPerimeterLineWidth,
                            kPerimeterLineCorner, kPerimeterLineColour, bounds_.max.y);
      }
    }
  }
  ObjectScene* scene = GetObjectScene();
  switch (editMode_) {
    case kEditCopingEdges:
    case kEditInfinityEdges:
      outline_->DrawSelected(context);
      break;
    case kEditDepthPoints:
      depthProfile_->Draw(context, scene && scene->IsSubObjectMode(), true, 1.0f,
                          HasFlags(kObjectHighlighted) ? 1 : 0, -1);
      break;
    default:
      Object::DrawPlanOutline(context);
      break;
  }
}

void Pool::DrawFootprint(RenderContext& context) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (!maker) return;
  const float height = GetDrapeOffset() + 1.0f;
  const auto draw = [&](const ViewMaterial& material, const std::vector<Point3>& points) {
    if (!material.IsCustomView() || points.size() < 2) return;
    const ViewMaterial::LineStyle& style = material.GetPlanLineStyle();
    if (style.type == 0) return;
    maker->DrawPlanLine(context, points, true, style.type, style.width, style.corner,
                        style.colour, height);
  };
  draw(finishMaterial_, outline_->outline.points);
  draw(copingMaterial_, cutOutline_);
}

void Pool::DrawIds(IdBuffer& buffer) {
  if (builtWithList_) {
    Object::DrawIds(buffer);
    return;
  }
  if (PassLead() != this) return;
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  for (Object* entry : BuildPoolDrawOrder()) {
    if ((entry->GetAdvFlags() & kAdvPickIds) == 0) continue;
    if (entry->IsKindOf(kClassPool)) {
      auto* pool = static_cast<Pool*>(entry);
      if (maker && pool->bodyMaker_ == maker && pool->body_) maker->DrawHoleIds(*pool->body_, buffer);
    } else if (entry->IsKindOf(kClassPoolDecking)) {
      // The decking's own pick pass hands nothing over while the scene
      // holds a pool: the object's is used.
      entry->Object::DrawIds(buffer);
    } else {
      entry->DrawIds(buffer);
    }
    if (maker) maker->NextPickId(buffer);
  }
}

void Pool::DrawShadow(RenderContext& context) {
  if (PassLead() != this) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  for (Object* entry : BuildPoolDrawOrder()) {
    if (entry->IsKindOf(kClassPool)) {
      auto* pool = static_cast<Pool*>(entry);
      pool->DrawHoleMask(context, false);
      if (renderer && pool->model_) renderer->DrawModelShadow(context, *pool->model_);
    } else {
      entry->DrawShadow(context);
    }
  }
}

void Pool::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (!state || !material || !maker) return;
  const int id = maker->PartIdOf(*material);
  // In the plan view a finish with a plan picture of its own paints the
  // walls too.
  const bool finishWalls =
      ActiveViewKind() == kObjectViewPlan && finishMaterial_.IsCustomView() &&
      finishMaterial_.GetPlanMaterial().GetTextureName().compare(
          finishMaterial_.GetMainMaterial().GetTextureName(), Qt::CaseInsensitive) != 0;
  switch (id) {
    case kPartCoping:
    case kPartCopingRough:
      copingMaterial_.Apply(*state, *material);
      break;
    case kPartTile:
      tileMaterial_.Apply(*state, *material);
      break;
    case kPartFinish:
      finishMaterial_.Apply(*state, *material);
      break;
    case kPartWall:
      if (finishWalls) {
        finishMaterial_.Apply(*state, *material);
      } else {
        wallMaterial_.Apply(*state, *material);
      }
      break;
    case kPartNegEdge:
      if (finishWalls) {
        finishMaterial_.Apply(*state, *material);
      } else if (negEdgeUseWall_) {
        wallMaterial_.Apply(*state, *material);
      } else {
        negEdgeMaterial_.Apply(*state, *material);
      }
      break;
    default:
      break;
  }
}

void Pool::OnNotify(Control* sender, int code, void* data, int size) {
  Object::OnNotify(sender, code, data, size);
  if (code == MakeNotifyCode(Scene::kClassId, Scene::kEventRenderPass)) {
    // The lead marks every shown pool's opening before the scene draws.
    if (!data || PassLead() != this) return;
    auto& context = *static_cast<RenderContext*>(data);
    PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
    ObjectRenderer* renderer = GetObjectRenderer();
    if (!maker || !renderer) return;
    const int kind = maker->DescribePass(context).kind;
    if (kind != 0 && kind != 1 && kind != 3) return;
    const std::vector<Pool*> pools = GetScenePools();
    for (auto it = pools.rbegin(); it != pools.rend(); ++it) {
      Pool* pool = *it;
      if (pool->IsHidden() || !renderer->IsBoxVisible(context, pool->bounds_)) continue;
      pool->DrawHoleMask(context, true);
    }
    return;
  }
  if (code == MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged) && data) {
    // An accent object on the floor changed: the floor part is gathered
    // again at the end of the frame.
    auto* accent = static_cast<Object*>(data);
    if (accent == this || !accent->IsKindOf(kClassAccentObject)) return;
    const ControlRef ref = accent->GetRef();
    const bool contributes = std::find(floorContributors_.begin(), floorContributors_.end(),
                                       ref) != floorContributors_.end();
    if (contributes || (!accent->IsHidden() && PoolBoxesOverlap(accent->GetBounds(), bounds_)))
      floorDirty_ = true;
  }
}

void Pool::DrawHoleMask(RenderContext& context, bool mark) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (maker && bodyMaker_ == maker && body_) maker->DrawHoleMask(*this, *body_, context, mark);
}

// ---- Effects and the walkthrough.

Effect* Pool::GetEffect(int) const {
  return body_ && bodyMaker_ ? bodyMaker_->WaterEffect(*body_) : nullptr;
}

void Pool::CreateEffects() {
  if (PassLead() != this) return;
  // Each pool is rebuilt with the pools after it: the later pools cut its
  // floor and its water, its water grid takes the walkthrough's resolution
  // and its infinity edges carry water.
  const std::vector<Pool*> pools = GetScenePools();
  PoolList later;
  for (auto it = pools.rbegin(); it != pools.rend(); ++it) {
    (*it)->Rebuild(&later, true, true);
    later.push_back(*it);
  }
  for (Pool* pool : pools) pool->BuildEdgeSheets();
}

void Pool::PlaceEffects() { Rebuild(); }

void Pool::OnLivewalkEnd() { PlaceEffects(); }

void Pool::DisturbWaterAt(const Point3& point, float amount) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (maker && bodyMaker_ == maker && body_ && maker->HasWater(*body_))
    maker->DisturbWater(*body_, bounds_, point, amount);
}

// The walkthrough's snapshot takes the pool's water; the spill sheets and
// the cut solid of a sunken pool join it with the walkthrough's export.
void Pool::CollectAllResources(LWScene& record) {
  Object::CollectAllResources(record);
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (maker && bodyMaker_ == maker && body_) maker->CollectAllResources(*this, *body_, record);
}

void Pool::CollectResources(std::vector<Resource*>& list) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (model_ && maker && bodyMaker_ == maker) maker->CollectResources(*this, *model_, list);
}

void Pool::AddToLightmap(LMapMgr& builder) {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (model_ && maker && bodyMaker_ == maker) maker->AddToLightmap(*model_, builder);
}

void Pool::ClearLightmaps() {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (model_ && maker && bodyMaker_ == maker) maker->ClearLightmaps(*model_);
}

void Pool::ClearTransientFlags() {
  Object::ClearTransientFlags();
  if (floorDirty_) RebuildFloorAttachments();
}

void Pool::RemoveFromIndex() {
  Object::RemoveFromIndex();
  // The sheets' spray, sound and ripples go with the pool.
  RemoveOwnEffects();
  GetScenePools(true);
}

// ---- Printing.

// The lead rebuilds every pool with the pools after it and without water.
void Pool::BeginPrint() {
  if (PassLead() != this) return;
  const std::vector<Pool*> pools = GetScenePools();
  PoolList later;
  for (auto it = pools.rbegin(); it != pools.rend(); ++it) {
    (*it)->Rebuild(&later, false, true);
    later.push_back(*it);
  }
}

void Pool::EndPrint() { Rebuild(); }
