/*
 * Builds the dialogs in which the user types distances, angles, scales and viewpoint names, and
 * turns the text into numbers for the caller. BaseDialog supplies skin, buttons, help and keys;
 * its accept corrects the texts before the dialog closes, and the getters rely on that.
 * ValueEntryDlg keeps fields with their formats, and the dialogs built on it read them back by the
 * order of adding. AngleDistDlg corrects its own fields, because one of them takes either an angle
 * or a survey bearing. EditViewsDlg edits a copy of the view's saved viewpoints and hands it back
 * on closing.
 */
#include "ui/entrydlgs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "platform/cformat.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/listctrl.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"
#include "util/textutil.h"

namespace {

constexpr float kMaxLength = 18000.0f;
constexpr float kMaxElevation = 3600.0f;
constexpr char16_t kProfileSection[] = u"Settings";
constexpr char16_t kAngleDistKey[] = u"AngleDistDlg";
constexpr int kIdViewType = 7157;
constexpr int kIdSavedViewName = 7158;

bool IsWalkthroughRunning() {
  const AppServices* app = GetAppServices();
  return app != nullptr && app->IsWalkthroughRunning();
}

// Only the first character decides, so the caller skips leading blanks beforehand.
// NormaliseDirection and GetAngle both ask here and therefore agree on how a text is read.
bool StartsAsBearing(QStringView text) {
  if (text.isEmpty()) return false;
  const QChar first = text[0].toUpper();
  return first == u'N' || first == u'S';
}

// The display name of a camera slot: the first line of its view command's
// text.
QString SlotName(int slot) {
  const QString text = platform::LoadString(View::kViewCommandBase + slot);
  return text.section(QLatin1Char('\n'), 0, 0);
}

// The string's first "%s" and then its first "%d" filled in.
QString FillIn(const QString& format, const QString& text, int number) {
  // With the format "%s %d", the text Plan and the number 2 this gives "Plan 2". A format without
  // "%d" comes back with only the text filled in.
  QString out = platform::FormatWithArg(format, text);
  const qsizetype d = out.indexOf(QLatin1String("%d"));
  if (d >= 0) out.replace(d, 2, QString::number(number));
  return out;
}

QLabel* WrappedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Reads the text as a number, holds it within the limits if the format has them, and writes it out
// again in the program's own form. In the scale field, limited to 5 through 2000, an entry of 3
// becomes 5. The number handed out through value is the one before formatting, so it may carry
// more decimals than the returned text.
QString NormaliseEntry(const EntryFormat& format, const QString& text, float* value) {
  float number = ParseValue(format.kind, QStringView(text).trimmed());
  if (format.clamped) {
    if (number <= format.minimum) number = format.minimum;
    if (number >= format.maximum) number = format.maximum;
  }
  if (value) *value = number;
  return FormatValue(format.kind, number, format.decimals);
}

// ---- BaseDialog.

BaseDialog::BaseDialog(QWidget* parent, int helpTopic) : QDialog(parent), helpTopic_(helpTopic) {
  // Without a skin the dialog keeps Qt's own colours and font.
  SkinPainter* skin = GetSkinPainter();
  if (skin) skin->ApplyDialogColours(*this);
  setAutoFillBackground(true);
  if (skin) setFont(skin->UIFont());
}

BaseDialog::~BaseDialog() = default;

// Topic 0 means the dialog has no help: MakeButtons then adds no Help button and F1 goes on to
// QDialog.
void BaseDialog::ShowHelp() {
  if (helpTopic_ != 0) GetSceneFrame().ShowHelpTopic(helpTopic_);
}

void BaseDialog::accept() {
  // The field being edited (and every other) is corrected before the
  // caller reads the values; then the controls are read into the members.
  ValidateFields();
  UpdateData(true);
  QDialog::accept();
}

QDialogButtonBox* BaseDialog::MakeButtons(bool cancel, const QString& okText) {
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setDefault(true);
  if (!okText.isEmpty()) ok->setText(okText);
  if (cancel) buttons->addButton(QDialogButtonBox::Cancel);
  if (helpTopic_ != 0) {
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("Help"));
    // An auto-default button becomes the default while it has the focus; switched off here, it
    // leaves Enter with OK.
    help->setAutoDefault(false);
  }
  // The connection names QDialog's accept, but the function is virtual, so the overrides in
  // BaseDialog, AngleDistDlg and ViewNameDlg run when OK is clicked.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(); });
  return buttons;
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && helpTopic_ != 0) {
    ShowHelp();
    event->accept();
    return;
  }
  // Enter on the numeric keypad arrives with the keypad modifier set, so that one is masked out;
  // with Shift, Ctrl or Alt the key is left to QDialog.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A visible default button (even a disabled one) has the say; without
    // one Enter accepts, unless a text box of many lines takes it.
    bool hasDefault = false;
    // Whether the button is enabled is deliberately not asked. In ViewNameDlg a blank name
    // disables OK; the key then goes to QDialog, which finds a disabled default button and does
    // nothing, so the dialog stays open.
    for (QPushButton* button : findChildren<QPushButton*>()) {
      if (button->isDefault() && button->isVisible()) hasDefault = true;
    }
    QWidget* focus = focusWidget();
    const bool multiLine =
        qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr;
    if (!hasDefault && !multiLine) {
      event->accept();
      accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// ---- ValueEntryDlg.

ValueEntryDlg::ValueEntryDlg(QWidget* parent, int helpTopic) : BaseDialog(parent, helpTopic) {}

ValueEntryDlg::~ValueEntryDlg() = default;

QLineEdit* ValueEntryDlg::AddField(int id, const QString& name, const EntryFormat& format,
                                   float initial) {
  QLineEdit* edit = AddField(name, format, initial);
  SetItem(id, edit);
  return edit;
}

// Fields are only ever appended, so a field's position in fields_ is fixed by the order of these
// calls, and the getters of the derived dialogs depend on it.
QLineEdit* ValueEntryDlg::AddField(const QString& name, const EntryFormat& format, float initial) {
  auto* edit = new QLineEdit(FormatValue(format.kind, initial, format.decimals), this);
  edit->setObjectName(name);
  edit->setMinimumWidth(120);
  // The connection captures the index and not a reference to the field, because a later push_back
  // may move the vector's elements.
  const int index = static_cast<int>(fields_.size());
  fields_.push_back({edit, format});
  // Leaving the field (or Enter in it) corrects its text.
  connect(edit, &QLineEdit::editingFinished, this, [this, index] { ValidateField(index); });
  return edit;
}

// Parses whatever the field holds at the moment and applies no limits, so before accept has
// corrected the fields the result may lie outside the format's range. The index is not checked.
float ValueEntryDlg::ReadField(int index) const {
  const Field& field = fields_[index];
  return ParseValue(field.format.kind, QStringView(field.edit->text()).trimmed());
}

// After this, ReadField gives the limited value as rounded by the format's decimals, because it
// parses the corrected text.
void ValueEntryDlg::ValidateFields() {
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) ValidateField(i);
}

