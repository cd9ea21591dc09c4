/*
 * Builds the pages that turn a selected plant into a library item, and registers their makers by
 * name. The file page derives the item's kind, folder and destination from the plant; its Validate
 * passes the chosen name on to the information page, and the last page's Finish gathers everything
 * and hands it to the library save functions. Pages reach each other through the wizard by
 * position, so the file page must stay at index 1 and the information page at index 2. The file
 * page keeps only a raw pointer to the plant, so the plant has to live until Finish has run.
 */
#include "ui/plantwizards.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/filedialogs.h"
#include "objects/photo/photoplant.h"
#include "objects/plants/plant.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/modelwizards.h"
#include "ui/newlibitem.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/wizardpages.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/textutil.h"

namespace plantwizards_detail {

constexpr int kReplaceQuestionId = 6699;  // "A custom plant with the name %s already exists. ..."
constexpr int kModelFolderOnlyId = 6500;
constexpr int kPictureFolderOnlyId = 6570;
constexpr int kConfirmCancelId = 6168;
const QString kSection = QStringLiteral("Settings");
const QString kDeleteOldKey = QStringLiteral("ModelWizardDeleteOld");

QWidget* MainWindowOr(QWidget* fallback) {
  if (App* app = App::Get()) {
    if (QWidget* frame = app->GetMainFrame()) return frame;
  }
  return fallback;
}

}  // namespace plantwizards_detail

void RegisterPlantWizardPages() {
  wizardpages::RegisterPage("PlantInfoWizPage", [](Object* object) -> std::unique_ptr<WizardPage> {
    // From a plant or a photo plant (the plant creation wizard) or from
    // scratch (the model and picture wizards, whose name the page finds
    // from the wizard).
    if (object == nullptr) return std::make_unique<PlantInfoWizPage>(0);
    // The type of the object picks the constructor; an object of neither type yields no page at
    // all, unlike the null object above.
    if (auto* plant = dynamic_cast<Plant*>(object))
      return std::make_unique<PlantInfoWizPage>(plant, plantwizard::kWizardNameId);
    if (auto* photo = dynamic_cast<PhotoPlant*>(object))
      return std::make_unique<PlantInfoWizPage>(*photo, plantwizard::kWizardNameId);
    return nullptr;
  });
  wizardpages::RegisterPage("PlantCreationWizPage1",
                            [](Object*) { return std::make_unique<PlantCreationWizPage1>(); });
  wizardpages::RegisterPage("PlantCreationWizPage2",
                            [](Object* object) -> std::unique_ptr<WizardPage> {
                              if (auto* plant = dynamic_cast<Plant*>(object))
                                return std::make_unique<PlantCreationWizPage2>(plant);
                              if (auto* photo = dynamic_cast<PhotoPlant*>(object))
                                return std::make_unique<PlantCreationWizPage2>(*photo);
                              return nullptr;
                            });
  wizardpages::RegisterPage("PlantCreationWizPage3",
                            [](Object*) { return std::make_unique<PlantCreationWizPage3>(); });
}

// ---- The pages.

void PlantCreationWizPage::OnEnter() {
  if (WizardDialog* wizard = GetWizard())
    wizard->setWindowTitle(platform::LoadString(plantwizard::kWizardNameId));
}

PlantCreationWizPage1::PlantCreationWizPage1() : PlantCreationWizPage(kTemplateId, true) {}

