#include "objects/general/lathe.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "core/transformobj.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace {

constexpr int kClosedId = 6265;
constexpr int kSmoothId = 6719;

constexpr float kFullTurn = 360.0f;
constexpr float kSweepTolerance = 0.00001f;
// Picks of the profile: the square of 8 pixels.
constexpr float kOutlinePickPixels = 64.0f;

QString Name() { return QStringLiteral("Lathe"); }

bool AllFinite(const std::vector<Point3>& points) {
  return std::all_of(points.begin(), points.end(), [](const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
}

void Flatten(std::vector<Point3>& points) {
  for (Point3& p : points) p.y = 0.0f;
}

}  // namespace

Lathe::Lathe(int id, uint32_t serial)
    : GeomObj(id, serial), profile_(std::make_unique<Shape>(0)) {
  profile_->SetMultiCurve(true);
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassLathe);
}

Lathe::~Lathe() = default;

bool Lathe::IsClosed() const { return !profile_->curves.empty() && profile_->curves[0]->closed; }

int Lathe::GetTriangleCount() const { return static_cast<int>(GetMesh().indices.size() / 3); }

// ---- Set-up.

void Lathe::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                           bool closed, const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  sides_ = list.GetInt(kPropSides, 0);
  sweep_ = FiniteOr(list.GetFloat(kPropSweep, 0.0f), 0.0f);
  axisOffset_ = FiniteOr(list.GetFloat(kPropAxisOffset, 0.0f), 0.0f);
  addCaps_ = list.GetInt(kPropAddCaps, 0) > 0;
  smooth_ = list.GetInt(kPropSmooth, 0) > 0;
  profile_->SetFromPoints(Matrix4(), points, kinds, closed);
  GeomObj::InitAt(Point3(), &list);
}

void Lathe::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  profile_->CopyFrom(shape, 0);
  profile_->SetMultiCurve(true);
  if (defaults != nullptr) GetMaterial().ApplyDefaultProps(*defaults);
  BuildMesh();
}

// ---- The mesh.

void Lathe::BuildMesh() {
  // The turn lives in the profile and the axis angle.
  const Point3& angles = GetAngles();
  if (angles.x != 0.0f) GeomObj::SetProp(kPropAngleX, QStringLiteral("0"));
  if (angles.y != 0.0f) GeomObj::SetProp(kPropAngleY, QStringLiteral("0"));
  if (angles.z != 0.0f) GeomObj::SetProp(kPropAngleZ, QStringLiteral("0"));
  profile_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);

  // The curves turned: a full turn, or an open profile, turns only the
  // first curve; a partial turn of a closed profile turns its holes too.
  const bool firstClosed = IsClosed();
  const bool fullTurn = std::fabs(sweep_ - kFullTurn) < kSweepTolerance;
  const size_t curveCount =
      (!firstClosed || fullTurn) ? std::min<size_t>(1, profile_->curves.size())
                                 : profile_->curves.size();
  std::vector<std::vector<Point3>> curves;
  curves.reserve(curveCount);
  for (size_t k = 0; k < curveCount; ++k) {
    Curve copy = *profile_->curves[k];
    copy.Transform(profile_->xform);
    Polyline line;
    line.TessellateCurve(copy, kSurfaceOwnHeight, false, kFarValue, 0, kFarValue, false);
    curves.push_back(line.points);
    Flatten(curves.back());
  }
  std::vector<Point3> points = profile_->outline.points;
  Flatten(points);

  bool usable = !points.empty() && AllFinite(points);
  for (const std::vector<Point3>& curve : curves) usable = usable && AllFinite(curve);

  MeshBuilder builder(true);
  axisLine_.clear();
  if (usable) {
    // Drawn either way round, the profile turns the same way: judged along
    // the axis, open profiles run towards smaller z and closed ones face
    // up.
    const Matrix4 alongAxis = Matrix4::RotationY(-axisAngle_);
    bool reverse = false;
    if (!firstClosed) {
      reverse = Point3::Transform(points.back(), alongAxis).z >
                Point3::Transform(points.front(), alongAxis).z;
    } else {
      std::vector<Point3> turned = points;
      for (Point3& p : turned) p = Point3::Transform(p, alongAxis);
      reverse = !IsPolygonFacingUp(turned);
    }
    if (reverse) {
      std::reverse(points.begin(), points.end());
      for (std::vector<Point3>& curve : curves) std::reverse(curve.begin(), curve.end());
    }
    const float sweep = sweep_ * kDegreesToRadians * (latheMirror_ ? -1.0f : 1.0f);
    builder.AddLathe(points, curves, firstClosed, sides_, sweep, axisOffset_, axisAngle_,
                     addCaps_, outlineprim::kTextureScale, smooth_, &axisLine_);
    if (axisLine_.size() == 2) {
      SetPlanPosition((axisLine_[0].x + axisLine_[1].x) * 0.5f,
                      (axisLine_[0].z + axisLine_[1].z) * 0.5f);
      for (Point3& p : axisLine_) p.y = GetSurfaceHeight(p, kSurfaceTerrain);
    }
  }
  outlineprim::TakeMesh(builder, Name(), Mesh());
  Rebuild();
  UpdateIndex();
}

