/*
 * Places an irrigation head on the site and turns its sweep angle and throw radius into a coverage
 * area that is drawn, picked and scaled. Edits, scaling and placement changes set a dirty flag,
 * and the next Update answers it with RebuildSpray; setting up, loading and the walkthrough's
 * start and end rebuild at once. RebuildSpray reloads the model and derives the world outline,
 * fill points, fill colour and marker list from the stored values. Drawing, picking and bounds
 * then read those results, so they are as fresh as the last rebuild. The property table carries
 * defaults, limits, panel rows and file keys, and what it does not take goes to the accessory.
 */
#include "objects/water/sprinklerhead.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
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
#include "objects/water/waterprops.h"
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
// Reach of the panel's slider alone; the row's own limit is kMaxElevation, so the slider covers 0
// to 360 of the 0 to 1800 range.
constexpr float kElevationSliderMax = 360.0f;
// Nozzle marker parts: "fx_sprn" and the nozzle's number; one nozzle per
// 45 degrees of sweep.
constexpr const char* kNozzlePrefix = "fx_sprn";
constexpr float kDegreesPerNozzle = 45.0f;
constexpr float kDegreesToRadiansArc = 0.017453292f;

QString HeadName() { return GetResourceStringLine(0, kHeadCommandId); }

QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), HeadName());
}

// A box that was never extended has its minimum above its maximum and fails here. A flat box
// passes, since equal values count, and a NaN corner fails.
bool IsFilled(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// Shared by all heads; null selects the default colour.
SprinklerColourReader gColourReader = nullptr;

}  // namespace

// ---- Registrations.

SprinklerBodyMaker::~SprinklerBodyMaker() = default;

void SprinklerBodyMaker::AddPerches(SprinklerHead&, Model&) {}

Point3 SprinklerAreaColour() {
  // Channels are checked one by one, so a single bad channel falls back to its default while the
  // other two keep the reader's values.
  Point3 colour = gColourReader ? gColourReader() : kDefaultSprinklerAreaColour;
  if (!std::isfinite(colour.x)) colour.x = kDefaultSprinklerAreaColour.x;
  if (!std::isfinite(colour.y)) colour.y = kDefaultSprinklerAreaColour.y;
  if (!std::isfinite(colour.z)) colour.z = kDefaultSprinklerAreaColour.z;
  return colour;
}

// Hands back the earlier reader so that a caller can restore it; null returns to the default.
// Heads store their fill colour, so a new reader shows on a head after its next RebuildSpray.
SprinklerColourReader SetSprinklerColourReader(SprinklerColourReader reader) {
  SprinklerColourReader previous = gColourReader;
  gColourReader = reader;
  return previous;
}

// ---- Construction.

SprinklerHead::SprinklerHead(int id, uint32_t serial) : Accessory(id, serial) {
  SetFlags(kObjectCanCastShadows, false);
  SetFlags(kObjectCanReceiveShadows, true);
  // Fills the fields from the table's defaults, among them the line style, which has no initial
  // value in the class.
  Props().Reset(*this);
}

SprinklerHead::~SprinklerHead() = default;

// ---- Rules.

int SprinklerHead::NozzleCount(float angle) {
  // Converting a NaN or infinity to int is undefined, hence the early 0. Otherwise 100 degrees
  // gives 2.22 and so 2 nozzles, 360 gives 8, and the smallest sweep of 10 gives 0.22 and so none.
  if (!std::isfinite(angle)) return 0;
  return static_cast<int>(std::round(angle / kDegreesPerNozzle));
}

bool SprinklerHead::NozzleSprays(const QString& partName, float angle) {
  const QString prefix = QString::fromLatin1(kNozzlePrefix);
  if (!partName.startsWith(prefix, Qt::CaseInsensitive)) return false;
  // The number after the prefix; none (or no number) is 0: always sprays.
  const int number = ParsePropInt(QStringView(partName).mid(prefix.size()));
  // With a sweep of 100 degrees the count is 2: "fx_sprn2" sprays and "fx_sprn3" does not. An
  // unnumbered marker reads as 0 and passes even at a count of 0.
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
  // Below a full turn the centre goes in at both ends, which makes the pie-slice sides. At 360
  // degrees there is no centre point, and the last arc point is dropped when it lies within 0.1 of
  // the first (0.01 is the squared distance).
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
  // A transparency that is not finite counts as 0, giving an opaque fill. For example 50 gives
  // 127.5, truncated to 127; 0 gives 255 and 100 gives 0.
  const float kept = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : 0.0f;
  return static_cast<uint32_t>((100.0f - kept) * 255.0f / 100.0f);
}

