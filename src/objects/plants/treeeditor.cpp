#include "objects/plants/treeeditor.h"

#include <algorithm>
#include <cmath>

#include "core/geomobj.h"
#include "core/persist.h"
#include "core/proprecord.h"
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

uint32_t gModelCounter = 0;

// How a parameter is shown and parsed.
enum class ParamKind { kLength, kLength1, kNumber, kInteger, kAngle };

// One numeric parameter: its id, key, label, kind, panel range and field.
struct ParamRow {
  int id;
  const char* key;
  const char* label;
  ParamKind kind;
  float minimum;
  float maximum;
  float TreeParams::*floatField;
  int TreeParams::*intField;
};

constexpr ParamRow F(int id, const char* key, const char* label, ParamKind kind, float minimum,
                     float maximum, float TreeParams::*field) {
  return {id, key, label, kind, minimum, maximum, field, nullptr};
}
constexpr ParamRow I(int id, const char* key, const char* label, float minimum, float maximum,
                     int TreeParams::*field) {
  return {id, key, label, ParamKind::kInteger, minimum, maximum, nullptr, field};
}

using P = TreeParams;
using K = ParamKind;

// In id order; the groups and pickers (3, 4, 12, 13, 32, 33) come between
// them where their ids fall.
constexpr ParamRow kTrunkRows[] = {
    F(5, "TrunkHeight", "Height", K::kLength, 1, 1200, &P::trunkHeight),
    F(6, "TrunkTopDiam", "Top diameter", K::kLength, 0.25f, 36, &P::trunkTopDiam),
    F(7, "TrunkBotDiam", "Bottom diameter", K::kLength, 0.25f, 36, &P::trunkBotDiam),
    F(8, "TrunkCurveFactor", "Curve factor", K::kNumber, 0, 100, &P::trunkCurveFactor),
    I(9, "TrunkNumSegs", "# segments", 1, 60, &P::trunkNumSegs),
    I(10, "TrunkNumSides", "# sides", 5, 16, &P::trunkNumSides),
    I(11, "TrunkSeed", "Random seed", 0, 32767, &P::trunkSeed),
};

constexpr ParamRow kBranchRows[] = {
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
};

constexpr ParamRow kFoliageRows[] = {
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
    I(50, "FoliageSeed", "Random seed", 0, 32767, &P::foliageSeed),
};

template <typename Visit>
void ForEachRow(Visit visit) {
  for (const ParamRow& row : kTrunkRows) visit(row);
  for (const ParamRow& row : kBranchRows) visit(row);
  for (const ParamRow& row : kFoliageRows) visit(row);
}

const ParamRow* FindRow(int id) {
  const ParamRow* found = nullptr;
  ForEachRow([&](const ParamRow& row) {
    if (row.id == id) found = &row;
  });
  return found;
}

PropRecord RowRecord(const ParamRow& row, const TreeParams& params) {
  const QString label = QString::fromLatin1(row.label);
  if (row.intField) {
    return PropRecord::InitIntNumber(row.id, params.*row.intField,
                                     static_cast<int32_t>(row.minimum),
                                     static_cast<int32_t>(row.maximum), label,
                                     kPropIntNoSelection, kPropIntNoValue);
  }
  ValueKind kind = ValueKind::Number;
  int decimals = 0;
  switch (row.kind) {
    case K::kLength: kind = ValueKind::Length; break;
    case K::kLength1: kind = ValueKind::Length; decimals = 1; break;
    case K::kAngle: kind = ValueKind::Angle; break;
    default: break;
  }
  return PropRecord::InitFloat(row.id, static_cast<int>(kind), params.*row.floatField, decimals,
                               row.minimum, row.maximum, label, kPropNoSelection, kPropNoValue,
                               1, 0);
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

QString Title(int formatId, const char* name) {
  const QString format = GetResourceStringLine(0, formatId);
  QString title = format.isEmpty() ? QStringLiteral("%s") : format;
  return title.replace(QLatin1String("%s"), QString::fromLatin1(name));
}

// A parsed float, or the current value when the text is not a number.
float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

int ParsedInt(const QString& text) { return static_cast<int>(platform::ParseCInteger(text)); }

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
  return platform::CFormat("%s%u", ModelPrefix(), modelNumber_);
}

TreeBodyMaker* TreeEditor::CurrentMaker() { return held_.Take(GetModelName()); }

PanelRequest TreeEditor::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassTreeEditor, selection);
}

void TreeEditor::Update() {
  if (needsRebuild_) {
    Generate();
    needsRebuild_ = false;
  }
  if (HasFlags(kObjectTerrainChanged)) UpdateTransform();
}

