// The photo edition's settings dialogs over a photo design:
// - the background picture dialog: every choice shown behind the design at
//   once, OK keeping it, Cancel (Escape, the import button) putting the
//   opening picture back without re-sizing the design when nothing
//   changed, the switch always left on, the options that need a picture,
//   the picture name handed to the options button and the Picture Import
//   Wizard asked for after the dialog has closed;
// - the environment settings of the photo lighting: typed values clamped
//   to their sliders, preset angles shown as whole degrees, Day and Night
//   each keeping their own values, the throttled preview of slider moves,
//   OK marking the design modified and Cancel restoring both presets and
//   the time of day;
// - their help topics, and the main window's commands that open them in
//   the photo edition only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/backpicturedlg.h"
#include "app/photoenvironmentdlg.h"
#include "app/settings.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "core/scenehooks.h"
#include "dialoginput.h"
#include "fakepickerdialogs.h"
#include "framefixture.h"
#include "geometry/point.h"
#include "render/texture.h"
#include "sceneviewfixture.h"
#include "ui/checkbox.h"
#include "ui/framecommands.h"
#include "ui/slider.h"
#include "ui/textureimage.h"
#include "ui/textureoptions.h"
#include "util/edition.h"

namespace {

// The number the import button is expected to post. The tests compare it with what the fixture's
// command sink recorded, so no wizard has to exist.
constexpr int kImportWizard = 1910;

// The photograph as the scene holds it: notes the picture path of the
// settings each time it is asked to show it, and marks the design modified
// as sizing the design to a picture does.
class NotingBackPicture : public SceneBackPicture {
 public:
  // Keeps a reference to the fixture's list, so the record survives when the scene drops or
  // rebuilds its picture. The list has to outlive the object.
  explicit NotingBackPicture(std::vector<QString>& shown) : shown_(shown) {}
  void Draw(RenderContext&) override {}
  void ApplySettings() override {
    const Settings* settings = GetSettings();
    // A "?" goes into the list when there are no settings, so that case fails as a mismatch in the
    // recorded pictures instead of a null access.
    shown_.push_back(settings ? settings->GetBackPicture().path : QStringLiteral("?"));
    // Marking the design here gives a needless showing a visible cost: if a dialog shows the
    // picture again although nothing changed, IsModified() turns true and the "untouched" cases
    // fail.
    if (Scene* scene = GetScene()) scene->SetModified();
  }
  Point3 GetSize() const override { return Point3(200, 0, 200); }

 private:
  std::vector<QString>& shown_;
};

// The main window as the dialogs reach it.
class NotingFrame : public SceneFrame {
 public:
  // Records the topic instead of opening help, so a test can check both the number and how often
  // it was asked for.
  void ShowHelpTopic(int topic) override { topics.push_back(topic); }
  void UpdateTitleAndMenus() override { ++titleUpdates; }
  void RepaintNow() override { ++repaints; }
  std::vector<int> topics;
  int titleUpdates = 0;
  int repaints = 0;
};

// A thumbnail that shows every picture name as a plain colour, except
// names containing "unreadable", which it cannot show.
class TestThumbnail : public TextureImage {
 public:
  TestThumbnail() : TextureImage(1, true, true, 0, false) {}

 protected:
  // The caller gets a raw pointer, so the texture is kept in textures_. The unique_ptr elements
  // keep each texture at its address when the vector grows. The null result is what makes the
  // dialog treat a named picture as one without a thumbnail.
  Texture* FindTexture(const QString& name, int) override {
    if (name.contains(QStringLiteral("unreadable"))) return nullptr;
    textures_.push_back(std::make_unique<Texture>(FormatColorTextureKey(0xFF336699u)));
    return textures_.back().get();
  }

