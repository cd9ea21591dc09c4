/*
 * Walks the user through choosing a picture, a type and a destination, then hands the answers to
 * SaveLibraryPicture. The pages share no record: each keeps its own answer, and later pages find
 * earlier ones by template id and read it when they need it, so going back and changing an answer
 * takes effect without further work. A picture becomes the source only after SetSource has decoded
 * it. Nothing is written before Finish on the last page, which then may also put the new file to
 * use as the background photograph or the terrain's ground.
 */
#include "ui/picturewiz.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/filedialogs.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "objects/terrain/terrain.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/texturefile.h"
#include "ui/button.h"
#include "ui/newlibitem.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/textureimage.h"
#include "ui/tooltip.h"
#include "ui/wizardpages.h"
#include "util/edition.h"
#include "util/paths.h"

namespace picturewiz_detail {

constexpr int kConfirmCancelId = 6168;
constexpr int kNotPictureId = 6199;     // "%s is not a valid picture format."
constexpr int kSwitchTerrainId = 6187;  // "Do you want to switch to your new terrain ..."
constexpr int kBackgroundImportedId = 6576;  // "Your background picture was imported ..."
// A picture file larger than this is not read at all.
constexpr uint32_t kMaxPictureFileSize = 256u * 1024u * 1024u;

// The picture of a file anywhere on disk at the size, or a null picture
// when the file is no picture (or too large to be one).
QImage ReadThumbnail(const QString& path, const QSize& size) {
  StdFileMgr files;
  std::unique_ptr<MemStream> stream = files.Open(path, kTextBinary, kMaxPictureFileSize);
  // A file that did not open and one shorter than four bytes both count as no picture, so the
  // decoder is not called for them.
  if (!stream || stream->GetSize() < 4) return QImage();
  // The array holds its own copy of the bytes, which is why the stream can be released before
  // decoding. Without that release a large file would sit in memory twice while it is decoded.
  const QByteArray bytes(reinterpret_cast<const char*>(stream->Data()),
                         static_cast<qsizetype>(stream->GetSize()));
  stream.reset();
  // A thumbnail that has not been laid out may have a side of 0; the decoder is asked for at least
  // 1 by 1.
  return DecodeImageBitmap(bytes, std::max(size.width(), 1), std::max(size.height(), 1), false,
                           true);
}

// The stored form of a texture path without its options, for comparing.
QString PlainStoredPath(const QString& path) {
  // The options are cut before the path is made relative and once more from the result, so two
  // paths that differ only in options compare equal.
  return SplitEntryPath(MakePathRelative(SplitEntryPath(path)));
}

// The photo edition's background photograph: the imported file becomes
// the design's back picture at once, read afresh (a changed picture under
// the same name is not the cached one), and the view shows the photograph.
void ShowImportedBackground(const QString& file, QWidget* owner) {
  // Without settings there is nowhere to store the picture, so nothing is done and no message is
  // shown.
  Settings* settings = GetSettings();
  if (settings == nullptr) return;
  const QString stored = MakePathRelative(file);
  // The unloading comes before the record is stored and applied, so whatever asks for the picture
  // afterwards reads the new file.
  if (App* app = App::Get()) app->Resources().UnloadTexturesOfFile(stored);
  // The record is changed as a copy of the current one, so its fields other than enabled and path
  // keep their values.
  BackPictureRecord record = settings->GetBackPicture();
  record.enabled = true;
  record.path = stored;
  settings->SetBackPicture(record);
  Scene* scene = GetScene();
  // ApplySettings takes no arguments, so the record has to be in the settings first. Without a
  // scene or a back picture the stored record simply stays for later.
  if (SceneBackPicture* picture = scene ? scene->Document().GetBackPicture() : nullptr)
    picture->ApplySettings();
  if (View* view = GetView()) view->SetActiveSlot(View::kSlotPlan, true);
  if (AppWin* frame = AppWin::Get()) frame->UpdateTitleAndMenus();
  modelwiz::ShowBox(platform::LoadString(kBackgroundImportedId),
                    platform::kMbOk | platform::kMbIconInformation, owner);
}

}  // namespace picturewiz_detail

namespace picwd = picturewiz_detail;

namespace picturewiz {

// The suffix is the part after the last dot, and its case is kept unless it is png. So "leaf.PNG"
// gives ".tga", "Oak.JPG" gives ".JPG", "a.b.jpeg" gives ".jpeg" and a name without a dot gives an
// empty string.
QString ProposedExtension(const QString& source) {
  const QString suffix = QFileInfo(source).suffix();
  if (suffix.isEmpty()) return QString();
  if (suffix.compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0)
    return QStringLiteral(".tga");
  return QStringLiteral(".") + suffix;
}

}  // namespace picturewiz

// ---- Welcome.

PicWizPage1::PicWizPage1() : NamedWizPage(kTemplateId, true, picturewiz::kWizardNameId) {}

bool PicWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Picture Import Wizard"));
  AddText(
      QStringLiteral("This wizard will help you import a digital photograph in a few easy steps."));
  // The stretch takes up the free height and pushes the closing line to the bottom of the page.
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

