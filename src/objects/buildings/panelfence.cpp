/*
 * Keeps a fence made of one repeated panel model: it holds the line, the model and its size, and
 * builds the meshes from them. A change of model, size or part materials goes through
 * SetPanelModel, which takes new instances, fits them and ends in Rebuild; a new matrix goes to
 * Rebuild directly. Gates that come or go and a new elevation set rebuildRequest_, which Update
 * carries out. Gates are references looked up at each use and are refreshed after the fence is
 * built. Model instances go back only to the maker they came from.
 */
#include "objects/buildings/panelfence.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "objects/builders/panelrecords.h"
#include "objects/buildings/fenceline.h"
#include "objects/general/accessory.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what is paved on it.
constexpr int kSurfacePaving = 2;
// The view kinds whose picks use the simple pick shape.
constexpr int kPickPerspective = 1;
constexpr int kPickShapeKind = 4;

constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kNameId = 8339;          // "Panel Fence"
constexpr int kModelGroupId = 6228;    // "Model"
constexpr int kModelLabelId = 6329;    // "Model"
constexpr int kCategoryId = 5370;      // "Panel Fencing"
constexpr int kOptionsGroupId = 6229;  // "Options"
constexpr int kWidthId = 6425;         // "Width"
constexpr int kHeightId = 6303;        // "Height"
constexpr int kElevationId = 6289;     // "Elevation"
constexpr int kInfoGroupId = 1928;     // "Information"
constexpr int kLengthId = 6310;        // "Length"
constexpr int kMaterialsCategoryId = 6064;  // "Building"
constexpr int kMaterialsItemId = 8337;      // "Panel Fence"
constexpr int kLengthValueKind = 1;

QString Text(int id) { return platform::LoadString(id); }

QString TitleText(int formatId) {
  QString format = Text(formatId);
  return format.replace(QLatin1String("%s"), Text(kNameId));
}

QString ClassName() { return QStringLiteral("PanelFence"); }

PropRecord Group(int id, int labelId, bool open) {
  return PropRecord(id, Text(labelId), kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    ClassName());
}

PropRecord ModelRecord(const QString& path, int options) {
  return PropRecord::InitPicker(PanelFence::kPropModel, path, kUIModel, Text(kModelLabelId),
                                QString::fromLatin1(PanelFence::kModelFolder), Text(kCategoryId),
                                kClassPanelFence, options);
}

// A length whose slider spans the whole range.
PropPanel Length(int labelId, float minimum, float maximum) {
  return PropPanel::Number(labelId, ValueKind::Length).Sliders(minimum, maximum);
}


// A stored or edited number that is not finite keeps the value it replaces.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// ---- Gates.

PanelFenceGateLink::~PanelFenceGateLink() = default;

// Tests the class before asking for the link, so an object of another class is refused even if it
// implements the interface. A null control gives null, since a cast of null is null.
PanelFenceGateLink* AsPanelFenceGate(Control* control) {
  auto* object = dynamic_cast<Object*>(control);
  if (!object || object->GetClassId() != kClassPanelFenceGate) return nullptr;
  return dynamic_cast<PanelFenceGateLink*>(object);
}

// ---- Construction.

PanelFence::PanelFence(int id, uint32_t serial)
    : Object(id, serial),
      outline_(std::make_unique<Shape>(0)),
      fenceNumber_(GetAppServices()->NextRunningNumber()),
      pickNumber_(GetAppServices()->NextRunningNumber()) {
  outline_->SetMultiCurve(false);
  bounds_.Clear();
}

PanelFence::~PanelFence() {
  gates_.clear();
  overrides_.reset();
  ReleasePanelModels();
  fence_.Release();
  pick_.Release();
}

QString PanelFence::GetFenceModelName() const {
  return platform::CFormat("PanelFence%u", fenceNumber_);
}

QString PanelFence::GetPickModelName() const {
  return platform::CFormat("PanelFenceSel%u", pickNumber_);
}

AccessoryModelMaker* PanelFence::PanelMaker() const {
  // The instance goes back only to the maker it came from, and only while
  // that maker is still registered.
  if (panelMaker_ && panelMaker_ == GetMaker<AccessoryModelMaker>()) return panelMaker_;
  return nullptr;
}

Model* PanelFence::LivePanel() const { return panel_ && PanelMaker() ? panel_ : nullptr; }

