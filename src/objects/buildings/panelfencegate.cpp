/*
 * Takes a gate model from the library, finds its leaves and stands it on the line of a panel fence
 * with the leaves turned open. SetGateModel measures the model and derives the centring, native
 * width and hinge offset; PlaceOnFence combines these with the matrix the fence returns for
 * attachment_, so the model must be taken before the gate is placed. UpdatePlacement and SetMatrix
 * also ask the fence for a rebuild, because its opening depends on the gate's width and position.
 * root_ keeps the placement without the swing of a leaf.
 */
#include "objects/buildings/panelfencegate.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;          // "Add %s"
constexpr int kEditFormatId = 6445;         // "Edit %s"
constexpr int kNameId = 8340;               // "Panel Gate"
constexpr int kCategoryId = 5371;           // "Panel Gates"
constexpr int kMaterialsCategoryId = 6064;  // "Building"
constexpr int kMaterialsItemId = 8338;      // "Panel Gate"
constexpr float kDegreesToRadians = 0.017453292f;

QString Text(int id) { return platform::LoadString(id); }

QString TitleText(int formatId) {
  QString format = Text(formatId);
  return format.replace(QLatin1String("%s"), Text(kNameId));
}

PropRecord GroupRecord() { return GateBase::OptionsGroupRecord(QStringLiteral("PanelFenceGate")); }

PropRecord ModelRecord(const QString& path, int options) {
  return GateBase::LibraryModelRecord(path, QString::fromLatin1(PanelFenceGate::kModelFolder),
                                      Text(kCategoryId), kClassPanelFenceGate, options);
}

// Null for a null control, another class or a failed cast, so callers test the result once instead
// of checking the class themselves.
PanelFence* AsPanelFence(Control* control) {
  if (!control || !control->IsKindOf(kClassPanelFence)) return nullptr;
  return dynamic_cast<PanelFence*>(control);
}

// Its own inverse: applied twice it cancels out, which PlaceOnFence relies on when it switches the
// hinge side.
const Matrix4 kMirrorX = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);

}  // namespace

// ---- Leaves.

PanelGateLeafMaker::~PanelGateLeafMaker() = default;

// Names match without regard to case. A part called "gate" settles the matter and ends the search;
// otherwise "gate_l" and "gate_r" count up to kind 2, a double gate.
PanelGateLeaves FindPanelGateLeaves(const std::vector<PanelGatePart>& parts) {
  PanelGateLeaves leaves;
  leaves.leafBox.Clear();
  for (const PanelGatePart& part : parts) {
    if (part.name.compare(QLatin1String("gate"), Qt::CaseInsensitive) == 0) {
      leaves.leaf = part.matrix;
      leaves.kind = 1;
      if (part.box.IsValid()) {
        leaves.leafBox.Extend(part.box.min);
        leaves.leafBox.Extend(part.box.max);
      }
      break;
    }
    if (part.name.compare(QLatin1String("gate_l"), Qt::CaseInsensitive) == 0) {
      leaves.leaf = part.matrix;
      leaves.kind = std::min(leaves.kind + 1, 2);
      // Only the left leaf's box is kept: the hinge offset is measured from the model's left edge,
      // and the right leaf uses the same offset mirrored.
      if (part.box.IsValid()) {
        leaves.leafBox.Extend(part.box.min);
        leaves.leafBox.Extend(part.box.max);
      }
    } else if (part.name.compare(QLatin1String("gate_r"), Qt::CaseInsensitive) == 0) {
      leaves.rightLeaf = part.matrix;
      leaves.kind = std::min(leaves.kind + 1, 2);
    }
  }
  return leaves;
}

