#pragma once
// The small object panels: per object kind a panel over the generic panel
// or the shape panel that adds a few rules (rows enabled or shown while
// others have certain values, what a button does, the help topic). Each
// kind's panel maker is registered with the panel registry by
// InstallSmallPanelMakers.

#include <cstdint>
#include <vector>

#include "ui/materialsubpanels.h"
#include "ui/propdlg.h"
#include "ui/shapepropdlg.h"

// ---- Plan shapes.

class CadShapePropDlg : public ShapePropDlg {
 public:
  // The rows the panel works with.
  static constexpr int32_t kMaterialId = 4;      // the material's records, 4 to 10
  static constexpr int32_t kTransparencyId = 11;
  static constexpr int32_t kClosedId = 14;
  static constexpr int32_t kEditPointsId = 15;
  static constexpr int32_t kCurveTypeId = 17;

  // List form (an add tool's options) with the help topic the tool names.
  CadShapePropDlg(PropRecordList* list, int classId, int helpId);
  // Selection form.
  explicit CadShapePropDlg(const std::vector<Object*>& selection);
  ~CadShapePropDlg() override;

  bool Create(QWidget* frame) override;
  // Over selected shapes the material and transparency rows are enabled
  // unless "Closed" is unchecked (a mixed selection enables them).
  void UpdateValues() override;
  // The shape panel's handling, then the second material sub-panel; then
  // the values.
  void OnButton(int32_t id) override;

 private:
  ObjectMaterialPropDlg secondMaterial_;
};

// The options of the arc, pie, ellipse and circle tools: their creation
// rows (check boxes) are one choice: pressing one sets it to "1" and the
// others to "0", each reported so that the list follows.
class CadShapeKindPropDlg : public CadShapePropDlg {
 public:
  // The exclusive rows of a kind: 23 and 24, and 25 for circles.
  static std::vector<int32_t> ExclusiveRows(int classId);

  CadShapeKindPropDlg(PropRecordList* list, int classId);
  ~CadShapeKindPropDlg() override;

  void OnButton(int32_t id) override;

 private:
  std::vector<int32_t> rows_;
};

// ---- Plan symbols.

class CadSymbolPropDlg : public PropDlg {
 public:
  static constexpr int32_t kBreakSymbolId = 10;
  // The main-window command that breaks the selected symbols apart.
  static constexpr int kBreakSymbolCommand = 1052;

  CadSymbolPropDlg(PropRecordList* list, int classId);
  explicit CadSymbolPropDlg(const std::vector<Object*>& selection);
  ~CadSymbolPropDlg() override;

  bool Create(QWidget* frame) override;
  // "Break Symbol" shows only over a selection holding a symbol made of
  // plan objects (one without a picture); never in the list form.
  void UpdateValues() override;
  // "Break Symbol" with a selection posts the break command.
  void OnButton(int32_t id) override;
};

// Registers the makers of the panels above for their kinds (plan shapes,
// the arc, pie, ellipse and circle tools' kinds, plan symbols); Remove puts
// back the makers they replaced.
void InstallSmallPanelMakers();
void RemoveSmallPanelMakers();