AccessoryMaterials* PanelFence::Overrides() const { return overrides_.Get(); }

bool PanelFence::HasPartMaterials() const { return overrides_.HasAny(); }

// Hands back each instance only if its maker is still registered, but clears the pointers in
// either case, so a second call does nothing.
void PanelFence::ReleasePanelModels() {
  if (panel_) {
    if (AccessoryModelMaker* maker = PanelMaker()) maker->ReleaseModel(panel_);
  }
  panel_ = nullptr;
  panelMaker_ = nullptr;
  if (working_ && workingMaker_ && workingMaker_ == GetMaker<PanelFenceBodyMaker>())
    workingMaker_->ReleaseWorkingModel(working_);
  working_ = nullptr;
  workingMaker_ = nullptr;
}

// ---- Set-up.

void PanelFence::InitFromPoints(const std::vector<Point3>& points,
                                const PropRecordList& defaults) {
  // Zero asks the fit in SetPanelModel for the model's own size.
  width_ = 0.0f;
  height_ = 0.0f;
  elevation_ = Finite(defaults.GetFloat(kPropElevation, 0.0f), 0.0f);
  // The line has to be in place before SetPanelModel, which ends in a rebuild from it.
  outline_->SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine),
                          false);
  SetPanelModel(defaults.GetString(kPropModel, QString::fromLatin1(kDefaultModel)));
}

// The fence line is kept as one open curve of straight pieces, whatever the shape was. Without
// defaults the model and size stay and only the geometry is built again; with them SetPanelModel
// does the rebuild.
void PanelFence::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(false);
  outline_->SetClosed(false, false);
  outline_->SetPointKind(kPointLine, true);
  if (defaults) {
    width_ = 0.0f;
    height_ = 0.0f;
    elevation_ = Finite(defaults->GetFloat(kPropElevation, 0.0f), 0.0f);
    SetPanelModel(defaults->GetString(kPropModel, QString::fromLatin1(kDefaultModel)));
    return;
  }
  Rebuild();
}

// ---- The panel model.

void PanelFence::SetPanelModel(const QString& path) {
  const QString stored = MakePathRelative(path);
  // Override entries belong to one model, so they are dropped when the path differs, apart from
  // case, or when no panel is loaded. Setting the same path again keeps them, which is how
  // SetPartMaterials, SetProp and Load get new entries applied.
  const bool changed = modelPath_.isEmpty() || !panel_ ||
                       modelPath_.compare(stored, Qt::CaseInsensitive) != 0;
  if (changed && overrides_) overrides_->ClearEntries();
  modelPath_ = stored;

  // The new instances first, so that a model shared with the old ones
  // stays loaded.
  Model* oldPanel = panel_;
  // Read before panelMaker_ is overwritten below: PanelMaker compares that field with the
  // registered maker and would otherwise answer for the new instance.
  AccessoryModelMaker* oldPanelMaker = PanelMaker();
  Model* oldWorking = working_;
  PanelFenceBodyMaker* oldWorkingMaker = workingMaker_;

  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  panel_ = maker ? maker->TakeModel(stored, false) : nullptr;
  panelMaker_ = maker;
  if (panel_ && HasPartMaterials()) overrides_->ApplyTo(*panel_);

  PanelFenceBodyMaker* body = GetMaker<PanelFenceBodyMaker>();
  working_ = body ? body->TakeWorkingModel(stored, HasPartMaterials() ? overrides_.get() : nullptr)
                  : nullptr;
  workingMaker_ = body;

  if (oldPanel && oldPanelMaker) oldPanelMaker->ReleaseModel(oldPanel);
  if (oldWorking && oldWorkingMaker && oldWorkingMaker == GetMaker<PanelFenceBodyMaker>())
    oldWorkingMaker->ReleaseWorkingModel(oldWorking);

  PanelMeasure measure;
  // working_ is set only when body is, so body needs no test of its own. Without a working model
  // the fit gets a default PanelMeasure.
  if (working_) measure = body->MeasurePanel(*working_);
  // The sizes that come back replace the requested ones, so later calls start from the fitted size
  // unless they set it to 0 first.
  const PanelFit fit = FitPanelModel(measure, width_, height_);
  nativeWidth_ = fit.nativeWidth;
  nativeHeight_ = fit.nativeHeight;
  postWidth_ = fit.postWidth;
  width_ = fit.width;
  height_ = fit.height;
  if (working_) body->FitPanel(*working_, fit.root);
  Rebuild();
}

