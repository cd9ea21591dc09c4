#pragma once
// The scene as objects see it around a walkthrough: an object list that is
// the scene's object array (SceneObjectIterator walks it), two layers of
// which layer 1 is hidden (to hide objects with), the perspective view, and
// a walkthrough that runs while the test says so (`walkthrough`).
// Registered for its life. The test empties the list (DeleteAll) while its
// control table is still current.

#include <vector>

#include "core/objectiterator.h"
#include "core/sceneobjectlist.h"
#include "support/stubobjectscene.h"

class WalkthroughScene : public StubObjectScene {
 public:
  static constexpr int kHiddenLayer = 1;

  WalkthroughScene() {
    layerCount = 2;
    hiddenLayer = kHiddenLayer;
    viewKind = kObjectViewPerspective;
    previousArray_ = SetSceneObjectArray(&list.UpdateOrder());
  }
  ~WalkthroughScene() override { SetSceneObjectArray(previousArray_); }

  SceneObjectList list;

 private:
  const std::vector<Object*>* previousArray_ = nullptr;
};
