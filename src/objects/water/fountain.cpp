/*
 * Runs a fountain's water on top of an ordinary accessory. RebuildEffects reloads the model, sorts
 * its "fx_" parts by name and has the registered FountainBodyMaker build a stream for each bell,
 * trumpet or curtain part. Most operations only set effectsDirty_, and the next Update outside a
 * drag does the rebuilding; loading, setup and the walkthrough's start and end rebuild at once.
 * The streams live in body_, which is reached through LiveMaker so that a body is handed only to
 * the maker that created it.
 */
#include "objects/water/fountain.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "objects/builders/modellibrary.h"
#include "objects/water/fountainbody.h"
#include "platform/stringtable.h"
#include "util/framevalues.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kFountainWordId = 6449;   // "Fountain"
constexpr int kFountainsId = 6645;      // "Fountains" (library category)
constexpr int kWaterFeaturesId = 6603;  // "Water Features" (materials list)

// Shared by the panel rows and the class defaults, so both describe the same model library.
const modellibrary::Library kLibrary{Fountain::kPropTitle, kFountainWordId, Fountain::kModelFolder,
                            kFountainsId, kClassFountain};

QString Text(int id) { return platform::LoadString(id); }

bool StartsWith(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace

FountainBodyMaker::~FountainBodyMaker() = default;

void FountainBodyMaker::CollectAllResources(Fountain&, FountainBody&, LWScene&) {}

bool IsFountainCurtainPartName(const QString& name) {
  if (name.isEmpty()) return false;
  if (StartsWith(name, "fx_waterfall")) return true;
  constexpr qsizetype kShortPrefix = 8;  // "fx_wfall"
  // The search starts at the ninth character to pass over the "_" in "fx_" itself. "fx_wfall3" is
  // a curtain; "fx_wfall3_1" has a "_" at index 9 and is not.
  return StartsWith(name, "fx_wfall") && name.indexOf(QLatin1Char('_'), kShortPrefix) < 0;
}

Fountain::Fountain(int id, uint32_t serial) : Accessory(id, serial) {
  // Without a registered maker the fountain stays without a body for good, as nothing later
  // creates one; it then behaves as a plain accessory with no streams.
  if (GetMaker<FountainBodyMaker>()) {
    bodyMaker_ = GetMaker<FountainBodyMaker>();
    body_ = bodyMaker_->CreateBody(*this);
  }
}

Fountain::~Fountain() {
  // Given back only to the maker it came from while that one is registered.
  if (body_ && bodyMaker_ == GetMaker<FountainBodyMaker>()) bodyMaker_->DestroyBody(body_);
  body_ = nullptr;
}

// The gate to body_: a non-null result means that the body exists and that its own maker is still
// the registered one, so callers may dereference body_ without a test of their own.
FountainBodyMaker* Fountain::LiveMaker() const {
  return body_ && bodyMaker_ && bodyMaker_ == GetMaker<FountainBodyMaker>() ? bodyMaker_ : nullptr;
}

bool Fountain::WalkthroughRunning() const {
  const Scene* scene = GetScene();
  return scene && scene->IsWalkthroughRunning();
}

float Fountain::FlowFraction() const {
  const float c = (flowRate_ - 10.0f) / 90.0f;
  // The default flow rate 20 gives 10 / 90, about 0.11; 100 gives 1, and 5 is raised to 0. The
  // finite test comes first because clamping would let a NaN through.
  return std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f);
}

// ---- The water.

void Fountain::ClearStreams() {
  if (FountainBodyMaker* maker = LiveMaker()) maker->ClearStreams(*body_);
}

int Fountain::StreamCount() const {
  FountainBodyMaker* maker = LiveMaker();
  return maker ? maker->StreamCount(*body_) : 0;
}

