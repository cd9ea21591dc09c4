#pragma once
// The panels of decks, deck stairs, fences, fence gates, panel fences,
// panel-fence gates and guardrails. Each adds to the generic or the shape
// panel the rules of its rows (rows enabled while a check box or a list
// shows a certain value), its material sub-panels, its edit modes and what
// its buttons do (saving a style, editing the part materials of a model).
//
// Saving a style asks the object's class for a file name and writes the
// file; the classes register that with SetStyleSaver. While none is
// registered the press does nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"
#include "ui/propdlg.h"
#include "ui/shapepropdlg.h"
#include "ui/smallpanels.h"

class Object;
class Profile;

// Saves the style of one object (a deck, a fence) to a file the user
// chooses.
using StyleSaver = std::function<void(Object& object)>;
// Registers the saver of a class (an empty function removes it) and
// returns the one it replaces.
StyleSaver SetStyleSaver(int classId, StyleSaver saver);

// ---- Decks.

class DeckPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int32_t kRailingId = 7;    // "Toggle Railing", the railing mode
  static constexpr int32_t kSaveStyleId = 8;  // "Save Style..."
  static constexpr int32_t kEditPointsId = 9;
  static constexpr int32_t kCurveTypeId = 11;
  static constexpr int32_t kDeckingId = 13;  // the decking's plan-appearance rows
  static constexpr int32_t kDefaultFrameId = 21;
  static constexpr int32_t kFrameMaterialId = 22;
  static constexpr int32_t kDefaultPostsId = 28;
  static constexpr int32_t kPostMaterialId = 29;
  static constexpr int32_t kBaseTrimId = 33;
  static constexpr int32_t kPlacementId = 34;  // "Inside", "Outside"
  static constexpr int32_t kDefaultTopRailId = 36;
  static constexpr int32_t kTopRailMaterialId = 37;
  static constexpr int32_t kTopRailTypeId = 38;
  static constexpr int32_t kTopRailHeightId = 39;
  static constexpr int32_t kDefaultBottomRailId = 41;
  static constexpr int32_t kBottomRailMaterialId = 42;
  static constexpr int32_t kBottomRailTypeId = 43;
  static constexpr int32_t kSupportBlocksId = 44;
  static constexpr int32_t kDefaultBalustersId = 46;
  static constexpr int32_t kBalusterModelId = 47;
  static constexpr int32_t kBalusterMaterialsId = 50;  // the model row's "Edit Materials..."
  static constexpr int32_t kDefaultFasciaId = 52;
  static constexpr int32_t kFasciaId = 53;  // the fascia material's rows
  static constexpr int32_t kFasciaHeightId = 60;
  static constexpr int32_t kAddSkirtingId = 62;
  static constexpr int32_t kSkirtingId = 63;  // the skirting material's rows
  static constexpr int32_t kAutoSkirtingHeightId = 70;
  static constexpr int32_t kSkirtingHeightId = 71;
  static constexpr int32_t kSkirtingTrimId = 72;
  static constexpr int32_t kSkirtingTrimColourId = 73;
  static constexpr int kRailingMode = 2;
  static constexpr int kListHelpId = 597;
  static constexpr int kSelectionHelpId = 598;

  DeckPropDlg(PropRecordList* list, int classId);
  explicit DeckPropDlg(const std::vector<Object*>& selection);
  ~DeckPropDlg() override;

  // Builds (the decking's plan appearance, the points and railing modes,
  // the curve-type row: see EditModeShapePropDlg), attaches the fascia and
  // skirting sub-panels and shows the values.
  bool Create(QWidget* frame) override;
  void OnSceneChanged() override;
  // The shape panel's refresh with the modes, then "Save Style...", the
  // rows governed by check boxes and lists, and the sub-panels.
  void UpdateValues() override;
  // The fascia and skirting sub-panels first; then the style and the
  // baluster model's part materials; then the shape panel's and the
  // modes' handling (the railing mode makes the deck railing tool current,
  // leaving it brings back the tool that was current when the panel was
  // made); a value update follows.
  void OnButton(int32_t id) override;

  ViewMaterialPropDlg& GetDeckingPanel() { return GetPlanAppearancePanel(); }
  ObjectMaterialPropDlg& GetFasciaPanel() { return fascia_; }
  ObjectMaterialPropDlg& GetSkirtingPanel() { return skirting_; }

 protected:
  // The rail profile of the top (or bottom) rail choice; null for none.
  // Chrome rails take no material of their own.
  virtual const Profile* RailProfile(bool top, int index) const;

 private:
  // Enables the rows by their check boxes and lists.
  void EnableGovernedRows();
  // Disables a rail's material row when its type is a chrome profile.
  void DisableChromeRail(bool top, int32_t defaultId, int32_t materialId, int32_t typeId);

  ObjectMaterialPropDlg fascia_;
  ObjectMaterialPropDlg skirting_;
};

