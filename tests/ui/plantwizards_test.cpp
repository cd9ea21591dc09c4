// The plant creation wizard over a design with one plant: its menu item
// live once its pages are registered, the file name proposed for 3-D and
// picture plants, the file dialog kept to the plant library, the question
// before replacing a plant, and Finish making the library plant whose
// information file describes it, deleting the plant when asked; in the
// photo edition, a plant picture made from the selected photo plant.

#include "ui/plantwizards.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <memory>
#include <vector>

#include "app/filedialogs.h"
#include "app/wizardlaunch.h"
#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "core/sceneobjectlist.h"
#include "objects/photo/photoplant.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "photo/photofakes.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/scenecmdfixture.h"
#include "support/scopededition.h"
#include "support/stubaccessorymodels.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/newlibitem.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/wizardpages.h"
#include "util/paths.h"

namespace {

const QString kMaple = QStringLiteral("data\\plant\\Maple.qvm");          // with information
const QString kBirch = QStringLiteral("data\\plant_picture\\Birch.png");  // a picture plant

// Real models of the plant files: a 10 x 36 x 10 quad standing on the
// origin, placed by the plant's root matrix.
class QuadModels : public StubAccessoryModels {
 public:
  // Each call builds a new model and keeps it in models_, so the returned pointer stays valid for
  // as long as this object lives. When the vector grows it moves the owning pointers, not the
  // models themselves.
  Model* TakeModel(const QString& path, bool) override {
    models_.push_back(std::make_unique<Model>(path));
    Model& model = *models_.back();
    model.MakeEmpty();
    // The lower edge lies at height 0 and z -5, the upper one at height 36 and z 5. The leaning
    // quad thus fills a box 10 wide, 36 high and 10 deep with just four corners.
    const Vertex vertices[4] = {{-5, 0, -5, 0, 1, 0, 0, 0},
                                {5, 0, -5, 0, 1, 0, 1, 0},
                                {5, 36, 5, 0, 1, 0, 1, 1},
                                {-5, 36, 5, 0, 1, 0, 0, 1}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto* part = new Part(QStringLiteral("leaves"), &model);
    part->AddMesh(new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr));
    model.RootPart()->AddChild(part);
    return &model;
  }
  // The model was constructed with its path as its name, so the name serves as the file name.
  QString GetFileName(Model& model) override { return model.GetName(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { model.SetRootMatrix(root); }
  Matrix4 GetRootMatrix(Model& model) override { return model.RootPart()->GetMatrix(); }
  BoundingBox GetBounds(Model& model, bool exact) override { return model.GetBounds(exact); }

 private:
  std::vector<std::unique_ptr<Model>> models_;
};

// Keeps the default model of plants and the default picture of photo
// plants and puts them back.
class KeptPlantDefault {
 public:
  // Finish changes these class-wide defaults, which outlive a single test. They are read here and
  // written back by the destructor; a value that is missing is read as an empty string and put
  // back as one.
  KeptPlantDefault()
      : value_(Plant::ClassPropList().GetString(Plant::kPropModel, QString())),
        photoValue_(PhotoPlant::ClassPropList().GetString(PhotoShape::kPropTexture, QString())) {}
  ~KeptPlantDefault() {
    Plant::ClassPropList().SetValue(Plant::kPropModel, value_);
    PhotoPlant::ClassPropList().SetValue(PhotoShape::kPropTexture, photoValue_);
  }

 private:
  QString value_;
  QString photoValue_;
};

// Message boxes and file dialogs are replaced by handlers that record what was asked and answer
// from the queues answers and picks. A test puts a plant into the scene with NewPlant, makes the
// wizard with Build, then drives it through its Next, Back and Finish handlers, filling the queues
// just before the step that will ask.
class PlantWizardTest : public SceneCommandTest {
 protected:
  PlantWizardTest() {
    // Both kinds of plant and both add-plant tools are registered along with the move tool, since
    // Finish is expected to switch from the move tool to the add tool of the plant's kind.
    StartScene({GetCreatorPlant(), GetCreatorPhotoPlant(), &moveTool, &addPlantTool,
                &addPhotoPlantTool});
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      // With no answer queued the reply is No, so an unexpected question does not replace
      // anything, and its text is still found in boxes.
      return answers.empty() ? platform::kIdNo : TakeAnswer();
    });
    previousDialogs_ = SetFileDialogRunner([this](const FileDialogRequest& request) {
      dialogFolders.append(request.folder);
      FileDialogAnswer answer;
      if (!picks.empty()) {
        answer.path = picks.front();
        // An empty path in the queue stands for a cancelled dialog; a path with text counts as
        // accepted.
        answer.accepted = !answer.path.isEmpty();
        picks.erase(picks.begin());
      }
      return answer;
    });
    // The plant defaults are shared by the whole process, so they are emptied before the test and
    // again in TearDown.
    GetPlantDefaults().Clear();
  }
  // Gives the wizard real files to work on: an information file with a single row for the maple,
  // and a small picture for the birch. The birch has no row, so it is the case of a plant without
  // information.
  void SetUp() override {
    const QString path = app.programFolder + "data/plant/plants.inf";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::EncodeText(
        QStringLiteral("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
                       "Maple.qvm\tTrees\tAcer rubrum\t3,4,5\t20\t480\r\n"),
        platform::TextEncoding::kUtf16LeBom));
    // Closed before loading, so that the whole text is on disk when LoadFile reads it.
    file.close();
    ASSERT_TRUE(info.LoadFile("data\\plant\\plants.inf"));
    // The global now points at a member of this fixture, so TearDown has to put the previous
    // pointer back before the member is gone.
    previousInfo_ = SetPlantResourceInfo(&info);
    const QString birch = app.programFolder + "data/plant_picture/Birch.png";
    QDir().mkpath(QFileInfo(birch).path());
    QImage picture(8, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(30, 140, 40, 255));
    ASSERT_TRUE(picture.save(birch));
  }
  // The wizard goes before the pages, because it was given references to pages that the vector
  // owns. The handlers hold this fixture's address and are replaced before it is destroyed.
  void TearDown() override {
    wizard.reset();
    pages.clear();
    SetPlantResourceInfo(previousInfo_);
    SetFileDialogRunner(previousDialogs_);
    platform::SetMessageBoxHandler(previousBoxes_);
    GetPlantDefaults().Clear();
    SceneCommandTest::TearDown();
  }

