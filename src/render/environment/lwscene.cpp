/*
 * Captures the walkthrough scene as one file, reads such a file back, and animates and draws what
 * was read. ExportLWScene saves the design to a temporary file, starts a prepare-only walkthrough,
 * collects models, water and effects into an LWScene and has it written. The file holds the merged
 * model, a header of counts and offsets, the records and a copy of the design. WriteRecords, the
 * header and Read must agree on one order: waters, flows, sheets, drippers, particles, fires,
 * coronas. Flows, particles and fires are controls owned by the control table and held by
 * reference; the other copies belong to the LWScene.
 */
#include "render/environment/lwscene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/planoutline.h"
#include "objects/water/pond.h"
#include "render/environment/effect.h"
#include "render/environment/effectcopies.h"
#include "render/environment/lwscenerecord.h"
#include "render/environment/watercopies.h"
#include "render/environment/waterrippleemitter.h"
#include "render/loftmeshes.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/snapshotwater.h"
#include "render/texture.h"
#include "render/waterfallsheet.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// While this is null an export runs under whatever settings are in force.
LWSceneExportHost* gExportHost = nullptr;

// The smallest record of each kind, for checking counts against the bytes
// left before anything is made.
constexpr uint64_t kMinRecordBytes = 12;

// References whose control has gone, or that now lead to another class, are passed over, so the
// result can be shorter than the list. The class check is what permits the static_cast. The vector
// is built anew on every call.
template <class T>
std::vector<T*> LiveControls(const std::vector<ControlRef>& refs, int classId) {
  std::vector<T*> out;
  for (const ControlRef& ref : refs) {
    Control* control = ref.Get();
    if (control && control->GetClassId() == classId) out.push_back(static_cast<T*>(control));
  }
  return out;
}

// Dropping a reference does not end its control, so the table is asked to destroy it. Without a
// current table the references are just cleared.
void DestroyControls(std::vector<ControlRef>& refs) {
  ControlTable* table = ControlTable::Current();
  for (const ControlRef& ref : refs) {
    Control* control = ref.Get();
    if (control && table) table->DestroyControl(control);
  }
  refs.clear();
}

// Makes a control of the class through the current table and reads its
// record into it; false when the stream ended early or the record is
// damaged.
template <class T>
bool ReadControl(DataStream& stream, std::vector<ControlRef>& into) {
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(T::kClassId) : nullptr;
  if (!control || control->GetClassId() != T::kClassId) {
    // A control of the wrong class would otherwise stay behind in the table with nobody holding
    // it.
    if (control && table) table->DestroyControl(control);
    return false;
  }
  // Stored before reading, so that a control whose record turns out damaged is still destroyed
  // along with the scene.
  into.push_back(control->GetRef());
  return static_cast<T*>(control)->Read(stream);
}

}  // namespace

LWSceneExportHost::~LWSceneExportHost() = default;

// Returns the host that was set before, so that a caller can put it back.
LWSceneExportHost* SetLWSceneExportHost(LWSceneExportHost* host) {
  LWSceneExportHost* previous = gExportHost;
  gExportHost = host;
  return previous;
}

LWScene::LWScene() = default;

LWScene::~LWScene() {
  DestroyControls(flows_);
  DestroyControls(particles_);
  DestroyControls(fires_);
  drippers_.clear();
  sheets_.clear();
  coronas_.clear();
  waters_.clear();
  model_.reset();
  designCopy_.Close();
}

// ---- Filling.

void LWScene::AddModel(Model* model) {
  if (model && std::find(models_.begin(), models_.end(), model) == models_.end())
    models_.push_back(model);
}

// Takes ownership. The plain list keeps the same order as the owning one, and a position in it is
// what drippers store as their water index.
void LWScene::AddWater(LWWater* copy) {
  if (!copy) return;
  waters_.emplace_back(copy);
  waterList_.push_back(copy);
}

// Gives one copy per live surface however often it is asked, so a surface reached through several
// objects is written once. Passing a copy that is already in the list returns that copy.
LWWater* LWScene::AddWaterOf(const Water& live) {
  for (LWWater* copy : waterList_) {
    if (copy->Source() == &live || copy == &live) return copy;
  }
  auto* copy = new LWWater();
  copy->CopyFrom(live);
  AddWater(copy);
  return copy;
}

