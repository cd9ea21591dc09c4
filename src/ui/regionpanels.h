#pragma once
// The panels of the ground areas and the path grader.
//  - Regions: the shape panel with the ground's plan appearance (4), "Edit
//    Points" (15), the curve type (17) and the border: "Add border" (20)
//    enables the border's rows (21 to 31), whose plan appearance has a
//    sub-panel of its own, and "Edit Border" (31) runs the border tool.
//    "Corner type" (18) shows only while points are edited and acts on the
//    selected points.
//  - Paths: the region's panel with a custom material direction: "Enable
//    custom material direction" (38) enables 39 to 42, "Edit Direction"
//    (41) edits the direction line as sub-objects, whose curve type (42)
//    shows only then.
//  - Roads: the region's panel with sidewalk and curb: "Add sidewalk" (55)
//    enables the sidewalk's rows, a curb type other than "None" (60) the
//    curb's; "Edit Sidewalk" (62) runs the sidewalk tool. Closing the panel
//    ends the roads' mode.
//  - Patios: the generic panel with the paving's and the border's plan
//    appearance, "Edit Points" (14), "Edit Border" (31, the coping tool) and
//    the border rows by the border types of the selected patios.
//  - Overlays (and road decals on them): the picture's plan appearance, the
//    length row of the add tool's options bound to "Scale evenly", and
//    "Resize using known distance" (42), on while the resize tool is current.
//    In Hortane Photo the picture's Plan tab shows the plan transparency in
//    place of the overlay's own (36), which new overlays' plan transparency
//    follows until they get a custom appearance.
//  - Path graders: "Edit Points" (6) and "Edit Heights" (9), in which the
//    height line's curve type (10) and "Height" (11) show.
// Every edit-mode toggle runs through EditModes; the objects' modes are
// reached through the access each class registers (SetEditModeAccess).

#include <cstdint>
#include <vector>

#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"
#include "ui/propdlg.h"

// ---- Regions.

class RegionPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int32_t kPlanAppearanceId = 4;
  static constexpr int32_t kEditPointsId = 15;
  static constexpr int32_t kCurveTypeId = 17;
  static constexpr int32_t kCornerTypeId = 18;
  static constexpr int32_t kAddBorderId = 20;
  static constexpr int32_t kBorderAppearanceId = 21;
  static constexpr int32_t kEditBorderId = 31;
  static constexpr int kBorderMode = 2;
  static constexpr int kListHelpId = 671;
  static constexpr int kSelectionHelpId = 672;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 237;
  static constexpr int kPhotoSelectionHelpId = 238;

  // List form: the add tool's options.
  RegionPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected regions.
  explicit RegionPropDlg(const std::vector<Object*>& selection);
  ~RegionPropDlg() override;

  // Builds (the ground's plan appearance, the modes), attaches the
  // border's plan appearance when the panel has its rows, shows the values.
  bool Create(QWidget* frame) override;
  void OnSceneChanged() override;
  // The shape panel's refresh with the modes, then "Corner type"; lays the
  // panel out when a row was shown or hidden or the border's sub-panel asks.
  void UpdateValues() override;
  // The border's sub-panel first; then the shape panel's and the modes'
  // handling; a value update follows.
  void OnButton(int32_t id) override;

  ViewMaterialPropDlg& GetBorderPanel() { return border_; }
  // The row the border's sub-panel is attached to; -1 when none.
  int32_t GetBorderPanelId() const { return borderId_; }

 protected:
  // The members' own ids, modes and help topics.
  RegionPropDlg(PropRecordList* list, int classId, const Ids& ids, EditModeSpec spec, int helpId);
  RegionPropDlg(const std::vector<Object*>& selection, const Ids& ids, EditModeSpec spec,
                int helpId);

  // The border's rows follow "Add border" before the toggles are set, so
  // that "Edit Border" keeps the state its mode gives it.
  void RefreshModes() override;

 private:
  ViewMaterialPropDlg border_;
  int32_t borderId_ = -1;
};

