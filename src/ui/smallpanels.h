#pragma once
// The small object panels: per object kind a panel over the generic panel
// or the shape panel that adds a few rules (rows enabled or shown while
// others have certain values, what a button does, the help topic). Each
// kind's panel maker is registered with the panel registry by
// InstallSmallPanelMakers.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/sceneobjectlist.h"
#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"
#include "ui/propdlg.h"
#include "ui/regionpanels.h"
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

// ---- Generic panel members.

// A member of the generic panel with its help topic, whose value update
// carries its rules; the values are shown once it is built.
class SmallPropDlg : public PropDlg {
 public:
  SmallPropDlg(PropRecordList* list, int classId, int helpId);
  SmallPropDlg(const std::vector<Object*>& selection, int helpId);
  ~SmallPropDlg() override;

  bool Create(QWidget* frame) override;
};

// ---- Plan symbols.

class CadSymbolPropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kBreakSymbolId = 10;
  // The main-window command that breaks the selected symbols apart.
  static constexpr int kBreakSymbolCommand = 1052;

  CadSymbolPropDlg(PropRecordList* list, int classId);
  explicit CadSymbolPropDlg(const std::vector<Object*>& selection);
  ~CadSymbolPropDlg() override;

  // "Break Symbol" shows only over a selection holding a symbol made of
  // plan objects (one without a picture); never in the list form.
  void UpdateValues() override;
  // "Break Symbol" with a selection posts the break command.
  void OnButton(int32_t id) override;
};

// ---- Services the panels hand work to.
//
// Each belongs to another part of the program, which registers it; while
// one is unset the press that would run it does nothing. Every setter
// returns the one it replaces (an empty function removes it).

// Edits the part materials of the selected objects (their common part
// materials in the materials dialog, one undo step on OK).
using PartMaterialsEditor = std::function<void(const std::vector<Object*>& selection)>;
PartMaterialsEditor SetPartMaterialsEditor(PartMaterialsEditor editor);
// The panel's selection to the part-materials editor; nothing without a
// selection.
void EditPartMaterials(const PropDlg& panel);

// Renders a preview of the given 3-D labels.
using LabelPreviewer = std::function<void(const std::vector<Object*>& labels)>;
LabelPreviewer SetLabelPreviewer(LabelPreviewer previewer);

// Runs a verb of an embedded document: kOpenVerb opens it in a window of
// its own, kShowVerb shows it for editing in place.
using EmbeddedVerbRunner = std::function<void(Object& embedded, int verb)>;
EmbeddedVerbRunner SetEmbeddedVerbRunner(EmbeddedVerbRunner runner);

// Exports a plant legend as a spreadsheet.
using LegendExporter = std::function<void(Object& legend)>;
LegendExporter SetLegendExporter(LegendExporter exporter);

// The edit-mode field of the objects of a class, for the panels with edit
// modes (houses, streams). Without it the mode reads 0 and writes go
// nowhere.
struct EditModeAccess {
  std::function<int(const Object&)> get;
  std::function<void(Object&, int)> set;
};
EditModeAccess SetEditModeAccess(int classId, EditModeAccess access);
// The access through the mode getter and setter of an object class T;
// objects of other classes read 0 and take no write.
template <class T, auto Get, auto Set>
EditModeAccess MemberEditModeAccess() {
  return {[](const Object& object) {
            const auto* typed = dynamic_cast<const T*>(&object);
            return typed ? static_cast<int>((typed->*Get)()) : 0;
          },
          [](Object& object, int mode) {
            if (auto* typed = dynamic_cast<T*>(&object)) (typed->*Set)(mode);
          }};
}

// The edit modes of a class's panel: points read from the scene's
// sub-object mode, the object's own mode through the class's registered
// access (looked up at each use, so it may come after the panel).
EditModeSpec ModesOfClass(int classId);

// Shows or hides the panel's row of the id; true when its visibility
// changed.
bool ShowRow(const PropDlg& panel, int32_t id, bool visible);

// Every selected object has a model, and all use the same model file
// (names compared without regard to letter case). False for none.
bool SelectionSharesModelFile(const std::vector<Object*>& selection);

// Whether the scene edits points (its sub-object mode).
bool SceneEditsPoints();
// The selected points while the scene edits points; none otherwise.
std::vector<SubObjectRef> SelectedPointsWhileEditing();
// Points are being edited and some of them are selected.
bool PointsSelectedWhileEditing();

