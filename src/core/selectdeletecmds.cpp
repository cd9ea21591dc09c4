// The scene's selection menu commands and Delete.

#include "core/selectdeletecmds.h"

#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/sceneselection.h"
#include "core/selectcmds.h"
#include "core/subobjectcmds.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/edition.h"

namespace {

// Not owned: nothing here deletes it, so whoever registers one must keep it alive until it is
// replaced.
PlantSelection* gPlantSelection = nullptr;

bool IsPickable(const Object& object) { return !object.IsHidden() && !object.IsFrozen(); }

// Objects that belong to a group (their link names a live owner) are not
// selected one by one: they wait for the question.
bool IsGrouped(const Object& object) { return object.GetLinkedObject() != nullptr; }

}  // namespace

PlantSelection::~PlantSelection() = default;

PlantSelection* GetPlantSelection() { return gPlantSelection; }

PlantSelection* SetPlantSelection(PlantSelection* selection) {
  // The earlier registration is handed back, so that a caller can restore it.
  PlantSelection* previous = gPlantSelection;
  gPlantSelection = selection;
  return previous;
}

namespace {

// The common start of the object selection commands: the selection before
// (system objects included), then everything deselected.
std::vector<Object*> BeginSelectionCommand(Scene& scene) {
  std::vector<Object*> before;
  // Must come before DeselectAll, which would leave nothing to collect. The caller has to pass
  // this list on to CommitSelection, or the deselection goes unrecorded.
  scene.CollectSelected(before, true);
  scene.FlushPendingObjects();
  scene.GetObjectList().DeselectAll();
  scene.MarkChanged();
  return before;
}

// The common end: grouped candidates are selected (with their groups) only
// when the user agrees; then the change is recorded.
void EndSelectionCommand(Scene& scene, const std::vector<Object*>& before,
                         const std::vector<Object*>& grouped) {
  if (!grouped.empty()) {
    const int answer =
        platform::ShowMessageBox(platform::LoadString(kSelectGroupsQuestionId), QString(),
                                 platform::kMbYesNo | platform::kMbIconQuestion);
    if (answer == platform::kIdYes) {
      for (Object* object : grouped) object->Select(true);
    }
  }
  // Runs after a refusal too: the earlier selection is already cleared and the ungrouped
  // candidates are already selected.
  scene.CommitSelection(before);
}

// Selects the candidates that are in no group at once and returns the
// others.
std::vector<Object*> SelectUngrouped(const std::vector<Object*>& candidates) {
  std::vector<Object*> grouped;
  for (Object* object : candidates) {
    if (IsGrouped(*object)) {
      grouped.push_back(object);
    } else {
      object->Select(true);
    }
  }
  return grouped;
}

}  // namespace

void SceneSelection::SelectAll(bool all) {
  if (scene_.IsSubObjectMode()) {
    std::vector<SubObjectRef> before;
    // Taken before any point changes, because SubSelectObjects compares the result with it and
    // records nothing when both are equal.
    CollectSubSelection(before);
    std::vector<Object*> selected;
    scene_.GetObjectList().CollectSelected(selected, true);
    for (Object* object : selected) {
      std::vector<int32_t> ids;
      object->ListSubObjects(ids);
      for (int32_t id : ids) object->SelectSubObject(id, all);
    }
    SubSelectObjects(before);
    return;
  }
  const std::vector<Object*> before = BeginSelectionCommand(scene_);
  // For Select None the deselection in BeginSelectionCommand is already the whole change.
  if (all) {
    // The loop runs over a local vector, so it does not depend on the scene's own list while
    // Select is called.
    const std::vector<Object*> objects = scene_.GetObjectList().UpdateOrder();
    for (Object* object : objects) {
      if (!object || !IsPickable(*object) || object->HasFlags(kObjectSystem)) continue;
      if (object->IsKindOf(kClassGroup)) continue;
      object->Select(true);
    }
  }
  scene_.CommitSelection(before);
}

