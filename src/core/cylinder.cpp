#include "core/cylinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/persist.h"
#include "core/proprecord.h"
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

constexpr int kKindNumber = 0;
constexpr int kKindLength = 1;

// One texture repeat per 36 inches.
constexpr float kTextureScale = 0.027777778f;
constexpr float kPi = 3.1415927f;

QString CylinderName() { return QStringLiteral("Cylinder"); }

QString Titled(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), CylinderName());
}

PropRecord CheckRecord(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, platform::LoadString(labelId), kUICheckbox,
                             QString(), 0);
}

PropRecord LengthRecord(int id, float value, float minimum, float maximum, const QString& label,
                        float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, kKindLength, value, 0, minimum, maximum, label, sliderMinimum,
                               sliderMaximum, 1, 0);
}

// An integer from a panel or a key: digits up to the first other
// character, held to the range of int.
int ParseCount(const QString& text) {
  const long long value = platform::ParseCInteger(text);
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

Cylinder::Cylinder(int id, uint32_t serial) : GeomObj(id, serial) {
  // A cylinder is never listed in the materials list.
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassCylinder);
}

Cylinder::~Cylinder() = default;

void Cylinder::Save(PersistStream& stream) {
  stream.WriteFloat("Height", height_);
  stream.WriteFloat("Radius1", radius1_);
  stream.WriteFloat("Radius2", radius2_);
  stream.WriteInt("Sides", sides_);
  stream.WriteBool("Smooth", smooth_ ? 1 : 0);
  GeomObj::Save(stream);
}

void Cylinder::Load(PersistStream& stream) {
  stream.ReadFloat("Height", height_, 0.0f);
  stream.ReadFloat("Radius1", radius1_, 0.0f);
  stream.ReadFloat("Radius2", radius2_, 0.0f);
  stream.ReadInt("Sides", sides_, 0);
  stream.ReadBool("Smooth", smooth_, false);
  // A damaged file must not give the mesh an infinite or undefined size.
  height_ = FiniteOr(height_, 0.0f);
  radius1_ = FiniteOr(radius1_, 0.0f);
  radius2_ = FiniteOr(radius2_, 0.0f);
  GeomObj::Load(stream);
}

PanelRequest Cylinder::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void Cylinder::GetScale(Point3& out) const { out = Point3(radius1_, height_, radius2_); }

void Cylinder::Scale(const Matrix4&, const Point3& pivot, const Point3& startPosition,
                     const Point3& startSize, const Point3& delta) {
  const float f = 1.0f + delta.x;
  if (!std::isfinite(f)) return;
  // The plan position about the pivot; the ground height stays.
  SetPlanPosition(pivot.x + (startPosition.x - pivot.x) * f,
                  pivot.z + (startPosition.z - pivot.z) * f);
  radius1_ = std::clamp(f * startSize.x, kMinSize, kMaxRadius);
  radius2_ = std::clamp(f * startSize.z, 0.0f, kMaxRadius);
  height_ = std::clamp(f * startSize.y, kMinSize, kMaxHeight);
  BuildMesh();
}

void Cylinder::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  switch (propertyId) {
    case kPropHeight: height_ = FiniteOr(value, height_); break;
    case kPropRadius1: radius1_ = FiniteOr(value, radius1_); break;
    case kPropRadius2: radius2_ = FiniteOr(value, radius2_); break;
    case kPropSides: sides_ = ParseCount(text); break;
    case kPropSmooth: smooth_ = ParseCount(text) > 0; break;
    default:
      GeomObj::SetProp(propertyId, text, blocks);
      return;
  }
  BuildMesh();
}

void Cylinder::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropHeight: out = platform::CFormat("%f", height_); break;
    case kPropRadius1: out = platform::CFormat("%f", radius1_); break;
    case kPropRadius2: out = platform::CFormat("%f", radius2_); break;
    case kPropSides: out = platform::CFormat("%d", sides_); break;
    case kPropSmooth: out = platform::CFormat("%d", smooth_ ? 1 : 0); break;
    default: GeomObj::GetProp(propertyId, out, blocks); break;
  }
}

