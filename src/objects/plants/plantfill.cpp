#include "objects/plants/plantfill.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/random.h"
#include "geometry/shape.h"
#include "objects/plan/planrender.h"
#include "objects/plants/plant.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kNameId = 7095;         // "Plant Fill"
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kMaxPlantsId = 7087;    // "Max plants"
constexpr int kSeedId = 7088;         // "Random seed"
constexpr int kTotalId = 7089;        // "Total plants"
constexpr int kAverageId = 7092;      // "Average spacing"
constexpr int kSpaceEvenlyId = 7093;  // "Space evenly"
constexpr int kExplodeId = 7204;      // "Explode"
constexpr int kEditPointsId = 6286;   // "Edit Points"
constexpr int kCurveTypeId = 6121;    // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kPlantsGroupId = 5328;  // "Plants"
constexpr int kCurrentPlantId = 7086; // "Current plant"
constexpr int kEnabledId = 7090;      // "Enabled"

constexpr int kMinMaxPlants = 2;
constexpr int kMaxMaxPlants = 300;
constexpr int kMaxSeed = 100;
constexpr float kStartWidth = 9999999.0f;
constexpr int kUndoBlob = 0;
constexpr uint8_t kOutsideCell = 0xFF;

// The sub-cell offsets, in cell widths: the grid origin's candidates and
// each plant's jitter, in this order.
constexpr std::array<std::array<float, 2>, 9> kOffsets{{{0.0f, 0.0f},
                                                        {-0.25f, -0.25f},
                                                        {-0.25f, 0.25f},
                                                        {0.25f, 0.25f},
                                                        {0.25f, -0.25f},
                                                        {-0.25f, 0.0f},
                                                        {0.25f, 0.0f},
                                                        {0.0f, 0.25f},
                                                        {0.0f, -0.25f}}};

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

bool ParsedFlag(const QString& text) { return ParsePropInt(text) > 0; }

PropRecord GroupRecord(int id, int labelId) {
  return PropRecord(id, platform::LoadString(labelId), kUIGroup, QStringLiteral("1"),
                    ClassNameOf(kClassPlantFill));
}

PropRecord MaxPlantsRecord(int value) {
  return PropRecord::InitIntNumber(PlantFill::kPropMaxPlants, value, kMinMaxPlants,
                                   kMaxMaxPlants, platform::LoadString(kMaxPlantsId),
                                   kMinMaxPlants, kMaxMaxPlants);
}

PropRecord SeedRecord(int value) {
  return PropRecord::InitIntNumber(PlantFill::kPropSeed, value, 0, kMaxSeed,
                                   platform::LoadString(kSeedId), 0, kMaxSeed);
}

PropRecord LineStyleRecord(const QString& style, const QString& options) {
  return PropRecord(PlantFill::kPropLineStyle, style, kUILineStyle, options, QString());
}

PropRecord EditPointsRecord() {
  return PropRecord(PlantFill::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                    QString(), QString());
}

// The grid of one placement: cell marks row by row.
struct Grid {
  int rows = 0;
  int columns = 0;
  std::vector<uint8_t> marks;

  bool Outside(int r, int c) const {
    if (r < 0 || c < 0 || r >= rows || c >= columns) return true;
    return marks[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] ==
           kOutsideCell;
  }
};

}  // namespace

PlantFill::PlantFill(int id, uint32_t serial)
    : PlantSet(id, serial, QString::fromLatin1(kTemplateModel)) {
  outline_->SetMultiCurve(true);
}

PlantFill::~PlantFill() = default;

// ---- Set-up.

void PlantFill::ApplyStyleFrom(const PropRecordList& defaults) {
  const QString style = defaults.GetString(kPropLineStyle, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
  // The add tool's options show the count and the seed too: a new fill
  // takes them as they were set there.
  maxPlants_ = std::clamp(defaults.GetInt(kPropMaxPlants, maxPlants_), 0,
                          PlantKinds::kMaxPlacedPlants);
  seed_ = defaults.GetInt(kPropSeed, seed_);
}

void PlantFill::InitFromPoints(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds) {
  ApplyStyleFrom(ClassPropList());
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, true);
  Refill();
}

void PlantFill::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  outline_->SetClosed(true, false);
  if (defaults) ApplyStyleFrom(*defaults);
  Refill();
}

// ---- Placing the plants.

void PlantFill::Refill() {
  EvaluateOutline();
  // Inside an update (a drag, a change of several properties) the plants
  // are placed once, when the update ends.
  if (IsUpdating()) return;
  {
    PlantKinds::WaitCursor wait;
    PlacePlants();
  }
  if (HasFlags(kObjectIndexed)) RegisterPlants();
  UpdateIndex();
}

