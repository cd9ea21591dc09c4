#pragma once
// The logo dialog: the picture or plan symbol laid over the views, its
// size, its corner or edge, its transparency and the outputs it shows in.
// It works on copies of the logo settings; OK stores them (and marks the
// design modified), Cancel changes nothing.

#include <QString>

#include "ui/entrydlgs.h"
#include "ui/textureoptions.h"

class ComboBox;
class QCheckBox;
class QLineEdit;
class Settings;
class Slider;
class SymbolWindow;

class LogoDlg : public BaseDialog, public MaterialTextHost {
 public:
  static constexpr int kDialogId = 4412;
  static constexpr int kMaxTransparency = 80;
  // Output flags: recorded movies, the walkthrough, high-resolution
  // pictures of the perspective view.
  static constexpr int kShowInMovies = 0x1;
  static constexpr int kShowInWalkthrough = 0x2;
  static constexpr int kShowInPictures = 0x4;
  static constexpr int kPositionBottom = 1;
  // Shown (and stored by OK) while no logo is set.
  static const QString kSampleLogo;

  // Reads the working values from the settings (none: the defaults).
  explicit LogoDlg(QWidget* parent);
  ~LogoDlg() override;

  // Runs the dialog on the program's settings.
  static bool Run(QWidget* parent);

  QString GetLogoPath() const { return path_; }
  int GetSize() const { return size_; }
  int GetPosition() const { return position_; }
  int GetTransparency() const { return transparency_; }
  int GetFlags() const;
  bool IsBottomOnly() const { return bottomOnly_; }

  // OK: the values into the settings, the design marked modified.
  void accept() override;

  // The options button's material: the logo path.
  QString GetMaterialText() override { return path_; }
  void SetMaterialText(const QString& text) override;

  ComboBox* GetSizeList() const { return sizeList_; }
  ComboBox* GetPositionList() const { return positionList_; }
  Slider* GetSlider() const { return slider_; }
  QLineEdit* GetTransparencyEdit() const { return edit_; }
  QCheckBox* GetSwitch(int flag) const;
  TextureOptionsButton* GetOptionsButton() const { return options_; }
  SymbolWindow* GetPreview() const { return preview_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Exchange(bool save);
  void Refresh();
  void TransparencyLeft();

  QString path_;
  int size_ = 2;
  int position_ = 7;
  int transparency_ = 30;
  int flags_ = 0;
  bool bottomOnly_ = false;

  SymbolWindow* preview_ = nullptr;
  TextureOptionsButton* options_ = nullptr;
  ComboBox* sizeList_ = nullptr;
  ComboBox* positionList_ = nullptr;
  Slider* slider_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QCheckBox* movies_ = nullptr;
  QCheckBox* walkthrough_ = nullptr;
  QCheckBox* pictures_ = nullptr;
};
