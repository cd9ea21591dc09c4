#include "app/calloutviews.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/document.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadole.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/model.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "ui/smallpanels.h"
#include "util/appservices.h"

namespace {

constexpr const char* kMarkerPath = "data\\ui\\camera.qvm";
// The field of view of every callout view, in degrees.
constexpr float kCalloutFov = 60.0f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Print-quality base sizes; the larger from this texture-memory class
// (0x6500000 bytes and more) on.
constexpr int kLargePrintBase = 1024;
constexpr int kSmallPrintBase = 512;
constexpr int kLargeMemoryClass = 1;
// The rounded box's corner radius, of its smaller side.
constexpr float kRoundedCorner = 0.15f;
// The texture options of the picture: none (its alpha is its own, not a
// colour key).
constexpr int kPictureOptions = 0;
// "Rendering..." and "Embedded documents cannot be opened on this system."
constexpr int kIdRendering = 7060;
constexpr int kIdEmbeddingUnavailable = 9990;
// The picture quality of print-quality views (the view's picture passes).
constexpr int kPrintQuality = 1;
// The walkthrough the views are rendered in: medium shadows (none on the
// software device) and the walkthrough type of pictures of labels.
constexpr int kCalloutShadowQuality = 2;
constexpr int kCalloutWalkthroughType = 4;

// The perspective camera put on the callout's eye for one picture, and put
// back afterwards, with the settings the picture changes.
class ViewCameraScope {
 public:
  ViewCameraScope(View& view, const Point3& eye, const Point3& target) : view_(view) {
    savedSlot_ = view_.GetActiveSlot();
    savedCamera_ = view_.GetSlot(View::kSlotPerspective);
    settings_ = GetSettings();
    if (settings_) {
      printBW_ = settings_->printBW;
      fov_ = settings_->perspFov;
      settings_->printBW = false;
      settings_->perspFov = kCalloutFov;
    }
    view_.SetSlotCamera(View::kSlotPerspective, eye, target, true);
    view_.SetActiveSlot(View::kSlotPerspective, true);
    view_.UpdateTransforms();
  }
  ~ViewCameraScope() {
    if (settings_ && settings_ == GetSettings()) {
      settings_->printBW = printBW_;
      settings_->perspFov = fov_;
    }
    view_.SetSlotCamera(View::kSlotPerspective, savedCamera_.eye, savedCamera_.target, true);
    view_.SetActiveSlot(savedSlot_, true);
    view_.UpdateTransforms();
  }
  ViewCameraScope(const ViewCameraScope&) = delete;
  ViewCameraScope& operator=(const ViewCameraScope&) = delete;

 private:
  View& view_;
  int savedSlot_ = View::kSlotPerspective;
  CameraSlot savedCamera_;
  Settings* settings_ = nullptr;
  bool printBW_ = false;
  float fov_ = kCalloutFov;
};

class ProgramCalloutRenderer final : public CalloutRenderer {
 public:
  int PrintBaseSize() const override {
    Device* device = GetDevice();
    if (!device) return kSmallPrintBase;
    if (device->IsLowEnd() || device->VideoMemoryClass() >= kLargeMemoryClass) {
      return kLargePrintBase;
    }
    return kSmallPrintBase;
  }

  bool IsRenderingHighRes() const override {
    const Device* device = GetDevice();
    return device && device->GetPictureOutput();
  }

  std::shared_ptr<PlanPicture> RenderView(const CalloutView& request) override {
    const QImage rendered = request.printQuality ? RenderPrint(request) : RenderPreview(request);
    if (rendered.isNull()) return nullptr;
    const QImage picture = FinishCalloutPicture(rendered, request.boxShape);
    return ToPicture(picture);
  }