 private:
  std::vector<std::unique_ptr<Texture>> textures_;
};

// Swaps four process-wide hooks for recording ones: the edition, the back picture factory, the
// scene frame and the command sink. The previous ones are kept and put back in the destructor,
// because the new ones point into this fixture and must not stay installed after it.
class PhotoDialogsTest : public SceneViewFixture<> {
 protected:
  // The edition is read in the initializer list, before the body changes it. The hooks are
  // installed ahead of MakeScene() so that whatever the scene creates or calls from then on
  // reaches the recording versions.
  PhotoDialogsTest() : previousEdition_(CurrentEdition()) {
    SetCurrentEdition(Edition::Photo);
    previousFactory_ = SetSceneBackPictureFactory(
        [this] { return std::make_unique<NotingBackPicture>(shown); });
    previousFrame_ = SetSceneFrame(&frame);
    // Posted commands are noted, not run. The picture path is copied at the moment of posting
    // because a later look at the settings could not tell whether the opening picture was already
    // back by then.
    previousSink_ = SetFrameCommandSink([this](int command) {
      posted.push_back(command);
      // What the wizard would find.
      pathWhenPosted = settings.GetBackPicture().path;
    });
    MakeScene(false);
    // The record starts with its switch off, so a dialog that turns it on can be told from one
    // that leaves it alone. The notes and the modified flag are cleared afterwards, which drops
    // anything that setting up the scene caused.
    settings.backPicture = {false, QStringLiteral("Custom Data\\yard.jpg")};
    shown.clear();
    scene->ClearModified();
  }
  // This body runs before the members and the base fixture are destroyed, so the hooks are gone
  // while the lists and the frame they refer to still exist.
  ~PhotoDialogsTest() override {
    SetFrameCommandSink(std::move(previousSink_));
    SetSceneFrame(previousFrame_);
    SetSceneBackPictureFactory(std::move(previousFactory_));
    SetCurrentEdition(previousEdition_);
  }

  std::unique_ptr<BackPictureDlg> MakeBackPictureDlg() {
    return std::make_unique<BackPictureDlg>(nullptr, new TestThumbnail);
  }

  // The event goes straight to the dialog and is handled before sendEvent returns, so the dialog
  // needs neither focus nor a running event loop.
  static void PressEscape(QWidget* dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &press);
  }

  std::vector<QString> shown;
  NotingFrame frame;
  FakePickerDialogs pickers;
  std::vector<int> posted;
  QString pathWhenPosted;

 private:
  // Initialized before the constructor body switches the edition; reading it in the body after the
  // switch would save Photo instead.
  Edition previousEdition_;
  SceneBackPictureFactory previousFactory_;
  SceneFrame* previousFrame_ = nullptr;
  ControlCommandSink previousSink_;
};

// ---- The background picture dialog.

