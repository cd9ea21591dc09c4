#include "tools/addramptool.h"

#include "core/proprecord.h"
#include "core/ramp.h"
#include "tools/placement.h"

namespace {

PropRecordList& RampList() { return Ramp::ClassPropList(); }

// Command 1559 "Ramp", the ramp cursor; the options are the ramp panel over
// the ramp type's list (help topic 701); the corners fall on raised
// surfaces too (decks, stairs, pools).
constexpr uint32_t kRampPickRaised = 0x40000;
const OutlineToolRow kRampRow = {
    kClassAddRampTool, 1559, 74, kClassRamp, &RampList,
    &RampList, kClassRamp, Ramp::kToolPanelId, kRampPickRaised, OutlinePreview::kOwn,
    nullptr, 0, 2, OutlineSetup::kOwn, false, true};

}  // namespace

AddRampTool::AddRampTool(int id, uint32_t serial) : RectDragTool(id, serial, kRampRow) {}

void AddRampTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                    const std::vector<int>&) {
  BuildSurfacePreview(shape, points);
}

void AddRampTool::DrawPoints(RenderContext* context, Shape&, const std::vector<Point3>& points) {
  DrawSurfaceRect(context, points);
}

Object* AddRampTool::BuildObject(const OutlineSetupPoints& setup) {
  Point3 centre, size;
  if (!SurfaceRectOf(setup.points, centre, size)) return nullptr;
  auto* ramp = CreateObjectOf<Ramp>(kClassRamp);
  if (ramp == nullptr) return nullptr;
  ramp->SetupAt(centre, size.x, size.z);
  return ramp;
}

void AppendRampToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddRampTool ramp;
  out.push_back(&ramp);
}
