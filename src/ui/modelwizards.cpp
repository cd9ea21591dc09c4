/*
 * Builds the pages of two wizards, one that creates a library model and one that imports a model
 * file, on top of shared pages for choosing a type and a destination file. The pages hold no
 * pointers to one another: they look each other up by page id, so a later page sees the type as it
 * stands now. That type fixes the library folder and the route, since a plant passes through an
 * information page before the completion page. In the import, the file page and the rotation page
 * share one model; the rotation page changes just its root matrix, and Finish bakes that matrix in
 * before saving.
 */
#include "ui/modelwizards.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "app/app.h"
#include "app/filedialogs.h"
#include "app/modelimportcmd.h"
#include "app/settings.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "render/model.h"
#include "render/modelimport.h"
#include "render/part.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "ui/newlibitem.h"
#include "ui/objectcombo.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/wizardpages.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/units.h"

// The picture import wizard registers with the model wizards.
void RegisterPictureWizardPages();

namespace modelwizards_detail {

constexpr const char* kSettingsSection = "Settings";
constexpr int kConfirmCancelId = 6168;
constexpr int kNotValidFileId = 6188;  // "%s is not a valid %s file."
constexpr int kReplaceItemId = 9975;   // "%s already exists in your library. ..."
constexpr const char* kModelTypeExplanation =
    "Select one of the above object types. Select Accessory for general-purpose models such as "
    "barbecues and lawn furniture.";

QString Text(int id) { return platform::LoadString(id); }

// The format with each "%s" replaced by the next argument.
QString FormatText(const QString& format, std::initializer_list<QString> arguments) {
  QString out;
  auto next = arguments.begin();
  // The format is walked once and inserted text is not scanned again, so a path that itself holds
  // "%s" stays as it is. "%s is not a valid %s file." with {"a.txt", "Model"} gives "a.txt is not
  // a valid Model file." A placeholder without an argument left vanishes, and surplus arguments
  // are ignored.
  for (int i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
      if (next != arguments.end()) out += *next++;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

int ProfileInt(const char* key, int fallback) {
  return platform::GetProfile().GetProfileInt(QString::fromLatin1(kSettingsSection),
                                              QString::fromLatin1(key), fallback);
}

void WriteProfileInt(const char* key, int value) {
  platform::GetProfile().WriteProfileInt(QString::fromLatin1(kSettingsSection),
                                         QString::fromLatin1(key), value);
}

bool StartsWithNoCase(const QString& text, const char* prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Whether a part of the model whose name begins with one of the prefixes
// passes the test.
template <class Test>
bool HasPart(Model& model, std::initializer_list<const char*> prefixes, Test test) {
  // The prefix just narrows the search; the test gets the part's full name and decides. The first
  // part that passes ends the search, and entries without a part are skipped.
  for (const char* prefix : prefixes) {
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QString::fromLatin1(prefix), found);
    for (const Part::FoundPart& part : found) {
      if (part.part && test(part.part->Name())) return true;
    }
  }
  return false;
}

// A model read from a file of the program's own format anywhere on disk;
// null when it cannot be read.
std::unique_ptr<Model> ReadOwnModel(const QString& path, const QString& name) {
  StdFileMgr files;
  std::unique_ptr<MemStream> stream = files.Open(path, kTextBinary);
  if (!stream) return nullptr;
  // The name given to the model need not be the path it is read from: the import reads the source
  // file under the name of the temporary copy.
  auto model = std::make_unique<Model>(name);
  const bool read = model->ReadFile(*stream, nullptr);
  stream->Close();
  // The conditional builds a new pointer, and a unique_ptr cannot be copied, so the move has to be
  // spelled out. After a failed read the partly filled model is destroyed here.
  return read ? std::move(model) : nullptr;
}

Point3 BoxSize(const BoundingBox& box) { return box.max - box.min; }

// The results serve as divisors for the scale factors, so a flat model counts as one inch thick
// instead of causing a division by zero: {40, 0, 0.5} becomes {40, 1, 1}.
Point3 AtLeastOne(Point3 size) {
  size.x = std::max(size.x, 1.0f);
  size.y = std::max(size.y, 1.0f);
  size.z = std::max(size.z, 1.0f);
  return size;
}

float Clamp(float value, float low, float high) {
  if (value <= low) return low;
  if (value >= high) return high;
  return value;
}

// The rotation and size page keeps its values as these texts and reads them back with ParseValue,
// so writer and reader must use the same ValueKind.
QString LengthText(float inches) { return FormatValue(ValueKind::Length, inches, 1); }
QString AngleText(float degrees) { return FormatValue(ValueKind::Angle, degrees, 0); }

// The wall-mounted types stand with their back on the wall.
bool IsWallType(int type) {
  return type == kModelDoor || type == kModelHouseLight || type == kModelWindow;
}

// A static that takes a line of the content frame.
Static* AddLabel(QWidget* parent, QVBoxLayout* layout, int id, const QString& text) {
  // Until Create succeeds nothing else owns the control, so a failure must delete it. The
  // rectangle is just a starting value, because the layout places the label afterwards.
  auto* label = new Static(false, false, true);
  if (!label->Create(parent, QRect(0, 0, 300, 20), id, text)) {
    delete label;
    return nullptr;
  }
  layout->addWidget(label);
  return label;
}

Button* AddButton(QWidget* parent, QVBoxLayout* layout, int id, const QString& caption) {
  auto* button = new Button();
  if (!button->Create(parent, QRect(0, 0, 130, 24), id, caption)) {
    delete button;
    return nullptr;
  }
  // The fixed size and the left alignment keep the layout from stretching the button over the
  // width of the page.
  button->setFixedSize(130, 24);
  layout->addWidget(button, 0, Qt::AlignLeft);
  return button;
}

}  // namespace modelwizards_detail

namespace modwd = modelwizards_detail;

// ---- The shared services.

namespace modelwiz {

// The test covers every name that begins with "fx_wf", so "fx_wfall_2" passes, while
// "fx_waterfall" does not.
bool IsWaterfallEffectPart(const QString& name) {
  return modwd::StartsWithNoCase(name, "fx_wfall") || modwd::StartsWithNoCase(name, "fx_wf");
}

bool IsFountainSheetPart(const QString& name) {
  if (modwd::StartsWithNoCase(name, "fx_waterfall")) return true;
  // "fx_wfall" is eight characters long, so the search starts right behind it and does not trip
  // over the underscore in "fx_". "fx_wfall2" therefore counts as a fountain sheet, while
  // "fx_wfall_2" does not.
  return modwd::StartsWithNoCase(name, "fx_wfall") && name.indexOf(u'_', 8) < 0;
}

bool HasWaterfallWater(const std::vector<Model*>& models) {
  for (Model* model : models) {
    if (model && modwd::HasPart(*model, {"fx_wf"}, IsWaterfallEffectPart)) return true;
  }
  return false;
}

// Bell and trumpet-style prefixes count by themselves, whereas the sheet prefixes must also pass
// the stricter name test. A part such as "fx_wfall2" satisfies both this check and
// HasWaterfallWater, so a selection can look like both kinds.
bool HasFountainWater(const std::vector<Model*>& models) {
  for (Model* model : models) {
    if (!model) continue;
    if (modwd::HasPart(*model, {"fx_bell", "fx_trump"}, [](const QString&) { return true; }))
      return true;
    if (modwd::HasPart(*model, {"fx_wfall", "fx_waterfall"}, IsFountainSheetPart)) return true;
  }
  return false;
}

// Lists each model once, in the order found, even when several selected objects use it. The
// pointers are borrowed, so the list is meant for use at once and not for keeping. Without a scene
// or a selection it is empty, and both water checks then answer no.
std::vector<Model*> CollectSelectionModels() {
  std::vector<Model*> models;
  Scene* scene = GetScene();
  if (!scene) return models;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  for (Object* object : selected) {
    if (!object) continue;
    std::vector<Resource*> resources;
    object->CollectResources(resources);
    for (Resource* resource : resources) {
      // An object's resources can be of other kinds too; the cast gives null for those and they
      // are passed over.
      auto* model = dynamic_cast<Model*>(resource);
      if (model && std::find(models.begin(), models.end(), model) == models.end())
        models.push_back(model);
    }
  }
  return models;
}

std::unique_ptr<Model> ConvertImportModel(const QString& source, QWidget* owner) {
  // The suffix is what follows the last dot, and the comparison ignores case: "Oak.v2.QVM" is read
  // directly, while "oak.skp" goes to the importers.
  const QString extension = QFileInfo(source).suffix();
  if (extension.compare(QStringLiteral("qvm"), Qt::CaseInsensitive) != 0) {
    // SketchUp and 3D Studio files (and any other extension, tried as 3D
    // Studio) go through the importers, which name the file on failure.
    return RunModelImport(source, owner);
  }
  // A model of the program's own format is read as it lies and written
  // again as a temporary model, which the library item is saved from.
  const QString temporary = MakeImportDestination();
  // The folder has to be prepared before Save writes the temporary model below.
  CreateFolderPath(temporary);
  std::unique_ptr<Model> model = modwd::ReadOwnModel(source, temporary);
  if (!model) {
    const QString message = modwd::FormatText(modwd::Text(modwd::kNotValidFileId),
                                              {source, QStringLiteral("Quorvane Model")});
    if (AppServices* services = GetAppServices()) services->Log(message);
    modelwiz::ShowBox(message, platform::kMbOk | platform::kMbIconError, owner);
    return nullptr;
  }
  // The copy is preferred, but it is not essential: if saving it or reading it back fails, the
  // model read from the source is returned instead. Both carry the temporary path as their name.
  if (model->Save(temporary, nullptr, 0)) {
    if (std::unique_ptr<Model> again = modwd::ReadOwnModel(temporary, temporary)) return again;
  }
  return model;
}

Matrix4 RotationScaleMatrix(const Point3& degrees, const Point3& scale) {
  Matrix4 matrix;
  matrix.RotateX(-degrees.x * kDegreesToRadians);
  matrix.RotateY(degrees.y * kDegreesToRadians);
  matrix.RotateZ(degrees.z * kDegreesToRadians);
  matrix.Scale(scale.x, scale.y, scale.z);
  return matrix;
}

// The application's own box is used while an App exists, and the platform's box otherwise. Either
// way the result is the id of the pressed button, which callers compare with kIdYes.
int ShowBox(const QString& text, unsigned type, QWidget* owner) {
  if (App* app = App::Get()) return app->MessageBoxText(text, type, owner);
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = type;
  request.owner = owner;
  return platform::ShowMessageBox(request);
}

// Both tables are built on first use and last until the program ends, so the returned reference
// stays valid. The edition is asked at each call.
const LibraryItemKind& ModelKind() {
  // The members go by position. The fourth is the plant type that LibraryFilePage::Validate
  // compares with the chosen one; -1 in the photo table can match no list index. The fifth is the
  // message shown when a picked file lies outside the type's folder.
  static const LibraryItemKind kind = {
      "Select Object Type", kModelTypeCount, kDefaultModelType, kModelPlant, 6500,
      &ModelTypeName, &ModelTypeClassId, &ModelTypeFolder, &PromptModelFile};
  // The photo edition's models are accessories and lights, and none is a
  // plant: no information page.
  static const LibraryItemKind photoKind = {
      "Select Object Type", kPhotoModelTypeCount, kDefaultModelType, -1, 6500,
      &ModelTypeName, &ModelTypeClassId, &ModelTypeFolder, &PromptModelFile};
  return IsPhotoEdition() ? photoKind : kind;
}

const LibraryItemKind& PictureKind() {
  // PromptPictureFile takes one argument more than the table's prompt passes, so this lambda fills
  // it in. It captures nothing and can therefore be used where a plain function pointer is wanted.
  static const auto prompt = [](QString& path, const QString& folder, QWidget* owner) {
    return PromptPictureFile(path, folder, false, owner);
  };
  static const LibraryItemKind kind = {
      "Select Picture Type", kPictureTypeCount, kDefaultPictureType, kPicturePlant, 6570,
      &PictureTypeName, &PictureTypeClassId, &PictureTypeFolder, prompt};
  // The photo edition's five kinds start on the background photograph.
  static const LibraryItemKind photoKind = {
      "Select Picture Type", kPhotoPictureTypeCount, kPhotoPictureBackground, kPhotoPicturePlant,
      6570, &PictureTypeName, &PictureTypeClassId, &PictureTypeFolder, prompt};
  return IsPhotoEdition() ? photoKind : kind;
}

// The type page is asked at each call and the answer is not cached, so a change made after going
// Back reaches the later pages. If the wizard has no such page, the default of the kind stands in.
int ChosenType(const WizardPage& page, int typePageId, const LibraryItemKind& kind) {
  auto* types = FindWizPage<LibraryTypePage>(page, typePageId);
  return types ? types->GetType() : kind.defaultType;
}

}  // namespace modelwiz

// ---- NamedWizPage.

NamedWizPage::NamedWizPage(int pageId, bool hasPicture, int nameId)
    : WizardPage(pageId, hasPicture), nameId_(nameId) {}

// The title is set at each entry because the pages take turns in one dialog window. Pages that
// override OnEnter call this version first.
void NamedWizPage::OnEnter() {
  if (WizardDialog* wizard = GetWizard()) wizard->setWindowTitle(modwd::Text(nameId_));
}

// ---- LibraryTypePage.

LibraryTypePage::LibraryTypePage(int pageId, int nameId, const char* profileKey,
                                 const LibraryItemKind& kind, const QString& question,
                                 const QString& explanation)
    : NamedWizPage(pageId, false, nameId),
      profileKey_(profileKey),
      kind_(kind),
      question_(question),
      explanation_(explanation),
      type_(kind.defaultType) {}

LibraryTypePage::~LibraryTypePage() = default;

bool LibraryTypePage::OnInitDialog() {
  SetTitleText(QString::fromLatin1(kind_.typeTitle));
  AddText(question_);
  combo_ = new ObjectComboBox();
  // On failure the pointer is cleared as well as deleted, because SetType and SaveData test it
  // before use.
  if (!combo_->Create(GetContentFrame(), QRect(0, 0, 300, 30), kComboId)) {
    delete combo_;
    combo_ = nullptr;
    return false;
  }
  // The combo index is used as the type number throughout this page, so the items must be added in
  // type order and none may be skipped.
  for (int type = 0; type < kind_.typeCount; ++type) {
    const int classId = kind_.typeClassId(type);
    // A class id of 0 means that the type has no creator; it is still added, with a null creator,
    // to keep the numbering intact.
    const ControlCreator* creator =
        classId != 0 ? CreatorRegistry::Instance().FindById(classId) : nullptr;
    combo_->AddItem(kind_.typeName(type), creator);
  }
  ContentLayout()->addWidget(combo_);
  AddText(explanation_);
  ContentLayout()->addStretch(1);
  // The stored number is checked against the present list, which can be shorter in another
  // edition. In a list of five types, a stored 7 falls back to the default, while 0 to 4 are
  // taken.
  const int stored = modwd::ProfileInt(profileKey_, type_);
  type_ = stored >= 0 && stored < kind_.typeCount ? stored : kind_.defaultType;
  combo_->setCurrentIndex(type_);
  return true;
}

// A number outside the list is ignored, so type_ stays a valid index. The combo has to follow, or
// the next SaveData would read the old selection and undo the change.
void LibraryTypePage::SetType(int type) {
  if (type < 0 || type >= kind_.typeCount) return;
  type_ = type;
  if (combo_) combo_->setCurrentIndex(type);
}

void LibraryTypePage::SaveData() {
  // An index of -1 means that nothing is selected; the earlier type is kept then.
  if (combo_ && combo_->currentIndex() >= 0) type_ = combo_->currentIndex();
}

// The choice goes into the profile when the page is left, not at Finish, so the next wizard starts
// on it even if this one is cancelled later.
void LibraryTypePage::OnLeave() {
  SaveData();
  modwd::WriteProfileInt(profileKey_, type_);
}

int LibraryTypePage::Validate() {
  SaveData();
  return 0;
}

// ---- LibraryFilePage.

LibraryFilePage::LibraryFilePage(int pageId, int nameId, const LibraryItemKind& kind,
                                 int typePageId, int completionPageId, const QString& instruction,
                                 const QString& advice)
    : NamedWizPage(pageId, false, nameId),
      kind_(kind),
      typePageId_(typePageId),
      completionPageId_(completionPageId),
      instruction_(instruction),
      advice_(advice) {}

LibraryFilePage::~LibraryFilePage() = default;

bool LibraryFilePage::OnInitDialog() {
  AddText(instruction_);
  nameLabel_ = modwd::AddLabel(GetContentFrame(), ContentLayout(), kNameLabelId, QString());
  browse_ = modwd::AddButton(GetContentFrame(), ContentLayout(), kBrowseId,
                             QStringLiteral("Set File Name..."));
  if (!nameLabel_ || !browse_) return false;
  // ChooseFileName changes just the stored destination; SaveData must follow it to refresh the
  // shown name and the Next button.
  browse_->SetCommandSink([this](int) {
    ChooseFileName();
    SaveData();
  });
  AddText(advice_);
  ContentLayout()->addStretch(1);
  return true;
}

int LibraryFilePage::CurrentType() const {
  return modelwiz::ChosenType(*this, typePageId_, kind_);
}

// The order matters: TakeFolder settles the folder for the current type, ProposeName may build a
// path inside it, and SaveData then shows the outcome and sets the Next button.
void LibraryFilePage::OnEnter() {
  NamedWizPage::OnEnter();
  TakeFolder();
  ProposeName();
  SaveData();
}

void LibraryFilePage::TakeFolder() {
  folder_ = kind_.typeFolder(CurrentType());
  CreateFolderPath(folder_);
  // A name chosen for another type moves into this type's folder: an item
  // is only ever written where the library looks for its type.
  if (!destination_.isEmpty() && !IsPathInsideFolder(destination_, folder_)) {
    // The check may give back an empty path. The destination is then empty too, and SaveData
    // disables Next until another name is proposed or picked.
    const QString moved = CheckLibraryDestination(folder_ + GetFileName(destination_), folder_);
    destination_ = moved;
  }
}

void LibraryFilePage::Propose(const QString& baseName, const QString& extension) {
  // A destination that already exists wins, so returning to this page does not replace the user's
  // own choice with a proposal.
  if (!destination_.isEmpty()) return;
  const QString name = CleanLibraryItemName(baseName);
  if (name.isEmpty()) return;
  // Folder, name and extension are joined as they stand, so the folder text must end in a
  // separator and the extension must bring its dot: "Trees/" with "Red Oak" and ".qvm" gives
  // "Trees/Red Oak.qvm".
  destination_ = CheckLibraryDestination(folder_ + name + extension, folder_);
  // The mark tells Validate that no file dialog has asked about overwriting this name yet.
  proposed_ = !destination_.isEmpty();
}

bool LibraryFilePage::SetDestination(const QString& path) {
  // The folder is still empty if a destination is set before the page was first entered.
  if (folder_.isEmpty()) folder_ = kind_.typeFolder(CurrentType());
  const QString safe = CheckLibraryDestination(path, folder_);
  // A refused path leaves both the earlier destination and its proposed mark untouched.
  if (safe.isEmpty()) return false;
  destination_ = safe;
  proposed_ = false;
  return true;
}

// Here the page's state goes to the controls, not the other way: the label shows the bare name
// without its folder, and Next is enabled exactly when there is a destination.
void LibraryFilePage::SaveData() {
  if (nameLabel_)
    nameLabel_->SetText(destination_.isEmpty() ? QString() : FileBaseName(destination_));
  if (WizardDialog* wizard = GetWizard()) wizard->EnableNext(!destination_.isEmpty());
}

// Repeats until there is a usable destination or the user gives up. A path outside the folder
// brings a warning and then the dialog again. Cancelling keeps an earlier destination; with none,
// the user is asked about leaving the wizard, and declining brings the file dialog back.
void LibraryFilePage::ChooseFileName() {
  for (;;) {
    // The dialog works on a copy, so a path that is refused afterwards does not disturb the stored
    // destination.
    QString path = destination_;
    if (kind_.promptFile(path, folder_, this)) {
      if (SetDestination(path)) return;
      modelwiz::ShowBox(modwd::FormatText(modwd::Text(kind_.outsideFolderMessageId),
                                          {QDir::toNativeSeparators(folder_)}),
                        platform::kMbOk | platform::kMbIconWarning, nullptr);
      continue;
    }
    if (!destination_.isEmpty()) return;
    WizardDialog* wizard = GetWizard();
    if (!wizard || wizard->ConfirmCancel(modwd::kConfirmCancelId)) return;
  }
}

// Gives -1 to stay on the page, or else the id of the page to go to next.
int LibraryFilePage::Validate() {
  if (destination_.isEmpty()) return -1;
  // The destination must still lie where the type's items live.
  if (!IsPathInsideFolder(destination_, folder_)) return -1;
  // A proposed name that is already an item of the library is replaced
  // only when the user says so; a name picked in the file dialog was asked
  // about there.
  if (proposed_ && QFileInfo::exists(destination_)) {
    const QString question =
        modwd::FormatText(modwd::Text(modwd::kReplaceItemId), {FileBaseName(destination_)});
    if (modelwiz::ShowBox(question, platform::kMbYesNo | platform::kMbIconQuestion, this) !=
        platform::kIdYes)
      return -1;
    // Once the user has agreed, the same name is not asked about again when the page is passed a
    // second time.
    proposed_ = false;
  }
  // A plant goes to the information page first, and every other type straight to the completion
  // page. The completion pages repeat this choice in GetPrevPageId, so the two must change
  // together.
  if (CurrentType() != kind_.plantType) return completionPageId_;
  // The information page receives the file's base name as the common name before it is shown, so
  // "Red Oak.qvm" would suggest "Red Oak".
  if (auto* info = modelwiz::FindWizPage<PlantInfoWizPage>(*this, PlantInfoWizPage::kTemplateId))
    info->SetCommonName(FileBaseName(destination_));
  return PlantInfoWizPage::kTemplateId;
}

// ---- The model creation wizard.

ModelCreationWizPage1::ModelCreationWizPage1()
    : NamedWizPage(kTemplateId, true, modelwiz::kCreationNameId) {}

bool ModelCreationWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Model Creation Wizard"));
  AddText(QStringLiteral(
      "This wizard will help you create a custom 3D model in just a few easy steps."));
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

ModelCreationWizPage2::ModelCreationWizPage2()
    : LibraryTypePage(kTemplateId, modelwiz::kCreationNameId, "ModelCrWizardType",
                      modelwiz::ModelKind(),
                      QStringLiteral("Which type of object do you want to create?"),
                      QString::fromLatin1(modwd::kModelTypeExplanation)) {}

int ModelCreationWizPage2::Validate() {
  // The combo is read first, so that the questions below concern the type now shown.
  SaveData();
  const std::vector<Model*> models = modelwiz::CollectSelectionModels();
  auto ask = [this](int stringId) {
    return modelwiz::ShowBox(modwd::Text(stringId),
                             platform::kMbYesNo | platform::kMbIconQuestion,
                             this) == platform::kIdYes;
  };
  // The selection is searched, and the question put, just when the type differs. Both questions
  // can come up in turn; if both are answered with yes, the fountain stands because it is asked
  // last. The answers change the type but do not hold the user on the page.
  if (GetType() != kModelWaterfall && modelwiz::HasWaterfallWater(models) && ask(7190))
    SetType(kModelWaterfall);
  if (GetType() != kModelFountain && modelwiz::HasFountainWater(models) && ask(7191))
    SetType(kModelFountain);
  return 0;
}

// The two page ids tie the shared file page to this wizard: the first is the type page it reads,
// the second the page that follows for types other than plants.
ModelCreationWizPage3::ModelCreationWizPage3()
    : LibraryFilePage(kTemplateId, modelwiz::kCreationNameId, modelwiz::ModelKind(),
                      ModelCreationWizPage2::kTemplateId, ModelCreationWizPage4::kTemplateId,
                      QStringLiteral("Select a file name for the new model."),
                      QStringLiteral("Be sure to use a descriptive name. For example, when "
                                     "creating a plant, use the plant's common name.")) {}

// The delete option starts switched off unless the profile holds a nonzero value.
ModelCreationWizPage4::ModelCreationWizPage4()
    : NamedWizPage(kTemplateId, true, modelwiz::kCreationNameId),
      delete_(modwd::ProfileInt("ModelWizardDeleteOld", 0) != 0) {}

bool ModelCreationWizPage4::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Model Creation Wizard"));
  text_ = modwd::AddLabel(GetContentFrame(), ContentLayout(), kTextId, QString());
  if (!text_) return false;
  // The label is empty until OnEnter fills it, so room for several lines is reserved here.
  text_->setMinimumHeight(120);
  ContentLayout()->addStretch(1);
  deleteBox_ = new Checkbox();
  if (!deleteBox_->Create(GetContentFrame(), QRect(0, 0, 300, 20), kDeleteId,
                          QStringLiteral("Delete selected objects"))) {
    delete deleteBox_;
    deleteBox_ = nullptr;
    return false;
  }
  ContentLayout()->addWidget(deleteBox_);
  AddText(QStringLiteral(
      "Check this option if you want the wizard to automatically delete the currently "
      "selected objects from your landscape design."));
  // DDX with false writes the variable to the box, and with true it reads the box back, as
  // SaveData does.
  Checkbox::DDX(false, deleteBox_, delete_);
  deleteBox_->SetCommandSink([this](int) { SaveData(); });
  return true;
}

void ModelCreationWizPage4::SaveData() {
  if (deleteBox_) Checkbox::DDX(true, deleteBox_, delete_);
}

int ModelCreationWizPage4::Type() const {
  return modelwiz::ChosenType(*this, ModelCreationWizPage2::kTemplateId, modelwiz::ModelKind());
}

// The text is built anew at each entry, because the type may have changed since the last visit.
// The name is passed twice to serve up to two placeholders.
void ModelCreationWizPage4::OnEnter() {
  NamedWizPage::OnEnter();
  const QString name = ModelTypeName(Type()).toLower();
  if (text_) text_->SetText(modwd::FormatText(modwd::Text(6153), {name, name}));
}

// Retraces the branch taken by LibraryFilePage::Validate, so that Back from a plant returns to its
// information page.
int ModelCreationWizPage4::GetPrevPageId() {
  return Type() == kModelPlant ? PlantInfoWizPage::kTemplateId : ModelCreationWizPage3::kTemplateId;
}

// The box is read once more before saving. Without a destination nothing is saved and false is
// returned. The model list passed on is empty, unlike in the import, and the information page goes
// along for plants alone.
bool ModelCreationWizPage4::Finish() {
  SaveData();
  auto* files = modelwiz::FindWizPage<LibraryFilePage>(*this, ModelCreationWizPage3::kTemplateId);
  if (!files || files->GetDestination().isEmpty()) return false;
  const int type = Type();
  PlantInfoWizPage* info = type == kModelPlant ? modelwiz::FindWizPage<PlantInfoWizPage>(
                                                     *this, PlantInfoWizPage::kTemplateId)
                                               : nullptr;
  return SaveLibraryModel(type, files->GetDestination(), {}, nullptr, info, delete_, false,
                          GetWizard());
}

// ---- The model import wizard.

ModelWizPage1::ModelWizPage1() : NamedWizPage(kTemplateId, true, modelwiz::kImportNameId) {}

bool ModelWizPage1::OnInitDialog() {
  SetTitleText(QStringLiteral("Welcome to the Model Import Wizard"));
  // The photo edition also takes the program's own models, made with the
  // full edition's Model Creation Wizard.
  QLabel* intro = AddText(modwd::Text(IsPhotoEdition() ? 3524 : 3523));
  // A plain QLabel has no control id of its own, so the number is attached as a property.
  intro->setProperty("controlId", 2241);
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral("To get started, click Next."));
  return true;
}

