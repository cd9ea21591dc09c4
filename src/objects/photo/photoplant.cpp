/*
 * Derives a plant's upright picture from a position, an angle, a size at the starting age and the
 * scene's growth. Every change, whether from loading defaults, moving, scaling, editing or a
 * growth event, ends in plain fields that Rebuild turns into an outline and a four-vertex strip
 * for DrawShape. Two fields use marker values that Rebuild resolves in order: a mature age of 0 is
 * looked up from the picture, then a size of -1 is chosen from that age. The stored size never
 * includes growth, which is applied afresh at each rebuild.
 */
#include "objects/photo/photoplant.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoshaperecords.h"
#include "objects/plants/plantdefaults.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/units.h"

using namespace photo_records;

namespace {

// Used to recognise the marker values, 0 for a mature age not yet looked up and -1 for a size not
// yet chosen.
constexpr float kPlantTolerance = 0.00001f;
// FormatAge's cap for "no cap".
constexpr float kPlantNoAgeCap = 9999999.0f;
constexpr int kPlantNameId = 6537;       // "Plant"
constexpr int kPlantsFlagsId = 5328;     // "Plants"
constexpr int kPlantInfoGroupId = 6231;       // "Plant Information"
constexpr int kPlantStartingAgeId = 6392;     // "Starting age"
constexpr int kPlantZonesId = 6427;           // "Planting zones"
constexpr int kPlantCreateCustomId = 6698;    // "Create a Custom Plant..."
constexpr int kMaterialsPlantsId = 6044; // "Landscaping - Plants"
constexpr int kPlantMaterialsUnitId = 6095;   // "Plant"
constexpr const char* kPlantAllZones = "1,2,3,4,5,6,7,8,9,10,11";

QString PlantText(int id) { return platform::LoadString(id); }

float PlantFinite(float value, float def) { return std::isfinite(value) ? value : def; }

PropRecord PlantStatic(int id, const QString& value, const QString& label) {
  return PropRecord(id, value, kUIStatic, label, QString());
}

PropRecord PlantPicker(const QString& value) {
  return Picker(PhotoShape::kPropTexture, value, QString::fromLatin1(PhotoPlant::kPictureFolders),
                kPlantsFlagsId, kClassPhotoPlant);
}

// The picture's unit rectangle: top-left, top-right, bottom-right,
// bottom-left, a wide.
std::vector<Point3> PlantUnitQuad(float a) {
  // Two units high and 2a wide about the origin, so the sizes act as half extents: with a = 0.5, a
  // size of 20 by 20 draws 20 wide and 40 high.
  return {Point3(-a, 0.0f, 1.0f), Point3(a, 0.0f, 1.0f), Point3(a, 0.0f, -1.0f),
          Point3(-a, 0.0f, -1.0f)};
}

}  // namespace

// Starting at 12 months with a mature age of 60, a growth of 24 gives 36 / 12 = 3, while a growth
// of 100 stops at 60 / 12 = 5.
float PhotoPlantGrowthFactor(float startingAge, float matureAge, float growth) {
  float start = std::min(startingAge, matureAge);
  // The negated comparison also catches NaN, and the lower limit keeps the divisor above zero.
  // Growth is then added to the raised start, so a starting age of 0 counts as 3.
  if (!(start > PhotoPlant::kMinAge)) start = PhotoPlant::kMinAge;
  float now = std::min(start + growth, matureAge);
  if (!(now > PhotoPlant::kMinAge)) now = PhotoPlant::kMinAge;
  return now / start;
}

