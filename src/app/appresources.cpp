// The application's resource getters: textures, cube textures, shaders and
// models found or made by name, the interface textures and line types of
// start-up, the companion (detail and bump) pictures, and the cursor table;
// and the same resources as the rendering layer's lookups.

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/appresources.h"

#include "app/app.h"
#include "core/filemgr.h"
#include "core/datastream.h"
#include "core/resource.h"
#include "platform/cformat.h"
#include "platform/profile.h"
#include "render/cubetexture.h"
#include "render/device.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/shader.h"
#include "render/texture.h"
#include "ui/previewmgr.h"
#include "ui/skinpainter.h"
#include "util/paths.h"

namespace {

// Opaque magenta: the colour key that becomes transparent on request.
constexpr uint32_t kMagentaKey = 0xFFFF00FFu;

struct InterfaceTextureEntry {
  const char* name;
  int options;
};

// By AppResources::InterfaceTexture, without the blank "unused" texture at the end.
constexpr InterfaceTextureEntry kInterfaceTextures[] = {
    {"data\\ui\\CtrlPoint.tga", 7},
    {"data\\ui\\grayctrlpoint.tga", 7},
    {"data\\ui\\SelCtrlPoint.tga", 7},
    {"data\\ui\\lockedctrlpoint.tga", 7},
    {"data\\ui\\sellockedctrlpoint.tga", 7},
    {"data\\ui\\FirstCtrlPoint.tga", 7},
    {"data\\ui\\tanpoint.tga", 7},
    {"data\\ui\\SelTri.tga", 7},
    {"data\\default\\default_white_alpha.tga", 3},
    {"data\\default\\default_white.jpg", 2},
    {"data\\default\\default_black.jpg", 2},
    {"data\\default\\default_transp.tga", 3},
    {"data\\default\\default_lmap.jpg", 2},
    {"data\\default\\null_near_detail.jpg", 2},
    {"data\\default\\null_far_detail.tga", 7},
    {"data\\default\\null_bump_map.jpg", 2},
    {"data\\default\\roughcut_bump_map.jpg", 0},
    {"data\\ui\\rotatehandle.tga", 7},
    {"data\\ui\\scalehandle.tga", 7},
    {"data\\default\\plantshadow.tga", 2},
    {"data\\ui\\selline.bmp", 6},
    {"data\\ui\\litline.bmp", 6},
    {"data\\ui\\selline_sw.bmp", 6},
    {"data\\ui\\litline_sw.bmp", 6},
    {"data\\ui\\snaps.tga", 6},
};
static_assert(std::size(kInterfaceTextures) == AppResources::kTexUnused);

// The line-type pictures by line type (0 and 1 share the solid line).
constexpr const char* kLineTypeTextures[] = {
    "data\\ui\\linetype_solid.tga", "data\\ui\\linetype_solid.tga",
    "data\\ui\\linetype_dot.tga",   "data\\ui\\linetype_dash.tga",
    "data\\ui\\linetype_dotdash.tga", "data\\ui\\linetype_dotdotdash.tga",
};
constexpr int kLineTypeCount = static_cast<int>(std::size(kLineTypeTextures));

// Where a cursor entry comes from: a system cursor, a cursor picture, or
// the skin painter's composite of the arrow and a toolbar picture.
enum class CursorSource { kStandard, kResource, kToolbarIcon };
struct CursorEntryDef {
  int index;
  CursorSource source;
  int value;  // a Qt::CursorShape, a cursor resource id or a toolbar icon index
};

// The entries of the cursor table; every other entry is the cross-hair of
// the drawing tools.
constexpr CursorEntryDef kCursorSources[] = {
    {0, CursorSource::kStandard, Qt::ArrowCursor},
    {1, CursorSource::kStandard, Qt::PointingHandCursor},
    {2, CursorSource::kStandard, Qt::WaitCursor},
    {88, CursorSource::kStandard, Qt::CrossCursor},  // measuring an overlay
    {3, CursorSource::kResource, 3174},
    {4, CursorSource::kResource, 3394},
    {5, CursorSource::kResource, 3395},
    {6, CursorSource::kResource, 3396},
    {7, CursorSource::kResource, 3400},
    {13, CursorSource::kResource, 3397},  // point editing
    {14, CursorSource::kResource, 3398},  // inserting a point
    {18, CursorSource::kResource, 3394},  // moving up and down
    {62, CursorSource::kResource, 3391},
    {63, CursorSource::kResource, 3391},  // a pool's coping edge
    {64, CursorSource::kResource, 3391},  // a pool's infinity edge
    {65, CursorSource::kResource, 3392},
    {66, CursorSource::kResource, 3393},
    // The tools that have a toolbar picture of their own show it beside
    // the arrow.
    {10, CursorSource::kToolbarIcon, 12},   // pan
    {11, CursorSource::kToolbarIcon, 10},   // dolly: the zoom picture
    {12, CursorSource::kToolbarIcon, 2},    // orbit
    {8, CursorSource::kToolbarIcon, 4},     // over a rotate handle
    {9, CursorSource::kToolbarIcon, 13},    // over a scale handle
    {15, CursorSource::kToolbarIcon, 3},    // move points
    {16, CursorSource::kToolbarIcon, 4},    // rotate points
    {17, CursorSource::kToolbarIcon, 13},   // scale points
    {67, CursorSource::kToolbarIcon, 108},  // offset
    {80, CursorSource::kToolbarIcon, 111},  // mirror
};

// Whether the path, with '/' or '\' separators, has a "detail" folder.
bool InDetailFolder(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p.contains(QStringLiteral("/detail/"), Qt::CaseInsensitive);
}

// The size and modification time of a model file on the file system;
// nothing for a file that is not there (packed, or missing).
struct FileStamp {
  bool found = false;
  uintmax_t size = 0;
  int64_t time = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& file) {
  const QString real = NormalizeConfinedPath(file);
  if (real.isEmpty()) return {};
  const std::filesystem::path path(QFile::encodeName(real).toStdString());
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {};
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return {};
  return {true, size, static_cast<int64_t>(time.time_since_epoch().count())};
}

// The application's resources as the rendering layer's source of models.
class AppModelSource : public ModelSource {
 public:
  explicit AppModelSource(AppResources& resources) : resources_(resources) {}
  Model* GetModel(const QString& path, const QString& instanceName, bool collapse) override {
    return resources_.GetModel(path, instanceName, collapse);
  }
  ResMgr* GetModelMgr() override { return resources_.GetModelMgr(); }