ModelWizPage2::ModelWizPage2()
    : LibraryTypePage(kTemplateId, modelwiz::kImportNameId, "ModelWizardType",
                      modelwiz::ModelKind(),
                      QStringLiteral("Which type of object do you want to import?"),
                      QString::fromLatin1(modwd::kModelTypeExplanation)) {}

// The import has no water checks.
int ModelWizPage2::Validate() { return WizardPage::Validate(); }

ModelWizPage3::ModelWizPage3() : NamedWizPage(kTemplateId, false, modelwiz::kImportNameId) {}

ModelWizPage3::~ModelWizPage3() {
  // The preview counts its model: it lets go before the model goes.
  if (preview_) preview_->SetModel(nullptr);
}

bool ModelWizPage3::OnInitDialog() {
  SetTitleText(QStringLiteral("Select Model File"));
  AddText(QStringLiteral("The model you have selected is shown below."));
  nameLabel_ = modwd::AddLabel(GetContentFrame(), ContentLayout(), kNameLabelId, QString());
  preview_ = new CameraWindow();
  // If the label is missing, the preview is not created at all and still has no parent; deleting
  // it here covers that case as well as a failed Create.
  if (!nameLabel_ || !preview_->Create(GetContentFrame(), QRect(0, 0, 280, 200), kPreviewId)) {
    delete preview_;
    preview_ = nullptr;
    return false;
  }
  preview_->setMinimumSize(280, 200);
  ContentLayout()->addWidget(preview_, 1);
  // A click on the picture does the same as the button below. Neither needs to know whether the
  // user cancelled, hence the null argument.
  preview_->SetCommandSink([this](int) { ChooseModel(nullptr); });
  browse_ = modwd::AddButton(GetContentFrame(), ContentLayout(), kBrowseId,
                             QStringLiteral("Select Model..."));
  if (!browse_) return false;
  browse_->SetCommandSink([this](int) { ChooseModel(nullptr); });
  AddText(QStringLiteral(
      "Note: If the model uses textures, the textures must be in JPG, TGA, BMP, or PNG "
      "format."));
  return true;
}