// ---- The type.

PicWizPage2::PicWizPage2()
    : LibraryTypePage(kTemplateId, picturewiz::kWizardNameId, "PicWizardType",
                      modelwiz::PictureKind(),
                      QStringLiteral("Which type of picture do you want to import?"),
                      QStringLiteral("Select one of the above picture types. When this wizard is "
                                     "finished, you can use your new picture with objects of "
                                     "the above type.")) {}

// ---- The source picture.

PicWizPage3::PicWizPage3() : NamedWizPage(kTemplateId, false, picturewiz::kWizardNameId) {}

bool PicWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Picture File"));
  AddText(QStringLiteral(
      "The picture you have selected is shown below. The picture must be in JPG, TGA, BMP, or "
      "PNG format."));
  // When Create fails for a control, the control is deleted and its pointer set back to null.
  // SetSource and OnEnter test these pointers, so a half-built page never leads them to a deleted
  // control.
  thumbnail_ = new TextureImage(1, false, true, 0, false);
  if (!thumbnail_->Create(GetContentFrame(), QRect(0, 0, 240, 180), kThumbnailId)) {
    delete thumbnail_;
    thumbnail_ = nullptr;
    return false;
  }
  thumbnail_->setMinimumSize(240, 180);
  ContentLayout()->addWidget(thumbnail_, 1);
  // A click on the thumbnail does the same as the button below.
  thumbnail_->SetCommandSink([this](int) { OnSelectPicture(); });
  pathLabel_ = new Static(false, false, true);
  if (!pathLabel_->Create(GetContentFrame(), QRect(0, 0, 300, 20), kPathLabelId, QString())) {
    delete pathLabel_;
    pathLabel_ = nullptr;
    return false;
  }
  ContentLayout()->addWidget(pathLabel_);
  browse_ = new Button();
  if (!browse_->Create(GetContentFrame(), QRect(0, 0, 130, 24), kBrowseId,
                       QStringLiteral("Select Picture..."))) {
    delete browse_;
    browse_ = nullptr;
    return false;
  }
  browse_->setFixedSize(130, 24);
  ContentLayout()->addWidget(browse_, 0, Qt::AlignLeft);
  browse_->SetCommandSink([this](int) { OnSelectPicture(); });
  return true;
}

bool PicWizPage3::SetSource(const QString& path) {
  // The picture is decoded at the size it will be shown. Without a thumbnail 64 by 64 is enough,
  // as the decoding then only proves that the file is a picture.
  const QSize size = thumbnail_ ? thumbnail_->TargetSize() : QSize(64, 64);
  const QImage picture = path.isEmpty() ? QImage() : picwd::ReadThumbnail(path, size);
  if (picture.isNull()) {
    modelwiz::ShowBox(
        platform::LoadString(picwd::kNotPictureId).replace(QStringLiteral("%s"), path),
        platform::kMbOk | platform::kMbIconError, this);
    // source_ and the thumbnail are untouched here, so an earlier valid picture stays chosen after
    // a bad file.
    return false;
  }
  if (thumbnail_) thumbnail_->SetBitmap(picture);
  source_ = path;
  if (pathLabel_) pathLabel_->SetText(path);
  return true;
}

// The dialog starts from the current source. A cancel returns before SetSource, so it leaves that
// source as it was.
int PicWizPage3::AskOnce() {
  QString path = source_;
  if (!PromptOpenImportPicture(source_, path, this)) return -1;
  return SetSource(path) ? 1 : 0;
}

// The result is dropped because the page is already showing: a cancel or a bad file just leaves
// the earlier state, unlike in OnEnter, which asks again.
void PicWizPage3::OnSelectPicture() { AskOnce(); }

void PicWizPage3::OnEnter() {
  NamedWizPage::OnEnter();
  // Coming back to the page with a picture chosen does not open the dialog again.
  if (!source_.isEmpty()) {
    if (pathLabel_) pathLabel_->SetText(source_);
    return;
  }
  // Without a picture the dialog opens until one is taken or the user agrees to cancel the wizard.
  // For example, a text file gives 0 and the dialog returns at once; a cancel gives -1, and
  // answering no to the question opens it again; a readable picture gives 1 and ends the loop.
  for (;;) {
    const int asked = AskOnce();
    if (asked > 0) return;
    if (asked == 0) continue;
    WizardDialog* wizard = GetWizard();
    // A page without a wizard has nobody to confirm the cancel, so the loop must end here as well.
    if (!wizard || wizard->ConfirmCancel(picwd::kConfirmCancelId)) return;
  }
}

// SetSource is the only place that fills source_, so a source that passes here has been decoded
// once.
int PicWizPage3::Validate() { return source_.isEmpty() ? -1 : 0; }

// ---- The destination.

