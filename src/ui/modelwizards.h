#pragma once
// The model creation and model import wizards, and the pages they share
// with the picture import wizard.
//
// The model creation wizard turns the selected objects into a new library
// model of one of the model types: the user picks the type, names the file
// inside the type's library folder, describes the plant when the type is
// Plant, and finishes; the selection's models are merged into one model
// standing on the ground at the origin (SaveLibraryModel).
//
// The model import wizard brings an outside model (a SketchUp or 3D Studio
// file, or a model of the program's own format) into the library: the file
// is converted at once into a temporary model shown in a preview, the user
// turns and sizes it, names the destination and finishes; the model is
// saved as imported, its rotation and size baked into it and its textures
// moved beside it under the new name.
//
// A destination must lie inside the type's library folder: a name chosen
// elsewhere is refused with a message and asked again, and the base name
// is cleaned of path separators and "..".

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/point.h"
#include "ui/wizarddlg.h"

class Button;
class CameraWindow;
class Checkbox;
class Edit;
struct Matrix4;
class Model;
class ObjectComboBox;
class PlantInfoWizPage;
class QWidget;
class Static;

namespace modelwiz {

// The wizards' names (their window text).
inline constexpr int kCreationNameId = 6134;  // "Model Creation Wizard"
inline constexpr int kImportNameId = 6133;    // "Model Import Wizard"

// The water effects of fountain and waterfall models are named by their
// parts: a waterfall's effect begins "fx_wf" ("fx_wfall..." among them), a
// fountain's water sheet is "fx_waterfall..." or "fx_wfall" with no further
// underscore after those eight characters.
bool IsWaterfallEffectPart(const QString& name);
bool IsFountainSheetPart(const QString& name);
// Whether one of the models has parts that only the Waterfall object
// (resp. the Fountain object) shows.
bool HasWaterfallWater(const std::vector<Model*>& models);
bool HasFountainWater(const std::vector<Model*>& models);

// The models of the selected objects (hidden ones not included).
std::vector<Model*> CollectSelectionModels();

// Converts the source into a new temporary model (a "temp<n>.qvm" name in
// the temp folder of the custom-data folder, its textures beside it):
// ".skp" through the SketchUp reader, ".qvm" read as the program's own
// model and written again at the temporary path, anything else through the
// 3D Studio reader. Null after the failure was shown (owner: the box's
// window).
std::unique_ptr<Model> ConvertImportModel(const QString& source, QWidget* owner);

// The transform of the rotation page: the rotation about X by minus x, about
// Y by y, about Z by z (degrees), then the scaling.
Matrix4 RotationScaleMatrix(const Point3& degrees, const Point3& scale);

// A message box captioned as the program's; the button pressed.
int ShowBox(const QString& text, unsigned type, QWidget* owner);

}  // namespace modelwiz

// What the type and destination pages know of a kind of library item: the
// model types or the picture types.
struct LibraryItemKind {
  const char* typeTitle;  // the type page's title
  int typeCount;
  int defaultType;
  int plantType;  // the type whose items are described on the information page
  int outsideFolderMessageId;  // a destination refused ("%s": the folder)
  QString (*typeName)(int type);
  int (*typeClassId)(int type);  // 0: none
  QString (*typeFolder)(int type);
  // The file dialog for a destination in the folder.
  bool (*promptFile)(QString& path, const QString& folder, QWidget* owner);
};

namespace modelwiz {

const LibraryItemKind& ModelKind();
const LibraryItemKind& PictureKind();

// The wizard's page of the id, as its class (null when there is none).
template <class Page>
Page* FindWizPage(const WizardPage& page, int pageId) {
  WizardDialog* wizard = page.GetWizard();
  return wizard ? dynamic_cast<Page*>(wizard->FindPage(pageId)) : nullptr;
}

// The type chosen on the wizard's type page; the kind's default without one.
int ChosenType(const WizardPage& page, int typePageId, const LibraryItemKind& kind);

}  // namespace modelwiz

// ---- The pages' shared parts.

// A page that sets the frame's window text to its wizard's name whenever it
// is shown.
class NamedWizPage : public WizardPage {
 public:
  NamedWizPage(int pageId, bool hasPicture, int nameId);
  void OnEnter() override;
  int GetNameId() const { return nameId_; }

 private:
  int nameId_;
};