// ---- Setting up and rebuilding.

void SprinklerHead::SetupAt(const Point3& position) {
  const PropRecordList& defaults = ClassPropList();
  Props().ApplyDefaults(*this, defaults);
  // The elevation is read separately because its table row has just a getter; the accessory owns
  // the value and receives it through Setup.
  const float elevation = defaults.GetFloat(kPropElevation, 0.0f);
  Setup(QString::fromLatin1(kModelPath), position, Point3(), Point3(), elevation, false, true);
  RebuildSpray();
}

void SprinklerHead::SetModel(const QString& path) {
  Accessory::SetModel(path);
  // Cleared after the accessory's call, so that a model change cannot leave the head casting
  // shadows.
  SetFlags(kObjectCanCastShadows, false);
}

void SprinklerHead::Rebuild() {
  Accessory::Rebuild();
  // Defers the coverage to the next Update, so several changes before it cost one rebuild.
  dirty_ = true;
}

void SprinklerHead::RebuildSpray(bool walkthroughStart) {
  // The model comes back whole, at its own size.
  SetSize(Point3());
  QString model = GetModelName();
  if (model.isEmpty()) model = QString::fromLatin1(kModelPath);
  // Setting the model again undoes the previous rebuild, which took the marker parts out and put a
  // bounds part in. Without it the markers would be missing and bounds parts would pile up.
  SetModel(model);

  AccessoryModelMaker* models = GetMaker<AccessoryModelMaker>();
  const bool live = HasLiveModel();
  Point3 centre;
  GetCenter(centre);
  // The centre has to be measured before the bounds part goes in. The maker pointer is used under
  // `live` alone; otherwise, or with an empty box, the object's own centre stands.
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
  SprinklerBodyMaker* body = GetMaker<SprinklerBodyMaker>();
  // Must come before TakeEffectParts, which deletes the markers that the perches are read from.
  if (live && body && walkthroughStart && onDuringLivewalk_ && WalkthroughRunningInScene())
    body->AddPerches(*this, *GetModel());
  // Cleared first, so that a head without a live model or body maker keeps no markers from an
  // earlier rebuild.
  effectParts_.clear();
  if (live && body) effectParts_ = body->TakeEffectParts(*GetModel());

  // The coverage in world space.
  const Matrix4 matrix = GetMatrix();
  std::vector<Point3> points = CoverageOutline(angle_, radius_);
  for (Point3& point : points) point = TransformCoord(point, matrix);
  // A mirroring matrix flips the winding of the outline; reversing the points restores it.
  if (matrix.IsMirrored()) std::reverse(points.begin(), points.end());
  outline_.SetPoints(points, true, nullptr);

  const Point3 rgb = SprinklerAreaColour();
  const uint32_t colour = ColorToArgb(Color4(rgb.x, rgb.y, rgb.z, 1.0f));
  // The opaque alpha from ColorToArgb is masked off and replaced by the fill's own: a transparency
  // of 50 gives 127, so the top byte becomes 0x7F.
  fillColour_ = (colour & 0x00FFFFFFu) | (FillAlpha(transp_) << 24);
  fillPoints_ = outline_.points;

  // Comes after the markers are out and uses the centre measured earlier. With a radius of 120 the
  // invisible quad is 240 on each side.
  if (live && body) body->AddBoundsPart(*GetModel(), centre, radius_);

  dirty_ = false;
  // The size was zeroed at the start to get the model at its own size; now it takes the radius,
  // matching GetScale. The index is updated last, once the bounds have their final extent.
  SetSize(Point3(radius_, radius_, radius_));
  UpdateIndex();
}

// ---- Frames and drawing.

void SprinklerHead::Update() {
  Accessory::Update();
  // Runs after the accessory's update, so the coverage is built from the placement that update
  // leaves behind.
  if (dirty_ || HasFlags(kObjectTerrainChanged)) RebuildSpray();
}

