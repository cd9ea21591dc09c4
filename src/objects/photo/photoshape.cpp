/*
 * Gives flat photo shapes their shared outline, texture, flips, saving, picking and property
 * handling, and adds a mask that paints the backdrop's picture again over what was drawn before.
 * Edits that affect geometry lead to the virtual Rebuild, where a kind refreshes outline and
 * bounds and derives what it draws; Draw then hands the context to DrawShape. TakeTexture records
 * a picture and its sizes, while SetTexture also fits a four-point outline to them and rebuilds.
 * Loading uses the first, so that a saved outline keeps its form.
 */
#include "objects/photo/photoshape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/photo/photobackdrop.h"
#include "objects/photo/photoshaperecords.h"
#include "objects/plan/cadobject.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

// The picking box reaches this far above and below the photo plane.
constexpr float kPickHeight = 3600.0f;
// The "no height" value of the outline's evaluation.
constexpr float kNoElevation = 9999999.0f;
// The texture's geometry and the curve type's undo data share slot 0, so a BlobList carries the
// block of one of these properties at a time.
constexpr int kGeometryBlob = 0;
constexpr int kUndoBlob = 0;

// One bad number refuses a whole geometry block, because NaN or infinity in a matrix or point
// would spread into outline and bounds.
bool AllFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

// ---- Shared records.

namespace photo_records {

QString Title(int formatId, int nameId) { return FormatStringResource(formatId, nameId); }

// The open state travels as the record's text, "1" or "0".
PropRecord Group(int id, int captionId, const QString& className, bool open) {
  return PropRecord(id, platform::LoadString(captionId), kUIGroup,
                    open ? QStringLiteral("1") : QStringLiteral("0"), className);
}

PropRecord Picker(int id, const QString& value, const QString& folders, int flagsId,
                  int classId) {
  return PropRecord::InitPicker(id, value, kUITexture, platform::LoadString(kPictureLabelId),
                                folders, platform::LoadString(flagsId), classId, 0);
}

PropRecord Check(int id, bool on, int labelId, const char* extra) {
  return PropRecord::InitInt(id, on ? 1 : 0, platform::LoadString(labelId), kUICheckbox,
                             QString::fromLatin1(extra), 0);
}

// The range is passed twice because the record takes two pairs of limits; here both are the same.
PropRecord Number(int id, int kind, float value, float minimum, float maximum, int labelId) {
  return PropRecord::InitFloat(id, kind, value, 0, minimum, maximum, platform::LoadString(labelId),
                               minimum, maximum, 1, 0);
}

// Keeps the order of the remaining records; an id in the list that no record has is simply without
// effect.
void AddAllBut(PropRecordList& list, const std::vector<PropRecord>& records,
               std::initializer_list<int> without) {
  for (const PropRecord& record : records) {
    if (std::find(without.begin(), without.end(), record.id) == without.end()) list.Add(record);
  }
}

}  // namespace photo_records

using namespace photo_records;

namespace {

// A group of the shape kinds' panels: named by the shape class whatever the
// kind.
template <int kId, int kCaptionId>
PropRecord ShapeGroup(const PhotoShape*) {
  // The shape argument is unused, but the table's record rows call their builders with one.
  return Group(kId, kCaptionId, ClassNameOf(kClassPhotoShape), true);
}

// The records of a shape, or of the defaults (no shape). A shape's picker
// offers pictures, the defaults' region fills.
PropRecord ShapePicker(const PhotoShape* shape) {
  const QString folder = QStringLiteral("data\\picture\\");
  return shape ? Picker(PhotoShape::kPropTexture, shape->GetTexture(), folder, kPicturesFlagsId,
                        shape->GetClassId())
               : Picker(PhotoShape::kPropTexture, QString::fromLatin1(PhotoShape::kDefaultTexture),
                        folder, kRegionFillFlagsId, kClassPhotoShape);
}

PropRecord ShapeEditPoints(const PhotoShape* shape) {
  // The class defaults have no outline whose points could be edited, so they get a blank record.
  if (!shape) return PropRecord();
  return PropRecord(PhotoShape::kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle,
                    QString(), QString());
}

PropRecord ShapeCurveType(const PhotoShape* shape) {
  return PropRecord::InitIndex(PhotoShape::kPropCurveType,
                               shape ? shape->GetShape()->GetCommonPointKind() : 0, kUICurveType,
                               platform::LoadString(kCurveTypeId), QString(), 0);
}

}  // namespace