void ValueEntryDlg::ValidateField(int index) {
  Field& field = fields_[index];
  const QString text = NormaliseEntry(field.format, field.edit->text());
  // setText moves the caret and clears the undo history, so a text already in the right form is
  // not set again.
  if (text != field.edit->text()) field.edit->setText(text);
}

// ---- TranslateDlg.

TranslateDlg::TranslateDlg(QWidget* parent, bool elevationAllowed) : ValueEntryDlg(parent, 0) {
  setObjectName(QStringLiteral("TranslateDlg"));
  setWindowTitle(QStringLiteral("Move"));
  // Both ranges reach equally far below zero, since a move can go either way along an axis.
  const EntryFormat plan{ValueKind::Length, 1, true, -kMaxLength, kMaxLength};
  const EntryFormat height{ValueKind::Length, 1, true, -kMaxElevation, kMaxElevation};
  // The order of these three calls gives X index 0, Y index 1 and the elevation change index 2,
  // which GetXY and GetZ read by number.
  QLineEdit* x = AddField(4421, QStringLiteral("X"), plan, 0.0f);
  QLineEdit* y = AddField(4422, QStringLiteral("Y"), plan, 0.0f);
  QLineEdit* z = AddField(4423, QStringLiteral("ElevationChange"), height, 0.0f);

  position_ = new QRadioButton(QStringLiteral("Change position"), this);
  elevation_ = new QRadioButton(QStringLiteral("Change elevation"), this);
  SetItem(4425, position_);
  SetItem(4426, elevation_);
  position_->setChecked(true);
  elevation_->setEnabled(elevationAllowed);
  // clicked comes from the user's action and not from setChecked, so ApplyMode can set the buttons
  // without calling SetMode again.
  connect(position_, &QRadioButton::clicked, this, [this] { SetMode(kModePosition); });
  connect(elevation_, &QRadioButton::clicked, this, [this] { SetMode(kModeElevation); });

  positionGroup_ = new QWidget(this);
  auto* planGrid = new QGridLayout(positionGroup_);
  planGrid->setContentsMargins(0, 0, 0, 0);
  planGrid->addWidget(WrappedText(QStringLiteral("Enter the desired move distance."), this), 0, 0,
                      1, 2);
  planGrid->addWidget(new QLabel(QStringLiteral("X:"), this), 1, 0);
  planGrid->addWidget(x, 1, 1);
  planGrid->addWidget(new QLabel(QStringLiteral("Y:"), this), 2, 0);
  planGrid->addWidget(y, 2, 1);

  elevationGroup_ = new QWidget(this);
  auto* heightGrid = new QGridLayout(elevationGroup_);
  heightGrid->setContentsMargins(0, 0, 0, 0);
  heightGrid->addWidget(WrappedText(QStringLiteral("Enter the desired change in elevation."), this),
                        0, 0, 1, 2);
  heightGrid->addWidget(new QLabel(QStringLiteral("Elevation change:"), this), 1, 0);
  heightGrid->addWidget(z, 1, 1);
  // The empty row below takes the spare height, which keeps the prompt and the field at the top of
  // the place shared with the taller position group.
  heightGrid->setRowStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(position_);
  layout->addWidget(elevation_);
  // Both groups take the same place; one is shown at a time.
  auto* place = new QGridLayout;
  place->addWidget(positionGroup_, 0, 0);
  place->addWidget(elevationGroup_, 0, 0);
  layout->addLayout(place);
  layout->addWidget(MakeButtons(true));
  // The keyboard goes through the dialog as it reads: the mode first, then
  // the fields.
  setTabOrder(position_, elevation_);
  setTabOrder(elevation_, x);
  setTabOrder(x, y);
  setTabOrder(y, z);
  ApplyMode();
  x->setFocus();
}

