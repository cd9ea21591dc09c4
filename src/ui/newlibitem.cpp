/*
 * Stores models and pictures as library items below the Custom Data folder and makes the running
 * design use them. Tables indexed by type number, one set per edition, give each type its name,
 * folder, object class, add tool and default properties. Both writers follow one path:
 * CheckLibraryDestination settles the target, the file is written, caches, previews and scene
 * objects are refreshed, the type's default is set, and then the selection may be deleted and the
 * add tool taken. A refused destination or a failed write is shown to the user and ends the run
 * before any cache, default or scene object is touched.
 */
#include "ui/newlibitem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "core/classes.h"
#include "core/objectcmds.h"
#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "core/resource.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "objects/buildings/fencegate.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencegate.h"
#include "objects/general/accessory.h"
#include "objects/general/column.h"
#include "objects/general/door.h"
#include "objects/general/light.h"
#include "objects/general/picture.h"
#include "objects/general/window.h"
#include "objects/paving/edging.h"
#include "objects/paving/gardenpath.h"
#include "objects/paving/patio.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photostrips.h"
#include "objects/plants/hedge.h"
#include "objects/plants/plant.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/region.h"
#include "objects/terrain/retwall.h"
#include "objects/water/fountain.h"
#include "objects/water/pool.h"
#include "objects/water/poolaccessory.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollight.h"
#include "objects/water/rock.h"
#include "objects/water/waterfall.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/picturetools.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "ui/plantinfopage.h"
#include "ui/previewmgr.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/textutil.h"

