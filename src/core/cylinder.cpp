/*
 * Models an upright frustum, from straight cylinder to cone, as an editable object. Its shape
 * lives in five fields that a static property table ties to file keys, panel controls and limits,
 * so loading, saving and editing share one description. Edits through the table and resizes end in
 * BuildMesh, which rebuilds the whole mesh from the fields and then calls Rebuild. What the table
 * does not know is passed on to the GeomObj base class.
 */
#include "core/cylinder.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/meshstorage.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kCreationOptionsId = 6271;
constexpr int kCenterCornerId = 6583;  // "Center and corner points"
constexpr int kTwoCornersId = 6594;    // "Two corner points"
constexpr int kHeightId = 6303;
constexpr int kSmoothId = 6719;
constexpr int kInformationId = 1928;
constexpr int kAreaId = 6248;
constexpr int kVolumeId = 6697;

// One texture repeat per 36 inches.
constexpr float kTextureScale = 0.027777778f;
constexpr float kPi = 3.1415927f;

QString CylinderName() { return QStringLiteral("Cylinder"); }

// Puts the name into a loaded pattern, so "Edit %s" gives "Edit Cylinder".
QString Titled(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), CylinderName());
}

// Stores the state as the integer 1 or 0 and sets the record's control to a checkbox.
PropRecord CheckRecord(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, platform::LoadString(labelId), kUICheckbox,
                             QString(), 0);
}

// A size typed in the panel: text that is no finite number keeps the size.
float CylinderSizeParsed(const QString& text, float current) {
  // The test comes after the narrowing, so it judges the very float that would be stored.
  return FiniteOr(static_cast<float>(platform::ParseCDouble(text)), current);
}

}  // namespace

// The sizes come from the member initialisers. No BuildMesh call is made here, so whoever creates
// the object has to see that one follows.
Cylinder::Cylinder(int id, uint32_t serial) : GeomObj(id, serial) {
  // A cylinder is never listed in the materials list.
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassCylinder);
}

Cylinder::~Cylinder() = default;

void Cylinder::Save(PersistStream& stream) {
  Props().Save(*this, stream);
  GeomObj::Save(stream);
}

// Same order as Save: the cylinder's own keys first, so the new sizes are already in place while
// GeomObj::Load runs.
void Cylinder::Load(PersistStream& stream) {
  Props().Load(*this, stream);
  GeomObj::Load(stream);
}

PanelRequest Cylinder::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// The axis order is a contract with Scale, which reads its start size the same way: x is radius 1,
// y the height, z radius 2.
void Cylinder::GetScale(Point3& out) const { out = Point3(radius1_, height_, radius2_); }

// Works from the position and size at the start of the drag, not the current ones, so repeated
// calls during one drag do not add up. Only delta.x counts. With delta.x 0.5 the factor is 1.5: a
// height of 48 becomes 72, and an x of 30 about a pivot at 10 becomes 10 + 20 * 1.5 = 40.
void Cylinder::Scale(const Matrix4&, const Point3& pivot, const Point3& startPosition,
                     const Point3& startSize, const Point3& delta) {
  const float f = 1.0f + delta.x;
  // std::clamp lets a NaN through, which would then reach the position and the mesh.
  if (!std::isfinite(f)) return;
  // The plan position about the pivot; the ground height stays.
  SetPlanPosition(pivot.x + (startPosition.x - pivot.x) * f,
                  pivot.z + (startPosition.z - pivot.z) * f);
  // Each size is limited on its own, so proportions can change at a limit: factor 0.01 takes two
  // radii of 24 to 1 and 0.24. The lower bound of 0 for radius 2 lets a cone stay a cone, and a
  // negative factor ends at the lower bounds.
  radius1_ = std::clamp(f * startSize.x, kMinSize, kMaxRadius);
  radius2_ = std::clamp(f * startSize.z, 0.0f, kMaxRadius);
  height_ = std::clamp(f * startSize.y, kMinSize, kMaxHeight);
  BuildMesh();
}

// The table answers first and reports whether it knows the id; the rebuild after a change comes
// from the row's Changed callback, not from here.
void Cylinder::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) GeomObj::SetProp(propertyId, text, blocks);
}

void Cylinder::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) GeomObj::GetProp(propertyId, out, blocks);
}

// Adds both discs, pi * r * r each, and the side, pi * (r1 + r2) * slant. For height 48 and radii
// 24 and 0 the slant is sqrt(2304 + 576), about 53.67, and the area about 5856. This is the ideal
// round surface; the number of sides has no influence.
float Cylinder::GetArea() const {
  const float r1 = radius1_;
  const float r2 = radius2_;
  const float slant = std::sqrt(height_ * height_ + (r1 - r2) * (r1 - r2));
  return kPi * (r2 * r2 + r2 * slant + r1 * slant + r1 * r1);
}

// The frustum formula covers both extremes: equal radii give pi * h * r * r, and a top radius of 0
// gives a third of that.
float Cylinder::GetVolume() const {
  return kPi * height_ * (radius1_ * radius1_ + radius1_ * radius2_ + radius2_ * radius2_) / 3.0f;
}

void Cylinder::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropCylinderTitle, Titled(kEditFormatId), kUITitle, QString(), QString()));
}