void PlantFill::PlacePlants() {
  SetRandomSeed(static_cast<uint32_t>(seed_));
  ClearPlants();

  const std::vector<Plant*> enabled = kinds_.EnabledTemplates();
  kinds_.SetLayer(GetLayer(), false);
  float minWidth = kStartWidth;
  for (const Plant* plant : enabled) minWidth = std::min(minWidth, plant->GetSize().x);

  spacing_ = 0.0f;
  const Polyline& line = outline_->outline;
  bounds_ = line.Count() > 0 ? line.bounds : BoundingBox();
  // Nothing to place: no kind, no outline, or a count of 0 or below (a
  // damaged file) that would leave no plant after thinning anyway.
  if (enabled.empty() || line.Count() == 0 || maxPlants_ <= 0) return;

  float spacing = std::sqrt(std::fabs(line.Area()) / static_cast<float>(maxPlants_));
  spacing = std::isnan(spacing) ? 0.5f * minWidth : std::max(spacing, 0.5f * minWidth);
  if (!std::isfinite(spacing) || spacing <= 0.0f) return;

  const Point3 extent = line.bounds.max - line.bounds.min;
  const float extentX = std::max(extent.x, 1.0f);
  const float extentZ = std::max(extent.z, 1.0f);
  Grid grid;
  // The grid follows from the bounding box; a thin diagonal outline with a
  // large box would want a huge one, so it gets coarser cells instead.
  for (;;) {
    const float width = extentX + 2.0f * spacing;
    const float depth = extentZ + 2.0f * spacing;
    const double columns = std::trunc(static_cast<double>(width) / spacing) + 1.0;
    const double rows = std::trunc(static_cast<double>(depth) / spacing) + 1.0;
    const double cells = columns * rows;
    if (cells <= static_cast<double>(kMaxGridCells)) {
      grid.columns = static_cast<int>(columns);
      grid.rows = static_cast<int>(rows);
      break;
    }
    spacing *= static_cast<float>(std::sqrt(cells / static_cast<double>(kMaxGridCells))) * 1.01f;
  }
  spacing_ = spacing;
  grid.marks.assign(static_cast<size_t>(grid.rows) * static_cast<size_t>(grid.columns), 0);

  const std::vector<Point3>& polygon = line.points;
  const auto cellPoint = [&](float originX, float originZ, int r, int c) {
    return Point2(originX + static_cast<float>(c) * spacing,
                  originZ + static_cast<float>(r) * spacing);
  };

  // The origin that leaves the fewest grid points outside; the earlier
  // candidate stays on a tie.
  float originX = line.bounds.min.x;
  float originZ = line.bounds.min.z;
  int64_t fewest = INT32_MAX;
  bool first = true;
  for (const auto& offset : kOffsets) {
    const float x = line.bounds.min.x + 2.0f * offset[0] * spacing;
    const float z = line.bounds.min.z + 2.0f * offset[1] * spacing;
    int64_t outside = 0;
    for (int r = 0; r < grid.rows; ++r) {
      for (int c = 0; c < grid.columns; ++c) {
        if (!IsPointInPlanPolygon(polygon, cellPoint(x, z, r, c))) ++outside;
      }
    }
    if (first || outside < fewest) {
      fewest = outside;
      originX = x;
      originZ = z;
      first = false;
    }
  }
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      if (!IsPointInPlanPolygon(polygon, cellPoint(originX, originZ, r, c))) {
        grid.marks[static_cast<size_t>(r) * static_cast<size_t>(grid.columns) +
                   static_cast<size_t>(c)] = kOutsideCell;
      }
    }
  }

  const int kindCount = static_cast<int>(enabled.size());
  const bool jitter = seed_ != 0 && !spaceEvenly_;
  // The copies of a kind share its symbol picture and their file paths:
  // each is looked up once.
  const Plant::SymbolLookupScope symbolLookups;
  const DataPathLookupScope pathLookups;
  PlantKinds::TemplateCopies copies;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      if (grid.Outside(r, c)) continue;
      const Plant& source = *enabled[static_cast<size_t>(RandomInt(0, kindCount - 1))];
      float dx = 0.0f;
      float dz = 0.0f;
      if (jitter) {
        const auto& offset = kOffsets[static_cast<size_t>(RandomInt(0, 8))];
        dx = offset[0];
        dz = offset[1];
      }
      // A plant next to the outline is never pushed towards the outside
      // cell; plants in the neighbouring cells do not count.
      if (grid.Outside(r, c - 1) && dx <= 0.0f) dx = 0.0f;
      if (grid.Outside(r, c + 1) && dx >= 0.0f) dx = 0.0f;
      if (grid.Outside(r - 1, c) && dz <= 0.0f) dz = 0.0f;
      if (grid.Outside(r + 1, c) && dz >= 0.0f) dz = 0.0f;
      // Summed as the grid point was, so that a plant left on its point
      // stands exactly where the point was found inside.
      const Point3 position(originX + (static_cast<float>(c) + dx) * spacing, 0.0f,
                            originZ + (static_cast<float>(r) + dz) * spacing);
      Plant* plant = copies.Copy(source);
      // The mirror and the heading are drawn also for a copy that could not
      // be made, so that the other plants keep their looks.
      const bool flip = RandomInt(0, 1) == 0;
      const float heading = Random(-180.0f, 180.0f);
      if (!plant) continue;
      plant->SetFlipHoriz(flip);
      PlacePlantAt(*plant, position, heading);
      kinds_.Append(plant);
    }
  }

  // Thinned at random to exactly the maximum.
  while (static_cast<int>(kinds_.GetPlants().size()) > maxPlants_) {
    const int count = static_cast<int>(kinds_.GetPlants().size());
    kinds_.DestroyAt(RandomInt(0, count - 1));
  }
  RecomputeBounds();
}


