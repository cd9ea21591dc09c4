#pragma once
// The plant creation wizard: the one plant selected in the design becomes a
// new plant of the user's library. Its model (a 3-D plant) or its picture
// (a picture plant) is saved under a new name in the plant library, with
// its botanical name, zones, mature age and height in a plant information
// file beside it, and the plant's settings become the new file's defaults;
// optionally the selected plant is deleted. In the photo edition the plant
// is a plant picture (PhotoPlant) and always becomes a picture plant.
//
// Pages: welcome, the file name, the plant information page, completion
// (Finish writes the item).

#include <QString>

#include "ui/wizarddlg.h"

class Button;
class Checkbox;
class PhotoPlant;
class Plant;
class Static;

namespace plantwizard {

// The wizard's name (the frame's window text of every page).
inline constexpr int kWizardNameId = 7072;
// The command that opens the wizard.
inline constexpr int kWizardCommand = 1066;

}  // namespace plantwizard

// The pages' common part: each sets the frame's text to the wizard's name
// whenever it is shown.
class PlantCreationWizPage : public WizardPage {
 public:
  using WizardPage::WizardPage;
  void OnEnter() override;
};

// Welcome.
class PlantCreationWizPage1 : public PlantCreationWizPage {
 public:
  static constexpr int kTemplateId = 1067;
  PlantCreationWizPage1();

 protected:
  bool OnInitDialog() override;
};

// The new plant's file: proposed from the plant's common name in the plant
// library folder of its kind; "Set File Name..." picks another inside that
// folder. In the photo edition every plant is a picture plant.
class PlantCreationWizPage2 : public PlantCreationWizPage {
 public:
  static constexpr int kTemplateId = 1068;
  static constexpr int kFileNameId = 3199;
  static constexpr int kBrowseId = 3077;

  // Creates the library folder of the plant's kind.
  explicit PlantCreationWizPage2(Plant* plant);
  // The photo edition's plant picture: always a picture plant, its picture
  // saved in the plant picture library.
  explicit PlantCreationWizPage2(PhotoPlant& plant);

  // The plant the wizard was started on: one of the two, the other null.
  Plant* GetPlant() const { return plant_; }
  PhotoPlant* GetPhotoPlant() const { return photoPlant_; }
  // A 3-D plant (its model is saved) rather than a picture plant.
  bool IsModelKind() const { return modelKind_; }
  // ".qvm" or ".tga".
  const QString& GetExtension() const { return extension_; }
  // The plant library folder of the kind, a real path ending in '/'.
  const QString& GetLibraryFolder() const { return folder_; }
  // The new file (real path).
  const QString& GetDestination() const { return destination_; }
  // Whether the destination was picked in the file dialog.
  bool WasChosen() const { return chosen_; }

  // The file dialog until a file inside the library folder is picked, or
  // it is cancelled (with a destination set, or the wizard cancelled).
  void ChooseFileName();

  void OnEnter() override;
  // Shows the file's name; Next only with a destination.
  void SaveData() override;
  // Refuses a file that cannot be written, asks before replacing a plant
  // of that name, and gives the information page the common name.
  int Validate() override;

  Static* GetFileNameLabel() const { return fileLabel_; }
  Button* GetBrowseButton() const { return browse_; }

 protected:
  bool OnInitDialog() override;

 private:
  // The destination from the common name; makes the folder.
  void ProposeDestination(const QString& common);

  Plant* plant_ = nullptr;
  PhotoPlant* photoPlant_ = nullptr;
  bool modelKind_ = false;
  bool chosen_ = false;
  QString extension_;
  QString folder_;
  QString destination_;
  Static* fileLabel_ = nullptr;
  Button* browse_ = nullptr;
};

// Completion: "Delete selected plant", then Finish writes the item.
class PlantCreationWizPage3 : public PlantCreationWizPage {
 public:
  static constexpr int kTemplateId = 1069;
  static constexpr int kDeleteId = 3383;

  // The delete choice starts from the profile's "ModelWizardDeleteOld".
  PlantCreationWizPage3();

  bool GetDeleteSelected() const { return delete_; }
  void SetDeleteSelected(bool on);
  Checkbox* GetDeleteCheck() const { return deleteCheck_; }

  void SaveData() override;
  bool Finish() override;

 protected:
  bool OnInitDialog() override;

 private:
  bool delete_ = false;
  Checkbox* deleteCheck_ = nullptr;
};
