#include "core/boxobj.h"

#include <algorithm>

#include "core/boxpanel.h"
#include "core/persist.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kBoxNameId = 7079;     // "Box"
constexpr int kWidthId = 6425;
constexpr int kLengthId = 6310;
constexpr int kHeightId = 6303;
constexpr int kInformationId = 1928;
constexpr int kAreaId = 6248;
constexpr int kVolumeId = 6697;

// One texture repeat per 36 inches.
constexpr float kTextureScale = 1.0f / 36.0f;

float Clamp(float value) { return std::clamp(value, BoxObj::kMinSize, BoxObj::kMaxSize); }

// A size typed in the panel: text that is no finite number keeps the size.
float BoxSizeParsed(const QString& text, float current) {
  return FiniteOr(static_cast<float>(platform::ParseCDouble(text)), current);
}

// One face: its outward normal n = t1 x t2, its centre and half extents
// along t1 and t2; the texture coordinates are the face's own plane
// coordinates (the axes u and v of that plane) over 36 inches.
struct Face {
  Point3 normal;
  Point3 t1;
  Point3 t2;
  int uAxis;  // 0 x, 1 y, 2 z
  int vAxis;
};

// x faces: (z, y) plane; y faces: (x, z); z faces: (x, y).
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 1},   {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 2, 1},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0, 2},   {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0, 2},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0, 1},   {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0, 1},
};

float Axis(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

BoxObj::BoxObj(int id, uint32_t serial) : GeomObj(id, serial) {
  // A box is never listed in the materials list.
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(kClassBoxObj);
}

BoxObj::~BoxObj() = default;

void BoxObj::Save(PersistStream& stream) {
  stream.WritePoint3("Size", size_);
  GeomObj::Save(stream);
}

void BoxObj::Load(PersistStream& stream) {
  stream.ReadPoint3("Size", size_, Point3());
  size_ = FiniteOr(size_, Point3());
  GeomObj::Load(stream);
}

PanelRequest BoxObj::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection, BoxPanelData::kSelectionPanelId);
}

void BoxObj::Scale(const Matrix4&, const Point3& pivot, const Point3& startPosition,
                   const Point3& startSize, const Point3& delta) {
  const Point3 factor = Point3(1.0f, 1.0f, 1.0f) + delta;
  // The plan position about the pivot; the ground height stays.
  SetPlanPosition(pivot.x + (startPosition.x - pivot.x) * factor.x,
                  pivot.z + (startPosition.z - pivot.z) * factor.z);
  size_ = Point3(Clamp(startSize.x * factor.x), Clamp(startSize.y * factor.y),
                 Clamp(startSize.z * factor.z));
  BuildMesh();
}

void BoxObj::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) GeomObj::SetProp(propertyId, text, blocks);
}

void BoxObj::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) GeomObj::GetProp(propertyId, out, blocks);
}

float BoxObj::GetArea() const {
  return 2.0f * (size_.x * size_.y + size_.y * size_.z + size_.z * size_.x);
}

float BoxObj::GetVolume() const { return size_.x * size_.y * size_.z; }

void BoxObj::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(kPropBoxTitle, FormatStringResource(kEditFormatId, kBoxNameId), kUITitle,
                      QString(), QString()));
}

void BoxObj::GetProps(PropRecordList& list) {
  GeomObj::GetProps(list);
  Props().AddRecords(*this, list);
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kInformationId), kUIGroup,
                      QStringLiteral("0"), GetClassName()));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, GetArea(), 1), kUIStatic,
                      platform::LoadString(kAreaId), QString()));
  list.Add(PropRecord(kPropVolume, FormatValue(ValueKind::Volume, GetVolume(), 1), kUIStatic,
                      platform::LoadString(kVolumeId), QString()));
}

void BoxObj::BuildMesh() {
  GeomMesh& mesh = Mesh();
  mesh.Clear();
  mesh.partName = QStringLiteral("Box");
  mesh.vertices.reserve(24);
  mesh.indices.reserve(36);
  const Point3 half(size_.x * 0.5f, size_.y * 0.5f, size_.z * 0.5f);
  const Point3 middle(0.0f, half.y, 0.0f);
  for (const Face& face : kFaces) {
    const Point3 centre = middle + Point3(face.normal.x * half.x, face.normal.y * half.y,
                                          face.normal.z * half.z);
    const float e1 = Axis(half, face.t1.x != 0 ? 0 : face.t1.y != 0 ? 1 : 2);
    const float e2 = Axis(half, face.t2.x != 0 ? 0 : face.t2.y != 0 ? 1 : 2);
    const Point3 a = face.t1 * e1;
    const Point3 b = face.t2 * e2;
    // Corners in the order that makes (p1 - p0) x (p2 - p0) the outward
    // normal.
    const Point3 corners[4] = {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    for (const Point3& p : corners) {
      mesh.vertices.push_back(Vertex{p.x, p.y, p.z, face.normal.x, face.normal.y, face.normal.z,
                                     Axis(p, face.uAxis) * kTextureScale,
                                     Axis(p, face.vAxis) * kTextureScale});
    }
    for (uint16_t k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<uint16_t>(first + k));
  }
  // Rebuild re-files the object.
  Rebuild();
}

void BoxObj::InitAt(const Point3& centre, float width, float length) {
  size_ = Point3(width, std::max(width, length), length);
  GeomObj::InitAt(centre, &ClassPropList());
}

// The size, one row per axis; saved together as "Size" by hand. The panel
// edits it on a placed box only.
const PropTable<BoxObj>& BoxObj::Props() {
  using Row = PropRow<BoxObj>;
  static constexpr auto kRebuild = [](BoxObj& box) { box.BuildMesh(); };
  static constexpr PropLimits kLimits = PropFinite(kMinSize, kMaxSize);
  const auto sizePanel = [](int labelId) {
    return PropPanel::Number(labelId, ValueKind::Length).Sliders(1.0f, 1200.0f).ObjectOnly();
  };
  static const PropTable<BoxObj> table(
      {Row::Number(
           kPropWidth, [](const BoxObj& box) { return box.size_.x; },
           [](BoxObj& box, float value) { box.size_.x = value; })
           .Limits(kLimits)
           .Panel(sizePanel(kWidthId))
           .Changed(kRebuild),
       Row::Number(
           kPropLength, [](const BoxObj& box) { return box.size_.z; },
           [](BoxObj& box, float value) { box.size_.z = value; })
           .Limits(kLimits)
           .Panel(sizePanel(kLengthId))
           .Changed(kRebuild),
       Row::Number(
           kPropHeight, [](const BoxObj& box) { return box.size_.y; },
           [](BoxObj& box, float value) { box.size_.y = value; })
           .Limits(kLimits)
           .Panel(sizePanel(kHeightId))
           .Changed(kRebuild)},
      {}, {.number = BoxSizeParsed});
  return table;
}

PropRecordList& BoxObj::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropBoxTitle, FormatStringResource(kAddFormatId, kBoxNameId), kUITitle,
                        QString(), QString()));
    const PropRecordList& geom = GeomObj::ClassPropList();
    for (int i = 0; i < geom.Count(); ++i) {
      if (geom.At(i).type != kUITitle) list.Add(geom.At(i));
    }
  }
  return list;
}

ControlCreator* GetCreatorBoxObj() {
  static CreatorBoxObj creator;
  return &creator;
}