  // The queue must not be empty; the message box handler checks that before it calls this.
  int TakeAnswer() {
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  // The new plant is selected in addition to what was selected before. A test that needs it as the
  // sole selection must deselect the others itself.
  Plant* NewPlant(const QString& model) {
    auto* plant = static_cast<Plant*>(table.CreateControl(kClassPlant));
    plant->Setup(model, Point3(120, 0, -40), 0.0f);
    scene->AddObject(*plant, true);
    plant->Select(true);
    return plant;
  }

  // The wizard's four pages from the registry, over the plant; started.
  void Build(Object* plant) {
    wizardpages::RegisterWizardPages();
    const WizardCommands::WizardInfo* info =
        WizardCommands::FindWizard(plantwizard::kWizardCommand);
    ASSERT_NE(info, nullptr);
    wizard = std::make_unique<WizardDialog>(WizardDialog::kTemplateId, nullptr, info->helpTopic,
                                            info->picture);
    for (const WizardCommands::WizardPageInfo& page : info->pages) {
      // A page that does not take the plant is given null. The vector keeps the page alive, as the
      // wizard receives a reference.
      pages.push_back(
          wizardpages::MakePage(QLatin1String(page.className), page.takesPlant ? plant : nullptr));
      ASSERT_NE(pages.back(), nullptr) << page.className;
      wizard->AddPage(*pages.back(), page.step);
    }
    // Started once all pages have been added, so the first page has the later ones to move on to.
    wizard->Start();
  }
  // These three accessors rely on the order in the registry: 0 is the welcome page, then the file,
  // the information and the last page. The casts are unchecked, so a page added or moved there
  // needs new indexes here.
  PlantCreationWizPage2& FilePage() { return *static_cast<PlantCreationWizPage2*>(pages[1].get()); }
  PlantInfoWizPage& InfoPage() { return *static_cast<PlantInfoWizPage*>(pages[2].get()); }
  PlantCreationWizPage3& LastPage() { return *static_cast<PlantCreationWizPage3*>(pages[3].get()); }
  // Returns 0 when the wizard has no current page, so a failed comparison prints a number and does
  // not follow a null pointer.
  int Current() const { return wizard->CurrentPage() ? wizard->CurrentPage()->GetPageId() : 0; }
  // The rest is appended as it stands, without adding a separator.
  QString Custom(const QString& rest) const { return app.CustomDataFolder() + rest; }

  TestToolCreator moveTool{kClassMoveTool};
  TestToolCreator addPlantTool{kClassAddPlantTool};
  TestToolCreator addPhotoPlantTool{kClassAddPhotoPlantTool};
  QuadModels models;
  ResourceInfo info;
  QStringList boxes;
  std::vector<int> answers;
  std::vector<QString> picks;  // the file dialog's answers; empty: cancelled
  QStringList dialogFolders;
  std::vector<std::unique_ptr<WizardPage>> pages;
  // Declared after the pages, and so destroyed before them, even if TearDown has not reset it.
  std::unique_ptr<WizardDialog> wizard;
  // Built before the constructor body, so the defaults are saved before a test can change them.
  KeptPlantDefault keptDefault;

 private:
  platform::MessageBoxHandler previousBoxes_;
  FileDialogRunner previousDialogs_;
  ResourceInfo* previousInfo_ = nullptr;
};

TEST_F(PlantWizardTest, TheMenuItemIsLiveOnceThePagesAreRegistered) {
  // The plant stays selected throughout, so the missing factory alone turns the item off in the
  // first check.
  NewPlant(kMaple);
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(nullptr);
  EXPECT_FALSE(WizardCommands::IsAvailable(plantwizard::kWizardCommand));
  wizardpages::RegisterWizardPages();
  EXPECT_TRUE(WizardCommands::IsAvailable(plantwizard::kWizardCommand));
  wizardpages::RemoveWizardFactory();
  // Whatever factory was set before goes back, so that later tests find the state they would have
  // had without this one.
  WizardCommands::SetWizardFactory(previous);
  // The pages that take the plant are not made without one.
  EXPECT_EQ(wizardpages::MakePage("PlantCreationWizPage2", nullptr), nullptr);
  // The information page can do without a plant; it then works on the stored defaults instead of a
  // plant's own information.
  auto fromScratch = wizardpages::MakePage("PlantInfoWizPage", nullptr);
  ASSERT_NE(fromScratch, nullptr);
  EXPECT_TRUE(static_cast<PlantInfoWizPage&>(*fromScratch).StoresDefaults());
}

TEST_F(PlantWizardTest, ProposesThePlantsNameInTheLibraryFolderOfItsKind) {
  const struct {
    QString model;
    bool modelKind;
    QString destination;
  } cases[] = {
      {kMaple, true, Custom("plant/Custom/Maple.qvm")},
      {kBirch, false, Custom("plant_picture/Custom/Birch.tga")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model.toStdString());
    PlantCreationWizPage2 page(NewPlant(c.model));
    EXPECT_EQ(page.IsModelKind(), c.modelKind);
    EXPECT_EQ(page.GetDestination(), c.destination);
    // A proposed name does not count as chosen by the user, which is what lets Next ask before
    // replacing a file of that name.
    EXPECT_FALSE(page.WasChosen());
    // The folder is made for the file dialog to start in.
    EXPECT_TRUE(QFileInfo(page.GetLibraryFolder()).isDir());
  }
}

TEST_F(PlantWizardTest, WalksThroughItsPagesCarryingTheNameAndThePlantsInformation) {
  Build(NewPlant(kMaple));
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Plant Creation Wizard"));
  EXPECT_EQ(pages[0]->GetTitle()->text(), QStringLiteral("Welcome to the Plant Creation Wizard"));
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantCreationWizPage2::kTemplateId);
  EXPECT_EQ(FilePage().GetFileNameLabel()->GetText(), QStringLiteral("Maple"));
  // Next is live straight away, because the proposed name already gives the page a destination.
  EXPECT_TRUE(wizard->GetButton(WizardDialog::kNextId)->isEnabled());
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantInfoWizPage::kTemplateId);
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Plant Creation Wizard"));
  // The common name is the one from the file page, while the botanical name, zones, age and height
  // come from the maple's row in plants.inf.
  EXPECT_EQ(InfoPage().GetCommonName(), QStringLiteral("Maple"));
  EXPECT_EQ(InfoPage().GetCommonNameLabel()->GetText(), QStringLiteral("Maple"));
  EXPECT_EQ(InfoPage().GetBotanicalName(), QStringLiteral("Acer rubrum"));
  EXPECT_EQ(InfoPage().GetZonesText(), QStringLiteral("3,4,5"));
  // 20 years times 12 months.
  EXPECT_FLOAT_EQ(InfoPage().GetMatureAgeMonths(), 240.0f);
  EXPECT_FLOAT_EQ(InfoPage().GetMatureHeightInches(), 480.0f);
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantCreationWizPage3::kTemplateId);
  // isVisibleTo asks about the button relative to the wizard, so the answer does not depend on the
  // wizard itself being on the screen.
  EXPECT_TRUE(wizard->GetButton(WizardDialog::kFinishId)->isVisibleTo(wizard.get()));
  // Two steps back lead from the last page over the information page to the file page.
  wizard->OnBack();
  wizard->OnBack();
  EXPECT_EQ(Current(), PlantCreationWizPage2::kTemplateId);
}