void TreeEditor::SetPosition(const Point3& point) {
  pos_ = FiniteOr(point, pos_);
  Generate();
  needsRebuild_ = false;
}

void TreeEditor::Generate() {
  ++generateCount_;
  if (TreeBodyMaker* maker = CurrentMaker()) {
    maker->Generate(*held_.Get(), params_, ringCentres_, ringRadii_);
  } else {
    ringCentres_.clear();
    ringRadii_.clear();
  }
  UpdateTransform();
}

void TreeEditor::UpdateTransform() {
  const float ground = GroundHeightUnder(*this, pos_);
  Matrix4 m = Matrix4::RotationY(-angle_);
  m.AddTranslationXYZ(pos_.x, ground, pos_.z);
  root_ = m;
  if (TreeBodyMaker* maker = held_.Live()) maker->Place(*held_.Get(), root_);
  UpdateIndex();
}

Model* TreeEditor::GetModel() const {
  return held_.Live() != nullptr ? held_.Get() : nullptr;
}

void TreeEditor::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (TreeBodyMaker* maker = held_.Live()) maker->Pick(*held_.Get(), context, *this);
}

bool TreeEditor::GetScreenRect(ScreenRect& out, int) {
  TreeBodyMaker* maker = held_.Live();
  return maker != nullptr && maker->GetScreenRect(*held_.Get(), out);
}

BoundingBox TreeEditor::GetBounds() const {
  BoundingBox box;
  if (TreeBodyMaker* maker = held_.Live(); maker && maker->GetBounds(*held_.Get(), box)) {
    return box;
  }
  const Point3 base = root_.GetTranslation();
  return BoundingBox(base, base);
}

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
  const Point3 moved = anchor + offset;
  pos_ = Point3(FiniteOr(moved.x, pos_.x), 0.0f, FiniteOr(moved.z, pos_.z));
  UpdateTransform();
}

void TreeEditor::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                        float startAngle, float angle) {
  const Point3 turned = PlanTurnedAbout(centre, startPosition, angle);
  pos_ = Point3(FiniteOr(turned.x, pos_.x), 0.0f, FiniteOr(turned.z, pos_.z));
  angle_ = FiniteOr(startAngle - angle, angle_);
  UpdateTransform();
}

void TreeEditor::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                       const Point3&, const Point3& addedScale) {
  const Point3 scaled = PlanScaledAbout(centre, startPosition, addedScale);
  pos_.x = FiniteOr(scaled.x, pos_.x);
  pos_.z = FiniteOr(scaled.z, pos_.z);
  UpdateTransform();
}

void TreeEditor::SetProp(int propertyId, const QString& text, const BlobList*) {
  switch (propertyId) {
    case kPropTrunkTex: params_.trunkTexture = text; break;
    case kPropBranchModel: params_.branchModel = text; break;
    case kPropFoliageModel: params_.foliageModel = text; break;
    default: {
      const ParamRow* row = FindRow(propertyId);
      if (row == nullptr) return;  // titles and groups change nothing
      if (row->intField) {
        params_.*row->intField = ParsedInt(text);
      } else {
        params_.*row->floatField = ParsedFloat(text, params_.*row->floatField);
      }
      break;
    }
  }
  needsRebuild_ = true;
}

void TreeEditor::GetProp(int propertyId, QString& out, BlobList*) const {
  switch (propertyId) {
    case kPropTrunkTex: out = params_.trunkTexture; return;
    case kPropBranchModel: out = params_.branchModel; return;
    case kPropFoliageModel: out = params_.foliageModel; return;
    default: break;
  }
  if (const ParamRow* row = FindRow(propertyId)) {
    out = row->intField ? platform::CFormat("%d", params_.*row->intField)
                        : platform::CFormat("%f", params_.*row->floatField);
  }
}

void TreeEditor::AddTitle(PropRecordList& list) const {
  list.Add(PropRecord(kPropTitle, Title(kEditFormatId, kTreeName), kUITitle, QString(),
                      QString()));
}