// Sets the camera so that the model's bounds fit the preview at its present pixel size. The bounds
// follow the root matrix, so this has to run again after each change to it. The rotation page
// calls it for both previews. Without settings the view angle is 60 degrees, about 1.05 radians.
void ModelWizPage3::FramePreview(Model& model, CameraWindow& preview) {
  const QSize size = preview.RenderSize();
  const Settings* settings = GetSettings();
  const float fov = (settings ? settings->perspFov : 60.0f) * kDegreesToRadians;
  Point3 eye;
  Point3 target;
  FitBoxInView(model.GetBounds(true), ScreenRect(0, 0, size.width(), size.height()), fov, 0.0f, eye,
               target);
  preview.SetCamera(eye, target, Point3(0, 1, 0));
}

// Nothing is changed until the conversion has succeeded, so a file that fails leaves the earlier
// model, path and picture in place.
bool ModelWizPage3::LoadSource(const QString& path) {
  std::shared_ptr<Model> model(modelwiz::ConvertImportModel(path, this));
  if (!model) return false;
  // The preview works with a raw pointer, so it must switch to the new model before the assignment
  // below drops what may be the last reference to the old one.
  if (preview_) preview_->SetModel(model.get());
  model_ = std::move(model);
  source_ = path;
  if (nameLabel_) nameLabel_->SetText(path);
  if (preview_) FramePreview(*model_, *preview_);
  return true;
}

