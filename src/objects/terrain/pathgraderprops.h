#pragma once
// Property records and undo blocks shared by the two path grader classes
// (the current one and the one read from older designs).

#include <QString>
#include <cstdint>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace pathgraderprops {

inline constexpr int kEditFormatId = 6445;   // "Edit %s"
inline constexpr int kAddFormatId = 6438;    // "Add %s"
inline constexpr int kNameId = 6464;         // "Path Grader"
inline constexpr int kOptionsId = 6229;      // "Options"
inline constexpr int kEditPointsId = 6286;   // "Edit Points"
inline constexpr int kCurveTypeId = 6121;    // "Curve type,Line,Spline,Bezier,Bezier Corner"
inline constexpr int kHeightId = 6303;       // "Height"
inline constexpr int kWidthId = 6425;        // "Width"
inline constexpr int kUndoBlob = 0;

// "Edit Path Grader" or "Add Path Grader".
inline QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

inline PropRecord OptionsGroup(int id, int classId) {
  return PropRecord(id, platform::LoadString(kOptionsId), kUIGroup, QStringLiteral("1"),
                    ClassNameOf(classId));
}

inline PropRecord ButtonRecord(int id, int labelId) {
  return PropRecord(id, platform::LoadString(labelId), kUIToggle, QString(), QString());
}

inline PropRecord CurveTypeRecord(int id, int32_t kind) {
  return PropRecord::InitIndex(id, kind, kUICurveType, platform::LoadString(kCurveTypeId),
                               QString(), 0);
}

inline PropRecord LengthRecord(int id, float value, float minimum, float maximum, int labelId,
                               float sliderMin, float sliderMax) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0, minimum, maximum,
                               platform::LoadString(labelId), sliderMin, sliderMax, 1, 0);
}

// Point kinds and heights are edited with the points' undo data in a byte
// block: false when the block is missing or empty.
inline bool SavedUndo(const BlobList* blocks, ShapeUndoData& undo) {
  return blocks && blocks->Copy(kUndoBlob, undo);
}

inline void StoreUndo(BlobList* blocks, const ShapeUndoData& undo) {
  if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
}

// The points' common kind (param < 0) or the common value of a parameter,
// as text, with the points' undo data.
inline void GetPointText(const Shape& shape, int param, QString& out, BlobList* blocks) {
  ShapeUndoData undo;
  if (param < 0) {
    shape.GetPointKindText(out, undo);
  } else {
    shape.GetPointParamText(param, out, undo);
  }
  StoreUndo(blocks, undo);
}

// Sets the points' kind (param < 0) or a parameter from the text, or puts
// back the points of the undo block; true when something changed.
inline bool SetPointText(Shape& shape, int param, const QString& text, const BlobList* blocks) {
  ShapeUndoData undo;
  const ShapeUndoData* saved = SavedUndo(blocks, undo) ? &undo : nullptr;
  return param < 0 ? shape.SetPointKindText(text, saved)
                   : shape.SetPointParamText(param, text, saved);
}

}  // namespace pathgraderprops
