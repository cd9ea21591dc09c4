/*
 * Turns a picture's properties into a textured quad, a plan bar, bounds and a placed model.
 * Property edits, moves and loads change the fields and then call Rebuild, which regenerates all
 * of these together. The geometry is kept here as plain data, so sizes and picks work with no
 * maker registered; the maker receives the same vertices and matrix for drawing. Drawing, picking
 * and the screen rectangle share one test that chooses between the quad and the plan bar. One
 * property table drives saving, loading, panel records and most property changes.
 */
#include "objects/general/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr float kFitSize = 60.0f;
// The bar reaches half of this, 6 inches, to either side of the picture's base line.
constexpr float kFootprintDepth = 12.0f;
// Tilts above this lay the picture flat; it is lifted 1 inch off the
// ground so that it does not fight with the surface under it.
constexpr float kFlatTilt = 89.0f;
// Tilts above this draw the picture itself in plan views.
constexpr float kPlanModelTilt = 1.0f;

constexpr int kEditFormatId = 6445;       // "Edit %s"
constexpr int kAddFormatId = 6438;        // "Add %s"
constexpr int kPictureNameId = 6468;      // "Picture"
constexpr int kMaterialsCategoryId = 6066;
constexpr int kMaterialsItemId = 6094;    // "Picture"

// Each constructed picture takes the next number for its model name. The number is not saved, so a
// picture can get another name the next time its design is opened.
uint32_t gModelCounter = 0;

// Text that reads as infinity or NaN leaves the current value in place.
float Parsed(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

bool ParsedBool(const QString& text) { return platform::ParseCInteger(text) > 0; }

// std::clamp hands a NaN back unchanged, so callers make sure the value is finite first.
float ClampSize(float value) { return std::clamp(value, Picture::kMinSize, Picture::kMaxSize); }

// The result is used as a divisor, so a zero aspect must never get through: it would make the
// height infinite.
float UsableAspect(float aspect) { return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f; }

// The picture's picker, or the defaults' (no picture).
PropRecord TextureRecord(const Picture* picture) {
  const QString path =
      picture ? picture->GetTexture() : QString::fromLatin1(Picture::kDefaultTexture);
  return PropRecord::InitPicker(Picture::kPropTexture, path, kUITexture, QStringLiteral("Picture"),
                                QString::fromLatin1(Picture::kPictureFolder),
                                QStringLiteral("Pictures"), kClassPicture, 2);
}

// "Options" in the string table.
constexpr int kOptionsId = 6229;

// The (Width, Height) block that lets an undo restore both dimensions.
struct SizeBlock {
  // GetProp stores this struct as raw bytes and ReadSizeBlock accepts only exactly this size. A
  // changed layout must be changed for both at once.
  float width;
  float height;
};

// False for missing blocks, a block of another size or a size that is not finite. In the last case
// `out` has already been overwritten, so it may be used only after true.
bool ReadSizeBlock(const BlobList* blocks, SizeBlock& out) {
  if (blocks == nullptr) return false;
  uint32_t size = 0;
  const uint8_t* bytes = blocks->Get(0, &size);
  if (bytes == nullptr || size != sizeof(SizeBlock)) return false;
  std::memcpy(&out, bytes, sizeof(SizeBlock));
  return std::isfinite(out.width) && std::isfinite(out.height);
}

// Changing any one of these four can alter both dimensions, so the old text alone would not be
// enough to undo it.
bool CarriesSize(int propertyId) {
  return propertyId == Picture::kPropTexture || propertyId == Picture::kPropWidth ||
         propertyId == Picture::kPropHeight || propertyId == Picture::kPropAspect;
}

bool IsFilled(const BoundingBox& box) { return box.min.x <= box.max.x; }

}  // namespace

// ---- The maker.

PictureBodyMaker::~PictureBodyMaker() = default;