// ---- Shape panel members.

// A member of the shape panel with the shape panel's handling of every
// press, each press followed by a value update; built with its fixed ids
// and help topic, and the values shown once built.
class SmallShapePropDlg : public ShapePropDlg {
 public:
  SmallShapePropDlg(PropRecordList* list, int classId, const Ids& ids, int helpId);
  SmallShapePropDlg(const std::vector<Object*>& selection, const Ids& ids, int helpId);
  ~SmallShapePropDlg() override;

  bool Create(QWidget* frame) override;
  void OnButton(int32_t id) override;
};

// Area graders: "Height is relative" (6) is enabled unless "Level" (5) is
// checked.
class AreaGraderPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kLevelId = 5;
  static constexpr int32_t kRelativeId = 6;
  static constexpr int kListHelpId = 806;
  static constexpr int kSelectionHelpId = 807;

  AreaGraderPropDlg(PropRecordList* list, int classId);
  explicit AreaGraderPropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;
};

// Label panels: the arrow size is enabled unless the arrow style (a list)
// shows its first entry, no arrow.
class ArrowLabelPropDlg : public SmallShapePropDlg {
 public:
  ArrowLabelPropDlg(PropRecordList* list, int classId, const Ids& ids, int32_t arrowStyleId,
                    int32_t arrowSizeId);
  ArrowLabelPropDlg(const std::vector<Object*>& selection, const Ids& ids, int32_t arrowStyleId,
                    int32_t arrowSizeId);
  void UpdateValues() override;

 private:
  int32_t arrowStyleId_;
  int32_t arrowSizeId_;
};

// 3-D labels: arrow style 5, arrow size 6; "Preview..." (14) previews the
// selected labels.
class Cad3DLabelPropDlg : public ArrowLabelPropDlg {
 public:
  static constexpr int32_t kArrowStyleId = 5;
  static constexpr int32_t kArrowSizeId = 6;
  static constexpr int32_t kPreviewId = 14;

  Cad3DLabelPropDlg(PropRecordList* list, int classId);
  explicit Cad3DLabelPropDlg(const std::vector<Object*>& selection);
  void OnButton(int32_t id) override;
};

// Linear and radial dimensions: the shape panel with "Edit Points" (7).
class CadDimPropDlg : public SmallShapePropDlg {
 public:
  CadDimPropDlg(PropRecordList* list, int classId);
  explicit CadDimPropDlg(const std::vector<Object*>& selection);
};

class CadRadialDimPropDlg : public SmallShapePropDlg {
 public:
  CadRadialDimPropDlg(PropRecordList* list, int classId);
  explicit CadRadialDimPropDlg(const std::vector<Object*>& selection);
};

class CadLabelPropDlg : public ArrowLabelPropDlg {
 public:
  static constexpr int32_t kArrowStyleId = 4;
  static constexpr int32_t kArrowSizeId = 5;

  CadLabelPropDlg(PropRecordList* list, int classId);
  explicit CadLabelPropDlg(const std::vector<Object*>& selection);
};

class CadPlantLabelPropDlg : public ArrowLabelPropDlg {
 public:
  static constexpr int32_t kArrowStyleId = 9;
  static constexpr int32_t kArrowSizeId = 10;

  CadPlantLabelPropDlg(PropRecordList* list, int classId);
  explicit CadPlantLabelPropDlg(const std::vector<Object*>& selection);
};

// Contour lines: "Terrace height" (6) and "Reverse terrace direction" (7)
// show while some selected contour makes a terrace (5); in an add tool's
// options while its list's terrace value is above 0.
class ContourPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kTerraceId = 5;
  static constexpr int32_t kTerraceHeightId = 6;
  static constexpr int32_t kReverseId = 7;

  ContourPropDlg(PropRecordList* list, int classId);
  explicit ContourPropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;
};

// Lathes: over selected lathes "Add caps" (20) is enabled when every one
// either has a closed outline (22) swept through other than a full turn
// (18), or an open outline swept through a full turn or more.
class LathePropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kSweepId = 18;
  static constexpr int32_t kCapsId = 20;
  static constexpr int32_t kClosedId = 22;
  static constexpr int kListHelpId = 707;
  static constexpr int kSelectionHelpId = 708;

  LathePropDlg(PropRecordList* list, int classId);
  explicit LathePropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;

  // The rule for one lathe: its outline closed, its sweep in degrees.
  static bool CanCap(bool closed, double sweepDegrees);
};

