#pragma once
// The move tool of a single selected pool light (the scene changes the move
// tool to this one while a pool light is the whole selection). In the plan
// and top-down views it moves the light as the move tool moves anything; in
// the 3-D view it slides the light over the wall under the cursor, turning
// it to face out of the wall as the pool light tool places it. The rotate
// handle spins the fixture about its own axis in the 3-D view and turns its
// heading in the others. Every step goes through PoolLight::Place, so undo
// and redo give back the exact placement.

#include <vector>

#include "core/creator.h"
#include "core/transformobj.h"
#include "geometry/point.h"
#include "tools/movetool.h"

class ControlCreator;
class PoolLight;

// The move of a pool light: the placement's angles (tilt, spin, heading in
// degrees) at the start and as the move leaves them. Apply places the light
// at the start anchor plus the offset with the new angles; Revert at the
// anchor with the start angles.
class MovePoolLightObj : public TranslateObj {
 public:
  explicit MovePoolLightObj(const PoolLight& light);
  void Apply() override;
  void Revert() override;
  const Point3& GetStartPlacement() const { return start_; }
  const Point3& GetPlacement() const { return placement_; }
  void SetPlacement(const Point3& angles) { placement_ = angles; }

 private:
  Point3 start_;
  Point3 placement_;
};

// The turn of a pool light: Apply places it at the anchor with the new
// angles, Revert with the start angles.
class RotatePoolLightObj : public RotateObj {
 public:
  explicit RotatePoolLightObj(const PoolLight& light);
  void Apply() override;
  void Revert() override;
  const Point3& GetStartPlacement() const { return start_; }
  const Point3& GetPlacement() const { return placement_; }
  void SetPlacement(const Point3& angles) { placement_ = angles; }

 private:
  Point3 start_;
  Point3 placement_;
};

class MovePoolLightTool : public MoveTool {
 public:
  static constexpr int kClassId = kClassMovePoolLightTool;
  // With snapping on, a wall point this near to the light's height keeps
  // the height.
  static constexpr float kKeepHeight = 3.0f;

  MovePoolLightTool(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  // Pool lights get their own move and turn records; resizing is the move
  // tool's.
  std::unique_ptr<TransformObj> CreateTransformObj(Object& object) override;
  void ComputeTransform(TransformObj& record) override;

 private:
  // The 3-D view's move: over the wall under the cursor.
  void TrackWall(MovePoolLightObj& record);
};

using CreatorMovePoolLightTool = ClassCreator<MovePoolLightTool>;

void AppendMovePoolLightToolCreators(std::vector<ControlCreator*>& out);
