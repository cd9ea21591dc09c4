/*
 * Keeps eight template plants and the plants copied from them on behalf of an owner such as a
 * plant row. The owner takes the enabled templates, copies and places them, hands each copy to
 * Append, and then calls Register to announce them to the scene. Templates and placed plants
 * belong to the control table, so each raw pointer is stored beside a ControlRef that tells
 * whether the object still exists. The placed plants and their references sit in two lists that
 * must stay the same length and order. Property calls go to the template of the current kind, not
 * to plants already placed.
 */
#include "objects/plants/plantkinds.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/plants/plant.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

constexpr int kDisabledId = 7091;  // "(disabled)"
constexpr int kAngleId = 6244;     // "Angle"
constexpr float kAngleLimit = 179.0f;

bool ShuttingDown() { return GetAppServices()->IsShuttingDown(); }

// The control still lives under the reference it was kept with.
bool StillLive(const ControlRef& ref, const Control* control) {
  // Compares addresses without touching the object, so a pointer to a deleted plant may be passed.
  // Null is ruled out first, because an empty reference compared with a null pointer would
  // otherwise count as live.
  return control != nullptr && ref.Get() == control;
}

// A record of the template's list under the owner's id.
void AddRenumbered(PropRecordList& out, const PropRecordList& source, int sourceId, int ownId) {
  // An owner id of 0 means that the panel does not show the record, as with facing in an owner
  // that leaves it unset.
  if (ownId == 0) return;
  const PropRecord* record = source.Get(sourceId);
  if (!record) return;
  PropRecord copy = *record;
  copy.id = ownId;
  out.Add(copy);
}

}  // namespace

// Begin and end are tied to construction and destruction, and the class cannot be copied, so each
// begin gets exactly one end, also on an early return.
PlantKinds::WaitCursor::WaitCursor() { GetDesignFileHooks()->BeginWait(); }
PlantKinds::WaitCursor::~WaitCursor() { GetDesignFileHooks()->EndWait(); }

PlantKinds::PlantKinds(const QString& model) {
  ControlTable* table = ControlTable::Current();
  if (table) {
    for (Kind& kind : kinds_) {
      Control* control = table->CreateControlByName(u"Plant");
      // A slot that fails stays null and the loop goes on, so a kind's number always equals its
      // index, whichever slots were filled.
      if (!control) continue;
      if (!control->IsKindOf(kClassPlant)) {
        // The cast below is valid only for a plant; another object would have no owner here, so it
        // is given back at once.
        table->DestroyControl(control);
        continue;
      }
      kind.plant = static_cast<Plant*>(control);
      kind.ref = control->GetRef();
      kind.plant->Setup(model, Point3(), 0.0f);
    }
  }
  // Set even if slot 0 stayed empty. An enabled flag therefore does not promise a template, and
  // EnabledTemplates checks both.
  kinds_[0].enabled = true;
}

PlantKinds::~PlantKinds() {
  if (ShuttingDown()) return;  // the control table deletes everything itself
  // The scene is not called from here: a registered owner is destroyed
  // only while the scene deletes all its objects (a new or opened design),
  // when the scene's lists may already hold deleted objects. The plants
  // are only queued, so whatever still names them until the plan-symbol
  // renderer goes with the scene names live plants.
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  for (size_t i = 0; i < plants_.size(); ++i) {
    if (StillLive(plantRefs_[i], plants_[i])) table->QueueControlDeletion(plants_[i]);
  }
  for (Kind& kind : kinds_) {
    if (StillLive(kind.ref, kind.plant)) table->QueueControlDeletion(kind.plant);
  }
}

// ---- Kinds.

Plant* PlantKinds::GetTemplate(int kind) const {
  // An index out of range gives null like a lost template, so callers need one test for both.
  if (kind < 0 || kind >= kKindCount) return nullptr;
  const Kind& entry = kinds_[static_cast<size_t>(kind)];
  return StillLive(entry.ref, entry.plant) ? entry.plant : nullptr;
}

bool PlantKinds::IsEnabled(int kind) const {
  return kind >= 0 && kind < kKindCount && kinds_[static_cast<size_t>(kind)].enabled;
}

