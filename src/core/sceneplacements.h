#pragma once
// The placement table and placement snapping: per model file name, the
// points of other accessories' models onto which a moved accessory snaps.
// The scene owns one (Scene::Placements), read at the scene's construction.

#include <QString>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"

class Scene;

class ScenePlacements {
 public:
  explicit ScenePlacements(Scene& scene) : scene_(scene) {}
  ScenePlacements(const ScenePlacements&) = delete;
  ScenePlacements& operator=(const ScenePlacements&) = delete;

  // Snaps a moved accessory's model onto the nearest placement point of
  // another accessory within 36 inches; false when none.
  bool FindSnapPlacement(const QString& modelFile, const Matrix4& transform,
                         const BoundingBox& bounds, Matrix4& out);
  // The placement table: per model file name, its (target model, relative
  // transform) records in file order.
  struct Placement {
    QString target;
    Matrix4 transform;
  };
  const std::vector<Placement>* FindPlacements(const QString& modelFile) const;
  // Reads "data\default\objectsnapinfo.txt" when the table is empty.
  void LoadPlacementTable();

 private:
  Scene& scene_;
  std::vector<QString> placementModels_;  // folded to lower case
  std::vector<std::vector<Placement>> placements_;
};
