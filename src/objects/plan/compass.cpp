/*
 * Keeps one flat picture lying on the ground, whose position, size and angle live in a shared
 * settings object and not in the compass itself. Edits such as Move, Scale or a changed property
 * write to those settings and then run UpdatePlacement, which turns them into the ground height,
 * the world matrix, the model's root matrix, the footprint and the index entry. Drawing and
 * picking use the model that was placed this way. The settings must therefore be installed with
 * SetCompassSettings first: without them edits change nothing and the getters give fixed
 * fallbacks.
 */
#include "objects/plan/compass.h"

#include <algorithm>
#include <cmath>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "geometry/angles.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/plan/planprops.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/strings.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kSizeId = 6323;        // "Size"
constexpr int kAngleId = 6322;       // "Angle"

// The picture's shader kind.
constexpr int kCompassShaderKind = 15;
// The size the add list offers.
constexpr float kDefaultSize = 600.0f;
// The lowest height the ground probe starts from.
constexpr float kNoGround = -9999999.0f;
// Ground probes ask the ground and paving.
constexpr int kGroundMode = 2;

// The settings hold the angle in degrees, while the object interface and the matrices work in
// radians, so these factors apply wherever the two meet.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;

// Borrowed: nothing here deletes it, so whoever installs the settings must keep them alive until
// they are replaced or set to null.
CompassSettings* g_compassSettings = nullptr;

QString Title(int formatId) {
  return platform::LoadString(formatId).replace(QStringLiteral("%s"), QStringLiteral("Compass"));
}

// A NaN passes through std::clamp unchanged, so the finite tests in SetProp and SetMatrix have to
// come before it.
float ClampSize(float size) { return std::clamp(size, Compass::kMinSize, Compass::kMaxSize); }

// Width / height of the compass picture; 1 without a renderer or picture.
float AspectOf(const PlanPicture* picture) {
  // Testing both sides for more than zero rules out a division by zero and a zero width. A picture
  // of 400 by 200 gives 2.
  if (!picture || picture->PictureHeight() <= 0 || picture->PictureWidth() <= 0) return 1.0f;
  return static_cast<float>(picture->PictureWidth()) /
         static_cast<float>(picture->PictureHeight());
}

// Uses the same picture and options as the model in EnsureModel, so the proportions measured are
// those of the picture shown. Null without a renderer.
std::shared_ptr<PlanPicture> LoadCompassPicture() {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return nullptr;
  return renderer->LoadPicture(QString::fromUtf16(kCompassPicture), kCompassTextureOptions);
}

}  // namespace

// ---- The settings.

CompassSettings::~CompassSettings() = default;

CompassSettings* GetCompassSettings() { return g_compassSettings; }

// Swaps the pointer only. The compass keeps its old matrix until the next UpdatePlacement. The
// previous pointer is returned so that the caller can put it back.
CompassSettings* SetCompassSettings(CompassSettings* settings) {
  CompassSettings* previous = g_compassSettings;
  g_compassSettings = settings;
  return previous;
}

// Sets the compass just right of the drawing, halfway along its depth and a sixth of that depth in
// size. For an extent of 1200 by 600 and a square picture the size is 100 and the centre (1250, 0,
// 300), so the unturned picture runs from x = 1200 to 1300. The angle stays as it was, and the
// height of 0 holds only until UpdatePlacement finds the ground.
void ResetCompassPlacement(CompassSettings& settings) {
  const Point2 extent = settings.GetDrawingExtent();
  const float size = extent.y / 6.0f;
  const std::shared_ptr<PlanPicture> picture = LoadCompassPicture();
  const float aspect = AspectOf(picture.get());
  settings.SetPosition(Point3(extent.x + aspect * size * 0.5f, 0.0f, extent.y * 0.5f));
  settings.SetSize(size);
}

void ResetCompassPlacement() {
  if (g_compassSettings) ResetCompassPlacement(*g_compassSettings);
}

// ---- The compass.

Compass::Compass(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectCanListMaterials |
               kObjectTypeCapability | kObjectUser,
           false);
  // Visible whatever the layers say: a system object, one per scene.
  SetFlags(kObjectSystem | kObjectUnique, true);
  // Does nothing if there is no renderer yet; UpdatePlacement tries again later.
  EnsureModel();
}