PhotoPlant::PhotoPlant(int id, uint32_t serial) : PhotoShape(id, serial) {
  // This subscription is what brings growth changes to OnNotify; a plant made while there is no
  // scene does not subscribe here.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

PhotoPlant::~PhotoPlant() = default;

void PhotoPlant::OnNotify(Control* sender, int code, void* data, int size) {
  if (code == MakeNotifyCode(kClassScene, Scene::kEventGrowthChanged)) {
    Rebuild();
    // Rebuild refreshes the panel itself only while IsUpdating() holds, so the event asks for it
    // separately.
    RefreshGrowthFields();
    return;
  }
  PhotoShape::OnNotify(sender, code, data, size);
}

// ---- Keys.

void PhotoPlant::Save(PersistStream& stream) {
  stream.WriteInt("Version", kVersion, kVersion);
  stream.WritePoint3("Pos", position_);
  stream.WriteFloat("SizeX", sizeX_);
  stream.WriteFloat("SizeY", sizeY_);
  stream.WriteFloat("Angle", angle_);
  stream.WriteFloat("StartingAge", startingAge_);
  stream.WriteString("CustCommon", customCommon_, kVersion);
  stream.WriteString("CustBot", customBotanical_, kVersion);
  PhotoShape::Save(stream);
}

void PhotoPlant::Load(PersistStream& stream) {
  int32_t version = 0;
  float legacySize = kUnsetSize;
  stream.ReadInt("Version", version, 0, kVersion);
  stream.ReadPoint3("Pos", position_, Point3(), kVersion);
  // Save writes no "Size" key; it is read only to accept data that holds one size for both
  // directions.
  stream.ReadFloat("Size", legacySize, kUnsetSize, kVersion);
  // The default is the current value, so a missing key leaves the size as it was, which in a new
  // plant is the unset marker.
  stream.ReadFloat("SizeX", sizeX_, sizeX_, kVersion);
  stream.ReadFloat("SizeY", sizeY_, sizeY_, kVersion);
  stream.ReadFloat("Angle", angle_, 0.0f, kVersion);
  stream.ReadFloat("StartingAge", startingAge_, 0.0f, kVersion);
  stream.ReadString("CustCommon", customCommon_, QString(), kVersion);
  stream.ReadString("CustBot", customBotanical_, QString(), kVersion);
  // A single size that is present wins over SizeX and SizeY: 30 sets both to 30.
  if (std::isfinite(legacySize) && std::fabs(legacySize - kUnsetSize) >= kPlantTolerance) {
    sizeX_ = legacySize;
    sizeY_ = legacySize;
  }

  // Damaged numbers read as what a new plant would have.
  if (!std::isfinite(position_.x) || !std::isfinite(position_.z)) position_ = Point3();
  // Plants lie in the photo plane, so the height coordinate is dropped here just as in Move and
  // Rotate.
  position_.y = 0.0f;
  angle_ = PlantFinite(angle_, 0.0f);
  // One damaged size resets both, because Rebuild looks only at sizeX_ to decide whether to choose
  // a new pair.
  if (!std::isfinite(sizeX_) || !std::isfinite(sizeY_)) {
    sizeX_ = kUnsetSize;
    sizeY_ = kUnsetSize;
  }
  startingAge_ = PlantFinite(startingAge_, 0.0f);
  // The mature age is not saved; zero makes the next Rebuild look it up from the picture.
  matureAge_ = 0.0f;

  PhotoShape::Load(stream);
}

// ---- Information.

bool PhotoPlant::GetPlantInfo(QString* common, QString* botanical, QString* zones,
                              QString* category, QString* fileTitle,
                              QString* libraryBotanical) const {
  QString title;
  QString foundBotanical;
  QString foundZones;
  QString foundCategory;
  const bool found = LookupModelInfo(GetTexture(), &title, &foundBotanical, &foundZones, nullptr,
                                     nullptr, &foundCategory);
  // Filled in before the result is checked, so callers get the file title even when the lookup
  // fails.
  if (fileTitle) *fileTitle = title;
  if (!found) {
    for (QString* out : {common, botanical, zones, category, libraryBotanical})
      if (out) out->clear();
    return false;
  }
  // A name typed by the user hides the library's. The library pair is still available through
  // fileTitle and libraryBotanical, which SetProp needs to tell an override from the original.
  if (common) *common = customCommon_.isEmpty() ? title : customCommon_;
  if (botanical) *botanical = customBotanical_.isEmpty() ? foundBotanical : customBotanical_;
  if (zones) *zones = foundZones;
  if (category) *category = foundCategory;
  if (libraryBotanical) *libraryBotanical = foundBotanical;
  return true;
}

float PhotoPlant::GetCurrentAge() const {
  // Not limited by the mature age, unlike the growth factor: a plant mature at 60 months can
  // report 412 here while its drawing stopped growing at 60.
  return std::max(GetPlantGrowth() + startingAge_, kMinAge);
}

QString PhotoPlant::NameLines() const {
  QString common, botanical, title, libraryBotanical;
  GetPlantInfo(&common, &botanical, nullptr, nullptr, &title, &libraryBotanical);
  // Empty names still take up a line, so the position of each name is fixed; SetProp splits the
  // text by the same order.
  return QStringList{common, botanical, title, libraryBotanical}.join(QLatin1Char('\n'));
}

void PhotoPlant::RefreshGrowthFields() {
  // The panel is touched only when this plant is selected and the open panel belongs to this
  // class; otherwise it could be showing something else.
  if (!IsSelected()) return;
  SceneFrame& frame = GetSceneFrame();
  if (!frame.HasPanel() || frame.GetPanelClassId() != kClassId) return;
  frame.RefreshPanelValues();
}

// ---- Growth and geometry.

void PhotoPlant::SetTexture(const QString& path) {
  // Cleared before the base call, so that a rebuild started from there would already look up the
  // new picture's age.
  matureAge_ = 0.0f;
  PhotoShape::SetTexture(path);
}

void PhotoPlant::Rebuild() {
  vertices_.clear();
  indices_.clear();

  if (std::fabs(matureAge_) < kPlantTolerance) {
    // The fallback is stored first, so a failed lookup is remembered too and not repeated at each
    // rebuild. The 12-month minimum below likewise keeps a found age clear of the zero marker.
    matureAge_ = kMissingInfoMatureAge;
    float months = 0.0f;
    if (LookupModelInfo(GetTexture(), nullptr, nullptr, nullptr, &months, nullptr, nullptr) &&
        std::isfinite(months)) {
      matureAge_ = std::max(months, kMinMatureAge);
    }
  }
  // Must follow the mature-age step, which decides the size: 360 months gives 60, 120 and 60 both
  // give 40, and 59 gives 20. The choice is stored, so it is made once.
  if (std::fabs(sizeX_ - kUnsetSize) < kPlantTolerance) {
    const float side = matureAge_ > 120.0f ? 60.0f : matureAge_ >= 60.0f ? 40.0f : 20.0f;
    sizeX_ = side;
    sizeY_ = side;
  }

  const float r = PhotoPlantGrowthFactor(startingAge_, matureAge_, GetPlantGrowth());
  float sx = sizeX_ * r;
  float sy = sizeY_ * r;
  // Keeps the drawn half extents at 1 or more, NaN included, without altering the stored sizes.
  if (!(sx > 1.0f)) sx = 1.0f;
  if (!(sy > 1.0f)) sy = 1.0f;

  // Read from left to right: the quad is lifted onto its bottom edge, scaled, centred, turned,
  // lifted back and placed. With sy = 20 it spans z 0 to 40 and turns about z = 20, so the angle
  // pivots on the picture's middle while position_ marks the middle of the bottom edge of the
  // unturned plant.
  const Matrix4 w = Matrix4::Translation(0.0f, 0.0f, 1.0f) * Matrix4::Scaling(sx, 1.0f, sy) *
                    Matrix4::Translation(0.0f, 0.0f, -sy) * Matrix4::RotationY(angle_) *
                    Matrix4::Translation(0.0f, 0.0f, sy) *
                    Matrix4::Translation(position_.x, position_.y, position_.z);
  const std::vector<Point3> unit = PlantUnitQuad(GetTextureInfo().Aspect());
  SetOutline(w, unit);
  UpdateOutlineAndBounds();

  Point3 corner[4];
  for (int i = 0; i < 4; ++i) corner[i] = TransformCoord(unit[i], w);
  float uL, vT, uR, vB;
  PhotoImageRange(GetTextureInfo(), uL, vT, uR, vB);
  // Pairs an index into the unit quad with its place in the image, since the strip needs the
  // corners in a different order from the outline.
  struct Placed {
    int corner;
    float u, v;
  };
  // Bottom-left, bottom-right, top-left, top-right.
  const Placed order[4] = {{3, uL, vB}, {2, uR, vB}, {0, uL, vT}, {1, uR, vT}};
  vertices_.reserve(4);
  for (const Placed& at : order) {
    PhotoVertex vertex;
    vertex.position = Point3(corner[at.corner].x, 0.0f, corner[at.corner].z);
    vertex.u = IsFlippedHoriz() ? 1.0f - at.u : at.u;
    vertex.v = IsFlippedVert() ? 1.0f - at.v : at.v;
    vertices_.push_back(vertex);
  }
  // The indices 0, 2, 1, 3 zigzag from bottom-left to top-left, then bottom-right to top-right, so
  // the vertex order above must not change on its own.
  indices_ = BuildPhotoGridStrip(2, 2);

  if (IsUpdating()) RefreshGrowthFields();
  UpdateIndex();
}

void PhotoPlant::DrawShape(RenderContext& context) {
  DrawTexturedWithShadow(context, vertices_, indices_);
}

void PhotoPlant::InitAt(const Point3& point, const PropRecordList* defaults) {
  position_ = Point3(point.x, 0.0f, point.z);
  angle_ = 0.0f;
  // Leaves the choice of size to the first rebuild, once the picture and thus the mature age are
  // known.
  sizeX_ = kUnsetSize;
  sizeY_ = kUnsetSize;
  const NewLook look = ReadNewLook(defaults ? *defaults : ClassPropList(), kDefaultPicture);
  InitFromPoints(PlantUnitQuad(look.aspect), std::vector<int32_t>(4, kPointLine), look.picture,
                 look.flipHoriz, look.flipVert, look.shadow);
  // The first rebuild settles the size, growth included, so that the bounds have a height to
  // halve. A click at z = 100 with a picture 40 high moves the position to 80, and the second
  // rebuild draws it there.
  Rebuild();
  // The clicked point becomes the middle of the picture.
  position_.z -= GetBounds().Size().z * 0.5f;
  Rebuild();
}

// ---- Transforms.

void PhotoPlant::GetAnchorPoint(Point3& out) const {
  const BoundingBox bounds = GetBounds();
  out = Point3((bounds.min.x + bounds.max.x) * 0.5f, bounds.min.y, bounds.min.z);
}

// Gives the stored sizes without growth. Scaling that starts from these values therefore does not
// work the growth factor into the stored size.
void PhotoPlant::GetScale(Point3& out) const { out = Point3(sizeX_, 1.0f, sizeY_); }

void PhotoPlant::ReloadModel(const QString& path) {
  // The comparison is made on the relative form and ignores case, so the incoming path has to be
  // relative as well. Setting the same texture again also clears the mature age, so the picture's
  // information is read anew.
  const QString stored = MakeEntryPathRelative(GetTexture());
  if (!stored.isEmpty() && stored.compare(path, Qt::CaseInsensitive) == 0) SetTexture(stored);
}

void PhotoPlant::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  // Computed from the anchor rather than added to the current position, so repeated calls during
  // one drag do not accumulate.
  position_ = anchor + offset;
  position_.y = 0.0f;
  Rebuild();
}

