#include "objects/plants/plantrow.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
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

constexpr int kPlantsCountId = 6607;  // "Plants"
constexpr int kSpacingId = 7096;      // "Spacing"
constexpr int kClosedId = 6265;       // "Closed"

constexpr int kMaxCount = 200;
constexpr float kPickTolerance = 64.0f;

}  // namespace

PlantRow::PlantRow(int id, uint32_t serial)
    : PlantSet(id, serial, QString::fromLatin1(kTemplateModel), IdsOf<PlantRow>()) {}

PlantRow::~PlantRow() = default;

bool PlantRow::IsClosed() const {
  return !outline_->curves.empty() && outline_->curves.front()->closed;
}

// ---- Set-up.

void PlantRow::ApplyStyleFrom(const PropRecordList& defaults) {
  // The add tool's options show the count too: a new row takes it as it
  // was set there.
  Props().ApplyDefaults(*this, defaults);
  numPlants_ = KeptCount(numPlants_);
}

void PlantRow::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                              bool closed) {
  ApplyStyleFrom(ClassPropList());
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, closed);
  Replant();
}

void PlantRow::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(false);
  if (defaults) ApplyStyleFrom(*defaults);
  Replant();
}

// ---- Placing the plants.

void PlantRow::Replant() {
  EvaluateOutline();
  // Large rows are not replanted while they are dragged or edited; the end
  // of the update replants them once.
  if (IsUpdating() && numPlants_ >= kLargeRow) return;
  {
    std::unique_ptr<PlantKinds::WaitCursor> wait;
    if (numPlants_ >= kLargeRow) wait = std::make_unique<PlantKinds::WaitCursor>();
    PlacePlants();
  }
  if (HasFlags(kObjectIndexed)) RegisterPlants();
  UpdateIndex();
}

void PlantRow::PlacePlants() {
  ClearPlants();
  SetRandomSeed(0);
  spacing_ = 0.0f;
  const std::vector<Plant*> enabled = kinds_.EnabledTemplates();
  kinds_.SetLayer(GetLayer(), false);
  const Polyline& line = outline_->outline;
  bounds_ = line.Count() > 0 ? line.bounds : BoundingBox();
  if (enabled.empty() || line.Count() == 0) return;

  const bool closed = IsClosed();
  const float length = PlanPolylineLengthOf(line.points, closed);
  spacing_ = closed ? length / static_cast<float>(std::max(numPlants_, 1))
                    : length / static_cast<float>(std::max(numPlants_ - 1, 1));

  // The walk is measured in plan, as the spacing is, so that the plants of
  // a row on a slope are as evenly spaced and an open row still ends at
  // the line's last point.
  int segment = 0;
  float walked = 0.0f;
  float distance = 0.0f;
  size_t kind = 0;
  // The copies of a kind share its symbol picture and their file paths:
  // each is looked up once.
  const Plant::SymbolLookupScope symbolLookups;
  const DataPathLookupScope pathLookups;
  PlantKinds::TemplateCopies copies;
  for (int i = 0; i < numPlants_; ++i) {
    Point3 point;
    AdvanceAlongPolylineEx(line.points, distance, point, segment, walked, closed);
    point.y = 0.0f;
    const Plant& source = *enabled[kind];
    kind = (kind + 1) % enabled.size();
    Plant* plant = copies.Copy(source);
    // Exactly one number is drawn per plant, also for a copy that could not
    // be made, so that the others keep their looks.
    float heading = source.GetAngles().y;
    if (source.IsPicturePlant()) {
      const bool flip = RandomInt(0, 1) == 0;
      if (plant) plant->SetFlipHoriz(flip);
    } else {
      heading = Random(-180.0f, 180.0f);
    }
    if (plant) {
      PlacePlantAt(*plant, point, heading);
      kinds_.Append(plant);
    }
    distance += spacing_;
  }
  RecomputeBounds();
}

// ---- Picking.

void PlantRow::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !IsPlantPickKind(context.viewKind)) return;
  if (!RayMeetsTallBounds(context, bounds_)) return;
  Point3 point;
  int segment = 0;
  const float distance = outline_->outline.PickDistance(context, point, segment, kPickTolerance);
  if (distance < kFarValue) {
    context.ReportHit(this, point, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  PickPlacedPlants(context, *this, kinds_.GetPlants());
}

// ---- Persistence.

void PlantRow::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  SaveCurrentKind(stream);
  SaveOutlineAndKinds(stream);
}

void PlantRow::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  LoadCurrentKind(stream);
  LoadOutlineAndKinds(stream, false);
  Replant();
}

// ---- Properties.

const PropTable<PlantRow>& PlantRow::Props() {
  // A count of 0 or 1 is kept: it places nothing, or one plant.
  static const PropTable<PlantRow> table(
      {CountRow<PlantRow, &PlantRow::numPlants_>(kPropNumPlants, "NumPlants", kDefaultNumPlants,
                                                 kMaxCount, kPlantsCountId),
       LineStyleRow<PlantRow>(kPropLineStyle)},
      {.order = {"LineStyle", "NumPlants"}});
  return table;
}

void PlantRow::AddOwnRecords(PropRecordList& list) {
  Props().AddRecords(*this, list);
  list.Add(SpacingRecord(kPropSpacing, kSpacingId));
  list.Add(PropRecord::InitInt(kPropClosed, IsClosed() ? 1 : 0, platform::LoadString(kClosedId),
                               kUICheckbox, QString(), 0));
}

bool PlantRow::GetOwnProp(int propertyId, QString& out) const {
  if (Props().Get(*this, propertyId, out)) return true;
  if (propertyId != kPropClosed) return false;
  out = QString::number(IsClosed() ? 1 : 0);
  return true;
}

bool PlantRow::SetOwnProp(int propertyId, const QString& text) {
  if (Props().Set(*this, propertyId, text)) return true;
  if (propertyId != kPropClosed) return false;
  outline_->SetClosed(ParsePropInt(text) > 0, false);
  Replant();
  return true;
}

PropRecordList& PlantRow::ClassPropList() { return DefaultList<PlantRow>(); }

ControlCreator* GetCreatorPlantRow() {
  static CreatorPlantRow creator;
  return &creator;
}