// An 800 x 600 file (aspect 1.333) with no stored height gives 60 x 45, and a 300 x 600 file
// (aspect 0.5) gives 30 x 60. With a stored height of 72 the second becomes 36 x 72.
void FitPictureSize(float aspect, float infoHeight, bool fit, bool keepAspect, float& width,
                    float& height) {
  aspect = UsableAspect(aspect);
  if (fit) {
    width = height = kFitSize;
    if (std::isfinite(infoHeight) && infoHeight > 0.0f) {
      height = ClampSize(infoHeight);
      width = height * aspect;
    } else if (aspect < 1.0f) {
      width = aspect * height;
    } else {
      height = width / aspect;
    }
  }
  // After a fit this only confirms the width. It matters without one, where the height leads:
  // aspect 2 with a size of 100 x 40 becomes 80 x 40.
  if (keepAspect) width = height * aspect;
}

// ---- Picture.

Picture::Picture(int id, uint32_t serial)
    : Object(id, serial),
      texture_(QString::fromLatin1(kDefaultTexture)),
      modelNumber_(++gModelCounter) {}

Picture::~Picture() { held_.Release(); }

QString Picture::GetModelName() const { return platform::CFormat("Picture%u", modelNumber_); }

// Takes a model under the picture's name where needed, which is why it is not const. The result
// can be null, and held_.Get() is dereferenced only after it has been tested.
PictureBodyMaker* Picture::CurrentMaker() { return held_.Take(GetModelName()); }

void Picture::Update() {
  if (HasFlags(kObjectSurfaceChanged)) Rebuild();
}

void Picture::Save(PersistStream& stream) {
  Object::Save(stream);
  // The texture row of the table has no file key, so the path is written by hand, ahead of the
  // table's keys. Load reads in the same order.
  stream.WritePath("Texture", texture_);
  Props().Save(*this, stream);
}

void Picture::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadPath("Texture", texture_, QString::fromLatin1(kDefaultTexture));
  // A damaged file must not place or size the picture by values that are
  // not numbers: the rows read them as zero.
  Props().Load(*this, stream);
  // The "Pos" row carries no limits, unlike the number rows, so coordinates that are not finite
  // are replaced here.
  pos_ = FiniteOr(pos_, Point3());
  // Comes after the table has loaded, because it works from the stored height and the stored
  // aspect flag. Without a fit the height stays as saved.
  SetTexture(texture_, false);
  // A design opens as it was saved: the objects under the picture may not
  // be read yet.
  placingStored_ = true;
  Rebuild();
  placingStored_ = false;
}

// Sets the path, the proportions and perhaps the size, but does not touch the mesh: callers follow
// it with Rebuild. The proportions are reset first, so a file that cannot be described counts as
// square and unpadded.
void Picture::SetTexture(const QString& path, bool fitSize) {
  texture_ = path;
  PictureImage image;
  pictureAspect_ = 1.0f;
  usedWidth_ = usedHeight_ = 1.0f;
  if (PictureBodyMaker* maker = CurrentMaker(); maker && maker->DescribePicture(path, image)) {
    if (image.imageWidth > 0 && image.imageHeight > 0) {
      pictureAspect_ = static_cast<float>(image.imageWidth) / static_cast<float>(image.imageHeight);
      // A padded texture holds the image at full size, so the image covers only a share of it: 300
      // x 200 in 512 x 256 gives 0.586 and 0.781. A texture smaller than the image in either
      // direction leaves both shares at 1, and the whole texture is shown.
      if (image.textureWidth >= image.imageWidth && image.textureHeight >= image.imageHeight) {
        usedWidth_ = static_cast<float>(image.imageWidth) / static_cast<float>(image.textureWidth);
        usedHeight_ =
            static_cast<float>(image.imageHeight) / static_cast<float>(image.textureHeight);
      }
    }
  }
  FitPictureSize(pictureAspect_, image.infoHeight, fitSize, aspect_, width_, height_);
}

// Width, height and the aspect flag are not read from the list; their panel rows belong to placed
// objects only. The size comes from the picture file instead.
void Picture::InitWithDefaults(const Point3& position, const PropRecordList* defaults) {
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  pos_ = FiniteOr(position, Point3());
  angle_ = 0.0f;
  cachedEye_ = cachedTarget_ = Point3();
  const QString path = list.GetString(kPropTexture, QString::fromLatin1(kDefaultTexture));
  elevation_ = FiniteOr(list.GetFloat(kPropElevation, 0.0f), 0.0f);
  facing_ = list.GetBool(kPropFacing, true);
  // The finite test goes inside the clamp, since a NaN would pass through it.
  tilt_ = std::clamp(FiniteOr(list.GetFloat(kPropTilt, 0.0f), 0.0f), 0.0f, 90.0f);
  shadow_ = list.GetBool(kPropShadow, true);
  recvShadow_ = list.GetBool(kPropRecvShadow, true);
  flipHoriz_ = list.GetBool(kPropFlipHoriz, false);
  flipVert_ = list.GetBool(kPropFlipVert, false);
  SetTexture(path.isEmpty() ? QString::fromLatin1(kDefaultTexture) : path, true);
  Rebuild();
}

