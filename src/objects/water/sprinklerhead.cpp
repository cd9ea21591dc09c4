#include "objects/water/sprinklerhead.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/walkthroughstate.h"
#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/color.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kHeadCommandId = 1534;    // "Sprinkler Head" (first line)
constexpr int kWaterFeaturesId = 6603;  // "Water Features"
constexpr int kAngleId = 6244;          // "Angle"
constexpr int kTransparencyId = 6409;   // "Transparency"
constexpr int kElevationId = 6289;      // "Elevation"
// Labels without an entry in the string table.
constexpr const char* kOnDuringLivewalkLabel = "On during Livewalk walkthrough";
constexpr const char* kRadiusLabel = "Radius";

// Elevation of a head: never below the ground.
constexpr float kMaxElevation = 1800.0f;
constexpr float kElevationSliderMax = 360.0f;
// Nozzle marker parts: "fx_sprn" and the nozzle's number; one nozzle per
// 45 degrees of sweep.
constexpr const char* kNozzlePrefix = "fx_sprn";
constexpr float kDegreesPerNozzle = 45.0f;
constexpr float kDegreesToRadiansArc = 0.017453292f;

// The accessory's records that a head does not offer, in removal order.
constexpr int kHiddenAccessoryRecords[] = {
    Accessory::kPropAdvancedGroup, Accessory::kPropModel,  Accessory::kPropAlign,
    Accessory::kPropElevation,     Accessory::kPropWidth,  Accessory::kPropHeight,
    Accessory::kPropDepth,         Accessory::kPropAngleX, Accessory::kPropAngleY,
    Accessory::kPropAngleZ,        Accessory::kPropAspect, Accessory::kPropEnableBump};

QString HeadName() { return GetResourceStringLine(0, kHeadCommandId); }

QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), HeadName());
}

// The list without the records of the given ids (order kept).
void RemoveRecords(PropRecordList& list, std::initializer_list<int> ids) {
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  for (const PropRecord& record : records) {
    if (std::find(ids.begin(), ids.end(), record.id) == ids.end()) list.Add(record);
  }
}

PropRecord OnRecord(bool on) {
  return PropRecord::InitInt(SprinklerHead::kPropOnDuringLivewalk, on ? 1 : 0,
                             QString::fromLatin1(kOnDuringLivewalkLabel), kUICheckbox, QString(),
                             0);
}

PropRecord AngleRecord(float value) {
  return PropRecord::InitFloat(SprinklerHead::kPropAngle, static_cast<int>(ValueKind::Angle), value,
                               0, SprinklerHead::kMinAngle, SprinklerHead::kMaxAngle,
                               platform::LoadString(kAngleId), kPropNoSelection, kPropNoValue, 1,
                               0);
}

PropRecord RadiusRecord(float value) {
  return PropRecord::InitFloat(SprinklerHead::kPropRadius, static_cast<int>(ValueKind::Length),
                               value, 0, SprinklerHead::kMinRadius, SprinklerHead::kMaxRadius,
                               QString::fromLatin1(kRadiusLabel), kPropNoSelection, kPropNoValue, 1,
                               0);
}

PropRecord ElevationRecord(float value) {
  return PropRecord::InitFloat(Accessory::kPropElevation, static_cast<int>(ValueKind::Length),
                               value, 0, 0.0f, kMaxElevation, platform::LoadString(kElevationId),
                               0.0f, kElevationSliderMax, 1, 0);
}

PropRecord TranspRecord(float value) {
  return PropRecord::InitFloat(SprinklerHead::kPropTransp, static_cast<int>(ValueKind::Number),
                               value, 0, 0.0f, 100.0f, platform::LoadString(kTransparencyId),
                               kPropNoSelection, kPropNoValue, 1, 0);
}

ViewMaterial::LineStyle DefaultLineStyle() {
  ViewMaterial::LineStyle style;
  style.Init(1, 0.1f, 0, 0xFF000000u);
  return style;
}

