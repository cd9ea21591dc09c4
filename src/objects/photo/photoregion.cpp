/*
 * Turns the outline of a photo region into vertices with texture coordinates and draws them as one
 * lit, clipped screen polygon. Loading, a property change or the add tool's set-up stores the
 * values and ends in Rebuild, which projects a height-normalised copy of the outline onto a tilted
 * ground plane and maps the hits through PatternMatrix. DrawShape reads the stored vertices, so a
 * changed value shows after the next Rebuild. One property table drives the saving, editing and
 * panel records of the region's own values; an id it does not know goes on to PhotoShape.
 */
#include "objects/photo/photoregion.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

using namespace photo_records;

namespace {

constexpr float kDegrees = 0.017453292f;
// The outline is normalised to this height before mapping.
constexpr float kNormalHeight = 50.0f;
// The eye above the region's bottom from which the ground is projected.
constexpr float kEyeHeight = 100.0f;
// This limit works together with kNormalHeight and kEyeHeight. A line from the eye runs parallel
// to the ground where height * tan(tilt) reaches 100; 50 * tan(60 degrees) is 86.6, so a vertex on
// the photo plane still meets the ground. A steeper tilt or a greater normal height can break
// that.
constexpr float kMaxTilt = 60.0f;      // degrees at perspective 100
constexpr float kMaxSkew = 1.0471976f; // radians at skew 100
constexpr float kStretchScale = 150.0f;
constexpr float kTileUnits = 5.0f;
// How strongly a vertex's depth on the tilted ground weights the texture.
constexpr float kDepthWeight = 0.01f;

constexpr const char* kRegionFolders =
    "#material,data\\region\\,data\\road\\surface,data\\retwall\\,data\\rock\\,"
    "data\\deck_fence\\board\\";

// Fractions are cut off, so 0.5 gives 127. Values above 1, as a sum of two lights can give,
// saturate at 255 instead of spilling into the next channel.
uint32_t ColourToArgb(float r, float g, float b, float a) {
  auto channel = [](float value) {
    const float scaled = value * 255.0f;
    // The negated comparison also catches NaN, whose cast to an integer would be undefined.
    if (!(scaled > 0.0f)) return 0u;
    return static_cast<uint32_t>(std::min(scaled, 255.0f));
  };
  return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// The shape's records without the shadow, the texture picker of regions,
// and the region's records after the vertical flip.
void AddRegionList(PropRecordList& list, const std::vector<PropRecord>& shape,
                   const QString& texture, const PropRecordList& region) {
  for (const PropRecord& record : shape) {
    if (record.id == PhotoShape::kPropShadow) continue;
    if (record.id == PhotoShape::kPropTexture) {
      list.Add(Picker(PhotoShape::kPropTexture, texture, QString::fromLatin1(kRegionFolders),
                      kRegionFillFlagsId, kClassPhotoRegion));
    } else {
      list.Add(record);
    }
    // The region's records hang on the vertical flip's record: a shape list without that record
    // would leave them out.
    if (record.id == PhotoShape::kPropFlipVert)
      for (const PropRecord& added : region.Records()) list.Add(added);
  }
}

}  // namespace

PhotoRegion::PhotoRegion(int id, uint32_t serial) : PhotoShape(id, serial) {}

PhotoRegion::~PhotoRegion() = default;

// The quotient equals the s / kTileUnits that PatternMatrix computes from the converted size. Old
// size 41 gives 60 / 3000 = 0.02 and the result 91; there s is (101 - 91) / 100 = 0.1, and 0.1 / 5
// is 0.02 again.
float PhotoRegion::ConvertOldSize(float oldSize) {
  const float quotient = (101.0f - oldSize) / 3000.0f;
  return std::clamp(101.0f - quotient * 5.0f * 100.0f, 1.0f, 100.0f);
}

const PropTable<PhotoRegion>& PhotoRegion::Props() {
  using Row = PropRow<PhotoRegion>;
  // The stored vertices depend on each of the values below, so all their rows run this after a
  // change.
  static constexpr auto kRebuild = [](PhotoRegion& region) { region.Rebuild(); };
  // The advanced values are saved after the version, tagged with it.
  static const PropTable<PhotoRegion> table(
      {Row::Field(kPropSize, "PicSize", &PhotoRegion::size_, 50.0)
           .Limits(PropClamped(1.0f, 100.0f))
           .LoadedBy([](float size) { return size; })
           .Panel(PropPanel::Number(kSizeId))
           .Changed(kRebuild),
       Row::Field(kPropAngle, "PicAngle", &PhotoRegion::angle_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Changed(kRebuild),
       Row::Field(kPropPerspective, "Persp", &PhotoRegion::perspective_, 50.0)
           .Limits(PropClamped(0.0f, 100.0f))
           .Panel(PropPanel::Number(kPerspectiveId))
           .Changed(kRebuild),
       Row::Group<kPropAdvancedGroup, kAdvancedId, false>().ObjectOnly(),
       Row::Field(kPropOffsetX, "OffsetX", &PhotoRegion::offsetX_)
           .Tagged(kVersion)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kOffsetXId).ObjectOnly())
           .Changed(kRebuild),
       Row::Field(kPropOffsetY, "OffsetY", &PhotoRegion::offsetY_)
           .Tagged(kVersion)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kOffsetYId).ObjectOnly())
           .Changed(kRebuild),
       Row::Field(kPropStretchX, "StretchX", &PhotoRegion::stretchX_)
           .Tagged(kVersion)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kStretchXId).ObjectOnly())
           .Changed(kRebuild),
       Row::Field(kPropStretchY, "StretchY", &PhotoRegion::stretchY_)
           .Tagged(kVersion)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kStretchYId).ObjectOnly())
           .Changed(kRebuild),
       Row::Field(kPropSkew, "Skew", &PhotoRegion::skew_)
           .Tagged(kVersion)
           .Limits(PropClamped(-100.0f, 100.0f))
           .Panel(PropPanel::Number(kSkewId).ObjectOnly())
           .Changed(kRebuild)},
      {.order = {"Persp", "PicSize", "PicAngle", "Skew", "OffsetX", "OffsetY", "StretchX",
                 "StretchY"}},
      // The panel's numbers as the C library reads them: one that is not
      // finite keeps the value.
      {.number = [](const QString& text, float) {
        return static_cast<float>(platform::ParseCDouble(text));
      }});
  return table;
}