// ---- Rebuild.

void PanelFence::Rebuild() {
  outline_->SetPointKind(kPointLine, true);
  outline_->UpdateOutline(kSurfacePaving, elevation_, kFarValue, false, kFarValue);
  // During an update only the outline is kept current; EndUpdate calls this again, and then the
  // meshes are built.
  if (IsUpdating()) return;
  BuildGeometry();
  // Gates come after the geometry, because GetGateMatrix answers with the builtElevation_ that
  // BuildGeometry sets. The list is a copy, so a gate that adds or removes itself here does not
  // disturb the loop.
  for (PanelFenceGateLink* gate : LiveGates()) gate->RefreshOnFence();
  // After the gates: the requests their refresh made are dropped.
  rebuildRequest_ = false;
  UpdateIndex();
}

std::vector<PanelFenceGateLink*> PanelFence::LiveGates() const {
  std::vector<PanelFenceGateLink*> live;
  for (const ControlRef& ref : gates_) {
    if (PanelFenceGateLink* gate = AsPanelFenceGate(ref.Get())) live.push_back(gate);
  }
  return live;
}

std::vector<PanelGateOpening> PanelFence::GateOpenings() const {
  std::vector<PanelGateOpening> openings;
  for (PanelFenceGateLink* gate : LiveGates()) {
    OutlineAttachment attachment;
    if (!gate->GetFenceAttachment(attachment)) continue;
    openings.push_back({attachment.pointId, attachment.position, gate->GetGateWidth()});
  }
  return openings;
}

void PanelFence::BuildGeometry() {
  ++buildCount_;
  std::vector<Point3> line;
  std::vector<int32_t> ids;
  if (!outline_->curves.empty()) {
    // The ids go alongside the world points one for one, so that an opening's pointId can be
    // matched to the segment it starts.
    for (const CurvePoint& point : outline_->curves[0]->points) {
      Point3 p = point.position;
      outline_->xform.TransformPoints(&p, 1);
      line.push_back(p);
      ids.push_back(point.id);
    }
  }
  layout_ = LayoutPanelFence(line, ids, width_, height_, postWidth_, GateOpenings());
  planLength_ = layout_.planLength;
  // Kept apart from elevation_, which may change before the next rebuild; gates placed meanwhile
  // must fit the meshes as they stand.
  builtElevation_ = elevation_;

  bounds_.Clear();
  const bool fence = fence_.Sync(GetFenceModelName(), false);
  const bool pick = pick_.Sync(GetPickModelName(), false);
  if (PanelFenceBodyMaker* maker = fence_.Live()) {
    // A working model from an earlier maker is not handed to the present one; the fence mesh is
    // then not built here.
    if (fence && working_ && workingMaker_ == maker)
      maker->BuildFence(*fence_.GetModel(), *working_, layout_, width_, height_, elevation_);
    if (pick && pick_.Live()) maker->BuildPick(*pick_.GetModel(), layout_, elevation_);
    fence_.GetBounds(bounds_);
  }
  if (!bounds_.IsValid()) {
    // Without built meshes the fence stands for the box of its pick shape.
    for (size_t i = 0; i < layout_.pickPoints.size(); ++i) {
      const Point3& p = layout_.pickPoints[i];
      bounds_.Extend(Point3(p.x, p.y + elevation_, p.z));
      bounds_.Extend(Point3(p.x, layout_.pickHeights[i] + elevation_, p.z));
    }
  }
  // With no pick points either, the outline's own points give the box. An outline without points
  // leaves it invalid, which GetAnchor allows for.
  if (!bounds_.IsValid())
    for (const Point3& p : outline_->outline.points) bounds_.Extend(p);
}

// Passes each live gate its own matrix again, so that the gate's SetMatrix runs once more on the
// changed line. The point and curve edits below call it last, after the base class has altered the
// points.
void PanelFence::RefitGates() {
  for (PanelFenceGateLink* gate : LiveGates()) {
    Object& object = gate->AsObject();
    object.SetMatrix(object.GetMatrix());
  }
}

// ---- Gates.

void PanelFence::AddGate(Object& gate) {
  const ControlRef ref(&gate);
  if (std::find(gates_.begin(), gates_.end(), ref) != gates_.end()) return;
  gates_.push_back(ref);
  // Nothing is built here: Update acts on the request, so several gates added in a row cost one
  // rebuild. While the fence or the gate is updating no request is made.
  if (!IsUpdating() && !gate.IsUpdating()) rebuildRequest_ = true;
}

