#include "objects/water/rockedging.h"

#include <cmath>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/viewmaterial.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/terrain/region.h"
#include "objects/water/rockborderbody.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kRockeryId = 3515;         // "Rockery"
constexpr int kRockBorderGroupId = 6561;  // "Rock Border"
constexpr int kAddRockBorderId = 6568;    // "Add rock border"
constexpr int kSmootherId = 6361;         // "Smoother rocks"
constexpr int kRockSizeId = 6360;         // "Rock size"
constexpr int kLandscapingId = 6066;      // "Landscaping - Other"
constexpr const char* kMaterialLabel = "Rock material";

// The rock size's range on the panel.
constexpr float kMinSize = 6.0f;
constexpr float kMaxSize = 60.0f;

QString Text(int id) { return platform::LoadString(id); }

// A size the laying can work with: a finite number above 0.
bool IsUsableSize(float size) { return std::isfinite(size) && size > 0.0f; }

PropRecord GroupRecord(bool open, const QString& extra) {
  return PropRecord(RockEdging::kPropGroup, Text(kRockBorderGroupId), kUIGroup,
                    open ? QStringLiteral("1") : QStringLiteral("0"), extra);
}

PropRecord Checkbox(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, Text(labelId), kUICheckbox, QString(), 0);
}

PropRecord SizeRecord(float size) {
  return PropRecord::InitFloat(RockEdging::kPropSize, static_cast<int>(ValueKind::Length), size, 1,
                               kMinSize, kMaxSize, Text(kRockSizeId), kPropNoSelection,
                               kPropNoValue, 1, 0);
}

PropRecord DividerRecord() {
  return PropRecord::InitText(RockEdging::kPropDivider, kUIDivider, QString());
}

}  // namespace

// ---- Set-up.

RockEdging::~RockEdging() { ReleaseModel(); }

void RockEdging::Init(int classId) {
  material_.Init(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                 QString::fromLatin1(kMaterialLabel), Text(kRockeryId), classId, 0,
                 kMaterialOptions);
  if (RockLayingMaker* maker = GetRockLayingMaker()) {
    model_ = maker->TakeRockModel();
    if (model_) maker_ = maker;
  }
}

void RockEdging::ReleaseModel() {
  // A model from a maker that is no longer registered is not ours to give
  // back any more.
  if (model_ && maker_ && maker_ == GetRockLayingMaker()) maker_->ReleaseModel(model_);
  model_ = nullptr;
  maker_ = nullptr;
}

void RockEdging::ApplySizeAndSmooth(const PropRecordList& list, float missingSize) {
  const float size = list.GetFloat(kPropSize, missingSize);
  if (IsUsableSize(size)) size_ = size;
  smooth_ = list.GetBool(kPropSmooth, false);
}

// ---- Keys.

void RockEdging::SaveMaterialSizeSmooth(PersistStream& stream) const {
  material_.Save(stream);
  stream.WriteFloat("RockSize", size_);
  stream.WriteBool("RockSmooth", smooth_ ? 1 : 0);
}

void RockEdging::SaveBorder(PersistStream& stream) const {
  stream.WriteBool("RockBorder", border_ ? 1 : 0);
}

void RockEdging::SetOldTexture(const QString& texture) {
  material_.SetTextureByName(texture);
  material_.UpdateTransform();
}

void RockEdging::LoadSizeAndSmooth(PersistStream& stream) {
  float size = size_;
  stream.ReadFloat("RockSize", size, size_);
  if (IsUsableSize(size)) size_ = size;
  stream.ReadBool("RockSmooth", smooth_, smooth_);
}

void RockEdging::LoadBorder(PersistStream& stream, bool missing) {
  stream.ReadBool("RockBorder", border_, missing);
}

// ---- Properties.

void RockEdging::AddProps(PropRecordList& list, const QString& groupExtra,
                          int editBorderTextId) const {
  list.Add(GroupRecord(true, groupExtra));
  list.Add(Checkbox(kPropBorder, border_, kAddRockBorderId));
  material_.GetProps(list);
  list.Add(DividerRecord());
  list.Add(Checkbox(kPropSmooth, smooth_, kSmootherId));
  list.Add(SizeRecord(size_));
  list.Add(PropRecord(kPropEditBorder, QStringLiteral("#") + QString::number(editBorderTextId),
                      kUIToggle, QString(), QString()));
}

void RockEdging::AddClassProps(PropRecordList& list, int classId, float size) {
  list.Add(GroupRecord(false, QString()));
  list.Add(Checkbox(kPropBorder, true, kAddRockBorderId));
  AddTexturePropRecord(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                       QString::fromLatin1(kMaterialLabel), Text(kRockeryId), list, classId, 0);
  list.Add(DividerRecord());
  list.Add(Checkbox(kPropSmooth, true, kSmootherId));
  list.Add(SizeRecord(size));
}

bool RockEdging::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks)) return true;
  switch (propertyId) {
    case kPropBorder: out = QString::number(border_ ? 1 : 0); return true;
    case kPropSize: out = QString::asprintf("%f", size_); return true;
    case kPropSmooth: out = QString::number(smooth_ ? 1 : 0); return true;
    default: return false;
  }
}

