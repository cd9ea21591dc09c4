/*
 * Turns an outline and a set of plant templates into one scene object: geometry and line style
 * stay here, while work on single plants is passed to kinds_. Whatever alters the layout (a
 * matrix, a curve or template edit, the end of an update) ends in the virtual PlaceAgain, which
 * the derived class supplies. A surface change instead takes the shorter path in Update, which
 * rebuilds the plants already placed. Registration of the plants is tracked apart from the set's
 * own indexing, so a hidden set can stay indexed with its plants taken out. Panel edits and values
 * go to the derived class first, then to the shared ids, and last to the current template.
 */
#include "objects/plants/plantset.h"

#include <algorithm>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "objects/plan/planrender.h"
#include "objects/plants/plant.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kOptionsId = 6229;       // "Options"
constexpr int kExplodeId = 7204;       // "Explode"
constexpr int kCurveTypeId = 6121;     // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kPlantsGroupId = 5328;   // "Plants"
constexpr int kCurrentPlantId = 7086;  // "Current plant"
constexpr int kEnabledId = 7090;       // "Enabled"
// SetProp and GetProp both hand this to the curve type helpers, so the two calls must keep using
// the same value.
constexpr int kUndoBlob = 0;

PropRecord GroupRecord(int id, int labelId, int classId) {
  return PropRecord(id, platform::LoadString(labelId), kUIGroup, QStringLiteral("1"),
                    ClassNameOf(classId));
}

PropRecord CurveTypeRecord(int id, int kind) {
  return PropRecord::InitIndex(id, kind, kUICurveType, platform::LoadString(kCurveTypeId),
                               QStringLiteral("1"), 0);
}

}  // namespace

PlantSet::PlantSet(int id, uint32_t serial, const QString& templateModel, const SetIds& ids)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)), kinds_(templateModel), ids_(ids) {
  // An object's starting style differs from the one AddClassOutlineRecords puts in the default
  // list: 0.1 here against 2.0 there.
  lineStyle_.Init(1, 0.1f, 1, kLineColour);
}

// Defined here because the header only forward-declares Shape, and unique_ptr needs the complete
// type to delete it.
PlantSet::~PlantSet() = default;

void PlantSet::EvaluateOutline() {
  outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
}

// ---- The placed plants.

void PlantSet::ClearPlants() { kinds_.Clear(); }

void PlantSet::RegisterPlants() { kinds_.Register(*this); }

void PlantSet::UnregisterPlants() { kinds_.Unregister(); }

// The box Draw culls with, so it has to be computed again after the outline or the plants change.
// An outline without points contributes a default box instead of its stored bounds.
void PlantSet::RecomputeBounds() {
  const Polyline& line = outline_->outline;
  bounds_ = kinds_.GrowBounds(line.Count() > 0 ? line.bounds : BoundingBox());
}

// ---- Frame work.

void PlantSet::Update() {
  if (!HasFlags(kObjectSurfaceChanged)) return;
  // Something under the set changed: the plants stand on the ground again.
  EvaluateOutline();
  // Read before the plants are unregistered, since afterwards the answer is lost. Without it the
  // plants of a hidden set would be registered again by a mere ground change.
  const bool wasRegistered = IsRegistered();
  UnregisterPlants();
  kinds_.RebuildAll();
  // Has to follow the rebuild, because plants that moved up or down with the ground change the
  // box.
  RecomputeBounds();
  if (wasRegistered) RegisterPlants();
}

void PlantSet::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer || !renderer->IsBoxVisible(*context, bounds_)) return;
  kinds_.Draw(context);
  const ObjectScene* scene = GetObjectScene();
  // Past this point only the outline is left to draw; the plants above are drawn in a walkthrough
  // too.
  if (scene && scene->IsWalkthroughRunning()) return;
  renderer->QueueDeferred(*context, 1.0f, *this, false, true);
}

void PlantSet::DrawFootprint(RenderContext& context) { DrawOutline(context); }

void PlantSet::DrawOutline(RenderContext& context) {
  PlanRenderer* renderer = GetPlanRenderer();
  const Polyline& line = outline_->outline;
  // A single point makes no segment, so there is nothing to draw below two points.
  if (!renderer || line.Count() < 2) return;
  const PlanLineStyle style{lineStyle_.type, lineStyle_.width, lineStyle_.corner,
                            lineStyle_.colour};
  renderer->DrawPolyline(context, style, line.points, line.closed, kPlanNoElevation);
}

