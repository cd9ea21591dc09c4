/*
 * Runs the logo dialog on working copies of the settings held in the dialog's members, and writes
 * them back when the user accepts. Size and position reach their members through the list sinks,
 * while transparency and the three output switches pass through Exchange, which ends in Refresh.
 * The slider is the source of the transparency: typed text is first put on the slider and then
 * read back from it. The preview's mouse presses are caught by an event filter and handed to the
 * options button, which returns a new path through SetMaterialText.
 */
#include "ui/logodlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "ui/combobox.h"
#include "ui/previewwnd.h"
#include "ui/slider.h"
#include "util/paths.h"

namespace {

// The trim drops the blank that follows each comma, so "Top, Bottom" gives "Top" and "Bottom".
// Empty parts are kept, which keeps the index of each later name unchanged.
QStringList SplitNames(const QString& list) {
  QStringList names;
  for (const QString& name : list.split(QLatin1Char(','))) names.append(name.trimmed());
  return names;
}

// The place of a name is the value stored as the size index: Very Small is 0, Medium 2, Extra
// Large 4. Reordering the names would change the meaning of stored settings.
const QString kSizeNames = QStringLiteral("Very Small, Small, Medium, Large, Extra Large");
// These places are stored too, from Top as 0 to Bottom Right as 7. Bottom has to stay at index 1,
// because kPositionBottom picks its name from here.
const QString kPositionNames =
    QStringLiteral("Top, Bottom, Left, Right, Top Left, Top Right, Bottom Left, Bottom Right");
constexpr int kButtonSize = 20;

}  // namespace

const QString LogoDlg::kSampleLogo = QStringLiteral("data\\symbol\\other\\Sample Company Logo1.tga");

// Loads the working values, builds the controls, connects them and only then fills them in with
// Exchange(false). The lists are the exception: they get their selection while being built, so the
// values must be in range by then.
LogoDlg::LogoDlg(QWidget* parent) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("LogoDlg"));
  setWindowTitle(QStringLiteral("Logo"));
  if (Settings* settings = GetSettings()) {
    path_ = settings->GetLogoPath();
    size_ = std::clamp(settings->logoSizeIndex, 0, Settings::kLogoSizeCount - 1);
    position_ = settings->GetLogoPosition(&bottomOnly_);
    transparency_ = settings->GetLogoPercentage();
    flags_ = settings->GetLogoDisplayMask();
  }
  if (path_.isEmpty()) path_ = kSampleLogo;
  // A position outside the eight names falls back to the last one, Bottom Right, so it can index
  // the list below.
  if (position_ < 0 || position_ > 7) position_ = 7;

  auto* layout = new QVBoxLayout(this);
  auto* pictureGroup = new QGroupBox(QStringLiteral("Logo"), this);
  auto* pictureRow = new QHBoxLayout(pictureGroup);
  preview_ = new SymbolWindow(1);
  preview_->Create(pictureGroup, QPoint(0, 0), 3218);
  preview_->setFixedSize(preview_->GetFrameSize());
  // Presses on the preview arrive in eventFilter, which acts on them in place of the preview.
  preview_->installEventFilter(this);
  pictureRow->addWidget(preview_);
  options_ = new TextureOptionsButton(QStringLiteral("data\\symbol\\other\\"),
                                      QStringLiteral("Symbols"), 0,
                                      TextureOptionsButton::kSymbolPicture);
  options_->Create(pictureGroup, QRect(0, 0, kButtonSize + 4, kButtonSize), 3219, this);
  options_->setFixedSize(kButtonSize + 4, kButtonSize);
  pictureRow->addWidget(options_, 0, Qt::AlignVCenter);
  pictureRow->addStretch();
  layout->addWidget(pictureGroup);

  auto* placeGroup = new QGroupBox(QStringLiteral("Size and position"), this);
  auto* place = new QFormLayout(placeGroup);
  sizeList_ = new ComboBox();
  sizeList_->setParent(placeGroup);
  sizeList_->SetItems(SplitNames(kSizeNames), size_);
  positionList_ = new ComboBox();
  positionList_->setParent(placeGroup);
  const QStringList positions = SplitNames(kPositionNames);
  // With only the bottom allowed, the list holds a single entry at index 0, while the position it
  // stands for is 1. The member is therefore set here and not taken from the list.
  if (bottomOnly_) {
    position_ = kPositionBottom;
    positionList_->SetItems({positions[kPositionBottom]}, 0);
  } else {
    positionList_->SetItems(positions, position_);
  }
  place->addRow(QStringLiteral("Size:"), sizeList_);
  place->addRow(QStringLiteral("Position:"), positionList_);
  auto* transparency = new QHBoxLayout();
  slider_ = new Slider();
  slider_->Create(placeGroup, QRect(0, 0, 160, 24), 3014);
  slider_->SetRange(0.0f, static_cast<float>(kMaxTransparency));
  slider_->setMinimumSize(160, 24);
  edit_ = new QLineEdit(placeGroup);
  edit_->setMaximumWidth(48);
  transparency->addWidget(slider_);
  transparency->addWidget(edit_);
  place->addRow(QStringLiteral("Transparency:"), transparency);
  layout->addWidget(placeGroup);

  auto* showGroup = new QGroupBox(QStringLiteral("Show the logo in"), this);
  auto* show = new QVBoxLayout(showGroup);
  movies_ = new QCheckBox(QStringLiteral("Recorded movies"), showGroup);
  walkthrough_ = new QCheckBox(QStringLiteral("The walkthrough"), showGroup);
  pictures_ = new QCheckBox(QStringLiteral("High-resolution pictures"), showGroup);
  for (QCheckBox* box : {movies_, walkthrough_, pictures_}) show->addWidget(box);
  layout->addWidget(showGroup);
  layout->addWidget(MakeButtons(true));

  SetItem(3212, pictureGroup);
  SetItem(3291, placeGroup);
  SetItem(3183, showGroup);
  SetItem(3218, preview_);
  SetItem(4413, sizeList_);
  SetItem(4407, positionList_);
  SetItem(3014, slider_);
  SetItem(3013, edit_);
  SetItem(3110, movies_);
  SetItem(3109, walkthrough_);
  SetItem(4411, pictures_);

  sizeList_->SetSelChangeSink([this](int, int index) {
    if (index >= 0) size_ = index;
  });
  positionList_->SetSelChangeSink([this](int, int index) {
    // In the bottom-only list, index 0 would be read as Top, so the choice is ignored there and
    // position_ stays at kPositionBottom.
    if (index >= 0 && !bottomOnly_) position_ = index;
  });
  slider_->SetValueSink([this](int, float, bool) { Exchange(true); });
  connect(edit_, &QLineEdit::editingFinished, this, [this] { TransparencyLeft(); });

  preview_->SetItem(path_);
  Exchange(false);
}

