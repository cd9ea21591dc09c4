// The deck as the renderer, the picking code, the scene's change notices
// and the materials list see it: which of its materials each mesh part
// binds, how a pick ray meets it, when the decking gathers the accents lying
// on it again, and its lines in the materials list.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/control.h"
#include "core/object.h"
#include "core/resource.h"
#include "core/scene.h"
#include "geometry/attachedmeshes.h"
#include "geometry/pickcontext.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/terrain/retwall.h"
#include "util/units.h"
#include "util/edition.h"

// ---- The maker's defaults.

void DeckBodyMaker::CollectSurfaceAreas(Model&, const std::vector<int>&,
                                        std::vector<DeckSurfaceArea>&) {}

// A maker that keeps this default names no profiles, and AddToMaterialsList then writes no "Deck
// Railing" line, whatever the railing length.
bool DeckBodyMaker::GetRailProfileNames(int, int, QString&, QString&) { return false; }

namespace {

// What a surface id of the deck's model binds.
enum PartBinding { kBindNothing, kBindBoards, kBindDecking, kBindSkirting, kBindFascia };

// Ids outside the cases, such as the frame (6), the railing (20) and the skirting trim (9), give
// kBindNothing, and BindPartMaterial then leaves the shader state as it found it.
PartBinding BindingOf(int part) {
  switch (part) {
    case Deck::kPartDecking:
    case Deck::kPartDeckingAlias:
      return kBindBoards;
    case Deck::kPartDeckingMaterial:
    case Deck::kPartDeckingMaterialAlias1:
    case Deck::kPartDeckingMaterialAlias2:
      return kBindDecking;
    case Deck::kPartSkirting:
      return kBindSkirting;
    case Deck::kPartFascia:
      return kBindFascia;
    default:
      return kBindNothing;
  }
}

// Accent surfaces merged into the decking.
constexpr int kAccentSurface = 30;
constexpr int kAccentSurfaceOther = 39;
// The vertical reach of the solid accents are clipped to.
constexpr float kAccentSolidHeight = 1800.0f;
// The pick view kind whose plan picks go to the model.
constexpr int kPlanPickToModel = 8;
constexpr int kPerspectivePick = 1;
// Within 8 pixels on screen.
constexpr float kOutlinePickPixels = 64.0f;

// The comparisons include equality, so boxes that merely touch overlap. A flat accent whose box
// has no height still counts when it lies exactly on a face of the deck's bounds.
bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The file name without its folder and extension.
QString FileTitleOf(const QString& path) {
  // Both searches give -1 when there is no separator, and mid(0) then keeps the whole path. For
  // "data\deck_fence\baluster\Metal5.qvm" the last separator is at 24, the name is "Metal5.qvm",
  // and the cut at the dot (6) leaves "Metal5".
  const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot in first place is kept, as cutting there would leave an empty name.
  if (dot > 0) name.truncate(dot);
  return name;
}

// The main view shows the plan with the decking's own plan appearance: the
// boards are drawn without a deck material then.
bool PlanWithOwnAppearance(const ViewMaterial& decking, int viewKind) {
  return viewKind == kObjectViewPlan && decking.IsCustomView();
}

// Without a scene the perspective kind is returned, so PlanWithOwnAppearance is false and the
// boards bind the main material.
int ActiveViewKind() {
  const ObjectScene* scene = GetObjectScene();
  return scene ? scene->GetActiveViewKind() : kObjectViewPerspective;
}

// The boards take the decking's texture matrices, shininess and bump, and
// keep their own texture.
void FollowDecking(ObjectMaterial& boards, const ObjectMaterial& decking) {
  // Name and texture are read before the assignment below, which overwrites both with the
  // decking's.
  const QString name = boards.GetTextureName();
  const ResRef<Resource> texture(boards.GetTexture());
  boards = decking;
  // The texture object is put back when there was one; otherwise the name alone is restored, so
  // that the boards do not end up with the decking's texture.
  if (texture)
    boards.SetTexture(texture.Get());
  else
    boards.SetTextureByName(name);
}

}  // namespace

// ---- Drawing.

void Deck::DrawOnTerrain(RenderContext& context, bool) {
  ObjectRenderer* renderer = GetObjectRenderer();
  // The model belongs to the maker that built it. When another maker, or none, is registered now,
  // the model is left alone until SyncBodyMaker has replaced it. The other methods here that hand
  // the model to the maker keep the same rule.
  if (!renderer || !model_ || !bodyMaker_ || bodyMaker_ != GetMaker<DeckBodyMaker>()) return;
  // With the decking hidden, the frame is what there is to see, so the whole model is drawn even
  // in the plan's own appearance.
  const bool surfaceOnly =
      PlanWithOwnAppearance(decking_, renderer->GetViewKind(context)) && !hideDecking_;
  if (surfaceOnly) {
    bodyMaker_->SetPartVisible(bodyPart_, false);
    bodyMaker_->SetPartVisible(framePart_, false);
  }
  renderer->DrawModel(context, *model_);
  // Visibility is set on the parts themselves and outlasts this call, so both are switched on
  // again; otherwise later views would miss the body and the frame.
  if (surfaceOnly) {
    bodyMaker_->SetPartVisible(bodyPart_, true);
    bodyMaker_->SetPartVisible(framePart_, true);
  }
}