void PhotoPlant::Rotate(const Matrix4&, const Point3& pivot, const Point3& startPoint,
                        float startAngle, float angle) {
  // The start point circles the pivot by the whole angle since the start, and angle_ is likewise
  // rebuilt from startAngle, so repeated calls do not add up.
  Point3 p = TransformCoord(startPoint - pivot, Matrix4::RotationY(angle)) + pivot;
  p.y = 0.0f;
  position_ = p;
  angle_ = startAngle + angle;
  Rebuild();
}

void PhotoPlant::Scale(const Matrix4&, const Point3&, const Point3&, const Point3& startScale,
                       const Point3& change) {
  // The change is relative to the starting scale: 0 keeps the size and 0.5 turns 20 into 30. The z
  // component drives sizeY_, the picture's height.
  sizeX_ = startScale.x * (change.x + 1.0f);
  sizeY_ = startScale.z * (change.z + 1.0f);
  Rebuild();
}

// ---- Properties.

void PhotoPlant::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropStartingAge: {
      const float years = ParsePropFloat(text);
      // Text that does not give a finite number leaves the age alone; otherwise years become
      // months, so 3 is stored as 36.
      if (!std::isfinite(years)) return;
      startingAge_ = years * 12.0f;
      Rebuild();
      return;
    }
    case kPropNames: {
      const QStringList lines = text.split(QLatin1Char('\n'));
      // Expects the four lines that NameLines produces and ignores anything else as a whole.
      if (lines.size() != 4) return;
      bool changed = false;
      // An empty line keeps the present override. A line equal to the library name, ignoring case,
      // removes the override so that the library name shows through; other text becomes the
      // override.
      auto take = [&changed](QString& custom, const QString& line, const QString& library) {
        if (line.isEmpty()) return;
        const QString value =
            line.compare(library, Qt::CaseInsensitive) == 0 ? QString() : line;
        if (value != custom) changed = true;
        custom = value;
      };
      take(customCommon_, lines[0], lines[2]);
      take(customBotanical_, lines[1], lines[3]);
      if (changed) Rebuild();
      return;
    }
    default:
      PhotoShape::SetProp(propertyId, text, blocks);
      return;
  }
}

