/*
 * Ties a plant's size to its age and its plan symbol to the plant. Setup, Load and SetProp choose
 * a model or picture and a starting age; Rebuild turns that age plus the scene's growth into a
 * height, and SizeFromHeight turns the height into a size. Two markers steer this: a matureAge_ of
 * 0 makes Rebuild read the plant information again, and a startingAge_ of -1 makes it work out an
 * age. Values that belong to a model rather than to one plant also go to the shared plant
 * defaults. The photo edition adds symbol and legend records of its own.
 */
#include "objects/plants/plant.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/controltable.h"
#include "core/lmapmgr.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/general/picture.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/renderplantsymbols.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/textutil.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kPlantWordId = 6469;     // "Plant"
constexpr int kPlantsCategoryId = 6607;  // "Plants" (library category)
constexpr int kElevationId = 6289;     // "Elevation"
constexpr int kTiltId = 6405;          // "Tilt angle"
constexpr int kFlipHorizId = 6542;     // "Flip horizontal"
constexpr int kFlipVertId = 6543;      // "Flip vertical"
constexpr int kFacingId = 6290;        // "Rotate to face viewer"
constexpr int kNoLimitsId = 6696;      // "Ignore growth limits"
constexpr int kInfoGroupId = 6231;     // "Plant Information"
constexpr int kStartingAgeId = 6392;   // "Starting age"
constexpr int kZonesId = 6427;         // "Planting zones"
constexpr int kCreateCustomId = 6698;  // "Create a Custom Plant..."
constexpr int kMaterialsCategoryId = 6044;  // "Landscaping - Plants"

// The model picker's parameter in the panel's record.
constexpr int kPanelPickerParam = 16;

// Values this close count as equal.
constexpr float kTolerance = 0.00001f;
constexpr float kDegreesToRadiansPlant = 0.017453292f;

// The byte blocks of the model record's value (block 0: the accessory's
// materials and size).
constexpr int kBlockStartingAge = 1;
constexpr int kBlockSymbol = 2;

// Every planting zone.
constexpr const char* kAllZones = "1,2,3,4,5,6,7,8,9,10,11";

// An age of -1 means that none is set; the tolerance allows for a value that has been through text
// or a file.
bool IsUnset(float age) { return std::fabs(age + 1.0f) < kTolerance; }

float ParseNumber(const QString& text) { return ParsePropFloat(text); }
bool ParseFlag(const QString& text) { return ParsePropInt(text) > 0; }

// A file name without the "*" or "|" suffix of a library entry.
QString EntryName(const QString& name) { return SplitEntryPath(name); }

PropRecord CheckRecord(int id, bool value, int labelId, const char* options) {
  return PropRecord::InitInt(id, value ? 1 : 0, platform::LoadString(labelId), kUICheckbox,
                             QString::fromLatin1(options), 0);
}

PropRecord StaticRecord(int id, const QString& value, const QString& label) {
  return PropRecord(id, value, kUIStatic, label, QString());
}

PropRecord ModelRecord(const QString& value, int param) {
  return PropRecord::InitPicker(Plant::kPropModel, value, kUIModelPicture,
                                platform::LoadString(kPlantWordId),
                                QString::fromLatin1(Plant::kModelFolders),
                                platform::LoadString(kPlantsCategoryId), kClassPlant, param);
}

QString LengthText(float inches) { return FormatValue(ValueKind::Length, inches, 1); }

// ---- Hortane Photo's records of the plan symbol and the legend.

constexpr int kPlantTabId = 5106;         // "Plant\nSpecify plant and its appearance ..."
constexpr int kSymbolTabId = 5107;        // "Symbol\nSpecify plant's symbol in Plan view"
constexpr int kSymbolLabelId = 6122;      // "Symbol"
constexpr int kSymbolsCategoryId = 5367;  // "Symbols"
constexpr int kScaleId = 6588;            // "Scale"
constexpr int kTransparencyId = 6409;     // "Transparency"
constexpr int kSymbolWidthId = 7209;      // "Symbol width"
constexpr int kUseDefaultSymbolId = 6679; // "Use default symbol"
constexpr int kKeyId = 1942;              // "Key"
constexpr int kSizeListId = 6379;         // "Size,1 qt.,1 gal.,..."
constexpr int kCustomSizeId = 6691;       // "Custom Size..."
constexpr const char* kSymbolFolder = "data\\symbol\\plant\\";
// A key or size of one line feed stands for an empty one.
constexpr const char* kEmptyValue = "\n";
// Numbered apart from the model record's blocks: this one travels with the kPropUseDefaultSymbol
// value and holds a symbol path.
constexpr uint32_t kBlockUseDefaultSymbol = 0;

PropRecord SymbolTabsRecord(int id) {
  return PropRecord(id, QStringLiteral("0"), kUITabBar,
                    platform::CFormat("%d,%d", kPlantTabId, kSymbolTabId), QString());
}

PropRecord SymbolRecord(int id, const QString& path, intptr_t classId) {
  return PropRecord::InitPicker(id, path, kUISymbol,
                                platform::LoadString(kSymbolLabelId),
                                QString::fromLatin1(kSymbolFolder),
                                platform::LoadString(kSymbolsCategoryId), classId, 0);
}

PropRecord PercentRecord(int id, float value, float minimum, float maximum, int labelId) {
  return PropRecord::InitFloat(id, 0, value, 0, minimum, maximum, platform::LoadString(labelId),
                               minimum, maximum, 1, 0);
}

// What a key or size text from the panel stands for.
QString LegendText(const QString& text) {
  return text == QLatin1String(kEmptyValue) ? QString() : text;
}

}  // namespace

// ---- Construction.