TranslateDlg::~TranslateDlg() = default;

// A request for elevation while its button is disabled falls back to position, and so does an
// unknown mode, so mode_ ends up as one of the two.
void TranslateDlg::SetMode(int mode) {
  if (mode == kModeElevation && !elevation_->isEnabled()) mode = kModePosition;
  mode_ = mode == kModeElevation ? kModeElevation : kModePosition;
  ApplyMode();
}

void TranslateDlg::ApplyMode() {
  const bool elevation = mode_ == kModeElevation;
  // The two buttons exclude each other as siblings, and Qt ignores unchecking the one that is
  // checked. It is the call with true that moves the mark, which is why both buttons are set.
  position_->setChecked(!elevation);
  elevation_->setChecked(elevation);
  positionGroup_->setVisible(!elevation);
  elevationGroup_->setVisible(elevation);
}

// The mode is not looked at here or in GetZ. A field that was filled in and then hidden by a
// change of mode keeps its text, so the caller has to pick the values that go with the mode.
void TranslateDlg::GetXY(float& x, float& y) const {
  x = ReadField(0);
  y = ReadField(1);
}

float TranslateDlg::GetZ() const { return ReadField(2); }

// ---- RotateDlg and ScaleDlg.

namespace {

// The prompt above one labelled field, with an optional unit after it.
void LayOutSingleField(BaseDialog& dialog, QDialogButtonBox* buttons, QLineEdit* edit,
                       const QString& prompt, const QString& label, const QString& unit) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label, &dialog));
  row->addWidget(edit, 1);
  if (!unit.isEmpty()) row->addWidget(new QLabel(unit, &dialog));
  // This becomes the dialog's one top-level layout, so a constructor that calls this function must
  // not install another.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(WrappedText(prompt, &dialog));
  layout->addLayout(row);
  layout->addWidget(buttons);
  edit->setFocus();
}

}  // namespace

RotateDlg::RotateDlg(QWidget* parent) : ValueEntryDlg(parent, 0) {
  setObjectName(QStringLiteral("RotateDlg"));
  setWindowTitle(QStringLiteral("Rotate"));
  QLineEdit* edit = AddField(3413, QStringLiteral("Angle"), {ValueKind::Angle, 1}, 0.0f);
  LayOutSingleField(*this, MakeButtons(true), edit,
                    QStringLiteral("Enter the desired rotation angle."), QStringLiteral("Angle:"),
                    QString());
}

RotateDlg::~RotateDlg() = default;

// The angle format names no limits, so the wrap brings large entries back: 450 degrees becomes 90,
// which is returned as about 1.5708 radians.
float RotateDlg::GetAngle() const { return WrapDegrees(ReadField(0)) * kDegreesToRadians; }

ScaleDlg::ScaleDlg(QWidget* parent) : ValueEntryDlg(parent, 0) {
  setObjectName(QStringLiteral("ScaleDlg"));
  setWindowTitle(QStringLiteral("Scale"));
  QLineEdit* edit =
      AddField(3236, QStringLiteral("Scale"), {ValueKind::Number, 1, true, 5.0f, 2000.0f}, 100.0f);
  LayOutSingleField(*this, MakeButtons(true), edit,
                    QStringLiteral("Enter the desired scale factor."), QStringLiteral("Scale:"),
                    QStringLiteral("%"));
}

ScaleDlg::~ScaleDlg() = default;

// The field holds a percentage and the caller gets a factor: 100 gives 1, and the limits 5 and
// 2000 give 0.05 and 20.
float ScaleDlg::GetScale() const { return ReadField(0) / 100.0f; }

// ---- The distance dialogs.

DistanceEntryDlg::DistanceEntryDlg(QWidget* parent, const QString& name, const QString& caption,
                                   const QString& prompt, const QString& label, int editId,
                                   const EntryFormat& format, float initial)
    : ValueEntryDlg(parent, 0) {
  setObjectName(name);
  setWindowTitle(caption);
  QLineEdit* edit = AddField(editId, QStringLiteral("Distance"), format, initial);
  LayOutSingleField(*this, MakeButtons(true), edit, prompt, label, QString());
}

DistanceEntryDlg::~DistanceEntryDlg() = default;

float DistanceEntryDlg::GetDistance() const { return ReadField(0); }

