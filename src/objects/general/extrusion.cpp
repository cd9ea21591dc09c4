#include "objects/general/extrusion.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "core/transformobj.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

constexpr int kHeightId = 6303;
constexpr int kClosedId = 6265;
constexpr int kSmoothId = 6719;

// Neighbouring walls meeting within 49 degrees share their normals.
constexpr float kSmoothingAngle = 0.8552113f;
// Picks of the outline: the square of 8 pixels.
constexpr float kOutlinePickPixels = 64.0f;

QString Name() { return QStringLiteral("Extrusion"); }

bool AllFinite(const std::vector<Point3>& points) {
  return std::all_of(points.begin(), points.end(), [](const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
}

}  // namespace

Extrusion::Extrusion(int id, uint32_t serial)
    : GeomObj(id, serial), outline_(std::make_unique<Shape>(0)) {
  outline_->SetMultiCurve(true);
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassExtrusion);
}

Extrusion::~Extrusion() = default;

bool Extrusion::IsClosed() const { return !outline_->curves.empty() && outline_->curves[0]->closed; }

int Extrusion::GetTriangleCount() const { return static_cast<int>(GetMesh().indices.size() / 3); }

// ---- Set-up.

void Extrusion::InitFromPoints(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds, bool closed,
                               const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  height_ = FiniteOr(list.GetFloat(kPropHeight, 0.0f), 0.0f);
  addCaps_ = list.GetInt(kPropAddCaps, 0) > 0;
  smooth_ = list.GetInt(kPropSmooth, 0) > 0;
  outline_->SetFromPoints(Matrix4(), points, kinds, closed);
  GeomObj::InitAt(Point3(), &list);
}

void Extrusion::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  if (defaults != nullptr) GetMaterial().ApplyDefaultProps(*defaults);
  BuildMesh();
}

// ---- The mesh.

void Extrusion::BuildMesh() {
  // The turn lives in the outline: the primitive's own angles stay zero.
  const Point3& angles = GetAngles();
  if (angles.x != 0.0f) GeomObj::SetProp(kPropAngleX, QStringLiteral("0"));
  if (angles.y != 0.0f) GeomObj::SetProp(kPropAngleY, QStringLiteral("0"));
  if (angles.z != 0.0f) GeomObj::SetProp(kPropAngleZ, QStringLiteral("0"));

  outline_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  const Polyline& line = outline_->outline;
  std::vector<Point3> points = line.points;
  // No wall on a segment that starts where the outline jumps from one curve
  // to the next.
  std::vector<uint8_t> breaks(points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i)
    breaks[i] = line.GetAttribute(static_cast<int>(i)) == -1 ? 1 : 0;

  MeshBuilder builder(true);
  const bool usable = points.size() >= 2 && AllFinite(points);
  if (usable) {
    // Drawn either way round, the outline gives the same walls.
    if (!IsPolygonFacingUp(points)) {
      std::reverse(points.begin(), points.end());
      std::reverse(breaks.begin(), breaks.end());
      std::rotate(breaks.begin(), breaks.begin() + 1, breaks.end());
    }
    BoundingBox bounds;
    bounds.ExtendByPoints(points.data(), static_cast<int>(points.size()));
    const Point3 centre = bounds.Center();
    for (Point3& p : points) p = Point3(p.x - centre.x, 0.0f, p.z - centre.z);
    const bool closed = line.closed;
    const float taper = std::clamp(taper_, 0.0f, 100.0f) / 100.0f;
    builder.AddExtrusion(points, closed, height_, taper, addCaps_ && closed,
                         outlineprim::kTextureScale, smooth_ ? kSmoothingAngle : 0.0f, &breaks,
                         true);
    SetPlanPosition(centre.x, centre.z);
  }
  outlineprim::TakeMesh(builder, Name(), Mesh());
  Rebuild();
  UpdateIndex();
}

void Extrusion::Rebuild() {
  GeomObj::Rebuild();
  // The outline is drawn and picked at the height of the placed walls,
  // also after a change of elevation alone.
  outline_->UpdateOutline(kSurfaceOwnHeight, GeomObj::GetMatrix()(3, 1), kFarValue, false,
                          kFarValue);
}

// ---- Placement.

Matrix4 Extrusion::GetMatrix() const { return outline_->xform; }

void Extrusion::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                     bool vertical, bool snap) {
  if (vertical) {
    GeomObj::Move(start, anchor, offset, true, snap);
    return;
  }
  Matrix4 matrix = start;
  matrix.AddTranslation(offset);
  outline_->xform = matrix;
  BuildMesh();
}

void Extrusion::Rotate(const Matrix4& start, const Point3& centre, const Point3&,
                       float startAngle, float angle) {
  outline_->xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::RotationY(startAngle + angle) *
                    Matrix4::Translation(centre.x, centre.y, centre.z);
  BuildMesh();
}

void Extrusion::Scale(const Matrix4& start, const Point3& centre, const Point3&,
                      const Point3& startSize, const Point3& added) {
  const Point3 factor = startSize + added;
  outline_->xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::Scaling(factor.x, factor.y, factor.z) *
                    Matrix4::Translation(centre.x, centre.y, centre.z);
  BuildMesh();
}

void Extrusion::BakeTransform(const Matrix4& matrix) {
  Object::BakeTransform(matrix);
  BuildMesh();
}

