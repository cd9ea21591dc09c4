#pragma once
// The scene's menu commands that change which objects or points are
// selected, and Delete (the SceneSelection members SelectAll,
// SelectAllByType, SelectSimilar, SelectPlants, DeleteSelection and
// SubSelectObjects are defined in selectdeletecmds.cpp).
//
// Every selection change ends in one undoable selection command: object
// selections are recorded through Scene::CommitSelection, point selections
// through SceneSelection::SubSelectObjects.

class Object;

// Command and string ids.
inline constexpr int kSelectAllCommandId = 1006;      // "Select All"
inline constexpr int kSelectNoneCommandId = 1007;     // "Select None"
inline constexpr int kSelectSimilarCommandId = 1064;  // "Select Similar"
inline constexpr int kSelectPlantsCommandId = 1065;   // "Select Plants"
inline constexpr int kDeleteCommandId = 1004;         // "Delete"
inline constexpr int kSelectByTypeFirstCommandId = 7500;  // the "Select All by Type" submenu
inline constexpr int kSelectByTypeLastCommandId = 7591;
// "Some of the objects are grouped and could not be individually
// selected. Would you like to select the groups too?"
inline constexpr int kSelectGroupsQuestionId = 1809;
// The names of the delete commands for objects and for points.
inline constexpr int kDeleteObjectsNameId = 6046;
inline constexpr int kDeleteSubObjectsNameId = 6047;

// What Select Plants needs of the plants and the dialogs: the plant
// selection dialog over the criteria that the settings keep, and the match
// of a plant's names from the resource information against them. The
// interface registers it; without one Select Plants does nothing.
class PlantSelection {
 public:
  virtual ~PlantSelection();
  // Shows the dialog; true on OK, after the criteria were stored in the
  // settings.
  virtual bool RunDialog() = 0;
  // The plant's common and botanical names, zones and type match the
  // stored criteria.
  virtual bool Matches(Object& plant) = 0;
};

PlantSelection* GetPlantSelection();
// Returns the previous registration.
PlantSelection* SetPlantSelection(PlantSelection* selection);
