/*
 * Implements a plant designed by parameters, as a tree and as a shrub variant. One table of rows
 * over TreeParams drives setting, reading, showing, saving and loading the values, and a
 * TreeBodyMaker turns them into the model in held_. Property changes only set needsRebuild_, and
 * the next Update rebuilds; SetPosition and Load build at once. Moving, turning and scaling leave
 * the body as it is and only place it again through UpdateTransform, which also follows the
 * terrain.
 */
#include "objects/plants/treeeditor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "platform/cformat.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr const char* kTreeName = "Tree Designer";
constexpr const char* kShrubName = "Shrub Designer";
constexpr const char* kCategory = "Plants";

// Shared by trees and shrubs, so their models are numbered in one series. It is not saved: a
// loaded editor takes the next free number of the running program.
uint32_t gModelCounter = 0;

// How a parameter is shown.
enum class ParamKind { kLength, kLength1, kNumber, kInteger, kAngle };

// Plain numbers and integers both take the default and look alike here; whether a value is whole
// is decided by the type of the field the row points to.
PropPanel PanelOf(const char* label, ParamKind kind) {
  switch (kind) {
    case ParamKind::kLength: return PropPanel::Number(label, ValueKind::Length);
    case ParamKind::kLength1: return PropPanel::Number(label, ValueKind::Length, 1);
    case ParamKind::kAngle: return PropPanel::Number(label, ValueKind::Angle);
    default: return PropPanel::Number(label);
  }
}

using Row = PropRow<TreeParams>;

// A numeric parameter: its panel range only holds a value finite; a
// missing one reads as 0 (a number that is not finite too).
template <class V>
Row Param(int id, const char* key, const char* label, ParamKind kind, float minimum,
          float maximum, V TreeParams::*field) {
  return Row::Field(id, key, field)
      .Limits(PropFinite(minimum, maximum))
      .Panel(PanelOf(label, kind))
      .Missing(PropMissing::kZero);
}
Row F(int id, const char* key, const char* label, ParamKind kind, float minimum, float maximum,
      float TreeParams::*field) {
  return Param(id, key, label, kind, minimum, maximum, field);
}
Row I(int id, const char* key, const char* label, float minimum, float maximum,
      int TreeParams::*field) {
  return Param(id, key, label, ParamKind::kInteger, minimum, maximum, field);
}
// A resource: saved as a path, shown by its picker.
Row R(int id, const char* key, QString TreeParams::*field) {
  // Has no panel of its own, because AddParamRecords adds the picker with the folders and class id
  // its caller passes.
  return Row::Field(id, key, field).Path().Missing(PropMissing::kZero);
}

PropRecord GroupRecord(int id, const char* label, const QString& className) {
  return PropRecord(id, QString::fromLatin1(label), kUIGroup, QStringLiteral("1"), className);
}

PropRecord Picker(int id, const QString& value, int type, const char* label, const char* folders,
                  int classId) {
  return PropRecord::InitPicker(id, value, type, QString::fromLatin1(label),
                                QString::fromLatin1(folders), QString::fromLatin1(kCategory),
                                classId, 0);
}

// With "Edit %s" and the tree's name this gives "Edit Tree Designer"; with no resource string it
// gives the bare name. The marker is replaced as text, so other percent signs in the string stay
// as they are.
QString Title(int formatId, const char* name) {
  const QString format = GetResourceStringLine(0, formatId);
  QString title = format.isEmpty() ? QStringLiteral("%s") : format;
  return title.replace(QLatin1String("%s"), QString::fromLatin1(name));
}

// A typed number as it reads (one that is not finite leaves the value);
// an integer as it reads, wrapped to 32 bits.
float ParsedFloat(const QString& text, float) {
  return static_cast<float>(platform::ParseCDouble(text));
}

int ParsedInt(const QString& text) { return static_cast<int>(platform::ParseCInteger(text)); }

