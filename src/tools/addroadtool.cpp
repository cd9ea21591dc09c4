#include "tools/addroadtool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/paving/road.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kCommandId = 1569;
constexpr int kCursor = 84;

PropRecordList& RoadList() { return Road::ClassPropList(); }

// A road's band lies on the terrain; its panel names its own help topic;
// new points take the options' curve type; two points make a road.
const OutlineToolRow kRoadRow = {
    kClassAddRoadTool, kCommandId, kCursor, kClassRoad, &RoadList,
    &RoadList, kClassRoad, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kOwn, &RoadList, Region::kPropCurveType, 2,
    OutlineSetup::kOwn, true, false};

}  // namespace

AddRoadTool::AddRoadTool(int id, uint32_t serial) : BandTool(id, serial, kRoadRow) {}

float AddRoadTool::GetBandWidth() {
  return Road::ClassPropList().GetFloat(Road::kPropRoadWidth, 0.0f);
}

Object* AddRoadTool::BuildBandObject(const std::vector<Point3>& outline,
                                     const std::vector<int>& outlineTypes,
                                     const std::vector<Point3>&, const std::vector<int>&) {
  auto* road = CreateObjectOf<Road>(kClassRoad);
  if (road == nullptr) return nullptr;
  road->InitFromPoints(outline, std::vector<int32_t>(outlineTypes.begin(), outlineTypes.end()));
  return road;
}

void AppendAddRoadToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddRoadTool road;
  out.push_back(&road);
}
