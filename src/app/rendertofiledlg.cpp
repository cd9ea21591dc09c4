/*
 * Settles the file, pixel size and quality of a rendered picture through two modal dialogs. The
 * main dialog loads the stored size and quality, fits the size to the picture's aspect, and only
 * then builds its controls, which are filled from those members. Afterwards the size changes
 * through the resolution list, the quality through the data exchange and the file name through the
 * save prompt; an accepted dialog writes size and quality back to the settings. The list's last
 * entry runs the second dialog, which corrects typed numbers by rewriting its edit fields and then
 * reading them back into its members.
 */
#include "app/rendertofiledlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/filedialogs.h"
#include "app/settings.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/combobox.h"
#include "util/appservices.h"

namespace rendertofiledlg_detail {

QString SizeText(int width, int height) { return platform::CFormat("%d x %d", width, height); }

// Either source is enough: the scene is asked first, and the application services still get their
// say when there is no scene or its answer is no. With neither present the answer is false.
bool WalkthroughRunning() {
  if (const Scene* scene = GetScene(); scene != nullptr && scene->IsWalkthroughRunning()) {
    return true;
  }
  const AppServices* services = GetAppServices();
  return services != nullptr && services->IsWalkthroughRunning();
}

}  // namespace rendertofiledlg_detail

// ---- RenderToFileDlg.

RenderToFileDlg::RenderToFileDlg(QWidget* parent, float aspect, const QString& fileName)
    : RenderToFileDlg(parent, aspect, fileName, kHelpTopic,
                      QStringLiteral("Export to File Settings")) {
  // Set after the delegated constructor, so a dialog that derives through the protected
  // constructor does not get this object name from here.
  setObjectName(QStringLiteral("RenderToFileDlg"));
}

RenderToFileDlg::RenderToFileDlg(QWidget* parent, float aspect, const QString& fileName,
                                 int helpTopic, const QString& caption)
    : BaseDialog(parent, helpTopic), aspect_(aspect), fileName_(fileName) {
  // A ratio that is no number fits nothing: such a picture is free.
  if (!std::isfinite(aspect_) || aspect_ < 0.0f) aspect_ = 0.0f;
  // Without settings the member defaults stay: 1024 x 1024 at quality 2. The stored quality is
  // clamped because it serves directly as an index into the three quality entries, so a stored 7
  // selects entry 2.
  if (const Settings* settings = GetSettings()) {
    width_ = settings->renderToFileRes.width();
    height_ = settings->renderToFileRes.height();
    quality_ = std::clamp(settings->renderToFileQuality, 0, 2);
  }
  const QSize fitted = FitResolution(width_, height_, aspect_);
  width_ = fitted.width();
  height_ = fitted.height();
  Build(caption);
}

RenderToFileDlg::~RenderToFileDlg() = default;

void RenderToFileDlg::Build(const QString& caption) {
  setWindowTitle(caption);

  fileLabel_ = new QLabel(fileName_, this);
  fileLabel_->setMinimumWidth(240);
  fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  browse_ = new QPushButton(QStringLiteral("..."), this);
  // Qt makes push buttons in a dialog auto-default, and Enter could then open the file prompt
  // instead of confirming the dialog.
  browse_->setAutoDefault(false);
  browse_->setMaximumWidth(32);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });

  resolutionBox_ = new ComboBox;
  // No entry is chosen yet; MatchResolution does that at the end of Build, once both the list and
  // the size are in place.
  resolutionBox_->SetItems(ResolutionTexts(aspect_), -1);
  resolutionBox_->SetSelChangeSink([this](int, int index) { OnResolutionChosen(index); });
  qualityBox_ = new ComboBox;
  qualityBox_->SetItems(
      {QStringLiteral("Low (faster)"), QStringLiteral("Medium"), QStringLiteral("High (slow)")},
      quality_);

  grid_ = new QGridLayout;
  grid_->addWidget(new QLabel(QStringLiteral("File name:"), this), 0, 0);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel_, 1);
  fileRow->addWidget(browse_);
  grid_->addLayout(fileRow, 0, 1);
  grid_->addWidget(new QLabel(QStringLiteral("Resolution:"), this), 1, 0);
  grid_->addWidget(resolutionBox_, 1, 1);
  grid_->addWidget(new QLabel(QStringLiteral("Render quality:"), this), 2, 0);
  grid_->addWidget(qualityBox_, 2, 1);

  buttons_ = MakeButtons(true);
  if (rendertofiledlg_detail::WalkthroughRunning()) {
    // The walkthrough has no help: OK and Cancel stand about the centre.
    // The button leaves the box, which would show it again at its next
    // layout.
    if (QPushButton* help = buttons_->button(QDialogButtonBox::Help)) {
      buttons_->removeButton(help);
      // removeButton gives the button up without deleting it, and deleteLater takes effect only
      // when the event loop gets to it, so the button is made unusable and invisible for the time
      // between.
      help->setEnabled(false);
      help->hide();
      help->deleteLater();
    }
    buttons_->setCenterButtons(true);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid_);
  layout->addWidget(buttons_);

  SetItem(kFileNameId, fileLabel_);
  SetItem(kBrowseId, browse_);
  SetItem(kResolutionId, resolutionBox_);
  SetItem(kQualityId, qualityBox_);
  ExchangeOnChange(kQualityId);

  MatchResolution();
  UpdateData(false);
}