TEST_F(PlantWizardTest, TheFileDialogIsKeptToThePlantLibrary) {
  Build(NewPlant(kBirch));
  wizard->OnNext();
  PlantCreationWizPage2& page = FilePage();
  const QString folder = Custom("plant_picture/Custom/");
  // Elsewhere first: told where it must go, and asked again.
  picks = {app.documentsFolder + "Maple.png", folder + "Sub/ Maple .png"};
  page.ChooseFileName();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("the picture must be written to the directory"));
  // Two entries, one per opening of the dialog, and both started in the library folder, not in the
  // folder of the refused pick.
  EXPECT_EQ(dialogFolders, QStringList({folder, folder}));
  EXPECT_EQ(page.GetDestination(), folder + "Sub/Maple.tga");
  EXPECT_TRUE(page.WasChosen());
  // A file picked there is not questioned again, though it exists.
  ASSERT_TRUE(QDir().mkpath(folder + "Sub"));
  // The file is created after the pick, so it exists by the time Next is pressed. The count of
  // boxes staying at 1 shows that no question came up.
  QFile existing(folder + "Sub/Maple.tga");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantInfoWizPage::kTemplateId);
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(InfoPage().GetCommonName(), QStringLiteral("Maple"));

  // Cancelled with a destination: it stays.
  wizard->OnBack();
  // One empty entry makes the next dialog a cancelled one.
  picks = {QString()};
  page.ChooseFileName();
  EXPECT_EQ(page.GetDestination(), folder + "Sub/Maple.tga");
  EXPECT_EQ(boxes.size(), 1);
}

