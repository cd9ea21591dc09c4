#include "app/testcommands.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <map>

#include "app/app.h"
#include "app/appwin.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "util/appservices.h"

namespace TestCommands {
namespace {

constexpr int kIdSaveChanges = 6205;
constexpr int kRowLimit = 3000;

constexpr const char16_t* kColumnFolders[] = {u"data\\column\\"};
constexpr const char16_t* kFountainFolders[] = {u"data\\fountain\\"};
constexpr const char16_t* kLightFolders[] = {u"data\\light\\"};
constexpr const char16_t* kPictureFolders[] = {u"data\\picture\\"};
constexpr const char16_t* kPlantModelFolders[] = {
    u"data\\plant\\", u"data\\plant2\\", u"data\\plant3\\", u"data\\shrub\\",
    u"data\\shrub2\\", u"data\\tree\\",  u"data\\tree2\\"};
constexpr const char16_t* kPlantPictureFolders[] = {u"data\\plant_picture\\"};
constexpr const char16_t* kPlantPicture2Folders[] = {u"data\\plant_picture2\\"};
constexpr const char16_t* kPlantPicture3Folders[] = {u"data\\plant_picture3\\"};
constexpr const char16_t* kRockFolders[] = {u"data\\rock\\model\\"};
constexpr const char16_t* kWaterfallFolders[] = {u"data\\waterfall\\"};
constexpr const char16_t* kPoolAccessoryFolders[] = {u"data\\pool\\accessory\\"};
constexpr const char16_t* kPoolLightFolders[] = {u"data\\Pool\\Light\\"};
constexpr const char16_t* kRoadAccessoryFolders[] = {u"data\\road\\accessory\\"};
constexpr const char16_t* kStreetLightFolders[] = {u"data\\road\\light\\"};
constexpr const char16_t* kPartFolders[] = {u"data\\part\\"};
constexpr const char16_t* kSymbolFolders[] = {u"data\\symbol\\plant\\", u"data\\symbol\\other\\"};

constexpr TestObjectFamily kFamilies[] = {
    {1205, "Columns", "Column", kClassColumn, "Column", kColumnFolders, 48, kRowLimit, true, 0},
    {1207, "Fountains", "Fountain", kClassFountain, "Fountain", kFountainFolders, 96, kRowLimit,
     false, 0},
    {1209, "Landscape lights", "Light", kClassLight, "Light", kLightFolders, 60, kRowLimit, false,
     0},
    {1210, "Pictures", "Picture", kClassPicture, "Picture", kPictureFolders, 96, kRowLimit, false,
     0},
    {1211, "Plant models", "Plant", kClassPlant, "PlantModel", kPlantModelFolders, 96, kRowLimit,
     false, 0},
    {1248, "Plant pictures (orig)", "Plant", kClassPlant, "PlantPicture", kPlantPictureFolders,
     96, kRowLimit, false, 0},
    {1249, "Plant pictures (v4)", "Plant", kClassPlant, "PlantPicture", kPlantPicture2Folders, 96,
     kRowLimit, false, 0},
    {1251, "Plant pictures (v6)", "Plant", kClassPlant, "PlantPicture", kPlantPicture3Folders, 96,
     kRowLimit, false, 0},
    {1215, "Rocks", "Rock", kClassRock, "Rock", kRockFolders, 96, kRowLimit, false, 0},
    {1220, "Waterfalls", "Waterfall", kClassWaterfall, "Waterfall", kWaterfallFolders, 120,
     kRowLimit, false, 0},
    {1229, "Pool accessories", "PoolAccessory", kClassPoolAccessory, "PoolAccessory",
     kPoolAccessoryFolders, 120, kRowLimit, false, 0},
    {1230, "Pool lights", "PoolLight", kClassPoolLight, "PoolLight", kPoolLightFolders, 60,
     kRowLimit, false, 0},
    {8451, nullptr, "RoadAccessory", kClassRoadAccessory, "RoadAccessory", kRoadAccessoryFolders,
     120, kRowLimit, false, 0},
    {8452, nullptr, "StreetLight", kClassStreetLight, "StreetLight", kStreetLightFolders, 60,
     kRowLimit, false, 0},
    {1250, nullptr, "PartObj", kClassPartObj, "PartObj", kPartFolders, 48, kRowLimit, true, 0},
    {1247, nullptr, "CadSymbol", kClassCadSymbol, "Symbol", kSymbolFolders, 96, 2400, false, 80},
};

// Test commands whose dialogs or routines are not part of this build: the
// accessories (their dialog and categories), the material and opening
// tests, the preview rebuilds (the preview manager) and the logo dialog.
constexpr int kUnbuiltCommands[] = {kCreateAccessories, 1206, 1208, 1212, 1213, 1214,
                                    1216, 1219, 1221, kDeckStylePreviews,
                                    kFenceStylePreviews, kLogoDialog};

std::map<int, TestObjectSetup>& Setups() {
  static std::map<int, TestObjectSetup> setups;
  return setups;
}

CrashTrigger& Trigger() {
  static CrashTrigger trigger;
  return trigger;
}

RangeQuestion& Question() {
  static RangeQuestion question;
  return question;
}

bool InWalkthrough() {
  const AppServices* services = GetAppServices();
  return services && services->IsWalkthroughRunning();
}

// The stand-in of the range dialog: the first and then the last index.
bool AskRange(QWidget* parent, const QString& label, int count, int& first, int& last) {
  if (const RangeQuestion& question = Question()) return question(parent, label, count, first, last);
  const QString title = QStringLiteral("Create %1 Objects").arg(label);
  bool ok = false;
  first = QInputDialog::getInt(parent, title, QStringLiteral("Start index:"), 0, 0, count - 1, 1,
                               &ok);
  if (!ok) return false;
  last = QInputDialog::getInt(parent, title, QStringLiteral("End index:"), count - 1, first,
                              count - 1, 1, &ok);
  return ok;
}

struct WaitCursor {
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

bool IsClassBuilt(int classId) {
  const App* app = App::Get();
  return app && app->IsClassBuilt(classId);
}

}  // namespace

std::span<const TestObjectFamily> TestObjectFamilies() { return kFamilies; }

const TestObjectFamily* FindTestObjectFamily(int command) {
  for (const TestObjectFamily& family : kFamilies) {
    if (family.command == command) return &family;
  }
  return nullptr;
}

void StepTestObjectPosition(Point3& position, int spacing, int rowLimit) {
  position.x += static_cast<float>(spacing);
  if (position.x > static_cast<float>(rowLimit)) {
    position.x = 0.0f;
    position.z += static_cast<float>(spacing);
  }
}

void RegisterTestObjectSetup(int classId, TestObjectSetup setup) {
  if (setup) {
    Setups()[classId] = std::move(setup);
  } else {
    Setups().erase(classId);
  }
}

void UnregisterTestObjectSetup(int classId) { Setups().erase(classId); }

CrashTrigger SetCrashTrigger(CrashTrigger trigger) {
  CrashTrigger previous = std::move(Trigger());
  Trigger() = std::move(trigger);
  return previous;
}

RangeQuestion SetRangeQuestion(RangeQuestion question) {
  RangeQuestion previous = std::move(Question());
  Question() = std::move(question);
  return previous;
}

bool Handles(int id) {
  if (id == kForceCrash || FindTestObjectFamily(id)) return true;
  for (int unbuilt : kUnbuiltCommands) {
    if (unbuilt == id) return true;
  }
  return false;
}

bool IsAvailable(int id) {
  if (id == kForceCrash) return true;
  const TestObjectFamily* family = FindTestObjectFamily(id);
  return family && IsClassBuilt(family->classId) && Setups().count(family->classId) > 0;
}

void Run(int id, AppWin& frame) { Run(id, static_cast<QWidget*>(&frame)); }

void Run(int id, QWidget* frame) {
  if (!IsAvailable(id)) return;
  if (id == kForceCrash) {
    ForceCrash();
    return;
  }
  if (const TestObjectFamily* family = FindTestObjectFamily(id)) CreateTestObjects(*family, frame);
}

void ForceCrash() {
  if (InWalkthrough()) return;
  const int answer = platform::ShowMessageBox(
      QStringLiteral("Are you sure you want to force a crash dump?"), QStringLiteral("Warning!"),
      platform::kMbYesNo | platform::kMbIconError);
  if (answer != platform::kIdYes) return;
  if (Scene* scene = GetScene(); scene && !scene->QuerySaveChanges(kIdSaveChanges)) return;
  AppLog("CrashTest: Forcing a crash");
  if (const CrashTrigger& trigger = Trigger()) {
    trigger();
    return;
  }
  std::raise(SIGSEGV);
}

int CreateTestObjects(const TestObjectFamily& family, QWidget* parent) {
  Scene* scene = GetScene();
  ControlTable* table = ControlTable::Current();
  if (!scene || !table || InWalkthrough()) return 0;
  if (!scene->QuerySaveChanges(kIdSaveChanges)) return 0;
  scene->NewDocument();

  QStringList files;
  StdFileMgr disk;
  FileMgr* fileMgr = GetSuperFileMgr();
  if (!fileMgr) fileMgr = &disk;
  for (const char16_t* folder : family.folders)
    fileMgr->ListFilesContaining(QString(), QString::fromUtf16(folder), files);
  if (files.isEmpty()) {
    AppLog("No files for %s objects", family.label);
    return 0;
  }

  int first = 0;
  int last = static_cast<int>(files.size()) - 1;
  if (!family.allFiles) {
    if (!AskRange(parent, QString::fromLatin1(family.label), static_cast<int>(files.size()),
                  first, last))
      return 0;
    first = std::clamp(first, 0, static_cast<int>(files.size()) - 1);
    last = std::clamp(last, first, static_cast<int>(files.size()) - 1);
  }

  const auto setup = Setups().find(family.classId);
  WaitCursor wait;
  Point3 position(0.0f, 0.0f, 0.0f);
  int created = 0;
  for (int i = first; i <= last; ++i) {
    const QString& file = files[i];
    Control* control = table->CreateControlByName(QString::fromLatin1(family.className));
    Object* object = control && control->IsObject() ? static_cast<Object*>(control) : nullptr;
    if (!object) {
      if (control) table->DestroyControl(control);
      AppLog("Cannot create a %s", family.className);
      return created;
    }
    if (setup != Setups().end() && !setup->second(*object, file, position, family)) {
      AppLog("Cannot set up a %s from %s", family.className, file.toUtf8().constData());
      table->DestroyControl(object);
    } else {
      scene->QueueReorder(*object);
      ++created;
    }
    StepTestObjectPosition(position, family.spacing, family.rowLimit);
  }
  return created;
}

}  // namespace TestCommands
