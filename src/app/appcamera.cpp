/*
 * Connects the walkthrough cameras to the running program: models and textures come from the
 * application's resources, the eye and target go to the view, and the speed limit comes from the
 * options. One host object without state of its own serves every call. Installing puts that host
 * and the camera lister in place and remembers what was there before; removing puts the earlier
 * ones back. Without an application, view, device or scene the calls that need one do nothing or
 * return null or false.
 */
#include "app/appcamera.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/walksettingsdlg.h"
#include "core/scene.h"
#include "render/device.h"
#include "render/model.h"
#include "render/rendercontext.h"

namespace {

constexpr float kDefaultSpeedLimit = 100.0f;
// The slowest speed a point can be given.
constexpr float kSlowestSpeed = 1.0f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

ProgramCameraHost gHost;
bool gInstalled = false;
LivewalkCameraHost* gPreviousHost = nullptr;
LivewalkSettings::CameraLister gPreviousLister = nullptr;

}  // namespace

// NaN and either infinity give 100; a finite value is only held from below, so 0.25 or -5 gives 1
// while 250 stays 250.
float CameraSpeedLimitOf(float optionValue) {
  if (!std::isfinite(optionValue)) return kDefaultSpeedLimit;
  return std::max(optionValue, kSlowestSpeed);
}

float ProgramCameraHost::MaxWalkthroughSpeed() const {
  const float option = ReadOptionFloat(QStringLiteral("MaxWalkthruSpeed"), kDefaultSpeedLimit);
  return CameraSpeedLimitOf(option);
}

void ProgramCameraHost::SetViewCamera(const Point3& eye, const Point3& target) {
  View* view = GetView();
  if (!view) return;
  view->SetCameraEye(eye, false);
  view->SetCameraTarget(target, true);
}

// A non-null result carries a reference taken here, which the caller gives back through
// ReleaseModel; null carries none.
Model* ProgramCameraHost::TakeModel(const QString& path) {
  App* app = App::Get();
  Model* model = app ? app->Resources().GetModel(path) : nullptr;
  if (!model) return nullptr;
  model->AddRef();
  model->SetPickByRect(true);
  return model;
}

void ProgramCameraHost::ReleaseModel(Model* model) {
  if (model) model->ReleaseRef();
}

void ProgramCameraHost::SetModelRootMatrix(Model& model, const Matrix4& matrix) {
  model.SetRootMatrix(matrix);
}

BoundingBox ProgramCameraHost::GetModelBounds(Model& model) { return model.GetBounds(false); }

bool ProgramCameraHost::GetModelScreenRect(Model& model, ScreenRect& out) {
  return model.GetScreenRect(&out, nullptr);
}

void ProgramCameraHost::PickModel(Model& model, PickContext& context) {
  model.Pick(context, nullptr, nullptr);
}

bool ProgramCameraHost::IsRenderingOffscreen(RenderContext&) const {
  const Device* device = GetDevice();
  return device != nullptr && device->IsOffscreen();
}

float ProgramCameraHost::FromPixels(RenderContext& context, const Point3&, float pixels) const {
  return context.FromPixels(pixels);
}

void ProgramCameraHost::DrawSprite(RenderContext& context, const QString& picture,
                                   const Point3& position, float widthPixels, float heightPixels,
                                   float angle) {
  App* app = App::Get();
  if (!app) return;
  // The billboard is given half extents: a sprite 32 pixels wide passes 16.
  context.DrawBillboard(position, app->Resources().GetTexture(picture, kCameraSpriteTextureOptions),
                        widthPixels * 0.5f, heightPixels * 0.5f, kCameraSpriteRenderClass,
                        kOpaqueWhite, angle, false);
}

std::vector<WalkCameraEntry> ListWalkCameras() {
  std::vector<ControlRef> cameras;
  ListCamerasByName(cameras);
  std::vector<WalkCameraEntry> entries;
  entries.reserve(cameras.size());
  for (const ControlRef& ref : cameras) {
    // An entry whose object is gone or of another class casts to null and is left out, so the list
    // can be shorter than the one collected.
    const auto* camera = dynamic_cast<const LivewalkCamera*>(ref.GetObject<Object>());
    if (camera) entries.push_back({camera->GetName(), ref});
  }
  return entries;
}

void InstallProgramCameraPaths() {
  // A second install would record gHost as its own predecessor, and removal could then no longer
  // bring back the earlier host.
  if (gInstalled) return;
  gPreviousHost = SetLivewalkCameraHost(&gHost);
  gPreviousLister = LivewalkSettings::SetCameraLister(&ListWalkCameras);
  gInstalled = true;
}

void RemoveProgramCameraPaths() {
  if (!gInstalled) return;
  // A host set by someone else since the install stays in place; the lister is put back without
  // such a check.
  if (GetLivewalkCameraHost() == &gHost) SetLivewalkCameraHost(gPreviousHost);
  LivewalkSettings::SetCameraLister(gPreviousLister);
  gPreviousHost = nullptr;
  gPreviousLister = nullptr;
  gInstalled = false;
}

bool ProgramCameraHost::IsWalkthroughWarmingUp() const {
  const Scene* scene = GetScene();
  return scene && scene->Walkthrough().IsLivewalkWarmingUp();
}
