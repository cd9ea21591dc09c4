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

// A move or turn record of a pool light (Record: the translate or the
// rotate record) that also keeps the placement's angles (tilt, spin,
// heading in degrees) at the start and as the transform leaves them.
// Revert places the light at the anchor with the start angles.
template <class Record>
class PoolLightRecord : public Record {
 public:
  explicit PoolLightRecord(const PoolLight& light);
  void Revert() override;
  const Point3& GetStartPlacement() const { return start_; }
  const Point3& GetPlacement() const { return placement_; }
  void SetPlacement(const Point3& angles) { placement_ = angles; }

 protected:
  Point3 start_;
  Point3 placement_;
};

// The move: Apply places the light at the start anchor plus the offset with
// the new angles.
class MovePoolLightObj : public PoolLightRecord<TranslateObj> {
 public:
  using PoolLightRecord::PoolLightRecord;
  void Apply() override;
};

// The turn: Apply places the light at the anchor with the new angles.
class RotatePoolLightObj : public PoolLightRecord<RotateObj> {
 public:
  using PoolLightRecord::PoolLightRecord;
  void Apply() override;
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