  // The views are rendered in the walkthrough, so that they show its
  // shadows: unless it runs already, it is started here (prepare-only, in
  // the window, at medium shadows on a hardware device) and stopped by
  // EndBatch. A walkthrough that does not start fails the batch.
  bool BeginBatch(int count) override {
    cancelled_ = false;
    App* app = App::Get();
    dialog_ = std::make_unique<ProgressDlg>(app ? app->MainWindow() : nullptr);
    dialog_->Show(platform::LoadString(kIdRendering), &cancelled_);
    dialog_->SetRange(count);
    done_ = 0;
    walkthroughStarted_ = false;
    Scene* scene = GetScene();
    if (!scene || scene->IsWalkthroughRunning()) return true;
    Settings* settings = GetSettings();
    if (settings) {
      savedShadowQuality_ = settings->shadowQuality;
      savedFullScreen_ = settings->fullScreenLivewalk;
      savedType_ = settings->lwType;
      const Device* device = GetDevice();
      settings->shadowQuality = device && device->IsLowEnd() ? 0 : kCalloutShadowQuality;
      settings->fullScreenLivewalk = false;
      settings->lwType = kCalloutWalkthroughType;
    }
    settingsSaved_ = settings;
    walkthroughStarted_ = scene->Walkthrough().StartLivewalk(true, dialog_.get());
    if (!walkthroughStarted_) {
      RestoreSettings();
      dialog_.reset();
      return false;
    }
    return true;
  }
  bool IsCancelled() override {
    if (!dialog_) return false;
    dialog_->SetPos(++done_);
    dialog_->PumpMessages();
    return dialog_->IsCanceled() || cancelled_;
  }
  bool EndBatch() override {
    const bool cancelled = dialog_ && (dialog_->IsCanceled() || cancelled_);
    if (walkthroughStarted_) {
      if (Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) {
        scene->Walkthrough().StopLivewalk();
      }
      walkthroughStarted_ = false;
      RestoreSettings();
    }
    dialog_.reset();
    return !cancelled;
  }

  Model* TakeMarker() override {
    App* app = App::Get();
    Model* model = app ? app->Resources().GetModel(QString::fromLatin1(kMarkerPath)) : nullptr;
    if (model) model->AddRef();
    return model;
  }
  void ReleaseMarker(Model* model) override {
    if (model) model->ReleaseRef();
  }

 private:
  // The scene from the eye through the device's off-screen render.
  static QImage RenderPreview(const CalloutView& request) {
    Device* device = GetDevice();
    if (!device) return QImage();
    OffscreenRequest offscreen;
    MakeLookAtMatrix(offscreen.view, request.eye, request.target, Point3(0.0f, 1.0f, 0.0f));
    offscreen.aspect =
        static_cast<float>(request.width) / static_cast<float>(std::max(request.height, 1));
    MakePerspectiveMatrix(offscreen.projection, kCalloutFov * kRadiansPerDegree, offscreen.aspect,
                          View::kPerspNear, View::kPerspFar);
    offscreen.width = request.width;
    offscreen.height = request.height;
    offscreen.clearColour = 0xFF000000u;
    offscreen.draw = [](RenderContext& context) {
      if (Scene* scene = GetScene()) scene->Render(context);
    };
    return device->RenderOffscreen(offscreen, nullptr);
  }

  // The view's picture renderer with the perspective camera on the eye.
  static QImage RenderPrint(const CalloutView& request) {
    View* view = GetView();
    if (!view) return QImage();
    ViewCameraScope camera(*view, request.eye, request.target);
    const Settings* settings = GetSettings();
    const bool gamma = settings != nullptr && settings->gamma;
    return view->RenderHighRes(request.width, request.height, kPrintQuality, nullptr, false, gamma,
                               request.printStyle);
  }

