#include "objects/plants/hedge.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what stands on it (patios, decking).
constexpr int kSurfacePaving = 2;
// The line is flattened in pieces of at most this many inches, so that the
// hedge follows the ground between its points.
constexpr float kFlattenLength = 36.0f;

constexpr int kMaterialsCategoryId = 6066;  // "Landscaping - Other"
constexpr int kMaterialsItemId = 6083;      // "Hedge"

QString HedgeName() { return QStringLiteral("Hedge"); }

PropRecord HeightRecord(float value) {
  return paving::LengthRecord(Hedge::kPropHeight, value, 0, Hedge::kMinHeight, Hedge::kMaxHeight,
                              QStringLiteral("Height"), Hedge::kMinHeight, Hedge::kMaxHeight);
}

// A width that builds a hedge: a stored one that is not above 0 (a damaged
// design) takes the default.
float UsableWidth(float width) {
  return std::isfinite(width) && width > 0.0f ? width : Hedge::kDefaultWidth;
}

// Puts the shared random seed back however the scatter ends.
class SeedGuard {
 public:
  explicit SeedGuard(uint32_t seed) : saved_(GetRandomSeed()) { SetRandomSeed(seed); }
  ~SeedGuard() { SetRandomSeed(saved_); }
  SeedGuard(const SeedGuard&) = delete;
  SeedGuard& operator=(const SeedGuard&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace

Hedge::Hedge(int id, uint32_t serial)
    : TexturedStrip(id, serial, "Hedge", kObjectRaisedChanged, kPathKeys, HedgeName()) {
  InitHeightOptions();
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
  LoadLeafTexture();
}

void Hedge::ApplyDefaults(const PropRecordList& defaults) {
  material_.SetTextureFromProps(defaults);
  LoadLeafTexture();
  Props().ApplyDefaults(*this, defaults);
}

void Hedge::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  path_->SetFromPoints(Matrix4(), points, kinds, false);
  const PropRecordList& defaults = ClassPropList();
  ApplyDefaults(defaults);
  path_->SetPointParam(kParamHeight, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
  Rebuild();
}

void Hedge::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  CopyPath(shape);
  path_->SetClosed(false, false);
  InitHeightOptions();
  if (defaults || classId != kClassHedge) {
    const PropRecordList& list = defaults ? *defaults : ClassPropList();
    width_ = UsableWidth(list.GetFloat(kPropWidth, kDefaultWidth));
    path_->SetPointParam(kParamHeight, kDefaultHeight, true);
  }
  if (defaults) {
    material_.SetTextureFromProps(*defaults);
    LoadLeafTexture();
  }
  Rebuild();
}

// ---- Leaf picture.

QString Hedge::LeafPicturePath(const QString& textureName) {
  // A colour adjustment after the picture's name is no part of the path.
  QString name = textureName;
  const qsizetype star = name.indexOf(QLatin1Char('*'));
  if (star >= 0) name.truncate(star);
  const qsizetype slash =
      std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
  const QString folder = name.left(slash + 1);
  QString base = name.mid(slash + 1);
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) base.truncate(dot);
  if (base.isEmpty()) return QString();
  return folder + QStringLiteral("leaf\\") + base + QStringLiteral("_leaf.tga");
}

void Hedge::LoadLeafTexture() {
  const QString path = LeafPicturePath(material_.GetMainMaterial().GetTextureName());
  HedgeBodyMaker* maker = GetMaker<HedgeBodyMaker>();
  leafTexture_ = (maker && !path.isEmpty()) ? maker->LoadLeafTexture(path) : nullptr;
}

// ---- Rebuild.

void Hedge::Rebuild() {
  if (IsUpdating()) {
    // While dragging only the line follows; the body is built once the
    // update ends.
    path_->UpdateOutline(kSurfacePaving, 0.0f, kFarValue, false, kFarValue);
    return;
  }
  BuildBody();
}

