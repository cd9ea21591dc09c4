// The preview cache, the preview file names and the built-in renderers of
// textures, shapes, symbol pictures and models.

#include "ui/previewmgr.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include "app/settings.h"
#include "app/view.h"
#include "core/datastream.h"
#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/shapefile.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/cadsymbol.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "render/environment/lightbake.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "render/texturefile.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/textutil.h"

namespace {

PreviewMgr* g_previewMgr = nullptr;

// The managers that exist: a handle that outlives its manager (a window
// destroyed after the caches at exit) lets go of nothing.
std::set<const PreviewMgr*>& LiveManagers() {
  static std::set<const PreviewMgr*> live;
  return live;
}

bool IsLive(const PreviewMgr* manager) {
  return manager != nullptr && LiveManagers().count(manager) != 0;
}

const QString kDefaultStylePreview = QStringLiteral("data\\default\\default_style_preview.bmp");
const QString kCustomDataPrefix = QStringLiteral("Custom Data\\");
// Under the custom-data folder's "Preview" tree: the previews of items in
// folders that cannot be written.
const QString kReadOnlyTree = QStringLiteral("ReadOnly\\");

// The side of the picture shape previews are drawn at, and their margin.
constexpr int kShapeSide = 256;
constexpr int kShapeMargin = 20;
// Model previews: rendered at 512 x 512 with a 30 degree field of view,
// the model scaled to 200 units, cropped with a 40 pixel margin. A model
// lower than 10 and wider and deeper than 120 is shown from above.
constexpr int kModelRenderSide = 512;
constexpr int kModelMargin = 40;
constexpr float kModelPreviewFov = 30.0f;
constexpr float kModelPreviewSize = 200.0f;
constexpr float kFlatModelHeight = 10.0f;
constexpr float kFlatModelSide = 120.0f;
// The ground under a previewed model: a near square 600 wide just below its
// base and a far square 2400 wide a little lower, both showing this
// picture, in units of the turned preview whatever the model's own size.
const QString kPreviewGroundPicture = QStringLiteral("data\\default\\preview_background.bmp");
constexpr float kNearGroundHalf = 300.0f;
constexpr float kNearGroundHeight = -1.0f;
constexpr float kFarGroundHalf = 1200.0f;
constexpr float kFarGroundHeight = -8.0f;
// The light bake of previews: the finest shadows; a model preview has the
// sun at half strength in a strong ambient light (the soft look of the
// library's previews), and its progress text names the item.
constexpr int kPreviewShadowQuality = 4;
const Point3 kModelBakeSun(0.5f, 0.5f, 0.5f);
const Point3 kModelBakeAmbient(0.8f, 0.8f, 0.8f);
constexpr int kRenderingPreviewFor = 6163;  // "Rendering preview for %s..."
// Symbol previews: rendered at 512 x 512 over the plan's pale blue.
constexpr int kSymbolRenderSide = 512;
constexpr uint32_t kSymbolBackground = 0xFFD5EAFFu;

// Puts the ground under the preview copy of a model. The copy's root moves
// the model by `offset` (onto y = 0, centred) and then scales it by `scale`
// and turns it; each ground square is a part of its own under the root
// that undoes the move and the scale, so the ground lies just below the
// model's base at the same size whatever the model's, and turns with it.
// Neither square casts shadows; the far one takes no lightmap either.
void AddPreviewGround(Model& model, const Point3& offset, float scale) {
  Part* root = model.RootPart();
  if (root == nullptr || !(scale > 0.0f)) return;
  const Matrix4 placement = Matrix4::Scaling(1.0f / scale, 1.0f / scale, 1.0f / scale) *
                            Matrix4::Translation(-offset.x, -offset.y, -offset.z);
  RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), kPreviewGroundPicture, 0, 0, false);
  material.SetPhongQuality(1, true);
  for (const auto& [half, height, far] : {std::tuple{kNearGroundHalf, kNearGroundHeight, false},
                                          std::tuple{kFarGroundHalf, kFarGroundHeight, true}}) {
    MeshBuilder builder(false);
    // Facing up, the picture once across the square.
    builder.AddQuadVertices(Vertex{-half, height, -half, 0, 1, 0, 0, 0},
                            Vertex{-half, height, half, 0, 1, 0, 0, 1},
                            Vertex{half, height, half, 0, 1, 0, 1, 1},
                            Vertex{half, height, -half, 0, 1, 0, 1, 0});
    auto* part = new Part(QString(), &model);
    part->AddBuiltMesh(builder, material, true);
    part->SetMatrix(placement);
    part->SetCastsShadows(false, false);
    if (far) part->SetLightmapped(false, false);
    root->AddChild(part);
  }
}