TEST_F(PlantWizardTest, AnExistingPlantOfTheNameIsReplacedOnlyWhenTheUserSaysSo) {
  ASSERT_TRUE(QDir().mkpath(Custom("plant/Custom")));
  // The file has the name the page will propose for the maple, and it is there before the wizard
  // is built.
  QFile existing(Custom("plant/Custom/Maple.qvm"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  Build(NewPlant(kMaple));
  wizard->OnNext();
  // Refusing keeps the wizard on the file page, so the user can choose another name or press Next
  // again.
  answers = {platform::kIdNo};
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantCreationWizPage2::kTemplateId);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0],
            QStringLiteral("A custom plant with the name Maple already exists. Do you want to "
                           "replace it?"));
  answers = {platform::kIdYes};
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantInfoWizPage::kTemplateId);

  // A destination that cannot be written keeps the page, with the error.
  wizard->OnBack();
  QFile::remove(Custom("plant/Custom/Maple.qvm"));
  // A folder with the file's name takes its place, so opening that path for writing has to fail.
  // No question is asked for it: the third box is the error itself, after the two questions above.
  ASSERT_TRUE(QDir().mkpath(Custom("plant/Custom/Maple.qvm")));
  wizard->OnNext();
  EXPECT_EQ(Current(), PlantCreationWizPage2::kTemplateId);
  ASSERT_EQ(boxes.size(), 3);
  EXPECT_TRUE(boxes[2].startsWith("Error writing"));
}