void LWScene::AddWaterSheet(LWWaterSheet* copy) {
  if (!copy) return;
  sheets_.emplace_back(copy);
  sheetList_.push_back(copy);
}

// Keeps a reference and no ownership: the flow stays with the control table until the destructor
// asks for its end.
void LWScene::AddWaterFlow(LWWaterFlow* flow) {
  if (flow) flows_.push_back(flow->GetRef());
}

void LWScene::AddParticleEmitter(LWParticleEmitter* emitter) {
  if (emitter) particles_.push_back(emitter->GetRef());
}

void LWScene::AddFireEffect(LWFireEffect* fire) {
  if (fire) fires_.push_back(fire->GetRef());
}

void LWScene::AddCorona(LWCorona* corona) {
  if (!corona) return;
  coronas_.emplace_back(corona);
  coronaList_.push_back(corona);
}

// The surface must have been added before its dripper; if no copy has it as source, nothing is
// added. A surface copied third in the list gives waterIndex 2.
void LWScene::AddDripper(const Water* live, int cell, float amount, float interval) {
  if (!live) return;
  for (size_t i = 0; i < waterList_.size(); ++i) {
    if (waterList_[i]->Source() != live) continue;
    auto dripper = std::make_unique<WaterDripper>();
    dripper->waterIndex = static_cast<int32_t>(i);
    dripper->cell = cell;
    dripper->amount = amount;
    dripper->interval = interval;
    dripperList_.push_back(dripper.get());
    drippers_.push_back(std::move(dripper));
    return;
  }
}

// The address is compared with the meshes of the source models when they are merged, so it must be
// the live mesh and not a copy.
void LWScene::LeaveOutOfModel(const Mesh* live) {
  if (live && std::find(leftOut_.begin(), leftOut_.end(), live) == leftOut_.end())
    leftOut_.push_back(live);
}

// Kept by address and read when the clip part is built, so the outline has to live until
// WriteSnapshot has run.
void LWScene::AddCutSolid(const PlanOutline* solid) {
  if (solid && std::find(cutSolids_.begin(), cutSolids_.end(), solid) == cutSolids_.end())
    cutSolids_.push_back(solid);
}

std::vector<LWWaterFlow*> LWScene::Flows() const {
  return LiveControls<LWWaterFlow>(flows_, LWWaterFlow::kClassId);
}
std::vector<LWParticleEmitter*> LWScene::Particles() const {
  return LiveControls<LWParticleEmitter>(particles_, LWParticleEmitter::kClassId);
}
std::vector<LWFireEffect*> LWScene::Fires() const {
  return LiveControls<LWFireEffect>(fires_, LWFireEffect::kClassId);
}

void LWScene::SetWaterEffects(bool on) {
  if (on == waterEffects_) return;
  waterEffects_ = on;
  // Reaches the surfaces in the list at this moment; one added later keeps its own animation
  // state.
  for (LWWater* water : waterList_) water->SetAnimationOn(on);
}

// ---- Over the photograph.

void LWScene::Update() {
  // With the effects off nothing steps and no redraw is asked for, so the picture stands still.
  if (!waterEffects_) return;
  for (WaterDripper* dripper : dripperList_) dripper->Update(waterList_);
  for (LWParticleEmitter* emitter : Particles()) emitter->Step();
  for (LWFireEffect* fire : Fires()) fire->Step();
  if (Scene* scene = GetScene()) scene->SetRedraw();
}

