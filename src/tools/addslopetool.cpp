#include "tools/addslopetool.h"

#include "app/view.h"
#include "core/controltable.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/terrain/slope.h"

namespace {

// The drag is picked on the ground plane with every snap kind but arcs.
constexpr uint32_t kPickGroundPlane = 0;
constexpr int kPickSnapKinds = -65;

}  // namespace

AddSlopeTool::AddSlopeTool(int id, uint32_t serial) : CreateTool(id, serial) {}

Point3 AddSlopeTool::PickGround(const QPoint& point) const {
  View* view = GetView();
  if (view == nullptr) return end_;
  Point3 picked =
      view->PickPoint(ScreenPoint(point.x(), point.y()), kPickGroundPlane, kPickSnapKinds, 0);
  picked.y = 0.0f;
  return picked;
}

bool AddSlopeTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  start_ = end_ = PickGround(point);
  dragging_ = true;
  return true;
}

bool AddSlopeTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (dragging_) {
    end_ = PickGround(point);
    if (View* view = GetView()) view->SetRedraw();
  }
  return true;
}

bool AddSlopeTool::OnLButtonUp(const QPoint& point) {
  if (CreateTool::OnLButtonUp(point)) return true;
  if (!dragging_ || IsRefused()) return true;
  dragging_ = false;
  end_ = PickGround(point);
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassSlope) : nullptr;
  auto* slope = dynamic_cast<Slope*>(control);
  if (slope == nullptr) {
    if (control) table->DestroyControl(control);
    return true;
  }
  slope->InitFromCorners(start_, end_);
  AddObject(slope, kCommandId);
  return true;
}

void AddSlopeTool::ShowOptions() {
  ShowOptionsPanel(PanelRequest::ForList(kClassSlope, &Slope::ClassPropList(), kClassSlope, 0));
}

PropRecordList* AddSlopeTool::GetDefaultProps() { return &Slope::ClassPropList(); }

void AppendSlopeToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddSlopeTool creator;
  out.push_back(&creator);
}
