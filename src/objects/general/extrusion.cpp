#include "objects/general/extrusion.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "platform/cformat.h"

namespace {

constexpr int kHeightId = 6303;

// Neighbouring walls meeting within 49 degrees share their normals.
constexpr float kSmoothingAngle = 0.8552113f;

}  // namespace

Extrusion::Extrusion(int id, uint32_t serial) : ProfileSolidOf(id, serial) {}

Extrusion::~Extrusion() = default;

// ---- Set-up.

void Extrusion::TakeOptions(const PropRecordList& list) {
  height_ = FiniteOr(list.GetFloat(kPropHeight, 0.0f), 0.0f);
  addCaps_ = list.GetInt(kPropAddCaps, 0) > 0;
  smooth_ = list.GetInt(kPropSmooth, 0) > 0;
}

// ---- The mesh.

void Extrusion::BuildMesh() {
  // The turn lives in the outline: the primitive's own angles stay zero.
  const Polyline& line = StartBuild().outline;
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
  Profile().UpdateOutline(kSurfaceOwnHeight, GeomObj::GetMatrix()(3, 1), kFarValue, false,
                          kFarValue);
}

// ---- Placement.

void Extrusion::Rotate(const Matrix4& start, const Point3& centre, const Point3&,
                       float startAngle, float angle) {
  Profile().xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::RotationY(startAngle + angle) *
                    Matrix4::Translation(centre.x, centre.y, centre.z);
  BuildMesh();
}

void Extrusion::BakeTransform(const Matrix4& matrix) {
  Object::BakeTransform(matrix);
  BuildMesh();
}

// ---- Properties.

const PropTable<Extrusion>& Extrusion::Props() {
  using Row = PropRow<Extrusion>;
  static const PropTable<Extrusion> table(
      {Row::Field(kPropHeight, "Height", &Extrusion::height_, kDefaultHeight)
           .Limits(PropFinite(1.0f, 1200.0f))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length).Sliders(1.0f, 600.0f))
           .Changed(RebuildMesh),
       Row::Field(kPropTaper, "Taper", &Extrusion::taper_)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Taper"))
           .Changed(RebuildMesh),
       SmoothRow(kPropSmooth), CapsRow(kPropAddCaps)},
      {.order = {"Height", "Taper", "AddCaps", "Smooth"}}, Parsers());
  return table;
}

void Extrusion::AddSolidRecords(PropRecordList& list) {
  Props().AddRecords(*this, list);
  AddClosedRecord(list);
}

// ---- The creator.

ControlCreator* GetCreatorExtrusion() {
  static CreatorExtrusion creator;
  return &creator;
}