Plant::Plant(int id, uint32_t serial) : Accessory(id, serial) {
  // Without a current control table the plant has no symbol, which is why the users of GetSymbol
  // test for null.
  if (ControlTable* table = ControlTable::Current()) {
    symbol_.Set(table->CreateControl(kClassCadSymbol));
  }
  // Listening to the scene is what brings the growth event to OnNotify.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

Plant::~Plant() {
  // At shutdown the scene and the control table are left alone, and only the blend picture is
  // released.
  if (!GetAppServices()->IsShuttingDown()) {
    // The scene is not told while its whole object list is being deleted
    // (a design closed, the plant still in the list) or while it is itself
    // queued for deletion (the whole table going at once): either way it
    // holds objects already deleted.
    Scene* scene = GetScene();
    if (IsIndexed() && scene && scene->GetSerial() != 0) {
      const SceneObjectList& list = scene->GetObjectList();
      if (!(list.IsLocked() && list.Contains(this))) scene->Legends().RemovePlantSymbol(*this);
    }
    // The symbol is a control of its own in the table, so it is queued for deletion there instead
    // of being deleted here.
    if (ControlTable* table = ControlTable::Current()) {
      if (Control* symbol = symbol_.Get()) table->QueueControlDeletion(symbol);
    }
  }
  ReleaseBlendPicture();
}

CadSymbol* Plant::GetSymbol() const { return symbol_.GetObject<CadSymbol>(); }

QString Plant::ModelBaseName() const { return GetFileBaseName(GetModelName()); }

// A model "oak.qvm" gives "data\plant_picture\oak.tga" if that picture exists. Picture plants,
// models without a base name and missing files give an empty string.
QString Plant::FarCard() const {
  const QString model = GetModelName();
  if (!model.endsWith(QLatin1String(".qvm"), Qt::CaseInsensitive)) return QString();
  const QString base = GetFileBaseName(model);
  if (base.isEmpty()) return QString();
  const QString card = QStringLiteral("data\\plant_picture\\") + base + QStringLiteral(".tga");
  return SuperFileExists(NormalizeDataPath(card)) ? card : QString();
}

// ---- Notifications.

void Plant::OnNotify(Control* sender, int code, void* data, int size) {
  // Growth is one value for the whole scene, so a change resizes this plant at once. The event
  // ends here and is not passed on to the accessory.
  if (code == MakeNotifyCode(kClassScene, Scene::kEventGrowthChanged)) {
    Rebuild();
    RefreshPanel();
    return;
  }
  Accessory::OnNotify(sender, code, data, size);
}

// ---- Setting up.

void Plant::Setup(const QString& path, const Point3& position, float elevation) {
  // SetModel builds a picture from the facing, tilt and flip fields, so they are filled in from
  // the class defaults before Accessory::Setup is given the path.
  const PropRecordList& defaults = ClassPropList();
  facing_ = defaults.GetBool(kPropFacing, true) ? 1 : 0;
  tilt_ = std::clamp(defaults.GetFloat(kPropTilt, 0.0f), 0.0f, 89.0f);
  flipHoriz_ = defaults.GetBool(kPropFlipHoriz, false) ? 1 : 0;
  flipVert_ = defaults.GetBool(kPropFlipVert, false) ? 1 : 0;
  const bool photo = IsPhotoEdition();
  if (photo) symbolTransparency_ = defaults.GetFloat(kPropSymbolTransparency, 0.0f);
  Accessory::Setup(path, position, Point3(), Point3(), elevation, false, true);
  if (photo) {
    // A symbol picked in the add tool's panel was remembered for the model.
    useDefaultSymbol_ = defaults.GetBool(kPropUseDefaultSymbol, false) ? 1 : 0;
    // The symbol is chosen before the transparency is applied, because SetSymbolTransparency
    // writes to the symbol the plant has at that moment.
    SetSymbol(GetDefaultSymbolPath(), false);
    SetSymbolTransparency(symbolTransparency_);
  }
  const PlantDefaults& table = GetPlantDefaults();
  const QString model = GetModelName();
  // What the plant defaults remember for this model is read once the model is known, and the
  // Rebuild at the end needs both values.
  noLimits_ = table.GetIgnoreLimits(model) ? 1 : 0;
  startingAge_ = table.GetStartAge(model);
  // Without a remembered age the default age is worked out again, so that
  // the plant never keeps the "none" marker as its age.
  Rebuild();
}

void Plant::SetModel(const QString& path) {
  const QString stored = MakePathRelative(path);
  // The old name is kept before anything changes, so that the end of the method can tell a new
  // model from a reload of the same one.
  const QString oldName = EntryName(GetModelName());

  // A size of zero is the sign for a fresh start: SetProp clears the size when another model is
  // picked, and the age is then unset so that Rebuild finds the new model's own.
  const Point3& size = GetSize();
  if (std::fabs(size.x) < kTolerance && std::fabs(size.y) < kTolerance &&
      std::fabs(size.z) < kTolerance) {
    startingAge_ = -1.0f;
  }
  // Zero makes the next Rebuild look up the mature age and height again for whatever is loaded
  // here.
  matureAge_ = 0.0f;
  matureHeight_ = 0.0f;

  // Model files go to the accessory; anything else is treated as a picture and becomes a card,
  // with the tilt converted from degrees to radians.
  if (GetFileType(stored) == kFileModel) {
    Accessory::SetModel(stored);
  } else {
    BuildMesh(stored, tilt_ * kDegreesToRadiansPlant, flipHoriz_ != 0, flipVert_ != 0,
              facing_ != 0);
  }
  // Plants take the bake's light per vertex: leaves are far too many to
  // chart one by one.
  SetMeshLighting(kPlantMeshLighting);

  // The names are compared without their library suffix and without regard to case. Reloading the
  // same entry therefore keeps the plant's key, size, names and symbol, while a different one
  // takes over its model's defaults.
  if (EntryName(GetModelName()).compare(oldName, Qt::CaseInsensitive) != 0) {
    int useDefault = 1;
    int ignoreLimits = 0;
    // The two locals start as default symbol on and limits in force, which is what stays if the
    // call leaves them untouched. The other values are written straight into the plant's fields.
    GetPlantDefaults().ApplyToPlant(GetModelName(), &plantKey_, &plantSize_, &useDefault,
                                    &symbolScale_, &ignoreLimits, &customCommon_,
                                    &customBotanical_);
    useDefaultSymbol_ = useDefault ? 1 : 0;
    noLimits_ = ignoreLimits ? 1 : 0;
    SetSymbol(GetDefaultSymbolPath(), false);
  }
}

// Loads the picture again from its own path so that a changed tilt, flip or facing reaches the
// card. A plant with a 3D model is left as it is.
void Plant::RebuildPicture() {
  if (IsPicturePlant()) SetModel(GetPath());
}

void Plant::SetFlipHoriz(bool on) {
  const uint8_t value = on ? 1 : 0;
  // Setting the same value again returns early and saves rebuilding the card.
  if (value == flipHoriz_) return;
  flipHoriz_ = value;
  RebuildPicture();
}

// ---- Growth.

bool Plant::GetPlantInfo(QString* common, QString* botanical, QString* zones, float* matureAge,
                         float* matureHeight, QString* category, QString* defaultCommon,
                         QString* defaultBotanical) const {
  QString baseName;
  QString foundBotanical;
  const bool found = LookupModelInfo(GetModelName(), &baseName, &foundBotanical, zones,
                                     matureAge, matureHeight, category);
  // The default names are handed out untouched by the custom ones, so a caller can compare the
  // two. A custom name is given even when the lookup finds nothing, and the name pointers may be
  // null.
  if (defaultCommon) *defaultCommon = baseName;
  if (defaultBotanical) *defaultBotanical = foundBotanical;
  if (common) *common = customCommon_.isEmpty() ? baseName : customCommon_;
  if (botanical) *botanical = customBotanical_.isEmpty() ? foundBotanical : customBotanical_;
  return found;
}

float Plant::GetCurrentAge() const {
  // The floor is applied before the cap, so the cap wins where the two conflict. A starting age of
  // 24 months with 36 months of growth gives 60, unless the cap is lower.
  const float cap = noLimits_ ? kUnlimitedAge : kAgeCapFactor * matureAge_;
  return std::min(std::max(startingAge_ + GetPlantGrowth(), kMinAge), cap);
}

float Plant::GetWidth() const { return std::max(GetSize().x, GetSize().z); }

float Plant::GetModelHeight() const {
  // The accessory's bounds are asked for directly, because the plant's own GetBounds returns a
  // single point while a build is pending. Invalid or non-finite bounds fall back to
  // kMinPlantSize.
  const BoundingBox bounds = Accessory::GetBounds();
  const float height = bounds.IsValid() ? bounds.max.y - bounds.min.y : 0.0f;
  return std::isfinite(height) ? std::max(height, kMinPlantSize) : kMinPlantSize;
}

void Plant::SizeFromHeight(float height) {
  const Point3& natural = GetNaturalSize();
  Point3 size;
  // The natural proportions are kept: a natural size of 40 x 80 x 40 at a height of 120 gives a
  // ratio of 1.5 and a size of 60 x 120 x 60.
  size.x = height / natural.y * natural.x;
  float ratio = size.x / natural.x;
  size.y = natural.y * ratio;
  size.z = natural.z * ratio;
  // Each side is capped, the others following the proportions.
  if (size.x > kMaxPlantSize) {
    ratio = kMaxPlantSize / natural.x;
    size = Point3(kMaxPlantSize, natural.y * ratio, natural.z * ratio);
  }
  // The caps run one after the other, and each starts again from the natural size. A later cap can
  // only shrink the plant further, so a side capped earlier stays within its limit.
  if (size.y > kMaxPlantSize) {
    ratio = kMaxPlantSize / natural.y;
    size = Point3(natural.x * ratio, kMaxPlantSize, natural.z * ratio);
  }
  if (size.z > kMaxPlantSize) {
    ratio = kMaxPlantSize / natural.z;
    size = Point3(natural.x * ratio, natural.y * ratio, kMaxPlantSize);
  }
  // A natural width of 0 makes the ratio 0 / 0; the result is dropped here and the plant keeps the
  // size it had.
  if (std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z)) SetSize(size);
}