PicWizPage4::PicWizPage4()
    : LibraryFilePage(kTemplateId, picturewiz::kWizardNameId, modelwiz::PictureKind(),
                      PicWizPage2::kTemplateId, PicWizPage5::kTemplateId,
                      QStringLiteral("Set the destination file name. The imported picture will "
                                     "be saved to this file."),
                      QStringLiteral("Be sure to use a descriptive name. For example, when "
                                     "importing a plant, use the plant's common name.")) {}

// Reads the source when called, so the proposal follows the picture chosen at that moment. Without
// the source page nothing is proposed.
void PicWizPage4::ProposeName() {
  if (auto* source = modelwiz::FindWizPage<PicWizPage3>(*this, PicWizPage3::kTemplateId))
    Propose(FileBaseName(source->GetSource()), picturewiz::ProposedExtension(source->GetSource()));
}

// ---- Completion.

PicWizPage5::PicWizPage5() : NamedWizPage(kTemplateId, true, picturewiz::kWizardNameId) {}

bool PicWizPage5::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Picture Import Wizard"));
  AddText(QStringLiteral("Your picture is ready to be imported!"));
  AddText(QStringLiteral("Once you click Finish, your picture will be imported."));
  AddText(QStringLiteral(
      "Note: This wizard will make a copy of your picture. If you change the original, you can "
      "re-import it using this wizard."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To import your picture, click Finish."));
  return true;
}

// Asked afresh on each call rather than stored, so Back and Finish follow the type page's current
// choice.
int PicWizPage5::Type() const {
  return modelwiz::ChosenType(*this, PicWizPage2::kTemplateId, modelwiz::PictureKind());
}

// Plant pictures pass through the plant page after the file page, so Back has to return there;
// other types skip it.
int PicWizPage5::GetPrevPageId() {
  return Type() == PicturePlantType() ? PlantInfoWizPage::kTemplateId : PicWizPage4::kTemplateId;
}

// Returns false only while nothing has been imported: an answer is missing or the save failed.
// Once the picture is saved the result is true, even when a later step is skipped or declined.
bool PicWizPage5::Finish() {
  const int type = Type();
  auto* source = modelwiz::FindWizPage<PicWizPage3>(*this, PicWizPage3::kTemplateId);
  auto* files = modelwiz::FindWizPage<LibraryFilePage>(*this, PicWizPage4::kTemplateId);
  if (!source || source->GetSource().isEmpty() || !files || files->GetDestination().isEmpty())
    return false;
  const QString destination = files->GetDestination();
  // Stays null for types other than the plant, and for a plant whose page is not found; it is
  // passed on either way.
  PlantInfoWizPage* info = type == PicturePlantType()
                               ? modelwiz::FindWizPage<PlantInfoWizPage>(
                                     *this, PlantInfoWizPage::kTemplateId)
                               : nullptr;
  // The save has to come first, since the steps below refer to the destination file.
  if (!SaveLibraryPicture(type, source->GetSource(), destination, nullptr, info, false, true,
                          GetWizard()))
    return false;
  // This branch returns for every type, so the terrain question is not asked in the photo edition.
  if (IsPhotoEdition()) {
    if (type == kPhotoPictureBackground) picwd::ShowImportedBackground(destination, this);
    return true;
  }
  if (type != kPictureTerrain) return true;
  Scene* scene = GetScene();
  auto* terrain = scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
  if (!terrain) return true;
  // If the ground already names this file, ignoring case and options, there is nothing to switch
  // and the question is left out.
  if (picwd::PlainStoredPath(terrain->GetGroundTexture())
          .compare(picwd::PlainStoredPath(destination), Qt::CaseInsensitive) == 0)
    return true;
  if (modelwiz::ShowBox(platform::LoadString(picwd::kSwitchTerrainId),
                        platform::kMbYesNo | platform::kMbIconQuestion, this) != platform::kIdYes)
    return true;
  const QString stored = MakePathRelative(destination);
  // The texture is requested under the same stored path the terrain is given next; the returned
  // value is not needed here.
  if (App* app = App::Get()) app->Resources().GetTexture(stored, 2);
  terrain->SetGroundTexture(stored);
  // Reached only after a yes, so declining leaves the design unmodified by this step.
  scene->SetModified();
  return true;
}

// ---- Registration (called by the model wizards' registration).

void RegisterPictureWizardPages() {
  // Each factory ignores the object it is handed and returns a new page, so no answers carry over
  // from an earlier page.
  wizardpages::RegisterPage(QStringLiteral("PicWizPage1"),
                            [](Object*) { return std::make_unique<PicWizPage1>(); });
  wizardpages::RegisterPage(QStringLiteral("PicWizPage2"),
                            [](Object*) { return std::make_unique<PicWizPage2>(); });
  wizardpages::RegisterPage(QStringLiteral("PicWizPage3"),
                            [](Object*) { return std::make_unique<PicWizPage3>(); });
  wizardpages::RegisterPage(QStringLiteral("PicWizPage4"),
                            [](Object*) { return std::make_unique<PicWizPage4>(); });
  wizardpages::RegisterPage(QStringLiteral("PicWizPage5"),
                            [](Object*) { return std::make_unique<PicWizPage5>(); });
}