RockEdging::PropChange RockEdging::SetProp(int propertyId, const QString& text,
                                           const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks)) return PropChange::kRocks;
  switch (propertyId) {
    case kPropBorder:
      border_ = platform::ParseCInteger(text) > 0;
      return PropChange::kRocks;
    case kPropSmooth:
      smooth_ = platform::ParseCInteger(text) > 0;
      return PropChange::kRocks;
    case kPropSize: {
      // A size that lays no rocks is refused: the edging keeps its size.
      const double size = platform::ParseCDouble(text);
      if (!IsUsableSize(static_cast<float>(size))) return PropChange::kKept;
      size_ = static_cast<float>(size);
      return PropChange::kRocks;
    }
    case kPropEditBorder:
      // The panel switches to the per-edge tool itself.
      return PropChange::kKept;
    default: return PropChange::kNotRock;
  }
}

// ---- Laying.

std::vector<bool> RockEdging::EdgeFlags(const Shape& shape) {
  const Polyline& outline = shape.outline;
  std::vector<bool> flags(outline.points.size(), false);
  if (outline.attributes.size() != outline.points.size()) return flags;
  for (size_t i = 0; i < flags.size(); ++i) {
    // A sample that stands for no outline point carries no rocks.
    if (outline.attributes[i].tag < 0) continue;
    flags[i] = shape.GetPointParam(kParamRocks, outline.attributes[i], false) > 0.0f;
  }
  return flags;
}

void RockEdging::FlagEveryEdge(Shape& shape, bool rocks) {
  for (const auto& curve : shape.curves) {
    if (!curve) continue;
    for (CurvePoint& point : curve->points) {
      point.params[kParamRocks] = rocks ? 1.0f : 0.0f;
      point.params[Region::kParamCornerType] = static_cast<float>(Region::kCornerMitre);
    }
  }
}

void RockEdging::SetUpOutline(Shape& shape, const std::vector<Point3>& points,
                              const std::vector<int32_t>& kinds, bool rocks) {
  shape.SetFromPoints(kIdentityMatrix, points, kinds, true);
  shape.SetMultiCurve(true);
  shape.segmentData = true;
  FlagEveryEdge(shape, rocks);
}

void RockEdging::TakeOverOutline(Shape& shape, const Shape& source, bool flagEdges) {
  shape.CopyFrom(source, 0);
  shape.SetMultiCurve(true);
  shape.segmentData = true;
  shape.SetClosed(true, false);
  if (flagEdges) FlagEveryEdge(shape, true);
}

void RockEdging::Build(Object* owner, const std::vector<Point3>& outline,
                       const std::vector<bool>& flags) {
  length_ = 0.0f;
  volume_ = 0.0f;
  RockLayingMaker* maker = GetRockLayingMaker();
  if (maker_ != maker) ReleaseModel();
  if (!maker) return;
  if (!model_) {
    model_ = maker->TakeRockModel();
    if (!model_) return;
    maker_ = maker;
  }
  if (!border_) {
    maker->ClearModel(*model_);
    return;
  }
  const RockRunTotals totals = LayRocksAlongFlaggedEdges(
      model_, owner, material_.GetTextureName(), outline, flags, size_, smooth_);
  length_ = totals.length;
  volume_ = totals.volume;
}

// ---- Drawing, picking and lists.

RockLayingMaker* RockEdging::LiveMaker() const {
  return model_ && maker_ && maker_ == GetRockLayingMaker() ? maker_ : nullptr;
}

void RockEdging::Draw(RenderContext& context) const {
  if (RockLayingMaker* maker = LiveMaker()) maker->Draw(*model_, context);
}

void RockEdging::DrawIds(ObjectRenderer* renderer, IdBuffer& buffer) const {
  if (renderer && LiveMaker()) renderer->DrawModelIds(buffer, *model_);
}

void RockEdging::DrawShadow(RenderContext& context) const {
  if (RockLayingMaker* maker = LiveMaker()) maker->DrawShadow(*model_, context);
}

void RockEdging::AddToLightmap(LMapMgr& builder) const {
  if (RockLayingMaker* maker = LiveMaker()) maker->AddToLightmap(*model_, builder);
}

void RockEdging::ClearLightmaps() const {
  if (RockLayingMaker* maker = LiveMaker()) maker->ClearLightmaps(*model_);
}

void RockEdging::CollectResources(std::vector<Resource*>& list) const {
  if (RockLayingMaker* maker = LiveMaker()) maker->CollectResource(*model_, list);
}

bool RockEdging::Pick(PickContext& context, Object& owner) const {
  RockLayingMaker* maker = LiveMaker();
  return maker && maker->Pick(*model_, context, owner);
}

void RockEdging::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) material_.Apply(*state, *material);
}

void RockEdging::AddToMaterialsList(Scene& scene) const {
  if (!(length_ > 0.0f)) return;
  const QString other = Text(kLandscapingId);
  const QString rocks = Text(kRockBorderGroupId);
  const QString texture = material_.GetTextureName();
  scene.AddTextureToMaterialsList(other, rocks, texture, length_,
                                  static_cast<int>(ValueKind::Length), QStringLiteral("Length"));
  scene.AddTextureToMaterialsList(other, rocks, texture, volume_,
                                  static_cast<int>(ValueKind::Volume), QStringLiteral("Volume"));
}
