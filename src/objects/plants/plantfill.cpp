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
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

constexpr int kMaxPlantsId = 7087;    // "Max plants"
constexpr int kSeedId = 7088;         // "Random seed"
constexpr int kTotalId = 7089;        // "Total plants"
constexpr int kAverageId = 7092;      // "Average spacing"
constexpr int kSpaceEvenlyId = 7093;  // "Space evenly"

constexpr int kMaxMaxPlants = 300;
constexpr int kMaxSeed = 100;
constexpr float kStartWidth = 9999999.0f;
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
    : PlantSet(id, serial, QString::fromLatin1(kTemplateModel), IdsOf<PlantFill>()) {
  outline_->SetMultiCurve(true);
}

PlantFill::~PlantFill() = default;

// ---- Set-up.

void PlantFill::ApplyStyleFrom(const PropRecordList& defaults) {
  // The add tool's options show the count and the seed too: a new fill
  // takes them as they were set there.
  Props().ApplyDefaults(*this, defaults);
  maxPlants_ = KeptCount(maxPlants_);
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
  if (Object* terrain = scene ? scene->GetObjectList().FirstOfKind(kClassTerrain) : nullptr) {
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
    found =
        IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &point);
    normal = Point3(0.0f, 1.0f, 0.0f);
  }
  if (!found || !outline_->outline.ContainsPoint(point)) return;
  context.ReportHit(this, point, normal, context.origin.Distance(point), 0, 0);
}

// ---- Persistence.

void PlantFill::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream, "LineStyle", "RandomSeed");
  SaveCurrentKind(stream);
  Props().Save(*this, stream, "SpaceEvenly", "SpaceEvenly");
  SaveOutlineAndKinds(stream);
}

void PlantFill::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream, "LineStyle", "RandomSeed", 0);
  LoadCurrentKind(stream);
  Props().Load(*this, stream, "SpaceEvenly", "SpaceEvenly", 0);
  LoadOutlineAndKinds(stream, true);
  Refill();
}

// ---- Properties.

const PropTable<PlantFill>& PlantFill::Props() {
  using Row = PropRow<PlantFill>;
  static constexpr auto kRefill = [](PlantFill& fill) { fill.Refill(); };
  // A negative count places nothing (as 0 does).
  static const PropTable<PlantFill> table(
      {CountRow<PlantFill, &PlantFill::maxPlants_>(kPropMaxPlants, "MaxPlants", kDefaultMaxPlants,
                                                   kMaxMaxPlants, kMaxPlantsId),
       Row::Field(kPropSeed, "RandomSeed", &PlantFill::seed_, kDefaultSeed)
           .Limits(PropShown(0.0f, kMaxSeed))
           .Panel(PropPanel::Number(kSeedId).Sliders(0.0f, kMaxSeed))
           .Changed(kRefill),
       // Shown after the placement's total and spacing; no option of the add
       // tool.
       Row::Field(kPropSpaceEvenly, "SpaceEvenly", &PlantFill::spaceEvenly_)
           .Panel(PropPanel::Check(kSpaceEvenlyId).ObjectOnly())
           .Changed(kRefill),
       LineStyleRow<PlantFill>(kPropLineStyle)},
      {.order = {"LineStyle", "MaxPlants", "RandomSeed", "SpaceEvenly"}});
  return table;
}

void PlantFill::AddOwnRecords(PropRecordList& list) {
  Props().AddRecords(*this, list, kPropMaxPlants, kPropSeed);
  list.Add(PropRecord(kPropTotal, QString::number(kinds_.GetPlants().size()), kUIStatic,
                      platform::LoadString(kTotalId), QString()));
  list.Add(SpacingRecord(kPropSpacing, kAverageId));
  Props().AddRecords(*this, list, kPropSpaceEvenly, kPropSpaceEvenly);
}

bool PlantFill::GetOwnProp(int propertyId, QString& out) const {
  return Props().Get(*this, propertyId, out);
}

bool PlantFill::SetOwnProp(int propertyId, const QString& text) {
  return Props().Set(*this, propertyId, text);
}

PropRecordList& PlantFill::ClassPropList() { return DefaultList<PlantFill>(); }

ControlCreator* GetCreatorPlantFill() {
  static CreatorPlantFill creator;
  return &creator;
}