void PlantKinds::SetEnabled(int kind, bool on) {
  if (kind >= 0 && kind < kKindCount) kinds_[static_cast<size_t>(kind)].enabled = on;
}

// Values out of range are moved to the nearest end, 12 to 7 and -1 to 0, whereas SetEnabled
// ignores them. This keeps current_ a valid index.
void PlantKinds::SetCurrent(int kind) { current_ = std::clamp(kind, 0, kKindCount - 1); }

// The result is packed: with kinds 0 and 3 enabled, kind 3 is at position 1. A position in it must
// not be used as a kind number.
std::vector<Plant*> PlantKinds::EnabledTemplates() const {
  std::vector<Plant*> out;
  for (int i = 0; i < kKindCount; ++i) {
    if (!IsEnabled(i)) continue;
    if (Plant* plant = GetTemplate(i)) out.push_back(plant);
  }
  return out;
}

QStringList PlantKinds::KindListItems() const {
  QStringList items;
  const QString disabled = platform::LoadString(kDisabledId);
  for (int i = 0; i < kKindCount; ++i) {
    // Kinds count from 0 inside and from 1 in the list: a disabled kind 2 reads "3 (disabled)".
    items.append(IsEnabled(i) ? QString::number(i + 1)
                              : QStringLiteral("%1 %2").arg(i + 1).arg(disabled));
  }
  return items;
}

QString PlantKinds::AssetNames() const {
  QString out;
  for (Plant* plant : EnabledTemplates()) {
    // Two kinds with the same model give the same name twice; nothing is merged.
    out += GetFileNameOfEntry(plant->GetModelName());
    out += QLatin1Char(':');
  }
  return out;
}

// ---- The placed plants.

namespace {

// A copy made of a template, kept only when it is a plant.
Plant* AsPlantCopy(Object* copy) {
  if (!copy) return nullptr;
  if (!copy->IsKindOf(kClassPlant)) {
    // Nobody else holds the unwanted copy, so it is destroyed here before null is returned.
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(copy);
    return nullptr;
  }
  return static_cast<Plant*>(copy);
}

}  // namespace

Plant* PlantKinds::CloneTemplate(const Plant& source) { return AsPlantCopy(CloneObject(source)); }

// Constructor and destructor are defined here because the header only declares ObjectCopier, and
// destroying the unique_ptr members needs the full type.
PlantKinds::TemplateCopies::TemplateCopies() = default;
PlantKinds::TemplateCopies::~TemplateCopies() = default;

Plant* PlantKinds::TemplateCopies::Copy(const Plant& source) {
  for (auto& [plant, text] : texts_) {
    // Templates are matched by address, so two kinds with equal settings still get a text each.
    // PlantRow cycles through at most eight templates, which keeps the linear search short.
    if (plant == &source) return AsPlantCopy(text->MakeCopy());
  }
  texts_.emplace_back(&source, std::make_unique<ObjectCopier>(source));
  return AsPlantCopy(texts_.back().second->MakeCopy());
}

// Does not announce the plant. Register covers just the plants present when it runs and does
// nothing if already registered, so append first and register afterwards.
void PlantKinds::Append(Plant* plant) {
  if (!plant) return;
  plants_.push_back(plant);
  plantRefs_.push_back(plant->GetRef());
}

void PlantKinds::DestroyAt(int index) {
  if (index < 0 || index >= static_cast<int>(plants_.size())) return;
  const auto at = static_cast<size_t>(index);
  Plant* plant = plants_[at];
  // Copied by value, since the erase below shifts or removes the element it came from.
  const ControlRef ref = plantRefs_[at];
  // Both lists drop their entry before the plant is destroyed, so they stay in step and do not
  // name it during its destruction.
  plants_.erase(plants_.begin() + index);
  plantRefs_.erase(plantRefs_.begin() + index);
  ControlTable* table = ControlTable::Current();
  if (table && StillLive(ref, plant)) table->DestroyControl(plant);
}

