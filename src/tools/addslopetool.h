#pragma once
// The slope's add tool: a drag from the foot of the slope towards its top.
// The press is the foot, the release gives the direction the ground rises
// in and the run (Slope::InitFromCorners). The options are the slope's
// default list, so a rise chosen before drawing is the new slope's.

#include <QPoint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/createtool.h"

class AddSlopeTool : public CreateTool {
 public:
  static constexpr int kClassId = kClassAddSlopeTool;
  // The toolbar's and the menu's "Slope".
  static constexpr int kCommandId = 1533;

  AddSlopeTool(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  // The press picks the foot on the ground; the release makes the slope.
  bool OnLButtonDown(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;

  void ShowOptions() override;
  int GetObjectClassId() const override { return kClassSlope; }
  PropRecordList* GetDefaultProps() override;

  // Whether a drag is in progress.
  bool HasDrag() const { return dragging_; }

 private:
  Point3 PickGround(const QPoint& point) const;

  bool dragging_ = false;
  Point3 start_;
  Point3 end_;
};

class CreatorAddSlopeTool final : public ClassCreator<AddSlopeTool> {};

void AppendSlopeToolCreators(std::vector<ControlCreator*>& out);
