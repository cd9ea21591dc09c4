/*
 * Renders six pictures around a fixed eye and then lets the user look about inside a cube that
 * carries them. Activate chooses the eye, clears the selection and holds the render block; the
 * first update or mouse move starts a delay, after which Update has RenderPanorama write the faces
 * and build the cube. From then on keys and mouse change yaw_ and pitch_, ApplyCamera passes them
 * to the view, and Draw paints the cube with the help pictures. A failure or a cancel raises
 * cancelled_, on which Update stops the walkthrough. The destructor removes the files and restores
 * the selection and gamma.
 */
#include "tools/panoramatool.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modeliterator.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/framevalues.h"

namespace {

// String ids.
constexpr int kIdRenderingPanorama = 7160;  // "Rendering Panorama"

// Virtual keys of the letters and function keys the tools read.
constexpr int kKeyA = 0x41;
constexpr int kKeyD = 0x44;
constexpr int kKeyS = 0x53;
constexpr int kKeyW = 0x57;
constexpr int kKeyF5 = 0x74;

// Face size and render mode of the faces: the larger with the highest
// shadow quality.
constexpr int kFaceSize = 1024;
constexpr int kLargeFaceSize = 2048;
// The sky-box parts by face number, and the part's render kind.
constexpr const char* kFaceParts[6] = {"zpos", "xpos", "zneg", "xneg", "ypos", "yneg"};
constexpr int kSkyBoxShaderKind = 61;
// The F1 hint: full for 3 seconds, gone at 5.75.
constexpr float kHintFull = 3.0f;
constexpr float kHintFade = 2.75f;

WalkthroughServices gDefaultServices;
WalkthroughServices* gServices = nullptr;
// The number of tools that hold the render block now; renderBlock_ in each tool keeps its share to
// one.
int gRenderBlock = 0;

Viewport* CurrentViewport() {
  View* view = GetView();
  return view != nullptr ? view->GetViewport() : nullptr;
}

Device* CurrentDevice() {
  View* view = GetView();
  return view != nullptr ? view->GetDevice() : nullptr;
}

void RedrawView() {
  if (View* view = GetView()) view->SetRedraw();
  if (Scene* scene = GetScene()) scene->SetRedraw();
}

// The terrain's plan box; false without a terrain.
bool TerrainBox(BoundingBox& box) {
  const Scene* scene = GetScene();
  const Object* terrain = scene != nullptr ? scene->GetTerrain() : nullptr;
  if (terrain == nullptr) return false;
  box = terrain->GetBounds();
  // Bounds with min beyond max count as no terrain. The clamps in Activate rely on this, since
  // std::clamp needs a lower limit that is not above the upper one.
  return box.min.x <= box.max.x && box.min.z <= box.max.z;
}

// A fresh folder for the face pictures under the custom data: "temp/" and
// the time in seconds. An existing folder of that name may be another
// panorama's (a second program running, or a panorama a moment ago), so
// the next free number is taken rather than deleting it.
QString MakeFaceFolder() {
  const QString base = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (base.isEmpty()) return QString();
  const QString temp = QDir(base).filePath(QStringLiteral("temp"));
  auto stamp = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
  // If 1700000000 is taken, 1700000001 is tried, and so on for 1000 names. The empty string,
  // returned when none is free or the folder cannot be made, leads RenderPanorama to cancel.
  for (int tries = 0; tries < 1000; ++tries, ++stamp) {
    const QString folder = QDir(temp).filePath(QString::number(stamp)) + u'/';
    if (QFileInfo::exists(folder)) continue;
    if (!QDir().mkpath(folder)) return QString();
    return folder;
  }
  return QString();
}

}  // namespace

// ---- Services.

WalkthroughServices::~WalkthroughServices() = default;

bool WalkthroughServices::RenderPanoramaFaces(const Point3& eye, QStringList& files,
                                              const QString& prefix, int renderMode,
                                              int faceSize, ProgressDlg* dialog) {
  View* view = GetView();
  // Without a view this reports failure, which the panorama tool treats as a cancel.
  if (view == nullptr) return false;
  return view->RenderPanoramaFaces(eye, files, prefix, renderMode, faceSize, dialog);
}

void WalkthroughServices::TakeScreenshot() {
  if (View* view = GetView()) view->TakeScreenshot(QString());
}

// There is always an object to return: the default one serves while no replacement is set.
WalkthroughServices& GetWalkthroughServices() {
  return gServices != nullptr ? *gServices : gDefaultServices;
}