void PlantSet::AddToRenderBatch(RenderBatch& batch) { kinds_.AddToRenderBatch(batch); }
void PlantSet::OnLivewalkStart() { kinds_.OnLivewalkStart(); }
void PlantSet::CreateEffects() { kinds_.CreateEffects(); }
void PlantSet::CollectResources(std::vector<Resource*>& list) { kinds_.CollectResources(list); }
void PlantSet::AddToLightmap(LMapMgr& builder) { kinds_.AddToLightmap(builder); }
void PlantSet::ClearLightmaps() { kinds_.ClearLightmaps(); }
void PlantSet::AddToMaterialsList() { kinds_.AddToMaterialsList(); }
int PlantSet::CountConvertible() const { return kinds_.CountConvertible(); }

// Measured from the outline alone; the plants' extent is not included and the flag is ignored.
bool PlantSet::GetScreenRect(ScreenRect& out, int) { return outline_->GetScreenRect(out, nullptr); }

// ---- Index, layers, visibility, updates.

void PlantSet::AddToIndex() {
  Object::AddToIndex();
  RegisterPlants();
}

void PlantSet::RemoveFromIndex() {
  // Reverse order of AddToIndex: the plants leave before the set itself does.
  UnregisterPlants();
  Object::RemoveFromIndex();
}

void PlantSet::UpdateIndex() {
  Object::UpdateIndex();
  // Both tests are needed: a hidden set may still be indexed while its plants are unregistered,
  // and then there is nothing to notify.
  if (HasFlags(kObjectIndexed) && IsRegistered()) kinds_.NotifyChanged();
}

PanelRequest PlantSet::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

void PlantSet::SetLayer(int layer) {
  Object::SetLayer(layer);
  kinds_.SetLayer(layer, true);
}

// The previous state passed in is ignored; IsHidden gives the state that now holds.
void PlantSet::OnVisibilityChanged(bool) {
  if (IsHidden()) {
    UnregisterPlants();
  } else {
    RegisterPlants();
  }
}

int PlantSet::EndUpdate() {
  const int count = Object::EndUpdate();
  // Must come after the base call. A row of kLargeRow (30) or more plants is not replanted inside
  // an update, so a row of 40 placed before the update ended would keep its old plants.
  PlaceAgain();
  return count;
}

bool PlantSet::ShowsSelectionOutline() const {
  // A linked set never shows the outline. Otherwise it is hidden only during an update outside
  // sub-object mode.
  if (GetLinkedObject() != nullptr) return false;
  const ObjectScene* scene = GetObjectScene();
  return !IsUpdating() || (scene && scene->IsSubObjectMode());
}

void PlantSet::GetAssetName(QString& out) const { out = kinds_.AssetNames(); }

Matrix4 PlantSet::GetMatrix() const { return outline_->xform; }

void PlantSet::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  PlaceAgain();
}

// ---- Properties.

int32_t PlantSet::KeptCount(int64_t count) {
  // Clamped as 64 bits before narrowing. A count of 4294967301 would narrow to 5, but here it
  // becomes kMaxPlacedPlants; -3 becomes 0.
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, PlantKinds::kMaxPlacedPlants));
}

void PlantSet::AddHeadRecords(PropRecordList& list, bool add, const SetIds& ids) {
  // When the list already holds records, only the options group is added. For a row on its own the
  // title reads "Edit Plant Row".
  if (list.IsEmpty()) {
    const QString title = platform::FormatWithArg(
        platform::LoadString(add ? kAddFormatId : kEditFormatId), platform::LoadString(ids.nameId));
    list.Add(PropRecord(ids.title, title, kUITitle, QString(), QString()));
  }
  list.Add(GroupRecord(ids.optionsGroup, kOptionsId, ids.classId));
}

void PlantSet::AddOutlineAndKindRecords(PropRecordList& list, const SetIds& ids) const {
  list.Add(LineStylePropRecord(ids.lineStyle, lineStyle_, QStringLiteral("1,0,2")));
  list.Add(PropRecord(ids.explode, platform::LoadString(kExplodeId), kUIButton,
                      QStringLiteral("1,2"), QString()));
  list.Add(outlineprim::EditPointsRecord(ids.editPoints));
  list.Add(outlineprim::ShapeOptionsRecord(ids.shapeOptions));
  list.Add(CurveTypeRecord(ids.curveType, outline_->GetCommonPointKind()));
  list.Add(GroupRecord(ids.plantsGroup, kPlantsGroupId, ids.classId));
  // The label and the choices share one comma-separated string, label first, as in the curve
  // type's string.
  list.Add(PropRecord::InitIndex(
      ids.currentPlant, kinds_.GetCurrent(), kUIListBox,
      platform::LoadString(kCurrentPlantId) + QLatin1Char(',') + GetKindListItems().join(u','),
      QString(), 0));
  list.Add(PropRecord::InitInt(ids.enabled, kinds_.IsEnabled(kinds_.GetCurrent()) ? 1 : 0,
                               platform::LoadString(kEnabledId), kUICheckbox, QString(), 0));
  // Asked once for both calls, which lie on either side of the template records: symbols before,
  // legend after.
  const bool photo = IsPhotoEdition();
  if (photo) kinds_.AddPhotoSymbolRecords(list, ids.classId);
  kinds_.AddTemplateRecords(list, ids.templates, ids.classId);
  if (photo) kinds_.AddPhotoLegendRecords(list);
}