Compass::~Compass() {
  // The model belongs to the renderer that created it, so it is handed back there and not deleted
  // here.
  if (model_) {
    if (PlanRenderer* renderer = GetPlanRenderer()) renderer->ReleaseModel(model_);
    model_ = nullptr;
  }
}

// Builds the model once; later calls return at once, so it can be called before every placement.
void Compass::EnsureModel() {
  if (model_) return;
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  picture_ = LoadCompassPicture();
  float uMin = 0.0f;
  float vMin = 0.0f;
  if (picture_ && picture_->IsPadded() && picture_->TextureWidth() > 0 &&
      picture_->TextureHeight() > 0) {
    // Only the picture's part of a padded texture is shown.
    uMin = (1.0f - static_cast<float>(picture_->PictureWidth()) /
                       static_cast<float>(picture_->TextureWidth())) * 0.5f;
    vMin = (1.0f - static_cast<float>(picture_->PictureHeight()) /
                       static_cast<float>(picture_->TextureHeight())) * 0.5f;
  }
  // The same margin is cut from both sides, which takes the picture to be centred in its texture.
  // A picture 192 wide in a texture 256 wide gives uMin 0.125 and uMax 0.875.
  const float uMax = 1.0f - uMin;
  const float vMax = 1.0f - vMin;
  PlanQuad quad;
  // A unit square centred on the origin: the world matrix can then scale it directly by width and
  // size and turn it about its middle. The v coordinate runs against z, so the vMin edge lies at
  // +z.
  quad.position[0] = Point3(-0.5f, 0.0f, -0.5f);
  quad.position[1] = Point3(-0.5f, 0.0f, 0.5f);
  quad.position[2] = Point3(0.5f, 0.0f, 0.5f);
  quad.position[3] = Point3(0.5f, 0.0f, -0.5f);
  quad.uv[0] = Point2(uMin, vMax);
  quad.uv[1] = Point2(uMin, vMin);
  quad.uv[2] = Point2(uMax, vMin);
  quad.uv[3] = Point2(uMax, vMax);
  const QString name = platform::CFormat("Compass%d", GetAppServices()->NextRunningNumber());
  model_ = renderer->CreateQuadModel(name, quad, QString::fromUtf16(kCompassPicture),
                                     kCompassTextureOptions, kCompassShaderKind);
}

// Tries the picture again on each call while it is not loaded, and until then treats it as square.
float Compass::PictureAspect() {
  if (!picture_) picture_ = LoadCompassPicture();
  return AspectOf(picture_.get());
}

// ---- Drawing and the frame.

void Compass::Draw(RenderContext* context) {
  if (!context) return;
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !model_) return;
  const CompassSettings* settings = g_compassSettings;
  // Without settings these two tests are passed over and the compass is still drawn.
  if (settings && (settings->IsRenderingHighRes() || settings->IsRunFlagOn())) return;
  if (WalkthroughRunningInSceneOrApp() || renderer->IsRenderingOffscreen(*context)) return;
  renderer->QueueModelDraw(*context, *model_, kDepthKey);
}

// The height is derived from the ground, so the compass is placed again while the terrain is
// updating or once it is flagged as changed.
void Compass::Update() {
  const Scene* scene = GetScene();
  const Object* terrain = scene ? scene->GetTerrain() : nullptr;
  if ((terrain && terrain->IsUpdating()) || HasFlags(kObjectTerrainChanged)) UpdatePlacement();
}

int Compass::EndUpdate() {
  const int count = Object::EndUpdate();
  UpdatePlacement();
  return count;
}

void Compass::AddToIndex() {
  // On first entry the compass is placed before the base class files it, so that it is not filed
  // by bounds it had before placement.
  if (!HasFlags(kObjectIndexed)) AttachToScene();
  Object::AddToIndex();
}

void Compass::AttachToScene() {
  // The scene keeps its compass in its object list and finds it there by
  // class (SceneObjectList::FirstOfKind).
  attached_ = true;
  UpdatePlacement();
}

