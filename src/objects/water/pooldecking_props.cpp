// The pool decking's property records, its edits and the add tool's
// default-property list.

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/builders/pointtexts.h"
#include "objects/builders/pooledge.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/pooldecking.h"
#include "objects/water/waterprops.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

using paving::ParsedFlag;

constexpr int kDeckingNameId = 6503;  // "Pool Decking"

QString DeckingName() { return water::LoadedName(kDeckingNameId, QStringLiteral("Pool Decking")); }

QString Kind() { return QStringLiteral("PoolDecking"); }

PropRecord DeckingGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, Kind());
}

// Properties stored on the outline's points rather than in fields of the decking. SetProp and
// GetProp turn to this table after the materials and Props().
constexpr PointText kPointTexts[] = {{PoolDecking::kPropCurveType, PointText::kKind},
                                     {PoolDecking::kPropCornerType, PoolDecking::kParamCorner}};

// Shared by ClassPropList and GetProps, so the add tool and a placed decking offer the same point
// rows.
void AddPointRecords(PropRecordList& list) {
  list.Add(water::EditPointsRecord(PoolDecking::kPropEditPoints, QStringLiteral("0,2")));
  list.Add(PropRecord::InitText(PoolDecking::kPropShapeOptions, kUIShapeOptions, QString()));
}

}  // namespace

// The one description of the decking's plain values: key, field, default, panel row and what a
// missing key means. The property lists, SetProp and GetProp work from it, so a new value belongs
// here rather than in those methods. The table is built on the first call and shared by all
// deckings.
const PropTable<PoolDecking>& PoolDecking::Props() {
  using Row = PropRow<PoolDecking>;
  using Laid = LaidSurface::Rows<PoolDecking>;
  using Slab = LaidSlab::Rows<PoolDecking>;
  using Tile = LaidTile::Rows<PoolDecking>;
  static const PropTable<PoolDecking> table(
      {Laid::Elevation().Missing(PropMissing::kZero), Slab::Height().Missing(PropMissing::kZero),
       Row::Field(kPropAutoTrim, "AutoTrim", &PoolDecking::autoTrim_, 1.0)
           .Missing(PropMissing::kDefault)
           .Panel(PropPanel::Check("Auto trim to pools")),
       // A kind the builder does not know would lay no coping profile.
       Laid::CopingType("Type", kCopingBullnose)
           .Missing(PropMissing::kZero)
           .LoadedBy(LoadedCopingType)
           .Changed([](PoolDecking& decking) {
             // Runs a newly set type through the same mapping as a loaded one, before SetProp
             // rebuilds, so the builder does not meet a kind that loading would have replaced.
             decking.copingType_ = LoadedCopingType(decking.copingType_);
           }),
       Slab::CopingLength(0, 9.0).Missing(PropMissing::kDefault),
       Laid::CopingHeight().Missing(PropMissing::kZero),
       Laid::CopingOverhang().Missing(PropMissing::kZero), Tile::AddTile(),
       Tile::SingleTile().Missing(PropMissing::kDefault),
       Tile::TileSize().Missing(PropMissing::kZero)},
      {.versionKey = "DeckingVersion",
       .version = kVersion,
       .order = {"Elevation", "Height", "CopingType", "CopingLength", "CopingHeight",
                 "CopingOverhang", "SingleTile", "AutoTrim", "AddTile", "TileSize"}},
      kParsers);
  return table;
}

// Filled on the first call and returned as it stands afterwards, so the records hold defaults and
// nothing taken from a particular decking. GetProps is the counterpart for a placed one.
PropRecordList& PoolDecking::ClassPropList() {
  PropRecordList& list = EditionList<PoolDecking>();
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPoolDecking;
  const QString label = QStringLiteral("Material");
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, DeckingName()), kUITitle, QString(),
                      QString()));
  list.Add(DeckingGroup(kPropDeckingGroup, QStringLiteral("Decking Material"), true));
  AddViewTexturePropRecord(kPropDeckingMaterial, QString::fromLatin1(kDeckingTexture),
                           QString::fromLatin1(kDeckingFolders), label,
                           QStringLiteral("Pool Decking"), list, context, kViewMaterialFlags);
  list.Add(DeckingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddDefaultRecords(list, kPropElevation, kPropAutoTrim);
  AddPointRecords(list);
  // There is no outline to read here, so the curve type is a fixed 0; GetProps takes it from the
  // decking's own points.
  list.Add(water::CurveTypeRecord(kPropCurveType, 0));
  AddDefaultPoolEdgeRecords<PoolDecking>(list, Kind());
  return list;
}

