// The model creation and model import wizards on the real wizard frame:
// the type pages and their stored type, the destination pages' rule that
// an item lies in its type's library folder (a name elsewhere refused and
// asked again, a proposed name that exists asked about), the way round the
// plant information page, the water questions, the conversion of the
// source model, the rotation and size fields, and a finish that writes the
// library model where the library finds it. Then the three wizards'
// menu items.

#include "ui/modelwizards.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <memory>
#include <vector>

#include "app/filedialogs.h"
#include "app/wizardlaunch.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "ui/newlibitem.h"
#include "ui/objectcombo.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/wizarddlg.h"
#include "ui/wizardpages.h"
#include "util/units.h"
#include "wizardanswers.h"

namespace {

// A model of one sloping quad from the origin to (width, height, depth),
// its part named `part`.
void BuildQuad(Model& model, float width, float height, float depth,
               const QString& part = QStringLiteral("quad")) {
  // The model is emptied first, so the one part added below is its whole geometry, and its bounds
  // come out exactly as (width, height, depth) measured from the origin.
  model.MakeEmpty();
  // Each row begins with the position. The lower edge lies at y 0 and z 0 and the upper edge at
  // the full height and depth, so this single quad spans the box on all three axes.
  const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                              {width, 0, 0, 0, 1, 0, 1, 0},
                              {width, height, depth, 0, 1, 0, 1, 1},
                              {0, height, depth, 0, 1, 0, 0, 1}};
  // Two triangles share the diagonal from corner 0 to corner 2, which makes four vertices and six
  // indices, the counts handed to the mesh below.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  // Neither the part nor its mesh is deleted here; both are handed on to the part tree under the
  // model's root.
  auto* child = new Part(part, &model);
  child->AddMesh(new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr));
  model.RootPart()->AddChild(child);
}

// This is the extent alone, not the position, so a model that was only moved gives the same
// result. Tests that care where a model lies look at its bounds directly.
Point3 SizeOf(Model& model) {
  const BoundingBox box = model.GetBounds(true);
  return box.max - box.min;
}

// A model file read back from disk (null when it cannot be read).
std::unique_ptr<Model> ReadBack(const QString& path) {
  // A file manager and a model of its own are used, so the result comes from what was written to
  // disk and not from a model a wizard still holds.
  StdFileMgr files;
  std::unique_ptr<MemStream> stream = files.Open(path, kTextBinary);
  if (!stream) return nullptr;
  auto model = std::make_unique<Model>(path);
  // The move is needed because the local is one arm of a conditional expression: it is not moved
  // out implicitly there, and a unique_ptr cannot be copied.
  return model->ReadFile(*stream, nullptr) ? std::move(model) : nullptr;
}

// The tolerance of 0.05 leaves room for the rounding that turning, scaling and saving bring with
// them. The checks are EXPECTs, so all three axes are reported for one wrong model.
void ExpectSize(Model& model, const Point3& size, const char* what) {
  const Point3 got = SizeOf(model);
  EXPECT_NEAR(got.x, size.x, 0.05f) << what;
  EXPECT_NEAR(got.y, size.y, 0.05f) << what;
  EXPECT_NEAR(got.z, size.z, 0.05f) << what;
}

// Expected field texts are built with the program's own formatter, so the tests compare sizes and
// do not depend on how a length is written out.
QString Length(float inches) { return FormatValue(ValueKind::Length, inches, 1); }

// Message boxes and file dialogs are answered as WizardAnswers says.
class ModelWizardTest : public testing::Test, public WizardAnswers {
 protected:
  // The folder has to exist before the helpers below write into it, since opening a QFile for
  // writing does not create missing folders. The member app is already constructed when this body
  // runs.
  ModelWizardTest() { QDir().mkpath(SourceFolder()); }

  // The path ends in a slash because callers append a bare file name to it.
  QString SourceFolder() const { return app.DocumentsFolder() + QStringLiteral("sources/"); }
  // A model file of the program's format holding a quad of the size.
  QString WriteModel(const QString& name, const Point3& size) {
    // The checks in this helper are EXPECTs because googletest's ASSERT macros return without a
    // value and so only compile in void functions. The path is returned even when saving failed.
    Model model(name);
    BuildQuad(model, size.x, size.y, size.z);
    const QString path = SourceFolder() + name;
    EXPECT_TRUE(model.Save(path, nullptr, 0)) << path.toStdString();
    return path;
  }
  // The content is the same for each name, so the extension alone decides which format the file
  // claims to be. The file is closed when the local QFile goes out of scope, before a wizard reads
  // it.
  QString WriteJunk(const QString& name) {
    const QString path = SourceFolder() + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a model at all");
    return path;
  }
  // Call this before the wizard is built and led to its type page, which starts from the stored
  // number. The creation wizard uses the key ModelCrWizardType and the import wizard
  // ModelWizardType.
  static void StoreType(const char* key, int type) {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), QString::fromLatin1(key),
                                           type);
  }
  // Without a current page this gives -1 instead of dereferencing null, so a wizard that has no
  // page fails the comparison and does not crash the test.
  static int Current(const WizardDialog& wizard) {
    return wizard.CurrentPage() ? wizard.CurrentPage()->GetPageId() : -1;
  }
  static bool NextEnabled(const WizardDialog& wizard) {
    Button* next = wizard.GetButton(WizardDialog::kNextId);
    return next && next->isEnabled();
  }

  // As a member it is constructed after the WizardAnswers base and destroyed before it, and it
  // outlives the members of fixtures derived from this one.
  FakeApp app;
};

