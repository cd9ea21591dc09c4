#pragma once
// The scene's selection as the tools and menu commands work on it: the
// selected sub-objects, the selection's bounds, rectangle selection, the
// hover highlights, and the selection menu commands with Delete. The scene
// owns one (Scene::Selection); the object selection itself (collect,
// select, deselect, commit) is what the commands reach through CmdScene and
// stays with the scene.
//
// Every selection change that a command makes ends in at most one undoable
// command; a selection that ends as it started adds nothing to the history.

#include <vector>

#include "core/control.h"
#include "core/object.h"
#include "core/sceneobjectlist.h"

class Scene;

class SceneSelection {
 public:
  explicit SceneSelection(Scene& scene) : scene_(scene) {}
  SceneSelection(const SceneSelection&) = delete;
  SceneSelection& operator=(const SceneSelection&) = delete;

  // The selected sub-objects of the selected objects.
  void CollectSubSelection(std::vector<SubObjectRef>& out);
  // Selects (deselects) each sub-object of the list that has an object;
  // DeselectSubObjects with null deselects every sub-object of every
  // selected object. Each marks the scene changed.
  void SelectSubObjects(const std::vector<SubObjectRef>& items);
  void DeselectSubObjects(const std::vector<SubObjectRef>* items);
  // The union of the bounds of the selected objects (system objects too)
  // when it is a proper box; otherwise the terrain's bounds (the empty box
  // without a terrain).
  BoundingBox GetSelectionBounds();
  // Rectangle selection: the objects (sub-objects) inside the screen
  // rectangle.
  void CollectObjectsInRect(const ScreenRect& rect, std::vector<Object*>& out);
  void CollectSubObjectsInRect(const ScreenRect& rect, std::vector<SubObjectRef>& out,
                               const ProjectionContext* view);
  // Hover highlighting (only while the "Highlighting" option is on): the
  // top-level owners of the listed objects get flag 0x40, every other
  // object that had it loses it; the view redraws only when something
  // changed. An empty list removes every highlight.
  void HighlightObjects(const std::vector<Object*>& objects);
  const std::vector<ControlRef>& HighlightedObjects() const { return highlighted_; }
  bool IsHighlightingOn() const { return highlighting_; }
  void SetHighlightingOn(bool on) { highlighting_ = on; }

  // ---- The selection menu commands and Delete (selectdeletecmds.cpp).

  // Select All (all true) and Select None. In point mode: every point of
  // the selected objects, recorded through SubSelectObjects. Otherwise
  // every object that is neither hidden, frozen, a system object nor a
  // group (members select their group).
  void SelectAll(bool all);
  // The visible, unfrozen objects of the class; grouped ones after asking.
  // Nothing in point mode.
  void SelectAllByType(int classId);
  // The visible, unfrozen objects of a class of the selection whose asset
  // has the same file title. Nothing in point mode.
  void SelectSimilar();
  // The plants that the plant selection dialog's criteria match (through
  // the registered PlantSelection). Nothing in point mode.
  void SelectPlants();
  // Delete: the selected points in point mode (none selected: leaves point
  // mode and deletes the selected objects), otherwise the selected objects.
  void DeleteSelection();
  // Records a point-selection change that a tool has already made against
  // the point selection before it.
  void SubSelectObjects(const std::vector<SubObjectRef>& before);

 private:
  Scene& scene_;
  std::vector<ControlRef> highlighted_;
  bool highlighting_ = true;
};
