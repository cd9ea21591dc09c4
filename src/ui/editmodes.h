#pragma once
// The edit-mode toggles of object panels. Some panels carry toggle rows
// that put the selected objects into an editing mode: editing the outline
// points, or a part such as a border, a railing or a sidewalk. A mode is
// either a sub-object mode (the scene's point-editing mode is on and the
// current tool edits sub-objects) or a tool mode (the panel makes a
// dedicated tool current). Each object keeps its mode as an integer
// (0: none); only its own panel writes it, and only on the user's press:
// refreshing a panel reads the mode and changes no object.
//
// EditModes is the mechanism, configured per panel by an EditModeSpec; a
// panel creates one, calls RememberTool when it is created, Refresh at the
// end of its value update and OnButton for each press.

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/shapepropdlg.h"

class Object;
class PropDlg;
class UIToggle;

// One toggle row besides "Edit Points".
struct EditModeToggle {
  int32_t propertyId = -1;
  int mode = 0;
  // A tool mode makes this tool class current; 0: a sub-object mode.
  int toolClass = 0;
  // The check box row the mode needs checked; -1: none. While the box is
  // not checked the mode is left and its toggle disabled.
  int32_t prerequisiteCheckbox = -1;

  bool IsToolMode() const { return toolClass != 0; }
};

struct EditModeSpec {
  // How the panel reads the mode from its objects and the scene.
  enum class Reading {
    // The first object's mode stands when it agrees with the scene's
    // sub-object mode: a sub-object mode needs it on, any other needs it
    // off.
    kAgreeWithScene,
    // The scene's sub-object mode on reads as 1 (points); else the first
    // object's mode, where 1 reads as 0.
    kPointsFromScene,
  };

  // The class of the objects whose mode the panel keeps.
  int objectClass = 0;
  // The "Edit Points" toggle (mode 1, sub-object); -1: none.
  int32_t editPointsId = -1;
  std::vector<EditModeToggle> toggles;
  Reading reading = Reading::kAgreeWithScene;
  // Closing the panel sets the objects' mode to 0 (not while the program
  // shuts down).
  bool resetOnClose = false;
  // The object's mode field.
  std::function<int(const Object&)> getMode;
  std::function<void(Object&, int)> setMode;
};

class EditModes {
 public:
  // The points mode.
  static constexpr int kPointsMode = 1;

  EditModes(PropDlg& panel, EditModeSpec spec);
  ~EditModes();
  EditModes(const EditModes&) = delete;
  EditModes& operator=(const EditModes&) = delete;

  const EditModeSpec& GetSpec() const { return spec_; }

  // Remembers the scene's current tool class (0: none), which leaving a
  // tool mode makes current again.
  void RememberTool();
  int GetRememberedTool() const { return rememberedTool_; }

  // The current mode: the EditModeSpec's reading of the objects and the scene
  // (ReadMode), where a tool mode whose tool is not current and a mode
  // whose prerequisite is not met read as 0.
  int GetEditMode() const;
  // The EditModeSpec's reading alone; 0 on an add tool's options panel.
  int ReadMode() const;
  // Writes the mode into every selected object of the EditModeSpec's class.
  void SetEditMode(int mode);

  // The toggles after a value update: a tool mode whose tool was changed
  // elsewhere, and a mode whose prerequisite went, read as none (their
  // tool gives way to the remembered one); the scene leaves a sub-object
  // mode the panel does not have; each toggle is disabled on the options
  // panel or without its prerequisite, else on exactly for the mode.
  void Refresh();

  // A press of one of the toggles runs its handler and answers true; any
  // other id answers false.
  bool OnButton(int32_t id);
  // The "Edit Points" handler: the remembered tool comes back, the other
  // toggles go off, points and the scene's sub-object mode flip together,
  // and the objects take mode 1 or 0.
  void ToggleEditPoints();
  // The handler of a further toggle.
  void ToggleMode(const EditModeToggle& toggle);

  // The panel closes: with resetOnClose the objects' mode becomes 0.
  void OnClose();

  UIToggle* FindToggle(int32_t id) const;
  bool IsSubObjectMode(int mode) const;

 private:
  const EditModeToggle* ToggleOfMode(int mode) const;
  bool PrerequisiteMet(const EditModeToggle& toggle) const;
  void MakeRememberedToolCurrent();
  // Flips an enabled toggle's state; a disabled one is left alone.
  // Answers the new on state.
  bool Flip(UIToggle* toggle);
  void TurnOff(int32_t id);

  PropDlg& panel_;
  EditModeSpec spec_;
  int rememberedTool_ = 0;
};

// A shape panel with edit modes: the "Edit Points" toggle and the further
// toggles of its spec run through EditModes; points count as edited only
// while the scene's sub-object mode is on and the mode reads as points.
class EditModeShapePropDlg : public ShapePropDlg {
 public:
  // The EditModeSpec's editPointsId is the Ids' editPoints.
  EditModeShapePropDlg(PropRecordList* list, int classId, const Ids& ids, EditModeSpec spec);
  EditModeShapePropDlg(const std::vector<Object*>& selection, const Ids& ids, EditModeSpec spec);
  // Resets the objects' mode when the EditModeSpec asks for it.
  ~EditModeShapePropDlg() override;

  EditModes& GetEditModes() { return modes_; }

  // Builds, remembers the current tool, shows the values.
  bool Create(QWidget* frame) override;
  // The sub-panels first, then the mode toggles; every press ends with a
  // value update.
  void OnButton(int32_t id) override;
  void ToggleEditPoints() override;
  bool IsEditingPoints() override;

 protected:
  void RefreshModes() override;

 private:
  EditModes modes_;
};