class LotBoundaryPropDlg : public SmallShapePropDlg {
 public:
  LotBoundaryPropDlg(PropRecordList* list, int classId);
  explicit LotBoundaryPropDlg(const std::vector<Object*>& selection);
};

// Sidewalks: the curb's plan appearance (13 to 19) and row 26 are enabled
// when no selected sidewalk has the curb type (25) "None"; in an add
// tool's options always. The curb's sub-panel takes presses and refreshes
// before the shape panel.
class SidewalkPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kCurbAppearanceId = 13;
  static constexpr int32_t kCurbLastId = 19;
  static constexpr int32_t kCurbTypeId = 25;
  static constexpr int32_t kCurbRowId = 26;

  SidewalkPropDlg(PropRecordList* list, int classId);
  explicit SidewalkPropDlg(const std::vector<Object*>& selection);
  ~SidewalkPropDlg() override;

  bool Create(QWidget* frame) override;
  void UpdateValues() override;
  void OnButton(int32_t id) override;
  ViewMaterialPropDlg& GetCurbPanel() { return curb_; }

 private:
  ViewMaterialPropDlg curb_;
};

class SlopePropDlg : public SmallShapePropDlg {
 public:
  SlopePropDlg(PropRecordList* list, int classId);
  explicit SlopePropDlg(const std::vector<Object*>& selection);
};

class SprinklerLinePropDlg : public SmallShapePropDlg {
 public:
  SprinklerLinePropDlg(PropRecordList* list, int classId);
  explicit SprinklerLinePropDlg(const std::vector<Object*>& selection);
};

// Streams: a ground area's panel with "Edit Points" (15) and "Edit Border"
// (48, the rock-border tool) as edit modes; the rock border's rows (38 to
// 48) are enabled while "Add rock border" (37) is checked, and its mode
// ends when it is unchecked; the rock material's sub-panel at 38.
class StreamPropDlg : public RegionPropDlg {
 public:
  static constexpr int32_t kEditPointsId = 15;
  static constexpr int32_t kRockBorderOnId = 37;
  static constexpr int32_t kRockMaterialId = 38;
  static constexpr int32_t kEditBorderId = 48;
  static constexpr int kBorderMode = 4;
  static constexpr int kListHelpId = 840;
  static constexpr int kSelectionHelpId = 841;

  StreamPropDlg(PropRecordList* list, int classId);
  explicit StreamPropDlg(const std::vector<Object*>& selection);
  ~StreamPropDlg() override;

  bool Create(QWidget* frame) override;
  void UpdateValues() override;
  // The rock material's sub-panel first; then the shape panel's and the
  // modes' handling.
  void OnButton(int32_t id) override;
  ObjectMaterialPropDlg& GetRockMaterialPanel() { return rockMaterial_; }

 protected:
  void RefreshModes() override;

 private:
  ObjectMaterialPropDlg rockMaterial_;
};

// ---- More generic panel members.

// Placed library models: "Rotate about X" (11) and "Rotate about Z" (13)
// are enabled while "Align to terrain" (5) is unchecked; the model row's
// options (4) are offered while every selected object uses the same model
// file, and its first command (16) edits the part materials.
class AccessoryPropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kModelId = 4;
  static constexpr int32_t kAlignId = 5;
  static constexpr int32_t kRotateXId = 11;
  static constexpr int32_t kRotateZId = 13;
  static constexpr int32_t kPartMaterialsId = 16;
  static constexpr int kListHelpId = 679;
  static constexpr int kSelectionHelpId = 680;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 241;
  static constexpr int kPhotoSelectionHelpId = 242;

  AccessoryPropDlg(PropRecordList* list, int classId);
  explicit AccessoryPropDlg(const std::vector<Object*>& selection);
  ~AccessoryPropDlg() override;

  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

// Houses: "Edit Points" (26, the outline's points) and "Edit Roof Type"
// (29, the roof-type tool) as edit modes; the point commands (28) show
// while points are edited. The plan appearance's sub-panel at 4, the
// material's at 12.
class BuildingPropDlg : public PropDlg {
 public:
  static constexpr int32_t kAppearanceId = 4;
  static constexpr int32_t kMaterialId = 12;
  static constexpr int32_t kEditPointsId = 26;
  static constexpr int32_t kCurveCommandsId = 28;
  static constexpr int32_t kRoofTypeId = 29;
  static constexpr int kRoofTypeMode = 2;
  static constexpr int kListHelpId = 579;
  static constexpr int kSelectionHelpId = 580;

