/*
 * Keeps a walkthrough snapshot as bytes inside a photo accessory, turns those bytes into a scene,
 * and draws the scene's model and effects over the photograph. Bytes arrive from a loaded design,
 * a file or an edit command, and SetModelPath is the step that parses them and hands the scene's
 * model to the accessory base. The scene owns that model, the base borrows it and the clip parts
 * point into it, so teardown runs from clip parts to base to scene. Editing writes a design copy,
 * lets the registered host work on it and swaps the bytes through an undoable command.
 */
#include "render/environment/photodesign.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/commandhistory.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "objects/general/accessory.h"
#include "objects/photo/photobackdrop.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/stringtable.h"
#include "render/environment/livewalkstate.h"
#include "render/environment/lwscene.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/water.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// The screen picture kind of the photograph drawn into the reflections.
constexpr int kPhotoDesignSpriteKind = 62;

// The local static is built on first use and returned by reference, so the setter and the getter
// below work on the same host.
PhotoDesignHost& PhotoDesignHostSlot() {
  static PhotoDesignHost host;
  return host;
}

QString PhotoDesignName() { return platform::LoadString(PhotoDesign::kNameId); }

QString PhotoDesignTitle(int formatId) {
  return platform::LoadString(formatId).replace(QStringLiteral("%s"), PhotoDesignName());
}

// The photograph's width (200 x its width / height); 200 without one.
float PhotoDesignPhotoWidth() {
  // A width that is zero, negative or not finite is passed over like a missing photograph, so
  // callers get a positive width to scale by.
  if (const PhotoBackdrop* backdrop = GetPhotoEnvironment().GetBackdrop()) {
    const float width = backdrop->GetSize().x;
    if (std::isfinite(width) && width > 0.0f) return width;
  }
  return PhotoBackdrop::kHeight;
}

// All three sides must be below the threshold: (0, 0, 5) still counts as a size that was set.
bool PhotoDesignSizeIsZero(const Point3& p) {
  return std::fabs(p.x) < 0.00001f && std::fabs(p.y) < 0.00001f && std::fabs(p.z) < 0.00001f;
}

// The whole of the stream into the memory stream (sized to it), both
// rewound; false when it could not all be had.
bool PhotoDesignCopyStream(DataStream& from, MemStream& to) {
  // The target loses its old content first, whatever follows. An empty source is a success that
  // leaves the target closed.
  to.Close();
  const uint32_t size = from.GetSize();
  if (size == 0) return true;
  from.Seek(0);
  // A short copy counts as a failure, and the target is then closed so that no truncated snapshot
  // is kept.
  bool ok = to.Open(size, kTextBinary) && to.CopyFrom(from, size) == size;
  from.Seek(0);
  if (!ok) to.Close();
  to.Seek(0);
  return ok;
}

// The file's bytes into the stream; logs "Error reading %s (%s)" and
// leaves the stream empty when it cannot be read.
bool PhotoDesignReadFile(const QString& path, MemStream& to) {
  to.Close();
  // An empty result here means the path was refused; it is reported through the same log line as
  // the other failures.
  const QString real = NormalizeDataPath(path);
  QFile file(real);
  QString problem;
  if (real.isEmpty()) {
    problem = QStringLiteral("the path is not allowed");
  } else if (!file.open(QIODevice::ReadOnly)) {
    // The stream counts its size in 32 bits, so a longer file is turned away before the cast below
    // could cut its length.
    problem = file.errorString();
  } else if (file.size() > static_cast<qint64>(UINT32_MAX)) {
    problem = QStringLiteral("the file is too large");
  } else {
    // An empty file is no error: nothing is loaded and the function returns true with an empty
    // stream, so callers test the size as well.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      problem = file.errorString();
    } else if (!bytes.isEmpty() &&
               !to.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                             kTextBinary)) {
      problem = QStringLiteral("out of memory");
    }
  }
  if (problem.isEmpty()) {
    to.Seek(0);
    return true;
  }
  to.Close();
  AppLog("Error reading %s (%s)", path.toUtf8().constData(), problem.toUtf8().constData());
  return false;
}

// The design object of a selection of exactly one.
PhotoDesign* PhotoDesignOfSelection(const std::vector<Object*>& selection) {
  if (selection.size() != 1 || selection[0] == nullptr) return nullptr;
  return dynamic_cast<PhotoDesign*>(selection[0]);
}

}  // namespace