// The replacement is not owned here and must stay alive while it is set. Passing back the returned
// pointer, which may be null, restores the former state.
WalkthroughServices* SetWalkthroughServices(WalkthroughServices* services) {
  WalkthroughServices* previous = gServices;
  gServices = services;
  return previous;
}

int ViewRenderBlockCount() { return gRenderBlock; }

// ---- Shared pieces.

Point3 WalkLookDirection(float yaw, float pitch) {
  Matrix4 m;
  m.SetIdentity();
  m.RotateX(pitch);
  m.RotateY(yaw);
  // Rotation keeps the length, so the result is 10 units long and a target built from it lies 10
  // units from the eye.
  return TransformNormal(Point3(0.0f, 0.0f, 10.0f), m);
}

void WalkAnglesOf(const Point3& direction, float& yaw, float& pitch) {
  yaw = AngleInGroundPlanePlus90(direction);
  pitch = ElevationAngle(direction);
}

float WalkHintAlpha(float seconds) {
  if (seconds < kHintFull) return 1.0f;
  // At 4.375 seconds this gives 0.5 and at 5.75 zero. Later it goes below zero, which HintAlpha
  // takes as the sign that the hint is over.
  return 1.0f - (seconds - kHintFull) / kHintFade;
}

bool WalkMouseLook::Move(const QPoint& point, float& yaw, float& pitch, bool still) {
  // With no earlier point there is no distance to measure, so the first move after Reset is just
  // stored and the view does not jump.
  if (point_.x() == kNoPoint) {
    point_ = point;
    return false;
  }
  if (point == point_) return false;
  int dx = point.x() - point_.x();
  int dy = point.y() - point_.y();
  // The differences become zero but the rest still runs, so the point is stored and the cursor is
  // kept near the middle.
  if (still) dx = dy = 0;

  // A refined still picture of the software device stays for small moves:
  // the point is kept, so that small moves add up until one is large
  // enough. A move that counts as none is stored, never added up (it would
  // turn the view later, when the moves count again).
  if (Device* device = CurrentDevice(); !still && device != nullptr && device->IsLowEnd() &&
                                        device->GetStillFramePass() == 2) {
    const int slack = ToolPixels(kRefinedStillSlack);
    if (std::abs(dx) < slack && std::abs(dy) < slack) return false;
    device->DropStillFrame();
  }

  const Settings* settings = GetSettings();
  // Without settings the factor is 0.005 radians per pixel, so 100 pixels turn the view by half a
  // radian.
  const Point2 factors = settings != nullptr ? settings->GetLWViewFactors() : Point2(0.005f, 0.005f);
  const float vertical = settings != nullptr && settings->lwViewInverted ? -factors.y : factors.y;
  yaw = WrapAngle(yaw + static_cast<float>(dx) * factors.x);
  pitch = WrapAngle(pitch + static_cast<float>(dy) * vertical);
  // The limit keeps the look direction from tipping over; PanoramaTool::Update applies the same
  // one to the keys.
  pitch = std::clamp(pitch, -kWalkPitchLimit, kWalkPitchLimit);

  // Back to the middle once the cursor leaves the square around it.
  const View* view = GetView();
  const ScreenRect rect = view != nullptr ? view->GetViewState().viewport : ScreenRect();
  const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  if (std::abs(point.x() - centre.x()) > ToolPixels(kRecentreSlack) ||
      std::abs(point.y() - centre.y()) > ToolPixels(kRecentreSlack)) {
    if (Viewport* viewport = CurrentViewport()) {
      viewport->SetCursorPosClient(ScreenPoint(centre.x(), centre.y()));
    }
    // The stored point jumps along with the cursor. The mouse move that reports the jump then
    // equals point_ and is dropped above, instead of turning the view back.
    point_ = centre;
  } else {
    point_ = point;
  }
  return dx != 0 || dy != 0;
}

void WalkMouseLook::Reset() { point_ = QPoint(kNoPoint, kNoPoint); }

// Puts the cursor where the last counted move left it, so the next move is measured from its true
// position. After Reset there is no such point and nothing happens.
void WalkMouseLook::RestoreCursor() const {
  if (point_.x() == kNoPoint) return;
  if (Viewport* viewport = CurrentViewport()) {
    viewport->SetCursorPosClient(ScreenPoint(point_.x(), point_.y()));
  }
}

WalkHelpPictures::WalkHelpPictures() = default;
WalkHelpPictures::~WalkHelpPictures() = default;

