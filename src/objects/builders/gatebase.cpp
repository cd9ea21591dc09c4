/*
 * Holds what gate objects share: a model borrowed from a registered maker, part materials laid
 * over it, and an attachment to a host object. Drawing, picking and lightmap work is passed to the
 * maker through Maker(), which gives null once the lending maker is no longer the registered one,
 * so the model is then left alone. AttachTo picks a host among candidates, while AddToIndex and
 * RemoveFromIndex take up and leave the host as the gate enters and leaves the index. Leaf gates
 * add a hinge side and an opening angle.
 */
#include "objects/builders/gatebase.h"

#include <cmath>

#include "core/objectiterator.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"

namespace {

constexpr int kGateOptionsId = 6229;  // "Options"
constexpr int kGateModelId = 6329;    // "Model"
// The ids every class of the base gives its options group and its model.
constexpr int kGateGroupRecord = 3;
constexpr int kGateModelRecord = 4;

}  // namespace

// ---- Life cycle.

GateBase::GateBase(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

GateBase::~GateBase() {
  // The part materials go first, while the model is still held.
  overrides_.reset();
  ReleaseModel();
}

// ---- The model.

AccessoryModelMaker* GateBase::Maker() const {
  // The model goes back only to the maker it came from, and only while
  // that maker is still registered.
  if (maker_ && maker_ == GetMaker<AccessoryModelMaker>()) return maker_;
  return nullptr;
}

// Swaps the current model for the one asked for. The returned maker tells only that one is
// registered, not that model_ is set. With none registered, model_ becomes null and the old
// pointer is dropped without a release.
AccessoryModelMaker* GateBase::TakeModel(const QString& stored) {
  AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>();
  Model* previous = model_;
  // Asked before maker_ changes below; afterwards Maker() would answer for the new maker, and the
  // old model could go to one that never lent it.
  AccessoryModelMaker* previousMaker = Maker();
  model_ = maker ? maker->TakeModel(stored, false) : nullptr;
  if (previous && previousMaker) previousMaker->ReleaseModel(previous);
  maker_ = maker;
  return maker;
}

// Clearing both pointers makes a second call do nothing. If the lending maker is gone, the model
// is just forgotten.
void GateBase::ReleaseModel() {
  if (model_) {
    if (AccessoryModelMaker* maker = Maker()) maker->ReleaseModel(model_);
  }
  model_ = nullptr;
  maker_ = nullptr;
}

void GateBase::AddToRenderBatch(RenderBatch& batch) {
  if (model_ && Maker()) batch.AddModel(*model_);
}

void GateBase::HitTest(PickContext& context) {
  if (model_ && Maker() && context.Accepts(this)) PickModel(context);
}

// Repeats the model checks of HitTest but not the Accepts test, which a direct caller has to make
// itself.
void GateBase::PickModel(PickContext& context) {
  AccessoryModelMaker* maker = Maker();
  if (!model_ || !maker) return;
  const float before = context.bestDistance;
  maker->Pick(*model_, context, *this, false);
  // The context carries one best distance for the whole pick, so only a strict drop during this
  // call means the gate is nearest so far. A hit at an equal distance leaves the earlier object
  // reported.
  if (context.bestDistance < before) context.ReportObject(this);
}

bool GateBase::GetScreenRect(ScreenRect& out, int) {
  AccessoryModelMaker* maker = Maker();
  return model_ && maker && maker->GetScreenRect(*model_, out);
}

void GateBase::CollectResources(std::vector<Resource*>& list) {
  if (AccessoryModelMaker* maker = Maker(); maker && model_) maker->CollectResource(*model_, list);
}

void GateBase::AddToLightmap(LMapMgr& builder) {
  if (AccessoryModelMaker* maker = Maker(); maker && model_) maker->AddToLightmap(*model_, builder);
}

void GateBase::ClearLightmaps() {
  if (AccessoryModelMaker* maker = Maker(); maker && model_) maker->ClearLightmaps(*model_);
}

PanelRequest GateBase::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

// ---- Part materials.

AccessoryMaterials* GateBase::Overrides() const { return overrides_.Get(); }

bool GateBase::HasPartMaterials() const { return overrides_.HasAny(); }

// The part material calls pass this on, so overrides_ gets null instead of a model whose maker is
// gone.
Model* GateBase::LiveModel() const { return model_ && Maker() ? model_ : nullptr; }

bool GateBase::TakePartMaterials(const MaterialOverrides& list) {
  return overrides_.Take(LiveModel(), list);
}

void GateBase::CopyPartMaterials(MaterialOverrides& out) const {
  overrides_.Copy(LiveModel(), out);
}

void GateBase::SavePartMaterials(PersistStream& stream) const { overrides_.Save(stream); }

bool GateBase::LoadPartMaterials(PersistStream& stream) {
  return overrides_.Load(LiveModel(), stream);
}

// ---- Loading.

void GateBase::ResolveLoadedHost(PersistStream& stream, OutlineAttachment& stored) {
  Control* host = stored.host.IsNone() ? nullptr : stream.LookupLoadedControl(stored.host);
  // A host that the lookup does not find becomes an empty reference; the other attachment fields
  // stay as loaded.
  stored.host = host ? ControlRef(host) : ControlRef();
}

Point3 GateBase::FiniteTranslation(const Matrix4& matrix) {
  const Point3 t = matrix.GetTranslation();
  // One bad coordinate discards the whole translation: (5, NaN, 2) gives a default point, not one
  // with only y replaced.
  if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) return Point3();
  return t;
}