void Plant::Rebuild() {
  if (IsReadingOpenedObject(*this) && !GetAlignToTerrain()) {
    // The open builds the plant once, on whatever stands under it. (An
    // aligned plant tilts by the bounds of its last placing: it is built
    // as it is read.)
    buildPending_ = true;
    return;
  }
  // Cleared before the work, since GetBounds gives only a point while the flag is set.
  buildPending_ = false;
  if (matureAge_ < kTolerance) {
    // The model's own height is read unplaced.
    Accessory::ApplyRootMatrix(Matrix4());
    float age = 0.0f;
    float height = 0.0f;
    if (GetPlantInfo(nullptr, nullptr, nullptr, &age, &height, nullptr, nullptr, nullptr)) {
      matureAge_ = age;
      matureHeight_ = height < kTolerance ? GetModelHeight() : height;
    } else {
      matureAge_ = kMissingInfoAge;
      matureHeight_ = kMissingInfoHeight;
      startingAge_ = -1.0f;
    }
    // The finite tests come before the floors, because std::max would hand a NaN in its first
    // argument straight through.
    if (!std::isfinite(matureAge_)) matureAge_ = kMissingInfoAge;
    if (!std::isfinite(matureHeight_)) matureHeight_ = kMissingInfoHeight;
    matureAge_ = std::max(matureAge_, kMinAge);
    matureHeight_ = std::max(matureHeight_, kSmallHeight);
  }

  // The age remembered for the model is tried first, and only when there is none is an age worked
  // out. The result is stored in the plant but not in the plant defaults, which hold ages set by
  // hand.
  if (IsUnset(startingAge_) || !std::isfinite(startingAge_)) {
    float age = GetPlantDefaults().GetStartAge(GetModelName());
    if (IsUnset(age) || !std::isfinite(age)) {
      if (IsPicturePlant()) {
        age = std::clamp(kPictureStartShare * matureAge_, kMinAge, kMaxPictureStartAge);
      } else {
        // The age at which the plant has its model's own height.
        const float own = std::max(GetNaturalSize().y, kMinPlantSize);
        // With a natural height of 60, a mature height of 240 and a mature age of 120 months, the
        // plant starts at 60 / 240 * 120 = 30 months, and the growth formula below turns that back
        // into 60.
        age = std::clamp(own / matureHeight_ * matureAge_, kMinAge, matureAge_);
      }
    }
    startingAge_ = age;
  }

  // Height grows in a straight line with age: at 60 of 120 months a plant with a mature height of
  // 240 stands 120 high. It goes on past the mature height as far as GetCurrentAge lets the age
  // run.
  const float age = GetCurrentAge();
  float height = age / matureAge_ * matureHeight_;
  // Kinds that grow tall have a smallest height of their own, so a very young plant still gets a
  // visible size.
  const float smallest = matureHeight_ < kTallMatureHeight ? kSmallHeight : kTallSmallestHeight;
  height = std::max(height, smallest);
  SizeFromHeight(height);

  // The size may have changed, so the stored bounds no longer hold.
  boundsDirty_ = true;
  Accessory::Rebuild();
  if (IsUpdating()) RefreshPanel();
}

// ---- Placing.

void Plant::ApplyRootMatrix(const Matrix4& matrix) {
  Accessory::ApplyRootMatrix(matrix);
  // Forgetting the last camera makes FaceViewer turn the card again at the next draw; otherwise an
  // unmoved camera would leave it at the heading just set.
  lastEye_ = Point3();
  lastTarget_ = Point3();
  const Point3& pos = GetPos();
  // The symbol is placed level with the plant's top: ground at 10, no elevation and a height of 72
  // give 82.
  SetSymbolElevation(pos.y + GetElevation() + GetSize().y);
  boundsDirty_ = true;
  PlaceSymbol();
}

void Plant::SetSymbolElevation(float elevation) {
  symbolElevation_ = elevation;
  // The symbol list is told of the new height, if the plant is held in one.
  if (symbolList_) symbolList_->NoteElevation(*this);
}

void Plant::PlaceSymbol() {
  CadSymbol* symbol = GetSymbol();
  if (!symbol) return;
  const Point3& pos = GetPos();
  // A scale of 100 draws the symbol as wide as the plant; a plant 60 wide at a scale of 150 gets a
  // symbol 90 wide. GetSymbolWidth works out the same value for the panel, so the two must change
  // together.
  const float width = GetWidth() * symbolScale_ / 100.0f;
  // The symbol turns with the model: its angle is the plant's heading, and
  // both are drawn turned by minus that angle about the vertical.
  symbol->SetPlacement(Point3(pos.x, symbolElevation_, pos.z), Point2(width, width),
                       GetAngles().y);
}

void Plant::FaceViewer(RenderContext& context) {
  // Only a visible picture plant with facing switched on turns, and only in perspective views;
  // models keep their own heading.
  if (IsPicturePlant() == false || !facing_ || IsHidden()) return;
  if (CadObject::ViewKindOf(context) != kObjectViewPerspective) return;
  PictureBodyMaker* cameraSource = GetMaker<PictureBodyMaker>();
  if (!cameraSource || !HasLiveModel()) return;
  Point3 eye;
  Point3 target;
  if (!cameraSource->GetCamera(context, eye, target)) return;
  // As long as neither eye nor target has moved, the card already stands right and the matrix is
  // not worked out again.
  if (Point3::Distance(eye, lastEye_) < kTolerance &&
      Point3::Distance(target, lastTarget_) < kTolerance) {
    return;
  }
  const Point3& pos = GetPos();
  const Point3 base(pos.x, pos.y + GetElevation(), pos.z);
  Point3 direction = target - eye;
  // In the walkthrough's individual-facing mode every picture turns to the
  // walker.
  Scene* scene = GetScene();
  if (scene && scene->IsWalkthroughRunning() && GetSceneFrame().GetWalkthroughType() == 3) {
    direction = base - eye;
  }
  const Point3& size = GetSize();
  const Point3& natural = GetNaturalSize();
  // The order matters: the card is scaled and mirrored in its own space, then turned, and only
  // then moved to its base, so that it turns about its own foot.
  Matrix4 matrix = Matrix4::Scaling(size.x / natural.x, size.y / natural.y, size.z / natural.z);
  if (IsMirrored()) matrix = matrix * Matrix4::Scaling(1.0f, 1.0f, -1.0f);
  matrix.RotateY(AngleInGroundPlanePlus90(direction));
  matrix.AddTranslation(base);
  // The accessory's version is called on purpose. The plant's override would clear the remembered
  // camera and place the symbol again each time the view turns.
  Accessory::ApplyRootMatrix(matrix);
  lastEye_ = eye;
  lastTarget_ = target;
}

