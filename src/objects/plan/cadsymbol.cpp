/*
 * Draws, picks and edits a plan symbol, which is either one picture on a flat quad or a group of
 * plan objects read from a symbol file. SetPath chooses between the two by file type and replaces
 * the drawing, and naturalSize_ holds its unscaled size. Position, size, angle and mirroring are
 * what edits change: Rebuild turns them into world_, and SetWorldMatrix carries that to the parts,
 * the quad, the bounds and the pick footprint. An edit therefore sets its values first and calls
 * Rebuild last. Symbols can nest, so reading one file can re-enter the loader, and the nested
 * reads share one budget and one list of open files.
 */
#include "objects/plan/cadsymbol.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/controltable.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "geometry/shapedraw.h"
#include "objects/plan/planprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kSymbolNameId = 6122;     // "Symbol"
constexpr int kWidthId = 6425;          // "Width"
constexpr int kHeightId = 6303;         // "Height"
constexpr int kAngleId = 6322;          // "Angle"
constexpr int kTransparencyId = 6409;   // "Transparency"
constexpr int kScaleEvenlyId = 6320;    // "Scale evenly"
constexpr int kBreakSymbolId = 6595;    // "Break Symbol"
constexpr int kSymbolsCategoryId = 5367;  // "Symbols"
constexpr int kReadErrorId = 7000;      // "Error reading %s. Invalid format?"

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.295776f;

// This path stands in when a saved symbol has no "Path" and fills the add tool's list. The
// fallback file below is a different case: it is opened when the symbol's own path cannot be.
const char16_t kDefaultSymbolPath[] = u"data\\symbol\\other\\North Indicator2.sym";
const char16_t kFallbackSymbolFile[] = u"data\\default\\default_symbol.sym";
const char16_t kSymbolFolders[] = u"data\\symbol\\other\\,data\\symbol\\plant\\";

// The largest symbol file read. A file that fills it may have been cut
// short and is refused.
constexpr uint32_t kSymbolFileByteLimit = 16u << 20;

// What one symbol file and the symbol files nested in it may make and read
// all together. A nested symbol reads its file again for every record that
// names it, so a few small files naming each other many times over would
// otherwise make objects and read bytes without end.
constexpr int kMaxPartsPerLoad = 20000;
// The sum runs over the outermost file and its nested reads, counting a file again each time it is
// read. Four files just under the 16 MiB file limit still fit.
constexpr uint64_t kMaxBytesPerLoad = uint64_t{64} << 20;

// The symbol files being read, outermost first, and what the outermost
// read has made and read so far. A file met again while it is being read
// names itself (directly or through nested symbols) and is not read again.
struct SymbolLoading {
  std::vector<QString> files;
  int parts = 0;
  uint64_t bytes = 0;
  bool limitLogged = false;
};

// One shared instance, because a nested symbol reaches LoadSymbolFile through Load and SetPath,
// which have no parameter to carry this state. It has no lock, so symbol files must be read by one
// thread at a time.
SymbolLoading& Loading() {
  static SymbolLoading loading;
  return loading;
}

// Keeps a file on the list for as long as its read lasts, whichever return ends it. The counters
// restart only when the list is empty, so a nested read goes on counting where the outer one
// stands.
class LoadingFileGuard {
 public:
  explicit LoadingFileGuard(const QString& key) {
    SymbolLoading& loading = Loading();
    if (loading.files.empty()) {
      loading.parts = 0;
      loading.bytes = 0;
      loading.limitLogged = false;
    }
    loading.files.push_back(key);
  }
  ~LoadingFileGuard() { Loading().files.pop_back(); }
  LoadingFileGuard(const LoadingFileGuard&) = delete;
  LoadingFileGuard& operator=(const LoadingFileGuard&) = delete;
};

