/*
 * Stands in for a building's wall and for the accessory model store, so that wall-mounted objects
 * can be tested on numbers the test chooses. The wall answers from the outline the test fills: a
 * search turns a point into a segment id and a fraction along it, and placing turns that pair back
 * into a matrix. Models are records handed out under Model pointers: taking one creates it, later
 * calls write into it, and the test reads it back until it is released. The materials know a model
 * only by its file name and need pointers that came from the same store.
 */
#pragma once
// Fakes for the tests of objects set into house walls: a small building
// whose wall is one open run of straight segments in the plan, and the
// accessories' model maker with models as plain boxes (by lower-case path;
// unknown paths give the fallback model), recording the trim colour and
// tint each model was given. Both register themselves for their life.

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/object.h"
#include "core/persist.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/general/wallhost.h"
#include "objects/general/walltrim.h"
#include "support/stubaccessorymodels.h"

// ---- A small building: one open run of straight walls in the plan.

class TestBuilding : public Object, public WallHost {
 public:
  static constexpr int kClassId = kClassBuilding;
  TestBuilding(int id, uint32_t serial) : Object(id, serial) {}

  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (const auto& point : outline) box.Extend(point.second);
    return box;
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  float GetDrapeOffset() const override { return drapeOffset; }

  Object& AsObject() override { return *this; }
  uint32_t GetTrimColour() const override { return trimColour; }
  float GetWallHeight() const override { return wallHeight; }
  float GetElevation() const override { return elevation; }
  float GetWallFootHeight() const override { return footHeight; }
  bool IsPointParamPositive(int32_t pointId) const override {
    return std::find(tallPoints.begin(), tallPoints.end(), pointId) != tallPoints.end();
  }

  // Projects the point onto each segment in the plan and keeps the nearest, writing the outputs at
  // each improvement. On a wall from x 0 to x 100 at z 0, the point (30, 5) gives t = 3000 / 10000
  // = 0.3 and a distance of 5. Neighbouring outline points must lie apart in the plan, since the
  // squared length is the divisor. With fewer than two points the outputs stay as they were and
  // kNoWallPoint is returned.
  float FindWallPoint(const Point3& point, OutlineAttachment& attachment, int,
                      Point3& wallPoint) override {
    float best = kNoWallPoint;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      const Point3& a = outline[i].second;
      const Point3& b = outline[i + 1].second;
      const float dx = b.x - a.x;
      const float dz = b.z - a.z;
      float t = ((point.x - a.x) * dx + (point.z - a.z) * dz) / (dx * dx + dz * dz);
      // Past either end the nearest point of the segment is its corner, so the fraction stays
      // within 0 to 1.
      t = std::clamp(t, 0.0f, 1.0f);
      const Point3 on(a.x + t * dx, point.y, a.z + t * dz);
      const float distance = std::hypot(point.x - on.x, point.z - on.z);
      // Strictly less, so a tie at a shared corner stays with the earlier segment, at position 1.
      if (distance < best) {
        best = distance;
        attachment.host = ControlRef(this);
        attachment.pointId = outline[i].first;
        attachment.position = t;
        wallPoint = on;
      }
    }
    return best;
  }

  // Looks the segment up by the id of its first point, as FindWallPoint stored it. The elevation
  // parameter hides the field of that name: the height used is the parameter above footHeight.
  bool PlaceOnWall(Matrix4& out, const OutlineAttachment& attachment, float elevation,
                   const Point3& scale) override {
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      if (outline[i].first != attachment.pointId) continue;
      const Point3& a = outline[i].second;
      const Point3& b = outline[i + 1].second;
      const float length = std::hypot(b.x - a.x, b.z - a.z);
      const float ux = (b.x - a.x) / length;
      const float uz = (b.z - a.z) / length;
      const float t = attachment.position;
      // The rows are the local axes: x runs along the wall, y up, z across it, and the last row is
      // the position. The same wall with t 0.25, foot 0 and elevation 30 puts the origin at (25,
      // 30, 0).
      const Matrix4 frame(ux, 0, uz, 0,   //
                          0, 1, 0, 0,     //
                          -uz, 0, ux, 0,  //
                          a.x + t * (b.x - a.x), footHeight + elevation, a.z + t * (b.z - a.z), 1);
      // Scaling comes first, so it acts along the wall's own axes and leaves the position alone.
      out = Matrix4::Scaling(scale.x, scale.y, scale.z) * frame;
      return true;
    }
    // An unknown id ends here with the matrix untouched, and so does the last point's id, which
    // starts no segment.
    return false;
  }

  void AddWallObject(Object& object) override {
    const ControlRef ref(&object);
    // Adding an object twice leaves one entry, so a single removal is enough to take it off the
    // wall.
    if (std::find(wallObjects.begin(), wallObjects.end(), ref) == wallObjects.end())
      wallObjects.push_back(ref);
  }
  void RemoveWallObject(Object& object) override {
    wallObjects.erase(std::remove(wallObjects.begin(), wallObjects.end(), ControlRef(&object)),
                      wallObjects.end());
  }

  // (point id, plan point), in order along the walls.
  std::vector<std::pair<int32_t, Point3>> outline;
  uint32_t trimColour = 0xFFFFFFFF;
  float wallHeight = 96.0f;
  float elevation = 0.0f;
  float footHeight = 0.0f;
  float drapeOffset = 0.0f;
  // Ids of the outline points for which IsPointParamPositive answers true.
  std::vector<int32_t> tallPoints;
  std::vector<ControlRef> wallObjects;
};

