#pragma once
// The panel of objects whose outline is edited point by point. Beside the
// generic panel's rows it runs the "Edit Points" toggle, which switches the
// scene's point-editing (sub-object) mode, and the curve-type and
// point-command rows: in an add tool's options the curve type chosen
// applies to the new outlines; over selected objects the rows show only
// while points are edited, and then act on the selected points. A material
// and a plan-appearance sub-panel may be attached by property id.

#include <cstdint>
#include <vector>

#include "ui/materialsubpanels.h"
#include "ui/propdlg.h"

class UICurveCmds;
class UICurveType;
class UIToggle;

class ShapePropDlg : public PropDlg {
 public:
  // The property ids the panel works with; -1 for none.
  struct Ids {
    int32_t planAppearance = -1;  // base id of the object's plan-appearance records
    int32_t material = -1;        // base id of a further material's records
    int32_t editPoints = -1;      // the "Edit Points" toggle
    int32_t curveType = -1;       // the curve-type row
    int32_t curveCommands = -1;   // the point-command row
  };

  // List form: an add tool's options over the caller's list.
  ShapePropDlg(PropRecordList* list, int classId, const Ids& ids);
  // Selection form over the selected objects.
  ShapePropDlg(const std::vector<Object*>& selection, const Ids& ids);
  ~ShapePropDlg() override;

  const Ids& GetIds() const { return ids_; }

  // Builds the panel, then attaches the sub-panels.
  bool Create(QWidget* frame) override;
  // The values, the edit modes (RefreshModes), then the "Edit Points"
  // toggle (disabled in the list form, else showing whether points are
  // edited), the curve rows and the sub-panels; lays the panel out when a
  // row was shown or hidden.
  void UpdateValues() override;
  // Offered to the plan-appearance and material sub-panels first; the
  // "Edit Points" id runs ToggleEditPoints.
  void OnButton(int32_t id) override;

  // The "Edit Points" press: an enabled toggle flips, and the scene's
  // point-editing mode with it; a disabled one is left alone.
  virtual void ToggleEditPoints();
  // Whether points are being edited: the scene's sub-object mode.
  virtual bool IsEditingPoints();

  UIToggle* GetEditPointsToggle() const;
  UICurveType* GetCurveTypeRow() const;
  UICurveCmds* GetCurveCommandsRow() const;
  ObjectMaterialPropDlg& GetMaterialPanel() { return materialPanel_; }
  ViewMaterialPropDlg& GetPlanAppearancePanel() { return planAppearancePanel_; }

 protected:
  // Editing points as the refresh counts it: never in the list form.
  bool EditingPointsNow();
  // Called by UpdateValues right after the values are in, before the
  // toggle and the curve rows: panels with edit modes settle them here.
  virtual void RefreshModes() {}

 private:
  Ids ids_;
  ObjectMaterialPropDlg materialPanel_;
  ViewMaterialPropDlg planAppearancePanel_;
};
