/*
 * Keeps a sky model around the eye and dresses it for the time of day. LoadFaces and SetSceneSky
 * lead into SetSky, which takes a fresh model through SwitchModel, renames its face pictures
 * through FacePictureFor and holds the moon's picture for the night preset. Draw rebuilds the root
 * matrix from the eye at each call, so nothing has to move the model in between. OnLivewalkStart
 * makes the sun's glow, Update places it and OnLivewalkEnd drops it; Draw shows the glow or,
 * failing that, the moon.
 */
#include "render/environment/skybox.h"

#include <array>

#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/walkthroughstate.h"
#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/environment/corona.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modeliterator.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// The flags of the object that the sky box does without, and the one it
// takes: no shadows, no materials list, unique in the scene.
constexpr uint32_t kDroppedFlags = kObjectCanReceiveShadows | kObjectCanCastShadows |
                                   kObjectCanListMaterials | kObjectTypeCapability;
constexpr uint32_t kDroppedAdvFlags = 0x20;
// The software renderer's pass that draws no sky.
constexpr int kSoftwareSecondPass = 2;
// The file-name stem's characters that name the default preset.
constexpr int kDefaultStemLength = 7;
const QString kDefaultMarker = QStringLiteral("morning_");

struct PresetRow {
  const char* name;
  const char* extension;
  bool daylight;
  bool night;
};
// The row number is the time-of-day index, so the order must stay and kMorningPreset must point at
// the morning row. Sunrise and sunset set neither flag, so they get no glow and no moon.
constexpr std::array<PresetRow, 6> kPresets = {{{"sunrise", "jpg", false, false},
                                                {"morning", "jpg", true, false},
                                                {"noon", "jpg", true, false},
                                                {"afternoon", "jpg", true, false},
                                                {"sunset", "jpg", false, false},
                                                {"evening", "png", false, true}}};
constexpr int kMorningPreset = 1;

SkyboxEnvironment gDefaultEnvironment;
// Not owned: whoever registers an environment must keep it alive until another one, or null, is
// registered.
SkyboxEnvironment* gEnvironment = nullptr;

Texture* LoadTexture(const QString& name) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(name) : nullptr;
}

}  // namespace

// ---- The environment.

SkyboxEnvironment::~SkyboxEnvironment() = default;

SkyPreset SkyboxEnvironment::GetPreset(int index) const {
  if (index < 0 || index >= static_cast<int>(kPresets.size())) index = kMorningPreset;
  const PresetRow& row = kPresets[static_cast<size_t>(index)];
  return SkyPreset{QLatin1String(row.name), QLatin1String(row.extension), row.daylight, row.night};
}

Point3 SkyboxEnvironment::GetSunDirection() const {
  return GetRenderContextSettings().sunDirection;
}

bool SkyboxEnvironment::IsLowEndDevice() const {
  const Device* device = GetDevice();
  return device && device->IsLowEnd();
}

SkyboxEnvironment& GetSkyboxEnvironment() {
  return gEnvironment ? *gEnvironment : gDefaultEnvironment;
}

SkyboxEnvironment* SetSkyboxEnvironment(SkyboxEnvironment* environment) {
  SkyboxEnvironment* previous = gEnvironment;
  gEnvironment = environment;
  return previous;
}

// ---- The sky box.

Skybox::Skybox(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kDroppedFlags, false);
  // One per scene, and like the scene's other built-in objects it counts
  // for no bounds, counts or layers.
  SetFlags(kObjectUnique | kObjectSystem, true);
  SetAdvFlags(GetAdvFlags() & ~kDroppedAdvFlags);
  // Read once, so the scale does not follow a later change of the far distance. The default
  // distance of 48000 gives 0.7 * 48000 = 33600.
  scale_ = kScaleOfFar * GetSkyboxEnvironment().GetFarDistance();
}

Skybox::~Skybox() = default;

Matrix4 Skybox::GetMatrix() const { return Matrix4(); }

