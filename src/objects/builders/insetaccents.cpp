/*
 * Tells when a slab's accents have to be gathered again, and hands the mesh gatherer the slab's
 * curves as clip solids. The solids live in the caller's vector and are built only while it is
 * empty, so after the curves change the caller has to clear it, or the old shape keeps clipping.
 */
#include "objects/builders/insetaccents.h"

#include <QString>
#include <algorithm>

#include "geometry/attachedmeshes.h"
#include "geometry/polyline.h"
#include "objects/paving/accent.h"
#include "objects/terrain/retwall.h"

namespace {

// The vertical reach of the solids the accents are clipped to.
constexpr float kInsetSolidHeight = 1800.0f;

}  // namespace

bool AccentChangeConcerns(const Object& slab, int code, void* data, int size,
                          const std::vector<ControlRef>& inset, const BoundingBox& bounds) {
  if (code != AccentObject::ChangeCode() || !data || size != 4) return false;
  auto* object = static_cast<Object*>(data);
  if (object == &slab || !object->IsKindOf(kClassAccentObject)) return false;
  const auto* accent = static_cast<const AccentObject*>(object);
  // An accent already inset counts even when it is now hidden or off the bounds, since its old cut
  // has to leave the top.
  const bool isInset = std::find(inset.begin(), inset.end(), accent->GetRef()) != inset.end();
  return isInset || (!accent->IsHidden() && accent->CanRestOn(bounds));
}

void GatherIntoTop(Object& slab, Model& model, const std::vector<std::vector<Point3>>& paths,
                   bool skipShort, std::vector<PlanOutline>& solids, const BoundingBox& bounds,
                   float top, std::vector<ControlRef>& inset) {
  if (solids.empty()) {
    for (size_t c = 0; c < paths.size(); ++c) {
      std::vector<Point3> loop = paths[c];
      if (skipShort && loop.size() < 3) continue;
      // Holes are turned to face up as well: the keep mode, not the winding, tells them from the
      // outer boundary.
      if (!IsPolygonFacingUp(loop)) ReversePoints(loop);
      PlanOutline solid;
      if (solid.Build(loop, -kInsetSolidHeight, kInsetSolidHeight,
                      c == 0 ? PlanOutline::kKeepInside : PlanOutline::kKeepOutside))
        solids.push_back(std::move(solid));
      else if (c == 0)
        return;  // no outer boundary to lay accents in
    }
  }
  AttachedMeshGatherer* gatherer = GetAttachedMeshGatherer();
  if (!gatherer || solids.empty()) return;
  std::vector<const PlanOutline*> clip;
  // These pointers hold only because solids no longer grows from here on.
  for (const PlanOutline& solid : solids) clip.push_back(&solid);
  gatherer->GatherIntoPart(slab, model, QStringLiteral("top"), clip, bounds, top, inset);
}