void Deck::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !bodyMaker_ || bodyMaker_ != GetMaker<DeckBodyMaker>()) return;
  switch (BindingOf(bodyMaker_->PartIdOf(*material))) {
    case kBindBoards:
      if (PlanWithOwnAppearance(decking_, ActiveViewKind())) {
        // The photo edition lays the boards variant of the plan texture out
        // as the decking's plan material is laid out.
        if (!IsPhotoEdition()) return;
        // Copied at each bind, so a change to the decking's plan material shows at the next draw
        // without any notice to boardsView_.
        FollowDecking(boardsView_.GetPlanMaterial(), decking_.GetPlanMaterial());
        boardsView_.SetPlanTransparency(decking_.GetPlanTransparency());
        boardsView_.Apply(*state, *material, &bounds_);
        return;
      }
      FollowDecking(boards_, decking_.GetMainMaterial());
      boards_.Apply(*state, *material);
      break;
    case kBindDecking:
      decking_.Apply(*state, *material, &bounds_);
      break;
    case kBindSkirting:
      skirting_.Apply(*state, *material);
      break;
    case kBindFascia:
      // A default fascia takes the decking's main material directly, so it does not follow the
      // decking's plan appearance.
      if (defaultFascia_)
        decking_.GetMainMaterial().Apply(*state, *material);
      else
        fascia_.Apply(*state, *material);
      break;
    case kBindNothing:
      break;
  }
}

void Deck::MapPartMaterial(Mesh* mesh) {
  if (!mesh) return;
  // The same refresh as in BindPartMaterial, so that the boards' meshes are mapped with the
  // decking's current texture matrices even if nothing has been drawn since they changed.
  FollowDecking(boards_, decking_.GetMainMaterial());
  // Each material maps only the meshes of its own part id.
  boards_.ApplyToMeshPart(*mesh, kPartDecking);
  boards_.ApplyToMeshPart(*mesh, kPartDeckingAlias);
  ObjectMaterial& fascia = defaultFascia_ ? decking_.GetMainMaterial() : fascia_;
  fascia.ApplyToMeshPart(*mesh, kPartFascia);
  skirting_.ApplyToMeshPart(*mesh, kPartSkirting);
  for (int id : {kPartDeckingMaterial, kPartDeckingMaterialAlias1, kPartDeckingMaterialAlias2})
    decking_.GetMainMaterial().ApplyToMeshPart(*mesh, id);
}

// ---- Picking.

void Deck::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (!IntersectRayBox(bounds_, context.origin, context.direction, context.range)) return;
  const Polyline& outline = outline_->outline;
  // This branch does not return: a perspective pick that has tested the outline can go on to the
  // model below.
  if (context.viewKind == kPerspectivePick) {
    Point3 onOutline;
    int segment = 0;
    const float distance = outline.PickDistance(context, onOutline, segment, kOutlinePickPixels);
    if (distance < kNoEdgePoint)
      context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  if (context.IsPlanKind() && context.viewKind != kPlanPickToModel) {
    // The decking's plane, inside the outline only.
    const float dy = context.direction.y;
    // A ray almost parallel to the surface would divide by nearly zero. It counts as a miss, and
    // the model is not tried either.
    if (std::fabs(dy) < 1e-6f) return;
    // Looking straight down from y 1000 (direction y -1) at a surface at 36 gives t = (36 - 1000)
    // / -1 = 964. A negative t means the plane lies behind the ray's start.
    const float t = (surfaceHeight_ - context.origin.y) / dy;
    if (t < 0.0f) return;
    const Point3 hit(context.origin.x + context.direction.x * t, surfaceHeight_,
                     context.origin.z + context.direction.z * t);
    if (outline.closed && outline.ContainsPoint(hit))
      context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), t, -1, 0);
    return;
  }
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>()) {
    // PickModel reports through the context, so a drop in the best distance is the sign that this
    // deck's model was hit nearer than anything before it.
    const float before = context.bestDistance;
    bodyMaker_->PickModel(*model_, context, *this);
    if (context.bestDistance < before) context.ReportObject(this);
  }
}

bool Deck::GetScreenRect(ScreenRect& out, int) {
  if (!model_ || !bodyMaker_ || bodyMaker_ != GetMaker<DeckBodyMaker>()) return false;
  return bodyMaker_->GetScreenRect(*model_, out);
}

void Deck::AddToRenderBatch(RenderBatch& batch) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>())
    bodyMaker_->AddToRenderBatch(*model_, batch);
}

void Deck::AddToLightmap(LMapMgr& builder) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>())
    bodyMaker_->AddToLightmap(*model_, builder);
}

void Deck::ClearLightmaps() {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>())
    bodyMaker_->ClearLightmaps(*model_);
}

