/*
 * Edits a private copy of a line style through three lists and a colour swatch. The handlers of
 * the lists and the swatch write one field each into style_, and the Select methods go the other
 * way, from style_ to the rows shown. The constructor fills the lists before it connects the
 * handlers, and Paste replaces the whole style and then refreshes every control. The width presets
 * depend on the user's units, which are looked up on each use.
 */
#include "ui/linestyledlg.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/clipboard.h"
#include "core/scenehooks.h"
#include "platform/textfile.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/pickerdialogs.h"
#include "util/appservices.h"

namespace {

constexpr int kWidthDecimals = 2;
// The open lists' width: the pictures are made to fill it.
constexpr int kListWidth = 150;
constexpr int kPictureHeight = 16;

QString FormatWidth(float width) { return FormatValue(ValueKind::Length, width, kWidthDecimals); }

// Without application services the units count as imperial.
bool UserIsMetric() {
  const AppServices* app = GetAppServices();
  return app && app->IsMetric();
}

}  // namespace

// ---- LineWidthDlg.

LineWidthDlg::LineWidthDlg(QWidget* parent, float width) : ValueEntryDlg(parent, 0) {
  setObjectName(QStringLiteral("LineWidthDlg"));
  setWindowTitle(QStringLiteral("Custom Line Width"));
  QLineEdit* edit = AddField(
      QStringLiteral("Width"), {ValueKind::Length, kWidthDecimals, true, kMinWidth, kMaxWidth},
      width > 0.0f ? width : 0.0f);
  // AddField takes a number, so a mixed width goes in as 0 and is wiped here; otherwise 0 would
  // show as if it were the width.
  if (width <= 0.0f) edit->clear();
  auto* form = new QFormLayout(this);
  SetItem(3330, edit);
  form->addRow(QStringLiteral("Custom line width:"), edit);
  form->addRow(MakeButtons(true));
  edit->setFocus();
}

LineWidthDlg::~LineWidthDlg() = default;

QString LineWidthDlg::GetText() const { return GetEdit()->text(); }

// ---- LineStyleDlg.

const std::array<float, LineStyleDlg::kPresetCount> LineStyleDlg::kImperialWidths = {
    0.1f, 1.0f, 2.0f, 4.0f, 6.0f, 12.0f, 24.0f};
// Round millimetre widths held in inches: 2.5, 20, 50, 100, 150, 300 and 600 mm. The second row,
// for example, is 20 / 25.4 = 0.7874016.
const std::array<float, LineStyleDlg::kPresetCount> LineStyleDlg::kMetricWidths = {
    0.0984252f, 0.7874016f, 1.968504f, 3.937008f, 5.905512f, 11.811024f, 23.622047f};
// The pens rise with the row but are not to scale: the widest preset gets 14 pixels, which still
// fits the 16-pixel picture.
const std::array<int, LineStyleDlg::kPresetCount> LineStyleDlg::kPresetPens = {1, 2,  3, 6,
                                                                               8, 10, 14};

LineStyleDlg::LineStyleDlg(QWidget* parent, const ViewMaterial::LineStyle& style,
                           bool noLineAllowed)
    : BaseDialog(parent, 0), style_(style), noLineAllowed_(noLineAllowed) {
  setObjectName(QStringLiteral("LineStyleDlg"));
  setWindowTitle(QStringLiteral("Line Style"));
  // At least 18 pixels, the picture and one pixel above and below it, or more when the font is
  // taller.
  const int rowHeight = std::max(kPictureHeight + 2, fontMetrics().height());

  typeList_ = new BitmapComboBox(rowHeight);
  typeList_->setParent(this);
  typeList_->setObjectName(QStringLiteral("Type"));
  typeList_->setMinimumWidth(kListWidth);
  widthList_ = new BitmapComboBox(rowHeight);
  widthList_->setParent(this);
  widthList_->setObjectName(QStringLiteral("Width"));
  widthList_->setMinimumWidth(kListWidth);
  cornerList_ = new ComboBox();
  cornerList_->setParent(this);
  cornerList_->setObjectName(QStringLiteral("Corner"));
  swatch_ = new ColorWindow();
  swatch_->Create(this, QRect(0, 0, ColorWindow::kFaceWidth, ColorWindow::kFaceHeight),
                  style_.colour, 3094);
  swatch_->setFixedSize(ColorWindow::kFaceWidth, ColorWindow::kFaceHeight);
  swatch_->SetColor(style_.colour);

  copy_ = new QPushButton(QStringLiteral("Copy"), this);
  paste_ = new QPushButton(QStringLiteral("Paste"), this);
  // Enter must not press Copy or Paste in place of the dialog's default button.
  copy_->setAutoDefault(false);
  paste_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Type:"), typeList_);
  form->addRow(QStringLiteral("Width:"), widthList_);
  form->addRow(QStringLiteral("Corner:"), cornerList_);
  form->addRow(QStringLiteral("Color:"), swatch_);
  layout->addLayout(form);
  auto* clip = new QHBoxLayout();
  clip->addWidget(copy_);
  clip->addWidget(paste_);
  clip->addStretch();
  layout->addLayout(clip);
  layout->addWidget(MakeButtons(true));

  SetItem(3415, typeList_);
  SetItem(3330, widthList_);
  SetItem(3101, cornerList_);
  SetItem(3094, swatch_);
  SetItem(7247, copy_);
  SetItem(7248, paste_);

  FillWidthList();
  FillTypeList();
  QStringList corners;
  // The split leaves a space before the second and third names, hence the trimming. The order
  // matters, since a row's index is the style's corner value.
  for (const QString& name : QStringLiteral("Round, Miter, Bevel").split(QLatin1Char(',')))
    corners.append(name.trimmed());
  cornerList_->SetItems(corners, -1);
  SelectCorner();
  UpdatePaste();

  // The sinks are set only now, so that the first filling and selecting above cannot run the
  // handlers and write into style_.
  typeList_->SetSelChangeSink([this](int, int index) { OnTypeChosen(index); });
  widthList_->SetSelChangeSink([this](int, int index) { OnWidthChosen(index); });
  cornerList_->SetSelChangeSink([this](int, int index) { OnCornerChosen(index); });
  swatch_->SetCommandSink([this](int) { ChooseColour(); });
  connect(copy_, &QPushButton::clicked, this, [this] { Copy(); });
  connect(paste_, &QPushButton::clicked, this, [this] { Paste(); });
}