QString WithBackslashes(QString text) {
  text.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return text;
}

// Whether a folder that exists can take a new file: the owner may write it
// and no file manager counts it as read-only (a shipped pack). Checked on
// the permission bits, so that it holds whoever runs the program.
bool FolderAcceptsFiles(const QString& realFolder) {
  const QFileInfo info(realFolder);
  if (!info.isDir()) return false;
  if (!(info.permissions() & QFileDevice::WriteOwner)) return false;
  return !SuperFileIsReadOnly(realFolder);
}

// Whether a preview file can be written into the "preview" folder beside
// the item: the folder exists and accepts files, or it does not exist yet
// and the item's own folder accepts it.
bool CanWritePreviewBeside(const QString& previewFile) {
  const QString real = NormalizeDataPath(previewFile);
  if (real.isEmpty()) return false;
  const QString previewFolder = QFileInfo(real).absolutePath();
  if (QFileInfo(previewFolder).exists()) return FolderAcceptsFiles(previewFolder);
  return FolderAcceptsFiles(QFileInfo(previewFolder).absolutePath());
}

// The bytes of a file through the file managers (or the file system when
// there are none); empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    std::unique_ptr<MemStream> stream = files->Open(path, kTextBinary);
    if (!stream || stream->GetSize() == 0) return {};
    return QByteArray(reinterpret_cast<const char*>(stream->Data()),
                      static_cast<qsizetype>(stream->GetSize()));
  }
  QFile file(NormalizeDataPath(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A picture file scaled to 112 x 112 (opaque 32-bit); null when it cannot
// be read.
QImage LoadPictureAtPreviewSize(const QString& path) {
  if (path.isEmpty()) return {};
  const QByteArray bytes = ReadFileBytes(path);
  if (bytes.isEmpty()) return {};
  QImage picture;
  if (!picture.loadFromData(bytes)) return {};
  if (picture.size() != QSize(kPreviewSide, kPreviewSide))
    picture = picture.scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
  return picture.convertToFormat(QImage::Format_RGB32);
}

// Writes a preview picture as a 24-bit BMP, making its folders; logs a
// failure (SaveBitmapFile does).
bool WritePreviewFile(const QString& file, const QImage& picture) {
  if (file.isEmpty() || picture.isNull()) return false;
  const QString real = NormalizeDataPath(file);
  if (real.isEmpty()) return false;
  CreateFolderPath(real);
  return SaveBitmapFile(file, picture.convertToFormat(QImage::Format_RGB888), nullptr);
}

uint32_t NextSerial() {
  if (AppServices* services = GetAppServices()) return services->NextRunningNumber();
  static uint32_t counter = 0;
  return ++counter;
}

// The square about the rectangle's centre (side: its longer side), grown
// by the margin as far as the target allows on every side.
QRect SquareAbout(const QRect& rect, int margin, const QRect& target) {
  const int side = std::max(rect.width(), rect.height());
  QRect square(0, 0, side, side);
  square.moveCenter(rect.center());
  margin = std::min({margin, square.left() - target.left(), square.top() - target.top(),
                     target.right() - square.right(), target.bottom() - square.bottom()});
  margin = std::max(margin, 0);
  return square.adjusted(-margin, -margin, margin, margin).intersected(target);
}

// Where the box lands on a square picture of that side seen through the
// request's camera; a rectangle narrower or lower than 4 pixels becomes
// 0 to 4 on that side.
QRect ScreenRectOfBox(const BoundingBox& box, const OffscreenRequest& request, int side) {
  Point3 corners[8];
  box.GetCorners(corners);
  const ScreenRect viewport(0, 0, side, side);
  const Matrix4 combined = request.view * request.projection;
  float left = static_cast<float>(side), top = static_cast<float>(side), right = 0, bottom = 0;
  for (const Point3& corner : corners) {
    Point2 point;
    ProjectPointToScreen(Matrix4(), request.view, request.projection, combined, corner, point,
                         viewport);
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  QRect shown(QPoint(static_cast<int>(left), static_cast<int>(top)),
              QPoint(static_cast<int>(right), static_cast<int>(bottom)));
  if (shown.width() < 4) shown.setCoords(0, shown.top(), 3, shown.bottom());
  if (shown.height() < 4) shown.setCoords(shown.left(), 0, shown.right(), 3);
  return shown;
}

// A flat colour or a horizontal gradient key as a picture.
QImage DrawColourKey(const TextureKey& key) {
  QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  if (key.kind == TextureKey::kColour) {
    picture.fill(QColor::fromRgb(key.colour | 0xFF000000u));
    return picture;
  }
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, kPreviewSide, 0);
  gradient.setColorAt(0, QColor::fromRgb(key.gradientStart | 0xFF000000u));
  gradient.setColorAt(1, QColor::fromRgb(key.gradientEnd | 0xFF000000u));
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

}  // namespace

// ---- File names.

QString GetPreviewFileName(const QString& itemPath) {
  const QString relative = MakePathRelative(itemPath);
  if (relative.isEmpty() || relative.contains(QLatin1Char('*'))) return {};
  const QString base = GetFileBaseName(relative);
  if (base.isEmpty()) return {};
  const QString fileName = QStringLiteral("preview_") + base + QStringLiteral(".bmp");
  QString folder = GetRelativeFolder(relative);

  if (folder.startsWith(kCustomDataPrefix, Qt::CaseInsensitive)) {
    return kCustomDataPrefix + QStringLiteral("Preview\\") +
           WithBackslashes(folder.mid(kCustomDataPrefix.size())) + fileName;
  }

  const QChar separator = folder.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
  const QString beside = folder + QStringLiteral("preview") + separator + fileName;
  // A preview that already lies beside the item is used as it is (a
  // read-only one is never made again). Where none can be written there,
  // the preview goes into the user's own data instead.
  if (SuperFileExists(NormalizeDataPath(beside)) || CanWritePreviewBeside(beside)) return beside;
  QString mirrored = WithBackslashes(folder);
  while (mirrored.startsWith(QLatin1Char('\\'))) mirrored.remove(0, 1);
  return kCustomDataPrefix + QStringLiteral("Preview\\") + kReadOnlyTree + mirrored + fileName;
}

// ---- PreviewBitmap.

PreviewBitmap::PreviewBitmap(PreviewMgr* manager, int slot, int serial)
    : manager_(manager), slot_(slot), serial_(serial) {
  if (IsLive(manager_)) manager_->AddUse(slot_, serial_);
}

PreviewBitmap::PreviewBitmap(const PreviewBitmap& other)
    : PreviewBitmap(other.manager_, other.slot_, other.serial_) {}

PreviewBitmap::PreviewBitmap(PreviewBitmap&& other) noexcept
    : manager_(other.manager_), slot_(other.slot_), serial_(other.serial_) {
  other.manager_ = nullptr;
  other.slot_ = -1;
}

PreviewBitmap& PreviewBitmap::operator=(const PreviewBitmap& other) {
  if (this == &other) return *this;
  if (IsLive(other.manager_)) other.manager_->AddUse(other.slot_, other.serial_);
  Reset();
  manager_ = other.manager_;
  slot_ = other.slot_;
  serial_ = other.serial_;
  return *this;
}

PreviewBitmap& PreviewBitmap::operator=(PreviewBitmap&& other) noexcept {
  if (this == &other) return *this;
  Reset();
  manager_ = other.manager_;
  slot_ = other.slot_;
  serial_ = other.serial_;
  other.manager_ = nullptr;
  other.slot_ = -1;
  return *this;
}

PreviewBitmap::~PreviewBitmap() { Reset(); }

void PreviewBitmap::Reset() {
  if (IsLive(manager_)) manager_->ReleaseUse(slot_, serial_);
  manager_ = nullptr;
  slot_ = -1;
}

QImage PreviewBitmap::GetBitmap() const {
  return IsLive(manager_) ? manager_->GetEntryBitmap(slot_, serial_) : QImage();
}

QString PreviewBitmap::GetName() const {
  return IsLive(manager_) ? manager_->GetEntryName(slot_, serial_) : QString();
}

// ---- PreviewMgr: the cache.

bool PreviewMgr::NoCaseLess::operator()(const QString& a, const QString& b) const {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

PreviewMgr::PreviewMgr() { LiveManagers().insert(this); }

PreviewMgr::~PreviewMgr() {
  LiveManagers().erase(this);
  if (g_previewMgr == this) g_previewMgr = nullptr;
  index_.clear();
  for (Entry* entry : entries_) delete entry;
  entries_.clear();
}

PreviewMgr::Entry* PreviewMgr::EntryAt(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(entries_.size())) return nullptr;
  return entries_[static_cast<size_t>(slot)];
}

int PreviewMgr::AddEntry(const QString& name, const QImage& bitmap) {
  auto empty = std::find(entries_.begin(), entries_.end(), nullptr);
  int slot;
  if (empty != entries_.end()) {
    slot = static_cast<int>(empty - entries_.begin());
  } else {
    slot = static_cast<int>(entries_.size());
    entries_.push_back(nullptr);
  }
  auto* entry = new Entry;
  entry->name = name;
  entry->bitmap = bitmap;
  entry->serial = static_cast<int32_t>(NextSerial());
  entries_[static_cast<size_t>(slot)] = entry;
  index_[name] = slot;
  return slot;
}

void PreviewMgr::AddUse(int slot, int /*serial*/) {
  if (Entry* entry = EntryAt(slot)) ++entry->useCount;
}

void PreviewMgr::ReleaseUse(int slot, int /*serial*/) {
  if (Entry* entry = EntryAt(slot)) --entry->useCount;
}

QImage PreviewMgr::GetEntryBitmap(int slot, int /*serial*/) const {
  const Entry* entry = EntryAt(slot);
  return entry ? entry->bitmap : QImage();
}

QString PreviewMgr::GetEntryName(int slot, int /*serial*/) const {
  const Entry* entry = EntryAt(slot);
  return entry ? entry->name : QString();
}

int PreviewMgr::FindEntry(const QString& name) const {
  const auto it = index_.find(MakePathRelative(name));
  return it == index_.end() ? -1 : it->second;
}

int PreviewMgr::GetEntryUseCount(int slot) const {
  const Entry* entry = EntryAt(slot);
  return entry ? entry->useCount : 0;
}

int PreviewMgr::EntryCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const Entry* entry) { return entry != nullptr; }));
}