// Turns a leaf about its vertical hinge line. The leaf is first stretched to the gate's real
// width, turned there, then scaled back to model units, so the turn itself works on true
// proportions. Width 48, native width 36 and hinge offset 3 give a = 1.333, s = 4 and edge = 20:
// the left leaf turns about x = -20, the right one about x = 20 by the opposite angle. At angle 0
// and a width of at least 1 the leaf matrix comes back unchanged, since a and q cancel.
Matrix4 PanelGateLeafSwing(const Matrix4& leaf, float width, float nativeWidth, float hingeOffset,
                           float angle, bool rightLeaf) {
  // The floors of 1 here and for q keep both divisions away from zero.
  const float nw = std::max(nativeWidth, 1.0f);
  const float a = width / nw;
  const float q = nw / std::max(width, 1.0f);
  const float s = hingeOffset * a;
  const float edge = width / 2.0f - s;
  const float side = rightLeaf ? -1.0f : 1.0f;
  return leaf * Matrix4::Scaling(a, 1.0f, 1.0f) * Matrix4::Translation(side * edge, 0.0f, 0.0f) *
         Matrix4::RotationY(side * angle) * Matrix4::Translation(-side * edge, 0.0f, 0.0f) *
         Matrix4::Scaling(q, 1.0f, 1.0f);
}

// ---- Life cycle.

PanelFenceGate::PanelFenceGate(int id, uint32_t serial) : LeafGate(id, serial) { bounds_.Clear(); }

PanelFenceGate::~PanelFenceGate() {
  // The fence must be told while attachment_ still names it, because GetFence reads the host from
  // there.
  if (PanelFence* fence = GetFence()) fence->RemoveGate(*this);
  attachment_.host = ControlRef();
  attachment_.pointId = 0;
}

// Looks the host up anew on each call, so a gate whose fence no longer resolves simply counts as
// unattached.
PanelFence* PanelFenceGate::GetFence() const { return AsPanelFence(attachment_.host.Get()); }

Object* PanelFenceGate::GetHost() const { return GetFence(); }

bool PanelFenceGate::GetFenceAttachment(OutlineAttachment& out) const {
  if (!GetFence()) return false;
  out = attachment_;
  return true;
}

// ---- The model.

void PanelFenceGate::SetGateModel(const QString& path, bool refresh) {
  const QString stored = MakePathRelative(path);
  // Overrides belong to one model, so they go when the path changes or no model is held. Taking
  // the same path again keeps them; SetPartMaterials, SetProp and Load depend on that to apply new
  // overrides.
  const bool changed = !model_ || path_.compare(stored, Qt::CaseInsensitive) != 0;
  if (changed && overrides_) overrides_->ClearEntries();
  path_ = stored;
  AccessoryModelMaker* maker = TakeModel(stored);

  leaves_ = PanelGateLeaves();
  leaves_.leafBox.Clear();
  BoundingBox box;
  box.Clear();
  if (model_ && maker) {
    if (HasPartMaterials()) overrides_->ApplyTo(*model_);
    // Measured in the model's own space: the leaves before the centring.
    maker->PlaceModel(*model_, kIdentityMatrix, true);
    box = maker->GetBounds(*model_, false);
    if (PanelGateLeafMaker* leaves = GetMaker<PanelGateLeafMaker>())
      leaves_ = FindPanelGateLeaves(leaves->FindGateParts(*model_));
  }
  Point3 c;
  if (box.IsValid()) c = box.Center();
  // Centres the model in plan only; its height stays as modelled.
  centring_ = Matrix4::Translation(-c.x, 0.0f, -c.z);
  root_ = centring_;
  PlaceModel(root_);

  // At least 1, as it serves as a divisor. A width_ of 0 means "the model's own" and is replaced
  // here, so later placing works with a real width.
  nativeWidth_ = box.IsValid() ? std::max(box.max.x - box.min.x, 1.0f) : 1.0f;
  if (width_ == 0.0f) width_ = nativeWidth_;
  // Gap between the model's left edge and the leaf's: a box starting at x = -20 with a leaf
  // starting at -17 gives 3. Without a measured leaf it is 0 and the hinge sits on the edge.
  hingeOffset_ =
      leaves_.leafBox.IsValid() && box.IsValid() ? leaves_.leafBox.min.x - box.min.x : 0.0f;
  RefreshBounds();
  // Load passes false, since it places the gate once at the end, after its fence is settled.
  if (refresh) UpdatePlacement();
}

void PanelFenceGate::PlaceModel(const Matrix4& rootPart) {
  if (AccessoryModelMaker* maker = Maker(); maker && model_)
    maker->PlaceModel(*model_, rootPart, true);
}