// The type page: a combo box of the kind's types, the type kept in the
// profile between runs.
class LibraryTypePage : public NamedWizPage {
 public:
  static constexpr int kComboId = 3323;
  LibraryTypePage(int pageId, int nameId, const char* profileKey, const LibraryItemKind& kind,
                  const QString& question, const QString& explanation);
  ~LibraryTypePage() override;

  int GetType() const { return type_; }
  // Sets the type and shows it.
  void SetType(int type);
  ObjectComboBox* GetCombo() const { return combo_; }

  void OnLeave() override;
  int Validate() override;
  void SaveData() override;

 protected:
  bool OnInitDialog() override;

 private:
  const char* profileKey_;
  const LibraryItemKind& kind_;
  QString question_;
  QString explanation_;
  int type_;
  ObjectComboBox* combo_ = nullptr;
};

// The destination page: the file-name label, the "Set File Name..." button
// and the rule that the file lies in the type's library folder.
class LibraryFilePage : public NamedWizPage {
 public:
  static constexpr int kNameLabelId = 3199;
  static constexpr int kBrowseId = 3077;

  // The type comes from the page `typePageId`; Next goes on to
  // `completionPageId` (or the information page for a plant).
  LibraryFilePage(int pageId, int nameId, const LibraryItemKind& kind, int typePageId,
                  int completionPageId, const QString& instruction, const QString& advice);
  ~LibraryFilePage() override;

  const QString& GetDestination() const { return destination_; }
  const QString& GetLibraryFolder() const { return folder_; }
  // Sets the destination as if chosen; false (nothing changed) when it
  // lies outside the library folder.
  bool SetDestination(const QString& path);
  Static* GetNameLabel() const { return nameLabel_; }
  Button* GetBrowseButton() const { return browse_; }

  // Takes the type's folder, proposes a name and shows it.
  void OnEnter() override;
  // Shows the base name of the destination; Next only with a destination.
  void SaveData() override;
  // No destination: stay. Otherwise the information page for a plant
  // (which gets the common name), else the completion page.
  int Validate() override;

  // Asks for the file until one inside the library folder is chosen, or
  // cancelled (with a destination set, or the wizard cancelled).
  void ChooseFileName();

 protected:
  bool OnInitDialog() override;
  // Proposes a name when the page is entered (none by default).
  virtual void ProposeName() {}
  // Proposes folder + the cleaned base name + extension when no destination
  // is set.
  void Propose(const QString& baseName, const QString& extension);

 private:
  // The type chosen on the type page.
  int CurrentType() const;
  // Takes the type's folder (created); the destination is dropped when it
  // no longer lies there (the type changed).
  void TakeFolder();

  const LibraryItemKind& kind_;
  int typePageId_;
  int completionPageId_;
  QString instruction_;
  QString advice_;
  QString destination_;
  QString folder_;
  // The destination was proposed by the page, not picked in the file
  // dialog (which asks before replacing a file).
  bool proposed_ = false;
  Static* nameLabel_ = nullptr;
  Button* browse_ = nullptr;
};

// ---- The model creation wizard.

class ModelCreationWizPage1 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4069;
  ModelCreationWizPage1();

 protected:
  bool OnInitDialog() override;
};

class ModelCreationWizPage2 : public LibraryTypePage {
 public:
  static constexpr int kTemplateId = 4070;
  ModelCreationWizPage2();
  // Saves the type, then offers Waterfall or Fountain when the selection
  // holds water only those objects show; always goes on.
  int Validate() override;
};

class ModelCreationWizPage3 : public LibraryFilePage {
 public:
  static constexpr int kTemplateId = 4071;
  ModelCreationWizPage3();
};

// The completion page of the model creation wizard (also the shape of the
// plant creation wizard's: one "delete selected" check box).
class ModelCreationWizPage4 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4073;
  static constexpr int kTextId = 3150;
  static constexpr int kDeleteId = 3383;
  ModelCreationWizPage4();

  bool GetDeleteSelected() const { return delete_; }
  Checkbox* GetDeleteBox() const { return deleteBox_; }
  Static* GetText() const { return text_; }
  void SaveData() override;
  void OnEnter() override;
  int GetPrevPageId() override;
  // Merges the selection's models into the new library model.
  bool Finish() override;

 protected:
  bool OnInitDialog() override;

 private:
  int Type() const;
  bool delete_ = false;
  Static* text_ = nullptr;
  Checkbox* deleteBox_ = nullptr;
};