void PanelFence::RemoveGate(Object& gate) {
  const auto found = std::find(gates_.begin(), gates_.end(), ControlRef(&gate));
  if (found == gates_.end()) return;
  gates_.erase(found);
  if (!IsUpdating() && !gate.IsUpdating()) rebuildRequest_ = true;
}

// Finds the segment by the id of its first point, so the last point, which starts none, is
// refused. On failure out is the identity and the result false. The height factor is the ratio to
// the model's own height: 72 over 48 stretches by 1.5.
bool PanelFence::GetGateMatrix(Matrix4& out, OutlineAttachment& attachment, float w,
                               float nw) const {
  out = Matrix4();
  const int i = outline_->FindPointById(attachment.pointId);
  if (i < 0 || i >= outline_->CountPoints() - 1 || outline_->curves.empty()) return false;
  const Curve& curve = *outline_->curves[0];
  if (i + 1 >= curve.Count()) return false;
  Point3 p0 = curve.points[i].position;
  Point3 p1 = curve.points[i + 1].position;
  outline_->xform.TransformPoints(&p0, 1);
  outline_->xform.TransformPoints(&p1, 1);
  out = PanelGateMatrix(p0, p1, attachment.position, w, nw, height_ / nativeHeight_,
                        builtElevation_);
  return true;
}

// Adds the attached and indexed gates to the targets, for index -1 only. One that is already there
// is not added again, or it would be handled twice.
void PanelFence::TransferAttached(std::vector<Object*>& targets, int index) {
  if (index != -1) return;
  for (PanelFenceGateLink* gate : LiveGates()) {
    Object& object = gate->AsObject();
    OutlineAttachment attachment;
    if (!IsIndexed(&object) || !gate->GetFenceAttachment(attachment)) continue;
    if (std::find(targets.begin(), targets.end(), &object) == targets.end())
      targets.push_back(&object);
  }
}

// ---- Object operations.

void PanelFence::Update() {
  // Returns before the request is looked at, so it stays set through a walkthrough and is carried
  // out at a later Update.
  if (Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) return;
  if (HasFlags(kObjectRaisedChanged)) rebuildRequest_ = true;
  if (rebuildRequest_) Rebuild();
}

void PanelFence::AddToRenderBatch(RenderBatch& batch) {
  if (fence_.Live()) batch.AddModel(*fence_.GetModel());
}

void PanelFence::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // In this view the line itself can be hit too; the limit passed is the square of the 8 pixels.
  // The pick shape is tested afterwards whether or not the line was hit.
  if (context.viewKind == kPickPerspective) {
    Point3 onLine;
    int segment = 0;
    // Within 8 pixels on screen.
    const float distance = outline_->outline.PickDistance(context, onLine, segment, 64.0f);
    if (distance < kFarValue)
      context.ReportHit(this, onLine, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  if (context.viewKind == kPickPerspective || context.viewKind == kPickShapeKind)
    pick_.Pick(context, *this);
  else
    fence_.Pick(context, *this);
}

bool PanelFence::GetScreenRect(ScreenRect& out, int) { return fence_.GetScreenRect(out); }

PanelRequest PanelFence::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void PanelFence::CollectResources(std::vector<Resource*>& list) {
  if (PanelFenceBodyMaker* maker = fence_.Live()) maker->CollectResource(*fence_.GetModel(), list);
  for (PanelFenceGateLink* gate : LiveGates()) gate->AsObject().CollectResources(list);
}

void PanelFence::ReplaceModel(Model* model, const QString& newPath) {
  AccessoryModelMaker* maker = PanelMaker();
  if (!model || !panel_ || !maker || !maker->IsSourceOf(*model, *panel_)) return;
  // Unlike SetPanelModel, this gives the old instance back first. With panel_ null, SetPanelModel
  // takes the model as changed even under the same path, so the override entries are cleared, and
  // the zero sizes ask for the new model's own.
  maker->ReleaseModel(panel_);
  panel_ = nullptr;
  panelMaker_ = nullptr;
  width_ = 0.0f;
  height_ = 0.0f;
  SetPanelModel(newPath);
}

void PanelFence::AddToLightmap(LMapMgr& builder) { fence_.AddToLightmap(builder); }

void PanelFence::ClearLightmaps() { fence_.ClearLightmaps(); }

int PanelFence::EndUpdate() {
  // The base ends its update first, otherwise Rebuild would still see IsUpdating and stop after
  // the outline. With an outer update still open it does stop there.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void PanelFence::GetAnchor(Point3& out) const {
  out = bounds_.IsValid() ? bounds_.Center() : Point3();
  // The elevation, not the middle of the box, because a vertical Move adds its offset to the
  // anchor's y to get the new elevation.
  out.y = elevation_;
}

void PanelFence::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                      bool vertical, bool snap) {
  if (vertical) {
    // An anchor y of 12 and an offset of 6 give an elevation of 18. The matrix goes back to start,
    // so a vertical move does not shift the fence sideways.
    const float elevation = anchor.y + offset.y;
    if (std::isfinite(elevation)) elevation_ = elevation;
    if (snap && std::fabs(elevation_) < kElevationSnap) elevation_ = 0.0f;
    SetMatrix(start);
    return;
  }
  // The offset counts from the start matrix, not from the present one, so repeated calls with the
  // same start do not add up.
  Matrix4 moved = start;
  moved.AddTranslation(offset);
  SetMatrix(moved);
}