// ---- PhotoShape.

PhotoShape::PhotoShape(int id, uint32_t serial)
    : PhotoObject(id, serial), shape_(std::make_unique<Shape>(0)) {}

PhotoShape::~PhotoShape() = default;

void PhotoShape::Draw(RenderContext* context) {
  // A null context draws nothing.
  if (context) DrawShape(*context);
}

// Texture and curve type are record rows without a field, so Save, Load, SetProp and GetProp
// handle them by hand. The flips rebuild because they can enter derived texture coordinates; the
// shadow does not, as it is read when drawing.
const PropTable<PhotoShape>& PhotoShape::Props() {
  using Row = PropRow<PhotoShape>;
  static constexpr auto kRebuild = [](PhotoShape& shape) { shape.Rebuild(); };
  static const PropTable<PhotoShape> table(
      {Row::Record(kPropPictureGroup, ShapeGroup<kPropPictureGroup, kPictureGroupId>),
       Row::Record(kPropTexture, ShapePicker),
       Row::Field(kPropFlipHoriz, "FlipHoriz", &PhotoShape::flipHoriz_)
           .Panel(PropPanel::Check(kFlipHorizId, "0,2"))
           .Changed(kRebuild),
       Row::Field(kPropFlipVert, "FlipVert", &PhotoShape::flipVert_)
           .Panel(PropPanel::Check(kFlipVertId, "1,2"))
           .Changed(kRebuild),
       Row::Field(kPropShadow, "Shadow", &PhotoShape::shadow_, 1.0)
           .Panel(PropPanel::Check(kCastShadowId, "")),
       Row::Record(kPropShapeGroup, ShapeGroup<kPropShapeGroup, kShapeGroupId>),
       Row::Record(kPropEditPoints, ShapeEditPoints),
       Row::Record(kPropCurveType, ShapeCurveType)});
  return table;
}

// Load reads in this same order, so a key added here needs its place there too.
void PhotoShape::Save(PersistStream& stream) {
  PhotoObject::Save(stream);
  shape_->Save(stream);
  stream.WriteUInt("RenderPriority", GetRenderPriority());
  stream.WritePath("Texture", texture_);
  Props().Save(*this, stream);
}

void PhotoShape::Load(PersistStream& stream) {
  PhotoObject::Load(stream);
  // A damaged outline is refused whole; the shape keeps the one it had.
  shape_->Load(stream);
  // The current priority doubles as the default, so a file without the key keeps it.
  uint32_t priority = GetRenderPriority();
  stream.ReadUInt("RenderPriority", priority, priority);
  SetRenderPriority(IntoPhotoGroup(priority));
  QString texture;
  stream.ReadPath("Texture", texture, QString::fromLatin1(kDefaultTexture));
  Props().Load(*this, stream);
  // SetTexture would fit the outline to the picture here and so overwrite the proportions just
  // loaded. The rebuild waits until flips, texture and outline are all in place.
  TakeTexture(texture);
  Rebuild();
}

void PhotoShape::DrawPlanOutline(RenderContext& context) {
  const ObjectScene* scene = GetObjectScene();
  // Without a scene the shape counts as not being edited.
  const bool pointEditing = scene && scene->IsSubObjectMode();
  // While points are being edited the base class draws the outline even for kinds picked by
  // rectangle. Otherwise such a kind gets its rectangle, or nothing when there is no renderer or
  // no screen rectangle.
  if (PicksByRectangle() && !pointEditing) {
    ObjectRenderer* renderer = GetObjectRenderer();
    ScreenRect rect;
    if (renderer && GetScreenRect(rect, 0)) {
      renderer->DrawRectOutline(context, rect, HasFlags(kObjectHighlighted));
    }
    return;
  }
  Object::DrawPlanOutline(context);
}