 private:
  AppResources& resources_;
};

}  // namespace

struct AppResources::State {
  explicit State(AppResources& resources) : services(resources), modelSource(resources) {
    shaders.SetEvictionEnabled(false);
    previousPreviews = SetPreviewMgr(&previews);
  }
  ~State() {
    SetPreviewMgr(previousPreviews);
    if (registered) {
      SetRenderServices(previousServices);
      SetModelSource(previousModelSource);
    }
    for (auto& ref : interfaceTextures) ref.Release();
    for (auto& ref : lineTypes) ref.Release();
    // Instances hold their source models, which the manager may delete
    // first: every instance lets go of its source before any is deleted.
    for (int slot = 0; slot < models.SlotCount(); ++slot) {
      auto* model = static_cast<Model*>(models.ResourceAt(slot));
      if (!model || !model->SourceModel()) continue;
      model->MarkUsed(true);  // Unload releases the source of a loaded model
      model->Unload();
    }
  }

  // The file managers: the application's, or the file system alone before
  // start-up made one.
  FileMgr& Files() {
    if (SuperFileMgr* files = GetSuperFileMgr()) return *files;
    return plainFiles;
  }

  ResMgr textures;
  ResMgr cubes;
  ResMgr shaders;
  // After the textures: the models' materials hold textures, so the models
  // go first.
  ResMgr models;
  // What each model file was last read into, by the file (lower case) and
  // the collapse request of the read; dropped before the models and the
  // textures its materials hold. Never registered with the manager.
  // At most kMaxReadModels are kept: the least recently used goes first.
  struct ReadModel {
    FileStamp stamp;
    std::unique_ptr<Model> model;
    uint64_t lastUse = 0;
  };
  static constexpr size_t kMaxReadModels = 256;
  std::map<std::pair<QString, bool>, ReadModel> readModels;
  uint64_t readModelUses = 0;
  // The library items' preview pictures, purged with the other caches.
  PreviewMgr previews;
  PreviewMgr* previousPreviews = nullptr;
  int autoCollapse = -1;  // -1: not read yet
  StdFileMgr plainFiles;
  std::array<ResRef<Texture>, kInterfaceTextureCount> interfaceTextures;
  std::array<ResRef<Texture>, kLineTypeCount> lineTypes;
  std::set<QString> detailMapNames;  // lower case
  std::vector<std::unique_ptr<QCursor>> cursors;
  AppRenderServices services;
  RenderServices* previousServices = nullptr;
  AppModelSource modelSource;
  ModelSource* previousModelSource = nullptr;
  bool registered = false;
};