void SetPhotoDesignHost(const PhotoDesignHost& host) { PhotoDesignHostSlot() = host; }

const PhotoDesignHost& GetPhotoDesignHost() { return PhotoDesignHostSlot(); }

// ---- PhotoDesign.

PhotoDesign::PhotoDesign(int id, uint32_t serial) : PhotoAccessory(id, serial) {
  maxSize_ = kMaxSize;
  sliderMaxSize_ = kMaxSize;
}

PhotoDesign::~PhotoDesign() {
  // The accessory holds the snapshot's model: it lets go of it first.
  DetachModel();
  clipParts_.clear();
  scene_.reset();
  snapshotBytes_.Close();
}

void PhotoDesign::DetachModel() {
  // SetModel runs in the base while the flag is up, so an UpdateMatrix call made from there
  // returns at once instead of computing a size for a model that is going away.
  if (GetModel() == nullptr) return;
  detaching_ = true;
  PhotoAccessory::SetModel(nullptr, nullptr, false);
  detaching_ = false;
}

void PhotoDesign::ClearSnapshot() {
  // The clip parts are plain pointers into the model's tree and go first; the scene that owns the
  // model goes after the base has released it.
  clipParts_.clear();
  DetachModel();
  scene_.reset();
  snapshotBytes_.Close();
}

void PhotoDesign::SetSnapshotBytes(DataStream& bytes) {
  // The copy is taken before anything is cleared, because SnapshotBytes() hands out this object's
  // own stream and ClearSnapshot closes it. If the copy fails or is empty, the design ends up
  // holding no bytes.
  MemStream copy;
  PhotoDesignCopyStream(bytes, copy);
  ClearSnapshot();
  if (copy.GetSize() > 0) PhotoDesignCopyStream(copy, snapshotBytes_);
}

void PhotoDesign::CollectClipParts() {
  clipParts_.clear();
  Model* model = GetModel();
  if (model == nullptr) return;
  std::vector<Part::FoundPart> found;
  model->FindPartsByPrefix(QString::fromLatin1(kClipPrefix), found);
  for (const Part::FoundPart& entry : found) {
    if (entry.part) clipParts_.push_back(entry.part);
  }
}

// Held bytes win over the path: the file is read just when no bytes are held, and a scene already
// built is used again without parsing. To show new bytes, the old scene must therefore be cleared
// first, as SetSnapshotBytes and Load do.
void PhotoDesign::SetModelPath(const QString& path, bool adjust) {
  if (snapshotBytes_.GetSize() == 0 && !path.isEmpty()) PhotoDesignReadFile(path, snapshotBytes_);
  if (!scene_ && snapshotBytes_.GetSize() > 0) {
    scene_ = std::make_unique<LWScene>();
    snapshotBytes_.Seek(0);
    // A snapshot that reports damage is used as far as it was read.
    scene_->Read(snapshotBytes_);
    snapshotBytes_.Seek(0);
  }
  Model* model = scene_ ? scene_->GetModel() : nullptr;
  // A model whose reading failed was never loaded; asking it for its tree
  // would load the default model in its place. The design then has none.
  if (model && !model->IsLoaded()) model = nullptr;
  // Without a maker there is nobody to take the reference back, so the model is not handed over
  // either.
  AccessoryModelMaker* maker = model ? GetMaker<AccessoryModelMaker>() : nullptr;
  if (!maker) model = nullptr;
  // The accessory gives its model back to the maker when it lets go; the
  // snapshot keeps owning it, so the reference taken here balances that.
  if (model) model->AddRef();
  // This also runs with a null model, which makes the base drop whatever it held before. The clip
  // parts are gathered afterwards because they are looked up through GetModel().
  PhotoAccessory::SetModel(model, maker, adjust);
  CollectClipParts();
}

void PhotoDesign::UpdateMatrix() {
  if (detaching_) return;
  // Scales the model's own proportions so that the largest side is 0.75 of the photograph's width.
  // With a base size of (4, 2, 1) and a width of 300, k = 0.75 * 300 / 4 = 56.25 and the size
  // becomes (225, 112.5, 56.25). A size already set is left alone.
  if (PhotoDesignSizeIsZero(size_)) {
    const float m = std::max({baseSize_.x, baseSize_.y, baseSize_.z});
    const float k = 0.75f * PhotoDesignPhotoWidth() / m;
    size_ = Point3(baseSize_.x * k, baseSize_.y * k, baseSize_.z * k);
  }
  PhotoAccessory::UpdateMatrix();
}

