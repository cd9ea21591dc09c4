/*
 * Keeps a gate model fixed to a point on a fence's line and turns its leaves about their hinges.
 * The attachment, width and open angle are the state that counts; the root matrix, leaf matrices
 * and texture are worked out from them and the fence. Picking a model measures it and finds its
 * leaves, then UpdatePlacement asks the fence for the matrix, swings the leaves and requests a new
 * build. Width and angle must therefore be settled before a placement. Loading, property edits and
 * attaching to another fence end in that same step.
 */
#include "objects/buildings/fencegate.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/buildings/fence.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kGateNameId = 6448;      // "Fence Gate"
constexpr int kGatesCategoryId = 5312;     // "Fence Gates"
constexpr int kBuildingCategoryId = 6064;  // "Building"
constexpr int kGateItemId = 6081;          // "Fence Gate"

constexpr float kDefaultWidth = 36.0f;
// The byte block of the model property that carries the gate's width.
constexpr int kWidthBlock = 0;
// Radians in one degree, so an open angle of 90 becomes about 1.5708.
constexpr float kDegrees = 0.017453292f;
// The smallest x extent a model counts with.
constexpr float kMinNativeWidth = 1.0f;
// A width this close to 0 is "not set": the model's own width is taken.
constexpr float kUnsetWidth = 0.00001f;

// Null until a registration is made. The pointer is borrowed: nothing here deletes it, so whoever
// registers the parts must keep them alive while gates use them.
FenceGateParts* gParts = nullptr;

QString Text(int id) { return platform::LoadString(id); }

QString ClassName() { return QStringLiteral("FenceGate"); }

PropRecord GateModelPicker(const QString& path) {
  return GateBase::LibraryModelRecord(path, QString::fromLatin1(FenceGate::kModelFolder),
                                      Text(kGatesCategoryId), kClassFenceGate, 0);
}

// Keeps NaN and infinity out of the width and angle, from which the leaf matrices are calculated.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// A swing about the line x = hinge: the leaf scaled to the width, its
// hinge moved to the origin, turned, and moved back.
Matrix4 Swing(float scaleX, float hinge, float radians) {
  Matrix4 m;
  m.SetScaleDiagonal(scaleX, 1.0f, 1.0f);
  // Adding hinge brings the edge at x = -hinge to the origin, so that is the edge that stays
  // still. With a width of 36 and a hinge of 18, the edge at -18 goes to 0, turns in place and
  // returns to -18. The scale comes first because hinge is measured in the final width.
  m.AddTranslationXYZ(hinge, 0.0f, 0.0f);
  m.RotateY(radians);
  m.AddTranslationXYZ(-hinge, 0.0f, 0.0f);
  return m;
}

// A model 48 wide in a gate of width 36 is scaled by 0.75. SetGateModel never leaves a native
// width below 1, so the fallback of 1 only serves callers that pass their own numbers to the
// public swing functions.
float ScaleOf(float width, float nativeWidth) {
  return nativeWidth > 0.0f ? width / nativeWidth : 1.0f;
}

}  // namespace

FenceGateParts::~FenceGateParts() = default;

FenceGateParts* GetFenceGateParts() { return gParts; }

// Hands back the former registration so that a caller can put it back afterwards; null removes the
// current one.
FenceGateParts* SetFenceGateParts(FenceGateParts* parts) {
  FenceGateParts* previous = gParts;
  gParts = parts;
  return previous;
}

// ---- Life cycle.

FenceGate::FenceGate(int id, uint32_t serial) : LeafGate(id, serial) {}

FenceGate::~FenceGate() {
  // The gate must leave the fence's list before the host reference is cleared, since GetFence
  // finds the fence through that reference.
  if (Fence* fence = GetFence()) fence->RemoveGate(*this);
  attachment_.host = ControlRef();
  attachment_.pointId = 0;
}

Fence* FenceGate::GetFence() const {
  Control* control = attachment_.host.Get();
  if (!control || !control->IsKindOf(kClassFence)) return nullptr;
  return dynamic_cast<Fence*>(control);
}

Object* FenceGate::GetHost() const { return GetFence(); }

const OutlineAttachment* FenceGate::GetFenceAttachment() const {
  return IsAttached() ? &attachment_ : nullptr;
}

// ---- Set-up and placement.