bool IsBeingLoaded(const QString& key) {
  for (const QString& file : Loading().files) {
    // Ignores case so that two spellings of one path count as the same file.
    if (file.compare(key, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// False, logged once per outermost read, when the read has made or read
// all it may.
bool WithinLoadLimits() {
  SymbolLoading& loading = Loading();
  // The part count is tested before a part is made: at 19999 one more is allowed, at 20000 none.
  // The byte count is tested after a file's size was added, so landing exactly on the limit still
  // passes.
  if (loading.parts < kMaxPartsPerLoad && loading.bytes <= kMaxBytesPerLoad) return true;
  if (!loading.limitLogged && !loading.files.empty()) {
    AppLog("Symbol file %s makes or reads too much through its nested symbols; the rest is left "
           "out",
           loading.files.front().toUtf8().constData());
    loading.limitLogged = true;
  }
  return false;
}

// Height is ignored, unlike x and z, so a box counts as empty only by its plan extent.
bool IsEmptyBox(const BoundingBox& box) { return box.min.x > box.max.x || box.min.z > box.max.z; }

void ExtendByBox(BoundingBox& box, const BoundingBox& other) {
  // The corners of an empty box are reversed, and extending by them would stretch the result over
  // space that nothing fills.
  if (IsEmptyBox(other)) return;
  box.Extend(other.min);
  box.Extend(other.max);
}

float FiniteOrDefault(float value, float def) { return std::isfinite(value) ? value : def; }

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// App::ErrorMessage through the design file's hooks: logged, and shown by
// the application's registration.
void ShowReadError(const QString& path) { GetDesignFileHooks()->ErrorMessage(kReadErrorId, path); }

// The class id of a class name of the table, or 0.
int FindClassId(QStringView name) {
  for (const ClassInfo& info : ClassTable()) {
    if (ClassNamesEqual(name, info.name)) return info.id;
  }
  return 0;
}

// A content object of a symbol file's record: only the classes a symbol is
// made of, and only when their code makes them. Anything else is skipped
// with a log line; a damaged or foreign file must not end the program.
Object* CreateSymbolPart(const QString& name) {
  // The class is judged by name before anything is made, so a record of a foreign class never
  // creates an object. The checks after creation cover a class that the table cannot make or that
  // is not a plan object.
  const int classId = FindClassId(name);
  if (classId == 0 || !IsSymbolPartClassId(classId)) {
    AppLog("Skipping the symbol record of class %s: not a part of symbols",
           Utf8(name).constData());
    return nullptr;
  }
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControlByName(name) : nullptr;
  if (!control) {
    AppLog("Skipping the symbol record of class %s: it cannot be made", Utf8(name).constData());
    return nullptr;
  }
  // This test is what makes the cast at the end valid. The rejected control is destroyed here
  // because nothing else would hold it.
  if (!control->IsKindOf(kClassCadObject)) {
    AppLog("Skipping the symbol record of class %s: not a plan object", Utf8(name).constData());
    table->DestroyControl(control);
    return nullptr;
  }
  return static_cast<Object*>(control);
}

PropRecord SymbolPickerRecord(const QString& path) {
  return PropRecord::InitPicker(CadSymbol::kPropSymbol, path, kUISymbol,
                                platform::LoadString(kSymbolNameId),
                                QString::fromUtf16(kSymbolFolders),
                                platform::LoadString(kSymbolsCategoryId), kClassCadSymbol, 0);
}

}  // namespace

// Works on a class id, for use before an object exists; IsSymbolPartClass asks the same of a live
// object. The two class lists must stay equal. CadSymbol is among them, which is what lets symbols
// nest.
bool IsSymbolPartClassId(int classId) {
  for (int base : {kClassCadShape, kClassCadText, kClassCadDim, kClassCadLabel,
                   kClassCadPlantLabel, kClassCadSymbol}) {
    if (IsClassDerivedFrom(classId, base)) return true;
  }
  return false;
}

bool IsSymbolPartClass(const Object& object) {
  for (int base : {kClassCadShape, kClassCadText, kClassCadDim, kClassCadLabel,
                   kClassCadPlantLabel, kClassCadSymbol}) {
    if (object.IsKindOf(base)) return true;
  }
  return false;
}

// ---- Life cycle.

CadSymbol::CadSymbol(int id, uint32_t serial) : CadObject(id, serial) {}

CadSymbol::~CadSymbol() { ClearContents(); }

void CadSymbol::Update() {
  // A symbol whose drawing could not be loaded, or whose parts have all been deleted, has nothing
  // to show and removes itself. Nothing may touch the symbol after DeleteObject.
  if (!picture_ && LiveContents().empty()) {
    GetAppServices()->Log(QStringLiteral("Deleting empty symbol"));
    if (Scene* scene = GetScene()) scene->DeleteObject(*this, false);
  }
}

// ---- Persistence.

void CadSymbol::Save(PersistStream& stream) {
  CadObject::Save(stream);
  stream.WritePath("Path", path_);
  stream.WritePoint3("Pos", pos_);
  stream.WritePoint2("Size", size_);
  Props().Save(*this, stream);
}

void CadSymbol::Load(PersistStream& stream) {
  CadObject::Load(stream);
  QString path;
  // A missing path becomes the default symbol. A missing size stays zero, which the later steps
  // read as "not set": LoadPicture puts in its default size, and Rebuild takes the natural size.
  stream.ReadPath("Path", path, QString::fromUtf16(kDefaultSymbolPath));
  stream.ReadPoint3("Pos", pos_, Point3());
  stream.ReadPoint2("Size", size_, Point2());
  Props().Load(*this, stream);
  // Numbers that are not finite would poison every matrix built from them.
  pos_ = Point3(FiniteOrDefault(pos_.x, 0.0f), FiniteOrDefault(pos_.y, 0.0f),
                FiniteOrDefault(pos_.z, 0.0f));
  size_ = Point2(FiniteOrDefault(size_.x, 0.0f), FiniteOrDefault(size_.y, 0.0f));
  // Comes after the placement has been read and cleaned, because LoadPicture already rebuilds with
  // it. The Rebuild that follows is needed for symbol files, since LoadSymbolFile places nothing
  // itself.
  SetPath(path);
  Rebuild();
}

// ---- The drawing of the path.

void CadSymbol::SetPath(const QString& path) {
  path_ = MakePathRelative(path);
  if (GetFileType(path_) == kFileSymbol) {
    LoadSymbolFile();
  } else {
    LoadPicture();
  }
}

void CadSymbol::LoadPicture() {
  // Drops the old picture as well as the parts, so a picture that fails to load leaves the symbol
  // empty rather than showing the previous drawing.
  ClearContents();
  if (PlanRenderer* renderer = GetPlanRenderer()) {
    picture_ = renderer->LoadPicture(path_, kPictureOptions);
  }
  if (picture_) {
    // A padded texture is larger than the picture inside it, so the picture's own pixels give the
    // proportions. At least 1 is kept on both sides because Ratio and Rebuild divide by them.
    const bool padded = picture_->IsPadded();
    const int width = padded ? picture_->PictureWidth() : picture_->TextureWidth();
    const int height = padded ? picture_->PictureHeight() : picture_->TextureHeight();
    naturalSize_ = Point2(static_cast<float>(std::max(width, 1)),
                          static_cast<float>(std::max(height, 1)));
  }
  // Must run before Rebuild, which would otherwise take the pixel counts as the plan size. With
  // proportions kept, Rebuild then corrects the second side: a 200 by 100 picture ends up half as
  // long as it is wide.
  if (size_.x <= 0.0f) size_ = Point2(kDefaultSize, kDefaultSize);
  Rebuild();
}

void CadSymbol::LoadSymbolFile() {
  SuperFileMgr* files = GetSuperFileMgr();
  QString opened = path_;
  std::unique_ptr<MemStream> stream;
  if (files && !path_.isEmpty()) stream = files->Open(path_, kTextUtf16, kSymbolFileByteLimit);
  // The fallback replaces the drawing but not path_, so the symbol is still saved under the path
  // that was asked for.
  if (!stream && files) {
    opened = QString::fromUtf16(kFallbackSymbolFile);
    stream = files->Open(opened, kTextUtf16, kSymbolFileByteLimit);
  }
  // Returning here, before ClearContents, leaves the drawing the symbol had. The same holds for a
  // file without a positive "Count", while a file that is already being read, or one over the
  // limits, empties the symbol.
  if (!stream || stream->GetSize() >= kSymbolFileByteLimit) {
    if (stream) stream->Close();
    ShowReadError(path_);
    return;
  }

  // The key is made from the file really opened. If the fallback file holds a symbol whose own
  // file is missing, that symbol opens the fallback again, and only this key reveals the loop.
  const QString key = MakePathRelative(opened);
  if (IsBeingLoaded(key)) {
    // A symbol file that holds itself would be read without end.
    AppLog("Symbol file %s contains itself; its nested symbol is left empty",
           Utf8(key).constData());
    stream->Close();
    ClearContents();
    return;
  }
  // Must follow the IsBeingLoaded test, which would otherwise find the file's own key. It must
  // also come before the bytes are added, because the outermost guard sets the counters to zero.
  LoadingFileGuard guard(key);
  Loading().bytes += stream->GetSize();
  if (!WithinLoadLimits()) {
    stream->Close();
    ClearContents();
    return;
  }

  PersistStream in(stream.get(), true, false);
  int32_t count = 0;
  in.ReadInt("Count", count, 0);
  if (count <= 0) {
    stream->Close();
    ShowReadError(path_);
    return;
  }

  // The old drawing goes only now, once the file has been opened and has a usable count.
  ClearContents();
  // The count comes from the file: nothing is allocated by it, and reading
  // stops at the last record present.
  std::vector<Object*> objects;
  for (int32_t i = 0; i < count && WithinLoadLimits(); ++i) {
    const uint32_t position = stream->Tell();
    QString name;
    if (!in.SkipToKey("[Class]") || !in.ReadString("[Class]", name, QString())) {
      stream->Seek(position);
      break;
    }
    Object* object = CreateSymbolPart(name);
    // A skipped record still uses up one of the count. What is left of it is passed over when the
    // next turn looks for another "[Class]" key.
    if (!object) continue;
    // Counted before Load, because loading a nested symbol reads further parts against the same
    // total and must see this one.
    ++Loading().parts;
    object->Load(in);
    object->SetLink(nullptr);
    // The parts follow the layer of the symbol that holds them, whatever their records said.
    object->SetLayer(GetLayer());
    objects.push_back(object);
  }
  // Centres the parts and sets the natural size, but does not place them in the plan. That waits
  // for the Rebuild that the callers of SetPath run afterwards.
  SetContents(objects);
  stream->Close();
}

// ---- Contents.

std::vector<Object*> CadSymbol::LiveContents() const {
  std::vector<Object*> objects;
  objects.reserve(contents_.size());
  for (const ControlRef& ref : contents_) {
    // Parts deleted elsewhere are left out, so a position in this list need not match the index in
    // contents_ or contentMatrices_. Code that pairs parts with matrices must walk contents_
    // itself.
    if (Object* object = ref.GetObject<Object>()) objects.push_back(object);
  }
  return objects;
}

int CadSymbol::GetContentCount() const { return static_cast<int>(LiveContents().size()); }

void CadSymbol::GetContents(std::vector<Object*>& out) const {
  for (Object* object : LiveContents()) out.push_back(object);
}

// Takes over parts standing at their own places, moves them so that their common centre lies at
// the origin, and records those matrices as the unscaled drawing. The given list is emptied. It
// must not hold parts of this symbol, since ClearContents queues those for deletion first.
void CadSymbol::SetContents(std::vector<Object*>& objects) {
  ClearContents();
  BoundingBox box;
  for (Object* object : objects) {
    if (!object) continue;
    contents_.push_back(object->GetRef());
    ExtendByBox(box, object->GetBounds());
  }
  objects.clear();

  const bool empty = IsEmptyBox(box);
  // Parts spanning x 10 to 30 and z 0 to 8 have their centre at x 20, z 4. They are moved by -20
  // and -4, and the natural size becomes 20 by 8.
  const Point3 centre = empty ? Point3() : box.Center();
  contentMatrices_.clear();
  for (const ControlRef& ref : contents_) {
    Object* object = ref.GetObject<Object>();
    if (!object) {
      // A placeholder for a part that is gone keeps contentMatrices_ in step with contents_, index
      // for index.
      contentMatrices_.push_back(Matrix4());
      continue;
    }
    Point3 objectCentre;
    object->GetCenter(objectCentre);
    object->Move(object->GetMatrix(), objectCentre, Point3(-centre.x, -centre.y, -centre.z), false,
                 false);
    contentMatrices_.push_back(object->GetMatrix());
  }
  boundsDirty_ = true;
  const Point3 extent = empty ? Point3() : box.Size();
  // A single straight line has no extent on one side. The minimum of 1 keeps the divisions in
  // Ratio and Rebuild valid.
  naturalSize_ = Point2(std::max(extent.x, 1.0f), std::max(extent.z, 1.0f));
}

Object* CadSymbol::GetPart(int index) const {
  if (index < 0 || index >= GetPartCount()) return nullptr;
  // The result can be null even for a valid index, when that part has been deleted since.
  return contents_[static_cast<size_t>(index)].GetObject<Object>();
}

void CadSymbol::SetPartMatrix(int index, const Matrix4& matrix) {
  // The index comes from the caller: one past the placements would write
  // outside them.
  if (index < 0 || static_cast<size_t>(index) >= contentMatrices_.size()) return;
  contentMatrices_[static_cast<size_t>(index)] = matrix;
  // Only the stored placement changes here. The part itself moves at the next Rebuild or
  // SetWorldMatrix, which multiplies this matrix by world_.
  boundsDirty_ = true;
}

void CadSymbol::ClearContents() {
  ControlTable* table = ControlTable::Current();
  // During shutdown, or without a control table, the references are dropped without asking for the
  // parts' deletion.
  if (table && !GetAppServices()->IsShuttingDown()) {
    for (Object* object : LiveContents()) table->QueueControlDeletion(object);
  }
  contents_.clear();
  contentMatrices_.clear();
  // naturalSize_ is left as it was, so a Rebuild of the emptied symbol still has a size to divide
  // by.
  picture_.reset();
  hasQuad_ = false;
  boundsDirty_ = true;
}

// ---- Placement.

float CadSymbol::Ratio() const { return naturalSize_.x / naturalSize_.y; }

bool CadSymbol::SetSymbol(const QString& path, const Point3& position, const Point2& size,
                          float angle, float transparency, bool keepProportions,
                          bool forceReload) {
  AssignTopRenderPriority();
  pos_ = position;
  size_ = size;
  angle_ = angle;
  transparency_ = transparency;
  aspect_ = keepProportions;
  bool reloaded = false;
  // The placement is stored above first because SetPath can rebuild with it. An unchanged path,
  // compared without case, keeps the loaded drawing unless forceReload is set; the result tells
  // the caller whether it was read again.
  if (forceReload || MakePathRelative(path).compare(path_, Qt::CaseInsensitive) != 0) {
    SetPath(path);
    reloaded = true;
  }
  Rebuild();
  return reloaded;
}

void CadSymbol::SetPlacement(const Point3& position, const Point2& size, float angle) {
  pos_ = position;
  size_ = size;
  // The angle here turns the opposite way from the one SetSymbol takes: 30 is stored as -30, which
  // Rebuild negates again into a rotation of +30 degrees.
  angle_ = -angle;
  Rebuild();
}

void CadSymbol::Rebuild() {
  // A zero width means that no size was chosen, and both sides are taken from the drawing.
  if (size_.x == 0.0f) size_ = naturalSize_;
  // Values that are not finite are replaced before the clamp, because std::clamp lets NaN through.
  size_.x = std::clamp(FiniteOrDefault(size_.x, minSize_), minSize_, maxSize_);
  size_.y = std::clamp(FiniteOrDefault(size_.y, minSize_), minSize_, maxSize_);
  // The width leads while proportions are kept. With a natural size of 40 by 20 the ratio is 2, so
  // a width of 100 gives a length of 50, whatever length was set.
  if (aspect_) size_.y = size_.x / Ratio();
  const float length = mirror_ ? -size_.y : size_.y;
  // Scales about the drawing's centre first, then turns, then moves; another order would shear the
  // drawing or swing it around the plan's origin. A natural 40 by 20 drawn at 100 by 50 is scaled
  // by 2.5 both ways. Mirroring is the negative sign on z, and height is not scaled.
  const Matrix4 matrix =
      Matrix4::Scaling(size_.x / naturalSize_.x, 1.0f, length / naturalSize_.y) *
                         Matrix4::RotationY(-angle_ * kRadiansPerDegree) *
                         Matrix4::Translation(pos_.x, pos_.y, pos_.z);
  SetWorldMatrix(matrix);
}

void CadSymbol::SetWorldMatrix(const Matrix4& matrix) {
  world_ = matrix;
  const std::vector<Object*> objects = [this] {
    std::vector<Object*> list;
    // Null entries are kept here, unlike in LiveContents, so that index i still finds its own
    // matrix.
    for (const ControlRef& ref : contents_) list.push_back(ref.GetObject<Object>());
    return list;
  }();
  for (size_t i = 0; i < objects.size() && i < contentMatrices_.size(); ++i) {
    // The part's placement within the symbol comes first, then the symbol's in the plan. A nested
    // symbol takes the product apart in its own SetMatrix and passes it on to its parts.
    if (objects[i]) objects[i]->SetMatrix(contentMatrices_[i] * world_);
  }

  hasQuad_ = false;
  if (picture_) {
    float uMin = 0.0f;
    float uMax = 1.0f;
    float vMin = 0.0f;
    float vMax = 1.0f;
    if (picture_->IsPadded() && picture_->TextureWidth() > 0 && picture_->TextureHeight() > 0) {
      // The picture sits in the middle of its texture, so half the padding is cut from either
      // side. A picture 300 wide in a texture 512 wide gives u from about 0.207 to 0.793.
      uMin = (1.0f - static_cast<float>(picture_->PictureWidth()) /
                         static_cast<float>(picture_->TextureWidth())) * 0.5f;
      uMax = 1.0f - uMin;
      vMin = (1.0f - static_cast<float>(picture_->PictureHeight()) /
                         static_cast<float>(picture_->TextureHeight())) * 0.5f;
      vMax = 1.0f - vMin;
    }
    // world_ contains a division by the natural size, so the unit square is first enlarged to it.
    // The corners at 0.5 then land half the final width and length from the centre.
    const Matrix4 vertexMatrix = Matrix4::Scaling(naturalSize_.x, 1.0f, naturalSize_.y) * world_;
    const Point3 corners[4] = {Point3(-0.5f, 0.0f, -0.5f), Point3(-0.5f, 0.0f, 0.5f),
                               Point3(0.5f, 0.0f, 0.5f), Point3(0.5f, 0.0f, -0.5f)};
    const Point2 uvs[4] = {Point2(uMin, vMax), Point2(uMin, vMin), Point2(uMax, vMin),
                           Point2(uMax, vMax)};
    for (int i = 0; i < 4; ++i) {
      quad_.position[i] = TransformCoord(corners[i], vertexMatrix);
      quad_.uv[i] = uvs[i];
    }
    // A mirroring matrix turns the triangles over: swapping the corners
    // keeps them facing up, and the picture shows in mirror image.
    if (world_.IsMirrored()) {
      std::swap(quad_.position[0], quad_.position[3]);
      std::swap(quad_.uv[0], quad_.uv[3]);
      std::swap(quad_.position[1], quad_.position[2]);
      std::swap(quad_.uv[1], quad_.uv[2]);
    }
    hasQuad_ = true;
  }

  // Must be set before GetBounds, which would otherwise return the bounds from before the move and
  // give the footprint the old place.
  boundsDirty_ = true;
  const BoundingBox box = GetBounds();
  if (IsEmptyBox(box)) {
    footprint_.Clear();
  } else {
    // The footprint is the upright rectangle around the bounds at height 0, not the turned
    // outline. Picking and the screen rectangle use it, so a turned symbol also answers in the
    // corners of its bounding box.
    footprint_.SetPoints({Point3(box.min.x, 0.0f, box.min.z), Point3(box.min.x, 0.0f, box.max.z),
                          Point3(box.max.x, 0.0f, box.max.z), Point3(box.max.x, 0.0f, box.min.z)},
                         true, nullptr);
  }
  UpdateIndex();
}

BoundingBox CadSymbol::GetBounds() const {
  // The bounds are worked out on demand and stored in the base class, hence the const_cast. Code
  // that changes the parts, their placement or the quad must set boundsDirty_, or the old box
  // keeps being returned.
  if (boundsDirty_) {
    BoundingBox box;
    for (Object* object : LiveContents()) ExtendByBox(box, object->GetBounds());
    if (picture_ && hasQuad_) {
      for (const Point3& corner : quad_.position) box.Extend(corner);
    }
    boundsDirty_ = false;
    const_cast<CadSymbol*>(this)->SetBounds(box);
  }
  return CadObject::GetBounds();
}

void CadSymbol::SetLink(const Control* owner) {
  CadObject::SetLink(owner);
  boundsDirty_ = true;
}

float CadSymbol::GetAngle() const { return angle_ * kRadiansPerDegree; }

void CadSymbol::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  // The anchor is the position the move starts from and the offset the whole way from it, so
  // repeated calls with a growing offset do not add up. The height is put back to the plan at 0.
  pos_ = anchor + offset;
  pos_.y = 0.0f;
  Rebuild();
}

void CadSymbol::Rotate(const Matrix4&, const Point3& pivot, const Point3& anchor, float angle,
                       float addedAngle) {
  pos_ = TransformCoord(anchor - pivot, Matrix4::RotationY(addedAngle)) + pivot;
  // angle_ counts against RotationY, as the minus sign in Rebuild shows, so the added turn is
  // subtracted. Starting at 90 degrees and turning by 30 stores 60.
  angle_ = WrapDegrees360((angle - addedAngle) * kDegreesPerRadian);
  Rebuild();
}

void CadSymbol::Scale(const Matrix4&, const Point3& pivot, const Point3& anchor,
                      const Point3& scale, const Point3& addedScale) {
  // addedScale is the change from 1, and scale carries the starting size, not a factor. With an
  // addedScale.x of 0.5, a width of 40 becomes 60, and an anchor 10 from the pivot moves to 15.
  const Point3 factor = Point3(1.0f, 1.0f, 1.0f) + addedScale;
  pos_ = Point3(pivot.x + (anchor.x - pivot.x) * factor.x,
                pivot.y + (anchor.y - pivot.y) * factor.y,
                pivot.z + (anchor.z - pivot.z) * factor.z);
  size_ = Point2(factor.x * scale.x, factor.z * scale.z);
  Rebuild();
}

void CadSymbol::SetMatrix(const Matrix4& matrix) {
  Point3 translation;
  Point2 planScale;
  bool mirrored = false;
  const float angle = matrix.DecomposePlan(&translation, &planScale, &mirrored);
  pos_ = translation;
  mirror_ = mirrored;
  // Kept proportions are switched off when the two scales differ, because Rebuild would otherwise
  // overwrite the length with one derived from the width. The clamp in Rebuild can still make
  // world_ differ from the matrix given.
  aspect_ = std::fabs(planScale.x - planScale.y) < 0.00001f;
  size_ = Point2(planScale.x * naturalSize_.x, planScale.y * naturalSize_.y);
  angle_ = WrapDegrees360(-angle * kDegreesPerRadian);
  Rebuild();
}

void CadSymbol::BakeTransform(const Matrix4& matrix) { SetMatrix(world_ * matrix); }

// ---- Drawing and picking.

void CadSymbol::DrawModel(RenderContext& context) { DrawPlan(context, kPlanNoElevation, 1.0f); }

void CadSymbol::DrawPlan(RenderContext& context, float elevation, float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  const BoundingBox bounds = GetBounds();
  if (!renderer->IsBoxVisible(context, bounds)) return;
  // The symbol's transparency multiplies the opacity handed down: 20 percent at opacity 0.5 gives
  // 0.4. Parts receive this value as their opacity, so nested symbols fade further.
  const float alpha = (1.0f - transparency_ / 100.0f) * opacity;
  for (Object* object : LiveContents()) {
    if (object->IsKindOf(kClassCadObject)) {
      static_cast<CadObject*>(object)->DrawPlan(context, elevation, alpha);
    }
  }
  if (picture_ && hasQuad_) {
    // Raises the quad so that the top of the bounds meets the requested elevation;
    // kPlanNoElevation leaves it at its own height.
    const float lift = elevation == kPlanNoElevation ? 0.0f : elevation - bounds.max.y;
    renderer->DrawPicture(context, *picture_, quad_, alpha, elevation, lift);
  }
}

void CadSymbol::AddFillToBatch(IdBuffer& buffer, float elevation) {
  // Too transparent a symbol puts nothing into the id buffer, neither parts nor picture. Below the
  // limit each part still applies its own test, since the symbol's transparency is not passed on.
  if (transparency_ >= kIdTransparencyLimit) return;
  for (Object* object : LiveContents()) {
    if (object->IsKindOf(kClassCadObject)) {
      static_cast<CadObject*>(object)->AddFillToBatch(buffer, elevation);
    }
  }
  PlanRenderer* renderer = GetPlanRenderer();
  if (renderer && picture_ && hasQuad_) {
    const float lift = elevation == kPlanNoElevation ? 0.0f : elevation - GetBounds().max.y;
    renderer->DrawPictureIds(buffer, *picture_, quad_, elevation, lift);
  }
}

void CadSymbol::DrawPlanOutline(RenderContext& context) {
  if (IsUpdating()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  ScreenRect rect;
  if (renderer && GetScreenRect(rect, 0)) {
    renderer->DrawRectOutline(context, rect, HasFlags(kObjectHighlighted));
  }
}

bool CadSymbol::GetScreenRect(ScreenRect& out, int) {
  if (!InPlanCamera()) return false;
  GetBounds();  // the footprint follows the bounds
  return footprint_.GetScreenRect(out, nullptr);
}

void CadSymbol::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (!InPlanCamera() || (context.viewKind != 1 && !context.IsPlanKind())) return;
  // A cleared footprint, left by empty bounds, has no area to hit.
  if (footprint_.points.size() < 3) return;
  Point3 crossing;
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  // The view ray is taken to the plan at height 0 and tested against the footprint, so gaps
  // between the parts count as hits.
  if (!footprint_.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), 0, -1);
}

void CadSymbol::CollectSnapPoints(SnapQuery& query) {
  ObjectScene* scene = GetObjectScene();
  if (!scene) return;
  Point3 cursor;
  const Shape* excluded = nullptr;
  uint32_t options = 0;
  scene->ReadSnapQuery(query, cursor, excluded, options);

  // Only near the symbol: its bounds grown by a quarter of their size.
  const BoundingBox bounds = GetBounds();
  if (IsEmptyBox(bounds)) return;
  const Point3 size = bounds.Size();
  // A symbol from x 0 to 40 is considered while the cursor is between -10 and 50. Outside that
  // range its parts are not asked either.
  const float minX = bounds.min.x - size.x * 0.25f;
  const float maxX = bounds.max.x + size.x * 0.25f;
  const float minZ = bounds.min.z - size.z * 0.25f;
  const float maxZ = bounds.max.z + size.z * 0.25f;
  if (cursor.x < minX || cursor.x > maxX || cursor.z < minZ || cursor.z > maxZ) return;

  // A picture with transparent parts has no edges of its own to snap to.
  if (picture_ && hasQuad_ && !picture_->HasAlpha()) {
    if (OutlineSnapper* snapper = GetOutlineSnapper()) {
      Polyline rectangle;
      std::vector<CurveSampleInfo> corners(4);
      // Tags the corners 0 to 3 in the order of the quad's positions below.
      for (int i = 0; i < 4; ++i) corners[static_cast<size_t>(i)].tag = i;
      rectangle.SetPoints({quad_.position[0], quad_.position[1], quad_.position[2],
                           quad_.position[3]},
                          true, &corners);
      snapper->OfferPolyline(query, rectangle);
    }
  }
  for (Object* object : LiveContents()) object->CollectSnapPoints(query);
}

// ---- Properties.

const PropTable<CadSymbol>& CadSymbol::Props() {
  using Row = PropRow<CadSymbol>;
  // The size is set by hand (a side may bring the other along) and saved
  // with the position; the add tool's list has none.
  const auto size = [](int32_t id, float (*get)(const CadSymbol&), int32_t labelId) {
    return Row::Number(id, get)
        .Limits(PropShown(kMinSize, kMaxSize))
        .Panel(PropPanel::Number(labelId, ValueKind::Length).Sliders(12.0f, 2400.0f).ObjectOnly());
  };
  // Numbers read that are not finite would poison every matrix built from
  // them: they read as 0, as missing ones do.
  static const PropTable<CadSymbol> table(
      {size(
           kPropWidth, [](const CadSymbol& symbol) { return symbol.size_.x; }, kWidthId),
       size(
           kPropLength, [](const CadSymbol& symbol) { return symbol.size_.y; }, kHeightId),
       Row::Field(kPropAngle, "Angle", &CadSymbol::angle_)
           .Limits(PropFinite(0.0f, 360.0f))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle))
           .Missing(PropMissing::kZero),
       Row::Field(kPropTransparency, "Transp", &CadSymbol::transparency_)
           .Limits(PropFinite(0.0f, 80.0f))
           .Panel(PropPanel::Number(kTransparencyId))
           .Missing(PropMissing::kZero),
       Row::Field(kPropAspect, "Aspect", &CadSymbol::aspect_, 1.0)
           .Panel(PropPanel::Check(kScaleEvenlyId))
           .Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Mirror", &CadSymbol::mirror_).Missing(PropMissing::kZero)},
      {.order = {"Angle", "Aspect", "Transp", "Mirror"}});
  return table;
}

