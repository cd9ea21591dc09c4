// The picture import wizard on the real wizard frame: the type page and
// its stored type, the source picture (a file that is no picture is
// reported and asked again), the proposed destination in the type's
// library folder, the way round the plant information page, and a finish
// that converts the picture into the library, offering a terrain picture
// as the design's ground.

#include "ui/picturewiz.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <deque>
#include <memory>

#include "app/filedialogs.h"
#include "app/settings.h"
#include "framefixture.h"
#include "objects/terrain/terrain.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "render/texturefile.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "ui/button.h"
#include "ui/modelwizards.h"
#include "ui/newlibitem.h"
#include "ui/objectcombo.h"
#include "ui/plantinfopage.h"
#include "ui/statics.h"
#include "ui/textureimage.h"
#include "ui/tooltip.h"
#include "ui/wizarddlg.h"
#include "util/paths.h"
#include "wizardanswers.h"

namespace {

// The pages are declared before the dialog, so the dialog is destroyed first, while the pages it
// was given still exist. Moving the dialog up would turn that order round.
class PictureWizard {
 public:
  // The pages are handed over in the order in which a plant picture meets them. The 820 is the
  // help topic; the plant information page's tests pair the same topic with the title "Picture
  // Import Wizard".
  PictureWizard()
      : info(picturewiz::kWizardNameId), wizard(WizardDialog::kTemplateId, nullptr, 820, 0) {
    StartWizard(wizard, {&welcome, &types, &source, &file, &info, &completion});
  }
  // Gives -1 when the dialog shows no page, so a comparison with a page id fails as an ordinary
  // test failure instead of reading through a null pointer.
  int Current() const { return wizard.CurrentPage() ? wizard.CurrentPage()->GetPageId() : -1; }

  PicWizPage1 welcome;
  PicWizPage2 types;
  PicWizPage3 source;
  PicWizPage4 file;
  PlantInfoWizPage info;
  PicWizPage5 completion;
  WizardDialog wizard;
};

// Sets the type that the wizard starts on. The tests call it before they build a wizard, because
// the type page takes its first choice from this profile entry.
void StoreType(int type) {
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                         QStringLiteral("PicWizardType"), type);
}

// A small picture file of one colour.
QString WritePicture(const QString& folder, const QString& name, QRgb colour,
                     const QSize& size = QSize(8, 8)) {
  // Saving a picture does not create its folder, so the folder is made first. A folder that is
  // already there counts as success, which lets a test write several files.
  QDir().mkpath(folder);
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  const QString path = folder + name;
  // The format follows from the suffix of the name, in capitals or not, so "Box.BMP" is a real
  // bitmap and "Cedar.PNG" a real PNG. A failed save is recorded here, and the path is returned
  // all the same.
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  return path;
}

// Writes plain text under whatever name is given. The test below gives it a .jpg name, so the file
// can be refused for its content alone, not for its suffix.
QString WriteJunk(const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  QFile file(folder + name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no picture in here");
  return folder + name;
}

class PictureWizardTest : public testing::Test {
 protected:
  // The slash at the end is needed: the writers above join folder and name by plain concatenation.
  QString Sources() const { return app.DocumentsFolder() + QStringLiteral("pictures/"); }
  // The wizard shown on the destination page with the source picked.
  std::unique_ptr<PictureWizard> OpenOnDestination(int type, const QString& source) {
    // The type has to be stored before the wizard is built, since nothing here picks it in the
    // combo box. The first Next then leads to the type page, the second to the source page and the
    // third to the destination page.
    StoreType(type);
    auto w = std::make_unique<PictureWizard>();
    w->wizard.OnNext();
    // The file must be queued before the next step, because the source page opens its file dialog
    // as soon as it is entered.
    answers.files = {source};
    w->wizard.OnNext();
    w->wizard.OnNext();
    // An EXPECT and not an ASSERT: a fatal assertion returns without a value, which a function
    // that returns the wizard cannot do. A wrong page is reported and the caller goes on with it.
    EXPECT_EQ(w->Current(), PicWizPage4::kTemplateId);
    return w;
  }

  FakeApp app;
  WizardAnswers answers;
};

// Builds a fresh wizard for each stored number and reads the type page. The choice is settled when
// the page is entered, so one wizard could not serve several cases.
TEST_F(PictureWizardTest, TheTypePageListsTheSixteenTypesAndStartsOnTheFill) {
  struct Case {
    int stored;
    int shown;
  };
  // -1 and 16 lie on either side of the sixteen types and fall back to the fill. 0 and 15 are the
  // first and the last type and are kept as stored.
  const Case cases[] = {{-1, kPictureRegion},
                        {16, kPictureRegion},
                        {10, kPictureRegion},
                        {15, kPictureTerrain},
                        {0, kPictureDeckFence}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreType(c.stored);
    PictureWizard w;
    EXPECT_EQ(w.wizard.windowTitle(), QStringLiteral("Picture Import Wizard"));
    w.wizard.OnNext();
    ObjectComboBox* combo = w.types.GetCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), kPictureTypeCount);
    // The row in the combo box is the type number itself. Sorting the list or leaving a row out
    // would make the page return another type than the one shown.
    for (int type = 0; type < kPictureTypeCount; ++type)
      EXPECT_EQ(combo->itemText(type), PictureTypeName(type));
    // The loop above compares the combo box with the function that supplies the names, so it would
    // pass with any wording. This line pins one name as the user reads it.
    EXPECT_EQ(combo->itemText(kPictureRegion),
              QStringLiteral("Region/Patio/Path/Pond/Stream Fill"));
    EXPECT_EQ(w.types.GetType(), c.shown);
  }
}

