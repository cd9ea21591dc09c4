#pragma once
// The "Curve type" property of an object drawn as an outline: the common
// point kind of its shape as text, with the points' previous kinds kept in
// a byte block beside the value, so that undoing a change of curve type
// gives every point its own kind back. A point parameter (a corner type, a
// rise) is edited the same way.

#include <QString>
#include <cstdint>

#include "core/sceneobjectlist.h"
#include "geometry/shape.h"

// The undo bytes of the points, in block `blob` of the list when one is
// given (an empty block when there are none).
inline void StorePointUndo(const ShapeUndoData& undo, BlobList* blocks, int blob) {
  if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), blob);
}

// The undo bytes of block `blob` when the list carries them (an undo),
// else null.
inline const ShapeUndoData* SavedPointUndo(const BlobList* blocks, int blob,
                                           ShapeUndoData& storage) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(blob, &size) : nullptr;
  if (!bytes || size == 0) return nullptr;
  storage.assign(bytes, bytes + size);
  return &storage;
}

// The kind text of the shape; the undo bytes go to block `blob` of the list
// when one is given.
inline void GetCurveTypeProp(const Shape& shape, QString& out, BlobList* blocks, int blob) {
  ShapeUndoData undo;
  shape.GetPointKindText(out, undo);
  StorePointUndo(undo, blocks, blob);
}

// Applies the kind text, restoring the points' own kinds from block `blob`
// when the list carries one (an undo). True when the points changed.
inline bool SetCurveTypeProp(Shape& shape, const QString& text, const BlobList* blocks, int blob) {
  ShapeUndoData storage;
  return shape.SetPointKindText(text, SavedPointUndo(blocks, blob, storage));
}

// The same for the point parameter `param`.
inline void GetPointParamProp(const Shape& shape, int param, QString& out, BlobList* blocks,
                              int blob) {
  ShapeUndoData undo;
  shape.GetPointParamText(param, out, undo);
  StorePointUndo(undo, blocks, blob);
}

inline bool SetPointParamProp(Shape& shape, int param, const QString& text,
                              const BlobList* blocks, int blob) {
  ShapeUndoData storage;
  return shape.SetPointParamText(param, text, SavedPointUndo(blocks, blob, storage));
}