void PreviewMgr::PurgeUnused(uint32_t /*timeLimit*/, bool /*all*/) {
  for (size_t slot = 0; slot < entries_.size(); ++slot) {
    Entry* entry = entries_[slot];
    if (entry == nullptr || entry->useCount != 0) continue;
    const auto it = index_.find(entry->name);
    if (it != index_.end() && it->second == static_cast<int>(slot)) index_.erase(it);
    delete entry;
    entries_[slot] = nullptr;
  }
}

// ---- PreviewMgr: requests.

QImage PreviewMgr::LoadPreviewFile(const QString& name) const {
  return LoadPictureAtPreviewSize(GetPreviewFileName(name));
}

QImage PreviewMgr::LoadStylePicture(const QString& name) const {
  QImage picture = LoadPreviewFile(name);
  if (picture.isNull()) picture = LoadPictureAtPreviewSize(kDefaultStylePreview);
  return picture;
}

PreviewBitmap PreviewMgr::GetTexturePreview(const QString& name) {
  return GetPreview(Kind::kTexture, name);
}
PreviewBitmap PreviewMgr::GetModelPreview(const QString& path) {
  return GetPreview(Kind::kModel, path);
}
PreviewBitmap PreviewMgr::GetStylePreview(const QString& path) {
  return GetPreview(Kind::kStyle, path);
}
PreviewBitmap PreviewMgr::GetShapePreview(const QString& path) {
  return GetPreview(Kind::kShape, path);
}
PreviewBitmap PreviewMgr::GetSymbolPreview(const QString& path) {
  return GetPreview(Kind::kSymbol, path);
}