AppResources::AppResources(App& app) : app_(app) {}

AppResources::~AppResources() = default;

AppResources::State& AppResources::EnsureState() {
  if (!state_) state_ = std::make_unique<State>(*this);
  return *state_;
}

void AppResources::Free() { state_.reset(); }

std::vector<ResMgr*> AppResources::Managers() {
  State& state = EnsureState();
  // Models before the textures their materials hold.
  return {&state.previews, &state.models, &state.shaders, &state.textures, &state.cubes};
}

QString AppResources::NormalizeResourceName(const QString& name) {
  QString key = ResMgr::MakeKey(name);
  if (key.isEmpty()) return key;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    const QString mapped = files->LookupRename(key);
    if (!mapped.isEmpty()) key = ResMgr::MakeKey(mapped);
  }
  return key;
}

Texture* AppResources::GetTexture(const QString& name, int options) {
  State& state = EnsureState();
  const QString key = NormalizeResourceName(name);
  auto* texture = static_cast<Texture*>(state.textures.Find(key));
  if (texture) {
    if (options & kTextureAlpha) {
      bool keyed = !texture->IsLoaded();
      if (!keyed) {
        texture->MarkUsed(true);
        keyed = !texture->HasAlpha();
      }
      if (keyed) {
        texture->SetHasAlpha(true);
        texture->SetColourKeyAlpha(0, kMagentaKey);  // loads the texture
      }
    }
    if (options & kTextureNoMipmaps) texture->SetMipmapped(false);
    if (options & kTextureUncompressed) {
      // A loaded texture that was block-compressed is dropped, so that its
      // next use reads it again uncompressed.
      const bool compressed = texture->IsLoaded() &&
                              (texture->Flags() & Texture::kUncompressed) == 0 &&
                              texture->GetD3DTexture() &&
                              IsBlockCompressed(texture->GetD3DTexture()->Format());
      if (compressed) {
        AppLog("Warning: Converting texture %s to uncompressed format",
               texture->GetName().toUtf8().constData());
      }
      texture->SetFileBacked(false);
      if (compressed) texture->ForceUnload();
    }
  } else {
    texture = new Texture(key);
    if (options & kTexturePadded) texture->SetPadded(true);
    if (options & kTextureAlpha) texture->SetHasAlpha(true);
    if (options & kTextureUncompressed) texture->SetFileBacked(false);
    if (options & kTextureNoMipmaps) texture->SetMipmapped(false);
    state.textures.Add(texture);
  }
  if (!texture->IsLoaded()) texture->Load();
  return texture;
}

Texture* AppResources::GetBlankTexture(const QString& name, int width, int height, int levels,
                                       uint32_t format) {
  State& state = EnsureState();
  const QString key = NormalizeResourceName(name);
  auto* texture = static_cast<Texture*>(state.textures.Find(key));
  if (!texture) {
    texture = new Texture(key);
    state.textures.Add(texture);
  }
  texture->CreateBlank(width, height, levels, format);
  return texture;
}

void AppResources::UnloadTexturesOfFile(const QString& path) {
  State& state = EnsureState();
  const QString file = SplitEntryPath(NormalizeResourceName(path));
  if (file.isEmpty()) return;
  for (int slot = 0; slot < state.textures.SlotCount(); ++slot) {
    auto* texture = static_cast<Texture*>(state.textures.ResourceAt(slot));
    if (!texture) continue;
    const QString own = SplitEntryPath(NormalizeResourceName(texture->GetName()));
    if (own.compare(file, Qt::CaseInsensitive) == 0) texture->ForceUnload();
  }
}