// The values a head holds are kept within their rows' limits: a damaged
// file or a typed value cannot make a sweep of more than one turn, a
// coverage without bounds or a fill alpha outside a byte.
float KeepAngle(float value, float current) {
  if (!std::isfinite(value)) return current;
  return std::clamp(value, SprinklerHead::kMinAngle, SprinklerHead::kMaxAngle);
}
float KeepRadius(float value, float current) {
  if (!std::isfinite(value)) return current;
  return std::clamp(value, SprinklerHead::kMinRadius, SprinklerHead::kMaxRadius);
}
float KeepTransp(float value, float current) {
  if (!std::isfinite(value)) return current;
  return std::clamp(value, 0.0f, 100.0f);
}

bool IsFilled(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

SprinklerBodyMaker* gBodyMaker = nullptr;
SprinklerColourReader gColourReader = nullptr;

}  // namespace

// ---- Registrations.

SprinklerBodyMaker::~SprinklerBodyMaker() = default;

void SprinklerBodyMaker::AddPerches(SprinklerHead&, Model&) {}

SprinklerBodyMaker* GetSprinklerBodyMaker() { return gBodyMaker; }

SprinklerBodyMaker* SetSprinklerBodyMaker(SprinklerBodyMaker* maker) {
  SprinklerBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}

Point3 SprinklerAreaColour() {
  Point3 colour = gColourReader ? gColourReader() : kDefaultSprinklerAreaColour;
  if (!std::isfinite(colour.x)) colour.x = kDefaultSprinklerAreaColour.x;
  if (!std::isfinite(colour.y)) colour.y = kDefaultSprinklerAreaColour.y;
  if (!std::isfinite(colour.z)) colour.z = kDefaultSprinklerAreaColour.z;
  return colour;
}

SprinklerColourReader SetSprinklerColourReader(SprinklerColourReader reader) {
  SprinklerColourReader previous = gColourReader;
  gColourReader = reader;
  return previous;
}

// ---- Construction.

SprinklerHead::SprinklerHead(int id, uint32_t serial) : Accessory(id, serial) {
  SetFlags(kObjectCanCastShadows, false);
  SetFlags(kObjectCanReceiveShadows, true);
  lineStyle_ = DefaultLineStyle();
}

SprinklerHead::~SprinklerHead() = default;

// ---- Rules.

int SprinklerHead::NozzleCount(float angle) {
  if (!std::isfinite(angle)) return 0;
  return static_cast<int>(std::round(angle / kDegreesPerNozzle));
}

bool SprinklerHead::NozzleSprays(const QString& partName, float angle) {
  const QString prefix = QString::fromLatin1(kNozzlePrefix);
  if (!partName.startsWith(prefix, Qt::CaseInsensitive)) return false;
  // The number after the prefix; none (or no number) is 0: always sprays.
  const int number = ParsePropInt(QStringView(partName).mid(prefix.size()));
  return number <= NozzleCount(angle);
}

std::vector<Point3> SprinklerHead::CoverageOutline(float angle, float radius) {
  const Point3 centre(0.0f, kCoverageLift, 0.0f);
  std::vector<CurvePoint> arc;
  MakeArcCurve(centre, radius, 0.0f, angle * kDegreesToRadiansArc, arc);
  Curve curve;
  curve.points = arc;
  std::vector<Point3> points;
  curve.Flatten(points, false, nullptr);
  if (angle < kMaxAngle) {
    points.insert(points.begin(), centre);
    points.push_back(centre);
  } else if (points.size() > 1 && points.back().DistanceSquared(points.front()) < 0.01f) {
    // A full turn ends where it began: the closed outline does not repeat
    // its first point.
    points.pop_back();
  }
  return points;
}

uint32_t SprinklerHead::FillAlpha(float transparency) {
  const float kept = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : 0.0f;
  return static_cast<uint32_t>((100.0f - kept) * 255.0f / 100.0f);
}

// ---- Setting up and rebuilding.

