// The program's own choices behind the pickers, answered as a user would:
// OK hands back what the dialog started from (or the item selected),
// Cancel hands back nothing; the picture editor hand-off goes to what the
// main window registered.
#include "ui/pickerdialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/settings.h"
#include "fakepickerdialogs.h"
#include "platform/profile.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Runs the call, which opens a modal dialog, and accepts or rejects that
// dialog as soon as it is up.
template <typename Call>
bool Answered(bool accept, Call call) {
  // The timer has to be queued before the call, because a modal dialog blocks inside its own event
  // loop. A zero timer fires in that loop, once the dialog is the active modal widget; queued
  // after the call, it would come too late to close anything.
  QTimer::singleShot(0, [accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // With no modal QDialog up nothing is answered, and the test sees whatever the call returns by
    // itself.
    if (!dialog) return;
    if (accept)
      dialog->accept();
    else
      dialog->reject();
  });
  return call();
}

class PickerDialogsTest : public testing::Test {
 protected:
  // Fetched anew on each use and dereferenced unchecked, so a picker implementation must be
  // registered by then.
  PickerDialogs& Dialogs() { return *GetPickerDialogs(); }
  FakeApp app;
};

TEST_F(PickerDialogsTest, ColourDialogStartsAtTheColourAndKeepsTheCustomColours) {
  // The profile name outlives the test, so it is kept here and put back at the end. The inner
  // block destroys the Settings before the old name returns.
  const QString previousProfile = platform::GetProfile().DisplayName();
  platform::SetProfileName(QStringLiteral("Hortane Picker Dialogs Test"));
  {
    Settings settings;
    // The settings keep the dialog's custom colours as 0x00BBGGRR.
    uint32_t colours[Settings::kCustomColorCount];
    // Each entry differs in its lowest byte (0x00102030, 0x00102031 and so on), so a lost or
    // reordered entry shows. Red and blue differ too: a swap on the way through the dialog would
    // turn the first into 0x00302010.
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      colours[i] = 0x00102030u + static_cast<uint32_t>(i);
    settings.SetCustomColors(colours);
    uint32_t chosen = 0;
    ASSERT_TRUE(
        Answered(true, [&] { return Dialogs().ChooseColor(nullptr, 0x00336699u, chosen); }));
    // OK with nothing changed: the starting colour, opaque.
    EXPECT_EQ(chosen, 0xFF336699u);
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      EXPECT_EQ(settings.customColors[i], colours[i]) << i;
    // Cleared so that the colour accepted above cannot pass for a result of the cancelled run.
    chosen = 0;
    EXPECT_FALSE(
        Answered(false, [&] { return Dialogs().ChooseColor(nullptr, 0xFF336699u, chosen); }));
    EXPECT_EQ(chosen, 0u);
  }
  platform::SetProfileName(previousProfile);
}

TEST_F(PickerDialogsTest, MaterialEditorsHandBackTheMaterialOnOkAndNothingOnCancel) {
  TextureKey gradient;
  gradient.kind = TextureKey::kGradient;
  gradient.gradientStart = 0xFF102030u;
  gradient.gradientEnd = 0xFFA0B0C0u;
  const QString gradientText = FormatTextureKey(gradient);
  const QString adjusted = QStringLiteral("data\\pics\\bark.jpg*2*10*20*-5*0");
  // One pass for each answer: the return value must equal `accept`, and the text is filled only
  // when it is true.
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    QString edited;
    EXPECT_EQ(
        Answered(accept, [&] { return Dialogs().EditGradient(nullptr, gradientText, edited); }),
        accept);
    EXPECT_EQ(edited, accept ? gradientText : QString());
    edited.clear();
    EXPECT_EQ(Answered(accept, [&] { return Dialogs().EditBrightness(nullptr, adjusted, edited); }),
              accept);
    EXPECT_EQ(edited, accept ? adjusted : QString());
  }
}

TEST_F(PickerDialogsTest, LineStyleDialogKeepsTheStyleItStartedFrom) {
  ViewMaterial::LineStyle style;
  style.FromString(QStringLiteral("3,2.5,2,4278255360"));
  for (bool typeNone : {true, false}) {
    SCOPED_TRACE(typeNone);
    ViewMaterial::LineStyle edited;
    ASSERT_TRUE(
        Answered(true, [&] { return Dialogs().EditLineStyle(nullptr, style, typeNone, edited); }));
    // Compared as text, so the fractional 2.5 must survive the dialog with either value of
    // `typeNone`.
    EXPECT_EQ(edited.ToString(), style.ToString());
  }
  ViewMaterial::LineStyle untouched;
  EXPECT_FALSE(
      Answered(false, [&] { return Dialogs().EditLineStyle(nullptr, style, true, untouched); }));
  EXPECT_EQ(untouched, ViewMaterial::LineStyle());
}

TEST_F(PickerDialogsTest, LibraryBrowserHandsBackTheSelectedItem) {
  LibraryFiles files(app.ProgramFolder(), {"data/pics/a.jpg", "data/pics/b.jpg"});
  ASSERT_TRUE(files.created);
  LibraryBrowseRequest request;
  request.kinds = {0};
  request.folders = {QStringLiteral("data\\pics")};
  // The second file, in another letter case: falling back to the first item would give a.jpg, and
  // echoing the request would keep PICS. The result must use the listing's own spelling.
  request.current = QStringLiteral("data\\PICS\\b.jpg");
  QString chosen;
  EXPECT_TRUE(Answered(true, [&] { return Dialogs().BrowseLibrary(nullptr, request, chosen); }));
  EXPECT_EQ(chosen, QStringLiteral("data\\pics\\b.jpg"));
  chosen.clear();
  EXPECT_FALSE(Answered(false, [&] { return Dialogs().BrowseLibrary(nullptr, request, chosen); }));
  EXPECT_TRUE(chosen.isEmpty());
  // An item that is no longer listed is still the selection and the result.
  request.current = QStringLiteral("data\\pics\\gone.jpg");
  EXPECT_TRUE(Answered(true, [&] { return Dialogs().BrowseLibrary(nullptr, request, chosen); }));
  EXPECT_EQ(chosen, QStringLiteral("data\\pics\\gone.jpg"));
}

TEST_F(PickerDialogsTest, PictureEditorGoesThroughTheRegisteredHandOff) {
  // Nothing is registered yet, so the answer is empty. This relies on other tests clearing their
  // function.
  EXPECT_TRUE(Dialogs().EditPicture(QStringLiteral("data\\pics\\a.jpg"), false).isEmpty());
  std::vector<std::pair<QString, bool>> asked;
  SetPictureEditFunction([&asked](const QString& picture, bool symbol) {
    asked.push_back({picture, symbol});
    return QStringLiteral("Custom Data\\pics\\a_1.jpg");
  });
  EXPECT_EQ(Dialogs().EditPicture(QStringLiteral("data\\pics\\a.jpg"), true),
            QStringLiteral("Custom Data\\pics\\a_1.jpg"));
  // Exactly one call, with the path and the symbol flag passed on unchanged.
  EXPECT_EQ(asked,
            (std::vector<std::pair<QString, bool>>{{QStringLiteral("data\\pics\\a.jpg"), true}}));
  // The lambda holds a reference to the local `asked`, so it must be unregistered before the test
  // returns.
  SetPictureEditFunction(nullptr);
}

}  // namespace
