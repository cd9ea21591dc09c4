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
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kNameId = 7094;         // "Plant Row"
constexpr int kOptionsId = 6229;      // "Options"
constexpr int kPlantsCountId = 6607;  // "Plants"
constexpr int kSpacingId = 7096;      // "Spacing"
constexpr int kClosedId = 6265;       // "Closed"
constexpr int kExplodeId = 7204;      // "Explode"
constexpr int kEditPointsId = 6286;   // "Edit Points"
constexpr int kCurveTypeId = 6121;    // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kPlantsGroupId = 5328;  // "Plants"
constexpr int kCurrentPlantId = 7086; // "Current plant"
constexpr int kEnabledId = 7090;      // "Enabled"

constexpr int kMinCount = 2;
constexpr int kMaxCount = 200;
constexpr float kPickTolerance = 64.0f;
constexpr int kUndoBlob = 0;

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

PropRecord GroupRecord(int id, int labelId) {
  return PropRecord(id, platform::LoadString(labelId), kUIGroup, QStringLiteral("1"),
                    ClassNameOf(kClassPlantRow));
}

PropRecord LineStyleRecord(const QString& style, const QString& options) {
  return PropRecord(PlantRow::kPropLineStyle, style, kUILineStyle, options, QString());
}

PropRecord EditPointsRecord() {
  return PropRecord(PlantRow::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                    QString(), QString());
}

PropRecord CountRecord(int value) {
  return PropRecord::InitIntNumber(PlantRow::kPropNumPlants, value, kMinCount, kMaxCount,
                                   platform::LoadString(kPlantsCountId), kMinCount, kMaxCount);
}

}  // namespace

PlantRow::PlantRow(int id, uint32_t serial)
    : PlantSet(id, serial, QString::fromLatin1(kTemplateModel)) {}

PlantRow::~PlantRow() = default;

bool PlantRow::IsClosed() const {
  return !outline_->curves.empty() && outline_->curves.front()->closed;
}

// ---- Set-up.

void PlantRow::ApplyStyleFrom(const PropRecordList& defaults) {
  const QString style = defaults.GetString(kPropLineStyle, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
  // The add tool's options show the count too: a new row takes it as it
  // was set there.
  numPlants_ =
      std::clamp(defaults.GetInt(kPropNumPlants, numPlants_), 0, PlantKinds::kMaxPlacedPlants);
}

void PlantRow::InitFromPoints(const std::vector<Point3>& points,
                              const std::vector<int32_t>& kinds, bool closed) {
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
  stream.WriteString("LineStyle", lineStyle_.ToString());
  stream.WriteInt("NumPlants", numPlants_);
  stream.WriteInt("CurPlant", kinds_.GetCurrent());
  outline_->Save(stream);
  kinds_.Save(stream);
}

void PlantRow::Load(PersistStream& stream) {
  Object::Load(stream);
  QString style;
  stream.ReadString("LineStyle", style, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
  int32_t count = numPlants_;
  stream.ReadInt("NumPlants", count, numPlants_);
  // 0 and 1 are kept (they place nothing and one plant); a negative count
  // places nothing, and no count places more than the most a row holds.
  numPlants_ = std::clamp(count, 0, PlantKinds::kMaxPlacedPlants);
  int32_t current = kinds_.GetCurrent();
  stream.ReadInt("CurPlant", current, current);
  kinds_.SetCurrent(current);
  // A damaged outline is refused whole; the row keeps the one it had.
  outline_->Load(stream);
  outline_->SetMultiCurve(false);
  kinds_.Load(stream);
  Replant();
}

// ---- Properties.

void PlantRow::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  list.Add(GroupRecord(kPropOptionsGroup, kOptionsId));
  list.Add(CountRecord(numPlants_));
  list.Add(PropRecord(kPropSpacing, FormatValue(ValueKind::Length, spacing_, 1), kUIStatic,
                      platform::LoadString(kSpacingId), QString()));
  list.Add(PropRecord::InitInt(kPropClosed, IsClosed() ? 1 : 0, platform::LoadString(kClosedId),
                               kUICheckbox, QString(), 0));
  list.Add(LineStyleRecord(lineStyle_.ToString(), QStringLiteral("1,0,2")));
  list.Add(PropRecord(kPropExplode, platform::LoadString(kExplodeId), kUIButton,
                      QStringLiteral("1,2"), QString()));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(kPropSeparator, kUIShapeOptions, QString()));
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

void PlantRow::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (IsPhotoEdition() && kinds_.GetPhotoProp(propertyId, out, blocks)) return;
  switch (propertyId) {
    case kPropNumPlants: out = QString::number(numPlants_); return;
    case kPropCurrentPlant: out = QString::number(kinds_.GetCurrent()); return;
    case kPropEnabled: out = QString::number(kinds_.IsEnabled(kinds_.GetCurrent()) ? 1 : 0); return;
    case kPropClosed: out = QString::number(IsClosed() ? 1 : 0); return;
    case kPropLineStyle: out = lineStyle_.ToString(); return;
    case kPropCurveType: GetCurveTypeProp(*outline_, out, blocks, kUndoBlob); return;
    default: kinds_.GetTemplateProp(kTemplateProps, propertyId, out, blocks); return;
  }
}

void PlantRow::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // Hortane Photo's symbol and legend records edit the current kind's plant.
  if (IsPhotoEdition() && kinds_.SetPhotoProp(propertyId, text, blocks)) {
    Replant();
    return;
  }
  switch (propertyId) {
    case kPropNumPlants:
      numPlants_ = std::clamp(ParsePropInt(text), 0, PlantKinds::kMaxPlacedPlants);
      Replant();
      return;
    case kPropClosed:
      outline_->SetClosed(ParsedFlag(text), false);
      Replant();
      return;
    case kPropLineStyle:
      // The style is read at the next draw; the plants stay.
      lineStyle_.FromString(text);
      return;
    case kPropCurveType:
      if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob)) Replant();
      return;
    case kPropCurrentPlant:
      kinds_.SetCurrent(ParsePropInt(text));
      return;
    case kPropEnabled:
      kinds_.SetEnabled(kinds_.GetCurrent(), ParsedFlag(text));
      Replant();
      return;
    default:
      if (kinds_.SetTemplateProp(kTemplateProps, propertyId, text, blocks)) Replant();
      return;
  }
}

PropRecordList& PlantRow::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    ViewMaterial::LineStyle style;
    style.Init(0, 2.0f, 1, kLineColour);
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    list.Add(GroupRecord(kPropOptionsGroup, kOptionsId));
    list.Add(CountRecord(kDefaultNumPlants));
    list.Add(LineStyleRecord(style.ToString(), QStringLiteral("1")));
    list.Add(EditPointsRecord());
    list.Add(PropRecord::InitText(kPropSeparator, kUIShapeOptions, QString()));
    list.Add(PropRecord::InitIndex(kPropCurveType, 1, kUICurveType,
                                   platform::LoadString(kCurveTypeId), QStringLiteral("1"), 0));
  }
  return list;
}

void CreatorPlantRow::BuildPropList() {
  RegisterDefaultProps(kClassPlantRow, &PlantRow::ClassPropList());
}

ControlCreator* GetCreatorPlantRow() {
  static CreatorPlantRow creator;
  return &creator;
}
