#include "app/testsetups.h"

#include "app/testcommands.h"
#include "core/classes.h"
#include "objects/general/accessory.h"
#include "objects/general/picture.h"

namespace {

// An accessory of the model file at its natural size, standing on the
// ground; false when the model cannot be had.
bool SetUpAccessory(Object& object, const QString& file, const Point3& position,
                    const TestCommands::TestObjectFamily&) {
  auto* accessory = dynamic_cast<Accessory*>(&object);
  if (!accessory) return false;
  accessory->Setup(file, position, Point3(), Point3(), 0.0f, false, true);
  return accessory->GetModel() != nullptr;
}

// A picture of the file at the class's defaults, sized from the file.
bool SetUpPicture(Object& object, const QString& file, const Point3& position,
                  const TestCommands::TestObjectFamily&) {
  auto* picture = dynamic_cast<Picture*>(&object);
  if (!picture) return false;
  picture->InitWithDefaults(position);
  picture->SetTexture(file, true);
  picture->Rebuild();
  return true;
}

}  // namespace

void InstallTestObjectSetups() {
  TestCommands::RegisterTestObjectSetup(kClassAccessory, &SetUpAccessory);
  TestCommands::RegisterTestObjectSetup(kClassPicture, &SetUpPicture);
}

void RemoveTestObjectSetups() {
  TestCommands::UnregisterTestObjectSetup(kClassAccessory);
  TestCommands::UnregisterTestObjectSetup(kClassPicture);
}
