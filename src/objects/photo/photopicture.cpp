/*
 * Turns a four-cornered outline into a textured mesh and ties it to saving, the property panel and
 * the materials list. InitAt lays out the corners and hands them to the base class. Rebuild reads
 * the outline back, decides whether it is still a rectangle and refills the vertices and indices
 * that DrawShape passes on. That decision is kept in simple_, which FitToTexture obeys, so the
 * flag is only as fresh as the last rebuild. The image-range and grid-strip helpers are free
 * functions because the plant code uses them too.
 */
#include "objects/photo/photopicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/polyline.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/stringtable.h"
#include "util/units.h"

using namespace photo_records;

namespace {

// Compared with the cosine between two unit edges, so it allows about 0.0006 degrees of deviation
// from a right angle.
constexpr float kRightAngleTolerance = 0.00001f;

Point3 Unit(const Point3& v) {
  Point3 out = v;
  out.Normalize();
  return out;
}

struct Corner {
  Point3 position;
  float u = 0.0f;
  float v = 0.0f;
};

Corner Lerp(const Corner& a, const Corner& b, float t) {
  Corner out;
  out.position = a.position + (b.position - a.position) * t;
  out.u = a.u + (b.u - a.u) * t;
  out.v = a.v + (b.v - a.v) * t;
  return out;
}

}  // namespace

void PhotoImageRange(const PhotoTextureInfo& info, float& uLeft, float& vTop, float& uRight,
                     float& vBottom) {
  // The image sits centred in its padded texture, so the unused share is split evenly. A used
  // share of 0.5 across gives u from 0.25 to 0.75.
  const Point2 used = info.UsedShare();
  uLeft = (1.0f - used.x) * 0.5f;
  uRight = 1.0f - uLeft;
  vTop = (1.0f - used.y) * 0.5f;
  vBottom = 1.0f - vTop;
}

std::vector<uint16_t> BuildPhotoGridStrip(int columns, int rows) {
  std::vector<uint16_t> indices;
  if (columns < 2 || rows < 2) return indices;
  // For 10 x 10 this is 196: nine row pairs of 20 indices plus eight joins of 2.
  indices.reserve(static_cast<size_t>(2 * (rows * (columns + 1) - columns) - 4));
  int g = 0;
  for (int row = 0; row + 1 < rows; ++row) {
    for (int j = 0; j < columns; ++j) {
      // Alternates between row g and the row after it; a 2 x 2 grid yields 0, 2, 1, 3. Indices are
      // 16 bits wide, which bounds the number of vertices.
      indices.push_back(static_cast<uint16_t>(g + j));
      indices.push_back(static_cast<uint16_t>(g + columns + j));
    }
    // Repeating the last index and the next row's first one makes zero-area triangles that hide
    // the jump. With 10 columns the join reads 9, 19, 19, 10, 10, 20. Two extra indices keep the
    // count even, so the winding does not flip between rows.
    if (row + 2 < rows) {
      indices.push_back(static_cast<uint16_t>(g + columns + columns - 1));
      indices.push_back(static_cast<uint16_t>(g + columns));
    }
    g += columns;
  }
  return indices;
}

PhotoPicture::PhotoPicture(int id, uint32_t serial) : PhotoShape(id, serial) {}

PhotoPicture::~PhotoPicture() = default;

void PhotoPicture::Save(PersistStream& stream) {
  stream.WriteBool("Simple", simple_ ? 1 : 0);
  PhotoShape::Save(stream);
}

void PhotoPicture::Load(PersistStream& stream) {
  stream.ReadBool("Simple", simple_, false);
  PhotoShape::Load(stream);
}

void PhotoPicture::GetAnchorPoint(Point3& out) const {
  const BoundingBox bounds = GetBounds();
  out = Point3((bounds.min.x + bounds.max.x) * 0.5f, bounds.min.y, bounds.min.z);
}

bool PhotoPicture::IsRectangle(const Point3 (&p)[4]) {
  // The edges are normalised first, so the dot product depends on the angle alone and the
  // tolerance works at any picture size.
  return std::fabs(Unit(p[1] - p[0]).Dot(Unit(p[3] - p[0]))) < kRightAngleTolerance &&
         std::fabs(Unit(p[3] - p[2]).Dot(Unit(p[1] - p[2]))) < kRightAngleTolerance;
}

void PhotoPicture::FitToTexture() {
  if (simple_) PhotoShape::FitToTexture();
}