void Fountain::RebuildEffects() {
  // The streams go before the model is replaced, while the parts they were built from still exist.
  ClearStreams();
  const bool walkthrough = WalkthroughRunning();
  // A fresh instance from the model cache: the generated water of the last
  // build goes with the old one.
  if (HasLiveModel()) {
    SetModel(GetMaker<AccessoryModelMaker>()->GetFileName(*GetModel()));
    // Calls the accessory's version by name: the fountain's own CreateEffects calls RebuildEffects
    // and would recurse without end.
    if (walkthrough) Accessory::CreateEffects();
  }
  FountainBodyMaker* maker = LiveMaker();
  Model* model = HasLiveModel() ? GetModel() : nullptr;
  if (!maker || !model) {
    hasWater_ = false;
    // Cleared even though nothing was built; otherwise Update would reload the model on every
    // call.
    effectsDirty_ = false;
    return;
  }
  maker->PrepareModel(*model);
  // While dragged the fountain shows no water; the first update after the
  // drag builds it.
  if (IsUpdating()) {
    // Clearing the flag here loses nothing, because EndUpdate sets it again when the drag is over.
    effectsDirty_ = false;
    return;
  }

  hasWater_ = false;
  std::vector<FountainEffectPart> parts;
  maker->CollectEffectParts(*model, parts);
  // Deletion waits until the loop is done, because `parts` still holds pointers into the model.
  std::vector<Part*> removed;
  for (const FountainEffectPart& effect : parts) {
    const QString& name = effect.name;
    if (StartsWith(name, "fx_bell")) {
      maker->BuildWaterStream(*this, *body_, *model, kBell, effect.part, effect.centre,
                              walkthrough);
      hasWater_ = true;
    } else if (StartsWith(name, "fx_trump")) {
      maker->BuildWaterStream(*this, *body_, *model, kTrumpet, effect.part, effect.centre,
                              walkthrough);
      hasWater_ = true;
    } else if (IsFountainCurtainPartName(name)) {
      // Outside the walkthrough no film is built, yet the part still counts as water, so HasWater
      // can be true while StreamCount is 0.
      if (walkthrough)
        maker->BuildWaterStream(*this, *body_, *model, kCurtain, effect.part, effect.centre, true);
      hasWater_ = true;
    } else if (StartsWith(name, "fx_pool")) {
      // The basin's water surface is the accessory's own.
    } else if (StartsWith(name, "fx_rip")) {
      hasWater_ = true;
    } else if (walkthrough) {
      // Other effect parts name walkthrough effects, which the accessory's
      // own effect creation has made; the placeholders go in the
      // walkthrough.
      if (!StartsWith(name, "fx_bird")) hasWater_ = true;
      // A bird part is removed like the other placeholders but does not count as water.
      removed.push_back(effect.part);
    }
  }
  // Children come after their parents in model order: deleting from the
  // back never leaves a pointer to a part deleted with its parent.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) maker->DeletePart(*model, *it);
  effectsDirty_ = false;
  UpdateIndex();
}

// ---- Object operations.

void Fountain::Update() {
  Accessory::Update();
  // Comes before the animation so that the streams moved below belong to the current model. A
  // terrain change rebuilds even if the effects are not dirty.
  if (HasFlags(kObjectTerrainChanged) || (effectsDirty_ && !IsUpdating())) RebuildEffects();
  if (WalkthroughRunning()) {
    if (FountainBodyMaker* maker = LiveMaker())
      maker->AnimateStreams(*this, *body_, GetElapsedTime());
  }
}

void Fountain::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  FountainBodyMaker* maker = LiveMaker();
  if (!state || !material || !maker) return;
  maker->BindWaterMaterial(*this, *body_, *state, *material);
}

void Fountain::DrawModel(RenderContext& context) {
  // Set before the accessory draws, since the water meshes are drawn as part of the model.
  if (FountainBodyMaker* maker = LiveMaker()) maker->SetWaterGlow(1.0f);
  Accessory::DrawModel(context);
}

void Fountain::AddToIndex() {
  Accessory::AddToIndex();
  // Filing the fountain again only marks the water; the next Update outside a drag rebuilds it.
  effectsDirty_ = true;
}

void Fountain::RemoveFromIndex() {
  Accessory::RemoveFromIndex();
  // The scene keeps no effect list of its own yet; the streams are the
  // fountain's.
  ClearStreams();
}

