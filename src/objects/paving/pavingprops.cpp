/*
 * Carries the paving objects' values between their fields, the property panel, undo blocks and
 * saved files, and draws their plan lines. The record makers wrap a value for the panel, and the
 * parsers turn edited text back into one; point edits travel as raw bytes in block 0 of a blob
 * list. Numbers that are not finite are stopped on the way in, from text and from files alike.
 * Both plan line overloads end in one template.
 */
#include "objects/paving/pavingprops.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/viewmaterial.h"
#include "geometry/drawsink.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace paving {

namespace {
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kUndoBlob = 0;
}  // namespace

QString TitleText(bool add, const QString& name) {
  QString format = platform::LoadString(add ? kAddFormatId : kEditFormatId);
  return format.replace(QLatin1String("%s"), name);
}

void AddTitle(PropRecordList& list, int id, const QString& title) {
  // A later call does nothing, so the title has to go in before the other records.
  if (list.IsEmpty()) list.Add(PropRecord(id, title, kUITitle, QString(), QString()));
}

void AddTitle(PropRecordList& list, int id, bool add, const QString& name) {
  AddTitle(list, id, TitleText(add, name));
}

PropRecord LengthRecord(int id, float value, int decimals, float minimum, float maximum,
                        const QString& label, float sliderMinimum, float sliderMaximum) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, decimals, minimum,
                               maximum, label, sliderMinimum, sliderMaximum, 1, 0);
}

PropRecord Group(int id, const QString& label, bool open, const QString& kind) {
  return PropRecord(id, label, kUIGroup, QString::fromLatin1(open ? "1" : "0"), kind);
}

PropRecord Checkbox(int id, bool value, const QString& label) {
  return PropRecord::InitInt(id, value ? 1 : 0, label, kUICheckbox, QString(), 0);
}

float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  // The check follows the narrowing, as a finite double can still lie beyond a float's range.
  return std::isfinite(value) ? value : current;
}

bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

const ShapeUndoData* UndoOf(const BlobList* blocks, ShapeUndoData& storage) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlob, &size) : nullptr;
  if (!bytes || size == 0) return nullptr;
  // The bytes are copied, so the result points into the caller's storage and holds only while that
  // lives unchanged.
  storage.assign(bytes, bytes + size);
  return &storage;
}

void StoreUndo(BlobList* blocks, const ShapeUndoData& undo) {
  // An empty undo stores no block, which UndoOf then reads back as null.
  if (blocks && !undo.empty())
    blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
}

void ReadFiniteFloat(PersistStream& stream, const char* key, float& value, float def) {
  stream.ReadFloat(QLatin1String(key), value, def);
  if (!std::isfinite(value)) value = def;
}

float LowestTerrainUnder(Shape& shape) {
  constexpr int kSurfaceTerrain = 1;
  constexpr float kLowestGround = -3240.0f;
  constexpr float kHighestGround = 1800.0f;
  // The outline has to be refreshed first, since the loop reads its points' heights.
  shape.UpdateOutline(kSurfaceTerrain, 0.0f, kFarValue, false, kFarValue);
  float lowest = kFarValue;
  // Each height is clamped before it is compared: 24, -6 and 2000 become 24, -6 and 1800 and give
  // -6, while -5000 counts as -3240. A NaN passes through the clamp but never replaces the lowest,
  // which must stay min's first argument for that.
  for (const Point3& p : shape.outline.points)
    lowest = std::min(lowest, std::clamp(p.y, kLowestGround, kHighestGround));
  // The starting value is left only when no point lowered it.
  return lowest == kFarValue ? 0.0f : lowest;
}

namespace {

// Draws each line's points (pointsOf(line)) raised to the height; one
// buffer serves every line.
template <class Line, class PointsOf>
void DrawRaisedLines(RenderContext& context, const ViewMaterial& material,
                     const std::vector<Line>& lines, bool closed, float height, bool onlyCustom,
                     PointsOf pointsOf) {
  if (onlyCustom && (!material.IsCustomView() || material.GetPlanLineStyle().type == 0)) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target || target->ViewMode() == kViewModePerspective) return;
  std::vector<Point3> raised;
  for (const Line& line : lines) {
    const std::vector<Point3>& points = pointsOf(line);
    if (points.size() < 2) continue;
    // The heights are changed in a copy, so the object's own points stay as they are.
    raised.assign(points.begin(), points.end());
    for (Point3& p : raised) p.y = height;
    target->DrawPlanCurve(raised.data(), static_cast<int>(raised.size()), closed, true,
                          material.GetPlanLineStyle().colour);
  }
}

}  // namespace

void DrawStyledPlanLines(RenderContext& context, const ViewMaterial& material,
                         const std::vector<std::vector<Point3>>& lines, bool closed, float height,
                         bool onlyCustom) {
  // The spelled-out return type makes the lambda hand back a reference; without it each line would
  // be copied.
  DrawRaisedLines(context, material, lines, closed, height, onlyCustom,
                  [](const std::vector<Point3>& line) -> const std::vector<Point3>& { return line; });
}

void DrawStyledPlanLines(RenderContext& context, const ViewMaterial& material,
                         const std::vector<Polyline>& lines, bool closed, float height,
                         bool onlyCustom) {
  DrawRaisedLines(context, material, lines, closed, height, onlyCustom,
                  [](const Polyline& line) -> const std::vector<Point3>& { return line.points; });
}

}  // namespace paving