void PhotoPlant::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropStartingAge:
      // Months are rounded to whole years, so 18 months reads as 2; writing that text back would
      // store 24.
      out = platform::CFormat("%d", static_cast<int>(std::lround(startingAge_ / 12.0f)));
      return;
    case kPropNames:
      out = NameLines();
      return;
    default:
      PhotoShape::GetProp(propertyId, out, blocks);
      return;
  }
}

void PhotoPlant::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kEditFormatId, kPlantNameId), kUITitle, QString(),
                        QString()));
  }
  AddShapeRecordsBut(this, list, {kPropShapeGroup, kPropEditPoints, kPropCurveType});
  list.Add(PlantPicker(GetTexture()));

  QString zones;
  GetPlantInfo(nullptr, nullptr, &zones, nullptr, nullptr, nullptr);
  // Only this exact list of zones is shortened; another order or spacing is shown as it stands.
  if (zones.compare(QLatin1String(kPlantAllZones), Qt::CaseInsensitive) == 0)
    zones = QStringLiteral("all");
  const float mature = matureAge_;
  list.Add(PropRecord(kPropInfoGroup, PlantText(kPlantInfoGroupId), kUIGroup, QStringLiteral("1"),
                      GetClassName()));
  list.Add(PropRecord(kPropNames, NameLines(), kUIPlantNames, QString(), QString()));
  list.Add(PropRecord::InitFloat(kPropStartingAge, 0, std::round(startingAge_ / 12.0f), 0, 0.0f,
                                 30.0f, PlantText(kPlantStartingAgeId), 0.0f, 30.0f, 1, 0));
  list.Add(PlantStatic(kPropGrowth, FormatAge(GetPlantGrowth(), kPlantNoAgeCap, false),
                        QStringLiteral("Plant growth")));
  // The mature age goes along as the cap, since GetCurrentAge does not limit the age itself.
  list.Add(PlantStatic(kPropCurrentAge, FormatAge(GetCurrentAge(), mature, true),
                        QStringLiteral("Current age")));
  // The mature age is still 0 before a rebuild has looked it up, so the minimum is applied again
  // for display.
  list.Add(PlantStatic(kPropMatureAge, FormatAge(std::max(mature, kMinMatureAge), kPlantNoAgeCap, true),
                        QStringLiteral("Mature age")));
  list.Add(PlantStatic(kPropZones, zones, PlantText(kPlantZonesId)));
  list.Add(PropRecord(kPropCreateCustom, PlantText(kPlantCreateCustomId), kUIButton, QStringLiteral("%60"),
                      QString()));
}