// ---- Paths.

class PathPropDlg : public RegionPropDlg {
 public:
  static constexpr int32_t kCustomDirectionId = 38;
  static constexpr int32_t kClosedId = 39;
  static constexpr int32_t kEditDirectionId = 41;
  static constexpr int32_t kDirectionCurveTypeId = 42;
  static constexpr int kDirectionMode = 3;
  static constexpr int kListHelpId = 673;
  static constexpr int kSelectionHelpId = 674;

  PathPropDlg(PropRecordList* list, int classId);
  explicit PathPropDlg(const std::vector<Object*>& selection);
  ~PathPropDlg() override;

  // The region's refresh, then the direction line's curve type: updated
  // for the selected points and shown while the direction is edited,
  // otherwise disabled and hidden.
  void UpdateValues() override;

 protected:
  void RefreshModes() override;
};

// ---- Roads.

class RoadPropDlg : public RegionPropDlg {
 public:
  static constexpr int32_t kSidewalkAppearanceId = 38;
  static constexpr int32_t kJointStyleId = 45;
  static constexpr int32_t kCurbGroupId = 46;
  static constexpr int32_t kCurbAppearanceId = 47;
  static constexpr int32_t kCurbAppearanceLastId = 53;
  static constexpr int32_t kSidewalkOptionsId = 54;
  static constexpr int32_t kAddSidewalkId = 55;
  static constexpr int32_t kCurbTypeId = 60;
  static constexpr int32_t kCurbWidthId = 61;
  static constexpr int32_t kEditSidewalkId = 62;
  static constexpr int kSidewalkMode = 2;

  RoadPropDlg(PropRecordList* list, int classId);
  explicit RoadPropDlg(const std::vector<Object*>& selection);
  // Ends the roads' mode (not while the program shuts down).
  ~RoadPropDlg() override;

  // The region's build, then the sidewalk's and the curb's sub-panels.
  bool Create(QWidget* frame) override;
  void OnSceneChanged() override;
  // The region's refresh, then the sub-panels.
  void UpdateValues() override;

  ViewMaterialPropDlg& GetSidewalkPanel() { return sidewalk_; }
  ViewMaterialPropDlg& GetCurbPanel() { return curb_; }

 protected:
  // The sidewalk's rows follow "Add sidewalk", the curb's the curb type;
  // "Edit Sidewalk" is disabled without a sidewalk.
  void RefreshModes() override;

 private:
  ViewMaterialPropDlg sidewalk_;
  ViewMaterialPropDlg curb_;
};

// ---- Patios.

class PatioPropDlg : public PropDlg {
 public:
  static constexpr int32_t kPlanAppearanceId = 4;
  static constexpr int32_t kEditPointsId = 14;
  static constexpr int32_t kCurveTypeId = 16;
  static constexpr int32_t kCornerTypeId = 17;
  static constexpr int32_t kBorderAppearanceId = 19;
  static constexpr int32_t kBorderAppearanceLastId = 25;
  static constexpr int32_t kBorderDividerId = 26;
  static constexpr int32_t kBorderTypeId = 27;
  static constexpr int32_t kBorderLengthId = 28;
  static constexpr int32_t kBorderOverhangId = 30;
  static constexpr int32_t kEditBorderId = 31;
  static constexpr int kBorderMode = 2;
  // The border types that matter here: none, and the seamless border,
  // which has no plan appearance or piece length of its own.
  static constexpr int kBorderNone = 0;
  static constexpr int kBorderSeamless = 3;
  static constexpr int kListHelpId = 601;
  static constexpr int kSelectionHelpId = 602;

  // The border of the selected patios: hasBorder when none has the type
  // "None", plainBorder when, besides, none has a seamless border.
  struct BorderState {
    bool hasBorder = true;
    bool plainBorder = true;
  };
  static BorderState BorderStateOf(const std::vector<Object*>& selection);

