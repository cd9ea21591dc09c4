/*
 * Turns a path on the terrain into a painted stripe, solid or dashed, with a colour, a
 * transparency and a width. Creation, loading and each property change end in Rebuild, which
 * refreshes the path's outline, cuts the first curve into dashes, makes triangles of them for the
 * body and then renews the bounds. One property table serves the panel, the class defaults, saving
 * and loading, so a new setting belongs there as a row.
 */
#include "objects/paving/roadstripe.h"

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
#include "objects/paving/pavingprops.h"
#include "util/units.h"

namespace {

// The path follows the terrain alone.
constexpr int kSurfaceTerrain = 1;
// Materials list: "Road", "Road Stripe", measured as a length.
constexpr int kRoadCategoryId = 7238;
constexpr int kRoadStripeItemId = 8201;
constexpr int kLengthQuantity = 1;

QString StripeName() { return QStringLiteral("Road Stripe"); }
QString ClassName() { return QStringLiteral("RoadStripe"); }

PropRecord StripeGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, ClassName());
}

}  // namespace

RoadStripe::RoadStripe(int id, uint32_t serial)
    : PathStrip(id, serial, "RoadStripe", kObjectTerrainChanged, kPathKeys) {
  // Paint casts no shadow of its own; it takes the shadows of others.
  SetFlags(kObjectCanCastShadows | kObjectTypeCapability, false);
  SetFlags(kObjectCanReceiveShadows, true);
}

// The colour as a decimal number: 0xFFFFFF gives "16777215".
void RoadStripe::GetAssetName(QString& out) const { out = QString::number(color_); }

// The fields are set directly instead of through the property table, so the body is built once at
// the end and not once per value.
void RoadStripe::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds, bool closed,
                                const PropRecordList& defaults) {
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  color_ = defaults.GetInt64(kPropColor, kDefaultColor);
  transp_ = defaults.GetFloat(kPropTransp, kDefaultTransp);
  width_ = defaults.GetFloat(kPropWidth, kDefaultWidth);
  length_ = defaults.GetFloat(kPropLength, kDefaultLength);
  spacing_ = defaults.GetFloat(kPropSpacing, 0.0f);
  Rebuild();
}

// Only the path is taken over from the other shape; the class id and the default list are ignored,
// and colour and sizes keep the values the stripe already has.
void RoadStripe::InitFromShape(const Shape& shape, int, PropRecordList*) {
  CopyPath(shape);
  Rebuild();
}

// ---- Rebuild.

uint32_t RoadStripe::AlphaOf(float transp) {
  // The single-precision 2.55 lies just below 2.55, and the product is
  // truncated in double precision: 0 percent gives 254 and 80 gives 50.
  // What lies outside 0..255 (or is no number) is opaque.
  const double alpha = (100.0 - static_cast<double>(transp)) * static_cast<double>(2.55f);
  // Written as a negated comparison so that a NaN, which fails every comparison, is caught as
  // well. The test must precede the cast, which is undefined for values out of range. A
  // transparency of -1 gives about 257.5 and one of 101 about -2.5; both return 255.
  if (!(alpha >= 0.0) || alpha >= 256.0) return 255u;
  return static_cast<uint32_t>(alpha);
}

// The mask drops whatever the stored colour has in its top byte, which belongs to the alpha. White
// at 80 percent transparency gives 0x32FFFFFF.
uint32_t RoadStripe::DrawColor() const { return (AlphaOf(transp_) << 24) | (color_ & 0xFFFFFFu); }

StripeTriangles RoadStripe::MakeTriangles(const StripeGround& ground) const {
  StripeTriangles triangles;
  if (path_->curves.empty()) return triangles;
  // A copy, so the path's own curve stays untransformed. Dashes are cut after the transform, which
  // makes length and spacing count in placed units even when the path is scaled.
  Curve placed(*path_->curves[0]);
  placed.Transform(path_->xform);
  for (const std::unique_ptr<Curve>& dash : SplitStripeDashes(placed, length_, spacing_))
    BuildStripeDash(*dash, width_, ground, triangles);
  return triangles;
}

