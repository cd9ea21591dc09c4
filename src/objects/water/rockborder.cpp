#include "objects/water/rockborder.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/rockborderbody.h"
#include "platform/stringtable.h"
#include "util/units.h"

RockLayingMaker::~RockLayingMaker() = default;

std::vector<std::vector<Point3>> FlaggedEdgeRuns(const std::vector<Point3>& outline,
                                                 const std::vector<bool>& flags) {
  std::vector<std::vector<Point3>> runs;
  const size_t count = outline.size();
  // A flag without a point (or a point without a flag) counts as off.
  auto flagged = [&](size_t i) { return i < flags.size() && flags[i]; };
  std::vector<Point3> run;
  for (size_t i = 0; i < count; ++i) {
    if (flagged(i)) {
      run.push_back(outline[i]);
      continue;
    }
    if (!run.empty()) {
      // The stretch ends: its last edge runs to this first unflagged point.
      run.push_back(outline[i]);
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) {
    // The stretch takes in the last point: it closes back to point 0.
    run.push_back(outline[0]);
    runs.push_back(std::move(run));
  }
  return runs;
}

RockRunTotals LayRocksAlongFlaggedEdges(Model* model, Object* owner, const QString& rockTexture,
                                        const std::vector<Point3>& outline,
                                        const std::vector<bool>& flags, float size, bool smooth) {
  RockRunTotals totals;
  RockLayingMaker* maker = GetMaker<RockLayingMaker>();
  if (maker == nullptr || model == nullptr) return totals;
  maker->ClearModel(*model);
  if (!(size > 0.0f)) return totals;
  for (const std::vector<Point3>& run : FlaggedEdgeRuns(outline, flags)) {
    totals.length += PolylineLengthOf(run, false);
    totals.volume += maker->BuildRockBorder(*model, owner, rockTexture, run, size, smooth, false);
  }
  return totals;
}

// ---- The rock border.

namespace {

// The outline lies on the ground and on the paving under the path.
constexpr int kOutlineMode = 2;
// Hide flags of the material picker: no offset, shininess or bump rows.
constexpr uint32_t kMaterialHideFlags = 7;

constexpr int kNameId = 6561;         // "Rock Border"
constexpr int kLandscapingId = 6066;  // "Landscaping - Other"
constexpr int kMaterialId = 6227;     // "Material"
constexpr int kRockeryId = 3515;      // "Rockery"
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kClosedId = 6265;       // "Closed"
constexpr int kSizeLabelId = 6360;    // "Rock size"
constexpr int kSmoothLabelId = 6361;  // "Smoother rocks"
constexpr int kInfoId = 1928;         // "Information"
constexpr int kLengthLabelId = 6310;  // "Length"
constexpr int kLengthUnitId = 6086;   // "Length"
constexpr int kVolumeUnitId = 6697;   // "Volume"

QString Text(int id) { return platform::LoadString(id); }
QString ClassName() { return QStringLiteral("RockBorder"); }

}  // namespace

RockBorder::RockBorder(int id, uint32_t serial)
    : PathObject(id, serial, "RockBorder", kObjectRaisedChanged, kPathKeys) {
  material_.Init(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                 QString::fromLatin1(kTextureFolders), Text(kMaterialId), Text(kRockeryId),
                 kClassId, 0, kMaterialHideFlags);
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
  if (RockLayingMaker* maker = GetMaker<RockLayingMaker>()) {
    model_ = maker->TakeRockModel();
    if (model_) modelMaker_ = maker;
  }
}

RockBorder::~RockBorder() {
  if (model_ && modelMaker_ && GetMaker<RockLayingMaker>() == modelMaker_)
    modelMaker_->ReleaseModel(model_);
}

RockLayingMaker* RockBorder::LiveMaker() const {
  // A model is only handed back to the maker that gave it.
  RockLayingMaker* maker = GetMaker<RockLayingMaker>();
  return model_ && maker && maker == modelMaker_ ? maker : nullptr;
}

void RockBorder::FaceUpWhenClosed() {
  // A closed path is read back from the design file facing up: facing up
  // from the start, it lays the same rocks when the design is reopened.
  if (IsClosed() && path_->keepOrientation) path_->curves[0]->SetOrientation(kFacingUp);
}

float RockBorder::UsableSize(float size) {
  return size > 0.0f && std::isfinite(size) ? size : kDefaultSize;
}

PanelRequest RockBorder::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Set-up.

void RockBorder::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds, bool closed) {
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  FaceUpWhenClosed();
  const PropRecordList& defaults = ClassPropList();
  material_.ApplyDefaultProps(defaults);
  size_ = UsableSize(defaults.GetFloat(kPropSize, 0.0f));
  smooth_ = defaults.GetBool(kPropSmooth, false);
  Rebuild();
}

