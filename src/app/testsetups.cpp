#include "app/testsetups.h"

#include "app/app.h"
#include "app/testcommands.h"
#include "core/classes.h"
#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "objects/general/accessory.h"
#include "objects/general/picture.h"
#include "objects/general/wallobject.h"
#include "objects/terrain/region.h"
#include "render/devicetexture.h"
#include "render/texture.h"
#include "util/appservices.h"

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

// A test house of the class's defaults over the four corners.
bool SetUpTestHouse(Object& object, const std::array<Point3, 4>& outline) {
  auto* house = dynamic_cast<Building*>(&object);
  if (!house) return false;
  house->InitFromPoints(std::vector<Point3>(outline.begin(), outline.end()),
                        Building::ClassPropList());
  return true;
}

// A window (or door) of the model file at the kind's height above the
// floor; false when the model cannot be had.
bool SetUpWallObject(Object& object, const QString& file, const Point3& position,
                     const TestCommands::TestWallObjectKind& kind) {
  auto* wallObject = dynamic_cast<WallObject*>(&object);
  if (!wallObject) return false;
  wallObject->Setup(file, position, kind.height);
  return wallObject->GetModel() != nullptr;
}

// A house light of the class's defaults with the file as its fixture.
bool SetUpHouseLight(Object& object, const QString& file, const Point3& position,
                     const TestCommands::TestWallObjectKind&) {
  auto* light = dynamic_cast<BuildingLight*>(&object);
  if (!light) return false;
  PropRecordList defaults = BuildingLight::ClassPropList();
  defaults.SetValue(WallObject::kDefaultModelRecord, file);
  light->InitAt(position, defaults);
  return light->GetModel() != nullptr;
}

// The side of a shrunk material tile's texture.
constexpr int kShrunkTextureSize = 128;

// A ground area of the class's defaults over the square, its material the
// picture of the file (shrunk to 128 x 128 in its own format when asked).
// A picture whose size cannot be read is used at its own size.
bool SetUpMaterialTile(Object& object, const std::array<Point3, 4>& outline,
                       const QString& textureFile, bool shrink) {
  auto* region = dynamic_cast<Region*>(&object);
  App* app = App::Get();
  if (!region || !app) return false;
  region->InitFromPoints(std::vector<Point3>(outline.begin(), outline.end()),
                         std::vector<int32_t>(outline.size(), 0));
  Texture* texture = app->Resources().GetTexture(textureFile);
  if (!texture) return false;
  if (shrink) {
    if (DeviceTexture* data = texture->GetD3DTexture()) {
      texture->ResizeTo(kShrunkTextureSize, kShrunkTextureSize, data->Format(),
                        data->LevelCount(), true, 0);
    } else {
      AppLog("Cannot read the size of %s; it is used at its own size",
             textureFile.toUtf8().constData());
    }
  }
  ViewMaterial& material = region->GetMaterial();
  ObjectMaterial& main = material.GetMainMaterial();
  main.SetTexture(texture);
  main.UpdateTransform();
  material.CopyMainTextureToPlan();
  return true;
}

}  // namespace

void InstallTestObjectSetups() {
  TestCommands::RegisterTestObjectSetup(kClassAccessory, &SetUpAccessory);
  TestCommands::RegisterTestObjectSetup(kClassPicture, &SetUpPicture);
  TestCommands::SetTestBuildingSetup(&SetUpTestHouse);
  TestCommands::RegisterTestWallObjectSetup(kClassWindow, &SetUpWallObject);
  TestCommands::RegisterTestWallObjectSetup(kClassDoor, &SetUpWallObject);
  TestCommands::RegisterTestWallObjectSetup(kClassBuildingLight, &SetUpHouseLight);
  TestCommands::SetTestTileSetup(&SetUpMaterialTile);
}

void RemoveTestObjectSetups() {
  TestCommands::UnregisterTestObjectSetup(kClassAccessory);
  TestCommands::UnregisterTestObjectSetup(kClassPicture);
  TestCommands::SetTestBuildingSetup(nullptr);
  TestCommands::RegisterTestWallObjectSetup(kClassWindow, nullptr);
  TestCommands::RegisterTestWallObjectSetup(kClassDoor, nullptr);
  TestCommands::RegisterTestWallObjectSetup(kClassBuildingLight, nullptr);
  TestCommands::SetTestTileSetup(nullptr);
}