CubeTexture* AppResources::GetCubeTexture(const QString& name) {
  State& state = EnsureState();
  const QString key = NormalizeResourceName(name);
  auto* cube = static_cast<CubeTexture*>(state.cubes.Find(key));
  if (cube) return cube;
  cube = new CubeTexture(key);
  cube->Load();
  state.cubes.Add(cube);
  return cube;
}

Shader* AppResources::GetShader(const QString& name) {
  // Effects exist only on the hardware device.
  const Device* device = GetDevice();
  if (!device || device->IsLowEnd()) return nullptr;
  State& state = EnsureState();
  const QString key = ResMgr::MakeKey(name);
  auto* shader = static_cast<Shader*>(state.shaders.Find(key));
  if (shader) return shader;
  shader = new Shader(key);  // loads the effect
  state.shaders.Add(shader);
  return shader;
}

void AppResources::LoadAllShaders() {
  QStringList files;
  EnsureState().Files().ListFilesOfType(kFileEffect, QStringLiteral("data\\shader\\"), files);
  files.removeDuplicates();
  for (const QString& file : files) GetShader(file);
}

Texture* AppResources::GetMaterialTexture(Texture* texture, int kind) {
  const bool bump = kind == 1;
  QString companion;
  if (texture) {
    texture->Use();
    companion = bump ? texture->BumpMapName() : texture->DetailMapName();
  }
  if (companion.isEmpty()) {
    if (Texture* neutral = GetInterfaceTexture(bump ? kTexNullBump : kTexNullFarDetail)) {
      if (!neutral->IsLoaded()) neutral->Load();
      return neutral;
    }
    return GetTexture(QString::fromLatin1(bump ? kNullBumpTexture : kNullFarDetailTexture),
                      bump ? kTextureUncompressed : 7);
  }
  Texture* found = GetTexture(companion, 0);
  // Detail maps fade out over the mip levels.
  if (!bump) found->FillMipFade(false);
  return found;
}

ResMgr* AppResources::GetModelMgr() { return &EnsureState().models; }

bool AppResources::AutoCollapse() {
  State& state = EnsureState();
  if (state.autoCollapse < 0) {
    state.autoCollapse =
        platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                             QStringLiteral("AutoCollapse"), 1) != 0;
  }
  return state.autoCollapse != 0;
}

void AppResources::SetAutoCollapse(bool on) { EnsureState().autoCollapse = on ? 1 : 0; }

Model* AppResources::GetModel(const QString& path, const QString& instanceName, bool collapse) {
  State& state = EnsureState();
  const QString file = NormalizeResourceName(path);
  const QString instance =
      instanceName.isEmpty()
          ? platform::CFormat("%d", static_cast<int>(app_.NextRunningNumber()))
          : instanceName;
  const QString key = file + u'|' + instance;
  if (auto* known = static_cast<Model*>(state.models.Find(key))) return known;

  auto* source = static_cast<Model*>(state.models.Find(file));
  if (!source || !source->IsLoaded()) {
    const bool made = !source;
    if (made) source = new Model(file);
    // The parts are merged only where the caller asks and the option allows.
    source->SetLoadOption(collapse && AutoCollapse());
    LoadSourceModel(*source);  // a missing file loads the default model
    if (made) state.models.Add(source);
  }
  auto* model = new Model(key);
  model->CloneFrom(*source);
  state.models.Add(model);
  return model;
}

Model* AppResources::GetSharedModel(const QString& path) {
  State& state = EnsureState();
  const QString file = NormalizeResourceName(path);
  auto* model = static_cast<Model*>(state.models.Find(file));
  if (!model) {
    model = new Model(file);
    state.models.Add(model);
  }
  if (!model->IsLoaded()) LoadSourceModel(*model);
  return model;
}