void PanelFenceGate::RefreshBounds() {
  bounds_.Clear();
  if (AccessoryModelMaker* maker = Maker(); maker && model_)
    bounds_ = maker->GetBounds(*model_, false);
  // Without a model or a valid box the bounds shrink to the gate's own point, so they are valid in
  // either case.
  if (!bounds_.IsValid()) {
    const Point3 t = root_.GetTranslation();
    bounds_ = BoundingBox(t, t);
  }
}

void PanelFenceGate::Setup(const QString& path, float width, float openAngle,
                           bool switchHingeSide) {
  // A width that is not finite or not positive becomes 0, which SetGateModel then replaces with
  // the model's width.
  width_ = std::isfinite(width) && width > 0.0f ? std::clamp(width, kMinWidth, kMaxWidth) : 0.0f;
  openAngle_ =
      std::isfinite(openAngle) ? std::clamp(openAngle, -kMaxOpenAngle, kMaxOpenAngle) : 0.0f;
  switchHingeSide_ = switchHingeSide;
  SetGateModel(path, true);
}

// ---- Placing.

bool PanelFenceGate::AttachToFence(const OutlineAttachment& given) {
  // A copy: the caller may pass the gate's own attachment, which Detach
  // clears.
  OutlineAttachment attachment = given;
  // Remembered before Detach, to tell a move along the same fence from a change of fence.
  PanelFence* old = GetFence();
  PanelFence* fence = AsPanelFence(attachment.host.Get());
  if (!fence) return false;
  Matrix4 placement;
  // Tried before anything is changed: if the fence has no place for the attachment, the gate stays
  // where it was. The call may also shift the position in the local copy, and that shifted value
  // is the one stored.
  if (!fence->GetGateMatrix(placement, attachment, width_, nativeWidth_)) return false;
  Detach();
  attachment_ = attachment;
  PlaceOnFence();
  fence->AddGate(*this);
  if (fence != old) UpdatePlacement();
  return true;
}

void PanelFenceGate::PlaceOnFence() {
  PanelFence* fence = GetFence();
  if (!fence) return;
  Matrix4 placement;
  // On failure the gate keeps its last placement.
  if (!fence->GetGateMatrix(placement, attachment_, width_, nativeWidth_)) return;
  // A double gate has a hinge on both sides, so switching means nothing for it.
  const bool mirror = switchHingeSide_ && leaves_.kind != 2;
  if (mirror) placement = kMirrorX * placement;
  // Row order: the model is centred first, then placed on the line.
  root_ = centring_ * placement;

  const float angle = openAngle_ * kDegreesToRadians;
  PanelGateLeafMaker* leaves = GetMaker<PanelGateLeafMaker>();
  if (model_ && Maker()) {
    switch (leaves_.kind) {
      case 2:
        PlaceModel(root_);
        if (leaves) {
          leaves->SetPartMatrix(*model_, QStringLiteral("gate_l"),
                                PanelGateLeafSwing(leaves_.leaf, width_, nativeWidth_,
                                                   hingeOffset_, angle, false));
          leaves->SetPartMatrix(*model_, QStringLiteral("gate_r"),
                                PanelGateLeafSwing(leaves_.rightLeaf, width_, nativeWidth_,
                                                   hingeOffset_, angle, true));
        }
        break;
      case 1: {
        PlaceModel(root_);
        // The mirrored root would flip the leaf too. Flipping the leaf beforehand cancels that for
        // its shape, while the hinge line, set between the two flips, still lands on the other
        // side: x = -20 becomes x = 20.
        const Matrix4 leaf = mirror ? leaves_.leaf * kMirrorX : leaves_.leaf;
        if (leaves)
          leaves->SetPartMatrix(
              *model_, QStringLiteral("gate"),
              PanelGateLeafSwing(leaf, width_, nativeWidth_, hingeOffset_, angle, false));
        break;
      }
      // With no leaf part the whole model swings as one leaf. The swing goes only into the matrix
      // handed to PlaceModel, so root_ stays unswung.
      default: {
        const Matrix4 whole = mirror ? kMirrorX : Matrix4();
        PlaceModel(PanelGateLeafSwing(whole, width_, nativeWidth_, hingeOffset_, angle, false) *
                   root_);
        break;
      }
    }
  }
  RefreshBounds();
}