namespace newlibitem_detail {

using PropListFn = PropRecordList& (*)();

// One model type; its place in the table is the type number, so the rows must keep the order of
// the type constants. subFolder is relative to the Custom Data folder and must end in a separator,
// because file names are appended to it directly.
struct ModelTypeRow {
  int nameId;
  const char* subFolder;
  int classId;
  int toolId;           // 0: none
  // When set, the list must hold its model file under kModelFileProp, since SetModelTypeDefault
  // writes to that one property for every type.
  PropListFn defaults;  // null: the type sets no default
};

// The model types in the wizards' order.
const ModelTypeRow kModelTypes[kModelTypeCount] = {
    {6428, "accessory\\Custom\\", kClassAccessory, kClassAddAccessoryTool,
     &Accessory::ClassPropList},
    {8397, "deck_fence\\baluster\\Custom\\", kClassDeck, 0, nullptr},
    {6435, "column\\Custom\\", kClassColumn, kClassAddColumnTool, &Column::ClassPropList},
    {6443, "building\\door\\Custom\\", kClassDoor, kClassAddDoorTool, &Door::ClassPropList},
    {6448, "deck_fence\\gate\\Custom\\", kClassFenceGate, kClassAddFenceGateTool,
     &FenceGate::ClassPropList},
    {8339, "panelfence\\Custom\\", kClassPanelFence, kClassAddPanelFenceTool,
     &PanelFence::ClassPropList},
    {8340, "panelfence\\gate\\Custom\\", kClassPanelFenceGate, kClassAddPanelFenceGateTool,
     &PanelFenceGate::ClassPropList},
    {6449, "fountain\\Custom\\", kClassFountain, kClassAddFountainTool, &Fountain::ClassPropList},
    {6432, "building\\light\\Custom\\", kClassBuildingLight, kClassAddBuildingLightTool,
     &BuildingLight::ClassPropList},
    {6456, "light\\Custom\\", kClassLight, kClassAddLightTool, &Light::ClassPropList},
    {6469, "plant\\Custom\\", kClassPlant, kClassAddPlantTool, &Plant::ClassPropList},
    {6529, "pool\\accessory\\Custom\\", kClassPoolAccessory, kClassAddPoolAccessoryTool,
     &PoolAccessory::ClassPropList},
    {6528, "pool\\light\\Custom\\", kClassPoolLight, kClassAddPoolLightTool,
     &PoolLight::ClassPropList},
    {6474, "rock\\model\\Custom\\", kClassRock, kClassAddRockTool, &Rock::ClassPropList},
    {6484, "waterfall\\Custom\\", kClassWaterfall, kClassAddWaterfallTool,
     &Waterfall::ClassPropList},
    {6485, "building\\window\\Custom\\", kClassWindow, kClassAddWindowTool, &Window::ClassPropList},
};

// The photo edition's model types; any other type is the full edition's
// accessory.
const ModelTypeRow kPhotoModelTypes[kPhotoModelTypeCount] = {
    {6536, "accessory\\Custom\\", kClassPhotoAccessory, kClassAddPhotoAccessoryTool,
     &PhotoAccessory::ClassPropList},
    {6550, "light\\Custom\\", kClassPhotoLight, kClassAddPhotoLightTool,
     &PhotoLight::ClassPropList},
};

// The model file's property in the default lists of the model types.
constexpr int kModelFileProp = 4;

// One property, in one class's default list, that receives the path of a newly saved picture.
struct PictureDefault {
  PropListFn list;
  int prop;
};

// One picture type, indexed by type number like the model rows. A picture can serve several
// classes, so a row carries up to three defaults: the region row sets property 4 of Region, Path
// and Patio alike.
struct PictureTypeRow {
  int nameId;
  const char* subFolder;
  int classId;                 // 0: none
  int toolId;                  // 0: none
  // Entries left out of an initializer are zeroed, and SetPictureTypeDefault stops at the first
  // null list, so filled entries must come first.
  PictureDefault defaults[3];  // null lists end the row
};

// clang-format off
const PictureTypeRow kPictureTypes[kPictureTypeCount] = {
    {3505, "deck_fence\\Custom\\", kClassFence, 0, {}},
    {3507, "hedge\\Custom\\", kClassHedge, kClassAddHedgeTool, {{&Hedge::ClassPropList, 4}}},
    {3508, "heightmap\\Custom\\", kClassHeightMap, kClassAddHeightMapTool,
     {{&HeightMap::ClassPropList, 4}}},
    {3506, "overlay\\Custom\\", kClassOverlay, kClassAddOverlayTool,
     {{&Overlay::ClassPropList, 4}}},
    {3520, "picture\\Custom\\", kClassPicture, kClassAddPictureTool,
     {{&Picture::ClassPropList, 4}}},
    {3509, "pool\\coping\\Custom\\", kClassPool, kClassAddPoolTool,
     {{&Pool::ClassPropList, 31}, {&PoolDecking::ClassPropList, 20}}},
    {3510, "pool\\decking\\Custom\\", kClassPoolDecking, kClassAddPoolDeckingTool,
     {{&PoolDecking::ClassPropList, 4}}},
    {3511, "pool\\finish\\Custom\\", kClassPool, kClassAddPoolTool, {{&Pool::ClassPropList, 15}}},
    {3512, "pool\\tile\\Custom\\", kClassPool, kClassAddPoolTool, {{&Pool::ClassPropList, 57}}},
    {3519, "plant_picture\\Custom\\", kClassPlant, kClassAddPlantTool,
     {{&Plant::ClassPropList, 4}}},
    {3513, "region\\Custom\\", kClassRegion, kClassAddRegionTool,
     {{&Region::ClassPropList, 4}, {&Path::ClassPropList, 4}, {&Patio::ClassPropList, 4}}},
    {3514, "retwall\\Custom\\", kClassRetWall, kClassAddEdgingTool,
     {{&Edging::ClassPropList, 4}, {&RetWall::ClassPropList, 4}}},
    {3515, "rock\\Custom\\", kClassRock, kClassAddRockTool, {{&Rock::ClassPropList, 18}}},
    {3516, "building\\roof\\Custom\\", kClassBuilding, kClassAddBuildingTool,
     {{&Building::ClassPropList, 4}}},
    {3517, "building\\wall\\Custom\\", kClassBuilding, kClassAddBuildingTool,
     {{&Building::ClassPropList, 12}}},
    {3518, "terrain\\Custom\\", kClassTerrain, 0, {}},
};

// The photo edition's picture types: the background photograph (the
// design's back picture, no object type) and the photo objects' pictures.
const PictureTypeRow kPhotoPictureTypes[kPhotoPictureTypeCount] = {
    {3500, "picture2\\background\\Custom\\", 0, 0, {}},
    {3501, "picture\\Custom\\", kClassPhotoPicture, kClassAddPhotoPictureTool,
     {{&PhotoPicture::ClassPropList, 4}}},
    {3502, "plant_picture\\Custom\\", kClassPhotoPlant, kClassAddPhotoPlantTool,
     {{&PhotoPlant::ClassPropList, 4}}},
    {3504, "region\\Custom\\", kClassPhotoRegion, kClassAddPhotoRegionTool,
     {{&PhotoRegion::ClassPropList, 4}}},
    {3521, "retwall\\Custom\\", kClassPhotoRetWall, kClassAddPhotoEdgingTool,
     {{&PhotoRetWall::ClassPropList, 5}}},
};
// clang-format on

// Strings.
constexpr int kDeleteNameId = 6046;       // "Delete"
// Chosen over the picture message when the destination's own file type is a model, whichever
// writer is running.
constexpr int kModelFolderOnlyId = 6500;  // "... the model must be written to the directory %s."
constexpr int kPictureFolderOnlyId =
    6570;  // "... the picture must be written to the directory %s."
// The three write messages are used by ReportWriteError only when there is no App to report the
// failure itself.
constexpr int kWriteReadOnlyId = 7033;
constexpr int kWriteBadPathId = 7032;
constexpr int kWriteInUseId = 6208;

const QString kSettingsSection = QStringLiteral("Settings");
// Holds 1 or 0, written by SaveLibraryModel; the picture writer leaves it alone.
const QString kDeleteOldKey = QStringLiteral("ModelWizardDeleteOld");

// Gives a row for any number, so callers need no null check: -1, for instance, yields the full
// edition's accessory row in either edition.
const ModelTypeRow& ModelRow(int type) {
  if (IsPhotoEdition()) {
    return (type >= 0 && type < kPhotoModelTypeCount) ? kPhotoModelTypes[type]
                                                       : kModelTypes[kModelAccessory];
  }
  return kModelTypes[(type >= 0 && type < kModelTypeCount) ? type : kModelAccessory];
}

// Unlike ModelRow this returns null for a type outside the edition's table, and every caller has
// to test for it.
const PictureTypeRow* PictureRow(int type) {
  if (IsPhotoEdition())
    return (type >= 0 && type < kPhotoPictureTypeCount) ? &kPhotoPictureTypes[type] : nullptr;
  return (type >= 0 && type < kPictureTypeCount) ? &kPictureTypes[type] : nullptr;
}

// The Custom Data folder, a real path ending in '/'.
QString CustomDataFolder() {
  AppServices* services = GetAppServices();
  // An empty folder travels on through TypeFolder and ends as a refusal in
  // CheckLibraryDestination, so nothing is written without a known root.
  if (services == nullptr) return QString();
  QString folder = services->GetFolderPath(kFolderCustomData);
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // TypeFolder joins root and subfolder by plain concatenation and relies on this closing slash.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The real folder of a table's subfolder, also ending in '/'. With the root "/data/",
// "rock\\model\\Custom\\" becomes "/data/rock/model/Custom/".
QString TypeFolder(const char* subFolder) {
  const QString root = CustomDataFolder();
  // Without this the subfolder alone would come back as a relative path and be resolved against
  // some other folder.
  if (root.isEmpty()) return QString();
  QString sub = QString::fromLatin1(subFolder);
  sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return root + sub;
}

// The counted wait cursor of a writer's run.
class BusyCursor {
 public:
  // Override cursors exist only in a QApplication, so a program running on a plain
  // QCoreApplication gets none. Qt keeps them on a stack, and the destructor therefore pops only
  // when this object pushed.
  BusyCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      QApplication::setOverrideCursor(Qt::WaitCursor), active_ = true;
  }
  ~BusyCursor() {
    if (active_) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time and take away one that somebody else had set.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool active_ = false;
};

// A path's absolute form with '/' separators, "." and ".." folded.
QString CleanAbsolute(const QString& path) {
  // Works on the text alone and does not resolve links: "/lib/a/../b" becomes "/lib/b". A relative
  // path is taken from the current directory.
  QString text = path;
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QDir::cleanPath(QDir(text).absolutePath());
}

// The canonical form of the longest existing part of a cleaned path (its
// links resolved), followed by the rest as written. Empty when the existing
// part has no canonical form.
QString CanonicalPrefix(const QString& cleanPath) {
  // Cuts names off the end until something exists, then puts them back behind the resolved part.
  // If "/lib" is a link to "/mnt/lib" and "/lib/new/x.qvm" does not exist yet, head ends as
  // "/lib", rest holds "new" and "x.qvm", and the result is "/mnt/lib/new/x.qvm".
  QStringList rest;
  QString head = cleanPath;
  while (!QFileInfo::exists(head)) {
    const qsizetype cut = head.lastIndexOf(QLatin1Char('/'));
    // Nothing below the root directory exists, so there is no link to resolve and the path stands
    // as written.
    if (cut <= 0) return cleanPath;
    // The names are found last to first; prepending keeps them in path order.
    rest.prepend(head.mid(cut + 1));
    head = head.left(cut);
  }
  QString canonical = QFileInfo(head).canonicalFilePath();
  if (canonical.isEmpty()) return QString();
  for (const QString& part : rest) canonical += QLatin1Char('/') + part;
  return canonical;
}

// Whether the path lies below the folder, by text only; both must already be cleaned. The folder
// itself, written without a closing slash, does not count as inside.
bool StartsWithFolder(const QString& path, const QString& folder,
                      Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
  // An empty folder would turn into "/" below and match every absolute path.
  if (folder.isEmpty()) return false;
  QString root = folder;
  // The slash makes the match end at a whole name, so that "/lib/Custom2/x.qvm" is not taken to
  // lie in "/lib/Custom".
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return path.startsWith(root, cs);
}

// The real path of a destination (a stored or real path).
QString RealPath(const QString& destination) {
  QString text = destination.trimmed();
  if (text.isEmpty()) return QString();
  // Only text beginning with '/' is taken as a real path. Anything else goes through
  // NormalizeDataPath, and an empty answer from it makes the whole result empty.
  const bool absolute = text.startsWith(QLatin1Char('/'));
  if (!absolute) {
    const QString real = NormalizeDataPath(text);
    if (real.isEmpty()) return QString();
    text = real;
  }
  return CleanAbsolute(text);
}

// Reports that the file could not be written, naming the likely cause.
void ReportWriteError(const QString& path, QWidget* owner) {
  if (App* app = App::Get()) {
    app->WriteErrorMessage(path, owner);
    return;
  }
  // The default, kept when the file is neither read-only nor writable. A read-only file is tested
  // for first; a file that could be written points to the path as the cause.
  int id = kWriteInUseId;
  if (SuperFileIsReadOnly(path)) {
    id = kWriteReadOnlyId;
  } else if (SuperFileIsWritable(path)) {
    id = kWriteBadPathId;
  }
  ShowErrorMessage(id, path, owner);
}

// A destination that was refused: the message, logged and shown.
void ReportRefusal(const QString& text, QWidget* owner) {
  if (AppServices* services = GetAppServices()) services->Log(text);
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = platform::kMbOk | platform::kMbIconWarning;
  request.owner = owner;
  platform::ShowMessageBox(request);
}

void LogLine(const QString& line) {
  if (AppServices* services = GetAppServices()) services->Log(line);
}

// The objects of the selection (hidden ones left out).
std::vector<Object*> CollectSelection(Scene* scene) {
  std::vector<Object*> selected;
  if (scene != nullptr) scene->CollectSelected(selected, false);
  return selected;
}

void DeleteObjects(const std::vector<Object*>& objects) {
  // An empty selection runs no command at all.
  if (objects.empty()) return;
  ExecuteCmd(std::make_unique<DeleteObjectsCmd>(objects, kDeleteNameId));
}

// Takes the add tool when the type's objects may be added now: the class
// neither hidden nor frozen by the type filter, the current layer neither
// hidden nor locked.
void SwitchToAddTool(Scene* scene, int classId, int toolId) {
  // Types without a class or an add tool carry 0 in their row, such as the baluster models, and
  // leave the current tool as it is.
  if (scene == nullptr || classId == 0 || toolId == 0) return;
  if (scene->IsClassHidden(classId) || scene->IsClassFrozen(classId)) return;
  const int layer = scene->GetCurrentLayer();
  if (scene->IsLayerHidden(layer) || scene->IsLayerDisabled(layer)) return;
  scene->SetTool(toolId);
}

// Null without render services or when they have no such texture; callers then keep the texture
// the material already has.
Texture* LookUpTexture(const QString& key) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(key) : nullptr;
}

// Moves (or, for a file that other items may use, copies) the source file
// onto the target: through a file beside the target that then replaces it,
// so that an older target stays whole when the move fails. False when the
// file could not be moved or copied.
bool RelocateFile(const QString& source, const QString& target) {
  // Source and target are the same file but for letter case, so there is nothing to do and the
  // call succeeds.
  if (source.compare(target, Qt::CaseInsensitive) == 0) return true;
  const QString tempFolder = TypeFolder("temp\\");
  // Only files in the program's own temp folder are moved. Any other source is copied, because
  // other items may still refer to it.
  const bool temporary = StartsWithFolder(CleanAbsolute(source), CleanAbsolute(tempFolder));
  const QString beside = target + QStringLiteral(".tmp");
  // QFile's rename and copy both refuse to overwrite, so a leftover from an earlier run would make
  // them fail.
  QFile::remove(beside);
  bool placed = false;
  if (temporary) placed = QFile::rename(source, beside);
  if (!placed) {
    // Reached for every source outside the temp folder, and for a temporary one that could not be
    // renamed; the latter is then removed, so that the copy still amounts to a move.
    placed = QFile::copy(source, beside);
    if (placed && temporary) QFile::remove(source);
  }
  if (!placed) return false;
  // std::rename is used because on POSIX systems it replaces an existing target in one step, which
  // QFile::rename will not do.
  if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(target).constData()) !=
      0) {
    // A moved source goes back where it was.
    if (!QFile::exists(source) && QFile::rename(beside, source)) return false;
    // When the source still stands in its place, the file beside the target is just a copy and can
    // go.
    QFile::remove(beside);
    return false;
  }
  return true;
}

