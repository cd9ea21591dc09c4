/*
 * Builds test designs that hold one object per library file, so that a whole family of columns,
 * plants, textures or windows can be looked at together. Run checks IsAvailable and hands a
 * command to the creator of its kind, which starts a new design, lists the files, asks for a range
 * or category where needed and lays the objects out in rows. The set-up hooks registered by class
 * id fill in each object, and other hooks can take the place of the questions and the crash. The
 * two dialogs at the end remember their choices in the profile.
 */
#include "app/testcommands.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <csignal>
#include <map>

#include "app/app.h"
#include "app/appwin.h"
#include "app/progressdlg.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "ui/logodlg.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/strings.h"

namespace TestCommands {
namespace {

constexpr int kIdSaveChanges = 6205;
// The usual value of x beyond which a family's row ends; the CAD symbols use 2400 instead.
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
constexpr const char16_t* kAccessoryFolders[] = {u"data\\accessory\\"};

// Set-ups are looked up by class id, not by command. The plant models and the three plant picture
// families all use kClassPlant, so one registered set-up serves all four and has to tell them
// apart by the family it is passed.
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

// "Create Accessories" asks for a category instead of a range, so it is
// not among the families the commands look up.
constexpr TestObjectFamily kAccessoryFamily = {
    TestCommands::kCreateAccessories, nullptr, "Accessory", kClassAccessory, "Accessory",
    kAccessoryFolders, 96, kRowLimit, true, 0};

// The folders are one string that CreateTestMaterials splits at commas, as the wall materials with
// their two folders show. A folder name must therefore not contain a comma.
constexpr TestMaterialCommand kMaterialCommands[] = {
    {1212, "Region materials", u"data\\region\\"},
    {1213, "Retaining wall materials", u"data\\retwall\\"},
    {1214, "Rock materials", u"data\\rock\\"},
    {1216, "Roof materials", u"data\\building\\roof\\"},
    {1219, "Wall materials", u"data\\building\\wall\\,data\\retwall\\"},
};

constexpr TestWallObjectKind kWallObjectKinds[] = {
    {1221, "Windows", "Window", kClassWindow, u"data\\building\\window\\", 12.0f, 36.0f},
    {1206, "Doors", "Door", kClassDoor, u"data\\building\\door\\", 12.0f, 2.0f},
    {1208, "House lights", "BuildingLight", kClassBuildingLight, u"data\\building\\light\\",
     120.0f, 0.0f},
};

// Test commands whose services are not part of this build: the preview
// rebuilds (the preview manager).
constexpr int kUnbuiltCommands[] = {kDeckStylePreviews, kFenceStylePreviews};

constexpr char16_t kProfileSection[] = u"Settings";
constexpr char16_t kAccessoryCategoryKey[] = u"TESTACC_CATEGORY";
constexpr float kTileSize = 48.0f;
// The distance from one tile's start to the next one's. With tiles of 48 this leaves a gap of 12
// between neighbours, both along a row and between rows.
constexpr float kTileStep = 60.0f;
constexpr float kTileRowLimit = 3000.0f;

// The program-wide hooks, one of each type.
template <class T>
T& Hook() {
  // There is one slot per type, so two hooks with the same signature would share it and overwrite
  // each other; each new hook needs a type of its own. As a local static the slot is built on
  // first use, so a set-up may be registered during static initialisation in any order.
  static T hook;
  return hook;
}

// Installs a hook and returns the one it replaces.
template <class T>
T ReplaceHook(T hook) {
  // The caller gets the old hook back and can restore it later by setting it again.
  T previous = std::move(Hook<T>());
  Hook<T>() = std::move(hook);
  return previous;
}

std::map<int, TestObjectSetup>& Setups() { return Hook<std::map<int, TestObjectSetup>>(); }
std::map<int, TestWallObjectSetup>& WallSetups() {
  return Hook<std::map<int, TestWallObjectSetup>>();
}
CrashTrigger& Trigger() { return Hook<CrashTrigger>(); }

// A class's set-up; an empty one removes it.
template <class Setup>
void RegisterSetup(std::map<int, Setup>& setups, int classId, Setup setup) {
  if (setup) {
    setups[classId] = std::move(setup);
  } else {
    setups.erase(classId);
  }
}
RangeQuestion& Question() { return Hook<RangeQuestion>(); }
CategoryQuestion& AccessoryQuestion() { return Hook<CategoryQuestion>(); }
TestTileSetup& TileSetup() { return Hook<TestTileSetup>(); }
TestBuildingSetup& BuildingSetup() { return Hook<TestBuildingSetup>(); }

const TestMaterialCommand* FindMaterialCommand(int command) {
  for (const TestMaterialCommand& entry : kMaterialCommands) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

const TestWallObjectKind* FindWallObjectKind(int command) {
  for (const TestWallObjectKind& kind : kWallObjectKinds) {
    if (kind.command == command) return &kind;
  }
  return nullptr;
}

int ReadInt(const QString& text) {
  // Clamped before the cast, because a value outside int would otherwise change: 5000000000
  // becomes INT_MAX, which the dialog's CorrectRange then cuts down to the last index.
  return static_cast<int>(std::clamp<long long>(platform::ParseCInteger(text), INT_MIN, INT_MAX));
}

bool InWalkthrough() {
  const AppServices* services = GetAppServices();
  // Without application services no walkthrough counts as running, so the commands are not
  // blocked.
  return services && services->IsWalkthroughRunning();
}

// The range of count files (at least one) to make objects of, kept within
// the files; false for Cancel.
bool AskRange(QWidget* parent, const QString& label, int count, int& first, int& last) {
  // Both ends are set here before anything is asked, so callers need not initialise them, and a
  // question hook that leaves them alone gets the whole range.
  first = 0;
  last = count - 1;
  if (const RangeQuestion& question = Question()) {
    if (!question(parent, label, count, first, last)) return false;
  } else {
    CreateTestObjDlg dialog(parent, label, count);
    if (dialog.exec() != QDialog::Accepted) return false;
    first = dialog.GetStart();
    last = dialog.GetEnd();
  }
  // The hook's answer is not trusted to lie within the files, which the callers index directly.
  // With 10 files, an answer of 12 to 3 becomes 9 to 9: first is cut to 9, and last may not fall
  // below it. A count of zero would give std::clamp an upper bound below its lower one, so callers
  // return earlier when the list is empty.
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  return true;
}

// Asks to save a modified design and starts a new one; false when there is
// no design, the walkthrough runs or the question was cancelled.
bool StartNewTestDesign(Scene*& scene, ControlTable*& table) {
  scene = GetScene();
  table = ControlTable::Current();
  if (!scene || !table || InWalkthrough()) return false;
  // This comes before NewDocument so that Cancel leaves the current design as it was. Once it has
  // passed, the new design stays, even if the later range question is cancelled or no files are
  // found.
  if (!scene->Document().QuerySaveChanges(kIdSaveChanges)) return false;
  scene->Document().NewDocument();
  return true;
}

// Prefers the program's file manager and falls back to the caller's own. The result may refer to
// the argument, so the caller's StdFileMgr has to live as long as the reference is used.
FileMgr& ListingFileMgr(StdFileMgr& disk) {
  FileMgr* fileMgr = GetSuperFileMgr();
  return fileMgr ? *fileMgr : disk;
}

// A new object of the class, or null (logged).
Object* CreateObjectNamed(ControlTable& table, const char* className) {
  Control* control = table.CreateControlByName(QString::fromLatin1(className));
  // The cast is valid only because IsObject was asked first. A control of another kind is given
  // back to the table, so nothing is left behind when null is returned.
  if (control && control->IsObject()) return static_cast<Object*>(control);
  if (control) table.DestroyControl(control);
  AppLog("Cannot create a %s", className);
  return nullptr;
}

// The corners run around the outline on the ground (y is 0), starting at x, z and going along x
// first. For x 48, z 0 and a size of 48 by 48 they are (48, 0), (96, 0), (96, 48) and (48, 48).
std::array<Point3, 4> Rectangle(float x, float z, float width, float depth) {
  return {Point3(x, 0.0f, z), Point3(x + width, 0.0f, z), Point3(x + width, 0.0f, z + depth),
          Point3(x, 0.0f, z + depth)};
}

// Qt keeps override cursors on a stack, so each set needs its own restore. Tying the pair to a
// scope restores the cursor on the early returns and breaks of the creation loops too.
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

// The limit itself still belongs to the row. With a spacing of 96 and a limit of 3000, x runs from
// 0 to 2976, which is 32 objects, and the next step to 3072 wraps to x 0 and moves z on by 96.
// With a spacing of 120 the object at exactly 3000 stays in the row.
void StepTestObjectPosition(Point3& position, int spacing, int rowLimit) {
  position.x += static_cast<float>(spacing);
  if (position.x > static_cast<float>(rowLimit)) {
    position.x = 0.0f;
    position.z += static_cast<float>(spacing);
  }
}

void RegisterTestObjectSetup(int classId, TestObjectSetup setup) {
  RegisterSetup(Setups(), classId, std::move(setup));
}

void UnregisterTestObjectSetup(int classId) { Setups().erase(classId); }

// An empty trigger brings back the default, which is raising SIGSEGV.
CrashTrigger SetCrashTrigger(CrashTrigger trigger) { return ReplaceHook(std::move(trigger)); }

// With an empty question AskRange shows CreateTestObjDlg again. A hook gets first and last by
// reference and returns false for Cancel.
RangeQuestion SetRangeQuestion(RangeQuestion question) { return ReplaceHook(std::move(question)); }
CategoryQuestion SetCategoryQuestion(CategoryQuestion question) {
  return ReplaceHook(std::move(question));
}

// Tells whether the id belongs to this module at all, including commands that cannot run here.
// IsAvailable decides whether it can run now, so a preview command is handled but has no effect.
bool Handles(int id) {
  if (id == kForceCrash || id == kLogoDialog || id == kCreateAccessories ||
      FindTestObjectFamily(id) || FindMaterialCommand(id) || FindWallObjectKind(id))
    return true;
  for (int unbuilt : kUnbuiltCommands) {
    if (unbuilt == id) return true;
  }
  return false;
}

// An object command needs both its class in the build and a registered set-up, since without the
// set-up an object would not receive its file. The answer can change as hooks are registered or
// removed.
bool IsAvailable(int id) {
  if (id == kForceCrash || id == kLogoDialog) return true;
  if (id == kCreateAccessories)
    return IsClassBuilt(kClassAccessory) && Setups().count(kClassAccessory) > 0;
  if (const TestObjectFamily* family = FindTestObjectFamily(id))
    return IsClassBuilt(family->classId) && Setups().count(family->classId) > 0;
  if (FindMaterialCommand(id)) return IsClassBuilt(kClassRegion) && TileSetup() != nullptr;
  if (const TestWallObjectKind* kind = FindWallObjectKind(id)) {
    // Wall objects stand on houses made for them, so the building class and its set-up are needed
    // as well as the object's own.
    return IsClassBuilt(kind->classId) && IsClassBuilt(kClassBuilding) &&
           WallSetups().count(kind->classId) > 0 && BuildingSetup() != nullptr;
  }
  return false;
}

void Run(int id, AppWin& frame) { Run(id, static_cast<QWidget*>(&frame)); }

void Run(int id, QWidget* frame) {
  // The creators rely on this check for their classes and hooks, so a menu command that is
  // disabled but still arrives does nothing.
  if (!IsAvailable(id)) return;
  if (id == kForceCrash) {
    ForceCrash();
  } else if (id == kLogoDialog) {
    LogoDlg::Run(frame);
  } else if (id == kCreateAccessories) {
    CreateTestAccessories(frame);
  } else if (const TestObjectFamily* family = FindTestObjectFamily(id)) {
    CreateTestObjects(*family, frame);
  } else if (const TestMaterialCommand* materials = FindMaterialCommand(id)) {
    CreateTestMaterials(QString::fromUtf16(materials->folders), frame);
  } else if (const TestWallObjectKind* kind = FindWallObjectKind(id)) {
    CreateTestWallObjects(*kind, frame);
  }
}

void ForceCrash() {
  if (InWalkthrough()) return;
  const int answer = platform::ShowMessageBox(
      QStringLiteral("Are you sure you want to force a crash dump?"), QStringLiteral("Warning!"),
      platform::kMbYesNo | platform::kMbIconError);
  if (answer != platform::kIdYes) return;
  // A modified design can still be saved here, and cancelling that question calls the crash off.
  // Without a scene there is nothing to save and the crash goes ahead.
  if (Scene* scene = GetScene(); scene && !scene->Document().QuerySaveChanges(kIdSaveChanges)) {
    return;
  }
  // Logged before the trigger so that the log shows the crash was asked for.
  AppLog("CrashTest: Forcing a crash");
  if (const CrashTrigger& trigger = Trigger()) {
    // A trigger that returns ends the command normally; the signal below is raised only when no
    // trigger is set.
    trigger();
    return;
  }
  std::raise(SIGSEGV);
}

namespace {

// One object of the family per file from first to last, in rows, in the
// new design; an object that cannot be set up is dropped and its place
// stays empty. Returns the objects made.
int PlaceTestObjects(const TestObjectFamily& family, const QStringList& files, int first, int last,
                     Scene& scene, ControlTable& table) {
  // The iterator is used for the whole loop, so a set-up must not unregister its own class while
  // it runs.
  const auto setup = Setups().find(family.classId);
  WaitCursor wait;
  Point3 position(0.0f, 0.0f, 0.0f);
  int created = 0;
  for (int i = first; i <= last; ++i) {
    const QString& file = files[i];
    Object* object = CreateObjectNamed(table, family.className);
    // A class that cannot be created will fail for the remaining files too, so the loop stops, and
    // the objects placed so far stay in the design.
    if (!object) return created;
    // If no set-up is registered the object is still queued and counted, just without its file.
    // This can happen only when the creator is called directly, because Run has checked for the
    // set-up.
    if (setup != Setups().end() && !setup->second(*object, file, position, family)) {
      AppLog("Cannot set up a %s from %s", family.className, file.toUtf8().constData());
      table.DestroyControl(object);
    } else {
      scene.QueueReorder(*object);
      ++created;
    }
    // Also reached after a failed set-up, so an object's place depends only on its file's distance
    // from first.
    StepTestObjectPosition(position, family.spacing, family.rowLimit);
  }
  return created;
}

// Gathers the files of all the family's folders in one list, so the indexes of the range question
// run on across folders.
QStringList ListFamilyFiles(const TestObjectFamily& family, bool modelsOnly) {
  QStringList files;
  StdFileMgr disk;
  FileMgr& fileMgr = ListingFileMgr(disk);
  for (const char16_t* folder : family.folders) {
    if (modelsOnly) {
      fileMgr.ListFilesOfType(kFileModel, QString::fromUtf16(folder), files);
    } else {
      fileMgr.ListFilesContaining(QString(), QString::fromUtf16(folder), files);
    }
  }
  // The folders' library information files describe the items; they are
  // not items themselves.
  files.removeIf([](const QString& file) {
    return file.endsWith(QStringLiteral(".inf"), Qt::CaseInsensitive);
  });
  if (files.isEmpty()) AppLog("No files for %s objects", family.label);
  return files;
}

}  // namespace

int CreateTestObjects(const TestObjectFamily& family, QWidget* parent) {
  Scene* scene = nullptr;
  ControlTable* table = nullptr;
  if (!StartNewTestDesign(scene, table)) return 0;

  const QStringList files = ListFamilyFiles(family, false);
  if (files.isEmpty()) return 0;

  int first = 0;
  int last = static_cast<int>(files.size()) - 1;
  // Families marked allFiles skip the question and keep the full range set just above.
  if (!family.allFiles && !AskRange(parent, QString::fromLatin1(family.label),
                                    static_cast<int>(files.size()), first, last))
    return 0;
  return PlaceTestObjects(family, files, first, last, *scene, *table);
}

int CreateTestAccessories(QWidget* parent) {
  Scene* scene = nullptr;
  ControlTable* table = nullptr;
  if (!StartNewTestDesign(scene, table)) return 0;

  QStringList files = ListFamilyFiles(kAccessoryFamily, true);
  if (files.isEmpty()) return 0;
  App* app = App::Get();
  ResourceInfo* info = app ? app->GetResourceInfo() : nullptr;
  QStringList categories;
  if (info) {
    for (const char16_t* folder : kAccessoryFamily.folders)
      info->CollectCategories(QString::fromUtf16(folder), kFileModel, categories);
  }
  // The question narrows files in place: the hook receives the list itself, and the dialog
  // replaces its contents on OK. That is why the list is not const and is tested for emptiness a
  // second time below.
  if (const CategoryQuestion& question = AccessoryQuestion()) {
    if (!question(parent, files, categories)) return 0;
  } else {
    CreateTestAccessoryDlg dialog(parent, files, categories, info);
    if (dialog.exec() != QDialog::Accepted) return 0;
  }
  if (files.isEmpty()) return 0;
  // The list now holds only the chosen category, so all of it is placed, from index 0.
  return PlaceTestObjects(kAccessoryFamily, files, 0, static_cast<int>(files.size()) - 1, *scene,
                          *table);
}

// ---- The material tiles.

std::span<const TestMaterialCommand> TestMaterialCommands() { return kMaterialCommands; }

TestTileSetup SetTestTileSetup(TestTileSetup setup) { return ReplaceHook(std::move(setup)); }

int CreateTestMaterials(const QString& folderList, QWidget* parent) {
  const QStringList folders = folderList.split(u',', Qt::SkipEmptyParts);
  Scene* scene = nullptr;
  ControlTable* table = nullptr;
  if (!StartNewTestDesign(scene, table)) return 0;

  QStringList files;
  StdFileMgr disk;
  FileMgr& fileMgr = ListingFileMgr(disk);
  for (const QString& folder : folders) fileMgr.ListFilesOfType(kFilePicture, folder, files);
  if (files.isEmpty()) {
    AppLog("No files for Material objects");
    return 0;
  }
  const int count = static_cast<int>(files.size());
  int first = 0;
  int last = 0;
  if (!AskRange(parent, QStringLiteral("Material"), count, first, last)) return 0;

  // Both ends belong to the range, hence the 1: files 0 to 9 are ten textures. The chosen range
  // counts here, not the number of files found, so a small part of a large folder keeps its full
  // quality.
  const bool shrink = last - first + 1 > kMaxFullSizeTextures;
  if (shrink) {
    platform::MessageBoxRequest note;
    note.text = QStringLiteral(
        "Note: There are over 100 textures. They will be resized to fit into memory, so their "
        "quality will be lower than usual.");
    note.caption = QStringLiteral("Note");
    note.type = platform::kMbOk;
    note.owner = parent;
    platform::ShowMessageBox(note);
  }

  // Declared before the progress dialog, which is given its address, so that it outlives the
  // dialog.
  bool cancelled = false;
  ProgressDlg progress(parent);
  progress.SetMessage(QStringLiteral("Creating objects..."));
  progress.SetRange(count);
  progress.Show(QStringLiteral("Creating objects..."), &cancelled);

  // A copy, because messages are pumped inside the loop and the hook could be replaced meanwhile;
  // all tiles of a run use the same set-up.
  const TestTileSetup setup = TileSetup();
  int created = 0;
  {
    WaitCursor wait;
    float x = kTileSize;
    float z = 0.0f;
    for (int i = first; i <= last && !cancelled; ++i) {
      Object* region = CreateObjectNamed(*table, "Region");
      if (!region) break;
      // Without a set-up every region takes the failure branch and is destroyed, as an untextured
      // tile would show nothing of its file.
      if (setup && setup(*region, Rectangle(x, z, kTileSize, kTileSize), files[i], shrink)) {
        scene->QueueReorder(*region);
        ++created;
      } else {
        AppLog("Cannot make a material tile of %s", files[i].toUtf8().constData());
        table->DestroyControl(region);
      }
      x += kTileStep;
      // Tests the tile's far edge, not its start. The last tile of a row starts at 2928 and ends
      // at 2976; the next would start at 2988 and end at 3036, beyond 3000, so a row holds 49
      // tiles. The step is taken after a failed tile too, which leaves its place empty.
      if (x + kTileSize > kTileRowLimit) {
        x = kTileSize;
        z += kTileStep;
      }
      progress.SetPos(i);
      // Lets the dialog react to Cancel. The flag is read at the top of the next turn, so the
      // current tile is always finished or destroyed first.
      progress.PumpMessages();
    }
  }
  // Cancelling discards the tiles made so far.
  if (cancelled) {
    // Called directly rather than through StartNewTestDesign, so nobody is asked to save the
    // half-made tiles.
    scene->Document().NewDocument();
    created = 0;
  }
  progress.close();
  return created;
}

// ---- The wall objects.

std::span<const TestWallObjectKind> TestWallObjectKinds() { return kWallObjectKinds; }

void RegisterTestWallObjectSetup(int classId, TestWallObjectSetup setup) {
  RegisterSetup(WallSetups(), classId, std::move(setup));
}

TestBuildingSetup SetTestBuildingSetup(TestBuildingSetup setup) {
  return ReplaceHook(std::move(setup));
}

int CreateTestWallObjects(const TestWallObjectKind& kind, QWidget* parent) {
  Scene* scene = nullptr;
  ControlTable* table = nullptr;
  if (!StartNewTestDesign(scene, table)) return 0;

  QStringList files;
  StdFileMgr disk;
  ListingFileMgr(disk).ListFilesOfType(kFileModel, QString::fromUtf16(kind.folder), files);
  if (files.isEmpty()) {
    AppLog("No files for %s objects", kind.className);
    return 0;
  }
  int first = 0;
  int last = 0;
  if (!AskRange(parent, QString::fromLatin1(kind.className), static_cast<int>(files.size()), first,
                last))
    return 0;

  const auto setup = WallSetups().find(kind.classId);
  const TestBuildingSetup building = BuildingSetup();
  // Run has checked both hooks already; this covers a direct call, since the loop uses them
  // without further tests.
  if (setup == WallSetups().end() || !building) return 0;
  WaitCursor wait;
  // Starts one row step before zero, because the first object opens a row and adds the step, which
  // puts the first house at z 0.
  Point3 position(kind.gap, 0.0f, -kTestBuildingRowStep);
  bool rowStarted = false;
  // The row's house: it waits in the scene's queue, where a search of the
  // scene's objects would not find it yet.
  std::vector<Object*> rowHouse;
  int created = 0;
  for (int i = first; i <= last; ++i) {
    Object* object = CreateObjectNamed(*table, kind.className);
    if (!object) break;
    if (!setup->second(*object, files[i], position, kind)) {
      AppLog("Cannot set up a %s from %s", kind.className, files[i].toUtf8().constData());
      table->DestroyControl(object);
      // The position has not moved yet, so the next object takes this place and no gap is left,
      // unlike in the rows of PlaceTestObjects.
      continue;
    }
    // The width is known only once the set-up has given the object its model, so the set-up runs
    // before the final position is worked out.
    const float width = object->GetBounds().Size().x;
    // Between turns position.x is the left edge of the next object; from here to the end of the
    // turn it is the object's centre. With a gap of 12 and widths of 36 the first centre is 18 +
    // 12 = 30, the next left edge 30 + 18 + 12 = 60 and the next centre 78.
    position.x += width / 2.0f;
    // A new row of wall when this one is full, and before the first object.
    if (!rowStarted || position.x + width > kTestBuildingLength) {
      rowStarted = true;
      position.x = width / 2.0f + kind.gap;
      position.z += kTestBuildingRowStep;
      Object* house = CreateObjectNamed(*table, "Building");
      if (!house) {
        // The object was made before its house and is not queued yet, so it has to be destroyed
        // here before the loop ends.
        table->DestroyControl(object);
        break;
      }
      // Emptied for each row so that an object cannot be attached to the house of the row before.
      rowHouse.clear();
      if (building(*house, Rectangle(0.0f, position.z, kTestBuildingLength, kTestBuildingDepth))) {
        scene->QueueReorder(*house);
        rowHouse.push_back(house);
      } else {
        AppLog("Cannot make a test building");
        table->DestroyControl(house);
      }
    }
    object->AttachTo(position, 0, 9999999.0f, &rowHouse);
    scene->QueueReorder(*object);
    ++created;
    position.x += width / 2.0f + kind.gap;
  }
  return created;
}

}  // namespace TestCommands

// ---- CreateTestObjDlg.

CreateTestObjDlg::CreateTestObjDlg(QWidget* parent, const QString& typeName, int count)
    : BaseDialog(parent, 0),
      prefix_(QStringLiteral("TESTDLG_") + typeName + u'_'),
      count_(std::max(count, 0)) {
  // The type name is part of the profile keys, as in TESTDLG_Material_Start, so each type
  // remembers its own range and choice.
  setObjectName(QStringLiteral("CreateTestObjDlg"));
  platform::Profile& profile = platform::GetProfile();
  const QString section = QString::fromUtf16(TestCommands::kProfileSection);
  start_ = profile.GetProfileInt(section, prefix_ + QStringLiteral("Start"), 0);
  end_ = profile.GetProfileInt(section, prefix_ + QStringLiteral("End"), count_ - 1);
  choice_ = profile.GetProfileInt(section, prefix_ + QStringLiteral("All"), 1) == 0 ? kChoiceRange
                                                                                    : kChoiceAll;

  setWindowTitle(QStringLiteral("Create %1 Objects").arg(typeName));
  all_ = new QRadioButton(QStringLiteral("Create all %1 %2 objects").arg(count_).arg(typeName),
                          this);
  all_->setObjectName(QStringLiteral("CreateAll"));
  range_ = new QRadioButton(QStringLiteral("Create only these:"), this);
  range_->setObjectName(QStringLiteral("CreateOnly"));
  startEdit_ = new QLineEdit(this);
  startEdit_->setObjectName(QStringLiteral("Start"));
  endEdit_ = new QLineEdit(this);
  endEdit_->setObjectName(QStringLiteral("End"));
  connect(all_, &QRadioButton::clicked, this, [this] { SetChoice(kChoiceAll); });
  connect(range_, &QRadioButton::clicked, this, [this] { SetChoice(kChoiceRange); });

  auto* grid = new QGridLayout;
  grid->addWidget(all_, 0, 0, 1, 2);
  grid->addWidget(range_, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Start index:"), this), 2, 0);
  grid->addWidget(startEdit_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("End index:"), this), 3, 0);
  grid->addWidget(endEdit_, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeButtons(true));

  CorrectRange();
  SetChoice(choice_);
}

CreateTestObjDlg::~CreateTestObjDlg() = default;

void CreateTestObjDlg::SetChoice(int choice) {
  choice_ = choice == kChoiceRange ? kChoiceRange : kChoiceAll;
  all_->setChecked(choice_ == kChoiceAll);
  range_->setChecked(choice_ == kChoiceRange);
  startEdit_->setEnabled(choice_ == kChoiceRange);
  endEdit_->setEnabled(choice_ == kChoiceRange);
}

void CreateTestObjDlg::CorrectRange() {
  const int lastIndex = count_ - 1;
  if (choice_ == kChoiceRange && count_ > 0) {
    start_ = std::clamp(start_, 0, lastIndex);
    end_ = std::min(std::max(start_, end_), lastIndex);
  } else {
    start_ = 0;
    end_ = lastIndex;
  }
  startEdit_->setText(platform::CFormat("%d", start_));
  endEdit_->setText(platform::CFormat("%d", end_));
}

void CreateTestObjDlg::ValidateFields() {
  if (choice_ == kChoiceRange) {
    start_ = TestCommands::ReadInt(startEdit_->text());
    end_ = TestCommands::ReadInt(endEdit_->text());
  }
  CorrectRange();
}

void CreateTestObjDlg::accept() {
  ValidateFields();
  platform::Profile& profile = platform::GetProfile();
  const QString section = QString::fromUtf16(TestCommands::kProfileSection);
  profile.WriteProfileInt(section, prefix_ + QStringLiteral("Start"), start_);
  profile.WriteProfileInt(section, prefix_ + QStringLiteral("End"), end_);
  profile.WriteProfileInt(section, prefix_ + QStringLiteral("All"), choice_ == kChoiceAll ? 1 : 0);
  BaseDialog::accept();
}

// ---- CreateTestAccessoryDlg.

CreateTestAccessoryDlg::CreateTestAccessoryDlg(QWidget* parent, QStringList& accessories,
                                               const QStringList& categories, ResourceInfo* info)
    : BaseDialog(parent, 0), accessories_(accessories), categories_(categories), info_(info) {
  if (!info_) {
    const App* app = App::Get();
    info_ = app ? app->GetResourceInfo() : nullptr;
  }
  setObjectName(QStringLiteral("CreateTestAccessoryDlg"));
  setWindowTitle(QStringLiteral("Create Accessories"));
  category_ = platform::GetProfile().GetProfileInt(
      QString::fromUtf16(TestCommands::kProfileSection),
      QString::fromUtf16(TestCommands::kAccessoryCategoryKey), 0);
  box_ = new QComboBox(this);
  box_->setObjectName(QStringLiteral("Category"));
  box_->addItems(categories_);
  if (category_ >= 0 && category_ < box_->count()) box_->setCurrentIndex(category_);
  connect(box_, &QComboBox::currentIndexChanged, this, [this](int index) { category_ = index; });

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Category:"), this));
  row->addWidget(box_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MakeButtons(true));
}

CreateTestAccessoryDlg::~CreateTestAccessoryDlg() = default;

void CreateTestAccessoryDlg::accept() {
  platform::GetProfile().WriteProfileInt(QString::fromUtf16(TestCommands::kProfileSection),
                                         QString::fromUtf16(TestCommands::kAccessoryCategoryKey),
                                         category_);
  // A remembered index beyond today's categories chooses none of them.
  const QString category =
      category_ >= 0 && category_ < categories_.size() ? categories_[category_] : QString();
  accessories_ = KeepCategory(accessories_, category, info_);
  BaseDialog::accept();
}

QStringList CreateTestAccessoryDlg::KeepCategory(const QStringList& accessories,
                                                 const QString& category, ResourceInfo* info) {
  QStringList kept;
  if (!info || category.isEmpty()) return kept;
  for (const QString& accessory : accessories) {
    const ResourceItem* item = info->FindFile(accessory, kFileModel);
    if (item && FindInternedStringIndex(item->categories, category) >= 0) kept.append(accessory);
  }
  return kept;
}