// ---- The host.

void GateBase::AttachTo(const Point3& point, int snapMode, float maxDistance,
                        const std::vector<Object*>* candidates) {
  // The earlier host is given up before the search, so finding nothing leaves the gate without a
  // host.
  Detach();
  std::vector<Object*> all;
  // A null list means the whole scene, an empty one no candidates. The vector is declared outside
  // this block because candidates points at it during the loop below.
  if (!candidates) {
    SceneObjectIterator it;
    while (Object* object = it.Next()) all.push_back(object);
    candidates = &all;
  }
  float best = maxDistance;
  OutlineAttachment kept;
  bool found = false;
  for (Object* candidate : *candidates) {
    OutlineAttachment attachment;
    float score = 0.0f;
    if (!candidate || !FindHostPoint(*candidate, point, snapMode, attachment, score)) continue;
    // Strictly less: with maxDistance 10, scores of 12, 7 and 7 select the second candidate. A
    // score of exactly maxDistance is refused, and the first of equals wins.
    if (score < best) {
      best = score;
      kept = attachment;
      found = true;
    }
  }
  // Attaching waits until the loop is over, so only the winner is ever joined.
  if (found) AttachToHost(kept);
}

// Leaves the host and also forgets which one it was; the remaining attachment fields are not
// touched.
void GateBase::Detach() {
  LeaveHost();
  attachment_.host = ControlRef();
  attachment_.pointId = 0;
}

void GateBase::AddToIndex() {
  Object::AddToIndex();
  // A copy: attaching detaches first, which clears the object's own.
  const OutlineAttachment copy = attachment_;
  AttachToHost(copy);
}

void GateBase::RemoveFromIndex() {
  Object::RemoveFromIndex();
  // Not Detach, which would clear the host reference that AddToIndex attaches from when the gate
  // returns to the index.
  LeaveHost();
}

// ---- Panel records.

PropRecord GateBase::OptionsGroupRecord(const QString& className) {
  return PropRecord(kGateGroupRecord, platform::LoadString(kGateOptionsId), kUIGroup,
                    QStringLiteral("1"), className);
}

PropRecord GateBase::LibraryModelRecord(const QString& path, const QString& folder,
                                        const QString& category, int classId, int param) {
  return PropRecord::InitPicker(kGateModelRecord, path, kUIModel,
                                platform::LoadString(kGateModelId), folder, category, classId,
                                param);
}

// ---- The leaves.

void LeafGate::BakeTransform(const Matrix4& matrix) {
  switchHingeSide_ = !switchHingeSide_;
  // The new matrix stands on the right, so it acts after the transform the gate already has, as
  // the facing matrix follows the scaling in the tube code.
  SetMatrix(GetMatrix() * matrix);
}

int LeafGate::EndUpdate() {
  const int count = Object::EndUpdate();
  // Placement is refreshed after the base class has ended its update, whatever count it returns.
  UpdatePlacement();
  return count;
}

void LeafGate::Flip() {
  // An angle of 90 becomes -90, so the leaves open to the other side; a closed gate at 0 stays
  // closed. SwingLeaves has to follow for the new angle to take effect.
  openAngle_ = -openAngle_;
  SwingLeaves();
}