// The textures of a model saved as it is: those whose file names hold an
// underscore are moved beside the item and renamed after it.
void RelocateTextures(Model& model, const QString& folder, const QString& baseName) {
  RenderServices* services = GetRenderServices();
  // Meshes showing the shared default texture have no file of their own to move, so they are
  // skipped below.
  Texture* plain = services ? services->GetDefaultTexture() : nullptr;
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  QStringList moved;
  for (Mesh* mesh : meshes) {
    if (mesh == nullptr) continue;
    RenderMaterial& material = mesh->Material();
    if (material.GetTexture() == nullptr || material.GetTexture() == plain) continue;
    const QString key = material.TextureName();
    const QString source = NormalizeDataPath(SplitEntryPath(key));
    if (source.isEmpty()) continue;
    const QString name = GetFileName(source);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0) continue;
    // The part from the first underscore on is kept and the part before it is replaced: for the
    // base name "Oak", "temp3_bark_2.jpg" becomes "Oak_bark_2.jpg". A name without an underscore
    // was passed over above and stays where it is.
    const QString target = folder + baseName + name.mid(underscore);
    // Several meshes may share one texture. Its file is relocated only the first time, since a
    // moved source is gone afterwards, but each mesh still has its material pointed at the new
    // file below.
    const bool met = std::any_of(moved.begin(), moved.end(), [&](const QString& done) {
      return done.compare(source, Qt::CaseInsensitive) == 0;
    });
    if (!met) {
      moved.append(source);
      // A failure is logged and the loop goes on, so one bad texture does not stop the model from
      // being saved.
      if (!RelocateFile(source, target)) {
        LogLine(QStringLiteral("MoveFileEx failed (rc=%1)")
                    .arg(QString::number(static_cast<unsigned>(errno), 16).toUpper()));
      }
    }
    // The texture is looked up under the target's relative path; if none is found the material
    // keeps its old one.
    if (Texture* texture = LookUpTexture(MakePathRelative(target)))
      material.SetTexture(texture, false);
  }
}