// Drives the source page through a cancelled dialog, a bad file and a good one, then through a
// second choice, and at last with a second wizard that gets no picture at all.
TEST_F(PictureWizardTest, TheSourcePageTakesOnlyPictures) {
  const QString junk = WriteJunk(Sources(), QStringLiteral("Notes.jpg"));
  const QString good = WritePicture(Sources(), QStringLiteral("Slate.png"), qRgb(90, 90, 100));
  StoreType(kPictureRegion);
  PictureWizard w;
  w.wizard.OnNext();
  // Cancelled (No: go on asking), no picture, then a picture.
  answers.answers = {platform::kIdNo};
  // One entry for each dialog, taken in order. The empty name is the cancelled dialog, which
  // brings up the question answered with No above; the junk file brings up a message, and the
  // third file ends the asking.
  answers.files = {QString(), junk, good};
  // All three dialogs run inside this one call, so by the time it returns the page has its
  // picture.
  w.wizard.OnNext();
  ASSERT_EQ(w.Current(), PicWizPage3::kTemplateId);
  EXPECT_EQ(answers.dialogs, 3);
  EXPECT_TRUE(answers.Asked(6168));
  EXPECT_TRUE(answers.boxes.contains(QStringLiteral("%1 is not a valid picture format.").arg(junk)))
      << answers.boxes.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(w.source.GetSource(), good);
  EXPECT_EQ(w.source.GetPathLabel()->GetText(), good);
  EXPECT_TRUE(w.source.GetThumbnail()->HasThumbnail());
  // Zero lets Next leave the page. Further down, the wizard without a picture gets -1, which holds
  // it there.
  EXPECT_EQ(w.source.Validate(), 0);
  // Choosing again: a file that is no picture keeps the picture chosen.
  answers.files = {junk};
  w.source.OnSelectPicture();
  EXPECT_EQ(w.source.GetSource(), good);
  // Back goes to the type page.
  w.wizard.OnBack();
  EXPECT_EQ(w.Current(), PicWizPage2::kTemplateId);

  // Without a picture Next stays; Yes to the question ends the wizard.
  PictureWizard none;
  none.wizard.OnNext();
  // With the queue empty the dialog has no file to give, so entering the source page leads
  // straight to the question.
  answers.files.clear();
  none.wizard.OnNext();
  EXPECT_EQ(none.source.Validate(), -1);
  // The wizard is already over when Next returns: the page ends it with the cancel result while it
  // is being entered.
  EXPECT_EQ(none.wizard.result(), WizardDialog::kCancelId);
}