void TreeEditor::AddParamRecords(PropRecordList& list, const TreeParams& params,
                                 const char* texFolders, const char* branchFolders,
                                 const char* foliageFolders, int classId) {
  const QString className = ClassNameOf(classId);
  list.Add(GroupRecord(kPropTrunkGroup, "Trunk", className));
  list.Add(Picker(kPropTrunkTex, params.trunkTexture, kUITexture, "Material", texFolders,
                  classId));
  for (const ParamRow& row : kTrunkRows) list.Add(RowRecord(row, params));
  list.Add(GroupRecord(kPropBranchGroup, "Branches", className));
  list.Add(Picker(kPropBranchModel, params.branchModel, kUIModel, "Model", branchFolders,
                  classId));
  for (const ParamRow& row : kBranchRows) list.Add(RowRecord(row, params));
  list.Add(GroupRecord(kPropFoliageGroup, "Foliage", className));
  list.Add(Picker(kPropFoliageModel, params.foliageModel, kUIModel, "Model", foliageFolders,
                  classId));
  for (const ParamRow& row : kFoliageRows) list.Add(RowRecord(row, params));
}

void TreeEditor::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) AddTitle(list);
  AddParamRecords(list, params_, TrunkTexFolders(), BranchFolders(), FoliageFolders(),
                  GetClassId());
}

void TreeEditor::ApplyDefaults(const PropRecordList& defaults) {
  params_.trunkTexture = defaults.GetString(kPropTrunkTex, params_.trunkTexture);
  params_.branchModel = defaults.GetString(kPropBranchModel, params_.branchModel);
  params_.foliageModel = defaults.GetString(kPropFoliageModel, params_.foliageModel);
  ForEachRow([&](const ParamRow& row) {
    if (row.intField) {
      params_.*row.intField = defaults.GetInt(row.id, params_.*row.intField);
    } else {
      params_.*row.floatField =
          FiniteOr(defaults.GetFloat(row.id, params_.*row.floatField), params_.*row.floatField);
    }
  });
  needsRebuild_ = true;
}

void TreeEditor::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePoint3("Pos", pos_);
  stream.WriteFloat("Angle", angle_);
  stream.WritePath("TrunkTex", params_.trunkTexture);
  auto write = [&](const ParamRow& row) {
    if (row.intField) {
      stream.WriteInt(row.key, params_.*row.intField);
    } else {
      stream.WriteFloat(row.key, params_.*row.floatField);
    }
  };
  for (const ParamRow& row : kTrunkRows) write(row);
  stream.WritePath("BranchModel", params_.branchModel);
  for (const ParamRow& row : kBranchRows) write(row);
  stream.WritePath("FoliageModel", params_.foliageModel);
  for (const ParamRow& row : kFoliageRows) write(row);
  stream.WriteInt("Version", kFileVersion);
}

void TreeEditor::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadPoint3("Pos", pos_, Point3());
  stream.ReadFloat("Angle", angle_, 0.0f);
  stream.ReadPath("TrunkTex", params_.trunkTexture, QString());
  auto read = [&](const ParamRow& row) {
    if (row.intField) {
      int32_t value = 0;
      stream.ReadInt(row.key, value, 0);
      params_.*row.intField = value;
    } else {
      float value = 0.0f;
      stream.ReadFloat(row.key, value, 0.0f);
      params_.*row.floatField = std::isfinite(value) ? value : 0.0f;
    }
  };
  for (const ParamRow& row : kTrunkRows) read(row);
  stream.ReadPath("BranchModel", params_.branchModel, QString());
  for (const ParamRow& row : kBranchRows) read(row);
  stream.ReadPath("FoliageModel", params_.foliageModel, QString());
  for (const ParamRow& row : kFoliageRows) read(row);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  pos_ = FiniteOr(pos_, Point3());
  angle_ = FiniteOr(angle_, 0.0f);
  // Designs written before the version key turned the other way.
  if (version < kFileVersion) angle_ = -angle_;
  Generate();
  needsRebuild_ = false;
}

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
  SetDefaultResources(params_, kDefaultTrunkTex, kDefaultBranchModel, kDefaultFoliageModel);
}

void ShrubEditor::AddTitle(PropRecordList& list) const {
  list.Add(PropRecord(kPropShrubTitle, Title(kEditFormatId, kShrubName), kUITitle, QString(),
                      QString()));
}

PropRecordList& ShrubEditor::ClassPropList() {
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

void CreatorTreeEditor::BuildPropList() {
  RegisterDefaultProps(kClassTreeEditor, &TreeEditor::ClassPropList());
}

void CreatorShrubEditor::BuildPropList() {
  RegisterDefaultProps(kClassShrubEditor, &ShrubEditor::ClassPropList());
}

ControlCreator* GetCreatorTreeEditor() {
  static CreatorTreeEditor creator;
  return &creator;
}

ControlCreator* GetCreatorShrubEditor() {
  static CreatorShrubEditor creator;
  return &creator;
}