PreviewBitmap PreviewMgr::GetPreview(Kind kind, const QString& requested) {
  const QString name = MakePathRelative(requested);
  const QString file = GetPreviewFileName(name);
  // A preview file older than its item is made again, unless it may not be
  // written; models only while previews may be rendered. An item without a
  // preview file is rendered below when it is not cached; a cached one
  // whose render failed is not tried again at every request.
  const QString realFile = NormalizeDataPath(file);
  if (!file.isEmpty() && SuperFileExists(realFile) && !SuperFileIsReadOnly(realFile) &&
      IsFileNewer(name, file)) {
    const Settings* settings = GetSettings();
    if (kind != Kind::kModel || settings == nullptr || settings->previewsEnabled)
      Refresh(kind, name, nullptr);
  }

  const auto it = index_.find(name);
  int slot;
  if (it != index_.end()) {
    slot = it->second;
  } else {
    QImage picture = LoadPreviewFile(name);
    if (picture.isNull()) {
      picture = kind == Kind::kStyle ? LoadPictureAtPreviewSize(kDefaultStylePreview)
                                     : Render(kind, name, false);
    }
    slot = AddEntry(name, picture);
  }
  const Entry* entry = EntryAt(slot);
  return PreviewBitmap(this, slot, entry ? entry->serial : 0);
}