bool Plant::OffersSecondMoveHandle(int viewKind) const {
  // In perspective views FaceViewer decides how a facing picture is turned, so the second handle
  // is withheld there and offered otherwise.
  return !(viewKind == kObjectViewPerspective && IsPicturePlant() && facing_);
}

// ---- Drawing and picking.

void Plant::DrawModel(RenderContext& context) {
  // In plan views the plan-symbol renderer draws the plant.
  if (CadObject::ViewKindOf(context) != kObjectViewPerspective) return;
  // The card is turned before it is drawn, so it shows the heading for this camera and not for the
  // last one.
  FaceViewer(context);
  Accessory::DrawModel(context);
}

void Plant::DrawIds(IdBuffer& buffer) {
  ObjectRenderer* renderer = GetObjectRenderer();
  // In plan views the symbol's fill is written to the id buffer instead of the model, so that what
  // is picked matches what is seen.
  if (renderer && renderer->GetViewKind(buffer) != kObjectViewPerspective) {
    if (CadSymbol* symbol = GetSymbol()) symbol->AddFillToBatch(buffer, symbolElevation_);
    return;
  }
  Accessory::DrawIds(buffer);
}

void Plant::HitTest(PickContext& context) {
  // In a plan camera the symbol's outline is tested; otherwise the model is.
  if (!CadObject::InPlanCamera()) {
    Accessory::HitTest(context);
    return;
  }
  if (!context.Accepts(this)) return;
  // Only the select picks of the plan views.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  CadSymbol* symbol = GetSymbol();
  if (!symbol) return;
  // Called for its effect and not for the result, so it must stay ahead of GetFootprint.
  symbol->GetBounds();  // the outline follows the bounds
  const Polyline& outline = symbol->GetFootprint();
  // Fewer than three points enclose no area, so there is nothing to hit.
  if (outline.points.size() < 3) return;
  // The pick segment is cut with a level plane at the plant's base, not at the symbol's height.
  // For a base at 12 the plane is (0, 1, 0, -12), which is y = 12.
  const float height = GetPos().y + GetElevation();
  Point3 crossing;
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, -height),
                             &crossing)) {
    return;
  }
  if (!outline.ContainsPoint(crossing)) return;
  context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                    Point3::Distance(context.origin, crossing), 0, -1);
}

bool Plant::GetScreenRect(ScreenRect& out, int flag) {
  if (!CadObject::InPlanCamera()) return Accessory::GetScreenRect(out, flag);
  CadSymbol* symbol = GetSymbol();
  return symbol && symbol->GetScreenRect(out, flag);
}

void Plant::Update() {
  // This is where the build put off by Rebuild is made up for. While kObjectSurfaceChanged is set
  // it is not started here, and buildPending_ stays on.
  if (buildPending_ && !HasFlags(kObjectSurfaceChanged)) Rebuild();
  Accessory::Update();
}

BoundingBox Plant::GetBounds() const {
  if (buildPending_) {
    // Not built yet: the plant is filed at its stored place.
    const Point3& pos = GetPos();
    const Point3 base(pos.x, pos.y + GetElevation(), pos.z);
    return BoundingBox(base, base);
  }
  // The stored box is returned until a rebuild or a new placing marks it as out of date. The point
  // returned above for a pending build is never stored.
  if (!boundsDirty_) return bounds_;
  BoundingBox box = Accessory::GetBounds();
  // The symbol can be wider than the plant, so the box is widened to hold it. Only x and z are
  // taken from it; the height stays the model's.
  if (const CadSymbol* symbol = GetSymbol()) {
    const BoundingBox flat = symbol->GetBounds();
    if (flat.IsValid() && box.IsValid()) {
      box.min.x = std::min(box.min.x, flat.min.x);
      box.min.z = std::min(box.min.z, flat.min.z);
      box.max.x = std::max(box.max.x, flat.max.x);
      box.max.z = std::max(box.max.z, flat.max.z);
    }
  }
  // The ground plan becomes a square about its centre with a small margin: a box of 10 by 6 gets r
  // = 5.1 and ends up 10.2 by 10.2.
  if (box.IsValid()) {
    const float cx = (box.min.x + box.max.x) * 0.5f;
    const float cz = (box.min.z + box.max.z) * 0.5f;
    const float r = std::max(box.max.x - box.min.x, box.max.z - box.min.z) * 0.5f + 0.1f;
    box.min.x = cx - r;
    box.max.x = cx + r;
    box.min.z = cz - r;
    box.max.z = cz + r;
  }
  bounds_ = box;
  boundsDirty_ = false;
  return bounds_;
}

// ---- The plant registry.

void Plant::AddToIndex() {
  // The legend is told only when the plant has really gone from not indexed to indexed, so a
  // repeated call adds no second entry.
  const bool was = IsIndexed();
  Accessory::AddToIndex();
  if (!was && IsIndexed()) {
    if (Scene* scene = GetScene()) scene->Legends().AddPlantSymbol(*this);
  }
}

void Plant::RemoveFromIndex() {
  // The state is read before the accessory clears it; afterwards it could no longer be told
  // whether the legend had an entry to remove.
  const bool was = IsIndexed();
  Accessory::RemoveFromIndex();
  if (was) {
    if (Scene* scene = GetScene()) scene->Legends().RemovePlantSymbol(*this);
  }
}

void Plant::UpdateIndex() {
  Accessory::UpdateIndex();
  // Changes of key, size or names reach the legend through here; a plant outside the index has no
  // entry to update.
  if (IsIndexed()) {
    if (Scene* scene = GetScene()) scene->Legends().UpdatePlantSymbol(*this);
  }
}

void Plant::OnLivewalkStart() {
  Accessory::OnLivewalkStart();
  // The flag goes by the height at the moment the walk starts.
  SetFlags(kTallPlantFlag, GetModelHeight() >= kTallPlantHeight);
}

void Plant::CreateEffects() {
  Accessory::CreateEffects();
  // A bake under a high sun may have left the plant-shadow picture on the
  // card.
  if (IsPicturePlant() && GetPlantSunDirection().y < kHighSunY && BindCardTexture(GetPath())) {
    // With the plant's own picture back on the card, the rebuild also replaces the flat pose that
    // PoseForLighting gave it.
    Rebuild();
  }
}

void Plant::AddToLightmap(LMapMgr& builder) {
  // The pose must be in place before the accessory hands over its geometry, and the mode is pushed
  // and popped around that call so that it holds for this plant only.
  if (IsPicturePlant()) PoseForLighting(builder.Phase());
  builder.PushMode(IsPicturePlant() ? kPicturePlantLightingMode : kModelPlantLightingMode);
  Accessory::AddToLightmap(builder);
  builder.PopMode();
}

