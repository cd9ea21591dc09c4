// A plant's plan symbol: which picture it shows, and its blend picture.
//
// The picture is, in this order of preference for a 3-D model plant that
// uses the default symbol: the model's installed symbol
// ("data\symbol\plant\<name>.tga"), a picture rendered from the model seen
// from above and kept in the custom-data folder's "symbol\cache\", then the
// generic plant symbol. A plant that does not use the default symbol shows
// the symbol remembered for its model in the plant defaults. <name> is the
// model's file base name, followed by "_<key>" when the plant's part-
// material overrides recolour the model, so that a recoloured model gets a
// symbol picture of its own.

#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "core/designfile.h"
#include "core/filemgr.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/plantsymbolmaker.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "platform/cformat.h"

namespace {

constexpr const char* kInstalledSymbolFolder = "data\\symbol\\plant\\";
constexpr const char* kSymbolCacheFolder = "symbol/cache/";
constexpr const char* kBlendSuffix = "_$$$BLEND";

QString GenericSymbol() { return QString::fromLatin1(kGenericPlantSymbol); }

// The file exists in one of the searched data folders.
bool DataFileExists(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  const QString real = NormalizeDataPath(path);
  return !real.isEmpty() && QFileInfo::exists(real);
}

}  // namespace

// ---- The rendering layer's registration.

PlantBlendPicture::~PlantBlendPicture() = default;
PlantSymbolMaker::~PlantSymbolMaker() = default;

// ---- Names.

QString PlantSymbolFileName(const QString& modelPath, uint64_t materialKey) {
  QString name = GetFileBaseName(SplitEntryPath(modelPath));
  if (materialKey != 0) name += QLatin1Char('_') + QString::number(materialKey);
  return name;
}

QString PlantBlendPictureName(const QString& picturePath) {
  const qsizetype separator =
      std::max(picturePath.lastIndexOf(QLatin1Char('\\')), picturePath.lastIndexOf(QLatin1Char('/')));
  const qsizetype dot = picturePath.lastIndexOf(QLatin1Char('.'));
  if (dot <= separator) return picturePath + QLatin1String(kBlendSuffix);
  return picturePath.left(dot) + QLatin1String(kBlendSuffix) + picturePath.mid(dot);
}

// ---- Plant.

void Plant::SetSymbol(const QString& path, bool remember) {
  CadSymbol* symbol = GetSymbol();
  const QString modelName = GetModelName();
  QString chosen = path;
  if (chosen.isEmpty()) {
    chosen = GetDefaultSymbolPath();
  } else if (!useDefaultSymbol_ && remember && !modelName.isEmpty()) {
    PlantDefaults& defaults = GetPlantDefaults();
    defaults.SetSymbol(modelName, MakePathRelative(chosen));
    defaults.SetUseDefaultSymbol(modelName, 0);
  }
  const Point3& pos = GetPos();
  const Point3& size = GetSize();
  SetSymbolElevation(pos.y + GetElevation() + size.y);
  if (symbol) {
    const float side = std::max(size.x, size.z) * symbolScale_ / 100.0f;
    symbol->SetSymbol(chosen, Point3(pos.x, symbolElevation_, pos.z), Point2(side, side),
                      GetAngles().y, 0.0f, true, false);
  }
  UpdateBlendPicture(false);
  MarkBoundsDirty();
  UpdateIndex();
}

QString Plant::GetDefaultSymbolPath() {
  if (!GetModel()) return GenericSymbol();
  if (useDefaultSymbol_) {
    if (IsPicturePlant()) return GenericSymbol();
    return FindModelSymbolPicture();
  }
  const QString remembered = GetPlantDefaults().GetSymbol(GetModelName());
  return remembered.isEmpty() ? GenericSymbol() : remembered;
}

namespace {

// The pictures found while a SymbolLookupScope is alive, by model file and
// material key.
int gSymbolScopes = 0;
QHash<QString, QString> gSymbolsFound;

}  // namespace