// ---- Placement.

Matrix4 Lathe::GetMatrix() const { return profile_->xform; }

void Lathe::Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
                 bool snap) {
  if (vertical) {
    GeomObj::Move(start, anchor, offset, true, snap);
    return;
  }
  Matrix4 matrix = start;
  matrix.AddTranslation(offset);
  profile_->xform = matrix;
  BuildMesh();
}

void Lathe::Rotate(const Matrix4& start, const Point3& centre, const Point3&, float startAngle,
                   float angle) {
  profile_->xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::RotationY(angle) * Matrix4::Translation(centre.x, centre.y, centre.z);
  // The axis turns with the profile, so the solid turns as a whole.
  axisAngle_ = WrapAngle(startAngle + angle);
  BuildMesh();
}

void Lathe::Scale(const Matrix4& start, const Point3& centre, const Point3&,
                  const Point3& startSize, const Point3& added) {
  const Point3 factor = startSize + added;
  profile_->xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::Scaling(factor.x, factor.y, factor.z) *
                    Matrix4::Translation(centre.x, centre.y, centre.z);
  BuildMesh();
}

void Lathe::BakeTransform(const Matrix4& matrix) {
  const Point3 axis = TransformNormal(Point3::Transform(Point3(0.0f, 0.0f, 1.0f),
                                                        Matrix4::RotationY(axisAngle_)),
                                      matrix);
  const float angle = AngleInGroundPlanePlus90(axis);
  if (std::isfinite(angle)) axisAngle_ = angle;
  profile_->TransformCurves(matrix);
  latheMirror_ = !latheMirror_;
  BuildMesh();
}

void Lathe::ApplyTranslatorMatrix(TransformObj& record) {
  // The start matrix is the profile's transform, not a placement on the
  // ground: the profile takes it back and the solid follows.
  Object::ApplyTranslatorMatrix(record);
}

void Lathe::DrawPlanOutline(RenderContext& context) {
  if (IsSelected() && axisLine_.size() >= 2) {
    Polyline axis;
    axis.SetPoints(axisLine_, false, nullptr);
    axis.DrawPlanOutline(context, 0, -1);
  }
  Object::DrawPlanOutline(context);
}