void FenceGate::Setup(const QString& path, const Point3&, float width, float openAngle,
                      bool switchHingeSide) {
  // All three values are set before the model is taken, because SetGateModel places the gate and
  // swings the leaves with them. A width of 0 passes through here and becomes the model's own
  // width there.
  width_ = Finite(width, width_);
  openAngle_ = Finite(openAngle, openAngle_);
  switchHingeSide_ = switchHingeSide;
  SetGateModel(path, true);
}

void FenceGate::SetGateModel(const QString& path, bool refresh) {
  path_ = MakePathRelative(path);
  AccessoryModelMaker* maker = TakeModel(path_);

  // Everything learned from the previous model is reset first, so a file that gives no model
  // leaves a one-leaf gate with native width 1 and plain rest matrices.
  nativeWidth_ = kMinNativeWidth;
  leftRest_ = Matrix4();
  rightRest_ = Matrix4();
  double_ = false;
  if (model_) {
    maker->PrepareModel(*model_);
    const BoundingBox box = maker->GetBounds(*model_, false);
    if (box.IsValid()) nativeWidth_ = std::max(box.Size().x, kMinNativeWidth);
    if (FenceGateParts* parts = GetFenceGateParts()) {
      if (parts->FindLeaves(*model_, leftRest_, rightRest_)) {
        double_ = true;
      } else {
        // A one-leaf model has no part of its own to turn, so the whole model becomes a named part
        // under a new root. The root can then carry the placement while the part carries the
        // swing.
        parts->WrapSingleLeaf(*model_);
        leftRest_ = Matrix4();
      }
    }
    maker->PlaceModel(*model_, root_, true);
  }
  // Has to follow the measuring above. A width of 0 with a model 48 wide becomes 48, while a width
  // of 36 stays and the model is scaled to it.
  if (std::fabs(width_) < kUnsetWidth) width_ = nativeWidth_;
  if (refresh) UpdatePlacement();
}

// Width 36 at 30 degrees gives a hinge of 18 and about 0.524 radians, which holds the edge at x =
// -18. Switched, both signs turn: the edge at +18 is held and the leaf still opens to the same
// side of the fence.
Matrix4 FenceGate::SingleLeafSwing(float width, float nativeWidth, float degrees,
                                   bool switchSide) {
  float hinge = width * 0.5f;
  float radians = degrees * kDegrees;
  if (switchSide) {
    hinge = -hinge;
    radians = -radians;
  }
  return Swing(ScaleOf(width, nativeWidth), hinge, radians);
}

Matrix4 FenceGate::LeftLeafSwing(float width, float nativeWidth, float degrees) {
  return Swing(ScaleOf(width, nativeWidth), width * 0.5f, degrees * kDegrees);
}

// Mirrors the left leaf in both hinge and angle, so the two leaves part in the middle and open to
// the same side.
Matrix4 FenceGate::RightLeafSwing(float width, float nativeWidth, float degrees) {
  return Swing(ScaleOf(width, nativeWidth), -width * 0.5f, -degrees * kDegrees);
}

// Each matrix is built anew from the rest matrix, width and angle, so repeated calls do not add
// up. The hinge side is used only for a one-leaf gate; a double gate ignores it.
void FenceGate::SwingLeaves() {
  FenceGateParts* parts = GetFenceGateParts();
  if (!model_ || !parts || !Maker()) return;
  if (double_) {
    parts->SetPartMatrix(*model_, QString::fromLatin1(FenceGateParts::kLeftLeafPart),
                         leftRest_ * LeftLeafSwing(width_, nativeWidth_, openAngle_));
    parts->SetPartMatrix(*model_, QString::fromLatin1(FenceGateParts::kRightLeafPart),
                         rightRest_ * RightLeafSwing(width_, nativeWidth_, openAngle_));
  } else {
    parts->SetPartMatrix(
        *model_, QString::fromLatin1(FenceGateParts::kSingleLeafPart),
        leftRest_ * SingleLeafSwing(width_, nativeWidth_, openAngle_, switchHingeSide_));
  }
}

// The matrix is kept even when there is no model, because Save and the substitute bounds read it.
void FenceGate::SetRoot(const Matrix4& matrix) {
  root_ = matrix;
  if (AccessoryModelMaker* maker = Maker(); maker && model_) maker->PlaceModel(*model_, root_, true);
}