void SprinklerHead::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer) return;
  // The bounds include the coverage, so a head whose model is off screen is still drawn while its
  // watered area is in view.
  if (!renderer->IsBoxVisible(*context, GetBounds())) return;
  SprinklerBodyMaker* body = GetMaker<SprinklerBodyMaker>();
  if (HasLiveModel()) {
    if (body) {
      body->DrawModel(*GetModel(), *context);
    } else {
      // A rebuild without a body maker adds no bounds part, so the plain draw has nothing to hide.
      GetMaker<AccessoryModelMaker>()->Draw(*GetModel(), *context);
    }
  }
  if (!WalkthroughRunningInScene() && body) body->QueueCoverage(*context, *this);
}

void SprinklerHead::DrawCoverage(RenderContext& context) {
  // Looked up afresh, because this runs later than the Draw that queued it.
  SprinklerBodyMaker* body = GetMaker<SprinklerBodyMaker>();
  if (!body) return;
  body->DrawCoverageFill(context, fillPoints_, fillColour_);
  // Line type 0 means no outline; the fill above is drawn regardless.
  if (lineStyle_.type == 0 || outline_.Count() < 2) return;
  // The outline's own mid-height is the fallback. With a live model the line is lifted to
  // kCoverageLift above the centre of the model's bounds.
  float height = outline_.bounds.Center().y;
  if (HasLiveModel()) {
    const BoundingBox bounds = GetMaker<AccessoryModelMaker>()->GetBounds(*GetModel(), false);
    if (IsFilled(bounds)) height = bounds.Center().y + kCoverageLift;
  }
  body->DrawStyledLine(context, outline_.points, true, lineStyle_.type, lineStyle_.width,
                       lineStyle_.corner, lineStyle_.colour, height);
}

void SprinklerHead::DrawPlanOutline(RenderContext& context) {
  // The outline lit when highlighted, in the outlines' own colour (-1).
  outline_.DrawPlanOutline(context, HasFlags(kObjectHighlighted) ? 1 : 0, -1);
  SprinklerBodyMaker* body = GetMaker<SprinklerBodyMaker>();
  if (!GetDrawSettings().AutoDim() || outline_.Count() < 2 || !body) return;
  // Below a full turn the first two points are the centre and one end of the arc, in mirrored
  // order too, so the line measures the radius.
  body->DrawMeasureLine(context, outline_.points[0], outline_.points[1], lineStyle_.type,
                        lineStyle_.width, lineStyle_.corner, lineStyle_.colour);
}

// ---- Picking and measures.

void SprinklerHead::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // The select tool's object picks in the perspective and the plan views.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  if (outline_.Count() < 3) return;
  // Element 13 is the matrix's vertical translation. At a height of 30 the plane is y - 30 = 0,
  // and the pick segment has to cross it inside the outline.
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
  // The factor is an offset from 1, so 0.5 on an axis turns a radius of 120 into 180, and 5 would
  // give 720, which is kept at 600. Because the largest axis counts, shrinking a single axis
  // leaves the radius as it is; all three must shrink.
  const Point3 s = Point3(1.0f, 1.0f, 1.0f) + factor;
  const float base = std::max({startScale.x, startScale.y, startScale.z});
  radius_ = Props().Find(kPropRadius)->Keep(base * std::max({s.x, s.y, s.z}), radius_);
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
  // Rebuilds now instead of waiting for Update, since the perches are offered just in this call
  // with `true`; it also clears the flag set above.
  RebuildSpray(true);
}

void SprinklerHead::OnLivewalkEnd() {
  // The placement parts are reset before the rebuild, which passes no start flag and so offers no
  // perches.
  ResetPlacementParts();
  RebuildSpray();
}

void SprinklerHead::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kWaterFeaturesId), HeadName(),
                                               QString(), 1.0f,
                                               static_cast<int>(ValueKind::Number));
}

PanelRequest SprinklerHead::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

