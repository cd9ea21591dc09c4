/*
 * Makes a rock from an accessory model and a texture chosen apart from it. SetTexture swaps the
 * texture's name and the reference taken from the registered RockTextureMaker, and SetModel lays
 * the held reference on the live model. A new texture therefore shows only after a SetModel call
 * that follows it, and set-up, loading and panel edits all deal with the texture first. Placement
 * and the remaining properties are left to Accessory.
 */
#include "objects/water/rock.h"

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "objects/general/modellibrary.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kRockWordId = 6474;        // "Rock"
constexpr int kRockeryId = 3515;         // "Rockery"
constexpr int kMaterialLabelId = 6321;   // "Material"
constexpr int kLandscapingId = 6066;     // "Landscaping - Other"

// Built on first use, so the strings are not loaded before something asks for a property list. The
// panel's list and the class defaults both come from it.
const ModelLibrary& Library() {
  static const ModelLibrary library{kClassRock,
                                    platform::LoadString(kRockWordId),
                                    Rock::kModelFolder,
                                    Rock::kDefaultModel,
                                    platform::LoadString(kRockeryId),
                                    0,
                                    Rock::kSizeSliderMax,
                                    0};
  return library;
}

PropRecord TexturePicker(const QString& value) {
  return PropRecord::InitPicker(Rock::kPropTexture, value, kUITexture,
                                platform::LoadString(kMaterialLabelId),
                                QString::fromLatin1(Rock::kTextureFolders),
                                platform::LoadString(kRockeryId), kClassRock, 0);
}

// The list with the texture picker right after the model record.
void InsertTexturePicker(PropRecordList& list, const QString& texture) {
  // A copy is needed because the list is emptied before it is refilled. Records A, model, B become
  // A, model, picker, B; without a model record no picker is added.
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  for (const PropRecord& record : records) {
    list.Add(record);
    if (record.id == Accessory::kPropModel) list.Add(TexturePicker(texture));
  }
}

}  // namespace

RockTextureMaker::~RockTextureMaker() = default;

Rock::Rock(int id, uint32_t serial) : Accessory(id, serial) {
  SetTexture(QString::fromLatin1(kDefaultTexture));
}

Rock::~Rock() {
  // Given back only to the maker it came from while that one is registered.
  if (textureRef_ && textureMaker_ == GetMaker<RockTextureMaker>())
    textureMaker_->ReleaseTexture(textureRef_);
}

void Rock::SetTexture(const QString& name) {
  RockTextureMaker* maker = GetMaker<RockTextureMaker>();
  // The new texture is taken before the old one is given back, so choosing the same name again
  // does not drop this rock's hold on it in between. Without a maker the reference is null, but
  // the name is still kept for the panel and for saving.
  RockTexture* taken = maker ? maker->TakeTexture(name) : nullptr;
  if (textureRef_ && textureMaker_ == GetMaker<RockTextureMaker>())
    textureMaker_->ReleaseTexture(textureRef_);
  texture_ = name;
  textureRef_ = taken;
  textureMaker_ = maker;
}

// The base goes first, because the texture is laid on the model it leaves in place. The reference
// means something only to the maker that gave it, so it is applied only while that maker is still
// the registered one.
void Rock::SetModel(const QString& path) {
  Accessory::SetModel(path);
  if (textureMaker_ && textureMaker_ == GetMaker<RockTextureMaker>() && HasLiveModel()) {
    textureMaker_->ApplyTexture(*GetModel(), textureRef_);
  }
}

void Rock::Setup(const QString& path, const Point3& position, float elevation,
                 const QString& texture) {
  // The texture must be in hand before the model is set, since SetModel applies whatever reference
  // is held at that moment.
  SetTexture(texture);
  Accessory::Setup(path, position, Point3(), Point3(), elevation, false, true);
}

// ---- Properties.

void Rock::GetProps(PropRecordList& list) {
  GetModelLibraryProps(*this, list, Library());
  InsertTexturePicker(list, texture_);
}

// SetTexture alone does not touch the model, so the change step sets the rock's current model
// again to run SetModel's texture step.
const PropTable<Rock>& Rock::Props() {
  using Row = PropRow<Rock>;
  // The texture picker is added by hand, after the model record. A new
  // texture goes onto the model at once; a missing key gives the default.
  static const PropTable<Rock> table({
      Row::Text(
          kPropTexture, "RockTex", [](const Rock& rock) { return rock.texture_; },
          [](Rock& rock, const QString& name) { rock.SetTexture(name); }, kDefaultTexture)
          .Path()
          .Missing(PropMissing::kDefault)
          .Changed([](Rock& rock) { rock.SetModel(rock.GetModelName()); }),
  });
  return table;
}

// Ids other than the model go to the table first and to Accessory if it refuses them. A new model
// keeps the rock's scale rather than its size: a rock 20 wide with a natural width of 10 has scale
// 2, so a model 8 wide by nature becomes 16.
void Rock::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId != kPropModel) {
    if (!Props().Set(*this, propertyId, text)) Accessory::SetProp(propertyId, text, blocks);
    return;
  }
  // Both sizes must be copied before the base call below, which replaces the model they describe.
  const Point3 size = GetSize();
  const Point3 natural = GetNaturalSize();
  // A natural size of 0 on an axis gives scale 0 there instead of a division by zero.
  const Point3 scale(natural.x != 0.0f ? size.x / natural.x : 0.0f,
                     natural.y != 0.0f ? size.y / natural.y : 0.0f,
                     natural.z != 0.0f ? size.z / natural.z : 0.0f);
  Accessory::SetProp(propertyId, text, blocks);
  // All three axes must pass; if one does not, the new model stays at the size the base call gave
  // it.
  if (scale.x > kMinKeptScale && scale.y > kMinKeptScale && scale.z > kMinKeptScale) {
    const Point3 own = GetNaturalSize();
    SetSize(Point3(own.x * scale.x, own.y * scale.y, own.z * scale.z));
    Rebuild();
  }
}

void Rock::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) Accessory::GetProp(propertyId, out, blocks);
}

PanelRequest Rock::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Keys.

void Rock::Save(PersistStream& stream) {
  Props().Save(*this, stream);
  Accessory::Save(stream);
}

void Rock::Load(PersistStream& stream) {
  // Read ahead of the base's keys, so the texture reference is already held if the base sets the
  // model while loading.
  Props().Load(*this, stream);
  Accessory::Load(stream);
}

// ---- Materials list.

void Rock::AddToMaterialsList() {
  // The amount is the product of the three sizes, not the volume of the shape itself: 4 by 2 by 3
  // is listed as 24.
  const Point3& size = GetSize();
  AddModelLine(platform::LoadString(kLandscapingId), platform::LoadString(kRockWordId),
               size.x * size.y * size.z, static_cast<int>(ValueKind::Volume));
}

// ---- The class's default properties.

PropRecordList& Rock::ClassPropList() {
  static PropRecordList list;
  // Filled once and then shared: changes made through the returned reference stay for later
  // callers.
  if (list.IsEmpty()) {
    BuildModelLibraryDefaults(list, Library());
    InsertTexturePicker(list, QString::fromLatin1(kDefaultTexture));
  }
  return list;
}

namespace {
CreatorRock gRockCreator;
}  // namespace

// The creator is a static object that lasts as long as the program, so callers must not delete it.
ControlCreator* GetCreatorRock() { return &gRockCreator; }