// Of the four distance dialogs here this is the one that takes negative values, because the sign
// says whether the offset goes outward or inward.
OffsetDlg::OffsetDlg(QWidget* parent)
    : DistanceEntryDlg(parent, QStringLiteral("OffsetDlg"), QStringLiteral("Offset"),
                       QStringLiteral("Enter the desired offset distance. Use a positive value to "
                                      "offset outward, or a negative offset to offset inward."),
                       QStringLiteral("Offset:"), 3424,
                       {ValueKind::Length, 2, true, -kMaxLength, kMaxLength}, 0.0f) {}

// The lower limit is 0, so a negative entry is corrected to 0 and not to its positive counterpart.
ChamferDlg::ChamferDlg(QWidget* parent)
    : DistanceEntryDlg(parent, QStringLiteral("ChamferDlg"), QStringLiteral("Bevel"),
                       QStringLiteral("Enter the desired bevel distance."),
                       QStringLiteral("Bevel distance:"), 3104,
                       {ValueKind::Length, 2, true, 0.0f, kMaxLength}, 0.0f) {}

FilletDlg::FilletDlg(QWidget* parent)
    : DistanceEntryDlg(parent, QStringLiteral("FilletDlg"), QStringLiteral("Round Corners"),
                       QStringLiteral("Enter the desired radius."), QStringLiteral("Radius:"),
                       4423, {ValueKind::Length, 2, true, 0.0f, kMaxLength}, 0.0f) {}

// The smallest distance is 1 and not 0, since the overlay is resized to match it and would shrink
// to nothing at 0. The field starts at the distance passed in.
ResizeOverlayDlg::ResizeOverlayDlg(QWidget* parent, float distance)
    : DistanceEntryDlg(parent, QStringLiteral("ResizeOverlayDlg"), QStringLiteral("Enter Distance"),
                       QStringLiteral("Enter the distance between the two points. The overlay "
                                      "will be resized to match this distance."),
                       QString(), 3065, {ValueKind::Length, 1, true, 1.0f, kMaxLength}, distance) {}

// ---- AngleDistDlg.

// The small picture beside the angle and distance fields: how an angle
// (counter-clockwise from east) or a survey bearing (from north or south
// towards east or west) is measured. Drawn by code.
class AngleDistIllustration : public QWidget {
 public:
  explicit AngleDistIllustration(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Illustration"));
    setFixedSize(120, 120);
  }
  void SetBearing(bool bearing) {
    bearing_ = bearing;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const SkinPainter* skin = GetSkinPainter();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), skin->Colour(SkinColour::kFieldBackground));
    painter.setPen(skin->Colour(SkinColour::kIllustrationFrame));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the adjustment its right and bottom sides would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double r = width() * 0.36;
    painter.setPen(QPen(skin->Colour(SkinColour::kIllustrationAxis), 1, Qt::DashLine));
    painter.drawLine(centre - QPointF(r, 0), centre + QPointF(r, 0));
    painter.drawLine(centre - QPointF(0, r), centre + QPointF(0, r));
    // The direction: 30 degrees east of north, which is 60 degrees from
    // east.
    const double a = 60.0 * kPi / 180.0;
    // The sine is negated because y grows downwards on screen. The widget is 120 wide, so r is
    // 43.2 and the tip lies 21.6 to the right of the centre and about 37.4 above it.
    const QPointF tip = centre + QPointF(std::cos(a) * r, -std::sin(a) * r);
    painter.setPen(QPen(skin->Colour(SkinColour::kIllustrationDirection), 2));
    painter.drawLine(centre, tip);
    painter.setPen(QPen(skin->Colour(SkinColour::kIllustrationAngle), 1));
    // The arc's box is r wide and high, so the arc runs at half the length of the direction line.
    const QRectF arc(centre.x() - r * 0.5, centre.y() - r * 0.5, r, r);
    if (bearing_) {
      // drawArc counts in sixteenths of a degree, counter-clockwise from east. This arc starts at
      // the direction, 60 degrees, and spans 30 to north at 90; the other branch runs from east,
      // 0, up to the direction.
      painter.drawArc(arc, 60 * 16, 30 * 16);
      painter.setPen(skin->Colour(SkinColour::kText));
      painter.drawText(QRectF(centre.x() - 10, 2, 20, 14), Qt::AlignCenter, QStringLiteral("N"));
      painter.drawText(QRectF(centre.x() - 10, height() - 16, 20, 14), Qt::AlignCenter,
                       QStringLiteral("S"));
      painter.drawText(QRectF(width() - 16, centre.y() - 7, 14, 14), Qt::AlignCenter,
                       QStringLiteral("E"));
      painter.drawText(QRectF(2, centre.y() - 7, 14, 14), Qt::AlignCenter, QStringLiteral("W"));
    } else {
      painter.drawArc(arc, 0, 60 * 16);
      painter.setPen(skin->Colour(SkinColour::kText));
      painter.drawText(QRectF(width() - 24, centre.y() + 2, 22, 14), Qt::AlignCenter,
                       QStringLiteral("0\u00B0"));
      painter.drawText(QRectF(centre.x() - 14, 2, 28, 14), Qt::AlignCenter,
                       QStringLiteral("90\u00B0"));
    }
  }

 private:
  bool bearing_ = false;
};