// ---- The model creation wizard.

class CreationWizard {
 public:
  // The pages are handed over in the order in which Next reaches them. The information page is in
  // the list for each type, and for types other than a plant it is passed over.
  CreationWizard()
      : info(modelwiz::kCreationNameId), wizard(WizardDialog::kTemplateId, nullptr, 822, 0) {
    StartWizard(wizard, {&welcome, &types, &file, &info, &completion});
  }
  ModelCreationWizPage1 welcome;
  ModelCreationWizPage2 types;
  ModelCreationWizPage3 file;
  PlantInfoWizPage info;
  ModelCreationWizPage4 completion;
  // Declared last, so the wizard is constructed after its pages and destroyed before them.
  WizardDialog wizard;
};

TEST_F(ModelWizardTest, TheTypePagesListTheSixteenTypesAndKeepTheChoice) {
  struct Case {
    int stored;
    int shown;
  };
  // Numbers outside 0 to 15 fall back to the accessory: -1 lies below the range and 16 is one past
  // the last type. 7 and 15 are valid and are kept.
  const Case cases[] = {
      {-1, kModelAccessory}, {16, kModelAccessory}, {7, kModelFountain}, {15, kModelWindow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreType("ModelCrWizardType", c.stored);
    CreationWizard w;
    EXPECT_EQ(w.wizard.windowTitle(), QStringLiteral("Model Creation Wizard"));
    w.wizard.OnNext();
    ASSERT_EQ(Current(w.wizard), ModelCreationWizPage2::kTemplateId);
    ObjectComboBox* combo = w.types.GetCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), kModelTypeCount);
    // A row's index is the type's number, which is why GetType and currentIndex can be held
    // against the same value below.
    for (int type = 0; type < kModelTypeCount; ++type)
      EXPECT_EQ(combo->itemText(type), ModelTypeName(type));
    // One name is also checked as literal text, since the loop above compares the list only with
    // the function that supplies names.
    EXPECT_EQ(combo->itemText(kModelPoolAccessory), QStringLiteral("Pool Accessory"));
    EXPECT_EQ(w.types.GetType(), c.shown);
    EXPECT_EQ(combo->currentIndex(), c.shown);
  }
  // The type chosen is stored when the page is left.
  StoreType("ModelCrWizardType", 0);
  {
    CreationWizard w;
    w.wizard.OnNext();
    // The choice is made in the combo box, as a user would make it, so the page has to read it
    // back when Next leaves it.
    w.types.GetCombo()->setCurrentIndex(kModelRock);
    w.wizard.OnNext();
    EXPECT_EQ(w.types.GetType(), kModelRock);
  }
  // The default of -5 is not a type, so a missing entry cannot pass for a stored choice. The 0
  // stored beforehand likewise shows whether leaving the page wrote anything.
  EXPECT_EQ(platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                 QStringLiteral("ModelCrWizardType"), -5),
            kModelRock);
}