void PhotoRegion::Save(PersistStream& stream) {
  // The two key ranges follow the table's order list, not the order of its rows: first Persp,
  // PicSize and PicAngle, then, after the version, Skew through StretchY.
  Props().Save(*this, stream, "Persp", "PicAngle");
  stream.WriteInt("Version", kVersion);
  Props().Save(*this, stream, "Skew", "StretchY");
  PhotoShape::Save(stream);
}

void PhotoRegion::Load(PersistStream& stream) {
  // Kept aside because the table stores the size from the file unchecked, overwriting the member.
  const float size = size_;
  Props().Load(*this, stream, "Persp", "PicAngle", kVersion);
  int32_t version = 0;
  // A file without this key counts as version 0 and so as one on the old scale. The version comes
  // after the size in the stream, so the size can be converted only from here on.
  stream.ReadInt("Version", version, 0);
  // The size is read as it stands: one that is not finite keeps the value
  // before, an older file's is on the old scale.
  if (!std::isfinite(size_))
    size_ = size;
  else
    size_ = std::clamp(version < kSizeScaleVersion ? ConvertOldSize(size_) : size_, 1.0f, 100.0f);
  Props().Load(*this, stream, "Skew", "StretchY", kVersion);
  // This must stay last: it ends in the virtual Rebuild, which needs the region's values already
  // loaded.
  PhotoShape::Load(stream);
}

void PhotoRegion::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The blocks go to PhotoShape alone, as the region's own values are plain text.
  if (!Props().Set(*this, propertyId, text)) PhotoShape::SetProp(propertyId, text, blocks);
}

void PhotoRegion::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) PhotoShape::GetProp(propertyId, out, blocks);
}

void PhotoRegion::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kEditFormatId, kRegionNameId), kUITitle, QString(),
                        QString()));
  }
  // The shape's records go into a list of their own first, so that AddRegionList can drop, replace
  // and interleave them.
  PropRecordList shape;
  AddShapeRecords(shape);
  PropRecordList region;
  Props().AddRecords(*this, region);
  AddRegionList(list, shape.Records(), GetTexture(), region);
}

void PhotoRegion::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsOtherId),
                                               platform::LoadString(kRegionUnitId), GetTexture(),
                                               1.0f, static_cast<int>(ValueKind::Number));
}