void PanelFenceGate::UpdatePlacement() {
  PanelFence* fence = GetFence();
  if (!fence) return;
  // During an update the request is left out; otherwise the fence is asked to cut its opening anew
  // for the current width and place.
  if (!IsUpdating()) fence->RequestRebuild();
  PlaceOnFence();
  ClearTransientFlags();
  UpdateIndex();
}

void PanelFenceGate::SetMatrix(const Matrix4& matrix) {
  PanelFence* fence = GetFence();
  // A gate without a fence line takes the matrix as given.
  if (!fence || !fence->GetShape()) {
    root_ = matrix;
    PlaceModel(root_);
    RefreshBounds();
    UpdateIndex();
    return;
  }
  // The gate slides along its fence: never off it.
  OutlineAttachment found;
  // Only the translation of the matrix counts; direction and stretch come from the fence. A result
  // of kFarValue means no point was found, and the old attachment stands.
  if (FindFenceLinePoint(*fence, *fence->GetShape(), matrix.GetTranslation(), &found, 0,
                         nullptr) < kFarValue) {
    Matrix4 placement;
    if (fence->GetGateMatrix(placement, found, width_, nativeWidth_)) {
      attachment_.host = found.host;
      attachment_.pointId = found.pointId;
      attachment_.position = found.position;
      if (!IsUpdating()) fence->RequestRebuild();
    }
  }
  // Runs even when no new point was accepted, which puts the gate back at its attachment instead
  // of where it was dragged.
  PlaceOnFence();
  UpdateIndex();
}

bool PanelFenceGate::FindHostPoint(Object& candidate, const Point3& point, int snapMode,
                                   OutlineAttachment& found, float& distance) {
  // True means only that the candidate is a panel fence with a line. Whether it is near enough is
  // for the caller to judge from distance.
  PanelFence* fence = AsPanelFence(&candidate);
  if (!fence || !fence->GetShape()) return false;
  distance = FindFenceLinePoint(*fence, *fence->GetShape(), point, &found, snapMode, nullptr);
  return true;
}

void PanelFenceGate::LeaveHost() {
  if (PanelFence* fence = GetFence()) fence->RemoveGate(*this);
}

bool PanelFenceGate::SnapPoint(Point3& out, const Point3& point, int mode) {
  out = point;
  PanelFence* fence = GetFence();
  if (!fence || !fence->GetShape()) return false;
  Point3 nearest;
  // On failure out still holds the point that was passed in.
  if (FindFenceLinePoint(*fence, *fence->GetShape(), point, nullptr, mode, &nearest) >= kFarValue)
    return false;
  out = nearest;
  return true;
}

// ---- Models.

void PanelFenceGate::ReplaceModel(Model* model, const QString& newPath) {
  AccessoryModelMaker* maker = Maker();
  // Reacts only when the replaced model is the source of this gate's own instance.
  if (!model || !model_ || !maker || !maker->IsSourceOf(*model, *model_)) return;
  SetGateModel(newPath, true);
}

void PanelFenceGate::AddToMaterialsList() {
  // Every gate in the design is one line, whatever fence holds it.
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddToMaterialsList(kMaterialsCategoryId, kMaterialsItemId, path_, 1.0f, 0, 0);
}

// ---- Part materials.

void PanelFenceGate::SetPartMaterials(const MaterialOverrides& list) {
  // The model is taken again under the same path, which keeps the new overrides and applies them
  // to it.
  if (TakePartMaterials(list)) SetGateModel(path_, true);
}

void PanelFenceGate::GetPartMaterials(MaterialOverrides& out) const { CopyPartMaterials(out); }

// ---- Properties.

