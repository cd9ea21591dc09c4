#pragma once
// The box property panel's model side.
//
// The box panel serves twice: as the options of the add-box tool, over the
// box type's default properties (panel id 699), and as the panel of the
// selected boxes (panel id 700). BoxPanelData is what such a panel shows;
// the interface makes the panel window from it when a panel request names
// the box panel (kind kClassBoxObj).

#include <QString>
#include <memory>
#include <vector>

#include "core/proprecord.h"

class Object;

// ---- The box panel.

class BoxPanelData {
 public:
  static constexpr int kToolPanelId = 699;
  static constexpr int kSelectionPanelId = 700;
  // The shape panel's five display parameters as the box panel sets them.
  static constexpr int kDisplayParams[5] = {-1, 4, -1, -1, -1};

  // The add-box tool's options: the box type's default properties (built
  // when they are not yet), panel id 699.
  static BoxPanelData ForTool();
  // The panel of the selected objects: the records of the first object,
  // each value kept only where every object of the selection agrees
  // (otherwise empty: no single value). Panel id 700 unless given.
  static BoxPanelData ForSelection(const std::vector<Object*>& selection,
                                   int panelId = kSelectionPanelId);

  // The panel's dialog template: its panel id.
  int GetTemplateId() const { return panelId_; }
  int GetPanelId() const { return panelId_; }
  // The class whose creator record the panel carries.
  int GetCreatorClassId() const { return creatorClassId_; }
  const PropRecordList& GetProps() const { return props_; }
  const std::vector<Object*>& GetSelection() const { return selection_; }

 private:
  BoxPanelData(int panelId, int creatorClassId) : panelId_(panelId), creatorClassId_(creatorClassId) {}

  int panelId_;
  int creatorClassId_;
  PropRecordList props_;
  std::vector<Object*> selection_;
};