void PhotoDesign::Update() {
  if (!scene_) return;
  // The switch is handed on at each update, so a change made through SetProp reaches the water
  // with the next Update.
  scene_->SetWaterEffects(enableEffects_);
  scene_->Update();
}

void PhotoDesign::Draw(RenderContext* context) {
  if (context == nullptr) return;
  const int pass = context->PassKind();
  // A depth above zero means this object's own drawing is under way, so a water pass arriving then
  // was started from inside it. Water passes started by other objects find the depth at zero and
  // are turned away.
  if (pass != RenderContext::kPassView && drawDepth_ <= 0) return;
  Model* model = GetModel();
  PhotoModelServices* services = GetPhotoModelServices();
  PhotoCamera camera;
  if (!model || !services || !BuildPhotoCamera(camera, context)) return;

  // The depth is raised before the model is drawn and lowered after it; an early return between
  // the two would leave the design visible in other objects' water passes.
  ++drawDepth_;
  // The photograph goes in ahead of the model, so it lies behind the model in the reflection.
  if (pass == RenderContext::kPassReflection && reflectBack_) DrawPhotoReflection(*context);
  services->DrawWithCamera(*context, camera, [this, model](RenderContext& own) {
    DrawModelWithShadow(own, *model, false);
  });
  --drawDepth_;
}

void PhotoDesign::DrawPhotoReflection(RenderContext& context) {
  const PhotoBackdrop* backdrop = GetPhotoEnvironment().GetBackdrop();
  RenderServices* services = GetRenderServices();
  if (!backdrop || !services) return;
  Texture* texture = services->GetTexture(backdrop->GetTexture(), false, true,
                                          (backdrop->GetTextureFlags() & kPhotoTexturePadded) != 0);
  if (!texture) return;
  const float w = backdrop->GetSize().x;
  Matrix4 view = context.ViewMatrix();
  // While the water's reflection renderer is a LivewalkState, its matrix replaces the context's
  // view, so the photograph is projected with the same view as the reflection.
  if (auto* state = dynamic_cast<LivewalkState*>(GetWaterReflectionRenderer()))
    view = state->GetMatrix();
  const Matrix4& projection = context.ProjectionMatrix();
  const Matrix4 combined = view * projection;
  const Matrix4 world;
  Point2 centre;
  Point2 corner;
  // The photograph stands 200 high from the ground, so its middle is at half the width and height
  // 100. For a width of 300 the two points are (150, 0, 100) and (300, 0, 200); their distance on
  // the screen gives the sprite's extents from centre to corner.
  ProjectPointToScreen(world, view, projection, combined, Point3(w * 0.5f, 0.0f, 100.0f), centre,
                       context.ViewportRect());
  ProjectPointToScreen(world, view, projection, combined, Point3(w, 0.0f, 200.0f), corner,
                       context.ViewportRect());
  context.DrawSprite(centre.x, centre.y, texture, corner.x - centre.x, corner.y - centre.y,
                     kPhotoDesignSpriteKind, 0xFFFFFFFFu, 0.0f, false);
}

// The shadow argument is ignored and the base is told false. Both blocks test the same condition,
// so parts shown for the main view are hidden again before the next pass, and the model is marked
// changed after each switch.
void PhotoDesign::DrawModelWithShadow(RenderContext& context, Model& model, bool) {
  const bool mainView = context.PassKind() == RenderContext::kPassView;
  if (mainView && !clipParts_.empty()) {
    for (Part* part : clipParts_) part->SetVisible(true);
    model.MarkChanged();
  }
  PhotoAccessory::DrawModelWithShadow(context, model, false);
  if (mainView && !clipParts_.empty()) {
    for (Part* part : clipParts_) part->SetVisible(false);
    model.MarkChanged();
  }
}

void PhotoDesign::DrawExtras(RenderContext& context) {
  if (!scene_) return;
  const PhotoDesignHost& host = GetPhotoDesignHost();
  // Without a registered callback, or with a value other than 1, the extras are drawn as by day.
  const bool night = host.timeOfDay && host.timeOfDay() == 1;
  scene_->DrawExtras(context, night);
}

// ---- Properties.