LineStyleDlg::~LineStyleDlg() = default;

const std::array<float, LineStyleDlg::kPresetCount>& LineStyleDlg::ActiveWidths() {
  return UserIsMetric() ? kMetricWidths : kImperialWidths;
}

// Only the column of the current units is searched. A width of 1 inch is row 1 in imperial units
// but has no row in metric ones, where it shows as a custom width.
int LineStyleDlg::PresetOfWidth(float width) {
  const std::array<float, kPresetCount>& widths = ActiveWidths();
  for (int row = 0; row < kPresetCount; ++row) {
    if (std::fabs(widths[row] - width) < kWidthTolerance) return row;
  }
  return -1;
}

QImage LineStyleDlg::StrokePicture(int width, int penWidth, int type, int rightInset) {
  // A width below 1 would give a null image that cannot be painted on.
  QImage picture(std::max(width, 1), kPictureHeight, QImage::Format_ARGB32);
  picture.fill(QColor::fromRgb(kTransparent));
  QPainter painter(&picture);
  // The flat cap ends the stroke exactly at its end points; a square cap would lengthen a 14-pixel
  // line by 7 pixels at both ends. Antialiasing stays off, so no pixel mixes black with the
  // transparent colour.
  QPen pen(Qt::black, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  switch (type) {
    case 2:
      pen.setStyle(Qt::DotLine);
      break;
    case 3:
      pen.setStyle(Qt::DashLine);
      break;
    case 4:
      pen.setStyle(Qt::DashDotLine);
      break;
    case 5:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    default:
      break;
  }
  painter.setPen(pen);
  const qreal y = kPictureHeight / 2.0;
  painter.drawLine(QPointF(3, y), QPointF(picture.width() - rightInset, y));
  return picture;
}

// The texts are measured first, and the pictures get what the widest one leaves of the list. With
// a widest text of 50 pixels the column is 70 and the picture 150 - 70 - 6 = 74 pixels wide; the
// floor of 8 still leaves a short stroke from x = 3 to 5.
void LineStyleDlg::FillWidthList() {
  const std::array<float, kPresetCount>& widths = ActiveWidths();
  QStringList texts;
  int textColumn = 0;
  const QFontMetrics metrics(font());
  for (float width : widths) {
    texts.append(QLatin1Char(' ') + FormatWidth(width));
    textColumn = std::max(textColumn, metrics.horizontalAdvance(texts.back()));
  }
  textColumn += 20;
  const int pictureWidth = std::max(kListWidth - textColumn - 6, 8);
  const QSignalBlocker block(widthList_);
  widthList_->clear();
  for (int row = 0; row < kPresetCount; ++row) {
    widthList_->AddItem(texts[row], row, StrokePicture(pictureWidth, kPresetPens[row], 1, 3));
  }
  // This entry sits at row kPresetCount, right after the presets, which is how OnWidthChosen
  // recognises it.
  widthList_->AddItem(QStringLiteral("Custom Width..."), kCustomWidthValue);
  widthList_->SetHorizontalExtent(widthList_->GetRequiredWidth());
  SelectWidth();
}

void LineStyleDlg::FillTypeList() {
  const QSignalBlocker block(typeList_);
  typeList_->clear();
  // With "No Line" a row's index equals its type; without it the list starts at type 1 and the
  // index is one less. SelectType and OnTypeChosen rely on this shift.
  for (int type = noLineAllowed_ ? 0 : 1; type <= 5; ++type) {
    if (type == 0)
      typeList_->AddItem(QStringLiteral("No Line"), 0);
    else
      typeList_->AddItem(QString(), type, StrokePicture(kListWidth, 3, type, 6));
  }
  SelectType();
}

// The custom text is cleared first, so that no earlier width stays on show when the new one is
// mixed (negative) or a preset.
void LineStyleDlg::SelectWidth() {
  const QSignalBlocker block(widthList_);
  widthList_->SetCustomText(QString());
  if (style_.width < 0.0f) {
    widthList_->setCurrentIndex(-1);
    return;
  }
  const int row = PresetOfWidth(style_.width);
  if (row >= 0) {
    widthList_->setCurrentIndex(row);
  } else {
    // Any other width shows as the custom entry holding the width.
    widthList_->SetCustomText(FormatWidth(style_.width));
  }
  widthList_->update();
}

void LineStyleDlg::SelectType() {
  const QSignalBlocker block(typeList_);
  int index = -1;
  // Type 3 is row 3 with "No Line" in the list and row 2 without it. A mixed type selects nothing,
  // and so does type 0 in a list without "No Line".
  if (style_.type >= 0 && style_.type <= 5) index = noLineAllowed_ ? style_.type : style_.type - 1;
  typeList_->setCurrentIndex(index);
}

void LineStyleDlg::SelectCorner() {
  const QSignalBlocker block(cornerList_);
  cornerList_->setCurrentIndex(style_.corner >= 0 && style_.corner <= 2 ? style_.corner : -1);
}

void LineStyleDlg::UpdatePaste() { paste_->setEnabled(ClipboardHasFormat(ClipFormat::kLineStyle)); }

void LineStyleDlg::OnTypeChosen(int index) {
  // No row chosen leaves the field alone, so a mixed type stays mixed. The corner and width
  // handlers do the same.
  if (index < 0) return;
  style_.type = index + (noLineAllowed_ ? 0 : 1);
}

void LineStyleDlg::OnCornerChosen(int index) {
  if (index < 0) return;
  style_.corner = index;
}

void LineStyleDlg::OnWidthChosen(int index) {
  if (index < 0) return;
  if (index >= kPresetCount) {
    LineWidthDlg ask(this, style_.width);
    if (ask.exec() == QDialog::Accepted) {
      style_.width = ParseValue(ValueKind::Length, QStringView(ask.GetText()).trimmed());
      // The dialog clamps; a text it could not read still never gives a
      // width outside the range.
      style_.width = std::clamp(style_.width, LineWidthDlg::kMinWidth, LineWidthDlg::kMaxWidth);
    }
    // Needed after Cancel too, to put the list back on the width still in force. An entered width
    // that equals a preset selects that preset's row instead of the custom text.
    SelectWidth();
    return;
  }
  style_.width = ActiveWidths()[index];
  widthList_->SetCustomText(QString());
  const QSignalBlocker block(widthList_);
  widthList_->setCurrentIndex(index);
}

void LineStyleDlg::ChooseColour() {
  const uint32_t start = style_.colour != 0 ? style_.colour : 0xFF000000u;
  uint32_t chosen = 0;
  if (!GetPickerDialogs()->ChooseColor(this, start, chosen)) return;
  // Colour 0 means mixed, so the alpha is forced to full: a chosen black is stored as 0xFF000000
  // and stays distinct from it.
  style_.colour = chosen | 0xFF000000u;
  swatch_->SetColor(style_.colour);
}

void LineStyleDlg::Copy() {
  // UTF-16 (little-endian, after its byte-order mark) with its
  // terminating zero, as the program's other copied texts.
  QByteArray bytes = platform::EncodeText(style_.ToString(), platform::TextEncoding::kUtf16LeBom);
  bytes.append('\0').append('\0');
  WriteClipboardData(bytes, ClipboardFormatName(ClipFormat::kLineStyle));
  // The clipboard now holds a line style, so Paste can become available at once.
  UpdatePaste();
  GetSceneFrame().UpdateTitleAndMenus();
}

void LineStyleDlg::Paste() {
  QByteArray bytes;
  if (!ReadClipboardData(ClipboardFormatName(ClipFormat::kLineStyle), bytes,
                         kClipboardTextByteLimit)) {
    return;
  }
  style_.FromString(ClipboardTextOfBytes(bytes));
  // Type 0 has no row in this list, so it would show as nothing chosen and yet be handed back on
  // OK.
  if (!noLineAllowed_ && style_.type == 0) style_.type = 1;
  swatch_->SetColor(style_.colour);
  SelectCorner();
  SelectWidth();
  SelectType();
}

void LineStyleDlg::accept() {
  // Moving the focus to the dialog makes an edit that had it lose it, and that commits the pending
  // entry. It must come before the base closes the dialog.
  setFocus();
  UpdatePaste();
  BaseDialog::accept();
}