// Static, because DefaultList builds the class's list without any set to read from; the style and
// curve kind are therefore fixed values.
void PlantSet::AddClassOutlineRecords(PropRecordList& list, const SetIds& ids) {
  ViewMaterial::LineStyle style;
  style.Init(0, 2.0f, 1, kLineColour);
  list.Add(LineStylePropRecord(ids.lineStyle, style, QStringLiteral("1")));
  list.Add(outlineprim::EditPointsRecord(ids.editPoints));
  list.Add(outlineprim::ShapeOptionsRecord(ids.shapeOptions));
  list.Add(CurveTypeRecord(ids.curveType, 1));
}

// Shows a result of placement, so it reads 0 until a placement has set spacing_.
PropRecord PlantSet::SpacingRecord(int32_t id, int32_t labelId) const {
  return PropRecord(id, FormatValue(ValueKind::Length, spacing_, 1), kUIStatic,
                    platform::LoadString(labelId), QString());
}

void PlantSet::GetProps(PropRecordList& list) {
  AddHeadRecords(list, false, ids_);
  AddOwnRecords(list);
  AddOutlineAndKindRecords(list, ids_);
}

// The first handler that accepts the id ends the search, so the derived class can claim an id
// before the shared code sees it. Template ids come last.
void PlantSet::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (SetOwnProp(propertyId, text)) return;
  // Hortane Photo's symbol and legend records edit the current kind's plant.
  if (IsPhotoEdition() && kinds_.SetPhotoProp(propertyId, text, blocks)) {
    PlaceAgain();
  } else if (propertyId == ids_.curveType) {
    // Plants are placed again only when the helper reports success.
    if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob)) PlaceAgain();
  } else if (propertyId == ids_.currentPlant) {
    // Choosing another kind moves no plant; it only decides which template and enabled flag later
    // edits reach.
    kinds_.SetCurrent(ParsePropInt(text));
  } else if (propertyId == ids_.enabled) {
    kinds_.SetEnabled(kinds_.GetCurrent(), ParsePropInt(text) > 0);
    PlaceAgain();
  } else if (kinds_.SetTemplateProp(ids_.templates, propertyId, text, blocks)) {
    PlaceAgain();
  }
}

// Asks the derived class and the photo records before the templates, as SetProp does, so an id is
// read from the same owner that takes its edits.
void PlantSet::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (GetOwnProp(propertyId, out)) return;
  if (IsPhotoEdition() && kinds_.GetPhotoProp(propertyId, out, blocks)) return;
  if (propertyId == ids_.currentPlant)
    out = QString::number(kinds_.GetCurrent());
  else if (propertyId == ids_.enabled)
    out = QString::number(kinds_.IsEnabled(kinds_.GetCurrent()) ? 1 : 0);
  else if (propertyId == ids_.curveType)
    GetCurveTypeProp(*outline_, out, blocks, kUndoBlob);
  else
    kinds_.GetTemplateProp(ids_.templates, propertyId, out, blocks);
}

void PlantSet::SaveCurrentKind(PersistStream& stream) const {
  stream.WriteInt("CurPlant", kinds_.GetCurrent());
}

void PlantSet::LoadCurrentKind(PersistStream& stream) {
  int32_t current = kinds_.GetCurrent();
  // The present kind is passed as the fallback too, so a stream without the key leaves the choice
  // as it was.
  stream.ReadInt("CurPlant", current, current);
  kinds_.SetCurrent(current);
}

void PlantSet::SaveOutlineAndKinds(PersistStream& stream) {
  outline_->Save(stream);
  kinds_.Save(stream);
}

// Reads in the order SaveOutlineAndKinds writes; change both together. No plants are placed here,
// so the caller has to do that afterwards.
void PlantSet::LoadOutlineAndKinds(PersistStream& stream, bool multiCurve) {
  outline_->Load(stream);
  // Set after the load so that the caller's choice has the last word over whatever the outline
  // read.
  outline_->SetMultiCurve(multiCurve);
  kinds_.Load(stream);
}