void LWScene::DrawExtras(RenderContext& context, bool night) {
  // The placement of the merged model is its root part's matrix; a model
  // whose reading failed was never loaded and is not asked (asking would
  // load the default model in its place).
  Matrix4 root;
  if (model_ && model_->IsLoaded()) {
    if (Part* part = model_->RootPart()) root = part->GetMatrix();
  }
  // Without a loaded model the matrix is still the identity, and the extras are drawn where their
  // records put them. The water is drawn even with the effects off; coronas need both the effects
  // and night.
  context.PushMatrix(root, false);
  for (LWWater* water : waterList_) water->Draw(context);
  if (waterEffects_) {
    for (LWWaterFlow* flow : Flows()) flow->Draw(&context);
    for (LWWaterSheet* sheet : sheetList_) sheet->Draw(context);
    for (LWFireEffect* fire : Fires()) fire->Draw(&context);
    for (LWParticleEmitter* emitter : Particles()) emitter->Draw(&context);
    if (night) {
      for (LWCorona* corona : coronaList_) corona->Draw(context);
    }
  }
  context.PopMatrix();
}

// ---- Writing.

bool LWScene::WriteRecords(DataStream& stream, const Point3& offset) {
  // In the lines below the write stands left of the && so that it runs even after a failure; the
  // other way round, one failed record would keep the later ones from being written.
  bool ok = true;
  for (LWWater* water : waterList_) ok = water->Write(stream, waterList_, offset) && ok;
  for (LWWaterFlow* flow : Flows()) ok = flow->Write(stream, offset) && ok;
  for (LWWaterSheet* sheet : sheetList_) ok = sheet->Write(stream, offset) && ok;
  for (WaterDripper* dripper : dripperList_) ok = dripper->Write(stream) && ok;
  for (LWParticleEmitter* emitter : Particles()) ok = emitter->Write(stream, offset) && ok;
  for (LWFireEffect* fire : Fires()) ok = fire->Write(stream, offset) && ok;
  for (LWCorona* corona : coronaList_) ok = corona->Write(stream, offset) && ok;
  return ok;
}

// Flows, particles and fires are counted through the same filter that WriteRecords uses. The
// counts match the records as long as no control goes away between the two calls.
LWScene::Header LWScene::MakeHeader(uint32_t designOffset, uint32_t designSize,
                                    uint32_t end) const {
  Header h;
  h.waters = static_cast<uint32_t>(waterList_.size());
  h.flows = static_cast<uint32_t>(Flows().size());
  h.sheets = static_cast<uint32_t>(sheetList_.size());
  h.drippers = static_cast<uint32_t>(dripperList_.size());
  h.particles = static_cast<uint32_t>(Particles().size());
  h.fires = static_cast<uint32_t>(Fires().size());
  h.coronas = static_cast<uint32_t>(coronaList_.size());
  h.designOffset = designOffset;
  h.designSize = designSize;
  h.end = end;
  return h;
}

// The order of the values is the order in which Read takes them; a field added here has to be
// added there at the same place.
bool LWScene::WriteHeader(DataStream& stream, const Header& h) {
  lwrecord::Writer w(h.magic, h.size);
  for (uint32_t value : {h.waters, h.flows, h.sheets, h.drippers, h.particles, h.fires,
                         h.coronas, h.designOffset, h.designSize, h.end})
    w.U32(value);
  return w.WriteTo(stream);
}

// The header stands before the records, but its offsets are known only after them, so room is left
// and filled in last. Example: a model of 5000 bytes puts the header at 5000; if the records end
// at 7000 and the design has 2000 bytes, designOffset is 7000 and end is 9000.
bool LWScene::WriteFile(DataStream& out, Model& merged, const Point3& offset,
                        DataStream& design) {
  const bool modelWritten = merged.WriteTo(out, nullptr, Model::kFileKeepParts);
  const uint32_t headerPosition = out.Tell();
  static const uint8_t kRoom[kHeaderSize] = {};
  bool ok = out.Write(kRoom, kHeaderSize) == kHeaderSize;
  ok = WriteRecords(out, offset) && ok;
  if (!modelWritten) return false;
  const uint32_t designOffset = out.Tell();
  design.Seek(0);
  const uint32_t designSize = design.GetSize();
  ok = out.CopyFrom(design, designSize) == designSize && ok;
  const uint32_t end = out.Tell();
  out.Seek(headerPosition);
  ok = WriteHeader(out, MakeHeader(designOffset, designSize, end)) && ok;
  // Filling in the header moved the position back; the stream is left behind its last byte.
  out.Seek(end);
  return ok;
}

