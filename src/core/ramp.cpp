#include "core/ramp.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/angles.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr int kRampEditFormatId = 6445;  // "Edit %s"
constexpr int kRampAddFormatId = 6438;   // "Add %s"
constexpr int kWidthId = 6425;
constexpr int kLengthId = 6310;
constexpr int kRampInformationId = 1928;
constexpr int kRampAreaId = 6248;
constexpr int kRampVolumeId = 6697;
constexpr int kAngleId = 6322;

// One texture repeat per 36 inches.
constexpr float kRampTextureScale = 1.0f / 36.0f;

QString RampName() { return QStringLiteral("Ramp"); }

// A size typed in the panel or read from the defaults: text that is no
// finite number keeps the size.
float RampSizeParsed(const QString& text, float current) {
  return FiniteOr(static_cast<float>(platform::ParseCDouble(text)), current);
}

PropRecord InfoRecord(int id, const QString& text, const QString& label) {
  return PropRecord(id, text, kUIStatic, label, QString());
}

// Texture coordinates of a face: its points projected on two of the axes.
enum class Plane { kXY, kZY, kXZ };

void AddQuad(GeomMesh& mesh, const Point3 (&corners)[4], const Point3& normal, Plane plane) {
  const auto first = static_cast<uint16_t>(mesh.vertices.size());
  for (const Point3& p : corners) {
    float u = p.x;
    float v = p.y;
    if (plane == Plane::kZY) u = p.z;
    if (plane == Plane::kXZ) v = p.z;
    mesh.vertices.push_back(Vertex{p.x, p.y, p.z, normal.x, normal.y, normal.z,
                                   u * kRampTextureScale, v * kRampTextureScale});
  }
  for (uint16_t k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<uint16_t>(first + k));
}

}  // namespace

Ramp::Ramp(int id, uint32_t serial) : GeomObj(id, serial) {
  // A ramp is never listed in the materials list.
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassRamp);
}

Ramp::~Ramp() = default;

void Ramp::Save(PersistStream& stream) {
  stream.WritePoint3("Size", size_);
  Props().Save(*this, stream);
  GeomObj::Save(stream);
}

void Ramp::Load(PersistStream& stream) {
  stream.ReadPoint3("Size", size_, Point3());
  size_ = FiniteOr(size_, Point3());
  Props().Load(*this, stream);
  GeomObj::Load(stream);
}

PanelRequest Ramp::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection, kSelectionPanelId);
}

void Ramp::BeginUpdate(int flags) {
  GeomObj::BeginUpdate(flags);
  startHeight2_ = height2_;
}

void Ramp::Scale(const Matrix4&, const Point3& pivot, const Point3& startPosition,
                 const Point3& startSize, const Point3& delta) {
  const Point3 factor = Point3(1.0f, 1.0f, 1.0f) + delta;
  // The plan position about the pivot; the ground height stays.
  SetPlanPosition(pivot.x + (startPosition.x - pivot.x) * factor.x,
                  pivot.z + (startPosition.z - pivot.z) * factor.z);
  size_ = Point3(std::clamp(startSize.x * factor.x, kMinSize, kMaxPlanSize),
                 std::clamp(startSize.y * factor.y, kMinSize, kMaxHeight),
                 std::clamp(startSize.z * factor.z, kMinSize, kMaxPlanSize));
  height2_ = std::clamp(startHeight2_ * factor.y, kMinSize, kMaxHeight);
  BuildMesh();
}

void Ramp::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) GeomObj::SetProp(propertyId, text, blocks);
}

void Ramp::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) GeomObj::GetProp(propertyId, out, blocks);
}

float Ramp::GetSlopeAngle() const {
  // atan2 keeps a ramp of no length defined: upright when its ends differ,
  // flat when they do not.
  return std::atan2(std::fabs(height2_ - size_.y), size_.z) * kRadiansToDegrees;
}

bool Ramp::GetGrade(float& percent) const {
  percent = 0.0f;
  if (!(size_.z > 0.0f)) return false;
  percent = std::fabs(height2_ - size_.y) / size_.z * 100.0f;
  return true;
}

float Ramp::GetArea() const {
  const float w = size_.x;
  const float l = size_.z;
  const float h1 = size_.y;
  const float h2 = height2_;
  return w * h1 + w * h2 + 2.0f * w * l + h1 * l + h2 * l;
}

float Ramp::GetVolume() const {
  const float low = std::min(size_.y, height2_);
  return size_.x * size_.z * (low + std::fabs(height2_ - size_.y) * 0.5f);
}

void Ramp::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropRampTitle,
                      platform::FormatWithArg(platform::LoadString(kRampEditFormatId), RampName()),
                      kUITitle, QString(), QString()));
}

