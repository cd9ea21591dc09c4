#pragma once
// The "Color and Brightness" dialog: brightness, contrast, saturation and
// tint of a picture texture (each -100 .. 100), shown live on a framed
// preview of the picture; the four values can be copied to the clipboard
// and pasted into another material's dialog. The dialog changes no
// texture: the caller applies the key it hands back.
//
// FramedPreview is the framed 122 x 122 picture this dialog and the
// gradient dialog show.

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "render/texture.h"
#include "ui/entrydlgs.h"

class QPushButton;
class Slider;

class FramedPreview : public QWidget {
 public:
  static constexpr int kFrameImage = 2039;
  static constexpr int kSide = 122;
  // Where the picture goes inside the frame.
  static constexpr QRect kPictureRect = QRect(5, 5, 112, 112);
  static constexpr QRgb kOutline = 0xFF404040u;

  explicit FramedPreview(QWidget* parent);
  // The picture drawn stretched into the frame; a null picture shows the
  // frame alone.
  void SetPicture(const QImage& picture);
  const QImage& GetPicture() const { return picture_; }
  // The frame with the picture as painted.
  QImage Compose() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

class BrightnessDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4397;
  static constexpr int kHelpTopic = 634;
  static constexpr int kPreviewSide = 112;
  static constexpr int kMinValue = -100;
  static constexpr int kMaxValue = 100;
  // The four values in order: brightness, contrast, saturation, tint.
  static constexpr int kValueCount = 4;

  // The key text of a picture texture; a key of another kind starts with
  // all four values 0.
  BrightnessDlg(QWidget* parent, const QString& textureKey);
  // The same on a picture already made (null: no preview).
  BrightnessDlg(QWidget* parent, const QString& textureKey, const QImage& picture);
  ~BrightnessDlg() override;

  // A picture key of the name and the four values (the bare name when all
  // four are 0).
  QString GetTextureKey() const;
  std::array<int, kValueCount> GetValues() const { return values_; }

  // All four values 0.
  void Reset();
  // The four values as 16 bytes under the brightness format.
  void Copy();
  // Takes the four values from the clipboard when it holds exactly 16
  // bytes of the brightness format; anything else changes nothing.
  void Paste();

  void accept() override;

  Slider* GetSlider(int index) const { return sliders_[index]; }
  QLineEdit* GetField(int index) const { return fields_[index]; }
  QPushButton* GetPasteButton() const { return paste_; }
  QPushButton* GetResetButton() const { return reset_; }
  FramedPreview* GetPreview() const { return preview_; }
  // The unadjusted picture (null when the texture has no picture).
  const QImage& GetSourcePicture() const { return source_; }

  // The texture's picture at the preview's size, from the program's
  // texture cache; null when it cannot be loaded.
  static QImage LoadPicture(const QString& name);

 private:
  // Loading: the values into the sliders; saving: the sliders into the
  // values. Then the fields, Paste and the preview follow.
  void Exchange(bool save);
  void Refresh();
  void FieldLeft(int index);

  QString name_;
  std::array<int, kValueCount> values_{};
  std::array<int, kValueCount> computed_{-1, -1, -1, -1};
  QImage source_;
  std::array<Slider*, kValueCount> sliders_{};
  std::array<QLineEdit*, kValueCount> fields_{};
  QPushButton* reset_ = nullptr;
  QPushButton* paste_ = nullptr;
  FramedPreview* preview_ = nullptr;
  bool started_ = false;
};
