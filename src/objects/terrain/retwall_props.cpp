// The retaining wall's property records, its edits and the add tool's
// default-property list.

#include <cmath>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "objects/builders/pointtexts.h"
#include "objects/terrain/retwall.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";
constexpr const char* kCornerItems = "Corner type,Miter,Square Left,Square Right";

QString WallName() { return QStringLiteral("Retaining Wall"); }

QString Formatted(int formatId) {
  QString format = platform::LoadString(formatId);
  return format.replace(QLatin1String("%s"), WallName());
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, label, sliderMinimum, sliderMaximum, 1, 0);
}

PropRecord Group(int id, const QString& label, bool open) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"),
                    QStringLiteral("RetWall"));
}

PropRecord Checkbox(int id, bool value, const QString& label) {
  return PropRecord::InitInt(id, value ? 1 : 0, label, kUICheckbox, QString(), 0);
}

// The common index of the points, the sentinels for none and for mixed.
int32_t CommonIndex(float common) {
  if (common == kPropNoValue) return kPropIndexNoValue;
  if (common == kPropNoSelection) return kPropIndexNoSelection;
  return static_cast<int32_t>(common);
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

// Text that is no number reads as 0; a value that is not finite leaves the
// field as it was.
float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

constexpr PointText kPointTexts[] = {{RetWall::kPropCurveType, PointText::kKind},
                                     {RetWall::kPropCornerType, RetWall::kParamCorner},
                                     {RetWall::kPropHeight, RetWall::kParamHeight}};

// The panel's texts as the wall reads them.
constexpr PropParsers kWallParsers{.number = ParsedFloat, .integer = ParsedInt, .flag = ParsedBool};

}  // namespace

const PropTable<RetWall>& RetWall::Props() {
  using Row = PropRow<RetWall>;
  using Laid = LaidSurface::Rows<RetWall>;
  using Wall = LaidWall::Rows<RetWall>;
  static const PropTable<RetWall> table(
      {Laid::CopingType("Type", kCopingRoughCut)
           .Missing(PropMissing::kZero)
           .LoadedBy(LoadedCopingType),
       Laid::CopingHeight().Missing(PropMissing::kZero),
       Laid::CopingOverhang().Missing(PropMissing::kZero),
       Laid::Elevation().Missing(PropMissing::kZero),
       // The add tool's options show the width their own way.
       Wall::Width(12.0)
           .Limits(PropFinite(6.0f, 120.0f))
           .Missing(PropMissing::kDefault)
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(6.0f, 36.0f).ObjectOnly()),
       Wall::SwitchSides().Missing(PropMissing::kZero),
       Row::Field(kPropStepped, "Stepped", &RetWall::stepped_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Stepped")),
       Row::Field(kPropAutoWallHeight, "AutoWallHeight", &RetWall::autoWallHeight_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Auto wall height")),
       Row::Field(kPropCutTerrain, "CutTerrain", &RetWall::cutTerrain_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Cut terrain")),
       Row::Field(kPropReverseCutDir, "ReverseCutDir", &RetWall::reverseCutDir_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Reverse cut direction")),
       Row::Field(kPropFileOnly, "UpdatePriority", &RetWall::updatePriority_),
       // A row outside the eight would index past them.
       Row::Field(kPropFileOnly, "CurAccentRow", &RetWall::curAccentRow_)
           .Missing(PropMissing::kZero)
           .LoadedBy([](int64_t row) -> int32_t {
             return row >= 0 && row < kAccentRows ? static_cast<int32_t>(row) : 0;
           })},
      {.versionKey = "Version",
       .version = kVersion,
       .order = {"ReverseCutDir", "Elevation", "UpdatePriority", "CutTerrain", "Width",
                 "AutoWallHeight", "SwitchSides", "CopingType", "Stepped", "CurAccentRow",
                 "CopingHeight", "CopingOverhang"}},
      kWallParsers);
  return table;
}

PropRecordList& RetWall::ClassPropList() {
  PropRecordList& list = EditionList<RetWall>();
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassRetWall;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropCapGroup, QStringLiteral("Cap"), false));
  AddViewTexturePropRecord(kPropCapMaterial, QString::fromLatin1(kCapTexture),
                           QString::fromLatin1(kCapFolders), QStringLiteral("Material"), WallName(),
                           list, context, kCapOptionFlags);
  list.Add(PropRecord::InitText(kPropCapDivider, kUIDivider, QString()));
  Props().AddDefaultRecords(list, kPropCopingType, kPropCopingOverhang);
  list.Add(Group(kPropWallMaterialGroup, QStringLiteral("Wall Material"), true));
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                       WallName(), list, context, 0);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddDefaultRecords(list, kPropElevation, kPropElevation);
  list.Add(
      LengthRecord(kPropWidth, 12.0f, 0, 6.0f, 120.0f, QStringLiteral("Wall width"), 6.0f, 120.0f));
  Props().AddDefaultRecords(list, kPropStepped, kPropAutoWallHeight);
  list.Add(
      PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, 1, kUICurveType, QString::fromLatin1(kCurveItems),
                                 QString(), 0));
  list.Add(LengthRecord(kPropHeight, 60.0f, 0, 1.0f, 1200.0f, QStringLiteral("Wall height"), 1.0f,
                        600.0f));
  list.Add(Group(kPropAdvancedGroup, QStringLiteral("Advanced"), false));
  Props().AddDefaultRecords(list, kPropCutTerrain, kPropReverseCutDir);
  return list;
}