bool LWScene::WriteSnapshot(DataStream& out, DataStream& design) {
  std::unique_ptr<Model> merged = MergeLWSceneModels(models_, leftOut_);
  if (!merged) return false;
  const BoundingBox bounds = merged->GetBounds(true);
  // Refused when the extent is next to nothing along all three axes at once, as with a single
  // point. A flat model, with extent in just two of them, passes.
  if (!bounds.IsValid() || (std::fabs(bounds.max.x - bounds.min.x) < 0.00001f &&
                            std::fabs(bounds.max.y - bounds.min.y) < 0.00001f &&
                            std::fabs(bounds.max.z - bounds.min.z) < 0.00001f))
    return false;
  // Added after the bounds were taken, so that its margin does not shift the centre, and before
  // the root matrix is set and baked, so that it moves with the rest.
  AddLWSceneClipPart(*merged, bounds, cutSolids_);
  const Point3 centre = bounds.Center();
  // Centres the design in plan and leaves heights alone: x from 100 to 300 and z from -50 to 150
  // give the offset (-200, 0, -50). The records are written with the same offset, which keeps them
  // in line with the model.
  offset_ = Point3(-centre.x, 0.0f, -centre.z);
  merged->SetRootMatrix(Matrix4::Translation(offset_.x, offset_.y, offset_.z));
  merged->BakeTransforms(true);
  return WriteFile(out, *merged, offset_, design);
}

// ---- Reading.

bool LWScene::Read(DataStream& stream) {
  uint32_t number = 0;
  // The number keeps the names of several scenes read in one session apart; without the services
  // it is 0.
  if (AppServices* app = GetAppServices()) number = app->NextRunningNumber();
  model_ = std::make_unique<Model>(QStringLiteral("LWScene|%1").arg(number));
  if (!model_->ReadFile(stream, nullptr)) return false;

  uint8_t bytes[kHeaderSize];
  if (stream.Read(bytes, kHeaderSize) != kHeaderSize) return false;
  lwrecord::Reader r(bytes, kHeaderSize);
  Header h;
  h.magic = r.U32();
  h.version = r.U32();
  h.size = r.U32();
  // Older versions are accepted and newer ones refused, but the header size has to match exactly.
  if (h.magic != kMagic || h.version > kVersion || h.size != kHeaderSize) return false;
  h.waters = r.U32();
  h.flows = r.U32();
  h.sheets = r.U32();
  h.drippers = r.U32();
  h.particles = r.U32();
  h.fires = r.U32();
  h.coronas = r.U32();
  h.designOffset = r.U32();
  h.designSize = r.U32();
  h.end = r.U32();

  // Every record is at least its three-field start: counts that the bytes
  // left cannot hold are refused before anything is made.
  const uint64_t records = uint64_t(h.waters) + h.flows + h.sheets + h.drippers + h.particles +
                           h.fires + h.coronas;
  // With 120 bytes left, eleven records are refused and ten are let through. The sum is made in 64
  // bits, so large counts cannot wrap round to a small one.
  if (records * kMinRecordBytes > lwrecord::BytesLeft(stream)) return false;
  const uint64_t size = stream.GetSize();
  // Added in 64 bits for the same reason: an offset near the 32-bit limit plus a size would wrap
  // and pass.
  if (uint64_t(h.designOffset) + h.designSize > size) return false;

  for (uint32_t i = 0; i < h.waters; ++i) {
    auto water = std::make_unique<LWWater>();
    // Each surface is read against the list of those read before it, so it has to join the list
    // before the next one is read.
    const bool ok = water->Read(stream, waterList_);
    AddWater(water.release());
    if (!ok) return false;
  }
  for (uint32_t i = 0; i < h.flows; ++i) {
    if (!ReadControl<LWWaterFlow>(stream, flows_)) return false;
  }
  for (uint32_t i = 0; i < h.sheets; ++i) {
    auto sheet = std::make_unique<LWWaterSheet>();
    const bool ok = sheet->Read(stream);
    AddWaterSheet(sheet.release());
    if (!ok) return false;
  }
  for (uint32_t i = 0; i < h.drippers; ++i) {
    auto dripper = std::make_unique<WaterDripper>();
    const bool ok = dripper->Read(stream);
    dripperList_.push_back(dripper.get());
    drippers_.push_back(std::move(dripper));
    if (!ok) return false;
  }
  for (uint32_t i = 0; i < h.particles; ++i) {
    if (!ReadControl<LWParticleEmitter>(stream, particles_)) return false;
  }
  for (uint32_t i = 0; i < h.fires; ++i) {
    if (!ReadControl<LWFireEffect>(stream, fires_)) return false;
  }
  for (uint32_t i = 0; i < h.coronas; ++i) {
    auto corona = std::make_unique<LWCorona>();
    const bool ok = corona->Read(stream);
    AddCorona(corona.release());
    if (!ok) return false;
  }

  designCopy_.Close();
  if (h.designSize > 0) {
    if (!designCopy_.Open(h.designSize, kTextBinary)) return false;
    stream.Seek(h.designOffset);
    const uint32_t copied = stream.Read(designCopy_.Data(), h.designSize);
    // A short read shrinks the copy to what arrived; the position check below then finds the
    // stream short of h.end.
    designCopy_.Truncate(copied);
  }
  const uint32_t position = stream.Tell();
  // Without a stored design this position is where the last record ended, so it also shows whether
  // the records were read to their full length.
  if (position != h.end) {
    AppLog("Error reading LWScene (expected size=%u, actual size=%u)", h.end, position);
    return false;
  }
  return true;
}