void SprinklerHead::SetupAt(const Point3& position) {
  const PropRecordList& defaults = ClassPropList();
  angle_ = KeepAngle(defaults.GetFloat(kPropAngle, 0.0f), angle_);
  radius_ = KeepRadius(defaults.GetFloat(kPropRadius, 0.0f), radius_);
  onDuringLivewalk_ = defaults.GetBool(kPropOnDuringLivewalk, false);
  const float elevation = defaults.GetFloat(kPropElevation, 0.0f);
  transp_ = KeepTransp(defaults.GetFloat(kPropTransp, 0.0f), transp_);
  lineStyle_.FromString(defaults.GetString(kPropLineStyle, QString()));
  Setup(QString::fromLatin1(kModelPath), position, Point3(), Point3(), elevation, false, true);
  RebuildSpray();
}

void SprinklerHead::SetModel(const QString& path) {
  Accessory::SetModel(path);
  SetFlags(kObjectCanCastShadows, false);
}

void SprinklerHead::Rebuild() {
  Accessory::Rebuild();
  dirty_ = true;
}

void SprinklerHead::RebuildSpray(bool walkthroughStart) {
  // The model comes back whole, at its own size.
  SetSize(Point3());
  QString model = GetModelName();
  if (model.isEmpty()) model = QString::fromLatin1(kModelPath);
  SetModel(model);

  AccessoryModelMaker* models = GetAccessoryModelMaker();
  const bool live = HasLiveModel();
  Point3 centre;
  GetCenter(centre);
  if (live) {
    const BoundingBox bounds = models->GetBounds(*GetModel(), false);
    if (IsFilled(bounds)) centre = bounds.Center();
  }

  // The marker parts are never drawn. At walkthrough start a head that
  // runs during the walkthrough offers its "fx_bird" markers to the birds
  // first (once per start: later rebuilds add no second perch). What the
  // walkthrough would make of the other markers (spray, ripples, sound)
  // has no effect library to come from yet; the parts and their directions
  // are kept for it.
  if (live && gBodyMaker && walkthroughStart && onDuringLivewalk_ &&
      WalkthroughRunningInScene())
    gBodyMaker->AddPerches(*this, *GetModel());
  effectParts_.clear();
  if (live && gBodyMaker) effectParts_ = gBodyMaker->TakeEffectParts(*GetModel());

  // The coverage in world space.
  const Matrix4 matrix = GetMatrix();
  std::vector<Point3> points = CoverageOutline(angle_, radius_);
  for (Point3& point : points) point = TransformCoord(point, matrix);
  if (matrix.IsMirrored()) std::reverse(points.begin(), points.end());
  outline_.SetPoints(points, true, nullptr);

  const Point3 rgb = SprinklerAreaColour();
  const uint32_t colour = ColorToArgb(Color4(rgb.x, rgb.y, rgb.z, 1.0f));
  fillColour_ = (colour & 0x00FFFFFFu) | (FillAlpha(transp_) << 24);
  fillPoints_ = outline_.points;

  if (live && gBodyMaker) gBodyMaker->AddBoundsPart(*GetModel(), centre, radius_);

  dirty_ = false;
  SetSize(Point3(radius_, radius_, radius_));
  UpdateIndex();
}

// ---- Frames and drawing.

void SprinklerHead::Update() {
  Accessory::Update();
  if (dirty_ || HasFlags(kObjectTerrainChanged)) RebuildSpray();
}

void SprinklerHead::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer) return;
  if (!renderer->IsBoxVisible(*context, GetBounds())) return;
  if (HasLiveModel()) {
    if (gBodyMaker) {
      gBodyMaker->DrawModel(*GetModel(), *context);
    } else {
      GetAccessoryModelMaker()->Draw(*GetModel(), *context);
    }
  }
  if (!WalkthroughRunningInScene() && gBodyMaker) gBodyMaker->QueueCoverage(*context, *this);
}