bool PlantCreationWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Plant Creation Wizard"));
  AddText(
      QStringLiteral("This wizard will help you create a custom plant in just a few easy steps."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

// The kind must be settled before ProposeDestination, which reads modelKind_ for the extension and
// the folder. A null plant leaves it false and the common name empty. In the photo edition the
// file type isn't looked at, since the test short-circuits.
PlantCreationWizPage2::PlantCreationWizPage2(Plant* plant)
    : PlantCreationWizPage(kTemplateId, false), plant_(plant) {
  QString common;
  if (plant_ != nullptr) {
    // The photo edition's library has picture plants only.
    modelKind_ = !IsPhotoEdition() &&
                 GetFileType(SplitEntryPath(plant_->GetModelName())) == kFileModel;
    plant_->GetPlantInfo(&common, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  ProposeDestination(common);
}

PlantCreationWizPage2::PlantCreationWizPage2(PhotoPlant& plant)
    : PlantCreationWizPage(kTemplateId, false), photoPlant_(&plant) {
  QString common;
  photoPlant_->GetPlantInfo(&common, nullptr, nullptr, nullptr, nullptr, nullptr);
  ProposeDestination(common);
}

// Joins folder, cleaned name and extension without adding a separator, so folder_ has to end in
// '/'. For a picture plant named Rose and a folder of lib/, the result is lib/Rose.tga. If the
// folder or the cleaned name is empty, destination_ stays empty and Next stays disabled until a
// file is picked.
void PlantCreationWizPage2::ProposeDestination(const QString& common) {
  extension_ = modelKind_ ? QStringLiteral(".qvm") : QStringLiteral(".tga");
  folder_ = modelKind_ ? ModelTypeFolder(kModelPlant) : PictureTypeFolder(PicturePlantType());
  // A common name may hold characters no file name can.
  const QString name = CleanLibraryItemName(common);
  if (!folder_.isEmpty() && !name.isEmpty()) destination_ = folder_ + name + extension_;
  if (!folder_.isEmpty()) CreateFolderPath(folder_);
}

bool PlantCreationWizPage2::OnInitDialog() {
  SetTitleText(QStringLiteral("Plant File Name"));
  AddText(QStringLiteral(
      "Select a file name for the new plant. This is also the plant's common name."));
  QWidget* frame = GetContentFrame();
  auto* row = new QHBoxLayout();
  fileLabel_ = new Static(false, true);
  fileLabel_->Create(frame, QRect(0, 0, 240, 22), kFileNameId, QString());
  row->addWidget(fileLabel_, 1);
  browse_ = new Button();
  browse_->Create(frame, QRect(0, 0, 120, 24), kBrowseId, QStringLiteral("Set File Name..."));
  browse_->SetCommandSink([this](int) {
    ChooseFileName();
    SaveData();
  });
  row->addWidget(browse_);
  ContentLayout()->addLayout(row);
  ContentLayout()->addStretch(1);
  return true;
}

void PlantCreationWizPage2::OnEnter() {
  PlantCreationWizPage::OnEnter();
  SaveData();
}

// Despite its name this pushes the page's state out to the widgets and stores nothing. The label
// is null until OnInitDialog has run, and Next belongs to the whole wizard, so it is touched only
// while this page is the one shown.
void PlantCreationWizPage2::SaveData() {
  if (fileLabel_) fileLabel_->SetText(FileBaseName(destination_));
  if (WizardDialog* wizard = GetWizard(); wizard && IsShownPage())
    wizard->EnableNext(!destination_.isEmpty());
}

// Each round starts again from destination_, so a rejected pick is not carried over. Cancelling
// ends the loop when a destination already exists; otherwise the wizard's own cancel is confirmed,
// and declining it opens the file dialog again.
void PlantCreationWizPage2::ChooseFileName() {
  for (;;) {
    QString path = destination_;
    const bool picked = modelKind_ ? PromptModelFile(path, folder_, this)
                                   : PromptPictureFile(path, folder_, true, this);
    if (picked) {
      if (IsPathInsideFolder(path, folder_)) {
        const QString base = CleanLibraryItemName(FileBaseName(path));
        if (!base.isEmpty()) {
          QString chosenFolder = path;
          // Only the folder part of the pick is kept, with '/' as separator so that lastIndexOf
          // finds it; the extension is the kind's own. A picture picked as C:\lib\Trees\Oak.tga
          // gives the folder C:/lib/Trees/ and the destination C:/lib/Trees/Oak.tga, subfolder
          // included.
          chosenFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
          chosenFolder = chosenFolder.left(chosenFolder.lastIndexOf(QLatin1Char('/')) + 1);
          destination_ = chosenFolder + base + extension_;
          chosen_ = true;
          return;
        }
      }
      const QString text = platform::FormatWithArg(
          platform::LoadString(modelKind_ ? plantwizards_detail::kModelFolderOnlyId
                                          : plantwizards_detail::kPictureFolderOnlyId),
          folder_);
      modelwiz::ShowBox(text, platform::kMbOk | platform::kMbIconWarning,
                        plantwizards_detail::MainWindowOr(this));
      continue;
    }
    if (!destination_.isEmpty()) return;
    WizardDialog* wizard = GetWizard();
    if (wizard == nullptr || wizard->ConfirmCancel(plantwizards_detail::kConfirmCancelId)) return;
  }
}

// Returns -1 to stay on the page and 0 to go on. The write test comes before the replace question,
// so the user isn't asked about a file that could not be written anyway. A name picked in the file
// dialog sets chosen_, which skips the question.
int PlantCreationWizPage2::Validate() {
  if (destination_.isEmpty()) return -1;
  if (!SuperFileIsWritable(destination_)) {
    ReportLibraryWriteError(destination_, this);
    return -1;
  }
  if (!chosen_ && SuperFileExists(destination_)) {
    const QString text = platform::FormatWithArg(
        platform::LoadString(plantwizards_detail::kReplaceQuestionId), FileBaseName(destination_));
    if (modelwiz::ShowBox(text, platform::kMbYesNo, this) != platform::kIdYes) return -1;
  }
  if (WizardDialog* wizard = GetWizard()) {
    // Runs on each successful pass, so going back and changing the file name also changes the
    // common name on the information page.
    if (auto* info = dynamic_cast<PlantInfoWizPage*>(wizard->GetPage(2)))
      info->SetCommonName(FileBaseName(destination_));
  }
  return 0;
}

PlantCreationWizPage3::PlantCreationWizPage3() : PlantCreationWizPage(kTemplateId, true) {
  delete_ = platform::GetProfile().GetProfileInt(plantwizards_detail::kSection,
                                                 plantwizards_detail::kDeleteOldKey, 0) != 0;
}

bool PlantCreationWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Plant Creation Wizard"));
  AddText(QStringLiteral(
      "Your new plant is ready to be created!\n\n\n\nTo create your plant, click Finish."));
  ContentLayout()->addStretch(1);
  deleteCheck_ = new Checkbox();
  deleteCheck_->Create(GetContentFrame(), QRect(0, 0, 240, 20), kDeleteId,
                       QStringLiteral("Delete selected plant"));
  deleteCheck_->SetState(delete_ ? Checkbox::kChecked : Checkbox::kUnchecked);
  deleteCheck_->SetCommandSink([this](int) { SaveData(); });
  ContentLayout()->addWidget(deleteCheck_);
  AddText(QStringLiteral(
      "Check this option if you want the wizard to automatically delete the currently "
      "selected plant from your landscape design."));
  return true;
}

// Works before the page is built too: delete_ holds the choice and OnInitDialog copies it to the
// new check box.
void PlantCreationWizPage3::SetDeleteSelected(bool on) {
  delete_ = on;
  if (deleteCheck_) deleteCheck_->SetState(on ? Checkbox::kChecked : Checkbox::kUnchecked);
}

void PlantCreationWizPage3::SaveData() {
  if (deleteCheck_) Checkbox::DDX(true, deleteCheck_, delete_);
}

// Returns false before any save when the wizard, the file page, its destination or a plant is
// missing; otherwise the result is that of the save function. The photo plant is tested first
// because a file page made from one has a null Plant.
bool PlantCreationWizPage3::Finish() {
  WizardDialog* wizard = GetWizard();
  if (wizard == nullptr) return false;
  auto* file = dynamic_cast<PlantCreationWizPage2*>(wizard->GetPage(1));
  auto* info = dynamic_cast<PlantInfoWizPage*>(wizard->GetPage(2));
  if (file == nullptr || file->GetDestination().isEmpty()) return false;
  if (PhotoPlant* photo = file->GetPhotoPlant()) {
    // The plant's picture becomes the new library picture, the default
    // of the photo plant tool, which is then taken.
    return SaveLibraryPicture(PicturePlantType(), photo->GetTexture(), file->GetDestination(),
                              nullptr, info, delete_, true, wizard);
  }
  Plant* plant = file->GetPlant();
  if (plant == nullptr) return false;
  if (file->IsModelKind()) {
    std::vector<Model*> models;
    if (Model* model = plant->GetModel()) models.push_back(model);
    return SaveLibraryModel(kModelPlant, file->GetDestination(), models, plant, info, delete_,
                            delete_, wizard);
  }
  // The plant's path wins; the model name serves as the picture source only when the path is
  // empty.
  const QString source = plant->GetPath().isEmpty() ? plant->GetModelName() : plant->GetPath();
  return SaveLibraryPicture(PicturePlantType(), source, file->GetDestination(), plant, info,
                            delete_, true, wizard);
}