  // The picture as a texture of its own name, as plan pictures are drawn.
  static std::shared_ptr<PlanPicture> ToPicture(const QImage& picture) {
    RenderServices* services = GetRenderServices();
    PlanRenderer* renderer = GetPlanRenderer();
    if (!services || !renderer || picture.isNull()) return nullptr;
    const QString name = platform::CFormat("$$$CadLabel%u", GetAppServices()->NextRunningNumber());
    const int side = picture.width();
    Texture* texture = services->GetBlankTexture(name, side, side, 0, kFormatA8R8G8B8);
    DeviceTexture* pixels = texture ? texture->GetD3DTexture() : nullptr;
    uint8_t* bits = pixels ? pixels->MutableBits(0) : nullptr;
    if (!bits) {
      AppLog("Could not make the texture %s for a 3D label", name.toUtf8().constData());
      return nullptr;
    }
    const int rows = std::min(side, pixels->Height(0));
    const int columns = std::min(side, pixels->Width(0));
    for (int y = 0; y < rows; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
      auto* out = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pixels->Pitch(0));
      std::copy(in, in + columns, out);
    }
    texture->SetHasAlpha(true);
    texture->RebuildMipmaps();
    return renderer->LoadPicture(name, kPictureOptions);
  }

  // The walkthrough settings as they were before the batch started it.
  void RestoreSettings() {
    Settings* settings = settingsSaved_;
    settingsSaved_ = nullptr;
    if (!settings || settings != GetSettings()) return;
    settings->shadowQuality = savedShadowQuality_;
    settings->fullScreenLivewalk = savedFullScreen_;
    settings->lwType = savedType_;
  }

  std::unique_ptr<ProgressDlg> dialog_;
  bool cancelled_ = false;
  int done_ = 0;
  bool walkthroughStarted_ = false;
  Settings* settingsSaved_ = nullptr;
  int savedShadowQuality_ = 0;
  bool savedFullScreen_ = false;
  int savedType_ = 0;
};

// The message of a verb or an embedding that cannot run here.
class ProgramDocumentHooks final : public DocumentHooks {
 public:
  void ShowEmbeddingUnavailable() override {
    DocumentHooks::ShowEmbeddingUnavailable();
    GetSceneFrame().MessageBox(kIdEmbeddingUnavailable, QString(),
                               platform::kMbOk | platform::kMbIconWarning);
  }
};

ProgramCalloutRenderer& TheRenderer() {
  static ProgramCalloutRenderer renderer;
  return renderer;
}

ProgramDocumentHooks& TheHooks() {
  static ProgramDocumentHooks hooks;
  return hooks;
}

}  // namespace

QImage FinishCalloutPicture(const QImage& rendered, int boxShape) {
  if (rendered.isNull()) return QImage();
  const int width = rendered.width();
  const int height = rendered.height();
  QImage shaped(width, height, QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  {
    QPainter painter(&shaped);
    QPainterPath path;
    const QRectF box(0.0, 0.0, width, height);
    if (boxShape == Cad3DLabel::kEllipse) {
      path.addEllipse(box);
    } else if (boxShape == Cad3DLabel::kRoundedRectangle) {
      const double radius = kRoundedCorner * std::min(width, height);
      path.addRoundedRect(box, radius, radius);
    } else {
      path.addRect(box);
    }
    painter.setClipPath(path);
    painter.drawImage(0, 0, rendered.convertToFormat(QImage::Format_RGB32));
  }
  const int side = std::max(width, height);
  return shaped.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

void InstallCalloutViews() {
  if (GetCalloutRenderer() != &TheRenderer()) SetCalloutRenderer(&TheRenderer());
  if (GetDocumentHooks() != &TheHooks()) SetDocumentHooks(&TheHooks());
  // "Preview..." renders the selected callouts at print quality.
  SetLabelPreviewer([](const std::vector<Object*>& labels) { Cad3DLabel::RenderViews(labels); });
  // "Edit..." and "Open...": the item's verbs, refused here with a message.
  SetEmbeddedVerbRunner([](Object& object, int verb) {
    if (auto* embedded = dynamic_cast<CadOle*>(&object)) embedded->RunVerb(verb);
  });
}

void UninstallCalloutViews() {
  SetLabelPreviewer(nullptr);
  SetEmbeddedVerbRunner(nullptr);
  if (GetDocumentHooks() == &TheHooks()) SetDocumentHooks(nullptr);
  if (GetCalloutRenderer() == &TheRenderer()) SetCalloutRenderer(nullptr);
}