void Ramp::GetProps(PropRecordList& list) {
  GeomObj::GetProps(list);
  Props().AddRecords(*this, list);
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kRampInformationId), kUIGroup,
                      QStringLiteral("0"), GetClassName()));
  list.Add(InfoRecord(kPropAngle, platform::CFormat("%.0f", GetSlopeAngle()) + QChar(0x00B0),
                      platform::LoadString(kAngleId)));
  // A ramp of no length has no grade to show.
  float grade = 0.0f;
  const QString gradeText = GetGrade(grade) ? platform::CFormat("%.0f%%", grade) : QString();
  list.Add(InfoRecord(kPropGrade, gradeText, QStringLiteral("Grade")));
  list.Add(InfoRecord(kPropArea, FormatValue(ValueKind::Area, GetArea(), 1),
                      platform::LoadString(kRampAreaId)));
  list.Add(InfoRecord(kPropVolume, FormatValue(ValueKind::Volume, GetVolume(), 1),
                      platform::LoadString(kRampVolumeId)));
}

void Ramp::BuildMesh() {
  GeomMesh& mesh = Mesh();
  mesh.Clear();
  mesh.partName = QStringLiteral("Box");
  mesh.vertices.reserve(24);
  mesh.indices.reserve(36);
  const float w = size_.x * 0.5f;
  const float l = size_.z * 0.5f;
  const float h1 = size_.y;
  const float h2 = height2_;
  // Bottom corners, then the front top (height 1) and the back top
  // (height 2).
  const Point3 a(-w, 0, -l), b(-w, 0, l), c(w, 0, l), d(w, 0, -l);
  const Point3 e(-w, h1, -l), f(w, h1, -l), g(-w, h2, l), h(w, h2, l);
  // The sloped top's normal leans away from the higher end.
  Point3 up(0.0f, size_.z, h1 - h2);
  const float length = up.Length();
  up = length > 0.0f ? up * (1.0f / length) : Point3(0.0f, 1.0f, 0.0f);
  // Each quad's corners run so that (p1 - p0) x (p2 - p0) faces outward.
  AddQuad(mesh, {a, e, f, d}, Point3(0, 0, -1), Plane::kXY);  // front
  AddQuad(mesh, {b, c, h, g}, Point3(0, 0, 1), Plane::kXY);   // back
  AddQuad(mesh, {a, b, g, e}, Point3(-1, 0, 0), Plane::kZY);  // left side
  AddQuad(mesh, {d, f, h, c}, Point3(1, 0, 0), Plane::kZY);   // right side
  AddQuad(mesh, {e, g, h, f}, up, Plane::kXZ);                // sloped top
  AddQuad(mesh, {a, d, c, b}, Point3(0, -1, 0), Plane::kXZ);  // bottom
  // Rebuild re-files the object.
  Rebuild();
}

void Ramp::SetupAt(const Point3& centre, float width, float length) {
  const PropRecordList& defaults = ClassPropList();
  // The heights from 0: a record missing from the list leaves them there.
  size_ = Point3(width, 0.0f, length);
  height2_ = 0.0f;
  Props().ApplyDefaults(*this, defaults);
  size_ = FiniteOr(size_, Point3());
  GeomObj::InitAt(centre, &defaults);
}

// The size and the back height. The size is saved as one "Size" key by
// hand, the back height by the table ("Height2": 0 when missing or no
// finite number). The plan sizes are edited on a placed ramp only.
const PropTable<Ramp>& Ramp::Props() {
  using Row = PropRow<Ramp>;
  static constexpr auto kRebuild = [](Ramp& ramp) { ramp.BuildMesh(); };
  const auto length = [](PropText label, float sliderMax) {
    return PropPanel::Number(label, ValueKind::Length).Sliders(1.0f, sliderMax);
  };
  static const PropTable<Ramp> table(
      {Row::Number(
           kPropWidth, [](const Ramp& ramp) { return ramp.size_.x; },
           [](Ramp& ramp, float value) { ramp.size_.x = value; })
           .Limits(PropFinite(kMinSize, kMaxPlanSize))
           .Panel(length(kWidthId, 1200.0f).ObjectOnly())
           .Changed(kRebuild),
       Row::Number(
           kPropLength, [](const Ramp& ramp) { return ramp.size_.z; },
           [](Ramp& ramp, float value) { ramp.size_.z = value; })
           .Limits(PropFinite(kMinSize, kMaxPlanSize))
           .Panel(length(kLengthId, 1200.0f).ObjectOnly())
           .Changed(kRebuild),
       // The heights' labels have no entry in the string table.
       Row::Number(
           kPropHeight1, [](const Ramp& ramp) { return ramp.size_.y; },
           [](Ramp& ramp, float value) { ramp.size_.y = value; }, 1.0)
           .Limits(PropFinite(kMinSize, kMaxHeight))
           .Panel(length("Height 1", 600.0f))
           .Changed(kRebuild),
       Row::Field(kPropHeight2, "Height2", &Ramp::height2_, kDefaultHeight2)
           .Limits(PropFinite(kMinSize, kMaxHeight))
           .Panel(length("Height 2", 600.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild)},
      {}, {.number = RampSizeParsed});
  return table;
}

PropRecordList& Ramp::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropRampTitle,
                        platform::FormatWithArg(platform::LoadString(kRampAddFormatId), RampName()),
                        kUITitle, QString(), QString()));
    const PropRecordList& geom = GeomObj::ClassPropList();
    for (int i = 1; i < geom.Count(); ++i) list.Add(geom.At(i));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorRamp() {
  static CreatorRamp creator;
  return &creator;
}
