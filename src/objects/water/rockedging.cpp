/*
 * Keeps a border of rocks along chosen edges of a closed outline for an owning object: its
 * settings, their keys and panel records, and the model the rocks stand in. The choice of edges
 * lives in the owner's shape as a point parameter; EdgeFlags reads it for each outline sample, and
 * Build lays rocks by those flags and stores the length and volume. Changing a setting or loading
 * keys lays nothing by itself, so a Build has to follow. Drawing, picking and the materials list
 * work from what the last Build left.
 */
#include "objects/water/rockedging.h"

#include <cmath>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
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

// The panel's texts: numbers as C reads them, flags on above 0.
float ParsedSize(const QString& text) { return static_cast<float>(platform::ParseCDouble(text)); }
// "1" is on; "0" and "-1" are both off.
bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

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
  // Model and maker are set together or not at all. When no model can be had here, Build asks
  // again.
  if (RockLayingMaker* maker = GetMaker<RockLayingMaker>()) {
    model_ = maker->TakeRockModel();
    if (model_) maker_ = maker;
  }
}

void RockEdging::ReleaseModel() {
  // A model from a maker that is no longer registered is not ours to give
  // back any more.
  if (model_ && maker_ && maker_ == GetMaker<RockLayingMaker>()) maker_->ReleaseModel(model_);
  // Cleared even when the model was not given back, so a second call does nothing and Build takes
  // a fresh model.
  model_ = nullptr;
  maker_ = nullptr;
}

// Size and smoothness treat a missing record differently: the size falls back to missingSize and,
// if that is unusable too, stays as it was, while smoothness goes to off. The panel's range is not
// applied here: a size of 3 is taken although the panel starts at 6.
void RockEdging::ApplySizeAndSmooth(const PropRecordList& list, float missingSize) {
  const float size = list.GetFloat(kPropSize, missingSize);
  if (IsUsableSize(size)) size_ = size;
  smooth_ = list.GetBool(kPropSmooth, false);
}

// ---- Keys.

const PropTable<RockEdging>& RockEdging::Props() {
  using Row = PropRow<RockEdging>;
  // The rows stand in panel order, while the order list gives the order of the keys. A range given
  // by property id follows the first and a range given by key name the second, so moving an entry
  // in either changes what the ranged calls below cover.
  static const PropTable<RockEdging> table(
      {Row::Field(kPropBorder, "RockBorder", &RockEdging::border_, 1.0)
           .Panel(PropPanel::Check(kAddRockBorderId)),
       Row::Field(kPropSmooth, "RockSmooth", &RockEdging::smooth_, 1.0)
           .Panel(PropPanel::Check(kSmootherId)),
       // A size that lays no rocks (a damaged number too) keeps the current
       // one; the owner gives the default.
       Row::Field(kPropSize, "RockSize", &RockEdging::size_)
           .Limits(PropShown(kMinSize, kMaxSize))
           .KeepBy([](float size, float current) { return IsUsableSize(size) ? size : current; })
           .Panel(PropPanel::Number(kRockSizeId, ValueKind::Length, 1))},
      {.order = {"RockSize", "RockSmooth", "RockBorder"}},
      {.number = [](const QString& text, float) { return ParsedSize(text); }, .flag = ParsedFlag});
  return table;
}

void RockEdging::SaveMaterialSizeSmooth(PersistStream& stream) const {
  material_.Save(stream);
  Props().Save(*this, stream, "RockSize", "RockSmooth");
}

// Written apart from the size and smoothness so that the owner can place this key elsewhere among
// its own; loading is split the same way.
void RockEdging::SaveBorder(PersistStream& stream) const {
  Props().Save(*this, stream, "RockBorder", "RockBorder");
}

void RockEdging::SetOldTexture(const QString& texture) {
  material_.SetTextureByName(texture);
  material_.UpdateTransform();
}

void RockEdging::LoadSizeAndSmooth(PersistStream& stream) {
  Props().Load(*this, stream, "RockSize", "RockSmooth", 0);
}

// The value for a missing key has to be set before the load, which would otherwise leave the
// edging's earlier state standing.
void RockEdging::LoadBorder(PersistStream& stream, bool missing) {
  // A missing key keeps the value: the one given.
  border_ = missing;
  Props().Load(*this, stream, "RockBorder", "RockBorder", 0);
}

// ---- Properties.

void RockEdging::AddProps(PropRecordList& list, const QString& groupExtra,
                          int editBorderTextId) const {
  list.Add(GroupRecord(true, groupExtra));
  // The same id as both ends of the range gives the one row, which keeps the check box ahead of
  // the material.
  Props().AddRecords(*this, list, kPropBorder, kPropBorder);
  material_.GetProps(list);
  list.Add(DividerRecord());
  Props().AddRecords(*this, list, kPropSmooth, kPropSize);
  // The label is passed as a number sign and the text id: 6568 becomes "#6568".
  list.Add(PropRecord(kPropEditBorder, QStringLiteral("#") + QString::number(editBorderTextId),
                      kUIToggle, QString(), QString()));
}

void RockEdging::AddClassProps(PropRecordList& list, int classId, float size) {
  list.Add(GroupRecord(false, QString()));
  Props().AddDefaultRecords(list, kPropBorder, kPropBorder);
  AddTexturePropRecord(kPropMaterial, QString::fromLatin1(kTexture), QString::fromLatin1(kFolders),
                       QString::fromLatin1(kMaterialLabel), Text(kRockeryId), list, classId, 0);
  list.Add(DividerRecord());
  // Stops at the smoothness: the size row would bring the table's own default, so its record is
  // made by hand below from the same panel and limits.
  Props().AddDefaultRecords(list, kPropSmooth, kPropSmooth);
  // The size's default is the owner's.
  const PropRow<RockEdging>& sizeRow = *Props().Find(kPropSize);
  list.Add(proptable::NumberRecord(kPropSize, sizeRow.panel, sizeRow.limits, size));
}

