#include "app/backpicturedlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "platform/stringtable.h"
#include "ui/framecommands.h"
#include "ui/skinpainter.h"
#include "ui/textureimage.h"
#include "ui/uimetrics.h"

namespace backpicturedlg_detail {

// The thumbnail's size in dialog units.
constexpr int kThumbnailWidth = 65;
constexpr int kThumbnailHeight = 55;
// The gap between the thumbnail and its options button, in pixels.
constexpr int kOptionsGap = 2;
// The width of the text beside the thumbnail, in dialog units.
constexpr int kPromptWidth = 66;

void ApplyBackPicture() {
  Scene* scene = GetScene();
  if (SceneBackPicture* picture = scene ? scene->Document().GetBackPicture() : nullptr) {
    picture->ApplySettings();
  }
}

}  // namespace backpicturedlg_detail

BackPictureDlg::BackPictureDlg(QWidget* parent, TextureImage* thumbnail)
    : BaseDialog(parent, kHelpTopic), thumbnail_(thumbnail) {
  namespace d = backpicturedlg_detail;
  setObjectName(QStringLiteral("BackPictureDlg"));
  setWindowTitle(QStringLiteral("Background Picture Settings"));
  if (const Settings* settings = GetSettings()) current_ = settings->GetBackPicture();
  current_.enabled = true;
  initial_ = current_;
  shownPath_ = current_.path;

  const UiMetrics& metrics = GetUiMetrics();
  group_ = new QGroupBox(QStringLiteral("Background Picture"), this);
  auto* prompt = new QLabel(QStringLiteral("Click to choose the background picture:"), group_);
  prompt->setWordWrap(true);
  prompt->setFixedWidth(metrics.DialogX(d::kPromptWidth));

  // The thumbnail: clickable, lit while the pointer is over it, framed.
  if (!thumbnail_) thumbnail_ = new TextureImage(1, true, true, 0, false);
  const QSize thumbnailSize(metrics.DialogX(d::kThumbnailWidth),
                            metrics.DialogY(d::kThumbnailHeight));
  thumbnail_->Create(group_, QRect(QPoint(0, 0), thumbnailSize), kThumbnailId);
  thumbnail_->setFixedSize(thumbnailSize);
  thumbnail_->SetCommandSink([this](int) { OnThumbnailClicked(); });

  // The options button beside it, as high as a skin button, centred on
  // the thumbnail.
  options_ = new TextureOptionsButton(QString::fromLatin1(kBrowserFolder),
                                      platform::LoadString(kBrowserLabelString), 0,
                                      TextureOptionsButton::kPictureOnly);
  const SkinPainter* skin = GetSkinPainter();
  const int side = skin ? skin->GetButtonHeight() : 21;
  options_->Create(group_, QRect(0, 0, side + 4, side), kOptionsId, this);
  options_->setFixedSize(side + 4, side);

  edit_ = new QPushButton(QStringLiteral("Edit using the Picture Editor..."), group_);
  import_ = new QPushButton(QStringLiteral("Import a new picture..."), group_);
  for (QPushButton* button : {edit_, import_}) button->setAutoDefault(false);
  connect(edit_, &QPushButton::clicked, this, [this] { OnEditPicture(); });
  connect(import_, &QPushButton::clicked, this, [this] { OnImport(); });

  auto* pictureRow = new QHBoxLayout;
  pictureRow->setSpacing(d::kOptionsGap);
  pictureRow->addWidget(prompt, 0, Qt::AlignVCenter);
  pictureRow->addSpacing(metrics.DialogX(5));
  pictureRow->addWidget(thumbnail_);
  pictureRow->addWidget(options_, 0, Qt::AlignVCenter);
  pictureRow->addStretch(1);
  auto* groupLayout = new QVBoxLayout(group_);
  groupLayout->addLayout(pictureRow);
  groupLayout->addWidget(edit_);
  groupLayout->addWidget(import_);

  QDialogButtonBox* buttons = MakeButtons(true);
  buttons->setOrientation(Qt::Vertical);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group_);
  layout->addWidget(buttons, 0, Qt::AlignTop);

  SetItem(kGroupId, group_);
  SetItem(kThumbnailId, thumbnail_);
  SetItem(kOptionsId, options_);
  SetItem(kEditId, edit_);
  SetItem(kImportId, import_);

  thumbnail_->SetTexture(current_.path, 0);
  UpdateData(false);
}

BackPictureDlg::~BackPictureDlg() {
  // The options button goes before the other controls.
  delete options_;
  options_ = nullptr;
}

void BackPictureDlg::UpdateControls() {
  const bool shown = thumbnail_ != nullptr && thumbnail_->HasThumbnail();
  if (options_) options_->Enable(shown);
  if (edit_) edit_->setEnabled(shown);
}

QString BackPictureDlg::GetMaterialText() { return current_.path.left(kMaxNameLength); }

void BackPictureDlg::SetMaterialText(const QString& text) { ChoosePicture(text); }

void BackPictureDlg::ChoosePicture(const QString& name) {
  current_.path = name;
  thumbnail_->SetTexture(name, 0);
  current_.enabled = true;
  // A choice is always shown again, even under the same name: the picture
  // editor changes a picture in place.
  Store(current_, true);
  UpdateControls();
}

void BackPictureDlg::OnThumbnailClicked() {
  if (options_) options_->RunCommand(TextureOptionsButton::kChange);
}

void BackPictureDlg::OnEditPicture() {
  if (options_) options_->RunCommand(TextureOptionsButton::kEditPicture);
}

void BackPictureDlg::OnImport() {
  reject();
  // The wizard starts once the dialog has closed, over the initial picture.
  PostFrameCommand(kImportWizardCommand);
}

void BackPictureDlg::Store(const BackPictureRecord& record, bool forceApply) {
  Settings* settings = GetSettings();
  if (!settings) return;
  settings->SetBackPicture(record);
  // Showing a picture sizes the design to it, fits the views to it and
  // marks the design modified: closing the dialog over the picture that
  // is shown already does none of that.
  if (!forceApply && record.path == shownPath_) return;
  shownPath_ = record.path;
  backpicturedlg_detail::ApplyBackPicture();
}

void BackPictureDlg::accept() {
  BaseDialog::accept();
  Store(current_, false);
}

void BackPictureDlg::reject() {
  BaseDialog::reject();
  Store(initial_, false);
}