void PreviewMgr::RefreshPreview(const QString& textureName) {
  Refresh(Kind::kTexture, textureName, nullptr);
}
void PreviewMgr::RefreshModelPreview(const QString& path, Model* model) {
  Refresh(Kind::kModel, path, model);
}
void PreviewMgr::RefreshShapePreview(const QString& path) { Refresh(Kind::kShape, path, nullptr); }
void PreviewMgr::RefreshSymbolPreview(const QString& path) {
  Refresh(Kind::kSymbol, path, nullptr);
}
void PreviewMgr::RefreshStylePreview(const QString& path) { Refresh(Kind::kStyle, path, nullptr); }

void PreviewMgr::Refresh(Kind kind, const QString& requested, Model* model) {
  const QString name = MakePathRelative(requested);
  QImage picture;
  if (kind == Kind::kStyle) {
    picture = LoadStylePicture(name);
  } else if (kind == Kind::kModel && model != nullptr && !renderers_.count(kind)) {
    picture = RenderModelPreview(name, true, model);
  } else {
    picture = Render(kind, name, true);
  }
  const auto it = index_.find(name);
  if (it == index_.end()) return;  // only the file was renewed
  if (Entry* entry = EntryAt(it->second)) entry->bitmap = picture;
}

void PreviewMgr::SetRenderer(Kind kind, Renderer renderer) {
  if (renderer)
    renderers_[kind] = std::move(renderer);
  else
    renderers_.erase(kind);
}

QImage PreviewMgr::Render(Kind kind, const QString& name, bool forced) {
  const auto it = renderers_.find(kind);
  if (it != renderers_.end()) {
    // A replaced renderer makes the picture only; its file is written here.
    const QImage picture = it->second(name, forced);
    if (!picture.isNull()) WritePreviewFile(GetPreviewFileName(name), picture);
    return picture;
  }
  switch (kind) {
    case Kind::kTexture:
      return RenderTexturePreview(name, forced);
    case Kind::kModel:
      return RenderModelPreview(name, forced);
    case Kind::kShape:
      return RenderShapePreview(name, forced);
    case Kind::kSymbol:
      return RenderSymbolPreview(name, forced);
    case Kind::kStyle:
      return LoadStylePicture(name);
  }
  return {};
}

// ---- PreviewMgr: the renderers.