// False has two meanings, which the optional flag tells apart: the user closed the dialog, or the
// chosen file could not be converted. OnEnter needs the difference to decide whether to ask about
// leaving.
bool ModelWizPage3::ChooseModel(bool* cancelled) {
  if (cancelled) *cancelled = false;
  QString path = source_;
  if (!PromptOpenModel(source_, path, this, true)) {
    if (cancelled) *cancelled = true;
    return false;
  }
  return LoadSource(path);
}

void ModelWizPage3::OnEnter() {
  NamedWizPage::OnEnter();
  // The dialog opens by itself as long as no file has been loaded; later visits keep the model and
  // leave changes to the button.
  if (!source_.isEmpty()) return;
  for (;;) {
    bool cancelled = false;
    if (ChooseModel(&cancelled)) return;
    if (!cancelled) continue;  // a failed conversion: another file at once
    WizardDialog* wizard = GetWizard();
    // Declining to cancel starts the loop again with the file dialog. A confirmed cancel, or the
    // lack of a wizard, ends it without a model.
    if (!wizard || wizard->ConfirmCancel(modwd::kConfirmCancelId)) return;
  }
}

// Next is refused until a model has been loaded.
int ModelWizPage3::Validate() { return model_ ? 0 : -1; }

ModelWizPage4::ModelWizPage4() : NamedWizPage(kTemplateId, false, modelwiz::kImportNameId) {}

