#include "app/appenvironment.h"

#include "core/scenehooks.h"
#include "objects/general/accessory.h"

namespace {

class AppSceneEnvironment : public SceneEnvironment {
 public:
  // Placement snaps a new accessory to the snap points of the accessories
  // already in the design: the scene reads each one's model through here.
  bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                         Matrix4& transform) override {
    return GetAccessorySnapModel(accessory, fileName, bounds, transform);
  }
};

AppSceneEnvironment& TheEnvironment() {
  static AppSceneEnvironment environment;
  return environment;
}

}  // namespace

void InstallAppSceneEnvironment() {
  if (&GetSceneEnvironment() != &TheEnvironment()) SetSceneEnvironment(&TheEnvironment());
}

void RemoveAppSceneEnvironment() {
  if (&GetSceneEnvironment() == &TheEnvironment()) SetSceneEnvironment(nullptr);
}