QSize RenderToFileDlg::FitResolution(int width, int height, float aspect) {
  ClampResolution(&width, &height, aspect, kMinimumSide, kMaximumSide);
  return QSize(width, height);
}

// The texts follow the order of kBaseSizes, and OnResolutionChosen relies on that: entries 0 to 4
// are the base sizes and entry 5 is the custom one. A new base size therefore needs no change
// here, but the custom text must stay last.
QStringList RenderToFileDlg::ResolutionTexts(float aspect) {
  QStringList texts;
  for (const int side : kBaseSizes) {
    const QSize size = FitResolution(side, side, aspect);
    texts.append(rendertofiledlg_detail::SizeText(size.width(), size.height()));
  }
  texts.append(platform::LoadString(kCustomResolutionText));
  return texts;
}

QString RenderToFileDlg::GetFileName() const { return fileName_; }
int RenderToFileDlg::GetWidth() const { return width_; }
int RenderToFileDlg::GetHeight() const { return height_; }
int RenderToFileDlg::GetQuality() const { return quality_; }

// Both sides must equal the base size for an entry to be selected: 1024 x 1024 selects entry 1,
// while 1024 x 512 matches none and is shown as custom text.
void RenderToFileDlg::MatchResolution() {
  const QSize fitted = FitResolution(width_, height_, aspect_);
  width_ = fitted.width();
  height_ = fitted.height();
  // Entries are matched by their base size.
  for (size_t i = 0; i < kBaseSizes.size(); ++i) {
    if (kBaseSizes[i] == width_ && kBaseSizes[i] == height_) {
      resolutionBox_->SetCustomText(QString());
      resolutionBox_->setCurrentIndex(static_cast<int>(i));
      return;
    }
  }
  resolutionBox_->SetCustomText(rendertofiledlg_detail::SizeText(width_, height_));
}

// A base entry is fitted from a square, so entry 2 starts as 2048 x 2048 before the aspect is
// applied. An index below 0 or past the custom entry changes nothing.
void RenderToFileDlg::OnResolutionChosen(int index) {
  const int custom = static_cast<int>(kBaseSizes.size());
  if (index == custom) {
    CustomResDlg dialog(this, width_, height_, aspect_, kMinimumSide, kMaximumSide);
    if (dialog.exec() == QDialog::Accepted) {
      width_ = dialog.GetWidth();
      height_ = dialog.GetHeight();
    }
    // Needed after Cancel too: the box still stands on the custom entry and has to go back to
    // showing the size that was kept.
    MatchResolution();
  } else if (index >= 0 && index < custom) {
    const int side = kBaseSizes[static_cast<size_t>(index)];
    const QSize size = FitResolution(side, side, aspect_);
    width_ = size.width();
    height_ = size.height();
    resolutionBox_->SetCustomText(QString());
    if (resolutionBox_->currentIndex() != index) resolutionBox_->setCurrentIndex(index);
  }
}

// The prompt works on a copy, so cancelling it leaves both the current name and its label as they
// were.
void RenderToFileDlg::OnBrowse() {
  QString path = fileName_;
  if (!PromptPictureOutputFile(path, this)) return;
  fileName_ = path;
  fileLabel_->setText(fileName_);
}

int RenderToFileDlg::exec() {
  if (fileName_.isEmpty()) {
    QString path;
    // The dialog is not on the screen yet: the prompt belongs to its owner.
    if (!PromptPictureOutputFile(path, parentWidget()) || path.isEmpty()) {
      // The base exec never runs on this path, so the result is set by hand to make result() agree
      // with the returned value.
      setResult(QDialog::Rejected);
      return QDialog::Rejected;
    }
    fileName_ = path;
    fileLabel_->setText(fileName_);
  }
  return BaseDialog::exec();
}

void RenderToFileDlg::accept() {
  BaseDialog::accept();
  // The settings are touched only once the base class has really accepted; if it leaves the dialog
  // unaccepted, nothing is stored.
  if (result() != QDialog::Accepted) return;
  if (Settings* settings = GetSettings()) StoreSettings(*settings);
}

void RenderToFileDlg::StoreSettings(Settings& settings) {
  settings.renderToFileRes = QSize(width_, height_);
  settings.renderToFileQuality = quality_;
}

void RenderToFileDlg::DoDataExchange(DataExchange& dx) {
  ExchangeCombo(dx, kQualityId, quality_);
  // Keeps the index valid whatever the box delivers; a -1, for instance, becomes 0.
  if (dx.saving) quality_ = std::clamp(quality_, 0, 2);
}

// ---- CustomResDlg.

