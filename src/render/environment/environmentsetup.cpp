/*
 * Connects the walkthrough's effects to the layers that use them and lists the control creators
 * for registration. Install registers the services once, guarded by a flag; Remove takes them back
 * in reverse order and clears the flag, so a later Install works again.
 */
#include "render/environment/environmentsetup.h"

#include "render/environment/accessoryeffects.h"
#include "render/environment/effect.h"
#include "render/environment/effectcopies.h"
#include "render/environment/fireeffect.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightbake.h"
#include "render/environment/particleemitter.h"
#include "render/environment/skybox.h"
#include "render/environment/soundeffect.h"
#include "render/environment/waterfeatureeffects.h"
#include "render/environment/watersheeteffects.h"
#include "render/environment/waterrippleemitter.h"
#include "render/environment/watercopies.h"
#include "render/scenerenderers.h"

namespace {

bool gInstalled = false;

// Looks the effect list up at draw time, so the registered function pointer holds no state of its
// own.
void DrawSceneEffects(RenderContext& context) { GetSceneEffectList().Draw(context); }

}  // namespace

std::vector<ControlCreator*> WalkthroughEnvironmentCreators() {
  return {GetCreatorEffect(),          GetCreatorFireEffect(),  GetCreatorLightEffect(),
          GetCreatorParticleEmitter(), GetCreatorSoundEffect(), GetCreatorWaterRippleEmitter(),
          GetCreatorLMapMgr(),         GetCreatorSkybox(),      GetCreatorLWFireEffect(),
          GetCreatorLWParticleEmitter(), GetCreatorLWWaterFlow()};
}

void InstallWalkthroughEnvironment() {
  if (gInstalled) return;
  gInstalled = true;
  RegisterAccessoryPartEffects();
  RegisterWalkthroughLights();
  RegisterLightmapData();
  RegisterWaterSheetEffects();
  RegisterWaterFeatureEffects();
  RegisterSceneSoundEffects();
  SetWalkthroughEffectDrawer(&DrawSceneEffects);
}

void RemoveWalkthroughEnvironment() {
  if (!gInstalled) return;
  gInstalled = false;
  // Setting the drawer returns the previous one. Clearing first and comparing afterwards shows
  // whether another drawer had taken our place; if so, it is put back.
  const WalkthroughEffectDrawer drawer = SetWalkthroughEffectDrawer(nullptr);
  if (drawer != &DrawSceneEffects) SetWalkthroughEffectDrawer(drawer);
  UnregisterSceneSoundEffects();
  UnregisterWaterFeatureEffects();
  UnregisterWaterSheetEffects();
  UnregisterWalkthroughLights();
  UnregisterAccessoryPartEffects();
}