LogoDlg::~LogoDlg() = default;

bool LogoDlg::Run(QWidget* parent) {
  LogoDlg dialog(parent);
  return dialog.exec() == QDialog::Accepted;
}

int LogoDlg::GetFlags() const { return flags_; }

// Takes exactly one output flag. A combination such as 0x3, or 0, gives null.
QCheckBox* LogoDlg::GetSwitch(int flag) const {
  switch (flag) {
    case kShowInMovies:
      return movies_;
    case kShowInWalkthrough:
      return walkthrough_;
    case kShowInPictures:
      return pictures_;
    default:
      return nullptr;
  }
}

// With save set, moves the slider and the switches into the members; otherwise the other way. Size
// and position take no part. Movies and pictures ticked without the walkthrough give 0x1 | 0x4 =
// 0x5.
void LogoDlg::Exchange(bool save) {
  if (save) {
    slider_->DDX(true, transparency_);
    flags_ = (movies_->isChecked() ? kShowInMovies : 0) |
             (walkthrough_->isChecked() ? kShowInWalkthrough : 0) |
             (pictures_->isChecked() ? kShowInPictures : 0);
  } else {
    slider_->SetValue(static_cast<float>(transparency_));
    // Reads the value straight back, so that transparency_ and the text written by Refresh agree
    // with what the slider holds.
    slider_->DDX(true, transparency_);
    movies_->setChecked(flags_ & kShowInMovies);
    walkthrough_->setChecked(flags_ & kShowInWalkthrough);
    pictures_->setChecked(flags_ & kShowInPictures);
  }
  Refresh();
}

// Overwrites the edit with transparency_, so text typed but not yet taken over by TransparencyLeft
// is lost here.
void LogoDlg::Refresh() {
  edit_->setText(QString::number(transparency_));
  // A plan symbol has no picture options.
  const bool picture = GetFileType(path_) != kFileSymbol;
  options_->Enable(picture);
  options_->setVisible(picture);
}

// Takes over the typed transparency when the edit is left. Text that yields no number counts as 0.
// The clamp works on the wide value before the cast, so a very large number cannot overflow the
// int. The result goes to the slider, and Exchange(true) then sets transparency_ from there.
void LogoDlg::TransparencyLeft() {
  int consumed = 0;
  const long long read = platform::ParseCInteger(edit_->text(), 10, &consumed);
  const int value = consumed > 0 ? static_cast<int>(std::clamp<long long>(read, 0, 100)) : 0;
  edit_->setText(QString::number(value));
  slider_->SetValue(static_cast<float>(value));
  Exchange(true);
}

// Changes only the working path; the settings keep the old one until accept. Refresh is needed
// because the new file may be a plan symbol, for which the options button is hidden.
void LogoDlg::SetMaterialText(const QString& text) {
  path_ = text;
  preview_->SetItem(path_);
  Refresh();
  update();
}

// A left press runs the picture command without asking whether the options button is enabled, so
// it is still passed on while a plan symbol hides that button. The right-press menu needs the
// button enabled. Handled presses return true and do not reach the preview.
bool LogoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == preview_ && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      options_->RunCommand(TextureOptionsButton::kPicture);
      return true;
    }
    if (mouse->button() == Qt::RightButton && options_->IsEnabled()) {
      options_->ShowMenuAt(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return BaseDialog::eventFilter(watched, event);
}

void LogoDlg::accept() {
  // Taking the focus from the edit makes it report editingFinished, which runs TransparencyLeft.
  // The comparison below catches text that is still not taken over, and must come before
  // Exchange(true), whose Refresh would overwrite it.
  setFocus();
  if (edit_->text() != QString::number(transparency_)) TransparencyLeft();
  Exchange(true);
  // This ends the dialog but does not destroy it, so the members can still be stored afterwards.
  BaseDialog::accept();
  if (Settings* settings = GetSettings()) {
    settings->SetLogoPath(path_);
    settings->SetLogoPercentage(transparency_);
    settings->logoSizeIndex = size_;
    settings->logoPosition = position_;
    settings->logoDisplayMask = flags_;
  }
  // The scene is marked modified on every OK, even when no value differs from before.
  if (Scene* scene = GetScene()) scene->SetModified();
}
