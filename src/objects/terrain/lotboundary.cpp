/*
 * Keeps a lot's outline laid over the terrain, draws it as a line in plan and reports its area and
 * perimeter. Changes to the outline's geometry end in Rebuild, which lays it on the ground again
 * and refreshes the cached area, the bounds and the spatial index. Drawing, picking, the property
 * panel and the materials list read those results and do not compute them afresh. An open outline
 * has a perimeter but no area.
 */
#include "objects/terrain/lotboundary.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/scenequeries.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kNameId = 6457;         // "Lot Boundary"
constexpr int kAreaId = 6248;         // "Area"
constexpr int kAcresId = 6241;        // "Acres"
constexpr int kPerimeterId = 6358;    // "Perimeter"
constexpr int kClosedId = 6265;       // "Closed"
// The materials list: category "Terrain", item "Lot Boundary", suffixes.
constexpr int kListCategoryId = 6067;
constexpr int kListItemId = 6088;
constexpr int kListAreaId = 6072;
constexpr int kListPerimeterId = 6093;

constexpr float kPickTolerance = 64.0f;
// GetProp and SetProp must use the same block index, so that the undo data one hands out is found
// by the other.
constexpr int kUndoBlob = 0;

// Puts the object's name into the format: "Edit %s" becomes "Edit Lot Boundary".
QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

PropRecord StaticRecord(int id, const QString& value, int labelId) {
  return PropRecord(id, value, kUIStatic, platform::LoadString(labelId), QString());
}

// Only numbers above zero switch a flag on; "0" and "-1" both read as off.
bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

bool IsWalkthroughRunning() {
  const ObjectScene* scene = GetObjectScene();
  return scene && scene->IsWalkthroughRunning();
}

}  // namespace

// A square foot has 144 square inches and an acre 43560 square feet. A lot of 1200 by 1200 inches
// is 1440000 / 144 = 10000 square feet, about 0.230 acres.
float SquareInchesToAcres(float squareInches) { return squareInches / 144.0f / 43560.0f; }

LotBoundary::LotBoundary(int id, uint32_t serial)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  lineStyle_.Init(1, 0.1f, 1, kLineColour);
}

LotBoundary::~LotBoundary() = default;

// Only the first curve counts; an outline without curves is open.
bool LotBoundary::IsClosed() const {
  return !outline_->curves.empty() && outline_->curves.front()->closed;
}

void LotBoundary::Update() {
  // The outline lies on the terrain, so a change of the ground alters its heights and bounds even
  // when its points stay put.
  if (HasFlags(kObjectTerrainChanged)) Rebuild();
}

void LotBoundary::Save(PersistStream& stream) {
  // Load reads in this same order: the object's part, the properties, then the outline.
  Object::Save(stream);
  Props().Save(*this, stream);
  outline_->Save(stream);
}

void LotBoundary::Load(PersistStream& stream) {
  Object::Load(stream);
  if (Props().Load(*this, stream) < kVersion) {
    // Older files kept only the colour.
    uint32_t colour = kLineColour;
    stream.ReadUInt("Color", colour, kLineColour);
    // Only the colour is replaced; the style's type, width and corner stay as they were before
    // loading.
    lineStyle_.colour = colour;
  }
  // A damaged outline is refused whole; the boundary keeps the one it had.
  outline_->Load(stream);
  outline_->SetMultiCurve(false);
  Rebuild();
}

void LotBoundary::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds, bool closed) {
  // The defaults go in before the outline is set, so the closed argument has the last word.
  Props().ApplyDefaults(*this, ClassPropList());
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, closed);
  if (closed && !outline_->curves.empty()) {
    Curve& curve = *outline_->curves.front();
    std::vector<Point3> positions;
    curve.GetPositions(positions);
    // A closed outline drawn the other way round is reversed, so boundaries made here all face up
    // whichever way the points were given.
    if (!IsPolygonFacingUp(positions)) curve.Reverse(true);
  }
  Rebuild();
}

void LotBoundary::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(false);
  // Without defaults the boundary keeps its present line style and takes only the shape.
  if (defaults) Props().ApplyDefaults(*this, *defaults);
  Rebuild();
}

void LotBoundary::Rebuild() {
  outline_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  // The order matters: area and bounds are measured on the refreshed outline, and the index is
  // updated last, from the new bounds. An open outline gets area 0 and one without points an empty
  // box, so no earlier figure lingers.
  area_ = IsClosed() ? outline_->outline.Area() : 0.0f;
  bounds_ = outline_->outline.Count() > 0 ? outline_->outline.bounds : BoundingBox();
  UpdateIndex();
}