AngleDistDlg::AngleDistDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("AngleDistDlg"));
  setWindowTitle(QStringLiteral("Enter Angle and Distance"));
  const int stored = platform::GetProfile().GetProfileInt(
      QString::fromUtf16(kProfileSection), QString::fromUtf16(kAngleDistKey), kModeAngle);
  // A stored value other than the bearing mode, whatever it is, opens the dialog in angle mode.
  mode_ = stored == kModeBearing ? kModeBearing : kModeAngle;

  angleButton_ = new QRadioButton(QStringLiteral("Angle"), this);
  bearingButton_ = new QRadioButton(QStringLiteral("Survey bearing"), this);
  connect(angleButton_, &QRadioButton::clicked, this, [this] { SetMode(kModeAngle); });
  connect(bearingButton_, &QRadioButton::clicked, this, [this] { SetMode(kModeBearing); });

  direction_ = new QLineEdit(this);
  direction_->setObjectName(QStringLiteral("Direction"));
  distance_ = new QLineEdit(this);
  distance_->setObjectName(QStringLiteral("Distance"));
  connect(direction_, &QLineEdit::editingFinished, this, [this] { ValidateDirection(); });
  connect(distance_, &QLineEdit::editingFinished, this, [this] { ValidateDistance(); });

  angleLabel_ = new QLabel(QStringLiteral("Angle:"), this);
  bearingLabel_ = new QLabel(QStringLiteral("Bearing:"), this);
  angleHint_ =
      WrappedText(QStringLiteral("Enter the angle in degrees. Click Help for details."), this);
  bearingHint_ = WrappedText(QStringLiteral("Enter angle as a survey bearing using the format "
                                            "N 42 35' 16\" W. Click Help for details."),
                             this);
  picture_ = new AngleDistIllustration(this);
  // The first entry spells out the pair type, from which the element type of the whole list is
  // deduced; the other entries convert to it.
  for (const auto& [id, control] :
       {std::pair<int, QWidget*>{3413, direction_}, {3104, distance_}, {4435, angleButton_},
        {4436, bearingButton_}, {4437, angleLabel_}, {4438, bearingLabel_}, {4439, angleHint_},
        {4440, bearingHint_}, {3212, picture_}}) {
    SetItem(id, control);
  }

  auto* fields = new QGridLayout;
  fields->addWidget(angleButton_, 0, 0, 1, 2);
  fields->addWidget(bearingButton_, 1, 0, 1, 2);
  // The angle and bearing labels and hints share their places.
  fields->addWidget(angleLabel_, 2, 0);
  fields->addWidget(bearingLabel_, 2, 0);
  fields->addWidget(direction_, 2, 1);
  fields->addWidget(angleHint_, 3, 0, 1, 2);
  fields->addWidget(bearingHint_, 3, 0, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("Distance:"), this), 4, 0);
  fields->addWidget(distance_, 4, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(fields, 1);
  body->addWidget(picture_, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(WrappedText(
      QStringLiteral("Enter the desired angle and distance for the next point."), this));
  layout->addLayout(body);
  layout->addWidget(MakeButtons(true));
  // The angle and bearing texts lie in the same grid cells, so one of each pair has to be hidden
  // before the dialog is shown.
  ApplyMode();
  direction_->setFocus();
}

AngleDistDlg::~AngleDistDlg() = default;

void AngleDistDlg::SetMode(int mode) {
  mode_ = mode == kModeBearing ? kModeBearing : kModeAngle;
  ApplyMode();
}

// The mode decides what the dialog shows and what accept stores, not how the entry is read. A
// direction that starts with N or S is taken as a bearing in angle mode too, and a plain number as
// an angle in bearing mode. Switching leaves the typed text alone.
void AngleDistDlg::ApplyMode() {
  const bool bearing = mode_ == kModeBearing;
  angleButton_->setChecked(!bearing);
  bearingButton_->setChecked(bearing);
  angleLabel_->setVisible(!bearing);
  angleHint_->setVisible(!bearing);
  bearingLabel_->setVisible(bearing);
  bearingHint_->setVisible(bearing);
  picture_->SetBearing(bearing);
}

QString AngleDistDlg::NormaliseDirection(const QString& text) {
  const QStringView direction = SkipBlanksAndTabs(text);
  if (StartsAsBearing(direction)) {
    // Through a direction and back, so that every accepted way of writing
    // a bearing shows in the one form the program writes.
    const float radians = ParseBearing(direction) * kDegreesToRadians;
    // A unit vector along north is turned by the bearing, and FormatBearing measures it against
    // the same north. The scene's compass angle stays out of this, since only the way of writing
    // is being settled; GetAngle adds it.
    const Point3 turned = Point3::Transform(Point3(0.0f, 0.0f, 1.0f), Matrix4::RotationY(radians));
    return FormatBearing(turned, Point3(0.0f, 0.0f, 1.0f));
  }
  // An angle is only rewritten here, without limits; the wrap into one full turn happens in
  // GetAngle.
  return FormatValue(ValueKind::Angle, ParseValue(ValueKind::Angle, direction), 0);
}

void AngleDistDlg::ValidateDirection() {
  const QString text = NormaliseDirection(direction_->text());
  if (text != direction_->text()) direction_->setText(text);
}

void AngleDistDlg::ValidateDistance() {
  const EntryFormat format{ValueKind::Length, 3, true, kMinDistance, kMaxDistance};
  const QString text = NormaliseEntry(format, distance_->text());
  if (text != distance_->text()) distance_->setText(text);
}

// BaseDialog::accept calls this before closing, so an entry still being typed when Enter is
// pressed is corrected as well.
void AngleDistDlg::ValidateFields() {
  ValidateDirection();
  ValidateDistance();
}

// The mode is remembered for the next opening only when the dialog is accepted; Cancel leaves the
// stored one as it was.
void AngleDistDlg::accept() {
  platform::GetProfile().WriteProfileInt(QString::fromUtf16(kProfileSection),
                                         QString::fromUtf16(kAngleDistKey), mode_);
  BaseDialog::accept();
}

float AngleDistDlg::GetDistance() const {
  return ParseValue(ValueKind::Length, QStringView(distance_->text()).trimmed());
}

// The result is in degrees within one turn, measured from north, whereas a typed angle counts
// counter-clockwise from east. The subtraction converts it: 0 gives 90, 90 gives 0, and 180 gives
// -90, which wraps to 270. A bearing already starts from north and gets the compass angle from the
// settings added, or 0 without settings.
float AngleDistDlg::GetAngle() const {
  // The text is kept in a variable because the view below points into it; a view of the temporary
  // returned by text() would outlive its string.
  const QString text = direction_->text();
  const QStringView direction = SkipBlanksAndTabs(text);
  if (StartsAsBearing(direction)) {
    const Settings* settings = GetSettings();
    const float north = settings ? settings->compassAngle : 0.0f;
    return WrapDegrees360(ParseBearing(direction) + north);
  }
  return WrapDegrees360(90.0f - ParseValue(ValueKind::Angle, direction));
}

// ---- ViewNameDlg.

ViewNameDlg::ViewNameDlg(QWidget* parent, const QString& name) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("ViewNameDlg"));
  setWindowTitle(QStringLiteral("Enter Viewpoint Name"));
  edit_ = new QLineEdit(name, this);
  edit_->setObjectName(QStringLiteral("Name"));
  SetItem(3065, edit_);
  edit_->setMinimumWidth(240);
  QDialogButtonBox* buttons = MakeButtons(true);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  // OK follows the field at every change, so that a name typed after a
  // blank one can be confirmed again.
  connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Name:"), this));
  row->addWidget(edit_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      WrappedText(QStringLiteral("Enter a name that describes the saved viewpoint."), this));
  layout->addLayout(row);
  layout->addWidget(buttons);
  // The initial name was in the field before textChanged was connected, so the state of OK has to
  // be worked out once here.
  UpdateOk();
  // With everything selected, the first typed character replaces the proposed name, while Enter
  // takes it as it is.
  edit_->selectAll();
  edit_->setFocus();
}

