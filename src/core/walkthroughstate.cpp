/*
 * Answers whether a walkthrough runs; the first function combines scene and application, while the
 * second asks the application only without a scene.
 */
#include "core/walkthroughstate.h"

#include "core/object.h"
#include "util/appservices.h"

bool WalkthroughRunningInSceneOrApp() {
  if (const ObjectScene* scene = GetObjectScene(); scene && scene->IsWalkthroughRunning()) {
    return true;
  }
  return GetAppServices()->IsWalkthroughRunning();
}

bool WalkthroughRunningInScene() {
  if (const ObjectScene* scene = GetObjectScene()) return scene->IsWalkthroughRunning();
  return GetAppServices()->IsWalkthroughRunning();
}