QImage PreviewMgr::RenderTexturePreview(const QString& name, bool forced) {
  if (!forced) {
    QImage stored = LoadPreviewFile(name);
    if (!stored.isNull()) return stored;
  }
  const TextureKey key = ParseTextureKey(name);
  QImage picture;
  if (key.kind == TextureKey::kPicture) {
    const QByteArray bytes = ReadFileBytes(key.name);
    if (bytes.isEmpty()) return {};
    float aspect = 1.0f;
    DeviceTexturePtr texture = CreateTextureFromFileData(
        bytes, kFormatA8R8G8B8, kImageFilterTriangle, 0, &aspect, false, kPoolScratch, 0, false,
        nullptr, nullptr);
    if (!texture) {
      AppLog("Error making the preview of %s", name.toUtf8().constData());
      return {};
    }
    ApplyTextureVariation(*texture, key);
    picture = TextureToBitmap(*texture, kPreviewSide, kPreviewSide, aspect, true, 0,
                              texture->Format() == kFormatA8R8G8B8);
  } else {
    picture = DrawColourKey(key);
  }
  if (picture.isNull()) return {};
  picture = picture.convertToFormat(QImage::Format_RGB32);
  WritePreviewFile(GetPreviewFileName(name), picture);
  return picture;
}

QImage PreviewMgr::RenderShapePreview(const QString& name, bool forced) {
  if (!forced) {
    QImage stored = LoadPreviewFile(name);
    if (!stored.isNull()) return stored;
  }
  Shape shape;
  shape.multiCurve = true;
  uint32_t classId = 0;
  if (!LoadShapeFromFile(shape, name, classId)) return {};
  shape.UpdateOutline(0, 0.0f, 9999999.0f, false, 9999999.0f);
  const std::vector<Point3>& points = shape.outline.points;
  if (points.empty()) return {};
  BoundingBox box;
  box.ExtendByPoints(points.data(), static_cast<int>(points.size()));
  const float width = std::max(1.0f, box.max.x - box.min.x);
  const float depth = std::max(1.0f, box.max.z - box.min.z);
  const float centreX = (box.min.x + box.max.x) / 2, centreZ = (box.min.z + box.max.z) / 2;
  const float scale = std::min((kShapeSide - 2 * kShapeMargin) / width,
                               (kShapeSide - 2 * kShapeMargin) / depth);
  // Centred, plan north up, with a margin on every side.
  QPolygonF polygon;
  for (const Point3& p : points) {
    polygon << QPointF((p.x - centreX) * scale + kShapeSide / 2,
                       -(p.z - centreZ) * scale + kShapeSide / 2);
  }
  QImage drawn(kShapeSide, kShapeSide, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    painter.setPen(QPen(Qt::black, 1));
    if (shape.outline.closed)
      painter.drawPolygon(polygon);
    else
      painter.drawPolyline(polygon);
  }
  const QString file = GetPreviewFileName(name);
  if (file.isEmpty()) return {};
  const QImage picture = drawn.scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
  if (!WritePreviewFile(file, picture)) return {};
  return LoadPreviewFile(name);
}

QImage PreviewMgr::RenderSymbolPreview(const QString& name, bool forced) {
  if (!forced) {
    QImage stored = LoadPreviewFile(name);
    if (!stored.isNull()) return stored;
  }
  // The symbol drawn on its own in the plan; where no symbol can be placed
  // (no control table, no device), a picture symbol shows its picture.
  QImage picture = RenderSymbolInPlan(name);
  if (picture.isNull()) picture = DrawSymbolPicture(name);
  if (picture.isNull()) return {};
  const QString file = GetPreviewFileName(name);
  if (file.isEmpty() || !WritePreviewFile(file, picture)) return picture;
  return LoadPreviewFile(name);
}