void CadSymbol::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kPropSymbol) {
    out = path_;
  } else if (!Props().Get(*this, propertyId, out)) {
    return;
  }
  // The size goes with the values that change it, so that an undo brings
  // back both width and length.
  if (blocks && (propertyId == kPropSymbol || propertyId == kPropAspect ||
                 propertyId == kPropWidth || propertyId == kPropLength)) {
    // Width then length as two raw floats in block 0. SetProp accepts the block only at exactly
    // this size, so both places must change together.
    const float size[2] = {size_.x, size_.y};
    blocks->Set(size, sizeof(size), 0);
  }
}

void CadSymbol::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId < kPropSymbol || propertyId > kPropTransparency) return;
  // The stored size goes in before the property itself. The cases below then leave the other side
  // alone when blocks are given, because it has already been restored.
  if (blocks && (propertyId == kPropSymbol || propertyId == kPropAspect ||
                 propertyId == kPropWidth || propertyId == kPropLength)) {
    uint32_t byteCount = 0;
    const uint8_t* bytes = blocks->Get(0, &byteCount);
    if (bytes && byteCount == 2 * sizeof(float)) {
      float size[2];
      std::memcpy(size, bytes, sizeof(size));
      size_ = Point2(FiniteOrDefault(size[0], size_.x), FiniteOrDefault(size[1], size_.y));
    }
  }
  const float value = ParsePropFloat(text);
  switch (propertyId) {
    case kPropSymbol:
      // Another drawing comes in at its own size; the same drawing from
      // another folder keeps the size.
      if (!blocks &&
          GetFileBaseName(text).compare(GetFileBaseName(path_), Qt::CaseInsensitive) != 0) {
        // Zero marks the size as open: a picture then gets its default size in LoadPicture, and a
        // symbol file its natural size in Rebuild.
        size_ = Point2(0.0f, 0.0f);
      }
      SetPath(text);
      break;
    case kPropAspect:
      aspect_ = ParsePropInt(text) > 0;
      if (!blocks && aspect_) size_.y = size_.x / Ratio();
      break;
    case kPropWidth:
      size_.x = value;
      if (!blocks && aspect_) size_.y = size_.x / Ratio();
      break;
    case kPropLength:
      size_.y = value;
      // The width has to follow, because Rebuild derives the length from the width and would undo
      // the edit. At a ratio of 2, a length of 40 sets the width to 80, from which Rebuild gets 40
      // again.
      if (!blocks && aspect_) size_.x = size_.y * Ratio();
      break;
    default:
      Props().Set(*this, propertyId, text);
      break;
  }
  // Brings the stored values into force for every property accepted above, and clamps a typed size
  // that is out of range.
  Rebuild();
}

void CadSymbol::GetProps(PropRecordList& list) {
  planprops::AddTitle(list, kPropTitle, FormatStringResource(kEditFormatId, kSymbolNameId));
  list.Add(planprops::OptionsGroup(kPropOptions, GetClassName()));
  list.Add(SymbolPickerRecord(path_));
  Props().AddRecords(*this, list);
  list.Add(PropRecord(kPropBreak, platform::LoadString(kBreakSymbolId), kUIButton, QString(),
                      QString()));
}

PropRecordList& CadSymbol::ClassPropList() {
  static PropRecordList list;
  // Built on first use and then handed out by reference, so values a caller writes into the list
  // stay for later calls.
  if (list.IsEmpty()) {
    planprops::AddTitle(list, kPropTitle, FormatStringResource(kAddFormatId, kSymbolNameId));
    // The object's own list adds nothing after its title.
    list.Add(planprops::OptionsGroup(kPropOptions, ClassNameOf(kClassCadSymbol)));
    list.Add(SymbolPickerRecord(QString::fromUtf16(kDefaultSymbolPath)));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorCadSymbol() {
  static CreatorCadSymbol creator;
  return &creator;
}