void Extrusion::ApplyTranslatorMatrix(TransformObj& record) {
  // The start matrix is the outline's transform, not a placement on the
  // ground: the outline takes it back and the walls follow.
  Object::ApplyTranslatorMatrix(record);
}

void Extrusion::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind == 1 || context.viewKind == 5) {
    Point3 onOutline;
    int segment = 0;
    const float distance =
        outline_->outline.PickDistance(context, onOutline, segment, kOutlinePickPixels);
    if (distance < kFarValue)
      context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  GeomObj::HitTest(context);
}

PanelRequest Extrusion::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

const PropTable<Extrusion>& Extrusion::Props() {
  using Row = PropRow<Extrusion>;
  static constexpr auto kRebuild = [](Extrusion& extrusion) { extrusion.BuildMesh(); };
  static const PropTable<Extrusion> table(
      {Row::Field(kPropHeight, "Height", &Extrusion::height_, kDefaultHeight)
           .Limits(PropFinite(1.0f, 1200.0f))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length).Sliders(1.0f, 600.0f))
           .Changed(kRebuild),
       Row::Field(kPropTaper, "Taper", &Extrusion::taper_)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Taper"))
           .Changed(kRebuild),
       Row::Field(kPropSmooth, "Smooth", &Extrusion::smooth_, 1.0)
           .Panel(PropPanel::Check(kSmoothId))
           .Changed(kRebuild),
       Row::Field(kPropAddCaps, "AddCaps", &Extrusion::addCaps_, 1.0)
           .Panel(PropPanel::Check("Add caps"))
           .Changed(kRebuild)},
      {.order = {"Height", "Taper", "AddCaps", "Smooth"}},
      {.number = outlineprim::ParseFloat, .integer = outlineprim::ParseInt});
  return table;
}

void Extrusion::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (Props().Set(*this, propertyId, text)) return;
  switch (propertyId) {
    case kPropClosed: outlineprim::SetClosedProp(*outline_, text, blocks); break;
    case kPropCurveType:
      if (!outlineprim::SetCurveTypeProp(*outline_, text, blocks)) return;
      break;
    // The turn lives in the outline.
    case kPropAngleX:
    case kPropAngleY:
    case kPropAngleZ: return;
    default:
      GeomObj::SetProp(propertyId, text, blocks);
      return;
  }
  BuildMesh();
}

void Extrusion::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (Props().Get(*this, propertyId, out)) return;
  switch (propertyId) {
    case kPropClosed: outlineprim::GetClosedProp(*outline_, out, blocks); break;
    case kPropCurveType: outlineprim::GetCurveTypeProp(*outline_, out, blocks); break;
    default: GeomObj::GetProp(propertyId, out, blocks); break;
  }
}

void Extrusion::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropExtrusionTitle, outlineprim::TitleText(false, Name()), kUITitle,
                      QString(), QString()));
}

void Extrusion::GetProps(PropRecordList& list) {
  const bool empty = list.IsEmpty();
  if (empty) AddTitleRecord(list);
  const int start = list.Count();
  GeomObj::GetProps(list);
  // The turn lives in the outline: no rotation rows.
  outlineprim::RemoveRange(list, start, kPropAngleX, kPropAngleZ);
  Props().AddRecords(*this, list);
  list.Add(outlineprim::CheckboxRecord(kPropClosed, IsClosed(), platform::LoadString(kClosedId)));
  list.Add(outlineprim::EditPointsRecord(kPropEditPoints));
  list.Add(outlineprim::ShapeOptionsRecord(kPropShapeOptions));
  list.Add(outlineprim::CurveTypeRecord(kPropCurveType, outline_->GetCommonPointKind()));
  list.Add(outlineprim::InfoGroupRecord(kPropInfoGroup, GetClassName()));
  list.Add(outlineprim::TrianglesRecord(kPropTriangles, GetTriangleCount()));
}

PropRecordList& Extrusion::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropExtrusionTitle, outlineprim::TitleText(true, Name()), kUITitle,
                      QString(), QString()));
  for (const PropRecord& record : GeomObj::ClassPropList().Records()) {
    if (record.type == kUITitle || record.id == kPropElevation) continue;
    list.Add(record);
  }
  Props().AddDefaultRecords(list);
  list.Add(outlineprim::EditPointsRecord(kPropEditPoints));
  list.Add(outlineprim::ShapeOptionsRecord(kPropShapeOptions));
  list.Add(outlineprim::CurveTypeRecord(kPropCurveType, 1));
  return list;
}

// ---- Persistence.

void Extrusion::Save(PersistStream& stream) {
  Props().Save(*this, stream);
  outline_->Save(stream);
  GeomObj::Save(stream);
}

void Extrusion::Load(PersistStream& stream) {
  Props().Load(*this, stream);
  // A damaged outline (counts beyond what ids can name, a transform that is
  // no number) is not taken: the outline stays as it was.
  outline_->Load(stream);
  outline_->SetMultiCurve(true);
  GeomObj::Load(stream);
}

// ---- The creator.

void CreatorExtrusion::BuildPropList() {
  RegisterDefaultProps(kClassExtrusion, &Extrusion::ClassPropList());
}

ControlCreator* GetCreatorExtrusion() {
  static CreatorExtrusion creator;
  return &creator;
}