// ---- The model import wizard.

class ModelWizPage1 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4074;
  ModelWizPage1();

 protected:
  bool OnInitDialog() override;
};

class ModelWizPage2 : public LibraryTypePage {
 public:
  static constexpr int kTemplateId = 4075;
  ModelWizPage2();
  int Validate() override;
};

// The source model: chosen, converted and shown in a preview.
class ModelWizPage3 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4076;
  static constexpr int kNameLabelId = 3199;
  static constexpr int kBrowseId = 3077;
  static constexpr int kPreviewId = 3171;
  ModelWizPage3();
  ~ModelWizPage3() override;

  // The model converted from the source (shared with the rotation page).
  const std::shared_ptr<Model>& GetModel() const { return model_; }
  const QString& GetSource() const { return source_; }
  CameraWindow* GetPreview() const { return preview_; }
  Static* GetNameLabel() const { return nameLabel_; }

  // Asks for a source and converts it; false when cancelled (then
  // *cancelled is set) or when the conversion failed (shown).
  bool ChooseModel(bool* cancelled);
  // Takes the source as if chosen; false after the failure was shown.
  bool LoadSource(const QString& path);
  // Frames the preview on the model.
  static void FramePreview(Model& model, CameraWindow& preview);

  void OnEnter() override;
  int Validate() override;

 protected:
  bool OnInitDialog() override;

 private:
  std::shared_ptr<Model> model_;
  QString source_;
  Static* nameLabel_ = nullptr;
  Button* browse_ = nullptr;
  CameraWindow* preview_ = nullptr;
};

// The model's rotation and size.
class ModelWizPage4 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4077;
  enum Field { kRotX, kRotY, kRotZ, kWidth, kHeight, kDepth, kFieldCount };
  static constexpr int kFieldIds[kFieldCount] = {3229, 3230, 3231, 3293, 3294, 3295};
  static constexpr int kScaleEvenlyId = 3237;
  static constexpr int kPreviewId = 3171;
  // The limits of the fields.
  static constexpr float kMaxAngle = 360.0f;
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMaxSize = 18000.0f;

  ModelWizPage4();
  ~ModelWizPage4() override;

  const QString& GetText(Field field) const { return texts_[field]; }
  Edit* GetEdit(Field field) const { return edits_[field]; }
  bool GetScaleEvenly() const { return scaleEvenly_; }
  Checkbox* GetScaleEvenlyBox() const { return scaleBox_; }
  const Point3& GetReferenceSize() const { return reference_; }
  Model* GetShownModel() const { return model_.get(); }

  // Sets the model's root matrix from the texts (rotation, size; wall
  // models end at z = -1).
  void ApplyTransform(Model& model) const;

  // The fields' leave handlers and the check box.
  void OnRotationKillFocus();
  void OnWidthKillFocus();
  void OnHeightKillFocus();
  void OnDepthKillFocus();
  void OnScaleEvenly();

  void OnEnter() override;
  void OnLeave() override;
  // Applies the transform to the model shown and frames the previews.
  void SaveData() override;

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Type() const;
  // Controls to texts, then SaveData.
  void ReadControls();
  // Texts to controls.
  void WriteControls();
  // The size field read, clamped and written back when it changed; 0 when
  // it did not change.
  float ReadSizeField(Field field);
  void OnSizeKillFocus(Field field);

  QString texts_[kFieldCount];
  Point3 reference_{1, 1, 1};
  bool scaleEvenly_ = true;
  std::shared_ptr<Model> model_;
  Edit* edits_[kFieldCount] = {};
  Checkbox* scaleBox_ = nullptr;
  CameraWindow* preview_ = nullptr;
};

// The destination, proposed from the source's name.
class ModelWizPage5 : public LibraryFilePage {
 public:
  static constexpr int kTemplateId = 4078;
  ModelWizPage5();

 protected:
  void ProposeName() override;
};

class ModelWizPage6 : public NamedWizPage {
 public:
  static constexpr int kTemplateId = 4079;
  static constexpr int kTextId = 3150;
  ModelWizPage6();

  Static* GetText() const { return text_; }
  void OnEnter() override;
  int GetPrevPageId() override;
  // Bakes the rotation and size into the model and saves it as imported.
  bool Finish() override;

 protected:
  bool OnInitDialog() override;

 private:
  int Type() const;
  Static* text_ = nullptr;
};