void SprinklerHead::DrawCoverage(RenderContext& context) {
  if (!gBodyMaker) return;
  gBodyMaker->DrawCoverageFill(context, fillPoints_, fillColour_);
  if (lineStyle_.type == 0 || outline_.Count() < 2) return;
  float height = outline_.bounds.Center().y;
  if (HasLiveModel()) {
    const BoundingBox bounds = GetAccessoryModelMaker()->GetBounds(*GetModel(), false);
    if (IsFilled(bounds)) height = bounds.Center().y + kCoverageLift;
  }
  gBodyMaker->DrawStyledLine(context, outline_.points, true, lineStyle_.type, lineStyle_.width,
                             lineStyle_.corner, lineStyle_.colour, height);
}

void SprinklerHead::DrawPlanOutline(RenderContext& context) {
  // The outline lit when highlighted, in the outlines' own colour (-1).
  outline_.DrawPlanOutline(context, HasFlags(kObjectHighlighted) ? 1 : 0, -1);
  if (!GetDrawSettings().AutoDim() || outline_.Count() < 2 || !gBodyMaker) return;
  gBodyMaker->DrawMeasureLine(context, outline_.points[0], outline_.points[1], lineStyle_.type,
                              lineStyle_.width, lineStyle_.corner, lineStyle_.colour);
}

// ---- Picking and measures.

void SprinklerHead::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // The select tool's object picks in the perspective and the plan views.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  if (outline_.Count() < 3) return;
  const float height = GetMatrix().m[13];
  Point3 crossing;
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, -height),
                             &crossing)) {
    return;
  }
  if (!outline_.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), -1, 0);
}

bool SprinklerHead::GetScreenRect(ScreenRect& out, int) {
  return outline_.GetScreenRect(out, nullptr);
}

BoundingBox SprinklerHead::GetBounds() const {
  BoundingBox bounds = Accessory::GetBounds();
  // The bounds part makes the model's bounds cover the coverage; without a
  // model the coverage itself does.
  if (!HasLiveModel() && outline_.Count() > 0) {
    bounds.Extend(outline_.bounds.min);
    bounds.Extend(outline_.bounds.max);
  }
  return bounds;
}

void SprinklerHead::GetScale(Point3& out) const { out = Point3(radius_, radius_, radius_); }

void SprinklerHead::Scale(const Matrix4&, const Point3&, const Point3&, const Point3& startScale,
                          const Point3& factor) {
  const Point3 s = Point3(1.0f, 1.0f, 1.0f) + factor;
  const float base = std::max({startScale.x, startScale.y, startScale.z});
  radius_ = KeepRadius(base * std::max({s.x, s.y, s.z}), radius_);
  Accessory::Rebuild();
  dirty_ = true;
}

void SprinklerHead::AddToIndex() {
  Accessory::AddToIndex();
  dirty_ = true;
}

int SprinklerHead::EndUpdate() {
  const int count = Accessory::EndUpdate();
  dirty_ = true;
  return count;
}

void SprinklerHead::CreateEffects() {
  Accessory::CreateEffects();
  dirty_ = true;
  RebuildSpray(true);
}

void SprinklerHead::OnLivewalkEnd() {
  ResetPlacementParts();
  RebuildSpray();
}

void SprinklerHead::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->AddTextureToMaterialsList(platform::LoadString(kWaterFeaturesId), HeadName(), QString(),
                                   1.0f, static_cast<int>(ValueKind::Number));
}

PanelRequest SprinklerHead::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

void SprinklerHead::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropOnDuringLivewalk: onDuringLivewalk_ = ParsePropInt(text) > 0; return;
    case kPropAngle:
      angle_ = KeepAngle(ParsePropFloat(text), angle_);
      dirty_ = true;
      return;
    case kPropRadius:
      radius_ = KeepRadius(ParsePropFloat(text), radius_);
      dirty_ = true;
      return;
    case kPropTransp:
      transp_ = KeepTransp(ParsePropFloat(text), transp_);
      dirty_ = true;
      return;
    case kPropLineStyle: lineStyle_.FromString(text); return;
    default: Accessory::SetProp(propertyId, text, blocks); return;
  }
}