// The order matters. Scaling comes while the quad is still in its own frame, and the tilt turns it
// about its bottom edge, which lies on the x axis, so the base stays put. The yaw and the move to
// the base point follow. The tilt is in degrees, the yaw in radians.
Matrix4 Picture::PlacementMatrix(float ground, float yaw) const {
  Matrix4 m;
  m.Scale(width_, height_, 1.0f);
  m.RotateX(tilt_ * kDegreesToRadians);
  m.RotateY(yaw);
  float y = ground + elevation_;
  if (tilt_ > kFlatTilt) y += 1.0f;
  m.AddTranslationXYZ(pos_.x, y, pos_.z);
  return m;
}

void Picture::BuildMesh() {
  float uL = 0.0f, uR = 1.0f, vT = 0.0f, vB = 1.0f;
  // The image sits in the middle of its padding, so equal margins are cut off on both sides. A
  // used width of 0.586 gives u from 0.207 to 0.793.
  if (usedWidth_ < 1.0f || usedHeight_ < 1.0f) {
    uL = (1.0f - usedWidth_) / 2.0f;
    uR = 1.0f - uL;
    vT = (1.0f - usedHeight_) / 2.0f;
    vB = 1.0f - vT;
  }
  // Flips swap texture coordinates only. Corners and winding stay as they are, so picking is not
  // affected.
  if (flipHoriz_) std::swap(uL, uR);
  if (flipVert_) std::swap(vT, vB);
  vertices_ = {
      Vertex{-0.5f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, uL, vT},
      Vertex{0.5f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, uR, vT},
      Vertex{0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, uR, vB},
      Vertex{-0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, uL, vB},
  };
  indices_ = {0, 1, 2, 0, 2, 3};
  if (!facing_) {
    // The back face: the same corners in reverse order, facing +z, so
    // that the picture shows from both sides.
    for (int i = 3; i >= 0; --i) {
      // A copy, because push_back may move the array that the original lives in.
      Vertex v = vertices_[static_cast<size_t>(i)];
      v.nz = 1.0f;
      vertices_.push_back(v);
    }
    // Vertices 4 to 7 are corners 3 to 0, so the index pattern of the front gives the opposite
    // winding here.
    for (uint16_t i : {4, 5, 6, 4, 6, 7}) indices_.push_back(i);
  }
  if (PictureBodyMaker* maker = CurrentMaker()) {
    PictureMeshOptions options;
    options.castsShadows = shadow_;
    options.lightmapped = recvShadow_;
    // Needs both the object's advanced flag and the picture's own setting.
    options.vertexColourLighting = (GetAdvFlags() & kAdvReceiveShadows) != 0 && recvShadow_;
    maker->Build(*held_.Get(), texture_, vertices_, indices_, options);
  }
}

// Rebuild writes the result back to pos_.y, so during an edit the height can only rise: from 10,
// ground at 12 gives 12, and ground at 4 after that still gives 12. EndUpdate lets it settle
// again.
float Picture::GroundHeight() {
  if (placingStored_) return pos_.y;
  const float ground = GroundHeightUnder(*this, pos_);
  // While an edit runs the picture never sinks below where it stood.
  return IsUpdating() ? std::max(ground, pos_.y) : ground;
}

// Clearing the cached camera makes the next perspective draw turn a facing picture again.
// Otherwise an unmoved camera would end UpdateFacing early and leave the picture at the yaw given
// here.
void Picture::SetModelMatrix(const Matrix4& matrix) {
  root_ = matrix;
  cachedEye_ = cachedTarget_ = Point3();
  if (PictureBodyMaker* maker = CurrentMaker()) maker->Place(*held_.Get(), root_);
}