void PhotoPicture::Rebuild() {
  vertices_.clear();
  indices_.clear();
  UpdateOutlineAndBounds();
  std::vector<Point3> points;
  shape_->GetFirstCurvePoints(points);
  // Without four points the buffers stay empty and simple_ keeps its earlier value, but the index
  // is still updated.
  if (points.size() < 4) {
    UpdateIndex();
    return;
  }
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = Point3(points[i].x, 0.0f, points[i].z);
  simple_ = IsRectangle(p);
  const int b = simple_ ? 2 : kDistortedGrid;
  indices_ = BuildPhotoGridStrip(b, b);

  float uL, vT, uR, vB;
  PhotoImageRange(GetTextureInfo(), uL, vT, uR, vB);
  Corner c[4] = {{p[0], uL, vT}, {p[1], uR, vT}, {p[2], uR, vB}, {p[3], uL, vB}};
  std::vector<Point3> loop = {p[0], p[1], p[2], p[3]};
  // The strip's winding must not depend on how the corners were dragged. Swapping top with bottom
  // reverses it, and since each corner carries its texture coordinates along, the image stays
  // where it was.
  if (!IsPolygonFacingUp(loop)) {
    std::swap(c[0], c[3]);
    std::swap(c[1], c[2]);
  }

  vertices_.reserve(static_cast<size_t>(b * b));
  for (int i = 0; i < b; ++i) {
    // Dividing by b - 1 makes the last row and column land on the corners; b is at least 2, so the
    // divisor is never zero. Row 0 joins c[3] to c[2], the last row c[0] to c[1].
    const float t = static_cast<float>(i) / static_cast<float>(b - 1);
    const Corner left = Lerp(c[3], c[0], t);
    const Corner right = Lerp(c[2], c[1], t);
    for (int j = 0; j < b; ++j) {
      const float s = static_cast<float>(j) / static_cast<float>(b - 1);
      const Corner at = Lerp(left, right, s);
      PhotoVertex vertex;
      vertex.position = Point3(at.position.x, 0.0f, at.position.z);
      // The image range is symmetric about 0.5, so mirroring stays inside the image part: 0.25
      // becomes 0.75.
      vertex.u = IsFlippedHoriz() ? 1.0f - at.u : at.u;
      vertex.v = IsFlippedVert() ? 1.0f - at.v : at.v;
      vertices_.push_back(vertex);
    }
  }
  UpdateIndex();
}

void PhotoPicture::DrawShape(RenderContext& context) {
  DrawTexturedWithShadow(context, vertices_, indices_);
}

void PhotoPicture::InitAt(const Point3& point, const PropRecordList* defaults) {
  const NewLook look = ReadNewLook(defaults ? *defaults : ClassPropList(), kDefaultPicture);
  const float halfHeight = kNewHeight * 0.5f;
  // An aspect of 0.5 gives a half width of 10, so the picture is 20 wide and 40 high.
  const float halfWidth = halfHeight * look.aspect;
  const std::vector<Point3> corners = {
      Point3(point.x - halfWidth, 0.0f, point.z + halfHeight),
      Point3(point.x + halfWidth, 0.0f, point.z + halfHeight),
      Point3(point.x + halfWidth, 0.0f, point.z - halfHeight),
      Point3(point.x - halfWidth, 0.0f, point.z - halfHeight)};
  // FitToTexture does nothing while this is false, so it is set before the base set-up runs.
  simple_ = true;
  InitFromPoints(corners, std::vector<int32_t>(4, kPointLine), look.picture, look.flipHoriz,
                 look.flipVert, look.shadow);
}

void PhotoPicture::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kEditFormatId, kPictureNameId), kUITitle, QString(),
                        QString()));
  }
  AddShapeRecordsBut(this, list, {kPropCurveType});
  list.Add(Picker(kPropTexture, GetTexture(), QStringLiteral("data\\picture\\"),
                  kAccessoriesFlagsId, kClassId));
}

void PhotoPicture::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsOtherId),
                                               platform::LoadString(kPictureUnitId), GetTexture(),
                                               1.0f, static_cast<int>(ValueKind::Number));
}

// One shared list, filled on first use and returned by reference: a change made to it carries over
// to later pictures that InitAt creates without a list of their own.
PropRecordList& PhotoPicture::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kAddFormatId, kPictureNameId), kUITitle, QString(),
                        QString()));
    AddShapeRecordsBut(nullptr, list, {kPropShapeGroup, kPropCurveType});
    list.Add(Picker(kPropTexture, QString::fromLatin1(kDefaultPicture),
                    QStringLiteral("data\\picture\\"), kPicturesFlagsId, kClassId));
  }
  return list;
}

ControlCreator* GetCreatorPhotoPicture() {
  static CreatorPhotoPicture creator;
  return &creator;
}