// One new model from the list: every model's tree a child of the new
// root, standing on y = 0 and centred on the origin in x and z.
std::unique_ptr<Model> MergeModels(const std::vector<Model*>& models) {
  auto merged = std::make_unique<Model>(QString());
  merged->MakeEmpty();
  Part* root = merged->RootPart();
  if (root == nullptr) return nullptr;
  for (Model* model : models) {
    if (model == nullptr) continue;
    // The tree is taken from a clone, so the models in the list, which scene objects may be using,
    // keep their own parts.
    Model copy{QString()};
    copy.CloneFrom(*model);
    Part* tree = copy.DetachRootPart();
    if (tree != nullptr) root->AddChild(tree);
  }
  merged->MarkChanged();
  // Measured over the whole merged tree, so that all models move by one common shift. An invalid
  // box leaves them where they are.
  const BoundingBox box = merged->GetBounds(true);
  if (box.IsValid()) {
    const Point3 centre = box.Center();
    // The y shift uses the bottom of the box and not its centre. A box of x 2 to 6, y 1 to 5 and z
    // 0 to 4 is shifted by (-4, -1, -2) and ends at x -2 to 2, y 0 to 4 and z -2 to 2.
    const Matrix4 shift = Matrix4::Translation(-centre.x, -box.min.y, -centre.z);
    // Every direct child of the root gets the same shift, which keeps the models' places relative
    // to one another.
    for (Part* child : root->Children()) {
      if (child != nullptr) child->SetMatrix(child->GetMatrix() * shift);
    }
  }
  merged->Unshare();
  merged->SetSecondPass(false);
  std::vector<Mesh*> meshes;
  merged->CollectMeshes(meshes);
  for (Mesh* mesh : meshes) {
    if (mesh == nullptr) continue;
    const QString name = mesh->Material().TextureName();
    // A texture name with a bar is replaced by the plain texture named before it: "bark.jpg|x" is
    // looked up as "bark.jpg". Names without a bar are left alone.
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    if (bar < 0) continue;
    if (Texture* texture = LookUpTexture(name.left(bar)))
      mesh->Material().SetTexture(texture, false);
  }
  return merged;
}

