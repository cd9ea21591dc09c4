#pragma once
// The panels of the objects drawn over a photograph: accessories and
// lights, edging strips and retaining walls, and the picture-based photo
// shapes (masks, pictures, plants, regions). Each is the generic panel or
// the shape panel with its help topics and a few rules:
//  - accessories: the model row's options button (its "Edit Materials...")
//    is enabled only while every selected object shows the same model
//    file; the command edits the part materials;
//  - 3-D designs: "Edit..." is enabled only over one selected design;
//  - lights: "Spotlight width" is enabled only when a selected light is a
//    spot;
//  - edging and retaining walls: "Height" sets the height of the selected
//    points, so while points are edited it is enabled only when some point
//    is selected;
//  - plants: "Create a Custom Plant..." shows only over one selected plant
//    and starts the plant wizard through the main window.
// Their makers are registered with the other small panels.

#include <cstdint>
#include <vector>

#include "ui/smallpanels.h"

struct PanelRequest;

class PhotoAccessoryPropDlg : public SmallPropDlg {
 public:
  static constexpr int32_t kModelId = 4;
  // The model row's options command.
  static constexpr int32_t kEditMaterialsId = 5;
  static constexpr int kListHelpId = 679;
  static constexpr int kSelectionHelpId = 680;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 241;
  static constexpr int kPhotoSelectionHelpId = 242;

  PhotoAccessoryPropDlg(PropRecordList* list, int classId);
  explicit PhotoAccessoryPropDlg(const std::vector<Object*>& selection);

  void UpdateValues() override;
  void OnButton(int32_t id) override;

 protected:
  PhotoAccessoryPropDlg(PropRecordList* list, int classId, int helpId);
  PhotoAccessoryPropDlg(const std::vector<Object*>& selection, int helpId);
};

// The 3-D design: the accessory's panel with "Edit...", which hands the
// design to the full edition and reads it back (one design selected, never
// in the list form).
class PhotoDesignPropDlg : public PhotoAccessoryPropDlg {
 public:
  static constexpr int32_t kEditId = 22;
  // Hortane Photo's topics (Hortane Pro shows the accessory's).
  static constexpr int kPhotoListHelpId = 294;
  static constexpr int kPhotoSelectionHelpId = 319;

  PhotoDesignPropDlg(PropRecordList* list, int classId);
  explicit PhotoDesignPropDlg(const std::vector<Object*>& selection);

  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

class PhotoLightPropDlg : public PhotoAccessoryPropDlg {
 public:
  static constexpr int32_t kSpotWidthId = 24;
  static constexpr int kListHelpId = 681;
  static constexpr int kSelectionHelpId = 682;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 247;
  static constexpr int kPhotoSelectionHelpId = 248;

  PhotoLightPropDlg(PropRecordList* list, int classId);
  explicit PhotoLightPropDlg(const std::vector<Object*>& selection);

  void UpdateValues() override;
};

// Edging and retaining walls over the photograph.
class PhotoStripPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kEditPointsId = 16;
  static constexpr int32_t kCurveTypeId = 18;
  static constexpr int32_t kHeightId = 19;

  PhotoStripPropDlg(PropRecordList* list, int classId, int helpId);
  PhotoStripPropDlg(const std::vector<Object*>& selection, int helpId);

  void UpdateValues() override;
};

class PhotoEdgingPropDlg : public PhotoStripPropDlg {
 public:
  static constexpr int kListHelpId = 675;
  static constexpr int kSelectionHelpId = 676;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 243;
  static constexpr int kPhotoSelectionHelpId = 244;

  PhotoEdgingPropDlg(PropRecordList* list, int classId);
  explicit PhotoEdgingPropDlg(const std::vector<Object*>& selection);
};

class PhotoRetWallPropDlg : public PhotoStripPropDlg {
 public:
  static constexpr int kListHelpId = 605;
  static constexpr int kSelectionHelpId = 606;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 245;
  static constexpr int kPhotoSelectionHelpId = 246;

  PhotoRetWallPropDlg(PropRecordList* list, int classId);
  explicit PhotoRetWallPropDlg(const std::vector<Object*>& selection);
};

// The photo shapes: "Edit Points" (9) and the curve type (10), no
// material sub-panels.
class PhotoShapePropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kPictureId = 4;
  static constexpr int32_t kEditPointsId = 9;
  static constexpr int32_t kCurveTypeId = 10;

  PhotoShapePropDlg(PropRecordList* list, int classId, int helpId);
  PhotoShapePropDlg(const std::vector<Object*>& selection, int helpId);
};

class PhotoMaskPropDlg : public PhotoShapePropDlg {
 public:
  // Hortane Photo's topics (none in Hortane Pro).
  static constexpr int kPhotoListHelpId = 249;
  static constexpr int kPhotoSelectionHelpId = 250;

  PhotoMaskPropDlg(PropRecordList* list, int classId);
  explicit PhotoMaskPropDlg(const std::vector<Object*>& selection);
};

class PhotoPicturePropDlg : public PhotoShapePropDlg {
 public:
  static constexpr int kListHelpId = 687;
  static constexpr int kSelectionHelpId = 688;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 239;
  static constexpr int kPhotoSelectionHelpId = 240;

  PhotoPicturePropDlg(PropRecordList* list, int classId);
  explicit PhotoPicturePropDlg(const std::vector<Object*>& selection);
};

class PhotoRegionPropDlg : public PhotoShapePropDlg {
 public:
  static constexpr int kListHelpId = 671;
  static constexpr int kSelectionHelpId = 672;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 237;
  static constexpr int kPhotoSelectionHelpId = 238;

  PhotoRegionPropDlg(PropRecordList* list, int classId);
  explicit PhotoRegionPropDlg(const std::vector<Object*>& selection);
};

class PhotoPlantPropDlg : public PhotoShapePropDlg {
 public:
  static constexpr int32_t kCustomPlantId = 19;
  // The main window's plant wizard command.
  static constexpr int kPlantWizardCommand = 1066;
  static constexpr int kListHelpId = 689;
  static constexpr int kSelectionHelpId = 692;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 235;
  static constexpr int kPhotoSelectionHelpId = 236;

  PhotoPlantPropDlg(PropRecordList* list, int classId);
  explicit PhotoPlantPropDlg(const std::vector<Object*>& selection);

  void UpdateValues() override;
  void OnButton(int32_t id) override;
};

// The panel makers of the photo kinds, by class id.
PropDlg* MakePhotoAccessoryPropDlg(const PanelRequest& request);
PropDlg* MakePhotoDesignPropDlg(const PanelRequest& request);
PropDlg* MakePhotoLightPropDlg(const PanelRequest& request);
PropDlg* MakePhotoEdgingPropDlg(const PanelRequest& request);
PropDlg* MakePhotoRetWallPropDlg(const PanelRequest& request);
PropDlg* MakePhotoMaskPropDlg(const PanelRequest& request);
PropDlg* MakePhotoPicturePropDlg(const PanelRequest& request);
PropDlg* MakePhotoPlantPropDlg(const PanelRequest& request);
PropDlg* MakePhotoRegionPropDlg(const PanelRequest& request);