void PhotoDesign::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropEnableEffects:
      // Any positive number switches the option on; zero and negative numbers switch it off.
      // GetProp reports 1 or 0, so a 5 written here reads back as 1.
      enableEffects_ = ParsePropInt(text) > 0;
      return;
    case kPropReflectBack:
      reflectBack_ = ParsePropInt(text) > 0;
      return;
    default:
      PhotoAccessory::SetProp(propertyId, text, blocks);
      return;
  }
}

void PhotoDesign::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropEnableEffects:
      out = PropIntText(enableEffects_ ? 1 : 0);
      return;
    case kPropReflectBack:
      out = PropIntText(reflectBack_ ? 1 : 0);
      return;
    default:
      PhotoAccessory::GetProp(propertyId, out, blocks);
      return;
  }
}

namespace {

// These records would let the user choose another model or a shadow, while the model here comes
// from the snapshot and is drawn with shadows off. Both property lists filter through this test.
bool PhotoDesignDropsRecord(int id) {
  return id == PhotoAccessory::kPropModelGroup || id == PhotoAccessory::kPropModel ||
         id == PhotoAccessory::kPropShadow;
}

PropRecord PhotoDesignCheck(int id, bool on, const QString& label) {
  return PropRecord::InitInt(id, on ? 1 : 0, label, kUICheckbox, QString(), 0);
}

}  // namespace

void PhotoDesign::GetProps(PropRecordList& list) {
  // The title is added just to an empty list, so records that a caller has already collected do
  // not get a second heading.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, PhotoDesignTitle(photo_records::kEditFormatId), kUITitle,
                        QString(), QString()));
  }
  PropRecordList accessory;
  AddAccessoryRecords(accessory);
  for (const PropRecord& record : accessory.Records()) {
    if (PhotoDesignDropsRecord(record.id)) continue;
    // The button is placed directly before the advanced group and depends on it: if the base
    // yields no such record, there is no button.
    if (record.id == kPropAdvancedGroup) {
      list.Add(PropRecord(kPropEdit, QStringLiteral("Edit..."), kUIButton, QString(), QString()));
    }
    list.Add(record);
  }
  list.Add(PhotoDesignCheck(kPropEnableEffects, enableEffects_, QStringLiteral("Enable effects")));
  list.Add(PhotoDesignCheck(kPropReflectBack, reflectBack_,
                            QStringLiteral("Include background in water reflections")));
}

// The list is built on the first call and shared from then on, so the title text loaded at that
// time stays.
PropRecordList& PhotoDesign::ClassPropList() {
  static PropRecordList list;
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, PhotoDesignTitle(photo_records::kAddFormatId), kUITitle,
                      QString(), QString()));
  const std::vector<PropRecord>& accessory = PhotoAccessory::ClassPropList().Records();
  // Starts at 1 to skip the base's first record, whose place the title above takes.
  for (size_t i = 1; i < accessory.size(); ++i) {
    if (!PhotoDesignDropsRecord(accessory[i].id)) list.Add(accessory[i]);
  }
  return list;
}

void PhotoDesign::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddToMaterialsList(photo_records::kMaterialsOtherId, kNameId, QString(), 1.0f,
                                        0, 0);
}

// ---- Keys.

void PhotoDesign::Save(PersistStream& stream) {
  // The byte block is written without a key name, ahead of the named values and the base's data.
  // Load reads in the same order, and changing one side alone would break saved designs.
  snapshotBytes_.Seek(0);
  stream.WriteBlob(snapshotBytes_.Data(), snapshotBytes_.GetSize());
  stream.WriteBool("ReflectBack", reflectBack_ ? 1 : 0);
  stream.WriteBool("EnableEffects", enableEffects_ ? 1 : 0);
  PhotoAccessory::Save(stream);
}

void PhotoDesign::Load(PersistStream& stream) {
  // The old scene must go before the base loads, or SetModelPath would find it and keep showing it
  // in place of the new bytes.
  ClearSnapshot();
  std::vector<uint8_t> bytes;
  const uint32_t size = stream.ReadBlob(bytes);
  // If the bytes cannot be taken in, the stream is left empty, and SetModelPath then falls back on
  // the file at the saved path.
  if (size > 0 && !snapshotBytes_.LoadBytes(bytes.data(), size, kOpenRead, kTextBinary))
    snapshotBytes_.Close();
  snapshotBytes_.Seek(0);
  // The current value doubles as the default, so a design saved without the key keeps the setting
  // the object already has.
  stream.ReadBool("ReflectBack", reflectBack_, reflectBack_);
  stream.ReadBool("EnableEffects", enableEffects_, enableEffects_);
  // The accessory's reading sets the model path, which reads the snapshot
  // from the bytes.
  PhotoAccessory::Load(stream);
}