CustomResDlg::CustomResDlg(QWidget* parent, int width, int height, float aspect, int minimum,
                           int maximum)
    : BaseDialog(parent, 0),
      width_(width),
      height_(height),
      aspect_(std::isfinite(aspect) && aspect > 0.0f ? aspect : 0.0f),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)) {
  setObjectName(QStringLiteral("CustomResDlg"));
  setWindowTitle(QStringLiteral("Custom Resolution"));
  // The initialisers have already turned an unusable aspect into 0 and put the limits in order, so
  // 8192 and 32 passed the wrong way round still mean 32 to 8192.
  ClampResolution(&width_, &height_, aspect_, minimum_, maximum_);

  widthEdit_ = new QLineEdit(this);
  widthEdit_->setObjectName(QStringLiteral("Width"));
  heightEdit_ = new QLineEdit(this);
  heightEdit_->setObjectName(QStringLiteral("Height"));
  for (QLineEdit* edit : {widthEdit_, heightEdit_}) edit->setMaximumWidth(80);
  // Only the width is typed when the ratio holds the height to it.
  heightEdit_->setEnabled(aspect_ == 0.0f);
  // editingFinished comes on Enter as well as on loss of focus. setText does not raise it, so one
  // handler rewriting the other field does not set off that field's handler.
  connect(widthEdit_, &QLineEdit::editingFinished, this, [this] { OnWidthLeft(); });
  connect(heightEdit_, &QLineEdit::editingFinished, this, [this] { OnHeightLeft(); });

  auto* group = new QGroupBox(QStringLiteral("Resolution"), this);
  auto* groupLayout = new QGridLayout(group);
  auto* intro = new QLabel(QStringLiteral("Set the desired output resolution (in pixels)."), group);
  intro->setWordWrap(true);
  groupLayout->addWidget(intro, 0, 0, 1, 2);
  groupLayout->addWidget(new QLabel(QStringLiteral("Width:"), group), 1, 0);
  groupLayout->addWidget(widthEdit_, 1, 1);
  groupLayout->addWidget(new QLabel(QStringLiteral("Height:"), group), 2, 0);
  groupLayout->addWidget(heightEdit_, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(MakeButtons(true));

  SetItem(kWidthId, widthEdit_);
  SetItem(kHeightId, heightEdit_);
  widthEdit_->setText(platform::CFormat("%d", width_));
  heightEdit_->setText(platform::CFormat("%d", height_));
}

CustomResDlg::~CustomResDlg() = default;

int CustomResDlg::GetWidth() const { return width_; }
int CustomResDlg::GetHeight() const { return height_; }

// The parsed number is wider than an int and is held at the int limits before the cast: 3000000000
// becomes 2147483647 instead of turning into an unrelated value.
int CustomResDlg::ReadSide(const QString& text) {
  return static_cast<int>(
      std::clamp<long long>(platform::ParseCInteger(text), INT_MIN, INT_MAX));
}

// Compares numbers, not texts. With a value of 512, a field reading "512 px" is left as typed
// unless `always` is set, which normalises it to "512".
void CustomResDlg::WriteSide(QLineEdit* edit, int value, bool always) {
  if (always || ReadSide(edit->text()) != value) edit->setText(platform::CFormat("%d", value));
}

// The width just left is always rewritten, the height only when its number changed. UpdateData
// comes last because it takes the members from the field texts, which must be corrected by then.
void CustomResDlg::OnWidthLeft() {
  int width = ReadSide(widthEdit_->text());
  int height = ReadSide(heightEdit_->text());
  ClampResolution(&width, &height, aspect_, minimum_, maximum_);
  WriteSide(widthEdit_, width, true);
  WriteSide(heightEdit_, height, false);
  UpdateData(true);
}

// Mirrors OnWidthLeft with the height leading, which is why it uses the other clamping function;
// the roles of the two WriteSide calls are swapped as well.
void CustomResDlg::OnHeightLeft() {
  int width = ReadSide(widthEdit_->text());
  int height = ReadSide(heightEdit_->text());
  ClampResolutionByScale(&width, &height, aspect_, minimum_, maximum_);
  WriteSide(heightEdit_, height, true);
  WriteSide(widthEdit_, width, false);
  UpdateData(true);
}

void CustomResDlg::ValidateFields() {
  // The field being edited is the one left; the height only takes typing
  // without a ratio.
  if (heightEdit_->hasFocus() && heightEdit_->isEnabled()) {
    OnHeightLeft();
  } else {
    // Also the path when neither field has the focus, and whenever a ratio is set, since the
    // height field is disabled then.
    OnWidthLeft();
  }
}

// Saving applies no limits of its own; it depends on the field handlers having written fitted
// numbers into the edits beforehand.
void CustomResDlg::DoDataExchange(DataExchange& dx) {
  if (dx.saving) {
    width_ = ReadSide(widthEdit_->text());
    height_ = ReadSide(heightEdit_->text());
  } else {
    widthEdit_->setText(platform::CFormat("%d", width_));
    heightEdit_->setText(platform::CFormat("%d", height_));
  }
}
