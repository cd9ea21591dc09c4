// The pool wall's property records, its edits and the add tool's
// default-property list.

#include "core/proprecord.h"
#include "objects/builders/pointtexts.h"
#include "objects/builders/pooledge.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/poolwall.h"
#include "objects/water/waterprops.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

using paving::LengthRecord;

constexpr int kWallNameId = 6520;  // "Pool Wall"

QString WallName() { return water::LoadedName(kWallNameId, QStringLiteral("Pool Wall")); }

// Both property lists pass this one string to their groups and pool edge records.
QString Kind() { return QStringLiteral("PoolWall"); }

PropRecord WallGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, Kind());
}

// SetProp and GetProp share this map, so an id is read back from the same point value it was
// written to. The curve type goes to the point's kind, the corner type to path parameter 4 and the
// height to parameter 1.
constexpr PointText kPointTexts[] = {{PoolWall::kPropCurveType, PointText::kKind},
                                     {PoolWall::kPropCornerType, PoolWall::kParamCorner},
                                     {PoolWall::kPropHeight, PoolWall::kParamHeight}};

// Both lists take their height record from here, so the add tool and a standing wall offer the
// same limits of 1 to 240.
PropRecord HeightRecord(float value) {
  return LengthRecord(PoolWall::kPropHeight, value, 0, PoolWall::kMinHeight, PoolWall::kMaxHeight,
                      QStringLiteral("Height"), 1.0f, 120.0f);
}

}  // namespace

const PropTable<PoolWall>& PoolWall::Props() {
  using Laid = LaidSurface::Rows<PoolWall>;
  using Wall = LaidWall::Rows<PoolWall>;
  using Tile = LaidTile::Rows<PoolWall>;
  // A closed path faces up, as it is read back from the design file:
  // otherwise the wall would change sides when the design is reopened. The
  // outline saves it.
  static constexpr auto kSetClosed = [](PoolWall& wall, bool closed) {
    // Runs on opening as well as closing. The orientation is set after the closed flag, on the
    // first curve alone, and only where the outline keeps its orientation.
    Shape& outline = *wall.outline_;
    outline.SetClosed(closed, false);
    if (!outline.curves.empty() && outline.keepOrientation)
      outline.curves[0]->SetOrientation(kFacingUp);
  };
  // Built on the first call and shared by all walls, which is why the rows take the wall as an
  // argument. Closed has a null key and no place in the order list.
  static const PropTable<PoolWall> table(
      {Laid::Elevation().Missing(PropMissing::kZero),
       Wall::Width(9.0)
           .Limits(PropFinite(1.0f, 36.0f))
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(1.0f, 36.0f)),
       PropRow<PoolWall>::Flag(
           kPropClosed, nullptr, [](const PoolWall& wall) { return wall.IsClosed(); }, kSetClosed)
           .Panel(PropPanel::Check("Closed").ObjectOnly()),
       Wall::SwitchSides().Missing(PropMissing::kZero),
       // A kind the sweep does not know would build no coping profile.
       Laid::CopingType("Type", kCopingBullnose)
           .Missing(PropMissing::kZero)
           .LoadedBy(LoadedCopingType)
           .Changed([](PoolWall& wall) { wall.copingType_ = LoadedCopingType(wall.copingType_); }),
       Laid::CopingHeight().Missing(PropMissing::kZero),
       Laid::CopingOverhang().Missing(PropMissing::kZero), Tile::AddTile(),
       Tile::SingleTile().Missing(PropMissing::kDefault),
       Tile::TileSize().Missing(PropMissing::kZero)},
      {.versionKey = "PoolWallVersion",
       .version = kVersion,
       .order = {"CopingType", "AddTile", "TileSize", "Elevation", "Width", "SwitchSides",
                 "CopingHeight", "CopingOverhang", "SingleTile"}},
      kParsers);
  return table;
}

// Fills the list only while it is empty; a filled list is returned as it stands, with whatever
// callers changed in it through the reference. The corner type gets no record beside the curve
// type and height, since InitFromPoints mitres the corners itself.
PropRecordList& PoolWall::ClassPropList() {
  PropRecordList& list = EditionList<PoolWall>();
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPoolWall;
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, WallName()), kUITitle, QString(),
                      QString()));
  list.Add(WallGroup(kPropWallMaterialGroup, QStringLiteral("Wall Material"), true));
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                       QStringLiteral("Pool Wall Materials"), list, context, 0);
  list.Add(WallGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  // The run of default rows ends at the width, while GetProps goes on to the side switch for a
  // wall that exists.
  Props().AddDefaultRecords(list, kPropElevation, kPropWidth);
  list.Add(water::EditPointsRecord(kPropEditPoints));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(water::CurveTypeRecord(kPropCurveType, kPointSpline));
  list.Add(HeightRecord(kDefaultHeight));
  AddDefaultPoolEdgeRecords<PoolWall>(list, Kind());
  return list;
}

void PoolWall::GetProps(PropRecordList& list) {
  // A list that arrives with records keeps them and gets no title of its own; the groups below are
  // appended either way.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, WallName()), kUITitle, QString(),
                        QString()));
  list.Add(WallGroup(kPropWallMaterialGroup, QStringLiteral("Wall Material"), true));
  wallMaterial_.GetProps(list);
  list.Add(WallGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  Props().AddRecords(*this, list, kPropElevation, kPropSwitchSides);
  list.Add(water::EditPointsRecord(kPropEditPoints));
  list.Add(PropRecord::InitText(kPropShapeOptions, kUIShapeOptions, QString()));
  // Curve type, corner type and height are held per point, so these three records each show one
  // value drawn from the whole outline. An edit comes back through kPointTexts in SetProp.
  list.Add(water::CommonCurveTypeRecord(kPropCurveType, *outline_));
  list.Add(water::CornerTypeRecord(kPropCornerType, *outline_, kParamCorner));
  list.Add(HeightRecord(outline_->GetCommonPointParam(kParamHeight)));
  AddPoolEdgeRecords(*this, list, Kind(), kPropCopingHeight);
  list.Add(WallGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  // Neither the table nor kPointTexts has a row for the length. Its text is worked out here, so
  // after an edit to the path the list must be filled again to show the new length.
  list.Add(PropRecord(kPropLength, FormatValue(ValueKind::Length, outline_->outline.GetLength(), 0),
                      kUIStatic, QStringLiteral("Length"), QString()));
}

// Offers the id to the coping, wall and tile materials in turn, then to the table, then to the
// point texts; the first to accept it ends the search. A height edit, id 20, passes the table by
// and is written to parameter 1 of the path's points before the rebuild.
void PoolWall::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (copingMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks) ||
      tileMaterial_.SetProp(propertyId, text, blocks)) {
    // During an update a material edit is only stored. The other edits below call Rebuild even
    // then, because it also renews the outline and base level, and leaves out the mesh itself
    // until the update is over.
    if (!IsUpdating()) Rebuild();
    return;
  }
  // The point texts are tried only when the table refuses the id. Any result but kChanged returns
  // here, which spares the wall a rebuild when no point was altered.
  if (!Props().Set(*this, propertyId, text) &&
      SetPointText(*outline_, kPointTexts, propertyId, text, blocks) != PointEdit::kChanged)
    return;
  Rebuild();
}

// Asks in the same order as SetProp, so that an id is answered by the part that would take its
// edit. Keep the two in step when adding a property.
void PoolWall::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (copingMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks) ||
      tileMaterial_.GetProp(propertyId, out, blocks) || Props().Get(*this, propertyId, out))
    return;
  GetPointText(*outline_, kPointTexts, propertyId, out, blocks);
}