void WalkHelpPictures::Load(const QString& helpPicture) {
  // The name is kept even when there is no application to load the picture from.
  helpName_ = helpPicture;
  App* app = App::Get();
  if (app == nullptr) return;
  if (helpPicture.isEmpty()) {
    // An empty name drops the former help picture; the hint below is loaded either way.
    help_.Release();
  } else {
    help_ = app->Resources().GetTexture(helpPicture, AppResources::kTextureNoMipmaps);
  }
  hint_ = app->Resources().GetTexture(QStringLiteral("data\\ui\\lw_f1help.tga"),
                                      AppResources::kTextureNoMipmaps);
}

void WalkHelpPictures::Release() {
  help_.Release();
  hint_.Release();
}

float WalkHelpPictures::HintAlpha(float seconds) {
  // hintShown_ works as a latch: once the hint has faded out it stays away, whatever time is
  // passed later.
  if (!hintShown_) return 0.0f;
  const float alpha = WalkHintAlpha(seconds);
  if (alpha <= 0.0f) {
    hintShown_ = false;
    return 0.0f;
  }
  return alpha;
}

void WalkHelpPictures::Draw(RenderContext& context, float seconds) {
  const Settings* settings = GetSettings();
  // The help overlay replaces the hint. HintAlpha is not asked meanwhile, but its time runs on: an
  // overlay closed after 4.375 seconds uncovers a hint that is already half faded.
  if (settings != nullptr && settings->lwHelpOverlay) {
    if (Texture* help = help_.Get()) {
      const int w = help->ImageWidth(), h = help->ImageHeight();
      context.DrawImage(help, ScreenRect(0, 0, w, h), ScreenRect(10, 10, 10 + w, 10 + h), 62,
                        0xFFFFFFFFu, true);
    }
    return;
  }
  const float alpha = HintAlpha(seconds);
  Texture* hint = hint_.Get();
  if (alpha <= 0.0f || hint == nullptr) return;
  const View* view = GetView();
  const ScreenRect rect = view != nullptr ? view->GetViewState().viewport : ScreenRect();
  const int w = hint->ImageWidth(), h = hint->ImageHeight();
  // Centred across the viewport: a hint 200 wide in a viewport from 0 to 800 starts at 300.
  const int left = (rect.left + rect.right - w) / 2;
  const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  context.DrawImage(hint, ScreenRect(0, 0, w, h), ScreenRect(left, 20, left + w, 20 + h), 62,
                    (a << 24) | 0x00FFFFFFu, true);
}

// ---- The panorama tool.

PanoramaTool::PanoramaTool(int id, uint32_t serial) : ToolOfKind(id, serial) {
  // Paired with the call in the destructor, so the display is kept awake for the whole life of the
  // tool.
  GetSceneFrame().KeepDisplayAwake(true);
  // Gamma is off while the panorama runs. Only the running value changes,
  // never the stored option: however the program ends meanwhile, the
  // user's option survives.
  if (Settings* settings = GetSettings()) {
    savedGamma_ = settings->gamma;
    settings->gamma = false;
  }
}

PanoramaTool::~PanoramaTool() {
  // During shutdown the resources and the scene are left alone, while the folder and the gamma
  // value are still dealt with.
  const bool shuttingDown = GetAppServices()->IsShuttingDown();
  // The pictures go first (the sky box holds them), then their files.
  skyBox_.Release();
  if (App* app = App::Get(); app != nullptr && !shuttingDown) {
    for (const QString& file : faceFiles_) app->Resources().UnloadTexturesOfFile(file);
  }
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
  if (Settings* settings = GetSettings()) settings->gamma = savedGamma_;
  if (!shuttingDown) {
    if (Scene* scene = GetScene()) {
      std::vector<Object*> objects;
      for (const ControlRef& ref : savedSelection_) {
        // References that no longer yield an object are skipped, so the restored selection may be
        // smaller than the saved one.
        if (Object* object = ref.GetObject()) objects.push_back(object);
      }
      if (!objects.empty()) scene->SelectObjects(objects);
    }
  }
  // Does nothing if the block was already released after the rendering or by Escape; otherwise the
  // count would stay raised after the tool is gone.
  ReleaseRenderBlock();
  pictures_.Release();
  GetSceneFrame().KeepDisplayAwake(false);
}

float PanoramaTool::SinceStart() const {
  return started_ ? static_cast<float>(ToolNowMs() - startMs_) / 1000.0f : 0.0f;
}

void PanoramaTool::HoldRenderBlock() {
  // A second call must not count again, because the release takes off just one.
  if (renderBlock_) return;
  renderBlock_ = true;
  ++gRenderBlock;
}