RetWallSettings RetWall::SettingsFromProps(const PropRecordList& defaults) {
  RetWallSettings settings;
  settings.elevation = defaults.GetFloat(kPropElevation, 0.0f);
  settings.copingType = static_cast<uint32_t>(defaults.GetInt(kPropCopingType, 0));
  settings.cutTerrain = defaults.GetBool(kPropCutTerrain, false);
  settings.reverseCutDir = defaults.GetBool(kPropReverseCutDir, false);
  settings.autoWallHeight = defaults.GetBool(kPropAutoWallHeight, false);
  settings.stepped = defaults.GetBool(kPropStepped, false);
  settings.width = defaults.GetFloat(kPropWidth, 0.0f);
  settings.switchSides = defaults.GetBool(kPropSwitchSides, false);
  settings.copingHeight = defaults.GetFloat(kPropCopingHeight, 0.0f);
  settings.copingOverhang = defaults.GetFloat(kPropCopingOverhang, 0.0f);
  settings.height = defaults.GetFloat(kPropHeight, 0.0f);
  return settings;
}

void RetWall::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             bool closed, const PropRecordList& defaults) {
  wallMaterial_.ApplyDefaultProps(defaults);
  capMaterial_.SetTextureFromProps(defaults);
  InitFromPoints(points, kinds, closed, SettingsFromProps(defaults));
}

void RetWall::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Formatted(kEditFormatId), kUITitle, QString(), QString()));
  list.Add(Group(kPropCapGroup, QStringLiteral("Cap"), false));
  capMaterial_.GetProps(list);
  list.Add(PropRecord::InitText(kPropCapDivider, kUIDivider, QString()));
  Props().AddRecords(*this, list, kPropCopingType, kPropCopingOverhang);
  list.Add(PropRecord(kPropWallMaterialGroup, QStringLiteral("Wall Material"), kUIGroup,
                      QStringLiteral("1"), GetClassName()));
  wallMaterial_.GetProps(list);
  list.Add(PropRecord(kPropOptionsGroup, QStringLiteral("Options"), kUIGroup, QStringLiteral("1"),
                      GetClassName()));
  Props().AddRecords(*this, list, kPropElevation, kPropWidth);
  list.Add(Checkbox(kPropClosed, IsClosed(), QStringLiteral("Closed")));
  Props().AddRecords(*this, list, kPropSwitchSides, kPropAutoWallHeight);
  list.Add(
      PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, outline_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QStringLiteral("1"), 0));
  list.Add(PropRecord::InitIndex(kPropCornerType,
                                 CommonIndex(outline_->GetCommonPointParam(kParamCorner)),
                                 kUICornerType, QString::fromLatin1(kCornerItems), QString(), 0));
  list.Add(LengthRecord(kPropHeight, outline_->GetCommonPointParam(kParamHeight), 0, 1.0f, 1200.0f,
                        QStringLiteral("Height"), 1.0f, 600.0f));
  list.Add(PropRecord(kPropAdvancedGroup, QStringLiteral("Advanced"), kUIGroup, QStringLiteral("0"),
                      GetClassName()));
  Props().AddRecords(*this, list, kPropCutTerrain, kPropReverseCutDir);
  list.Add(PropRecord(kPropInfoGroup, QStringLiteral("Information"), kUIGroup, QStringLiteral("0"),
                      GetClassName()));
  list.Add(PropRecord(kPropLength, FormatValue(ValueKind::Length, outline_->outline.planLength, 1),
                      kUIStatic, QStringLiteral("Length"), QString()));
}

void RetWall::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (capMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks) ||
      accentRows_[static_cast<size_t>(curAccentRow_)].material.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild(true);
    return;
  }
  switch (propertyId) {
    case kPropClosed:
      outline_->SetClosed(ParsedBool(text), false);
      break;
    case kPropCutTerrain:
      SetCutTerrain(ParsedBool(text));
      break;
    default:
      if (!Props().Set(*this, propertyId, text) &&
          SetPointText(*outline_, kPointTexts, propertyId, text, blocks) != PointEdit::kChanged)
        return;
      break;
  }
  Rebuild(true);
}

void RetWall::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (capMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks) ||
      accentRows_[static_cast<size_t>(curAccentRow_)].material.GetProp(propertyId, out, blocks) ||
      Props().Get(*this, propertyId, out))
    return;
  if (propertyId == kPropClosed)
    out = PropIntText(IsClosed() ? 1 : 0);
  else
    GetPointText(*outline_, kPointTexts, propertyId, out, blocks);
}