void PhotoRegion::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds, const QString& texture,
                                 bool flipHoriz, bool flipVert, float perspective, float size,
                                 float angle) {
  // The values pass the limits of their table rows, with the current value as the fallback. They
  // are set before the shape's set-up because that one ends in a Rebuild that reads them.
  perspective_ = Props().Find(kPropPerspective)->Keep(perspective, perspective_);
  size_ = Props().Find(kPropSize)->Keep(size, size_);
  angle_ = Props().Find(kPropAngle)->Keep(angle, angle_);
  PhotoShape::InitFromPoints(points, kinds, texture, flipHoriz, flipVert, false);
}

// Factors apply from left to right. A size of 1 gives s = 1 and a tile 5 units wide for a square
// picture; size 50 gives s = 0.51 and about 9.8 units, size 100 gives 0.01 and 500 units. A
// stretch of 100 leaves a factor of 1/3, so the tile becomes three times as long.
Matrix4 PhotoRegion::PatternMatrix(const Point3& centre, float heightFactor) const {
  const float aspect = GetTextureInfo().Aspect();
  const float s = (101.0f - size_) / 100.0f;
  const float ax = 1.0f - stretchX_ / kStretchScale;
  const float ay = 1.0f - stretchY_ / kStretchScale;
  Matrix4 shear;
  // Shifts x in proportion to y: skew 50 is 30 degrees, or 0.577 per unit of y, and skew 100 is 60
  // degrees, or 1.732.
  shear.m[4] = std::tan(skew_ / 100.0f * kMaxSkew);
  // The quarter turn brings z onto the texture's y, and the negative y scale makes v run
  // downwards. Dividing by heightFactor takes Rebuild's vertical normalisation out again. The
  // offset comes after the scaling, so it counts in tiles: 50 is half a tile whatever the size. It
  // comes before the rotation, so the angle turns it as well.
  Matrix4 matrix = Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                   Matrix4::RotationX(-1.5707964f) *
                   Matrix4::Scaling(1.0f / aspect, -1.0f / heightFactor, 1.0f) * shear *
                   Matrix4::Scaling(ax * s / kTileUnits, ay * s / kTileUnits, 1.0f) *
                   Matrix4::Translation(offsetX_ / 100.0f, offsetY_ / 100.0f, 1.0f) *
                   Matrix4::RotationZ(angle_ * kDegrees);
  // The flips come before the final half-tile shift, so they mirror the pattern about the
  // outline's centre.
  if (IsFlippedVert()) matrix = matrix * Matrix4::Scaling(1.0f, -1.0f, 1.0f);
  if (IsFlippedHoriz()) matrix = matrix * Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  return matrix * Matrix4::Translation(0.5f, 0.5f, 0.0f);
}

void PhotoRegion::Rebuild() {
  // Clearing first means that an empty outline leaves nothing to draw.
  vertices_.clear();
  UpdateOutlineAndBounds();
  const std::vector<Point3>& outline = shape_->outline.points;
  if (outline.empty()) {
    UpdateIndex();
    return;
  }
  const BoundingBox bounds = GetBounds();
  float height = bounds.max.z - bounds.min.z;
  // The lower bound keeps k finite for a flat outline and at most 50; the negated test catches NaN
  // too. A height of 100 gives k = 0.5, a height of 25 gives 2.
  if (!(height > 1.0f)) height = 1.0f;
  const float k = kNormalHeight / height;
  std::vector<Point3> normal = outline;
  BoundingBox box;
  for (Point3& q : normal) {
    // Scales about the bottom edge, which therefore stays in place and keeps touching the ground
    // plane.
    q.z = bounds.min.z + (q.z - bounds.min.z) * k;
    box.Extend(q);
  }
  const Matrix4 pattern = PatternMatrix(box.Center(), k);

  // Perspective 50 tilts the ground by 30 degrees. At 0 the plane is the photo plane y = 0 itself,
  // and points on it project onto themselves.
  const float tilt = perspective_ / 100.0f * kMaxTilt * kDegrees;
  const Point3 groundNormal(0.0f, std::cos(tilt), std::sin(tilt));
  const Point3 origin((box.min.x + box.max.x) * 0.5f, 0.0f, box.min.z);
  // The plane passes through the middle of the bottom edge, so depth is zero there and grows with
  // height.
  const Plane ground(groundNormal.x, groundNormal.y, groundNormal.z, -groundNormal.Dot(origin));
  const Point3 eye(origin.x, kEyeHeight, box.min.z);

  vertices_.reserve(outline.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    Point3 onGround;
    if (!IntersectLinePlane(eye, normal[i], ground, onGround)) onGround = Point3();
    const Point3 uv = TransformCoord(onGround, pattern);
    PhotoVertex vertex;
    // Position mixes two spaces: x and z come from the real outline, while y is the depth found on
    // the ground for the normalised point. DrawShape uses y as a weight, not as a place.
    vertex.position = Point3(outline[i].x, onGround.y, outline[i].z);
    vertex.u = uv.x;
    vertex.v = uv.y;
    vertices_.push_back(vertex);
  }
  UpdateIndex();
}

