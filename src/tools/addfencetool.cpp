#include "tools/addfencetool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/buildings/fence.h"
#include "tools/placement.h"

namespace {

// The fence's points fall on the ground and on paving.
constexpr uint32_t kPickPaving = 0x20000;
constexpr int kCommandId = 1510;  // "Fence" / "Add a Fence"
constexpr int kCursor = 21;

PropRecordList& FenceList() { return Fence::ClassPropList(); }

// Every new point is a corner (curve type 0, no list).
const OutlineToolRow kFenceRow = {kClassAddFenceTool,
                                  kCommandId,
                                  kCursor,
                                  kClassFence,
                                  &FenceList,
                                  &FenceList,
                                  kClassFence,
                                  PanelRequest::kOwnPanelId,
                                  kPickPaving,
                                  OutlinePreview::kPaving,
                                  nullptr,
                                  0,
                                  2,
                                  OutlineSetup::kLoopByRepetition,
                                  true,
                                  false};

}  // namespace

AddFenceTool::AddFenceTool(int id, uint32_t serial) : OutlineTool(id, serial, kFenceRow) {}

Object* AddFenceTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* fence = CreateObjectOf<Fence>(kClassFence);
  if (fence == nullptr) return nullptr;
  // The points alone: a fence is made of straight pieces.
  fence->InitFromPoints(setup.points, FenceList());
  return fence;
}

void AppendFenceToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddFenceTool fence;
  out.push_back(&fence);
}
