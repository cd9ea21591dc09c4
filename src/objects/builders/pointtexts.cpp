/*
 * Looks up a property id in the owner's table and routes the text to the shape, as the points'
 * kind or as one parameter. Undo bytes go through the same block both ways, so what a read stored
 * can come back with the edit.
 */
#include "objects/builders/pointtexts.h"

#include <algorithm>

#include "core/sceneobjectlist.h"
#include "geometry/shape.h"

namespace {

constexpr int kPointUndoBlob = 0;

// The result points into the caller's span; with duplicate ids the first entry wins.
const PointText* FindPointText(std::span<const PointText> texts, int id) {
  const auto it =
      std::find_if(texts.begin(), texts.end(), [id](const PointText& t) { return t.id == id; });
  return it == texts.end() ? nullptr : &*it;
}

}  // namespace

PointEdit SetPointText(Shape& shape, std::span<const PointText> texts, int id,
                       const QString& text, const BlobList* blocks) {
  const PointText* found = FindPointText(texts, id);
  if (!found) return PointEdit::kNone;
  ShapeUndoData storage;
  // Stays null when the block is absent or empty, so the shape never gets an empty undo record.
  const ShapeUndoData* undo = nullptr;
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kPointUndoBlob, &size) : nullptr;
  if (bytes && size != 0) {
    storage.assign(bytes, bytes + size);
    undo = &storage;
  }
  const bool changed = found->param == PointText::kKind
                           ? shape.SetPointKindText(text, undo)
                           : shape.SetPointParamText(found->param, text, undo);
  return changed ? PointEdit::kChanged : PointEdit::kUnchanged;
}

bool GetPointText(const Shape& shape, std::span<const PointText> texts, int id, QString& out,
                  BlobList* blocks) {
  const PointText* found = FindPointText(texts, id);
  if (!found) return false;
  ShapeUndoData undo;
  if (found->param == PointText::kKind)
    shape.GetPointKindText(out, undo);
  else
    shape.GetPointParamText(found->param, out, undo);
  // With no undo data the caller's block is left as it was, not cleared.
  if (blocks && !undo.empty())
    blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kPointUndoBlob);
  return true;
}