ModelWizPage4::~ModelWizPage4() {
  // The body of a destructor runs before the members are destroyed, so the model is still alive
  // while the preview lets go of it.
  if (preview_) preview_->SetModel(nullptr);
}

bool ModelWizPage4::OnInitDialog() {
  SetTitleText(QStringLiteral("Change Rotation and Size"));
  AddText(QStringLiteral(
      "If needed, change the rotation angles so the front of your model is facing you. You can "
      "also change the size if desired."));
  auto* row = new QHBoxLayout();
  ContentLayout()->addLayout(row, 1);
  auto* frame = new QGroupBox(GetContentFrame());
  frame->setProperty("controlId", 3172);
  auto* frameLayout = new QVBoxLayout(frame);
  preview_ = new CameraWindow();
  if (!preview_->Create(frame, QRect(0, 0, 220, 200), kPreviewId)) {
    delete preview_;
    preview_ = nullptr;
    return false;
  }
  preview_->setMinimumSize(200, 180);
  frameLayout->addWidget(preview_);
  row->addWidget(frame, 1);

  auto* fields = new QVBoxLayout();
  row->addLayout(fields);
  // Captions, control ids, edits and texts are parallel arrays indexed by Field, so a change to
  // the order of the fields must be made in all of them.
  static const char* const kCaptions[kFieldCount] = {
      "X:", "Y:", "Z:", "Width:", "Height:", "Depth:"};
  // Builds one framed group of three fields, beginning at the given one: kRotX gives the three
  // angles and kWidth the three sizes. False means that a field could not be created, and it ends
  // the setup of the page.
  auto group = [&](int id, const QString& caption, int first) {
    auto* box = new QGroupBox(caption, GetContentFrame());
    box->setProperty("controlId", id);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < 3; ++i) {
      const int field = first + i;
      grid->addWidget(new QLabel(QString::fromLatin1(kCaptions[field]), box), i, 0);
      auto* edit = new Edit();
      if (!edit->Create(box, QRect(0, 0, 90, 20), kFieldIds[field], QString())) {
        delete edit;
        return false;
      }
      edit->setFixedWidth(90);
      // The page watches each field for Enter and Tab; see eventFilter.
      edit->installEventFilter(this);
      // The field number is captured by value, because the handler runs long after this loop has
      // ended.
      edit->SetNotifySink([this, field](int, int code) {
        // Values are taken up when the field loses the focus, so a half-typed number does not
        // resize the model.
        if (code != Edit::kKillFocus) return;
        if (field <= kRotZ)
          OnRotationKillFocus();
        else if (field == kWidth)
          OnWidthKillFocus();
        else if (field == kHeight)
          OnHeightKillFocus();
        else
          OnDepthKillFocus();
      });
      grid->addWidget(edit, i, 1);
      edits_[field] = edit;
    }
    fields->addWidget(box);
    return true;
  };
  if (!group(3228, QStringLiteral("Rotation"), kRotX) ||
      !group(3291, QStringLiteral("Size"), kWidth))
    return false;
  scaleBox_ = new Checkbox();
  if (!scaleBox_->Create(GetContentFrame(), QRect(0, 0, 150, 20), kScaleEvenlyId,
                         QStringLiteral("Scale evenly"))) {
    delete scaleBox_;
    scaleBox_ = nullptr;
    return false;
  }
  fields->addWidget(scaleBox_);
  fields->addStretch(1);
  scaleBox_->SetCommandSink([this](int) { OnScaleEvenly(); });
  WriteControls();
  return true;
}