void RockBorder::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  CopyPath(shape);
  FaceUpWhenClosed();
  if (defaults) {
    material_.ApplyDefaultProps(*defaults);
    size_ = UsableSize(defaults->GetFloat(kPropSize, 0.0f));
    smooth_ = defaults->GetBool(kPropSmooth, false);
  }
  Rebuild();
}

// ---- Rebuild.

void RockBorder::Rebuild() {
  path_->UpdateOutline(kOutlineMode, 0.0f, kFarValue, false, kFarValue);
  laidPath_ = path_->outline.points;
  if (IsClosed() && !laidPath_.empty()) laidPath_.push_back(laidPath_.front());
  if (!IsUpdating()) LayRocks();
  UpdateIndex();
}

void RockBorder::LayRocks() {
  ++buildCount_;
  volume_ = 0.0f;
  RockLayingMaker* maker = LiveMaker();
  if (maker) {
    volume_ = maker->BuildRockBorder(*model_, this, material_.GetTextureName(), laidPath_,
                                     UsableSize(size_), smooth_, true);
  }
  // Without rocks the border still has the place of its line.
  if (!maker || !maker->GetBounds(*model_, bounds_)) bounds_ = OutlineBounds();
}

// ---- The model.

bool RockBorder::GetScreenRect(ScreenRect& out, int) {
  RockLayingMaker* maker = LiveMaker();
  return maker && maker->GetScreenRect(*model_, out);
}

void RockBorder::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  RockLayingMaker* maker = LiveMaker();
  if (maker && maker->Pick(*model_, context, *this)) context.ReportObject(this);
}

void RockBorder::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) material_.Apply(*state, *material);
}

void RockBorder::CollectResources(std::vector<Resource*>& list) {
  if (RockLayingMaker* maker = LiveMaker()) maker->CollectResource(*model_, list);
}

void RockBorder::AddToLightmap(LMapMgr& builder) {
  if (RockLayingMaker* maker = LiveMaker()) maker->AddToLightmap(*model_, builder);
}

void RockBorder::ClearLightmaps() {
  if (RockLayingMaker* maker = LiveMaker()) maker->ClearLightmaps(*model_);
}

void RockBorder::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // The length and the volume are two items: each names its unit.
  const QString& texture = material_.GetTextureName();
  scene->Materials().AddToMaterialsList(kLandscapingId, kNameId, texture,
                                        PolylineLengthOf(path_->outline.points, IsClosed()),
                                        static_cast<int>(ValueKind::Length), kLengthUnitId);
  scene->Materials().AddToMaterialsList(kLandscapingId, kNameId, texture, volume_,
                                        static_cast<int>(ValueKind::Volume), kVolumeUnitId);
}

// ---- Properties.