void Fountain::CollectAllResources(LWScene& record) {
  Accessory::CollectAllResources(record);
  if (FountainBodyMaker* maker = LiveMaker()) maker->CollectAllResources(*this, *body_, record);
}

void Fountain::CreateEffects() {
  effectsDirty_ = true;
  RebuildEffects();
}

void Fountain::OnLivewalkEnd() {
  // The placement parts are reset first, so the rebuild starts from them and not from the state
  // the walkthrough left.
  ResetPlacementParts();
  effectsDirty_ = true;
  RebuildEffects();
}

void Fountain::BeginUpdate(int flags) {
  Accessory::BeginUpdate(flags);
  ClearStreams();
}

int Fountain::EndUpdate() {
  const int count = Accessory::EndUpdate();
  // Only marks the water as out of date: the rebuild waits for the next Update, so ending a drag
  // does not itself reload the model.
  effectsDirty_ = true;
  return count;
}

void Fountain::Rebuild() {
  Accessory::Rebuild();
  effectsDirty_ = true;
}

void Fountain::SetModel(const QString& path) {
  ClearStreams();
  Accessory::SetModel(path);
}

void Fountain::SetupAt(const QString& path, const Point3& position, float elevation) {
  Setup(path, position, Point3(), Point3(), elevation, false, true);
  // Builds the water at once, so a new fountain need not wait for its first Update.
  RebuildEffects();
}

// ---- Keys.

const PropTable<Fountain>& Fountain::Props() {
  using Row = PropRow<Fountain>;
  // Keys missing from older designs read 0, not the defaults of a new
  // fountain; a damaged number reads 0 too.
  static constexpr auto kNumber = [](const char* key, float Fountain::*field, float def) {
    return Row::Field(kPropFileOnly, key, field, def)
        .Limits({.hold = PropHold::kFinite})
        .Missing(PropMissing::kZero);
  };
  // Built once, on the first call, and used for both saving and loading. The key strings are the
  // names in the design file, so renaming one makes older designs read 0 for it. SoundVolume is an
  // integer and needs no finite check.
  static const PropTable<Fountain> table(
      {kNumber("FlowRate", &Fountain::flowRate_, kDefaultFlowRate),
       kNumber("Transparency", &Fountain::transparency_, kDefaultTransparency),
       kNumber("SpraySize", &Fountain::spraySize_, kDefaultSpraySize),
       kNumber("SprayDensity", &Fountain::sprayDensity_, kDefaultSprayDensity),
       Row::Field(kPropFileOnly, "SoundVolume", &Fountain::soundVolume_, kDefaultSoundVolume)
           .Missing(PropMissing::kZero)});
  return table;
}

void Fountain::Save(PersistStream& stream) {
  Accessory::Save(stream);
  Props().Save(*this, stream);
}

void Fountain::Load(PersistStream& stream) {
  Accessory::Load(stream);
  Props().Load(*this, stream);
  // Comes last so that the streams are built from the loaded values and not from the defaults.
  RebuildEffects();
}

// ---- Properties.

void Fountain::GetProps(PropRecordList& list) {
  modellibrary::PanelRecords(list, kLibrary, GetModelName(),
                             [this](PropRecordList& rows) { Accessory::GetProps(rows); });
}

PanelRequest Fountain::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void Fountain::AddToMaterialsList() { AddModelLine(Text(kWaterFeaturesId), Text(kFountainWordId)); }

// ---- The class's default properties.

PropRecordList& Fountain::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only. Callers get a reference to this one list, so a change they make
  // to it stays for later callers.
  if (list.IsEmpty()) {
    modellibrary::DefaultRecords(list, kLibrary, Accessory::ClassPropList(),
                                 Accessory::kPropTitle, kDefaultModel);
  }
  return list;
}

namespace {
CreatorFountain gFountainCreator;
}  // namespace

// The creator is a static object of this file: callers borrow the pointer and must not delete it.
ControlCreator* GetCreatorFountain() { return &gFountainCreator; }