// Sets the three resources only; the numbers keep what TreeParams starts with. The constructors
// and the class lists both use it, so a new object and the default panel begin with the same
// resources.
void SetDefaultResources(TreeParams& params, const char* tex, const char* branch,
                         const char* foliage) {
  params.trunkTexture = QString::fromLatin1(tex);
  params.branchModel = QString::fromLatin1(branch);
  params.foliageModel = QString::fromLatin1(foliage);
}

}  // namespace

TreeBodyMaker::~TreeBodyMaker() = default;

// ---- TreeEditor.

TreeEditor::TreeEditor(int id, uint32_t serial) : Object(id, serial), modelNumber_(++gModelCounter) {
  SetFlags(kObjectCanListMaterials | kObjectTypeCapability, false);
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
  SetDefaultResources(params_, kDefaultTrunkTex, kDefaultBranchModel, kDefaultFoliageModel);
}

TreeEditor::~TreeEditor() { held_.Release(); }

QString TreeEditor::GetModelName() const {
  // The number is taken once, at construction, so a body that is built again keeps its model name.
  return platform::CFormat("%s%u", ModelPrefix(), modelNumber_);
}

// Generate comes through here to get a maker and a model under this object's name. The methods
// that only place or read the body ask held_.Live() instead and manage without one when it gives
// null.
TreeBodyMaker* TreeEditor::CurrentMaker() { return held_.Take(GetModelName()); }

PanelRequest TreeEditor::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassTreeEditor, selection);
}

void TreeEditor::Update() {
  // Any number of property changes between two updates costs a single rebuild. The flag is cleared
  // only after Generate has run.
  if (needsRebuild_) {
    Generate();
    needsRebuild_ = false;
  }
  if (HasFlags(kObjectTerrainChanged)) UpdateTransform();
}

void TreeEditor::SetPosition(const Point3& point) {
  // A coordinate that is not finite does not reach pos_; the old position stands in for it.
  pos_ = FiniteOr(point, pos_);
  Generate();
  // The body was just built with the current parameters, so a rebuild still pending from SetProp
  // would only repeat the work.
  needsRebuild_ = false;
}

// Builds the body from params_ and has the maker fill the ring centres and radii that go with it.
// The count goes up even when there is no maker.
void TreeEditor::Generate() {
  ++generateCount_;
  if (TreeBodyMaker* maker = CurrentMaker()) {
    maker->Generate(*held_.Get(), params_, ringCentres_, ringRadii_);
  } else {
    // Without a maker no body matches the rings, so those of an earlier body must not stay behind.
    ringCentres_.clear();
    ringRadii_.clear();
  }
  // A new body has not been placed yet, so this has to follow the build.
  UpdateTransform();
}

// Derives the placement afresh from pos_, angle_ and the ground, so calling it again adds nothing
// up. The height comes from the terrain and not from pos_.y. The rotation is set before the
// translation, so the plant turns about its own base.
void TreeEditor::UpdateTransform() {
  const float ground = GroundHeightUnder(*this, pos_);
  Matrix4 m = Matrix4::RotationY(-angle_);
  m.AddTranslationXYZ(pos_.x, ground, pos_.z);
  // Stored even without a live maker, because GetBounds falls back on it.
  root_ = m;
  if (TreeBodyMaker* maker = held_.Live()) maker->Place(*held_.Get(), root_);
  // Comes last, when GetBounds already answers for the new place.
  UpdateIndex();
}

Model* TreeEditor::GetModel() const {
  // The model is handed out only while its maker is live; otherwise the caller gets null and has
  // to expect it.
  return held_.Live() != nullptr ? held_.Get() : nullptr;
}

void TreeEditor::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (TreeBodyMaker* maker = held_.Live()) maker->Pick(*held_.Get(), context, *this);
}

// Returns false and leaves the rectangle untouched when there is no live maker.
bool TreeEditor::GetScreenRect(ScreenRect& out, int) {
  TreeBodyMaker* maker = held_.Live();
  return maker != nullptr && maker->GetScreenRect(*held_.Get(), out);
}