void PhotoPlant::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  QString common, botanical;
  GetPlantInfo(&common, &botanical, nullptr, nullptr, nullptr, nullptr);
  QString name = common;
  // The botanical name is added only when the option is on and there is one, which avoids a
  // dangling separator.
  if (GetPlantBotanicalNamesInList() && !botanical.isEmpty())
    name += QStringLiteral(" - ") + botanical;
  scene->Materials().AddTextureToMaterialsList(PlantText(kMaterialsPlantsId), name, QString(), 1.0f,
                                               static_cast<int>(ValueKind::Number),
                                               PlantText(kPlantMaterialsUnitId));
}

// Shared by all plants and filled on first use; InitAt reads it when no list is given, so edits
// made to it shape the plants added later.
PropRecordList& PhotoPlant::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropKindTitle, Title(kAddFormatId, kPlantNameId), kUITitle, QString(),
                        QString()));
    AddShapeRecordsBut(nullptr, list, {kPropShapeGroup, kPropCurveType});
    list.Add(PlantPicker(QString::fromLatin1(kDefaultPicture)));
  }
  return list;
}

ControlCreator* GetCreatorPhotoPlant() {
  // The static creator lasts until the program ends, and callers must not delete the pointer.
  static CreatorPhotoPlant creator;
  return &creator;
}
