// The retaining wall's property records, its edits and the add tool's
// default-property list.

#include <cmath>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "objects/builders/pointtexts.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

// Describes the wall's properties in one static table that the edit panel, the add tool and the
// saved form draw on. ClassPropList builds the add tool's defaults and GetProps an existing wall's
// records; both walk the table in the same id ranges and put the material records between them.
// SettingsFromProps turns such a default list into the settings a new wall starts with. SetProp
// and GetProp offer an id to the materials first, then to the table, and last to the texts kept
// per outline point.
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr const char* kCornerItems = "Corner type,Miter,Square Left,Square Right";

QString WallName() { return QStringLiteral("Retaining Wall"); }

// Plain text replacement, not printf formatting: a string without %s comes back unchanged.
QString Formatted(int formatId) {
  QString format = platform::LoadString(formatId);
  return format.replace(QLatin1String("%s"), WallName());
}

// Takes two ranges: one for the value and a second for the slider, which may be narrower, as with
// the height's 1 to 1200 against 1 to 600.
PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, label, sliderMinimum, sliderMaximum, 1, 0);
}

// The record's value text carries the open state: "1" for a group shown open, "0" for a closed
// one.
PropRecord Group(int id, const char* label, bool open = true) {
  return PropRecord(id, QString::fromLatin1(label), kUIGroup,
                    QString::fromLatin1(open ? "1" : "0"), QStringLiteral("RetWall"));
}