BoundingBox TreeEditor::GetBounds() const {
  BoundingBox box;
  if (TreeBodyMaker* maker = held_.Live(); maker && maker->GetBounds(*held_.Get(), box)) {
    return box;
  }
  // With no body, or one without bounds, the box shrinks to the plant's base: a root at (120, 6,
  // 240) gives that point as both corners.
  const Point3 base = root_.GetTranslation();
  return BoundingBox(base, base);
}

// Like the two lightmap methods below, this does nothing without a live maker, so the list comes
// back as it was.
void TreeEditor::CollectResources(std::vector<Resource*>& list) {
  if (TreeBodyMaker* maker = held_.Live()) maker->CollectResources(*held_.Get(), list);
}

void TreeEditor::AddToLightmap(LMapMgr& builder) {
  if (TreeBodyMaker* maker = held_.Live()) maker->AddToLightmap(*held_.Get(), builder);
}

void TreeEditor::ClearLightmaps() {
  if (TreeBodyMaker* maker = held_.Live()) maker->ClearLightmaps(*held_.Get());
}

void TreeEditor::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  // Starts from the anchor and not from pos_, so repeated calls during one drag do not add up: an
  // anchor x of 100 and an offset of 24 give 124 however often they are sent.
  const Point3 moved = anchor + offset;
  // Each coordinate is checked on its own, so a bad x keeps the old x while z still moves. The y
  // is set to 0, as the ground gives the height.
  pos_ = Point3(FiniteOr(moved.x, pos_.x), 0.0f, FiniteOr(moved.z, pos_.z));
  UpdateTransform();
}

// Works from the position and angle at the start of the turn, so each call replaces the result of
// the one before.
void TreeEditor::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                        float startAngle, float angle) {
  const Point3 turned = PlanTurnedAbout(centre, startPosition, angle);
  pos_ = Point3(FiniteOr(turned.x, pos_.x), 0.0f, FiniteOr(turned.z, pos_.z));
  // The turn is subtracted: a start of 1.5 and a turn of 0.5 give 1.0. UpdateTransform negates
  // angle_ again when it builds the matrix, so the two signs have to be changed together.
  angle_ = FiniteOr(startAngle - angle, angle_);
  UpdateTransform();
}

// Scales only the distance of the plant from the centre. The parameters are not touched, so the
// plant keeps its size and needs no rebuild.
void TreeEditor::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                       const Point3&, const Point3& addedScale) {
  const Point3 scaled = PlanScaledAbout(centre, startPosition, addedScale);
  pos_.x = FiniteOr(scaled.x, pos_.x);
  pos_.z = FiniteOr(scaled.z, pos_.z);
  UpdateTransform();
}

// ---- Properties.