void PanoramaTool::ReleaseRenderBlock() {
  if (!renderBlock_) return;
  renderBlock_ = false;
  if (gRenderBlock > 0) --gRenderBlock;
  // Reached just when a block was really given up, so repeated releases cause no extra redraws.
  RedrawView();
}

void PanoramaTool::Activate() {
  Tool::Activate();
  const Settings* settings = GetSettings();
  if (settings != nullptr) turnSpeed_ = settings->lwViewTurnSpeed * kDegreesToRadians;
  // Held until the rendering is over, the user leaves with Escape or the tool is destroyed,
  // whichever comes first.
  HoldRenderBlock();

  // The eye: the named walkthrough camera's start, else the view's eye,
  // kept inside the middle 80 % of the terrain.
  const QString cameraName = settings != nullptr ? settings->lwCameraName : QString();
  Point3 eye;
  if (!GetWalkthroughServices().FindWalkthroughCamera(cameraName, eye)) {
    if (const View* view = GetView()) eye = view->GetSlot(view->GetActiveSlot()).eye;
  }
  BoundingBox terrain;
  if (TerrainBox(terrain)) {
    const float w = terrain.max.x - terrain.min.x;
    const float d = terrain.max.z - terrain.min.z;
    // On a terrain from 0 to 1000 the eye stays between 100 and 900, so an eye at 50 moves to 100.
    eye.x = std::clamp(eye.x, terrain.min.x + 0.1f * w, terrain.min.x + 0.9f * w);
    eye.z = std::clamp(eye.z, terrain.min.z + 0.1f * d, terrain.min.z + 0.9f * d);
  }
  eyeSnapshot_ = eye;

  if (Scene* scene = GetScene()) {
    std::vector<Object*> selected;
    scene->CollectSelected(selected, true);
    // The references have to be collected before DeselectAll, as the destructor selects these
    // objects again.
    for (Object* object : selected) savedSelection_.emplace_back(object);
    scene->DeselectAll();
  }
  pictures_.Load(QStringLiteral("data\\ui\\lw_help_panorama.tga"));
  // Drops any earlier cursor point, so the first mouse move sets the reference and does not turn
  // the view.
  look_.Reset();
}

void PanoramaTool::Update() {
  // The rendering pumps the messages: an update meanwhile must not turn the
  // camera the faces are taken with.
  if (rendering_) return;
  const uint32_t now = ToolNowMs();
  // OnMouseMove contains the same start, and whichever runs first sets the times. SinceStart, and
  // with it the hint, counts from here too.
  if (!started_) {
    started_ = true;
    startMs_ = now;
    renderMs_ = now + kRenderDelayMs;
    renderPending_ = true;
  }
  if (renderPending_ && now >= renderMs_) {
    // Cleared before the call so that the faces are rendered once only.
    renderPending_ = false;
    RenderPanorama();
    ReleaseRenderBlock();
  }
  // Tested right after the rendering, so a failed or cancelled one ends the tool in the same
  // update.
  if (cancelled_) {
    ReleaseRenderBlock();
    // The stop replaces this tool: nothing of it may be touched after.
    if (Scene* scene = GetScene()) scene->Walkthrough().StopLivewalk();
    return;
  }
  if (renderPending_) return;

  // The keys turn the view (W and S as the down and up arrows).
  int pitchDirection = 0;
  if (IsKeyDown(kKeyW) || IsKeyDown(kKeyDown)) {
    pitchDirection = 1;
  } else if (IsKeyDown(kKeyUp)) {
    pitchDirection = -1;
  }
  // Tested after the other keys, so S wins when held together with W or the Down arrow. D wins
  // over the left keys in the same way below.
  if (IsKeyDown(kKeyS)) pitchDirection = -1;
  int yawDirection = 0;
  if (IsKeyDown(kKeyA)) {
    yawDirection = -1;
  } else if (IsKeyDown(kKeyRight)) {
    yawDirection = 1;
  } else if (IsKeyDown(kKeyLeft)) {
    yawDirection = -1;
  }
  if (IsKeyDown(kKeyD)) yawDirection = 1;
  if (yawDirection != 0 || pitchDirection != 0) {
    const float step = turnSpeed_ * GetFrameStep();
    yaw_ = WrapAngle(yaw_ + step * static_cast<float>(yawDirection));
    // Held past straight up or down the view would turn over: the keys
    // stop where the mouse does.
    pitch_ = std::clamp(pitch_ + step * static_cast<float>(pitchDirection), -kWalkPitchLimit,
                        kWalkPitchLimit);
  }
  // Runs with no key down as well, so the update that rendered the faces already puts the camera
  // at the eye.
  ApplyCamera();
}