// The models of the selected objects.
void CollectSelectionModels(const std::vector<Object*>& objects, std::vector<Model*>& out) {
  // Appends to the output without looking for duplicates: a model reported by two selected objects
  // is listed twice. Resources of other kinds are passed over.
  for (Object* object : objects) {
    if (object == nullptr) continue;
    std::vector<Resource*> resources;
    object->CollectResources(resources);
    for (Resource* resource : resources) {
      if (auto* model = dynamic_cast<Model*>(resource)) out.push_back(model);
    }
  }
}

// Re-files a cached model of the file under a name of its own, loads the
// new file, renders its preview and tells the design's objects.
void RefreshModelCaches(const QString& relative) {
  ModelSource* source = GetModelSource();
  ResMgr* manager = source ? source->GetModelMgr() : nullptr;
  Model* old = nullptr;
  if (manager != nullptr) {
    // The old model has to leave this name before GetModel asks for it below, or the cached model
    // could be handed back in place of the new file. It is renamed and not deleted because the
    // objects are still to be told which model they must replace.
    old = dynamic_cast<Model*>(manager->Find(relative));
    if (old != nullptr) {
      AppServices* services = GetAppServices();
      // The running number keeps the names of successive replacements apart; number 7 gives
      // "$$$RenamedDueToImport7".
      const uint32_t number = services ? services->NextRunningNumber() : 0;
      manager->Rename(relative, QStringLiteral("$$$RenamedDueToImport%1").arg(number));
    }
  }
  // May be null; the preview refresh and the objects are still called. The old model passed to the
  // objects is null when none was cached under this name.
  Model* fresh = source ? source->GetModel(relative, QString(), false) : nullptr;
  if (PreviewMgr* previews = GetPreviewMgr()) previews->RefreshModelPreview(relative, fresh);
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) object->ReplaceModel(old, relative);
}

}  // namespace newlibitem_detail