const PropTable<TreeParams>& TreeEditor::Props() {
  using P = TreeParams;
  using K = ParamKind;
  // In id order, which is the file's; the groups (3, 12, 32) come between
  // them where their ids fall.
  static const PropTable<TreeParams> table(
      {R(kPropTrunkTex, "TrunkTex", &P::trunkTexture),
       F(5, "TrunkHeight", "Height", K::kLength, 1, 1200, &P::trunkHeight),
       F(6, "TrunkTopDiam", "Top diameter", K::kLength, 0.25f, 36, &P::trunkTopDiam),
       F(7, "TrunkBotDiam", "Bottom diameter", K::kLength, 0.25f, 36, &P::trunkBotDiam),
       F(8, "TrunkCurveFactor", "Curve factor", K::kNumber, 0, 100, &P::trunkCurveFactor),
       I(9, "TrunkNumSegs", "# segments", 1, 60, &P::trunkNumSegs),
       I(10, "TrunkNumSides", "# sides", 5, 16, &P::trunkNumSides),
       I(11, "TrunkSeed", "Random seed", 0, 32767, &P::trunkSeed),
       R(kPropBranchModel, "BranchModel", &P::branchModel),
       I(14, "NumBranches", "# branches", 1, 60, &P::numBranches),
       F(15, "BranchStartHeight", "Start height", K::kLength, 0, 120, &P::branchStartHeight),
       F(16, "BranchEndHeight", "End height", K::kLength, 0, 1200, &P::branchEndHeight),
       F(17, "BranchSpacingDist", "Spacing distance", K::kLength1, 0, 24, &P::branchSpacingDist),
       F(18, "BranchSpacingAngle", "Spacing angle", K::kAngle, 0, 180, &P::branchSpacingAngle),
       F(19, "BranchMinScaleTop", "Min scale top", K::kNumber, 5, 300, &P::branchMinScaleTop),
       F(20, "BranchMaxScaleTop", "Max scale top", K::kNumber, 5, 300, &P::branchMaxScaleTop),
       F(21, "BranchMinScaleBottom", "Min scale bottom", K::kNumber, 5, 300,
         &P::branchMinScaleBottom),
       F(22, "BranchMaxScaleBottom", "Max scale bottom", K::kNumber, 5, 300,
         &P::branchMaxScaleBottom),
       F(23, "BranchMinTiltTop", "Min tilt top", K::kAngle, -85, 80, &P::branchMinTiltTop),
       F(24, "BranchMaxTiltTop", "Max tilt top", K::kAngle, -85, 80, &P::branchMaxTiltTop),
       F(25, "BranchMinTiltBottom", "Min tilt bottom", K::kAngle, -85, 80, &P::branchMinTiltBottom),
       F(26, "BranchMaxTiltBottom", "Max tilt bottom", K::kAngle, -85, 80, &P::branchMaxTiltBottom),
       F(27, "BranchMinRollTop", "Min roll top", K::kAngle, -360, 360, &P::branchMinRollTop),
       F(28, "BranchMaxRollTop", "Max roll top", K::kAngle, -360, 360, &P::branchMaxRollTop),
       F(29, "BranchMinRollBottom", "Min roll bottom", K::kAngle, -360, 360,
         &P::branchMinRollBottom),
       F(30, "BranchMaxRollBottom", "Max roll bottom", K::kAngle, -360, 360,
         &P::branchMaxRollBottom),
       I(31, "BranchSeed", "Random seed", 0, 32767, &P::branchSeed),
       R(kPropFoliageModel, "FoliageModel", &P::foliageModel),
       I(34, "FoliageMinTop", "Min foliage top", 0, 99, &P::foliageMinTop),
       I(35, "FoliageMaxTop", "Max foliage top", 0, 99, &P::foliageMaxTop),
       I(36, "FoliageMinBottom", "Min foliage bottom", 0, 99, &P::foliageMinBottom),
       I(37, "FoliageMaxBottom", "Max foliage bottom", 0, 99, &P::foliageMaxBottom),
       F(38, "FoliageMinTiltTop", "Min tilt top", K::kAngle, -80, 80, &P::foliageMinTiltTop),
       F(39, "FoliageMaxTiltTop", "Max tilt top", K::kAngle, -80, 80, &P::foliageMaxTiltTop),
       F(40, "FoliageMinTiltBottom", "Min tilt bottom", K::kAngle, -80, 80,
         &P::foliageMinTiltBottom),
       F(41, "FoliageMaxTiltBottom", "Max tilt bottom", K::kAngle, -80, 80,
         &P::foliageMaxTiltBottom),
       F(42, "FoliageMinRollTop", "Min roll top", K::kAngle, -360, 360, &P::foliageMinRollTop),
       F(43, "FoliageMaxRollTop", "Max roll top", K::kAngle, -360, 360, &P::foliageMaxRollTop),
       F(44, "FoliageMinRollBottom", "Min roll bottom", K::kAngle, -360, 360,
         &P::foliageMinRollBottom),
       F(45, "FoliageMaxRollBottom", "Max roll bottom", K::kAngle, -360, 360,
         &P::foliageMaxRollBottom),
       F(46, "FoliageMinScaleTop", "Min scale top", K::kNumber, 5, 300, &P::foliageMinScaleTop),
       F(47, "FoliageMaxScaleTop", "Max scale top", K::kNumber, 5, 300, &P::foliageMaxScaleTop),
       F(48, "FoliageMinScaleBottom", "Min scale bottom", K::kNumber, 5, 300,
         &P::foliageMinScaleBottom),
       F(49, "FoliageMaxScaleBottom", "Max scale bottom", K::kNumber, 5, 300,
         &P::foliageMaxScaleBottom),
       I(50, "FoliageSeed", "Random seed", 0, 32767, &P::foliageSeed)},
      {}, {.number = ParsedFloat, .integer = ParsedInt});
  // Built on the first call and shared from then on. The rows hold pointers to members and not to
  // values, so the one table serves any TreeParams, including the local defaults in the
  // ClassPropList methods.
  return table;
}