float Cylinder::GetArea() const {
  const float r1 = radius1_;
  const float r2 = radius2_;
  const float slant = std::sqrt(height_ * height_ + (r1 - r2) * (r1 - r2));
  return kPi * (r2 * r2 + r2 * slant + r1 * slant + r1 * r1);
}

float Cylinder::GetVolume() const {
  return kPi * height_ * (radius1_ * radius1_ + radius1_ * radius2_ + radius2_ * radius2_) / 3.0f;
}

void Cylinder::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropCylinderTitle, Titled(kEditFormatId), kUITitle, QString(), QString()));
}

void Cylinder::GetProps(PropRecordList& list) {
  GeomObj::GetProps(list);
  list.Add(LengthRecord(kPropHeight, height_, kMinSize, kMaxHeight,
                        platform::LoadString(kHeightId), 1.0f, 600.0f));
  // These labels have no entry in the string table.
  list.Add(LengthRecord(kPropRadius1, radius1_, kMinSize, kMaxRadius, QStringLiteral("Radius 1"),
                        1.0f, 240.0f));
  list.Add(LengthRecord(kPropRadius2, radius2_, 0.0f, kMaxRadius, QStringLiteral("Radius 2"), 0.0f,
                        240.0f));
  list.Add(PropRecord::InitFloat(kPropSides, kKindNumber, static_cast<float>(sides_), 0, 5.0f,
                                 36.0f, QStringLiteral("Sides"), kPropNoSelection, kPropNoValue, 1,
                                 0));
  list.Add(CheckRecord(kPropSmooth, smooth_, kSmoothId));
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kInformationId), kUIGroup,
                      QStringLiteral("0"), GetClassName()));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, GetArea(), 1), kUIStatic,
                      platform::LoadString(kAreaId), QString()));
  list.Add(PropRecord(kPropVolume, FormatValue(ValueKind::Volume, GetVolume(), 1), kUIStatic,
                      platform::LoadString(kVolumeId), QString()));
}

void Cylinder::BuildMesh() {
  // Equal corners are shared: a smooth side's rings and each cap's fan.
  MeshBuilder builder(true);
  builder.AddCylinder(height_, radius1_, radius2_, true, true, kTextureScale, sides_, smooth_,
                      nullptr);
  GeomMesh& mesh = Mesh();
  mesh.Clear();
  mesh.partName = CylinderName();
  const std::vector<Vertex>& vertices = builder.Vertices();
  // The builder holds the side count to a few thousand corners, well
  // inside 16-bit indices; anything else is left without geometry.
  if (vertices.size() <= 0xFFFFu) {
    mesh.vertices = vertices;
    mesh.indices.reserve(builder.Indices().size());
    for (uint32_t index : builder.Indices()) mesh.indices.push_back(static_cast<uint16_t>(index));
  }
  // Rebuild re-files the object.
  Rebuild();
}

void Cylinder::SetupAt(const Point3& position, float radius) {
  radius = FiniteOr(radius, 0.0f);
  radius1_ = radius;
  radius2_ = radius;
  height_ = 2.0f * radius;
  GeomObj::InitAt(position, &ClassPropList());
}

PropRecordList& Cylinder::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropCylinderTitle, Titled(kAddFormatId), kUITitle, QString(), QString()));
    list.Add(PropRecord(kPropCreationGroup, platform::LoadString(kCreationOptionsId), kUIGroup,
                        QStringLiteral("1"), CylinderName()));
    list.Add(CheckRecord(kPropCenterCorner, true, kCenterCornerId));
    list.Add(CheckRecord(kPropTwoCorners, false, kTwoCornersId));
    const PropRecordList& geom = GeomObj::ClassPropList();
    for (int i = 0; i < geom.Count(); ++i) {
      if (geom.At(i).type != kUITitle) list.Add(geom.At(i));
    }
  }
  return list;
}

void CreatorCylinder::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassCylinder, &Cylinder::ClassPropList());
}

ControlCreator* GetCreatorCylinder() {
  static CreatorCylinder creator;
  return &creator;
}