TEST_F(PlantWizardTest, FinishMakesALibraryPlantThatItsInformationFileDescribes) {
  const struct {
    const char* what;
    QString model;
    bool remove;
    QString item;
  } cases[] = {
      {"3-D plant, kept", kMaple, false, Custom("plant/Custom/Maple.qvm")},
      {"3-D plant, deleted", kMaple, true, Custom("plant/Custom/Maple.qvm")},
      {"picture plant, deleted", kBirch, true, Custom("plant_picture/Custom/Birch.tga")},
  };
  // The cases share one scene and one library folder, so plants and files left by one case are
  // still there for the next. The first two cases even write the same item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plant* plant = NewPlant(c.model);
    // Plants from earlier cases are still in the scene and may still be selected. The last page
    // deletes the selection, so this case's plant must be the sole one selected.
    for (Object* other : Selected()) {
      if (other != plant) other->Select(false);
    }
    // Back to the move tool, since the previous case ended with the add tool; otherwise the tool
    // check below could pass without Finish doing anything.
    scene->SetTool(kClassMoveTool);
    Build(plant);
    wizard->OnNext();
    answers = {platform::kIdYes};  // replacing the previous case's item
    wizard->OnNext();
    // The double quotes must come out of the information file as single ones, as the lookup below
    // expects.
    InfoPage().SetBotanicalName("Betula \"pendula\"");
    wizard->OnNext();
    LastPage().SetDeleteSelected(c.remove);
    wizard->OnFinish();

    EXPECT_TRUE(QFileInfo::exists(c.item));
    // The lookup, the class default and the plant defaults all know the new plant by its relative
    // path, not by the full one.
    const QString relative = MakePathRelative(c.item);
    QString botanical;
    QString zones;
    float age = 0.0f;
    float height = 0.0f;
    // Null is passed for the details not checked here.
    ASSERT_TRUE(LookupModelInfo(relative, nullptr, &botanical, &zones, &age, &height, nullptr));
    EXPECT_EQ(botanical, QStringLiteral("Betula 'pendula'"));
    if (c.model == kMaple) {
      EXPECT_EQ(zones, QStringLiteral("3,4,5"));
      EXPECT_FLOAT_EQ(age, 240.0f);
      EXPECT_FLOAT_EQ(height, 480.0f);
    } else {
      // A plant without information starts at the page's minimums.
      EXPECT_EQ(zones, QString());
      EXPECT_FLOAT_EQ(height, 1.0f);
    }
    // The new plant becomes the default model of plants, gets an entry in the plant defaults, and
    // the add tool is started, so the next click can place it.
    EXPECT_EQ(Plant::ClassPropList().GetString(Plant::kPropModel, QString()), relative);
    EXPECT_NE(GetPlantDefaults().Find(relative), nullptr);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassAddPlantTool);
    EXPECT_EQ(InScene(plant), !c.remove);
    if (c.remove) {
      // One Undo is enough to bring the deleted plant back, and it is the same object, as the
      // pointer is compared.
      history.Undo();
      EXPECT_TRUE(InScene(plant));
    }
    // The choice on the last page is remembered in the profile. The fallback of -1 differs from
    // both expected values, so a missing entry fails.
    EXPECT_EQ(platform::GetProfile().GetProfileInt("Settings", "ModelWizardDeleteOld", -1),
              c.remove ? 1 : 0);
    // Build appends to the pages, so they must be cleared for the accessors' fixed indexes to
    // reach the next case's pages.
    wizard.reset();
    pages.clear();
  }
}

// ---- The photo edition: plant pictures from photo plants.

const QString kRose = QStringLiteral("data\\plant_picture\\Rose.png");
// No picture file, information row or texture is made for this path, so nothing can be looked up
// for it.
const QString kUnknownPicture = QStringLiteral("data\\plant_picture\\Unknown.png");