void PlantKinds::Clear() {
  if (ShuttingDown()) {
    // The flag is reset directly instead of through Unregister, so the scene is not called during
    // shutdown.
    plants_.clear();
    plantRefs_.clear();
    registered_ = false;
    return;
  }
  // Must come before the lists are emptied, because Unregister walks plants_ to name the symbols
  // to remove.
  Unregister();
  if (ControlTable* table = ControlTable::Current()) {
    for (size_t i = 0; i < plants_.size(); ++i) {
      if (StillLive(plantRefs_[i], plants_[i])) table->QueueControlDeletion(plants_[i]);
    }
  }
  plants_.clear();
  plantRefs_.clear();
}

void PlantKinds::SetLayer(int layer, bool placedToo) {
  // Disabled templates keep their old layer until this is called again after they are enabled.
  // PlantRow passes false for placedToo while replanting, just before it copies the templates.
  for (Plant* plant : EnabledTemplates()) plant->SetLayer(layer);
  if (!placedToo) return;
  for (Plant* plant : plants_) plant->SetLayer(layer);
}

// ---- The plant registry.

void PlantKinds::Register(const Object& owner) {
  if (owner.IsHidden() || registered_) return;
  // Set before the scene is looked up, so the plants count as registered even when there is no
  // scene to tell.
  registered_ = true;
  Scene* scene = GetScene();
  if (!scene) return;
  for (Plant* plant : plants_) scene->Legends().AddPlantSymbol(*plant);
}

void PlantKinds::Unregister() {
  if (!registered_) return;
  registered_ = false;
  Scene* scene = GetScene();
  if (!scene) return;
  for (Plant* plant : plants_) scene->Legends().RemovePlantSymbol(*plant);
}

void PlantKinds::NotifyChanged() {
  if (!registered_) return;
  Scene* scene = GetScene();
  if (!scene) return;
  for (Plant* plant : plants_) scene->Legends().UpdatePlantSymbol(*plant);
}

// ---- Forwarded to the placed plants.

void PlantKinds::Draw(RenderContext* context) {
  for (Plant* plant : plants_) plant->Draw(context);
}

void PlantKinds::AddToRenderBatch(RenderBatch& batch) {
  for (Plant* plant : plants_) plant->AddToRenderBatch(batch);
}

void PlantKinds::OnLivewalkStart() {
  for (Plant* plant : plants_) plant->OnLivewalkStart();
}

void PlantKinds::CreateEffects() {
  for (Plant* plant : plants_) plant->CreateEffects();
}

void PlantKinds::CollectResources(std::vector<Resource*>& list) {
  for (Plant* plant : plants_) plant->CollectResources(list);
}

void PlantKinds::AddToLightmap(LMapMgr& builder) {
  for (Plant* plant : plants_) plant->AddToLightmap(builder);
}

void PlantKinds::ClearLightmaps() {
  for (Plant* plant : plants_) plant->ClearLightmaps();
}

void PlantKinds::AddToMaterialsList() {
  for (Plant* plant : plants_) plant->AddToMaterialsList();
}

int PlantKinds::CountConvertible() const {
  int count = 0;
  // Adds up what each plant reports, so the total need not equal the number of plants.
  for (const Plant* plant : plants_) count += plant->CountConvertible();
  return count;
}

void PlantKinds::RebuildAll() {
  for (Plant* plant : plants_) plant->Rebuild();
}

BoundingBox PlantKinds::GrowBounds(const BoundingBox& box) const {
  BoundingBox out = box;
  for (const Plant* plant : plants_) {
    const BoundingBox b = plant->GetBounds();
    // A box that is not valid has no meaningful corners, and extending by them would spoil the
    // result.
    if (!b.IsValid()) continue;
    // Two opposite corners are enough for an axis-aligned box: 0 to 10 grown by 8 to 14 gives 0 to
    // 14.
    out.Extend(b.min);
    out.Extend(b.max);
  }
  return out;
}

// ---- Persistence.

void PlantKinds::Save(PersistStream& stream) {
  // The same key is written for each kind without a kind number, so the order alone ties a flag to
  // its kind. Load must walk the kinds in the same order.
  for (int i = 0; i < kKindCount; ++i) {
    stream.WriteBool("Enabled", IsEnabled(i) ? 1 : 0);
    // An empty slot writes its flag and nothing more.
    if (Plant* plant = GetTemplate(i)) plant->Save(stream);
  }
}