void PanoramaTool::ApplyCamera() {
  View* view = GetView();
  if (view == nullptr) return;
  view->SetCameraEye(eyeSnapshot_, false);
  // Only the target depends on the angles. The eye stays at the point the faces were taken from,
  // as they would not fit the view from anywhere else.
  view->SetCameraTarget(eyeSnapshot_ + WalkLookDirection(yaw_, pitch_), true);
  RedrawView();
}

void PanoramaTool::RenderPanorama() {
  rendering_ = true;
  ProgressDlg dialog(App::Get() != nullptr ? App::Get()->MainWindow() : nullptr);
  // The dialog receives the address of cancelled_, the same flag that the steps below and Update
  // test.
  dialog.Show(platform::LoadString(kIdRenderingPanorama), &cancelled_);

  folder_ = MakeFaceFolder();
  // Failures raise cancelled_ and run on instead of returning, so that rendering_ is cleared at
  // the end. Left set, it would make Update return early for good and the tool would never stop.
  if (folder_.isEmpty()) {
    AppLog("Panorama: no folder for the face pictures");
    cancelled_ = true;
  } else {
    const Settings* settings = GetSettings();
    // A shadow quality of 3 or more gives faces of 2048 with render mode 2, anything lower 1024
    // with mode 1.
    const bool large = settings != nullptr && settings->shadowQuality > 2;
    const QString prefix = folder_ + QStringLiteral("panorama");
    if (!GetWalkthroughServices().RenderPanoramaFaces(
            eyeSnapshot_, faceFiles_, prefix, large ? 2 : 1, large ? kLargeFaceSize : kFaceSize,
            &dialog)) {
      cancelled_ = true;
    }
    // The faces are indexed from 0 to 5 below, so a shorter list must not get that far even if the
    // rendering reported success.
    if (faceFiles_.size() < 6) cancelled_ = true;
  }

  // The cube, each face with its picture.
  if (!cancelled_) {
    ModelSource* source = GetModelSource();
    Model* model = source != nullptr
                       ? source->GetModel(QStringLiteral("data\\skybox\\panorama_skybox.qvm"),
                                          QStringLiteral("panorama"), false)
                       : nullptr;
    skyBox_ = model;
    App* app = App::Get();
    // A missing model does not cancel the panorama; DrawSkyBox then simply draws no cube.
    if (model != nullptr) {
      ModelPartIterator parts(*model);
      while (Part* part = parts.Next()) {
        int face = -1;
        for (int i = 0; i < 6; ++i) {
          // The position in kFaceParts is also the index of the picture: a part named XNEG gives 3
          // and gets faceFiles_[3]. A part with another name keeps -1 and receives the shader kind
          // but no picture.
          if (part->Name().compare(QLatin1String(kFaceParts[i]), Qt::CaseInsensitive) == 0) {
            face = i;
          }
        }
        for (Mesh* mesh : part->Meshes()) {
          mesh->Material().SetShaderKind(kSkyBoxShaderKind, false);
          // Six files were written, face by face.
          if (face >= 0 && app != nullptr) {
            mesh->Material().SetTexture(
                app->Resources().GetTexture(faceFiles_[face], AppResources::kTextureUncompressed),
                false);
          }
        }
      }
    }
  }
  RedrawView();

  if (!cancelled_) {
    const Settings* settings = GetSettings();
    const QString sound = settings != nullptr ? settings->GetAmbientSound(true) : QString();
    // Sound is asked for only after a rendering that was not cancelled, with a volume above zero
    // and a sound name to play.
    if (settings != nullptr && settings->soundVolume > 0 && !sound.isEmpty()) {
      GetWalkthroughServices().PlayAmbientSound(*this, sound);
    }
  }
  rendering_ = false;
}

bool PanoramaTool::OnMouseMove(const QPoint& point) {
  cursor_ = point;
  // A mouse move may come before the first update. It starts the delay in the same way, so the
  // hint time and the rendering time agree.
  if (!started_) {
    started_ = true;
    startMs_ = ToolNowMs();
    renderMs_ = startMs_ + kRenderDelayMs;
    renderPending_ = true;
  }
  // The camera is set only when the move really turned the view; the first move and those held
  // back by the still picture report false.
  if (look_.Move(point, yaw_, pitch_)) ApplyCamera();
  return true;
}

