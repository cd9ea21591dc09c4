#include "objects/paving/gardenpath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/profilesweeper.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;      // "Edit %s"
constexpr int kAddFormatId = 6438;       // "Add %s"
constexpr int kNameId = 6463;            // "Path"
constexpr int kMaterialLabelId = 6321;   // "Material"
constexpr int kMaterialsId = 5324;       // "Path Materials"
constexpr int kDirectionGroupId = 9223;  // "Material Direction"
constexpr int kUseDirectionId = 9224;    // "Enable custom material direction"
constexpr int kClosedId = 6265;          // "Closed"
constexpr int kWidthId = 6425;           // "Width"
constexpr int kEditDirectionId = 9225;   // "Edit Direction"
constexpr int kCurveTypeId = 6121;       // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kEditBorderId = 9323;      // "Edit Border<#1>"
constexpr int kPathItemId = 6090;        // "Path"
constexpr int kPathBorderItemId = 9229;  // "Path Border"
constexpr uint32_t kMaterialOptions = 248;
constexpr int kUndoBlob = 0;

// The direction band's lines are thinned at this tolerance.
constexpr float kBandTolerance = 0.001f;
constexpr double kOffsetMitreLimit = 32.0;
constexpr float kOffsetMinimum = 1.0f;

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

PropRecord WidthRecord(int id, float value, float maximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0, Path::kMinWidth,
                               maximum, platform::LoadString(kWidthId), Path::kMinWidth,
                               Path::kWidthSliderMax, 1, 0);
}

// A button row whose label is the string of the id ("#id").
PropRecord ToggleRecord(int id, int labelId) {
  return PropRecord(id, QStringLiteral("#") + QString::number(labelId), kUIToggle, QString(),
                    QString());
}

bool IsInformationRecord(int id) {
  return id == Region::kPropInfoGroup || id == Region::kPropArea || id == Region::kPropPerimeter;
}

// The panel's texts: a number as written (the table keeps it finite), a
// switch on for an integer above 0.
float PanelNumber(const QString& text, float) {
  return static_cast<float>(platform::ParseCDouble(text));
}
bool PanelFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

// A saved point-kind record from the undo blocks, when there is one.
const ShapeUndoData* SavedUndo(const BlobList* blocks, ShapeUndoData& storage) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlob, &size) : nullptr;
  if (!bytes || size == 0) return nullptr;
  storage.assign(bytes, bytes + size);
  return &storage;
}

void SetBorderOn(Shape& outline) {
  for (const auto& curve : outline.curves) {
    if (!curve) continue;
    for (CurvePoint& point : curve->points) point.params[Region::kParamBorderOn] = 1.0f;
  }
}

// 1 for every sample of the outline that is one of its curve's points.
std::vector<uint8_t> CurvePointMarks(const Polyline& line) {
  std::vector<uint8_t> marks(line.points.size(), 0);
  if (line.attributes.size() != line.points.size()) return marks;
  for (size_t i = 0; i < marks.size(); ++i) marks[i] = line.attributes[i].t == 0.0f ? 1 : 0;
  return marks;
}

}  // namespace

// ---- The direction band.