QImage PreviewMgr::RenderSymbolInPlan(const QString& name) {
  Device* device = GetDevice();
  ControlTable* table = ControlTable::Current();
  if (device == nullptr || table == nullptr) return {};
  auto* symbol = dynamic_cast<CadSymbol*>(table->CreateControl(kClassCadSymbol));
  if (symbol == nullptr) return {};
  View* view = GetView();
  const int slot = view ? view->GetMode() : View::kSlotTopDown;
  if (view) view->SetActiveSlot(View::kSlotTopDown, true);

  QImage picture;
  symbol->SetSymbol(name, Point3(), Point2(0, 0), 0.0f, 0.0f, true, false);
  const BoundingBox box = symbol->GetBounds();
  float h = std::max(box.max.x - box.min.x, box.max.z - box.min.z);
  if (!(h > 0.0f)) h = 1.0f;
  // Seen from straight above, plan north up, the symbol filling the middle
  // of the picture.
  OffscreenRequest request;
  MakeLookAtMatrix(request.view, Point3(0, h, 0), Point3(0, 0, 0), Point3(0, 0, 1));
  MakeOrthoMatrix(request.projection, h, 1.0f, View::kOrthoNear, View::kOrthoFar);
  request.width = kSymbolRenderSide;
  request.height = kSymbolRenderSide;
  request.clearColour = kSymbolBackground;
  request.aspect = 1.0f;
  request.draw = [symbol](RenderContext& context) { symbol->Draw(&context); };
  const QRect shown = ScreenRectOfBox(box, request, kSymbolRenderSide);
  const QImage rendered = device->RenderOffscreen(request, nullptr);
  if (!rendered.isNull()) {
    const int margin = symbol->HasPicture() ? 0 : kModelMargin;
    picture = rendered.copy(SquareAbout(shown, margin, rendered.rect()))
                  .scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
  } else {
    AppLog("Error rendering the preview of %s", name.toUtf8().constData());
  }
  table->QueueControlDeletion(symbol);
  if (view) view->SetActiveSlot(slot, true);
  return picture;
}

QImage PreviewMgr::DrawSymbolPicture(const QString& name) {
  const QByteArray bytes = ReadFileBytes(SplitEntryPath(name));
  QImage source;
  if (bytes.isEmpty() || !source.loadFromData(bytes)) return {};
  QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  picture.fill(QColor::fromRgb(kSymbolBackground));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize fitted = source.size().scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
  painter.drawImage(QRect(QPoint((kPreviewSide - fitted.width()) / 2,
                                 (kPreviewSide - fitted.height()) / 2),
                          fitted),
                    source);
  return picture;
}

