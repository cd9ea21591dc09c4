#include "tools/addpanelfencetool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/buildings/panelfence.h"
#include "tools/placement.h"

namespace {

// The line falls on the ground and on what is paved on it.
constexpr uint32_t kPickPaving = 0x20000;
constexpr int kCursor = 22;

PropRecordList& PanelFenceList() { return PanelFence::ClassPropList(); }

// Every point of the line is a corner: new points are straight (kind 0).
const OutlineToolRow kPanelFenceRow = {
    kClassAddPanelFenceTool, AddPanelFenceTool::kCommandId, kCursor, kClassPanelFence,
    &PanelFenceList, &PanelFenceList, kClassPanelFence, PanelRequest::kOwnPanelId, kPickPaving,
    OutlinePreview::kPaving, nullptr, 0, 2, OutlineSetup::kLoopByRepetition, true, false};

}  // namespace

AddPanelFenceTool::AddPanelFenceTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kPanelFenceRow) {}

Object* AddPanelFenceTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* fence = CreateObjectOf<PanelFence>(kClassPanelFence);
  if (fence == nullptr) return nullptr;
  fence->InitFromPoints(setup.points, PanelFenceList());
  return fence;
}

void AppendAddPanelFenceToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPanelFenceTool tool;
  out.push_back(&tool);
}
