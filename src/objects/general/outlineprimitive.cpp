/*
 * Shared helpers for objects built from an outline: they turn a built mesh into 16-bit geometry,
 * read numbers from panel text, and make and filter property records. The closed and curve-type
 * functions come in pairs. Each getter writes the value as text and can put richer state into
 * block 0 of a blob list, and its setter takes that block back along with the text, so an edit can
 * be reversed where the text alone would not be enough.
 */
#include "objects/general/outlineprimitive.h"

#include <cmath>
#include <limits>

#include "core/datastream.h"
#include "core/geomobj.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "geometry/meshstorage.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace outlineprim {

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditPointsId = 6286;  // "Edit Points"
constexpr int kInformationId = 1928;
constexpr int kTrianglesId = 6720;
constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";

// The block that carries the outline or the points' kinds beside a value.
constexpr int kUndoBlock = 0;

// The slider range comes before the label here but after it in InitFloat. The range arguments are
// all floats, so a swapped pair would still compile.
PropRecord FloatRecord(int id, ValueKind kind, float value, int decimals, float minimum,
                       float maximum, float sliderMinimum, float sliderMaximum,
                       const QString& label) {
  return PropRecord::InitFloat(id, static_cast<int>(kind), value, decimals, minimum, maximum,
                               label, sliderMinimum, sliderMaximum, 1, 0);
}

}  // namespace

// Replaces whatever the mesh held. On false the mesh has no geometry but still carries the part
// name.
bool TakeMesh(const MeshBuilder& builder, const QString& partName, GeomMesh& mesh) {
  mesh.Clear();
  mesh.partName = partName;
  const std::vector<Vertex>& vertices = builder.Vertices();
  const std::vector<uint32_t>& indices = builder.Indices();
  if (builder.TriangleCount() == 0) return false;
  // Indices are stored in 16 bits and reach 65535, so 65536 vertices still fit and one more
  // refuses the whole mesh.
  if (vertices.size() > static_cast<size_t>(std::numeric_limits<uint16_t>::max()) + 1) return false;
  // Every vertex is taken, even one no kept triangle uses, so the indices need no renumbering.
  mesh.vertices = vertices;
  // Room for whole triangles only: 8 indices reserve 6, and the loop likewise ignores the 2 left
  // over.
  mesh.indices.reserve(indices.size() - indices.size() % 3);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    // A triangle naming a vertex the builder does not hold is left out.
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
        indices[i + 2] >= vertices.size()) {
      continue;
    }
    for (size_t k = 0; k < 3; ++k) mesh.indices.push_back(static_cast<uint16_t>(indices[i + k]));
  }
  // Reached when every triangle was left out. The vertices already copied must go too, or a failed
  // mesh would keep them.
  if (mesh.indices.empty()) {
    mesh.Clear();
    mesh.partName = partName;
    return false;
  }
  return true;
}

float ParseFloat(const QString& text, float fallback) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  // Tested after narrowing, because text such as 1e39 is finite as a double but becomes infinite
  // as a float. The fallback covers only non-finite results, not a parsed zero.
  return std::isfinite(value) ? value : fallback;
}