ViewNameDlg::~ViewNameDlg() = default;

// A name made only of blanks trims to nothing and so counts as empty, both for the OK button and
// in accept.
QString ViewNameDlg::GetName() const { return edit_->text().trimmed(); }

void ViewNameDlg::UpdateOk() { ok_->setEnabled(!GetName().isEmpty()); }

void ViewNameDlg::accept() {
  UpdateOk();
  // accept can also be called without the OK button, so the disabled button alone would not keep a
  // blank name out.
  if (GetName().isEmpty()) return;
  BaseDialog::accept();
}

// ---- EditViewsDlg.

EditViewsDlg::EditViewsDlg(View* view, QWidget* parent)
    : BaseDialog(parent, kHelpTopic), view_(view) {
  setObjectName(QStringLiteral("EditViewsDlg"));
  setWindowTitle(QStringLiteral("Edit Viewpoints"));
  // The dialog works on this copy, and the view gets it back in done. Without a view the list
  // starts empty.
  if (view_) views_ = view_->GetSavedViews();

  list_ = new ListCtrl(this);
  list_->setObjectName(QStringLiteral("Viewpoints"));
  // A click on the selected item renames it in place.
  list_->SetRenameMode(true);
  // The item's index is not used: renaming starts from the selected item, so Rename works on
  // selected_.
  list_->SetRenameSink([this](int, const QString& name) { OnRenamed(name); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

  auto* save = new QPushButton(QStringLiteral("Save..."), this);
  save->setObjectName(QStringLiteral("Save"));
  restore_ = new QPushButton(QStringLiteral("Restore"), this);
  restore_->setObjectName(QStringLiteral("Restore"));
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  delete_->setObjectName(QStringLiteral("Delete"));
  // With auto-default off, none of these buttons takes over Enter when it has the focus; Enter
  // stays with Close.
  for (QPushButton* button : {save, restore_, delete_}) button->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(restore_, &QPushButton::clicked, this, [this] { Restore(); });
  connect(delete_, &QPushButton::clicked, this, [this] { Delete(); });

  info_ = new QLabel(this);
  info_->setObjectName(QStringLiteral("Info"));
  for (const auto& [id, control] :
       {std::pair<int, QWidget*>{4378, list_}, {3234, save}, {3387, restore_}, {3383, delete_},
        {7156, info_}}) {
    SetItem(id, control);
  }

  // Close is the OK button under another caption. There is no Cancel, in keeping with done, which
  // hands the changes back however the dialog is left.
  QDialogButtonBox* buttons = MakeButtons(false, QStringLiteral("Close"));
  help_ = buttons->button(QDialogButtonBox::Help);
  if (help_ && IsWalkthroughRunning()) help_->hide();

  auto* side = new QVBoxLayout;
  side->addWidget(save);
  side->addWidget(restore_);
  side->addWidget(delete_);
  side->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(info_);
  layout->addWidget(WrappedText(
      QStringLiteral("To save the current viewpoint, click Save. To restore a previously saved "
                     "viewpoint, select it from the above list and click Restore."),
      this));
  layout->addWidget(buttons);
  FillList();
  UpdateInfo();
}

EditViewsDlg::~EditViewsDlg() = default;

void EditViewsDlg::FillList() {
  // Clearing and reselecting make the list report selection changes. The flag has
  // OnSelectionChanged ignore them, so that selected_ survives the refill; for the same reason
  // callers follow this with UpdateInfo themselves.
  filling_ = true;
  list_->clear();
  for (const SavedView& saved : views_) list_->AddItem(saved.name);
  if (selected_ >= 0 && selected_ < list_->count()) list_->SelectItem(selected_);
  filling_ = false;
}

void EditViewsDlg::UpdateInfo() {
  // The index is checked against the list because selected_ is -1 once the last remaining
  // viewpoint is deleted.
  const bool any = !views_.empty() && selected_ >= 0 && selected_ < static_cast<int>(views_.size());
  restore_->setEnabled(any);
  delete_->setEnabled(any);
  QString text;
  if (any) {
    text = platform::FormatWithArg(platform::LoadString(kIdViewType),
                                   SlotName(views_[selected_].view));
  }
  if (text.compare(info_->text(), Qt::CaseInsensitive) != 0) info_->setText(text);
}

// Only the list is told; its selection signal then brings OnSelectionChanged to set selected_ and
// refresh the buttons. An index out of range is ignored.
void EditViewsDlg::Select(int index) {
  if (index < 0 || index >= static_cast<int>(views_.size())) return;
  list_->SelectItem(index);
}

void EditViewsDlg::OnSelectionChanged() {
  if (filling_) return;
  const int chosen = list_->GetSelectedItem();
  // Without a selected item the index stays as it was.
  if (chosen >= 0) selected_ = chosen;
  UpdateInfo();
}

// With a viewpoint selected, its own name is proposed, so confirming it makes Save replace that
// viewpoint. Otherwise the name is built from the active camera slot and the first number not yet
// in use.
QString EditViewsDlg::ProposedName() const {
  if (!views_.empty() && selected_ >= 0 && selected_ < static_cast<int>(views_.size())) {
    return views_[selected_].name;
  }
  const int slot = view_ ? view_->GetActiveSlot() : View::kSlotPerspective;
  const QString format = platform::LoadString(kIdSavedViewName);
  const QString slotName = SlotName(slot);
  QString name;
  // Letter case is ignored: with "Plan 1" and "plan 2" present and such a format, the third try is
  // free. If all numbers up to the limit are taken, the last name tried is returned, and saving
  // under it replaces that viewpoint.
  for (int number = 1; number <= kMaxProposedNumber; ++number) {
    name = FillIn(format, slotName, number);
    const bool taken = std::any_of(views_.begin(), views_.end(), [&](const SavedView& saved) {
      return saved.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!taken) break;
  }
  return name;
}

// The name goes in as the proposal and comes out as the user's entry; on Cancel it is left
// unchanged.
bool EditViewsDlg::AskName(QString& name) {
  ViewNameDlg dialog(this, name);
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.GetName();
  return true;
}

void EditViewsDlg::Save() {
  QString name = ProposedName();
  if (!AskName(name)) return;
  name = name.trimmed();
  if (name.isEmpty()) return;
  SavedView current;
  if (view_) current = view_->GetCurrentView();
  // The name is set after the camera is fetched, because that assignment overwrites the whole
  // record.
  current.name = name;
  auto same = std::find_if(views_.begin(), views_.end(), [&](const SavedView& saved) {
    return saved.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  // A viewpoint of the same name, letter case aside, is replaced where it stands and takes the new
  // spelling; a new name goes to the end. In both cases selected_ is set before FillList, which
  // selects that item.
  if (same != views_.end()) {
    *same = current;
    selected_ = static_cast<int>(same - views_.begin());
  } else {
    views_.push_back(current);
    selected_ = static_cast<int>(views_.size()) - 1;
  }
  FillList();
  UpdateInfo();
}

// Turns a saved viewpoint of another slot into a perspective camera for a walkthrough. Heights are
// scaled by the field of view, the look direction is limited in pitch, and the target is placed
// anew along it. The saved viewpoint itself is not changed.
SavedView EditViewsDlg::WalkthroughCamera(const SavedView& saved, float fovDegrees) {
  constexpr float kMaxPitch = 1.4835298f;  // 85 degrees
  // The factor is 1 divided by the tangent of half the field of view: 90 degrees gives 1 and 60
  // degrees gives about 1.732, so an eye at height 5 then rises to about 8.66. Only y is scaled.
  float k = 1.0f / std::tan(fovDegrees * kDegreesToRadians * 0.5f);
  // Written as a negated comparison so that a result that is not a number also becomes 0.1, along
  // with values that are too small or negative.
  if (!(k > 0.1f)) k = 0.1f;
  Point3 eye = saved.eye;
  Point3 target = saved.at;
  eye.y *= k;
  target.y *= k;
  const Point3 look = target - eye;
  // A plan camera looks straight down, where the heading would no longer have a meaning; the limit
  // keeps the camera 5 degrees short of vertical.
  const float pitch = std::clamp(ElevationAngle(look), -kMaxPitch, kMaxPitch);
  const float heading = AngleInGroundPlanePlus90(look);
  Matrix4 matrix;
  // The order matters: tilt first, then the turn to the heading, and the move to the eye last, so
  // that both rotations happen about the origin.
  matrix.RotateX(pitch);
  matrix.RotateY(heading);
  matrix.AddTranslation(eye);
  SavedView out = saved;
  out.view = View::kSlotPerspective;
  out.eye = eye;
  // The target ends up 10 units from the eye along the limited direction; the distance between the
  // saved eye and target is not kept.
  out.at = Point3::Transform(Point3(0.0f, 0.0f, 10.0f), matrix);
  return out;
}

void EditViewsDlg::Restore() {
  if (views_.empty() || selected_ < 0 || selected_ >= static_cast<int>(views_.size())) return;
  if (!view_) return;
  SavedView camera = views_[selected_];
  // Perspective viewpoints are used as saved. A converted one now has the perspective slot, so the
  // plan rule below no longer touches it.
  if (IsWalkthroughRunning() && camera.view != View::kSlotPerspective) {
    const Settings* settings = GetSettings();
    camera = WalkthroughCamera(camera, settings ? settings->perspFov : 60.0f);
  }
  // Each edition shows one of the two plan slots: a plan viewpoint comes
  // back in the one it shows, which shows the same camera.
  int slot = camera.view;
  if (slot == View::kSlotPlan || slot == View::kSlotTopDown) slot = View::ShownPlanSlot();
  // The check relies on the plan slot having the lowest number and perspective the highest; a
  // viewpoint with a slot outside that range is not restored.
  if (slot < View::kSlotPlan || slot > View::kSlotPerspective) return;
  view_->SetSlotCamera(slot, camera.eye, camera.at, true);
  // The dialog stays open after restoring, so the scene is repainted at once to show the new
  // camera behind it.
  GetSceneFrame().RepaintNow();
}

void EditViewsDlg::Delete() {
  const int count = static_cast<int>(views_.size());
  if (count > 0 && selected_ >= 0 && selected_ < count) {
    views_.erase(views_.begin() + selected_);
    // The index normally stays, which selects the viewpoint that moved up. Deleting the last of
    // three, index 2, leaves two and selects index 1; deleting the only one gives -1, and
    // UpdateInfo then disables Restore and Delete.
    if (selected_ >= static_cast<int>(views_.size())) {
      selected_ = static_cast<int>(views_.size()) - 1;
    }
  }
  FillList();
  UpdateInfo();
}

// Blank names are refused, and a name that differs from the present one only in letter case counts
// as no change.
void EditViewsDlg::Rename(const QString& text) {
  const QString name = text.trimmed();
  if (name.isEmpty() || selected_ < 0 || selected_ >= static_cast<int>(views_.size())) return;
  SavedView& saved = views_[selected_];
  if (name.compare(saved.name, Qt::CaseInsensitive) == 0) return;
  saved.name = name;
}

// Rename may trim the typed text or refuse it, so the list's text is set from the stored viewpoint
// and not from what was typed.
void EditViewsDlg::OnRenamed(const QString& name) {
  Rename(name);
  // The item shows the viewpoint's name, whether the new one was taken or
  // not.
  if (selected_ >= 0 && selected_ < static_cast<int>(views_.size())) {
    list_->SetItemText(selected_, views_[selected_].name);
  }
}

void EditViewsDlg::done(int /*result*/) {
  // Escape and the close box keep the changes exactly as Close does.
  if (!closed_) {
    // The flag is set before the view is called, so the viewpoints are handed back once even if
    // done is reached again.
    closed_ = true;
    if (view_) view_->SetSavedViews(views_);
  }
  // The incoming result is dropped: leaving with Escape also makes exec answer Accepted.
  BaseDialog::done(QDialog::Accepted);
}