// Adds to the plant fixture what photo plants need: the photo edition, a renderer that knows the
// rose's texture, and the rose's picture with its row of information.
class PhotoPlantWizardTest : public PlantWizardTest {
 protected:
  void SetUp() override {
    PlantWizardTest::SetUp();
    // The rose's information says 8 years and 60 inches.
    const QString path = app.programFolder + "data/plant_picture/roses.inf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::EncodeText(
        QStringLiteral("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
                       "Rose.png\tShrubs\tRosa rugosa\t2,3\t8\t60\r\n"),
        platform::TextEncoding::kUtf16LeBom));
    file.close();
    // Loaded into the same ResourceInfo as the maple's file, which the base class has already made
    // the global one.
    ASSERT_TRUE(info.LoadFile("data\\plant_picture\\roses.inf"));
    QImage picture(8, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 60, 255));
    ASSERT_TRUE(picture.save(app.programFolder + "data/plant_picture/Rose.png"));
    // The texture has the same 8 by 16 size as the picture file; the header of the written TGA is
    // checked against it.
    renderer.textures.insert(kRose, TextureOf(8, 16, 8, 16));
  }

  // A photo plant of the picture, the only object selected.
  PhotoPlant* NewPhotoPlant(const QString& picture) {
    // Unlike NewPlant, this clears the selection first, so the cases can follow each other without
    // plants piling up in it.
    for (Object* other : Selected()) other->Select(false);
    auto* plant = static_cast<PhotoPlant*>(table.CreateControl(kClassPhotoPlant));
    PropRecordList defaults;
    // The picture is handed over as a property for this one plant, leaving the class default
    // alone; the Finish test depends on that, as it checks what becomes of the default.
    defaults.Add(PropRecord(PhotoShape::kPropTexture, picture, kUITexture, QString(), QString()));
    plant->InitAt(Point3(100, 0, 100), &defaults);
    scene->AddObject(*plant, true);
    plant->Select(true);
    return plant;
  }

  ScopedEdition edition{Edition::Photo};
  RecordingPhotoRenderer renderer;
};

// Always a picture plant; the information page takes the photo plant's
// names and zones, but starts at 12 inches and 2 years whatever the
// picture's own values.
TEST_F(PhotoPlantWizardTest, ProposesAPicturePlantWhoseInformationStartsAtFixedValues) {
  Build(NewPhotoPlant(kRose));
  // The page reads the plant's information when it is made, so the name is there before the wizard
  // reaches the page.
  EXPECT_EQ(InfoPage().GetCommonName(), QStringLiteral("Rose"));
  EXPECT_FALSE(InfoPage().StoresDefaults());
  wizard->OnNext();
  ASSERT_EQ(Current(), PlantCreationWizPage2::kTemplateId);
  EXPECT_FALSE(FilePage().IsModelKind());
  EXPECT_EQ(FilePage().GetPhotoPlant(), Selected().front());
  EXPECT_EQ(FilePage().GetDestination(), Custom("plant_picture/Custom/Rose.tga"));
  EXPECT_TRUE(QFileInfo(FilePage().GetLibraryFolder()).isDir());
  EXPECT_EQ(FilePage().GetFileNameLabel()->GetText(), QStringLiteral("Rose"));
  wizard->OnNext();
  ASSERT_EQ(Current(), PlantInfoWizPage::kTemplateId);
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Plant Creation Wizard"));
  EXPECT_EQ(InfoPage().GetBotanicalName(), QStringLiteral("Rosa rugosa"));
  EXPECT_EQ(InfoPage().GetZonesText(), QStringLiteral("2,3"));
  EXPECT_EQ(InfoPage().GetMatureAgeText(), QStringLiteral("2 years"));
  // 2 years are 24 months. The rose's own row would have given 96 months and 60 inches, so these
  // two values cannot come from it.
  EXPECT_FLOAT_EQ(InfoPage().GetMatureAgeMonths(), 24.0f);
  EXPECT_FLOAT_EQ(InfoPage().GetMatureHeightInches(), 12.0f);

  // A photo plant without information gives no names, and still starts
  // at the same values.
  const PlantInfoWizPage bare(*NewPhotoPlant(kUnknownPicture), plantwizard::kWizardNameId);
  EXPECT_EQ(bare.GetCommonName(), QString());
  EXPECT_EQ(bare.GetBotanicalName(), QString());
  EXPECT_EQ(bare.GetZonesText(), QString());
  EXPECT_FLOAT_EQ(bare.GetMatureAgeMonths(), 24.0f);
  EXPECT_FLOAT_EQ(bare.GetMatureHeightInches(), 12.0f);
}