void PhotoRegion::DrawShape(RenderContext& context) {
  PhotoRenderer* renderer = GetPhotoRenderer();
  if (renderer == nullptr || vertices_.size() <= 2) return;
  const Point3 light = renderer->GetAmbientColour(context) + renderer->GetSunColour(context);
  const uint32_t colour = ColourToArgb(light.x, light.y, light.z, 1.0f);

  std::vector<PhotoScreenVertex> screen;
  screen.reserve(vertices_.size());
  for (const PhotoVertex& vertex : vertices_) {
    // The point is projected at y = 0, because the stored y is depth for the texture and must not
    // move the outline on screen.
    const Point2 at =
        renderer->Project(context, Point3(vertex.position.x, 0.0f, vertex.position.z));
    PhotoScreenVertex out;
    out.x = at.x;
    out.y = at.y;
    out.z = 0.0f;
    // kDepthWeight is 1 / kEyeHeight, which makes this the true perspective weight; change both
    // together. At perspective 50 a point 50 above the bottom meets the ground at y = -40.6, 1.406
    // times as far from the eye, and 1 / 1.406 = 0.711.
    out.rhw = 1.0f / (1.0f + kDepthWeight * std::fabs(vertex.position.y));
    out.colour = colour;
    // Clipping interpolates linearly on screen, which is right for u * rhw but not for u. Halfway
    // from u = 0, rhw = 1 to u = 1, rhw = 0.5 the products give 0.25 / 0.75 = 0.333, not 0.5.
    out.u = vertex.u * out.rhw;
    out.v = vertex.v * out.rhw;
    screen.push_back(out);
  }

  // The viewport grown by one pixel on each side.
  const Point2 size = renderer->GetViewportSize(context);
  const float sides[4][4] = {{1.0f, 0.0f, 0.0f, 1.0f},
                             {-1.0f, 0.0f, 0.0f, size.x + 1.0f},
                             {0.0f, 1.0f, 0.0f, 1.0f},
                             {0.0f, -1.0f, 0.0f, size.y + 1.0f}};
  if (!ClipScreenPolygonByPlanes(screen, sides, 4)) return;
  // Back to plain coordinates, since DrawScreenPolygon applies rhw itself. The weights are
  // positive and so are those interpolated between them, so the division holds.
  for (PhotoScreenVertex& vertex : screen) {
    vertex.u /= vertex.rhw;
    vertex.v /= vertex.rhw;
  }

  PhotoMaterial material;
  material.texture = GetTexture();
  material.textureFlags = TextureOptions();
  material.shaderKind = kPhotoRegionShader;
  renderer->DrawScreenPolygon(context, material, screen);
}

PropRecordList& PhotoRegion::ClassPropList() {
  static PropRecordList list;
  // Built on the first call and kept, so later calls return the same list.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kAddFormatId, kRegionNameId), kUITitle, QString(),
                        QString()));
    const std::vector<PropRecord>& shape = PhotoShape::ClassPropList().Records();
    PropRecordList region;
    Props().AddDefaultRecords(region);
    // Leaves out the first record of the shape's list, whose place the region's title has taken.
    AddRegionList(list, std::vector<PropRecord>(shape.begin() + 1, shape.end()),
                  QString::fromLatin1(kDefaultRegionTexture), region);
  }
  return list;
}

ControlCreator* GetCreatorPhotoRegion() {
  static CreatorPhotoRegion creator;
  return &creator;
}
