#pragma once
// Two small dialogs of the Tools menu.
//
// ResizeDlg asks for the picture's new width and height (8..4096 pixels
// each), with "Scale evenly" keeping the proportion the dialog opened with.
// Entries are clamped, never rejected.
//
// ProgramSettings sets the canvas background behind transparent pixels
// (checkerboard or a solid colour), the interface colour scheme and the
// mouse wheel's zoom direction. Background and scheme apply (and are stored)
// the moment they change and Cancel puts the starting ones back; the wheel
// direction is stored on OK.

#include <QComboBox>
#include <cstdint>
#include <functional>

#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/dialogs/valuefields.h"

namespace dantrel {

class App;
class Checkbox;
class DialogEdit;
class RadioButton;

class ResizeDlg : public GlassDialog {
 public:
  static constexpr int kScaleCheck = 3060;
  static constexpr int kWidthEdit = 3061;
  static constexpr int kHeightEdit = 3062;
  static constexpr int kSizeGroup = 3008;
  static constexpr int kHelpTopic = 1234;
  static constexpr unsigned kMinimumSide = 8;
  static constexpr unsigned kMaximumSide = 4096;

  // For a picture of that size. Help goes to the application's window side
  // (none without an application).
  ResizeDlg(int width, int height, App* app, QWidget* parent = nullptr);

  // The entry of the width or height edit was left.
  void OnWidthChanged();
  void OnHeightChanged();
  // "Scale evenly" was clicked.
  void OnScaleEvenly();
  void OnHelp() override;

  unsigned NewWidth() const { return newWidth_; }
  unsigned NewHeight() const { return newHeight_; }
  bool ScaleEvenly() const { return scaleEvenly_; }
  float Aspect() const { return aspect_; }
  // Whether any entry changed the size shown at opening.
  bool SizeEdited() const { return edited_; }

  DialogEdit& WidthEdit() { return *widthEdit_; }
  DialogEdit& HeightEdit() { return *heightEdit_; }
  Checkbox& ScaleCheck() { return *scaleCheck_; }

  // A side as entered: taken as unsigned (a negative entry counts as very
  // large), then held to 8..4096.
  static unsigned ClampSide(int entered);
  // The other side for a side at a proportion, rounded half away from zero
  // and held to 8..4096.
  static unsigned ScaledSide(float side);

 protected:
  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;

 private:
  // An edit's entry for the member; false when it equals the member.
  bool TakeEntry(DialogEdit& edit, unsigned* member);

  App* app_;
  unsigned newWidth_;
  unsigned newHeight_;
  bool scaleEvenly_ = true;
  float aspect_;
  bool edited_ = false;
  DialogEdit* widthEdit_ = nullptr;
  DialogEdit* heightEdit_ = nullptr;
  Checkbox* scaleCheck_ = nullptr;
};

class ProgramSettings : public GlassDialog {
 public:
  static constexpr int kCheckerRadio = 3069;
  static constexpr int kSolidRadio = 3070;
  static constexpr int kSolidSwatch = 3003;
  static constexpr int kReverseCheck = 3063;
  static constexpr int kSchemeCombo = 3064;
  static constexpr int kTransparencyGroup = 3065;
  static constexpr int kInterfaceGroup = 3066;
  static constexpr int kHelpTopic = 1236;
  static constexpr int kSchemeCount = 8;
  // Black as a solid background (0 stands for the checkerboard).
  static constexpr uint32_t kSolidBlack = 0x00010101;

  // Switches every window of the program to a colour scheme.
  using SchemeSwitch = std::function<void(int scheme)>;

  // The application's settings are read and written; the switch is called
  // whenever the scheme changes. The application must outlive the dialog.
  ProgramSettings(App* app, SchemeSwitch switchScheme, QWidget* parent = nullptr);

  // The dialog's values take effect: the swatch follows the background
  // choice; a changed scheme or background is stored and shown at once.
  void ApplyLive();
  // "Solid color:" was clicked.
  void OnSolidColor();
  // The swatch was clicked: the colour dialog.
  void OnPickSolidColor();
  void OnOK() override;
  void OnCancel() override;
  void OnHelp() override;

  int Scheme() const { return scheme_; }
  int BackgroundChoice() const { return backgroundChoice_; }
  bool ReverseZoom() const { return reverseZoom_; }
  uint32_t SolidColor() const { return solidColor_; }

  RadioButton& CheckerRadio() { return *checkerRadio_; }
  RadioButton& SolidRadio() { return *solidRadio_; }
  Checkbox& ReverseCheck() { return *reverseCheck_; }
  QComboBox& SchemeCombo() { return *schemeCombo_; }
  ColorWindow& SolidSwatch() { return solidField_.Swatch(); }

 protected:
  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;

 private:
  void RepaintCanvas();

  App* app_;
  SchemeSwitch switchScheme_;
  int scheme_;
  int backgroundChoice_;
  bool reverseZoom_;
  uint32_t solidColor_;
  int startScheme_;
  uint32_t startBackColor_;
  RadioButton* checkerRadio_ = nullptr;
  RadioButton* solidRadio_ = nullptr;
  Checkbox* reverseCheck_ = nullptr;
  QComboBox* schemeCombo_ = nullptr;
  ColorField solidField_;
};

}  // namespace dantrel