// ---- Picking.

void PlantFill::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !IsPlantPickKind(context.viewKind)) return;
  if (!RayMeetsTallBounds(context, bounds_)) return;
  // The ground under the ray: the terrain when it is hit, else the zero
  // level.
  Point3 point;
  Point3 normal(0.0f, 1.0f, 0.0f);
  bool found = false;
  Scene* scene = GetScene();
  if (Object* terrain = scene ? scene->GetSystemObject(kClassTerrain) : nullptr) {
    PickContext ground;
    ground.Init(context.origin, context.end, PickContext::kGround | PickContext::kWantNormal,
                nullptr, nullptr, nullptr, context.viewKind);
    terrain->HitTest(ground);
    if (ground.hasHit) {
      point = ground.hitPoint;
      normal = ground.hitNormal;
      found = true;
    }
  }
  if (!found) {
    found = IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                                  &point);
    normal = Point3(0.0f, 1.0f, 0.0f);
  }
  if (!found || !outline_->outline.ContainsPoint(point)) return;
  context.ReportHit(this, point, normal, context.origin.Distance(point), 0, 0);
}

// ---- Persistence.

void PlantFill::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteString("LineStyle", lineStyle_.ToString());
  stream.WriteInt("MaxPlants", maxPlants_);
  stream.WriteInt("RandomSeed", seed_);
  stream.WriteInt("CurPlant", kinds_.GetCurrent());
  stream.WriteBool("SpaceEvenly", spaceEvenly_ ? 1 : 0);
  outline_->Save(stream);
  kinds_.Save(stream);
}

void PlantFill::Load(PersistStream& stream) {
  Object::Load(stream);
  QString style;
  stream.ReadString("LineStyle", style, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
  int32_t maxPlants = maxPlants_;
  stream.ReadInt("MaxPlants", maxPlants, maxPlants_);
  // A negative count places nothing (as 0 does), and no count places more
  // than the most a fill holds.
  maxPlants_ = std::clamp(maxPlants, 0, PlantKinds::kMaxPlacedPlants);
  stream.ReadInt("RandomSeed", seed_, seed_);
  int32_t current = kinds_.GetCurrent();
  stream.ReadInt("CurPlant", current, current);
  kinds_.SetCurrent(current);
  bool evenly = spaceEvenly_;
  stream.ReadBool("SpaceEvenly", evenly, spaceEvenly_);
  spaceEvenly_ = evenly;
  // A damaged outline is refused whole; the fill keeps the one it had.
  outline_->Load(stream);
  outline_->SetMultiCurve(true);
  kinds_.Load(stream);
  Refill();
}

// ---- Properties.

void PlantFill::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  list.Add(GroupRecord(kPropOptionsGroup, kOptionsId));
  list.Add(MaxPlantsRecord(maxPlants_));
  list.Add(SeedRecord(seed_));
  list.Add(PropRecord(kPropTotal, QString::number(kinds_.GetPlants().size()), kUIStatic,
                      platform::LoadString(kTotalId), QString()));
  list.Add(PropRecord(kPropSpacing, FormatValue(ValueKind::Length, spacing_, 1), kUIStatic,
                      platform::LoadString(kAverageId), QString()));
  list.Add(PropRecord::InitInt(kPropSpaceEvenly, spaceEvenly_ ? 1 : 0,
                               platform::LoadString(kSpaceEvenlyId), kUICheckbox, QString(), 0));
  list.Add(LineStyleRecord(lineStyle_.ToString(), QStringLiteral("1,0,2")));
  list.Add(PropRecord(kPropExplode, platform::LoadString(kExplodeId), kUIButton,
                      QStringLiteral("1,2"), QString()));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, outline_->GetCommonPointKind(), kUICurveType,
                                 platform::LoadString(kCurveTypeId), QStringLiteral("1"), 0));
  list.Add(GroupRecord(kPropPlantsGroup, kPlantsGroupId));
  list.Add(PropRecord::InitIndex(
      kPropCurrentPlant, kinds_.GetCurrent(), kUIListBox,
      platform::LoadString(kCurrentPlantId) + QLatin1Char(',') + GetKindListItems().join(u','),
      QString(), 0));
  list.Add(PropRecord::InitInt(kPropEnabled, kinds_.IsEnabled(kinds_.GetCurrent()) ? 1 : 0,
                               platform::LoadString(kEnabledId), kUICheckbox, QString(), 0));
  const bool photo = IsPhotoEdition();
  if (photo) kinds_.AddPhotoSymbolRecords(list, kClassId);
  kinds_.AddTemplateRecords(list, kTemplateProps, kClassId);
  if (photo) kinds_.AddPhotoLegendRecords(list);
}