TEST_F(PhotoDialogsTest, ChoicesShowAtOnceOkKeepsTheLastAndTheOtherWaysOutRestoreTheFirst) {
  const QString opening = QStringLiteral("Custom Data\\yard.jpg");
  const QString chosen = QStringLiteral("data\\picture2\\background\\lawn.jpg");
  enum Close { kOk, kCancel, kEscape, kImport };
  struct Case {
    const char* name;
    bool choose;
    Close close;
    QString path;                // the record's path afterwards
    std::vector<QString> shown;  // the pictures shown, in order
    bool modified;
  };
  // The "untouched" rows expect no showing and an unmodified design. After a choice, the three
  // ways out that reject show two pictures, first the chosen one and then the opening one. The
  // design stays modified even then, because each showing marks it and going back does not clear
  // the mark.
  const Case cases[] = {
      {"cancel untouched", false, kCancel, opening, {}, false},
      {"ok untouched", false, kOk, opening, {}, false},
      {"ok after a choice", true, kOk, chosen, {chosen}, true},
      {"cancel after a choice", true, kCancel, opening, {chosen, opening}, true},
      {"escape after a choice", true, kEscape, opening, {chosen, opening}, true},
      {"import after a choice", true, kImport, opening, {chosen, opening}, true},
      {"import untouched", false, kImport, opening, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same opening record with the switch off, since the case before
    // leaves it on and may have stored another path.
    settings.backPicture = {false, opening};
    shown.clear();
    posted.clear();
    scene->ClearModified();
    {
      auto dialog = MakeBackPictureDlg();
      EXPECT_EQ(dialog->GetCurrent().path, opening);
      // The record was stored with the switch off, yet both the current and the initial copy have
      // it on. With the initial copy switched on as well, putting it back on Cancel still leaves
      // the switch on.
      EXPECT_TRUE(dialog->GetCurrent().enabled);
      EXPECT_TRUE(dialog->GetInitial().enabled);
      if (c.choose) {
        // This is the answer the fake library browser gives, so the click returns at once with a
        // chosen picture.
        pickers.item = chosen;
        dialog->OnThumbnailClicked();
        // Stored and shown while the dialog is still open.
        EXPECT_EQ(settings.GetBackPicture().path, chosen);
        EXPECT_TRUE(settings.GetBackPicture().enabled);
        EXPECT_EQ(shown, std::vector<QString>{chosen});
      }
      switch (c.close) {
        case kOk: dialog->accept(); break;
        case kCancel: dialog->reject(); break;
        // Sent as a real key press, to check that the keyboard way out restores the picture just
        // as a direct reject() does.
        case kEscape: PressEscape(dialog.get()); break;
        case kImport: dialog->GetImportButton()->click(); break;
      }
      // The import button closes the dialog as a rejection. That is why its rows in the table
      // expect the same path and the same pictures as Cancel.
      EXPECT_EQ(dialog->result(), c.close == kOk ? QDialog::Accepted : QDialog::Rejected);
    }
    EXPECT_EQ(settings.GetBackPicture().path, c.path);
    EXPECT_TRUE(settings.GetBackPicture().enabled) << "the switch is on whichever way it closed";
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(scene->IsModified(), c.modified);
    // The wizard is asked for only by the import button, and only once the
    // dialog has gone and the opening picture is back.
    EXPECT_TRUE(posted.empty());
    // The request waits in the event queue, so the list is still empty after the dialog has been
    // destroyed and fills when the events are processed. If the button posted directly, the check
    // just before this would fail.
    QCoreApplication::processEvents();
    if (c.close == kImport) {
      EXPECT_EQ(posted, std::vector<int>{kImportWizard});
      // The path noted at posting time proves the order: the opening picture was restored first,
      // so the wizard would not find the abandoned choice.
      EXPECT_EQ(pathWhenPosted, opening);
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
}

// Both buttons follow the thumbnail, not the name: "unreadable.jpg" is a non-empty name, but as
// the thumbnail cannot show it the options and the editor stay disabled, just as with no picture.
TEST_F(PhotoDialogsTest, TheThumbnailBrowsesTheBackgroundPicturesAndTheOptionsNeedAPicture) {
  struct Case {
    const char* name;
    QString opening;
    bool shows;
  };
  const Case cases[] = {
      {"no picture (the default one)", QString(), false},
      {"a picture", QStringLiteral("Custom Data\\yard.jpg"), true},
      {"a picture the thumbnail cannot show", QStringLiteral("Custom Data\\unreadable.jpg"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.backPicture = {true, c.opening};
    // The requests are counted for each case, so those of the case before must go first.
    pickers.browseRequests.clear();
    auto dialog = MakeBackPictureDlg();
    EXPECT_EQ(dialog->GetThumbnail()->HasThumbnail(), c.shows);
    EXPECT_EQ(dialog->GetOptionsButton()->IsEnabled(), c.shows);
    EXPECT_EQ(dialog->GetEditButton()->isEnabled(), c.shows);

    // The thumbnail stays clickable: it is how a first picture is chosen.
    pickers.item = QStringLiteral("data\\picture2\\background\\lawn.jpg");
    dialog->OnThumbnailClicked();
    // An assertion, since the next line indexes the list and would read past its end if the click
    // had not opened the browser.
    ASSERT_EQ(pickers.browseRequests.size(), 1u);
    const LibraryBrowseRequest& request = pickers.browseRequests[0];
    EXPECT_EQ(request.folders, QStringList{QStringLiteral("data\\picture2\\background\\")});
    EXPECT_EQ(request.kinds, std::vector<int>{0}) << "pictures only";
    // The browser is given the opening name even when the thumbnail could not show it, and an
    // empty name when there was no picture.
    EXPECT_EQ(request.current, c.opening);
    EXPECT_TRUE(dialog->GetThumbnail()->HasThumbnail());
    EXPECT_TRUE(dialog->GetOptionsButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetEditButton()->isEnabled());

    // An empty name from the options clears the thumbnail and the options
    // again, and shows the default picture.
    shown.clear();
    // Clearing is a change like any other: it is shown at once, and the scene's picture notes one
    // showing with an empty path.
    dialog->SetMaterialText(QString());
    EXPECT_FALSE(dialog->GetThumbnail()->HasThumbnail());
    EXPECT_FALSE(dialog->GetOptionsButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetEditButton()->isEnabled());
    EXPECT_EQ(shown, std::vector<QString>{QString()});
    // The dialog is rejected while it still holds the emptied name. The next case stores its own
    // opening record, so nothing carries over.
    dialog->reject();
  }
}

TEST_F(PhotoDialogsTest, ThePictureEditorGetsTheNameCutToItsLimitAndItsCopyIsShown) {
  struct Case {
    int length;
    int handed;
  };
  // The lengths lie on both sides of the limit: 259 characters pass whole and 260 lose one, the
  // final "g" of ".jpg". From 400 characters 259 remain, which is the folder and 247 of the filler
  // letters, without the extension.
  for (const Case& c : {Case{20, 20}, Case{259, 259}, Case{260, 259}, Case{400, 259}}) {
    SCOPED_TRACE(c.length);
    // The folder takes 12 characters and ".jpg" takes 4, so the filler gets the length less 16.
    // For a length of 260 that is 244 letters. The assertion below guards this sum in case either
    // literal is edited.
    const QString path = QStringLiteral("Custom Data\\") + QString(c.length - 16, u'p') +
                         QStringLiteral(".jpg");
    ASSERT_EQ(path.size(), c.length);
    settings.backPicture = {true, path};
    pickers.pictureRequests.clear();
    pickers.editedPicture = QStringLiteral("Custom Data\\edited.jpg");
    shown.clear();
    auto dialog = MakeBackPictureDlg();
    // The name is already cut when the dialog opens, before the editor is asked for.
    EXPECT_EQ(dialog->GetMaterialText(), path.left(c.handed));
    dialog->GetEditButton()->click();
    ASSERT_EQ(pickers.pictureRequests.size(), 1u);
    EXPECT_EQ(pickers.pictureRequests[0].first, path.left(c.handed));
    // The edited copy becomes the choice and is shown.
    EXPECT_EQ(dialog->GetCurrent().path, pickers.editedPicture);
    // One entry: the long opening name was not shown when the dialog opened, and the edited copy
    // was shown once.
    EXPECT_EQ(shown, std::vector<QString>{pickers.editedPicture});
    dialog->accept();
    EXPECT_EQ(settings.GetBackPicture().path, pickers.editedPicture);
  }
}

// ---- The environment settings of the photo lighting.

// The edit field and slider of each typed value.
struct Field {
  // Pointers to members let one table row name the edit, the slider and the value that belong
  // together, so a single loop can check all three against each other.
  const char* name;
  QLineEdit* (PhotoEnvironmentSettings::*edit)() const;
  Slider* (PhotoEnvironmentSettings::*slider)() const;
  int PhotoEnvironmentSettings::Values::*value;
};
const Field kHorizontal{"horizontal", &PhotoEnvironmentSettings::GetHorizontalEdit,
                        &PhotoEnvironmentSettings::GetHorizontalSlider,
                        &PhotoEnvironmentSettings::Values::horizontal};
const Field kVertical{"vertical", &PhotoEnvironmentSettings::GetVerticalEdit,
                      &PhotoEnvironmentSettings::GetVerticalSlider,
                      &PhotoEnvironmentSettings::Values::vertical};
const Field kIntensity{"intensity", &PhotoEnvironmentSettings::GetIntensityEdit,
                       &PhotoEnvironmentSettings::GetIntensitySlider,
                       &PhotoEnvironmentSettings::Values::intensity};

// The text is read as UTF-8 so that the degree sign in "30°" reaches the edit field as one
// character.
void Type(PhotoEnvironmentSettings& dialog, const Field& field, const char* text) {
  TypeAndLeave((dialog.*field.edit)(), QString::fromUtf8(text));
}

// Floats are compared exactly, because Cancel has to put back the stored numbers and not ones
// rebuilt from the fields. An angle of 0.5 radians shows as 29 degrees, and converting that back
// would give about 0.506.
bool SamePreset(const PhotoLightPreset& a, const PhotoLightPreset& b) {
  return a.ambientColor == b.ambientColor && a.lights == b.lights && a.shadows == b.shadows &&
         a.shadowAngles.x == b.shadowAngles.x && a.shadowAngles.y == b.shadowAngles.y &&
         a.shadowIntensity == b.shadowIntensity;
}

// The ranges that follow from the cases are -60 to 60 for horizontal, 0 to 40 for vertical and 0
// to 100 for intensity.
TEST_F(PhotoDialogsTest, TypedValuesAreClampedToTheirSliders) {
  struct Case {
    const Field& field;
    const char* text;
    int value;
  };
  // A trailing degree sign is ignored and a fraction is rounded, so 42.6 becomes 43, not 42. Text
  // that is no number gives 0. That case follows the 43 in the same dialog, so a field that merely
  // kept its old value would be noticed.
  const Case cases[] = {
      {kHorizontal, "75", 60},   {kHorizontal, "-80", -60}, {kHorizontal, "-12", -12},
      {kHorizontal, "30°", 30},  {kVertical, "-5", 0},      {kVertical, "55", 40},
      {kVertical, "17", 17},     {kIntensity, "150", 100},  {kIntensity, "-3", 0},
      {kIntensity, "42.6", 43},  {kIntensity, "lots", 0},
  };
  PhotoEnvironmentSettings dialog(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.name) + " " + c.text);
    Type(dialog, c.field, c.text);
    EXPECT_EQ(dialog.GetValues().*c.field.value, c.value);
    // The slider holds a float, but these values are small whole numbers, which a float represents
    // exactly, so plain equality is enough.
    EXPECT_EQ((dialog.*c.field.slider)()->GetValue(), static_cast<float>(c.value));
    // The field is rewritten with the accepted value: after typing "75" it reads "60", and "30°"
    // turns into "30".
    EXPECT_EQ((dialog.*c.field.edit)()->text(), QString::number(c.value));
  }
  dialog.reject();
}

TEST_F(PhotoDialogsTest, PresetAnglesShowAsWholeDegreesAndOkWritesThemBack) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float radians;
    int degrees;
  };
  // Half a radian is 28.65 degrees and shows as 29. Ten radians are about 573 degrees, which are
  // clamped to 60 instead of being wrapped round the circle. A value that is not a number shows as
  // 0, so it does not reach the slider or the stored preset.
  const Case cases[] = {
      {"half a radian", 0.5f, 29},
      {"the default", -0.61086524f, -35},
      {"beyond the slider", 10.0f, 60},
      {"not a number", kNaN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SetPhotoTimeOfDay(0);
    // The preset is filled in before the dialog is built, because the fields are checked straight
    // after construction.
    settings.photoPresets[0].shadowAngles = Point2(c.radians, 0.5f);
    settings.photoPresets[0].shadowIntensity = 0.25f;
    PhotoEnvironmentSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetValues().horizontal, c.degrees);
    EXPECT_EQ(dialog.GetHorizontalEdit()->text(), QString::number(c.degrees));
    EXPECT_EQ(dialog.GetValues().vertical, 29);
    // Intensity is stored as a fraction and shown in percent, so 0.25 becomes 25 and is written
    // back as 0.25.
    EXPECT_EQ(dialog.GetValues().intensity, 25);
    dialog.accept();
    const PhotoLightPreset& day = settings.GetPhotoLightPreset(0);
    // OK stores what the fields show, not the number it started from: 0.5 radians come back as 29
    // degrees, about 0.506, and the 10 radians as 60 degrees.
    EXPECT_FLOAT_EQ(day.shadowAngles.x,
                    static_cast<float>(c.degrees) * PhotoEnvironmentSettings::kDegreesToRadians);
    EXPECT_FLOAT_EQ(day.shadowAngles.y, 29.0f * PhotoEnvironmentSettings::kDegreesToRadians);
    EXPECT_FLOAT_EQ(day.shadowIntensity, 0.25f);
  }
}

// Follows a value through a switch to Night and back. Each click has to store the fields in the
// preset being left before it loads the other one; in the reverse order the values typed for Day
// would be lost.
TEST_F(PhotoDialogsTest, DayAndNightKeepTheirOwnValues) {
  settings.SetPhotoTimeOfDay(0);
  PhotoEnvironmentSettings dialog(nullptr);
  EXPECT_TRUE(dialog.GetDayButton()->isChecked());
  Type(dialog, kHorizontal, "10");
  Type(dialog, kIntensity, "70");

  dialog.GetNightButton()->click();
  EXPECT_EQ(settings.photoTimeOfDay, 1);
  // Exact equality works here because the test forms the same product of degrees and factor. The
  // intensity next to it is compared with a tolerance, since 70 percent turned into a fraction
  // need not give the same float as 0.7.
  EXPECT_EQ(settings.GetPhotoLightPreset(0).shadowAngles.x,
            10.0f * PhotoEnvironmentSettings::kDegreesToRadians);
  EXPECT_FLOAT_EQ(settings.GetPhotoLightPreset(0).shadowIntensity, 0.7f);
  // The night preset's own values are shown.
  EXPECT_EQ(dialog.GetValues().horizontal, -35);
  EXPECT_EQ(dialog.GetValues().intensity, 25);
  EXPECT_EQ(dialog.GetValues().ambientColor, 0xFF646464u);
  EXPECT_TRUE(dialog.GetLightsBox()->isChecked());
  // Just one night value is changed, so the return to Day can show whether anything of Night leaks
  // into the fields.
  Type(dialog, kHorizontal, "-20");

  dialog.GetDayButton()->click();
  EXPECT_EQ(settings.photoTimeOfDay, 0);
  EXPECT_EQ(settings.GetPhotoLightPreset(1).shadowAngles.x,
            -20.0f * PhotoEnvironmentSettings::kDegreesToRadians);
  // The values typed before the first switch come back, here 10 where Night had -20, so they were
  // read from the day preset again.
  EXPECT_EQ(dialog.GetValues().horizontal, 10);
  EXPECT_EQ(dialog.GetValues().intensity, 70);
  EXPECT_EQ(dialog.GetValues().ambientColor, 0xFFFFFFFFu);
  EXPECT_FALSE(dialog.GetLightsBox()->isChecked());
  dialog.accept();
  // Both presets are checked after OK, because OK closes with Day showing and must not drop the
  // edit made earlier on Night.
  EXPECT_EQ(settings.GetPhotoLightPreset(0).shadowAngles.x,
            10.0f * PhotoEnvironmentSettings::kDegreesToRadians);
  EXPECT_EQ(settings.GetPhotoLightPreset(1).shadowAngles.x,
            -20.0f * PhotoEnvironmentSettings::kDegreesToRadians);
}

TEST_F(PhotoDialogsTest, OkKeepsEveryEditAndMarksTheDesignCancelRestoresBothPresets) {
  struct Case {
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"ok", true}, Case{"cancel", false}}) {
    SCOPED_TRACE(c.name);
    // Presets and time of day are set anew because the "ok" case runs first and leaves its edits
    // in the settings that the "cancel" case then uses.
    settings.photoPresets = {PhotoLightPreset{}, PhotoLightPreset{0xFF646464u, true, false}};
    settings.SetPhotoTimeOfDay(0);
    const PhotoLightPreset initialDay = settings.GetPhotoLightPreset(0);
    const PhotoLightPreset initialNight = settings.GetPhotoLightPreset(1);
    // Read along with the presets, so Cancel is also checked on the light direction the settings
    // report, not just on the stored values.
    const Point3 initialDirection = settings.GetPhotoLightDirection();
    scene->ClearModified();
    // The picker's colour has a zero top byte. The dialog stores it with that byte set, so
    // 0x00123456 ends up as 0xFF123456.
    pickers.colour = 0x00123456u;
    {
      PhotoEnvironmentSettings dialog(nullptr);
      // The day's edits: applied at once where the control says so.
      dialog.GetShadowsBox()->click();
      EXPECT_FALSE(settings.GetPhotoLightPreset(0).shadows);
      dialog.OnColor();
      // The picker has to start from the preset's present colour, here the white of the day
      // preset.
      EXPECT_EQ(pickers.colourRequests.back(), 0xFFFFFFFFu);
      EXPECT_EQ(settings.GetPhotoLightPreset(0).ambientColor, 0xFF123456u);
      // Nothing checks this angle in the settings yet. It has to survive the switch to Night that
      // follows, and is looked for after the dialog has closed.
      Type(dialog, kVertical, "35");
      // Then the night's.
      dialog.GetNightButton()->click();
      EXPECT_EQ(settings.photoTimeOfDay, 1);
      dialog.GetLightsBox()->click();
      EXPECT_FALSE(settings.GetPhotoLightPreset(1).lights);
      // Typed as the last step before closing, so OK has to write what the fields show at that
      // moment for the 0.9 below to hold.
      Type(dialog, kIntensity, "90");
      EXPECT_FALSE(scene->IsModified()) << "a preview is no change to the design yet";
      c.ok ? dialog.accept() : dialog.reject();
      // The timer must stop on both ways out, or a later tick could apply the preview again over
      // presets that Cancel had just restored.
      EXPECT_FALSE(dialog.GetTimer()->isActive());
    }
    const PhotoLightPreset& day = settings.GetPhotoLightPreset(0);
    const PhotoLightPreset& night = settings.GetPhotoLightPreset(1);
    if (c.ok) {
      // OK keeps the time of day that was showing as well as the presets.
      EXPECT_EQ(settings.photoTimeOfDay, 1);
      EXPECT_FALSE(day.shadows);
      EXPECT_EQ(day.ambientColor, 0xFF123456u);
      EXPECT_EQ(day.shadowAngles.y, 35.0f * PhotoEnvironmentSettings::kDegreesToRadians);
      EXPECT_FALSE(night.lights);
      EXPECT_FLOAT_EQ(night.shadowIntensity, 0.9f);
      EXPECT_TRUE(scene->IsModified());
    } else {
      // Night was showing when the dialog was cancelled, so the time of day has to be restored
      // together with the two presets.
      EXPECT_EQ(settings.photoTimeOfDay, 0);
      EXPECT_TRUE(SamePreset(day, initialDay));
      EXPECT_TRUE(SamePreset(night, initialNight));
      const Point3 direction = settings.GetPhotoLightDirection();
      EXPECT_EQ(direction.x, initialDirection.x);
      EXPECT_EQ(direction.y, initialDirection.y);
      EXPECT_EQ(direction.z, initialDirection.z);
      EXPECT_FALSE(scene->IsModified());
    }
  }
}