  PatioPropDlg(PropRecordList* list, int classId);
  explicit PatioPropDlg(const std::vector<Object*>& selection);
  ~PatioPropDlg() override;

  // Builds, remembers the current tool, attaches the paving's and the
  // border's plan appearance and shows the values.
  bool Create(QWidget* frame) override;
  // The values, then the layout.
  void OnSceneChanged() override;
  // The values, the border rows, the modes (a border mode ends with the
  // border), the point rows and the sub-panels.
  void UpdateValues() override;
  // The sub-panels first; then the two toggles; a value update follows.
  void OnButton(int32_t id) override;

  virtual void ToggleEditPoints();
  virtual void ToggleBorder();

  EditModes& GetEditModes() { return modes_; }
  ViewMaterialPropDlg& GetPlanAppearancePanel() { return appearance_; }
  ViewMaterialPropDlg& GetBorderPanel() { return border_; }

 private:
  EditModes modes_;
  ViewMaterialPropDlg appearance_;
  ViewMaterialPropDlg border_;
};

// ---- Overlays and road decals.

class OverlayPropDlg : public PropDlg {
 public:
  static constexpr int32_t kPictureId = 4;
  static constexpr int32_t kTransparencyId = 36;
  static constexpr int32_t kLengthId = 38;
  static constexpr int32_t kScaleEvenlyId = 40;
  static constexpr int32_t kResizeId = 42;
  static constexpr int kListHelpId = 832;
  static constexpr int kSelectionHelpId = 833;

  OverlayPropDlg(PropRecordList* list, int classId);
  explicit OverlayPropDlg(const std::vector<Object*>& selection);
  ~OverlayPropDlg() override;

  // Builds, remembers the current tool, attaches the picture's plan
  // appearance and shows the values.
  bool Create(QWidget* frame) override;
  void OnSceneChanged() override;
  // The values; in the add tool's options "Length" follows "Scale evenly";
  // the resize toggle is on while the resize tool is current and enabled
  // over a selection only.
  void UpdateValues() override;
  // The resize toggle, then the picture's sub-panel; a value update
  // follows.
  void OnButton(int32_t id) override;

  // Flips an enabled resize toggle: on makes the resize tool current, off
  // the tool that was current when the panel was made.
  virtual void ToggleResize();

  int GetRememberedTool() const { return rememberedTool_; }
  ViewMaterialPropDlg& GetPicturePanel() { return picture_; }

 protected:
  OverlayPropDlg(PropRecordList* list, int classId, int helpId);
  OverlayPropDlg(const std::vector<Object*>& selection, int helpId);

 private:
  // Hortane Photo: the overlay's transparency shows unless the picture's
  // Plan tab (with its plan transparency) does; whether a row was shown
  // or hidden while the panel is visible.
  bool ShowTransparencyOfTab();

  ViewMaterialPropDlg picture_;
  int rememberedTool_ = 0;
};

class RoadDecalPropDlg : public OverlayPropDlg {
 public:
  RoadDecalPropDlg(PropRecordList* list, int classId);
  explicit RoadDecalPropDlg(const std::vector<Object*>& selection);
  ~RoadDecalPropDlg() override;
};

// ---- Path graders.

class PathGraderPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int32_t kEditPointsId = 6;
  static constexpr int32_t kCurveTypeId = 8;
  static constexpr int32_t kEditHeightsId = 9;
  static constexpr int32_t kHeightCurveTypeId = 10;
  static constexpr int32_t kHeightId = 11;
  static constexpr int kHeightsMode = 2;
  static constexpr int kListHelpId = 808;
  static constexpr int kSelectionHelpId = 809;

  PathGraderPropDlg(PropRecordList* list, int classId);
  explicit PathGraderPropDlg(const std::vector<Object*>& selection);
  ~PathGraderPropDlg() override;

  // The shape panel's refresh with the modes; then, while heights are
  // edited, the height line's curve type follows the selected points and
  // "Height" is enabled when some are selected, both shown; otherwise both
  // are disabled and hidden.
  void UpdateValues() override;
};