void PlantFill::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (IsPhotoEdition() && kinds_.GetPhotoProp(propertyId, out, blocks)) return;
  switch (propertyId) {
    case kPropMaxPlants: out = QString::number(maxPlants_); return;
    case kPropSeed: out = QString::number(seed_); return;
    case kPropSpaceEvenly: out = QString::number(spaceEvenly_ ? 1 : 0); return;
    case kPropLineStyle: out = lineStyle_.ToString(); return;
    case kPropCurveType: GetCurveTypeProp(*outline_, out, blocks, kUndoBlob); return;
    case kPropCurrentPlant: out = QString::number(kinds_.GetCurrent()); return;
    case kPropEnabled: out = QString::number(kinds_.IsEnabled(kinds_.GetCurrent()) ? 1 : 0); return;
    default: kinds_.GetTemplateProp(kTemplateProps, propertyId, out, blocks); return;
  }
}

void PlantFill::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // Hortane Photo's symbol and legend records edit the current kind's plant.
  if (IsPhotoEdition() && kinds_.SetPhotoProp(propertyId, text, blocks)) {
    Refill();
    return;
  }
  switch (propertyId) {
    case kPropMaxPlants:
      maxPlants_ = std::clamp(ParsePropInt(text), 0, PlantKinds::kMaxPlacedPlants);
      Refill();
      return;
    case kPropSeed:
      seed_ = ParsePropInt(text);
      Refill();
      return;
    case kPropSpaceEvenly:
      spaceEvenly_ = ParsedFlag(text);
      Refill();
      return;
    case kPropLineStyle:
      // The style is read at the next draw; the plants stay.
      lineStyle_.FromString(text);
      return;
    case kPropCurveType:
      if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob)) Refill();
      return;
    case kPropCurrentPlant:
      kinds_.SetCurrent(ParsePropInt(text));
      return;
    case kPropEnabled:
      kinds_.SetEnabled(kinds_.GetCurrent(), ParsedFlag(text));
      Refill();
      return;
    default:
      if (kinds_.SetTemplateProp(kTemplateProps, propertyId, text, blocks)) Refill();
      return;
  }
}

PropRecordList& PlantFill::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    ViewMaterial::LineStyle style;
    style.Init(0, 2.0f, 1, kLineColour);
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    list.Add(GroupRecord(kPropOptionsGroup, kOptionsId));
    list.Add(MaxPlantsRecord(kDefaultMaxPlants));
    list.Add(SeedRecord(kDefaultSeed));
    list.Add(LineStyleRecord(style.ToString(), QStringLiteral("1")));
    list.Add(EditPointsRecord());
    list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
    list.Add(PropRecord::InitIndex(kPropCurveType, 1, kUICurveType,
                                   platform::LoadString(kCurveTypeId), QStringLiteral("1"), 0));
  }
  return list;
}

void CreatorPlantFill::BuildPropList() {
  RegisterDefaultProps(kClassPlantFill, &PlantFill::ClassPropList());
}

ControlCreator* GetCreatorPlantFill() {
  static CreatorPlantFill creator;
  return &creator;
}