void Picture::Rebuild() {
  BuildMesh();
  // Must come before the matrix and the bounds, which both use pos_.y.
  pos_.y = GroundHeight();
  SetModelMatrix(PlacementMatrix(pos_.y, angle_));
  Matrix4 plan;
  // The bar takes the width but neither the height nor the tilt, and its depth is not scaled: a 60
  // inch picture gives corners at 30 and 6 inches from the middle. A facing picture has no fixed
  // direction, so its bar stays along the x axis.
  plan.Scale(width_, 1.0f, 1.0f);
  if (!facing_) plan.RotateY(angle_);
  std::vector<Point3> bar = {Point3(-0.5f, 0.0f, kFootprintDepth / 2.0f),
                             Point3(0.5f, 0.0f, kFootprintDepth / 2.0f),
                             Point3(0.5f, 0.0f, -kFootprintDepth / 2.0f),
                             Point3(-0.5f, 0.0f, -kFootprintDepth / 2.0f)};
  for (Point3& p : bar) {
    p = TransformCoord(p, plan);
    p.x += pos_.x;
    p.z += pos_.z;
  }
  footprint_.SetPoints(bar, true, nullptr);
  // An upright picture reaches half its width from its base point, so a full width each way holds
  // it at any yaw. UpdateFacing can therefore turn the model without changing the bounds.
  const float reach = width_ + 0.1f;
  const float base = pos_.y + elevation_;
  bounds_ = BoundingBox(Point3(pos_.x - reach, base, pos_.z - reach),
                        Point3(pos_.x + reach, base + height_, pos_.z + reach));
  // Last, once the new bounds are in place.
  UpdateIndex();
}

// A tilt of exactly 1 degree still shows the bar. Draw, HitTest and GetScreenRect all ask here, so
// that what is picked and framed matches what is drawn.
bool Picture::ShowsPlanBar(int viewKind) const {
  return viewKind != kObjectViewPerspective && !(tilt_ > kPlanModelTilt);
}

// Changes only root_ and the model's placement. angle_, the bounds and the plan bar stay as
// Rebuild left them.
void Picture::UpdateFacing(RenderContext& context, int viewKind) {
  PictureBodyMaker* maker = held_.Live();
  if (!facing_ || IsHidden() || maker == nullptr) return;
  float yaw = 0.0f;
  if (viewKind == kObjectViewPerspective) {
    Point3 eye, target;
    if (!maker->GetCamera(context, eye, target)) return;
    // With an unmoved camera the yaw would come out the same, so the matrix work is skipped.
    if (Point3::Distance(eye, cachedEye_) < 0.00001f &&
        Point3::Distance(target, cachedTarget_) < 0.00001f) {
      return;
    }
    // The yaw follows the direction of view, not the line from the picture to the eye, so all
    // facing pictures in a view stand parallel.
    yaw = AngleInGroundPlanePlus90(target - eye);
    cachedEye_ = eye;
    cachedTarget_ = target;
  } else if (!(tilt_ > kPlanModelTilt)) {
    return;
  }
  const Matrix4 turned = PlacementMatrix(pos_.y, yaw);
  // Spares the maker a placement that would make no visible difference.
  if (!turned.NearlyEquals(root_, 0.00001f)) {
    root_ = turned;
    maker->Place(*held_.Get(), root_);
  }
}

void Picture::Draw(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (context == nullptr || renderer == nullptr) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  // The kind of the view being drawn, whereas HitTest and GetScreenRect go by the scene's active
  // view.
  const int viewKind = renderer->GetViewKind(*context);
  if (!ShowsPlanBar(viewKind)) {
    UpdateFacing(*context, viewKind);
    DrawModel(*context);
    return;
  }
  if (PictureBodyMaker* maker = CurrentMaker()) maker->QueueFootprint(*context, footprint_.points);
}

