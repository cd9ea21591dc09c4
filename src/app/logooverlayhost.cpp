// The application's side of the logo overlay: the logo settings, what is
// being drawn, and the drawing of the logo under the overlay's own camera.

#include "app/logooverlayhost.h"

#include <memory>

#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/logooverlay.h"
#include "render/device.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"

namespace {

class AppLogoOverlayHost final : public LogoOverlayHost {
 public:
  LogoSettings GetSettings() override {
    LogoSettings out;
    Settings* settings = GetSettings_();
    if (settings == nullptr) return out;
    out.path = settings->GetLogoPath();
    out.sizeScale = settings->GetLogoSize();
    out.edge = settings->GetLogoPosition();
    out.transparency = static_cast<float>(settings->GetLogoPercentage());
    out.visibility = settings->GetLogoDisplayMask();
    return out;
  }

  LogoViewState GetViewState(RenderContext& context) override {
    LogoViewState state;
    const Scene* scene = GetScene();
    state.walkthrough = scene != nullptr && scene->IsWalkthroughRunning();
    state.recordingMovie = scene != nullptr && scene->Walkthrough().IsRecordingMovie();
    const Device* device = GetDevice();
    state.renderingPicture = device != nullptr && device->GetPictureOutput();
    state.viewKind = context.ViewMode();
    state.walkthroughType = GetSceneFrame().GetWalkthroughType();
    state.aspect = context.Aspect() > 0.0f ? context.Aspect() : 1.0f;
    // The overlay is an orthographic layer: the plan camera's depth range
    // holds the symbol wherever the perspective camera's near plane lies.
    state.nearPlane = View::kOrthoNear;
    state.farPlane = View::kOrthoFar;
    return state;
  }

  void DrawLogo(RenderContext& context, CadSymbol& symbol,
                const LogoPlacement& placement) override {
    {
      const Camera camera(placement.view);
      RenderContext overlay(camera, placement.projection, context.ViewportRect(),
                            context.Aspect(), RenderContext::kPassView, nullptr);
      symbol.DrawPlan(overlay, kPlanNoElevation, 1.0f);
      overlay.FlushDeferred();
    }
    context.SetupCameraAndLights();
  }

 private:
  static Settings* GetSettings_() { return ::GetSettings(); }
};

}  // namespace

void InstallLogoOverlay() {
  static AppLogoOverlayHost host;
  // Made once and kept to the end: its symbol belongs to the control table,
  // which deletes it at exit; the symbol is made again when a new design
  // let it go.
  static LogoOverlay* overlay = new LogoOverlay;
  SetLogoOverlayHost(&host);
  SetLogoOverlay(overlay);
}
