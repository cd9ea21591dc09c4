/*
 * Supplies what the sprinkler head and sprinkler line tools add to their base classes. The head
 * tool names its class and default list and sets up the preview object at each point it is given.
 * The line tool hands a constant row to OutlineTool and builds the pipe run in BuildObject from
 * the finished points.
 */
#include "tools/addsprinklertools.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "tools/placement.h"

namespace {

// Points fall on the terrain.
constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kLineCursor = 44;

PropRecordList& LineList() { return SprinklerLine::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kSprinklerLineRow = {
    kClassAddSprinklerLineTool, AddSprinklerLineTool::kCommandId, kLineCursor, kClassSprinklerLine,
    &LineList, &LineList, kClassSprinklerLine, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kTerrain, &LineList, SprinklerLine::kPropCurveType, 2,
    OutlineSetup::kOpenOnly, true, false};

}  // namespace

// ---- Heads.

int AddSprinklerHeadTool::GetObjectClassId() const { return SprinklerHead::kClassId; }

PropRecordList* AddSprinklerHeadTool::GetDefaultProps() { return &SprinklerHead::ClassPropList(); }

void AddSprinklerHeadTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // The cast is unchecked, so preview_ must be of the class that GetObjectClassId names.
  static_cast<SprinklerHead*>(preview_)->SetupAt(point);
}

// ---- Lines.

AddSprinklerLineTool::AddSprinklerLineTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kSprinklerLineRow) {}

Object* AddSprinklerLineTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* line = CreateObjectOf<SprinklerLine>(kClassSprinklerLine);
  if (line == nullptr) return nullptr;
  // No closed flag is passed on, since the row allows open outlines only.
  line->InitFromPoints(setup.points,
                       std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()));
  return line;
}

void AppendSprinklerToolCreators(std::vector<ControlCreator*>& out) {
  // Static, so that the pointers handed out remain valid after the return.
  static CreatorAddSprinklerHeadTool head;
  static CreatorAddSprinklerLineTool line;
  out.push_back(&head);
  out.push_back(&line);
}