int LotBoundary::EndUpdate() {
  // The base class closes the update first, so Rebuild runs with the update count already lowered;
  // the caller still gets that count.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

bool LotBoundary::ShowsSelectionOutline() const {
  // A linked boundary never shows the outline. Otherwise it shows whenever no update is running,
  // and during one only if a scene exists and is in sub-object mode.
  if (GetLinkedObject() != nullptr) return false;
  const ObjectScene* scene = GetObjectScene();
  return !IsUpdating() || (scene && scene->IsSubObjectMode());
}

void LotBoundary::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

bool LotBoundary::GetScreenRect(ScreenRect& out, int) {
  return outline_->GetScreenRect(out, nullptr);
}

void LotBoundary::HitTest(PickContext& context) {
  // Picking works only in views of kind 1; elsewhere the boundary can't be hit.
  if (!context.Accepts(this) || context.viewKind != 1) return;
  Point3 point;
  int segment = 0;
  const float distance = outline_->outline.PickDistance(context, point, segment, kPickTolerance);
  // A distance of kFarValue means nothing was found within the tolerance. A line has no face of
  // its own, so the hit reports straight up as its normal.
  if (distance < kFarValue) context.ReportHit(this, point, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
}

void LotBoundary::Draw(RenderContext* context) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!context || !renderer || IsWalkthroughRunning()) return;
  // Fewer than two points make no line, and a boundary whose box is out of view is skipped before
  // any drawing.
  if (outline_->outline.Count() < 2 || !renderer->IsBoxVisible(*context, bounds_)) return;
  const PlanLineStyle style{lineStyle_.type, lineStyle_.width, lineStyle_.corner,
                            lineStyle_.colour};
  renderer->DrawPolyline(*context, style, outline_->outline.points, outline_->outline.closed,
                         kPlanNoElevation);
}

void LotBoundary::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // A closed lot adds two entries, area and perimeter; an open one adds its length alone.
  if (IsClosed()) {
    scene->Materials().AddToMaterialsList(kListCategoryId, kListItemId, QString(), area_,
                                          static_cast<int>(ValueKind::Area), kListAreaId);
  }
  scene->Materials().AddToMaterialsList(kListCategoryId, kListItemId, QString(), GetPerimeter(),
                                        static_cast<int>(ValueKind::Length), kListPerimeterId);
}

// ---- Properties.

const PropTable<LotBoundary>& LotBoundary::Props() {
  using Row = PropRow<LotBoundary>;
  using namespace terrainrecords;
  // The style is read at the next draw; the outline stays as it is. The
  // default is the add tool's style, wider than the one a boundary read
  // from a file starts with. The figures shown (area, acres, perimeter)
  // go between the options group and the rest.
  static const PropTable<LotBoundary> table(
      {Row::Record(kPropOptionsGroup, Group<LotBoundary, kPropOptionsGroup>),
       Row::Flag(
           kPropClosed, nullptr, [](const LotBoundary& lot) { return lot.IsClosed(); },
           [](LotBoundary& lot, bool on) { lot.outline_->SetClosed(on, false); })
           .Panel(PropPanel::Check(kClosedId).ObjectOnly())
           .Changed([](LotBoundary& lot) { lot.Rebuild(); }),
       Row::Field(kPropLineStyle, "LineStyle", &LotBoundary::lineStyle_, "5,4.0000,1,4286595072")
           .Panel(PropPanel::LineStyle("0"))
           .Since(kVersion),
       Row::Record(kPropEditPoints, Button<LotBoundary, kPropEditPoints>),
       Row::Record(kPropShapeOptions, Bare<LotBoundary, kPropShapeOptions, kUIShapeOptions>),
       Row::Record(kPropCurveType,
                   CurveType<LotBoundary, kPropCurveType, 0, &LotBoundary::outline_, true>)},
      {.versionKey = "Version", .version = kVersion}, {.flag = ParsedFlag});
  return table;
}

void LotBoundary::GetProps(PropRecordList& list) {
  // The title goes only into an empty list, so adding to a list already begun gives no second
  // title.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  // The table's rows are added in two runs so the figures can sit between them. A new row placed
  // between kPropClosed and kPropCurveType joins the second run.
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropOptionsGroup);
  const bool closed = IsClosed();
  // Area and acres are left blank for an open outline, where 0 would look like a measurement.
  list.Add(StaticRecord(kPropArea, closed ? FormatValue(ValueKind::Area, area_, 1) : QString(),
                        kAreaId));
  list.Add(StaticRecord(
      kPropAcres, closed ? QString::asprintf("%.3f", SquareInchesToAcres(area_)) : QString(),
      kAcresId));
  list.Add(StaticRecord(kPropPerimeter, FormatValue(ValueKind::Length, GetPerimeter(), 0),
                        kPerimeterId));
  Props().AddRecords(*this, list, kPropClosed, kPropCurveType);
}

void LotBoundary::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // The curve type goes round the table because it also carries the points' undo data in the
  // blocks.
  if (propertyId == kPropCurveType)
    GetCurveTypeProp(*outline_, out, blocks, kUndoBlob);
  else
    Props().Get(*this, propertyId, out);
}

void LotBoundary::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The table's rows see to their own follow-up: the closed flag rebuilds, the line style needs
  // nothing. A curve type rebuilds here, and only when the call reports success.
  if (propertyId != kPropCurveType)
    Props().Set(*this, propertyId, text);
  else if (SetCurveTypeProp(*outline_, text, blocks, kUndoBlob))
    Rebuild();
}

PropRecordList& LotBoundary::ClassPropList() {
  static PropRecordList list;
  // Built at the first call and then shared; InitFromPoints takes its defaults from this list, so
  // changes made to it carry over to boundaries created later.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorLotBoundary() {
  static CreatorLotBoundary creator;
  return &creator;
}