// ---- The type tables.

QString ModelTypeName(int type) {
  return platform::LoadString(newlibitem_detail::ModelRow(type).nameId);
}
// The subfolder as the table writes it, with backslashes; ModelTypeFolder gives the form usable as
// a path.
QString ModelTypeSubFolder(int type) {
  return QString::fromLatin1(newlibitem_detail::ModelRow(type).subFolder);
}
QString ModelTypeFolder(int type) {
  return newlibitem_detail::TypeFolder(newlibitem_detail::ModelRow(type).subFolder);
}
int ModelTypeClassId(int type) { return newlibitem_detail::ModelRow(type).classId; }
int ModelTypeToolId(int type) { return newlibitem_detail::ModelRow(type).toolId; }

void SetModelTypeDefault(int type, const QString& path) {
  const newlibitem_detail::ModelTypeRow& row = newlibitem_detail::ModelRow(type);
  // The baluster row has no default list, so saving such a model leaves all defaults unchanged.
  if (row.defaults == nullptr) return;
  row.defaults().SetValue(newlibitem_detail::kModelFileProp, MakePathRelative(path));
}

QString PictureTypeName(int type) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  return row ? platform::LoadString(row->nameId) : QString();
}
QString PictureTypeSubFolder(int type) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  return row ? QString::fromLatin1(row->subFolder) : QString();
}
// An unknown type gives the Custom Data folder itself and not an empty path, so a picture saved
// with such a type may go anywhere below that folder.
QString PictureTypeFolder(int type) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  return row ? newlibitem_detail::TypeFolder(row->subFolder)
             : newlibitem_detail::CustomDataFolder();
}
int PictureTypeClassId(int type) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  return row ? row->classId : 0;
}
int PictureTypeToolId(int type) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  return row ? row->toolId : 0;
}

// Sets the picture in each of the row's defaults. A new pool coping, for example, goes into
// property 31 of Pool and property 20 of PoolDecking. Unknown types set nothing.
void SetPictureTypeDefault(int type, const QString& path) {
  const newlibitem_detail::PictureTypeRow* row = newlibitem_detail::PictureRow(type);
  if (row == nullptr) return;
  const QString relative = MakePathRelative(path);
  for (const newlibitem_detail::PictureDefault& entry : row->defaults) {
    if (entry.list == nullptr) break;
    entry.list().SetValue(entry.prop, relative);
  }
}

// The plant pictures have a separate type number in each edition, so callers should compare with
// this and not with one of the constants.
int PicturePlantType() { return IsPhotoEdition() ? kPhotoPicturePlant : kPicturePlant; }

void ReportLibraryWriteError(const QString& path, QWidget* owner) {
  newlibitem_detail::ReportWriteError(path, owner);
}

// ---- Destinations.