void PhotoShape::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (!CadObject::InPlanCamera()) return;
  // Object picks of the select tool (kind 1 and the plan-view kinds).
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  // Works on a copy: the shape is flat, so the box is stretched in y to give the ray a volume to
  // hit, while the stored bounds stay as they are.
  BoundingBox box = bounds_;
  if (!box.IsValid()) return;
  box.min.y = -kPickHeight;
  box.max.y = kPickHeight;
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  Point3 hit;
  // The box is only a quick rejection; the reported point is where the pick segment crosses the
  // photo plane y = 0.
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &hit)) {
    return;
  }
  // Kinds picked by rectangle also accept points inside the box but outside the outline.
  if (!PicksByRectangle() && !shape_->outline.ContainsPoint(hit)) return;
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    0);
}

bool PhotoShape::GetScreenRect(ScreenRect& out, int) { return shape_->GetScreenRect(out, nullptr); }

// Rebuilds after the base class has finished the update and passes its count through unchanged.
int PhotoShape::EndUpdate() {
  const int count = PhotoObject::EndUpdate();
  Rebuild();
  return count;
}

void PhotoShape::SetMatrix(const Matrix4& matrix) {
  shape_->xform = matrix;
  Rebuild();
}

void PhotoShape::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropTexture: {
      // The picture comes first in either case, and this call already fits a four-point outline to
      // it. A geometry block then replaces that fit with the exact outline it stores, which is how
      // an earlier state comes back.
      SetTexture(text);
      uint32_t size = 0;
      const uint8_t* bytes = blocks ? blocks->Get(kGeometryBlob, &size) : nullptr;
      if (bytes == nullptr) {
        FitToTexture();
        Rebuild();
        return;
      }
      // A block of the wrong size or with a number that is not finite is ignored; the new picture
      // and its fitted outline remain.
      if (size != kGeometryBlockSize) return;
      float values[kGeometryBlockSize / sizeof(float)];
      // Copied rather than cast, since the bytes need not be aligned for floats.
      std::memcpy(values, bytes, sizeof(values));
      if (!AllFinite(values, static_cast<int>(std::size(values)))) return;
      Matrix4 matrix;
      // The block holds the 16 numbers of the matrix, then four points of three numbers each:
      // point 0 is at 16 to 18 and point 3 at 25 to 27. GetProp writes the same layout, so the two
      // must change together.
      std::memcpy(matrix.m, values, sizeof(matrix.m));
      std::vector<Point3> points;
      for (int i = 0; i < 4; ++i)
        points.emplace_back(values[16 + i * 3], values[17 + i * 3], values[18 + i * 3]);
      SetOutline(matrix, points);
      Rebuild();
      return;
    }
    case kPropCurveType: {
      ShapeUndoData undo;
      // With undo data from an earlier GetProp the shape receives it along with the text; without
      // it the text alone decides.
      const bool saved = blocks && blocks->Copy(kUndoBlob, undo);
      if (shape_->SetPointKindText(text, saved ? &undo : nullptr)) Rebuild();
      return;
    }
    default:
      Props().Set(*this, propertyId, text);
      return;
  }
}

void PhotoShape::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropTexture: {
      out = texture_;
      // The block has room for exactly four points, so another outline hands out its texture path
      // without geometry. FitToTexture leaves such outlines alone as well.
      if (blocks && !shape_->curves.empty() && shape_->curves[0]->points.size() == 4) {
        float values[kGeometryBlockSize / sizeof(float)];
        std::memcpy(values, shape_->xform.m, sizeof(shape_->xform.m));
        for (int i = 0; i < 4; ++i) {
          const Point3& p = shape_->curves[0]->points[i].position;
          values[16 + i * 3] = p.x;
          values[17 + i * 3] = p.y;
          values[18 + i * 3] = p.z;
        }
        blocks->Set(values, kGeometryBlockSize, kGeometryBlob);
      }
      return;
    }
    case kPropCurveType: {
      // The undo data is collected even when no blocks are wanted, because the call that yields
      // the text fills it too.
      ShapeUndoData undo;
      shape_->GetPointKindText(out, undo);
      if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
      return;
    }
    default:
      Props().Get(*this, propertyId, out);
      return;
  }
}

