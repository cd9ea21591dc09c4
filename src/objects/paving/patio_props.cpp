// The patio's property records, its edits and the add tool's
// default-property list.

#include <cmath>

#include "core/proprecord.h"
#include "objects/builders/pointtexts.h"
#include "objects/paving/patio.h"
#include "objects/paving/pavingprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

using paving::Group;

constexpr int kEditBorderId = 9325;  // "Edit Border"
constexpr const char* kCopingItems = "None,Flat,Bullnose,Seamless,Rough cut";
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";
constexpr const char* kCornerItems = "Corner type,Miter,Square Left,Square Right";

QString PatioName() { return QStringLiteral("Patio"); }

PropRecord PatioGroup(int id, const QString& label, bool open) {
  return Group(id, label, open, PatioName());
}

// The label goes in front of the shared item names in one comma-separated string, so "Border type"
// gives "Border type,None,Flat,Bullnose,Seamless,Rough cut". The curve and corner lists above have
// their label written in already.
PropRecord CopingList(int id, int32_t value, const char* label) {
  return PropRecord::InitIndex(id, value, kUIListBox,
                               QString::fromLatin1(label) + QLatin1Char(',') +
                                   QString::fromLatin1(kCopingItems),
                               QString(), 0);
}

// Says where the text of each per-point property goes: the curve type to the point's kind, the
// corner type to parameter 1. SetProp and GetProp both read this table, so an entry added here
// works in both directions.
constexpr PointText kPointTexts[] = {{Patio::kPropCurveType, PointText::kKind},
                                     {Patio::kPropCornerType, Patio::kParamCorner}};

void AddPointRecords(PropRecordList& list) {
  list.Add(PropRecord(Patio::kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle, QString(),
                      QString()));
  list.Add(PropRecord::InitText(Patio::kPropShapeOptions, kUIShapeOptions, QString()));
}

// Turns the float shared by the selected points into a list index. The two sentinels have to be
// compared before the cast, because a cast would make them look like ordinary indices; a real
// value such as 2.0 simply becomes 2.
int32_t CommonIndex(float common) {
  if (common == kPropNoValue) return kPropIndexNoValue;
  if (common == kPropNoSelection) return kPropIndexNoSelection;
  return static_cast<int32_t>(common);
}

}  // namespace

// Built on the first call and shared by every patio. The rows stand in ascending id order and
// callers take them by id range: 12 to 13 for the options, 27 to 30 for the border defaults, 28 to
// 30 for the border in the panel. A new row needs an id inside the range that should show it.
const PropTable<Patio>& Patio::Props() {
  using Laid = LaidSurface::Rows<Patio>;
  using Slab = LaidSlab::Rows<Patio>;
  static const PropTable<Patio> table(
      {Laid::Elevation().Missing(PropMissing::kZero), Slab::Height().Missing(PropMissing::kZero),
       Laid::CopingType("Type", kCopingFlat).Missing(PropMissing::kZero),
       Slab::CopingLength(1, 10.0), Laid::CopingHeight().Missing(PropMissing::kDefault),
       Laid::CopingOverhang().Missing(PropMissing::kZero)},
      {.versionKey = "Version", .version = kVersion}, kParsers);
  return table;
}