QString CleanLibraryItemName(const QString& name) {
  // The invalid characters go first because taking one out can bring two points together. The loop
  // then repeats until no pair is left: "a....b" becomes "a..b" and then "a.b". An empty result
  // means that no usable name remains.
  QString text = name;
  RemoveInvalidFileNameChars(text);
  while (text.contains(QLatin1String(".."))) text.replace(QLatin1String(".."), QLatin1String("."));
  // A name of points alone names no file.
  if (text.trimmed() == QLatin1String(".")) text.clear();
  return text.trimmed();
}

// Tests twice, first the cleaned text and then the paths with links resolved; both must lie below
// the folder. The file need not exist yet. An empty or unresolvable path counts as outside.
bool IsPathInsideFolder(const QString& path, const QString& folder) {
  const QString real = newlibitem_detail::RealPath(path);
  const QString root = newlibitem_detail::RealPath(folder);
  if (real.isEmpty() || root.isEmpty()) return false;
  if (!newlibitem_detail::StartsWithFolder(real, root)) return false;
  // Links resolved: the existing part of each path, canonically, and the
  // folders as they are on disk.
  const QString canonicalRoot = newlibitem_detail::CanonicalPrefix(root);
  // Catches a link inside the folder that leads out of it: if "/lib/Custom/far" points to
  // "/other", then "/lib/Custom/far/x.qvm" passes the first test but resolves to "/other/x.qvm"
  // and fails here.
  const QString canonicalPath = newlibitem_detail::CanonicalPrefix(real);
  // Case counts here, unlike in the first test, because folders differing only in case can be
  // separate folders on disk.
  return newlibitem_detail::StartsWithFolder(canonicalPath, canonicalRoot, Qt::CaseSensitive);
}

// Returns the full path to write, with its base name cleaned, or an empty string with the message
// in *error, which may be null. Callers must write to the returned path and not to the one they
// passed in, since the two can differ.
QString CheckLibraryDestination(const QString& destination, const QString& typeFolder,
                                QString* error) {
  if (error) error->clear();
  const QString real = newlibitem_detail::RealPath(destination);
  const QString folder = newlibitem_detail::RealPath(typeFolder);
  const bool isModel = GetFileType(destination) == kFileModel;
  // The message names the real folder, or the folder as it was given when it has no real path.
  auto refuse = [&]() {
    if (error) {
      *error = platform::FormatWithArg(
          platform::LoadString(isModel ? newlibitem_detail::kModelFolderOnlyId
                                       : newlibitem_detail::kPictureFolderOnlyId),
          folder.isEmpty() ? typeFolder : folder + QLatin1Char('/'));
    }
    return QString();
  };
  if (real.isEmpty() || folder.isEmpty()) return refuse();
  const qsizetype cut = real.lastIndexOf(QLatin1Char('/'));
  const QString fileFolder = real.left(cut + 1);
  const QString fileName = real.mid(cut + 1);
  // Only a point after the first character starts an extension: "Oak..v2.qvm" splits into
  // "Oak..v2", cleaned to "Oak.v2", and ".qvm", while ".qvm" alone is all base name.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  const QString baseName = CleanLibraryItemName(dot > 0 ? fileName.left(dot) : fileName);
  if (baseName.isEmpty()) return refuse();
  const QString result = fileFolder + baseName + extension;
  // The rebuilt path is tested, not the original, because it is the one that will be written.
  if (!IsPathInsideFolder(result, folder)) return refuse();
  return result;
}

// ---- The writers.

