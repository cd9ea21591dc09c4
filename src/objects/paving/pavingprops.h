#pragma once
// What the paving objects' property records, edits and file reading
// share: the record makers of their panels, the parsing of edited values
// and the point-edit undo blocks.

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class PersistStream;
class RenderContext;
class ViewMaterial;

namespace paving {

// "Add %s" (add) or "Edit %s" with the kind's display name.
QString TitleText(bool add, const QString& name);
// The panel's title, added to a list that is still empty (the panel of a
// selection has its own); with add and the kind's name, TitleText's.
void AddTitle(PropRecordList& list, int id, const QString& title);
void AddTitle(PropRecordList& list, int id, bool add, const QString& name);
// A length with the given decimals, limits and slider range.
PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum);
// A group heading, open or closed, of the kind (its display name).
PropRecord Group(int id, const QString& label, bool open, const QString& kind);
PropRecord Checkbox(int id, bool value, const QString& label);

// Text that is no number reads as 0; a value that is not finite leaves the
// field as it was.
float ParsedFloat(const QString& text, float current);
// An integer above 0.
bool ParsedFlag(const QString& text);
// The point-edit undo block of a property edit, or null without one.
const ShapeUndoData* UndoOf(const BlobList* blocks, ShapeUndoData& storage);
// The point-edit undo block of a property read, when there is one.
void StoreUndo(BlobList* blocks, const ShapeUndoData& undo);
// A stored number that is not finite (a damaged file) keeps the default.
void ReadFiniteFloat(PersistStream& stream, const char* key, float& value, float def);

// Sets the shape's outline on the terrain and returns the lowest ground
// under it, held to what the terrain can hold (0 for an empty outline).
float LowestTerrainUnder(Shape& shape);

// Plan lines drawn at the height in the colour of the material's plan line
// style; nothing in the perspective view, nor, with onlyCustom, unless the
// material's own plan appearance is on and shows its lines.
void DrawStyledPlanLines(RenderContext& context, const ViewMaterial& material,
                         const std::vector<std::vector<Point3>>& lines, bool closed, float height,
                         bool onlyCustom);
void DrawStyledPlanLines(RenderContext& context, const ViewMaterial& material,
                         const std::vector<Polyline>& lines, bool closed, float height,
                         bool onlyCustom);

}  // namespace paving