void TreeEditor::SetProp(int propertyId, const QString& text, const BlobList*) {
  // Titles and groups change nothing.
  if (Props().Set(params_, propertyId, text)) needsRebuild_ = true;
}

void TreeEditor::GetProp(int propertyId, QString& out, BlobList*) const {
  // Reads params_ directly, so a value just set is returned even before the body has been rebuilt.
  Props().Get(params_, propertyId, out);
}

void TreeEditor::AddTitle(PropRecordList& list) const {
  list.Add(PropRecord(kPropTitle, Title(kEditFormatId, kTreeName), kUITitle, QString(),
                      QString()));
}

// Adds three sections, each a group heading, a resource picker and a range of table rows. The
// values come in as an argument and not from params_, so that the class lists can show defaults
// without an editor object.
void TreeEditor::AddParamRecords(PropRecordList& list, const TreeParams& params,
                                 const char* texFolders, const char* branchFolders,
                                 const char* foliageFolders, int classId) {
  const QString className = ClassNameOf(classId);
  list.Add(GroupRecord(kPropTrunkGroup, "Trunk", className));
  list.Add(Picker(kPropTrunkTex, params.trunkTexture, kUITexture, "Material", texFolders,
                  classId));
  // The range starts after the texture's row, whose picker was just added by hand; the branch and
  // foliage ranges leave out their model rows in the same way.
  Props().AddRecords(params, list, kPropTrunkHeight, kPropTrunkSeed);
  list.Add(GroupRecord(kPropBranchGroup, "Branches", className));
  list.Add(Picker(kPropBranchModel, params.branchModel, kUIModel, "Model", branchFolders,
                  classId));
  Props().AddRecords(params, list, kPropNumBranches, kPropBranchSeed);
  list.Add(GroupRecord(kPropFoliageGroup, "Foliage", className));
  list.Add(Picker(kPropFoliageModel, params.foliageModel, kUIModel, "Model", foliageFolders,
                  classId));
  Props().AddRecords(params, list, kPropFoliageMinTop, kPropFoliageSeed);
}

void TreeEditor::GetProps(PropRecordList& list) {
  // A list that already holds records gets no second title, only the parameters.
  if (list.IsEmpty()) AddTitle(list);
  AddParamRecords(list, params_, TrunkTexFolders(), BranchFolders(), FoliageFolders(),
                  GetClassId());
}