void PlantKinds::Load(PersistStream& stream) {
  for (int i = 0; i < kKindCount; ++i) {
    Kind& kind = kinds_[static_cast<size_t>(i)];
    bool enabled = kind.enabled;
    stream.ReadBool("Enabled", enabled, kind.enabled);
    kind.enabled = enabled;
    // Reads into the existing templates and leaves placed plants alone; PlantRow::Load calls
    // Replant afterwards to make new ones.
    if (Plant* plant = GetTemplate(i)) plant->Load(stream);
  }
}

// ---- The current template's records.

void PlantKinds::AddTemplateRecords(PropRecordList& list, const TemplateProps& ids,
                                    int ownerClassId) const {
  Plant* plant = GetCurrentTemplate();
  if (!plant) return;
  PropRecordList own;
  // The template's records are collected once, then picked out by id, so the order of the calls
  // below sets the order in the owner's list.
  plant->GetProps(own);

  if (const PropRecord* picker = own.Get(Plant::kPropModel)) {
    PropRecord copy = *picker;
    copy.id = ids.model;
    // The model picker and the information group are copied by hand because more than their id
    // changes.
    copy.context = ownerClassId;
    list.Add(copy);
  }
  AddRenumbered(list, own, Plant::kPropNoLimits, ids.noLimits);
  AddRenumbered(list, own, Plant::kPropFacing, ids.facing);
  if (ids.angle != 0) {
    // Built here from the template's Y angle instead of being copied from its records, with -179
    // to 179 for both pairs of limits.
    list.Add(PropRecord::InitFloat(ids.angle, static_cast<int>(ValueKind::Angle),
                                   plant->GetAngles().y, 0, -kAngleLimit, kAngleLimit,
                                   platform::LoadString(kAngleId), -kAngleLimit, kAngleLimit, 1,
                                   0));
  }
  if (const PropRecord* group = own.Get(Plant::kPropInfoGroup)) {
    PropRecord copy = *group;
    copy.id = ids.infoGroup;
    copy.label = QStringLiteral("1");
    copy.extra = ClassNameOf(ownerClassId);
    list.Add(copy);
  }
  AddRenumbered(list, own, Plant::kPropNames, ids.names);
  AddRenumbered(list, own, Plant::kPropStartingAge, ids.startingAge);
  AddRenumbered(list, own, Plant::kPropGrowth, ids.growth);
  AddRenumbered(list, own, Plant::kPropCurrentAge, ids.currentAge);
  AddRenumbered(list, own, Plant::kPropMatureAge, ids.matureAge);
  AddRenumbered(list, own, Plant::kPropCurrentWidth, ids.width);
  AddRenumbered(list, own, Plant::kPropCurrentHeight, ids.height);
  AddRenumbered(list, own, Plant::kPropMatureHeight, ids.matureHeight);
  AddRenumbered(list, own, Plant::kPropZones, ids.zones);
}

namespace {

// The template's own property id behind an editable record id of the
// owner, or 0.
int TemplatePropertyOf(const PlantKinds::TemplateProps& ids, int propertyId) {
  // Hidden records have id 0, so without this test a property id of 0 would match an unset facing
  // or angle.
  if (propertyId == 0) return 0;
  if (propertyId == ids.model) return Plant::kPropModel;
  if (propertyId == ids.noLimits) return Plant::kPropNoLimits;
  if (propertyId == ids.facing) return Plant::kPropFacing;
  if (propertyId == ids.angle) return Plant::kPropAngleY;
  if (propertyId == ids.names) return Plant::kPropNames;
  if (propertyId == ids.startingAge) return Plant::kPropStartingAge;
  // Read-only records such as growth or width end up here, so both callers return false for them.
  return 0;
}

}  // namespace

bool PlantKinds::GetTemplateProp(const TemplateProps& ids, int propertyId, QString& out,
                                 BlobList* blocks) const {
  const int own = TemplatePropertyOf(ids, propertyId);
  if (own == 0) return false;
  if (Plant* plant = GetCurrentTemplate()) plant->GetProp(own, out, blocks);
  // True means that the id was recognised; without a live template, out is left as it was.
  return true;
}