const PropTable<RockBorder>& RockBorder::Props() {
  using Row = PropRow<RockBorder>;
  // The path's closing, size and smoothness lay the rocks again.
  static constexpr auto kLayAgain = [](RockBorder& border) { border.Rebuild(); };
  static const PropTable<RockBorder> table(
      {// The path saves it.
       Row::Flag(
           kPropClosed, nullptr, [](const RockBorder& border) { return border.IsClosed(); },
           [](RockBorder& border, bool closed) {
             border.path_->SetClosed(closed, false);
             border.FaceUpWhenClosed();
           })
           .Panel(PropPanel::Check(kClosedId))
           .Changed(kLayAgain),
       Row::Field(kPropSmooth, "Smooth", &RockBorder::smooth_, 1.0)
           .Panel(PropPanel::Check(kSmoothLabelId))
           .Missing(PropMissing::kZero)
           .Changed(kLayAgain),
       // A missing, damaged or unusable size reads as the default one.
       Row::Field(kPropSize, "Size", &RockBorder::size_, kDefaultSize)
           .Limits(PropShown(kMinSize, kMaxSize))
           .Panel(PropPanel::Number(kSizeLabelId, ValueKind::Length, 1).Sliders(kMinSize, kMaxSize))
           .Missing(PropMissing::kDefault)
           .LoadedBy(&RockBorder::UsableSize)
           .Changed(kLayAgain)},
      {.order = {"Size", "Smooth"}}, {.number = paving::ParsedFloat, .flag = paving::ParsedFlag});
  return table;
}

PropRecordList& RockBorder::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, Text(kNameId)), kUITitle, QString(),
                      QString()));
  list.Add(paving::Group(kPropMaterialGroup, Text(kMaterialId), true, ClassName()));
  AddTexturePropRecord(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                       QString::fromLatin1(kTextureFolders), Text(kMaterialId), Text(kRockeryId),
                       list, kClassId, 0);
  list.Add(paving::Group(kPropOptionsGroup, Text(kOptionsId), true, ClassName()));
  Props().AddDefaultRecords(list);
  AddClassPathRecords(list, kPathKeys, 1);
  return list;
}

void RockBorder::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, Text(kNameId)), kUITitle, QString(),
                        QString()));
  list.Add(paving::Group(kPropMaterialGroup, Text(kMaterialId), true, ClassName()));
  material_.GetProps(list);
  list.Add(paving::Group(kPropOptionsGroup, Text(kOptionsId), true, ClassName()));
  Props().AddRecords(*this, list);
  AddPathRecords(list);
  AddLengthInfo(list, kPropInfoGroup, Text(kInfoId), ClassName(), kPropLength,
                Text(kLengthLabelId));
}

void RockBorder::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The material is bound when the rocks are drawn: nothing to lay again.
  if (material_.SetProp(propertyId, text, blocks)) return;
  // A size that is not above 0 would lay no rocks: it is refused.
  if (propertyId == kPropSize && !(paving::ParsedFloat(text, size_) > 0.0f)) return;
  // The curve type rebuilds there; other ids are not ours.
  if (!Props().Set(*this, propertyId, text)) SetPathProp(propertyId, text, blocks);
}

void RockBorder::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (material_.GetProp(propertyId, out, blocks) || GetPathProp(propertyId, out, blocks)) return;
  Props().Get(*this, propertyId, out);
}

// ---- Keys.

void RockBorder::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("RockFileVersion", kFileVersion);
  material_.Save(stream);
  Props().Save(*this, stream, "Size", "Smooth");
  path_->Save(stream);
}

void RockBorder::Load(PersistStream& stream) {
  Object::Load(stream);
  // Older files kept a path here that nothing reads any more.
  QString oldPath;
  stream.ReadPath("Path", oldPath, QString());
  int32_t version = 0;
  stream.ReadInt("RockFileVersion", version, 0);
  if (version >= kFileVersion) {
    material_.Load(stream);
  } else {
    QString texture;
    stream.ReadPath("RockTex", texture, QString::fromLatin1(kDefaultTexture));
    material_.SetTextureByName(texture);
  }
  Props().Load(*this, stream, "Size", "Smooth", version);
  ReadPath(stream);
  Rebuild();
}

namespace {
CreatorRockBorder gRockBorderCreator;
}  // namespace

ControlCreator* GetCreatorRockBorder() { return &gRockBorderCreator; }