void Skybox::Select(bool on) {
  // Never selected, whatever is asked.
  if (IsSelected()) Object::Select(false);
}

void Skybox::Load(PersistStream& stream) {
  Object::Load(stream);
  LoadFaces();
}

void Skybox::LoadFaces() {
  for (int i = 0; i < 5; ++i) {
    if (!defaultFaces_[i].Get()) defaultFaces_[i] = LoadTexture(QString::fromUtf16(kDefaultFaces[i]));
  }
  const int current = GetSkyboxEnvironment().GetTimeOfDay();
  if (current != presetIndex_) SetSky(current, false);
  bounds_ = BoundingBox{Point3(), Point3()};
}

QString Skybox::FacePictureFor(const QString& faceName, const SkyPreset& preset) {
  if (!faceName.contains(kDefaultMarker, Qt::CaseInsensitive)) return faceName;
  const qsizetype slash = faceName.lastIndexOf(QLatin1Char('\\'));
  const QString folder = faceName.left(slash + 1);
  const QString file = faceName.mid(slash + 1);
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot >= 0 ? file.left(dot) : file;
  return folder + preset.name + stem.mid(kDefaultStemLength) + QLatin1Char('.') +
         preset.pictureExtension;
}

// Replaces the model so that its faces carry their morning_ names again. FacePictureFor leaves a
// name such as evening_fr.png alone, so a second switch on the same model would find nothing to
// replace.
void Skybox::SwitchModel() {
  ModelSource* source = GetModelSource();
  Model* model =
      source ? source->GetModel(QString::fromUtf16(kModelPath), QString(), false) : nullptr;
  if (!model) {
    // Without a new instance the faces stay as they were; a model that is
    // kept is still switched below.
    return;
  }
  if (Model* old = model_.Get()) {
    // The old model is reached through model_, so its matrix is copied before the new one takes
    // that place.
    if (Part* root = old->RootPart()) model->SetRootMatrix(root->GetMatrix());
  }
  model_ = model;
}

void Skybox::SetSky(int presetIndex, bool force) {
  if (presetIndex == presetIndex_ && !force) return;
  // Stored before the model is sought, so the index counts as set even when no model is found; a
  // retry with the same index needs force.
  presetIndex_ = presetIndex;
  const SkyPreset preset = GetSkyboxEnvironment().GetPreset(presetIndex);
  SwitchModel();
  if (Model* model = model_.Get()) {
    ModelPartIterator parts(*model);
    while (Part* part = parts.Next()) {
      for (Mesh* mesh : part->Meshes()) {
        if (!mesh) continue;
        RenderMaterial& material = mesh->Material();
        material.SetShaderKind(kFaceRenderKind, false);
        const QString name = material.TextureName();
        const QString replaced = FacePictureFor(name, preset);
        if (replaced != name) material.SetTexture(LoadTexture(replaced), false);
      }
    }
  }
  if (preset.night) {
    if (!moonTexture_.Get()) moonTexture_ = LoadTexture(QString::fromUtf16(kMoonPicture));
  } else {
    moonTexture_.Release();
  }
}

// Leaves presetIndex_ as it is, so getting the sky pictures back for the same preset takes SetSky
// with force.
void Skybox::SetBackdrop(Texture* texture) {
  Model* model = model_.Get();
  if (!model) return;
  ModelPartIterator parts(*model);
  while (Part* part = parts.Next()) {
    for (Mesh* mesh : part->Meshes())
      if (mesh) mesh->Material().SetTexture(texture, false);
  }
}

Matrix4 Skybox::RootMatrixFor(const Point3& eye) const {
  const float angle = GetSkyboxEnvironment().GetCompassAngle() * kRadiansPerDegree;
  return Matrix4::Scaling(scale_, scale_, scale_) * Matrix4::RotationY(angle) *
         Matrix4::Translation(eye.x, eye.y, eye.z);
}

