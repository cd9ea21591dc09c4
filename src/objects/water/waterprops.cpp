/*
 * Builds the property records that water objects share, such as coping, curve, corner, elevation
 * and tile settings. Callers pass in the record ids, so one helper can serve several objects or
 * several tile groups. The two public tile functions wrap the same private helpers around their
 * material records, which keeps the order alike for defaults and for live values. The remaining
 * functions trim the accessory's records and read values back from text.
 */
#include "objects/water/waterprops.h"

#include "core/objectmaterial.h"
#include "core/proptable.h"
#include "geometry/shape.h"
#include "objects/general/accessory.h"
#include "objects/paving/pavingprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace water {

namespace {

// The records carry an index into these lists, so the order of the items matters. The curve and
// corner lists begin with their own label; the coping list has none, and CopingTypeRecord puts the
// caller's in front.
constexpr const char* kCopingItems = "None,Flat,Bullnose,Seamless,Rough cut";
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";
constexpr const char* kCornerItems = "Corner type,Miter,Square Left,Square Right";

// The common index of the points, the markers for mixed and for none.
int32_t CommonIndex(float common) {
  // Both markers are tested before the cast, which would otherwise turn them into ordinary numbers
  // instead of the index markers.
  if (common == kPropNoValue) return kPropIndexNoValue;
  if (common == kPropNoSelection) return kPropIndexNoSelection;
  return static_cast<int32_t>(common);
}

}  // namespace

// A string that loads as empty counts as missing and gives way to the fallback.
QString LoadedName(int stringId, const QString& fallback) {
  const QString name = platform::LoadString(stringId);
  return name.isEmpty() ? fallback : name;
}

// A kind outside the range becomes kCopingNone rather than the nearest valid kind, so one past
// kCopingRoughCut gives no coping.
int32_t ValidCopingType(int32_t kind) {
  return kind >= kCopingNone && kind <= kCopingRoughCut ? kind : kCopingNone;
}

// A label of "Coping" gives "Coping,None,Flat,Bullnose,Seamless,Rough cut".
PropRecord CopingTypeRecord(int id, int32_t value, const QString& label) {
  return PropRecord::InitIndex(id, value, kUIListBox,
                               label + QLatin1Char(',') + QString::fromLatin1(kCopingItems),
                               QString(), 0);
}

PropRecord CurveTypeRecord(int id, int32_t kind, const QString& extra) {
  return PropRecord::InitIndex(id, kind, kUICurveType, QString::fromLatin1(kCurveItems), extra, 0);
}

PropRecord CommonCurveTypeRecord(int id, const Shape& shape) {
  return CurveTypeRecord(id, shape.GetCommonPointKind(), QStringLiteral("1"));
}

// The shape reports the common corner parameter as a number that may be a marker, hence the detour
// through CommonIndex.
PropRecord CornerTypeRecord(int id, const Shape& shape, int cornerParam) {
  return PropRecord::InitIndex(id, CommonIndex(shape.GetCommonPointParam(cornerParam)),
                               kUICornerType, QString::fromLatin1(kCornerItems), QString(), 0);
}

PropRecord EditPointsRecord(int id, const QString& placement) {
  return PropRecord(id, QStringLiteral("Edit Points"), kUIToggle, placement, QString());
}

PropRecord EditCopingRecord(int id, uint32_t stringId) {
  return PropRecord(id, FormatNumberTag(stringId), kUIToggle, QString(), QString());
}

// LengthRecord takes two ranges. Here they differ, -1800 to 1800 and 0 to 360, while the coping
// and tile records below pass the same range twice.
PropRecord ElevationRecord(int id, float value) {
  return paving::LengthRecord(id, value, 0, -1800.0f, 1800.0f, QStringLiteral("Elevation"), 0.0f,
                              360.0f);
}

PropRecord CopingHeightRecord(int id, float value) {
  return paving::LengthRecord(id, value, 1, 0.5f, 8.0f, QStringLiteral("Height"), 0.5f, 8.0f);
}

PropRecord CopingOverhangRecord(int id, float value) {
  return paving::LengthRecord(id, value, 1, 0.0f, 8.0f, QStringLiteral("Overhang"), 0.0f, 8.0f);
}

PropRecord TileSizeRecord(int id, float value) {
  return paving::LengthRecord(id, value, 0, 2.0f, 12.0f, QStringLiteral("Tile size"), 2.0f, 12.0f);
}

namespace {

// Opens the tile records; the caller adds the material next and closes with AddTileOptions.
void AddTileGroup(PropRecordList& list, const TileIds& ids, const QString& kind, bool addTile) {
  list.Add(paving::Group(ids.group, QStringLiteral("Tile"), false, kind));
  list.Add(paving::Checkbox(ids.addTile, addTile, QStringLiteral("Add tile")));
}

void AddTileOptions(PropRecordList& list, const TileIds& ids, bool singleTile, float tileSize) {
  list.Add(paving::Checkbox(ids.singleTile, singleTile,
                            QStringLiteral("Material is a single tile")));
  list.Add(TileSizeRecord(ids.size, tileSize));
}

}  // namespace

void AddDefaultTileRecords(PropRecordList& list, const TileIds& ids, const QString& kind,
                           const char* texture, const char* folders, intptr_t context) {
  AddTileGroup(list, ids, kind, true);
  AddTexturePropRecord(ids.material, QString::fromLatin1(texture), QString::fromLatin1(folders),
                       QStringLiteral("Material"), QStringLiteral("Pool Tile"), list, context, 0);
  // The default is a single tile of size 6, inside the 2 to 12 that TileSizeRecord allows.
  AddTileOptions(list, ids, true, 6.0f);
}

void AddTileRecords(PropRecordList& list, const TileIds& ids, const QString& kind, bool addTile,
                    const ObjectMaterial& material, bool singleTile, float tileSize) {
  AddTileGroup(list, ids, kind, addTile);
  // The material supplies its own records here, so ids.material is not used, unlike in the default
  // version.
  material.GetProps(list);
  AddTileOptions(list, ids, singleTile, tileSize);
}

void DropAccessoryShapeRecords(PropRecordList& list, int from) {
  using A = Accessory;
  DropPropRecords(list,
                  {A::kPropAdvancedGroup, A::kPropModel, A::kPropAlign, A::kPropElevation,
                   A::kPropWidth, A::kPropHeight, A::kPropDepth, A::kPropAngleX, A::kPropAngleY,
                   A::kPropAngleZ, A::kPropAspect, A::kPropEnableBump},
                  from);
}

void AddAccessoryDefaultRecords(PropRecordList& list) {
  const PropRecordList& accessory = Accessory::ClassPropList();
  // Taken before anything is added, so that the drop below starts at the accessory's records and
  // spares the caller's earlier ones.
  const int from = list.Count();
  // The accessory's first record is left out, as in the waterfall's class list.
  for (int i = 1; i < accessory.Count(); ++i) list.Add(accessory.At(i));
  DropPropRecords(list, {Accessory::kPropModel, Accessory::kPropAlign, Accessory::kPropElevation},
                  from);
}

int32_t ParsedInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}

// Positive numbers alone count as true: "1" and "2" do, "0" and "-1" do not.
bool ParsedBool(const QString& text) { return ParsedInt(text) > 0; }

}  // namespace water
