#pragma once
// The "Curve type" property of an object drawn as an outline: the common
// point kind of its shape as text, with the points' previous kinds kept in
// a byte block beside the value, so that undoing a change of curve type
// gives every point its own kind back.

#include <QString>
#include <cstdint>

#include "core/sceneobjectlist.h"
#include "geometry/shape.h"

// The kind text of the shape; the undo bytes go to block `blob` of the list
// when one is given.
inline void GetCurveTypeProp(const Shape& shape, QString& out, BlobList* blocks, int blob) {
  ShapeUndoData undo;
  shape.GetPointKindText(out, undo);
  if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), blob);
}

// Applies the kind text, restoring the points' own kinds from block `blob`
// when the list carries one (an undo). True when the points changed.
inline bool SetCurveTypeProp(Shape& shape, const QString& text, const BlobList* blocks, int blob) {
  ShapeUndoData undo;
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(blob, &size) : nullptr;
  if (bytes && size > 0) undo.assign(bytes, bytes + size);
  return shape.SetPointKindText(text, undo.empty() ? nullptr : &undo);
}
