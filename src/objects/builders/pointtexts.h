#pragma once
// The panel's edits of the points of an outline: the curve type (the kind
// of the selected points) and the per-point parameters (a corner kind, a
// height, a depth), each under a property id of its owner. An edit hands
// the point-edit undo block in block 0; a read hands it back there.

#include <QString>
#include <span>

class BlobList;
class Shape;

struct PointText {
  // The point parameter kind that stands for the points' kind.
  static constexpr int kKind = -1;

  int id;
  // The point parameter, or kKind.
  int param;
};

enum class PointEdit {
  kNone,       // the id is none of the point texts
  kUnchanged,  // the edit changed no point
  kChanged,
};

// The edit of the property id on the shape's selected points.
PointEdit SetPointText(Shape& shape, std::span<const PointText> texts, int id,
                       const QString& text, const BlobList* blocks);
// The common text of the selected points; false when the id is none of the
// point texts.
bool GetPointText(const Shape& shape, std::span<const PointText> texts, int id, QString& out,
                  BlobList* blocks);