void Plant::PoseForLighting(int phase) {
  if (!HasLiveModel()) return;
  const Point3 sun = GetPlantSunDirection();
  const bool highSun = sun.y < kHighSunY;
  // A card that does not face the viewer is posed only under a high sun and with a small tilt;
  // otherwise it is baked as it stands.
  if (!facing_ && !(highSun && tilt_ < kPoseMaxTilt)) return;
  // Phase 0 poses the card and phase 2 puts its own picture back after a high sun; in other phases
  // nothing is done.
  if (phase == 2) {
    if (highSun && BindCardTexture(GetPath())) Rebuild();
    return;
  }
  if (phase != 0) return;

  const Point3& size = GetSize();
  const Point3& natural = GetNaturalSize();
  Matrix4 matrix;
  // The shadow picture is bound only under a high sun. If binding it fails, the upright pose in
  // the other branch is used.
  if (highSun && BindCardTexture(QString::fromLatin1(kPlantShadowPicture))) {
    // The card lies flat about its middle, square, at half the plant's
    // height: the crown's shadow under a sun from above.
    const float s = size.x / natural.x;
    // A card of natural size 40 x 80 grown to 60 x 120 has s = 1.5 and an aspect of 0.5. Laid flat
    // it measures 40 by 80, and the factors 1.5 and 0.75 make it 60 by 60.
    const float aspect = natural.x / natural.y;
    matrix = Matrix4::Translation(0.0f, -natural.y * 0.5f, 0.0f);
    matrix.RotateX(1.5707964f);
    matrix.Scale(s, 1.0f, s * aspect);
    matrix.AddTranslationXYZ(0.0f, size.y * 0.5f, 0.0f);
  } else {
    matrix = Matrix4::Scaling(size.x / natural.x, size.y / natural.y, size.z / natural.z);
    // A facing card is turned to the sun, so that it throws its full width as shadow. A fixed card
    // keeps its heading, negated because plants are drawn turned by minus their angle.
    matrix.RotateY(facing_ ? AngleInGroundPlanePlus90(sun) : -GetAngles().y * kDegreesToRadians);
  }
  const Point3& pos = GetPos();
  matrix.AddTranslationXYZ(pos.x, GroundHeightAt(pos) + GetElevation(), pos.z);
  // Goes past the plant's override, so the plan symbol stays where it is while the card is posed.
  Accessory::ApplyRootMatrix(matrix);
  // The pose does not suit any viewer, so the remembered camera is cleared and the next
  // perspective draw turns the card back.
  lastEye_ = Point3();
  lastTarget_ = Point3();
}

PanelRequest Plant::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Edits.

void Plant::GetScale(Point3& out) const { out = Point3(startingAge_, startingAge_, startingAge_); }

// Scaling a plant changes its age and lets Rebuild find the size. GetScale reports the starting
// age on all three axes, and startScale is read the same way here. Position and age are both
// worked out from the values at the start of the drag, so repeated calls do not add up.
void Plant::Scale(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                  const Point3& startScale, const Point3& factor) {
  const Point3 k = Point3(1.0f, 1.0f, 1.0f) + factor;
  Point3 pos = GetPos();
  const float x = pivot.x + (startPoint.x - pivot.x) * k.x;
  const float z = pivot.z + (startPoint.z - pivot.z) * k.z;
  if (std::isfinite(x)) pos.x = x;
  if (std::isfinite(z)) pos.z = z;
  SetPos(pos);
  // With a factor of 0.5 on x, k.x is 1.5: a starting age of 40 becomes 60, and a start point 20
  // from the pivot moves to 30. Only the x factor affects the age.
  const float age = startScale.x * k.x;
  if (std::isfinite(age)) {
    startingAge_ = std::clamp(age, kMinAge, kMaxScaledAge);
    // The new age is remembered for the model, so the next plant of this kind starts with it.
    GetPlantDefaults().SetStartAge(GetModelName(), startingAge_);
  }
  Rebuild();
}

void Plant::BakeTransform(const Matrix4& matrix) {
  if (!IsPicturePlant()) {
    Accessory::BakeTransform(matrix);
    return;
  }
  // Only the position is transformed. The card itself is rebuilt by SetModel, so a turn or scale
  // in the matrix is not baked into a picture.
  const Point3 moved = TransformCoord(GetPos(), matrix);
  if (std::isfinite(moved.x) && std::isfinite(moved.y) && std::isfinite(moved.z)) SetPos(moved);
  // A picture is mirrored by its flip; a matrix that only moves or turns
  // (a paste at a new place) leaves the picture as it is.
  if (matrix.IsMirrored()) flipHoriz_ = flipHoriz_ ? 0 : 1;
  RebuildPicture();
}

void Plant::SetPartMaterials(const MaterialOverrides& list) {
  Accessory::SetPartMaterials(list);
  // The default symbol is looked up again after a change of materials, while a symbol chosen by
  // hand stays.
  if (useDefaultSymbol_) SetSymbol(GetDefaultSymbolPath(), false);
}

// ---- Materials list.

void Plant::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString common;
  QString botanical;
  GetPlantInfo(&common, &botanical, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The parts are joined with dashes and empty ones left out, as in "Rose - Rosa - 1 gal.".
  QString name = common;
  if (GetPlantBotanicalNamesInList() && !botanical.isEmpty()) name += " - " + botanical;
  if (!plantSize_.isEmpty()) name += " - " + plantSize_;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsCategoryId), name,
                                               QString(), 1.0f, static_cast<int>(ValueKind::Number),
                                               QString::fromLatin1(kMaterialsUnit));
}

// ---- Keys.

void Plant::Save(PersistStream& stream) {
  stream.WriteInt("Version", kVersion, kVersion);
  // Writes the table's rows from "StartingAge" to "NoLimits" in the order the table gives, and
  // Load reads the same range.
  Props().Save(*this, stream, "StartingAge", "NoLimits");
  stream.WriteString("CustCommon", customCommon_, kVersion);
  stream.WriteString("CustBot", customBotanical_, kVersion);
  if (IsPhotoEdition()) {
    // Over a photograph each plant keeps its own symbol and legend texts.
    const CadSymbol* symbol = GetSymbol();
    stream.WritePath("Symbol", symbol ? symbol->GetPath() : QString());
    stream.WriteInt("UseDefSym", useDefaultSymbol_ ? 1 : 0);
    stream.WriteFloat("SymScale", symbolScale_);
    stream.WriteFloat("SymTransp", symbolTransparency_);
    stream.WriteString("PlantKey", plantKey_);
    stream.WriteString("PlantSize", plantSize_);
  }
  Accessory::Save(stream);
}

void Plant::Load(PersistStream& stream) {
  int32_t version = 0;
  QString common;
  QString botanical;
  stream.ReadInt("Version", version, 0, kVersion);
  Props().Load(*this, stream, "StartingAge", "NoLimits", version);
  stream.ReadString("CustCommon", common, QString(), kVersion);
  stream.ReadString("CustBot", botanical, QString(), kVersion);

  // Older files kept the per-model values with the plant; they live in the
  // plant defaults now, all but the symbol.
  // Hortane Photo keeps them with each plant.
  QString symbolPath;
  int32_t useDefaultSymbol = 1;
  float symbolScale = 100.0f;
  float symbolTransparency = 0.0f;
  QString key;
  QString size;
  stream.ReadPath("Symbol", symbolPath, QString());
  stream.ReadInt("UseDefSym", useDefaultSymbol, 1);
  stream.ReadFloat("SymScale", symbolScale, 100.0f);
  stream.ReadFloat("SymTransp", symbolTransparency, 0.0f);
  stream.ReadString("PlantKey", key, QString());
  stream.ReadString("PlantSize", size, QString());

  // Set ahead of the accessory's load, so that the file's names are already in place while the
  // model loads.
  customCommon_ = common;
  customBotanical_ = botanical;

  // The accessory's keys load the model, which applies the model's plant
  // defaults; the plant's own age and limit flag win over them.
  const float startingAge = startingAge_;
  const uint8_t noLimits = noLimits_;
  Accessory::Load(stream);
  startingAge_ = startingAge;
  noLimits_ = noLimits;
  // Set a second time, because SetModel lets the plant defaults write into both names when the
  // model changes.
  customCommon_ = common;
  customBotanical_ = botanical;
  // The values saved with the plant win over the model's defaults just applied. An empty key in
  // the file leaves the default key, whereas an empty size does replace the default size; numbers
  // that are not finite are ignored.
  if (IsPhotoEdition()) {
    if (std::isfinite(symbolScale)) symbolScale_ = symbolScale;
    if (std::isfinite(symbolTransparency)) {
      symbolTransparency_ = std::clamp(symbolTransparency, 0.0f, 100.0f);
    }
    useDefaultSymbol_ = useDefaultSymbol ? 1 : 0;
    plantSize_ = size;
    if (!key.isEmpty()) plantKey_ = key;
  }

  // The saved symbol is used only if the default is switched off and its file still exists. The
  // suffix of a library entry is removed for that test, but the full path goes to SetSymbol.
  const QString symbolFile = SplitEntryPath(symbolPath);
  if (!symbolFile.isEmpty() && !useDefaultSymbol_ &&
      SuperFileExists(NormalizeDataPath(symbolFile))) {
    SetSymbol(symbolPath, false);
  } else {
    // The switch is turned on together with the fallback, so that the flag agrees with the symbol
    // on show.
    useDefaultSymbol_ = 1;
    SetSymbol(GetDefaultSymbolPath(), false);
  }
  // Applied last, because the symbol it is written to has only now been settled.
  if (IsPhotoEdition()) SetSymbolTransparency(symbolTransparency_);
}

