/*
 * Edits four colour values of a picture texture and hands them back as key text, with a live
 * preview. The values_ array is the central state: Exchange(true) fills it from the sliders, and
 * Exchange(false) pushes it to them after Reset, Paste or construction. Both end in Refresh, which
 * brings the fields, the Paste button and the preview into line. Typed text enters through
 * FieldLeft, which sets the slider first and then takes the same path.
 */
#include "ui/brightnessdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "core/clipboard.h"
#include "core/resource.h"
#include "core/scenehooks.h"
#include "platform/cformat.h"
#include "render/pixelops.h"
#include "ui/skinpainter.h"
#include "ui/slider.h"

// ---- FramedPreview.

FramedPreview::FramedPreview(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  // Qt then skips clearing the background, which works because Compose fills the whole face before
  // drawing on it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FramedPreview::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

QImage FramedPreview::Compose() const {
  QImage face(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  // The window colour comes first, so it shows wherever the frame image is transparent or could
  // not be drawn.
  face.fill(palette().color(QPalette::Window));
  QPainter painter(&face);
  const SkinPainter* skin = GetSkinPainter();
  if (skin) skin->DrawImage(painter, skin->FindImage(kFrameImage), QPoint(0, 0), false);
  if (!picture_.isNull()) {
    painter.drawImage(kPictureRect, picture_);
    painter.setPen(QPen(QColor::fromRgb(kOutline), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws its right and bottom lines one pixel beyond the rectangle's size.
    // Shrunk by one, the outline covers the picture's own edge pixels, 5 to 116.
    painter.drawRect(kPictureRect.adjusted(0, 0, -1, -1));
  }
  return face;
}

void FramedPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(rect(), Compose());
}

// ---- BrightnessDlg.

namespace {

// The order must match values_, because one index serves label, slider, field and value.
const char* const kLabels[BrightnessDlg::kValueCount] = {"Brightness:", "Contrast:",
                                                         "Saturation:", "Tint:"};

TextureKey PictureKey(const QString& text) {
  TextureKey key = ParseTextureKey(text);
  // The name is kept even for another kind, so the dialog can still turn it into a picture key.
  if (key.kind != TextureKey::kPicture) {
    // Only a picture key carries the four values.
    key.brightness = key.contrast = key.saturation = key.hue = 0;
  }
  return key;
}

}  // namespace

QImage BrightnessDlg::LoadPicture(const QString& name) {
  App* app = App::Get();
  Texture* found = app && !name.isEmpty() ? app->Resources().GetTexture(name) : nullptr;
  if (!found) return QImage();
  ResRef<Texture> texture(found);
  texture->Use();
  // The created flag is tested only after Use(), and a texture without it counts as having no
  // picture.
  if (!(texture->Flags() & Texture::kCreated)) return QImage();
  const QImage bitmap = texture->MakeBitmap(kPreviewSide, kPreviewSide, false, 0);
  return bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_ARGB32);
}

BrightnessDlg::BrightnessDlg(QWidget* parent, const QString& textureKey)
    : BrightnessDlg(parent, textureKey, LoadPicture(ParseTextureKey(textureKey).name)) {}

BrightnessDlg::BrightnessDlg(QWidget* parent, const QString& textureKey, const QImage& picture)
    : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("BrightnessDlg"));
  setWindowTitle(QStringLiteral("Color and Brightness"));
  const TextureKey key = PictureKey(textureKey);
  name_ = key.name;
  // GetTextureKey reads the array back in this same order.
  values_ = {key.brightness, key.contrast, key.saturation, key.hue};
  // The preview area is square, so the aspect ratio is ignored. ARGB32 lets Refresh treat the
  // pixels as 32-bit words.
  if (!picture.isNull())
    source_ = picture.convertToFormat(QImage::Format_ARGB32)
                  .scaled(kPreviewSide, kPreviewSide, Qt::IgnoreAspectRatio);

  auto* layout = new QHBoxLayout(this);
  preview_ = new FramedPreview(this);
  preview_->SetPicture(source_);
  layout->addWidget(preview_, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout();
  auto* grid = new QGridLayout();
  for (int i = 0; i < kValueCount; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(kLabels[i]), this), i, 0);
    auto* slider = new Slider();
    // Slider and field ids alternate: row 2 has slider 4393 and field 4394.
    slider->Create(this, QRect(0, 0, 160, 24), 4389 + 2 * i);
    slider->SetRange(kMinValue, kMaxValue);
    slider->setMinimumSize(160, 24);
    slider->SetValueSink([this](int, float, bool) { Exchange(true); });
    grid->addWidget(slider, i, 1);
    SetItem(4389 + 2 * i, slider);
    sliders_[i] = slider;
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(kLabels[i]).chopped(1));
    field->setMaximumWidth(48);
    // editingFinished comes on Enter or when focus leaves, so half-typed numbers are not applied.
    connect(field, &QLineEdit::editingFinished, this, [this, i] { FieldLeft(i); });
    grid->addWidget(field, i, 2);
    SetItem(4390 + 2 * i, field);
    fields_[i] = field;
  }
  right->addLayout(grid);
  auto* tools = new QHBoxLayout();
  reset_ = new QPushButton(QStringLiteral("Reset"), this);
  auto* copy = new QPushButton(QStringLiteral("Copy"), this);
  paste_ = new QPushButton(QStringLiteral("Paste"), this);
  for (QPushButton* button : {reset_, copy, paste_}) {
    // Otherwise Enter in a field could press one of these buttons, as dialog push buttons are
    // auto-default.
    button->setAutoDefault(false);
    tools->addWidget(button);
  }
  tools->addStretch();
  right->addLayout(tools);
  right->addWidget(MakeButtons(true));
  layout->addLayout(right);
  SetItem(3218, preview_);
  SetItem(902, reset_);
  SetItem(7247, copy);
  SetItem(7248, paste_);
  connect(reset_, &QPushButton::clicked, this, [this] { Reset(); });
  connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
  connect(paste_, &QPushButton::clicked, this, [this] { Paste(); });
  // Has to come last, since it touches every slider and field as well as paste_ and preview_.
  Exchange(false);
}