bool PanoramaTool::OnKeyDown(int key) {
  SetKeyDown(key, true);
  Scene* scene = GetScene();
  Settings* settings = GetSettings();
  switch (key) {
    case kKeyEscape:
      if (scene != nullptr) scene->Walkthrough().AbortMovie();
      ReleaseRenderBlock();
      // This comes last because the stop replaces the tool, as in Update; after it only local
      // values are used.
      if (scene != nullptr) scene->Walkthrough().StopLivewalk();
      break;
    case kKeyF1:
      if (settings != nullptr) settings->lwHelpOverlay = !settings->lwHelpOverlay;
      RedrawView();
      break;
    case kKeyF5: {
      // Black-and-white printing is switched off for the screenshot, and the remembered value is
      // put back afterwards.
      const bool printBW = settings != nullptr && settings->printBW;
      if (settings != nullptr) settings->SetPrintBW(false);
      if (Viewport* viewport = CurrentViewport()) viewport->HideViewCursor();
      GetWalkthroughServices().TakeScreenshot();
      // The settings are looked up anew instead of relying on the pointer from before the
      // screenshot.
      if (Settings* again = GetSettings()) again->SetPrintBW(printBW);
      look_.RestoreCursor();
      break;
    }
    default:
      break;
  }
  // Keys count as handled whether or not they have a case here; the turning keys are just recorded
  // above and read by Update.
  return true;
}

bool PanoramaTool::OnKeyUp(int key) {
  SetKeyDown(key, false);
  return true;
}

float PanoramaTool::HintAlphaNow() { return pictures_.HintAlpha(SinceStart()); }

void PanoramaTool::Draw(RenderContext* context) {
  if (context == nullptr) return;
  const Settings* settings = GetSettings();
  if (cancelled_ || renderPending_ || !started_ || (settings != nullptr && settings->lwType == 3)) {
    return;
  }
  // Drawing already queued is finished first, before DrawSkyBox changes the view and projection.
  context->FlushDeferred();
  DrawSkyBox(*context);
  // Offscreen pictures get the cube alone, without the help or the hint over it.
  if (!GetSceneRenderer().IsOffscreen(*context)) {
    pictures_.Draw(*context, SinceStart());
  }
}

void PanoramaTool::DrawSkyBox(RenderContext& context) {
  Model* model = skyBox_.Get();
  if (model == nullptr) return;
  const Settings* settings = GetSettings();
  const float fov = (settings != nullptr ? settings->perspFov : 60.0f) * kDegreesToRadians;
  const ScreenRect rect = CurrentDevice() != nullptr ? CurrentDevice()->GetViewportRect()
                                                     : ScreenRect(0, 0, 1, 1);
  // A viewport of 800 x 600 gives 1.333. A height of zero would divide by zero, so the ratio is 1
  // then.
  const float aspect = rect.Height() > 0
                           ? static_cast<float>(rect.Width()) / static_cast<float>(rect.Height())
                           : 1.0f;
  Matrix4 projection;
  MakePerspectiveMatrix(projection, fov, aspect, View::kPerspNear, View::kPerspFar);
  // Both matrices are copied before the change and put back at the end, so that whatever is drawn
  // next sees the scene's own camera.
  const Matrix4 savedView = context.ViewMatrix();
  const Matrix4 savedProjection = context.ProjectionMatrix();
  // The cube stays around the eye: the view without its translation.
  Matrix4 view = savedView;
  view(3, 0) = view(3, 1) = view(3, 2) = 0.0f;
  const Point2 extent = settings != nullptr ? settings->GetDrawingExtent() : Point2(1.0f, 1.0f);
  // The larger extent scales all three axes, which keeps the shape a cube: 500 and 300 give 500.
  const float scale = std::max(extent.x, extent.y);
  context.SetViewAndProjection(view, projection);
  context.SetupCameraAndLights();
  model->SetRootMatrix(Matrix4::Scaling(scale, scale, scale));
  model->Draw(context);
  context.SetViewAndProjection(savedView, savedProjection);
  // Needed after the matrices are restored just as after they were replaced; otherwise the context
  // would keep the cube's camera setup.
  context.SetupCameraAndLights();
}

// ---- Creator.

void AppendPanoramaToolCreators(std::vector<ControlCreator*>& out) {
  // Static because the list keeps only a pointer to it, which has to remain valid after this
  // function returns.
  static ClassCreator<PanoramaTool> panorama;
  out.push_back(&panorama);
}