// An empty copy gives an empty file and counts as success, since nothing had to be written. Finish
// is called even after a short write, and the copy is rewound for its next reader.
bool LWScene::SaveDesignCopy(const QString& path) {
  FileStream file;
  if (!file.Open(path, kOpenWrite, kTextBinary)) return false;
  designCopy_.Seek(0);
  const uint32_t size = designCopy_.GetSize();
  const uint32_t written = size > 0 ? file.Write(designCopy_.Data(), size) : 0;
  const bool finished = file.Finish();
  designCopy_.Seek(0);
  return written == size && finished;
}

// ---- The export.

namespace lwscene_detail {

// The copy's meshes that stand for a left-out mesh of the source go; the
// copy was just cloned, so its tree matches the source's part for part
// and mesh for mesh.
void DropLeftOutMeshes(const Part& source, Part& copy, const std::vector<const Mesh*>& leftOut) {
  // Meshes are paired by index, so a part whose mesh counts differ is left as it is, though its
  // children are still visited. Differing child counts end the descent there.
  const std::vector<Mesh*>& sourceMeshes = source.Meshes();
  if (sourceMeshes.size() == copy.Meshes().size()) {
    const bool any = std::any_of(sourceMeshes.begin(), sourceMeshes.end(), [&](const Mesh* m) {
      return std::find(leftOut.begin(), leftOut.end(), m) != leftOut.end();
    });
    if (any) {
      // Taking the meshes makes this code their owner: those dropped are deleted here, and the
      // others go back in their old order.
      std::vector<Mesh*> taken = copy.TakeMeshes();
      std::vector<Mesh*> kept;
      for (size_t i = 0; i < taken.size(); ++i) {
        // The source's mesh is looked up, not the clone's, because the list holds addresses of
        // live meshes.
        if (std::find(leftOut.begin(), leftOut.end(), sourceMeshes[i]) != leftOut.end()) {
          delete taken[i];
        } else {
          kept.push_back(taken[i]);
        }
      }
      copy.AddMeshes(kept);
    }
  }
  const std::vector<Part*>& sourceChildren = source.Children();
  const std::vector<Part*>& copyChildren = copy.Children();
  if (sourceChildren.size() != copyChildren.size()) return;
  for (size_t i = 0; i < sourceChildren.size(); ++i)
    DropLeftOutMeshes(*sourceChildren[i], *copyChildren[i], leftOut);
}

// The clipping box reaches this far beyond the design on every side, and
// at least this far below its bottom.
constexpr float kClipMargin = 48.0f;
// A bottom of 5 puts the box's lower side at -7. A bottom of 20 would put it at 8, above the box's
// top at 0, so kClipHighestBottom takes over and gives -0.1.
constexpr float kClipDepth = 12.0f;
constexpr float kClipHighestBottom = -0.1f;
constexpr int kClipShaderKind = 25;

}  // namespace lwscene_detail

