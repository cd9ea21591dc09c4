/*
 * Holds the dialogs for the picture's size and the program's settings, and the functions through
 * which the main window opens them. In both dialogs DoDataExchange moves values between controls
 * and members, and handlers call UpdateData(true) to read the controls again. ResizeDlg only
 * collects two sides, which RunResizeDialog hands to its caller after OK. ProgramSettings instead
 * writes scheme and background into the settings as they are chosen, so its Cancel has to put the
 * opening values back.
 */
#include "piceditor/dialogs/settingsdialogs.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "piceditor/app/app.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/view.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/dialogs/replacecolordlg.h"
#include "piceditor/window/appcommands.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "platform/stringtable.h"

namespace dantrel {

namespace {

// The scheme a stored index stands for: any index outside 0..7 is 5.
int SettingsDialogsShownScheme(int scheme) {
  return scheme >= 0 && scheme < ProgramSettings::kSchemeCount ? scheme : 5;
}

}  // namespace

// ---- ResizeDlg ---------------------------------------------------------------------------

unsigned ResizeDlg::ClampSide(int entered) {
  // Taken as unsigned: a negative entry is a very large width.
  return std::clamp(static_cast<unsigned>(entered), kMinimumSide, kMaximumSide);
}

// Rounds to the nearest whole pixel, halves upward (12.5 becomes 13), and holds the result to the
// allowed sizes. The comparison is written as a negation so that a NaN also ends at the maximum;
// for such a value, or one too large for a long, the rounded number means nothing.
unsigned ResizeDlg::ScaledSide(float side) {
  const long rounded = std::lround(side);
  if (!(side < static_cast<float>(kMaximumSide)) || rounded >= static_cast<long>(kMaximumSide))
    return kMaximumSide;
  return rounded <= static_cast<long>(kMinimumSide) ? kMinimumSide
                                                    : static_cast<unsigned>(rounded);
}

// Negative sizes are raised to 0 before the clamp, because ClampSide would read them as huge and
// return the maximum instead of the minimum. The ratio is taken once from the opening size and
// scaled entries use it from then on, so rounding errors do not add up: 800 by 600 gives 1.333,
// and a width of 400 then gives a height of 300.
ResizeDlg::ResizeDlg(int width, int height, App* app, QWidget* parent)
    : GlassDialog(parent, -1),
      app_(app),
      newWidth_(ClampSide(std::max(width, 0))),
      newHeight_(ClampSide(std::max(height, 0))),
      aspect_(static_cast<float>(newWidth_) / static_cast<float>(newHeight_)) {
  setWindowTitle(QStringLiteral("Resize Picture"));
  setFixedSize(250, 170);

  auto* sizeGroup = new Groupbox(0, QStringLiteral("New Picture Size"), this);
  sizeGroup->setGeometry(10, 8, 230, 112);
  auto* widthLabel = new QLabel(QStringLiteral("Width:"), this);
  widthLabel->setGeometry(24, 32, 60, 20);
  widthEdit_ = new DialogEdit(this);
  widthEdit_->SetId(kWidthEdit);
  widthEdit_->setGeometry(90, 32, 70, 20);
  // The entry is taken when the field is left, not at each key, so a half-typed number is neither
  // clamped nor used to scale the other side.
  widthEdit_->SetOnLeave([this] { OnWidthChanged(); });
  auto* heightLabel = new QLabel(QStringLiteral("Height:"), this);
  heightLabel->setGeometry(24, 60, 60, 20);
  heightEdit_ = new DialogEdit(this);
  heightEdit_->SetId(kHeightEdit);
  heightEdit_->setGeometry(90, 60, 70, 20);
  heightEdit_->SetOnLeave([this] { OnHeightChanged(); });
  auto* pixels = new QLabel(QStringLiteral("pixels"), this);
  pixels->setGeometry(166, 32, 60, 20);
  scaleCheck_ = new Checkbox(kScaleCheck, QStringLiteral("Scale evenly"), this);
  scaleCheck_->setGeometry(24, 88, 150, 20);

  auto* ok = new Button(kIdOk, QStringLiteral("OK"), this);
  ok->setGeometry(14, 132, 70, 24);
  auto* cancel = new Button(kIdCancel, QStringLiteral("Cancel"), this);
  cancel->setGeometry(90, 132, 70, 24);
  auto* help = new Button(kIdHelp, QStringLiteral("Help"), this);
  help->setGeometry(166, 132, 70, 24);
}

// Reads a field into its member and returns whether the caller has to go on. An entry equal to the
// stored side only has its text tidied and returns false, so leaving a field untouched never
// rescales the other one.
bool ResizeDlg::TakeEntry(DialogEdit& edit, unsigned* member) {
  const int entered = ParseLeadingInt(edit.text());
  if (static_cast<unsigned>(entered) == *member) {
    edit.setText(QString::number(*member));
    return false;
  }
  const unsigned value = ClampSide(entered);
  // The flag is set only when the clamped value differs, and it stays set if the old value is
  // entered again: 800, 900, 800 still counts as edited.
  if (value != *member) edited_ = true;
  *member = value;
  edit.setText(QString::number(value));
  return true;
}

void ResizeDlg::OnWidthChanged() {
  if (!TakeEntry(*widthEdit_, &newWidth_)) return;
  if (scaleEvenly_) {
    const unsigned height = ScaledSide(static_cast<float>(newWidth_) / aspect_);
    if (height != newHeight_) edited_ = true;
    newHeight_ = height;
    // The text has to be written before UpdateData, which reads both fields back; the old text
    // would otherwise replace the height just computed.
    heightEdit_->setText(QString::number(newHeight_));
  }
  UpdateData(true);
}

// The mirror of OnWidthChanged, multiplying by the ratio: with 1.333, a height of 450 gives a
// width of 600.
void ResizeDlg::OnHeightChanged() {
  if (!TakeEntry(*heightEdit_, &newHeight_)) return;
  if (scaleEvenly_) {
    const unsigned width = ScaledSide(aspect_ * static_cast<float>(newHeight_));
    if (width != newWidth_) edited_ = true;
    newWidth_ = width;
    widthEdit_->setText(QString::number(newWidth_));
  }
  UpdateData(true);
}

// The old state is kept because UpdateData overwrites scaleEvenly_. Only switching the box on
// adjusts a side, and the width is the one that stays: after 800 by 600 was changed to 800 by 500,
// ticking it brings the height back to 600.
void ResizeDlg::OnScaleEvenly() {
  const bool was = scaleEvenly_;
  UpdateData(true);
  if (was || !scaleEvenly_) return;
  const unsigned height = ScaledSide(static_cast<float>(newWidth_) / aspect_);
  if (height != newHeight_) edited_ = true;
  newHeight_ = height;
  heightEdit_->setText(QString::number(newHeight_));
}

void ResizeDlg::DoDataExchange(bool save) {
  if (save) {
    // The edits hold what was entered last (a field still being typed in
    // included), held to the allowed sizes.
    for (auto [edit, member] : {std::pair{widthEdit_, &newWidth_}, {heightEdit_, &newHeight_}}) {
      const unsigned value = ClampSide(ParseLeadingInt(edit->text()));
      if (value != *member) edited_ = true;
      *member = value;
    }
    scaleEvenly_ = scaleCheck_->Checked();
  } else {
    scaleCheck_->SetChecked(scaleEvenly_);
  }
  // Both directions end by writing the fields, so a clamped entry is replaced by the value really
  // kept.
  widthEdit_->setText(QString::number(newWidth_));
  heightEdit_->setText(QString::number(newHeight_));
}

void ResizeDlg::OnCommand(int id) {
  if (id == kScaleCheck) OnScaleEvenly();
}

void ResizeDlg::OnHelp() {
  // The application pointer may be null here, since RunResizeDialog passes on App::Instance()
  // unchecked.
  if (app_) app_->Ui().ShowHelpTopic(kHelpTopic);
}

// ---- ProgramSettings ---------------------------------------------------------------------

ProgramSettings::ProgramSettings(App* app, SchemeSwitch switchScheme, QWidget* parent)
    : GlassDialog(parent, -1),
      app_(app),
      switchScheme_(std::move(switchScheme)),
      scheme_(app->Settings().colorScheme),
      backgroundChoice_(app->Settings().backColor != 0 ? 1 : 0),
      reverseZoom_(app->Settings().reverseZoom),
      solidColor_(app->Settings().backColor),
      startScheme_(app->Settings().colorScheme),
      startBackColor_(app->Settings().backColor) {
  setWindowTitle(QStringLiteral("Program Settings"));
  setFixedSize(300, 228);

  auto* transparency = new Groupbox(0, QStringLiteral("Transparency"), this);
  transparency->setGeometry(10, 8, 280, 84);
  checkerRadio_ = new RadioButton(kCheckerRadio, QStringLiteral("Checkerboard"), this);
  checkerRadio_->setGeometry(24, 30, 140, 20);
  // The radio buttons count from this one: index 0 is the checkerboard and 1 the solid colour, the
  // same numbers backgroundChoice_ uses.
  SetGroupStart(checkerRadio_, true);
  solidRadio_ = new RadioButton(kSolidRadio, QStringLiteral("Solid color:"), this);
  solidRadio_->setGeometry(24, 58, 110, 20);
  auto* placeholder = new QWidget(this);
  placeholder->setGeometry(140, 52, 60, 30);
  solidField_.Create(this, &solidColor_, &app_->Settings(), placeholder, kSolidSwatch);

  auto* interfaceGroup = new Groupbox(0, QStringLiteral("User Interface"), this);
  interfaceGroup->setGeometry(10, 100, 280, 84);
  // A new group starts here, so the radio group above does not run on into the controls that
  // follow.
  SetGroupStart(interfaceGroup, true);
  schemeCombo_ = new QComboBox(this);
  schemeCombo_->setGeometry(24, 122, 180, 22);
  // Entries are added in scheme order, so a list index is also a scheme number; DoDataExchange
  // relies on that.
  for (int i = 0; i < kSchemeCount; ++i) {
    int nameId = 0;
    EditorSkin::GetSchemeResources(i, nullptr, &nameId);
    schemeCombo_->addItem(platform::LoadString(nameId));
  }
  // This signal comes only from a choice by the user, so setCurrentIndex in DoDataExchange does
  // not call back into the handler.
  connect(schemeCombo_, &QComboBox::activated, this,
          [this](int) { OnControlCommand(kSchemeCombo); });
  reverseCheck_ =
      new Checkbox(kReverseCheck, QStringLiteral("Reverse mouse wheel zoom direction"), this);
  reverseCheck_->setGeometry(24, 154, 260, 20);

  auto* ok = new Button(kIdOk, QStringLiteral("OK"), this);
  ok->setGeometry(64, 194, 70, 24);
  auto* cancel = new Button(kIdCancel, QStringLiteral("Cancel"), this);
  cancel->setGeometry(140, 194, 70, 24);
  auto* help = new Button(kIdHelp, QStringLiteral("Help"), this);
  help->setGeometry(216, 194, 70, 24);
}

void ProgramSettings::DoDataExchange(bool save) {
  if (save) {
    backgroundChoice_ = checkerRadio_->GroupIndex();
    reverseZoom_ = reverseCheck_->Checked();
    // A stored index outside the list shows as its stand-in; it changes
    // only when another entry is chosen.
    const int shown = schemeCombo_->currentIndex();
    // With 9 stored the list shows 5: as long as 5 stays selected the 9 is kept, and choosing 2
    // stores 2. An index of -1, no selection, is ignored.
    if (shown >= 0 && shown != SettingsDialogsShownScheme(scheme_)) scheme_ = shown;
  } else {
    checkerRadio_->SetGroupIndex(backgroundChoice_);
    reverseCheck_->SetChecked(reverseZoom_);
    schemeCombo_->setCurrentIndex(SettingsDialogsShownScheme(scheme_));
    solidField_.ShowValue();
  }
  // This runs after loading too, but the members then still match the settings, so nothing is
  // switched or repainted.
  ApplyLive();
}

void ProgramSettings::RepaintCanvas() {
  if (View* view = app_->CanvasView()) view->Host().Repaint(true);
}

// Brings the settings in line with the members. Each part first compares the two, so an event that
// changed nothing does not switch the skin or repaint the canvas.
void ProgramSettings::ApplyLive() {
  EditorSettings& settings = app_->Settings();
  // A solid background is never 0, which stands for the checkerboard.
  if (backgroundChoice_ == 1 && solidColor_ == 0) {
    solidColor_ = kSolidBlack;
    solidField_.ShowValue();
  }
  solidField_.Swatch().setEnabled(backgroundChoice_ == 1);
  if (scheme_ != settings.colorScheme) {
    settings.SetColorScheme(scheme_);
    // The callback is optional; without one only the setting and this dialog's own painting
    // change.
    if (switchScheme_) switchScheme_(scheme_);
    update();
  }
  // The checkerboard is stored as 0 while solidColor_ keeps its value, so going back to the solid
  // colour brings the earlier one back.
  const uint32_t background = backgroundChoice_ == 1 ? solidColor_ : 0;
  if (background != settings.backColor) {
    settings.SetBackColor(background);
    RepaintCanvas();
  }
}

// Choosing the solid colour while none is set starts with the black that is not 0, so the swatch
// has a valid colour before UpdateData applies it.
void ProgramSettings::OnSolidColor() {
  if (solidColor_ == 0) solidColor_ = kSolidBlack;
  solidField_.ShowValue();
  UpdateData(true);
}

void ProgramSettings::OnPickSolidColor() {
  // Black is kept as RGB(1, 1, 1) and offered as black.
  uint32_t color = solidColor_ == kSolidBlack ? 0 : solidColor_;
  // The colour dialog works on copies, so a cancelled choice leaves both the solid colour and the
  // custom colours as they were.
  std::array<uint32_t, 16> custom = app_->Settings().customColors;
  if (ColorField::Choose(this, &color, &custom)) {
    solidColor_ = color == 0 ? kSolidBlack : color;
    solidField_.ShowValue();
    app_->Settings().SetCustomColors(custom);
  }
  // This leads through DoDataExchange to ApplyLive, which stores the new colour and repaints the
  // canvas.
  UpdateData(true);
}

void ProgramSettings::OnCommand(int id) {
  switch (id) {
    case kCheckerRadio:
    case kReverseCheck:
    case kSchemeCombo:
      UpdateData(true);
      break;
    case kSolidRadio:
      OnSolidColor();
      break;
    case kSolidSwatch:
      OnPickSolidColor();
      break;
    default:
      break;
  }
}

void ProgramSettings::OnOK() {
  // Scheme and background are already in the settings through ApplyLive, which leaves only the
  // wheel direction to store.
  GlassDialog::OnOK();
  // The wheel turns the other way only from here on.
  app_->Settings().SetReverseZoom(reverseZoom_);
}

// Only what ApplyLive changed is undone, and only where it differs from the opening values. The
// wheel direction needs no step, as it is written on OK alone, and custom colours accepted in the
// colour dialog are kept.
void ProgramSettings::OnCancel() {
  EditorSettings& settings = app_->Settings();
  if (settings.backColor != startBackColor_) {
    settings.SetBackColor(startBackColor_);
    RepaintCanvas();
  }
  if (settings.colorScheme != startScheme_) {
    settings.SetColorScheme(startScheme_);
    if (switchScheme_) switchScheme_(startScheme_);
  }
  GlassDialog::OnCancel();
}

void ProgramSettings::OnHelp() { app_->Ui().ShowHelpTopic(kHelpTopic); }

// ---- The main window's calls --------------------------------------------------------------

bool RunPictureDialog(int command, AppWin* owner) {
  // Without an owner window the shared application object is used; if there is none either, the
  // command counts as not handled.
  App* app = owner ? owner->TheApp() : App::Instance();
  if (!app) return false;
  if (command == commands::kReplaceColor) {
    ReplaceColorDlg dialog(app, owner);
    // The dialog's result is ignored: true tells the caller that the command was recognised, not
    // that the user pressed OK.
    dialog.exec();
    return true;
  }
  if (command == commands::kProgramSettings) {
    ProgramSettings dialog(
        app, [owner](int scheme) { if (owner) owner->SetColorScheme(scheme); }, owner);
    dialog.exec();
    return true;
  }
  return false;
}

// The pointers carry the current size in and the new one out. They stay unchanged on a null
// pointer, on Cancel and on OK without an edit, so true means accepted, not that the size differs.
bool RunResizeDialog(int* width, int* height, QWidget* owner) {
  if (!width || !height) return false;
  ResizeDlg dialog(*width, *height, App::Instance(), owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Opening may have clamped the size shown; a picture whose size was not
  // changed in the dialog keeps its own.
  if (dialog.SizeEdited()) {
    *width = static_cast<int>(dialog.NewWidth());
    *height = static_cast<int>(dialog.NewHeight());
  }
  return true;
}

}  // namespace dantrel