void AppResources::LoadSourceModel(Model& model) {
  State& state = EnsureState();
  const QString file = model.GetFileName();
  const std::pair<QString, bool> key(file.toLower(), model.HasFlag(Model::kCollapseRequest));
  // The file is looked at only for a model read before.
  if (auto known = state.readModels.find(key); known != state.readModels.end()) {
    if (StampOf(file) == known->second.stamp) {
      model.CopyLoadedFrom(*known->second.model);
      known->second.lastUse = ++state.readModelUses;
      return;
    }
    state.readModels.erase(known);
  }
  model.Load();
  // Only a file of its own that the file system holds is kept: not the
  // default model of a missing or damaged file.
  if (!model.IsLoaded() || !model.HasFlag(Model::kOwnFile)) return;
  const FileStamp stamp = StampOf(file);
  if (!stamp.found) return;
  if (state.readModels.size() >= State::kMaxReadModels) {
    auto oldest = std::min_element(
        state.readModels.begin(), state.readModels.end(),
        [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    state.readModels.erase(oldest);
  }
  auto read = std::make_unique<Model>(model.GetName());
  read->CopyLoadedFrom(model);
  state.readModels[key] = State::ReadModel{stamp, std::move(read), ++state.readModelUses};
}

Model* AppResources::GetModelByName(const QString& name) {
  State& state = EnsureState();
  const QString key = ResMgr::MakeKey(name);
  auto* model = static_cast<Model*>(state.models.Find(key));
  if (model) {
    model->MakeEmpty();
    return model;
  }
  model = new Model(key);
  model->MakeEmpty();
  state.models.Add(model);
  return model;
}

Model* AppResources::CloneModel(const QString& name, Model& source) {
  auto* model = new Model(name);
  model->CloneFrom(source);
  model->Unshare();
  EnsureState().models.Add(model);
  return model;
}

void AppResources::BuildDetailMapNames() {
  State& state = EnsureState();
  state.detailMapNames.clear();
  QStringList details;
  state.Files().ListFilesContaining(QStringLiteral("~d.jpg"), QString(), details);
  for (const QString& path : details) {
    if (InDetailFolder(path))
      state.detailMapNames.insert((FileBaseName(path) + QStringLiteral(".jpg")).toLower());
  }
  QStringList bumps;
  state.Files().ListFilesContaining(QStringLiteral("~b.jpg"), QString(), bumps);
  for (const QString& path : bumps) {
    if (InDetailFolder(path)) state.detailMapNames.insert(GetFileName(path).toLower());
  }
}

bool AppResources::IsDetailMapListed(const QString& fileName) const {
  return state_ && state_->detailMapNames.count(fileName.toLower()) > 0;
}

QString AppResources::GetDetailMapName(const QString& textureName, int kind) {
  if (TextureKindOfName(textureName) != TextureKey::kPicture) return QString();
  QString suffix;
  const QString picture = NormalizeDataPath(SplitEntryPath(textureName, &suffix));
  if (picture.isEmpty()) return QString();
  const qsizetype cut = picture.lastIndexOf(u'/');
  const QString folder = picture.left(cut + 1);
  const QString ending = QLatin1String(kind == 1 ? "~b.jpg" : "~d.jpg");
  const QString fileName = FileBaseName(picture) + ending;
  // Under the program folder only the companions listed at start-up count,
  // which spares a file lookup for every picture loaded.
  if (!app_.GetCmdLine().testBump &&
      picture.startsWith(GetAppServices()->ProgramFolder(), Qt::CaseInsensitive) &&
      !IsDetailMapListed(fileName)) {
    return QString();
  }
  const QString candidate = MakePathRelative(folder + QStringLiteral("detail/") + fileName);
  if (!EnsureState().Files().Exists(candidate)) return QString();
  return kind == 1 ? candidate : candidate + suffix;
}

void AppResources::RegisterResourceServices() {
  State& state = EnsureState();
  if (state.registered) return;
  state.previousServices = SetRenderServices(&state.services);
  state.previousModelSource = SetModelSource(&state.modelSource);
  state.registered = true;
}

void AppResources::LoadInterfaceTextures() {
  RegisterResourceServices();
  State& state = EnsureState();
  for (int i = 0; i < kTexUnused; ++i) {
    state.interfaceTextures[i] =
        GetTexture(QString::fromLatin1(kInterfaceTextures[i].name), kInterfaceTextures[i].options);
  }
  state.interfaceTextures[kTexUnused] =
      GetBlankTexture(QStringLiteral("unused"), 4, 4, 1, kFormatX8R8G8B8);
  // The neutral detail map fades its alpha, not its contrast.
  state.interfaceTextures[kTexNullFarDetail]->SetFadeFlags();
  for (int i = 0; i < kLineTypeCount; ++i)
    state.lineTypes[i] = GetTexture(QString::fromLatin1(kLineTypeTextures[i]), 7);
}

Texture* AppResources::GetInterfaceTexture(InterfaceTexture which) const {
  if (!state_ || which < 0 || which >= kInterfaceTextureCount) return nullptr;
  return state_->interfaceTextures[which].Get();
}

Texture* AppResources::GetLineTypeTexture(int index) const {
  return state_ ? state_->lineTypes[index].Get() : nullptr;
}

void AppResources::LoadCursors() {
  State& state = EnsureState();
  state.cursors.clear();
  state.cursors.resize(kCursorCount);
  for (int index = 0; index < kCursorCount; ++index)
    state.cursors[index] = std::make_unique<QCursor>(Qt::CrossCursor);
  for (const CursorEntryDef& def : kCursorSources) {
    std::unique_ptr<QCursor>& entry = state.cursors[def.index];
    entry.reset();
    if (def.source == CursorSource::kStandard) {
      entry = std::make_unique<QCursor>(static_cast<Qt::CursorShape>(def.value));
      continue;
    }
    if (def.source == CursorSource::kToolbarIcon) {
      entry = std::make_unique<QCursor>(GetSkinPainter()->MakeToolbarIcon(def.value));
      continue;
    }
    // A cursor picture carries its hot spot in its text keys.
    const QString path = platform::CFormat("data\\res\\cursor%d.png", def.value);
    QImage picture;
    if (std::unique_ptr<MemStream> file = state.Files().Open(path, kTextBinary)) {
      picture.loadFromData(QByteArray(reinterpret_cast<const char*>(file->Data()),
                                      static_cast<qsizetype>(file->GetSize())));
    }
    if (picture.isNull()) {
      AppLog("Error loading cursor %d", def.value);
      continue;
    }
    const int hotX = picture.text(QStringLiteral("HotSpotX")).toInt();
    const int hotY = picture.text(QStringLiteral("HotSpotY")).toInt();
    entry = std::make_unique<QCursor>(QPixmap::fromImage(picture), hotX, hotY);
  }
}

QCursor AppResources::GetCursor(int index) const {
  if (state_ && index >= 0 && index < static_cast<int>(state_->cursors.size()) &&
      state_->cursors[index]) {
    return *state_->cursors[index];
  }
  // Outside the table (and for an entry that did not load) the arrow.
  return QCursor(Qt::ArrowCursor);
}

bool AppResources::HasCursor(int index) const {
  return state_ && index >= 0 && index < static_cast<int>(state_->cursors.size()) &&
         state_->cursors[index] != nullptr;
}

// ---- The rendering layer's lookups.

int AppRenderServices::Options(bool hasAlpha, bool mipmapped, bool padded) {
  return (hasAlpha ? AppResources::kTextureAlpha : 0) |
         (mipmapped ? 0 : AppResources::kTextureNoMipmaps) |
         (padded ? AppResources::kTexturePadded : 0);
}

Texture* AppRenderServices::GetTexture(const QString& key, bool hasAlpha, bool mipmapped,
                                       bool padded) {
  return resources_.GetTexture(key, Options(hasAlpha, mipmapped, padded));
}

Texture* AppRenderServices::GetDefaultTexture() {
  if (Texture* white = resources_.GetInterfaceTexture(AppResources::kTexWhite)) {
    if (!white->IsLoaded()) white->Load();
    return white;
  }
  return resources_.GetTexture(QString::fromLatin1(kPlainWhiteTexture),
                               AppResources::kTextureUncompressed);
}

Texture* AppRenderServices::GetMaterialTexture(Texture* texture, MaterialTextureKind kind) {
  return resources_.GetMaterialTexture(texture, kind == MaterialTextureKind::kBump ? 1 : 0);
}

Texture* AppRenderServices::GetBlankTexture(const QString& name, int width, int height,
                                            int levels, uint32_t format) {
  return resources_.GetBlankTexture(name, width, height, levels, format);
}

CubeTexture* AppRenderServices::GetCubeTexture(const QString& name) {
  return resources_.GetCubeTexture(name);
}

Shader* AppRenderServices::GetShader(const QString& name) { return resources_.GetShader(name); }

QString AppRenderServices::CompanionName(const QString& pictureName, MaterialTextureKind kind) {
  return resources_.GetDetailMapName(pictureName, kind == MaterialTextureKind::kBump ? 1 : 0);
}