void Lathe::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind == 1 || context.viewKind == 5) {
    Point3 onProfile;
    int segment = 0;
    const float distance =
        profile_->outline.PickDistance(context, onProfile, segment, kOutlinePickPixels);
    if (distance < kFarValue)
      context.ReportHit(this, onProfile, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  GeomObj::HitTest(context);
}

PanelRequest Lathe::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Properties.

const PropTable<Lathe>& Lathe::Props() {
  using Row = PropRow<Lathe>;
  static constexpr auto kRebuild = [](Lathe& lathe) { lathe.BuildMesh(); };
  static const PropTable<Lathe> table(
      {Row::Field(kPropSides, "NumSides", &Lathe::sides_, kDefaultSides)
           .Limits(PropShown(2.0f, 30.0f))
           .Panel(PropPanel::Number("Sides").AsNumber())
           .Changed(kRebuild),
       Row::Field(kPropSweep, "SweepAngle", &Lathe::sweep_, kDefaultSweep)
           .Limits(PropFinite(5.0f, 360.0f))
           .Panel(PropPanel::Number("Sweep angle", ValueKind::Angle))
           .Changed(kRebuild),
       Row::Field(kPropAxisOffset, "AxisOffset", &Lathe::axisOffset_, kDefaultAxisOffset)
           .Limits(PropFinite(1.0f, 600.0f))
           .Panel(PropPanel::Number("Axis offset", ValueKind::Length))
           .Changed(kRebuild),
       // Set by turning the lathe.
       Row::Field(kPropFileOnly, "AxisAngle", &Lathe::axisAngle_).Limits(PropFinite(0.0f, 0.0f)),
       Row::Field(kPropSmooth, "Smooth", &Lathe::smooth_, 1.0)
           .Panel(PropPanel::Check(kSmoothId))
           .Changed(kRebuild),
       Row::Field(kPropAddCaps, "AddCaps", &Lathe::addCaps_, 1.0)
           .Panel(PropPanel::Check("Add caps"))
           .Changed(kRebuild),
       // Set by mirroring the lathe.
       Row::Field(kPropFileOnly, "Mirror", &Lathe::latheMirror_).Missing(PropMissing::kZero)},
      {.order = {"NumSides", "SweepAngle", "AxisOffset", "AxisAngle", "AddCaps", "Smooth",
                 "Mirror"}},
      {.number = outlineprim::ParseFloat, .integer = outlineprim::ParseInt});
  return table;
}

void Lathe::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (Props().Set(*this, propertyId, text)) return;
  switch (propertyId) {
    case kPropClosed: outlineprim::SetClosedProp(*profile_, text, blocks); break;
    case kPropCurveType:
      if (!outlineprim::SetCurveTypeProp(*profile_, text, blocks)) return;
      break;
    // The turn lives in the profile and the axis.
    case kPropAngleX:
    case kPropAngleY:
    case kPropAngleZ: return;
    default:
      GeomObj::SetProp(propertyId, text, blocks);
      return;
  }
  BuildMesh();
}

void Lathe::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (Props().Get(*this, propertyId, out)) return;
  switch (propertyId) {
    case kPropClosed: outlineprim::GetClosedProp(*profile_, out, blocks); break;
    case kPropCurveType: outlineprim::GetCurveTypeProp(*profile_, out, blocks); break;
    default: GeomObj::GetProp(propertyId, out, blocks); break;
  }
}

void Lathe::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropLatheTitle, outlineprim::TitleText(false, Name()), kUITitle, QString(),
                      QString()));
}

void Lathe::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) AddTitleRecord(list);
  const int start = list.Count();
  GeomObj::GetProps(list);
  // The turn lives in the profile and the axis: no rotation rows.
  outlineprim::RemoveRange(list, start, kPropAngleX, kPropAngleZ);
  Props().AddRecords(*this, list, kPropSides, kPropAxisOffset);
  list.Add(outlineprim::CheckboxRecord(kPropClosed, IsClosed(), platform::LoadString(kClosedId)));
  Props().AddRecords(*this, list, kPropSmooth, kPropAddCaps);
  list.Add(outlineprim::EditPointsRecord(kPropEditPoints));
  list.Add(outlineprim::ShapeOptionsRecord(kPropShapeOptions));
  list.Add(outlineprim::CurveTypeRecord(kPropCurveType, profile_->GetCommonPointKind()));
  list.Add(outlineprim::InfoGroupRecord(kPropInfoGroup, GetClassName()));
  list.Add(outlineprim::TrianglesRecord(kPropTriangles, GetTriangleCount()));
}

PropRecordList& Lathe::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropLatheTitle, outlineprim::TitleText(true, Name()), kUITitle, QString(),
                      QString()));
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

void Lathe::Save(PersistStream& stream) {
  Props().Save(*this, stream);
  profile_->Save(stream);
  GeomObj::Save(stream);
}

void Lathe::Load(PersistStream& stream) {
  // The mesh builder keeps the number of sides within what it can turn.
  Props().Load(*this, stream);
  // A damaged profile is not taken: the profile stays as it was.
  profile_->Load(stream);
  profile_->SetMultiCurve(true);
  GeomObj::Load(stream);
}

// ---- The creator.

void CreatorLathe::BuildPropList() { RegisterDefaultProps(kClassLathe, &Lathe::ClassPropList()); }

ControlCreator* GetCreatorLathe() {
  static CreatorLathe creator;
  return &creator;
}