void FenceGate::RequestFenceRebuild(Fence& fence) {
  // A listed gate asks its fence for a new build (the fence itself skips
  // the request while either of them is inside an update); an unlisted one
  // is not cut into the fence, so there is nothing to rebuild for it.
  const ControlRef self(this);
  const std::vector<ControlRef>& gates = fence.GetGates();
  if (std::find(gates.begin(), gates.end(), self) != gates.end()) fence.AddGate(*this);
}

void FenceGate::UpdatePlacement() {
  Fence* fence = GetFence();
  if (!fence) return;
  Matrix4 placed;
  // When the fence can give no place, the gate keeps its former matrix and no rebuild is
  // requested.
  if (!fence->GetGateMatrix(placed, attachment_, width_)) return;
  SetRoot(placed);
  SwingLeaves();
  if (FenceGateParts* parts = GetFenceGateParts(); parts && model_ && Maker())
    parts->SetTexture(*model_, fence->GetTexture());
  // Asked for last, when the gate already has its new place. Inside an update the request is left
  // out.
  if (!IsUpdating()) RequestFenceRebuild(*fence);
  SetFlags(kObjectTransientMarks, false);
  UpdateIndex();
}

bool FenceGate::AttachToFence(const OutlineAttachment& given) {
  Fence* old = GetFence();
  OutlineAttachment attachment = given;
  Control* control = attachment.host.Get();
  Fence* fence = control && control->IsKindOf(kClassFence) ? dynamic_cast<Fence*>(control)
                                                            : nullptr;
  if (!fence) return false;
  Matrix4 placed;
  if (!fence->GetGateMatrix(placed, attachment, width_)) return false;
  // Fence and place are both checked before this point, so a failed attach leaves the gate on its
  // old fence. The new attachment is stored before AddGate, so the fence receives a gate that
  // already names it.
  Detach();
  attachment_ = attachment;
  SetRoot(placed);
  fence->AddGate(*this);
  // A different fence brings its own texture, so the full placement runs. The result is then
  // checked against GetFence, in case the gate no longer belongs to that fence.
  if (fence != old) {
    UpdatePlacement();
    return GetFence() == fence;
  }
  return true;
}

// ---- Attaching.

bool FenceGate::FindHostPoint(Object& candidate, const Point3& point, int snapKinds,
                              OutlineAttachment& found, float& distance) {
  if (!candidate.IsKindOf(kClassFence)) return false;
  auto* fence = dynamic_cast<Fence*>(&candidate);
  if (!fence) return false;
  distance = fence->FindGatePoint(point, &found, snapKinds, nullptr);
  // True says only that the candidate is a fence. Whether a point was found shows in the distance,
  // which is kNothingFound if there was none.
  return true;
}

void FenceGate::LeaveHost() {
  if (Fence* fence = GetFence()) fence->RemoveGate(*this);
}

void FenceGate::SetMatrix(const Matrix4& matrix) {
  Matrix4 placed = matrix;
  if (Fence* fence = GetFence()) {
    OutlineAttachment attachment;
    // On a fence only the position of the given matrix matters; its rotation is replaced by the
    // fence's matrix. If no point is found, the gate takes the matrix as given and keeps its
    // attachment.
    if (fence->FindGatePoint(matrix.GetTranslation(), &attachment, 0, nullptr) < kNothingFound) {
      attachment_ = attachment;
      Matrix4 onFence;
      if (fence->GetGateMatrix(onFence, attachment_, width_)) placed = onFence;
      if (!IsUpdating()) RequestFenceRebuild(*fence);
    }
  }
  SetRoot(placed);
  UpdateIndex();
}

bool FenceGate::SnapPoint(Point3& out, const Point3& point, int mode) {
  Point3 nearest;
  Fence* fence = GetFence();
  if (fence && fence->FindGatePoint(point, nullptr, mode, &nearest) < kNothingFound) {
    out = nearest;
  } else {
    out = point;
  }
  return true;
}

void FenceGate::BakeTransform(const Matrix4& matrix) {
  LeafGate::BakeTransform(matrix);
  SwingLeaves();
}

// ---- Model services.

Model* FenceGate::GetModel() const { return Maker() ? model_ : nullptr; }

// The substitute for a gate of width 36 runs from -18 to 18 in x, 0 to 72 in y and -1 to 1 in z
// before the root matrix moves it.
BoundingBox FenceGate::GetBounds() const {
  if (AccessoryModelMaker* maker = Maker(); maker && model_) {
    const BoundingBox box = maker->GetBounds(*model_, false);
    if (box.IsValid()) return box;
  }
  // Without a model the gate stands for its opening at its placement.
  BoundingBox box(Point3(-width_ * 0.5f, 0.0f, -1.0f), Point3(width_ * 0.5f, 72.0f, 1.0f));
  box.Transform(root_);
  return box;
}