const PropTable<SprinklerHead>& SprinklerHead::Props() {
  using Row = PropRow<SprinklerHead>;
  // Hung on the angle, radius and transparency, whose values RebuildSpray bakes into the outline
  // and fill. The line style is read at drawing time and needs no rebuild.
  static constexpr auto kMarkDirty = [](SprinklerHead& head) { head.dirty_ = true; };
  // Built once, on first use. Rows marked Since(kLineStyleVersion) have no key in files below
  // version 100, and `order` sets the key order in the file apart from the order of the panel
  // rows.
  static const PropTable<SprinklerHead> table(
      {Row::Field(kPropOnDuringLivewalk, "OnDuringLivewalk", &SprinklerHead::onDuringLivewalk_,
                  1.0)
           .Panel(PropPanel::Check(kOnDuringLivewalkLabel)),
       Row::Field(kPropAngle, "Angle", &SprinklerHead::angle_, kDefaultAngle)
           .Limits(PropClamped(kMinAngle, kMaxAngle))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Changed(kMarkDirty),
       Row::Field(kPropRadius, "Radius", &SprinklerHead::radius_, kDefaultRadius)
           .Limits(PropClamped(kMinRadius, kMaxRadius))
           .Panel(PropPanel::Number(kRadiusLabel, ValueKind::Length))
           .Changed(kMarkDirty),
       // The accessory's elevation, with the head's own limits; the
       // accessory sets and saves it.
       Row::Number(kPropElevation, [](const SprinklerHead& head) { return head.GetElevation(); })
           .Limits(PropShown(0.0f, kMaxElevation))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length)
                      .Sliders(0.0f, kElevationSliderMax)),
       Row::Field(kPropTransp, "Transp", &SprinklerHead::transp_, kDefaultTransp)
           .Limits(PropClamped(0.0f, 100.0f))
           .Panel(PropPanel::Number(kTransparencyId))
           .Since(kLineStyleVersion)
           .Changed(kMarkDirty),
       Row::Field(kPropLineStyle, "LineStyle", &SprinklerHead::lineStyle_, "1,0.1,0,4278190080")
           .Panel(PropPanel::LineStyle("1"))
           .Since(kLineStyleVersion)},
      {.versionKey = "Version",
       .version = kVersion,
       .order = {"Angle", "Radius", "OnDuringLivewalk", "LineStyle", "Transp"}});
  return table;
}

void SprinklerHead::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The table gets the first chance; an id it does not take goes to the accessory, which is how
  // the elevation is set.
  if (!Props().Set(*this, propertyId, text)) Accessory::SetProp(propertyId, text, blocks);
}

void SprinklerHead::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) Accessory::GetProp(propertyId, out, blocks);
}

void SprinklerHead::GetProps(PropRecordList& list) {
  // A list that already has records keeps its own title.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropHeadTitle, Title(kEditFormatId), kUITitle, QString(), QString()));
  }
  // Of the accessory only the "Options" group stays: the model cannot be
  // changed.
  Accessory::GetProps(list);
  water::DropAccessoryShapeRecords(list, 0);
  Props().AddRecords(*this, list);
}

PropRecordList& SprinklerHead::ClassPropList() {
  // One list shared by all new heads and returned for writing: changes made to it become the
  // defaults that SetupAt reads. It is filled again if found empty.
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropHeadTitle, Title(kAddFormatId), kUITitle, QString(), QString()));
    water::AddAccessoryDefaultRecords(list);
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void SprinklerHead::Save(PersistStream& stream) {
  // Load reads in this same order, the accessory's keys and then the head's block; change both
  // together.
  Accessory::Save(stream);
  Props().Save(*this, stream);
}

void SprinklerHead::Load(PersistStream& stream) {
  Accessory::Load(stream);
  // The version decides how the fill value is read. A file at 150 with a stored 30 means opacity
  // and becomes a transparency of 70; below 100 there is no stored value, so the default 50 is
  // used and gives 50.
  const int32_t version = Props().Load(*this, stream);
  // Older files stored the fill's opacity; the oldest neither.
  if (version < kTranspVersion)
    transp_ = 100.0f - (version < kLineStyleVersion ? kDefaultTransp : transp_);
  // Has to follow the conversion above, because the fill's alpha is computed from the transparency
  // here.
  RebuildSpray();
}

// ---- The creator.

namespace {
CreatorSprinklerHead gSprinklerHeadCreator;
}  // namespace

// Points at a static object, so the caller does not own it and must not delete it.
ControlCreator* GetCreatorSprinklerHead() { return &gSprinklerHeadCreator; }