TEST_F(PhotoDialogsTest, SliderMovesAreAppliedOnceTheyHaveWaitedLongEnough) {
  settings.SetPhotoTimeOfDay(0);
  // The clock reads this variable by reference. The test moves time by assigning to it, and no
  // real waiting is involved.
  int64_t now = 5000;
  PhotoEnvironmentSettings dialog(nullptr);
  EXPECT_TRUE(dialog.GetTimer()->isActive());
  EXPECT_EQ(dialog.GetTimer()->interval(), 50);
  dialog.SetClock([&now] { return now; });
  // Applies the opening values under the test's clock, before the title updates are counted and
  // the first move is made.
  dialog.Apply();
  // Turns the stored radians back into whole degrees. Rounding is needed because dividing the
  // float by the factor may land just beside the whole number.
  const auto appliedAngle = [this] {
    return static_cast<int>(std::lround(settings.GetPhotoLightPreset(0).shadowAngles.x /
                                        PhotoEnvironmentSettings::kDegreesToRadians));
  };
  ASSERT_EQ(appliedAngle(), -35);
  // Taken after the explicit Apply(), so the difference at the end counts just the previews of the
  // drag.
  const int updatesBefore = frame.titleUpdates;

  // A drag: the first move starts the wait; later moves do not restart it.
  struct Step {
    int64_t at;
    // 99 lies outside the slider's range of -60 to 60, so it cannot be mistaken for a position.
    int moveTo;  // the slider's new value, or 99: the timer ticks
    int applied;
  };
  // The move at 5000 starts the wait. At 5100 exactly 100 have passed, which is not enough; at
  // 5101 the newest value, 20, is applied. Had the move at 5060 restarted the wait, only 41 would
  // have passed by then. The move at 5130 starts a second wait: 70 have passed at 5200 and 102 at
  // 5232, so 30 is applied. The tick at 5400 finds nothing pending.
  const Step steps[] = {
      {5000, 10, -35}, {5050, 99, -35}, {5060, 20, -35}, {5100, 99, -35},
      {5101, 99, 20},  {5130, 30, 20},  {5200, 99, 20},  {5232, 99, 30},
      {5400, 99, 30},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    now = s.at;
    if (s.moveTo != 99) {
      MoveSliderTo(dialog.GetHorizontalSlider(), static_cast<float>(s.moveTo));
      EXPECT_TRUE(dialog.IsChangePending());
      // The edit field follows the slider immediately, while the settings still hold the earlier
      // angle.
      EXPECT_EQ(dialog.GetHorizontalEdit()->text(), QString::number(s.moveTo));
    } else {
      // The tick is called directly, so whether the value is applied depends on the test's clock
      // alone.
      dialog.OnTimer();
    }
    EXPECT_EQ(appliedAngle(), s.applied);
  }
  EXPECT_FALSE(dialog.IsChangePending());
  // Each preview refreshed the title and menus and redrew the view.
  EXPECT_EQ(frame.titleUpdates - updatesBefore, 2);
  dialog.reject();
}