void Deck::CollectResources(std::vector<Resource*>& list) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>())
    bodyMaker_->CollectResources(*this, *model_, list);
  // The stairs are asked even when the deck has no model of its own to give.
  for (Object* stairs : LiveStairs()) stairs->CollectResources(list);
}

// ---- Accents.

void Deck::OnNotify(Control* sender, int code, void* data, int size) {
  Object::OnNotify(sender, code, data, size);
  if (code != MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged) || !data) return;
  auto* accent = static_cast<Object*>(data);
  // The cast above relies on the notify code: for this event the data is taken to be the changed
  // object.
  if (accent == this || !accent->IsKindOf(kClassAccentObject)) return;
  const ControlRef ref = accent->GetRef();
  // An accent that was moved away or hidden no longer passes the overlap test, yet its meshes are
  // still in the decking. Being listed as a contributor is enough to have them taken out.
  const bool contributes = std::find(accentContributors_.begin(), accentContributors_.end(),
                                     ref) != accentContributors_.end();
  // Only the flag is set here. ClearTransientFlags does the work later, so many changes in between
  // cost one gathering.
  if (contributes || (!accent->IsHidden() && BoxesOverlap(accent->GetBounds(), bounds_)))
    accentFlag_ = true;
}

void Deck::ClearTransientFlags() {
  Object::ClearTransientFlags();
  if (accentFlag_) RegatherAccents();
}

void Deck::RegatherAccents() {
  accentFlag_ = false;
  // Accents merged earlier are stripped first; gathering on top of them would put their meshes
  // into the surface twice.
  if (!accentContributors_.empty()) {
    // The decking surface alone is made again, without the accents' meshes.
    if (SyncBodyMaker() && model_) bodyMaker_->Build(*this, *model_, false);
    accentContributors_.clear();
  }
  // The maker is synced again because the step above is skipped when there were no contributors. A
  // model without a top part has nothing to merge into.
  if (!SyncBodyMaker() || !model_ || !bodyMaker_->FindParts(*model_).top) return;
  // The solid is kept for later gatherings and built only when there is none.
  if (!accentOutline_) {
    // The outline as a solid facing up keeps what lies inside it.
    std::vector<Point3> loop = outline_->outline.points;
    // The loop is a copy, so turning it round leaves the deck's outline in its own order.
    if (!IsPolygonFacingUp(loop)) ReversePoints(loop);
    auto solid = std::make_unique<PlanOutline>();
    // The solid reaches from -1800 to 1800. If it cannot be built, accentOutline_ stays null, no
    // accent is merged, and the next gathering tries again.
    if (!solid->Build(loop, -kAccentSolidHeight, kAccentSolidHeight, PlanOutline::kKeepInside))
      return;
    accentOutline_ = std::move(solid);
  }
  if (AttachedMeshGatherer* gatherer = GetAttachedMeshGatherer())
    gatherer->GatherIntoPart(*this, *model_, QStringLiteral("top"), {accentOutline_.get()}, bounds_,
                             surfaceHeight_, accentContributors_);
}

// ---- The materials list.

void Deck::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = QStringLiteral("Building");
  const int area = static_cast<int>(ValueKind::Area);
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>()) {
    std::vector<DeckSurfaceArea> areas;
    bodyMaker_->CollectSurfaceAreas(*model_, {kPartDecking, kAccentSurface, kAccentSurfaceOther},
                                    areas);
    for (const DeckSurfaceArea& entry : areas) {
      if (entry.area == 0.0f) continue;
      if (entry.id == kPartDecking) {
        scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Deck"),
                                                     entry.texture, entry.area, area);
      } else if (entry.id == kAccentSurface || entry.id == kAccentSurfaceOther) {
        // A merged surface with an owner is counted as plain decking under the deck's own texture;
        // one without is listed as an accent under its own texture.
        if (entry.owner)
          scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Deck"),
                                                       GetDeckingTexture(), entry.area, area);
        else
          scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Deck Accent"),
                                                       entry.texture, entry.area, area);
      }
    }
  }
  QString top;
  QString bottom;
  // Both totals include the attached stairs, so a deck with no railing or skirting of its own can
  // still get these lines.
  const float railingLength = GetRailingLength();
  const float skirtingArea = GetSkirtingArea();
  if (railingLength > 0.0f && bodyMaker_ && bodyMaker_ == GetMaker<DeckBodyMaker>() &&
      bodyMaker_->GetRailProfileNames(GetTopRailIndex(), GetBottomRailIndex(), top, bottom)) {
    // One arg call fills all three places at once, so a "%1" inside a name is not replaced in
    // turn.
    const QString text = QStringLiteral("Top: %1, Bottom: %2, Balusters: %3")
                             .arg(top, bottom, FileTitleOf(balusterPath_));
    scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Deck Railing"), text,
                                                 railingLength,
                                                 static_cast<int>(ValueKind::Length));
  }
  // Needs no maker: the area is a stored total from the last builds, and the texture name comes
  // from the deck's own material.
  if (skirtingArea > 0.0f)
    scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Deck Skirting"),
                                                 GetSkirtingTexture(), skirtingArea, area);
}