int ParseInt(const QString& text) {
  const long long value = platform::ParseCInteger(text.trimmed());
  // Out-of-range numbers are clamped instead of wrapping: 3000000000 gives 2147483647, not a
  // negative value.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

QString TitleText(bool add, const QString& name) {
  QString format = platform::LoadString(add ? kAddFormatId : kEditFormatId);
  return format.replace(QLatin1String("%s"), name);
}

PropRecord GroupRecord(int id, const QString& caption, bool open, const QString& className) {
  return PropRecord(id, caption, kUIGroup, open ? QStringLiteral("1") : QStringLiteral("0"),
                    className);
}

PropRecord CheckboxRecord(int id, bool on, const QString& label) {
  return PropRecord::InitInt(id, on ? 1 : 0, label, kUICheckbox, QString(), 0);
}

PropRecord LengthRecord(int id, float value, float minimum, float maximum, float sliderMinimum,
                        float sliderMaximum, const QString& label) {
  return FloatRecord(id, ValueKind::Length, value, 0, minimum, maximum, sliderMinimum,
                     sliderMaximum, label);
}

// The slider spans the whole permitted range, as in AngleRecord, whereas LengthRecord takes a
// separate slider range.
PropRecord NumberRecord(int id, float value, float minimum, float maximum, const QString& label) {
  return FloatRecord(id, ValueKind::Number, value, 0, minimum, maximum, minimum, maximum, label);
}

PropRecord AngleRecord(int id, float value, float minimum, float maximum, const QString& label) {
  return FloatRecord(id, ValueKind::Angle, value, 0, minimum, maximum, minimum, maximum, label);
}

PropRecord EditPointsRecord(int id) {
  return PropRecord(id, platform::LoadString(kEditPointsId), kUIToggle, QString(), QString());
}

PropRecord ShapeOptionsRecord(int id) {
  return PropRecord::InitText(id, kUIShapeOptions, QString());
}

PropRecord CurveTypeRecord(int id, int32_t kind) {
  return PropRecord::InitIndex(id, kind, kUICurveType, QString::fromLatin1(kCurveItems),
                               QStringLiteral("1"), 0);
}

PropRecord InfoGroupRecord(int id, const QString& className) {
  return GroupRecord(id, platform::LoadString(kInformationId), true, className);
}

PropRecord TrianglesRecord(int id, int count) {
  return PropRecord(id, platform::CFormat("%d", count), kUIStatic,
                    platform::LoadString(kTrianglesId), QString());
}

void AppendExcept(PropRecordList& to, const PropRecordList& from, int firstSkipped,
                  int lastSkipped) {
  for (const PropRecord& record : from.Records()) {
    // Both ends are inclusive: 5 and 7 leave out ids 5, 6 and 7. A first id above the last leaves
    // out nothing.
    if (record.id >= firstSkipped && record.id <= lastSkipped) continue;
    to.Add(record);
  }
}

// Drops ids first to last, but only from position start onwards. With start 2 and the range 5 to
// 7, the ids 5, 1, 6, 9 become 5, 1, 9: the leading 5 lies before start and stays.
void RemoveRange(PropRecordList& list, int start, int first, int last) {
  PropRecordList kept;
  // Survivors are gathered in a second list so that i keeps counting positions of the unchanged
  // one, which is what start refers to.
  for (int i = 0; i < list.Count(); ++i) {
    const PropRecord& record = list.At(i);
    if (i >= start && record.id >= first && record.id <= last) continue;
    kept.Add(record);
  }
  list.Clear();
  for (const PropRecord& record : kept.Records()) list.Add(record);
}

void GetClosedProp(const Shape& shape, QString& out, BlobList* blocks) {
  const bool closed = !shape.curves.empty() && shape.curves[0]->closed;
  out = platform::CFormat("%d", closed ? 1 : 0);
  // A single curve is fully described by the flag. With more curves, opening discards all but the
  // first, so the whole outline has to travel in the block.
  if (blocks == nullptr || shape.curves.size() < 2) return;
  DynMemStream memory;
  {
    // The inner scope destroys the writer before the memory is read, so anything it held back
    // until then is included.
    PersistStream writer(&memory, false, false);
    shape.Save(writer);
  }
  blocks->Set(memory.Data(), static_cast<uint32_t>(memory.Content().size()), kUndoBlock);
}

void SetClosedProp(Shape& shape, const QString& text, const BlobList* blocks) {
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlock, &size) : nullptr;
  if (bytes != nullptr && size > 0) {
    // The whole outline as it was, holes included. A block that does not
    // read as an outline leaves the outline as it is.
    MemStream memory;
    if (memory.LoadBytes(bytes, size, kOpenRead, kTextBinary)) {
      PersistStream reader(&memory, true, false);
      shape.Load(reader);
    }
    // Once the block has bytes the text is not consulted, even when loading them fails.
    return;
  }
  // Opening keeps only the first curve.
  shape.SetClosed(ParseInt(text) > 0, false);
}

void GetCurveTypeProp(const Shape& shape, QString& out, BlobList* blocks) {
  ShapeUndoData undo;
  shape.GetPointKindText(out, undo);
  // The block is set even when there is no undo data; SetCurveTypeProp treats a size of 0 like a
  // missing block.
  if (blocks != nullptr) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlock);
}

bool SetCurveTypeProp(Shape& shape, const QString& text, const BlobList* blocks) {
  ShapeUndoData undo;
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlock, &size) : nullptr;
  if (bytes != nullptr && size > 0) undo.assign(bytes, bytes + size);
  // Text and undo data go in together, and a null pointer, not an empty buffer, says there is
  // none.
  return shape.SetPointKindText(text, undo.empty() ? nullptr : &undo);
}

}  // namespace outlineprim