void TreeEditor::ApplyDefaults(const PropRecordList& defaults) {
  // Read as the list reads its values; a number that is not finite keeps
  // the value.
  for (const Row& row : Props().Rows()) {
    // The row's member pointer has one of several types, and the type picks the matching getter at
    // compile time. Each getter is given the current value as its fallback, so an id missing from
    // the list leaves the parameter as it is.
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, QString TreeParams::*>) {
            params_.*member = defaults.GetString(row.id, params_.*member);
          } else if constexpr (std::is_same_v<M, int32_t TreeParams::*>) {
            params_.*member = defaults.GetInt(row.id, params_.*member);
          } else if constexpr (std::is_same_v<M, float TreeParams::*>) {
            params_.*member =
                FiniteOr(defaults.GetFloat(row.id, params_.*member), params_.*member);
          }
        },
        row.member);
  }
  // Set whether or not a value differed, unlike in SetProp.
  needsRebuild_ = true;
}

// Writes the position, angle and parameters but not the body or its rings, which Load builds again
// from them.
void TreeEditor::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePoint3("Pos", pos_);
  stream.WriteFloat("Angle", angle_);
  Props().Save(params_, stream);
  // Marks the angle as having the present direction. Without it Load would turn the plant the
  // other way each time the design is opened.
  stream.WriteInt("Version", kFileVersion);
}

void TreeEditor::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadPoint3("Pos", pos_, Point3());
  stream.ReadFloat("Angle", angle_, 0.0f);
  Props().Load(params_, stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // Unlike in the editing methods, a value that is not finite falls back to the origin or to 0 and
  // not to what the object held before.
  pos_ = FiniteOr(pos_, Point3());
  angle_ = FiniteOr(angle_, 0.0f);
  // Designs written before the version key turned the other way.
  if (version < kFileVersion) angle_ = -angle_;
  // Builds at once, so the body and its bounds are there when Load returns, without waiting for
  // Update.
  Generate();
  needsRebuild_ = false;
}

// Filled on the first call and returned by reference afterwards, so what a caller changes in it
// lasts for the rest of the run. If it is emptied, the next call fills it with the built-in
// defaults again.
PropRecordList& TreeEditor::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kAddFormatId, kTreeName), kUITitle, QString(),
                        QString()));
    TreeParams defaults;
    SetDefaultResources(defaults, kDefaultTrunkTex, kDefaultBranchModel, kDefaultFoliageModel);
    AddParamRecords(list, defaults, kTrunkTexFolders, kBranchFolders, kFoliageFolders,
                    kClassTreeEditor);
  }
  return list;
}

// ---- ShrubEditor.

ShrubEditor::ShrubEditor(int id, uint32_t serial) : TreeEditor(id, serial) {
  // The base constructor has already set the tree's resources. Setting them again here makes the
  // names resolve in ShrubEditor, which picks up any constants it declares for itself.
  SetDefaultResources(params_, kDefaultTrunkTex, kDefaultBranchModel, kDefaultFoliageModel);
}

// Uses a title id and a name of its own, so a shrub's panel can be told from a tree's although the
// parameters below it are the same.
void ShrubEditor::AddTitle(PropRecordList& list) const {
  list.Add(PropRecord(kPropShrubTitle, Title(kEditFormatId, kShrubName), kUITitle, QString(),
                      QString()));
}

PropRecordList& ShrubEditor::ClassPropList() {
  // A separate list from the tree's, so defaults changed for one do not show up in the other. Its
  // groups and pickers carry the shrub's class id.
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropShrubTitle, Title(kAddFormatId, kShrubName), kUITitle, QString(),
                        QString()));
    TreeParams defaults;
    SetDefaultResources(defaults, kDefaultTrunkTex, kDefaultBranchModel, kDefaultFoliageModel);
    AddParamRecords(list, defaults, kTrunkTexFolders, kBranchFolders, kFoliageFolders,
                    kClassShrubEditor);
  }
  return list;
}

// ---- Creators.

ControlCreator* GetCreatorTreeEditor() {
  // Constructed on the first call and kept until the program ends. The function owns it, so
  // callers must not delete the pointer; the shrub's creator below works the same way.
  static CreatorTreeEditor creator;
  return &creator;
}

ControlCreator* GetCreatorShrubEditor() {
  static CreatorShrubEditor creator;
  return &creator;
}