int ModelWizPage4::Type() const {
  return modelwiz::ChosenType(*this, ModelWizPage2::kTemplateId, modelwiz::ModelKind());
}

// The page's state is texts_ and scaleEvenly_. This copies it to the controls, and ReadControls
// takes it back.
void ModelWizPage4::WriteControls() {
  for (int i = 0; i < kFieldCount; ++i) {
    if (edits_[i]) edits_[i]->setText(texts_[i]);
  }
  if (scaleBox_) Checkbox::DDX(false, scaleBox_, scaleEvenly_);
}

void ModelWizPage4::ReadControls() {
  for (int i = 0; i < kFieldCount; ++i) {
    if (edits_[i]) texts_[i] = edits_[i]->text();
  }
  if (scaleBox_) Checkbox::DDX(true, scaleBox_, scaleEvenly_);
  // Reading the controls also applies them: SaveData puts the new matrix on the model and reframes
  // the previews.
  SaveData();
}

// Works from the stored texts and not from the fields, so ReadControls must have run after an
// edit. Finish on the last page calls it too. The root matrix is replaced, not multiplied, so
// repeated calls do not add up.
void ModelWizPage4::ApplyTransform(Model& model) const {
  const Point3 degrees(ParseValue(ValueKind::Angle, texts_[kRotX]),
                       ParseValue(ValueKind::Angle, texts_[kRotY]),
                       ParseValue(ValueKind::Angle, texts_[kRotZ]));
  const Point3 size(ParseValue(ValueKind::Length, texts_[kWidth]),
                    ParseValue(ValueKind::Length, texts_[kHeight]),
                    ParseValue(ValueKind::Length, texts_[kDepth]));
  // The reference is the size of the turned but unscaled model. With a reference width of 40 and
  // 60 in the field, the X scale is 60 / 40 = 1.5.
  const Point3 scale(size.x / reference_.x, size.y / reference_.y, size.z / reference_.z);
  Matrix4 matrix = modelwiz::RotationScaleMatrix(degrees, scale);
  if (modwd::IsWallType(Type())) {
    // A wall model's back ends 1 inch in front of the wall, measured on the
    // model as it is turned and sized.
    model.SetRootMatrix(matrix);
    const BoundingBox box = model.GetBounds(true);
    // With the back at z = 5 the shift is -5 - 1 = -6, which leaves it at z = -1. The measuring
    // needs the matrix already on the model, which is why it is set once before and once after.
    matrix.AddTranslationXYZ(0.0f, 0.0f, -box.max.z - 1.0f);
  }
  model.SetRootMatrix(matrix);
}