bool PlantKinds::SetTemplateProp(const TemplateProps& ids, int propertyId, const QString& text,
                                 const BlobList* blocks) {
  const int own = TemplatePropertyOf(ids, propertyId);
  if (own == 0) return false;
  // Changes the template alone. Plants already placed keep their old value until the owner
  // replaces them.
  if (Plant* plant = GetCurrentTemplate()) plant->SetProp(own, text, blocks);
  return true;
}

// ---- Placing and picking.

void PlacePlantAt(Plant& plant, const Point3& point, float headingDegrees) {
  // A turn by nothing about the point itself puts the plant there with the
  // heading given as its start angle, and rebuilds it on the ground.
  const Point3 at(point.x, 0.0f, point.z);
  // Rotate takes radians while headings are in degrees: 90 becomes about 1.571.
  plant.Rotate(Matrix4(), at, at, headingDegrees * kDegreesToRadians, 0.0f);
}

bool IsPlantPickKind(int kind) { return kind == 1 || kind == 5; }

bool RayMeetsTallBounds(const PickContext& context, const BoundingBox& box) {
  // Tested before the stretch, which would give an empty box a height but no real extent in plan.
  if (!box.IsValid()) return false;
  // Only the height is replaced, so this is a quick test of the plan area; PlantRow::HitTest uses
  // it to skip the line and the plants.
  BoundingBox tall = box;
  tall.min.y = kSurfaceProbeBottom;
  tall.max.y = kSurfaceProbeTop;
  return IntersectRayBox(tall, context.origin, context.direction, context.range);
}

void PickPlacedPlants(PickContext& context, Object& owner, const std::vector<Plant*>& plants) {
  if (plants.empty()) return;
  // The copy answers to the plants alone: no caller callbacks (a hit must
  // name the owner, never a plant that is not in the scene), no exclusion,
  // and every plant accepted.
  PickContext copy = context;
  copy.hitCallback = nullptr;
  copy.filterCallback = nullptr;
  copy.excludedObject = nullptr;
  copy.flags |= PickContext::kFiltered;
  copy.flags &= ~PickContext::kFirstHit;
  // The caller's context may already hold a hit, such as the row's own line; left set, it would be
  // taken for a plant's hit below.
  copy.hasHit = false;
  copy.hitObject = nullptr;
  for (Plant* plant : plants) plant->HitTest(copy);
  if (copy.hasHit) {
    // The caller's context is first changed here, after all plants were tried on the copy.
    context.ReportHit(&owner, copy.hitPoint, copy.hitNormal, copy.bestDistance, 0, 0);
  }
}

// ---- Hortane Photo's symbol and legend records of the current kind.

void PlantKinds::AddPhotoSymbolRecords(PropRecordList& list, int ownerClassId) const {
  Plant* plant = GetTemplate(current_);
  if (!plant) return;
  plant->AddPhotoSymbolRecords(list, kPhotoRecordIds, plant->GetDefaultSymbolPath(),
                               ownerClassId);
}

void PlantKinds::AddPhotoLegendRecords(PropRecordList& list) const {
  if (const Plant* plant = GetTemplate(current_)) {
    plant->AddPhotoLegendRecords(list, kPhotoRecordIds);
  }
}

bool PlantKinds::GetPhotoProp(int propertyId, QString& out, BlobList* blocks) const {
  const int plantId = Plant::PhotoRecordPlantId(kPhotoRecordIds, propertyId);
  if (plantId == 0) return false;
  // The symbol is answered from the template's default path and not through GetProp, matching the
  // path that AddPhotoSymbolRecords passes on.
  if (propertyId == kPhotoRecordIds.symbol) {
    // The symbol the kind's plants get.
    if (Plant* plant = GetTemplate(current_)) out = plant->GetDefaultSymbolPath();
    return true;
  }
  if (const Plant* plant = GetTemplate(current_)) plant->GetProp(plantId, out, blocks);
  return true;
}

bool PlantKinds::SetPhotoProp(int propertyId, const QString& text, const BlobList* blocks) {
  const int plantId = Plant::PhotoRecordPlantId(kPhotoRecordIds, propertyId);
  if (plantId == 0) return false;
  Plant* plant = GetTemplate(current_);
  // Unlike SetTemplateProp, a known id without a live template gives false, since no plant took
  // the edit.
  if (!plant) return false;
  plant->SetProp(plantId, text, blocks);
  return true;
}
