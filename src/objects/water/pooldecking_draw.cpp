// The pool decking's drawing, picking, material binding and materials-list
// lines.

#include <cmath>

#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollist.h"
#include "util/units.h"

namespace {

// Heading under which the decking's surfaces are entered in the materials list.
constexpr const char* kPoolCategory = "Pool";
// The measured perimeter's highlight: opaque yellow, 3 wide.
constexpr uint32_t kPerimeterLineColour = 0xFFFFFF3Cu;
constexpr float kPerimeterLineWidth = 3.0f;
// Plan lines lie just above the deck.
constexpr float kPlanLineLift = 1.0f;

}  // namespace

// ---- Drawing.

void PoolDecking::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer) return;
  // Among pools the pools' own pass draws the decking, placed among them by
  // height.
  if (autoTrim_ && ScenePoolsPresent()) return;
  // Culling relies on bounds_ as UpdateBounds last left it, already widened for an overhanging
  // coping.
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  // A running walkthrough gets the model even in a plan view; the code below is for the plan only.
  if (renderer->GetViewKind(*context) != kObjectViewPlan || WalkthroughRunningInScene()) {
    DrawModel(*context);
    return;
  }
  const float deckTransparency = deckingMaterial_.GetPlanTransparency();
  const float copingTransparency = copingMaterial_.GetPlanTransparency();
  // Opaque plan fills are drawn at once, see-through ones are deferred. With the deck at 100 and
  // the coping at 0, shown and blended are both true and the fill is queued. With both at 100
  // there is no fill, though plan lines may still be queued.
  const bool shown = deckTransparency < 100.0f || copingTransparency < 100.0f;
  const bool blended = shown && (deckTransparency > 0.0f || copingTransparency > 0.0f);
  const bool lines = deckingMaterial_.GetPlanLineStyle().type != 0 ||
                     copingMaterial_.GetPlanLineStyle().type != 0;
  if (shown && !blended) DrawOnTerrain(*context, false);
  if (blended || lines) {
    // Drawn from the largest key down: lower objects first.
    const float depthKey = renderer->GetCameraHeight(*context) - topHeight_;
    // With the camera at 1000, deck tops at 10 and 50 give keys 990 and 950, so the lower deck
    // goes first and the higher one blends over it.
    renderer->QueueDeferred(*context, depthKey, *this, blended, lines);
  }
}

// The deferred half of Draw. The fill comes before the lines, which would otherwise be painted
// over.
void PoolDecking::DrawExtra(RenderContext& context, bool blended, bool lines) {
  if (blended) DrawOnTerrain(context, true);
  if (lines) DrawFootprint(context);
}

void PoolDecking::DrawOnTerrain(RenderContext& context, bool deferred) {
  Object::DrawOnTerrain(context, deferred);
}

// Passes autoTrim_ on as the stencil request, so only a decking that trims to pools writes stencil
// 0 where it draws.
void PoolDecking::DrawModel(RenderContext& context) {
  if (PoolDeckingBodyMaker* maker = body_.Live())
    maker->DrawModel(context, *body_.GetModel(), autoTrim_);
}

// The deck's line follows the current outline, while the coping's lines are those the last
// BuildMeshes stored, so they are only as fresh as that build.
void PoolDecking::DrawFootprint(RenderContext& context) {
  const float height = topHeight_ + kPlanLineLift;
  paving::DrawStyledPlanLines(context, deckingMaterial_, std::vector<Polyline>{outline_->outline},
                              true, height, true);
  paving::DrawStyledPlanLines(context, copingMaterial_, copingLines_, false, height, true);
}

void PoolDecking::DrawPlanOutline(RenderContext& context) {
  PoolDeckingBodyMaker* maker = body_.Live();
  if (maker && IsSelected() && IsMeasured()) {
    if (area_ > 0.0f) maker->DrawAreaHighlight(context, *body_.GetModel());
    if (perimeter_ > 0.0f && !perimeterLines_.empty()) {
      // Works on a copy because the heights are overwritten: the highlight is laid flat at the top
      // of the bounds while the stored lines keep their own heights.
      std::vector<std::vector<Point3>> lines = perimeterLines_;
      for (auto& line : lines)
        for (Point3& p : line) p.y = bounds_.max.y;
      maker->DrawLines(context, lines, kPerimeterLineColour, kPerimeterLineWidth);
    }
  }
  // While the coping is being edited, the outline's selected parts replace the usual plan outline.
  if (editDisplay_ == kDisplayCoping) {
    outline_->DrawSelected(context);
    return;
  }
  Object::DrawPlanOutline(context);
}