void Picture::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !IsFilled(bounds_)) return;
  // The tools' object pick (kind 1) runs in every view: the view it is made
  // in decides between the model and the plan bar.
  int viewKind = kObjectViewPlan;
  // Other kinds of pick keep the plan view: an upright picture is then hit by its bar, a tilted
  // one by its quad. With no scene to ask, the pick counts as perspective.
  if (context.viewKind == 1) {
    const ObjectScene* scene = GetObjectScene();
    viewKind = scene != nullptr ? scene->GetActiveViewKind() : kObjectViewPerspective;
  }
  if (!ShowsPlanBar(viewKind)) {
    // A flat quad (its back face in the same plane): the first hit is the
    // nearest.
    std::vector<Point3> placed;
    placed.reserve(vertices_.size());
    // root_ holds the yaw last set by UpdateFacing, so a facing picture is picked the way it was
    // last turned.
    for (const Vertex& v : vertices_) placed.push_back(TransformCoord(Point3(v.x, v.y, v.z), root_));
    Point3 hit;
    if (!IntersectRayMesh(context.origin, context.direction, context.range, placed, indices_,
                          &hit)) {
      return;
    }
    Point3 normal;
    TriangleNormal(normal, placed[0], placed[1], placed[2]);
    // The side the ray comes from.
    if (normal.x * context.direction.x + normal.y * context.direction.y +
            normal.z * context.direction.z > 0.0f) {
      normal = normal * -1.0f;
    }
    context.ReportHit(this, hit, normal, Point3::Distance(context.origin, hit), -1, 0);
    return;
  }
  // The plan bar lies on the ground plane, whatever the height it is seen
  // from.
  BoundingBox bar = footprint_.bounds;
  bar.min.y = -3600.0f;
  bar.max.y = 3600.0f;
  // A quick rejection before the exact outline test; a negative entry means that the ray misses
  // the box.
  if (WidenedBoxEntry(bar, context.origin, context.direction, context.range) < 0.0f) return;
  const Point3 end = context.origin + context.direction * context.range;
  Point3 hit;
  // The bar's corners have height 0, so the ray is cut with the plane y = 0, and only within its
  // range.
  if (!IntersectSegmentPlane(context.origin, end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &hit)) return;
  if (!footprint_.ContainsPoint(hit)) return;
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    0);
}

void Picture::AddToRenderBatch(RenderBatch& batch) {
  // Tested first because the model is dereferenced below.
  if (held_.Live() == nullptr) return;
  if (facing_) {
    batch.AddBillboard(*held_.Get());
  } else {
    batch.AddModel(*held_.Get());
  }
}

bool Picture::GetScreenRect(ScreenRect& out, int) {
  // An upright picture seen from above is a line: the bar is what selection
  // frames and rubber bands go by there.
  const ObjectScene* scene = GetObjectScene();
  if (scene != nullptr && ShowsPlanBar(scene->GetActiveViewKind()))
    return footprint_.GetScreenRect(out, nullptr);
  PictureBodyMaker* maker = held_.Live();
  return maker != nullptr && maker->GetScreenRect(*held_.Get(), out);
}

void Picture::AddToLightmap(LMapMgr& builder) {
  if (PictureBodyMaker* maker = held_.Live()) maker->AddToLightmap(*held_.Get(), builder);
}

void Picture::ClearLightmaps() {
  if (PictureBodyMaker* maker = held_.Live()) maker->ClearLightmaps(*held_.Get());
}

int Picture::EndUpdate() {
  // The base class goes first: once it has ended the edit, Rebuild no longer holds the picture at
  // its raised height and it can drop to the ground under it.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// The base point in the scene, not the middle of the picture's height.
void Picture::GetCenter(Point3& out) const { out = Point3(pos_.x, pos_.y + elevation_, pos_.z); }

// The height is the elevation alone, without the ground, because Move takes anchor plus offset as
// the new elevation. On ground at 10 with elevation 5 the centre is at 15 but the anchor at 5, and
// a lift by 3 gives elevation 8.
void Picture::GetAnchor(Point3& out) const { out = Point3(pos_.x, elevation_, pos_.z); }

// Works from the anchor passed in, not from the current position, so repeated calls in one drag do
// not add up.
void Picture::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool vertical,
                   bool snap) {
  if (vertical) {
    elevation_ = FiniteOr(anchor.y + offset.y, elevation_);
    // The same snap height as every other lifted object.
    if (snap && std::fabs(elevation_) < bounds_.SnapTolerance()) elevation_ = 0.0f;
  } else {
    pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
    pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);
  }
  Rebuild();
}