TEST_F(ModelWizardTest, EachTypeNamesItsFileInItsOwnLibraryFolder) {
  struct Case {
    int type;
    const char* subFolder;
  };
  const Case cases[] = {
      {kModelAccessory, "accessory/Custom/"},  {kModelBaluster, "deck_fence/baluster/Custom/"},
      {kModelDoor, "building/door/Custom/"},   {kModelPlant, "plant/Custom/"},
      {kModelPoolLight, "pool/light/Custom/"}, {kModelWaterfall, "waterfall/Custom/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subFolder);
    StoreType("ModelCrWizardType", c.type);
    CreationWizard w;
    // The first Next leaves the welcome page, and the second leaves the type page and brings up
    // the file name page, which works out its folder from the type.
    w.wizard.OnNext();
    w.wizard.OnNext();
    ASSERT_EQ(Current(w.wizard), ModelCreationWizPage3::kTemplateId);
    const QString folder = app.CustomDataFolder() + QString::fromLatin1(c.subFolder);
    EXPECT_EQ(w.file.GetLibraryFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the page did not make its folder";
    // The file dialog starts there.
    files = {folder + QStringLiteral("Thing.qvm")};
    // The prepared answer lies inside the folder, so it is accepted at once and the folder the
    // dialog was opened on can be read from lastFolder.
    w.file.ChooseFileName();
    EXPECT_EQ(lastFolder, folder);
    EXPECT_EQ(w.file.GetDestination(), folder + QStringLiteral("Thing.qvm"));
  }
}

TEST_F(ModelWizardTest, TheFileNamePageRefusesNoNameAndNamesOutsideTheFolder) {
  StoreType("ModelCrWizardType", kModelAccessory);
  CreationWizard w;
  w.wizard.OnNext();
  w.wizard.OnNext();
  ASSERT_EQ(Current(w.wizard), ModelCreationWizPage3::kTemplateId);
  // Pending events are run first, so the button is looked at in its settled state.
  QCoreApplication::processEvents();
  EXPECT_FALSE(NextEnabled(w.wizard)) << "Next is live without a name";
  // OnNext is called directly, past the disabled button, so the wizard itself has to hold the page
  // while there is no name.
  w.wizard.OnNext();
  EXPECT_EQ(Current(w.wizard), ModelCreationWizPage3::kTemplateId);

  const QString folder = w.file.GetLibraryFolder();
  // The other type's folder really exists, so the name in it is refused for where it lies and not
  // because its folder is missing.
  QDir().mkpath(app.CustomDataFolder() + QStringLiteral("rock/model/Custom"));
  // Elsewhere, out through "..", and another type's folder: each refused
  // with the folder named, and asked again until a name inside is chosen.
  files = {SourceFolder() + QStringLiteral("Elsewhere.qvm"),
           folder + QStringLiteral("../../Escaped.qvm"),
           app.CustomDataFolder() + QStringLiteral("rock/model/Custom/Rock.qvm"),
           folder + QStringLiteral("Bench.qvm")};
  // The second name begins with the text of the library folder, yet accessory/Custom/../../ leads
  // up to the custom data folder. Comparing the beginning of the path alone would let it through;
  // the dots have to be resolved first.
  w.file.ChooseFileName();
  // Three refusals and the accepted Bench.qvm make four dialogs within the one call.
  EXPECT_EQ(dialogs, 4);
  // The message holds a %s where the folder goes, so the boxes are matched on the text in front of
  // it, which is the same in each refusal.
  const QString refusal = platform::LoadString(6500);
  EXPECT_EQ(boxes.filter(refusal.left(refusal.indexOf(QStringLiteral("%s")))).size(), 3)
      << boxes.join(QLatin1Char('\n')).toStdString();
  // The check for an empty list keeps first() from being called on one; the count above has
  // already failed in that case.
  EXPECT_TRUE(boxes.isEmpty() || boxes.first().contains(QDir::toNativeSeparators(folder)));
  EXPECT_EQ(w.file.GetDestination(), folder + QStringLiteral("Bench.qvm"));
  w.file.SaveData();
  EXPECT_TRUE(NextEnabled(w.wizard));
  ASSERT_NE(w.file.GetNameLabel(), nullptr);
  // The label shows the item's name alone, without the folder or the extension.
  EXPECT_EQ(w.file.GetNameLabel()->GetText(), QStringLiteral("Bench"));

  // A name typed with characters no file name holds is cleaned.
  EXPECT_TRUE(w.file.SetDestination(folder + QStringLiteral("Be*n?ch.qvm")));
  // The two characters are dropped and nothing is put in their place: Be*n?ch becomes Bench.
  EXPECT_EQ(w.file.GetDestination(), folder + QStringLiteral("Bench.qvm"));
  // A refused name leaves the destination set before it in place. SetDestination reports the
  // refusal through its result, and the page keeps a usable name.
  EXPECT_FALSE(w.file.SetDestination(folder + QStringLiteral("../Bench.qvm")));
  EXPECT_EQ(w.file.GetDestination(), folder + QStringLiteral("Bench.qvm"));

  // Cancelling the dialog keeps a name already set, without a question.
  boxes.clear();
  // With no file names prepared, the dialog comes back as cancelled.
  files.clear();
  w.file.ChooseFileName();
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(w.file.GetDestination(), folder + QStringLiteral("Bench.qvm"));
}

TEST_F(ModelWizardTest, CancellingTheFileDialogWithoutANameOffersToEndTheWizard) {
  StoreType("ModelCrWizardType", kModelAccessory);
  CreationWizard w;
  w.wizard.OnNext();
  w.wizard.OnNext();
  // No: the dialog again; then a name.
  answers = {platform::kIdNo};
  // The empty string stands for a cancelled dialog. That brings the question, No opens the dialog
  // a second time, and Table.qvm is then taken.
  files = {QString(), w.file.GetLibraryFolder() + QStringLiteral("Table.qvm")};
  w.file.ChooseFileName();
  EXPECT_TRUE(Asked(6168));
  EXPECT_EQ(dialogs, 2);
  // A result of 0 means the wizard is still running.
  EXPECT_EQ(w.wizard.result(), 0) << "No ended the wizard";
  // Yes ends the wizard as cancelled.
  CreationWizard other;
  other.wizard.OnNext();
  other.wizard.OnNext();
  // The No above has been used up and no other answer is prepared, so the question about ending
  // the wizard is answered with Yes.
  files.clear();
  other.file.ChooseFileName();
  EXPECT_EQ(other.wizard.result(), WizardDialog::kCancelId);
  EXPECT_TRUE(other.file.GetDestination().isEmpty());
}

TEST_F(ModelWizardTest, OnlyAPlantGoesByThePlantInformationPage) {
  struct Case {
    int type;
    int afterFile;
    const char* completion;
  };
  // The middle column is the page Next leads to from the file name page, and the last is the
  // type's name in the lower case used within the completion text.
  const Case cases[] = {
      {kModelPlant, PlantInfoWizPage::kTemplateId, "plant"},
      {kModelPoolAccessory, ModelCreationWizPage4::kTemplateId, "pool accessory"},
      {kModelColumn, ModelCreationWizPage4::kTemplateId, "column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completion);
    StoreType("ModelCrWizardType", c.type);
    CreationWizard w;
    w.wizard.OnNext();
    w.wizard.OnNext();
    files = {w.file.GetLibraryFolder() + QStringLiteral("Red Maple.qvm")};
    w.file.ChooseFileName();
    w.wizard.OnNext();
    ASSERT_EQ(Current(w.wizard), c.afterFile);
    if (c.type == kModelPlant) {
      // The information page takes the common name from the file name chosen just before, without
      // its extension.
      EXPECT_EQ(w.info.GetCommonName(), QStringLiteral("Red Maple"));
      w.wizard.OnNext();
    }
    ASSERT_EQ(Current(w.wizard), ModelCreationWizPage4::kTemplateId);
    ASSERT_NE(w.completion.GetText(), nullptr);
    const QString name = QString::fromLatin1(c.completion);
    EXPECT_EQ(w.completion.GetText()->GetText(),
              QStringLiteral("Your new %1 is ready to be created!\n\n\n\nTo create your %1, click "
                             "Finish.")
                  .arg(name));
    // Back has to retrace the way taken: from the last page to the information page for a plant,
    // and straight to the file name page for the other types.
    w.wizard.OnBack();
    EXPECT_EQ(Current(w.wizard), c.type == kModelPlant ? PlantInfoWizPage::kTemplateId
                                                       : ModelCreationWizPage3::kTemplateId);
  }
}

TEST_F(ModelWizardTest, AnotherTypeMovesTheChosenNameIntoItsFolder) {
  StoreType("ModelCrWizardType", kModelAccessory);
  CreationWizard w;
  w.wizard.OnNext();
  w.wizard.OnNext();
  files = {w.file.GetLibraryFolder() + QStringLiteral("Birch.qvm")};
  w.file.ChooseFileName();
  // The type is changed after a name was chosen. On the next visit the file name page keeps
  // Birch.qvm and replaces only the folder, so the item does not stay in the accessories' folder.
  w.wizard.OnBack();
  w.types.SetType(kModelPlant);
  w.wizard.OnNext();
  EXPECT_EQ(w.file.GetLibraryFolder(), ModelTypeFolder(kModelPlant));
  EXPECT_EQ(w.file.GetDestination(), ModelTypeFolder(kModelPlant) + QStringLiteral("Birch.qvm"));
}

TEST_F(ModelWizardTest, WaterThatOnlyAFountainOrAWaterfallShowsIsRecognised) {
  struct Case {
    const char* part;
    bool waterfall;
    bool fountain;
  };
  // Close names differ in result: fx_wfall and fx_wfall3 count for both, fx_wfall_top only for a
  // waterfall, and fx_waterfall_a only for a fountain. FX_WF_sheet shows that case is ignored, and
  // bell that the fx_ in front is required.
  const Case cases[] = {
      {"fx_wfall", true, true},     {"fx_wfall3", true, true},       {"fx_wfall_top", true, false},
      {"FX_WF_sheet", true, false}, {"fx_waterfall_a", false, true}, {"fx_bell2", false, true},
      {"fx_trumpet", false, true},  {"fx_fire", false, false},       {"bell", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Model model(QStringLiteral("water"));
    BuildQuad(model, 10, 10, 10, QString::fromLatin1(c.part));
    const std::vector<Model*> models = {&model};
    EXPECT_EQ(modelwiz::HasWaterfallWater(models), c.waterfall);
    EXPECT_EQ(modelwiz::HasFountainWater(models), c.fountain);
  }
}

// ---- The model import wizard.

class ImportWizard {
 public:
  ImportWizard()
      : info(modelwiz::kImportNameId), wizard(WizardDialog::kTemplateId, nullptr, 819, 0) {
    // Turning and sizing come before the destination page, so the model has its final shape by the
    // time it is given a name in the library.
    StartWizard(wizard, {&welcome, &types, &source, &transform, &file, &info, &completion});
  }
  ModelWizPage1 welcome;
  ModelWizPage2 types;
  ModelWizPage3 source;
  ModelWizPage4 transform;
  ModelWizPage5 file;
  PlantInfoWizPage info;
  ModelWizPage6 completion;
  WizardDialog wizard;
};

TEST_F(ModelWizardTest, SourcesAreConvertedOrReportedWithTheirFormat) {
  struct Case {
    const char* name;
    bool good;
    const char* format;
  };
  // A source's extension decides the format named in the message, and a broken .obj is reported
  // under the same name as a broken .3ds. The good source has no format because no message is
  // expected.
  const Case cases[] = {{"Good.qvm", true, nullptr},
                        {"Broken.qvm", false, "Quorvane Model"},
                        {"Broken.3ds", false, "3DS"},
                        {"Broken.obj", false, "3DS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so the boxes of the previous one have to go before
    // this case counts its own.
    boxes.clear();
    const QString path = c.good ? WriteModel(QString::fromLatin1(c.name), Point3(30, 20, 10))
                                : WriteJunk(QString::fromLatin1(c.name));
    std::unique_ptr<Model> model = modelwiz::ConvertImportModel(path, nullptr);
    if (c.good) {
      ASSERT_NE(model, nullptr) << boxes.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(boxes.isEmpty());
      ExpectSize(*model, Point3(30, 20, 10), "the converted model");
      // The temporary copy lies in the temp folder of the custom data.
      EXPECT_TRUE(model->GetName().startsWith(app.CustomDataFolder() + QStringLiteral("temp/")))
          << model->GetName().toStdString();
      // The converted model carries the path of its temporary copy as its name, so the name can be
      // checked as a file.
      EXPECT_TRUE(QFileInfo::exists(model->GetName()));
    } else {
      EXPECT_EQ(model, nullptr);
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_EQ(
          boxes.first(),
          QStringLiteral("%1 is not a valid %2 file.").arg(path, QString::fromLatin1(c.format)));
    }
  }
}

TEST_F(ModelWizardTest, TheSourcePageAsksUntilAModelIsLoaded) {
  StoreType("ModelWizardType", kModelAccessory);
  const QString good = WriteModel(QStringLiteral("Bench.qvm"), Point3(40, 20, 10));
  const QString broken = WriteJunk(QStringLiteral("Broken.qvm"));
  ImportWizard w;
  EXPECT_EQ(w.wizard.windowTitle(), QStringLiteral("Model Import Wizard"));
  w.wizard.OnNext();
  // Cancelled (No: keep going), a broken file, then a good one.
  answers = {platform::kIdNo};
  files = {QString(), broken, good};
  // Showing the source page opens the file dialog by itself, and this one call runs through the
  // cancelled dialog, the broken file and the good one before it returns.
  w.wizard.OnNext();
  ASSERT_EQ(Current(w.wizard), ModelWizPage3::kTemplateId);
  EXPECT_EQ(dialogs, 3);
  EXPECT_TRUE(Asked(6168));
  EXPECT_EQ(
      boxes.filter(QStringLiteral("%1 is not a valid Quorvane Model file.").arg(broken)).size(), 1)
      << boxes.join(QLatin1Char('\n')).toStdString();
  ASSERT_NE(w.source.GetModel(), nullptr);
  EXPECT_EQ(w.source.GetSource(), good);
  EXPECT_EQ(w.source.GetNameLabel()->GetText(), good);
  EXPECT_TRUE(w.source.GetPreview()->HasCamera()) << "the preview was not framed";
  // A page that already has its model asks nothing when shown again.
  w.wizard.OnBack();
  w.wizard.OnNext();
  EXPECT_EQ(dialogs, 3);
  // Validate gives 0 when the page may be left and -1 when it has to stay, as the wizard without a
  // model shows below.
  EXPECT_EQ(w.source.Validate(), 0);

  // Without a model Next stays.
  ImportWizard none;
  none.wizard.OnNext();
  files.clear();
  answers = {platform::kIdNo};
  // No, then a cancelled dialog again answered Yes: the wizard ends.
  none.wizard.OnNext();
  // Ending the wizard does not supply a model, so the page still refuses to be left.
  EXPECT_EQ(none.source.Validate(), -1);
  EXPECT_EQ(none.wizard.result(), WizardDialog::kCancelId);
}

class ImportedModelTest : public ModelWizardTest {
 protected:
  // The wizard on the rotation page with a model of the size.
  void Open(int type, const Point3& size) {
    // The order matters: the type is stored and the source written before the wizard exists, and
    // the source is queued before the Next that opens the file dialog. The three Next calls lead
    // from the welcome page by way of types and source to the rotation page.
    StoreType("ModelWizardType", type);
    source = WriteModel(QStringLiteral("Bench.qvm"), size);
    w = std::make_unique<ImportWizard>();
    w->wizard.OnNext();
    files = {source};
    w->wizard.OnNext();
    w->wizard.OnNext();
    // A failed ASSERT returns only from this helper, and the test that called it goes on.
    ASSERT_EQ(Current(w->wizard), ModelWizPage4::kTemplateId);
  }
  void Type(ModelWizPage4::Field field, const QString& text) {
    // This changes only the text. The page takes the value up when the matching KillFocus handler
    // is called, so each use has to be followed by one.
    w->transform.GetEdit(field)->setText(text);
  }
  QString Shown(ModelWizPage4::Field field) { return w->transform.GetEdit(field)->text(); }

  QString source;
  // Each Open puts a new wizard here and thereby destroys the one before, so pointers into the
  // earlier pages do not outlast the call.
  std::unique_ptr<ImportWizard> w;
};

TEST_F(ImportedModelTest, TheRotationPageStartsFromTheModelsSizeAndClampsItsFields) {
  Open(kModelAccessory, Point3(40, 20, 10));
  EXPECT_EQ(Shown(ModelWizPage4::kRotX), FormatValue(ValueKind::Angle, 0, 0));
  EXPECT_EQ(Shown(ModelWizPage4::kWidth), Length(40));
  EXPECT_EQ(Shown(ModelWizPage4::kHeight), Length(20));
  EXPECT_EQ(Shown(ModelWizPage4::kDepth), Length(10));
  EXPECT_TRUE(w->transform.GetScaleEvenly());

  Type(ModelWizPage4::kRotX, QStringLiteral("500"));
  Type(ModelWizPage4::kRotY, QStringLiteral("-720"));
  // Angles are limited to the range from -360 to 360 and not wrapped: 500 becomes 360, and -720
  // becomes -360, where wrapping would have given 0.
  w->transform.OnRotationKillFocus();
  EXPECT_EQ(Shown(ModelWizPage4::kRotX), FormatValue(ValueKind::Angle, 360, 0));
  EXPECT_EQ(Shown(ModelWizPage4::kRotY), FormatValue(ValueKind::Angle, -360, 0));
  Type(ModelWizPage4::kRotX, QStringLiteral("0"));
  Type(ModelWizPage4::kRotY, QStringLiteral("0"));
  // The rotation goes back to zero so that the width check below works on an unturned model.
  w->transform.OnRotationKillFocus();

  Type(ModelWizPage4::kWidth, QStringLiteral("0"));
  w->transform.OnWidthKillFocus();
  // A width of zero would leave nothing to scale, so the field is raised to one inch.
  EXPECT_EQ(Shown(ModelWizPage4::kWidth), Length(1));
}

TEST_F(ImportedModelTest, ScaleEvenlyDecidesWhetherTheOtherSizesFollow) {
  struct Case {
    bool evenly;
    Point3 after;
  };
  // Going from 40 to 80 wide is a factor of 2. Scaled evenly, the height goes from 20 to 40 and
  // the depth from 10 to 20; otherwise both keep their values.
  const Case cases[] = {{true, Point3(80, 40, 20)}, {false, Point3(80, 20, 10)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evenly);
    Open(kModelAccessory, Point3(40, 20, 10));
    // The value is copied because DDX takes a variable it can write to, and the case is const.
    bool evenly = c.evenly;
    Checkbox::DDX(false, w->transform.GetScaleEvenlyBox(), evenly);
    // DDX only sets the box. The handler is what makes the page take the new state, as a click
    // would.
    w->transform.OnScaleEvenly();
    EXPECT_EQ(w->transform.GetScaleEvenly(), c.evenly);
    Type(ModelWizPage4::kWidth, Length(80));
    w->transform.OnWidthKillFocus();
    EXPECT_EQ(Shown(ModelWizPage4::kHeight), Length(c.after.y));
    EXPECT_EQ(Shown(ModelWizPage4::kDepth), Length(c.after.z));
    // The fields and the model are checked separately, since correct texts alone would not show
    // that the model was resized.
    ExpectSize(*w->transform.GetShownModel(), c.after, "the model shown");
  }
}

TEST_F(ImportedModelTest, AWallModelEndsOneInchInFrontOfTheWall) {
  struct Case {
    int type;
    bool deeper;
  };
  // The door is written with its depth from z 0 to 4 and has to end at -1, a move of 5 inches
  // back. The window, made 12 deep, has to reach from -13 to -1, so the position must be worked
  // out again after sizing.
  const Case cases[] = {{kModelDoor, false}, {kModelWindow, true}, {kModelHouseLight, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Open(c.type, Point3(36, 80, 4));
    if (c.deeper) {
      // Sized deeper, not evenly: still flush with the wall.
      bool evenly = false;
      Checkbox::DDX(false, w->transform.GetScaleEvenlyBox(), evenly);
      w->transform.OnScaleEvenly();
      Type(ModelWizPage4::kDepth, Length(12));
      w->transform.OnDepthKillFocus();
    }
    Model& model = *w->transform.GetShownModel();
    EXPECT_NEAR(model.GetBounds(true).max.z, -1.0f, 0.01f);
  }
  // Other types stay where they were.
  Open(kModelAccessory, Point3(36, 80, 4));
  EXPECT_NEAR(w->transform.GetShownModel()->GetBounds(true).max.z, 4.0f, 0.01f);
}

TEST_F(ImportedModelTest, FinishWritesTheTurnedAndSizedModelIntoTheLibrary) {
  Open(kModelAccessory, Point3(40, 20, 10));
  // A quarter turn about y keeps the width as shown; evenly, the height and
  // depth follow the factor that keeps it (the turned model is 10 wide).
  Type(ModelWizPage4::kRotY, QStringLiteral("90"));
  w->transform.OnRotationKillFocus();
  // The turn swaps width and depth, so 40 x 20 x 10 becomes 10 x 20 x 40. Keeping the width at 40
  // takes a factor of 4, which gives a height of 80 and a depth of 160.
  EXPECT_EQ(Shown(ModelWizPage4::kWidth), Length(40));
  EXPECT_EQ(Shown(ModelWizPage4::kHeight), Length(80));
  EXPECT_EQ(Shown(ModelWizPage4::kDepth), Length(160));
  w->wizard.OnNext();
  ASSERT_EQ(Current(w->wizard), ModelWizPage5::kTemplateId);
  const QString expected = ModelTypeFolder(kModelAccessory) + QStringLiteral("Bench.qvm");
  EXPECT_EQ(w->file.GetDestination(), expected) << "the source's name was not proposed";
  EXPECT_EQ(w->file.GetNameLabel()->GetText(), QStringLiteral("Bench"));
  w->wizard.OnNext();
  ASSERT_EQ(Current(w->wizard), ModelWizPage6::kTemplateId);
  EXPECT_EQ(w->completion.GetText()->GetText(),
            QStringLiteral("Your new accessory is ready to be imported!\n\n\n\nTo import your "
                           "accessory, click Finish."));
  w->wizard.OnBack();
  EXPECT_EQ(Current(w->wizard), ModelWizPage5::kTemplateId);
  w->wizard.OnNext();

  // A failed write keeps the wizard open, and the model as it was: a
  // second Finish does not turn or size it twice.
  ASSERT_TRUE(QDir().mkpath(expected));
  // A folder now has the very name the library file needs, so the write cannot succeed.
  w->wizard.OnFinish();
  EXPECT_NE(w->wizard.result(), WizardDialog::kFinishId);
  EXPECT_FALSE(QFileInfo(expected).isFile());
  // rmdir removes only an empty folder, so this also shows that the failed finish left nothing
  // inside.
  ASSERT_TRUE(QDir().rmdir(expected));
  w->wizard.OnFinish();
  EXPECT_EQ(w->wizard.result(), WizardDialog::kFinishId);
  ASSERT_TRUE(QFileInfo(expected).isFile());
  std::unique_ptr<Model> written = ReadBack(expected);
  ASSERT_NE(written, nullptr);
  // The size is read from the file after the second Finish. Had the turn been applied once more,
  // width and depth would have changed places.
  ExpectSize(*written, Point3(40, 80, 160), "the library model");
}

TEST_F(ImportedModelTest, AProposedNameOfAnExistingItemIsReplacedOnlyWhenConfirmed) {
  const QString existing = ModelTypeFolder(kModelAccessory) + QStringLiteral("Bench.qvm");
  // No wizard has been opened yet to make the folder, and QFile would not create it.
  ASSERT_TRUE(QDir().mkpath(ModelTypeFolder(kModelAccessory)));
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is not a model, since only the file's existence matters for the question. The
    // block closes the file before the wizard meets it.
    file.write("old item");
  }
  Open(kModelAccessory, Point3(40, 20, 10));
  w->wizard.OnNext();
  // The source's name is proposed even though an item has it already; the question comes only when
  // Next is pressed.
  ASSERT_EQ(w->file.GetDestination(), existing);
  answers = {platform::kIdNo};
  w->wizard.OnNext();
  EXPECT_TRUE(Asked(9975));
  // No leaves both the page and the proposed name as they were, so the same Next can be tried
  // again with Yes.
  EXPECT_EQ(Current(w->wizard), ModelWizPage5::kTemplateId);
  answers = {platform::kIdYes};
  w->wizard.OnNext();
  EXPECT_EQ(Current(w->wizard), ModelWizPage6::kTemplateId);
  // A name picked in the file dialog was confirmed there.
  w->wizard.OnBack();
  boxes.clear();
  files = {existing};
  w->file.ChooseFileName();
  w->wizard.OnNext();
  // The same path now passes Next without a box, because it was picked in the dialog and is no
  // longer a mere proposal.
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(Current(w->wizard), ModelWizPage6::kTemplateId);
}

TEST_F(ImportedModelTest, APlantImportGoesByTheInformationPageBothWays) {
  Open(kModelPlant, Point3(40, 60, 40));
  w->wizard.OnNext();
  EXPECT_EQ(w->file.GetLibraryFolder(), ModelTypeFolder(kModelPlant));
  w->wizard.OnNext();
  ASSERT_EQ(Current(w->wizard), PlantInfoWizPage::kTemplateId);
  // The common name comes from the destination's file name, which was itself proposed from the
  // source Bench.qvm.
  EXPECT_EQ(w->info.GetCommonName(), QStringLiteral("Bench"));
  w->wizard.OnNext();
  ASSERT_EQ(Current(w->wizard), ModelWizPage6::kTemplateId);
  w->wizard.OnBack();
  EXPECT_EQ(Current(w->wizard), PlantInfoWizPage::kTemplateId);
}

// The photo edition imports accessories and lights, its own models among
// the sources, and never describes a plant.
TEST_F(ImportedModelTest, PhotoEditionImportsAccessoriesAndLightsOnly) {
  // The edition is set before any wizard is built, since the welcome text and the type list depend
  // on it.
  ScopedEdition photo(Edition::Photo);
  // 5 is a type in the full list but lies outside the photo edition's, so it falls back to 0; 1 is
  // valid and is kept.
  for (int stored : {5, 1}) {
    SCOPED_TRACE(stored);
    StoreType("ModelWizardType", stored);
    ImportWizard shown;
    bool namesOwnFormat = false;
    // All labels of the welcome page are searched, so the test does not depend on which of them
    // names the program's own format.
    for (const QLabel* label : shown.welcome.findChildren<QLabel*>())
      namesOwnFormat = namesOwnFormat || label->text().contains(QStringLiteral("(qvm)"));
    EXPECT_TRUE(namesOwnFormat);
    shown.wizard.OnNext();
    ObjectComboBox* combo = shown.types.GetCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), kPhotoModelTypeCount);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Light"));
    EXPECT_EQ(shown.types.GetType(), stored == 1 ? 1 : 0);
  }
  EXPECT_EQ(ModelTypeClassId(0), kClassPhotoAccessory);
  EXPECT_EQ(ModelTypeClassId(1), kClassPhotoLight);
  // A number outside the photo edition's two types gets the ordinary accessory class.
  EXPECT_EQ(ModelTypeClassId(7), kClassAccessory);

  Open(1, Point3(20, 30, 20));
  w->wizard.OnNext();
  EXPECT_TRUE(w->file.GetLibraryFolder().endsWith(QStringLiteral("light/Custom/")));
  // One Next leads from the destination to the last page, and Back returns the same way, with no
  // information page in between.
  w->wizard.OnNext();
  ASSERT_EQ(Current(w->wizard), ModelWizPage6::kTemplateId);
  w->wizard.OnBack();
  EXPECT_EQ(Current(w->wizard), ModelWizPage5::kTemplateId);
}

// ---- The menu items.

TEST(ModelWizardCommands, TheThreeWizardsAreLiveOnceTheirPagesAreRegistered) {
  // The installed factory is taken out and remembered, so the commands start without one whatever
  // ran before this test.
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(nullptr);
  for (int command : {1909, 1910, 1912}) EXPECT_FALSE(WizardCommands::IsAvailable(command));
  wizardpages::RegisterWizardPages();
  for (int command : {1909, 1910, 1912}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(WizardCommands::IsAvailable(command));
  }
  // One page of each wizard is made by its name, which shows that the registration covers the
  // creation, import and picture pages alike.
  for (const char* page : {"ModelCreationWizPage4", "ModelWizPage3", "PicWizPage5"}) {
    std::unique_ptr<WizardPage> made = wizardpages::MakePage(QString::fromLatin1(page), nullptr);
    ASSERT_NE(made, nullptr) << page;
  }
  // The factory registered here goes first, and the remembered one is then put back for the tests
  // that follow.
  wizardpages::RemoveWizardFactory();
  WizardCommands::SetWizardFactory(previous);
}

}  // namespace