// Leaves the model unchanged when no outline has content, when there is no root part or when the
// bounds are invalid.
void AddLWSceneClipPart(Model& merged, const BoundingBox& bounds,
                        const std::vector<const PlanOutline*>& solids) {
  using namespace lwscene_detail;
  // Owns the prisms while cutters holds plain pointers to them. They are separate heap objects, so
  // the pointers stay good as this vector grows, and they must last until the box has been cut.
  std::vector<std::unique_ptr<PlanPrismSolid>> prisms;
  std::vector<const PolygonSolid*> cutters;
  for (const PlanOutline* solid : solids) {
    if (!solid || solid->IsEmpty()) continue;
    prisms.push_back(std::make_unique<PlanPrismSolid>(*solid));
    cutters.push_back(prisms.back().get());
  }
  Part* root = merged.RootPart();
  if (cutters.empty() || !root || !bounds.IsValid()) return;
  const BoundingBox box(
      Point3(bounds.min.x - kClipMargin, std::min(bounds.min.y - kClipDepth, kClipHighestBottom),
             bounds.min.z - kClipMargin),
      Point3(bounds.max.x + kClipMargin, 0.0f, bounds.max.z + kClipMargin));
  MeshBuilder builder(false);
  builder.AddBox(box, Matrix4(), 1.0f, true, true, 0.0f);
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f),
                                QString::fromLatin1(kPlainWhiteTexture), kClipShaderKind, 0, false);
  std::vector<Mesh*> meshes;
  builder.MakeMeshesClipped(meshes, material, cutters, true, PlanOutline::kKeepOutside);
  auto* part = new Part(QString::fromLatin1(kLWSceneClipPart), &merged);
  part->AddMeshes(meshes);
  for (Mesh* mesh : meshes) mesh->ComputeBounds();
  // First among the root's children: the others are taken off and put
  // back after it.
  const std::vector<Part*> others = root->Children();
  // Goes through a copy of the child list, since removing a child changes the root's own list.
  for (Part* child : others) root->RemoveChild(child);
  root->AddChild(part);
  for (Part* child : others) root->AddChild(child);
}

// Works on clones, so the live models keep their parts and meshes. Null entries are skipped; an
// empty list gives null, but a list of nothing but nulls gives an empty model.
std::unique_ptr<Model> MergeLWSceneModels(const std::vector<Model*>& models,
                                          const std::vector<const Mesh*>& leftOut) {
  if (models.empty()) return nullptr;
  auto merged = std::make_unique<Model>(QStringLiteral("temp"));
  merged->MakeEmpty();
  Part* root = merged->DetachRootPart();
  // The root part of the emptied model is used again if it has one.
  if (!root) root = new Part(QString(), merged.get());
  for (Model* source : models) {
    if (!source) continue;
    Model temp(QStringLiteral("temp"));
    temp.CloneFrom(*source);
    if (!leftOut.empty()) {
      const Part* sourceRoot = source->RootPart();
      Part* copyRoot = temp.RootPart();
      if (sourceRoot && copyRoot) lwscene_detail::DropLeftOutMeshes(*sourceRoot, *copyRoot, leftOut);
    }
    // Baking rewrites geometry, so the clone is first separated from what it shares with its
    // source.
    temp.Unshare();
    temp.BakeTransforms(false);
    // Detaching hands the part over before temp is destroyed at the end of this round; the merged
    // root then owns it.
    if (Part* part = temp.DetachRootPart()) root->AddChild(part);
  }
  merged->SetRootPart(root);
  merged->Unshare();
  merged->SetSecondPass(false);
  return merged;
}