void SceneSelection::SelectAllByType(int classId) {
  if (scene_.IsSubObjectMode()) return;
  const std::vector<Object*> before = BeginSelectionCommand(scene_);
  std::vector<Object*> candidates;
  for (Object* object : scene_.GetObjectList().UpdateOrder()) {
    // The class must match exactly; an object of a derived class is not taken, unlike the IsKindOf
    // test in SelectPlants.
    if (object && IsPickable(*object) && object->GetClassId() == classId) {
      candidates.push_back(object);
    }
  }
  // The argument is evaluated first, so the ungrouped candidates are already selected when the
  // question about the grouped ones appears.
  EndSelectionCommand(scene_, before, SelectUngrouped(candidates));
}

void SceneSelection::SelectSimilar() {
  if (scene_.IsSubObjectMode()) return;
  const std::vector<Object*> before = BeginSelectionCommand(scene_);
  // The class and asset title of each object of the selection before.
  struct Pattern {
    int classId;
    QString title;
  };
  // Built from the saved list, since the objects themselves are deselected by now. With nothing
  // selected before there are no patterns, and nothing is found.
  std::vector<Pattern> patterns;
  for (const Object* object : before) {
    QString asset;
    object->GetAssetName(asset);
    patterns.push_back({object->GetClassId(), GetFileBaseName(asset)});
  }
  std::vector<Object*> candidates;
  for (Object* object : scene_.GetObjectList().UpdateOrder()) {
    if (!object || !IsPickable(*object)) continue;
    QString asset;
    object->GetAssetName(asset);
    const QString title = GetFileBaseName(asset);
    for (const Pattern& pattern : patterns) {
      // Both parts must agree, the title without regard to case: "Oak" matches "OAK" in the same
      // class. Two empty titles match as well.
      if (pattern.classId == object->GetClassId() &&
          title.compare(pattern.title, Qt::CaseInsensitive) == 0) {
        candidates.push_back(object);
        // Two selected objects of the same class and title give two equal patterns; without the
        // break a match would be listed twice.
        break;
      }
    }
  }
  EndSelectionCommand(scene_, before, SelectUngrouped(candidates));
}

void SceneSelection::SelectPlants() {
  if (scene_.IsSubObjectMode()) return;
  PlantSelection* plants = GetPlantSelection();
  // The dialog runs before BeginSelectionCommand, so a dialog that answers false leaves the
  // selection as it was.
  if (!plants || !plants->RunDialog()) return;
  const std::vector<Object*> before = BeginSelectionCommand(scene_);
  // The photo edition's plants are the photo plants drawn over the picture.
  const int plantClass = IsPhotoEdition() ? kClassPhotoPlant : kClassPlant;
  std::vector<Object*> candidates;
  for (Object* object : scene_.GetObjectList().UpdateOrder()) {
    if (object && IsPickable(*object) && object->IsKindOf(plantClass) &&
        plants->Matches(*object)) {
      candidates.push_back(object);
    }
  }
  EndSelectionCommand(scene_, before, SelectUngrouped(candidates));
}

void SceneSelection::DeleteSelection() {
  if (scene_.IsSubObjectMode()) {
    std::vector<SubObjectRef> points;
    CollectSubSelection(points);
    // With points selected, only they are deleted and point mode stays on. Otherwise the mode is
    // switched off and control falls through to the deletion of objects.
    if (!points.empty()) {
      ExecuteCmd(std::make_unique<DeleteSubObjectsCmd>(points, kDeleteSubObjectsNameId));
      return;
    }
    scene_.Flags().SetSubObjectMode(false);
    scene_.MarkChanged();
  }
  std::vector<Object*> selected;
  // System objects are left out here, so Delete does not remove them even when they are selected.
  scene_.CollectSelected(selected, false);
  if (!selected.empty()) {
    ExecuteCmd(std::make_unique<DeleteObjectsCmd>(selected, kDeleteObjectsNameId));
  }
}

void SceneSelection::SubSelectObjects(const std::vector<SubObjectRef>& before) {
  std::vector<SubObjectRef> current;
  CollectSubSelection(current);
  // The comparison depends on order, so before should come from CollectSubSelection, as the
  // current list does.
  if (current == before) return;
  // The earlier selection is put back so that the command itself makes the change. With point 1
  // before and points 1 and 2 now, everything is deselected and point 1 selected again; the
  // command's Do then deselects 1 and selects 1 and 2, and its Undo returns to 1 alone.
  DeselectSubObjects(nullptr);
  scene_.MarkChanged();
  SelectSubObjects(before);
  ExecuteCmd(std::make_unique<SubSelectCmd>(before, current));
}