void Picture::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                     float startAngle, float angle) {
  // Position and angle both come from the start values, so repeated calls do not add up here
  // either.
  const Point3 turned = PlanTurnedAbout(centre, startPosition, angle);
  pos_.x = FiniteOr(turned.x, pos_.x);
  pos_.z = FiniteOr(turned.z, pos_.z);
  angle_ = FiniteOr(startAngle + angle, angle_);
  Rebuild();
}

void Picture::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                    const Point3& startScale, const Point3& addedScale) {
  const Point3 scaled = PlanScaledAbout(centre, startPosition, addedScale);
  pos_.x = FiniteOr(scaled.x, pos_.x);
  pos_.z = FiniteOr(scaled.z, pos_.z);
  // The scale is an addition: 0 leaves the size alone, and 0.5 on a start of 60 gives 90. The z
  // part drives the height, matching GetScale, which reports the height as z.
  width_ = ClampSize(FiniteOr((addedScale.x + 1.0f) * startScale.x, width_));
  height_ = ClampSize(FiniteOr((addedScale.z + 1.0f) * startScale.z, height_));
  Rebuild();
}

void Picture::SetElevation(float inches) {
  elevation_ = FiniteOr(inches, elevation_);
  Rebuild();
}

void Picture::BakeTransform(const Matrix4& matrix) {
  Point3 translation;
  // Only the plan position and the yaw are taken from the combined matrix. The size and elevation
  // stay, and Rebuild finds the ground height afresh.
  const float plan = (root_ * matrix).DecomposePlan(&translation);
  pos_.x = FiniteOr(translation.x, pos_.x);
  pos_.z = FiniteOr(translation.z, pos_.z);
  angle_ = FiniteOr(WrapAngle(plan), angle_);
  // Done on every call whatever the matrix, so a second call turns the image back.
  flipHoriz_ = !flipHoriz_;
  Rebuild();
}

// Built once, on the first call. Rows with kPropFileOnly (position and angle) are saved but have
// no property id to set them by. The key order in the file is listed separately from the rows,
// whose order is another one, so rows can be rearranged without changing the file.
const PropTable<Picture>& Picture::Props() {
  using Row = PropRow<Picture>;
  // A number that is not finite reads as zero.
  const auto number = [](int32_t id, const char* key, float Picture::*member) {
    return Row::Field(id, key, member).Limits(PropFinite(0.0f, 0.0f)).Missing(PropMissing::kZero);
  };
  const auto length = [](const char* label, float sliderMinimum, float sliderMaximum) {
    return PropPanel::Number(label, ValueKind::Length).Sliders(sliderMinimum, sliderMaximum);
  };
  const auto check = [](int32_t id, const char* key, bool Picture::*member, double def,
                        const char* label, const char* placement, PropMissing missing) {
    return Row::Field(id, key, member, def)
        .Panel(PropPanel::Check(label, placement))
        .Missing(missing);
  };
  constexpr PropMissing kKeep = PropMissing::kKeep;
  constexpr PropMissing kZero = PropMissing::kZero;
  // Width, height and scaling evenly are set by hand (the picture's
  // proportions); the walkthrough options are the defaults' too.
  static const PropTable<Picture> table(
      {Row::Group<kPropOptionsGroup, kOptionsId>(),
       Row::Record(kPropTexture, TextureRecord),
       Row::Field(kPropFileOnly, "Pos", &Picture::pos_).Missing(PropMissing::kZero),
       number(kPropWidth, "Width", &Picture::width_)
           .Limits(PropFinite(kMinSize, kMaxSize))
           .Panel(length("Width", 12.0f, 1200.0f).ObjectOnly()),
       number(kPropHeight, "Height", &Picture::height_)
           .Limits(PropFinite(kMinSize, kMaxSize))
           .Panel(length("Height", 12.0f, 1200.0f).ObjectOnly()),
       number(kPropFileOnly, "Angle", &Picture::angle_),
       number(kPropElevation, "Elevation", &Picture::elevation_)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(length("Elevation", 0.0f, 600.0f)),
       number(kPropTilt, "Tilt", &Picture::tilt_)
           .Limits(PropClamped(0.0f, 90.0f))
           .Panel(PropPanel::Number("Tilt angle", ValueKind::Angle)),
       check(kPropFlipHoriz, "FlipHoriz", &Picture::flipHoriz_, 0.0, "Flip horizontal", "0,2",
             kKeep),
       check(kPropFlipVert, "FlipVert", &Picture::flipVert_, 0.0, "Flip vertical", "1,2", kKeep),
       check(kPropAspect, "Aspect", &Picture::aspect_, 0.0, "Scale evenly", nullptr, kZero)
           .Panel(PropPanel::Check("Scale evenly").ObjectOnly()),
       check(kPropFacing, "Facing", &Picture::facing_, 1.0, "Rotate to face viewer", nullptr,
             kZero),
       check(kPropShadow, "Shadow", &Picture::shadow_, 1.0, "Cast shadow during walkthrough",
             nullptr, kKeep),
       check(kPropRecvShadow, "RecvShadow", &Picture::recvShadow_, 1.0,
             "Receive shadows during walkthrough", nullptr, kZero)},
      {.order = {"Pos", "Width", "Height", "Angle", "Elevation", "Aspect", "Facing", "Tilt",
                 "Shadow", "RecvShadow", "FlipHoriz", "FlipVert"}},
      {.number = Parsed, .flag = ParsedBool});
  return table;
}

