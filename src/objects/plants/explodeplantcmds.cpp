/*
 * Gathers the sources and clones their plants once, in the constructor; Do and Undo then only move
 * those two lists in and out of the scene. The fill and row commands differ just in the class id
 * they pass down. Without a scene, Do and Undo change nothing but the applied flag.
 */
#include "objects/plants/explodeplantcmds.h"

#include <algorithm>

#include "core/object.h"
#include "core/sceneobjectlist.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantkinds.h"
#include "objects/plants/plantrow.h"

namespace {

constexpr int kExplodeNameId = 7205;  // "Explode"
constexpr int kMoveTool = 0;

// Keeps the order of the references but drops those that no longer give an object, so the result
// can be shorter than the input.
std::vector<Object*> Resolve(const std::vector<ControlRef>& refs) {
  std::vector<Object*> out;
  for (const ControlRef& ref : refs) {
    if (Object* object = ref.GetObject()) out.push_back(object);
  }
  return out;
}

// Whatever is not a fill is cast to PlantRow unchecked, so the constructor's classId must admit
// only fills or rows.
const std::vector<Plant*>& PlantsOf(const Object& source) {
  if (source.IsKindOf(kClassPlantFill)) return static_cast<const PlantFill&>(source).GetPlants();
  return static_cast<const PlantRow&>(source).GetPlants();
}

}  // namespace

ExplodePlantsCmd::ExplodePlantsCmd(const std::vector<Object*>& selection, int classId)
    : Cmd(kExplodeNameId) {
  PlantKinds::WaitCursor wait;
  // Every non-null object is remembered, also those of other classes, because Undo selects the
  // whole selection again.
  for (Object* object : selection) {
    if (object) selection_.push_back(object->GetRef());
  }
  for (Object* source : selection) {
    if (!source || !source->IsKindOf(classId)) continue;
    const auto& taken = objects_.Removed();
    // A source listed twice counts once: a fill of 3 plants selected twice gives 3 copies, not 6.
    if (std::find(taken.begin(), taken.end(), source) != taken.end()) continue;
    // A source without plants still leaves the scene: exploding it gives
    // nothing, as the user asked.
    objects_.AddRemoved(source);
    for (const Plant* plant : PlantsOf(*source)) {
      Object* copy = CloneObject(*plant);
      if (!copy) continue;
      copy->SetLayer(source->GetLayer());
      objects_.AddAdded(copy);
    }
  }
}

ExplodePlantsCmd::~ExplodePlantsCmd() = default;

// Null entries are passed over, and an empty selection gives false.
bool ExplodePlantsCmd::SelectionHolds(const std::vector<Object*>& selection, int classId) {
  return std::any_of(selection.begin(), selection.end(),
                     [classId](const Object* o) { return o && o->IsKindOf(classId); });
}

void ExplodePlantsCmd::Do() {
  PlantKinds::WaitCursor wait;
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* source : objects_.Removed()) scene->DetachObject(*source, true);
    for (Object* plant : objects_.Added()) scene->AddObject(*plant, false);
    scene->FlushPendingObjects();
    scene->SetTool(kMoveTool);
    scene->SelectObjects(objects_.Added());
  }
  objects_.SetApplied(true);
}

void ExplodePlantsCmd::Undo() {
  PlantKinds::WaitCursor wait;
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* source : objects_.Removed()) scene->AddObject(*source, false);
    for (Object* plant : objects_.Added()) scene->DetachObject(*plant, false);
    scene->FlushPendingObjects();
    scene->SetTool(kMoveTool);
    scene->SelectObjects(Resolve(selection_));
  }
  objects_.SetApplied(false);
}

ExplodePlantFillCmd::ExplodePlantFillCmd(const std::vector<Object*>& selection)
    : ExplodePlantsCmd(selection, kClassPlantFill) {}

ExplodePlantRowCmd::ExplodePlantRowCmd(const std::vector<Object*>& selection)
    : ExplodePlantsCmd(selection, kClassPlantRow) {}