  BuildingPropDlg(PropRecordList* list, int classId);
  explicit BuildingPropDlg(const std::vector<Object*>& selection);
  ~BuildingPropDlg() override;

  bool Create(QWidget* frame) override;
  // The values, the modes, then the point commands and the sub-panels.
  void UpdateValues() override;
  // The sub-panels first; then the mode toggles; a value update follows.
  void OnButton(int32_t id) override;
  EditModes& GetEditModes() { return modes_; }

 private:
  EditModes modes_;
  ViewMaterialPropDlg appearance_;
  ObjectMaterialPropDlg material_;
};

// Embedded documents: "Open..." (13) and "Edit..." (14) work on exactly one
// selected object; in an add tool's options "Height" (5) is enabled unless
// "Scale evenly" (11) is checked.
class CadOlePropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kHeightId = 5;
  static constexpr int32_t kScaleEvenlyId = 11;
  static constexpr int32_t kOpenId = 13;
  static constexpr int32_t kEditId = 14;
  static constexpr int kOpenVerb = -2;
  static constexpr int kShowVerb = -1;

  CadOlePropDlg(PropRecordList* list, int classId);
  explicit CadOlePropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

// Plant legends: "Symbol scale" (10) is enabled unless "Add symbol" (9) is
// unchecked; the export (14) works on exactly one selected legend.
class CadPlantLegendPropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kAddSymbolId = 9;
  static constexpr int32_t kSymbolScaleId = 10;
  static constexpr int32_t kExportId = 14;

  CadPlantLegendPropDlg(PropRecordList* list, int classId);
  explicit CadPlantLegendPropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

// The tree editor's properties: the generic panel under its own kind.
class TreeEditorPropDlg : public PropDlg {
 public:
  TreeEditorPropDlg(PropRecordList* list, int classId);
  explicit TreeEditorPropDlg(const std::vector<Object*>& selection);
};

// Objects set into house walls: the press of 8 edits the part materials.
class WallObjectPropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kPartMaterialsId = 8;

  WallObjectPropDlg(PropRecordList* list, int classId, int helpId = kHelpId);
  explicit WallObjectPropDlg(const std::vector<Object*>& selection, int helpId = kHelpId);
  void OnButton(int32_t id) override;
};

class DoorPropDlg : public WallObjectPropDlg {
 public:
  DoorPropDlg(PropRecordList* list, int classId);
  explicit DoorPropDlg(const std::vector<Object*>& selection);
};

class WindowPropDlg : public WallObjectPropDlg {
 public:
  WindowPropDlg(PropRecordList* list, int classId);
  explicit WindowPropDlg(const std::vector<Object*>& selection);
};

class BuildingLightPropDlg : public WallObjectPropDlg {
 public:
  BuildingLightPropDlg(PropRecordList* list, int classId);
  explicit BuildingLightPropDlg(const std::vector<Object*>& selection);
};

// ---- Plan texts: the plan text and the photo text.

// The generic panel of the plan texts, whose help topic is the edition's:
// in Hortane Photo the add tools' options (the list form) and the selected
// texts have topics of their own; Hortane Pro has none for them.
class CadTextPropDlg : public SmallPropDlg {
 public:
  static constexpr int kPhotoListHelpId = 251;
  static constexpr int kPhotoSelectionHelpId = 252;

  CadTextPropDlg(PropRecordList* list, int classId);
  explicit CadTextPropDlg(const std::vector<Object*>& selection);
  int GetHelpId() const override;
};

// ---- Pictures and 3-D text: the generic panel under their own help topics.

class PicturePropDlg : public SmallPropDlg {
 public:
  PicturePropDlg(PropRecordList* list, int classId);
  explicit PicturePropDlg(const std::vector<Object*>& selection);
};

class TextPropDlg : public SmallPropDlg {
 public:
  TextPropDlg(PropRecordList* list, int classId);
  explicit TextPropDlg(const std::vector<Object*>& selection);
};

// Registers the makers of the panels above for their kinds (the class id
// of each panel's objects; the arc, pie, ellipse and circle tools' kinds);
// Remove puts back the makers they replaced.
void InstallSmallPanelMakers();
void RemoveSmallPanelMakers();