void Skybox::Draw(RenderContext* context) {
  // Each return up to the view check leaves out the glow and the moon along with the faces.
  if (!context || !visible_) return;
  const SkyboxEnvironment& environment = GetSkyboxEnvironment();
  const Device* device = GetDevice();
  if (device && device->GetStillFramePass() == kSoftwareSecondPass) return;
  if (environment.HidesSky() || GetRenderContextSettings().runFlag) return;
  const ObjectRenderer* renderer = GetObjectRenderer();
  const int viewKind = renderer ? renderer->GetViewKind(*context) : kObjectViewPerspective;
  if (viewKind != kObjectViewPerspective && !environment.DrawsOutsideView()) return;

  // Normals of the sky are no help to anyone.
  const uint32_t diagnostics = context->diagnosticFlags;
  context->diagnosticFlags &= ~RenderContext::kShowNormals;
  const Point3 eye = context->EyePosition();
  if (Model* model = model_.Get()) {
    model->SetRootMatrix(RootMatrixFor(eye));
    model->Draw(*context);
  }
  // Put back before the return below, since the context is the caller's and later drawing may show
  // normals.
  context->diagnosticFlags = diagnostics;

  if (!WalkthroughRunningInSceneOrApp() ||
      GetSceneFrame().GetWalkthroughType() == kPanoramaWalkthrough)
    return;
  // The glow exists only between OnLivewalkStart and OnLivewalkEnd and comes first; the moon needs
  // both its picture and a night preset.
  if (sunCorona_) {
    sunCorona_->Draw(*context);
  } else if (moonTexture_.Get() &&
             environment.GetPreset(presetIndex_).night) {
    const Point3 sun = environment.GetSunDirection();
    const Point3 at(eye.x - sun.x * scale_, -sun.y * scale_, eye.z - sun.z * scale_);
    context->DrawBillboard(at, moonTexture_.Get(), kMoonSize / 2, kMoonSize / 2, kMoonRenderKind,
                           0xFFFFFFFFu, 0.0f, false);
  }
}

void Skybox::Update() {
  if (!sunCorona_) return;
  const SkyboxEnvironment& environment = GetSkyboxEnvironment();
  const Point3 eye = environment.GetEyePosition();
  const Point3 sun = environment.GetSunDirection();
  sunCorona_->SetPosition(Point3(eye.x - sun.x * kSunDistance, -sun.y * kSunDistance,
                                 eye.z - sun.z * kSunDistance));
}

// Starts by dropping any earlier glow, so that a walkthrough begun after a change to evening shows
// none. The new glow is made at the origin and gets its place from the next Update.
void Skybox::OnLivewalkStart() {
  sunCorona_.reset();
  const SkyboxEnvironment& environment = GetSkyboxEnvironment();
  if (environment.IsLowEndDevice() || !GetGlowSettings().coronas) return;
  if (!environment.GetPreset(environment.GetTimeOfDay()).daylight) return;
  sunCorona_ = std::make_unique<Corona>(QString::fromUtf16(kSunPicture), Point3(),
                                        Point3(0.0f, -1.0f, 0.0f), 0.0f, 0.0f, kSunSize,
                                        Corona::kNoFarDistance, Point3(1.0f, 1.0f, 1.0f),
                                        ControlRef());
}

void Skybox::OnLivewalkEnd() { sunCorona_.reset(); }

// ---- Creator and the scene's sky.

ControlCreator* GetCreatorSkybox() {
  static ClassCreator<Skybox> creator;
  return &creator;
}

Skybox* GetSceneSkybox() {
  Scene* scene = GetScene();
  Object* object = scene ? scene->GetObjectList().FirstOfKind(kClassSkybox) : nullptr;
  // The exact class id is checked because static_cast itself verifies nothing.
  return object && object->GetClassId() == kClassSkybox ? static_cast<Skybox*>(object) : nullptr;
}

void SetSceneSky(int presetIndex) {
  if (Skybox* sky = GetSceneSkybox()) sky->SetSky(presetIndex, false);
}