// The one place where the settings become geometry; whatever changes them must call it afterwards.
// The model comes first, because the root matrix further down can only be set on an existing one.
void Compass::UpdatePlacement() {
  CompassSettings* settings = g_compassSettings;
  if (!settings) return;
  EnsureModel();
  const float angle = settings->GetAngle() * kRadiansPerDegree;
  const float size = settings->GetSize();
  const float width = size * PictureAspect();
  Point3 position = settings->GetPosition();

  // On the highest ground under the picture's corners.
  const Point3 corners[4] = {
      Point3(position.x - width * 0.5f, position.y, position.z - size * 0.5f),
      Point3(position.x - width * 0.5f, position.y, position.z + size * 0.5f),
      Point3(position.x + width * 0.5f, position.y, position.z + size * 0.5f),
      Point3(position.x + width * 0.5f, position.y, position.z - size * 0.5f),
  };
  // Starts far below any usual ground, so that a negative height can still win. Corner heights of
  // -10, -4, -6 and -8 give -4.
  float ground = kNoGround;
  for (const Point3& corner : corners) {
    ground = std::max(ground, CurveSurfaceHeight(corner, kGroundMode));
  }
  position.y = ground + kLift;
  // Written back so that GetCenter reports the height really used. It also means that a y given by
  // Move, Rotate, Scale or SetMatrix does not last.
  settings->SetPosition(position);

  // The order matters: scaling first stretches the square along its own axes, and translating last
  // keeps the turn about its centre. With width and size 600, the corner (0.5, 0, -0.5) becomes
  // (300, 0, -300) before the turn.
  matrix_ = Matrix4::Scaling(width, 1.0f, size) * Matrix4::RotationY(angle) *
            Matrix4::Translation(position.x, position.y, position.z);
  if (model_) {
    if (PlanRenderer* renderer = GetPlanRenderer()) renderer->SetModelRootMatrix(*model_, matrix_);
  }
  footprint_.SetPoints({TransformCoord(Point3(0.5f, 0.0f, -0.5f), matrix_),
                        TransformCoord(Point3(-0.5f, 0.0f, -0.5f), matrix_),
                        TransformCoord(Point3(-0.5f, 0.0f, 0.5f), matrix_),
                        TransformCoord(Point3(0.5f, 0.0f, 0.5f), matrix_)},
                       true, nullptr);
  // Last, once the model and the footprint, the two sources of GetBounds, both stand at the new
  // place.
  UpdateIndex();
}

// ---- Bounds and picking.

BoundingBox Compass::GetBounds() const {
  PlanRenderer* renderer = GetPlanRenderer();
  if (model_ && renderer) return renderer->GetModelBounds(*model_);
  // Without a model the picture's rectangle stands for it.
  return footprint_.points.empty() ? BoundingBox() : footprint_.bounds;
}

void Compass::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !model_) return;
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  // A pick that lowers the best distance means the model is the nearest hit so far, and only then
  // does the compass name itself. At an equal distance the earlier hit stays.
  const float before = context.bestDistance;
  renderer->PickModel(*model_, context);
  if (context.bestDistance < before) context.ReportObject(this);
}

bool Compass::GetScreenRect(ScreenRect& out, int) {
  return footprint_.GetScreenRect(out, nullptr);
}

// ---- Placement.

void Compass::GetCenter(Point3& out) const {
  out = g_compassSettings ? g_compassSettings->GetPosition() : Point3();
}

void Compass::GetScale(Point3& out) const {
  const float size = g_compassSettings ? g_compassSettings->GetSize() : 1.0f;
  // Gives the size for x, not the picture's width, because Scale reads startScale.x back as the
  // size.
  out = Point3(size, 1.0f, size);
}

float Compass::GetAngle() const {
  return g_compassSettings ? g_compassSettings->GetAngle() * kRadiansPerDegree : 0.0f;
}

void Compass::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  if (!g_compassSettings) return;
  g_compassSettings->SetPosition(anchor + offset);
  UpdatePlacement();
}

void Compass::Rotate(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                     float startAngle, float turn) {
  if (!g_compassSettings) return;
  // Worked out from the start values passed in, not from the current settings, so repeated calls
  // during one drag do not add up.
  g_compassSettings->SetPosition(TransformCoord(startPoint - pivot, Matrix4::RotationY(turn)) +
                                 pivot);
  g_compassSettings->SetAngle(WrapAngle(startAngle + turn) * kDegreesPerRadian);
  UpdatePlacement();
}