void ModelWizPage4::SaveData() {
  if (!model_) return;
  ApplyTransform(*model_);
  if (preview_) ModelWizPage3::FramePreview(*model_, *preview_);
  // The file page shows the same shared model, so its camera must be refitted too when the size
  // changes.
  if (auto* source = modelwiz::FindWizPage<ModelWizPage3>(*this, ModelWizPage3::kTemplateId)) {
    if (source->GetPreview()) ModelWizPage3::FramePreview(*model_, *source->GetPreview());
  }
}

void ModelWizPage4::OnEnter() {
  NamedWizPage::OnEnter();
  auto* source = modelwiz::FindWizPage<ModelWizPage3>(*this, ModelWizPage3::kTemplateId);
  const std::shared_ptr<Model> model = source ? source->GetModel() : nullptr;
  // A different model starts the fields afresh, while returning with the same one keeps the
  // rotation and size entered before. Comparing pointers is reliable because model_ keeps its
  // model alive, so the address cannot be reused.
  if (model && model != model_) {
    // As in LoadSource, the preview changes over before the old model may be released.
    if (preview_) preview_->SetModel(model.get());
    model_ = model;
    // The root matrix is reset before measuring, so that the reference and the first size texts
    // show the model without any earlier turning or scaling.
    model_->SetRootMatrix(Matrix4());
    reference_ = modwd::AtLeastOne(modwd::BoxSize(model_->GetBounds(true)));
    for (int i = kRotX; i <= kRotZ; ++i) texts_[i] = modwd::AngleText(0.0f);
    texts_[kWidth] = modwd::LengthText(reference_.x);
    texts_[kHeight] = modwd::LengthText(reference_.y);
    texts_[kDepth] = modwd::LengthText(reference_.z);
    WriteControls();
    SaveData();
  }
  if (preview_) preview_->update();
}

void ModelWizPage4::OnLeave() { ReadControls(); }

// Cleans the angles, then works out anew how the wanted size relates to the turned model. A model
// 40 wide, 80 high and 20 deep that is turned 90 degrees about Y measures 20, 80 and 40. If the
// fields still say 40, 80 and 20, the factors become 2, 1 and 0.5.
void ModelWizPage4::OnRotationKillFocus() {
  Point3 degrees;
  float* const angles[3] = {&degrees.x, &degrees.y, &degrees.z};
  for (int i = kRotX; i <= kRotZ; ++i) {
    if (!edits_[i]) continue;
    *angles[i] =
        modwd::Clamp(ParseValue(ValueKind::Angle, edits_[i]->text()), -kMaxAngle, kMaxAngle);
    edits_[i]->setText(modwd::AngleText(*angles[i]));
  }
  if (model_ && edits_[kWidth] && edits_[kHeight] && edits_[kDepth]) {
    const Point3 size(ParseValue(ValueKind::Length, edits_[kWidth]->text()),
                      ParseValue(ValueKind::Length, edits_[kHeight]->text()),
                      ParseValue(ValueKind::Length, edits_[kDepth]->text()));
    const Matrix4 rotation = modelwiz::RotationScaleMatrix(degrees, Point3(1, 1, 1));
    // The rotation goes on alone first, since the reference has to be measured without any scale.
    model_->SetRootMatrix(rotation);
    const Point3 reference = modwd::AtLeastOne(modwd::BoxSize(model_->GetBounds(true)));
    reference_ = reference;
    model_->SetRootMatrix(rotation * Matrix4::Scaling(size.x / reference.x, size.y / reference.y,
                                                      size.z / reference.z));
    // The sizes are measured again on the scaled model, so the fields show what it really takes up
    // and not just what was asked for.
    const Point3 result = modwd::BoxSize(model_->GetBounds(true));
    edits_[kWidth]->setText(modwd::LengthText(result.x));
    if (scaleEvenly_) {
      // With even scaling the width alone sets the factor. A reference of 20, 80 and 40 with a
      // resulting width of 40 gives the factor 2, hence a height of 160 and a depth of 80.
      const float factor = result.x / reference.x;
      edits_[kHeight]->setText(modwd::LengthText(reference.y * factor));
      edits_[kDepth]->setText(modwd::LengthText(reference.z * factor));
    } else {
      edits_[kHeight]->setText(modwd::LengthText(result.y));
      edits_[kDepth]->setText(modwd::LengthText(result.z));
    }
  }
  // Stores the texts and applies the final transform, which replaces the matrices set above for
  // measuring.
  ReadControls();
}

// Returns the new size, or 0 when there is nothing to do. That works as a signal just as long as
// kMinSize is above zero.
float ModelWizPage4::ReadSizeField(Field field) {
  Edit* edit = edits_[field];
  if (!edit) return 0.0f;
  const float value = modwd::Clamp(ParseValue(ValueKind::Length, edit->text()), kMinSize, kMaxSize);
  const QString text = modwd::LengthText(value);
  // The field always shows the cleaned value; only a change is acted on.
  edit->setText(text);
  // Both sides are formatted texts, so the same length typed in another notation counts as no
  // change.
  if (text.compare(texts_[field], Qt::CaseInsensitive) == 0) return 0.0f;
  return value;
}

void ModelWizPage4::OnSizeKillFocus(Field field) {
  const float value = ReadSizeField(field);
  if (value == 0.0f) return;
  if (scaleEvenly_) {
    const float references[3] = {reference_.x, reference_.y, reference_.z};
    // The factor is taken against the reference and not against the fields, so rounding in the
    // shown texts does not build up. With a reference of 40, 80 and 20, a width of 60 gives 1.5,
    // and so a height of 120 and a depth of 30.
    const float factor = value / references[field - kWidth];
    for (int other = kWidth; other <= kDepth; ++other) {
      if (other != field && edits_[other])
        edits_[other]->setText(modwd::LengthText(references[other - kWidth] * factor));
    }
  }
  ReadControls();
}

