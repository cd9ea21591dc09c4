#pragma once
// The "Gradient Options" dialog: the start and end colours of a gradient
// texture, each chosen on its swatch (the colour dialog) or with an
// eyedropper from anywhere on the screen, and the gradient shown in a
// framed preview. The texture's name is handed back unchanged.

#include <QImage>
#include <QString>
#include <cstdint>

#include "ui/entrydlgs.h"

class ColorWindow;
class FramedPreview;
class PickColor;

class GradientDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4388;
  static constexpr int kPreviewSide = 128;
  static constexpr int kStartSwatchId = 3051;
  static constexpr int kEndSwatchId = 3004;

  // A key that is not a gradient starts with a transparent black start
  // colour and an opaque white end colour.
  GradientDlg(QWidget* parent, const QString& textureKey);
  ~GradientDlg() override;

  // A gradient key of the name and the two colours.
  QString GetTextureKey() const;
  uint32_t GetStartColor() const { return start_; }
  uint32_t GetEndColor() const { return end_; }

  // The swatch clicked: the colour dialog on that colour (0 start, 1 end);
  // a cancelled dialog leaves the colour alone.
  void ChooseColour(int which);
  // A colour picked from the screen (made opaque).
  void SetPickedColour(int which, uint32_t argb);

  // The 128 x 128 preview picture.
  const QImage& GetPreviewPicture() const { return picture_; }
  ColorWindow* GetSwatch(int which) const { return swatches_[which]; }
  PickColor* GetPicker(int which) const { return pickers_[which]; }
  FramedPreview* GetPreview() const { return preview_; }

 private:
  void Refresh();
  void SetColour(int which, uint32_t argb);

  QString name_;
  uint32_t start_ = 0;
  uint32_t end_ = 0xFFFFFFFFu;
  uint32_t drawnStart_ = 0;
  uint32_t drawnEnd_ = 0;
  QImage picture_;
  ColorWindow* swatches_[2] = {};
  PickColor* pickers_[2] = {};
  FramedPreview* preview_ = nullptr;
};