void FenceGate::ReplaceModel(Model* model, const QString& newPath) {
  AccessoryModelMaker* maker = Maker();
  if (!model || !model_ || !maker) return;
  // Only a gate whose instance came from the given model changes. Its width stays, so a
  // replacement of another size is scaled to the same opening.
  if (maker->IsSourceOf(*model, *model_)) SetGateModel(newPath, true);
}

void FenceGate::AddToMaterialsList() {
  Fence* fence = GetFence();
  Scene* scene = GetScene();
  if (!fence || !scene) return;
  scene->Materials().AddTextureToMaterialsList(Text(kBuildingCategoryId), Text(kGateItemId),
                                               fence->GetTexture(), 1.0f, 0);
}

// ---- Properties.

const PropTable<FenceGate>& FenceGate::Props() {
  using Row = PropRow<FenceGate>;
  using Rows = LeafGate::Rows<FenceGate>;
  // A number that is not finite keeps the gate's value.
  static const PropTable<FenceGate> table(
      {Row::Record(kPropOptionsGroup,
                   [](const FenceGate*) { return OptionsGroupRecord(ClassName()); }),
       // Set and read by hand with the width it had.
       Row::Record(kPropModel, [](const FenceGate* gate) {
         // A null gate gets the default model, which the add tool's options need, as they have no
         // gate to read from.
         return GateModelPicker(gate ? gate->path_ : QString::fromLatin1(kDefaultModel));
       }),
       Rows::Width(kDefaultWidth, PropHold::kFinite, true), Rows::OpenAngle(PropHold::kFinite),
       Rows::SwitchHingeSide()});
  return table;
}

void FenceGate::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kGateNameId), kUITitle,
                        QString(), QString()));
  Props().AddRecords(*this, list);
}

void FenceGate::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropModel) {
    Props().Get(*this, propertyId, out);
    return;
  }
  out = path_;
  // The width beside the model, so that undoing a model pick brings back
  // the width the gate had, not the old model's own width.
  if (blocks) blocks->SetString(PropFloatText(width_), kWidthBlock);
}

void FenceGate::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropModel) {
    Props().Set(*this, propertyId, text);
    return;
  }
  // A newly picked model arrives at its own width; a model given back with
  // its width (undo) takes that width again.
  width_ = 0.0f;
  const QString width = blocks ? blocks->GetString(kWidthBlock) : QString();
  if (width.isEmpty()) {
    SetGateModel(text, true);
    return;
  }
  // Not placed yet, so that the fence is asked only once, with the final width. Say a gate 40 wide
  // gets its old model back, native width 36: the width is first 36, then 40 from the block, and
  // only then is the gate placed. Text that is no positive number leaves it at 36.
  SetGateModel(text, false);
  const float restored = ParsePropFloat(width);
  if (std::isfinite(restored) && restored > 0.0f) width_ = restored;
  UpdatePlacement();
}

PropRecordList& FenceGate::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kGateNameId), kUITitle,
                        QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void FenceGate::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Path", path_);
  stream.WriteMatrix("Xform", root_);
  Props().Save(*this, stream);
  attachment_.Save(stream);
}

void FenceGate::Load(PersistStream& stream) {
  Object::Load(stream);
  QString path;
  stream.ReadPath("Path", path, QString());
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, Matrix4());
  // The width and angle are read before the model is taken, so that a stored width of 0 can become
  // the model's own width.
  Props().Load(*this, stream);
  OutlineAttachment stored = attachment_;
  stored.Load(stream);

  SetGateModel(path, false);
  // The stored fence is the one this load created for the stored
  // reference; a fence that is not in the file is none.
  ResolveLoadedHost(stream, stored);
  attachment_ = stored;
  if (Fence* fence = GetFence()) {
    fence->AddGate(*this);
  } else {
    // The only use of the stored matrix: its position is where the search for another fence
    // starts. A gate with a live fence gets its matrix from the attachment instead.
    AttachTo(FiniteTranslation(xform), 0, kNothingFound, nullptr);
  }
  UpdatePlacement();
}

ControlCreator* GetCreatorFenceGate() {
  static CreatorFenceGate creator;
  return &creator;
}
