#pragma once
// What the primitives made from a drawn outline (extrusions and lathes)
// share: their panel records, the closed flag and curve type of their
// outline as property values, and the step from the mesh builder's lists to
// the primitive's mesh.

#include <QString>
#include <cstdint>

#include "core/proprecord.h"

class BlobList;
class MeshBuilder;
class Shape;
struct GeomMesh;

namespace outlineprim {

// One texture repeat per 36 inches.
inline constexpr float kTextureScale = 0.027777778f;

// The builder's triangles as the primitive's mesh in the named part. The
// mesh stays empty (false) when there is no triangle, or when the vertices
// are more than 16-bit indices can name: a mesh too big to draw is not
// made at all rather than drawn wrong.
bool TakeMesh(const MeshBuilder& builder, const QString& partName, GeomMesh& mesh);

// A float of a property value; the fallback for text that is no finite
// number.
float ParseFloat(const QString& text, float fallback);
// The leading integer of a property value ("24.000000" reads 24).
int ParseInt(const QString& text);

// "Edit %s" or "Add %s" with the name.
QString TitleText(bool add, const QString& name);

PropRecord GroupRecord(int id, const QString& caption, bool open, const QString& className);
PropRecord CheckboxRecord(int id, bool on, const QString& label);
PropRecord LengthRecord(int id, float value, float minimum, float maximum, float sliderMinimum,
                        float sliderMaximum, const QString& label);
PropRecord NumberRecord(int id, float value, float minimum, float maximum, const QString& label);
PropRecord AngleRecord(int id, float value, float minimum, float maximum, const QString& label);
// "Edit Points", the outline options and the curve type (kind -1: none,
// -2: mixed).
PropRecord EditPointsRecord(int id);
PropRecord ShapeOptionsRecord(int id);
PropRecord CurveTypeRecord(int id, int32_t kind);
// The information group and the triangle count.
PropRecord InfoGroupRecord(int id, const QString& className);
PropRecord TrianglesRecord(int id, int count);

// Appends the records of `from` to `to`, except those with ids in
// [firstSkipped, lastSkipped].
void AppendExcept(PropRecordList& to, const PropRecordList& from, int firstSkipped,
                  int lastSkipped);
// Removes the records with ids in [first, last] from the list, from the
// index `start` on.
void RemoveRange(PropRecordList& list, int start, int first, int last);

// The closed flag of the first curve; with holes, the whole outline goes
// into block 0 so that re-closing after an opening gives them back.
void GetClosedProp(const Shape& shape, QString& out, BlobList* blocks);
// With block 0 the outline is restored from it (an undo or redo);
// otherwise the outline is opened (keeping only the first curve) or closed
// by the text.
void SetClosedProp(Shape& shape, const QString& text, const BlobList* blocks);
// The common point kind, the points' own kinds going into block 0.
void GetCurveTypeProp(const Shape& shape, QString& out, BlobList* blocks);
// True when the points changed.
bool SetCurveTypeProp(Shape& shape, const QString& text, const BlobList* blocks);

}  // namespace outlineprim