BrightnessDlg::~BrightnessDlg() = default;

QString BrightnessDlg::GetTextureKey() const {
  TextureKey key;
  // The result is a picture key whatever kind the dialog was opened with.
  key.kind = TextureKey::kPicture;
  key.name = name_;
  key.brightness = values_[0];
  key.contrast = values_[1];
  key.saturation = values_[2];
  key.hue = values_[3];
  return FormatTextureKey(key);
}

void BrightnessDlg::Exchange(bool save) {
  for (int i = 0; i < kValueCount; ++i) {
    if (save)
      sliders_[i]->DDX(true, values_[i]);
    else
      sliders_[i]->SetValue(static_cast<float>(values_[i]));
  }
  Refresh();
}

void BrightnessDlg::Refresh() {
  paste_->setEnabled(ClipboardHasFormat(ClipFormat::kBrightness));
  for (int i = 0; i < kValueCount; ++i) {
    const QString text = QString::number(values_[i]);
    // Setting equal text again would needlessly move the cursor and clear the field's undo
    // history.
    if (fields_[i]->text() != text) fields_[i]->setText(text);
  }
  // computed_ holds the values of the last preview, so a refresh that changes none of them skips
  // the pixel work.
  if (values_ == computed_) return;
  if (!source_.isNull()) {
    QImage shown(source_.size(), QImage::Format_ARGB32);
    const auto* src = reinterpret_cast<const uint32_t*>(source_.constBits());
    auto* dst = reinterpret_cast<uint32_t*>(shown.bits());
    // Each preview is computed from the untouched source_, so rounding losses do not pile up while
    // a slider is dragged. Strides are passed in pixels, hence the division by 4.
    AdjustImageColors(src, dst, source_.width(), source_.height(),
                      static_cast<int>(source_.bytesPerLine() / 4),
                      static_cast<int>(shown.bytesPerLine() / 4), values_[0], values_[1],
                      values_[2], values_[3]);
    preview_->SetPicture(shown);
  }
  computed_ = values_;
}

void BrightnessDlg::FieldLeft(int index) {
  int consumed = 0;
  const long long read = platform::ParseCInteger(fields_[index]->text(), 10, &consumed);
  // Clamping happens in long long, before the narrowing to int. A typed 250 becomes 100, and text
  // with no number at the start becomes 0.
  const int value =
      consumed > 0 ? static_cast<int>(std::clamp<long long>(read, kMinValue, kMaxValue)) : 0;
  fields_[index]->setText(QString::number(value));
  // The slider must be set before Exchange(true), which reads all four sliders and would otherwise
  // bring back the old value.
  sliders_[index]->SetValue(static_cast<float>(value));
  Exchange(true);
}

void BrightnessDlg::Reset() {
  values_ = {0, 0, 0, 0};
  Exchange(false);
}

void BrightnessDlg::Copy() {
  QByteArray bytes(static_cast<qsizetype>(sizeof(int32_t) * kValueCount), '\0');
  for (int i = 0; i < kValueCount; ++i) {
    const int32_t value = values_[i];
    // The layout is four int32_t in values_ order and native byte order, which Paste relies on.
    std::memcpy(bytes.data() + i * sizeof(int32_t), &value, sizeof(int32_t));
  }
  WriteClipboardData(bytes, ClipboardFormatName(ClipFormat::kBrightness));
  // The values are unchanged here; the refresh is for the Paste button, which can now become
  // enabled.
  Refresh();
  GetSceneFrame().UpdateTitleAndMenus();
}

void BrightnessDlg::Paste() {
  QByteArray bytes;
  const qsizetype size = static_cast<qsizetype>(sizeof(int32_t) * kValueCount);
  // The size is checked before any value is written, so a refused paste leaves all four as they
  // were.
  if (!ReadClipboardData(ClipboardFormatName(ClipFormat::kBrightness), bytes, size) ||
      bytes.size() != size) {
    return;
  }
  for (int i = 0; i < kValueCount; ++i) {
    int32_t value = 0;
    std::memcpy(&value, bytes.constData() + i * sizeof(int32_t), sizeof(int32_t));
    // Data from elsewhere never sets a value out of range.
    values_[i] = std::clamp<int32_t>(value, kMinValue, kMaxValue);
  }
  Exchange(false);
}

void BrightnessDlg::accept() {
  // Taking the focus away makes a field still being edited finish. The loop then applies text that
  // differs from its value, such as "30" beside a value of 10, before the dialog closes.
  setFocus();
  for (int i = 0; i < kValueCount; ++i) {
    if (fields_[i]->text() != QString::number(values_[i])) FieldLeft(i);
  }
  BaseDialog::accept();
}
