#include "objects/general/light.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "objects/builders/modellibrary.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

using namespace modellibrary;

// String ids.
constexpr int kLightNameId = 6456;           // "Landscape Light"
constexpr int kLightsCategoryId = 5319;      // "Landscape Lights" (library category)
constexpr int kOtherItemsCategoryId = 6066;  // "Landscaping - Other" (materials list)

const modellibrary::Library kLightLibrary{Light::kPropLightTitle, kLightNameId, Light::kModelFolder,
                                 kLightsCategoryId, kClassLight};

bool IsSizeRecord(int id) {
  return id == Accessory::kPropWidth || id == Accessory::kPropHeight ||
         id == Accessory::kPropDepth;
}

// The size record with its slider ending at the light's maximum; its value
// and every other option kept.
PropRecord WithLightSlider(const PropRecord& record) {
  const PropFloatOptions options = record.ParseFloatOptions();
  PropRecord lowered = PropRecord::InitFloat(
      record.id, options.kind, 0.0f, options.decimals, options.minimum, options.maximum,
      options.label, options.sliderMinimum, Light::kSizeSliderMax, options.showNumberBox ? 1 : 0,
      options.hidden ? 1 : 0);
  lowered.value = record.value;
  return lowered;
}

}  // namespace

Light::Light(int id, uint32_t serial) : Accessory(id, serial) {}

LightSettings Light::GetLightSettings() const {
  return MakeLightSettings(GetIntensityScale(), GetCoronaScale());
}

// ---- The lamps and their effects.

void Light::RebuildLightEffects() {
  ObjectScene* scene = GetObjectScene();
  const bool walkthrough = scene && scene->IsWalkthroughRunning();
  // The effects hide parts of the model and tint its glass: once the
  // walkthrough is over a fresh copy from the model cache (with the part
  // materials applied again) puts it back as it was.
  if (effectsMade_ && !walkthrough && GetPath().isEmpty()) SetModel(GetModelName());
  effectsMade_ = false;

  lightRecords_.clear();
  LightEffectsService* effects = GetLightEffectsService();
  if (Model* model = GetModel(); effects && model) {
    effects->CollectLights(*model, lightRecords_);
    if (walkthrough) {
      effects->CreateLightEffects(*this, *model, GetLightSettings());
      effectsMade_ = true;
    }
  }
  effectsDirty_ = false;
}

void Light::Update() {
  Accessory::Update();
  if (effectsDirty_) RebuildLightEffects();
}

void Light::AddToIndex() {
  Accessory::AddToIndex();
  effectsDirty_ = true;
}

void Light::Rebuild() {
  Accessory::Rebuild();
  effectsDirty_ = true;
}

void Light::CreateEffects() {
  Accessory::CreateEffects();
  effectsDirty_ = true;
  RebuildLightEffects();
}

void Light::OnLivewalkEnd() {
  Accessory::OnLivewalkEnd();
  effectsDirty_ = true;
  RebuildLightEffects();
}

void Light::SetupAt(const Point3& position, const PropRecordList& defaults) {
  const float elevation = defaults.GetFloat(kPropElevation, 0.0f);
  const QString model = defaults.GetString(kPropModel, QString());
  Props().ApplyDefaults(*this, defaults);
  Setup(model, position, Point3(), Point3(), elevation, false, true);
}

// ---- Drawing and the materials list.

void Light::DrawPlanOutline(RenderContext& context) {
  Accessory::DrawPlanOutline(context);
  DrawInfluence(context, lightRecords_, IsSelected());
}

PanelRequest Light::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void Light::AddToMaterialsList() { AddModelLine(kOtherItemsCategoryId, kLightNameId); }

// ---- Properties.

const PropTable<Light>& Light::Props() {
  static const PropTable<Light> table(
      LampRows<Light>("Color", kVersion, [](Light& light) { light.effectsDirty_ = true; }),
      LampFile("Color", kVersion));
  return table;
}

void Light::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) Accessory::SetProp(propertyId, text, blocks);
}

void Light::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) Accessory::GetProp(propertyId, out, blocks);
}

void Light::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) list.Add(TitleRecord(kLightLibrary, kEditFormatId));
  // The accessory's rows (the list is not empty: they come without the
  // accessory's own title), then rearranged: no terrain alignment, the
  // light library's picker, smaller size sliders, and the light's rows
  // where the "Advanced" group starts.
  PropRecordList accessory;
  for (const PropRecord& record : list.Records()) accessory.Add(record);
  Accessory::GetProps(accessory);
  list.Clear();
  for (const PropRecord& record : accessory.Records()) {
    if (record.id == kPropAlign) continue;
    if (record.id == kPropAdvancedGroup) Props().AddRecords(*this, list);
    if (record.id == kPropModel) {
      list.Add(Picker(kLightLibrary, GetModelName(), kPanelPickerParam));
    } else if (IsSizeRecord(record.id)) {
      list.Add(WithLightSlider(record));
    } else {
      list.Add(record);
    }
  }
}

PropRecordList& Light::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(TitleRecord(kLightLibrary, kAddFormatId));
    // The accessory's defaults after their title, without terrain
    // alignment.
    const std::vector<PropRecord>& base = Accessory::ClassPropList().Records();
    const size_t first = !base.empty() && base.front().id == Accessory::kPropTitle ? 1 : 0;
    for (size_t i = first; i < base.size(); ++i) {
      if (base[i].id == kPropAlign) continue;
      list.Add(base[i].id == kPropModel
                   ? Picker(kLightLibrary, QString::fromLatin1(kDefaultModel),
                            kDefaultsPickerParam)
                   : base[i]);
    }
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void Light::Save(PersistStream& stream) {
  Accessory::Save(stream);
  Props().Save(*this, stream);
}

void Light::Load(PersistStream& stream) {
  Accessory::Load(stream);
  // Older lights named their strength; the fixture decides it now.
  if (Props().Load(*this, stream) < kVersion) {
    float wattage = 0.0f;
    stream.ReadFloat("Wattage", wattage, 0.0f);
  }
  RebuildLightEffects();
}

namespace {
CreatorLight gLightCreator;
}  // namespace

ControlCreator* GetCreatorLight() { return &gLightCreator; }

void Light::GetLibraryProps(PropRecordList& list, const Library& library) {
  PanelRecords(list, library, GetModelName(),
               [this](PropRecordList& rows) { Light::GetProps(rows); });
}

void Light::BuildLibraryDefaults(PropRecordList& list, const Library& library,
                                 const char* defaultModel) {
  DefaultRecords(list, library, Light::ClassPropList(), kPropLightTitle, defaultModel);
}