PathDirectionBand BuildPathDirectionBand(const std::vector<Point3>& line,
                                         const std::vector<uint8_t>& curvePointMarks, bool closed,
                                         float width) {
  PathDirectionBand band;
  band.closed = closed;
  if (!(width > 0.0f) || !std::isfinite(width) || line.size() < 2) return band;
  // The sweeper prepares the line and its other edge, half the width to one
  // side, in step with it; only the lines are wanted.
  ProfileSweepOptions options;
  options.width = width * 0.5f;
  options.height = width * 0.5f;
  options.depth = 0.0f;
  options.closed = closed;
  options.kind = 0;
  options.side = 1.0f;
  options.variant = false;
  ProfileSweeper sweeper;
  sweeper.Sweep(line, std::vector<uint8_t>(line.size(), 0), curvePointMarks, options);
  std::vector<Point3> path = sweeper.Front();
  std::vector<Point3> other = sweeper.Back();
  std::vector<uint8_t> flags = sweeper.CornerFlags();
  if (path.size() < 2 || path.size() != other.size()) return band;
  flags.resize(path.size(), 0);
  SimplifyPolylineEx(path, other, closed, nullptr, kBandTolerance, kFarValue, &flags);
  flags.resize(path.size(), 0);

  // The first rail: the line moved half the width to the other side.
  PolylineOffsetter offsetter(kOffsetMitreLimit);
  offsetter.Compute(path, -width * 0.5f, closed, kOffsetMinimum);
  std::vector<Point3> inner;
  offsetter.GetPoints(inner);
  if (inner.size() != other.size()) return band;

  if (closed) {
    if (!IsPolygonFacingUp(inner)) {
      std::swap(inner, other);
      std::reverse(inner.begin(), inner.end());
      std::reverse(other.begin(), other.end());
      std::reverse(flags.begin(), flags.end());
    }
    band.edges = {inner, other};
  } else {
    std::vector<Point3> loop = inner;
    loop.insert(loop.end(), other.rbegin(), other.rend());
    if (!IsPolygonFacingUp(loop)) std::reverse(loop.begin(), loop.end());
    band.edges = {std::move(loop)};
  }
  band.inner = std::move(inner);
  band.outer = std::move(other);
  band.cornerFlags = std::move(flags);
  return band;
}

// ---- The band maker.

PathBandMaker::~PathBandMaker() = default;

// ---- Path.

Path::Path(int id, uint32_t serial)
    : ShapePairEditing(id, serial), direction_(std::make_unique<Shape>(1)) {
  direction_->SetMultiCurve(false);
  GetMaterial().Init(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                     QString::fromLatin1(kTextureFolders), platform::LoadString(kMaterialLabelId),
                     platform::LoadString(kMaterialsId), kClassId, kMaterialOptions);
}

Path::~Path() { ClearDirectionPieces(); }

ShapePair Path::Shapes() const { return ShapePair(*Region::GetShape(), *direction_); }

// ---- Keys.

const PropTable<Path>& Path::Props() {
  using Row = PropRow<Path>;
  const auto rebuild = [](Path& path) { path.Rebuild(kRebuildEdit); };
  static const PropTable<Path> table(
      {Row::Field(kPropUseDirection, "UseDir", &Path::useDirection_)
           .Panel(PropPanel::Check(kUseDirectionId))
           .Missing(PropMissing::kZero)
           .Changed(rebuild),
       Row::Flag(
           kPropDirectionClosed, nullptr,
           [](const Path& path) {
             return !path.direction_->curves.empty() && path.direction_->curves[0]->closed;
           },
           [](Path& path, bool closed) { path.direction_->SetClosed(closed, false); })
           .Panel(PropPanel::Check(kClosedId))
           .Changed(rebuild),
       Row::Field(kPropDirectionWidth, "DirWidth", &Path::directionWidth_)
           .Limits(PropFinite(kMinWidth, kMaxDirectionWidth))
           .Panel(
               PropPanel::Number(kWidthId, ValueKind::Length).Sliders(kMinWidth, kWidthSliderMax))
           .Changed(rebuild)},
      {.versionKey = "PathVersion", .version = kVersion},
      {.number = PanelNumber, .flag = PanelFlag});
  return table;
}

void Path::Save(PersistStream& stream) {
  SaveRegion(stream);
  Props().Save(*this, stream);
  direction_->Save(stream);
}