HedgeStrip Hedge::MakeStrip() {
  HedgeStrip strip;
  path_->BuildBand(strip.left, strip.right, strip.loops, kSurfacePaving, 0.0f, UsableWidth(width_),
                   kFlattenLength);
  if (strip.left.size() < 2 || strip.right.size() < 2) {
    strip.left.clear();
    strip.right.clear();
    return strip;
  }
  const int count = TruncateHedgeStrip(strip);
  if (count > kHedgeMostPoints)
    AppLog("Caution: Truncating hedge vertices from %d to %d", count, kHedgeMostPoints);
  // The sides come down to the lowest ground under either edge.
  float lowest = kFarValue;
  for (const auto* side : {&strip.left, &strip.right})
    for (const Point3& p : *side) lowest = std::min(lowest, CurveSurfaceHeight(p, kSurfacePaving));
  strip.base = lowest == kFarValue ? 0.0f : lowest;
  return strip;
}

uint32_t Hedge::LeafSeed() const {
  // FNV-1a over the line's points (plan position and height, to 1/16 inch)
  // and the width: what the leaves are scattered over.
  uint32_t hash = 2166136261u;
  const auto mix = [&hash](float value) {
    const long quantised = std::isfinite(value) ? std::lround(value * 16.0f) : 0;
    uint32_t bits = static_cast<uint32_t>(quantised);
    for (int i = 0; i < 4; ++i) {
      hash ^= bits & 0xFFu;
      hash *= 16777619u;
      bits >>= 8;
    }
  };
  std::vector<Point3> points;
  path_->GetFirstCurvePoints(points);
  for (const Point3& p : points) {
    mix(p.x);
    mix(p.z);
  }
  if (!path_->curves.empty())
    for (const CurvePoint& p : path_->curves[0]->points) mix(p.params[kParamHeight]);
  mix(width_);
  return hash;
}

void Hedge::MakeGeometry(const HedgeStrip& strip, HedgeGeometry& out) const {
  BuildHedgeBody(strip, HedgeCornerRadius(UsableWidth(width_), roundness_), out);
  if (!leafTexture_) return;
  const SeedGuard seed(LeafSeed());
  BuildHedgeLeaves(leafDensity_, out);
}

void Hedge::BuildBody() {
  ++buildCount_;
  const HedgeStrip strip = MakeStrip();
  HedgeGeometry geometry;
  MakeGeometry(strip, geometry);
  cornerRadius_ = geometry.radius;
  ringCount_ = geometry.rings;
  leafCount_ = geometry.LeafCount();

  bounds_.Clear();
  for (const Vertex& v : geometry.body.Vertices()) bounds_.Extend(Point3(v.x, v.y, v.z));
  for (const Vertex& v : geometry.leafVertices) bounds_.Extend(Point3(v.x, v.y, v.z));
  if (!bounds_.IsValid()) bounds_ = OutlineBounds();
  if (HedgeBodyMaker* maker = SyncBody(true))
    maker->Build(*this, geometry, strip.loops, *body_.GetModel(), *body_.GetFill());
  drapeOffset_ = bounds_.IsValid() ? bounds_.max.y : 0.0f;
  UpdateIndex();
}

// ---- The body.

void Hedge::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material) return;
  const int part = body_.PartIdOf(*material);
  if (part == HedgeBodyMaker::kBodyPart || part == HedgeBodyMaker::kOtherBodyPart)
    material_.Apply(*state, *material);
}

void Hedge::HitTest(PickContext& context) {
  if (context.Accepts(this)) body_.Pick(context, *this);
}

void Hedge::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(
      platform::LoadString(kMaterialsCategoryId), platform::LoadString(kMaterialsItemId),
      material_.GetMainMaterial().GetTextureName(), OutlineLength(),
      static_cast<int>(ValueKind::Length));
}

// ---- Properties.