void PanelFence::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

int32_t PanelFence::InsertSubObject(const Point3& position, int32_t segmentId,
                                    std::vector<uint8_t>* saved) {
  const int32_t id = Object::InsertSubObject(position, segmentId, saved);
  RefitGates();
  return id;
}

void PanelFence::RestoreSubObject(const std::vector<uint8_t>& saved) {
  Object::RestoreSubObject(saved);
  RefitGates();
}

void PanelFence::DeleteSubObjects(const std::vector<int32_t>& ids,
                                  std::vector<std::vector<uint8_t>>* saved) {
  Object::DeleteSubObjects(ids, saved);
  RefitGates();
}

void PanelFence::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  Object::RestoreCurves(saved);
  RefitGates();
}

void PanelFence::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddToMaterialsList(kMaterialsCategoryId, kMaterialsItemId, modelPath_,
                                        planLength_, kLengthValueKind, 0);
}

// ---- Part materials.

void PanelFence::GetPartMaterials(MaterialOverrides& out) const {
  overrides_.Copy(LivePanel(), out);
}

void PanelFence::SetPartMaterials(const MaterialOverrides& list) {
  // The model is set again only when Take returns true; both instances are then replaced by ones
  // that carry the new entries.
  if (overrides_.Take(LivePanel(), list)) SetPanelModel(modelPath_);
}

// ---- Properties.

const PropTable<PanelFence>& PanelFence::Props() {
  using Row = PropRow<PanelFence>;
  // The panel's size is set by hand (SetProp): a size that is not a
  // positive number is refused, and a new one fits the model anew. A
  // number that is not finite keeps the fence's value.
  static const PropTable<PanelFence> table(
      {Row::Record(kPropModelGroup,
                   [](const PanelFence*) { return Group(kPropModelGroup, kModelGroupId, true); }),
       // Set and read by hand with the model's materials.
       Row::Record(kPropModel, [](const PanelFence* fence) {
         return fence ? ModelRecord(fence->modelPath_, kPartMaterialsOption)
                      : ModelRecord(QString::fromLatin1(kDefaultModel), 0);
       }),
       Row::Record(kPropOptionsGroup, [](const PanelFence*) {
         return Group(kPropOptionsGroup, kOptionsGroupId, true);
       }),
       Row::Field(kPropWidth, "Width", &PanelFence::width_)
           .Limits(PropFinite(24.0f, 144.0f))
           .Panel(Length(kWidthId, 24.0f, 144.0f).ObjectOnly()),
       Row::Field(kPropHeight, "Height", &PanelFence::height_)
           .Limits(PropFinite(12.0f, 240.0f))
           .Panel(Length(kHeightId, 12.0f, 240.0f).ObjectOnly()),
       Row::Field(kPropElevation, "Elevation", &PanelFence::elevation_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(Length(kElevationId, 0.0f, 360.0f))
           .Changed([](PanelFence& fence) { fence.rebuildRequest_ = true; }),
       Row::Record(kPropEditPoints, FenceEditPointsRecord<PanelFence>),
       Row::Record(kPropShapeOptions,
                   FixedRecord<PanelFence, kPropShapeOptions, kUIShapeOptions, "">),
       // The rest for the object only.
       Row::Record(kPropCurveCommands, FixedRecord<PanelFence, kPropCurveCommands, kUICurveCmds,
                                                   "1", "", RecordShown::kObject>),
       Row::Record(kPropInfoGroup, [](const PanelFence* fence) {
         return fence ? Group(kPropInfoGroup, kInfoGroupId, false) : PropRecord();
       }),
       Row::Record(kPropLength, [](const PanelFence* fence) {
         if (!fence) return PropRecord();
         const float length = fence->outline_->outline.planLength;
         return PropRecord(kPropLength, FormatValue(ValueKind::Length, length, 0), kUIStatic,
                           Text(kLengthId), QString());
       })},
      {.order = {"Elevation", "Width", "Height"}});
  return table;
}

PropRecordList& PanelFence::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
  Props().AddDefaultRecords(list);
  return list;
}