namespace {

// The export's walkthrough: started prepare-only under the evening preset
// without lightmaps or full screen, stopped and the settings put back when
// it goes.
class ExportWalkthrough {
 public:
  explicit ExportWalkthrough(Scene& scene) : scene_(scene) {
    if (gExportHost) {
      saved_ = gExportHost->GetSettings();
      // Starts from the saved settings, so that whatever is not set here stays as the user has it.
      LWSceneExportSettings settings = saved_;
      settings.timeOfDay = kLWSceneExportTimeOfDay;
      settings.shadowQuality = 0;
      settings.fullScreen = false;
      gExportHost->SetSettings(settings);
    }
    started_ = scene_.Walkthrough().StartLivewalk(true);
  }
  ~ExportWalkthrough() {
    // Stopped while the export's settings still hold, and only then are the saved ones put back.
    // The settings return even if the walkthrough did not start.
    if (started_) scene_.Walkthrough().StopLivewalk();
    if (gExportHost) gExportHost->SetSettings(saved_);
  }
  bool Started() const { return started_; }

 private:
  Scene& scene_;
  LWSceneExportSettings saved_;
  bool started_ = false;
};

}  // namespace

// The order of the steps counts: the objects' surfaces are copied first, so that a dripper added
// by a later step finds its water.
void CollectLWSceneObjects(Scene& scene, LWScene& snapshot) {
  const std::vector<Object*> objects = scene.GetObjectList().UpdateOrder();
  for (Object* object : objects) {
    if (!object || !object->HasFlags(kObjectUser) || object->IsHidden()) continue;
    // A jumping jet's nozzle and arc are drawn only through its own pass:
    // it adds no model (a copy would stand as a still rod of water).
    if (!object->IsKindOf(kClassJumpingJet)) snapshot.AddModel(object->GetModel());
    // Ponds and streams answer their one surface, accessories the
    // surfaces of their water list, pools the surface their effect stands
    // for.
    for (int index = 0; index < 256; ++index) {
      Water* water = GetObjectWater(*object, index);
      // The first index without a surface ends the search, so an object has to number its surfaces
      // from 0 without gaps. The limit of 256 ends the loop in any case.
      if (!water) break;
      snapshot.AddWaterOf(*water);
    }
  }
  scene.GetObjectList().CollectAllResources(snapshot);
  EffectList& effects = GetSceneEffectList();
  for (int i = 0; i < effects.Count(); ++i) {
    if (Effect* effect = effects.At(i)) effect->Export(snapshot);
  }
}

namespace lwscene_detail {

// The stream's numbers are told apart by position alone: {2, 1, 0.5, 0.3} becomes uScale 2, vScale
// 1, timeScale 0.5 and weight 0.3.
FlowWave ToFlowWave(const DropletStream::Params& params) {
  FlowWave wave;
  wave.uScale = params[0];
  wave.vScale = params[1];
  wave.timeScale = params[2];
  wave.weight = params[3];
  return wave;
}

// The snapshot's side of the rendering layer's moving water.
class WaterHandoverSink final : public SnapshotWaterSink, public PondSnapshotSink {
 public:
  void AddSheet(LWScene& snapshot, const WaterSheet& sheet) override {
    auto* copy = new LWWaterSheet();
    copy->CopyFrom(sheet);
    snapshot.AddWaterSheet(copy);
  }