// ---- Deck stairs.

class DeckStairsPropDlg : public PropDlg {
 public:
  static constexpr int32_t kAutoHeightId = 7;
  static constexpr int32_t kTotalHeightId = 8;
  static constexpr int32_t kTreadSameId = 14;
  static constexpr int32_t kTreadMaterialId = 15;
  static constexpr int32_t kTreadLastId = 22;  // "Hide gaps between boards"
  static constexpr int32_t kRiserSameId = 24;
  static constexpr int32_t kRiserMaterialId = 25;
  static constexpr int32_t kRiserLastId = 31;
  static constexpr int32_t kStringerSameId = 33;
  static constexpr int32_t kStringerMaterialId = 34;
  static constexpr int32_t kStringerLastId = 40;
  static constexpr int kListHelpId = 599;
  static constexpr int kSelectionHelpId = 600;

  DeckStairsPropDlg(PropRecordList* list, int classId);
  explicit DeckStairsPropDlg(const std::vector<Object*>& selection);
  ~DeckStairsPropDlg() override;

  bool Create(QWidget* frame) override;
  // "Total height" while the height is not calculated; each part's
  // material while it does not take the deck's.
  void UpdateValues() override;
  void OnButton(int32_t id) override;

  ObjectMaterialPropDlg& GetTreadPanel() { return tread_; }
  ObjectMaterialPropDlg& GetRiserPanel() { return riser_; }
  ObjectMaterialPropDlg& GetStringerPanel() { return stringer_; }

 private:
  ObjectMaterialPropDlg tread_;
  ObjectMaterialPropDlg riser_;
  ObjectMaterialPropDlg stringer_;
};

// ---- Fences and gates.

class FencePropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kShadowBoxId = 6;
  static constexpr int32_t kSwitchSidesId = 7;
  static constexpr int32_t kEditPointsId = 8;
  static constexpr int32_t kCurveCommandsId = 10;
  static constexpr int32_t kRailStyleId = 13;  // "Standard", "Ranch"
  static constexpr int32_t kBoardStyleId = 20;
  static constexpr int32_t kBoardOffsetId = 24;
  static constexpr int32_t kSaveStyleId = 25;
  static constexpr int kListHelpId = 589;
  static constexpr int kSelectionHelpId = 590;

  FencePropDlg(PropRecordList* list, int classId);
  explicit FencePropDlg(const std::vector<Object*>& selection);

  // "Switch sides" unless "Shadow box" is checked; the board rows unless
  // the rails are ranch rails; "Save Style..." with one fence selected.
  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

class FenceGatePropDlg : public SmallPropDlg {
 public:
  static constexpr int kListHelpId = 591;
  static constexpr int kSelectionHelpId = 592;

  FenceGatePropDlg(PropRecordList* list, int classId);
  explicit FenceGatePropDlg(const std::vector<Object*>& selection);
};

class PanelFencePropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kEditPointsId = 9;
  static constexpr int32_t kCurveCommandsId = 11;
  static constexpr int32_t kModelId = 4;
  static constexpr int32_t kPartMaterialsId = 14;  // the model row's "Edit Materials..."
  static constexpr int kListHelpId = 593;
  static constexpr int kSelectionHelpId = 594;

  PanelFencePropDlg(PropRecordList* list, int classId);
  explicit PanelFencePropDlg(const std::vector<Object*>& selection);

  void OnButton(int32_t id) override;
};

class PanelFenceGatePropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kModelId = 4;
  static constexpr int32_t kPartMaterialsId = 8;
  static constexpr int kListHelpId = 595;
  static constexpr int kSelectionHelpId = 596;

  PanelFenceGatePropDlg(PropRecordList* list, int classId);
  explicit PanelFenceGatePropDlg(const std::vector<Object*>& selection);

  void OnButton(int32_t id) override;
};

// ---- Guardrails.

class GuardrailPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kRailMaterialId = 4;
  static constexpr int32_t kPostMaterialId = 12;
  static constexpr int32_t kEditPointsId = 23;
  static constexpr int32_t kCurveTypeId = 25;

  GuardrailPropDlg(PropRecordList* list, int classId);
  explicit GuardrailPropDlg(const std::vector<Object*>& selection);
  ~GuardrailPropDlg() override;

  bool Create(QWidget* frame) override;
  // The shape panel's refresh, then the posts' material.
  void UpdateValues() override;
  void OnButton(int32_t id) override;

  ObjectMaterialPropDlg& GetPostPanel() { return posts_; }

 private:
  ObjectMaterialPropDlg posts_;
};