void Path::Load(PersistStream& stream) {
  LoadRegion(stream, false);
  int32_t version = 0;
  stream.ReadInt("PathVersion", version, 0);
  if (version < kFirstBandVersion) ConvertOldForm();
  if (version > kFirstBandVersion) {
    Props().Load(*this, stream, "UseDir", "UseDir", version);
    // A missing width reads 0; one that is not finite keeps the width.
    const float before = directionWidth_;
    stream.ReadFloat("DirWidth", directionWidth_, 0.0f);
    if (!std::isfinite(directionWidth_)) directionWidth_ = before;
    // A damaged line is refused whole; the path keeps the one it had.
    direction_->Load(stream);
    direction_->SetMultiCurve(false);
  }
  // Older paths had the border all around.
  if (version <= kFirstBandVersion) SetBorderOn(*Region::GetShape());
  Rebuild(kRebuildEdit);
}

void Path::ConvertOldForm() {
  // The old outline was the centre line, with the path's width at each
  // point: it becomes the closed band around that line.
  Shape& outline = *Region::GetShape();
  if (outline.curves.empty() || !outline.curves[0]) return;
  const Curve& curve = *outline.curves[0];
  std::vector<Point3> line;
  outline.GetFirstCurvePoints(line);
  std::vector<float> kinds;
  std::vector<float> widths;
  for (const CurvePoint& point : curve.points) {
    kinds.push_back(static_cast<float>(point.kind));
    const float width = point.params[0];
    widths.push_back(std::isfinite(width) ? width : 0.0f);
  }
  if (line.size() != kinds.size()) return;
  std::vector<Point3> band;
  std::vector<float> bandKinds;
  SimplifyPolylineWithValues(line, kinds, band, bandKinds, widths);
  const size_t n = band.size();
  if (n < 3) return;
  std::vector<int32_t> pointKinds;
  for (const float kind : bandKinds) pointKinds.push_back(static_cast<int32_t>(kind));
  pointKinds.resize(n, kPointLine);
  if (!curve.points.empty() && curve.points.front().kind == kPointSpline) {
    pointKinds.front() = kPointSpline;
    pointKinds.back() = kPointSpline;
  }
  if (!curve.points.empty() && curve.points.back().kind == kPointSpline) {
    pointKinds[n / 2 - 1] = kPointSpline;
    pointKinds[n / 2] = kPointSpline;
  }
  outline.SetFromPoints(kIdentityMatrix, band, pointKinds, true);
  outline.SetMultiCurve(true);
  outline.segmentData = true;
  for (CurvePoint& point : outline.curves[0]->points) {
    point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
  }
}

// ---- Set-up.

void Path::InitFromPoints(const std::vector<Point3>& outlinePoints,
                          const std::vector<int32_t>& outlineKinds,
                          const std::vector<Point3>& centrePoints,
                          const std::vector<int32_t>& centreKinds, PropRecordList* defaults) {
  direction_->SetFromPoints(kIdentityMatrix, centrePoints, centreKinds, false);
  PropRecordList& list = defaults ? *defaults : ClassPropList();
  Shape band(0);
  band.SetFromPoints(kIdentityMatrix, outlinePoints, outlineKinds, true);
  // Taken as an outline from elsewhere: the border on at every point and
  // mitred corners.
  Region::InitFromShape(band, kClassObject, &list);
  const float width = list.GetFloat(kPropWidth, 0.0f);
  directionWidth_ = std::isfinite(width) ? width : 0.0f;
  Shape& outline = *Region::GetShape();
  if (!outline.curves.empty() && outline.curves[0]) {
    // The segments starting at these points cross the far and the near end
    // of the band: the border runs along the two sides only.
    std::vector<CurvePoint>& points = outline.curves[0]->points;
    const size_t n = points.size();
    if (n > 2) {
      points[n / 2 - 1].params[kParamBorderOn] = 0.0f;
      points[n - 1].params[kParamBorderOn] = 0.0f;
    }
  }
  Rebuild(kRebuildEdit);
}