// ---- Properties.

const PropTable<Plant>& Plant::Props() {
  using Row = PropRow<Plant>;
  static constexpr auto kRebuildPicture = [](Plant& plant) { plant.RebuildPicture(); };
  // One table, built on first use, serves the panel records, the file keys and GetProp and
  // SetProp. The starting age has two rows on purpose: the panel shows years and the file keeps
  // months, so a stored 30 appears as 2.5.
  static const PropTable<Plant> table(
      {// The accessory's elevation, which the accessory sets and saves.
       Row::Number(kPropElevation, [](const Plant& plant) { return plant.GetElevation(); })
           .Limits(PropShown(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, 360.0f)),
       // A tilt that is not finite is none.
       Row::Field(kPropTilt, "Tilt", &Plant::tilt_)
           .Limits(PropShown(0.0f, 89.0f))
           .KeepBy([](float value, float) {
             // The finite test has to come first, as std::clamp would let a NaN through.
             return std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 89.0f);
           })
           .Panel(PropPanel::Number(kTiltId, ValueKind::Angle).Sliders(0.0f, 89.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuildPicture),
       Row::Flag(
           kPropFlipHoriz, "FlipHoriz", [](const Plant& plant) { return plant.flipHoriz_ != 0; },
           [](Plant& plant, bool on) { plant.flipHoriz_ = on ? 1 : 0; })
           .Panel(PropPanel::Check(kFlipHorizId, "0,2"))
           .Changed(kRebuildPicture),
       Row::Flag(
           kPropFlipVert, "FlipVert", [](const Plant& plant) { return plant.flipVert_ != 0; },
           [](Plant& plant, bool on) { plant.flipVert_ = on ? 1 : 0; })
           .Panel(PropPanel::Check(kFlipVertId, "1,2"))
           .Changed(kRebuildPicture),
       Row::Flag(
           kPropFacing, "Facing", [](const Plant& plant) { return plant.facing_ != 0; },
           [](Plant& plant, bool on) { plant.facing_ = on ? 1 : 0; }, 1.0)
           .Panel(PropPanel::Check(kFacingId, ""))
           .Changed(kRebuildPicture),
       // The model's plant defaults remember the switch.
       Row::Flag(
           kPropNoLimits, "NoLimits", [](const Plant& plant) { return plant.noLimits_ != 0; },
           [](Plant& plant, bool on) { plant.noLimits_ = on ? 1 : 0; })
           .Panel(PropPanel::Check(kNoLimitsId, "").ObjectOnly())
           .Missing(PropMissing::kZero)
           .Changed([](Plant& plant) {
             // Remembered for the model, so Setup gives the same switch to the next plant of this
             // kind. The rebuild follows because the age cap has changed.
             GetPlantDefaults().SetIgnoreLimits(plant.GetModelName(), plant.noLimits_);
             plant.Rebuild();
           }),
       // The starting age in years; set by hand.
       Row::Number(kPropStartingAge, [](const Plant& plant) { return plant.startingAge_ / 12.0f; })
           .Limits(PropShown(0.0f, 100.0f))
           .Panel(PropPanel::Number(kStartingAgeId, ValueKind::Number, 1)
                      .Sliders(0.0f, 100.0f)
                      .ObjectOnly()),
       // The starting age in months as saved; one that is not finite is
       // none.
       Row::Field(kPropFileOnly, "StartingAge", &Plant::startingAge_).LoadedBy([](float value) {
         // The marker -1 makes Rebuild work out a starting age.
         return std::isfinite(value) ? value : -1.0f;
       })},
      {.order = {"StartingAge", "Facing", "Tilt", "FlipHoriz", "FlipVert", "NoLimits"}});
  return table;
}

void Plant::GetProps(PropRecordList& list) {
  // A title is added only to an empty list, so a caller that has already put in its own keeps it.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kPlantWordId), kUITitle,
                        QString(), QString()));
  }
  Accessory::GetProps(list);
  // The accessory's model, size, angle and option records give way to the
  // plant's own.
  const std::vector<PropRecord> records = list.Records();
  // The list can be emptied only because its records were copied first; those that are kept are
  // put back in their old order.
  list.Clear();
  for (const PropRecord& record : records) {
    // This counts on the ids from kPropModel to kPropEnableBump being an unbroken run of the
    // accessory's records to drop.
    if (record.id >= kPropModel && record.id <= kPropEnableBump) continue;
    list.Add(record);
  }

  QString common, botanical, zones, category, defaultCommon, defaultBotanical;
  GetPlantInfo(&common, &botanical, &zones, nullptr, nullptr, &category, &defaultCommon,
               &defaultBotanical);
  // Only this exact text is shortened; a list in another order or with gaps is shown as it is.
  if (zones == QLatin1String(kAllZones)) zones = QStringLiteral("all");

  const bool photo = IsPhotoEdition();
  if (photo) {
    const CadSymbol* symbol = GetSymbol();
    AddPhotoSymbolRecords(list, kPhotoRecordIds, symbol ? symbol->GetPath() : QString(),
                          kClassId);
  }
  list.Add(ModelRecord(GetModelName(), kPanelPickerParam));
  Props().AddRecords(*this, list, kPropElevation, kPropNoLimits);
  list.Add(PropRecord(kPropInfoGroup, platform::LoadString(kInfoGroupId), kUIGroup,
                      QStringLiteral("1"), GetClassName()));
  // Four lines in a fixed order: common, botanical, default common, default botanical. SetProp
  // splits the text by the same order, and GetProp builds it the same way.
  list.Add(PropRecord(kPropNames,
                      QStringList{common, botanical, defaultCommon, defaultBotanical}.join('\n'),
                      kUIPlantNames, QString(), QString()));
  // The starting age is the only editable value in this group; the ages and sizes after it are
  // static texts worked out from it.
  Props().AddRecords(*this, list, kPropStartingAge, kPropStartingAge);
  list.Add(StaticRecord(kPropGrowth, FormatAge(GetPlantGrowth(), kUnlimitedAge, false),
                        QStringLiteral("Plant growth")));
  list.Add(StaticRecord(kPropCurrentAge, FormatAge(GetCurrentAge(), matureAge_, true),
                        QStringLiteral("Current age")));
  list.Add(StaticRecord(kPropMatureAge, FormatAge(matureAge_, kUnlimitedAge, true),
                        QStringLiteral("Mature age")));
  list.Add(StaticRecord(kPropCurrentWidth, LengthText(GetWidth()),
                        QStringLiteral("Current width")));
  list.Add(StaticRecord(kPropCurrentHeight, LengthText(GetModelHeight()),
                        QStringLiteral("Current height")));
  list.Add(StaticRecord(kPropMatureHeight, LengthText(matureHeight_),
                        QStringLiteral("Mature height")));
  list.Add(StaticRecord(kPropZones, zones, platform::LoadString(kZonesId)));
  if (photo) AddPhotoLegendRecords(list, kPhotoRecordIds);
  list.Add(PropRecord(photo ? kPhotoPropCreateCustom : kPropCreateCustom,
                      platform::LoadString(kCreateCustomId), kUIButton, QStringLiteral("%60"),
                      QString()));
}

