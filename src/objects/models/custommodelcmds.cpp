/*
 * Carries out two undoable edits on custom models: turning triangles over and blending their
 * corner normals. The constructors do the gathering, and each entry pairs a model reference with
 * the triangle indices it gave at that time. Doing or undoing resolves the references again and
 * changes the models that still answer. A flip stores nothing but the indices because it is its
 * own reverse, while smoothing stores the normals from before and after, so that both directions
 * are plain copies.
 */
#include "objects/models/custommodelcmds.h"

#include <cmath>
#include <cstddef>

#include "core/designfile.h"
#include "objects/models/custommodel.h"
#include "geometry/queries.h"

namespace {

// "Property Change".
constexpr int kPropertyChangeNameId = 6053;

CustomModel* AsCustomModel(Object* object) {
  return object && object->IsKindOf(kClassCustomModel) ? static_cast<CustomModel*>(object)
                                                       : nullptr;
}

// The sign is tested before the cast, since -1 as a size_t would become a huge value. With a size
// of 0 no index passes.
bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// The main window's wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor() { GetDesignFileHooks()->BeginWait(); }
  ~WaitCursor() { GetDesignFileHooks()->EndWait(); }
  // A copy would call EndWait a second time for a single BeginWait.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// ---- Flip.

CustomModelFlipCmd::CustomModelFlipCmd(const std::vector<Object*>& selection)
    : Cmd(kPropertyChangeNameId) {
  for (Object* object : selection) {
    CustomModel* model = AsCustomModel(object);
    if (!model) continue;
    Entry entry;
    entry.model.Set(model);
    model->GetEditTriangles(entry.triangles);
    entries_.push_back(std::move(entry));
  }
}

CustomModelFlipCmd::~CustomModelFlipCmd() = default;

void CustomModelFlipCmd::SetFlipped(bool flipped) {
  if (flipped == flipped_) return;
  for (const Entry& entry : entries_) {
    if (CustomModel* model = AsCustomModel(entry.model.GetObject())) {
      model->FlipTriangles(entry.triangles);
    }
  }
  // The state changes even when some models no longer resolve, so the next opposite call still
  // runs for those that do.
  flipped_ = flipped;
}

// ---- Smooth.

CustomModelSmoothCmd::CustomModelSmoothCmd(const std::vector<Object*>& selection, float angle)
    : Cmd(kPropertyChangeNameId) {
  WaitCursor wait;
  for (Object* object : selection) {
    CustomModel* model = AsCustomModel(object);
    if (!model) continue;
    Entry entry;
    entry.model.Set(model);
    model->GetEditTriangles(entry.triangles);
    // The blend is taken from the mesh as it stands now; Apply copies the stored result and never
    // measures the faces again.
    ComputeSmoothNormals(model->Vertices(), model->Triangles(), entry.triangles, angle,
                         entry.oldNormals, entry.newNormals);
    entries_.push_back(std::move(entry));
  }
}

CustomModelSmoothCmd::~CustomModelSmoothCmd() = default;

void CustomModelSmoothCmd::ComputeSmoothNormals(const std::vector<Point3>& vertices,
                                                const std::vector<CustomModelTri>& triangles,
                                                const std::vector<int>& list, float angle,
                                                std::vector<Point3>& oldNormals,
                                                std::vector<Point3>& newNormals) {
  // Both outputs hold three slots per list entry, found by position in the list and not by
  // triangle index: entry 2, corner 1 is slot 7. An entry with an invalid triangle index leaves
  // zero vectors, which keeps later entries aligned.
  oldNormals.assign(list.size() * 3, Point3());
  newNormals.assign(list.size() * 3, Point3());
  // The listed triangles that can be measured: their corners name
  // vertices of the list.
  std::vector<char> usable(list.size(), 0);
  std::vector<Point3> faces(list.size());
  // For each vertex, the positions in the list (not triangle indices) of the usable triangles that
  // touch it, so they index faces directly.
  std::vector<std::vector<size_t>> atVertex(vertices.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!InRange(list[i], triangles.size())) continue;
    const CustomModelTri& tri = triangles[static_cast<size_t>(list[i])];
    for (int k = 0; k < 3; ++k) oldNormals[i * 3 + k] = tri.normal[k];
    bool valid = true;
    for (int32_t v : tri.v) valid = valid && InRange(v, vertices.size());
    if (!valid) continue;
    usable[i] = 1;
    TriangleNormal(faces[i], vertices[tri.v[0]], vertices[tri.v[1]], vertices[tri.v[2]]);
    // Once per corner at the vertex.
    for (int32_t v : tri.v) atVertex[static_cast<size_t>(v)].push_back(i);
  }

  // A larger dot product means a smaller angle. The small slack lets parallel faces pass the
  // strict comparison below: for an angle of 0 the threshold is 0.99999, and two equal unit
  // normals give 1.
  const float threshold = std::cos(angle) - 0.00001f;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!usable[i]) {
      // Nothing to measure: the triangle keeps what it has.
      for (int k = 0; k < 3; ++k) newNormals[i * 3 + k] = oldNormals[i * 3 + k];
      continue;
    }
    const CustomModelTri& tri = triangles[static_cast<size_t>(list[i])];
    for (int k = 0; k < 3; ++k) {
      Point3 sum;
      for (size_t u : atVertex[static_cast<size_t>(tri.v[k])]) {
        // Neighbours are compared with this triangle's own face, not with the running sum, so
        // their order does not decide who blends. Faces (0,1,0) and (1,0,0) have a dot product of
        // 0: at 45 degrees the edge stays sharp, at 100 degrees both corners become about (0.707,
        // 0.707, 0).
        if (faces[u].Dot(faces[i]) > threshold) sum = sum + faces[u];
      }
      sum.Normalize();
      newNormals[i * 3 + k] = sum;
    }
  }
}

void CustomModelSmoothCmd::Apply(bool smoothed) {
  WaitCursor wait;
  for (const Entry& entry : entries_) {
    CustomModel* model = AsCustomModel(entry.model.GetObject());
    if (!model) continue;
    const std::vector<Point3>& normals = smoothed ? entry.newNormals : entry.oldNormals;
    std::vector<CustomModelTri>& triangles = model->Triangles();
    for (size_t i = 0; i < entry.triangles.size() && i * 3 + 2 < normals.size(); ++i) {
      // The model may have fewer triangles now than when the list was taken.
      if (!InRange(entry.triangles[i], triangles.size())) continue;
      CustomModelTri& tri = triangles[static_cast<size_t>(entry.triangles[i])];
      for (int k = 0; k < 3; ++k) tri.normal[k] = normals[i * 3 + k];
    }
    // Runs once per model, after its normals are all written.
    model->Rebuild();
  }
}

void CustomModelSmoothCmd::Do() {
  // A second pass would write the same normals again; the flag spares it and the rebuild.
  if (applied_) return;
  Apply(true);
  applied_ = true;
}

void CustomModelSmoothCmd::Undo() {
  if (!applied_) return;
  Apply(false);
  applied_ = false;
}