// The common index of the points, the sentinels for none and for mixed.
int32_t CommonIndex(float common) {
  // The sentinels must be caught before the cast, which would turn them into ordinary-looking
  // numbers. Other values are cut to whole ones, so 2.0 gives 2.
  if (common == kPropNoValue) return kPropIndexNoValue;
  if (common == kPropNoSelection) return kPropIndexNoSelection;
  return static_cast<int32_t>(common);
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
// A positive number means on; "0", "-1" and text that reads as 0 mean off.
bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

// Text that is no number reads as 0; a value that is not finite leaves the
// field as it was.
float ParsedFloat(const QString& text, float current) {
  // The check runs on the narrowed value, so a number that fits a double but not a float, such as
  // 1e300, becomes infinite here and is refused as well.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

// Pairs the properties that live in the outline's points with the point's kind or parameter.
// SetProp and GetProp pass this list on for ids that neither the materials nor the table took.
constexpr PointText kPointTexts[] = {{RetWall::kPropCurveType, PointText::kKind},
                                     {RetWall::kPropCornerType, RetWall::kParamCorner},
                                     {RetWall::kPropHeight, RetWall::kParamHeight}};

// The panel's texts as the wall reads them.
constexpr PropParsers kWallParsers{.number = ParsedFloat, .integer = ParsedInt, .flag = ParsedBool};

}  // namespace

// Built on the first call and shared by all walls. Row order matters, because GetProps and
// ClassPropList name runs of rows by their first and last id: a row moved past the end of a run
// lands on the other side of a material's records, or drops out of the panel. The saved keys have
// an order list of their own, so a new saved field needs a look at both.
const PropTable<RetWall>& RetWall::Props() {
  using Row = PropRow<RetWall>;
  using Laid = LaidSurface::Rows<RetWall>;
  using Wall = LaidWall::Rows<RetWall>;
  // The materials' records go between runs of the table's.
  static const PropTable<RetWall> table(
      {Row::Record(kPropCapGroup,
                   [](const RetWall*) { return Group(kPropCapGroup, "Cap", false); }),
       Row::Record(kPropCapDivider, terrainrecords::Bare<RetWall, kPropCapDivider, kUIDivider>),
       Laid::CopingType("Type", kCopingRoughCut)
           .Missing(PropMissing::kZero)
           .LoadedBy(LoadedCopingType),
       Laid::CopingHeight().Missing(PropMissing::kZero),
       Laid::CopingOverhang().Missing(PropMissing::kZero),
       Row::Record(kPropWallMaterialGroup,
                   [](const RetWall*) { return Group(kPropWallMaterialGroup, "Wall Material"); }),
       Row::Record(kPropOptionsGroup,
                   [](const RetWall*) { return Group(kPropOptionsGroup, "Options"); }),
       Laid::Elevation().Missing(PropMissing::kZero),
       // The add tool's options show the width their own way.
       Wall::Width(12.0)
           .Limits(PropFinite(6.0f, 120.0f))
           .Missing(PropMissing::kDefault)
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(6.0f, 36.0f).ObjectOnly()),
       Row::Record(kPropWidth,
                   [](const RetWall* wall) {
                     // Without a wall the add tool gets this record; an existing wall gets an
                     // empty one, as its width comes from the row above. Both allow 6 to 120, but
                     // the slider here covers that whole range instead of stopping at 36.
                     return wall ? PropRecord()
                                 : LengthRecord(kPropWidth, 12.0f, 0, 6.0f, 120.0f,
                                                QStringLiteral("Wall width"), 6.0f, 120.0f);
                   }),
       Row::Flag(
           kPropClosed, nullptr, [](const RetWall& wall) { return wall.IsClosed(); },
           [](RetWall& wall, bool on) { wall.outline_->SetClosed(on, false); })
           .Panel(PropPanel::Check("Closed").ObjectOnly()),
       Wall::SwitchSides().Missing(PropMissing::kZero),
       Row::Field(kPropStepped, "Stepped", &RetWall::stepped_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Stepped")),
       Row::Field(kPropAutoWallHeight, "AutoWallHeight", &RetWall::autoWallHeight_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check("Auto wall height")),
       Row::Record(kPropEditPoints,
                   [](const RetWall*) {
                     return PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle,
                                       QString(), QString());
                   }),
       Row::Record(kPropShapeOptions,
                   terrainrecords::Bare<RetWall, kPropShapeOptions, kUIShapeOptions>),
       // A new wall's path is drawn as a spline.
       Row::Record(kPropCurveType,
                   terrainrecords::CurveType<RetWall, kPropCurveType, 1, &RetWall::outline_, true>),
       Row::Record(kPropCornerType,
                   [](const RetWall* wall) {
                     // A wall not yet drawn has no points to read a corner from, so the add tool
                     // gets an empty record.
                     if (!wall) return PropRecord();
                     const float common = wall->outline_->GetCommonPointParam(kParamCorner);
                     // Point parameters are read as floats, so the common value passes through
                     // CommonIndex to become an index or one of the index sentinels.
                     return PropRecord::InitIndex(kPropCornerType, CommonIndex(common),
                                                  kUICornerType, QString::fromLatin1(kCornerItems),
                                                  QString(), 0);
                   }),
       // The points' common height; a new wall's is 60 inches.
       Row::Record(kPropHeight,
                   [](const RetWall* wall) {
                     if (!wall) {
                       return LengthRecord(kPropHeight, 60.0f, 0, 1.0f, 1200.0f,
                                           QStringLiteral("Wall height"), 1.0f, 600.0f);
                     }
                     // The common value goes in unconverted, since the sentinels for none and
                     // mixed are floats already.
                     return LengthRecord(kPropHeight,
                                         wall->outline_->GetCommonPointParam(kParamHeight), 0,
                                         1.0f, 1200.0f, QStringLiteral("Height"), 1.0f, 600.0f);
                   }),
       Row::Record(kPropAdvancedGroup,
                   [](const RetWall*) { return Group(kPropAdvancedGroup, "Advanced", false); }),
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
             // The test is made on the 64-bit number, before narrowing. Narrowed first, 4294967297
             // would pass as row 1; here it falls back to row 0. SetProp and GetProp index
             // accentRows_ with the result and do no check of their own.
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

// A list that is already filled is returned untouched, so values a caller has changed in it are
// still there on the next call.
PropRecordList& RetWall::ClassPropList() {
  PropRecordList& list = EditionList<RetWall>();
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassRetWall;
  list.Add(PropRecord(kPropTitle, Formatted(kAddFormatId), kUITitle, QString(), QString()));
  Props().AddDefaultRecords(list, kPropCapGroup, kPropCapGroup);
  AddViewTexturePropRecord(kPropCapMaterial, QString::fromLatin1(kCapTexture),
                           QString::fromLatin1(kCapFolders), QStringLiteral("Material"), WallName(),
                           list, context, kCapOptionFlags);
  // Starts again behind the cap's texture and ends with the "Wall Material" heading, so that the
  // wall texture added next falls under that group.
  Props().AddDefaultRecords(list, kPropCapDivider, kPropWallMaterialGroup);
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                       WallName(), list, context, 0);
  // The run stops at the reverse-cut row. The file-only rows stand after it in the table and so
  // stay out of the list.
  Props().AddDefaultRecords(list, kPropOptionsGroup, kPropReverseCutDir);
  return list;
}

// The fallbacks are 0 or off throughout. Working defaults such as a width of 12 and a height of 60
// come from the records ClassPropList put into the list, so a list without them yields a wall of
// zero width and height.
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

// Splits the default list in two: the textures go straight into the materials, the rest travels as
// settings to the other overload. The materials come first so that they are in place when that
// overload runs.
void RetWall::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             bool closed, const PropRecordList& defaults) {
  wallMaterial_.ApplyDefaultProps(defaults);
  capMaterial_.SetTextureFromProps(defaults);
  InitFromPoints(points, kinds, closed, SettingsFromProps(defaults));
}

// The title is added only to an empty list, so a caller that has begun the list with its own
// records keeps its heading.
void RetWall::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Formatted(kEditFormatId), kUITitle, QString(), QString()));
  Props().AddRecords(*this, list, kPropCapGroup, kPropCapGroup);
  capMaterial_.GetProps(list);
  Props().AddRecords(*this, list, kPropCapDivider, kPropWallMaterialGroup);
  wallMaterial_.GetProps(list);
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropReverseCutDir);
  list.Add(Group(kPropInfoGroup, "Information", false));
  // The length is formatted once, when the list is built, and shown as static text; after an edit
  // to the outline it is out of date until the records are fetched again.
  list.Add(PropRecord(kPropLength, FormatValue(ValueKind::Length, outline_->outline.planLength, 1),
                      kUIStatic, QStringLiteral("Length"), QString()));
}