void PhotoShape::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) list.Add(PropRecord(kPropTitle, QString(), kUITitle, QString(), QString()));
  AddShapeRecords(list);
}

void PhotoShape::AddShapeRecords(PropRecordList& list) const { Props().AddRecords(*this, list); }

// A null shape stands for the class defaults, which lets a kind build its object panel and its
// default list with the same exclusions.
void PhotoShape::AddShapeRecordsBut(const PhotoShape* shape, PropRecordList& list,
                                    std::initializer_list<int> without) {
  PropRecordList records;
  if (shape)
    Props().AddRecords(*shape, records);
  else
    Props().AddDefaultRecords(records);
  AddAllBut(list, records.Records(), without);
}

void PhotoShape::InitFromPoints(const std::vector<Point3>& points,
                                const std::vector<int32_t>& kinds, const QString& texture,
                                bool flipHoriz, bool flipVert, bool shadow) {
  // The order matters from here on: flips, shadow and outline are set before SetTexture, which
  // fits the outline and runs the kind's Rebuild on them.
  AssignTopRenderPriority();
  flipHoriz_ = flipHoriz;
  flipVert_ = flipVert;
  shadow_ = shadow;
  shape_->SetFromPoints(Matrix4(), points, kinds, true);
  SetTexture(texture);
}

PhotoShape::NewLook PhotoShape::ReadNewLook(const PropRecordList& defaults,
                                            const char* defaultPicture) {
  NewLook look;
  look.picture = defaults.GetString(kPropTexture, QString::fromLatin1(defaultPicture));
  look.flipHoriz = defaults.GetBool(kPropFlipHoriz, false);
  look.flipVert = defaults.GetBool(kPropFlipVert, false);
  look.shadow = defaults.GetBool(kPropShadow, true);
  // Starts as 1 by 1, so without a renderer the aspect is that of a square. A failed description
  // resets it, as it may have been partly filled.
  PhotoTextureInfo info;
  if (PhotoRenderer* renderer = GetPhotoRenderer()) {
    if (!renderer->DescribeTexture(look.picture, kPhotoTextureAlpha | kPhotoTexturePadded, info))
      info = PhotoTextureInfo();
  }
  look.aspect = info.Aspect();
  return look;
}

// Description and drawing share these flags, so the sizes belong to the texture as it is drawn. A
// kind that wants no alpha drops that option.
uint32_t PhotoShape::TextureOptions() const {
  return (WantsTextureAlpha() ? kPhotoTextureAlpha : 0u) | GetTextureLoadFlags();
}

void PhotoShape::TakeTexture(const QString& path) {
  texture_ = path;
  // Reset first, so that an empty path, no renderer or a failed lookup leaves a square picture
  // instead of the sizes of the previous one.
  textureInfo_ = PhotoTextureInfo();
  PhotoRenderer* renderer = GetPhotoRenderer();
  PhotoTextureInfo info;
  if (renderer && !path.isEmpty() && renderer->DescribeTexture(path, TextureOptions(), info)) {
    textureInfo_ = info;
  }
}

void PhotoShape::SetTexture(const QString& path) {
  // Each step feeds the next: the sizes give the fit its aspect, and the fitted outline is what
  // Rebuild works from.
  TakeTexture(path);
  FitToTexture();
  Rebuild();
}

void PhotoShape::SetOutline(const Matrix4& matrix, const std::vector<Point3>& points) {
  // Every point gets the straight-line kind, so curved points do not survive this call.
  shape_->SetFromPoints(matrix, points, std::vector<int32_t>(points.size(), kPointLine), true);
}