void SprinklerHead::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropOnDuringLivewalk: out = PropIntText(onDuringLivewalk_ ? 1 : 0); return;
    case kPropAngle: out = PropFloatText(angle_); return;
    case kPropRadius: out = PropFloatText(radius_); return;
    case kPropTransp: out = PropFloatText(transp_); return;
    case kPropLineStyle: out = lineStyle_.ToString(); return;
    default: Accessory::GetProp(propertyId, out, blocks); return;
  }
}

void SprinklerHead::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropHeadTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  }
  // Of the accessory only the "Options" group stays: the model cannot be
  // changed.
  Accessory::GetProps(list);
  for (int id : kHiddenAccessoryRecords) RemoveRecords(list, {id});
  list.Add(OnRecord(onDuringLivewalk_));
  list.Add(AngleRecord(angle_));
  list.Add(RadiusRecord(radius_));
  list.Add(ElevationRecord(GetElevation()));
  list.Add(TranspRecord(transp_));
  list.Add(LineStylePropRecord(SprinklerHead::kPropLineStyle, lineStyle_, QStringLiteral("1")));
}

PropRecordList& SprinklerHead::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropHeadTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
    const PropRecordList& accessory = Accessory::ClassPropList();
    for (int i = 1; i < accessory.Count(); ++i) list.Add(accessory.At(i));
    RemoveRecords(list, {kPropModel, kPropAlign, kPropElevation});
    list.Add(OnRecord(true));
    list.Add(AngleRecord(kDefaultAngle));
    list.Add(RadiusRecord(kDefaultRadius));
    list.Add(ElevationRecord(0.0f));
    list.Add(TranspRecord(kDefaultTransp));
    list.Add(LineStylePropRecord(SprinklerHead::kPropLineStyle, DefaultLineStyle(),
                                 QStringLiteral("1")));
  }
  return list;
}

// ---- Keys.

void SprinklerHead::Save(PersistStream& stream) {
  Accessory::Save(stream);
  stream.WriteInt("Version", kVersion);
  stream.WriteFloat("Angle", angle_);
  stream.WriteFloat("Radius", radius_);
  stream.WriteBool("OnDuringLivewalk", onDuringLivewalk_ ? 1 : 0);
  stream.WriteString("LineStyle", lineStyle_.ToString());
  stream.WriteFloat("Transp", transp_);
}

void SprinklerHead::Load(PersistStream& stream) {
  Accessory::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  float angle = angle_;
  float radius = radius_;
  bool on = onDuringLivewalk_;
  stream.ReadFloat("Angle", angle, angle_);
  stream.ReadFloat("Radius", radius, radius_);
  stream.ReadBool("OnDuringLivewalk", on, onDuringLivewalk_);
  angle_ = KeepAngle(angle, angle_);
  radius_ = KeepRadius(radius, radius_);
  onDuringLivewalk_ = on;
  float value = kDefaultTransp;
  if (version >= kLineStyleVersion) {
    QString style;
    stream.ReadString("LineStyle", style, QString());
    lineStyle_.FromString(style);
    stream.ReadFloat("Transp", value, kDefaultTransp);
  }
  // Older files stored the fill's opacity.
  if (version < kTranspVersion) {
    value = 100.0f - (std::isfinite(value) ? std::clamp(value, 0.0f, 100.0f) : kDefaultTransp);
  }
  transp_ = KeepTransp(value, kDefaultTransp);
  RebuildSpray();
}

// ---- The creator.

void CreatorSprinklerHead::BuildPropList() {
  RegisterDefaultProps(kClassSprinklerHead, &SprinklerHead::ClassPropList());
}

namespace {
CreatorSprinklerHead gSprinklerHeadCreator;
}  // namespace

ControlCreator* GetCreatorSprinklerHead() { return &gSprinklerHeadCreator; }