  // Turns a live stream into a flow record of its own. The early returns add nothing and leave the
  // nozzle mesh in the merged model, so the water is then exported as a still shape.
  void AddFlow(LWScene& snapshot, int kind, const DropletStream& stream,
               const DropletStream::Params& wave1, const DropletStream::Params& wave2,
               float speed, float transparency) override {
    Mesh* live = stream.GetNozzleMesh();
    ControlTable* table = ControlTable::Current();
    if (!live || !table) return;
    // The copy starts from the stream's rest state, not from whatever
    // frame of its rippling the export caught.
    std::unique_ptr<Mesh> rest = live->Clone();
    if (VertexBuffer* buffer = rest->EditVertices()) {
      std::vector<Vertex>& vertices = buffer->Edit();
      const std::vector<Point3>& positions = stream.RestPositions();
      const std::vector<Point3>& normals = stream.RestNormals();
      // The rest arrays are used only when both match the vertices one for one; otherwise the
      // clone keeps the shape it was cloned with.
      if (positions.size() == vertices.size() && normals.size() == vertices.size()) {
        for (size_t i = 0; i < vertices.size(); ++i) {
          vertices[i].x = positions[i].x, vertices[i].y = positions[i].y;
          vertices[i].z = positions[i].z;
          vertices[i].nx = normals[i].x, vertices[i].ny = normals[i].y;
          vertices[i].nz = normals[i].z;
        }
      }
    }
    // The vertices may have moved, so the bounds taken over from the live mesh may no longer fit.
    rest->ComputeBounds();
    WaterFlowMesh flow;
    flow.SetMesh(rest.get(), stream.GetOffset());
    Control* control = table->CreateControl(LWWaterFlow::kClassId);
    if (!control) return;
    if (control->GetClassId() != LWWaterFlow::kClassId) {
      table->DestroyControl(control);
      return;
    }
    auto* copy = static_cast<LWWaterFlow*>(control);
    // Has to happen before this method ends, because rest and flow are locals and go with it.
    copy->CopyFrom(kind, flow, ToFlowWave(wave1), ToFlowWave(wave2), speed, transparency);
    snapshot.AddWaterFlow(copy);
    // The mesh is also part of its object's model; left there, it would be drawn a second time,
    // standing still, beside the moving copy.
    snapshot.LeaveOutOfModel(live);
  }

  void AddCutSolid(LWScene& snapshot, const PlanOutline& solid) override {
    snapshot.AddCutSolid(&solid);
  }
};

// One object without state serves both interfaces. Being static, it outlives each handover that
// registers it.
WaterHandoverSink& TheWaterHandoverSink() {
  static WaterHandoverSink sink;
  return sink;
}

}  // namespace lwscene_detail

// Puts the snapshot's sink in place of both registered ones for as long as this object lives; the
// destructor puts the earlier ones back in reverse order.
LWSceneWaterHandover::LWSceneWaterHandover()
    : previous_(SetSnapshotWaterSink(&lwscene_detail::TheWaterHandoverSink())),
      previousPond_(SetPondSnapshotSink(&lwscene_detail::TheWaterHandoverSink())) {}

LWSceneWaterHandover::~LWSceneWaterHandover() {
  SetPondSnapshotSink(previousPond_);
  SetSnapshotWaterSink(previous_);
}

// The design is saved before the walkthrough starts, so the stored copy does not depend on what
// the walkthrough changes. The temporary file is removed on every way out.
bool ExportLWScene(Scene& scene, const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  QDir().mkpath(folder);
  AppLog("Exporting to %s", path.toUtf8().constData());

  const QString temp = MakeTempFileName(QStringLiteral(".tmp"));
  if (temp.isEmpty() || !scene.Document().Save(temp, false, false, true, false, false)) {
    if (!temp.isEmpty()) QFile::remove(temp);
    return false;
  }

  // Declared outside the walkthrough's block, so it is destroyed after the walkthrough has
  // stopped.
  LWScene snapshot;
  snapshot.SetFolder(folder);
  bool ok = false;
  {
    // The writing stays inside this block because the snapshot refers to live models, meshes and
    // outlines by address until WriteSnapshot has merged them.
    ExportWalkthrough walkthrough(scene);
    if (!walkthrough.Started()) {
      QFile::remove(temp);
      return false;
    }
    {
      // Scoped to the collecting alone, so the earlier sinks are back before the file is written.
      LWSceneWaterHandover handover;
      CollectLWSceneObjects(scene, snapshot);
    }
    FileStream design;
    FileStream out;
    // The design is opened first: if that fails, the target file is not opened for writing.
    if (design.Open(temp, kOpenRead, kTextBinary) && out.Open(path, kOpenWrite, kTextBinary)) {
      ok = snapshot.WriteSnapshot(out, design);
      // Finish stands first, so it runs even when the snapshot could not be written.
      ok = out.Finish() && ok;
    }
    // Closed before the removal below, since Windows may refuse to delete a file that is still
    // open.
    design.Close();
  }
  QFile::remove(temp);
  return ok;
}
