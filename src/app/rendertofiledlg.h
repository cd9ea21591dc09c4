#pragma once
// "Export to File Settings": where and how large a picture of a view is
// written. The file name is chosen with the picture save dialog, the size
// from a list of square base sizes fitted to the picture's aspect ratio (or
// typed in "Custom Resolution"), and the render quality from a list. OK
// stores the size and quality in the design's render-to-file settings and
// leaves the file name to the caller; Cancel stores nothing.
//
// "Custom Resolution": a width and height in pixels, kept at an aspect
// ratio (0: free) and within limits. With a ratio only the width is typed.
// Sizes are never refused: text that is not a number reads as 0, and every
// value is fitted into the limits when its field is left and at OK.

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

#include "ui/entrydlgs.h"

class ComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Settings;

class RenderToFileDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4081;
  static constexpr int kHelpTopic = 767;
  static constexpr int kFileNameId = 3116;
  static constexpr int kBrowseId = 3077;
  static constexpr int kResolutionId = 4383;
  static constexpr int kQualityId = 4370;
  // The limits of a rendered picture's sides.
  static constexpr int kMinimumSide = 32;
  static constexpr int kMaximumSide = 8192;
  // "Custom Resolution..."
  static constexpr int kCustomResolutionText = 7059;
  // The square sizes the list offers, in order.
  static constexpr std::array<int, 5> kBaseSizes{512, 1024, 2048, 4096, 8192};

  // aspect: the picture's width / height. Without a file name the dialog
  // asks for one as soon as it runs (exec); when none is chosen it ends
  // at once as cancelled.
  RenderToFileDlg(QWidget* parent, float aspect, const QString& fileName);
  ~RenderToFileDlg() override;

  // After OK.
  QString GetFileName() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetQuality() const;

  // Asks for the file first when the dialog has none.
  int exec() override;
  // Commits the fields, then stores the settings.
  void accept() override;

  // A size fitted to the aspect ratio within the picture limits.
  static QSize FitResolution(int width, int height, float aspect);
  // The resolution list for an aspect ratio: each base size fitted, as
  // "%d x %d", then "Custom Resolution...".
  static QStringList ResolutionTexts(float aspect);

  // A choice in the resolution list, as the user makes it: the last item
  // asks with the custom resolution dialog, any other takes its size.
  void OnResolutionChosen(int index);
  // "...": the file chosen again, starting from the current one.
  void OnBrowse();

  ComboBox* GetResolutionBox() const { return resolutionBox_; }
  ComboBox* GetQualityBox() const { return qualityBox_; }
  QLabel* GetFileLabel() const { return fileLabel_; }
  QPushButton* GetBrowseButton() const { return browse_; }
  QDialogButtonBox* GetButtonBox() const { return buttons_; }

 protected:
  // For the dialogs that add to this one: their own help topic and caption.
  RenderToFileDlg(QWidget* parent, float aspect, const QString& fileName, int helpTopic,
                  const QString& caption);

  void DoDataExchange(DataExchange& dx) override;
  // What OK stores.
  virtual void StoreSettings(Settings& settings);
  // The rows of the dialog's controls, for a dialog that adds its own.
  QGridLayout* GetGrid() const { return grid_; }

 private:
  void Build(const QString& caption);
  // Selects the list entry of the current size, or shows the size as the
  // custom text.
  void MatchResolution();

  float aspect_ = 1.0f;
  QString fileName_;
  int width_ = 1024;
  int height_ = 1024;
  int quality_ = 2;
  QLabel* fileLabel_ = nullptr;
  QPushButton* browse_ = nullptr;
  ComboBox* resolutionBox_ = nullptr;
  ComboBox* qualityBox_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

class CustomResDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4399;
  static constexpr int kWidthId = 3330;
  static constexpr int kHeightId = 3138;

  // The size starts fitted to the ratio and limits.
  CustomResDlg(QWidget* parent, int width, int height, float aspect, int minimum, int maximum);
  ~CustomResDlg() override;

  // The whole numbers of the two fields as last taken (at OK: corrected).
  int GetWidth() const;
  int GetHeight() const;

  // Leaving a field: the size fitted from the width (or, for the height,
  // from the height) and written back.
  void OnWidthLeft();
  void OnHeightLeft();

  QLineEdit* GetWidthEdit() const { return widthEdit_; }
  QLineEdit* GetHeightEdit() const { return heightEdit_; }

  // The whole number a field's text reads as: its leading number, 0
  // without one.
  static int ReadSide(const QString& text);

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void ValidateFields() override;

 private:
  // Writes the field's text when it reads as another number (or always).
  static void WriteSide(QLineEdit* edit, int value, bool always);

  int width_ = 0;
  int height_ = 0;
  float aspect_ = 0.0f;
  int minimum_ = 0;
  int maximum_ = 0;
  QLineEdit* widthEdit_ = nullptr;
  QLineEdit* heightEdit_ = nullptr;
};