PropRecordList& Patio::ClassPropList() {
  PropRecordList& list = EditionList<Patio>();
  // Only an empty list is filled. Later calls return the same records by reference, so a change
  // made through that reference lasts.
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPatio;
  const QString folders = QString::fromLatin1(kFolders);
  const QString label = QStringLiteral("Material");
  const QString category = QString::fromLatin1(kCategory);
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, PatioName()), kUITitle, QString(), QString()));
  list.Add(PatioGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  AddViewTexturePropRecord(kPropPavingMaterial, QString::fromLatin1(kPavingTexture), folders,
                           label, category, list, context, kMaterialFlags);
  list.Add(PatioGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddDefaultRecords(list, kPropElevation, kPropHeight);
  AddPointRecords(list);
  // The defaults offer a curve type but no corner type; GetProps adds the corner record for an
  // existing patio.
  list.Add(PropRecord::InitIndex(kPropCurveType, 0, kUICurveType, QString::fromLatin1(kCurveItems),
                                 QString(), 0));
  list.Add(PatioGroup(kPropBorderGroup, QStringLiteral("Border"), false));
  AddViewTexturePropRecord(kPropBorderMaterial, QString::fromLatin1(kBorderTexture), folders,
                           label, category, list, context, kMaterialFlags);
  list.Add(PropRecord::InitText(kPropBorderDivider, kUIDivider, QString()));
  Props().AddDefaultRecords(list, kPropCopingType, kPropCopingOverhang);
  return list;
}

// The second argument of each read is the fallback for the add tool's value. The numeric fallbacks
// repeat the initial values in PatioSettings (height 2, piece length 10), so the two places must
// be changed together.
PatioSettings Patio::SettingsFromProps(const PropRecordList& defaults) {
  PatioSettings settings;
  settings.elevation = defaults.GetFloat(kPropElevation, 0.0f);
  settings.height = defaults.GetFloat(kPropHeight, 2.0f);
  settings.copingType = static_cast<uint32_t>(defaults.GetInt(kPropCopingType, kCopingFlat));
  settings.copingHeight = defaults.GetFloat(kPropCopingHeight, 2.0f);
  settings.copingLength = defaults.GetFloat(kPropCopingLength, 10.0f);
  settings.copingOverhang = defaults.GetFloat(kPropCopingOverhang, 0.0f);
  return settings;
}

void Patio::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                           const PropRecordList& defaults) {
  // Both textures are set before the other overload runs, because that one ends in a rebuild.
  paving_.SetTextureFromProps(defaults);
  border_.SetTextureFromProps(defaults);
  InitFromPoints(points, kinds, SettingsFromProps(defaults));
}

void Patio::GetProps(PropRecordList& list) {
  // The title goes only into an empty list, so records added behind those of another caller do not
  // bring a second title.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, PatioName()), kUITitle, QString(), QString()));
  list.Add(PatioGroup(kPropMaterialGroup, QStringLiteral("Material"), true));
  paving_.GetProps(list);
  list.Add(PatioGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddRecords(*this, list, kPropElevation, kPropHeight);
  AddPointRecords(list);
  list.Add(PropRecord::InitIndex(kPropCurveType, outline_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QStringLiteral("1"), 0));
  // The corner kind is stored as a float parameter and needs CommonIndex, while the common point
  // kind above can be passed on directly.
  list.Add(PropRecord::InitIndex(kPropCornerType,
                                 CommonIndex(outline_->GetCommonPointParam(kParamCorner)),
                                 kUICornerType, QString::fromLatin1(kCornerItems), QString(), 0));
  list.Add(PatioGroup(kPropBorderGroup, QStringLiteral("Border"), false));
  border_.GetProps(list);
  list.Add(PropRecord::InitText(kPropBorderDivider, kUIDivider, QString()));
  // The type record is made here under its own label, so the table's range below starts at the
  // piece length (28). Starting it at 27 would list the type twice.
  list.Add(CopingList(kPropCopingType, copingType_, "Border type"));
  Props().AddRecords(*this, list, kPropCopingLength, kPropCopingOverhang);
  // The label is passed as a string number, "#9325", where Edit Points passes its words.
  list.Add(PropRecord(kPropEditBorder, platform::CFormat("#%u", kEditBorderId), kUIToggle, QString(),
                      QString()));
  list.Add(PatioGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, GetArea(), 0), kUIStatic,
                      QStringLiteral("Area"), QString()));
  list.Add(PropRecord(kPropPerimeter, FormatValue(ValueKind::Length, GetPerimeter(), 0), kUIStatic,
                      QStringLiteral("Perimeter"), QString()));
}

void Patio::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The materials are asked first, and the border only when the paving did not take the id. Their
  // id blocks, 4 to 10 and 19 to 25, do not overlap, so one edit changes one material.
  if (paving_.SetProp(propertyId, text, blocks) || border_.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild();
    return;
  }
  // Point texts are tried only when the table has not taken the property, and they rebuild only on
  // a real change. Rebuild is called even during an update, since it still has to set the outline
  // and the top height then; it leaves out the body by itself.
  if (Props().Set(*this, propertyId, text) ||
      SetPointText(*outline_, kPointTexts, propertyId, text, blocks) == PointEdit::kChanged)
    Rebuild();
}

void Patio::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Asks in the same order as SetProp, and the first owner that knows the id fills the text.
  if (paving_.GetProp(propertyId, out, blocks) || border_.GetProp(propertyId, out, blocks) ||
      Props().Get(*this, propertyId, out))
    return;
  GetPointText(*outline_, kPointTexts, propertyId, out, blocks);
}