QImage PreviewMgr::RenderModelPreview(const QString& name, bool forced, Model* model) {
  const Settings* settings = GetSettings();
  if (settings != nullptr && !settings->previewsEnabled) return {};
  if (!forced) {
    QImage stored = LoadPreviewFile(name);
    if (!stored.isNull()) return stored;
  }
  Device* device = GetDevice();
  if (device == nullptr) return {};
  ResRef<Model> source(model);
  if (!source) {
    if (ModelSource* models = GetModelSource()) source = models->GetModel(name, QString(), false);
  }
  if (!source) return {};

  // A copy of its own, turned to face the camera and scaled to a fixed
  // size, standing on y = 0.
  Model copy(QStringLiteral("$$$PreviewModel%1").arg(NextSerial()));
  copy.CloneFrom(*source);
  copy.SetRootMatrix(Matrix4());
  const BoundingBox box = copy.GetBounds(true);
  if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)) return {};
  const Point3 size = box.max - box.min;
  const bool flat = size.y < kFlatModelHeight && size.x > kFlatModelSide && size.z > kFlatModelSide;
  float largest = std::max({size.x, size.y, size.z});
  if (largest < 0.00001f) largest = 1.0f;
  const float k = kModelPreviewSize / largest;
  const Matrix4 turn = flat ? Matrix4::RotationX(-90.0f * kDegreesToRadians)
                            : Matrix4::RotationY(-30.0f * kDegreesToRadians) *
                                  Matrix4::RotationX(-30.0f * kDegreesToRadians);
  const Point3 onGround(-(box.min.x + box.max.x) / 2, -box.min.y, -(box.min.z + box.max.z) / 2);
  const Matrix4 root =
      Matrix4::Translation(onGround.x, onGround.y, onGround.z) * Matrix4::Scaling(k, k, k) * turn;
  copy.SetRootMatrix(root);

  // The camera frames the turned box from a little further back.
  Point3 corners[8];
  box.GetCorners(corners);
  BoundingBox placed;
  for (const Point3& corner : corners) placed.Extend(TransformCoord(corner, root));
  const ScreenRect viewport(0, 0, kModelRenderSide, kModelRenderSide);
  const float fov = kModelPreviewFov * kDegreesToRadians;
  Point3 eye, target;
  FitBoxInView(placed, viewport, fov, 0.0f, eye, target);
  eye = eye - (target - eye) * 0.15f;
  OffscreenRequest request;
  MakeLookAtMatrix(request.view, eye, target, Point3(0, 1, 0));
  MakePerspectiveMatrix(request.projection, fov, 1.0f, View::kPerspNear, View::kPerspFar);
  request.model = &copy;
  request.width = kModelRenderSide;
  request.height = kModelRenderSide;
  request.clearColour = 0;
  request.aspect = 1.0f;

  const QRect shown = ScreenRectOfBox(placed, request, kModelRenderSide);
  AddPreviewGround(copy, onGround, k);

  // Lit by the morning preset's sky and a light from the front left, the
  // user's lighting put back afterwards.
  Settings* lighting = GetSettings();
  QImage rendered;
  bool baked = true;
  if (lighting != nullptr) {
    const int timeOfDay = lighting->timeOfDay;
    const Point3 direction = lighting->editLightDirection;
    const Point3 ambient = lighting->editLightAmbient;
    const Point3 direct = lighting->editLightDirect;
    const bool ownColours = lighting->useEditLightColors;
    lighting->SetTimeOfDay(1);
    const Matrix4 turnLight = Matrix4::RotationX(-65.0f * kDegreesToRadians) *
                              Matrix4::RotationY(-30.0f * kDegreesToRadians);
    Point3 light = TransformCoord(Point3(0, -10, 0), turnLight);
    light.Normalize();
    lighting->editLightDirection = light;
    lighting->editLightAmbient = Point3(0.5f, 0.5f, 0.5f);
    lighting->editLightDirect = Point3(0.8f, 0.8f, 0.8f);
    lighting->useEditLightColors = true;
    // Baked light first; a bake that fails stops model previews until a
    // preview window asks for them again.
    baked = BakePreviewLight(&copy, light, kModelBakeSun, kModelBakeAmbient,
                             platform::LoadString(kRenderingPreviewFor)
                                 .replace(QStringLiteral("%s"), FileBaseName(name)));
    if (baked) {
      rendered = device->RenderOffscreen(request, nullptr);
    } else {
      lighting->previewsEnabled = false;
    }
    lighting->SetTimeOfDay(timeOfDay);
    lighting->editLightDirection = direction;
    lighting->editLightAmbient = ambient;
    lighting->editLightDirect = direct;
    lighting->useEditLightColors = ownColours;
  } else {
    rendered = device->RenderOffscreen(request, nullptr);
  }
  if (!baked) return {};
  if (rendered.isNull()) {
    // A device that cannot render leaves the preview blank.
    AppLog("Error rendering the preview of %s", name.toUtf8().constData());
    return {};
  }
  const QImage picture = rendered.copy(SquareAbout(shown, kModelMargin, rendered.rect()))
                             .scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
  const QString file = GetPreviewFileName(name);
  if (file.isEmpty() || !WritePreviewFile(file, picture)) return {};
  return LoadPreviewFile(name);
}

// ---- The light bake of previews.

bool BakePreviewLight(Model* model, const Point3& sunDirection, const Point3& sunColour,
                      const Point3& ambientColour, const QString& title) {
  const Device* device = GetDevice();
  if (device == nullptr || device->IsLowEnd()) return true;
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassLMapMgr) : nullptr;
  auto* manager = dynamic_cast<LightmapManager*>(control);
  if (manager == nullptr) {
    if (control) table->DestroyControl(control);
    return true;
  }
  LightingSetup setup;
  setup.shadowQuality = kPreviewShadowQuality;
  setup.sunDirection = sunDirection;
  setup.sunColour = sunColour;
  setup.ambientColour = ambientColour;
  manager->SetLighting(setup);
  const bool built = manager->Build(title, model);
  table->DestroyControl(manager);
  return built;
}

// ---- The application's manager.

PreviewMgr* GetPreviewMgr() { return g_previewMgr; }

PreviewMgr* SetPreviewMgr(PreviewMgr* manager) {
  PreviewMgr* previous = g_previewMgr;
  g_previewMgr = manager;
  return previous;
}