void Plant::AddPhotoSymbolRecords(PropRecordList& list, const PhotoRecordIds& ids,
                                  const QString& symbolPath, intptr_t ownerClassId) const {
  list.Add(SymbolTabsRecord(ids.tabs));
  list.Add(CheckRecord(ids.useDefaultSymbol, useDefaultSymbol_ != 0, kUseDefaultSymbolId, ""));
  list.Add(SymbolRecord(ids.symbol, symbolPath, ownerClassId));
  list.Add(PercentRecord(ids.scale, symbolScale_, 10.0f, 300.0f, kScaleId));
  list.Add(PercentRecord(ids.transparency, symbolTransparency_, 0.0f, 100.0f, kTransparencyId));
  list.Add(StaticRecord(ids.width, LengthText(GetSymbolWidth()),
                        platform::LoadString(kSymbolWidthId)));
}

void Plant::AddPhotoLegendRecords(PropRecordList& list, const PhotoRecordIds& ids) const {
  list.Add(PropRecord(ids.key, plantKey_, kUIString, platform::LoadString(kKeyId), QString()));
  list.Add(PropRecord(ids.size, plantSize_, kUIListBoxString, platform::LoadString(kSizeListId),
                      platform::LoadString(kCustomSizeId)));
}

// Lets an owner that shows these records under ids of its own translate one back to the plant's
// id. An id that is not among them gives 0.
int Plant::PhotoRecordPlantId(const PhotoRecordIds& ids, int id) {
  const std::pair<int, int> pairs[] = {
      {ids.tabs, kPropSymbolTabs},
      {ids.useDefaultSymbol, kPropUseDefaultSymbol},
      {ids.symbol, kPropSymbol},
      {ids.scale, kPropSymbolScale},
      {ids.transparency, kPropSymbolTransparency},
      {ids.width, kPropSymbolWidth},
      {ids.key, kPropKey},
      {ids.size, kPropSize},
  };
  for (const auto& [owner, plant] : pairs) {
    if (owner == id) return plant;
  }
  return 0;
}

// The value is kept in the plant and also sent to the symbol, so it has to be applied again when
// the symbol is replaced. A value that is not finite changes nothing.
void Plant::SetSymbolTransparency(float percent) {
  if (!std::isfinite(percent)) return;
  symbolTransparency_ = std::clamp(percent, 0.0f, 100.0f);
  if (CadSymbol* symbol = GetSymbol()) {
    symbol->SetProp(CadSymbol::kPropTransparency,
                    platform::CFormat("%f", static_cast<double>(symbolTransparency_)));
  }
}

float Plant::GetSymbolWidth() const {
  const Point3& size = GetSize();
  return std::max(size.x, size.z) * symbolScale_ / 100.0f;
}

// The result says whether the id was handled here; on false GetProp goes on with the shared
// properties. Tabs, width and the button count as handled but have no value, so out is left
// untouched.
bool Plant::GetPhotoProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropKey: out = plantKey_; return true;
    case kPropSize: out = plantSize_; return true;
    case kPropSymbol: {
      const CadSymbol* symbol = GetSymbol();
      out = symbol ? symbol->GetPath() : QString();
      return true;
    }
    case kPropSymbolScale: out = platform::CFormat("%f", symbolScale_); return true;
    case kPropSymbolTransparency: out = platform::CFormat("%f", symbolTransparency_); return true;
    case kPropUseDefaultSymbol: {
      out = platform::CFormat("%d", useDefaultSymbol_ ? 1 : 0);
      // An undone switch brings the symbol shown before back.
      const CadSymbol* symbol = GetSymbol();
      if (blocks) blocks->SetString(symbol ? symbol->GetPath() : QString(), kBlockUseDefaultSymbol);
      return true;
    }
    case kPropSymbolTabs:
    case kPropSymbolWidth:
    case kPhotoPropCreateCustom: return true;
    default: return false;
  }
}

// Works as the counterpart of GetPhotoProp and returns true for a handled id even if the value was
// refused. Key, size, scale and the default switch are also stored in the plant defaults for the
// model.
bool Plant::SetPhotoProp(int propertyId, const QString& text, const BlobList* blocks) {
  PlantDefaults& table = GetPlantDefaults();
  const QString model = GetModelName();
  switch (propertyId) {
    case kPropKey:
      plantKey_ = LegendText(text);
      table.SetKey(model, plantKey_);
      // The legend shows the key, so its entry is brought up to date at once.
      UpdateIndex();
      return true;
    case kPropSize:
      plantSize_ = LegendText(text);
      table.SetSize(model, plantSize_);
      UpdateIndex();
      return true;
    case kPropSymbol: SetSymbol(text, true); return true;
    case kPropSymbolScale: {
      const float scale = ParseNumber(text);
      // Returning true here marks a bad number as dealt with; false would send it on to the shared
      // properties.
      if (!std::isfinite(scale)) return true;
      symbolScale_ = scale;
      table.SetSymbolScale(model, scale);
      Rebuild();
      RefreshPanel();
      return true;
    }
    case kPropSymbolTransparency: SetSymbolTransparency(ParseNumber(text)); return true;
    case kPropUseDefaultSymbol: {
      useDefaultSymbol_ = ParseFlag(text) ? 1 : 0;
      table.SetUseDefaultSymbol(model, useDefaultSymbol_);
      // An undo brings the path saved by GetPhotoProp, and that symbol is shown again. A plain
      // click brings no block, and the default symbol is used.
      const QString shown = blocks ? blocks->GetString(kBlockUseDefaultSymbol) : QString();
      if (!shown.isEmpty()) {
        SetSymbol(shown, true);
      } else {
        SetSymbol(GetDefaultSymbolPath(), false);
      }
      return true;
    }
    case kPropSymbolTabs:
    case kPropSymbolWidth:
    case kPhotoPropCreateCustom: return true;
    default: return false;
  }
}

void Plant::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (IsPhotoEdition() && GetPhotoProp(propertyId, out, blocks)) return;
  if (propertyId == kPropModel) {
    // The model value carries what an undo needs besides the name: block 0 from the accessory, the
    // starting age as raw bytes in block 1 and the symbol's path in block 2. SetProp reads the
    // blocks by the same numbers.
    Accessory::GetProp(propertyId, out, blocks);  // the materials and size in block 0
    if (blocks) {
      blocks->Set(&startingAge_, sizeof(startingAge_), kBlockStartingAge);
      const CadSymbol* symbol = GetSymbol();
      blocks->SetString(symbol ? symbol->GetPath() : QString(), kBlockSymbol);
    }
  } else if (propertyId == kPropNames) {
    QString common, botanical, defaultCommon, defaultBotanical;
    GetPlantInfo(&common, &botanical, nullptr, nullptr, nullptr, nullptr, &defaultCommon,
                 &defaultBotanical);
    out = QStringList{common, botanical, defaultCommon, defaultBotanical}.join('\n');
  } else if (!Props().Get(*this, propertyId, out)) {
    Accessory::GetProp(propertyId, out, blocks);
  }
}

