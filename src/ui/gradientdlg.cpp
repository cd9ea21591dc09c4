/*
 * Edits the two end colours of a gradient texture key. The constructor parses the key into a name
 * and two colours, wires a swatch and an eyedropper to each colour, and draws the preview. Either
 * control ends up in SetColour, which stores the colour and updates its swatch, followed by
 * Refresh, which redraws the preview if a colour changed. GetTextureKey assembles a key from the
 * current state at any time.
 */
#include "ui/gradientdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "render/pixelops.h"
#include "render/texture.h"
#include "ui/brightnessdlg.h"
#include "ui/checkbox.h"
#include "ui/pickerdialogs.h"
#include "ui/statics.h"

GradientDlg::GradientDlg(QWidget* parent, const QString& textureKey) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("GradientDlg"));
  setWindowTitle(QStringLiteral("Gradient Options"));
  const TextureKey key = ParseTextureKey(textureKey);
  name_ = key.name;
  if (key.kind == TextureKey::kGradient) {
    start_ = key.gradientStart;
    end_ = key.gradientEnd;
  }
  picture_ = QImage(kPreviewSide, kPreviewSide, QImage::Format_ARGB32);
  // Matches drawnStart_ and drawnEnd_, both 0 at first: for a key with two zero colours the first
  // Refresh returns early and this picture stays.
  picture_.fill(Qt::transparent);

  auto* layout = new QHBoxLayout(this);
  preview_ = new FramedPreview(this);
  preview_->SetPicture(picture_);
  layout->addWidget(preview_, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout();
  auto* grid = new QGridLayout();
  const char* const labels[2] = {"Start color:", "End color:"};
  const int swatchIds[2] = {kStartSwatchId, kEndSwatchId};
  const int pickerIds[2] = {3052, 3016};
  for (int which = 0; which < 2; ++which) {
    grid->addWidget(new QLabel(QString::fromLatin1(labels[which]), this), which, 0);
    auto* swatch = new ColorWindow();
    swatch->Create(this, QRect(0, 0, ColorWindow::kFaceWidth, ColorWindow::kFaceHeight),
                   which == 0 ? start_ : end_, swatchIds[which]);
    swatch->setFixedSize(ColorWindow::kFaceWidth, ColorWindow::kFaceHeight);
    // The index is captured by value, since the handler runs after the loop has ended.
    swatch->SetCommandSink([this, which](int) { ChooseColour(which); });
    grid->addWidget(swatch, which, 1);
    swatches_[which] = swatch;
    SetItem(swatchIds[which], swatch);
    auto* picker = new PickColor();
    picker->Create(this, QRect(0, 0, 28, 28), pickerIds[which], QString(), true);
    picker->setFixedSize(28, 28);
    picker->SetChecked(false);
    picker->SetCommandSink([this, which, picker](int) {
      SetPickedColour(which, picker->GetPickedColor());
    });
    grid->addWidget(picker, which, 2);
    pickers_[which] = picker;
    SetItem(pickerIds[which], picker);
  }
  SetItem(3218, preview_);
  right->addLayout(grid);
  right->addStretch();
  right->addWidget(MakeButtons(true));
  layout->addLayout(right);
  Refresh();
}

GradientDlg::~GradientDlg() = default;

QString GradientDlg::GetTextureKey() const {
  TextureKey key;
  key.kind = TextureKey::kGradient;
  key.name = name_;
  key.gradientStart = start_;
  key.gradientEnd = end_;
  return FormatTextureKey(key);
}

void GradientDlg::ChooseColour(int which) {
  uint32_t& colour = which == 0 ? start_ : end_;
  uint32_t chosen = 0;
  // The colour dialog knows no alpha: it starts on the colour's RGB.
  if (GetPickerDialogs()->ChooseColor(this, colour | 0xFF000000u, chosen))
    SetColour(which, chosen);
  Refresh();
}

void GradientDlg::SetPickedColour(int which, uint32_t argb) {
  SetColour(which, argb);
  Refresh();
}

void GradientDlg::SetColour(int which, uint32_t argb) {
  // Only chosen colours are made opaque: 0x00102030 becomes 0xFF102030, while a colour never
  // chosen keeps the alpha it was loaded with.
  const uint32_t colour = 0xFF000000u | argb;
  (which == 0 ? start_ : end_) = colour;
  swatches_[which]->SetColor(colour);
}

void GradientDlg::Refresh() {
  if (start_ == drawnStart_ && end_ == drawnEnd_) return;
  // bits() detaches the image from copies sharing its pixels, so the pointer is taken afresh for
  // each drawing. The stride is passed in pixels: 512 bytes per line give 128.
  FillHorizontalGradient(reinterpret_cast<uint32_t*>(picture_.bits()), picture_.width(),
                         picture_.height(), static_cast<int>(picture_.bytesPerLine() / 4), start_,
                         end_);
  preview_->SetPicture(picture_);
  drawnStart_ = start_;
  drawnEnd_ = end_;
}