// Kinds call this at the start of Rebuild, before they read the outline or the bounds. An empty
// outline resets the bounds, so no stale box stays behind for picking.
void PhotoShape::UpdateOutlineAndBounds() {
  shape_->UpdateOutline(0, 0.0f, kNoElevation, false, kNoElevation);
  bounds_ = shape_->outline.points.empty() ? BoundingBox() : shape_->outline.bounds;
}

// Keeps centre, height and direction of a four-point outline and changes its width alone. The
// points run top left, top right, bottom right, bottom left. A shape 12 wide and 10 high with a
// picture of aspect 1.5 gets halves of 5 and 7.5, so it becomes 15 wide.
void PhotoShape::FitToTexture() {
  if (shape_->curves.empty() || shape_->curves[0]->points.size() != 4) return;
  std::vector<Point3> p;
  shape_->GetFirstCurvePoints(p);
  if (p.size() != 4) return;
  Point3 across = p[1] - p[0];
  across.Normalize();
  const float halfHeight = (p[0] - p[3]).Length() * 0.5f;
  const Point3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
  Point3 up = p[0] - p[3];
  up.Normalize();
  const float halfWidth = halfHeight * textureInfo_.Aspect();
  // The points already carry position and direction, so they go in under an identity matrix.
  SetOutline(Matrix4(), {centre - across * halfWidth + up * halfHeight,
                         centre + across * halfWidth + up * halfHeight,
                         centre + across * halfWidth - up * halfHeight,
                         centre - across * halfWidth - up * halfHeight});
}

void PhotoShape::DrawTexturedWithShadow(RenderContext& context,
                                        const std::vector<PhotoVertex>& vertices,
                                        const std::vector<uint16_t>& indices) {
  PhotoRenderer* renderer = GetPhotoRenderer();
  // Fewer than three vertices or indices make no triangle.
  if (renderer == nullptr || vertices.size() <= 2 || indices.size() < 3) return;
  PhotoMaterial material;
  material.texture = texture_;
  material.textureFlags = TextureOptions();

  const PhotoLighting lighting = GetPhotoEnvironment().GetLighting();
  if (shadow_ && lighting.shadows && lighting.shadowIntensity > kPhotoMinShadowIntensity) {
    // The shadow is anchored at the middle of the bottom edge, so it starts where the shape
    // stands.
    const Point3 anchor((bounds_.min.x + bounds_.max.x) * 0.5f, 0.0f, bounds_.min.z);
    PhotoMaterial shadow = material;
    // Black multiplied with the texture leaves its alpha to cut the shadow's form, and the
    // intensity becomes the opacity.
    shadow.colour = Color4(0.0f, 0.0f, 0.0f, std::clamp(lighting.shadowIntensity, 0.0f, 1.0f));
    shadow.shaderKind = kPhotoShapeShadowShader;
    renderer->DrawStrip(context, shadow,
                        PhotoShadowMatrix(PhotoLightDirection(lighting), anchor, false), vertices,
                        indices, PhotoDepthTest::kLess);
  }

  const Point3 sun = renderer->GetSunColour(context);
  material.colour = Color4(sun.x, sun.y, sun.z, 1.0f);
  material.shaderKind = kPhotoShapeShader;
  // Drawn after the shadow and with the depth test always passing, so the picture covers the part
  // of its shadow that falls behind it.
  renderer->DrawStrip(context, material, Matrix4(), vertices, indices, PhotoDepthTest::kAlways);
}

PropRecordList& PhotoShape::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    // The base class's records come first; kinds that build on this list can rely on that order.
    for (const PropRecord& record : PhotoObject::ClassPropList().Records()) list.Add(record);
    Props().AddDefaultRecords(list);
  }
  return list;
}