// Finish writes the picture into the plant picture library with its
// information file, makes it the photo plant tool's picture and starts that
// tool unless photo plants are hidden or frozen.
TEST_F(PhotoPlantWizardTest, FinishMakesTheNewPictureThePlantToolsDefault) {
  const QString item = Custom("plant_picture/Custom/Rose.tga");
  const QString relative = MakePathRelative(item);
  const struct {
    const char* what;
    // Hides or freezes a type in the filter; null leaves the filter empty, so everything is shown
    // and can be worked on.
    void (*filter)(TypeFilter&, int);
    bool remove;
    bool toolStarted;
  } cases[] = {
      {"shown, kept", nullptr, false, true},
      {"shown, deleted", nullptr, true, true},
      {"photo plants hidden", &HideType, false, false},
      {"photo plants frozen", &FreezeType, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoPlant* plant = NewPhotoPlant(kRose);
    TypeFilter filter;
    if (c.filter != nullptr) c.filter(filter, kClassPhotoPlant);
    scene->SetTypeFilters(filter);
    scene->SetTool(kClassMoveTool);
    // Emptied first, so the path found there after Finish must have been set by this case and not
    // by the one before.
    PhotoPlant::ClassPropList().SetValue(PhotoShape::kPropTexture, QString());
    Build(plant);
    wizard->OnNext();
    // The first case finds no file and asks nothing, so its answer may be left over; it is cleared
    // after Next, and a later question would then get No.
    answers = {platform::kIdYes};  // replacing the previous case's item
    wizard->OnNext();
    answers.clear();
    ASSERT_EQ(Current(), PlantInfoWizPage::kTemplateId);
    wizard->OnNext();
    LastPage().SetDeleteSelected(c.remove);
    wizard->OnFinish();
    // On failure the texts of the message boxes are printed, which usually name the reason.
    EXPECT_EQ(wizard->result(), WizardDialog::kFinishId) << boxes.join('\n').toStdString();

    // A TGA file of the rose's size.
    QFile written(item);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A TGA header is 18 bytes long, with the width in bytes 12 and 13 and the height in 14 and
    // 15, low byte first. For 8 by 16 the low bytes are enough.
    const QByteArray header = written.read(18);
    ASSERT_EQ(header.size(), 18);
    EXPECT_EQ(static_cast<uint8_t>(header[12]), 8);
    EXPECT_EQ(static_cast<uint8_t>(header[14]), 16);
    written.close();
    QString botanical;
    QString zones;
    float age = 0.0f;
    float height = 0.0f;
    ASSERT_TRUE(LookupModelInfo(relative, nullptr, &botanical, &zones, &age, &height, nullptr));
    EXPECT_EQ(botanical, QStringLiteral("Rosa rugosa"));
    EXPECT_EQ(zones, QStringLiteral("2,3"));
    // The values saved are the page's fixed starting ones, as the test did not change them, while
    // the names and zones above are the rose's own.
    EXPECT_FLOAT_EQ(age, 24.0f);
    EXPECT_FLOAT_EQ(height, 12.0f);
    EXPECT_EQ(PhotoPlant::ClassPropList().GetString(PhotoShape::kPropTexture, QString()),
              relative);
    // The add tool would place plants of a hidden or frozen type, so in those cases the move tool
    // set above stays current. The picture still becomes the default.
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(),
              c.toolStarted ? kClassAddPhotoPlantTool : kClassMoveTool);
    EXPECT_EQ(InScene(plant), !c.remove);
    if (c.remove) {
      history.Undo();
      EXPECT_TRUE(InScene(plant));
    }
    // The next case adds and selects its plant before it sets its own filter, so the old filter
    // has to go here.
    scene->SetTypeFilters({});
    wizard.reset();
    pages.clear();
  }
}

}  // namespace