TEST_F(PhotoDialogsTest, HelpOpensEachDialogsTopic) {
  struct Case {
    const char* name;
    // A function and not a finished dialog, so each dialog is built inside its own turn of the
    // loop, after the recorded topics have been cleared.
    std::function<std::unique_ptr<BaseDialog>()> make;
    int topic;
  };
  const Case cases[] = {
      {"background picture", [this] { return MakeBackPictureDlg(); }, 291},
      {"environment", [] { return std::make_unique<PhotoEnvironmentSettings>(nullptr); }, 287},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.topics.clear();
    std::unique_ptr<BaseDialog> dialog = c.make();
    // The button is found by its object name, so renaming it breaks this lookup.
    auto* help = dialog->findChild<QPushButton*>(QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    help->click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &f1);
    // The topic is expected twice, once from the button and once from the F1 key.
    EXPECT_EQ(frame.topics, (std::vector<int>{c.topic, c.topic}));
    dialog->reject();
  }
}

// ---- The main window's commands.

class PhotoDialogCommandsTest : public FrameFixture {
 protected:
  // The frame is destroyed here because the base class would otherwise destroy it after this
  // class's members, the settings among them, are gone. The edition is then set to Pro outright,
  // not to an earlier value.
  ~PhotoDialogCommandsTest() override {
    frame.reset();
    SetCurrentEdition(Edition::Pro);
  }