// Ids outside 4 to 14, such as the title and the group, are ignored. Width, height, aspect and
// texture are handled by hand since each can change the other dimension; the rest goes through the
// table.
void Picture::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId < kPropTexture || propertyId > kPropRecvShadow) return;
  SizeBlock stored{};
  const bool restoring = CarriesSize(propertyId) && ReadSizeBlock(blocks, stored);
  if (restoring) {
    width_ = stored.width;
    height_ = stored.height;
  }
  // Depends on the blocks being passed, not on their being readable: even a block that could not
  // be read stops the fitting.
  const bool fit = blocks == nullptr;
  switch (propertyId) {
    case kPropTexture:
      SetTexture(text, fit);
      // Put back a second time, because SetTexture recalculates the width from the height while
      // the aspect is kept.
      if (restoring) {
        width_ = stored.width;
        height_ = stored.height;
      }
      break;
    case kPropWidth:
      width_ = Parsed(text, width_);
      // With aspect 1.5 a new width of 90 gives a height of 60.
      if (fit && aspect_) height_ = width_ / UsableAspect(pictureAspect_);
      break;
    case kPropHeight:
      height_ = Parsed(text, height_);
      if (fit && aspect_) width_ = height_ * UsableAspect(pictureAspect_);
      break;
    case kPropAspect:
      aspect_ = ParsedBool(text);
      // Here the width leads and the height follows, the other way round from FitPictureSize.
      if (aspect_ && fit) height_ = width_ / UsableAspect(pictureAspect_);
      break;
    default:
      // An id or value the table does not take ends here, without a rebuild.
      if (!Props().Set(*this, propertyId, text)) return;
      break;
  }
  Rebuild();
}

// For an id the table does not know, both the text and the blocks are left as they were.
void Picture::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropTexture)
    out = texture_;
  else if (!Props().Get(*this, propertyId, out))
    return;
  // Both dimensions go along even when only one was asked for, so that SetProp can restore them
  // together.
  if (blocks != nullptr && CarriesSize(propertyId)) {
    const SizeBlock size{width_, height_};
    blocks->Set(&size, sizeof(size), 0);
  }
}

void Picture::GetProps(PropRecordList& list) {
  // The title is added only to an empty list; otherwise the picture's records simply follow those
  // already there.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kPictureNameId), kUITitle,
                        QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

void Picture::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsCategoryId),
                                               platform::LoadString(kMaterialsItemId), texture_,
                                               1.0f, static_cast<int>(ValueKind::Number));
}

// One list shared by the whole program and filled on first use. It is returned by reference, so
// changes made by a caller last and become the defaults of pictures created without a list of
// their own. An emptied list is filled again on the next call.
PropRecordList& Picture::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kPictureNameId), kUITitle,
                        QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorPicture() {
  // Lives until the program ends; callers must not delete it.
  static CreatorPicture creator;
  return &creator;
}