bool SaveLibraryModel(int type, const QString& destination, const std::vector<Model*>& models,
                      Plant* plant, PlantInfoWizPage* info, bool deleteSelection, bool asImported,
                      QWidget* owner) {
  const newlibitem_detail::BusyCursor busy;
  // From here on an unknown type is an accessory for the folder, the default and the tool alike.
  if (type < 0 || type >= kModelTypeCount) type = kModelAccessory;
  // Stored before anything can fail, so the user's choice is remembered even when the save is
  // refused.
  platform::GetProfile().WriteProfileInt(newlibitem_detail::kSettingsSection,
                                         newlibitem_detail::kDeleteOldKey, deleteSelection ? 1 : 0);

  QString refusal;
  const QString target = CheckLibraryDestination(destination, ModelTypeFolder(type), &refusal);
  if (target.isEmpty()) {
    newlibitem_detail::ReportRefusal(refusal, owner);
    return false;
  }
  const qsizetype cut = target.lastIndexOf(QLatin1Char('/'));
  const QString folder = target.left(cut + 1);
  const QString baseName = FileBaseName(target);
  // Made only after the destination was accepted, so a refused one leaves no new folder behind.
  CreateFolderPath(folder);
  const QString relative = MakePathRelative(target);

  Scene* scene = GetScene();
  // Taken once, and used both as the source of models and as the set to delete at the end.
  const std::vector<Object*> selected = newlibitem_detail::CollectSelection(scene);
  std::vector<Model*> list = models;
  // Models passed in take precedence; the selection supplies them only when the caller gave an
  // empty list.
  if (list.empty()) newlibitem_detail::CollectSelectionModels(selected, list);
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  // Nothing to save, for instance with nothing selected: this fails without a message.
  if (list.empty()) return false;

  std::unique_ptr<Model> built;
  Model* toSave = nullptr;
  if (asImported) {
    // An imported model is saved as it stands, neither merged nor moved to the origin, and it is
    // the first of the list that is written. The textures are relocated before Save because that
    // changes the texture names in the materials.
    toSave = list.front();
    for (Model* model : list) newlibitem_detail::RelocateTextures(*model, folder, baseName);
  } else {
    built = newlibitem_detail::MergeModels(list);
    toSave = built.get();
  }
  if (toSave == nullptr || !toSave->Save(target, nullptr, 0)) {
    newlibitem_detail::ReportWriteError(target, owner);
    return false;
  }
  // The plant description lies beside the model under the same base name: "Oak.inf" for "Oak.qvm".
  if (info != nullptr) info->WriteInfFile(folder + baseName + QStringLiteral(".inf"), owner);
  if (plant != nullptr) Plant::CopyDefaultsToModel(*plant, target);
  // The merged model served only to write the file; the design gets the model that
  // RefreshModelCaches loads under the file's name.
  built.reset();

  // Has to follow the writing of the file, because it loads the new contents for the preview.
  newlibitem_detail::RefreshModelCaches(relative);
  SetModelTypeDefault(type, target);
  if (deleteSelection) newlibitem_detail::DeleteObjects(selected);
  const newlibitem_detail::ModelTypeRow& row = newlibitem_detail::ModelRow(type);
  newlibitem_detail::SwitchToAddTool(scene, row.classId, row.toolId);
  if (scene != nullptr) scene->SetModified();
  return true;
}

bool SaveLibraryPicture(int type, const QString& source, const QString& destination, Plant* plant,
                        PlantInfoWizPage* info, bool deleteSelection, bool switchTool,
                        QWidget* owner) {
  const newlibitem_detail::BusyCursor busy;
  QString refusal;
  const QString target = CheckLibraryDestination(destination, PictureTypeFolder(type), &refusal);
  if (target.isEmpty()) {
    newlibitem_detail::ReportRefusal(refusal, owner);
    return false;
  }
  const qsizetype cut = target.lastIndexOf(QLatin1Char('/'));
  const QString folder = target.left(cut + 1);
  const QString baseName = FileBaseName(target);
  CreateFolderPath(folder);
  const QString relative = MakePathRelative(target);

  // The source may be a texture key and not just a path, so the parsed key is handed to the
  // conversion together with the plain file path.
  const TextureKey key = ParseTextureKey(source);
  const QString plainSource = SplitEntryPath(source);
  if (!ConvertPictureFile(target, plainSource, &key)) {
    newlibitem_detail::ReportWriteError(target, owner);
    return false;
  }
  // Adds write permission for the owner and keeps the other permission bits, so that the item can
  // be written again later.
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
  TouchFile(target);
  // The cached textures of an older picture under this name must go before the preview and the
  // objects are refreshed, or these could show the old picture again.
  if (App* app = App::Get()) app->Resources().UnloadTexturesOfFile(relative);
  if (PreviewMgr* previews = GetPreviewMgr()) previews->RefreshPreview(relative);

  if (info != nullptr) info->WriteInfFile(folder + baseName + QStringLiteral(".inf"), owner);
  if (plant != nullptr) Plant::CopyDefaultsToModel(*plant, target);

  SceneObjectIterator objects;
  while (Object* object = objects.Next()) object->ReloadModel(relative);

  SetPictureTypeDefault(type, target);
  Scene* scene = GetScene();
  // The selection is read only now, as the picture comes from the source file and not from the
  // selected objects.
  if (deleteSelection) newlibitem_detail::DeleteObjects(newlibitem_detail::CollectSelection(scene));
  // Left to the caller here, whereas SaveLibraryModel always tries to take the type's tool.
  if (switchTool)
    newlibitem_detail::SwitchToAddTool(scene, PictureTypeClassId(type), PictureTypeToolId(type));
  if (scene != nullptr) scene->SetModified();
  return true;
}