const PropTable<Hedge>& Hedge::Props() {
  using Row = PropRow<Hedge>;
  static constexpr auto kRebuild = [](Hedge& hedge) { hedge.Rebuild(); };
  // A missing number, or a stored one that is not finite (a damaged
  // design), takes the default.
  static const PropTable<Hedge> table(
      {Row::Field(kPropRoundness, "Roundness", &Hedge::roundness_, kDefaultRoundness)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Roundness").Sliders(0.0f, 100.0f))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropLeafDensity, "LeafDensity", &Hedge::leafDensity_, kDefaultLeafDensity)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Leaf density").Sliders(0.0f, 100.0f))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       // A width that builds no hedge takes the default.
       Row::Field(kPropWidth, "Width", &Hedge::width_, kDefaultWidth)
           .Limits(PropShown(kMinWidth, kMaxWidth))
           .KeepBy([](float value, float) { return UsableWidth(value); })
           .LoadedBy(UsableWidth)
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(kMinWidth, kMaxWidth))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild)},
      {.order = {"LeafDensity", "Roundness", "Width"}}, {.number = paving::ParsedFloat});
  return table;
}

PropRecordList& Hedge::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own
  // way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  AddClassHeadRecords(list, HedgeName(), HedgeName());
  Props().AddDefaultRecords(list);
  AddClassPathRecords(list, kPathKeys, 0);
  list.Add(HeightRecord(kDefaultHeight));
  return list;
}

void Hedge::GetProps(PropRecordList& list) {
  AddHeadRecords(list, HedgeName());
  Props().AddRecords(*this, list);
  AddPathRecords(list);
  list.Add(HeightRecord(path_->GetCommonPointParam(kParamHeight)));
  AddLengthInfo(list, kPropInfoGroup, QStringLiteral("Information"), HedgeName(), kPropLength,
                QStringLiteral("Length"));
}

bool Hedge::SetPartProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (TexturedStrip::SetPartProp(propertyId, text, blocks)) {
    // Another hedge picture may bring its own leaves, or none.
    LoadLeafTexture();
    Rebuild();
    return true;
  }
  if (propertyId == kPropHeight) {
    SetHeightProp(text, blocks);
    return true;
  }
  // An edit of Roundness or LeafDensity this close to the value changes
  // nothing, and builds nothing.
  const float* percent = propertyId == kPropRoundness     ? &roundness_
                         : propertyId == kPropLeafDensity ? &leafDensity_
                                                          : nullptr;
  return percent && std::fabs(paving::ParsedFloat(text, *percent) - *percent) < kSameValue;
}

bool Hedge::GetPartProp(int propertyId, QString& out, BlobList* blocks) const {
  if (TexturedStrip::GetPartProp(propertyId, out, blocks)) return true;
  if (propertyId == kPropHeight) {
    GetHeightProp(out, blocks);
  } else if (propertyId == kPropLength) {
    out = FormatValue(ValueKind::Length, path_->outline.GetLength(), 0);
  } else {
    return false;
  }
  return true;
}

// ---- Persistence.

void Hedge::Save(PersistStream& stream) { SaveVersioned(stream); }

void Hedge::Load(PersistStream& stream) {
  const int32_t version = LoadVersioned(stream);
  if (version == 0) {
    // The oldest designs named one picture for the body and the plan.
    QString texture;
    stream.ReadPath("Texture", texture, QString::fromLatin1(kTexture));
    material_.GetMainMaterial().SetTextureByName(texture);
    material_.CopyMainTextureToPlan();
    Props().Load(*this, stream, "LeafDensity", "Roundness", version);
    width_ = kDefaultWidth;
  }
  ReadPath(stream);
  path_->SetClosed(false, false);
  InitHeightOptions();
  if (version < kPerPointWidthVersion && !path_->curves.empty()) {
    // Each point kept its own width in parameter 0 and its height in
    // parameter 1; the hedge takes their mean width.
    Curve& first = *path_->curves[0];
    if (!first.points.empty()) {
      double sum = 0.0;
      for (CurvePoint& p : first.points) {
        sum += p.params[0];
        p.params[kParamHeight] = p.params[1];
      }
      const float mean = static_cast<float>(sum / static_cast<double>(first.points.size()));
      width_ = UsableWidth(mean);
    }
  }
  LoadLeafTexture();
  Rebuild();
}

namespace {
CreatorHedge gHedgeCreator;
}  // namespace

ControlCreator* GetCreatorHedge() { return &gHedgeCreator; }