void Path::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  if (defaults) directionWidth_ = kDefaultDirectionWidth;
  Shape copy(0);
  copy.CopyFrom(shape, 0);
  copy.BakeTransform();
  copy.UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  ResetDirection(copy.outline.Count() > 0 ? copy.outline.bounds : BoundingBox());
  // An outline of another path keeps its border flags, as a region's
  // outline does in a region.
  Region::InitFromShape(copy, classId == kClassId ? Region::kClassId : classId, defaults);
}

void Path::ResetDirection(const BoundingBox& box) { SetLineAcrossBox(*direction_, box); }

// ---- Rebuilds and the band.

void Path::Rebuild(int kind) {
  // An opened design's path is built once, in the open's update pass, on
  // the ground then in place.
  if (LeaveBuildToOpen()) return;
  Region::Rebuild(kind);
  MarkDirectionPending();
}

void Path::Update() {
  if (BuildLeftToOpen()) {
    Rebuild(kRebuildEdit);
    return;
  }
  Region::Update();
}

void Path::MarkDirectionPending() {
  if (direction_->CountPoints() == 0) ResetDirection(GetBounds());
  direction_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  directionPending_ = true;
}

void Path::ClearTransientFlags() {
  Region::ClearTransientFlags();
  if (!directionPending_) return;
  directionPending_ = false;
  if (!useDirection_) {
    bandOutlines_.clear();
    band_ = PathDirectionBand();
    ClearDirectionPieces();
    return;
  }
  BuildDirectionBand();
  // While the path is edited only the band's edges follow; the paving is
  // laid once the edit is over.
  if (IsUpdating()) directionPending_ = true;
}

void Path::BuildDirectionBand() {
  if (direction_->CountPoints() == 0) ResetDirection(GetBounds());
  direction_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  const Polyline& line = direction_->outline;
  band_ = BuildPathDirectionBand(line.points, CurvePointMarks(line), line.closed, directionWidth_);
  bandOutlines_.clear();
  for (const std::vector<Point3>& edge : band_.edges) {
    Polyline polyline;
    polyline.SetPoints(edge, true, nullptr);
    bandOutlines_.push_back(std::move(polyline));
  }
  direction_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  if (IsUpdating()) return;
  ClearDirectionPieces();
  // The band's meshes are cut into tiles (and deleted) by the region's
  // border maker: without it there is nothing to lay them with.
  PathBandMaker* maker = GetMaker<PathBandMaker>();
  if (!maker || !GetMaker<RegionBorderMaker>() || band_.inner.size() < 2) return;
  std::vector<Mesh*> meshes;
  maker->LoftBand(*this, band_, GetPlanOutline(), meshes);
  DistributeBorderToTiles(meshes, directionPieces_);
}

void Path::ClearDirectionPieces() { directionPieces_.Clear(); }

bool Path::DrawDirectionInTile(RenderContext& context, int tileX, int tileZ) {
  const std::vector<Mesh*>* list = directionPieces_.TileList(GetTileRect(), tileX, tileZ);
  PathBandMaker* maker = GetMaker<PathBandMaker>();
  if (!list || list->empty() || !maker) return false;
  maker->BindDirectionBand(*this, context);
  return DrawTileMeshes(context, *list);
}

bool Path::DrawBorderInTile(RenderContext& context, int tileX, int tileZ) {
  const bool direction = DrawDirectionInTile(context, tileX, tileZ);
  const bool border = Region::DrawBorderInTile(context, tileX, tileZ);
  return direction || border;
}

void Path::DrawBorder(RenderContext& context) {
  PathBandMaker* maker = GetMaker<PathBandMaker>();
  if (IsPhotoEdition() && maker && directionPieces_.PieceCount() > 0) {
    maker->BindDirectionBand(*this, context);
    for (size_t tile = 0; tile < directionPieces_.TileCount(); ++tile)
      DrawTileMeshes(context, directionPieces_[tile]);
  }
  Region::DrawBorder(context);
}

// ---- Transforms.