void PoolDecking::GetProps(PropRecordList& list) {
  // The title goes only into an empty list, so records added by an earlier caller do not get a
  // second title in their midst.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, DeckingName()), kUITitle, QString(),
                        QString()));
  list.Add(DeckingGroup(kPropDeckingGroup, QStringLiteral("Decking Material"), true));
  deckingMaterial_.GetProps(list);
  list.Add(DeckingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  // Adds this decking's current values, where ClassPropList adds the table's defaults.
  Props().AddRecords(*this, list, kPropElevation, kPropAutoTrim);
  AddPointRecords(list);
  list.Add(water::CommonCurveTypeRecord(kPropCurveType, *outline_));
  list.Add(water::CornerTypeRecord(kPropCornerType, *outline_, kParamCorner));
  AddPoolEdgeRecords(*this, list, Kind(), kPropCopingLength);
  list.Add(DeckingGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  // An area of 0 means not measured and shows as an empty text rather than as a zero. The
  // perimeter below follows the same rule.
  list.Add(PropRecord(kPropArea, area_ > 0.0f ? FormatValue(ValueKind::Area, area_, 1) : QString(),
                      kUIStatic, QStringLiteral("Area"), QString::number(kAreaColour)));
  list.Add(PropRecord(kPropPerimeter,
                      perimeter_ > 0.0f ? FormatValue(ValueKind::Length, perimeter_, 0) : QString(),
                      kUIStatic, QStringLiteral("Perimeter"), QString::number(kPerimeterColour)));
  list.Add(PropRecord(kPropCalculate, FormatNumberTag(kCalculateStringId), kUIButton, QString(),
                      QString()));
}

// Offers the id to the three materials, then to the table, then to the outline's points; the first
// to accept it ends the search. An id that none of them accepts returns without a rebuild.
void PoolDecking::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (deckingMaterial_.SetProp(propertyId, text, blocks) ||
      copingMaterial_.SetProp(propertyId, text, blocks) ||
      tileMaterial_.SetProp(propertyId, text, blocks)) {
    // A material leaves the heights as they are, so nothing needs doing during an update. The call
    // at the end is unconditional because Rebuild refreshes the top height even then and stops by
    // itself before the meshes.
    if (!IsUpdating()) Rebuild();
    return;
  }
  switch (propertyId) {
    case kPropAutoTrim: {
      const bool on = ParsedFlag(text);
      if (on != autoTrim_) {
        // Must be set before Reorder, which places the decking by the new setting.
        autoTrim_ = on;
        // The draw order follows the render priority, which follows the
        // trim setting.
        Scene* scene = GetScene();
        // A decking that is not in the scene's list has no place in the draw order to correct.
        if (scene && scene->GetObjectList().Contains(this)) scene->GetObjectList().Reorder(this);
      }
      break;
    }
    default:
      // A point edit that changed nothing returns here too, which spares the rebuild.
      if (!Props().Set(*this, propertyId, text) &&
          SetPointText(*outline_, kPointTexts, propertyId, text, blocks) != PointEdit::kChanged)
        return;
      break;
  }
  Rebuild();
}

// Asks in the same order as SetProp, so an id is read from the place where it is written.
void PoolDecking::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (deckingMaterial_.GetProp(propertyId, out, blocks) ||
      copingMaterial_.GetProp(propertyId, out, blocks) ||
      tileMaterial_.GetProp(propertyId, out, blocks) || Props().Get(*this, propertyId, out))
    return;
  GetPointText(*outline_, kPointTexts, propertyId, out, blocks);
}