void Plant::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The photo edition's own ids are tried first; the rest take the path shared by both editions.
  if (IsPhotoEdition() && SetPhotoProp(propertyId, text, blocks)) return;
  PlantDefaults& table = GetPlantDefaults();
  switch (propertyId) {
    case kPropModel: {
      // A new model (or another picture) starts at its default age.
      if (!IsPicturePlant() ||
          GetFileBaseName(text).compare(GetFileBaseName(GetPath()), Qt::CaseInsensitive) != 0) {
        // The zero size tells SetModel to unset the starting age, so it must come before that
        // call. Picking the same picture again keeps size and age.
        SetSize(Point3());
      }
      SetModel(text);
      if (!blocks) return;
      uint32_t size = 0;
      const uint8_t* bytes = blocks->Get(kBlockStartingAge, &size);
      // A block that is missing or too short is ignored, and the bytes are copied out because they
      // need not be aligned for a float.
      if (bytes && size >= sizeof(float)) {
        float age = 0.0f;
        std::memcpy(&age, bytes, sizeof(age));
        if (std::isfinite(age)) startingAge_ = age;
      }
      const QString symbolPath = blocks->GetString(kBlockSymbol);
      if (!symbolPath.isEmpty()) SetSymbol(symbolPath, true);
      Point3 placed = GetSize();
      // The materials from the blob are applied only after SetModel, because they go onto the
      // model it has loaded.
      if (AccessoryMaterials* materials = EditMaterials()) {
        if (materials->FromBlob(*blocks, placed) && HasLiveModel()) {
          materials->ApplyTo(*GetModel());
        }
      }
      if (std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z)) {
        SetSize(placed);
      }
      // Comes last, when the restored age is in place, since the age decides the final size.
      Rebuild();
      return;
    }
    case kPropStartingAge: {
      const float years = ParseNumber(text);
      if (!std::isfinite(years)) return;
      // The panel speaks in years and the plant counts in months: 2.5 becomes 30. The floor keeps
      // an entry of 0 from giving a plant without an age.
      startingAge_ = std::max(years * 12.0f, kMinAge);
      table.SetStartAge(GetModelName(), startingAge_);
      Rebuild();
      return;
    }
    case kPropNames: {
      const QStringList parts = text.split('\n');
      // Any text that does not have exactly the four lines GetProp writes is ignored.
      if (parts.size() != 4) return;
      bool changed = false;
      if (!parts[0].isEmpty()) {
        // Typing the default name back clears the custom name, so that the
        // default follows later changes of the library.
        customCommon_ = parts[0].compare(parts[2], Qt::CaseInsensitive) == 0 ? QString() : parts[0];
        table.SetCommon(GetModelName(), customCommon_);
        changed = true;
      }
      // An empty line leaves the present name alone, and the botanical name is handled
      // independently of the common one.
      if (!parts[1].isEmpty()) {
        customBotanical_ =
            parts[1].compare(parts[3], Qt::CaseInsensitive) == 0 ? QString() : parts[1];
        table.SetBotanical(GetModelName(), customBotanical_);
        changed = true;
      }
      // One update of the legend entry covers both names.
      if (changed) UpdateIndex();
      return;
    }
    default:
      if (!Props().Set(*this, propertyId, text)) Accessory::SetProp(propertyId, text, blocks);
      return;
  }
}

// ---- The panel.

void Plant::RefreshPanel() {
  // The panel is refreshed only when this plant is selected and the panel on show belongs to the
  // plant class, so a rebuild of other plants does not disturb it.
  if (!IsSelected()) return;
  SceneFrame& frame = GetSceneFrame();
  if (!frame.HasPanel() || frame.GetPanelClassId() != kClassId) return;
  frame.RefreshPanelValues();
}

// ---- The plant creation wizard.

void Plant::CopyDefaultsToModel(const Plant& plant, const QString& newModelPath) {
  PlantDefaults& table = GetPlantDefaults();
  PlantDefaultsEntry record;
  // Symbol, scale and limit switch come from the old model's entry. If it has none, the new record
  // keeps the values it was created with.
  if (const PlantDefaultsEntry* entry = table.Find(plant.GetModelName())) {
    record.symbol = entry->symbol;
    record.symbolScale = entry->symbolScale;
    record.ignoreLimits = entry->ignoreLimits;
  }
  // The entry is filed under the new model's relative path, the same form in which SetModel stores
  // a path. Key, size and the default switch come from the plant itself, as it may differ from its
  // model's entry.
  record.name = MakePathRelative(newModelPath);
  record.key = plant.plantKey_;
  record.size = plant.plantSize_;
  record.useDefaultSymbol = plant.useDefaultSymbol_;
  // The plant's age as the same share of its mature age.
  record.startAge =
      plant.startingAge_ * plant.matureAge_ / std::max(plant.matureAge_, kMinAge);
  table.SetEntry(record);
}

// ---- The class's default properties.

PropRecordList& Plant::ClassPropList() {
  // One list per edition: the photo edition's holds the symbol's settings.
  static PropRecordList lists[2];
  // The list is filled on the first call and then kept. Setup reads its defaults from here, so a
  // value changed in the list applies to plants added later.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kPlantWordId), kUITitle,
                        QString(), QString()));
    for (const PropRecord& record : Accessory::ClassPropList().Records()) {
      // The accessory's title and model give way to the plant's own records, the elevation row is
      // the plant table's business, and the align record is left out.
      if (record.id == Accessory::kPropTitle || record.id == kPropModel ||
          record.id == kPropElevation || record.id == kPropAlign) {
        continue;
      }
      list.Add(record);
    }
    if (IsPhotoEdition()) {
      list.Add(SymbolTabsRecord(kPropSymbolTabs));
      list.Add(CheckRecord(kPropUseDefaultSymbol, true, kUseDefaultSymbolId, ""));
      list.Add(SymbolRecord(kPropSymbol, QString::fromLatin1(kGenericSymbol), kClassId));
      list.Add(PercentRecord(kPropSymbolTransparency, 0.0f, 0.0f, 100.0f, kTransparencyId));
    }
    list.Add(ModelRecord(QString::fromLatin1(kDefaultModel), 0));
    Props().AddDefaultRecords(list);
  }
  return list;
}

void CreatorPlant::BuildPropList() {
  // Hortane Photo's own records stand between the shared ones.
  PropIdNumbering::SetPhotoOnlyIds(kClassPlant, {Plant::kPropKey, Plant::kPropSize,
                                                 Plant::kPropSymbolTabs, Plant::kPropSymbol,
                                                 Plant::kPropSymbolScale,
                                                 Plant::kPropSymbolTransparency,
                                                 Plant::kPropSymbolWidth,
                                                 Plant::kPropUseDefaultSymbol});
  // The registered list is the one for the running edition, and this call is what fills it if
  // nothing has asked for it before.
  RegisterDefaultProps(kClassPlant, &Plant::ClassPropList());
}

namespace {
CreatorPlant gPlantCreator;
}  // namespace

// The creator is a static object of this file, so the caller must not delete it.
ControlCreator* GetCreatorPlant() { return &gPlantCreator; }