// ---- Models as plain boxes, with the calls the object makes recorded.

struct FakeModel {
  QString file;
  // Box in the model's own space; GetBounds moves it by the root matrix.
  BoundingBox local;
  Matrix4 root;
  uint32_t trim = 0;
  uint32_t tint = 0;
};

// Overrides as the label and a count of entries.
class FakeMaterials : public AccessoryMaterials {
 public:
  bool IsEmpty() const override { return entries == 0; }
  void ClearEntries() override { entries = 0; }
  void CaptureFrom(Model& model) override;
  bool Matches(Model& model) const override;
  bool ApplyTo(Model&) const override { return true; }
  void Load(PersistStream& stream) override {
    stream.ReadPath("Path", label, QString());
    stream.ReadInt("Count", entries, 0);
  }
  void Save(PersistStream& stream) const override {
    stream.WritePath("Path", label);
    stream.WriteInt("Count", entries);
  }
  void ToBlob(BlobList&, const Point3&) const override {}
  bool FromBlob(const BlobList&, Point3&) override { return false; }
  // The dialog's list stands for a FakeMaterials here.
  void CopyTo(MaterialOverrides& out) const override {
    *reinterpret_cast<FakeMaterials*>(&out) = *this;
  }
  bool TakeChangesFrom(const MaterialOverrides& list) override {
    // Only the count is taken over; the label stays with the model that was captured.
    entries = reinterpret_cast<const FakeMaterials&>(list).entries;
    return true;
  }

  QString label;
  int32_t entries = 0;
};

// Models as boxes from the table below; the trim calls recorded.
class FakeModels : public StubAccessoryModels, public WallTrimPainter {
 public:
  static constexpr const char* kFallback = "data\\default\\default.qvm";

  FakeModels() : previousPainter_(SetWallTrimPainter(this)) {}
  ~FakeModels() override { SetWallTrimPainter(previousPainter_); }

  // The look-up uses the lower-cased path, so a key in boxes with capitals is never found. A known
  // path is stored with the case it was given, an unknown one becomes kFallback with a box 10
  // units a side.
  Model* TakeModel(const QString& path, bool) override {
    auto model = std::make_unique<FakeModel>();
    const auto it = boxes.find(path.toLower());
    model->file = it == boxes.end() ? QString::fromLatin1(kFallback) : path;
    model->local =
        it == boxes.end() ? BoundingBox(Point3(0, 0, 0), Point3(10, 10, 10)) : it->second;
    FakeModel* raw = model.get();
    models[raw] = std::move(model);
    return reinterpret_cast<Model*>(raw);
  }
  // Destroys the record, so its recorded trim and tint must be read before the release.
  void ReleaseModel(Model* model) override { models.erase(Of(*model)); }
  QString GetFileName(Model& model) override { return Of(model)->file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model)->root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model)->root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box = Of(model)->local;
    box.Transform(Of(model)->root);
    return box;
  }
  // A hit on the model at pickDistance (none when negative).
  void Pick(Model&, PickContext& context, Object&, bool) override {
    if (pickDistance >= 0.0f)
      context.ReportHit(nullptr, Point3(), Point3(0, 0, -1), pickDistance, 0, 0);
  }
  // Compares with case, unlike FakeMaterials::Matches. Two unknown paths count as the same source,
  // since both carry the fallback name.
  bool IsSourceOf(Model& source, Model& instance) override {
    return Of(source)->file == Of(instance)->file;
  }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override {
    return std::make_unique<FakeMaterials>();
  }

  void ColourTrim(Model& model, uint32_t colour) override { Of(model)->trim = colour; }
  void TintTextures(Model& model, uint32_t colour) override { Of(model)->tint = colour; }

  static FakeModel* Of(Model& model) { return reinterpret_cast<FakeModel*>(&model); }

  float pickDistance = -1.0f;
  // Model boxes by lower-case path.
  std::map<QString, BoundingBox> boxes;
  std::map<FakeModel*, std::unique_ptr<FakeModel>> models;

 private:
  WallTrimPainter* previousPainter_ = nullptr;
};

// Defined down here because it needs the complete FakeModels. The count of 2 merely makes IsEmpty
// false after a capture.
inline void FakeMaterials::CaptureFrom(Model& model) {
  label = FakeModels::Of(model)->file;
  entries = 2;
}

inline bool FakeMaterials::Matches(Model& model) const {
  return label.compare(FakeModels::Of(model)->file, Qt::CaseInsensitive) == 0;
}