void Cylinder::GetProps(PropRecordList& list) {
  GeomObj::GetProps(list);
  Props().AddRecords(*this, list);
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kInformationId), kUIGroup,
                      QStringLiteral("0"), GetClassName()));
  // Area and volume are computed when the list is made and shown as static text, so they are right
  // only for the shape at that moment.
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, GetArea(), 1), kUIStatic,
                      platform::LoadString(kAreaId), QString()));
  list.Add(PropRecord(kPropVolume, FormatValue(ValueKind::Volume, GetVolume(), 1), kUIStatic,
                      platform::LoadString(kVolumeId), QString()));
}

// Must follow each change of a shape field, as the mesh holds nothing but what is derived from
// them here.
void Cylinder::BuildMesh() {
  // Equal corners are shared: a smooth side's rings and each cap's fan.
  MeshBuilder builder(true);
  builder.AddCylinder(height_, radius1_, radius2_, true, true, kTextureScale, sides_, smooth_,
                      nullptr);
  GeomMesh& mesh = Mesh();
  // Clearing before the size check means that a refused result leaves an empty mesh, not the
  // previous shape.
  mesh.Clear();
  mesh.partName = CylinderName();
  const std::vector<Vertex>& vertices = builder.Vertices();
  // The builder holds the side count to a few thousand corners, well
  // inside 16-bit indices; anything else is left without geometry.
  if (vertices.size() <= 0xFFFFu) {
    mesh.vertices = vertices;
    mesh.indices.reserve(builder.Indices().size());
    // With at most 65535 vertices the highest index is 65534, so the narrowing loses nothing.
    for (uint32_t index : builder.Indices()) mesh.indices.push_back(static_cast<uint16_t>(index));
  }
  // Rebuild re-files the object.
  Rebuild();
}

// A radius of 10 gives a straight cylinder 20 high, as wide as it is tall. The sizes are set
// before InitAt so that the base class starts from the new shape.
void Cylinder::SetupAt(const Point3& position, float radius) {
  radius = FiniteOr(radius, 0.0f);
  radius1_ = radius;
  radius2_ = radius;
  height_ = 2.0f * radius;
  GeomObj::InitAt(position, &ClassPropList());
}

// The shape of the cylinder, edited on a placed one only. A key missing
// from a file, or a size there that is no finite number, gives 0 (off).
const PropTable<Cylinder>& Cylinder::Props() {
  using Row = PropRow<Cylinder>;
  static constexpr auto kRebuild = [](Cylinder& cylinder) { cylinder.BuildMesh(); };
  // Shared by the three size rows. A slider covers less than the limits allow: the height slides
  // from 1 to 600 while its limit is 1800.
  const auto length = [](PropText label, float sliderMin, float sliderMax) {
    return PropPanel::Number(label, ValueKind::Length).Sliders(sliderMin, sliderMax).ObjectOnly();
  };
  constexpr PropMissing kZero = PropMissing::kZero;
  // The radii's labels have no entry in the string table.
  static const PropTable<Cylinder> table(
      {Row::Field(kPropHeight, "Height", &Cylinder::height_)
           .Limits(PropFinite(kMinSize, kMaxHeight))
           .Panel(length(kHeightId, 1.0f, 600.0f))
           .Missing(kZero)
           .Changed(kRebuild),
       Row::Field(kPropRadius1, "Radius1", &Cylinder::radius1_)
           .Limits(PropFinite(kMinSize, kMaxRadius))
           .Panel(length("Radius 1", 1.0f, 240.0f))
           .Missing(kZero)
           .Changed(kRebuild),
       Row::Field(kPropRadius2, "Radius2", &Cylinder::radius2_)
           .Limits(PropFinite(0.0f, kMaxRadius))
           .Panel(length("Radius 2", 0.0f, 240.0f))
           .Missing(kZero)
           .Changed(kRebuild),
       Row::Field(kPropSides, "Sides", &Cylinder::sides_)
           .Limits(PropShown(5.0f, 36.0f))
           .Panel(PropPanel::Number("Sides").AsNumber().ObjectOnly())
           .Missing(kZero)
           .Changed(kRebuild),
       Row::Field(kPropSmooth, "Smooth", &Cylinder::smooth_)
           .Panel(PropPanel::Check(kSmoothId).ObjectOnly())
           .Missing(kZero)
           .Changed(kRebuild)},
      {}, {.number = CylinderSizeParsed});
  // The table is built on the first call and then shared by all cylinders; it holds member
  // pointers, not values.
  return table;
}

// The one list is filled when found empty and returned by reference, so changes a caller makes to
// it stay for later calls.
PropRecordList& Cylinder::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropCylinderTitle, Titled(kAddFormatId), kUITitle, QString(), QString()));
    list.Add(PropRecord(kPropCreationGroup, platform::LoadString(kCreationOptionsId), kUIGroup,
                        QStringLiteral("1"), CylinderName()));
    // The two options start as a pair with one on and one off: centre and corner is the default.
    list.Add(CheckRecord(kPropCenterCorner, true, kCenterCornerId));
    list.Add(CheckRecord(kPropTwoCorners, false, kTwoCornersId));
    const PropRecordList& geom = GeomObj::ClassPropList();
    for (int i = 0; i < geom.Count(); ++i) {
      // The base list brings its own title, which would otherwise appear as a second one below
      // "Add Cylinder".
      if (geom.At(i).type != kUITitle) list.Add(geom.At(i));
    }
  }
  return list;
}

// The single creator lives until the program ends; callers must not delete it.
ControlCreator* GetCreatorCylinder() {
  static CreatorCylinder creator;
  return &creator;
}
