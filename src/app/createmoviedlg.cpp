/*
 * Lets the user choose the camera, file, size, compression and quality of a movie. exec first runs
 * Prepare, which asks for the file and can end the dialog before it is shown. The choices live in
 * members: the camera, render quality and shadow lists reach them through DoDataExchange, while
 * the size and bit-rate lists have their own handlers because their last row asks for a custom
 * value. The file's type decides whether the bit rate or the codec applies, and
 * UpdateCodecControls brings the controls in line with it. The settings read by the constructor
 * are written back in accept. Two smaller dialogs at the end edit the codec options and the frame
 * rate.
 */
#include "app/createmoviedlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/appwin.h"
#include "app/custombitratedlg.h"
#include "app/environmentdlg.h"
#include "app/filedialogs.h"
#include "app/graphicssettingsdlg.h"
#include "app/moviecodecs.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/control.h"
#include "objects/general/livewalkcamera.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/combobox.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/units.h"

namespace createmoviedlg_detail {

// Text of the only shadow row on a software device.
constexpr int kIdUnsupported = 7012;
// "No shadows", "Low", "Medium", "High" for the values 0 to 3.
constexpr int kShadowTexts[] = {7011, 7009, 7010, 7008};
constexpr int kIdCustomResolution = 7059;
constexpr int kIdCustomBitRate = 8576;

// The design's walkthrough cameras, as the walkthrough settings list them.
std::vector<WalkCameraEntry> ListCameras() {
  // The setter returns the lister it replaces, so the current one is read by setting null and
  // putting it straight back. Without the second call the walkthrough settings would be left with
  // no lister.
  const LivewalkSettings::CameraLister lister = LivewalkSettings::SetCameraLister(nullptr);
  LivewalkSettings::SetCameraLister(lister);
  return lister ? lister() : std::vector<WalkCameraEntry>();
}

// The first match wins, ignoring case; -1 means that no camera has the name.
int FindCamera(const std::vector<WalkCameraEntry>& cameras, const QString& name) {
  for (size_t i = 0; i < cameras.size(); ++i) {
    if (cameras[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace createmoviedlg_detail

// ---- CreateMovieDlg.

CreateMovieDlg::CreateMovieDlg(QWidget* parent)
    : CreateMovieDlg(parent, !GraphicsFacts::FromDevice().hardware) {}

// The order of the steps matters: the stored values are read, the controls are made and
// registered, the lists are filled, the values are shown, and only then are the change handlers
// connected.
CreateMovieDlg::CreateMovieDlg(QWidget* parent, bool softwareDevice)
    : BaseDialog(parent, kHelpTopic), softwareDevice_(softwareDevice) {
  setObjectName(QStringLiteral("CreateMovieDlg"));
  setWindowTitle(QStringLiteral("Create movie"));

  if (const Settings* settings = GetSettings()) {
    width_ = settings->movieRes.width();
    height_ = settings->movieRes.height();
    bitRate_ = settings->movieBitrate;
    // The two qualities are used as row numbers of their lists, so a stored value outside the
    // range is pulled in: a render quality of 7 becomes 2.
    renderQuality_ = std::clamp(settings->movieRenderQuality, 0, 2);
    shadowQuality_ = std::clamp(settings->shadowQuality, 0, 3);
    frameRate_ = settings->movieFps;
    storedCodec_ = settings->movieCodec;
  }

  // Registers the control under its id, which the later Item<ComboBox>(id), SetItemText and
  // EnableItem calls depend on, and returns it so that it can be placed in a layout in the same
  // expression.
  auto add = [this](int id, const char* name, QWidget* control) {
    control->setObjectName(QString::fromLatin1(name));
    SetItem(id, control);
    return control;
  };
  auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };

  // The camera.
  auto* cameraGroup = new QGroupBox(QStringLiteral("Livewalk camera"), this);
  add(kCameraGroupId, "CameraGroup", cameraGroup);
  auto* cameraBox = new QGridLayout(cameraGroup);
  cameraBox->addWidget(label("Camera name:"), 0, 0);
  // The combo box is made without a parent; adding it to the layout of the group gives it one, and
  // with it an owner.
  cameraBox->addWidget(add(kCameraComboId, "CameraName", new ComboBox), 0, 1);
  cameraBox->setColumnStretch(1, 1);

  // The output.
  auto* outputGroup = new QGroupBox(QStringLiteral("Output"), this);
  add(kOutputGroupId, "OutputGroup", outputGroup);
  auto* grid = new QGridLayout(outputGroup);
  auto* fileLabel = new QLabel(this);
  fileLabel->setMinimumWidth(240);
  fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  // Push buttons in a Qt dialog are auto-default, so without this Enter could open the file prompt
  // instead of accepting the dialog.
  browse->setAutoDefault(false);
  browse->setMaximumWidth(32);
  grid->addWidget(label("File name:"), 0, 0);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(add(kFileNameId, "FileName", fileLabel), 1);
  fileRow->addWidget(add(kBrowseId, "Browse", browse));
  grid->addLayout(fileRow, 0, 1);

  auto* setup = new QPushButton(QStringLiteral("Setup..."), this);
  setup->setAutoDefault(false);
  grid->addWidget(label("Compression:"), 1, 0);
  auto* compressionRow = new QHBoxLayout;
  compressionRow->addWidget(add(kCompressionId, "Compression", new QLabel(this)), 1);
  compressionRow->addWidget(add(kSetupId, "Setup", setup));
  grid->addLayout(compressionRow, 1, 1);

  grid->addWidget(label("Resolution:"), 2, 0);
  grid->addWidget(add(kResolutionId, "Resolution", new ComboBox), 2, 1);
  grid->addWidget(label("Render quality:"), 3, 0);
  grid->addWidget(add(kRenderQualityId, "RenderQuality", new ComboBox), 3, 1);
  grid->addWidget(add(kShadowLabelId, "ShadowLabel", label("Shadow quality:")), 4, 0);
  grid->addWidget(add(kShadowQualityId, "ShadowQuality", new ComboBox), 4, 1);
  grid->addWidget(add(kBitRateLabelId, "BitRateLabel", label("Video bit rate:")), 5, 0);
  grid->addWidget(add(kBitRateId, "BitRate", new ComboBox), 5, 1);
  grid->setColumnStretch(1, 1);

  auto* environment = new QPushButton(QStringLiteral("Environment Settings..."), this);
  environment->setAutoDefault(false);
  add(kEnvironmentId, "EnvironmentSettings", environment);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cameraGroup);
  layout->addWidget(outputGroup);
  layout->addWidget(environment, 0, Qt::AlignLeft);
  layout->addWidget(MakeButtons(true));

  // Needs the combo boxes registered and the qualities loaded, as it selects their rows by those
  // values.
  FillLists(softwareDevice);

  // The camera remembered by name; a name no longer there takes the first.
  cameras_ = createmoviedlg_detail::ListCameras();
  QStringList names;
  for (const WalkCameraEntry& entry : cameras_) names.append(entry.name);
  const Settings* settings = GetSettings();
  camera_ = createmoviedlg_detail::FindCamera(cameras_, settings ? settings->lwCameraName : QString());
  // With no cameras at all the index stays -1, which Prepare takes as the sign to offer making
  // one.
  if (camera_ < 0 || camera_ >= static_cast<int>(cameras_.size())) camera_ = cameras_.empty() ? -1 : 0;
  Item<ComboBox>(kCameraComboId)->SetItems(names, camera_);

  // The stored codec may no longer be available on this machine; SelectCodec then falls back to
  // the first one that opens.
  SelectCodec(storedCodec_);
  ShowResolution();
  ShowBitRate();
  UpdateData(false);

  // Connected last, so that filling the lists and showing the stored values above does not run the
  // handlers, which could open a prompt or change a value.
  ExchangeOnChange(kCameraComboId);
  ExchangeOnChange(kRenderQualityId);
  ExchangeOnChange(kShadowQualityId);
  Item<ComboBox>(kResolutionId)->SetSelChangeSink([this](int, int row) { OnResolutionChange(row); });
  Item<ComboBox>(kBitRateId)->SetSelChangeSink([this](int, int row) { OnBitRateChange(row); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(setup, &QPushButton::clicked, this, [this] { OnSetup(); });
  connect(environment, &QPushButton::clicked, this, [this] { OnEnvironmentSettings(); });
}

CreateMovieDlg::~CreateMovieDlg() = default;

QComboBox* CreateMovieDlg::GetCameraCombo() const { return Item<ComboBox>(kCameraComboId); }
QComboBox* CreateMovieDlg::GetResolutionCombo() const { return Item<ComboBox>(kResolutionId); }
QComboBox* CreateMovieDlg::GetBitRateCombo() const { return Item<ComboBox>(kBitRateId); }
QComboBox* CreateMovieDlg::GetRenderQualityCombo() const {
  return Item<ComboBox>(kRenderQualityId);
}
QComboBox* CreateMovieDlg::GetShadowCombo() const { return Item<ComboBox>(kShadowQualityId); }

void CreateMovieDlg::FillLists(bool softwareDevice) {
  using namespace createmoviedlg_detail;
  auto* shadows = Item<ComboBox>(kShadowQualityId);
  // Without hardware the list has a single row, so shadowQuality_ must become 0: a stored 3 would
  // point past its end.
  if (softwareDevice) {
    shadows->SetItems({platform::LoadString(kIdUnsupported)}, 0);
    EnableItem(kShadowQualityId, false);
    EnableItem(kShadowLabelId, false);
    shadowQuality_ = 0;
  } else {
    QStringList texts;
    for (int id : kShadowTexts) texts.append(platform::LoadString(id));
    shadows->SetItems(texts, shadowQuality_);
  }

  Item<ComboBox>(kRenderQualityId)
      ->SetItems({QStringLiteral("Low (faster)"), QStringLiteral("Medium"),
                  QStringLiteral("High (slow)")},
                 renderQuality_);

  QStringList sizes;
  for (const ResolutionRow& row : kResolutions)
    sizes.append(platform::CFormat("%d x %d", row.width, row.height));
  // The custom row comes after the table, so its number equals kResolutionCount, which is what
  // OnResolutionChange tests for.
  sizes.append(platform::LoadString(kIdCustomResolution));
  // No row is selected yet; ShowResolution does that, since the stored size may not be in the
  // table.
  Item<ComboBox>(kResolutionId)->SetItems(sizes, -1);

  QStringList rates;
  for (int rate : kBitRates) {
    // 500 reads "500 Kbps" and 2000 reads "2 Mbps".
    rates.append(rate < 1000 ? platform::CFormat("%d Kbps", rate)
                             : platform::CFormat("%d Mbps", rate / 1000));
  }
  rates.append(platform::LoadString(kIdCustomBitRate));
  // As with the sizes, the custom row is number kBitRateCount and ShowBitRate makes the selection.
  Item<ComboBox>(kBitRateId)->SetItems(rates, -1);
}

bool CreateMovieDlg::IsWmvFile(const QString& path) { return GetFileType(path) == kFileWmv; }

// Custom rates keep two decimals, so 1500 reads "1.50 Mbps" and stays distinct from the whole
// megabits of the table rows.
QString CreateMovieDlg::BitRateText(int kilobitsPerSecond) {
  if (kilobitsPerSecond < 1000) return platform::CFormat("%d Kbps", kilobitsPerSecond);
  return platform::CFormat("%.2f Mbps", kilobitsPerSecond / 1000.0);
}

Object* CreateMovieDlg::GetCamera() const {
  // The index is -1 when the design has no camera, so it is checked before it is used.
  if (camera_ < 0 || camera_ >= static_cast<int>(cameras_.size())) return nullptr;
  return cameras_[camera_].camera.GetObject<Object>();
}

// Runs before the dialog is shown; false means that it must not be shown. Without a camera the
// answer is false even if the user agrees to make one, because the camera still has to be placed
// in the design.
bool CreateMovieDlg::Prepare() {
  if (camera_ < 0) {
    if (AskCreateCamera()) {
      if (AppWin* frame = AppWin::Get()) {
        // The page is opened first, then the command that adds the camera is sent.
        frame->SendCommand(kUtilitiesPageCommand);
        frame->SendCommand(kAddCameraCommand);
      }
    }
    return false;
  }
  // The prompt works on a copy, so a cancelled or empty answer leaves fileName_ as it was.
  QString path = fileName_;
  if (!AskMovieFile(path) || path.isEmpty()) return false;
  fileName_ = path;
  SetItemText(kFileNameId, fileName_);
  // The new name may be of the other file type, which changes what the compression and bit-rate
  // controls show.
  UpdateCodecControls();
  return true;
}

int CreateMovieDlg::exec() {
  if (!Prepare()) {
    // The dialog never ran, so its result is set by hand to make result() agree with the value
    // returned.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return BaseDialog::exec();
}

// Makes the given codec the current one if it can be opened, else the first that can, and shows
// its description. With A and B usable, asking for B gives B and asking for an absent C gives A.
void CreateMovieDlg::SelectCodec(uint32_t fourcc) {
  // Zero flags mean that the options were never filled. The defaults go in only then, so a quality
  // chosen in Setup survives later calls.
  if (options_.flags == 0) {
    options_.type = MakeFourCC('v', 'i', 'd', 's');
    options_.flags = kMovieOptionsValid;
    options_.quality = 10000;
  }
  // Zero serves as "not found" during the search. Callers may pass options_.handler itself,
  // because the parameter is a copy and keeps the value cleared here.
  options_.handler = 0;
  uint32_t first = 0;
  bool any = false;
  for (const MovieCodecInfo& codec : ListVideoCompressors()) {
    // A listed compressor that cannot be opened is passed over, both as a match and as the
    // fallback.
    if (!CanOpenVideoCompressor(codec.fourcc)) continue;
    if (!any) {
      first = codec.fourcc;
      any = true;
    }
    if (codec.fourcc == fourcc) {
      options_.handler = fourcc;
      break;
    }
  }
  if (options_.handler == 0) {
    // With nothing usable the handler stays 0 and the text on the dialog is left alone.
    if (!any) {
      AppLog("No codecs found");
      return;
    }
    options_.handler = first;
  }
  SetItemText(kCompressionId, CanOpenVideoCompressor(options_.handler)
                                  ? DescribeVideoCompressor(options_.handler)
                                  : QStringLiteral("No compression"));
}

void CreateMovieDlg::UpdateCodecControls() {
  const bool wmv = IsWmvFile(fileName_);
  // For WMV the chosen codec is not touched, so going back to the other file type brings it up
  // again. The bit rate is the reverse: it can be changed only for WMV.
  if (wmv) {
    SetItemText(kCompressionId, QStringLiteral("Windows Media Video (WMV)"));
  } else {
    SelectCodec(options_.handler);
  }
  EnableItem(kBitRateId, wmv);
  EnableItem(kBitRateLabelId, wmv);
}

// Both sides must match a table row; otherwise the size is shown as custom text. The custom text
// is cleared before a row is selected, so that an earlier custom size does not linger.
void CreateMovieDlg::ShowResolution() {
  auto* combo = Item<ComboBox>(kResolutionId);
  for (int row = 0; row < kResolutionCount; ++row) {
    if (kResolutions[row].width == width_ && kResolutions[row].height == height_) {
      combo->SetCustomText(QString());
      combo->setCurrentIndex(row);
      return;
    }
  }
  combo->SetCustomText(platform::CFormat("%d x %d", width_, height_));
}

void CreateMovieDlg::ShowBitRate() {
  auto* combo = Item<ComboBox>(kBitRateId);
  for (int row = 0; row < kBitRateCount; ++row) {
    if (kBitRates[row] == bitRate_) {
      combo->SetCustomText(QString());
      combo->setCurrentIndex(row);
      return;
    }
  }
  combo->SetCustomText(BitRateText(bitRate_));
}

void CreateMovieDlg::OnResolutionChange(int row) {
  if (row == kResolutionCount) {
    // The prompt edits copies, and the members change only if it is accepted.
    int width = width_, height = height_;
    if (AskCustomResolution(width, height)) {
      width = std::clamp(width, kMinimumSide, kMaximumSide);
      height = std::clamp(height, kMinimumSide, kMaximumSide);
      // Video sizes are even; the widest odd width becomes 2000, not 2001.
      if (width % 2 != 0) width = width < kMaximumSide ? width + 1 : width - 1;
      width_ = width;
      height_ = height;
    }
    // Needed after a cancel too: the list now stands on the custom row and has to go back to the
    // size in force.
    ShowResolution();
  } else if (row >= 0 && row < kResolutionCount) {
    width_ = kResolutions[row].width;
    height_ = kResolutions[row].height;
    // A custom size shown earlier would otherwise still be displayed over the chosen row.
    Item<ComboBox>(kResolutionId)->SetCustomText(QString());
  }
  UpdateCodecControls();
}

void CreateMovieDlg::OnBitRateChange(int row) {
  // The same scheme as for the sizes: an accepted rate is clamped to the limits, a cancelled
  // prompt keeps the old one, and ShowBitRate moves the list off the custom row in both cases.
  if (row == kBitRateCount) {
    int rate = bitRate_;
    if (AskCustomBitRate(rate)) bitRate_ = std::clamp(rate, kMinimumBitRate, kMaximumBitRate);
    ShowBitRate();
  } else if (row >= 0 && row < kBitRateCount) {
    bitRate_ = kBitRates[row];
    Item<ComboBox>(kBitRateId)->SetCustomText(QString());
  }
  UpdateCodecControls();
}

void CreateMovieDlg::OnBrowse() {
  QString path = fileName_;
  if (!AskMovieFile(path) || path.isEmpty()) return;
  fileName_ = path;
  SetItemText(kFileNameId, fileName_);
  UpdateCodecControls();
}

void CreateMovieDlg::OnSetup() {
  // The button's meaning follows the file type: the frame rate for WMV, the codec options for
  // everything else.
  if (IsWmvFile(fileName_)) {
    float rate = frameRate_;
    if (AskFrameRate(rate)) frameRate_ = rate;
    UpdateCodecControls();
    return;
  }
  MovieOptions options = options_;
  if (AskCompression(options)) {
    options_ = options;
    // Runs the accepted codec through the availability check again and refreshes its description;
    // the quality and key-frame values just taken over are kept, as the flags are already set.
    SelectCodec(options.handler);
  }
}

void CreateMovieDlg::OnEnvironmentSettings() {
  EnvironmentSettings dialog(this);
  dialog.exec();
}

// The size and bit-rate lists are left out on purpose: their custom row has a number but no value,
// so their handlers set the members directly.
void CreateMovieDlg::DoDataExchange(DataExchange& dx) {
  ExchangeCombo(dx, kCameraComboId, camera_);
  ExchangeCombo(dx, kRenderQualityId, renderQuality_);
  ExchangeCombo(dx, kShadowQualityId, shadowQuality_);
}

void CreateMovieDlg::UpdateControls() { UpdateCodecControls(); }

void CreateMovieDlg::accept() {
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  settings->movieRes = QSize(width_, height_);
  settings->movieBitrate = bitRate_;
  // The single "not supported" row stands for no shadows.
  settings->shadowQuality = softwareDevice_ ? 0 : std::clamp(shadowQuality_, 0, 3);
  settings->movieRenderQuality = std::clamp(renderQuality_, 0, 2);
  // This is the codec SelectCodec settled on, so a stored codec that no longer opens is replaced
  // by the fallback, or by 0 when none was found.
  settings->movieCodec = options_.handler;
  settings->movieFps = frameRate_;

  // The chosen camera is the active one; the list is made again, as the
  // cameras may have changed while the dialog was open.
  const QString chosen =
      camera_ >= 0 && camera_ < static_cast<int>(cameras_.size()) ? cameras_[camera_].name : QString();
  const std::vector<WalkCameraEntry> cameras = createmoviedlg_detail::ListCameras();
  for (size_t i = 0; i < cameras.size(); ++i) {
    // An entry whose object is gone or is not a LivewalkCamera gives null here and is skipped.
    if (auto* camera = dynamic_cast<LivewalkCamera*>(cameras[i].camera.GetObject<Object>()))
      camera->SetActive(static_cast<int>(i) == camera_);
  }
  // The constructor looks this name up to select the same camera next time.
  settings->SetLWCameraName(chosen);
}

bool CreateMovieDlg::AskMovieFile(QString& path) { return PromptMovieFile(path, this); }

// This prompt and the three after it share one contract: the arguments are written only when the
// user accepts, and false means that they are unchanged.
bool CreateMovieDlg::AskCustomResolution(int& width, int& height) {
  CustomResDlg dialog(this, width, height, 0.0f, kMinimumSide, kMaximumSide);
  if (dialog.exec() != QDialog::Accepted) return false;
  width = dialog.GetWidth();
  height = dialog.GetHeight();
  return true;
}

bool CreateMovieDlg::AskCustomBitRate(int& kilobitsPerSecond) {
  CustomBitrateDlg dialog(this, kilobitsPerSecond, kMinimumBitRate, kMaximumBitRate);
  if (dialog.exec() != QDialog::Accepted) return false;
  kilobitsPerSecond = dialog.GetBitrate();
  return true;
}

bool CreateMovieDlg::AskFrameRate(float& framesPerSecond) {
  WmvSettings dialog(this, framesPerSecond);
  if (dialog.exec() != QDialog::Accepted) return false;
  framesPerSecond = dialog.GetFps();
  return true;
}

bool CreateMovieDlg::AskCompression(MovieOptions& options) {
  VideoCompressionDlg dialog(this, options);
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.GetOptions();
  return true;
}

bool CreateMovieDlg::AskCreateCamera() {
  // Prepare asks this before the dialog is shown, so the box is placed over the parent window
  // instead.
  return SettingsMessageBox(kNoCameraQuestion, platform::kMbYesNo | platform::kMbIconWarning,
                            parentWidget()) == platform::kIdYes;
}

// ---- VideoCompressionDlg.

VideoCompressionDlg::VideoCompressionDlg(QWidget* parent, const MovieOptions& options)
    : BaseDialog(parent, 0), options_(options) {
  setObjectName(QStringLiteral("VideoCompressionDlg"));
  setWindowTitle(QStringLiteral("Video Compression"));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Compressors"));
  for (const MovieCodecInfo& codec : ListVideoCompressors()) {
    if (!CanOpenVideoCompressor(codec.fourcc)) continue;
    // The code and the row are added together, so row r of the list belongs to codes_[r]. Skipped
    // compressors take no row, so r is not a position in the full compressor list.
    codes_.push_back(codec.fourcc);
    list_->addItem(codec.description);
    if (codec.fourcc == options_.handler) list_->setCurrentRow(list_->count() - 1);
  }
  // If the current codec is not among the rows, the first one is selected. An empty list keeps row
  // -1.
  if (list_->currentRow() < 0 && list_->count() > 0) list_->setCurrentRow(0);

  quality_ = new QSpinBox(this);
  quality_->setObjectName(QStringLiteral("Quality"));
  quality_->setRange(0, 100);
  // The options count quality from 0 to 10000, the field from 0 to 100. The division drops the
  // rest: 7550 shows as 75 and is stored as 7500 on accept.
  quality_->setValue(std::clamp(options_.quality, 0, 10000) / 100);
  keyFrames_ = new QSpinBox(this);
  keyFrames_->setObjectName(QStringLiteral("KeyFrames"));
  keyFrames_->setRange(0, 1000);
  // Qt shows this text in place of the lowest value, so "Automatic" stands for 0.
  keyFrames_->setSpecialValueText(QStringLiteral("Automatic"));
  keyFrames_->setValue(std::clamp(options_.keyFrameEvery, 0, 1000));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Compressor:"), this), 0, 0, Qt::AlignTop);
  grid->addWidget(list_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Compression quality:"), this), 1, 0);
  grid->addWidget(quality_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Key frame every (frames):"), this), 2, 0);
  grid->addWidget(keyFrames_, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeButtons(true));
}

VideoCompressionDlg::~VideoCompressionDlg() = default;

void VideoCompressionDlg::accept() {
  BaseDialog::accept();
  const int row = list_->currentRow();
  // With no row selected the handler passed in is kept.
  if (row >= 0 && row < static_cast<int>(codes_.size())) options_.handler = codes_[row];
  options_.quality = quality_->value() * 100;
  options_.keyFrameEvery = keyFrames_->value();
}

// ---- WmvSettings.

WmvSettings::WmvSettings(QWidget* parent, float framesPerSecond) : BaseDialog(parent, 0) {
  setObjectName(QStringLiteral("WmvSettings"));
  setWindowTitle(QStringLiteral("WMV Encoding Settings"));
  edit_ = new QLineEdit(FormatNumber(framesPerSecond, 2), this);
  edit_->setObjectName(QStringLiteral("Fps"));
  // Registered under its id, like the controls of the other dialog, so that the base class can
  // find it.
  SetItem(kEditId, edit_);
  // Leaving the field (or Enter in it) corrects its text.
  connect(edit_, &QLineEdit::editingFinished, this, [this] { ValidateFields(); });

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Frames Per Second (FPS):"), this));
  row->addWidget(edit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MakeButtons(true));
}

WmvSettings::~WmvSettings() = default;

// Turns any typed text into a rate within the limits, in the form the field shows.
QString WmvSettings::NormaliseFps(const QString& text) {
  double value = platform::ParseCDouble(text);
  // Must come before the clamp, which would let NaN through, as all its comparisons fail. An
  // infinite value therefore becomes the minimum, not the maximum.
  if (!std::isfinite(value)) value = kMinimumFps;
  value = std::clamp<double>(value, kMinimumFps, kMaximumFps);
  return FormatNumber(static_cast<float>(value), 2);
}

// Reads the text as it stands and does not clamp; the range comes from ValidateFields, which runs
// when editing of the field finishes.
float WmvSettings::GetFps() const {
  return static_cast<float>(platform::ParseCDouble(edit_->text()));
}

void WmvSettings::ValidateFields() {
  const QString text = NormaliseFps(edit_->text());
  // Written only when it differs, because setText moves the cursor and clears the undo history.
  if (text != edit_->text()) edit_->setText(text);
  UpdateData(true);
}