// The first owner that takes the id ends the search, so an id the cap material accepts never
// reaches the wall material or the current accent row. A material edit skips its rebuild while an
// update is open.
void RetWall::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (capMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks) ||
      accentRows_[static_cast<size_t>(curAccentRow_)].material.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild(true);
    return;
  }
  switch (propertyId) {
    case kPropCutTerrain:
      // Goes through the setter and not the table's direct write to the field, so whatever
      // SetCutTerrain does besides storing the flag also happens on a panel edit.
      SetCutTerrain(ParsedBool(text));
      break;
    default:
      // The point texts are tried only when the table does not take the id. If they report
      // anything but kChanged, the method returns here and no rebuild is spent on it.
      if (!Props().Set(*this, propertyId, text) &&
          SetPointText(*outline_, kPointTexts, propertyId, text, blocks) != PointEdit::kChanged)
        return;
      break;
  }
  Rebuild(true);
}

// Asks in the same order as SetProp, so a value is read from the owner it would be written to. The
// cut-terrain flag needs no case of its own here, as the table reads its field.
void RetWall::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (capMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks) ||
      accentRows_[static_cast<size_t>(curAccentRow_)].material.GetProp(propertyId, out, blocks) ||
      Props().Get(*this, propertyId, out))
    return;
  GetPointText(*outline_, kPointTexts, propertyId, out, blocks);
}