TEST_F(PictureWizardTest, TheDestinationIsProposedInTheTypesFolder) {
  struct Case {
    const char* source;
    int type;
    const char* folder;
    const char* proposed;
  };
  // A PNG is proposed as .tga, whatever the case of its suffix. The other suffixes here stay
  // exactly as they were written, so "Box.BMP" keeps its capitals.
  const Case cases[] = {
      {"Slate.png", kPictureRegion, "region/Custom/", "Slate.tga"},
      {"Oak Bark.jpg", kPictureSiding, "building/wall/Custom/", "Oak Bark.jpg"},
      {"Box.BMP", kPictureHedge, "hedge/Custom/", "Box.BMP"},
      {"Cedar.PNG", kPictureRoofing, "building/roof/Custom/", "Cedar.tga"},
      {"Ground.jpg", kPictureTerrain, "terrain/Custom/", "Ground.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const QString source =
        WritePicture(Sources(), QString::fromLatin1(c.source), qRgb(120, 80, 40));
    std::unique_ptr<PictureWizard> w = OpenOnDestination(c.type, source);
    const QString folder = app.CustomDataFolder() + QString::fromLatin1(c.folder);
    EXPECT_EQ(w->file.GetLibraryFolder(), folder);
    // The folder has to be there as soon as the name is proposed, before anything is converted,
    // even when no picture of the type has been imported.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(w->file.GetDestination(), folder + QString::fromLatin1(c.proposed));
    // The label leaves out the suffix, so "Cedar.tga" is shown as "Cedar".
    EXPECT_EQ(w->file.GetNameLabel()->GetText(), QFileInfo(c.proposed).completeBaseName());
  }
  EXPECT_EQ(picturewiz::ProposedExtension(QStringLiteral("a.Png")), QStringLiteral(".tga"));
  EXPECT_EQ(picturewiz::ProposedExtension(QStringLiteral("a.jpeg")), QStringLiteral(".jpeg"));
}

TEST_F(PictureWizardTest, ANameOutsideTheFolderIsRefusedAndAskedAgain) {
  const QString source = WritePicture(Sources(), QStringLiteral("Slate.png"), qRgb(1, 2, 3));
  std::unique_ptr<PictureWizard> w = OpenOnDestination(kPictureRegion, source);
  const QString folder = w->file.GetLibraryFolder();
  // The count of boxes below is exact, so whatever was recorded on the way to this page is dropped
  // first.
  answers.boxes.clear();
  // The second name starts with the library folder's own text but leads to its parent through
  // "..". A plain comparison of the beginnings would let it pass; the path has to be resolved
  // first. The third name lies in the folder and ends the asking.
  answers.files = {Sources() + QStringLiteral("Mine.jpg"), folder + QStringLiteral("../x.jpg"),
                   folder + QStringLiteral("Flagstone.jpg")};
  w->file.ChooseFileName();
  // One message for each refused name, and none for the accepted one.
  EXPECT_EQ(answers.boxes.size(), 2);
  EXPECT_TRUE(answers.Asked(6570));
  EXPECT_EQ(w->file.GetDestination(), folder + QStringLiteral("Flagstone.jpg"));
}

TEST_F(PictureWizardTest, OnlyAPlantPictureGoesByTheInformationPage) {
  struct Case {
    int type;
    int afterDestination;
  };
  const Case cases[] = {{kPicturePlant, PlantInfoWizPage::kTemplateId},
                        {kPictureRegion, PicWizPage5::kTemplateId},
                        {kPictureOverlay, PicWizPage5::kTemplateId}};
  // One source serves all the cases, as these wizards are not finished and so leave no copy in a
  // library folder that a later case could run into.
  const QString source = WritePicture(Sources(), QStringLiteral("Fern.png"), qRgb(30, 120, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<PictureWizard> w = OpenOnDestination(c.type, source);
    w->wizard.OnNext();
    ASSERT_EQ(w->Current(), c.afterDestination);
    if (c.type == kPicturePlant) {
      // The common name starts as the name of the picture without its suffix: "Fern.png" gives
      // "Fern".
      EXPECT_EQ(w->info.GetCommonName(), QStringLiteral("Fern"));
      w->wizard.OnNext();
    }
    ASSERT_EQ(w->Current(), PicWizPage5::kTemplateId);
    w->wizard.OnBack();
    // Back retraces the way that was taken. From the last page a plant picture returns to the
    // information page, and the other types return to the destination page, without showing a page
    // that was skipped on the way forward.
    EXPECT_EQ(w->Current(), c.afterDestination == PicWizPage5::kTemplateId
                                ? PicWizPage4::kTemplateId
                                : PlantInfoWizPage::kTemplateId);
  }
}

TEST_F(PictureWizardTest, FinishConvertsThePictureIntoTheLibrary) {
  // Width and height differ, so a header with the two swapped would fail the checks below.
  const QString source =
      WritePicture(Sources(), QStringLiteral("Slate.png"), qRgb(200, 10, 10), QSize(16, 8));
  std::unique_ptr<PictureWizard> w = OpenOnDestination(kPictureRegion, source);
  w->wizard.OnNext();
  ASSERT_EQ(w->Current(), PicWizPage5::kTemplateId);
  w->wizard.OnFinish();
  EXPECT_EQ(w->wizard.result(), WizardDialog::kFinishId)
      << answers.boxes.join(QLatin1Char('\n')).toStdString();
  const QString written = PictureTypeFolder(kPictureRegion) + QStringLiteral("Slate.tga");
  ASSERT_TRUE(QFileInfo(written).isFile());
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // A TGA file: the size in its header, the picture in its body.
  ASSERT_GE(bytes.size(), 18);
  // Reads a 16-bit number with the low byte first: the bytes 16 and 0 give 16 + 0 * 256 = 16. The
  // casts matter because char may be signed, and a byte from 0x80 up would otherwise spread its
  // sign into the high bits.
  const auto u16 = [&](int at) {
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  EXPECT_EQ(u16(12), 16);
  EXPECT_EQ(u16(14), 8);
  const QImage copy = DecodeImageBitmap(bytes, 16, 8, false, false);
  ASSERT_FALSE(copy.isNull()) << "the library copy is no picture";
  // Red is 200 and blue is 10 in the source, so a copy with the two channels exchanged would give
  // 10 here. The picture has one colour, so any point inside it would do.
  EXPECT_EQ(qRed(copy.pixel(3, 3)), 200);
  // The source is left as it was.
  EXPECT_TRUE(QFileInfo(source).isFile());
}

// ---- The photo edition's kinds.

// Five kinds, starting on the background photograph; a stored kind that
// the edition does not have starts there too.
TEST_F(PictureWizardTest, PhotoEditionListsItsFiveKindsAndStartsOnTheBackgroundPhoto) {
  // The edition is set before a wizard is built, as it decides which kinds the type page lists.
  ScopedEdition photo(Edition::Photo);
  struct Case {
    int stored;
    int shown;
  };
  // The five kinds are 0 to 4, so 4 is the last one kept and 5 the first one refused. Both 5 and 7
  // are within the longer list of sixteen types, which is how such a number can come to be stored.
  const Case cases[] = {{-1, 0}, {7, 0}, {5, 0}, {4, 4}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreType(c.stored);
    PictureWizard w;
    w.wizard.OnNext();
    ObjectComboBox* combo = w.types.GetCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), kPhotoPictureTypeCount);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Background Photo (of your existing landscape)"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("Edging or Retaining Wall Material"));
    EXPECT_EQ(w.types.GetType(), c.shown);
  }
  // The helpers follow the edition without a wizard being open. The same number means different
  // things: type 0 is the background photograph here and the deck fence in the list of sixteen.
  EXPECT_TRUE(PictureTypeFolder(0).endsWith(QStringLiteral("picture2/background/Custom/")));
  EXPECT_EQ(PictureTypeClassId(2), kClassPhotoPlant);
  EXPECT_EQ(PictureTypeClassId(0), 0);
  EXPECT_EQ(PicturePlantType(), kPhotoPicturePlant);
}

// Only the photo plant kind describes its plant; the background photograph
// becomes the design's back picture at once and says so.
TEST_F(PictureWizardTest, PhotoBackgroundPhotoBecomesTheBackPicture) {
  ScopedEdition photo(Edition::Photo);
  // Built before the wizards and read after the finish, though it is not passed to any of them.
  Settings settings;
  const QString source = WritePicture(Sources(), QStringLiteral("Yard.png"), qRgb(90, 150, 70));
  struct Case {
    int type;
    int afterDestination;
  };
  const Case cases[] = {{kPhotoPicturePlant, PlantInfoWizPage::kTemplateId},
                        {1, PicWizPage5::kTemplateId},
                        {kPhotoPictureBackground, PicWizPage5::kTemplateId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<PictureWizard> w = OpenOnDestination(c.type, source);
    w->wizard.OnNext();
    EXPECT_EQ(w->Current(), c.afterDestination);
  }
  std::unique_ptr<PictureWizard> w = OpenOnDestination(kPhotoPictureBackground, source);
  w->wizard.OnNext();
  ASSERT_EQ(w->Current(), PicWizPage5::kTemplateId);
  // Cleared so that the notice looked for at the end can only come from the finish.
  answers.boxes.clear();
  w->wizard.OnFinish();
  EXPECT_EQ(w->wizard.result(), WizardDialog::kFinishId)
      << answers.boxes.join(QLatin1Char('\n')).toStdString();
  const QString written = PictureTypeFolder(kPhotoPictureBackground) + QStringLiteral("Yard.tga");
  ASSERT_TRUE(QFileInfo(written).isFile());
  EXPECT_TRUE(settings.GetBackPicture().enabled);
  // The setting holds the path of the library copy in its relative form, and it names the
  // converted .tga, not the source picture.
  EXPECT_EQ(settings.GetBackPicture().path, MakePathRelative(written));
  EXPECT_TRUE(answers.Asked(6576));
}

// ---- A terrain picture and the design's ground.

class TerrainPictureTest : public FrameFixture {
 protected:
  // The frame is opened in the constructor, so each test starts with a scene that already has its
  // one terrain.
  TerrainPictureTest() : FrameFixture({GetCreatorSizedTerrain()}) { Open(); }
  QString Sources() const { return app.DocumentsFolder() + QStringLiteral("pictures/"); }
  WizardAnswers answers;
};

// The three cases build on each other and must stay in this order: the first leaves the ground
// alone, the second changes it, and the third finds the picture already in use. The scene is kept;
// only the wizard is new each time.
TEST_F(TerrainPictureTest, ANewGroundIsOfferedOnlyWhenItDiffersFromTheTerrains) {
  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  const QString source = WritePicture(Sources(), QStringLiteral("Meadow.jpg"), qRgb(60, 140, 60));
  const QString destination = PictureTypeFolder(kPictureTerrain) + QStringLiteral("Meadow.jpg");
  struct Case {
    const char* what;
    int answer;
    bool asked;
    bool switched;
  };
  // In the last case "switched" means that the ground is still the picture from the case before.
  // Nothing changes in that run, and so no question is expected, although a Yes is waiting.
  const Case cases[] = {{"declined", platform::kIdNo, true, false},
                        {"accepted", platform::kIdYes, true, true},
                        {"already the ground", platform::kIdYes, false, true}};
  // Read once before the loop. Only the declined case compares with it, and it comes before the
  // one that changes the ground.
  const QString before = terrain->GetGroundTexture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreType(kPictureTerrain);
    PictureWizard w;
    w.wizard.OnNext();
    answers.files = {source};
    w.wizard.OnNext();
    w.wizard.OnNext();
    answers.boxes.clear();
    // The second run finds the first run's file: its proposed name is
    // replaced when asked.
    answers.answers = {platform::kIdYes};
    w.wizard.OnNext();
    ASSERT_EQ(w.Current(), PicWizPage5::kTemplateId)
        << w.file.GetDestination().toStdString() << " | " << w.file.GetLibraryFolder().toStdString()
        << " | " << answers.boxes.join(QLatin1Char('\n')).toStdString();
    answers.boxes.clear();
    // Replaces the queue instead of adding to it. In the first run there is no file to replace, so
    // the Yes set above is still unused and would otherwise answer the question about the ground.
    answers.answers = {c.answer};
    w.wizard.OnFinish();
    EXPECT_EQ(w.wizard.result(), WizardDialog::kFinishId);
    EXPECT_EQ(answers.Asked(6187), c.asked);
    if (c.switched) {
      EXPECT_EQ(terrain->GetGroundTexture(), MakePathRelative(destination));
    } else {
      EXPECT_EQ(terrain->GetGroundTexture(), before);
    }
  }
}

}  // namespace
