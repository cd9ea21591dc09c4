#pragma once
// "Background Picture Settings": the photograph that lies behind a photo
// design. Every choice is applied at once (the design's back-picture record
// is stored and the back picture shows it), so the view behind the dialog
// follows while the dialog is open. OK keeps the last choice; Cancel (the
// close box and Escape too) puts back the picture that was set when the
// dialog opened. Either way the back-picture switch ends up on.
//
// The picture is chosen through the thumbnail (a click opens the library
// browser over the background pictures) or the options button beside it;
// "Edit using the Picture Editor..." hands the picture to the picture
// editor; "Import a new picture..." closes the dialog as Cancel does and
// asks the main window for the Picture Import Wizard.

#include <QString>

#include "app/settings.h"
#include "ui/entrydlgs.h"
#include "ui/textureoptions.h"

class QGroupBox;
class QPushButton;
class TextureImage;

class BackPictureDlg : public BaseDialog, public MaterialTextHost {
 public:
  static constexpr int kDialogId = 4083;
  static constexpr int kCommand = 1033;
  static constexpr int kHelpTopic = 291;
  static constexpr int kGroupId = 3202;
  static constexpr int kThumbnailId = 3218;
  static constexpr int kOptionsId = 3219;
  static constexpr int kEditId = 3525;
  static constexpr int kImportId = 3520;
  // The main window's Picture Import Wizard.
  static constexpr int kImportWizardCommand = 1910;
  // The longest picture name handed to the options button.
  static constexpr int kMaxNameLength = 259;
  // The library folder the browser lists, and its label's string.
  static constexpr const char* kBrowserFolder = "data\\picture2\\background\\";
  static constexpr int kBrowserLabelString = 5301;

  // Takes the design's back-picture record as both the current and the
  // initial choice, each with the switch on. `thumbnail`: the thumbnail
  // control to show the picture in, made but not created (the dialog owns
  // it); by default a clickable, framed one that lights up under the
  // pointer and takes its pictures from the application.
  explicit BackPictureDlg(QWidget* parent, TextureImage* thumbnail = nullptr);
  ~BackPictureDlg() override;

  const BackPictureRecord& GetCurrent() const { return current_; }
  const BackPictureRecord& GetInitial() const { return initial_; }

  // MaterialTextHost: the options button reads the current picture name
  // (cut to kMaxNameLength characters) and hands every new name here.
  QString GetMaterialText() override;
  void SetMaterialText(const QString& text) override;

  // A picture chosen by any means: it becomes the current choice, is
  // stored and shown behind the design at once.
  void ChoosePicture(const QString& name);
  // The thumbnail's click: the options button's "Change...".
  void OnThumbnailClicked();
  // "Edit using the Picture Editor...".
  void OnEditPicture();
  // "Import a new picture...": the dialog is cancelled, then the Picture
  // Import Wizard is posted to the main window.
  void OnImport();

  // OK: the current choice stored and shown.
  void accept() override;
  // Cancel, Escape, the close box: the initial choice stored and shown.
  void reject() override;

  TextureImage* GetThumbnail() const { return thumbnail_; }
  TextureOptionsButton* GetOptionsButton() const { return options_; }
  QPushButton* GetEditButton() const { return edit_; }
  QPushButton* GetImportButton() const { return import_; }

 protected:
  // The options button and the edit button follow the thumbnail: enabled
  // while it shows a picture.
  void UpdateControls() override;

 private:
  // Stores the record in the settings and, when it names another picture
  // than the one the back picture shows now, lets the back picture show
  // it.
  void Store(const BackPictureRecord& record, bool forceApply);

  BackPictureRecord current_;
  BackPictureRecord initial_;
  // The path the back picture was last asked to show from here (at first
  // the one it showed when the dialog opened).
  QString shownPath_;

  QGroupBox* group_ = nullptr;
  TextureImage* thumbnail_ = nullptr;
  TextureOptionsButton* options_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* import_ = nullptr;
};
