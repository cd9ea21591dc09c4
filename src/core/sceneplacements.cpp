// The placement table and placement snapping.

#include "core/sceneplacements.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "util/paths.h"

// ---- The placement table.

void ScenePlacements::LoadPlacementTable() {
  // A filled table is kept, so repeated calls cost nothing. When the file could not be opened the
  // table stays empty, and a later call tries again.
  if (!placementModels_.empty()) return;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return;
  std::unique_ptr<MemStream> stream =
      files->Open(QStringLiteral("data\\default\\objectsnapinfo.txt"), kTextUtf16);
  if (!stream) return;
  constexpr int kLineChars = 2048;
  std::vector<char16_t> buffer(kLineChars);
  while (stream->Tell() < stream->GetSize()) {
    // The loop ends on the stream position, so a read that moves nothing would otherwise repeat
    // forever.
    const uint32_t before = stream->Tell();
    const int length = stream->ReadLine(buffer.data(), kLineChars);
    if (stream->Tell() == before) break;  // a stray odd byte at the end
    const QStringList fields = QString::fromUtf16(buffer.data(), length).split(QLatin1Char(','));
    // A record is the model, the target and twelve numbers. Lines with another field count, blank
    // ones included, are passed over.
    if (fields.size() != 14) continue;
    Placement placement;
    placement.target = fields[1].trimmed();
    bool numbers = true;
    for (int i = 0; i < 12 && numbers; ++i) {
      int consumed = 0;
      const QString text = fields[2 + i].trimmed();
      const double value = platform::ParseCDouble(text, &consumed);
      // The whole field must be a finite number: "1.5x" consumes three of its four characters and
      // fails, and an empty field consumes none.
      numbers = consumed > 0 && consumed == text.size() && std::isfinite(value);
      // Numbers fill four rows of three columns: i = 7 goes to row 2, column 1. The fourth column
      // keeps what the default constructor gave it.
      placement.transform(i / 3, i % 3) = static_cast<float>(value);
    }
    // A line whose numbers do not read is no placement.
    if (!numbers) continue;
    const QString model = fields[0].trimmed().toLower();
    // The two vectors run in parallel: a model's index in placementModels_ is the index of its
    // records in placements_, so both must grow together.
    auto it = std::find(placementModels_.begin(), placementModels_.end(), model);
    if (it == placementModels_.end()) {
      placementModels_.push_back(model);
      placements_.emplace_back();
      // The push may have moved the vector's storage, so the iterator is taken anew.
      it = placementModels_.end() - 1;
    }
    placements_[it - placementModels_.begin()].push_back(std::move(placement));
  }
}

const std::vector<ScenePlacements::Placement>* ScenePlacements::FindPlacements(
    const QString& modelFile) const {
  // Keys are stored in lower case, so the name is folded the same way. The pointer returned goes
  // into placements_ and holds only until the table changes.
  const auto it = std::find(placementModels_.begin(), placementModels_.end(), modelFile.toLower());
  if (it == placementModels_.end()) return nullptr;
  return &placements_[it - placementModels_.begin()];
}

// ---- Placement snapping.

bool ScenePlacements::FindSnapPlacement(const QString& modelFile, const Matrix4& transform,
                                        const BoundingBox& bounds, Matrix4& out) {
  const std::vector<Placement>* records = FindPlacements(modelFile);
  if (!records) return false;
  constexpr float kMargin = 6.0f;
  constexpr float kMaxDistanceSquared = 36.0f * 36.0f;
  const Point3 low = bounds.min - Point3(kMargin, kMargin, kMargin);
  const Point3 high = bounds.max + Point3(kMargin, kMargin, kMargin);
  const Point3 origin = transform.GetTranslation();

  SceneEnvironment& environment = GetSceneEnvironment();
  float best = kFarDistanceSquared;
  const Placement* bestRecord = nullptr;
  Matrix4 bestModel;
  scene_.FlushPendingObjects();
  for (Object* object : scene_.GetObjectList().UpdateOrder()) {
    if (!object || !object->IsKindOf(kClassAccessory)) continue;
    QString file;
    BoundingBox modelBounds;
    Matrix4 modelTransform;
    if (!environment.GetAccessoryModel(*object, file, modelBounds, modelTransform)) continue;
    // Reduced to the file name, the form in which it is compared with the records' targets.
    file = GetFileNameOfEntry(file);
    const Placement* record = nullptr;
    for (const Placement& candidate : *records) {
      if (candidate.target.compare(file, Qt::CaseInsensitive) == 0) {
        record = &candidate;
        break;
      }
    }
    if (!record) continue;
    // Boxes that overlap on all three axes go on, touching ones included. The margin lets a model
    // snap before it meets its target.
    if (modelBounds.min.x > high.x || modelBounds.max.x < low.x || modelBounds.min.y > high.y ||
        modelBounds.max.y < low.y || modelBounds.min.z > high.z || modelBounds.max.z < low.z) {
      continue;
    }
    // The record's translation is relative to the target model, so it is carried into the scene
    // before it is measured against the moved model's origin.
    const Point3 point = Point3::Transform(record->transform.GetTranslation(), modelTransform);
    const float distance = point.DistanceSquared(origin);
    // The strict comparison keeps the earlier object when two are equally near.
    if (distance < best) {
      best = distance;
      bestRecord = record;
      bestModel = modelTransform;
    }
  }
  // Distances stay squared, which saves the root: the limit is 1296, and a point exactly 36 away
  // still snaps. On failure the caller's matrix is left untouched.
  if (!bestRecord || best > kMaxDistanceSquared) return false;
  // The relative transform applies first, then the target's own placement in the scene.
  out = bestRecord->transform * bestModel;
  return true;
}