bool RockEdging::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  return material_.GetProp(propertyId, out, blocks) || Props().Get(*this, propertyId, out);
}

// The result tells the owner what happened: kRocks when the material or a table row took the edit,
// kKept when the id belongs to the edging but nothing changed, kNotRock when the owner should look
// among its own properties.
RockEdging::PropChange RockEdging::SetProp(int propertyId, const QString& text,
                                           const BlobList* blocks) {
  if (material_.SetProp(propertyId, text, blocks)) return PropChange::kRocks;
  // The panel switches to the per-edge tool itself.
  if (propertyId == kPropEditBorder) return PropChange::kKept;
  // A size that lays no rocks is refused: the edging keeps its size.
  if (propertyId == kPropSize && !IsUsableSize(ParsedSize(text))) return PropChange::kKept;
  return Props().Set(*this, propertyId, text) ? PropChange::kRocks : PropChange::kNotRock;
}

// ---- Laying.

std::vector<bool> RockEdging::EdgeFlags(const Shape& shape) {
  // The result has one flag per outline point, and flag i stands for the edge from point i to the
  // next. Samples with tags 0, -1, 1 and rock values 1 for the first and 0 for the last give on,
  // off, off.
  const Polyline& outline = shape.outline;
  std::vector<bool> flags(outline.points.size(), false);
  // Without one attribute per point the samples cannot be matched to their parameters, so no edge
  // gets rocks.
  if (outline.attributes.size() != outline.points.size()) return flags;
  for (size_t i = 0; i < flags.size(); ++i) {
    // A sample that stands for no outline point carries no rocks.
    if (outline.attributes[i].tag < 0) continue;
    flags[i] = shape.GetPointParam(kParamRocks, outline.attributes[i], false) > 0.0f;
  }
  return flags;
}

// Writes to the curve points, not to the outline samples. The corner type becomes mitre on each
// point whether rocks are switched on or off, replacing any earlier corner choice.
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
  // Comes last because the flags are written onto the points that SetFromPoints has just put in
  // the shape.
  FlagEveryEdge(shape, rocks);
}

void RockEdging::TakeOverOutline(Shape& shape, const Shape& source, bool flagEdges) {
  shape.CopyFrom(source, 0);
  shape.SetMultiCurve(true);
  shape.segmentData = true;
  // The laying joins the last point back to point 0, so an open source has to be closed here.
  shape.SetClosed(true, false);
  // Without flagEdges the point parameters and corner types stay as the copy left them.
  if (flagEdges) FlagEveryEdge(shape, true);
}

void RockEdging::Build(Object* owner, const std::vector<Point3>& outline,
                       const std::vector<bool>& flags) {
  // Zeroed before any early return, so a border that is off or has no maker reports no length or
  // volume from an earlier laying.
  length_ = 0.0f;
  volume_ = 0.0f;
  RockLayingMaker* maker = GetMaker<RockLayingMaker>();
  // Must come before the model is used: a model from one maker may not be passed to another. If
  // the registration has changed, the old pointer is dropped without being given back and a new
  // model is taken below.
  if (maker_ != maker) ReleaseModel();
  if (!maker) return;
  if (!model_) {
    model_ = maker->TakeRockModel();
    if (!model_) return;
    maker_ = maker;
  }
  // Switching the border off empties the model but keeps it, and leaves the edge flags alone, so
  // switching it on again brings back the same edges.
  if (!border_) {
    maker->ClearModel(*model_);
    return;
  }
  // The model is cleared inside this call before the runs are laid. On a square with sides of 10
  // and flags on, on, off, off there is one run through points 0, 1 and 2, and the length is 20.
  const RockRunTotals totals = LayRocksAlongFlaggedEdges(
      model_, owner, material_.GetTextureName(), outline, flags, size_, smooth_);
  length_ = totals.length;
  volume_ = totals.volume;
}

// ---- Drawing, picking and lists.

RockLayingMaker* RockEdging::LiveMaker() const {
  // Null as soon as another maker, or none, is registered. The calls below then do nothing until a
  // Build has taken a new model.
  return model_ && maker_ && maker_ == GetMaker<RockLayingMaker>() ? maker_ : nullptr;
}

void RockEdging::Draw(RenderContext& context) const {
  if (RockLayingMaker* maker = LiveMaker()) maker->Draw(*model_, context);
}

void RockEdging::DrawIds(ObjectRenderer* renderer, IdBuffer& buffer) const {
  // The renderer draws the ids itself; the maker is asked for just to make sure that the model can
  // still be used.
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

// Needs no live maker, since it touches the edging's material and not the model.
void RockEdging::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) material_.Apply(*state, *material);
}

void RockEdging::AddToMaterialsList(Scene& scene) const {
  // The length stays 0 when the border is off or no edge is flagged, so neither item is listed.
  if (!(length_ > 0.0f)) return;
  const QString other = Text(kLandscapingId);
  const QString rocks = Text(kRockBorderGroupId);
  const QString texture = material_.GetTextureName();
  scene.Materials().AddTextureToMaterialsList(other, rocks, texture, length_,
                                              static_cast<int>(ValueKind::Length),
                                              QStringLiteral("Length"));
  // Same group, name and texture as the length; the unit tells the two items apart.
  scene.Materials().AddTextureToMaterialsList(other, rocks, texture, volume_,
                                              static_cast<int>(ValueKind::Volume),
                                              QStringLiteral("Volume"));
}