void Path::SetMatrix(const Matrix4& matrix) {
  direction_->xform = matrix;
  Region::SetMatrix(matrix);
}

void Path::BakeTransform(const Matrix4& matrix) {
  direction_->TransformCurves(matrix);
  Region::GetShape()->TransformCurves(matrix);
}

// ---- Sub-objects.

Shape* Path::GetShape() const {
  return GetEditMode() == kEditDirection ? direction_.get() : Region::GetShape();
}

// ---- Drawing.

void Path::DrawPlanOutline(RenderContext& context) {
  if (GetEditMode() != kEditDirection) {
    Region::DrawPlanOutline(context);
    return;
  }
  const int highlighted = HasFlags(kObjectHighlighted) ? 1 : 0;
  for (const Polyline& edge : bandOutlines_) edge.DrawPlanOutline(context, highlighted, -1);
  ObjectScene* scene = GetObjectScene();
  const bool selected = IsSelected();
  const bool handles = selected && scene && scene->IsSubObjectMode();
  direction_->Draw(context, handles, selected, 1.0f, highlighted, -1);
}

// ---- Materials list.

void Path::AddToMaterialsList() { Region::AddToMaterialsList(kPathItemId, kPathBorderItemId); }

// ---- Properties.

void Path::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Region::GetProps(list);
  // The direction's rows come before the information, and the border
  // button names the path's border.
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  std::vector<PropRecord> information;
  for (const PropRecord& record : records) {
    if (IsInformationRecord(record.id)) {
      information.push_back(record);
    } else if (record.id == kPropEditBorder) {
      list.Add(ToggleRecord(kPropEditBorder, kEditBorderId));
    } else {
      list.Add(record);
    }
  }
  list.Add(PropRecord(kPropDirectionGroup, platform::LoadString(kDirectionGroupId), kUIGroup,
                      QStringLiteral("0"), ClassNameOf(kClassId)));
  Props().AddRecords(*this, list);
  list.Add(ToggleRecord(kPropEditDirection, kEditDirectionId));
  list.Add(PropRecord::InitIndex(kPropDirectionCurveType, direction_->GetCommonPointKind(),
                                 kUICurveType, platform::LoadString(kCurveTypeId), QString(), 0));
  for (const PropRecord& record : information) list.Add(record);
}

void Path::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropDirectionCurveType) {
    ShapeUndoData undo;
    direction_->GetPointKindText(out, undo);
    if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
  } else if (!Props().Get(*this, propertyId, out)) {
    Region::GetProp(propertyId, out, blocks);
  }
}

void Path::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId == kPropDirectionCurveType) {
    ShapeUndoData storage;
    if (direction_->SetPointKindText(text, SavedUndo(blocks, storage))) Rebuild(kRebuildEdit);
    return;
  }
  // A width that is not a finite number changes nothing.
  if (propertyId == kPropDirectionWidth &&
      !std::isfinite(static_cast<float>(platform::ParseCDouble(text)))) {
    return;
  }
  if (!Props().Set(*this, propertyId, text)) Region::SetProp(propertyId, text, blocks);
}

PropRecordList& Path::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    for (const PropRecord& record : Region::ClassPropList().Records()) {
      if (record.id == kPropTitle || record.id == Region::kPropTitle) continue;
      if (record.id == kPropHeight) {
        // The width the add tool gives the band around the drawn line.
        list.Add(WidthRecord(kPropWidth, kDefaultBandWidth, kMaxBandWidth));
      }
      if (record.id == kPropMaterial) {
        AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                                 QString::fromLatin1(kTextureFolders),
                                 platform::LoadString(kMaterialLabelId),
                                 platform::LoadString(kMaterialsId), list, kClassId,
                                 kMaterialOptions);
        continue;
      }
      list.Add(record);
    }
  }
  return list;
}

// ---- Creator.

ControlCreator* GetCreatorPath() {
  static CreatorPath creator;
  return &creator;
}
