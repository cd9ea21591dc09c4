#pragma once
// What the pool, its decking, walls, seats and stairs share in their
// property records and edits, beyond what the paving objects' helpers
// (objects/paving/pavingprops.h) already give.

#include <QString>
#include <cstdint>

#include "core/proprecord.h"

class ObjectMaterial;
class Shape;

namespace water {

// The object's name from the string table, or the fallback when the table
// has none.
QString LoadedName(int stringId, const QString& fallback);

// The coping kinds the pool, decking and wall builders know: None (0),
// Flat, Bullnose, Seamless and Rough cut (4). Any other kind reads as None.
constexpr int32_t kCopingNone = 0;
constexpr int32_t kCopingSeamless = 3;
constexpr int32_t kCopingRoughCut = 4;
int32_t ValidCopingType(int32_t kind);

// The coping-type list box with its label as the list's first item.
PropRecord CopingTypeRecord(int id, int32_t value, const QString& label);

// The curve-type list with the given kind; extra is the record's extra
// text ("1" for the kind read from the points).
PropRecord CurveTypeRecord(int id, int32_t kind, const QString& extra = QString());
// The curve type common to the shape's points.
PropRecord CommonCurveTypeRecord(int id, const Shape& shape);
// The corner type common to the shape's points (the point parameter
// cornerParam), with the markers for mixed and for no selection.
PropRecord CornerTypeRecord(int id, const Shape& shape, int cornerParam);

// The "Edit Points" toggle; extra is the record's extra text.
PropRecord EditPointsRecord(int id, const QString& extra = QString());
// The coping-edit toggle labelled with the string stringId.
PropRecord EditCopingRecord(int id, uint32_t stringId);

// The length records the decking and the wall share.
PropRecord ElevationRecord(int id, float value);
PropRecord CopingHeightRecord(int id, float value);
PropRecord CopingOverhangRecord(int id, float value);
PropRecord TileSizeRecord(int id, float value);

// The tile group of the decking and the wall, closed: "Add tile", the tile
// material's records, "Material is a single tile" and the tile size.
struct TileIds {
  int group;
  int addTile;
  int material;
  int singleTile;
  int size;
};
// The add tool's defaults: tiles on, one tile of 6 inches, the material
// picker on the texture and folders.
void AddDefaultTileRecords(PropRecordList& list, const TileIds& ids, const QString& kind,
                           const char* texture, const char* folders, intptr_t context);
// An object's values.
void AddTileRecords(PropRecordList& list, const TileIds& ids, const QString& kind, bool addTile,
                    const ObjectMaterial& material, bool singleTile, float tileSize);

// The accessory's records a water feature with a model of its own keeps:
// its options, without the model, the model's placement and its sizes (of
// the list from position `from` on).
void DropAccessoryShapeRecords(PropRecordList& list, int from);
// The accessory's default records but its title, model, alignment and
// elevation.
void AddAccessoryDefaultRecords(PropRecordList& list);

// The integer an edit's text holds (as 32 bits); a flag is on above 0.
int32_t ParsedInt(const QString& text);
bool ParsedBool(const QString& text);

}  // namespace water