void PoolDecking::AddToRenderBatch(RenderBatch& batch) {
  // In a scene with pools, a decking with auto trim on joins the batch only once a rebuild with
  // cutting solids has set trimmed_. Without auto trim or without pools it joins uncut.
  if (autoTrim_ && !trimmed_ && ScenePoolsPresent()) return;
  if (PoolDeckingBodyMaker* maker = body_.Live())
    maker->AddToRenderBatch(*body_.GetModel(), batch);
}

bool PoolDecking::GetScreenRect(ScreenRect& out, int) { return body_.GetScreenRect(out); }

// ---- Picking.

void PoolDecking::HitTest(PickContext& context) {
  // The slab test on bounds, outline and top height comes first; the meshes are picked only when
  // it succeeds.
  if (PickSlab(*this, context, bounds_, *outline_, topHeight_)) body_.Pick(context, *this);
}

// ---- Materials.

void PoolDecking::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !body_.Live()) return;
  BindPart(body_.PartIdOf(*material), *state, *material,
           {.coping = &copingMaterial_, .tile = &tileMaterial_, .other = &deckingMaterial_});
}

void PoolDecking::CollectResources(std::vector<Resource*>& list) {
  if (PoolDeckingBodyMaker* maker = body_.Live())
    maker->CollectResources(*this, *body_.GetModel(), list);
}

void PoolDecking::AddToLightmap(LMapMgr& builder) { body_.AddToLightmap(builder); }

void PoolDecking::ClearLightmaps() { body_.ClearLightmaps(); }

// Leaves the decking cut and measured on return; AfterMaterialsList has to follow to bring the
// uncut geometry back.
void PoolDecking::AddToMaterialsList() {
  // Cut by the pools (whatever the trim setting) and measured.
  std::vector<const PlanOutline*> solids;
  std::vector<Pool*> pools;
  CollectPoolCutSolids(solids, pools, bounds_);
  // The solids pointer is non-null even when no pool was found, so trimmed_ is set (unless an
  // update is in progress) and AfterMaterialsList knows to rebuild.
  Rebuild(&solids, &pools, true);
  // The rebuild only marks the accents as pending until the end of the frame. They are cut in here
  // at once, since the areas are read just below.
  ApplyAccentTrim();

  Scene* scene = GetScene();
  PoolDeckingBodyMaker* maker = body_.Live();
  if (!scene || !maker) return;
  const QString category = QString::fromLatin1(kPoolCategory);
  const int area = static_cast<int>(ValueKind::Area);
  std::vector<PoolDeckingSurfaceArea> areas;
  // The tile part is missing from the second list, so its faces count whichever way they turn. The
  // other three count only where they face up, which keeps sides and undersides out of the totals.
  maker->CollectSurfaceAreas(*body_.GetModel(), {kSurfacePart, kCopingPart, kTilePart, kAccentPart},
                             {kSurfacePart, kCopingPart, kAccentPart}, areas);
  for (const PoolDeckingSurfaceArea& entry : areas) {
    if (entry.area == 0.0f) continue;
    switch (entry.id) {
      case kSurfacePart:
        scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Pool Decking"),
                                                     entry.texture, entry.area, area);
        break;
      case kCopingPart:
        scene->Materials().AddTextureToMaterialsList(
            category, QStringLiteral("Pool Decking Coping"), entry.texture, entry.area, area);
        break;
      case kTilePart:
        scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Pool Decking Tile"),
                                                     entry.texture, entry.area, area);
        break;
      case kAccentPart:
        // An accent surface with an owner is listed as plain decking under the deck's own texture;
        // one without gets its own line and texture.
        if (entry.owner)
          scene->Materials().AddTextureToMaterialsList(
              category, QStringLiteral("Pool Decking"),
              deckingMaterial_.GetMainMaterial().GetTextureName(), entry.area, area);
        else
          scene->Materials().AddTextureToMaterialsList(
              category, QStringLiteral("Pool Decking Accent"), entry.texture, entry.area, area);
        break;
      default:
        break;
    }
  }
}

void PoolDecking::AddToMaterialsListLate(bool keep) { AfterMaterialsList(keep); }

void PoolDecking::AfterMaterialsList(bool keep) {
  // The uncut geometry comes back whatever the trim setting: a decking
  // that does not trim itself must not stay cut after a materials list.
  // The rebuild keeps the measurement.
  if (trimmed_) Rebuild(nullptr, nullptr, false);
  // With keep set, the area and perimeter stay available to the plan highlight and the Information
  // rows.
  if (!keep) ClearMeasurements();
}