void PanelFence::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  Props().AddRecords(*this, list);
}

void PanelFence::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropModel) {
    Props().Get(*this, propertyId, out);
    return;
  }
  out = modelPath_;
  // The size travels with the material entries, so that SetProp can bring back model, materials
  // and size from one value.
  if (AccessoryMaterials* overrides = blocks ? Overrides() : nullptr)
    overrides->ToBlob(*blocks, Point3(width_, height_, 1.0f));
}

void PanelFence::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  const float value = ParsePropFloat(text);
  switch (propertyId) {
    case kPropModel: {
      // A newly chosen model starts at its own size; a size kept from the earlier model would
      // stretch it.
      width_ = 0.0f;
      height_ = 0.0f;
      if (blocks) {
        // The model at its own size first, then the stored overrides and
        // sizes of the value (an undo brings the earlier model back whole).
        SetPanelModel(text);
        // The call above may clear the entries for a changed path, so the stored ones are read
        // after it. The call below then sees the same path, keeps them while a panel is loaded,
        // and fits the stored size.
        if (AccessoryMaterials* overrides = Overrides()) {
          // The trailing size is read even from a value without entries.
          Point3 size(width_, height_, 1.0f);
          overrides->FromBlob(*blocks, size);
          if (std::isfinite(size.x) && size.x >= 0.0f) width_ = size.x;
          if (std::isfinite(size.y) && size.y >= 0.0f) height_ = size.y;
        }
      }
      SetPanelModel(text);
      return;
    }
    case kPropWidth:
    case kPropHeight: {
      // A size that is not a positive number would leave no panel to walk.
      if (!std::isfinite(value) || value < 0.0f) return;
      (propertyId == kPropWidth ? width_ : height_) = value;
      SetPanelModel(modelPath_);
      return;
    }
    case kPropElevation:
      // Not a number: the fence stays as it is, without a rebuild.
      if (!std::isfinite(value)) return;
      break;
    default:
      break;
  }
  // A new elevation sets rebuildRequest_ through its row, so the meshes follow at the next Update.
  Props().Set(*this, propertyId, text);
}

// ---- Keys.

void PanelFence::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Model", modelPath_);
  Props().Save(*this, stream);
  outline_->Save(stream);
  overrides_.Save(stream);
}

void PanelFence::Load(PersistStream& stream) {
  Object::Load(stream);
  QString path;
  stream.ReadPath("Model", path, QString::fromLatin1(kDefaultModel));
  Props().Load(*this, stream);
  // Negative sizes from a damaged file fall back to the model's own.
  if (!(width_ >= 0.0f)) width_ = 0.0f;
  if (!(height_ >= 0.0f)) height_ = 0.0f;
  outline_->Load(stream);
  outline_->SetMultiCurve(false);
  // The outline and the sizes must be loaded by now, because this fits the panel and rebuilds. It
  // also has to come before the overrides, which are loaded against the live panel.
  SetPanelModel(path);
  bool custom = false;
  stream.ReadBool("CustMats", custom, false);
  // The second call puts the loaded entries onto fresh instances; the path is unchanged, so it
  // does not clear them while a panel is loaded.
  if (custom && overrides_.Load(LivePanel(), stream)) SetPanelModel(path);
}

namespace {
CreatorPanelFence gPanelFenceCreator;
}  // namespace

// The creator is a static object, so callers get a pointer they must not delete.
ControlCreator* GetCreatorPanelFence() { return &gPanelFenceCreator; }