void RoadStripe::Rebuild() {
  path_->UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  // The outline above is refreshed even in the middle of an update; body, bounds and index wait
  // for a rebuild outside it.
  if (IsUpdating()) return;
  if (RoadStripeBodyMaker* maker = SyncBody(false))
    maker->Build(MakeTriangles(TerrainStripeGround()), DrawColor(), *body_.GetModel());
  // The model's box with the path's outline.
  BoundingBox box;
  // Without model bounds the box is emptied first, so that the outline's points alone decide it.
  if (!body_.GetBounds(box)) box.Clear();
  for (const Point3& p : path_->outline.points) box.Extend(p);
  bounds_ = box;
  UpdateIndex();
}

// ---- Drawing and picking.

void RoadStripe::HitTest(PickContext& context) {
  if (context.viewKind == 1) PickPathThenBody(context);
}

void RoadStripe::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // The quantity is the outline's length, not the sum of the dashes cut for drawing.
  scene->Materials().AddToMaterialsList(kRoadCategoryId, kRoadStripeItemId, QString(),
                                        OutlineLength(), kLengthQuantity, 0);
}

// ---- Properties.

PropRecordList& RoadStripe::ClassPropList() {
  static PropRecordList list;
  // Built once; later calls return the same shared list.
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropTitle, true, StripeName());
  list.Add(StripeGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddDefaultRecords(list);
  AddClassPathRecords(list, kPathKeys, 1);
  return list;
}

void RoadStripe::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, false, StripeName());
  list.Add(StripeGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddRecords(*this, list);
  list.Add(ClosedRecord());
  AddPathRecords(list);
  AddLengthInfo(list, kPropInfoGroup, QStringLiteral("Information"), ClassName(), kPropPathLength,
                QStringLiteral("Length"));
}

// Each row rebuilds the stripe after a change. The limit of 80 on transparency keeps the alpha
// between 254 and 50, so a stripe edited here stays visible. A dash is at least 1 long, while a
// spacing of 0 is allowed.
const PropTable<RoadStripe>& RoadStripe::Props() {
  using Row = PropRow<RoadStripe>;
  static constexpr auto kRebuild = [](RoadStripe& stripe) { stripe.Rebuild(); };
  static const PropTable<RoadStripe> table(
      {Row::Field(kPropColor, "Color", &RoadStripe::color_, kDefaultColor)
           .Panel(PropPanel::Colour("Color"))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       // Designs from before the transparency setting drew opaque stripes.
       Row::Field(kPropTransp, "Transp", &RoadStripe::transp_, kDefaultTransp)
           .Limits(PropFinite(0.0f, 80.0f))
           .Panel(PropPanel::Number("Transparency"))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropWidth, "Width", &RoadStripe::width_, kDefaultWidth)
           .Limits(PropFinite(0.5f, 120.0f))
           .Panel(PropPanel::Number("Width", ValueKind::Length, 1))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropLength, "Length", &RoadStripe::length_, kDefaultLength)
           .Limits(PropFinite(1.0f, 600.0f))
           .Panel(PropPanel::Number("Length", ValueKind::Length))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropSpacing, "Spacing", &RoadStripe::spacing_, kDefaultSpacing)
           .Limits(PropFinite(0.0f, 600.0f))
           .Panel(PropPanel::Number("Spacing", ValueKind::Length))
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild)},
      {},
      {.number = paving::ParsedFloat, .colour = [](const QString& text, uint32_t current) {
         bool ok = false;
         // Reads decimal digits only: "255" is accepted, while "0xFF", a negative number or empty
         // text leaves the current colour in place.
         const uint32_t value = text.trimmed().toUInt(&ok);
         return ok ? value : current;
       }});
  return table;
}

// ---- Persistence.

void RoadStripe::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  path_->Save(stream);
}

void RoadStripe::Load(PersistStream& stream) {
  Object::Load(stream);
  // The reads follow the order of Save: object, properties, path. Rebuild comes last because it
  // needs both the sizes and the path.
  Props().Load(*this, stream);
  ReadPath(stream);
  Rebuild();
}

namespace {
CreatorRoadStripe gRoadStripeCreator;
}  // namespace

// The creator is a static object; callers must not delete it.
ControlCreator* GetCreatorRoadStripe() { return &gRoadStripeCreator; }