  // Opens the frame in the edition and runs each command; whatever dialog
  // opens is closed with Cancel. For each command: whether it is offered,
  // whether it ran, and the name of the dialog that opened ("" none).
  struct Outcome {
    bool available = false;
    bool ran = false;
    QString opened;
  };
  std::vector<Outcome> RunCommands(Edition edition, const std::vector<int>& commands) {
    // The edition is set before the frame opens, so the frame is built under the edition being
    // tested.
    SetCurrentEdition(edition);
    Open();
    std::vector<Outcome> outcomes;
    for (int command : commands) {
      Outcome outcome;
      // The timer is queued before the command runs because a modal dialog blocks inside
      // OnCommand(). Its own event loop then fires the timer, which notes the name and rejects the
      // dialog; without it the test would hang.
      QTimer::singleShot(0, [&outcome] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
          outcome.opened = modal->objectName();
          if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
      });
      outcome.available = frame->IsCommandAvailable(command);
      outcome.ran = frame->OnCommand(command);
      // When no dialog opened, the timer is still waiting. It has to fire here, while the outcome
      // it refers to still exists, and it then leaves the name empty.
      QCoreApplication::processEvents();
      outcomes.push_back(outcome);
    }
    return outcomes;
  }

  Settings settings;
};

const std::vector<int> kDialogCommands = {BackPictureDlg::kCommand,
                                          PhotoEnvironmentSettings::kCommand};

TEST_F(PhotoDialogCommandsTest, ThePhotoEditionsCommandsOpenTheDialogs) {
  const std::vector<Outcome> outcomes = RunCommands(Edition::Photo, kDialogCommands);
  // In the same order as kDialogCommands, since the loop pairs the two by index.
  const char* const dialogs[] = {"BackPictureDlg", "PhotoEnvironmentSettings"};
  ASSERT_EQ(outcomes.size(), 2u);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(dialogs[i]);
    EXPECT_TRUE(outcomes[i].available);
    EXPECT_TRUE(outcomes[i].ran);
    EXPECT_EQ(outcomes[i].opened, QString::fromLatin1(dialogs[i]));
  }
}

TEST_F(PhotoDialogCommandsTest, TheFullEditionHasNeitherDialog) {
  for (const Outcome& outcome : RunCommands(Edition::Pro, kDialogCommands)) {
    EXPECT_FALSE(outcome.available);
    // Running the command has to be refused as well, because a command can be sent without asking
    // first whether it is available.
    EXPECT_FALSE(outcome.ran);
    EXPECT_TRUE(outcome.opened.isEmpty()) << outcome.opened.toStdString();
  }
}

}  // namespace