void ModelWizPage4::OnWidthKillFocus() { OnSizeKillFocus(kWidth); }
void ModelWizPage4::OnHeightKillFocus() { OnSizeKillFocus(kHeight); }
void ModelWizPage4::OnDepthKillFocus() { OnSizeKillFocus(kDepth); }

void ModelWizPage4::OnScaleEvenly() {
  ReadControls();
  if (scaleEvenly_) OnWidthKillFocus();
}

bool ModelWizPage4::eventFilter(QObject* watched, QEvent* event) {
  // Enter or Tab in a field first takes the focus to the page, so that the
  // field runs its leave handler.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
      for (Edit* edit : edits_) {
        if (edit == watched && edit->hasFocus()) {
          setFocus();
          break;
        }
      }
    }
  }
  // The key is not swallowed here; it goes on to the base class after the focus has moved.
  return NamedWizPage::eventFilter(watched, event);
}

ModelWizPage5::ModelWizPage5()
    : LibraryFilePage(kTemplateId, modelwiz::kImportNameId, modelwiz::ModelKind(),
                      ModelWizPage2::kTemplateId, ModelWizPage6::kTemplateId,
                      QStringLiteral("Set the destination file name. The imported model will be "
                                     "saved to this file."),
                      QStringLiteral("Be sure to use a descriptive name. For example, when "
                                     "importing a plant, use the plant's common name.")) {}

// The source's base name is offered with the program's own extension, whatever the source had:
// "oak.skp" is proposed as "oak.qvm" in the folder of the chosen type.
void ModelWizPage5::ProposeName() {
  if (auto* source = modelwiz::FindWizPage<ModelWizPage3>(*this, ModelWizPage3::kTemplateId))
    Propose(FileBaseName(source->GetSource()), QStringLiteral(".qvm"));
}

ModelWizPage6::ModelWizPage6() : NamedWizPage(kTemplateId, true, modelwiz::kImportNameId) {}

bool ModelWizPage6::OnInitDialog() {
  SetTitleText(QStringLiteral("Completing the Model Import Wizard"));
  text_ = modwd::AddLabel(GetContentFrame(), ContentLayout(), kTextId, QString());
  if (!text_) return false;
  text_->setMinimumHeight(120);
  ContentLayout()->addStretch(1);
  AddText(QStringLiteral(
      "Note: This wizard will make a copy of your model and any associated textures. If you "
      "change the original, you can re-import it using this wizard."));
  return true;
}

int ModelWizPage6::Type() const {
  return modelwiz::ChosenType(*this, ModelWizPage2::kTemplateId, modelwiz::ModelKind());
}

void ModelWizPage6::OnEnter() {
  NamedWizPage::OnEnter();
  const QString name = ModelTypeName(Type()).toLower();
  if (text_) text_->SetText(modwd::FormatText(modwd::Text(6135), {name, name}));
}

// Mirrors the plant branch of the file page, as in the creation wizard.
int ModelWizPage6::GetPrevPageId() {
  return Type() == kModelPlant ? PlantInfoWizPage::kTemplateId : ModelWizPage5::kTemplateId;
}

bool ModelWizPage6::Finish() {
  auto* source = modelwiz::FindWizPage<ModelWizPage3>(*this, ModelWizPage3::kTemplateId);
  auto* transform = modelwiz::FindWizPage<ModelWizPage4>(*this, ModelWizPage4::kTemplateId);
  auto* files = modelwiz::FindWizPage<LibraryFilePage>(*this, ModelWizPage5::kTemplateId);
  // A model and a destination are required. The rotation page is optional: without it the model is
  // saved with the root matrix it has.
  if (!source || !source->GetModel() || !files || files->GetDestination().isEmpty()) return false;
  const int type = Type();
  Model& model = *source->GetModel();
  if (transform) transform->ApplyTransform(model);
  Part* root = model.RootPart();
  // The matrix is copied before baking, because the undo after a failed save needs exactly what
  // was baked in. A model without a root part gives the default matrix.
  const Matrix4 baked = root ? root->GetMatrix() : Matrix4();
  model.BakeTransforms(true);
  PlantInfoWizPage* info = type == kModelPlant ? modelwiz::FindWizPage<PlantInfoWizPage>(
                                                     *this, PlantInfoWizPage::kTemplateId)
                                               : nullptr;
  if (SaveLibraryModel(type, files->GetDestination(), {&model}, nullptr, info, false, true,
                       GetWizard()))
    return true;
  // The wizard stays open: the rotation and size come out of the model
  // again, so that another Finish does not turn and size it twice.
  Matrix4 undo = baked;
  // Baking the inverse cancels the first bake: a width that was doubled is now halved. This needs
  // a matrix that can be inverted, so no scale factor may be zero.
  undo.Invert();
  model.SetRootMatrix(undo);
  model.BakeTransforms(true);
  // The chosen rotation and size return as a root matrix, so the model is again in the state it
  // had before the bake.
  if (transform) transform->ApplyTransform(model);
  return false;
}

// ---- Registration.

void RegisterModelWizardPages() {
  // Wraps a maker of one page class in the general factory form. Each call of the factory makes a
  // new page, which the caller owns, and the Object argument is not used.
  auto add = [](const char* name, auto make) {
    wizardpages::RegisterPage(QString::fromLatin1(name),
                              [make](Object*) -> std::unique_ptr<WizardPage> { return make(); });
  };
  // The strings are the keys under which the pages are registered, so renaming one also affects
  // whoever asks for the page by that name.
  add("ModelCreationWizPage1", [] { return std::make_unique<ModelCreationWizPage1>(); });
  add("ModelCreationWizPage2", [] { return std::make_unique<ModelCreationWizPage2>(); });
  add("ModelCreationWizPage3", [] { return std::make_unique<ModelCreationWizPage3>(); });
  add("ModelCreationWizPage4", [] { return std::make_unique<ModelCreationWizPage4>(); });
  add("ModelWizPage1", [] { return std::make_unique<ModelWizPage1>(); });
  add("ModelWizPage2", [] { return std::make_unique<ModelWizPage2>(); });
  add("ModelWizPage3", [] { return std::make_unique<ModelWizPage3>(); });
  add("ModelWizPage4", [] { return std::make_unique<ModelWizPage4>(); });
  add("ModelWizPage5", [] { return std::make_unique<ModelWizPage5>(); });
  add("ModelWizPage6", [] { return std::make_unique<ModelWizPage6>(); });
  // The picture pages are registered along with these, so one call covers both sets.
  RegisterPictureWizardPages();
}