const PropTable<PanelFenceGate>& PanelFenceGate::Props() {
  using Gate = PanelFenceGate;
  using Rows = LeafGate::Rows<Gate>;
  // Damaged widths fall back to the model's own.
  static constexpr auto kLoadedWidth = [](float width) {
    return std::isfinite(width) && width > 0.0f ? std::clamp(width, kMinWidth, kMaxWidth) : 0.0f;
  };
  static const PropTable<Gate> table(
      {PropRow<Gate>::Record(kPropGroup, [](const Gate*) { return GroupRecord(); }),
       // Set and read by hand with the model's materials.
       PropRow<Gate>::Record(kPropModel, [](const Gate* gate) {
         return gate ? ModelRecord(gate->path_, kPartMaterialsOption)
                     : ModelRecord(QString::fromLatin1(kDefaultModel), 0);
       }),
       Rows::Width(0.0, PropHold::kClamp, false).LoadedBy(kLoadedWidth).Missing(PropMissing::kZero),
       Rows::OpenAngle(PropHold::kClamp).Missing(PropMissing::kZero),
       Rows::SwitchHingeSide().Missing(PropMissing::kZero)});
  return table;
}

void PanelFenceGate::GetProps(PropRecordList& list) {
  // Only the first object to fill the list adds the title, so a list shared by several objects has
  // one.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  Props().AddRecords(*this, list);
}

void PanelFenceGate::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId != kPropModel) {
    Props().Get(*this, propertyId, out);
    return;
  }
  out = path_;
  // The width travels in the x of the size stored with the overrides; SetProp reads it back from
  // there.
  if (AccessoryMaterials* overrides = blocks ? Overrides() : nullptr)
    overrides->ToBlob(*blocks, Point3(width_, 1.0f, 1.0f));
}

void PanelFenceGate::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropModel:
      // A newly picked model starts at its own width. When blocks carry a stored width, it
      // replaces that below, and the second SetGateModel places the gate with it.
      width_ = 0.0f;
      if (blocks) {
        // The model first, then the stored overrides and width of the
        // value (an undo brings the earlier model back whole).
        SetGateModel(text, true);
        if (AccessoryMaterials* overrides = Overrides()) {
          Point3 size(width_, 1.0f, 1.0f);
          overrides->FromBlob(*blocks, size);
          if (std::isfinite(size.x) && size.x > 0.0f)
            width_ = std::clamp(size.x, kMinWidth, kMaxWidth);
        }
      }
      SetGateModel(text, true);
      return;
    default:
      Props().Set(*this, propertyId, text);
      return;
  }
}

PropRecordList& PanelFenceGate::ClassPropList() {
  // Filled on the first call and shared from then on, so values changed in it last for the run.
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
  Props().AddDefaultRecords(list);
  return list;
}

// ---- Keys.

void PanelFenceGate::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Path", path_);
  // The placement without the swing: its translation is the gate's point
  // on the fence line, where a gate whose fence is gone looks for one.
  stream.WriteMatrix("Xform", root_);
  Props().Save(*this, stream);
  attachment_.Save(stream);
  SavePartMaterials(stream);
}

void PanelFenceGate::Load(PersistStream& stream) {
  Object::Load(stream);
  QString path;
  stream.ReadPath("Path", path, QString());
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, kIdentityMatrix);
  Props().Load(*this, stream);
  OutlineAttachment stored;
  stored.Load(stream);
  // A position is a fraction of its segment, so a damaged value is brought back to 0..1.
  stored.position = std::clamp(stored.position, 0.0f, 1.0f);
  bool custom = false;
  stream.ReadBool("CustMats", custom, false);

  ResolveLoadedHost(stream, stored);
  attachment_ = stored;

  // Needs the width read above: a missing or damaged one arrives as 0 and takes the model's width
  // here. The model is taken again only when stored overrides were loaded.
  SetGateModel(path, false);
  if (custom && LoadPartMaterials(stream)) SetGateModel(path, false);

  if (PanelFence* fence = GetFence()) {
    // The stored attachment names the fence, but the fence's own list has to be told of the gate.
    fence->AddGate(*this);
  } else {
    // The stored fence is gone: the nearest panel fence of the design.
    AttachTo(FiniteTranslation(xform), 0, kFarValue, nullptr);
  }
  UpdatePlacement();
}

// ---- The creator.

namespace {
CreatorPanelFenceGate gPanelFenceGateCreator;
}  // namespace

ControlCreator* GetCreatorPanelFenceGate() { return &gPanelFenceGateCreator; }