Plant::SymbolLookupScope::SymbolLookupScope() { ++gSymbolScopes; }

Plant::SymbolLookupScope::~SymbolLookupScope() {
  if (--gSymbolScopes == 0) gSymbolsFound.clear();
}

QString Plant::FindModelSymbolPicture() {
  const QString modelFile = SplitEntryPath(GetModelName());
  if (modelFile.isEmpty()) return GenericSymbol();
  PlantSymbolMaker* maker = GetMaker<PlantSymbolMaker>();
  const uint64_t key = maker ? maker->GetMaterialKey(*this) : 0;
  if (gSymbolScopes == 0) return LookUpModelSymbolPicture(modelFile, key);
  const QString memoKey = modelFile.toLower() + u'|' + QString::number(key);
  const auto found = gSymbolsFound.constFind(memoKey);
  if (found != gSymbolsFound.cend()) return *found;
  const QString picture = LookUpModelSymbolPicture(modelFile, key);
  gSymbolsFound.insert(memoKey, picture);
  return picture;
}

QString Plant::LookUpModelSymbolPicture(const QString& modelFile, uint64_t key) {
  const bool custom = IsInCustomDataFolder(modelFile);
  const QString name = PlantSymbolFileName(modelFile, key);

  if (!custom) {
    const QString installed = QLatin1String(kInstalledSymbolFolder) + name + QLatin1String(".tga");
    if (DataFileExists(installed)) return installed;
  }

  const QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (folder.isEmpty()) return GenericSymbol();
  const QString cached = folder + QLatin1String(kSymbolCacheFolder) + name + QLatin1String(".tga");
  // A rendered picture is made again only for a model of the user's own
  // that changed since.
  const bool missing = !QFileInfo::exists(cached);
  bool stale = false;
  if (custom && !missing) {
    // Resolving a path is costly (folders are searched without regard to
    // case), and fills place hundreds of plants at a time: only a model of
    // the user's own is looked up.
    const QString modelReal = NormalizeDataPath(modelFile);
    stale = !modelReal.isEmpty() && IsFileNewer(modelReal, cached) &&
            !NormalizeDataPath(cached).isEmpty();
  }
  if (missing || stale) RenderSymbolPicture(cached, GetFileBaseName(modelFile));
  if (!QFileInfo::exists(cached)) return GenericSymbol();
  return cached;
}

bool Plant::RenderSymbolPicture(const QString& targetPath, const QString& displayName) {
  PlantSymbolMaker* maker = GetMaker<PlantSymbolMaker>();
  Model* model = GetModel();
  if (!maker || !model) return false;
  DesignFileHooks* hooks = GetDesignFileHooks();
  QString helpText;
  if (hooks) {
    hooks->BeginWait();
    helpText = hooks->GetHelpText();
    hooks->SetHelpText(platform::CFormat("Rendering symbol for %s...",
                                         displayName.toUtf8().constData()));
  }
  CreateFolderPath(targetPath);
  const bool rendered = maker->RenderModelFromAbove(*model, targetPath);
  if (hooks) {
    hooks->SetHelpText(helpText);
    hooks->EndWait();
  }
  return rendered;
}

void Plant::UpdateBlendPicture(bool force) {
  CadSymbol* symbol = GetSymbol();
  PlantSymbolMaker* maker = GetMaker<PlantSymbolMaker>();
  if (!symbol || !symbol->HasPicture() || !maker) {
    ReleaseBlendPicture();
    return;
  }
  // Take the new reference before giving the old one back, so that a
  // shared picture is not dropped and made again in between.
  PlantBlendPicture* taken =
      maker->TakeBlendPicture(PlantBlendPictureName(symbol->GetPath()), *symbol, force);
  ReleaseBlendPicture();
  blendTexture_ = taken;
}

void Plant::ReleaseBlendPicture() {
  delete blendTexture_;
  blendTexture_ = nullptr;
}