void CreatorPhotoShape::BuildPropList() {
  // Registers the address of the static list, which stays valid for the rest of the program.
  RegisterDefaultProps(kClassPhotoShape, &PhotoShape::ClassPropList());
}

ControlCreator* GetCreatorPhotoShape() {
  static CreatorPhotoShape creator;
  return &creator;
}

// ---- PhotoMask.

PhotoMask::PhotoMask(int id, uint32_t serial) : PhotoShape(id, serial) {}

PhotoMask::~PhotoMask() = default;

void PhotoMask::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kEditFormatId, kMaskNameId), kUITitle, QString(),
                        QString()));
  }
  // The mask has no picture of its own to choose or flip and casts no shadow, so those records are
  // left out.
  AddShapeRecordsBut(this, list,
                     {kPropPictureGroup, kPropTexture, kPropShadow, kPropFlipHoriz, kPropFlipVert});
}

void PhotoMask::InitFromPoints(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds) {
  PhotoShape::InitFromPoints(points, kinds, QString(), false, false, false);
}

void PhotoMask::Rebuild() {
  UpdateOutlineAndBounds();
  // Works on a copy: turning and clipping change what is drawn, while picking still uses the full
  // outline.
  points_ = shape_->outline.points;
  // Gives the polygon one facing whichever way round the user drew it.
  if (!IsPolygonFacingUp(points_)) std::reverse(points_.begin(), points_.end());
  const Point2 lot = GetPhotoEnvironment().GetLotSize();
  // The four sides keep x within 0 to lot.x and z within 0 to lot.y.
  const Plane lotSides[4] = {Plane(0.0f, 0.0f, -1.0f, lot.y), Plane(0.0f, 0.0f, 1.0f, 0.0f),
                             Plane(1.0f, 0.0f, 0.0f, 0.0f), Plane(-1.0f, 0.0f, 0.0f, lot.x)};
  // A mask wholly outside the lot ends up with no points, and DrawShape then skips it.
  if (!ClipPolygonByPlanes(points_, lotSides, 4) || points_.size() < 3) points_.clear();
  UpdateIndex();
}

void PhotoMask::DrawShape(RenderContext& context) {
  PhotoRenderer* renderer = GetPhotoRenderer();
  const PhotoBackdrop* backdrop = GetPhotoEnvironment().GetBackdrop();
  if (renderer == nullptr || backdrop == nullptr || points_.size() < 3) return;
  const uint32_t tint = GetPhotoEnvironment().GetLighting().ambientColor;
  const Point3 ambient = renderer->GetAmbientColour(context);
  PhotoMaterial material;
  // The tint is unpacked from ARGB, so a red byte of 128 gives 0.502, and the context's ambient
  // light is added. The alpha adds 1 and so is never below full opacity.
  material.colour = Color4(((tint >> 16) & 0xFF) / 255.0f + ambient.x,
                           ((tint >> 8) & 0xFF) / 255.0f + ambient.y,
                           (tint & 0xFF) / 255.0f + ambient.z, ((tint >> 24) & 0xFF) / 255.0f + 1.0f);
  material.texture = backdrop->GetTexture();
  material.textureFlags = backdrop->GetTextureFlags();
  material.shaderKind = kPhotoShapeShader;
  // Using the backdrop's own texture matrix makes the patch line up with the picture around it.
  // The depth test always passes, so it hides what was drawn there before.
  renderer->DrawPolygon(context, material, points_, backdrop->GetTextureMatrix(),
                        PhotoDepthTest::kAlways);
}

PropRecordList& PhotoMask::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kAddFormatId, kMaskNameId), kUITitle, QString(),
                        QString()));
    // Null selects the class defaults; the exclusions match those of GetProps, so the add tool and
    // the edit panel offer the same set.
    AddShapeRecordsBut(nullptr, list,
                       {kPropPictureGroup, kPropTexture, kPropShadow, kPropFlipHoriz, kPropFlipVert});
  }
  return list;
}

ControlCreator* GetCreatorPhotoMask() {
  static CreatorPhotoMask creator;
  return &creator;
}