void Compass::Scale(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                    const Point3& startScale, const Point3& change) {
  if (!g_compassSettings) return;
  const float fx = 1.0f + change.x;
  const float fz = 1.0f + change.z;
  g_compassSettings->SetPosition(Point3(pivot.x + (startPoint.x - pivot.x) * fx, startPoint.y,
                                        pivot.z + (startPoint.z - pivot.z) * fz));
  // The position follows each axis by its own factor, but the size takes the larger one, since the
  // width always follows from the size. A change of x 0.5 and z 0.2 on a start size of 600 gives
  // 900 before the limits.
  g_compassSettings->SetSize(ClampSize(startScale.x * std::max(fx, fz)));
  UpdatePlacement();
}

void Compass::SetMatrix(const Matrix4& matrix) {
  if (!g_compassSettings) return;
  const Point3 position = matrix.GetTranslation();
  const Point3 zAxis = TransformNormal(Point3(0.0f, 0.0f, 1.0f), matrix);
  // The z axis carries the size, while x carries the width, which includes the picture's
  // proportions. A length that is zero or not finite leaves the old size in place.
  const float size = zAxis.Length();
  g_compassSettings->SetPosition(position);
  if (std::isfinite(size) && size > 0.0f) g_compassSettings->SetSize(ClampSize(size));
  g_compassSettings->SetAngle(WrapAngle(AngleInGroundPlanePlus90(zAxis)) * kDegreesPerRadian);
  UpdatePlacement();
}

// ---- Properties.

const PropTable<Compass>& Compass::Props() {
  using Row = PropRow<Compass>;
  // Runs after a property is set, since the setters below only write to the settings and would
  // leave the matrix and footprint behind.
  static constexpr auto kPlace = [](Compass& compass) { compass.UpdatePlacement(); };
  static const PropTable<Compass> table(
      {Row::Number(
           kPropSize,
           [](const Compass&) { return g_compassSettings ? g_compassSettings->GetSize() : 1.0f; },
           [](Compass&, float size) {
             if (g_compassSettings) g_compassSettings->SetSize(size);
           },
           kDefaultSize)
           // The panel's limits hold for any value that comes in, one too
           // large for a float included.
           .Limits(PropShown(kMinSize, kMaxSize))
           .KeepBy([](float size, float) { return ClampSize(size); })
           .Panel(PropPanel::Number(kSizeId, ValueKind::Length))
           .Changed(kPlace),
       Row::Number(
           kPropAngle,
           [](const Compass&) { return g_compassSettings ? g_compassSettings->GetAngle() : 0.0f; },
           [](Compass&, float degrees) {
             if (g_compassSettings) g_compassSettings->SetAngle(degrees);
           })
           .Limits(PropShown(-360.0f, 360.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Changed(kPlace)},
      {}, {.number = [](const QString& text, float) {
        // The current value is not needed as a fallback: SetProp has already turned away text that
        // does not read as a finite number.
        return static_cast<float>(platform::ParseCDouble(text));
      }});
  return table;
}

void Compass::SetProp(int propertyId, const QString& text, const BlobList*) {
  // Without the design's settings, or for a text that is no number,
  // nothing changes.
  if (!g_compassSettings || !std::isfinite(platform::ParseCDouble(text))) return;
  Props().Set(*this, propertyId, text);
}

void Compass::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void Compass::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, Title(kEditFormatId));
  list.Add(planprops::OptionsGroup(kPropOptions, GetClassName()));
  Props().AddRecords(*this, list);
}

PropRecordList& Compass::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only; later callers share the same list, so a change made to it
  // stays.
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, Title(kAddFormatId));
    // The object's own list adds nothing after its title.
    list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassId)));
    // Takes the table's defaults, such as size 600, and not the values of the compass in the
    // scene.
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- The creator.

void CreatorCompass::BuildPropList() { Compass::ClassPropList(); }

ControlCreator* GetCreatorCompass() {
  static CreatorCompass creator;
  return &creator;
}