// ---- The creator.

ControlCreator* GetCreatorPhotoDesign() {
  static CreatorPhotoDesign creator;
  return &creator;
}

// ---- The edit command.

PhotoDesignEditCmd::PhotoDesignEditCmd(PhotoDesign& design, const QString& snapshotPath)
    : Cmd(PhotoDesign::kNameId), design_(&design), beforeSize_(design.GetSize()) {
  // Both snapshots are held in memory from here on, as EditPhotoDesign deletes the result file
  // right after the command runs. A file that cannot be read leaves the new bytes empty, which
  // HasUsableResult reports.
  PhotoDesignCopyStream(design.SnapshotBytes(), beforeBytes_);
  PhotoDesignReadFile(snapshotPath, afterBytes_);
}

PhotoDesignEditCmd::~PhotoDesignEditCmd() = default;

bool PhotoDesignEditCmd::HasUsableResult() {
  if (afterBytes_.GetSize() == 0) return false;
  // The bytes are tried on a scene of their own, so the design stays untouched by a bad result.
  // The final test matches the one SetModelPath applies to its model.
  LWScene probe;
  afterBytes_.Seek(0);
  probe.Read(afterBytes_);
  afterBytes_.Seek(0);
  return probe.GetModel() && probe.GetModel()->IsLoaded();
}

// Do passes no size and lets the base adjust it to the new model; Undo puts back the recorded size
// and asks for no adjustment, which could alter it.
void PhotoDesignEditCmd::Do() { Apply(afterBytes_, nullptr, true); }

void PhotoDesignEditCmd::Undo() { Apply(beforeBytes_, &beforeSize_, false); }

void PhotoDesignEditCmd::Apply(MemStream& bytes, const Point3* size, bool adjust) {
  // The design is looked up through the reference at each run, and when it does not resolve to a
  // PhotoDesign the command does nothing.
  Control* control = design_.Get();
  auto* design = dynamic_cast<PhotoDesign*>(control);
  if (!design) return;
  // The bytes are handed over in memory: the design reads them as it would
  // read the snapshot file.
  design->SetSnapshotBytes(bytes);
  // The order matters: the new bytes clear the old scene, the size is in place before the model
  // arrives, and the empty path keeps SetModelPath from reading any file.
  if (size) design->SetSize(*size, false);
  design->SetModelPath(QString(), adjust);
  if (Scene* scene = GetScene()) scene->SetRedraw();
}

// ---- The "Edit..." button.

bool EditPhotoDesign(const std::vector<Object*>& selection) {
  PhotoDesign* design = PhotoDesignOfSelection(selection);
  // A design whose bytes were never turned into a scene has no design copy to send, so it cannot
  // be edited.
  if (!design || !design->GetSnapshot()) return false;
  const PhotoDesignHost& host = GetPhotoDesignHost();
  if (!host.editDesign) return false;

  const QString designFile = MakeTempFileName(host.designExtension);
  if (designFile.isEmpty()) return false;
  if (!design->GetSnapshot()->SaveDesignCopy(designFile)) {
    // The full edition would open a cut design: nothing is handed over.
    AppLog("Error writing %s", designFile.toUtf8().constData());
    QFile::remove(designFile);
    return false;
  }
  QString resultFile;
  const bool edited = host.editDesign(designFile, resultFile);
  bool executed = false;
  if (edited && !resultFile.isEmpty()) {
    // The command is built before the checks because it reads the file itself; when the result is
    // refused, it is destroyed here without having touched the design or the history.
    auto cmd = std::make_unique<PhotoDesignEditCmd>(*design, resultFile);
    // A result that holds no readable snapshot would leave the design
    // without its model: it is not taken.
    if (cmd->HasUsableResult()) {
      ExecuteCmd(std::move(cmd));
      executed = true;
    } else {
      AppLog("Error reading %s (no walkthrough scene)", resultFile.toUtf8().constData());
    }
  }
  // Cleanup runs for refused and failed edits too, including a result file that was named although
  // the host reported failure.
  QFile::remove(designFile);
  if (!resultFile.isEmpty()) QFile::remove(resultFile);
  return executed;
}
