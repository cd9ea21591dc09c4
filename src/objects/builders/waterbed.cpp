/*
 * Gives dug water beds their shared behaviour by joining a region to two held parts, a rock border
 * and a water surface. The panel is put together from the region's records and the bed's own, and
 * the area and length shown there are also used for the materials list. Calls for ids, shadows,
 * lightmaps and resources go straight to the rocks. Drawing and picking are split into small steps
 * whose results tell a derived bed whether to go on with its water.
 */
#include "objects/builders/waterbed.h"

#include "core/panelrequest.h"
#include "core/scene.h"
#include "core/viewmaterial.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/builders/waterbedrows.h"
#include "platform/stringtable.h"

namespace {

constexpr int kFillLabelId = 6321;  // "Material"

// The pick box reaches this far up and down.
constexpr float kPickReach = 3600.0f;
// The water is not drawn at all from this transparency on.
constexpr float kHiddenTransparency = 99.0f;
// The volume is taken as three quarters of depth x area.
constexpr float kVolumeFactor = 0.75f;

}  // namespace

WaterBed::WaterBed(int id, uint32_t serial, uint32_t updatePriority, float rockSize, int classId,
                   const QString& fillLabel, const char* fillName)
    : Region(id, serial), rocks_(rockSize), updatePriority_(updatePriority) {
  // The qualified call is needed: the bed's own SetUpdatePriority does nothing, so a plain call
  // would not pass the value on to the region.
  Region::SetUpdatePriority(updatePriority);
  SetFlags(kObjectFlags, true);
  GetMaterial().Init(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                     QString::fromLatin1(kFillFolders), fillLabel, QString::fromLatin1(fillName),
                     classId, kFillMaterialFlags);
  rocks_.Init(classId);
}

void WaterBed::AddRegionHead(PropRecordList& list, const QString& title) {
  if (list.IsEmpty()) list.Add(PropRecord(kPropTitle, title, kUITitle, QString(), QString()));
  Region::GetProps(list);
  std::vector<PropRecord> kept;
  for (const PropRecord& record : list.Records()) {
    // Both ends of the id range are cut, and the test runs over the whole list, so a record that
    // was there before the call goes too if its id falls inside. AddBedTail puts records with some
    // of these ids back later.
    if (record.id >= Region::kPropOptionsGroup && record.id <= Region::kPropPerimeter) continue;
    kept.push_back(record);
  }
  // The kept records are copies, so emptying the list does not lose them.
  list.Clear();
  for (const PropRecord& record : kept) list.Add(record);
}

void WaterBed::AddBedTail(PropRecordList& list, const QString& groupExtra, int editBorderTextId) {
  waterbed::AddOutlineRecords<WaterBed>(list, GetShape()->GetCommonPointKind());
  rocks_.AddProps(list, groupExtra, editBorderTextId);
  waterbed::AddInformationRecords<WaterBed>(list, groupExtra, OutlineArea(),
                                            GetShape()->outline.length);
}

void WaterBed::AddFillDefault(PropRecordList& list, int classId, const char* fillName) {
  // Texture, folders and flags match those the constructor gives the fill material; change them in
  // both places together.
  AddViewTexturePropRecord(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                           QString::fromLatin1(kFillFolders), platform::LoadString(kFillLabelId),
                           QString::fromLatin1(fillName), list, classId, kFillMaterialFlags);
}

// The water goes first, then the rocks' model (the members do it).
WaterBed::~WaterBed() = default;

PanelRequest WaterBed::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

// ---- The per-frame step.

void WaterBed::Update() {
  // The rocks and water an opened design's bed left to the open: the
  // region's rebuild for the ground that changed under it lays them, else
  // the same rebuild is made here.
  if (BuildLeftToOpen() && !HasFlags(kObjectTerrainChanged)) Rebuild(kRebuildRefresh);
  Region::Update();
  water_.Update();
}

void WaterBed::OnLivewalkEnd() { water_.ResetWaves(); }

// ---- Rocks.

void WaterBed::BuildRocks() {
  // The edge flags are read from the shape at each build, so a changed point parameter reaches the
  // rocks only through another call of this.
  rocks_.Build(this, GetOutline(), RockEdging::EdgeFlags(*GetShape()));
}

void WaterBed::DrawIds(IdBuffer& buffer) { rocks_.DrawIds(GetObjectRenderer(), buffer); }

void WaterBed::DrawShadow(RenderContext& context) { rocks_.DrawShadow(context); }

void WaterBed::AddToLightmap(LMapMgr& builder) { rocks_.AddToLightmap(builder); }

void WaterBed::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  rocks_.BindPartMaterial(state, material);
}

void WaterBed::CollectResources(std::vector<Resource*>& list) { rocks_.CollectResources(list); }

// ---- Drawing and picking.

bool WaterBed::DrawRocksInView(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return false;
  rocks_.Draw(context);
  // The rocks are drawn in whatever view kind this is; the result speaks only for the water.
  const int view = renderer->GetViewKind(context);
  return view == kObjectViewPerspective || view == kObjectViewPlan || view == kObjectViewTopDown;
}

void WaterBed::DrawWater(RenderContext& context, float transparency) {
  if (!water_.LiveMaker()) return;
  // Written as a negated test so that a transparency that is not a number also draws nothing.
  if (!(transparency < kHiddenTransparency)) return;
  // Percent becomes opacity: 40 gives 0.6, and 98 still draws at 0.02.
  water_.Draw(context, 1.0f - transparency * 0.01f);
}

bool WaterBed::RayMeetsBed(PickContext& context) {
  if (!context.Accepts(this)) return false;
  const BoundingBox bounds = GetBounds();
  // Tested before the stretch, which would otherwise give an empty box a valid height range.
  if (!bounds.IsValid()) return false;
  BoundingBox box = bounds;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  // A coarse test that reports nothing to the context; the caller still has to find what was hit.
  return IntersectRayBox(box, context.origin, context.direction, context.range);
}

void WaterBed::PickRocks(PickContext& context) {
  if (rocks_.Pick(context, *this)) context.ReportObject(this);
}

// ---- Materials list.

float WaterBed::Volume() const {
  // A bed 24 deep over an area of 100 gives 24 x 100 x 0.75 = 1800.
  return GetDepth() * OutlineArea() * kVolumeFactor;
}

void WaterBed::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  AddWaterFeatureToMaterialsList(*scene, ClassNameOf(GetClassId()),
                                 GetMaterial().GetMainMaterial().GetTextureName(), OutlineArea(),
                                 GetShape()->outline.length, Volume());
  rocks_.AddToMaterialsList(*scene);
}
